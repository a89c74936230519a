// The club bag screen on a profile and a small catalogue of club sets: what opening it adds and shows,
// the 14-club limit, the driver group's last club, moving through the grid with the wanted column, the
// club-set selectors (and a type with no owned set), and the save-on-back flag.
#include <gtest/gtest.h>

#include <cstdio>
#include <iterator>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIInTheBag.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/support/GaudLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/writers/CrAPWriter.h"
#include "ui/UIMenuCirc.h"

namespace {

// Records 0-1 drivers, 2 woods, 3 irons, 4 a wedge set nobody owns, 5 putter.
constexpr const char* kCatalogue =
    "item \"Starter Driver\" cat=12 sub=\"Drivers\" slot=45 level=0 lock=4:0\n"
    "item \"Titan\xA6" "Driver\" cat=12 sub=\"Drivers\" slot=45 level=0 lock=4:0\n"
    "item \"Starter Woods\" cat=12 sub=\"Woods\" slot=46 level=0 lock=4:0\n"
    "item \"Starter Irons\" cat=12 sub=\"Irons\" slot=47 level=0 lock=4:0\n"
    "item \"Sand Wedge\" cat=12 sub=\"Wedges\" slot=48 level=1 price=60 lock=4:0\n"
    "item \"Mallet Putter\" cat=12 sub=\"Putters\" slot=49 level=0 lock=4:0\n";

// Gives the global bag screen one profile, a catalogue built from kCatalogue and a movie log to
// read the cells from. The catalogue text goes through the writer and then the game's own stream
// loaders, so record numbers follow the order of its lines.
class InTheBag : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        manager = FE_Manager_t{};
        FE_manager = &manager;
        FE_CrAPDBMgr()->InitModule();
        FECrAPLoader::GetInstance()->Reset();
        std::vector<text::StringEntry> strings = {{"LOC_CRAP_ALL_EQUIPMENT", "All equipment"}};
        // Each of the 26 clubs gets its own number as its short name, "C0" to "C25", so a cell's
        // text tells which club it shows.
        for (int c = 0; c < 26; ++c) {
            char key[24];
            std::snprintf(key, sizeof key, "UI_ClubShort%02d", c);
            strings.push_back({key, std::string("C").append(std::to_string(c))});
        }
        uitest::KeepStringTable(0, strings);
        uitest::UseLanguage(0);
        FE_CrAPDBMgr()->InitSpecialAllCategories();
        crapw::Source source;
        std::string error;
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &source, &error)) << error;
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        // Record 4, the only wedge set, is left out, which gives one club type without an owned
        // set. The five chosen-set slots, 45 to 49, then start at -1, meaning none chosen.
        for (long owned : {0, 1, 2, 3, 5}) FE_CrAP_SetItemBit(info->ownedBits, owned, true);
        for (int t = 0; t < 5; ++t) info->equipped[45 + t] = -1;
        b.mState = 0;
        b.Init();
        gUIMenuCirc.mSaveOnBack = 0;
    }
    void TearDown() override {
        b.Close();
        ZifControllerListener::ClearStack();
        // The module is closed while FE_manager still points at the fixture's manager; the pointer
        // is cleared next because that object dies with the fixture.
        FE_CrAPDBMgr()->CloseModule();
        FE_manager = nullptr;
        ZifRuntimeTest::TearDown();
    }
    // Replaces the profile's bag instead of adding to it. The screen picks the change up at the
    // next Open.
    void SetBag(std::initializer_list<int> clubs) {
        profile->mGolferData.clubBag = 0;
        for (int c : clubs) profile->AddClub(c);
    }
    // NotifyGo is called by hand right after Show, so the screen is filled without a movie having
    // to play.
    void Open() {
        b.Show();
        b.NotifyGo();
    }
    // Cells are named by row letter and column digit: "mb0" is row 1, column 0, and "mk0" is row
    // 10. Cell("mb0", "/txt") reads /nbag/nbag/inbag/mb0/txt.
    std::string Cell(const char* cell, const char* part) const {
        return movie.Value(std::string("/nbag/nbag/inbag/") + cell + part);
    }
    void Press(int32_t button) { EXPECT_EQ(b.HandleInput(button), 0); }

    UIInTheBag& b = gUIInTheBag;
    FE_Manager_t manager{};
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    FrontEndMovieLog movie;
};

// The profile starts with club 7 alone. Opening adds 13, 21 and 25, which are always carried, and
// club 0 because no driver-group club is there, making five.
TEST_F(InTheBag, OpeningAddsTheAlwaysCarriedClubsAndADriverAndShowsTheSets) {
    SetBag({7});
    info->equipped[45] = 1;  // the second driver set
    Open();
    for (int club : {0, 7, 13, 21, 25}) EXPECT_TRUE(profile->HasClub(club)) << club;
    // The bag is a mask with one bit for each club number.
    EXPECT_EQ(b.mBag, (1u << 0) | (1u << 7) | (1u << 13) | (1u << 21) | (1u << 25));
    EXPECT_EQ(b.mClubCount, 5);
    EXPECT_EQ(movie.Value("/nbag/nbag/inbag/t1"), "5 / 14");
    struct Shown {
        const char* cell;
        const char* check;
        const char* lock;
        const char* text;
    };
    const Shown cells[] = {
        {"mb0", "1", "1", "C0"},   // the driver group's only club
        {"mb1", "0", "0", "C1"},
        {"md1", "1", "0", "C7"},
        {"mf4", "1", "1", "C13"},  // always carried
        {"mi2", "1", "1", "C21"},
        {"mk0", "1", "1", "C25"},
        {"mg0", "0", "0", "C14"},
    };
    for (const Shown& c : cells) {
        SCOPED_TRACE(c.cell);
        EXPECT_EQ(Cell(c.cell, "/check/_visible"), c.check);
        EXPECT_EQ(Cell(c.cell, "/lock/_visible"), c.lock);
        EXPECT_EQ(Cell(c.cell, "/txt"), c.text);
    }
    EXPECT_TRUE(movie.Has("gotoAndPlay /nbag/nbag/inbag/ma0 a"));
    // Sets: the chosen driver set is found in the owned list; the wedge type owns none.
    EXPECT_EQ(b.mSetCount[0], 2);
    // mSetEntry is a position in the list of owned sets, while equipped holds the catalogue
    // record. They agree for drivers, which own records 0 and 1, but the first owned woods set is
    // record 2.
    EXPECT_EQ(b.mSetEntry[0], 1);
    EXPECT_EQ(Cell("ma0", "/txt"), "Titan Driver") << "the broken bar reads as a space";
    EXPECT_EQ(Cell("mc0", "/txt"), "Starter Woods");
    EXPECT_EQ(b.mSetCount[3], 0);
    EXPECT_EQ(Cell("mh0", "/txt"), "NO CLUBS");
    EXPECT_EQ(info->equipped[48], -1) << "no set chosen for the wedges";
    EXPECT_EQ(info->equipped[46], 2) << "the first owned set when none was chosen";
    EXPECT_EQ(Cell("mj0", "/txt"), "Mallet Putter");
}

// The limit applies to presses, not to opening: 14 clubs plus the added 25 give 15. Each press
// toggles the club under the cursor; sound 1 goes with a change and sound 2 with a refusal.
TEST_F(InTheBag, FourteenClubsFillTheBagAndOnlyARemovalMakesRoom) {
    SetBag({0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 13, 21});  // 25 is added on opening: 15 carried
    Open();
    ASSERT_EQ(b.mClubCount, 15) << "opening adds the always-carried clubs past the limit";
    profile->RemoveClub(11);
    profile->RemoveClub(10);
    // The clubs were removed from the profile directly, so the screen is opened again to count
    // them anew: 15 less 2 is 13.
    Open();
    ASSERT_EQ(b.mClubCount, 13);
    GaudLog sounds;
    // Row 5 holds clubs 9-13: column 1 is club 10.
    b.mRow = 5;
    b.mColumn = 1;
    Press(256);
    EXPECT_TRUE(profile->HasClub(10));
    EXPECT_EQ(b.mClubCount, 14);
    EXPECT_EQ(movie.Value("/nbag/nbag/inbag/t1"), "14 / 14");
    b.mColumn = 2;  // club 11
    Press(4096);
    EXPECT_FALSE(profile->HasClub(11)) << "a fifteenth club is refused";
    EXPECT_EQ(sounds.Calls(), (std::vector<std::string>{"Gaud_PlayUISound 1", "Gaud_PlayUISound 2"}));
    // Taking club 10 out brings the count to 13, so club 11, refused a moment ago, now fits as the
    // fourteenth.
    b.mColumn = 1;
    Press(256);  // club 10 out
    b.mColumn = 2;
    Press(256);  // club 11 in
    EXPECT_TRUE(profile->HasClub(11));
    EXPECT_FALSE(profile->HasClub(10));
    EXPECT_EQ(b.mClubCount, 14);
    EXPECT_EQ(b.mChanged, 1);
    // Always-carried clubs stay.
    b.mColumn = 4;  // club 13
    sounds.clear();
    Press(256);
    EXPECT_TRUE(profile->HasClub(13));
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
}

// The group must not become empty. Club 2 alone is locked and a press on it is refused; once club
// 4 joins, both locks go and club 2 can leave, which locks club 4. The lock of "mb2" has to change
// although the press was on another cell.
TEST_F(InTheBag, TheDriverGroupsLastClubIsLockedUntilAnotherJoinsIt) {
    SetBag({2});
    Open();
    EXPECT_FALSE(profile->HasClub(0)) << "a driver-group club is carried already";
    EXPECT_EQ(Cell("mb2", "/lock/_visible"), "1");
    GaudLog sounds;
    b.mRow = 1;
    b.mColumn = 2;
    Press(256);
    EXPECT_TRUE(profile->HasClub(2));
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
    b.mColumn = 4;
    Press(256);
    EXPECT_TRUE(profile->HasClub(4));
    EXPECT_EQ(Cell("mb2", "/lock/_visible"), "0");
    EXPECT_EQ(Cell("mb4", "/lock/_visible"), "0");
    EXPECT_EQ(Cell("mb4", "/check/_visible"), "1");
    b.mColumn = 2;
    Press(256);
    EXPECT_FALSE(profile->HasClub(2));
    EXPECT_EQ(Cell("mb4", "/lock/_visible"), "1") << "club 4 is now the group's only club";
}

// The column last chosen by LEFT or RIGHT is remembered apart from the one shown. The selector
// rows have only column 0, and passing through them must not lose the wanted column.
TEST_F(InTheBag, MovesWrapAndTheWantedColumnIsLimitedToEachRow) {
    Open();
    struct Step {
        int32_t button;
        int32_t row, column;
    };
    // From row 1 column 0: LEFT wraps to column 5, DOWN keeps the wanted 5 within each row's last item.
    b.mRow = 1;
    // Wanted column 5 shows as 0 on the selector rows, 2 on row 3 and 4 on row 5. Button 2 then
    // wraps from 4 to 0 and makes 0 the wanted column, so the way up stays there. Going up from
    // row 0 leads to row 10, and down from there back to 0.
    const Step steps[] = {
        {1, 1, 5}, {4, 2, 0}, {4, 3, 2}, {4, 4, 0}, {4, 5, 4}, {2, 5, 0}, {8, 4, 0},
        {8, 3, 0}, {8, 2, 0}, {8, 1, 0}, {8, 0, 0}, {8, 10, 0}, {4, 0, 0},
    };
    GaudLog sounds;
    for (const Step& s : steps) {
        Press(s.button);
        EXPECT_EQ(b.mRow, s.row) << "button " << s.button;
        EXPECT_EQ(b.mColumn, s.column) << "button " << s.button << " to row " << s.row;
    }
    EXPECT_EQ(sounds.Count("Gaud_PlayUISound 0"), static_cast<int>(std::size(steps)));
    EXPECT_TRUE(movie.Has("gotoAndPlay /nbag/nbag/inbag/mk0 a"));
    EXPECT_TRUE(movie.Has("gotoAndPlay /nbag/nbag/inbag/mb5 a"));
    EXPECT_EQ(b.mChanged, 0) << "moving changes nothing";
    EXPECT_FALSE(UIInTheBag::RowIsClubSetSelector(1, nullptr));
    // Starts at -1 so that the 4 is known to be written by the call; row 9 selects the putters,
    // the last of the five types.
    int32_t type = -1;
    EXPECT_TRUE(UIInTheBag::RowIsClubSetSelector(9, &type));
    EXPECT_EQ(type, 4);
}

// Stepping sets stops at the ends instead of wrapping. A real step plays sound 4 and stores the
// record in equipped; a press past the last set plays sound 2 and leaves both values alone.
TEST_F(InTheBag, SelectorsStepThroughOwnedSetsAndATypeWithoutSetsChangesNothing) {
    info->equipped[45] = 0;
    Open();
    ASSERT_EQ(b.mSetEntry[0], 0);
    GaudLog sounds;
    b.mRow = 0;
    Press(2);  // the second driver set
    EXPECT_EQ(b.mSetEntry[0], 1);
    EXPECT_EQ(info->equipped[45], 1);
    EXPECT_EQ(Cell("ma0", "/txt"), "Titan Driver");
    Press(2);  // past the end: clamped
    EXPECT_EQ(b.mSetEntry[0], 1);
    Press(1);
    EXPECT_EQ(info->equipped[45], 0);
    EXPECT_EQ(sounds.Calls(),
              (std::vector<std::string>{"Gaud_PlayUISound 4", "Gaud_PlayUISound 2", "Gaud_PlayUISound 4"}));
    sounds.clear();
    b.mRow = 7;  // wedges: none owned
    // Record 4 is a set the profile does not own. It is put here so that a press that wrote to the
    // slot would show.
    info->equipped[48] = 4;
    Press(2);
    EXPECT_EQ(info->equipped[48], 4);
    EXPECT_EQ(b.mSetEntry[3], 0);
    EXPECT_EQ(Cell("mh0", "/txt"), "NO CLUBS");
    EXPECT_EQ(sounds.Calls(), std::vector<std::string>{"Gaud_PlayUISound 2"});
    EXPECT_EQ(b.mChanged, 1);
    Press(256);  // CROSS on a selector does nothing
    EXPECT_EQ(sounds.Calls().size(), 1u);
}

// Opening adds clubs to the bag of club 0, yet mChanged must still be 0 afterwards; only the press
// that adds club 3 counts as a change.
TEST_F(InTheBag, BackingOutAsksTheMainMenuToSaveOnlyAfterAChange) {
    for (bool change : {false, true}) {
        SCOPED_TRACE(change);
        gUIMenuCirc.mSaveOnBack = 0;
        SetBag({0});
        b.mState = 0;
        Open();
        // Set by hand since no movie plays here, so that button 16 meets an open screen and can
        // start closing it.
        b.mState = ZifScreenSubscriber::kOpen;  // the movie has opened it
        EXPECT_EQ(b.mChanged, 0);
        if (change) {
            b.mRow = 1;
            b.mColumn = 3;
            Press(256);
        }
        // Created after the possible club press, so the first sound it holds is the one for
        // backing out.
        GaudLog sounds;
        Press(16);
        EXPECT_EQ(sounds.Calls().front(), "Gaud_PlayUISound 1");
        EXPECT_EQ(gUIMenuCirc.mSaveOnBack, change ? 1 : 0);
        EXPECT_NE(b.mState & ZifScreenSubscriber::kClosing, 0u);
        b.Close();
        b.Init();
    }
}

}  // namespace
