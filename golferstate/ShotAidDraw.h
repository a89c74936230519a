// Drawing helpers shared by the shot aids (break line, aim rings, ball trace): the strip draw of a
// prelit UV-animated dynamic object and the texture offset its matrix takes.
#pragma once

#include <cstdint>

struct SD_SShaderObject_Dynamic;
struct Allocator;

// Opens a dynamic shader object of the given row with a vertex budget (one strip: no primitive list).
void ShotAid_OpenObject(SD_SShaderObject_Dynamic* object, int32_t type, uint32_t vertices);
void ShotAid_CloseObject(SD_SShaderObject_Dynamic* object);

// Writes the texture offset for the UV-animation values (speed u, speed v, steps, step size) into the
// object's own texture matrix, as the shared texture-animation clock gives it now.
void ShotAid_SetUVAnimation(SD_SShaderObject_Dynamic* object, float speedU, float speedV, float steps,
                            float stepSize);

// The cup of the current hole's flag position in the terrain data (0, 0, 0, 1 without terrain).
void ShotAid_HoleCup(float* out);

// Binds the named texture of the resident groups (none when it is not loaded).
void ShotAid_BindTexture(const char* name);

// Draws count vertices as one triangle strip through the object: blend source alpha, depth writes and
// compare less-or-equal when depth is set (none and always otherwise), texture "brklinesolid", material
// mode 0x70, no scrolling. The display state is restored afterwards.
void RenderTriStripShaderThing(SD_SShaderObject_Dynamic* object, float (*positions)[3], uint8_t (*colours)[4],
                               float (*texCoords)[2], int32_t count, uint8_t depth);
// The same draw with the given UV-animation values (the break line scrolls its ribbon).
void ShotAid_DrawStrip(SD_SShaderObject_Dynamic* object, float (*positions)[3], uint8_t (*colours)[4],
                       float (*texCoords)[2], int32_t count, uint8_t depth, const float uvAnim[4]);
