// The number-of-golfers menu with the options screen's player-count answer, and the biography screen on
// writer-made and hand-made biography chunks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "createplayer/FEManager.h"
#include "frontend/FrontEndMovie.h"
#include "frontend/UICharBio.h"
#include "frontend/UICharSelectNumGolfers.h"
#include "frontend/UICharacterSel.h"
#include "frontend/UIOptions.h"
#include "game/GameManager.h"
#include "platform/base/FourCC.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/writers/BioWriter.h"

namespace {

// Records just the single-argument calls, in the form "function target argument" with "-" for a
// null target. Calls with several arguments and texts keep the base class's behaviour and do not
// show up in lines.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void PlayVideo(const char*, uint8_t) override {}
    bool Has(const std::string& line) const { return std::count(lines.begin(), lines.end(), line) > 0; }
    std::vector<std::string> lines;
};

class GolferCountAndBio : public ZifRuntimeTest {
protected:
    // The language is saved because the metric test writes the global directly. Both screens are
    // initialised here and closed in TearDown, so each test opens them from the same state.
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        CoreSetUpOnce();
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        gUICharSelectNumGolfers.Init();
        gUICharBio.Init();
        savedLanguage_ = currentLanguage;
    }
    // Besides the screens, this undoes what single tests leave in globals: the loaded biography
    // chunks, the metric option set to 1 and the language.
    void TearDown() override {
        gUICharSelectNumGolfers.Close();
        gUICharBio.Close();
        FE_CharBios_Release();
        gg.options.metric = 0;
        currentLanguage = savedLanguage_;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // The name and the biography contain the golfer's number, so a test can tell from the text
    // which record was read. The other texts and the birthday are the same for everyone.
    static biowriter::Entry Person(int32_t golfer, int32_t feet, int32_t inches, int32_t pounds) {
        biowriter::Entry e;
        e.golfer = golfer;
        e.name = "Golfer " + std::to_string(golfer);
        e.nickname = "Nick";
        e.feet = feet;
        e.inches = inches;
        e.pounds = pounds;
        e.birthday[0] = 4;
        e.birthday[1] = 12;
        e.birthday[2] = 1988;
        e.birthplace = "Harrowgate Fen";
        e.line = "Never three-putts";
        e.bio = "Life of golfer " + std::to_string(golfer);
        return e;
    }
    // Records and texts travel in two chunks with their own tags and loaders. Taking them apart
    // here lets a test damage one and leave the other intact.
    static void Load(const std::vector<uint8_t>& records, const std::vector<uint8_t>& strings) {
        FE_CharBios_LoadBIOfromStream(MakeChunk(FourCC("BIO "), records));
        FE_CharBios_LoadBIOStringsfromStream(MakeChunk(FourCC("BIOs"), strings));
    }
    static void Load(const std::vector<biowriter::Entry>& people) {
        const biowriter::Chunks c = biowriter::Write(people);
        Load(c.records, c.strings);
    }

    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
    int32_t savedLanguage_ = 0;
};

// ---- number of golfers ----

TEST_F(GolferCountAndBio, CountItemsStartAtTheMinimumAndAnswerTheirIndex) {
    ASSERT_TRUE(GameMgr()->CreateGameMode(0));
    // A minimum of 1 gives four items showing 1 to 4, and a minimum of 2 gives three items showing
    // 2 to 4. The count 5 - minimum keeps the highest choice at 4 in both cases.
    for (int32_t minimum : {1, 2}) {
        SCOPED_TRACE(minimum);
        GameMgr()->GetGameData()->minGolfers = minimum;
        UICharSelectNumGolfers& s = gUICharSelectNumGolfers;
        s.OpenMenu(minimum, 5 - minimum, &gUIOptions.mNumPlayersOptResponseHandler);
        s.SetLevelItems();
        s.InitMenuParams();
        ASSERT_EQ(s.mCursor.Count(), 5 - minimum);
        for (int32_t i = 0; i < 5 - minimum; ++i) {
            // The menu hands back its element as a generic pointer, so the cast must name the type
            // it really stores. With a minimum of 2, item 1 has index 1 and value 3.
            const auto* item = reinterpret_cast<const UINumGolfersItem*>(s.UpdateElementAndLabel(i, "ia"));
            EXPECT_EQ(item->index, i);
            EXPECT_EQ(item->value, i + minimum);
        }
        // The item showing 3 golfers, accepted: golfer selection gets 3 players.
        s.mCursor.ActivateItem(3 - minimum, 1);
        // Zeroed first, so the 3 must come from this accept. It also shows that the value is
        // passed on and not the index, which is 2 or 1 depending on the minimum.
        gUICharacterSel.mNp = 0;
        s.HandleInput(256);
        EXPECT_EQ(gUICharacterSel.mNp, 3);
        gUICharacterSel.Hide();
        // Closing and initialising again gives the second minimum a fresh menu instead of the
        // first pass's items.
        s.Close();
        s.Init();
    }
}

TEST_F(GolferCountAndBio, CountMenuWrapsWithinItsRowOfFourAndBacksOut) {
    UICharSelectNumGolfers& s = gUICharSelectNumGolfers;
    // No item is accepted in this test, so it passes no response handler.
    s.OpenMenu(1, 4, nullptr);
    s.SetLevelItems();
    s.InitMenuParams();
    EXPECT_EQ(s.mCursor.Columns(), 4);
    // Starting on index 3, the last of the four columns, makes the first step right wrap to 0 and
    // the step left wrap back to 3. Each of the two moves plays sound 0, and backing out plays
    // sound 1.
    s.mCursor.ActivateItem(3, 1);
    GaudLog gaud;
    s.HandleInput(2);
    EXPECT_EQ(s.mCursor.mActiveIndex, 0) << "right from the fourth goes back to the first";
    s.HandleInput(1);
    EXPECT_EQ(s.mCursor.mActiveIndex, 3);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 0"), 2);
    s.HandleInput(16);
    EXPECT_EQ(gaud.Count("Gaud_PlayUISound 1"), 1);
    EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox"));
    EXPECT_EQ(s.mDepth, 0);
}

// ---- biographies ----

TEST_F(GolferCountAndBio, MetricHeightAndWeightFollowTheLanguage) {
    struct Case {
        int32_t language, feet, inches, pounds;
        const char* metres;
        int32_t kilograms;
    };
    // Heights are total inches times 0.0254: 5 feet 7 is 67 inches, 1.7018 m, shown as 1,70.
    // Weights are pounds divided by 2.2 and cut, not rounded: 138 pounds is 62.7 kg and gives 62.
    const Case cases[] = {
        {0, 6, 1, 180, "1.85", 81},  // 1.8542 m, 81.818 kg
        {1, 6, 1, 180, "1,85", 81},  // French decimal comma
        {2, 5, 7, 138, "1,70", 62},
        {0, 0, 0, 0, "0.00", 0},
        {0, 5, 11, 1, "1.80", 0},  // under a kilogram truncates to 0
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.language << " " << c.feet << "'" << c.inches << " " << c.pounds);
        currentLanguage = c.language;  // the decimal separator is the text language's
        char metres[8];
        CharBio_FormatMetres(c.feet, c.inches, metres, sizeof metres);
        EXPECT_STREQ(metres, c.metres);
        EXPECT_EQ(CharBio_Kilograms(c.pounds), c.kilograms);
    }
}

TEST_F(GolferCountAndBio, ShowFillsTheVariablesOfTheGolfersRecord) {
    // The records are out of numerical order and golfer 7 comes last, so the lookup has to compare
    // ids instead of using the number as a position.
    Load({Person(0, 6, 1, 180), Person(45, 5, 7, 138), Person(7, 5, 9, 160)});
    UICharBio& b = gUICharBio;
    ASSERT_TRUE(b.Fill(7));
    EXPECT_STREQ(b.mName, "Golfer 7");
    EXPECT_STREQ(b.mNickname, "Nick");
    EXPECT_EQ(b.mHeightFeet, 5);
    EXPECT_EQ(b.mHeightInches, 9);
    EXPECT_EQ(b.mWeight, 160);
    EXPECT_EQ(b.mBirthday[0], 4);
    EXPECT_EQ(b.mBirthday[1], 12);
    EXPECT_EQ(b.mBirthday[2], 1988);
    EXPECT_STREQ(b.mBirthplace, "Harrowgate Fen");
    EXPECT_STREQ(b.mLine, "Never three-putts");
    EXPECT_STREQ(b.mBio, "Life of golfer 7");
    // 69 inches are 1.7526 m, and 160 pounds are 72.7 kg, cut to 72. The metric values are filled
    // along with the feet and pounds, before the metric option is set.
    EXPECT_STREQ(b.mHeightMetres.c_str(), "1.75");
    EXPECT_EQ(b.mWeightKilograms, 72);
    EXPECT_EQ(b.mIsFantasy, 0);
    // Golfers 1 and 39 show golfer 0's biography; 40 to 60 are fantasy golfers.
    for (int32_t g : {1, 39}) {
        // Neither golfer has a record in the chunk, yet Fill succeeds with golfer 0's texts while
        // mGolfer keeps the number that was asked for.
        ASSERT_TRUE(b.Fill(g));
        EXPECT_STREQ(b.mName, "Golfer 0");
        EXPECT_EQ(b.mGolfer, g);
    }
    ASSERT_TRUE(b.Fill(45));
    EXPECT_EQ(b.mIsFantasy, 1);
    // Opening: the units and the button help.
    gg.options.metric = 1;
    // The option has to be set before the screen opens, because the SetMetric call is expected
    // from the opening.
    b.Show(0);
    b.OnShow();
    EXPECT_TRUE(movie.Has("SetMetric icbio"));
    EXPECT_TRUE(movie.Has("SetButtonHelpb icbio"));
    EXPECT_EQ(b.HandleInput(4), 0) << "every button is consumed";
}

TEST_F(GolferCountAndBio, TheRecordSearchStopsAtTheChunksEnd) {
    biowriter::Chunks c = biowriter::Write({Person(0, 6, 1, 180), Person(9, 5, 7, 138)});
    // The second record cut after its golfer id: a reader without an end bound would find golfer 9.
    c.records.resize(180 + 8);
    // A record takes 180 bytes, so the 188 left hold one whole record and 8 bytes of the next.
    // Those bytes still contain id 9, but the search counts just one record.
    Load(c.records, c.strings);
    DiagCapture diag;
    EXPECT_EQ(CharBio_Find(9), nullptr);
    EXPECT_TRUE(diag.contains("none of the 1 records"));
    // No record: the screen does not open and the variables stay.
    ASSERT_TRUE(gUICharBio.Fill(0));
    // Filling golfer 0 first gives the variables known contents. A failed Show(9) must then leave
    // both the state and those contents untouched.
    const uint32_t before = gUICharBio.mState;
    gUICharBio.Show(9);
    EXPECT_EQ(gUICharBio.mState, before);
    EXPECT_STREQ(gUICharBio.mName, "Golfer 0");
    // No chunk at all.
    FE_CharBios_Release();
    // With the chunks released even golfer 0, which served as the fallback above, gives null.
    EXPECT_EQ(CharBio_Find(0), nullptr);
}

TEST_F(GolferCountAndBio, TextsAreReadWithinTheirFieldsAndTheStringsChunk) {
    biowriter::Chunks c = biowriter::Write({Person(0, 6, 1, 180), Person(2, 6, 1, 180), Person(3, 6, 1, 180)});
    // Record 0: the name fills its 32 bytes without an end. Record 1: text offset past the strings.
    std::memset(c.records.data() + 4, 'x', 32);
    // Five bytes past the end of the texts is out of range whatever the writer produced.
    const uint32_t far = static_cast<uint32_t>(c.strings.size()) + 5;
    // The offset is the last four bytes of the second record, 180 + 176 onwards, stored high byte
    // first: the shifts are 24, 16, 8 and 0.
    for (int i = 0; i < 4; ++i) c.records[180 + 176 + i] = static_cast<uint8_t>(far >> (24 - 8 * i));
    // Record 2's text runs to the end of the strings without an end.
    const std::vector<uint8_t> strings(c.strings.begin(), c.strings.end() - 1);
    Load(c.records, strings);
    DiagCapture diag;
    ASSERT_TRUE(gUICharBio.Fill(0));
    // The screen's copy needs room for 32 characters plus its own terminator, since the field
    // supplies none.
    EXPECT_EQ(std::string(gUICharBio.mName), std::string(32, 'x')) << "a name that fills its field shows whole";
    EXPECT_STREQ(gUICharBio.mNickname, "Nick") << "the next field is not run into";
    // A bad text does not make Fill fail: the other fields are still shown and the biography is
    // empty. The two kinds of damage differ only in the message they log.
    ASSERT_TRUE(gUICharBio.Fill(2));
    EXPECT_STREQ(gUICharBio.mBio, "");
    EXPECT_TRUE(diag.contains("outside the"));
    ASSERT_TRUE(gUICharBio.Fill(3));
    EXPECT_STREQ(gUICharBio.mBio, "");
    EXPECT_TRUE(diag.contains("does not end inside the texts"));
}

}  // namespace
