// Drawing a posed character: preparing its skins for the frame, its lighting and fog, the skin and club
// passes, the flag's cloth and pole, the shadow parts, the pin display while a player putts close to the
// hole, and a simple pole for every flag.
#pragma once

#include <cstdint>

struct TCharacter;
struct SD_SShaderObject_Dynamic;

// Render flags.
constexpr uint32_t kCharacterRenderShadow = 0x2;
constexpr uint32_t kCharacterRenderStaticLighting = 0x4;
constexpr uint32_t kCharacterRenderClubsOnly = 0x10;

// The current render buffer (0 or 1).
extern int32_t iOBFBuffer;
// The colour of the shadow pass.
extern const float xShadowColor[4];
// The two flag-pole objects (made when a round opens, one per view).
extern SD_SShaderObject_Dynamic* gFlagPoleObjects[2];

void CharacterRender_PreRender(TCharacter* character, uint32_t flags);
void CharacterRender_Render(TCharacter* character, uint32_t flags);
void CharacterRender_DrawSkin(TCharacter* character, uint32_t flags);
void CharacterRender_DrawClubs(TCharacter* character);
void CharacterRender_DrawFlagSkin(TCharacter* character, uint32_t flags);
void CharacterRender_DrawShadow(TCharacter* character);
void CharacterRender_RenderAllFlags(int32_t view);
void CharacterRender_vDrawFlagPole(TCharacter* character, int32_t view);
void CharacterRender_InitPinDisplay(int32_t player);
// The frame's own parity flips the buffer; another value 0 or 1 becomes the buffer; anything else is
// refused (skins hold only two render buffers).
void CharacterRender_SetCurrentBuffer(int32_t buffer);
void CharacterRender_StartNewFrame();
// The pole's colour and alpha for a flag character (lighting modifiers and the first pin alpha).
void CharacterRender_FlagPoleColour(const TCharacter* character, uint8_t out[4]);

// The flag poles' objects: made with a round, closed with it.
void CharacterRender_CreateFlagPoles();
void CharacterRender_DestroyFlagPoles();
