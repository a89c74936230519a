// The earnings table and rule texts: the layout against a hand-made image, the loaders' refusals and
// keeping, the checked look-ups, the specials options, and the writer and `korvo-tool earnings list`.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/EarningsWriter.h"

namespace fs = std::filesystem;

namespace {

// Writes the word high byte first, the order the table image uses: 0x0114 becomes 00 00 01 14. The
// vector is not grown, so at + 3 must already lie inside it.
void Put32(std::vector<uint8_t>& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
// The 16-bit counterpart of Put32, also high byte first. The rules mix 32-bit, 16-bit and
// single-byte fields, so a test has to pick the helper that matches the field's width.
void Put16(std::vector<uint8_t>& b, size_t at, uint16_t v) {
    b[at] = static_cast<uint8_t>(v >> 8);
    b[at + 1] = static_cast<uint8_t>(v);
}

// The earnings table and the text blocks are static members of EarningsInfo and would outlive a
// test. The fixture therefore resets them on both sides, so that no test sees a table or a "first
// language" left by another one.
class EarningsInfoTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        EarningsInfo::ResetForTests();
    }
    void TearDown() override {
        EarningsInfo::ResetForTests();
        GameCoreTest::TearDown();
    }
    // Goes straight to the loader that installs a table, without the locale's choice of language.
    // The chunk is freed as soon as the loader returns, so the look-ups that follow can only work
    // on what EarningsInfo keeps for itself.
    static void LoadErn(const std::vector<uint8_t>& bytes) {
        TStreamData* c = MakeChunk(FourCC("ERN "), bytes);
        EarningsInfo::Locale_Earnings_LoadERNFromStream(c);
        gGolfAllocator.Free(c, 0);
    }
    // kind is 0 for shot, 1 for hole and 2 for game texts. It indexes kIds unchecked, so no other
    // value may be passed. As in LoadErn, the chunk is gone before a text is looked up.
    static void LoadText(int kind, const std::string& text) {
        static const uint32_t kIds[3] = {FourCC("EBSn"), FourCC("EBHn"), FourCC("EBGn")};
        TStreamData* c = MakeChunk(kIds[kind], std::vector<uint8_t>(text.begin(), text.end()));
        if (kind == 0) EarningsInfo::Locale_Earnings_LoadEBSnFromStream(c);
        if (kind == 1) EarningsInfo::Locale_Earnings_LoadEBHnFromStream(c);
        if (kind == 2) EarningsInfo::Locale_Earnings_LoadEBGnFromStream(c);
        gGolfAllocator.Free(c, 0);
    }
};

// Offsets straight from the table's layout, so that a writer and a reader sharing a mistake are caught.
TEST_F(EarningsInfoTest, FieldsLieAtTheirOffsetsInAHandMadeImage) {
    // The blocks checked here end at the table's full size: the last game rule starts at 0x2288 +
    // 32 * 56 = 10632 and takes 56 bytes, which gives 10688.
    std::vector<uint8_t> b(10688, 0);
    Put32(b, 0x0000 + 8, 11);                 // cost of level 0
    // A cost row is 12 bytes with the cost in its last word. The 23 rows end at 23 * 12 = 0x0114,
    // where the stroke ratings begin, so level 22 checks the row stride as well as the field.
    Put32(b, 0x0000 + 22 * 12 + 8, 2222);     // cost of level 22
    Put32(b, 0x0114, 50);                     // stroke rating 0 base
    Put32(b, 0x0114 + 36 * 8 + 4, 36);        // stroke rating 36 per stroke
    // A skins row is 20 bytes, and byte 12 is its fourth word, value[3]. Rating 36 is the last
    // row, since 37 ratings run from 0 to 36.
    Put32(b, 0x023C + 36 * 20 + 12, 1818);    // skins rating 36, hole 18
    Put32(b, 0x06DC + 25 * 28 + 20, 45);      // timed row 25 seconds
    // The modifiers are one flat array of 38 words. The tees start at index 20 in the order 2, 1,
    // 0, so tee 0 is found at 22 and not at 20.
    Put32(b, 0x09B4 + 20 * 4, 120);           // tee 2
    Put32(b, 0x09B4 + 22 * 4, 140);           // tee 0
    Put32(b, 0x09B4 + 37 * 4, 137);
    Put32(b, 0x0AE8 + 28 * 4, 2800);
    // Each wager entry is a pair of words, the threshold and then the amount. Amount 3 is
    // therefore at 3 * 8 + 4 = 28, and the word at 24 is the one no option reads.
    Put32(b, 0x0B5C + 28, 4000);              // wager amount 3 (after the unread word)
    Put32(b, 0x0B7C + 5 * 4, 75);             // bongo
    Put32(b, 0x0B94 + 18 * 4, 61);
    Put32(b, 0x0BE0 + 17 * 4, 250);
    // First shot rule, last hole rule, last game rule.
    Put32(b, 0x0C28 + 44, 100);
    // A shot rule is 68 bytes, so byte 67 is its very last one. Setting it shows that the rule is
    // read to its end.
    b[0x0C28 + 60] = 39;
    b[0x0C28 + 67] = 90;
    Put16(b, 0x0C28 + 40, 0x0400);
    // Hole and game rules are both 56 bytes, with the amount at byte 36. Rule 43 is the last hole
    // rule, and the game rules start right after it: 0x18E8 + 44 * 56 = 0x2288.
    Put32(b, 0x18E8 + 43 * 56 + 36, 4343);
    b[0x18E8 + 43 * 56 + 54] = 1;
    // The development points are 16-bit values from byte 40 on, so type 5 is at 40 + 5 * 2 = 50.
    Put16(b, 0x18E8 + 43 * 56 + 40 + 10, 5);  // development type 5
    Put32(b, 0x2288 + 32 * 56 + 36, 3232);
    b[0x2288 + 32 * 56 + 29] = 8;
    LoadErn(b);

    EXPECT_EQ(EarningsInfo::GetAttributeLevelCost(0), 11);
    EXPECT_EQ(EarningsInfo::GetAttributeLevelCost(22), 2222);
    EXPECT_EQ(EarningsInfo::mEarnings.strokeWinnings[0].base, 50);
    EXPECT_EQ(EarningsInfo::mEarnings.strokeWinnings[36].perStroke, 36);
    EXPECT_EQ(EarningsInfo::mEarnings.skins[36].value[3], 1818);
    EXPECT_EQ(EarningsInfo::mEarnings.timed[25].seconds, 45);
    EXPECT_EQ(EarningsInfo::GetModifierPercent(20), 120);
    EXPECT_EQ(EarningsInfo::GetModifierPercent(22), 140);
    EXPECT_EQ(EarningsInfo::GetModifierPercent(37), 137);
    EXPECT_EQ(EarningsInfo::GetUnlockCost(28), 2800);
    EXPECT_EQ(EarningsInfo::GetSpecialsWagerAmountByIndex(3), 4000);
    EXPECT_EQ(EarningsInfo::GetSpecialsBaseAmount(5), 75);
    EXPECT_EQ(EarningsInfo::GetSkills18Target(18), 61);
    EXPECT_EQ(EarningsInfo::GetStreakPercent(17), 250);
    const BonusShotRule* s = EarningsInfo::GetBonusShotRule(0);
    EXPECT_EQ(s->amount, 100);
    EXPECT_EQ(s->trophyBall, 39);
    EXPECT_EQ(s->powerBelow, 90);
    EXPECT_EQ(s->conditionFlags, 0x0400);
    const BonusHoleRule* h = EarningsInfo::GetBonusHoleRule(43);
    EXPECT_EQ(h->amount, 4343);
    EXPECT_EQ(h->scramble, 1);
    EXPECT_EQ(h->devPoints[5], 5);
    const BonusGameRule* g = EarningsInfo::GetBonusGameRule(32);
    EXPECT_EQ(g->amount, 3232);
    EXPECT_EQ(g->comebackDivisor, 8);
}

TEST_F(EarningsInfoTest, LookUpsOutsideTheirTablesAnswerNothing) {
    // Every word of this image is 0x11111111, so a 0 below can only come from the range check and
    // not from an empty table entry.
    std::vector<uint8_t> b(10688, 0x11);
    LoadErn(b);
    // The upper indexes tried in this test are each the first one past the end: 48 shot, 44 hole
    // and 33 game rules, 4 wager amounts, 38 modifiers and 23 level costs.
    EXPECT_EQ(EarningsInfo::GetBonusShotRule(48), nullptr);
    EXPECT_EQ(EarningsInfo::GetBonusShotRule(-1), nullptr);
    EXPECT_EQ(EarningsInfo::GetBonusHoleRule(44), nullptr);
    EXPECT_EQ(EarningsInfo::GetBonusGameRule(33), nullptr);
    // The last valid index must still answer, or a check that is one too strict would pass
    // unnoticed.
    EXPECT_NE(EarningsInfo::GetBonusGameRule(32), nullptr);
    EXPECT_EQ(EarningsInfo::GetSpecialsWagerAmountByIndex(4), 0);
    EXPECT_EQ(EarningsInfo::GetSpecialsWagerAmountByIndex(-1), 0);
    EXPECT_EQ(EarningsInfo::GetModifierPercent(38), 0);
    EXPECT_EQ(EarningsInfo::GetAttributeLevelCost(23), 0);
}

// A short or long table would mix two languages' values or be cut: refused whole, the old table kept.
TEST_F(EarningsInfoTest, ATableOfAnyOtherSizeIsRefusedAndTheOldOneKept) {
    std::vector<uint8_t> b(10688, 0);
    Put32(b, 0x09B4, 110);
    LoadErn(b);
    // The sizes include one byte less and one byte more than 10688, so a loader that only tested
    // for "at least" or "at most" would fail. The 0x7F filling would show up as 0x7F7F7F7F in
    // place of 110.
    for (size_t size : {size_t{0}, size_t{10687}, size_t{10689}, size_t{100}}) {
        LoadErn(std::vector<uint8_t>(size, 0x7F));
        EXPECT_EQ(EarningsInfo::GetModifierPercent(0), 110) << size;
    }
    // A refusal must not block the loader: the next table of the right size still replaces the old
    // one, and 110 becomes 90.
    Put32(b, 0x09B4, 90);
    LoadErn(b);
    EXPECT_EQ(EarningsInfo::GetModifierPercent(0), 90);
}

TEST_F(EarningsInfoTest, TheFirstLanguagesTextsAreKeptForTheRun) {
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(0), "");  // no block yet
    // The length is given because the text starts with a zero byte, at which the plain constructor
    // would stop. "Birdie" is at offset 1, "Eagle" at 8 and "Cut" at 14. The 17 bytes end with
    // "Cut", so it has no terminator.
    LoadText(0, std::string("\0Birdie\0Eagle\0Cut", 17));
    // The second block must be ignored. Had it replaced the first, offset 1 would read "Oiselet".
    LoadText(0, std::string("\0Oiselet\0Aigle", 14));
    LoadText(1, std::string(""));  // an empty chunk leaves no block
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(1), "Birdie");
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(0), "");
    EXPECT_EQ(EarningsInfo::pBonusHoleStrTable, nullptr);
    EXPECT_STREQ(EarningsInfo::GetBonusHoleString(0), "");
    // Offsets outside the block, and a last text without its terminator, read "".
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(8), "Eagle");
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(-1), "");
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(14), "");  // no terminator in the block
    // 17 is the block's size and so the first offset outside it.
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(17), "");
    LoadText(2, std::string("\0Round", 6));
    EXPECT_STREQ(EarningsInfo::GetBonusGameString(1), "");
}

// The locale hands each kind's current-language chunk to the loaders when the language is set.
TEST_F(EarningsInfoTest, TheLocaleInstallsTheCurrentLanguagesTable) {
    // The locale keeps its own state outside EarningsInfo, so it is cleared before the chunks are
    // registered. The order of the loads then gives the languages: the first chunk of a kind is
    // language 0, the second is language 1.
    Locale_Reset();
    for (int lang = 0; lang < 2; ++lang) {
        std::vector<uint8_t> b(10688, 0);
        Put32(b, 0x09B4, 100 + static_cast<uint32_t>(lang));
        // These chunks are not freed here, unlike in LoadErn: the locale hands them on only when
        // the language is set, so they have to live until then.
        EarningsInfo::LoadERNFromStream(MakeChunk(FourCC("ERN "), b));
        // The added zero byte ends the text. Without it the look-up would run into the end of the
        // block and answer "".
        const std::string t = lang == 0 ? std::string("\0Hi", 3) + '\0' : std::string("\0Salut", 6) + '\0';
        EarningsInfo::LoadEBSnFromStream(MakeChunk(FourCC("EBSn"), std::vector<uint8_t>(t.begin(), t.end())));
    }
    // The language has to be chosen before the strings are set. 101 is 100 + 1, the value written
    // for language 1, where language 0 would give 100.
    currentLanguage = 1;
    Locale_vSetLanguageStrings();
    EXPECT_EQ(EarningsInfo::GetModifierPercent(0), 101);
    EXPECT_STREQ(EarningsInfo::GetBonusShotString(1), "Salut");
    // Both the locale and currentLanguage are global and are not covered by the fixture's own
    // resets, so the test puts them back itself.
    Locale_Reset();
    currentLanguage = LOCALE_LANGUAGE_OS;
}

TEST_F(EarningsInfoTest, WagerOptionsFollowThePoorestLoadedProfile) {
    std::vector<uint8_t> b(10688, 0);
    Put32(b, 0x0B5C + 0, 500);   // threshold 1
    Put32(b, 0x0B5C + 8, 1000);  // threshold 2
    Put32(b, 0x0B5C + 16, 3000);
    LoadErn(b);
    gg.numberOfPlayers = 2;
    gg.controller[1] = kPlayerCtrlComputer;
    EXPECT_EQ(EarningsInfo::GetTotalNumberSpecialsWageringOptions(), 2);  // computer opponents only

    gg.controller[1] = 0;
    ResetProfile(0);
    USERMgr()->SetCurrentPlayer(0);
    // The poorest loaded profile decides, so the other slots are marked as not loaded. Otherwise
    // their balances could hold the count below what slot 0 can afford.
    for (int slot = 1; slot < 4; ++slot)
        if (UserInfo* other = USERMgr()->GetUserInfoSlot(slot, 0)) other->mValid = 0;
    UserInfo* profile = USERMgr()->GetUserInfoSlot(0, 0);
    ASSERT_NE(profile, nullptr);
    profile->mValid = 1;
    // One option is there whatever the balance, and each threshold reached adds one. 999 reaches
    // only 500 and gives 2, 1000 gives 3, and 3000 or more gives 4. The pairs around a threshold
    // show that an equal balance counts as enough.
    const struct {
        uint32_t money;
        int32_t options;
    } kCases[] = {{0, 1}, {499, 1}, {500, 2}, {999, 2}, {1000, 3}, {3000, 4}, {100000, 4}};
    for (const auto& c : kCases) {
        // Taking off the whole balance first makes the profile hold exactly the case's money,
        // since AddUserMoney adds to what is there.
        profile->DeductUserMoney(profile->GetUserMoney());
        profile->AddUserMoney(c.money);
        EXPECT_EQ(EarningsInfo::GetTotalNumberSpecialsWageringOptions(), c.options) << c.money;
    }
    profile->mValid = 0;
}

// Each condition is broken on its own: one player, then two players with mulligans. Only two
// players with mulligan type 0 turn the option on.
TEST_F(EarningsInfoTest, SpecialsOptionNeedsPlayersAndNoMulligans) {
    gg.numberOfPlayers = 1;
    EXPECT_FALSE(EarningsInfo::GetSpecialsOptionEnabled());
    gg.numberOfPlayers = 2;
    GameMgr()->GetGameData()->mulliganType = 0;
    EXPECT_TRUE(EarningsInfo::GetSpecialsOptionEnabled());
    GameMgr()->GetGameData()->mulliganType = 1;
    EXPECT_FALSE(EarningsInfo::GetSpecialsOptionEnabled());
    GameMgr()->GetGameData()->mulliganType = 0;
}

TEST(BonusLieKinds, EveryLieMapsToItsKind) {
    // The index is the lie and the value its kind. Kind 7 is also the answer for a lie outside the
    // table, as -1 shows, so lies 11, 13, 16, 18 and 19 are treated like an unknown lie.
    const int32_t kKinds[20] = {0, 1, 1, 2, 3, 3, 4, 4, 4, 5, 1, 7, 6, 7, 3, 3, 7, 3, 7, 7};
    for (int32_t lie = 0; lie < 20; ++lie) EXPECT_EQ(EarningsManager::ConvertLieType(lie), kKinds[lie]) << lie;
    EXPECT_EQ(EarningsManager::ConvertLieType(-1), 7);
    EXPECT_NE(EarningsMgr(), nullptr);
}

// ---- the writer and the tool ------------------------------------------------------------------------------

const char kSource[] =
    "cost 3 300\n"
    "modifier 21 105\n"
    "wager 500 100 1000 250 2500 500 1000\n"
    "shot 0 group=2 modes=0x80000021 amount=250 dev=1,0,0,0,0,-2 trophy=39\n"
    "shot 47 trophy=200\n"
    "hole 43 trophy=-3 amount=7\n"
    "game 1 amount=9\n"
    "text shot 0 0 \"Long \\\"drive\\\"\"\n"
    "text shot 0 1 \"Drive \\xe9\"\n"
    "text game 1 0 \"Round\"\n";

TEST(EarningsWriter, FillsEachLanguagesOffsetsIntoItsOwnBlocks) {
    earnings::Source s;
    std::string error;
    ASSERT_TRUE(earnings::ParseSource(kSource, &s, &error)) << error;
    // One parsed source serves both languages. Build takes the language index, which is the second
    // number of a "text" line.
    const earnings::LanguageChunks en = earnings::Build(s, 0), fr = earnings::Build(s, 1);
    ASSERT_EQ(en.ern.size(), 10688u);
    // The blocks start with the empty text every rule without a text points at.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(en.blocks[0].data()) + 1), "Long \"drive\"");
    // The source spells this letter as the four characters \xe9, and the block holds the single
    // byte 0xE9.
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(fr.blocks[0].data()) + 1), "Drive \xe9");
    // The rule's first word is its text offset, high byte first, so its low byte is at + 3. Rule 0
    // points at offset 1, and rule 1, 68 bytes on, has no text and points at 0.
    EXPECT_EQ(en.ern[0x0C28 + 3], 1);
    EXPECT_EQ(en.ern[0x0C28 + 68 + 3], 0);
    // No hole has a text in the source, so the block is just the one zero byte of the empty text.
    EXPECT_EQ(en.blocks[1].size(), 1u);
    // Each refused line has one mistake: a rule index past 47, an unknown key, and a wager line
    // with two numbers where the full one has seven.
    EXPECT_FALSE(earnings::ParseSource("shot 48 amount=1\n", &s, &error));
    EXPECT_FALSE(earnings::ParseSource("shot 0 colour=1\n", &s, &error));
    EXPECT_FALSE(earnings::ParseSource("wager 1 2\n", &s, &error));
}

class EarningsTool : public ::testing::Test {
protected:
    // The process id keeps test processes that run at the same time out of each other's files, as
    // TearDown removes the whole directory.
    fs::path dir = fs::temp_directory_path() / ("korvo_earnings_" + std::to_string(getpid()));
    void SetUp() override { fs::create_directories(dir); }
    void TearDown() override { fs::remove_all(dir); }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path f = dir / name;
        // The stream is a temporary, so it is flushed and closed at the end of this statement,
        // before the tool opens the file.
        std::ofstream(f, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                 static_cast<std::streamsize>(bytes.size()));
        // The result goes straight into a command line, where the quotes keep a path with spaces
        // as one argument.
        std::string quoted = "'";
        quoted += f.string();
        quoted += '\'';
        return quoted;
    }
};

TEST_F(EarningsTool, ListsTheTableAndEveryRule) {
    earnings::Source s;
    std::string error;
    ASSERT_TRUE(earnings::ParseSource(kSource, &s, &error)) << error;
    const earnings::LanguageChunks c = earnings::Build(s, 0);
    const std::string ern = Write("ern", c.ern);
    const ToolRun r = RunTool("earnings list " + ern + " " + Write("s", c.blocks[0]) + " " +
                              Write("h", c.blocks[1]) + " " + Write("g", c.blocks[2]));
    ASSERT_EQ(r.status, 0);
    // A rule line gives index, group, modes, amount, the six development points, trophy and text.
    // Game 1 names no trophy in the source and prints 39, the writer's default. Shot 47 keeps 200
    // while hole 43 keeps -3, so a shot's trophy is read unsigned and a hole's signed.
    for (const char* line : {"cost 3 300\n", "modifier 21 105\n", "wager 500 100 1000 250 2500 500 1000\n",
                             "shot 0 2 0x80000021 250 1,0,0,0,0,-2 39 \"Long \\\"drive\\\"\"\n",
                             "shot 47 0 0x00000000 0 0,0,0,0,0,0 200 \"\"\n",
                             "hole 43 0 0x00000000 7 0,0,0,0,0,0 -3 \"\"\n",
                             "game 1 0 0x00000000 9 0,0,0,0,0,0 39 \"Round\"\n", "streak 17 0\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line;

    // Without the text blocks each text prints as '-'; a text outside 0x20-0x7E as \xHH.
    const ToolRun bare = RunTool("earnings list " + ern);
    EXPECT_EQ(bare.status, 0);
    // Game 32 has no line in the source, so all its fields are zero, the trophy too. The default
    // of 39 goes only to rules the source names.
    EXPECT_NE(bare.out.find("game 32 0 0x00000000 0 0,0,0,0,0,0 0 -\n"), std::string::npos);
    const earnings::LanguageChunks fr = earnings::Build(s, 1);
    const ToolRun french = RunTool("earnings list " + Write("ern1", fr.ern) + " " + Write("s1", fr.blocks[0]));
    EXPECT_NE(french.out.find("\"Drive \\xe9\"\n"), std::string::npos);
    EXPECT_NE(french.out.find("game 1 0 0x00000000 9 0,0,0,0,0,0 39 -\n"), std::string::npos);

    const ToolRun shortTable = RunTool("earnings list " + Write("short", std::vector<uint8_t>(100, 0)));
    // A table of the wrong size gives status 1 and no partial listing, while a call without a
    // table file gives status 2, so a script can tell the two apart.
    EXPECT_EQ(shortTable.status, 1);
    EXPECT_TRUE(shortTable.out.empty());
    EXPECT_EQ(RunTool("earnings list").status, 2);
}

}  // namespace
