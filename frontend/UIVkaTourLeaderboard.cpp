/*
 * Fills a scrolling list one row at a time, from the tour simulation's score rows or, in the
 * fantasy mode, from a sorted standing of points. Show works out the row count and opens the menu
 * through VKA_OpenMenu, which the tour wins menu uses too. When the movie starts a pass,
 * StartUpdate_func renews or drops the standing; UpdateItemAndLabel then fills one row per call,
 * and the variable table exposes the fields of the current item.
 */
#include "frontend/UIVkaTourLeaderboard.h"

#include "audio/Gaud.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/VkaTourSim.h"
#include "core/Locale.h"
#include "platform/base/Diag.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UIVkaTourObjectives.h"
#include "ui/UIHelpers.h"
#include "ui/UIModule.h"
#include "ui/UI_ComponentManager.h"

ValueType gFlashAccessibleVariables_UIVkaTourLeaderboard[UIVkaTourLeaderboard::kVariables];

// The fill methods work from the row index and ignore the source they are handed, so one zeroed
// table can serve several menus.
const UIMenuItemBaseSrc gVkaRowSources[kVkaMaxRows] = {};

void VKA_OpenMenu(UIMenuVertBase& menu, int32_t count, int32_t first) {
    // The limit is the length of gVkaRowSources, which PushLevel receives together with the count.
    // A count of 200 becomes 178, and -3 becomes 0.
    if (count < 0 || count > kVkaMaxRows) {
        char sign[5];
        Diag_Printf("menu %s: %d rows cut to %d", ZifSignatureText(menu.GetSignature(), sign), count,
                    count < 0 ? 0 : kVkaMaxRows);
        count = count < 0 ? 0 : kVkaMaxRows;
    }
    menu.mInitialItem = first;
    // A menu that already has a level gets no second one and keeps the sources and count it was
    // opened with; only its starting row is set again.
    if (menu.mDepth == 0) menu.PushLevel(nullptr, gVkaRowSources, count, true);
    menu.mLevels[0].rememberedSelection = first;
}

namespace {
constexpr int32_t kDown = 4, kUp = 8, kTriangle = 16, kCross = 256;
constexpr const char* kNone = "-";

bool Fantasy() {
    return GMDriverMgr()->IsInFantasyVantuMode();
}
int32_t CurrentLevel() {
    SeasonInfo* season = VkaTour_Season(0);
    return season != nullptr ? season->GetCurrentVKALevel() : 0;
}
// Leaves stateLabel alone, because the caller has already set it for empty rows as well.
void EmptyRow(UIVkaTourLeaderboard::DstMenuItem_vtlb* item) {
    item->position = 0;
    item->name = kNone;
    item->score = 0;
    for (int32_t& r : item->rounds) r = 0;
    item->winnings = kNone;
}
const char* GolferName(int32_t golfer) {
    const char* n = GM_VkaTourSim_GetNameFromGolferID(0, golfer);
    return n != nullptr ? n : "";
}
}  // namespace

void VTLB_ExchangeSortByPoints(UIVkaTourLeaderboard::FantasyPlace* places, int32_t count) {
    for (int32_t i = 0; i < count; ++i) {
        // Starting at 0 matters: pass i inserts place i into the descending places before it. With
        // A=5, B=5, C=3, pass 0 gives C B A, pass 1 gives B C A and pass 2 gives B A C, so the
        // tied A and B end up reversed.
        for (int32_t j = 0; j < count; ++j) {
            if (places[j].points < places[i].points) {
                const UIVkaTourLeaderboard::FantasyPlace t = places[i];
                places[i] = places[j];
                places[j] = t;
            }
        }
    }
}

void VTLB_FillFantasyStanding(UIVkaTourLeaderboard::FantasyPlace* places, int32_t count) {
    // Points are looked up by golfer ID, but the entrant index is stored, since the row's name and
    // round scores are fetched through it after the sort.
    for (int32_t e = 0; e < count; ++e)
        places[e] = {e, GM_VkaTourSim_GetVantuCupPoints(0, GM_VkaTourSim_GetGolferIDFromEntrantID(0, e))};
    VTLB_ExchangeSortByPoints(places, count);
}

UIVkaTourLeaderboard::UIVkaTourLeaderboard() {
    // The table is shared and holds addresses inside one object, so a second instance must not put
    // its own members there.
    if (this != &gUIVkaTourLeaderboard) return;
    ValueType* t = gFlashAccessibleVariables_UIVkaTourLeaderboard;
    FillMenuRows(t);
    t[1].setNotify = ZifNotify32(&StartUpdate_func);
    t[3] = ValueType{"pos", &mItems.current.position, kZifVarUInt32, {}, {}, 1};
    t[4] = ValueType{"pn", &mItems.current.name, kZifVarTextPointer, {}, {}, 1};
    t[5] = ValueType{"sc", &mItems.current.score, kZifVarUInt32, {}, {}, 1};
    t[6] = ValueType{"rs1", &mItems.current.rounds[0], kZifVarInt32, {}, {}, 1};
    t[7] = ValueType{"rs2", &mItems.current.rounds[1], kZifVarInt32, {}, {}, 1};
    t[8] = ValueType{"rs3", &mItems.current.rounds[2], kZifVarInt32, {}, {}, 1};
    t[9] = ValueType{"rs4", &mItems.current.rounds[3], kZifVarInt32, {}, {}, 1};
    t[10] = ValueType{"win", &mItems.current.winnings, kZifVarTextPointer, {}, {}, 1};
    t[11] = ValueType{"al", &mLevel, kZifVarInt32, {}, {}, 1};
    t[12] = ValueType{"pl", &mItems.current.stateLabel, kZifVarTextPointer, {}, {}, 1};
}

void UIVkaTourLeaderboard::Init() {
    mCursor.mTarget = gFlashUpdateList_UIVkaTourLeaderboard.target;
    mCursor.mItemFunction = gFlashUpdateList_UIVkaTourLeaderboard.itemFunction;
    mCursor.mAllItemsFunction = gFlashUpdateList_UIVkaTourLeaderboard.allItemsFunction;
    if (this == &gUIVkaTourLeaderboard) {
        mStaticTable = gFlashAccessibleVariables_UIVkaTourLeaderboard;
        mStaticCount = kVariables;
    }
    UIMenuBase::Init();
}

void UIVkaTourLeaderboard::BuildFantasyStanding() {
    VTLB_FillFantasyStanding(mStanding, kEntrants);
    mStandingBuilt = 1;
}

void UIVkaTourLeaderboard::StartUpdate_func(IZifSubscriber* subscriber) {
    auto* screen = static_cast<UIVkaTourLeaderboard*>(MenuOf(subscriber));
    // Outside the fantasy mode the flag is cleared, so an old standing is not taken for a current
    // one if a fantasy row is asked for later.
    if (Fantasy())
        screen->BuildFantasyStanding();
    else
        screen->mStandingBuilt = 0;
    mMenu_StartUpdate_func(subscriber);
}

void UIVkaTourLeaderboard::Show() {
    int32_t n = GM_VkaTourSim_GetNumEntrants(0);
    const bool fantasy = Fantasy();
    mStandingBuilt = 0;
    if (fantasy) {
        SeasonInfo* season = VkaTour_Season(0);
        const int32_t e = season != nullptr ? season->GetEventID() : 0;
        // For a playoff event the size is that of its own field; for any other event e it is taken
        // from event e + 1.
        const int32_t field = GameModeDriverVKATour::IsEventInVantuCupPlayoffs(e)
                                  ? GameModeDriverVKATour::NumberOfPlayersForVantuCupEvent(e)
                                  : GameModeDriverVKATour::NumberOfPlayersForVantuCupEvent(e + 1);
        // Keeps the low 16 bits as a signed number: 65535 would turn into -1, which VKA_OpenMenu
        // opens as an empty list.
        n = static_cast<int16_t>(field);
        BuildFantasyStanding();
    }
    VKA_OpenMenu(*this, n, 0);
    mLevel = CurrentLevel();
    gFrontEndMovie->Call("ShowTopText", "iTbox", "UI_SknLdr");
    // The longer help text appears under the same condition that lets HandleInput act on CROSS;
    // change the two together.
    gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox",
                         mLevel > 0 && !fantasy ? "trn_bck" : "tBck");
}

void UIVkaTourLeaderboard::Hide() {
    gFrontEndMovie->Call("HideTopText", "iTbox");
    gFrontEndMovie->Call("ClearHelpText", "_root.iTbox");
    UIMenuBase::Hide();
}

void UIVkaTourLeaderboard::UpdateItemAndLabel(UIMenuItemBaseDst* dst, const UIMenuItemBaseSrc*, int32_t index,
                                              const char* label) {
    auto* item = reinterpret_cast<DstMenuItem_vtlb*>(dst);
    if (item == nullptr) return;
    item->stateLabel = label;
    if (Fantasy()) {
        // A list longer than the field (a playoff field size from a bad event) shows empty rows past it.
        if (index < 0 || index >= kEntrants) {
            Diag_Printf("leaderboard: points-race row %d outside the %d entrants; shown empty", index,
                        kEntrants);
            EmptyRow(item);
            return;
        }
        if (mStandingBuilt == 0) BuildFantasyStanding();
        const FantasyPlace& p = mStanding[index];
        // The place is just the row number, so entrants with equal points still get successive
        // positions, unlike the event leaderboard below, which asks the simulation for the rank.
        item->position = static_cast<uint32_t>(index + 1);
        item->name = GolferName(GM_VkaTourSim_GetGolferIDFromEntrantID(0, p.entrant));
        // The fraction is dropped, so 1250.75 points show as 1250. Going through int32_t keeps a
        // negative value defined, which a direct float to unsigned conversion would not.
        item->score = static_cast<uint32_t>(static_cast<int32_t>(p.points));
        for (int32_t r = 0; r < 4; ++r)
            item->rounds[r] = GM_VkaTourSim_GetRoundScoreFromEntrantID(0, p.entrant, r);
        item->winnings = kNone;
        return;
    }
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    if (index < 0 || index >= GM_VkaTourSim_GetNumEntrants(0)) {
        EmptyRow(item);
        return;
    }
    const int32_t entrant = GM_VkaTourSim_GetEntrantIDFromScoreRow(0, index);
    GM_VkaTourSim_SetStatsDirty(1);
    item->position = static_cast<uint32_t>(GM_VkaTourSim_GetScoreRankFromEntrantID(0, entrant));
    item->name = GolferName(GM_VkaTourSim_GetGolferIDFromEntrantID(0, entrant));
    // A score under par keeps its bits in the unsigned field: -5 is stored as 4294967291.
    item->score = static_cast<uint32_t>(GM_VkaTourSim_GetRelativeScoreFromEntrantID(0, entrant, 1));
    for (int32_t r = 0; r < 4; ++r) item->rounds[r] = GM_VkaTourSim_GetRoundScoreFromEntrantID(0, entrant, r);
    // The item keeps only a pointer, so the text must outlive this call: the local array is just a
    // step on the way to the shared buffer, whose content holds until its next use.
    char money[16];
    UI_GetMoneyString(GM_VkaTourSim_GetLeaderboardWinningsFromEntrantID(0, entrant), money, sizeof money, 0);
    Locale_SetMoneyString(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, money);
    item->winnings = gTemporaryStringBuffer_UIHelpers;
}

int32_t UIVkaTourLeaderboard::HandleInput(int32_t button) {
    switch (button) {
        case kUp:
            mCursor.ActivatePrevItem(1);
            break;
        case kDown:
            mCursor.ActivateNextItem(1);
            break;
        case kTriangle:
            Gaud_PlayUISound(1);
            Hide();
            break;
        case kCross:
            if (mLevel > 0 && !Fantasy()) {
                // Hide comes first because it clears the top and help texts that the next screen's
                // Show sets; the other order would wipe them.
                Hide();
                gUIVkaTournament_TourWins.Show();
            }
            break;
        default:
            break;
    }
    return 0;
}
