/*
 * Runs the custom-swing editor on the front-end golfer: it moves the golfer's clip between five
 * positions, writes percentages into the profile's record and lets the player try the swing.
 * CrAS_FE_Init prepares the golfer and can copy the record, CrAS_FE_Update does the per-frame
 * work, and CrAS_FE_Exit restores or keeps the record and releases the golfer. They share the
 * globals below: fTargetTime tells whether a move is under way, and the fade type and test swing
 * mode tell how far a test swing has got. CrAS_FE_SetTestSwingMode only requests a change;
 * CrAS_FE_HandleFade carries it out once the golfer has faded out.
 */
#include "shot/CustomSwingFE.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GameNeighbours.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwing.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

int32_t FE_CrAS_CurrSwingPos = -1, FE_CrAS_PrevSwingPos = -1;
int32_t FE_CrAS_CurrFramePos = 0;
int32_t FE_CrAS_Flag = 0;
uint8_t FE_CrAS_InSetup = 0, FE_CrAS_InTestSwing = 0, FE_CrAS_StickChosen = 0, FE_CrAS_ShowFullSwing = 0;
int32_t FE_CrAS_TestSwingController = 0;
uint8_t FE_CrAS_SwingType = 0;
// The FE_anim_ times are the clip's own tags; the FE_CrAS_ times below are the ones the editor
// moves to. They differ mainly in the top, which ReadTagTimes scales and CrAS_FE_SetSwingPos can
// replace.
float FE_anim_time_swingStart = 0.0f, FE_anim_time_swingTop = 0.0f, FE_anim_time_ballHit = 0.0f,
      FE_anim_time_followEnd = 0.0f;
float FE_CrAS_time_swingStart = 0.0f, FE_CrAS_time_swingTop = 0.0f, FE_CrAS_time_ballHit = 0.0f,
      FE_CrAS_time_followEnd = 0.0f;
// The time at which the golfer left the swing clip for the follow-through clip. CrAS_FE_Update
// recognises the way back by exact equality with fTargetTime, so the value must be copied there
// unchanged.
float FE_CrAS_SaveTopOfSwing = 0.0f;
// The -1 is tested by exact equality, so ending a move must store exactly this value.
float fTargetTime = -1.0f;
int32_t FE_CrAS_FadeType = 0;
float FE_CrAS_FadeTimeDelta = 0.0f, FE_CrAS_FadeTimeTotal = 0.0f;
int32_t FE_CrAS_TestSwingMode = 0;
float FE_CrAS_clubTargetPos[4] = {0.0f, 0.0f, 0.75f, 0.0f};
// Owned here: allocated in CrAS_FE_Init, freed and set to null in CrAS_FE_Exit.
CrASInfo_tS* pPrevCrasInfo = nullptr;

namespace {

constexpr PlayerNumber_t kFEPlayer = 0;  // the front-end user's player
constexpr int32_t kFullShot = 1;
constexpr int32_t kEditorClub = 3;
// A fade counts calls of CrAS_FE_HandleFade, not seconds: 0.5 over 60 calls is a step of about
// 0.0083.
constexpr float kFadeFrames = 60.0f;
constexpr float kFadeHigh = 0.5f;
constexpr float kTurnAngle = 5.883f;
constexpr float kPi = 3.14159265358979f;
// Clip rates: 0.75 for ordinary moves, 0.25 between top and downswing, and 0.1 once the golfer is
// within 0.035 of the target.
constexpr float kMoveRate = 0.75f, kDownswingRate = 0.25f, kArriveRate = 0.1f, kArriveWindow = 0.035f;
constexpr float kFollowLength = 0.5f;
constexpr float kTopNudge = 0.00001f;
constexpr int32_t kAnimStateIdle = 15;

TCharacter* Golfer() {
    return FE_gCharRenderMgr ? FE_gCharRenderMgr->slot.character : nullptr;
}

// The viewer's golfer alpha (a scratch value while the viewer is closed).
float& Alpha() {
    static float scratch = 0.0f;
    return FE_gCharRenderMgr ? FE_gCharRenderMgr->golferAlpha : scratch;
}

CrASInfo_tS* Record() {
    UserInfo* profile = GetCurrentUserInfo();
    return profile ? profile->GetCrASInfo() : nullptr;
}

// The editor has five positions but the record has six keys. Key 4, impact, has no editor
// position, so position 4 lands on key 5 and the others map to themselves.
int32_t KeyOf(int32_t position) {
    return position == 4 ? 5 : position;
}

float Now(const TCharacter* g) {
    return g ? g->bodyTime.current : 0.0f;
}

void SetRate(TCharacter* g, float rate) {
    if (g) g->bodyTime.speed = rate;
}

// The direction is held twice and must agree: the editor's flag selects the arrival test in
// CrAS_FE_Update, and the body time's flag goes with the clip. Without a golfer only the editor's
// flag changes.
void SetBackward(TCharacter* g, bool backward) {
    if (backward) {
        FE_CrAS_Flag |= kCrASFlagBackward;
        if (g) g->bodyTime.flags |= kSKATimeBackwards;
    } else {
        FE_CrAS_Flag &= ~kCrASFlagBackward;
        if (g) g->bodyTime.flags &= ~kSKATimeBackwards;
    }
}

void RequestAnim(TCharacter* g, int32_t state) {
    if (g) CharacterState_SetSKAState(g, state);
}

// The clip's swing tags; the editor's top moved by the record's top fraction.
void ReadTagTimes(TCharacter* g) {
    if (!g) return;
    FE_anim_time_swingStart = g->bodyBlender.GetTagTime(0);
    FE_anim_time_swingTop = g->bodyBlender.GetTagTime(1);
    FE_anim_time_ballHit = g->bodyBlender.GetTagTime(2);
    FE_anim_time_followEnd = FE_anim_time_ballHit + kFollowLength;
    const CrASInfo_tS* info = Record();
    const float fraction = info ? info->topFraction : CrAS_Tuner.defaultTop;
    FE_CrAS_time_swingStart = FE_anim_time_swingStart;
    // With start 0.2, clip top 1.0 and fraction 0.5 the editor's top is 0.2 + 0.8 * 0.5 = 0.6.
    // Without a record the tuner's default fraction is used.
    FE_CrAS_time_swingTop = FE_anim_time_swingStart + (FE_anim_time_swingTop - FE_anim_time_swingStart) * fraction;
    FE_CrAS_time_ballHit = FE_anim_time_ballHit;
    FE_CrAS_time_followEnd = FE_anim_time_followEnd;
}

// The step is stored positive; HandleFade subtracts it for type 2 and adds it for type 1.
void StartFade(int32_t type) {
    FE_CrAS_FadeType = type;
    FE_CrAS_FadeTimeTotal = kFadeFrames;
    FE_CrAS_FadeTimeDelta = kFadeHigh / kFadeFrames;
}

// The posture of the address position's percentage.
void ApplyPosture(TCharacter* g) {
    const CrASInfo_tS* info = Record();
    // Without a record the posture is taken as 50 percent.
    const float p = info ? static_cast<float>(info->keys[0].percentages[CrAS_AdjPosture]) : 50.0f;
    CrAS_AdjustPosture(g, CrAS_GetPostureDelta(p));
}

// The end of a fade-out that starts (or restarts) the test swing: the golfer back at address, the swing
// waiting for the backswing.
void BeginTestSwing(TCharacter* g) {
    ApplyPosture(g);
    // The reset comes before the clip time is set to 0, and it also reads the tag times again,
    // which drops a top that CrAS_FE_SetSwingPos replaced.
    CrAS_FE_ResetAnim();
    FE_CrAS_StickChosen = 0;
    SetBackward(g, false);
    if (GamePlayer* gp = GetGamePlayer(kFEPlayer)) gp->shot.shotType = kFullShot;
    if (g) g->bodyTime.current = 0.0f;
    // Mode 2 lets CrAS_FE_Update go past its mode 1 return and run the swing state functions.
    FE_CrAS_TestSwingMode = 2;
    SW_vInitSwing(kFEPlayer);
    SW_vStateInitBackSwing(kFEPlayer);
}

// The golfer holds the key position: its corrections applied directly.
void HoldKeyPosition(TCharacter* g) {
    const CrASInfo_tS* info = Record();
    TIKSkeletonS* ik = g && g->skeleton ? g->skeleton->ik : nullptr;
    // The key index is checked because CurrFramePos is a global that other files can write; a
    // missing record or IK leaves the golfer's corrections as they are.
    if (!info || !ik || FE_CrAS_CurrFramePos < 0 || FE_CrAS_CurrFramePos >= kCrASNumKeyPositions) return;
    const CrASKeyPos_tS& key = info->keys[FE_CrAS_CurrFramePos];
    std::memcpy(ik->armCorrection, key.armCorrection, 16);
    std::memcpy(ik->spineCorrection, key.spineCorrection, 16);
    std::memcpy(ik->handCorrection, key.handCorrection, 16);
    ik->spineArmCount = 4;
    ik->handCount = 4;
}

}  // namespace

bool CrAS_FE_InCrAS() {
    // CrAS_FE_Init asks for idle camera state 5 and CrAS_FE_Exit for 0, so this test also bounds
    // the time in which CrAS_FE_Update does anything.
    const FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    return gg.mode == GS_FE_RUN && m && m->viewerMode == 3 && m->idleCameraState == 5;
}

bool CrAS_InTestSwing() {
    return FE_CrAS_InTestSwing != 0;
}

int32_t CrAS_FE_GetController() {
    return FE_CrAS_TestSwingController;
}

void CrAS_FE_Init(int keepCopy) {
    UserInfo* profile = GetCurrentUserInfo();
    CrASInfo_tS* info = Record();
    // The copy is taken before the loop at the end rewrites the record. A second call while a copy
    // is held keeps the first one, so leaving still goes back to the earliest entry.
    if (keepCopy == 1 && !pPrevCrasInfo && info) {
        pPrevCrasInfo = new (QV::golf) CrASInfo_tS;
        if (pPrevCrasInfo)
            std::memcpy(pPrevCrasInfo, info, sizeof *info);
        else
            Diag_Printf("custom swing editor: no memory for the record's copy; leaving cannot undo the changes");
    }
    FE_CrAS_Flag = 0;
    FE_CrAS_InSetup = FE_CrAS_InTestSwing = FE_CrAS_StickChosen = FE_CrAS_ShowFullSwing = 0;
    FE_CrAS_TestSwingMode = 0;
    FE_CrAS_FadeType = 0;
    // With no previous position, the first CrAS_FE_SetSwingPos runs forward.
    FE_CrAS_CurrSwingPos = FE_CrAS_PrevSwingPos = -1;
    FE_CrAS_CurrFramePos = 0;
    fTargetTime = -1.0f;
    FE_SetCrAPCameraIdleState(5);
    TCharacter* g = Golfer();
    const CrAPInfo_t* crap = profile ? profile->GetCrAPInfo() : nullptr;
    const bool left = crap && crap->leftHanded;
    CrAS_FE_SetLeftHanded(left ? 1 : 0);
    if (g) Character_SelectClub(g, kEditorClub);
    if (GamePlayer* gp = GetGamePlayer(kFEPlayer)) gp->shot.shotType = kFullShot;
    FE_CrAS_clubTargetPos[0] = FE_CrAS_clubTargetPos[1] = FE_CrAS_clubTargetPos[3] = 0.0f;
    FE_CrAS_clubTargetPos[2] = left ? -0.75f : 0.75f;
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->animManager.ClearQueue();
    if (g && g->skeleton && g->skeleton->ik) g->skeleton->ik->ikWeight = 1.0f;
    CrAS_AdjustPosture(g, 0.0f);
    // A left-handed golfer is turned by a further half circle in the front end: 5.883 + 3.142 is
    // about 9.025 radians, passed on without wrapping.
    const float turn = kTurnAngle + (left && gg.mode == GS_FE_RUN ? kPi : 0.0f);
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->currentTurn = turn;
    if (g) Character_SetOrientation(g, turn);
    CrAS_FE_ResetAnim();
    Alpha() = kFadeHigh;
    // Every stored percentage again, which rebuilds every correction.
    if (info)
        for (uint32_t pos = 0; pos < 5; ++pos)
            for (int32_t kind = 0; kind < kCrASNumAdjTypes; ++kind)
                CrAS_FE_SetAdjustPercentages(pos, static_cast<CrAS_AdjType_e>(kind),
                                             info->keys[KeyOf(static_cast<int32_t>(pos))].percentages[kind]);
}

void CrAS_FE_Exit(unsigned char keep) {
    UserInfo* profile = GetCurrentUserInfo();
    if (CrASInfo_tS* info = Record()) {
        // The restore must come before the writes below, or it would overwrite them, and before
        // the copy is deleted.
        if (!keep && pPrevCrasInfo) std::memcpy(info, pPrevCrasInfo, sizeof *info);
        if (info->mode == 0) info->mode = 1;
        info->swingType = FE_CrAS_SwingType;
        if (info->mode != 2 && profile) FE_CrAP_UpdateUserAttributeMods(*profile);
    }
    delete pPrevCrasInfo;
    pPrevCrasInfo = nullptr;
    TCharacter* g = Golfer();
    if (g) {
        Character_SelectClub(g, 0);
        if (TIKSkeletonS* ik = g->skeleton ? g->skeleton->ik : nullptr) {
            // Weight and hip offsets are cleared so that the editor's posture does not stay on the
            // golfer after leaving.
            ik->ikWeight = 0.0f;
            std::memset(ik->targetHipOffset, 0, sizeof ik->targetHipOffset);
            std::memset(ik->appliedHipOffset, 0, sizeof ik->appliedHipOffset);
        }
        // Arriving at a position sets the rate to 0; without this the golfer would stay frozen
        // after the editor closes.
        SetRate(g, 1.0f);
    }
    CrAS_FE_SetLeftHanded(0);
    FE_SetCrAPCameraIdleState(0);
    if (g) {
        g->bodyTime.current = 0.0f;
        RequestAnim(g, kCharAnimState_None);
    }
    FE_CrAS_InTestSwing = 0;
    FE_CrAS_TestSwingMode = 0;
    fTargetTime = -1.0f;
}

void CrAS_FE_ResetAnim() {
    TCharacter* g = Golfer();
    if (!g) return;
    RequestAnim(g, kCharAnimState_None);
    RequestAnim(g, kCharAnimState_Swing);
    g->animStateWords[2] = kAnimStateIdle;
    // The state update has to precede ReadTagTimes, so that the tags are read for the swing clip
    // just requested and not for the clip before it.
    CharacterState_UpdateSKAState(g);
    ReadTagTimes(g);
}

bool CrAS_FE_SetSwingPos(unsigned long position) {
    if (position > 4) {
        Diag_Printf("custom swing editor: position %lu is outside 0-4; refused", position);
        return false;
    }
    // A refusal here leaves the current and previous positions untouched, so the caller can simply
    // ask again later.
    if (fTargetTime != -1.0f) return false;  // still moving to the previous position
    TCharacter* g = Golfer();
    const int32_t pos = static_cast<int32_t>(position);
    const int32_t prev = FE_CrAS_CurrSwingPos;
    FE_CrAS_PrevSwingPos = prev;
    FE_CrAS_CurrSwingPos = pos;
    FE_CrAS_CurrFramePos = KeyOf(pos);
    SetRate(g, kMoveRate);
    const float start = FE_CrAS_time_swingStart, top = FE_CrAS_time_swingTop;
    // The clip changes first and the time is read afterwards. That time becomes the new top, and
    // the target lies three quarters of the way to impact: with now 1.0 and impact 1.4 it is 1.3.
    if (prev == 2 && pos == 3) {
        // From the top into the downswing: the follow-through clip from the current time.
        SetRate(g, kDownswingRate);
        SetBackward(g, false);
        RequestAnim(g, kCharAnimState_FollowThrough);
        if (g) CharacterState_UpdateSKAState(g);
        const float now = Now(g);
        FE_CrAS_time_ballHit = g ? g->bodyBlender.GetTagTime(2) : FE_CrAS_time_ballHit;
        FE_CrAS_time_followEnd = FE_CrAS_time_ballHit + kFollowLength;
        FE_CrAS_time_swingTop = now;
        FE_CrAS_SaveTopOfSwing = now + kTopNudge;
        fTargetTime = now + 0.75f * (FE_CrAS_time_ballHit - now);
        return true;
    }
    // The first leg of the way back: backward in the follow-through clip to the saved time.
    // CrAS_FE_Update then changes the clip and runs the second leg.
    if (prev == 3 && pos == 2) {
        SetRate(g, kDownswingRate);
        SetBackward(g, true);
        fTargetTime = FE_CrAS_SaveTopOfSwing;
        return true;
    }
    // With start 0.2, top 1.0 and impact 1.4 the five targets are 0.2, 0.6, 1.0, 1.3 and 1.9, the
    // last being impact plus 0.5.
    switch (pos) {
        case 0: fTargetTime = start; break;
        case 1: fTargetTime = start + 0.5f * (top - start); break;
        case 2: fTargetTime = top; break;
        case 3: fTargetTime = top + 0.75f * (FE_CrAS_time_ballHit - top); break;
        default: fTargetTime = FE_CrAS_time_followEnd; break;
    }
    // Choosing the same position again counts as forward, so it arrives at the next update if the
    // time is already there.
    SetBackward(g, prev >= 0 && pos < prev);
    return true;
}

int32_t CrAS_FE_GetSwingPos() {
    return FE_CrAS_CurrSwingPos;
}

void CrAS_FE_SetSwingType(unsigned long type) {
    // Held in the global until CrAS_FE_Exit writes it into the record.
    FE_CrAS_SwingType = static_cast<uint8_t>(type);
}

bool CrAS_FE_SetAdjustPercentages(unsigned long position, CrAS_AdjType_e kind, long value) {
    CrASInfo_tS* info = Record();
    if (!info) return false;
    if (position > 4) {
        Diag_Printf("custom swing editor: position %lu is outside 0-4; refused", position);
        return false;
    }
    // 150 becomes 100 and -5 becomes 0. The record is changed first; the steps below only make the
    // golfer show it.
    const long clamped = std::clamp(value, 0L, 100L);
    if (!CrAS_ApplyAdjustPercentage(*info, static_cast<uint32_t>(position), kind, static_cast<int32_t>(clamped)))
        return false;
    TCharacter* g = Golfer();
    if (kind == CrAS_AdjPosture && position == 0) {
        CrAS_AdjustPosture(g, CrAS_GetPostureDelta(static_cast<float>(clamped)));
    } else if (kind == CrAS_AdjSwingTop && position == 2) {
        FE_CrAS_time_swingTop = FE_anim_time_swingStart + (FE_anim_time_swingTop - FE_anim_time_swingStart) * info->topFraction;
        // A golfer standing at the top is moved along with it at once; during a move the clip time
        // is left alone.
        if (FE_CrAS_CurrSwingPos == 2 && fTargetTime == -1.0f && g) g->bodyTime.current = FE_CrAS_time_swingTop;
    }
    return true;
}

void CrAS_FE_GetAdjustPercentages(unsigned long position, long* kind0, long* kind1, long* kind2, long* kind3,
                                  long* kind4) {
    const CrASInfo_tS* info = Record();
    // Without a record, as with a bad position, the outputs keep whatever the caller put there.
    if (!info || position > 4) return;
    const CrASKeyPos_tS& key = info->keys[KeyOf(static_cast<int32_t>(position))];
    long* out[kCrASNumAdjTypes] = {kind0, kind1, kind2, kind3, kind4};
    for (int32_t k = 0; k < kCrASNumAdjTypes; ++k)
        if (out[k]) *out[k] = key.percentages[k];
}

bool CrAS_FE_SetTestSwingMode(long start, unsigned char, int controller) {
    if (controller < 0 || controller > 3) {
        Diag_Printf("custom swing editor: controller %d is outside 0-3; refused", controller);
        return false;
    }
    // Entering from the editor gives mode 1, leaving a running test gives mode 3, and a restart
    // during a test gives mode 2.
    if (!FE_CrAS_InTestSwing && start != 0) {
        FE_CrAS_TestSwingController = controller;
        FE_CrAS_TestSwingMode = 1;
    } else if (FE_CrAS_InTestSwing && start == 0) {
        FE_CrAS_TestSwingMode = 3;
    } else {
        FE_CrAS_TestSwingMode = 2;
    }
    StartFade(2);
    // On leaving, this turns 0 at once, so CrAS_FE_Update already takes the editor's branch while
    // the golfer is still fading out.
    FE_CrAS_InTestSwing = start == 1 ? 1 : 0;
    if (start != 0) {
        GameModeBase::SetNumPlayers(1);
        if (const UserInfo* profile = GetCurrentUserInfo()) {
            // The flick detector chooses its state machine by this swing style, so it must be set
            // before the swing is run.
            GLOBALS_SetSwingStyleOfPlayer(static_cast<SWING_STYLE_e>(profile->mSwingMechanic), kFEPlayer);
            GLOBALS_SetPuttStyleOfPlayer(static_cast<PUTT_STYLE_e>(profile->mPuttMechanic), kFEPlayer);
        }
    }
    FE_CrAS_ShowFullSwing = 0;
    return true;
}

void CrAS_FE_SetTestSwingAnimState() {
    BeginTestSwing(Golfer());
}

void CrAS_FE_HandleFade(TCharacter* g) {
    if (FE_CrAS_FadeType == 2) {
        Alpha() -= FE_CrAS_FadeTimeDelta;
        FE_CrAS_FadeTimeTotal -= 1.0f;
        // Whichever runs out first ends the fade: started at alpha 0.25 it takes about 30 calls,
        // not 60. The golfer is then changed while its alpha is 0.
        if (Alpha() > 0.0f && FE_CrAS_FadeTimeTotal > 0.0f) return;
        Alpha() = 0.0f;
        if (FE_CrAS_TestSwingMode == 1 || FE_CrAS_TestSwingMode == 2) {
            BeginTestSwing(g);
        } else if (FE_CrAS_TestSwingMode == 3) {
            ApplyPosture(g);
            CrAS_FE_ResetAnim();
            fTargetTime = -1.0f;
            FE_CrAS_CurrSwingPos = 0;
            FE_CrAS_CurrFramePos = 0;
            FE_CrAS_InTestSwing = 0;
        }
        StartFade(1);
    } else if (FE_CrAS_FadeType == 1) {
        Alpha() += FE_CrAS_FadeTimeDelta;
        FE_CrAS_FadeTimeTotal -= 1.0f;
        if (Alpha() < kFadeHigh && FE_CrAS_FadeTimeTotal > 0.0f) return;
        Alpha() = kFadeHigh;
        FE_CrAS_FadeType = 0;
        // Mode 3 lasts until the golfer is back at full alpha, and only then is the test swing
        // over.
        if (FE_CrAS_TestSwingMode == 3) FE_CrAS_TestSwingMode = 0;
    }
}

bool CrAS_FE_IsCharFadingOut() {
    return FE_CrAS_FadeType == 2;
}

void CrAS_FE_SetLeftHanded(unsigned char leftHanded) {
    TCharacter* g = Golfer();
    if (!g || !g->skeleton) return;
    g->skeleton->leftHanded = leftHanded ? 1 : 0;
    Character_ResetIKForHandedness(g);
}

void CrAS_FE_InterpolateIK(TCharacter* g) {
    if (!g) return;
    const float t = Now(g);
    // The position test matters at the top itself: moving to the downswing sets the top to the
    // current time, so time alone would still choose the backswing.
    if (t <= FE_CrAS_time_swingTop && FE_CrAS_CurrFramePos <= 2)
        CrAS_AdjustBackSwing(kFEPlayer);
    else if (t < FE_CrAS_time_ballHit)
        CrAS_AdjustForwardSwing(kFEPlayer);
    else
        CrAS_AdjustFollowThrough(kFEPlayer);
}

void CrAS_FE_Update() {
    if (!CrAS_FE_InCrAS()) return;
    TCharacter* g = Golfer();
    // The fade runs first because it can change the mode and the test flag that the branches below
    // read.
    CrAS_FE_HandleFade(g);
    if (!FE_CrAS_InTestSwing) {
        CrAS_FE_InterpolateIK(g);
        if (FE_CrAS_InSetup || !g) return;
        if (fTargetTime == -1.0f) {
            // Written after the interpolation, so a standing golfer ends the update with exactly
            // the key's corrections.
            HoldKeyPosition(g);
            return;
        }
        const float t = Now(g);
        const bool backward = (FE_CrAS_Flag & kCrASFlagBackward) != 0;
        // Slowing down near the target keeps the overshoot small before the time is set exactly to
        // it on arrival.
        if (std::fabs(fTargetTime - t) < kArriveWindow) SetRate(g, kArriveRate);
        const bool arrived = backward ? t <= fTargetTime : t >= fTargetTime;
        if (!arrived) return;
        // The second leg: the swing clip again, its tags read anew, then forward at the slow rate
        // to the scaled top. fTargetTime no longer equals the saved time, so the next arrival
        // takes the normal path.
        if (backward && fTargetTime == FE_CrAS_SaveTopOfSwing) {
            // Back at the top from the downswing position: the swing clip again, held at the moved top.
            SetBackward(g, false);
            RequestAnim(g, kCharAnimState_Swing);
            CharacterState_UpdateSKAState(g);
            ReadTagTimes(g);
            SetRate(g, kArriveRate);
            fTargetTime = FE_CrAS_time_swingTop;
            return;
        }
        g->bodyTime.current = fTargetTime;
        SetRate(g, 0.0f);
        SetBackward(g, false);
        fTargetTime = -1.0f;
        HoldKeyPosition(g);
        return;
    }
    if (FE_CrAS_TestSwingMode == 1) {
        CrAS_FE_InterpolateIK(g);
        return;
    }
    // The in-game swing for the front-end user's player.
    const int32_t sub = GetGamePlayer(kFEPlayer)->swing.subState;
    if (g && PLR_IsHumanPlayer(kFEPlayer)) {
        // The detector is fed the golfer's share of the backswing while a swing is under way.
        const float span = FE_CrAS_time_swingTop - FE_CrAS_time_swingStart;
        // With start 0.2, top 0.6 and the clip at 0.4 the amount is 0.5; an empty span gives 0 and
        // avoids the division.
        const float amount = span > 0.0f ? std::clamp((Now(g) - FE_CrAS_time_swingStart) / span, 0.0f, 1.0f) : 0.0f;
        rvlController.Update(kFEPlayer, FE_CrAS_TestSwingController, amount, sub >= 1 && sub <= 5 ? 1 : 0);
    }
    if (sub >= 0 && sub < 7) SW_gfSwingFxns[sub](kFEPlayer);
    SW_vUIUpdateIK(kFEPlayer);
    // Past the end of the follow-through the test restarts itself in mode 2. The fade check stops
    // the request from starting the fade over on each frame.
    if (g && Now(g) > FE_CrAS_time_followEnd && FE_CrAS_FadeType == 0)
        CrAS_FE_SetTestSwingMode(1, 1, FE_CrAS_TestSwingController);
}

void CrAS_FE_PlaceFeetOnGround(TCharacter* g) {
    if (!g || !g->skeleton || !g->skeleton->bones || g->skeleton->numBones < 1) return;
    float k = 0.0f;
    if (FE_CrAS_InSetup || !FE_CrAS_InTestSwing) {
        const CrASInfo_tS* info = Record();
        if (info && FE_CrAS_CurrFramePos >= 0 && FE_CrAS_CurrFramePos < kCrASNumKeyPositions)
            k = info->keys[FE_CrAS_CurrFramePos].kneeFlex;
    } else {
        k = CrAS_AdjustKneeFlex(kFEPlayer);
    }
    // The editor's golfer stands on flat ground at height 0.
    const float old = g->skeleton->bones[0].localTrans[1];
    g->skeleton->bones[0].localTrans[1] = k;
    // The test points move by the change in root height: from 0 to -0.05 shifts them by -0.05, and
    // an unchanged height shifts them by nothing.
    for (int32_t i = 0; i < 5; ++i) g->testPoints[i][1] += k - old;
}
