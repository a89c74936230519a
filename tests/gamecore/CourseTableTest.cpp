// The course table, the course information and the compilation courses, loaded from writer-made chunks.
#include <array>

#include "career/GameModeDriver.h"
#include "core/Locale.h"
#include "tests/gamecore/GameCoreFixture.h"

namespace {

using CourseTableTest = GameCoreTest;

TEST_F(CourseTableTest, RecordsAreReadInPlaceFromTheBigEndianTable) {
    course::CourseRecord a = Course("ASHB", "Ashbury Links", 1);
    a.uiOrder = 7;
    a.hour = 16;
    a.season = 3;
    a.crac[0] = 11;
    a.crac[17] = 29;
    a.temperature[0][2] = 25;
    a.temperature[1][2] = -4;
    a.logo = "logo_ashb";
    a.shot = "shot_ashb";
    LoadCourses({Course("ZOZI", "One Hole"), a}, {});

    EXPECT_EQ(CourseTable::numCourses(), 2);
    EXPECT_EQ(CourseTable::getCourseID(1), FourCC("ASHB"));
    EXPECT_EQ(CourseTable::getCourseIndex(FourCC("ASHB")), 1);
    EXPECT_EQ(CourseTable::getLocked(1), 1);
    EXPECT_EQ(CourseTable::getCourseSelectUIOrder(1), 7);
    EXPECT_STREQ(CourseTable::getCourseLogo(1), "logo_ashb");
    EXPECT_STREQ(CourseTable::getCourseShot(1), "shot_ashb");
    EXPECT_STREQ(CourseTable::getCourseLongName(1), "Ashbury Links");
    EXPECT_STREQ(CourseTable::getCourseLongName(0), "One Hole");
    EXPECT_EQ(CourseTable::getTemperature(1, 2, 1), 25);
    EXPECT_EQ(CourseTable::getTemperature(1, 2, 0), -4);
    EXPECT_EQ(gCourseTable[1].season, 3);
    // Slots outside 0-17 and courses outside the table answer 0.
    EXPECT_EQ(CourseTable::getDefaultCrACAsset(1, 17), 29);
    EXPECT_EQ(CourseTable::getDefaultCrACAsset(1, 18), 0);
    EXPECT_EQ(CourseTable::getDefaultCrACAsset(1, -1), 0);
    EXPECT_EQ(CourseTable::getLocked(2), 0);
    EXPECT_EQ(CourseTable::getCourseLongName(40), nullptr);
    EXPECT_EQ(CourseTable::numRealCourses(), 1);  // 'ZOZI' is not an ordinary course
}

TEST_F(CourseTableTest, FixedIdentifiersMapWithoutTheIndex) {
    // No table at all: the fixed identifiers still answer; a table identifier is a miss.
    struct Case {
        const char* id;
        int32_t index;
    } cases[] = {{"COM1", 21}, {"COM9", 29}, {"COMA", 30}, {"GL18", 31},
                 {"RD18", 32}, {"ASHB", -1}, {"COMB", -1}};
    for (const Case& c : cases)
        EXPECT_EQ(CourseTable::getCourseIndex(UIDConvertFromString(c.id)), c.index) << c.id;
}

TEST_F(CourseTableTest, LockedListKeepsTableOrderAndStopsAt23) {
    std::vector<course::CourseRecord> courses;
    for (int i = 0; i < 30; ++i) courses.push_back(Course(std::string("L").append(std::to_string(100 + i)), "n", i % 5 != 0));
    LoadCourses(courses, {});
    EXPECT_EQ(CourseTable::numLockedCourses(), 23);
    EXPECT_EQ(CourseTable::FE_LockedCourses(0), 1);
    EXPECT_EQ(CourseTable::FE_LockedCourses(4), 6);
    EXPECT_EQ(CourseTable::FE_LockedCourses(22), 28);
    EXPECT_TRUE(diag_.contains("more than 23 locked courses"));
    EXPECT_GT(CourseTable::Problems(), 0);
}

TEST_F(CourseTableTest, BadInputIsRefusedWithoutReadingOutsideTheChunks) {
    std::vector<uint8_t> cour, cous;
    course::BuildCourseTable({Course("AAAA", "first"), Course("BBBB", "second")}, &cour, &cous);
    // A partial third record is dropped.
    cour.resize(cour.size() + 50, 0x41);
    StoreBig<uint32_t>(cour.data() + 4, 1000);  // first name outside the block
    CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
    cous.back() = 'x';  // the last name is unterminated
    CourseTable::LoadCOUSFromStream(MakeChunk(FourCC("COUS"), cous));
    EXPECT_EQ(CourseTable::numCourses(), 2);
    EXPECT_TRUE(diag_.contains("partial record is dropped"));
    EXPECT_STREQ(CourseTable::getCourseLongName(0), "");
    EXPECT_STREQ(CourseTable::getCourseLongName(1), "");

    // 'WEAT' and 'CRI ' larger than their tables are cut; a short 'CRI ' keeps the later courses.
    std::vector<uint8_t> weather = course::BuildWeather(std::vector<std::array<course::WeatherEntry, 5>>(30));
    CourseTable::LoadWEATFromStream(MakeChunk(FourCC("WEAT"), weather));
    EXPECT_TRUE(diag_.contains("'WEAT' holds 1800 bytes"));
    std::vector<uint8_t> info = course::BuildCourseInfo({InfoWithPars(kPlainPars)});
    info.resize(1504 + 10);
    GM_CourseInfo_LoadCRIfromStream(MakeChunk(FourCC("CRI "), info));
    EXPECT_EQ(GM_GetHolePar(0, 3), 5);
    EXPECT_EQ(GM_GetHolePar(1, 0), 0);

    // No ordinary course (the skill zone, the putting course, a compilation and the training ground): the
    // random course is 0, not a division by zero.
    CourseTable::Reset();
    course::BuildCourseTable({Course("ZOZI", "z"), Course("PUTT", "p"), Course("COM3", "c"), Course("TRAI", "t")},
                             &cour, &cous);
    CourseTable::LoadCOURFromStream(MakeChunk(FourCC("COUR"), cour));
    EXPECT_EQ(CourseTable::numRealCourses(), 0);
    EXPECT_EQ(CourseTable::getRandomCourse(RANDOM_CORE), 0u);
}

TEST_F(CourseTableTest, WeatherAndCouiRecordsAreKept) {
    std::array<course::WeatherEntry, 5> w{};
    w[3].weight = 0.25f;
    w[3].bounds[0] = -3;
    w[3].bounds[1] = 9;
    CourseTable::LoadWEATFromStream(MakeChunk(FourCC("WEAT"), course::BuildWeather({{}, w})));
    const WeatherInfo_t* e = CourseTable::getWeatherInfo(1, 3);
    ASSERT_NE(e, nullptr);
    EXPECT_FLOAT_EQ(e->weight, 0.25f);
    EXPECT_EQ(e->bounds[0], -3);
    EXPECT_EQ(e->bounds[1], 9);
    EXPECT_EQ(CourseTable::getWeatherInfo(23, 0), nullptr);
    EXPECT_EQ(CourseTable::getWeatherInfo(0, 5), nullptr);

    CourseTable::LoadCOUIFromStream(MakeChunk(FourCC("COUI"), course::BuildCoui(3)));
    int32_t count = 0;
    const uint8_t* coui = CourseTable::CouiRecords(&count);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(coui[48 * 2 + 5], 7);
}

TEST_F(CourseTableTest, ParsYardagesAndRatingsOfTheRound) {
    int32_t pars[18];
    for (int h = 0; h < 18; ++h) pars[h] = 3 + h % 3;
    LoadCourses({Course("AAAA", "a"), Course("BBBB", "b")},
                {InfoWithPars(kPlainPars), InfoWithPars(pars, 300)});
    game().SetCurrentCourse(0);
    EXPECT_EQ(GM_GetCurrentCourseFront9Par(), 36);
    EXPECT_EQ(GM_GetCurrentCourseBack9Par(), 36);
    EXPECT_EQ(GM_GetCurrentCourseTotalPar(2), 72);
    EXPECT_EQ(GM_CurrentCourseTotalPar4andPar5Holes(), 14);
    EXPECT_EQ(GM_GetHoleTeeDistance(0, 1, 0), 110);
    EXPECT_EQ(GM_GetHoleTeeDistance(0, 1, 3), 113);
    EXPECT_EQ(GM_GetHoleTeeDistance(0, 1, 4), 0);
    EXPECT_EQ(GM_GetCurrentCourseFront9Yardage(1), 9 * 101 + 10 * 36);
    EXPECT_FLOAT_EQ(GM_GetRating(1, 2), 72.5f);
    EXPECT_EQ(GM_GetRating(1, 4), 0.0f);

    // Total par: Random 18 is 72 for every tee, Gala 18 sums the round, a table course its tee record,
    // anything else 4.
    for (int tee = 0; tee < 4; ++tee) EXPECT_EQ(GM_GetTotalPar(32, tee), 72);
    EXPECT_EQ(GM_GetTotalPar(40, 0), 4);
    EXPECT_EQ(GM_GetTotalPar(1, 0), 72);
    EXPECT_EQ(GM_GetTotalPar(22, 0), 0);
    for (int i = 0; i < 18; ++i) {
        game().roundCourse[i] = 1;
        game().roundHole[i] = 0;  // par 3 everywhere
    }
    EXPECT_EQ(GM_GetTotalPar(31, 0), 54);

    // A current course of 19 or above has no prevailing wind; the 23-course tables refuse what they lack.
    game().currentCourse = 19;
    EXPECT_EQ(GM_GetCurrentHolePrevailingWindSpeed(), 0.0f);
    EXPECT_EQ(GM_GetHolePar(23, 0), 0);
    EXPECT_EQ(GM_GetHolePar(0, 18), 0);
    EXPECT_EQ(GM_CourseInfo_GetHole(-1, 0), nullptr);
}

TEST_F(CourseTableTest, ProofIndexIsZeroDuringTheTour) {
    course::CourseInfo info = InfoWithPars(kPlainPars);
    info.holes[4].proofIndex = 6;
    LoadCourses({Course("AAAA", "a")}, {info});
    EXPECT_EQ(GM_GetHoleKorvoProofIndex(0, 4), 6);
    // Under the tour driver every hole takes record 0.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    EXPECT_EQ(GM_GetHoleKorvoProofIndex(0, 4), 0);
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_NONE);
}

TEST_F(CourseTableTest, LongNamesOfTheSpecialCourses) {
    Locale_Reset();
    // A missing text key yields the key itself.
    EXPECT_STREQ(CourseTable::getCourseLongName(31), "LOC_FE_GALA18");
    EXPECT_STREQ(CourseTable::getCourseLongName(32), "LOC_FE_RANDOM18");
    course::CompilationCourse c;
    c.name = "Best of the Coast";
    const std::vector<uint8_t> cmps = course::BuildCompilationCourses({{}, {}, c});
    std::memcpy(gCompilationCourses, cmps.data(), cmps.size());
    EXPECT_STREQ(CourseTable::getCourseLongName(23), "Best of the Coast");
    // A name filling its 64 bytes is read within them.
    std::memset(gCompilationCourses[0].name, 'n', 64);
    EXPECT_EQ(std::strlen(CourseTable::getCourseLongName(21)), 63u);
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
}

}  // namespace

namespace {

TEST_F(CourseTableTest, HoleFilesNameTheirCourseByMarker) {
    LoadCourses({Course("ASHB", "a"), Course("KEST", "k"), Course("ZOZI", "z")}, {});
    struct Case {
        const char* file;
        uint32_t code;
    } cases[] = {{"data/COURSE_KESTREL/HOLE_03/hole.hog", FourCC("KEST")},
                 {"data/15_ZOZIMA/hole.hog", FourCC("ZOZI")},
                 {"data/COURSE_ASHBURY/HOLE_18/hole.hog", FourCC("ASHB")},
                 {"data/elsewhere/hole.hog", FourCC("ASHB")}};  // no marker: course 0
    for (const Case& c : cases) {
        gg.holeFileName = c.file;
        gg.holeFileSet = 1;
        EXPECT_EQ(CourseTable::getCourseID(GLOBALS_GetHoleBinCourse()), c.code) << c.file;
    }
    // The course being played is the game settings' course, whatever hole file is named.
    game().currentCourse = 1;
    EXPECT_EQ(GM_GetCurrentCourseID(), FourCC("KEST"));
    gg.holeFileName = nullptr;
    gg.holeFileSet = 0;
    game().currentCourse = 2;
    EXPECT_EQ(GM_GetCurrentCourseID(), FourCC("ZOZI"));
    game().currentCourse = 3;
    EXPECT_EQ(GM_GetCurrentCourseID(), 0u);
}

}  // namespace
