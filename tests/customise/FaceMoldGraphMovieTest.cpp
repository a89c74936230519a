// The face graph on the sample disc's toggle menu: the menu's graph clip stands under the current graph row's
// bar with its group's labels, percentages and the two points' markers, the other graph rows stand hidden; the pointer
// drags a point by the row clip's real position; the group counter beside the title.
#include <gtest/gtest.h>

#include <string>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "tests/fescreens/ScreenMovieFixture.h"
#include "tests/support/ProfileSetup.h"
#include "ui/UIMenuVert.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifThreadManager.h"
#include "uiruntime/ZifAPI.h"

namespace {

constexpr int32_t kSelect = 2048;
constexpr uint32_t kDragBit = 0x08000000u;

class FaceGraphMovie : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        LoadMovies({"ui/fe_root.zfx"});
        ResetProfile(0);
        USERMgr()->SetCurrentPlayer(0);
        info = GetUserInfo(0)->GetCrAPInfo();
        ASSERT_NE(info, nullptr);
        info->gender = 0;
        e.mMode = 0;
        e.mNewUser = 0;
        e.mLayout = 2;
        e.mZoomRotateVisible = 0;
        e.mZoomLevel = UIFaceMold::kNoZoomControl;
        e.mGraphControlState = 2;
        e.mGraphStickSide = 2;
        UIFaceMold::count_down = 0.0f;
        ZifControllerListener::mActiveController = 0;
        gInput.channels[0].padWord = 0;
    }
    void TearDown() override {
        gInput.channels[0].padWord = 0;
        gUIMenuToggle.Hide();
        e.mCurrentFlowScreen = 0;
        ResetProfile(0);
        ScreenMovieTest::TearDown();
    }
    // The head-shape screen's eleven graph rows on the toggle menu, one row visible, group `group` current.
    void ShowHeadShape(int32_t group) {
        e.mCurrentFlowScreen = 5;
        e.SetAdjustmentGroup(group);
        for (int32_t i = 0; i < 11; ++i) {
            UIOptionRow& row = e.mToggleItems[i];
            row = UIOptionRow{};
            row.id = i;
            row.labelKey = UIFaceMold::ag_labels_male[i][0];
            row.valueCount = 101;
            row.kind = 13;
            row.change = &FMCrAPToggleChangeEmpty;
        }
        e.mNumToggleItems = 11;
        gUIMenuToggle.mVisibleRows = 1;
        gUIMenuToggle.ShowMenu(nullptr, e.mToggleItems, 11, 36, kMenuAllocCopy);
        Frames(10);
        gUIMenuToggle.mCursor.ActivateItem(group, 1);
        Frames(30);
    }
    // Fields of the movie with the UI's per-frame callbacks (the menu's scrolling among them).
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) {
            ZifThreadManager::UpdateThread(ZifThreadManager::Existing());
            ZIF_vUpdate(20);
        }
    }
    // The toggle menu's one graph clip.
    static std::string Graph(const std::string& member) { return "iTglMenu.graph." + member; }
    static std::string Row(int32_t slot, const std::string& member) {
        return "iTglMenu.menu.m" + std::to_string(slot) + "." + member;
    }

    UIFaceMold& e = gUIFaceMold;
    CrAPInfo_t* info = nullptr;
};

TEST_F(FaceGraphMovie, TheCurrentGraphRowShowsItsGroupsGraph) {
    info->sliders[16] = 30;  // group 0: left point vertical (inverted)
    info->sliders[22] = 80;  // left point horizontal (inverted)
    info->sliders[17] = 10;  // right point vertical (inverted)
    info->sliders[19] = 40;  // right point horizontal
    ShowHeadShape(0);
    EXPECT_EQ(Number(Graph("_visible")), 1);
    EXPECT_EQ(Number(Row(1, "_visible")), 0) << "the other graph rows stand hidden";
    // Under the row's bar: the row stands at 0, 40 in the menu, the graph 40 left of it and 74 down.
    EXPECT_EQ(Number(Graph("_x")), -40);
    EXPECT_EQ(Number(Graph("_y")), 114);
    EXPECT_EQ(Text(Graph("n1").c_str()), Locale_GetString("UI_FMG_SIZE_SPACING"));
    EXPECT_EQ(Text(Graph("n2").c_str()), Locale_GetString("UI_FMG_LIDS"));
    EXPECT_EQ(Text(Graph("p1").c_str()), "30%");
    EXPECT_EQ(Text(Graph("p4").c_str()), "40%");
    // Markers at the points' positions: the left point 20 across and 70 down, the right point 40 across
    // its half and 90 down.
    EXPECT_EQ(Number(Graph("lp._x")), 20);
    EXPECT_EQ(Number(Graph("lp._y")), 70);
    EXPECT_EQ(Number(Graph("rp._x")), 140);
    EXPECT_EQ(Number(Graph("rp._y")), 90);

    // Group 10 has no slider on the right point's vertical axis: its marker stands in the middle. (The
    // toggle menu's window keeps its first row even, so the even rows are the ones a one-row window shows.)
    e.SetAdjustmentGroup(10);
    gUIMenuToggle.mCursor.ActivateItem(10, 1);
    Frames(30);
    const int32_t slot = gUIMenuToggle.mCursor.SlotOf(10);
    EXPECT_EQ(Number(Graph("_visible")), 1);
    EXPECT_EQ(Text(Graph("n1").c_str()), Locale_GetString("UI_FMG_JAW"));
    EXPECT_EQ(Number(Graph("rp._y")), 50);
    EXPECT_EQ(Number(Graph("lp._y")), 50) << "slider 5 at its cleared 50";
    EXPECT_EQ(Number(Row(1 - slot, "_visible")), 0) << "the row left is hidden";
}

TEST_F(FaceGraphMovie, ThePointerDragsAPointToTheGraphsCorner) {
    ShowHeadShape(0);
    float x = 0, y = 0;
    ASSERT_TRUE(e.ToggleRowClipPosition(0, &x, &y));
    EXPECT_EQ(x, 76.0f) << "the row clip in the root's coordinates";
    const float left = x + UIFaceMold::FMGR_X1, top = y + UIFaceMold::FMGR_Y1;
    // Pick the left point, then drag past the bottom-right corner of its half.
    EXPECT_EQ(e.HandleMouseInput(left + 50.0f, top + 50.0f), 0);
    ASSERT_EQ(e.mGraphStickSide, 0);
    EXPECT_EQ(e.HandleInput(kSelect), 0);
    gInput.channels[0].padWord = kDragBit;
    EXPECT_EQ(e.HandleMouseInput(left + 150.0f, top + 140.0f), 0);
    Frames(3);
    EXPECT_EQ(info->sliders[16], 0);
    EXPECT_EQ(info->sliders[22], 0);
    EXPECT_EQ(Number(Graph("lp._x")), 100);
    EXPECT_EQ(Number(Graph("lp._y")), 100);
    EXPECT_EQ(Text(Graph("p1").c_str()), "0%");
    // And to the top-left corner.
    EXPECT_EQ(e.HandleMouseInput(left - 30.0f, top - 30.0f), 0);
    Frames(3);
    EXPECT_EQ(Number(Graph("lp._x")), 0);
    EXPECT_EQ(Number(Graph("lp._y")), 0);
    EXPECT_EQ(info->sliders[16], 100);
}

TEST_F(FaceGraphMovie, TheGroupCounterStandsBesideTheTitle) {
    ShowHeadShape(4);
    e.UpdateAdjustmentGroupCountDisplay();
    EXPECT_EQ(Text("iTglMenu.scrnum"), "5 / 11");
    e.mCurrentFlowScreen = 4;
    e.UpdateAdjustmentGroupCountDisplay();
    EXPECT_EQ(Text("iTglMenu.scrnum"), "");
}

}  // namespace
