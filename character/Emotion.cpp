// Each player's emotion and the suspense meter (see character/Emotion.h).
#include "character/Emotion.h"

#include <cmath>

#include "ai/Event.h"
#include "ai/Expert.h"
#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "course/TerrainGameData.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "shot/MaterialTypes.h"

// One record per player, indexed directly by player number. Each holds a current and a predicted
// emotion, the last ball event and the suspense meter's state.
PlayerEmotion_t gEmotions[4];

namespace {

// Guards indexing into gEmotions: only players 0 to 3 pass, so a negative "no player" number is
// rejected as well.
bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }

// The flags choose which half is reset. Neutral is strength 0 with animation type 5; the last ball
// event and the meter fields are left alone.
void SetNeutral(PlayerEmotion_t& e, bool current, bool predicted) {
    if (current) {
        e.type = kEmotionNeutral;
        e.strength = 0;
        e.animationType = 5;
    }
    if (predicted) {
        e.predictedType = kEmotionNeutral;
        e.predictedStrength = 0;
        e.predictedAnimationType = 5;
    }
}

// Writes only the current type and strength, so the animation type and the predicted half keep
// their values. It doesn't check p; callers run Valid first.
void Set(PlayerNumber_t p, int32_t type, int32_t strength) {
    gEmotions[p].type = type;
    gEmotions[p].strength = strength;
}

// Ground-plane direction from a to b, normalised when it is not zero.
void GroundDirection(const float* a, const float* b, float* out) {
    // Only x and z count, so height differences don't affect the direction. Two equal points give
    // (0, 0), and any dot product with that is 0.
    out[0] = b[0] - a[0];
    out[1] = b[2] - a[2];
    const float len = std::sqrt(out[0] * out[0] + out[1] * out[1]);
    if (len > 0.0f) {
        out[0] /= len;
        out[1] /= len;
    }
}

}  // namespace

// ---- the rules --------------------------------------------------------------------------------------------

void Emotion_PreShotEmotionUpdate(PlayerNumber_t p) {
    if (!Valid(p)) return;
    const int32_t lie = GetGamePlayerCoreShotInfo(p)->ball.lie;
    int32_t strength = 0;
    // A lie that matches none of these branches keeps strength 0.
    if (lie >= 0 && lie <= 2) {
        strength = 1;
    } else if (lie >= 3 && lie <= 8) {
        strength = 2;
    } else if (lie == kLieGreen) {
        strength = 1;
        GameModeDriverManager* m = GMDriverMgr();
        if (GameModeDriver* d = m ? m->GetGameModeDriver() : nullptr) {
            // The win is asked first, so a putt that would both win and take the lead gets 3.
            // Without a mode driver the green stays at 1.
            if (d->IsPuttForWin(p)) strength = 3;
            else if (d->IsPuttForLead(p)) strength = 2;
        }
    } else if (lie == kLieFringe || lie == kLiePath) {
        strength = 1;
    }
    Set(p, kEmotionTension, strength);
}

void Emotion_SwingEmotionUpdate(PlayerNumber_t p) {
    if (!Valid(p)) return;
    if (GameEffects_IsScriptedTorrex(p)) {
        Set(p, kEmotionTension, 2);
        return;
    }
    const CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(p);
    const float dx = s->target[0] - s->startPosition[0], dz = s->target[2] - s->startPosition[2];
    const float d = std::sqrt(dx * dx + dz * dz);
    int32_t strength = 0;
    // The bands depend on the shot type: a distance of 15 gives 1 for type 0 but 0 for type 1, and
    // any other type gives 0. The limits are exclusive, so exactly 250 still gives 1.
    if (s->shotType == 1) strength = d > 250.0f ? 2 : d > 100.0f ? 1 : 0;
    else if (s->shotType == 0) strength = d > 20.0f ? 2 : d > 10.0f ? 1 : 0;
    Set(p, kEmotionTension, strength);
}

void Emotion_BallHitUpdate(PlayerNumber_t p) {
    if (!Valid(p)) return;
    const float ideal = EXPERT_ChooseStrength(p);
    const float actual = GetGamePlayer(p)->swing.swingPower;
    // Going past full power when nearly full power was wanted counts as a great hit. With ideal
    // 0.97 and actual 1.35 the difference of 0.38 would otherwise be graded negative.
    if (ideal > 0.95f && actual > 1.0f) {
        Set(p, kEmotionPositive, 2);
        return;
    }
    // Too hard and too soft are graded alike. An ideal of 0.6 hit at 0.85 is off by 0.25, which
    // lands in the neutral band.
    const float e = std::fabs(ideal - actual);
    if (e < 0.2f) Set(p, kEmotionPositive, 1);
    else if (e < 0.3f) Set(p, kEmotionNeutral, 0);
    else if (e < 0.4f) Set(p, kEmotionNegative, 1);
    else Set(p, kEmotionNegative, 2);
}

void Emotion_BallBounceUpdate(PlayerNumber_t p) {
    if (!Valid(p)) return;
    const int32_t material = GetGamePlayerCoreShotInfo(p)->ball.currentMaterial;
    // The material is range-checked before the lookup; one outside the table becomes -1 and falls
    // to the neutral default.
    const int32_t cls = material >= 0 && material < numMaterials ? int32_t(MaterialTypes::getLieID(material)) : -1;
    switch (cls) {
    // Strength 0 isn't the same as neutral here: Emotion_BallTopOfArcUpdate shifts a positive or
    // negative emotion but replaces a neutral one.
    case 5: Set(p, kEmotionNegative, 0); break;   // rough
    case 6: Set(p, kEmotionNegative, 1); break;   // sand
    case 3: Set(p, kEmotionPositive, 1); break;   // green
    case 11: Set(p, kEmotionNegative, 1); break;  // heavy rough
    case 4:                                       // fringe
    case 2: Set(p, kEmotionPositive, 0); break;   // fairway
    default: Set(p, kEmotionNeutral, 0); break;
    }
}

void Emotion_BallTopOfArcUpdate(PlayerNumber_t p) {
    if (!Valid(p)) return;
    const CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(p);
    float a[2], b[2];
    GroundDirection(s->startPosition, s->target, a);
    GroundDirection(s->startPosition, s->ball.position, b);
    // The cosine of the angle between the intended line and the ball's actual line: 0.9 is about
    // 26 degrees off, 0.8 about 37 and 0.7 about 46. A ball still at its start gives 0 and so
    // falls in the worst band.
    const float c = a[0] * b[0] + a[1] * b[1];
    PlayerEmotion_t& e = gEmotions[p];
    if (e.type == kEmotionPositive || e.type == kEmotionNegative) {
        const int32_t delta = c > 0.9f ? 1 : c > 0.8f ? 0 : c > 0.7f ? -1 : -2;
        int32_t s2 = e.strength + delta;
        if (s2 > 2) s2 = 2;
        // Dropping below zero crosses to the opposite type with the remainder as strength.
        // Positive 1 at cosine 0.6 becomes 1 - 2 = -1, stored as negative 1; a result of exactly 0
        // keeps its type.
        if (s2 < 0) {
            e.type = e.type == kEmotionPositive ? kEmotionNegative : kEmotionPositive;
            s2 = -s2;
        }
        e.strength = s2;
    } else if (c > 0.9f) {
        Set(p, kEmotionPositive, 0);
    } else if (c > 0.8f) {
        // left as it is
    } else if (c > 0.7f) {
        Set(p, kEmotionNegative, 0);
    } else {
        Set(p, kEmotionNegative, 1);
    }
}

// ---- re-evaluation and events -----------------------------------------------------------------------------

void Emotion_UpdatePlayerEmotion(PlayerNumber_t p) {
    if (!Valid(p)) return;
    PlayerEmotion_t& e = gEmotions[p];
    // Kept so that the event fires only when the type or strength really changes; a change of
    // animation type alone doesn't trigger it.
    const int32_t oldType = e.type, oldStrength = e.strength;
    switch (GOLFERSTATE_GetCurrentState(p)) {
    case GSTATE_PRE_SHOT:
    case GSTATE_SHOT_SETUP:
    case GSTATE_ZOOM:
    case GSTATE_ELEVATOR:
    case GSTATE_GREEN:
    case GSTATE_ELLIPSE_ORBIT: Emotion_PreShotEmotionUpdate(p); break;
    case GSTATE_SWING:
    case GSTATE_TAP_IN: Emotion_SwingEmotionUpdate(p); break;
    case GSTATE_SIMULATE:
        // During the simulation the last stored ball event picks the rule, so lastBallEvent must
        // be written before this function is called.
        switch (e.lastBallEvent) {
        case kBallEmotionHit: Emotion_BallHitUpdate(p); break;
        case kBallEmotionCollision: Set(p, kEmotionNegative, 1); break;
        case kBallEmotionFirstBounce: Emotion_BallBounceUpdate(p); break;
        case kBallEmotionTopOfArc: Emotion_BallTopOfArcUpdate(p); break;
        default: break;
        }
        break;
    // These states keep the emotion already stored, whereas any state not listed resets both
    // halves to neutral.
    case GSTATE_IN_THE_HOLE:
    case GSTATE_SHOW_YARDAGE:
    case GSTATE_REMOVE_BALL: break;
    default: SetNeutral(e, true, true); break;
    }
    if (e.type != oldType || e.strength != oldStrength)
        EVENT_Trigger(p, EVENTID_PlayerEmotionUpdated, nullptr, -1);
}

void Emotion_PostBallEvent(PlayerNumber_t p, int32_t event) {
    if (!Valid(p)) return;
    PlayerEmotion_t& e = gEmotions[p];
    const int32_t before = e.lastBallEvent;
    // A collision does not replace a first bounce already stored.
    if (!(event == kBallEmotionCollision && before == kBallEmotionFirstBounce)) e.lastBallEvent = event;
    // A repeated event isn't graded again, which matters because the top-of-arc rule adds to the
    // current strength and would count twice. In-hole and pending events are stored without
    // grading.
    if (event == kBallEmotionInHole || event == kBallEmotionPending || e.lastBallEvent == before) return;
    Emotion_UpdatePlayerEmotion(p);
}

void Emotion_BeginSwing(PlayerNumber_t p) {
    // Arms Emotion_BeginFlight, which acts only while the pending mark is still there.
    if (Valid(p)) gEmotions[p].lastBallEvent = kBallEmotionPending;
}

void Emotion_BeginFlight(PlayerNumber_t p) {
    // Grades the hit at most once per swing. If another event has replaced the pending mark, this
    // call does nothing.
    if (!Valid(p) || gEmotions[p].lastBallEvent != kBallEmotionPending) return;
    gEmotions[p].lastBallEvent = kBallEmotionHit;
    Emotion_UpdatePlayerEmotion(p);
}

void Emotion_PostShotUpdate(PlayerNumber_t p, int32_t predicted) {
    if (!Valid(p)) return;
    PlayerEmotion_t& e = gEmotions[p];
    GameManager* gm = GameMgr();
    if (gm->DEPRECATED_GetGameModeID() == 11) {
        SetNeutral(e, true, true);
        return;
    }
    GamePlayer* gp = GetGamePlayer(p);
    PhysicsBall_t* ball = predicted ? &gp->predictedBall : &gp->shot.ball;
    int32_t type = kEmotionNeutral, strength = 0, anim = 5;
    bool overLimit;
    if (predicted) {
        const int32_t hole = gm->GetGameData()->GetCurrentHoleIndex();
        const int32_t strokes = hole >= 0 && hole < 18 ? gp->hole.strokes[hole] : 0;
        // Asked with one stroke more than recorded: 7 on the card asks about 8. A ball predicted
        // to finish in the cup is never over the limit.
        overLimit = ball->lie != kLieInCup && GM_IsShotOverLimit(p, strokes + 1);
    } else {
        overLimit = gp->flagBytes[kFlagPickedUp] != 0;
    }
    GameModeBase* mode = gm->GetGameMode();
    // Tested first, so an out-of-bounds ball or exceeded limit wins over a pressure shot that came
    // off.
    if (GM_IsBallOOB(ball) || overLimit) {
        type = kEmotionNegative;
        strength = 3;
        anim = 4;
    } else if (GameEffects_IsTorrexActive() &&
               ((GameEffects_IsScriptedTorrex(p) && GameEffects_ScriptedTXDidIt(ball, p, false)) ||
                (mode && mode->HighPressureMomentDidIt(ball, p)))) {
        type = kEmotionPositive;
        strength = 3;
        anim = 2;
    }
    // The predicted half is written in both modes, so after a real result the two halves agree.
    // Unlike Emotion_UpdatePlayerEmotion, this triggers no event.
    e.predictedType = type;
    e.predictedStrength = strength;
    e.predictedAnimationType = anim;
    if (!predicted) {
        e.type = type;
        e.strength = strength;
        e.animationType = anim;
    }
}

void Emotion_SetAnimationType(PlayerNumber_t p, PlayerEmotionPostShotAnimationType_e kind) {
    if (!Valid(p)) return;
    GameManager* gm = GameMgr();
    GamePlayer* gp = GetGamePlayer(p);
    if (GameModeBase* mode = gm->GetGameMode()) {
        const int32_t hole = gm->GetGameData()->GetCurrentHoleIndex();
        if (hole >= 0 && hole < 18) {
            // Asked as before the holing stroke: the stroke count is lowered for the question only.
            --gp->hole.strokes[hole];
            const bool forWin = mode->IsPuttForWin(p);
            ++gp->hole.strokes[hole];
            // A holed putt for the win overrides whatever kind the caller asked for, and kind 2
            // then gives positive at strength 3.
            if (forWin && gp->shot.ball.lie == kLieInCup) kind = 2;
        }
    }
    PlayerEmotion_t& e = gEmotions[p];
    e.animationType = kind;
    // Kind 5 and values outside 0 to 7 leave the type as it was.
    if (kind >= 0 && kind <= 2) e.type = kEmotionPositive;
    else if (kind == 3 || kind == 4 || kind == 6 || kind == 7) e.type = kEmotionNegative;
    switch (kind) {
    case 0: e.strength = 1; break;
    case 1: e.strength = 2; break;
    case 2: e.strength = 3; break;
    case 5: e.strength = 0; break;
    default: break;
    }
    e.predictedType = e.type;
    e.predictedStrength = e.strength;
    e.predictedAnimationType = e.animationType;
}

void Emotion_SetPredictedAnimationType(PlayerNumber_t p, int32_t kind) {
    if (Valid(p)) gEmotions[p].predictedAnimationType = kind;
}

int32_t Emotion_GetEmotionType(PlayerNumber_t p) { return Valid(p) ? gEmotions[p].type : -1; }
int32_t Emotion_GetEmotionStrength(PlayerNumber_t p) { return Valid(p) ? gEmotions[p].strength : -1; }
int32_t Emotion_GetPredictedEmotionAnimationType(PlayerNumber_t p) {
    return Valid(p) ? gEmotions[p].predictedAnimationType : -1;
}
// An invalid player gets 5, the neutral animation, where the other getters return -1.
int32_t Emotion_GetAnimationType(PlayerNumber_t p) { return Valid(p) ? gEmotions[p].animationType : 5; }

// ---- the suspense meter -----------------------------------------------------------------------------------

void Emotion_ResetSuspenseMeter(PlayerNumber_t p) {
    if (!Valid(p)) return;
    PlayerEmotion_t& e = gEmotions[p];
    e.meterActive = e.meterFinished = e.meterChanged = e.arcBuildupOn = 0;
    // -1 means no level graded yet, so the first level found always counts as a change.
    e.suspenseLevel = -1;
}

void Emotion_UpdateSuspenseMeter(PlayerNumber_t p) {
    if (!Valid(p) || !Ter_gTerrainGameDataMgr.GetTGD()) return;
    PlayerEmotion_t& e = gEmotions[p];
    // Once finished, the meter stays frozen until Emotion_ResetSuspenseMeter runs.
    if (e.meterFinished) return;
    // Activity must be earned again on each update; every early return below leaves the meter
    // inactive.
    e.meterActive = 0;
    const PhysicsBall_t& ball = GetGamePlayerCoreShotInfo(p)->ball;
    const float d = ball.closestToCup;
    if (ball.motionState == kBallFlying) {
        // arcBuildupOn remembers the sound's state, so the start and stop calls are made only when
        // the distance crosses the limit, not on every update.
        if (d < kTopOfArcBuildupDistance && !e.arcBuildupOn) {
            Gaud_InitTopOfArcBuildup();
            e.arcBuildupOn = 1;
        } else if (d >= kTopOfArcBuildupDistance && e.arcBuildupOn) {
            Gaud_ExitTopOfArcBuildup();
            e.arcBuildupOn = 0;
        }
        return;
    }
    // The meter runs only for a ball moving on the ground within the distance window. The negated
    // comparisons also reject a distance that is not a number.
    if ((ball.motionState != kBallSlipping && ball.motionState != kBallRolling) || !(d > kSuspenseMinDistance) ||
        !(d < kSuspenseMaxDistance) || !(ball.shownSpeed > 0.0f))
        return;
    e.meterActive = 1;
    float cup[4];
    GameMgr()->GetGameData()->GetCupLocation(cup);
    const float ux = (cup[0] - ball.position[0]) / d, uz = (cup[2] - ball.position[2]) / d;
    const float* v = ball.velocity;
    const float speed = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A ball without velocity has no direction to judge; it is graded.
    const float dot = speed > 0.0f ? (ux * v[0] + uz * v[2]) / speed : 1.0f;
    const bool positive = e.predictedType == kEmotionPositive && e.predictedStrength >= 1;
    // 0.866 is the cosine of 30 degrees. A ball heading further off the cup than that ends the
    // meter, unless a good result is predicted. meterActive stays 1, so the final value can still
    // be read.
    if (dot < 0.866f && !positive) {
        e.meterFinished = 1;
        return;
    }
    int32_t level = d < 0.5f ? 0 : d < 2.0f ? 1 : d < 4.5f ? 2 : 3;
    if (level != e.suspenseLevel) {
        e.suspenseLevel = level;
        e.meterChanged = 1;
    }
}

bool Emotion_GetSuspenseMeter(PlayerNumber_t p, int32_t* value) {
    int32_t out = -1;
    bool result = false;
    if (Valid(p) && gEmotions[p].meterActive) {
        PlayerEmotion_t& e = gEmotions[p];
        // Turns the level round so that closer means higher: a ball at 1.2 has level 1 and reads
        // as 2. With no level graded it reads as 0.
        const int32_t v = e.suspenseLevel == -1 ? 0 : 3 - e.suspenseLevel;
        if (e.meterFinished) {
            out = v;
            result = true;
        } else if (e.meterChanged) {
            out = v;
            // Reading uses up the change, so a second read before the next change yields -1. This
            // happens even when value is null.
            e.meterChanged = 0;
        }
    }
    if (value) *value = out;
    return result;
}

void Emotion_ResetAll() {
    for (int32_t p = 0; p < 4; ++p) {
        // The clearing must come first, as it would wipe the non-zero starting values set below,
        // such as animation type 5 and level -1.
        gEmotions[p] = PlayerEmotion_t{};
        SetNeutral(gEmotions[p], true, true);
        gEmotions[p].lastBallEvent = kBallEmotionHit;
        Emotion_ResetSuspenseMeter(p);
    }
}

namespace {
// The records start neutral with their meters reset.
struct EmotionStart {
    // Runs during static initialisation. gEmotions is defined earlier in the same source file, so
    // it is already constructed by then.
    EmotionStart() { Emotion_ResetAll(); }
} sEmotionStart;
}  // namespace

