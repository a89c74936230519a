// A camera test's world: the golf allocator, a phase's director and tuning records, the stand-ins of the
// neighbours cleared, the game running at 50 frames a second with one player, and one controller.
#pragma once

#include <gtest/gtest.h>

#include <cstring>

#include "camera/CameraController.h"
#include "tests/camera/CameraRoundFlags.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "core/GLOBALS.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "hud/GameEffects.h"
#include "tests/core/CoreSetup.h"

class CameraTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        ClearRoundFlags();
        gGameEffectSettings = GameEffectSettings_t{};
        for (int q = 0; q < 4; ++q) GetGamePlayer(q)->practiceFlags = 0;
        // Each player looks through the view numbered as the player, holds club 0 and has its ball at
        // rest at the origin; the game mode keeps its camera-collision rule on.
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GetGamePlayer(p)->viewIndex = p;
            GetGamePlayerCoreShotInfo(p)->club = 0;
            GetGamePlayerCoreShotInfo(p)->targetMaterial = -1;
            for (float& v : GetGamePlayerCoreShotInfo(p)->ball.position) v = 0.0f;
            GetGamePlayerCoreShotInfo(p)->ball.motionState = 0;
        }
        if (!GameMgr()->GetGameMode()) GameMgr()->CreateGameMode(0);
        GameMgr()->GetGameMode()->m_cameraCollision = 1;
        gg.mode = 6;
        gg.pauseWord = 0;
        gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        gg.numberOfPlayers = 1;
        std::memset(gCameraFades, 0, sizeof gCameraFades);
        for (xViewControllerData& vc : gViewControllers) {
            vc.eActivePlayer = VC_NO_PLAYER;
            CameraController_InitOneCamera(&vc.sCameraController);
        }
        ViewController_SetCurrentViewController(0);
        CameraTuning_Init();
        CameraController_Init();
        CameraController_InitOneCamera(&cc);
    }
    void TearDown() override {
        CameraController_DeInit();
        CameraTuning_Close();
        gDynamicCamManager = nullptr;
        ClearRoundFlags();
        gGameEffectSettings = GameEffectSettings_t{};
        for (int q = 0; q < 4; ++q) GetGamePlayer(q)->practiceFlags = 0;
    }

    CameraController_t cc;
};
