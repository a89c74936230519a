/*
 * Runs the tour hub: the golfer in the apartment, a television text about the last event, and a
 * menu to the calendar, objectives, tour wins and sponsorships. One opening can take two calls of
 * Show: if the created golfer or the clubs are not ready, Show starts a wait thread and returns,
 * and that thread calls Show again once loading is done. The full pass places the golfer, loads
 * the course picture, writes the text and queues UpdateApartment_func, which starts the television
 * countdown and, after it, the repeating reactions. Picture, text and reactions all take their
 * event from GetLastEventId. Hide stops the reactions and resets the shared viewer values.
 */
#include "frontend/UIVkaTourApartment.h"

#include <cmath>
#include <cstdio>
#include <cstring>

#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "career/VkaTourData.h"
#include "career/VkaTourSim.h"
#include "character/Character.h"
#include "character/CharSlider.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/sfstring.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECleanup.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/Preset.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICalendar.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UIVkaTourObjectives.h"
#include "game/CourseTable.h"
#include "platform/base/Diag.h"
#include "ui/UIHelpers.h"
#include "frontend/UIMyTourSponsorships.h"
#include "ui/UI_ComponentManager.h"

// Maps a tour level and a menu position to the kind of entry there. At level 0 the input code
// offers just the first three positions, so the last column of that row is not reached by buttons
// or pointer.
const int32_t VKA_MenuOrder[UIVkaTourApartment::kLevels][UIVkaTourApartment::kEntries] = {
    {0, 1, 3, 2}, {0, 1, 2, 3}, {2, 0, 1, 3}};

int32_t UIVkaTourApartment::sTvClipDelay = UIVkaTourApartment::kTvClipDelay;
// Counts runs of PlayAnimationThread_func. The first reaction has its own delay; after it the
// thread reloads the counter with kReactionDelay. Being static, the counter keeps its value while
// the screen is closed.
int32_t UIVkaTourApartment::sReactionDelay = UIVkaTourApartment::kFirstReactionDelay;

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kTriangle = 16, kCross = 256;
constexpr float kBestStart = 350.0f;
// The golfer stands further down for a tall golfer and higher for a short one.
constexpr int32_t kTallGolfer = 70, kShortGolfer = 45;
// The level starts: the current event at which each tour level begins.
constexpr int32_t kLevelFirstEvent[UIVkaTourApartment::kLevels] = {0, 3, 1};
// An event number, compared with the result of GetLastEventId: winning this event at level 2 earns
// a television text of its own.
constexpr int32_t kChampionshipFinal = 50;
constexpr int32_t kCompleted = 2;
constexpr int32_t kIdleCameraState = 8;

UserInfo* Profile() {
    return USERMgr() != nullptr ? USERMgr()->GetCurrentUserInfo() : nullptr;
}
SeasonInfo* Season() {
    UserInfo* u = Profile();
    return u != nullptr ? u->GetSeasonInfo() : nullptr;
}
CrAPInfo_t* CreatedGolfer() {
    UserInfo* u = Profile();
    return u != nullptr ? u->GetCrAPInfo() : nullptr;
}
FE_sGolferSlot* ViewerSlot() {
    return FE_gCharRenderMgr != nullptr ? FE_gCharRenderMgr->currentSlot : nullptr;
}
// The viewer shows a created golfer (models 23 and 24).
bool ViewerHoldsCreatedGolfer() {
    const FE_sGolferSlot* slot = ViewerSlot();
    if (slot == nullptr) return false;
    // A model that has been requested counts before the one loaded, so a created golfer still on
    // its way already makes Show wait for it.
    const int32_t model = slot->requestedModel >= 0 ? slot->requestedModel : slot->loadedModel;
    return model == 23 || model == 24;
}
bool ViewerGolferLoaded() {
    const FE_sGolferSlot* slot = ViewerSlot();
    return slot != nullptr && slot->ready != 0;
}
void SetViewerAnimationSpeed(float speed) {
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->animationSpeed = speed;
}
// Both states end the wait: the threads go on as soon as the loader is settling and need not see
// it idle.
bool LoaderDoneOrIdle(int32_t state) {
    return state == FECrAPLoader::kSettling || state == FECrAPLoader::kIdle;
}

// The finishing position of the player in an event of the season.
int32_t FinishIn(int32_t event) {
    const VKATourSeason_EventData* d = VkaTour_EventData(Season(), event);
    return d != nullptr ? d->userFinish.get() : 0;
}
int32_t CurrentEvent() {
    SeasonInfo* s = Season();
    return s != nullptr ? s->GetEventID() : 0;
}
int32_t CurrentLevel() {
    SeasonInfo* s = Season();
    return s != nullptr ? s->GetCurrentVKALevel() : 0;
}
// UpdateTvText tests the same starting events (0, 3 and 1) as plain numbers, so a change to the
// table must be made there too.
bool AtLevelStart(int32_t level, int32_t current) {
    return level >= 0 && level < UIVkaTourApartment::kLevels && current == kLevelFirstEvent[level];
}
// The clip name as the viewer can play it: its own, or with the female set's first letter.
void PlayableClip(const char* name, char* out) {
    char resolved[17];
    const char* r = FE_FemaleFallback(name, resolved);
    sfsnprintf(out, 16, "%s", r != nullptr ? r : "");
}
}  // namespace

bool UIVkaTourApartment::CreditsPicture(const char* shot, char (&out)[64]) {
    out[0] = 0;
    if (shot == nullptr || shot[0] == 0) return false;
    // "_credits" goes before the picture's file extension: after it the name would be no picture's, and
    // the slot, which reads a name up to its first '.', would stream the plain picture instead.
    const char* dot = std::strrchr(shot, '.');
    const char* extension = dot != nullptr ? dot : "";
    const size_t stem = std::strlen(shot) - std::strlen(extension);
    // The joined name may have at most 63 characters, leaving room for the terminator. The suffix
    // takes 8, so a shot name of 55 characters fits and one of 56 is refused, with out left empty.
    if (stem + std::strlen("_credits") + std::strlen(extension) >= sizeof out) return false;
    // Copies the stem without a terminator; the snprintf after it writes the suffix, the extension
    // and the ending zero. For example, "abc.png" becomes "abc_credits.png".
    std::memcpy(out, shot, stem);
    std::snprintf(out + stem, sizeof out - stem, "_credits%s", extension);
    return true;
}

// Checks both indexes before reading the table, so a bad position is logged and leads to the
// calendar instead of reading past the end.
int32_t UIVkaTourApartment::EntryKind(int32_t level, int32_t index) {
    if (level < 0 || level >= kLevels || index < 0 || index >= kEntries) {
        Diag_Printf("tour hub: entry %d at tour level %d is none; the calendar is taken", index, level);
        return kCalendar;
    }
    return VKA_MenuOrder[level][index];
}

const char* UIVkaTourApartment::EntryLabel(int32_t kind) {
    switch (kind) {
        case kObjectives:
            return "UI_StatsObjectives";
        case kTourWins:
            return "UI_TournLeaderboard";
        case kSponsorships:
            return "UI_tponsorships";
        default:
            return "UI_Calndr_trnk";
    }
}

const char* UIVkaTourApartment::ReactionClip(int32_t choice, bool win, int32_t gender) {
    // [gender][win][choice]: each cell its own clip.
    static constexpr const char* kClips[2][2][3] = {
        {{"mrxaPLrx-200", "mrxbPLrx-201", "mrxcPLrx-203"}, {"mrxaPLrx+200", "mrxbPLrx+201", "mrxcPLrx+200"}},
        {{"frxaPLrx-200", "frxbPLrx-201", "frxcPLrx-203"}, {"frxaPLrx+200", "frxbPLrx+201", "frxcPLrx+200"}},
    };
    // A choice outside 0 to 2 falls back to the first clip. The numbers in the clip names follow
    // no single pattern, so they are looked up, not built: choice 2 with a win and gender 0 gives
    // "mrxcPLrx+200".
    const int32_t c = choice >= 0 && choice < 3 ? choice : 0;
    return kClips[gender != 0 ? 1 : 0][win ? 1 : 0][c];
}

// The table is global and takes the addresses of this object's fields. Its "cb" row alone carries
// a callback, which leads to the same NotifyAnimation that the timed thread calls.
UIVkaTourApartment::UIVkaTourApartment() {
    ValueType* t = gFlashAccessibleVariables_UIVkaTourApartment;
    t[0] = ValueType{"ai", &mMenuIndex, kZifVarInt32, {}, {}, 1};
    t[1] = ValueType{"al", &mLevel, kZifVarInt32, {}, {}, 1};
    t[2] = ValueType{"ml", &mMl, kZifVarInt32, {}, {}, 1};
    t[3] = ValueType{"tv", static_cast<IZifStaticCharBuffer*>(&mTvText), kZifVarCharBuffer, {}, {}, 1};
    t[4] = ValueType{"cb", &mAnimationRequest, kZifVarInt32, &NotifyAnimation_func, {}, 1};
}

void UIVkaTourApartment::Init() {
    mStaticTable = gFlashAccessibleVariables_UIVkaTourApartment;
    mStaticCount = kVariables;
    ZifScreenSubscriber::Init();
}

// ---- opening ---------------------------------------------------------------------------------------------

void UIVkaTourApartment::Show() {
    // The golfer's model is still loading. Grouping is saved and switched off here, and the wait
    // thread puts it back after its own call of Show. Nothing of the apartment has been set up yet
    // at this return.
    if (ViewerHoldsCreatedGolfer() && !ViewerGolferLoaded()) {
        mLoadRequested = 0;
        bSaveGroupingState = sbGroupingEnabled;
        sbGroupingEnabled = 0;
        ZifSubscriberVariable::AddThread(Handle(), &FrontLoadCharacterWaitThreadVKA_func, true);
        gUIFMLoading.Show();
        return;
    }
    // The model is there but its clubs have not been loaded for this screen. The longer wait above
    // also loads the clubs and sets mClubsLoaded, so after it this branch is passed over.
    if (ViewerHoldsCreatedGolfer() && mClubsLoaded == 0) {
        mLoadRequested = 0;
        ZifSubscriberVariable::AddThread(Handle(), &FrontLoadEquippedClubsWaitThreadVKA_func, true);
        gUIFMLoading.Show();
        return;
    }
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->viewerMode = 3;
    gUIFMGolfer.Show();
    FE_CrAP_SetCrAPDrawState(-1, -1);
    FE_SetCrAPCameraIdleState(0);
    if (FE_gCharRenderMgr != nullptr) FE_gCharRenderMgr->alternatePlayer = 0;

    // The created golfer's height is its first body slider.
    const CrAPInfo_t* golfer = CreatedGolfer();
    const int32_t height = golfer != nullptr ? golfer->sliders[0] : 50;
    FE_golferPosition[0] = -1.2f;
    // Without a created golfer the height is taken as 50, which gives 0.05. A height of 70 or more
    // gives -0.2 and one below 45 gives 0.3.
    FE_golferPosition[1] = height >= kTallGolfer ? -0.2f : height < kShortGolfer ? 0.3f : 0.05f;
    FE_golferPosition[2] = 0.0f;

    // Comes before the course lookup below, which asks the tour driver for the event and its
    // course.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    SeasonInfo* season = Season();
    const int32_t year = season != nullptr ? season->GetSeason() : 0;
    const int32_t round = season != nullptr ? season->GetRound() : 0;
    // The driver answers with the course's code; the course table is read by its index.
    const uint32_t code =
        vkaModeDriver.GetCourseByEventSeasonRound(vkaModeDriver.GetEventInfo(GetLastEventId()), year, round);
    mCourse = CourseTable::getCourseIndex(code);
    char picture[64];
    const bool pictured = CreditsPicture(CourseTable::getCourseShot(mCourse), picture);
    if (!pictured)
        Diag_Printf("tour hub: the last event's course (table index %d) has no picture; the course card stays empty",
                    static_cast<int>(mCourse));
    char text[128];
    if (pictured) {
        std::snprintf(text, sizeof text, "SlotCS,%s", picture);
        gFrontEndMovie->Command("game_AddToSlot", text);
    }
    // The slot is given its picture before it is streamed, and the movie clip is pointed at the
    // same name afterwards. Hide releases SlotCS again.
    gFrontEndMovie->Command("game_StreamSlot", "SlotCS");
    if (pictured) {
        std::snprintf(text, sizeof text, "/MMnu/MMnu/courseBack/courseStub,%s", picture);
        gFrontEndMovie->Command("game_loadMovie", text);
    }

    mLevel = CurrentLevel();
    UpdateTvText();
    gFrontEndMovie->Call("gotoAndPlay", "iMainMenu", "apartmentHide");
    ZifScreenSubscriber::Show();
    // The calls that fill and reveal the apartment are queued only after the base class has shown
    // the screen.
    mSequence.AddToSequence(Handle(), &UpdateApartment_func, nullptr);
}

// Sends the selection text, help text and menu state before showApartment, so the apartment
// appears already filled. The television countdown starts last.
TZifSequenceStatus UIVkaTourApartment::UpdateApartment_func(IZifSubscriberBase* handle, bool, void*) {
    auto* s = static_cast<UIVkaTourApartment*>(ScreenOf(handle));
    gFrontEndMovie->Call("updateApartmentState", "ivkaa");
    gFrontEndMovie->Call("setSelectionText", "ivkaa", EntryLabel(s->CurrentKind()));
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "vtsp");
    gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_vkaTour");
    gFrontEndMovie->Call("updateMenuItems", "ivkaa");
    gFrontEndMovie->Call("showApartment", "ivkaa");
    ZifSubscriberVariable::AddThread(handle, &PlayTvClipThread_func, true);
    return kZifSequenceAtOnce;
}

// ---- the golfer and its clubs --------------------------------------------------------------------------

int32_t UIVkaTourApartment::RequestEquippedClubsLoad() {
    return FE_RequestEquippedClubsLoad(CreatedGolfer());
}

// Works in three stages over repeated runs: wait for the model, then shape it and request the
// clubs once, then poll the loader. It returns 0 while waiting and 1 when the apartment has been
// shown.
int32_t UIVkaTourApartment::FrontLoadCharacterWaitThreadVKA() {
    if (!ViewerGolferLoaded()) return 0;
    // mLoadRequested keeps this stage from running twice. The body can be shaped only now, because
    // the sliders act on the loaded character's skeleton and skins.
    if (mLoadRequested == 0) {
        FE_sGolferSlot* slot = ViewerSlot();
        TCharacter* character = slot != nullptr ? slot->character : nullptr;
        const CrAPInfo_t* info = CreatedGolfer();
        if (character != nullptr && info != nullptr)
            CharSlider_UpdateCharacterBasedOnSliderValues(character->sliders, character->skeleton,
                                                          character->skins, CrAPInfo_t::kNumSliders,
                                                          info->sliders, &character->faceBlender);
        RequestEquippedClubsLoad();
        mLoadRequested = 1;
        return 0;
    }
    if (!LoaderDoneOrIdle(FECrAPLoader::GetInstance()->Update())) return 0;
    mLoadRequested = 0;
    // Must be set before Show is called, or Show would find the clubs missing and start another
    // wait thread instead of opening.
    mClubsLoaded = 1;
    Show();
    // The loading screen goes only after Show has run, and grouping is restored last, so the whole
    // of Show runs with grouping off.
    gUIFMLoading.Hide();
    sbGroupingEnabled = bSaveGroupingState;
    return 1;
}

int32_t UIVkaTourApartment::FrontLoadCharacterWaitThreadVKA_func(IZifSubscriberBase* handle) {
    return static_cast<UIVkaTourApartment*>(ScreenOf(handle))->FrontLoadCharacterWaitThreadVKA();
}

// The shorter wait for a golfer whose model is already loaded: it requests the clubs on the first
// run and polls the loader from the next one on.
int32_t UIVkaTourApartment::FrontLoadEquippedClubsWaitThreadVKA() {
    if (mLoadRequested == 0) {
        RequestEquippedClubsLoad();
        mLoadRequested = 1;
        return 0;
    }
    if (!LoaderDoneOrIdle(FECrAPLoader::GetInstance()->Update())) return 0;
    mLoadRequested = 0;
    mClubsLoaded = 1;
    Show();
    gUIFMLoading.Hide();
    return 1;
}

int32_t UIVkaTourApartment::FrontLoadEquippedClubsWaitThreadVKA_func(IZifSubscriberBase* handle) {
    return static_cast<UIVkaTourApartment*>(ScreenOf(handle))->FrontLoadEquippedClubsWaitThreadVKA();
}

// ---- the last event and the television ----------------------------------------------------------------

int32_t UIVkaTourApartment::GetLastEventId() {
    SeasonInfo* season = Season();
    if (season == nullptr) return 0;
    const int32_t level = season->GetCurrentVKALevel();
    const int32_t current = season->GetEventID();
    int32_t last = 0;
    for (int32_t slot = 0; slot < current && slot < SeasonRecord::kNumEvents; ++slot) {
        const GM_VkaTour_EventSlot_t* info = vkaModeDriver.GetEventInfo(slot);
        const VKATourSeason_EventData* d = VkaTour_EventData(season, slot);
        if (info != nullptr && d != nullptr && info->tourLevel == level && d->resultState.get() == kCompleted)
            last = slot;
    }
    return last;
}

void UIVkaTourApartment::UpdateTvText() {
    const int32_t last = GetLastEventId();
    const char* eventName = vkaModeDriver.GetName(last);
    const int32_t rank = FinishIn(last);
    const int32_t current = CurrentEvent();
    UserInfo* u = Profile();
    const char* user = u != nullptr ? u->GetUserName() : "";
    mLevel = CurrentLevel();
    // Picks one of three wordings, 0 to 2, for the indexed win and loss texts.
    const int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_COSMETIC) % 3);
    const char* text = nullptr;
    switch (mLevel) {
        case 0:
            text = current == 0 ? Locale_GetString("UI_TvTextAmateurBegan")
                                : Locale_GetStringIndexed(
                                      rank == 1 ? "UI_TvTextAmateurWin_0" : "UI_TvTextAmateurLoss_0", k);
            break;
        case 1:
            text = current == 3 ? Locale_GetString("UI_TvTextRookieBegan")
                                : Locale_GetStringIndexed(
                                      rank == 1 ? "UI_TvTextRookieWin_0" : "UI_TvTextRookieLoss_0", k);
            break;
        case 2:
            // The order of the tests matters: the start of the level comes first, then a win in
            // the final, and only then the general texts. A missing finish is 0 and so reads as a
            // loss.
            if (current == 1)
                text = Locale_GetString("UI_TvTextChampionBegan");
            else if (rank == 1 && last == kChampionshipFinal)
                text = Locale_GetString("UI_TvTextVantuChampion");
            else
                text = Locale_GetStringIndexed(
                    rank == 1 ? "UI_TvTextChampionWin_0" : "UI_TvTextChampionLoss_0", k);
            break;
        default:
            return;  // the television keeps its old text
    }
    char* tv = mTvText.GetBuffer();
    const int32_t size = mTvText.GetBufSize();
    sfsnprintf(tv, static_cast<uint32_t>(size), "%s", text != nullptr ? text : "");
    // The text is copied into the movie's buffer first because the tokens are replaced in place,
    // within the buffer's size. Null names become empty strings.
    Locale_SubstToken(tv, size, "<name>", "%s", user != nullptr ? user : "");
    Locale_SubstToken(tv, size, "<event>", "%s", eventName != nullptr ? eventName : "");
    Locale_SubstToken(tv, size, "<rank>", "%d", static_cast<int>(rank));
}

// ---- the television clip and the reactions --------------------------------------------------------------

int32_t UIVkaTourApartment::PlayTvClipThread_func(IZifSubscriberBase* handle) {
    if (sTvClipDelay > 0) {
        --sTvClipDelay;
        return 2;
    }
    // Reloaded here so that the next opening counts down in full again.
    sTvClipDelay = kTvClipDelay;
    gFrontEndMovie->Call("playTvClip", "ivkaa");
    auto* s = static_cast<UIVkaTourApartment*>(ScreenOf(handle));
    // Hide leaves this flag set, so it is cleared before the reaction thread is added; otherwise
    // that thread would end on its first run.
    s->mStopAnimations = 0;
    ZifSubscriberVariable::AddThread(handle, &PlayAnimationThread_func, true);
    return 1;
}

int32_t UIVkaTourApartment::PlayAnimationThread_func(IZifSubscriberBase* handle) {
    auto* s = static_cast<UIVkaTourApartment*>(ScreenOf(handle));
    // Tested apart from the flag because PlayTvClipThread_func may clear the flag after Hide has
    // set it. Both tests come before the countdown, so closing does not wait for the delay to run
    // out.
    if ((s->mState & (kClosing | kClosed)) != 0) s->mStopAnimations = 1;
    if (s->mStopAnimations != 0) return 1;
    if (sReactionDelay > 0) {
        --sReactionDelay;
        return 2;
    }
    sReactionDelay = kReactionDelay;
    s->NotifyAnimation();
    return 0;
}

void UIVkaTourApartment::NotifyAnimation_func(IZifSubscriber* subscriber) {
    static_cast<UIVkaTourApartment*>(ScreenOf(subscriber))->NotifyAnimation();
}

// Plays the fixed level-start clip when the current event begins a tour level, and otherwise a
// random win or loss clip for the last event. Only first place counts as a win.
void UIVkaTourApartment::NotifyAnimation() {
    const int32_t rank = FinishIn(GetLastEventId());
    // This speed belongs to the shared viewer and stays halved until Hide sets it back to 1.
    SetViewerAnimationSpeed(0.5f);
    const int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_COSMETIC) % 3);
    const CrAPInfo_t* golfer = CreatedGolfer();
    const int32_t gender = golfer != nullptr ? golfer->gender : 0;
    const int32_t current = CurrentEvent();
    const char* clip =
        AtLevelStart(CurrentLevel(), current) ? kLevelStartClip : ReactionClip(k, rank == 1, gender);
    if (FE_gCharRenderMgr == nullptr) return;
    FEAnimManager& anims = FE_gCharRenderMgr->animManager;
    char name[16];
    PlayableClip(clip, name);
    anims.QueueAnimation(name, nullptr, FEAnimManager::kNow, FEAnimManager::kCut, 1, 0,
                         FEAnimManager::kOnceHold);
    // An idle clip is queued behind the reaction, so the golfer has a stance to go to when the
    // reaction ends.
    PlayableClip(FE_CrapGetIdleSKA(kIdleCameraState), name);
    anims.QueueAnimation(name, nullptr, FEAnimManager::kNow, FEAnimManager::kLeadIn, 1, 1,
                         FEAnimManager::kOnceFadeOut);
}

// ---- input -----------------------------------------------------------------------------------------------

void UIVkaTourApartment::UpdateSelection() {
    gFrontEndMovie->Call("setSelectionText", "ivkaa", EntryLabel(CurrentKind()));
    gFrontEndMovie->Call("updateMenuItems", "ivkaa");
}

int32_t UIVkaTourApartment::HandleInput(int32_t button) {
    switch (button) {
        case kTriangle:
            Hide();
            // If the calendar was opened from the main menu, that menu is restarted as well, and
            // the flag is cleared so that this happens once.
            if (gUICalendar.m_openedFromMainMenu != 0) {
                gUIMainMenu.mRestart = 1;
                gFrontEndMovie->Call("StartMenus", "/mmnu/mmnu");
                gUICalendar.m_openedFromMainMenu = 0;
            }
            gFrontEndMovie->Call("gotoAndPlay", "iMainMenu", "show");
            break;
        case kCross:
            switch (CurrentKind()) {
                case kCalendar:
                    gUICalendar.Show();
                    break;
                case kObjectives:
                    gUIVkaTourObjectives.Show();
                    break;
                case kTourWins:
                    gUIVkaTournament_TourWins.Show();
                    break;
                // Takes sponsorships as the default, whereas EntryLabel defaults to the calendar,
                // so a new kind of entry needs its own case in both.
                default:
                    gUIMyTour_Sponsorships.Show();
                    break;
            }
            break;
        case kLeft:
            --mMenuIndex;
            // Level 0 has three positions, so going left from 0 wraps to 2; at the other levels -1
            // passes on to the next line and becomes 3.
            if (mLevel == 0 && mMenuIndex == -1) mMenuIndex = 2;
            if (mMenuIndex < 0) mMenuIndex = 3;
            UpdateSelection();
            break;
        case kRight:
            ++mMenuIndex;
            // At level 0 position 3 is turned into 4, which the next line wraps to 0, so the walk
            // goes 0, 1, 2, 0.
            if (mLevel == 0 && mMenuIndex == 3) mMenuIndex = 4;
            if (mMenuIndex >= 4) mMenuIndex = 0;
            UpdateSelection();
            break;
        default:
            break;
    }
    return 0;
}

// Selects the entry nearest to the pointer, provided it lies within both kPointerReach and the
// starting limit of 350. With nothing in reach the selection stays as it was.
int32_t UIVkaTourApartment::HandleMouseInput(float x, float y) {
    const int32_t entries = mLevel == 0 ? 3 : kEntries;
    float best = kBestStart;
    int32_t chosen = -1;
    char path[32];
    for (int32_t i = 0; i < entries; ++i) {
        std::snprintf(path, sizeof path, "ivkaa.menu.m%d", static_cast<int>(i));
        float cx = 0.0f, cy = 0.0f, w = 0.0f, h = 0.0f;
        UIGetXYWidthHeight(path, &cx, &cy, &w, &h, 1);
        // An entry whose clip reports no size gets -1, which the test below rejects; without this
        // its zero position could win. On equal distances the lower index stays chosen.
        const float d =
            (w == 0.0f && h == 0.0f) ? -1.0f : std::sqrt((x - cx) * (x - cx) + (y - cy) * (y - cy));
        if (d >= 0.0f && d < kPointerReach && d < best) {
            best = d;
            chosen = i;
        }
    }
    // Acts only on a change, so moving the pointer within the same entry neither redraws the menu
    // nor rumbles again.
    if (chosen >= 0 && chosen != mMenuIndex) {
        mMenuIndex = chosen;
        UpdateSelection();
        ZifControllerListener::DoRollOverRumble();
    }
    return 0;
}

// ---- closing ---------------------------------------------------------------------------------------------

void UIVkaTourApartment::Hide() {
    gFrontEndMovie->Command("game_ReleaseSlot", "SlotCS");
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    gFrontEndMovie->Call("HideTopText", "iTbox");
    // Ends the reaction thread at its next run, so it does not queue another clip or halve the
    // viewer's speed again after the reset below.
    mStopAnimations = 1;
    gUIFMGolfer.Hide();
    ZifScreenSubscriber::Hide();
    // Position and speed are shared viewer state changed by Show and NotifyAnimation; they are put
    // back so that the next user of the viewer does not inherit them.
    FE_golferPosition[0] = FE_golferPosition[1] = FE_golferPosition[2] = 0.0f;
    SetViewerAnimationSpeed(1.0f);
    FE_CleanupFacemold();
}
