// The ring-capture game (mode type 15): two players take turns from the tee under the shot clock. A ball
// in a target's rings captures the target when its ring beats the ring the target was captured with; a
// bull's-eye locks it. The hole ends when one player owns five targets; at the end each player who owns
// five or more is paid their value.
#pragma once

#include "modes/GameModeSkillZone.h"

class GameModeSkillZoneCapture : public GameModeSkillZone {
public:
    struct Ring {
        int32_t colour;  // 0 bull's-eye to 4 white, 5 not captured
        int32_t owner;   // player number, 4 nobody
    };
    static const int32_t m_greenBonusMoney[5];

    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void StartGamePreData() override;
    void ClearPerHoleData() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void RestartHole() override;
    bool PickTarget(PlayerNumber_t player) override;
    bool PickPrevTarget(PlayerNumber_t player) override;
    void HitBall(PlayerNumber_t) override {}
    int32_t GreenType(PlayerNumber_t player, int32_t cup) override;
    void ShotClockOut() override;
    bool ShotClockRanOut() const { return m_ShotClockRanOut != 0; }
    void CheckShotAwards(PlayerNumber_t player) override;
    void EndGame() override;
    void Shutdown() override;

    // Queries of the HUD and scorecard; a cup outside 0-39 answers 5, 4 and 0.
    int32_t GetCapturedRingFromIndex(int32_t cup) const;
    int32_t GetRingOwnerFromIndex(int32_t cup) const;
    int32_t GetMadeMoneyFromIndex(int32_t cup) const;
    int32_t GetTotalTargetsHit(PlayerNumber_t player) const;
    int32_t GetTargetOwner(PlayerNumber_t player) const;
    int32_t GetBestRingOwned(PlayerNumber_t player) const;

    int32_t m_StartPlayer = 0;
    Ring m_Rings[kMaxCups] = {};
    uint8_t m_ShotClockRanOut = 0;

private:
    void RecomputeMoney();
    // The cup nearest the point the HUD shows for the player's shot, or -1 (no ring there, no cups).
    int32_t ShownCup(PlayerNumber_t player) const;
};
