// Caddie tips: who gets one, exactly one shown and marked, the wind tests and the first-putt tips.
#include <gtest/gtest.h>

#include <cstring>

#include <string>

#include "ai/CaddieTip.h"
#include "career/UserInfo.h"
#include "core/Input.h"
#include "frontend/FE_Options.h"
#include "game/GameFlow.h"
#include "hud/GUI.h"
#include "modes/GameModeTutorial.h"
#include "shot/Wind.h"
#include "tests/ai/AIFixture.h"
#include "tests/support/HintLog.h"
#include "tests/support/ProfileSetup.h"

namespace {

using ai_test::AITest;

bool sPads[4];
bool Pads(int32_t ch) {
    return ch >= 0 && ch < 4 && sPads[ch];
}

class CaddieTipTest : public AITest {
protected:
    void SetUp() override {
        OpenProfilesOnce();  // before the fixture counts the arena's blocks: the profiles stay for the run
        AITest::SetUp();
        ASSERT_TRUE(Ground(1, 0.0f, 0.0f, 120.0f));
        gg.controller[1] = 1;
        for (bool& p : sPads) p = true;
        gCaddiePadExists = Pads;
        gg.numberOfPlayers = 2;
        for (unsigned char p = 0; p < 2; ++p) {
            UserInfo* user = GetUserInfo(p);
            ASSERT_NE(user, nullptr);
            ASSERT_NE(user->GetExtended(), nullptr);
            saved_[p][0] = user->GetExtended()->mCaddieTipsGiven[0];
            saved_[p][1] = user->GetExtended()->mCaddieTipsGiven[1];
            user->GetExtended()->mCaddieTipsGiven[0] = user->GetExtended()->mCaddieTipsGiven[1] = 0;
            savedKind_[p][0] = user->mPresent;
            savedKind_[p][1] = user->mIsTemp;
            user->mPresent = 1;  // a player's own profile
            user->mIsTemp = 0;
        }
        Wind_SetPhysicsWind(0.1f, 0);
        Player(0, -150, kLieFairway, 0);  // 270 yards from the cup: no pin-distance tip
        GetGamePlayerCoreShotInfo(0)->shotType = 1;
    }
    void TearDown() override {
        for (unsigned char p = 0; p < 2; ++p) {
            GetUserInfo(p)->GetExtended()->mCaddieTipsGiven[0] = saved_[p][0];
            GetUserInfo(p)->GetExtended()->mCaddieTipsGiven[1] = saved_[p][1];
            GetUserInfo(p)->mPresent = savedKind_[p][0];
            GetUserInfo(p)->mIsTemp = savedKind_[p][1];
        }
        gCaddiePadExists = Input_bDoesPadExist;
        AITest::TearDown();
    }
    static uint64_t Given(unsigned char p) {
        const uint32_t* w = GetUserInfo(p)->GetExtended()->mCaddieTipsGiven;
        return w[0] | uint64_t{w[1]} << 32;
    }
    // The caddie-tip windows the HUD was asked to open, as "kind,text number".
    std::vector<std::string> Shown() const {
        std::vector<std::string> shown;
        for (const HintLog::Hint& h : hints_.Of(234))
            shown.push_back(std::to_string(h.a) + "," + std::to_string(static_cast<int32_t>(h.b)));
        return shown;
    }
    uint32_t saved_[2][2] = {};
    uint8_t savedKind_[2][2] = {};
    HintLog hints_;
};

TEST_F(CaddieTipTest, NoTipWithTheOptionOffADisconnectedControllerAGuestOrForPlayers2And3) {
    Wind_SetPhysicsWind(10.0f, 0);
    GetGamePlayerCoreShotInfo(0)->aimAngle = 1.5707963f;  // a cross wind: tip 0 alone applies
    GetUserInfo(0)->mUserFlags[0] |= 1u << 9;  // the profile suppresses tips
    CTIP_ShowCaddieTip(0);
    GetUserInfo(0)->mUserFlags[0] &= ~(1u << 9);
    sPads[1] = false;  // player 1's controller is gone
    CTIP_ShowCaddieTip(0);
    sPads[1] = true;
    CTIP_ShowCaddieTip(2);
    CTIP_ShowCaddieTip(3);
    const PlayerCtrl_t ctrl = GetGamePlayerCoreShotInfo(0)->controller;
    GetGamePlayerCoreShotInfo(0)->controller = kCtrlComputer;  // not a local player's profile
    CTIP_ShowCaddieTip(0);
    GetGamePlayerCoreShotInfo(0)->controller = ctrl;
    GetUserInfo(0)->mIsTemp = 1;  // a guest's temporary profile, which keeps no record of tips
    CTIP_ShowCaddieTip(0);
    GetUserInfo(0)->mIsTemp = 0;
    GetUserInfo(0)->mPresent = 0;  // an empty slot's profile
    CTIP_ShowCaddieTip(0);
    GetUserInfo(0)->mPresent = 1;
    EXPECT_TRUE(Shown().empty());
    EXPECT_EQ(Given(0), 0u);
    fullVisible = 1;
    guiLastUIToggleFull = -1;
    CTIP_ShowCaddieTip(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1,0"});
    EXPECT_EQ(Given(0), 1u) << "tip 0 is marked";
    EXPECT_EQ(fullVisible, 0) << "the tip hides the HUD's full view";
    EXPECT_EQ(guiLastUIToggleFull, GM_FrameCounter());
}

TEST_F(CaddieTipTest, OneOfSeveralNewTipsIsShownAndOnlyItIsMarked) {
    Wind_SetPhysicsWind(10.0f, 0);
    GetGamePlayerCoreShotInfo(0)->aimAngle = 0.0f;  // with the wind: tips 0 and 2 apply
    CTIP_ShowCaddieTip(0);
    const uint64_t first = Given(0);
    EXPECT_TRUE(first == 1u || first == 4u) << first;
    CTIP_ShowCaddieTip(0);
    EXPECT_EQ(Given(0), 5u) << "the other one next time";
    hints_.hints.clear();
    CTIP_ShowCaddieTip(0);
    // Both given: a repeat text of tip 0 (0, 1) or tip 2 (6, 7), nothing marked.
    ASSERT_EQ(Shown().size(), 1u);
    const std::string s = Shown()[0];
    EXPECT_TRUE(s == "1,0" || s == "1,1" ||
                s == "1,6" || s == "1,7")
        << s;
    EXPECT_EQ(Given(0), 5u);
}

TEST_F(CaddieTipTest, WindFromBehindWithinTenDegreesIsWithFromAheadIsInto) {
    Wind_SetPhysicsWind(10.0f, 0);
    constexpr float kDeg = 3.14159265f / 180.0f;
    struct Case {
        float aim;
        bool with, into;
    } cases[] = {{0.0f, true, false}, {10 * kDeg, true, false}, {-10 * kDeg, true, false},
                 {180 * kDeg, false, true}, {90 * kDeg, false, false}};
    for (const Case& c : cases) {
        GetGamePlayerCoreShotInfo(0)->aimAngle = c.aim;
        EXPECT_EQ(CTIP_CheckWithWindTrigger(0), c.with) << c.aim;
        EXPECT_EQ(CTIP_CheckIntoWindTrigger(0), c.into) << c.aim;
    }
    Wind_SetPhysicsWind(6.0f, 0);
    GetGamePlayerCoreShotInfo(0)->aimAngle = 0.0f;
    EXPECT_FALSE(CTIP_CheckWithWindTrigger(0)) << "a wind of 6 or less counts for nothing";
    Wind_SetPhysicsWind(10.0f, 0);
    GetGamePlayerCoreShotInfo(0)->shotType = 0;
    EXPECT_FALSE(CTIP_CheckWithWindTrigger(0)) << "not when putting";
}

TEST_F(CaddieTipTest, FirstPuttTipsComeInOrderThenNothing) {
    GetGamePlayerCoreShotInfo(0)->shotType = 0;
    UserInfo* user = GetUserInfo(0);
    user->SetCaddieTipGiven(14, 1);
    user->SetCaddieTipGiven(15, 1);
    CTIP_ShowCaddieTip(0);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1,33"});
    EXPECT_TRUE(user->IsCaddieTipGiven(16));
    hints_.hints.clear();
    CTIP_ShowCaddieTip(0);
    EXPECT_TRUE(Shown().empty()) << "all three given: the putt adds nothing";
}

// The window is not opened while the offline shot clock runs the turns (a tip would cost the golfer time).
TEST_F(CaddieTipTest, TheOfflineShotClockKeepsTheWindowShut) {
    GM_vSetOffLineShotClock(1);
    GUI_ShowCaddieTipWindow(1, 3);
    GUI_ShowCaddieTipWindowText(5, "Aim left");
    EXPECT_TRUE(hints_.Of(234).empty());
    GM_vSetOffLineShotClock(0);
    GUI_ShowCaddieTipWindow(1, 3);
    EXPECT_EQ(Shown(), std::vector<std::string>{"1,3"});
}

TEST_F(CaddieTipTest, TheTrainingEventShowsItsInstructionsAsItsTip) {
    GameModeTrainingEvent training;
    training.SetGameData(GameMgr()->GetGameData());
    GameMgr()->SetGameModeForTest(&training);
    CTIP_ShowCaddieTip(0);  // no instructions yet: no window, no tip marked
    EXPECT_TRUE(hints_.Of(234).empty());
    std::strcpy(training.m_instructions, "Three chips inside ten feet");
    CTIP_ShowCaddieTip(0);
    ASSERT_EQ(hints_.Of(234).size(), 1u);
    EXPECT_EQ(hints_.Of(234)[0].a, 5);
    EXPECT_EQ(Given(0), 0u);
    GameMgr()->SetGameModeForTest(nullptr);
    GameMgr()->CreateGameMode(0);
}

}  // namespace
