// The target game (mode type 22): one player, 20 balls from the tee. A ball at rest in a target's rings
// earns money by ring, target and bonus ball; a target scores at most three times; hitting every target
// earns a bonus; long drives onto the far rings earn a drive bonus; flying through an actor target raises
// the shot's multiplier.
#pragma once

#include "modes/GameModeSkillZone.h"

class GameModeSkillZoneTarget : public GameModeSkillZone {
public:
    static constexpr int32_t kBalls = 20;

    void Init() override;
    void StartGamePreData() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void ClearPerHoleData() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void RestartHole() override;
    bool PickTarget(PlayerNumber_t player) override;
    bool PickPrevTarget(PlayerNumber_t player) override;
    int32_t GreenType(PlayerNumber_t player, int32_t cup) override;
    void CollisionActor(PlayerNumber_t player, int32_t actor) override;
    int32_t GetDriveMultiplier(PlayerNumber_t) override { return m_DriveMultiplier; }
    void CheckShotAwards(PlayerNumber_t player) override;
    void Shutdown() override {}
};
