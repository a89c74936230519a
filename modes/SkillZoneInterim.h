// Stand-ins for the calls the skill-zone games and the shot contests make into subsystems that are not
// built yet: the star-challenge map's event records and the characters' placement. Each keeps
// what tests need to see of what a game did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "game/IGameData.h"
#include "modes/ModesInterim.h"

// INTERIM: recordings cleared and the event records dropped (tests).
void SkillZoneInterim_Reset();

// ---- the star-challenge map -------------------------------------------------------------------------------
// INTERIM: the star-challenge map's 86 event records are not built. An id that tests have not added
// gives the empty record; SkillZoneInterim_CurrentEvent is the star-challenge driver's current event.
const Dimple::Data& Dimple_GetEventData(int32_t id);
void SkillZoneInterim_AddEvent(const Dimple::Data& event);
const Dimple::Data& SkillZoneInterim_CurrentEvent();
void SkillZoneInterim_SetCurrentEvent(int32_t id);

// ---- characters -------------------------------------------------------------------------------------------
// INTERIM: the characters' placement is not built; the last position given to a character is recorded
// with the character.
struct TCharacter;
void Character_SetPosition(TCharacter* character, const float* position);
struct SkillZoneInterimPlacement {
    TCharacter* character = nullptr;
    float position[4] = {};
    int32_t count = 0;
};
extern SkillZoneInterimPlacement gSkillZoneInterimPlacement;
