// Alternate shot (mode type 21) and its two variants, greensome and bloodsome: two teams of two (players
// 0 and 1 against 2 and 3) each play one ball, the partners hitting it in turn, scored as match play by
// holes won. In greensome both partners tee off and the team chooses one tee shot; in bloodsome the
// opposing team chooses which tee shot the team must play on.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

// The variant switches (set by GameManager::CreateGameMode, read by the in-round screens as well) and the
// lie weights of a tee-shot choice.
struct BloodGreenSome {
    static uint8_t m_ModeActive;     // greensome or bloodsome
    static uint8_t m_GreensomeMode;  // greensome (with m_ModeActive)
    // Factors on a ball's distance to the pin by its lie: a larger factor is a worse lie.
    static const float m_LieModifiers[18];
};

class GameModeAlternateShot : public GameModeBase {
public:
    GameModeAlternateShot();
    ~GameModeAlternateShot() override = default;

    void Init() override;
    void Update() override {}
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag ? 0 : 2; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    bool GoToPlayoff(uint8_t flag) override;
    void EndGame() override;
    bool IsMidRoundSaveAllowedNow(PlayerNumber_t player) override;
    int32_t GetHoleWinner() override;
    void EndGolferTurn(PlayerNumber_t player) override;
    bool IsTeamGame() override { return true; }
    bool UsesConfidence() override { return true; }
    bool AllowConcedeOption() override { return false; }
    // Both teams' next hitters back to the first players.
    virtual void Reset();

    static PlayerNumber_t GetPartnerIndex(int32_t player);
    // Both the player and the partner are computer players; false outside 0-3.
    static bool IsAITeam(PlayerNumber_t player);
    // 2 in bloodsome, 1 in greensome, 0 in plain alternate shot.
    static int32_t InGreenBloodsome();
    // Whether a tee-shot choice is due after the player's shot (stored in m_SelectingShot).
    bool ShouldSelectShot(PlayerNumber_t player);
    void SetShotSelected(int32_t choice) { m_SecondShotSelected = choice != 1 ? 1 : 0; }
    // Whether the screen proposes the partner's tee shot; false outside 0-3.
    bool HighlightSecond(PlayerNumber_t player) const;
    void GetGolferNames(char* first, char* second) const;
    PlayerNumber_t GetTeeHonors(PlayerNumber_t skip) const;
    // The ball's distance to the pin times its lie's factor.
    float WeightedDistance(PlayerNumber_t player) const;
    // The team of `first` (0 or 2) is done with the hole.
    static bool TeamFinished(PlayerNumber_t first);
    // The score the team of `first` has made or can still make on the hole.
    static int32_t TeamMark(PlayerNumber_t first);

    uint8_t m_PassTurnAfterShot[4];
    int32_t m_NumShotSelections;
    uint8_t m_SelectingShot;
    uint8_t m_SecondShotSelected = 0;
    int32_t m_NextHitter[2] = {0, 0};

private:
    bool NextHitter(PlayerNumber_t p) const { return m_NextHitter[p >> 1] == (p & 1); }
    static int32_t TeamHolesWon(PlayerNumber_t first);
};
