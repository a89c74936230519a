// Stand-ins for the calls the skill-zone games and the shot contests make into subsystems that are not
// built yet: the ball particle effects, the letters game's HUD text and the characters' placement.
// Each records
// what it was asked in gSkillZoneInterim, so tests can see what a game did.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "game/IGameData.h"
#include "modes/ModesInterim.h"

// INTERIM: what the stand-ins below were asked, in order.
struct SkillZoneInterimState {
    std::vector<std::string> horseTexts;  // UIHud::SetSkillZoneHorseInformation
};
extern SkillZoneInterimState gSkillZoneInterim;
// INTERIM: recordings cleared (tests).
void SkillZoneInterim_Reset();

// ---- HUD ------------------------------------------------------------------------------------------------
// INTERIM: the HUD is not built; the letters game's text is only recorded.
namespace UIHud {
void SetSkillZoneHorseInformation(const char* text);
}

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
