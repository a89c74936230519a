// Stand-ins for the calls the skill-zone games and the shot contests make into subsystems that are not
// built yet: the characters' placement. Each keeps what tests need to see of what a game did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "game/IGameData.h"
#include "modes/ModesInterim.h"

// INTERIM: recordings cleared (tests).
void SkillZoneInterim_Reset();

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
