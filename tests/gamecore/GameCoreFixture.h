// Shared set-up of the game-core tests: the arenas, a clean game manager and settings, and helpers that
// load writer-made course data through the real chunk callbacks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/MetaGameKorvoChallenge.h"
#include "career/PasswordManager.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UAllocator.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GOentry.h"
#include "game/GameCoreLinks.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GolferStats.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/CourseWriter.h"

// A chunk record in the game's memory holding the bytes, as the loader hands chunks over.
inline TStreamData* MakeChunk(uint32_t id, const std::vector<uint8_t>& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block =
        static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->dataSize = size;
    r->memoryClass = 1;
    if (size) std::memcpy(block + 64, data.data(), size);
    return r;
}

// Pars of a plain 18: par 3s at round holes 2, 6, 10, 15; par 5s at 3, 8, 12, 16; par 72.
constexpr int32_t kPlainPars[18] = {4, 4, 3, 5, 4, 4, 3, 4, 5, 4, 3, 4, 5, 4, 4, 3, 5, 4};

inline course::CourseInfo InfoWithPars(const int32_t (&pars)[18], int32_t yardBase = 100) {
    course::CourseInfo info;
    int32_t total = 0;
    for (int h = 0; h < 18; ++h) {
        info.holes[h].par = pars[h];
        info.holes[h].handicap = h + 1;
        for (int t = 0; t < 4; ++t) info.holes[h].yardage[t] = yardBase + 10 * h + t;
        total += pars[h];
    }
    for (int t = 0; t < 4; ++t) {
        info.totalPar[t] = total;
        info.rating[t] = 70.5f + static_cast<float>(t);
    }
    return info;
}

inline course::CourseRecord Course(const std::string& id, const std::string& name, uint8_t locked = 0) {
    course::CourseRecord c;
    c.id = id;
    c.longName = name;
    c.locked = locked;
    return c;
}

class GameCoreTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();
        // The star-challenge map's pristine events live for the run, like the profiles.
        MG_KorvoChallengeDB()->InitOnce();
        CourseTable::Reset();
        bytesBefore_ = arena_watch::BytesInUse();
        gg.numberOfPlayers = 1;
        gg.gameFlags = 0;
        gg.mode = 0;
        for (int p = 0; p < 4; ++p) {
            gg.golfer[p] = 0;
            gg.controller[p] = p;
            gg.clubBag[p] = 0;
        }
        gg.pauseWord = 0;
        // Every course of the plain tables unlocked in the profiles bound to the player numbers, as a
        // fresh profile has them.
        for (int32_t c = 0; c <= 33; ++c) SetCourseUnlocked(c, true);
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        *GameMgr()->GetGameData() = IGameData{};
    }
    void TearDown() override {
        CourseTable::Reset();
        GamePlayerManager::FreeBlocks();
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore_) << "a block was not given back";
    }

    // The unlock bit of course c in the profile of every player number that has one.
    static void SetCourseUnlocked(int32_t c, bool on) {
        for (unsigned char p = 0; p < 4; ++p)
            if (UserInfo* user = GetUserInfo(p)) user->SetUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + c, on);
    }

    // Loads a course table of these courses and their course information through the chunk callbacks.
    void LoadCourses(const std::vector<course::CourseRecord>& courses,
                     const std::vector<course::CourseInfo>& info) {
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
        GM_CourseInfo_LoadCRIfromStream(MakeChunk(FourCC("CRI "), course::BuildCourseInfo(info)));
    }
    // n plain courses "C000", "C001", ... each with the plain pars.
    void LoadPlainCourses(int n) {
        std::vector<course::CourseRecord> courses;
        std::vector<course::CourseInfo> info;
        for (int i = 0; i < n; ++i) {
            const std::string id{'C', static_cast<char>('0' + i / 100), static_cast<char>('0' + i / 10 % 10),
                                 static_cast<char>('0' + i % 10)};
            courses.push_back(Course(id, "Course " + id));
            info.push_back(InfoWithPars(kPlainPars, 100 * (i + 1)));
        }
        LoadCourses(courses, info);
    }

    IGameData& game() { return *GameMgr()->GetGameData(); }
    GameModeBase& mode() { return *GameMgr()->GetGameMode(); }
    DiagCapture diag_;
    int64_t bytesBefore_ = 0;
};

