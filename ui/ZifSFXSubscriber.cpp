#include <bit>
#include <cstdio>
#include <cstring>

#include "core/HashedString.h"
#include "core/UVecFltGC.h"
#include "course/SFX.h"
#include "game/GameNeighbours.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "ui/ZifCustomRender.h"
#include "ui/ZifEffectSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZIF.h"

namespace {

// Effects drawn through the subscriber only, never by the effect system's own drawing pass.
constexpr int32_t kUIDrawLayer = 16;
// The message that sets an effect's alpha from a float.
constexpr uint32_t kSFXMessageAlpha = 12;
// The finish flag of an effect that does not end by itself.
constexpr uint32_t kSFXFinishLooping = SFX_FINISHED;

// Whether the effect system still runs this effect: it destroys finished effects in its own update, and
// an entry must not touch one it has destroyed.
bool IsRunning(const TSFXSequencer* effect) {
    if (effect == nullptr) return false;
    for (const TSFXSequencer* s = gspFirstSequencer; s != nullptr; s = s->spNext.get())
        if (s == effect) return true;
    return false;
}

// An entry's effect, or null (and forgotten) when the effect system has ended it.
TSFXSequencer* LiveEffect(SFXRepository& entry) {
    if (entry.effect != nullptr && !IsRunning(entry.effect)) entry.effect = nullptr;
    return entry.effect;
}

void CopyName(char (&out)[64], const char* name) {
    std::snprintf(out, sizeof out, "%s", name != nullptr ? name : "");
}

}  // namespace

ZifSFXSubscriber::ZifSFXSubscriber() {
    mEffects.init();
    mCamera = CA_spCreateCamera();
    if (mCamera == nullptr) Diag_Printf("isfx: no memory for the effect camera; effects in movies are not drawn");
}

ZifSFXSubscriber::~ZifSFXSubscriber() {
    for (SFXRepository& entry : mEffects)
        if (TSFXSequencer* effect = LiveEffect(entry)) TellEffectToFinish(effect);
    mEffects.release();
    if (mCamera != nullptr) CA_vReleaseCamera(mCamera);
    mCamera = nullptr;
}

void ZifSFXSubscriber::TellEffectToFinish(TSFXSequencer* effect) {
    if (effect == nullptr) return;
    effect->pSlot = nullptr;
    effect->ulOwner = SFX_NO_OWNER;
    // An effect without a set length, or one a container keeps restarting, would run on undrawn for
    // ever: it is finished now (its container dies with it). One with a length runs it out.
    const bool looping = (effect->uiFlags & SFX_CONTAINER_EFFECT) != 0 || effect->spContainer.get() != nullptr ||
                         effect->fDuration <= 0.0f;
    if (looping) {
        effect->uiFlags |= kSFXFinishLooping;
        if (TSFXContainerS* container = effect->spContainer.get()) container->uiFlags |= SFXC_DEAD;
    } else if ((effect->uiFlags & SFX_STOPPED) == 0) {
        SFXSequencer_Stop(effect, 0);
    }
}

int32_t ZifSFXSubscriber::StartNewSFX(const char* instanceName, const char* effectName, const float* position) {
    char name[64];
    if (instanceName == nullptr)
        std::snprintf(name, sizeof name, "_%d", static_cast<int>(mEffects.count));
    else
        CopyName(name, instanceName);
    for (int32_t i = 0; i < mEffects.count; ++i)
        if (std::strcmp(mEffects[i].instanceName, name) == 0) {
            if (TSFXSequencer* old = LiveEffect(mEffects[i])) TellEffectToFinish(old);
            mEffects.removeSwap(i);
            break;
        }
    TUnion128 hashed;
    if (effectName == nullptr || !SH_boComputeHashedStringFromString(&hashed, effectName)) return -1;
    TSFXSequencer* effect = SFXHub_CreateSFX_FromID(&hashed, SFX_NO_OWNER, position, nullptr, nullptr, nullptr, 0, 0,
                                                    nullptr, nullptr);
    if (effect == nullptr) return -1;
    FE_SetupCamera();
    effect->iGroup = kUIDrawLayer;
    SFXRepository entry{};
    entry.effect = effect;
    CopyName(entry.instanceName, name);
    entry.state = kSFXNotDrawn;  // drawn right after its start; gone at the next walk if not
    entry.createdWord = 1;
    entry.sizeFactor = 1.0f;
    if (!mEffects.push_back(entry)) {
        TellEffectToFinish(effect);
        return -1;
    }
    return mEffects.count - 1;
}

void ZifSFXSubscriber::CustomRender(const char* name, const char* target, ZifRUFile_t*, const char* parameters) {
    char instance[64];
    CopyName(instance, target);
    int32_t index = -1;
    for (int32_t i = 0; i < mEffects.count; ++i)
        if (std::strcmp(mEffects[i].instanceName, instance) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        // A new effect sits on the control's origin, carried into the effect camera's view at three times
        // the render context's depth factor.
        float position[4][4];
        UVecFltGC_mat44fltMultiplyList(ZIF::gScaleMatrixPtr, ZIF::kVertexMatrix, position, 4);
        const float origin[4] = {0.0f, 0.0f, 0.1f, 1.0f};
        float screen[4];
        UVecFltGC_mat44fltMultiply(position, origin, screen);
        RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g != nullptr ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx
                                                                   : nullptr;
        const float d = ctx != nullptr ? ctx->fNearPlane : 1.0f;
        const float fx = ctx != nullptr ? ctx->fHorizontalFactor : 1.0f;
        const float fy = ctx != nullptr ? ctx->fVerticalFactor : 1.0f;
        const float at[4] = {-(2.0f * screen[0] - 1.0f) * 3.0f * d * fx, -(2.0f * screen[1] - 1.0f) * 3.0f * d * fy,
                             3.0f * d, 1.0f};
        index = StartNewSFX(target, name, at);
        if (index < 0) return;  // tried again on the next frame
    }
    SFXRepository& entry = mEffects[index];
    TSFXSequencer* effect = LiveEffect(entry);
    if (effect == nullptr) return;
    entry.state = kSFXDrawn;
    if (const char* scale = ZifFindParameter(parameters, "_scale=")) {
        float value = 0.0f;
        if (std::sscanf(scale, "%f", &value) == 1 && value > 0.0f)
            entry.sizeFactor = 3.0f / value;
        else
            Diag_Printf("isfx: \"%s\" has a _scale of 0 or not a positive number; its size factor stays %g", instance,
                        static_cast<double>(entry.sizeFactor));
    }
    if (!ZIF::gCurrentColorTransfIsIdentity && effect->spInit.get() != nullptr)
        SFXSequencerInit_ProcessMessage(effect->spInit.get(), kSFXMessageAlpha,
                                        std::bit_cast<uint32_t>(ZIF::gCurrentColourTransform[3]), 0, -1);
    SFXSequencer_Update(effect, 0.0f);
    DrawEffect(effect);
}

void ZifSFXSubscriber::DrawEffect(TSFXSequencer* effect) {
    RC_SRenderCtx* ctx =
        RC_spCurrentRenderCtxMgr_g != nullptr ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    // A context without a viewport or frame buffer has nowhere to draw.
    if (ctx == nullptr || ctx->spViewport == nullptr || ctx->spFrameBuffer == nullptr || mCamera == nullptr) return;
    CA_SCamera* camera = mCamera;
    camera->fFieldOfView = 1.0472f;
    camera->fNear = 0.1f;
    camera->fFar = 4096.0f;
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) camera->CameraMtx[r][c] = camera->ViewMtx[r][c] = r == c ? 1.0f : 0.0f;
    camera->fOrthoWidth = 10.0f;
    camera->fOrthoHeight = 10.0f;
    float eye[4] = {-900.0f, 50.0f, 0.0f, 1.0f};
    float target[4] = {1.1f, 2.1f, -1.0f, 1.0f};
    Camera_SetCameraPositionAndTarget(camera, eye, target);
    camera->fFieldOfView = 0.008796459f;  // 0.504 degrees
    CA_vUpdateInternalFieldOfViewData(camera);

    mSavedCamera = ctx->spCamera;
    ctx->spCamera = camera;
    RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    RC_vPrepareRenderCtx(ctx);
    SFXHub_Display(effect);
    ctx->spCamera = mSavedCamera;
    mSavedCamera = nullptr;
    if (ctx->spCamera != nullptr) {
        RC_vUpdateRenderCtxScreenMatricesAndInfo(ctx);
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
    }
}

void ZifSFXSubscriber::AgeEffects() {
    for (int32_t i = mEffects.count - 1; i >= 0; --i) {
        SFXRepository& entry = mEffects[i];
        if (entry.state == kSFXDrawn) {
            entry.state = kSFXNotDrawn;
        } else if (entry.state == kSFXNotDrawn) {
            if (TSFXSequencer* effect = LiveEffect(entry)) TellEffectToFinish(effect);
            mEffects.removeSwap(i);
        }
    }
}

void ZifEffectSubscriber_SweepEntries() {
    ZifSubscriberManager* manager = ZifSubscriberManager::sZifSubscriberManager;
    if (manager == nullptr) return;
    auto* effects = static_cast<ZifSFXSubscriber*>(manager->mCustomRender[0]);
    if (effects != nullptr) effects->AgeEffects();
}
