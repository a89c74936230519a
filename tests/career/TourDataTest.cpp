// The tour data: record layouts on hand-made bytes, the calendar and course look-ups, names and texts,
// purses and brackets, and the refusals of bad indices and offsets from the data.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "tests/career/TourFixture.h"

namespace {

// Inside this namespace the plain name TourData is the test fixture. The tour description that the
// tests build and install is tour::TourData, so the qualifier must stay.
class TourData : public TourTest {};

// Stores the value big-endian, the byte order of the tour chunks: 500000 is 0x0007A120 and becomes
// 00 07 A1 20. The vector is not grown, so at + 3 must already lie inside it.
void Put32(std::vector<uint8_t>& v, size_t at, uint32_t x) {
    for (int i = 0; i < 4; ++i) v[at + i] = static_cast<uint8_t>(x >> (24 - 8 * i));
}
// The 16-bit counterpart, also high byte first; -9 passed as 0xFFF7 is stored as FF F7.
void Put16(std::vector<uint8_t>& v, size_t at, uint16_t x) {
    v[at] = static_cast<uint8_t>(x >> 8);
    v[at + 1] = static_cast<uint8_t>(x);
}

TEST_F(TourData, RecordsAreReadAtTheirFileOffsets) {
    // Event 2 of a hand-made 'VKAc' and tournament 1 of a hand-made 'VKAt'.
    std::vector<uint8_t> events(VkaData::kCoursesSize, 0);
    // Event records are 160 bytes each. Start days are 16-bit values from offset 100, one per
    // season, so season 29 sits at 100 + 58 = 158, the last two bytes of the record.
    const size_t e = 2 * 160;
    Put32(events, e + 8, 1);          // tournament
    Put32(events, e + 20, 7);         // major flag
    Put32(events, e + 24, 2);         // tour level
    std::memcpy(&events[e + 40], "Champion Name!!!", 16);  // exactly 16 bytes, no terminator
    Put32(events, e + 60, 500000);    // purse
    Put16(events, e + 100 + 2 * 29, 50000);  // start day in season 29
    // Tournament records are 32 bytes. An event numbers its tournament from 1, with 0 for none, so
    // tournament 1 is the record at offset 0, which GetAnyRoundLowScore addresses with index 0.
    std::vector<uint8_t> tours(VkaData::kNumTournaments * 32, 0);
    Put16(tours, 0, 3);               // rounds
    Put16(tours, 30, static_cast<uint16_t>(-9));  // any-round low score
    LoadVKAtFromStream(MakeChunk(FourCC("VKAt"), tours));
    Locale_vStreamCallback(MakeChunk(FourCC("VKAc"), events), LOCALE_FILE_VKAC);
    currentLanguage = 0;
    Locale_vSetLanguageStrings();

    GameModeDriverVKATour& d = vkaModeDriver;
    EXPECT_EQ(d.GetVkaTourTournament(2), 1);
    EXPECT_EQ(d.GetEventInfo(2)->major.get(), 7);
    EXPECT_EQ(d.GetRounds(2), 3);
    EXPECT_EQ(d.GetAnyRoundLowScore(0), -9);
    EXPECT_STREQ(d.GetInitialChampName(2), "Champion Name!!!");  // read within its 16 bytes
    EXPECT_EQ(d.GetPurseForBracket(2, 0), 500000);
    EXPECT_EQ(d.GetStartDate(2, 29), 50000);
    EXPECT_EQ(d.GetStartDate(2, 30), 0) << "a season past 29 holds no event";
    // Event 61 answers 0xFFFF while a season past the last answers 0, so a caller cannot test for
    // just one of the two values.
    EXPECT_EQ(d.GetStartDate(61, 0), 0xFFFF);
    EXPECT_EQ(d.GetEventInfo(-1), nullptr);

    // The entrant's packed word and the season counters, from bytes.
    VkaTourSim_Entrant_MC_t en{};
    // The golfer is the top nine bits of the word at offset 4 and the cut flag is the bit below
    // them. 0x57 0x40 is 01010111 01000000: the first nine bits, 010101110, are 174 and the next
    // bit is 1. The target score is read at offset 2, the round scores from offset 6 and the
    // winnings at offset 12.
    uint8_t raw[16] = {0, 3, 0, 72, 0x57, 0x40, 68, 70, 71, 69, 0, 0, 0, 0, 0x10, 0};
    std::memcpy(&en, raw, 16);
    EXPECT_EQ(en.GetGolferID(), 174);
    EXPECT_TRUE(en.IsCut());
    EXPECT_EQ(en.targetScore.get(), 72);
    EXPECT_EQ(en.GetRoundScore(0), 68);
    EXPECT_EQ(en.GetRoundScore(1), 70);
    EXPECT_EQ(en.GetRoundScore(3), 69);
    EXPECT_EQ(en.winnings.get(), 4096u);
    // Nine signed bits hold -256 to 255. 511 sets all nine, so it reads back as -1 although the
    // stored bits are still 511.
    en.SetGolferID(511);
    EXPECT_EQ(en.GetGolferID(), -1) << "the nine bits are read with their sign";
    EXPECT_EQ(en.packed.get() >> 23, 511u);
    EXPECT_TRUE(en.IsCut()) << "setting the golfer keeps the other bits";
    GM_Vka_StatCounts c{};
    // Writing through a byte pointer tests the field offsets and byte order; setting and reading
    // the fields would pass with any layout.
    uint8_t* b = reinterpret_cast<uint8_t*>(&c);
    b[68] = 0x00, b[69] = 0x01, b[70] = 0x86, b[71] = 0xA0;  // season winnings 100,000
    b[94] = 0x00, b[95] = 0x02;                              // holes in one
    EXPECT_EQ(c.seasonWinnings.get(), 100000u);
    EXPECT_EQ(c.holesInOne.get(), 2u);
}

TEST_F(TourData, EventsAreFoundOnEveryDayOfTheirRounds) {
    tour::TourData src = SmallTour(4);
    Install(src);
    GameModeDriverVKATour& d = vkaModeDriver;
    season->SetSeason(0);
    const CalDate start = tour::CalDay(2008, 3, 10);
    int32_t event = 0, day = 0;
    for (int k = 0; k < 4; ++k) {
        ASSERT_TRUE(d.GetEventByDate(static_cast<CalDate>(start + k), &event, &day)) << k;
        EXPECT_EQ(event, 1);
        EXPECT_EQ(day, k);
    }
    // The fifth day is past a four-round event. A failed look-up also overwrites the event with
    // -1, so the caller's earlier value does not survive it.
    EXPECT_FALSE(d.GetEventByDate(static_cast<CalDate>(start + 4), &event, &day));
    EXPECT_EQ(event, -1);
    EXPECT_EQ(d.GetEndDate(1, 0), start + 3);
    // The limit shortens the event to two rounds, so its second day is still found and its third
    // is not.
    season->SetMaximumUserEvents(2);
    EXPECT_TRUE(d.GetEventByDate(static_cast<CalDate>(start + 1), &event, &day));
    EXPECT_FALSE(d.GetEventByDate(static_cast<CalDate>(start + 2), &event, &day));
    // Outside the seasons' years nothing is found, even on the event's month and day.
    EXPECT_FALSE(d.GetEventByDate(tour::CalDay(2007, 3, 10), &event, &day));
    // Season 0 is 2008, so the last season, 29, is 2037 and 2038 is the first year past it.
    EXPECT_FALSE(d.GetEventByDate(tour::CalDay(2038, 3, 10), &event, &day));
}

TEST_F(TourData, RoundsFollowThePointsRaceFantasyModeAndTourLevel) {
    tour::TourData src = SmallTour(4);
    // Event 44 belongs to the points race: it differs from event 1 only in its number, yet it
    // loses its rounds when the cup is switched off.
    src.events[44] = src.events[1];
    src.events[7] = src.events[1];
    src.events[7].major = 1;
    src.tournaments[0].rounds = 6;  // a tournament counts at most four rounds
    Install(src);
    GameModeDriverVKATour& d = vkaModeDriver;
    EXPECT_EQ(d.GetRounds(1), 4);
    EXPECT_EQ(d.GetRounds(44), 4);
    season->SetVantuCupEnabled(0);
    EXPECT_EQ(d.GetRounds(44), 0);
    EXPECT_EQ(d.GetRounds(1), 4);
    season->SetVantuCupEnabled(1);
    // The fantasy season lives in the first temporary profile's record.
    vkaModeDriver.m_fantasyPointsRace = 1;
    // The limits, cup flag and level are set again after the switch, because they have to be in
    // the fantasy season's own record.
    season->SetMaximumUserEvents(4);
    season->SetMaximumMajorEvents(4);
    season->SetVantuCupEnabled(1);
    season->SetCurrentVKALevel(2);
    // In fantasy mode only the points race is played, so the ordinary event drops to 0 rounds
    // while event 44 keeps its 4.
    EXPECT_EQ(d.GetRounds(1), 0);
    EXPECT_EQ(d.GetRounds(44), 4);
    vkaModeDriver.m_fantasyPointsRace = 0;
    // A major reaching the major limit plays that limit; the regular limit caps every other event.
    season->SetMaximumMajorEvents(3);
    season->SetMaximumUserEvents(2);
    EXPECT_EQ(d.GetRounds(7), 3);
    EXPECT_EQ(d.GetRounds(1), 2);
    // The regular limit goes back up first, so that the 0 below is due to the level alone.
    season->SetMaximumUserEvents(4);
    season->SetCurrentVKALevel(1);
    EXPECT_EQ(d.GetRounds(1), 0) << "a level-2 event is not played at level 1";
    EXPECT_EQ(d.GetRounds(0), 1) << "an event without tournament plays one round";
}

TEST_F(TourData, CourseRotationsAndTheirRefusals) {
    tour::TourData src = SmallTour(4);
    tour::Rotation r;
    // The choice is (season / period) % count: with period 2 and count 3, seasons 0 and 1 play
    // AAAA, 2 and 3 BBBB, 4 and 5 the third choice, and season 6 starts over. The third choice
    // names per-round set 1, counted from 1, so there the round picks the course: season 5, round
    // 2 gives CCC2.
    r.count = 3, r.period = 2;
    r.choices[0].course = "AAAA";
    r.choices[1].course = "BBBB";
    r.choices[2].course = "CCCC";
    r.choices[2].perRound = 1;
    src.rotations[0] = r;
    src.perRound.push_back({"CCC0", "CCC1", "CCC2", "CCC3"});
    Install(src);
    GameModeDriverVKATour& d = vkaModeDriver;
    const GM_VkaTour_EventSlot_t* e = d.GetEventInfo(1);
    const struct {
        int season, round;
        const char* code;
    } cases[] = {{0, 0, "AAAA"}, {1, 0, "AAAA"}, {2, 0, "BBBB"}, {3, 3, "BBBB"},
                 {4, 0, "CCC0"}, {5, 2, "CCC2"}, {6, 0, "AAAA"}};
    // The braces build the five-character array, terminator included, that a four-letter literal
    // would have.
    for (const auto& c : cases) EXPECT_EQ(d.GetCourseByEventSeasonRound(e, c.season, c.round), FourCC(
        {c.code[0], c.code[1], c.code[2], c.code[3], 0})) << c.season;

    // A choice count of 0 (a division by zero) or a negative period plays the first choice.
    struct Bad {
        int32_t count, period;
    } bad[] = {{0, 2}, {6, 1}, {-1, 1}, {3, -2}};
    // The installed data is changed in place, so the bad values reach the look-up directly.
    VkaCourseRotation_t& live = GameModeDriverVKATour::m_VkaData.rotations[0];
    for (const Bad& b : bad) {
        live.count = b.count;
        live.period = b.period;
        // Cleared on each pass, or a message left by an earlier case would satisfy the check.
        // Season 3 played BBBB under the good rotation, so AAAA shows the fallback. With period
        // -2, 3 / -2 is -1, an index before the first choice.
        diag_.clear();
        EXPECT_EQ(d.GetCourseByEventSeasonRound(e, 3, 0), FourCC("AAAA")) << b.count << "/" << b.period;
        EXPECT_TRUE(diag_.contains("first choice"));
    }
    // A rotation or per-round set outside 1-67 is refused.
    GameModeDriverVKATour::m_VkaData.tournaments[0].rotation = 68;
    EXPECT_EQ(d.GetCourseByEventSeasonRound(e, 0, 0), 0u);
    EXPECT_TRUE(diag_.contains("rotation 68"));
    // A refused tournament number gives no record and 0 rounds, unlike an event with tournament 0,
    // which plays one round.
    GameModeDriverVKATour::m_VkaData.events[1].tournament = 66;
    EXPECT_EQ(d.GetTournament(1), nullptr);
    EXPECT_EQ(d.GetRounds(1), 0);
}

TEST_F(TourData, NamesAndTextsStayInsideTheirBlocks) {
    tour::TourData src = SmallTour(4);
    src.events[1].altName = 1;
    src.altNames.push_back({2, {"Winter Open", "Open d'hiver", "Winter-Open", "Abierto de invierno"}});
    src.events[1].criteria = 1;
    src.criteria.push_back({0, 0, 0, 0, 0, {"Everyone", "Tous", "Alle", "Todos"}});
    // Language 1 selects the second of the four texts in each entry, hence the French strings
    // expected below.
    Install(src, 1);
    GameModeDriverVKATour& d = vkaModeDriver;
    EXPECT_STREQ(d.GetName(1), "Premier Open");
    EXPECT_STREQ(d.GetEntryString(1), "Tous");
    // The alternate name holds every second period of two seasons.
    const char* expected[] = {"Premier Open", "Premier Open", "Open d'hiver", "Open d'hiver", "Premier Open"};
    // The season is divided by the period of 2, and odd results take the alternate name: seasons 2
    // and 3 give 1, season 4 gives 2 and returns to the regular name.
    for (int s = 0; s < 5; ++s) EXPECT_STREQ(d.GetNameInSeason(1, s), expected[s]) << s;
    // Event -1 has a record of its own: no name, no criteria.
    EXPECT_STREQ(d.GetName(-1), "");
    EXPECT_STREQ(d.GetEntryString(-1), "");

    VkaData& data = GameModeDriverVKATour::m_VkaData;
    const uint32_t offset = data.events[1].nameOffset;
    // An offset equal to the block size is the smallest one that is refused.
    data.events[1].nameOffset = data.eventNamesSize;  // just past the block
    EXPECT_STREQ(d.GetName(1), "");
    EXPECT_TRUE(diag_.contains("outside the event-name block"));
    // A text whose terminator lies outside its block.
    data.events[1].nameOffset = offset;
    // Filling the block with 'x' wipes out every terminator in it, so the contents are kept and
    // copied back; the alternate-name check below needs the regular name again.
    std::vector<char> keep(data.eventNames.get(), data.eventNames.get() + data.eventNamesSize);
    std::memset(data.eventNames.get(), 'x', data.eventNamesSize);
    EXPECT_STREQ(d.GetName(1), "");
    EXPECT_TRUE(diag_.contains("no terminator"));
    std::memcpy(data.eventNames.get(), keep.data(), keep.size());
    data.events[1].altName = 68;
    // Season 2 would use the alternate name, so getting the regular one shows the fallback.
    EXPECT_STREQ(d.GetNameInSeason(1, 2), "Premier Open") << "an alternate name outside 1-67 is refused";
    data.events[1].entryCriteria = 0x10000;
    EXPECT_STREQ(d.GetEntryString(1), "");

    // Historic rows: a name filling its 24 bytes is read within them; rows outside 0-173 are empty.
    std::memset(data.historic[5].name, 'N', sizeof data.historic[5].name);
    EXPECT_EQ(std::string(d.GetHistoricStatsGolferName(5)), std::string(24, 'N'));
    EXPECT_STREQ(d.GetHistoricStatsGolferName(174), "");
    // The numeric look-up answers 0 for a row outside the table, where the name look-up answers an
    // empty string.
    EXPECT_EQ(d.GetHistoricStatsData(175, 14), 0.0f);
    EXPECT_FLOAT_EQ(d.GetHistoricStatsData(0, 14), 69.0f);
}

TEST_F(TourData, PursesBracketsAndRankPoints) {
    tour::TourData src = SmallTour(4);
    src.events[1].rankClass = 2;
    src.rankPoints.assign(144, {0, 0, 0, 0});
    // Points are stored in tenths, one column per rank class and one row per rank. Class 2 is the
    // third column, so 455 reads as 45.5. Ranks count from 1, so rank 144 is row 143 and its 3
    // reads as 0.3. A class of 4 has no column and earns 0.
    src.rankPoints[0] = {10, 20, 455, 40};
    src.rankPoints[143] = {1, 2, 3, 4};
    Install(src);
    GameModeDriverVKATour& d = vkaModeDriver;
    EXPECT_EQ(d.GetPurseForBracket(1, 0), 1000000);
    // Bracket 29 adds 29 tenths of the base purse: 1,000,000 + 2,900,000. The first prize is 18
    // percent of that, 702,000.
    EXPECT_EQ(d.GetPurseForBracket(1, 29), 3900000);
    EXPECT_EQ(d.GetFirstPrizeForBracket(1, 29), 702000);
    EXPECT_EQ(d.GetDevPointsFirstPrizeForBracket(1, 29), 68);
    EXPECT_FLOAT_EQ(d.GetRankPoints(1, 1), 45.5f);
    EXPECT_FLOAT_EQ(d.GetRankPoints(1, 144), 0.3f);
    EXPECT_EQ(d.GetRankPoints(1, 145), 0.0f) << "ranks past the table earn nothing";
    EXPECT_EQ(d.GetRankPoints(1, 0), 0.0f);
    GameModeDriverVKATour::m_VkaData.events[1].rankClass = 4;
    EXPECT_EQ(d.GetRankPoints(1, 1), 0.0f);

    // A negative margin costs one bracket whatever its size, and the result stays within 0 to 29.
    // From bracket 5, a margin of 3 gains nothing, 4 gains one, 13 two, 14 three, 24 four and 25
    // five. A margin of 0 is not the smallest gain: it moves up five, like 25.
    const struct {
        int16_t from;
        int32_t margin, to;
    } brackets[] = {{27, 30, 29}, {0, -1, 0}, {5, -3, 4}, {5, 0, 10}, {5, 3, 5}, {5, 4, 6},
                    {5, 13, 7}, {5, 14, 8}, {5, 24, 9}, {5, 25, 10}};
    for (const auto& b : brackets) {
        // ComputeBracket starts from the season's stored bracket, so it is set before each case.
        season->SetBracket(b.from);
        EXPECT_EQ(d.ComputeBracket(0, b.margin), b.to) << b.from << " + " << b.margin;
    }
}

TEST_F(TourData, BracketPositionsResolveToTheirSeeds) {
    // The positions of a 16-player bracket are numbered straight through the rounds: 16, then 8, 4
    // and 2, which makes 30. Anything outside 0 to 29 has no round.
    const struct {
        int32_t position, round;
    } rounds[] = {{0, 0}, {15, 0}, {16, 1}, {23, 1}, {24, 2}, {27, 2}, {28, 3}, {29, 3}, {30, -1}, {-1, -1}};
    for (const auto& r : rounds) EXPECT_EQ(GM_VkaTour_GetRoundFromTierPosition(r.position), r.round) << r.position;
    // Match k between positions 2k and 2k + 1: bit 0 set means position 1 won the first match.
    const uint16_t bits = 0x8001 | (1u << 8);  // positions 1 and then 17 won (16 + 8 is between 16 and 17)
    // The winner of match k moves to position 16 + k. Position 16 takes the winner of 0 against 1,
    // which is seed 1. Bit 1 is clear, so position 17 takes seed 2. Bit 8 is set, so 17 beats 16
    // and seed 2 reaches position 24.
    EXPECT_EQ(GM_VkaTour_GetSeedFromTierPosition(16, bits), 1);
    EXPECT_EQ(GM_VkaTour_GetSeedFromTierPosition(17, bits), 2);
    EXPECT_EQ(GM_VkaTour_GetSeedFromTierPosition(24, bits), 2) << "the winner of 16 against 17";
    EXPECT_TRUE(GM_VkaTour_TierPositionWon(1, bits));
    EXPECT_FALSE(GM_VkaTour_TierPositionWon(0, bits));

    VKATourSeason_EventData* ed = VkaTour_EventData(season, 12);
    // Golfers are stored by seed, so golfer 30 + k is seed k. Golfer 32 is seed 2 and is found at
    // 17 and then 24; golfer 30 lost the first match and has no position in round 1.
    for (int k = 0; k < 16; ++k) ed->bracketGolfers[k] = static_cast<int8_t>(30 + k);
    ed->bracketBits = bits;
    EXPECT_EQ(vkaModeDriver.GetGolferTierPosition(12, 0, 31), 1);
    EXPECT_EQ(vkaModeDriver.GetGolferTierPosition(12, 1, 32), 17);
    EXPECT_EQ(vkaModeDriver.GetGolferTierPosition(12, 2, 32), 24);
    EXPECT_EQ(vkaModeDriver.GetGolferTierPosition(12, 1, 30), -1);
}

TEST_F(TourData, EventTypesAndTheSeasonWalk) {
    const struct {
        int32_t event;
        GM_Vka_EventType_e type;
    } types[] = {{1, kVkaEvent_Regular}, {16, kVkaEvent_Major}, {13, kVkaEvent_ChampionshipSeries},
                 {37, kVkaEvent_OppositeField}, {46, kVkaEvent_PointsRacePlayoff}, {50, kVkaEvent_PointsRaceFinal},
                 {2, kVkaEvent_None}, {51, kVkaEvent_None}, {-1, kVkaEvent_None}};
    for (const auto& t : types) EXPECT_EQ(GetEventTypeFromEventID(t.event), t.type) << t.event;

    tour::TourData src = SmallTour(4);
    // The copies share event 1's start day, so the walk below has to go by event number.
    src.events[3] = src.events[1];
    src.events[3].level = 1;  // level 1 events are held at level 2 too
    src.events[5] = src.events[1];
    src.events[5].level = 0;
    src.events[9] = src.events[1];
    src.events[9].startDay[0] = 0;  // not held in season 0
    Install(src);
    GameModeDriverVKATour& d = vkaModeDriver;
    EXPECT_EQ(d.GetEventOnOrAfter(0), 1);
    EXPECT_EQ(d.GetEventOnOrAfter(2), 3);
    // Event 5 is out because of its level 0 and event 9 because it has no start day in season 0,
    // so nothing is left from 4 onwards. In season 1 event 9 is held and becomes the final event.
    EXPECT_EQ(d.GetEventOnOrAfter(4), -1);
    EXPECT_EQ(d.GetFinalEventOfSeason(), 3);
    season->SetSeason(1);
    EXPECT_EQ(d.GetFinalEventOfSeason(), 9);
    season->SetSeason(30);
    EXPECT_EQ(d.GetEventOnOrAfter(0), -1) << "no season past 29";
}

}  // namespace
