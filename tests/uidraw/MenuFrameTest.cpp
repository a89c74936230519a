// A frame of the front end's vertical menu drawn while its window scrolls: the rows have moved part of the
// way, the row leaving at the top is drawn faded, the rows below it at full strength with clear gaps
// between the bars, and the row coming in at the bottom is drawn too.
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/Viewport.h"
#include "tests/support/DrawProbe.h"
#include "tests/uidraw/UiDrawFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UIMenuVert.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifRenderer.h"

namespace {

// A root movie of the disc (the front end's or the round's) with a clip of its own that answers the menu:
// 20 items.
std::string RootWithAnswers(const char* name = "fe_root.zfx") {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/data/ui/" + name);
    std::stringstream text;
    text << in.rdbuf();
    std::string s = text.str();
    const size_t at = s.rfind("      stop\n");
    if (at == std::string::npos) return "";
    s.insert(at,
             "      function GetElemCount\n        push \"20\"\n        return\n      end\n"
             "      function GetElem i\n        push \"\"\n        return\n      end\n"
             "      function OnClose r\n      end\n"
             "      function PopMi\n      end\n");
    return s;
}

class MenuFrame : public UiDrawTest {
protected:
    virtual const char* Root() const { return "fe_root.zfx"; }
    void SetUp() override {
        DisplaySetUpOnce();
        TG_vInitModule();
        UiDrawTest::SetUp();
        cam = CA_spCreateCamera();
        fb = FB_spCreateFrameBuffer();
        vp = VM_spCreateViewport();
        ctx = RC_spCreateRenderCtx(cam, fb, vp);
        ASSERT_NE(ctx, nullptr);
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(RootWithAnswers(Root()), Root(), bytes, error)) << error;
        block = new (QV::golf) uint8_t[bytes.size() + 4];
        std::memcpy(block, bytes.data(), bytes.size());
        int32_t slot = -1;
        ASSERT_TRUE(LoadZFXFromBinary(block, int32_t(bytes.size()), slot, true));
        ZIF_vUpdate(20);
    }
    void TearDown() override {
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        UiDrawTest::TearDown();
        delete[] block;
        TG_vCloseModule();
    }
    void Draw(uint8_t r = 0, uint8_t g = 0, uint8_t b = 0) {
        Displ_FrameStart();
        ClearRenderCtxTo(ctx, r, g, b);
        PR_vSetCurrentViewportToBeFullScreen();
        ZIF_Render();
        GXDrawDone();
    }
    void EndFrame() {
        Displ_FrameEnd();
        Displ_WaitTilLastFrameFinished();
    }
    // A pixel at movie coordinates (the stage is 448 units high on 496 lines).
    static uint32_t At(float x, float y) { return PeekRgb(int(x), int(y * 496.0f / 448.0f)); }

    CA_SCamera* cam = nullptr;
    FB_SFrameBuffer* fb = nullptr;
    VM_SViewport* vp = nullptr;
    RC_SRenderCtx* ctx = nullptr;
    uint8_t* block = nullptr;
};

// Each channel of a within `tolerance` of b's.
::testing::AssertionResult Near(uint32_t a, uint32_t b, int tolerance = 3) {
    for (int shift : {16, 8, 0}) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        if (d > tolerance || d < -tolerance)
            return ::testing::AssertionFailure() << a << " is not near " << b;
    }
    return ::testing::AssertionSuccess();
}

// Each channel of a strictly between black and b's.
::testing::AssertionResult Dimmer(uint32_t a, uint32_t b) {
    for (int shift : {16, 8, 0}) {
        const uint32_t ca = (a >> shift) & 0xFF, cb = (b >> shift) & 0xFF;
        if (ca == 0 || ca >= cb) return ::testing::AssertionFailure() << a << " is not dimmer than " << b;
    }
    return ::testing::AssertionSuccess();
}

TEST_F(MenuFrame, AVerticalMenuMidScrollDrawsTheLeavingRowFaded) {
    ZifSetInternalVariable("iVMenu.growth", 1.0f);  // no growth: every row its own height
    zifCommand("mvnu_ShowMenu", "_root");
    for (int i = 0; i < 12; ++i) ZIF_vUpdate(20);
    ASSERT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u);
    // Down to the tenth item: the window moves two rows (72 units), a quarter of the rest a frame; the
    // third frame draws the rows 31.5 units up, the first row at 12.5 % alpha.
    for (int i = 0; i < 9; ++i) gUIMenuVert.HandleInput(4);
    for (int i = 0; i < 3; ++i) ZIF_vUpdate(20);
    Draw();
    // The menu's clip sits at (96, 60). A column right of the texts.
    const float x = 96.0f + 316.0f, top = 60.0f - 31.5f;
    const uint32_t bar = At(x, top + 4 * 36.0f + 17.0f);
    EXPECT_TRUE(Near(bar, 0x203A5C)) << "row 4 at full strength: " << bar;
    EXPECT_TRUE(Dimmer(At(x, top + 17.0f), bar)) << "row 0, leaving";
    EXPECT_TRUE(Near(At(x, top + 8 * 36.0f + 17.0f), bar)) << "row 8, coming in";
    // Where no row is drawn the front end's opaque backdrop shows (0x10203A in the frame's 6-bit colour).
    const uint32_t backdrop = 0x102038;
    EXPECT_EQ(At(x, top + 4 * 36.0f + 35.0f), backdrop) << "the gap below row 4";
    EXPECT_EQ(At(x, top - 6.0f), backdrop) << "above the first row";
    EXPECT_EQ(At(x, top + 9 * 36.0f + 4.0f), backdrop) << "nothing below the ninth row";
    EndFrame();
}

// The round's pause menu lies over the round's picture and HUD: a veil darkens everything behind it, so
// a panel under the menu (a lesson's instructions) does not read through around and between its rows.
class RoundMenuFrame : public MenuFrame {
protected:
    const char* Root() const override { return "round_root.zfx"; }
};

TEST_F(RoundMenuFrame, ThePauseMenuDarkensThePictureBehindIt) {
    zifCommand("mvnu_ShowMenu", "_root");
    for (int i = 0; i < 12; ++i) ZIF_vUpdate(20);
    ASSERT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u);
    const uint32_t picture = 0xC0C0C0;
    Draw(0xC0, 0xC0, 0xC0);
    // The menu's clip sits at (96, 90); its second row's bar right of the texts, and three places of the
    // picture: beside the menu, below it and at a corner of the stage.
    EXPECT_TRUE(Near(At(96.0f + 316.0f, 90.0f + 36.0f + 17.0f), 0x203A5C)) << "a row keeps its colour";
    for (const auto& [x, y] : {std::pair{40.0f, 120.0f}, std::pair{250.0f, 420.0f}, std::pair{500.0f, 8.0f}}) {
        const uint32_t p = At(x, y);
        EXPECT_TRUE(Dimmer(p, picture)) << x << ", " << y;
        EXPECT_LT(p & 0xFF, 0x40u) << "darkened well below half: " << x << ", " << y;
    }
    EndFrame();
}

}  // namespace
