// Stroke play (mode type 0) and its two variants, three-hole stroke (27) and the online tour (3): every
// player plays every selected hole out, the lowest total wins, the score shown is the total against par
// and the tee order follows the earlier holes' strokes. Stroke play also pays human players for beating
// computer golfers and grades star-challenge rounds.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeStroke : public GameModeBase {
public:
    GameModeStroke() = default;
    ~GameModeStroke() override = default;

    void Init() override;
    void Update() override {}
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag == 0 ? 1 : 0; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    void EndGame() override;
    void AwardWinnings() override;
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    int32_t GetHoleWinner() override;
    bool IsArcadeMode() override { return false; }
    bool UsesConfidence() override { return true; }
    bool IsSpudHudUsed() override { return true; }

    // The mode's golfer limits, written into the game settings by Init.
    int32_t m_maxGolfers = 4;
    int32_t m_minGolfers = 1;

protected:
    // Init's settings shared by stroke play and the online tour.
    void InitStrokeSettings(int32_t maxGolfers, int32_t minGolfers);
};

class GameModeThreeHoleStroke : public GameModeStroke {
public:
    ~GameModeThreeHoleStroke() override = default;
    // Three round holes, each on a course and hole drawn from random stream 1.
    void Init() override;
    // Only round holes 0 to 2 count.
    bool GameFinished(uint8_t flag) override;
};

class GameModeOnlineTour : public GameModeStroke {
public:
    ~GameModeOnlineTour() override = default;
    void Init() override;
};

// The stroke-play rules every stroke-like mode repeats.
namespace modes {
// True when every player is in the cup or out of play.
bool EveryPlayerHoledOrOut();
// The lowest strokes on the current round hole, below 11 and without a tie; else nobody (4).
int32_t StrokeHoleWinner(const IGameData& data);
}  // namespace modes
