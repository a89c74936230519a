// INTERIM: the career subsystem's profiles and earnings are not built, nor are the neighbours the drivers
// call (course sliders, the HUD's message queue, the elimination lineups, the front end's controller
// accessors). These bodies keep what they are handed, so that the hand-over can be checked.
#include <cstring>

#include "career/EarningsInfo.h"
#include "career/UserInfo.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "hud/GUIMessages.h"
#include "modes/ElimLineupManager.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"

namespace {

UserInfo gUsers[5];

UserInfo* InitUsers() {
    for (int i = 0; i < 5; ++i) gUsers[i].slotId = i < 4 ? static_cast<uint8_t>(i) : 0xFF;
    return gUsers;
}

void KeepBlock(const TStreamData* chunk, uint8_t** block, uint32_t* size) {
    gGolfAllocator.Free(*block, 0);
    *block = nullptr;
    *size = 0;
    if (!chunk || chunk->dataSize == 0) return;
    auto* copy =
        static_cast<uint8_t*>(gGolfAllocator.Alloc(chunk->dataSize, QV::TagValuePair(QV::kTagAlignment, 16)));
    if (!copy) return;
    std::memcpy(copy, chunk->data.get(), chunk->dataSize);
    *block = copy;
    *size = chunk->dataSize;
}

}  // namespace

UserInfo* GetUserInfo(uint8_t id) {
    static UserInfo* users = InitUsers();
    for (int i = 0; i < 4; ++i)
        if (users[i].slotId == id) return &users[i];
    return &users[4];
}

uint8_t EarningsInfo::mEarnings[EarningsInfo::kEarningsSize];
uint8_t* EarningsInfo::mBonusText[3];
uint32_t EarningsInfo::mBonusTextSize[3];

void EarningsInfo::Locale_Earnings_LoadERNFromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t n = chunk->dataSize < kEarningsSize ? chunk->dataSize : kEarningsSize;
    std::memcpy(mEarnings, chunk->data.get(), n);
}
void EarningsInfo::Locale_Earnings_LoadEBSnFromStream(TStreamData* chunk) {
    KeepBlock(chunk, &mBonusText[0], &mBonusTextSize[0]);
}
void EarningsInfo::Locale_Earnings_LoadEBHnFromStream(TStreamData* chunk) {
    KeepBlock(chunk, &mBonusText[1], &mBonusTextSize[1]);
}
void EarningsInfo::Locale_Earnings_LoadEBGnFromStream(TStreamData* chunk) {
    KeepBlock(chunk, &mBonusText[2], &mBonusTextSize[2]);
}

CrACSliderMgr::InterimCall CrACSliderMgr::interimCalls[CrACSliderMgr::kInterimMaxCalls];
int32_t CrACSliderMgr::interimNumCalls = 0;
void CrACSliderMgr::SetSliderValue(int32_t slider, int32_t value, int32_t) {
    if (interimNumCalls < kInterimMaxCalls) interimCalls[interimNumCalls++] = {slider, value};
}
void CrACSliderMgr::UpdateSlider(int32_t slider) {
    if (interimNumCalls < kInterimMaxCalls) interimCalls[interimNumCalls++] = {slider, -1};
}

InterimUIMessage gInterimLastUIMessage;
void GUI_QueUIMessageMessage(int32_t message, int32_t a, int32_t b, int32_t c) {
    gInterimLastUIMessage = {gInterimLastUIMessage.count + 1, message, a, b, c};
}

ElimLineupManager* ElimLineupManager::GetSingletonPtr() {
    static ElimLineupManager lineups;
    return &lineups;
}
void ElimLineupManager::PrepareForTeeOff(int32_t match) {
    interimTeeOffMatch = match;
}

int32_t gInterimFEController[4];
void FE_SetController(int32_t player, int32_t controller) {
    if (player >= 0 && player < 4) gInterimFEController[player] = controller;
}
int32_t FE_GetActiveController() {
    return 0;
}
