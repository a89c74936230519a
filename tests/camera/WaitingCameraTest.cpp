// The tutorial-wait camera: its built-in circle, the fade-in of a faded-out view and the circle's restart.
#include <gtest/gtest.h>

#include "camera/CameraScript.h"
#include "tests/camera/CameraFixture.h"

namespace {

using WaitingCameraTest = CameraTest;

// Selecting the mode links two generated scripts and starts a circle blend from the first to the
// second; the test then puts the settings in their run-out state and expects one idle step to
// rebuild the same pair.
TEST_F(WaitingCameraTest, TutorialWaitCirclesForEver) {
    CameraScriptSettings_t& s = cc.m_Settings;
    s.m_FadeState = CAMFADE_OUT_DONE;
    // Set to 1 beforehand so that the zero read back below shows the mode change cleared it.
    GetGamePlayer(0)->SetAllPlayersOnGreen(1);
    CameraController_SetCameraMode(&cc, CAMMODE_TUTORIALWAIT, 0, 0);
    EXPECT_EQ(s.m_FadeState, CAMFADE_IN);
    EXPECT_FLOAT_EQ(s.m_FadeColour[3], 0.5f);
    EXPECT_FLOAT_EQ(s.m_FadeDuration, 0.25f);
    EXPECT_EQ(GetGamePlayer(0)->GetAllPlayersOnGreen(), 0);

    CameraChainLink* first = &gGolfCamManager->m_GenLink[0];
    CameraChainLink* second = &gGolfCamManager->m_GenLink[1];
    EXPECT_STREQ(first->m_pName, "TUTORIAL WAIT");
    EXPECT_EQ(first->m_pNext, first) << "the first link names itself";
    EXPECT_EQ(second->m_pNext, nullptr);
    EXPECT_EQ(first->m_ShotState, 5);
    EXPECT_FLOAT_EQ(first->m_pScript->m_TrackDist, 15.0f);
    EXPECT_FLOAT_EQ(second->m_pScript->m_TrackDist, -15.0f);
    EXPECT_FLOAT_EQ(second->m_pScript->m_FovEnd, 0.6981f);
    EXPECT_EQ(first->m_pScript->m_Flags61, 0);
    EXPECT_EQ(s.m_pCurLink, first);
    EXPECT_EQ(s.m_pNextLink, second);
    EXPECT_EQ(s.m_InterpType, CAMINTERP_CIRCLE);
    EXPECT_FLOAT_EQ(s.m_InterpTime, 40.0f);

    // Once the circle has run out the step sets it up again.
    s.m_pNextLink = nullptr;
    // 50 lies past the blend time of 40 checked above, so together with the null next link the
    // circle counts as over.
    s.m_Time = 50.0f;
    CameraController_Idle(&cc, 0);
    EXPECT_EQ(s.m_pCurLink, first);
    EXPECT_EQ(s.m_pNextLink, second);
    // The clock restarts just above zero; a value near 50 would mean it had run on.
    EXPECT_FLOAT_EQ(s.m_Time, 0.00001f);
}

}  // namespace
