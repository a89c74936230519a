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

// The logo templates: createplayer/FETextureMgr.h; the logo designer's edge fix: createplayer/LogoDesign.h.
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "hud/GUI.h"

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


// The front end's starting money and current game-type code: createplayer/FEManager.h.
#include "createplayer/FEManager.h"

// The auto-save record: savegame/AutoSaveInfo.h.
#include "savegame/AutoSaveInfo.h"

