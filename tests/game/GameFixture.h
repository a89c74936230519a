// Shared set-up of the game-core tests: the platform opened once (virtual clock, display, heaps), and a
// step recorder that notes every step the game core names and runs only those a test lets through.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "game/GameCoreLinks.h"
#include "core/GLOBALS.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameStep.h"
#include "tests/display/DisplayFixture.h"

struct StepLog {
    std::vector<std::string> steps;
    // Decides whether a step runs; by default none does.
    std::function<bool(const std::string&)> run = [](const std::string&) { return false; };

    static StepLog*& Current() {
        static StepLog* current = nullptr;
        return current;
    }
    static bool Record(const char* step) {
        StepLog* log = Current();
        log->steps.emplace_back(step);
        return log->run(log->steps.back());
    }

    // The index of the first step equal to s at or after `from`, or -1.
    int Find(const std::string& s, size_t from = 0) const {
        for (size_t i = from; i < steps.size(); ++i)
            if (steps[i] == s) return static_cast<int>(i);
        return -1;
    }
    int Count(const std::string& s) const {
        int n = 0;
        for (const auto& x : steps) n += x == s;
        return n;
    }
    bool Has(const std::string& s) const { return Find(s) >= 0; }
};

class GameTest : public DisplayTest {
protected:
    void SetUp() override {
        DisplayTest::SetUp();
        savedGG = gg;
        ResetNeighbours();
        StepLog::Current() = &log;
        gGameStepRecorder = &StepLog::Record;
    }
    void TearDown() override {
        gGameStepRecorder = nullptr;
        StepLog::Current() = nullptr;
        ResetNeighbours();
        // Back to stroke play before the globals are restored (creating a mode sets the player count).
        GameMgr()->CreateGameMode(0);
        *GameMgr()->GetGameData() = IGameData{};
        gg = savedGG;
        DisplayTest::TearDown();
    }
    // The stand-ins of other subsystems that the game core reads: every golfer state 0, the camera's
    // neighbours as they start.
    static void ResetNeighbours() {
        for (PlayerNumber_t p = 0; p < 4; ++p) GOLFERSTATE_Set(0, p);
        SetNumPlayers(1);
    }
    // The current game mode and the player manager's count of players, as the game core reads them.
    static void SetModeType(int32_t type) { ASSERT_TRUE(GameMgr()->CreateGameMode(type)) << type; }
    static void SetNumPlayers(int32_t n) { GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(n); }
    static void SetGolferStates(int32_t state) {
        for (PlayerNumber_t p = 0; p < 4; ++p) GOLFERSTATE_Set(static_cast<signed char>(state), p);
    }
    // Runs only the steps named.
    void RunOnly(std::vector<std::string> names) {
        log.run = [names](const std::string& s) {
            for (const auto& n : names)
                if (n == s) return true;
            return false;
        };
    }

    StepLog log;
    GLOBALS_t savedGG;
};
