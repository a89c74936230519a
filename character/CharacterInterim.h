// INTERIM: the renderer of a character, which the character's draw passes call; see
// character/CharacterInterim.cpp.
#pragma once

#include <cstdint>

struct TCharacter;

// INTERIM: the character renderer is not built: the pre-render and the draw of one character do nothing.
void CharacterRender_PreRender(TCharacter* character, int32_t flags);
void CharacterRender_Render(TCharacter* character, int32_t renderFlags);
