// Four-ball (mode type 20): match play between two teams of two (players 0 and 1 against 2 and 3), each
// golfer playing his own ball and the better ball of each team counting on every hole.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeFourBall : public GameModeBase {
public:
    GameModeFourBall() { ResetVars(); }
    ~GameModeFourBall() override = default;

    void Init() override;
    void Update() override {}
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag == 0 ? 2 : 0; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t keepScores) override;
    bool GameFinished(uint8_t checkOnly) override;
    bool GoToPlayoff(uint8_t checkOnly) override;
    void EndGame() override;
    int32_t GetHoleWinner() override;
    bool IsTeamGame() override { return true; }
    bool UsesConfidence() override { return true; }

    // The team of `first` (0 or 2) can no longer better its score on the hole.
    bool TeamSettled(PlayerNumber_t first) const;
    // The least score the team of `first` can still make on the hole (at most 9).
    static int32_t TeamBest(PlayerNumber_t first);
};
