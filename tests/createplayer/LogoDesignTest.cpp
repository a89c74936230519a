// The logo designer: the tiled copy both ways, the paintable area of both shapes, the profile's one
// logo block, pixel reads, the edge fix and the upload's dirty rule.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "graphics/DisplayStates.h"
#include "graphics/TextureGroup.h"
#include "platform/gx/GXEnum.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"

namespace {

// Byte i holds (7 * i + i / 64) mod 256, so index 8 gives 56 and index 64 gives 193. The i / 64
// term stops the sequence repeating exactly every 256 bytes, so a tile row copied to the wrong
// place would show up.
std::vector<char> Pattern(size_t n) {
    std::vector<char> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = char(i * 7 + i / 64);
    return v;
}

TEST(LogoCopy, LinearToTiledAndBackGivesTheSameImageForBothShapes) {
    // Both shapes come to 4,096 bytes, which is why one buffer size serves both. The third
    // argument picks the direction: 1 goes from linear to tiled, 0 goes back.
    for (auto [w, h] : {std::pair{64L, 64L}, std::pair{128L, 32L}}) {
        std::vector<char> src = Pattern(size_t(w * h)), tiled(4096, 0), back(4096, 0);
        FE_LogoCopyTex8(tiled.data(), src.data(), 1, w, h);
        // The second row's first texel sits in the first tile, 8 bytes in; texel (0, 8) starts tile 1.
        EXPECT_EQ(tiled[8], src[size_t(w)]);
        // A tile is 8 texels wide and 4 high, one byte each, so it fills 32 bytes. Byte 32 is
        // therefore column 8 of row 0.
        EXPECT_EQ(tiled[32], src[8]);
        // One row of tiles is w / 8 tiles of 32 bytes, or w * 4 bytes: 256 for the square shape
        // and 512 for the wide one.
        EXPECT_EQ(tiled[size_t(w * 4)], src[size_t(4 * w)]);  // row 4 starts the second row of tiles
        FE_LogoCopyTex8(back.data(), tiled.data(), 0, w, h);
        EXPECT_EQ(std::memcmp(back.data(), src.data(), src.size()), 0) << w;
    }
    // The temporary pattern lives until the end of this statement, which is enough because the
    // check compares the returned address and reads no texels through it.
    EXPECT_EQ(FE_GetUserLogoTex_GC(Pattern(4096).data(), 64, 64), reinterpret_cast<char*>(userLogo_GC));
}

TEST(LogoCopy, OnlySizesWhoseTilesFitALogoAreCopied) {
    DiagCapture diag;
    // The source is all ones and the destination all zeros, so a single byte copied by a refused
    // call would fail the loop below.
    std::vector<char> src(8192, 1), dst(4096, 0);
    FE_LogoCopyTex8(dst.data(), src.data(), 1, 64, 65);   // 68 rows of tiles: 4,352 bytes
    FE_LogoCopyTex8(dst.data(), src.data(), 1, 129, 32);  // 136 columns of tiles: 4,352 bytes
    FE_LogoCopyTex8(dst.data(), src.data(), 1, -64, 64);
    FE_LogoCopyTex8(nullptr, src.data(), 1, 64, 64);  // no destination: nothing, quietly
    for (char c : dst) ASSERT_EQ(c, 0);
    EXPECT_TRUE(diag.contains("does not fit"));
    // A width of 60 rounds up to 64 columns and 60 rows are already a multiple of 4, so the tiles
    // take 3,840 of the 4,096 bytes.
    FE_LogoCopyTex8(dst.data(), src.data(), 1, 60, 60);  // 64 x 60 tiles: fits
    EXPECT_EQ(dst[0], 1);
}

TEST(LogoEdge, BordersOfBothShapesAreCleared) {
    for (long shape : {0L, 1L}) {
        const long w = shape == 0 ? 64 : 128, h = shape == 0 ? 64 : 32;
        // The fill value 7 differs from the border value 255, so the test sees both a missed
        // border pixel and an inside pixel that was overwritten.
        std::vector<unsigned char> px(4096, 7);
        FE_LogoDesign_FixEdgeInTempData(shape, px.data());
        for (long y = 0; y < h; ++y)
            for (long x = 0; x < w; ++x) {
                const bool edge = x == 0 || y == 0 || x == w - 1 || y == h - 1;
                // Cleared here means 255, not 0. In the wide shape the right border of row 5 is at
                // 5 * 128 + 127 = 767.
                ASSERT_EQ(px[size_t(y * w + x)], edge ? 255 : 7) << shape << " " << x << "," << y;
            }
    }
}

// Gives each test an open logo designer working on the current player's profile logo, with blank
// pixels and one known palette entry. The tests set fields of the global manager directly to
// choose the shape, the logo and the work block.
class LogoDesignTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        CrAPInfo_t* crap = GetUserInfo(0)->GetCrAPInfo();
        ASSERT_NE(crap, nullptr);
        logo = crap->logo.get();
        ASSERT_NE(logo, nullptr);
        std::memset(logo->pixels, 0, sizeof logo->pixels);
        FE_LogoDesign_OpenOnce();
        FE_LogoDesign_InitModule(0);
        ASSERT_NE(gFE_LogoDesignMgr, nullptr);
        // A palette: entry 5 is opaque pure red (RGB5A3 0xFC00).
        gFE_LogoDesignClut[10] = 0xFC;
        // Palette entries are two bytes with the high byte first, so entry 5 is at bytes 10 and
        // 11. In 0xFC00 the top bit marks an opaque colour and the next five bits are full red.
        gFE_LogoDesignClut[11] = 0x00;
        savedGroups[0] = ptgLogo1TattooTexGroup;
        savedGroups[1] = ptgLogo2TattooTexGroup;
    }
    // The test's local groups are already destroyed when this runs, so the global pointers must
    // stop referring to them. A test may have closed the module itself, in which case CloseModule
    // runs a second time here.
    void TearDown() override {
        ptgLogo1TattooTexGroup = savedGroups[0];
        ptgLogo2TattooTexGroup = savedGroups[1];
        ptgCurTattooTexGroup = nullptr;
        FE_LogoDesign_CloseModule();
        FE_LogoDesign_CloseOnce();
    }

    // A logo texture group of one 8-bit texture of the shape's size.
    struct Group {
        TX_STextureGroup g{};
        TX_STextureGroupTexture t{};
        std::vector<uint8_t> texels = std::vector<uint8_t>(4096, 0);
        // The group points at its own texture and texel members, so a copy would still refer to
        // the original object. Keep it in place while a global points to it.
        Group(int w, int h, int format = GX_TF_C8) {
            t.width = uint16_t(w);
            t.height = uint16_t(h);
            t.format = int8_t(format);
            t.mips[0].offset = 0;
            g.textureCount = 1;
            g.textures = &t;
            g.texelData = texels.data();
            g.texelSize = uint32_t(texels.size());
        }
    };

    // Borrowed from the profile's record, which keeps ownership; the fixture must not free it.
    CrAPLogoBlock_t* logo = nullptr;
    TX_STextureGroup* savedGroups[2] = {};
};

TEST_F(LogoDesignTest, OnlyTheInsideOfEachShapeIsPainted) {
    struct Case {
        int shape;
        long x, y;
        bool painted;
    } cases[] = {{0, 0, 5, false},  {0, 63, 5, false}, {0, 5, 0, false},   {0, 5, 63, false}, {0, 62, 62, true},
                 {0, 1, 1, true},   {1, 126, 30, true}, {1, 127, 5, false}, {1, 5, 31, false}, {1, 100, 1, true}};
    // Paintable coordinates run from 1 to the size minus 2, so (62, 62) and (126, 30) are the last
    // corners that take paint. Pixels and the dirty flag are reset for each case so that no
    // earlier stroke counts.
    for (const Case& c : cases) {
        std::memset(logo->pixels, 0, sizeof logo->pixels);
        gFE_LogoDesignMgr->shape = c.shape;
        gFE_LogoDesignMgr->dirty = 0;
        FE_LogoDesign_SetPixel(c.x, c.y, 5);
        const long w = c.shape == 0 ? 64 : 128;
        // The row length follows the shape: (100, 1) is at 228 in the wide logo, and x = 100 would
        // not exist in the square one.
        EXPECT_EQ(logo->pixels[c.y * w + c.x], c.painted ? 5 : 0) << c.shape << " " << c.x << "," << c.y;
        EXPECT_EQ(gFE_LogoDesignMgr->dirty, c.painted ? 1 : 0);
    }
}

TEST_F(LogoDesignTest, PixelReadsGiveTheEntryAndItsColourAndZeroOutside) {
    FE_LogoDesign_SetPixel(10, 20, 5);
    // The starting value 9 matches none of the expected components, so a component left unwritten
    // is noticed.
    unsigned long r = 9, g = 9, b = 9, a = 9;
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(10, 20, &r, &g, &b, &a), 5);
    // Five bits of red widen to 248 by shifting alone or to 255 when the high bits are repeated
    // below; either passes.
    EXPECT_GE(r, 248u);
    EXPECT_EQ(g, 0u);
    EXPECT_EQ(b, 0u);
    EXPECT_EQ(a, 255u);
    DiagCapture diag;
    // Here x is one past the row. Without a check on x, offset 64 would quietly read the first
    // pixel of row 1.
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(64, 0, &r, &g, &b, &a), 0);
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(0, -1, &r, &g, &b, &a), 0);
    gFE_LogoDesignMgr->shape = 1;
    // Row 32 is one past the wide shape, and its offset 32 * 128 + 127 = 4,223 lies beyond the
    // 4,096 pixels.
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(127, 32, &r, &g, &b, &a), 0);
    EXPECT_TRUE(diag.contains("outside"));
}

TEST_F(LogoDesignTest, OnlyLogoZeroOfTheProfileAndTheWorkBlockHaveAnImage) {
    DiagCapture diag;
    gFE_LogoDesignMgr->logoNumber = 1;  // past the profile's one block
    EXPECT_EQ(FE_LogoDesign_Image(), nullptr);
    FE_LogoDesign_SetPixel(5, 5, 5);
    // A stroke with no image to land on must not request an upload.
    EXPECT_EQ(gFE_LogoDesignMgr->dirty, 0);
    EXPECT_TRUE(diag.contains("not held"));
    gFE_LogoDesignMgr->logoNumber = 0;
    gFE_LogoDesignMgr->userKind = 2;
    EXPECT_EQ(FE_LogoDesign_Image(), nullptr);
    // The work block takes precedence: the user kind that gave no image just above is still set.
    gFE_LogoDesignMgr->useWork = 1;
    EXPECT_EQ(FE_LogoDesign_Image(), gFE_LogoDesignMgr->work.pixels);
    FE_LogoDesign_SetPixel(5, 5, 6);
    EXPECT_EQ(gFE_LogoDesignMgr->work.pixels[5 * 64 + 5], 6);
    // The stroke went to the work block, so the profile's logo keeps its zero at the same offset,
    // 325.
    EXPECT_EQ(logo->pixels[5 * 64 + 5], 0);
    // Without a manager nothing at all.
    FE_LogoDesign_CloseModule();
    FE_LogoDesign_SetPixel(5, 5, 6);
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(5, 5, nullptr, nullptr, nullptr, nullptr), 0);
}

TEST_F(LogoDesignTest, TheUploadWritesTheTiledImageOnlyWhenDirtyAndBothGroupsExist) {
    Group square(64, 64), wide(128, 32);
    FE_LogoDesign_SetPixel(9, 1, 5);  // tiled: tile 1, row 1, column 1
    ASSERT_EQ(gFE_LogoDesignMgr->dirty, 1);
    // One group missing: nothing is written, and the change waits for the group.
    ptgLogo1TattooTexGroup = &square.g;
    ptgLogo2TattooTexGroup = nullptr;
    FE_LogoDesign_UploadCustomLogo();
    EXPECT_EQ(gFE_LogoDesignMgr->dirty, 1);
    // Offset 41 is 32 bytes for tile 0, 8 for the row above inside tile 1, and 1 for the column.
    EXPECT_EQ(square.texels[32 + 8 + 1], 0);
    // The group arrives: the pending change is uploaded without another stroke, and only once.
    ptgLogo2TattooTexGroup = &wide.g;
    gDisplayStates.uiTextureStateChanges = 0;
    FE_LogoDesign_UploadCustomLogo();
    EXPECT_EQ(gFE_LogoDesignMgr->dirty, 0);
    EXPECT_EQ(square.texels[32 + 8 + 1], 5);
    // The uploaded texel is wiped by hand, so a second upload would be seen to bring the 5 back.
    square.texels[32 + 8 + 1] = 0;
    FE_LogoDesign_UploadCustomLogo();  // not dirty: nothing
    EXPECT_EQ(square.texels[32 + 8 + 1], 0);
    // The image already holds 5 at this pixel; painting the same value again still marks the logo
    // dirty.
    FE_LogoDesign_SetPixel(9, 1, 5);
    gDisplayStates.uiTextureStateChanges = 0;
    FE_LogoDesign_UploadCustomLogo();
    EXPECT_EQ(square.texels[32 + 8 + 1], 5);
    EXPECT_EQ(ptgCurTattooTexGroup, &square.g);
    EXPECT_EQ(gDisplayStates.spTexture, &square.t);
    EXPECT_EQ(gDisplayStates.uiTextureStateChanges & DS_CHANGED_TEXTURE, DS_CHANGED_TEXTURE);
    // The wide shape goes to the second group; a first texture that cannot hold the image is not written.
    gFE_LogoDesignMgr->shape = 1;
    // The texel buffer is 4,096 bytes here too, so the refusal comes from the declared 64 x 32
    // size and not from a short buffer.
    Group small(64, 32);
    ptgLogo2TattooTexGroup = &small.g;
    DiagCapture diag;
    FE_LogoDesign_SetPixel(9, 1, 5);
    FE_LogoDesign_UploadCustomLogo();
    EXPECT_EQ(small.texels[32 + 8 + 1], 0);
    EXPECT_TRUE(diag.contains("does not hold"));
    ptgLogo2TattooTexGroup = &wide.g;
    // The stroke is repeated before this upload, so the check does not depend on whether the
    // refused upload left the change pending.
    FE_LogoDesign_SetPixel(9, 1, 5);
    FE_LogoDesign_UploadCustomLogo();
    EXPECT_EQ(wide.texels[32 + 8 + 1], 5);
}

}  // namespace
