/*
 * Keeps one hole's parsed terrain tree and draws it each view. A stream callback parses the chunk
 * and shape-checks it once; later passes consult those results instead of testing child counts
 * again. Per view, the code copies the camera, culls patches into linked lists by draw group,
 * layer and clip method, sorts objects, assigns detail levels, then draws ground, shadows and
 * objects in a fixed order. State lives in Ter_gTerrainRendererMgr, so the post-draw,
 * nearby-object and grass overview passes reuse what the last cull left there. Display-state
 * setters record a change and Flush applies it, so a Flush must come before the draw that depends
 * on it.
 */
#include "course/TerrainRenderer.h"

#include <algorithm>
#include <bit>
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/EnvironmentEffectManager.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainInternal.h"
#include "course/TerrainRendererInternal.h"
#include "graphics/Fog.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Object3D.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"

using namespace ter_render;

// Shared by every pass here. Ter_vInitModule fills its arrays and defaults, and passes reached
// before that find null pointers and return.
Ter_STerrainRendererMgr Ter_gTerrainRendererMgr = {};

// Width of one detail-level distance bin, in world units. The bin counts below are multiplied by
// it to give the switch distances.
float Ter_gLODBinDistance = 5.0f;
// Bins over which one detail level fades into the next: 4 bins of 5.0 make a 20 unit fade band.
int32_t Ter_gNumLOD01FadeBins = 4;
int32_t Ter_gNumLOD12FadeBins = 4;
int32_t Ter_gNumLOD0Bins = 4;
int32_t Ter_gNumLOD1Bins = 40;
// Stays -1 until a 'tLOD' chunk supplies distances. With -1 Ter_ComputeLODBinCounts returns early
// and the default bin counts stand.
int32_t Ter_gPerHoleSettingsLOD0End = -1;
int32_t Ter_gPerHoleSettingsLOD1End = -1;

// While true, Ter_Update pushes the time of day and rain setting to the environment on every call.
// The cloud type goes with them unless it is negative, which leaves the current clouds alone.
bool Ter_gUpdateTimeOfDay = false;
float Ter_gTimeOfDay = 0.0f;
bool Ter_gRaining = false;
int32_t Ter_gWeatherCloud = -1;

// Row is the layer wanted, column the mask of layers present; the entry is that layer's child
// index under the ground element. Filled by Ter_vInitModule.
int32_t sMeshIndex[5][32];

namespace {

// Copy of the last depth-write setting, kept in step by SetZUpdate.
uint8_t iLastEnableZBufferWrite = 1;

// Load-time shape check of the held 'ter ' tree: one byte per patch and per panorama.
uint8_t sPatchOk[kTerMaxPatches];
Ter_PatchReference sOverviewPatches[kTerMaxOverviewPatches];
// First index 0 stands for root child 0 (drawn before the patches) and 1 for root child 2, hence
// the pass / 2 wherever it is indexed.
uint8_t sPanoramaOk[2][kTerMaxPanoramas];
bool sReportedPatchOverflow = false;

constexpr uint32_t kTerChunkId = 0x74657220;   // "ter "
constexpr uint32_t kTLODChunkId = 0x744C4F44;  // "tLOD"

void Identity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// Returns zeroed memory on a 16-byte boundary, or null when the allocation fails. A null is stored
// as it is, so users of the arrays test the pointer.
void* AllocArray(uint32_t bytes) {
    const QV::TagValuePair align(QV::kTagAlignment, 16);
    void* p = gGolfAllocator.Alloc(bytes, align);
    if (p) std::memset(p, 0, bytes);
    return p;
}

void FreeArray(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// Squared distance in the ground plane, ignoring height. Working in double and capping at FLT_MAX
// keeps far-apart points from turning into infinity.
float HorizontalDistSq(const float* a, const float* b) {
    const double dx = double(a[0]) - b[0], dz = double(a[2]) - b[2];
    const double d = dx * dx + dz * dz;
    return d > FLT_MAX ? FLT_MAX : float(d);
}

// The element's header bytes, from the size word in front of them; 0 when the element has none or the
// word or the bytes it claims lie outside the chunk [base, base + size).
uint32_t PayloadSize(const OL_SElement* e, const uint8_t* base, uint32_t size) {
    const uint8_t* d = e->pElementData;
    // The pointer is tested before the size word is read, as that word sits in the four bytes in
    // front of it and must itself lie in the chunk.
    if (!d || !base || d < base + 4 || d > base + size) return 0;
    const uint32_t claimed = LoadBig<uint32_t>(d - 4);
    // The claim may not pass the chunk's end: with 60 bytes left after d, a claim of 60 is
    // returned and a claim of 61 gives 0.
    return claimed <= uint32_t(base + size - d) ? claimed : 0;
}

// The element count of the parsed object ("HEAD").
int32_t ElementCount(const OL_SObject* o) { return LoadBig<int16_t>(o->pHead); }

// Both low animation bits set mean the children are alternative states, of which AnimatedChild
// picks one. Such an element needs four children, or two when kind bit 0x40 is set; other elements
// pass as they are.
bool ObjectShapeOk(const OL_SElement* o) {
    if ((Byte(o, kTerElemAnim) & 3) != 3) return true;
    const int32_t states = (Byte(o, kTerElemKind) & 0x40) ? 2 : 4;
    return Sons(o) >= states;
}

// The ground element needs a child for every present layer and one for its shadow mesh.
bool GroundShapeOk(const OL_SElement* g) {
    const uint8_t layers = Byte(g, kTerElemDraw);
    // Layer byte 0x85 has layers 0 and 2 plus the shadow bit: popcount(5) is 2, plus 1, so three
    // children are needed. This is the packing sMeshIndex assumes.
    const int32_t needed = std::popcount(unsigned(layers & 7)) + ((layers & 0x80) ? 1 : 0);
    return Sons(g) >= needed;
}

// Accepts three or five parallel lists. They must have equal lengths because object counts are
// taken from list 0 alone, and an index valid there has to be valid in the others.
bool ObjectsShapeOk(const OL_SElement* objs) {
    const int32_t n = Sons(objs);
    if (n != 3 && n != 5) return false;
    const int32_t length = Sons(objs->spSons[0]);
    for (int32_t i = 0; i < n; ++i) {
        const OL_SElement* list = objs->spSons[i];
        if (Sons(list) != length) return false;
        for (int32_t k = 0; k < length; ++k)
            if (!ObjectShapeOk(list->spSons[k])) return false;
    }
    return true;
}

// A patch is a ground element, optionally followed by its object lists. Later code takes child 0
// as the ground without checking, relying on this result.
bool PatchShape(const OL_SElement* p) {
    const int32_t n = Sons(p);
    if (n != 1 && n != 2) return false;
    if (!GroundShapeOk(p->spSons[0])) return false;
    return n == 1 || ObjectsShapeOk(p->spSons[1]);
}

// Checks the tree once; false when the object cannot be used at all.
bool CheckTree(OL_SObject* o, const uint8_t* base, uint32_t size) {
    const int32_t count = ElementCount(o);
    // Header bytes are read at fixed offsets all over the renderer, so one element that is too
    // short refuses the whole object. This runs before the shape checks because they read those
    // bytes too.
    for (int32_t i = 0; i < count; ++i) {
        const uint32_t payload = PayloadSize(&o->spElements[i], base, size);
        if (payload < kTerElementPayloadMin) {
            Diag_Printf("terrain renderer: element %d of the 'ter ' object has %u header bytes inside the chunk, "
                        "fewer than %u; the object is refused",
                        i, payload, kTerElementPayloadMin);
            return false;
        }
    }
    std::memset(sPatchOk, 0, sizeof sPatchOk);
    std::memset(sPanoramaOk, 0, sizeof sPanoramaOk);
    sReportedPatchOverflow = false;
    const OL_SElement* root = o->spElements;
    const int32_t rootSons = Sons(root);
    if (rootSons > 3) Diag_Printf("terrain renderer: the 'ter ' root has %d children; those beyond 3 are ignored", rootSons);
    if (rootSons >= 2) {
        const OL_SElement* patches = root->spSons[1];
        const int32_t n = Sons(patches);
        int32_t bad = 0;
        // A malformed patch is only marked, so the rest of the hole still draws. Entries past the
        // table size are left out here and in the cull loop alike.
        for (int32_t i = 0; i < n && i < kTerMaxPatches; ++i) {
            sPatchOk[i] = PatchShape(patches->spSons[i]) ? 1 : 0;
            if (!sPatchOk[i]) ++bad;
        }
        if (bad) Diag_Printf("terrain renderer: %d 'ter ' patches are malformed and not drawn", bad);
        if (n > kTerMaxPatches)
            Diag_Printf("terrain renderer: the 'ter ' object has %d patches; those beyond %d are not drawn", n,
                        kTerMaxPatches);
    }
    // Root children 0 and 2 hold panoramas, child 1 the patches. A root with fewer children simply
    // skips the missing pass.
    for (uint32_t pass : {0u, 2u}) {
        if (int32_t(pass) >= rootSons || pass > 2) continue;
        const OL_SElement* pano = root->spSons[pass];
        const int32_t n = Sons(pano);
        int32_t bad = 0;
        for (int32_t i = 0; i < n && i < kTerMaxPanoramas; ++i) {
            sPanoramaOk[pass / 2][i] = ObjectShapeOk(pano->spSons[i]) ? 1 : 0;
            if (!sPanoramaOk[pass / 2][i]) ++bad;
        }
        if (bad) Diag_Printf("terrain renderer: %d panoramas of pass %u are malformed and not drawn", bad, pass);
    }
    return true;
}

// Frees the object before the chunk its element headers point into. Clearing both pointers makes a
// second call do nothing, which happens when the hole closes before the module.
void FreeTerrainObject() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (m.spTerrainObject) OL_vFreeObject(m.spTerrainObject);
    m.spTerrainObject = nullptr;
    if (m.spTerChunk) gGolfAllocator.Free(m.spTerChunk, 0);
    m.spTerChunk = nullptr;
}

// Threads the reference onto one list per layer it has, with a separate link for each layer.
// Entries go in at the head, so a list runs from the last patch pushed to the first. The links
// point into the fixed patch array and hold until the next cull clears the list heads.
void PushPatch(Ter_PatchReference* ref) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    const int32_t g = ref->iDrawGroup, c = ref->iClipMethod;
    for (int32_t l = 0; l < 3; ++l)
        if (ref->ucLayers & (1 << l)) {
            ref->spNext[l] = m.spLists[g][l][c];
            m.spLists[g][l][c] = ref;
        }
    if (ref->ucLayers & 0x80) {
        // Only group 0 has shadow-receiver lists.
        ref->spNext[3] = m.spLists[0][3][c];
        m.spLists[0][3][c] = ref;
    }
}

void CopyCamera(RC_SRenderCtx* ctx) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    const CA_SCamera* cam = ctx->spCamera;
    for (int i = 0; i < 3; ++i) {
        // Row 3 of the camera matrix is its position and row 2 its viewing axis.
        m.CameraPos[i] = cam->CameraMtx[3][i];
        m.CameraDir[i] = cam->CameraMtx[2][i];
    }
    m.CameraPos[3] = m.CameraDir[3] = 1.0f;
}

void NearestBall() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    // The starting value is a squared distance, so it stands for 1000 units. It is the result when
    // there are no players and the upper limit otherwise.
    m.fNearestBallDistSq = 1000000.0f;
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p)
        m.fNearestBallDistSq = std::min(m.fNearestBallDistSq, HorizontalDistSq(Ter_GetPlayerBall(p).Ball, m.CameraPos));
}

void SetFogState() {
    LF_SLightFogEnv* env = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
    // The environment's fog is copied first, since the internal parameters and the display state
    // below are both derived from the current fog block.
    if (env) *FG_spCurrentFogMgr_g = env->sFog;
    FG_vUpdateInternalFogEnvironmentParametersForRenderCtx(Ctx());
    const float* fog = FG_spCurrentFogMgr_g->CurrentFog;
    DS_SDisplayStates& ds = gDisplayStates;
    // Values above 255 are capped before narrowing to a byte; otherwise 256 would wrap to 0.
    for (int c = 0; c < 3; ++c) ds.FogColor[c] = uint8_t(FloatToInt<uint32_t>(fog[c]) > 255 ? 255 : FloatToInt<uint32_t>(fog[c]));
    ds.FogColor[3] = 128;
    // Both distances come from the fourth fog value: 40 gives a start of 15 and an end of 4.15 *
    // 50 = 207.5. The added 10 keeps the end beyond the start when that value is 0.
    ds.fFogStart = 0.375f * fog[3];
    ds.fFogEnd = 4.15f * (10.0f + fog[3]);
    ds.uiStateChanges |= DS_CHANGED_FOG;
}

}  // namespace

// ---- shared helpers ---------------------------------------------------------------------------------

namespace ter_render {

// Prefers the type of the built shader object and falls back to the type in the element header
// when nothing has been built.
int32_t ShaderType(const OL_SElement* e) {
    return e->spStaticObjects ? int32_t{e->spStaticObjects[0].eType} : int32_t{OL_sElementShaderType(e)};
}

// Draws the element's current instance. A false result means nothing was drawn: no element, an
// index out of range, an instance not built, or a shader type without a render function.
bool RenderElement(OL_SElement* e) {
    if (!e) return false;
    const int32_t k = e->iCurrentInstance;
    if (k < 0 || k >= kOLMaxInstances || !e->bInstanceBuilt[k] || !e->spStaticObjects) return false;
    SD_SShaderObject_Static* so = &e->spStaticObjects[k];
    if (!so->spInterface || !so->spInterface->Static_Render) return false;
    so->spInterface->Static_Render(so);
    return true;
}

void SetZUpdate(bool on) {
    gDisplayStates.bZUpdate = on ? 1 : 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZUPDATE;
    iLastEnableZBufferWrite = on ? 1 : 0;
}

// With the test on, a pixel passes when its alpha is at least ref, so 3 drops nearly transparent
// pixels and 255 keeps fully opaque ones. The reference value is stored even when the test is
// switched off.
void SetAlphaTest(bool on, uint8_t ref) {
    gDisplayStates.bAlphaTest = on ? 1 : 0;
    gDisplayStates.eAlphaFunc = GX_GEQUAL;
    gDisplayStates.ucAlphaRef = ref;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ALPHATEST;
}

void SetMaterial(uint32_t flags) {
    gDisplayStates.uiMaterialFlags = flags;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
}

// Clip method 0 turns hardware clipping on and any other value turns it off, which is why patches
// are grouped by clip method before drawing.
void SetClip(int32_t clipMethod) {
    gDisplayStates.eClipMode = clipMethod == 0 ? GX_CLIP_ENABLE : GX_CLIP_DISABLE;
    gDisplayStates.uiStateChanges |= DS_CHANGED_CLIPMODE;
}

// Ordinary transparency: the source is weighted by its alpha and the destination by one minus that
// alpha.
void SetBlendAlpha() {
    gDisplayStates.eBlendMode = GX_BM_BLEND;
    gDisplayStates.eBlendSrc = GX_BL_SRCALPHA;
    gDisplayStates.eBlendDst = GX_BL_INVSRCALPHA;
    gDisplayStates.uiStateChanges |= DS_CHANGED_BLEND;
}

// Hands the recorded changes to the display-state code. A setter with no Flush before the next
// draw leaves that draw with the old state.
void Flush() { DS_vFlushStateChanges(); }

// Null selects the identity matrix. The projection is copied along with the model-view matrix, so
// this must also be called after the camera planes change, as MovePlanes does.
void SetWorldMatrix(const float (*m)[4]) {
    RC_SRenderCtx* ctx = Ctx();
    if (!ctx) return;
    if (m) {
        std::memcpy(ctx->ModelMtx, m, sizeof ctx->ModelMtx);
        ctx->bModelIsIdentity = 0;
    } else {
        Identity(ctx->ModelMtx);
        ctx->bModelIsIdentity = 1;
    }
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
    std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
}

// Returns the element itself unless its children are animation states. In that case it returns the
// child for the current state of that animation slot, or null when the slot index is out of range
// or the states were not allocated.
OL_SElement* AnimatedChild(OL_SElement* e, int32_t stateIndex) {
    if ((Byte(e, kTerElemAnim) & 3) != 3) return e;
    if (stateIndex < 0 || stateIndex >= kTerMaxObjects || !Ter_gTerrainRendererMgr.spAnimStates) return nullptr;
    return Son(e, Ter_gTerrainRendererMgr.spAnimStates[stateIndex].ucCurrentState);
}

int32_t ViewedTee() { return gg.teeColour[ter_detail::ViewingPlayer()]; }

int32_t PinPlacement() { return Ter_GetRoundFlagPosition(); }

// Guards every direct use of a patch's children. The range test comes first because callers may
// pass an index that was never checked.
bool PatchShapeOk(int32_t index) { return index >= 0 && index < kTerMaxPatches && sPatchOk[index]; }

bool PanoramaShapeOk(uint32_t pass, int32_t index) {
    return (pass == 0 || pass == 2) && index >= 0 && index < kTerMaxPanoramas && sPanoramaOk[pass / 2][index];
}

}  // namespace ter_render

// Bit 0x80 limits an item to tee 3 and bit 0x10 hides it there, so an item with both is hidden for
// every tee. The byte is also tested by season number: 0x04 hides the item in season 2.
bool Ter_HiddenByTeeOrSeason(uint8_t conditions) {
    const bool tee3 = ViewedTee() == 3;
    if ((conditions & 0x80) && !tee3) return true;
    if ((conditions & 0x10) && tee3) return true;
    const int32_t s = GLOBALS_GetSeason();
    return s >= 0 && s < 8 && (conditions & (1u << s));
}

// Here group is a patch index and model an index into that patch's first object list. Anything
// missing or malformed along the way gives false.
bool Ter_ModelCarriesObstructionFlag(uint32_t group, uint32_t model) {
    const OL_SObject* o = Ter_gTerrainRendererMgr.spTerrainObject;
    if (!o || Sons(o->spElements) < 2 || !PatchShapeOk(int32_t(group))) return false;
    const OL_SElement* patch = Son(o->spElements->spSons[1], int32_t(group));
    const OL_SElement* objects = patch ? Son(patch, 1) : nullptr;
    const OL_SElement* obj = objects ? Son(objects->spSons[0], int32_t(model)) : nullptr;
    return obj && (Byte(obj, kTerElemTee) & 0x40);
}

// ---- module -----------------------------------------------------------------------------------------

void Ter_vInitModule() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    // The held pair is saved because the reset below clears the whole manager and would lose the
    // only pointers to it.
    const TStreamData* heldChunk = m.spTerChunk;
    OL_SObject* heldObject = m.spTerrainObject;
    m = {};
    // A hole held across the phase change stays the hole's to free.
    m.spTerChunk = const_cast<TStreamData*>(heldChunk);
    m.spTerrainObject = heldObject;
    m.spPatches = static_cast<Ter_PatchReference*>(AllocArray(kTerMaxPatches * sizeof(Ter_PatchReference)));
    m.spPostDrawPatches =
        static_cast<Ter_PatchReference*>(AllocArray(kTerMaxPostDrawPatches * sizeof(Ter_PatchReference)));
    m.spSortEntries = static_cast<Ter_ObjectSortEntry*>(AllocArray(kTerMaxObjects * sizeof(Ter_ObjectSortEntry)));
    m.spMainList = static_cast<Ter_ObjectDrawData*>(AllocArray(kTerMaxObjects * sizeof(Ter_ObjectDrawData)));
    m.spCrossFadeList = static_cast<Ter_ObjectDrawData*>(AllocArray(kTerMaxCrossFade * sizeof(Ter_ObjectDrawData)));
    m.spNearbyList = static_cast<Ter_ObjectDrawData*>(AllocArray(kTerMaxNearby * sizeof(Ter_ObjectDrawData)));
    m.spBlendLayerList =
        static_cast<Ter_ObjectDrawData*>(AllocArray(kTerMaxBlendLayers * sizeof(Ter_ObjectDrawData)));
    m.spPanoramaList = static_cast<Ter_ObjectDrawData*>(AllocArray(kTerMaxPanoramas * sizeof(Ter_ObjectDrawData)));
    m.spAnimStates = static_cast<Ter_ObjectAnimState*>(AllocArray(kTerMaxObjects * sizeof(Ter_ObjectAnimState)));
    m.piFirstObjectIndex = static_cast<int32_t*>(AllocArray(kTerMaxPatches * sizeof(int32_t)));
    // Points just past the main list's last entry and so belongs to that allocation. It must never
    // be freed by itself.
    m.spFarFadeList = m.spMainList ? m.spMainList + kTerMaxObjects : nullptr;
    m.spOverviewPatches = sOverviewPatches;
    if (m.spAnimStates) {
        // A fixed sequence starting at 0 spreads the animation so objects do not move in step, yet
        // repeats on every start. Slot 0 gets period 3.7 and delay 0.459; slot 1 gets 3.7 + 1.6 *
        // 0.459, about 4.43, and delay 0.72.
        float r = 0.0f;  // fRandomZeroToOne
        for (int32_t i = 0; i < kTerMaxObjects; ++i) {
            Ter_ObjectAnimState& s = m.spAnimStates[i];
            s.fPeriod = 3.7f + 1.6f * r;
            const float next = r * 131.293f + 82.459f;
            r = next - std::floor(next);
            s.fReactionDelay = r;
            s.fValue = 1.0f;
        }
    }
    m.spSkyDome = nullptr;
    m.iLODSetChoice = -1;
    m.fSwayAmplitude = 1.0f;
    m.fSwayBasePeriod = 3.7f;
    m.fSwayPeriodSpread = 1.6f;
    m.fSwaySecondPeriodScale = 1.0f;
    m.fSwaySecondWeight = 0.0f;
    m.fCrowdFadeStart = 4.0f;
    m.fCrowdFadeEnd = 5.0f;
    m.fCrowdOverride = 0.0f;
    m.fCrowdOverrideValue = 0.5f;
    m.fApplauseStartDelay = -1.0f;
    m.fApplauseStopTimer = -1.0f;
    m.fApplauseIntensity = 0.0f;
    m.fApplauseDuration = 0.0f;
    m.fNearBallDist0 = 60.0f;
    m.fNearBallDist1 = 350.0f;
    m.fSwayDistSq = 5625.0f;
    m.fSwayNearScale = 0.5f;
    // Zero means no view has set a scale yet; Ter_ComputeLODBinCounts then puts in its own
    // starting value.
    m.fLODScale = 0.0f;
    m.fFarObjectDist = 150.0f;
    m.fFarObjectDistSq = 150.0f * 150.0f;
    m.bZWriteControl = 1;
    iLastEnableZBufferWrite = 1;
    m.fClock = 0.0f;
    m.fClockRate = 1.0f;
    Identity(m.ObjectMtx);
    // Counts the present layers below layer n. For v = 13 (layers 0 and 2 plus shadow), layer 2
    // masks with 3 and gets index 1, and the shadow, n = 3, masks with 7 and gets index 2. Bit
    // 0x10 of v lies outside every mask and never changes the result.
    for (int n = 0; n < 5; ++n)
        for (int v = 0; v < 32; ++v) sMeshIndex[n][v] = std::popcount(unsigned(v) & ((1u << n) - 1));
}

void Ter_vCloseModule() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    FreeArray(m.spPatches);
    FreeArray(m.spPostDrawPatches);
    FreeArray(m.spSortEntries);
    FreeArray(m.spMainList);
    FreeArray(m.spCrossFadeList);
    FreeArray(m.spNearbyList);
    FreeArray(m.spBlendLayerList);
    FreeArray(m.spPanoramaList);
    FreeArray(m.spAnimStates);
    FreeArray(m.piFirstObjectIndex);
    // Pointers and counts are cleared together, so a late draw call finds empty lists rather than
    // freed memory.
    m.spPatches = m.spPostDrawPatches = nullptr;
    m.spSortEntries = nullptr;
    m.spMainList = m.spCrossFadeList = m.spNearbyList = m.spBlendLayerList = m.spPanoramaList = nullptr;
    m.spFarFadeList = nullptr;
    m.spAnimStates = nullptr;
    m.piFirstObjectIndex = nullptr;
    m.iPatchCount = m.iSortCount = m.iMainCount = m.iCrossFadeCount = m.iNearbyCount = 0;
    m.iBlendLayerCount = m.iPanoramaCount = m.iFarFadeCount = m.iPostDrawCount = 0;
    // The object lives in its chunk: both go (the hole close normally frees them first).
    FreeTerrainObject();
}

// Drops the hole's object and chunk and puts the detail settings back to their defaults, so a
// following hole without a 'tLOD' chunk does not inherit these distances.
void Ter_CloseHole() {
    Ter_StopCrowdApplauseAnimation(1);
    FreeTerrainObject();
    Ter_gTerrainRendererMgr.iLODSetChoice = -1;
    Ter_gPerHoleSettingsLOD0End = -1;
    Ter_gPerHoleSettingsLOD1End = -1;
    Ter_gNumLOD0Bins = 4;
    Ter_gNumLOD1Bins = 40;
}

// ---- stream -----------------------------------------------------------------------------------------

void Ter_vRegisterStreamClients() {
    // Each handler takes over the chunk it receives: the 'ter ' handler keeps it until the hole
    // closes or frees it on refusal, and the 'tLOD' handler frees it in every case.
    Stream_RegisterLoadChunkCallback(kTerChunkId, &Ter_LoadTERFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kTLODChunkId, &Ter_LoadTLODFromStream, nullptr);
}

void Ter_vUnregisterStreamClients() { Stream_UnregisterLoadChunkCallback(kTerChunkId); }

void Ter_LoadTERFromStream(TStreamData* data) {
    if (!data) return;
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (m.spTerChunk) {
        // The terrain game data may point into the chunk held: it stays until the hole closes.
        Diag_Printf("terrain renderer: a second 'ter ' chunk while one is held; refused");
        gGolfAllocator.Free(data, 0);
        return;
    }
    // The instance tables exist just for the parse below. Failing to create them is reported but
    // does not stop the load.
    if (!ClInstanceManager::Create()) Diag_Printf("terrain renderer: no memory for the instance tables");
    // The chunk is recorded before parsing and stays held even if the object is then refused.
    // Another 'ter ' chunk is therefore turned away until Ter_CloseHole runs.
    m.spTerChunk = data;
    Allocator::tempAlloc = Allocator(0, kMemoryPoolDefault, 1, 16);
    OL_SObject* o = OL_spParseObjectFromStream(Allocator::tempAlloc, data->data.get(), nullptr, data->dataSize);
    ClInstanceManager::Destroy();
    if (o && !CheckTree(o, data->data.get(), data->dataSize)) {
        OL_vFreeObject(o);
        o = nullptr;
    }
    m.spTerrainObject = o;
}

void Ter_LoadTLODFromStream(TStreamData* data) {
    if (!data) return;
    // The second value read sits at offset 0x10 and takes four bytes, so 20 bytes is the least
    // that covers both.
    if (data->dataSize < 20) {
        Diag_Printf("terrain renderer: a 'tLOD' chunk of %u bytes, fewer than 20; refused", data->dataSize);
        gGolfAllocator.Free(data, 0);
        return;
    }
    const uint8_t* p = data->data.get();
    int32_t lod0 = F2I32(LoadBig<float>(p + 0x0C));
    int32_t lod1 = F2I32(LoadBig<float>(p + 0x10));
    // Both values have been copied out by now; p points into the chunk and must not be used after
    // this.
    gGolfAllocator.Free(data, 0);
    const int32_t d = F2I32(Ter_gLODBinDistance);
    // A bin distance that converts to zero would divide by zero in the remainders.
    if (d > 0) {
        if (lod0 % d) lod0 += lod0 % d;
        if (lod1 % d) lod1 += lod1 % d;
    }
    Ter_gPerHoleSettingsLOD0End = lod0;
    Ter_gPerHoleSettingsLOD1End = lod1;
    Ter_ComputeLODBinCounts();
}

// Turns the two per-hole end distances into bin counts for the distance formula of the view pass.
// Distances that are unset, out of order or shorter than the fade band leave the present counts
// alone.
void Ter_ComputeLODBinCounts() {
    const int32_t lod0 = Ter_gPerHoleSettingsLOD0End, lod1 = Ter_gPerHoleSettingsLOD1End;
    const int32_t d = F2I32(Ter_gLODBinDistance);
    const float least = float(Ter_gNumLOD01FadeBins) * Ter_gLODBinDistance;
    if (d <= 0 || lod1 <= lod0 || float(lod0) < least || float(lod1) < least) return;
    // End of the first fade band. With bins of 5, four fade bins, ends of 50 and 200 and a scale
    // of 1, e is 70.
    const int32_t e = lod0 + Ter_gNumLOD01FadeBins * d;
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (m.fLODScale == 0.0f) m.fLODScale = 1.35f;
    // Continuing that example: 70 / 5 - 1 gives 13 near bins, and 4 + (200 + 20 - 70) / 5 gives 34
    // far bins. The view pass then gets 70 and 50 for the first band and 220 and 200 for the
    // second, which restores both ends. The 1 taken off here is added back there.
    Ter_gNumLOD0Bins = F2I32(float(e / d - 1) / m.fLODScale);
    Ter_gNumLOD1Bins = Ter_gNumLOD01FadeBins + (lod1 + Ter_gNumLOD12FadeBins * d - e) / d;
}

namespace {

// How far the element's morph can push it out; 0 for shader types that do not morph. An index
// below 4 uses a live factor times its scale. Index 255 uses a fixed height byte centred on 128:
// 255 gives the full scale, 128 gives 0 and smaller bytes give a negative amount.
float MorphAmount(const OL_SElement* e) {
    const int32_t type = ShaderType(e);
    if (type != SD_PrelitTexturedMorph && type != SD_PrelitNonTexturedMorph) return 0.0f;
    const uint8_t i = Byte(e, kTerElemMorphIndex);
    if (i < 4) return Ter_gTerrainRendererMgr.afMorphFactor[i] * Ter_gMorphScales[i];
    const int8_t h = int8_t(Byte(e, kTerElemHeightMorph));
    if (i == 255 && h >= 0 && h < 4) return (float(Byte(e, kTerElemHeightAmount)) - 128.0f) * Ter_gMorphScales[h] / 127.0f;
    return 0.0f;
}

bool InstanceEnabled(const OL_SElement* e) {
    const int32_t k = e->iCurrentInstance;
    return k >= 0 && k < kOLMaxInstances && e->bInstanceBuilt[k];
}

// The radius follows the three floats of the sphere's centre. The sum is written back into the
// chunk in big-endian form, so a further call adds to the already enlarged radius.
void GrowRadius(OL_SElement* e, float amount) {
    uint8_t* r = e->pElementData + kOLElemSphere + 12;
    StoreBig<float>(r, LoadBig<float>(r) + amount);
}

}  // namespace

// Widens the stored spheres so that culling, which tests the unmorphed sphere, does not drop
// geometry a morph has pushed outside it. The amounts are added to the current radii, so repeated
// calls keep enlarging them.
void Ter_UpdateMorphedBoundingData() {
    OL_SObject* o = Ter_gTerrainRendererMgr.spTerrainObject;
    if (!o) return;
    OL_SElement* root = o->spElements;
    if (Sons(root) < 2) return;
    OL_SElement* patches = root->spSons[1];
    for (int32_t i = 0; i < Sons(patches) && i < kTerMaxPatches; ++i) {
        if (!PatchShapeOk(i)) continue;
        OL_SElement* p = patches->spSons[i];
        OL_SElement* ground = p->spSons[0];
        // The first enabled ground piece decides the amount for the whole patch, even if that
        // amount is 0.
        float amount = 0.0f;
        bool found = false;
        for (int32_t l = 0; l < Sons(ground) && !found; ++l) {
            OL_SElement* mesh = ground->spSons[l];
            for (int32_t k = 0; k < Sons(mesh); ++k)
                if (InstanceEnabled(mesh->spSons[k])) {
                    amount = MorphAmount(mesh->spSons[k]);
                    found = true;
                    break;
                }
        }
        if (amount > 0.0f) GrowRadius(p, amount);
        if (Sons(p) < 2) continue;
        // Objects are enlarged in the first list alone; the other lists keep their loaded radii.
        OL_SElement* lod0 = p->spSons[1]->spSons[0];
        for (int32_t k = 0; k < Sons(lod0); ++k) {
            OL_SElement* obj = lod0->spSons[k];
            if (!InstanceEnabled(obj)) continue;
            const float a = MorphAmount(obj);
            if (a > 0.0f) GrowRadius(obj, a);
        }
    }
}

// ---- view pass ----------------------------------------------------------------------------------------

void Ter_BeginRendering() {
    // Common starting state for the hole, post-draw and nearby passes: identity world matrix,
    // alpha blending, a low alpha cut-off and fogged material. Each of them ends with
    // ClosingState.
    RC_SRenderCtx* ctx = Ctx();
    if (!ctx) return;
    SetWorldMatrix(nullptr);
    SetBlendAlpha();
    SetAlphaTest(true, 3);
    gDisplayStates.eZFunc = GX_LEQUAL;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC;
    SetFogState();
    SetMaterial(kMaterialFogged);
    RC_vPrepareRenderCtx(ctx);  // viewport and scissor of the view; flushes
}

namespace {

// Leaves depth writes on, the depth test at less-or-equal, the alpha cut-off at 255 and global
// alpha off, whatever the pass changed on the way.
void ClosingState() {
    gDisplayStates.bGlobalAlpha = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    SetAlphaTest(true, 255);
    gDisplayStates.eZFunc = GX_LEQUAL;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ZFUNC;
    SetZUpdate(true);
    Flush();
}

}  // namespace

// Draws one complete view, and does nothing without a terrain object, a patch array or a render
// context.
void Ter_RenderHole(int32_t view) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (!m.spTerrainObject || !m.spPatches || !Ctx()) return;
    Ter_BeginRendering();
    Ter_AddTerrainAndStaticObjectsToDisplayList(m.spTerrainObject, view);
    ClosingState();
}

void Ter_AddTerrainAndStaticObjectsToDisplayList(OL_SObject* object, int32_t view) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    RC_SRenderCtx* ctx = Ctx();
    if (!object || !ctx || !ctx->spCamera) return;
    // Camera position, scale and nearest ball are set before culling, since patch distances and
    // the detail distances below are worked out from them.
    CopyCamera(ctx);
    // The scale is 1 at a 60 degree field of view, where the tangent of half the angle is 0.57735.
    // A narrower view gives a larger scale and pushes the switch distances outward, as things
    // appear bigger.
    const float t = std::tan(0.5f * ctx->spCamera->fFieldOfView);
    m.fLODScale = t != 0.0f ? 0.57735f / t : 1.0f;
    m.iCurrentView = view;
    NearestBall();
    Flush();
    if (!m.bObjectsOnly) {
        // The first panorama pass and the sky go down before any ground, so the terrain is drawn
        // over them.
        Ter_AddPanoramasToDisplayList(object, 0);
        Ter_AddSkyToDisplayList();
    }
    Ter_CullAndSortPatches(object);
    // A stable sort keeps objects that compare equal in cull order, so they do not swap places
    // between frames for that reason.
    std::stable_sort(m.spSortEntries, m.spSortEntries + m.iSortCount,
                     [](const Ter_ObjectSortEntry& a, const Ter_ObjectSortEntry& b) {
                         return Ter_ObjectCompareFunc(&a, &b) < 0;
                     });
    const float d = Ter_gLODBinDistance;
    // Entries 1 and 2 are the end and start of the first fade band, 3 and 4 those of the second.
    // With the default counts and a scale of 1 they are 25, 5, 205 and 185.
    float* l = m.afLODDistances;
    l[0] = 0.0f;
    l[1] = float(F2I32(float(Ter_gNumLOD0Bins) * m.fLODScale) + 1) * d;
    l[2] = l[1] - float(Ter_gNumLOD01FadeBins) * d;
    l[3] = l[2] + float(Ter_gNumLOD1Bins) * d;
    l[4] = l[3] - float(Ter_gNumLOD12FadeBins) * d;
    l[5] = 0.0f;
    m.fFarObjectDistSq = (m.fLODScale * m.fFarObjectDist) * (m.fLODScale * m.fFarObjectDist);
    // Needs the sorted entries and the distances above. The lists built next are the ones drawn
    // further down.
    Ter_AssignObjectLODs();
    Ter_ConstructObjectLists();
    Ter_AddPatchesToDisplayList(0);
    // Shadow meshes follow the group 0 ground they lie on and come before the second panorama pass
    // and the other patch groups.
    Ter_AddShadowMapsToDisplayList();
    if (!m.bObjectsOnly) Ter_AddPanoramasToDisplayList(object, 2);
    Ter_AddPatchesToDisplayList(1);
    Ter_AddPatchesToDisplayList(2);
    Ter_AddObjectListToDisplayList(m.spMainList, m.iMainCount, 0, 0);
    if (m.iCrossFadeCount) Ter_AddObjectListToDisplayList(m.spCrossFadeList, m.iCrossFadeCount, 0, 0);
    SetAlphaTest(true, 255);
    Flush();
    SetBlendAlpha();
    SetMaterial(kMaterialFogged);
    Flush();
}

void Ter_CullAndSortPatches(OL_SObject* object) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    const int32_t pin = PinPlacement();
    // Every per-view count and list head is cleared here. The old links point into the patch array
    // that is about to be refilled, so none may survive.
    m.iPatchCount = 0;
    m.iPostDrawCount = 0;
    m.iSortCount = 0;
    m.iMainCount = m.iCrossFadeCount = m.iNearbyCount = m.iFarFadeCount = 0;
    std::memset(m.spLists, 0, sizeof m.spLists);
    OL_SElement* root = object->spElements;
    // In this mode the root itself serves as the object container: one stand-alone reference feeds
    // the sort list and no ground is drawn.
    if (m.bObjectsOnly) {
        Ter_PatchReference& ref = m.spPatches[m.iPatchCount++];
        ref = {};
        ref.spObjects = root;
        ref.iClipMethod = 1;
        Ter_AddPatchObjectsToObjectSortList(&ref, 0);
        return;
    }
    if (Sons(root) <= 1) return;
    RC_SRenderCtx* ctx = Ctx();
    const float zoom = ctx->spCamera->fZoomFactor;
    const bool tee3 = ViewedTee() == 3;
    OL_SElement* patches = root->spSons[1];
    int32_t running = 0;
    const int32_t n = Sons(patches);
    for (int32_t i = 0; i < n; ++i) {
        if (i >= kTerMaxPatches) break;  // reported when the object loaded
        // Each patch's first object number. Patches with 10, 0 and 7 objects start at 0, 10 and
        // 10, and the next one at 17.
        m.piFirstObjectIndex[i] = running;
        if (!PatchShapeOk(i)) continue;
        OL_SElement* p = patches->spSons[i];
        OL_SElement* objects = Son(p, 1);
        const int32_t objectCount = objects ? Sons(objects->spSons[0]) : 0;
        const uint8_t pf = Byte(p, kTerElemTee);
        // The low four bits name the pin placements a patch belongs to, and none set means every
        // placement. A patch with 0x5 is drawn for placements 0 and 2.
        bool draw = !(pf & 0xF) || (pin >= 0 && pin < 4 && (pf & (1u << pin)));
        if (draw && (Byte(p, kTerElemCondition) & 0x80) && !tee3) draw = false;
        if (draw) {
            float s[4];
            OL_vGetElementSphere(p, s);
            const float dx = s[0] - m.CameraPos[0], dy = s[1] - m.CameraPos[1], dz = s[2] - m.CameraPos[2];
            // Distance to the sphere's surface, held at 0 when the camera is inside it.
            const float distance = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - s[3]);
            const DC_EClippingMethod clip = OL_eSelectElementClipMethod(p, ctx, 0.0f, 0.0f, zoom);
            if (clip != DC_DONT_DRAW && m.iPatchCount < kTerMaxPatches) {
                Ter_PatchReference& ref = m.spPatches[m.iPatchCount++];
                ref = {};
                OL_SElement* ground = p->spSons[0];
                ref.spGround = ground;
                ref.spObjects = objects;
                ref.fDistance = distance;
                ref.fRadius = s[3];
                // Bit 0x40 wins over 0x80 when both are set.
                ref.iDrawGroup = (pf & 0x40) ? 1 : (pf & 0x80) ? 2 : 0;
                ref.iClipMethod = clip;
                ref.ucConditions = Byte(ground, kTerElemCondition);
                ref.ucVariant = Byte(ground, kTerElemKind);
                ref.ucLayers = Byte(ground, kTerElemDraw);
                ref.ucPatchFlags = pf;
                if (objects) Ter_AddPatchObjectsToObjectSortList(&ref, running);
                PushPatch(&ref);
            }
        }
        // Grows for culled and hidden patches too, so an object's number, and with it the
        // animation slot it can index, does not change with the camera.
        running += objectCount;
    }
}

void Ter_AddPatchesToDisplayList(int32_t group) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (group < 0 || group >= kTerNumGroups) return;
    bool any = false;
    for (int32_t l = 0; l < 3; ++l)
        for (int32_t c = 0; c < kTerNumClipMethods; ++c) any |= m.spLists[group][l][c] != nullptr;
    if (!any) return;
    const bool z = m.bZWriteControl;
    // Group 2 is drawn without depth writes. For the other groups just the base layer writes
    // depth, and the layers above it are blended over the same surface.
    if (group == 2 && z) SetZUpdate(false);
    Flush();
    SetMaterial(kMaterialFogged);
    // Passes the current reference value back in, so turning the test off does not change it.
    SetAlphaTest(false, gDisplayStates.ucAlphaRef);
    for (int32_t l = 0; l < 3; ++l) {
        if (group < 2 && z) SetZUpdate(l == 0);
        for (int32_t c = 0; c < kTerNumClipMethods; ++c) {
            Ter_PatchReference* ref = m.spLists[group][l][c];
            if (!ref) continue;
            SetClip(c);
            Flush();
            // Tracks which material is active across the calls below, so it is switched and
            // flushed only when it really differs. It starts out matching the SetMaterial above.
            uint8_t fog = uint8_t(kMaterialFogged);
            for (; ref; ref = ref->spNext[l])
                Ter_AddOnePatchGroundToDisplayList(ref->spGround, c, l, ref->ucLayers, ref->ucVariant,
                                                   ref->ucPatchFlags, ref->fDistance,
                                                   ref->fDistance + 2.0f * ref->fRadius, &fog, 0);
        }
    }
    // Blended pieces were collected while the ground was drawn and go on top of it now. Resetting
    // the count stops the next group from drawing them again.
    Ter_AddObjectListToDisplayList(m.spBlendLayerList, m.iBlendLayerCount, 0, 0);
    m.iBlendLayerCount = 0;
    SetAlphaTest(true, 3);
    Flush();
    if (z) SetZUpdate(true);
    Flush();
}

void Ter_AddOnePatchGroundToDisplayList(OL_SElement* ground, int32_t clipMethod, int32_t layer, uint8_t layerFlags,
                                        uint8_t variantFlags, uint8_t patchFlags, float nearDistance,
                                        float farDistance, uint8_t* fogState, uint8_t grassOverview) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (!ground || layer < 0 || layer > 3) return;
    // Packs the layers into a column of sMeshIndex: bits 0 to 2 for the ground layers, 8 for the
    // shadow mesh. Flags 0x85 give 13, and the shadow, layer 3, is then child 2.
    const uint32_t v = (layerFlags & 7u) | ((layerFlags & 0x80) ? 8u : 0u) | ((variantFlags & 0x02) ? 0x10u : 0u);
    OL_SElement* mesh = Son(ground, sMeshIndex[layer][v]);
    if (!mesh) return;
    if ((patchFlags & 0x80) && !Ter_ViewStateTest() && (Byte(ground, kTerElemAnim) & 0x80)) return;
    // A null fogState, as the shadow pass gives, leaves the material as the caller set it.
    if (fogState) {
        if (!grassOverview && farDistance > 0.0f && *fogState != kMaterialFogged) {
            *fogState = uint8_t(kMaterialFogged);
            SetMaterial(kMaterialFogged);
            Flush();
        } else if (grassOverview && *fogState != kMaterialUnfogged) {
            *fogState = uint8_t(kMaterialUnfogged);
            SetMaterial(kMaterialUnfogged);
            Flush();
        }
    }
    const int32_t pin = PinPlacement();
    // True for a patch that belongs to exactly the current placement. With placement 2, flags 0x4
    // qualify, while 0x6 is drawn but gets no alpha test.
    const bool cutOut = pin >= 0 && pin < 4 && (patchFlags & 0xF) == (1u << pin);
    if (cutOut) {
        SetAlphaTest(true, 3);
        Flush();
    }
    for (int32_t k = 0; k < Sons(mesh); ++k) {
        OL_SElement* piece = mesh->spSons[k];
        const uint8_t flags = Byte(piece, kTerElemDraw);
        if (flags & 0x08) {
            const int8_t type = int8_t(Byte(piece, kTerElemWidthType));
            // Type -1 is always shown. Types 0 and 1 show when the current width level lies within
            // the piece's signed low and high bounds, both included: bounds 1 and 3 accept levels
            // 1 to 3. Other types are never shown.
            bool show = type == -1;
            if (type == 0 || type == 1) {
                const int32_t level = m.aiWidthLevel[type];
                show = level >= int8_t(Byte(piece, kTerElemWidthLow)) && level <= int8_t(Byte(piece, kTerElemWidthHigh));
            }
            if (!show) continue;
            const int32_t st = ShaderType(piece);
            const uint8_t mi = Byte(piece, kTerElemMorphIndex);
            if ((st == SD_PrelitTexturedMorph || st == SD_PrelitNonTexturedMorph) && mi < 4)
                if (auto* set = spShaderObjectInterfaces_g[st].Type_SetParameters) set(&m.afMorphFactor[mi]);
            RenderElement(piece);
        } else if (flags & 0x30) {
            if ((flags & 0x10) && grassOverview) continue;
            if (!HasGeometry(piece) && !((Byte(piece, kTerElemAnim) & 3) == 3)) continue;
            if (Ter_HiddenByTeeOrSeason(Byte(piece, kTerElemCondition))) continue;
            if (m.iBlendLayerCount >= kTerMaxBlendLayers || !m.spBlendLayerList) continue;
            // Blended ground pieces all share the last animation slot, so those that animate
            // change state together.
            OL_SElement* e = AnimatedChild(piece, kTerMaxObjects - 1);
            if (!e || !HasGeometry(e)) continue;
            Ter_ObjectDrawData& d = m.spBlendLayerList[m.iBlendLayerCount++];
            d = {};
            d.spElement = e;
            d.fAlpha = 1.0f;
            d.iObjectIndex = kTerMaxObjects - 1;
            d.iClipMethod = clipMethod;
            d.iShaderType = ShaderType(e);
            d.ucFar = farDistance > 0.0f ? 1 : 0;
        } else if (flags & 0x40) {
            // Drawn only within 60 units, scaled by the field of view, and never in the grass
            // overview.
            if (grassOverview || !HasGeometry(piece) || !(nearDistance < 60.0f * m.fLODScale)) continue;
            // Row 3 holds the translation, so this lifts the piece slightly off the ground it
            // covers, enough to win the depth test. Depth writes are off meanwhile, and the matrix
            // goes back to identity afterwards because it is shared.
            m.ObjectMtx[3][1] = 0.005f;
            SetWorldMatrix(m.ObjectMtx);
            SetZUpdate(false);
            Flush();
            RenderElement(piece);
            m.ObjectMtx[3][1] = 0.0f;
            SetWorldMatrix(nullptr);
            SetZUpdate(true);
            Flush();
        }
    }
    if (cutOut) {
        SetAlphaTest(false, 3);
        Flush();
    }
}

namespace {

bool AnyShadowList() {
    const Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    for (int32_t c = 0; c < kTerNumClipMethods; ++c)
        if (m.spLists[0][3][c]) return true;
    return false;
}

// Follows link 3, the shadow link, and draws layer 3 of each patch. The lists are a parameter so
// that the grass overview can pass its own.
void DrawShadowLists(Ter_PatchReference* const lists[kTerNumClipMethods]) {
    for (int32_t c = 0; c < kTerNumClipMethods; ++c) {
        if (!lists[c]) continue;
        SetClip(c);
        Flush();
        for (Ter_PatchReference* ref = lists[c]; ref; ref = ref->spNext[3]) {
            if (Ter_HiddenByTeeOrSeason(ref->ucConditions)) continue;
            Ter_AddOnePatchGroundToDisplayList(ref->spGround, c, 3, ref->ucLayers, ref->ucVariant, ref->ucPatchFlags,
                                               ref->fDistance, ref->fDistance + 2.0f * ref->fRadius, nullptr, 0);
        }
    }
}

// Shifts both clip planes and rebuilds the projection from them. The world matrix is set again
// because that is what copies the new projection into the display state.
void MovePlanes(RC_SRenderCtx* ctx, float by) {
    CA_SCamera* cam = ctx->spCamera;
    cam->fNear += by;
    cam->fFar += by;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    SetWorldMatrix(ctx->bModelIsIdentity ? nullptr : ctx->ModelMtx);
}

}  // namespace

void Ter_AddShadowMapsToDisplayList() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    RC_SRenderCtx* ctx = Ctx();
    if (!AnyShadowList() || !ctx) return;
    if (m.bZWriteControl) SetZUpdate(false);
    // The exact plane values are kept and written back, since adding and then subtracting 0.01
    // could leave a rounding error in the camera.
    const float nearPlane = ctx->spCamera->fNear, farPlane = ctx->spCamera->fFar;
    // Moving both planes out gives the same point a slightly smaller perspective depth, so shadow
    // meshes lying on the drawn ground pass the less-or-equal test.
    MovePlanes(ctx, 0.01f);
    SetMaterial(kMaterialFogged);
    Flush();
    DrawShadowLists(m.spLists[0][3]);
    ctx->spCamera->fNear = nearPlane;
    ctx->spCamera->fFar = farPlane;
    // A shift of 0 changes no plane; the call is there to rebuild the matrices from the restored
    // values.
    MovePlanes(ctx, 0.0f);
    SetAlphaTest(true, 3);
    SetZUpdate(true);
    Flush();
}

// Draws the separately kept post-draw patches with layers 0 to 2 and no shadow mesh. The count is
// cleared by each cull, so this belongs after the view pass and before the next one.
void Ter_AddPostDrawTerrainToDisplayList() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (!m.spTerrainObject || !m.spPostDrawPatches || !Ctx()) return;
    Ter_BeginRendering();
    uint8_t fog = uint8_t(kMaterialFogged);
    for (int32_t i = 0; i < m.iPostDrawCount && i < kTerMaxPostDrawPatches; ++i) {
        Ter_PatchReference& ref = m.spPostDrawPatches[i];
        for (int32_t l = 0; l < 3; ++l)
            if (ref.ucLayers & (1 << l))
                Ter_AddOnePatchGroundToDisplayList(ref.spGround, ref.iClipMethod, l, ref.ucLayers, ref.ucVariant,
                                                   ref.ucPatchFlags, ref.fDistance,
                                                   ref.fDistance + 2.0f * ref.fRadius, &fog, 0);
    }
    ClosingState();
}

// Draws two lists that the cull empties at its start, so it has to follow the view pass it belongs
// to. The far-fade objects go last and, under depth-write control, leave no depth behind.
void Ter_AddNearbyObjectsToDisplayList() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (!m.spTerrainObject || !m.spNearbyList || !Ctx()) return;
    Ter_BeginRendering();
    Ter_AddObjectListToDisplayList(m.spNearbyList, m.iNearbyCount, 0, 0);
    if (m.bZWriteControl) SetZUpdate(false);
    Flush();
    Ter_AddObjectListToDisplayList(m.spFarFadeList, m.iFarFadeCount, 0, 0);
    ClosingState();
}

// Takes effect the next time ground is drawn, when pieces compare their bounds with this level.
// Types out of range are ignored.
void Ter_SetTerrainWidthLevel(Ter_EWidthType type, int32_t level) {
    if (type >= 0 && type < Ter_eNumWidthTypes) Ter_gTerrainRendererMgr.aiWidthLevel[type] = level;
}

void Ter_SetPatchFadeFogColor(Ter_EWidthType) {}

void Ter_RenderHoleForGrassOverview() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    RC_SRenderCtx* ctx = Ctx();
    if (!m.spTerrainObject || !m.spOverviewPatches || !ctx || !ctx->spCamera) return;
    SetWorldMatrix(nullptr);
    SetBlendAlpha();
    SetAlphaTest(true, 3);
    SetMaterial(kMaterialFogged);
    Flush();
    CopyCamera(ctx);
    NearestBall();
    const float zoom = ctx->spCamera->fZoomFactor;
    m.iOverviewCount = 0;
    // Starts from the patches kept by the last cull instead of walking the tree, so that cull must
    // have run. They are tested again because this pass may use another camera.
    for (int32_t i = 0; i < m.iPatchCount; ++i) {
        Ter_PatchReference& ref = m.spPatches[i];
        if (!ref.spGround || !ref.spGround->spParent) continue;
        OL_SElement* patch = ref.spGround->spParent;
        if (!(ref.ucLayers & 0x80) && !(Byte(patch, kTerElemKind) & 0x08)) continue;
        const DC_EClippingMethod clip = OL_eSelectElementClipMethod(patch, ctx, 0.0f, 0.0f, zoom);
        if (clip == DC_DONT_DRAW || m.iOverviewCount >= kTerMaxOverviewPatches) continue;
        float s[4];
        OL_vGetElementSphere(patch, s);
        const float dx = s[0] - m.CameraPos[0], dy = s[1] - m.CameraPos[1], dz = s[2] - m.CameraPos[2];
        Ter_PatchReference& kept = m.spOverviewPatches[m.iOverviewCount++];
        // Works on a copy with its own clip method and distance, leaving the main view's reference
        // and links untouched.
        kept = ref;
        kept.iClipMethod = clip;
        kept.fDistance = std::max(0.0f, std::sqrt(dx * dx + dy * dy + dz * dz) - s[3]);
    }
    uint8_t fog = 0;
    for (int32_t c = 0; c < kTerNumClipMethods; ++c) {
        SetClip(c);
        Flush();
        // Runs backwards, the same order the main pass gets from inserting at the head of its
        // lists.
        for (int32_t i = m.iOverviewCount - 1; i >= 0; --i) {
            Ter_PatchReference& ref = m.spOverviewPatches[i];
            if (ref.iClipMethod != c || ref.iDrawGroup != 0 || !(ref.ucLayers & 1)) continue;
            Ter_AddOnePatchGroundToDisplayList(ref.spGround, c, 0, ref.ucLayers, ref.ucVariant, ref.ucPatchFlags,
                                               ref.fDistance, ref.fDistance + 2.0f * ref.fRadius, &fog, 1);
        }
    }
    SetAlphaTest(true, 3);
    if (m.bZWriteControl) SetZUpdate(true);
    Flush();
    Ter_PatchReference* lists[kTerNumClipMethods] = {};
    for (int32_t i = m.iOverviewCount - 1; i >= 0; --i) {
        Ter_PatchReference& ref = m.spOverviewPatches[i];
        if (!(ref.ucLayers & 0x80)) continue;
        // Replaces the link copied from the main view, which still points into the main patch
        // array, so the local lists stay within the overview patches.
        ref.spNext[3] = lists[ref.iClipMethod];
        lists[ref.iClipMethod] = &ref;
    }
    DrawShadowLists(lists);
}

void Ter_Update() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    // A slow frame advances the animation by at most a thirtieth of a second, so a stall of 0.1 s
    // does not make it jump. Negative frame times count as 0.
    const float dt = std::clamp(gg.frameTime, 0.0f, 1.0f / 30.0f);
    Ter_UpdateObjectAnimation(dt);
    if (Ter_gUpdateCollision) Ter_UpdateTerrainCollisionMorphData(&Ter_gTerrainGameDataMgr);
    if (Ter_gUpdateTimeOfDay) {
        // The current light-and-fog environment's own fog block becomes the fog in use, also without a
        // render context; with one, the context's fog and the fog display state follow it.
        if (envEffInstance) envEffInstance->SetTimeOfDay(int8_t(FloatToInt<int32_t>(Ter_gTimeOfDay)), Ter_gRaining);
        // A negative cloud type means no override.
        if (Ter_gWeatherCloud >= 0) EnvironmentEffectManager::SetWeatherCloudType(Ter_gWeatherCloud);
        LF_SLightFogEnv* env = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
        if (env) *FG_spCurrentFogMgr_g = env->sFog;
        if (Ctx()) SetFogState();
    }
    EnvironmentEffectManager::UpdateFullScreenTint();
    // Uses the clamped step, so this clock falls behind real time when frames are slow.
    m.fClock += dt * m.fClockRate;
}
