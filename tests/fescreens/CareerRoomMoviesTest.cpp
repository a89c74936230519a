// The sample disc's movies of the trophy room, the event information panel, player development and the
// training events: each screen opened as the game opens it on the front end's root movie and its own
// movie, its clips found, the game's texts written where the player sees them, and one frame drawn and
// written as a PNG for a look (into KORVO_FRAME_DIR, or korvo-career-rooms in the temporary folder) with a
// few pixels checked (the unit runtime has no font: the frame shows the layout without its texts).
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "ai/Confidence.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "frontend/UIEventInfo.h"
#include "frontend/UIPlayerDev.h"
#include "frontend/UITrainingEvents.h"
#include "frontend/UITrophyList.h"
#include "game/GolferStats.h"
#include "graphics/Camera.h"
#include "graphics/FrameBuffer.h"
#include "graphics/Viewport.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/DrawProbe.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/ScratchDir.h"
#include "tests/ui/StringTables.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifRenderer.h"

namespace {

class CareerRoomMovies : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        uitest::KeepStringTable(0, {{"UI_TrophyRoomTitle", "Trophy room"},
                                    {"UI_TrophyWon", "Won"},
                                    {"UI_TrophyNotWon", "Not won yet"},
                                    {"UI_RivalsTrophy_VKAMajorAwardHeader", "Tour awards"},
                                    {"UI_RivalsTrophy_TrophyBallHeader", "Trophy balls"},
                                    {"UI_SeasonBall_name_0", "Opening event"},
                                    {"UI_SeasonBall_dsc_0", "Win the season's first event."},
                                    {"TROPHYBALL_NAME_0", "First ball"},
                                    {"TROPHYBALL_NAME_13", "Fourteenth ball"},
                                    {"UI_EventInfoCourse", "Course"},
                                    {"UI_Random", "Random"},
                                    {"UI_PDevTitle", "Player development"},
                                    {"UI_PDevLevel", "Level"},
                                    {"UI_PDevCost", "Next level:"},
                                    {"UI_PDevTopLevel", "Top level"},
                                    {"UI_PDevPool_0", "General"},
                                    {"Power", "Power"},
                                    {"prim sk A", "Raises power"},
                                    {"UI_TrainingEventsNone", "No training events yet."},
                                    {"UI_HoleTypeEvent", "Hole event"},
                                    {"UI_ShotTypeEvent", "Shot event"}});
        uitest::UseLanguage(0);
        LoadMovies({"ui/fe_root.zfx", "movies/itrophy.zfx", "movies/iwtei.zfx", "movies/iplayerdev.zfx",
                    "movies/itrne.zfx", "movies/icons/plaque_2006_01.zfx", "movies/icons/ball01.zfx",
                    "movies/icons/trophy_kc_00.zfx", "movies/pictures/logo_ashb.zfx"});
        if (HasFatalFailure()) return;
        gUITrophyList.Init();
        gUITrophyList.mCategory = 0;
        gUIEventInfo.Init();
        gUIPlayerDev.Init();
        gUITrainingEvents.Init();
        savedDriver_ = GMDriverMgr()->GetGameModeDriver();
    }
    void TearDown() override {
        for (ZifScreenSubscriber* s : std::initializer_list<ZifScreenSubscriber*>{
                 &gUITrophyList, &gUIEventInfo, &gUIPlayerDev, &gUITrainingEvents}) {
            s->Close();
            s->mState = ZifScreenSubscriber::kClosed;
        }
        gUITrophyList.mCategory = 0;
        GMDriverMgr()->SetGameModeDriverForTest(savedDriver_);
        ScreenMovieTest::TearDown();
    }
    // Runs fields until the screen is open (at most 60), then ten more for the rows to draw.
    static ::testing::AssertionResult OpenedWithin(ZifScreenSubscriber& s) {
        int frames = 0;
        while (frames < 60 && (s.mState & ZifScreenSubscriber::kOpen) == 0) {
            ZIF_vUpdate(20);
            ++frames;
        }
        if ((s.mState & ZifScreenSubscriber::kOpen) == 0)
            return ::testing::AssertionFailure() << "still opening after " << frames << " fields";
        for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
        return ::testing::AssertionSuccess();
    }
    // Draws the movies once into a frame, writes it as NAME.png and reads it back for pixel checks.
    static bool DrawFrame(const std::string& name, PngImage* out) {
        // The display modules' per-phase state, as a frame of the game starts from.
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
                                        std::filesystem::temp_directory_path() / "korvo-career-rooms");
        const std::filesystem::path folder = dir != nullptr ? std::filesystem::path(dir) : scratch.path();
        std::filesystem::create_directories(folder);
        PngWriteRgba((folder / (name + ".png")).string(), out->rgba.data(), out->width, out->height, &error);
        return true;
    }
    // A pixel at movie coordinates (the stage is 448 units high on the frame's lines).
    static PngRgb At(const PngImage& img, float x, float y) {
        return PngPixel(img, static_cast<uint32_t>(x),
                        static_cast<uint32_t>(y * static_cast<float>(img.height) / 448.0f));
    }
    GameModeDriver* savedDriver_ = nullptr;
};

TEST_F(CareerRoomMovies, TheTrophyRoomShowsItsButtonsTheHighlightedTrophyAndItsIcon) {
    UITrophyList& t = gUITrophyList;
    t.Show();
    ASSERT_TRUE(OpenedWithin(t));
    // The room names itself for the game; the category button is lit, the list's frame is not.
    EXPECT_EQ(Number("iTrophy.stuff.categoryButton.lit"), 1);
    EXPECT_EQ(Number("iTrophy.stuff.selectButton.lit"), 0);
    EXPECT_EQ(Text("iTrophy.back.title"), "Trophy room");
    EXPECT_EQ(Text("iTrophy.stuff.categoryButton.hdr"), "Tour awards");
    EXPECT_EQ(Text("iTrophy.detail.name"), "Opening event");
    EXPECT_EQ(Text("iTrophy.detail.desc"), "Win the season's first event.");
    EXPECT_EQ(Text("iTrophy.detail.place"), "1 / 78");
    EXPECT_EQ(Text("iTrophy.detail.state"), "Not won yet");
    EXPECT_EQ(Text("iTrophy.iconName"), "plaque_2006_01");
    EXPECT_GT(Number("iTrophy.detail.iconPic._width"), 0) << "the first tour award's icon is loaded";
    // The markers: one a row, the game placing them one unit apart.
    EXPECT_EQ(Number("iTrophy.menu.m0._y"), 1);
    EXPECT_EQ(Number("iTrophy.menu.m77._y"), 78);
    EXPECT_EQ(Number("iTrophy.menu.m0.lit"), 1);
    EXPECT_EQ(Number("iTrophy.menu.m1.lit"), 0);

    PngImage frame;
    ASSERT_TRUE(DrawFrame("trophy-room", &frame));
    const PngRgb gold = At(frame, 56 + 200, 51);  // the lit category button's top edge
    EXPECT_GT(gold.r, 150) << "the lit button's gold edge";
    const PngRgb plaque = At(frame, 20 + 24 + 3, 134 + 18 + 3);  // the plaque's wooden rim
    EXPECT_GT(plaque.r, plaque.b + 30) << "the icon drawn in its holder";

    // To the trophy balls: the header follows, the list starts again; the first ball is won and its
    // marker shows it; the two empty rows have no marker.
    UserInfo* profile = GetCurrentUserInfo();
    ASSERT_NE(profile, nullptr);
    AwardInfo_t* ball = profile->GetTrophyBallAwardInfo(0);
    ASSERT_NE(ball, nullptr);
    ball->bytes[0] = 1;
    t.HandleInput(2);
    for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Text("iTrophy.stuff.categoryButton.hdr"), "Trophy balls");
    EXPECT_EQ(Text("iTrophy.detail.name"), "First ball");
    EXPECT_EQ(Text("iTrophy.detail.state"), "Won");
    EXPECT_EQ(Text("iTrophy.detail.place"), "1 / 20");
    EXPECT_EQ(Number("iTrophy.menu.m0.won._visible"), 1);
    EXPECT_EQ(Number("iTrophy.menu.m1.won._visible"), 0);
    EXPECT_EQ(Number("iTrophy.menu.m12._visible"), 0) << "no ball behind row 12";
    EXPECT_EQ(Number("iTrophy.menu.m13._visible"), 1);
    EXPECT_EQ(Text("iTrophy.iconName"), "ball01");

    // DOWN hands the focus to the list: its frame lights, the button dims; walking right over row 12.
    t.HandleInput(4);
    for (int i = 0; i < 4; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("iTrophy.stuff.selectButton.lit"), 1);
    EXPECT_EQ(Number("iTrophy.stuff.categoryButton.lit"), 0);
    t.mCursor.ActivateItem(11, 1);
    t.mPosition = 11;
    t.HandleInput(2);
    for (int i = 0; i < 30; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Text("iTrophy.detail.name"), "Fourteenth ball");
    EXPECT_EQ(Text("iTrophy.detail.place"), "13 / 20") << "the id closes the gap";

    // TRIANGLE leaves: the room hides.
    t.HandleInput(16);
    for (int i = 0; i < 20; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("iTrophy.stuff._visible"), 0);
}

TEST_F(CareerRoomMovies, TheEventPanelAsksForItsTextsAndShowsThemWithTheOpponentsPicture) {
    MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
    map->InitOnce();
    map->Reset();
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    GameModeDriverKorvoChallenge& d = korvoChallengeModeDriver;
    int32_t opposed = -1;
    for (int32_t e = 0; e < 86 && opposed < 0; ++e)
        if (d.GetNumOpponents(e) >= 1) opposed = e;
    ASSERT_GE(opposed, 0);
    d.SelectEvent(opposed);
    // The first opponent's picture movie, as the front end's stream holds it.
    const GolferData_t* golfer = GolferStats::GetGolferStats(d.GetOpponent(opposed, 0));
    ASSERT_NE(golfer, nullptr);
    char picture[64];
    std::snprintf(picture, sizeof picture, "movies/pictures/golfer_%03d_00.zfx",
                  static_cast<int>(golfer->golferIndex));
    LoadMovies({picture});
    gUIEventInfo.Show();
    ASSERT_TRUE(OpenedWithin(gUIEventInfo));
    // The movie's first frame asked for the texts: the game wrote them into the panel.
    EXPECT_EQ(Text("iwtei.shotClip.cCourse"), "Course");
    EXPECT_EQ(Text("iwtei.shotClip.txtCourse"), gUIEventInfo.mCourse);
    EXPECT_NE(Text("iwtei.shotClip.txtPurse"), "");
    EXPECT_EQ(Text("iwtei.shotClip.txtPurse"), gUIEventInfo.mPurse);
    EXPECT_EQ(Text("iwtei.shotClip.txtHoles"), gUIEventInfo.mHoles);
    EXPECT_EQ(Text("iwtei.shotClip.txtGameMode"), gUIEventInfo.mGameMode);
    EXPECT_EQ(Text("iwtei.shotClip.txtEventName"), gUIEventInfo.mEventName);
    EXPECT_EQ(Text("iwtei.shotClip.txtGolfer1"), gUIEventInfo.mGolfer1);
    // One picture holder for each named opponent, the others hidden.
    EXPECT_EQ(Number("iwtei.pics.p1._visible"), 1);
    EXPECT_EQ(Number("iwtei.pics.p2._visible"), 0);
    EXPECT_EQ(Number("iwtei.pics.p4._visible"), 0);
    EXPECT_EQ(Number("iwtei.pics.b1._visible"), 1) << "the picture's card";
    EXPECT_EQ(Number("iwtei.pics.b2._visible"), 0);
    EXPECT_GT(Number("iwtei.pics.p1._width"), 0) << "the opponent's picture is loaded";

    PngImage frame;
    ASSERT_TRUE(DrawFrame("event-info", &frame));
    const PngRgb edge = At(frame, 36 + 200, 71);  // the panel's gold top edge
    EXPECT_GT(edge.r, 150);
}

TEST_F(CareerRoomMovies, PlayerDevelopmentShowsTheSkillsTheirLevelsAndThePointTotals) {
    UserInfo* profile = GetUserInfo(0);
    ASSERT_NE(profile, nullptr);
    profile->mStatDisplay[sStatIndexTable[0]] = 3;
    profile->mStatDisplay[sStatIndexTable[1]] = 10;
    profile->mDevPoints[0] = 40;  // 200 points
    gUIPlayerDev.Show();
    ASSERT_TRUE(OpenedWithin(gUIPlayerDev));
    EXPECT_EQ(Text("iPlayerDev.back.title"), "Player development");
    EXPECT_EQ(Text("iPlayerDev.points.tg.c"), "General");
    EXPECT_EQ(Text("iPlayerDev.points.tg.v"), "200");
    EXPECT_EQ(Text("iPlayerDev.menu.m0.t"), "Power");
    EXPECT_EQ(Text("iPlayerDev.menu.m0.lvt"), "3/10");
    EXPECT_EQ(Number("iPlayerDev.menu.m0.bar._xscale"), 30);
    EXPECT_EQ(Text("iPlayerDev.menu.m0.cost"), "Next level: " + std::to_string(PlayerDev_LevelCost(3)));
    EXPECT_EQ(Text("iPlayerDev.menu.m1.cost"), "Top level") << "a skill at level 10";
    EXPECT_EQ(Number("iPlayerDev.menu.m8._y"), Number("iPlayerDev.menu.m0._y") + 8 * 36.0f)
        << "the ninth row";
    EXPECT_EQ(Text("iPlayerDev.info.name"), "Power");
    EXPECT_EQ(Text("iPlayerDev.info.primary"), "Raises power");
    EXPECT_EQ(Text("iPlayerDev.info.level"), "Level 3/10");

    // Buying a level redraws the totals and the row.
    profile->mDevPoints[1] = 1000;
    gUIPlayerDev.HandleInput(2);
    for (int i = 0; i < 10; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Text("iPlayerDev.menu.m0.lvt"), "4/10");
    EXPECT_EQ(Text("iPlayerDev.points.tp.v"), std::to_string(5 * profile->mDevPoints[1]));

    PngImage frame;
    ASSERT_TRUE(DrawFrame("player-development", &frame));
    const PngRgb lit = At(frame, 20 + 200, 106 + 30);  // the highlighted row's bar, right of its texts
    EXPECT_GT(lit.r, 150);
    EXPECT_GT(lit.g, 100);
}

TEST_F(CareerRoomMovies, TrainingEventsShowTheHighlightedEventOrTheNoneLine) {
    TrainingEventManager& m = GetUserConfidence(0)->training;
    for (TrainingEvent& e : m.events) e.state = 1;
    GetUserConfidence(0)->newTrainingEvent = 0;
    gUITrainingEvents.Show();
    ASSERT_TRUE(OpenedWithin(gUITrainingEvents));
    EXPECT_EQ(Number("itrne.none._visible"), 1);
    EXPECT_EQ(Text("itrne.none.t"), "No training events yet.");
    EXPECT_EQ(Number("itrne.level1._visible"), 0);
    gUITrainingEvents.HandleInput(16);
    for (int i = 0; i < 20; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Number("itrne.none._visible"), 0);

    m.events[2] = TrainingEvent{0, 0, 6, 2, 0, 0, {}};   // a hole
    m.events[5] = TrainingEvent{0, 0, 1, -3, 0, 0, {}};  // a kind of shot
    gUITrainingEvents.Show();
    ASSERT_TRUE(OpenedWithin(gUITrainingEvents));
    EXPECT_EQ(Number("itrne.none._visible"), 0);
    EXPECT_EQ(Number("itrne.level1._visible"), 1);
    EXPECT_EQ(Text("itrne.info.kind"), "Hole event");
    EXPECT_NE(Text("itrne.info.desc"), "");
    EXPECT_EQ(Number("itrne.level1.menu.m0.lit"), 1);
    gUITrainingEvents.HandleInput(4);
    for (int i = 0; i < 20; ++i) ZIF_vUpdate(20);
    EXPECT_EQ(Text("itrne.info.kind"), "Shot event");

    PngImage frame;
    ASSERT_TRUE(DrawFrame("training-events", &frame));
    const PngRgb row = At(frame, 20 + 150, 60 + 34 + 16);  // the second row, highlighted
    EXPECT_GT(row.r, 150);
}

}  // namespace
