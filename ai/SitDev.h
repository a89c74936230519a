// Situation development: the commentary reactions of the AI subsystem.
#pragma once

#include <cstdint>

// The line id of the pending fly-by commentary reaction in language 1; -1 in every other language.
// INTERIM: reactions are not built; the answer is -1 until they are (tests set the pending id).
int32_t SitDev_GetDelayedFlyByID();
// INTERIM: stands in for the reaction code that queues a fly-by line.
void SitDev_InterimSetDelayedFlyByID(int32_t id);

// INTERIM: the situational reactions are not built: queued situations, the ball-hit time and the
// animation state are only recorded (ai/HubInterim.h).
void SitDev_QueueEvent(int32_t player, int32_t kind, int32_t situation);
void SitDev_SetBallHitTime(const struct PhysicsBall_t* ball);
void SitDev_SetAnimationState(int32_t player, int32_t state);
