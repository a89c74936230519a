// Shared set-up of the game-flow tests: the game-core fixture with a recording game mode installed, the
// flow's stand-ins reset, a course table of plain courses, and helpers for materials and areas.
#pragma once

#include <string>
#include <algorithm>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/UserManager.h"
#include "core/UNetwork.h"
#include "course/HoleLoader.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GOentry.h"
#include "graphics/ViewController.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/HintLog.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/TerrainFixture.h"
#include "ui/LoadingScreen.h"

// A game mode that records what the flow asks of it and answers what the test sets.
class RecordingMode : public GameModeBase {
public:
    std::vector<std::string> log;
    bool holeFinished = false;
    bool gameFinished = false;
    PlayerNumber_t honours = 0;
    bool BallInHole(PlayerNumber_t p) override {
        log.push_back("BallInHole " + std::to_string(p));
        return true;
    }
    bool HoleFinished(PlayerNumber_t, uint8_t) override { return holeFinished; }
    bool GameFinished(uint8_t) override { return gameFinished; }
    PlayerNumber_t GetHonors(PlayerNumber_t, uint8_t) override { return honours; }
    void SetupNextGolfer() override {
        log.push_back("SetupNextGolfer");
        GameModeBase::SetupNextGolfer();
    }
    void ShowYardage(PlayerNumber_t p) override { log.push_back("ShowYardage " + std::to_string(p)); }
    bool BallOOB(PlayerNumber_t p) override {
        log.push_back("BallOOB " + std::to_string(p));
        return true;
    }
    bool ShotOverLimit(PlayerNumber_t p) override {
        log.push_back("ShotOverLimit " + std::to_string(p));
        return true;
    }
    void LoadHole() override { log.push_back("LoadHole"); }
    void EndTurnEndHoleNotGame(PlayerNumber_t p) override {
        log.push_back("EndTurnEndHoleNotGame " + std::to_string(p));
    }
    void Mulligan(PlayerNumber_t p) override { log.push_back("Mulligan " + std::to_string(p)); }
    void RestartHole() override { log.push_back("RestartHole"); }
    void Update() override { log.push_back("Update"); }
};

// The flow's ball in these tests: the test's stepper when it set one, otherwise a ball that stops at once.
inline uint8_t ScriptedStep(PhysicsBall_t* ball, int32_t ticks) {
    ++gFlowRecord.simulateSteps;
    if (gFlowRecord.simulate) return gFlowRecord.simulate(ball, ticks) != 0;
    ball->motionState = kBallStopped;
    return 1;
}

class FlowTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        FlowRecord_Reset();
        gLoadingSCreen.visible = false;  // no loading picture requested yet
        gEventWatcher = &FlowRecord_WatchEvent;
        gGMSimulateStep = &ScriptedStep;
        // Every slot's profile fully reset (no handicap, empty differentials, no money, not present) and
        // no demo restore pending.
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        USERMgr()->mDemoRestore = 0;
        USERMgr()->mSlotBeforeNewUser = UserManager::kNoSlot;
        GameMgr()->CreateGameMode(modeType_);
        mode_.SetGameData(GameMgr()->GetGameData());
        mode_.ResetVars();
        GameMgr()->SetGameModeForTest(&mode_);
        GameMgr()->SetGolferConceding(0);
        HoleLoader_sHoleLoaderMgr_g = {};
        gg.options.optionFlags = 0;
        gg.strokeLimitRule = 1;
        gg.demo = 0;
        gg.mode = 6;
        gg.frameTime = 1.0f / 60.0f;
        gg.framesPerSec = 60.0f;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        for (auto& v : gViewControllers) v.sCameraController.m_Mode = CAMMODE_HOLD;
        std::memset(gg.stateBytes, 0, sizeof gg.stateBytes);
        for (int p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            std::memset(static_cast<void*>(&gp->hole), 0, sizeof gp->hole);
            std::memset(gp->flagBytes, 0, sizeof gp->flagBytes);
            std::memset(static_cast<void*>(&gp->shot.ball), 0, sizeof gp->shot.ball);
            gp->shot.controller = p;
            gp->shot.club = 0;
            gp->replayWord = 0;
            gp->viewIndex = 0;
            gp->presentationFlags = 0;
            GOLFERSTATE_Set(20, p);
            gg.teeColour[p] = 0;
        }
        GamePlayerMgr()->mNumPlayers = 1;
        gg.numberOfPlayers = 1;
        Ter_NumOOBNetworks = Ter_NumFreeDropNetworks = Ter_NumHazardNetworks = 0;
        Ter_bFoundCupGeometry = false;
        // Material 0: fairway, a ball may rest there; 1: water, a penalty area; 2: rough that is a penalty
        // area inside a hazard polygon.
        terrain_fixture::SetMaterials(materials_, {{2, 1, 0.5f}, {7, 2, 0.5f}, {5, 3, 0.5f}});
        LoadPlainCourses(2);
        IGameData& d = game();
        for (int i = 0; i < 18; ++i) {
            d.holeSelected[i] = 1;
            d.roundHole[i] = i;
        }
        d.currentHoleIndex = 0;
        d.currentHole = 0;
        d.currentCourse = 0;
    }
    void TearDown() override {
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        terrain_fixture::ClearMaterials();
        Ter_NumOOBNetworks = Ter_NumFreeDropNetworks = Ter_NumHazardNetworks = 0;
        FlowRecord_Reset();
        gEventWatcher = nullptr;
        gGMSimulateStep = &Physics_Simulate;
        GameCoreTest::TearDown();
    }

    void Players(int n) {
        GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(n);
        gg.numberOfPlayers = n;
    }
    GamePlayer& P(int p) { return *GetGamePlayer(p); }
    // Hints of a number sent to the HUD, in order.
    std::vector<HintLog::Hint> Hints(int32_t hint) const { return hints_.Of(hint); }
    // The post-shot messages shown (hint 242), as message numbers.
    std::vector<int32_t> Messages() const {
        std::vector<int32_t> out;
        for (const auto& h : Hints(242)) out.push_back(h.a);
        return out;
    }
    int CountEvents(int32_t event) const {
        int n = 0;
        for (const auto& e : gFlowRecord.events) n += e.event == event;
        return n;
    }

    // A square area network of the type from (x0, z0) to (x1, z1), kept by the fixture.
    TNetwork* Square(float x0, float z0, float x1, float z1) {
        auto& bytes = networks_.emplace_back(sizeof(TNetwork) + 4 * sizeof(TNetworkNode), 0);
        auto* n = reinterpret_cast<TNetwork*>(bytes.data());
        n->type = 1;
        n->count = 4;
        const float xs[4] = {x0, x1, x1, x0};
        const float zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i) {
            n->nodes()[i].pos[0] = xs[i];
            n->nodes()[i].pos[1] = 0.0f;
            n->nodes()[i].pos[2] = zs[i];
            n->nodes()[i].neighbour[0] = static_cast<int16_t>((i + 3) % 4);
            n->nodes()[i].neighbour[1] = static_cast<int16_t>((i + 1) % 4);
        }
        return n;
    }

    int32_t modeType_ = 0;
    RecordingMode mode_;
    HintLog hints_;
    std::vector<TGD_MaterialInfo> materials_;
    std::vector<std::vector<uint8_t>> networks_;
};
