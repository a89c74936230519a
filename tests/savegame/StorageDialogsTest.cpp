// The storage dialog screens in the running UI (no movie: every open and close animation ends at once):
// the question popup's choices, back and second show; the confirm popup's cut message, delay and buttons;
// the busy popup's nested opens; the list popup's empty slot and its close when another popup takes focus.
#include <gtest/gtest.h>

#include <string>

#include "core/Timer.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "savegame/MemCardDialogs.h"
#include "savegame/SavedGameTask.h"
#include "tests/uiruntime/UiRuntimeFixture.h"
#include "tools/cli/SaveDialogDriver.h"

namespace {

int32_t gCalled[4];
void Choice1() {
    ++gCalled[0];
}
void Choice2() {
    ++gCalled[1];
}
void Choice3() {
    ++gCalled[2];
}

bool IsOpen(const ZifScreenSubscriber& s) {
    return savedialogs::IsOpen(s);
}
bool IsClosed(const ZifScreenSubscriber& s) {
    return (s.mState & ZifScreenSubscriber::kClosed) != 0;
}

class StorageDialogsTest : public ZifRuntimeTest {
protected:
    void SetUp() override {
        ZifRuntimeTest::SetUp();
        Clock_SetMode(ClockMode::Virtual);
        TI_vResetCounter(0);
        TI_vStartCounter(0);  // the game's running counter, which the delayed confirm reads
        for (int32_t& c : gCalled) c = 0;
        MemCardMgr_Reset(&record_, "test");
        saved_ = gMemCardMgr;
        gMemCardMgr = &record_;
    }
    void TearDown() override {
        gMemCardMgr = saved_;
        ZifRuntimeTest::TearDown();
    }
    static void Frames(int n) {
        for (int i = 0; i < n; ++i) savedialogs::Frame();
    }
    MemCardMgr record_{};
    MemCardMgr* saved_ = nullptr;
};

TEST_F(StorageDialogsTest, QuestionPopupChoicesBackAndASecondShow) {
    UIMemCardMenuPopup& q = gUIMemCardMenuPopup;
    // Labels 1 and 3 without label 2: three choices, the missing one shown as empty text.
    q.ShowQueryPopup("UI_Question", "UI_A", Choice1, nullptr, Choice2, "UI_C", Choice3, nullptr, nullptr, 2);
    EXPECT_EQ(q.mNumChoices, 3);
    EXPECT_STREQ(gMemCardOptionsArray[1].labelKey.get(), "");
    Frames(10);
    ASSERT_TRUE(IsOpen(q));
    EXPECT_EQ(q.mDepth, 1);

    // A second show while shown replaces texts and callbacks only.
    q.ShowQueryPopup("UI_Other", "UI_A", Choice2, "UI_B", Choice1, nullptr, nullptr, nullptr, nullptr, 0);
    EXPECT_EQ(q.mDepth, 1);
    EXPECT_EQ(q.mNumChoices, 2);

    // Back changes nothing (cancelling is not allowed), nor does an answer beyond the choices.
    q.onClose(UIResponseValue(-1));
    q.onClose(UIResponseValue(2));
    Frames(5);
    EXPECT_TRUE(IsOpen(q));
    EXPECT_EQ(gCalled[0] + gCalled[1] + gCalled[2], 0);

    q.onClose(UIResponseValue(1));
    EXPECT_EQ(gCalled[0], 1) << "the second choice's callback of the second show";
    EXPECT_EQ(q.mShown, 0);
    Frames(10);
    EXPECT_TRUE(IsClosed(q));
    EXPECT_EQ(q.mDepth, 0);
}

TEST_F(StorageDialogsTest, ConfirmPopupCutsItsMessageWaitsItsDelayAndAnswersCrossOnly) {
    UIMemCardConfirmPopup& c = gUIMemCardConfirmPopup;
    const std::string longText(300, 'x');
    c.ShowConfirmPopup(longText.c_str(), Choice1, 0, 2);
    EXPECT_EQ(std::string(c.mMessage), std::string(255, 'x'));
    Frames(3);
    EXPECT_TRUE(IsClosed(c)) << "not before its delay";
    Clock_Step(OS_TIMER_CLOCK);
    Frames(3);
    EXPECT_TRUE(IsClosed(c));
    Clock_Step(OS_TIMER_CLOCK + 1);
    Frames(10);
    ASSERT_TRUE(IsOpen(c)) << "two seconds later";
    EXPECT_EQ(c.mOpen, 1);

    // Shown again while open (even with a delay): only the message and callback change.
    c.ShowConfirmPopup("second", Choice2, 0, 3);
    EXPECT_STREQ(c.mMessage, "second");
    Frames(3);
    EXPECT_TRUE(IsOpen(c));

    EXPECT_EQ(c.HandleInput(16), 0);  // any other button is ignored
    EXPECT_TRUE(IsOpen(c));
    EXPECT_EQ(c.HandleInput(256), 0);
    EXPECT_EQ(gCalled[1], 1);
    EXPECT_EQ(gCalled[0], 0);
    Frames(10);
    EXPECT_TRUE(IsClosed(c));
    EXPECT_EQ(c.mOpen, 0);
}

TEST_F(StorageDialogsTest, BusyPopupOpensNestedAndIsInteractiveOnlyWithChoices) {
    UIMemCardPopup& b = gUIMemCardPopup;
    b.ShowMCPopup("first");
    b.ShowMCPopup("second");  // the open one closes first: still one open
    EXPECT_EQ(b.mOpenCount, 1);
    EXPECT_STREQ(b.mMessage, "second");
    Frames(20);
    ASSERT_TRUE(IsOpen(b));
    EXPECT_FALSE(UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive());
    gMemCardMgr->m_nNumChoices = 1;
    EXPECT_TRUE(UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive());
    b.Hide();
    EXPECT_EQ(b.mOpenCount, 0);
    Frames(10);
    EXPECT_TRUE(IsClosed(b));
    EXPECT_FALSE(UI_Memcard_ShowUI_MessageBoxIsVisibleAndInteractive());
}

TEST_F(StorageDialogsTest, ListPopupKeepsAnEmptySlotOpenAndClosesWhenAnotherPopupTakesFocus) {
    UIMemCardBrowsePopup& l = gUIMemCardBrowsePopup;
    SavedGameTask task(nullptr);
    SavedGameTask* active = SavedGameTask::s_pActiveTask;
    SavedGameTask::s_pActiveTask = &task;
    MemCardMgr* m = gMemCardMgr;
    const char* const items[5] = {"One", "UI_Empty", "Three", "Four", "UI_Cancel"};
    for (int i = 0; i < 4; ++i) {
        m->m_bItemUsed[i] = i != 1;
        m->m_nChoiceResult[i] = i != 1 ? SGR_PICKED : SGR_CANCEL;
    }
    m->m_nChoiceResult[1] = SGR_PICKED;  // an empty slot whose code would pick it
    m->m_nChoiceResult[4] = SGR_CANCEL;
    l.ShowBrowsePopup("UI_Which", "UI_Title", 0, items, 5, UI_Memcard_UserList_ResponseHandler);
    l.mListStyle = 2;
    Frames(10);
    ASSERT_TRUE(IsOpen(l));
    task.m_nResult = SGR_NONE;
    l.onClose(UIResponseValue(1));
    EXPECT_EQ(task.m_nResult, SGR_NONE) << "an empty slot cannot be picked";
    EXPECT_TRUE(IsOpen(l));
    l.onClose(UIResponseValue(2));
    EXPECT_EQ(task.m_nResult, SGR_PICKED);
    EXPECT_EQ(task.m_nResultData, 2);
    EXPECT_EQ(l.mListStyle, 1) << "the style goes back to 1 when the list closes";
    Frames(10);
    EXPECT_TRUE(IsClosed(l));

    // Another storage popup taking the focus closes an open list; other screens do not.
    l.ShowBrowsePopup("UI_Which", "UI_Title", 0, items, 5, UI_Memcard_UserList_ResponseHandler);
    Frames(10);
    l.LooseFocus(ZifSignature("mvnu"));
    EXPECT_TRUE(IsOpen(l));
    l.LooseFocus(ZifSignature("mcpu"));
    Frames(10);
    EXPECT_TRUE(IsClosed(l));
    SavedGameTask::s_pActiveTask = active;
}

}  // namespace
