// The once-a-frame animation update of a character: the three clip clocks, the body, lip-sync and face
// blends copied into the skeleton, the transform, then the corrections against the world (feet, legs,
// elbows, eyes, club, ball, secondary motion), the voice tag and the clip streamer. Also the small
// per-frame operations the update uses.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "anim/CharacterState.h"
#include "anim/DynChain.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "camera/CameraController.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "shot/CustomSwing.h"
#include "shot/CustomSwingFE.h"
#include "character/Skin.h"
#include "character/SkinMorph.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "createplayer/CrAPInfo.h"
#include "core/Quat.h"
#include "core/UVecFltGC.h"
#include "createplayer/FECharRenderMgr.h"
#include "course/DynObj.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "shot/Physics.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"

namespace {
// Seconds the stance blend runs; the elapsed-time counter is tested against it, and it is also the
// divisor of the step.
constexpr float kBallInStanceBlend = 0.3f;
constexpr float kFastClock = 5.0f;
// Seconds, used for two things: the weight ramp at both ends of a lip-sync clip, and the blend of
// the face clip restarted when the body clip wraps.
constexpr float kLipFade = 0.5f;
constexpr float kEyeFade = 0.2f;
constexpr float kHunchRate = 1.5f;
constexpr uint32_t kCharacterFastClock = 0x100;
constexpr uint32_t kCharacterTapInHeld = 0x8000;
constexpr int32_t kTagEyesOn = 18, kTagEyesOff = 19, kTagVoice = 21, kTagSpeechBegin = 22;
// A third value for a tag's active field, beside 0 and 1. It is non-zero, so TagDue still accepts
// a reported tag, and code that must act once has to test for this value itself.
constexpr uint32_t kTagReported = 2;

// Marks the whole dirty mask, so no bone keeps an earlier world pose, and passes no keep mask.
void FullTransform(TSkeleton* s) {
    uint32_t dirty[kMaskWords];
    std::memset(dirty, 0xFF, sizeof dirty);
    SKEL_TransformBones(s, dirty, nullptr, 0);
}

// The tag is checked before the cast because a blender's state may be of another kind. Null tells
// the caller that this blender has no skeleton pose to copy.
TSkeletonState* SkeletonStateOf(const TSKABlender& b) {
    const int32_t type = BlendState_Type(b.state);
    return type == kAnimType_Skeleton || type == kAnimType_Talky ? static_cast<TSkeletonState*>(b.state) : nullptr;
}

TMorphState* MorphStateOf(const TSKABlender& b) {
    return BlendState_Type(b.state) == kAnimType_Morph ? static_cast<TMorphState*>(b.state) : nullptr;
}

// The test is inclusive and stays true on every frame after the tag's time, so callers measure the
// time since the tag or remember that they have acted.
bool TagDue(const TCharacter* c, int32_t tag, float time) { return c->tags[tag].active && time >= c->tags[tag].time; }

// Ids are resolved through Character_Bone, so a mirrored skeleton is tested on its mirrored bones.
// An id without a bone, or one beyond the state's bit set, is passed over.
bool AnyWritten(const TCharacter* c, const TSkeletonState* state, std::initializer_list<int32_t> ids) {
    for (int32_t id : ids) {
        const int32_t b = Character_Bone(c, id);
        if (b >= 0 && b < kStateBones && Bit_Test(state->rotWritten, b)) return true;
    }
    return false;
}

// Whether a golfer of the player may be left alone this frame: its player waits for its turn.
bool Waiting(const TCharacter* c) {
    // The player number is range-checked before the state lookup. A golfer with no player, such as
    // -1, is therefore not treated as waiting.
    return Character_IsHumanGender(c->gender) && c->playerNumber >= 0 && c->playerNumber <= 3 &&
           GOLFERSTATE_GetCurrentState(c->playerNumber) == GSTATE_WAIT;
}

// A character that is not a golfer and lay beyond its draw distance at the last clip tests.
bool Culled(const TCharacter* c) {
    if (Character_IsHumanGender(c->gender)) return false;
    const RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    // Without a camera, or with a field of view that is not positive, the character counts as
    // visible; this also guards the division below.
    if (!ctx || !ctx->spCamera || !(ctx->spCamera->fFieldOfView > 0.0f)) return false;
    const auto* data = GameMgr() ? GameMgr()->GetGameData() : nullptr;
    const float f = data && data->usingSplitScreen ? 0.5f : 1.0f;
    // A narrower field of view lets a character be seen from further off. With a draw distance of
    // 100 and a field of view of 0.5 the limit is 200, and split screen halves it to 100.
    return c->nearestCameraDistance > c->drawDistance * f / ctx->spCamera->fFieldOfView;
}

// The belly byte of a created golfer: body slider 52 of its create-a-player record (the editor's
// midsection row); players 0 to 3 take their own profile, -1 the current one, any other counts as 0.
int8_t BellyByte(PlayerNumber_t player) {
    // The range test comes before the narrowing cast, which would otherwise turn a negative player
    // number into a large unsigned one.
    UserInfo* user = player >= 0 && player < 4 ? GetUserInfo(static_cast<unsigned char>(player))
                     : player == -1           ? GetCurrentUserInfo()
                                              : nullptr;
    const CrAPInfo_t* crap = user ? user->GetCrAPInfo() : nullptr;
    return crap ? crap->sliders[kCrAPBellySlider] : 0;
}
}  // namespace

bool Character_NoFaceAnimation() {
    return gg.noFaceAnimation != 0;
}

// Finds the bone index for an id, or -1 when there is none, which callers must test before
// indexing. On a character that is not human every id gives bone 1, provided the skeleton has at
// least two bones.
int32_t Character_Bone(const TCharacter* c, int32_t id) {
    const TSkeleton* s = c ? c->skeleton : nullptr;
    if (!s) return -1;
    const int32_t b = Character_IsHumanGender(c->gender) ? SKEL_MirroredBoneIndex(s, id) : 1;
    return b >= 0 && b < s->numBones ? b : -1;
}

// Advances one character by t seconds. The clocks move first, then the states choose clips, the
// blenders write poses into their state buffers, and those are copied into the bones' local
// transforms. After the transform the corrections work on the world pose, each building on the one
// before, so their order matters. A non-zero force passes over the waiting and distance tests, but
// not the pause or hidden ones.
void Character_UpdateAnimation(TCharacter* c, float t, int32_t force) {
    if (!c) return;
    TSkeleton* s = c->skeleton;
    const bool human = Character_IsHumanGender(c->gender);
    // 1. The animation countdown.
    if (c->animValue > 0.0f) c->animValue -= t;
    // 2. The ball moves through the stance over 0.3 s; the golfer is set up again on the way.
    float* stance = c->ballInStance;
    // The four values are target, current, start and elapsed time. From 0.1 to 0.4 with t = 0.1
    // the current value goes 0.2, 0.3, 0.4. If rounding leaves it just off the target, the next
    // frame finds 0.3 s elapsed and assigns the target exactly, which ends the blend.
    if (stance[0] != stance[1]) {
        if (stance[3] >= kBallInStanceBlend) stance[1] = stance[0];
        else stance[1] += (stance[0] - stance[2]) / kBallInStanceBlend * t;
        // Raised on every frame of the blend, ahead of step 5, so the golfer follows the ball's
        // position in the same update unless one of the returns between them is taken.
        c->flags |= kCharacterSetupForShot | kCharacterSetupIK;
        stance[3] += t;
    }
    // 3. A paused body clock keeps the last pose (the front end's custom-swing view still runs).
    if (!(gg.mode == 3 && CrAS_FE_InCrAS()) && (c->bodyTime.flags & kSKATimePaused)) {
        c->preRendered = 0;
        return;
    }
    // Unlike the paused and culled exits, this one leaves preRendered as it was. The stance blend
    // and the countdown above have already advanced.
    if (c->flags & kCharacterFlagHidden) return;
    // 4. Waiting golfers and far characters are skipped unless forced.
    if (!force) {
        if (Waiting(c)) return;
        // Culled must read the distance before it is reset to far; resetting first would make it
        // judge a value that no test had measured.
        if (Culled(c)) {
            c->preRendered = 0;
            c->nearestCameraDistance = kCharacterFar;
            return;
        }
    }
    // 5.
    c->nearestCameraDistance = kCharacterFar;
    // Remembered because step 19 passes it on to the foot terrain update, after the set-up itself
    // is finished.
    bool setUp = false;
    if (c->flags & kCharacterSetupForShot) {
        // The set-up stands the golfer the belly measure beside the ball; a golfer set up on its first
        // update (the tutorial's, dropped at the ball as the hole loads) would otherwise stand on the
        // ball, since step 22 has not yet taken the measure from the profile.
        if (human && s && (c->model == 23 || c->model == 24))
            s->chainSettings[2] = static_cast<float>(BellyByte(c->playerNumber)) / 200.0f;
        Character_SetupForShot(c);
        setUp = true;
    }
    // 6. The body clock.
    if (c->animStateWords[2] == kCharAnimState_SwingDone && c->animStateWords[1] == kCharAnimState_SwingDone) {
        // Both state words must say that the swing is done. While they differ, the normal clocks
        // below still run the clip.
        SKATime_Idle(c, c->playerNumber, &c->bodyTime, &c->bodyBlender, t);
    } else if (c->flags & kCharacterFastClock) {
        // Five times the step: at t = 0.02 the body clip moves 0.1 s. The face and lip-sync clocks
        // below still take the plain t.
        SKATime_Update(&c->bodyTime, &c->bodyBlender, kFastClock * t);
    } else {
        SKATime_Update(&c->bodyTime, &c->bodyBlender, t);
        if (c->bodyTime.flags & kSKATimeWrapped) {
            // The flag is cleared as it is consumed, so one wrap of a looping body clip restarts
            // the face clip tied to it just once. Without the restart the face would not follow
            // the body's new loop.
            c->bodyTime.flags &= ~kSKATimeWrapped;
            if (auto* clip = static_cast<TSkeletonAnimation*>(c->currentClips[0]))
                CharacterState_TriggerTiedMTA(c, clip->morph.get(), 0, kLipFade);
        }
    }
    // 7. The face and lip-sync clocks.
    gInvertYZSKAData = s && s->leftHanded ? 1 : 0;
    // Switching faces off stops the face clock, the morph state update and the face blend in step
    // 16. Lip sync moves bones rather than morph weights, so it goes on.
    const bool faces = !Character_NoFaceAnimation();
    if (faces) SKATime_Update(&c->faceTime, &c->faceBlender, t);
    SKATime_Update(&c->talkyTime, &c->talkyBlender, t);
    // 8. The animation states.
    if (human) {
        // The states run after the clocks and before the blenders, so a clip started here already
        // takes part in this frame's pose.
        CharacterState_UpdateSKAState(c);
        if (faces) CharacterState_UpdateMTAState(c);
    }
    if (s && s->ik) SKEL_PreTransformIKSkeleton(s);
    // 9 to 13. The body pose.
    TSkeletonState* body = SkeletonStateOf(c->bodyBlender);
    // These record what this frame really wrote. The two copy flags decide which bone translations
    // are rescaled in step 15, and the leg flags go to the ground IK in step 19.
    bool bodyCopied = false, rightLeg = false, leftLeg = false;
    if (body && s) {
        c->bodyBlender.Update(c, s, c->bodyTime.current);
        if (c->playerNumber != -1) Character_UpdatePointEyesAtCamera(c);
        // Handed the blended state rather than the skeleton, before the copy below, so what it
        // puts into the state reaches the bones with the rest of the pose.
        Character_PoseClubHeadFromClub(c, body);
        if (s->modifiersChanged) {
            // The sliders changed the bones: every translation but the root's is copied and rescaled.
            TSkeletonState* talky = SkeletonStateOf(c->talkyBlender);
            // Step 15 multiplies translations in place, so a changed scale needs fresh values from
            // the clips. A translation of 2 with scale 1.5 becomes 3; scaling that result again
            // would give 4.5. Bit 0, the root, is left out because its translation places the
            // character rather than giving a bone's length.
            for (TSkeletonState* st : {body, talky}) {
                if (!st) continue;
                std::memset(st->forcedTrans, 0xFF, sizeof st->forcedTrans);
                Bit_Clear(st->forcedTrans, 0);
            }
            s->modifiersChanged = 0;
        }
        // With no clip in the blender the bones keep their previous pose, and bodyCopied stays
        // false so that their lengths are not scaled a second time.
        if (c->bodyBlender.NumSKAsInBlender() >= 1) {
            SKEL_UpdateState(s, body, 0, 0, -1, -1, 1.0f, nullptr);
            bodyCopied = true;
        }
        if (human) {
            // A leg counts as animated when the clip wrote a rotation for at least one of its four
            // bones.
            rightLeg = AnyWritten(c, body, {IG_RLeg, IG_RKnee, IG_RFoot, IG_RToe});
            leftLeg = AnyWritten(c, body, {IG_LLeg, IG_LKnee, IG_LFoot, IG_LToe});
        }
    }
    // 14. Lip sync over the face bones, faded in and out.
    TSkeletonState* talky = SkeletonStateOf(c->talkyBlender);
    bool talkyCopied = false;
    if (talky && s) {
        TSKATime& clock = c->talkyTime;
        c->talkyBlender.Update(c, s, clock.current);
        if (c->talkyBlender.NumSKAsInBlender() >= 1) {
            float w = 1.0f;
            // The fade-out is tested first, so it wins in a clip too short for both ramps. With
            // 0.2 s left the weight is 0.4; in a clip of 0.6 s, 0.2 s after the start, it is 0.8
            // from the 0.4 s remaining, not 0.4 from the time elapsed.
            if (clock.end - clock.current < kLipFade) w = (clock.end - clock.current) / kLipFade;
            else if (clock.current - clock.start >= 0.0f && clock.current - clock.start < kLipFade)
                w = (clock.current - clock.start) / kLipFade;
            // The copy is limited to this run of bones so that a speech clip cannot disturb the
            // body pose. If either end is missing from the skeleton, nothing is copied.
            const int32_t first = SKEL_BoneIndex(s, IG_Face), last = SKEL_BoneIndex(s, IG_EyeBag_R);
            if (first >= 0 && last >= 0) {
                SKEL_UpdateState(s, talky, 0, 0, first, last, w, body);
                talkyCopied = true;
            }
            // Tested after the copy, so the clip's last pose still reaches the bones before the
            // blender is emptied.
            if (clock.current >= clock.end) {
                // In the front end the finished speech clip is handed to the animation manager, which
                // unloads it.
                if ((gg.mode == 1 || gg.mode == 3) && FE_gCharRenderMgr) {
                    TSkeletonAnimation* spoken = nullptr;
                    // The lookup has to come before ResetBlender below, while the finished clip is
                    // still in the blender.
                    c->talkyBlender.FindNewestSKA(&spoken, -1.0f);
                    if (spoken) {
                        // One byte longer than the clip's name field and zeroed, so a name that
                        // fills the whole field still ends in a terminator.
                        char name[sizeof spoken->name + 1] = {};
                        std::memcpy(name, spoken->name, sizeof spoken->name);
                        FE_gCharRenderMgr->animManager.AddToKillList(name);
                    }
                }
                c->talkyBlender.ResetBlender(2, SKABlend_Linear, 0);
            }
        }
    }
    // 15.
    if (s && (bodyCopied || talkyCopied))
        Character_ApplyMergedBoneScaleLengthModifiersFromSKA(s, bodyCopied ? body : nullptr,
                                                             talkyCopied ? talky : nullptr);
    // 16. The face: blend, eyes to their target, skin tone, morph weights.
    if (faces && human && s) {
        if (TMorphState* face = MorphStateOf(c->faceBlender)) {
            c->faceBlender.Update(c, s, c->faceTime.current);
            const int32_t faceBone = Character_Bone(c, IG_Face);
            // This head matrix dates from before the transform in step 18, so the eyes are aimed
            // with the head's earlier pose, not the one just copied.
            if (c->eyeTargetOn == 1 && faceBone >= 0 && s->matrices) {
                float head[4][4];
                std::memcpy(head, s->matrices[faceBone], sizeof head);
                for (TSkin* skin : c->skins)
                    if (skin) SKN_PointEyesAtTarget(skin, face, head, c->eyeTarget, c->eyeTargetBlend);
            }
            for (TSkin* skin : c->skins)
                if (skin) skin->values[0] = c->skinValue;
            // One skin receives the weights: the second when it exists, otherwise the first.
            if (TSkin* target = c->skins[1] ? c->skins[1] : c->skins[0]) SKN_UpdateMorphState(target, face);
        }
    }
    // 17. A clock asked to pause does so once this pose is in.
    if (c->bodyTime.flags & kSKATimePaused2) {
        // The pose is already in the local transforms, but the transform and the corrections are
        // skipped. From the next update on, step 3 returns early.
        c->bodyTime.flags |= kSKATimePaused;
        return;
    }
    // A character without a skeleton still had its clocks and states advanced; everything below
    // needs bones.
    if (!s) return;
    // 18.
    if (c->positionOverride) c->positionOverride();
    // Like the position hook above, this runs before the transform, so a change to the club's
    // parent or to the root shows in this frame's world pose.
    Character_CheckClubParenting(c);
    FullTransform(s);
    // 19. The feet on the ground.
    const int32_t state = c->animStateWords[2];
    if (human) {
        Character_UpdateTestPoints(c);
        // The last argument is false in one case only: a fidget, with no set-up this frame and
        // fidgetBytes[1] not equal to 1.
        Character_UpdateFeetTerrainInfo(c, setUp || state != kCharAnimState_Fidget || c->fidgetBytes[1] == 1);
        // States not named here, such as the swing itself, do not have their feet placed. A tap-in
        // counts until its held flag is set, and the knee-flex editor turns planting on whatever
        // the state.
        const bool plant = state == kCharAnimState_None || state == kCharAnimState_CutScene ||
                           state == kCharAnimState_PreHit || state == kCharAnimState_Fidget ||
                           state == kCharAnimState_ShotReaction || state == kCharAnimState_RemoveBall ||
                           (state == kCharAnimState_TapIn && !(c->flags & kCharacterTapInHeld)) ||
                           CrAS_KneeFlexOn(c->playerNumber);
        if (plant) Character_PlaceFeetOnGround(c);
        // Runs for every human state, planted or not. The flags say which legs the body clip posed
        // this frame.
        Character_IKCharacterToGround(c, rightLeg, leftLeg);
    }
    // 20.
    Character_DoElbowsOut(c);
    if (human) {
        // Bringing the head to the ball may push the club into the turf, so the ground check comes
        // after it and has the last word on the club.
        if (s->ik) SKEL_IKClubHeadToBall(c);
        Character_KeepClubAboveGround(c);
    }
    // 21.
    c->preRendered = 0;
    // Calculated after the feet, elbows and club are corrected, so that the points describe the
    // corrected pose.
    Character_CalculateClipPoints(c);
    // 22. Secondary motion.
    if (human) {
        // Read from the profile on each update, so a slider moved in the editor takes effect at
        // once. A byte of 100 gives 0.5 and one of -50 gives -0.25.
        if (c->model == 23 || c->model == 24) s->chainSettings[2] = static_cast<float>(BellyByte(c->playerNumber)) / 200.0f;
        // Chains 0 to 3 are simulated one at a time, while the calls for chains 4 and 10 each pass
        // a count of 6.
        for (int32_t i = 0; i < 4; ++i) DynChain_Simulate(s, &s->chains[i], 1, t);
        DynChain_Simulate(s, &s->chains[4], 6, t);
        DynChain_Simulate(s, &s->chains[10], 6, t);
    }
    // 23.
    Character_UpdateBallAnimation(c);
    // 24. The voice tag, reported once.
    if (c->talkyCallback && c->tags[kTagVoice].active != kTagReported && TagDue(c, kTagVoice, c->talkyTime.current)) {
        // Marked before the call, so the tag is already spent if the callback leads back into this
        // character.
        c->tags[kTagVoice].active = kTagReported;
        c->talkyCallback(kTagVoice, c->talkyUser);
    }
    // 25.
    Character_UpdateHunchOverAnimation(c);
    // 26. The clip streamer.
    if (SKALibAnimationManager* m = SKALibMgr()) {
        // Every character whose update gets this far drives the one shared streamer. A finished
        // request is taken up only when the streamer is idle.
        m->streamer.Update();
        if (m->streamer.state == SKAStreamer::kIdle && m->RequestPending()) m->FinalizeStreamedSka();
    }
}

// ---- the small per-frame operations

void Character_UpdatePointEyesAtCamera(TCharacter* c) {
    if (!c || !Character_IsHumanGender(c->gender)) return;
    const float now = c->bodyTime.current;
    // Minus one means that no eye tag applies now; a real weight lies between 0 and 1.
    float w = -1.0f;
    if (!c->tags[kTagEyesOn].active) c->eyeTargetOn = 0;
    // The off tag is tested first, so once both times have passed the eyes turn away. An off tag
    // at 2.0 gives 0.75 at 2.05 and releases the target after 2.2; an on tag at 1.0 gives 0.5 at
    // 1.1.
    if (TagDue(c, kTagEyesOff, now)) {
        const float since = now - c->tags[kTagEyesOff].time;
        if (since > kEyeFade) c->eyeTargetOn = 0;
        else w = std::clamp(1.0f - since / kEyeFade, 0.0f, 1.0f);
    } else if (TagDue(c, kTagEyesOn, now)) {
        const float since = now - c->tags[kTagEyesOn].time;
        w = since > kEyeFade ? 1.0f : std::clamp(since / kEyeFade, 0.0f, 1.0f);
    }
    if (w < 0.0f) return;
    c->eyeTargetOn = 1;
    c->eyeTargetBlend = w;
    // The switch and the weight are already set, so a character without a player still looks at
    // whatever target it holds; only the refresh from the camera is skipped.
    if (c->playerNumber < 0 || c->playerNumber > 3) return;
    const GamePlayer* gp = GetGamePlayer(c->playerNumber);
    if (!gp) return;
    if (const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex))
        std::memcpy(c->eyeTarget, cam->m_Pos, sizeof c->eyeTarget);
}

// Scales the local translation of each bone whose translation was written or forced this frame.
// The two states are merged into one set first, so a bone written by both body and speech is
// scaled once: 1.2, not 1.44. The forced bits are cleared here, so those of a state passed as null
// wait for a later frame.
void Character_ApplyMergedBoneScaleLengthModifiersFromSKA(TSkeleton* s, TSkeletonState* a, TSkeletonState* b) {
    if (!s) return;
    uint32_t set[kStateSetWords] = {};
    for (TSkeletonState* st : {a, b}) {
        if (!st) continue;
        for (int32_t w = 0; w < kStateSetWords; ++w) set[w] |= st->transWritten[w] | st->forcedTrans[w];
        std::memset(st->forcedTrans, 0, sizeof st->forcedTrans);
    }
    // The bit set covers kStateBones bones, so a larger skeleton must not be read past it.
    const int32_t n = std::min(s->numBones, kStateBones);
    for (int32_t i = 0; i < n; ++i)
        if (Bit_Test(set, i))
            for (int32_t k = 0; k < 3; ++k) s->bones[i].localTrans[k] *= s->boneLengthScale[i];
}

void Character_UpdateHunchOverAnimation(TCharacter* c) {
    if (!c || !c->skeleton) return;
    TSkeleton* s = c->skeleton;
    if (s->hunchAmount == s->hunchTarget) return;
    // Driven by the global frame time, not by the t given to the update. At 1/60 s the step is
    // 0.025, so going from 0 to 0.06 takes 0.025, 0.05, 0.06; the last step snaps, so the amount
    // does not swing around the target.
    const float step = kHunchRate * gg.frameTime;
    const float d = s->hunchTarget - s->hunchAmount;
    if (std::fabs(d) < step) s->hunchAmount = s->hunchTarget;
    else s->hunchAmount += d > 0.0f ? step : -step;
}

void Character_CheckClubParenting(TCharacter* c) {
    if (!c) return;
    const TSKABlendData* first = c->bodyBlender.child[0];
    const TSKABlendData* second = c->bodyBlender.child[1];
    if (!first && !second) return;
    // A missing first child counts as -1, so a second child with a normal start time wins. When
    // both started together the first one is used.
    const float firstStart = first ? first->start : -1.0f;
    const TSKABlendData* later = (second && second->start > firstStart) ? second : first;
    if (!later) return;
    TSkeletonAnimation* clip = nullptr;
    later->FindNewestSKA(&clip, -1.0f);
    if (clip) Characer_SetClubParenting(c, clip);
}

void TCharacter::SetTalkyCallback(void (*fn)(uint32_t, void*), void* user) {
    talkyCallback = fn;
    talkyUser = user;
}

// Looks in the clip itself, whatever the time, whereas Character_HasReachedTalkyBegin looks at the
// character's tag table against the body clock.
bool Character_HasTalkyBeginTag(TCharacter* c) {
    const auto* clip = c ? static_cast<const TSkeletonAnimation*>(c->currentClips[0]) : nullptr;
    if (!clip || !clip->tags) return false;
    for (int32_t i = 0; i < clip->numTags; ++i)
        if (clip->tags.get()[i].type == static_cast<uint32_t>(kTagSpeechBegin)) return true;
    return false;
}

bool Character_HasReachedTalkyBegin(const TCharacter* c) {
    return c && TagDue(c, kTagSpeechBegin, c->bodyTime.current);
}

// Turns a bone about the line from it to another bone. The axis is taken from world positions, so
// the world pose must be current. Only the local rotation changes, and the caller has to transform
// the bones for it to show.
void Character_RotateAbout2BoneAxis(TCharacter* c, float angle, int32_t bone, int32_t toward) {
    if (!c || !c->skeleton || !c->skeleton->world || bone < 0 || toward < 0) return;
    TSkeleton* s = c->skeleton;
    if (bone >= s->numBones || toward >= s->numBones) return;
    const float* p = s->world[bone].pos;
    const float* q = s->world[toward].pos;
    float axis[4] = {q[0] - p[0], q[1] - p[1], q[2] - p[2], 0.0f};
    // The cap keeps the root finite when the squares overflow; an infinite length would reduce the
    // axis to zero.
    const float len =
        std::sqrt(std::min(axis[0] * axis[0] + axis[1] * axis[1] + axis[2] * axis[2], std::numeric_limits<float>::max()));
    if (!(len > 0.0f)) return;  // coincident bones: no axis
    for (int32_t k = 0; k < 3; ++k) axis[k] /= len;
    // Into the frame of the bone's parent.
    const int32_t parent = s->bones[bone].parent;
    float local[4];
    // A bone without a parent has its local rotation in the world frame, so the axis is used as it
    // is.
    if (parent >= 0 && parent < s->numBones) {
        float inv[4];
        Quat_Invert(s->world[parent].rot, inv);
        Quat_RotateVector(inv, axis, local);
    } else {
        std::memcpy(local, axis, sizeof local);
    }
    // A rotation vector: its direction is the axis and its length the angle, since the axis has
    // unit length.
    float v[4] = {local[0] * angle, local[1] * angle, local[2] * angle, 0.0f}, turn[4], out[4];
    Quat_BuildFromVector(v, turn);
    Quat_Multiply(s->bones[bone].localRot, turn, out);
    std::memcpy(s->bones[bone].localRot, out, 16);
}

void Character_DoElbowsOut(TCharacter* c) {
    if (!c || !Character_IsHumanGender(c->gender) || !c->skeleton) return;
    TSkeleton* s = c->skeleton;
    const float e = s->elbowsOut;
    const int32_t rArm = Character_Bone(c, IG_RArm), rHand = Character_Bone(c, IG_RHand);
    const int32_t lArm = Character_Bone(c, IG_LArm), lHand = Character_Bone(c, IG_LHand);
    // The arms take opposite signs, so a single elbow value moves both elbows in a mirrored way.
    Character_RotateAbout2BoneAxis(c, -e, rArm, rHand);
    Character_RotateAbout2BoneAxis(c, e, lArm, lHand);
    // The upper arms are marked dirty so that the new rotations reach the bones below them. The
    // hands are kept, because moving them would pull the grip away from the club.
    uint32_t dirty[kMaskWords] = {}, keep[kMaskWords] = {};
    for (int32_t b : {rArm, lArm})
        if (b >= 0) Bit_Set(s->rotMask, b), Bit_Set(dirty, b);
    for (int32_t b : {rHand, lHand})
        if (b >= 0) Bit_Set(keep, b);
    // The hands keep their world pose.
    SKEL_TransformBones(s, dirty, keep, 0);
}

void Character_KeepClubAboveGround(TCharacter* c) {
    // Nearly level ground only: a normal with y of 0.9 leans about 26 degrees. The comparison is
    // written so that a NaN also returns.
    if (!c || !c->clubSet || !c->skeleton || !c->skeleton->matrices || !(c->feetGroundNormal[1] > 0.9f)) return;
    if (c->club < 0 || c->club >= kClubSlots) return;
    TSkeleton* s = c->skeleton;
    const int32_t B = SKEL_BoneIndex(s, IG_driver_Break), H = SKEL_BoneIndex(s, IG_driver_head);
    if (B < 0 || H < 0 || B >= s->numBones || H >= s->numBones) return;
    // The club's length: its word read as a float; anything but a positive finite length leaves it.
    float L;
    std::memcpy(&L, &c->clubSet->clubWords[c->club], 4);
    if (!(L > 0.0f) || !std::isfinite(L)) return;
    TGD_TerrainInfo* tgd = Character_TerrainData();
    if (!tgd) return;
    const float* point = c->testPoints[4];
    float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    const float ground = Ter_GetCoveringGroundHeightAndNormal(tgd, point, normal);
    // A height below -60000 means that no ground was found. A point at or above the ground needs
    // no correction.
    if (ground < -60000.0f || point[1] >= ground) return;
    const float p = ground - point[1];
    const float* by = s->matrices[B][1];
    // The shaft bone's y axis is compared with the downward normal. For a unit axis, 0.5 means
    // within 60 degrees of straight into the ground; a flatter club would need a large change for
    // little height.
    const float cosine = -(by[0] * normal[0] + by[1] * normal[1] + by[2] * normal[2]);
    if (!(cosine > 0.5f)) return;
    // Turns the depth below ground into a length along the shaft and takes it off the club. With L
    // = 1, depth 0.1, normal y of 1 and cosine 0.8, r is 0.875. A ratio of half or less is refused
    // below.
    const float r = (L - p * c->feetGroundNormal[1] / cosine) / L;
    if (!(r > 0.5f)) return;
    // Edits the matrices, not the local pose, so the shortening lasts until these bones are
    // transformed again. Scaling the y axis shrinks the shaft, and the head slides towards the
    // shaft joint by the same ratio so that the two stay joined.
    for (int32_t k = 0; k < 3; ++k) s->matrices[B][1][k] *= r;
    for (int32_t k = 0; k < 3; ++k) {
        const float h = s->matrices[B][3][k] + (s->matrices[H][3][k] - s->matrices[B][3][k]) * r;
        s->matrices[H][3][k] = h;
        if (s->world) s->world[H].pos[k] = h;
    }
    const bool linked = s->skinModelWord != 0 && s->invBindMatrices && s->skinMatrices && s->numSkinnedBones > 0;
    if (!linked) return;
    // The transform had already built the skin matrices, so the two changed bones need theirs
    // again; otherwise the club would be drawn at its old length.
    for (int32_t b : {B, H}) {
        if (b >= s->numSkinnedBones) continue;
        float t[4][4];
        UVecFltGC_mat44fltMultiplyList(s->matrices[b], s->invBindMatrices[b], t, 4);
        std::memcpy(s->skinMatrices[b], t, sizeof t);
    }
}

namespace {
// The point a held ball sits at: 0.05 along the index finger's y axis from its joint.
void HandPoint(const TCharacter* c, float out[4]) {
    const int32_t b = Character_Bone(c, IG_RIndex2);
    if (b < 0) return;
    const float(*m)[4] = c->skeleton->matrices[b];
    const float len = std::sqrt(m[1][0] * m[1][0] + m[1][1] * m[1][1] + m[1][2] * m[1][2]);
    // Dividing by the axis length keeps the offset at 0.05 even on a scaled bone; for length 2 the
    // factor is 0.025. A zero axis leaves the point at the joint.
    const float f = len > 0.0f ? 0.05f / len : 0.0f;
    for (int32_t k = 0; k < 3; ++k) out[k] = m[3][k] + m[1][k] * f;
    out[3] = 1.0f;
}

void BallInHand(TCharacter* c, CoreShotInfo_t* shot) { HandPoint(c, shot->ball.position); }

void TeeInHand(TCharacter* c) {
    if (!DynObj_gpCurDynObjMgr) return;
    DynObjTee& tee = DynObj_gpCurDynObjMgr->tee[c->playerNumber];
    Character_GetTeeInHandPositionAndRot(c, tee.pos, tee.angles);
}
}  // namespace

// Chooses what moves the ball this frame: the clip's ball bone, the hand, or the physics of a
// thrown ball. It reads bone matrices, so it has to follow the transform and the IK.
void Character_UpdateBallAnimation(TCharacter* c) {
    if (!c || !c->skeleton || !c->skeleton->matrices || c->playerNumber < 0 || c->playerNumber > 3) return;
    if (gg.mode == 1 || gg.mode == 3) return;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(c->playerNumber);
    if (!shot) return;
    TSkeleton* s = c->skeleton;
    // 1. Does the newest body clip move the ball bone?
    const int32_t ballBone = SKEL_BoneIndex(s, IG_Golfball);
    TSkeletonAnimation* newest = nullptr;
    c->bodyBlender.FindNewestSKA(&newest, -1.0f);
    // The ball bone must lie within both the skeleton and the clip's channels before its flags are
    // read, since a clip may have fewer channels than the skeleton has bones.
    const bool animated = newest && newest->channels && ballBone >= 0 && ballBone < s->numBones &&
                          ballBone < static_cast<int32_t>(newest->numChannels) &&
                          (newest->channels.get()[ballBone].flags & (kSKAChannelAnimated | kSKAChannelTrans));
    const int32_t state = c->animStateWords[2];
    // The toss tag exists but its time has not come, so the ball and tee still belong in the hand.
    const bool tossPending = c->tags[3].active && !(c->bodyTime.current >= c->tags[3].time);
    if (animated) {
        c->removeBallHeld = 0;
        // 2. The ball follows its bone, kept above the ground.
        float* ball = shot->ball.position;
        for (int32_t k = 0; k < 3; ++k) ball[k] = s->matrices[ballBone][3][k];
        ball[3] = 1.0f;
        if (TGD_TerrainInfo* tgd = Character_TerrainData()) {
            // The probe starts a little above the ball, so a ball that the clip has sunk slightly
            // still finds the surface over it. If neither query finds ground, the ball stays where
            // the bone put it.
            const float probe[4] = {ball[0], ball[1] + 1.0f / 18.0f, ball[2], 1.0f};
            float ground = Ter_GetSupportingGroundHeight(tgd, probe);
            if (ground < -60000.0f) ground = Ter_GetCoveringGroundHeight(tgd, probe);
            const float rest = ground + 0.025666667f + 0.0013888889f;
            if (ground >= -60000.0f && ball[1] < rest) ball[1] = rest;
        }
        // Overrides the bone position just written. In a cut-scene both ball and tee go to the
        // hand; before the hit only the tee does.
        if (shot->ball.lie == 0 && tossPending) {
            if (state == kCharAnimState_CutScene) BallInHand(c, shot);
            if (state == kCharAnimState_CutScene || state == kCharAnimState_PreHit) TeeInHand(c);
        }
    } else if (gg.frameTime > 0.0f) {
        // 3. The remove-ball toss: tag 4 puts the ball in the hand, tag 3 (later) throws it with the
        // hand's speed of the last frame; the thrown ball flies on the player's toss ball until it rests.
        GamePlayer* gp = GetGamePlayer(c->playerNumber);
        TCharacterTag& hold = c->tags[4];
        TCharacterTag& toss = c->tags[3];
        const auto due = [c](const TCharacterTag& t) { return t.active && c->bodyTime.current >= t.time; };
        // Reads hold.time but not hold.active, so it remains true after the throw clears the hold
        // tag. That is what keeps the flight below running on later frames.
        const bool tossDue = due(toss) && toss.time > hold.time;
        c->removeBallHeld = state == kCharAnimState_RemoveBall && due(hold) && !tossDue ? 1 : 0;
        if (state == kCharAnimState_RemoveBall && due(hold)) {
            float* ball = shot->ball.position;
            // Saved before the ball moves to the hand, so the difference between the two positions
            // is the hand's movement over one frame.
            std::memcpy(shot->ball.prevPosition, ball, sizeof shot->ball.prevPosition);
            BallInHand(c, shot);
            if (tossDue) {
                float v[4] = {ball[0] - shot->ball.prevPosition[0], ball[1] - shot->ball.prevPosition[1],
                              ball[2] - shot->ball.prevPosition[2], 0.0f};
                // The speed below needs a frame rate, and 60 stands in when none is known. A hand
                // moving 0.05 a frame at 60 frames a second throws at about 3.07, after the final
                // halving.
                const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
                const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
                // A hand that did not move throws at speed 0 with no direction (not a normalised zero).
                const float speed = len / 1760.0f * fps * 60.0f * 60.0f * 0.5f;
                for (float& k : v) k = len > 0.0f ? k / len : 0.0f;
                // Ends the hold, so this block is not entered again and the ball is thrown once.
                hold.active = 0;
                gp->tossBall.flags = (gp->tossBall.flags & ~kBallHeld) | 0x80u;
                Physics_ThrowBall(&gp->tossBall, speed, v, ball);
            }
        }
        if (tossDue && gp->tossBall.motionState != kBallPlaced && gp->tossBall.motionState != kBallStopped &&
            gp->tossBall.motionState != kBallLost) {
            const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
            // The simulated amount shrinks as the frame rate rises, 20 at 60 frames a second and
            // 40 at 30, so the flight covers the same time at either rate.
            Physics_Simulate(&gp->tossBall, static_cast<int32_t>(1200.0f / fps));
            std::memcpy(shot->ball.position, gp->tossBall.position, sizeof shot->ball.position);
        }
        if ((state == kCharAnimState_CutScene || state == kCharAnimState_PreHit) && shot->ball.lie == 0 &&
            tossPending) {
            BallInHand(c, shot);
            TeeInHand(c);
        }
    }
    // 4.
    c->ballAnimation = animated ? 1 : 0;
}
