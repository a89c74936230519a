// The shot contests: short head-to-head games of a fixed number of shots played in rounds (every player
// plays shot 1, then shot 2, ...); each shot goes to the best result of its round. Closest to the pin
// (mode type 39, 3 shots) and the putting challenge (40, 5 shots) are won by the smallest distance to the
// pin, the longest drive (38, 3 shots) by the longest drive on the fairway. They are the star-challenge
// map's mini-games: the event record gives the ball position and the trophy thresholds.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"

class GameModeBase_MINI : public GameModeBase {
public:
    static constexpr int32_t kMaxShots = 10;
    static constexpr int32_t kNobody = 4;

    // ---- virtual operations added after GameModeBase's, in slot order ----
    // Shots per player (0 to 10).
    virtual void SetNumberOfShots(int32_t count);
    // Wins minus losses over the completed shots.
    virtual int32_t CalculateScore(PlayerNumber_t player);
    // The better of players 0 and 1 on a completed shot; 4 when they are equal or the shot is not
    // completed.
    virtual int32_t GetShotWinner(int32_t shot);

    // ---- GameModeBase operations ----
    void Init() override;
    bool QueryInterface(GM_ModeType_t, void*& out) override {
        out = nullptr;
        return false;
    }
    void SetKorvoChallengeData(int32_t eventId) override;
    PlayerNumber_t GetHonors(PlayerNumber_t skip, uint8_t flag) override;
    void PreShotInit(PlayerNumber_t player) override;
    void UpdateAfterShotTaken(PlayerNumber_t player) override;
    bool HoleFinished(PlayerNumber_t, uint8_t) override { return m_ShotIndex == m_NumberOfShots; }
    bool GameFinished(uint8_t) override { return m_ShotIndex == m_NumberOfShots; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    int32_t GetKorvoChallengeTrophy(PlayerNumber_t player, const Dimple::Data& event) override;
    bool ShowEndGameUIWithoutScorecard() override { return m_ShowEndUIWithoutScorecard != 0; }
    bool IsMiniGameMode() override { return true; }
    bool AllowsMidRoundSave() override { return false; }
    bool IsMidRoundSaveAllowedNow(PlayerNumber_t) override { return false; }
    void EndGolferTurn(PlayerNumber_t) override {}
    void LoadHole() override {}
    void Update() override {}

    // The end-of-hole text: the shot's winner (or a tie), then each player's name and score.
    const char* GetMiniScorecardString();

    // The members, in order.
    const Dimple::Data* m_ChallengeData = nullptr;
    int32_t m_ShotIndex = 0;
    float m_Results[4][kMaxShots] = {};
    uint8_t m_Played[4][kMaxShots] = {};
    uint8_t m_ShowEndUIWithoutScorecard = 1;
    int32_t m_NumberOfShots = 0;
    char m_ScorecardText[256] = {};

protected:
    explicit GameModeBase_MINI(bool longestDrive) : m_longestDrive(longestDrive) {}
    // The event being played; the empty record while none is set.
    const Dimple::Data& Event() const;
    // True when result a beats result b.
    bool Better(float a, float b) const { return m_longestDrive ? a > b : a < b; }
    // The number of rounds of shots the game plays.
    int32_t ShotLimit() const { return m_longestDrive ? 3 : m_NumberOfShots; }
    // The score text of the HUD: "UI_AS" for 0, else "UI_UP_HUD" or "UI_DN_HUD" filled with the score.
    void ScoreText(char* out, int32_t size, int32_t score) const;

    // The longest drive measures the drive; the other two the distance to the pin.
    bool m_longestDrive;
};

class GameModeMINI_ClosestToPin : public GameModeBase_MINI {
public:
    GameModeMINI_ClosestToPin() : GameModeBase_MINI(false) {}
    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
};

class GameModeMINI_PuttingChallenge : public GameModeBase_MINI {
public:
    GameModeMINI_PuttingChallenge() : GameModeBase_MINI(false) {}
    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
};

class GameModeMINI_LongestDrive : public GameModeBase_MINI {
public:
    GameModeMINI_LongestDrive() : GameModeBase_MINI(true) {}
    void Init() override;
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
};
