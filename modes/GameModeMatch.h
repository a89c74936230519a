// Match play (mode type 1): players 0 and 1 play each hole for a hole won or halved; the match stands at
// holes up, ends when a lead is larger than the holes left and goes into sudden-death playoff holes when
// level after the last selected hole. The mode also gives the tee honour, calls high-pressure moments on
// the decisive shots, grades star-challenge matches and pays quick-play winnings.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeMatch : public GameModeBase {
public:
    ~GameModeMatch() override = default;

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
    void AwardWinnings() override;
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    bool IsPuttForTie(PlayerNumber_t player) override;
    int32_t GetHoleWinner() override;
    bool UsesConfidence() override;
    bool IsSpudHudUsed() override { return true; }
    bool AllowConcedeOption() override { return true; }
    void TriggerHighPressureMoment(PlayerNumber_t player) override;
    bool HighPressureMomentDidIt(PhysicsBall_t* ball, PlayerNumber_t player) override;
    float GetHighPressureBlurAmount() override { return 0.2f; }
    float GetHighPressureShakeAmount() override { return 0.015f; }

    // The match's own operations.
    virtual PlayerNumber_t GetTeeHonors(PlayerNumber_t skip);
    virtual bool IsPuttingToStayAlive(PlayerNumber_t player);
    virtual bool MustMatchOpponentUnderGIR(PlayerNumber_t player);
    virtual bool MustMatchOpponent300YardDriveToFairway(PlayerNumber_t player);
    virtual bool CanReachGreen(PlayerNumber_t player);

    int32_t m_minGolfers = 2;
    int32_t m_maxGolfers = 2;

protected:
    // Init's settings, shared with elimination and battle golf.
    void InitMatchSettings();
    // The wager settled by places for `winner` (or the stakes returned), the winner message queued when
    // `message` is set, and AwardWinnings called after a full round as match play does.
    void SettleMatch(bool message, PlayerNumber_t winner);
    // Player 1 on equal holes won.
    static PlayerNumber_t MatchWinner();
};
