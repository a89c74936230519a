// One ball (mode type 17; type 33 is the same game chosen with the main menu's team option): every hole
// is played with one shared ball, the players taking turns to hit it, and the player who holes it wins
// the hole. After every shot a circle of trust half as wide as the ball's distance to the hole is drawn;
// a shot that stops outside it costs the shooter lost turns. With teams on, two teams of two alternate
// and the members of a team take turns.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeOneBall : public GameModeBase {
public:
    ~GameModeOneBall() override = default;

    void Init() override;
    void Update() override {}
    int32_t GetScoreDisplayMode(uint8_t flag) override;
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t, uint8_t) override { return m_Honors; }
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t checkOnly) override;
    bool GoToPlayoff(uint8_t checkOnly) override;
    void EndGame() override;
    void AwardWinnings() override;
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    int32_t GetHoleWinner() override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void ShowPreSwingLowImpactMessages() override;
    bool IsArcadeMode() override { return true; }
    bool IsTeamGame() override { return m_bTeams != 0; }
    bool UseOneBallAI() override { return m_bUseOneBallAI != 0; }
    bool AllowConcedeOption() override { return false; }

    void SetUseOneBallAI(unsigned char on) { m_bUseOneBallAI = on; }
    // The partner with teams on (0-1, 2-3; 4 for any other number); the player itself with teams off.
    PlayerNumber_t GetTeamMember(PlayerNumber_t player) const;
    // The player who would hit next, worked out without changing the mode.
    PlayerNumber_t NextHonors() const;
    // The player holding a finishing place (1 first); 4 when no place from `place` to the player count is
    // held.
    PlayerNumber_t GetWinner(int32_t place) const;
    void DrawCircleofTrust(PlayerNumber_t player);
    // The player's points over the round holes up to `lastHole`.
    static int32_t Points(PlayerNumber_t player, int32_t lastHole = 17);

    uint8_t m_bCircleDrawn = 0;
    uint8_t m_bCircleValid = 1;
    float m_fCircleWeight = 0.0f;
    float m_fCircleRadius = 0.0f;
    int32_t m_HoleStarter = 0;
    int32_t m_Honors = 0;
    uint8_t m_bTeams = 0;
    int32_t m_LostTurns[4] = {};
    int32_t m_InPlay[4] = {4, 4, 4, 4};
    uint8_t m_bUseOneBallAI = 0;
    int32_t m_LastHitter[2] = {0, 3};
    int32_t m_TeeStarter[2] = {0, 3};

private:
    struct Turn {
        int32_t honors;
        int32_t lostTurns[4];
        int32_t lastHitter[2];
    };
    // Passes the turn on from `turn.honors` to the next player, serving lost turns on the way.
    void ChooseNext(Turn& turn) const;
    void NextHoleStarter();
};
