/*
 * Sells skill levels to player 0 and feeds the movie the menu rows and pool totals that go with
 * them. A menu row leads to a statistic through the index table, and both the row display and the
 * purchase use that same lookup. A purchase writes straight into the profile; the totals are then
 * copied out again and the movie is told to redraw. Costs are in points while the profile counts
 * in fives, so pool values are multiplied by five before they are compared or shown.
 */
#include "frontend/UIPlayerDev.h"

#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "core/Locale.h"
#include "frontend/FrontEndMovie.h"
#include "platform/base/Diag.h"

// Entries 3 to 9 describe the current item and 10 to 15 the six totals; the constructor leaves 0
// to 2 to FillMenuRows.
ValueType gPDevVariables[16];
const UIMenuFlashUpdateList gFlashUpdateList_UIPlayerDev = {"iPlayerDev", "UpdateMenuItem", "UpdateMenuItems"};

const PlayerDevRow gPlayerDevArray[9] = {
    {"Power", "prim sk A", "sec sk A"},          {"PowerBoost", "prim sk B", "sec sk B"},
    {"DriveAccuracy", "prim sk C", "sec sk C"},  {"BallStriking", "prim sk D", "sec sk D"},
    {"Recovery", "prim sk E", "sec sk E"},       {"Spin", "prim sk F", "sec sk F"},
    {"Putting", "prim sk G", "sec sk G"},        {"Luck", "prim sk H", "sec sk H"},
    {"MentalTOughness", "prim sk I", "sec sk I"},
};
// Indexed by row, in step with gPlayerDevArray: row 5, "Spin", raises statistic 10. Reordering one
// table without the other would show one skill and buy another.
const int32_t sStatIndexTable[9] = {0, 1, 3, 4, 7, 10, 6, 11, 5};

namespace {
constexpr int32_t kLeft = 1, kRight = 2, kCross = 256, kStart = 4096;
constexpr int32_t kMaxLevel = 10;

bool LevelInRange(int32_t level) { return level >= 0 && level <= kMaxLevel; }
}  // namespace

int32_t PlayerDev_LevelCost(int32_t level) {
    // The range test also guards the table index, since the level comes from profile data.
    return LevelInRange(level) ? EarningsInfo::mEarnings.attributeLevel[level].cost.get() : 0;
}

// Every refusal comes before the first write, so a false result leaves points and level as they
// were.
bool PlayerDev_BuyLevel(UserInfo* profile, int32_t stat) {
    if (profile == nullptr || stat < 0 || stat >= UserInfo::kNumStats) return false;
    const int32_t level = profile->mStatDisplay[stat];
    if (!LevelInRange(level)) {
        Diag_Printf("player development: skill %d holds level %d, outside 0-10; not bought", static_cast<int>(stat),
                    static_cast<int>(level));
        return false;
    }
    if (level == kMaxLevel) return false;
    const int pool = UserInfo::GetAssociatedDevPtType(stat);
    // Pool 0 is refused as a skill's own pool because it is the fallback below; accepting it would
    // count the same points twice.
    if (pool < 1 || pool >= UserInfo::kNumDevPoints) return false;
    // Points are counted in fives; the arithmetic is unsigned as the counters are.
    const uint32_t cost = static_cast<uint32_t>(PlayerDev_LevelCost(level));
    const uint32_t own = 5u * profile->mDevPoints[pool];
    if (own >= cost) {
        // With 8 units in the pool and a cost of 30, own is 40 and (40 - 30) / 5 leaves 2 units.
        profile->mDevPoints[pool] = static_cast<uint16_t>((own - cost) / 5u);
    } else {
        const uint32_t shortfall = cost - own;
        const uint32_t general = 5u * profile->mDevPoints[0];
        // With 4 units in the pool and a cost of 30, own is 20 and the shortfall 10. A general
        // pool of 5 units is 25 points, so it pays and keeps (25 - 10) / 5 = 3 units, while the
        // skill's pool goes to 0.
        if (general < shortfall) return false;
        profile->mDevPoints[pool] = 0;
        profile->mDevPoints[0] = static_cast<uint16_t>((general - shortfall) / 5u);
    }
    profile->mStatDisplay[stat] = static_cast<int8_t>(level + 1);
    // The golfer's attribute is ten times the level and must move with it: going from 6 to 7
    // stores 70. The top level gives 100, which still fits in int8_t.
    profile->mGolferData.displayAttr[stat] = static_cast<int8_t>(10.0f * static_cast<float>(level + 1));
    return true;
}

UIPlayerDev::UIPlayerDev() {
    // The table is shared and holds addresses inside one object, so only the global instance may
    // fill it.
    if (this != &gUIPlayerDev) return;
    ValueType* t = gPDevVariables;
    FillMenuRows(t);
    t[3] = ValueType{"m1", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"ml", &mItems.current.label, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"mps", &mItems.current.primary, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"mss", &mItems.current.secondary, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"ca", &mItems.current.cost, kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"lv", &mItems.current.level, kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"rm", &mItems.current.rm, kZifVarInt32, {}, {}, 1};
    // The names follow the pool numbers, so "tg" is pool 0, the general pool.
    static const char* const kTotals[kPools] = {"tg", "tp", "ta", "tm", "tt", "ts"};
    for (int32_t i = 0; i < kPools; ++i) t[10 + i] = ValueType{kTotals[i], &mTotals[i], kZifVarInt32, {}, {}, 1};
}

void UIPlayerDev::Init() {
    mCursor.mTarget = gFlashUpdateList_UIPlayerDev.target;
    mCursor.mItemFunction = gFlashUpdateList_UIPlayerDev.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIPlayerDev.allItemsFunction;
    if (this == &gUIPlayerDev) {
        mStaticTable = gPDevVariables;
        mStaticCount = 16;
    }
    UIMenuBase::Init();
    for (int32_t& total : mTotals) total = 0;
}

void UIPlayerDev::Show() {
    // The depth test keeps a repeated Show from stacking a second copy of the level. The rows are
    // passed under the base type; GetSizeofArrayStruct reports their real size.
    if (mDepth == 0) PushLevel(nullptr, reinterpret_cast<const UIMenuItemBaseSrc*>(gPlayerDevArray), kItems, true);
}

void UIPlayerDev::OnShow() {
    RefreshTotals();
    UIMenuVertBase::OnShow();
}

// Without a profile the totals become 0. They are stored before the movie is called, so a redraw
// finds the new values.
void UIPlayerDev::RefreshTotals() {
    const UserInfo* profile = GetUserInfo(0);
    for (int32_t i = 0; i < kPools; ++i) mTotals[i] = profile != nullptr ? 5 * profile->mDevPoints[i] : 0;
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("RefreshPDevItems", "iPlayerDev");
}

void UIPlayerDev::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                     const char* label) {
    auto* item = reinterpret_cast<UIPlayerDevItem*>(dst);
    if (item == nullptr || index < 0 || index >= kItems) return;
    const int32_t stat = sStatIndexTable[index];
    const UserInfo* profile = GetUserInfo(0);
    // Without a profile the row shows level 0 and the cost of the first step.
    const int32_t level = profile != nullptr ? profile->mStatDisplay[stat] : 0;
    item->index = index;
    item->name = Locale_GetString(gPlayerDevArray[index].name);
    item->primary = Locale_GetString(gPlayerDevArray[index].primary);
    item->secondary = Locale_GetString(gPlayerDevArray[index].secondary);
    item->label = label;
    item->cost = PlayerDev_LevelCost(level);
    item->level = level;
    item->rm = 0;
}

int32_t UIPlayerDev::HandleInput(int32_t button) {
    // Before the movie activates an item there is no skill to buy or refresh for: every button waits.
    if (mDepth == 0 || mCursor.mNoActivation != 0) return 0;
    // Brings any index into 0 to 8, negative ones included: -1 gives (-1 + 9) % 9 = 8, and 9 gives
    // 0.
    const int32_t item = ((mCursor.mActiveIndex % kItems) + kItems) % kItems;
    const int32_t stat = sStatIndexTable[item];
    switch (button) {
        case kLeft:
        case kCross:
        case kStart: RefreshTotals(); break;
        case kRight: {
            UserInfo* profile = GetUserInfo(0);
            // At the top level nothing is bought and nothing is redrawn.
            if (profile == nullptr || profile->mStatDisplay[stat] >= kMaxLevel) break;
            PlayerDev_BuyLevel(profile, stat);
            // Runs whether or not the purchase went through; after a refusal it shows the same
            // totals again.
            RefreshTotals();
            break;
        }
        default: UIMenuVertBase::HandleInput(button); break;
    }
    return 0;
}
