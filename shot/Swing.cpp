// The swing module's set-up and tear-down and the per-shot swing set-up.
#include "shot/Swing.h"

#include "hud/UI_Obj.h"
#include "shot/CustomSwingFE.h"

#include <algorithm>
#include <cstring>

#include "career/EarningsManager.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "core/Rumble.h"
#include "game/GamePlayer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/TextureGroupManager.h"
#include "golferstate/GolferBody.h"
#include "hud/UISecondAnalogStick.h"
#include "platform/base/Diag.h"
#include "platform/host/InputSource.h"
#include "platform/wpad/KPAD.h"
#include "shot/FlickSwing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

// Prepares what a golf swing needs at two levels: tuning values, textures and trail buffers once
// for the module, and a clean swing record for each shot. SW_vInitModule fills the shared
// SW_gSwingMgr and allocates its trail memory, which SW_vCloseModule gives back, so the two must
// be called in pairs. SW_vInitSwing runs before each stroke, returning the player's record, the
// controller and the second-stick state to rest and choosing the impact functions. The
// second-stick state sits in the manager, not in the player's record, so setting up one player's
// swing resets it for all.
SW_sSwingMgr SW_gSwingMgr;
SW_sSwingMgr* SW_gpSwingMgr = &SW_gSwingMgr;
float puttVelocitySlowdown = 1.0f;
const float SW_gSwingSpeeds[6] = {1, 0.85f, 0.5f, 0.8f, 0, 0};
const float SW_gSwingSpeeds_Wii[6] = {0.5f, 0.3f, 0.2f, 0.3f, 0.35f, 0.35f};
const float SW_gSwingSpeeds_Wii_lazy[6] = {0.5f, 0.75f, 0.65f, 0.85f, 0, 0};

namespace {

// Asks for memory of class 1 on a 32-byte boundary. The tags are chained by pointer, align to cls,
// so both must stay alive until Alloc returns.
void* Take(unsigned long size) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    return gGolfAllocator.Alloc(size, align);
}
// Null is ignored, so closing can run over slots that were never filled or are already cleared.
void Give(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// A view's trail object: a dynamic prelit-textured shader object with room for the 50 trail vertices.
SD_SShaderObject_Dynamic* OpenTrailObject() {
    auto* object = static_cast<SD_SShaderObject_Dynamic*>(Take(sizeof(SD_SShaderObject_Dynamic)));
    if (!object) return nullptr;
    // The memory comes raw from the allocator with no constructor run, so fields not set below
    // start at 0.
    std::memset(static_cast<void*>(object), 0, sizeof *object);
    object->eType = SD_PrelitTextured;
    // The interface must be in place before the set-up call, which goes through it. Dynamic_Init
    // is optional; without one the object stays as zeroed plus its type and interface.
    object->spInterface = &spShaderObjectInterfaces_g[SD_PrelitTextured].Dynamic;
    SD_SInitData_Prelit_Dynamic init{kSwingTrailVertices, 1};
    if (object->spInterface->Dynamic_Init) object->spInterface->Dynamic_Init(object, &init);
    return object;
}
void CloseTrailObject(SD_SShaderObject_Dynamic* object) {
    if (!object) return;
    // The object's own close needs it intact, so it runs before the memory is given back.
    if (object->spInterface && object->spInterface->Dynamic_Close) object->spInterface->Dynamic_Close(object);
    Give(object);
}

}  // namespace

// Overwrites the trail pointers without freeing them, so SW_vCloseModule must run before this is
// called again.
void SW_vInitModule() {
    SW_sSwingMgr& m = SW_gSwingMgr;
    m.downswingSpeed = 1.0f;
    m.puttVibrationFactor = 1.0f;
    m.maxVibrationCount = 30;
    m.sliceScaleStraight = 0.13f;
    m.sliceScaleCurving = 0.4f;
    m.sliceLevelBelowKnee = 0.22f;
    m.sliceKnee = 0.4f;
    m.sliceLevelAfterKnee = 0.22f;
    m.sliceSecondKnee = 0.6f;
    m.driverDrawBonus = 0.1f;
    m.maxAnalogMishitAngle = 1.5f;
    m.puttMishitMultiplier = 1.0f;
    m.flopMishitShare = 0.5f;
    m.flopFixedShare = 0.005f;
    for (float& c : m.followThroughColour) c = 0.5f;
    m.followThroughIntensity = 0.05f;
    m.backswingIntensityScale = 0.5f;
    m.puttTrailXScale = 1.0f;
    const int32_t attributes[6] = {6, 3, 9, 7, 10, 0};
    for (int i = 0; i < 6; ++i) m.cachedAttributes[i] = PLR_GetStat(0, attributes[i], 2);

    // The count of players comes from saved settings: never more than the four records.
    const int32_t players = std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4);
    if (players != GLOBALS_getNumberOfPlayers())
        Diag_Printf("swing module: %d players in the settings; set up for %d", GLOBALS_getNumberOfPlayers(),
                    players);
    const char* names[3] = {"clubback", "clubdown", "tball"};
    for (PlayerNumber_t p = 0; p < players; ++p) {
        // The texture slots belong to the shared manager, so each player's pass writes the same
        // three; only the swing data further down is per player. With no players the textures are
        // not looked up at all.
        for (int i = 0; i < 3; ++i) {
            HashString id;
            id.Set(names[i]);
            TX_STextureGroup* group = nullptr;
            TX_STextureGroupTexture* texture = nullptr;
            TG_iFindTextureGroupAndTexture(id, &group, &texture, 0, 0);
            // The group from an earlier name is kept when this lookup finds none, while the
            // texture slot is overwritten even with null.
            if (group) m.textureGroup = group;
            m.textures[i] = texture;
        }
        SW_sSwingData* sw = SW_GetSwingData(p);
        sw->trailCount = 0;
        SW_vClearBoosts(p);
        sw->swingAidColour[0] = sw->swingAidColour[1] = sw->swingAidColour[2] = 0.5f;
        sw->trailIntensity = 0.0f;
    }
    for (SW_SwingTrailBuffers& t : m.trail) {
        // For 50 vertices this comes to 600 bytes of positions, 200 of colours and 400 of texture
        // coordinates per view.
        t.positions = static_cast<float*>(Take(kSwingTrailVertices * 3 * sizeof(float)));
        t.colours = static_cast<uint8_t*>(Take(kSwingTrailVertices * 4));
        t.uvs = static_cast<float*>(Take(kSwingTrailVertices * 2 * sizeof(float)));
        t.shaderObject = OpenTrailObject();
    }
    m.secondStick.inPenaltyZone = 0;
    m.secondStick.fade = 1.0f;
    m.secondStick.timer = 0.0f;
}

// Closes the shader objects of both views before any array is freed, so no open object outlives
// the vertex data. Each pointer is cleared afterwards, which makes a second call do nothing; the
// same holds before the first SW_vInitModule, as the static manager starts zeroed.
void SW_vCloseModule() {
    for (SW_SwingTrailBuffers& t : SW_gSwingMgr.trail) {
        CloseTrailObject(static_cast<SD_SShaderObject_Dynamic*>(t.shaderObject));
        t.shaderObject = nullptr;
    }
    for (SW_SwingTrailBuffers& t : SW_gSwingMgr.trail) {
        Give(t.positions);
        Give(t.colours);
        Give(t.uvs);
        t.positions = nullptr;
        t.colours = nullptr;
        t.uvs = nullptr;
    }
}

void SW_vDeInitForHole() {
    // Goes through all four records, whatever the number of players in the game.
    for (PlayerNumber_t p = 0; p < 4; ++p) SW_GetSwingData(p)->boostDisplay = 0;
}

void SW_KillVibration(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    // Only a local human has a controller here to silence; the record's count and flag are cleared
    // for everyone.
    if (PLR_IsLocalHumanPlayer(player)) {
        const int32_t ch = GetGamePlayerCoreShotInfo(player)->controller;
        Input_vVibrateBuzz(ch, 0);
        Input_vVibrateWave(ch, 0);
    }
    sw->vibrationCount = 0;
    sw->vibrating = 0;
}

// The player must have core shot info, since the stick choice is read from it for everyone,
// computer players included. Controller calls are limited to local humans.
void SW_vInitSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const bool editor = CrAS_FE_InCrAS();
    if (EarningsManager* earnings = EarningsMgr()) earnings->shotAwardsDone = 0;  // a new stroke's awards
    sw->subState = SW_STATE_IDLE;
    if (GamePlayer* g = GetGamePlayer(player)) g->swingPhase = SW_STATE_IDLE;
    if (PLR_IsLocalHumanPlayer(player)) {
        KPADSetAccParam(shot->controller, play_radius, sensitivity);
        // The host's made-up remote motion (the window's mouse and sticks) swings to the side of the
        // stand-up left-handed style (2) when the golfer plays it.
        InputSource_SetLeftHanded(static_cast<int>(shot->controller),
                                  GLOBALS_GetSwingStyleOfPlayer(player) == 2);
    }
    sw->stickChoice = shot->stickChoice;
    // 128 is the middle of a 0-255 stick axis, so the swing starts with every axis taken as
    // centred.
    for (int32_t& n : sw->neutral) n = 128;
    if (!editor) GSI_RequestFidget(player);
    if (PLR_IsLocalHumanPlayer(player)) SW_KillVibration(player);
    // The boost values are cleared in every case, but their rings on the HUD only outside the
    // editor, which is also why the fidget request above is skipped there.
    SW_vClearBoosts(player);
    sw->spinStickX = sw->spinStickY = 128;
    SW_gSwingMgr.secondStick.ballPositionMarker = 128.0f;
    // The overlay's target sits where the centred marker puts it (the overlay counts 0-1 across its box).
    gUISecondAnalogStick.SetTargetPosition(0.5f, 128.0f / 255.0f);
    sw->tauntEffect[0] = sw->tauntEffect[1] = 0.0f;
    sw->clubTwist = sw->clubTwistInput = 0.0f;
    if (!editor) UI_Obj_ResetBoostRings(player);
    sw->secondStickShown = sw->inPenaltyZone = 0;
    sw->swingPower = 0.0f;
    sw->strengthBeforeAttributes = 0.0f;
    // A motion-controller swing never writes the mishit angle: start each shot from none, so no shot
    // loses power to an earlier swing's mishit.
    sw->mishitAngle = 0.0f;
    GSI_ResetBackswingAmount(player);
    SW_gSwingMgr.secondStick.inPenaltyZone = 0;
    SW_gSwingMgr.secondStick.fade = 1.0f;
    SW_gSwingMgr.secondStick.timer = 0.0f;
    GSI_SetClipRate(player, 1.0f);
    if (PLR_IsHumanPlayer(player)) rvlController.SwitchToState(FlickSwingController::Rest);
    // Chosen afresh for each shot, so a change of controller takes effect at the next swing. One
    // pointer serves all players: the last one set up decides which table is in use.
    SW_gfSwingImpactFunctions = PLR_IsUsingAnalogController(player) ? SW_gfSwingImpactFunctions_Analog
                                                                    : SW_gfSwingImpactFunctions_Wii;
}
