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
