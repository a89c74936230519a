// The shot replay: at every live human impact a replay moment is captured (a new random seed, the
// player's record image, the course situation, wind and course conditions, spin, and during the flight
// the taunt wind per frame); playing it restores the player and reseeds the random stream so the shot
// runs again with the same outcome. The moment is also the body of a replay save, so its layout is a
// fixed big-endian record. The replay manager keeps copies of the user record, the records block of gg
// and the in-round message counters, so watching a replay leaves the player's records as they were.
#pragma once

#include <cstddef>
#include <cstdint>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "platform/base/Endian.h"

using PlayerNumber_t = int32_t;

constexpr int32_t kReplayTauntFrames = 500;
constexpr uint32_t kReplayPlayerImageSize = 4352;

struct REPLAY_MOMENT_t {
    be32 seed;                               // 0
    uint8_t unwritten4[4];                   // 4
    uint8_t player[kReplayPlayerImageSize];  // 8: the player record image (4,344 bytes, then zero)
    bes32 course;                            // 4360
    bes16 hole;                              // 4364
    uint8_t tee;                             // 4366
    uint8_t flag;                            // 4367
    bef32 spin1, spin2;                      // 4368
    uint8_t valid;                           // 4376
    uint8_t unwritten4377;
    bes16 courseSetting;                                                  // 4378
    bes16 weather;                                                        // 4380, intensity x 100
    bes16 windDirection;                                                  // 4382
    bef32 greenSpeed, fairwaySpeed, roughLength, treeDensity, sandSpeed;  // 4384
    bes16 strokes;                                                        // 4404
    uint8_t unwritten4406[2];
    bef32 greenBounceOffset, fairwayBounceOffset;  // 4408
    uint8_t specialCourse;                         // 4416
    uint8_t proofing;                              // 4417
    uint8_t unwritten4418[31];
    uint8_t expert;       // 4449
    int8_t timeOfDay[2];  // 4450: hour, minute
    uint8_t season;       // 4452
    uint8_t unwritten4453[3];
    bef32 windSpeed;                   // 4456
    bef32 greenHardness;               // 4460
    bes32 mode;                        // 4464
    bef32 ringScale;                   // 4468
    be32 ballFlags;                    // 4472
    be32 captureFrame;                 // 4476
    be32 replayStartFrame;             // 4480
    bef32 tauntA[kReplayTauntFrames];  // 4484
    bef32 tauntB[kReplayTauntFrames];  // 6484
    uint8_t unwritten8484[4];
};
static_assert(sizeof(REPLAY_MOMENT_t) == 8488);
static_assert(offsetof(REPLAY_MOMENT_t, course) == 4360);
static_assert(offsetof(REPLAY_MOMENT_t, valid) == 4376);
static_assert(offsetof(REPLAY_MOMENT_t, strokes) == 4404);
static_assert(offsetof(REPLAY_MOMENT_t, expert) == 4449);
static_assert(offsetof(REPLAY_MOMENT_t, windSpeed) == 4456);
static_assert(offsetof(REPLAY_MOMENT_t, tauntA) == 4484);
static_assert(offsetof(REPLAY_MOMENT_t, tauntB) == 6484);

// Fields inside the moment's player image, counted from the moment's start.
constexpr uint32_t kReplayGolferOffset = 16;
constexpr uint32_t kReplayUserNameOffset = 82;
constexpr uint32_t kReplayControllerOffset = 672;

extern REPLAY_MOMENT_t currentReplayMoment;
// The 20 counters of queued in-round messages a replay moment keeps, in its record's order: the message
// queues' counts of kinds 0-14, 26, 27 and 28, and two slots that name no queue.
extern int32_t* const gReplayMessageCounters[20];

constexpr int32_t kReplayCounters = 20;
struct REPLAY_MANAGER_t {
    UserInfo user;  // its season buffer is allocated beside the manager
    uint8_t records[kRecordsSize];
    int32_t counters[kReplayCounters];
    uint8_t pending;
};
static_assert(sizeof(REPLAY_MANAGER_t) == 21448);
extern REPLAY_MANAGER_t* gReplayMgr;

void REPLAY_InitModule();
void REPLAY_CloseModule();
void REPLAY_Init();
void REPLAY_CaptureMoment(PlayerNumber_t player, REPLAY_MOMENT_t& moment);
void REPLAY_Save(PlayerNumber_t player);
void REPLAY_SaveSpin(PlayerNumber_t player, float a, float b);
void REPLAY_Play(PlayerNumber_t player);
void REPLAY_Stop();
// Marks the replay recorder as recording a live shot (the manager's pending byte; Simulate's exit clears
// it outside a replay). Nothing without a manager.
void REPLAY_Record();
void REPLAY_Restore(PlayerNumber_t player);
void REPLAY_ChooseUser();

// Checks a moment from storage before any field is used: valid 0 or 1, golfer 0-68, controller 0-9,
// tee and flag 0-3, hole 0-17, wind direction 0-7, season 0-3, course below the course table's count
// when one is loaded, every float finite. Each failing field is named in a diagnostic; false when any
// fails.
bool REPLAY_CheckMoment(const REPLAY_MOMENT_t& moment);

// The taunt wind of one flight frame. While a replay runs: true, with the recorded sums of the frame
// (0 past the 500th frame or without a valid moment). Otherwise false.
bool REPLAY_PlayTauntWind(float* a, float* b);
// With no replay running and a valid moment, records the live sums of this frame; false when the frame
// lies past the 500 recorded ones (the live taunt is then not applied), true otherwise.
bool REPLAY_RecordTauntWind(float a, float b);
