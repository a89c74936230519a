// The character lighting probe and the time-of-day table.
#include "character/CharLighting.h"

#include <algorithm>
#include <cstring>

#include "anim/Skeleton.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/CharacterRender.h"
#include "character/Skin.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/Viewport.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

uint8_t CharLighting::m_sbProcessingChar = 0;
TCharacter* CharLighting::m_spCharacter = nullptr;
uint8_t* CharLighting::m_spLightingIndex = nullptr;
int8_t CharLighting::m_sProcessCharacterCounter = -1;
float* CharLighting::m_spTuningData = nullptr;
uint8_t* CharLighting::sGameCubeCharLightingBuffer = nullptr;
CA_SCamera* CharLighting::m_spCamera = nullptr;
FB_SFrameBuffer* CharLighting::m_spFrameBuffer = nullptr;
VM_SViewport* CharLighting::m_spViewport = nullptr;
RC_SRenderCtx* CharLighting::m_spRenderCtx = nullptr;
uint32_t* timeTable = nullptr;
int32_t numTimesOfDay = 0;

namespace {

constexpr float kProbeFieldOfView = 0.78539816f;  // pi/4 while the character is drawn
constexpr float kProbeDistance = 3.5f;            // yards in front of the character along z
constexpr float kTuning[4][5] = {
    {0.0f, 50.0f, 0.0f, 25.0f, 0.0f},
    {255.0f, 255.0f, 100.0f, 255.0f, 150.0f},
    {78.0f, 181.5f, 24.0f, 98.0f, 58.0f},  // reference luminance
    {10.0f, 73.5f, 24.0f, 10.0f, 10.0f},   // tolerance
};

void EndRequest() {
    CharLighting::m_sbProcessingChar = 0;
    CharLighting::m_sProcessCharacterCounter = -1;
    CharLighting::m_spCharacter = nullptr;
    CharLighting::m_spLightingIndex = nullptr;
}
}  // namespace

void CharLighting::Init() {
    Close();
    // The probe's own view: a camera (near 0.1, far 4096, pi/3, identity view), a 128 x 64 frame buffer
    // at the origin and a full viewport over it.
    m_spCamera = CA_spCreateCamera();
    m_spFrameBuffer = FB_spCreateFrameBuffer();
    m_spViewport = VM_spCreateViewport();
    if (m_spCamera && m_spFrameBuffer && m_spViewport) {
        m_spFrameBuffer->fX = m_spFrameBuffer->fY = 0.0f;
        m_spFrameBuffer->fWidth = static_cast<float>(kWidth);
        m_spFrameBuffer->fHeight = static_cast<float>(kHeight);
        FB_vUpdateInternalFrameBufferData(m_spFrameBuffer);
        m_spRenderCtx = RC_spCreateRenderCtx(m_spCamera, m_spFrameBuffer, m_spViewport);
    }
    m_spTuningData = static_cast<float*>(SKN_Alloc(sizeof kTuning, 16, 1, 0));
    if (m_spTuningData) std::memcpy(m_spTuningData, kTuning, sizeof kTuning);
    sGameCubeCharLightingBuffer = static_cast<uint8_t*>(SKN_Alloc(kBufferSize, 32, 1, 0));
    if (sGameCubeCharLightingBuffer) std::memset(sGameCubeCharLightingBuffer, 0, kBufferSize);
    if (!m_spTuningData || !sGameCubeCharLightingBuffer || !m_spRenderCtx)
        Diag_Printf("character lighting: no memory for the probe; it stays idle");
}

void CharLighting::Close() {
    if (m_spRenderCtx) RC_vReleaseRenderCtx(m_spRenderCtx);
    if (m_spViewport) VM_vReleaseViewport(m_spViewport);
    if (m_spFrameBuffer) FB_vReleaseFrameBuffer(m_spFrameBuffer);
    if (m_spCamera) CA_vReleaseCamera(m_spCamera);
    m_spRenderCtx = nullptr;
    m_spViewport = nullptr;
    m_spFrameBuffer = nullptr;
    m_spCamera = nullptr;
    SKN_Free(m_spTuningData);
    SKN_Free(sGameCubeCharLightingBuffer);
    m_spTuningData = nullptr;
    sGameCubeCharLightingBuffer = nullptr;
    // The time-of-day table lives in the same memory, which the round's close releases after this:
    // the table goes with it, so the next round's table does not free a block that is no longer its own.
    SKN_Free(timeTable);
    timeTable = nullptr;
    numTimesOfDay = 0;
    EndRequest();
}

int32_t CharLighting::DetermineCharacterLightingIndex(float mean, float, float) {
    const float* t = m_spTuningData ? m_spTuningData : &kTuning[0][0];
    for (int32_t i = 0; i < 5; ++i) {
        const float d = mean - t[10 + i];
        if ((d < 0.0f ? -d : d) < t[15 + i]) return i;
    }
    return 0;
}

void CharLighting::DrawCharacterIntoAuxBuffer() {
    if (!m_sbProcessingChar) return;
    TCharacter* c = m_spCharacter;
    RC_SRenderCtx* ctx = m_spRenderCtx;
    if (!ctx || !sGameCubeCharLightingBuffer || !RC_spCurrentRenderCtxMgr_g) return;
    RC_SRenderCtx* previous = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    DS_SDisplayStates& ds = gDisplayStates;

    // 1. The probe's context, its 128 x 64 buffer and a viewport over all of it.
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
    SD_vBeginFrame();
    SD_vBeginViewport();
    DS_vFlushStateChanges();
    RC_vPrepareRenderCtx(ctx);
    PR_vSetCurrentViewport(0.0f, 0.0f, static_cast<float>(kWidth) / 512.0f, static_cast<float>(kHeight) / 496.0f);

    // 2. Background: black with alpha 0, so only the character's texels count as lit. The probe's
    // neutral light record (white tint, ambient scale 4, the directional lights off).
    for (float& k : ctx->ClearColour) k = 0.0f;
    RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
    TCharacterLightS neutral{};
    neutral.Tint[0] = neutral.Tint[1] = neutral.Tint[2] = 1.0f;
    neutral.fUnused = 1.0f;
    neutral.fAmbientScale = 4.0f;
    LF_vSetLightModifiers(&neutral);
    LF_SLightFogEnv* lf = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
    LI_SLightingEnvironment* env = lf ? &lf->sLighting : nullptr;
    if (env) {
        LI_vBuildLightingData(env);
        LI_vSetLightingEnvironmentStates(nullptr);
    }

    // 3. The camera 3.5 yards along z from the skeleton's bone 2, looking at it.
    TSkeleton* s = c ? c->skeleton : nullptr;
    if (s && s->matrices && s->numBones > 2) {
        float at[4] = {s->matrices[2][3][0], s->matrices[2][3][1], s->matrices[2][3][2], 1.0f};
        float eye[4] = {at[0], at[1], at[2] + kProbeDistance, 1.0f};
        m_spCamera->fFieldOfView = kProbeFieldOfView;
        CA_vUpdateInternalFieldOfViewData(m_spCamera);
        Camera_SetCameraPositionAndTarget(m_spCamera, eye, at);
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);

        // 4. The character, its texels written with their alpha.
        ds.uiSurfaceWriteMask = RS_WRITE_COLOUR_ALPHA;
        ds.uiStateChanges |= DS_CHANGED_SURFACE;
        DS_vFlushStateChanges();
        CharacterRender_PreRender(c, 0);
        CharacterRender_DrawSkin(c, 0);
        ds.uiSurfaceWriteMask = RS_WRITE_COLOUR;
        ds.uiStateChanges |= DS_CHANGED_SURFACE;
        DS_vFlushStateChanges();
    }

    // 5. The course's lighting for the character: its light record for the course and the terrain's
    // ambient light at half strength, applied and switched off again.
    if (c && c->lights && c->lightCount > 0) {
        const bool frontEnd = gg.mode == 3 || gg.mode == 10;
        const int32_t index = frontEnd ? 0
                                       : CharacterRender_GetLightIndex(c, CourseTable::numCourses(),
                                                                       GameMgr()->GetGameData()->GetCurrentCourse());
        if (index >= 0 && index < c->lightCount) LF_vSetLightModifiers(&c->lights[index]);
    }
    if (env) {
        const float brightness = env->fBrightness;
        float root[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (s && s->matrices && s->numBones > 0) std::memcpy(root, s->matrices[0][3], 12);
        if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD()) env->fBrightness = 0.5f * Ter_GetAmbientLight(tgd, root);
        LI_vBuildLightingData(env);
        LI_vSetLightingEnvironmentStates(nullptr);
        LI_vDisableLightingEnvironmentStates();
        env->fBrightness = brightness;
    }

    // 6. The region read back once drawing ends.
    GXDrawDone();
    GXSetTexCopySrc(0, 0, kWidth, kHeight);
    GXSetTexCopyDst(kWidth, kHeight, GX_TF_RGBA8, GX_FALSE);
    GXCopyTex(sGameCubeCharLightingBuffer, GX_FALSE);
    GXPixModeSync();
    DCFlushRange(sGameCubeCharLightingBuffer, kBufferSize);
    GXInvalidateTexAll();

    // 7. The frame's own context, viewport and matrices back.
    RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = previous;
    SD_vEndViewport();
    if (previous) {
        RC_vPrepareRenderCtx(previous);
        const VM_SViewport& v = *previous->spViewport;
        PR_vSetCurrentViewport(v.fX, v.fY, v.fWidth, v.fHeight);
        RC_vModelViewForGX(previous, ds.PositionMtx);
        std::memcpy(ds.ProjectionMtx, previous->ProjMtxT, sizeof ds.ProjectionMtx);
        ds.uiStateChanges |= DS_CHANGED_MATRICES;
    } else {
        PR_vSetCurrentViewportToBeFullScreen();
    }
    DS_vFlushStateChanges();
}

void CharLighting::ProcessCharacter() {
    if (!m_sbProcessingChar) return;
    // The copy lands a frame after the draw: act from the second frame of the request on.
    if (++m_sProcessCharacterCounter < 1) return;
    const uint8_t* b = sGameCubeCharLightingBuffer;
    float sum = 0.0f, maxL = 0.0f, minL = 255.0f;
    int32_t count = 0;
    if (b) {
        for (int32_t tile = 0; tile < (kWidth / 4) * (kHeight / 4); ++tile) {
            const uint8_t* ar = b + tile * 64;
            const uint8_t* gb = ar + 32;
            for (int32_t k = 0; k < 16; ++k) {
                if (ar[2 * k] == 0) continue;
                const float l = 0.3f * ar[2 * k + 1] + 0.59f * gb[2 * k] + 0.11f * gb[2 * k + 1];
                sum += l;
                ++count;
                maxL = std::max(maxL, l);
                minL = std::min(minL, l);
            }
        }
    }
    const float mean = count ? sum / static_cast<float>(count) : 0.0f;
    if (m_spLightingIndex)
        *m_spLightingIndex = static_cast<uint8_t>(DetermineCharacterLightingIndex(mean, maxL, minL));
    EndRequest();
}

void CharLighting_DrawCharacterIntoAuxBuffer() { CharLighting::DrawCharacterIntoAuxBuffer(); }
void CharLighting_ProcessCharacter() { CharLighting::ProcessCharacter(); }

void LoadCharTimeOfDayTablefromStream(TStreamData* record) {
    if (!record) return;
    const uint32_t size = record->dataSize;
    // A second table frees the one it replaces.
    SKN_Free(timeTable);
    timeTable = nullptr;
    numTimesOfDay = 0;
    if (size >= 4 && record->data) {
        timeTable = static_cast<uint32_t*>(SKN_Alloc(size, 16, 1, 0));
        if (timeTable) {
            std::memcpy(timeTable, record->data.get(), size);
            numTimesOfDay = static_cast<int32_t>(size / 4);
        } else {
            Diag_Printf("character: no memory for the time-of-day table (%u bytes)", size);
        }
    }
    gGolfAllocator.Free(record, 0);
}
