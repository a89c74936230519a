// Elimination (mode type 12): a team match between two lineups of up to eight golfers. Players 0 and 1
// are the teams' golfers on the course and each hole is played as in match play; the golfer who loses a
// hole is knocked out and the next golfer of his lineup takes over. The game ends when a lineup is used
// up.
#pragma once

#include <cstdint>

#include "core/GLOBALS.h"
#include "modes/GameModeMatch.h"

class GameModeElimination : public GameModeMatch {
public:
    ~GameModeElimination() override = default;

    void Init() override;
    int32_t GetScoreDisplayMode(uint8_t) override { return 10; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    bool GameFinished(uint8_t checkOnly) override;
    bool GoToPlayoff(uint8_t checkOnly) override;
    void EndGame() override;
    void AwardWinnings() override;
    int32_t GetEliminationResults(char* loserTeamName, char* winnerTeamName, char* golferName,
                                  int32_t size) override;
    bool IsEliminationGame() override { return true; }
    bool UsesConfidence() override { return false; }
    bool IsSpudHudUsed() override { return true; }
    bool AllowConcedeOption() override { return true; }

    virtual void SetSwingStyle(SWING_STYLE_e style, PlayerNumber_t team);
    virtual void SetPuttStyle(PUTT_STYLE_e style, PlayerNumber_t team);

    char m_TeamNames[2][32] = {};

private:
    // The team that still has a golfer when the other's lineup is used up; 4 while both have one.
    static PlayerNumber_t SurvivingTeam();
};

extern GameModeElimination elimination;
