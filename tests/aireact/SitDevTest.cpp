// The situational reactions: the script's checks, queueing, the state vector's groups, condition
// matching, processing with its no-repeat choices, suppression and delayed fly-bys.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "hud/GameEffects.h"
#include "modes/GameModeBattle.h"
#include "ai/SitDev.h"
#include "audio/GaudMusic.h"
#include "course/CrACSliderMgr.h"
#include "golferstate/GolferState.h"
#include "core/Locale.h"
#include "tests/ai/AIFixture.h"
#include "platform/base/DiagTrace.h"
#include "tests/support/DiagCapture.h"
#include "platform/base/FourCC.h"
#include "tools/writers/SscrWriter.h"
#include "tools/writers/TextWriter.h"

namespace {

using ai_test::AITest;
using writers::SscrAction;
using writers::SscrCondition;
using writers::SscrResponse;
using writers::SscrScript;
using writers::SscrSituation;

// Records what the reactions do instead of doing it.
struct Recorder : SitDevEffects {
    // Holds one entry per recorded effect, in call order: a word for the effect, then its
    // arguments separated by spaces. Tests compare these strings exactly, so a changed word, order
    // or spacing breaks their expectations.
    std::vector<std::string> calls;
    uint8_t commentStatus = 0;
    bool talkyIdle = true;
    void StartComment(uint8_t playlist, uint16_t id, int32_t mode) override {
        calls.push_back("comment " + std::to_string(playlist) + " " + std::to_string(id) + " " + std::to_string(mode));
    }
    uint8_t CommentStatus() override { return commentStatus; }
    void CrowdReaction(int32_t value, int32_t notBallHit) override {
        calls.push_back("crowd " + std::to_string(value) + " " + std::to_string(notBallHit));
    }
    // The third argument is unnamed and left out of the record, so a stream entry shows just
    // playlist and id, as in "stream 23 5".
    void OneShotStream(uint8_t playlist, uint16_t id, int32_t) override {
        calls.push_back("stream " + std::to_string(playlist) + " " + std::to_string(id));
    }
    bool TalkyIdle() override { return talkyIdle; }
    bool HasPrimedTalky(int32_t) override { return false; }
    void StopStream(int32_t) override {}
    bool CanTriggerTalky() override { return true; }
    bool PlayTalky(int32_t index, const char* anim, PlayerNumber_t) override {
        calls.push_back("talky " + std::to_string(index) + " " + anim);
        // Reports the line as started, so the caller goes on as it would after a talky that really
        // plays.
        return true;
    }
    void SetEmotion(PlayerNumber_t player, int32_t type) override {
        calls.push_back("emotion " + std::to_string(player) + " " + std::to_string(type));
    }
    // These three do nothing and add nothing to calls, so a test that expects an empty list does
    // not notice them.
    void SetPredictedEmotion(PlayerNumber_t, int32_t) override {}
    void InFlightMoment(PlayerNumber_t) override {}
    void ScriptedMoment(PlayerNumber_t, int32_t) override {}
    // Counts entries by prefix, since rfind with position 0 can match nowhere but at the start. A
    // prefix may leave out trailing arguments: "comment 0 40" counts "comment 0 40 1", but it
    // would count "comment 0 400 1" as well.
    int Count(const std::string& prefix) const {
        return static_cast<int>(std::count_if(calls.begin(), calls.end(),
                                              [&](const std::string& c) { return c.rfind(prefix, 0) == 0; }));
    }
};

// One record of situation `situation` running one action.
SscrScript OneRecord(uint8_t situation, SscrAction action, std::vector<SscrCondition> conditions = {}) {
    // Situation 0 makes the record match any queued situation, and an empty condition list leaves
    // nothing to fail. Tests change the returned script before loading it.
    SscrScript s;
    SscrSituation r;
    r.situation = situation;
    r.conditions = std::move(conditions);
    // An index into the script's action list. The action pushed below becomes number 0, so a test
    // that adds another action refers to it as 1.
    r.actions = {0};
    s.situations.push_back(r);
    s.actions.push_back(std::move(action));
    s.announcers.assign(64, 0);
    return s;
}
SscrAction Bank(std::vector<uint16_t> ids, uint8_t channel = 1) {
    SscrAction a;
    // Bit 0x80 marks a bank, whose entries are comment ids themselves; the low bits are the
    // channel. The default channel 1 gives 0x81.
    a.kind = static_cast<uint8_t>(0x80 | channel);
    a.entries = std::move(ids);
    return a;
}
SscrAction Responses(std::vector<uint16_t> indexes) {
    SscrAction a;
    // Without bit 0x80 the entries are indexes into the script's responses, here on channel 3. The
    // test must add those responses before loading, because the loader refuses an index past their
    // count.
    a.kind = 3;
    a.entries = std::move(indexes);
    return a;
}

// Gives every test a freshly started module whose effects go to a recorder. The script manager,
// its queue and its state vector are globals, so whatever a test leaves in them has to be undone
// in TearDown or by the test itself.
class SitDevTest : public AITest {
protected:
    void SetUp() override {
        AITest::SetUp();
        // Closing first drops a script that is still loaded; the tests that load nothing count on
        // starting without one.
        SitDev_vCloseModule();
        SitDev_vInitModule();
        // The module keeps working with this fixture member until TearDown takes it away again.
        SitDev_SetEffects(&rec);
        gg.numberOfPlayers = 1;
        gg.options.commentaryTalk = 1;
        // The soundtrack lists' music off: one-shot songs may play.
        std::memset(gg.options.soundtrackContextOn, 0, sizeof gg.options.soundtrackContextOn);
        // Index 0 is the first hole, for which slot 0 of the state vector reads 1; the script
        // source test at the end depends on it.
        GameMgr()->GetGameData()->currentHoleIndex = 0;
    }
    void TearDown() override {
        // Must happen before the fixture is destroyed, or the module would go on using a recorder
        // that no longer exists.
        SitDev_SetEffects(nullptr);
        SitDev_vCloseModule();
        // Queue tests add entries without processing them, and an assertion may end a test early.
        // Clearing the count keeps such entries out of the next test.
        SitDev_gScriptMgr.queueCount = 0;
        // The fly-by test switches the language, which is a global.
        currentLanguage = LOCALE_LANGUAGE_OS;
        AITest::TearDown();
    }
    // The two blocks are temporaries with equal bytes that vanish once the statement ends, so the
    // loader needs its own copy for the later runs. A failed ASSERT_TRUE returns from this helper
    // alone; the calling test carries on.
    void Load(const SscrScript& s) { ASSERT_TRUE(SitDev_LoadScriptBlock(Block(s).data(), Block(s).size())); }
    static std::vector<uint8_t> Block(const SscrScript& s) { return writers::SscrBlock(s); }
    // Plays one frame: all pairs of player and situation are queued first, then processed
    // together. Two calls of Run are therefore two frames, which matters wherever a channel stays
    // busy for the frame.
    void Run(std::initializer_list<std::pair<int, int>> entries) {
        for (auto [player, situation] : entries) SitDev_QueueEvent(player, 0, situation);
        SitDev_ProcessEventQueue();
    }
    Recorder rec;
};

// ---- loading -----------------------------------------------------------------------------------------

TEST_F(SitDevTest, TakesAWriterScriptAndAHandMadeBlock) {
    SscrScript s = OneRecord(5, Responses({0}));
    // Response type 7 is a crowd reaction and 12 its value, which gives "crowd 12 0" below.
    s.responses.push_back({7, 12, ""});
    Load(s);
    EXPECT_TRUE(SitDev_ScriptLoaded());
    Run({{0, 5}});
    EXPECT_EQ(rec.calls, std::vector<std::string>{"crowd 12 0"});

    // Taken from the tables: one situation record (any situation) with no conditions running action 0, a
    // response action whose one entry is response 0: a type-1 comment 0x0102.
    std::vector<uint8_t> b(44 + 52 + 8 + 4 + 8 + 4, 0);
    auto put32 = [&](size_t at, uint32_t v) { StoreBig<uint32_t>(b.data() + at, v); };
    put32(0, 1);
    put32(4, 1);
    put32(16, 1);
    // The words from 24 on are table offsets: the situation at 44, the action at 44 + 52 = 96, the
    // response at 108, then names and announcers. With no names stored, the last two both point at
    // 116. The action's one entry lies between the tables at 104.
    put32(24, 44);
    put32(28, 96);
    put32(32, 108);
    put32(36, 116);
    put32(40, 116);
    // Fills the record's eight condition slots with the end mark 0xF0. The condition count in the
    // byte before them stays 0.
    std::memset(b.data() + 44 + 5, 0xF0, 8);
    // The record has room for four action indexes; the first is action 0 and 0xFFF0 fills the
    // unused places.
    for (int k = 0; k < 4; ++k) StoreBig<uint16_t>(b.data() + 44 + 44 + 2 * k, k == 0 ? 0 : 0xFFF0);
    b[96] = 2;  // channel 2, not a bank
    b[97] = 100;
    b[99] = 1;
    // The action's entry list is found by its offset from the start of the block, 104, where the
    // next line stores response index 0.
    put32(100, 104);
    StoreBig<uint16_t>(b.data() + 104, 0);
    b[108] = 1;
    // 0x0102 is 258, the id in the expected "comment 0 258 1". Reading the big-endian bytes in the
    // wrong order would give 0x02010000 instead.
    put32(112, 0x0102);
    ASSERT_TRUE(SitDev_LoadScriptBlock(b.data(), b.size()));
    rec.calls.clear();
    Run({{0, 9}});
    EXPECT_EQ(rec.calls, std::vector<std::string>{"comment 0 258 1"});
}

TEST_F(SitDevTest, RefusesBlocksThatWouldBeReadOutsideThemselves) {
    SscrScript s = OneRecord(5, Responses({0}), {{3, 1, 0}});
    // A type 15 response carries a name, so the block has a string at its end that the
    // unterminated-name case can cut short.
    s.responses.push_back({15, 0x00030000, "swing"});
    const std::vector<uint8_t> good = Block(s);
    // The unedited block has to pass, otherwise the refusals below would prove nothing. It is
    // checked here and not loaded, so that the later test for "nothing was loaded" still holds.
    ASSERT_TRUE(SitDev_CheckScript(good.data(), good.size()));
    auto put32 = [](std::vector<uint8_t>& b, size_t at, uint32_t v) { StoreBig<uint32_t>(b.data() + at, v); };
    struct Case {
        const char* what;
        void (*edit)(std::vector<uint8_t>&);
    } cases[] = {
        {"short header", [](std::vector<uint8_t>& b) { b.resize(40); }},
        {"too many situations", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(b.data(), 500); }},
        {"nine conditions", [](std::vector<uint8_t>& b) { b[44 + 4] = 9; }},
        {"slot 121", [](std::vector<uint8_t>& b) { b[44 + 5] = 121; }},
        {"no-repeat slot at the count", [](std::vector<uint8_t>& b) { b[44] = 8; }},
        {"action index at the count", [](std::vector<uint8_t>& b) { StoreBig<uint16_t>(b.data() + 44 + 44, 1); }},
        {"entry list outside", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(b.data() + 96 + 4, 0x10000); }},
        {"response outside", [](std::vector<uint8_t>& b) { StoreBig<uint16_t>(b.data() + LoadBig<uint32_t>(b.data() + 100), 9); }},
        {"talky name unterminated", [](std::vector<uint8_t>& b) { b.resize(LoadBig<uint32_t>(b.data() + 36) + 3); }},
        {"announcer table outside", [](std::vector<uint8_t>& b) { StoreBig<uint32_t>(b.data() + 40, 0xFFFFFF); }},
    };
    (void)put32;
    for (const Case& c : cases) {
        // Edits a new copy for each case, so that a refusal comes from that case's damage alone.
        std::vector<uint8_t> bad = good;
        c.edit(bad);
        // A capture per case makes sure that the refusal line was written for this block and not
        // for an earlier one.
        DiagCapture diag;
        EXPECT_FALSE(SitDev_LoadScriptBlock(bad.data(), bad.size())) << c.what;
        EXPECT_TRUE(diag.contains("'sscr' refused")) << c.what;
    }
    EXPECT_FALSE(SitDev_ScriptLoaded()) << "nothing was loaded";
    // The 0xF0 end mark is no slot and passes.
    std::vector<uint8_t> end = good;
    // Byte 5 of the record is its first condition slot, so this writes the end mark into the
    // second, behind the one real condition.
    end[44 + 6] = 0xF0;
    EXPECT_TRUE(SitDev_CheckScript(end.data(), end.size()));
    // A new block replaces a loaded one.
    ASSERT_TRUE(SitDev_LoadScriptBlock(good.data(), good.size()));
    ASSERT_TRUE(SitDev_LoadScriptBlock(good.data(), good.size()));
    // Closing the module unloads the script, even one that replaced another.
    SitDev_vCloseModule();
    EXPECT_FALSE(SitDev_ScriptLoaded());
}

// ---- queueing ----------------------------------------------------------------------------------------

TEST_F(SitDevTest, QueueDropsAndResets) {
    SitDevScriptMgr& m = SitDev_gScriptMgr;
    DiagCapture diag;
    // Ten entries fit. The eleventh is dropped with a diagnostic and leaves the count at 10.
    for (int i = 0; i < 11; ++i) SitDev_QueueEvent(0, 0, 17);
    EXPECT_EQ(m.queueCount, 10);
    EXPECT_TRUE(diag.contains("SitDev event queue is full."));
    m.queueCount = 0;

    SitDev_QueueEvent(-1, 0, 5);
    SitDev_QueueEvent(5, 0, 5);
    EXPECT_EQ(m.queueCount, 0) << "negative players and players above 4 are dropped";
    SitDev_QueueEvent(4, 0, 5);
    ASSERT_EQ(m.queueCount, 1);
    EXPECT_EQ(m.queue[0].player, 0u) << "player 4 counts as player 0";

    GameMgr()->GetGameData()->SetCustomCourse(1);
    // Situation 30 is the fly-by. It is dropped before it reaches the queue, so the count stays at
    // the 1 left by the entry above.
    SitDev_QueueEvent(0, 0, 30);
    EXPECT_EQ(m.queueCount, 1) << "no fly-by on a custom course";
    GameMgr()->GetGameData()->SetCustomCourse(0);

    // Turn begun with a ball at rest already queued: the announcer state resets, the entry is dropped.
    m.state[101] = 1;
    // Both slots get a non-zero value, so that the zeros expected below can come only from the
    // reset.
    m.state[114] = 3;
    SitDev_QueueEvent(0, 0, 8);
    SitDev_QueueEvent(0, 0, 2);
    // One entry from before plus the ball at rest makes 2. Situation 2 did its reset but was not
    // added.
    EXPECT_EQ(m.queueCount, 2);
    EXPECT_EQ(m.state[101], 0);
    EXPECT_EQ(m.state[114], 0);

    // The break line is announced once until a new turn.
    SitDev_QueueEvent(0, 0, 26);
    SitDev_QueueEvent(0, 0, 26);
    EXPECT_EQ(m.queueCount, 3);
    // Emptying the queue by hand does not allow the break line again; the turn queued next does.
    // With no ball at rest waiting, that turn is kept too, which gives 2 entries.
    m.queueCount = 0;
    SitDev_QueueEvent(0, 0, 2);
    SitDev_QueueEvent(0, 0, 26);
    EXPECT_EQ(m.queueCount, 2);
    m.queueCount = 0;
}

// The event queue and the animation state are told of many things a second: their lines are traces,
// which a verbose log without --trace leaves out.
TEST_F(SitDevTest, EventAndAnimationLinesAreTraces) {
    // Both flags are process-wide, so they are saved here and put back at the end for the other
    // tests.
    const bool verbose = Diag_IsVerbose(), trace = Diag_IsTrace();
    // Verbose stays on for both passes, so the lines can appear or vanish through the trace flag
    // alone.
    Diag_SetVerbose(true);
    for (const bool on : {false, true}) {
        Diag_SetTrace(on);
        DiagCapture diag;
        SitDev_QueueEvent(0, 0, 17);
        SitDev_SetAnimationState(0, 3);
        EXPECT_EQ(diag.contains("sitdev SitDev_QueueEvent 0 0 17"), on);
        EXPECT_EQ(diag.contains("sitdev SitDev_SetAnimationState 0 3"), on);
    }
    SitDev_gScriptMgr.queueCount = 0;
    Diag_SetVerbose(verbose);
    Diag_SetTrace(trace);
}

// The groups form a chain from A to D, and a situation picks where filling starts: 1 and 30 at A,
// 2 at B, 3 and 33 at C, 5 and 29 at D. Situations 10 and 14 fill none of the four.
TEST_F(SitDevTest, EachSituationFillsItsGroupAndTheOnesAfter) {
    // Slot 30 (group A), 112 (B), 95 (C) and 103 (D) each take a value other than the marker.
    struct Case {
        int situation;
        bool a, b, c, d;
    } cases[] = {
        {1, true, true, true, true},    {30, true, true, true, true},  {2, false, true, true, true},
        {3, false, false, true, true},  {33, false, false, true, true}, {5, false, false, false, true},
        {29, false, false, false, true}, {10, false, false, false, false}, {14, false, false, false, false},
    };
    GameMgr()->GetGameData()->currentCourse = 7;
    GameMgr()->GetGameData()->currentGolfer = 0;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.situation);
        // Every slot is marked again for each case, or values filled by the case before would look
        // like this one's.
        for (uint16_t& v : SitDev_gScriptMgr.state) v = 0x7777;
        SitDev_FillState(0, k.situation);
        EXPECT_EQ(SitDev_gScriptMgr.state[30] != 0x7777, k.a);
        EXPECT_EQ(SitDev_gScriptMgr.state[112] != 0x7777, k.b);
        EXPECT_EQ(SitDev_gScriptMgr.state[95] != 0x7777, k.c);
        EXPECT_EQ(SitDev_gScriptMgr.state[103] != 0x7777, k.d);
    }
}

// Slot 6 is the word the player record keeps with its character link, for the player of the situation.
TEST_F(SitDevTest, TheCharacterValueSlotReadsThePlayerRecord) {
    // The current golfer is player 0 while the situation below belongs to player 1. Slot 6 must
    // therefore read 9, the word of the situation's player, and not 5.
    GameMgr()->GetGameData()->currentGolfer = 0;
    GetGamePlayer(0)->characterWord = 5;
    GetGamePlayer(1)->characterWord = 9;
    Run({{1, 2}});
    EXPECT_EQ(SitDev_gScriptMgr.state[6], 9);
    SitDev_FillState(0, 2);
    EXPECT_EQ(SitDev_gScriptMgr.state[6], 5);
    // The player records outlive the test, so the words go back to 0.
    GetGamePlayer(0)->characterWord = GetGamePlayer(1)->characterWord = 0;
}

TEST_F(SitDevTest, TheClubLostOnTheLastHoleIsBattleGolfsAndNoneElsewhere) {
    GameMgr()->GetGameData()->currentGolfer = 0;
    GameMgr()->CreateGameMode(0);
    SitDev_FillState(0, 1);
    // In a game without a lost club the slot holds 26, which stands for none.
    EXPECT_EQ(SitDev_gScriptMgr.state[93], 26);
    GameMgr()->CreateGameMode(25);
    // The cast relies on the line above having just created mode 25 as the current mode. The array
    // is indexed by player.
    static_cast<GameModeBattle*>(GameMgr()->GetGameMode())->m_ClubLostOnLastHole[0] = 7;
    SitDev_FillState(0, 1);
    EXPECT_EQ(SitDev_gScriptMgr.state[93], 7);
}

TEST_F(SitDevTest, TheRoundSlotsCountTheSelectedHolesAndSayWhetherThisIsTheFirst) {
    GameMgr()->GetGameData()->currentGolfer = 0;
    GameMgr()->CreateGameMode(0);
    IGameData* d = GameMgr()->GetGameData();
    // Selects hole indexes 9 to 12, so slot 28 must count 4. Index 9 is the first selected hole,
    // and slot 60 is 1 there although it is not the first hole of the course.
    for (int h = 0; h < 18; ++h) d->holeSelected[h] = h >= 9 && h <= 12;
    struct Case {
        int hole, first;
    } cases[] = {{9, 1}, {10, 0}, {12, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.hole);
        d->currentHoleIndex = c.hole;
        SitDev_FillState(0, 1);
        EXPECT_EQ(SitDev_gScriptMgr.state[28], 4);
        EXPECT_EQ(SitDev_gScriptMgr.state[60], c.first);
    }
    for (int h = 0; h < 18; ++h) d->holeSelected[h] = 1;
    SitDev_FillState(0, 1);
    EXPECT_EQ(SitDev_gScriptMgr.state[28], 18);
}

TEST_F(SitDevTest, TheSliderSlotsSayWhichCourseSliderGroupsLeftTheirDefaults) {
    GameMgr()->GetGameData()->currentGolfer = 0;
    SitDev_FillState(0, 1);
    for (int slot : {106, 107, 98, 108}) EXPECT_EQ(SitDev_gScriptMgr.state[slot], 0) << "no slider manager: " << slot;
    EXPECT_EQ(SitDev_gScriptMgr.state[83], 1) << "no tour event: 0 + 1";
    EXPECT_EQ(SitDev_gScriptMgr.state[111], 0);
    // From its construction on, FillState reads this local manager; before it, the four slots were
    // 0 for want of one.
    CrACSliderMgr sliders;
    // Starts with all sliders at their defaults, so that the single slider moved in a case is the
    // one difference.
    for (int32_t s = 0; s < kCrACNumSliders; ++s) sliders.value[s] = CrACSliderMgr::GetDefaultSliderValue(s);
    struct Case {
        int32_t slider;
        int slot;
    } cases[] = {{0, 106}, {1, 106}, {6, 107}, {7, 107}, {2, 98}, {4, 98}, {8, 108}};
    for (const Case& c : cases) {
        // One step away from the default is enough to set the group's slot. Sliders 0 and 1 share
        // slot 106, 6 and 7 share 107, 2 and 4 share 98, and 8 sets 108.
        sliders.value[c.slider] = static_cast<int8_t>(CrACSliderMgr::GetDefaultSliderValue(c.slider) + 1);
        SitDev_FillState(0, 1);
        for (int slot : {106, 107, 98, 108})
            EXPECT_EQ(SitDev_gScriptMgr.state[slot], slot == c.slot ? 1 : 0) << "slider " << c.slider << " slot " << slot;
        // Put back before the next case, which expects the other three slots to be 0.
        sliders.value[c.slider] = CrACSliderMgr::GetDefaultSliderValue(c.slider);
    }
}

// ---- conditions --------------------------------------------------------------------------------------

// The ball's lie (slot 22) and the predicted ball's (slot 27) are corrected for the commentary: out of
// bounds outside the course's boundary or on a material that only marks out-of-bounds ground, except for
// water; the cup bevel's class as 12; material 151 as 21.
TEST_F(SitDevTest, TheLieSlotsSayOutOfBoundsOutsideTheBoundaryAndOnMarkingGroundButKeepWater) {
    std::vector<MaterialListRecord> list = physics_test::DataList();
    // Entry 13 is written below, so a shorter list has to stop the test here.
    ASSERT_GT(list.size(), 13u);
    list[8].flags = 0x2;   // "object" (class 9): ground that marks out of bounds
    list[13].lieClass = 7;  // a water that marks out of bounds too
    list[13].flags = 0x2;
    UseList(list);
    Hole();  // the boundary: -190..190 on both axes
    GameMgr()->GetGameData()->currentGolfer = 0;
    struct Case {
        const char* what;
        int32_t material;
        float x;
        int32_t lie;
    } cases[] = {
        {"fairway inside", 1, 0.0f, 2},
        {"fairway outside", 1, 195.0f, 19},
        {"water outside", 6, 195.0f, 7},
        {"out-of-bounds ground inside", 8, 0.0f, 19},
        {"water on out-of-bounds ground", 13, 0.0f, 7},
        {"cup bevel", 11, 0.0f, 12},
        {"material 151", 151, 0.0f, 21},
    };
    for (const Case& k : cases) {
        CoreShotInfo_t* shot = Player(k.x, 0.0f, kLieFairway, 0);
        // Set after Player, which was given a fairway lie. The expected lies differ from case to
        // case, so they must come from the material and the position, not from that argument.
        shot->ball.currentMaterial = k.material;
        PhysicsBall_t& predicted = GetGamePlayer(0)->predictedBall;
        // The predicted ball is a copy of the real one, so both slots have to give the same
        // corrected lie.
        predicted = shot->ball;
        SitDev_FillState(0, 8);
        // The state vector stores unsigned 16-bit words while a lie is signed, hence the cast
        // before comparing.
        EXPECT_EQ(static_cast<int16_t>(SitDev_gScriptMgr.state[22]), k.lie) << k.what;
        // The predicted lie is compared only for material numbers that have a record in the list.
        if (k.material < static_cast<int32_t>(list.size())) {
            EXPECT_EQ(static_cast<int16_t>(SitDev_gScriptMgr.state[27]), k.lie) << k.what << " (predicted)";
        }
    }
}

TEST_F(SitDevTest, ConditionsCompareSignedAndUnsignedSlotsAndWrappingRanges) {
    // Builds a one-record block and copies the record out from behind the 44-byte header, so a
    // condition list can be tried against the live state vector without loading a script or
    // queueing an event.
    auto match = [](std::vector<SscrCondition> conditions, uint8_t modeOp = 0, uint32_t mask = 0) {
        SscrScript s = OneRecord(0, Bank({1}), conditions);
        s.situations[0].modeOperator = modeOp;
        s.situations[0].modeMask = mask;
        const std::vector<uint8_t> b = writers::SscrBlock(s);
        SitDevSituation r;
        std::memcpy(&r, b.data() + 44, sizeof r);
        return SitDev_ConditionsMatch(&r, 0);
    };
    uint16_t* state = SitDev_gScriptMgr.state;
    state[2] = static_cast<uint16_t>(-1);      // a lie of -1: slot 2 is signed
    state[3] = 0xFFFF;                         // a distance: slot 3 is unsigned
    // Operator 4 is "less than". Slot 2 reads 0xFFFF as -1, which is below 0; the unsigned slot 3
    // reads the same bits as 65535, which is not. Operator 3, "greater than", then holds for 65535
    // against 100.
    EXPECT_TRUE(match({{2, 4, 0}}));
    EXPECT_FALSE(match({{3, 4, 0}}));
    EXPECT_TRUE(match({{3, 3, 100}}));
    EXPECT_TRUE(match({{3, 5, 0x100}}));
    EXPECT_FALSE(match({{3, 6, 0}})) << "an unknown operator never holds";
    EXPECT_TRUE(match({{3, 0, 7}}));
    // Slot 17 > 300 with partner 57 < 50 wraps: 320 and 10 match, 100 does not.
    for (auto [v, expect] : {std::pair{320, true}, {10, true}, {100, false}}) {
        // Both slots carry the same value because the pair describes one range. Its lower limit
        // 300 lies above its upper limit 50, so passing either comparison is enough: 320 by the
        // first, 10 by the second, 100 by neither.
        state[17] = state[57] = static_cast<uint16_t>(v);
        EXPECT_EQ(match({{17, 3, 300}, {57, 4, 50}}), expect) << v;
    }
    // Without the wrap both must hold.
    state[17] = state[57] = 40;
    // Here 30 lies below 50, an ordinary range, and 40 is inside it. With a lower limit of 45 the
    // value 40 fails, although it is still below 50.
    EXPECT_TRUE(match({{17, 3, 30}, {57, 4, 50}}));
    EXPECT_FALSE(match({{17, 3, 45}, {57, 4, 50}}));
    // In single-player games slot 112 reads 0.
    state[112] = 1;
    gg.numberOfPlayers = 1;
    EXPECT_TRUE(match({{112, 1, 0}}));
    // Slot 114 sets its value; the next condition still takes the first pair.
    EXPECT_TRUE(match({{114, 0, 9}, {3, 3, 100}}));
    // Matching has a side effect here: testing the condition on slot 114 wrote 9 into the state
    // vector.
    EXPECT_EQ(state[114], 9);
    // The game-mode test on the mode bit, 32-bit unsigned.
    SitDev_gScriptMgr.gameModeBit = 1u << 6;
    // Operator 5 tests for shared bits. Mode bit 6 is 0x40, which mask 0x40 contains and mask 0x3F
    // does not; a comparison by size would wrongly accept the second.
    EXPECT_TRUE(match({}, 5, 0x40));
    EXPECT_FALSE(match({}, 5, 0x3F));
}

// ---- processing --------------------------------------------------------------------------------------

TEST_F(SitDevTest, OnlyTheFirstPlayersEntriesMatch) {
    SscrScript s = OneRecord(0, Responses({0}));
    s.responses.push_back({7, 1, ""});
    // The copy keeps action index 0, so both records use the same channel.
    SscrSituation second = s.situations[0];
    second.situation = 9;
    s.situations.push_back(second);
    Load(s);
    gg.numberOfPlayers = 2;
    // The any-situation record matches player 1's first entry; the hole record finds only player 0's.
    Run({{1, 5}, {0, 9}, {1, 9}});
    EXPECT_EQ(rec.calls, std::vector<std::string>{"crowd 1 0"}) << "the channel is then busy for the frame";
    EXPECT_EQ(SitDev_gScriptMgr.queueCount, 0);
}

// The queue is drained once a frame, but every record looks through all of it: a record of the second
// entry's situation plays in the same frame as the first entry's, each on its own channel.
TEST_F(SitDevTest, EachRecordFindsItsOwnSituationAnywhereInTheFramesQueue) {
    SscrScript s = OneRecord(5, Responses({0}));
    s.responses.push_back({7, 1, ""});
    SscrSituation later = s.situations[0];
    later.situation = 9;
    // Refers to the bank pushed two lines below, which becomes action 1 because OneRecord already
    // stored action 0. The bank is on channel 1 and the responses on channel 3, so neither blocks
    // the other.
    later.actions = {1};
    s.situations.push_back(later);
    s.actions.push_back(Bank({40}));
    Load(s);
    Run({{0, 5}, {0, 9}});
    EXPECT_EQ(rec.Count("crowd 1 0"), 1);
    EXPECT_EQ(rec.Count("comment 0 40"), 1);
    EXPECT_EQ(SitDev_gScriptMgr.queueCount, 0);
}

TEST_F(SitDevTest, ANoRepeatRecordPlaysOncePerShotSetUp) {
    SscrScript s = OneRecord(5, Responses({0}));
    // Slots below 8 are valid; the refused-block test uses 8 as the first bad one. The record
    // marks its slot when it plays, and the second run finds the mark.
    s.situations[0].noRepeatSlot = 5;
    s.responses.push_back({11, 40, ""});
    Load(s);
    Run({{0, 5}});
    Run({{0, 5}});
    EXPECT_EQ(rec.Count("comment 2 40"), 1);
    // Situation 3 clears the marks for a new shot. The recorder is not cleared in between, so the
    // count of 2 below is one play before and one after.
    Run({{0, 3}});
    Run({{0, 5}});
    EXPECT_EQ(rec.Count("comment 2 40"), 2);
}

TEST_F(SitDevTest, TwoResponsesOfOneTypePlayAtMostOnceAndTakeTurns) {
    SscrScript s = OneRecord(5, Responses({0, 1, 2}));
    // Two crowd responses compete for one play, while the type 14 response is the only one of its
    // kind and plays in every round as stream 23.
    s.responses = {{7, 100, ""}, {7, 200, ""}, {14, 5, ""}};
    Load(s);
    std::vector<std::string> crowd;
    for (int i = 0; i < 4; ++i) {
        rec.calls.clear();
        Run({{0, 5}});
        EXPECT_EQ(rec.Count("crowd"), 1);
        EXPECT_EQ(rec.Count("stream 23 5"), 1);
        for (const std::string& c : rec.calls)
            if (c.rfind("crowd", 0) == 0) crowd.push_back(c);
    }
    // Used marks: the two alternate in pairs.
    EXPECT_NE(crowd[0], crowd[1]);
    // No claim is made about crowd[1] and crowd[2]. Once both responses are used the marks start
    // over, so the second pair may open with the one that closed the first.
    EXPECT_NE(crowd[2], crowd[3]);
}

TEST_F(SitDevTest, AOneShotSongPlaysOnlyWhereTheModesSoundtrackListHasItsMusicOff) {
    SscrScript s = OneRecord(5, Responses({0}));
    s.responses = {{14, 5, ""}};
    Load(s);
    const uint8_t list = Gaud_GetCurrentQvTunzList(GameMgr()->DEPRECATED_GetGameModeID());
    for (const uint8_t musicOn : {0, 1}) {
        rec.calls.clear();
        // All other lists get the opposite setting, so looking at the wrong list would give the
        // wrong answer in both passes.
        std::memset(gg.options.soundtrackContextOn, 1 - musicOn, sizeof gg.options.soundtrackContextOn);
        gg.options.soundtrackContextOn[list] = musicOn;
        Run({{0, 5}});
        EXPECT_EQ(rec.Count("stream 23 5"), musicOn ? 0 : 1) << "music of list " << int(list) << " on: " << int(musicOn);
    }
}

TEST_F(SitDevTest, ABankStartsOverWithoutRepeatingItsLastComment) {
    Load(OneRecord(5, Bank({10, 11, 12})));
    std::vector<std::string> heard;
    // Twelve draws from a bank of three force it to start over several times, which is where a
    // repeat could slip in.
    for (int i = 0; i < 12; ++i) {
        rec.calls.clear();
        Run({{0, 5}});
        // This has to be an ASSERT, because the next line reads the first entry.
        ASSERT_EQ(rec.calls.size(), 1u);
        heard.push_back(rec.calls[0]);
    }
    for (size_t i = 1; i < heard.size(); ++i) EXPECT_NE(heard[i], heard[i - 1]) << i;
    // Every comment comes round.
    for (const char* c : {"comment 0 10 1", "comment 0 11 1", "comment 0 12 1"})
        EXPECT_NE(std::find(heard.begin(), heard.end(), c), heard.end()) << c;
    // An empty bank plays nothing.
    Load(OneRecord(5, Bank({})));
    rec.calls.clear();
    Run({{0, 5}});
    EXPECT_TRUE(rec.calls.empty());
}

TEST_F(SitDevTest, SuppressionRulesApplyInOrder) {
    // The two actions differ only in their channel, 1 for the commentary and 7 for the crowd, so a
    // different result for them in the same mode comes from a channel rule.
    SitDevAction commentary{0x81, 100, 0, 0, 0};
    SitDevAction crowd{0x87, 100, 0, 0, 0};
    struct Case {
        int mode;
        int category;
        const SitDevAction* action;
        int situation;
        bool suppressed;
    } cases[] = {
        {17, 2, &crowd, 5, true},        // rule 1: every action
        {9, 2, &commentary, 5, false},   // practice keeps category 2
        {9, 3, &crowd, 5, true},         // and drops every other
        {0, 4, &crowd, 5, false},        // rule 7: channels other than 1 and 2 are allowed
        {22, 4, &crowd, 5, false},       // before rule 8
        {22, 4, &commentary, 5, true},   // rule 8
        {11, 4, &commentary, 5, true},   // rule 10: the tutorial
        {11, 4, &crowd, 5, false},
        {0, 4, &commentary, 5, false},
    };
    for (const Case& k : cases) {
        // The rules read the current game mode, so it is created anew for each case.
        GameMgr()->CreateGameMode(k.mode);
        EXPECT_EQ(SitDev_SuppressAction(k.action, k.category, 0, k.situation), k.suppressed)
            << "mode " << k.mode << " category " << k.category;
    }
    // Back to mode 0, where the table shows the crowd action allowed, so that the course and the
    // moment are what suppress it below.
    GameMgr()->CreateGameMode(0);
    // Rule 2 on a random course, rule 6 during a special-meter moment.
    GameMgr()->GetGameData()->SetCustomCourse(1);
    EXPECT_TRUE(SitDev_SuppressAction(&crowd, 20, 0, 5));
    GameMgr()->GetGameData()->SetCustomCourse(0);
    // During the moment, category 4 is suppressed for situation 20 and category 2 goes on.
    // Clearing the settings afterwards ends the moment and keeps it from later tests.
    gGameEffectSettings.momentActive = 1;
    EXPECT_TRUE(SitDev_SuppressAction(&crowd, 4, 0, 20));
    EXPECT_FALSE(SitDev_SuppressAction(&crowd, 2, 0, 20));
    gGameEffectSettings = GameEffectSettings_t{};
    EXPECT_FALSE(SitDev_SuppressAction(&crowd, 4, 0, 20)) << "no moment";
}

TEST_F(SitDevTest, AnInFlightMomentHoldsTheCommentaryAndKeepsTheCrowdReactionForItsEnd) {
    SscrScript s = OneRecord(5, Responses({0, 1}));
    // Type 1 is a commentary line and type 7 a crowd reaction. One action runs both, so the moment
    // has to treat them separately: the comment is not started and the reaction is stored.
    s.responses = {{1, 40, ""}, {7, 9, ""}};
    Load(s);
    // Starts from cleared settings, so that the held values checked below were stored by this run.
    gGameEffectSettings = GameEffectSettings_t{};
    gGameEffectSettings.momentActive = 1;
    gGameEffectSettings.momentKind = kTorrexPredicted;
    Run({{0, 5}});
    EXPECT_EQ(rec.Count("comment"), 0);
    EXPECT_EQ(rec.Count("crowd"), 0);
    EXPECT_EQ(gGameEffectSettings.heldCrowdReaction, 1);
    // What is kept is the response's value 9, the crowd reaction to play later, and not the queued
    // situation 5.
    EXPECT_EQ(gGameEffectSettings.heldCrowdSituation, 9);
    // Clearing the settings throws the held reaction away as well, so the "crowd 9" counted below
    // comes from the second run.
    gGameEffectSettings = GameEffectSettings_t{};
    Run({{0, 5}});
    EXPECT_EQ(rec.Count("comment 0 40"), 1) << "without a moment both play";
    EXPECT_EQ(rec.Count("crowd 9"), 1);
}

TEST_F(SitDevTest, CategoryTwentyOneIsQuietDuringThePlayersHoleHistoryAndMidHoleFlyBys) {
    SitDevAction commentary{0x81, 100, 0, 0, 0};
    GameMgr()->CreateGameMode(0);
    struct Case {
        GolferState state;
        int category;
        bool suppressed;
    } cases[] = {
        {GSTATE_HOLE_HISTORY_FLY_BY, 21, true},
        {GSTATE_MID_HOLE_FLY_BY, 21, true},
        {GSTATE_INITIAL_FLY_BY, 21, false},  // the opening fly-by has its own comments
        {GSTATE_MID_HOLE_FLY_BY, 4, false},  // other categories go on
    };
    for (const Case& k : cases) {
        // Puts a single state on player 1's stack: slot 0 filled and top pointing at it.
        GolferStateMachine[1].slots[0] = k.state;
        GolferStateMachine[1].top = 0;
        EXPECT_EQ(SitDev_SuppressAction(&commentary, k.category, 1, 5), k.suppressed)
            << "state " << static_cast<int>(k.state) << " category " << k.category;
        // Asks about player 0 while player 1 is in the fly-by; the rule must look at the player it
        // is given.
        EXPECT_FALSE(SitDev_SuppressAction(&commentary, k.category, 0, 5)) << "another player's state";
    }
    // A top of -1 is an empty stack. Slot 0 still holds the mid-hole fly-by from the last case, so
    // reading the slot without checking top would suppress the comment.
    GolferStateMachine[1].top = -1;
    EXPECT_FALSE(SitDev_SuppressAction(&commentary, 21, 1, 5)) << "no state";
}

TEST_F(SitDevTest, TheGamesEffectsSeeATalkyLineBusyUntilItsChannelIsIdle) {
    // The base class is the one the game uses, so this test goes past the recorder to the real
    // talky manager.
    SitDevEffects effects;
    TalkyManager* mgr = TalkyManager::GetSingletonPtr();
    ASSERT_NE(mgr, nullptr);
    // The manager is a singleton shared with other tests, so its channel state is restored at the
    // end.
    const int32_t saved = mgr->talky.state;
    for (int32_t state : {0, 1, 2, 3}) {
        mgr->talky.state = state;
        EXPECT_FALSE(effects.TalkyIdle()) << "channel state " << state;
    }
    mgr->talky.state = TalkyChannel::kIdle;
    EXPECT_TRUE(effects.TalkyIdle());
    mgr->talky.state = saved;
}

TEST_F(SitDevTest, FlyByCommentsWaitInLanguage1AndPlayAtOnceOtherwise) {
    SscrScript s = OneRecord(30, Bank({40}));
    // Category 19 together with situation 30 makes this a fly-by comment. It is started with mode
    // 0, where the bank comments of the other tests use 1.
    s.situations[0].category = 19;
    Load(s);
    currentLanguage = LOCALE_LANGUAGE_0;
    Run({{0, 30}});
    EXPECT_EQ(rec.calls, std::vector<std::string>{"comment 0 40 0"});
    EXPECT_EQ(SitDev_GetDelayedFlyByID(), -1);

    // Language 1 without localised text for the bank drops the comment.
    currentLanguage = LOCALE_LANGUAGE_1;
    rec.calls.clear();
    Run({{0, 30}});
    EXPECT_TRUE(rec.calls.empty());
    EXPECT_EQ(SitDev_GetNumDelayedFlyBys(), 0);
    // A stored fly-by plays with its own id, then the list is empty.
    sDelayedFlyBy[0] = {nullptr, nullptr, 30, 40, 19};
    // The count and the entry belong together: an entry is not seen until the count covers it.
    sNumDelayedFlyBys = 1;
    EXPECT_EQ(SitDev_GetDelayedFlyByID(), 40);
    // Changing the language hides the stored fly-by without removing it; back in language 1 it is
    // still there to be played.
    currentLanguage = LOCALE_LANGUAGE_0;
    EXPECT_EQ(SitDev_GetDelayedFlyByID(), -1) << "only language 1 keeps fly-bys";
    currentLanguage = LOCALE_LANGUAGE_1;
    SitDev_PlayDelayedFlyBy();
    EXPECT_EQ(SitDev_GetNumDelayedFlyBys(), 0);
    EXPECT_EQ(sDelayedFlyBy[0].id, -1);

    // With a written text for the line, language 1 holds the comment back instead of speaking it, and the
    // fly-by plays it with its own id once the pop-up showing the text has closed.
    std::vector<text::CommentaryLine> sections[4];
    // The line's id 40 is the comment id in the bank, which is how the text is matched to the
    // comment.
    sections[2] = {{40, 0, 0, "a look down the hole"}};
    LocaleCommentary_vStreamCallback(
        terrain_fixture::MakeChunk(FourCC("LCIN"), text::BuildCommentaryChunk(sections), ++subId));
    // Without the text the comment would be dropped, as shown above, and the empty recorder below
    // would look the same. This makes sure that holding is what is tested.
    ASSERT_TRUE(Locale_HasLocalizedCommentaryText(40));
    rec.calls.clear();
    Run({{0, 30}});
    EXPECT_TRUE(rec.calls.empty()) << "held for the pop-up";
    EXPECT_EQ(SitDev_GetDelayedFlyByID(), 40);
    SitDev_PlayDelayedFlyBy();
    EXPECT_EQ(rec.calls, std::vector<std::string>{"comment 0 40 0"});
    EXPECT_EQ(SitDev_GetNumDelayedFlyBys(), 0);
    // Removes the text again, so that later tests find no localised commentary.
    LocaleCommentary_Close();
}

TEST_F(SitDevTest, TypeFiveNetworksLoadByHoleOrTeeRange) {
    // Flags 1 and 2 test the hole range, 4 and 0x20 the tee range; no flags always loads, and 0x40
    // does not load although both ranges fit. A tee index of 2 is tee 3, inside 2 to 3, while
    // index 3 is tee 4, outside 1 to 2. Index 9 loads for tees 1 to 2, so an index that large is
    // not taken as tee 10.
    struct Case {
        uint32_t flags;
        uint8_t holes[2], tees[2];
        int hole;
        bool load;
        int32_t teeIndex = 0;  // the current golfer's tee index (tee number - 1)
    } cases[] = {
        {1, {2, 4}, {9, 9}, 3, true},  {2, {2, 4}, {1, 1}, 5, false}, {4, {9, 9}, {1, 2}, 7, true},
        {0x20, {1, 1}, {2, 3}, 1, false}, {0, {9, 9}, {9, 9}, 1, true}, {0x40, {1, 18}, {1, 4}, 1, false},
        {0x20, {1, 1}, {2, 3}, 1, true, 2}, {4, {9, 9}, {1, 2}, 7, false, 3}, {4, {9, 9}, {1, 2}, 7, true, 9},
    };
    const int32_t savedTee = gg.teeColour[0];
    GameMgr()->GetGameData()->currentGolfer = 0;
    for (const Case& k : cases) {
        gg.teeColour[0] = k.teeIndex;
        const std::vector<uint8_t> attributes =
            writers::CommentaryNetworkAttributes(k.flags, k.holes[0], k.holes[1], k.tees[0], k.tees[1], 0);
        std::vector<uint8_t> net = writers::WriteNetworkData(5, writers::NetworkRing(ai_test::Rect(0, 1, 0, 1)), attributes);
        // The cases give hole numbers from 1, while the game data counts holes from 0.
        GameMgr()->GetGameData()->currentHole = k.hole - 1;
        // The callback expects the network itself, so the pointer skips the chunk header.
        EXPECT_EQ(SitDev_ShouldLoadNetworkCallback(reinterpret_cast<TNetwork*>(net.data() + kNetworkChunkHeaderSize)), k.load)
            << "flags " << k.flags << " tee index " << k.teeIndex;
    }
    gg.teeColour[0] = savedTee;
    SitDev_vInitBeforeHole();
    // The table takes 32 networks. Calls 33 to 40 leave the count where it is, and preparing the
    // next hole sets it back to 0.
    for (int i = 0; i < 40; ++i) SitDev_NetworkLoadCallback(nullptr);
    EXPECT_EQ(SitDev_NumCommentaryNetworks, 32);
    SitDev_vInitBeforeHole();
    EXPECT_EQ(SitDev_NumCommentaryNetworks, 0);
}

// ---- the script source ----------------------------------------------------------------------------------

// A source script loaded through the reactions: the holed ball is commented and cheered, a ball in the
// water groans, and the first reaction that speaks keeps the others quiet.
TEST_F(SitDevTest, AScriptFromItsSourceCommentsAndCheers) {
    SscrScript s;
    std::string error;
    ASSERT_TRUE(writers::SscrParseSource("# comment\n"
                                         "on 9 say 6\n"
                                         "on 9 crowd 3 100%\n"
                                         "on 9 say 7  # never: the commentary channel is taken\n"
                                         "on 12 0 = 1 say 10\n"
                                         "on 12 0 = 2 say 11\n",
                                         &s, &error))
        << error;
    EXPECT_EQ(s.announcers.size(), 12u);
    Load(s);
    Run({{0, 9}});
    // "say 7" matches as well but finds channel 1 taken by "say 6" in the same frame. The crowd
    // reaction has a channel of its own and still plays.
    EXPECT_EQ(rec.calls, (std::vector<std::string>{"comment 0 6 1", "crowd 3 1"}));
    rec.calls.clear();
    Run({{0, 12}});  // on the first hole: slot 0 is 1
    EXPECT_EQ(rec.calls, std::vector<std::string>{"comment 0 10 1"});
}

TEST_F(SitDevTest, ABadScriptSourceIsRefusedWithItsLine) {
    const struct {
        const char* source;
        const char* want;
    } cases[] = {
        {"", "no reaction"},
        {"on 9\n", "line 1: want: on SITUATION"},
        {"\non 40 say 1\n", "line 2: a situation is 0 to 36"},
        {"on 8 22 == 7 say 1\n", "line 1: no operator"},
        {"on 8 121 = 7 say 1\n", "line 1: a condition's slot is 0 to 120"},
        {"on 8 22 = 7\n", "line 1: want say ID... or crowd REACTION"},
        {"on 8 22 =\n", "line 1: a condition is SLOT OP VALUE"},
        {"on 9 say 1 150%\n", "line 1: a chance is 0% to 100%"},
        {"on 9 crowd 300\n", "line 1: want crowd REACTION"},
        {"on 9 yell 1\n", "line 1: a condition"},
    };
    for (const auto& c : cases) {
        SscrScript s;
        std::string error;
        EXPECT_FALSE(writers::SscrParseSource(c.source, &s, &error)) << c.source;
        // Searches for the fragment instead of comparing the whole message, so the wording around
        // it may change freely.
        EXPECT_NE(error.find(c.want), std::string::npos) << c.source << ": " << error;
    }
}

}  // namespace
