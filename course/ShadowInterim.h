// INTERIM: the character side of the shadows (the foot bones or bone 1 of a character's skeleton, its
// world bounding box and the character renderer's shadow mode) comes with character motion. Until then a
// caster is registered for a character here: its reference point, its world box and a function that
// draws its silhouette into the shadow's alpha. A character without a caster casts no shadow.
#pragma once

#include <cstdint>

struct TCharacter;

struct SH_SInterimCaster {
    float Reference[3];
    float BoxMin[3];
    float BoxMax[3];
    void (*pfnDraw)(void* user);
    void* pUser;
};

// INTERIM: registers (or with null clears) the caster of a character.
void SH_InterimSetCaster(TCharacter* character, const SH_SInterimCaster* caster);
// INTERIM: the caster of a character, or null.
const SH_SInterimCaster* SH_InterimGetCaster(TCharacter* character);
