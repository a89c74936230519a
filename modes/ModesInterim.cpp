// INTERIM: see the header; each body records what it was asked.
#include "modes/ModesInterim.h"

#include <cstdio>
#include <cstring>

#include "core/GLOBALS.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "modes/StrokeRules.h"


// ---- match-like modes ------------------------------------------------------------------------------------


MatchInterimState gMatchInterim;
uint8_t s_bGameAnalysis_FakingHoleOut = 0;


