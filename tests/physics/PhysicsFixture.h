// Shared set-up of the ball-physics tests: the memory system, the project's material list (or a list the
// test makes with the writer), writer-made ground installed through the real terrain loader, the cup of
// placement 0, the physics module and random stream 0 seeded; the recorded game events are cleared.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "ai/Event.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/PhysicsGroundWriter.h"
#include "tools/writers/TerrainWriter.h"

namespace physics_test {

inline std::vector<MaterialListRecord> DataList() {
    std::vector<MaterialListRecord> list;
    std::string error;
    EXPECT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &list, &error))
        << error;
    return list;
}

class PhysicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        bytesBefore = arena_watch::BytesInUse();
        LI_vInitModule();
        LF_vInitModule();
        UseList(DataList());
        Ter_Init();
        Ter_SetRoundFlagPosition(0);
        Physics_InitOnce();
        Physics_InitModule();
        Physics_SetGreenSpeedByType(0);
        Physics_SetGreenHardnessByType(0);
        Physics_SetFairwaySpeedByType(0);
        Physics_SetRoughLengthByType(1);
        Physics_SetSandSpeedByType(1);
        for (int p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            gp->tauntWind[0] = gp->tauntWind[1] = 0.0f;
            gp->tauntShakeCounter = 0;
            gp->tauntShakeFlag = 0;
            gp->optionWord = 0;
            gp->randomBouncesOff = 0;
            gg.placementMode[p] = 0;
        }
        gg.tauntWindBlocked = 0;
        FlowRecord_Reset();
        gEventWatcher = &FlowRecord_WatchEvent;
        Misc_InitModule(1234);
        gg.numberOfPlayers = 1;
        gg.expertMode = 0;
        for (int p = 0; p < 4; ++p) {
            GetGamePlayer(p)->shot.controller = p;
            GetGamePlayer(p)->golfer.teeSetting = 0;
        }
        Wind_SetPhysicsWind(0.0f, 0);
    }
    void TearDown() override {
        gEventWatcher = nullptr;
        terrain_fixture::Release();
        FreeList();
        LF_vCloseModule();
        LI_vCloseModule();
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore) << "a block was not given back";
    }

    // Installs a list as the loader would, in game memory (the ball keeps 32-bit addresses of records);
    // the test gives it back.
    void UseList(const std::vector<MaterialListRecord>& list) {
        FreeList();
        const std::vector<uint8_t> bytes = MaterialList_Bytes(list);
        table = static_cast<TGD_MaterialInfo*>(
            gGolfAllocator.Alloc(bytes.size() + 1, QV::TagValuePair(QV::kTagAlignment, 16)));
        std::memcpy(static_cast<void*>(table), bytes.data(), bytes.size());
        materials = table;
        numMaterials = int32_t(list.size());
    }
    void FreeList() {
        if (table) gGolfAllocator.Free(table, 0);
        table = nullptr;
        materials = nullptr;
        numMaterials = 0;
    }
    // Flat ground of one material (a 400-yard square round the origin, 10-yard cells) and the cup of
    // placement 0 at `cup`.
    TGD_TerrainInfo* Ground(uint8_t material, float cupX = 150.0f, float cupY = 0.0f, float cupZ = 0.0f) {
        return Terrain(writers::MakeFlatGround(400.0f, 40, material), cupX, cupY, cupZ);
    }
    TGD_TerrainInfo* Terrain(const writers::TgdDesc& d, float cupX, float cupY, float cupZ) {
        TGD_TerrainInfo* tgd = terrain_fixture::Install(writers::WriteTgd(d));
        Ter_ParseCupActor(terrain_fixture::MakeChunk(FourCC("Cact"),
                                                     writers::WriteActorChunkData(7, 6, cupX, cupY, cupZ, 0), 7));
        return tgd;
    }
    // A fresh ball of player 0 at (x, 0, z).
    PhysicsBall_t Ball(float x, float z, uint8_t preview = 0) {
        PhysicsBall_t b{};
        const float p[4] = {x, 0.0f, z, 1.0f};
        EXPECT_EQ(Physics_InitBall(&b, p, 0, preview), 0);
        b.closestToCup = 1e9f;
        return b;
    }
    static std::vector<int32_t> Events() {
        std::vector<int32_t> ids;
        for (const auto& e : gFlowRecord.events) ids.push_back(e.event);
        return ids;
    }
    static void Copy(float* d, const float* s) {
        for (int k = 0; k < 3; ++k) d[k] = s[k];
    }
    static void Set3(float* v, float x, float y, float z) {
        v[0] = x;
        v[1] = y;
        v[2] = z;
    }

    TGD_MaterialInfo* table = nullptr;
    int64_t bytesBefore = 0;
};

}  // namespace physics_test
