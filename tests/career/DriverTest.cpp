// The driver manager, the driver types, forwarding to the game mode, difficulty proofing and the
// proofing records.
#include <gtest/gtest.h>

#include "tests/support/GuiQueue.h"

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverElimination.h"
#include "career/GameModeDriverKorvoChallenge.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverTraditional.h"
#include "career/GameModeDriverTrainingEvent.h"
#include "career/GameModeDriverVKATour.h"
#include "core/Misc.h"
#include "course/CrACSliderMgr.h"
#include "frontend/FE_Options.h"
#include "hud/GUI.h"
#include "modes/ElimLineupManager.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tools/writers/KorvoProofWriter.h"

namespace {

// A game mode that records which operations reached it and answers with fixed values.
class RecordingMode : public GameModeBase {
public:
    // The comma operator runs Note first and then yields the fixed answer. The flag is widened to
    // int32_t on the way, so the log shows it as a number.
    bool GameFinished(uint8_t f) override { return Note("GameFinished", f), true; }
    bool GoToPlayoff(uint8_t f) override { return Note("GoToPlayoff", f), true; }
    void StartGamePreData() override { Note("StartGamePreData", 0); }
    void EndHole() override { Note("EndHole", 0); }
    void EndGame() override { Note("EndGame", 0); }
    // The numeric answers 7, 11, 12 and 13 all differ, so a driver that forwards to the wrong
    // operation is caught by its result as well as by the log.
    int32_t GetScoreDisplayMode(uint8_t f) override { return Note("GetScoreDisplayMode", f), 7; }
    void GetCurrentScoreString(char* buffer, int32_t size) override {
        Note("GetCurrentScoreString", size);
        // The text has nine characters, so the size must be at least 10 for strncpy to end it with
        // a zero; the callers here pass 16.
        std::strncpy(buffer, "-3 thru 9", static_cast<size_t>(size));
    }
    bool IsPuttForLead(PlayerNumber_t p) override { return Note("IsPuttForLead", p), true; }
    bool IsPuttForWin(PlayerNumber_t p) override { return Note("IsPuttForWin", p), true; }
    int32_t GetCurrentLead(PlayerNumber_t p) override { return Note("GetCurrentLead", p), 11; }
    int32_t GetPotentialLead(PlayerNumber_t p) override { return Note("GetPotentialLead", p), 12; }
    int32_t GetPotentialHoleResult(PlayerNumber_t p) override {
        return Note("GetPotentialHoleResult", p), 13;
    }
    bool IsSpudHudUsed() override { return Note("IsSpudHudUsed", 0), true; }

    // Entries look like "EndHole:0" and keep the order of the calls. Operations without an
    // argument log 0.
    void Note(const char* op, int32_t arg) { calls.push_back(std::string(op) + ":" + std::to_string(arg)); }
    std::vector<std::string> calls;
};

class DriverTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        // The slider manager is made only if none exists yet. Otherwise sliders_ stays null and
        // the delete in TearDown does nothing, so the fixture frees only what it made.
        if (!CrACSliderMgr::ms_Singleton) sliders_ = new (QV::golf) CrACSliderMgr();
        // Drops whatever is already queued, so a test sees only the messages it caused.
        TakeQueuedUIMessages();
    }
    void TearDown() override {
        // A RecordingMode is a local of the test body and is already destroyed here, so the
        // pointer must go before anything else can use it.
        GameMgr()->SetGameModeForTest(nullptr);
        GameMgr()->CreateGameMode(0);
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GamePlayerMgr()->DeleteAll();
        gg.numberOfPlayers = 1;
        // Freed before the base fixture's teardown, the reverse of the order in SetUp.
        delete sliders_;
        GameCoreTest::TearDown();
    }
    CrACSliderMgr* sliders_ = nullptr;
};

// The static driver of each type, null for the types without one.
GameModeDriver* DriverOfType(int32_t type) {
    // Types 4 and 8 have no driver and share the default with values outside the enumeration.
    switch (type) {
        case 0:
            return &vkaModeDriver;
        case 1:
            return &vkaGrudgeMatchModeDriver;
        case 2:
            return &rteModeDriver;
        case 3:
            return &traditionalModeDriver;
        case 5:
            return &korvoChallengeModeDriver;
        case 6:
            return &eliminationModeDriver;
        case 7:
            return &trainingEventModeDriver;
        default:
            return nullptr;
    }
}

TEST_F(DriverTest, EachTypeMakesItsDriverCurrentAndItAnswersOnlyToItsOwnType) {
    for (int32_t type : {0, 1, 2, 3, 4, 5, 6, 7, 8, -1, 99}) {
        SCOPED_TRACE(type);
        diag_.clear();
        // Another driver is made current before each type, so a type without a driver has
        // something to replace and cannot pass on an earlier round's leftover null.
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        EXPECT_TRUE(GMDriverMgr()->CreateGameModeDriver(static_cast<GM_DriverType_t>(type)));
        GameModeDriver* expected = DriverOfType(type);
        EXPECT_EQ(GMDriverMgr()->GetGameModeDriver(), expected);
        // Whatever was asked for, having no driver reads back as type 8: 4, -1 and 99 all end
        // there.
        EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), expected ? type : 8);
        // Values outside the enumeration are refused aloud; 4 and 8 simply mean none.
        EXPECT_EQ(!diag_.lines().empty(), type < 0 || type > 8);
        if (!expected) continue;
        for (int32_t asked = 0; asked <= 8; ++asked) {
            // The address of a local can never be a driver's, so it shows whether QueryInterface
            // wrote to out.
            void* sentinel = &asked;
            void* out = sentinel;
            const bool yes = expected->QueryInterface(static_cast<GM_DriverType_t>(asked), out);
            EXPECT_EQ(yes, asked == type) << "asked " << asked;
            if (yes) EXPECT_EQ(out, expected);
            // Only the real-time driver clears the result when it says no.
            else
                EXPECT_EQ(out, type == 2 ? nullptr : sentinel) << "asked " << asked;
        }
    }
}

TEST_F(DriverTest, CreatingTheTourClearsItsFlagsAndFantasyModeFollowsThem) {
    // The drivers are static objects, so their flags survive a change of driver until the tour is
    // created again.
    vkaModeDriver.m_guestsCached = 1;
    vkaModeDriver.m_fantasyPointsRace = 1;
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    // The points-race flag is still 1 here; the answer is false because the tour is not the
    // current driver.
    EXPECT_FALSE(GMDriverMgr()->IsInFantasyVantuMode());
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    EXPECT_EQ(vkaModeDriver.m_guestsCached, 0);
    // Now the tour is current, so false means that creating it cleared the points-race flag.
    EXPECT_FALSE(GMDriverMgr()->IsInFantasyVantuMode());
    vkaModeDriver.m_fantasyPointsRace = 1;
    EXPECT_TRUE(GMDriverMgr()->IsInFantasyVantuMode());
    // Reset by hand, because Init is not shown to clear the flag and the static driver would carry
    // it into later tests.
    vkaModeDriver.m_fantasyPointsRace = 0;
    GMDriverMgr()->Init();
    EXPECT_EQ(GMDriverMgr()->GetGameModeDriverType(), GM_DRIVER_QUICKPLAY);
}

TEST_F(DriverTest, TheBaseForwardsToTheGameModeAndAnswersDefaultsWithoutOne) {
    RecordingMode mode;
    GameMgr()->SetGameModeForTest(&mode);
    // A driver that keeps the base's operations.
    GameModeDriver base;
    GameModeDriver& d = base;
    EXPECT_TRUE(d.GameFinished(1));
    EXPECT_TRUE(d.GoToPlayoff(2));
    d.StartGamePreData();
    d.EndHole();
    d.EndGame();
    EXPECT_EQ(d.GetScoreDisplayMode(3), 7);
    EXPECT_TRUE(d.IsPuttForLead(1));
    EXPECT_TRUE(d.IsPuttForWin(2));
    EXPECT_EQ(d.GetCurrentLead(3), 11);
    EXPECT_EQ(d.GetPotentialLead(0), 12);
    EXPECT_EQ(d.GetPotentialHoleResult(1), 13);
    EXPECT_TRUE(d.IsSpudHudUsed());
    // Comparing the whole list shows that each operation reached the mode once, in order and with
    // its argument unchanged.
    const std::vector<std::string> expected = {
        "GameFinished:1",   "GoToPlayoff:2",         "StartGamePreData:0",       "EndHole:0",
        "EndGame:0",        "GetScoreDisplayMode:3", "IsPuttForLead:1",          "IsPuttForWin:2",
        "GetCurrentLead:3", "GetPotentialLead:0",    "GetPotentialHoleResult:1", "IsSpudHudUsed:0"};
    EXPECT_EQ(mode.calls, expected);
    // The base's score string is empty whatever the mode says.
    char text[16] = "untouched";
    d.GetCurrentScoreString(text, sizeof text);
    EXPECT_STREQ(text, "");

    // With no game mode, the queries answer false or 0 and the operations without a result simply
    // return.
    GameMgr()->SetGameModeForTest(nullptr);
    EXPECT_FALSE(d.GameFinished(1));
    EXPECT_FALSE(d.GoToPlayoff(1));
    d.StartGamePreData();
    d.EndHole();
    d.EndGame();
    EXPECT_EQ(d.GetScoreDisplayMode(1), 0);
    EXPECT_FALSE(d.IsPuttForLead(0));
    EXPECT_FALSE(d.IsPuttForWin(0));
    EXPECT_EQ(d.GetCurrentLead(0), 0);
    EXPECT_EQ(d.GetPotentialLead(0), 0);
    EXPECT_EQ(d.GetPotentialHoleResult(0), 0);
    EXPECT_FALSE(d.IsSpudHudUsed());
}

TEST_F(DriverTest, QuickPlayEliminationAndChallengeForwardTheScoreStringOrLeaveTheBuffer) {
    RecordingMode mode;
    // Unlike the base, which empties the buffer, these five pass the mode's string on. With no
    // mode they leave the buffer alone, so a caller must put something valid in it first.
    for (GameModeDriver* d : {static_cast<GameModeDriver*>(&traditionalModeDriver),
                              static_cast<GameModeDriver*>(&vkaGrudgeMatchModeDriver),
                              static_cast<GameModeDriver*>(&eliminationModeDriver),
                              static_cast<GameModeDriver*>(&rteModeDriver),
                              static_cast<GameModeDriver*>(&korvoChallengeModeDriver)}) {
        char text[16] = "untouched";
        GameMgr()->SetGameModeForTest(&mode);
        d->GetCurrentScoreString(text, sizeof text);
        EXPECT_STREQ(text, "-3 thru 9");
        GameMgr()->SetGameModeForTest(nullptr);
        // The first call overwrote the text, so the marker is put back before the call without a
        // mode.
        std::strcpy(text, "untouched");
        d->GetCurrentScoreString(text, sizeof text);
        EXPECT_STREQ(text, "untouched");
    }
    EXPECT_TRUE(traditionalModeDriver.ShouldAwardMatchMoney());
    EXPECT_TRUE(vkaGrudgeMatchModeDriver.ShouldAwardMatchMoney());
    EXPECT_FALSE(eliminationModeDriver.ShouldAwardMatchMoney());
    EXPECT_TRUE(traditionalModeDriver.AIUseDisplayStats());
    EXPECT_FALSE(rteModeDriver.AIUseDisplayStats());
}

TEST_F(DriverTest, EliminationStartMarksSeatedGolfersAndLeavesEmptySlotsAlone) {
    ElimLineupManager* lineups = ElimLineupManager::GetSingletonPtr();
    ASSERT_NE(lineups, nullptr);
    lineups->ResetLineup();
    // Every slot gets 5, a value that StartEvent does not write, so a slot it skipped can be told
    // from one it set to -1.
    for (auto& team : lineups->m_Lineup)
        for (auto& entry : team) entry.knockedOutHole = 5;
    lineups->m_Lineup[0][0].golfer = 3;
    // Golfer 0 is a real golfer, so this slot must count as seated and an empty slot cannot be
    // recognised by a zero.
    lineups->m_Lineup[1][7].golfer = 0;
    game().SetSpecials(1);
    game().roundsInEvent = 5;  // a new game's data starts with one round
    eliminationModeDriver.StartEvent();
    EXPECT_EQ(game().roundsInEvent, 1);
    EXPECT_EQ(game().GetSpecials(), 0);
    EXPECT_EQ(lineups->m_Lineup[0][0].knockedOutHole, -1);
    EXPECT_EQ(lineups->m_Lineup[1][7].knockedOutHole, -1);
    EXPECT_EQ(lineups->m_Lineup[0][1].knockedOutHole, 5);
    EXPECT_EQ(lineups->m_Lineup[1][6].knockedOutHole, 5);
    // The tee-off preparation ran with the seated golfers: their keys are stored.
    EXPECT_EQ(lineups->h_prevGolfer[0], 3u);
    EXPECT_EQ(lineups->h_prevGolfer[1], 0u);
    // The lineup belongs to a singleton, so it is emptied for the tests that follow.
    lineups->ResetLineup();
}

// The five slider values that ApplyKorvoProofSettings sets.
std::vector<std::pair<int32_t, int32_t>> SliderCalls() {
    std::vector<std::pair<int32_t, int32_t>> calls;
    // The sliders are read in the order of the table's rows: row 0 is slider 6 and row 4 is slider
    // 0. ExpectedSliders must keep the same order or the pairs do not match.
    for (int32_t s : {6, 5, 4, 3, 0}) calls.emplace_back(s, CrACSliderMgr::GetSliderValue(s));
    return calls;
}

std::vector<std::pair<int32_t, int32_t>> ExpectedSliders(int level) {
    // The row picks the slider and the column picks the level, from 0 to 6.
    return {{6, kKorvoProofSliderTable[0][level]},
            {5, kKorvoProofSliderTable[1][level]},
            {4, kKorvoProofSliderTable[2][level]},
            {3, kKorvoProofSliderTable[3][level]},
            {0, kKorvoProofSliderTable[4][level]}};
}

TEST_F(DriverTest, BeforeEachHoleTheLevelSetsTheFiveSliders) {
    game().proofingLevel = 0;
    traditionalModeDriver.PreHoleLoadInit();
    EXPECT_EQ(SliderCalls(), ExpectedSliders(0));
    // Both sides of the comparison above rest on the same table, so this line fixes one of its
    // numbers independently.
    EXPECT_EQ(ExpectedSliders(0)[0].second, 100);
    game().proofingLevel = 6;
    traditionalModeDriver.PreHoleLoadInit();
    EXPECT_EQ(SliderCalls(), ExpectedSliders(6));
    // Level 7 draws from stream 1 anew before every hole.
    game().proofingLevel = 7;
    Misc_SetSeedFunc(RANDOM_CORE, 1234);
    std::vector<uint32_t> draws;
    // Works out the levels in advance: each draw modulo 7 gives 0 to 6. The stream is then seeded
    // again, so the driver must repeat the same six draws, one per hole; an extra draw would shift
    // every later level.
    for (int i = 0; i < 6; ++i) draws.push_back(Misc_RandFunc(RANDOM_CORE) % 7);
    Misc_SetSeedFunc(RANDOM_CORE, 1234);
    for (uint32_t level : draws) {
        vkaModeDriver.PreHoleLoadInit();
        EXPECT_EQ(SliderCalls(), ExpectedSliders(static_cast<int>(level)));
    }
    // The drawn level is not written back. If it were, the level would no longer be 7 and the next
    // hole would not draw.
    EXPECT_EQ(game().proofingLevel, 7u);
}

// Builds the state in which the level update has something to judge: a course, n players with
// strokes, three selected holes, the third hole current and reactive proofing on. A test then
// changes single conditions to see the update hold back.
class ProofingTest : public DriverTest {
protected:
    // n players; each player's strokes on round holes 0-2 are par plus delta[hole].
    void Play(int n, std::vector<std::array<int32_t, 3>> deltas) {
        LoadPlainCourses(1);
        // The count must be set before CreateAll, which makes that many players.
        gg.numberOfPlayers = n;
        GamePlayerMgr()->CreateAll();
        // A failed ASSERT leaves only Play, not the test that called it.
        ASSERT_EQ(GamePlayerMgr()->GetNumPlayers(), n);
        game().currentCourse = 0;
        for (int b = 0; b < 3; ++b) {
            game().roundHole[b] = b;
            game().holeSelected[b] = 1;
        }
        // The index counts from 0, so 2 is the third hole, where the update takes place.
        game().currentHoleIndex = 2;
        game().reactiveProofing = 1;
        for (int p = 0; p < n; ++p)
            for (int b = 0; b < 3; ++b)
                GamePlayerMgr()->GetPlayer(p)->hole.strokes[b] = GM_GetHolePar(0, b) + deltas[p][b];
    }
};

TEST_F(ProofingTest, TheFieldAgainstParProposesALevelStep) {
    struct Case {
        uint32_t level;
        std::vector<std::array<int32_t, 3>> deltas;  // per player
        int32_t step, proposed;                      // step 99: nothing queued
    };
    // For each hole the players' strokes are averaged with truncation, par is taken off, and the
    // differences are added up. With four players the first hole is 6 under together: par - 1.5
    // becomes par - 2. The third is 1 under together: par - 0.25 becomes par - 1. A total of one
    // under asks for step 1, three or five under for step 2, and over par for the same steps
    // downwards.
    const Case cases[] = {
        {0, {{0, 0, 0}}, 99, 0},                        // at par
        {0, {{-1, 0, 0}}, 1, 1},                        // one under
        {0, {{-1, -1, -1}}, 2, 2},                      // three under
        {0, {{2, 2, 0}}, 99, 0},                        // over par, clamped at 0
        {3, {{1, 0, 0}, {1, 0, 0}}, -1, 2},             // two players, one over
        {3, {{0, 0, 0}, {-1, 0, 0}}, 1, 4},             // the stroke average truncates: par - 1
        {3, {{3, 0, 0}, {3, 0, 0}, {3, 0, 0}}, -2, 1},  // three players, three over
        {3, {{-2, -2, 0}, {-2, -2, 0}, {-1, -1, 0}, {-1, -1, -1}}, 2, 5},  // four players: -2 -2 -1
        {6, {{-3, 0, 0}}, 99, 6},                                          // harder than 6 is 6
        {6, {{1, 1, 1}}, -2, 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "level " << c.level << " players " << c.deltas.size());
        // The players of the previous case go first, since the next case may need a different
        // number.
        GamePlayerMgr()->DeleteAll();
        Play(static_cast<int>(c.deltas.size()), c.deltas);
        game().proofingLevel = c.level;
        TakeQueuedUIMessages();
        traditionalModeDriver.UpdateKorvoProofingLevel();
        const std::vector<QueuedUIMessage> got = TakeQueuedUIMessages();
        // Nothing is queued when the total is level, or when the limits 0 and 6 leave the level
        // where it was.
        if (c.step == 99) {
            EXPECT_TRUE(got.empty());
        } else {
            // The message carries the step first and then the proposed level, so level 3 with step
            // -2 proposes 1.
            EXPECT_EQ(got, (std::vector<QueuedUIMessage>{{15, c.step, c.proposed, 0}}));
        }
    }
}

TEST_F(ProofingTest, OnlyEveryThirdSelectedHoleOfAPlayedRoundCounts) {
    Play(1, {{-1, -1, -1}});
    game().proofingLevel = 0;
    // Unselected holes add nothing: one under in total.
    game().holeSelected[0] = 0;
    game().holeSelected[1] = 0;
    // EndHole is called here instead of the update itself, which shows that ending a hole triggers
    // it.
    traditionalModeDriver.EndHole();
    const std::vector<QueuedUIMessage> got = TakeQueuedUIMessages();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].a, 1);
    // Off, not a third hole, or a round hole outside 0-17: nothing.
    game().currentHoleIndex = 1;
    traditionalModeDriver.UpdateKorvoProofingLevel();
    // 20 is two past a multiple of three, just like 2, so it takes the range check to refuse it.
    for (int32_t h : {-1, 18, 20}) {
        game().currentHoleIndex = h;
        traditionalModeDriver.UpdateKorvoProofingLevel();
    }
    game().currentHoleIndex = 2;
    game().reactiveProofing = 0;
    traditionalModeDriver.UpdateKorvoProofingLevel();
    // The queue keeps what it is given, so this one check covers all five calls since it was last
    // emptied.
    EXPECT_TRUE(TakeQueuedUIMessages().empty());
    // No players: nothing, and no division by zero.
    game().reactiveProofing = 1;
    GamePlayerMgr()->DeleteAll();
    diag_.clear();
    traditionalModeDriver.UpdateKorvoProofingLevel();
    EXPECT_TRUE(TakeQueuedUIMessages().empty());
    EXPECT_TRUE(diag_.contains("0 players"));
}

TEST_F(DriverTest, ProofingRecordsComeFromTheChunkAndOnlyBelowTheirCount) {
    // The builder returns 20 bytes for these two records, so the five added below make 25. The
    // remainder must not be counted as a record.
    std::vector<uint8_t> bytes =
        career::BuildKorvoProofChunk({{10, 20, 30, 40, 50, 60, 70, 80, 90}, {1, 2, 3, 4, 5, 6, 7, 8, 9}});
    bytes.insert(bytes.end(), {0xEE, 0xEE, 0xEE, 0xEE, 0xEE});  // 25 bytes: a partial third record
    ASSERT_EQ(bytes.size(), 25u);
    KorvoProofDB::StreamCallback(MakeChunk(FourCC("KPDB"), bytes));
    EXPECT_EQ(s_KPDB.GetNumRecords(), 2u);
    ASSERT_NE(s_KPDB.GetRecord(1), nullptr);
    // The last value of the last record and the first value of the first one together check the
    // distance between records as well as the start.
    EXPECT_EQ(s_KPDB.GetRecord(1)[8], 9);
    EXPECT_EQ(s_KPDB.GetRecord(0)[0], 10);
    diag_.clear();
    // Index 2 is the first one past the count, where the leftover bytes lie. It gives null, as a
    // negative index does, and the refusal is reported.
    EXPECT_EQ(s_KPDB.GetRecord(2), nullptr);
    EXPECT_EQ(s_KPDB.GetRecord(-1), nullptr);
    EXPECT_TRUE(diag_.contains("outside"));
    // A second chunk replaces the first and gives its block back (the fixture checks the arenas).
    KorvoProofDB::StreamCallback(
        MakeChunk(FourCC("KPDB"), career::BuildKorvoProofChunk({{5, 5, 5, 5, 5, 5, 5, 5, 5}})));
    EXPECT_EQ(s_KPDB.GetNumRecords(), 1u);
    EXPECT_EQ(s_KPDB.GetRecord(0)[3], 5);
    // An empty chunk is accepted and also replaces what was loaded, so even index 0 is out of
    // range afterwards.
    KorvoProofDB::StreamCallback(MakeChunk(FourCC("KPDB"), {}));
    EXPECT_EQ(s_KPDB.GetNumRecords(), 0u);
    EXPECT_EQ(s_KPDB.GetRecord(0), nullptr);
}

}  // namespace
