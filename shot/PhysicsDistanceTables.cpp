// The per-club distance tables: entry j of a club's row is the distance (yards) a shot of power
// 0.1 x (j + 1) reaches; the power tables hold the total distance, the bounce tables the carry.
// INTERIM: only the given reference entries are filled; the measured rows come from the table generator.
#include "shot/Physics.h"

PhysicsDistanceTable gDrivePowerTable, gDriveBounceTable, gChipPowerTable, gChipBounceTable, gPitchPowerTable,
    gPitchBounceTable, gPunchPowerTable, gPunchBounceTable, gFlopPowerTable, gFlopBounceTable;
