// Stableford (mode type 18): every hole is scored in points from the strokes against par; the highest
// points total wins. A player stops on a hole once it cannot score better than the worst band and is
// then scored as par + 2.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeStableford : public GameModeBase {
public:
    // Points by (strokes - par) clamped to -3..+2, plus 3.
    static const int8_t stablefordPointTable[6];
    // The points of a hole played in `strokes` on a hole of `par`.
    static int32_t PointsFor(int32_t strokes, int32_t par);

    ~GameModeStableford() override = default;

    void Init() override;
    void Update() override {}
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag == 0 ? 3 : 1; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    bool BallInHole(PlayerNumber_t player) override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    void EndGame() override {}
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    int32_t GetHoleWinner() override;
    bool UsesConfidence() override { return true; }
};
