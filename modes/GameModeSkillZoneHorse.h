// The letters game (mode type 16): two players take turns from the tee under the shot clock. A free shot
// sets a cup and ring to match; the other player must put a ball in the same cup with the same or a
// better ring, or take a letter. Five letters put a player out; the money of the ring shots is paid at
// the end to the players still in.
#pragma once

#include "modes/GameModeSkillZone.h"

class GameModeSkillZoneHorse : public GameModeSkillZone {
public:
    static constexpr int32_t kLettersOut = 5;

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
    void HitBall(PlayerNumber_t player) override;
    int32_t GreenType(PlayerNumber_t player, int32_t cup) override;
    void ShotClockOut() override;
    void CheckShotAwards(PlayerNumber_t player) override;
    void EndGame() override;
    void Shutdown() override;
    int32_t GetCurrentLeaderRing() const { return m_Leader == kNobody ? -1 : m_LeaderRing; }
    bool GetLastShotExceeded() const { return m_LastShotExceeded != 0; }
    bool ShotClockRanOut() const { return m_ShotClockRanOut != 0; }

    int32_t m_Leader = kNobody;
    int32_t m_LeaderRing = kNoRing;
    int8_t m_LeaderCup = 0;
    uint8_t m_ShotClockRanOut = 0;
    uint8_t m_LastShotExceeded = 0;

private:
    void TakeLetter(PlayerNumber_t player);
};
