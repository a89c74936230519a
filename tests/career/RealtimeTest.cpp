// The real-time events driver behind its empty calendar: date queries against a fixed today, the flat
// functions, its stream clients and the scenario markers of a hole.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "career/GameModeDriverRTE.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "core/UKernel.h"
#include "tests/gamecore/GameCoreFixture.h"

namespace {

// Neither SetUp nor TearDown resets this date, so it carries over between tests. A test that asks
// about today sets it first.
CalDate gToday = 0;
// The hook reads gToday on each call, so a test can move the day without installing the hook
// again.
CalDate FixedToday() {
    return gToday;
}

CalDate Date(uint32_t month, uint32_t day, uint32_t year) {
    CalDate d;
    CalDate_SetMDY(&d, month, day, year);
    return d;
}

// The hook, the calendar and the drivers are globals that outlive a test, so both ends of the
// fixture put them back to a known state.
class RealtimeTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        gCalDateTodayHook = &FixedToday;
        rteModeDriver.ClearScenarioMarkers();
    }
    void TearDown() override {
        gCalDateTodayHook = nullptr;
        // A test may have pointed the calendar at an array on its own stack, which is gone by now.
        // Pointer and count are cleared together so that no later lookup walks it.
        GameModeDriverRTE::m_RTEs.calendar = nullptr;
        GameModeDriverRTE::m_RTEs.m_numCalendarEntries = 0;
        rteModeDriver.ClearScenarioMarkers();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
        GameCoreTest::TearDown();
    }
};

TEST_F(RealtimeTest, TheEmptyCalendarHasNoEventOnAnyDate) {
    for (CalDate d :
         {CalDate{0}, CalDate{1}, Date(3, 15, 2006), Date(7, 4, 2007), Date(1, 1, 2013), CalDate{65535}}) {
        // Both start at 5, a value the lookup does not give here, so the checks below prove that a
        // miss writes -1 and 0 instead of leaving the outputs alone.
        int32_t index = 5, day = 5;
        EXPECT_FALSE(GM_RealtimeMode_GetEventByDate(d, &index, &day)) << d;
        EXPECT_EQ(index, -1);
        EXPECT_EQ(day, 0);
        EXPECT_EQ(GM_RealtimeMode_GetEventInfoByDate(d), nullptr);
    }
    gToday = Date(7, 4, 2007);
    EXPECT_EQ(rteModeDriver.GetNextEvent(), -1);
    // A selection made beforehand makes the failed select visible: SelectEventToday must return
    // false and leave the 3 in place.
    rteModeDriver.SelectEvent(3);
    EXPECT_FALSE(GM_RealtimeMode_SelectEventToday());
    EXPECT_EQ(rteModeDriver.m_selectedEvent, 3) << "nothing selected";
    EXPECT_EQ(GM_RealtimeMode_GetEventInfo(0), nullptr);
    EXPECT_FALSE(GM_RealtimeMode_IsEventComplete(0, 0));
    EXPECT_EQ(rteModeDriver.GetDevPointAssignment(0), -1);
    EXPECT_FALSE(rteModeDriver.IsSkillsChallenge());
    EXPECT_FALSE(rteModeDriver.CheckCurrentEventActorPosition()) << "no current event starts away from the tee";
    // The answer is true even though GetEventInfo(0) has just returned null, so it does not depend
    // on a calendar entry.
    EXPECT_TRUE(rteModeDriver.CanPlayEvent(0));
}

TEST_F(RealtimeTest, ACalendarEntryMatchesOnlyItsDateAndNoYearOutsideTheTen) {
    // A calendar is never loaded in the game; one set here shows the lookup's bounds.
    RTECalendarEntry entries[2] = {};
    // The slot is the year minus 2003, so 2007 uses slot 4 and 2012 uses slot 9, the last of the
    // ten. Entry 0 stays zeroed, so a hit has to report index 1.
    entries[1].startDate[2007 - 2003] = Date(7, 4, 2007);
    entries[1].startDate[9] = Date(5, 1, 2012);
    GameModeDriverRTE::m_RTEs.calendar = entries;
    GameModeDriverRTE::m_RTEs.m_numCalendarEntries = 2;
    int32_t index = 0, day = 0;
    EXPECT_TRUE(rteModeDriver.GetEventByDate(Date(7, 4, 2007), &index, &day));
    EXPECT_EQ(index, 1);
    // Days count from 1 on the start date; 0 is what a miss gives.
    EXPECT_EQ(day, 1);
    EXPECT_TRUE(rteModeDriver.GetEventByDate(Date(5, 1, 2012), &index, &day));
    // One day after the start no longer matches this entry.
    EXPECT_FALSE(rteModeDriver.GetEventByDate(Date(7, 5, 2007), &index, &day));
    // Years 2002 and 2013 form no slot (the slot before and after the ten).
    for (CalDate d : {Date(5, 1, 2002), Date(5, 1, 2013), Date(1, 1, 2079)}) {
        // By the same subtraction 2002 would give slot -1, 2013 slot 10 and 2079 slot 76, all
        // outside startDate, so the year has to be checked before it is used as an index.
        EXPECT_FALSE(rteModeDriver.GetEventByDate(d, &index, &day));
        EXPECT_EQ(index, -1);
    }
    gToday = Date(7, 4, 2007);
    EXPECT_TRUE(GM_RealtimeMode_SelectEventToday());
    EXPECT_EQ(rteModeDriver.m_selectedEvent, 1);
    EXPECT_EQ(rteModeDriver.GetNextEvent(), 1);
    gToday = Date(1, 1, 2002);
    // The entry's dates in 2007 and 2012 lie ahead of this day, yet the answer is -1: a today
    // without a slot finds no next event.
    EXPECT_EQ(rteModeDriver.GetNextEvent(), -1);
}

TEST_F(RealtimeTest, TheCalendarStartsTodayInsideItsSpanAndOnlyThePastCanBePlayed) {
    struct Case {
        CalDate today, initial;
    };
    // The span runs from 1 September 2006 to 30 September 2007. Earlier days move up to its start,
    // later ones back to its end, and both ends and the days between stay as they are. 31 August
    // 2006 checks the edge one day before the start.
    const Case cases[] = {
        {Date(3, 15, 2006), Date(9, 1, 2006)},  {Date(8, 31, 2006), Date(9, 1, 2006)},
        {Date(9, 1, 2006), Date(9, 1, 2006)},   {Date(9, 20, 2007), Date(9, 20, 2007)},
        {Date(9, 30, 2007), Date(9, 30, 2007)}, {Date(10, 3, 2007), Date(9, 30, 2007)},
        {Date(4, 3, 2008), Date(9, 30, 2007)},
    };
    for (const Case& c : cases) {
        gToday = c.today;
        EXPECT_EQ(rteModeDriver.UI_GetCalendarInitialDate(), c.initial) << c.today;
    }
    gToday = Date(4, 3, 2008);
    // Today itself counts as playable; the first refused date is tomorrow. No calendar is set
    // here, so the date alone decides.
    EXPECT_TRUE(rteModeDriver.UI_CanPlayEventOnDate(gToday));
    EXPECT_TRUE(rteModeDriver.UI_CanPlayEventOnDate(Date(4, 2, 2008)));
    EXPECT_FALSE(rteModeDriver.UI_CanPlayEventOnDate(Date(4, 4, 2008)));
}

TEST_F(RealtimeTest, TheFlatFunctionsFollowTheCurrentDriver) {
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    // With a driver of another kind current, the pointer is null although the rteModeDriver object
    // still exists. Callers have to allow for that.
    EXPECT_EQ(RTEDPtr(), nullptr);
    EXPECT_FALSE(GM_Currently_RealtimeMode());
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_RTE);
    EXPECT_EQ(RTEDPtr(), &rteModeDriver);
    EXPECT_TRUE(GM_Currently_RealtimeMode());
    GM_RealtimeMode_SelectEvent(4);
    EXPECT_EQ(rteModeDriver.m_selectedEvent, 4);
    // This getter answers 0 while event 4 is selected, which is why the selection is read from
    // m_selectedEvent above.
    EXPECT_EQ(GM_RealtimeMode_GetSelectedEvent(), 0);
    EXPECT_EQ(GM_RealtimeMode_GetTrophyID(), 0);
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
    EXPECT_FALSE(GM_Currently_RealtimeMode());
}

// The real-time mode's profile select clears every valid flag. Starting an event makes the selected
// event current and puts the loaded profile back in the game (its awards and the save after the round need
// it); a player 0 without a loaded profile stays out.
TEST_F(RealtimeTest, StartingAnEventPutsTheLoadedProfileInTheGame) {
    UserInfo* player0 = USERMgr()->GetUserInfo(0);
    ASSERT_NE(player0, nullptr);
    // Player 0 belongs to the user manager and is shared with other tests, so both flags are saved
    // here and written back at the end.
    const uint8_t present = player0->mPresent, valid = player0->mValid;
    for (const bool loaded : {true, false}) {
        SCOPED_TRACE(loaded);
        player0->mPresent = loaded ? 1 : 0;
        // Clearing the flags after mPresent is set means that a 1 in mValid below can only come
        // from StartEvent. In the second pass it also removes the 1 left by the first.
        USERMgr()->ResetUsersValidStatus();
        rteModeDriver.SelectEvent(2);
        rteModeDriver.StartEvent();
        EXPECT_EQ(rteModeDriver.m_currentEvent, 2);
        EXPECT_EQ(player0->mValid, loaded ? 1 : 0);
    }
    player0->mPresent = present;
    player0->mValid = valid;
}

TEST_F(RealtimeTest, TheStreamClientsHandTheNamesToTheLocalisationModule) {
    // The stream module has to be up before clients register and is closed only after they are
    // removed, so the callback list can be inspected in between.
    Stream_InitModule();
    GameModeDriverRTE::RegisterStreamClients();
    int found = 0;
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        for (const char* id : {"RTEc", "RTEn", "RTEs"})
            found += gLoadChunkCallbackList[i].chunkId == FourCC(id[0], id[1], id[2], id[3]);
    EXPECT_EQ(found, 3);
    // 'RTEs' is given back unread; the fixture checks that no block stays behind.
    GameModeDriverRTE::StreamCallbackRTEs(MakeChunk(FourCC("RTEs"), {1, 2, 3}));
    GameModeDriverRTE::UnregisterStreamClients();
    found = 0;
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        for (const char* id : {"RTEc", "RTEn", "RTEs"})
            found += gLoadChunkCallbackList[i].chunkId == FourCC(id[0], id[1], id[2], id[3]);
    EXPECT_EQ(found, 0);
    Stream_CloseModule();
}

// Writes the high byte first: 0x01020304 is appended as 1, 2, 3, 4.
void Be32(std::vector<uint8_t>& v, uint32_t x) {
    for (int s = 24; s >= 0; s -= 8) v.push_back(static_cast<uint8_t>(x >> s));
}

// A 'Cact' chunk body holding one 'tACT' sub-record of `size` bytes (header included) for actor number
// `key`, kind 10, at (x, 2, 3).
std::vector<uint8_t> MarkerRecord(uint32_t key, float x, uint32_t size = 8 + 25) {
    std::vector<uint8_t> v;
    Be32(v, FourCC("tACT"));
    Be32(v, size);
    Be32(v, key);
    v.push_back(10);
    // Three filler bytes after the kind bring the position to offset 16: 8 of header, 4 of key, 1
    // of kind and 3 of filler. The three floats then end at offset 28.
    v.insert(v.end(), 3, 0);
    for (float f : {x, 2.0f, 3.0f}) {
        uint32_t bits;
        std::memcpy(&bits, &f, 4);
        Be32(v, bits);
    }
    Be32(v, 0);
    v.push_back(0);
    // Only cuts, never extends, while the size field keeps the requested number. A size of 27 is
    // cut to 27 bytes and padded back to 28, so only the size field tells it from a record that
    // holds the whole position.
    v.resize(size < v.size() ? size : v.size());
    while (v.size() % 4) v.push_back(0);
    return v;
}

TEST_F(RealtimeTest, ScenarioMarkersKeepEightAndRefuseShortRecords) {
    for (uint32_t i = 1; i <= 9; ++i) {
        TStreamData* chunk = MakeChunk(FourCC("Cact"), MarkerRecord(i, static_cast<float>(i)));
        // The chunk's subId has to equal the record's key, or the record is not found; the chunk
        // with subId 6 and key 5 below relies on this.
        chunk->subId = i;
        diag_.clear();
        rteModeDriver.ScenarioMarkerActor(chunk);
        EXPECT_EQ(diag_.lines().empty(), i <= 8) << i;
        // ScenarioMarkerActor leaves the chunk with its caller, so the test frees it whether the
        // marker was taken or refused.
        gGolfAllocator.Free(chunk, 0);
    }
    ASSERT_EQ(rteModeDriver.GetNumScenarioMarkers(), 8);
    EXPECT_EQ(rteModeDriver.GetScenarioMarker(0).id, 0);
    // Ids count from 0, so actor 8 has become marker 7 with x 8.0. The refused ninth actor has
    // overwritten nothing.
    EXPECT_EQ(rteModeDriver.GetScenarioMarker(7).id, 7);
    EXPECT_EQ(rteModeDriver.GetScenarioMarker(7).position[0], 8.0f);
    EXPECT_EQ(rteModeDriver.GetScenarioMarker(7).position[2], 3.0f);

    rteModeDriver.ClearScenarioMarkers();
    // A record that ends inside the position, or a chunk without the record, is refused.
    for (uint32_t size : {8u + 4u, 8u + 19u}) {
        TStreamData* chunk = MakeChunk(FourCC("Cact"), MarkerRecord(5, 1.0f, size));
        chunk->subId = 5;
        diag_.clear();
        rteModeDriver.ScenarioMarkerActor(chunk);
        EXPECT_FALSE(diag_.lines().empty()) << size;
        gGolfAllocator.Free(chunk, 0);
    }
    TStreamData* other = MakeChunk(FourCC("Cact"), MarkerRecord(5, 1.0f));
    other->subId = 6;
    rteModeDriver.ScenarioMarkerActor(other);
    gGolfAllocator.Free(other, 0);
    rteModeDriver.ScenarioMarkerActor(nullptr);
    EXPECT_EQ(rteModeDriver.GetNumScenarioMarkers(), 0);
    // The smallest record that holds the position is taken.
    TStreamData* tight = MakeChunk(FourCC("Cact"), MarkerRecord(2, 1.0f, 8 + 20));
    tight->subId = 2;
    rteModeDriver.ScenarioMarkerActor(tight);
    gGolfAllocator.Free(tight, 0);
    EXPECT_EQ(rteModeDriver.GetNumScenarioMarkers(), 1);
}

}  // namespace
