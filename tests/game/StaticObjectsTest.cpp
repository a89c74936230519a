// The statics built before main: singleton pointers valid before any module starts, their starting
// values, and the singleton base's pointer following the one instance.
#include <gtest/gtest.h>

#include <cstring>

#include "ai/AIFeatureNetworkMgr.h"
#include "game/GameNeighbours.h"
#include "modes/ElimLineupManager.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GolferStats.h"
#include "game/GameState.h"
#include "game/Singleton.h"
#include "shot/Physics.h"

namespace {

// Checks objects that exist before main without any fixture or set-up call, reading the globals as
// they stand. The values therefore hold only while nothing earlier in the same process has changed
// them. Pointers are asserted before they are followed, so that a missing object fails the test
// instead of crashing it. The last test uses a type of its own to watch the singleton pointer
// being set and cleared.
TEST(StaticObjects, SingletonsAreReadyBeforeAnyModuleStarts) {
    ASSERT_NE(USERMgr(), nullptr);
    EXPECT_EQ(USERMgr()->mSlotBeforeNewUser, 4);
    EXPECT_EQ(USERMgr()->mReserved1, -1);
    ASSERT_NE(MG_KorvoChallengeDB(), nullptr);
    EXPECT_EQ(MG_KorvoChallengeDB()->m_cursorX, 8);
    EXPECT_EQ(MG_KorvoChallengeDB()->m_cursorY, 5);
    for (const auto& row : MG_KorvoChallengeDB()->m_grid)
        for (int32_t cell : row) EXPECT_EQ(cell, -1);
    ASSERT_NE(AIFeatureNetworkMgr::ms_Singleton, nullptr);
    EXPECT_EQ(AIFeatureNetworkMgr::ms_Singleton->m_crossingPenalty, 20.0f);
    ASSERT_NE(TalkyManager::ms_Singleton, nullptr);
    EXPECT_EQ(TalkyManager::ms_Singleton->channel, -1);
    ASSERT_NE(ElimLineupManager::ms_Singleton, nullptr);
    // The pointer must lead to the static object itself, not to another instance.
    EXPECT_EQ(ElimLineupManager::ms_Singleton, &s_ElimLineupManager);
    EXPECT_EQ(ElimLineupManager::ms_Singleton->m_TeamBytes[1], 1);
    EXPECT_NE(CutSceneDBManager::ms_Singleton, nullptr);
    EXPECT_NE(KorvoProofDB::ms_Singleton, nullptr);
    EXPECT_NE(BallTraceLine::ms_Singleton, nullptr);
    EXPECT_NE(GamePlayerMgr(), nullptr);
    EXPECT_NE(GolferStats::ms_Singleton, nullptr);
    EXPECT_NE(CutawayMgr::ms_Singleton, nullptr);
    ASSERT_NE(GameMgr(), nullptr);
}

// Acquire binds the table and returns it, Get only reads the binding, and Release takes it back to
// null.
TEST(StaticObjects, TheGameManagerBindsTheOneStateTable) {
    EXPECT_EQ(GameMgr()->AcquireGameState(), &sGameState);
    EXPECT_EQ(GameMgr()->GetGameState(), &sGameState);
    GameMgr()->ReleaseGameState(&sGameState);
    EXPECT_EQ(GameMgr()->GetGameState(), nullptr);
}

TEST(StaticObjects, StartingValues) {
    EXPECT_EQ(gCurGreenHardness, gGreenHardness[0]);
    EXPECT_EQ(gTreeDensityMin, -0.1f);
    EXPECT_EQ(gCurTreeDensity, 0.15f);
    EXPECT_EQ(gTreeDensityMax, 0.4f);
    EXPECT_EQ(rvlController.state, FlickSwingController::Rest);
    EXPECT_EQ(rvlController.progress, 0.0f);
    EXPECT_EQ(rvlController.holdFrames, 1);
    EXPECT_EQ(musicTrackState.state, 3);
    EXPECT_EQ(musicTrackState.lastTrack, -1);
    // The voice-style names were looked up before any string table existed: they are the keys.
    EXPECT_STREQ(TalkyManager::GetVoiceStyleName(0), "UI_FMVc1");
    EXPECT_STREQ(TalkyManager::GetVoiceStyleName(4), "UI_FMVc5");
    // The state table is filled before main: 18 handlers, slots 2 and 11 empty.
    int handlers = 0;
    // Each comparison adds 1 for a filled slot, so the sum is the number of handlers.
    for (int32_t m = 0; m < GS_NUM_MODES; ++m) handlers += sGameState.GetHandler(m) != nullptr;
    EXPECT_EQ(handlers, 18);
    EXPECT_EQ(sGameState.GetHandler(2), nullptr);
    EXPECT_EQ(sGameState.GetHandler(11), nullptr);
}

// Singleton<Probe> has its own static pointer, so making and destroying a Probe leaves the game's
// singletons alone.
struct Probe : Singleton<Probe> {
    int value = 7;
};

// The pointer is null, then set by construction and cleared by destruction, once for a local
// object and once for a heap object.
TEST(StaticObjects, TheSingletonPointerFollowsTheInstance) {
    EXPECT_EQ(Probe::ms_Singleton, nullptr);
    {
        Probe p;
        EXPECT_EQ(Probe::ms_Singleton, &p);
        EXPECT_EQ(Probe::GetSingletonPtr()->value, 7);
    }
    EXPECT_EQ(Probe::ms_Singleton, nullptr);
    Singleton<Probe>* base = new Probe;
    EXPECT_NE(Probe::ms_Singleton, nullptr);
    delete base;  // through the base: the whole object goes
    EXPECT_EQ(Probe::ms_Singleton, nullptr);
}

}  // namespace
