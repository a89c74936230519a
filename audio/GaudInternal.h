// Helpers shared by the game-audio files (not for other callers).
#pragma once

#include <cstdint>

#include "audio/Aud.h"

namespace gaud {

// The game's view of the world it plays in.
int32_t TopMode();   // gg.mode
int32_t ModeType();  // the game-mode type
bool FrontEndLike();
bool InGameMode();  // top-level mode other than 0, 1, 3 and 15
bool AllowEnvironmentSounds();
bool IsArcadeMode();
bool CommentaryDisabled();
bool CrowdsOn();
int32_t ViewOf(int32_t player);  // 0 or 1
int32_t SpecialSwingType(int32_t view);
void BallPosition(int32_t player, float* out);
// The club bone of the player's golfer skeleton (where the SWING emitter plays); the shot's start position
// while the golfer has no posed skeleton.
void ClubBonePosition(int32_t player, float* out);
// The item-specific value of the item the player's profile wears in club slot 45 to 49; -1 when the player
// has no profile, the slot is empty or the item is not in the catalogue.
int32_t EquippedItemValue(int32_t player, int32_t slot);

// Track operations on an emitter (all ignore handle 255).
bool TrackOn(uint8_t emitter, uint8_t track);
TPerf_S* Perf(uint8_t emitter, uint8_t track, float priority);
void On(uint8_t emitter, uint8_t track);
void Off(uint8_t emitter, uint8_t track);
void Var(uint8_t emitter, uint8_t track, uint8_t variation);
void Attn(uint8_t emitter, uint8_t track, float attenuation);
void Step(uint8_t emitter, uint8_t track, uint8_t step, uint8_t noRepeat);
void Request(uint8_t emitter, uint8_t track, int32_t mode, uint8_t playlist, uint16_t item);
void MoveTo(uint8_t emitter, const float* pos);
uint8_t AddNamed(const char* name, eAudPosType type, eAudPosMode mode, const float* pos,
                 TAudTrkCallback callback = nullptr);
void Delete(uint8_t& emitter);
// Stops a stream slot: a playing, unpaused slot fades out over 500 ms, any other stops at once.
void StopSlot(int32_t slot);
void CrowdOffAll();  // crowd tracks 2, 3, 4, 5, 0, 1 off
void AmbienceOffAll();
// Stops stream slots 2 and 1, then the music (leaving no stream context) or the ambience beds.
void StopStreamContext();
void Flush();
void StartNextTrack();

}  // namespace gaud
