// The editor's pro shop on a catalogue made by the create-a-player writer: the list builders, the default
// item of a category, the icon pages streamed around the menu position, the worn-item rule, the help keys,
// preview, purchase and taking off, selling and the wardrobe toggle.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "career/PasswordManager.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/CrAPSale.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEManager.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldShop.h"
#include "savegame/MemCardDialogs.h"
#include "shot/CustomSwingFE.h"
#include "tests/createplayer/CrAPProfileFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "uiruntime/ZifStreamSupport.h"

namespace {

// Records: 0 Free cap, 1 Red cap (group with 2 Blue cap), 3 Wool hat, 4 Locked hat, 5 Preset hat, 6 Her hat
// (female), 7 Odd hat (retail below 0), 8 Polo (a shirt), 9 Linked hat (stands for the red cap).
constexpr const char* kCatalogue =
    "item \"Free cap\" cat=0 sub=\"Caps\" slot=0 level=0 lock=4:0\n"
    "item \"Red cap\" cat=0 sub=\"Caps\" slot=0 level=1 price=100 sale=60 mod1=0:1 mod2=4:1 lock=4:0\n"
    "variant \"Blue cap\"\n"
    "item \"Wool hat\" cat=0 sub=\"Caps\" slot=0 level=2 price=3 lock=4:0\n"
    "item \"Locked hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=50 lock=12:0\n"
    "item \"Preset hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=80 sale=-666 lock=4:0\n"
    "item \"Her hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=10 gender=1 lock=4:0\n"
    "item \"Odd hat\" cat=0 sub=\"Visors\" slot=0 level=1 price=-5 lock=4:0\n"
    "item \"Polo\" cat=1 sub=\"Polos\" slot=1 level=1 price=40 lock=4:0\n"
    "item \"Linked hat\" cat=0 sub=\"Visors\" slot=0 level=1 price=20 lock=28:1\n";

// Copies the shop's cached list, in its order, so a test can compare it whole. The entries are
// record numbers, not menu positions: in the caps list position 2 holds record 3.
std::vector<int> List() {
    std::vector<int> out;
    for (int32_t i = 0; i < gUIFaceMold.GetProShopMenuAssetListCount(); ++i)
        out.push_back(gUIFaceMold.GetProShopMenuAssetList()[i]);
    return out;
}

// Ties the global editor, shop menu, catalogue manager and popup to one fresh profile. SetUp
// leaves the catalogue without records, so a test calls Load or LoadCatalogue first, then a
// SetupListCache builder, and then Point, because the cursor counts positions in the list built
// last.
class FaceMoldShop : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        profile = GetUserInfo(0);
        info = profile->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        // The password unlocks are global, so they return to their defaults here and again in
        // TearDown; otherwise one test's unlocks could change what the next one finds locked.
        PasswordManager::SetDefaults();
        manager = FE_Manager_t{};
        // The global pointer refers to a member of the fixture, so TearDown has to clear it before
        // the fixture is destroyed.
        FE_manager = &manager;
        FE_CrAPDBMgr()->InitModule();
        FECrAPLoader::GetInstance()->Reset();
        sbGroupingEnabled = 1;
        // Just these four keys have texts. A key without one comes back as itself, which is why
        // later tests expect messages such as UI_TooPoor literally.
        uitest::KeepStringTable(0, {{"UI_RipOff", "Missing tokens:"},
                                    {"UI_STAT_POWER", "Power"},
                                    {"UI_STAT_DRIVACC", "Accuracy"},
                                    {"UI_AnimUsing", "Using"}});
        uitest::UseLanguage(0);
        // The editor outlives each test, so its state, mode, layout and flow are put back by hand
        // before Init. Layout 1 is the plain shop and 8 the preview; tests switch between them
        // with SetLayout.
        UIFaceMold& e = gUIFaceMold;
        e.mState = 0;
        e.mNewUser = 0;
        e.mMode = 1;
        e.mLayout = 1;
        e.mCurrentFlowScreen = 1;
        // -1 means that no item was put on or taken off last. Zero would not do, since it is the
        // number of a real record, the free cap.
        e.mLastEquippedAsset = e.mLastUnequippedAsset = -1;
        e.Init();
        gUIProShopMenu.SetElemCount(0);
        gUIProShopMenu.mCursor.mActiveIndex = 0;
        gUIProShopMenu.mCursor.mNoActivation = 0;
        // The popup is global too. Without this an earlier test's message could satisfy a
        // Message() check.
        gUIMemCardConfirmPopup.sMessage[0] = '\0';
    }
    void TearDown() override {
        // The editor closes while the catalogue and the manager still exist; both go away in the
        // lines that follow.
        gUIFaceMold.Close();
        FE_CrAPDBMgr()->CloseModule();
        PasswordManager::SetDefaults();
        FE_manager = nullptr;
        ZifRuntimeTest::TearDown();
    }
    // Turns a described catalogue into the writer's chunks and feeds them through the loaders used
    // for streams. The icon map goes in only when the source has icons. The profile's item bits
    // are set up last, once the records they are indexed by are loaded, so Own and Wear must come
    // after this call.
    void Load(const crapw::Source& source) {
        const crapw::Chunks chunks = crapw::Build(source, 0);
        FE_CrAPDB::LoadSymbolsfromStream(CrAPTestChunk(FourCC("CR_S"), chunks.symbols));
        FE_CrAPDB::LoadDBfromStream(CrAPTestChunk(FourCC("CR_A"), chunks.records));
        if (!source.icons.empty()) FE_CrAP_LoadAssetMapFromStream(CrAPTestChunk(FourCC("CR_M"), chunks.iconMap));
        FE_CrAPDBMgr()->SetCurrentGender(0);
        profile->InitCrAPItemBitArrays();
        // No sale unless a test puts one up.
        for (int g = 0; g < 2; ++g)
            for (int k = 0; k < 3; ++k) {
                // The manager starts zeroed, and zero is a valid category, subcategory and entry.
                // Writing -1 through both genders, the three sale kinds and their five places
                // makes the sale truly empty.
                manager.sale.category[g][k] = -1;
                for (int j = 0; j < 5; ++j) manager.sale.subIndex[g][k][j] = manager.sale.entry[g][k][j] = -1;
            }
    }
    void LoadCatalogue() {
        crapw::Source s;
        std::string error;
        // A failed ASSERT in a helper leaves the helper, not the test, so after a parse error the
        // calling test runs on without a catalogue and reports further failures. The first message
        // is the one to read.
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &s, &error)) << error;
        Load(s);
    }
    // Puts the red cap (record 1) and the preset hat (record 5) on sale for gender 0.
    void PutCapsOnSale() {
        // Sales are stored by sale kind, not by category number, so the index has to be looked up.
        // The hats come first in the catalogue, which makes entries 1 and 5 equal to record
        // numbers 1 and 5.
        const int k = FE_CrAP_SaleKindIndexOfCategory(0);
        manager.sale.category[0][k] = 0;
        manager.sale.subIndex[0][k][0] = 0;
        manager.sale.entry[0][k][0] = 1;
        manager.sale.subIndex[0][k][1] = 0;
        manager.sale.entry[0][k][1] = 5;
    }
    // Shows the list with the cursor on `position`.
    void Point(int32_t position) {
        // The menu takes the list's length before the cursor moves, so that the position falls
        // inside it. A test that builds another list must call Point again.
        gUIProShopMenu.SetElemCount(gUIFaceMold.GetProShopMenuAssetListCount());
        gUIProShopMenu.ActivateItem(position);
    }
    // Sets the ownership bit and nothing else: no money is taken, no tokens are created, and the
    // item does not enter the wardrobe. Tests that need those effects go through a purchase.
    void Own(long index) { FE_CrAP_SetItemBit(info->ownedBits, index, true); }
    bool Owns(long index) const { return FE_CrAP_TestItemBit(info->ownedBits, index); }
    // Writes the slot directly, without checking ownership or that the item belongs there, so the
    // caller must pass the slot given in the catalogue, such as 0 for hats and 1 for the polo.
    void Wear(long index, int slot) { info->equipped[slot] = int32_t(index); }
    std::string Message() const { return gUIMemCardConfirmPopup.sMessage; }

    FE_Manager_t manager{};
    UserInfo* profile = nullptr;
    CrAPInfo_t* info = nullptr;
    // Records what the code sends to the movie. Value answers "<unset>" for a variable not written
    // since the last Clear, which lets a test prove that a refresh did not happen.
    FrontEndMovieLog movie;
};

TEST_F(FaceMoldShop, EachBuilderListsWhatItsFilterPasses) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    Own(1);
    Own(8);
    Wear(8, 1);
    // The wardrobe bits are separate from the owned bits, and the wardrobe list needs both, so
    // they are set here as well.
    FE_CrAP_SetItemBit(info->wardrobeBits, 1, true);
    FE_CrAP_SetItemBit(info->wardrobeBits, 8, true);
    PutCapsOnSale();

    // Caps: the group of red and blue shows its current item only; the female hat is not served.
    EXPECT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    EXPECT_EQ(List(), (std::vector<int>{0, 1, 3, 4, 5}));
    EXPECT_EQ(gFE_CrAP_Filter.master, 0) << "the master switch is restored";
    // Subcategories count from 1 in order of appearance, so Caps is 1 and Visors is 2. That leaves
    // 0 free to mean the whole category: 5 caps and 2 visors make the 7 expected below.
    EXPECT_EQ(e.SetupListCacheForCatAndSubCat(0, 2), 2);
    EXPECT_EQ(List(), (std::vector<int>{7, 9}));
    EXPECT_EQ(e.SetupListCacheForCatAndSubCat(0, 0), 7) << "index 0 lists every subcategory";
    // A new golfer sees unlocked items of levels 0 to 2; without the new-golfer flag only level 0.
    e.mNewUser = 1;
    // The wool hat is of level 2 and just fits. The locked hat drops out because of its lock,
    // although its level of 1 would pass.
    EXPECT_EQ(e.SetupListCacheForNewUserItems(0, 1), 4);
    EXPECT_EQ(List(), (std::vector<int>{0, 1, 3, 5}));
    e.mNewUser = 0;
    EXPECT_EQ(e.SetupListCacheForNewUserItems(0, 1), 1);
    // Skills: owned items, the worn ones first; grouping is off meanwhile and back afterwards.
    EXPECT_EQ(e.SetupListCacheForSkills(-1, -1), 3);
    // The polo leads because it is worn, although its record number is the highest of the three.
    // The free cap appears without a call to Own, as it is owned from the start.
    EXPECT_EQ(List(), (std::vector<int>{8, 0, 1}));
    EXPECT_EQ(sbGroupingEnabled, 1);
    // Wardrobe: owned and in the wardrobe; with refresh the menu takes the new count.
    EXPECT_EQ(e.SetupListCacheForWardrobeItems(1), 2);
    EXPECT_EQ(List(), (std::vector<int>{1, 8}));
    EXPECT_EQ(gUIProShopMenu.GetElemCount(), 2);
    // Featured: the sale's items in order.
    EXPECT_EQ(e.SetupListCacheForFeaturedItems(), 2);
    EXPECT_EQ(List(), (std::vector<int>{1, 5}));
}

// The list the entry look-ups give one entry at a time: the filtered entry number, then its record.
std::vector<int> EntryByEntry(short category, long subIndex, bool levelRange) {
    // Serves as the slow reference for the single walk tested below. Either look-up may answer
    // below 0, and such positions are dropped, so that just real records are compared.
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    std::vector<int> out;
    const long n = db.GetFilteredNumberOfEntriesForCategoryAndSubcategoryIndex(category, subIndex, levelRange);
    for (long k = 0; k < n; ++k) {
        const long entry = db.GetFilteredEntryForCategoryAndSubcategoryIndex(category, subIndex, int(k), levelRange);
        const long index = entry < 0 ? -1 : db.GetAssetIndex(category, subIndex, entry, true);
        if (index >= 0) out.push_back(int(index));
    }
    return out;
}

TEST_F(FaceMoldShop, OneWalkListsWhatTheEntryLookUpsNameOneByOne) {
    // Besides the catalogue: a group whose first colour is the other gender's, and one whose current item
    // is its second colour.
    crapw::Source s;
    std::string error;
    // The added records continue the catalogue's numbering: Her visor is 10, His visor 11, Green
    // cap 12 and Gold cap 13. The numbers used below depend on this order.
    ASSERT_TRUE(crapw::ParseSource(std::string(kCatalogue) +
                                       "item \"Her visor\" cat=0 sub=\"Visors\" slot=0 level=1 gender=1 lock=4:0\n"
                                       "variant \"His visor\" gender=0\n"
                                       "item \"Green cap\" cat=0 sub=\"Caps\" slot=0 level=1 lock=4:0\n"
                                       "variant \"Gold cap\"\n",
                                   &s, &error))
        << error;
    Load(s);
    Own(1);
    Own(12);
    // The red cap is worn so that the "not worn" case has an item to leave out.
    Wear(1, 0);
    struct Case {
        const char* what;
        short category;
        long subIndex;
        bool levelRange;
        uint8_t grouping;
        // The filter is a plain function, since it changes global switches and captures nothing.
        // It has to run after the reset in the loop, which would otherwise undo it.
        void (*filter)();
    };
    const Case cases[] = {
        {"caps, no filter", 0, 1, false, 1, [] {}},
        {"every hat, the master switch on", 0, 0, false, 1, [] { gFE_CrAP_Filter.master = 1; }},
        {"visors", 0, 2, false, 1, [] {}},
        {"every shop category, owned", -1, -1, false, 1,
         [] {
             gFE_CrAP_Filter.master = 1;
             gFE_CrAP_Filter.ownedOnly = 1;
         }},
        {"new golfer's levels", 0, 1, true, 1,
         [] {
             gFE_CrAP_Filter.master = 1;
             gFE_CrAP_Filter.levelOn = 1;
         }},
        {"grouping off", 0, 1, false, 0, [] {}},
        {"not worn", -1, -1, false, 0,
         [] {
             gFE_CrAP_Filter.master = 1;
             gFE_CrAP_Filter.notEquippedOnly = 1;
         }},
    };
    // Runs the cases twice: first with no current item chosen for any group, then with the gold
    // cap current, so that its group is represented by its second record instead of its first.
    for (bool goldFirst : {false, true}) {
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.what) + (goldFirst ? ", gold cap current" : ""));
            // Each group remembers its current item, so the whole table goes back to -1 before a
            // case and an earlier case's choice cannot carry over. The table pointer may be null,
            // and then there is nothing to reset.
            for (int16_t* t = gFE_Group_CurrentAssetIndexTable; t != nullptr && t < gFE_Group_CurrentAssetIndexTable + kFE_CrAP_NumGroups; ++t) *t = -1;
            if (goldFirst) gFE_Group_CurrentAssetIndexTable[FE_CrAPDBMgr()->GetAsset(13)->groupId] = 13;
            FE_CrAPDBMgr()->ResetAllSearchFilters();
            c.filter();
            sbGroupingEnabled = c.grouping;
            // Both ways must run under the same filters, grouping and current items, so nothing
            // may be changed between this call and the walk.
            const std::vector<int> expected = EntryByEntry(c.category, c.subIndex, c.levelRange);
            int16_t out[64];
            const long n = FE_CrAPDBMgr()->GetFilteredAssetIndices(c.category, c.subIndex, c.levelRange, out, 64);
            std::vector<int> got;
            // The loop stops at the buffer's 64 places as well as at the returned count, so a
            // count larger than the buffer could not cause a read past its end. With 14 records
            // the buffer is ample.
            for (long k = 0; k < n && k < 64; ++k)
                if (out[k] >= 0) got.push_back(out[k]);
            EXPECT_EQ(got, expected);
            // Two empty lists would compare equal and prove nothing, so each case has to list
            // something.
            EXPECT_FALSE(expected.empty());
        }
    }
    sbGroupingEnabled = 1;
}

TEST_F(FaceMoldShop, ListsAreCutAtOneThousandEntries) {
    crapw::Source s;
    for (int i = 0; i < 1003; ++i) {
        crapw::Asset a = CrAPItem(("Hat " + std::to_string(i)).c_str(), 0, "Caps", 0, 1, 0, 4, 0);
        // Each hat gets a group of its own, as the index stays below 2000. Grouping therefore
        // merges none of them, and all 1003 reach the limit.
        a.groupId = i % 2000;
        s.assets.push_back(a);
    }
    Load(s);
    // The capture has to exist before the builder runs, or the message about the cut would be
    // missed.
    DiagCapture diag;
    EXPECT_EQ(gUIFaceMold.SetupListCacheForCatAndSubCat(0, 1), 1000);
    // Position 999 holding record 999 shows that the first thousand are kept in order and the last
    // three are dropped.
    EXPECT_EQ(gUIFaceMold.GetProShopMenuAssetList()[999], 999);
    EXPECT_TRUE(diag.contains("it is cut"));
}

TEST_F(FaceMoldShop, FeaturedListSkipsGlovesOfTheOtherHand) {
    std::string text;
    // Eight fillers with a subcategory each take the subcategory numbers 1 to 8, which makes
    // Gloves number 9. They also take records 0 to 7, so the right glove is record 8 and the left
    // one 9.
    for (int i = 0; i < 8; ++i)
        text += "item \"Kit " + std::to_string(i) + "\" cat=12 sub=\"S" + std::to_string(i) + "\" slot=45 lock=4:0\n";
    text += "item \"Right glove\" cat=12 sub=\"Gloves\" slot=9 level=1 price=5 lock=4:0\n"
            "item \"Left glove\" cat=12 sub=\"Gloves\" slot=10 level=1 price=5 lock=4:0\n";
    crapw::Source s;
    std::string error;
    ASSERT_TRUE(crapw::ParseSource(text, &s, &error)) << error;
    Load(s);
    const int k = FE_CrAP_SaleKindIndexOfCategory(12);
    ASSERT_GE(k, 0);
    manager.sale.category[0][k] = 12;
    for (int j = 0; j < 2; ++j) {
        manager.sale.subIndex[0][k][j] = 9;
        // Entries count from 0 within the subcategory, so 0 is the right glove and 1 the left.
        // Both are on sale, and the golfer's hand alone decides which one the list shows.
        manager.sale.entry[0][k][j] = j;
    }
    EXPECT_EQ(gUIFaceMold.SetupListCacheForFeaturedItems(), 1);
    EXPECT_EQ(List(), (std::vector<int>{8}));
    info->leftHanded = 1;
    EXPECT_EQ(gUIFaceMold.SetupListCacheForFeaturedItems(), 1);
    EXPECT_EQ(List(), (std::vector<int>{9}));
}

TEST_F(FaceMoldShop, BestDefaultItemIsTheFirstANewGolferMayTakeOrNone) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    EXPECT_EQ(e.GetBestDefaultProshopAssetIDOfCategory(0), 0);
    EXPECT_EQ(e.GetBestDefaultProshopAssetIDOfCategory(1), -1) << "the only shirt is of level 1";
    e.mNewUser = 1;
    // The polo is of level 1, which a new golfer may take, so the same category that gave -1 above
    // now has a default.
    EXPECT_EQ(e.GetBestDefaultProshopAssetIDOfCategory(1), 8);
    EXPECT_EQ(e.GetBestDefaultProshopAssetIDOfCategory(7), -1) << "no shoes at all";
}

// The actions queued on the stream support since the last call, as "add SLOT NAME", "start SLOT",
// "release SLOT".
std::vector<std::string> TakeStreamActions() {
    // Walks the queue of the stream support without running it, turns the three kinds of interest
    // into text and skips others. It then empties the queue, so each call reports what was queued
    // since the one before.
    ZifStreamSupport* s = GetZifStreamSupport();
    std::vector<std::string> out;
    for (ZifStreamAction* a = s->mFirst.get(); a != nullptr; a = a->next.get()) {
        const std::string slot = std::to_string(a->list);
        if (a->kind == kZifActionAddToList) out.push_back("add " + slot + " " + a->name);
        else if (a->kind == kZifActionStartSlot) out.push_back("start " + slot);
        else if (a->kind == kZifActionReleaseSlot) out.push_back("release " + slot);
    }
    s->PurgeQueue();
    return out;
}

TEST_F(FaceMoldShop, IconPagesFollowTheMenuPositionAndNameTheIconsTheTableHolds) {
    crapw::Source s;
    for (int i = 0; i < 60; ++i) {
        crapw::Asset a = CrAPItem(("Hat " + std::to_string(i)).c_str(), 0, "Caps", 0, 1, 2, 4, 0);
        a.groupId = i;
        s.assets.push_back(a);
        // Record i uses icon 100 + i, apart from record 2, whose icon 5000 is not in the table.
        // The table does name 0102_f, so a look-up that derived the icon from the record number
        // would show up as a wrong name.
        s.icons.push_back({i, uint16_t(i == 2 ? 5000 : 100 + i)});
    }
    Load(s);
    // The golfer becomes female after Load, which left the catalogue on gender 0. The female icon
    // names are asked for while the hats stay listed.
    info->gender = 1;
    // The stream's table of contents: 0100 in both forms, 0101 only plain, 0103 not at all.
    std::string toc = "&+crap_&=";
    // The zero byte is appended as a character of its own. Inside a string literal it would end
    // the text, and whatever followed it would be lost.
    toc += '\0';
    toc += '\1';
    toc += "&0100&0100_f&0101&0102_f";
    for (int i = 104; i < 160; ++i) toc += "&0" + std::to_string(i);
    ZifStreamSupport* streams = GetZifStreamSupport();
    ASSERT_NE(streams, nullptr);
    // The table is used in place and must lie where a 32-bit field can point.
    static uint8_t sToc[512];
    ASSERT_LT(toc.size(), sizeof sToc);
    std::memcpy(sToc, toc.data(), toc.size());
    streams->SetTableOfContents(sToc, uint32_t(toc.size()));
    UIFaceMold& e = gUIFaceMold;
    e.ReleaseProShopIconSlots();  // pages an earlier visit streamed
    // Releasing the slots queues actions too, so the queue is emptied afterwards and the first
    // check sees just the new streaming.
    streams->PurgeQueue();
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 60);

    e.DoProShopIconsStreamingPerMenuPos(0);
    std::vector<std::string> actions = TakeStreamActions();
    // The next three checks index the vector, so the test must stop here if too few actions were
    // queued.
    ASSERT_GE(actions.size(), 4u);
    EXPECT_EQ(actions[0], "add 8 crap_0100_f");
    EXPECT_EQ(actions[1], "add 8 crap_0101") << "no female icon: the plain one";
    // An icon that cannot be found still takes its place in the slot's list under a placeholder
    // name, so the icons after it keep their positions on the page.
    EXPECT_EQ(actions[2], "add 8 crap_xxxx") << "record 2 has no icon; 0103 is in neither form";
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "start 8"), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "start 9"), 1);
    EXPECT_EQ(std::count(actions.begin(), actions.end(), "start 10"), 0) << "positions 0-11 want pages 0 and 1";
    // The array index plus 8 is the stream slot: entry 0 describes slot 8, entry 1 slot 9 and
    // entry 2 slot 10.
    EXPECT_EQ(e.mIconSlotPage[0], 0);
    EXPECT_EQ(e.mIconSlotPage[1], 1);

    struct Step {
        long pos;
        std::vector<std::string> starts;  // the slots streamed
        int32_t pages[3];
    };
    // A page holds 12 positions, and the wanted pages are the current one and its neighbours.
    // Position 24 is on page 2, which wants 1, 2 and 3, so page 0 gives way. Back at position 0
    // pages 0 and 1 are wanted; slot 10 still records page 2 because nothing has needed that slot.
    const Step steps[] = {
        {11, {}, {0, 1, -1}},                      // the same page: nothing new
        {12, {"start 10"}, {0, 1, 2}},             // page 1: page 2 becomes wanted
        {24, {"start 8"}, {3, 1, 2}},              // page 2: page 0 gives its slot to page 3
        {0, {"start 8"}, {0, 1, 2}},               // back: page 1 kept, page 0 into the first free slot
    };
    // The steps build on one another: each starts from the pages the step before it left in the
    // slots, so they cannot be reordered or run singly.
    for (const Step& st : steps) {
        SCOPED_TRACE(st.pos);
        e.DoProShopIconsStreamingPerMenuPos(st.pos);
        std::vector<std::string> starts;
        for (const std::string& a : TakeStreamActions())
            if (a.rfind("start", 0) == 0) starts.push_back(a);
        EXPECT_EQ(starts, st.starts);
        for (int i = 0; i < 3; ++i) EXPECT_EQ(e.mIconSlotPage[i], st.pages[i]) << i;
    }

    e.ReleaseProShopIconSlots();
    EXPECT_EQ(TakeStreamActions().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(e.mIconSlotInUse[i], 0);
}

TEST_F(FaceMoldShop, WornRuleFollowsTheLeadItemTheLastChangesAndThePreview) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    Wear(1, 0);
    EXPECT_TRUE(e.ShouldItemBeEquipped(1));
    EXPECT_TRUE(e.ShouldItemBeEquipped(9)) << "lock mode 28 stands for the red cap";
    EXPECT_FALSE(e.ShouldItemBeEquipped(3));
    // Just bought the wool hat: it shows as worn and the red cap of the same slot no longer does.
    e.mLastEquippedAsset = 3;
    // The profile's slot still holds the red cap here. The answer comes from the item put on last,
    // which overrides the slot for both hats until it is cleared.
    EXPECT_TRUE(e.ShouldItemBeEquipped(3));
    EXPECT_FALSE(e.ShouldItemBeEquipped(1));
    EXPECT_TRUE(e.ShouldItemBeEquipped(8) == false);
    // Just took the wool hat off.
    e.mLastEquippedAsset = -1;
    e.mLastUnequippedAsset = 1;
    // The slot still names the red cap, but the item taken off last hides it.
    EXPECT_FALSE(e.ShouldItemBeEquipped(1));
    e.mLastUnequippedAsset = -1;
    e.SetLayout(8);
    EXPECT_FALSE(e.ShouldItemBeEquipped(1)) << "nothing shows as worn in the preview";
}

TEST_F(FaceMoldShop, ReactionsShowAsWornWhenTheGolferHasThemSelected) {
    crapw::Source s;
    std::string error;
    ASSERT_TRUE(crapw::ParseSource("item \"Fist pump\" cat=13 sub=\"Positive\" slot=-1 level=1 price=5 lock=4:0\n"
                                   "item \"Slump\" cat=13 sub=\"Negative\" slot=-1 level=1 price=5 lock=4:0\n",
                                   &s, &error))
        << error;
    Load(s);
    char name[16] = "Fist pump";
    // The reaction is handed over by name under kind 0, the positive ones. Its slot in the
    // catalogue is -1, so no worn slot can identify it, and the text has to match the item's name
    // exactly.
    FE_CrAP_AddCustomAnimation(*info, 0, name);
    EXPECT_TRUE(gUIFaceMold.ShouldItemBeEquipped(0));
    EXPECT_FALSE(gUIFaceMold.ShouldItemBeEquipped(1));
}

// One state of the shop with the help key it must choose. The last field is the key that must be
// cleared from the text box before the new one is shown.
struct HelpCase {
    const char* what;
    long asset;
    uint8_t newUser;
    int32_t mode;
    int32_t flow;
    uint8_t master;
    const char* key;
    const char* cleared;
};

TEST_F(FaceMoldShop, HelpKeyOfTheCurrentItem) {
    LoadCatalogue();
    Own(1);
    Own(8);
    Wear(8, 1);
    Wear(1, 0);
    const HelpCase cases[] = {
        {"free cap (owned from the start), no search", 0, 0, 1, 1, 0, "ps101", "PrShp"},
        {"owned worn cap with a colour", 1, 0, 1, 1, 0, "ps120c", "PrShp"},
        {"owned worn shirt", 8, 0, 1, 1, 0, "ps123", "PrShp"},
        {"not owned hat", 3, 0, 1, 1, 0, "ps112", "PrShp"},
        {"while a search is on", 3, 0, 1, 1, 1, "ps012", "PrShp"},
        {"featured list", 3, 0, 1, 22, 0, "ps012", "PrShp"},
        {"animations: owned", 8, 0, 4, 1, 0, "ps003", "PrShp"},
        {"new golfer, priced", 3, 1, 0, 1, 0, "fmProNew", "PrShpOwn"},
        {"new golfer, owned", 1, 1, 0, 1, 0, "fmProOwn", "PrShp"},
        {"new golfer, free", 0, 1, 0, 1, 0, "fmProOwn", "PrShp"},
    };
    for (const HelpCase& c : cases) {
        SCOPED_TRACE(c.what);
        // Every case sets all four globals, so none depends on what the previous one left behind.
        gUIFaceMold.mNewUser = c.newUser;
        gUIFaceMold.mMode = c.mode;
        gUIFaceMold.mCurrentFlowScreen = c.flow;
        gFE_CrAP_Filter.master = c.master;
        movie.Clear();
        const char* key = psmProShopDef.SetupHelpText(c.asset, c.flow);
        ASSERT_NE(key, nullptr);
        EXPECT_STREQ(key, c.key);
        EXPECT_TRUE(movie.Has(std::string("ClearHelpText _root.iTbox ") + c.cleared));
        EXPECT_TRUE(movie.Has(std::string("ShowControllerHelpText _root.iTbox ") + c.key));
    }
    movie.Clear();
    // Without an item there is no key, and the help text on screen is left alone: no clear is sent
    // either.
    EXPECT_EQ(psmProShopDef.SetupHelpText(-1, 1), nullptr);
    EXPECT_TRUE(movie.lines.empty());
}

TEST_F(FaceMoldShop, PurchaseChargesTheSalePriceOnlyForARealSale) {
    LoadCatalogue();
    PutCapsOnSale();
    struct Case {
        long asset;
        long price;
    };
    // Red cap on sale at 60; the preset hat's -666 is no sale (retail 80); the odd hat's retail of -5
    // is nothing; the wool hat at retail; the free cap and an owned item nothing.
    Own(8);
    // Record 2, the blue cap, is not named in the sale, yet costs 60 like the red cap whose group
    // it shares. An owned item costs 0 whatever its retail price.
    const Case cases[] = {{1, 60}, {5, 80}, {7, 0}, {3, 3}, {0, 0}, {8, 0}, {2, 60}};
    for (const Case& c : cases) EXPECT_EQ(FM_ProShopPurchasePrice(c.asset), c.price) << c.asset;
    // An unknown record answers -1, which keeps it apart from 0, the answer for an item that costs
    // nothing.
    EXPECT_EQ(FM_ProShopPurchasePrice(99), -1);

    UIFaceMold& e = gUIFaceMold;
    const uint32_t money = profile->GetUserMoney();
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    // Position 4 is record 5, because the blue cap at record 2 is hidden behind the red one and
    // takes no position.
    Point(4);  // the preset hat
    movie.Clear();
    // -1 asks for the item under the cursor; a number of 0 or more names a record directly.
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_EQ(profile->GetUserMoney(), money - 80);
    EXPECT_TRUE(Owns(5));
    EXPECT_TRUE(FE_CrAP_TestItemBit(info->wardrobeBits, 5));
    EXPECT_EQ(e.mLastEquippedAsset, 5);
    EXPECT_EQ(movie.Value("iPSMenu.txtCurCash"), movie.Value("iTbox.topCircMoney.text.topTextMoney"));
    // The check above would also pass if neither field had been written, so this one makes sure
    // there was a refresh.
    EXPECT_NE(movie.Value("iPSMenu.txtCurCash"), "<unset>");
}

TEST_F(FaceMoldShop, PurchaseRefusalsAndDirectRequests) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    Point(1);  // the red cap, 100
    // Leaves 99, one less than the red cap's retail price of 100. No sale is set up in this test,
    // so the retail price applies.
    profile->DeductUserMoney(profile->GetUserMoney() - 99);
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_FALSE(Owns(1));
    EXPECT_EQ(profile->GetUserMoney(), 99u);
    EXPECT_EQ(Message(), "UI_TooPoor");
    EXPECT_EQ(e.mLastEquippedAsset, -1);

    // A direct request skips the money test and the screen refresh.
    movie.Clear();
    e.DoPurchaseCurrentProShopItem(1);
    EXPECT_TRUE(Owns(1));
    EXPECT_EQ(e.mLastEquippedAsset, 1);
    EXPECT_EQ(movie.Value("iPSMenu.txtCurCash"), "<unset>");

    // Nothing is bought in the preview layout, nor without a current item.
    e.SetLayout(8);
    e.DoPurchaseCurrentProShopItem(3);
    EXPECT_FALSE(Owns(3));
    e.SetLayout(1);
    gUIProShopMenu.mCursor.mNoActivation = 1;
    // Money is added so that the missing current item is the one reason left for buying nothing.
    profile->AddUserMoney(1000);
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_EQ(e.mLastEquippedAsset, 1);
}

TEST_F(FaceMoldShop, ASecondPressTakesOffAHatButNotAShirt) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    Own(1);
    Own(8);
    Wear(1, 0);
    Wear(8, 1);
    ASSERT_EQ(e.SetupListCacheForSkills(-1, -1), 3);  // 1 and 8 worn, then the free cap
    Point(0);
    const long first = e.GetCurrentProShopAsset();
    Point(1);
    const long second = e.GetCurrentProShopAsset();
    const long hat = first == 1 ? 0 : 1, shirt = first == 8 ? 0 : 1;
    // The order of the two worn items is left open, so the test finds their positions itself. The
    // sum 1 + 8 = 9 confirms that they take the first two places ahead of the free cap.
    ASSERT_EQ(first + second, 9);
    Point(int32_t(hat));
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_EQ(e.mLastUnequippedAsset, 1);
    EXPECT_EQ(e.mLastEquippedAsset, -1);
    Point(int32_t(shirt));
    e.DoPurchaseCurrentProShopItem(-1);
    // The value is still the hat's from the press before. Had the shirt come off, it would be 8.
    EXPECT_EQ(e.mLastUnequippedAsset, 1) << "the shirt stays on";

    // A new golfer's purchase moves the walkthrough on.
    e.mNewUser = 1;
    // The cursor is still on the worn shirt, so nothing new is bought, and the walkthrough
    // advances all the same.
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_EQ(e.mLayout, 2);
    EXPECT_EQ(e.mProShopHookCode, 256);
}

TEST_F(FaceMoldShop, EightReactionsOfAKindAreTheMostAndASelectedOneIsDeselected) {
    crapw::Source s;
    std::string error;
    ASSERT_TRUE(crapw::ParseSource("item \"Fist pump\" cat=13 sub=\"Positive\" slot=-1 level=0 lock=4:0\n"
                                   "item \"Wave\" cat=13 sub=\"Positive\" slot=-1 level=0 lock=4:0\n",
                                   &s, &error))
        << error;
    Load(s);
    UIFaceMold& e = gUIFaceMold;
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(13, 0), 2);
    // Fills the positive kind with eight names that match no catalogue item. The refusal can then
    // come from the count alone and not from the item being selected already.
    for (int i = 0; i < 8; ++i) {
        char name[16];
        std::snprintf(name, sizeof name, "Other %d", i);
        FE_CrAP_AddCustomAnimation(*info, 0, name);
    }
    Point(1);
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_EQ(Message(), "UI_MaxPosAnim");
    EXPECT_EQ(e.mLastEquippedAsset, -1);
}

TEST_F(FaceMoldShop, SellingRefundsAQuarterAndKeepsTheTokensRight) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    struct Case {
        const char* what;
        int32_t position;
        long asset;
        uint32_t refund;
    };
    // A quarter is taken in whole numbers: 100 / 4 gives 25, while 3 / 4 gives 0, so a very cheap
    // item is sold for nothing.
    const Case cases[] = {{"retail 100", 1, 1, 25}, {"retail 3", 2, 3, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // The purchase counts a colour group as one entry: free cap 0, red cap 1, wool hat 2.
        // Record 3 is therefore bought as entry 2.
        GM_vPurchaseCrAPItem(0, 0, c.asset == 1 ? 1 : 2, 0);
        ASSERT_TRUE(Owns(c.asset));
        // Read after the purchase, so that the difference below is the refund alone.
        const uint32_t before = profile->GetUserMoney();
        Point(c.position);
        FMSellAccepted();  // the sell question's answer
        EXPECT_FALSE(Owns(c.asset));
        EXPECT_EQ(profile->GetUserMoney() - before, c.refund);
        EXPECT_FALSE(FE_CrAP_TestItemBit(info->wardrobeBits, c.asset)) << "taken out of the wardrobe";
        int counts[UserInfo::kNumTokenKinds];
        profile->GetAssetTokenReport(int(c.asset), counts);
        // Selling has to remove the item's tokens as well; left behind, they would be reported as
        // extra after the next purchase.
        for (int k = 0; k < UserInfo::kNumTokenKinds; ++k) EXPECT_EQ(counts[k], 0) << k;
    }
    DiagCapture diag;
    EXPECT_EQ(FM_ProShopSellPrice(7), 0) << "a retail price below 0 refunds nothing";
    EXPECT_TRUE(diag.contains("retail price of -5"));
    // The refund follows the retail price of 80, not the sale value of -666 in the same record.
    EXPECT_EQ(FM_ProShopSellPrice(5), 20);

    // The red cap's tokens (power and accuracy): one missing, then one extra.
    GM_vPurchaseCrAPItem(0, 0, 1, 0);
    Point(1);
    profile->RemoveAndDestroyTokensOnAsset(1);
    // The cap needs one token of kind 0 and one of kind 4. Both were removed and just kind 0 is
    // put back, so the message names Accuracy alone.
    profile->AddNewToken(0, 1);
    e.DoSellCurrentProShopItem();
    EXPECT_TRUE(Owns(1));
    EXPECT_EQ(Message(), "Missing tokens:\n1 Accuracy");
    profile->AddNewToken(4, 1);
    // Kind 4 completes the pair, and kind 7 is one the cap never came with. The sale is refused
    // for the extra token now, not for a missing one.
    profile->AddNewToken(7, 1);
    e.DoSellCurrentProShopItem();
    EXPECT_TRUE(Owns(1));
    EXPECT_EQ(Message(), "UI_ExtraTokens");
}

TEST_F(FaceMoldShop, WardrobeToggleAddsAndOnTheWardrobeListMovesToTheNextColour) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    Own(1);
    Own(2);
    Own(8);
    // The red and blue caps share one position, so the toggle acts on the colour that is current,
    // the red one.
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    Point(1);  // the red cap
    e.ToggleWardrobeStatusForCurrentProShopItem();
    EXPECT_TRUE(FE_CrAP_TestItemBit(info->wardrobeBits, 1));
    FE_CrAP_SetItemBit(info->wardrobeBits, 2, true);
    FE_CrAP_SetItemBit(info->wardrobeBits, 8, true);

    // On the wardrobe list (flow 4) removing the red cap shows the blue one in its place.
    e.mCurrentFlowScreen = 4;
    ASSERT_EQ(e.SetupListCacheForWardrobeItems(1), 2);
    EXPECT_EQ(List(), (std::vector<int>{1, 8}));
    Point(0);
    movie.Clear();
    e.ToggleWardrobeStatusForCurrentProShopItem();
    EXPECT_FALSE(FE_CrAP_TestItemBit(info->wardrobeBits, 1));
    // The blue cap is owned and in the wardrobe, so it takes over the group's place. The list
    // keeps its length of two and the cursor its position, hence the count of 1/2 below.
    EXPECT_EQ(List(), (std::vector<int>{2, 8}));
    EXPECT_EQ(movie.Value("scrbar.txtCount"), "1/2");
    EXPECT_EQ(movie.Value("/psmu/psmu/scrnum"), "1 / 2");
    EXPECT_EQ(movie.Value("/psmu/psmu/nores/_alpha"), "0");

    // A worn item stays in the wardrobe.
    Wear(8, 1);
    Point(1);
    // Record 8 is worn in slot 1, so the removal is refused and its bit stays set.
    e.ToggleWardrobeStatusForCurrentProShopItem();
    EXPECT_TRUE(FE_CrAP_TestItemBit(info->wardrobeBits, 8));
}

TEST_F(FaceMoldShop, PreviewSwitchesToThePreviewLayoutAndBlocksPurchases) {
    LoadCatalogue();
    UIFaceMold& e = gUIFaceMold;
    e.DoPreviewCurrentProShopItem();
    EXPECT_EQ(e.mLayout, 1) << "an empty list previews nothing";
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(0, 1), 5);
    Point(2);
    // A layout other than the starting one is chosen, so that the saved value of 3 can only come
    // from the preview remembering where it was called from.
    e.SetLayout(3);
    movie.Clear();
    e.DoPreviewCurrentProShopItem();
    EXPECT_EQ(e.mLayout, 8);
    EXPECT_EQ(e.mSavedLayout, 3);
    EXPECT_EQ(movie.Has("ShowControllerHelpText _root.iTbox tBck"), true);
    // The wool hat costs 3, so with this money the preview layout is what stops the purchase.
    profile->AddUserMoney(100);
    e.DoPurchaseCurrentProShopItem(-1);
    EXPECT_FALSE(Owns(3));
}

TEST_F(FaceMoldShop, AnimationPreviewShowsTheLockOfTheCreatedSwingAndSkipsOwnedSwings) {
    crapw::Source s;
    std::string error;
    ASSERT_TRUE(crapw::ParseSource("item \"Cheer\" cat=13 sub=\"Positive\" slot=-1 level=1 lock=4:0\n"
                                   "item \"Sulk\" cat=13 sub=\"Negative\" slot=-1 level=1 lock=4:0\n"
                                   "item \"My swing\" cat=13 sub=\"Swings\" slot=-1 level=1 lock=4:0 "
                                   "msg=\"Make a swing first\"\n"
                                   "item \"Pro swing\" cat=13 sub=\"Swings\" slot=-1 level=1 price=9 lock=4:0\n",
                                   &s, &error))
        << error;
    Load(s);
    UIFaceMold& e = gUIFaceMold;
    e.mMode = 4;
    // Category 13 counts its subcategories from 0, unlike the hats: Positive is 0, Negative 1 and
    // Swings 2. The list therefore holds records 2 and 3.
    ASSERT_EQ(e.SetupListCacheForCatAndSubCat(13, 2), 2);
    // The created swing is locked while the profile has no swing of its own.
    Point(0);
    e.DoPreviewCurrentProShopItem();
    // The text is the item's own lock message from the catalogue, not a general one, and the
    // layout stays as it was.
    EXPECT_EQ(Message(), "Make a swing first");
    EXPECT_EQ(e.mLayout, 1);
    // Another swing is tried on, the viewer's test swing reset first.
    FE_CrAS_TestSwingMode = 2;
    Point(1);
    e.DoPreviewCurrentProShopItem();
    EXPECT_EQ(e.mLayout, 8);
    EXPECT_EQ(FE_CrAS_TestSwingMode, 0);
    // An owned one is not previewed in the animations mode.
    e.SetLayout(1);
    // Record 3 is the swing under the cursor. The layout was set back to 1 first, or the 8 left by
    // the earlier preview would hide whether this one was refused.
    Own(3);
    e.DoPreviewCurrentProShopItem();
    EXPECT_EQ(e.mLayout, 1);
}

}  // namespace
