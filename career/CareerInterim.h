// INTERIM: the neighbours of the profile code that are not built yet. Each is the least body the
// profile code needs; tests set the few values they read through the Interim* variables.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class UserInfo;
class SeasonInfo;

// The create-a-player catalogue and the item lock test: createplayer/CrAPDB.h,
// createplayer/CrAPLocks.h.
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"

// The logo templates: createplayer/FETextureMgr.h. INTERIM: the logo designer's edge fix is not built.
#include "createplayer/FETextureMgr.h"
#include "hud/GUI.h"
void FE_LogoDesign_FixEdgeInTempData(int32_t kind, uint8_t* pixels);

// INTERIM: the calendar screen is not built; the lines of its event-information popup are recorded.
class UICalendar {
public:
    static void SetEventInfoPopupText(int32_t line, const char* label, const char* value);
};
struct InterimCalendarLine {
    int32_t line;
    std::string label, value;
};
extern std::vector<InterimCalendarLine> gInterimCalendarLines;


// INTERIM: the front end's starting-money amount (0) and current game-type code are not built.
uint32_t FE_GetStartingMoney();
int32_t FE_GetCurrentGameTypeCode();
extern uint32_t gInterimStartingMoney;
extern int32_t gInterimGameTypeCode;

// The auto-save record: savegame/AutoSaveInfo.h.
#include "savegame/AutoSaveInfo.h"

