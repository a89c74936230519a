// Glows: the per-frame list of screen-facing light sprites (the sun and its flare elements), drawn in
// two passes through the Glows shader type, and the per-view update of the sun's screen position.
#pragma once

#include <cstdint>

#include "course/FastParticles.h"

struct SD_SShaderObject_Dynamic;
extern SD_SShaderObject_Dynamic* _GlowShaderObject;
extern TGlowRenderList* gGlowDefsThisFrame;
extern TGlowRenderList* gCurrentGlowDefsThisFrame;

void GLW_vInitModule(int32_t views);
void GLW_vCloseModule();
void GLW_vUpdateGlows(int32_t view);
void GLW_vRenderGlows(int32_t view);
void ColGlow_RenderAllGlowInCurrentList();
// Adds one definition to this frame's list; false when 160 are there already (or there is no list).
bool GLW_boAddGlow(const TGlowDefS* definition);
