// Golf-ball drawing: the ball table, which ball is drawn, rolling, sinking, the minimum size, the lighting
// tinted by the player's ball colours, and the "BALL" texture copy onto the players' placeholders.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <strings.h>

#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "core/Quat.h"
#include "core/UStream.h"
#include "core/mat44flt.h"
#include "course/BallShadow.h"
#include "course/DynObj.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRendererInternal.h"
#include "game/GameManager.h"
#include "anim/Skeleton.h"
#include "camera/CameraController.h"
#include "camera/CameraWorld.h"
#include "character/Character.h"
#include "character/CutSceneDB.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "hud/UIShotSelect.h"
#include "modes/GameModeAlternateShot.h"
#include "golferstate/BreakLine.h"
#include "graphics/DisplayStates.h"
#include "graphics/Fog.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"

// Rows 0 to 74: logo balls, "Logo", a four-letter maker code and a two-digit model code.
const char gDynObj_BallTexNames[kDynObjNumBallRows][18] = {
    "LogoAlfa01", "LogoAlfa02", "LogoAlfa03", "LogoAlfa04", "LogoAlfa05", "LogoAlfa06", "LogoAlfa07",
    "LogoAlfa08", "LogoAlfa09", "LogoAlfa10", "LogoAlfa11", "LogoAlfa12", "LogoAlfa13", "LogoAlfa14",
    "LogoAlfa15", "LogoBrav01", "LogoBrav02", "LogoBrav03", "LogoBrav04", "LogoBrav05", "LogoBrav06",
    "LogoBrav07", "LogoBrav08", "LogoBrav09", "LogoBrav10", "LogoBrav11", "LogoBrav12", "LogoBrav13",
    "LogoBrav14", "LogoBrav15", "LogoCirc01", "LogoCirc02", "LogoCirc03", "LogoCirc04", "LogoCirc05",
    "LogoCirc06", "LogoCirc07", "LogoCirc08", "LogoCirc09", "LogoCirc10", "LogoCirc11", "LogoCirc12",
    "LogoCirc13", "LogoCirc14", "LogoCirc15", "LogoDelt01", "LogoDelt02", "LogoDelt03", "LogoDelt04",
    "LogoDelt05", "LogoDelt06", "LogoDelt07", "LogoDelt08", "LogoDelt09", "LogoDelt10", "LogoDelt11",
    "LogoDelt12", "LogoDelt13", "LogoDelt14", "LogoDelt15", "LogoEcho01", "LogoEcho02", "LogoEcho03",
    "LogoEcho04", "LogoEcho05", "LogoEcho06", "LogoEcho07", "LogoEcho08", "LogoEcho09", "LogoEcho10",
    "LogoEcho11", "LogoEcho12", "LogoEcho13", "LogoEcho14", "LogoEcho15", "EraBrambleAll", "EraCrissCross",
    "EraHexagon", "EraSquare", "EraStichedBrn", "EraTourCross", "EraStichedWt",
};
// Indexed by player, 0 to 3. DynObj_LoadBallTexfromStream looks these ids up among the resident
// textures to find the one it overwrites.
const char gDynObj_BallTexPlaceHolderNames[4][13] = {"BallLogoP0", "BallLogoP1", "BallLogoP2", "BallLogoP3"};
// Applied to the drawn matrix and also to the radius that DynObj_GetBallPixels measures, so the
// minimum-size correction takes it into account.
float ballScale = 1.0f;

namespace {

// Null when there is no manager or no current environment; each caller has to test for that.
LI_SLightingEnvironment* Lights() {
    LF_SLightFogEnv* env = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
    return env ? &env->sLighting : nullptr;
}

// Returns a pointer into the light itself, so a write through it changes the live light. Ambient
// lights keep their colour in a different member from the rest, hence the test on the type.
float* ColourOf(LI_SLight* l) { return l->eType == LI_LIGHT_AMBIENT ? l->sAmbient.Colour : l->sDirectional.Colour; }

void RefreshFog() { FG_vUpdateInternalFogEnvironmentParametersForRenderCtx(ter_render::Ctx()); }

// Stores the colour times w in the first three components and w itself in the fourth: a channel of
// 1.0 with w = 0.5 is stored as 0.5. A light the environment lacks is skipped quietly. There is no
// check for a negative i, so callers must pass 0 or more.
void SetLight(int i, const float c[3], float w) {
    LI_SLightingEnvironment* env = Lights();
    if (!env || i >= env->iNumLights || i >= LI_MAX_ENV_LIGHTS || !env->aspLights[i]) return;
    float* col = ColourOf(env->aspLights[i]);
    for (int k = 0; k < 3; ++k) col[k] = c[k] * w;
    col[3] = w;
}

// Chooses the model that stands for the ball's size. Index -1 (no logo) takes the ordinary body,
// like the logo rows.
TObjectS* BodyModel(int32_t index) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m) return nullptr;
    if (index >= kDynObjFirstEraRow) return m->eraBall[DynObj_GetEraGolfBallId(index)];
    return m->ballPartB;
}

// The fourth value of the element's sphere is taken as the radius. A missing model or detail
// element gives 0.
float ModelRadius(TObjectS* o) {
    if (!o || !o->spObject3D || !o->spObject3D->spDetailElements[0]) return 0.0f;
    float s[4];
    OL_vGetElementSphere(o->spObject3D->spDetailElements[0], s);
    return s[3];
}

// Copies the levels of `from` over `to`; false when the placeholder has no room for them.
bool CopyLevels(TX_STextureGroup* fromGroup, TX_STextureGroupTexture* from, TX_STextureGroup* toGroup,
                TX_STextureGroupTexture* to) {
    // The texels are copied raw, without conversion, so format and size must match exactly. The
    // placeholder may have more levels than the source but not fewer.
    if (from->format != to->format || from->width.get() != to->width.get() ||
        from->height.get() != to->height.get() || from->mipCount > to->mipCount || from->mipCount < 1 ||
        from->mipCount > 4 || !fromGroup->texelData || !toGroup->texelData)
        return false;
    for (int l = 0; l < from->mipCount; ++l) {
        // Each level halves the size but never drops below 1 texel: a width of 64 gives 64, 32,
        // 16, 8. The mipmap argument is GX_FALSE, so the size returned covers this one level.
        const uint32_t bytes = GXGetTexBufferSize(uint16_t(std::max(1, from->width.get() >> l)),
                                                  uint16_t(std::max(1, from->height.get() >> l)),
                                                  uint32_t(uint8_t(from->format)), GX_FALSE, 0);
        const uint32_t src = from->mips[l].offset.get(), dst = to->mips[l].offset.get();
        // The sum is made in 64 bits so that a large offset cannot wrap past the limit. A
        // texelSize of 0 turns the check off.
        if (fromGroup->texelSize && uint64_t(src) + bytes > fromGroup->texelSize) return false;
        if (toGroup->texelSize && uint64_t(dst) + bytes > toGroup->texelSize) return false;
        std::memcpy(toGroup->texelData + dst, fromGroup->texelData + src, bytes);
        // The copy goes through the processor's data cache, while the graphics processor reads
        // main memory; without the flush it could still read the old texels.
        DCFlushRange(toGroup->texelData + dst, bytes);
    }
    return true;
}

// What the ball drawing reads of a player: the shot record's ball and club, the golfer state, the
// character and the practice flags (bit 0 practice, bits 0 and 1 the putt preview running).
struct BallOwner {
    // Points into the player's own record and is not owned here. Null means there is no such
    // player, and callers use it as their validity test.
    const PhysicsBall_t* ball = nullptr;
    int32_t club = 0;
    int32_t state = -1;
    TCharacter* character = nullptr;
    uint32_t practice = 0;
};

// Gathers the player's data afresh on each call. A player outside 0 to 3, or a missing manager or
// player, gives the defaults: no ball, state -1, no practice flags.
BallOwner Owner(int32_t player) {
    BallOwner o;
    GamePlayer* gp = player >= 0 && player < 4 && GamePlayerMgr() ? GetGamePlayer(player) : nullptr;
    if (!gp) return o;
    o.ball = &gp->shot.ball;
    o.club = gp->shot.club;
    o.state = GOLFERSTATE_GetCurrentState(player);
    o.character = gp->character;
    o.practice = CamWorld_PracticeFlags(player);
    return o;
}

// Practice mode without the putt preview: the ball is left to the practice display.
bool PracticeHidesBall(const BallOwner& o) { return (o.practice & 3u) == 1u; }

// Alternate shot while a choice is shown: the waiting player whose team mate is not waiting.
bool AltShotChoiceHides(int32_t player, const BallOwner& o) {
    const GameManager* gm = GameMgr();
    if (!gm || gm->DEPRECATED_GetGameModeID() != 21 || o.state != 20 || !(gUIShotSelect.mDone & 1)) return false;
    // The partner index is checked before its state is asked for, so a player without a partner is
    // not hidden here.
    const PlayerNumber_t mate = GameModeAlternateShot::GetPartnerIndex(player);
    return mate >= 0 && mate < 4 && GOLFERSTATE_GetCurrentState(mate) != 20;
}

bool InCutScene() {
    CutSceneDBManager* db = CutSceneDBManager::ms_Singleton;
    return db && db->InCutScene();
}

}  // namespace

// ---- table --------------------------------------------------------------------------------------------

int32_t DynObj_GetGolfBallLogoIndex(const char* name) {
    // Compares without regard to case and returns the row number, or -1 for a null or unknown
    // name.
    if (!name) return -1;
    for (int32_t i = 0; i < kDynObjNumBallRows; ++i)
        if (strcasecmp(gDynObj_BallTexNames[i], name) == 0) return i;
    return -1;
}

const char* DynObj_GetGolfBallLogoTextureName(int32_t index) {
    return index >= 0 && index < kDynObjNumBallRows ? gDynObj_BallTexNames[index] : nullptr;
}

// Turns a table row into an index into eraBall. Row 81, the white stitched ball, has no model slot
// of its own: it shares slot 4 with the brown stitched ball of row 79.
int32_t DynObj_GetEraGolfBallId(int32_t index) { return index == 81 ? 4 : index - kDynObjFirstEraRow; }

bool DynObj_IsEraGolfBallTexture(int32_t index) { return index > 74; }

// Gives a row of the ball table, or -1 for no logo.
int32_t DynObj_GetPlayerBallIndex(int32_t player) {
    if (player < 0 || player >= 4) return -1;
    // The style record keeps the index as a signed byte.
    const int32_t v = int8_t(gg.characterStyle[player].ballKind);
    // Row 81 is the last in the table. Anything outside -1 to 81 becomes -1, so callers need only
    // test for a negative value before indexing the names.
    return v < -1 || v > 81 ? -1 : v;
}

bool DynObj_IsPlayerUsingEraGolfBall(int32_t player) { return DynObj_GetPlayerBallIndex(player) > 74; }

// ---- which ball, how big, how deep -------------------------------------------------------------------------

bool DynObj_bDrawBall(PlayerNumber_t player) {
    // The tests below each hide the ball on their own, and the first that applies ends the
    // function. DynObj_DrawGolfBalls clears the shadow flag before calling, so a ball hidden here
    // loses its shadow too.
    if (player < 0 || player >= 4) return false;
    const BallOwner o = Owner(player);
    if (!o.ball) return false;
    const PhysicsBall_t& b = *o.ball;
    if (b.flags & 0x4000) return false;
    // For this lie the ground material decides. Its index is checked against the material count
    // before it is used for the lookup.
    if (b.lie == 16) {
        if (b.currentMaterial < 0 || b.currentMaterial >= MaterialTypes::getNumMaterials()) return false;
        const uint32_t lie = MaterialTypes::getLieID(b.currentMaterial);
        // Over a material of lie 7 the ball stays visible only while club 25 is selected.
        if (lie == 7 && o.club != 25) return false;
        if (lie == 15 || lie == 16 || b.altitude > 0.5f) return false;
    }
    // While the shot-select screen shows its choice, the balls of waiting players on the green and of
    // the waiting partner are hidden.
    if ((b.lie == 0 || b.lie == 9 || b.lie == 12) && o.state == 20 && (gUIShotSelect.mDone & 1)) return false;
    // The test above covers only lies 0, 9 and 12; this one hides the waiting partner's ball
    // whatever its lie.
    if (AltShotChoiceHides(player, o)) return false;
    // The golfer the camera hides while lifting the ball out of the cup takes the ball with him.
    if (o.state == 19 && CameraController_GetClippedGolfer() == player) return false;
    // The ball in the golfer's hand is drawn by the character. Nothing sets a hand-off time, so the
    // carried ball is only hidden during a cut scene whose clip leaves the hand still.
    if (o.character && InCutScene() && !o.character->IsBoneAnimating(IG_Golfball)) return false;
    return true;
}

// Returns how far the ball is lowered into the ground for a lie. Lie 8 gives 0.6 * 2 * 0.84 / 36 =
// 0.028, lie 1 gives 0.0014, and a lie not listed gives 0.
float DynObj_SinkDepth(int32_t lie) {
    float f = 0.0f;
    switch (lie) {
    case 1: f = 0.03f; break;
    case 3: f = 0.15f; break;
    case 4: f = 0.25f; break;
    case 5: f = 0.4f; break;
    case 6: f = 0.18f; break;
    case 7: f = 0.35f; break;
    case 8: f = 0.6f; break;
    default: break;
    }
    return f * 2.0f * 0.84f / 36.0f;
}

float DynObj_MinimumSizeScale(float pixels) {
    const float p = std::max(pixels, 0.01f);
    return p < 1.5f ? 1.0f + 0.7f * (1.5f / p - 1.0f) : 1.0f;
}

// Measures the ball's height on screen by projecting its lowest and highest points and taking the
// distance between them. Returns 0 without a camera, for a bad player number or without a ball.
float DynObj_GetBallPixels(int32_t player) {
    RC_SRenderCtx* ctx = ter_render::Ctx();
    if (!ctx || !ctx->spCamera || player < 0 || player >= 4) return 0.0f;
    const float r = ModelRadius(BodyModel(DynObj_GetPlayerBallIndex(player))) * ballScale;
    const BallOwner o = Owner(player);
    if (!o.ball) return 0.0f;
    const float* p = o.ball->position;
    const float(*v)[4] = ctx->spCamera->ViewMtx;
    float c[3];
    // Points are row vectors here: they multiply the matrix from the left and the translation sits
    // in row 3. The projection below follows the same convention.
    for (int k = 0; k < 3; ++k) c[k] = p[0] * v[0][k] + p[1] * v[1][k] + p[2] * v[2][k] + v[3][k];
    float screen[2][2];
    for (int e = 0; e < 2; ++e) {
        // The two points lie one radius below and above the centre along the camera's own vertical
        // axis, so the ball's rotation has no effect on the result.
        const float q[4] = {c[0], c[1] + (e ? r : -r), c[2], 1.0f};
        float o[4];
        for (int k = 0; k < 4; ++k)
            o[k] = q[0] * ctx->ProjMtx[0][k] + q[1] * ctx->ProjMtx[1][k] + q[2] * ctx->ProjMtx[2][k] + ctx->ProjMtx[3][k];
        // The loop reads o[3] again for each element and reaches it last, so the other three are
        // divided by the original value. Changing the order of the division would break this.
        if (o[3] != 0.0f)
            for (float& x : o) x /= o[3] == 0.0f ? 1.0f : o[3];
        // Maps -1 to 1 onto 0 to 512 across and 0 to 496 down. Only differences are used
        // afterwards, so a vertical gap of 0.01 counts as 2.48 pixels.
        screen[e][0] = 256.0f * (1.0f + o[0]);
        screen[e][1] = 248.0f * (1.0f + o[1]);
    }
    const float dx = screen[1][0] - screen[0][0], dy = screen[1][1] - screen[0][1];
    return std::sqrt(dx * dx + dy * dy);
}

// ---- lighting ---------------------------------------------------------------------------------------------

void DynObj_PushLightingColor() {
    LI_SLightingEnvironment* env = Lights();
    if (env)
        for (int i = 0; i < 5 && i < env->iNumLights && i < LI_MAX_ENV_LIGHTS; ++i)
            if (env->aspLights[i])
                for (int k = 0; k < 4; ++k) sLightData.colours[i][k] = ColourOf(env->aspLights[i])[k] * 2.0f;
    sLightData.captured = 1;
}

// Writes the saved colours back, including the fourth component that SetLight overwrote. Clearing
// the captured mark keeps a second pop from writing the same colours again.
void DynObj_PopLightingColor() {
    LI_SLightingEnvironment* env = Lights();
    if (env && sLightData.captured)
        for (int i = 0; i < 5 && i < env->iNumLights && i < LI_MAX_ENV_LIGHTS; ++i)
            if (env->aspLights[i])
                for (int k = 0; k < 4; ++k) ColourOf(env->aspLights[i])[k] = sLightData.colours[i][k] * 0.5f;
    RefreshFog();
    sLightData.captured = 0;
}

// Tints the lights with a colour given as 0 to 255 per channel. It reads the saved colours, so
// DynObj_PushLightingColor has to come first.
void DynObj_ApplyLightingColor(float* rgb, uint8_t flag) {
    if (!rgb) return;
    float c[3];
    for (int k = 0; k < 3; ++k) c[k] = std::clamp(rgb[k] / 255.0f, 0.0f, 1.0f);
    for (int i = 1; i <= 3; ++i) SetLight(i, c, 0.5f);
    float l0[3];
    // Light 0 keeps part of the course's own light by averaging the tint with its saved colour. A
    // tint of 1.0 and a saved 0.6 give 0.8, stored as 0.4.
    for (int k = 0; k < 3; ++k) l0[k] = (c[k] + sLightData.colours[0][k]) * 0.5f;
    SetLight(0, l0, 0.5f);
    // The saved colour is doubled, so the weight of 0.5 puts light 4 back to its captured colour,
    // not to the tint.
    if (flag) SetLight(4, sLightData.colours[4], 0.5f);
    RefreshFog();
}

// With the flag set this is the ordinary tint. Without it, the five lights take the colour at
// falling weights and the saved colours are not read, so no push is needed.
void DynObj_ApplyLightingColorForBalls_FE(float* rgb, uint8_t flag) {
    if (flag) {
        DynObj_ApplyLightingColor(rgb, flag);
        return;
    }
    if (!rgb) return;
    const float w[5] = {1.3f, 0.8f, 0.4f, 0.2f, 0.1f};
    for (int i = 0; i < 5; ++i) {
        float c[3];
        // The weight is applied after the clamp, so light 0 may exceed 1 before SetLight halves
        // it: a channel of 255 is stored as 0.65 in light 0 and 0.05 in light 4.
        for (int k = 0; k < 3; ++k) c[k] = std::clamp(rgb[k] / 255.0f, 0.0f, 1.0f) * w[i];
        SetLight(i, c, 0.5f);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------------

void DynObj_DrawGolfBalls(uint8_t* shadowFlags) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m) return;
    ter_render::SetAlphaTest(false, 255);
    DS_vFlushStateChanges();
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const BallOwner owned = Owner(p);
        // Leaving here does not touch the player's shadow flag, so the caller must hand in a
        // zeroed array.
        if (!owned.ball || PracticeHidesBall(owned)) continue;
        const PhysicsBall_t& b = *owned.ball;
        const int32_t index = DynObj_GetPlayerBallIndex(p);
        TObjectS* models[3] = {};
        int32_t n = 0;
        // An era ball is one whole model. Any other ball is built from two body parts, with the
        // player's logo model added when a logo is chosen.
        const bool era = index >= kDynObjFirstEraRow;
        if (era) {
            models[n++] = m->eraBall[DynObj_GetEraGolfBallId(index)];
        } else {
            models[n++] = m->ballPartA;
            models[n++] = m->ballPartB;
            if (index >= 0) models[n++] = m->playerLogo[p];
        }
        if (shadowFlags) shadowFlags[p] = 0;
        if (!DynObj_bDrawBall(p)) continue;
        // The ball keeps its player's stored rotation; a moving ball turns it on by its spin.
        GamePlayer* owner = GetGamePlayer(p);
        float stored[4] = {0.0f, 0.0f, 0.0f, 1.0f};
        if (owner) owner->GetBallRotation(stored);
        // In motion states 0, 1 and 6 the ball keeps the rotation it has.
        if (b.motionState != 0 && b.motionState != 1 && b.motionState != 6) {
            // The spin is scaled by the length of the frame: a frameTime of 1/60 gives a factor of
            // 1, and 1/30 gives 2, so the rolling speed does not depend on the frame rate.
            float v[4] = {b.spin[0] * 60.0f * gg.frameTime, b.spin[1] * 60.0f * gg.frameTime,
                          b.spin[2] * 60.0f * gg.frameTime, 0.0f};
            float q[4], out[4];
            Quat_BuildFromVector(v, q);
            Quat_Multiply(stored, q, out);
            std::memcpy(stored, out, sizeof stored);
            // Stored back so that the turning adds up from frame to frame.
            if (owner) owner->SetBallRotation(stored);
        }
        float rot[4][4];
        Quat_QuatToMatrix(stored, rot);
        float lower = 0.0f;
        // A ball in motion state 2, or one with no material under it, is not lowered.
        if (b.motionState != 2 && b.currentMaterial >= 0) lower = DynObj_SinkDepth(b.lie);
        // Worked out once per player from the body model, so that body and logo grow by the same
        // factor and stay together.
        const float size = DynObj_MinimumSizeScale(DynObj_GetBallPixels(p));
        for (int32_t k = 0; k < n; ++k) {
            TObjectS* o = models[k];
            if (!o) continue;
            // The body parts are shared by all players, so their matrices are written afresh for
            // each ball before it is added.
            for (int r = 0; r < 3; ++r)
                for (int c = 0; c < 3; ++c) o->WorldMtx[r][c] = rot[r][c] * ballScale * size;
            o->WorldMtx[3][0] = b.position[0];
            o->WorldMtx[3][1] = b.position[1] - lower;
            o->WorldMtx[3][2] = b.position[2];
            o->WorldMtx[3][3] = 1.0f;
        }
        // A ball in the golfer's hand (before the shot, or lifted out of the cup) casts no shadow.
        const TCharacter* c = owned.character;
        const bool held = (owned.state == 1 && c && c->preShotBallHeld) || (owned.state == 19 && c && c->removeBallHeld) ||
                          AltShotChoiceHides(p, owned);
        if (shadowFlags) shadowFlags[p] = held ? 0 : 1;
        // Each ball has its own push and pop, so the next player's tint starts from the course's
        // lights and not from this ball's colours.
        DynObj_PushLightingColor();
        if (era) {
            DynObj_ApplyLightingColor(m->white, 0);
            if (models[0]) Object_vAddObjectToDisplayList(models[0]);
        } else {
            // Each body part is added twice, the second time after a half turn, so two models
            // cover four coloured areas. Part 0 uses colours 0 and 3, part 1 uses colours 1 and 2.
            for (int k = 0; k < 2; ++k) {
                TObjectS* o = models[k];
                if (!o) continue;
                DynObj_ApplyLightingColor(m->ballColour[p][k], 0);
                Object_vAddObjectToDisplayList(o);
                float half[4][4], turned[4][4];
                mat44flt_EulerAngles(3.1415927f, 0.0f, 0.0f, half);
                std::memcpy(turned, o->WorldMtx, sizeof turned);
                // The half turn comes first in the product, so it acts in the model's own space
                // before the ball's rotation. Only the 3 by 3 part is rewritten, which leaves the
                // position alone.
                for (int r = 0; r < 3; ++r)
                    for (int c = 0; c < 3; ++c)
                        o->WorldMtx[r][c] = half[r][0] * turned[0][c] + half[r][1] * turned[1][c] + half[r][2] * turned[2][c];
                DynObj_ApplyLightingColor(m->ballColour[p][3 - k], 0);
                Object_vAddObjectToDisplayList(o);
                std::memcpy(o->WorldMtx, turned, sizeof turned);
            }
            // The logo is added after the body parts and lit with white, so the ball colours do
            // not tint it.
            if (n == 3 && models[2]) {
                DynObj_ApplyLightingColor(m->white, 0);
                Object_vAddObjectToDisplayList(models[2]);
            }
        }
        DynObj_PopLightingColor();
    }
    ter_render::SetAlphaTest(true, 255);
    DS_vFlushStateChanges();
}

void DynObj_DrawBallShadows(uint8_t* shadowFlags) {
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const BallOwner o = Owner(p);
        if (!o.ball) continue;
        // Bits 0 and 1 together mean the putt preview is running. This stands before the shadow
        // test, so the line is drawn even for a ball that casts no shadow. It needs at least two
        // points.
        if ((o.practice & 3u) == 3u && numPracticePuttPoints > 1) RenderBreakLine(&puttPreviewData, BREAKLINE_PRACTICE);
        if (!shadowFlags || !shadowFlags[p] || PracticeHidesBall(o)) continue;
        float pos[4];
        std::memcpy(pos, o.ball->position, sizeof pos);
        BS_vRender(pos, p, o.ball->groundHeight);
    }
}

void DynObj_RenderBalls(int32_t view) {
    // In mode 28, or without a render context, nothing is drawn.
    if (gg.mode == 28 || !ter_render::Ctx()) return;
    // Must start at zero, because DynObj_DrawGolfBalls skips some players without writing their
    // entry.
    uint8_t flags[4] = {};
    DynObj_DrawGolfBalls(flags);
    ter_render::SetWorldMatrix(nullptr);
    DS_vFlushStateChanges();
    // The balls themselves are already drawn; only the markers, the shadows and the practice line
    // are left out.
    if (gg.ballExtrasSuppressed) return;
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    const GameManager* gm = GameMgr();
    if (!gm || gm->DEPRECATED_GetGameModeID() != 17)
        for (int32_t p = 0; p < players; ++p) {
            const BallOwner o = Owner(p);
            // The marker is only for balls on lie 9 whose golfer is in state 20.
            if (!o.ball || o.ball->lie != 9 || o.state != 20 || AltShotChoiceHides(p, o)) continue;
            float pos[4];
            std::memcpy(pos, o.ball->position, sizeof pos);
            BFX_vRender(pos, p, o.ball->groundHeight);
        }
    const int32_t viewed = std::clamp(view, 0, 3);
    // The state of the viewed player's golfer decides for everyone: in state 10 no ball gets a
    // shadow.
    if (Owner(viewed).state != 10) DynObj_DrawBallShadows(flags);
}

// ---- "BALL" ---------------------------------------------------------------------------------------------------

void DynObj_LoadBallTexfromStream(TStreamData* data) {
    if (!data) return;
    TX_STextureGroup* group = TX_spDownloadData(Allocator::tempAlloc, data, nullptr, 0);
    if (!group) {
        Diag_Printf("dynamic objects: the \"BALL\" chunk holds no texture group; refused");
        gGolfAllocator.Free(data, 0);
        return;
    }
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const int32_t index = DynObj_GetPlayerBallIndex(p);
        if (index < 0) continue;
        HashString name, holder;
        name.Set(gDynObj_BallTexNames[index]);
        holder.Set(gDynObj_BallTexPlaceHolderNames[p]);
        const uint32_t from = TX_uiFindTextureIndexFromID(group, name);
        TX_STextureGroup* residentGroup = nullptr;
        TX_STextureGroupTexture* resident = nullptr;
        if (from == kTXNotFound || int32_t(from) >= group->textureCount ||
            TG_iFindTextureGroupAndTexture(holder, &residentGroup, &resident, 0, 0) == int32_t(kTXNotFound) ||
            !resident || !residentGroup)
            continue;
        TX_STextureGroupTexture* source = &group->textures[from];
        if (!CopyLevels(group, source, residentGroup, resident)) {
            Diag_Printf("dynamic objects: ball texture %s does not fit placeholder %s; not copied",
                        gDynObj_BallTexNames[index], gDynObj_BallTexPlaceHolderNames[p]);
            continue;
        }
        const int32_t residentIndex = int32_t(resident - residentGroup->textures);
        // A paired texture continues in the next entry of its group. Both sides must be marked as
        // paired and both groups must have that next entry before it is touched.
        const bool paired = (source->flags & kTXFlagPaired) && (resident->flags & kTXFlagPaired) &&
                            int32_t(from) + 1 < group->textureCount && residentIndex + 1 < residentGroup->textureCount;
        if (paired) CopyLevels(group, source + 1, residentGroup, resident + 1);
        if (index >= kDynObjFirstEraRow) {
            // The era ball's resident texture takes on the era texture's id. Row 81 takes the
            // brown ball's name, because it is drawn with that ball's model (see
            // DynObj_GetEraGolfBallId). Logo balls keep the placeholder id.
            const char* era = index == 81 ? "EraStichedBrn" : gDynObj_BallTexNames[index];
            resident->id.Set(era);
            if (paired) resident[1].id.Set(era);
        }
    }
    // The group was built from the chunk's data, so it is released before the chunk.
    TX_vFreeTextureGroup(group);
    gGolfAllocator.Free(data, 0);
    // The graphics processor's decode cache would keep showing the placeholder's old texels.
    GXInvalidateTexAll();
}
