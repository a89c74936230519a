// Shared set-up of the event-hub, expertise, risk, analysis and shot-type tests: a plain 18-hole course
// with every hole selected, up to four players in the game, and a small flat terrain made by the terrain
// writer: four 50-yard squares along x (fairway 0-50, green 50-100, sand 100-150, water 150-200; z -25 to
// 25) with the cup of placement 0 in the middle of the green unless a test moves it.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ai/Event.h"
#include "platform/base/DiagTrace.h"
#include "ai/Expert.h"
#include "career/GameModeDriver.h"
#include "core/Misc.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayerManager.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/HintLog.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

// Material indices of the fixture's table.
enum : uint8_t { kMatFairwayT = 0, kMatGreenT = 1, kMatSandT = 2, kMatWaterT = 3, kMatNoRiskT = 4 };

// A driver that counts the events it is told of.
class CountingDriver : public GameModeDriver {
public:
    void HandleEvent(PlayerNumber_t player, EVENTID_e id) override { seen.push_back({player, id}); }
    int32_t Count(EVENTID_e id) const {
        int32_t n = 0;
        for (const auto& e : seen) n += e.second == id;
        return n;
    }
    std::vector<std::pair<PlayerNumber_t, EVENTID_e>> seen;
};

class HubTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // The game audio's and the reactions' calls, from their verbose lines, are recorded in the order
        // they are made, written as "Name(args)".
        calls_.clear();
        wasVerbose_ = Diag_IsVerbose();
        wasTrace_ = Diag_IsTrace();
        Diag_SetVerbose(true);
        Diag_SetTrace(true);  // each ball bounce is a trace
        Diag_SetCapture(&HubTest::GaudLine, &diag_);
        FlowRecord_Reset();
        EXPERT_Init();
        EVENT_InitForGame();
        Misc_InitModule(1234);
        LoadPlainCourses(1);
        IGameData& d = game();
        for (int i = 0; i < 18; ++i) {
            d.holeSelected[i] = 1;
            d.roundHole[i] = i;
        }
        d.currentHoleIndex = 0;
        d.currentHole = 0;
        d.currentCourse = 0;
        d.scoreType = 0;
        gg.mode = 6;
        gg.expertMode = 0;
        gg.replaying = 0;
        for (int p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            std::memset(static_cast<void*>(&gp->hole), 0, sizeof gp->hole);
            std::memset(static_cast<void*>(&gp->shot), 0, sizeof gp->shot);
            std::memset(static_cast<void*>(&gp->predictedBall), 0, sizeof gp->predictedBall);
            gp->golfer = GolferData_t{};
            gp->shot.controller = p;
            gp->shot.shotType = 1;
            gp->shot.ball.owner = p;
            gp->shot.ball.currentMaterial = -1;
            gp->viewIndex = 0;
            gg.options.playerSwingStyle[p] = 0;
        }
        Players(1);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        for (auto& v : gViewControllers) v.sCameraController.m_Settings.m_Event = CAMEVENT_NONE;
    }
    void TearDown() override {
        GMDriverMgr()->SetGameModeDriverForTest(nullptr);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        if (Ter_gTerrainGameDataMgr.GetTGD()) terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        Diag_SetCapture(nullptr, nullptr);
        Diag_SetVerbose(wasVerbose_);
        Diag_SetTrace(wasTrace_);
        GameCoreTest::TearDown();
    }
    // "gaud MS Gaud_Name a b" and "sitdev SitDev_Name a b" become "Gaud_Name(a,b)" and "SitDev_Name(a,b)";
    // any other line goes to the diagnostics capture.
    static void GaudLine(const char* line, void* ctx) {
        std::string l(line);
        std::string call;
        if (l.rfind("gaud ", 0) == 0) {
            const size_t name = l.find(' ', 5);
            if (name == std::string::npos) return;
            call = l.substr(name + 1);
            if (call.rfind("Gaud_", 0) != 0) return;
        } else if (l.rfind("sitdev SitDev_", 0) == 0) {
            call = l.substr(7);
        } else {
            if (l.rfind("sitdev ", 0) != 0) static_cast<DiagCapture*>(ctx)->add(line);
            return;
        }
        const size_t args = call.find(' ');
        std::string out = call.substr(0, args) + "(";
        if (args != std::string::npos) {
            std::string a = call.substr(args + 1);
            for (char& c : a)
                if (c == ' ') c = ',';
            out += a;
        }
        calls_.push_back(out + ")");
    }
    static inline std::vector<std::string> calls_;
    bool wasVerbose_ = false;
    bool wasTrace_ = false;

    void Players(int n) {
        GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(n);
        gg.numberOfPlayers = n;
    }
    // Makes round hole i (course hole i) the current one.
    void Hole(int32_t i) {
        game().currentHoleIndex = i;
        game().currentHole = i;
    }
    // The fixture's terrain and its materials (the last one has no risk flag).
    void Course(float cupX = 75.0f) {
        terrain_fixture::SetMaterials(materials_, {{kMatClassFairway, 1, 0.5f, 0.9f},
                                                   {kMatClassGreen, 1, 0.5f, 1.0f},
                                                   {kMatClassSand, 1, 0.3f, 0.6f},
                                                   {kMatClassWater, 1, 0.0f, 0.0f},
                                                   {kMatClassFairway, 0, 0.5f, 0.9f}});
        Ter_Init();
        Ter_SetRoundFlagPosition(0);
        const std::vector<float> heights(10, 0.0f);
        tgd_ = terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
            4, 1, 0.0f, -25.0f, 50.0f, heights, {kMatFairwayT, kMatGreenT, kMatSandT, kMatWaterT})));
        ASSERT_NE(tgd_, nullptr);
        Ter_ParseCupActor(terrain_fixture::MakeChunk(
            FourCC("Cact"), writers::WriteActorChunkData(7, 6, cupX, 0.0f, 0.0f, 0), 7));
    }
    // Puts the player's ball at (x, 0, z) with a lie and the material of its square.
    void Ball(PlayerNumber_t p, float x, float z, int32_t lie) {
        PhysicsBall_t& b = GetGamePlayerCoreShotInfo(p)->ball;
        b.position[0] = x;
        b.position[1] = 0.0f;
        b.position[2] = z;
        b.lie = lie;
        b.terrain = tgd_;
        b.currentMaterial = x < 50 ? kMatFairwayT : x < 100 ? kMatGreenT : x < 150 ? kMatSandT : kMatWaterT;
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
        for (int k = 0; k < 3; ++k) shot->startPosition[k] = b.position[k];
    }
    void Target(PlayerNumber_t p, float x, float z) {
        CoreShotInfo_t* e = GetGamePlayerCoreShotInfo(p);
        e->target[0] = x;
        e->target[1] = 0.0f;
        e->target[2] = z;
    }
    // The calls the hub's stand-ins recorded, and forgets them.
    std::vector<std::string> Calls() {
        std::vector<std::string> out = calls_;
        calls_.clear();
        return out;
    }
    std::vector<int32_t> Hints() {
        std::vector<int32_t> out = hints_.Ids();
        hints_.hints.clear();
        return out;
    }
    CoreShotInfo_t* Shot(PlayerNumber_t p = 0) { return GetGamePlayerCoreShotInfo(p); }

    std::vector<TGD_MaterialInfo> materials_;
    TGD_TerrainInfo* tgd_ = nullptr;
    HintLog hints_;  // the hints sent to the HUD
};
