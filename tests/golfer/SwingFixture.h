// Shared set-up of the swing and replay tests: the game core's fixture, the virtual clock, a scripted
// controller source, player 0 a human on controller 0, and a game mode that can answer as the replay
// mode.
#pragma once

#include <cmath>
#include <cstring>

#include "core/Input.h"
#include "core/LLMotionInput.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "hud/GUI.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "graphics/LLDisp_Gc.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/wpad/WPAD.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"
#include "tests/gamecore/GameCoreFixture.h"

// A mode that answers the replay mode's interface (type 10) when asked to.
class ReplayAnsweringMode : public GameModeBase {
public:
    // The pointer is cleared before the test, so a refused query leaves null in the caller's
    // variable and not an old value.
    bool QueryInterface(GM_ModeType_t type, void*& out) override {
        out = nullptr;
        if (type == 10 && isReplayMode) {
            out = this;
            return true;
        }
        return false;
    }
    // Starts false, so the mode refuses type 10 until a test sets this. The fixture is built anew
    // for each test, so the setting does not carry over.
    bool isReplayMode = false;
};

// What the last launch the impact asked of the ball physics received; the launch itself still runs.
struct ImpactRecord {
    int32_t calls;
    float power, aimAngle;
    float face[4];
};
// A global because the launch hook is a plain function, which has no fixture to write to. SetUp
// zeroes it before each test.
inline ImpactRecord gImpact;
// Installed through gSwingShotImpact, so its parameters must match those of Physics_ShotImpact.
// The values are copied before the call is passed on, because face is writable and the launch
// could change it. Only calls adds up; the other fields hold the latest launch.
inline void RecordImpact(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type, float ballInStance,
                         float power, float aimAngle, float* face, float* stroke, PhysicsMishitType mishit,
                         uint8_t leftHanded) {
    ++gImpact.calls;
    gImpact.power = power;
    gImpact.aimAngle = aimAngle;
    for (int i = 0; i < 4; ++i) gImpact.face[i] = face[i];
    Physics_ShotImpact(ball, club, putter, type, ballInStance, power, aimAngle, face, stroke, mishit, leftHanded);
}

class SwingTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        Clock_SetMode(ClockMode::Virtual);
        Clock_SetFieldRate(50);
        WPADHostReset();
        InputSource_Set(nullptr);
        // Read after the clock's mode and rate are set; F() counts its fields from here.
        base_ = Clock_RetraceCount();
        GolferStates_Reset();
        gImpact = ImpactRecord{};
        gSwingShotImpact = &RecordImpact;
        // One frame at the 50 fields per second set above: 1 / 50 = 0.02 seconds.
        gg.rawFrameTime = gg.frameTime = 0.02f;
        gg.framesPerSec = 50.0f;
        gg.replaying = 0;
        gg.expertMode = 0;
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer& gp = *GetGamePlayer(p);
            // This wipes the whole shot record, so it has to come before the controller, club and
            // attribute values written below.
            std::memset(static_cast<void*>(&gp.shot), 0, sizeof gp.shot);
            gp.swing = SW_sSwingData{};
            gp.replayWord = 0;
            gp.shot.controller = p == 0 ? 0 : kCtrlComputer;
            gp.shot.club = 3;
            gp.shot.shotType = 1;
            // Tests work their expected numbers out from this 80, such as the 80 / 110 in the club
            // variability check.
            for (int s = 0; s < 12; ++s) gp.shot.playingAttr[s] = gp.shot.displayAttr[s] = 80;
            GLOBALS_SetSwingStyleOfPlayer(0, p);
            GLOBALS_SetPuttStyleOfPlayer(1, p);
        }
        GamePlayerMgr()->mNumPlayers = 1;
        mode_.SetGameData(GameMgr()->GetGameData());
        // The manager is given the address of a fixture member, so TearDown must take it back
        // before the fixture is destroyed.
        GameMgr()->SetGameModeForTest(&mode_);
        rvlController = FlickSwingController();
        SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Wii;
        currentReplayMoment = REPLAY_MOMENT_t{};
    }
    void TearDown() override {
        gSwingShotImpact = &Physics_ShotImpact;
        GameMgr()->SetGameModeForTest(nullptr);
        ASSERT_TRUE(GameMgr()->CreateGameMode(0));
        Input_vStopAllVibration();
        // Virtual time moves on two seconds after the vibration stop and before the input is
        // closed.
        Clock_Step(OSSecondsToTicks(2));
        LLMotionInput_Close();
        WPADHostReset();
        InputSource_Set(nullptr);
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GLOBALS_SetSwingStyleOfPlayer(0, p);
            GLOBALS_SetPuttStyleOfPlayer(1, p);
        }
        GameCoreTest::TearDown();
    }

    // The field k fields after the test began.
    uint32_t F(uint32_t k) const { return base_ + k; }
    // SetUp leaves the input source null, so a test that scripts the controller calls this first.
    // The source is in place before the input module starts.
    void StartInput() {
        InputSource_Set(&script_);
        Input_iInitModule();
    }
    // The retrace wait comes first, so each input update reads the script at the new field.
    void Frame(int n = 1) {
        for (int i = 0; i < n; ++i) {
            Clock_WaitForRetrace();
            ++gDisplayFrameCounter;
            Input_vUpdate();
        }
    }
    static InputState Acc(float x, float y, float z, bool b = true) {
        InputState s;
        s.acc = {x, y, z};
        s.buttons = b ? WPAD_BUTTON_B : 0;
        return s;
    }
    GamePlayer& P(PlayerNumber_t p = 0) { return *GetGamePlayer(p); }
    CoreShotInfo_t& Shot(PlayerNumber_t p = 0) { return GetGamePlayer(p)->shot; }
    SW_sSwingData& Sw(PlayerNumber_t p = 0) { return GetGamePlayer(p)->swing; }

    ReplayAnsweringMode mode_;
    InputScript script_;
    uint32_t base_ = 0;
};
