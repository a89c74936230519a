// The animation state machine of a golfer: game code asks for a body state (and a face state); once a
// frame the update picks the state's clip from the character's library and adds it to the body blender
// with its timing, follow-up states chain clips, and the fidget cycle, the tap-in, the tied facial clip
// and the cut-scene path live here too.
#pragma once

#include <cstdint>

#include "anim/SKABlender.h"

struct TCharacter;
struct TSkeletonAnimation;
struct TMTAnimation;

enum CharacterAnimStateE : int32_t {
    kCharAnimState_None = 0,
    kCharAnimState_CutScene = 1,
    kCharAnimState_PreHit = 2,
    kCharAnimState_AddressHold = 3,
    kCharAnimState_NeutralToAddress = 4,
    kCharAnimState_Fidget = 6,
    kCharAnimState_Swing = 7,
    kCharAnimState_FollowThrough = 8,
    kCharAnimState_SwingDone = 9,
    kCharAnimState_ShotReaction = 10,
    kCharAnimState_BallDrop = 11,
    kCharAnimState_TapIn = 12,
    kCharAnimState_RemoveBall = 13,
    kCharAnimState_InActivity = 15,
    kCharAnimState_KorvoVision = 16,
    kCharAnimState_Count = 17,
};

// Face states.
enum : int32_t {
    kCharFaceState_None = 0,
    kCharFaceState_Swing = 1,
    kCharFaceState_Tied = 4,
    kCharFaceState_TiedEnded = 5,
};

// Timing codes accepted instead of a time by the blend-data calls.
constexpr float kSKATime_AfterChannels = -10000.0f;
constexpr float kSKATime_Current = -20000.0f;
constexpr float kSKATime_ClipStart = -30000.0f;
constexpr float kSKATime_ProfileEnd = -40000.0f;
constexpr float kSKATime_ProfileStart = -50000.0f;
constexpr float kSKATime_SwingClip = -70000.0f;
constexpr float kSKATime_SwingRelease = -90000.0f;

// The swing clip times kept on the character (see TCharacter::swingTime and customSwingEnd); 0 for null.
float Character_SwingTime(const TCharacter* character);
float Character_CustomSwingEnd(const TCharacter* character);

// Library emotion index of each game emotion (0..9).
extern const int32_t gGameEmotionToLibEmotion[10];

// The character's body-state words: word 0 bit 0 pending, word 1 target, word 2 current; face the same.
void CharacterState_SetSKAState(TCharacter* character, int32_t state);
int32_t CharacterState_GetTargetSKAState(const TCharacter* character);
int32_t CharacterState_GetCurrentSKAState(const TCharacter* character);
void CharacterState_ResetSKAState(TCharacter* character);
void CharacterState_UpdateSKAState(TCharacter* character);
void CharacterState_SetMTAState(TCharacter* character, int32_t state);
void CharacterState_UpdateMTAState(TCharacter* character);
void CharacterState_ResetMTAState(TCharacter* character, int32_t reset);

void CharacterState_AddSKABlendData(TCharacter* character, int32_t reset, int32_t libraryState, float now,
                                    float startSelector, float endSelector, float blendDuration, SKABlendFunc fn,
                                    int32_t loop, int32_t followUpState, float followUpTime, const char* clipName);
void CharacterState_AddMTABlendData(TCharacter* character, TMTAnimation* clip, int32_t reset, float now,
                                    float startSelector, float endSelector, float blendDuration, SKABlendFunc fn,
                                    int32_t loop, int32_t followUpState, float followUpTime);
// The blended span (end - start in blender time); `info` receives the clip range, hold time, window and
// blend duration.
float SKABlend_CalculateBlendInfo(TCharacter* character, TSkeletonAnimation* clip, float startSelector,
                                  float endSelector, float now, float blendDuration, TSKABlendInfo* info);

void CharacterState_TriggerTiedMTA(TCharacter* character, TMTAnimation* clip, int32_t reset, float time);
void CharacterState_SetTapInState(TCharacter* character);
int32_t CharacterState_UpdateFidgetState(TCharacter* character);
void CharacterState_UpdateSKAState_Cutscene(TCharacter* character);

// The cut-scene's current record as far as the animation states read it: the clip names (male,
// female, player 1) and the four talk lines (-1 none).
struct CutsceneAnimRecord {
    char names[3][16];
    int32_t talk[4];
};
class CutSceneDBManager;
using CutsceneDatabase = CutSceneDBManager;
void CutscenePrefetchAnimations(CutsceneDatabase* database);
void CutscenePrimeAudio(CutsceneDatabase* database, int32_t gender);
void CutsceneAudioStreamCallback(int32_t channel, int32_t reason, int32_t value);
// Which talk lines were primed and may be started (channel 2: line A, channel 1: line B), and which are
// still waiting for their prime.
extern uint8_t gCutsceneTalkPrimed[3];
extern uint8_t gCutsceneTalkWaiting[3];
