// The sample disc's round root movie with the HUD's pause UI: the pause menu shows its entries and title
// in the round's vertical menu clip; the switch-sticks popup opens on "ShowScreen", and its own movie
// reads both settings through the HUD's "ex" commands and toggles them; closing the popup resumes the
// round.
#include <fstream>
#include <sstream>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "game/GamePlayerManager.h"
#include "game/GameManager.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "hud/UIHudPause.h"
#include "ui/UIMenuVert.h"
#include "hud/UISwitchSticks.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifAPI.h"

namespace {

std::string ReadSource(const char* path) {
    std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class SwitchSticksMovie : public ZifMovieTest {
protected:
    int32_t mode() const override { return 4; }
    void SetUp() override {
        ZifMovieTest::SetUp();
        for (const char* path : {"data/ui/round_root.zfx", "data/ui/switchsticks.zfx"}) {
            std::vector<uint8_t> bytes;
            std::string error;
            const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
            ASSERT_TRUE(zfxw::CompileMovie(ReadSource(path), name, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        Locale_Reset();
        uitest::KeepSampleStrings();
        uitest::UseLanguage(0);
        GameMgr()->GetGameData()->currentGolfer = 0;
        GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
        g->shot.leftSwingStick = 1;
        g->shot.rightSliceSwingStick = 0;
        gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(0);
        UserManager* users = USERMgr();
        slot_ = users->LookUpPlayerSlot(users->mCurrentPlayer);
        ASSERT_LT(slot_, UserManager::kNumSlots);
        savedActive_ = users->mActiveUserInfo[slot_];
        users->mActiveUserInfo[slot_] = &profile_;
        profile_.mSwitchSticksChoice1 = 1;
        profile_.mSwitchSticksChoice2 = 0;
        gUISwitchSticks.mState = ZifScreenSubscriber::kClosed;
        ZifUpdate(20);
    }
    void TearDown() override {
        USERMgr()->mActiveUserInfo[slot_] = savedActive_;
        gUISwitchSticks.mState = ZifScreenSubscriber::kClosed;
        GUI_PauseMenuClosed();
        mOnlinePauseMenuState = kPauseNothing;
        ZifMovieTest::TearDown();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) ZIF_vUpdate(20);
    }
    static std::string TextOf(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }

    static float Number(const char* path) {
        float v = -1.0f;
        ZifGetInternalVariable(path, &v);
        return v;
    }

    static inline UserInfo profile_{0};
    int32_t slot_ = 0;
    UserInfo* savedActive_ = nullptr;
};

TEST_F(SwitchSticksMovie, ShowScreenOpensThePopupWhoseMovieReadsAndTogglesTheSettings) {
    ZifCallFunction("ShowScreen", nullptr, nullptr, 1, "stik");
    EXPECT_EQ(gUISwitchSticks.mState & ZifScreenSubscriber::kClosed, 0u) << "the root sent stik_Show";
    Frames(20);
    ASSERT_NE(gUISwitchSticks.mState & ZifScreenSubscriber::kOpen, 0u) << "the screen clip answered the open";
    EXPECT_EQ(TextOf("stik.panel.title"), "Switch Sticks");
    EXPECT_EQ(TextOf("stik.panel.leftValue"), "1");
    EXPECT_EQ(TextOf("stik.panel.rightValue"), "0");

    ZifCallFunction("ToggleRight", nullptr, "stik.panel", 0);
    EXPECT_EQ(TextOf("stik.panel.rightValue"), "1");
    EXPECT_EQ(GamePlayerMgr()->GetPlayer(0)->shot.rightSliceSwingStick, 1);
    EXPECT_EQ(profile_.mSwitchSticksChoice2, 1);

    // TRIANGLE undoes the change and the root's clip closes the screen.
    gUISwitchSticks.HandleInput(16);
    Frames(20);
    EXPECT_NE(gUISwitchSticks.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_EQ(profile_.mSwitchSticksChoice2, 0);

    ZifCallFunction("ShowScreen", nullptr, nullptr, 1, "stik");
    Frames(20);
    ZifCallFunction("HideScreen", nullptr, nullptr, 1, "stik");
    Frames(20);
    EXPECT_NE(gUISwitchSticks.mState & ZifScreenSubscriber::kClosed, 0u) << "the root sent stik_Hide";
}

// START, "Switch Sticks", then out of the popup, by its back button (TRIANGLE) or taken down from
// outside (the shot clock): the popup's close tells the HUD, so the round runs again with nothing left
// up, and a later take-down finds no popup to close.
TEST_F(SwitchSticksMovie, LeavingThePopupResumesTheRound) {
    GamePlayerMgr()->GetPlayer(0)->shot.controller = 0;
    ZifControllerListener::mActiveController = 0;
    for (const bool byBackButton : {true, false}) {
        SCOPED_TRACE(byBackButton ? "back button" : "taken down");
        GUI_OpenPauseMenu();
        ASSERT_TRUE(GUI_IsPauseMenuOpen());
        gUIHud.ShowPauseMenu();
        Frames(12);
        int32_t sticks = -1;
        for (int32_t i = 0; i < gUIMenuVert.mItemCount; ++i)
            if (gPauseMenuDispatchMap[i] == kPauseSwitchSticksAction) sticks = i;
        ASSERT_GE(sticks, 0);
        gUIHud.onClose(reinterpret_cast<void*>(intptr_t{sticks}));
        Frames(20);
        ASSERT_NE(gUISwitchSticks.mState & ZifScreenSubscriber::kOpen, 0u);
        EXPECT_EQ(mOnlinePauseMenuState, kPauseSwitchSticks);
        EXPECT_TRUE(GUI_IsPauseMenuOpen()) << "the round stays paused under the popup";

        if (byBackButton)
            gUISwitchSticks.HandleInput(16);
        else
            gUIHud.HideOnlinePauseMenu();
        Frames(20);
        EXPECT_NE(gUISwitchSticks.mState & ZifScreenSubscriber::kClosed, 0u);
        EXPECT_FALSE(GUI_IsPauseMenuOpen()) << "the round runs again";
        EXPECT_EQ(mOnlinePauseMenuState, kPauseNothing);
        EXPECT_EQ(Number("iVMenu._visible"), 0) << "no menu is left over the round";
    }
}

TEST_F(SwitchSticksMovie, ThePauseMenuShowsItsEntriesAndTitleInTheRound) {
    GamePlayerMgr()->GetPlayer(0)->shot.controller = 0;
    ZifControllerListener::mActiveController = 0;
    // Before the pause its clip is hidden (its nine empty rows stood over the round).
    EXPECT_EQ(Number("iVMenu._visible"), 0);
    gUIHud.ShowPauseMenu();
    Frames(12);
    ASSERT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kOpen, 0u) << "the round's menu clip answered every wait";
    EXPECT_EQ(Number("iVMenu._visible"), 1);
    EXPECT_EQ(TextOf("iVMenu.menu.m0.t"), "Resume");
    EXPECT_EQ(TextOf("iVMenu.menu.m1.t"), "Switch Sticks");
    EXPECT_EQ(TextOf("iVMenu.titleHolder.title"), "Paused");
    gUIHud.onClose(reinterpret_cast<void*>(intptr_t{0}));
    Frames(12);
    EXPECT_NE(gUIMenuVert.mState & ZifScreenSubscriber::kClosed, 0u);
    EXPECT_EQ(Number("iVMenu._visible"), 0);
}

// The pause menu's in-game options open the toggle menu over the round: the seven option rows (six in
// French, without the commentary) with their arrows; accepting hides it.
TEST_F(SwitchSticksMovie, TheInGameOptionsShowTheirRowsInTheRound) {
    GamePlayerMgr()->GetPlayer(0)->shot.controller = 0;
    ZifControllerListener::mActiveController = 0;
    EXPECT_EQ(Number("iTglMenu._visible"), 0) << "hidden until the options open";
    for (int32_t language : {0, 1}) {
        uitest::KeepSampleStrings();  // installing a language releases the others' tables
        uitest::UseLanguage(language);
        gUIHud.ShowPauseMenu();
        Frames(12);
        int32_t options = -1;
        for (int32_t i = 0; i < gUIMenuVert.mItemCount; ++i)
            if (gPauseMenuDispatchMap[i] == kPauseOptions) options = i;
        ASSERT_GE(options, 0);
        gUIHud.onClose(reinterpret_cast<void*>(intptr_t{options}));
        Frames(12);
        ASSERT_NE(gUIMenuToggle.mState & ZifScreenSubscriber::kOpen, 0u) << "the round's clip answered";
        EXPECT_EQ(Number("iTglMenu._visible"), 1);
        EXPECT_EQ(TextOf("iTglMenu.title"), language == 1 ? "Options de jeu" : "In-Game Options");
        using Rows = std::vector<std::string>;
        const Rows rows = language == 1 ? Rows{"Style de swing", "Jauge de putt", "Effets sonores", "Musique",
                                               "Vibration", "Golf rapide"}
                                        : Rows{"Swing Style", "Putt Meter", "Sound Effects", "Commentary",
                                               "Music", "Vibration", "Speed Golf"};
        for (size_t k = 0; k < rows.size(); ++k) {
            const std::string clip = "iTglMenu.menu.m" + std::to_string(k);
            EXPECT_EQ(TextOf((clip + ".t").c_str()), rows[k]) << language << " " << k;
            EXPECT_EQ(Number((clip + ".arr._visible").c_str()), 1) << language << " " << k;
        }
        EXPECT_EQ(Number("iTglMenu.menu.m0.lit"), 1);
        gUIMenuToggle.HandleInput(256);
        Frames(12);
        EXPECT_EQ(Number("iTglMenu._visible"), 0) << language;
    }
    uitest::KeepSampleStrings();
    uitest::UseLanguage(0);
}

}  // namespace
