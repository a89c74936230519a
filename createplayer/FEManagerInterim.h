// INTERIM: the neighbours of the front-end manager that are not built yet: the loading screen's ball table
// and bar record, the course display's streamed data and the character style word of the
// global game record. Each is the least body the manager needs; tests read what they keep.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct GolferData_t;

// INTERIM: the loading screen's ball table (top-left corner of each ball in screen fractions) and the
// loading bar's active byte belong to the loading screens, not merged here.
struct LS_BallPos {
    float x, y;
};
extern LS_BallPos LS_BallTexMgr[8];
extern uint8_t gInterimLoadingBarActive;
void LS_ClearLoadingBarActive();

// INTERIM: the course display's streamed data (info and strings) is not built: both pointers stay null;
// the manager's close frees and clears them.
extern uint8_t* gCourseDisplayInfoStream;
extern uint8_t* gCourseDisplayStringDataStream;
void FE_FreeCourseDisplayData();

// INTERIM: the global game record's per-player character style word is not built; the word each player is
// given is kept here, and a roster record's style word is its style byte.
extern uint32_t gInterimCharacterStyleWord[4];
void FE_SetCharacterStyleWord(int32_t player, uint32_t word);
uint32_t FE_GolferRecordStyleWord(const GolferData_t* record);
