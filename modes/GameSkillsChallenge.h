// The skills challenge (mode types 4, 6, 7 and 8): a shot contest for two to four golfers. Every hole is
// played in rounds of one shot each from the same spot; a player's best shot of the hole counts, the best
// shot wins the hole, the most holes won wins the game and a level game goes on over playoff holes.
// Sub-mode 0 scores the distance the ball travelled (larger is better); sub-modes 1 to 3 score the
// distance left to the pin (smaller is better).
#pragma once

#include <cstdint>

#include "modes/GameModeStroke.h"

using SC_ModeType_t = int32_t;

class GameSkillsChallenge : public GameModeStroke {
public:
    static constexpr int32_t kRounds = 3;
    static constexpr float kDistanceReset = 0.0f;
    static constexpr float kDistanceNotCounted = -1.0f;
    static constexpr float kPinReset = 9999.9f;
    static constexpr float kPinConceded = 999.9f;

    GameSkillsChallenge();
    ~GameSkillsChallenge() override = default;

    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag ? 0 : 9; }
    void LoadHole() override;
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t excluded, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    bool GoToPlayoff(uint8_t flag) override;
    void EndGame() override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void ShowYardage(PlayerNumber_t player) override;
    bool IsArcadeMode() override { return true; }
    int32_t GetModeSpecificTip() override;
    int32_t GetModeSpecificTipString() override;
    // The localised challenge name of the sub-mode ("UI_ChallengeName_0" raised by the sub-mode).
    virtual const char* GetModeName();

    // Sets the sub-mode of the one mode object and three rounds per hole (the game manager calls it when
    // the mode is created).
    static void SetSkillsChallengeMode(SC_ModeType_t mode);
    static SC_ModeType_t GetSkillsChallengeMode();
    SC_ModeType_t GetCurrentSCMode() const { return m_SCMode; }
    int32_t GetCurrentRound() const { return m_CurrentRound; }
    // The player's score in a round from the sub-mode's table (0 outside the table).
    float GetPlayerScore(PlayerNumber_t player, int32_t round) const;
    // The player's best score of the hole: the largest distance from 0.0 in sub-mode 0, the smallest
    // pin distance from 9999.9 in sub-modes 1-3, -1.0 in any other sub-mode.
    float GetBestPlayersHoleScore(PlayerNumber_t player) const;
    // The hole winner, compared as the HUD shows the scores; 4 on a tie.
    PlayerNumber_t CheckForHoleWinner();

    SC_ModeType_t m_SCMode = 0;
    PlayerNumber_t m_NextPlayer = 0;
    float m_DistanceScores[4][kRounds];
    float m_PinScores[4][kRounds];
    int32_t m_CurrentRound = 0;
    int32_t m_NumRounds = kRounds;

private:
    void ResetScores();
    // The one player with strictly the most holes won, or 4.
    PlayerNumber_t SoleLeader() const;
};
