// INTERIM: the per-frame animation and the renderer of a character, which the character's update and
// draw passes call; see character/CharacterInterim.cpp.
#pragma once

#include <cstdint>

struct TCharacter;

// INTERIM: the per-frame animation of a character (clip timelines, blending, feet, sliders) is not
// built: the update runs a requested shot set-up (flag 0x4) and transforms the bones.
void Character_UpdateAnimation(TCharacter* character, float frameTime, int32_t flags);
// INTERIM: the character renderer is not built: the pre-render and the draw of one character do nothing.
void CharacterRender_PreRender(TCharacter* character, int32_t flags);
void CharacterRender_Render(TCharacter* character, int32_t renderFlags);
