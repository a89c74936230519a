// INTERIM: the character textures' calls that the character loader and the render preparation make
// (the character-texture module is built beside this one); see character/CharacterInterim.cpp.
#pragma once

#include <cstdint>

struct TCharacter;
struct TSkin;
using PlayerNumber_t = int32_t;

// INTERIM: builds nothing; the texture information of a skin set stays in the character's file data.
void CharacterTex_LoadTextureInfo(TCharacter* character, TSkin* const* skins, int32_t skinCount, int32_t set,
                                  uint8_t currentSelection, const uint8_t* allStates, uint8_t swap);
// INTERIM: the golfer's textures are not made resident; nothing happens.
void CharacterTex_PrepareForRendering(PlayerNumber_t player);
// INTERIM: the texture loader's hole start; nothing happens.
void CharacterTex_PreHoleInit();

// INTERIM: the per-frame animation of a character (clip timelines, blending, feet, sliders) is not
// built: the update runs a requested shot set-up (flag 0x4) and transforms the bones.
void Character_UpdateAnimation(TCharacter* character, float frameTime, int32_t flags);
// INTERIM: the character renderer is not built: the pre-render and the draw of one character do nothing.
void CharacterRender_PreRender(TCharacter* character, int32_t flags);
void CharacterRender_Render(TCharacter* character, int32_t renderFlags);
