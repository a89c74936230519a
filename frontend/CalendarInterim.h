// INTERIM: what the calendar, the bracket and the banner call of screens and data that are not built yet.
#pragma once

#include <cstdint>

#include "ui/UIInterim.h"

// INTERIM: the tour hub, tour leaderboard and tour-wins screens and the create-a-golfer loading screen are
// not built: the calendar and the bracket show and hide their roster stand-ins.
extern UIScreenInterim gUIVkaTourApartment;
extern UIScreenInterim gUIVkaTourLeaderboard;
extern UIScreenInterim gUIVkaTournament_TourWins;
extern UIScreenInterim gUIFMLoading;

// INTERIM: the create-a-player item table is not built: no item is locked by any lock mode and value, so
// no name is copied and the answer is 0.
int32_t FE_CrAP_GetFirstThreeItemsWithLockModeAndVal(int32_t lockMode, int32_t lockValue, char* first,
                                                     uint32_t firstSize, char* second, uint32_t secondSize,
                                                     char* third, uint32_t thirdSize);
