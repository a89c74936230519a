// The skinned-model renderer: the skinned vertices in the ring buffer (big-endian, as the graphics
// processor reads them), the block padding and wrap, excluded materials, and a block too big to draw.
#include <gtest/gtest.h>

#include <cstring>

#include "character/Skin.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "platform/base/Endian.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/SkinWriter.h"

namespace {

// Two bones and a box whose lower corners use bone 0 and upper corners bone 1, positions scale 1.
skinw::Skin BentBox() {
    skinw::Skin d;
    d.pose.resize(2);
    skinw::Model& m = d.model;
    m.materials = {{"box", 1, 0, -1, 0, {1, 1, 0, 0}}, {"other", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    m.channels.push_back({0x300000u, 2, skinw::MatrixData(2), false, 0});
    const int32_t g = skinw::AddBox(m, {{0, 0, 0}, {0, 0.5f, 0}, 0.25f, 0, {0, 0, 0, 0, 1, 1, 1, 1}, false}, 0, 0);
    skinw::AddPart(m, "box", {{"on", {g}}});
    m.exclusionRanges = {{0, 0}};
    d.bindings.push_back({0, {}});
    return d;
}

class SkinRender : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        bytes = skinw::WriteSkin(BentBox());
        skin = SKN_LoadFromMem(reinterpret_cast<char*>(bytes.data()), uint32_t(bytes.size()), 0, 0);
        ASSERT_NE(skin, nullptr);
        HW_GC_AllocRenderBuffer(0);
        // Bone 0 at rest, bone 1 moved up by 1 and scaled by 2 in x.
        float(*mx)[4][4] = skin->matrices.get();
        for (int b = 0; b < 2; ++b)
            for (int r = 0; r < 4; ++r)
                for (int c = 0; c < 4; ++c) mx[b][r][c] = r == c ? 1.0f : 0.0f;
        mx[1][0][0] = 2.0f;
        mx[1][3][1] = 1.0f;
        skin->flags |= kSkinRebuildUsed;
        SKN_UpdateMatrices(skin, nullptr, 0, 0, 0);
        SKN_UpdateChannels(skin, 0);
        Displ_FrameStart();
    }
    void TearDown() override {
        DisplayTest::TearDown();
        HW_GC_FreeRenderBuffer();
        SKN_Release(skin);
    }
    void Draw() {
        HWSRenderBegin(0);
        HWSRenderBindModel(SKN_Model(skin));
        HWSRenderBindOverrideChannelList(skin->channelList[0]);
        HWSRenderSetGender(0);
        GXRecorder_Start();
        HWSRenderPart(0, 0, 0);
        GXRecorder_Stop();
        HWSRenderEnd();
    }
    std::vector<uint8_t> bytes;
    TSkin* skin = nullptr;
};

TEST_F(SkinRender, VerticesAreSkinnedIntoTheRingBufferBigEndian) {
    Draw();
    ASSERT_EQ(GXRecorder_Find("GXBegin").size(), 1u);
    const uint8_t* out = sCurrentOutputBuffer;
    ASSERT_EQ(out, static_cast<uint8_t*>(sTempRenderBuffer));
    EXPECT_EQ(sTempRenderBufferIndex, HWSRenderBlockSize(8));
    // Corner 0 (-0.25, 0, -0.25) with bone 0; corner 5 (0.25, 0.5, -0.25) with bone 1: x doubled, y up 1.
    EXPECT_FLOAT_EQ(LoadBig<float>(out + 0), -0.25f);
    EXPECT_FLOAT_EQ(LoadBig<float>(out + 4), 0.0f);
    EXPECT_FLOAT_EQ(LoadBig<float>(out + 5 * 12 + 0), 0.5f);
    EXPECT_FLOAT_EQ(LoadBig<float>(out + 5 * 12 + 4), 1.5f);
    EXPECT_FLOAT_EQ(LoadBig<float>(out + 5 * 12 + 8), -0.25f);
    // Texture coordinates follow the normals as s16 pairs: corner 5 has u 4096, v 4096.
    EXPECT_EQ(LoadBig<int16_t>(out + 8 * 15 + 5 * 4), 4096);
    EXPECT_EQ(LoadBig<int16_t>(out + 8 * 15 + 5 * 4 + 2), 4096);
    // Normals: s8 with 6 fraction bits, the x of corner 5 doubled by its matrix (clamped to the byte).
    EXPECT_LT(int8_t(out[8 * 12 + 0]), 0);
    EXPECT_EQ(GXRecorder_Find("GXSetVtxAttrFmt").size(), 3u);
}

TEST_F(SkinRender, BlocksArePaddedAndWrapAtTheEnd) {
    EXPECT_EQ(HWSRenderBlockSize(8), 160u);
    EXPECT_EQ(HWSRenderBlockSize(32), 19u * 32u + 32u);  // already a multiple of 32: grows by 32
    // A block that would end exactly at the buffer's end starts at its beginning.
    sTempRenderBufferIndex = sMaxRenderBufferSize - HWSRenderBlockSize(8);
    Draw();
    EXPECT_EQ(sCurrentOutputBuffer, static_cast<uint8_t*>(sTempRenderBuffer));
    // One that ends before it is placed where the write position is.
    sTempRenderBufferIndex = sMaxRenderBufferSize - HWSRenderBlockSize(8) - 32;
    Draw();
    EXPECT_EQ(sCurrentOutputBuffer, static_cast<uint8_t*>(sTempRenderBuffer) + sMaxRenderBufferSize - 192);
}

TEST_F(SkinRender, AnExcludedFirstMaterialDrawsNothing) {
    SKN_Model(skin)->exclusionBits[0] = 1u;
    Draw();
    EXPECT_TRUE(GXRecorder_Find("GXBegin").empty());
    SKN_Model(skin)->exclusionBits[0] = 2u;  // another material
    Draw();
    EXPECT_EQ(GXRecorder_Find("GXBegin").size(), 1u);
}

TEST_F(SkinRender, ABlockLargerThanTheBufferIsNotDrawn) {
    const uint32_t saved = sMaxRenderBufferSize;
    sMaxRenderBufferSize = 128;
    DiagCapture diag;
    Draw();
    sMaxRenderBufferSize = saved;
    EXPECT_TRUE(GXRecorder_Find("GXBegin").empty());
    EXPECT_FALSE(diag.lines().empty());
}

}  // namespace
