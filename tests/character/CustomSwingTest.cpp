// The custom swing on a writer-made golfer: when a shot uses it, the moved swing top, the IK
// corrections between key positions, the knee flex, the posture; and the editor's golfer side
// (positions, percentages, leaving with and without keeping, the test swing's fades and its end).
#include <cmath>
#include <cstring>
#include <string>

#include "anim/CharacterState.h"
#include "anim/SKALib.h"
#include "anim/SkeletonIK.h"
#include "core/Quat.h"
#include "createplayer/FECharRenderMgr.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "shot/CustomSwing.h"
#include "shot/CustomSwingFE.h"
#include "shot/SwingData.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tools/writers/AnimLibraryWriter.h"

namespace {

// Tests the custom swing in two layers on a golfer built in memory with an idle and a swing clip.
// The first fixture sets up a shot that qualifies for the custom swing, then tests move the body
// clip's time and compare the IK record with the profile's key positions. The second adds the
// front-end render manager and drives the editor from CrAS_FE_Init to CrAS_FE_Exit, stepping its
// updates and fades by hand. Both layers work on player 0's global records and the same
// CrASInfo_tS, so the fixture saves, restores or resets what it changes.
Bytes ClipNamed(const std::string& name) {
    for (auto [n, image] : animlib::GolferClipImages())
        if (n == name) return image;
    return {};
}

// Holds player 0 in a state where CrAS_UsingCrAS answers true, so a test only has to break or vary
// the one condition it is about. Golfers and libraries made on the way are listed here and freed
// in TearDown.
class CustomSwingTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        SKALIB_InitModuleTables();
        gsIKEnabled = 1;
        ResetProfile(0);
        CrAS_InitCrASVars();
        gp = GetGamePlayer(0);
        // Saved before the first ASSERT, because TearDown still runs after a fatal failure in
        // SetUp and copies these back.
        savedShot = gp->shot;
        savedGolfer = gp->golfer.golferIndex;
        savedSwing = gp->swing;
        savedCharacter = gp->character;
        savedStack = GolferStateMachine[0];
        info = GetUserInfo(0)->GetCrASInfo();
        ASSERT_NE(info, nullptr);
        GetUserInfo(0)->mPresent = 1;
        info->mode = 2;
        gp->golfer.golferIndex = 61;
        gp->shot.shotType = 1;
        // These times place the six keys at 0, 0.5, 1, 1.75, 2 and 2.5: key 1 lies halfway to the
        // top and key 3 three quarters of the way from the top to impact.
        gp->swing.swingStart = 0.0f;
        gp->swing.swingTop = 1.0f;
        gp->swing.impactTime = 2.0f;
        gp->swing.endTime = 2.5f;
        GolferStateMachine[0] = {{GSTATE_SWING}, 0};
        golfer = Golfer();
        ASSERT_NE(golfer, nullptr);
        ik = golfer->skeleton->ik;
        ASSERT_NE(ik, nullptr);
        // At full weight the corrections arrive undiluted; the weighted case lowers this itself.
        ik->ikWeight = 1.0f;
        gp->character = golfer;
    }
    void TearDown() override {
        gp->shot = savedShot;
        gp->golfer.golferIndex = savedGolfer;
        gp->swing = savedSwing;
        // The player must let go of the test golfer before the loop below frees it.
        gp->character = savedCharacter;
        GolferStateMachine[0] = savedStack;
        if (FE_gCharRenderMgr) FE_gCharRenderMgr->slot.character = nullptr;  // the test frees its golfers
        FE_CharRenderMgr_Delete();
        // A test that stops before CrAS_FE_Exit leaves the editor's backup copy behind; this frees
        // it, and deleting null is harmless.
        delete pPrevCrasInfo;
        pPrevCrasInfo = nullptr;
        FE_CrAS_InTestSwing = 0;
        // Characters go before the libraries because their animLibrary pointers refer to them.
        for (TCharacter* c : golfers) Character_Free(c, 0);
        for (TSKALibrary* l : libs) SKALIB_Free(l);
        ResetProfile(0);
        CharacterTest::TearDown();
    }
    TCharacter* Golfer() {
        TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        if (!c) return nullptr;
        // Listed before the library is built, so the golfer is still freed if loading the library
        // fails.
        golfers.push_back(c);
        c->playerNumber = 0;
        animlib::Library lib;
        lib.lists = {{-1, 0, 0, 0, {"idle"}}, {0, 0, 0, 0, {"swing"}}};
        for (const std::string& n : {std::string("idle"), std::string("swing")}) lib.embedded[n] = ClipNamed(n);
        const Bytes image = animlib::WriteSAL(lib);
        // The loader gets a block from the animation allocator rather than the vector's memory. If
        // loading fails the block is still ours to free; otherwise only the library is kept, for
        // SKALIB_Free in TearDown.
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        TSKALibrary* l = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        if (!l) {
            Anim_Free(block);
            return nullptr;
        }
        libs.push_back(l);
        c->animLibrary = l;
        c->club = 0;
        return c;
    }
    // Distinct corrections at every key position: a turn about y of 0.1 x (position + 1) radians.
    void DistinctCorrections() {
        for (int k = 0; k < kCrASNumKeyPositions; ++k) {
            // The arm, spine and hand turns each use a different angle argument, so a correction
            // stored in the wrong part shows up as well as one taken from the wrong key.
            Quat_EulerAngles(0.0f, 0.1f * float(k + 1), 0.0f, info->keys[k].armCorrection);
            Quat_EulerAngles(0.0f, 0.0f, 0.1f * float(k + 1), info->keys[k].spineCorrection);
            Quat_EulerAngles(0.1f * float(k + 1), 0.0f, 0.0f, info->keys[k].handCorrection);
            info->keys[k].kneeFlex = -0.01f * float(k);
        }
    }
    // The IK record holds the two keys' corrections slerped by f, then from identity by the weight.
    void ExpectBetween(int a, int b, float f, float weight = 1.0f) {
        const CrASKeyPos_tS &ka = info->keys[a], &kb = info->keys[b];
        const float* from[3] = {ka.armCorrection, ka.spineCorrection, ka.handCorrection};
        const float* to[3] = {kb.armCorrection, kb.spineCorrection, kb.handCorrection};
        const float* got[3] = {ik->armCorrection, ik->spineCorrection, ik->handCorrection};
        for (int part = 0; part < 3; ++part) {
            float p[4], q[4];
            // Quat_Slerp leaves its result in the second quaternion, so the keys are copied to
            // keep the profile's values intact.
            std::memcpy(p, from[part], 16);
            std::memcpy(q, to[part], 16);
            Quat_Slerp(p, q, f);
            if (weight < 1.0f) {
                float id[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                Quat_Slerp(id, q, weight);
            }
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(got[part][i], q[i], 1e-6f) << a << "-" << b << " part " << part;
        }
    }

    GamePlayer* gp = nullptr;
    CrASInfo_tS* info = nullptr;
    TCharacter* golfer = nullptr;
    TIKSkeletonS* ik = nullptr;
    std::vector<TCharacter*> golfers;
    std::vector<TSKALibrary*> libs;
    CoreShotInfo_t savedShot{};
    uint8_t savedGolfer = 0;
    SW_sSwingData savedSwing{};
    TCharacter* savedCharacter = nullptr;
    GolferStateStack savedStack{};
};

TEST_F(CustomSwingTest, OnlyAFullShotOfACreatedGolferWithModeTwoUsesIt) {
    EXPECT_TRUE(CrAS_UsingCrAS(0));
    // Each pass breaks one condition, then restores all three, so no failure is caused by an
    // earlier pass. A swing that does not qualify gets its top back unchanged.
    for (const char* what : {"a roster golfer", "mode 1", "an absent profile"}) {
        const std::string w = what;
        if (w == "a roster golfer") gp->golfer.golferIndex = 60;
        if (w == "mode 1") info->mode = 1;
        if (w == "an absent profile") GetUserInfo(0)->mPresent = 0;
        EXPECT_FALSE(CrAS_UsingCrAS(0)) << what;
        EXPECT_EQ(CrAS_AdjustSwingTop(1.0f, 0.2f, 0), 1.0f) << what;
        GetUserInfo(0)->mPresent = 1;
        info->mode = 2;
        gp->golfer.golferIndex = 61;
    }
    // Player numbers outside the valid range answer false instead of reaching a player record.
    EXPECT_FALSE(CrAS_UsingCrAS(4));
    EXPECT_FALSE(CrAS_UsingCrAS(-1));
}

TEST_F(CustomSwingTest, AChipWithModeTwoSwingsAsStandardWithTheCountersCleared) {
    DistinctCorrections();
    gp->shot.shotType = 2;
    ik->spineArmCount = ik->handCount = 4;
    const float before[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(ik->armCorrection, before, 16);
    // 0.5 is key 1's time, where a wrongly applied correction would be a clear 0.2 radian turn and
    // not the identity.
    golfer->bodyTime.current = 0.5f;
    EXPECT_FALSE(CrAS_UsingCrAS(0));
    EXPECT_EQ(ik->spineArmCount, 0) << "the answer clears the counters";
    // Filled again, since the query above has already cleared a counter and the back swing's own
    // effect would not show.
    ik->spineArmCount = ik->handCount = 4;
    CrAS_AdjustBackSwing(0);
    EXPECT_EQ(ik->spineArmCount, 0);
    EXPECT_EQ(ik->handCount, 0);
    EXPECT_EQ(std::memcmp(ik->armCorrection, before, 16), 0) << "no adjustment";
    EXPECT_EQ(CrAS_AdjustSwingTop(1.0f, 0.2f, 0), 1.0f);
    EXPECT_EQ(CrAS_AdjustKneeFlex(0), 0.0f);
}

TEST_F(CustomSwingTest, TheTopMovesByTheTopFraction) {
    for (auto [pct, fraction] : {std::pair{100, 1.0f}, {0, 0.7f}, {50, 0.85f}}) {
        ASSERT_TRUE(CrAS_ApplyAdjustPercentage(*info, 2, CrAS_AdjSwingTop, pct));
        // The fraction runs from 0.7 at 0 percent to 1 at 100 and scales only the stretch after
        // the start: 50 percent gives 0.2 + 1.0 x 0.85 = 1.05.
        EXPECT_NEAR(CrAS_AdjustSwingTop(1.2f, 0.2f, 0), 0.2f + 1.0f * fraction, 1e-6f) << pct;
    }
}

TEST_F(CustomSwingTest, ThePoseAdjustmentsSlerpBetweenTheKeysAroundTheClipTime) {
    DistinctCorrections();
    // Backswing: keys 0 (t 0), 1 (t 0.5), 2 (t 1); at 0.75 halfway from key 1 to key 2.
    golfer->bodyTime.current = 0.75f;
    CrAS_AdjustBackSwing(0);
    ExpectBetween(1, 2, 0.5f);
    EXPECT_EQ(ik->spineArmCount, 4);
    EXPECT_EQ(ik->handCount, 4);
    // Below full IK weight the corrections turn toward identity by the weight.
    ik->ikWeight = 0.5f;
    CrAS_AdjustBackSwing(0);
    ExpectBetween(1, 2, 0.5f, 0.5f);
    ik->ikWeight = 1.0f;
    // Forward swing: keys 2 (1), 3 (1.75), 4 (2); within a frame of impact the pair's second key.
    golfer->bodyTime.current = 1.375f;
    CrAS_AdjustForwardSwing(0);
    ExpectBetween(2, 3, 0.5f);
    // Plain interpolation would give (1.99 - 1.75) / 0.25 = 0.96; so close to impact the second
    // key is taken whole.
    golfer->bodyTime.current = 1.99f;
    CrAS_AdjustForwardSwing(0);
    ExpectBetween(3, 4, 1.0f);
    // Follow-through: keys 4 (2) and 5 (2.5).
    golfer->bodyTime.current = 2.25f;
    CrAS_AdjustFollowThrough(0);
    ExpectBetween(4, 5, 0.5f);
}

TEST_F(CustomSwingTest, AFollowThroughWithoutLengthTakesTheLastKeyNotANaN) {
    DistinctCorrections();
    // The interpolation factor would be 0 / 0 here. The expected result is key 5 by itself,
    // written below as a slerp from key 5 to key 5.
    gp->swing.endTime = gp->swing.impactTime;  // keys 4 and 5 at the same clip time
    golfer->bodyTime.current = 2.0f;
    CrAS_AdjustFollowThrough(0);
    for (float v : ik->armCorrection) EXPECT_FALSE(std::isnan(v));
    ExpectBetween(5, 5, 1.0f);
}

TEST_F(CustomSwingTest, KneeFlexByGolferStateAndSwingSubState) {
    DistinctCorrections();
    GolferStateMachine[0] = {{GSTATE_PRE_SHOT}, 0};
    // The same -0.02 is part of each non-zero answer in this test. In the swing states the key's
    // own flex is added to it, which is -0.01 per key number.
    EXPECT_FLOAT_EQ(CrAS_AdjustKneeFlex(0), -0.02f) << "outside the swing states";
    GolferStateMachine[0] = {{GSTATE_SIMULATE}, 0};
    gp->swing.subState = SW_STATE_IDLE;
    EXPECT_FLOAT_EQ(CrAS_AdjustKneeFlex(0), 0.0f - 0.02f) << "address alone";
    GolferStateMachine[0] = {{GSTATE_SWING}, 0};
    gp->swing.subState = SW_STATE_BACKSWING;
    golfer->bodyTime.current = 0.25f;
    EXPECT_NEAR(CrAS_AdjustKneeFlex(0), -0.005f - 0.02f, 1e-6f) << "halfway from key 0 to key 1";
    // The clip time is still 0.25, yet the answer holds key 5's -0.05: after the swing the last
    // key counts, not the time.
    gp->swing.subState = SW_STATE_POSTSWING;
    EXPECT_NEAR(CrAS_AdjustKneeFlex(0), -0.05f - 0.02f, 1e-6f);
    gp->swing.subState = SW_STATE_THROUGHSWING;
    // This state and a missing IK record give exactly 0, without even the fixed -0.02.
    EXPECT_EQ(CrAS_AdjustKneeFlex(0), 0.0f) << "no key pair";
    gp->swing.subState = SW_STATE_IDLE;
    // Taken away for one call only, and put back so that the skeleton is whole again when the
    // golfer is freed.
    golfer->skeleton->ik = nullptr;
    EXPECT_EQ(CrAS_AdjustKneeFlex(0), 0.0f) << "no IK record";
    golfer->skeleton->ik = ik;
    for (auto [state, on] : {std::pair{kCharAnimState_Fidget, true}, {kCharAnimState_Swing, true},
                             {kCharAnimState_FollowThrough, true}, {kCharAnimState_None, false}}) {
        golfer->animStateWords[2] = state;
        EXPECT_EQ(CrAS_KneeFlexOn(0), on) << state;
    }
}

TEST_F(CustomSwingTest, ThePostureResetsTheIKAndMovesTheStance) {
    // Values unlike those expected, so each field shows that the posture call resets it.
    ik->targetHipOffset[1] = ik->appliedHipOffset[1] = 0.3f;
    ik->hipSwitch = 0.2f;
    ik->fadeTimer = 1.0f;
    CrAS_AdjustPosture(golfer, 0.15f);
    EXPECT_EQ(ik->targetHipOffset[1], 0.0f);
    EXPECT_EQ(ik->appliedHipOffset[1], 0.0f);
    EXPECT_EQ(ik->hipSwitch, 1.0f);
    EXPECT_EQ(ik->fadeTimer, 0.0f);
    CrAS_AdjustPosture(nullptr, 0.1f);  // no golfer: nothing

    // The shot set-up stores the posture's delta as the stance offset (mirrored for left-handers).
    info->keys[0].percentages[CrAS_AdjPosture] = 75;
    const float ball[4] = {0.0f, 0.0f, 0.0f, 1.0f}, aim[4] = {0.0f, 0.0f, 20.0f, 1.0f};
    std::memcpy(gp->shot.ball.position, ball, 16);
    std::memcpy(gp->shot.target, aim, 16);
    Character_SetShotPosition(golfer);
    EXPECT_NEAR(golfer->skeleton->chainSettings[2], 0.15f, 1e-6f);
    // Only the handedness changes between the two calls, so the flipped sign comes from it alone.
    golfer->skeleton->leftHanded = 1;
    Character_SetShotPosition(golfer);
    EXPECT_NEAR(golfer->skeleton->chainSettings[2], -0.15f, 1e-6f);
    golfer->skeleton->leftHanded = 0;
}

// ---- the editor

class CustomSwingEditorTest : public CustomSwingTest {
protected:
    void SetUp() override {
        CustomSwingTest::SetUp();
        // A failed ASSERT in the base SetUp returns only from that function; without this check
        // the lines below would go on with a golfer that may be null.
        if (HasFatalFailure()) return;
        gg.mode = GS_FE_RUN;
        ASSERT_NE(FE_CharRenderMgr_Create(), nullptr);
        FE_gCharRenderMgr->viewerMode = 3;
        // A marker value: Init must leave the 5 alone, while Exit must set it to 0.
        FE_gCharRenderMgr->idleCameraState = 5;
        FE_gCharRenderMgr->slot.character = golfer;
        // The editor works on the current user, so info is the record it edits only if that user
        // is player 0's.
        ASSERT_EQ(GetCurrentUserInfo(), GetUserInfo(0));
    }
};

TEST_F(CustomSwingEditorTest, LeavingWithoutKeepingRestoresEveryChangedPercentage) {
    info->mode = 0;
    // Copied before Init, so the comparison at the end also covers what Init itself might change.
    const CrASInfo_tS before = *info;
    CrAS_FE_Init(1);
    ASSERT_NE(pPrevCrasInfo, nullptr);
    EXPECT_EQ(FE_gCharRenderMgr->idleCameraState, 5);
    EXPECT_FLOAT_EQ(FE_gCharRenderMgr->currentTurn, 5.883f);
    EXPECT_EQ(gp->shot.shotType, 1);
    EXPECT_FLOAT_EQ(FE_gCharRenderMgr->golferAlpha, 0.5f);
    EXPECT_EQ(FE_CrAS_CurrSwingPos, -1);
    EXPECT_EQ(fTargetTime, -1.0f);
    // The step of 7 per position exceeds the five kinds, so all 25 values differ, from 10 to 42.
    // Position 2 with kinds 2 and 4 gives the 26 and 28 read back below, where null skips a value
    // not wanted.
    for (unsigned long pos = 0; pos < 5; ++pos)
        for (int kind = 0; kind < 5; ++kind)
            EXPECT_TRUE(CrAS_FE_SetAdjustPercentages(pos, CrAS_AdjType_e(kind), long(10 + 7 * pos + kind)));
    long k2 = -1, k4 = -1;
    CrAS_FE_GetAdjustPercentages(2, nullptr, nullptr, &k2, nullptr, &k4);
    EXPECT_EQ(k2, 26);
    EXPECT_EQ(k4, 28);
    CrAS_FE_SetSwingType(3);
    CrAS_FE_Exit(0);
    EXPECT_EQ(pPrevCrasInfo, nullptr);
    EXPECT_EQ(info->mode, 1) << "leaving turns mode 0 into 1";
    EXPECT_EQ(info->swingType, 3);
    // The mode and the swing type are the two fields that outlive a refused edit; comparing the
    // whole record catches a change in any other.
    CrASInfo_tS want = before;
    want.mode = 1;
    want.swingType = 3;
    EXPECT_EQ(std::memcmp(info, &want, sizeof want), 0);
    EXPECT_EQ(FE_gCharRenderMgr->idleCameraState, 0);

    // A second exit holds no copy: the record keeps what was changed since.
    ASSERT_TRUE(CrAS_FE_SetAdjustPercentages(1, CrAS_AdjArmSpine, 90));
    CrAS_FE_Exit(0);
    EXPECT_EQ(info->keys[1].percentages[2], 90);
}

TEST_F(CustomSwingEditorTest, LeavingAndKeepingKeepsTheChanges) {
    info->mode = 2;
    CrAS_FE_Init(1);
    ASSERT_TRUE(CrAS_FE_SetAdjustPercentages(4, CrAS_AdjKneeFlex, 70));
    CrAS_FE_Exit(1);
    // Screen position 4 is stored in key 5, while position 1 is stored in key 1: the editor offers
    // five positions for keys numbered up to 5.
    EXPECT_EQ(info->keys[5].percentages[0], 70);
    EXPECT_EQ(info->mode, 2);
}

TEST_F(CustomSwingEditorTest, APositionIsRefusedWhileTheGolferIsStillMoving) {
    CrAS_FE_Init(1);
    // The editor keeps its own copy of the swing times, apart from the player's swing record.
    // Position 2 goes to the top and position 1 halfway between start and top.
    FE_CrAS_time_swingStart = 0.0f;
    FE_CrAS_time_swingTop = 1.0f;
    FE_CrAS_time_ballHit = 2.0f;
    FE_CrAS_time_followEnd = 2.5f;
    golfer->bodyTime.current = 0.0f;
    ASSERT_TRUE(CrAS_FE_SetSwingPos(2));
    EXPECT_EQ(fTargetTime, 1.0f);
    EXPECT_EQ(golfer->bodyTime.speed, 0.75f);
    EXPECT_FALSE(CrAS_FE_SetSwingPos(1)) << "still moving to the top";
    // 0.03 short of the target, so inside the slow-down distance.
    golfer->bodyTime.current = 0.97f;
    CrAS_FE_Update();
    EXPECT_EQ(golfer->bodyTime.speed, 0.1f) << "slows down within 0.035 of the target";
    // Past the target, which is how arrival is noticed. The time is set back to exactly 1 and the
    // target to -1, meaning none, so that the next position is accepted.
    golfer->bodyTime.current = 1.01f;
    CrAS_FE_Update();
    EXPECT_EQ(fTargetTime, -1.0f);
    EXPECT_EQ(golfer->bodyTime.current, 1.0f) << "held at the target";
    ASSERT_TRUE(CrAS_FE_SetSwingPos(1));
    EXPECT_EQ(fTargetTime, 0.5f);
    EXPECT_NE(FE_CrAS_Flag & kCrASFlagBackward, 0) << "an earlier position plays backward";
    EXPECT_NE(golfer->bodyTime.flags & kSKATimeBackwards, 0u);
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 1);
    CrAS_FE_Exit(0);
}

TEST_F(CustomSwingEditorTest, BadInputFromTheScreensIsRefused) {
    CrAS_FE_Init(1);
    // Taken after Init, so only the refused calls could make a difference.
    const CrASInfo_tS before = *info;
    DiagCapture diag;
    EXPECT_FALSE(CrAS_FE_SetSwingPos(5));
    EXPECT_FALSE(CrAS_FE_SetAdjustPercentages(5, CrAS_AdjKneeFlex, 10));
    EXPECT_FALSE(CrAS_FE_SetAdjustPercentages(1, CrAS_AdjType_e(5), 10));
    EXPECT_FALSE(CrAS_FE_SetTestSwingMode(1, 0, 4));
    EXPECT_FALSE(CrAS_FE_SetTestSwingMode(1, 0, -1));
    // One message for each of the five refused calls.
    EXPECT_EQ(diag.lines().size(), 5u);
    EXPECT_EQ(std::memcmp(info, &before, sizeof before), 0);
    EXPECT_FALSE(CrAS_InTestSwing());
    // A percentage out of range is no error, unlike a bad position or kind: it is accepted and
    // held to 0 through 100.
    EXPECT_TRUE(CrAS_FE_SetAdjustPercentages(1, CrAS_AdjKneeFlex, 150));
    EXPECT_EQ(info->keys[1].percentages[0], 100);
    EXPECT_TRUE(CrAS_FE_SetAdjustPercentages(1, CrAS_AdjKneeFlex, -3));
    EXPECT_EQ(info->keys[1].percentages[0], 0);
    CrAS_FE_Exit(0);
}

TEST_F(CustomSwingEditorTest, TheTestSwingFadesOutStartsAndFadesBackIn) {
    CrAS_FE_Init(1);
    ASSERT_TRUE(CrAS_FE_SetTestSwingMode(1, 0, 2));
    EXPECT_TRUE(CrAS_InTestSwing());
    EXPECT_EQ(CrAS_FE_GetController(), 2);
    EXPECT_EQ(FE_CrAS_TestSwingMode, 1);
    EXPECT_TRUE(CrAS_FE_IsCharFadingOut());
    // Away from 0, so the return to address at the end of the fade-out can be seen.
    golfer->bodyTime.current = 0.7f;
    for (int i = 0; i < 30; ++i) CrAS_FE_HandleFade(golfer);
    EXPECT_TRUE(CrAS_FE_IsCharFadingOut()) << "60 frames from 0.5 to 0";
    for (int i = 0; i < 30; ++i) CrAS_FE_HandleFade(golfer);
    EXPECT_EQ(FE_CrAS_FadeType, 1);
    // The test swing mode is 1 during the first fade-out, 2 once the swing has started, 3 while
    // leaving, and 0 after the last fade-in.
    EXPECT_EQ(FE_CrAS_TestSwingMode, 2);
    EXPECT_EQ(golfer->bodyTime.current, 0.0f) << "back at address";
    EXPECT_EQ(gp->swing.subState, SW_STATE_BACKSWING);
    // One call more than the 60 of the fade-out, after which the fade type is 0 and the alpha is
    // back at its resting 0.5.
    for (int i = 0; i < 61; ++i) CrAS_FE_HandleFade(golfer);
    EXPECT_EQ(FE_CrAS_FadeType, 0);
    EXPECT_FLOAT_EQ(FE_gCharRenderMgr->golferAlpha, 0.5f);

    // Leaving the test swing: mode 3, back at position 0 after the fade-out.
    ASSERT_TRUE(CrAS_FE_SetTestSwingMode(0, 0, 2));
    EXPECT_EQ(FE_CrAS_TestSwingMode, 3);
    for (int i = 0; i < 60; ++i) CrAS_FE_HandleFade(golfer);
    // The test swing already counts as over when the fade-out ends; the mode reaches 0 only with
    // the fade-in after it.
    EXPECT_FALSE(CrAS_InTestSwing());
    EXPECT_EQ(CrAS_FE_GetSwingPos(), 0);
    for (int i = 0; i < 61; ++i) CrAS_FE_HandleFade(golfer);
    EXPECT_EQ(FE_CrAS_TestSwingMode, 0);
    CrAS_FE_Exit(0);
}

TEST_F(CustomSwingEditorTest, ATestSwingEndsByItselfPastBallHitAndAHalf) {
    CrAS_FE_Init(1);
    ASSERT_TRUE(CrAS_FE_SetTestSwingMode(1, 0, 0));
    // 121 calls cover the fade-out's 60 and the fade-in's 61, and the loop stops early once no
    // fade is left.
    for (int i = 0; i < 121 && FE_CrAS_FadeType != 0; ++i) CrAS_FE_HandleFade(golfer);
    ASSERT_EQ(FE_CrAS_TestSwingMode, 2);
    FE_CrAS_time_followEnd = 2.5f;
    // Nothing advances the swing by itself in this test, so the sub-state and clip time are set by
    // hand. 2.4 and 2.6 lie on either side of the end at 2.5.
    gp->swing.subState = SW_STATE_POSTSWING;
    golfer->bodyTime.current = 2.4f;
    CrAS_FE_Update();
    EXPECT_FALSE(CrAS_FE_IsCharFadingOut()) << "before the end";
    golfer->bodyTime.current = 2.6f;
    CrAS_FE_Update();
    EXPECT_TRUE(CrAS_FE_IsCharFadingOut()) << "past ball hit + 0.5 the swing ends with a fade-out";
    CrAS_FE_Exit(0);
}

}  // namespace
