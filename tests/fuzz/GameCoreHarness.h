// Runs of the game core's readers of disc and replay data over arbitrary bytes: shared by the libFuzzer
// targets and the corpus replay in the normal test suite.
//
//   course_chunks: byte 0 splits the rest into a 'COUR' part and a 'COUS' part (out of 256); the whole
//   rest is also offered as 'COUI', 'WEAT', 'CRI ' and the compilation-course table. Every course-table
//   query, every course of SetCurrentCourse and a random 18 then run on what was loaded.
//   roster_chunk: the bytes are the 'stat' chunk; the roster queries and player creation run on them.
//   player_image: the bytes, cut or zero-padded to 4,344, are a replay image; an accepted image is
//   written out again and must read back to the same image.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "game/GolferStats.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/HeapChunk.h"

namespace gamecore_fuzz {

inline constexpr auto* Chunk = &fuzz_support::HeapChunk;

inline void CourseChunks(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    if (size < 1) return;
    const uint8_t* body = in + 1;
    const size_t n = size - 1;
    const size_t split = n * in[0] / 256;
    CourseTable::Reset();
    CourseTable::LoadCOURFromStream(Chunk(FourCC("COUR"), body, split));
    CourseTable::LoadCOUSFromStream(Chunk(FourCC("COUS"), body + split, n - split));
    CourseTable::LoadCOUIFromStream(Chunk(FourCC("COUI"), body, n));
    CourseTable::LoadWEATFromStream(Chunk(FourCC("WEAT"), body, n));
    GM_CourseInfo_LoadCRIfromStream(Chunk(FourCC("CRI "), body, n));
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
    std::memcpy(gCompilationCourses, body, n < sizeof gCompilationCourses ? n : sizeof gCompilationCourses);

    volatile uint32_t sink = 0;
    for (int32_t c = -1; c <= 34; ++c) {
        if (const char* name = CourseTable::getCourseLongName(c))
            sink = sink + static_cast<uint32_t>(std::strlen(name));
        sink = sink + CourseTable::getCourseID(c) + CourseTable::getLocked(c) +
               CourseTable::getDefaultCrACAsset(c, 5);
        sink = sink + static_cast<uint32_t>(CourseTable::getCourseIndex(CourseTable::getCourseID(c)));
        for (int32_t tee = -1; tee <= 4; ++tee) sink = sink + static_cast<uint32_t>(GM_GetTotalPar(c, tee));
        for (int32_t h = -1; h <= 18; ++h)
            sink = sink + static_cast<uint32_t>(GM_GetHoleTeeDistance(c, h, 2));
    }
    for (int32_t i = 0; i < CourseTable::numLockedCourses(); ++i)
        sink = sink + static_cast<uint32_t>(CourseTable::FE_LockedCourses(i));
    sink = sink + CourseTable::getRandomCourse(RANDOM_COSMETIC);

    gg.numberOfPlayers = 1;
    GameMgr()->CreateGameMode(0);
    IGameData& g = *GameMgr()->GetGameData();
    g = IGameData{};
    for (int32_t c = -1; c <= 33; ++c) {
        g.SetCurrentCourse(c);
        sink = sink + static_cast<uint32_t>(GM_GetCurrentCourseTotalYardage(1)) +
               static_cast<uint32_t>(GM_GetCurrentHolePar());
        for (int32_t type = 0; type <= 9; ++type) GameMgr()->GetGameMode()->SelectHoleSet(type);
    }
    g.SetCurrentCourse(kRandom18Course);
    for (int32_t i = 0; i < kRoundHoles; ++i) {
        if (g.randomCourse && (g.roundHole[i] < 0 || g.roundHole[i] > 17)) std::abort();
        sink = sink + static_cast<uint32_t>(GM_GetHoleIndexPar(i));
    }
    (void)sink;
    CourseTable::Reset();
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
}

inline void RosterChunk(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    GolferStats::StreamCallback(Chunk(FourCC("stat"), in, size));
    volatile int32_t sink = 0;
    for (int32_t m = -1; m < 260; m += 7) sink = sink + GolferStats::GetStatIndexFromModelID(m);
    for (int32_t g = -1; g <= kNumGolfers; ++g) sink = sink + (GolferStats::GetGolferAvailable(g) ? 1 : 0);
    gg.numberOfPlayers = 4;
    GameMgr()->CreateGameMode(0);
    for (int32_t p = 0; p < 4; ++p) {
        const Golfer_t golfer = in && size ? in[p % size] % 72 : p;
        GetGamePlayer(p)->CreatePlayer(p, golfer, p * 3, 0, 0, 0, p & 1);
        for (int32_t s = 0; s < kNumStats; ++s) sink = sink + PLR_GetStat(p, s, 2);
        char name[33];
        if (const GolferData_t* r = GolferStats::GetGolferStats(golfer)) {
            GolferStats::CopyName(r->nickname, name);
            sink = sink + (GolferStats::IsGolferNickNameValid(name) ? 1 : 0);
        }
        sink = sink + (GolferStats::GolferUsesTee(p) ? 1 : 0);
    }
    (void)sink;
    for (GolferData_t& r : GolferStats::sRoster) r = GolferData_t{};
}

inline void PlayerImage(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    Player_MC_t image{};
    std::memcpy(image.bytes, in, size < sizeof image.bytes ? size : sizeof image.bytes);
    GamePlayer& player = *GetGamePlayer(3);
    if (!player.CopyFromMemoryCardData(&image)) return;
    Player_MC_t once{}, twice{};
    player.CopyToMemoryCardData(&once);
    if (!player.CopyFromMemoryCardData(&once)) std::abort();
    player.CopyToMemoryCardData(&twice);
    if (std::memcmp(once.bytes, twice.bytes, sizeof once.bytes) != 0) std::abort();
}

}  // namespace gamecore_fuzz
