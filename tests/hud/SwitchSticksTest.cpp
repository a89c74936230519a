// The switch-sticks popup: the movie's "ex" commands change the settings, TRIANGLE undoes them, the
// front end saves a change before the popup closes, and every button stops at the popup.
#include "tests/hud/HudPauseFixture.h"

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "hud/UISwitchSticks.h"

namespace {

class SwitchSticks : public HudPauseTest {
protected:
    void SetUp() override {
        HudPauseTest::SetUp();
        // The current player's slot shows a profile of the test's own.
        UserManager* users = USERMgr();
        slot_ = users->LookUpPlayerSlot(users->mCurrentPlayer);
        ASSERT_LT(slot_, UserManager::kNumSlots);
        savedActive_ = users->mActiveUserInfo[slot_];
        users->mActiveUserInfo[slot_] = &ownProfile_;
        profile_ = GetCurrentUserInfo();
        ASSERT_EQ(profile_, &ownProfile_);
        savedProfile_[0] = profile_->mSwitchSticksChoice1;
        savedProfile_[1] = profile_->mSwitchSticksChoice2;
        profile_->mSwitchSticksChoice1 = 1;
        profile_->mSwitchSticksChoice2 = 0;
        GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
        g->shot.leftSwingStick = 1;
        g->shot.rightSliceSwingStick = 0;
        gUISwitchSticks.mState = ZifScreenSubscriber::kClosed;
        gUISwitchSticks.mCancelled = false;
    }
    void TearDown() override {
        profile_->mSwitchSticksChoice1 = savedProfile_[0];
        profile_->mSwitchSticksChoice2 = savedProfile_[1];
        gUISwitchSticks.mState = ZifScreenSubscriber::kClosed;
        USERMgr()->mActiveUserInfo[slot_] = savedActive_;
        HudPauseTest::TearDown();
    }
    // The popup opened (its open animation counted as done).
    void Open() {
        gUISwitchSticks.Show();
        gUISwitchSticks.mState = ZifScreenSubscriber::kOpen;
    }
    static void Extern(int32_t command) {
        gUIHud.mExternCommand = command;
        gUIHud.ExternSet();
    }
    static bool Closing() { return (gUISwitchSticks.mState & ZifScreenSubscriber::kClosing) != 0; }

    static inline UserInfo ownProfile_{0};
    int32_t slot_ = 0;
    UserInfo* savedActive_ = nullptr;
    UserInfo* profile_ = nullptr;
    uint8_t savedProfile_[2] = {};
};

TEST_F(SwitchSticks, OpeningAndClosingWithoutAChangeHidesAtOnceInGameAndFrontEnd) {
    for (int32_t mode : {4, 3}) {
        gg.mode = mode;
        Open();
        gUISwitchSticks.Hide();
        EXPECT_TRUE(Closing()) << mode;
        EXPECT_EQ(gMemCardMgr->m_eAction, 0) << mode;
        gUISwitchSticks.mState = ZifScreenSubscriber::kClosed;
    }
    gg.mode = 4;
}

TEST_F(SwitchSticks, TheMovieReadsAndTogglesTheSettingsInGame) {
    gg.options.playerSwingStyle[0] = static_cast<SWING_STYLE_e>(3);
    Open();
    EXPECT_EQ(gUIHud.mClassic, 3);
    Extern(3);
    EXPECT_EQ(gUIHud.mLeftStickForMovie, 3);  // 1, +2 for swing style 3
    Extern(6);
    Extern(5);
    EXPECT_EQ(gUIHud.mRightStickForMovie, 1);
    EXPECT_EQ(GamePlayerMgr()->GetPlayer(0)->shot.rightSliceSwingStick, 1);
    EXPECT_EQ(profile_->mSwitchSticksChoice2, 1);
    EXPECT_EQ(gUIHud.mRightStickMirror, 1);
}

TEST_F(SwitchSticks, CancellingAfterAChangeRestoresProfileAndPlayer) {
    Open();
    Extern(4);
    Extern(6);
    EXPECT_EQ(profile_->mSwitchSticksChoice1, 0);
    // Every button stops here; TRIANGLE cancels.
    EXPECT_EQ(gUISwitchSticks.HandleInput(256), 0);
    EXPECT_FALSE(Closing());
    EXPECT_EQ(gUISwitchSticks.HandleMouseInput(10, 10), 2);
    EXPECT_EQ(gUISwitchSticks.HandleInput(16), 0);
    EXPECT_TRUE(Closing());
    EXPECT_FALSE(gUISwitchSticks.mCancelled);
    const GamePlayer* g = GamePlayerMgr()->GetPlayer(0);
    EXPECT_EQ(g->shot.leftSwingStick, 1);
    EXPECT_EQ(g->shot.rightSliceSwingStick, 0);
    EXPECT_EQ(profile_->mSwitchSticksChoice1, 1);
    EXPECT_EQ(profile_->mSwitchSticksChoice2, 0);
}

TEST_F(SwitchSticks, AFrontEndChangeIsSavedAndAFailedSaveKeepsThePopupOpen) {
    gg.mode = 3;
    Open();
    Extern(4);  // outside a game the profile's setting toggles
    EXPECT_EQ(profile_->mSwitchSticksChoice1, 0);
    gUISwitchSticks.Hide();
    EXPECT_FALSE(Closing());
    EXPECT_EQ(gMemCardMgr->m_eAction, UISwitchSticks::kProfileSaveAction);
    EXPECT_EQ(gMemCardMgr->m_Param.word[0], 1);
    void (*done)(int32_t) = TakeSaveCompletion();
    ASSERT_NE(done, nullptr);
    done(-1);
    EXPECT_FALSE(Closing());
    done(0);
    EXPECT_TRUE(Closing());
    EXPECT_EQ(profile_->mSwitchSticksChoice1, 0);  // kept
    gg.mode = 4;
}

TEST_F(SwitchSticks, AChangeInGameClosesWithoutSaving) {
    Open();
    Extern(4);
    gUISwitchSticks.Hide();
    EXPECT_TRUE(Closing());
    EXPECT_EQ(gMemCardMgr->m_eAction, 0);
    EXPECT_EQ(GamePlayerMgr()->GetPlayer(0)->shot.leftSwingStick, 0);
}

}  // namespace
