// "vtlb": the leaderboard of the season's current tour event (position, golfer, score to par, the four
// round scores and the winnings of every entrant of the simulated field), or in the fantasy points-race
// season the points-race standing. Opened from the tour wins (and the calendar); TRIANGLE goes back.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UIVkaTourLeaderboard : public UIMenuVertBase {
public:
    static constexpr int32_t kEntrants = 178;  // the field's entrant records
    static constexpr int32_t kVariables = 13;

    struct DstMenuItem_vtlb {
        const char* stateLabel;  // "pl"
        uint32_t position;       // "pos"
        const char* name;        // "pn"
        uint32_t score;          // "sc": the score to par, or the points-race points
        int32_t rounds[4];       // "rs1"-"rs4"
        const char* winnings;    // "win"
        static constexpr const char* DstMenuItem_vtlb::*kStateLabel = &DstMenuItem_vtlb::stateLabel;
    };

    // One place of the points-race standing.
    struct FantasyPlace {
        int32_t entrant;
        float points;
    };

    UIVkaTourLeaderboard();
    uint32_t GetSignature() override { return ZifSignature("vtlb"); }
    void Init() override;
    void Show() override;
    void Hide() override;
    void OnShow() override {}
    void OnHide() override {}
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(UIMenuItemBaseSrc); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // The points-race standing of the 178 entrants, highest first, rebuilt when the movie starts a pass
    // over the list (and on opening): every row of one pass reads the same standing.
    void BuildFantasyStanding();
    // The movie's "mi" write: the standing is rebuilt, then the pass starts.
    static void StartUpdate_func(IZifSubscriber* subscriber);

    int32_t mLevel = 0;  // "al"
    TExternArray<DstMenuItem_vtlb> mItems;
    FantasyPlace mStanding[kEntrants] = {};
    uint8_t mStandingBuilt = 0;
};

// Orders the places by points, highest first, with the exchange sort the standing has always used (for
// each i, every j: the two swap when the points at j are below those at i). Entrants with equal points
// keep the order this sort leaves them in, which a stable sort would not reproduce.
void VTLB_ExchangeSortByPoints(UIVkaTourLeaderboard::FantasyPlace* places, int32_t count);
// The standing of the current field's entrants: their points-race points, ordered as above.
void VTLB_FillFantasyStanding(UIVkaTourLeaderboard::FantasyPlace* places, int32_t count);

// Item sources without labels for the tour menus whose rows are made from the season (at most the 178
// entrants); the menus' counts stay within it.
inline constexpr int32_t kVkaMaxRows = UIVkaTourLeaderboard::kEntrants;
extern const UIMenuItemBaseSrc gVkaRowSources[kVkaMaxRows];
// Pushes the first level of a tour menu with `count` rows, at most kVkaMaxRows (a longer count is cut,
// with a diagnostic), opening on row `first`.
void VKA_OpenMenu(UIMenuVertBase& menu, int32_t count, int32_t first);

extern UIVkaTourLeaderboard gUIVkaTourLeaderboard;
extern ValueType gFlashAccessibleVariables_UIVkaTourLeaderboard[UIVkaTourLeaderboard::kVariables];
