/*
 * Checks the localised text: string tables and other language chunks are handed to the callbacks,
 * kept in slots by order of arrival, and installed for the current language by
 * Locale_vSetLanguageStrings, after which lookups answer from the installed table. The count of
 * live blocks shows whether the chunks that were not installed have been released. The later tests
 * need no table; they work on plain character buffers for token substitution, number and money
 * formats and UTF-8. Many results depend on the global currentLanguage, which therefore has to be
 * set before the call under test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/GameModeDriver.h"
#include "core/Locale.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/sc/SC.h"
#include "tests/support/DiagCapture.h"
#include "tests/text/TextFixture.h"
#include "tools/writers/TextWriter.h"

namespace {

// A writer error is reported as a test failure with its message, but the function still returns
// whatever was built.
std::vector<uint8_t> Table(const std::vector<text::StringEntry>& entries) {
    std::vector<uint8_t> out;
    std::string error;
    EXPECT_TRUE(text::BuildStringTable(entries, &out, &error)) << error;
    return out;
}

// Keeps a table for languages 0-3 (in arrival order) and installs the given language.
void InstallTables(const std::vector<std::vector<uint8_t>>& tables, int language) {
    for (size_t i = 0; i < tables.size(); ++i)
        Locale_vStringTableCallback(MakeChunk(text::StringTableChunkId(static_cast<int>(i)), tables[i]));
    // The installation picks the slot of currentLanguage and releases the others, so the language
    // has to be set before it and not after.
    currentLanguage = language;
    Locale_vSetLanguageStrings();
}

using LocaleTableTest = TextTest;

TEST_F(LocaleTableTest, LooksUpKeysInSignedByteOrderAndReturnsMissingKeysThemselves) {
    InstallTables({Table({{"AB", "ab text"},
                          {"ABC", "abc text"},
                          {"\xE9t\xE9", "summer"},  // 0xE9 is negative as a signed byte: sorts first
                          {"Z", "zed"},
                          {"LOC_MC_LOADFAIL", "Load failed"}})},
                  0);
    ASSERT_EQ(Locale_GetNumStrings(), 5u);
    const char *key, *text;
    int len;
    ASSERT_TRUE(Locale_GetStringEntry(0, &key, &len, &text));
    // As a signed byte 0xE9 is 233 - 256 = -23, below 'A' with 65, so this key is entry 0 although
    // it was given third. A search that compared unsigned bytes would look in the wrong half of
    // the table.
    EXPECT_EQ(std::string(key, len), "\xE9t\xE9");

    EXPECT_STREQ(Locale_GetString("AB"), "ab text");
    EXPECT_STREQ(Locale_GetString("ABC"), "abc text");
    EXPECT_STREQ(Locale_GetString("\xE9t\xE9"), "summer");
    EXPECT_STREQ(Locale_GetString("LOC_MC_LOADFAIL"), "Load failed");
    const char* missing = "ab";  // keys are case-sensitive
    // Both sides are pointers, so this asks for the very pointer that was passed in, not just for
    // equal text.
    EXPECT_EQ(Locale_GetString(missing), missing);
    // "A" begins two stored keys and "ABCD" extends one, so a match needs equal length as well as
    // equal leading bytes.
    const char* prefix = "A";
    EXPECT_EQ(Locale_GetString(prefix), prefix);
    const char* longer = "ABCD";
    EXPECT_EQ(Locale_GetString(longer), longer);

    // Six bytes hold five characters and the terminator, so "abc text" is cut to "abc t".
    char small[6];
    Locale_CopyLocalString(small, "ABC", sizeof small);
    EXPECT_STREQ(small, "abc t");
}

TEST_F(LocaleTableTest, IndexedKeysReplaceTheTrailingNumber) {
    // The key "51" serves the lookup of "5" with 1 below: as the first character does not count as
    // part of the number, 1 is appended and the result is not "6".
    InstallTables({Table({{"HOLE12", "twelve"}, {"NAME3", "three"}, {"X9999", "last"}, {"51", "fifty-one"}})}, 0);
    EXPECT_STREQ(Locale_GetStringIndexed("HOLE09", 3), "twelve");   // 09 + 3 = 12, no leading zero
    EXPECT_STREQ(Locale_GetStringIndexed("NAME", 3), "three");      // no digits: the number is appended
    EXPECT_STREQ(Locale_GetStringIndexed("X9999", 1), "last");      // 10,000: looked up unchanged
    EXPECT_STREQ(Locale_GetStringIndexed("X9998", 1), "last");
    EXPECT_STREQ(Locale_GetStringIndexed("5", 1), "fifty-one");     // the first character is never a digit
    EXPECT_STREQ(Locale_GetStringIndexed("HOLE09", -20), "HOLE09");  // a negative sum: unchanged
    // A composed key that is not in the table comes back as the composed text, which outlives the call.
    const char* composed = Locale_GetStringIndexed("HOLE09", 5);
    EXPECT_STREQ(composed, "HOLE14");
    // 126 letters and "9" make 127 characters, and 9 + 1 = 10 needs one more. The limit of 127
    // takes away the last letter, so the number stays whole: 125 letters and "10".
    const std::string longKey(127, 'K');
    EXPECT_EQ(std::string(Locale_GetStringIndexed((longKey.substr(0, 126) + "9").c_str(), 1)),
              longKey.substr(0, 125) + "10");  // cut to 127 characters
}

TEST_F(LocaleTableTest, EachLanguageTakesTheSlotOfItsArrivalAndAFifthChunkIsReleased) {
    DiagCapture diag;
    std::vector<std::vector<uint8_t>> tables;
    // Five tables arrive for four slots. Each has its own text for the same key, so the text found
    // tells which slot was installed.
    for (int i = 0; i < 5; ++i) tables.push_back(Table({{"K", "text " + std::to_string(i)}}));
    InstallTables(tables, 2);
    EXPECT_TRUE(diag.contains("fifth chunk of kind 0"));
    EXPECT_STREQ(Locale_GetString("K"), "text 2");
    // Only the installed table's block is left; every kept chunk and the slot table were released.
    EXPECT_EQ(liveBlocks(), 1);
}

TEST_F(LocaleTableTest, InstallationHandsTheCurrentLanguagesChunksToTheirOwners) {
    std::vector<uint8_t> courses(VkaData::kCoursesSize + 10, 0);
    for (size_t i = 0; i < courses.size(); ++i) courses[i] = static_cast<uint8_t>(i);
    // The first chunk of a kind belongs to language 0 and the second to language 1. Language 1 is
    // installed below, so the 0xEE bytes must not appear, and the ten extra bytes of the second
    // chunk must be left out.
    Locale_vStreamCallback(MakeChunk(FourCC("VKAc"), std::vector<uint8_t>(VkaData::kCoursesSize, 0xEE)),
                           LOCALE_FILE_VKAC);
    Locale_vStreamCallback(MakeChunk(FourCC("VKAc"), courses), LOCALE_FILE_VKAC);
    Locale_vStreamCallback(MakeChunk(FourCC("VKAn"), Bytes("zero")), LOCALE_FILE_VKAN);
    Locale_vStreamCallback(MakeChunk(FourCC("VKAn"), Bytes("names")), LOCALE_FILE_VKAN);
    Locale_vStreamCallback(MakeChunk(FourCC("RTEn"), Bytes("r0")), LOCALE_FILE_RTEN);
    Locale_vStreamCallback(MakeChunk(FourCC("RTEn"), {}), LOCALE_FILE_RTEN);  // empty: no block kept
    Locale_vStreamCallback(MakeChunk(FourCC("CMPS"), Bytes("short")), LOCALE_FILE_CMPS);
    Locale_vStreamCallback(MakeChunk(FourCC("CMPS"), Bytes("cmps")), LOCALE_FILE_CMPS);
    // Only one chunk of this kind arrives, so language 1 has none. The chunk kept for language 0
    // still has to be released, as the block count at the end shows.
    Locale_vStreamCallback(MakeChunk(FourCC("igpl"), Bytes("pl")), LOCALE_FILE_IGPL);
    // The block is cleared so that the byte after the four copied ones is known to be 0 when five
    // bytes are compared.
    std::memset(gCompilationCourses, 0, sizeof gCompilationCourses);
    currentLanguage = 1;
    Locale_vSetLanguageStrings();

    EXPECT_EQ(std::memcmp(GameModeDriverVKATour::m_VkaData.events, courses.data(), VkaData::kCoursesSize), 0);
    // ASSERT ends the test on a wrong size, so the five-byte comparison below does not read past a
    // shorter block.
    ASSERT_EQ(GameModeDriverVKATour::m_VkaData.eventNamesSize, 5u);
    EXPECT_EQ(std::memcmp(GameModeDriverVKATour::m_VkaData.eventNames.get(), "names", 5), 0);
    EXPECT_EQ(GameModeDriverRTE::m_RTEs.names, nullptr);
    EXPECT_EQ(std::memcmp(gCompilationCourses, "cmps\0", 5), 0);  // a short chunk copies what it holds
    EXPECT_EQ(liveBlocks(), 1);  // the kept 'VKAn' block; everything else was released
}

// In mode 11 a string table is released as soon as it arrives, and commentary stays on even for
// language 1. In mode 0 language 1 disables it and language 0 does not.
TEST_F(LocaleTableTest, GameMode11IgnoresLanguageChunksAndKeepsCommentary) {
    GameMgr()->CreateGameMode(11);
    Locale_vStringTableCallback(MakeChunk(FourCC("LANG"), Table({{"K", "v"}})));
    EXPECT_EQ(liveBlocks(), 0);
    currentLanguage = 1;
    EXPECT_FALSE(Locale_DisableCommentary());
    GameMgr()->CreateGameMode(0);
    EXPECT_TRUE(Locale_DisableCommentary());
    currentLanguage = 0;
    EXPECT_FALSE(Locale_DisableCommentary());
}

TEST_F(LocaleTableTest, FollowingTheConsoleSelectsOnlyLanguages0And1) {
    struct Case {
        uint8_t console;
        int language;
    } cases[] = {{SC_LANG_FRENCH, 1}, {SC_LANG_GERMAN, 0}, {SC_LANG_ENGLISH, 0}, {SC_LANG_JAPANESE, 0}, {9, 0}};
    for (const Case& c : cases) {
        SCHostSetLanguage(c.console);
        // The installation replaces this value with the language it found, so it must be set again
        // for each case; otherwise later rounds would no longer ask the console.
        currentLanguage = LOCALE_LANGUAGE_OS;
        Locale_vSetLanguageStrings();
        EXPECT_EQ(Locale_GetLanguage(), c.language) << int(c.console);
    }
    SCHostSetLanguage(SC_LANG_ENGLISH);
    Locale_SetLanguage(LOCALE_LANGUAGE_3);
    EXPECT_STREQ(Locale_GetIngameStreamName(), "data\\StmFiles\\GlbDataG.gcb");
    EXPECT_STREQ(Locale_GetFrontendStreamName(), "data\\StmFiles\\FEnd_GR.gcb");
}

// Malformed string tables are refused with a diagnostic; lookups then answer the key.
TEST_F(LocaleTableTest, RefusesMalformedTables) {
    // The data is 24 bytes long: the count at 0, the index offset at 4, two entry offsets at 8 and
    // 12, then the entries. An entry is a key length byte, the key, and the text with its
    // terminator: 1, 'A', 'x', 0 takes four bytes.
    const std::vector<uint8_t> good = Table({{"A", "x"}, {"B", "y"}});  // index at 8, entries at 16 and 20
    auto with = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> d = good;
        StoreBig<uint32_t>(d.data() + at, v);
        return d;
    };
    // Each case damages one number. The count 0x40000001 times 4 bytes wraps to 4 in 32 bits, so a
    // check in 32-bit arithmetic would accept it. Offset 8 makes the entry start on the index,
    // where the length byte reads 0. Writing 16 at 12 points both index places to "A", so equal
    // keys are refused as well as falling ones.
    struct Case {
        const char* what;
        std::vector<uint8_t> data;
        const char* diag;
    } cases[] = {
        {"short header", {0, 0, 0, 1}, "shorter than its header"},
        {"index beyond the data", with(4, 1000), "leaves its"},
        {"too many entries", with(0, 0x40000001), "leaves its"},
        {"entry outside", with(8, 500), "lies outside"},
        {"entry on the last byte", with(8, static_cast<uint32_t>(good.size() - 1)), "unterminated"},
        {"entry overlaps the index", with(8, 8), "key length"},
        {"out of order", with(12, 16), "not in key order"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        // Slots fill in order of arrival, so without a reset the next table would land in slot 1
        // while language 0 is being installed.
        Locale_Reset();
        InstallTables({c.data}, 0);
        EXPECT_TRUE(diag.contains(c.diag)) << (diag.lines().empty() ? "" : diag.lines()[0]);
        EXPECT_EQ(Locale_GetNumStrings(), 0u);
        const char* key = "A";
        EXPECT_EQ(Locale_GetString(key), key);
        EXPECT_EQ(liveBlocks(), 0);
    }
    // A key length read as a negative signed byte, and an unterminated last text.
    std::vector<uint8_t> negative = good;
    // Byte 16 is the key length of the first entry; 0x80 reads as -128 when signed.
    negative[16] = 0x80;
    std::vector<uint8_t> unterminated = good;
    unterminated.back() = 'z';
    // An entry whose text runs into the index would be overwritten when the index becomes pointers.
    std::vector<uint8_t> overlap = {0, 0, 0, 1, 0, 0, 0, 12, 1, 'A', 'x', 'x', 0, 0, 0, 8};
    // In the overlap table the entry starts at 8 and its text "xx" reaches 12, where the index
    // begins. The first zero of the index would pass for the terminator, so looking for a zero
    // byte is not enough to find this fault in the data.
    for (const auto& d : {negative, unterminated, overlap}) {
        DiagCapture diag;
        Locale_Reset();
        InstallTables({d}, 0);
        EXPECT_EQ(diag.lines().size(), 1u);
        EXPECT_EQ(Locale_GetNumStrings(), 0u);
    }
}

// ---- token substitution ----------------------------------------------------------------------------------

TEST(LocaleSubstToken, ReplacesEveryOccurrenceOnceWithTheSameText) {
    char buf[64];
    std::strcpy(buf, "Hole [N] of 18");
    Locale_SubstToken(buf, sizeof buf, "[N]", "%d", 5);
    EXPECT_STREQ(buf, "Hole 5 of 18");

    std::strcpy(buf, "[N] and [N] and [N]");
    Locale_SubstToken(buf, sizeof buf, "[N]", "%d-%s", 7, "x");
    EXPECT_STREQ(buf, "7-x and 7-x and 7-x");

    // A value that holds the token is not substituted again.
    std::strcpy(buf, "a[N]b[N]c");
    // The search has to go on behind the inserted text. If it started again at the front, a value
    // that contains the token would be found over and over.
    Locale_SubstToken(buf, sizeof buf, "[N]", "%s", "<[N]>");
    EXPECT_STREQ(buf, "a<[N]>b<[N]>c");
    std::strcpy(buf, "[N]");
    Locale_SubstToken(buf, sizeof buf, "[N]", "%s", "[N]");
    EXPECT_STREQ(buf, "[N]");

    EXPECT_STREQ(Locale_BuffSubstCreate("Par [P]", "[P]", "%d", 4), "Par 4");
}

TEST(LocaleSubstToken, CutsAnOverlongResultAtTheBufferSize) {
    char buf[16] = "Hole [N] of 18";
    Locale_SubstToken(buf, sizeof buf, "[N]", "%d", 123456);
    // The full result has 17 characters and the buffer has room for 15 and the terminator, so the
    // final "18" is lost.
    EXPECT_STREQ(buf, "Hole 123456 of ");  // the tail is cut to the room that is left

    char small[8] = "ab[N]";
    Locale_SubstToken(small, sizeof small, "[N]", "%s", "xyzxyzxyz");
    // Two letters stay in front, which leaves five of the seven usable places for the value.
    EXPECT_STREQ(small, "abxyzxy");  // the value itself is cut

    // The buffer's last byte is forced to 0 before the search.
    char full[6] = {'a', '[', 'N', ']', 'b', 'c'};
    // The array has no terminator. With its last byte, 'c', set to 0 the text is "a[N]b", which
    // gives "a1b".
    Locale_SubstToken(full, sizeof full, "[N]", "%d", 1);
    EXPECT_STREQ(full, "a1b");
}

// ---- numbers, money and UTF-8 ------------------------------------------------------------------------------

TEST(LocaleFormats, NumbersAndMoneyFollowTheLanguage) {
    // The language swaps the marks in numbers, but the digits of the money text keep their comma;
    // only the place of the dollar sign changes. The money separator is a value of its own:
    // language 3 has '.' where 1 and 2 have '_'.
    struct Case {
        int language;
        const char* number;   // 1,234,567.50 with lastIsDecimal 1
        const char* integer;  // 1,234,567 with lastIsDecimal 0
        const char* money;    // of 1,000
        char separator;
    } cases[] = {
        {0, "1,234,567.50", "1,234,567", "$1,000", ','},
        {1, "1.234.567,50", "1.234.567", "1,000_$", '_'},
        {2, "1.234.567,50", "1.234.567", "1,000_$", '_'},
        {3, "1.234.567,50", "1.234.567", "1,000_$", '.'},
        {4, "1,234,567.50", "1,234,567", "$1,000", ','},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.language);
        currentLanguage = c.language;
        // The formatter works in place, so each case needs a fresh writable copy.
        char s[32] = "1,234,567.50";
        Locale_FormatNumberSeparators(s, 1);
        EXPECT_STREQ(s, c.number);
        char t[32] = "1,234,567";
        Locale_FormatNumberSeparators(t, 0);
        EXPECT_STREQ(t, c.integer);
        char m[32];
        Locale_SetMoneyString(m, sizeof m, "1,000");
        EXPECT_STREQ(m, c.money);
        EXPECT_EQ(Locale_GetMoneySeparator(), c.separator);
    }
    currentLanguage = 1;
    char plain[8] = "1234";
    Locale_FormatNumberSeparators(plain, 1);  // no mark: nothing becomes a decimal mark
    EXPECT_STREQ(plain, "1234");
    // "1,000_$" needs eight bytes with its terminator. Six leave room for five characters, so the
    // sign is cut off and the number stays complete.
    char m[6];
    Locale_SetMoneyString(m, sizeof m, "1,000");
    EXPECT_STREQ(m, "1,000");
    // These tests do not use the fixture, so the language is put back by hand.
    currentLanguage = LOCALE_LANGUAGE_OS;
}

// A byte such as 0xE9 becomes two: its top two bits give 0xC0 + 3 = 0xC3 and its low six give 0x80
// + 0x29 = 0xA9. The size counts the whole destination: "a", a pair and the terminator need 4
// bytes, so with 3 the pair is dropped whole instead of being split.
TEST(LocaleFormats, EightBitTextBecomesUtf8Once) {
    struct Case {
        const char* src;
        int size;
        const char* expect;
    } cases[] = {
        {"\xE9", 8, "\xC3\xA9"},
        {"caf\xC3\xA9", 8, "caf\xC3\xA9"},                  // already UTF-8: copied unchanged
        {"\xE9t\xC3\xA9\xE9", 16, "\xC3\xA9t\xC3\xA9\xE9"},  // after the first UTF-8 pair, bytes are kept
        {"a\xE9", 3, "a"},                                  // the pair does not fit before the last byte
        {"abc", 3, "ab"},
        {"", 4, ""},
    };
    for (const Case& c : cases) {
        char dst[16];
        // The filler is not zero, so a result without its terminator would run on into 'Z'
        // characters and fail the comparison.
        std::memset(dst, 'Z', sizeof dst);
        const int32_t n = Locale_Ascii8ToUTF8(dst, c.src, c.size);
        EXPECT_STREQ(dst, c.expect) << c.src;
        EXPECT_EQ(n, static_cast<int32_t>(std::strlen(c.expect)));
    }
    char none[1] = {'Z'};
    // With size 0 there is no room even for a terminator, so the destination must stay untouched
    // and the length is 0.
    EXPECT_EQ(Locale_Ascii8ToUTF8(none, "x", 0), 0);
    EXPECT_EQ(none[0], 'Z');
}

}  // namespace
