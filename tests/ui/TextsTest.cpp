// The shared UI texts and pointer geometry: the checked formatter for localised formats, the three distance
// formatters over the sample disc's texts of the four languages (the decimal comma in languages 1 and 2
// only), and the pointer boxes of movie clips.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "tests/support/DiagCapture.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIHelpers.h"

namespace {

// ---- The checked formatter ---------------------------------------------------------------------------------

// Formats text with the values a caller of these kinds supplies: 7 for an integer, 2.5 for a floating
// value, "ab" for a text.
bool FormatWith(const char* text, const char* kinds, char* out, int32_t size) {
    // The number and types of the values are fixed where the call is written, so each kinds string
    // has its own branch. A table row with a new combination needs a branch here, or it ends in
    // the failure below.
    const std::string k = kinds;
    if (k.empty()) return UICheckedFormat(out, size, text, kinds);
    if (k == "i") return UICheckedFormat(out, size, text, kinds, 7);
    if (k == "f") return UICheckedFormat(out, size, text, kinds, 2.5);
    if (k == "s") return UICheckedFormat(out, size, text, kinds, "ab");
    if (k == "sf") return UICheckedFormat(out, size, text, kinds, "ab", 2.5);
    if (k == "is") return UICheckedFormat(out, size, text, kinds, 7, "ab");
    if (k == "ii") return UICheckedFormat(out, size, text, kinds, 7, 7);
    ADD_FAILURE() << "no values for " << kinds;
    return false;
}

// Kind i takes d, i and x, kind f takes f and e, and kind s takes s; "%%" uses up no value. Flags,
// width and precision are free up to three digits. A length modifier, a star or a numbered
// argument refuses the text, even "%*d" with two integers supplied. A refused text is copied out
// unformatted.
TEST(CheckedFormat, ALocalisedTextIsAFormatOnlyForExactlyTheSuppliedConversions) {
    struct Case {
        const char* text;
        const char* kinds;
        // The expected return value, and also whether the call stays quiet: a refusal has to be
        // reported and an accepted text must not be.
        bool used;
        // Null where the text is not compared, as for "%999d", which is accepted but far longer
        // than the 32 bytes of the buffer.
        const char* out;
    } cases[] = {
        {"%d holes", "i", true, "7 holes"},
        {"%-3d|", "i", true, "7  |"},
        {"%+05i", "i", true, "+0007"},
        {"%i%%", "i", true, "7%"},
        {"%% %x", "i", true, "% 7"},
        {"%.1f m", "f", true, "2.5 m"},
        {"%6.2e", "f", true, "2.50e+00"},
        {"%s: %05.1f", "sf", true, "ab: 002.5"},
        {"%d %.1s", "is", true, "7 a"},
        {"Pts", "", true, "Pts"},
        {"100%%", "", true, "100%"},
        // A wrong kind, one conversion too many or too few, and what never matches: shown as it stands.
        {"%s", "i", false, "%s"},
        {"%5.2f", "i", false, "%5.2f"},
        {"%d", "f", false, "%d"},
        {"%d%d", "i", false, "%d%d"},
        {"%s %d", "is", false, "%s %d"},
        {"Pts", "i", false, "Pts"},
        {"%d", "ii", false, "%d"},
        {"%n", "i", false, "%n"},
        {"%d%n", "i", false, "%d%n"},
        {"%d %", "i", false, "%d %"},
        {"100%", "", false, "100%"},
        {"%ld", "i", false, "%ld"},
        {"%hhd", "i", false, "%hhd"},
        {"%*d", "ii", false, "%*d"},
        {"%1$d", "i", false, "%1$d"},
        {"%c", "i", false, "%c"},
        {"%p", "i", false, "%p"},
        // A width or precision of four digits or more would build the whole field first.
        {"%999d", "i", true, nullptr},
        {"%1000d", "i", false, "%1000d"},
        {"%.1636489970f", "f", false, "%.1636489970f"},
        {"%5.0001f", "f", false, "%5.0001f"},
    };
    for (const Case& c : cases) {
        // A capture for each case, so that a report from an earlier row cannot count for this one.
        DiagCapture diag;
        char out[32];
        // Filled with a letter, so a missing terminator or an unwritten buffer shows in the
        // comparison.
        std::memset(out, 'z', sizeof out);
        EXPECT_EQ(FormatWith(c.text, c.kinds, out, sizeof out), c.used) << c.text;
        if (c.out != nullptr) {
            EXPECT_STREQ(out, c.out) << c.text;
        }
        EXPECT_EQ(diag.contains("not a format"), !c.used) << c.text;
    }
}

TEST(CheckedFormat, TheOutputIsTerminatedWithinItsSize) {
    char out[8];
    std::memset(out, 'z', sizeof out);
    // Size 4 leaves three characters and the terminator, so "150 yards" is cut to "150". The byte
    // after them must keep its 'z'.
    UICheckedFormat(out, 4, "%d yards", "i", 150);
    EXPECT_STREQ(out, "150");
    EXPECT_EQ(out[4], 'z');
    DiagCapture diag;
    // "%s" does not fit an integer, so the text is copied as it stands, under the same limit: "%s
    // " and the terminator.
    UICheckedFormat(out, 4, "%s yards", "i", 150);
    EXPECT_STREQ(out, "%s ");
    UICheckedFormat(out, 0, "%d", "i", 1);  // nothing written, nothing read
    EXPECT_EQ(out[4], 'z');
}

// ---- Distance texts ----------------------------------------------------------------------------------------

class DistanceTexts : public ZifRuntimeTest {
protected:
    // Language, units and the camera flag are globals that outlive the test, so the first two are
    // saved for TearDown. The flag is cleared because UIFormat_DistanceHitString gives an empty
    // text while it is on.
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        savedLanguage_ = currentLanguage;
        savedMetric_ = gg.options.metric;
        Locale_Reset();
        gg.cameraFlagByte = 0;
    }
    // Installing a language releases the tables kept for the others, so each switch keeps all four again.
    static void Language(int language) {
        // The tables must be kept before the language is chosen, because choosing installs the
        // current one from those kept.
        uitest::KeepSampleStrings();
        uitest::UseLanguage(language);
    }
    void TearDown() override {
        Locale_Reset();
        currentLanguage = savedLanguage_;
        gg.options.metric = savedMetric_;
        gg.cameraFlagByte = 0;
        ZifRuntimeTest::TearDown();
    }
    // The units come from gg.options.metric and the texts from the installed language, so both
    // must be set before the call.
    static std::string Pin(float yards, int32_t lie) {
        char out[128];
        UIFormat_DistanceToPinString(0, yards, out, sizeof out, lie);
        return out;
    }
    // Besides units and language, the result depends on the shot type of player 0 and on the two
    // flags in gg that blank it.
    static std::string Hit(float yards) {
        char out[128];
        UIFormat_DistanceHitString(0, yards, out, sizeof out);
        return out;
    }
    static std::string Generic(float yards, int32_t decimals, int32_t flags) {
        char out[128];
        UIFormat_GenericDistanceString(yards, out, sizeof out, decimals, flags);
        return out;
    }
    int32_t savedLanguage_ = 0;
    uint8_t savedMetric_ = 0;
};

constexpr float kOneMetre = 1.0f / 0.9144f;

// Lies 9 and 10 count in feet, lie 1 in yards until the distance falls below one. Counts are cut,
// not rounded: 1.9 yards is "1 yard", and 0.9 yards is 2.7 feet, shown as "2 feet". Below one foot
// there is no number: 0.2 yards is 0.6 feet, so "Inches".
TEST_F(DistanceTexts, ToThePinInYards) {
    Language(0);
    gg.options.metric = 0;
    struct Case {
        float yards;
        int32_t lie;
        const char* text;
    } cases[] = {
        {0.2f, 9, "Inches from the pin"},     {0.4f, 9, "1 foot from the pin"},    {5.0f, 9, "15 feet from the pin"},
        {5.0f, 10, "15 feet from the pin"},   {1.9f, 1, "1 yard from the pin"},    {0.9f, 1, "2 feet from the pin"},
        {150.7f, 1, "150 yards from the pin"}, {0.0f, 1, "Inches from the pin"},
    };
    for (const Case& c : cases) EXPECT_EQ(Pin(c.yards, c.lie), c.text) << c.yards << " lie " << c.lie;
}

// Lies 9 and 10 have texts of their own for exactly one metre and for centimetres. Lie 1 keeps the
// number with one decimal: 0.1 yards is 0.09 metres, shown as "0.1 metres".
TEST_F(DistanceTexts, ToThePinInMetresWithTheDecimalCommaInLanguagesOneAndTwo) {
    gg.options.metric = 1;
    struct Case {
        int language;
        float yards;
        int32_t lie;
        const char* text;
    } cases[] = {
        {0, kOneMetre, 9, "1 metre from the pin"},
        {0, 0.1f, 9, "Centimetres from the pin"},
        {0, kOneMetre, 1, "1.0 metres from the pin"},
        {0, 0.1f, 1, "0.1 metres from the pin"},
        {0, 2.5f * kOneMetre, 9, "2.5 metres from the pin"},
        {1, 2.5f * kOneMetre, 9, "\xC3\x80 2,5 m\xC3\xA8tres du drapeau"},
        {2, 2.5f * kOneMetre, 1, "2,5 Meter von der Fahne"},
        {3, 2.5f * kOneMetre, 1, "A 2.5 metros de la bandera"},
        {1, kOneMetre, 10, "\xC3\x80 1 m\xC3\xA8tre du drapeau"},
    };
    for (const Case& c : cases) {
        Language(c.language);
        EXPECT_EQ(Pin(c.yards, c.lie), c.text) << c.language << " " << c.yards;
    }
}

TEST_F(DistanceTexts, ShotLengthsByShotKindUnitsAndLanguage) {
    ASSERT_NE(GamePlayerMgr(), nullptr);
    // A reference into the live player data, so the shot type set for each case changes the player
    // itself and is put back at the end.
    CoreShotInfo_t& shot = *GetGamePlayerCoreShotInfo(0);
    const ShotType_t savedKind = shot.shotType;
    struct Case {
        int language;
        uint8_t metric;
        // Kind 0 is measured in feet with one decimal, so 2 yards is "6.0 feet". Kind 1 uses whole
        // yards, or metres with one decimal. Only the metric texts take the comma: language 1
        // shows "1.5 pieds" but "91,4" metres.
        ShotType_t kind;
        float yards;
        const char* text;
    } cases[] = {
        {0, 0, 0, 2.0f, "6.0 feet"},     {0, 0, 1, 2.0f, "2 yards"},      {0, 0, 1, 1.5f, "1 yard"},
        {0, 0, 1, 0.2f, "inches"},       {0, 0, 0, 0.5f, "1.5 feet"},     {1, 0, 0, 0.5f, "1.5 pieds"},
        {0, 1, 1, 0.1f, "cm"},           {0, 1, 1, kOneMetre, "1 metre"}, {0, 1, 1, 100.0f, "91.4 metres"},
        {1, 1, 1, 100.0f, "91,4 m\xC3\xA8tres"}, {2, 1, 1, 100.0f, "91,4 Meter"}, {3, 1, 1, 100.0f, "91.4 metros"},
    };
    for (const Case& c : cases) {
        Language(c.language);
        gg.options.metric = c.metric;
        shot.shotType = c.kind;
        EXPECT_EQ(Hit(c.yards), c.text) << c.language << " " << c.yards << " kind " << c.kind;
    }
    gg.cameraFlagByte = 1;
    EXPECT_EQ(Hit(150.0f), "") << "empty while the dynamic camera's flag is on";
    gg.cameraFlagByte = 0;
    // Units, language and kind are still those of the last table row, so this text is kept as the
    // reference instead of a literal. It shows that the distance returns unchanged once both flags
    // are off.
    const std::string shown = Hit(150.0f);
    EXPECT_NE(shown, "");
    gg.hideDistance = 1;
    EXPECT_EQ(Hit(150.0f), "") << "empty while a ball-flight camera hides the distance";
    // SetUp and TearDown do not touch this flag, so the test has to clear it itself.
    gg.hideDistance = 0;
    EXPECT_EQ(Hit(150.0f), shown);
    shot.shotType = savedKind;
}

// With no decimals 7.5 yards rounds to 8, but 1.5 yards and 1.5 yards in metres (1.37) take the
// singular text with 1. The smaller unit starts below one of the larger: 0.5 yards is 1.5 feet or
// 45.7 cm. Below one foot, and for 0.05 yards (4.6 cm), the unit stands without a number.
TEST_F(DistanceTexts, GenericDistancesBySizeFlagsAndDecimals) {
    struct Case {
        int language;
        uint8_t metric;
        float yards;
        int32_t decimals;
        // Bits: 1 forces the small unit (10 yards is "30 feet"), 2 picks the short names, and 4
        // keeps the large unit for small distances ("0.5 yards"). They combine, so 1 | 2 gives "30
        // ft".
        int32_t flags;
        const char* text;
    } cases[] = {
        {0, 0, 1.5f, 0, 0, "1 yard"},
        {0, 0, 1.5f, 1, 0, "1.5 yards"},
        {0, 0, 0.5f, 1, 0, "1.5 feet"},
        {1, 0, 0.5f, 1, 0, "1,5 pieds"},  // the comma in yards too
        {2, 0, 1.5f, 1, 0, "1.5 Yards"},  // not in the large unit
        {0, 0, 0.2f, 1, 0, "inches"},
        {0, 0, 0.2f, 1, 2, "in"},
        {0, 0, 0.5f, 1, 4, "0.5 yards"},
        {0, 0, 10.0f, 0, 1, "30 feet"},
        {0, 0, 10.0f, 0, 1 | 2, "30 ft"},
        {0, 0, 1.5f, 0, 2, "1 yd"},
        {0, 0, 7.5f, 0, 0, "8 yards"},
        {0, 1, 5.0f, 1, 0, "4.6 metres"},
        {1, 1, 5.0f, 1, 0, "4.6 m\xC3\xA8tres"},
        {0, 1, 0.5f, 1, 0, "45.7 cm"},
        {1, 1, 0.5f, 1, 0, "45,7 cm"},
        {2, 1, 0.5f, 1, 0, "45,7 cm"},
        {3, 1, 0.5f, 1, 0, "45.7 cm"},
        {0, 1, 0.05f, 1, 0, "cm"},
        {0, 1, 1.5f, 0, 0, "1 metre"},
        {0, 1, 1.5f, 0, 2, "1 m"},
    };
    for (const Case& c : cases) {
        // Needed for every row, even when the language stays the same, since it keeps all four
        // tables and then installs one.
        Language(c.language);
        gg.options.metric = c.metric;
        EXPECT_EQ(Generic(c.yards, c.decimals, c.flags), c.text)
            << c.language << " metric " << int(c.metric) << " " << c.yards << " decimals " << c.decimals;
    }
}

TEST_F(DistanceTexts, DecimalsOutsideZeroToNineAreHeld) {
    Language(0);
    gg.options.metric = 0;
    DiagCapture diag;
    // A negative count is held at 0 and a large one at 9, hence nine digits after the point for
    // 40.
    EXPECT_EQ(Generic(12.25f, -3, 0), "12 yards");
    EXPECT_EQ(Generic(12.25f, 40, 0), "12.250000000 yards");
    EXPECT_TRUE(diag.contains("decimals"));
}

TEST_F(DistanceTexts, AUnitTextThatIsNotAFormatOfItsValueIsShownAsItStands) {
    Locale_Reset();
    // Both texts ask for the wrong kind: the pin distance in yards is a whole number and gets
    // "%s", the hit distance in metres has a decimal and gets "%d". The table holds these two keys
    // only, so the test must stay with distances that use them.
    uitest::KeepStringTable(0, {{"UI_HdYdsPn", "%s yards %n"}, {"UI_HdMtr", "%d m"}});
    uitest::UseLanguage(0);
    DiagCapture diag;
    gg.options.metric = 0;
    EXPECT_EQ(Pin(150.0f, 1), "%s yards %n");
    gg.options.metric = 1;
    EXPECT_EQ(Hit(150.0f), "%d m");
    // The report names the key of the text, which lets a translator's mistake be found in the
    // table.
    EXPECT_TRUE(diag.contains("UI_HdYdsPn"));
    EXPECT_TRUE(diag.contains("UI_HdMtr"));
}

TEST(Distances, YardsToMetres) {
    // 100 times 0.9144, compared with a tolerance of a few float steps; zero has to stay exactly
    // zero.
    EXPECT_FLOAT_EQ(UIConvert_YardsToMeters(100.0f), 91.44f);
    EXPECT_EQ(UIConvert_YardsToMeters(0.0f), 0.0f);
}

// ---- Pointer geometry --------------------------------------------------------------------------------------

TEST(PointerBoxes, EveryOriginAndTheMargin) {
    struct Case {
        int32_t origin;
        ZifRect box;
    } cases[] = {
        {0, {98, 48, 122, 62}}, {1, {98, 38, 122, 52}}, {2, {78, 48, 102, 62}},
        {3, {78, 38, 102, 52}}, {4, {88, 43, 112, 57}}, {7, {98, 48, 122, 62}},
    };
    for (const Case& c : cases) {
        const ZifRect r = UIMouseComputeBoxRect(100, 50, 20, 10, 2, static_cast<eFlashItemOrigin>(c.origin));
        EXPECT_EQ(r.left, c.box.left) << c.origin;
        EXPECT_EQ(r.top, c.box.top) << c.origin;
        EXPECT_EQ(r.right, c.box.right) << c.origin;
        EXPECT_EQ(r.bottom, c.box.bottom) << c.origin;
    }
}

// All four edges belong to the box, corners included; a hundredth beyond any of them is outside.
TEST(PointerBoxes, EdgesAreInside) {
    const ZifRect r{10, 20, 30, 40};
    struct Case {
        float x, y;
        bool inside;
    } cases[] = {{10, 20, true},    {30, 40, true},      {10, 40, true},      {20, 30, true},
                 {9.99f, 30, false}, {30.01f, 30, false}, {20, 19.99f, false}, {20, 40.01f, false}};
    for (const Case& c : cases) EXPECT_EQ(UIPointInRect(c.x, c.y, r), c.inside) << c.x << "," << c.y;
}

// Nests one clip in another, outer at 20, 30 and box at 100, 50 inside it, so that a position
// taken from the inner clip alone would give the wrong answer.
class PointerOverClip : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie("movie \"boxes\"\nperiod 20\nshape 1 rect 0 0 10 10\n"
                                       "sprite 2\n  frame\n    place 1 1\n    actions\n      stop\n    end\nend\n"
                                       "sprite 3\n  frame\n    place 1 2 name \"box\" at 100 50\n"
                                       "    actions\n      stop\n    end\nend\n"
                                       "root\n  frame\n    place 1 3 name \"outer\" at 20 30\n"
                                       "    actions\n      stop\n    end\nend\n",
                                       "boxes.zfx", bytes, error))
            << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        // The first update places the clips; the paths below are looked up after it.
        ZifUpdate(20);
    }
};

TEST_F(PointerOverClip, TheBoxIsAtTheClipsAbsolutePlaceAndTheFlagsExtendIt) {
    float x = 0, y = 0, w = 0, h = 0;
    // The offsets add up: 20 + 100 and 30 + 50. These are ASSERTs because the points in the table
    // are chosen around this box, 120 to 130 across and 80 to 90 down.
    UIGetXYWidthHeight("outer.box", &x, &y, &w, &h, 1);
    ASSERT_EQ(x, 120.0f);
    ASSERT_EQ(y, 80.0f);
    ASSERT_EQ(w, 10.0f);
    ASSERT_EQ(h, 10.0f);
    struct Case {
        float px, py;
        // Bit 1 extends the box upwards without limit in these cases, 2 downwards and 4 to the
        // right. The other sides stay: 300, 85 is over with 4, while 300, 95 is below the bottom
        // edge at 90.
        uint32_t flags;
        bool over;
    } cases[] = {
        {125, 85, 0, true},   {130, 90, 0, true},    {131, 85, 0, false},  // the far edges are inside
        {125, 20, 0, false},  {125, 20, 1, true},    {200, 20, 1, false},   {200, 20, 1 | 4, true},
        {125, 200, 1, false}, {125, 200, 2, true},   {200, 200, 2, false},  {200, 200, 2 | 4, true},
        {300, 85, 4, true},   {300, 95, 4, false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(UIMouseOverFlashItem("outer.box", c.px, c.py, 0.0f, c.flags, kFlashItemTopLeft), c.over)
            << c.px << "," << c.py << " flags " << c.flags;
    // A margin of 2 moves the corner from 120, 80 to 118, 78, and the edge itself still counts.
    EXPECT_TRUE(UIMouseOverFlashItem("outer.box", 118, 78, 2.0f, 0, kFlashItemTopLeft)) << "the margin";
    // Taken as the centre, 120, 80 gives a box from 115 to 125 and from 75 to 85, so this point is
    // inside although it lies outside the top left box.
    EXPECT_TRUE(UIMouseOverFlashItem("outer.box", 116, 76, 0.0f, 0, kFlashItemCentre));
    EXPECT_FALSE(UIMouseOverFlashItem("outer.box", 131, 91, 0.0f, 0, kFlashItemCentre));
}

}  // namespace
