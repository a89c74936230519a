// The tutorial-wait camera: while a tutorial waits, the view circles the scene for ever between the
// director's two built-in links, whose scripts stand on opposite sides of the scene.
#include "camera/CameraController.h"
#include "camera/CameraScript.h"
#include "camera/CameraTuning.h"
#include "camera/GolfCamera.h"
#include "game/GamePlayer.h"

namespace {

constexpr const char* kTutorialWaitName = "TUTORIAL WAIT";
constexpr CameraShotState_e kShotStateTutorialWait = 5;
constexpr float kCircleTime = 40.0f;
constexpr float kFov40Degrees = 0.6981f;

void FillCircleScript(CameraScript_t& s, float side) {
    s.m_TrackDist = side;
    s.m_TrackDist2 = 0.0f;
    s.m_MinHeight = 2.0f;
    s.m_MaxHeight = 20.0f;
    s.m_LookParam = 0.0f;
    s.m_LookParam2 = 2.0f;
    s.m_FovStart = s.m_FovEnd = kFov40Degrees;
    s.m_HeightOffset = 0.0f;
    s.m_Roll = 0.0f;
    s.m_bDynamic = 1;
    s.m_Flags61 = 0;
    s.m_LookTracking = 10;
    s.m_PosTracking = 2;
    s.m_StartTracking = 10;
    s.m_EndTracking = 1;
    s.m_HeightMode = 0;
}

}  // namespace

void GolfCamera_InitTutorialWaitCamera(CameraController_t* cc, PlayerNumber_t player) {
    if (!cc) return;
    CameraScriptSettings_t& s = cc->m_Settings;
    if (s.m_FadeState == CAMFADE_OUT_DONE) {
        s.m_FadeState = CAMFADE_IN;
        s.m_FadeColour[0] = s.m_FadeColour[1] = s.m_FadeColour[2] = 0.0f;
        s.m_FadeColour[3] = 0.5f;
        s.m_FadeTime = 0.0f;
        s.m_FadeDuration = CameraTuning_Get().m_FadeInTime;
    }
    if (player >= 0 && player <= 3) GetGamePlayer(player)->SetAllPlayersOnGreen(0);
    GolfCamManager_t* m = gGolfCamManager;
    if (!m) return;

    CameraChainLink& first = m->m_GenLink[0];
    CameraChainLink& second = m->m_GenLink[1];
    first.m_pName = kTutorialWaitName;
    first.m_pNext = &first;  // the link names itself; the circle is restarted by the mode's step
    first.m_pPrev = nullptr;
    first.m_ShotState = kShotStateTutorialWait;
    first.m_pScript = &m->m_GenScript[0];
    second.m_pName = kTutorialWaitName;
    second.m_pNext = nullptr;
    second.m_pPrev = nullptr;
    second.m_ShotState = kShotStateTutorialWait;
    second.m_pScript = &m->m_GenScript[1];
    FillCircleScript(m->m_GenScript[0], 15.0f);
    FillCircleScript(m->m_GenScript[1], -15.0f);

    s.m_pCurLink = &first;
    s.m_pNextLink = &second;
    s.m_InterpType = CAMINTERP_CIRCLE;
    s.m_InterpTime = kCircleTime;
    s.m_ArcMode = CAMARC_DECREASING;
    s.m_Time = 0.00001f;
}
