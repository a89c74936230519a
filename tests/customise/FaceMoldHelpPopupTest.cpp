// The editor's help popup against the screen movie: each of its three closing buttons clears the help,
// closes the popup and waits for the close to finish; every other button and the pointer stop at it.
#include <gtest/gtest.h>

#include "customise/UIFMLoading.h"
#include "tests/support/FrontEndMovieLog.h"
#include "tests/ui/ScreenMovie.h"
#include "ui/ZifThreadManager.h"

namespace {

// The fixture drives the one global popup through its open and close steps on the screen movie.
// SetUp zeroes the state before Init because the object outlives each test, and TearDown closes it
// and clears the listener stack so that the next test starts without it on top.
class HelpPopup : public ScreenMovieTest {
protected:
    void SetUp() override {
        ScreenMovieTest::SetUp();
        gUIFaceMoldHelpPopup.mState = 0;
        gUIFaceMoldHelpPopup.Init();
    }
    void TearDown() override {
        gUIFaceMoldHelpPopup.Close();
        ZifControllerListener::ClearStack();
        ScreenMovieTest::TearDown();
    }
    static void Frame() { ZIF_vUpdate(20); }
    // The close wait is a function registered under the popup's handle, so finding it in the
    // thread manager means the close is still pending. Existing() is tested for null before Find
    // is called on it.
    static bool Waiting() {
        return ZifThreadManager::Existing() != nullptr &&
               ZifThreadManager::Existing()->Find(gUIFaceMoldHelpPopup.Handle(),
                                                  &UIFaceMoldHelpPopup::UIFaceMoldHelpPopupCompleted_func) != nullptr;
    }
    void OpenPopup() {
        gUIFaceMoldHelpPopup.Show();
        Frame();
        // The test sets fmhp_ac by hand, as it does again for the close. The loop stops after ten
        // frames, so a popup that never opens fails at the assertion below instead of hanging.
        zifSetExternVariable("fmhp_ac", "1");
        for (int i = 0; i < 10 && gUIFaceMoldHelpPopup.mState != ZifScreenSubscriber::kOpen; ++i) Frame();
        ASSERT_EQ(gUIFaceMoldHelpPopup.mState, ZifScreenSubscriber::kOpen);
        ASSERT_EQ(ZifControllerListener::Top(), &gUIFaceMoldHelpPopup);
    }
};

TEST_F(HelpPopup, CrossTriangleAndStartCloseItOtherButtonsStopAtIt) {
    struct Case {
        const char* name;
        int32_t code;
    };
    for (const Case& c : {Case{"CROSS", 256}, Case{"TRIANGLE", 16}, Case{"START", 4096}}) {
        SCOPED_TRACE(c.name);
        // A new log for each button keeps the calls of an earlier pass out of these checks.
        FrontEndMovieLog movie;
        OpenPopup();
        EXPECT_TRUE(movie.Has("ShowControllerHelpText _root.iTbox vtsp"));
        // Directions, shoulders and CIRCLE are swallowed and leave it open.
        for (int32_t other : {1, 2, 4, 8, 32, 64, 512}) EXPECT_EQ(gUIFaceMoldHelpPopup.HandleInput(other), 0);
        EXPECT_EQ(gUIFaceMoldHelpPopup.HandleMouseInput(100.0f, 100.0f), 0);
        EXPECT_EQ(gUIFaceMoldHelpPopup.mState, ZifScreenSubscriber::kOpen);
        EXPECT_FALSE(movie.Has("ClearHelpText _root.iTbox "));

        EXPECT_EQ(gUIFaceMoldHelpPopup.HandleInput(c.code), 0);
        EXPECT_TRUE(movie.Has("ClearHelpText _root.iTbox "));
        EXPECT_NE(gUIFaceMoldHelpPopup.mState & ZifScreenSubscriber::kClosing, 0u);
        EXPECT_TRUE(Waiting());
        Frame();
        EXPECT_TRUE(Waiting()) << "the wait lasts until the close animation ends";
        zifSetExternVariable("fmhp_ac", "1");
        for (int i = 0; i < 10 && Waiting(); ++i) Frame();
        EXPECT_NE(gUIFaceMoldHelpPopup.mState & ZifScreenSubscriber::kClosed, 0u);
        EXPECT_FALSE(Waiting());
        EXPECT_NE(ZifControllerListener::Top(), &gUIFaceMoldHelpPopup);
    }
}

}  // namespace
