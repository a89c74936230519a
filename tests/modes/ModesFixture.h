// Shared set-up of the game-mode tests: the game-core fixture with every player record cleared, the
// modes' recording stand-ins reset, the quick-play driver current, and helpers for strokes, lies, ball
// positions and the stroke-winnings rows of the earnings table.
#pragma once

#include <cstring>

#include "career/EarningsInfo.h"
#include "career/GameModeDriver.h"
#include "career/MetaGameKorvoChallenge.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "modes/GameModes.h"
#include "tests/support/EarningsLog.h"
#include "platform/base/Endian.h"
#include "tests/gamecore/GameCoreFixture.h"

class ModesTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        EarningsLog_Reset();
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        // The star-challenge map's working events as the table has them.
        MG_KorvoChallengeDB()->InitOnce();
        MG_KorvoChallengeDB()->Reset();
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            std::memset(static_cast<void*>(&gp->hole), 0, sizeof gp->hole);
            std::memset(gp->flagBytes, 0, sizeof gp->flagBytes);
            std::memset(static_cast<void*>(&gp->shot.ball), 0, sizeof gp->shot.ball);
            gp->shot.controller = p;
            gp->golfer.rating = 0;
            gg.golfer[p] = 0;
            GOLFERSTATE_Set(0, p);
        }
        EarningsInfo::ResetForTests();
    }
    void TearDown() override {
        gEarningsObserver = nullptr;
        EarningsInfo::ResetForTests();
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        GameMgr()->CreateGameMode(0);
        GameCoreTest::TearDown();
    }

    // Makes the mode of the type current (its Init runs) and sets the number of players.
    GameModeBase& Use(int32_t type, int32_t players) {
        EXPECT_TRUE(GameMgr()->CreateGameMode(type));
        gg.numberOfPlayers = players;
        GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(players);
        return *GameMgr()->GetGameMode();
    }
    GamePlayer& P(PlayerNumber_t p) { return *GetGamePlayer(p); }
    void Strokes(int32_t hole, std::initializer_list<int32_t> strokes) {
        PlayerNumber_t p = 0;
        for (int32_t s : strokes) P(p++).hole.strokes[hole] = s;
    }
    void Lies(std::initializer_list<int32_t> lies) {
        PlayerNumber_t p = 0;
        for (int32_t l : lies) P(p++).shot.ball.lie = l;
    }
    void BallAt(PlayerNumber_t p, float x, float z) {
        P(p).shot.ball.position[0] = x;
        P(p).shot.ball.position[1] = 7.0f;  // height does not count
        P(p).shot.ball.position[2] = z;
    }
    void Computer(PlayerNumber_t p, int8_t level) {
        P(p).shot.controller = kCtrlComputer;
        P(p).golfer.rating = level;
    }
    static void WinningsRow(int32_t level, int32_t base, int32_t perStroke) {
        uint8_t* row = reinterpret_cast<uint8_t*>(&EarningsInfo::mEarnings) + 0x114 + 8 * level;
        StoreBig<int32_t>(row, base);
        StoreBig<int32_t>(row + 4, perStroke);
    }
    void SelectFirst(int32_t n) {
        for (int32_t i = 0; i < 18; ++i) game().holeSelected[i] = i < n ? 1 : 0;
    }
};
