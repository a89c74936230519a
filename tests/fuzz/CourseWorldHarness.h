// One run of the course world's chunk clients over arbitrary bytes: the environment's "ENV ", "WCL ",
// "SKYD" and "CTOD", the course assets' "CRC " (then the asset state is armed and applied), or a 'Cact'
// chunk whose actor (any kind: ground, cup, sound emitter, animal) is made, stepped and struck by a ball.
// Input: byte 0 the client (mod 6), byte 1 flags (bit 0: a hole is loading; bit 1: a path network is
// filed for actors; bit 2: a "TEO " model is filed), bytes 2-5 the sub-id, then the chunk. Shared by the
// libFuzzer target and the corpus replay.
#pragma once

#include <cstring>

#include "core/GLOBALS.h"
#include "core/HashedString.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UNetwork.h"
#include "course/Actors.h"
#include "course/TerrainLinks.h"
#include "course/CrACSliderMgr.h"
#include "course/DynObj.h"
#include "course/EnvironmentEffectManager.h"
#include "course/TerTexComp.h"
#include "game/GameState.h"
#include "graphics/GoShaderObject.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/CourseWorldWriter.h"
#include "tools/writers/ObjectWriter.h"

namespace fuzz_course_world {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t client = input.Byte() % 6;
    const uint8_t flags = input.Byte();
    const uint32_t subId = input.Be32();
    const int32_t savedMode = gg.mode;
    gg.mode = (flags & 1) ? GS_IG_LOAD_HOLE : 6;
    gg.secondsPerFrame = 0.02f;
    gg.framesPerSec = 50.0f;
    auto chunk = [&](const char (&id)[5]) { return fuzz::Chunk(FourCC(id), subId, input.Rest(), input.RestSize()); };
    if (client <= 3) {
        envEffInstance = new (QV::golf) EnvironmentEffectManager();
        if (envEffInstance) {
            if (client == 0) EnvironmentEffectManager::StreamCallback(chunk("ENV "));
            if (client == 1) EnvironmentEffectManager::CloudStreamCallback(chunk("WCL "));
            if (client == 2) {
                const auto times = cwwriter::CtodChunk({{0, 0, {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}}});
                EnvironmentEffectManager::CourseTimesStreamCallback(fuzz::Chunk(FourCC("CTOD"), 0, times.data(), times.size()));
                EnvironmentEffectManager::SkyDataStreamCallback(chunk("SKYD"));
                EnvironmentEffectManager::SkyDataStreamCallback(chunk("SKYD"));
            }
            if (client == 3) {
                EnvironmentEffectManager::CourseTimesStreamCallback(chunk("CTOD"));
                for (int hour : {3, 12, 23})
                    (void)EnvironmentEffectManager::GetCourseTimeToEnvFXID(envEffInstance->courseTimes,
                                                                          envEffInstance->courseTimeCount, hour);
            }
            envEffInstance->CloseAfterHole();
            delete envEffInstance;
        }
        // Drawing data of a sky that did not fit its element went to overflow buffers, which the game
        // frees with the hole.
        SD_vFreeOverflowBuffers();
    } else if (client == 4) {
        SH_vInitModule();
        auto* db = new (QV::golf) CrACDBManager();
        if (db) {
            CrACDBManager::StreamCallback(chunk("CRC "));
            CrACDBManager::InitForHole();
            GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 1);
            CrACDBManager::InitAssetState(nullptr);
            GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0);
            for (int32_t c = -1; c <= 18; ++c) {
                (void)CrACDBManager::GetMaxRandomBounceAngle(c);
                (void)CrACDBManager::GetSFXColor(c);
            }
            delete db;
        }
        GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
        SH_vCloseModule();
    } else {
        Resources_InitModule();
        Network_InitModule();
        Kernel_InitModule();
        if (flags & 2) {
            const auto path = cwwriter::PathNetworkChunk({{0, 0, 0}, {4, 1, 0}, {4, 0, 4}});
            Network_DownloadData(fuzz::Chunk(kNetworkChunkId, 2, path.data(), path.size()));
        }
        if (flags & 4) {
            objwriter::Element root, detail, leaf;
            root.sons = 1;
            detail.sons = 1;
            detail.sphere[3] = leaf.sphere[3] = 0.5f;
            const auto model = objwriter::WriteObjectBlock({}, {root, detail, leaf});
            TEO_LoadDatfromStream(fuzz::Chunk(kTEOChunkId, 1, model.data(), model.size()));
        }
        Kernel_DownloadInstance(chunk("Cact"));
        for (float dt : {0.02f, 0.0f, 5.0f, -1.0f}) {
            int32_t bits;
            std::memcpy(&bits, &dt, sizeof bits);
            Kernel_AllActorsCallCmd(kCmdUpdate, bits, 0);
        }
        const float ball[3] = {0, 0, 0}, prev[3] = {1, 1, 1};
        float point[3], normal[3];
        for (TBasicActorS* a = Kernel_ReturnActorList(); a; a = a->spNext) a->uiFlags |= 0x8;
        (void)Collision_CheckForBallToActorCollision(0, ball, prev, point, normal, nullptr);
        SD_vFreeOverflowBuffers();
        Kernel_CloseModule();
        Network_CloseModule();
        Resources_CloseModule();
    }
    gg.mode = savedMode;
}

}  // namespace fuzz_course_world
