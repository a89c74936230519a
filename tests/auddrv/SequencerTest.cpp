// The sequencer and voices: timed rows on the float clock, stepped tracks, retriggering, row choices,
// the mended command cases, voice stealing with the stolen-looper replay, and the pause.
#include "tests/auddrv/DriverFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using Sequencer = DriverTest;
constexpr uint32_t kInstrument = 0x1D;

AudioTemplate OneTrack(const char* name, const AudioTrack& track) {
    AudioTemplate t;
    t.name = name;
    t.tracks.push_back(track);
    return t;
}

uint8_t Add(const char* name) {
    return Aud_EmiAdd(Aud_HashName(name), -1, kAudPosFixed, kAudPosWorld, nullptr);
}

TEST_F(Sequencer, ATimedRowRunsOnTheSingleFloatClock) {
    AudioTrack tr = KeyOnTrack(kInstrument);
    tr.commands = {{0, 0, 0, 0, 2, 0, 100}, {0, 0, 1, 30, 2, 1, 100}, {0, 0, 2, 60, 1, 0, 0}};
    FeedTemplates({OneTrack("TIMED", tr)});
    FeedBank(kInstrument, 2);
    const uint8_t e = Add("TIMED");
    // The clock gains the frame time (a float) while it is below the delay.
    int expected = 0;
    for (float clock = 0.0f; clock < 30.0f / 60.0f; clock += gg.frameTime) ++expected;
    Frame(expected + 2);
    EXPECT_EQ(KeyOnFrames(e), (std::vector<int>{0, expected}));
}

TEST_F(Sequencer, AStepAtTheCommandsPerRowDoesNothingAndAValidStepFiresOnce) {
    AudioTrack tr = KeyOnTrack(kInstrument, kTrkStepped);
    tr.commands = {{0, 0, 0, 0, 2, 0, 100}, {0, 0, 1, 0, 2, 1, 100}};
    FeedTemplates({OneTrack("STEP", tr)});
    FeedBank(kInstrument, 2);
    const uint8_t e = Add("STEP");
    Frame();
    TPerf_S* p = Perf(e, 0);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(p->seq.position, 255);
    Seq_Step(p, 2, 0);  // equal to the commands per row
    EXPECT_EQ(p->seq.pendingStep, 255);
    Frame(3);
    EXPECT_TRUE(KeyOnFrames(e).empty());
    Seq_Step(p, 1, 0);
    Frame(3);
    EXPECT_EQ(KeyOnFrames(e), std::vector<int>{4});
    Seq_Step(p, 1, 1);  // no repeat of the current position
    EXPECT_EQ(p->seq.pendingStep, 255);
}

TEST_F(Sequencer, ARetriggeredAutoStartedTrackTurnedOnWhilePlayingRestartsFromItsFirstCommand) {
    AudioTrack tr = KeyOnTrack(kInstrument, kTrkRetriggered);
    tr.commands = {{0, 0, 0, 0, 2, 0, 100}, {0, 0, 1, 600, 1, 0, 0}};
    FeedTemplates({OneTrack("RETRIG", tr)});
    FeedBank(kInstrument, 1);
    const uint8_t e = Add("RETRIG");
    Frame(5);
    EXPECT_TRUE(KeyOnFrames(e).empty());  // retriggered: waits for the game
    Aud_EmiSetTrackStatus(e, 0, 1);
    Frame(10);
    ASSERT_EQ(KeyOnFrames(e), std::vector<int>{5});
    TPerf_S* first = Perf(e, 0);
    Aud_EmiSetTrackStatus(e, 0, 1);
    Frame(2);
    EXPECT_EQ(KeyOnFrames(e), (std::vector<int>{5, 15}));
    EXPECT_NE(Perf(e, 0), nullptr);
    EXPECT_EQ(Perf(e, 0)->seq.position, 1);
    (void)first;
}

TEST_F(Sequencer, RowChoicesFollowTheirRules) {
    AudioTrack tr = KeyOnTrack(kInstrument);
    tr.rowsPerGroup = 4;
    tr.groups = 3;
    FeedTemplates({OneTrack("ROWS", tr)});
    const uint8_t e = Add("ROWS");
    TPerf_S* p = Perf(e, 0);
    ASSERT_NE(p, nullptr);
    TTrack_S* t = p->track.get();
    // In turn: the row after the track's last.
    t->rowChoice = 4;
    t->lastRow = 0;
    std::vector<int> rows;
    for (int i = 0; i < 5; ++i) {
        AutoSelectVariation(p);
        rows.push_back(p->seq.row);
    }
    EXPECT_EQ(rows, (std::vector<int>{1, 2, 3, 0, 1}));
    EXPECT_EQ(t->lastRow, 1);
    // Random but never the current row (2) or the track's last row (3); every row still comes up.
    for (uint8_t choice : {uint8_t(2), uint8_t(3)}) {
        t->rowChoice = choice;
        int seen[4] = {};
        int previous = p->seq.row;
        for (int i = 0; i < 200; ++i) {
            AutoSelectVariation(p);
            EXPECT_NE(p->seq.row, previous);
            previous = p->seq.row;
            ++seen[p->seq.row];
        }
        for (int r = 0; r < 4; ++r) EXPECT_GT(seen[r], 0) << int(choice) << " row " << r;
    }
    // A forced group wins; a row count of 1 or 0 rows per group gives row 0.
    t->forcedGroup = 2;
    AutoSelectVariation(p);
    EXPECT_EQ(p->seq.group, 2);
    t->rowCount = 1;
    AutoSelectVariation(p);
    EXPECT_EQ(p->seq.row, 0);
    t->rowCount = 4;
    t->rowsPerGroup = 0;
    AutoSelectVariation(p);
    EXPECT_EQ(p->seq.row, 0);
}

TEST_F(Sequencer, BadCommandsAndCountsEndThePerformanceOrDoNothing) {
    DiagCapture diag;
    AudioTrack unknown = KeyOnTrack(kInstrument);
    unknown.commands = {{0, 0, 0, 0, 13, 0, 0}, {0, 0, 1, 0, 200, 0, 0}, {0, 0, 2, 0, 2, 0, 100},
                        {0, 0, 3, 0, 6, 7, 1}, {0, 0, 4, 0, 5, 7, 65536}, {0, 0, 5, 30, 1, 0, 0}};
    AudioTrack jump = KeyOnTrack(kInstrument, kTrkLooping);
    jump.commands = {{0, 0, 0, 0, 2, 0, 100}, {0, 0, 1, 10, 1, 9, 0}};
    AudioTrack noSlots = KeyOnTrack(kInstrument);
    noSlots.slots = 0;
    FeedTemplates({OneTrack("UNKNOWN", unknown), OneTrack("JUMP", jump), OneTrack("NOSLOTS", noSlots),
                   OneTrack("GROUP", KeyOnTrack(kInstrument))});
    FeedBank(kInstrument, 1);
    // Opcodes above 12 are reported once per track at load, then do nothing.
    int reportsOf13 = 0;
    for (const std::string& l : diag.lines()) reportsOf13 += l.find("above 12") != std::string::npos;
    EXPECT_EQ(reportsOf13, 1);
    const uint8_t u = Add("UNKNOWN");
    const uint8_t j = Add("JUMP");
    const uint8_t n = Add("NOSLOTS");
    const uint8_t g = Add("GROUP");
    Aud_EmiSetTrackVariation(g, 0, 5);  // a group past the track's one group
    Frame(15);
    EXPECT_EQ(KeyOnFrames(u), std::vector<int>{0});  // past the unknown opcodes; track 7 ignored
    EXPECT_EQ(Perf(u, 0)->ramp, 0.0f);
    EXPECT_EQ(KeyOnFrames(j), std::vector<int>{0});
    EXPECT_EQ(Perf(j, 0)->state, kPerfFinished);  // the jump past the row's end ended it
    EXPECT_TRUE(KeyOnFrames(n).empty());
    EXPECT_TRUE(KeyOnFrames(g).empty());
    ASSERT_NE(Perf(g, 0), nullptr);
    EXPECT_EQ(Perf(g, 0)->state, kPerfFinished);
}

TEST_F(Sequencer, AQuietLooperIsStolenAtFourFreeVoicesAndReplayedWithinSixteenFrames) {
    // Fillers: each keys on eight loud looping voices and ends, holding them.
    AudioTrack fill = KeyOnTrack(kInstrument);
    fill.slots = 8;
    fill.commands.clear();
    for (int i = 0; i < 8; ++i) fill.commands.push_back({0, 0, i, 0, 2, 0, 127});
    AudioTrack fill3 = fill;
    fill3.slots = 3;
    fill3.commands.resize(3);
    AudioTrack quiet = KeyOnTrack(kInstrument);
    quiet.commands = {{0, 0, 0, 0, 2, 0, 10}, {0, 0, 1, 0, 0, 0, 0}};
    quiet.cmdsPerRow = 2;
    quiet.flags = kTrkLooping;
    quiet.slots = 1;  // the replay comes back to the slot it was stolen from
    quiet.commands[1] = {0, 0, 1, 600, 1, 1, 0};  // loops on its waiting End
    AudioTrack loud = KeyOnTrack(kInstrument, kTrkOnRequest | kTrkRetriggered, 127);
    FeedTemplates({OneTrack("FILL", fill), OneTrack("FILL3", fill3), OneTrack("QUIET", quiet), OneTrack("LOUD", loud)});
    FeedBank(kInstrument, 1, {0});
    const uint8_t q = Add("QUIET");
    Frame();
    for (int i = 0; i < 5; ++i) Add("FILL");
    Add("FILL3");
    Frame(2);
    ASSERT_EQ(gVoCores.freeList.count, 4);
    const uint8_t l = Add("LOUD");
    Aud_EmiSetTrackStatus(l, 0, 1);
    Frame();
    EXPECT_EQ(KeyOnFrames(l).size(), 1u);
    EXPECT_EQ(Perf(q, 0)->voices[0].get(), nullptr);  // stolen
    EXPECT_NE(Perf(q, 0)->seq.pendingKeyOn[0].get(), nullptr);  // its looping key-on kept
    const int stolenAt = sFrame;
    Frame(17);
    const std::vector<int> qf = KeyOnFrames(q);
    ASSERT_EQ(qf.size(), 2u);
    EXPECT_LE(qf[1] - stolenAt, 16);
    EXPECT_NE(Perf(q, 0)->voices[0].get(), nullptr);
}

TEST_F(Sequencer, PausingKeepsSubMixZeroRunning) {
    AudioTrack ui = KeyOnTrack(kInstrument);
    ui.commands = {{0, 0, 0, 10, 2, 0, 100}, {0, 0, 1, 30, 1, 0, 0}};
    AudioTrack game = ui;
    game.subMix = 3;
    FeedTemplates({OneTrack("UI", ui), OneTrack("GAME", game)});
    FeedBank(kInstrument, 1);
    const uint8_t u = Add("UI");
    const uint8_t g = Add("GAME");
    Aud_Pause(1, 0);
    Frame(20);
    EXPECT_EQ(KeyOnFrames(u).size(), 1u);
    EXPECT_TRUE(KeyOnFrames(g).empty());
    Aud_Pause(0, 0);
    Frame(20);
    EXPECT_EQ(KeyOnFrames(g).size(), 1u);
}

}  // namespace
