// The timed game (mode type 14): one player against a 90-second clock. Every ball that stops in a
// target's rings earns money and time; the first ball into a target earns more, later ones less, and a
// target takes at most four scoring balls.
#pragma once

#include "modes/GameModeSkillZone.h"

class GameModeSkillZoneTimed : public GameModeSkillZone {
public:
    static constexpr int32_t kHoleClock = 5400;  // 90 seconds in sixtieths

    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void ClearPerHoleData() override;
    bool InitialFlyByDone(PlayerNumber_t player) override;
    void SetTimer(PlayerNumber_t player, int32_t value) override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void RestartHole() override;
    void Mulligan(PlayerNumber_t player) override;
    void CollisionActor(PlayerNumber_t player, int32_t actor) override;
    int32_t GreenType(PlayerNumber_t player, int32_t cup) override;
    void CheckShotAwards(PlayerNumber_t player) override;
    void EndGame() override;
    void Shutdown() override {}
    // Called by the HUD ten seconds before the clock runs out.
    void TenSecWarning();

    // The money and time (seconds) of a surface from the skill-zone rows of the earnings table; false
    // when no row names the material (the last of repeated rows counts).
    static bool SurfaceEarnings(int32_t material, int32_t* money, int32_t* seconds);
    // The player's clock on the current round hole (0 outside 0-17).
    int32_t Clock(PlayerNumber_t player) const;

    uint8_t m_TimeUp[4] = {};
    int32_t m_ShotTime = 0;

private:
    void SetAllClocks(int32_t value);
};
