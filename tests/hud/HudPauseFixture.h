// The HUD with its pause menu, input and tab panel: the HUD fixture, plus golfer states without their
// Init/Update/Exit steps (so pushes and pops only move the stack), player 0 as a human on controller 0 in
// shot set-up, and the pause, tab and switch-sticks state back at rest.
#pragma once

#include <cctype>
#include <cstring>

#include "game/IGameData.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "hud/GUI.h"
#include "hud/UIHudPause.h"
#include "savegame/SavedGameTask.h"
#include "tests/hud/HudFixture.h"
#include "ui/UIMenuVert.h"

// A game mode whose concede option the test sets.
class PauseTestMode : public GameModeBase {
public:
    bool AllowConcedeOption() override { return concede; }
    bool UsesConfidence() override { return confidence; }
    void FinishHole() override { ++finishes; }
    bool concede = false;
    bool confidence = false;
    int32_t finishes = 0;
};

class HudPauseTest : public HudTest {
protected:
    void SetUp() override {
        HudTest::SetUp();
        std::memcpy(savedStates_, sGolferStateEngineTable, sizeof savedStates_);
        for (GolferStateEngineRow& r : sGolferStateEngineTable) r = {};
        for (GolferStateStack& s : GolferStateMachine) s.top = -1;
        GOLFERSTATE_Push(GSTATE_SHOT_SETUP, 0);
        // A save-action record of the test's own (the UI module's block is not made here).
        savedMemCardMgr_ = gMemCardMgr;
        MemCardMgr_Reset(&memCardRecord_, "test");
        gMemCardMgr = &memCardRecord_;
        mOnlinePauseMenuState = kPauseNothing;
        inTutorials = doneSwingTutorial = doneAimingTutorial = donePartialShotTutorial = donePuttTutorial = 0;
        lastExtraInfoPressTime = 0;
        TabManager& t = gUIHud.mTabManager;
        t.mCurrTab = t.mExpandedTab = t.mHoverTab = TabManager::kNoTab;
        t.mEnabled = 0;
        t.mConfidenceTabsShown = 1;
        t.mShotSetupTab.mItemCount = 4;
        for (TabManager::Tab* tab : t.mTabs) {
            tab->mCurrItem = 0;
            tab->mVisible = 1;
        }
        UIHud& h = gUIHud;
        h.mFlyByHovered = h.mTutorialObjectiveHovered = 0;
        h.mPointerInputEnabled = 1;
        h.mBonusOn = h.mShotClockOn = 0;
        gUIMenuVert.mItemCount = 0;
        GM_ReplayPlayingFlag() = 0;
        gg.replaying = 0;
        gg.pauseWord = 0;
        currentReplayMoment.valid = 0;
        caddieTipUp = 0;
        gIsReactiveKorvoProofingMessageUp = 0;
        GLOBALS_SetWidescreen(0);
        ZifControllerListener::mActiveController = 0;
        for (int p = 0; p < 4; ++p) {
            GamePlayer* g = GamePlayerMgr()->GetPlayer(p);
            g->swing.subState = 0;
            for (int32_t& s : g->hole.strokes) s = 0;
            gg.controller[p] = p;
            gg.options.playerSwingStyle[p] = static_cast<SWING_STYLE_e>(0);
        }
        IGameData* d = GameMgr()->GetGameData();
        d->currentHoleIndex = 0;
        for (int i = 0; i < kRoundHoles; ++i) d->SetHoleAsSelected(i, 0);
        SetMode(0);
    }
    void TearDown() override {
        SavedGameTask::ResetMachine();
        gMemCardMgr = savedMemCardMgr_;
        std::memcpy(sGolferStateEngineTable, savedStates_, sizeof savedStates_);
        for (GolferStateStack& s : GolferStateMachine) s.top = -1;
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        HudTest::TearDown();
    }
    // Whether the pause closed: the game's pause word is back to none. The word is set to the pause
    // menu again for the next check.
    static bool PauseClosed() {
        const bool closed = gg.pauseWord == kGuiPauseNone;
        gg.pauseWord = kGuiPauseMenu;
        return closed;
    }
    // The game-mode id, with the test's mode object answering for it.
    void SetMode(int32_t id) {
        GameMgr()->CreateGameMode(id);
        GameMgr()->SetGameModeForTest(&testMode);
    }
    // The label keys of the menu on show.
    static std::vector<std::string> Entries() {
        std::vector<std::string> e;
        for (int32_t i = 0; i < gUIMenuVert.mItemCount; ++i) e.push_back(pauseMenuArray[i].labelKey.get());
        return e;
    }
    static int32_t IndexOf(int32_t action) {
        for (int32_t i = 0; i < gUIMenuVert.mItemCount; ++i)
            if (gPauseMenuDispatchMap[i] == action) return i;
        return -1;
    }

    PauseTestMode testMode;
    MemCardMgr memCardRecord_;
    MemCardMgr* savedMemCardMgr_ = nullptr;
    // The running save action's completion; the machine is idle again, as when an action finishes.
    static void (*TakeSaveCompletion())(int32_t) {
        void (*done)(int32_t) = gMemCardMgr->m_pfnCompletion;
        SavedGameTask::ResetMachine();
        return done;
    }

private:
    GolferStateEngineRow savedStates_[GSTATE_COUNT];
};
