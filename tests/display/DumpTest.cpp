// A whole display frame of primitives, shown through the video interface and written by its frame
// dump: the picture read back must hold the drawn colours, after the embedded buffer's 6-bit colour
// and the Y'CbCr round trip of the display copy.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "game/GameState.h"
#include "game/Main.h"
#include "graphics/Lighting.h"
#include "graphics/Texture.h"
#include "tests/display/DisplayFixture.h"

namespace {

// What the embedded buffer keeps of a colour byte: the top 6 bits, widened back to 8.
int Efb6(int v) {
    return ((v >> 2) << 2) | (v >> 6);
}

TEST_F(DisplayTest, PrimitivesFrameDumpedWithItsColours) {
    // Vertex colour straight to the screen: no lights, no texture.
    LI_vInitModule();
    LI_vDisableLightingEnvironmentStates();
    TX_vInitModule();

    Displ_FrameStart();
    PR_vSetCurrentViewportToBeFullScreen();
    gDisplayStates.uiMaterialFlags = 0;  // untextured, opaque
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();

    // Red rectangle as a sprite (two corners, current colour).
    const float red[4] = {1, 0, 0, 1};
    std::memcpy(PR_gspCurrentPrimitiveMgr->Colour, red, sizeof red);
    const float spriteCorners[2][4] = {{0.05f, 0.05f, 0, 1}, {0.30f, 0.30f, 0, 1}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, spriteCorners, nullptr, nullptr, 2);

    // A quad with per-vertex colour, all the same: 0.25, 0.5, 0.75 truncate to 63, 127, 191.
    const float quad[4][4] = {
        {0.40f, 0.05f, 0, 1}, {0.60f, 0.05f, 0, 1}, {0.60f, 0.30f, 0, 1}, {0.40f, 0.30f, 0, 1}};
    const float mixed[4][4] = {
        {0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}, {0.25f, 0.5f, 0.75f, 1}};
    PR_vAddPrimsToDisplayList(PR_QUADS, quad, mixed, nullptr, 4);

    // A blue triangle with its right angle at the top left.
    const float tri[3][4] = {{0.70f, 0.05f, 0, 1}, {0.95f, 0.05f, 0, 1}, {0.70f, 0.45f, 0, 1}};
    const float blue[3][4] = {{0, 0, 1, 1}, {0, 0, 1, 1}, {0, 0, 1, 1}};
    PR_vAddPrimsToDisplayList(PR_TRIANGLES, tri, blue, nullptr, 3);

    // Red 1.5 is 382 before the byte is taken: it wraps to 126, where a clamp would give 255.
    const float wrapping[4] = {1.5f, 1, 0, 1};
    std::memcpy(PR_gspCurrentPrimitiveMgr->Colour, wrapping, sizeof wrapping);
    const float wrapCorners[2][4] = {{0.05f, 0.55f, 0, 1}, {0.45f, 0.90f, 0, 1}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, wrapCorners, nullptr, nullptr, 2);
    Displ_FrameEnd();

    PngImage img;
    std::string error;
    ASSERT_TRUE(DumpShownFrame(&img, &error)) << error;
    ASSERT_EQ(img.width, gRenderMode.fbWidth);
    ASSERT_EQ(img.height, gRenderMode.xfbHeight);

    // Points well inside each shape (in fractions of the screen), so that the chroma a pixel shares
    // with its neighbour and the copy's vertical filter see one colour.
    struct Point {
        const char* what;
        float x, y;
        int r, g, b;  // drawn bytes
    } points[] = {
        {"sprite", 0.17f, 0.17f, 255, 0, 0},   {"quad", 0.50f, 0.17f, 63, 127, 191},
        {"triangle", 0.75f, 0.12f, 0, 0, 255}, {"wrapped red", 0.25f, 0.72f, 126, 255, 0},
        {"background", 0.80f, 0.80f, 0, 0, 0}, {"beside the triangle's slope", 0.90f, 0.40f, 0, 0, 0},
    };
    for (const Point& p : points) {
        SCOPED_TRACE(p.what);
        const PngRgb got =
            PngPixel(img, static_cast<uint32_t>(p.x * img.width), static_cast<uint32_t>(p.y * img.height));
        EXPECT_NEAR(got.r, Efb6(p.r), 2);
        EXPECT_NEAR(got.g, Efb6(p.g), 2);
        EXPECT_NEAR(got.b, Efb6(p.b), 2);
    }
    LI_vCloseModule();
}

// The embedded buffer's green at the screen's centre after each frame of a darkening.
std::vector<int> sDarkening;
void SampleCentre() {
    GXDrawDone();
    uint32_t c = 0;
    GXPeekARGB(256, 248, &c);
    sDarkening.push_back(int((c >> 8) & 255));
}

// A top-level mode switch darkens what the screen shows. Leaving play of a hole or the club house lays
// 30 frames of black at the primitive alpha 0.1 over the last picture (the untextured combiner doubles
// alpha, so each frame keeps about four fifths) and the last two at 0.5 (opaque): a white picture fades
// step by step to black. Leaving the front end, which has faded out itself, clears to black in 2 frames.
// Switches from set-up modes, or to Quit or Reset, draw no frame.
TEST_F(DisplayTest, AModeSwitchDarkensTheLastPictureOverItsFrames) {
    LI_vInitModule();
    LI_vDisableLightingEnvironmentStates();
    TX_vInitModule();
    struct Case {
        int32_t from, to;
        size_t frames;
    } cases[] = {
        {GS_IG_PLAY_HOLE, GS_IG_EXIT_HOLE, 30}, {GS_CLUBHOUSE, GS_CLUBHOUSE_EXIT_HOLE, 30},
        {GS_FE_RUN, GS_IG_SETUP, 2},           {GS_IG_SETUP, GS_IG_LOAD_HOLE, 0},
        {GS_IG_PLAY_HOLE, GS_QUIT, 0},         {GS_FE_RUN, GS_RESET, 0},
        {GS_FE_RUN, GS_FE_RUN, 0},
    };
    const Displ_FrameEndCallback saved = Displ_SetFrameEndCallback(&SampleCentre);
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.from) + " to " + std::to_string(c.to));
        // A white picture in the buffer, as a loop's last frame leaves it.
        Displ_FrameStart();
        PR_vSetCurrentViewportToBeFullScreen();
        gDisplayStates.uiMaterialFlags = 0;
        gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
        DS_vFlushStateChanges();
        const float white[4] = {1, 1, 1, 1};
        std::memcpy(PR_gspCurrentPrimitiveMgr->Colour, white, sizeof white);
        const float all[2][4] = {{0, 0, 0, 1}, {1, 1, 0, 1}};
        PR_vAddPrimsToDisplayList(PR_SPRITES, all, nullptr, nullptr, 2);
        Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();

        sDarkening.clear();
        MA_vDarkenOnModeChange(c.from, c.to);
        ASSERT_EQ(sDarkening.size(), c.frames);
        if (c.frames == 30) {
            EXPECT_GT(sDarkening[0], 180) << "the first frame only dims the picture";
            // Darker every frame until nothing is left (the 6-bit buffer reaches black before the end).
            for (size_t i = 1; i < 28; ++i) {
                if (sDarkening[i - 1] > 0) {
                    EXPECT_LT(sDarkening[i], sDarkening[i - 1]) << i;
                }
            }
            EXPECT_GT(sDarkening[7], 16) << "a quarter of the way the picture still shows";
        }
        if (c.frames) {
            EXPECT_EQ(sDarkening.back(), 0);
        }
    }
    Displ_SetFrameEndCallback(saved);
}

}  // namespace
