// Shared set-up of the shot-road tests: the game-flow fixture (a recording game mode, a ball that stops
// at once unless a test gives it a stepper), the golfer states and their stand-ins reset, player 0 a human
// on controller 0 with a stand-in golfer, and helpers that press buttons and run frames.
#pragma once

#include <string>
#include <vector>

#include "core/Input.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStateCamera.h"
#include "golferstate/GolferStates.h"
#include "hud/GUI.h"
#include "golferstate/Replay.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "hud/GameEffects.h"
#include "shot/SwingModel.h"
#include "tests/flow/FlowFixture.h"

// A mode that also notes the end of each turn.
class ShotRoadMode : public RecordingMode {
public:
    void EndGolferTurn(PlayerNumber_t p) override {
        ++turnsEnded;
        RecordingMode::EndGolferTurn(p);
    }
    bool InitialFlyByDone(PlayerNumber_t p) override {
        log.push_back("InitialFlyByDone " + std::to_string(p));
        return true;
    }
    int turnsEnded = 0;
};

inline std::vector<std::string>* gTraceLines = nullptr;
inline void CollectTrace(const char* line) {
    if (gTraceLines) gTraceLines->emplace_back(line);
}

class ShotRoadTest : public FlowTest {
protected:
    void SetUp() override {
        FlowTest::SetUp();
        GameMgr()->SetGameModeForTest(&road_);
        road_.SetGameData(GameMgr()->GetGameData());
        road_.ResetVars();
        GolferStates_Reset();
        gGameEffectSettings = GameEffectSettings_t{};
        rvlController = FlickSwingController();
        gg.frameTime = gg.rawFrameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        gg.replaying = 0;
        gg.sixteenthFrames[1] = 0;
        currentReplayMoment = REPLAY_MOMENT_t{};
        for (auto& v : gViewControllers) {
            v.sCameraController.m_Settings.m_FadeState = CAMFADE_NONE;
            v.eActivePlayer = 0;
        }
        for (int p = 0; p < 4; ++p) {
            GamePlayer& gp = P(p);
            gp.swing = SW_sSwingData{};
            gp.practiceFlags = gp.stickOption = gp.swingInitialised = 0;
            gp.shotFlagWord = 0;
            gp.savedPreShotBall = PhysicsBall_t{};
            gp.cameraViewIndex = 0;
            for (int s = 0; s < 12; ++s) gp.shot.playingAttr[s] = gp.shot.displayAttr[s] = 80;
            gp.shot.shotType = 1;
            gp.shot.stickChoice = 0;
            GLOBALS_SetSwingStyleOfPlayer(1, p);
            GLOBALS_SetPuttStyleOfPlayer(1, p);
            Input_SetControlPad(p, 0);
        }
        SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Wii;
        // The ball well away from the cup (which is at the origin here).
        P(0).shot.ball.position[0] = 50.0f;
        trace_.clear();
        gTraceLines = &trace_;
        gGolferStateTrace = &CollectTrace;
    }
    void TearDown() override {
        gGolferStateTrace = nullptr;
        gTraceLines = nullptr;
        for (int p = 0; p < 4; ++p) {
            Input_SetControlPad(p, 0);
            GLOBALS_SetSwingStyleOfPlayer(0, p);
            GLOBALS_SetPuttStyleOfPlayer(1, p);
        }
        GolferStates_Reset();
        FlowTest::TearDown();
    }

    // Logical buttons on player 0's controller for the next frame: pressed this frame and held.
    void Buttons(std::initializer_list<int32_t> pressed, std::initializer_list<int32_t> held = {}) {
        uint32_t word = 0;
        for (int32_t id : pressed) word |= Input_uiMap(static_cast<PadButtons_e>(id), 0);
        for (int32_t id : held) word |= Input_uiMap(static_cast<PadButtons_e>(id), 1);
        Input_SetControlPad(0, word);
    }
    // Runs frames of the state engine (which also advances the stand-ins' clips, fades and timers).
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            GOLFERSTATE_Update();
            ++gg.sixteenthFrames[1];
        }
    }
    // Frames until player 0 is in the state (at most limit); the frames run.
    int RunUntil(GolferState state, int limit = 2000) {
        for (int i = 0; i < limit; ++i) {
            if (GOLFERSTATE_GetCurrentState(0) == state) return i;
            Frame();
        }
        return -1;
    }
    int FadeState() const { return gViewControllers[0].sCameraController.m_Settings.m_FadeState; }
    bool Traced(const std::string& prefix) const {
        for (const auto& l : trace_)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }

    ShotRoadMode road_;
    std::vector<std::string> trace_;
};
