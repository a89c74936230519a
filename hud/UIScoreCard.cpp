/*
 * Fills a four-line, nine-hole score card in the movie from the game's data. Show takes two
 * display modes from the game mode driver and picks the nine; UpdateData then writes the course
 * rows, clears mGrid and lets RunLayout pick a layout by mode. A typical layout fills grid cells
 * for the holes it accepts, calls GridToScreen and writes the totals. HandleInput changes the nine
 * or the view or dismisses the card, while IsLoadingScreenDone offers the continue prompt and
 * reports the dismissal kept in mDismissed. Movie lines count from 1, players and holes in the
 * code from 0.
 */
#include "hud/UIScoreCard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/MetaGameKorvoChallenge.h"
#include "career/VkaTourSim.h"
#include "core/HomeButton.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "course/HoleLoader.h"
#include "frontend/FE_Options.h"
#include "frontend/GameExits.h"
#include "game/CourseTable.h"
#include "game/GameModeBase.h"
#include "hud/GUI.h"
#include "hud/UIEndGame.h"
#include "hud/UIHudInternal.h"
#include "modes/GameModeBestBall.h"
#include "modes/GameModeSkins.h"
#include "career/GameEarnings.h"
#include "platform/base/FloatConv.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIModule.h"

using namespace hud_internal;

const ValueType gScoreCardVariables[2] = {
    {"ud", &gUIScoreCard.mUpdateRequest, kZifVarInt32, &UIScoreCard::UpdateData_func, nullptr, 1},
    {"md", &gUIScoreCard.mMovieDispMode, kZifVarInt32, nullptr, nullptr, 0},
};

namespace {
constexpr int32_t kCross = 256;
constexpr int32_t kSquare = 512;
constexpr int32_t kStart = 4096;
constexpr int32_t kTriangle = 16;
constexpr int32_t kModeFourBall = 20;
constexpr int32_t kModeMiniGolf = 36;
constexpr PlayerCtrl_t kComputerController = 9;

IGameData* Data() { return GameMgr()->GetGameData(); }
GameModeBase* Mode() { return GameMgr()->GetGameMode(); }
GameModeDriver* Driver() { return GMDriverMgr()->GetGameModeDriver(); }
bool HudUp() { return (gUIHud.mState & ZifScreenSubscriber::kClosed) == 0; }

// The movie's text and int variables; a path beginning with '/' is the screen's own clip.
void Text(const char* path, const char* text) { Movie().SetText(path, text); }
void Int(const char* path, int32_t value) { Movie().SetInt(path, value); }
void Number(const char* path, int32_t value) {
    char t[16];
    std::snprintf(t, sizeof t, "%d", static_cast<int>(value));
    Text(path, t);
}
void Visible(const char* path, bool on) { Movie().SetInt(path, on ? 1 : 0); }
// The screen-relative variable "scoreCardClip.scoreLineClip<line>.<name>".
void LineText(int32_t line, const char* name, const char* text) {
    char path[96];
    std::snprintf(path, sizeof path, "/scor/scor/scoreCardClip.scoreLineClip%d.%s", static_cast<int>(line), name);
    Text(path, text);
}
void LineAbsText(int32_t line, const char* name, const char* text) {
    char path[96];
    std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.scoreLineClip%d.%s", static_cast<int>(line), name);
    Text(path, text);
}
void LineAbsNumber(int32_t line, const char* name, int32_t value) {
    char t[16];
    std::snprintf(t, sizeof t, "%d", static_cast<int>(value));
    LineAbsText(line, name, t);
}

// Unsigned comparison of hole indices: an index before 0 counts as past the end.
bool AtOrAfter(int32_t hole, int32_t from) { return static_cast<uint32_t>(hole) >= static_cast<uint32_t>(from); }
// A from of -1 turns into the largest unsigned value, so no hole counts as after it.
bool After(int32_t hole, int32_t from) { return static_cast<uint32_t>(hole) > static_cast<uint32_t>(from); }

int32_t Strokes(PlayerNumber_t p, int32_t hole) { return GetGamePlayer(p)->hole.strokes[hole]; }
int32_t HoleResult(PlayerNumber_t p, int32_t hole) { return GetGamePlayer(p)->hole.points[hole]; }
int32_t GameTotal(PlayerNumber_t p) { return GetGamePlayer(p)->hole.gameScore; }

// The stroke cell flags of a score against par.
uint8_t StrokeFlags(int32_t strokes, int32_t par) {
    // An ace is tested first, so a 1 on a par 3 is marked as an ace and not as under par. On a par
    // 4, 3 is under, 5 is over and 4 has the number flag alone. A count of 0 would come out as
    // under par, so the callers filter their columns first.
    uint8_t f = UIScoreCard::kCellNumber;
    if (strokes == 1)
        f |= UIScoreCard::kCellAce;
    else if (strokes < par)
        f |= UIScoreCard::kCellUnder;
    else if (strokes > par)
        f |= UIScoreCard::kCellOver;
    return f;
}

GameModeSkins* Skins() {
    GameModeBase* m = Mode();
    void* out = nullptr;
    return m != nullptr && m->QueryInterface(2, out) ? static_cast<GameModeSkins*>(out) : nullptr;
}

void MoneyText(int32_t amount, char* out, uint32_t size) {
    char digits[16];
    UI_GetMoneyString(amount, digits, sizeof digits, 0);
    Locale_SetMoneyString(out, size, digits);
}

// A star-challenge event lets dormie show only when its record's byte after the id (the boss byte) is set.
bool ChallengeAllowsDormie() {
    GameModeDriver* d = Driver();
    void* out = nullptr;
    // With no driver, or one that is not a challenge, dormie is allowed. Once it is a challenge, a
    // missing database or event refuses it.
    if (d == nullptr || !d->QueryInterface(GM_DRIVER_CHALLENGE, out) || out == nullptr) return true;
    auto* challenge = static_cast<GameModeDriverKorvoChallenge*>(out);
    MetaGame_KorvoChallenge_Data_base* db = MG_KorvoChallengeDB();
    const Dimple::Data* event = db != nullptr ? db->GetDimple(challenge->GetSelectedEventID()) : nullptr;
    return event != nullptr && event->m_isBoss != 0;
}
}  // namespace

UIScoreCard::UIScoreCard() = default;
UIScoreCard::~UIScoreCard() = default;

void UIScoreCard::Init() {
    mStaticTable = gScoreCardVariables;
    mStaticCount = 2;
    mUpdateRequest = 0;
    mMovieDispMode = 0;
    mPrevHoles = 0;
    mContinueOffered = 0;
    // Starts as dismissed so that IsLoadingScreenDone does not wait on a card that was not filled;
    // UpdateData clears it.
    mDismissed = 1;
    mFirstHole = 0;
    mViews[0] = mViews[1] = 0;
    mCurrentView = 0;
    mInteractive = 0;
    ClearGrid();
    ZifScreenSubscriber::Init();
}

void UIScoreCard::UpdateData_func(IZifSubscriber*) { gUIScoreCard.UpdateData(); }

void UIScoreCard::WriteHoleSet() {
    Text("iScoreCard.scoreCardClip.txtHoleSet", Locale_GetString(mFirstHole >= 9 ? "UI_Bck9s" : "UI_Frnt9s"));
}

// Zeroed flags matter as much as the values: GridToScreen shows such a cell as empty text on the
// plain frame.
void UIScoreCard::ClearGrid() { std::memset(mGrid, 0, sizeof mGrid); }

void UIScoreCard::Show(uint8_t interactive) {
    Gaud_OnScoreCard(1, 0);
    if (GameModeDriver* d = Driver()) {
        mViews[0] = d->GetScoreDisplayMode(0);
        mViews[1] = d->GetScoreDisplayMode(1);
        mCurrentView = 0;
        mMovieDispMode = mViews[0];
    }
    if (mViews[0] != kScoreDispNone) {
        if (HudUp()) Int("iHud.demoButtonClip._visible", 0);
        ZifScreenSubscriber::Show();
    }
    // The hole just finished when the next one is already queued.
    int32_t hole = Data()->GetCurrentHoleIndex();
    // With the next hole queued the index has already moved on, so it is stepped back: 9 becomes 8
    // and the card opens on the front nine. From 0 it becomes -1, which AtOrAfter takes as past 9,
    // giving the back nine.
    if (HoleLoader_IsNextHoleQueued()) --hole;
    mFirstHole = AtOrAfter(hole, 9) ? 9 : 0;
    WriteHoleSet();
    mInteractive = interactive;
    mContinueOffered = 0;
}

void UIScoreCard::Hide() {
    mDismissed = 1;
    if (HudUp()) Int("iHud.demoButtonClip._visible", gg.demo ? 0 : 1);
    ZifScreenSubscriber::Hide();
    if (mInteractive) {
        Gaud_Pause(0);
        GUI_PauseMenuClosed();
        gUIHud.UnGhostFullScreenHud();
    }
}

const char* UIScoreCard::GetDispModeName(UIScoreCardDispMode_t mode) const {
    const char* key = nullptr;
    switch (mode) {
    case kScoreDispStroke:
    case kScoreDispBestBall: key = "UI_Scrs"; break;
    case kScoreDispMatch: key = "UI_HMtch"; break;
    case kScoreDispStableford:
    case kScoreDispSkillz18: key = "UI_HPts"; break;
    // The flip prompt asks for the name of the view it leads to while mCurrentView is still the
    // present one. On the first skins view it therefore offers the scores, and on the second the
    // skins.
    case kScoreDispSkins: key = mCurrentView == 0 ? "UI_Scrs" : "UI_HSkn"; break;
    case kScoreDispTourLeaderboard: key = "UI_HLdBrd"; break;
    case kScoreDispSkillZone: key = "UI_HSklZne"; break;
    default: return "";
    }
    return Locale_GetString(key);
}

void UIScoreCard::ShowFlipButtonAndText() {
    // The prompt names the other view. A mode without a name gives an empty text, and the empty
    // text hides the prompt.
    const char* name = GetDispModeName(mViews[(mCurrentView ^ 1) & 1]);
    char text[32] = "";
    if (name[0] != 0) UICheckedFormatLocalised(text, sizeof text, "UI_Vw", "s", name);
    Text("iScoreCard.clipCommon.viewCard.txtTypeToggle", text);
    Visible("iScoreCard.clipCommon.viewCard._visible", text[0] != 0);
}

bool UIScoreCard::IsLoadingScreenDone() {
    // Done once per showing: the first call offers the prompts, and mContinueOffered then makes
    // the cross button count and stops UpdateData from hiding them again.
    if (!mContinueOffered) {
        ShowFlipButtonAndText();
        Visible("iScoreCard.clipCommon.viewContinue._visible", true);
        HOMEBUTTON_EnableHomebutton(1);
        mContinueOffered = 1;
    }
    // With no human controller among the players nobody can press continue, so the card does not
    // wait. Outside a demo an open error popup cancels this shortcut, and a dismissal is needed.
    bool allComputer = true;
    for (int32_t p = 0; p < gg.numberOfPlayers && p < 4; ++p)
        if (gg.controller[p] != kComputerController) allComputer = false;
    if ((gUIErrorPopup.mState & kClosed) == 0 && !gg.demo) allComputer = false;
    // A screen closed by another route counts as dismissed too, so the load does not wait for a
    // press on a card that is gone.
    if ((mState & (kClosed | kClosing)) != 0) mDismissed = 1;
    return mDismissed != 0 || allComputer;
}

bool UIScoreCard::StrokeColumnShown(int32_t hole) const {
    IGameData* d = GameMgr()->GetGameData();
    if (!d->IsHoleSelected(hole)) return false;
    const int32_t current = d->GetCurrentHoleIndex();
    // With current index 5, holes 0 to 4 show in normal play and 0 to 5 once the end-of-round
    // screen is up. With the next hole queued the test is against current - 1, again 0 to 4; at
    // current 0 that wraps to the largest unsigned value and every selected hole shows.
    if (HoleLoader_IsNextHoleQueued()) return !After(hole, current - 1);
    if (GUI_IsEndGameUiShowing()) return !After(hole, current);
    return !AtOrAfter(hole, current);
}

// Runs again on each flip of the nine, so old texts are overwritten or blanked rather than relied
// on. It also marks the card as not dismissed.
void UIScoreCard::UpdateData() {
    // 1. The nine.
    mDismissed = 0;
    mFirstHole = mFirstHole >= 9 ? 9 : 0;
    WriteHoleSet();
    // 2-4. Prompts.
    if (!(mContinueOffered && !mInteractive)) {
        // Not reached on a loading card whose prompts IsLoadingScreenDone has already offered:
        // that happens once, so hiding them here after a flip of the nine would lose them.
        Visible("iScoreCard.clipCommon.viewContinue._visible", false);
        if (!mInteractive)
            Visible("iScoreCard.clipCommon.viewCard._visible", false);
        else
            ShowFlipButtonAndText();
    }
    Visible("iScoreCard.loading_bracket._visible", !mInteractive);
    if (GUI_IsEndGameUiShowing()) {
        Visible("iScoreCard.clipCommon.viewContinue._visible", true);
        ShowFlipButtonAndText();
    }
    // 5-6.
    Goto("iScoreCard.clipCommon", mInteractive ? "paused" : "normal");
    // The layouts do not all write each total or the leader text, so these are blanked first;
    // otherwise values from the view shown before would stay.
    Text("iScoreCard.scoreCardClip.txtLeader", "");
    for (int32_t line = 1; line <= 4; ++line)
        for (char c = 'A'; c <= 'C'; ++c) {
            char name[16];
            std::snprintf(name, sizeof name, "txtScore%c", c);
            LineAbsText(line, name, "");
        }
    // 7-8. Team lines: two lines each centred on its former pair, else four evenly spaced.
    IGameData* d = Data();
    const bool team = d->GetTeamPlay() != 0;
    Visible("iScoreCard.scoreCardClip.teambarred._visible", team);
    Visible("iScoreCard.scoreCardClip.teambarblue._visible", team);
    const float y2 = Movie().GetFloat("iScoreCard.scoreCardClip.scoreLineClip2._y");
    const float y4 = Movie().GetFloat("iScoreCard.scoreCardClip.scoreLineClip4._y");
    const float dy = y4 - y2;
    const float shift = team ? 0.25f * dy : 0.5f * dy;
    Movie().SetFloat("iScoreCard.scoreCardClip.scoreLineClip1._y", y2 - shift);
    Movie().SetFloat("iScoreCard.scoreCardClip.scoreLineClip3._y", y4 - shift);
    Visible("iScoreCard.scoreCardClip.scoreLineClip2._visible", !team);
    Visible("iScoreCard.scoreCardClip.scoreLineClip4._visible", !team);
    // 9-13. The course rows.
    char path[80];
    for (int32_t c = 0; c < 9; ++c) {
        std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.txtScoreHeading%d", static_cast<int>(c + 1));
        Number(path, mFirstHole + c + 1);
    }
    Text("iScoreCard.scoreCardClip.txtScoreHeadingA", Locale_GetString(mFirstHole >= 9 ? "UI_In" : "UI_Ot"));
    const PlayerNumber_t golfer = Golfer();
    const int32_t tee = golfer >= 0 && golfer < 4 ? gg.teeColour[golfer] : 0;
    for (int32_t c = 0; c < 9; ++c) {
        std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.txtPar%d", static_cast<int>(c + 1));
        Number(path, GM_GetHoleIndexPar(mFirstHole + c));
    }
    Number("iScoreCard.scoreCardClip.txtParA",
           mFirstHole >= 9 ? GM_GetCurrentCourseBack9Par() : GM_GetCurrentCourseFront9Par());
    Number("iScoreCard.scoreCardClip.txtParB", GM_GetCurrentCourseTotalPar(tee));
    for (int32_t c = 0; c < 9; ++c) {
        std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.txtHcp%d", static_cast<int>(c + 1));
        Number(path, GM_GetHoleIndexHandicap(mFirstHole + c));
    }
    Text("iScoreCard.scoreCardClip.txtTeeName", Locale_GetStringIndexed("UI_TeeColor0", tee));
    // Metres are the yards times 0.9144, truncated toward zero.
    const bool metric = GM_vGetMetricOption() != 0;
    // 400 yards give 365.76, shown as 365. The nine and round totals are converted as sums, so
    // they can exceed the columns added up: nine holes of 101 yards show 92 each, 828 together,
    // while 909 yards show 831.
    auto yards = [metric](int32_t y) { return metric ? F2I32(static_cast<float>(y) * 0.9144f) : y; };
    for (int32_t c = 0; c < 9; ++c) {
        std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.txtYard%d", static_cast<int>(c + 1));
        Number(path, yards(GM_GetHoleIndexTeeDistance(mFirstHole + c, tee)));
    }
    Number("iScoreCard.scoreCardClip.txtYardA",
           yards(mFirstHole >= 9 ? GM_GetCurrentCourseBack9Yardage(tee) : GM_GetCurrentCourseFront9Yardage(tee)));
    Number("iScoreCard.scoreCardClip.txtYardB", yards(GM_GetCurrentCourseTotalYardage(tee)));
    // 14. The view's layout.
    ClearGrid();
    // The grid has just been emptied because a layout fills only the holes it accepts and would
    // otherwise leave the other nine's cells in place.
    const int32_t players = GamePlayerMgr()->GetNumPlayers();
    RunLayout(mViews[mCurrentView & 1], players);
    // 15-16. Names.
    for (int32_t line = 1; line <= 4; ++line) {
        char name[32] = "";
        if (line <= players) GM_vGetGolferName(line - 1, name, sizeof name);
        std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.txtGolferName%d", static_cast<int>(line));
        Text(path, name);
    }
    const char* course = CourseTable::getCourseLongName(d->GetCurrentCourse());
    Text("iScoreCard.scoreCardClip.txtCourseName", course != nullptr ? course : "");
}

void UIScoreCard::RunLayout(UIScoreCardDispMode_t mode, int32_t players) {
    switch (mode) {
    case kScoreDispStroke: UpdateStroke(players); break;
    case kScoreDispMatch:
    case kScoreDispTourMatch: UpdateMatch(players); break;
    case kScoreDispStableford: UpdateStableford(players); break;
    case kScoreDispSkins: UpdateSkins(players); break;
    case kScoreDispTourLeaderboard: UpdateVKATour(); break;
    case kScoreDispBestBall: UpdateBestBall(players); break;
    case kScoreDispSkillz18: UpdateSkillz18(players); break;
    case kScoreDispSkillsChallenge: UpdateChallenge(); break;
    case kScoreDispSkillZone: UpdateSkillZone(); break;
    default: break;
    }
}

void UIScoreCard::GridToScreen(UIScoreCardDispMode_t) {
    // All 36 cells are written, so an empty one clears what the movie showed. The mode argument is
    // not used: the flags alone decide.
    for (int32_t line = 1; line <= 4; ++line)
        for (int32_t col = 1; col <= 9; ++col) {
            const UIScoreCardCell& cell = mGrid[line - 1][col - 1];
            char text[32] = "";
            // A number flag wins over a match flag, and that over a skin. A match cell of 0 reads
            // as all square; other values go into the up text.
            if (cell.flags & kCellNumber)
                sfsnprintf(text, sizeof text, "%d", static_cast<int>(cell.value));
            else if (cell.flags & kCellMatch) {
                if (cell.value == 0)
                    sfsnprintf(text, sizeof text, "%s", Locale_GetString("UI_AS"));
                else
                    UICheckedFormatLocalised(text, sizeof text, "UI_UP", "i", static_cast<int>(cell.value));
            } else if (cell.flags & kCellSkin) {
                sfsnprintf(text, sizeof text, "$");
            }
            char path[96];
            std::snprintf(path, sizeof path, "/scor/scor/scoreCardClip.scoreLineClip%d.score%d.txtScore1",
                          static_cast<int>(line), static_cast<int>(col));
            Text(path, text);
            // The first flag in this order picks the frame, so a leader mark hides the rest and an
            // ace beats under par. With none set the plain i2 is used.
            const char* frame = (cell.flags & kCellLeader) ? "im"
                                : (cell.flags & kCellAce)  ? "ia"
                                : (cell.flags & kCellUnder) ? "i0"
                                : (cell.flags & kCellOver)  ? "i3"
                                                            : "i2";
            std::snprintf(path, sizeof path, "iScoreCard.scoreCardClip.scoreLineClip%d.score%d", static_cast<int>(line),
                          static_cast<int>(col));
            Goto(path, frame);
        }
}

void UIScoreCard::UpdateStroke(int32_t players) {
    const int32_t n = players < 4 ? players : 4;
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        if (!StrokeColumnShown(hole)) continue;
        const int32_t par = GM_GetHoleIndexPar(hole);
        for (PlayerNumber_t p = 0; p < n; ++p) {
            const int32_t s = Strokes(p, hole);
            mGrid[p][c] = {static_cast<int16_t>(s), StrokeFlags(s, par)};
        }
        // Four-ball: each side's better ball on its first line (the icon stays the first player's).
        if (ModeId() == kModeFourBall) {
            if (mGrid[1][c].value < mGrid[0][c].value) mGrid[0][c].value = mGrid[1][c].value;
            if (mGrid[3][c].value < mGrid[2][c].value) mGrid[2][c].value = mGrid[3][c].value;
        }
    }
    GridToScreen(kScoreDispStroke);
    const bool handicapped = Data()->IsHandicapped() != 0;
    for (PlayerNumber_t p = 0; p < n; ++p) {
        int32_t allowOut = 0, allowTotal = 0;
        // Both figures run from the first hole, so the back nine is the difference. With
        // handicaps, 40 less 4 gives 36 out and 85 less 9 gives 76 in all, leaving 76 - 36 = 40
        // for the back nine.
        int32_t out = GM_GetPlayerStrokeRoundScoreThroughHole(p, 9, &allowOut);
        int32_t total = GM_GetPlayerStrokeRoundScoreThroughHole(p, 18, &allowTotal);
        if (handicapped) {
            out -= allowOut;
            total -= allowTotal;
        }
        const int32_t sub = mFirstHole >= 9 ? total - out : out;
        char t[16];
        std::snprintf(t, sizeof t, "%d", static_cast<int>(sub));
        LineText(p + 1, "txtScoreA", t);
        std::snprintf(t, sizeof t, "%d", static_cast<int>(total));
        LineText(p + 1, "txtScoreC", t);
    }
}

void UIScoreCard::UpdateMatch(int32_t players) {
    // With more than two players the sides are pairs, and the second one is represented by its
    // first player, 2.
    const PlayerNumber_t opponent = players > 2 ? 2 : 1;
    int32_t a = 0, b = 0;
    // The cells show the running state of the match, so the back nine starts from the sum of the
    // front nine's results.
    if (mFirstHole >= 9)
        for (int32_t h = 0; h < 9; ++h) {
            a += HoleResult(0, h);
            b += HoleResult(opponent, h);
        }
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        if (!StrokeColumnShown(hole)) continue;
        a += HoleResult(0, hole);
        b += HoleResult(opponent, hole);
        // At 3 against 1 the leader's cell shows 2 up and the other side's stays empty; when level
        // both cells get a 0, which reads as all square.
        const int32_t diff = std::abs(a - b);
        if (diff == 0) {
            mGrid[0][c] = {0, kCellMatch};
            mGrid[opponent][c] = {0, kCellMatch};
        } else {
            const PlayerNumber_t leader = a > b ? 0 : opponent;
            mGrid[leader][c] = {static_cast<int16_t>(diff), static_cast<uint8_t>(kCellMatch | kCellLeader)};
        }
    }
    GridToScreen(kScoreDispMatch);
    // The final figure comes from the players' own game scores and not from a and b, so it does
    // not depend on the nine being shown.
    const int32_t ta = GameTotal(0), tb = GameTotal(opponent);
    const int32_t diff = std::abs(ta - tb);
    if (diff == 0) {
        LineAbsText(1, "txtScoreA", Locale_GetString("UI_AS"));
        LineAbsText(opponent + 1, "txtScoreA", Locale_GetString("UI_AS"));
        return;
    }
    const PlayerNumber_t leader = ta > tb ? 0 : opponent;
    GameModeBase* mode = Mode();
    // Dormie means leading by exactly the holes left, for example 3 up with 3 to play. It is not
    // shown once the end-of-round screen is up.
    const bool dormie = !GUI_IsEndGameUiShowing() && mode != nullptr && diff == mode->NumHolesRemainingInRound() &&
                        ChallengeAllowsDormie();
    if (dormie) {
        char text[32];
        char name[32] = "";
        GM_vGetGolferName(leader, name, sizeof name);
        sfsnprintf(text, sizeof text, "%s", name);
        if (Data()->GetTeamPlay()) {
            char partner[32] = "";
            // Partners are neighbours, 0 with 1 and 2 with 3, so flipping the lowest bit finds the
            // other one.
            GM_vGetGolferName(leader ^ 1, partner, sizeof partner);
            const size_t used = std::strlen(text);
            sfsnprintf(text + used, sizeof text - used, ", %s", partner);
        }
        const size_t used = std::strlen(text);
        sfsnprintf(text + used, sizeof text - used, " %s %d", Locale_GetString("UI_DormieTop"), static_cast<int>(diff));
        Text("iScoreCard.scoreCardClip.txtLeader", text);
        LineText(leader + 1, "txtScoreC", Locale_GetString("UI_Dormie"));
    } else {
        char text[32];
        UICheckedFormatLocalised(text, sizeof text, "UI_UP", "i", static_cast<int>(diff));
        LineText(leader + 1, "txtScoreC", text);
    }
}

void UIScoreCard::UpdateStableford(int32_t players) {
    const int32_t n = players < 4 ? players : 4;
    GameModeBase* mode = Mode();
    const bool arcade = mode != nullptr && mode->IsArcadeMode();
    IGameData* d = Data();
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        if (!d->IsHoleSelected(hole)) continue;
        bool played = false;
        // One player's strokes are enough to count the hole as played; without any, the column
        // stays empty instead of showing zeros.
        for (PlayerNumber_t p = 0; p < n; ++p) played = played || Strokes(p, hole) > 0;
        if (!played) continue;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            const int32_t v = HoleResult(p, hole);
            uint8_t f = kCellNumber;
            // More points are better here, so above 0 takes the under-par mark and below 0 the
            // over-par one. Arcade modes get the bare number.
            if (!arcade) f |= v > 0 ? kCellUnder : v < 0 ? kCellOver : 0;
            mGrid[p][c] = {static_cast<int16_t>(v), f};
        }
    }
    GridToScreen(kScoreDispStableford);
    for (PlayerNumber_t p = 0; p < n; ++p) {
        int32_t nine = 0, all = 0;
        // The round total runs over all selected holes, while nine takes just those of the nine on
        // show: at mFirstHole 9, indices 9 to 17.
        for (int32_t h = 0; h < kRoundHoles; ++h) {
            if (!d->IsHoleSelected(h)) continue;
            all += HoleResult(p, h);
            if (h >= mFirstHole && h < mFirstHole + 9) nine += HoleResult(p, h);
        }
        LineAbsNumber(p + 1, "txtScoreA", nine);
        char t[16];
        std::snprintf(t, sizeof t, "%d", static_cast<int>(all));
        LineText(p + 1, "txtScoreC", t);
    }
    Visible("iScoreCard.legend_mc._visible", false);
}

void UIScoreCard::UpdateSkins(int32_t players) {
    const int32_t n = players < 4 ? players : 4;
    IGameData* d = Data();
    int32_t nine[4] = {};
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        if (!d->IsHoleSelected(hole) || Strokes(0, hole) < 1) continue;
        for (PlayerNumber_t p = 0; p < n; ++p) {
            const int32_t won = HoleResult(p, hole);
            if (won == 0) continue;
            // The cell shows just a sign that something was won; the amount goes into the nine's
            // total, so a result of 3 still adds 3.
            mGrid[p][c].flags = kCellSkin;
            nine[p] += won;
        }
    }
    GridToScreen(kScoreDispSkins);
    for (PlayerNumber_t p = 0; p < n; ++p) {
        LineAbsNumber(p + 1, "txtScoreA", nine[p]);
        LineAbsNumber(p + 1, "txtScoreC", GameTotal(p));
    }

    // Standings: four rounds each taking the largest remaining money; ties keep the lower player.
    GameModeSkins* skins = Skins();
    int32_t money[4];
    // -1 stands for an absent player and later for one already placed, so both rank below a total
    // of 0.
    for (PlayerNumber_t p = 0; p < 4; ++p) money[p] = p < n && skins != nullptr ? skins->m_MoneyTotal[p] : -1;
    char path[80], text[32];
    for (int32_t rank = 1; rank <= 4; ++rank) {
        // With 50, 80 and 80 the order is player 1, 2, 0: the strict comparison keeps the lower
        // number on a tie. Ranks past the player count are written as blanks.
        int32_t best = 0;
        for (PlayerNumber_t p = 1; p < 4; ++p)
            if (money[p] > money[best]) best = p;
        const bool shown = rank <= n;
        char name[32] = "";
        if (shown) GM_vGetGolferName(best, name, sizeof name);
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtPlayer%d", static_cast<int>(rank));
        Text(path, name);
        text[0] = 0;
        if (shown) sfsnprintf(text, sizeof text, "%d", static_cast<int>(GameTotal(best)));
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtSkinsWon%d", static_cast<int>(rank));
        Text(path, text);
        text[0] = 0;
        if (shown) MoneyText(money[best], text, sizeof text);
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtMoney%d", static_cast<int>(rank));
        Text(path, text);
        money[best] = -1;
    }
    Int("iScoreCard.skinLeaderClip.txtCurHole", d->GetCurrentHoleIndex() + 1);
    Int("iScoreCard.skinLeaderClip.txtSkins", skins != nullptr ? skins->CurrentHoleNumberSkins() : 0);
    MoneyText(skins != nullptr ? skins->CurrentHoleValue() : 0, text, sizeof text);
    Text("iScoreCard.skinLeaderClip.txtMoney", text);

    // The last two played holes: who was best, and who tied them when nobody took the skin.
    for (int32_t k = 1; k <= 2; ++k) {
        for (const char* field : {"txtPrevHole", "txtPrevTie", "txtPrevMoney"}) {
            std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.%s%d", field, static_cast<int>(k));
            Text(path, "");
        }
    }
    mPrevHoles = 0;
    // Walks back from the last hole, so entry 1 is the played hole with the highest index and
    // entry 2 the next one down.
    for (int32_t hole = kRoundHoles - 1; hole >= 0 && mPrevHoles < 2; --hole) {
        if (!d->IsHoleSelected(hole) || Strokes(0, hole) < 1) continue;
        ++mPrevHoles;
        int32_t s[4];
        for (PlayerNumber_t p = 0; p < 4; ++p) s[p] = p < n ? Strokes(p, hole) : 99;
        PlayerNumber_t best = 0;
        for (PlayerNumber_t p = 1; p < 4; ++p)
            if (s[p] < s[best]) best = p;
        PlayerNumber_t second = best == 0 ? 1 : 0;
        for (PlayerNumber_t p = 0; p < 4; ++p)
            if (p != best && s[p] < s[second]) second = p;
        // On equal strokes best is merely the lower player number. If the other one holds the
        // hole's result, that player won it and the two change places: with 4 and 4 and the result
        // on player 1, player 1 is named.
        if (s[best] == s[second] && HoleResult(second, hole) != 0) {
            const PlayerNumber_t t = best;
            best = second;
            second = t;
        }
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtPrevHole%d", static_cast<int>(mPrevHoles));
        Number(path, hole + 1);
        char a[32] = "", b[32] = "";
        GM_vGetGolferName(best, a, sizeof a);
        sfsnprintf(text, sizeof text, "%s %d", a, static_cast<int>(s[best]));
        // When neither has a result nobody took the hole, and both are named, as in A 4, B 4.
        // Further players level with them are not listed.
        if (HoleResult(best, hole) == 0 && HoleResult(second, hole) == 0) {
            GM_vGetGolferName(second, b, sizeof b);
            const size_t used = std::strlen(text);
            sfsnprintf(text + used, sizeof text - used, ", %s %d", b, static_cast<int>(s[second]));
        }
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtPrevTie%d", static_cast<int>(mPrevHoles));
        Text(path, text);
        MoneyText(GM_Earnings_GetSkinsHoleValue(GM_GetHighestRatedGolfer(), hole), text, sizeof text);
        std::snprintf(path, sizeof path, "iScoreCard.skinLeaderClip.txtPrevMoney%d", static_cast<int>(mPrevHoles));
        Text(path, text);
    }
}

void UIScoreCard::UpdateBestBall(int32_t) {
    IGameData* d = Data();
    int32_t nine[2] = {};
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        if (!d->IsHoleSelected(hole) || Strokes(0, hole) < 1) continue;
        const int32_t par = GM_GetHoleIndexPar(hole);
        for (int32_t t = 0; t < 2; ++t) {
            const PlayerNumber_t p = t * 2;
            const int32_t s = GM_BestBallMode_GetTeamHoleScore(p, hole);
            mGrid[p][c] = {static_cast<int16_t>(s), StrokeFlags(s, par)};
            nine[t] += s;
        }
    }
    GridToScreen(kScoreDispBestBall);
    LineAbsNumber(1, "txtScoreA", nine[0]);
    LineAbsNumber(3, "txtScoreA", nine[1]);
}

void UIScoreCard::UpdateSkillz18(int32_t players) {
    const int32_t n = players < 4 ? players : 4;
    IGameData* d = Data();
    for (int32_t c = 0; c < 9; ++c) {
        const int32_t hole = mFirstHole + c;
        // Unlike stableford, player 0 alone decides whether the hole was played, and points get no
        // under or over mark.
        if (!d->IsHoleSelected(hole) || Strokes(0, hole) < 1) continue;
        for (PlayerNumber_t p = 0; p < n; ++p) mGrid[p][c] = {static_cast<int16_t>(HoleResult(p, hole)), kCellNumber};
    }
    GridToScreen(kScoreDispSkillz18);
    for (PlayerNumber_t p = 0; p < n; ++p) {
        int32_t nine = 0, all = 0;
        for (int32_t h = 0; h < kRoundHoles; ++h) {
            if (!d->IsHoleSelected(h)) continue;
            all += HoleResult(p, h);
            if (h >= mFirstHole && h < mFirstHole + 9) nine += HoleResult(p, h);
        }
        LineAbsNumber(p + 1, "txtScoreA", nine);
        char t[16];
        std::snprintf(t, sizeof t, "%d", static_cast<int>(all));
        LineText(p + 1, "txtScoreC", t);
    }
}

int32_t UIScoreCard::HandleInput(int32_t button) {
    switch (button) {
    case kCross:
        if (GUI_IsEndGameUiShowing()) {
            // When the leaderboard step returns true the press is used up, and neither the exit
            // nor the end-of-round screen follows.
            if (EndOfRoundLeaderboardStep()) break;
            Gaud_PlayUISound(1);
            if (ModeId() != kModeMiniGolf) {
                gUIEndGame.Show();
                Hide();
            } else {
                DisableInput();
                // The round's end without the end-of-round screen: profiles restored, the queue reset,
                // the round's movies released and the loading screen raised.
                GM_vEndOfGameExit();
                ZifControllerListener::m_cursor_visible = false;
                Hide();
            }
        } else if (mContinueOffered) {
            Gaud_PlayUISound(1);
            Visible("iScoreCard.clipCommon.viewContinue._visible", false);
            // The card does not hide itself here: mDismissed only makes the next
            // IsLoadingScreenDone return true.
            mDismissed = 1;
        }
        break;
    case kSquare:
        if (mViews[1] == kScoreDispNone) break;
        Gaud_PlayUISound(4);
        mCurrentView ^= 1;
        mMovieDispMode = mViews[mCurrentView];
        // The skins card's second view is its plain stroke form.
        if (mViews[0] == kScoreDispSkins && mCurrentView == 1) mMovieDispMode = kScoreDispStroke;
        // The movie is told of the new mode and no layout is run directly here; UpdateData picks
        // its layout from mViews and mCurrentView, not from mMovieDispMode.
        Movie().Call("NewDispMode", "iScoreCard");
        ShowFlipButtonAndText();
        break;
    case kStart:
        if (mMovieDispMode == kScoreDispSkins || mMovieDispMode == kScoreDispTourLeaderboard) break;
        Gaud_PlayUISound(4);
        // 0 becomes 9 and 9 becomes 0. UpdateData has to follow because the course columns and the
        // cells depend on the nine.
        mFirstHole = 9 - mFirstHole;
        mFirstHole = mFirstHole >= 9 ? 9 : 0;
        WriteHoleSet();
        UpdateData();
        break;
    case kTriangle:
        // A card shown without the interactive flag ignores this button and is left with the cross
        // button instead.
        if (!mInteractive) break;
        Gaud_PlayUISound(1);
        Hide();
        break;
    default:
        break;
    }
    return 0;
}
