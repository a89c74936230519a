// The logo painter against the logo designer's work image: brushes clipped at the canvas edge, the
// eyedropper, tool and brush cycling, the zoom sounds, the view following the caret, the first stick's
// direction hysteresis, and a logo painted by a frame-by-frame input script (twice, alike).
#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <string>
#include <vector>

#include "core/Input.h"
#include "createplayer/LogoDesign.h"
#include "customise/UILogoEditor.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifThreadManager.h"

namespace {

// A recorder whose clips have positions: the palette cells 20 units apart, the logo clip 248 units square.
class PainterMovie : public FrontEndMovieLog {
public:
    float GetFloat(const char* path) override {
        auto it = clips.find(path);
        return it == clips.end() ? 0.0f : it->second;
    }
    std::map<std::string, float> clips = {
        {"/tato/tato/pal/p0/_x", 100.0f}, {"/tato/tato/pal/p0/_y", 50.0f}, {"/tato/tato/pal/p1/_x", 120.0f},
        {"/tato/tato/pal/p4/_y", 70.0f},  {"/tato/tato/edit/logo/_x", 200.0f}, {"/tato/tato/edit/logo/_y", 100.0f},
        {"/tato/tato/edit/logo/_width", 248.0f}, {"/tato/tato/edit/logo/_height", 248.0f},
    };
};

class LogoPainter : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        std::memset(&mgr, 0, sizeof mgr);
        mgr.useWork = 1;
        std::memset(mgr.work.pixels, 255, sizeof mgr.work.pixels);
        gFE_LogoDesignMgr = &mgr;
        std::memset(UILogoEditor::analogLastState, 0, sizeof UILogoEditor::analogLastState);
        Input(0, 128, 128, 128, 128);
        ed.mState = 0;
        ed.Init();
    }
    void TearDown() override {
        if (ed.mShown != 0) ed.Hide();
        ed.Close();
        ZifControllerListener::ClearStack();
        gFE_LogoDesignMgr = nullptr;
        Input(0, 128, 128, 128, 128);
        ZifRuntimeTest::TearDown();
    }
    void Open(int32_t shape) {
        mgr.shape = shape;
        ed.Show();
        ed.FSCommand("ready", "");
    }
    static void Input(uint32_t pad, uint8_t x1, uint8_t y1, uint8_t x2, uint8_t y2) {
        gInput.channels[0].padWord = pad;
        gInput.channels[0].stick = Controller_StickInfo{x1, y1, x2, y2, 0, 0};
    }
    // One pass of the UI's per-frame callbacks (the painter's control thread among them).
    static void Frame() { ZifThreadManager::UpdateThread(ZifThreadManager::Existing()); }
    // Canvas pixel colour index (the designer's border is one pixel).
    static int32_t Pixel(int32_t x, int32_t y) {
        return FE_LogoDesign_GetPixelColor(x + 1, y + 1, nullptr, nullptr, nullptr, nullptr);
    }
    static std::vector<int32_t> Canvas(int32_t w, int32_t h) {
        std::vector<int32_t> out;
        for (int32_t y = 0; y < h; ++y)
            for (int32_t x = 0; x < w; ++x) out.push_back(Pixel(x, y));
        return out;
    }

    FE_LogoDesignMgr_t mgr{};
    UILogoEditor& ed = gUILogoEditor;
    PainterMovie movie;
};

TEST_F(LogoPainter, ShowStartsAFreshVisitAndTheReadyCallLaysOutTheShape) {
    struct Case {
        int32_t shape;
        int32_t w, h;
        const char* frame;
    };
    for (const Case& c : {Case{0, 62, 62, "l0"}, Case{1, 126, 30, "l1"}}) {
        SCOPED_TRACE(c.shape);
        movie.Clear();
        ed.mCaretX = 9.0f, ed.mZoom = 3.0f, ed.mTool = 1, ed.mModified = 1;
        Open(c.shape);
        EXPECT_EQ(ed.mCanvasW, c.w);
        EXPECT_EQ(ed.mCanvasH, c.h);
        EXPECT_FLOAT_EQ(ed.mViewW, float(c.w));
        EXPECT_FLOAT_EQ(ed.mViewH, float(c.h));
        EXPECT_FLOAT_EQ(ed.mZoom, 1.0f);
        EXPECT_EQ(ed.mCaretX, 0.0f);
        EXPECT_EQ(ed.mModified, 0);
        EXPECT_EQ(ed.mActive, 1);
        EXPECT_NE(ZifThreadManager::Existing()->Find(ed.Handle(), &UILogoEditor::ControlThread_func), nullptr);
        EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox tBck"));
        EXPECT_TRUE(movie.Has(std::string("gotoAndStop /tato/tato/prev ") + c.frame));
        EXPECT_TRUE(movie.Has(std::string("gotoAndStop /tato/tato/edit ") + c.frame));
        // The first tool and brush light up, the third go dark; the caret shows the pencil.
        for (const char* line : {"gotoAndStop /tato/tato/tool/t3 ia", "gotoAndStop /tato/tato/tool/t1 a",
                                 "gotoAndStop /tato/tato/brush/b3 ia", "gotoAndStop /tato/tato/brush/b1 a",
                                 "gotoAndStop /tato/tato/edit/caret pencil"})
            EXPECT_TRUE(movie.Has(line)) << line;
        EXPECT_EQ(ed.mTool, 0);
        EXPECT_EQ(ed.mBrush, 0);
        // The caret over pixel (0, 0): 4 units a pixel at zoom 1 on the square logo, half a pixel in.
        EXPECT_EQ(movie.Value("/tato/tato/edit/caret/_x"), std::to_string(200.0f + 248.0f / float(c.w) / 2.0f));
        EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_x"), std::to_string(100.0f));
        ed.Hide();
        EXPECT_EQ(ed.mActive, 0);
        EXPECT_EQ(ZifThreadManager::Existing()->Find(ed.Handle(), &UILogoEditor::ControlThread_func), nullptr);
        EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox tBck"));
    }
}

TEST_F(LogoPainter, BrushesPaintTheirSquareClippedToTheCanvasAndTheEraserClears) {
    Open(0);
    GaudLog sounds;
    // Colour 6: column 2, row 1.
    ed.HandleInput(UILogoEditor::kPaletteRight);
    ed.HandleInput(UILogoEditor::kPaletteRight);
    ed.HandleInput(UILogoEditor::kPaletteDown);
    EXPECT_EQ(ed.mPickedColour, 6);
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_x"), std::to_string(140.0f));
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_y"), std::to_string(70.0f));
    ed.HandleInput(32);
    ed.HandleInput(32);  // brush 5
    ASSERT_EQ(ed.mBrush, 2);
    ed.HandleInput(256);  // at (0, 0)
    EXPECT_EQ(ed.mModified, 1);
    std::vector<int32_t> c = Canvas(62, 62);
    int32_t painted = 0;
    for (int32_t y = 0; y < 62; ++y)
        for (int32_t x = 0; x < 62; ++x) {
            const bool inside = x <= 2 && y <= 2;
            painted += inside ? 1 : 0;
            ASSERT_EQ(c[size_t(y * 62 + x)], inside ? 6 : 255) << x << "," << y;
        }
    EXPECT_EQ(painted, 9);
    // The designer's border stays empty.
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(0, 0, nullptr, nullptr, nullptr, nullptr), 255);
    EXPECT_EQ(FE_LogoDesign_GetPixelColor(0, 3, nullptr, nullptr, nullptr, nullptr), 255);

    // The bottom-right corner with a 3-pixel brush: four pixels.
    ed.HandleInput(32);
    ed.HandleInput(32);  // brush 3
    ed.mCaretX = ed.mCaretY = 61.0f;
    ed.HandleInput(256);
    EXPECT_EQ(Pixel(60, 60), 6);
    EXPECT_EQ(Pixel(61, 61), 6);
    EXPECT_EQ(Pixel(59, 61), 255);
    // The eraser with one pixel at (1, 1).
    ed.HandleInput(32);
    ed.HandleInput(32);  // brush 1
    ASSERT_EQ(ed.mBrush, 0);
    ed.HandleInput(64);  // eraser
    ed.mCaretX = ed.mCaretY = 1.2f;  // rounds to 1
    ed.HandleInput(256);
    EXPECT_EQ(Pixel(1, 1), 255);
    EXPECT_EQ(Pixel(0, 1), 6);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 1"), 3);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 3);  // each palette step moved
}

TEST_F(LogoPainter, TheEyedropperPicksAColourAndAnEmptyPixelHidesTheMarkerKeepingTheColour) {
    Open(0);
    FE_LogoDesign_SetPixel(5 + 1, 5 + 1, 13);
    ed.HandleInput(64);
    ed.HandleInput(64);
    ASSERT_EQ(ed.mTool, 2);
    EXPECT_TRUE(movie.Has("gotoAndStop /tato/tato/edit/caret eyedropper"));
    ed.mCaretX = ed.mCaretY = 5.0f;
    ed.HandleInput(256);
    EXPECT_EQ(ed.mPickedColour, 13);
    EXPECT_EQ(ed.mPaletteColumn, 1);
    EXPECT_EQ(ed.mPaletteRow, 3);
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_visible"), std::to_string(1.0f));
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_y"), std::to_string(110.0f));
    EXPECT_EQ(ed.mModified, 0);  // looking is not painting

    ed.mCaretX = 6.0f;  // an erased pixel
    ed.HandleInput(256);
    EXPECT_EQ(ed.mPickedColour, 13);
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_visible"), std::to_string(0.0f));
    // A palette step from there brings the cell back onto the palette's last row.
    ed.HandleInput(UILogoEditor::kPaletteUp);
    EXPECT_EQ(ed.mPaletteRow, 7);
    EXPECT_EQ(ed.mPickedColour, 31);
    EXPECT_EQ(movie.Value("/tato/tato/pal/sel/_visible"), std::to_string(1.0f));

    // L1 a third time returns to the pencil.
    GaudLog sounds;
    ed.HandleInput(64);
    EXPECT_EQ(ed.mTool, 0);
    EXPECT_TRUE(movie.Has("gotoAndStop /tato/tato/tool/t3 ia"));
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 4"), 1);
}

TEST_F(LogoPainter, PaletteStepsStopAtTheEdgesSilently) {
    Open(0);
    GaudLog sounds;
    ed.HandleInput(UILogoEditor::kPaletteLeft);
    ed.HandleInput(UILogoEditor::kPaletteUp);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound"), 0);
    for (int i = 0; i < 10; ++i) ed.HandleInput(UILogoEditor::kPaletteDown);
    for (int i = 0; i < 5; ++i) ed.HandleInput(UILogoEditor::kPaletteRight);
    EXPECT_EQ(ed.mPickedColour, 31);
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), 7 + 3);
}

TEST_F(LogoPainter, HoldingZoomPlaysOneSoundThenTheLimitSoundOnce) {
    Open(0);
    GaudLog sounds;
    Input(UILogoEditor::kZoomInHeld, 128, 128, 128, 128);
    Frame();
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 4"});
    EXPECT_FLOAT_EQ(ed.mZoom, 1.01f);
    int frames = 1;
    while (ed.mZoom < 8.0f && frames < 400) Frame(), ++frames;
    EXPECT_EQ(frames, 209);  // 1.01^208 < 8 <= 1.01^209
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 2"), 1);
    for (int i = 0; i < 20; ++i) Frame();
    EXPECT_FLOAT_EQ(ed.mZoom, 8.0f);
    EXPECT_EQ(sounds.Calls().size(), 2u);
    EXPECT_FLOAT_EQ(ed.mViewW, 62.0f / 8.0f);
    // Released and pressed again at the limit: the limit sound at once, once.
    Input(0, 128, 128, 128, 128);
    Frame();
    sounds.clear();
    Input(UILogoEditor::kZoomInHeld, 128, 128, 128, 128);
    for (int i = 0; i < 5; ++i) Frame();
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
    // Zooming out from there: sound 4, and down to 1.0 at most.
    Input(0, 128, 128, 128, 128);
    Frame();
    sounds.clear();
    Input(UILogoEditor::kZoomOutHeld, 128, 128, 128, 128);
    for (int i = 0; i < 300; ++i) Frame();
    EXPECT_FLOAT_EQ(ed.mZoom, 1.0f);
    EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 4", "Gaud_PlayUISound 2"}));
}

TEST_F(LogoPainter, AtZoomEightTheViewKeepsAQuarterAheadOfTheCaretUntilTheCanvasEdge) {
    Open(0);
    ed.mZoom = 8.0f;
    ed.PositionCaret();
    const float view = 62.0f / 8.0f, margin = view / 4.0f;
    ASSERT_FLOAT_EQ(ed.mViewW, view);
    for (int32_t x = 1; x < 62; ++x) {
        ed.HandleInput(2);
        ASSERT_EQ(ed.mCaretX, float(x));
        const float edge = ed.mViewX + ed.mViewW;
        if (ed.mViewX + ed.mViewW < 62.0f) {
            // Until the view reaches the canvas edge the caret is held a margin inside its right edge.
            if (float(x) > view - margin) {
                EXPECT_FLOAT_EQ(edge - float(x), margin) << x;
            }
        } else {
            EXPECT_FLOAT_EQ(ed.mViewX, 62.0f - view) << x;
        }
        // The caret clip sits over its pixel in the zoomed view: 32 units a pixel.
        EXPECT_EQ(movie.Value("/tato/tato/edit/caret/_x"),
                  std::to_string(200.0f + 32.0f * (float(x) - ed.mViewX) + 16.0f)) << x;
    }
    ed.HandleInput(2);  // at the last pixel: no further
    EXPECT_EQ(ed.mCaretX, 61.0f);
    // Back left: the view follows with the margin on the left and stops at 0.
    for (int32_t i = 0; i < 61; ++i) ed.HandleInput(1);
    EXPECT_EQ(ed.mViewX, 0.0f);
    ed.HandleInput(1);
    EXPECT_EQ(ed.mCaretX, 0.0f);
}

TEST_F(LogoPainter, TheFirstStickPressesWithHysteresis) {
    Open(0);
    struct Step {
        uint8_t x, y;
        int32_t column, row;  // palette cell after the frame
    };
    // Right from 208 up, held down to 200; left below 48, held up to 55; likewise down and up.
    const Step steps[] = {
        {208, 128, 0, 0}, {209, 128, 1, 0}, {201, 128, 1, 0}, {200, 128, 1, 0}, {209, 128, 2, 0},
        {128, 128, 2, 0}, {48, 128, 2, 0},  {47, 128, 1, 0},  {55, 128, 1, 0},  {56, 128, 1, 0},
        {47, 128, 0, 0},  {128, 209, 0, 1}, {128, 201, 0, 1}, {128, 200, 0, 1}, {128, 209, 0, 2},
        {128, 47, 0, 1},  {128, 55, 0, 1},  {128, 56, 0, 1},  {128, 40, 0, 0},
    };
    int n = 0;
    for (const Step& s : steps) {
        Input(0, s.x, s.y, 128, 128);
        Frame();
        EXPECT_EQ(ed.mPaletteColumn, s.column) << "step " << n;
        EXPECT_EQ(ed.mPaletteRow, s.row) << "step " << n;
        ++n;
    }
    // The pressed states outlive a visit.
    Input(0, 209, 128, 128, 128);
    Frame();
    const int32_t column = ed.mPaletteColumn;
    ed.Hide();
    Open(0);
    Frame();
    EXPECT_EQ(ed.mPaletteColumn, 0);  // still held: no new press
    EXPECT_EQ(column, 1);
}

// Paints with the second stick and the paint button, changes colour with the first stick, zooms, and
// returns the image and the caret's places.
std::vector<int32_t> PaintByScript(PainterMovie& movie, std::vector<std::string>* caret) {
    struct Frame {
        int32_t count;
        uint32_t pad;
        uint8_t x1, y1, x2, y2;
        int32_t button;  // delivered through the listener stack on the frame's first pass (0: none)
    };
    const Frame script[] = {
        {1, 0, 128, 128, 128, 128, 32},                                   // brush 3
        {1, 0, 209, 128, 128, 128, 0},  {1, 0, 128, 128, 128, 128, 0},   // colour 1
        {1, 0, 209, 128, 128, 128, 0},  {1, 0, 128, 128, 128, 128, 0},   // colour 2
        {20, 0, 128, 128, 255, 255, 0},                                  // caret to about (20, 20)
        {40, UILogoEditor::kPaintHeld, 128, 128, 255, 128, 0},           // a line to the right
        {1, 0, 128, 209, 128, 128, 0},  {1, 0, 128, 128, 128, 128, 0},   // colour 6
        {30, UILogoEditor::kPaintHeld | UILogoEditor::kZoomInHeld, 128, 128, 128, 255, 0},  // down, zooming
        {1, 0, 128, 128, 128, 128, 64},                                   // eraser
        {1, 0, 128, 128, 128, 128, 8},                                    // up a pixel
        {1, 0, 128, 128, 128, 128, 256},                                  // erase a 3 x 3 square
    };
    for (const Frame& f : script)
        for (int32_t i = 0; i < f.count; ++i) {
            gInput.channels[0].padWord = f.pad;
            gInput.channels[0].stick = Controller_StickInfo{f.x1, f.y1, f.x2, f.y2, 0, 0};
            if (i == 0 && f.button != 0) {
                ZifControllerListener* top = ZifControllerListener::Top();
                if (top != nullptr) top->HandleInput(f.button);
            }
            ZifThreadManager::UpdateThread(ZifThreadManager::Existing());
            if (caret != nullptr) caret->push_back(movie.Value("/tato/tato/edit/caret/_x") + "," +
                                                   movie.Value("/tato/tato/edit/caret/_y"));
        }
    std::vector<int32_t> image;
    for (int32_t y = 0; y < 62; ++y)
        for (int32_t x = 0; x < 62; ++x)
            image.push_back(FE_LogoDesign_GetPixelColor(x + 1, y + 1, nullptr, nullptr, nullptr, nullptr));
    return image;
}

TEST_F(LogoPainter, ALogoPaintedByScriptedInputLandsInTheDesignersImageTheSameWayTwice) {
    Open(0);
    ZifControllerListener::ClearStack();
    ed.ControllerListen();
    ASSERT_EQ(ZifControllerListener::Top(), &ed);
    std::vector<std::string> caret1;
    const std::vector<int32_t> first = PaintByScript(movie, &caret1);
    EXPECT_EQ(ed.mModified, 1);
    // A line of colour 2 three pixels thick along row 20, and one of colour 6 down near the right edge.
    int32_t colour2 = 0, colour6 = 0, other = 0;
    for (int32_t v : first) {
        if (v == 2) ++colour2;
        else if (v == 6) ++colour6;
        else if (v != 255) ++other;
    }
    EXPECT_GT(colour2, 3 * 30);
    EXPECT_GT(colour6, 3 * 5);
    EXPECT_EQ(other, 0);
    EXPECT_EQ(Pixel(40, 20), 2);
    EXPECT_EQ(Pixel(40, 23), 255);
    EXPECT_GT(ed.mZoom, 1.3f);
    // The eraser took out the square around the caret's last pixel (one above where it stopped).
    const int32_t cx = int32_t(ed.mCaretX + 0.5f), cy = int32_t(ed.mCaretY + 0.5f);
    for (int32_t dy = -1; dy <= 1; ++dy)
        for (int32_t dx = -1; dx <= 1; ++dx) EXPECT_EQ(Pixel(cx + dx, cy + dy), 255) << dx << "," << dy;
    EXPECT_EQ(Pixel(cx, cy + 2), 6);

    // A repeat from a fresh image and a fresh visit gives the same image and the same caret frames.
    ed.Hide();
    std::memset(mgr.work.pixels, 255, sizeof mgr.work.pixels);
    std::memset(UILogoEditor::analogLastState, 0, sizeof UILogoEditor::analogLastState);
    Input(0, 128, 128, 128, 128);
    Open(0);
    ZifControllerListener::ClearStack();
    ed.ControllerListen();
    std::vector<std::string> caret2;
    EXPECT_EQ(PaintByScript(movie, &caret2), first);
    EXPECT_EQ(caret2, caret1);
}

}  // namespace
