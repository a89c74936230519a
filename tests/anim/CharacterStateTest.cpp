// The character animation states on a test character: requests and follow-ups, the wind check, the
// fidget cycle, the tap-in and tied facial clip, the blend info of each timing code and the clip tags.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "ai/Event.h"
#include "anim/CharacterState.h"
#include "anim/SKALib.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "core/Quat.h"
#include "course/TerrainGameData.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace {

std::vector<std::pair<int32_t, int32_t>> gEvents;  // (event, value)
void Watch(PlayerNumber_t, EVENTID_e id, const float*, EVENTVALUE_e value) { gEvents.push_back({id, value}); }

struct LoadedClip {
    ArenaBytes bytes;
    TSkeletonAnimation* clip;
    explicit LoadedClip(const anim::Clip& c) : bytes(anim::WriteClip(c)) {
        clip = SKA_LoadFromMem(bytes.p, bytes.size, nullptr, 16);
    }
};

anim::Clip GolferClip(const char* name) {
    for (const auto& [n, c] : anim::GolferClips())
        if (n == name) return c;
    return {};
}

class CharacterStateTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        static GamePlayerManager* own = GamePlayerMgr() ? nullptr : new GamePlayerManager();
        (void)own;
        savedMode = gg.mode;
        gg.mode = 6;
        gEvents.clear();
        gEventWatcher = &Watch;
        shot = GetGamePlayerCoreShotInfo(0);
        shot->ball.lie = 1;
        shot->club = 3;
    }
    void TearDown() override {
        gEventWatcher = nullptr;
        gg.mode = savedMode;
    }
    // Requests a state and runs the update once.
    void Go(int32_t state) {
        CharacterState_SetSKAState(ch.c, state);
        CharacterState_UpdateSKAState(ch.c);
    }
    bool Raised(int32_t id) const {
        for (const auto& e : gEvents)
            if (e.first == id) return true;
        return false;
    }
    // The arenas come first: the test character below is made before SetUp runs.
    bool arenas = (AnimSetUpOnce(), true);
    TestCharacter ch;
    CoreShotInfo_t* shot = nullptr;
    int32_t savedMode = 0;
};

TEST_F(CharacterStateTest, RequestsBecomeCurrentOnUpdate) {
    TCharacter* c = ch.c;
    CharacterState_SetSKAState(c, kCharAnimState_BallDrop);
    EXPECT_EQ(CharacterState_GetTargetSKAState(c), kCharAnimState_BallDrop);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), 0);
    CharacterState_UpdateSKAState(c);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_BallDrop);  // no library: at once
    EXPECT_EQ(c->lastBodyLibState, kSKAState_BallDrop);
    EXPECT_EQ(c->animStateWords[0] & 1, 0);
    // The same state again, and state 14, change nothing.
    c->bodyTime.flags = 3;
    CharacterState_SetSKAState(c, kCharAnimState_BallDrop);
    CharacterState_SetSKAState(c, 14);
    EXPECT_EQ(c->animStateWords[0] & 1, 0);
    EXPECT_EQ(c->bodyTime.flags, 3u);
    // Leaving the follow-through puts the clip rate back to 1.
    Go(kCharAnimState_FollowThrough);
    c->bodyTime.speed = 0.3f;
    CharacterState_SetSKAState(c, kCharAnimState_ShotReaction);
    EXPECT_EQ(c->bodyTime.speed, 1.0f);
    CharacterState_ResetSKAState(c);
    EXPECT_EQ(CharacterState_GetTargetSKAState(c), 0);
    CharacterState_ResetSKAState(nullptr);
    CharacterState_SetSKAState(nullptr, 2);
}

// A fidget clip shorter than the fidget's 0.6 s lead has its follow-up due as soon as it starts: the
// follow-up still restarts the fidget on its own, but a state asked for meanwhile wins over it.
TEST_F(CharacterStateTest, ARequestWinsOverADueFollowUp) {
    LoadedClip idle(GolferClip("idle"));
    ASSERT_NE(idle.clip, nullptr);
    ASSERT_LT(idle.clip->length, 0.6f);
    TCharacter* c = ch.c;
    // The clip plays as a fidget does: from now, with the fidget follow-up 0.6 s before its end.
    c->reactionClip = idle.clip;
    auto playFidget = [&] {
        CharacterState_ResetSKAState(c);
        CharacterState_AddSKABlendData(c, 1, kSKAState_ShotReaction, kSKATime_Current, kSKATime_ClipStart,
                                       kSKATime_AfterChannels, 0.0f, &SKABlend_Linear, 1, kCharAnimState_Fidget,
                                       kSKATime_AfterChannels, nullptr);
        c->bodyTime.ownerValue -= 0.6f;
        c->animStateWords[1] = c->animStateWords[2] = kCharAnimState_Fidget;
    };
    playFidget();
    ASSERT_EQ(c->bodyTime.ownerWord, kCharAnimState_Fidget);
    ASSERT_GE(c->bodyTime.current, c->bodyTime.ownerValue);
    // Alone, the due follow-up is taken.
    c->animStateWords[2] = kCharAnimState_PreHit;
    CharacterState_UpdateSKAState(c);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Fidget);
    // With a request pending, the request is taken and the follow-up dropped.
    playFidget();
    Go(kCharAnimState_Swing);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Swing);
    EXPECT_EQ(CharacterState_GetTargetSKAState(c), kCharAnimState_Swing);
    CharacterState_UpdateSKAState(c);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_Swing);
}

TEST_F(CharacterStateTest, PreHitTurnsIntoAWindCheckAboutOneTimeInTen) {
    shot->ball.lie = 0;
    shot->club = 0;
    for (int32_t gender : {0, 1}) {
        ch->gender = gender;
        Misc_SetSeedFunc(RANDOM_CORE, 1234);
        int checks = 0;
        for (int i = 0; i < 1000; ++i) {
            CharacterState_ResetSKAState(ch.c);
            Go(kCharAnimState_PreHit);
            checks += ch->lastBodyLibState == kSKAState_CheckWind;
        }
        if (gender == 0) {
            EXPECT_GT(checks, 60);
            EXPECT_LT(checks, 140);
        } else {
            EXPECT_EQ(checks, 0);
        }
    }
    // Not with a used ball, nor with an iron.
    ch->gender = 0;
    for (auto [lie, club] : {std::pair{1, 0}, std::pair{0, 7}}) {
        shot->ball.lie = lie;
        shot->club = club;
        int checks = 0;
        for (int i = 0; i < 300; ++i) {
            CharacterState_ResetSKAState(ch.c);
            Go(kCharAnimState_PreHit);
            checks += ch->lastBodyLibState == kSKAState_CheckWind;
        }
        EXPECT_EQ(checks, 0);
    }
}

TEST_F(CharacterStateTest, FidgetCycleGivesEightToTenAmbientsBeforeIdle) {
    std::vector<int> seen;
    for (int32_t seed = 1; seed <= 30; ++seed) {
        Misc_SetSeedFunc(RANDOM_ANIM, seed);
        ch->animStateWords[2] = 0;
        int ambient = 0;
        int32_t lib = CharacterState_UpdateFidgetState(ch.c);
        ch->animStateWords[2] = kCharAnimState_Fidget;
        while (lib == kSKAState_Fidget_Ambient && ambient < 50) {
            ++ambient;
            lib = CharacterState_UpdateFidgetState(ch.c);
        }
        EXPECT_EQ(lib, kSKAState_Fidget_Idle);
        EXPECT_GE(ambient, 8);
        EXPECT_LE(ambient, 10);
        seen.push_back(ambient);
        // Without an inactivity fidget in a library, the cycle starts over.
        EXPECT_EQ(CharacterState_UpdateFidgetState(ch.c), kSKAState_Fidget_Ambient);
        EXPECT_GE(ch->fidgetCounter, 8);
    }
    EXPECT_NE(std::find(seen.begin(), seen.end(), 8), seen.end());
    EXPECT_NE(std::find(seen.begin(), seen.end(), 10), seen.end());
    // Outside a hole only ambient fidgets play.
    gg.mode = 10;
    ch->fidgetCounter = 1;
    EXPECT_EQ(CharacterState_UpdateFidgetState(ch.c), kSKAState_Fidget_Ambient);
}

TEST_F(CharacterStateTest, TapInEndsInSwingDoneAndItsFaceClipHandsOver) {
    LoadedClip swing(GolferClip("swing"));  // carries a morph clip
    ASSERT_NE(swing.clip, nullptr);
    ASSERT_TRUE(swing.clip->morph);
    TCharacter* c = ch.c;
    c->tapInClip = swing.clip;
    Go(kCharAnimState_TapIn);
    EXPECT_EQ(c->lastBodyLibState, kSKAState_PuttTap);
    EXPECT_TRUE(Raised(EVENTID_NewAnimationPlayed));
    EXPECT_EQ(c->bodyTime.ownerWord, kCharAnimState_SwingDone);
    EXPECT_FLOAT_EQ(c->bodyTime.ownerValue, swing.clip->length);
    EXPECT_EQ(std::strncmp(c->lastBodyClipName, swing.clip->name, 16), 0);
    // The tied facial clip plays: face state 4, then 5 when it ends, with the emotion event.
    EXPECT_EQ(c->morphAnimState[2], kCharFaceState_Tied);
    EXPECT_EQ(c->faceTime.ownerWord, kCharFaceState_TiedEnded);
    c->faceTime.current = c->faceTime.ownerValue;
    CharacterState_UpdateMTAState(c);
    EXPECT_EQ(c->morphAnimState[2], kCharFaceState_TiedEnded);
    EXPECT_EQ(c->morphAnimState[0] & 1, 1);  // left pending for the event's handler
    EXPECT_TRUE(Raised(EVENTID_PlayerEmotionUpdated));
    // The clip's end leads to state 9 and the swing-done event.
    gEvents.clear();
    c->bodyTime.current = c->bodyTime.ownerValue;
    CharacterState_UpdateSKAState(c);
    EXPECT_EQ(CharacterState_GetCurrentSKAState(c), kCharAnimState_SwingDone);
    EXPECT_TRUE(Raised(EVENTID_SwingDone));
    // The kept reaction clip is reused by every later reaction request.
    c->reactionClip = swing.clip;
    Go(kCharAnimState_ShotReaction);
    EXPECT_EQ(c->reactionClip, swing.clip);
    EXPECT_EQ(std::strncmp(c->lastBodyClipName, swing.clip->name, 16), 0);
    // A clip being unloaded leaves no kept pointer behind.
    c->swingClip = swing.clip;
    c->ReleaseReferencesTo(swing.clip);
    EXPECT_EQ(c->reactionClip, nullptr);
    EXPECT_EQ(c->tapInClip, nullptr);
    EXPECT_EQ(c->swingClip, nullptr);
}

TEST_F(CharacterStateTest, BlendInfoOfEachTimingCode) {
    LoadedClip swing(GolferClip("swing"));
    LoadedClip idle(GolferClip("idle"));
    ASSERT_NE(swing.clip, nullptr);
    ASSERT_NE(idle.clip, nullptr);
    TCharacter* c = ch.c;
    c->bodyTime.current = 2.0f;
    const float len = swing.clip->length;
    // The sample swing's keys are 0.6 s apart (address, top, impact at 1.2 s, finish): its swing profile runs
    // from address to the top (0 to 0.6 s), and the swing's release lies halfway from the top to impact.
    const struct {
        TSkeletonAnimation* clip;
        float start, end, now, blend;
        float clipStart, clipEnd, hold, windowStart;
    } cases[] = {
        {swing.clip, kSKATime_ClipStart, kSKATime_AfterChannels, kSKATime_AfterChannels, 0.0f, 0.0f, len, len, 0.0f},
        {swing.clip, kSKATime_ClipStart, kSKATime_AfterChannels, kSKATime_Current, 0.25f, 0.0f, len, len, 2.25f},
        {swing.clip, kSKATime_ProfileStart, kSKATime_ProfileEnd, 1.0f, 0.0f, 0.0f, 0.6f, 0.6f, 1.0f},
        {swing.clip, kSKATime_SwingRelease, kSKATime_AfterChannels, 0.0f, 0.0f, 0.9f, len, len, 0.0f},
        {swing.clip, kSKATime_ClipStart, kSKATime_SwingRelease, 0.0f, 0.0f, 0.0f, 0.00001f, 0.00001f, 0.0f},
        {idle.clip, kSKATime_ProfileStart, kSKATime_ProfileEnd, 0.0f, 0.0f, 0.0f, idle.clip->length, idle.clip->length, 0.0f},
    };
    for (const auto& k : cases) {
        TSKABlendInfo info{};
        const float span = SKABlend_CalculateBlendInfo(c, k.clip, k.start, k.end, k.now, k.blend, &info);
        EXPECT_NEAR(info.clipStart, k.clipStart, 1e-5f) << k.start;
        EXPECT_NEAR(info.clipEnd, k.clipEnd, 1e-5f) << k.end;
        EXPECT_NEAR(info.holdTime, k.hold, 1e-5f);
        EXPECT_NEAR(info.windowStart, k.windowStart, 1e-5f);
        EXPECT_NEAR(span, info.clipEnd - info.clipStart, 1e-5f);
        EXPECT_EQ(info.blendDuration, k.blend);
    }
    // The swing clip's rest: hold at the impact tag, the body time clamped to it.
    TSKABlendInfo info{};
    SKABlend_CalculateBlendInfo(c, swing.clip, kSKATime_SwingClip, kSKATime_AfterChannels, 0.0f, 0.0f, &info);
    EXPECT_FLOAT_EQ(info.holdTime, 1.2f);
    EXPECT_FLOAT_EQ(c->bodyTime.current, 1.2f);
    EXPECT_FLOAT_EQ(info.clipEnd, len);
}

TEST_F(CharacterStateTest, ClipTagsFillTheSlotsAndHighTypesAreRefused) {
    anim::Clip clip = GolferClip("idle");
    clip.tags = {{3, 0.5f}, {7, 0.2f}, {25, 0.1f}, {26, 0.3f}, {300, 0.4f}};
    LoadedClip l(clip);
    ASSERT_NE(l.clip, nullptr);
    ch->reactionClip = l.clip;
    DiagCapture diag;
    Go(kCharAnimState_ShotReaction);
    EXPECT_EQ(ch->tags[3].active, 1u);
    EXPECT_FLOAT_EQ(ch->tags[3].time, 0.5f);
    EXPECT_EQ(ch->tags[7].active, 0u);  // types 5 to 14 are not recorded
    EXPECT_EQ(ch->tags[25].active, 1u);
    EXPECT_TRUE(diag.contains("tag of type 26"));
    EXPECT_TRUE(diag.contains("tag of type 300"));
    // Without a library emotion nothing is added.
    ch->animEmotion = -1;
    ch->lastBodyLibState = -5;
    Go(kCharAnimState_BallDrop);
    EXPECT_EQ(ch->lastBodyLibState, -5);
}

}  // namespace

namespace {

// The putt clip turns the root so that it stands on the ground under it: its up axis becomes the ground
// normal and its facing keeps its heading, tilted into the slope. Another clip clears the mark and leaves
// the root alone, and without terrain the putt clip changes nothing.
TEST_F(CharacterStateTest, ThePuttClipStandsTheGolferOnTheSlope) {
    std::vector<TGD_MaterialInfo> table;
    terrain_fixture::SetMaterials(table, {{2, 1, 0.5f}});
    Ter_gTerrainGameDataMgr.spTerrain = nullptr;
    std::vector<float> heights(121);
    for (int r = 0; r <= 10; ++r)
        for (int i = 0; i <= 10; ++i) heights[r * 11 + i] = 0.5f * (-50.0f + 10.0f * float(i));  // rises along x
    ASSERT_NE(terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdGrid(10, 10, -50.0f, -50.0f, 10.0f, heights,
                                                                                 std::vector<uint8_t>(100, 0)))),
              nullptr);
    TCharacter* c = ch.c;
    c->skeleton = LoadGolfer();
    ASSERT_NE(c->skeleton, nullptr);
    TBone& root = c->skeleton->bones[0];
    const float at[4] = {2.0f, 1.05f, 3.0f, 1.0f};  // a little above the slope (height 1 at x = 2)
    std::memcpy(root.localTrans, at, sizeof at);
    const float headings[] = {0.0f, 0.7f, 2.0f};
    anim::Clip putt = GolferClip("idle");
    putt.name = "gplptt12";
    LoadedClip puttClip(putt);
    LoadedClip idle(GolferClip("idle"));
    ASSERT_NE(puttClip.clip, nullptr);
    ASSERT_NE(idle.clip, nullptr);
    const float len = std::sqrt(1.25f);
    const float normal[3] = {-0.5f / len, 1.0f / len, 0.0f};
    auto play = [&](TSkeletonAnimation* clip) {
        c->reactionClip = clip;
        CharacterState_AddSKABlendData(c, 1, kSKAState_ShotReaction, kSKATime_Current, kSKATime_ClipStart,
                                       kSKATime_AfterChannels, 0.0f, &SKABlend_Linear, 1, 0, kSKATime_AfterChannels,
                                       nullptr);
    };
    for (float heading : headings) {
        SCOPED_TRACE(heading);
        Quat_EulerAngles(0.0f, heading, 0.0f, root.localRot);
        float before[4][4];
        Quat_QuatToMatrix(root.localRot, before);
        play(puttClip.clip);
        EXPECT_EQ(c->flags & 0x8000u, 0x8000u);
        float m[4][4];
        Quat_QuatToMatrix(root.localRot, m);
        for (int k = 0; k < 3; ++k) EXPECT_NEAR(m[1][k], normal[k], 1e-4f) << "up axis " << k;
        // The facing lies in the slope and keeps its heading.
        EXPECT_NEAR(m[0][0] * normal[0] + m[0][1] * normal[1] + m[0][2] * normal[2], 0.0f, 1e-4f);
        EXPECT_NEAR(m[0][0] * before[0][2] - m[0][2] * before[0][0], 0.0f, 1e-4f);
        EXPECT_GT(m[0][0] * before[0][0] + m[0][2] * before[0][2], 0.0f);
        // Any other clip clears the mark and keeps the root as it is.
        float q[4];
        std::memcpy(q, root.localRot, sizeof q);
        play(idle.clip);
        EXPECT_EQ(c->flags & 0x8000u, 0u);
        for (int k = 0; k < 4; ++k) EXPECT_EQ(root.localRot[k], q[k]);
    }
    terrain_fixture::Release();
    terrain_fixture::ClearMaterials();
    Quat_EulerAngles(0.0f, 0.5f, 0.0f, root.localRot);
    float q[4];
    std::memcpy(q, root.localRot, sizeof q);
    play(puttClip.clip);
    EXPECT_EQ(c->flags & 0x8000u, 0u) << "no terrain";
    for (int k = 0; k < 4; ++k) EXPECT_EQ(root.localRot[k], q[k]);
    c->reactionClip = nullptr;
    CharacterState_ResetSKAState(c);
    c->bodyBlender.ResetBlender(kAnimType_Skeleton, &SKABlend_Linear, 1);
    SKEL_Free(c->skeleton);
    c->skeleton = nullptr;
}

}  // namespace
