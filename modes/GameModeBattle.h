// Battle golf (mode type 25): match play between two golfers in which the winner of each hole either
// takes back one of his own lost clubs or takes a club out of the loser's bag. A golfer down to his last
// removable club who loses another hole loses the game.
#pragma once

#include <cstdint>

#include "game/PhysicsBall.h"
#include "modes/GameModeMatch.h"

class GameModeBattle : public GameModeMatch {
public:
    static constexpr int32_t kClubs = 26;
    static constexpr Club_t kNoClub = 26;

    GameModeBattle();
    ~GameModeBattle() override = default;

    void Init() override;
    // The base's shutdown, then every bag recorded at the start of the game given back.
    void Shutdown() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void EndHole() override;
    bool GameFinished(uint8_t flag) override;
    void StartGamePostData() override;
    void EndGame() override;
    int32_t GetHoleWinner() override { return m_HoleWinner; }
    // A player won the last hole outright and the game goes on: the clubs are exchanged before the next hole.
    bool IsClubChangeDue() const { return m_ExchangeDue != 0; }
    bool IsArcadeMode() override { return true; }
    bool IsCPUPlayerDisabled() override { return true; }

    // The club-exchange operations. A club outside 0-25 or a player outside 0-3 is refused (false, 0).
    bool GetWinner(PlayerNumber_t* out) const;
    bool GetLoser(PlayerNumber_t* out) const;
    static bool ClubIsRequired(Club_t club);
    bool HasClub(PlayerNumber_t player, Club_t club) const;
    bool CanAddClub(PlayerNumber_t player, Club_t club) const;
    bool AddClub(PlayerNumber_t player, Club_t club);
    bool RemoveClub(PlayerNumber_t player, Club_t club);
    int32_t NumRemovableClubsLeft(PlayerNumber_t player) const;
    int32_t NumAddableClubsLeft(PlayerNumber_t player) const;
    Club_t GetClubLostOnLastHole(PlayerNumber_t player) const;
    void EndClubStealing() { m_ExchangeDone = 1; }

    uint32_t m_StartBag[4] = {};
    int32_t m_StartClubCount[4] = {};
    uint8_t m_ExchangeDue = 0;
    uint8_t m_ExchangeDone = 1;
    PlayerNumber_t m_HoleWinner = 4;
    Club_t m_ClubLostOnLastHole[4] = {kNoClub, kNoClub, kNoClub, kNoClub};
    int32_t m_LastHoleIndex = 0;

private:
    // Players whose start bags StartGamePostData recorded since the last Init.
    uint8_t m_BagRecorded[4] = {};
    // The player at his last removable club lost the hole just finished to the other.
    bool LostLastClub(PlayerNumber_t player) const;
};
