// Best ball (mode type 19): two teams of two (players 0 and 1 against 2 and 3), each golfer playing his
// own ball; a team scores the better of its partners' strokes on each hole and the smaller total over
// the selected holes wins.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeBestBall : public GameModeBase {
public:
    ~GameModeBestBall() override = default;

    void Init() override;
    void Update() override {}
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag ? 0 : 7; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    // Records the partner's ball that does not count as 9 strokes.
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    void EndGame() override;
    // 0 for team 0, 2 for team 1, 4 for a halved or undecided hole.
    int32_t GetHoleWinner() override;
    bool IsTeamGame() override { return true; }
    bool UsesConfidence() override { return true; }

    // The team of `first` (0 or 2) can no longer better its score on the current hole: a partner is
    // holed in at most one stroke more than the other partner has taken.
    static bool TeamFinished(PlayerNumber_t first);
};

// The better (smaller) of the two partners' strokes on a round hole for the player's team; 0 for a
// player outside 0-3 or a round hole outside 0-17.
int32_t GM_BestBallMode_GetTeamHoleScore(PlayerNumber_t player, int32_t roundHole);
