// The ball's soft square shadow (BS_) and the coloured marker square of a waiting player's ball (BFX_),
// each a prelit textured dynamic shader object refreshed with one quad per draw.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "course/BallShadow.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRendererInternal.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/TextureGroupManager.h"

// Draws two kinds of flat quad just above the ground, one under a ball and one marking a player's
// ball. Init opens the shader objects, and render returns early unless they are open. Both renders
// set the display states, bind a texture by name, flush, and only then refresh and draw through
// DrawQuad. BFXclear links the marker calls: BFX_vInitRendering raises it and each drawn marker
// lowers it, so it must be raised again before a new set of markers.
const uint8_t playerColors[4][4] = {{50, 128, 50, 128}, {128, 50, 50, 128}, {128, 128, 50, 128}, {50, 128, 128, 128}};
uint8_t BFXclear = 1;

namespace {

// One object per player, so refreshing one player's shadow with reset on leaves the other players'
// quads alone.
SD_SShaderObject_Dynamic sShadow[4];
bool sShadowOpen = false;
SD_SShaderObject_Dynamic sMarker;
bool sMarkerOpen = false;

void Open(SD_SShaderObject_Dynamic& o, uint32_t vertices) {
    o = {};
    o.eType = SD_PrelitTextured;
    o.spInterface = &spShaderObjectInterfaces_g[SD_PrelitTextured].Dynamic;
    // The second value is one more than the number of quads: 4 vertices give 2, 16 give 5.
    SD_SInitData_Prelit_Dynamic init{vertices, vertices / 4 + 1};
    if (o.spInterface->Dynamic_Init) o.spInterface->Dynamic_Init(&o, &init);
}

// Clearing the object also clears spInterface, so closing it twice does nothing the second time.
void Close(SD_SShaderObject_Dynamic& o) {
    if (o.spInterface && o.spInterface->Dynamic_Close) o.spInterface->Dynamic_Close(&o);
    o = {};
}

// Binds the named texture of the resident groups (nothing when it is not loaded).
void Bind(const char* name) {
    HashString id;
    id.Set(name);
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* texture = nullptr;
    TG_iFindTextureGroupAndTexture(id, &group, &texture, 0, 0);
    gDisplayStates.spTextureGroup = group;
    gDisplayStates.spTexture = texture;
    // This only marks the change; the callers must flush after Bind and before they draw.
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
}

void DrawQuad(SD_SShaderObject_Dynamic& o, const float corners[4][3], const uint8_t rgba[4], uint8_t reset) {
    // The texture coordinates pair with the corners in the order (-x,-z), (-x,+z), (+x,-z),
    // (+x,+z); both callers must keep that order.
    float positions[12], uv[8] = {0, 0, 0, 1, 1, 0, 1, 1};
    uint8_t colours[16];
    for (int v = 0; v < 4; ++v) {
        std::memcpy(positions + 3 * v, corners[v], 12);
        std::memcpy(colours + 4 * v, rgba, 4);
    }
    uint16_t indices[4] = {0, 1, 2, 3};
    SD_SRefreshData_Prelit r{};
    r.uiCount = 4;
    r.uiVertexCount = 4;
    r.pIndices = indices;
    r.pPositions = positions;
    r.pColours = colours;
    r.pTexCoords = uv;
    if (o.spInterface && o.spInterface->Dynamic_Refresh) o.spInterface->Dynamic_Refresh(&o, &r, reset);
    if (o.spInterface && o.spInterface->Dynamic_Render) o.spInterface->Dynamic_Render(&o);
}

}  // namespace

void BS_vInit() {
    // Open overwrites the objects, so ones still open are closed first or their resources would be
    // lost.
    if (sShadowOpen) BS_vClose();
    for (auto& o : sShadow) Open(o, 4);
    sShadowOpen = true;
}

void BS_vClose() {
    if (!sShadowOpen) return;
    for (auto& o : sShadow) Close(o);
    sShadowOpen = false;
}

void BS_vRender(float* ballPos, int32_t player, float groundHeight) {
    if (!sShadowOpen || !ballPos || player < 0 || player >= 4 || groundHeight == Ter_kNoGround) return;
    // Taking the lower height keeps the shadow from being placed by ground that lies above the
    // ball.
    const float h = std::min(groundHeight, ballPos[1]);
    // The shadow falls away from the hole's sun, as the characters' shadows do.
    float dx = ballPos[0] - gg.sunPosition[0], dz = ballPos[2] - gg.sunPosition[2];
    const float len = std::sqrt(dx * dx + dz * dz);
    // Directly below the sun the length is 0 and the shift is skipped, which avoids a division by
    // zero. Otherwise the shift is 0.01 long: an offset of (3, 4) becomes (0.006, 0.008).
    if (len > 0.0f) {
        dx = dx / len * 0.01f;
        dz = dz / len * 0.01f;
    }
    const float x = ballPos[0] + dx, z = ballPos[2] + dz, y = h + 0.005f;
    const float corners[4][3] = {{x - 0.07f, y, z - 0.07f}, {x - 0.07f, y, z + 0.07f},
                                 {x + 0.07f, y, z - 0.07f}, {x + 0.07f, y, z + 0.07f}};
    const uint8_t grey[4] = {128, 128, 128, 128};
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eZFunc = GX_LEQUAL;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC;
    // The shadow is tested against depth but does not write it, so it cannot hide what is drawn
    // later.
    ter_render::SetZUpdate(false);
    ter_render::SetAlphaTest(false, ds.ucAlphaRef);
    ter_render::SetBlendAlpha();
    ter_render::SetMaterial(DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
    Bind("shadow");
    DS_vFlushStateChanges();
    DrawQuad(sShadow[player], corners, grey, 1);
    ter_render::SetZUpdate(true);
    ter_render::SetAlphaTest(true, ds.ucAlphaRef);
    DS_vFlushStateChanges();
}

void BFX_vInit() {
    if (sMarkerOpen) BFX_vClose();
    // Room for four quads, one marker for each of the four players in a single batch.
    Open(sMarker, 16);
    sMarkerOpen = true;
    BFXclear = 1;
}

void BFX_vInitRendering() { BFXclear = 1; }

void BFX_vClose() {
    if (!sMarkerOpen) return;
    Close(sMarker);
    sMarkerOpen = false;
}

void BFX_vRender(float* ballPos, PlayerNumber_t player, float groundHeight) {
    if (!sMarkerOpen || !ballPos || player < 0 || player >= 4 || groundHeight == Ter_kNoGround) return;
    // At 0.01 above the ground the marker lies over the shadow, which is raised by only 0.005.
    const float x = ballPos[0], z = ballPos[2], y = groundHeight + 0.01f;
    const float corners[4][3] = {{x - 0.02f, y, z - 0.02f}, {x - 0.02f, y, z + 0.02f},
                                 {x + 0.02f, y, z - 0.02f}, {x + 0.02f, y, z + 0.02f}};
    ter_render::SetBlendAlpha();
    ter_render::SetMaterial(DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
    Bind("marker");
    DS_vFlushStateChanges();
    // The first marker of the frame empties the batch; later ones add to it.
    DrawQuad(sMarker, corners, playerColors[player], BFXclear);
    BFXclear = 0;
}
