// Emitters: the pool and its limit, kind chains, positions per view, distance, direction, Doppler and
// the attenuation curve, and the per-frame start and stop decision of a track.
#include <cmath>

#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Emitters = DriverTest;

// Checks emitters from the handle pool up to the choice to start or stop a track. Most tests feed
// a template, add an emitter by the hash of its name, place it, run a frame and read the instance
// or its performance, where a null performance means the track is not running. Templates are named
// in upper case and looked up in lower case, so the lookup has to ignore case. The distance curve
// and the decision table are tested by calling the driver's functions directly, without running
// frames.
AudioTemplate Tmpl3D(const char* name, uint8_t flags = 0x1) {
    AudioTemplate t;
    t.name = name;
    t.flags = flags;
    t.maxDistance = 100.0f;
    AudioTrack tr;
    // No test here feeds an instrument with this id, so the tests look at performances and
    // instance values, not at sound.
    tr.instrument = 0xDEADBEEFu;
    tr.commands = {{0, 0, 0, 600, 1, 0, 0}};  // waits ten seconds, then ends
    t.tracks.push_back(tr);
    return t;
}

TEST_F(Emitters, ThePoolHandsOutAtMost255HandlesAndNeverTheNoneHandle) {
    std::vector<uint8_t> handles;
    for (int i = 0; i < 255; ++i) handles.push_back(Aud_EmiAdd(0, -1, kAudPosFixed, kAudPosWorld, nullptr));
    // Handles come out in rising order only because SetUp leaves the pool fresh. 0 to 254 leaves
    // 255 as the one uint8_t value that no emitter holds.
    for (int i = 0; i < 255; ++i) ASSERT_EQ(handles[i], i);
    DiagCapture diag;
    EXPECT_EQ(Aud_EmiAdd(0, -1, kAudPosFixed, kAudPosWorld, nullptr), kAudNoEmitter);
    EXPECT_TRUE(diag.contains("pool overflow"));
    Aud_EmiDel(17);
    const uint8_t again = Aud_EmiAdd(0, -1, kAudPosFixed, kAudPosWorld, nullptr);
    EXPECT_NE(again, kAudNoEmitter);
    Aud_EmiDel(again);
    Aud_EmiDel(again);  // a second delete of a free handle does nothing
    Aud_EmiDel(kAudNoEmitter);
    // 255 added, one deleted, one added, one deleted gives 254; the repeated delete and the delete
    // of kAudNoEmitter must not lower the count.
    EXPECT_EQ(gAudEmitPool.activeCount, 254);
}

TEST_F(Emitters, KindChainsKeepOrderForgetTheirIdWhenEmptyAndIgnoreKindsOutside) {
    FeedTemplates({Tmpl3D("K")});
    const uint32_t id = Aud_HashName("k");
    const uint8_t a = Aud_EmiAdd(id, 3, kAudPosFixed, kAudPosWorld, nullptr);
    const uint8_t b = Aud_EmiAdd(id, 3, kAudPosFixed, kAudPosWorld, nullptr);
    // New emitters join at the tail, so the first one added stays the head until it is deleted.
    EXPECT_EQ(gAudEmitPool.kindHead[3], &gAudEmitters[a]);
    EXPECT_EQ(gAudEmitters[a].nextOfKind.get(), &gAudEmitters[b]);
    EXPECT_EQ(gAudEmitPool.kindId[3], id);
    Aud_EmiDel(a);
    EXPECT_EQ(gAudEmitPool.kindHead[3], &gAudEmitters[b]);
    Aud_EmiDel(b);
    EXPECT_EQ(gAudEmitPool.kindHead[3], nullptr);
    EXPECT_EQ(gAudEmitPool.kindId[3], 0u);
    DiagCapture diag;
    // One value below -1 and two from 32 up: the emitter is still created, but with kind -1, so it
    // joins no chain.
    for (int16_t kind : {int16_t(-2), int16_t(32), int16_t(300)}) {
        const uint8_t e = Aud_EmiAdd(id, kind, kAudPosFixed, kAudPosWorld, nullptr);
        ASSERT_NE(e, kAudNoEmitter);
        EXPECT_EQ(gAudEmitters[e].kind, -1) << kind;
    }
    EXPECT_TRUE(diag.contains("kind"));
}

TEST_F(Emitters, AnEmitterAtTheListenerIsSilentAndOneUnitAwayPlays) {
    FeedTemplates({Tmpl3D("E")});
    const uint8_t e = Aud_EmiAdd(Aud_HashName("e"), -1, kAudPosFixed, kAudPosWorld, nullptr);
    // The camera is at the origin, so the distance is zero, which the driver treats as silent
    // rather than as loudest.
    const float at[3] = {0, 0, 0};
    Aud_EmiSet3DPos(e, at, nullptr, 0);
    Frame();
    EXPECT_EQ(Perf(e, 0), nullptr);
    const float away[3] = {0, 0, 1};
    Aud_EmiSet3DPos(e, away, nullptr, 0);
    Frame();
    ASSERT_NE(Perf(e, 0), nullptr);
    EXPECT_EQ(Perf(e, 0)->state, kPerfPlaying);
    Aud_EmiSet3DPos(e, at, nullptr, 0);
    Frame();
    EXPECT_EQ(Perf(e, 0), nullptr);  // freed once silent
}

TEST_F(Emitters, AListenerRelativeEmitterIsHeardOnlyInItsViewAndTwoListenersGiveNoAzimuth) {
    // The fixture opened its session for one listener, so it is closed and opened again with 2 as
    // the third argument before anything is fed.
    Aud_ExitSession(0);
    ASSERT_TRUE(Aud_InitSession(1, 0, 2, 0));
    FeedTemplates({Tmpl3D("R")});
    gViewControllers[1].bActive = 1;
    const uint8_t e = Aud_EmiAdd(Aud_HashName("r"), -1, kAudPosTracked, kAudPosListener, nullptr);
    const float pos[3] = {3, 0, 4};
    Aud_EmiSet3DPos(e, pos, nullptr, 0);
    Frame();
    EXPECT_FLOAT_EQ(Inst(e)->listenerPos[0][0], 3.0f);
    // The view that must not hear the emitter gets it 10000 units up, far past the template's
    // maxDistance of 100, so the usual distance test silences it there.
    EXPECT_FLOAT_EQ(Inst(e)->listenerPos[1][1], 10000.0f);
    EXPECT_NEAR(Inst(e)->distance[1], 10000.0f, 1.0f);
    // The position is off to one side, (3, 0, 4), and would give an angle with one listener; with
    // two there is no single direction, so it stays 0.
    EXPECT_EQ(Inst(e)->azimuth, 0);
    EXPECT_NE(Perf(e, 0), nullptr);  // the nearer listener hears it
}

TEST_F(Emitters, WorldPositionsGoThroughTheViewCameraAndGiveTheAzimuth) {
    FeedTemplates({Tmpl3D("W")});
    const uint8_t e = Aud_EmiAdd(Aud_HashName("w"), -1, kAudPosFixed, kAudPosWorld, nullptr);
    camera.ViewMtx[3][2] = 1.0f;  // the camera looks from one unit behind the origin
    struct Case {
        float x, z;
        uint16_t azimuth;
    } cases[] = {{0, 1, 0}, {-1, -1, 16384}, {1, -1, 49152}};
    // Azimuth divides a full turn into 65536. The camera adds 1 to z, so (0, 1) becomes (0, 2),
    // straight ahead, 0; (-1, -1) becomes (-1, 0), a quarter turn, 16384; (1, -1) becomes (1, 0),
    // three quarters, 49152.
    for (const Case& c : cases) {
        const float p[3] = {c.x, 0, c.z};
        Aud_EmiSet3DPos(e, p, nullptr, 0);
        Frame();
        EXPECT_FLOAT_EQ(Inst(e)->listenerPos[0][2], c.z + 1.0f);
        EXPECT_NEAR(Inst(e)->azimuth, c.azimuth, 2) << c.x << "," << c.z;
    }
}

TEST_F(Emitters, DistanceAndAttenuationBendWhereTheCurveSays) {
    EXPECT_FLOAT_EQ(Emi_ApproxLength(3, 1), 3.0f + 31.0f / 128.0f);     // small at most half of big
    // Exactly half is where the two formulas meet: this one and (106 * 3 + 75 * 1.5) / 128 both
    // give 3.36328, so the length does not jump there.
    EXPECT_FLOAT_EQ(Emi_ApproxLength(3, 1.5f), 3.0f + 31.0f / 128.0f * 1.5f);
    // The smaller value comes first here, so the function has to sort its arguments itself. The
    // result is 3.65625, against a true length of about 3.606.
    EXPECT_FLOAT_EQ(Emi_ApproxLength(2, 3), (106.0f * 3 + 75.0f * 2) / 128.0f);
    // Fall per unit beyond 5. The curve is 1 up to 2, drops 0.25 per unit to 0.25 at 5, then falls
    // by k per unit and reaches 0 near 10.0, where it must stop rather than go negative.
    const float k = 0.0499877929688f;
    struct Case {
        float r, a;
    } cases[] = {{0.5f, 1.0f}, {2.0f, 1.0f}, {3.0f, 0.75f}, {5.0f, 0.25f}, {6.0f, 0.25f - k},
                 {5.0f + 0.25f / k + 0.01f, 0.0f}, {50.0f, 0.0f}};
    for (const Case& c : cases) EXPECT_NEAR(Emi_DistanceAttenuation(c.r), c.a, 1e-6f) << c.r;
}

TEST_F(Emitters, DopplerRisesApproachingFallsLeavingAndIsOffWhenTheTemplateSaysSo) {
    // The two templates differ only in flag 0x2, which switches Doppler off for N.
    FeedTemplates({Tmpl3D("D"), Tmpl3D("N", 0x3)});
    const uint8_t d = Aud_EmiAdd(Aud_HashName("d"), -1, kAudPosFixed, kAudPosWorld, nullptr);
    const uint8_t n = Aud_EmiAdd(Aud_HashName("n"), -1, kAudPosFixed, kAudPosWorld, nullptr);
    const float far[3] = {0, 0, 2}, nearer[3] = {0, 0, 1.99f}, nearP[3] = {0, 0, 1};
    for (uint8_t e : {d, n}) Aud_EmiSet3DPos(e, far, nullptr, 0);
    // The first frame only sets the distance that the next one is compared with.
    Frame();
    for (uint8_t e : {d, n}) Aud_EmiSet3DPos(e, nearer, nullptr, 0);
    Frame();
    // 0.01 closer in a frame: v = 0.32.
    EXPECT_NEAR(Inst(d)->pitchFactor, 345.0f / (345.0f - 0.32f), 1e-5f);
    for (uint8_t e : {d, n}) Aud_EmiSet3DPos(e, nearP, nullptr, 0);
    Frame();
    // Moving from 1.99 to 1 would give v = 0.99 * 32 = 31.68 without the clamp.
    EXPECT_FLOAT_EQ(Inst(d)->pitchFactor, 345.0f / 344.0f);  // v clamped at 1
    for (uint8_t e : {d, n}) Aud_EmiSet3DPos(e, far, nullptr, 0);
    Frame();
    // Leaving is not clamped: one unit further in a frame gives v = -32, so the factor drops to
    // about 0.915.
    EXPECT_FLOAT_EQ(Inst(d)->pitchFactor, 345.0f / (345.0f + 32.0f));
    EXPECT_FLOAT_EQ(Inst(n)->pitchFactor, 1.0f);
}

TEST_F(Emitters, TrackOperationsOnAnEmitterWithoutTemplateOrOnAMissingTrackDoNothing) {
    FeedTemplates({Tmpl3D("T")});
    const uint8_t none = Aud_EmiAdd(0x5555, -1, kAudPosFixed, kAudPosWorld, nullptr);
    const uint8_t some = Aud_EmiAdd(Aud_HashName("t"), -1, kAudPosFixed, kAudPosWorld, nullptr);
    DiagCapture diag;
    // Three ways to miss: an id with no template, a template whose only track is 0, and the none
    // handle.
    for (uint8_t e : {none, some, kAudNoEmitter}) {
        Aud_EmiSetTrackVariation(e, 1, 2);
        Aud_EmiSetTrackAttenuation(e, 1, 0.5f);
        Aud_EmiSetTrackStatus(e, 9, 1);
    }
    // Holds because neither emitter has a running track: one has no template, the other still sits
    // at the listener and is silent.
    for (TPerfList& l : gPerfList) EXPECT_EQ(l.count, 0);
    Aud_EmiSetTrackAttenuation(some, 0, 1.5f);
    EXPECT_TRUE(diag.contains("invalid attn 1.500"));
    // On a track that exists, setting the attenuation creates a performance even though the
    // emitter is silent; the invalid 1.5 ends up as 1.
    ASSERT_NE(Perf(some, 0), nullptr);
    EXPECT_FLOAT_EQ(Perf(some, 0)->attn, 1.0f);
}

// The start-and-stop decision over (retriggered, on request, running, audible, on, off).
TEST_F(Emitters, TrackStartAndStopFollowTheDecisionTable) {
    // Order matters: the check at the end uses got >= kStopped to mean that the old performance
    // was given up.
    enum Outcome { kNone, kStarted, kKept, kStopped, kRestarted };
    // How the rows read: a track without kTrkRetriggered starts whenever it is audible. With it, a
    // start needs on, and on while running restarts it. With kTrkOnRequest as well, on keeps a
    // running track, even together with off, and on with off starts nothing. A running track that
    // is no longer audible stops.
    struct Case {
        bool retriggered, onRequest, running, audible, on, off;
        Outcome outcome;
    } cases[] = {
        {false, false, false, true, false, false, kStarted},
        {false, false, false, false, false, false, kNone},
        {true, false, false, true, false, false, kNone},
        {true, false, false, true, true, false, kStarted},
        {false, true, false, true, false, false, kStarted},
        {true, true, false, true, true, false, kStarted},
        {true, true, false, true, true, true, kNone},
        {true, true, false, true, false, false, kNone},
        {false, false, true, true, true, false, kKept},
        {true, false, true, true, true, false, kRestarted},
        {true, false, true, true, false, true, kStopped},
        {true, false, true, true, false, false, kKept},
        {true, true, true, true, false, true, kStopped},
        {true, true, true, true, true, false, kKept},
        {true, true, true, true, true, true, kKept},
        {false, false, true, false, false, false, kStopped},
    };
    int row = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "row " << row++);
        AudioTemplate t;
        t.name = "DECIDE";
        AudioTrack tr = KeyOnTrack(0xDEADBEEFu, static_cast<uint16_t>((c.retriggered ? kTrkRetriggered : 0) |
                                                                       (c.onRequest ? kTrkOnRequest : 0)));
        t.tracks.push_back(tr);
        FeedTemplates({t}, 1);
        const uint8_t e = Aud_EmiAdd(Aud_HashName("decide"), -1, kAudPosFixed, kAudPosWorld, nullptr);
        TEmitInst* inst = Inst(e);
        TTrack_S* track = &inst->tmpl->Track(0);
        // Each row must begin with an empty slot, or a row marked as not running would be judged
        // against a track that is already playing.
        if (TPerf_S* p = inst->perfs[0].get()) Trk_FreePerf(p);  // the add's own update may have started it
        TPerf_S* before = nullptr;
        if (c.running) {
            before = Trk_AllocPerf(inst, track, 1.0f, 0);
            ASSERT_NE(before, nullptr);
            before->state = kPerfPlaying;
        }
        // Called directly so that on, off and audibility are exactly those of the row; audibility
        // is passed as an attenuation of 1 or 0.
        Trk_UpdatePerf(inst, before, track, 0, c.on, c.off, c.audible ? 1.0f : 0.0f);
        TPerf_S* after = inst->perfs[0].get();
        Outcome got = kNone;
        // Same pointer means kept; a different one means the old performance was replaced, which
        // counts as a restart.
        if (before && after == before)
            got = kKept;
        else if (before && after)
            got = kRestarted;
        else if (before)
            got = kStopped;
        else if (after)
            got = kStarted;
        EXPECT_EQ(got, c.outcome);
        // A kept performance is left out because the test itself set its state to playing.
        if (after && got != kKept) {
            EXPECT_EQ(after->state, kPerfPlaying);
        }
        if (before && got >= kStopped) {
            EXPECT_TRUE(before->flags & kPerfDetached);
        }
        // Every row feeds a template with the same name, so the session and all performances are
        // cleared before the next row.
        Aud_ExitSession(1);
        Trk_FreeAll();
    }
}

}  // namespace
