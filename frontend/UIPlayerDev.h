// "pdev": player development. Nine skills of player 0's golfer, each with a level from 0 to 10 bought one
// step at a time with development points: first from the skill's own pool, a shortfall from the general
// pool (pool 0). The six pool totals are shown in points (the profile counts them in fives).
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UserInfo;

// One source row: the skill's name key and its primary- and secondary-skill keys.
struct PlayerDevRow {
    const char* name;
    const char* primary;
    const char* secondary;
};
extern const PlayerDevRow gPlayerDevArray[9];
// The statistic each row raises.
extern const int32_t sStatIndexTable[9];

// The cost of the next level from level `level`; a level outside 0-10 (a damaged profile) costs 0.
int32_t PlayerDev_LevelCost(int32_t level);
// Buys one level of statistic `stat` for the profile. False (nothing changed) at level 10, at a level
// outside 0-10 and when the skill's pool and the general pool together fall short.
bool PlayerDev_BuyLevel(UserInfo* profile, int32_t stat);

class UIPlayerDev : public UIMenuVertBase {
public:
    static constexpr int32_t kItems = 9;
    static constexpr int32_t kPools = 6;

    struct UIPlayerDevItem {
        int32_t index;
        const char* name;       // "m1"
        const char* label;      // "ml"
        const char* primary;    // "mps"
        const char* secondary;  // "mss"
        int32_t cost;           // "ca"
        int32_t level;          // "lv"
        int32_t rm;             // "rm": always 0
        static constexpr const char* UIPlayerDevItem::*kStateLabel = &UIPlayerDevItem::label;
    };

    UIPlayerDev();
    uint32_t GetSignature() override { return ZifSignature("pdev"); }
    void Init() override;
    void Show() override;
    void OnShow() override;
    int32_t HandleInput(int32_t button) override;
    IExternArray* GetExternArray() override { return &mItems; }
    int32_t GetSizeofArrayStruct() override { return sizeof(PlayerDevRow); }
    void UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc* src, int32_t index,
                            const char* label) override;

    // The six totals from the profile, then "RefreshPDevItems".
    void RefreshTotals();

    TExternArray<UIPlayerDevItem> mItems;
    int32_t mTotals[kPools] = {};  // "tg", "tp", "ta", "tm", "tt", "ts"
};
extern UIPlayerDev gUIPlayerDev;
extern ValueType gPDevVariables[16];
extern const UIMenuFlashUpdateList gFlashUpdateList_UIPlayerDev;
