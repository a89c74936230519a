// The character animation states.
#include "anim/CharacterState.h"

#include <cmath>
#include <cstring>
#include <strings.h>

#include "ai/Event.h"
#include "ai/GameAnalysis.h"
#include "character/CharacterMotion.h"
#include "shot/CustomSwing.h"
#include "shot/CustomSwingFE.h"
#include "anim/DynChain.h"
#include "anim/MTA.h"
#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "audio/Gaud.h"
#include "audio/GaudCycle.h"
#include "career/UserInfo.h"
#include "character/CharSlider.h"
#include "character/Character.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECleanup.h"
#include "character/CutSceneDB.h"
#include "character/Emotion.h"
#include "character/SkinMorph.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/Misc.h"
#include "core/Quat.h"
#include "course/TerrainGameData.h"
#include "core/UMemPool.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"

// Turns requested character states into body and face clips on two timelines. A request stores a
// target and a pending bit; the next update acts on it, mostly through
// CharacterState_AddSKABlendData, which picks a clip, gives it a time window and adds a channel to
// the body blender. A follow-up state kept in the time record becomes the next request once its
// time is reached. A body clip that carries morph data starts its face clip along with it.
// Cut-scenes go the same way but name their clips and prime talk lines first.
const int32_t gGameEmotionToLibEmotion[10] = {5, 6, 7, 2, 1, 0, 3, 4, 5, 2};
// Indexed by talk slot, of which 1 and 2 are used. A set entry means the line can be started
// together with the cut-scene clip.
uint8_t gCutsceneTalkPrimed[3] = {};
// Set before priming starts and cleared by CutsceneAudioStreamCallback; CutscenePrimeAudio waits
// for both slots to clear.
uint8_t gCutsceneTalkWaiting[3] = {};

namespace {

constexpr int32_t kModeFrontEnd = 3;
constexpr int32_t kModePlayHole = 6;
// Bit 0 of word 0 in both animStateWords and morphAnimState. In both arrays word 1 is the
// requested state and word 2 the current one.
constexpr uint32_t kPending = 1;

// Character flags this machine uses.
constexpr uint32_t kFlagFidgetRestart = 0x80;
constexpr uint32_t kFlagInactivityFidget = 0x100;
// Marks that StandOnSlope turned the root for the clip now playing. Starting another clip clears
// it.
constexpr uint32_t kFlagSlopeRoot = 0x8000;

constexpr int32_t kLibEmotionGreat = 6, kLibEmotionPositive = 5, kLibEmotionNeutral = 0, kLibEmotionNegative = 2;

bool FrontEnd() { return gg.mode == kModeFrontEnd; }
bool InGame() { return !FrontEnd(); }
bool Human(const TCharacter* c) { return c->gender == 0 || c->gender == 1; }
PlayerNumber_t Player(const TCharacter* c) { return c->playerNumber; }
bool IsPlayer(const TCharacter* c) { return c->playerNumber >= 0 && c->playerNumber < 4; }

// Reads 0 when there is no library manager or the gender lies outside the table's 0-2.
uint8_t GenderOverride(const TCharacter* c) {
    const SKALibAnimationManager* m = SKALibMgr();
    return m && c->gender >= 0 && c->gender < 3 ? m->genderOverride[c->gender] : 0;
}

// Null unless the character has a player number of 0-3 and that player exists, so callers must
// test the result.
CoreShotInfo_t* Shot(const TCharacter* c) {
    GamePlayerManager* m = GamePlayerMgr();
    GamePlayer* p = m && IsPlayer(c) ? m->GetPlayer(c->playerNumber) : nullptr;
    return p ? &p->shot : nullptr;
}
bool FreshBall(const TCharacter* c) {
    const CoreShotInfo_t* s = Shot(c);
    return s && s->ball.lie == 0;
}
bool Putter(const TCharacter* c) {
    const CoreShotInfo_t* s = Shot(c);
    return s && s->club == 25;
}

// The library emotion of the player's current game emotion; a game emotion outside 0..9 reads as neutral.
int32_t LibEmotionFromGame(const TCharacter* c) {
    int32_t e = Emotion_GetAnimationType(c->playerNumber);
    if (e < 0 || e > 9) {
        Diag_Printf("character states: game emotion %d is outside 0-9; read as 5 (neutral)\n", e);
        e = 5;
    }
    return gGameEmotionToLibEmotion[e];
}

void Raise(const TCharacter* c, EVENTID_e id, int32_t value = -1) {
    float v[4] = {};
    EVENT_Trigger(Player(c), id, v, value);
}

// The caller must have checked HasProfile, since the profile pointer is not tested here. Copying
// the four bytes avoids any demand on alignment.
float ProfileTime(const TSkeletonAnimation* clip, int32_t offset) {
    float f;
    std::memcpy(&f, clip->profile.get() + offset, 4);
    return f;
}
bool HasProfile(const TSkeletonAnimation* clip) { return clip && (clip->flags & kSKAFlagSwingProfile) && clip->profile; }

// The first tag of the type wins; a clip without tags or without that type gives the caller's
// substitute.
float TagTime(const TSkeletonAnimation* clip, uint32_t type, float otherwise) {
    const SKATag* tags = clip->tags.get();
    for (int32_t i = 0; tags && i < clip->numTags; ++i)
        if (tags[i].type == type) return tags[i].time;
    return otherwise;
}

// An empty blender gives 0, so a clip queued after the channels then starts at time 0.
float LatestChannelEnd(const TSKABlender& b) {
    float e = 0.0f;
    for (const TSKABlendData* ch : b.child)
        if (ch && ch->end > e) e = ch->end;
    return e;
}

// The IK weight: a fade towards on or off over `duration` (only when not there yet), or set at once.
void IKFade(TCharacter* c, bool on, float duration) {
    TIKSkeletonS* ik = c->skeleton ? c->skeleton->ik : nullptr;
    if (!ik || !gsIKEnabled) return;
    const float target = on ? 1.0f : 0.0f;
    // Clearing the timer drops a fade that is still running, which would otherwise go on changing
    // the weight set here.
    if (duration <= 0.0f) {
        ik->fadeTimer = 0.0f;
        ik->ikWeight = target;
        SKEL_ApplyIKWeight(ik, target);
        return;
    }
    if (ik->ikWeight == target) return;
    // The fade starts from the present weight, so turning round halfway causes no jump. At weight
    // 0.4 and a duration of 0.25, fading on stores -(0.6 * 0.25) = -0.15 and fading off stores 0.4
    // * 0.25 = 0.1.
    ik->fadeLength = duration;
    // A positive timer fades off (weight = timer / length), a negative one fades on.
    ik->fadeTimer = on ? -(1.0f - ik->ikWeight) * duration : ik->ikWeight * duration;
    if (ik->fadeTimer == 0.0f) ik->fadeTimer = on ? -duration : duration;
}

// Runs after the new state's clip has been chosen, because the fidget case looks at
// lastBodyLibState. States without a case of their own switch the IK off at once.
void ApplyIK(TCharacter* c, int32_t state) {
    switch (state) {
    case kCharAnimState_Fidget:
        if (FrontEnd()) IKFade(c, true, 0.25f);
        else IKFade(c, c->lastBodyLibState != kSKAState_Fidget_Inactivity, 0.25f);
        break;
    case kCharAnimState_Swing: IKFade(c, true, 0.25f); break;
    case kCharAnimState_FollowThrough: IKFade(c, true, 0.0f); break;
    case kCharAnimState_SwingDone: IKFade(c, false, 0.5f); break;
    case kCharAnimState_ShotReaction: IKFade(c, false, Putter(c) ? 0.1f : 0.0f); break;
    case kCharAnimState_TapIn: IKFade(c, false, 0.25f); break;
    default: IKFade(c, false, 0.0f); break;
    }
}

// Dropping the follow-up matters when jumping to a window's end: the follow-up time would count as
// reached there and request another state.
void JumpBody(TCharacter* c, float t) {
    c->bodyTime.current = t;
    c->bodyTime.ownerWord = 0;
}

// Plays a clip from its start to its end, with the follow-up due at the end of its window.
void Play(TCharacter* c, int32_t reset, int32_t libState, int32_t followUp, float now = kSKATime_AfterChannels,
          float blend = 0.0f, const char* name = nullptr) {
    CharacterState_AddSKABlendData(c, reset, libState, now, kSKATime_ClipStart, kSKATime_AfterChannels, blend,
                                   &SKABlend_Linear, 1, followUp, kSKATime_AfterChannels, name);
}

// A pool with fewer than 3 free entries forces a blender reset rather than a failed allocation.
bool LowPool(const UMemPoolS* pool) { return !pool || pool->freeCount < 3; }

// The counter is the number of ambient fidgets before an idle one. With 8, the restarting call
// gives one ambient fidget, the next seven calls count down to 1 and give seven more, and the call
// that reaches 0 gives the idle fidget.
void RestartFidgets(TCharacter* c) {
    c->fidgetCounter = uint8_t(8 + int32_t(Misc_RandFunc(RANDOM_ANIM) % 3));
    c->fidgetBytes[0] = c->fidgetBytes[1] = 0;
}

// The putt clip is played standing on the green's slope: the root keeps its facing but takes the
// supporting ground's normal under it as its up axis. False (nothing changed) without terrain, ground
// under the root, or a facing that the slope leaves no room for.
bool StandOnSlope(TCharacter* c) {
    TSkeleton* s = c->skeleton;
    TGD_TerrainInfo* tgd = Character_TerrainData();
    if (!s || s->numBones < 1 || !tgd) return false;
    TBone& root = s->bones[0];
    float n[4] = {0.0f, 1.0f, 0.0f, 0.0f};
    if (!Ter_GetSupportingGroundNormal(tgd, root.localTrans, n)) return false;
    const float nl = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    // Written as a negated comparison so that a NaN length is refused too.
    if (!(nl > 1e-6f)) return false;
    for (int k = 0; k < 3; ++k) n[k] /= nl;
    // The facing's height is divided by n[1] below, so vertical and overhanging ground is refused.
    if (!(n[1] > 1e-3f)) return false;
    // Rows of the root's rotation: facing, up, side (facing x up). The facing keeps its heading and is
    // raised or lowered into the slope.
    float m[4][4];
    Quat_QuatToMatrix(root.localRot, m);
    float f[3] = {m[0][0], 0.0f, m[0][2]};
    // Solves f . n = 0 for the height, which puts the facing in the slope's plane. For a normal of
    // (-0.6, 0.8, 0) and a facing of (1, 0, 0) the height is 0.6 / 0.8 = 0.75, and scaling by the
    // length 1.25 gives (0.8, 0.6, 0).
    f[1] = -(f[0] * n[0] + f[2] * n[2]) / n[1];
    const float fl = std::sqrt(f[0] * f[0] + f[1] * f[1] + f[2] * f[2]);
    if (!(fl > 1e-6f)) return false;
    for (float& v : f) v /= fl;
    // The facing and the normal are perpendicular unit vectors by now, so their cross product
    // already has length 1.
    const float side[3] = {f[1] * n[2] - f[2] * n[1], f[2] * n[0] - f[0] * n[2], f[0] * n[1] - f[1] * n[0]};
    for (int k = 0; k < 3; ++k) {
        m[0][k] = f[k];
        m[1][k] = n[k];
        m[2][k] = side[k];
    }
    m[0][3] = m[1][3] = m[2][3] = 0.0f;
    Quat_BuildFromMatrix(m, root.localRot);
    return true;
}

}  // namespace

// ---- body states ------------------------------------------------------------------------------------

void CharacterState_SetSKAState(TCharacter* c, int32_t state) {
    // A request equal to the stored target is dropped, so repeating it does not restart the clip.
    // State 14 is not accepted as a request.
    if (!c || state == 14 || state == c->animStateWords[1]) return;
    // Keeps a playback speed set for the swing from carrying over into the state that comes after
    // it.
    if (c->animStateWords[2] == kCharAnimState_FollowThrough || c->animStateWords[2] == kCharAnimState_SwingDone)
        c->bodyTime.speed = 1.0f;
    c->animStateWords[1] = state;
    c->animStateWords[0] |= kPending;
    c->bodyTime.flags &= ~3u;
}

int32_t CharacterState_GetTargetSKAState(const TCharacter* c) { return c ? c->animStateWords[1] : 0; }
int32_t CharacterState_GetCurrentSKAState(const TCharacter* c) { return c ? c->animStateWords[2] : 0; }

// Forgets the request and the current state without touching the blender or a stored follow-up.
// The target is now 0, so CharacterState_SetSKAState ignores a request for state 0 until another
// state has been asked for.
void CharacterState_ResetSKAState(TCharacter* c) {
    if (!c) return;
    c->animStateWords[1] = c->animStateWords[2] = 0;
    c->animStateWords[0] &= ~kPending;
    c->bodyTime.speed = 1.0f;
}

void CharacterState_UpdateSKAState(TCharacter* c) {
    if (!c) return;
    TSKATime& t = c->bodyTime;
    // A due follow-up hands its state on, unless a state was asked for since: the request is the newer
    // intent and wins, and the follow-up is dropped. (A follow-up can be due the moment its clip starts,
    // as a fidget's is for a clip shorter than its 0.6 s lead; taking it over a pending request would
    // lose every request made in between, the swing included.)
    if (t.ownerWord != 0 && t.current >= t.ownerValue) {
        if (!(c->animStateWords[0] & kPending)) {
            // Written directly, because CharacterState_SetSKAState would refuse a follow-up equal
            // to the present target, as when one fidget follows another.
            c->animStateWords[1] = t.ownerWord;
            c->animStateWords[0] |= kPending;
        }
        t.ownerWord = 0;
    }
    if (!(c->animStateWords[0] & kPending)) return;
    // The cases below add channels to these blenders, so missing blend states have to be made
    // first.
    if (!c->bodyBlender.state || !c->faceBlender.state || !c->talkyBlender.state) Character_ResetBlenders(c);
    const int32_t target = c->animStateWords[1], current = c->animStateWords[2];
    switch (target) {
    case kCharAnimState_CutScene: CharacterState_UpdateSKAState_Cutscene(c); break;
    case kCharAnimState_PreHit: {
        int32_t lib = kSKAState_PreHit;
        const CoreShotInfo_t* s = Shot(c);
        // The wind check needs a lie of 0, a club of 0-5, gender 0 and a roll below 10 out of 100.
        // The roll comes before the gender test, so RANDOM_CORE advances for the other genders as
        // well; reordering the tests would change the random sequence.
        if (!GenderOverride(c) && s && s->ball.lie == 0 && s->club >= 0 && s->club <= 5 &&
            Misc_RandFunc(RANDOM_CORE) % 100 < 10 && c->gender == 0)
            lib = kSKAState_CheckWind;
        Play(c, 1, lib, kCharAnimState_AddressHold);
        break;
    }
    case kCharAnimState_AddressHold:
        // Holding the address needs no new clip when the last one already contains the pose: after
        // NeutralToAddress it is at the window's start, after the cut-scene, PreHit and state 5 at
        // its end.
        if (current == kCharAnimState_NeutralToAddress) {
            JumpBody(c, t.start);
        } else if (current == kCharAnimState_CutScene || current == kCharAnimState_PreHit || current == 5) {
            JumpBody(c, t.end);
        } else {
            Play(c, 1, kSKAState_PreHit, 0);
            // t refers to bodyTime, so this is the end of the window Play has just laid out, and
            // the PreHit clip shows its last pose straight away.
            JumpBody(c, t.end);
        }
        break;
    case kCharAnimState_NeutralToAddress:
        // Coming from the address hold, the clip is queued behind the running channels; from other
        // states the blender is emptied first.
        Play(c, current != kCharAnimState_AddressHold, kSKAState_NeutralToAddress, kCharAnimState_Fidget);
        break;
    case kCharAnimState_Fidget: {
        int32_t reset = 0, lib;
        float blend = 0.0f;
        // A one-shot request to begin the fidget cycle afresh. How the old channels end depends on
        // the state being left: cut at once after a swing, kept for 0.25 s after a fidget, and
        // otherwise removed by a reset.
        if (c->flags & kFlagFidgetRestart) {
            c->flags &= ~kFlagFidgetRestart;
            RestartFidgets(c);
            lib = kSKAState_Fidget_Ambient;
            if (current == kCharAnimState_Swing) {
                c->bodyBlender.ClampT1(&t, t.current);
                blend = 0.35f;
            } else if (current == kCharAnimState_Fidget) {
                c->bodyBlender.ClampT1(&t, t.current + 0.25f);
            } else {
                reset = 1;
            }
        } else {
            if (current == 0 || current == 1 || current == 3 || current == 5) reset = 1;
            else if (current == kCharAnimState_Swing) {
                // The swing's channels are cut at the present time and the fidget's window opens
                // 0.35 s later.
                c->bodyBlender.ClampT1(&t, t.current);
                blend = 0.35f;
            } else if (current == 2 || current == 4 || current == 6) {
                blend = 0.1f;
            } else {
                reset = 1;
            }
            lib = CharacterState_UpdateFidgetState(c);
        }
        // In the game a fidget names itself as its follow-up, which keeps the chain going; in the
        // front end there is no follow-up.
        CharacterState_AddSKABlendData(c, reset, lib, kSKATime_Current, kSKATime_ClipStart, kSKATime_AfterChannels,
                                       blend, &SKABlend_Linear, 1, FrontEnd() ? 0 : kCharAnimState_Fidget,
                                       kSKATime_AfterChannels, nullptr);
        // The next fidget is requested while this one still has 0.6 s to run. A window from 10.0
        // to 14.0 makes it due at 13.4.
        if (c->bodyTime.ownerWord != 0) c->bodyTime.ownerValue -= 0.6f;
        break;
    }
    case kCharAnimState_Swing:
        // Leaves the fidget a further 0.25 s, so that the swing, which starts at the present time,
        // overlaps it instead of cutting it off.
        if (current == kCharAnimState_Fidget) c->bodyBlender.ClampT1(&t, t.current + 0.25f);
        if (current == kCharAnimState_FollowThrough && CrAS_FE_InCrAS()) {
            CharacterState_AddSKABlendData(c, 0, kSKAState_PreHit, 0.0f, kSKATime_ProfileStart, kSKATime_SwingRelease,
                                           0.0f, &SKABlend_Linear, 1, 0, kSKATime_AfterChannels, nullptr);
        } else {
            CharacterState_AddSKABlendData(c, current != kCharAnimState_Fidget, kSKAState_Swing, kSKATime_Current,
                                           kSKATime_ProfileStart, kSKATime_ProfileEnd, 0.0f, &SKABlend_Linear, 1, 0,
                                           kSKATime_AfterChannels, nullptr);
        }
        // Has to come after the body clip is added, since a tied face clip stores a follow-up of
        // its own, which would later replace the swing face requested below.
        c->faceTime.ownerWord = 0;
        if (InGame()) CharacterState_SetMTAState(c, kCharFaceState_Swing);
        break;
    case kCharAnimState_FollowThrough:
        // SwingDone and the swing can leave time running backwards; the window added below lies
        // ahead of the present time.
        t.flags &= ~kSKATimeBackwards;
        // Ends the running channels here, where the window of the follow-through begins.
        c->bodyBlender.ClampT1(&t, t.current);
        CharacterState_AddSKABlendData(c, current != kCharAnimState_Swing,
                                       CrAS_FE_InCrAS() ? kSKAState_PreHit : kSKAState_Swing,
                                       kSKATime_Current, kSKATime_SwingClip, kSKATime_AfterChannels, 0.0f,
                                       &SKABlend_Linear, 1, kCharAnimState_SwingDone, kSKATime_AfterChannels, nullptr);
        break;
    case kCharAnimState_SwingDone:
        // No clip is added: the timeline itself is run backwards from the present time to 0, so
        // what has been played is retraced. The old follow-up is dropped because its time belongs
        // to forward play.
        t.flags = (t.flags & ~kSKATimePaused) | kSKATimeBackwards;
        t.start = 0.0f;
        t.end = t.current;
        t.ownerWord = 0;
        if (InGame() && IsPlayer(c)) Raise(c, EVENTID_SwingDone);
        break;
    case kCharAnimState_ShotReaction: {
        // Set before a clip is looked up, because the lookup goes by animEmotion.
        c->animEmotion = LibEmotionFromGame(c);
        const int32_t e = Emotion_GetAnimationType(c->playerNumber);
        const int32_t lib = !GenderOverride(c) && (e == 8 || e == 9) ? kSKAState_PuttTimed : kSKAState_ShotReaction;
        // A putt reaction coming from states 8, 9 or 15 joins on without a reset, so the pose runs
        // on from the stroke.
        if (Putter(c) && (current == 8 || current == 9 || current == 15)) {
            c->bodyBlender.ClampT1(&t, t.current);
            CharacterState_AddSKABlendData(c, 0, lib, kSKATime_Current, kSKATime_ClipStart, kSKATime_AfterChannels, 0.0f,
                                           &SKABlend_Linear, 1, 0, kSKATime_AfterChannels, nullptr);
            // The new window begins at the old time, so this small step puts the present time just
            // inside it.
            t.current += 0.0001f;
        } else {
            Play(c, 1, kSKAState_ShotReaction, 0, kSKATime_Current);
        }
        break;
    }
    case kCharAnimState_BallDrop:
        Play(c, 1, kSKAState_BallDrop, 0);
        Character_PlaceFeetOnGround(c);
        break;
    case kCharAnimState_TapIn: CharacterState_SetTapInState(c); break;
    case kCharAnimState_RemoveBall:
        c->animEmotion = LibEmotionFromGame(c);
        Play(c, 1, kSKAState_RemoveBall, 0);
        break;
    case kCharAnimState_InActivity: {
        // The shot type is part of the clip lookup. It is swapped for that lookup and put back
        // afterwards, so later lookups see the character's own value.
        const int32_t kept = c->animShotType;
        c->animShotType = FreshBall(c) ? 6 : 0;
        Play(c, 1, kSKAState_InActivity, kCharAnimState_SwingDone, kSKATime_Current);
        c->animShotType = kept;
        break;
    }
    case kCharAnimState_KorvoVision:
        Play(c, 1, kSKAState_KorvoVision, 0);
        Character_PlaceFeetOnGround(c);
        break;
    default:
        // "CharacterState_UpdateState: unknown animation state!" is a debug line; the state still becomes
        // current.
        break;
    }
    // Must follow the switch, which updates lastBodyLibState.
    ApplyIK(c, target);
    c->animStateWords[0] &= ~kPending;
    c->animStateWords[2] = target;
    // Once some other body clip has been chosen, the marks of an inactivity fidget no longer
    // apply.
    if (c->lastBodyLibState != kSKAState_Fidget_Inactivity) {
        c->fidgetBytes[1] = 0;
        c->flags &= ~kFlagInactivityFidget;
    }
}

// ---- fidgets and the tap-in ---------------------------------------------------------------------------

int32_t CharacterState_UpdateFidgetState(TCharacter* c) {
    if (!c) return kSKAState_Fidget_Ambient;
    // Outside hole play, with swing style 3 on a lie of 0, or under a gender override, the cycle
    // is skipped and its counters stay as they are.
    if (gg.mode != kModePlayHole || (FreshBall(c) && GLOBALS_GetSwingStyleOfPlayer(c->playerNumber) == 3) ||
        GenderOverride(c))
        return kSKAState_Fidget_Ambient;
    // Arriving from another state starts the cycle from the beginning, whatever the counters held.
    if (c->animStateWords[2] != kCharAnimState_Fidget) {
        RestartFidgets(c);
        return kSKAState_Fidget_Ambient;
    }
    if (FrontEnd()) return kSKAState_Swing;
    // Read as signed, so a byte of 128 or more does not count as a long countdown.
    if (int8_t(c->fidgetCounter) > 0) {
        if (--c->fidgetCounter == 0) {
            // Marks the idle step as done; the next call goes on to the inactivity step below.
            c->fidgetBytes[0] = 1;
            return kSKAState_Fidget_Idle;
        }
        return kSKAState_Fidget_Ambient;
    }
    if (c->fidgetBytes[0]) {
        // The inactivity step waits for this value to be exactly 0. With fidgetBytes[0] at 1 the
        // decrement reaches 0 and the lookup below is tried.
        if (c->ballInStance[0] == 0.0f) {
            if (--c->fidgetBytes[0] > 0) return kSKAState_Fidget_Idle;
            // The inactivity fidget is used only if the library has that state and finds a list
            // without falling back. Club 1 is looked up as club 0. If nothing fits, the cycle
            // starts again.
            auto* lib = static_cast<TSKALibrary*>(c->animLibrary);
            int32_t count = 0, first = 0;
            uint32_t fallback = 0;
            SKAWord32* mask = nullptr;
            if (lib && lib->StateNode(kSKAState_Fidget_Inactivity) &&
                lib->GetAnimationList(kSKAState_Fidget_Inactivity, c->animEmotion, c->club == 1 ? 0 : c->club,
                                      c->animShotType, &count, &fallback, &mask, &first) &&
                fallback == 0) {
                c->fidgetBytes[1] = 1;
                return kSKAState_Fidget_Inactivity;
            }
            RestartFidgets(c);
            return kSKAState_Fidget_Ambient;
        }
        if (c->fidgetBytes[1]) {
            c->fidgetBytes[1] = 0;
            RestartFidgets(c);
        }
        // If the cycle was not restarted just above, fidgetBytes[0] is still set and the next
        // fidget tries the inactivity step again.
        return kSKAState_Fidget_Ambient;
    }
    RestartFidgets(c);
    return kSKAState_Fidget_Ambient;
}

void CharacterState_SetTapInState(TCharacter* c) {
    if (!c) return;
    // Results below 0, of 0, of 1 and above 1 select library emotions 6, 5, 0 and 2. The emotion
    // must be stored before Play, whose clip lookup uses it.
    const int32_t putt = GameAnalysis_IsPuttFor(c->playerNumber);
    c->animEmotion = putt < 0 ? kLibEmotionGreat : putt == 0 ? kLibEmotionPositive : putt == 1 ? kLibEmotionNeutral
                                                                                              : kLibEmotionNegative;
    Play(c, 1, kSKAState_PuttTap, kCharAnimState_SwingDone);
}

float Character_SwingTime(const TCharacter* c) {
    return c ? c->swingTime : 0.0f;
}
float Character_CustomSwingEnd(const TCharacter* c) {
    return c ? c->customSwingEnd : 0.0f;
}

// ---- blend data -------------------------------------------------------------------------------------

float SKABlend_CalculateBlendInfo(TCharacter* c, TSkeletonAnimation* clip, float startSel, float endSel, float now,
                                  float blend, TSKABlendInfo* info) {
    // A negative hold time means not set. The SwingClip start selector fills it in; otherwise it
    // becomes the clip's end further down.
    info->holdTime = -1.0f;
    info->blendDuration = blend;
    const float length = clip ? clip->length : 0.0f;
    const bool profile = HasProfile(clip);
    auto select = [&](float code, bool isEnd) -> float {
        // A clip without a swing profile is used whole: a start selector then reads 0 and an end
        // selector the clip's length.
        if (code == kSKATime_ProfileEnd) return profile ? ProfileTime(clip, 12) : (isEnd ? length : 0.0f);
        if (code == kSKATime_ProfileStart) return profile ? ProfileTime(clip, 8) : (isEnd ? length : 0.0f);
        if (code == kSKATime_SwingClip) {
            if (isEnd) return length;
            info->holdTime = TagTime(clip, 2, 0.0f);
            // Changes the body time as a side effect, pulling it back to the hold tag. The
            // selectors must therefore be resolved before the window start is worked out from the
            // current time.
            if (c->bodyTime.current > info->holdTime) c->bodyTime.current = info->holdTime;
            return Character_SwingTime(c);
        }
        if (code == kSKATime_SwingRelease) {
            if (!isEnd) {
                if (CrAS_UsingCrAS(c->playerNumber)) return Character_SwingTime(c);
                if (!profile) return 0.0f;
                // Halfway between the profile's end time and the type 2 tag: with 1.0 and 1.4 the
                // clip is entered at 1.2. A missing tag counts as 0.
                return 0.5f * (ProfileTime(clip, 12) + TagTime(clip, 2, 0.0f));
            }
            return Character_CustomSwingEnd(c) + 0.00001f;
        }
        if (code == kSKATime_AfterChannels || code == kSKATime_Current || code == kSKATime_ClipStart)
            return isEnd ? length : 0.0f;
        return code;  // a time in seconds
    };
    info->clipStart = select(startSel, false);
    info->clipEnd = select(endSel, true);
    if (info->holdTime < 0.0f) info->holdTime = info->clipEnd;
    // A negative blend overlaps the previous clip. If the last channel ends at 5.0 and the blend
    // is -0.2, the window starts at 4.8; playing the clip from 0.5 to 2.0 then ends it at 6.3.
    if (now == kSKATime_AfterChannels) info->windowStart = LatestChannelEnd(c->bodyBlender) + blend;
    else if (now == kSKATime_Current) info->windowStart = c->bodyTime.current + blend;
    else info->windowStart = now + blend;
    info->windowEnd = info->windowStart + (info->clipEnd - info->clipStart);
    return info->windowEnd - info->windowStart;
}

// Picks a clip, resets if asked, works out the window, stores the tags, adds the channel and sets
// the follow-up, in that order. Later steps use what earlier ones stored.
void CharacterState_AddSKABlendData(TCharacter* c, int32_t reset, int32_t libState, float now, float startSel,
                                    float endSel, float blend, SKABlendFunc fn, int32_t, int32_t followUp,
                                    float followUpTime, const char* name) {
    // An emotion of -1 blocks new clips; the call then changes nothing.
    if (!c || c->animEmotion == -1) return;
    if (!reset && (LowPool(gAnimMemPool_SKAChannel) || LowPool(gAnimMemPool_SKABlender) ||
                   LowPool(gAnimMemPool_SkeletonState) || LowPool(gAnimMemPool_MorphState)))
        reset = 1;
    // Stored before the lookup, so it names the library state asked for even when no clip is
    // found.
    c->lastBodyLibState = libState;
    c->flags &= ~kFlagSlopeRoot;
    // Keeps bits 0x818 of the flags. Bit 0x40 survives too if 0x2000 was set, while 0x2000 itself
    // is dropped.
    c->bodyTime.flags &= (c->bodyTime.flags & 0x2000u) ? 0x858u : 0x818u;

    TSkeletonAnimation* clip = nullptr;
    const bool reaction = libState == kSKAState_ShotReaction || libState == kSKAState_PuttTimed ||
                          libState == kSKAState_RemoveBall;
    // Clips already held come before a new lookup, so the follow-through continues the very clip
    // the swing used, and a repeated reaction or tap-in does not pick a different one.
    if (startSel == kSKATime_SwingClip && c->swingClip) clip = c->swingClip;
    else if (reaction && c->reactionClip) clip = c->reactionClip;
    else if (libState == kSKAState_PuttTap && c->tapInClip) clip = c->tapInClip;
    else {
        // A caller's name comes first; inside create-a-player a fixed swing clip per gender stands
        // in for a missing one. If the named clip is not found, the lookup is repeated without a
        // name.
        const char* lookup = name;
        if (!lookup && CrAS_FE_InCrAS()) lookup = c->gender == 1 ? "fdlcswng100" : "gdlcswng100";
        uint8_t streamed = 0;
        if (lookup) clip = Character_GetAnimation(c, libState, c->animEmotion, lookup, &streamed);
        if (!clip) clip = Character_GetAnimation(c, libState, c->animEmotion, nullptr, &streamed);
        // The swing is cut by its profile times, so a named clip without a profile is replaced by
        // the library's own choice.
        if (clip && libState == kSKAState_Swing && !HasProfile(clip))
            clip = Character_GetAnimation(c, libState, c->animEmotion, nullptr, &streamed);
    }
    if (!clip) return;
    if (reaction) c->reactionClip = clip;
    else if (libState == kSKAState_PuttTap) c->tapInClip = clip;
    // Applies to this one clip. A false result means the root was left alone, so the flag stays
    // clear.
    if (strncasecmp(clip->name, "gplptt12", sizeof clip->name) == 0 && StandOnSlope(c)) c->flags |= kFlagSlopeRoot;

    std::memcpy(c->lastBodyClipName, clip->name, 16);
    if (InGame()) Raise(c, EVENTID_NewAnimationPlayed, libState);
    // Remembered for the follow-through, which asks for it with kSKATime_SwingClip. Playing a clip
    // without a profile forgets it.
    c->swingClip = HasProfile(clip) ? clip : nullptr;
    if (Human(c)) Characer_SetClubParenting(c, clip);

    // Must come before the window is worked out, which reads the current time and the channels'
    // ends; after a reset both are 0.
    if (reset) {
        c->bodyTime.current = 0.0f;
        c->bodyBlender.ResetBlender(kAnimType_Skeleton, fn, 1);
        if (TSkeleton* s = c->skeleton)
            for (int32_t k = 0; k < 4; ++k)
                if (TDynamicChainS* ch = s->chains[k]) {
                    // The new pose may be far from the old one, so the chains start again from the
                    // skeleton instead of being dragged across the gap.
                    ch->reinit = 1;
                    for (int32_t b = 0; b < ch->numBones; ++b) DynBone_Init(&ch->bones[b], s, ch->bones[b].bone, ch->type);
                }
    }

    TSKABlendInfo info{};
    SKABlend_CalculateBlendInfo(c, clip, startSel, endSel, now, blend, &info);
    // Tags of the previous clip must not fire during this one, so the slots are emptied and their
    // times moved out of reach.
    for (TCharacterTag& tag : c->tags) {
        tag.active = 0;
        tag.time = kCharacterFar;
    }
    const SKATag* tags = clip->tags.get();
    for (int32_t i = 0; tags && i < clip->numTags; ++i) {
        const uint32_t type = tags[i].type;
        // Types 5-14 are passed over without a message; they get no slot here.
        if (type >= 5 && type <= 14) continue;
        // The type is the index into c->tags, so a larger one would write past the array.
        if (type >= uint32_t(kCharacterTags)) {
            Diag_Printf("character states: clip \"%.16s\" has a tag of type %u; only types below %d are kept\n",
                        clip->name, type, kCharacterTags);
            continue;
        }
        c->tags[type].active = 1;
        // Moves the tag from clip time to body time. A tag at 1.5 in a clip entered at 0.5, with a
        // window starting at 4.8, falls at 1.5 + 4.8 - 0.5 = 5.8.
        c->tags[type].time = tags[i].time + info.windowStart - info.clipStart;
    }

    TSKAChannel* ch = TSKAChannel::Create();
    if (!ch) return;
    // The channel's state has to be of the same type as the blender's; a blender without a state
    // is treated as a skeleton blender.
    ch->state = BlendState_New(BlendState_Type(c->bodyBlender.state) < 0 ? kAnimType_Skeleton
                                                                         : BlendState_Type(c->bodyBlender.state));
    ch->clip = clip;
    // Makes room before adding, since a full blender has no place for another channel.
    c->bodyBlender.ResetBlenderIfFull(fn, 1);
    c->bodyBlender.AddBlenderData(ch, c, &info, fn, 1);

    TSKATime& t = c->bodyTime;
    t.start = info.windowStart;
    t.end = info.windowEnd;
    t.flags &= ~kSKATimePaused;
    t.ownerWord = followUp;
    // By default the follow-up is due at the window's end; selectors or a time in seconds can move
    // it.
    float fu = info.windowEnd;
    if (followUpTime == kSKATime_Current) fu = t.current;
    else if (followUpTime == kSKATime_ClipStart) fu = info.windowStart;
    else if (followUpTime >= 0.0f) fu = followUpTime;
    // Brings the follow-up forward by the overlap, so a next clip with the same negative blend can
    // start on time. With a blend of -0.2 and a window ending at 6.3 it is due at 6.1.
    if (blend < 0.0f) fu += blend;
    t.ownerValue = fu;

    // The last argument is the body time left to run plus the blend; without a reset, older face
    // channels are clamped that far ahead.
    if (TMTAnimation* face = clip->morph.get())
        CharacterState_TriggerTiedMTA(c, face, reset, blend + (info.windowEnd - t.current));
    else
        CharacterState_TriggerTiedMTA(c, nullptr, reset, 0.0f);
}

// ---- face states ------------------------------------------------------------------------------------

void CharacterState_SetMTAState(TCharacter* c, int32_t state) {
    // As for the body, asking for the stored target again does nothing.
    if (!c || state == c->morphAnimState[1]) return;
    c->morphAnimState[1] = state;
    c->morphAnimState[0] |= kPending;
}

void CharacterState_UpdateMTAState(TCharacter* c) {
    if (!c) return;
    TSKATime& t = c->faceTime;
    // Unlike the body, a face follow-up that is due replaces a request still waiting.
    if (t.ownerWord != 0 && t.current >= t.ownerValue) {
        c->morphAnimState[1] = t.ownerWord;
        c->morphAnimState[0] |= kPending;
        t.ownerWord = 0;
    }
    if (!(c->morphAnimState[0] & kPending)) return;
    if (c->morphAnimState[1] == kCharFaceState_TiedEnded) {
        t.ownerWord = 0;
        // The event goes out once per ending and during hole play only. The current state is
        // stored first, so a handler already sees the ended state and later updates do not raise
        // it again.
        if (gg.mode == kModePlayHole && c->morphAnimState[2] != kCharFaceState_TiedEnded) {
            c->morphAnimState[2] = kCharFaceState_TiedEnded;
            Raise(c, EVENTID_PlayerEmotionUpdated);
        }
        c->morphAnimState[2] = kCharFaceState_TiedEnded;
        return;  // pending stays: the emotion event's handler sets the next face state
    }
    // No clip is started here; the update just records that the requested face state is now
    // current.
    c->morphAnimState[2] = c->morphAnimState[1];
    c->morphAnimState[0] &= ~kPending;
}

void CharacterState_ResetMTAState(TCharacter* c, int32_t reset) {
    if (!c) return;
    c->morphAnimState[0] = c->morphAnimState[1] = c->morphAnimState[2] = 0;
    // A follow-up left in place would request its state again after the reset.
    c->faceTime.ownerWord = 0;
    if (reset) c->faceBlender.ResetBlender(kAnimType_Morph, &SKABlend_Linear, 1);
    // In the front end a golfer with body sliders whose face presets were not just reset takes the current
    // profile's 72 slider values again (the prop models 23 and 24 excepted). The preset global-scaling
    // value that would be stored first has no place in the profile's record and nothing reads it back.
    if (gg.mode == GAMEMODE_FERUN && c->sliders && c->model != 23 && c->model != 24 && !ResetFantasyPresets())
        if (UserInfo* user = GetCurrentUserInfo())
            if (const CrAPInfo_t* crap = user->GetCrAPInfo())
                CharSlider_UpdateCharacterBasedOnSliderValues(c->sliders, c->skeleton, c->skins, CrAPInfo_t::kNumSliders,
                                                              crap->sliders, &c->faceBlender);
}

void CharacterState_AddMTABlendData(TCharacter* c, TMTAnimation* clip, int32_t reset, float now, float startSel,
                                    float endSel, float blend, SKABlendFunc fn, int32_t, int32_t followUp,
                                    float followUpTime) {
    if (!c || !clip) return;
    // Comes before the window calculation, which uses the face time and the face channels' ends.
    if (reset) {
        c->faceTime.current = 0.0f;
        c->faceBlender.ResetBlender(kAnimType_Morph, fn, 1);
    }
    const float length = clip->length;
    TSKABlendInfo info{};
    info.blendDuration = blend;
    // Swing selectors have no meaning for a face clip: a negative start means 0 and a negative end
    // the clip's full length.
    info.clipStart = startSel >= 0.0f ? startSel : 0.0f;
    info.clipEnd = endSel >= 0.0f ? endSel : length;
    info.holdTime = info.clipEnd;
    if (now == kSKATime_AfterChannels) info.windowStart = LatestChannelEnd(c->faceBlender) + blend;
    else if (now == kSKATime_Current) info.windowStart = c->faceTime.current + blend;
    else info.windowStart = now + blend;
    info.windowEnd = info.windowStart + (info.clipEnd - info.clipStart);
    TSKAChannel* ch = TSKAChannel::Create();
    if (!ch) return;
    ch->state = BlendState_New(kAnimType_Morph);
    ch->clip = clip;
    c->faceBlender.ResetBlenderIfFull(fn, 1);
    c->faceBlender.AddBlenderData(ch, c, &info, fn, 1);
    TSKATime& t = c->faceTime;
    t.start = info.windowStart;
    t.end = info.windowEnd;
    t.flags &= ~kSKATimePaused;
    t.ownerWord = followUp;
    float fu = info.windowEnd;
    if (followUpTime == kSKATime_Current) fu = t.current;
    else if (followUpTime == kSKATime_ClipStart) fu = info.windowStart;
    else if (followUpTime >= 0.0f) fu = followUpTime;
    // The same overlap rule as for body clips.
    if (blend < 0.0f) fu += blend;
    t.ownerValue = fu;
}

void CharacterState_TriggerTiedMTA(TCharacter* c, TMTAnimation* clip, int32_t reset, float time) {
    if (!c) return;
    if (!clip) {
        // The body clip brings no face data, so humans fall back on the default eyelids; starting
        // a tied face clip switches this off again.
        if (Human(c)) SKN_sUseEyeLidDefaultOverride = 1;
        return;
    }
    // Gives the older face channels a limit before the new clip is added, so the clamp does not
    // shorten the new one.
    if (!reset) c->faceBlender.ClampT1(&c->faceTime, c->faceTime.current + time);
    CharacterState_AddMTABlendData(c, clip, reset, kSKATime_Current, kSKATime_ClipStart, kSKATime_AfterChannels, 0.0f,
                                   &SKABlend_Linear, 1, kCharFaceState_TiedEnded, kSKATime_AfterChannels);
    // Written directly because the clip is already running. The pending bit makes the next
    // CharacterState_UpdateMTAState confirm the state.
    c->morphAnimState[1] = c->morphAnimState[2] = kCharFaceState_Tied;
    c->morphAnimState[0] |= kPending;
    // Fidgets hand over before they end, so the face must not wait for its full length. For a 4.0
    // s pair starting at 0, the body's follow-up is due at 3.4 and the face's at 3.45, which lets
    // the next fidget replace the face clip first.
    if (c->animStateWords[1] == kCharAnimState_Fidget || c->animStateWords[2] == kCharAnimState_Fidget)
        c->faceTime.ownerValue -= 0.55f;
    SKN_sUseEyeLidDefaultOverride = 0;
}

// ---- the cut-scene path -----------------------------------------------------------------------------

void CharacterState_UpdateSKAState_Cutscene(TCharacter* c) {
    CutsceneDatabase* db = Cutscene_Database();
    const CutsceneAnimRecord* r = Cutscene_CurrentRecord(db);
    if (!c || !r) return;
    // Audio priming and prefetching serve the whole scene, so one character does them, before its
    // own clip is looked up.
    const bool owner = c->playerNumber == Cutscene_OwnerPlayer(db);
    if (owner) {
        const TCharacter* p0 = gsCharacterSelection[0].character;
        CutscenePrimeAudio(db, p0 ? p0->gender : 0);
        CutscenePrefetchAnimations(db);
    }
    const char* name;
    // Player 1 takes the third name. Others of gender 1 take the second if it is filled in, and
    // the rest take the first.
    if (c->playerNumber == 1) name = r->names[2];
    else if (c->gender == 1 && r->names[1][0]) name = r->names[1];
    else name = r->names[0];
    // An empty name means the character has no part in this scene; a player's character is put to
    // sleep.
    if (!name[0]) {
        if (IsPlayer(c)) {
            c->flags |= kCharacterAsleep;
            if (GamePlayerManager* m = GamePlayerMgr()) m->GetNumPlayersAwake();
        }
    } else {
        // The record's names are 16 bytes and may fill them all, so the copy has one byte more for
        // the terminating zero.
        char clipName[17] = {};
        std::memcpy(clipName, name, 16);
        uint8_t streamed = 0;
        if (Character_GetAnimation(c, kSKAState_CutSceneNIS, c->animEmotion, clipName, &streamed))
            Play(c, 1, kSKAState_CutSceneNIS, kCharAnimState_AddressHold, kSKATime_AfterChannels, 0.0f, clipName);
        else
            CharacterState_SetSKAState(c, kCharAnimState_AddressHold);
    }
    if (owner) {
        Raise(c, EVENTID_NewAnimationPlayed, kSKAState_CutSceneNIS);
        // The talk lines start here, in step with the owner's clip. CutscenePrimeAudio has already
        // waited for them above.
        for (int32_t slot : {2, 1})
            if (gCutsceneTalkPrimed[slot]) Gaud_PlayPrimedTalky(slot, 1.0f);
    }
}

// Looks up the record's filled-in names for the human characters and drops the results; the calls
// are made for the loading they set off, ahead of use.
void CutscenePrefetchAnimations(CutsceneDatabase* db) {
    const CutsceneAnimRecord* r = Cutscene_CurrentRecord(db);
    if (!r) return;
    for (int32_t i = 0; i < 5; ++i) {
        TCharacter* c = gspCharacter[i];
        if (!c || !Human(c)) continue;
        for (const auto& n : r->names)
            if (n[0]) {
                char clipName[17] = {};
                std::memcpy(clipName, n, 16);
                uint8_t streamed = 0;
                Character_GetAnimation(c, kSKAState_CutSceneNIS, c->animEmotion, clipName, &streamed);
            }
    }
}

void CutsceneAudioStreamCallback(int32_t channel, int32_t reason, int32_t) {
    // Reason 1 ends the wait. The channel test also keeps the index inside the array.
    if (reason == 1 && (channel == 1 || channel == 2)) gCutsceneTalkWaiting[channel] = 0;
}

void CutscenePrimeAudio(CutsceneDatabase* db, int32_t gender) {
    gCutsceneTalkPrimed[1] = gCutsceneTalkPrimed[2] = 0;
    gCutsceneTalkWaiting[1] = gCutsceneTalkWaiting[2] = 0;
    const CutsceneAnimRecord* r = Cutscene_CurrentRecord(db);
    if (!r) return;
    // The first line falls back from talk[0] to talk[1]. The second takes talk[3] for gender 1
    // when there is one, otherwise talk[2]. Negative means no line.
    int32_t a = r->talk[0] >= 0 ? r->talk[0] : r->talk[1];
    int32_t b = gender == 1 && r->talk[3] >= 0 ? r->talk[3] : r->talk[2];
    // Gender 0 has its lines at fixed distances: an entry of 4 becomes 34 for the first line and
    // 64 for the second.
    if (a >= 0 && gender == 0) a += 30;
    if (b >= 0 && gender == 0) b += 60;
    // Indexed by slot, so the first line goes to slot 2 and the second to slot 1; entry 0 is a
    // filler.
    const int32_t lines[3] = {0, b, a};
    for (int32_t slot : {2, 1}) {
        if (lines[slot] < 0) continue;
        // Set before the call, because the callback may arrive while priming is still under way
        // and its clearing would then be overwritten.
        gCutsceneTalkWaiting[slot] = 1;
        // Only a line whose priming started is waited for: a refused prime would never call back.
        if (Gaud_PrimeTalky(24, uint16_t(lines[slot]), slot, &CutsceneAudioStreamCallback, 0)) {
            gCutsceneTalkPrimed[slot] = 1;
        } else {
            gCutsceneTalkWaiting[slot] = 0;
            Diag_Printf("character states: cut-scene talk line %d was not primed\n", lines[slot]);
        }
    }
    // Blocks until the callbacks have come, driving file and audio work by hand since nothing else
    // runs meanwhile. The limit of 100000 rounds keeps a callback that does not come from hanging
    // the game.
    for (int32_t guard = 0; (gCutsceneTalkWaiting[1] || gCutsceneTalkWaiting[2]) && guard < 100000; ++guard) {
        File_Update();
        Gaud_Cycle();
    }
}
