// Set-up shared by the benchmark programs: the platform and the game's memory started once, diagnostics
// kept off the table, writer bytes handed to the game as its stream loader hands over a chunk or copied
// into the animation arena, one par-72 course delivered through its stream clients, a tour field, and the
// closing lines that put each run against the 20 ms field.
#pragma once

#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "anim/Skeleton.h"
#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/UStream.h"
#include "core/threads.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/os/OS.h"
#include "tools/writers/CourseWriter.h"
#include "tools/writers/TourDataWriter.h"

namespace bench {

constexpr double kFieldSeconds = 0.020;

// The platform, the console heaps and the four arenas, once per program; the calling thread becomes
// the thread layer's main thread.
inline void CoreSetUp() {
    static bool done = [] {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        return true;
    }();
    (void)done;
}

// Diagnostic lines are dropped, so refusals the benchmark provokes do not interleave with the table.
inline void QuietDiagnostics() {
    Diag_SetCapture([](const char*, void*) {}, nullptr);
}

// A chunk record in game memory, as the stream loader hands it over: a 64-byte header, then the data
// at `alignment`. The client that takes it owns and frees it.
inline TStreamData* Chunk(uint32_t id, const std::vector<uint8_t>& data, uint32_t alignment = 16) {
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + static_cast<uint32_t>(data.size()),
                                                             QV::TagValuePair(QV::kTagAlignment, alignment)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->dataSize = static_cast<uint32_t>(data.size());
    r->memoryClass = 1;
    std::memcpy(block + 64, data.data(), data.size());
    return r;
}

// A copy of the bytes in the animation arena (images that store 32-bit addresses of their sections).
inline char* ToArena(const std::vector<uint8_t>& bytes) {
    auto* p = static_cast<char*>(Anim_Alloc(uint32_t(bytes.size())));
    std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// The course the round benchmarks play: "C000", 18 holes of these pars (72), 300 to 470 yards from
// every tee, loaded through the course table's and course information's stream clients; game mode 0
// is created on it.
inline constexpr int kCoursePars[18] = {4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 3, 4, 5, 4, 4, 3, 5, 4};
inline void LoadCourse() {
    course::CourseRecord c;
    c.id = "C000";
    c.longName = "Bench";
    course::CourseInfo info;
    for (int h = 0; h < 18; ++h) {
        info.holes[h].par = kCoursePars[h];
        for (int t = 0; t < 4; ++t) info.holes[h].yardage[t] = 300 + 10 * h;
        for (int t = 0; t < 4; ++t) info.totalPar[t] += kCoursePars[h];
    }
    std::vector<uint8_t> cour, cous;
    course::BuildCourseTable({c}, &cour, &cous);
    CourseTable::LoadCOURFromStream(Chunk(FourCC("COUR"), cour));
    CourseTable::LoadCOUSFromStream(Chunk(FourCC("COUS"), cous));
    GM_CourseInfo_LoadCRIfromStream(Chunk(FourCC("CRI "), course::BuildCourseInfo({info})));
    GameMgr()->CreateGameMode(0);
}

// The tour the season benchmarks simulate: 174 golfers of the same statistics but their scoring
// average (69 and up by 0.02), one four-round tournament with a cut at rank 70 on a field of
// `minField` to `maxField`, played at the one rotation of course "C000".
inline tour::TourData Tour(int16_t minField, int16_t maxField) {
    tour::TourData d;
    for (int g = 0; g < 174; ++g) {
        tour::Golfer x;
        x.name = "Golfer" + std::to_string(g);
        x.stats = {285.0f, 65.0f, 66.0f, 29.5f,  1.78f,
                   50.0f,  58.0f, 20.0f, 200.0f, 3.5f,
                   12.0f,  18.0f, 33.0f, 29.0f,  69.0f + 0.02f * float(g),
                   20.0f,  3.05f, 4.03f, 4.7f,   360.0f};
        d.golfers.push_back(x);
    }
    tour::Tournament t;
    t.rounds = 4, t.rotation = 1, t.cutRank = 70, t.minField = minField, t.maxField = maxField;
    t.defaultLowScore = -5, t.anyRoundLowScore = -12;
    d.tournaments.push_back(t);
    tour::Rotation r;
    r.count = 1;
    r.choices[0].course = "C000";
    d.rotations.push_back(r);
    return d;
}

// Runs the benchmarks, then prints one line per run: its wall-clock time and its share of a 20 ms
// field, in microseconds or in milliseconds.
enum class Unit { kMicroseconds, kMilliseconds };
inline int RunAgainstTheField(int argc, char** argv, Unit unit) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    for (const auto& [name, seconds] : reporter.realTimes) {
        if (unit == Unit::kMicroseconds)
            std::printf("%s: %.1f us, %.3f%% of a 20 ms field\n", name.c_str(), seconds * 1e6,
                        100.0 * seconds / kFieldSeconds);
        else
            std::printf("%s: %.2f ms, %.1f%% of a 20 ms field\n", name.c_str(), seconds * 1e3,
                        100.0 * seconds / kFieldSeconds);
    }
    benchmark::Shutdown();
    return 0;
}

}  // namespace bench
