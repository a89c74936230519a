/*
 * Drives the option steps that share one toggle menu. A step switches rows on or off and sets
 * starting values in a static option table where needed, then ShowToggleStep hands the table and a
 * response handler to gUIMenuToggle. Game, audio and soundtrack form a ring tracked by
 * mCurrentStep; leaving a toggle step applies its values before the menu is hidden, and accepting
 * saves them. The handlers then carry on from a closed or hidden menu, for instance to hole
 * selection, the loading screen or play now. Hiding the in-round menu also brings the putting
 * style into line with the swing style and resumes the game.
 */
#include "frontend/UIOptions.h"

#include <cmath>

#include "ai/Expert.h"
#include "audio/Gaud.h"
#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "frontend/OptionTables.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UICourseSelect.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UIHoleSelect.h"
#include "frontend/UIQVSportsTunz.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIWager.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GreenGrid.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "modes/GameModeElimination.h"
#include "savegame/SavedGameTask.h"
#include "shot/Physics.h"
#include "ui/LoadingScreen.h"
#include "ui/UIMenuVert.h"
#include "ui/UI_ComponentManager.h"
#include "uiruntime/ZifAPI.h"
#include "savegame/MemCardDialogs.h"

extern UIHud gUIHud;

namespace {

constexpr int32_t kL1 = 64, kR1 = 32, kTriangle = 16, kCross = 256;
constexpr int32_t kFrontEnd = 3, kClubHouse = 15;

ValueType gUIOptionsVars[2] = {
    {"cs", &gUIOptions.mCurrentStep, kZifVarInt32, {}, {}, 1},
    {"di", &gUIOptions.mDifficultyIndex, kZifVarInt32, &UIOptions::NotifyDifficultyIndex_func, {}, 1},
};

// The soundtrack step: the screen takes the options' save-on-accept flag and opens.
void ShowSoundtrack(uint8_t saveOnAccept) {
    gUIQVSportsTunz.mSaveOnAccept = saveOnAccept;
    gUIQVSportsTunz.Show();
}

// The 1 is the number of string arguments that follow; calls without arguments pass 0.
void HelpText(const char* function, const char* id) { ZifCallFunction(function, nullptr, "_root.iTbox", 1, id); }

int32_t ModeId() { return GameMgr()->DEPRECATED_GetGameModeID(); }

// Switches the enable bit of the row with that id in the table about to be shown.
void EnableRow(const UIOptionRow* rows, int32_t count, int32_t id, bool on) {
    // Enable bits go by row position, not by id, so the id is looked up first. An id that the
    // table lacks is ignored.
    const int32_t i = OptionTableRow(rows, count, id);
    if (i >= 0) gUIMenuToggle.SetItemEnabled(i, on);
}

// The clamp to 0..4 bounds the loops that index gg.controller and the row ids 45 to 48.
int32_t RoundPlayers() {
    const int32_t n = GLOBALS_getNumberOfPlayers();
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

bool SpecialsOn() { return GLOBALS_GetOptionFlag(static_cast<OptionFlags>(26)) && EarningsInfo::GetSpecialsOptionEnabled(); }

// A profile's handicap; 37 (none yet) counts as 0.
int32_t Handicap(int32_t player) {
    const UserInfo* u = GetUserInfo(static_cast<unsigned char>(player));
    // A player without a profile counts as 0, the same as one with no handicap yet.
    const int32_t h = u != nullptr ? u->mHandicap : 0;
    return h == 37 ? 0 : h;
}

}  // namespace

bool ShouldWagerScreenBeShown() { return false; }

int32_t PlayNowGameModeType() {
    static const int32_t* const kLists[4] = {gPlayNowGameModes1plr, gPlayNowGameModes2plr, gPlayNowGameModes3plr,
                                             gPlayNowGameModes4plr};
    // These are the lengths of the lists above, in the same order, and must follow any change to
    // them. The player option is zero-based: option 1 means two players, where stored index 6 is
    // the last valid one and 7 gives -1.
    static const int32_t kCounts[4] = {3, 7, 5, 11};
    static int32_t (*const kGetters[4])() = {&GM_vPlayNowGetGameModeOptionToggle1Plr,
                                             &GM_vPlayNowGetGameModeOptionToggle2Plr,
                                             &GM_vPlayNowGetGameModeOptionToggle3Plr,
                                             &GM_vPlayNowGetGameModeOptionToggle4Plr};
    const int32_t n = GM_vPlayNowGetNumPlayersOption();
    // This check has to come before kGetters is indexed.
    if (n < 0 || n > 3) return -1;
    const int32_t v = kGetters[n]();
    return v >= 0 && v < kCounts[n] ? kLists[n][v] : -1;
}

void UIOptions::Init() {
    ZifScreenSubscriber::Init();
    mStaticTable = gUIOptionsVars;
    mStaticCount = 2;
    // Passed on to the toggle menu and the soundtrack screen. AcceptFlow sets it back to 1, so a
    // cleared flag lasts until the cycle is accepted.
    mSaveOnAccept = 1;
    mPriority = 2;
}

void UIOptions::Close() {
    // Queued steps carry this screen's handle, so the sequence is closed before the screen itself.
    mSequence.Close();
    ZifScreenSubscriber::Close();
}

void UIOptions::NotifyDifficultyIndex_func(IZifSubscriber*) { DiffRefreshAggregate(); }

// Works on the items now loaded in the shared menu, so it must run before the next step loads its
// own table; after that the player's changes could no longer be read.
void UIOptions::ApplyToggleMenu() {
    auto& items = gUIMenuToggle.mItems;
    for (int32_t i = 0; i < items.count; ++i)
        if (items.data[i].apply) items.data[i].apply.get()(items.data[i].value);
}

void UIOptions::ShowToggleStep(const char* title, const char* arrows, int32_t mode, uint8_t save, int32_t visibleRows,
                               UIResponseHandler* handler, const UIOptionRow* rows, int32_t count) {
    UIMenuToggle& t = gUIMenuToggle;
    t.mTitle = title;
    t.mArrowText = arrows;
    t.mMode = mode;
    t.mSaveOnAccept = save;
    // Cleared for each step, so that a change made in the previous one does not count here.
    t.mChanged = 0;
    t.mVisibleRows = visibleRows;
    // The menu is given its table here, so callers finish patching initialValue and valueCount
    // before they call this method.
    t.ShowMenu(handler, rows, count, 36, kMenuAllocCopy);
}

void UIOptions::ShowGameOptions() {
    mCurrentStep = kStepGame;
    HelpText("ShowControllerHelpText", "optn");
    if (GLOBALS_GetGlobalSwingStyle() == 3) EnableRow(gGameOptArray, 15, 34, false);
    const bool clubHouse = gg.mode == kClubHouse;
    EnableRow(gGameOptArray, 15, 12, !clubHouse);
    // The lookup result is used as an index unchecked, unlike in EnableRow, so id 12 must stay in
    // the table. The club house also passes 14 rows instead of 15, which drops the last one.
    gGameOptArray[OptionTableRow(gGameOptArray, 15, 12)].initialValue = 0;
    ShowToggleStep(Locale_GetString("UI_GmOpt"), "myGameOptionsArray", 0, mSaveOnAccept, 8, &mGameOptResponseHandler,
                   gGameOptArray, clubHouse ? 14 : 15);
}

void UIOptions::ShowAudioOptions() {
    mCurrentStep = kStepAudio;
    HelpText("ShowControllerHelpText", "optn");
    // Table and row count must switch together: 6 rows for the French table, 7 for the other.
    const bool french = static_cast<int32_t>(Locale_GetLanguage()) == 1;
    ShowToggleStep(Locale_GetString("UI_AudOpt"), "onOff", 0, mSaveOnAccept, 10, &mAudioOptResponseHandler,
                   french ? gAudioOptArrayFrench : gAudioOptArray, french ? 6 : 7);
}

// Stands outside the cycle: mCurrentStep is left alone and the save flag is a fixed 1 rather than
// mSaveOnAccept.
void UIOptions::ShowQuickPlayOptions() {
    HelpText("ShowControllerHelpText", "optn");
    gg.quickPlayVisited = 1;
    const int32_t n = GM_vPlayNowGetNumPlayersOption();
    // Rows 38 to 41 stand for the four player counts and only the matching one is enabled; with n
    // = 2 that is row 40.
    for (int32_t k = 0; k < 4; ++k) EnableRow(gPlayNowOptArray, 14, 38 + k, n == k);
    // A type of -1 matches none of the cases below, so no row is switched off for it.
    const int32_t type = PlayNowGameModeType();
    if (type == 13) {
        EnableRow(gPlayNowOptArray, 14, 32, false);
        EnableRow(gPlayNowOptArray, 14, 21, false);
    } else if (type == 17 || type == 33 || type == 23 || type == 24) {
        EnableRow(gPlayNowOptArray, 14, 32, false);
    }
    // The golfer row's bit follows the player count; the profile row's own rule applies once the player
    // changes that row (its change callback).
    EnableRow(gPlayNowOptArray, 14, 42, n == 0 && IsAnyUserProfileLoaded());
    EnableRow(gPlayNowOptArray, 14, 43, n == 0);
    ShowToggleStep(Locale_GetString("UI_PlyNwOpt"), "PlayNow_GameSetup", 0, 1, 10, &mQuickPlayOptResponseHandler,
                   gPlayNowOptArray, 14);
}

bool UIOptions::IsHandicapsAllowed() {
    if (ModeId() != 0) return false;
    int32_t humans = 0;
    for (int32_t p = 0; p < RoundPlayers(); ++p) {
        // In the front end the assigned controller decides, and values up to 8 count as human; in
        // other modes the player itself is asked. Controllers 0, 1 and 9 give two humans, which is
        // enough.
        const bool human = gg.mode == kFrontEnd ? gg.controller[p] <= 8 : PLR_IsHumanPlayer(p);
        if (human) ++humans;
    }
    return humans >= 2;
}

void UIOptions::ShowCourseOptions() {
    const int32_t mode = ModeId();
    const bool skills = mode == 13;
    UIOptionRow* rows = skills ? gSkills18CourseOptArray : gCourseOptArray;
    const int32_t total = skills ? 6 : 11;
    UIMenuToggle& t = gUIMenuToggle;
    // The mask belongs to the shared menu and may still hold another table's disabled rows. It is
    // reset before the first EnableRow, or the bits set below would be lost.
    t.mEnableMask[0] = 0xFFFFFFFFu;
    t.mEnableMask[1] = 0xFFFFFFFFu;
    GameModeBase* base = GameMgr()->GetGameMode();
    if (RoundPlayers() < 2 || mode == 17 || (base != nullptr && base->IsEliminationGame())) {
        EnableRow(rows, total, 35, false);
        // The tables are static and patched in place, so a disabled row also gets its value reset;
        // otherwise an earlier round's value would still be there.
        rows[OptionTableRow(rows, total, 35)].initialValue = 0;
    }
    if (mode == 17) EnableRow(rows, total, 32, false);
    if (mode == 13) EnableRow(rows, total, 21, false);
    int32_t count = total;
    if (!skills) {
        const int32_t handicaps = OptionTableRow(rows, total, 44);
        if (!IsHandicapsAllowed()) {
            EnableRow(rows, total, 44, false);
            rows[handicaps].initialValue = 0;
            GameMgr()->GetGameData()->SetHandicapped(0);
            // Cuts off the last five of the 11 rows. With handicaps allowed the count is 7 plus
            // the players, so 9 for two players and all 11 for four.
            count = 6;
        } else {
            count = 7 + RoundPlayers();
            int32_t lowest = 37;
            for (int32_t p = 0; p < RoundPlayers(); ++p)
                if (Handicap(p) < lowest) lowest = Handicap(p);
            if (lowest == 37) lowest = 0;
            // Each player gets the difference to the lowest handicap: 12, 5 and 20 become 7, 0 and
            // 15. The rows are switched off for editing, but the course handler reads these ids
            // back when the menu closes.
            for (int32_t p = 0; p < RoundPlayers(); ++p) {
                EnableRow(rows, total, 45 + p, false);
                rows[OptionTableRow(rows, total, 45 + p)].initialValue = Handicap(p) - lowest;
            }
        }
    }
    const int32_t wager = OptionTableRow(rows, total, 36);
    const int32_t wagers = EarningsInfo::GetTotalNumberSpecialsWageringOptions();
    // The number of wager choices varies with the earnings, so it is written to the row at each
    // opening.
    rows[wager].valueCount = wagers;
    if (skills) {
        // With a single choice there is nothing to pick, so the skills table disables the row in
        // that case as well as when specials are off.
        if (wagers == 1 || !SpecialsOn()) EnableRow(rows, total, 36, false);
        ShowToggleStep("", "mySkills18CourseOptionsArray", 2, 0, 8, &mCourseSelectOptResponseHandler, rows, count);
        return;
    }
    if (SpecialsOn()) EnableRow(rows, total, 32, false);
    rows[OptionTableRow(rows, total, 32)].initialValue = mode == 9 ? 1 : 0;
    if (!SpecialsOn()) EnableRow(rows, total, 36, false);
    ShowToggleStep("", "myCourseOptionsArray", 2, 0, 8, &mCourseSelectOptResponseHandler, rows, count);
}

// ---- the cycle --------------------------------------------------------------------------------------------

void UIOptions::QueueMoveSteps() {
    mSequence.AddToSequence(Handle(), &DisableInputSequence_func, nullptr);
    mSequence.AddWaitForAnim();
    mSequence.AddSequenceFunc(Handle(), &EnableInputSequence_func, nullptr);
}

void UIOptions::ShowNextScreenInFlow() {
    QueueMoveSteps();
    switch (mCurrentStep) {
        case kStepGame:
            // The values are applied while the menu still holds this step's items; the next Show
            // call replaces them.
            ApplyToggleMenu();
            gUIMenuToggle.Hide();
            ShowAudioOptions();
            break;
        case kStepAudio:
            ApplyToggleMenu();
            gUIMenuToggle.Hide();
            // Set by hand because ShowSoundtrack only opens the screen, whereas ShowGameOptions
            // and ShowAudioOptions record their own step.
            mCurrentStep = kStepSoundtrack;
            ShowSoundtrack(mSaveOnAccept);
            break;
        case kStepSoundtrack:
            gUIQVSportsTunz.Hide();
            ShowGameOptions();
            break;
        default: break;
    }
    // Called last, when mCurrentStep, which the movie sees as "cs", already names the new step.
    ZifCallFunction("UpdateOptionText", nullptr, "iOptions", 0);
}

// The same ring backwards: audio to game, game to soundtrack, soundtrack to audio.
void UIOptions::ShowPrevScreenInFlow() {
    QueueMoveSteps();
    switch (mCurrentStep) {
        case kStepAudio:
            ApplyToggleMenu();
            gUIMenuToggle.Hide();
            ShowGameOptions();
            break;
        case kStepGame:
            ApplyToggleMenu();
            gUIMenuToggle.Hide();
            mCurrentStep = kStepSoundtrack;
            ShowSoundtrack(mSaveOnAccept);
            break;
        case kStepSoundtrack:
            gUIQVSportsTunz.Hide();
            ShowAudioOptions();
            break;
        default: break;
    }
    ZifCallFunction("UpdateOptionText", nullptr, "iOptions", 0);
}

void UIOptions::AcceptFlow() {
    if (mCurrentStep == kStepSoundtrack) {
        gUIQVSportsTunz.Hide();
    } else {
        // Steps visited earlier were applied when the cycle left them, so only the current one is
        // outstanding. It must be applied before the save action below.
        ApplyToggleMenu();
        gUIMenuToggle.Hide();
    }
    Hide();
    MemCarMgrActionParam p = {};
    p.word[0] = 1;
    p.word[1] = 0;
    UI_SetMemCardAction(kSaveOptionsAction, p, nullptr);
    mSaveOnAccept = 1;
}

int32_t UIOptions::HandleInput(int32_t button) {
    switch (button) {
        case kL1: ShowPrevScreenInFlow(); return 0;
        case kR1: ShowNextScreenInFlow(); return 0;
        // Both buttons accept, so neither discards changes. A return of 1 marks a button this
        // screen does not take.
        case kTriangle:
        case kCross: AcceptFlow(); return 0;
        default: return 1;
    }
}

// ---- the in-round options closing -------------------------------------------------------------------------

void UIOptions::onHide() {
    // Without a pause there is nothing to resume, and the styles are left alone as well.
    if (gg.pauseWord == 0) return;
    const PlayerNumber_t golfer = GameMgr()->GetGameData()->GetCurrentGolfer();
    if (golfer >= 0 && golfer < 4) {
        const int32_t swing = GLOBALS_GetSwingStyleOfPlayer(golfer);
        const int32_t before = GLOBALS_GetPuttStyleOfPlayer(golfer);
        int32_t putt = before;
        // Style 3 is kept paired: swing 3 forces putt 3, and any other swing turns putt 3 into 1.
        // Swing 1 with putt 2 stays as it is, and the block below is skipped.
        if (swing == 3) putt = 3;
        else if (putt == 3) putt = 1;
        if (putt != before) {
            GLOBALS_SetPuttStyleOfPlayer(static_cast<PUTT_STYLE_e>(putt), golfer);
            // The cast to GameModeElimination relies on IsEliminationGame having been asked first,
            // and the mode may be null.
            GameModeBase* base = GameMgr()->GetGameMode();
            if (base != nullptr && base->IsEliminationGame())
                static_cast<GameModeElimination*>(base)->SetPuttStyle(static_cast<PUTT_STYLE_e>(putt), golfer);
            CoreShotInfo_t* shot = &GamePlayerMgr()->GetPlayer(golfer)->shot;
            // The shot is set up again only while the ball is at rest and the shot type is 0; a
            // ball in motion keeps its current shot.
            if (Physics_BallIsStopped(&shot->ball) && shot->shotType == 0) {
                EXPERT_ResetTargetToPin(golfer);
                // The target is reset first because this distance is measured to it. Height, index
                // 1, is left out: offsets of 3 and 4 give 5.
                const float dx = shot->target[0] - shot->startPosition[0];
                const float dz = shot->target[2] - shot->startPosition[2];
                EXPERT_ChoosePutter(golfer, std::sqrt(dx * dx + dz * dz), 1);
                EXPERT_Aim(golfer);
                GR_ResetGreenGrid(0);
                Character_AllignShotWithTarget(golfer, 1, 1, nullptr);
            }
        }
    }
    // Reached whether or not the style changed, and also when the golfer number is out of range,
    // so a paused game always resumes.
    Gaud_Pause(0);
    GUI_PauseMenuClosed();
    gUIHud.UnGhostFullScreenHud();
}

// ---- response handlers -----------------------------------------------------------------------------------

void UIOptions::CourseSelectOptResponseHandler::onClose(void* result) {
    HelpText("ClearHelpText", "optionsmenus");
    // A null result means the menu was left without a choice, so course selection is brought back
    // and no round starts.
    if (result == nullptr) {
        ZifCallFunction("ComeBackFromToggleMenu", nullptr, "iCSel", 0);
        return;
    }
    // The handicap rows are only part of the menu when handicaps are allowed, so that is checked
    // before their values are read. They reach the game mode only if row 44 is on.
    if (IsHandicapsAllowed() && OptionRowValue(44, 0) == 1) {
        GameModeBase* base = GameMgr()->GetGameMode();
        for (int32_t p = 0; p < RoundPlayers() && base != nullptr; ++p)
            base->SetMatchHandicaps(p, static_cast<int8_t>(OptionRowValue(45 + p, 0)));
    }
    if (OptionRowValue(23, 1) == 0) {
        gUIHoleSelect.ShowHoleSelect(nullptr, -1, 1);
    } else if (ShouldWagerScreenBeShown()) {
        gUIWager.Show();
    } else {
        // Mode 13 passes its own screen number, 14; the other modes pass -1.
        UI_ComponentManager::ShowLoadingScreen(ModeId() == 13 ? 14 : -1);
    }
}

void UIOptions::HoleSelOptResponseHandler2::onClose(void* result) {
    gUICourseSelect.Hide();
    gUIHoleSelect.Hide();
    const int32_t hole = UIResponseValueOf(result);
    // -1 stands for no hole chosen. Both screens are hidden even then, but the course being built
    // is not touched.
    if (hole != -1) gUICreateACourse.SelectHole(hole);
}

void UIOptions::NumPlayersOptResponseHandler::onClose(void* result) {
    const int32_t choice = UIResponseValueOf(result);
    if (choice < 0) return;
    // The choice is a zero-based row, and the list starts at one or two golfers: row 2 means 3
    // players if the minimum is 1, otherwise 4.
    const int32_t count = GameMgr()->GetGameData()->GetMinGolfers() == 1 ? choice + 1 : choice + 2;
    gUICharacterSel.mNp = count;
    gUICharacterSel.Show();
}

void UIOptions::QuickPlayOptResponseHandler::onHide() {
    HelpText("ClearHelpText", "vtsp");
    if (gUIMenuToggle.mAccepted == 0) return;
    // The flag is up only for the duration of NotifyPlayNow, so code reached from that call can
    // tell that a start was requested here.
    gUIOptions.mStartRequested = 1;
    gUIMainMenu.NotifyPlayNow();
    gUIOptions.mStartRequested = 0;
}

void UIOptions::VKAOptResponseHandler::onClose(void*) {
    // The pad is read at the moment of closing, so the popup appears only if one of the two mapped
    // inputs is down right then. The No answer has no callback.
    const uint32_t pad = Input_ReadControlPad(ZifControllerListener::GetActiveController());
    const uint32_t mapped = Input_uiMap(static_cast<PadButtons_e>(3), 0) | Input_uiMap(static_cast<PadButtons_e>(74), 0);
    if ((pad & mapped) != 0) {
        gUIMemCardMenuPopup.ShowQueryPopup("UI_VKASettingsAreYouSure", "UI_Yes", &ShowVKATourApartment, "UI_No",
                                           nullptr, nullptr, nullptr, nullptr, nullptr, 0);
    }
    HelpText("ClearHelpText", "vtsp");
}

// For the game and audio steps the cycle has already applied the values before hiding the menu, so
// only the help text is left to clear.
void UIOptions::GameOptResponseHandler::onHide() { HelpText("ClearHelpText", "vtsp"); }
void UIOptions::DiffOptResponseHandler::onHide() { HelpText("ClearHelpText", "vtsp"); }
void UIOptions::AudioOptResponseHandler::onHide() { HelpText("ClearHelpText", "vtsp"); }
void UIOptions::OnlineGameSetupPreferenceResponseHandler::onHide() { HelpText("ClearHelpText", "vtsp_o"); }
void UIOptions::OnlineMatchFilterResponseHandler::onClose(void*) { HelpText("ClearHelpText", "optn_o"); }
