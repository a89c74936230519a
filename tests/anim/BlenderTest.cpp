/*
 * Checks how clips are laid on a timeline and mixed. Channels, each with a window and a pose, hang
 * in the two child slots of a blender; blending the tree at a given time yields a mixed pose, and
 * a clock moves that time on and decides what happens at the window's end. Tests fill the tree
 * through AddBlenderData or by setting the slots directly, and call Shutdown on it when done. The
 * last two tests turn to face weights, where a mask of changed bits says which weights count.
 */
#include <cmath>
#include <cstring>

#include "anim/MTA.h"
#include "anim/SKABlender.h"
#include "game/GamePlayer.h"
#include "tests/anim/AnimFixture.h"

namespace {

class BlenderTest : public ::testing::Test {
protected:
    // Sets up the arenas and pools before a test body makes channels and states; the pools are
    // made behind a static, so running this before each test makes them once.
    void SetUp() override { AnimSetUpOnce(); }

    // A skeleton channel over a window, its clip time running with the timeline.
    static TSKAChannel* Chan(float s, float e, unsigned char removable = 0) {
        TSKAChannel* c = TSKAChannel::Create();
        c->state = BlendState_New(kAnimType_Skeleton);
        c->start = s;
        c->end = e;
        c->clipStart = 0.0f;
        // One clip second per timeline second: Chan(0.5f, 2) plays clip time 0 to 1.5. No clip is
        // attached, so a test that needs a pose writes it into the state.
        c->clipEnd = e - s;
        c->removable = removable;
        return c;
    }
    // Gives the same clip span and window as Chan does for the same s and e, so the pair handed to
    // AddBlenderData agrees.
    static TSKABlendInfo Info(float s, float e) { return TSKABlendInfo{0.0f, e - s, 0.0f, s, e}; }
};

TEST_F(BlenderTest, TheTreeGrowsAndResetsOnTheFourthClip) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    TSKAChannel *a = Chan(0, 1), *b = Chan(0.5f, 2), *c = Chan(1.5f, 3);
    TSKABlendInfo ia = Info(0, 1), ib = Info(0.5f, 2), ic = Info(1.5f, 3);
    tree.AddBlenderData(a, nullptr, &ia, &SKABlend_Linear, 0);
    tree.AddBlenderData(b, nullptr, &ib, &SKABlend_Linear, 0);
    // Written after the second clip and before the third, so finding 0.25 in the sub-blender below
    // shows that the pose moved down together with the pair a and b.
    static_cast<TSkeletonState*>(tree.state)->bones[5].rot[0] = 0.25f;  // the tree's current pose
    tree.AddBlenderData(c, nullptr, &ic, &SKABlend_Linear, 0);
    ASSERT_EQ(tree.child[0]->GetBlendType(), kBlendType_Blender);
    auto* sub = static_cast<TSKABlender*>(tree.child[0]);
    EXPECT_EQ(sub->child[0], a);
    EXPECT_EQ(sub->child[1], b);
    EXPECT_EQ(tree.child[1], c);
    EXPECT_EQ(static_cast<TSkeletonState*>(sub->state)->bones[5].rot[0], 0.25f);
    EXPECT_EQ(tree.NumSKAsInBlender(), 3);
    // The tree's window is the union of its clips' windows: 0 to 1, 0.5 to 2 and 1.5 to 3 give 0
    // to 3.
    EXPECT_FLOAT_EQ(tree.start, 0.0f);
    EXPECT_FLOAT_EQ(tree.end, 3.0f);
    TSKAChannel* d = Chan(2, 4);
    TSKABlendInfo id = Info(2, 4);
    // The first slot already holds a blender, so the tree doesn't nest deeper: it starts again
    // with d alone. The test doesn't touch a, b or c after this.
    tree.AddBlenderData(d, nullptr, &id, &SKABlend_Linear, 0);
    EXPECT_EQ(tree.child[0], d);
    EXPECT_EQ(tree.child[1], nullptr);
    EXPECT_EQ(tree.NumSKAsInBlender(), 1);
    tree.Shutdown(0);
}

TEST_F(BlenderTest, BlendRatios) {
    TSKAChannel a, b;
    struct Case {
        const char* what;
        float as, ae, bs, be, t;
        unsigned char gap;
        float r;
    } cases[] = {
        {"overlap start", 0, 2, 1, 3, 1.0f, 0, 1.0f},
        {"overlap middle", 0, 2, 1, 3, 1.5f, 0, 0.5f},
        {"overlap end", 0, 2, 1, 3, 2.0f, 0, 0.0f},
        {"b first", 1, 3, 0, 2, 1.5f, 0, 0.5f},
        {"b first at its end", 1, 3, 0, 2, 2.0f, 0, 1.0f},
        {"inner clip rises", 0, 4, 1, 3, 1.0f, 0, 1.0f},
        {"inner clip peaks", 0, 4, 1, 3, 2.0f, 0, 0.0f},
        {"inner clip falls", 0, 4, 1, 3, 2.5f, 0, 0.5f},
        {"gap", 0, 1, 2, 3, 1.25f, 1, 0.75f},
        {"no overlap length", 0, 1, 1, 2, 1.0f, 0, 1.0f},
    };
    // The ratio is a's share: 1 is all a, 0 all b. With a on 0 to 2 and b on 1 to 3 the overlap
    // lasts 1 s, so t = 1.5 gives (2 - 1.5) / 1 = 0.5. In the gap from 1 to 2, t = 1.25 gives (2 -
    // 1.25) / 1 = 0.75. Inside a longer clip, b peaks at the middle of its window and a's share
    // rises again after it. An overlap of no length gives 1, not 0 / 0.
    for (const Case& c : cases) {
        a.start = c.as, a.end = c.ae, b.start = c.bs, b.end = c.be;
        EXPECT_NEAR(TSKABlendData::CalcBlendRatio(&a, &b, c.t, c.gap), c.r, 1e-6f) << c.what;
    }
}

TEST_F(BlenderTest, LinearBlendMixesTheOverlap) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    TSKAChannel *a = Chan(0, 2), *b = Chan(1, 3);
    static_cast<TSkeletonState*>(b->state)->bones[4].trans[0] = 4.0f;
    tree.child[0] = a;
    tree.child[1] = b;
    // At 1.5 both windows cover the time and a's share is 0.5, so bone 4 gets 0.5 x 0 + 0.5 x 4 =
    // 2.
    SKABlend_Linear(&tree, nullptr, 1.5f);
    EXPECT_FLOAT_EQ(a->ratio, 0.5f);
    EXPECT_FLOAT_EQ(static_cast<TSkeletonState*>(tree.state)->bones[4].trans[0], 2.0f);
    SKABlend_Linear(&tree, nullptr, 2.5f);  // only b covers: a copy of b
    EXPECT_FLOAT_EQ(static_cast<TSkeletonState*>(tree.state)->bones[4].trans[0], 4.0f);
    tree.Shutdown(0);
}

TEST_F(BlenderTest, ClampT1KeepsTheClipSpeed) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    TSKAChannel* a = Chan(0, 2);
    a->clipEnd = 4.0f;  // two clip seconds a timeline second
    TSKABlendInfo ia{0.0f, 4.0f, 0.0f, 0.0f, 2.0f};
    tree.AddBlenderData(a, nullptr, &ia, &SKABlend_Linear, 0);
    TSKATime clock;
    SKATime_Init(&clock);
    clock.current = 0.5f;
    clock.end = 2.0f;
    // Cutting the window from 2 s to 1 s must cut the clip span by the same factor, 4 to 2, or the
    // clip would play at another speed. The clock's 0.5 lies inside the window, which is what
    // selects this path.
    tree.ClampT1(&clock, 1.0f);
    EXPECT_FLOAT_EQ(a->end, 1.0f);
    EXPECT_FLOAT_EQ(a->clipEnd, 2.0f);
    EXPECT_FLOAT_EQ(clock.end, 1.0f);
    EXPECT_TRUE(a->removable);
    EXPECT_TRUE(tree.removable);
    clock.current = 5.0f;  // outside every window: the tree starts over
    tree.ClampT1(&clock, 1.0f);
    // Starting over empties the tree and rewinds the clock, but the tree keeps a skeleton state,
    // so new clips can still be added.
    EXPECT_EQ(tree.NumSKAsInBlender(), 0);
    EXPECT_EQ(clock.current, 0.0f);
    EXPECT_EQ(BlendState_Type(tree.state), kAnimType_Skeleton);
    tree.Shutdown(0);
}

TEST_F(BlenderTest, PassedRemovableChildrenArePruned) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    tree.child[0] = Chan(0, 1, 1);
    tree.child[1] = Chan(0.5f, 3);
    // At 2.0 the first window, 0 to 1, has passed and its channel is marked removable, so its slot
    // is emptied. The second window still covers 2.0.
    tree.Update(nullptr, nullptr, 2.0f);
    EXPECT_EQ(tree.child[0], nullptr);
    EXPECT_NE(tree.child[1], nullptr);
    tree.Shutdown(0);
}

TEST_F(BlenderTest, ClockLoops) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    tree.child[0] = Chan(0, 1);
    struct Case {
        const char* what;
        int32_t loops;
        uint32_t flags;
        int steps;
        float current;
        uint32_t set, clear;
    } cases[] = {
        {"once: holds the end", 0, 0, 4, 1.0f, kSKATimeReachedEnd, 0},
        {"twice: wraps once", 2, 0, 4, 0.0f, kSKATimeWrapped, 0},
        {"twice: stops at the second end", 2, 0, 8, 1.0f, kSKATimeReachedEnd, 0},
        {"for ever", -1, 0, 12, 0.0f, kSKATimeWrapped, 0},
        {"ping-pong turns back", -1, kSKATimePingPong, 5, 0.7f, kSKATimeBackwards, 0},
        {"ping-pong turns forward again", -1, kSKATimePingPong, 8, 0.0f, kSKATimeReachedEnd, kSKATimeBackwards},
    };
    // Steps of 0.3 s over a 1 s window.
    for (const Case& c : cases) {
        TSKATime clock;
        SKATime_Init(&clock);
        clock.loops = c.loops;
        clock.flags = c.flags;
        // Four steps reach 1.2, past the end. Playing once holds 1.0; a wrap goes to 0.0, not 0.2,
        // so the excess is dropped. Two loops mean two plays in all, hence the stop at step 8.
        // Ping-pong holds 1.0 at step 4, then runs 0.7, 0.4, 0.1 and 0.0, where it turns forward
        // again.
        for (int i = 0; i < c.steps; ++i) SKATime_Update(&clock, &tree, 0.3f);
        EXPECT_NEAR(clock.current, c.current, 1e-5f) << c.what;
        EXPECT_EQ(clock.flags & c.set, c.set) << c.what;
        EXPECT_EQ(clock.flags & c.clear, 0u) << c.what;
    }
    tree.Shutdown(0);
}

TEST_F(BlenderTest, RampUpScalesTheAdvance) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    tree.child[0] = Chan(0, 10);
    TSKATime clock;
    SKATime_Init(&clock);
    clock.flags = kSKATimeRampUp;
    clock.rampLength = 1.0f;
    SKATime_Update(&clock, &tree, 0.5f);
    EXPECT_FLOAT_EQ(clock.current, 0.25f);  // 0.5 x 0.5 / 1
    // This step carries the ramp to 1.1 s, past its length of 1.0, so the flag clears and the full
    // 0.6 counts: 0.25 + 0.6 = 0.85.
    SKATime_Update(&clock, &tree, 0.6f);    // the ramp ends
    EXPECT_EQ(clock.flags & kSKATimeRampUp, 0u);
    EXPECT_FLOAT_EQ(clock.current, 0.85f);
    clock.flags = kSKATimeRampDown;
    clock.rampLength = 0.0f;  // a ramp of no length ends at once
    clock.rampPos = 1.0f;
    SKATime_Update(&clock, &tree, 0.5f);
    EXPECT_EQ(clock.flags & kSKATimeRampDown, 0u);
    // A finished ramp down leaves the clock paused, whereas a finished ramp up leaves it running
    // at full rate.
    EXPECT_TRUE(clock.flags & kSKATimePaused);
    tree.Shutdown(0);
}

TEST_F(BlenderTest, TheIdleLoopWandersBelowItsCentre) {
    TSKABlender tree;
    tree.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 0);
    tree.child[0] = Chan(0, 10);
    TSKATime clock;
    SKATime_Init(&clock);
    clock.idleCentre = 2.0f;
    clock.current = 2.0f;
    GetGamePlayerCoreShotInfo(0)->club = 3;
    // Five seconds of 60 Hz frames. The time may drop below the centre by up to the loop time but
    // never pass above it; the small tolerance only absorbs rounding.
    for (int i = 0; i < 300; ++i) {
        SKATime_Idle(nullptr, 0, &clock, &tree, 1.0f / 60.0f);
        EXPECT_LE(clock.current, 2.0f + 1e-5f);
        EXPECT_GE(clock.current, 2.0f - SWING_IDLE_LOOP_TIME - 1e-5f);
    }
    tree.Shutdown(0);
}

TEST_F(BlenderTest, AFaceChannelWritesItsTargetGroupsWeights) {
    anim::MorphClip m;
    m.targets = {{"g0", {{"a", 0.5f, 0.0f, 1.0f, {0, 128}}, {"b", 0.5f, 2.0f, 2.0f, {7}}}},
                 {"g1", {{"c", 0.5f, 0.0f, 1.0f, {64}}}}};
    ArenaBytes bytes(anim::WriteMorphClip(m));
    TMTAnimation* clip = MTA_LoadFromMem(bytes.p, bytes.size, nullptr);
    ASSERT_NE(clip, nullptr);
    TSKAChannel* ch = TSKAChannel::Create();
    ch->state = BlendState_New(kAnimType_Morph);
    ch->clip = clip;
    ch->start = 0.0f;
    ch->end = 1.0f;
    ch->clipEnd = 1.0f;
    auto* st = static_cast<TMorphState*>(ch->state);
    // Cleared first, so the masks checked below come from Update alone.
    for (TMorphState::Group& g : st->groups) g.changed = 0;
    ch->Update(nullptr, nullptr, 0.25f);  // halfway from frame 0 to frame 1
    // Bytes count in 256ths of the channel's range: 128 is 0.5, and halfway from 0 that is 0.25.
    // Channel b has equal limits, so its byte doesn't matter, and c holds its only frame, 64 /
    // 256.
    EXPECT_FLOAT_EQ(st->groups[0].weights[0], 0.25f);
    EXPECT_FLOAT_EQ(st->groups[0].weights[1], 2.0f);
    EXPECT_FLOAT_EQ(st->groups[1].weights[0], 0.25f);
    EXPECT_EQ(st->groups[0].changed, 0x3u);
    EXPECT_EQ(st->groups[1].changed, 0x1u);
    EXPECT_EQ(st->groups[2].changed, 0u);
    EXPECT_TRUE(ch->IsMTAInBlender(clip));
    ch->ClearChangedFlagForAllCurrentMTAs(0);
    EXPECT_EQ(st->groups[0].changed, 0x2u);
    // This channel hangs in no tree, so the test shuts it down and deletes it itself, before the
    // clip's bytes are given back.
    ch->Shutdown(0);
    delete ch;
}

TEST_F(BlenderTest, FaceStatesBlendTheirChangedWeights) {
    TMorphState* a = TMorphState::Create();
    TMorphState* b = TMorphState::Create();
    TMorphState* o = TMorphState::Create();
    a->Init();
    b->Init();
    o->Init();
    for (TMorphState* s : {a, b}) s->groups[1].changed = 0;
    a->groups[1].changed = 1u << 27;
    a->groups[1].weights[27] = 1.0f;
    b->groups[1].weights[27] = 3.0f;
    b->groups[1].weights[3] = 9.0f;
    o->groups[1].weights[3] = 5.0f;
    // Here the ratio is b's share, the other way round from CalcBlendRatio: 1 + 0.25 x (3 - 1) =
    // 1.5. Only a has bit 27 set, which is enough for both inputs' weights to be mixed. The blend
    // also uses up the inputs' changed bits.
    SKN_BlendMTAStates(0.25f, a, b, o);
    EXPECT_FLOAT_EQ(o->groups[1].weights[27], 1.5f);
    EXPECT_EQ(o->groups[1].weights[3], 5.0f);  // bit clear: untouched
    EXPECT_EQ(o->groups[1].changed, 1u << 27);
    EXPECT_EQ(a->groups[1].changed | b->groups[1].changed, 0u);
    delete a;
    delete b;
    delete o;
}

}  // namespace
