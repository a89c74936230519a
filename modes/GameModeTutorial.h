// The two coached single-player modes that run under the training-event driver. The tutorial (mode type
// 11) is a lesson of six objectives judged one shot at a time; when all six are done the player is asked
// to leave. The training event (mode type 35) is one event: three passing shots of one shot type, or
// holing out at par or better; shots are scored by the player's confidence model.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "game/PhysicsBall.h"
#include "ai/Confidence.h"

class GameModeTutorial : public GameModeBase {
public:
    static constexpr int32_t kHintGreatShot = 38;
    static constexpr int32_t kHintBadShot = 39;
    static constexpr int32_t kAllObjectives = 63;

    ~GameModeTutorial() override = default;

    void Init() override;
    void Update() override;
    void Shutdown() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void LoadHole() override {}
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    bool AllowsMidRoundSave() override { return false; }
    bool IsMidRoundSaveAllowedNow(PlayerNumber_t) override { return false; }
    void UpdateAfterShotTaken(PlayerNumber_t player) override;
    int32_t SpecialBeforeEndTurnHudHint() override { return m_pendingHint; }
    void OverrideTarget(float* target) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    // The text of the pending hint: great shot, bad shot or nothing.
    const char* GetHighImpactShotMessage();

    char m_message[50] = {};
    int32_t m_pendingHint = -1;
    uint8_t m_objectiveMet = 0;
    int32_t m_doneObjectives = 0;
    uint8_t m_forcedTarget = 0;
    float m_forcedTargetPosition[4] = {};
    uint8_t m_savedSpeedGolf = 0;
    uint8_t m_savedBigHitCams = 0;
    int32_t m_savedSwingStyle = 0;
    uint8_t m_objectivesShown = 0;
    uint8_t m_introStarted = 0;
};

// Un-pauses the game, leaves it and queues the end-of-hole movie that closes the tutorial.
void ExitTutorial();

class GameModeTrainingEvent : public GameModeBase {
public:
    static constexpr int32_t kHoleEvent = 6;
    static constexpr int32_t kPassesNeeded = 3;

    ~GameModeTrainingEvent() override = default;

    void Init() override;
    void Update() override {}
    void Shutdown() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void LoadHole() override;
    void InitConfidence() override;
    bool HoleFinished(PlayerNumber_t, uint8_t) override { return m_eventPassed != 0; }
    bool GameFinished(uint8_t) override { return m_eventPassed != 0; }
    bool AllowsMidRoundSave() override { return false; }
    bool IsMidRoundSaveAllowedNow(PlayerNumber_t) override { return false; }
    void UpdateAfterShotTaken(PlayerNumber_t player) override;
    int32_t SpecialBeforeEndTurnHudHint() override { return m_pendingHint; }
    void OverrideShotReset(PlayerNumber_t player) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    bool UsesConfidence() override { return true; }
    int32_t GetModeSpecificTip() override { return 33; }
    // The feedback text of hint `kind` (38 good shot, 39 bad shot).
    const char* GetHighImpactShotMessage(int32_t kind);

    // The least confidence shot score that passes a shot of the type; a type outside 0-5 never passes.
    static int32_t GetMinPassableShotScore(ShotType_t type);
    // The localised word of shot event kind 0-5 (empty for a hole event or any other kind).
    static const char* ShotTypeWord(int32_t kind);

    TrainingEvent* m_record = nullptr;  // the training driver's current event
    int16_t m_passingShots = 0;
    uint8_t m_eventPassed = 0;
    uint8_t m_holeTargetMet = 0;
    int16_t m_passScores[kPassesNeeded] = {};
    int32_t m_pendingHint = -1;
    char m_instructions[255] = {};
    char m_feedback[50] = {};
    float m_startDistanceToPin = 0.0f;
    uint8_t m_savedSpeedGolf = 0;
    uint8_t m_savedBigHitCams = 0;

private:
    // Shows the success or failure popup built from the numbered key, and pauses the game.
    void ShowResultPopup(const char* key);
};
