// The per-course environment: environment records, cloud layers, sky domes, the course-times table, the
// full-screen tint pulse and flash and the weather cloud type.
#include "course/EnvironmentEffectManager.h"
#include "course/Weather.h"

#include <cstring>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "game/CourseTable.h"
#include "game/GameState.h"
#include "graphics/ObjectLib.h"
#include "graphics/PostFx.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

// Keeps the environment data that a course streams in and drives a full-screen colour tint. Stream
// callbacks copy what they need from each chunk into the current manager, or into the hole's sky
// dome, and do nothing but free the chunk when there is no manager. While a hole loads, the
// course-times table turns course, season and hour into the one sky that is built. InitForHole
// then hands that sky to the terrain, and CloseAfterHole releases it. The tint is separate: its
// globals are set by the start and stop calls and stepped once per UpdateFullScreenTint.
EnvironmentEffectManager* envEffInstance = nullptr;
// The sky of the hole being played. SkyDataStreamCallback builds it, and CloseAfterHole frees it.
SkyDome* pCurSkyDome = nullptr;

float gFullScreenTintColor[4] = {};
// The peak each channel climbs back to during a pulse.
float gFullScreenTintColorMax[4] = {};
// The change per update for red, green and blue; the fourth component is not stepped.
float gFullScreenTintIncr[3] = {};
// Either 1 or -1, and shared by the three channels, so they rise and fall together.
float gFullScreenTintDir = 1.0f;
int8_t gFullScreenTintSteps = 0;
uint8_t gFullScreenTintPulse = 0;
// Marks a pulse that ends the first time it reaches black instead of repeating.
uint8_t gFullScreenTintFlash = 0;
int32_t gCurrentCloudType = -1;
// The last hour covered by each of the ten sky slots, in rising order, which the search in
// GetCourseTimeToEnvFXID relies on.
const int32_t gNormalTimesOfDay[10] = {5, 6, 8, 10, 12, 14, 16, 18, 20, 22};

namespace {

constexpr uint32_t kEnvId = FourCC("ENV ");
constexpr uint32_t kWclId = FourCC("WCL ");
constexpr uint32_t kSkydId = FourCC("SKYD");
constexpr uint32_t kCtodId = FourCC("CTOD");

// The parameters halved at load: these offsets, each plus 32 x k for k = 0 to 3.
constexpr uint32_t kHalvedOffsets[13] = {76, 428, 780, 1132, 1484, 1836, 2188, 2540, 2892, 3244, 3596, 3916, 4236};

// The two tags are chained, the alignment tag pointing to the memory-class tag, so passing the
// first passes both.
void* AllocClass1(uint32_t size, int32_t alignment = 16) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

void FreeBlock(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// Takes a dome apart in the reverse of the order BuildSkyDome made it. The data block goes after
// the object, because the object was built over it.
void FreeSkyDome(SkyDome* dome) {
    if (!dome) return;
    if (dome->object) {
        // Fetched before Object_Destroy, since the object must not be read once it is gone.
        TObject3DS* o3d = dome->object->spObject3D;
        Object_Destroy(dome->object);
        if (o3d) {
            OL_vFreeObject(o3d->spOLObject);
            gGolfAllocator.Free(o3d, 0);
        }
    }
    FreeBlock(dome->data);
    delete dome;
}

// Copies the chunk's data and builds a sky dome over the copy; null (and a diagnostic) when refused.
SkyDome* BuildSkyDome(const TStreamData* chunk) {
    if (chunk->dataSize == 0) {
        Diag_Printf("environment: \"SKYD\" %u is empty; refused", chunk->subId);
        return nullptr;
    }
    // The callback frees the chunk when it returns, so the dome needs a copy of its own that lives
    // as long as it does.
    auto* data = static_cast<uint8_t*>(AllocClass1(chunk->dataSize, 128));
    if (!data) return nullptr;
    std::memcpy(data, chunk->data.get(), chunk->dataSize);
    TObject3DS* o3d = Object3D_CreateFromStream(Allocator::tempAlloc, data, nullptr, chunk->dataSize);
    if (!o3d) {
        Diag_Printf("environment: \"SKYD\" %u is not a 3-D object; refused", chunk->subId);
        FreeBlock(data);
        return nullptr;
    }
    auto* dome = new (QV::golf) SkyDome{Object_Create(o3d), data};
    if (!dome || !dome->object) {
        if (dome) {
            dome->object = nullptr;
            delete dome;
        }
        OL_vFreeObject(o3d->spOLObject);
        gGolfAllocator.Free(o3d, 0);
        FreeBlock(data);
        return nullptr;
    }
    return dome;
}

int32_t CurrentHour() {
    int8_t hour = 0, minute = 0;
    GLOBALS_GetTimeOfDay(&hour, &minute);
    return hour;
}

// Steps under 1 count as 1 wherever the tint divides by them.
float StepDivisor() { return gFullScreenTintSteps < 1 ? 1.0f : float(gFullScreenTintSteps); }

// The tint is added to the picture, so a black tint changes nothing on screen.
void SendTint() {
    PostFx_SetScreenTintColor(gFullScreenTintColor);
    PostFx_SetScreenTintBlendMode(BL_TINT_ADD);
    PostFx_EnableScreenTint(1);
}

}  // namespace

EnvironmentEffectManager* GetCurrentEnvironmentEffectManager() { return envEffInstance; }

// The slots start as null because both the filled-slot test in SkyDataStreamCallback and the
// destructor read them. The arrays may be missing if allocation fails, and later users test for
// that.
EnvironmentEffectManager::EnvironmentEffectManager() {
    timeSkies = new (QV::golf) SkyDome*[kTimeSkySlots];
    rainSkies = new (QV::golf) SkyDome*[kRainSkySlots];
    if (timeSkies)
        for (int32_t i = 0; i < kTimeSkySlots; ++i) timeSkies[i] = nullptr;
    if (rainSkies)
        for (int32_t i = 0; i < kRainSkySlots; ++i) rainSkies[i] = nullptr;
    cloudLayers = new (QV::golf) EnvFX_CloudLayers{0, nullptr};
}

EnvironmentEffectManager::~EnvironmentEffectManager() {
    if (cloudLayers) {
        FreeBlock(cloudLayers->records);
        delete cloudLayers;
    }
    // The domes go first, since the arrays below hold the only pointers to them.
    if (timeSkies)
        for (int32_t i = 0; i < kTimeSkySlots; ++i) FreeSkyDome(timeSkies[i]);
    if (rainSkies)
        for (int32_t i = 0; i < kRainSkySlots; ++i) FreeSkyDome(rainSkies[i]);
    delete[] timeSkies;
    delete[] rainSkies;
    FreeBlock(envRecord);
    FreeBlock(courseTimes);
    // Another manager may have become the current one, and its pointer must survive.
    if (envEffInstance == this) envEffInstance = nullptr;
}

// The callbacks are registered without a context and find their manager through envEffInstance, so
// that must be set before chunks arrive or their contents are dropped.
void EnvironmentEffectManager::RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kEnvId, &StreamCallback, nullptr);
    Stream_RegisterLoadChunkCallback(kWclId, &CloudStreamCallback, nullptr);
    Stream_RegisterLoadChunkCallback(kSkydId, &SkyDataStreamCallback, nullptr);
    Stream_RegisterLoadChunkCallback(kCtodId, &CourseTimesStreamCallback, nullptr);
}

void EnvironmentEffectManager::UnregisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kEnvId);
    Stream_UnregisterLoadChunkCallback(kWclId);
    Stream_UnregisterLoadChunkCallback(kSkydId);
    Stream_UnregisterLoadChunkCallback(kCtodId);
}

void EnvironmentEffectManager::StreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    EnvironmentEffectManager* m = envEffInstance;
    // Whole records only; leftover bytes at the end are ignored.
    const uint32_t count = chunk->dataSize / kEnvRecordSize;
    if (!m || count == 0) {
        if (m) Diag_Printf("environment: \"ENV \" of %u bytes holds no record; none kept", chunk->dataSize);
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    const uint8_t* records = chunk->data.get();
    const uint32_t course = GM_GetCurrentCourseID();
    // Record 0 is used when no record carries the current course's id.
    uint32_t pick = 0;
    for (uint32_t i = 0; i < count; ++i)
        if (LoadBig<uint32_t>(records + i * kEnvRecordSize) == course) {
            pick = i;
            break;
        }
    auto* copy = static_cast<uint8_t*>(AllocClass1(kEnvRecordSize));
    if (copy) {
        std::memcpy(copy, records + pick * kEnvRecordSize, kEnvRecordSize);
        // Each offset stands for four floats 32 bytes apart, such as 76, 108, 140 and 172, which
        // makes 52 values in all. The halving is done on the fresh copy, so it happens once per
        // load.
        for (uint32_t off : kHalvedOffsets)
            for (uint32_t k = 0; k < 4; ++k) {
                uint8_t* p = copy + off + 32 * k;
                // The record stays in big-endian form in memory, so whoever reads it must convert
                // as well.
                StoreBig<float>(p, LoadBig<float>(p) * 0.5f);
            }
        // The old record is given up only once the new one is ready; if the allocation fails, the
        // old one stays in use.
        FreeBlock(m->envRecord);
        m->envRecord = copy;
    }
    gGolfAllocator.Free(chunk, 0);
}

void EnvironmentEffectManager::CloudStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    EnvironmentEffectManager* m = envEffInstance;
    if (m && m->cloudLayers) {
        const uint32_t count = chunk->dataSize / kCloudLayerRecordSize;
        uint8_t* records = count ? static_cast<uint8_t*>(AllocClass1(count * kCloudLayerRecordSize)) : nullptr;
        if (records) std::memcpy(records, chunk->data.get(), count * kCloudLayerRecordSize);
        // Here the old layers go even if the chunk holds no record or the allocation failed. The
        // count is then 0, so count and pointer always agree.
        FreeBlock(m->cloudLayers->records);
        m->cloudLayers->records = records;
        m->cloudLayers->count = records ? int32_t(count) : 0;
    }
    gGolfAllocator.Free(chunk, 0);
}

void EnvironmentEffectManager::CourseTimesStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    EnvironmentEffectManager* m = envEffInstance;
    // Rounds down to whole records, so the table never ends in a partial one.
    const uint32_t bytes = chunk->dataSize / sizeof(_TOD_CourseTimes) * sizeof(_TOD_CourseTimes);
    if (!m || bytes == 0) {
        if (m) Diag_Printf("environment: \"CTOD\" of %u bytes holds no record; no sky", chunk->dataSize);
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    auto* times = static_cast<_TOD_CourseTimes*>(AllocClass1(bytes));
    if (!times) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    Stream_StreamLoadFixedSize(chunk, bytes, times);
    FreeBlock(m->courseTimes);
    m->courseTimes = times;
    m->courseTimeCount = int32_t(bytes / sizeof(_TOD_CourseTimes));
}

// Works in two ways. While a hole loads, it builds at most the one sky that hour and weather call
// for; in other modes it files each sky in its slot by sub-id.
void EnvironmentEffectManager::SkyDataStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    EnvironmentEffectManager* m = envEffInstance;
    const uint32_t sub = chunk->subId;
    if (!m || Resources_IsIDRefAlreadyThere(chunk->chunkId, sub)) {
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    if (gg.mode != GS_IG_LOAD_HOLE) {
        SkyDome** slot = nullptr;
        // The sub-id gives the slot directly: 12001 to 12003 are rain slots 0 to 2, and 11001 to
        // 11010 are time slots 0 to 9.
        if (sub >= 12001 && sub <= 12003 && m->rainSkies) slot = &m->rainSkies[sub - 12001];
        else if (sub >= 11001 && sub <= 11010 && m->timeSkies) slot = &m->timeSkies[sub - 11001];
        if (!slot) {
            Diag_Printf("environment: \"SKYD\" sub-id %u names no sky; refused", sub);
        } else if (*slot) {
            Diag_Printf("environment: a second \"SKYD\" %u for a filled slot; released", sub);
        } else {
            *slot = BuildSkyDome(chunk);
        }
        gGolfAllocator.Free(chunk, 0);
        return;
    }
    // Loading a hole: only the sky of the hour and weather is built.
    const int32_t hour = CurrentHour();
    uint32_t wanted;
    // From hour 21 on, the course-times table decides even when the weather flag is set.
    if ((WE_gWeatherMgr.uiFlags & 0x2) && hour < 21) {
        wanted = 12001;
    } else {
        // This needs the "CTOD" table already in place. Without it the result is -1 and no sky is
        // built from this chunk.
        const int32_t id = GetCourseTimeToEnvFXID(m->courseTimes, m->courseTimeCount, hour);
        // 0 stands for no sky. An id of 3 asks for sub-id 11004.
        wanted = id < 0 || id >= kTimeSkySlots ? 0 : uint32_t(11001 + id);
    }
    if (wanted != 0 && sub == wanted) {
        // The first dome is kept, because replacing the pointer would lose the only reference to
        // it.
        if (pCurSkyDome) Diag_Printf("environment: a second \"SKYD\" %u for the hole's sky; released", sub);
        else pCurSkyDome = BuildSkyDome(chunk);
    }
    gGolfAllocator.Free(chunk, 0);
}

// Returns the sky's id counted from 0, or a negative value for none.
int32_t EnvironmentEffectManager::GetCourseTimeToEnvFXID(const _TOD_CourseTimes* times, int32_t count, int32_t hour) {
    // With no record there is no sky to choose.
    if (!times || count <= 0) return -1;
    const uint32_t course = GM_GetCurrentCourseID();
    const uint32_t season = uint32_t(GLOBALS_GetSeason());
    // Used when no record matches both course and season.
    const _TOD_CourseTimes* rec = &times[0];
    for (int32_t i = 0; i < count; ++i)
        if (LoadBig<uint32_t>(times[i].courseId) == course && LoadBig<uint32_t>(times[i].season) == season) {
            rec = &times[i];
            break;
        }
    // Hours before 5 or after 22 use the last slot. Otherwise the first entry not below the hour
    // wins: hour 9 passes 5, 6 and 8, stops at 10 and gives slot 3.
    int32_t slot = 9;
    if (hour >= 5 && hour <= 22)
        for (int32_t k = 0; k < 10; ++k)
            if (hour <= gNormalTimesOfDay[k]) {
                slot = k;
                break;
            }
    // The table counts skies from 1, so an entry of 0 becomes -1, meaning none.
    return rec->skyByHour[slot] - 1;
}

// The hole's dome, chosen while the hole loaded, is handed to the terrain's sky pass, which draws it
// before the terrain; without one the sky pass draws the cloud layers alone.
void EnvironmentEffectManager::InitForHole() {
    (void)CurrentHour();
    Ter_SetSkyDome(pCurSkyDome ? pCurSkyDome->object : nullptr);
}

void EnvironmentEffectManager::CloseAfterHole() {
    // In this one mode the sky, the environment record and the course times are kept; only the
    // cloud type is reset.
    if (gg.mode != GS_CLUBHOUSE_EXIT_HOLE) {
        FreeSkyDome(pCurSkyDome);
        pCurSkyDome = nullptr;
        FreeBlock(envRecord);
        envRecord = nullptr;
        FreeBlock(courseTimes);
        courseTimes = nullptr;
        // Cleared together with the pointer, because GetCourseTimeToEnvFXID takes both.
        courseTimeCount = 0;
        Ter_SetSkyDome(nullptr);
    }
    gCurrentCloudType = -1;
}

void EnvironmentEffectManager::SetTimeOfDay(int8_t, uint8_t) {}
void EnvFX_CloudLayers::RenderCloudLayers(float*) {}

void EnvironmentEffectManager::SetWeatherCloudType(int32_t type) { gCurrentCloudType = type; }

// True outside hours 4 to 20, both of which still count as hours with clouds.
bool EnvironmentEffectManager::IgnoreCloudLayers() {
    const int32_t hour = CurrentHour();
    return !(hour >= 4 && hour <= 20);
}

// Starts at the full colour, which is also the peak. Red 0.6 in 3 steps gives a step of 0.2: with
// the direction at 1, the first update is held at 0.6 and turns downward, and the next three give
// 0.4, 0.2 and 0. If a pulse is already running, only the step count is stored and its colours
// stay.
void EnvironmentEffectManager::StartFullScreenTintPulse(const float* rgba, int8_t steps) {
    gFullScreenTintSteps = steps;
    if (gFullScreenTintPulse || !rgba) return;
    gFullScreenTintPulse = 1;
    for (int i = 0; i < 4; ++i) gFullScreenTintColor[i] = rgba[i];
    const float d = StepDivisor();
    for (int i = 0; i < 3; ++i) gFullScreenTintIncr[i] = gFullScreenTintColor[i] / d;
    for (int i = 0; i < 4; ++i) gFullScreenTintColorMax[i] = gFullScreenTintColor[i];
}

// When a pulse is already running, its colour is kept, but the mark makes it end at its next
// black.
void EnvironmentEffectManager::FullScreenTintFlash(const float* rgba) {
    gFullScreenTintFlash = 1;
    StartFullScreenTintPulse(rgba, 3);
}

// Sends black at once, so the last colour does not stay on screen. Does nothing when no pulse is
// running.
void EnvironmentEffectManager::StopFullScreenTintPulse() {
    if (!gFullScreenTintPulse) return;
    gFullScreenTintColor[0] = gFullScreenTintColor[1] = gFullScreenTintColor[2] = 0.0f;
    gFullScreenTintColor[3] = 1.0f;
    gFullScreenTintPulse = 0;
    SendTint();
}

void EnvironmentEffectManager::UpdateFullScreenTint() {
    if (!gFullScreenTintPulse) {
        // With no pulse running, the step and the peak follow the current colour.
        const float d = StepDivisor();
        for (int i = 0; i < 3; ++i) gFullScreenTintIncr[i] = gFullScreenTintColor[i] / d;
        for (int i = 0; i < 4; ++i) gFullScreenTintColorMax[i] = gFullScreenTintColor[i];
    } else {
        for (int i = 0; i < 3; ++i) gFullScreenTintColor[i] += gFullScreenTintDir * gFullScreenTintIncr[i];
        for (int i = 0; i < 3; ++i) {
            // A channel that is not part of the tint has a step of 0 and sits at its peak of 0.
            // Without this test it would turn the shared direction downward on each update.
            if (!(gFullScreenTintIncr[i] > 0.0f)) continue;
            if (gFullScreenTintColor[i] >= gFullScreenTintColorMax[i]) {
                gFullScreenTintColor[i] = gFullScreenTintColorMax[i];
                gFullScreenTintDir = -1.0f;
            } else if (gFullScreenTintColor[i] <= 0.0f) {
                // Set to exactly 0, which is what lets the flash test below compare with 0.0f.
                gFullScreenTintColor[i] = 0.0f;
                gFullScreenTintDir = 1.0f;
            }
        }
        if (gFullScreenTintFlash && gFullScreenTintColor[0] == 0.0f && gFullScreenTintColor[1] == 0.0f &&
            gFullScreenTintColor[2] == 0.0f) {
            gFullScreenTintFlash = 0;
            gFullScreenTintPulse = 0;
        }
    }
    // Sent on each update, including the one that ends a flash, so the final black reaches the
    // screen.
    SendTint();
}

// Lets callers run the hole's start without testing for a manager; with none, nothing happens.
void EnvironmentEffectManager_InitForHole() {
    if (envEffInstance) envEffInstance->InitForHole();
}
void EnvironmentEffectManager_CloseAfterHole() {
    if (envEffInstance) envEffInstance->CloseAfterHole();
}
