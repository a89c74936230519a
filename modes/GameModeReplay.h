// The replay mode (mode type 10) plays a saved shot again: it rebuilds the situation of the current
// replay moment for player 0 (course, hole, weather, course conditions, the player's records and ball,
// the random seed) and hands the shot to the replay machinery, which re-runs it with the same seed. For a
// shot saved on the hoops course it re-creates the rotating rings. The practice mode (mode type 9) is
// free play on the selected holes: the player places the ball where he likes, restarts or ends a hole at
// will, and nothing is scored.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeReplay : public GameModeBase {
public:
    ~GameModeReplay() override = default;

    void Init() override;
    void Update() override;
    void Shutdown() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void LoadHole() override;
    void SetupNextGolfer() override;
    bool HoleFinished(PlayerNumber_t, uint8_t) override { return true; }
    bool GameFinished(uint8_t) override { return true; }
    void StartGamePreData() override;
    void EndGame() override {}
    void RestartHole() override;

private:
    // The current moment passes the shot replay's checks (checked once per game, at StartGamePreData).
    bool m_momentUsable = false;
    // Sets the weather override from the moment's time-of-day setting and intensity.
    void ApplyWeatherOverride() const;
};

class GameModePractice : public GameModeBase {
public:
    ~GameModePractice() override = default;

    void Init() override;
    void Update() override {}
    void LoadHole() override;
    void SetupNextGolfer() override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    bool AllowsMidRoundSave() override { return false; }
    void EndTurnEndHoleNotGame(PlayerNumber_t player) override;
    void RestartHole() override;
    bool IsCPUPlayerDisabled() override { return true; }
    void FinishHole() override;

    uint8_t m_finishHoleRequested = 0;

private:
    // Player 0 to PlaceBall with his camera fading in.
    void PlaceBallWithFade();
};
