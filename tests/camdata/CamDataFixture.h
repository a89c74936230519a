// A camera-data test's world: the golf allocator, the camera-data and static-camera records, a course
// table whose order differs from the data's course numbering ("BRAC" 0, "ASHB" 1, "PUTT" 2, "KEST" 3,
// so data course 0 is table course 1, data course 1 table course 0, data course 14 table course 2 and
// data course 9 table course 3; "FAIR", data course 5, is missing), a terrain record whose pins the
// choosers read, and player 0 on course 1 (data course 0), hole 4 (a par 4), with the ball on the tee.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "tests/camera/CameraRoundFlags.h"
#include "camera/CameraTuning.h"
#include "camera/DynamicCam.h"
#include "camera/StaticCam.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ArenaWatch.h"
#include "tools/writers/CameraDataWriter.h"
#include "tools/writers/CourseWriter.h"

// A chunk record in the game's memory holding the bytes, as the loader hands chunks over.
inline TStreamData* CamChunk(uint32_t id, const std::vector<uint8_t>& data, uint32_t subId = 0) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = id;
    r->subId = subId;
    r->dataSize = size;
    r->memoryClass = 1;
    if (size) std::memcpy(block + 64, data.data(), size);
    return r;
}

class CamDataTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        bytesBefore_ = arena_watch::BytesInUse();
        ClearRoundFlags();
        CameraTuning_Init();
        DynamicCam_Init();
        StaticCam_Init();
        DynamicCam_ResetProblems();
        std::vector<course::CourseRecord> courses(4);
        const char* ids[4] = {"BRAC", "ASHB", "PUTT", "KEST"};
        for (int i = 0; i < 4; ++i) courses[i].id = ids[i];
        std::vector<course::CourseInfo> info(4);
        for (auto& c : info)
            for (int h = 0; h < 18; ++h) c.holes[h].par = 3 + h % 3;  // hole 4 (index 4) is a par 4
        std::vector<uint8_t> cour, cous;
        course::BuildCourseTable(courses, &cour, &cous);
        CourseTable::LoadCOURFromStream(CamChunk(FourCC("COUR"), cour));
        CourseTable::LoadCOUSFromStream(CamChunk(FourCC("COUS"), cous));
        GM_CourseInfo_LoadCRIfromStream(CamChunk(FourCC("CRI "), course::BuildCourseInfo(info)));
        if (!GameMgr()->GetGameMode()) GameMgr()->CreateGameMode(0);
        IGameData* d = GameMgr()->GetGameData();
        d->currentCourse = 1;
        d->currentHole = 4;
        d->currentHoleIndex = 4;
        d->flagPosition[4] = 2;
        gg.demo = 0;
        gg.mode = 6;
        terrain_ = std::make_unique<TGD_TerrainInfo>();
        std::memset(static_cast<void*>(terrain_.get()), 0, sizeof(TGD_TerrainInfo));
        // The pin of flag position 2 lies 100 yards down the z axis, 2 yards up.
        terrain_->Cups[2][2] = 100.0f;
        terrain_->Cups[2][1] = 2.0f;
        Ter_gTerrainGameDataMgr.spTerrain = terrain_.get();
        CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
        std::memset(shot->startPosition, 0, sizeof shot->startPosition);
        std::memset(shot->ball.position, 0, sizeof shot->ball.position);
        shot->ball.lie = 0;
        shot->club = 0;
        shot->shotType = 1;
        shot->controller = 0;
        Misc_SetSeedFunc(RANDOM_CORE, 1234);
        Misc_SetSeedFunc(RANDOM_ANIM, 5678);
    }
    void TearDown() override {
        Ter_gTerrainGameDataMgr.spTerrain = nullptr;
        StaticCam_DeInit();
        DynamicCam_DeInit();
        CameraTuning_Close();
        CourseTable::Reset();
        ClearRoundFlags();
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore_) << "a block was not given back";
    }

    // Loads the chunks in the order given.
    static void LoadScripts(const std::vector<camwriter::Script>& s) {
        DynamicCam_LoadCAMVfromStream(CamChunk(FourCC("CAMV"), camwriter::WriteCamv(s)));
    }
    static void LoadLinks(const std::vector<camwriter::Link>& l) {
        DynamicCam_LoadCAMLfromStream(CamChunk(FourCC("CAML"), camwriter::WriteCaml(l)));
    }
    static void LoadSequences(const std::vector<camwriter::Sequence>& q) {
        DynamicCam_LoadCAMSfromStream(CamChunk(FourCC("CAMS"), camwriter::WriteCams(q)));
    }
    static void LoadPairs(const std::vector<camwriter::AnimPair>& p) {
        DynamicCam_LoadCAMAfromStream(CamChunk(FourCC("CAMA"), camwriter::WriteCama(p)));
    }
    static DynamicCamManager_t& M() { return *gDynamicCamManager; }

    int64_t bytesBefore_ = 0;
    std::unique_ptr<TGD_TerrainInfo> terrain_;
};
