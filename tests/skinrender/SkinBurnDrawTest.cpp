// A burned golfer draws exactly what the unburned one draws: the same skinned vertices in the ring
// buffer for every part's current state, with the baked face and the live targets still morphable.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "character/Skin.h"
#include "character/SkinBurn.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "tests/anim/AnimFixture.h"
#include "tests/display/DisplayFixture.h"
#include "tools/writers/SkinWriter.h"

namespace {

class SkinBurnDraw : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        AnimSetUpOnce();
        HW_GC_AllocRenderBuffer(0);
    }
    void TearDown() override {
        DisplayTest::TearDown();
        HW_GC_FreeRenderBuffer();
    }
    // Poses every bone (a turn and a move that differ per bone), morphs and draws each part's current
    // state; returns the ring buffer's bytes.
    std::vector<uint8_t> Draw(TSkin* skin) {
        float(*mx)[4][4] = skin->matrices.get();
        for (uint32_t b = 0; b < skin->header->numBones; ++b) {
            const float c = 1.0f - 0.01f * float(b), s = 0.02f * float(b);
            const float m[4][4] = {{c, s, 0, 0}, {-s, c, 0, 0}, {0, 0, 1, 0}, {0.01f * float(b), -0.02f * float(b), 0.03f, 1}};
            std::memcpy(mx[b], m, sizeof m);
        }
        skin->flags |= kSkinRebuildUsed;
        SKN_UpdateMatrices(skin, nullptr, 0, 0, 0);
        HWOverrideResetChannelList(skin->channelList[0]);
        HWOverrideClear(skin->morphBuffer[0]);
        if (skin->morph) std::memset(skin->morph->changed[0].get(), 0xFF, (skin->morph->count + 31) / 32 * 4);
        SkinMorph_PreRender(skin, 0);
        SKN_UpdateChannels(skin, 0);
        HWDataHeaderT* m = SKN_Model(skin);
        sTempRenderBufferIndex = 0;
        Displ_FrameStart();
        HWSRenderBegin(0);
        HWSRenderBindModel(m);
        HWSRenderBindOverrideChannelList(skin->channelList[0]);
        HWSRenderSetGender(0);
        SkinPart_FillInMaterialExclusionArray(skin, 0);
        GXRecorder_Start();
        for (int32_t p = 0; p < m->numParts; ++p) {
            const SkinPart_StatePair sel = skin->partStates[0][p];
            HWSRenderPart(p, sel.state, sel.sub);
        }
        GXRecorder_Stop();
        HWSRenderEnd();
        Displ_FrameEnd();
        begins = GXRecorder_Find("GXBegin").size();
        const uint8_t* ring = static_cast<const uint8_t*>(sTempRenderBuffer);
        return std::vector<uint8_t>(ring, ring + sTempRenderBufferIndex);
    }
    size_t begins = 0;
};

TEST_F(SkinBurnDraw, ABurnedGolferDrawsTheSameVertices) {
    const std::vector<uint8_t> bytes = skinw::WriteSkin(skinw::GolferSkin());
    std::vector<uint8_t> a = bytes, b = bytes;
    TSkin* plain = SKN_LoadFromMem(reinterpret_cast<char*>(a.data()), uint32_t(a.size()), 0, 0);
    TSkin* burned = SKN_LoadFromMem(reinterpret_cast<char*>(b.data()), uint32_t(b.size()), 0, 0);
    ASSERT_NE(plain, nullptr);
    ASSERT_NE(burned, nullptr);
    for (TSkin* s : {plain, burned}) {
        SkinPart_SetPartState(s, 2, 1);  // the right glove on
        SkinPart_SetPartState(s, 5, 1);  // the cap, which hides the hair
        s->morph->weights[0] = 1.0f;     // a lower lid raised: baked into the burned face
        s->morph->weights[2] = 0.5f;
    }
    const int32_t parts[] = {-1};
    const int32_t live[] = {4, 5, -1};
    ASSERT_TRUE(SkinBurn_BurnModel(burned, parts, nullptr, live, 0));
    EXPECT_LT(SKN_Model(burned)->numGeoms, SKN_Model(plain)->numGeoms);
    EXPECT_LE(burned->header->numMatrices, plain->header->numMatrices);
    const std::vector<uint8_t> expected = Draw(plain);
    const size_t expectedBegins = begins;
    ASSERT_FALSE(expected.empty());
    EXPECT_EQ(Draw(burned), expected);
    EXPECT_EQ(begins, expectedBegins);

    // A live target still moves the burned face; a baked one no longer can.
    burned->morph->weights[4] = 1.0f;
    plain->morph->weights[4] = 1.0f;
    const std::vector<uint8_t> lidPlain = Draw(plain);
    EXPECT_NE(lidPlain, expected);
    EXPECT_EQ(Draw(burned), lidPlain);
    burned->morph->weights[2] = 0.0f;
    EXPECT_EQ(Draw(burned), lidPlain);
    SKN_Release(plain);
    SKN_Release(burned);
}

}  // namespace
