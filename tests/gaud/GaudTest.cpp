// The game audio over the real driver: stream contexts, the hole's life cycle, commentary and its queue,
// the soundtrack picker, bounces, crowd ducking and reactions, taunts, the first frame's wait for the
// camera, and the refusals of bad levels and records.
#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "anim/Skeleton.h"
#include "audio/Gaud.h"
#include "platform/base/Diag.h"
#include "platform/base/DiagTrace.h"
#include "character/Character.h"
#include "character/Emotion.h"
#include "frontend/UIChiron.h"
#include "hud/GameEffects.h"
#include "audio/GaudInternal.h"
#include "audio/GaudMusic.h"
#include "core/CircularBuffer.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/MaterialTypes.h"
#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tools/writers/TerrainWriter.h"

namespace {

// A stepped track of `steps` positions, each keying a patch.
AudioTrack Stepped(int steps) {
    AudioTrack t;
    t.flags = kTrkStepped;
    // Matches the bank number in SetUp's FeedBank(7, 4), so the two have to change together.
    t.instrument = 7;
    t.slots = 2;
    // Just the third field varies, taking the step index: Stepped(4) gives four commands holding
    // 0, 1, 2 and 3 there.
    for (int s = 0; s < steps; ++s) t.commands.push_back({0, 0, s, 0, 2, 0, 100});
    return t;
}
AudioTrack StreamTrack() {
    AudioTrack t;
    // The track carries no commands. It starts on request, and the requested number can be read
    // back with RequestOf.
    t.flags = kTrkStream | kTrkOnRequest | kTrkReportEnd;
    t.instrument = 0;
    return t;
}
AudioTemplate Tmpl(const char* name, std::vector<AudioTrack> tracks, int16_t kind = -1) {
    AudioTemplate t;
    t.name = name;
    t.kind = kind;
    // The track list was taken by value, so it can be moved into the template without touching the
    // caller's copy.
    t.tracks = std::move(tracks);
    return t;
}

// The bounce test points the ball at it and must clear that pointer again; the banner test borrows
// nothing but its address.
TGD_MaterialInfo gSurface;  // the ball's last collision material (a global: its address fits 32 bits)

// Each test starts in a round (mode 6) of type 0 with the hole initialised but no frame run. The
// commentary emitter already exists then, while the player's emitters appear once the audio is
// ready, so tests that use gPlrSnds call FirstFrame first.
class GaudTest : public DriverTest {
protected:
    void SetUp() override {
        DriverTest::SetUp();
        FeedBank(7, 4);
        // The taunt test reads track 7 of the camera emitter and steps 0 to 3 on it, so CAMERA
        // needs eight tracks of four steps.
        std::vector<AudioTrack> eight(8, Stepped(4));
        // The shapes carry meaning for the tests. BALL's first track has 30 steps so that a bounce
        // on surface 7 has a step 7 to go to, and the stream templates hold tracks that wait for a
        // request.
        FeedTemplates({
            Tmpl("MUSIC", {StreamTrack()}),
            Tmpl("COMMENTARY", {StreamTrack()}),
            Tmpl("ONESHOT_STREAM", {StreamTrack()}),
            Tmpl("AMBIENTSTREAMER", std::vector<AudioTrack>(5, StreamTrack())),
            Tmpl("CROWDS", std::vector<AudioTrack>(6, Stepped(2))),
            Tmpl("FLAG", {Stepped(1)}),
            Tmpl("SWING", {Stepped(2), Stepped(2), Stepped(1)}),
            Tmpl("BALL", {Stepped(30), Stepped(1), Stepped(1)}),
            Tmpl("CAMERA", eight),
        });
        // 5 is the top of the 0..5 range and gives a factor of 1, so the tests start with no
        // option lowering a submix.
        gg.options.sfxVolume = 5;
        gg.options.musicVolume = 5;
        gg.options.commentaryVolume = 5;
        gg.options.otherVolume = 5;
        // All three lists have their switch and their tracks on; a test that needs a narrower
        // choice turns entries off itself.
        for (int l = 0; l < 3; ++l) {
            gg.options.soundtrackContextOn[l] = 1;
            for (int t = 0; t < kSoundtrackTracks; ++t) gg.options.soundtrack[l][t] = 1;
        }
        gg.demo = 0;
        gg.pauseWord = 0;
        GM_ReplayPlayingFlag() = 0;
        // The game type and speed play are globals that an earlier test may have changed, and both
        // decide whether commentary plays.
        GameMgr()->CreateGameMode(0);
        if (CutawayMgr::ms_Singleton) CutawayMgr::ms_Singleton->SpeedPlay(0);
        gMasterInitDone = 0;
        gPaused = 0;
        gStmContext = kStmContextNone;
        gg.mode = 6;
        // Comes last because the hole's emitters are built from the templates, options and mode
        // set above.
        Gaud_InitHole();
    }
    void TearDown() override {
        // These globals outlive the fixture, so they go back to plain values before the base class
        // takes the driver down.
        GameMgr()->CreateGameMode(0);
        if (CutawayMgr::ms_Singleton) CutawayMgr::ms_Singleton->SpeedPlay(0);
        gg.mode = 5;
        DriverTest::TearDown();
    }
    // The first frame of the hole with the camera placed.
    void FirstFrame() {
        // Takes the camera off the square pose that Gaud_Monitor treats as not placed. Without it
        // the audio would become ready only at the hundredth call.
        camera.CameraMtx[1][1] = 0.5f;
        Gaud_Monitor();
        // A fatal assertion in a helper returns from the helper alone, so the calling test still
        // runs on after a failure here.
        ASSERT_EQ(gGameAudioReady, 1);
    }
    // Reads the raw request of one track, which is how a test learns which line was asked for and
    // not just that something plays.
    static int32_t RequestOf(uint8_t e, int t = 0) { return gAudInstances[e].requests[t]; }
    static uint8_t PendingStep(uint8_t e, int t) {
        // 255 stands both for no performance and for no pending step. Tests write 255 into
        // pendingStep before they trigger a sound, so a step left from an earlier trigger cannot
        // pass for a new one.
        TPerf_S* p = gAudInstances[e].perfs[t].get();
        return p ? p->seq.pendingStep : 255;
    }
};

TEST_F(GaudTest, TheStreamContextFollowsThePhaseTheTypeAndTheOptions) {
    // Each row sets all the inputs of SetStreamingContext afresh, so rows can be added or
    // reordered without one leaning on another.
    struct Case {
        const char* what;
        int32_t mode, type;
        uint8_t replay, music, sfx, list0, list1, list2, demo;
        int32_t context;
        int32_t list;  // -1: not checked
    } cases[] = {
        {"front end", 3, 0, 0, 4, 4, 1, 0, 1, 0, kStmContextMusic, 0},
        {"front end, list 0 off", 3, 0, 0, 4, 4, 0, 1, 1, 0, kStmContextNone, -1},
        {"round of type 0 plays list 1", 6, 0, 0, 4, 4, 1, 1, 1, 0, kStmContextMusic, 1},
        {"round of type 3 plays list 2", 6, 3, 0, 4, 4, 1, 1, 1, 0, kStmContextMusic, 2},
        {"list 1 off: ambience", 6, 0, 0, 4, 4, 1, 0, 1, 0, kStmContextAmbience, -1},
        {"the demo ignores the list switch", 6, 0, 0, 4, 4, 1, 0, 1, 1, kStmContextMusic, 1},
        {"music level 0: ambience", 6, 0, 0, 0, 4, 1, 1, 1, 0, kStmContextAmbience, -1},
        {"music and effects 0: none", 6, 0, 0, 0, 0, 1, 1, 1, 0, kStmContextNone, -1},
        {"replay type 10 while replaying", 6, 10, 1, 4, 4, 1, 1, 1, 0, kStmContextNone, -1},
        {"replay type 10 not replaying", 6, 10, 0, 4, 4, 1, 1, 1, 0, kStmContextMusic, 2},
        {"star challenge 28 is front-end-like", 6, 28, 0, 4, 4, 1, 0, 0, 0, kStmContextMusic, 0},
        {"club house", 15, 0, 0, 4, 4, 1, 0, 0, 0, kStmContextMusic, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        gg.mode = c.mode;
        GameMgr()->CreateGameMode(c.type);
        GM_ReplayPlayingFlag() = c.replay;
        gg.options.musicVolume = c.music;
        gg.options.sfxVolume = c.sfx;
        gg.options.soundtrackContextOn[0] = c.list0;
        gg.options.soundtrackContextOn[1] = c.list1;
        gg.options.soundtrackContextOn[2] = c.list2;
        gg.demo = c.demo;
        // Cleared for each row, so that a context found afterwards was chosen by this call and not
        // kept from the row before.
        gStmContext = kStmContextNone;
        SetStreamingContext();
        EXPECT_EQ(gStmContext, c.context);
        if (c.list >= 0) {
            EXPECT_EQ(gCurQVTunzlist, c.list);
        }
        // A context alone is not enough: the emitter that is to play in it must be alive as well.
        if (c.context == kStmContextMusic) {
            EXPECT_NE(Aud_Emitter(gMusicStmID), nullptr);
        }
        if (c.context == kStmContextAmbience) {
            EXPECT_NE(Aud_Emitter(gAmbStmID), nullptr);
        }
        // Checked in rows without music too. The level option counts in fifths, so 4 gives 0.8 of
        // the submix level and 0 gives silence.
        EXPECT_FLOAT_EQ(gSubmixAttns[kSubMixMusic], gSubmixLevels[kSubMixMusic] * 0.2f * c.music);
    }
}

TEST_F(GaudTest, ExitHoleSilencesAndDeletesInOrderAndLeavesNothingReady) {
    FirstFrame();
    // Copied now because Gaud_ExitHole resets the globals to kAudNoEmitter; the emitters can be
    // looked up afterwards only through these copies.
    const uint8_t comment = gCommentStmID, crowd = gCrowdRF_ID;
    // A line and a crowd track are started before the exit, so that finding them off or gone
    // afterwards shows the work of Gaud_ExitHole.
    Gaud_StartComment(0, 3, kCommentStopAndPlay);
    gaud::On(crowd, 0);
    Gaud_Cycle();
    ASSERT_TRUE(gaud::TrackOn(comment, 0));
    // Created after the set-up calls, so the first entry in the log belongs to the exit itself.
    GaudLog log;
    Gaud_ExitHole();
    EXPECT_EQ(log.Calls().front(), "Gaud_ExitHole");
    EXPECT_EQ(Aud_Emitter(comment), nullptr) << "the commentary emitter is deleted";
    EXPECT_NE(Aud_Emitter(crowd), nullptr) << "the crowd emitter stays, its tracks off";
    EXPECT_FALSE(gaud::TrackOn(crowd, 0));
    // The handles are forgotten even where the emitter lives on, as the crowd's does; the next
    // hole has to set them again.
    for (uint8_t h : {gMusicStmID, gCommentStmID, gOneShotStmID, gAmbStmID, gCrowdRF_ID, gFlagID, gPlrSnds[0].swing,
                      gPlrSnds[0].ball, gPlrSnds[0].cameraLeft, gPlrSnds[0].cameraRight})
        EXPECT_EQ(h, kAudNoEmitter);
    EXPECT_EQ(gGameAudioReady, 0);
    EXPECT_EQ(gbEnableStreaming, 0);
    EXPECT_EQ(gSubMixMutes, 0u);
    // The exit leaves the same fifteen-frame delay running that a stopped comment does, with no
    // line queued behind it.
    EXPECT_EQ(gQueuedCommentFrameDelay, 15) << "a line started right after waits";
    EXPECT_EQ(gQueuedCommentStart, 0);
}

// Bytes held by allocated blocks of an arena (the runs between even and odd boundaries).
uint64_t AllocatedBytes(const CircularBuffer_s* arena) {
    uint64_t n = 0;
    // Blocks are boundary pairs, and a last boundary without a partner is left out. With
    // boundaries 0, 100, 160, 200 and last = 3 the sum is 100 + 40 = 140.
    for (int32_t i = 0; i + 1 <= arena->last; i += 2) n += arena->boundaries[i + 1] - arena->boundaries[i];
    return n;
}

TEST_F(GaudTest, ExitOnceGivesBackTheStackAndTheHeapsAndRestoresTheLibrarySoTheAudioCanStartAgain) {
    // Both sessions end before the measurement, so whatever they give back is not credited to
    // Gaud_ExitOnce.
    Aud_ExitSession(1);
    Aud_ExitSession(0);
    CircularBuffer_s* arena = gMemManager_Buffers[0];
    ASSERT_NE(arena, nullptr);
    ASSERT_TRUE(Snd::System::IsInited());
    ASSERT_NE(gAudMemStack.base, nullptr);
    const uint64_t before = AllocatedBytes(arena);

    Gaud_ExitOnce();
    // The 140 KB stack and the wrapper's stream-buffer, sound and console-voice heaps.
    const uint64_t blocks = uint64_t{kAudMemStackBytes} + 262144 + 81920 + 1280;
    // The blocks are added to the later figure because subtracting them from an unsigned count
    // could wrap. The inequality leaves room for the exit to free more than the blocks named here.
    EXPECT_LE(AllocatedBytes(arena) + blocks, before);
    EXPECT_FALSE(Snd::System::IsInited());
    EXPECT_EQ(gAudMemStack.base, nullptr);
    EXPECT_EQ(gAudMemStack.recordCount, 0);
    EXPECT_EQ(gpStmFileHdr, nullptr);
    EXPECT_EQ(gSesStates, 0u);
    EXPECT_EQ(Aud_Emitter(0), nullptr);

    // A second start has to work from the cleared state, which would fail if the exit had left the
    // library half up.
    ASSERT_TRUE(Gaud_InitOnce());
    EXPECT_TRUE(Snd::System::IsInited());
    ASSERT_TRUE(Aud_InitSession(1, 0, 1, 0));
}

TEST_F(GaudTest, ACommentAfterAStopWaitsFifteenFramesAndANewerLineReplacesTheQueuedOne) {
    FirstFrame();
    // The stop is what starts the delay; both lines that follow are asked for while it runs.
    Gaud_StopComment();
    Gaud_StartComment(0, 4, kCommentAfterCurrent);
    // Arrives while the first line still waits. There is one queued place, so this line takes it
    // over.
    Gaud_StartComment(14, 9, kCommentStopAndPlay);
    // Cycles 1 to 14 must stay silent, and the fifteenth, after the loop, starts the line and
    // empties the queue.
    for (int f = 1; f < 15; ++f) {
        Gaud_Cycle();
        ASSERT_FALSE(gaud::TrackOn(gCommentStmID, 0)) << "frame " << f;
    }
    Gaud_Cycle();
    EXPECT_TRUE(gaud::TrackOn(gCommentStmID, 0));
    EXPECT_EQ(gQueuedCommentStart, 0);
    Gaud_StartComment(0, 1, kCommentAfterCurrent);  // no delay running: starts at once
    EXPECT_EQ(RequestOf(gCommentStmID), 1) << "mode 0, playlist 0, line 1";
}

TEST_F(GaudTest, CommentaryRulesOfSpeedPlayTheMiniTypesAndArcadeModes) {
    struct Case {
        const char* what;
        int32_t type;
        uint8_t speed;
        uint8_t playlist;
        // Compared with the state of the track right after the request, with no cycle in between,
        // so a line that was merely queued counts as not playing.
        bool plays;
    } cases[] = {
        {"ordinary line", 0, 0, 0, true},
        {"speed play drops playlist 0", 0, 1, 0, false},
        {"speed play keeps playlist 14", 0, 1, 14, true},
        {"speed play in the tutorial", 11, 1, 0, true},
        {"type 38", 38, 0, 14, false},
        {"type 40", 40, 0, 0, false},
        {"arcade mode (mini golf)", 36, 0, 14, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(GameMgr()->CreateGameMode(c.type), 1);
        CutawayMgr::ms_Singleton->SpeedPlay(c.speed);
        // Puts off the line an earlier row may have started and clears the delay. With a delay
        // still running, a permitted line would be queued and look like a refused one.
        gaud::Off(gCommentStmID, 0);
        Gaud_Cycle();
        gQueuedCommentFrameDelay = 0;
        Gaud_StartComment(c.playlist, 2, kCommentStopAndPlay);
        EXPECT_EQ(gaud::TrackOn(gCommentStmID, 0), c.plays);
    }
}

TEST_F(GaudTest, ThePickerRepeatsALoneTrackNeverOpensARoundWithTheLastAndAnswersNoneWhenNothingIsOn) {
    gCurQVTunzlist = 2;
    // One state serves all three parts of the test, so the picker must cope with its enabled set
    // changing under it.
    MusicTrackState s;
    for (int t = 0; t < kSoundtrackTracks; ++t) gg.options.soundtrack[2][t] = t == 6;
    // With one track enabled, the rule against repeating the last track has to give way, otherwise
    // there would be nothing to pick.
    for (int i = 0; i < 4; ++i) EXPECT_EQ(s.getNextTrackUserSelected(), 6);
    for (int t = 0; t < kSoundtrackTracks; ++t) gg.options.soundtrack[2][t] = t == 3 || t == 9 || t == 17;
    for (int round = 0; round < 10; ++round) {
        // Counted anew for each group of three picks. Three enabled tracks make a round of three,
        // so a track seen twice means another was skipped.
        int seen[kSoundtrackTracks] = {};
        for (int i = 0; i < 3; ++i) ++seen[s.getNextTrackUserSelected()];
        EXPECT_TRUE(seen[3] == 1 && seen[9] == 1 && seen[17] == 1) << "each enabled track once a round";
    }
    for (int t = 0; t < kSoundtrackTracks; ++t) gg.options.soundtrack[2][t] = 0;
    // -1 is the answer for an empty list; a caller has to test for it before using the result as a
    // track index.
    EXPECT_EQ(s.getNextTrackUserSelected(), -1);
}

TEST_F(GaudTest, ANewRoundOfTracksNeverOpensWithTheTrackJustPlayed) {
    gCurQVTunzlist = 2;
    // Two tracks are the smallest set that can break the rule. Each round is two picks, so 40
    // picks cross 19 round borders, and the sequence must alternate: 3, 9, 3, 9 or the reverse.
    for (int t = 0; t < kSoundtrackTracks; ++t) gg.options.soundtrack[2][t] = t == 3 || t == 9;
    MusicTrackState s;
    // -1 is also the picker's answer for no track, so an empty answer fails at the very first
    // pick.
    int last = -1;
    for (int i = 0; i < 40; ++i) {
        const int pick = s.getNextTrackUserSelected();
        EXPECT_NE(pick, last) << "pick " << i;
        last = pick;
    }
}

TEST_F(GaudTest, ABounceSoundsOnlyAFifthOfASecondAfterThePrevious) {
    FirstFrame();
    // The bounce uses this number as the step on the ball's first track, which is why the loop
    // below looks for a pending 7.
    gSurface.uiUnused48 = 7;
    GetGamePlayerCoreShotInfo(0)->ball.lastMaterial = &gSurface;
    GetGamePlayerCoreShotInfo(0)->ball.velocity[1] = 10.0f;
    const uint8_t ball = gPlrSnds[0].ball;
    // The waits add up: the bounces fall at 0, 100, 300, 450 and 700 ms. Those at 100 and 450 come
    // too soon after the one before; the wait of exactly 200 ms is long enough.
    struct Step {
        int ms;  // after the previous bounce
        bool sounds;
    } steps[] = {{0, true}, {100, false}, {200, true}, {150, false}, {250, true}};
    for (const Step& s : steps) {
        SCOPED_TRACE(s.ms);
        Clock_Step(OSMillisecondsToTicks(s.ms));
        // A step 7 still pending from an earlier bounce would make a silent one look as if it had
        // sounded.
        if (TPerf_S* p = gAudInstances[ball].perfs[0].get()) p->seq.pendingStep = 255;
        Gaud_BallBounce(0);
        EXPECT_EQ(PendingStep(ball, 0) == 7, s.sounds);
    }
    // The ball's record outlasts this test, so it must not go on pointing at the test's surface.
    GetGamePlayerCoreShotInfo(0)->ball.lastMaterial = nullptr;
}

TEST_F(GaudTest, EachBallBounceIsATraceThatTheVerboseLogLeavesOut) {
    FirstFrame();
    std::vector<std::string> lines;
    // A lambda without captures converts to the plain function pointer wanted here, so the list
    // travels through the context pointer. It must stay alive until the capture is removed.
    Diag_SetCapture([](const char* line, void* ctx) { static_cast<std::vector<std::string>*>(ctx)->push_back(line); },
                    &lines);
    const bool verbose = Diag_IsVerbose(), trace = Diag_IsTrace();
    // Counts over all lines captured so far, so the second check expects a total of 1 and relies
    // on the first bounce having added none.
    auto bounces = [&] {
        int n = 0;
        for (const std::string& l : lines) n += l.find("Gaud_BallBounce") != std::string::npos;
        return n;
    };
    Diag_SetVerbose(true);
    Diag_SetTrace(false);
    Gaud_BallBounce(0);
    EXPECT_EQ(bounces(), 0) << "a verbose log without traces";
    Diag_SetTrace(true);
    Gaud_BallBounce(0);
    EXPECT_EQ(bounces(), 1) << "with traces on";
    // The capture goes before the local list does, and the two log flags return to the values they
    // had on entry.
    Diag_SetCapture(nullptr, nullptr);
    Diag_SetVerbose(verbose);
    Diag_SetTrace(trace);
}

TEST_F(GaudTest, CommentaryDucksTheCrowdToSixTenthsOverTwentySevenFramesAndBack) {
    FirstFrame();
    // The undisturbed crowd level, taken before the commentary starts. Both the ducked level and
    // the return are measured against it.
    const float full = gSubmixLevels[kSubMixCrowd] * Gaud_SfxFactor();
    Gaud_InitCrowdReactionSound(3, 0);
    ASSERT_EQ(gCurCrowdReaction, 3);
    gaud::On(gCommentStmID, 0);
    for (int f = 0; f < 26; ++f) Gaud_Monitor();
    // The small margin keeps a rounding error at the target from passing as a ramp that is still
    // under way.
    EXPECT_GT(gSubmixAttns[kSubMixCrowd], full * 0.6f + 1e-4f) << "not there after 26 frames";
    Gaud_Monitor();
    EXPECT_NEAR(gSubmixAttns[kSubMixCrowd], full * 0.6f, 1e-6f);
    gaud::Off(gCommentStmID, 0);
    // The commentary track must be off before the first of the 27 return frames is counted.
    gaud::Flush();
    for (int f = 0; f < 27; ++f) Gaud_Monitor();
    EXPECT_FLOAT_EQ(gSubmixAttns[kSubMixCrowd], full);
    EXPECT_EQ(gDuckingForComment, 0);
}

TEST_F(GaudTest, AReactionDuringASpecialMeterMomentPlaysAtItsEnd) {
    FirstFrame();
    Gaud_InitTorrex(0, 1);
    ASSERT_EQ(gTXOn, 1);
    // The upper sixteen submix bits are muted while the moment lasts, and the exit has to clear
    // them all.
    EXPECT_EQ(gSubMixMutes, 0xFFFF0000u);
    // With gTXOn set the reaction goes to the queue and the current one stays at -1.
    // Gaud_ExitTorrex then moves 9 from queued to current and switches the crowd track on.
    Gaud_InitCrowdReactionSound(9, 0);
    EXPECT_EQ(gQueuedCrowdReaction, 9);
    EXPECT_EQ(gCurCrowdReaction, -1);
    Gaud_ExitTorrex(0);
    EXPECT_EQ(gTXOn, 0);
    EXPECT_EQ(gSubMixMutes, 0u);
    EXPECT_EQ(gCurCrowdReaction, 9);
    EXPECT_EQ(gQueuedCrowdReaction, -1);
    EXPECT_TRUE(gaud::TrackOn(gCrowdRF_ID, 0));
}

TEST_F(GaudTest, TauntKindsAreDebouncedApart) {
    FirstFrame();
    const uint8_t cam = gPlrSnds[0].cameraLeft;
    // Clears the pending step, taunts, and reports whether the step of that same number was set.
    // This works for kinds 0 to 3, where kind and step are equal.
    auto fired = [&](int kind) {
        if (TPerf_S* p = gAudInstances[cam].perfs[7].get()) p->seq.pendingStep = 255;
        Gaud_Taunt(kind, 0, 1.0f);
        return PendingStep(cam, 7) == kind;
    };
    EXPECT_TRUE(fired(1));
    EXPECT_FALSE(fired(1)) << "the same kind within 50 frames";
    EXPECT_TRUE(fired(2)) << "another kind has its own debounce";
    // The debounce runs on this counter, so adding 50 ends the wait without running any frames.
    gg.sixteenthFrames[1] += 50;
    EXPECT_TRUE(fired(1));
    // A kind beyond 3 steps the sound of kind 0 but keeps its own debounce.
    gg.sixteenthFrames[1] += 50;
    EXPECT_TRUE(fired(0));
    // fired cannot be used here, since kind 5 sets step 0 and the helper would look for 5. Kind 0
    // has just sounded, so a shared debounce would leave 255.
    if (TPerf_S* p = gAudInstances[cam].perfs[7].get()) p->seq.pendingStep = 255;
    Gaud_Taunt(5, 0, 1.0f);
    EXPECT_EQ(PendingStep(cam, 7), 0) << "kind 5 is not held back by kind 0";
    if (TPerf_S* p = gAudInstances[cam].perfs[7].get()) p->seq.pendingStep = 255;
    Gaud_Taunt(5, 0, 1.0f);
    EXPECT_EQ(PendingStep(cam, 7), 255) << "kind 5 again within 50 frames";
}

TEST_F(GaudTest, TheFirstFrameWaitsForTheCameraAtMostAHundredFrames) {
    DiagCapture diag;
    // No camera is placed, so 99 calls pass with nothing ready. The hundredth gives up the wait
    // and must also report it.
    for (int f = 0; f < 99; ++f) Gaud_Monitor();
    EXPECT_EQ(gGameAudioReady, 0) << "the camera is still square to the axes";
    EXPECT_EQ(gPlrSnds[0].ball, kAudNoEmitter);
    Gaud_Monitor();
    EXPECT_EQ(gGameAudioReady, 1) << "a camera placed level and square gives up the wait";
    EXPECT_TRUE(diag.contains("unplaced"));
    EXPECT_NE(gPlrSnds[0].ball, kAudNoEmitter);
}

TEST_F(GaudTest, APlacedCameraStartsTheHoleAtOnceWithTheFlagAndThePlayersEmitters) {
    FirstFrame();
    EXPECT_NE(gFlagID, kAudNoEmitter);
    EXPECT_NE(gPlrSnds[0].swing, kAudNoEmitter);
    EXPECT_NE(gPlrSnds[0].cameraRight, kAudNoEmitter);
    EXPECT_EQ(gbEnableStreaming, 1);
}

TEST_F(GaudTest, BadLevelsAndRecordsAreRefused) {
    DiagCapture diag;
    gg.options.sfxVolume = 9;
    // A level above the range is held at the top, so 9 counts as 5 and gives 5 * 0.2 = 1.
    EXPECT_FLOAT_EQ(Gaud_SfxFactor(), 1.0f);
    gg.options.musicVolume = 0xFE;  // -2 as a signed byte
    // Read as signed the level is -2 and is held at 0; read as unsigned, 254 would have come out
    // at full volume.
    EXPECT_FLOAT_EQ(Gaud_MusicFactor(), 0.0f);
    EXPECT_TRUE(diag.contains("outside 0..5"));

    // A sound actor too short to hold its template id.
    const std::vector<uint8_t> actor = writers::WriteActorChunkData(4, 9, 1.0f, 2.0f, 3.0f, 0);
    TStreamData* chunk = MakeChunk("Cact", 4, actor);
    Gaud_ActorDownloadCallback(chunk, 1);
    EXPECT_TRUE(diag.contains("too short"));
    SM_FreeChunk(chunk);

    // A sound actor naming a missing template.
    std::vector<uint8_t> longer = actor;
    // Byte 7 is set to 8 + 25 + 4 = 37 to take in the four id bytes appended next, so the actor
    // gets past the length check and reaches the template lookup.
    longer[7] = 8 + 25 + 4;
    // The bytes go in with the highest first, which gives the id 0x12345678 that the message must
    // name.
    for (uint8_t b : {0x12, 0x34, 0x56, 0x78}) longer.push_back(b);
    chunk = MakeChunk("Cact", 4, longer);
    Gaud_ActorDownloadCallback(chunk, 1);
    EXPECT_TRUE(diag.contains("no emitter tmpl ID 0x12345678"));
    SM_FreeChunk(chunk);

    // An index outside the styles gives an empty string and not null, so a caller can use the
    // result as text.
    EXPECT_STREQ(TalkyManager::GetVoiceStyleName(5), "");
    EXPECT_STREQ(TalkyManager::GetVoiceStyleName(-1), "");
}

TEST_F(GaudTest, OnlyTheTwentyThreeTracksSetTheBanner) {
    gg.mode = 3;
    gbEnableStreaming = 1;
    gpStmFileHdr = reinterpret_cast<TStmFileHdr_S*>(&gSurface);  // present; its contents are not read here
    FrontEndMovieLog movie;
    gUIChiron.setStrings("", "", "");
    gUIChiron.mState = ZifScreenSubscriber::kOpen;
    Gaud_StartMusicInFrontEndOptions(30, 1);
    // The single space is the fixed lead of the line with no text after it.
    EXPECT_STREQ(gUIChiron.m_artistLine, " ") << "track 30 has no texts";
    // Set open again so that the second start meets the banner in the same state as the first.
    gUIChiron.mState = ZifScreenSubscriber::kOpen;
    Gaud_StartMusicInFrontEndOptions(4, 1);
    // The track index counts from 0 and the text names from 1, so track 4 shows song05 and
    // artist05. The title is put in quotes, the artist is not.
    EXPECT_STREQ(gUIChiron.m_titleLine, " \"UI_qvtunz_song05\"");
    EXPECT_STREQ(gUIChiron.m_artistLine, " UI_qvtunz_artist05");
    // The banner and the header pointer are globals. The pointer must be cleared because it holds
    // the address of a surface record, not of a real stream header.
    gUIChiron.mSequence.ClearSequence();
    gUIChiron.mState = ZifScreenSubscriber::kClosed;
    gpStmFileHdr = nullptr;
}

}  // namespace

// The SWING emitter follows the club bone of the golfer's posed skeleton, else the shot's start position.
TEST(GaudClubBone, TheSwingPlaysAtTheClubBoneOfTheGolfersSkeleton) {
    // There is no fixture here, so the test saves the bone map, character and shot itself. The
    // checks are all EXPECT, which do not return early, so the restoring lines at the end are
    // reached.
    int32_t savedMap[kNumReferencedBones];
    std::copy(std::begin(gBoneIDMap2SkelIndex), std::end(gBoneIDMap2SkelIndex), savedMap);
    GamePlayer* gp = GetGamePlayer(1);
    TCharacter* savedCharacter = gp->character;
    const CoreShotInfo_t savedShot = gp->shot;
    // Values unlike the bone's position and unlike zero, so each of the three possible answers can
    // be told apart.
    gp->shot.startPosition[0] = 7.0f;
    gp->shot.startPosition[1] = 8.0f;
    gp->shot.startPosition[2] = 9.0f;

    auto golfer = std::make_unique<TCharacter>();
    auto skel = std::make_unique<TSkeleton>();
    float matrices[2][4][4] = {};
    // The position is read from the fourth row of the bone's matrix, and the map sends the driver
    // bone to matrix 1.
    matrices[1][3][0] = 1.5f;
    matrices[1][3][1] = 2.5f;
    matrices[1][3][2] = -3.5f;
    skel->numBones = 2;
    gBoneIDMap2SkelIndex[IG_driver] = 1;
    golfer->skeleton = skel.get();
    gp->character = golfer.get();

    float at[3];
    gaud::ClubBonePosition(1, at);
    // The skeleton has bones but its matrices pointer is still null, so the shot's start position
    // is used.
    EXPECT_EQ((std::vector<float>{at[0], at[1], at[2]}), (std::vector<float>{7.0f, 8.0f, 9.0f}))
        << "a skeleton not posed yet";
    skel->matrices = matrices;
    gaud::ClubBonePosition(1, at);
    EXPECT_EQ((std::vector<float>{at[0], at[1], at[2]}), (std::vector<float>{1.5f, 2.5f, -3.5f}));
    // The skeleton has 2 bones, so index 5 would read past the matrices; the answer falls back to
    // the start position.
    gBoneIDMap2SkelIndex[IG_driver] = 5;  // past the skeleton's bones
    gaud::ClubBonePosition(1, at);
    EXPECT_EQ(at[0], 7.0f);
    gaud::ClubBonePosition(4, at);
    EXPECT_EQ((std::vector<float>{at[0], at[1], at[2]}), (std::vector<float>{0.0f, 0.0f, 0.0f})) << "no player 4";

    // The matrices, skeleton and golfer are local to this test, so the links to them are cut
    // before they are destroyed.
    skel->matrices = nullptr;
    gp->character = savedCharacter;
    gp->shot = savedShot;
    std::copy(std::begin(savedMap), std::end(savedMap), gBoneIDMap2SkelIndex);
}

