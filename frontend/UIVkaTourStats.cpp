#include "frontend/UIVkaTourStats.h"

#include "career/GameModeDriver.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/StatsRows.h"
#include "frontend/UIVkaTourLeaderboard.h"
#include "frontend/UIVkaTourObjectives.h"

ValueType gFlashAccessibleVariables_UIVkaTourStats_Player[UIVkaTourStats_Player::kVariables];
ValueType gFlashAccessibleVariables_UIVkaTourStats_Category[UIVkaTourStats_Category::kVariables];

namespace {
constexpr int32_t kNone = 0, kRnds = 1, kEvents = 2;
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kCross = 256, kSquare = 512, kStart = 4096;
constexpr int32_t kStatsFirstRowOfRanking = 5;
const UIMenuFlashUpdateList kPlayerList = {"ivtsp", "UpdateMenuItem", "UpdateMenuItems"};
const UIMenuFlashUpdateList kCategoryList = {"ivtsc", "UpdateMenuItem", "UpdateMenuItems"};

void HelpText(const char* id) {
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", id);
}
const char* PlayerName(int32_t golfer) {
    const char* n = GM_VkaTourSim_GetNameFromGolferID(0, golfer);
    return n != nullptr ? n : "";
}
}  // namespace

const int32_t gColumn2HeaderTypes[30] = {kEvents, kNone,   kEvents, kEvents, kEvents, kRnds, kRnds, kRnds,
                                         kRnds,   kRnds,   kRnds,   kRnds,   kRnds,   kRnds, kRnds, kRnds,
                                         kRnds,   kEvents, kRnds,   kRnds,   kRnds,   kRnds, kRnds, kRnds,
                                         kRnds,   kRnds,   kRnds,   kRnds,   kRnds,   kRnds};
const char* const gColumn2HeaderStrings[3] = {"LOC_EMPTY", "UI_Rnds", "UI_Events"};
const char* const gColumn3HeaderStrings[30] = {"UI_MnyErnd",
                                               "UI_MnyErnd",
                                               "UI_scoreTotal",
                                               "UI_scoreTotal",
                                               "UI_Scores",
                                               "UI_SpdAvg",
                                               "UI_scoreTotal",
                                               "UI_CrsDs",
                                               "UI_SpdAvg",
                                               "%",
                                               "UI_scoreTotal",
                                               "%",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg",
                                               "%",
                                               "%",
                                               "%",
                                               "UI_CutsMade",
                                               "UI_TrEag",
                                               "UI_SpdAvg",
                                               "UI_TrBrd",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg",
                                               "%",
                                               "%",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg",
                                               "UI_SpdAvg"};

// ---- the player's statistics ------------------------------------------------------------------------------

UIVkaTourStats_Player::UIVkaTourStats_Player() {
    if (this != &gUIVkaTourStats_Player) return;
    ValueType* t = gFlashAccessibleVariables_UIVkaTourStats_Player;
    FillMenuRows(t);
    t[3] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"c0", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"c1", &mItems.current.value, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"c2", &mItems.current.rank, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"c3", &mItems.current.fourth, kZifVarTextPointer, {}, {}, 1};
    t[8] = ValueType{"pn", &mPlayerName, kZifVarTextPointer, {}, {}, 1};
}

void UIVkaTourStats_Player::Init() {
    mCursor.mTarget = kPlayerList.target;
    mCursor.mItemFunction = kPlayerList.itemFunction;
    mCursor.mAllItemsFunction = kPlayerList.allItemsFunction;
    if (this == &gUIVkaTourStats_Player) {
        mStaticTable = gFlashAccessibleVariables_UIVkaTourStats_Player;
        mStaticCount = kVariables;
    }
    UIMenuBase::Init();
}

void UIVkaTourStats_Player::Reopen(int32_t first) {
    mPlayerName = PlayerName(gActiveGolferID);
    VKA_OpenMenu(*this, kRows, first);
}

void UIVkaTourStats_Player::Show() {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    gActiveGolferID = kStatsUserGolferID;
    gStatIndex = 4;
    Reopen(kFirstRow);
    if (mTopTextShown == 0) {
        mTopTextShown = 1;
        gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_VKATrStat");
    }
    HelpText("vtsp");
}

void UIVkaTourStats_Player::Hide() {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    UIMenuBase::Hide();
}

void UIVkaTourStats_Player::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*,
                                               int32_t index, const char* label) {
    auto* item = reinterpret_cast<VkaFlashItem*>(dst);
    if (item == nullptr) return;
    item->row = index;
    item->stateLabel = label;
    item->value = item->valueText;
    item->rank = item->rankText;
    item->fourthText[0] = 0;
    item->fourth = item->fourthText;
    UIStatsRankings_GetRow(index, &item->name, item->valueText, sizeof item->valueText, item->rankText,
                           sizeof item->rankText);
}

int32_t UIVkaTourStats_Player::PlayerStatsHandleInput(int32_t button) {
    switch (button) {
        case kTriangle:
            if (mTopTextShown != 0) {
                mTopTextShown = 0;
                gFrontEndMovie->Call("HideTopText", "iTbox");
            }
            Hide();
            break;
        case kCross:
        case kStart: {
            const int32_t n = mCursor.Count();
            gStatIndex = n > 0 ? ((mCursor.mActiveIndex % n) + n) % n : 0;
            Hide();
            gUIVkaTourStats_Category.Show();
            break;
        }
        case kSquare:
            Hide();
            gUIVkaTourObjectives.Show();
            break;
        case kUp:
        case kDown:
            UIMenuVertBase::HandleInput(button);
            break;
        default:
            break;
    }
    return 0;
}

// ---- the ranking of one statistic
// ---------------------------------------------------------------------------

UIVkaTourStats_Category::UIVkaTourStats_Category() {
    if (this != &gUIVkaTourStats_Category) return;
    ValueType* t = gFlashAccessibleVariables_UIVkaTourStats_Category;
    FillMenuRows(t);
    t[3] = ValueType{"ml", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
    t[4] = ValueType{"c0", &mItems.current.rank, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"c1", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[6] = ValueType{"c2", &mItems.current.count, kZifVarTextPointer, {}, {}, 1};
    t[7] = ValueType{"c3", &mItems.current.value, kZifVarTextPointer, {}, {}, 1};
    static constexpr const char* kHeaders[4] = {"c0t", "c1t", "c2t", "c3t"};
    for (int32_t i = 0; i < 4; ++i)
        t[8 + i] = ValueType{kHeaders[i], &mColumnHeaders[i], kZifVarTextPointer, {}, {}, 1};
    t[12] = ValueType{"mt", &mTitle, kZifVarTextPointer, {}, {}, 1};
    t[13] = ValueType{"uv1", &mCountHeader, kZifVarTextPointer, {}, {}, 1};
    t[14] = ValueType{"uv2", &mValueHeader, kZifVarTextPointer, {}, {}, 1};
}

void UIVkaTourStats_Category::Init() {
    mCursor.mTarget = kCategoryList.target;
    mCursor.mItemFunction = kCategoryList.itemFunction;
    mCursor.mAllItemsFunction = kCategoryList.allItemsFunction;
    if (this == &gUIVkaTourStats_Category) {
        mStaticTable = gFlashAccessibleVariables_UIVkaTourStats_Category;
        mStaticCount = kVariables;
    }
    UIMenuBase::Init();
    mColumnHeaders[0] = "Rank";
    mColumnHeaders[1] = "Player Name";
}

void UIVkaTourStats_Category::Close() {
    for (UIExternCircleMenuIterator::MenuLevelStruct& l : mCursor.mMenuLevels) l.Clear();
    mCursor.Close();
    mDepth = 0;
    mCurrentHandler = nullptr;
    ZifScreenSubscriber::Close();
}

void UIVkaTourStats_Category::Show() {
    const int32_t row = gStatIndex >= 0 && gStatIndex < kStatRows ? gStatIndex : 0;
    if (row != gStatIndex)
        Diag_Printf("statistics ranking: statistic row %d outside 0 to 29; row 0 shown", gStatIndex);
    mCountHeader = Locale_GetString(gColumn2HeaderStrings[gColumn2HeaderTypes[row]]);
    mValueHeader = Locale_GetString(gColumn3HeaderStrings[row]);
    mTitle = Locale_GetStringIndexed("LOC_VKASTAT_1", row);
    mInitialItem = kStatsFirstRowOfRanking;
    if (mDepth == 0) PushLevel(nullptr, gVkaRowSources, kRows, false);
    mLevels[0].rememberedSelection = kStatsFirstRowOfRanking;
    HelpText("tBck");
}

void UIVkaTourStats_Category::Hide() {
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    UIMenuBase::Hide();
}

void UIVkaTourStats_Category::SetMenuItems(const UIMenuItemBaseSrc* src, int32_t count) {
    IExternArray* a = &mItems;
    a->vSetNbrElems(count);
    a->vSetNbrElems(0);
    mCursor.ListReset();
    a->vSetNbrElems(count);
    const uint8_t* at = reinterpret_cast<const uint8_t*>(src);
    for (int32_t i = 0; i < a->vGetElemCount(); ++i) {
        UIMenuItemBaseDst* element = a->GetItem(i);
        if (element == nullptr) break;
        UpdateItemAndLabel(element, reinterpret_cast<const UIMenuItemBaseSrc*>(at), i, "ia");
        if (at != nullptr) at += GetSizeofArrayStruct();
    }
}

void UIVkaTourStats_Category::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*,
                                                 int32_t index, const char* label) {
    auto* item = reinterpret_cast<VkaFlashItem*>(dst);
    if (item == nullptr) return;
    item->row = index;
    item->stateLabel = label;
    item->rank = item->rankText;
    item->count = item->countText;
    item->value = item->valueText;
    UIStatsRankings_GetIndStatsRow(index, item->rankText, sizeof item->rankText, &item->name, item->countText,
                                   sizeof item->countText, item->valueText, sizeof item->valueText);
}

int32_t UIVkaTourStats_Category::CategoryRankingHandleInput(int32_t button) {
    if (button == kTriangle) {
        Hide();
        // Back to the player's list on the statistic that was ranked; its top text stays as it was.
        gUIVkaTourStats_Player.Reopen(gStatIndex);
        HelpText("vtsp");
    } else if (button == kUp || button == kDown) {
        UIMenuVertBase::HandleInput(button);
    }
    return 0;
}
