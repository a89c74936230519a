/*
 * Fills and times the "ispud" clip of the HUD movie. ShowSpudHud attaches a timer thread that
 * counts frames on gUISpudHud, picks a statistic when a wait is over, has SetupStatData write the
 * title and lines, and then slides the clip on. ShowTorrex takes that timer off and runs a
 * countdown thread in its place. Texts go to the movie as call arguments, while line index, line
 * count and title are exposed through the variable table. SetFrameCounts has to run before the
 * timer, because the waits start at zero.
 */
#include "hud/UISpudHud.h"

#include <cstdio>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "frontend/FE_Options.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "modes/GameModeSkillz18.h"
#include "modes/GameSkillsChallenge.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "ui/UICheckedFormat.h"

// The entries point straight into the one global gUISpudHud, so a plain assignment to these fields
// is what the movie sees. The array length must agree with the mStaticCount given at binding.
const ValueType gFlashAccessibleVariables_UISpudHud[3] = {
    {"ci", &gUISpudHud.mCi, kZifVarInt32, nullptr, nullptr, 0},
    {"ni", &gUISpudHud.mNi, kZifVarInt32, nullptr, nullptr, 0},
    {"tt", &gUISpudHud.mTitle, kZifVarTextPointer, nullptr, nullptr, 0},
};

// The display type and unit of each statistic 0-14: 0 plain number, 1 percent, 2 decimal, 3 none,
// 4 distance.
const int32_t gSpudHud_StatType[15] = {4, 1, 1, 0, 2, 4, 0, 0, 0, 0, 0, 0, 0, 0, 3};
// Locale keys of the units, indexed like the type table; an empty key means no unit. StatLine
// swaps the key of the distance kinds 0 and 5 for the metre one when metric is on.
const char* const gSpudHud_StatExtension[15] = {"UI_DistAbrvYards", "", "", "", "", "UI_DistAbrvFeet", "", "", "",
                                                 "",                 "", "", "", "", ""};

namespace {

constexpr int32_t kMaxLines = 4;
constexpr int32_t kNameSize = 32;

GameModeDriver* Driver() {
    GameModeDriverManager* m = GMDriverMgr();
    return m ? m->GetGameModeDriver() : nullptr;
}
bool TourDriver() {
    GameModeDriverManager* m = GMDriverMgr();
    return m && m->GetGameModeDriver() && m->GetGameModeDriverType() == GM_DRIVER_TOUR;
}
int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }
int32_t PlayerCount() {
    GamePlayerManager* p = GamePlayerMgr();
    return p ? p->GetNumPlayers() : 0;
}
// The modes in which ShowSpudHud announces a turn instead of starting the statistics timer.
bool SkillsChallengeMode(int32_t m) { return m == 4 || m == 6 || m == 7 || m == 8; }

// The round holes already played: before the current round hole and selected.
template <typename F>
void ForPlayedHoles(F f) {
    IGameData* d = GameMgr() ? GameMgr()->GetGameData() : nullptr;
    if (!d) return;
    // The hole in play is excluded, so its unfinished counts do not enter a statistic: at index 3
    // the holes 0, 1 and 2 are visited, at index 0 none.
    const int32_t current = d->GetCurrentHoleIndex();
    for (int32_t i = 0; i < current && i < kRoundHoles; ++i)
        if (d->IsHoleSelected(i)) f(i, GM_GetHolePar(d->roundCourse[i], d->roundHole[i]));
}

// A player's display name; in the tour, players 1-3 are the season's guests and go by their guest names.
void NameOf(PlayerNumber_t p, char* out) {
    out[0] = '\0';
    if (TourDriver() && p >= 1 && p <= 3) {
        const SeasonInfo* season = VkaTour_Season(0);
        const char* guest = season != nullptr ? season->GetGuestName(p - 1) : nullptr;
        if (guest != nullptr) {
            std::snprintf(out, kNameSize, "%.*s", 16, guest);  // a stored name fills at most 16 bytes
            return;
        }
    }
    GM_vGetPlayerName(p, out, kNameSize);
    // Ends the text inside the buffer whatever the length of the name.
    out[kNameSize - 1] = '\0';
}

// The tour field's entrant of a player of the round: the user's (player 0) or a guest's (players 1-3);
// -1 when the field does not hold it.
int32_t OwnEntrant(PlayerNumber_t p) {
    // Golfer ids of the round's players follow each other from kVkaGolferUser, so player 2 is
    // looked up as kVkaGolferUser + 2. The search is linear over the field and stops at the first
    // match.
    if (p < 0 || p > 3) return -1;
    const int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    for (int32_t e = 0; e < n; ++e)
        if (GM_VkaTourSim_GetGolferIDFromEntrantID(0, e) == kVkaGolferUser + p) return e;
    return -1;
}

}  // namespace

// ---- the statistics ------------------------------------------------------------------------------------------

bool GUI_SPUDStatUsableByGameMode(GM_ModeType_t mode, GUI_SpecialHudStats_t s) {
    // Kind 11 is refused for every mode, although GUI_GetSPUDStat can count it. Kind 14 passes in
    // the tour and in modes 0 and 13, but its value is 0 for each player, so the chooser drops it.
    if (s == 11) return false;
    if (TourDriver()) return s != 13;
    if (mode == 0) return s != 12 && s != 13;
    if (mode == 13) return s != 12;
    return false;
}

// Computes a value afresh from the round's records on each call. A missing player, no played holes
// and an unknown kind all give 0, which the chooser reads as "nothing to show".
float GUI_GetSPUDStat(PlayerNumber_t p, GUI_SpecialHudStats_t s) {
    GamePlayer* gp = p >= 0 && p < 4 ? GetGamePlayer(p) : nullptr;
    if (!gp) return 0.0f;
    const bool metric = gg.options.metric != 0;
    int32_t played = 0, count = 0, sum = 0, holes = 0;
    switch (s) {
        // Yards to metres: a drive of 300 gives 274.32.
        case 0: return metric ? static_cast<float>(gp->roundLongestDrive) * 0.9144f : static_cast<float>(gp->roundLongestDrive);
        case 5:
            // The putt is held in feet, so it is divided by 3 before the yard factor: 30 feet give
            // 9.144 metres.
            return metric ? static_cast<float>(gp->roundLongestPutt) / 3.0f * 0.9144f : static_cast<float>(gp->roundLongestPutt);
        case 1:
        case 2:
            ForPlayedHoles([&](int32_t i, int32_t) {
                ++played;
                count += (s == 1 ? gp->holeFairwayHit[i] : gp->holeGreenInReg[i]) != 0;
            });
            // Three hits on four played holes give 75; the test on played avoids a division by
            // zero on the first hole.
            return played ? 100.0f * static_cast<float>(count) / static_cast<float>(played) : 0.0f;
        case 3:
            // Adds up putts on holes with the green-in-regulation flag only, whereas kind 4
            // averages over holes with or without it. Both leave out a hole whose putt counter is
            // 10 or more.
            ForPlayedHoles([&](int32_t i, int32_t) {
                const int32_t putts = gp->hole.counters[0][i];
                if (gp->holeGreenInReg[i] && putts < 10) sum += putts;
            });
            return static_cast<float>(sum);
        case 4:
            ForPlayedHoles([&](int32_t i, int32_t) {
                const int32_t putts = gp->hole.counters[0][i];
                if (putts < 10) {
                    sum += putts;
                    ++holes;
                }
            });
            return holes ? static_cast<float>(sum) / static_cast<float>(holes) : 0.0f;
        case 6:
        case 7:
        case 8:
        case 9:
        case 10: {
            // Strokes against par for kinds 6 to 10 in order. Kind 7 takes entry 1, which is -1,
            // and so counts a par 4 finished in 3 strokes.
            static const int32_t kToPar[] = {0, -1, -2, -3, 1};
            const int32_t toPar = kToPar[s - 6];
            ForPlayedHoles([&](int32_t i, int32_t par) { count += gp->hole.strokes[i] == par + toPar; });
            return static_cast<float>(count);
        }
        case 11:
            // Two or more over par: on a par 4 the count starts at 6 strokes.
            ForPlayedHoles([&](int32_t i, int32_t par) { count += gp->hole.strokes[i] > par + 1; });
            return static_cast<float>(count);
        case 13: {
            GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
            // The mode number is tested before the cast, since the static_cast below is valid only
            // for a GameModeSkillz18 object. The index p was already limited to 0-3 at the top.
            if (!mode || ModeType() != 13) return 0.0f;
            const GameModeSkillz18::Points& points = static_cast<GameModeSkillz18*>(mode)->m_PlayerPoints[p];
            return static_cast<float>(points.ringTotal + points.parBonusTotal);
        }
        default: return 0.0f;
    }
}

// Returns a random kind that the mode allows, that has not been marked as used and that has
// something to show, or kSpudNone. It marks nothing itself; the caller registers the kind once it
// is really shown.
GUI_SpecialHudStats_t GUI_ChooseARelevantStatForSPUD() {
    GameModeDriver* driver = Driver();
    if (!driver || !driver->IsSpudHudUsed()) return kSpudNone;
    // About three times in four the leaderboard wins at once, without a look at the used flags or
    // the mode test.
    if (driver->IsSpudLeaderBoardShownCommonly() && Misc_RandFunc(RANDOM_ANIM) % 100 < 75) return kSpudLeaderboard;
    bool candidate[15] = {};
    bool any = false;
    const int32_t mode = ModeType();
    for (GUI_SpecialHudStats_t s = 0; s < 15; ++s) {
        if (!GUI_SPUDStatUsableByGameMode(mode, s) || spudstatusedthishole[s]) continue;
        // The leaderboard and kind 13 qualify without a value; the others need one player whose
        // value is not 0.
        bool value = s == 12 || s == 13;
        for (PlayerNumber_t p = 0; !value && p < PlayerCount() && p < 4; ++p) value = GUI_GetSPUDStat(p, s) != 0.0f;
        candidate[s] = value;
        any = any || value;
    }
    // This exit is required: with no candidate the search below would never end.
    if (!any) return kSpudNone;
    // Starts at a random kind and walks forward to the next candidate. A draw of 13 with only kind
    // 3 open passes 13, 14, 0, 1 and 2 before it stops at 3.
    GUI_SpecialHudStats_t s = static_cast<GUI_SpecialHudStats_t>(Misc_RandFunc(RANDOM_ANIM) % 15);
    while (!candidate[s]) s = (s + 1) % 15;
    return s;
}

void GUI_RegisterSpecialHUDStat(GUI_SpecialHudStats_t s) {
    // Fifteen flags: kinds 0-14 (the leaderboard excepted) are marked; a banner or "none" marks nothing.
    if (s >= 0 && s < 15 && s != kSpudLeaderboard) spudstatusedthishole[s] = 1;
}

// A playoff blocks everything below the first banner number, while banners still pass. Both then
// depend on the current mode's m_specialMeterMoments, and without a mode the answer is false.
bool GUI_CanTriggerSpecialHUD(GUI_SpecialHudStats_t s) {
    IGameData* d = GameMgr() ? GameMgr()->GetGameData() : nullptr;
    if (s < kSpudFirstBanner && d && d->IsPlayoffMode()) return false;
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    return mode && mode->m_specialMeterMoments;
}

// ---- the strip -----------------------------------------------------------------------------------------------

UISpudHud::~UISpudHud() = default;

// At 60 frames per second the counts are 180, 360 and 720. They are stored, so a changed rate
// takes effect only after another call.
void UISpudHud::SetFrameCounts() {
    const float fps = GLOBALS_GetFramesPerSec();
    mShowTime = F2I32(3.0f * fps);
    mFirstDelay = F2I32(6.0f * fps);
    mRepeatDelay = F2I32(12.0f * fps);
}

void UISpudHud::AddVisibilityTimer() { ZifSubscriberVariable::AddThread(Handle(), &VisibilityTimerThread_func, true); }
void UISpudHud::AddTimeOut() { ZifSubscriberVariable::AddThread(Handle(), &TorrexAndShotNumberTimeOut_Thread_func, true); }
// Takes off both threads, whichever of them is running, so that neither goes on moving the clip
// after Hide or ResetScreen.
void UISpudHud::RemoveCallbacks() {
    ZifSubscriberVariable::RemoveThread(Handle(), &VisibilityTimerThread_func);
    ZifSubscriberVariable::RemoveThread(Handle(), &TorrexAndShotNumberTimeOut_Thread_func);
}

// Puts the state back to a first wait before the base class opens the screen. No timer starts
// here; that is left to ShowSpudHud.
void UISpudHud::Show() {
    mBannerShown = 0;
    mShown = 0;
    mMode = kModeStats;
    mGhosted = 0;
    mFrameCounter = 0;
    mWaitingForFirst = 1;
    ZifScreenSubscriber::Show();
}

void UISpudHud::Hide() {
    RemoveCallbacks();
    ZifScreenSubscriber::Hide();
}

// Returns to the state Show sets, but on an open screen: ghosting is lifted and a visible clip
// taken off with JumpOff rather than the timers' SlideOff. Each is done only when its flag says
// so. The timer has to be started again through ShowSpudHud.
void UISpudHud::ResetScreen() {
    mWaitingForFirst = 1;
    if (mGhosted) {
        mGhosted = 0;
        UnGhostScreen();
    }
    if (mShown) {
        gHudMovie->Call("JumpOff", "ispud");
        mShown = 0;
    }
    mFrameCounter = 0;
    mBannerShown = 0;
    mMode = kModeStats;
    RemoveCallbacks();
}

void UISpudHud::Line(int32_t index, const char* left, const char* right) {
    // The call carries just the two texts; the line they belong to is given by "ci", so it must be
    // set before the call.
    mCi = index;
    gHudMovie->Call("UpdateLine", "ispud", left, right);
}

void UISpudHud::StatLine(int32_t index, PlayerNumber_t p, GUI_SpecialHudStats_t s) {
    char name[kNameSize];
    NameOf(p, name);
    const float v = GUI_GetSPUDStat(p, s);
    const int32_t type = s >= 0 && s < 15 ? gSpudHud_StatType[s] : 3;
    const char* unitKey = s >= 0 && s < 15 ? gSpudHud_StatExtension[s] : "";
    // Applies to both distance kinds, as GUI_GetSPUDStat has turned yards and feet alike into
    // metres.
    if (type == 4 && gg.options.metric) unitKey = "UI_CMtrs";
    const char* unit = unitKey[0] ? Locale_GetString(unitKey) : "";
    char value[64] = "";
    switch (type) {
        case 0:
        case 4: UICheckedFormatLocalised(value, sizeof value, "UI_st_None_f", "fs", static_cast<double>(v), unit); break;
        case 1: UICheckedFormatLocalised(value, sizeof value, "UI_st_Percent_f", "is", F2I32(v), unit); break;
        case 2: UICheckedFormatLocalised(value, sizeof value, "UI_st_Decimal_f", "fs", static_cast<double>(v), unit); break;
        default: break;
    }
    Line(index, name, value);
}

void UISpudHud::LeaderboardLines() {
    mNi = kMaxLines;
    const PlayerNumber_t golfer = GameMgr() ? GameMgr()->GetGameData()->GetCurrentGolfer() : 0;
    char golferName[kNameSize];
    NameOf(golfer, golferName);
    const int32_t own = OwnEntrant(golfer);
    char names[kMaxLines][kNameSize] = {};
    int32_t entrants[kMaxLines];
    auto nameOf = [](int32_t entrant, char* out) {
        const char* name = GM_VkaTourSim_GetNameFromGolferID(0, GM_VkaTourSim_GetGolferIDFromEntrantID(0, entrant));
        std::snprintf(out, kNameSize, "%s", name != nullptr ? name : "");
    };
    for (int32_t row = 0; row < kMaxLines; ++row) {
        // The fourth row is fetched as well, because it stays when the golfer is already listed or
        // has no entrant.
        entrants[row] = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, row);
        nameOf(entrants[row], names[row]);
    }
    // The golfer counts as listed by its own entrant or by its name on one of the first three lines.
    bool golferListed = false;
    for (int32_t row = 0; row < 3; ++row)
        golferListed = golferListed || (own >= 0 && entrants[row] == own) || std::strcmp(names[row], golferName) == 0;
    // A golfer further down takes over the last line: at score row 9 the strip shows rows 0, 1, 2
    // and then the golfer, with the true rank looked up below.
    if (!golferListed && own >= 0) {
        entrants[3] = own;
        nameOf(own, names[3]);
    }
    for (int32_t row = 0; row < kMaxLines; ++row) {
        const int32_t entrant = entrants[row];
        char left[64], right[64];
        const int32_t rank = GM_VkaTourSim_GetScoreRankFromEntrantID(0, entrant);
        UICheckedFormatLocalised(left, sizeof left, GM_VkaTourSim_IsEntrantTied(0, entrant) ? "UI_lb_Tied_f" : "UI_lb_NotTied_f",
                                 "is", rank, names[row]);
        const int32_t rel = GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, entrant, 0);
        // An even score's text carries no number.
        if (rel == 0)
            UICheckedFormatLocalised(right, sizeof right, "UI_rs_Even_f", "");
        else
            UICheckedFormatLocalised(right, sizeof right, rel > 0 ? "UI_rs_Positive_f" : "UI_rs_Negative_f", "i", rel);
        Line(row, left, right);
    }
}

// Writes title, lines and line count for one kind. Callers slide the clip on afterwards, so the
// movie has its contents before it appears.
void UISpudHud::SetupStatData(GUI_SpecialHudStats_t s) {
    if (s >= kSpudNone) {
        mTitle = "";
        Line(0, Locale_GetStringIndexed("UI_tx_type_000", s - 17), "");
        // A blank second line is sent so that no text of an earlier statistic stays there.
        Line(1, "", "");
        mNi = 2;
        // Kinds 19 to 27 get a third line; kind 19 also takes text index 2 from the subtraction
        // above.
        if (s >= 19 && s <= 27) {
            Line(2, Locale_GetString("UI_trophy_ball"), "");
            mNi = 3;
        }
        return;
    }
    mTitle = Locale_GetStringIndexed("UI_Spud_Title_000", s);
    if (s == kSpudLeaderboard) {
        LeaderboardLines();
        return;
    }
    const int32_t n = PlayerCount() < kMaxLines ? PlayerCount() : kMaxLines;
    mNi = n;
    for (PlayerNumber_t p = 0; p < n; ++p) StatLine(p, p, s);
}

// Counts one frame per call and returns 0 on every path, so it keeps running. The same counter
// serves both phases, showing and waiting, and is zeroed at each change; the repeat wait therefore
// begins when the clip slides off.
int32_t UISpudHud::VisibilityTimerThread_func(IZifSubscriberBase*) {
    UISpudHud& h = gUISpudHud;
    ++h.mFrameCounter;
    if (h.mShown) {
        if (h.mFrameCounter > h.mShowTime) {
            h.mFrameCounter = 0;
            h.mShown = 0;
            gHudMovie->Call("SlideOff", "ispud");
        }
        return 0;
    }
    const bool due = h.mWaitingForFirst ? h.mFrameCounter > h.mFirstDelay : h.mFrameCounter > h.mRepeatDelay;
    if (!due) return 0;
    // The first, shorter wait is used up even if nothing can be shown now; the next attempt comes
    // after mRepeatDelay.
    h.mWaitingForFirst = 0;
    h.mFrameCounter = 0;
    const GUI_SpecialHudStats_t s = GUI_ChooseARelevantStatForSPUD();
    if (s != kSpudNone && GUI_CanTriggerSpecialHUD(s)) {
        h.mShown = 1;
        GUI_RegisterSpecialHUDStat(s);
        h.SetupStatData(s);
        gHudMovie->Call("SlideOn", "ispud");
    }
    return 0;
}

int32_t UISpudHud::TorrexAndShotNumberTimeOut_Thread_func(IZifSubscriberBase*) {
    UISpudHud& h = gUISpudHud;
    // With 180 frames set, 179 calls return here and the 180th takes the strip off and returns 1.
    if (--h.mBannerFrames > 0) return 0;
    if (h.mShown) {
        h.mShown = 0;
        gHudMovie->Call("SlideOff", "ispud");
    }
    return 1;
}

void UISpudHud::ShowTorrex(GUI_SpecialHudStats_t s) {
    if (!GUI_CanTriggerSpecialHUD(s)) return;
    mBannerShown = 1;
    mShown = 1;
    GUI_RegisterSpecialHUDStat(s);
    // The statistics timer must go, or it would slide the banner off by its own count or put a
    // statistic in its place.
    ZifSubscriberVariable::RemoveThread(Handle(), &VisibilityTimerThread_func);
    mMode = kModeBanner;
    mBannerFrames = F2I32(3.0f * GLOBALS_GetFramesPerSec());
    AddTimeOut();
    SetupStatData(s);
    gHudMovie->Call("SlideOn", "ispud");
    if (GUI_IsCaddieTipWindowOpen() || GUI_IsReactiveKorvoProofingMessageOpen()) {
        if (mShown) {
            // With another window open the countdown is detached and the strip ghosted.
            // mBannerFrames keeps its value, so ShowSpudHud can resume the banner with its time
            // left.
            ZifSubscriberVariable::RemoveThread(Handle(), &TorrexAndShotNumberTimeOut_Thread_func);
            mGhosted = 1;
            GhostScreen();
        } else {
            gHudMovie->Call("JumpOff", "ispud");
        }
    }
}

// Either resumes a ghosted strip, announces the turn in the skills challenge, or starts the
// statistics timer. After a banner mMode stays kModeBanner, so the timer does not start again here
// until Show or ResetScreen.
void UISpudHud::ShowSpudHud() {
    const bool wasGhosted = mGhosted != 0;
    UnGhostScreen();
    if (wasGhosted) {
        mGhosted = 0;
        if (mMode == kModeStats) {
            // A statistic starts its count again and so gets its full time, unlike a banner, which
            // continues its old countdown.
            mFrameCounter = 0;
            AddVisibilityTimer();
        } else if (mShown) {
            AddTimeOut();
        }
        return;
    }
    if (SkillsChallengeMode(ModeType())) {
        // One announcement per opening: Show and ResetScreen clear the flag.
        if (mBannerShown) return;
        mBannerShown = 1;
        mShown = 1;
        mMode = kModeTurn;
        mTitle = "";
        const PlayerNumber_t golfer = GameMgr() ? GameMgr()->GetGameData()->GetCurrentGolfer() : 0;
        char name[kNameSize];
        NameOf(golfer, name);
        char line[256];
        std::snprintf(line, sizeof line, "%s", Locale_GetString("UI_PlayerTurn"));
        Locale_SubstToken(line, sizeof line, "<Player>", "%s", name);
        GameModeBase* mode = GameMgr()->GetGameMode();
        const int32_t round = mode ? static_cast<GameSkillsChallenge*>(mode)->GetCurrentRound() : 0;
        // Rounds 0, 1 and 2 use ordinal texts 1, 2 and 3; from round 3 on the tie-breaker text is
        // used.
        Locale_SubstToken(line, sizeof line, "<ShotNumber>", "%s",
                          round < 3 ? Locale_GetStringIndexed("UI_OrdinalNumber_000", round + 1) : Locale_GetString("UI_TieBreaker"));
        Line(0, line, "");
        Line(1, "", "");
        mNi = 2;
        gHudMovie->Call("SlideOn", "ispud");
        mBannerFrames = F2I32(3.0f * GLOBALS_GetFramesPerSec());
        AddTimeOut();
        return;
    }
    if (mMode == kModeStats) {
        mBannerShown = 1;
        AddVisibilityTimer();
    }
}
