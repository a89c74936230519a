// INTERIM: the neighbour of the front-end manager that is not built yet: the character style word of the
// global game record. It is the least body the manager needs; tests read what it keeps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GolferData_t;

// INTERIM: the global game record's per-player character style word has no place in its character style
// record (whose further fields belong to the character code, which reads no such word); the word each
// player is given (by the front-end manager's round set-up and by play now) is kept here, and a roster
// record's style word is its style byte.
extern uint32_t gInterimCharacterStyleWord[4];
void FE_SetCharacterStyleWord(int32_t player, uint32_t word);
uint32_t FE_GolferRecordStyleWord(const GolferData_t* record);
