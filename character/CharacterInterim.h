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
