// Skins (mode type 2): every hole is played for a skin worth money. The one player with the fewest
// strokes among those who hole out wins it; a hole without a single winner carries its skin and money to
// the next, and a carry-over left after the last hole is played off hole by hole, players who fail to
// match the best score dropping out.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeSkins : public GameModeBase {
public:
    ~GameModeSkins() override = default;

    void Init() override;
    void Update() override {}
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t) override { return 4; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t keepScores) override;
    bool GameFinished(uint8_t checkOnly) override;
    bool GoToPlayoff(uint8_t checkOnly) override;
    void StartGamePreData() override;
    void EndGame() override;
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    int32_t GetHoleWinner() override;
    bool UsesConfidence() override { return true; }
    bool IsSpudHudUsed() override { return true; }
    bool AllowConcedeOption() override { return true; }

    // Skins the current hole is worth: the carried skins, plus this hole's outside a playoff.
    int32_t CurrentHoleNumberSkins();
    // Money the current hole is worth: its band value for the strongest computer golfer plus the carry.
    int32_t CurrentHoleValue();
    // The band value of a round hole for the strongest computer golfer's level; 0 (with a diagnostic)
    // for a level without a skins row.
    static int32_t BandValue(int32_t roundHole);

    int32_t m_CarryValue = 0;
    int32_t m_CarryCount = 0;
    uint8_t m_PlayoffOut[4] = {};
    // Each player's money total. It is kept here rather than with the per-hole records, which every
    // playoff hole clears.
    int32_t m_MoneyTotal[4] = {};

private:
    int32_t BestHoled() const;
};
