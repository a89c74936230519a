// INTERIM: see the header; each body records what it was asked.
#include "modes/SkillZoneInterim.h"

#include <cstring>

void SkillZoneInterim_Reset() {
    gSkillZoneInterimPlacement = SkillZoneInterimPlacement{};
}

SkillZoneInterimPlacement gSkillZoneInterimPlacement;

void Character_SetPosition(TCharacter* character, const float* position) {
    SkillZoneInterimPlacement& p = gSkillZoneInterimPlacement;
    p.character = character;
    for (int i = 0; i < 4; ++i) p.position[i] = position ? position[i] : 0.0f;
    p.count += 1;
}
