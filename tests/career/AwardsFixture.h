// Shared set-up of the specials, awards and statistics tests: a plain 18-hole course with every hole
// selected, two to four players with loaded profiles and balances, specials on with a stake, and a flat
// terrain made by the terrain writer: five 50-yard squares along x (tee box 0-50, fairway 50-100, green
// 100-150, sand 150-200, water 200-250; z -25 to 25) with the cup at x = 125.
#pragma once

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <vector>

#include "ai/Expert.h"
#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/GameEarnings.h"
#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "career/HighScoreRecords.h"
#include "savegame/SaveImages.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "hud/GUI.h"
#include "hud/HudMovie.h"
#include "tests/support/GuiQueue.h"
#include "hud/UIHud.h"
#include "platform/base/FourCC.h"
#include "shot/MaterialTypes.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

// Prepares a small game world in which award code can run against live managers, and offers
// helpers to play strokes and read the results. SetUp fills the game data, profiles and players,
// installs the mode, the driver and the terrain, then empties the message queue and the icon list
// so that a test sees only its own output. A test chooses the hole, calls Stroke, runs an award
// check, and reads Messages, Money, Bonus or the recorded icons. Most of this state is global, so
// TearDown undoes it before the next test.
enum : int32_t { kMatTee = 0, kMatFairway = 1, kMatGreen = 2, kMatSand = 3, kMatWater = 4 };

class StatsMode : public GameModeBase {
public:
    StatsMode() {
        m_holeShotStats = 1;
        m_roundStats = 1;
    }
};

// The HUD's movie for the award tests: only the development-point icons it is asked to show are kept,
// as (type, level).
struct DevIconMovie : HudMovie {
    void SetText(const char*, const char*) override {}
    void SetInt(const char*, int32_t) override {}
    void SetFloat(const char*, float) override {}
    float GetFloat(const char*) override { return 0.0f; }
    // The movie receives its arguments as text, so the type and level are turned back into numbers
    // here. Other function names, and calls lacking either argument, leave no trace.
    void Call(const char* function, const char*, const char* argument, const char* second) override {
        if (std::strcmp(function, "ShowDevIcon") == 0 && argument != nullptr && second != nullptr)
            icons.push_back({std::atoi(argument), std::atoi(second)});
    }
    std::vector<std::pair<int32_t, int32_t>> icons;
};
// One instance serves the whole program, so icons stay in it until SetUp or a reader clears them.
inline DevIconMovie gDevIcons;

// A plain copy of a queued message, its code and three values. Equality lets a test compare whole
// lists at once, and the stream operator makes a mismatch readable in the failure text.
struct QueuedMessage {
    int32_t kind, a, b, c;
    bool operator==(const QueuedMessage& o) const { return kind == o.kind && a == o.a && b == o.b && c == o.c; }
};
inline std::ostream& operator<<(std::ostream& os, const QueuedMessage& m) {
    return os << "{" << m.kind << ", " << m.a << ", " << m.b << ", " << m.c << "}";
}

class AwardsTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        EarningsInfo::ResetForTests();
        // The modifiers are percentages, so 100 leaves an amount as the rule states it: 500 stays
        // 500. This must follow the reset above, which prepares the same table.
        for (int i = 0; i < 38; ++i) EarningsInfo::mEarnings.modifiers[i] = 100;
        EXPERT_Init();
        LoadPlainCourses(1);
        IGameData& d = game();
        // The game data is cleared before it is filled; clearing it later would lose the hole
        // selection and the stake.
        d = IGameData{};
        for (int i = 0; i < 18; ++i) {
            d.holeSelected[i] = 1;
            // Holes are played in course order, so the place in the round and the hole number are
            // equal. Hole() relies on this.
            d.roundHole[i] = i;
        }
        d.currentCourse = 0;
        d.scoreType = 0;  // stroke play
        d.specials = 1;
        d.specialsValue = 100;
        Hole(0);
        for (uint8_t slot = 0; slot < 4; ++slot) {
            ResetProfile(slot);
            UserInfo* u = USERMgr()->GetUserInfo(slot);
            u->mValid = 1;
            u->mPresent = 1;
            // The known starting balance behind the expected sums: an award of 100 leaves 1100.
            u->GetExtended()->mMoney = 1000;
        }
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GamePlayer* gp = GetGamePlayer(p);
            // Everything is zeroed first, because the controller, shot type and ball owner set
            // below lie inside the cleared shot.
            std::memset(static_cast<void*>(&gp->hole), 0, sizeof gp->hole);
            std::memset(static_cast<void*>(&gp->shot), 0, sizeof gp->shot);
            std::memset(static_cast<void*>(&gp->swing), 0, sizeof gp->swing);
            std::memset(gp->defaultBonus, 0, sizeof gp->defaultBonus);
            std::memset(gp->bonuses, 0, sizeof gp->bonuses);
            gp->ClearHoleData();
            gp->bonusFlagWord = 0;
            gp->playerNumber = p;
            gp->shot.controller = p;
            gp->shot.shotType = 1;
            gp->shot.ball.owner = p;
            gp->golfer.golferIndex = 61;  // a created golfer
            gg.teeColour[p] = 0;
        }
        // Four players are prepared but two take part. A test that wants another number calls
        // Players again.
        Players(2);
        gg.expertMode = 0;
        gg.bonusModifierSwitch = 0;
        gg.awardSuppression = 0;
        // The manager is given a pointer to a member of this fixture, so TearDown must take it
        // back before the fixture is destroyed.
        mode_.SetGameData(&d);
        GameMgr()->SetGameModeForTest(&mode_);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_GRUDGE);
        Terrain();
        EarningsMgr()->ClearSpecialSpecialsForGame();
        EarningsMgr()->ClearSpecialSpecialsForHole();
        EarningsMgr()->shotAwardsDone = 0;
        // The returned messages are dropped on purpose: whatever was queued before this point must
        // not show up in a test's list.
        TakeQueuedUIMessages();
        std::memset(gg.records, 0, sizeof gg.records);
        gDevIcons.icons.clear();
        gHudMovie = &gDevIcons;
    }
    void TearDown() override {
        // The default movie comes back first, so later HUD calls no longer reach the recorder.
        gHudMovie = HudMovie_Default();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        // The terrain may be absent if the set-up failed, so it is released only when present.
        if (Ter_gTerrainGameDataMgr.GetTGD()) terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        // Marking the profiles invalid keeps these players from looking loaded to the next test.
        for (uint8_t slot = 0; slot < 4; ++slot) USERMgr()->GetUserInfo(slot)->mValid = 0;
        EarningsInfo::ResetForTests();
        std::memset(gg.records, 0, sizeof gg.records);
        GameCoreTest::TearDown();
    }

    void Terrain() {
        // The entries stand in the order of the kMat numbers, which the grid below uses for its
        // squares. Reordering one without the other changes what the ball lies on.
        terrain_fixture::SetMaterials(materials_, {{kMatClassTeebox, 1, 0.5f, 0.9f},
                                                   {kMatClassFairway, 1, 0.5f, 0.9f},
                                                   {kMatClassGreen, 1, 0.5f, 1.0f},
                                                   {6, 1, 0.3f, 0.6f},
                                                   {7, 1, 0.0f, 0.0f}});
        Ter_Init();
        Ter_SetRoundFlagPosition(0);
        // Five squares by one have 6 × 2 corners, hence twelve heights, all zero for level ground.
        const std::vector<float> heights(12, 0.0f);
        tgd_ = terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(
            5, 1, 0.0f, -25.0f, 50.0f, heights, {kMatTee, kMatFairway, kMatGreen, kMatSand, kMatWater})));
        ASSERT_NE(tgd_, nullptr);
        Ter_ParseCupActor(terrain_fixture::MakeChunk(
            FourCC("Cact"), writers::WriteActorChunkData(7, 6, 125.0f, 0.0f, 0.0f, 0), 7));
    }
    // The player count is held in two places, and both must agree.
    void Players(int n) {
        GamePlayerMgr()->mNumPlayers = static_cast<uint8_t>(n);
        gg.numberOfPlayers = n;
    }
    void Hole(int32_t i) {
        game().currentHoleIndex = i;
        game().currentHole = i;
    }
    static UserInfo* Profile(PlayerNumber_t p) { return USERMgr()->GetUserInfo(p); }
    static uint32_t Money(PlayerNumber_t p) { return Profile(p)->GetExtended()->mMoney; }
    static void SetMoney(PlayerNumber_t p, uint32_t m) { Profile(p)->GetExtended()->mMoney = m; }
    static GolferBonus_t& Bonus(PlayerNumber_t p) { return *GM_GetGolferBonus(p); }
    // A stroke of p that came to rest at (x, 0, z) with a lie, played from (fromX, 0, 0) with a start lie;
    // counts the stroke (and a putt with the putter).
    static void Stroke(PlayerNumber_t p, float fromX, float x, int32_t lie, int32_t fromLie, float z = 0.0f) {
        GamePlayer* gp = GetGamePlayer(p);
        PhysicsBall_t& b = gp->shot.ball;
        gp->shot.startPosition[0] = fromX;
        gp->shot.startPosition[1] = 0.0f;
        gp->shot.startPosition[2] = 0.0f;
        b.position[0] = x;
        b.position[1] = 0.0f;
        b.position[2] = z;
        b.lie = lie;
        b.shotLie = fromLie;
        b.motionState = kBallPlaced;
        // The material follows from x alone, each limit belonging to the next square: 49 is tee,
        // 50 is fairway. The lie is passed separately, so a holed ball at 125 has the green's
        // material.
        b.currentMaterial = x < 50 ? kMatTee : x < 100 ? kMatFairway : x < 150 ? kMatGreen : x < 200 ? kMatSand : kMatWater;
        const int32_t hole = GameMgr()->GetGameData()->currentHoleIndex;
        // The stroke is added to the current hole's count, so call Hole() first and preset the
        // strokes played before this one.
        gp->hole.strokes[hole] += 1;
        // The club must already be set when Stroke is called, otherwise the putt is not counted.
        if (gp->shot.club == 25) GM_Putts(gp, hole) += 1;
    }
    // Reading takes the messages out of the queue, so a second call returns only what was queued
    // in between.
    static std::vector<QueuedMessage> Messages() {
        std::vector<QueuedMessage> out;
        for (const QueuedUIMessage& m : TakeQueuedUIMessages()) out.push_back({m.message, m.a, m.b, m.c});
        return out;
    }
    // The argument order is the index order of the base table, 0 to 5.
    static void SpecialsBase(int32_t threePutt, int32_t pin, int32_t drive, int32_t firstOn, int32_t approach,
                             int32_t bongo) {
        const int32_t v[6] = {threePutt, pin, drive, firstOn, approach, bongo};
        for (int i = 0; i < 6; ++i) EarningsInfo::mEarnings.specialsBase[i] = v[i];
    }
    static EarningsManager& m() { return *EarningsMgr(); }

    StatsMode mode_;
    std::vector<TGD_MaterialInfo> materials_;
    TGD_TerrainInfo* tgd_ = nullptr;
};
