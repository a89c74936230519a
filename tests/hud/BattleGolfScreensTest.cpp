// The battle game's club screens: which choices the add-or-remove screen offers, the club grid's list and
// its 7 x 2 moves, accepting a club, and that only the hole winner's controller drives them.
#include <vector>

#include "core/Locale.h"
#include "game/GamePlayer.h"
#include "hud/UIBattleGolf.h"
#include "modes/GameModeBattle.h"
#include "tests/hud/HudPauseFixture.h"
#include "tests/ui/StringTables.h"

namespace {

// Plays the two club screens without pressing real buttons: the fixture puts the game in mode 25
// with player 0 as hole winner, a test writes the players' bags, then calls Show,
// SetupSourceMenuItems, UpdateItemAndLabel or HandleInput and reads the screen's fields. Bags are
// bit masks in which bit n is club n, so {3, 4} gives 0x18. The winner's start bag decides what
// can be added, the loser's bag what can be removed. Both screens, the game mode and the active
// controller are globals, so what one step leaves behind is seen by the next.
uint32_t Bag(std::initializer_list<int32_t> clubs) {
    uint32_t bag = 0;
    for (int32_t c : clubs) bag |= 1u << c;
    return bag;
}

class BattleGolfScreens : public HudPauseTest {
protected:
    void SetUp() override {
        HudPauseTest::SetUp();
        // Rules() casts the current mode to GameModeBattle, so this mode has to exist before the
        // winner is set below.
        GameMgr()->CreateGameMode(25);
        GameMgr()->GetGameMode()->SetGameData(GameMgr()->GetGameData());
        // Player and controller numbers are made equal, so a test that sets mActiveController to 1
        // is pressing as player 1.
        for (PlayerNumber_t p = 0; p < 4; ++p) gg.controller[p] = p;
        Reset(gUIBattleGolf_ChooseAddRemove);
        Reset(gUIBattleGolf_ChooseClub);
        Rules()->m_HoleWinner = 0;
    }
    void TearDown() override {
        // The screens are globals and outlive the fixture; one left open would still be open in
        // the next test.
        Reset(gUIBattleGolf_ChooseAddRemove);
        Reset(gUIBattleGolf_ChooseClub);
        ZifControllerListener::ForceActiveCursor(false, 0);
        HudPauseTest::TearDown();
    }
    // Writes the closed state directly rather than hiding the screen, so OnHide, which can end the
    // exchange, does not run.
    static void Reset(UIMenuBase& s) {
        s.mState = ZifScreenSubscriber::kClosed | ZifScreenSubscriber::kAnyState;
        s.mDepth = 0;
    }
    // The cast is unchecked and holds only while the mode made in SetUp is the current one.
    static GameModeBattle* Rules() { return static_cast<GameModeBattle*>(GameMgr()->GetGameMode()); }
    // Player 0 is the winner and player 1 the loser. Only the winner's start bag is written, as
    // the cases differ in nothing else about the start of the game.
    static void SetBags(uint32_t winnerBag, uint32_t winnerStart, uint32_t loserBag) {
        GetGamePlayerCoreShotInfo(0)->clubBag = winnerBag;
        Rules()->m_StartBag[0] = winnerStart;
        GetGamePlayerCoreShotInfo(1)->clubBag = loserBag;
    }
    // The grid as the player sees it: the cursor on position p of a list of count clubs.
    static void Grid(int32_t count, int32_t p) {
        UIBattleGolf_ChooseClub& g = gUIBattleGolf_ChooseClub;
        g.mClubCount = count;
        // The cursor spans all slots, whatever the list's length; mClubCount alone tells which of
        // them hold a club. That is why a move can aim at a cell that has to be refused.
        g.mNbrElems = UIBattleGolf_ChooseClub::kSlots;
        g.mCursor.mItems = g.ComputedArray();
        g.mCursor.mColumns = UIBattleGolf_ChooseClub::kColumns;
        g.mCursor.mNoActivation = 0;
        g.mCursor.mActiveIndex = p;
    }
};

TEST_F(BattleGolfScreens, TheChoiceOfferedFollowsWhatCanBeAddedAndRemoved) {
    // These three clubs are in every bag here and never count as removable: in the first case the
    // loser holds them and removing is still not offered.
    const uint32_t required = Bag({13, 21, 25});
    struct Case {
        uint32_t winnerBag, winnerStart, loserBag;
        int32_t mode;
        const char* info;
        int32_t initialItem;
    } cases[] = {
        // The loser holds only the required clubs: only adding.
        {required, required | Bag({3, 4}), required, 0, "UI_OnlyAddClub", 0},
        {required | Bag({3, 4}), required | Bag({3, 4}), required | Bag({5}), 1, "UI_OnlyRemoveClub", 1},
        {required | Bag({3}), required | Bag({3, 4}), required | Bag({5}), 2, nullptr, 0},
        {required, required, required, 3, "UI_NoClubChange", 0},
    };
    for (const Case& c : cases) {
        // Show has to find the screen closed; the previous case left it open.
        Reset(gUIBattleGolf_ChooseAddRemove);
        SetBags(c.winnerBag, c.winnerStart, c.loserBag);
        gUIBattleGolf_ChooseAddRemove.Show();
        EXPECT_EQ(gUIBattleGolf_ChooseAddRemove.mMode, c.mode);
        EXPECT_STREQ(gUIBattleGolf_ChooseAddRemove.mInfoText, c.info ? Locale_GetString(c.info) : "");
        EXPECT_EQ(ZifControllerListener::m_active_cursor, 0) << "the winner's controller has the cursor";
        UIBattleGolfDstMenuItem items[2];
        gUIBattleGolf_ChooseAddRemove.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&items[0]), nullptr, 0, "a");
        gUIBattleGolf_ChooseAddRemove.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&items[1]), nullptr, 1, "ia");
        // Mode 0 offers adding, 1 removing, 2 both and 3 neither, so in mode 3 both items take
        // their disabled text.
        const bool add = c.mode == 0 || c.mode == 2, remove = c.mode == 1 || c.mode == 2;
        EXPECT_STREQ(items[0].text, Locale_GetString(add ? "UI_AdClbEnabld" : "UI_AdClbDsabld")) << c.mode;
        EXPECT_STREQ(items[1].text, Locale_GetString(remove ? "UI_RmvClbEnabld" : "UI_RmvClbDsabld")) << c.mode;
        // The item count and array are filled in before InitMenuParams, which places the cursor.
        // It starts on item 1 only when removing is the sole choice.
        gUIBattleGolf_ChooseAddRemove.mNbrElems = 2;
        gUIBattleGolf_ChooseAddRemove.mCursor.mItems = gUIBattleGolf_ChooseAddRemove.ComputedArray();
        gUIBattleGolf_ChooseAddRemove.InitMenuParams();
        EXPECT_EQ(gUIBattleGolf_ChooseAddRemove.mCursor.mActiveIndex, c.initialItem) << c.mode;
    }
}

TEST_F(BattleGolfScreens, WithOneChoiceUpAndDownKeepTheItemAndOnlyTheWinnersPressCounts) {
    const uint32_t required = Bag({13, 21, 25});
    // The winner has lost club 3 and the loser has nothing to spare, which gives mode 0.
    SetBags(required, required | Bag({3}), required);
    gUIBattleGolf_ChooseAddRemove.Show();
    ASSERT_EQ(gUIBattleGolf_ChooseAddRemove.mMode, 0);
    UIBattleGolf_ChooseAddRemove& s = gUIBattleGolf_ChooseAddRemove;
    s.mNbrElems = 2;
    s.mCursor.mItems = s.ComputedArray();
    s.InitMenuParams();
    ZifControllerListener::mActiveController = 0;
    // Key 4 is down and 8 is up. Item 1 is disabled in this mode, so neither may leave item 0.
    for (int32_t key : {4, 8}) {
        s.HandleInput(key);
        EXPECT_EQ(s.mCursor.mActiveIndex, 0);
    }
    // The loser's press changes nothing; nor does any press while no one won the hole.
    s.mChoice = 7;
    ZifControllerListener::mActiveController = 1;
    s.HandleInput(256);
    EXPECT_EQ(s.mChoice, 7);
    // Players are numbered 0 to 3, so 4 matches no one.
    Rules()->m_HoleWinner = 4;
    ZifControllerListener::mActiveController = 0;
    s.HandleInput(256);
    EXPECT_EQ(s.mChoice, 7);
    // The same controller and key now work, so it was the missing winner that stopped the press
    // before.
    Rules()->m_HoleWinner = 0;
    s.HandleInput(256);
    EXPECT_EQ(s.mChoice, 0);
}

TEST_F(BattleGolfScreens, TheGridListsTheLosersRemovableClubsOrTheWinnersAddableOnesInOrder) {
    const uint32_t required = Bag({13, 21, 25});
    // Removable are the loser's clubs without the required ones: 0, 1, 4, 17. Addable are the
    // winner's start clubs he lacks: 9 is still in his bag, which leaves 2, 17, 24. Club 17 is in
    // both lists, so the loser holding a club does not keep the winner from adding it.
    SetBags(required | Bag({9}), required | Bag({9, 2, 17, 24}), required | Bag({0, 1, 4, 17}));
    UIBattleGolf_ChooseClub& g = gUIBattleGolf_ChooseClub;
    // Flag 0 lists the loser's clubs to remove, 1 the winner's clubs to add.
    g.mAddFlag = 0;
    g.SetupSourceMenuItems();
    EXPECT_EQ(std::vector<int32_t>(g.mSourceClubs, g.mSourceClubs + g.mClubCount), (std::vector<int32_t>{0, 1, 4, 17}));
    g.mAddFlag = 1;
    g.SetupSourceMenuItems();
    EXPECT_EQ(std::vector<int32_t>(g.mSourceClubs, g.mSourceClubs + g.mClubCount), (std::vector<int32_t>{2, 17, 24}));
    // At most 14 are listed.
    SetBags(0, 0, 0x3FFFFFFu);
    g.mAddFlag = 0;
    g.SetupSourceMenuItems();
    EXPECT_EQ(g.mClubCount, 14);
    EXPECT_EQ(g.mSourceClubs[13], 14);
}

TEST_F(BattleGolfScreens, GridMovesStayOnTheListedClubs) {
    // A position is row * 7 + column. With 10 clubs the second row holds 7, 8 and 9 only, so down
    // from 5 would reach 12 and is refused.
    struct Case {
        int32_t count, from, key, to;
    } cases[] = {
        {10, 5, 4, 5},   // DOWN to 12: not listed
        {10, 9, 2, 7},   // RIGHT past the row's last listed club: the row's first
        {10, 7, 1, 9},   // LEFT from the row's first: its last listed club
        {10, 0, 1, 6},   // LEFT from the first column: the seventh
        {10, 6, 2, 0},   // RIGHT from the seventh column: the first
        {10, 2, 4, 9},   // DOWN
        {10, 9, 8, 2},   // UP
        {10, 2, 8, 9},   // UP from the top row: the cell below
        {3, 1, 4, 1},    // DOWN into an empty row
        {14, 13, 4, 6},  // DOWN wraps to the top row
    };
    ZifControllerListener::mActiveController = 0;
    for (const Case& c : cases) {
        // The grid is set up anew for every case, so no move depends on where the last one ended.
        Grid(c.count, c.from);
        gUIBattleGolf_ChooseClub.HandleInput(c.key);
        EXPECT_EQ(gUIBattleGolf_ChooseClub.mCursor.mActiveIndex, c.to) << c.count << " " << c.from << " " << c.key;
    }
}

TEST_F(BattleGolfScreens, AcceptingAClubMovesItAndEndsTheExchangeOnlyAfterAChoice) {
    const uint32_t required = Bag({13, 21, 25});
    // The loser can lose 4 or 7, listed in that order, so the cursor on position 1 below means
    // club 7.
    SetBags(required, required, required | Bag({4, 7}));
    Rules()->m_ExchangeDone = 0;
    UIBattleGolf_ChooseClub& g = gUIBattleGolf_ChooseClub;
    g.mAddFlag = 0;
    g.mChosen = 0;
    g.SetupSourceMenuItems();
    // The count comes from SetupSourceMenuItems, so the list has to be built before the cursor is
    // placed on it.
    Grid(g.mClubCount, 1);
    // The loser's controller is not heard.
    ZifControllerListener::mActiveController = 1;
    g.HandleInput(256);
    EXPECT_TRUE(PLR_HasClub(1, 7));
    EXPECT_EQ(g.mChosen, 0);
    // Closing without a choice leaves the exchange pending.
    g.OnHide();
    EXPECT_EQ(Rules()->m_ExchangeDone, 0);
    ZifControllerListener::mActiveController = 0;
    g.HandleInput(256);
    EXPECT_FALSE(PLR_HasClub(1, 7));
    EXPECT_EQ(Rules()->GetClubLostOnLastHole(1), 7);
    EXPECT_EQ(g.mChosen, 1);
    // The same call as before now ends the exchange, because OnHide goes by mChosen.
    g.OnHide();
    EXPECT_EQ(Rules()->m_ExchangeDone, 1);
    // An empty grid ignores the press.
    g.mChosen = 0;
    // Only the count and the cursor change here, the array of source clubs is not cleared; the
    // count of 0 has to stop the press.
    Grid(0, 0);
    g.HandleInput(256);
    EXPECT_EQ(g.mChosen, 0);
}

TEST_F(BattleGolfScreens, AClubWithoutATextHasNoNameAndCellsPastTheListAreEmpty) {
    const int savedLanguage = currentLanguage;
    Locale_Reset();
    // The table holds a text for club 3 only, so club 99 has none to find.
    uitest::KeepStringTable(0, {{"UI_Club03", "3 Wood"}});
    uitest::UseLanguage(0);
    UIBattleGolf_ChooseClub& g = gUIBattleGolf_ChooseClub;
    g.mClubCount = 1;
    const int32_t known = 3, unknown = 99;
    // One item serves all three calls, so each has to overwrite what the last one left: the second
    // clears the name, the third the club as well.
    BattleGolf_ChooseClub_DstMenuItem item{};
    // The source item is a bare club number behind a cast pointer, the same form as an entry of
    // mSourceClubs.
    g.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), reinterpret_cast<const UIMenuItemBaseSrc*>(&known),
                         0, "a");
    EXPECT_EQ(item.club, 3);
    EXPECT_STREQ(item.clubName, "3 Wood");
    g.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item),
                         reinterpret_cast<const UIMenuItemBaseSrc*>(&unknown), 0, "a");
    EXPECT_EQ(item.clubName, nullptr);
    // The source is valid, but index 1 is past a list of one club; the index decides, and the cell
    // gets -1 and no name.
    g.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), reinterpret_cast<const UIMenuItemBaseSrc*>(&known),
                         1, "ia");
    EXPECT_EQ(item.club, -1);
    EXPECT_EQ(item.clubName, nullptr);
    Locale_Reset();
    currentLanguage = savedLanguage;
}

}  // namespace
