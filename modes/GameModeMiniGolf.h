// Mini golf (mode type 36): stroke play for 1 to 4 human players over all 18 holes of the putting
// course, with no computer players, concessions, mid-round saves, wagers or winnings.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeMiniGolf : public GameModeBase {
public:
    ~GameModeMiniGolf() override = default;

    void Init() override;
    void Update() override {}
    void Shutdown() override {}
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag == 0 ? 1 : 0; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void SetupNextGolfer() override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    bool HoleFinished(PlayerNumber_t player, uint8_t flag) override;
    bool GameFinished(uint8_t flag) override;
    // The putting course becomes the current course; without one the course stays.
    void StartGamePreData() override;
    bool AllowsMidRoundSave() override { return false; }
    bool IsMidRoundSaveAllowedNow(PlayerNumber_t) override { return false; }
    int32_t GetHoleWinner() override;
    bool IsArcadeMode() override { return true; }
    bool IsCPUPlayerDisabled() override { return true; }
    bool IsSpudHudUsed() override { return true; }
    bool AllowConcedeOption() override { return false; }

    int32_t m_maxGolfers = 4;
    int32_t m_minGolfers = 1;
};
