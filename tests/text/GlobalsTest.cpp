/*
 * Checks the global game state gg: its defaults at start-up, the big-endian image of its options,
 * accessors at the ends of their ranges, shutdown, time of day, golfer styles and the loading of
 * record and banner chunks. The fixture zeroes gg before a test, so a test that needs the defaults
 * calls GLOBALS_OpenONCE itself, after setting the console language and aspect ratio that the call
 * picks up. The course table, the roster and profile 0 lie outside gg, so the tests that change
 * them put them back before they end.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Input.h"
#include "core/Rumble.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/sc/SC.h"
#include "savegame/SaveBanner.h"
#include "shot/Physics.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/text/TextFixture.h"
#include "uiruntime/ZIF.h"

namespace {

class GlobalsTest : public TextTest {
protected:
    void SetUp() override {
        TextTest::SetUp();
        currentLanguage = LOCALE_LANGUAGE_OS;  // start-up: the language is not chosen yet
        std::memset(&gg, 0, sizeof gg);
    }
    void TearDown() override {
        // The console settings are shared by the whole test program, so they return to English and
        // 4:3 here; otherwise a French or 16:9 case would change what a later test starts from.
        SCHostSetLanguage(SC_LANG_ENGLISH);
        SCHostSetAspectRatio(SC_ASPECT_RATIO_4x3);
        gg.holeFileName = nullptr;
        TextTest::TearDown();
    }
};

TEST_F(GlobalsTest, FreshStartHasTheDefaults) {
    // One bit that must survive the start-up and one that it must clear: 0x00200400 goes in and
    // 0x00200000 is left.
    gg.gameFlags = 0x00200000 | 0x400;
    SCHostSetLanguage(SC_LANG_FRENCH);
    SCHostSetAspectRatio(SC_ASPECT_RATIO_16x9);
    GLOBALS_OpenONCE();
    const GAME_OPTIONS_t& o = gg.options;

    EXPECT_EQ(gg.gameFlags, 0x00200000u);
    EXPECT_EQ(gg.modeAfterClubHouse, 9);
    // Seventeen bits are set, which together make 0x393C1EB9. The named checks below tie single
    // flags to bits on and off in this word.
    EXPECT_EQ(o.optionFlags, (1u << 0) | (1u << 3) | (1u << 4) | (1u << 5) | (1u << 7) | (1u << 9) | (1u << 10) |
                                 (1u << 11) | (1u << 12) | (1u << 18) | (1u << 19) | (1u << 20) | (1u << 21) |
                                 (1u << 24) | (1u << 27) | (1u << 28) | (1u << 29));
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_VIBRATION));
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_GREEN_GRID));
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_BLING));
    for (OptionFlags off : {OPTION_TAPINS, OPTION_FLYBYS, OPTION_AUTO_SAVE, OPTION_SPEED_GOLF, OPTION_CUSTOM_COURSE})
        EXPECT_FALSE(GLOBALS_GetOptionFlag(off)) << off;

    EXPECT_EQ(o.sfxVolume, 4);
    EXPECT_EQ(o.musicVolume, 4);
    EXPECT_EQ(o.otherVolume, 5);
    EXPECT_EQ(o.commentaryVolume, 5);  // the language is chosen after the defaults
    EXPECT_EQ(o.weather, 2);
    EXPECT_FLOAT_EQ(o.windStrength, 0.30f);
    EXPECT_FLOAT_EQ(o.greenSpeed, 0.50f);
    EXPECT_FLOAT_EQ(o.greenHardness, 0.60f);
    EXPECT_FLOAT_EQ(o.fairwaySpeed, 0.55f);
    EXPECT_FLOAT_EQ(o.roughLength, 0.50f);
    // The current speeds are the option's fraction of the way between two limits: green 0.8 + 0.5
    // * 0.575 = 1.0875, fairway 0.35 + 0.55 * 1.4 = 1.12. The rough has 1.0 at its middle setting
    // of 0.5.
    EXPECT_FLOAT_EQ(gCurGreenSpeed, 0.8f + 0.5f * (1.375f - 0.8f));
    EXPECT_FLOAT_EQ(gCurRoughLength, 1.0f);
    EXPECT_FLOAT_EQ(gCurFairwaySpeed, 0.35f + 0.55f * (1.75f - 0.35f));
    EXPECT_EQ(o.shotClockSeconds, 30);
    EXPECT_EQ(o.metric, 1);
    EXPECT_EQ(o.swingStyle, 1);
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(3), 1);
    for (int t = 0; t < kNumSoundtrackTracks; ++t) {
        EXPECT_EQ(o.soundtrack[0][t], 1);
        EXPECT_EQ(o.soundtrack[1][t], 0);
        EXPECT_EQ(o.soundtrack[2][t], 1);
    }
    const int8_t ai[3] = {50, 60, 55}, club[4] = {50, 60, 55, 50};
    EXPECT_EQ(std::memcmp(o.aiTuning, ai, 3), 0);
    EXPECT_EQ(std::memcmp(o.clubAccuracy, club, 4), 0);
    for (int i = 0; i < 4; ++i) EXPECT_EQ(GLOBALS_GetMasterSliderVal(i), 1);
    for (int i = 0; i < kNumVisualAids; ++i) EXPECT_EQ(GLOBALS_GetVisualAidVal(i), 0);
    // quickPlay is a raw byte block: the hole selection is a big-endian 32-bit value inside it,
    // while the number of players takes one byte.
    EXPECT_EQ(LoadBig<int32_t>(o.quickPlay + kQuickPlayHoleSelection), 1);
    EXPECT_EQ(o.quickPlay[kQuickPlayNumPlayers], 1);

    EXPECT_EQ(gg.numberOfPlayers, 1);
    EXPECT_EQ(gg.pin, -1);
    EXPECT_EQ(gg.strokeLimitRule, 1);
    for (int p = 0; p < 4; ++p) {
        EXPECT_EQ(gg.controller[p], 9);
        EXPECT_EQ(gg.teeColour[p], 2);
        EXPECT_EQ(gg.clubBag[p], 0x02A7FC44u);
        EXPECT_EQ(gInput.channels[p].vibrationAllowed, 1);
    }
    EXPECT_FLOAT_EQ(GLOBALS_GetFramesPerSec(), 50.0f);
    EXPECT_FLOAT_EQ(GLOBALS_GetSecondsPerFrame(), 0.02f);
    EXPECT_FLOAT_EQ(gg.sunPosition[2], -400.0f);
    EXPECT_EQ(gg.startupByte, 1);
    EXPECT_EQ(gg.frenchConsole, 1);
    EXPECT_EQ(GLOBALS_IsWidescreenEnabled(), 1);
    EXPECT_EQ(ZIF::gZifScreenMode, 2);
    // 16:9 divided by 4:3 is 4/3. EXPECT_EQ asks for exactly this float, not a near one.
    EXPECT_EQ(GLOBALS_GetWidescreenWidthRatio(), 1.3333333f);
    EXPECT_EQ(LoadBig<uint32_t>(nandBanner.bytes), NAND_BANNER_SIGNATURE);

    // Choosing the language switches metric on again; French zeroes commentary at the next defaults.
    gg.options.metric = 0;
    // metric is cleared just above, so the 1 read afterwards can only have been written by this
    // call.
    Locale_SetLanguage(Locale_GetOSLanguage());
    EXPECT_EQ(gg.options.metric, 1);
    GAME_OPTIONS_t again{};
    GLOBALS_SetDefaultOptions(&again);
    EXPECT_EQ(again.commentaryVolume, 0);
}

TEST_F(GlobalsTest, ConsoleLanguagesFoldToTheFrenchFlag) {
    // The start-up runs eight times on the same gg, so the flag has to be cleared as well as set:
    // a 1 left over from French would fail the next language.
    for (uint8_t lang = 0; lang <= 7; ++lang) {
        SCHostSetLanguage(lang);
        GLOBALS_OpenONCE();
        EXPECT_EQ(gg.frenchConsole, lang == SC_LANG_FRENCH ? 1 : 0) << int(lang);
    }
}

// The options image: every named field at its offset, big-endian.
TEST_F(GlobalsTest, OptionsImageHasTheFieldsAtTheirOffsets) {
    // Most fields get different values, so that two swapped fields show up. Fields that are not
    // set stay 0 and appear as zeros among the expected bytes.
    GAME_OPTIONS_t o{};
    o.sfxVolume = 1;
    o.musicVolume = 2;
    o.otherVolume = 3;
    o.commentaryVolume = 4;
    o.weather = 0x01020304;
    o.windStrength = 0.3f;
    o.swingStyle = 5;
    o.puttStyle = 6;
    o.playerSwingStyle[3] = 7;
    o.playerPuttStyle[0] = 8;
    o.season = -2;
    o.soundtrack[0][0] = 0xA0;
    // This is the last track of the last row. The rows start at 0x3D with 23 tracks each, so the
    // element lies at 0x3D + 2 * 23 + 22 = 0x81.
    o.soundtrack[2][22] = 0xA2;
    o.soundtrackContextOn[2] = 0xB2;
    o.shotClockSeconds = 30;
    o.specialCameraMask = 0xC0C1C2C3;
    o.metric = 1;
    o.optionFlags = 0x39181E99;
    o.quickPlay[0] = 0xD0;
    o.quickPlay[79] = 0xD1;
    o.commentaryTalk = 0xE0;
    o.greenSpeed = 0.5f;
    o.roughLength = -1.0f;
    o.aiTuning[0] = 50;
    o.visualAids[9] = -1;
    o.clubAccuracy[0] = 13;
    o.masterSliders[3] = 4;
    uint8_t image[kGameOptionsSize];
    // The filler is neither 0 nor a value used above, so a byte that Serialise skips remains
    // visible as 0x5A.
    std::memset(image, 0x5A, sizeof image);
    GAME_OPTIONS_Serialise(o, image);

    // Each entry gives a start offset and the bytes expected from there, which may run across
    // several fields. At 0x38 the season -2 is FF FF FF FE, then comes a zero byte, then
    // soundtrack[0][0]. Floats are stored as their IEEE bits: 0.3f is 3E 99 99 9A.
    struct Field {
        uint32_t offset;
        std::vector<uint8_t> bytes;
    } fields[] = {
        {0x00, {1, 2, 3, 4}},
        {0x04, {1, 2, 3, 4}},
        {0x08, {0x3E, 0x99, 0x99, 0x9A}},
        {0x10, {0, 0, 0, 5, 0, 0, 0, 6}},
        {0x24, {0, 0, 0, 7, 0, 0, 0, 8}},
        {0x38, {0xFF, 0xFF, 0xFF, 0xFE, 0x00, 0xA0}},
        {0x81, {0xA2, 0x00, 0x00, 0xB2}},
        {0x88, {0, 0, 0, 30, 0xC0, 0xC1, 0xC2, 0xC3, 1}},
        {0x94, {0x39, 0x18, 0x1E, 0x99, 0}},
        {0x9c, {0xD0}},
        {0xeb, {0xD1, 0xE0}},
        {0xf0, {0x3F, 0x00, 0x00, 0x00}},
        {0xfc, {0xBF, 0x80, 0x00, 0x00, 50}},
        {0x10c, {0xFF, 13}},
        {0x114, {4, 0}},
    };
    for (const Field& f : fields)
        EXPECT_EQ(std::vector<uint8_t>(image + f.offset, image + f.offset + f.bytes.size()), f.bytes)
            << std::hex << f.offset;
    EXPECT_EQ(image[kGameOptionsSize - 1], 0);  // every byte of the image is written

    // back is left uninitialised on purpose of the check: the values read below must come from the
    // image.
    GAME_OPTIONS_t back;
    GAME_OPTIONS_Deserialise(&back, image);
    EXPECT_EQ(back.weather, 0x01020304);
    EXPECT_FLOAT_EQ(back.windStrength, 0.3f);
    EXPECT_EQ(back.season, -2);
    EXPECT_EQ(back.visualAids[9], -1);
    EXPECT_EQ(back.optionFlags, 0x39181E99u);
}

TEST_F(GlobalsTest, LoadingAndSavingAnOptionsImageKeepsEveryByte) {
    uint8_t image[kGameOptionsSize];
    // A fixed seed gives the same pseudo-random bytes on each run. The product wraps modulo 2^32,
    // which is defined for unsigned values, and bits 16 to 23 are taken because the low bits of
    // such a generator repeat quickly.
    uint32_t x = 12345;
    for (uint8_t& b : image) {
        x = x * 1103515245u + 12345u;
        b = static_cast<uint8_t>(x >> 16);
    }
    GAME_OPTIONS_t o;
    GAME_OPTIONS_Deserialise(&o, image);
    uint8_t again[kGameOptionsSize];
    GAME_OPTIONS_Serialise(o, again);
    // The comparison covers the whole image, so bytes between the fields, such as the one at 0x3C,
    // must survive the round trip too, and so must bit patterns that are no sensible value for
    // their field.
    EXPECT_EQ(std::memcmp(image, again, sizeof image), 0);
}

TEST_F(GlobalsTest, AccessorsAnswerAtTheEdges) {
    GLOBALS_OpenONCE();
    // The valid indices are 0 to 9; one past the end and one before the start both answer 0.
    EXPECT_EQ(GLOBALS_GetVisualAidVal(10), 0);
    EXPECT_EQ(GLOBALS_GetVisualAidVal(-1), 0);
    GLOBALS_SetVisualAidVal(10, 9);  // outside the aids: nothing is written
    // In the options image clubAccuracy[0] at 0x10D directly follows the last aid at 0x10C, so it
    // is the value that a stray write to index 10 would be likely to hit. Its default of 50 must
    // not become 9.
    EXPECT_EQ(gg.options.clubAccuracy[0], 50);

    // Visual aid 1 holds the level that selects the colour table: 0 and 1 have one, other levels
    // give null. The comparison is between pointers, so the getter has to return the table's own
    // row and not a copy.
    struct Case {
        int8_t level;
        const float* colour0;
    } cases[] = {{0, default_colors[0]}, {1, level1_colors[0]}, {2, nullptr}, {-1, nullptr}, {3, nullptr}};
    for (const Case& c : cases) {
        GLOBALS_SetVisualAidVal(1, c.level);
        EXPECT_EQ(GLOBALS_GetSwingAidColor(0), c.colour0) << int(c.level);
    }
    // The last case left level 3, for which there are no colours. Level 0 comes back first, so
    // that the null for colour 2 below is due to the colour index alone.
    GLOBALS_SetVisualAidVal(1, 0);
    EXPECT_FLOAT_EQ(GLOBALS_GetSwingAidColor(1)[0], 0.5f);
    EXPECT_EQ(GLOBALS_GetSwingAidColor(2), nullptr);

    gg.timeOfDayHour = 18;
    gg.timeOfDayMinute = 30;
    // The getter answers 12:00 although gg holds 18:30. h and m start at 0 and 1, different from
    // the expected 12 and 0, so both outputs must be written.
    int8_t h = 0, m = 1;
    GLOBALS_GetTimeOfDay(&h, &m);
    EXPECT_EQ(h, 12);
    EXPECT_EQ(m, 0);

    GLOBALS_SetOptionFlag(OPTION_TAPINS, 1);
    EXPECT_TRUE(GLOBALS_GetOptionFlag(OPTION_TAPINS));
    GLOBALS_SetOptionFlag(OPTION_TAPINS, 0);
    EXPECT_FALSE(GLOBALS_GetOptionFlag(OPTION_TAPINS));
    // The option word has 32 bits, and shifting a 32-bit value by 40 is undefined in C++, so a
    // flag number beyond the word has to be answered without the shift.
    EXPECT_FALSE(GLOBALS_GetOptionFlag(static_cast<OptionFlags>(40)));

    // With a null first argument the call changes the option flag in gg and the permission of the
    // input channels together; both sides are checked.
    GLOBALS_SetVibration(nullptr, 0);
    EXPECT_FALSE(GLOBALS_GetOptionFlag(OPTION_VIBRATION));
    EXPECT_EQ(gInput.channels[2].vibrationAllowed, 0);
    GLOBALS_SetVibration(nullptr, 1);
    EXPECT_EQ(gInput.channels[2].vibrationAllowed, 1);

    GLOBALS_SetWidescreen(0);
    EXPECT_EQ(ZIF::gZifScreenMode, 0);
    EXPECT_FLOAT_EQ(GLOBALS_GetInvWidescreenWidthRatio(), 1.0f);

    EXPECT_EQ(GLOBALS_GetHoleBinCourse(), 0);
    gg.holeFileName = "data/holes/NOWHERE_03.bin";
    EXPECT_EQ(GLOBALS_GetHoleBinCourse(), 0);
}

// Mode 3 stops the music, mode 12 leaves sound and rumble alone, and mode 6 sets the three levels
// to zero and stops the motors. The mode ends as 13 in all three cases.
TEST_F(GlobalsTest, PrepareShutdownDependsOnTheMode) {
    struct Case {
        int32_t mode;
        int stopMusic;
        float level;
        int stopAll;
    } cases[] = {{3, 1, 1.0f, 0}, {12, 0, 1.0f, 0}, {6, 0, 0.0f, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.mode);
        // A new log for each case starts its counts at zero; with a shared one, the music stop of
        // mode 3 would still be counted for mode 12.
        GaudLog gaud;
        // This c is an input channel and hides the case c until the loop ends. The checking loop
        // below names its channel ch because it needs the case as well.
        for (InputChannel& c : gInput.channels) {
            c.vibrationAllowed = 1;
            c.motorOnCount = 7;  // a running rumble
        }
        gg.mode = c.mode;
        GLOBALS_PrepareShutdown();
        EXPECT_EQ(gg.mode, 13);
        EXPECT_EQ(gaud.Count("Gaud_StopMusic 0"), c.stopMusic);
        const int zeroed = c.level == 0.0f ? 1 : 0;
        EXPECT_EQ(gaud.Count("Gaud_SetMusicLevel 0.00"), zeroed);
        EXPECT_EQ(gaud.Count("Gaud_SetSfxLevel 0.00"), zeroed);
        EXPECT_EQ(gaud.Count("Gaud_SetCommentLevel 0.00"), zeroed);
        for (const InputChannel& ch : gInput.channels) {
            EXPECT_EQ(ch.motorOnCount, c.stopAll ? 0 : 7);
            EXPECT_EQ(ch.vibrationAllowed, c.stopAll ? 0 : 1);
        }
    }
}

TEST_F(GlobalsTest, TimeOfDayAndSeasonComeFromTheCourse) {
    CourseTableRecord_t courses[2] = {};
    courses[0].id = FourCC("ZOZI");
    courses[0].hour = 9;
    courses[0].season = 1;
    courses[1].id = FourCC("ABCD");
    courses[1].hour = 16;
    courses[1].season = 3;
    // The table now points at an array on this test's stack, so it must be cleared before the
    // function returns.
    gCourseTable = courses;
    gNumTableRows = 2;
    struct Case {
        int32_t mode, course;
        uint32_t flags;
        int8_t hour;
        int32_t season;
    } cases[] = {
        {6, 0, 0, 14, 1},                       // 'ZOZI' is played at 14:00
        {6, 1, 0, 16, 3},
        {15, 1, 0, 12, 2},                      // the club house
        {6, 1, kGameFlagKeepSeason | kGameFlagKeepTimeOfDay, 7, 99},  // kept once
    };
    for (const Case& c : cases) {
        gg.mode = c.mode;
        gg.gameFlags = c.flags;
        gg.options.weather = 5;
        // 99 and hour 7 are in neither course record, so seeing them after the call means that the
        // old values were kept.
        gg.options.season = 99;
        gg.timeOfDayHour = 7;
        GameMgr()->GetGameData()->currentCourse = c.course;
        GLOBALS_InitTimeOfDayAndSeason();
        EXPECT_EQ(gg.timeOfDayHour, c.hour);
        EXPECT_EQ(GLOBALS_GetSeason(), c.season);
        EXPECT_EQ(gg.options.weather, c.mode == 15 ? 0 : 5);
        // The keep flags are used up by the call, so a second call would take hour and season from
        // the course again.
        EXPECT_EQ(gg.gameFlags, 0u);
    }
    // A failed EXPECT does not leave the function, so this clean-up runs even if a case above went
    // wrong.
    gCourseTable = nullptr;
    gNumTableRows = 0;
    GameMgr()->GetGameData()->currentCourse = 0;
}

TEST_F(GlobalsTest, CharacterStyleByKindOfGolfer) {
    GLOBALS_OpenONCE();
    gg.numberOfPlayers = 4;
    gg.golfer[0] = 61;  // created golfer of profile 0
    gg.golfer[1] = 1;
    gg.golfer[2] = 30;
    gg.golfer[3] = 31;
    UserInfo* user = GetUserInfo(0);
    user->mEquipmentNames[2].Set("IRONS");
    user->mGolferDataExtra[2] = 3;
    user->mBallStyle = 2;
    user->mBallIndex = -2;  // negative: the create-a-player data marks the colours unset
    // The colours start as 0x11 so that the 0xFF expected below shows them being overwritten and
    // not copied from the profile.
    std::memset(user->mBallStripeColours, 0x11, sizeof user->mBallStripeColours);
    GolferStats::sRoster[30].rating = 75;
    GolferStats::sRoster[30].ball = 4;
    GolferStats::sRoster[31].rating = -16;  // a negative rating
    GolferStats::sRoster[31].ball = 5;
    GLOBALS_SetCharacterStyle();

    const CharacterStyle_t* cs = gg.characterStyle;
    EXPECT_EQ(std::string(cs[0].equipment[2].Data(), 5), "IRONS");
    EXPECT_EQ(cs[0].createdGolfer, 3);
    EXPECT_EQ(cs[0].equipmentLevel, 2);
    // The ball index is kept in one unsigned byte: -2 becomes 256 - 2 = 254, or 0xFE.
    EXPECT_EQ(cs[0].ballKind, 0xFE);
    EXPECT_EQ(cs[0].ballStripeColours[3][2], 0xFF);
    EXPECT_EQ(cs[1].equipmentLevel, 0);
    EXPECT_EQ(std::string(cs[1].equipment[0].Data(), 11), "drv_classic");  // the driver-model table's third name
    EXPECT_EQ(cs[2].equipmentLevel, 2);  // rating 75
    EXPECT_EQ(cs[2].ballKind, 4);
    EXPECT_EQ(cs[3].equipmentLevel, 0);
    // The roster and the profile are shared with other tests, so the two changed golfers go back
    // to empty entries and profile 0 is reset.
    GolferStats::sRoster[30] = GolferData_t{};
    GolferStats::sRoster[31] = GolferData_t{};
    ResetProfile(0);
}

TEST_F(GlobalsTest, RecordsAndBannerChunks) {
    std::vector<uint8_t> records(kRecordsSize + 100, 0);
    // The product is cut to a byte. As 7 is odd, the pattern repeats only after 256 bytes, so a
    // block copied from a slightly wrong position would not match.
    for (size_t i = 0; i < records.size(); ++i) records[i] = static_cast<uint8_t>(i * 7);
    RECORDS_LoadFromStream(MakeChunk(FourCC("rcrd"), records));
    EXPECT_EQ(std::memcmp(gg.records, records.data(), kRecordsSize), 0);  // cut at the block's size
    RECORDS_LoadFromStream(MakeChunk(FourCC("rcrd"), {1, 2, 3}));
    EXPECT_EQ(gg.records[2], 3);
    // A short chunk replaces only the bytes it brings: byte 2 changes from 14 to 3, while byte 3
    // keeps 3 * 7 = 21 from the first load.
    EXPECT_EQ(gg.records[3], records[3]);

    DiagCapture diag;
    std::memset(nandBanner.bytes, 0, sizeof nandBanner.bytes);
    // The last argument says which part of the banner the chunk carries: 7 fills icon slot 7 and 8
    // fills the picture. 9 is dropped without a message, and the 16-byte chunk for icon 2 is
    // refused with one, which accounts for the single diagnostic line.
    SAVE_BANNER_ICON_LoadFromStream(MakeChunk(FourCC("bnnr"), std::vector<uint8_t>(kSaveIconSize, 0x77), 7));
    SAVE_BANNER_ICON_LoadFromStream(MakeChunk(FourCC("bnnr"), std::vector<uint8_t>(kSaveBannerSize, 0x88), 8));
    SAVE_BANNER_ICON_LoadFromStream(MakeChunk(FourCC("bnnr"), std::vector<uint8_t>(16, 0x99), 9));
    SAVE_BANNER_ICON_LoadFromStream(MakeChunk(FourCC("bnnr"), std::vector<uint8_t>(16, 0x99), 2));
    EXPECT_EQ(nandBanner.bytes[kBannerIconOffset + 7 * kSaveIconSize], 0x77);
    // Slot 7 ends one byte before 8 * kSaveIconSize, so the first and the last byte of the icon
    // are both checked.
    EXPECT_EQ(nandBanner.bytes[kBannerIconOffset + 8 * kSaveIconSize - 1], 0x77);
    EXPECT_EQ(nandBanner.bytes[kBannerPictureOffset], 0x88);
    EXPECT_EQ(nandBanner.bytes[kBannerIconOffset + 2 * kSaveIconSize], 0);
    EXPECT_TRUE(diag.contains("bnnr icon 2 refused"));
    EXPECT_EQ(diag.lines().size(), 1u);
    EXPECT_EQ(liveBlocks(), 0);  // every chunk went back
}

}  // namespace
