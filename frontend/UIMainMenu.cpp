/*
 * Runs the front end's main menu. The movie writes short named variables, and the table built in
 * the constructor ties them to fields of gUIMainMenu and to notify functions that open screens,
 * ask about a stored round or start a game mode. On re-entry NotifyFrontEnd reads
 * FE_GlobalData.returnTarget and either shows the menu or queues steps on mSequence. Storage
 * actions, popups and the profile screen answer later through plain callbacks, so flags such as
 * mPlayersSaved, mStoreResult and mRewardsChecked carry their results to the steps that poll them.
 * Starters bind a profile or golfer, create the driver and then open the next screen or the
 * loading screen.
 */
#include "frontend/UIMainMenu.h"

#include <cstdio>
#include <cstring>

#include "ai/Confidence.h"
#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverElimination.h"
#include "career/GameModeDriverVKATour.h"
#include "career/MidRoundSave.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "career/GameEarnings.h"
#include "core/GLOBALS.h"
#include "core/HomeButton.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIInTheBag.h"
#include "frontend/FE_Options.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/GameExits.h"
#include "frontend/OptionTables.h"
#include "frontend/UIOptions.h"
#include "frontend/UIBracketedTier.h"
#include "frontend/UICalendar.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UILoadProfile.h"
#include "frontend/UIEliminationTeamSelect.h"
#include "frontend/UIMyTourRecords.h"
#include "frontend/UIMyTourSponsorships.h"
#include "frontend/UISponsorPopup.h"
#include "frontend/UITitleScreen.h"
#include "frontend/UITrainingEvents.h"
#include "frontend/UITrophyList.h"
#include "frontend/UIVkaTourApartment.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/UIVkaTourObjectives.h"
#include "frontend/UIVkaTourStats.h"
#include "game/CourseTable.h"
#include "game/Demo.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "hud/UISwitchSticks.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/sc/SC.h"
#include "savegame/SavedGameTask.h"
#include "shot/Physics.h"
#include "frontend/UICreateACourse.h"
#include "frontend/UICredits.h"
#include "frontend/UIKorvoChallenge.h"
#include "frontend/UICursor.h"
#include "frontend/UIQVSportsTunz.h"
#include "ui/UIMenuVert.h"
#include "ui/UIPopupDef.h"
#include "ui/UIVirtualKeyboard.h"
#include "ui/UI_ComponentManager.h"
#include "ui/UI_Manager.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifStreamSupport.h"
#include "savegame/MemCardDialogs.h"

namespace {

// Stands for computer play: TakeActiveController stores it when no controller is active. Real
// controllers are 0 to 8, the range it allows as an index into controllerInUse.
constexpr int32_t kNoController = 9;
// Golfer ids below this are roster golfers; from here up the golfer takes its looks from profile
// 0. NotifyPlayNowCB branches on the same border to decide whether player 0 plays as a guest or as
// a profile.
constexpr int32_t kCreatedGolfer = 61;
// Compared with a timer that sums gg.frameTime: input is switched on after the first limit, and
// the strap screen fades by itself after the second.
constexpr float kStrapListenAfter = 2.0f, kStrapFadeAfter = 15.0f;

// Dereferences the pointer unchecked, so the movie object has to exist before a notify, a sequence
// step or the logo thread runs.
FrontEndMovie& Movie() { return *gFrontEndMovie; }
UIMainMenu& Menu() { return gUIMainMenu; }
// Appends a step to the menu's own sequence without user data. Steps therefore pass values to one
// another through fields of gUIMainMenu or of the other screen objects.
void Queue(ZifSequenceFunc step) { Menu().mSequence.AddToSequence(Menu().Handle(), step, nullptr); }

// The bracket of the season's current event, as far as it has been played.
void ShowCurrentBracket() {
    // The round number is one ahead of the rounds played: in round 3 the bracket shows 2. Without
    // a season the count becomes -1, since the missing round is taken as 0.
    SeasonInfo* season = VkaTour_Season(0);
    gUIBracketedTier.m_event = GM_VkaTour_GetCurrentEventID();
    gUIBracketedTier.m_roundsPlayed = (season != nullptr ? season->GetRound() : 0) - 1;
    gUIBracketedTier.m_canPlay = 0;
    gUIBracketedTier.m_fromTourWins = 0;
    gUIBracketedTier.Show();
}

// A normal message popup with the text of a key (the key itself when it has none).
void UIPopupDef_ShowNormalPopup(const char* key) {
    // The popup object is shared, so mode, kind and handler are set again on each use; a handler
    // left by an earlier popup would otherwise answer this one.
    gUIPopup.mMode = UIPopupDef::kModeNormal;
    gUIPopup.mKindName = POPUP_Normal;
    gUIPopup.mHandler = nullptr;
    gUIPopup.mMessage.Set(Locale_GetString(key));
    gUIPopup.Show();
}

// Words not given stay zero. For the mid-round find and write actions the callers here pass 2, a
// driver type, a game mode and 1, in that order.
MemCarMgrActionParam Param(int32_t a = 0, int32_t b = 0, int32_t c = 0, int32_t d = 0) {
    MemCarMgrActionParam p = {};
    p.word[0] = a;
    p.word[1] = b;
    p.word[2] = c;
    p.word[3] = d;
    return p;
}

void CreateDriver(int32_t type) { GMDriverMgr()->CreateGameModeDriver(static_cast<GM_DriverType_t>(type)); }

// NotifyExit uses this to choose the fading exit over FE_ExitUI. Both bounds of each range count,
// so modes 4, 8, 14 and 18 are inside while 9 to 13 are outside.
bool InRoundOrClubHouse() { return (gg.mode >= 4 && gg.mode <= 8) || (gg.mode >= 14 && gg.mode <= 18); }

void MusicOnWhenQuiet() {
    if (Gaud_GetMusicStatus() == 0) Gaud_EnableStreaming(1);
}

// ---- the mid-round-save guard: one callback triple per entry ----
void AskLoseProgress(void (*loseProgress)(), void (*goAway)()) {
    // The first of two questions. The cancelling answer comes first and runs goAway, which does
    // nothing, so the entry is simply dropped; the other answer leads on to AskConfirmNoSave.
    gUIMemCardMenuPopup.ShowQueryPopup("UI_MRS_OptNotAvailable", "UI_MRS_CancelOp", goAway, "UI_MRS_LoseProgress",
                                       loseProgress, nullptr, nullptr, nullptr, nullptr, 0);
}
void AskConfirmNoSave(void (*clear)(), void (*goAway)()) {
    gUIMemCardMenuPopup.ShowQueryPopup("UI_MRS_ConfirmNoSave", "LOC_NO", goAway, "LOC_YES", clear, nullptr, nullptr,
                                       nullptr, nullptr, 0);
}

}  // namespace

// Generates the callbacks that carry an entry through both questions. They are plain functions
// because the popup takes function pointers without user data. The last one clears the stored
// round and calls the same entry again; this does not loop, since the cleared round no longer
// passes HasMidRoundSave. The rerun reads the entry variable afresh, so that variable has to keep
// its value while the popups are open.
#define MAIN_MENU_GUARD(Name, ClearSlots, Rerun)                                                   \
    void s##Name##_GoAway() {}                                                                      \
    void s##Name##_ClearMidRoundSave2() {                                                           \
        ClearSlots;                                                                                 \
        Rerun;                                                                                      \
    }                                                                                               \
    void s##Name##_ClearMidRoundSave1() { AskConfirmNoSave(&s##Name##_ClearMidRoundSave2, &s##Name##_GoAway); }

// The clearing range has to match the check in the entry. These entries test player 0 and clear
// player 0; play now tests all four players, so its version walks all four. Clearing fewer than
// are tested would bring the question back after the player had agreed.
MAIN_MENU_GUARD(NotifyFaceMold, UIMainMenu::ClearMidRoundSave(0), gUIMainMenu.NotifyFaceMold())
MAIN_MENU_GUARD(NotifyOptions, UIMainMenu::ClearMidRoundSave(0), gUIMainMenu.NotifyOptions())
MAIN_MENU_GUARD(NotifyMyTour, UIMainMenu::ClearMidRoundSave(0), gUIMainMenu.NotifyMyTOUR())
MAIN_MENU_GUARD(NotifyPlayNow, for (int32_t p = 0; p < 4; ++p) if (UIMainMenu::HasMidRoundSave(p)) UIMainMenu::ClearMidRoundSave(p),
                gUIMainMenu.NotifyPlayNow())
#undef MAIN_MENU_GUARD

namespace {

// The notify callbacks of the entry variables.
void NotifyStartup_func(IZifSubscriber*) {
    // Writing 0 asks the UI manager to leave with a fade; other values do nothing.
    if (Menu().mEntries[UIMainMenu::kSt] == 0) gUIManager.exitWithFade = 1;
}
void NotifyFrontEnd_func(IZifSubscriber*) { Menu().NotifyFrontEnd(); }
void NotifyPlayNow_func(IZifSubscriber*) { Menu().NotifyPlayNow(); }
void NotifyNothing_func(IZifSubscriber*) {}
void NotifyNotImplimented_func(IZifSubscriber*) {
    UIPopupDef_ShowNormalPopup("function NotifyNotImplimented in UI_MainMenu");
}
void NotifyGameMode_func(IZifSubscriber*) { Menu().NotifyGameMode(); }
void NotifyMyTOUR_func(IZifSubscriber*) { Menu().NotifyMyTOUR(); }
void NotifyThreads_func(IZifSubscriber*) {
    // Starts the logo animation, which then runs as a thread on the menu's handle. Values other
    // than 1 are ignored, and no branch here removes the thread.
    if (Menu().mEntries[UIMainMenu::kTh] == 1)
        ZifSubscriberVariable::AddThread(Menu().Handle(), &UIMainMenu::RotateLilLogoThread_func, true);
}
void NotifyOptions_func(IZifSubscriber*) { Menu().NotifyOptions(); }
void NotifyDemoMode_func(IZifSubscriber*) {
    // The home button is enabled before the value is looked at, so this happens even for a value
    // that starts no demo. For 0 the return target and demo flag are cleared before the demo call.
    HOMEBUTTON_EnableHomebutton(1);
    const int32_t v = Menu().mEntries[UIMainMenu::kDm];
    if (v == 0) {
        FE_GlobalData.returnTarget = 0;
        gg.demo = 0;
        DEMO_FrontendDemoMainMenu(1);
    } else if (v == 1) {
        DEMO_FrontendDemoMainMenu(0);
    }
}
void NotifyVKATour_func(IZifSubscriber*) { Menu().NotifyVKATour(); }
void NotifyExit_func(IZifSubscriber*) { Menu().NotifyExit(); }
void NotifyFaceMold_func(IZifSubscriber*) { Menu().NotifyFaceMold(); }
void NotifyTutorial_func(IZifSubscriber*) { UIMainMenu_StartTutorial(); }
void NotifyStrapWait_func(IZifSubscriber*) {
    // The timer is reset before the wait begins, so a second strap screen gets its full time
    // instead of the remainder of the first.
    Menu().mStrapTimer = 0.0f;
    Menu().mStrapWaiting = 1;
}
void NotifySkillZoneTee_func(IZifSubscriber*) {
    // Hangs on the tee variable. Hole and mode have no notify of their own, so the movie has to
    // write them before it writes the tee.
    UIMainMenu& m = Menu();
    // The movie names the mode, hole and tee; only a launch the game can make starts anything.
    const int32_t course = CourseTable::getCourseIndex(FourCC("ZOZI"));
    // Tested before anything is changed, so a refused launch leaves the current game mode as it
    // was. Holes count from 0, making 17 the last hole of a round; a negative course index means
    // the table has no such course.
    if (m.mHole < 0 || m.mHole > 17 || m.mTee < 0 || m.mTee > 3 || course < 0) {
        Diag_Printf("main menu: skill-zone launch refused (mode %d, hole %d, tee %d, course %s)", m.mGmm, m.mHole,
                    m.mTee, course < 0 ? "missing" : "found");
        return;
    }
    // The mode object comes first because the hole selection below is made on it. A failed
    // creation returns before the course, tee colours or skill-zone flag are touched.
    if (!GameMgr()->CreateGameMode(m.mGmm)) {
        Diag_Printf("main menu: skill-zone launch refused: game mode %d", m.mGmm);
        return;
    }
    GameMgr()->GetGameData()->SetCurrentCourse(course);
    if (GameModeBase* base = GameMgr()->GetGameMode()) {
        base->SelectHoleSet(0);
        base->SelectSingleHole(m.mHole);
    }
    // Sets the tee for the first two players; the entries of players 2 and 3 keep what they had.
    gg.teeColour[0] = m.mTee;
    gg.teeColour[1] = m.mTee;
    GM_SetModeType(m.mGmm);
    // Stays set until the menu is next opened, where OnShow clears it.
    GM_SkillZoneTeeFlag() = 1;
}

ValueType Row(const char* name, void* field, int32_t type, ZifVariableNotify notify, int32_t always = 1) {
    return ValueType{name, field, type, notify, {}, always};
}

}  // namespace

UIMainMenu::UIMainMenu() {
    // Builds the table that links movie variables to fields. Rows hold the addresses of fields of
    // this object, so it must not be moved or copied while the table is in use. The rows for "ni",
    // "movie" and "exit" share one field, which means a write to one overwrites the others. Init
    // publishes kVariableRows as the row count, so a row added or removed among these 34 needs
    // that constant changed too.
    ValueType* t = mVars;
    int32_t* e = mEntries;
    int n = 0;
    t[n++] = Row("st", &e[kSt], kZifVarInt32, &NotifyStartup_func);
    t[n++] = Row("fe", &e[kFe], kZifVarInt32, &NotifyFrontEnd_func);
    t[n++] = Row("pn", &e[kPn], kZifVarInt32, &NotifyPlayNow_func);
    t[n++] = Row("po", &e[kPo], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("mo", &e[kMo], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("oe", &e[kOe], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("on", &e[kOn], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("ni", &e[kShared], kZifVarInt32, &NotifyNotImplimented_func);
    t[n++] = Row("gm", &e[kGm], kZifVarInt32, &NotifyGameMode_func);
    t[n++] = Row("mt", &e[kMt], kZifVarInt32, &NotifyMyTOUR_func);
    t[n++] = Row("th", &e[kTh], kZifVarInt32, &NotifyThreads_func);
    t[n++] = Row("op", &e[kOp], kZifVarInt32, &NotifyOptions_func);
    t[n++] = Row("dm", &e[kDm], kZifVarInt32, &NotifyDemoMode_func);
    t[n++] = Row("pt", &e[kPt], kZifVarInt32, &NotifyVKATour_func);
    t[n++] = Row("ogm", &e[kOgm], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("movie", &e[kShared], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("exit", &e[kShared], kZifVarInt32, &NotifyExit_func);
    t[n++] = Row("ot", &e[kOt], kZifVarInt32, &NotifyNothing_func);
    t[n++] = Row("fm", &e[kFm], kZifVarInt32, &NotifyFaceMold_func);
    t[n++] = Row("to", &mTo, kZifVarInt32, nullptr);
    t[n++] = Row("tut", &e[kTut], kZifVarInt32, &NotifyTutorial_func);
    t[n++] = Row("mode", &mMode, kZifVarInt32, nullptr, 0);
    t[n++] = Row("wii", &mWii, kZifVarInt32, nullptr, 0);
    t[n++] = Row("sw", &mSw, kZifVarInt32, &NotifyStrapWait_func);
    t[n++] = Row("lang", &mMovieVariant, kZifVarTextPointer, nullptr, 0);
    t[n++] = Row("wm", &mWm, kZifVarInt32, nullptr);
    t[n++] = Row("spl", &mSpl, kZifVarInt32, nullptr);
    t[n++] = Row("vdf", &mVdf, kZifVarInt32, nullptr);
    // Bound straight to the global flag rather than to a copy, hence the bool type: a change made
    // by the game or by the movie is the same change.
    t[n++] = Row("demo", &gg.demo, kZifVarBool, nullptr, 0);
    t[n++] = Row("oeimm", &mOeimm, kZifVarInt32, nullptr, 0);
    t[n++] = Row("wii", &mWii2, kZifVarInt32, nullptr, 0);
    t[n++] = Row("tee", &mTee, kZifVarInt32, &NotifySkillZoneTee_func);
    t[n++] = Row("hole", &mHole, kZifVarInt32, nullptr);
    t[n++] = Row("gmm", &mGmm, kZifVarInt32, nullptr);
}

// Picks the movie label for a console language and screen shape. Language 3 with aspect 1 gives
// "FRENCHWS"; an unknown language such as 9 with aspect 0 falls back to index 1, "ENGLISH". Both
// lists must keep the same order, as one index serves them.
const char* UIMainMenu::MovieVariant(int32_t consoleLanguage, int32_t aspectRatio) {
    static const char* const kNames[7] = {"JAPANESE", "ENGLISH", "GERMAN", "FRENCH", "SPANISH", "ITALIAN", "DUTCH"};
    static const char* const kWide[7] = {"JAPANESEWS", "ENGLISHWS", "GERMANWS", "FRENCHWS",
                                         "SPANISHWS",  "ITALIANWS", "DUTCHWS"};
    const int32_t i = consoleLanguage >= 0 && consoleLanguage <= 6 ? consoleLanguage : 1;
    return aspectRatio == 1 ? kWide[i] : kNames[i];
}

void UIMainMenu::Init() {
    // Becomes 1 for language 0 and 0 for the rest. NotifyOptions uses it to decide which of its
    // entries may play the trailer.
    mVdf = static_cast<int32_t>(Locale_GetLanguage()) != 0 ? 0 : 1;
    // The table, its count and the values the movie reads are filled in before the base Init,
    // which is called last so that it finds them ready.
    mStaticTable = mVars;
    mStaticCount = kVariableRows;
    mWii = 1;
    mMovieVariant = MovieVariant(SCGetLanguage(), SCGetAspectRatio());
    ZifScreenSubscriber::Init();
}

void UIMainMenu::Show() {
    DEMO_ResetFrontendDemoTiming();
    ZifScreenSubscriber::Show();
    gUICursor.Show();
}

void UIMainMenu::OnShow() {
    // Frees the title screen's movie by name once the menu is up; the stream support object may be
    // absent, in which case there is nothing to release.
    if (ZifStreamSupport* streams = GetZifStreamSupport()) streams->ReleaseSwfName("title_screen");
    const int32_t target = FE_GlobalData.returnTarget;
    if (target == 39 || target == 41) {
        gAltProshopEntry = 1;
        sFE_CrAP_SkinToneIndex = -1;
    } else {
        gAltProshopEntry = 0;
    }
    // The target is used up here. Code that needs it after the menu opens must copy it first, as
    // NotifyFrontEnd does with its local and with gUISponsorPopup.mSavedTarget; reading it later
    // gives 0.
    FE_GlobalData.returnTarget = 0;
    gg.demo = 0;
    GM_SkillZoneTeeFlag() = 0;
}

// Input matters here while the strap screen waits: the press starts the fade, ends the wait and
// returns 0. At other times the press is not acted on and 1 is returned.
int32_t UIMainMenu::HandleInput(int32_t) {
    if (mStrapWaiting == 0) return 1;
    Movie().Call("gotoAndPlay", "iStartup", "lFadeOut");
    mStrapWaiting = 0;
    return 0;
}

// Meant to be called once per frame, because it adds one frame time per call. Up to 2 seconds
// nothing happens; from then until 15 the controller is listened for on each call, so HandleInput
// can end the wait; past 15 the fade starts by itself. Ending the wait makes the fade run once per
// strap screen.
void UIMainMenu::CheckStrapTimeOut() {
    if (mStrapWaiting == 0) return;
    mStrapTimer += gg.frameTime;
    if (mStrapTimer > kStrapFadeAfter) {
        Movie().Call("gotoAndPlay", "iStartup", "lFadeOut");
        mStrapWaiting = 0;
    } else if (mStrapTimer > kStrapListenAfter) {
        ControllerListen();
        EnableInput();
    }
}

// Brings the tour up to date and then lays out the steps that run as the menu opens: the sponsor
// reward, the movie's menus and, if pending, the save check. The tour part has to come first so
// that a following save holds the new event.
void UIMainMenu::BuildCustomOpenScreenSequence() {
    GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    if (d != nullptr && d->QueryInterface(GM_DRIVER_TOUR, out) && out != nullptr) {
        GameModeDriverVKATour* tour = static_cast<GameModeDriverVKATour*>(out);
        // A pending advance is taken once and moves the season to the event after the recorded
        // one: recorded event 12 gives 13. Without it the driver decides for itself, unless the
        // user quit, in which case the event stays.
        if (tour->m_advanceFlag != 0) {
            tour->m_advanceFlag = 0;
            if (SeasonInfo* season = VkaTour_Season(0)) season->SetEventID(tour->m_advanceEventID + 1);
        } else if (!GM_VkaTourSim_DidUserQuit(0)) {
            tour->CheckAdvanceTournament(0);
        }
    }
    mSequence.AddSequenceFunc(Handle(), &SavedGameSponsorship_func, nullptr);
    mSequence.AddSequenceFunc(Handle(), &StartMenusFirstTimeSequence_func, nullptr);
    // NotifyFrontEnd sets this flag before calling Show when the return target has no branch of
    // its own. The check is queued last, after a short stall, so its popup comes up over menus
    // that are already started.
    if (mSaveCheckPending != 0) {
        mSequence.AddStall(5);
        mSequence.AddSequenceFunc(Handle(), &CheckForSaveAndNewPlayer_func, nullptr);
    }
}

// ---- mid-round saves -------------------------------------------------------------------------------------

bool UIMainMenu::HasMidRoundSave(int32_t player) {
    // There is one stored round for the whole game, and it belongs to a profile slot, so the
    // player is first turned into a slot. A round counts with a hole above 0 and a mode other than
    // -1; no manager or no record means none.
    UserManager* m = USERMgr();
    const MIDROUND_SAVE_t* s = m != nullptr ? m->GetMidRoundSave() : nullptr;
    if (s == nullptr) return false;
    return s->userSlot.get() == m->LookUpPlayerSlot(player) && s->hole > 0 && s->gameModeId.get() != -1;
}

// Narrows the test to a round whose store flag is still set, which NotifyFrontEnd takes as a
// request to write it to storage. The second record access is unchecked because the first test has
// already proved it present.
bool UIMainMenu::HasUnstoredMidRoundSave(int32_t player) {
    return HasMidRoundSave(player) && USERMgr()->GetMidRoundSave()->store != 0;
}

// Empties the record rather than removing it: hole 0 and mode -1 are what HasMidRoundSave reads as
// no round. A player who does not own the round changes nothing, so this can be called for each
// player in turn.
void UIMainMenu::ClearMidRoundSave(int32_t player) {
    if (!HasMidRoundSave(player)) return;
    MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
    // A round bound to its profile takes that profile with it. The reset uses the slot kept in the
    // record and comes before the record is emptied.
    if (s->profileBound != 0)
        if (UserInfo* owner = USERMgr()->GetUserInfoSlot(s->userSlot.get(), 0)) owner->ResetUserInfo(s->userSlot.get(), 1);
    s->hole = 0;
    s->gameModeId = -1;
}

// ---- videos ------------------------------------------------------------------------------------------------

bool UIMainMenu::PlayVideo(const char* name, uint8_t skippable) {
    // Leaves room for 39 characters, or 36 when the French suffix is added. snprintf returns the
    // length it wanted to write, so a result as large as the buffer means the text was cut; this
    // is tested for the name and again for the whole path. In French "trailer" becomes
    // data/moviesp/trailer_fr.NGC.
    char full[40];
    const bool french = static_cast<int32_t>(Locale_GetLanguage()) == 1;
    const int written = std::snprintf(full, sizeof full, "%s%s", name, french ? "_fr" : "");
    const int length = written < 0 || written >= static_cast<int>(sizeof full)
                           ? -1
                           : std::snprintf(mVideoPath, sizeof mVideoPath, "data/%s/%s.%s", "moviesp", full, "NGC");
    // A cut name would point to a different file, so nothing plays. The path is emptied so that no
    // partial name is left in the member, and the caller gets false.
    if (length < 0 || length >= static_cast<int>(sizeof mVideoPath)) {
        Diag_Printf("main menu: the video name \"%s\" is too long for a video path; nothing plays", name);
        mVideoPath[0] = 0;
        return false;
    }
    Movie().PlayVideo(mVideoPath, skippable);
    return true;
}

// ---- the front-end entry ---------------------------------------------------------------------------------

void UIMainMenu::NotifyFrontEnd() {
    // The entry point after start-up and after a game. Values other than 1 are ignored. The return
    // target is copied to a local at once, because opening the menu clears it.
    if (mEntries[kFe] != 1) return;
    mWm = 1;
    const int32_t target = FE_GlobalData.returnTarget;
    // The start-up path. mRewardsChecked is cleared before the storage action starts, since its
    // callback sets the flag that CheckForOldSaveGames_func waits for; clearing it afterwards
    // could lose a quick answer and leave the step waiting.
    if (target == -1) {
        mRewardsChecked = 0;
        Queue(&CheckForOldSaveGames_func);
        UI_SetMemCardAction(kLoadMidRoundSavesAction, Param(), &UIMainMenu_CheckRewardsCompletionCB);
        return;
    }
    // An unwritten round goes before the target's own branch, and the target is then not followed.
    // The menu is not shown here, because the queued step either shows it or resumes the round. A
    // demo skips this.
    if (gg.demo == 0)
        for (int32_t p = 0; p < 4; ++p)
            if (HasUnstoredMidRoundSave(p)) {
                Queue(&CheckForMidRoundSaveToStore_func);
                return;
            }
    switch (target) {
        case 23:
        case 24:
        case 28:
            // Saved before Show, as OnShow zeroes the global target. CheckForNewSponsors_func
            // later reads this copy to choose between the calendar and the menus.
            gUISponsorPopup.mSavedTarget = target;
            mWm = 0;
            Show();
            MusicOnWhenQuiet();
            Queue(&CheckForNewSponsors_func);
            break;
        case 49: Movie().Call("ShowScreen", nullptr, "titl"); break;
        case 39:
        case 41:
            mWm = 0;
            Show();
            Queue(&RivalToProShopLaunchProShop_func);
            break;
        case 45:
        case 51:
            mWm = 0;
            Show();
            Queue(&WorldTourToTeamFaceLaunch_func);
            break;
        case 44:
            mWm = 0;
            Show();
            Queue(&GotoToResumeLaunchResume_func);
            break;
        case 42:
            mWm = 0;
            Show();
            Queue(&GotoToSkillsLaunchSkills_func);
            break;
        case 43:
            mWm = 0;
            Show();
            Queue(&GotoToCreditsLaunchCredits_func);
            break;
        case 10: Show(); break;
        case 52:
            MusicOnWhenQuiet();
            mWm = 0;
            Show();
            Queue(&InGameToKorvoChallenge_func);
            break;
        default:
            // Set before Show so that it is already visible when the opening sequence is built.
            // Target 10 leaves it alone and so opens the menu without asking for the save check.
            mSaveCheckPending = 1;
            Show();
            break;
    }
}

// ---- entries ---------------------------------------------------------------------------------------------

void UIMainMenu::NotifyFaceMold() {
    // Sends the golfer entries to the editor screen, whose Show argument selects the part to open.
    // The stored-round question comes before any entry value is looked at, so it covers all of
    // them.
    if (HasMidRoundSave(0)) {
        AskLoseProgress(&sNotifyFaceMold_ClearMidRoundSave1, &sNotifyFaceMold_GoAway);
        return;
    }
    int32_t v = mEntries[kFm];
    // A new user is entry 1 with two settings made first. The variable itself is rewritten, so a
    // later run of this method sees 1 and does not mark a new user again.
    if (v == 5) {
        gUIFaceMold.mEntryKind = 0;
        gUIFaceMold.mNewUser = 1;
        mEntries[kFm] = v = 1;
    }
    if (v == -1) {
        gUIFaceMold.mEntryKind = 0;
        // Option 3 is kResetValid plus kCheckMidRoundSave (1 + 2). The editor is not opened here;
        // PostLoadProfileGotoFaceMold continues once a profile is chosen.
        gUILoadProfile.ShowLoadProfile(&PostLoadProfileGotoFaceMold, 0, 3);
    } else if (v == 1) {
        gUIFaceMold.Show(0);
    } else if (v == 2) {
        gUIFaceMold.Show(3);
    } else if (v == 3) {
        gUIFaceMold.Show(5);
    } else if (v == 4) {
        gUIInTheBag.Show();
    } else if (v == 6) {
        // A test round with the created golfer.
        GM_SetModeType(0);
        // Sets up one human player on controller 0, whichever controller is active, with hole set
        // 1, the value StartPlayNow uses for all 18 holes. The loading screen comes last, when
        // course and player are in place.
        GameMgr()->SetSplitScreen(0);
        GLOBALS_setNumberOfPlayers(1);
        FE_GlobalData.cpuPlayer[0] = 0;
        GLOBALS_setPlayers(kCreatedGolfer, 0);
        FE_GlobalData.controller[0] = 0;
        gg.controller[0] = 0;
        gUIManager.controllerInUse[0] = 1;
        IGameData* data = GameMgr()->GetGameData();
        data->SetCustomCourse(0);
        data->SetCustomIndex(0);
        data->SetCurrentCourse(0);
        if (GameModeBase* base = GameMgr()->GetGameMode()) base->SelectHoleSet(1);
        UI_ComponentManager::ShowLoadingScreen(-1);
    } else if (v >= 10 && v <= 14 && v != 13) {
        // Indexed by the entry minus 10, so entry 12 gives category 6. The 0 in fourth place fills
        // the gap for entry 13, which the condition excludes and the next branch handles.
        static const int32_t kCategories[5] = {1, 10, 6, 0, 22};
        gUIFaceMold.mStartPos = kCategories[v - 10];
        Movie().SetFloat("/psmu/psmu/_alpha", 0.0f);
        gUIFaceMold.Show(1);
    } else if (v == 13) {
        gUIFaceMold.Show(2);
    } else if (v >= 15 && v <= 19) {
        // Opens the same part as entries 10 to 14 but leaves mStartPos as it was, so the start
        // position comes from whoever set it last.
        Movie().SetFloat("/psmu/psmu/_alpha", 0.0f);
        gUIFaceMold.Show(1);
    } else if (v >= 20 && v <= 22) {
        // Entry 21 gives category 4. Entries from 23 up open the same part without setting a start
        // position.
        static const int32_t kCategories[3] = {1, 4, 5};
        gUIFaceMold.mStartPos = kCategories[v - 20];
        gUIFaceMold.Show(4);
    } else if (v >= 23) {
        gUIFaceMold.Show(4);
    }
}

namespace {
void CheckForMidRoundSaveCareerModesCB(int32_t result) {
    // Result 1 goes on with the entry and 2 resumes the stored round. Other results do nothing,
    // which leaves the player on the menu.
    if (result == 1) gUIMainMenu.ImplementCareerModeSelection();
    else if (result == 2) gUIMainMenu.ImplementMidRoundSaveOpts();
}
void CheckForMidRoundSaveGameModesCB(int32_t result) {
    if (result == 1) gUIMainMenu.ImplementGameModeSelection();
    else if (result == 2) gUIMainMenu.ImplementMidRoundSaveOpts();
}
void CareerScreenAfterProfile() {
    // Runs after the profile screen closes and reads the entry variable then, so the movie must
    // not change it in between. The choice cannot be passed in, as the callback takes no
    // arguments.
    const int32_t v = gUIMainMenu.mEntries[UIMainMenu::kMt];
    if (v == 3) {
        gUITrophyList.Show();
        return;
    }
    if (v == 5) {
        gUICreateACourse.Show();
    } else if (v == 0) {
        gUIMyTour_Resume.Show();
    } else if (v == 1) {
        gUIMyTour_UserRecords.Show();
    } else if (v == 2) {
        gUIMyTour_Sponsorships.Show();
    } else if (v == 4) {
        gUIMyTour_AllTimeRecords.Show();
    } else if (v == 6) {
        // Entry 6 borrows the editor route: writing 2 makes NotifyFaceMold open part 3. Going
        // through that method also repeats its stored-round check for the profile just chosen.
        gUIFaceMold.mFromMySkills = 1;
        gUIMainMenu.mEntries[UIMainMenu::kFm] = 2;
        gUIMainMenu.NotifyFaceMold();
    }
}
}  // namespace

void UIMainMenu::NotifyMyTOUR() {
    if (HasMidRoundSave(0)) {
        AskLoseProgress(&sNotifyMyTour_ClearMidRoundSave1, &sNotifyMyTour_GoAway);
        return;
    }
    // The search for a stored round answers through the callback, so the career screens open there
    // and not on return from this call. Driver and mode are passed as GM_DRIVER_NONE and 41.
    UI_SetMemCardAction(kFindMidRoundSaveAction, Param(2, GM_DRIVER_NONE, 41, 1), &CheckForMidRoundSaveCareerModesCB);
}

// Option 7 is kResetValid, kCheckMidRoundSave and kMidRoundSaveFlag together (1 + 2 + 4), so the
// profile screen also checks the chosen profile for a stored round.
void UIMainMenu::ImplementCareerModeSelection() { gUILoadProfile.ShowLoadProfile(&CareerScreenAfterProfile, 0, 7); }

// Resumes the stored round. The profile that owns it is put in place for player 0 first, so the
// round continues with its owner and not with whichever profile was current.
void UIMainMenu::ImplementMidRoundSaveOpts() {
    if (const MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave()) USERMgr()->PutLoadedUserIntoSlot(0, s->userSlot.get());
    FE_ImplementMidRoundSaveOpts();
    gUICursor.Hide();
    UI_ComponentManager::ShowLoadingScreen(-1);
}

void UIMainMenu::NotifyOptions() {
    const int32_t v = mEntries[kOp];
    // Tutorial videos for entries 19 to 36, indexed by the entry minus 19: 19 plays the first, 30
    // "spinshot" and 36 the last. Order and length are tied to the entry numbers and to the range
    // test in the default branch, which plays none in language 0.
    static const char* const kTutorials[18] = {"confidnc", "classwng", "mdrnswng", "100prcnt", "50prcnt",  "flopshot",
                                               "punch",    "pichshot", "chipshot", "balnstnc", "pwrboost", "spinshot",
                                               "mdrnputt", "clasputt", "skills18", "elimintn", "grenblod", "oneball"};
    UIMenuToggle& t = gUIMenuToggle;
    switch (v) {
        case 0: gUIOptions.ShowGameOptions(); break;
        case 1:
            mKeyboardFromOptions = 1;
            gUIVirtualKeyboard.ShowVirtualKeyboard(nullptr, -1, 22, UIVirtualKeyboard::DEFAULT_RING_STATE,
                                                   UIVirtualKeyboard::kQuickMessageKeysHidden, 0);
            break;
        case 2: {
            // The toggle menu is one object used for audio, difficulty and tour options, so title,
            // mode, save flag, change flag and row count are all set again before it opens.
            // Leaving one out would carry over the previous menu's value.
            Movie().Call("ShowControllerHelpText", "_root.iTbox", "optn");
            gUIOptions.mCurrentStep = UIOptions::kStepAudio;
            t.mTitle = Locale_GetString("UI_AudOpt");
            t.mArrowText = "onOff";
            t.mMode = 0;
            t.mSaveOnAccept = gUIOptions.mSaveOnAccept;
            t.mChanged = 0;
            t.mVisibleRows = 10;
            const bool french = static_cast<int32_t>(Locale_GetLanguage()) == 1;
            // The row count has to go with the table chosen: the French audio table has 6 rows,
            // the other 7.
            t.ShowMenu(&gUIOptions.mAudioOptResponseHandler, french ? gAudioOptArrayFrench : gAudioOptArray,
                       french ? 6 : 7, 36, kMenuAllocCopy);
            break;
        }
        case 3:
            gUIQVSportsTunz.mSaveOnAccept = 0;
            gUIQVSportsTunz.Show();
            break;
        case 4:
            // Of the options, loading a replay is the one guarded here, and the test sits inside
            // the case so that the rest open without a question.
            if (HasMidRoundSave(0)) {
                AskLoseProgress(&sNotifyOptions_ClearMidRoundSave1, &sNotifyOptions_GoAway);
                return;
            }
            UI_SetMemCardAction(kLoadReplayAction, Param(), &UIMainMenu_LoadReplayCompletionCB);
            break;
        case 6:
        case 7:
        case 8:
        case 37:
        case 38:
            // These entries play the trailer when mVdf is 0, and entry 14 plays it when mVdf is 1,
            // so for a given language one of the two groups responds.
            if (mVdf == 0) PlayVideo("trailer", 1);
            break;
        case 11:
            Movie().Call("ShowControllerHelpText", "_root.iTbox", "optn");
            gUIOptions.mCurrentStep = UIOptions::kStepDifficulty;
            t.mTitle = Locale_GetString("UI_DifficultyOptions");
            t.mArrowText = "myDiffOptionsArray";
            t.mMode = 0;
            t.mSaveOnAccept = gUIOptions.mSaveOnAccept;
            t.mChanged = 0;
            t.mVisibleRows = 10;
            // Rows 34 and 74 are switched off for swing style 3. This is done on the table before
            // ShowMenu, so the menu opens with them already off.
            if (GLOBALS_GetGlobalSwingStyle() == 3) {
                t.SetItemEnabled(OptionTableRow(gDiffOptArray, 22, 34), false);
                t.SetItemEnabled(OptionTableRow(gDiffOptArray, 22, 74), false);
            }
            t.ShowMenu(&gUIOptions.mDiffOptResponseHandler, gDiffOptArray, 22, 36, kMenuAllocCopy);
            break;
        case 12:
            gUICredits.mReturnToMainMenu = 1;
            gUICredits.Show();
            break;
        case 13: gUISwitchSticks.Show(); break;
        case 14:
            if (mVdf != 0) PlayVideo("trailer", 1);
            break;
        case 15: UIPopupDef_ShowNormalPopup("UI_PSPPass"); break;
        default:
            if (v >= 19 && v <= 36 && static_cast<int32_t>(Locale_GetLanguage()) != 0) PlayVideo(kTutorials[v - 19], 1);
            break;
    }
}

void UIMainMenu::NotifyVKATour() {
    // Entry -1 starts the tour by way of the stored-round search. The leaderboard and statistics
    // need at least one event counted for golfer 174 and show a message instead when there is
    // none; game mode 1 replaces the leaderboard with the bracket.
    switch (mEntries[kPt]) {
        case -1: UIMainMenu_CheckForMidRoundSave_VkaTour(); break;
        case 1:
            if (GM_VkaTourSim_GetNEventsFromGolferID(0, 174) < 1) UIPopupDef_ShowNormalPopup("UI_VKALdChk");
            else if (GM_VkaTourMode_GetCurrentGameMode() == 1) ShowCurrentBracket();
            else gUIVkaTourLeaderboard.Show();
            break;
        case 2: gUIVkaTournament_TourWins.Show(); break;
        case 3:
            if (GM_VkaTourSim_GetNEventsFromGolferID(0, 174) < 1) UIPopupDef_ShowNormalPopup("UI_VKASChk");
            else gUIVkaTourStats_Player.Show();
            break;
        case 4: gUIMyTour_Sponsorships.Show(); break;
        default: break;
    }
}

void UIMainMenu::NotifyGameMode() {
    const int32_t gm = mEntries[kGm];
    // Finds the driver type under which a round of this mode would be stored; modes without a case
    // count as quick play. It is used for the search alone, as the driver itself is created after
    // the answer, in ImplementGameModeSelection or its starters.
    int32_t driver = GM_DRIVER_QUICKPLAY;
    switch (gm) {
        case 11: driver = 7; break;
        case 12: driver = 6; break;
        case 23: driver = 0; break;
        case 24: driver = 2; break;
        case 32:
        case 34: driver = 5; break;
        case 35: driver = 7; break;
        case 37: driver = 0; break;
        default: break;
    }
    UI_SetMemCardAction(kFindMidRoundSaveAction, Param(2, driver, gm, 1), &CheckForMidRoundSaveGameModesCB);
}

void UIMainMenu::NotifyExit() {
    // The demo flag is tested first because it also needs the front end's audio shut down. A round
    // or the club house leaves by the fade alone, and other modes go through FE_ExitUI.
    if (gg.demo != 0) {
        gUIManager.exitWithFade = 1;
        Gaud_ExitFE();
    } else if (InRoundOrClubHouse()) {
        gUIManager.exitWithFade = 1;
    } else {
        FE_ExitUI();
    }
}

// ---- the logo ----------------------------------------------------------------------------------------------

void UIMainMenu::RotateLilLogoThread() {
    // Advances the logo by one step per call. The kick is added to the angle and then shrinks by
    // 0.35 towards zero: a kick of 1.0 adds 1.0, 0.65 and 0.30, and the remaining -0.05 is within
    // 0.1 of zero and is set to 0.
    if (mLogoKick != 0.0f) {
        mLogoAngle += mLogoKick;
        if (mLogoKick > 0.0f) mLogoKick -= 0.35f;
        else mLogoKick += 0.35f;
    }
    if (mLogoKick > -0.1f && mLogoKick < 0.1f) mLogoKick = 0.0f;
    // Past five full turns the angle is brought back by 1800 degrees, which leaves the drawn
    // position unchanged, and the spin changes direction. At 1803 without a kick the angle becomes
    // 3 before the reversed spin is added.
    if (mLogoAngle > 1800.0f) {
        mLogoAngle = mLogoAngle - 1800.0f + mLogoKick;
        mLogoSpin = -mLogoSpin;
    } else if (mLogoAngle < -1800.0f) {
        mLogoAngle = 1800.0f + mLogoAngle + mLogoKick;
        mLogoSpin = -mLogoSpin;
    }
    mLogoAngle += mLogoSpin;
    Movie().SetFloat("iTbox.logo.ring._rotation", mLogoAngle);
}

ZifThreadReturnValue UIMainMenu::RotateLilLogoThread_func(IZifSubscriberBase*) {
    gUIMainMenu.RotateLilLogoThread();
    return 0;
}

// ---- play now ----------------------------------------------------------------------------------------------

namespace {

// The offset counts bytes into the quick-play block, which holds its numbers in big-endian order.
// Reading or writing it without these helpers would give swapped values on a little-endian
// machine.
float QuickFloat(uint32_t at) { return LoadBig<float>(gg.options.quickPlay + at); }
void SetQuickFloat(uint32_t at, float v) { StoreBig<float>(gg.options.quickPlay + at, v); }
int32_t QuickWord(uint32_t at) { return LoadBig<int32_t>(gg.options.quickPlay + at); }
constexpr uint32_t kQuickPlaySeason = 0x1C;
// The play-now settings that no option row edits keep the block's spare bytes after the mulligan byte
// (zero in a fresh block and in every settings file written so far).
constexpr uint32_t kQuickPlayReactiveProofing = 0x3D;  // byte: reactive proofing on
constexpr uint32_t kQuickPlayExpert = 0x3E;            // byte: expert mode on
constexpr uint32_t kQuickPlayProofingLevel = 0x40;     // word: the proofing level
constexpr uint32_t kQuickPlayWeather = 0x44;           // word: 2 the alternative weather

// The active controller becomes the front end's and player 0's controller (computer play without one).
void TakeActiveController() {
    // The front end gets the listener's raw value, which may be -1. Player 0's value depends on
    // the override: with it set the raw value is kept, without it -1 becomes 9. The in-use table
    // is written after a 0 to 8 test, as the raw value can be negative.
    const int32_t c = ZifControllerListener::GetActiveController();
    FE_GlobalData.controller[0] = static_cast<int8_t>(c);
    if (FE_manager != nullptr && FE_manager->controllerOverride != 0) {
        gg.controller[0] = c;
        if (c >= 0 && c < 9) gUIManager.controllerInUse[c] = 1;
    } else if (c == -1 || c == kNoController) {
        gg.controller[0] = kNoController;
    } else {
        gg.controller[0] = c;
        if (c >= 0 && c < 9) gUIManager.controllerInUse[c] = 1;
    }
}

// A stored percentage setting: the fraction truncated to whole percent, written back to both values.
float WholePercent(uint32_t at) {
    // The cast drops the fraction: 0.505 becomes 50 percent and is stored back as 0.50. Writing it
    // back keeps the saved setting equal to the value the round is played with.
    const int32_t percent = static_cast<int32_t>(100.0f * QuickFloat(at));
    const float f = static_cast<float>(percent) / 100.0f;
    SetQuickFloat(at, f);
    return f;
}

}  // namespace

void UIMainMenu::NotifyPlayNow() {
    // A stored round of any of the four players stops the start, because a multiplayer round could
    // replace it. When none is found, result 1 tells NotifyPlayNowCB to go on.
    for (int32_t p = 0; p < 4; ++p)
        if (HasMidRoundSave(p)) {
            AskLoseProgress(&sNotifyPlayNow_ClearMidRoundSave1, &sNotifyPlayNow_GoAway);
            return;
        }
    NotifyPlayNowCB(1);
}

void NotifyPlayNowCB_ShowProfileDone() {
    // Returns from the profile screen into the same entry. If a live round is held, the storage
    // manager's condition is set first, and the rerun then meets the stored-round question again
    // if the round belongs to one of the four players.
    const MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
    if (s != nullptr && s->hole > 0 && s->gameModeId.get() != -1 && gMemCardMgr != nullptr)
        gMemCardMgr->m_eCondition = 4;
    gUIMainMenu.NotifyPlayNow();
}

namespace {
// Player 0's character style word for a play-now round: the created golfer's from profile 0, else the
// fixed word of a roster golfer.
constexpr uint32_t kPlayNowRosterStyleWord = 44563524u;
void SetPlayNowStyleWord(Golfer_t golfer) {
    const UserInfo* profile = golfer >= kCreatedGolfer ? GetUserInfo(0) : nullptr;
    gg.characterStyleWord[0] = profile != nullptr ? profile->mGolferData.characterStyle : kPlayNowRosterStyleWord;
}
}  // namespace

void UIMainMenu::NotifyPlayNowCB(int32_t result) {
    // Results 1, 2 and 3 mean start, resume and choose a profile; anything else ends here without
    // a change.
    if (result == 2) {
        ImplementMidRoundSaveOpts();
        return;
    }
    if (result == 3) {
        gUILoadProfile.ShowLoadProfile(&NotifyPlayNowCB_ShowProfileDone, 0, 7);
        return;
    }
    if (result != 1) return;
    // Play now takes two passes. The first opens the options screen and returns; a later call that
    // finds mStartRequested set goes on to start the round.
    if (gUIOptions.mStartRequested == 0) {
        gUIOptions.ShowQuickPlayOptions();
        return;
    }
    UserManager* users = USERMgr();
    UserInfo* current = users->GetCurrentUserInfo();
    // With no profile present for the current player, the first present slot is bound to player 0.
    // If all slots are empty nothing changes, and the code below falls back to a guest.
    if (current == nullptr || current->mPresent == 0)
        for (int32_t slot = 0; slot < UserManager::kNumSlots; ++slot) {
            const UserInfo* u = users->GetUserInfoSlot(slot, 0);
            if (u != nullptr && u->mPresent != 0) {
                users->PutLoadedUserIntoSlot(0, slot);
                break;
            }
        }
    // A settings file can hold any player count; one outside 1 to 4 plays as one player.
    int32_t count = static_cast<int8_t>(gg.options.quickPlay[kQuickPlayNumPlayers]);
    if (count < 1 || count > 4) {
        Diag_Printf("main menu: play-now player count %d is not 1 to 4; one player plays", count);
        count = 1;
    }
    // The block keeps one game mode per player count, four bytes apart, so three players read the
    // word 8 bytes past the first. This depends on the count having been forced into 1 to 4 above.
    const int32_t mode = QuickWord(kQuickPlayGameMode + 4 * static_cast<uint32_t>(count - 1));
    GM_SetModeType(mode);
    GameMgr()->SetSplitScreen(0);
    Golfer_t golfer = QuickWord(kQuickPlayGolfer);
    int32_t driver = GM_DRIVER_QUICKPLAY;
    if (mode == 23) driver = GM_DRIVER_TOUR;
    else if (mode == 24) driver = GM_DRIVER_RTE;
    else if (mode == 28) driver = GM_DRIVER_CHALLENGE;
    // Tour, realtime and challenge modes are played by the created golfer. The choice is written
    // into the settings as well, so a roster golfer picked earlier is replaced there too.
    if (driver != GM_DRIVER_QUICKPLAY) {
        golfer = kCreatedGolfer;
        StoreBig<int32_t>(gg.options.quickPlay + kQuickPlayGolfer, golfer);
    }
    CreateDriver(driver);
    // For these modes the calendar takes over, so the quick-play conditions are not applied and
    // StartPlayNow is not called.
    if (mode == 23 || mode == 24) {
        gUICalendar.Show();
        return;
    }
    // The character screen seats the players and calls StartPlayNow when done, so the
    // single-player set-up below must not run as well.
    if (count > 1) {
        gUICharacterSel.mQuickPlayAllGolfers = 1;
        gUICharacterSel.ShowOutOfFlow(count, 0, &StartPlayNow, nullptr, 0);
        return;
    }
    RoundPlayers& round = users->GetRoundPlayers();
    SingleRoundPlayer* first = round.GetSingleRoundPlayer(0);
    // A roster golfer plays as a guest. The valid profiles are moved back, and the current profile
    // is fetched again after the pointers are set for the round, so the valid mark lands on the
    // profile the round uses.
    if (golfer < kCreatedGolfer) {
        users->PushValidUsersToBackOfMgr();
        round.SetNumPlayers(1);
        if (first != nullptr) first->mIsGuest = 1;
        users->RepointUserInfoPointersForRound(1);
        if (UserInfo* u = users->GetCurrentUserInfo()) u->mValid = 1;
        if (GameMgr()->DEPRECATED_GetGameModeID() == 5 && FE_manager != nullptr) FE_manager->mode5Setup = 1;
        GLOBALS_setPlayers(golfer, 0);
        SetPlayNowStyleWord(golfer);
        TakeActiveController();
        GLOBALS_SetSwingStyleOfPlayer(GLOBALS_GetGlobalSwingStyle(), 0);
        GLOBALS_SetPuttStyleOfPlayer(GLOBALS_GetGlobalPuttStyle(), 0);
    } else {
        round.SetNumPlayers(1);
        UserInfo* u = users->GetCurrentUserInfo();
        // The created golfer needs a present profile. Without one the round falls back to golfer 0
        // as a guest instead of failing, and no name or player index is taken over.
        const bool loaded = u != nullptr && u->mPresent != 0;
        if (first != nullptr) {
            first->mIsGuest = loaded ? 0 : 1;
            if (loaded) {
                first->SetUserName(u->GetUserName());
                first->SetPlayerIndex(0);
            }
        }
        golfer = loaded ? kCreatedGolfer : 0;
        users->RepointUserInfoPointersForRound(1);
        if (GameMgr()->DEPRECATED_GetGameModeID() == 5 && FE_manager != nullptr) FE_manager->mode5Setup = 1;
        GLOBALS_setPlayers(golfer, 0);
        SetPlayNowStyleWord(golfer);
        if (u != nullptr) u->mValid = 1;
        // The created golfer swings and putts as its profile chose (the global styles without a profile).
        GLOBALS_SetSwingStyleOfPlayer(u != nullptr ? u->mSwingMechanic : GLOBALS_GetGlobalSwingStyle(), 0);
        GLOBALS_SetPuttStyleOfPlayer(u != nullptr ? u->mPuttMechanic : GLOBALS_GetGlobalPuttStyle(), 0);
        TakeActiveController();
    }
    StartPlayNow();
}

// Copies the quick-play block into the live round settings and opens the loading screen. It
// expects the game mode, driver and players to be set already, since it selects holes on the
// current mode and asks for its id. Both the single-player path and the character screen end here.
void StartPlayNow() {
    gg.options.greenSpeed = QuickFloat(kQuickPlayConditions + 4 * COND_GREEN_SPEED);
    gg.options.greenHardness = QuickFloat(kQuickPlayConditions + 4 * COND_GREEN_HARDNESS);
    gg.options.fairwaySpeed = QuickFloat(kQuickPlayConditions + 4 * COND_FAIRWAY_SPEED);
    gg.options.roughLength = QuickFloat(kQuickPlayConditions + 4 * COND_ROUGH_LENGTH);
    IGameData* data = GameMgr()->GetGameData();
    data->SetCurrentCourse(QuickWord(kQuickPlayCourse));
    const int32_t holes = QuickWord(kQuickPlayHoleSelection);
    if (GameModeBase* base = GameMgr()->GetGameMode()) {
        if (holes != 0) {
            base->SelectHoleSet(holes);
        } else if (base->GetNumberHolesToPlay() == 0) {
            // A hole selection of 0 keeps the mode's own selection; a mode that has none would play its
            // first hole as a round of no holes (its score off the card, every round bonus met by the
            // empty round), so the setting's start-up value, all 18 holes, is taken instead.
            Diag_Printf("play now: the hole selection is 0 and the game mode selects no hole; all 18 are played");
            base->SelectHoleSet(1);
        }
    }
    FE_GlobalData.cpuPlayer[0] = 0;
    // Reduced to two cases: 2 stays 2 and everything else plays as 0.
    gg.options.weather = QuickWord(kQuickPlayWeather) == 2 ? 2 : 0;
    const int32_t setting = QuickWord(kQuickPlayTee);
    // Mode 13 forces tee 0. Otherwise a setting from 0 to 3 is used as it stands and anything else
    // gives 2, so a stored 5 plays from tee 2. All four players receive the same tee.
    const int32_t tee = GameMgr()->DEPRECATED_GetGameModeID() == 13 ? 0 : setting >= 0 && setting <= 3 ? setting : 2;
    for (int32_t p = 0; p < 4; ++p) gg.teeColour[p] = tee;
    gg.pin = static_cast<int8_t>(gg.options.quickPlay[kQuickPlayPin]);
    // The raw fractions copied above for hardness, rough and fairway are replaced by whole
    // percentages, and the physics gets the same rounded values. Green speed is not rounded.
    gg.options.greenHardness = WholePercent(kQuickPlayConditions + 4 * COND_GREEN_HARDNESS);
    Physics_SetGreenHardnessPercent(gg.options.greenHardness);
    gg.options.roughLength = WholePercent(kQuickPlayConditions + 4 * COND_ROUGH_LENGTH);
    Physics_SetRoughLengthPercent(gg.options.roughLength);
    gg.options.fairwaySpeed = WholePercent(kQuickPlayConditions + 4 * COND_FAIRWAY_SPEED);
    Physics_SetFairwaySpeedPercent(gg.options.fairwaySpeed);
    gg.gameFlags |= 0x00800000u;
    gg.options.season = QuickWord(kQuickPlaySeason);
    data->SetReactiveKorvoProofing(gg.options.quickPlay[kQuickPlayReactiveProofing] != 0 ? 1 : 0);
    data->SetKorvoProofingLevel(static_cast<uint32_t>(QuickWord(kQuickPlayProofingLevel)));
    data->SetMulliganType(gg.options.quickPlay[kQuickPlayMulligan] != 0 ? 1 : 0);
    GLOBALS_SetExpertMode(gg.options.quickPlay[kQuickPlayExpert] != 0 ? 1 : 0);
    gUICursor.Hide();
    UI_ComponentManager::ShowLoadingScreen(19);
}

// ---- the save check and the re-entry steps -------------------------------------------------------------

namespace {
// Called when a profile has been written. It runs the check again, so profiles that still need
// saving are handled one after another until the user manager reports none.
void StartSaveGameSequenceMemCardCB(int32_t) { gUIMainMenu.CheckToSeeIfGameSaveNeeded(); }
void ResetCurrentUserCheckForSaveAgainCB() {
    // The player declined to keep the new user: its profile is reset before the check is repeated,
    // because otherwise the same question would come back.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo()) u->ResetUserInfo(0, 1);
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
}
void StartCreateNewUserFromGame() {
    gUIFaceMold.mNewUser = 1;
    gUIFaceMold.Show(0);
}
}  // namespace

void UIMainMenu::CheckToSeeIfGameSaveNeeded() {
    GameModeDriverManager* drivers = GMDriverMgr();
    // In playoffs mode the played data sits in the temporary profile. It is copied back first,
    // even when no save follows, so that the real profile is complete before it can be written.
    if (drivers->IsInFantasyVantuMode())
        if (UserInfo* u = USERMgr()->GetCurrentUserInfo()) u->StoreVantuFantasyDataFromTempUserInfoOne();
    // A reference, so the reset of target 11 below changes the global value.
    // CheckForNewSponsors_func also sets the global for the length of a call to steer this test.
    int32_t& target = FE_GlobalData.returnTarget;
    bool wanted = true;
    if (FE_GlobalData.returnFromDemo != 0) {
        // Nothing was played to save: the attract demo's round is not offered, and the next round is.
        FE_GlobalData.returnFromDemo = 0;
        wanted = false;
    } else if (FE_GlobalData.noSave != 0) wanted = false;
    else if (target == 28 && gUIKorvoChallenge.mSkipSave != 0) {
        gUIKorvoChallenge.mSkipSave = 0;
        wanted = false;
    } else if (target == 49) wanted = false;
    else if (target == 28) {
        // For target 28 a save is wanted after a sponsor popup, which sets this flag. Clearing it
        // here allows one save per popup.
        if (mSponsorSavePending != 0) mSponsorSavePending = 0;
        else wanted = false;
    } else if (target == 11) {
        target = 0;
        wanted = false;
    }
    UserManager* users = USERMgr();
    const UserInfo* current = users->GetCurrentUserInfo();
    if (current == nullptr || current->mPresent == 0) wanted = false;
    // Having nothing to save counts as finished: the flag is set all the same, because
    // WaitForSavePlayerStuff_func would otherwise never let its sequence go on. The pending marks
    // are dropped so they do not trigger a later save.
    if (!wanted) {
        mPlayersSaved = 1;
        users->ClearNeedToSaveStates();
        return;
    }
    // Goes through the profiles one per call. 0 ends the chain, 1 asks about a user that has no
    // saved profile yet, and 2 starts a write whose callback comes back to this method.
    // mPlayersSaved stays unset until the chain ends.
    switch (users->SaveUserAfterGameCompletion()) {
        case 0: mPlayersSaved = 1; break;
        case 1: {
            // Static so that the text is still there after this function returns, while the popup
            // is open. The user's name is put in place of the <plr> token after the localized text
            // is copied.
            static char question[256];
            std::snprintf(question, sizeof question, "%s", Locale_GetString("UI_SaveNewUser"));
            Locale_SubstToken(question, sizeof question, "<plr>", "%s", users->GetCurrentUserInfo()->GetUserName());
            gUIMemCardMenuPopup.ShowQueryPopup(question, "UI_Yes", &StartCreateNewUserFromGame, "UI_No",
                                               &ResetCurrentUserCheckForSaveAgainCB, nullptr, nullptr, nullptr,
                                               nullptr, 0);
            break;
        }
        case 2: UI_SetMemCardAction(kSaveProfileAction, Param(1, 0), &StartSaveGameSequenceMemCardCB); break;
        default: break;
    }
}

void UIMainMenu_CheckRewardsCompletionCB(int32_t) { gUIMainMenu.mRewardsChecked = 1; }
void UIMainMenu_SaveMidRoundSaveToCardCompletionCB(int32_t result) { gUIMainMenu.mStoreResult = result; }

TZifSequenceStatus UIMainMenu::CheckForSaveAndNewPlayer_func(IZifSubscriberBase*, bool, void*) {
    // Cleared before the check starts, so reopening the menu from one of its popups does not queue
    // the check a second time.
    gUIMainMenu.mSaveCheckPending = 0;
    gUIMainMenu.CheckToSeeIfGameSaveNeeded();
    return kZifSequenceNextPass;
}

TZifSequenceStatus UIMainMenu::CheckForOldSaveGames_func(IZifSubscriberBase*, bool, void*) {
    UIMainMenu& m = gUIMainMenu;
    // Waits for two things: the rewards callback and the closing of the storage browser. Polling
    // both avoids depending on which finishes first. After that the intro video, if wanted, is
    // started as not skippable and the title screen is called up.
    if (m.mRewardsChecked == 0 || (gUIMemCardBrowsePopup.mState & ZifScreenSubscriber::kClosed) == 0)
        return kZifSequenceNotFinished;
    if (FE_GlobalData.introVideo != 0) m.PlayVideo(GLOBALS_IsWidescreenEnabled() ? "QVS_16x9AN_ntsc" : "qvs", 0);
    Movie().Call("ShowScreen", nullptr, "titl");
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMainMenu::SavedGameSponsorship_func(IZifSubscriberBase*, bool firstCall, void*) {
    UIMainMenu& m = gUIMainMenu;
    if (firstCall) {
        // Rewards a player whose storage holds an earlier save but not a current one. Both marks
        // are cleared at once so the reward is given a single time.
        if (sFoundPrevQZSave != 0 && sFoundQZ07Save == 0) {
            sFoundPrevQZSave = 0;
            sFoundQZ07Save = 0;
            int32_t startBonus = 0, perRound = 0;
            int16_t sponsor = 0;
            // The bonus amounts come from tour functions, so a tour driver is created first and
            // the driver manager is set up again afterwards. If no driver results, the amounts
            // stay 0 and the popup is still shown.
            CreateDriver(GM_DRIVER_TOUR);
            if (GMDriverMgr()->GetGameModeDriver() != nullptr) {
                UserInfo::SetupRewardSponsorship(FE_AllowedSponsors[Misc_RandFunc(RANDOM_GAME) % 25]);
                sponsor = UserInfo::GetRewardSponsorshipSponsor();
                startBonus = GM_VkaTour_GetSponsorshipStartCashBonus(0);
                perRound = GM_VkaTour_GetSponsorshipCashBonusPerRound(0);
                GMDriverMgr()->Init();
            }
            FE_GlobalData.startBonus = startBonus;
            UserInfo::SetOldUserLoaded(1);
            if (UserInfo* u = GetUserInfo(0)) {
                u->SetUserFlag(USERFLAG_OLD_USER, 1);
                u->AddUserMoney(static_cast<unsigned long>(startBonus));
            }
            gUISponsorPopup.ShowVkaSponsorPopup(sponsor, startBonus, perRound, 1, 1);
            return kZifSequenceNotFinished;
        }
        // With no reward to show, the step raises the closed flag itself and passes straight
        // through. Otherwise it waits for the popup to raise it. The flag is lowered on leaving so
        // that the next opening starts afresh.
        m.mSponsorPopupClosed = 1;
    }
    if (m.mSponsorPopupClosed == 0) return kZifSequenceNotFinished;
    m.mSponsorPopupClosed = 0;
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMainMenu::StartMenusFirstTimeSequence_func(IZifSubscriberBase*, bool, void*) {
    Movie().Call("SetWiiPlatform", "iMainMenu");
    Movie().Call("StartMenus", "iMainMenu");
    const Confidence* confidence = GetUserConfidence(0);
    if (confidence != nullptr && confidence->newTrainingEvent != 0) Movie().Call("ShowNewEventChiron", "_root.iTbox");
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMainMenu::CheckForMidRoundSaveToStore_func(IZifSubscriberBase*, bool firstCall, void*) {
    UIMainMenu& m = gUIMainMenu;
    if (firstCall) {
        // Marked as pending before the write begins, since the callback overwrites this field with
        // the result. Later calls of the step simply wait until the value differs from
        // kStorePending.
        m.mStoreResult = kStorePending;
        for (int32_t p = 0; p < 4; ++p)
            if (HasUnstoredMidRoundSave(p)) {
                const MIDROUND_SAVE_t* s = USERMgr()->GetMidRoundSave();
                UI_SetMemCardAction(kWriteMidRoundAction, Param(2, s->driverType.get(), s->gameModeId.get(), 1),
                                    &UIMainMenu_SaveMidRoundSaveToCardCompletionCB);
                return kZifSequenceNotFinished;
            }
        // Reached when no unwritten round is left by the time the step runs. The ordinary save
        // check takes its place and the menu is shown.
        m.CheckToSeeIfGameSaveNeeded();
        m.Show();
        return kZifSequenceAtOnce;
    }
    if (m.mStoreResult == kStorePending) return kZifSequenceNotFinished;
    // A result of -1 goes back into the stored round instead of the menu. Other results show the
    // menu, whatever became of the write.
    if (m.mStoreResult == -1) {
        m.ImplementMidRoundSaveOpts();
        return kZifSequenceAtOnce;
    }
    m.Show();
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMainMenu::CheckForNewSponsors_func(IZifSubscriberBase*, bool firstCall, void*) {
    if (!firstCall) return kZifSequenceAtOnce;
    UIMainMenu& m = gUIMainMenu;
    // The sponsor test needs the tour driver, so one is created when another type is active. If
    // that fails the step ends without looking for sponsors.
    if (GMDriverMgr()->GetGameModeDriverType() != GM_DRIVER_TOUR) {
        CreateDriver(GM_DRIVER_TOUR);
        if (GMDriverMgr()->GetGameModeDriver() == nullptr) return kZifSequenceAtOnce;
    }
    int sponsor = 0, startBonus = 0, perRound = 0;
    if (GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, &startBonus, &perRound) != 0) {
        // Lets the following save check through for target 28, as the player's sponsor data has
        // just changed.
        m.mSponsorSavePending = 1;
        gUISponsorPopup.ShowVkaSponsorPopup(sponsor, startBonus, perRound, 0, 0);
        return kZifSequenceAtOnce;
    }
    gUISponsorPopup.Hide();
    if (gUISponsorPopup.mSavedTarget == 23) {
        // The slot is remembered before the save steps because they may work through other
        // profiles; the calendar step then binds player 0 to this slot again. mPlayersSaved is
        // lowered before the steps are queued, as an old value would let the wait pass at once.
        m.mCalendarUserSlot = USERMgr()->LookUpPlayerSlot(USERMgr()->GetCurrentPlayer());
        m.mPlayersSaved = 0;
        m.mSequence.AddSequenceFunc(m.Handle(), &CheckForSaveAndNewPlayer_func, nullptr);
        m.mSequence.AddSequenceFunc(m.Handle(), &WaitForSavePlayerStuff_func, nullptr);
        m.mSequence.AddSequenceFunc(m.Handle(), &VKAToCalendarLaunchCalendar_func, nullptr);
        return kZifSequenceAtOnce;
    }
    GMDriverMgr()->Init();
    // The save check decides by the return target, which was cleared when the menu opened. The
    // saved one is put back for this call and the present value restored after it.
    const int32_t remembered = FE_GlobalData.returnTarget;
    FE_GlobalData.returnTarget = gUISponsorPopup.mSavedTarget;
    m.CheckToSeeIfGameSaveNeeded();
    FE_GlobalData.returnTarget = remembered;
    m.mWm = 1;
    Movie().Call("StartMenus", "iMainMenu");
    return kZifSequenceAtOnce;
}

TZifSequenceStatus UIMainMenu::WaitForSavePlayerStuff_func(IZifSubscriberBase*, bool, void*) {
    return gUIMainMenu.mPlayersSaved != 0 ? kZifSequenceAtOnce : kZifSequenceNotFinished;
}

TZifSequenceStatus UIMainMenu::VKAToCalendarLaunchCalendar_func(IZifSubscriberBase*, bool, void*) {
    USERMgr()->PutLoadedUserIntoSlot(0, gUIMainMenu.mCalendarUserSlot);
    gUICalendar.m_openedFromMainMenu = 1;
    gUICalendar.Show();
    return kZifSequenceNextPass;
}

TZifSequenceStatus UIMainMenu::InGameToKorvoChallenge_func(IZifSubscriberBase*, bool, void*) {
    gUIKorvoChallenge.mReturnToMainMenu = 1;
    gUIKorvoChallenge.Show();
    return kZifSequenceNextPass;
}
TZifSequenceStatus UIMainMenu::GotoToCreditsLaunchCredits_func(IZifSubscriberBase*, bool, void*) {
    gUICredits.mReturnToMainMenu = 1;
    gUICredits.Show();
    return kZifSequenceNextPass;
}
TZifSequenceStatus UIMainMenu::GotoToResumeLaunchResume_func(IZifSubscriberBase*, bool, void*) {
    gUIMyTour_Resume.mReturnToCareer = 1;
    gUIMyTour_Resume.Show();
    return kZifSequenceNextPass;
}
TZifSequenceStatus UIMainMenu::GotoToSkillsLaunchSkills_func(IZifSubscriberBase*, bool, void*) {
    gUIFaceMold.mStartPos = 1;
    gUIFaceMold.mEntryKind = 1;
    gUIFaceMold.Show(3);
    return kZifSequenceNextPass;
}
TZifSequenceStatus UIMainMenu::RivalToProShopLaunchProShop_func(IZifSubscriberBase*, bool, void*) {
    gUIFaceMold.mStartPos = 1;
    gUIFaceMold.mEntryKind = 1;
    gUIFaceMold.Show(1);
    return kZifSequenceNextPass;
}
TZifSequenceStatus UIMainMenu::WorldTourToTeamFaceLaunch_func(IZifSubscriberBase*, bool, void*) {
    return kZifSequenceNextPass;
}

// ---- the game-mode selection and the mode starters ----------------------------------------------------

void UIMainMenu::ImplementGameModeSelection() {
    const int32_t gm = mEntries[kGm];
    // The mode is set before any driver or screen is opened, so the code they run sees the new
    // mode. Most cases continue through a callback once a profile or team has been chosen.
    GM_SetModeType(gm);
    GameMgr()->SetSplitScreen(0);
    switch (gm) {
        case 11: UIMainMenu_StartTutorial(); break;
        case 12: gUIEliminationTeamSelect.Show(&StartEliminationMode); break;
        case 23:
            CreateDriver(GM_DRIVER_TOUR);
            gUICalendar.Show();
            break;
        // Option 39 is the usual 7 plus bit 32; the playoffs case passes 99, which is 3 plus bits
        // 32 and 64.
        case 24: gUILoadProfile.ShowLoadProfile(&StartRealtimeMode, 0, 39); break;
        case 28: break;
        case 34:
        case 38:
        case 39:
        case 40: gUILoadProfile.ShowLoadProfile(&StartKorvoChallengeMode, 0, 7); break;
        case 35: gUILoadProfile.ShowLoadProfile(&StartTrainingEventsMode, 0, 7); break;
        case 37: gUILoadProfile.ShowLoadProfile(&StartVKATourLevelVantu, 0, 99); break;
        default: {
            CreateDriver(GM_DRIVER_QUICKPLAY);
            const IGameData* data = GameMgr()->GetGameData();
            const int32_t minimum = data->GetMinGolfers();
            // There is nothing to choose when the least and greatest player counts agree or the
            // least is already 4, so golfer selection opens directly. Otherwise the count menu
            // gets the least value and 5 minus it: a minimum of 2 passes 2 and 3, for 2, 3 and 4
            // players.
            if (data->maxGolfers == minimum || minimum == 4) {
                gUICharacterSel.mNp = minimum;
                gUICharacterSel.Show();
            } else {
                Movie().Call("ShowControllerHelpText", "_root.iTbox", "vtsp");
                gUICharSelectNumGolfers.OpenMenu(minimum, 5 - minimum, &gUIOptions.mNumPlayersOptResponseHandler);
            }
            break;
        }
    }
}

void StartRealtimeMode() {
    CreateDriver(GM_DRIVER_RTE);
    gUICalendar.Show();
}
// Team select has already shown course select; the driver seats the first match from the two lineups.
void StartEliminationMode() {
    // The driver has to exist before its event can start. The pointer is cast after QueryInterface
    // confirms the type; otherwise no event is started.
    CreateDriver(GM_DRIVER_ELIMINATION);
    GameModeDriver* driver = GMDriverMgr()->GetGameModeDriver();
    void* out = nullptr;
    if (driver != nullptr && driver->QueryInterface(GM_DRIVER_ELIMINATION, out) && out != nullptr)
        static_cast<GameModeDriverElimination*>(out)->StartEvent();
}
void StartTrainingEventsMode() {
    CreateDriver(GM_DRIVER_TRAINING);
    gUITrainingEvents.Show();
}
void StartKorvoChallengeMode() {
    // A profile that has never been on the board (no current event stored yet) sees the challenge's
    // introduction movie first.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo(); u != nullptr && *u->GetKorvoChallengeData() == -1) {
        GUI_QueUIMessageMessage(7, 6, 0, 0);
        EV_vManageEndOfHoleVideos();
    }
    CreateDriver(GM_DRIVER_CHALLENGE);
    gUIKorvoChallenge.Show();
}
void UIMainMenu_CheckForMidRoundSave_VkaTour() {
    // Searches for a stored tour round first. 1 leads to the profile screen with option 103, which
    // is 7 plus bits 32 and 64, and 2 resumes the round.
    UI_SetMemCardAction(UIMainMenu::kFindMidRoundSaveAction, Param(2, 0, 0, 1), [](int32_t result) {
        if (result == 1) gUILoadProfile.ShowLoadProfile(&MainMenu_StartVKATourLevel3, 0, 103);
        else if (result == 2) gUIMainMenu.ImplementMidRoundSaveOpts();
    });
}
void MainMenu_StartVKATourLevel3() { ShowVKATourSettings(); }
void ShowVKATourSettings() {
    // The tour options are asked once per season: when the season records that they were chosen,
    // the apartment opens directly. A profile without a season sees the options.
    UserInfo* u = USERMgr()->GetCurrentUserInfo();
    SeasonInfo* season = u != nullptr ? u->GetSeasonInfo() : nullptr;
    if (season != nullptr && season->GetHaveUserSettingsBeenChosen() != 0) {
        ShowVKATourApartment();
        return;
    }
    UIMenuToggle& t = gUIMenuToggle;
    t.mTitle = Locale_GetString("UI_VKATourOpt");
    t.mArrowText = "myVKAOptArray";
    t.mMode = 6;
    t.mSaveOnAccept = 0;
    t.mChanged = 0;
    t.mVisibleRows = 10;
    t.ShowMenu(&gUIOptions.mVKAOptResponseHandler, gVKAOptArray, 3, 36, kMenuAllocCopy);
    Movie().Call("ShowControllerHelpText", "_root.iTbox", "vtsp");
}
// "Edit a golfer": the profile chosen on the profile screen shows its created golfer in the viewer, and the
// golfer level opens again over the menus so its entries (pro shop, bag, ...) work on that profile.
void PostLoadProfileGotoFaceMold() {
    FE_ToggleCrapPlayer();
    Movie().Call("DoFaceMoldLevel2", "iMainMenu");
}
void ShowVKATourApartment() {
    // Marks the options as chosen on entering the apartment, which is what makes
    // ShowVKATourSettings skip them from then on.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo())
        if (SeasonInfo* season = u->GetSeasonInfo()) season->SetHaveUserSettingsBeenChosen(1);
    FE_ToggleCrapPlayer();
    CreateDriver(GM_DRIVER_TOUR);
    gUIVkaTourApartment.Show();
}
void StartVKATourLevelVantu() {
    UserInfo* user = USERMgr()->GetCurrentUserInfo();
    SeasonInfo* own = user != nullptr ? user->GetSeasonInfo() : nullptr;
    UserInfo* temp = USERMgr()->GetTempUserInfoSlot(0);
    // The playoffs run on the temporary profile's season: the profile's season with its points-race data.
    SeasonInfo* season = temp != nullptr ? temp->GetSeasonInfo() : nullptr;
    // Both seasons are needed, the profile's as the source and the temporary one as the copy to
    // play on. The test comes before anything is changed, so a refusal leaves driver and profile
    // as they were.
    if (own == nullptr || season == nullptr) {
        Diag_Printf("main menu: the points-race playoffs need a profile with a season; nothing starts");
        return;
    }
    // Done before the driver is made and before any of the changes below, so those changes go to
    // the copy and the profile's own season keeps its values.
    season->CopySeasonInfo(*own);
    CreateDriver(GM_DRIVER_TOUR);
    void* out = nullptr;
    GameModeDriver* d = GMDriverMgr()->GetGameModeDriver();
    auto* tour = d != nullptr && d->QueryInterface(GM_DRIVER_TOUR, out) ? static_cast<GameModeDriverVKATour*>(out) : nullptr;
    if (tour != nullptr) tour->SetFantasyVantuMode(1);
    // The counterpart of StoreVantuFantasyDataFromTempUserInfoOne in CheckToSeeIfGameSaveNeeded,
    // which brings the data back after play.
    user->MoveVantuFantasyDataToTempUserInfoOne();

    const int32_t event = season->GetEventID();
    const int32_t number = season->GetSeason();
    season->ClearVKAObjectives();
    season->SetMaximumUserEvents(4);
    season->SetMaximumMajorEvents(4);
    season->SetHaveUserSettingsBeenChosen(1);
    season->SetVantuCupEnabled(1);
    season->SetCurrentVKALevel(2);
    for (uint32_t flag : {0x1u, 0x2u, 0x8u, 0x10u, 0x20u, 0x40u, 0x100u, 0x200u}) season->CompleteVKAObjective(flag);

    // Playoffs in progress are recognised by an event from 44 to 50 in season 0 with objective
    // 0x400 still open. They continue where they stood; everything else is set up from the
    // beginning at event 44.
    const bool running = event >= 44 && event <= 50 && number == 0 && !season->IsVKAObjectiveComplete(0x400u);
    if (running) {
        // These events are passed over: a season standing at 47 goes on at 48 from round 0. Other
        // events in the range keep their event and round.
        if (event == 45 || event == 47 || event == 49) {
            season->SetEventID(event + 1);
            season->SetRound(0);
        }
    } else {
        GM_VkaTourSim_ClearSeason(season);
        season->SetSeason(0);
        season->SetEventID(44);
        season->SetRound(0);
        auto* ranking = reinterpret_cast<VkaTourRankingInfo_t*>(season->GetTourRankingInfo());
        // Gives out the starting points. Golfers 0 to 173 get their own id as points, so id 10
        // gets 10; golfer 174 gets half the playoff player count less one, 14 for a count of 30;
        // ids 175 to 177 get none.
        for (int32_t id = 177; id >= 0; --id) {
            if (id < 174) {
                GM_VkaTourSim_SetVantuCupPoints(0, id, static_cast<float>(id));
                GM_VkaTourSim_SetVantuCupQualifier(0, id, 0);
                if (ranking != nullptr) ranking->lead = 178 - id;
            } else if (id == 174) {
                GM_VkaTourSim_SetVantuCupPoints(0, id,
                                                GameModeDriverVKATour::GetNumVantuCupPlayoffSeasonPlayers() / 2 - 1.0f);
            } else {
                GM_VkaTourSim_SetVantuCupPoints(0, id, 0.0f);
            }
        }
        // Mixes the points by swapping pairs among ids 0 to 172. Swapping keeps each value in use
        // once, where drawing new values could repeat some. It has to finish before the points are
        // reassigned for the playoffs.
        for (int32_t i = 0; i < 173; ++i) {
            const int32_t r = static_cast<int32_t>(Misc_RandFunc(RANDOM_COSMETIC) % 173u);
            const float a = GM_VkaTourSim_GetVantuCupPoints(0, r);
            GM_VkaTourSim_SetVantuCupPoints(0, r, GM_VkaTourSim_GetVantuCupPoints(0, i));
            GM_VkaTourSim_SetVantuCupPoints(0, i, a);
        }
        if (tour != nullptr) tour->ReAssignVantuCupPointsForPlayoffs(0);
    }
    // The flag is set before the message is queued, so the welcome is not repeated for a season
    // that already carries it.
    if (season->GetVisitedVantuWelcomePopup() == 0) {
        season->SetVisitedVantuWelcomePopup(1);
        GUI_QueUIMessageMessage(7, 3, 0, 0);
        EV_vManageEndOfHoleVideos();
    }
    gUICalendar.Show();
}

void UIMainMenu_LoadReplayCompletionCB(int32_t) {
    // The callback's own argument is ignored in favour of the storage manager's last error;
    // without a manager the value is -1 and nothing happens. 0 and 1 put the round's profile
    // pointers back, and 3 goes on to play the replay.
    const int32_t result = gMemCardMgr != nullptr ? gMemCardMgr->m_nLastError : -1;
    if (result == 0 || result == 1) {
        USERMgr()->RestoreUserInfoPointersForRound(1);
    } else if (result == 3) {
        // Controller, driver and mode 10 are set before the loading screen opens, so the replay
        // loads under them.
        TakeActiveController();
        CreateDriver(GM_DRIVER_QUICKPLAY);
        GM_SetModeType(10);
        GameMgr()->SetSplitScreen(0);
        UI_ComponentManager::ShowLoadingScreen(-1);
    }
}

// Gives other source files access to the helper, which is local to this one because it sits in an
// unnamed namespace.
void FE_TakeActiveController() { TakeActiveController(); }
