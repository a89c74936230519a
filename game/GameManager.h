// The game manager and the cut-away manager.
//
// GameManager is the hub the rest of the game asks for the current game: the game-mode object that runs
// the rules, the mode type chosen, the settings of the game (IGameData, embedded), the top-level game
// state while the state machine runs, whether a golfer is conceding, and a formatted hole name.
// CutawayMgr holds the presentation switches of speed golf. Both are run-long singletons.
#pragma once

#include <cstdint>

#include "game/GameModeBase.h"
#include "game/IGameData.h"
#include "game/Singleton.h"

using Golfer_t = int32_t;
class GameState;

class GameManager : public Singleton<GameManager> {
public:
    GameManager();

    void Init() {}
    // Makes the mode object of a type current and prepares it; 0 (with a diagnostic, nothing changed)
    // for a type that has no mode: negative, above 40, 5, 23, 29 and 32.
    uint8_t CreateGameMode(GM_ModeType_t type);
    GameModeBase* GetGameMode() const { return mGameMode; }
    // Installs a mode object directly, or none: for tests of the mode's callers.
    void SetGameModeForTest(GameModeBase* mode) { mGameMode = mode; }
    GM_ModeType_t DEPRECATED_GetGameModeID() const { return mModeType; }
    IGameData* GetGameData() { return &mGameData; }
    int32_t GetNumPlayers() const;
    Golfer_t GetGolfer(PlayerNumber_t p) const { return p >= 0 && p < 4 ? mGolfers[p] : 0; }
    void SetGolfer(PlayerNumber_t p, Golfer_t g) {
        if (p >= 0 && p < 4) mGolfers[p] = g;
    }
    void SetSplitScreen(uint8_t on);
    // "HOLE_%02d" with hole + 1, in a buffer the next call overwrites.
    const char* GetHoleName(int32_t hole);
    uint8_t GolferConceding() const { return mGolferConceding; }
    void SetGolferConceding(uint8_t on) { mGolferConceding = on; }
    GameState* AcquireGameState();
    void ReleaseGameState(GameState*) { mGameState = nullptr; }
    GameState* GetGameState() const { return mGameState; }

private:
    GameState* mGameState = nullptr;
    GameModeBase* mGameMode = nullptr;
    GM_ModeType_t mModeType = 0;
    uint8_t mSplitScreen = 0;
    Golfer_t mGolfers[4] = {};
    char mHoleName[16] = {};
    IGameData mGameData;
    uint8_t mGolferConceding = 0;
};

GameManager* GameMgr();

class CutawayMgr : public Singleton<CutawayMgr> {
public:
    void SpeedPlay(uint8_t on);
    uint8_t SkipAfterShot() const { return mCancel ? 1 : mSkipAfterShot; }
    uint8_t SkipPreShot() const { return mCancel ? 1 : mSkipPreShot; }
    uint8_t SkipFancyAnimations() const { return mCancel ? 1 : mSkipFancyAnimations; }
    uint8_t UseSpecialCameras() const { return mCancel ? 0 : mUseSpecialCameras; }
    float GetFastballRate() const { return mFastballRate; }
    uint8_t IsSpeedPlay() const { return mSpeedPlay; }
    // A cut-away is running: the player has cut the current ball flight short.
    uint8_t IsCutawayRunning() const { return mCancel; }
    // Cancel 0 clears the cut; a non-zero cancel is taken only in speed play, when the player may not
    // tap in and the player's presentation flags lack bit 3.
    void CancelBallFlight(uint8_t cancel, PlayerNumber_t player);

private:
    uint8_t mUseSpecialCameras = 1;
    uint8_t mSkipFancyAnimations = 0;
    uint8_t mSkipPreShot = 0;
    uint8_t mSkipAfterShot = 0;
    uint8_t mCancel = 0;
    uint8_t mSpeedPlay = 0;
    float mFastballRate = 3.0f;
};
