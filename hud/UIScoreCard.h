// "scor": the in-round scorecard (movie instance "iScoreCard"). It shows one nine of the round as four
// player lines by nine hole columns, with a nine subtotal and a round total, under the course rows (hole,
// par, handicap, yardage). What a cell means depends on the game type's two views (display modes); the
// player flips between them. For tour events, the season leaderboards, the skills challenge and the
// skill-zone games a panel replaces the grid (UIScoreCardPanels.cpp).
//
// The card comes up between holes (non-interactive: it is the loading screen of the next hole and offers
// "continue" once loading is done), from the pause menu (interactive) and at the end of the round, where
// "continue" leads on to the end-of-round screen.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;

// The scorecard view kinds a game type names for its two views.
using UIScoreCardDispMode_t = int32_t;
enum : UIScoreCardDispMode_t {
    kScoreDispNone = 0,
    kScoreDispStroke = 1,
    kScoreDispMatch = 2,
    kScoreDispStableford = 3,
    kScoreDispSkins = 4,
    kScoreDispTourLeaderboard = 5,
    kScoreDispTourMatch = 6,
    kScoreDispBestBall = 7,
    kScoreDispSkillz18 = 8,
    kScoreDispSkillsChallenge = 9,
    kScoreDispElimination = 10,
    kScoreDispSkillZone = 11,
    // Movie layouts of the two season leaderboards (not views of a game type).
    kScoreDispPointsRace = 12,
    kScoreDispMoneyLeaderboard = 13,
};

// One grid cell: a value and the flags that say how it is shown.
struct UIScoreCardCell {
    int16_t value;
    uint8_t flags;
};

class UIScoreCard : public ZifScreenSubscriber {
public:
    // Cell flags.
    static constexpr uint8_t kCellNumber = 0x20;   // the value as a number
    static constexpr uint8_t kCellMatch = 0x40;    // match status: all square, or the value up
    static constexpr uint8_t kCellSkin = 0x80;     // a skin won: "$"
    static constexpr uint8_t kCellLeader = 0x10;   // the match leader's marker
    static constexpr uint8_t kCellAce = 0x02;      // hole in one
    static constexpr uint8_t kCellUnder = 0x08;    // under par, or points scored
    static constexpr uint8_t kCellOver = 0x04;     // over par, or points lost

    UIScoreCard();
    ~UIScoreCard() override;

    // Every button is consumed.
    int32_t HandleInput(int32_t button) override;
    // The pointer stops here and no cursor shows.
    int32_t HandleMouseInput(float, float) override { return 2; }
    void Show() override { Show(0); }
    // interactive: 1 from the pause menu (paused audio, closed by a button).
    void Show(uint8_t interactive);
    void Hide() override;
    uint32_t GetSignature() override { return ZifSignature("scor"); }

    // The HUD manager's binding: the two-row table, the field resets, the framework's Init.
    void Init();

    // Fills the whole card for the current view.
    void UpdateData();
    static void UpdateData_func(IZifSubscriber* subscriber);
    // Polled by the hole streamer each frame while the next hole loads; true once the player continued
    // (or every player is a computer). The first call reveals the continue prompt.
    bool IsLoadingScreenDone();
    void ShowFlipButtonAndText();
    // The localised name of a view kind ("" for kinds without a flip-button name).
    const char* GetDispModeName(UIScoreCardDispMode_t mode) const;
    void GridToScreen(UIScoreCardDispMode_t mode);

    // Grid layouts.
    void UpdateStroke(int32_t players);
    void UpdateMatch(int32_t players);
    void UpdateStableford(int32_t players);
    void UpdateSkins(int32_t players);
    void UpdateBestBall(int32_t players);
    void UpdateSkillz18(int32_t players);
    // Panels.
    void UpdateVKATour();
    void UpdateMoneyLeaderboard();
    void UpdateVantuLeaderboard();
    void UpdateChallenge();
    void UpdateSkillZone();
    // The tour season's two leaderboards at the end of a round, before the end-of-round screen: true when
    // a leaderboard took the press.
    bool EndOfRoundLeaderboardStep();

    // Whether round hole i shows a column in the stroke and match layouts.
    bool StrokeColumnShown(int32_t hole) const;

    // Bound to the movie.
    int32_t mUpdateRequest = 0;  // "ud"
    int32_t mMovieDispMode = 0;  // "md"
    int32_t mPrevHoles = 0;
    uint8_t mContinueOffered = 0;
    uint8_t mDismissed = 1;
    int32_t mFirstHole = 0;  // 0 front nine, 9 back nine
    UIScoreCardDispMode_t mViews[2] = {0, 0};
    int32_t mCurrentView = 0;
    uint8_t mInteractive = 0;
    UIScoreCardCell mGrid[4][9] = {};

private:
    void WriteHoleSet();
    void RunLayout(UIScoreCardDispMode_t mode, int32_t players);
    void ClearGrid();
};

// Sorts n (value, id) pairs largest value first with the season leaderboards' exchange sort: for every
// position i, for every position j, entries i and j are exchanged when j's value is smaller than i's.
// Equal values are never exchanged with each other.
template <typename V>
void UIScoreCard_ExchangeSort(V* values, int32_t* ids, int32_t n) {
    for (int32_t i = 0; i < n; ++i)
        for (int32_t j = 0; j < n; ++j)
            if (values[j] < values[i]) {
                const V v = values[i];
                values[i] = values[j];
                values[j] = v;
                const int32_t id = ids[i];
                ids[i] = ids[j];
                ids[j] = id;
            }
}

extern UIScoreCard gUIScoreCard;
extern const ValueType gScoreCardVariables[2];

// A player's name as the round's screens show it: a created golfer's roster name, else the golfer's
// nickname when it is a valid one, else the player's name (cut to size).
void UI_PlayerDisplayName(PlayerNumber_t player, char* out, int32_t size);
