// Each player's emotion (type and strength, the post-shot animation kind) and the suspense meter that
// grades a rolling ball's approach to the cup for the crowd.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
using PlayerEmotionPostShotAnimationType_e = int32_t;  // 0..9; 5 neutral

// Ball events the emotion follows.
enum BallEmotionEvent_e : int32_t {
    kBallEmotionHit = 0,
    kBallEmotionCollision = 1,
    kBallEmotionFirstBounce = 2,
    kBallEmotionTopOfArc = 3,
    kBallEmotionInHole = 4,
    kBallEmotionPending = 5,  // stored by the swing's start; the flight's first frame turns it into a hit
};

// Emotion types.
enum : int32_t { kEmotionPositive = 0, kEmotionNegative = 1, kEmotionTension = 2, kEmotionNeutral = 4 };

struct PlayerEmotion_t {
    int32_t type;
    int32_t strength;
    int32_t animationType;
    int32_t predictedType;
    int32_t predictedStrength;
    int32_t predictedAnimationType;
    int32_t lastBallEvent;
    uint8_t meterActive;
    uint8_t meterFinished;
    uint8_t meterChanged;
    uint8_t arcBuildupOn;
    int32_t suspenseLevel;  // 0 closest .. 3; -1 reset
};
extern PlayerEmotion_t gEmotions[4];

// Suspense distances (yards).
constexpr float kSuspenseMinDistance = 0.0972222f;  // 3.5 inches
constexpr float kSuspenseMaxDistance = 9.3f;
constexpr float kTopOfArcBuildupDistance = 40.0f;

// Every call below ignores a player outside 0..3; the queries then answer -1, false or neutral values.
void Emotion_UpdatePlayerEmotion(PlayerNumber_t player);
void Emotion_PostBallEvent(PlayerNumber_t player, int32_t event);
void Emotion_PostShotUpdate(PlayerNumber_t player, int32_t predicted);
void Emotion_SetAnimationType(PlayerNumber_t player, PlayerEmotionPostShotAnimationType_e kind);
int32_t Emotion_GetEmotionType(PlayerNumber_t player);
int32_t Emotion_GetEmotionStrength(PlayerNumber_t player);
int32_t Emotion_GetPredictedEmotionAnimationType(PlayerNumber_t player);
// The current post-shot animation kind (the game emotion the animation states look clips up by).
int32_t Emotion_GetAnimationType(PlayerNumber_t player);
// The predicted post-shot animation kind that a situation's reaction chose.
void Emotion_SetPredictedAnimationType(PlayerNumber_t player, int32_t kind);
void Emotion_UpdateSuspenseMeter(PlayerNumber_t player);
// False with -1 while the meter is off. Finished: the grade (3 - level) and true. A new level: the grade
// once (the changed flag is cleared) and false. Otherwise -1 and false.
bool Emotion_GetSuspenseMeter(PlayerNumber_t player, int32_t* value);
void Emotion_ResetSuspenseMeter(PlayerNumber_t player);
// The swing's start: the meter reset, the record waiting for the flight's first frame.
void Emotion_BeginSwing(PlayerNumber_t player);
// The flight's first frame: a waiting record becomes a ball hit and is re-evaluated.
void Emotion_BeginFlight(PlayerNumber_t player);

// The rules of the re-evaluation, each writing the player's current type and strength.
void Emotion_PreShotEmotionUpdate(PlayerNumber_t player);
void Emotion_SwingEmotionUpdate(PlayerNumber_t player);
void Emotion_BallHitUpdate(PlayerNumber_t player);
void Emotion_BallBounceUpdate(PlayerNumber_t player);
void Emotion_BallTopOfArcUpdate(PlayerNumber_t player);
// All four records neutral, the meters reset (start of a run, tests).
void Emotion_ResetAll();

// The special-meter moments the emotions ask about: hud/GameEffects.h.
#include "hud/GameEffects.h"
