// The create-a-golfer editor screen: what Show opens in each mode, the front-loading gate and its re-entry,
// the ring's state labels, the ring items' labels and flows, and the golfer-name checks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "createplayer/CrAPDB.h"
#include "character/Character.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FECrAPLoader.h"
#include "customise/UIFMLoading.h"
#include "customise/UIFaceMold.h"
#include "frontend/FrontEndMovie.h"
#include "savegame/MemCardDialogs.h"
#include "tests/support/ProfileSetup.h"
#include "tests/ui/StringTables.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIVirtualKeyboard.h"

namespace {

// Stands in for the movie the screens drive and keeps the text of each Call in order, so a test
// can check what was played. SetFloat, SetInt and PlayVideo leave no trace in lines.
class RecordingMovie : public FrontEndMovie {
public:
    void Call(const char* function, const char* target, const char* argument) override {
        // Parts are joined by single spaces, as in "gotoAndPlay /fmac/fmac/iFaceMold lClose". A
        // null target is written as "-"; a null argument adds nothing, not even the space.
        lines.push_back(std::string(function) + " " + (target ? target : "-") + (argument ? std::string(" ") + argument : ""));
    }
    void SetFloat(const char*, float) override {}
    void SetInt(const char*, int32_t) override {}
    void PlayVideo(const char*, uint8_t) override {}
    // The last help id shown.
    std::string Help() const {
        std::string h = "(none)";
        // The loop runs to the end so that a later match replaces an earlier one. The prefix is 34
        // characters and the id starts at 35, after a space; the size test keeps substr from
        // throwing on a line without an argument. "(none)" is left only when no help call was
        // made, which differs from an empty id.
        for (const std::string& l : lines)
            if (l.rfind("ShowControllerHelpText _root.iTbox", 0) == 0) h = l.size() > 35 ? l.substr(35) : "";
        return h;
    }
    std::vector<std::string> lines;
};

// Runs the editor, its loading screen and the golfer screen against a recording movie and a small
// string table. All three screens are globals that outlive a test, so SetUp puts their fields back
// through Reset and TearDown closes them.
class FaceMold : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        saved_ = gFrontEndMovie;
        gFrontEndMovie = &movie;
        FE_gCharRenderMgr = nullptr;
        Reset();
        // UI_Key's text differs from its key while UI_Same's equals it, which the name checks tell
        // apart. <username> marks where a typed name goes, and the <BR> makes a two-line ring
        // label.
        uitest::KeepStringTable(0, {{"LOC_EMPTY", "Empty"},
                                    {"UI_FMM_FMHS", "Hair<BR>and skin"},
                                    {"UI_FMM_GHead", "Head"},
                                    {"UI_Key", "Another text"},
                                    {"UI_NonUniqueUser", "<username> is taken"},
                                    {"UI_NotAValidUserName", "Not a valid name"},
                                    {"UI_Same", "UI_Same"}});
        uitest::UseLanguage(0);
    }
    void TearDown() override {
        // The screens are closed while gFrontEndMovie still points at the recorder; the saved
        // pointer must go back afterwards, because movie dies with this fixture.
        gUIFaceMold.Close();
        gUIFMLoading.Close();
        gUIFMGolfer.Close();
        ZifControllerListener::ClearStack();
        FE_gCharRenderMgr = nullptr;
        gFrontEndMovie = saved_;
        ZifRuntimeTest::TearDown();
    }
    // Also used between the cases of a table test, after Close. The recorded lines are cleared
    // last, so calls made during the reset are not counted.
    void Reset() {
        gUIFaceMold.mState = 0;
        gUIFaceMold.mDepth = 0;
        gUIFaceMold.mRingState = -1;
        gUIFaceMold.mNewUser = 0;
        gUIFaceMold.mEntryKind = 0;
        gUIFaceMold.mStartPos = 1;
        gUIFaceMold.mLayout = 0;
        gUIFaceMold.mCurrentFlowScreen = 0;
        gUIFaceMold.Init();
        gUIFMLoading.mState = 0;
        gUIFMLoading.mShown = 0;
        gUIFMLoading.Init();
        gUIFMGolfer.mState = 0;
        gUIFMGolfer.Init();
        movie.lines.clear();
    }
    bool Called(const std::string& line) const {
        return std::count(movie.lines.begin(), movie.lines.end(), line) > 0;
    }
    RecordingMovie movie;
    FrontEndMovie* saved_ = nullptr;
};

struct ShowCase {
    const char* what;
    int32_t mode;
    uint8_t newUser;
    int32_t entryKind;
    int32_t startPos;
    int32_t ring;     // items of the pushed ring
    int32_t state;    // ring state after Show
    int32_t flow;     // flow entered by Show itself
    int32_t layout;
    const char* help;
};

// The pro shop shows what the entry fields change: entryKind 0 with startPos 1 opens flow 1 in
// layout 1, while entryKind 1 with startPos 6 opens flow 6 in layout 3 with an empty help id.
// Animations are given startPos 4, yet Show enters no flow.
TEST_F(FaceMold, ShowOpensEachModeWithItsRingFlowLayoutAndHelp) {
    const ShowCase cases[] = {
        {"appearance", 0, 0, 0, 1, 7, 1, 4, 1, "vtsp"},
        {"new golfer", 0, 1, 0, 1, 20, 0, 1, 2, ""},
        {"pro shop", 1, 0, 0, 1, 14, 1, 1, 1, "vtsp"},
        {"pro shop from the tour", 1, 0, 1, 6, 14, 1, 6, 3, ""},
        {"search", 2, 0, 0, 1, 2, 0, 1, 7, "sear"},
        {"skills", 3, 0, 0, 1, 0, 2, 1, 4, "(none)"},
        {"animations", 4, 0, 0, 4, 5, 1, 0, 0, "vtsp"},
        {"tattoos", 5, 0, 0, 1, 3, 1, 0, 0, "vtsp"},
    };
    for (const ShowCase& c : cases) {
        SCOPED_TRACE(c.what);
        // The last case's screen is closed before its state and depth are overwritten. The inputs
        // follow Reset, which would put them back to their defaults.
        gUIFaceMold.Close();
        Reset();
        gUIFaceMold.mNewUser = c.newUser;
        gUIFaceMold.mEntryKind = c.entryKind;
        gUIFaceMold.mStartPos = c.startPos;
        gUIFaceMold.Show(c.mode);
        EXPECT_EQ(gUIFaceMold.GetMode(), c.mode);
        EXPECT_EQ(gUIFaceMold.mShown, 1);
        // One level is pushed in each of these modes, even for skills, whose ring has no items.
        EXPECT_EQ(gUIFaceMold.mDepth, 1);
        EXPECT_EQ(gUIFaceMold.mLevels[0].count, c.ring);
        EXPECT_EQ(gUIFaceMold.mRingState, c.state);
        EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), c.flow);
        EXPECT_EQ(gUIFaceMold.mLayout, c.layout);
        EXPECT_EQ(movie.Help(), c.help);
        EXPECT_EQ(gUIFaceMold.mSecondaryEntry, c.entryKind != 0 ? 1 : 0);
        EXPECT_EQ(gUIFaceMold.mPriority, 2);
        EXPECT_EQ(gUIFMGolfer.mPriority, 0) << "the golfer screen opens with every mode";
    }
}

// The modes run from 0 to 5. With 9 no ring is pushed and no flow entered, but the golfer screen
// still gets its kOpening bit.
TEST_F(FaceMold, AModeOutsideTheSixOpensNothingButTheGolferScreen) {
    gUIFaceMold.Show(9);
    EXPECT_EQ(gUIFaceMold.mDepth, 0);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 0);
    EXPECT_NE(gUIFMGolfer.mState & ZifScreenSubscriber::kOpening, 0u);
}

// Drives the gate by calling the thread function by hand: 0 means call again, 1 means done. The
// first call finds the golfer not ready, the second asks for the clubs, and the third takes the
// loading screen down and opens the mode first given to Show.
TEST_F(FaceMold, ShowWaitsBehindTheLoadingScreenAndReopensTheStoredModeAfterwards) {
    TCharacter golfer{};
    FE_sCharRenderMgr viewer;
    FE_gCharRenderMgr = &viewer;
    viewer.currentSlot = &viewer.slot;
    viewer.slot.requestedModel = 23;
    viewer.slot.character = &golfer;
    viewer.slot.ready = 0;
    FECrAPLoader::GetInstance()->Reset();
    // Starts at 1 so that both changes can be seen: cleared while the golfer loads, put back when
    // the thread is done.
    sbGroupingEnabled = 1;
    gUIFaceMold.mEntryKind = 1;
    gUIFaceMold.mStartPos = 6;
    gUIFaceMold.Show(1);
    EXPECT_EQ(gUIFMLoading.mShown, 1);
    EXPECT_EQ(gUIFaceMold.mDepth, 0) << "nothing opens while the golfer loads";
    EXPECT_EQ(sbGroupingEnabled, 0);
    EXPECT_EQ(UIFaceMold::FrontLoadCharacterThread_func(gUIFaceMold.Handle()), 0) << "still loading";

    viewer.slot.ready = 1;
    EXPECT_EQ(UIFaceMold::FrontLoadCharacterThread_func(gUIFaceMold.Handle()), 0) << "the clubs are asked for";
    EXPECT_EQ(UIFaceMold::FrontLoadCharacterThread_func(gUIFaceMold.Handle()), 1);
    EXPECT_EQ(gUIFMLoading.mShown, 0);
    EXPECT_EQ(sbGroupingEnabled, 1) << "the grouping flag is put back";
    EXPECT_EQ(gUIFaceMold.GetMode(), 1);
    EXPECT_EQ(gUIFaceMold.mDepth, 1);
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 6) << "the same start position";
    EXPECT_EQ(gUIFaceMold.mLayout, 3);
    EXPECT_EQ(viewer.viewerMode, 3);
    viewer.slot.character = nullptr;
}

// Covers the six changes between the three ring states, and direction matters: 0 to 2 plays
// lClose, 2 to 0 plays lOpen. Setting the state already held plays nothing.
TEST_F(FaceMold, RingStateLabels) {
    struct Case {
        int32_t from, to;
        const char* label;  // null: nothing played
    };
    const Case cases[] = {{0, 2, "lClose"}, {1, 2, "lCloseM"}, {2, 0, "lOpen"}, {2, 1, "lShowM"},
                          {1, 0, "lNorm"},  {0, 1, "lMid"},    {1, 1, nullptr},  {2, 2, nullptr}};
    for (const Case& c : cases) {
        gUIFaceMold.mRingState = c.from;
        movie.lines.clear();
        gUIFaceMold.SetRingState(static_cast<UIFaceMold::FMRingState>(c.to));
        EXPECT_EQ(gUIFaceMold.mRingState, c.to);
        if (c.label == nullptr) EXPECT_TRUE(movie.lines.empty()) << c.from << " to " << c.to;
        else EXPECT_EQ(movie.lines, (std::vector<std::string>{std::string("gotoAndPlay /fmac/fmac/iFaceMold ") + c.label}));
    }
}

// Layout 1 appends t to the frame name, so "ia" becomes "iat". The label is split at <BR>, so
// "Hair<BR>and skin" fills label and label2 and lineCount is 2. For an existing golfer in mode 0,
// item 0 leads to flow 3.
TEST_F(FaceMold, RingItemsTakeTheModesLabelsAndFlows) {
    FMMenuItem item{};
    gUIFaceMold.mNbrElems = 20;
    gUIFaceMold.mLayout = 1;
    gUIFaceMold.mMode = 0;
    gUIFaceMold.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 0, "ia");
    EXPECT_STREQ(item.frameName, "iat");
    EXPECT_STREQ(item.label, "Hair");
    EXPECT_STREQ(item.label2, "and skin");
    EXPECT_EQ(item.lineCount, 2);
    EXPECT_EQ(item.flow, 3);
    gUIFaceMold.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 1, "a");
    EXPECT_STREQ(item.frameName, "at");
    EXPECT_STREQ(item.label, "Head");
    EXPECT_EQ(item.lineCount, 1);

    // Another layout keeps the label and uses the frame as given; other modes count flows from 1.
    gUIFaceMold.mLayout = 3;
    gUIFaceMold.mMode = 1;
    gUIFaceMold.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, 5, "xyz");
    EXPECT_STREQ(item.frameName, "xyz");
    EXPECT_STREQ(item.label, "Head");
    EXPECT_EQ(item.flow, 6);
    EXPECT_EQ(item.mode, 1);

    // A new golfer's ring reaches into the other modes' flows.
    gUIFaceMold.mMode = 0;
    gUIFaceMold.mNewUser = 1;
    // Each entry is item, flow, mode. Item 13 still has flow 13 of mode 0; from 14 the flows of
    // mode 1 start at 1, so 16 gives flow 3. Items 17 and 18 share flow 1 of mode 4, and 19 is the
    // last of the 20.
    const int32_t want[][3] = {{0, 0, 0}, {13, 13, 0}, {14, 1, 1}, {16, 3, 1}, {17, 1, 4}, {18, 1, 4}, {19, 1, 3}};
    for (const auto& w : want) {
        gUIFaceMold.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&item), nullptr, w[0], "a");
        EXPECT_EQ(item.flow, w[1]) << "item " << w[0];
        EXPECT_EQ(item.mode, w[2]) << "item " << w[0];
    }

    // At or beyond the element count the item is left as it is.
    FMMenuItem untouched{"keep", 77, 88, "l", "m", 9};
    gUIFaceMold.UpdateItemAndLabel(reinterpret_cast<UIMenuItemBaseDst*>(&untouched), nullptr, 20, "a");
    EXPECT_EQ(untouched.flow, 77);
    EXPECT_STREQ(untouched.frameName, "keep");
}

// "eMPTy" is refused because it matches the text of LOC_EMPTY whatever the case, and "UI_Key"
// because it is a string key with another text. "UI_Same" passes since its text is the key itself,
// "UI_Unknown" since the table lacks it, and "Ann_" since it is more than underscores.
TEST_F(FaceMold, GolferNames) {
    struct Case {
        const char* name;
        bool refused;
    };
    const Case cases[] = {{"", true},       {"___", true},     {"eMPTy", true},     {"UI_Key", true},
                          {"UI_Same", false}, {"Ann_", false}, {"UI_Unknown", false}, {"Bo", false}};
    for (const Case& c : cases) EXPECT_EQ(UIFaceMold::IsInvalidUserName(c.name), c.refused) << c.name;
}

// Plays the keyboard's part: mAccepted and mText are set by hand, then RegainFocus gets the
// signature "kbrd" as if the keyboard had just closed. The popup's callback is also called by
// hand.
TEST_F(FaceMold, NameEntryCancelledLeavesAndARefusedNameAsksAgain) {
    gUIFaceMold.mMode = 0;
    gUIFaceMold.mCurrentFlowScreen = 1;
    gUIVirtualKeyboard.mAccepted = 1;
    gUIVirtualKeyboard.mText.Set("___");
    gUIFaceMold.RegainFocus(ZifSignature("kbrd"));
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, "Not a valid name");
    EXPECT_TRUE(Called("ClearHelpText _root.iTbox"));
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 1) << "the popup leads on";
    ASSERT_NE(gUIMemCardConfirmPopup.mCallback, nullptr);
    gUIMemCardConfirmPopup.mCallback();
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 1) << "the name is asked again";

    gUIVirtualKeyboard.mAccepted = 0;
    gUIFaceMold.RegainFocus(ZifSignature("kbrd"));
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 0) << "cancelled: the editor is left";

    gUIFaceMold.mCurrentFlowScreen = 7;
    gUIFaceMold.RegainFocus(ZifSignature("mcnu"));
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 7) << "other screens change nothing";
}

// With mPresent 0 the current profile counts as new, so its name must differ from a present
// profile's. "bIRCH" matches "Birch" because case is ignored, and the message quotes the name as
// typed. The refusal leaves the flow at 1, so the free name goes through the same step.
TEST_F(FaceMold, ANewProfileRefusesATakenNameAndTakesAFreeOne) {
    for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
    USERMgr()->SetCurrentPlayer(0);
    UserInfo* other = USERMgr()->GetUserInfoSlot(1, 0);
    other->mPresent = 1;
    other->SetUserName("Birch");
    UserInfo* mine = USERMgr()->GetUserInfoSlot(0, 0);
    mine->mPresent = 0;
    gUIFaceMold.mMode = 0;
    gUIFaceMold.mCurrentFlowScreen = 1;
    gUIVirtualKeyboard.mAccepted = 1;
    gUIVirtualKeyboard.mText.Set("bIRCH");
    gUIFaceMold.RegainFocus(ZifSignature("kbrd"));
    EXPECT_STREQ(UIMemCardConfirmPopup::sMessage, "bIRCH is taken");
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 1);

    gUIVirtualKeyboard.mText.Set("Alder");
    gUIFaceMold.RegainFocus(ZifSignature("kbrd"));
    EXPECT_EQ(gUIFaceMold.GetCurrentFlowScreen(), 2) << "on to the basics";
    EXPECT_STREQ(mine->GetUserName(), "Alder") << "a new profile takes the name as its own";
    // The profiles outlive the test and this fixture's own TearDown code does not reset them, so
    // they are put back here.
    other->mPresent = 0;
    ResetProfile(0);
    ResetProfile(1);
}

// Every ring label and the duplicate-name text are in each language of the sample disc.
TEST(FaceMoldTexts, EveryRingLabelIsInEveryLanguage) {
    for (const char* file : {"en.txt", "fr.txt", "de.txt", "es.txt"}) {
        const std::vector<text::StringEntry> entries = uitest::SampleStrings(file);
        // A key with an empty text counts as missing, just like one the table does not hold.
        auto has = [&](const char* key) {
            for (const text::StringEntry& e : entries)
                if (e.key == key) return !e.text.empty();
            return false;
        };
        std::vector<const char*> keys(std::begin(gAppearanceArray), std::end(gAppearanceArray));
        keys.insert(keys.end(), std::begin(gProShopArray), std::end(gProShopArray));
        keys.insert(keys.end(), std::begin(gAnimListItems), std::end(gAnimListItems));
        keys.insert(keys.end(), std::begin(gLogoListItems), std::end(gLogoListItems));
        keys.push_back("UI_NonUniqueUser");
        keys.push_back("UI_NotAValidUserName");
        for (const char* key : keys) EXPECT_TRUE(has(key)) << file << " has no " << key;
    }
}

}  // namespace
