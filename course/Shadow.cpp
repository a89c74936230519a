/*
 * Draws a character's silhouette, seen from the sun, into a 256 x 256 alpha image and lays it over
 * the terrain polygons below. shadowInitModule must run first to make the buffers, render context
 * and texture record. shadowGenerateTexture then fits a ground rectangle round the projected clip
 * box and renders into it; shadowRenderMapToGround draws the ground runs under that rectangle with
 * the image. The rectangle and the one image are shared through the manager, so a character's
 * shadow must be projected before the next is generated. Both steps change the global display
 * state and set the main frame's surface again afterwards.
 */
#include "course/Shadow.h"

#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/mat44flt.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "game/AuxFrameBuffer.h"
#include "game/GameManager.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/Viewport.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/os/OS.h"

SH_SShadowMgr SH_gsShadowMgr;
SH_SShadowMgr* SH_gspCurrentShadowMgr = &SH_gsShadowMgr;
// Scratch arrays for the ground vertices, allocated once for the largest case; SH_iGatherGround
// overwrites them for each projection.
float* shad_pVtxs = nullptr;
uint8_t* shad_pColors = nullptr;
float* shad_pTexCoords = nullptr;
uint16_t* shad_pIndices = nullptr;
SH_SElementInfo* shad_pElementInfo = nullptr;
TGD_PolygonReference SH_gpRefList[SH_MAX_ELEMENTS];

namespace {

constexpr int32_t kNoShadowMode = 28;
constexpr uint8_t kNoShadowMaterial = 47;

void* AllocClass1(uint32_t size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    return gGolfAllocator.Alloc(size, align);
}
void FreeGame(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

bool ShadowsOff() {
    GameManager* gm = GameMgr();
    return gm && int32_t(gm->DEPRECATED_GetGameModeID()) == kNoShadowMode;
}

RC_SRenderCtx* CurrentContext() {
    return RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
}

// Position and projection matrices from a context, as every drawing step loads them.
void LoadMatrices(RC_SRenderCtx* ctx) {
    RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
    std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
    gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
}

// Matrix and identity flag are set together, then the derived matrices are rebuilt. LoadMatrices
// copies those, so it has to be called after this.
void WorldIdentity(RC_SRenderCtx* ctx) {
    std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
    for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
    ctx->bModelIsIdentity = 1;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
}

// The image is read as 8-bit indices into the 256-entry table. The record keeps the address of
// pImage, so pImage must be set before this runs.
void InitTextureRecord(SH_SShadowMgr* m) {
    SH_STextureRecord& r = m->sTextureRecord;
    GXInitTexObjCI(&r.TexObj, m->pImage, 256, 256, GX_TF_C8, GX_CLAMP, GX_CLAMP, GX_FALSE, GX_TLUT0);
    GXInitTlutObj(&r.TlutObj, m->aucTlut, GX_TL_RGB5A3, 256);
    r.bHasTlut = 1;
}

void RestoreFrameSurface() {
    RS_vSetCurrentSurface(0, 512, 496, int32_t(gFrameIndex & 1), RS_WRITE_COLOUR, DC_EPixelFormat(1));
}

// The display state's viewport and scissor for a render context's viewport on its frame buffer (the whole
// 512 x 496 frame without them).
void ViewportOfContext(const RC_SRenderCtx* ctx) {
    // Viewport values are fractions of the frame buffer: a start of 0.5 and a width of 0.5 on 512
    // give x 256 and width 256. The scissor bounds are inclusive, hence the - 1: here 256 to 511.
    DS_SDisplayStates& ds = gDisplayStates;
    const VM_SViewport* vp = ctx ? ctx->spViewport : nullptr;
    const FB_SFrameBuffer* fb = ctx ? ctx->spFrameBuffer : nullptr;
    const float vx = vp ? vp->fX : 0.0f, vy = vp ? vp->fY : 0.0f, vw = vp ? vp->fWidth : 1.0f, vh = vp ? vp->fHeight : 1.0f;
    const float fx = fb ? fb->fX : 0.0f, fy = fb ? fb->fY : 0.0f, fw = fb ? fb->fWidth : 512.0f, fh = fb ? fb->fHeight : 496.0f;
    ds.fViewportX = fx + vx * fw;
    ds.fViewportY = fy + vy * fh;
    ds.fViewportW = vw * fw;
    ds.fViewportH = vh * fh;
    ds.fViewportNear = 0.0f;
    ds.fViewportFar = 1.0f;
    ds.iScissorX0 = F2I32(512.0f * vx);
    ds.iScissorX1 = F2I32(512.0f * (vx + vw)) - 1;
    ds.iScissorY0 = F2I32(496.0f * vy);
    ds.iScissorY1 = F2I32(496.0f * (vy + vh)) - 1;
}

}  // namespace

// ---- the look-up table ----------------------------------------------------------------------------------

void shadowDepBuildCLUT(int32_t value) {
    // Filling with one byte gives equal 16-bit entries, 0x2020 for 0x20. In RGB5A3 a clear top bit
    // means three alpha bits follow, here 2 of 7. The first four bytes are entries 0 and 1, which
    // become fully transparent. The flush is needed because the graphics chip reads memory, not
    // the processor's cache.
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    std::memset(m->aucTlut, uint8_t(value), sizeof m->aucTlut);
    std::memset(m->aucTlut, 0, 4);
    DCFlushRange(m->aucTlut, sizeof m->aucTlut);
}

// ---- the module ---------------------------------------------------------------------------------------

void shadowInitModule(int32_t value) {
    // Widescreen is off for the whole set-up and restored in the last line; a return added in
    // between would leave it off.
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    const uint8_t wide = GLOBALS_IsWidescreenEnabled();
    if (wide) GLOBALS_SetWidescreen(0);
    // The image is borrowed from the auxiliary buffer, one byte for each of 256 x 256 texels, so
    // the closing function must not free it.
    m->pImage = AX_spCurrentAuxFrameBufferMgr_g ? static_cast<uint8_t*>(AX_spCurrentAuxFrameBufferMgr_g->pBuffer) : nullptr;
    // Without the off-screen memory of the phase there is no image: nothing is generated.
    if (!m->pImage || AX_spCurrentAuxFrameBufferMgr_g->iSize < 256 * 256) m->pImage = nullptr;
    shad_pVtxs = static_cast<float*>(AllocClass1(SH_MAX_VERTICES * 12));
    shad_pColors = static_cast<uint8_t*>(AllocClass1(SH_MAX_VERTICES * 4));
    shad_pTexCoords = static_cast<float*>(AllocClass1(SH_MAX_VERTICES * 8));
    shad_pIndices = static_cast<uint16_t*>(AllocClass1(SH_MAX_VERTICES * 2));
    shad_pElementInfo = static_cast<SH_SElementInfo*>(AllocClass1(SH_MAX_ELEMENTS * sizeof(SH_SElementInfo)));
    m->spCamera = CA_spCreateCamera();
    m->spViewport = VM_spCreateViewport();
    if (m->spViewport) {
        m->spViewport->fX = m->spViewport->fY = 0.0f;
        m->spViewport->fWidth = m->spViewport->fHeight = 1.0f;
        VM_vUpdateInternalViewportRectData(m->spViewport);
    }
    m->spFrameBuffer = FB_spCreateFrameBuffer();
    if (m->spFrameBuffer) {
        m->spFrameBuffer->fX = m->spFrameBuffer->fY = 0.0f;
        m->spFrameBuffer->fWidth = m->spFrameBuffer->fHeight = 256.0f;
        m->spFrameBuffer->fXScale = m->spFrameBuffer->fYScale = 1.0f;
        FB_vUpdateInternalFrameBufferData(m->spFrameBuffer);
    }
    // Made only if all three parts exist. A null context is what later keeps shadowGenerateTexture
    // from drawing.
    m->spRenderCtx = (m->spCamera && m->spViewport && m->spFrameBuffer)
                         ? RC_spCreateRenderCtx(m->spCamera, m->spFrameBuffer, m->spViewport)
                         : nullptr;
    m->iTextureWidth = m->iTextureHeight = 256;
    InitTextureRecord(m);
    shadowDepBuildCLUT(value ? 0x30 : 0x20);
    m->iFrameWord = 0;
    m->iGrassShadow = 1;
    for (SD_SShaderObject_Dynamic& o : m->asObjects) {
        std::memset(&o, 0, sizeof o);
        o.eType = SD_PrelitTextured;
        o.spInterface = &spShaderObjectInterfaces_g[SD_PrelitTextured].Dynamic;
        SD_SInitData_Prelit_Dynamic init{SH_MAX_VERTICES, SH_MAX_ELEMENTS};
        if (o.spInterface->Dynamic_Init) o.spInterface->Dynamic_Init(&o, &init);
    }
    if (wide) GLOBALS_SetWidescreen(1);
}

// Pointers are cleared after their release, and each release tests for null, so closing a second
// time frees nothing twice.
void shadowCloseModule() {
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    for (SD_SShaderObject_Dynamic& o : m->asObjects) {
        if (o.spInterface && o.spInterface->Dynamic_Close) o.spInterface->Dynamic_Close(&o);
        o.spInterface = nullptr;
    }
    if (m->spFrameBuffer) FB_vReleaseFrameBuffer(m->spFrameBuffer);
    m->spFrameBuffer = nullptr;
    if (m->spRenderCtx) RC_vReleaseRenderCtx(m->spRenderCtx);
    m->spRenderCtx = nullptr;
    if (m->spViewport) VM_vReleaseViewport(m->spViewport);
    m->spViewport = nullptr;
    if (m->spCamera) CA_vReleaseCamera(m->spCamera);
    m->spCamera = nullptr;
    FreeGame(shad_pVtxs);
    FreeGame(shad_pColors);
    FreeGame(shad_pTexCoords);
    FreeGame(shad_pIndices);
    FreeGame(shad_pElementInfo);
    shad_pVtxs = nullptr;
    shad_pColors = nullptr;
    shad_pTexCoords = nullptr;
    shad_pIndices = nullptr;
    shad_pElementInfo = nullptr;
    m->pImage = nullptr;
}

void Shadow_InitForHole() { InitTextureRecord(SH_gspCurrentShadowMgr); }

void shadowResetForNewFrame() { SH_gspCurrentShadowMgr->iFrameWord = 0; }

// ---- generation -----------------------------------------------------------------------------------------

float SH_fShadowGroundHeight(const float* p) {
    // The cov height is taken if it lies at most 0.25 above the point, otherwise sup, and the
    // lowest ground as a last resort. For a point at height 10, a cov of 10.2 is used, but one of
    // 12 is passed over, so a surface well overhead does not catch the shadow.
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return 0.0f;
    const float pos[4] = {p[0], p[1], p[2], 1.0f};
    float sup = Ter_kNoGround, cov = Ter_kNoGround;
    Ter_GetEnclosingGroundHeight(tgd, pos, &sup, &cov);
    if (cov != Ter_kNoGround && cov - p[1] <= 0.25f) return cov;
    if (sup != Ter_kNoGround) return sup;
    return Ter_GetLowestGroundHeight(tgd, pos);
}

// Projects a point, as a row vector times S, from the light L onto the plane y = h; the result
// must be divided by its fourth component, L[1] minus the point's height. For L = (10, 100, 0), h
// = 0 and the point (0, 50, 0) this gives x = -500 / 50 = -10. Points have to lie below the light
// for that divisor to be positive.
void SH_vBuildProjection(const float* L, float h, float S[4][4]) {
    const float rows[4][4] = {{L[1] - h, 0.0f, 0.0f, 0.0f},
                              {-L[0], -h, -L[2], -1.0f},
                              {0.0f, 0.0f, L[1] - h, 0.0f},
                              {h * L[0], h * L[1], h * L[2], L[1]}};
    std::memcpy(S, rows, sizeof rows);
}

// Bounds the shadow of a box on the plane. The three low bits of c choose the corner: c = 5 takes
// high x, low y and high z. On failure the outputs are left untouched.
bool SH_bFitRectangle(const float S[4][4], const float* lo, const float* hi, float h, float* centre, float* halfWidth,
                      float* halfDepth) {
    float maxX = -1000000.0f, maxZ = -1000000.0f, minX = 1000000.0f, minZ = 1000000.0f;
    for (int c = 0; c < 8; ++c) {
        const float p[4] = {(c & 1) ? hi[0] : lo[0], (c & 2) ? hi[1] : lo[1], (c & 4) ? hi[2] : lo[2], 1.0f};
        float q[4];
        for (int j = 0; j < 4; ++j) q[j] = p[0] * S[0][j] + p[1] * S[1][j] + p[2] * S[2][j] + p[3] * S[3][j];
        // After the division the corners lie in the plane y = h, so only x and z need bounds.
        const float x = q[0] / q[3], z = q[2] / q[3];
        maxX = std::fmax(maxX, x);
        minX = std::fmin(minX, x);
        maxZ = std::fmax(maxZ, z);
        minZ = std::fmin(minZ, z);
    }
    const float cx = 0.5f * minX + 0.5f * maxX, cz = 0.5f * minZ + 0.5f * maxZ;
    const float hx = maxX - cx, hz = maxZ - cz;
    // The fit divides by the half extents: a rectangle without area (or a light in the plane) makes none.
    if (!(hx > 0.0f) || !(hz > 0.0f) || !std::isfinite(hx) || !std::isfinite(hz) || !std::isfinite(cx) ||
        !std::isfinite(cz)) {
        Diag_Printf("shadows: a shadow rectangle of half extents %g and %g is refused", double(hx), double(hz));
        return false;
    }
    centre[0] = cx;
    centre[1] = h;
    centre[2] = cz;
    centre[3] = 1.0f;
    *halfWidth = hx;
    *halfDepth = hz;
    return true;
}

// Clears by drawing a transparent black sprite over the whole square, with the primitives' own
// transform. It leaves the primitives set to 256 x 256; shadowGenerateTexture sets them back to
// 512 x 496.
void SH_vClearShadowFrameBuffer() {
    PR_vSetCurrentFrameBuffer(256, 256, 1.0f, 1.0f);
    PR_vSetCurrentViewportToBeFullScreen();
    PR_vBuildTransformationAndClippingMatrices();
    PR_gspCurrentPrimitiveMgr->bUseCurrentTransform = 0;
    gDisplayStates.uiMaterialFlags = 0;
    gDisplayStates.bAlphaTest = 0;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
    const float corners[2][4] = {{0, 0, 0, 1}, {1, 1, 0, 1}};
    const float colours[2][4] = {{0, 0, 0, 0}, {0, 0, 0, 0}};
    PR_vAddPrimsToDisplayList(PR_SPRITES, corners, colours, nullptr, 2);
}

// The point under which the ground is sought: halfway between the feet for humans, bone 1 for
// others. Row 3 of a bone matrix is its position.
bool SH_bShadowReference(const TCharacter* character, float* out) {
    const TSkeleton* s = character ? character->skeleton : nullptr;
    if (!s || !s->matrices) return false;
    if (Character_IsHumanGender(character->gender)) {
        const int32_t l = SKEL_BoneIndex(s, IG_LFoot), r = SKEL_BoneIndex(s, IG_RFoot);
        if (l < 0 || r < 0 || l >= s->numBones || r >= s->numBones) return false;
        for (int k = 0; k < 3; ++k) out[k] = 0.5f * (s->matrices[l][3][k] + s->matrices[r][3][k]);
        return true;
    }
    if (s->numBones < 2) return false;
    for (int k = 0; k < 3; ++k) out[k] = s->matrices[1][3][k];
    return true;
}

// Whatever can refuse the shadow comes before the first change of global state, so the early
// returns have nothing to restore.
void shadowGenerateTexture(TCharacter* character, int32_t, int32_t) {
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    if (ShadowsOff() || !m->spRenderCtx || !m->pImage) return;
    float reference[3];
    if (!SH_bShadowReference(character, reference)) return;  // without the bones its kind uses: no shadow
    const float h = SH_fShadowGroundHeight(reference);
    float S[4][4];
    SH_vBuildProjection(gg.sunPosition, h, S);
    float centre[4], hx, hz;
    if (!SH_bFitRectangle(S, character->clipBox[0], character->clipBox[1], h, centre, &hx, &hz)) return;
    std::memcpy(m->Centre, centre, sizeof centre);
    m->fHalfWidth = hx;
    m->fHalfDepth = hz;

    RC_SRenderCtx* saved = CurrentContext();
    RC_SRenderCtx* ctx = m->spRenderCtx;
    if (RC_spCurrentRenderCtxMgr_g) RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    const float k = 1.7320508f;
    // F maps the ground rectangle to -1..1: with centre 10 and half width 2, x = 12 becomes 12/2 -
    // 10/2 = 1. The ground's z becomes the image's y, the height drops out, and the depth is the
    // constant k.
    const float F[4][4] = {{1.0f / hx, 0, 0, 0}, {0, 0, 0, 0}, {0, 1.0f / hz, 0, 0}, {-centre[0] / hx, -centre[2] / hz, k, 1}};
    float V[4][4];
    // V = S x F, so a single view matrix both flattens the character onto the ground and fits it
    // to the image.
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) V[i][j] = S[i][0] * F[0][j] + S[i][1] * F[1][j] + S[i][2] * F[2][j] + S[i][3] * F[3][j];
    CA_SCamera* cam = m->spCamera;
    std::memcpy(cam->ViewMtx, V, sizeof V);
    mat44flt_InvertNormalized(V, cam->CameraMtx);
    float d[3] = {V[2][0], V[2][1], V[2][2]};
    const float l = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    for (int i = 0; i < 3; ++i) cam->Direction[i] = l > 0.0f ? d[i] / l : 0.0f;
    cam->Direction[3] = 0.0f;
    for (int i = 0; i < 4; ++i) cam->RecipScale[i] = cam->Scale[i] = 1.0f;
    // The camera matrices were written directly, so the context's derived ones must be rebuilt
    // before LoadMatrices copies them.
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    RC_vUpdateRenderCtxClippingMatrices(ctx);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);

    DS_SDisplayStates& ds = gDisplayStates;
    // Only alpha is written: the silhouette is pure coverage, which is also why the depth test is
    // off.
    RS_vSetCurrentSurface(0, 256, 256, 0, RS_WRITE_ALPHA, DC_EPixelFormat(1));
    ds.fViewportX = ds.fViewportY = 0.0f;
    ds.fViewportW = ds.fViewportH = 256.0f;
    ds.fViewportNear = 0.0f;
    ds.fViewportFar = 1.0f;
    LoadMatrices(ctx);
    ds.uiMaterialFlags = 0;
    ds.eZFunc = GX_ALWAYS;
    ds.bZUpdate = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 0;
    ds.iScissorX0 = ds.iScissorY0 = 0;
    ds.iScissorX1 = ds.iScissorY1 = 255;
    ds.uiStateChanges |= DS_CHANGED_VIEWPORT | DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST |
                         DS_CHANGED_TEV | DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
    SH_vClearShadowFrameBuffer();
    // A clear border keeps the clamped texture from smearing beyond the rectangle.
    ds.iScissorX0 = ds.iScissorY0 = 1;
    ds.iScissorX1 = ds.iScissorY1 = 254;
    ds.uiStateChanges |= DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
    // The clear drew with its own transforms, so the shadow context's matrices are loaded again
    // before the character.
    WorldIdentity(ctx);
    LoadMatrices(ctx);
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.uiStateChanges |= DS_CHANGED_BLEND;
    DS_vFlushStateChanges();
    CharacterRender_Render(character, kCharacterRenderShadow);

    // Alpha is copied out as one byte per texel, and the texture record reads the same bytes as
    // table indices: alpha 0 picks a transparent entry, 255 the shadow's. The sync keeps the copy
    // ahead of the state changes that follow.
    GXSetTexCopySrc(0, 0, 256, 256);
    GXSetTexCopyDst(256, 256, GX_CTF_A8, GX_FALSE);
    GXCopyTex(m->pImage, GX_FALSE);
    GXPixModeSync();

    // From here the main frame's state comes back. Setting the fields is not enough; the change
    // flags and the flush below make them take effect.
    PR_vSetCurrentFrameBuffer(512, 496, 1.0f, 1.0f);
    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 1;
    RestoreFrameSurface();
    if (RC_spCurrentRenderCtxMgr_g) RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = saved;
    // The view's own viewport and scissor again: what is drawn next (the golfers) is drawn into the view,
    // not into the shadow's 256 x 256 corner.
    ViewportOfContext(saved);
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST | DS_CHANGED_VIEWPORT |
                         DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
}

// ---- projection onto the ground -------------------------------------------------------------------------

int32_t SH_iGatherGround(int32_t n, int32_t* verticesOut) {
    // Turns the references in SH_gpRefList into vertex arrays. It returns the number of runs and,
    // through verticesOut, the vertices they use together.
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    int32_t vertices = 0, elements = 0;
    if (verticesOut) *verticesOut = 0;
    if (!tgd || !shad_pVtxs || !shad_pElementInfo) return 0;
    const TGD_VertexRef* refs = tgd->spVertexRefs.get();
    const uint32_t positions = tgd->uiPositions.get();
    const float cx = m->Centre[0], cz = m->Centre[2], hx = m->fHalfWidth, hz = m->fHalfDepth;
    for (int32_t r = 0; r < n && r < SH_MAX_ELEMENTS; ++r) {
        const TGD_PolygonReference& ref = SH_gpRefList[r];
        if (ref.Info()->ucMaterial == kNoShadowMaterial) continue;
        // A run of triangles sharing edges has two more vertices than triangles: four triangles
        // need six.
        const int32_t k = int32_t(ref.ucTriangles) + 2;
        // Runs that would overflow are left out; later, smaller ones may still fit.
        if (vertices + k > SH_MAX_VERTICES || elements >= SH_MAX_ELEMENTS) continue;
        const uint32_t first = ref.First();
        if (!refs || first + uint32_t(k) > positions) continue;
        for (int32_t j = 0; j < k; ++j) {
            const TGD_Vertex* v = refs[first + uint32_t(j)].get();
            if (!v) continue;
            const float x = v->x.get(), y = v->y.get(), z = v->z.get();
            const int32_t at = vertices + j;
            shad_pVtxs[3 * at + 0] = x;
            // Shifted off the terrain's own height, because the same polygons are drawn again
            // under a GX_LEQUAL depth test.
            shad_pVtxs[3 * at + 1] = y + SHADOW_HEIGHT_FUDGE;
            shad_pVtxs[3 * at + 2] = z;
            const uint8_t colour[4] = {0, 0, 0, 0x80};
            std::memcpy(shad_pColors + 4 * at, colour, 4);
            // Maps the rectangle to 0..1 with the direction reversed: for centre 10 and half width
            // 2, x = 12 gives 0, x = 9 gives 0.75 and x = 8 gives 1. Ground outside it falls
            // beyond that range and is clamped to the image's clear border.
            shad_pTexCoords[2 * at + 0] = (cx + hx - x) / (2.0f * hx);
            shad_pTexCoords[2 * at + 1] = (cz + hz - z) / (2.0f * hz);
            shad_pIndices[at] = uint16_t(at);
        }
        shad_pElementInfo[elements++] = {0u, uint16_t(vertices), uint16_t(k)};
        vertices += k;
    }
    if (verticesOut) *verticesOut = vertices;
    return elements;
}

// The character is not used: the rectangle and image are those of the last successful
// shadowGenerateTexture. type merely picks the shader object.
void shadowRenderMapToGround(TCharacter*, int32_t type, int32_t) {
    SH_SShadowMgr* m = SH_gspCurrentShadowMgr;
    const float hx = m->fHalfWidth, hz = m->fHalfDepth;
    // A half extent above 10 means a shadow stretched too far, and it is left out.
    if (hx > 10.0f || hz > 10.0f || ShadowsOff()) return;
    // The texture coordinates divide by the half extents: a rectangle without area projects nothing.
    if (!(hx > 0.0f) || !(hz > 0.0f) || !std::isfinite(hx) || !std::isfinite(hz)) return;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return;
    const float cx = m->Centre[0], h = m->Centre[1], cz = m->Centre[2];
    const float A[4] = {cx - hx, h, cz - hz, 1}, B[4] = {cx - hx, h, cz + hz, 1}, C[4] = {cx + hx, h, cz - hz, 1},
                D[4] = {cx + hx, h, cz + hz, 1};
    const int32_t n = Ter_GetGroundPolyList(tgd, A, B, C, D, SH_gpRefList, SH_MAX_ELEMENTS, 0x60);
    if (n <= 0) return;
    RC_SRenderCtx* ctx = CurrentContext();
    if (!ctx) return;
    // The ground vertices are already in world coordinates, so the model matrix has to be the
    // identity.
    WorldIdentity(ctx);
    DS_SDisplayStates& ds = gDisplayStates;
    ViewportOfContext(ctx);
    LoadMatrices(ctx);
    ds.uiMaterialFlags = 0x70;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eZFunc = GX_LEQUAL;
    // The state restored after each shadow step passes only alpha 255. The shadow is translucent,
    // so with that test on its pixels would be discarded.
    ds.bAlphaTest = 0;
    ds.eClipMode = GX_CLIP_ENABLE;
    RestoreFrameSurface();
    // The texture record with its look-up table, through the display state's texture path.
    ds.spTextureHeader = &m->sTextureRecord;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTUREHEADER;
    ds.uiStateChanges |= DS_CHANGED_VIEWPORT | DS_CHANGED_SCISSOR | DS_CHANGED_TEV | DS_CHANGED_BLEND |
                         DS_CHANGED_ZFUNC | DS_CHANGED_ALPHATEST | DS_CHANGED_CLIPMODE;
    DS_vFlushStateChanges();

    int32_t vertices = 0;
    const int32_t elements = SH_iGatherGround(n, &vertices);
    if (elements > 0) {
        static SD_SRefreshPrimitive prims[SH_MAX_ELEMENTS];
        for (int32_t e = 0; e < elements; ++e)
            prims[e] = {shad_pElementInfo[e].uiKind, shad_pElementInfo[e].usFirst, shad_pElementInfo[e].usCount};
        SD_SRefreshData_Prelit d{uint16_t(elements), uint16_t(vertices), 1u, prims, shad_pIndices, shad_pVtxs,
                                 shad_pColors, shad_pTexCoords};
        // Skeletal shadows have their own object, so refreshing one kind does not overwrite the
        // vertex data of the other.
        SD_SShaderObject_Dynamic* o = &m->asObjects[type == SH_SHADOW_SKELETAL ? 1 : 0];
        SD_vShaderObject_PrelitTextured_Dynamic_Refresh(o, &d, 1);
        SD_vShaderObject_Prelit_Dynamic_Render(o);
    }
    // The next shadow is copied to the same memory, so texels cached from this one must be dropped
    // or they could show up again.
    GXInvalidateTexAll();
    ds.eZFunc = GX_LEQUAL;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 1;
    RestoreFrameSurface();
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}
