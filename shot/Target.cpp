// The aim target's set-up, its move requests and its drawing: which marker a player's view shows, the
// putt arrow and the target panel's values and place on the HUD.
#include "shot/Target.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "camera/CameraController.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "camera/CameraTuning.h"
#include "core/UNetwork.h"
#include "course/TerrainGameData.h"
#include "frontend/GameExits.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "graphics/DisplayStates.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"
#include "shot/PlaceBall.h"
#include "shot/Physics.h"
#include "shot/TargetDraw.h"

// Target_DrawStrip binds this pair, which TARGET_Init looks up once. The texture may stay null
// when the lookup finds nothing; the strip is then drawn with blending alone.
TX_STextureGroup* targetGlowTextureGrp = nullptr;
TX_STextureGroupTexture* targetGlowTexture = nullptr;
uint32_t gTargetStripsDrawn = 0;

namespace {
bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }
float Clamp1(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }
constexpr float kPi = 3.14159265f;
constexpr float kDegree = kPi / 180.0f;
// Brings an angle into -pi..pi by whole turns, so repeated turning cannot make aimAngle grow
// without bound. For example, 3.5 becomes about -2.78.
float Wrap(float a) {
    while (a > kPi) a -= 2.0f * kPi;
    while (a < -kPi) a += 2.0f * kPi;
    return a;
}
// A momentum moved toward 0 by step, not past it.
float Toward0(float m, float step) {
    // The comparison with step stops the momentum at exactly 0 instead of letting it swing past
    // and change sign: 0.03 with a step of 0.05 gives 0, not -0.02. TARGET_UpdateMomentums relies
    // on that exact 0 to know that a move has ended.
    if (m > 0.0f) return m > step ? m - step : 0.0f;
    if (m < 0.0f) return m < -step ? m + step : 0.0f;
    return 0.0f;
}
float HorizontalDistance(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}
// The target point at the aim angle and distance from the shot position (the target lies at
// (-sin a, cos a) x distance), its height kept.
void TargetFromAim(const CoreShotInfo_t& s, float distance, float* out) {
    // At angle 0 the target lies straight along +z; at pi/2 and distance 100 it lies 100 along -x.
    // The height comes from the current target, not from the new spot.
    out[0] = s.startPosition[0] - std::sin(s.aimAngle) * distance;
    out[1] = s.target[1];
    out[2] = s.startPosition[2] + std::cos(s.aimAngle) * distance;
    out[3] = 1.0f;
}
void Hint(unsigned long id) { SendHintToZifScreen("mhud", id, nullptr, nullptr, nullptr, nullptr, nullptr); }
// Moves go through AICore with the shot type and club that the shot holds at the time of the call,
// so a club chosen afterwards does not affect this target. Without the singleton the call does
// nothing.
void SetTarget(CoreShotInfo_t* s, const float* point) {
    if (AICore::ms_Singleton) AICore::ms_Singleton->SetTarget(s, s->shotType, s->club, point);
}
// The zoom of the player's view camera (1.0 at the standard field of view), which scales the turn.
float ViewZoom(const GamePlayer& gp) {
    if (gp.viewIndex < 0 || gp.viewIndex > 2) return 1.0f;
    const RC_SRenderCtx* ctx = ViewController_GetRenderContext(gp.viewIndex);
    return ctx && ctx->spCamera ? ctx->spCamera->fZoomFactor : 1.0f;
}
// The speed factor of both moves; the player set-up gives every player the plain speed.
constexpr float kSpeedFactor = 1.0f;

// Adds one frame's push to a momentum. The values 1000 and -1000 act as locks: a push in the
// locked direction is ignored, while a push the other way clears the lock to 0 first. Both tests
// must come before Clamp1, which would turn a lock into an ordinary 1 or -1.
void Move(float& m, float sign) {
    const float lockAgainst = sign < 0 ? -1000.0f : 1000.0f;
    if (m == lockAgainst) return;
    if (m == -lockAgainst) m = 0.0f;
    m = Clamp1(m + sign * 4.5f * gg.frameTime);
}
}  // namespace

void TARGET_Init() {
    Network_RegisterLoadNetworkCallback(3, &PlaceBall_NetworkLoadCallback, &NetworkCallbackTrue);
    PlaceBall_ResetPBNetwork();
    HashString name;
    name.Set("tarrow");
    TG_iFindTextureGroupAndTexture(name, &targetGlowTextureGrp, &targetGlowTexture, 1, 0);
    if (!targetGlowTexture) Diag_Printf("target: no texture \"tarrow\"; the markers draw untextured\n");
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        PlaceBall_ResetMarker(p);
        ballTargetMgr.marker[p].zoomed = 0;
    }
}

void TARGET_SetupTarget(PlayerNumber_t player) { PlaceBall_ResetMarker(player); }

// Only builds up momentum; the aim itself turns in TARGET_UpdateMomentums. At 60 frames a second
// each call adds 0.075 and the update takes 0.05 off again, so a held turn gains about 0.025 a
// frame. The turn has no lock values, so it does not go through Move.
void Target_RotateRight(PlayerNumber_t p) {
    if (Valid(p)) GetGamePlayer(p)->aimTurnMomentum = Clamp1(GetGamePlayer(p)->aimTurnMomentum + 4.5f * gg.frameTime);
}
void Target_RotateLeft(PlayerNumber_t p) {
    if (Valid(p)) GetGamePlayer(p)->aimTurnMomentum = Clamp1(GetGamePlayer(p)->aimTurnMomentum - 4.5f * gg.frameTime);
}
void Target_MoveForward(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->aimForwardMomentum, 1.0f);
}
void Target_MoveBack(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->aimForwardMomentum, -1.0f);
}

// Turns the momentum gathered by the request functions into movement: first the turn, then the
// distance, so the forward step already uses the new angle. It returns true if either step set a
// new target; a distance step refused at a limit does not count.
bool TARGET_UpdateMomentums(PlayerNumber_t player, uint8_t chooseClub) {
    if (!Valid(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(player);
    if (gp == nullptr || s == nullptr) return false;
    GamePlayer* const aim = GetGamePlayer(player);
    const float dt = gg.frameTime;
    const bool putt = s->shotType == kShotPutt;
    bool moved = false;

    aim->aimTurnMomentum = Toward0(aim->aimTurnMomentum, 0.05f);
    if (aim->aimTurnMomentum != 0.0f) {
        // At momentum 1 the aim turns 60 degrees a second, or 30 for a putt, before the camera
        // scaling below.
        float step = aim->aimTurnMomentum * (putt ? 0.5f : 1.0f) * kDegree;
        if (gp->viewIndex >= 0 && gp->viewIndex <= 2) {
            if (const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex)) {
                // Beyond 20 units of horizontal distance between camera and ball, the turn slows
                // in proportion: at 40 units far is 2 and the step is halved. Closer than that the
                // step is left alone, so a near camera never speeds the turn up.
                const float far = 0.05f * HorizontalDistance(cam->m_Pos, s->startPosition);
                if (far > 1.0f) step /= far;
            }
        }
        step *= ViewZoom(*gp);
        s->aimAngle = Wrap(s->aimAngle + 60.0f * step * kSpeedFactor * dt);
        float point[4];
        TargetFromAim(*s, s->distanceToTarget, point);
        SetTarget(s, point);
        Hint(229);
        Hint(230);
        Hint(231);
        moved = true;
    }

    // The value 1000 is left out of the decay because Move recognises the forward lock by exact
    // comparison; one step of decay would break it.
    if (aim->aimForwardMomentum != 1000.0f) aim->aimForwardMomentum = Toward0(aim->aimForwardMomentum, 3.0f * dt);
    if (aim->aimForwardMomentum != 0.0f) {
        const bool shortGame = putt || s->shotType == kShotChip;
        const float k = shortGame ? 0.2f : 0.5f;
        // The distance the target would have after this frame, tried against the limits before
        // anything is stored. Full momentum moves it 30 yards a second, or 12 for putts and chips.
        const float d = s->distanceToTarget + k * 60.0f * aim->aimForwardMomentum * kSpeedFactor * dt;
        bool allowed;
        if (aim->aimForwardMomentum < 0.0f) {
            allowed = d >= (shortGame ? 0.3f : 5.0f);
        } else if (putt) {
            // The distance is in yards and the putter table in feet, hence the factor 3.
            allowed = 3.0f * d < gPutterDistance[8];
        } else {
            // The outer limit belongs to the first available club in index order, not to the club
            // in hand. If the search runs to kNumClubs no club is available, and the forward move
            // is refused.
            Club_t first = 0;
            while (first < kNumClubs && !EXPERT_ClubAvailable(s, first, s->shotType, nullptr)) ++first;
            allowed = first < kNumClubs &&
                      d <= EXPERT_PlrClubDistance(player, s->shotType, first, true);
        }
        if (allowed) {
            float point[4];
            TargetFromAim(*s, d, point);
            SetTarget(s, point);
            if (chooseClub) {
                // Club and putter are picked for the new distance d, and before the strength and
                // the character's club below, which follow from the choice.
                s->club = EXPERT_ChooseClub(player, s->shotType, d, false, nullptr);
                s->putterClass = EXPERT_ChoosePutter(player, d, 1);
            }
            Hint(228);
            s->strength = EXPERT_ChooseStrength(player);
            if (gp->character) Character_SelectGameClub(gp->character, s->club);
            moved = true;
        }
    }
    return moved;
}

// ---- drawing -------------------------------------------------------------------------------------------

namespace {
// What the last call of TARGET_RenderMarker showed for each player (0 nothing, 1 the aim marker, 2 the drop
// marker); a change is written to the verbose log.
int32_t sShown[4] = {};

// Logs only when the state changes, since it is called on every marker draw. The value must be 0,
// 1 or 2, as it indexes kNames.
void NoteShown(PlayerNumber_t player, int32_t shown) {
    if (sShown[player] == shown) return;
    sShown[player] = shown;
    static const char* const kNames[3] = {"off", "aim", "drop"};
    Diag_Verbose("target marker %d %s\n", static_cast<int>(player), kNames[shown]);
}

bool AimMarkerState(GolferState s) {
    switch (s) {
        case GSTATE_SHOT_SETUP:
        case GSTATE_ZOOM:
        case GSTATE_ELEVATOR:
        case GSTATE_GREEN_MORPH:
        case GSTATE_SWING:
        case GSTATE_ELLIPSE_ORBIT: return true;
        default: return false;
    }
}

// A row vector times a 4 x 4 matrix (the last row is the translation).
void Transform(const float v[4], const float m[4][4], float out[4]) {
    // out must not be the same array as v: each column reads all of v after earlier results have
    // been written.
    for (int c = 0; c < 4; ++c) out[c] = v[0] * m[0][c] + v[1] * m[1][c] + v[2] * m[2][c] + v[3] * m[3][c];
}

// The camera controller's vertical scale (1 at rest; the green view stretches heights by it).
float VerticalScale(const GamePlayer& gp) {
    if (gp.viewIndex < 0 || gp.viewIndex > 2) return 1.0f;
    const CameraController_t* cam = ViewController_GetCameraControl(gp.viewIndex);
    const float c = cam ? cam->m_Scale[1] : 1.0f;
    // A zero or broken scale would put the arrow's far edge at infinity: the plain scale stands in.
    return std::isfinite(c) && c > 0.0f ? c : 1.0f;
}

// The power the target asks of the shot, 0..1.1 (putts: a share of the putter's reach).
float TargetPower(PlayerNumber_t player, const CoreShotInfo_t& s) {
    const float d = s.distanceToTarget;
    if (s.shotType == kShotPutt) {
        // The clamp keeps the table index valid for any stored putter class.
        const int32_t putter = std::clamp<int32_t>(s.putterClass, 0, kNumPutters - 1);
        const float reach = gPutterDistance[putter] / 3.0f * gCurWetScale;
        // A target beyond the reach, or a reach of 0, gives 1.1, which the panel's clamp turns
        // into 100. With a table entry of 30 feet and a wet scale of 1 the reach is 10 yards: a 5
        // yard putt gives 0.5, a 12 yard putt 1.1.
        return d <= reach && reach > 0.0f ? d / reach : 1.1f;
    }
    float power = Physics_EstimateShotPower(nullptr, d, s.shotType, s.club);
    if (s.shotType == kShotFull || s.shotType == kShotPunch) {
        // For full and punch shots a strength multiplier above 1 lowers the share needed: an
        // estimate of 0.9 with a multiplier of 1.2 becomes 0.75. A multiplier of 0 or less is
        // ignored, which also avoids dividing by zero.
        const float m = EXPERT_StrengthMultiplier(player);
        if (m > 0.0f) power /= m;
    }
    return power;
}
}  // namespace

// Gives the unit direction from the camera to its look-at point on the ground plane, as x and z.
// It returns false and leaves dir untouched when there is no direction to give, such as a camera
// looking straight down.
bool Target_CameraFacing(PlayerNumber_t player, float dir[2]) {
    if (!Valid(player)) return false;
    const GamePlayer* gp = GetGamePlayer(player);
    if (!gp || gp->viewIndex < 0 || gp->viewIndex > 2) return false;
    const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex);
    if (!cam) return false;
    const float x = cam->m_LookAt[0] - cam->m_Pos[0], z = cam->m_LookAt[2] - cam->m_Pos[2];
    const float len = std::sqrt(x * x + z * z);
    // Written as a negated test so that a NaN length fails too.
    if (!(len > 0.0f) || !std::isfinite(len)) return false;
    dir[0] = x / len;
    dir[1] = z / len;
    return true;
}

// Projects a world point to view fractions, where 0.5, 0.5 is the centre, and hands back the raw
// w. Points in front of the camera have a negative w, which the arrow's visibility test depends
// on. Without a context it answers the centre with w = -1, so callers must check the context
// themselves.
void Target_Project(const RC_SRenderCtx* ctx, const float* point, float* u, float* v, float* w) {
    if (!ctx) {
        *u = *v = 0.5f;
        *w = -1.0f;
        return;
    }
    const float p[4] = {point[0], point[1], point[2], 1.0f};
    float q[4];
    Transform(p, ctx->ViewProjMtx, q);
    float x = q[0], y = q[1];
    if (std::fabs(q[3]) > 0.0001f) {
        x /= q[3];
        y /= q[3];
    } else {
        // Close to w = 0 this matches a division by 0.0001 with the sign of w kept, so the point
        // lands far off the view instead of at infinity.
        const float k = q[3] < 0.0f ? -10000.0f : 10000.0f;
        x *= k;
        y *= k;
    }
    *u = 0.5f * (1.0f + x);
    *v = 0.5f * (1.0f + y);
    *w = q[3];
}

void Target_ViewportPoint(const RC_SRenderCtx* ctx, float u, float v, float* sx, float* sy) {
    const VM_SViewport* vp = ctx ? ctx->spViewport : nullptr;
    *sx = vp ? vp->fX + u * vp->fWidth : u;
    *sy = vp ? vp->fY + v * vp->fHeight : v;
}

// Draws four world-space corners as one blended quad in a single colour, then puts back the model
// matrix and the display states it changed. The corners must be in triangle strip order: two of
// one edge, then the two of the other in the same left-to-right order.
void Target_DrawStrip(const float (*positions)[4], const float colour[4]) {
    // Counted before the context check, so this is the number of calls, including those that draw
    // nothing.
    ++gTargetStripsDrawn;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    if (!ctx || !ctx->spCamera) return;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    DS_SDisplayStates& ds = gDisplayStates;
    const DS_SDisplayStates saved = ds;
    // World coordinates through the camera alone: the model matrix of the last object drawn is set aside.
    float model[4][4];
    std::memcpy(model, ctx->ModelMtx, sizeof model);
    const uint8_t modelIsIdentity = ctx->bModelIsIdentity;
    std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
    for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
    ctx->bModelIsIdentity = 1;
    // The derived matrices must be rebuilt after the model matrix changes and before they are
    // copied into the display states.
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    RC_vModelViewForGX(ctx, ds.PositionMtx);
    std::memcpy(ds.ProjectionMtx, ctx->ProjMtxT, sizeof ds.ProjectionMtx);
    ds.spTextureGroup = targetGlowTextureGrp;
    ds.spTexture = targetGlowTexture;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiMaterialFlags = targetGlowTexture ? DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND : DS_MATERIAL_BLEND;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eZFunc = GX_LEQUAL;
    // The arrow is translucent: it is tested against the depth buffer but does not write to it, so
    // it cannot hide what is drawn after it.
    ds.bZUpdate = 0;
    ds.uiStateChanges |= DS_CHANGED_MATRICES | DS_CHANGED_TEV | DS_CHANGED_BLEND | DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
    // The states must be flushed before the primitive is added, or it would be drawn with those of
    // the previous object.
    DS_vFlushStateChanges();
    const int32_t ownTransform = pr->bUseCurrentTransform;
    pr->bUseCurrentTransform = 1;
    static const float kUV[4][4] = {{0, 0, 0, 1}, {1, 0, 0, 1}, {0, 1, 0, 1}, {1, 1, 0, 1}};
    float colours[4][4];
    for (auto& c : colours) std::memcpy(c, colour, sizeof c);
    PR_vAddPrimsToDisplayList(PR_TRIANGLESTRIP, positions, colours, kUV, 4);
    pr->bUseCurrentTransform = ownTransform;

    // The model matrix goes back first and the derived matrices are rebuilt from it; restoring
    // ModelMtx alone would leave them describing the identity.
    std::memcpy(ctx->ModelMtx, model, sizeof model);
    ctx->bModelIsIdentity = modelIsIdentity;
    RC_vUpdateRenderCtxTransformationMatrices(ctx);
    RC_vModelViewForGX(ctx, ds.PositionMtx);
    ds.eBlendMode = saved.eBlendMode;
    ds.eBlendSrc = saved.eBlendSrc;
    ds.eBlendDst = saved.eBlendDst;
    ds.eZFunc = saved.eZFunc;
    ds.bZUpdate = saved.bZUpdate;
    ds.uiMaterialFlags = saved.uiMaterialFlags;
    ds.spTextureGroup = saved.spTextureGroup;
    ds.spTexture = saved.spTexture;
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    // The change flags are raised again because the restored values differ from those flushed for
    // the strip.
    ds.uiStateChanges |= DS_CHANGED_MATRICES | DS_CHANGED_TEV | DS_CHANGED_BLEND | DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
    DS_vFlushStateChanges();
}

// Picks what the player's view shows. The drop marker comes first and is not held back by the
// menu, AI or golfer state tests, which apply to the aim marker alone.
void TARGET_RenderMarker(int32_t player) {
    if (!Valid(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (!gp) return;
    if (GM_RenderBallTarget(player)) {
        NoteShown(player, 2);
        PlaceBall_RenderBallTarget(player);
        return;
    }
    const GolferState s = GOLFERSTATE_GetCurrentState(player);
    const bool covered = GUI_IsPauseMenuOpen() || GUI_IsCaddieTipWindowOpen() || GUI_IsReactiveKorvoProofingMessageOpen();
    if (s == GSTATE_WAIT || PLR_IsAIPlayer(player) || covered || gp->markerOffWord != 0 || !AimMarkerState(s)) {
        NoteShown(player, 0);
        return;
    }
    NoteShown(player, 1);
    TARGET_RenderBallTarget(player);
}

// Updates the target panel for every shot type, but draws the arrow for putts only. Without a
// usable camera direction it returns early, and the panel keeps its earlier values and place.
void TARGET_RenderBallTarget(PlayerNumber_t player) {
    if (!Valid(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (!gp) return;
    const CoreShotInfo_t& s = gp->shot;
    float dir[2];
    if (!Target_CameraFacing(player, dir)) return;
    const bool putt = s.shotType == kShotPutt;
    const float c = VerticalScale(*gp);
    const float* copy = s.secondPosition;  // the target as last set

    // The anchor: a putt's arrow starts behind the ball, away from the target; the others sit on the target.
    float P[4] = {copy[0], copy[1], copy[2], 1.0f};
    if (putt) {
        // The set-back shrinks as the vertical scale grows: about 0.45 yards at scale 1 and 0.35
        // at scale 2.
        const float back = 0.45f * std::sqrt(0.7f * 0.7f + (0.7f / c) * (0.7f / c));
        float ax = s.startPosition[0] - copy[0], ay = s.startPosition[1] - copy[1], az = s.startPosition[2] - copy[2];
        const float len = std::sqrt(ax * ax + ay * ay + az * az);
        // With the ball exactly on the target all three parts stay 0, and the anchor is the ball
        // itself.
        if (len > 0.0f) ax /= len, ay /= len, az /= len;
        P[0] = s.startPosition[0] + back * ax;
        P[1] = s.startPosition[1] + back * ay;
        P[2] = s.startPosition[2] + back * az;
    }

    // The screen point: the tuning's fixed panel place for every shot but a chip, widened with the screen.
    const RC_SRenderCtx* ctx = ViewController_GetRenderContext(gp->viewIndex);
    float u, v, w;
    Target_Project(ctx, P, &u, &v, &w);
    const CameraTuningVars_t& tuning = CameraTuning_Get();
    if (s.shotType != kShotChip && tuning.m_bFixedBallTarget) {
        u = tuning.m_BallTargetScreenX;
        v = tuning.m_BallTargetScreenY;
    }
    // Adds half of the extra width: a ratio of 1.2 scales u by 1.1, so 0.5 becomes 0.55.
    u *= 1.0f + 0.5f * (GLOBALS_GetWidescreenWidthRatio() - 1.0f);
    float sx, sy;
    Target_ViewportPoint(ctx, u, v, &sx, &sy);

    // The target panel's values.
    const float power = std::clamp(100.0f * TargetPower(player, s), 1.0f, 100.0f);
    float distance = s.fullDistance;
    // The minimum is applied in yards, before the change to feet: a chip of 0.5 is raised to 1 and
    // then shown as 3.
    if (!putt) distance = std::max(distance, 1.0f);
    if (putt || s.shotType == kShotChip) distance *= 3.0f;
    const float h = s.target[1] - s.startPosition[1];
    // Differences under 0.015 yards, about half an inch, are shown as level. Otherwise the same
    // height is passed in feet and in inches, with its sign: 0.5 yards gives 1.5 and 18.
    const bool level = std::fabs(h) < 0.015f;
    const int32_t warning = GameMgr()->DEPRECATED_GetGameModeID() == 17 && !Ter_PointInOOBNetwork(copy) ? 1 : 0;
    GUI_UpdateTargetInfo(distance, level ? 0.0f : 3.0f * h, level ? 0.0f : 36.0f * h, power, warning);

    // The arrow: 0.7 yards along the view and across, its far edge raised 0.7 / c, scaled with the
    // distance from the camera and standing on P.
    const BallTargetMarker& m = ballTargetMgr.marker[player];
    const float size = 2.0f * m.halfSize;
    // Starting from P makes the camera distance 0, and so the scale 1, when there is no camera.
    float camPos[3] = {P[0], P[1], P[2]};
    if (const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex))
        for (int k = 0; k < 3; ++k) camPos[k] = cam->m_Pos[k];
    const float toCam = std::sqrt((camPos[0] - P[0]) * (camPos[0] - P[0]) + (camPos[1] - P[1]) * (camPos[1] - P[1]) +
                                  (camPos[2] - P[2]) * (camPos[2] - P[2]));
    // Growing with distance keeps the arrow from shrinking away on screen: the scale is 1 at the
    // camera, 1.8 at 30 units and 9 at 300.
    const float S = 1.0f + 8.0f * toCam / 300.0f;
    // The view direction turned by a right angle on the ground: facing +z gives an across of +x.
    const float across[2] = {dir[1], -dir[0]};
    const float raise = -m.heightOffset * S;
    float corners[4][4];  // far left, far right, near left, near right
    for (int i = 0; i < 4; ++i) {
        const float side = (i & 1) ? 0.5f : -0.5f;
        const float along = i < 2 ? 1.0f : 0.0f;
        corners[i][0] = P[0] + S * size * (side * across[0] + along * dir[0]);
        // Dividing by c cancels the camera's vertical stretch, so the raised edge looks the same
        // height at any scale.
        corners[i][1] = P[1] + raise + S * along * size / c;
        corners[i][2] = P[2] + S * size * (side * across[1] + along * dir[1]);
        corners[i][3] = 1.0f;
    }
    float cu, cv, w0, w1;
    Target_Project(ctx, corners[0], &cu, &cv, &w0);
    Target_Project(ctx, corners[1], &cu, &cv, &w1);
    // Only the far corners are tested, and only their w is used; cu and cv are discarded. The
    // context test is needed because Target_Project answers w = -1 without one.
    const bool visible = ctx && w0 < 0.0f && w1 < 0.0f;
    if (putt && visible && s.targetMaterial != -1) {
        for (int i = 0; i < 4; ++i) {
            // For drawing, the far edge is laid down to 0.1 above the near edge, so the raised
            // height above serves only the visibility test. The far corners come first in the
            // loop, while the near ones still have their old height; all four are then lowered
            // equally. With near corners at 10 and a drop of 0.05, the edges end at 10.05 and
            // 9.95.
            if (i < 2) corners[i][1] = corners[i + 2][1] + 0.1f;
            corners[i][1] -= m.bobLimit * S;
        }
        static const float kArrowColour[4] = {1.0f, 1.0f, 1.0f, 0.25f};
        Target_DrawStrip(corners, kArrowColour);
    }

    // The panel grows while the view is zoomed in on a visible target.
    const uint8_t zoomed = visible && GM_vGetPlayerUIZoomedIn(player) ? 1 : 0;
    if (zoomed != m.zoomed) {
        SendHintToZifScreen("mhud", 237, reinterpret_cast<void*>(static_cast<intptr_t>(zoomed)), nullptr, nullptr,
                            nullptr, nullptr);
        ballTargetMgr.marker[player].zoomed = zoomed;
    }
    // Scales the screen fractions to a 512 by 464 layout and keeps the panel no lower than 285: sy
    // = 0.7 would give about 324 and is held at 285.
    GUI_MoveTargetInfo(F2I32(512.0f * sx), std::min(F2I32(464.0f * sy), int32_t{285}), player);
}
