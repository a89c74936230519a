// INTERIM: see the header; each body records what it was asked.
#include "modes/SkillZoneInterim.h"

#include <cstring>

SkillZoneInterimState gSkillZoneInterim;

void SkillZoneInterim_Reset() {
    gSkillZoneInterim = SkillZoneInterimState{};
    gSkillZoneInterimPlacement = SkillZoneInterimPlacement{};
}

namespace UIHud {
void SetSkillZoneHorseInformation(const char* text) {
    gSkillZoneInterim.horseTexts.emplace_back(text ? text : "");
}
}  // namespace UIHud

SkillZoneInterimPlacement gSkillZoneInterimPlacement;

void Character_SetPosition(TCharacter* character, const float* position) {
    SkillZoneInterimPlacement& p = gSkillZoneInterimPlacement;
    p.character = character;
    for (int i = 0; i < 4; ++i) p.position[i] = position ? position[i] : 0.0f;
    p.count += 1;
}
