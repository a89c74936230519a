// Secondary-motion chains on the writers' golfer with chest, sleeve and trouser bones added: what a
// step leaves alone (time step 0, strength 0, the front end, a chain list cut by a 255 entry) and how
// the wind reaches the sleeves and trouser legs.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "anim/DynChain.h"
#include "core/GLOBALS.h"
#include "shot/Wind.h"
#include "tests/anim/AnimFixture.h"

namespace {

// The writers' golfer with every chain's bones.
TSkeleton* ChainGolfer(int pantBones = 3, bool armTwist = true) {
    const std::vector<uint8_t> img = anim::WriteSkeleton(anim::GolferSkeletonWithChains(pantBones, armTwist));
    for (int16_t& m : gBoneIDMap2SkelIndex) m = -1;
    TSkeleton* skel = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, nullptr, 0, 1);
    for (float& f : skel->chainSettings) f = 1.0f;
    return skel;
}

// Every bone's matrix and local rotation.
std::vector<float> Snapshot(const TSkeleton* s) {
    std::vector<float> v;
    for (int32_t i = 0; i < s->numBones; ++i) {
        v.insert(v.end(), &s->matrices[i][0][0], &s->matrices[i][0][0] + 16);
        v.insert(v.end(), s->bones[i].localRot, s->bones[i].localRot + 4);
    }
    return v;
}

// The chains of one kind in the skeleton's list.
TDynamicChainS* ChainOf(TSkeleton* s, int32_t type) {
    for (TDynamicChainS* c : s->chains)
        if (c && c->type == type) return c;
    return nullptr;
}

class DynChainTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        DynChain_InitModule();
        savedMode = gg.mode;
        gg.mode = 6;
        gg.framesPerSec = 60.0f;
        physicsWindSpeed = 10.0f;
        physicsWindDirection = 0;
    }
    void TearDown() override {
        gg.mode = savedMode;
        DynChain_CloseModule();
        for (TSkeleton* s : skels) SKEL_Free(s);
    }
    TSkeleton* Make(int pantBones = 3, bool armTwist = true) {
        skels.push_back(ChainGolfer(pantBones, armTwist));
        return skels.back();
    }
    // Runs `frames` steps of one chain kind.
    static void Run(TSkeleton* s, int32_t type, int frames, float dt = 1.0f / 60.0f) {
        TDynamicChainS* c = ChainOf(s, type);
        for (int f = 0; f < frames; ++f) DynChain_Simulate(s, &c, 1, dt);
    }
    int32_t savedMode = 0;
    std::vector<TSkeleton*> skels;
};

TEST_F(DynChainTest, TuningBlockHoldsTheTable) {
    EXPECT_EQ(DynChain_Var(26), 14.0f);
    EXPECT_EQ(DynChain_Var(37), 0.2f);
    EXPECT_EQ(DynChain_IntVar(46), -1);
    EXPECT_EQ(DynChain_IntVar(47), 10);
    EXPECT_EQ(DynChain_IntVar(45), 0);
}

TEST_F(DynChainTest, EveryKindMovesAndTimeStepZeroChangesNothing) {
    for (int32_t type : {kDynChain_PonyTail, kDynChain_Chest, kDynChain_Belly, kDynChain_Pants, kDynChain_Sleeve}) {
        SCOPED_TRACE(type);
        TSkeleton* s = Make();
        ASSERT_NE(ChainOf(s, type), nullptr);
        // A first step takes the rest pose; then the body turns, so the tail and the springs lag behind.
        Run(s, type, 1);
        s->bones[1].localRot[1] = 0.3f;
        s->bones[1].localRot[3] = 0.954f;
        uint32_t all[kMaskWords];
        std::memset(all, 0xFF, sizeof all);
        SKEL_TransformBones(s, all, nullptr, 0);
        const std::vector<float> before = Snapshot(s);
        Run(s, type, 5, 0.0f);
        EXPECT_EQ(Snapshot(s), before);
        Run(s, type, 40);
        const std::vector<float> after = Snapshot(s);
        size_t diff = 0;
        for (size_t i = 0; i < after.size(); ++i) diff += after[i] != before[i];
        EXPECT_GT(diff, 0u);
    }
}

TEST_F(DynChainTest, ChainListStopsAtA255Entry) {
    TSkeleton* s = Make();
    TDynamicChainS* tail = ChainOf(s, kDynChain_PonyTail);
    TDynamicChainS* chest = ChainOf(s, kDynChain_Chest);
    TDynamicChainS stop{};
    stop.firstBone = 255;
    TDynamicChainS* list[] = {tail, nullptr, &stop, chest};
    tail->reinit = chest->reinit = 1;
    DynChain_Simulate(s, list, 4, 1.0f / 60.0f);
    EXPECT_EQ(tail->reinit, 0);
    EXPECT_EQ(chest->reinit, 1);  // never reached
    DynChain_Simulate(s, nullptr, 4, 1.0f / 60.0f);
    DynChain_Simulate(s, list, 0, 1.0f / 60.0f);
}

TEST_F(DynChainTest, StrengthZeroSwitchesChestAndBellyOff) {
    for (int32_t type : {kDynChain_Chest, kDynChain_Belly}) {
        TSkeleton* s = Make();
        s->chainSettings[type == kDynChain_Chest ? 0 : 2] = 0.0f;
        const std::vector<float> before = Snapshot(s);
        Run(s, type, 30);
        EXPECT_EQ(Snapshot(s), before) << type;
    }
}

TEST_F(DynChainTest, SleeveWindIsAtLeastFiveAndStillInTheFrontEnd) {
    auto run = [&](float wind, int32_t mode) {
        TSkeleton* s = Make();
        physicsWindSpeed = wind;
        gg.mode = mode;
        Run(s, kDynChain_Sleeve, 37);
        return Snapshot(s);
    };
    EXPECT_EQ(run(0.0f, 6), run(5.0f, 6));
    EXPECT_NE(run(5.0f, 6), run(35.0f, 6));
    const std::vector<float> rest = Snapshot(Make());
    EXPECT_EQ(run(35.0f, 3), rest);
    // The forced wind word stands in for the game's.
    DynChain_SetIntVar(46, 35);
    EXPECT_EQ(run(0.0f, 6), run(35.0f, 6));
}

TEST_F(DynChainTest, TrouserWindDirectionAndFrontEnd) {
    auto run = [&](float wind, int32_t dir, int32_t mode) {
        TSkeleton* s = Make();
        physicsWindSpeed = wind;
        physicsWindDirection = dir;
        gg.mode = mode;
        Run(s, kDynChain_Pants, 23);
        return Snapshot(s);
    };
    EXPECT_NE(run(20.0f, 0, 6), run(20.0f, 4, 6));  // the game's direction counts
    EXPECT_EQ(run(30.0f, 0, 3), run(0.0f, 0, 3));   // the front end uses no wind
    DynChain_SetIntVar(45, 4);                      // a fixed test direction: the game's is ignored
    EXPECT_EQ(run(20.0f, 0, 6), run(20.0f, 4, 6));
}

TEST_F(DynChainTest, ShortAndMissingBonesAreSafe) {
    // A sleeve without its arm bone stays still.
    TSkeleton* noArm = Make(3, false);
    const std::vector<float> before = Snapshot(noArm);
    Run(noArm, kDynChain_Sleeve, 20);
    EXPECT_EQ(Snapshot(noArm), before);
    // A trouser chain of five bones moves only its first three.
    TSkeleton* five = Make(5);
    TDynamicChainS* pants = ChainOf(five, kDynChain_Pants);
    ASSERT_EQ(pants->numBones, 5);
    float local[2][4];
    for (int k = 0; k < 2; ++k) std::memcpy(local[k], five->bones[pants->bones[3 + k].bone].localRot, 16);
    const std::vector<float> start = Snapshot(five);
    Run(five, kDynChain_Pants, 10);
    EXPECT_NE(Snapshot(five), start);
    for (int k = 0; k < 2; ++k) EXPECT_EQ(std::memcmp(five->bones[pants->bones[3 + k].bone].localRot, local[k], 16), 0);
    // A one-bone pony tail keeps its rotation.
    TSkeleton* s = Make();
    TDynamicChainS* tail = ChainOf(s, kDynChain_PonyTail);
    TDynamicChainS one = *tail;
    one.numBones = 1;
    TDynamicChainS* list = &one;
    float r0[4];
    std::memcpy(r0, s->world[one.bones[0].bone].rot, 16);
    DynChain_Simulate(s, &list, 1, 1.0f / 60.0f);
    EXPECT_EQ(std::memcmp(s->world[one.bones[0].bone].rot, r0, 16), 0);
}

}  // namespace
