#include "career/EarningsInfo.h"

#include <cstring>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Locale.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

EarningsTable_t EarningsInfo::mEarnings;
uint8_t* EarningsInfo::pBonusShotStrTable = nullptr;
uint8_t* EarningsInfo::pBonusHoleStrTable = nullptr;
uint8_t* EarningsInfo::pBonusGameStrTable = nullptr;
uint32_t EarningsInfo::mBonusShotStrSize = 0;
uint32_t EarningsInfo::mBonusHoleStrSize = 0;
uint32_t EarningsInfo::mBonusGameStrSize = 0;

namespace {

EarningsInfo sEarningsInfo;

constexpr uint32_t kErnId = FourCC("ERN ");
constexpr uint32_t kEbsnId = FourCC("EBSn");
constexpr uint32_t kEbhnId = FourCC("EBHn");
constexpr uint32_t kEbgnId = FourCC("EBGn");

// The one-player game of the mode type that has no specials.
constexpr int32_t kModeOneBall = 17;

// Keeps the first text block of a kind for the run; a block already kept is never replaced.
void KeepFirstBlock(const TStreamData* chunk, uint8_t** block, uint32_t* size) {
    if (*block || !chunk || chunk->dataSize == 0 || !chunk->data) return;
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 0);
    const QV::TagValuePair tags(QV::kTagAlignment, 16, &memoryClass);
    auto* copy = static_cast<uint8_t*>(gGolfAllocator.Alloc(chunk->dataSize, tags));
    if (!copy) {
        Diag_Printf("earnings: no memory for a rule text block of %u bytes", chunk->dataSize);
        return;
    }
    std::memcpy(copy, chunk->data.get(), chunk->dataSize);
    *block = copy;
    *size = chunk->dataSize;
}

// A text of a block: the offset must lie inside it and a terminator must follow within it.
const char* BlockString(const uint8_t* block, uint32_t size, long offset, const char* kind) {
    if (!block) return "";
    if (offset < 0 || static_cast<unsigned long>(offset) >= size) {
        Diag_Printf("earnings: %s text offset %ld lies outside its block of %u bytes", kind, offset, size);
        return "";
    }
    const void* end = std::memchr(block + offset, 0, size - static_cast<uint32_t>(offset));
    if (!end) {
        Diag_Printf("earnings: %s text at offset %ld has no terminator in its block", kind, offset);
        return "";
    }
    return reinterpret_cast<const char*>(block + offset);
}

void FreeBlock(uint8_t** block, uint32_t* size) {
    if (*block) gGolfAllocator.Free(*block, 0);
    *block = nullptr;
    *size = 0;
}

bool ProfileLoaded(const UserInfo* profile) {
    return profile && profile->mValid;
}

}  // namespace

EarningsInfo::EarningsInfo() {
    pBonusShotStrTable = pBonusHoleStrTable = pBonusGameStrTable = nullptr;
}

EarningsInfo::~EarningsInfo() {
    ms_Singleton = nullptr;
}

EarningsInfo* EarningsInfoMgr() {
    return EarningsInfo::ms_Singleton;
}

void EarningsInfo::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kErnId, &LoadERNFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kEbsnId, &LoadEBSnFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kEbhnId, &LoadEBHnFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kEbgnId, &LoadEBGnFromStream, nullptr);
}

void EarningsInfo::UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kErnId);
    Stream_UnregisterLoadChunkCallback(kEbsnId);
    Stream_UnregisterLoadChunkCallback(kEbhnId);
    Stream_UnregisterLoadChunkCallback(kEbgnId);
}

void EarningsInfo_RegisterStreamClients() {
    EarningsInfo::RegisterStreamClients();
}
void EarningsInfo_UnRegisterStreamClients() {
    EarningsInfo::UnRegisterStreamClients();
}

void EarningsInfo::LoadERNFromStream(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_ERN);
}
void EarningsInfo::LoadEBSnFromStream(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_EBSN);
}
void EarningsInfo::LoadEBHnFromStream(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_EBHN);
}
void EarningsInfo::LoadEBGnFromStream(TStreamData* chunk) {
    Locale_vStreamCallback(chunk, LOCALE_FILE_EBGN);
}

// A short table would leave the rest of the previous language's values in place, mixing two languages;
// a long one would be cut. Either is refused whole and the table kept.
void EarningsInfo::Locale_Earnings_LoadERNFromStream(TStreamData* chunk) {
    if (!chunk) return;
    if (chunk->dataSize != kEarningsSize || !chunk->data) {
        Diag_Printf("earnings: an 'ERN ' chunk of %u bytes is refused (it must hold %u); the table is kept",
                    chunk->dataSize, kEarningsSize);
        return;
    }
    std::memcpy(&mEarnings, chunk->data.get(), kEarningsSize);
}
void EarningsInfo::Locale_Earnings_LoadEBSnFromStream(TStreamData* chunk) {
    KeepFirstBlock(chunk, &pBonusShotStrTable, &mBonusShotStrSize);
}
void EarningsInfo::Locale_Earnings_LoadEBHnFromStream(TStreamData* chunk) {
    KeepFirstBlock(chunk, &pBonusHoleStrTable, &mBonusHoleStrSize);
}
void EarningsInfo::Locale_Earnings_LoadEBGnFromStream(TStreamData* chunk) {
    KeepFirstBlock(chunk, &pBonusGameStrTable, &mBonusGameStrSize);
}

const BonusShotRule* EarningsInfo::GetBonusShotRule(int i) {
    return i >= 0 && i < kNumBonusShotRules ? &mEarnings.shot[i] : nullptr;
}
const BonusHoleRule* EarningsInfo::GetBonusHoleRule(int i) {
    return i >= 0 && i < kNumBonusHoleRules ? &mEarnings.hole[i] : nullptr;
}
const BonusGameRule* EarningsInfo::GetBonusGameRule(int i) {
    return i >= 0 && i < kNumBonusGameRules ? &mEarnings.game[i] : nullptr;
}

const char* EarningsInfo::GetBonusShotString(long offset) {
    return BlockString(pBonusShotStrTable, mBonusShotStrSize, offset, "shot");
}
const char* EarningsInfo::GetBonusHoleString(long offset) {
    return BlockString(pBonusHoleStrTable, mBonusHoleStrSize, offset, "hole");
}
const char* EarningsInfo::GetBonusGameString(long offset) {
    return BlockString(pBonusGameStrTable, mBonusGameStrSize, offset, "game");
}

int32_t EarningsInfo::GetSpecialsWagerAmountByIndex(int i) {
    const EarnSpecialsWager_t& w = mEarnings.wager;
    switch (i) {
    case 0: return w.amount0;
    case 1: return w.amount1;
    case 2: return w.amount2;
    case 3: return w.amount3;
    default: return 0;
    }
}

int32_t EarningsInfo::GetTotalNumberSpecialsWageringOptions() {
    // Against computer golfers only (or alone) the two smallest stakes are offered.
    bool allComputer = true;
    for (int p = 1; p < 4 && p < gg.numberOfPlayers; ++p)
        if (gg.controller[p] != kPlayerCtrlComputer) allComputer = false;
    if (allComputer) return 2;

    // The poorest loaded profile decides which stakes every player can afford.
    int64_t money = 0;
    UserManager* users = USERMgr();
    if (users) {
        UserInfo* current = users->GetCurrentUserInfo();
        if (ProfileLoaded(current)) money = current->GetUserMoney();
        for (int slot = 0; slot < 4; ++slot) {
            UserInfo* profile = users->GetUserInfoSlot(slot, 0);
            if (ProfileLoaded(profile) && profile->GetUserMoney() < money) money = profile->GetUserMoney();
        }
    }
    const EarnSpecialsWager_t& w = mEarnings.wager;
    int32_t options = 1;
    if (money >= w.threshold1) ++options;
    if (money >= w.threshold2) ++options;
    if (money >= w.threshold3) ++options;
    return options;
}

bool EarningsInfo::GetSpecialsOptionEnabled() {
    if (gg.numberOfPlayers <= 1) return false;
    GameManager* gm = GameMgr();
    if (!gm) return false;
    if (gm->DEPRECATED_GetGameModeID() == kModeOneBall) return false;
    if (GameModeBase* mode = gm->GetGameMode(); mode && mode->IsEliminationGame()) return false;
    return gm->GetGameData()->GetMulliganType() == 0;
}

int32_t EarningsInfo::GetAttributeLevelCost(int level) {
    return level >= 0 && level < 23 ? mEarnings.attributeLevel[level].cost.get() : 0;
}
int32_t EarningsInfo::GetModifierPercent(int index) {
    return index >= 0 && index < 38 ? mEarnings.modifiers[index].get() : 0;
}
int32_t EarningsInfo::GetUnlockCost(int course) {
    return course >= 0 && course < 29 ? mEarnings.unlockCost[course].get() : 0;
}
int32_t EarningsInfo::GetSpecialsBaseAmount(int kind) {
    return kind >= 0 && kind < 6 ? mEarnings.specialsBase[kind].get() : 0;
}
int32_t EarningsInfo::GetSkills18Target(int course) {
    return course >= 0 && course < 19 ? mEarnings.skills18Target[course].get() : 0;
}
int32_t EarningsInfo::GetStreakPercent(int index) {
    return index >= 0 && index < 18 ? mEarnings.streakPercent[index].get() : 0;
}

void EarningsInfo::ResetForTests() {
    std::memset(static_cast<void*>(&mEarnings), 0, sizeof mEarnings);
    FreeBlock(&pBonusShotStrTable, &mBonusShotStrSize);
    FreeBlock(&pBonusHoleStrTable, &mBonusHoleStrSize);
    FreeBlock(&pBonusGameStrTable, &mBonusGameStrSize);
}
