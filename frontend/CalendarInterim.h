// INTERIM: what the calendar, the bracket and the banner call of screens and data that are not built yet.
#pragma once

#include <cstdint>

#include "ui/UIInterim.h"

// INTERIM: the tour hub, tour leaderboard and tour-wins screens are not built: the calendar and the
// bracket show and hide their roster stand-ins.
extern UIScreenInterim gUIVkaTourApartment;
extern UIScreenInterim gUIVkaTourLeaderboard;
extern UIScreenInterim gUIVkaTournament_TourWins;
