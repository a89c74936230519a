// INTERIM: the neighbours the drivers and the
// profiles call (course sliders, the HUD's message queue and money display, the elimination lineups, the
// front end's controller accessors, starting money and game type, the logo
// templates, the calendar's event popup, the auto-save record). These
// bodies keep what they are handed, so that the hand-over can be checked.
#include <cstring>

#include "career/CareerInterim.h"
#include "career/GameModeDriverVKATour.h"
#include "career/HighScoreRecords.h"
#include "career/VkaTourSim.h"
#include "hud/UIHud.h"
#include "career/SeasonInfo.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "hud/GUI.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"





std::vector<InterimCalendarLine> gInterimCalendarLines;
void UICalendar::SetEventInfoPopupText(int32_t line, const char* label, const char* value) {
    gInterimCalendarLines.push_back({line, label ? label : "", value ? value : ""});
}






