// The target-to-target game (mode type 26): one player, 5 balls, the targets to be hit in order nearest
// first. A ball in the rings of the target due next earns the ring's money and extra balls and moves the
// sequence on; hitting every target once earns a bonus and ends the hole; so does running out of balls.
#pragma once

#include "modes/GameModeSkillZone.h"

class GameModeSkillZoneTargetToTarget : public GameModeSkillZone {
public:
    static constexpr int32_t kBalls = 5;

    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void StartGamePreData() override {}
    void ClearPerHoleData() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    void RestartHole() override;
    bool PickTarget(PlayerNumber_t player) override;
    bool PickPrevTarget(PlayerNumber_t player) override;
    int32_t GreenType(PlayerNumber_t player, int32_t cup) override;
    void CheckShotAwards(PlayerNumber_t player) override;
    void Shutdown() override {}
    // The pop-up of a scoring shot: the ring's name, the money and the extra balls (water: the penalty).
    void SetSkillZoneT2TUIText(int32_t material, int32_t amount, int32_t extraBalls);

    // Extra balls by ring colour.
    static int32_t ExtraBalls(int32_t colour);

private:
    // The cup due next (the sequence modulo the cup count), or -1 without cups.
    int32_t CupDueNext(PlayerNumber_t player) const;
};
