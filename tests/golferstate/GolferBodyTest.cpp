// The golfer the swing drives: with a character, the swing reads the body clip the animation states play
// (its tags, clock and swing progress) and reaches impact at the clip's impact tag; without one, the
// golfer's own timeline carries the swing to impact.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>

#include "anim/CharacterState.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "tests/character/CharacterFixture.h"
#include "course/Terrain.h"
#include "tests/golferstate/ShotRoadFixture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/PhysicsGroundWriter.h"
#include "tools/writers/AnimLibraryWriter.h"

namespace {

class GolferBodyTest : public ShotRoadTest {
protected:
    void SetUp() override {
        // The animation pools and tables are made once, before the fixture counts the blocks in use.
        AnimSetUpOnce();
        SKALIB_InitModuleTables();
        ShotRoadTest::SetUp();
        savedMode = gg.mode;
        gg.mode = 6;
        Character_InitOnce();
        P(0).shot.controller = kCtrlComputer;
        P(0).shot.clubBag = (1u << kNumClubs) - 1;
    }
    void TearDown() override {
        P(0).character = nullptr;
        if (golfer) Character_Free(golfer, 0);
        if (library) SKALIB_Free(library);
        files.clear();
        Character_CloseOnce();
        gg.mode = savedMode;
        ShotRoadTest::TearDown();
    }
    // The writers' golfer as player 0's character, its library listing the swing for the swing state
    // and another clip (the address by default) for every other.
    TCharacter* Golfer(const std::string& swing = "swing", const std::string& other = "address") {
        files.emplace_back(new ArenaBytes(charw::WriteCharacter(charw::Golfer(0))));
        golfer = Character_LoadFromMemory(files.back()->p, files.back()->size, 0, 23, 0, 0, nullptr);
        if (!golfer) return nullptr;
        animlib::Library lib;
        lib.lists = {{-1, 0, 0, 0, {other}}, {0, 0, 0, 0, {swing}}};
        for (auto [n, image] : animlib::GolferClipImages())
            if (n == other || n == swing) lib.embedded[n] = image;
        const Bytes image = animlib::WriteSAL(lib);
        // The library owns its image once loaded.
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        library = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        if (!library) {
            Anim_Free(block);
            return nullptr;
        }
        golfer->animLibrary = library;
        golfer->playerNumber = 0;
        golfer->club = golfer->animShotType = golfer->tapIn = 0;
        P(0).character = golfer;
        return golfer;
    }
    // One frame of the swing: the character's clock (the render pass's update) and the current
    // sub-state; true at impact.
    bool SwingFrame() {
        if (golfer) Character_UpdateAnimation(golfer, gg.frameTime, 1);
        return SW_gfSwingFxns[P(0).swing.subState](0);
    }
    TCharacter* golfer = nullptr;
    TSKALibrary* library = nullptr;
    std::vector<std::unique_ptr<ArenaBytes>> files;
    int32_t savedMode = 0;
};

TEST_F(GolferBodyTest, AComputerSwingsOnItsCharactersClipAndStrikesAtTheImpactTag) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    SW_vInitSwing(0);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Fidget);
    ASSERT_FALSE(SwingFrame());  // idle: the computer starts its backswing at once
    ASSERT_EQ(P(0).swing.subState, SW_STATE_BACKSWING);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Swing);
    // The swing's tag times are the clip's start, top and impact tags in the body clock.
    const float start = c->tags[0].time, top = c->tags[1].time;
    ASSERT_TRUE(c->tags[0].active && c->tags[1].active && c->tags[2].active);
    EXPECT_FLOAT_EQ(P(0).swing.swingStart, start);
    EXPECT_FLOAT_EQ(P(0).swing.swingTop, top);
    EXPECT_FLOAT_EQ(top - start, 0.6f);

    int frames = 0;
    float lastProgress = 0.0f;
    while (P(0).swing.subState == SW_STATE_BACKSWING && frames < 200) {
        ASSERT_FALSE(SwingFrame());
        ++frames;
        if (P(0).swing.subState == SW_STATE_BACKSWING) {
            EXPECT_GE(GSI_BackswingAmount(0), lastProgress) << "the clip's progress only rises";
            lastProgress = GSI_BackswingAmount(0);
        }
    }
    ASSERT_EQ(P(0).swing.subState, SW_STATE_DOWNSWING);
    EXPECT_GT(lastProgress, 0.0f);
    EXPECT_LE(lastProgress, 1.0f);
    // The follow-through plays on from the clip time the backswing reached (98 % of the way to the top).
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_FollowThrough);
    EXPECT_NEAR(c->swingTime, 0.98f * 0.6f, 0.03f);
    EXPECT_EQ(c->channelMarker, 2);
    const float impact = c->tags[2].time;
    ASSERT_TRUE(c->tags[2].active);

    bool struck = false;
    for (int i = 0; i < 200 && !struck; ++i) {
        const float before = c->bodyTime.current;
        struck = SwingFrame();
        if (struck) {
            EXPECT_LT(before, impact) << "struck on the frame that passed the impact tag";
            EXPECT_GE(c->bodyTime.current, impact);
        }
    }
    ASSERT_TRUE(struck);
    EXPECT_EQ(P(0).swing.subState, SW_STATE_POSTSWING);
    EXPECT_LT(c->channelMarker, 0);
}

TEST_F(GolferBodyTest, ASwingClipWithoutTagsStillStrikes) {
    TCharacter* c = Golfer("address");  // no swing profile, no tags
    ASSERT_NE(c, nullptr);
    SW_vInitSwing(0);
    bool struck = false;
    DiagCapture diag;
    for (int i = 0; i < 100 && !struck; ++i) {
        struck = SwingFrame();
        GSI_BodiesFrame(gg.frameTime);
    }
    EXPECT_TRUE(struck);
    EXPECT_TRUE(diag.contains("no tag 2 to strike at"));
}

// The idle clip is shorter than the fidget's 0.6 s follow-up lead, so each fidget's follow-up falls at
// (or, by rounding, just after) the time the fidget starts. Where it is due when the swing and then the
// follow-through are asked for, the swing still plays and strikes at its impact tag.
TEST_F(GolferBodyTest, AShortFidgetClipDoesNotSwallowTheSwing) {
    TCharacter* c = Golfer("swing", "idle");
    ASSERT_NE(c, nullptr);
    GSI_RequestAnim(0, gsi::kAnimFidget);
    for (int i = 0; i < 30; ++i) Character_UpdateAnimation(c, gg.frameTime, 1);
    ASSERT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Fidget);
    SW_vInitSwing(0);
    DiagCapture diag;
    bool struck = false;
    bool swung = false;
    for (int i = 0; i < 300 && !struck; ++i) {
        Character_UpdateAnimation(c, gg.frameTime, 1);
        TSKATime& t = c->bodyTime;
        if (t.ownerWord == kCharAnimState_Fidget && t.ownerValue > t.current) t.ownerValue = t.current;
        struck = SW_gfSwingFxns[P(0).swing.subState](0);
        GSI_BodiesFrame(gg.frameTime);
        swung = swung || CharacterState_GetCurrentSKAState(c) == kCharAnimState_Swing;
    }
    EXPECT_TRUE(swung);
    ASSERT_TRUE(struck);
    EXPECT_FALSE(diag.contains("striking now"));
    EXPECT_FALSE(diag.contains("downswing starts"));
}

// A clip that stops (here its clock is held) cannot hold the round: the computer's backswing goes on
// to the downswing, and the strike comes, each after the overdue time.
TEST_F(GolferBodyTest, ASwingWhoseClipStopsStillStrikesWhenOverdue) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    SW_vInitSwing(0);
    DiagCapture diag;
    bool struck = false;
    int frames = 0;
    for (; frames < 1000 && !struck; ++frames) {
        c->bodyTime.speed = 0.0f;
        struck = SwingFrame();
        GSI_BodiesFrame(gg.frameTime);
    }
    ASSERT_TRUE(struck);
    EXPECT_TRUE(diag.contains("has not reached its top"));
    EXPECT_TRUE(diag.contains("has not reached its impact tag"));
    EXPECT_NEAR(frames * gg.frameTime, 2.0f * gsi::kSwingOverdue, 0.1f);
}

TEST_F(GolferBodyTest, AGolferWithoutACharacterStillSwingsToImpactOnItsOwnTimeline) {
    SW_vInitSwing(0);
    bool struck = false;
    int frames = 0;
    for (; frames < 500 && !struck; ++frames) {
        struck = SwingFrame();
        GSI_BodiesFrame(gg.frameTime);
    }
    ASSERT_TRUE(struck);
    // The downswing starts at 98 % of the way to the top (1.0 s) and impact comes at 1.3 s.
    EXPECT_NEAR(frames * gg.frameTime, 1.3f, 0.1f);
    EXPECT_FLOAT_EQ(GSI_SwingTagTime(0, 2), gsi::kSwingTagImpact);
}

// The swing keeps its club head's top speed in the down swing, strike frame included, in the shot record
// (in miles an hour), from where the replay image carries it; a replayed swing's phase follows its clip.
TEST_F(GolferBodyTest, TheSwingRecordsItsClubHeadSpeedAndAReplayedSwingFollowsItsClip) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    P(0).shot.swingSpeed = 99.0f;  // the last shot's
    GOLFERSTATE_Set(GSTATE_SWING, 0);
    EXPECT_EQ(P(0).shot.swingSpeed, 0.0f) << "a new swing measures its own";
    const int32_t head = SKEL_BoneIndex(c->skeleton, IG_driver_head);
    ASSERT_GE(head, 0);
    float fastest = 0.0f, last[3] = {};
    bool known = false;
    for (int i = 0; i < 400 && P(0).swing.subState != SW_STATE_POSTSWING; ++i) {
        Character_UpdateAnimation(c, gg.frameTime, 1);
        const bool down = P(0).swing.subState == SW_STATE_DOWNSWING;
        Frame();
        const float* at = c->skeleton->matrices[head][3];
        const bool counted = down || P(0).swing.subState == SW_STATE_DOWNSWING || P(0).swing.subState == SW_STATE_POSTSWING;
        if (counted && known) {
            const float d = std::sqrt((at[0] - last[0]) * (at[0] - last[0]) + (at[1] - last[1]) * (at[1] - last[1]) +
                                      (at[2] - last[2]) * (at[2] - last[2]));
            fastest = std::max(fastest, d / gg.frameTime * 3600.0f / 1760.0f);
        }
        known = counted;
        std::copy(at, at + 3, last);
    }
    ASSERT_EQ(P(0).swing.subState, SW_STATE_POSTSWING);
    EXPECT_GT(P(0).shot.swingSpeed, 0.0f);
    EXPECT_NEAR(P(0).shot.swingSpeed, fastest, 0.01f * fastest);

    struct Case {
        float at;  // seconds from the top of the back swing
        int32_t phase;
    } cases[] = {{-0.1f, SW_STATE_BACKSWING}, {0.0f, SW_STATE_DOWNSWING}, {100.0f, SW_STATE_IDLE}};
    for (const Case& k : cases) {
        c->bodyTime.current = c->tags[1].time + k.at;
        EXPECT_EQ(GolferStates_ReplayedSwingPhase(0), k.phase) << k.at;
    }
}

// Lifting the ball out of the cup: the golfer is moved to the cup, wherever it stood.
// While the pre-shot routine has the ball in the golfer's hand (here: a ball to be teed, until the
// routine's tee tag), the character says so; teeing it or leaving the state clears the flag.
TEST_F(GolferBodyTest, TheCharacterHoldsTheBallInThePreShotUntilItIsTeed) {
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    P(0).shot.ball.lie = 0;
    c->preShotBallHeld = 1;
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    EXPECT_EQ(c->preShotBallHeld, 0) << "cleared by the state's start";
    c->tags[3] = TCharacterTag{1, kCharacterFar, {0, 0}};
    Frame();
    ASSERT_EQ(GOLFERSTATE_GetCurrentState(0), GSTATE_PRE_SHOT);
    EXPECT_EQ(c->preShotBallHeld, 1);
    c->tags[3].time = 0.0f;  // due: the ball goes on the tee
    Frame();
    EXPECT_EQ(c->tags[3].active, 0u);
    EXPECT_EQ(c->preShotBallHeld, 0);
    c->tags[3] = TCharacterTag{1, kCharacterFar, {0, 0}};
    Frame();
    EXPECT_EQ(c->preShotBallHeld, 1);
    STATEFUNC_PreShotExit(0);
    EXPECT_EQ(c->preShotBallHeld, 0);
}

TEST_F(GolferBodyTest, TheGolferWhoLiftsTheBallOutIsMovedToTheCup) {
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeFlatGround(400.0f, 20, 45))), nullptr);
    TCharacter* c = Golfer();
    ASSERT_NE(c, nullptr);
    const float away[4] = {50.0f, 0.0f, 30.0f, 1.0f};
    Character_SetPosition(c, away, 1);
    const float* cup = Ter_GetCupLocation(GameMgr()->GetGameMode()->CurrentHoleFlagIndex());
    ASSERT_GT(std::fabs(cup[0] - away[0]) + std::fabs(cup[2] - away[2]), 10.0f);

    STATEFUNC_RemoveBallInit(0);
    const float* root = c->skeleton->bones[0].localTrans;
    EXPECT_FLOAT_EQ(root[0], cup[0]);
    EXPECT_FLOAT_EQ(root[2], cup[2]);
    terrain_fixture::Release();
}

}  // namespace
