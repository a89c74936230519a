// The confidence model of a profile's golfer: how well each hole of each course has been played, how
// well each kind of shot usually turns out and how risky the coming shot is, and from these the
// confidence values the HUD shows. The record is saved inside the profile, so it is laid out field by
// field in big-endian order; a profile's bytes are the record itself. It also keeps the profile's
// training events: holes and kinds of shot that keep going badly.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/PhysicsBall.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

using PlayerNumber_t = int32_t;
using GM_CourseType_t = int32_t;
class ShotRiskCalculator;

constexpr int32_t kConfCourses = 19;
constexpr int32_t kConfHoles = 18;
constexpr int32_t kConfShotTypes = 6;
constexpr int32_t kConfBufferShots = 5;
constexpr int32_t kConfHoleEventType = 6;  // a training event for a whole hole
constexpr int32_t kTrainingEvents = 10;

// One stored shot: three points (start, middle, end) in tenths of a yard, x y z each; then the shot's
// type (bits 0-2), club (bits 3-7) and power (bits 8-15). A point whose x and z are 0 is empty.
struct ConfShotRecord {
    bes16 point[9];
    be16 info;

    int32_t Type() const { return info.get() & 7; }
    int32_t Club() const { return (info.get() >> 3) & 31; }
    int32_t Power() const { return info.get() >> 8; }
    void Set(int32_t type, int32_t club, int32_t power) {
        info = static_cast<uint16_t>((type & 7) | ((club & 31) << 3) | ((power & 255) << 8));
    }
};
static_assert(sizeof(ConfShotRecord) == 20);

// A hole word: bits 16-19 strokes (at most 15), bits 20-23 the score to par (signed, -7 to 7).
int32_t ConfHoleWordStrokes(uint32_t word);
int32_t ConfHoleWordScore(uint32_t word);
uint32_t ConfHoleWordWith(uint32_t word, int32_t strokes, int32_t score);

struct ConfHoleRecord {
    int8_t attempts;
    int8_t average;
    int8_t last[3];  // ring of the last hole scores to par
    int8_t worst;
    uint8_t pad6[2];
    ConfShotRecord bestShots[kConfBufferShots];
    be32 bestWord;
    int8_t ringIndex;  // 2 while empty, so the first score goes to slot 0
    uint8_t pad113[3];
};
static_assert(sizeof(ConfHoleRecord) == 116);

struct ConfShotTypeRecord {
    uint8_t unused;
    int8_t count;
    int8_t average;  // long-run average shot score
    int8_t last[5];
    int8_t ringIndex;  // 4 while empty
};
static_assert(sizeof(ConfShotTypeRecord) == 9);

// A practice situation: a hole (type 6) or a kind of shot that keeps going badly.
struct TrainingEvent {
    uint8_t course;
    uint8_t hole;
    uint8_t type;
    int8_t value;  // the hole score to par, or the shot score
    uint8_t state;  // 0 in use, nonzero free
    uint8_t pad5;
    bes16 position[3];  // the shot's start x 32; zero for a hole event

    static const int32_t s_min_pass_scores[kConfShotTypes];
    static const int32_t s_fail_scores[kConfShotTypes];

    // The localised description of the event, variant n mod 5, into dst (256 bytes, always terminated).
    void GetEventDescription(char* dst, int32_t n) const;
};
static_assert(sizeof(TrainingEvent) == 12);

struct TrainingEventManager {
    TrainingEvent events[kTrainingEvents];

    int32_t GetNumValidEvents() const;
    TrainingEvent* GetValidEventPtr(int32_t n);
    // The slot for a new event of this course, hole, type and value, or -1.
    int32_t GetFirstAvailableEvent(int32_t course, int32_t hole, int32_t type, int32_t value) const;
};
static_assert(sizeof(TrainingEventManager) == 120);

using ConfidenceStatType_t = int32_t;

struct Confidence {
    ConfHoleRecord holes[kConfCourses][kConfHoles];  // 0
    ConfShotTypeRecord shotTypes[kConfShotTypes];     // 39,672
    uint8_t pad39726[2];
    ConfShotRecord buffer[kConfBufferShots];  // 39,728: the current hole's shots
    be32 bufferWord;                          // 39,828
    int8_t bufferCount;                       // 39,832
    uint8_t pad39833[3];
    bes32 holeConfidence;   // 39,836
    bes32 shotConfidence;   // 39,840
    bes32 skillConfidence;  // 39,844
    bes32 riskConfidence;   // 39,848
    bes32 overallConfidence;  // 39,852
    uint8_t overallEnabled;   // 39,856
    uint8_t pad39857[3];
    be_ptr32<ShotRiskCalculator> calculator;  // 39,860: never meaningful in a saved image
    be32 unnamedWord;                          // 39,864
    TrainingEventManager training;             // 39,868
    uint8_t newTrainingEvent;                  // 39,988
    uint8_t pad39989[3];

    void Init();
    void UpdateShotConfidenceStats(Club_t club, ShotType_t shotType, uint8_t power, PlayerNumber_t player);
    void CommitScoreConfidenceBuffer(GM_CourseType_t course, int32_t hole, int32_t strokes, PlayerNumber_t player);
    int32_t CalculateShotScore(PlayerNumber_t player, ShotType_t shotType, Club_t club);
    int32_t ComputeHoleHistoryConfidence(GM_CourseType_t course, int32_t hole);
    int32_t ComputeShotTypeConfidence(ShotType_t shotType);
    int32_t ComputeRiskConfidence();
    int32_t ComputeOverallConfidence();
    void CheckAndAddTrainingEvent(GM_CourseType_t course, int32_t hole, int32_t type, int32_t value,
                                  PlayerNumber_t player);

    int32_t GetTotalRisk();
    int32_t GetRiskShotType();
    int32_t GetRiskClub();
    int32_t GetRiskLie();

    int32_t GetCurrHoleHistoryScore(int32_t index, int32_t lo, int32_t hi, int32_t asBar);
    int32_t GetHoleWorstScore(int32_t lo, int32_t hi, int32_t asBar);
    int32_t GetHoleBestScore(int32_t lo, int32_t hi, int32_t asBar);
    int32_t GetCurrShotTypeHistoryScore(int32_t index);
    int32_t FindLowestHoleScoreAttempt();
    int32_t FindLowestShotTypeAttempt();

    int32_t GetHoleStatNumStrokes(ConfidenceStatType_t type);
    int32_t GetShotStatShotType(int32_t shot, ConfidenceStatType_t type);
    int32_t GetShotStatClub(int32_t shot, ConfidenceStatType_t type);
    int32_t GetShotStatPower(int32_t shot, ConfidenceStatType_t type);
    const ConfShotRecord* GetShotPath(int32_t shot, ConfidenceStatType_t type);
    int32_t GetShotStatDistance(int32_t shot, ConfidenceStatType_t type);
    int32_t GetShotStatTotalDistance(int32_t lastShot, ConfidenceStatType_t type);

    // The hole record of a course 0-18 and hole 0-17, or null (ids 21 to 32 exist but keep no history).
    ConfHoleRecord* Hole(GM_CourseType_t course, int32_t hole);
    // The ball trace's store of a finished shot's path: the nine values go to the current buffer record
    // while fewer than five shots are in the buffer.
    void StoreShotPath(const int16_t values[9]);
};
static_assert(sizeof(Confidence) == 39992);
static_assert(offsetof(Confidence, shotTypes) == 39672);
static_assert(offsetof(Confidence, buffer) == 39728);
static_assert(offsetof(Confidence, bufferCount) == 39832);
static_assert(offsetof(Confidence, holeConfidence) == 39836);
static_assert(offsetof(Confidence, overallConfidence) == 39852);
static_assert(offsetof(Confidence, overallEnabled) == 39856);
static_assert(offsetof(Confidence, calculator) == 39860);
static_assert(offsetof(Confidence, unnamedWord) == 39864);
static_assert(offsetof(Confidence, training) == 39868);
static_assert(offsetof(Confidence, newTrainingEvent) == 39988);

// The hole score to confidence, for a hole score s (clamped to -7..7) and par p (2 to 10 after clamping).
int32_t Confidence_ScoreToConfidence(int32_t s, int32_t p);
// Checks a saved confidence block before a profile takes it: ring indexes, buffer count and training
// events inside their ranges. Writes a diagnostic and answers false for a bad block.
bool Confidence_CheckImage(const uint8_t* bytes, size_t size);
