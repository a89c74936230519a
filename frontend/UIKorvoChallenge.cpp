#include "frontend/UIKorvoChallenge.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/MidRoundSave.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/GameExits.h"
#include "frontend/UIMainMenu.h"
#include "frontend/UISponsorPopup.h"
#include "game/CourseTable.h"
#include "game/GolferStats.h"
#include "hud/GUI.h"
#include "platform/base/Diag.h"
#include "savegame/SavedGameTask.h"
#include "ui/UIModule.h"
#include "ui/UI_ComponentManager.h"
#include "ui/UI_Manager.h"

int32_t animationDirection = 5;

int32_t UIKorvoChallenge::countdown = 0;
int32_t UIKorvoChallenge::complete = 0;
int32_t UIKorvoChallenge::centerEastWest = 0;
int32_t UIKorvoChallenge::centerUpDown = 0;

const float UIKorvoChallenge::GRID_CENTER_X = (GRID_BBOX_LEFT + GRID_BBOX_RIGHT) * 0.5f;
const float UIKorvoChallenge::GRID_CENTER_Y = (GRID_BBOX_TOP + GRID_BBOX_BOTTOM) * 0.5f;

const UIKorvoChallenge::MovieRow UIKorvoChallenge::hexBossMovies[13] = {
    {6, "i_kcb_marsh"},    {13, "i_kcb_holt"},    {20, "i_kcb_vance"},   {27, "i_kcb_eastley"},
    {34, "i_kcb_ruddock"}, {41, "i_kcb_oakes"},   {48, "i_kcb_fenwick"}, {55, "i_kcb_garrow"},
    {62, "i_kcb_hollis"},  {69, "i_kcb_penrose"}, {76, "i_kcb_quarrie"}, {83, "i_kcb_tamblyn"},
    {85, "i_kcb_brell"},
};

const UIKorvoChallenge::MovieRow UIKorvoChallenge::hexGameModeMovies[16] = {
    {-1, "i_fm_myappearance"}, {0, "i_kgm_stroke"},       {1, "i_kgm_match"},        {2, "i_kgm_skins"},
    {38, "i_kc_longdrive"},    {39, "i_kc_closetopin"},   {7, "i_tu_pitchshot"},     {40, "i_kc_putting"},
    {12, "i_gm_elimination"},  {13, "i_gm_skillz18"},     {17, "i_gm_oneball"},      {18, "i_kgm_stableford"},
    {21, "i_kgm_alternate"},   {30, "i_kgm_greensome"},   {31, "i_kgm_bloodsome"},   {36, "i_kgm_oneball"},
};

const char* const UIKorvoChallenge::kParIcons[3] = {"i_kc_par5", "i_kc_par4", "i_kc_par3"};

namespace {

constexpr int32_t kSaveProfileAction = 0x10001;
constexpr int32_t kBoardReturnTarget = 52;
constexpr const char* kEventClip = "/mgkv/mgkv/eventClip/";
constexpr const char* kMedalPopup = "/mgkv/mgkv/medalPopup";
constexpr const char* kMedalContent = "/mgkv/mgkv/medalPopup/medalPopupContent/";

FrontEndMovie& Movie() { return *gFrontEndMovie; }
MetaGame_KorvoChallenge_Data_base* Map() { return MG_KorvoChallengeDB(); }
UserInfo* Profile() {
    UserManager* users = USERMgr();
    return users != nullptr ? users->GetCurrentUserInfo() : nullptr;
}
const Dimple::Data& Event(int32_t id) {
    MetaGame_KorvoChallenge_Data_base* map = Map();
    return map != nullptr ? *map->GetDimple(id) : MetaGame_KorvoChallenge_Data_base::emptyDimple;
}
int32_t Trophy(int32_t event) {
    const UserInfo* profile = Profile();
    return profile != nullptr && event >= 0 && event < UIKorvoChallenge::kEvents ? profile->GetKorvoTrophy(event) : -1;
}
Dimple::Data CurrentCell() {
    MetaGame_KorvoChallenge_Data_base* map = Map();
    return map != nullptr ? map->GridInfo(kOctStay) : MetaGame_KorvoChallenge_Data_base::emptyDimple;
}
const char* TrophyLabel(int32_t trophy) {
    switch (trophy) {
        case 2: return "completed";
        case 1: return "silver";
        case 0: return "bronze";
        default: return "unlocked";
    }
}
void PlayNode(const char* prefix, int32_t event, const char* label) {
    char path[64];
    std::snprintf(path, sizeof path, "%s%d", prefix, static_cast<int>(event));
    Movie().Call("gotoAndPlay", path, label);
}
void SetEventText(const char* name, const char* text) {
    char path[64];
    std::snprintf(path, sizeof path, "%s%s", kEventClip, name);
    Movie().SetText(path, text != nullptr ? text : "");
}
// The name of an opponent as the event details show it (at most 31 characters).
void OpponentName(int32_t golfer, char (&out)[32]) {
    out[0] = 0;
    const GolferData_t* record = nullptr;
    if (golfer < 61) {
        record = GolferStats::GetGolferStats(golfer);
    } else if (UserInfo* profile = Profile()) {
        record = &profile->mGolferData;
    }
    if (record == nullptr) {
        Diag_Printf("star challenge: opponent golfer %d has no record; the name stays empty\n", static_cast<int>(golfer));
        return;
    }
    char first[33], last[33], nick[33];
    GolferStats::CopyName(record->firstName, first);
    GolferStats::CopyName(record->lastName, last);
    GolferStats::CopyName(record->nickname, nick);
    char whole[128];
    if (GolferStats::IsGolferNickNameValid(nick) && std::strlen(nick) > 1 && golfer != 14)
        std::snprintf(whole, sizeof whole, "%s \"%s\" %s", first, nick, last);
    else
        std::snprintf(whole, sizeof whole, "%s %s", first, last);
    const size_t length = std::min(std::strlen(whole), sizeof out - 1);
    std::memcpy(out, whole, length);
    out[length] = 0;
}

}  // namespace

UIKorvoChallenge::UIKorvoChallenge() = default;

void UIKorvoChallenge::Init() {
    ZifScreenSubscriber::Init();
    mReturnToMainMenu = 0;
    mSkipSave = 0;
}

int32_t UIKorvoChallenge::CurrentEvent() {
    const UserInfo* profile = Profile();
    if (profile == nullptr) return -1;
    const int32_t event = profile->mKorvoChallengeData;
    return event >= 0 && event < kEvents ? event : -1;
}

bool UIKorvoChallenge::SponsorPopupBusy() const {
    return (gUISponsorPopup.mState & (kOpening | kOpen | kClosing)) != 0;
}

// ---- opening and closing --------------------------------------------------------------------------------

void UIKorvoChallenge::Show() {
    mPointerHoldOff = kPointerHoldOff;
    mLastShownCell = -1;
    CheckForSponsorships();
    char text[64];
    for (int32_t course = 0; course < CourseTable::numRealCourses(); ++course) {
        const char* logo = CourseTable::getCourseLogo(course);
        std::snprintf(text, sizeof text, "SlotCS,%s", logo != nullptr ? logo : "");
        Movie().Command("game_AddToSlot", text);
    }
    Movie().Command("game_StreamSlot", "SlotCS");
    mFadeIn = 0;
    if (MetaGame_KorvoChallenge_Data_base* map = Map()) map->Reset();
    mScreenUpdate = &KorvoChallengeScreenUpdateCallback;
    ZifScreenSubscriber::Show();
    RefreshNodeBackgrounds();
    Movie().Call("ShowControllerHelpText", "_root.iTbox", "MMnu_m");
    mMedalPopupOpen = 0;
    if (Gaud_GetMusicStatus() == 0) Gaud_EnableStreaming(1);
    UpdateCallouts();
}

int32_t UIKorvoChallenge::CheckForSponsorships() {
    GameModeDriverManager* drivers = GMDriverMgr();
    if (drivers->GetGameModeDriverType() != GM_DRIVER_TOUR) drivers->CreateGameModeDriver(GM_DRIVER_TOUR);
    int sponsor = 0, startBonus = 0, perRound = 0;
    int32_t shown = 0;
    if (GM_vVKATour_DisplaySponsorshipsPopup(&sponsor, &startBonus, &perRound) != 0) {
        gUISponsorPopup.mFromBoard = 1;
        gUISponsorPopup.ShowVkaSponsorPopup(sponsor, startBonus, perRound, 0, 0);
        shown = 1;
    } else {
        gUISponsorPopup.Hide();
    }
    drivers->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    return shown;
}

void UIKorvoChallenge::Hide() {
    if (mCursor.mSetUp != 0) mCursor.SetPanelPosition(0.0f, 0.0f);
    Movie().Command("game_ReleaseSlot", "SlotCS");
    Movie().Call("ClearHelpText", "_root.iTbox", "");
    ZifScreenSubscriber::Hide();
}

void UIKorvoChallenge::NotifyOpenScreen() { BuildGrid(0, nullptr); }

void UIKorvoChallenge::BuildCustomOpenScreenSequence() {
    mSequence.AddToSequence(Handle(), &UIKorvoChallenge::BuildGrid_func, nullptr);
}

TZifSequenceStatus UIKorvoChallenge::BuildGrid_func(IZifSubscriberBase*, bool firstCall, void* data) {
    gUIKorvoChallenge.BuildGrid(firstCall ? 1 : 0, data);
    return kZifSequenceAtOnce;
}

// ---- the grid -------------------------------------------------------------------------------------------

void UIKorvoChallenge::BuildGrid(uint8_t, void*) {
    mCursor.mClipPrefix = mMenuClip;
    mCursor.SetHexMenuNodeParams(mItemPrefix, kEvents, 2.1f, 2.6f);
    MetaGame_KorvoChallenge_Data_base* map = Map();
    UserInfo* profile = Profile();
    if (map == nullptr || profile == nullptr) {
        Diag_Printf("star challenge: no map or no current profile; the board stays empty\n");
        return;
    }
    int32_t& stored = *profile->GetKorvoChallengeData();
    if (stored < 0 || stored >= kEvents) {
        for (int32_t id = 0; id < kEvents; ++id)
            if (map->GetDimple(id)->m_locked == 0) {
                stored = id;
                break;
            }
    }
    map->BuildDimpleGrid();
    map->UpdateLockStatus();
    const int32_t current = CurrentEvent();
    if (current < 0) {
        // Every event locked and a stored event no event has: no cell is current.
        Diag_Printf("star challenge: stored current event %d is no event and none is unlocked; no cell is current\n",
                    static_cast<int>(stored));
        map->m_cursorX = map->m_cursorY = -1;
        RefreshNodeBackgrounds();
        return;
    }
    const Dimple::Data* event = map->GetDimple(current);
    map->m_cursorX = event->m_gridX;
    map->m_cursorY = event->m_gridY;
    PlayNode(mItemPrefix, current, "a");
    SetMiniMapState(current, 1);
    RefreshNodeBackgrounds();
    RefreshEventDetails(current);
}

void UIKorvoChallenge::RefreshNodeBackgrounds() {
    char path[96], argument[128];
    for (int32_t event = 0; event < kEvents; ++event) {
        const Dimple::Data& d = Event(event);
        std::snprintf(path, sizeof path, "%s%d.hexBack", mItemPrefix, static_cast<int>(event));
        Movie().Call("gotoAndPlay", path, d.m_locked != 0 ? "locked" : TrophyLabel(Trophy(event)));
        SetMiniMapState(event, 0);
        std::snprintf(path, sizeof path, "%s%d.mIcon._visible", mItemPrefix, static_cast<int>(event));
        Movie().SetInt(path, 1);
        std::snprintf(argument, sizeof argument, "%s%d.mIcon,%s", mItemPrefix, static_cast<int>(event), KC_GetMovie(d));
        Movie().Command("game_loadMovie", argument);
    }
    SetMiniMapState(CurrentEvent(), 1);
}

void UIKorvoChallenge::SetMiniMapState(int32_t event, uint8_t active) {
    if (event < 0) return;
    const char* label = "active";
    if (active == 0) label = Event(event).m_locked != 0 ? "empty" : TrophyLabel(Trophy(event));
    PlayNode(mMiniMapPrefix, event, label);
}

void UIKorvoChallenge::RefreshEventDetails(int32_t event) {
    const Dimple::Data& d = Event(event);
    const int32_t course = CourseTable::getCourseIndex(static_cast<uint32_t>(d.m_course));
    const char* logo = course >= 0 ? CourseTable::getCourseLogo(course) : nullptr;
    const char* longName = course >= 0 ? CourseTable::getCourseLongName(course) : nullptr;
    Movie().SetInt("/mgkv/mgkv/eventClip/courseIcon._visible", 1);
    char argument[128];
    std::snprintf(argument, sizeof argument, "/mgkv/mgkv/eventClip/courseIcon,%s", logo != nullptr ? logo : "");
    Movie().Command("game_loadMovie", argument);
    SetEventText("txtCourse", longName);
    SetEventText("txtEvent", GetGameTypeString(event));
    char amount[128], money[128];
    UI_GetMoneyString(d.m_money, amount, sizeof amount, 0);
    Locale_SetMoneyString(money, sizeof money, amount);
    SetEventText("txtPurse", money);
    for (int32_t slot = 0; slot < 3; ++slot) {
        char name[32] = {};
        if (slot < d.m_numOpponents) OpponentName(d.m_opponents[slot], name);
        char field[16];
        std::snprintf(field, sizeof field, "txtOpponent%d", static_cast<int>(slot));
        SetEventText(field, name);
    }
    const int32_t trophy = Trophy(event);
    Movie().Call("gotoAndPlay", "/mgkv/mgkv/eventClip/medal",
                 trophy == 2 ? "gold" : trophy == 1 ? "silver" : trophy == 0 ? "bronze" : "hide");
}

void UIKorvoChallenge::UpdateFrame() {
    const UserInfo* profile = Profile();
    const int32_t stored = profile != nullptr ? profile->mKorvoChallengeData : -1;
    if (stored != mLastShownCell && mItemPrefix != nullptr) {
        if (mLastShownCell >= 0 && mLastShownCell < kEvents) {
            PlayNode(mItemPrefix, mLastShownCell, "ia");
            SetMiniMapState(mLastShownCell, 0);
        }
        if (stored >= 0 && stored < kEvents) {
            PlayNode(mItemPrefix, stored, "a");
            SetMiniMapState(stored, 1);
            RefreshEventDetails(stored);
        }
        mLastShownCell = stored;
    }
    if (mFadeIn <= 100 && mMenuClip != nullptr) {
        mCursor.mAlphaFactor = 0.01f * static_cast<float>(mFadeIn);
        if (mCursor.mSetUp != 0) mCursor.SetPanelPosition(mCursor.mPanelOffsetX, mCursor.mPanelOffsetY);
        mFadeIn += 5;
    } else if (mPointerActive == 0) {
        mCursor.SetItemPos(0, 0, 0.0f);
    }
}

void UIKorvoChallenge::UpdateCallouts() {
    const Dimple::Data cell = CurrentCell();
    const char* key = cell.m_locked != 0 ? (cell.m_isBoss != 0 ? "tBck" : "info_bck")
                                         : (cell.m_isBoss != 0 ? "vtsp" : "MMnu_m");
    Movie().Call("ClearHelpText", "_root.iTbox", "");
    Movie().Call("ShowControllerHelpText", "_root.iTbox", key);
}

void UIKorvoChallenge::ShowMedalRequirements(int32_t event) {
    mMedalPopupOpen = 1;
    const Dimple::Data& d = Event(event);
    char title[256];
    std::snprintf(title, sizeof title, "%s - %s", GetGameTypeString(event), GetGameHoleString(event));
    char path[96];
    std::snprintf(path, sizeof path, "%seventTitle", kMedalContent);
    Movie().SetText(path, title);
    static const char* const kFields[3] = {"goldDesc", "silverDesc", "bronzeDesc"};
    for (int32_t medal = 0; medal < 3; ++medal) {
        char text[256];
        const char* localised = Locale_GetString(d.m_medalText[medal]);
        std::snprintf(text, sizeof text, "%s", localised != nullptr ? localised : "");
        // Thresholds run bronze, silver, gold; the texts gold, silver, bronze.
        Locale_SubstToken(text, sizeof text, "<req>", "%d", static_cast<int>(d.m_medalThreshold[2 - medal]));
        if (text[0] == 0) return;
        std::snprintf(path, sizeof path, "%s%s", kMedalContent, kFields[medal]);
        Movie().SetText(path, text);
    }
    Movie().Call("gotoAndPlay", kMedalPopup, "pShow");
    std::snprintf(path, sizeof path, "%sbuttons/selectButton/_visible", kMedalContent);
    Movie().SetInt(path, CurrentCell().m_locked == 0 ? 1 : 0);
}

// ---- texts and icons ------------------------------------------------------------------------------------

const char* UIKorvoChallenge::GetGameTypeString(int32_t event) {
    const Dimple::Data& d = Event(event);
    const char* key = "";
    switch (d.m_holeSelect) {
        case 5: key = "UI_Par5Challenge"; break;
        case 6: key = "UI_Par4Challenge"; break;
        case 7: key = "UI_Par3Challenge"; break;
        default:
            switch (d.m_gameMode) {
                case 0: key = "UI_stroke"; break;
                case 1: key = "UI_match"; break;
                case 2: key = "UI_SkinsPlay"; break;
                case 17: key = "UI_OneBallPlay"; break;
                case 18: key = "UI_stableF"; break;
                case 38: key = "UI_LongDriveChallenge"; break;
                case 39: key = "UI_ClosestToPin"; break;
                case 40: key = "UI_PuttingChallenge"; break;
                default: return "";
            }
    }
    return Locale_GetString(key);
}

const char* UIKorvoChallenge::GetGameHoleString(int32_t event) {
    const int32_t holes = Event(event).m_holeSelect;
    switch (holes) {
        case 1: return Locale_GetString("UI_Fl18s");
        case 2: return Locale_GetString("UI_Frnt9s");
        case 3: return Locale_GetString("UI_Bck9s");
        case 5: return Locale_GetString("UI_TeamSelect_Par5");
        case 6: return Locale_GetString("UI_TeamSelect_Par4");
        case 7: return Locale_GetString("UI_TeamSelect_Par3");
        default: break;
    }
    for (int32_t hole = 1; hole <= 18; ++hole)
        if ((holes & (1 << (hole + 3))) != 0) {
            char key[16];
            std::snprintf(key, sizeof key, "%s%d", "UI_Hole", static_cast<int>(hole));
            std::snprintf(mHoleText, sizeof mHoleText, "%s", Locale_GetString(key));
            return mHoleText;
        }
    return "";
}

const char* UIKorvoChallenge::KC_GetMovie(const Dimple::Data& event) {
    if (event.m_isBoss != 0)
        for (const MovieRow& row : hexBossMovies)
            if (row.key == event.m_id) return row.movie;
    if (event.m_holeSelect >= 5 && event.m_holeSelect <= 7) return kParIcons[event.m_holeSelect - 5];
    for (const MovieRow& row : hexGameModeMovies)
        if (row.key == event.m_gameMode) return row.movie;
    return hexGameModeMovies[0].movie;
}

// ---- input ----------------------------------------------------------------------------------------------

int32_t UIKorvoChallenge::InputDirection(int32_t buttons) {
    auto on = [buttons](int32_t logical) {
        const uint32_t mask = Input_uiMap(static_cast<PadButtons_e>(logical), 0) |
                              Input_uiMap(static_cast<PadButtons_e>(logical), 1);
        return (static_cast<uint32_t>(buttons) & mask) != 0;
    };
    const bool left = on(46), right = on(47), up = on(48), down = on(49);
    if (up) return left ? 7 : right ? 9 : 8;
    if (down) return left ? 1 : right ? 3 : 2;
    if (left) return 4;
    if (right) return 6;
    return 5;
}

int32_t UIKorvoChallenge::GridDirection(int32_t screen) {
    if (screen >= 7 && screen <= 9) return screen - 6;
    if (screen >= 1 && screen <= 3) return screen + 6;
    return screen;
}

void UIKorvoChallenge::DetectDPadBumps(int32_t buttons) {
    if (countdown != 0) {
        --countdown;
        if (countdown != 0) return;
    }
    const int32_t d = InputDirection(buttons);
    if (d != 5) {
        if (d == 8 || d == 7 || d == 9) centerUpDown = 1;
        if (d == 2 || d == 1 || d == 3) centerUpDown = 2;
        if (d == 6 || d == 9 || d == 3) centerEastWest = 1;
        if (d == 4 || d == 7 || d == 1) centerEastWest = 2;
        complete += 2;
    } else {
        if (complete == 0) return;
        complete = INT_MAX;
    }
    if (complete <= 16) return;
    int32_t direction = 5;
    if (centerUpDown == 1) direction = centerEastWest == 1 ? 9 : centerEastWest == 2 ? 7 : 8;
    else if (centerUpDown == 2) direction = centerEastWest == 1 ? 3 : centerEastWest == 2 ? 1 : 2;
    else if (centerEastWest == 1) direction = 6;
    else if (centerEastWest == 2) direction = 4;
    if (complete != INT_MAX) countdown = 5;
    complete = centerEastWest = centerUpDown = 0;
    MetaGame_KorvoChallenge_Data_base* map = Map();
    if (map != nullptr && map->MoveGrid(static_cast<OctDirection>(GridDirection(direction)))) animationDirection = direction;
}

void UIKorvoChallenge::LaunchCurrentCell() {
    if (CurrentEvent() < 0) {
        Diag_Printf("star challenge: no current event; nothing to launch\n");
        return;
    }
    const Dimple::Data cell = CurrentCell();
    if (cell.m_valid == 0) {
        Diag_Printf("star challenge: the cursor is on no event; nothing to launch\n");
        return;
    }
    if (cell.m_locked == 0) {
        LaunchEvent(cell.m_id);
        Gaud_PlayUISound(1);
    } else {
        Gaud_PlayUISound(2);
    }
}

int32_t UIKorvoChallenge::HandleInput(int32_t buttons) {
    if (SponsorPopupBusy()) return 1;
    if (mMedalPopupOpen != 0) {
        if (buttons == kCross) {
            LaunchCurrentCell();
        } else if (buttons == kTriangle) {
            mMedalPopupOpen = 0;
            Movie().Call("gotoAndPlay", kMedalPopup, "pHide");
        }
        return 0;
    }
    const UserInfo* profile = Profile();
    const int32_t before = profile != nullptr ? profile->mKorvoChallengeData : -1;
    DetectDPadBumps(buttons);
    if ((profile != nullptr ? profile->mKorvoChallengeData : -1) != before) {
        mProgressChanged = 1;
        mPointerActive = 0;
        UpdateCallouts();
    }
    switch (buttons) {
        case kCross: LaunchCurrentCell(); break;
        case kTriangle: Leave(); break;
        case kSquare: {
            const Dimple::Data cell = CurrentCell();
            if (CurrentEvent() >= 0 && cell.m_valid != 0 && cell.m_isBoss == 0) ShowMedalRequirements(cell.m_id);
            break;
        }
        default: break;
    }
    return 0;
}

int32_t UIKorvoChallenge::HandleMouseInput(float x, float y) {
    if (mPointerHoldOff > 0) {
        --mPointerHoldOff;
        return 0;
    }
    if (SponsorPopupBusy()) return 0;
    mPointerActive = 1;
    if (mMedalPopupOpen != 0) return 0;
    if (GRID_BBOX_LEFT <= x && x <= GRID_BBOX_RIGHT && GRID_BBOX_TOP <= y && y <= GRID_BBOX_BOTTOM) {
        const int32_t answer = mCursor.ActivateItemFromCursorPosition(x, y);
        const int32_t item = mCursor.mLastPointedNode;
        const UserInfo* profile = Profile();
        if ((answer == 1 || answer == 2) && profile != nullptr && item != profile->mKorvoChallengeData) {
            ZifControllerListener::DoRollOverRumble();
            UIExternScrollMenuIterator::DoActivationFeedback(0);
            if (MetaGame_KorvoChallenge_Data_base* map = Map()) map->SetGrid(item);
            mProgressChanged = 1;
            UpdateCallouts();
        }
    } else {
        const float dx = x - GRID_CENTER_X, dy = y - GRID_CENTER_Y;
        if (dx != 0.0f && dy != 0.0f) {
            const float d = std::sqrt(dx * dx + dy * dy);
            mCursor.SetPanelPosition(mCursor.mPanelOffsetX + PAN_AMOUNT * dx / d,
                                     mCursor.mPanelOffsetY + PAN_AMOUNT * dy / d);
        }
    }
    return 0;
}

// ---- launching and leaving ------------------------------------------------------------------------------

void UIKorvoChallenge::LaunchEvent(int32_t event) {
    Hide();
    if (event == 85 && Trophy(85) == -1) {
        // The first attempt at the last boss opens with its own movie.
        GUI_QueUIMessageMessage(7, 9, 0, 0);
        EV_vManageEndOfHoleVideos();
    }
    gg.modeAfterClubHouse = 4;
    GameModeDriverManager* drivers = GMDriverMgr();
    drivers->CreateGameModeDriver(GM_DRIVER_CHALLENGE);
    if (GameModeDriver* driver = drivers->GetGameModeDriver()) {
        driver->SelectEvent(event);
        driver->StartEvent();
    }
    const int32_t active = ZifControllerListener::GetActiveController();
    FE_GlobalData.controller[0] = static_cast<int8_t>(active);
    const bool playersSet = FE_manager != nullptr && FE_manager->playersSet != 0;
    if (!playersSet && (active == -1 || active == 9)) {
        gg.controller[0] = 9;
    } else {
        gg.controller[0] = active;
        if (active >= 0 && active < 9) gUIManager.controllerInUse[active] = 1;
    }
    FE_GlobalData.returnTarget = kBoardReturnTarget;
    mProgressChanged = 1;
    UI_ComponentManager::ShowLoadingScreen(-1);
}

void UIKorvoChallenge::Leave() {
    const UserManager* users = USERMgr();
    const MIDROUND_SAVE_t* save = users != nullptr ? users->GetMidRoundSave() : nullptr;
    if (save != nullptr && save->IsValid() && save->store != 0) {
        Exit();
        return;
    }
    if (mProgressChanged != 0) {
        MemCarMgrActionParam param = {};
        param.word[0] = 1;
        UI_SetMemCardAction(kSaveProfileAction, param, &UIKorvoChallenge::DoneWithKorvoChallengeSaveQuery);
        return;
    }
    Exit();
}

void UIKorvoChallenge::Exit() {
    Hide();
    if (mReturnToMainMenu != 0) {
        mReturnToMainMenu = 0;
        gUIMainMenu.mRestart = 1;
        Movie().Call("StartMenus", "/mmnu/mmnu");
    }
}

void UIKorvoChallenge::DoneWithKorvoChallengeSaveQuery(int32_t result) {
    if (result == -1) return;
    gUIKorvoChallenge.mProgressChanged = 0;
    gUIKorvoChallenge.Exit();
}

// ---- focus and per-frame callbacks ----------------------------------------------------------------------

void UIKorvoChallenge::RegainFocus(uint32_t) {
    if (SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask) {
        mScreenUpdate = &UIKorvoChallenge_WatchForSavedGameIdle;
        return;
    }
    mScreenUpdate = &KorvoChallengeScreenUpdateCallback;
    UnGhostScreen();
}

void UIKorvoChallenge_WatchForSavedGameIdle() {
    if (SavedGameTask::s_pActiveTask != SavedGameTask::s_pIdleTask) return;
    gUIKorvoChallenge.RegainFocus(0);
}

void KorvoChallengeScreenUpdateCallback() { gUIKorvoChallenge.UpdateFrame(); }
