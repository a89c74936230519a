// INTERIM: see the header.
#include "createplayer/FEManagerInterim.h"

#include "core/GolfAllocator.h"
#include "game/GolferStats.h"

LS_BallPos LS_BallTexMgr[8];
uint8_t gInterimLoadingBarActive = 0;
void LS_ClearLoadingBarActive() { gInterimLoadingBarActive = 0; }

uint8_t* gCourseDisplayInfoStream = nullptr;
uint8_t* gCourseDisplayStringDataStream = nullptr;
void FE_FreeCourseDisplayData() {
    if (gCourseDisplayInfoStream) gGolfAllocator.Free(gCourseDisplayInfoStream, 0);
    if (gCourseDisplayStringDataStream) gGolfAllocator.Free(gCourseDisplayStringDataStream, 0);
    gCourseDisplayInfoStream = nullptr;
    gCourseDisplayStringDataStream = nullptr;
}

uint32_t gInterimCharacterStyleWord[4] = {};
void FE_SetCharacterStyleWord(int32_t player, uint32_t word) {
    if (player >= 0 && player < 4) gInterimCharacterStyleWord[player] = word;
}
uint32_t FE_GolferRecordStyleWord(const GolferData_t* record) { return record ? record->characterStyle : 0u; }
