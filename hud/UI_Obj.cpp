/*
 * Draws the boost display over the scene: ball, overlay, growing rings and spin arrows.
 * UI_Obj_InitModule makes the camera, objects and lighting and looks up the textures. On each draw
 * UI_Obj_RenderBoostUI installs that camera, has the ball's place worked out from the movie's
 * layout when flagged, draws back to front and restores the scene's camera. Position, half extents
 * and ring sizes are shared globals, so the drawing steps depend on this order. Stream loaders for
 * UI data are registered here too.
 */
#include "hud/UI_Obj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "core/Resources.h"
#include "core/mat44flt.h"
#include "frontend/UICourseSelect.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/Lighting.h"
#include "graphics/Object3D.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "audio/Gaud.h"
#include "shot/SwingModel.h"
#include "shot/Wind.h"
#include "platform/base/FourCC.h"
#include "ui/UIModule.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifStreamSupport.h"

// The course display rows feed the course-select screen; the movie containers and outline fonts follow.
const UIStreamClient kUIStreamClients[] = {
    {"CD_P", &LoadCourseDispInfoCallBack, nullptr},
    {"CD_S", &LoadCourseDispSymbolInfoCallBack, nullptr},
    {"zfxf", &ZifParseResource, &ZifCheckResource},
    {"fuse", &FontFusion_ParseResource, &FontFusion_CheckResource},
};
const int32_t kNumUIStreamClients = static_cast<int32_t>(sizeof kUIStreamClients / sizeof kUIStreamClients[0]);

// Without a loader instance nothing is registered, as the callbacks would have nothing to load
// into. Each tag's four characters form the chunk code.
void UI_RegisterStreamClients() {
    if (UI_CreateLoaderInstance() == nullptr) return;
    for (const UIStreamClient& c : kUIStreamClients)
        Stream_RegisterLoadChunkCallback(FourCC(c.tag[0], c.tag[1], c.tag[2], c.tag[3]), c.parse, c.check);
}

// Counts distinct controllers, not players: three local players on controllers 0, 0 and 1 give 2.
// The range test comes first because the number indexes seen.
int32_t NumLocalHumanControllersInUse() {
    bool seen[10] = {};
    int32_t n = 0;
    const int32_t players = GetGamePlayerCount();
    for (PlayerNumber_t p = 0; p < players && p < 4; ++p) {
        const PlayerCtrl_t c = GetGamePlayerCoreShotInfo(p)->controller;
        if (c < 0 || c > 9 || seen[c] || !PLR_IsLocalHumanController(c)) continue;
        seen[c] = true;
        ++n;
    }
    return n;
}

// ---- the boost display and the spin arrows ----------------------------------------------------------------

spinArrowMgr_t spinArrowMgr[5];
// Sizes are factors of the ball's half extents, one per boost level; 1 is a ring as large as the
// ball.
float uiBoostRingsSize[8];
float ui_obj_ballPositionX = 0.0f, ui_obj_ballPositionY = 0.0f, ui_obj_ballPositionZ = 0.0f;
float ui_obj_ballHalfWidth = 0.0f, ui_obj_ballHalfHeight = 0.0f;
TObjectS* spinArrowObject = nullptr;
TObjectS* bigSpinArrowObject = nullptr;
CA_SCamera* ui_camera = nullptr;
TX_STextureGroup* uiBallTextureGrp = nullptr;
TX_STextureGroupTexture* uiBallTexture = nullptr;
TX_STextureGroupTexture* uiOverlayTexture = nullptr;
TX_STextureGroupTexture* uiRingTexture = nullptr;

// Tint and alpha by arrow slot: 0-3 belong to the players, 4 to the overall arrow.
const float gSpinArrowRed[5] = {0.476f, 0.0f, 0.0f, 0.476f, 0.0f};
const float gSpinArrowGreen[5] = {0.0f, 0.476f, 0.476f, 0.476f, 0.05f};
const float gSpinArrowBlue[5] = {0.05f, 0.0f, 0.476f, 0.0f, 0.476f};
const float gSpinArrowAlpha[5] = {0.1f, 0.1f, 0.1f, 0.1f, 0.19f};
// Row i colours ring i, and row level - 1 the overlay. From the fourth row green and blue fall
// until only red is left. Users copy just the first three numbers and take alpha from elsewhere.
const float SW_gBoostColors[8][4] = {
    {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.5f, 0.5f, 0.5f}, {0.5f, 0.3f, 0.3f, 0.5f},
    {0.5f, 0.15f, 0.15f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f}, {0.5f, 0.0f, 0.0f, 0.5f},
};

namespace {

constexpr uint32_t kTEO = FourCC("TEO ");
constexpr uint32_t kSpinArrowId = 10003;
constexpr uint32_t kBigSpinArrowId = 10023;
constexpr float kTwoPi = 6.28318530718f;
constexpr float kStageWidth = 512.0f;   // the movie's authoring stage
constexpr float kStageHeight = 448.0f;

LI_SLightingEnvironment sArrowLightingEnvironment{};
bool sLightingMade = false;

// Returns null when the resource is absent or carries no object; the drawing functions accept a
// null arrow and skip it.
TObjectS* MakeObject(uint32_t id) {
    TStreamData* r = Resources_Get(kTEO, id);
    auto* o3d = r != nullptr ? PtrOf<TObject3DS>(r->clientWord) : nullptr;
    return o3d != nullptr ? Object_Create(o3d) : nullptr;
}

TX_STextureGroupTexture* FindTexture(const char* name, TX_STextureGroup** group) {
    HashString id;
    id.Set(name);
    TX_STextureGroup* g = nullptr;
    TX_STextureGroupTexture* t = nullptr;
    TG_iFindTextureGroupAndTexture(id, &g, &t, 0, 0);
    // The caller's group is overwritten only by a found one, so a failed lookup keeps the group
    // from an earlier call.
    if (group != nullptr && g != nullptr) *group = g;
    return t;
}

RC_SRenderCtx* CurrentContext() {
    return RC_spCurrentRenderCtxMgr_g != nullptr ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
}

// A row vector times a 4 x 4 matrix (the renderer's convention: the last row is the translation).
void Transform(const float v[4], const float m[4][4], float out[4]) {
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + v[3] * m[3][c];
}

// A projected w too close to 0 is taken as +-10000, keeping its sign.
float SafeW(float w) {
    // Dividing by 10000 sends the result towards 0, where dividing by 0.00005 would throw it far
    // off.
    if (std::fabs(w) < 0.0001f) return w < 0.0f ? -10000.0f : 10000.0f;
    return w;
}

// One textured quad about the ball, half extents w and h, in the boost camera's space.
void Quad(const float* centre, float w, float h, TX_STextureGroupTexture* texture, const float colour[4]) {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.spTextureGroup = uiBallTextureGrp;
    ds.spTexture = texture;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiMaterialFlags = texture != nullptr ? DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND : DS_MATERIAL_BLEND;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    // The changed states must be flushed before the vertices are added, or the quad would be drawn
    // with the previous ones.
    DS_vFlushStateChanges();
    const float x = centre[0], y = centre[1], z = centre[2];
    const float positions[4][4] = {{x - w, y + h, z, 1.0f}, {x + w, y + h, z, 1.0f}, {x - w, y - h, z, 1.0f},
                                   {x + w, y - h, z, 1.0f}};
    const float uvs[4][4] = {{1, 0, 0, 1}, {0, 0, 0, 1}, {1, 1, 0, 1}, {0, 1, 0, 1}};
    float colours[4][4];
    for (auto& c : colours) std::memcpy(c, colour, sizeof c);
    PR_vAddPrimsToDisplayList(PR_TRIANGLESTRIP, positions, colours, uvs, 4);
}

}  // namespace

// Slot 0 also holds the tuning for all rings: they grow from 0 by 0.03 a draw, begin to fade at
// 0.74 and end at 1.35, about 45 steps later.
void UI_Obj_InitModule() {
    spinArrowMgr_t& r = spinArrowMgr[0];
    r.ringEndSize = 1.35f;
    r.fadeStartSize = 0.74f;
    r.ringGrowth = 0.03f;
    r.ringResetSize = 0.0f;
    spinArrowObject = MakeObject(kSpinArrowId);
    bigSpinArrowObject = MakeObject(kBigSpinArrowId);
    ui_camera = CA_spCreateCamera();
    if (ui_camera != nullptr) {
        ui_camera->fNear = 0.1f;
        ui_camera->fFar = 4096.0f;
        // About 60 degrees, a starting value; UI_Obj_RenderBoostUI sets its own narrow field
        // before each use.
        ui_camera->fFieldOfView = 1.0472f;
        for (int i = 0; i < 4; ++i)
            for (int k = 0; k < 4; ++k) ui_camera->CameraMtx[i][k] = ui_camera->ViewMtx[i][k] = i == k ? 1.0f : 0.0f;
        ui_camera->fOrthoWidth = ui_camera->fOrthoHeight = 20.0f;
        CA_vUpdateInternalFieldOfViewData(ui_camera);
    }
    for (int i = 0; i < 2; ++i) spinArrowMgr[i].directionAngle = spinArrowMgr[i].spinAngle = 0.0f;
    uiBallTexture = FindTexture("toball", &uiBallTextureGrp);
    uiOverlayTexture = FindTexture("toball", &uiBallTextureGrp);
    uiRingTexture = FindTexture("ring", &uiBallTextureGrp);
    LI_vInitLightingEnvironment(&sArrowLightingEnvironment, 1);
    sArrowLightingEnvironment.fBrightness = 1.0f;
    sArrowLightingEnvironment.Tint[0] = sArrowLightingEnvironment.Tint[1] = 1.0f;
    sLightingMade = true;
}

// The null tests and the lighting flag let this run after an Init that made only some of the
// parts, and again after itself. Textures were looked up, not created, so their pointers are
// merely dropped.
void UI_Obj_CloseModule() {
    if (spinArrowObject != nullptr) Object_Destroy(spinArrowObject);
    if (bigSpinArrowObject != nullptr) Object_Destroy(bigSpinArrowObject);
    spinArrowObject = bigSpinArrowObject = nullptr;
    if (ui_camera != nullptr) CA_vReleaseCamera(ui_camera);
    ui_camera = nullptr;
    if (sLightingMade) LI_vFreeLightingEnvironment(&sArrowLightingEnvironment);
    sLightingMade = false;
    uiBallTextureGrp = nullptr;
    uiBallTexture = uiOverlayTexture = uiRingTexture = nullptr;
}

void UI_Obj_ResetBoostRings(int32_t) {
    for (float& s : uiBoostRingsSize) s = spinArrowMgr[0].ringResetSize;
}

// Hands out a ring's current size and colour and then moves it on one step, so each call advances
// the animation. On false the outputs are untouched. A ring past its end stays hidden until
// UI_Obj_ResetBoostRings.
bool UI_Obj_NextRing(int32_t ring, float* size, float colour[4]) {
    if (ring < 0 || ring > 7) return false;
    const spinArrowMgr_t& r = spinArrowMgr[0];
    const float s = uiBoostRingsSize[ring];
    if (!(s <= r.ringEndSize)) return false;
    std::memcpy(colour, SW_gBoostColors[ring], 3 * sizeof(float));
    // Full alpha up to fadeStartSize, then a straight fall to 0 at ringEndSize: size 1.045 is
    // halfway from 0.74 to 1.35 and gives 0.5.
    colour[3] = s < r.fadeStartSize ? 1.0f : 1.0f - (s - r.fadeStartSize) / (r.ringEndSize - r.fadeStartSize);
    *size = s;
    uiBoostRingsSize[ring] = s + r.ringGrowth;
    return true;
}

// Turns the clip's rectangle on the 512 x 448 stage into a position and half extents in the boost
// camera's space. The current context must already hold that camera's matrices.
void UI_Obj_SetupTappaSpinnaData() {
    const UIHud& h = gUIHud;
    float left = -1.0f, top = 1.0f, width = 2.0f, height = -2.0f;
    RC_SRenderCtx* ctx = CurrentContext();
    float inverse[4][4];
    // The inversion answers 0 when it succeeded; without a context or with a singular matrix the extent
    // stays the unit square.
    if (ctx != nullptr && mat44flt_Invert(ctx->ViewProjMtx, inverse) == 0) {
        // The depth at which the camera's plane through the origin projects.
        const float origin[4] = {0, 0, 0, 1};
        float projected[4];
        Transform(origin, ctx->ViewProjMtx, projected);
        // Giving the corners the origin's depth makes them land on the plane in which the ball is
        // drawn.
        const float depth = projected[2] / SafeW(projected[3]);
        const float corners[2][4] = {{-1.0f, 1.0f, depth, 1.0f}, {1.0f, -1.0f, depth, 1.0f}};
        float p[2][4];
        // Takes two opposite screen corners back through the inverse matrix; the division by w
        // completes the perspective step.
        for (int i = 0; i < 2; ++i) {
            Transform(corners[i], inverse, p[i]);
            const float w = SafeW(p[i][3]);
            p[i][0] /= w;
            p[i][1] /= w;
        }
        left = p[0][0];
        top = p[0][1];
        width = p[1][0] - p[0][0];
        height = p[1][1] - p[0][1];
    }
    // With the unit square, a clip at x 192 and 128 wide has its middle at 256, half the stage,
    // and so lands at -1 + 0.5 * 2 = 0.
    ui_obj_ballPositionX = left + (h.mTsx + 0.5f * h.mTsw) / kStageWidth * width;
    ui_obj_ballPositionY = top + (h.mTsy + 0.5f * h.mTsh) / kStageHeight * height;
    ui_obj_ballPositionZ = 0.0f;
    // The half extents keep the sign of width and height, so they can be negative; height starts
    // at -2 because stage y runs down.
    ui_obj_ballHalfWidth = 0.5f * (h.mTsw / kStageWidth) * width;
    // 0.75 is 4:3 divided by 16:9 and undoes the sideways stretch of a wide picture.
    if (GLOBALS_IsWidescreenEnabled()) ui_obj_ballHalfWidth *= 0.75f;
    ui_obj_ballHalfHeight = 0.5f * (h.mTsh / kStageHeight) * height;
    // Both views share one place; UI_Obj_RenderBoostUI picks slot 0 or 1 by view.
    for (int i = 0; i < 2; ++i) {
        spinArrowMgr[i].position[0] = ui_obj_ballPositionX;
        spinArrowMgr[i].position[1] = ui_obj_ballPositionY;
        spinArrowMgr[i].position[2] = ui_obj_ballPositionZ;
    }
}

void RenderSpinnaArrow(TObjectS* arrow, float a, float b, int32_t slot, int32_t, const float* position) {
    if (slot < 0 || slot > 4) return;
    // No spin means no arrow, and the early return also keeps the length below from being 0.
    if (a == 0.0f && b == 0.0f) return;
    spinArrowMgr_t& r = spinArrowMgr[slot];
    const float length = std::sqrt(a * a + b * b);
    // Rounding can push the quotient just past 1, for which acos has no result.
    const float dot = std::clamp(b / length, -1.0f, 1.0f);
    r.directionAngle = std::acos(dot);
    // acos covers only half the circle, so the sign of a supplies the other half: a = -1, b = 0
    // gives -90 degrees, a = 1 gives +90.
    if (a < 0.0f) r.directionAngle = -r.directionAngle;
    // The larger component is added on each call, so a stronger spin turns the arrow faster. Past
    // a full turn it restarts at 0.
    r.spinAngle += std::max(std::fabs(a), std::fabs(b));
    if (r.spinAngle > kTwoPi) r.spinAngle = 0.0f;
    if (r.spinAngle < 0.0f) r.spinAngle = kTwoPi;
    // The angles above have already moved on, so the animation runs even when there is nothing to
    // draw.
    if (arrow == nullptr || position == nullptr) return;

    // The size follows the ball's width; the absolute value is needed because that half width may
    // be negative.
    const float scale = 0.022001436f * std::fabs(2.0f * ui_obj_ballHalfWidth);
    // R: the spin about the arrow's long axis (x), then the direction about z.
    const float cs = std::cos(r.spinAngle), ss = std::sin(r.spinAngle);
    const float cd = std::cos(r.directionAngle), sd = std::sin(r.directionAngle);
    const float spin[4][4] = {{1, 0, 0, 0}, {0, cs, ss, 0}, {0, -ss, cs, 0}, {0, 0, 0, 1}};
    const float dir[4][4] = {{cd, sd, 0, 0}, {-sd, cd, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    float saved[4][4];
    // The same object is drawn for several players, so its matrix is put back after each draw.
    std::memcpy(saved, arrow->WorldMtx, sizeof saved);
    float world[4][4] = {};
    for (int i = 0; i < 3; ++i)
        for (int k = 0; k < 3; ++k) {
            float v = 0.0f;
            // With row vectors the left matrix acts first: the arrow rolls about its own axis and
            // is then pointed in its direction.
            for (int j = 0; j < 3; ++j) v += spin[i][j] * dir[j][k];
            world[i][k] = scale * v;
        }
    world[3][0] = position[0];
    world[3][1] = position[1];
    world[3][2] = position[2];
    world[3][3] = 1.0f;
    std::memcpy(arrow->WorldMtx, world, sizeof world);
    UI_Obj_RenderDynLitObject(arrow, slot);
    std::memcpy(arrow->WorldMtx, saved, sizeof saved);
}

// Draws one object with the slot's tint and alpha. Lighting data is built after the tint is set,
// and the lighting and global alpha are switched off again so that later draws do not inherit
// them.
void UI_Obj_RenderDynLitObject(TObjectS* object, int32_t slot) {
    if (object == nullptr || slot < 0 || slot > 4 || !sLightingMade) return;
    LI_SLightingEnvironment& env = sArrowLightingEnvironment;
    env.Tint[0] = gSpinArrowRed[slot];
    env.Tint[1] = gSpinArrowGreen[slot];
    env.Tint[2] = gSpinArrowBlue[slot];
    LI_vBuildLightingData(&env);
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.bGlobalAlpha = 1;
    // An alpha of 0.1 becomes 25 and 0.19 becomes 48, as the cast drops the fraction.
    ds.ucGlobalAlpha = static_cast<uint8_t>(gSpinArrowAlpha[slot] * 255.0f);
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_GLOBALALPHA;
    DS_vFlushStateChanges();
    float model[4][4];
    // Works on a copy: negating the x and z rows is a half turn about the object's y axis that
    // only the lighting gets, while the object is drawn with its own matrix.
    std::memcpy(model, object->WorldMtx, sizeof model);
    for (int k = 0; k < 4; ++k) {
        model[0][k] = -model[0][k];
        model[2][k] = -model[2][k];
    }
    LI_vSetLightingEnvironmentStates(model);
    Object_vAddObjectAloneToDisplayList(object);
    LI_vDisableLightingEnvironmentStates();
    ds.bGlobalAlpha = 0;
    ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    DS_vFlushStateChanges();
}

// Does nothing without a context, a camera or a player numbered 0-3. Past those tests each change
// to the context must reach step 9, which puts the scene's camera back.
void UI_Obj_RenderBoostUI(int32_t view) {
    RC_SRenderCtx* ctx = CurrentContext();
    if (ctx == nullptr || ui_camera == nullptr) return;
    const PlayerNumber_t p = ViewController_GetActivePlayerNumber(view);
    if (p < 0 || p > 3) return;
    DS_SDisplayStates& ds = gDisplayStates;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;

    // 1. The lower-right quarter of the view takes the nearest depth, so the scene cannot hide what follows.
    if (const VM_SViewport* vp = ctx->spViewport) PR_vSetCurrentViewport(vp->fX, vp->fY, vp->fWidth, vp->fHeight);
    pr->bUseCurrentTransform = 0;
    // Each pixel of the quarter has to pass so that its depth is replaced whatever the scene left
    // there.
    ds.eZFunc = GX_ALWAYS;
    ds.bZUpdate = 1;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.uiMaterialFlags = DS_MATERIAL_BLEND;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_BLEND | DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    // With alpha 0 the blending leaves the picture as it is; only the depth changes.
    const float clear[4] = {0.0f, 0.0f, 0.0f, 0.0f};
    std::memcpy(pr->Colour, clear, sizeof clear);
    const float quarter[2][4] = {{0.5f, 0.5f, 1.0f, 1.0f}, {1.0f, 1.0f, 1.0f, 1.0f}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, quarter, nullptr, nullptr, 2);

    // 2. The boost camera, far in front of the origin with a narrow field.
    CA_SCamera* savedCamera = ctx->spCamera;
    float eye[4] = {0.0f, 0.0f, -100.0f, 1.0f}, target[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    Camera_SetCameraPositionAndTarget(ui_camera, eye, target);
    // About half a degree seen from 100 units away, so there is hardly any perspective and the
    // arrows keep their shape across the display.
    ui_camera->fFieldOfView = 0.00879646f;
    ui_camera->fNear = 0.1f;
    ui_camera->fFar = 4096.0f;
    CA_vUpdateInternalFieldOfViewData(ui_camera);
    ctx->spCamera = ui_camera;
    // Both updates must come before step 3, which inverts the context's view-projection matrix.
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);

    // 3. The ball's place, when the movie laid its clip out again.
    if (ui_obj_needToSetupTappaSpinnaData) {
        ui_obj_needToSetupTappaSpinnaData = 0;
        UI_Obj_SetupTappaSpinnaData();
    }
    pr->bUseCurrentTransform = 1;
    RC_vModelViewForGX(ctx, ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, ctx->ProjMtx, sizeof ds.ProjectionMtx);
    ds.uiStateChanges |= DS_CHANGED_MATRICES;

    const float* centre = spinArrowMgr[view == 1 ? 1 : 0].position;
    const float w = ui_obj_ballHalfWidth, h = ui_obj_ballHalfHeight;
    // 4. The ball.
    const float ballColour[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    Quad(centre, w, h, uiBallTexture, ballColour);
    // 5. The overlay grows with the boost level.
    const SW_sSwingData* sw = SW_GetSwingData(p);
    // Limited to 8 because the level indexes eight ring sizes and eight colours; without swing
    // data it is 0.
    const int32_t level = sw != nullptr ? std::clamp<int32_t>(sw->boostLevel, 0, 8) : 0;
    float tint[4] = {0.5f, 0.5f, 0.5f, 0.25f};
    if (level > 0) std::memcpy(tint, SW_gBoostColors[level - 1], 3 * sizeof(float));
    // One eighth per level: level 4 gives half the ball's size, level 8 the whole, and level 0 an
    // overlay of no size.
    const float grow = 0.125f * static_cast<float>(level);
    Quad(centre, w * grow, h * grow, uiOverlayTexture, tint);
    // 6. One ring per level.
    for (int32_t i = 0; i < level; ++i) {
        float size = 0.0f, colour[4];
        // A ring moves on only while the level reaches it, so rings added at different times stay
        // apart in size.
        if (UI_Obj_NextRing(i, &size, colour)) Quad(centre, w * size, h * size, uiRingTexture, colour);
    }
    // 7. Counter-spin arrows, one per controller.
    const int32_t players = GetGamePlayerCount();
    const PlayerNumber_t g = GameMgr()->GetGameData()->GetCurrentGolfer();
    // Needs at least two distinct local controllers and a local human golfer, since somebody else
    // must be able to spin against the shot.
    if (TauntManager::IsCounterSpinnaEnabled() && players > 1 && NumLocalHumanControllersInUse() > 1 && g >= 0 &&
        g < 4 && PLR_IsLocalHumanController(GetGamePlayerCoreShotInfo(g)->controller)) {
        bool used[10] = {};
        const PlayerCtrl_t own = GetGamePlayerCoreShotInfo(g)->controller;
        // Marked before the loop so that a player sharing the golfer's controller gets no second
        // arrow. With controllers 0, 0 and 1 and golfer 0, arrows are drawn for players 0 and 2.
        // The golfer passes the test below by number.
        if (own >= 0 && own < 10) used[own] = true;
        for (PlayerNumber_t q = 0; q < players && q < 4; ++q) {
            const PlayerCtrl_t c = GetGamePlayerCoreShotInfo(q)->controller;
            const bool taken = c >= 0 && c < 10 && used[c];
            if (q != g && taken) continue;
            if (c >= 0 && c < 10) used[c] = true;
            float a = 0.0f, b = 0.0f;
            SW_vGetCurrentSpin(q, &a, &b);
            // The taunt is requested only for spin put on by someone other than the golfer.
            if (q != g && (std::fabs(a) > 0.0f || std::fabs(b) > 0.0f)) Gaud_Taunt(1, p, 1.0f);
            RenderSpinnaArrow(spinArrowObject, a, b, q, view, centre);
        }
    }
    // 8. The overall arrow.
    float a = 0.0f, b = 0.0f;
    SW_vGetOverallSpin(p, &a, &b);
    // Slot 4 has its own angles and colours, so the big arrow does not disturb the players' slots.
    RenderSpinnaArrow(bigSpinArrowObject, a, b, 4, view, centre);

    // 9. The scene's camera and the 2-D states back.
    ctx->spCamera = savedCamera;
    // The model matrix returns to identity, and the flag beside it has to agree, before the
    // context's matrices are worked out again from the restored camera.
    for (int i = 0; i < 4; ++i)
        for (int k = 0; k < 4; ++k) ctx->ModelMtx[i][k] = i == k ? 1.0f : 0.0f;
    ctx->bModelIsIdentity = 1;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    pr->bUseCurrentTransform = 0;
    ds.eZFunc = GX_ALWAYS;
    ds.bZUpdate = 0;
    ds.eBlendMode = GX_BM_BLEND;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_BLEND;
    DS_vFlushStateChanges();
}
