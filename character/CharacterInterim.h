// INTERIM: the per-frame animation of a character, which the character's update pass calls; see
// character/CharacterInterim.cpp. The renderer is character/CharacterRender.h.
#pragma once

#include <cstdint>

#include "character/CharacterRender.h"

struct TCharacter;

// INTERIM: the per-frame animation of a character (clip timelines, blending, feet, sliders) is not
// built: the update runs a requested shot set-up (flag 0x4) and transforms the bones.
void Character_UpdateAnimation(TCharacter* character, float frameTime, int32_t flags);
