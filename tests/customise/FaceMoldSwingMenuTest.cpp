// The editor's custom-swing lists: the control-mechanic rows (the swing cycle and the putt row it locks),
// the swing length's 25-percent steps, the tuning rows' positions and adjustments, a golfer without a
// profile, and a toggle menu too short for the putt row.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "customise/UIFaceMold.h"
#include "customise/UIFaceMoldSwingSearch.h"
#include "game/GameManager.h"
#include "shot/CustomSwingFE.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"

namespace {

constexpr int32_t kPuttRow = 2;

class FaceMoldSwingMenu : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        ResetProfile(0);
        ResetProfile(1);
        USERMgr()->SetCurrentPlayer(0);
        GameMgr()->GetGameData()->currentGolfer = 1;  // the golfer whose controls the list sets
        golfer = GetUserInfo(1);
        ASSERT_NE(golfer, nullptr);
        swing = GetCurrentUserInfo()->GetCrASInfo();  // the record the swing editor works on
        ASSERT_NE(swing, nullptr);
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            GLOBALS_SetSwingStyleOfPlayer(-1, p);
            GLOBALS_SetPuttStyleOfPlayer(-1, p);
        }
        e.mState = 0;
        e.mDepth = 0;
        e.Init();
        gUIMenuToggle.mState = 0;
        gUIMenuToggle.mDepth = 0;
        gUIMenuToggle.Init();
    }
    void TearDown() override {
        e.Close();
        gUIMenuToggle.Close();
        ZifControllerListener::ClearStack();
        GameMgr()->GetGameData()->currentGolfer = 0;
        ResetProfile(0);
        ResetProfile(1);
        ZifRuntimeTest::TearDown();
    }
    // The built rows shown in the toggle menu, as the flow shows them.
    void ShowList() {
        e.ShowToggleScreen("UI_FMM_CustomizeAS", 4, -1, false);
        gUIMenuToggle.SetLevelItems();
    }
    const UIMenuToggleItem& Live(int32_t row) const { return gUIMenuToggle.mItems.data[row]; }
    long Percent(unsigned long position, CrAS_AdjType_e type) const {
        return swing->keys[position == 4 ? 5 : position].percentages[type];
    }

    UIFaceMold& e = gUIFaceMold;
    UserInfo* golfer = nullptr;
    CrASInfo_tS* swing = nullptr;
};

// Four presses from the seated swing come back to it; the analog-stick swing takes the analog-stick putt
// and locks the putt row, and leaving it gives the standard putt whatever the putt was before. Each step is
// also the golfer's style in the globals.
TEST_F(FaceMoldSwingMenu, TheSwingMechanicCyclesAndTheAnalogStickSwingLocksThePuttRow) {
    golfer->mSwingMechanic = 0;
    golfer->mPuttMechanic = 2;
    e.BuildMenu_CrAS1();
    ShowList();
    ASSERT_EQ(gUIMenuToggle.mItems.count, 7);
    struct Step {
        int32_t swing, putt;
        bool puttRowEnabled;
    };
    const Step steps[] = {{1, 2, true}, {2, 2, true}, {3, 3, false}, {0, 1, true}};
    int press = 0;
    for (const Step& s : steps) {
        SCOPED_TRACE(testing::Message() << "press " << ++press);
        CrASToggleSwingMechanic(1, 0);  // the row and value given are not read
        EXPECT_EQ(golfer->mSwingMechanic, s.swing);
        EXPECT_EQ(golfer->mPuttMechanic, s.putt);
        EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(1), s.swing);
        EXPECT_EQ(gUIMenuToggle.IsItemEnabled(kPuttRow), s.puttRowEnabled);
        EXPECT_EQ(Live(kPuttRow).enabled, s.puttRowEnabled ? 1 : 0);
        if (press >= 3) {
            EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(1), s.putt);
            EXPECT_EQ(Live(kPuttRow).value, s.putt) << "the putt row shows the putt the swing forced";
        } else {
            EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(1), -1) << "the putt is not touched";
        }
    }
    EXPECT_EQ(GetUserInfo(0)->mSwingMechanic, 1) << "the current user's profile is not the golfer's";
}

TEST_F(FaceMoldSwingMenu, ThePuttMechanicCyclesThreeStylesAndKeepsTheAnalogStickPutt) {
    golfer->mPuttMechanic = 0;
    for (int32_t expected : {1, 2, 0, 1}) {
        CrASTogglePuttMechanic(2, 0);
        EXPECT_EQ(golfer->mPuttMechanic, expected);
        EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(1), expected);
    }
    golfer->mSwingMechanic = 3;
    golfer->mPuttMechanic = 3;
    GLOBALS_SetPuttStyleOfPlayer(3, 1);
    CrASTogglePuttMechanic(2, 1);
    EXPECT_EQ(golfer->mPuttMechanic, 3) << "a press with the analog-stick swing changes nothing";
    EXPECT_EQ(GLOBALS_GetPuttStyleOfPlayer(1), 3);
}

// The swing length is kept in percent and shown in steps of 25: 60 percent reads as step 2 and stepping
// away and back writes 50 percent.
TEST_F(FaceMoldSwingMenu, TheSwingLengthRowStepsInQuarters) {
    ASSERT_TRUE(CrAS_FE_SetAdjustPercentages(2, CrAS_AdjSwingTop, 60));
    ASSERT_TRUE(CrAS_FE_SetAdjustPercentages(0, CrAS_AdjPosture, 37));
    golfer->GetCrASInfo()->swingType = 2;  // the style is the golfer's own
    e.BuildMenu_CrAS1();
    ShowList();
    EXPECT_EQ(Live(5).value, 2) << "the length row's getter";
    EXPECT_EQ(Live(4).value, 37) << "the posture row's getter";
    EXPECT_EQ(Live(6).value, 2) << "the style row's getter";
    CrASChangeSwingLen(5, 3);
    EXPECT_EQ(Percent(2, CrAS_AdjSwingTop), 75);
    CrASChangeSwingLen(5, 2);
    EXPECT_EQ(Percent(2, CrAS_AdjSwingTop), 50);
    EXPECT_EQ(CrASGetSwingLen(), 2);
    CrASChangePosture(4, 80);
    EXPECT_EQ(Percent(0, CrAS_AdjPosture), 80);
    CrASChangeSwingStyle(6, 3);
    EXPECT_EQ(FE_CrAS_SwingType, 3) << "the test swing's type";
}

// The tuning list starts each slider at its position's percentage and each slider writes knee flex, hand
// or wrist position of its own position; headers and the test-swing row tune nothing.
TEST_F(FaceMoldSwingMenu, TuningRowsReadAndWriteTheirPositionsAdjustments) {
    for (unsigned long p = 0; p <= 4; ++p) {
        CrAS_FE_SetAdjustPercentages(p, CrAS_AdjKneeFlex, long(10 + p));
        if (p > 0) {
            CrAS_FE_SetAdjustPercentages(p, CrAS_AdjArmSpine, long(20 + p));
            CrAS_FE_SetAdjustPercentages(p, CrAS_AdjHand, long(30 + p));
        }
    }
    e.BuildMenu_CrAS2();
    ASSERT_EQ(e.mNumToggleItems, 19);
    EXPECT_EQ(e.mToggleItems[1].initialValue, 10);
    for (int32_t p = 1; p <= 4; ++p) {
        SCOPED_TRACE(testing::Message() << "position " << p);
        EXPECT_EQ(e.mToggleItems[4 * p - 2].kind, 12) << "the stage header";
        EXPECT_EQ(e.mToggleItems[4 * p - 1].initialValue, 10 + p);
        EXPECT_EQ(e.mToggleItems[4 * p].initialValue, 20 + p);
        EXPECT_EQ(e.mToggleItems[4 * p + 1].initialValue, 30 + p);
    }
    EXPECT_EQ(e.mToggleItems[18].kind, 11);

    struct Write {
        int32_t row;
        unsigned long position;
        CrAS_AdjType_e type;
    };
    const Write writes[] = {{1, 0, CrAS_AdjKneeFlex},  {3, 1, CrAS_AdjKneeFlex}, {4, 1, CrAS_AdjArmSpine},
                            {5, 1, CrAS_AdjHand},      {11, 3, CrAS_AdjKneeFlex}, {16, 4, CrAS_AdjArmSpine},
                            {17, 4, CrAS_AdjHand}};
    int32_t value = 60;
    for (const Write& w : writes) {
        SCOPED_TRACE(testing::Message() << "row " << w.row);
        CrASChangeAdjVal(w.row, ++value);
        EXPECT_EQ(Percent(w.position, w.type), value);
    }
    DiagCapture diag;
    const CrASInfo_tS before = *swing;
    for (int32_t row : {2, 6, 18, 19, -1}) CrASChangeAdjVal(row, 99);
    EXPECT_EQ(std::memcmp(&before, swing, sizeof before), 0) << "headers, the test swing and strays change nothing";
    EXPECT_TRUE(diag.contains("row 18 tunes no adjustment"));
}

// A current golfer without a profile: the mechanic and style rows read 0 and pressing them changes nothing.
TEST_F(FaceMoldSwingMenu, WithoutAProfileTheMechanicAndStyleRowsReadZeroAndChangeNothing) {
    golfer->mSwingMechanic = 2;
    golfer->mPuttMechanic = 1;
    GameMgr()->GetGameData()->currentGolfer = 7;  // no profile answers for player 7
    ASSERT_EQ(GetUserInfo(7), nullptr);
    FE_CrAS_SwingType = 1;
    DiagCapture diag;
    e.BuildMenu_CrAS1();
    ShowList();
    EXPECT_EQ(Live(6).value, 0) << "the style row";
    CrASToggleSwingMechanic(1, 0);
    CrASTogglePuttMechanic(2, 0);
    CrASChangeSwingStyle(6, 3);
    EXPECT_EQ(golfer->mSwingMechanic, 2);
    EXPECT_EQ(golfer->mPuttMechanic, 1);
    EXPECT_EQ(FE_CrAS_SwingType, 1);
    for (PlayerNumber_t p = 0; p < 4; ++p) EXPECT_EQ(GLOBALS_GetSwingStyleOfPlayer(p), -1);
    EXPECT_TRUE(diag.contains("golfer 7 has no profile; the swing mechanic stays"));
}

// The putt row is reached in the open toggle menu by its index; a menu without it is left alone while the
// golfer's styles still change.
TEST_F(FaceMoldSwingMenu, APuttRowTheToggleMenuDoesNotHoldIsNotWritten) {
    golfer->mSwingMechanic = 2;
    e.mToggleItems[0] = UIOptionRow{0, "UI_SwingMechanic", 3, 0, 6, {}, {}, {}, {}};
    e.mNumToggleItems = 1;
    ShowList();
    ASSERT_EQ(gUIMenuToggle.mItems.count, 1);
    DiagCapture diag;
    CrASToggleSwingMechanic(0, 0);
    EXPECT_EQ(golfer->mSwingMechanic, 3);
    EXPECT_EQ(golfer->mPuttMechanic, 3);
    EXPECT_TRUE(diag.contains("the toggle menu holds 1 items; item 2 is not there"));
    EXPECT_TRUE(gUIMenuToggle.IsItemEnabled(kPuttRow)) << "no enable bit cleared for a row it lacks";
}

}  // namespace
