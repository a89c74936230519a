// Small helpers shared by the golfer-state files.
#pragma once

#include "ai/AICore.h"
#include "camera/CameraController.h"
#include "camera/GolfCamera.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "anim/SKABlender.h"
#include "anim/SkeletonIK.h"
#include "golferstate/GolferBody.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStateCamera.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "hud/GUI.h"
#include "graphics/PostFx.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"

namespace gs {

inline GamePlayer* GP(PlayerNumber_t p) {
    return GetGamePlayer(p);
}
inline CoreShotInfo_t* Shot(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p);
}
inline PhysicsBall_t& Ball(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p)->ball;
}
inline GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
inline int32_t ModeType() {
    return GameMgr()->DEPRECATED_GetGameModeID();
}
inline bool Tutorial() {
    return ModeType() == 11;
}
inline bool ReplayMode() {
    return ModeType() == 10;
}
inline bool Human(PlayerNumber_t p) {
    return PLR_IsHumanPlayer(p);
}
inline bool Computer(PlayerNumber_t p) {
    return PLR_IsAIPlayer(p);
}
inline uint32_t Pad(PlayerNumber_t p) {
    const int32_t ch = Shot(p)->controller;
    return ch >= 0 && ch < kInputChannels ? Input_ReadControlPad(ch) : 0u;
}
// A logical button pressed this frame, or held, on the player's controller.
inline bool Pressed(PlayerNumber_t p, int32_t id) {
    return (Pad(p) & Input_uiMap(static_cast<PadButtons_e>(id), 0)) != 0;
}
inline bool Held(PlayerNumber_t p, int32_t id) {
    return (Pad(p) & Input_uiMap(static_cast<PadButtons_e>(id), 1)) != 0;
}
inline bool AnyPadPressed(int32_t id) {
    return Input_AnyPadPressed(Input_uiMap(static_cast<PadButtons_e>(id), 0));
}
// The screen blur of the current view off (the high-pressure moment's blur).
inline void BlurOff() {
    int32_t view = ViewController_GetCurrentViewControllerID();
    if (view < 0 || view >= POSTFX_NUM_VIEWS) view = 0;
    PostFx_SetBlur(1, 0.0f, 0.0f, view);
}
inline void Hint(int32_t hint, int32_t a = 0) {
    SendHintToZifScreen("mhud", static_cast<unsigned long>(hint), HintValue(a), nullptr, nullptr, nullptr,
                        nullptr);
}
inline uint8_t& Practice(PlayerNumber_t p) {
    return GetGamePlayer(p)->practiceFlags;
}
inline bool InPracticeSwing(PlayerNumber_t p) {
    return (Practice(p) & kPracticeOn) && !(Practice(p) & kPracticePutt);
}
inline bool FadingOrFaded(PlayerNumber_t p) {
    const int32_t f = GSI_CamFadeState(p);
    return f == CAMFADE_OUT || f == CAMFADE_TINT || f == CAMFADE_OUT_DONE;
}
inline bool FadeOn(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc && CameraController_IsFadeOn(cc);
}
inline bool FadeOutDone(PlayerNumber_t p) {
    CameraController_t* cc = GSI_Camera(p);
    return cc && CameraController_IsFadeOutDone(cc);
}
inline int32_t AnimState(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    return g ? g->current : -1;
}
inline int32_t AnimTarget(PlayerNumber_t p) {
    GolferBody* g = GSI_Golfer(p);
    return g ? g->target : -1;
}
inline void ZeroAimMomentums(PlayerNumber_t p) {
    GetGamePlayer(p)->aimTurnMomentum = 0.0f;
    GetGamePlayer(p)->aimForwardMomentum = 0.0f;
}
inline bool LocalHuman(PlayerNumber_t p) {
    return PLR_IsLocalHumanPlayer(p);
}
// The player's computer-golfer brain (bound by AICore::InitialSetup), or null.
inline AIBrain* Brain(PlayerNumber_t p) {
    return AICore_GetBrain(p, 1);
}
inline void AIInitialSetup(PlayerNumber_t p, bool selectClub, uint8_t setupFlag) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->InitialSetup(p, selectClub, setupFlag);
}
// One planning step of the player's brain; true when its plan is complete. A player without a brain has
// nothing to plan, so its plan counts as complete.
inline bool AIThink(PlayerNumber_t p, bool decideNow, bool flag2) {
    AIBrain* b = Brain(p);
    return b ? b->Think(decideNow, flag2) : true;
}
inline void AIPhantomThink() {
    if (AICore::ms_Singleton) AICore::ms_Singleton->PhantomThink();
}
// Previous lie, material before, launch point, minimum distance to the cup, flags 0x800 and 0x2000.
void BallBookkeeping(PlayerNumber_t p);
// The straight distance from the ball to the cup of the current flag position.
float DistanceToPin(PlayerNumber_t p);
// Camera mode 15 when the state below the top of the stack is Swing, else 0.
void CameraBackToSwing(PlayerNumber_t p);
// While a camera overlay is up: club and shot-type changes, the caddie tip (75 with 10), the aim target
// dragged by the pointer and moved by the cross.
void ZoomShotChanges(PlayerNumber_t player);

}  // namespace gs
