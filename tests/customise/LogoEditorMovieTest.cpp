// The logo painter on the sample disc's root movie: opening sends the ready command, which tints the
// palette cells, lights the first tool and brush and places the caret and marker where the painter
// says; a frame drawn after scripted input is written as a PNG (into KORVO_FRAME_DIR, or
// korvo-logo-painter in the temporary folder) and drawn the same again by a repeat of the same input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "core/GLOBALS.h"
#include "createplayer/LogoDesign.h"
#include "customise/UIFMLoading.h"
#include "customise/UILogoEditor.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/display/DisplayFixture.h"
#include "tests/support/DrawProbe.h"
#include "tests/support/ScratchDir.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifRenderer.h"

namespace {

class LogoPainterMovie : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx"});
        if (HasFatalFailure()) return;
        std::memset(&mgr_, 0, sizeof mgr_);
        mgr_.useWork = 1;
        std::memset(mgr_.work.pixels, 255, sizeof mgr_.work.pixels);
        gFE_LogoDesignMgr = &mgr_;
        // Colour 1 pure red, colour 2 pure green (5 bits each, high byte first).
        std::memset(clut_, 0, sizeof clut_);
        clut_[2] = 0x7C, clut_[3] = 0x00;
        clut_[4] = 0x03, clut_[5] = 0xE0;
        savedClut_ = gFE_LogoDesignClut;
        gFE_LogoDesignClut = clut_;
        gUILogoEditor.mState = 0;
        gUILogoEditor.Init();
    }
    void TearDown() override {
        if (gUILogoEditor.mShown != 0) gUILogoEditor.Hide();
        gUILogoEditor.Close();
        gUILogoEditor.mState = ZifScreenSubscriber::kClosed;
        ZifControllerListener::ClearStack();
        gFE_LogoDesignMgr = nullptr;
        gFE_LogoDesignClut = savedClut_;
        ScreenMovieTest::TearDown();
    }
    static ::testing::AssertionResult OpenedWithin(ZifScreenSubscriber& s) {
        int frames = 0;
        while (frames < 60 && (s.mState & ZifScreenSubscriber::kOpen) == 0) {
            ZIF_vUpdate(20);
            ++frames;
        }
        if ((s.mState & ZifScreenSubscriber::kOpen) == 0)
            return ::testing::AssertionFailure() << "still opening after " << frames << " fields";
        for (int i = 0; i < 5; ++i) ZIF_vUpdate(20);
        return ::testing::AssertionSuccess();
    }
    // Draws the movies once into a frame, writes it as NAME.png and reads it back.
    static bool DrawFrame(const std::string& name, PngImage* out) {
        Displ_WaitTilLastFrameFinished();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        GLOBALS_SetWidescreen(0);
        CA_SCamera* cam = CA_spCreateCamera();
        FB_SFrameBuffer* fb = FB_spCreateFrameBuffer();
        VM_SViewport* vp = VM_spCreateViewport();
        RC_SRenderCtx* ctx = RC_spCreateRenderCtx(cam, fb, vp);
        if (ctx == nullptr) return false;
        Displ_FrameStart();
        ClearRenderCtxTo(ctx, 0, 0, 0);
        PR_vSetCurrentViewportToBeFullScreen();
        ZIF_Render();
        Displ_FrameEnd();
        std::string error;
        const bool ok = DumpShownFrame(out, &error);
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = nullptr;
        RC_vReleaseRenderCtx(ctx);
        VM_vReleaseViewport(vp);
        FB_vReleaseFrameBuffer(fb);
        CA_vReleaseCamera(cam);
        if (!ok) {
            ADD_FAILURE() << error;
            return false;
        }
        const char* dir = std::getenv("KORVO_FRAME_DIR");
        // Without KORVO_FRAME_DIR the pictures go to a folder removed at exit (KORVO_KEEP_RUNS keeps it).
        static const ScratchDir scratch(ScratchDir::Adopt{},
                                        std::filesystem::temp_directory_path() / "korvo-logo-painter");
        const std::filesystem::path folder = dir != nullptr ? std::filesystem::path(dir) : scratch.path();
        std::filesystem::create_directories(folder);
        PngWriteRgba((folder / (name + ".png")).string(), out->rgba.data(), out->width, out->height, &error);
        return true;
    }
    static PngRgb At(const PngImage& img, float x, float y) {
        return PngPixel(img, static_cast<uint32_t>(x),
                        static_cast<uint32_t>(y * static_cast<float>(img.height) / 448.0f));
    }
    // Opens the painter, moves the caret, picks colour 2 and the 5-pixel brush, paints, and draws a frame.
    bool Visit(const std::string& name, PngImage* frame) {
        std::memset(mgr_.work.pixels, 255, sizeof mgr_.work.pixels);
        gUILogoEditor.Show();
        if (!OpenedWithin(gUILogoEditor)) return false;
        for (int32_t code : {2, 2, 2, 4, 4, UILogoEditor::kPaletteRight, UILogoEditor::kPaletteRight, 32, 32, 256})
            gUILogoEditor.HandleInput(code);
        ZIF_vUpdate(20);
        const bool ok = DrawFrame(name, frame);
        gUILogoEditor.Hide();
        for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
        zifSetExternVariable("tato_ac", "1");
        for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
        return ok;
    }

    FE_LogoDesignMgr_t mgr_{};
    uint8_t clut_[512];
    uint8_t* savedClut_ = nullptr;
};

TEST_F(LogoPainterMovie, TheReadyCommandLaysOutThePainterAndAFrameRepeatsTheSame) {
    EXPECT_EQ(Number("tato._visible"), 0) << "the painter's clip waits for its screen";
    UILogoEditor& ed = gUILogoEditor;
    ed.Show();
    ASSERT_TRUE(OpenedWithin(ed));
    EXPECT_EQ(Number("tato._visible"), 1);
    // The ready command ran: the first tool and brush are lit, the third dark, the caret on pixel (0, 0).
    EXPECT_EQ(Number("tato.tato.tool.t1.lit"), 1);
    EXPECT_EQ(Number("tato.tato.tool.t3.lit"), 0);
    EXPECT_EQ(Number("tato.tato.brush.b1.lit"), 1);
    EXPECT_FLOAT_EQ(Number("tato.tato.edit.caret._x"), 248.0f / 62.0f / 2.0f);
    EXPECT_FLOAT_EQ(Number("tato.tato.pal.sel._x"), 0.0f);
    ed.HandleInput(UILogoEditor::kPaletteDown);
    EXPECT_FLOAT_EQ(Number("tato.tato.pal.sel._y"), 20.0f);
    ed.HandleInput(64);
    ZIF_vUpdate(20);  // the buttons' frame actions run
    EXPECT_EQ(Number("tato.tato.tool.t2.lit"), 1);
    EXPECT_EQ(Number("tato.tato.tool.t1.lit"), 0);
    ed.Hide();
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    zifSetExternVariable("tato_ac", "1");
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);

    PngImage first, second;
    ASSERT_TRUE(Visit("painter", &first));
    // The second visit starts with one tool lit although the first ended on another.
    EXPECT_EQ(Number("tato.tato.tool.t1.lit"), 1);
    EXPECT_EQ(Number("tato.tato.tool.t2.lit"), 0);
    // The palette's second and third cells carry the designer's red and green (the palette sits at
    // 330, 150; cells 20 units apart).
    const PngRgb red = At(first, 358.0f, 158.0f), green = At(first, 378.0f, 158.0f);
    EXPECT_GT(red.r, 200);
    EXPECT_LT(red.g, 60);
    EXPECT_GT(green.g, 200);
    EXPECT_LT(green.r, 60);
    // The pixels are in the designer's image.
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(3 + 1, 2 + 1, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(5 + 1, 4 + 1, nullptr, nullptr, nullptr, nullptr), 2);
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(6 + 1, 2 + 1, nullptr, nullptr, nullptr, nullptr), 255);
    ASSERT_TRUE(Visit("painter-repeat", &second));
    ASSERT_EQ(first.rgba.size(), second.rgba.size());
    EXPECT_TRUE(first.rgba == second.rgba) << "the repeat draws another frame";
}

// The help popup's clip opens and closes on the root movie, so its close wait ends.
TEST_F(LogoPainterMovie, TheHelpPopupsClipOpensAndClosesOnTheRootMovie) {
    UIFaceMoldHelpPopup& popup = gUIFaceMoldHelpPopup;
    popup.mState = 0;
    popup.Init();
    EXPECT_EQ(Number("fmhp._visible"), 0);
    popup.Show();
    EXPECT_TRUE(OpenedWithin(popup));
    EXPECT_EQ(Number("fmhp._visible"), 1);
    popup.HandleInput(16);
    for (int i = 0; i < 20 && (popup.mState & ZifScreenSubscriber::kClosed) == 0; ++i) ZIF_vUpdate(20);
    EXPECT_NE(popup.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_EQ(Number("fmhp._visible"), 0);
    popup.Close();
}

}  // namespace
