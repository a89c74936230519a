// The front-end golfer viewer: its record, per-frame update, set-up, idles, queueing, turning, release
// and lighting.
#include "createplayer/FECharRenderMgr.h"

#include <strings.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <new>

#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "camera/GolfCamera.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/CharacterRender.h"
#include "character/CharacterTex.h"
#include "character/SkinPart.h"
#include "game/GOentry.h"
#include "graphics/DynTex.h"
#include "graphics/ScreenMask.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "course/TerrainLighting.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FEObj.h"
#include "createplayer/FEStream.h"
#include "graphics/Fog.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "shot/CustomSwingFE.h"

namespace {
// Added to a player slot number to get its created golfer's id: slots 0 to 3 give ids 61 to 64.
constexpr int32_t kFirstCreatedGolferId = 61;
}  // namespace

FE_sCharRenderMgr* FE_gCharRenderMgr = nullptr;
// The golfer's base position, which PlaceGolfer copies before adding an offset, so the offsets
// never build up from frame to frame.
float FE_golferPosition[4] = {0.0f, 0.0f, 0.0f, 0.0f};
// When set, PlaceGolfer moves the golfer 15 units along the first two axes and skips the foot
// placement. Display mode 1 ignores it.
uint8_t bFE_RenderCharacterOutOfView = 0;
int32_t lastPlayer = 0;
int32_t lastModel = 0;

namespace {

constexpr float kTwoPi = 6.2831853f;
constexpr float kPi = 3.14159265f;
// Both the most the turn is corrected in one FE_RotateCrAPModel call, in radians, and the gap
// below which it is left alone, so the golfer does not jitter around the target.
constexpr float kTurnStep = 0.05f;

FE_sCharRenderMgr* M() { return FE_gCharRenderMgr; }
// Null when there is no manager or its slot holds no character, so each caller has to test it.
TCharacter* Golfer() { return M() ? M()->slot.character : nullptr; }

float Wrap(float a) {
    a = std::fmod(a, kTwoPi);
    if (a < 0.0f) a += kTwoPi;
    return a;
}

CameraController_t* Camera() { return ViewController_GetCameraControl(ViewController_GetCurrentViewControllerID()); }

void SwitchCamera(const char* name, FE_eCrAPCameraState state, unsigned char w, unsigned char flag) {
    if (CameraController_t* cc = Camera()) GolfCamera_SwitchCrAPCamera(cc, name, state, w, flag, 0);
}

// The handedness of the profile behind the created golfer.
bool LeftHanded(const TCharacter* g) { return g && g->crapInfo && g->crapInfo->leftHanded; }

// Hands the golfer its own skeleton again after the handedness flag in it was changed. Only models
// 23 and 24 need this.
void ReapplySkeleton(TCharacter* g) {
    if (g && (g->model == 23 || g->model == 24)) Character_SetSkeleton(g, g->skeleton);
}

// The idle depth guard: an idle look-up that would ask for the idle again ends with no name.
int32_t sIdleDepth = 0;

}  // namespace

// Several fields start at a value that means "nothing asked for": 3 for requestedDisplayMode, 6
// for requestedClub and -1 for pendingClub. Zero would not do, since 0 is a real display mode and
// a real club.
FE_sCharRenderMgr::FE_sCharRenderMgr() {
    std::memset(ballLogoName, 0, sizeof ballLogoName);
    ballLogoUpload = 0;
    golferIndex = 0;
    crapModel = 1;
    viewerMode = 3;
    idleCameraState = appliedCameraState = 0;
    displayMode = 0;
    requestedDisplayMode = 3;
    tempDisplayMode = 0;
    skipIdleLoadCount = 0;
    textureSwapState = 0;
    showFade = 0;
    showFadeTime = 0.0f;
    switchStep = 0;
    appearanceChanged = 0;
    holdInPlace = 1;
    golferHidden = 0;
    newRequest = 0;
    releaseRequested = 0;
    loadedModel = -1;
    slot = FE_sGolferSlot{nullptr, -1, 0, -1, 0, 0, 0, 0, -1};
    // Both pointers aim at the one built-in slot, so code here follows requestSlot without a null
    // test.
    requestSlot = currentSlot = &slot;
    std::memset(viewMatrix, 0, sizeof viewMatrix);
    for (int i = 0; i < 4; ++i) viewMatrix[i][i] = 1.0f;
    golferAlpha = 0.5f;
    loadCounter = 0;
    currentTurn = targetTurn = 0.0f;
    idleCount = 0;
    requestedClub = 6;
    club = 0;
    pendingClub = -1;
    turnBlocked = 0;
    clubSettingsFromChar = 1;
    texturesAvailable = 0;
    lastSliderAsset = lastCategory = -1;
    turning = 0;
    drawnThisFrame = 0;
}

// Marks the slot as wanting release and not ready, which FE_vFreeUnusedCharacters requires before
// it frees the golfer. That goes before the clip buffers, because the golfer may still be playing
// a clip that lives in one of them.
FE_sCharRenderMgr::~FE_sCharRenderMgr() {
    slot.freePending = 1;
    requestSlot->ready = 0;
    FE_vFreeUnusedCharacters();
    animManager.streamer.FreeGroups();
    animManager.streamer.FreeAllBuffers();
}

FE_sCharRenderMgr* FE_CharRenderMgr_Create() {
    if (FE_gCharRenderMgr) return FE_gCharRenderMgr;
    // Built in golf allocator memory, so it must be ended through FE_CharRenderMgr_Delete, which
    // runs the destructor by hand and returns the block to that allocator. A plain delete would
    // not match.
    FE_gCharRenderMgr = new (QV::golf) FE_sCharRenderMgr();
    // Every player slot of a created golfer points back at that slot's created golfer.
    for (int32_t p = 0; p < 4; ++p)
        if (Character_IsPresetPlayer(p)) GLOBALS_setPlayers(kFirstCreatedGolferId + p, p);
    return FE_gCharRenderMgr;
}

// The global pointer is cleared last because the destructor calls FE_vFreeUnusedCharacters, which
// finds the manager through it and would do nothing if it were already null.
void FE_CharRenderMgr_Delete() {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m) return;
    m->~FE_sCharRenderMgr();
    gGolfAllocator.Free(m, 0);
    FE_gCharRenderMgr = nullptr;
}

// ---- accessors ---------------------------------------------------------------------------------------

bool FE_AreTexturesAvailable() { return M() && M()->texturesAvailable; }
void FE_SetTexturesAvailable(bool on) {
    if (M()) M()->texturesAvailable = on;
}
bool FE_GetClubSettingsFromChar() { return M() && M()->clubSettingsFromChar; }
void FE_SetClubSettingsFromChar(bool on) {
    if (M()) M()->clubSettingsFromChar = on;
}
void FE_CRAPEnableTextureSwapping(bool on) {
    if (M()) M()->appearanceChanged = on;
}
bool FE_DelayTextureSwap() { return M() && M()->showFade; }
// With no manager there is nothing to wait for, so the answer is true.
bool FE_IsTextureSwapDone() { return !M() || M()->textureSwapState == 0; }
void FE_SetTextureSwapState(int32_t state) {
    if (M()) M()->textureSwapState = state;
}
void FE_vGetGolferPosition(float* out) {
    if (out) std::memcpy(out, FE_golferPosition, sizeof FE_golferPosition);
}

// ---- clip names --------------------------------------------------------------------------------------

int32_t FE_GetClubTypeFromAnimName(const char* name) {
    // The second character is read only once the first is known not to be the terminator, so empty
    // and one-character names give 0. The type comes from the second character alone: "M7" gives 4
    // and "Mw" gives 5.
    if (!name || !name[0] || !name[1]) return 0;
    switch (name[1]) {
        case '3': return 3;
        case '7': return 4;
        case 'P': case 'p': return 2;
        case 'W': case 'w': return 5;
        default: return 0;
    }
}

// Finds a clip and returns its name. A non-negative index picks from the library's list for this
// kind, otherwise Character_GetAnimation chooses. The name lies in a static buffer that a later
// call overwrites, so copy it before asking again. `out` receives a clip only when one was found
// in memory; it stays null for a streamed clip or the idle fallback.
const char* FE_ChooseAnimationToPlay(TCharacter* golfer, int32_t kind, int32_t sub, TSkeletonAnimation** out,
                                     int32_t index) {
    if (out) *out = nullptr;
    if (!golfer) return nullptr;
    uint8_t streamed = 0;
    TSkeletonAnimation* clip = nullptr;
    auto* lib = static_cast<TSKALibrary*>(golfer->animLibrary);
    if (index >= 0 && lib) {
        int32_t n = 0;
        uint32_t fallback = 0;
        // Club 1 has its clips listed under club 0.
        const int32_t club = golfer->club == 1 ? 0 : golfer->club;
        uint32_t* list = lib->GetAnimationList(kind, sub, club, golfer->animShotType, &n, &fallback, nullptr, nullptr);
        // An index past the end of the list leaves the clip null, which leads to the idle name at
        // the bottom.
        if (list && index < n) clip = lib->EntryClip(list[index]);
    } else {
        clip = Character_GetAnimation(golfer, kind, sub, nullptr, &streamed);
    }
    if (streamed && FE_gCharRenderMgr) {
        // A streamed clip is a number in the bank of the golfer's gender.
        const auto group = golfer->gender == 0 ? FEAnimStreamer::kMale : FEAnimStreamer::kFemale;
        const FEAnimStreamer::StreamGroup& g = FE_gCharRenderMgr->animManager.streamer.groups[group];
        // For a streamed clip the pointer is not an address but an entry number: a value of 12
        // means entry 12 of the bank. It must not be dereferenced.
        const auto number = int32_t(reinterpret_cast<uintptr_t>(clip));
        // With the slots emptied, FE_vLoadNextCrAPAnim finds no item clip in slot 1 and queues an
        // idle instead.
        for (void*& c : golfer->currentClips) c = nullptr;
        static char name[17];
        if (number < 0 || number >= g.count || !g.entries) return nullptr;
        std::memcpy(name, g.entries[number].name, 16);
        // Clip names may fill all 16 characters with no terminator, hence the 17th byte.
        name[16] = 0;
        return name;
    }
    if (out) *out = clip;
    if (clip) {
        static char name[17];
        std::memcpy(name, clip->name, 16);
        name[16] = 0;
        return name;
    }
    // Nothing matched, so the current idle is named instead. If this call itself came from an idle
    // look-up, the depth guard makes the answer null instead of recursing without end.
    return FE_CrapGetIdleSKA(8);
}

// Copies the name into `out`, which must hold 17 bytes. For requested model 24, a name found
// neither in the female bank nor in the golfer's library gets its first letter replaced: "mWave"
// becomes "fWave". The new name is not looked up here. A null name leaves `out` empty and returns
// null.
const char* FE_FemaleFallback(const char* name, char* out) {
    std::memset(out, 0, 17);
    if (!name) return nullptr;
    std::strncpy(out, name, 16);
    FE_sCharRenderMgr* m = M();
    if (!m || m->slot.requestedModel != 24 || !out[0]) return out;
    if (m->animManager.streamer.FindEntry(FEAnimStreamer::kFemale, out) >= 0) return out;
    TCharacter* g = Golfer();
    if (g && g->animLibrary && static_cast<TSKALibrary*>(g->animLibrary)->FindAnimation(out)) return out;
    out[0] = 'f';
    return out;
}

// ---- idles -------------------------------------------------------------------------------------------

void FE_PrepRandomCrAPIdleState() {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    if (m->idleCount < 3 || m->turning) {
        m->club = 0;
        ++m->idleCount;
        m->turnBlocked = 0;
        return;
    }
    m->club = 2;
    m->idleCount = -1;
    // In camera states 0 and 2 the club 2 idle holds off turning and aims the golfer back to the
    // front; FE_RotateCrAPModel closes the gap once the block is lifted.
    if (m->idleCameraState == 0 || m->idleCameraState == 2) {
        m->turnBlocked = 1;
        m->targetTurn = 0.0f;
    }
    if (m->turning) {
        m->turning = 0;
        SwitchCamera(nullptr, m->idleCameraState, 1, 0);
    }
}

// Names the idle for a camera state, with 8 standing for the state now set. This is more than a
// query: in display mode 0 each call advances the idle count, and in every mode it changes the
// manager's club. The result is in FE_ChooseAnimationToPlay's static storage.
const char* FE_CrapGetIdleSKA(FE_eCrAPCameraState state) {
    FE_sCharRenderMgr* m = M();
    TCharacter* g = Golfer();
    if (!m || !g || sIdleDepth > 0) return nullptr;
    if (state == 8) state = m->idleCameraState;
    const int32_t previous = g->club;
    int32_t kind = 1;
    if (m->displayMode == 0) {
        FE_PrepRandomCrAPIdleState();
        kind = state == 1 || state == 7 ? 11 : state == 2 ? 7 : 1;
    } else {
        m->club = m->displayMode == 1 ? 0 : 2;
        kind = 8;
    }
    // The clip look-up depends on the golfer's club, so the idle's club is selected just for the
    // search and the previous one is put back below. The manager's club keeps the new choice for
    // the caller to apply.
    Character_SelectClub(g, m->club);
    ++sIdleDepth;
    const char* name = FE_ChooseAnimationToPlay(g, kind, 0, nullptr, -1);
    --sIdleDepth;
    Character_SelectClub(g, previous);
    return name;
}

// Queues a clip and, unless noIdle is set, an idle behind it. With neither a name nor a camera it
// empties the queue instead.
void FE_QueueCustomAnim(const char* name, const char* camera, unsigned char fadeIdle, unsigned char append,
                        unsigned char noIdle, unsigned char quick) {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    FEAnimManager& q = m->animManager;
    if (!name && !camera) {
        q.ClearQueue();
        return;
    }
    char clip[17];
    FE_FemaleFallback(name, clip);
    // noIdle also fills the idleAfter and turnable fields. A clip queued without its idle
    // therefore still gets one later, when FE_vUpdateGolferAll sees it playing with nothing behind
    // it.
    q.QueueAnimation(name ? clip : nullptr, camera, append ? FEAnimManager::kAfter : FEAnimManager::kNow,
                     quick ? FEAnimManager::kCutSoft : FEAnimManager::kFade, noIdle, noIdle, FEAnimManager::kOnceHold);
    if (!noIdle) {
        char idle[17];
        FE_FemaleFallback(FE_CrapGetIdleSKA(8), idle);
        q.QueueAnimation(idle, nullptr, FEAnimManager::kAfter, fadeIdle ? FEAnimManager::kFade : FEAnimManager::kCut, 1,
                         1, FEAnimManager::kOnceHold);
    }
}

namespace {

// The idle is itself marked idleAfter, so the update keeps adding another behind it and the golfer
// never runs out of clips. The manager must exist.
void QueueIdle(FEAnimManager::WhenToPlay when, FEAnimManager::TransitionType t) {
    char idle[17];
    FE_FemaleFallback(FE_CrapGetIdleSKA(8), idle);
    M()->animManager.QueueAnimation(idle, nullptr, when, t, 1, 1, FEAnimManager::kOnceHold);
}

}  // namespace

// Starts the next clip for the current display mode. In mode 0 that is a waiting item clip
// followed by an idle, or just an idle; in the other modes it is a clip of kind 8 followed by an
// idle, with the matching camera. `b` outranks `a` when both are set, but only mode 0 can fade.
void FE_vLoadNextCrAPAnim(unsigned char a, unsigned char b) {
    FE_sCharRenderMgr* m = M();
    TCharacter* g = Golfer();
    if (!m) return;
    const auto t = b ? FEAnimManager::kFade : a ? FEAnimManager::kCutSoft : FEAnimManager::kCut;
    if (m->displayMode == 0) {
        const char* item = g ? static_cast<const char*>(nullptr) : nullptr;
        // The item clip is the golfer's clip of the first current-clip slot when an item was tried on.
        if (m->skipIdleLoadCount > 0 && g && g->currentClips[1]) {
            item = static_cast<TSkeletonAnimation*>(g->currentClips[1])->name;
            --m->skipIdleLoadCount;
            // The name is copied out and queued before QueueIdle runs, because the idle look-up
            // may clear the golfer's current clips.
            char clip[17] = {};
            std::memcpy(clip, item, 16);
            m->animManager.QueueAnimation(clip, nullptr, FEAnimManager::kNow, t, 0, 0, FEAnimManager::kOnceHold);
            QueueIdle(FEAnimManager::kAfter, FEAnimManager::kCutSoft);
        } else {
            QueueIdle(FEAnimManager::kNow, t);
        }
    } else {
        m->club = m->displayMode == 1 ? 0 : 2;
        if (g) Character_SelectClub(g, m->club);
        char clip[17] = {};
        if (const char* n = FE_ChooseAnimationToPlay(g, 8, 0, nullptr, -1)) std::strncpy(clip, n, 16);
        m->animManager.QueueAnimation(clip, nullptr, FEAnimManager::kNow,
                                      a ? FEAnimManager::kCutSoft : FEAnimManager::kCut, 0, 0, FEAnimManager::kOnceHold);
        QueueIdle(FEAnimManager::kAfter, FEAnimManager::kCutSoft);
        SwitchCamera(nullptr, m->displayMode == 1 ? 3 : 4, 1, 0);
    }
    // The idle look-up restored the golfer's old club and left its choice in the manager, so the
    // golfer takes it up only here.
    if (g) Character_SelectClub(g, m->club);
}

// Changes the camera's idle state and queues an idle to suit it. State 5 is only recorded and
// queues nothing.
void FE_SetCrAPCameraIdleState(FE_eCrAPCameraState state) {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    if (state == m->idleCameraState) {
        // Asking for the state already set is ignored, unless the clip now playing brought its own
        // camera; then the idle is queued again to take the view back.
        const FEAnimManager::Entry* h = m->animManager.Head();
        if (!(h && h->state >= FEAnimManager::kPlayingLeadIn && h->camera[0])) return;
    }
    // Must be worked out before the state is overwritten. A repeat of the same state uses a soft
    // cut, a real change uses a fade.
    const bool same = state == m->idleCameraState;
    m->idleCameraState = state;
    if (state != 5) {
        char idle[17] = {};
        if (const char* n = FE_CrapGetIdleSKA(state)) std::strncpy(idle, n, 16);
        FE_QueueCustomAnim(idle, nullptr, 0, 0, 1, same);
        m->showFade = 0;
    }
}

// Carries out a temporary change of display mode and club in two calls. With mode 0 and temporary
// mode 1, the first call swaps them, so mode 1 shows and 0 is kept aside; the second puts 0 back
// and ends the sequence. The club takes the same route through pendingClub, which returns to -1.
void sFE_PreFadeinHandleTempStates() {
    FE_sCharRenderMgr* m = M();
    if (!m || m->switchStep == 0) return;
    TCharacter* g = Golfer();
    if (m->switchStep == 1) {
        std::swap(m->displayMode, m->tempDisplayMode);
        if (m->pendingClub >= 0) {
            std::swap(m->club, m->pendingClub);
            if (g) Character_SelectClub(g, m->club);
        }
        m->switchStep = 2;
    } else {
        m->displayMode = m->tempDisplayMode;
        if (m->pendingClub >= 0) {
            m->club = m->pendingClub;
            m->pendingClub = -1;
            if (g) Character_SelectClub(g, m->club);
        }
        m->switchStep = 0;
    }
    SwitchCamera(nullptr, m->displayMode == 1 ? 3 : m->displayMode == 2 ? 4 : 0, 1, 0);
    // Drops any waiting mode request, which the next update would otherwise apply over the mode
    // just set.
    m->requestedDisplayMode = 3;
}

// ---- turning -----------------------------------------------------------------------------------------

void FE_RotateCrAPModel(float delta) {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    if (!m->turnBlocked) {
        // Both angles move by the same amount, so the player's turn does not alter the gap still
        // to be closed between them.
        m->currentTurn = Wrap(m->currentTurn + delta);
        m->targetTurn = Wrap(m->targetTurn + delta);
        float diff = m->targetTurn - m->currentTurn;
        // Takes the short way round. With current 6.2 and target 0.1 the gap is -6.1, which
        // becomes about 0.18, so the golfer steps forward to 6.25 rather than almost a full turn
        // back.
        if (diff > kPi) diff -= kTwoPi;
        if (diff < -kPi) diff += kTwoPi;
        if (std::fabs(diff) > kTurnStep) m->currentTurn = Wrap(m->currentTurn + (diff > 0.0f ? kTurnStep : -kTurnStep));
        if (TCharacter* g = Golfer()) Character_SetOrientation(g, m->currentTurn);
        return;
    }
    if (CrAS_FE_InCrAS()) return;
    const FEAnimManager::Entry* next = m->animManager.Next();
    const FEAnimManager::Entry* h = m->animManager.Head();
    // Without this test, repeated calls while the player keeps turning would queue a fresh idle
    // each time, although a replacement is already waiting or the playing clip will be followed by
    // an idle anyway.
    if ((next && next->replace) || (h && h->state >= FEAnimManager::kPlayingLeadIn && h->idleAfter)) return;
    QueueIdle(FEAnimManager::kNow, FEAnimManager::kFade);
}

// ---- set-up, placing and update ----------------------------------------------------------------------

bool sFE_PlayAnimAndCamera(TSkeletonAnimation* clip, const char* camera, unsigned char w) {
    FE_sCharRenderMgr* m = M();
    if (!m) return false;
    FE_eCrAPCameraState state = m->displayMode == 1 ? 3 : m->displayMode == 2 ? 4 : m->idleCameraState;
    SwitchCamera(camera, state, w, m->displayMode == 0 ? m->turning : 0);
    m->appliedCameraState = state;
    TCharacter* g = Golfer();
    if (!g || !clip) return false;
    if (TSkeleton* s = g->skeleton) {
        const bool left = LeftHanded(g);
        // The clip header's layout keeps no handedness word, so every clip counts as handed: it plays
        // mirrored for a left-handed profile.
        const bool handed = true;
        if (!handed) {
            if (m->displayMode == 1) {
                s->leftHanded = left;
            } else {
                if (s->leftHanded) m->currentTurn = m->targetTurn = 0.0f;
                s->leftHanded = 0;
            }
        } else {
            // The half turn is made only when the skeleton changes from right-handed to
            // left-handed. Doing it for every clip would undo whatever turn the player had made
            // since.
            if (!s->leftHanded && left) m->currentTurn = m->targetTurn = kPi;
            s->leftHanded = left;
        }
        ReapplySkeleton(g);
    }
    Character_LoadSKA(g, clip, w == 0 ? 1 : 0, 0.5f);
    return true;
}

// Returns the viewer to its starting state for the current viewer mode. The resets come before
// FE_vLoadNextCrAPAnim, which reads the display mode, idle count and item count to choose the
// first clip.
void FE_SetupCharState() {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    TCharacter* g = Golfer();
    m->animManager.ClearQueue();
    // Recording the mode keeps FE_vUpdateGolferAll from running this set-up again until the viewer
    // mode changes.
    m->slot.setupMode = m->viewerMode;
    m->displayMode = 0;
    m->requestedDisplayMode = 3;
    m->switchStep = 0;
    m->appearanceChanged = 0;
    m->clubSettingsFromChar = 1;
    m->textureSwapState = 0;
    m->showFade = 1;
    m->showFadeTime = 0.0f;
    m->holdInPlace = 0;
    m->idleCount = 0;
    m->pendingClub = -1;
    m->turnBlocked = 0;
    m->skipIdleLoadCount = 0;
    m->turning = 0;
    m->lastSliderAsset = m->lastCategory = -1;
    if (g && g->skeleton && (g->model == 23 || g->model == 24)) {
        // With the flag cleared, the first clip of a left-handed profile counts as a change of
        // hand, so sFE_PlayAnimAndCamera gives it the half turn.
        g->skeleton->leftHanded = 0;
        ReapplySkeleton(g);
    }
    if (CrAS_FE_InCrAS()) {
        m->club = 3;
    } else {
        m->club = 0;
        m->currentTurn = m->targetTurn = 0.0f;
        FE_vLoadNextCrAPAnim(0, 0);
        if (g) Character_SetOrientation(g, 0.0f);
    }
    m->golferAlpha = 0.0f;
}

// Installed as the golfer's position override, this cancels the root bone's movement so that a
// clip plays on the spot. Components 0, 2 and 3 of its translation are cleared and component 1 is
// kept. It does nothing while holdInPlace is off.
void FE_CharPositionOverwrite() {
    FE_sCharRenderMgr* m = M();
    TCharacter* g = Golfer();
    if (!m || !g || !m->holdInPlace || !g->skeleton || !g->skeleton->bones) return;
    TSkeleton* s = g->skeleton;
    const int32_t root = gBoneIDMap2SkelIndex[IG_Hips];
    if (root < 0 || root >= s->numBones) return;
    float* r = s->bones[root].localTrans;
    const float old[3] = {r[0], r[2], r[3]};
    // Club and ball bones lose the same amount as the root, so they keep their distance from it:
    // with the root at 2 and the ball at 5, they end at 0 and 3. The root is skipped, since it is
    // cleared separately.
    auto follow = [&](int32_t bone) {
        if (bone < 0 || bone >= s->numBones || bone == root) return;
        float* t = s->bones[bone].localTrans;
        t[0] -= old[0];
        t[2] -= old[1];
        t[3] -= old[2];
    };
    if (g->flags & kCharacterClubBlendBack) follow(gBoneIDMap2SkelIndex[IG_driver]);
    if (FEObj_BallShown(g)) follow(gBoneIDMap2SkelIndex[IG_Golfball]);
    r[0] = r[2] = r[3] = 0.0f;
}

namespace {

// Extra height by club number, used only in display mode 1: club 3 raises the golfer by 0.13166.
constexpr float kClubHeights[6] = {0.0f, 0.0f, 0.23167f, 0.13166f, 0.19583f, 0.21944f};

void PlaceGolfer(FE_sCharRenderMgr* m, TCharacter* g) {
    float p[4];
    std::memcpy(p, FE_golferPosition, sizeof p);
    if (m->displayMode == 1) {
        if (m->club >= 0 && m->club < 6) p[1] += kClubHeights[m->club];
        Character_SetPosition(g, p, 1);
    } else if (!bFE_RenderCharacterOutOfView) {
        Character_SetPosition(g, p, 1);
        CrAS_FE_PlaceFeetOnGround(g);
    } else {
        p[0] += 15.0f;
        p[1] += 15.0f;
        Character_SetPosition(g, p, 1);
    }
}

void UpdateRenderGolfer(FE_sCharRenderMgr* m, TCharacter* g) {
    g->positionOverride = &FE_CharPositionOverwrite;
    const bool shown = m->slot.ready && !m->golferHidden;
    // Needing the golfer to be shown means a new request that arrives while it is hidden stays
    // pending until it appears.
    if ((g->model != lastModel || lastPlayer != 0 || m->newRequest) && shown) {
        if (g->crapInfo) FEObj_UploadBallLogoTexture(FEObj_ProfileBallLogoName(g));
        m->newRequest = 0;
        Character_ExecuteTextureSwapFE(g);
        // Every part's materials take their textures from the golfer's current group, which is uploaded.
        if (DynTexGroupT* group = CharacterTex_CurrentGroup(g); group && gCharDynTex) {
            // Drawing still under way may be using these materials and textures, so it has to
            // finish before they are rebound and uploaded.
            DL_vWaitForEndOfDrawing();
            for (TSkin* skin : g->skins)
                if (skin) SkinPart_BindMaterialsToModel(skin, group);
            gCharDynTex->VRAMUpload(group);
        }
    }
    if (shown) {
        CharacterRender_StartNewFrame();
        Character_UpdateAnimation(g, gg.frameTime, 1);
        if (!(g->flags & kCharacterPreRender)) CharacterRender_PreRender(g, 0);
        // The golfer is lit by the front end's light-and-fog environment (its 'LITE' lights), tinted by its
        // own light record; the working lighting data the draw loads is built from it here, once a frame.
        LF_SLightFogEnv* env = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
        // The golfer's own light record has to be applied first, as the build on the next line
        // produces the data the draw uses.
        if (g->lightCount > 0 && g->lights && env) LF_vSetLightModifiers(&g->lights[CharacterRender_GetLightIndex(g, 0, 0)]);
        if (env) LI_vBuildLightingData(&env->sLighting);
    }
    // The environment's fog block becomes the renderer's current one.
    if (LF_SLightFogEnv* env = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
        env && FG_spCurrentFogMgr_g)
        *FG_spCurrentFogMgr_g = env->sFog;
}

}  // namespace

// Runs one frame of the viewer: pending requests, queue upkeep, placing, the animation queue,
// rendering and finally the fade timer. The requests come first so that the later steps all work
// with the same display mode and club.
void FE_vUpdateGolferAll() {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    TCharacter* g = Golfer();
    // 1.
    if (m->requestedDisplayMode != 3 && m->requestedDisplayMode != m->displayMode) {
        m->displayMode = m->requestedDisplayMode;
        m->turning = 0;
        FE_vLoadNextCrAPAnim(0, 0);
        m->requestedDisplayMode = 3;
    }
    // 2.
    if (m->requestedClub != 6) {
        // Applied after the mode change, because loading that mode's clip also sets the club; this
        // way an explicit request wins.
        m->club = m->requestedClub;
        m->requestedClub = 6;
        if (g) Character_SelectClub(g, m->club);
    }
    // 3. - 4.
    if (m->slot.freePending || m->releaseRequested) m->slot.ready = 0;
    if (g) m->animManager.golfer = g;
    // 5.
    if (m->viewerMode == 3) {
        CrAS_FE_Update();
        const FEAnimManager::Entry* h = m->animManager.Head();
        // Counts a clip as playing once its lead-in has begun, but leaves out the fade states 4, 5
        // and 8, during which turning is blocked and no idle is added.
        const bool playing = h && h->state >= FEAnimManager::kPlayingLeadIn && h->state != FEAnimManager::kWaitFadeIn &&
                             h->state != FEAnimManager::kFadingIn && h->state != FEAnimManager::kFadingOut;
        if (playing && h->turnable) m->turnBlocked = 0;
        else if (!CrAS_FE_InCrAS()) m->turnBlocked = 1;
        const bool fading = h && (h->state == FEAnimManager::kWaitFadeIn || h->state == FEAnimManager::kFadingIn ||
                                  h->state == FEAnimManager::kFadingOut);
        // The swap is held back until no fade is running, so the new textures do not appear
        // partway through one.
        if (!fading && m->textureSwapState == 2 && !m->showFade) {
            if (g) Character_ExecuteTextureSwapFE(g);
            m->appearanceChanged = 0;
        }
        if (m->ballLogoUpload) {
            char name[17] = {};
            std::memcpy(name, m->ballLogoName, 16);
            FEObj_UploadBallLogoTexture(name);
            m->currentTurn = m->targetTurn = 0.0f;
            if (g) Character_SetOrientation(g, 0.0f);
            m->turning = 0;
            m->ballLogoUpload = 0;
        }
        // Tops the queue up with one idle when the playing clip is the only entry. The count test
        // stops another being added every frame.
        if (playing && h->idleAfter && m->animManager.count < 2) QueueIdle(FEAnimManager::kAfter, FEAnimManager::kCutSoft);
    }
    // 6.
    m->golferAlpha = std::clamp(m->golferAlpha, 0.0f, 0.5f);
    // 7.
    if (g && m->slot.ready && !m->golferHidden) {
        // Set-up has to precede placing, since it resets the display mode that PlaceGolfer goes
        // by.
        if (m->slot.setupMode != m->viewerMode) FE_SetupCharState();
        PlaceGolfer(m, g);
    }
    // 8.
    m->animManager.Update();
    // 9.
    if (displayFEGolfer && g) UpdateRenderGolfer(m, g);
    // 10.
    if (m->showFade) {
        m->showFadeTime -= gg.frameTime;
        if (m->showFadeTime < 0.0f) {
            m->showFade = 0;
            m->showFadeTime = 0.0f;
        }
    }
}

void FE_SetupCamera() {
    ViewController_Update(ViewController_GetCurrentViewControllerID());
    if (FE_sCharRenderMgr* m = M()) {
        std::memset(m->viewMatrix, 0, sizeof m->viewMatrix);
        for (int i = 0; i < 4; ++i) m->viewMatrix[i][i] = 1.0f;
    }
}

// `out` may be null. True means only that a slot exists: the character in the entry can still be
// null.
bool FE_GetCurrentCharacterEntry(FE_CharacterEntry* out) {
    FE_sCharRenderMgr* m = M();
    if (!m || !m->currentSlot) return false;
    if (out) *out = FE_CharacterEntry{m->golferIndex, m->currentSlot->ready, m->currentSlot->character};
    return true;
}

int32_t FE_GetCurrentCharacterScene() { return M() ? M()->viewerMode : -1; }

// ---- letting the golfer go ---------------------------------------------------------------------------

void FE_vFreeUnusedCharacters() {
    FE_sCharRenderMgr* m = M();
    if (!m || !FE_StreamIsIdle()) return;
    if (m->releaseRequested) {
        m->slot.freePending = 1;
        m->requestSlot->ready = 0;
        m->releaseRequested = 0;
        return;
    }
    // Keeps the golfer if it was drawn this frame or if its slot has been made ready again by a
    // newer request.
    if (!m->drawnThisFrame && m->slot.freePending && !(m->requestSlot->ready && m->requestSlot == &m->slot)) {
        if (TCharacter* c = m->slot.character) {
            // The hardware may still be reading the golfer's data, so drawing must end before the
            // memory goes. The pointers to it are then cleared so that nothing reaches the freed
            // character.
            FE_WaitForDrawing();
            if (gpFECharacter == c) gpFECharacter = nullptr;
            Character_Free(c, 0);
        }
        m->slot.character = nullptr;
        m->slot.ready = 0;
        m->slot.freePending = 0;
        m->animManager.golfer = nullptr;
    }
}

// Only asks for the release and interrupts loading. The golfer stays in memory until later
// FE_vFreeUnusedCharacters calls find the stream idle, but it is no longer ready to be shown.
void FE_vClearGolferCache() {
    FE_sCharRenderMgr* m = M();
    if (!m) return;
    m->releaseRequested = 1;
    FE_StreamInterrupt();
    m->loadCounter = 0;
    m->requestSlot->ready = 0;
}

// ---- lighting ----------------------------------------------------------------------------------------

int32_t gFELiteCount = 0;
TGD_LightingData gFELiteData;

// Unpacks the front end's lights from a little-endian chunk: a 4-byte count, 12 more header bytes,
// then 48 bytes per light, so three lights need at least 160 bytes. The callback owns the chunk
// and frees it on the failure path as well.
void FE_lite_vStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    const uint8_t* p = chunk->data.get();
    const uint32_t size = chunk->dataSize;
    const uint32_t n = size >= 16 && p ? LoadLittle<uint32_t>(p) : 0;
    // The product is taken in 64 bits. In 32 bits a count of 268435456 times 48 would wrap to 0
    // and pass as fitting.
    if (!p || size < 16 || uint64_t(n) * 48 + 16 > size) {
        Diag_Printf("fe lite: a chunk of %u bytes does not hold its lights", size);
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    std::memset(&gFELiteData, 0, sizeof gFELiteData);
    gFELiteData.uiCount = n;
    std::memcpy(gFELiteData.aucHeader, p + 4, 12);
    // Each header word is read as little-endian and stored as big-endian, so bytes 1 2 3 4 end up
    // as 4 3 2 1.
    for (uint32_t w = 0; w < 3; ++w)
        StoreBig<uint32_t>(gFELiteData.aucHeader + 4 * w, LoadLittle<uint32_t>(p + 4 + 4 * w));
    // At most four records are copied, however many the chunk holds.
    for (uint32_t i = 0; i < n && i < 4; ++i) {
        const uint8_t* l = p + 16 + 48 * i;
        TGD_LightRecord& r = gFELiteData.aRecords[i];
        r.ucType = l[0];
        std::memcpy(r.aucUnused, l + 1, 15);
        for (int k = 0; k < 4; ++k) {
            r.Colour[k] = LoadLittle<float>(l + 16 + 4 * k);
            r.Direction[k] = LoadLittle<float>(l + 32 + 4 * k);
        }
    }
    gFELiteCount = int32_t(n);
    // `p` points into the chunk, so it can be freed only now that everything needed has been
    // copied out.
    gGolfAllocator.Free(chunk, 0);
    if (LF_SLightFogEnvMgr* mgr = LF_sCurrentLightFogEnvMgr_g) {
        // The lighting call takes no environment argument, so the current pointer is aimed at each
        // of the two environments in turn and put back afterwards.
        LF_SLightFogEnv* keep = mgr->spCurrent;
        for (int e = 0; e < 2; ++e) {
            mgr->spCurrent = &mgr->asEnvs[e];
            LF_vSetLightingEnvironment(&gFELiteData);
            FG_vBuildStandardFogEnvironment(&mgr->asEnvs[e].sFog);
        }
        mgr->spCurrent = keep;
    }
}

// Has to run before the stream delivers the lights, as this is what ties chunks tagged LITE to the
// callback.
void FE_lite_vRegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(FourCC("LITE"), &FE_lite_vStreamCallback, nullptr);
}
