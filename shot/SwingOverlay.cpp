// The swing overlay: club pose, club trail and the swing's screen read-outs.
#include "shot/SwingOverlay.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "camera/CameraController.h"
#include "character/Character.h"
#include "character/CutSceneDB.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Quat.h"
#include "game/GOentry.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "graphics/DisplayStates.h"
#include "graphics/GoShaderObject.h"
#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/CustomSwing.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"
#include "hud/UIHud.h"
#include "hud/UISecondAnalogStick.h"
#include "hud/UI_Obj.h"

namespace {

// The pose and drawing steps make this test before they look up a golfer or swing record, so a
// player number outside 0 to 3 is turned away early.
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}

TCharacter* Golfer(PlayerNumber_t p) {
    return GetGamePlayer(p)->character;
}

// With no cut-scene manager there is nothing to hold the overlay back, so a null singleton counts
// as no cut-scene.
bool CutSceneHold() {
    const CutSceneDBManager* db = CutSceneDBManager::ms_Singleton;
    return db && db->InCutScene();
}

// The golfer's body state when the overlay applies to the player: a human whose golfer swings
// (backswing or follow-through) outside a cut-scene; 0 otherwise.
int32_t SwingingState(PlayerNumber_t p) {
    if (!ValidPlayer(p) || !PLR_IsHumanPlayer(p)) return 0;
    TCharacter* c = Golfer(p);
    if (!c || CutSceneHold()) return 0;
    const int32_t s = CharacterState_GetCurrentSKAState(c);
    return s == kCharAnimState_Swing || s == kCharAnimState_FollowThrough ? s : 0;
}

float ClipTime(const TCharacter* c) {
    return c->bodyTime.current;
}

// The world position (x, y, z, w) of a named bone from the skeleton's bone matrices; false when the
// skeleton has no such bone.
bool BonePoint(const TCharacter* c, int32_t id, float* out) {
    const TSkeleton* s = c ? c->skeleton : nullptr;
    if (!s || !s->matrices) return false;
    // The index is checked against both ends before it is used on the matrices. On failure out is
    // left unwritten, so callers must test the result before reading the point.
    const int32_t b = SKEL_BoneIndex(s, id);
    if (b < 0 || b >= s->numBones) return false;
    // Row 3 of a bone's matrix is its translation, which is why that row alone gives the position.
    for (int k = 0; k < 4; ++k) out[k] = s->matrices[b][3][k];
    return true;
}

float Distance4(const float* a, const float* b) {
    float sum = 0.0f;
    // The fourth component counts too; it adds nothing as long as both points carry the same w.
    for (int k = 0; k < 4; ++k) sum += (a[k] - b[k]) * (a[k] - b[k]);
    return std::sqrt(sum);
}

// Shifts the trail one entry older (the oldest falls off) and writes the newest entry.
void PushTrail(SW_sSwingData* sw, const float* head, const float* club) {
    // The source and destination overlap by all but one entry, so this has to be memmove. Moving
    // one entry fewer than the array holds drops the oldest without writing past the end.
    std::memmove(&sw->clubTrail[1], &sw->clubTrail[0], sizeof sw->clubTrail[0] * (kSwingTrailEntries - 1));
    std::memcpy(sw->clubTrail[0][0], head, sizeof(float) * 4);
    std::memcpy(sw->clubTrail[0][1], club, sizeof(float) * 4);
    sw->trailCount = std::min(sw->trailCount + 1, kSwingTrailEntries);
}

uint8_t Byte(float v) {
    return F2U8(v);
}

}  // namespace

// Turns either control scheme into one 0-255 style value. For motion, an error of a quarter of the
// mishit range gives 128 + 127 * 0.25 = 159.75. The result is not clamped, so a caller that needs
// a byte must limit it.
float SW_UISidewaysValue(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (SW_IsMotionScheme()) {
        float min = 0.0f, max = 0.0f;
        SW_vGetMinMaxControllerMishit(player, shot->shotType, min, max);
        const float error =
            SW_vGetContollerError(player, sw->subState == SW_STATE_DOWNSWING ? 0 : numSamples);
        if (max - min == 0.0f) {
            Diag_Printf("swing overlay: player %d's mishit range is empty; the sideways value is centred",
                        player);
            return 128.0f;
        }
        return 128.0f + 127.0f * error / (max - min);
    }
    const Controller_StickInfo* s = Input_sGetStickInfo(shot->controller);
    if (!s) return 128.0f;
    return static_cast<float>(sw->stickChoice == 0 ? s->subX : s->mainX);
}

// Measures the stick's offset against the travel available on its own side, so both sides reach
// the full scale at their end stop. With rest 128, x 64 gives 64 / 128, half the scale, and x
// 191.5 gives 63.5 / 127, also half.
float SW_UIBackswingIntensity(float x, int32_t restX, float scale) {
    const float rest = static_cast<float>(restX);
    const float room = x < rest ? rest : 255.0f - rest;
    if (room == 0.0f) {
        // With rest at 255 the stick may simply be at rest, which is a plain 0; the message is
        // kept for a value that lies off rest on the side without room.
        if (x != rest)
            Diag_Printf("swing overlay: no room beside the stick's rest x %d; the trail intensity is 0",
                        restX);
        return 0.0f;
    }
    return scale * std::fabs(x - rest) / room;
}

float SW_UITwistWeight(int32_t animState, float t, float start, float top, float impact) {
    if (animState == kCharAnimState_Swing) {
        if (top - start == 0.0f) {
            Diag_Printf(
                "swing overlay: the swing clip has no span from start to top; the club twist is full");
            return 1.0f;
        }
        const float f = (t - start) / (top - start);
        return f * f;
    }
    if (animState == kCharAnimState_FollowThrough) {
        if (impact - top == 0.0f) {
            Diag_Printf(
                "swing overlay: the swing clip has no span from top to impact; the club twist is off");
            return 0.0f;
        }
        const float f = (t - top) / (impact - top);
        // Past impact f exceeds 1 and the difference goes negative; the clamp holds the twist at 0
        // for the rest of the clip.
        return std::clamp(1.0f - f * f, 0.0f, 1.0f);
    }
    return 0.0f;
}

void SW_vUIAdjustClub(TCharacter* character, SW_sSwingData* sw, int value) {
    if (!character || !sw) return;
    const int32_t state = CharacterState_GetCurrentSKAState(character);
    const float w =
        SW_UITwistWeight(state, ClipTime(character), sw->swingStart, sw->swingTop, sw->impactTime);
    // Maps the byte to -0.5 to 0.5. The centre byte 128 comes out at about 0.002, not exactly 0.
    const float v = static_cast<float>(value) / 255.0f - 0.5f;
    sw->clubTwistInput = v;
    const float d = v - sw->clubTwist;
    // Eases toward the target instead of jumping, by between a sixth and a third of the gap per
    // call. From 0 toward 0.5 the first step is 0.5 * 0.5 / 3, about 0.083. The step depends on
    // the number of calls, not on elapsed time, so calling this twice in a frame speeds up the
    // twist.
    sw->clubTwist += d * std::clamp(std::fabs(d), 0.5f, 1.0f) / 3.0f;
    float angle = 0.75f * w * sw->clubTwist;
    // A left-handed golfer is mirrored, so the same sideways error has to turn the club the other
    // way.
    if (character->leftHanded) angle = -angle;
    TIKSkeletonS* ik = character->skeleton ? character->skeleton->ik : nullptr;
    // Tested only after the easing, so the stored twist keeps following the stick even for a
    // skeleton without IK.
    if (!ik) return;
    float q[4];
    Quat_EulerAngles(0.0f, angle, 0.0f, q);
    // Below full IK weight the turn is blended from no rotation, so the correction fades together
    // with the IK instead of staying at full strength.
    if (ik->ikWeight < 1.0f) {
        float identity[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        Quat_Slerp(identity, q, ik->ikWeight);
    }
    std::memcpy(ik->clavCorrection, q, sizeof q);
}

// Poses the club for this frame and sets the colour and intensity that the trail drawing reads
// later. The backswing follows the live sideways value, while the follow-through works from the
// stick position kept at the top and from the time since impact.
void SW_vUIUpdateIK(PlayerNumber_t player) {
    const int32_t state = SwingingState(player);
    if (!state) return;
    TCharacter* c = Golfer(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    const SW_sSwingMgr& m = SW_gSwingMgr;
    const bool putt = GetGamePlayerCoreShotInfo(player)->shotType == 0;
    float x = SW_UISidewaysValue(player);
    if (state == kCharAnimState_Swing) {
        // Scales a putt's offset about the centre, leaving 128 fixed: with a scale of 0.5, 188
        // becomes 158.
        if (putt) x = 128.0f + (x - 128.0f) * m.puttTrailXScale;
        // The colour depends on which side of rest the stick lies, with rest itself counted on the
        // upper side. A null colour leaves the previous one in place.
        if (const float* colour = GLOBALS_GetSwingAidColor(x >= static_cast<float>(sw->restX) ? 1 : 0))
            std::copy(colour, colour + 3, sw->swingAidColour);
        sw->trailIntensity = SW_UIBackswingIntensity(x, sw->restX, m.backswingIntensityScale);
        // Only putts twist the club on the way back. The clamp is needed because the scaled value
        // can leave the 0 to 255 range that the twist expects.
        if (putt) SW_vUIAdjustClub(c, sw, std::clamp(F2I32(x), 0, 255));
        CrAS_AdjustBackSwing(player);
        return;
    }
    std::copy(m.followThroughColour, m.followThroughColour + 3, sw->swingAidColour);
    const float t = ClipTime(c);
    // Negative before impact. The trail holds full intensity until then and fades over one unit of
    // clip time: 0.25 after impact leaves 0.75 of it.
    const float sinceImpact = t - sw->impactTime;
    if (sinceImpact < 0.0f)
        sw->trailIntensity = m.followThroughIntensity;
    else if (sinceImpact <= 1.0f)
        sw->trailIntensity = m.followThroughIntensity * (1.0f - sinceImpact);
    else
        sw->trailIntensity = 0.0f;
    // Uses the stick recorded at the top, so moving the stick during the downswing does not change
    // the twist being shown.
    SW_vUIAdjustClub(c, sw, sw->topStickX);
    if (t < sw->impactTime)
        CrAS_AdjustForwardSwing(player);
    else
        CrAS_AdjustFollowThrough(player);
}

void SW_vUIUpdateBlurBuffer(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    TCharacter* c = Golfer(player);
    float head[4], club[4];
    // Both bones must be found before the trail is touched; otherwise an entry could pair a fresh
    // head with an unset club point.
    if (!BonePoint(c, IG_driver_head, head) || !BonePoint(c, IG_driver, club)) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    // The count guards the reads of entry 0 and bounds the drawing loop, so it is brought into
    // range before use.
    sw->trailCount = std::clamp(sw->trailCount, 0, kSwingTrailEntries);
    if (sw->trailCount > 0 && Distance4(head, sw->clubTrail[0][0]) > kSwingTrailJump) {
        // A fast frame: fill the gap from the newest entry with evenly spaced heads, each keeping the
        // current head-to-club offset, so the trail stays one unbroken ribbon.
        float from[4], offset[4];
        // Copied out first because every PushTrail below replaces entry 0, which would move the
        // starting point during the fill.
        std::memcpy(from, sw->clubTrail[0][0], sizeof from);
        for (int k = 0; k < 4; ++k) offset[k] = club[k] - head[k];
        // The fractions run 0.2, 0.4, 0.6, 0.8 and 1.0. The old newest entry is therefore not
        // repeated, and the last one pushed is the current head, so no further push is needed.
        for (int32_t i = 1; i <= kSwingTrailFill; ++i) {
            const float f = static_cast<float>(i) / static_cast<float>(kSwingTrailFill);
            float h[4], s[4];
            for (int k = 0; k < 4; ++k) {
                h[k] = from[k] + (head[k] - from[k]) * f;
                s[k] = h[k] + offset[k];
            }
            PushTrail(sw, h, s);
        }
        return;
    }
    PushTrail(sw, head, club);
}

void SW_vUIRender3D(PlayerNumber_t player) {
    const int32_t state = SwingingState(player);
    if (!state) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    const int32_t count = std::min(sw->trailCount, kSwingTrailEntries);
    // A fan needs its centre and at least two rim points to form a triangle.
    if (count < 2 || GLOBALS_GetVisualAidVal(1) == 2) return;
    const int32_t view = GetGamePlayer(player)->viewIndex;
    if (view < 0 || view > 1) {
        Diag_Printf("swing overlay: player %d's view %d has no trail buffers; no trail is drawn", player,
                    view);
        return;
    }
    SW_SwingTrailBuffers& b = SW_gSwingMgr.trail[view];
    // Each buffer must have room for count + 1 vertices, at most kSwingTrailEntries + 1: three
    // floats of position, two of texture coordinate and four colour bytes per vertex.
    if (!b.positions || !b.colours || !b.uvs) return;
    TCharacter* c = Golfer(player);
    float club[4];
    if (!BonePoint(c, IG_driver, club)) return;

    const float n = static_cast<float>(count);
    const float intensity = sw->trailIntensity;
    // The fan's centre: the club bone, a dim grey.
    std::copy(club, club + 3, b.positions);
    b.uvs[0] = b.uvs[1] = 1.0f;
    b.colours[0] = b.colours[1] = b.colours[2] = 128;
    // The centre gets the same alpha as the oldest rim point. With 16 entries and intensity 1,
    // both are 128 / 16 = 8, against 128 for the newest.
    b.colours[3] = Byte(128.0f * intensity / n);
    // The rim: every entry's club head, newest first, fading toward the oldest.
    for (int32_t i = 0; i < count; ++i) {
        float* p = b.positions + 3 * (i + 1);
        std::copy(sw->clubTrail[i][0], sw->clubTrail[i][0] + 3, p);
        // Runs from 0 up to (n - 1) / n and never reaches 1, so the oldest point is still faintly
        // visible.
        const float age = static_cast<float>(i) / n;
        b.uvs[2 * (i + 1)] = 0.0f;
        b.uvs[2 * (i + 1) + 1] = 1.0f - 0.2f * age;
        uint8_t* col = b.colours + 4 * (i + 1);
        for (int k = 0; k < 3; ++k) col[k] = Byte(sw->swingAidColour[k] * 255.0f);
        col[3] = Byte(128.0f * intensity * (1.0f - age));
    }
    uint16_t indices[kSwingTrailEntries + 1];
    for (int32_t i = 0; i <= count; ++i) indices[i] = static_cast<uint16_t>(i);
    SD_SRefreshPrimitive fan{1u, 0u, static_cast<uint16_t>(count + 1)};  // type 1: a triangle fan
    auto* object = static_cast<SD_SShaderObject_Dynamic*>(b.shaderObject);
    RC_SRenderCtx* ctx =
        RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    // The last early exit: beyond it the display states are altered and must be restored at the
    // end.
    if (!object || !object->spInterface || !ctx) return;

    // The trail's points are world positions: the scene's view and projection with no model transform.
    DS_SDisplayStates& ds = gDisplayStates;
    const DS_SDisplayStates saved = ds;
    std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
    for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
    // The identity flag must agree with the matrix just written, and both must be set before the
    // derived matrices are rebuilt and the model-view is read from them.
    ctx->bModelIsIdentity = 1;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    RC_vModelViewForGX(ctx, ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, ctx->ProjMtx, sizeof ds.ProjectionMtx);
    TX_STextureGroupTexture* texture = SW_gSwingMgr.textures[state == kCharAnimState_Swing ? 0 : 1];
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    // The fan is see-through, so it is tested against depth but does not write it; writing would
    // let it hide things drawn behind it later.
    ds.bZUpdate = 0;
    ds.eZFunc = GX_LEQUAL;
    // Without its texture the fan still shows in its vertex colours.
    ds.uiMaterialFlags = texture ? DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND : DS_MATERIAL_BLEND;
    ds.spTextureGroup = SW_gSwingMgr.textureGroup;
    ds.spTexture = texture;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiStateChanges |=
        DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_ZFUNC | DS_CHANGED_TEV | DS_CHANGED_MATRICES;
    DS_vFlushStateChanges();

    SD_SRefreshData_Prelit r{};
    r.uiCount = 1;
    r.uiVertexCount = static_cast<uint16_t>(count + 1);
    r.spPrimitives = &fan;
    r.pIndices = indices;
    r.pPositions = b.positions;
    r.pColours = b.colours;
    r.pTexCoords = b.uvs;
    // The refresh hands over this frame's vertices, so it has to come before the render.
    if (object->spInterface->Dynamic_Refresh) object->spInterface->Dynamic_Refresh(object, &r, 1);
    if (object->spInterface->Dynamic_Render) object->spInterface->Dynamic_Render(object);

    // Only the fields altered for this draw are put back. Copying the whole saved record would
    // also bring back its old change flags.
    ds.eBlendMode = saved.eBlendMode;
    ds.eBlendSrc = saved.eBlendSrc;
    ds.eBlendDst = saved.eBlendDst;
    ds.bZUpdate = saved.bZUpdate;
    ds.eZFunc = saved.eZFunc;
    ds.uiMaterialFlags = saved.uiMaterialFlags;
    ds.spTextureGroup = saved.spTextureGroup;
    ds.spTexture = saved.spTexture;
    std::memcpy(ds.PositionMtx, saved.PositionMtx, sizeof ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, saved.ProjectionMtx, sizeof ds.ProjectionMtx);
    // The restored values count as changes too: without raising the flags again, the flush could
    // leave the fan's blending and texture active for the next draw.
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiStateChanges |=
        DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_ZFUNC | DS_CHANGED_TEV | DS_CHANGED_MATRICES;
    DS_vFlushStateChanges();
}

void (*SW_gpBoostRender)(int32_t view) = &UI_Obj_RenderBoostUI;

void SW_vUIRender2D(PlayerNumber_t player) {
    // Comes before the tests below, so the risk feedback is drawn even when the rest of the swing
    // read-outs are hidden.
    gUIHud.RenderRiskFeedbackUI();
    if (!ValidPlayer(player)) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    const GolferState gs = GOLFERSTATE_GetCurrentState(player);
    const bool hidden =
        !Golfer(player) || gs == GSTATE_PRE_SHOT || gs == GSTATE_TRINITY_CUT_SCENE_NIS ||
        GOLFERSTATE_IsFlybyState(gs) || gg.replaying || gg.pauseWord != GLO_PAUSE_NONE ||
        GUI_IsCaddieTipWindowOpen() || (sw->subState == SW_STATE_IDLE && !sw->secondStickShown) ||
        CameraController_bDontClearFrameBuffer() || PLR_IsAIPlayer(player) || PLR_IsOnlinePlayer(player);
    if (hidden) {
        gUISecondAnalogStick.HideSecondAnalogStick();
        return;
    }
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const bool putt = shot->shotType == 0;
    const int32_t sub = sw->subState;
    // A range test, which relies on the sub-states from backswing to through-swing being numbered
    // in one unbroken run.
    const bool underWay = sub >= SW_STATE_BACKSWING && sub <= SW_STATE_THROUGHSWING;
    if ((gUIHud.IsTappaSpinnaBallVisible() && underWay) ||
        (sub == SW_STATE_IDLE && putt && sw->secondStickShown) ||
        (sub == SW_STATE_POSTSWING && !putt && sw->boostDisplay))
        SW_gpBoostRender(player);
    if (sub == SW_STATE_POSTSWING) {
        // Only x and z are used, so this is distance over the ground and height is ignored:
        // offsets of 30 and 40 give 50.
        const float dx = shot->ball.position[0] - shot->startPosition[0];
        const float dz = shot->ball.position[2] - shot->startPosition[2];
        gUIHud.RenderPostSwingFeedbackUI(std::sqrt(dx * dx + dz * dz));
    }
    if (underWay && !putt && gUIHud.IsSecondAnalogStickVisible() && PLR_IsHumanPlayer(player)) {
        // The overlay places its dot as fractions of its box; its rings keep the widths it was given.
        const int32_t x = (GetGamePlayer(player)->stickOption != 0) ? 255 - sw->secondStickX : sw->secondStickX;
        UISecondAnalogStick& overlay = gUISecondAnalogStick;
        // Stick bytes become fractions of the box: 51 gives 0.2, or 0.8 when the stick option
        // mirrors it to 204.
        overlay.ShowSecondAnalogStick(static_cast<float>(x) / 255.0f, static_cast<float>(sw->secondStickY) / 255.0f,
                                      overlay.mA, overlay.mB);
    } else {
        gUISecondAnalogStick.HideSecondAnalogStick();
    }
}

void SW_vSetDisplayBoostUI(PlayerNumber_t player, unsigned char show) {
    if (!ValidPlayer(player)) return;
    // SW_vUIRender2D reads this only after the swing, for shots other than putts.
    SW_GetSwingData(player)->boostDisplay = show;
}
