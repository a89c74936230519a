// INTERIM: see the header.
#include "createplayer/FEManagerInterim.h"

#include "game/GolferStats.h"

uint32_t gInterimCharacterStyleWord[4] = {};
// Player numbers outside 0 to 3 are ignored, leaving the array unchanged.
void FE_SetCharacterStyleWord(int32_t player, uint32_t word) {
    if (player >= 0 && player < 4) gInterimCharacterStyleWord[player] = word;
}
// A null record yields 0.
uint32_t FE_GolferRecordStyleWord(const GolferData_t* record) { return record ? record->characterStyle : 0u; }
