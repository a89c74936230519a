// The front-end viewer: the animation queue on the writers' golfer (states walked by transition, next
// entry and repeat mode, with the golfer's clock set by the test), the ring's limits, idles, turning, the
// female fall-back, letting the golfer go and the drawing passes' bookkeeping.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstring>
#include <memory>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/LLQuibFileIO.h"
#include "createplayer/FEAnimManager.h"
#include "createplayer/FECleanup.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "platform/dvd/DVD.h"
#include "tests/character/CharacterFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"
#include "anim/SKALib.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/AnimWriter.h"
#include "tools/writers/FEViewerWriter.h"
#include "platform/base/FourCC.h"
#include "tools/writers/SampleDiscParts.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;
using S = FEAnimManager;

// The path is made once per process. scratch is static inside the lambda because only its path is
// returned, and the directory has to stay in place for as long as the tests read files from it.
const fs::path& DiscRoot() {
    static const fs::path root = [] {
        static const ScratchDir scratch("korvo_fe_viewer_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        fs::create_directories(r / "data" / "StmFiles");
        return r;
    }();
    return root;
}

// The stream is a temporary, so the file is flushed and closed when the statement ends and can be
// read as soon as this returns.
void WriteFile(const char* name, const Bytes& bytes) {
    std::ofstream(DiscRoot() / "data" / "StmFiles" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// The male bank: the golfer's clips, "wave" with its lead-in and lead-out forms, and "swingonly" that the
// female bank lacks (which holds "fwingonly" instead).
Bytes MaleBank() {
    std::vector<fev::BankClip> out;
    for (const auto& [name, clip] : anim::GolferClips()) out.push_back({name, anim::WriteClip(clip)});
    // The four added clips share one motion, the last of the golfer's clips, and differ in name
    // alone. The lead-in and lead-out forms are thus told apart by their _i and _o endings.
    anim::Clip base = anim::GolferClips().back().second;
    for (const char* n : {"wave", "wave_i", "wave_o", "swingonly"}) {
        base.name = n;
        out.push_back({n, anim::WriteClip(base)});
    }
    return fev::WriteBank(out);
}
// Lacking swingonly but holding fwingonly and idle, this bank gives both outcomes of
// FE_FemaleFallback: a name that has to change and one that can stay.
Bytes FemaleBank() {
    anim::Clip base = anim::GolferClips().back().second;
    base.name = "fwingonly";
    return fev::WriteBank({{"fwingonly", anim::WriteClip(base)}, {"idle", anim::WriteClip(anim::GolferClips().back().second)}});
}

// Runs the viewer's manager, animation queue and streamer on two bank files written to disc. No
// time passes by itself: Step sets the golfer's clip clock and runs one queue update, so each test
// decides when an entry nears its end.
class FEViewerTest : public CharacterTest {
protected:
    void SetUp() override {
        CharacterTest::SetUp();
        // The banks are written for the first test alone, while the disc root is set again below
        // for each test, since it is a process-wide setting that another fixture may have changed.
        static bool files = [] {
            WriteFile("FEStMBnk.gcb", MaleBank());
            WriteFile("FFStMBnk.gcb", FemaleBank());
            DVDHostSetRoot(DiscRoot().c_str());
            File_InitOnce();
            return true;
        }();
        (void)files;
        DVDHostSetRoot(DiscRoot().c_str());
        gg.mode = 3;
        m = FE_CharRenderMgr_Create();
        ASSERT_NE(m, nullptr);
        m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kMale, kFEMaleBankPath);
        m->animManager.streamer.LoadStreamableFilesHeader(FEAnimStreamer::kFemale, kFEFemaleBankPath);
        ASSERT_GT(m->animManager.streamer.groups[0].count, 0);
        golfer = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        ASSERT_NE(golfer, nullptr);
        // The golfer's own library: the idle as every kind's default.
        SKALIB_InitModuleTables();
        animlib::Library desc;
        desc.lists = {{-1, 0, 0, 0, {"idle"}}};
        anim::Clip idle = anim::GolferClips().back().second;
        desc.embedded["idle"] = anim::WriteClip(idle);
        const Bytes image = animlib::WriteSAL(desc);
        // The library owns its image block from here on (SKALIB_Free gives it back).
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        lib = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        ASSERT_NE(lib, nullptr);
        golfer->animLibrary = lib;
        golfer->club = 0;
        m->slot.character = golfer;
        // The slot and the queue each keep their own pointer to the golfer, so both are set here
        // and both are cleared in TearDown.
        m->animManager.golfer = golfer;
        displayFEGolfer = 1;
    }
    void TearDown() override {
        if (m) {
            m->slot.character = nullptr;  // the fixture frees its golfer
            m->animManager.golfer = nullptr;
        }
        FE_CharRenderMgr_Delete();
        // A test whose golfer was freed by the viewer sets this pointer to null, which prevents a
        // second free. The library is freed after the golfer, because the golfer points to it
        // until then.
        if (golfer) Character_Free(golfer, 0);
        if (lib) SKALIB_Free(lib);
        CharacterTest::TearDown();
    }
    // One update of the queue at clip time t of a clip of `length` seconds.
    void Step(float t, float length = 2.0f) {
        // With start at 0, the time left is length minus t: at 1.6 of the usual 2 seconds, 0.4
        // seconds remain. A t beyond length stands for a clip that has run out.
        golfer->bodyTime.start = 0.0f;
        golfer->bodyTime.end = length;
        golfer->bodyTime.current = t;
        m->animManager.Update();
    }
    S& q() { return m->animManager; }
    // An empty queue reports 0, which is why a finished entry appears as state 0 with count 0 in
    // the cases below.
    int32_t HeadState() { return q().count > 0 ? q().queue[q().head].state : 0; }
    FE_sCharRenderMgr* m = nullptr;
    TCharacter* golfer = nullptr;
    TSKALibrary* lib = nullptr;
};

// ---- the queue ---------------------------------------------------------------------------------------

TEST_F(FEViewerTest, TheHeadEntryWalksItsStatesByTransitionNextEntryAndRepeatMode) {
    struct Step_ {
        float t;
        int32_t state;  // the head's state after the update
        int32_t count;  // entries queued after the update
    };
    struct Case {
        const char* name;
        S::TransitionType transition;
        S::RepeatMode repeat;
        // An entry queued behind the head after the first update (-1 none), and how it is queued.
        int32_t nextTransition;
        S::WhenToPlay nextWhen;
        std::vector<Step_> steps;
    };
    // Step's default length is 2 seconds, and the times are chosen around that end. In the
    // fade-out case the head plays (7) at 0, is fading (8) at 1.8 and is gone at 2.5. The lead-in
    // stays in state 3 at 1.0 and gives way to 7 at 1.6. In the last case the first two updates at
    // 1.7 keep both entries, and the third drops the head.
    const std::vector<Case> cases = {
        {"cut, hold the last frame", S::kCut, S::kOnceHold, -1, S::kAfter, {{0.0f, 7, 1}, {1.8f, 7, 1}}},
        {"cut, then fade out", S::kCut, S::kOnceFadeOut, -1, S::kAfter, {{0.0f, 7, 1}, {1.8f, 8, 1}, {2.5f, 0, 0}}},
        {"lead-in, then the main clip", S::kLeadIn, S::kOnceHold, -1, S::kAfter, {{0.0f, 3, 1}, {1.0f, 3, 1}, {1.6f, 7, 1}}},
        {"the next entry waits for the end", S::kCut, S::kOnceHold, S::kCut, S::kAfter,
         {{0.0f, 7, 1}, {0.5f, 7, 2}, {1.7f, 7, 1}}},
        {"a fading next entry fades the head out", S::kCut, S::kOnceHold, S::kFade, S::kAfter,
         {{0.0f, 7, 1}, {0.5f, 7, 2}, {1.6f, 8, 2}}},
        {"a replacing cut ends the head at once", S::kCut, S::kOnceHold, S::kCut, S::kNowToo,
         {{0.0f, 7, 1}, {0.5f, 7, 1}}},
        {"a repeated next entry replays the head first", S::kCut, S::kOnceHold, S::kCut, S::kRepeatedly,
         {{0.0f, 7, 1}, {0.5f, 7, 2}, {1.7f, 7, 2}, {1.7f, 7, 2}, {1.7f, 7, 1}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        q().ClearQueue();
        q().QueueAnimation("wave", nullptr, S::kNow, c.transition, 1, 1, c.repeat);
        for (size_t i = 0; i < c.steps.size(); ++i) {
            SCOPED_TRACE(i);
            // The second entry arrives after the first update, when the head has already started.
            // The count is 2 even for a replacing entry, because the head is removed by the next
            // update and not by the queueing call.
            if (i == 1 && c.nextTransition >= 0) {
                // A replacing entry keeps the playing head and drops what waits behind it.
                q().QueueAnimation("idle", nullptr, c.nextWhen, S::TransitionType(c.nextTransition), 1, 1, S::kOnceHold);
                ASSERT_EQ(q().count, 2);
            }
            Step(c.steps[i].t);
            EXPECT_EQ(HeadState(), c.steps[i].state);
            EXPECT_EQ(q().count, c.steps[i].count);
        }
    }
}

TEST_F(FEViewerTest, AFadeInRisesOverItsLengthThroughTheOffscreenBuffer) {
    q().QueueAnimation("wave", nullptr, S::kNow, S::kFade, 1, 1, S::kOnceHold);
    Step(0.0f);
    ASSERT_EQ(HeadState(), S::kFadingIn);
    EXPECT_EQ(FE_bUseOffscreenBuffer, 1);
    EXPECT_EQ(m->golferAlpha, 0.0f);
    const S::Entry& e = q().queue[q().head];
    EXPECT_FLOAT_EQ(e.fadeStart, 0.2f);
    ASSERT_GT(e.fadeLength, 0.0f);
    float last = -1.0f;
    for (float f : {0.1f, 0.4f, 0.7f, 0.95f}) {
        Step(e.fadeStart + f * e.fadeLength);
        EXPECT_GT(m->golferAlpha, last);
        // Alpha climbs linearly to 0.5, not to 1: 0.4 of the way through the fade it is 0.2.
        EXPECT_NEAR(m->golferAlpha, 0.5f * f, 1e-4f);
        last = m->golferAlpha;
    }
    Step(e.fadeStart + e.fadeLength);
    EXPECT_EQ(HeadState(), S::kPlayingMain);
    EXPECT_EQ(m->golferAlpha, 0.5f);
    Step(e.fadeStart + e.fadeLength + 0.02f);
    EXPECT_EQ(FE_bUseOffscreenBuffer, 0) << "a golfer simply shown is drawn directly";
}

TEST_F(FEViewerTest, TheRingRefusesASeventhEntryAndKeepsItsHead) {
    q().QueueAnimation("wave", nullptr, S::kNow, S::kCut, 0, 0, S::kOnceHold);
    Step(0.0f);
    ASSERT_EQ(HeadState(), S::kPlayingMain);
    // One playing entry and five waiting ones fill the ring's six places.
    for (int i = 0; i < 5; ++i) q().QueueAnimation("idle", nullptr, S::kAfter, S::kCut, 0, 0, S::kOnceHold);
    ASSERT_EQ(q().count, 6);
    DiagCapture diag;
    q().QueueAnimation("swing", nullptr, S::kAfter, S::kCut, 0, 0, S::kOnceHold);
    EXPECT_EQ(q().count, 6);
    EXPECT_FALSE(diag.lines().empty());
    EXPECT_STREQ(q().queue[q().head].name, "wave");
    EXPECT_EQ(HeadState(), S::kPlayingMain);
    // Playing at once keeps the playing head and drops everything after it.
    q().QueueAnimation("swing", nullptr, S::kNow, S::kCut, 0, 0, S::kOnceHold);
    EXPECT_EQ(q().count, 2);
    EXPECT_STREQ(q().queue[q().head].name, "wave");
    // Names led by "0" count as empty.
    q().QueueAnimation("0idle", "0cam", S::kAfter, S::kCut, 0, 0, S::kOnceHold);
    EXPECT_EQ(q().count, 2);
}

TEST_F(FEViewerTest, AStreamedClipThatCannotBePlayedDropsItsEntryWithoutStalling) {
    // Three buffers held: a fourth streamed clip is not played and the queue moves on.
    for (const char* n : {"address", "swing", "idle"}) ASSERT_NE(q().GrabAnimation(n), nullptr);
    // wave is none of the three clips held above, so it would need a fourth buffer, while idle is
    // already held. One update is enough to drop wave and make idle the head.
    q().QueueAnimation("wave", nullptr, S::kNow, S::kCut, 0, 0, S::kOnceHold);
    q().QueueAnimation("idle", nullptr, S::kAfter, S::kCut, 0, 0, S::kOnceHold);
    Step(0.0f);
    EXPECT_EQ(q().count, 1);
    EXPECT_STREQ(q().queue[q().head].name, "idle");
}

// ---- idles, turning, names ---------------------------------------------------------------------------

TEST_F(FEViewerTest, EveryFourthIdleIsPlayedWithClub2AndBlocksTurningInStates0And2) {
    struct Case {
        int32_t cameraState;
        bool blocks;
    };
    for (const Case c : {Case{0, true}, Case{1, false}, Case{2, true}, Case{7, false}}) {
        SCOPED_TRACE(c.cameraState);
        m->idleCameraState = c.cameraState;
        m->idleCount = 0;
        m->turning = 0;
        // A target of 1 makes the reset visible: a blocking idle sets it to 0, another leaves it
        // alone.
        m->targetTurn = 1.0f;
        for (int i = 0; i < 3; ++i) {
            FE_PrepRandomCrAPIdleState();
            EXPECT_EQ(m->club, 0);
            EXPECT_EQ(m->turnBlocked, 0);
        }
        FE_PrepRandomCrAPIdleState();
        EXPECT_EQ(m->club, 2);
        EXPECT_EQ(m->idleCount, -1);
        EXPECT_EQ(m->turnBlocked, c.blocks ? 1 : 0);
        EXPECT_EQ(m->targetTurn, c.blocks ? 0.0f : 1.0f);
        FE_PrepRandomCrAPIdleState();
        EXPECT_EQ(m->club, 0) << "the next idle turns freely again";
        EXPECT_EQ(m->turnBlocked, 0);
    }
    // While the player turns the golfer, every idle is an ordinary one.
    m->idleCount = 3;
    // With three idles counted the next would take club 2, as in the loop above, but turning
    // overrides that.
    m->turning = 1;
    FE_PrepRandomCrAPIdleState();
    EXPECT_EQ(m->club, 0);
}

TEST_F(FEViewerTest, TurningWrapsAcross2PiAndApproachesTheTargetTheShortWay) {
    const float twoPi = 6.2831853f;
    struct Case {
        float current, target, delta, wantCurrent, wantTarget;
    };
    // In the first case 6.2 + 0.2 = 6.4, less 2 pi, gives 0.1168 for both angles. In the second
    // the model steps 0.05 down from 0.02 to -0.03, which wraps to about 6.2532. In the last the
    // delta moves the angles to 0.5 and 1.5, and a step of 0.05 towards the target then gives
    // 0.55.
    for (const Case c : {Case{6.2f, 6.2f, 0.2f, 0.1168147f, 0.1168147f},  // both past 2 pi: wrapped
                         Case{0.02f, 6.25f, 0.0f, 6.2831853f - 0.03f, 6.25f},  // across 0, the short way
                         Case{1.0f, 1.03f, 0.0f, 1.0f, 1.03f},                  // within 0.05: held
                         Case{1.0f, 2.0f, -0.5f, 0.55f, 1.5f}}) {
        m->turnBlocked = 0;
        m->currentTurn = c.current;
        m->targetTurn = c.target;
        FE_RotateCrAPModel(c.delta);
        EXPECT_NEAR(std::fmod(m->currentTurn, twoPi), std::fmod(c.wantCurrent, twoPi), 1e-4f) << c.current;
        EXPECT_NEAR(m->targetTurn, c.wantTarget, 1e-4f);
        EXPECT_GE(m->currentTurn, 0.0f);
        EXPECT_LT(m->currentTurn, twoPi);
    }
}

// The angle stays at 1 and the request becomes a fading entry with idleAfter set. The queue is
// cleared first so that this entry is the head and can be examined there.
TEST_F(FEViewerTest, ATurnWhileTurningIsBlockedQueuesAnIdleInstead) {
    m->turnBlocked = 1;
    m->currentTurn = m->targetTurn = 1.0f;
    q().ClearQueue();
    FE_RotateCrAPModel(0.5f);
    EXPECT_EQ(m->currentTurn, 1.0f);
    ASSERT_EQ(q().count, 1);
    EXPECT_EQ(q().queue[q().head].transition, S::kFade);
    EXPECT_EQ(q().queue[q().head].idleAfter, 1);
}

TEST_F(FEViewerTest, ClubTypesComeFromTheSecondCharacterOfTheName) {
    struct Case {
        const char* name;
        int32_t club;
    };
    // The digit 3 gives club 3 while 7 gives 4, and letters match in either case, as aW and aw
    // show. A one-letter name, an empty one and null have no second character to go by, and give
    // 0.
    for (const Case c : {Case{"s3swing", 3}, Case{"s7", 4}, Case{"sPutt", 2}, Case{"xp", 2}, Case{"aW", 5}, Case{"aw", 5},
                         Case{"a1", 0}, Case{"a", 0}, Case{"", 0}, Case{nullptr, 0}})
        EXPECT_EQ(FE_GetClubTypeFromAnimName(c.name), c.club) << (c.name ? c.name : "null");
}

TEST_F(FEViewerTest, AFemaleGolferGetsTheFFormOfAClipOnlyTheMaleBankHolds) {
    char out[17];
    m->slot.requestedModel = 23;
    EXPECT_STREQ(FE_FemaleFallback("swingonly", out), "swingonly") << "a male golfer keeps every name";
    m->slot.requestedModel = 24;
    EXPECT_STREQ(FE_FemaleFallback("swingonly", out), "fwingonly") << "its first character becomes f";
    EXPECT_STREQ(FE_FemaleFallback("idle", out), "idle") << "the female bank holds it";
}

TEST_F(FEViewerTest, AnIdleLookUpWithoutAnyIdleClipEndsWithNoName) {
    // The golfer's pointer alone is cleared; lib still holds the library, so TearDown can free it.
    golfer->animLibrary = nullptr;
    EXPECT_EQ(FE_CrapGetIdleSKA(8), nullptr);
    EXPECT_EQ(FE_ChooseAnimationToPlay(golfer, 1, 0, nullptr, -1), nullptr);
}

TEST_F(FEViewerTest, TheSampleDiscsCreatedGolfersLoadAndHaveAnIdleForEveryLookUpTheViewerMakes) {
    // File 24 holds model 23 and gender 0, file 25 holds model 24 and gender 1, hence file - 1 and
    // file - 24 below.
    for (int32_t file : {24, 25}) {
        SCOPED_TRACE(file);
        const auto body = sampledisc::FrontEndGolferModel(file);
        const auto idles = sampledisc::FrontEndGolferIdles(file);
        ASSERT_EQ(body.size(), 1u);
        ASSERT_EQ(idles.size(), 1u);
        EXPECT_EQ(body[0].id, FourCC("CHR "));
        EXPECT_EQ(body[0].subId, uint32_t(file - 1)) << "the chunk's sub-id is the model the front end asked for";
        EXPECT_EQ(idles[0].id, FourCC("CSAL"));
        TCharacter* loaded = Load(body[0].data, file - 1);
        ASSERT_NE(loaded, nullptr);
        EXPECT_EQ(loaded->gender, file - 24);
        Character_Free(loaded, 0);

        const Bytes& image = idles[0].data;
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        TSKALibrary* own = SKALIB_LoadSALFromMem(block, nullptr, uint32_t(image.size()));
        ASSERT_NE(own, nullptr);
        // The look-ups go through the manager's golfer, so the file's library is lent to it. Its
        // usual library is put back before this one is freed, or the golfer would be left with a
        // dangling pointer.
        golfer->animLibrary = own;
        struct Case {
            int32_t displayMode, cameraState;
            const char* idle;
        };
        // In display mode 0 the camera state picks the idle; modes 1 and 2 give address in the
        // states tried here.
        for (const Case c : {Case{0, 0, "idle"}, Case{0, 1, "idle_close"}, Case{0, 7, "idle_close"},
                             Case{0, 2, "idle_turned"}, Case{0, 3, "idle"}, Case{1, 0, "address"},
                             Case{2, 2, "address"}}) {
            SCOPED_TRACE(testing::Message() << c.displayMode << " " << c.cameraState);
            m->displayMode = c.displayMode;
            m->idleCameraState = c.cameraState;
            // Four look-ups: the fourth ordinary idle is asked for with the other club.
            m->idleCount = 0;
            for (int i = 0; i < 4; ++i) {
                const char* name = FE_CrapGetIdleSKA(8);
                ASSERT_NE(name, nullptr) << "look-up " << i;
                EXPECT_STREQ(name, c.idle) << "look-up " << i;
            }
        }
        m->displayMode = 0;
        golfer->animLibrary = lib;
        SKALIB_Free(own);
    }
    // Only the created golfers' files carry a golfer.
    EXPECT_TRUE(sampledisc::FrontEndGolferModel(1).empty());
    EXPECT_TRUE(sampledisc::FrontEndGolferIdles(23).empty());
}

// ---- letting go and drawing --------------------------------------------------------------------------

TEST_F(FEViewerTest, TheGolferIsNotFreedInAFrameInWhichItWasDrawn) {
    m->slot.ready = 0;
    m->requestSlot->ready = 0;
    // Freeing takes two steps: one call turns the request into freePending, and a later call frees
    // the golfer once drawnThisFrame is clear. Both slots are marked not ready beforehand.
    m->releaseRequested = 1;
    FE_vFreeUnusedCharacters();
    EXPECT_EQ(m->slot.freePending, 1);
    EXPECT_EQ(m->releaseRequested, 0);
    m->drawnThisFrame = 1;
    FE_vFreeUnusedCharacters();
    EXPECT_EQ(m->slot.character, golfer) << "drawn this frame: kept";
    m->drawnThisFrame = 0;
    FE_vFreeUnusedCharacters();
    EXPECT_EQ(m->slot.character, nullptr);
    EXPECT_EQ(m->slot.freePending, 0);
    golfer = nullptr;  // freed by the viewer
}

TEST_F(FEViewerTest, LeavingTheEditorFreesTheGolferAndTheClipBuffers) {
    // A clip is grabbed first so that a buffer is in use, and displayFEGolfer is set to 0 so that
    // its return to 1 is the clean-up's doing.
    ASSERT_NE(q().GrabAnimation("wave"), nullptr);
    m->slot.ready = 1;
    m->slot.requestedModel = 23;
    displayFEGolfer = 0;
    FE_CleanupFacemold();
    EXPECT_EQ(m->slot.character, nullptr);
    EXPECT_EQ(m->slot.ready, 0);
    EXPECT_EQ(m->slot.requestedModel, -1);
    EXPECT_EQ(m->releaseRequested, 1);
    EXPECT_EQ(displayFEGolfer, 1);
    for (const FEAnimStreamer::ClipBuffer& b : q().streamer.buffers) EXPECT_EQ(b.entry, nullptr);
    EXPECT_EQ(ResetFantasyPresets(), 0) << "no preset on the viewer's golfer";
    golfer = nullptr;  // freed by the clean-up
}

TEST_F(FEViewerTest, PassTwoRunsOnceAFrameAndMarksItselfEvenWithTheGolferHidden) {
    m->slot.ready = 1;
    m->golferHidden = 1;
    // Pass 1 clears the completion flag and pass 2 sets it. The flag is still set at the last pass
    // 2 call, which therefore draws nothing even though the golfer is no longer hidden;
    // drawnThisFrame staying 0 shows it.
    FE_vRenderGolferAllPhase1();
    EXPECT_EQ(gFEGolferPhase2Complete, 0);
    FE_vRenderGolferAllPhase2();
    EXPECT_EQ(gFEGolferPhase2Complete, 1);
    EXPECT_EQ(m->drawnThisFrame, 0) << "hidden: nothing drawn";
    m->golferHidden = 0;
    FE_bUseOffscreenBuffer = 0;
    FE_vRenderGolferAllPhase2();
    EXPECT_EQ(m->drawnThisFrame, 0) << "a second call in the frame does nothing";
    EXPECT_FALSE(FE_IsGolferRenderAllowed() && m->requestSlot->textureSwapPending);
}

}  // namespace
