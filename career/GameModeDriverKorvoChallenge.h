// The star-challenge driver (type 5): turns one event of the star-challenge map into a game (its mode,
// course, holes, tees, pins and computer opponents), and at the end of the game stores the medal the game
// mode reports in the current profile, pays the prize, hands out development points, unlocks golfers and
// courses after boss events and queues the award messages and movies. It also answers the board screen's
// questions about an event. The selected event is the current profile's current star-challenge event.
#pragma once

#include <cstdint>

#include "career/GameModeDriver.h"

namespace Dimple {
struct Data;
}
class UserInfo;
using GM_ModeType_t = int32_t;

class GameModeDriverKorvoChallenge : public GameModeDriver {
public:
    static constexpr int32_t kMaxOpponents = 4;
    // The queued award codes: a boss award (argument: the boss index, 13 all medals), the first medal of
    // event 0, the first medal of event 25, the medal won (argument: the medal), the event lost.
    static constexpr int32_t kAwardBoss = 0;
    static constexpr int32_t kAwardFirstEvent = 1;
    static constexpr int32_t kAwardEvent25 = 2;
    static constexpr int32_t kAwardMedal = 3;
    static constexpr int32_t kAwardLost = 4;

    ~GameModeDriverKorvoChallenge() override = default;
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // The game mode's EndHole, then reactive proofing.
    void EndHole() override;
    void EndGame() override;
    void QuitGame() override {}
    // The game mode's score text; the buffer stays as it was without a game mode.
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void SelectEvent(int32_t event) override;
    // Clears the just-won flag and sets up the selected event.
    void StartEvent() override;
    // True when the event is not locked.
    bool CanPlayEvent(int32_t event) override;
    bool AIUseDisplayStats() override { return false; }

    // ---- appended operation ----
    // The current profile's current star-challenge event (0 without a profile).
    virtual int32_t GetSelectedEventID();

    // ---- own operations ----
    void SetupEvent(int32_t event);
    void SetupCourseAndHoleSelection(int32_t event);
    void PrepareForTeeOff(int32_t event);
    void SetupEliminationGame(int32_t event);
    uint8_t JustWonGame() const { return m_justWon; }
    // The development points of index 0-5 (0 the pool) for a player at the end of the game.
    int32_t GetDevPointAmounts(int32_t index, PlayerNumber_t player);
    void AwardDevPts();
    void AwardEliminationDevPts();

    // Look-ups by event id (the empty event for ids no event has).
    int32_t GetGameMode(int32_t event);
    int32_t GetNumOpponents(int32_t event);
    int32_t GetHoleSelectType(int32_t event);
    int32_t GetEventMoney(int32_t event);
    int32_t GetEventCourse(int32_t event);
    int32_t GetOpponent(int32_t event, int32_t index);
    const char* UI_GetEventDescription(int32_t event);
    // Copies the localised name of the mode into the buffer; other modes leave the buffer as it was.
    static void UI_GetGameModeString(GM_ModeType_t mode, char* buffer, int32_t size);

    // The money factor of a medal: gold 2.0, silver 1.5, bronze 1.0, none (or any other value) 0.0.
    static float MedalFactor(int32_t medal);

    int32_t m_lineupReady = 0;
    int32_t m_teamMembers[kMaxOpponents] = {};
    uint8_t m_medalHeldBefore = 0;
    uint8_t m_medalImproved = 0;

private:
    const Dimple::Data& Event(int32_t id);
    // The award check of a profile flag: passes (and sets the flag) once per profile, only for a fair
    // game of a real player with a valid profile.
    bool AwardCheck(uint8_t& flag);
    void UnlockGolfer(UserInfo& profile, int32_t golfer);
};

extern GameModeDriverKorvoChallenge korvoChallengeModeDriver;
