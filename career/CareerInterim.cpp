// INTERIM: the neighbours the drivers and the
// profiles call (course sliders, the HUD's message queue and money display, the elimination lineups, the
// front end's controller accessors, starting money and game type, the asset database, the logo
// templates, the tour simulation's season clearing, the auto-save record). These
// bodies keep what they are handed, so that the hand-over can be checked.
#include <cstring>

#include "career/CareerInterim.h"
#include "career/GameModeDriverVKATour.h"
#include "career/HighScoreRecords.h"
#include "career/VkaTourSim.h"
#include "hud/UIHud.h"
#include "career/SeasonInfo.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "hud/GUIMessages.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"

InterimUIMessage gInterimLastUIMessage;
std::vector<InterimUIMessage> gInterimUIMessages;
void GUI_QueUIMessageMessage(int32_t message, int32_t a, int32_t b, int32_t c) {
    gInterimLastUIMessage = {gInterimLastUIMessage.count + 1, message, a, b, c};
    gInterimUIMessages.push_back(gInterimLastUIMessage);
}



int32_t gInterimEquippedAssets[54] = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1,
                                      -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
bool FE_CrAPDB::IsCrAPDBLoaded() {
    return false;
}
int32_t FE_CrAPDB::GetNumAssets() {
    return 0;
}
int32_t FE_CrAPDB::GetPartLevelFromAssetIndex(int32_t) {
    return 0;
}
int32_t FE_CrAPDB::GetAssetGender(int32_t) {
    return 0;
}
int32_t FE_CrAPDB::GetCurrentGender() {
    return 0;
}
void FE_CrAPDB::SetCurrentGender(int32_t) {}
int32_t FE_CrAPDB::GetEquippedAsset(int32_t category) {
    return category >= 0 && category < 54 ? gInterimEquippedAssets[category] : -1;
}
bool FE_CrAP_IsItemLocked(int, UserInfo&) {
    return false;
}

void FE_LogoDesign_FixEdgeInTempData(int32_t, uint8_t*) {}

void GM_VkaTourSim_ClearAllSeasons(SeasonInfo*) {}
uint32_t gInterimSponsorshipStartCashBonus = 0;
uint32_t GM_VkaTour_GetSponsorshipStartCashBonus(int32_t) {
    return gInterimSponsorshipStartCashBonus;
}

uint32_t gInterimLastMoneyBalance = 0;
int32_t gInterimMoneyBalanceCalls = 0;
void GUI_MoneyBalanceUpdated(uint32_t balance) {
    gInterimLastMoneyBalance = balance;
    ++gInterimMoneyBalanceCalls;
}

uint32_t gInterimStartingMoney = 0;
int32_t gInterimGameTypeCode = 0;
uint32_t FE_GetStartingMoney() {
    return gInterimStartingMoney;
}
int32_t FE_GetCurrentGameTypeCode() {
    return gInterimGameTypeCode;
}



// INTERIM: the record book's end-of-shot, end-of-hole and end-of-game checks are not built; each copies
// the results a test set (none in play) into its kind and code arrays.
InterimRecordResults gInterimRecordResults;
namespace {
int32_t InterimRecordAnswer(HighScoreRecords* book, int32_t* kinds, int32_t* codes) {
    const int32_t n = gInterimRecordResults.count < 0 ? 0 : gInterimRecordResults.count > 80 ? 80 : gInterimRecordResults.count;
    for (int32_t i = 0; i < n; ++i) {
        kinds[i] = gInterimRecordResults.kind[i];
        codes[i] = gInterimRecordResults.code[i];
    }
    ++gInterimRecordResults.calls;
    book->mNumResults = n;
    return n;
}
}  // namespace
int32_t HighScoreRecords::GetEndOfShotRecord(PlayerNumber_t, PhysicsBall_t*, unsigned char, unsigned char, unsigned char) {
    return InterimRecordAnswer(this, mShotKinds, mShotCodes);
}
int32_t HighScoreRecords::GetEndOfHoleRecord(PlayerNumber_t, PhysicsBall_t*, unsigned char, unsigned char, unsigned char) {
    return InterimRecordAnswer(this, mHoleKinds, mHoleCodes);
}
int32_t HighScoreRecords::GetEndOfGameRecord(PlayerNumber_t, unsigned char, unsigned char, unsigned char) {
    return InterimRecordAnswer(this, mGameKinds, mGameCodes);
}

// INTERIM: the tour's event game modes and the driver's round counters of the user are not built:
// every event is stroke play and there are no round counters (null).
int32_t GM_VkaTourMode_GetEventGameMode(int32_t) {
    return 0;
}
GM_Vka_StatCounts* gInterimUserRoundStatCounts = nullptr;
GM_Vka_StatCounts* GM_VkaTour_GetUserRoundStatCounts() {
    return gInterimUserRoundStatCounts;
}

// INTERIM: the HUD's development-point icon is not built; the calls are kept in order.
std::vector<InterimDevAward> gInterimDevAwards;
void UIHud::ShowDevAward(long type, long level) {
    gInterimDevAwards.push_back({static_cast<int32_t>(type), static_cast<int32_t>(level)});
}
