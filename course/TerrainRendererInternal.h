// Helpers shared by the terrain renderer's files.
#pragma once

#include <cstdint>

#include "course/TerrainRenderer.h"
#include "graphics/DisplayStates.h"
#include "graphics/RenderCtx.h"

namespace ter_render {

constexpr uint32_t kMaterialFogged = DS_MATERIAL_TEXTURED | DS_MATERIAL_FOG | DS_MATERIAL_BLEND;  // 0x70
constexpr uint32_t kMaterialUnfogged = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;                  // 0x50

inline RC_SRenderCtx* Ctx() { return RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx; }

inline uint8_t Byte(const OL_SElement* e, uint32_t offset) { return e->pElementData[offset]; }
inline int32_t Sons(const OL_SElement* e) { return e && e->spSons ? OL_sElementSonCount(e) : 0; }
inline OL_SElement* Son(const OL_SElement* e, int32_t i) { return i >= 0 && i < Sons(e) ? e->spSons[i] : nullptr; }

// The element's shader type (the built object's, else the header's).
int32_t ShaderType(const OL_SElement* e);
// Replays the element's current shader instance when it is built; false when nothing was drawn.
bool RenderElement(OL_SElement* e);
// Whether the element has geometry (a built display list).
inline bool HasGeometry(const OL_SElement* e) { return e && e->spStaticObjects && e->pDisplayList; }

// Display-state writers.
void SetZUpdate(bool on);
void SetAlphaTest(bool on, uint8_t ref);
void SetMaterial(uint32_t flags);
void SetClip(int32_t clipMethod);
void SetBlendAlpha();
void Flush();
// Makes the matrix (null: identity) the context's world matrix and loads the position matrix.
void SetWorldMatrix(const float (*m)[4]);

// The child of an animated element for the given animation state, or null (the load check reports
// elements with too few children).
OL_SElement* AnimatedChild(OL_SElement* e, int32_t stateIndex);

// The viewed player's tee (0 to 3) and the pin placement of the current round hole.
int32_t ViewedTee();
int32_t PinPlacement();
// True when the patch (index into the 'ter ' patches) passed the load-time shape check.
bool PatchShapeOk(int32_t index);
// True when the panorama (pass 0 or 2, index) passed the load-time shape check.
bool PanoramaShapeOk(uint32_t pass, int32_t index);

}  // namespace ter_render

// Whether some playing player's ball has left its launch point, lies inside the sphere, shows a speed below
// 10 and has touched something since its launch (its collision count): such an object is not faded near
// the camera, so the ball resting in it stays hidden behind it as the player sees it.
bool Ter_BallRestsInside(const float centre[3], float radius);
