// The per-course environment of a round: the current course's environment record ("ENV "), the cloud
// layers ("WCL "), the sky domes by time of day and weather ("SKYD") and the table that picks a sky for a
// course, season and hour ("CTOD"); also the full-screen tint pulse and flash and the weather cloud type.
#pragma once

#include <cstdint>

#include "graphics/Object3D.h"

struct TStreamData;

constexpr uint32_t kEnvRecordSize = 4496;
constexpr uint32_t kCloudLayerRecordSize = 10;
constexpr int32_t kTimeSkySlots = 10;  // sub-ids 11001 to 11010
constexpr int32_t kRainSkySlots = 3;   // sub-ids 12001 to 12003

// One "CTOD" record (32 bytes, big-endian).
struct _TOD_CourseTimes {
    uint8_t courseId[4];
    uint8_t season[4];
    int8_t skyByHour[10];  // sky number 1 to 10 per hour slot
    uint8_t reserved[14];
};
static_assert(sizeof(_TOD_CourseTimes) == 32);

struct SkyDome {
    TObjectS* object;
    uint8_t* data;  // the copied chunk data the object is built over
};

struct EnvFX_CloudLayers {
    int32_t count;
    uint8_t* records;  // count x 10 bytes
    static void RenderCloudLayers(float* override);
};

class EnvironmentEffectManager {
public:
    EnvironmentEffectManager();
    ~EnvironmentEffectManager();

    static void RegisterStreamClients();
    static void UnregisterStreamClients();
    static void StreamCallback(TStreamData* chunk);
    static void CloudStreamCallback(TStreamData* chunk);
    static void SkyDataStreamCallback(TStreamData* chunk);
    static void CourseTimesStreamCallback(TStreamData* chunk);

    void InitForHole();
    void CloseAfterHole();
    void SetTimeOfDay(int8_t hour, uint8_t raining);
    static void SetWeatherCloudType(int32_t type);
    static bool IgnoreCloudLayers();
    static void StartFullScreenTintPulse(const float* rgba, int8_t steps);
    static void FullScreenTintFlash(const float* rgba);
    static void StopFullScreenTintPulse();
    static void UpdateFullScreenTint();
    static int32_t GetCourseTimeToEnvFXID(const _TOD_CourseTimes* times, int32_t count, int32_t hour);

    uint8_t* envRecord = nullptr;  // the current course's 4496-byte record, or null
    _TOD_CourseTimes* courseTimes = nullptr;
    int32_t courseTimeCount = 0;
    SkyDome** timeSkies = nullptr;  // 10 slots
    SkyDome** rainSkies = nullptr;  // 3 slots
    EnvFX_CloudLayers* cloudLayers = nullptr;
    uint32_t words[2] = {};
};

EnvironmentEffectManager* GetCurrentEnvironmentEffectManager();
extern EnvironmentEffectManager* envEffInstance;
// The sky dome chosen for the current hole, or null.
extern SkyDome* pCurSkyDome;

// Tint state.
extern float gFullScreenTintColor[4];
extern float gFullScreenTintColorMax[4];
extern float gFullScreenTintIncr[3];
extern float gFullScreenTintDir;
extern int8_t gFullScreenTintSteps;
extern uint8_t gFullScreenTintPulse;
extern uint8_t gFullScreenTintFlash;
extern int32_t gCurrentCloudType;
extern const int32_t gNormalTimesOfDay[10];

// The hole loader's calls.
void EnvironmentEffectManager_InitForHole();
void EnvironmentEffectManager_CloseAfterHole();
