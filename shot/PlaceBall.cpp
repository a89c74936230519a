// Placing the ball by hand: the drop target's steering with momentum and its slide along the edge of
// the allowed area, the test of a legal drop point, and the drop marker with its HUD values.
#include "shot/PlaceBall.h"

#include <algorithm>
#include <cmath>
#include <initializer_list>

#include "camera/CamPlacement.h"
#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "course/TerrainLinks.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/GUI.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"
#include "shot/TargetDraw.h"

// Steers a drop target for each player over the course, judges whether the ball may lie there and
// draws the marker on it. Move requests only build up momentum on the GamePlayer;
// PlaceBall_UpdateMomentums turns it into a new bpTarget and stores the verdict in validDrop,
// which PlaceBall_RenderBallTarget reads for the marker and the HUD. PlaceBall_SetupTarget gives
// the heading that steering is relative to, so it belongs before the first update. The placement
// network from the load callback is shared by all players and is tried before the in-bounds test.
TNetwork* pbGuideNetPtr = nullptr;
const void* pbGuideList[kMaxGuideNodes];
int32_t pbGuideCount = 0;
BallTargetMgr ballTargetMgr;

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = 0.017453292f;

bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }

// Brings an angle in radians into -pi to pi by whole turns: 190 degrees becomes -170.
// PlaceBall_SetupTarget can leave a heading down to about -1.5 pi, which the next update brings
// back through here.
float Wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

// Shrinks a value towards 0 without crossing it: 0.03 with a step of 0.05 ends at 0, not -0.02, so
// decay cannot reverse a momentum.
float Toward0(float v, float step) { return v > 0 ? std::fmax(0.0f, v - step) : std::fmin(0.0f, v + step); }

float Clamp1(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }

// A move request on a momentum: the opposite lock stays, the own lock restarts from 0.
void Move(float& m, float sign) {
    const float lockAgainst = sign < 0 ? -1000.0f : 1000.0f;
    if (m == lockAgainst) return;
    if (m == -lockAgainst) m = 0.0f;
    // A frame of 1/60 s adds 0.075, and PlaceBall_UpdateMomentums takes 0.05 off per call. With
    // one request and one update per frame the net gain is 0.025, so requests must keep coming to
    // reach full speed.
    m = Clamp1(m + sign * 4.5f * gg.frameTime);
}
}  // namespace

void PlaceBall_ResetMarker(PlayerNumber_t player) {
    if (!Valid(player)) return;
    BallTargetMarker& m = ballTargetMgr.marker[player];
    m.bobStep = 0.01f;
    m.bobOffset = 0.0f;
    m.f2 = 0.04f;
    m.f3 = 0.5f;
    m.i4 = 0;
    // Drawing subtracts this, so a negative value lifts the square: at first its centre is 0.315
    // above the base height and, with a half size of 0.35, its lower edge 0.035 below it.
    m.heightOffset = -0.315f;
    m.bobLimit = 0.3f;
    m.halfSize = 0.35f;
}

// Null clears the network, and a node count outside 0 to kMaxGuideNodes drops it, so
// PlaceBall_CheckInBounds falls back to the in-bounds test. The list points into the network's own
// nodes, so it is good only while that network stays loaded.
void PlaceBall_NetworkLoadCallback(TNetwork* net) {
    pbGuideNetPtr = net;
    pbGuideCount = 0;
    if (!net) return;
    const int32_t n = net->count.get();
    if (n < 0 || n > kMaxGuideNodes) {
        pbGuideNetPtr = nullptr;
        return;
    }
    TNetworkNode* nodes = net->nodes();
    for (int32_t i = 0; i < n; ++i) {
        pbGuideList[i] = &nodes[i];
        // A node that names itself as a neighbour gets -1 in that slot. This changes the loaded
        // network itself, not a copy.
        for (auto& nb : nodes[i].neighbour)
            if (nb.get() == i) nb = int16_t(-1);
    }
    pbGuideCount = n;
}

// Old pointers stay in pbGuideList; the count of 0 is what marks them as void.
void PlaceBall_ResetPBNetwork() {
    pbGuideNetPtr = nullptr;
    pbGuideCount = 0;
}

TNetwork* PlaceBall_GetPlaceBallNetwork() { return pbGuideNetPtr; }

uint8_t PlaceBall_CheckInBounds(float* point) {
    if (pbGuideNetPtr) {
        if (wn_PnPoly(point, pbGuideNetPtr, pbGuideCount) != 0) return 1;
        // With an outline but no out-of-bounds networks loaded, the outline is a hard limit: a
        // point outside it is refused without a further test.
        return Ter_iNumOOBNetworksLoaded() > 0 && Ter_PointInOOBNetwork(point);
    }
    return Ter_PointInOOBNetwork(point);
}

uint8_t PlaceBall_IsValidDropLocation(float* point) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!tgd) return 0;
    TGD_MaterialInfo* m = nullptr;
    float n[4] = {0, 1, 0, 0};
    Ter_GetSupportingGroundData(tgd, point, &m, n);
    // A true result from Ter_PointInOOBNetwork means in bounds, despite its name, hence the
    // negation here.
    if (!Ter_PointInOOBNetwork(point) || Ter_PointInFreeDropNetwork(point) || Ter_PointInHazardNetwork(point)) return 0;
    if (!m || !(m->uiFlags.get() & 1u)) return 0;
    const uint32_t cls = m->uiLieID.get();
    if (cls == kMatClassWater || cls == kMatClassOcean || cls == kMatClassCup) return 0;
    // For a unit normal, y is the cosine of the slope, and 0.86603 is cos 30 degrees: a slope of
    // 20 degrees (0.94) passes, one of 30 or more is refused.
    if (std::fabs(n[1]) <= 0.86603f) return 0;
    // A teebox, or a surface Ter_IsValidDropSurface accepts, passes without the obstruction test;
    // other ground passes only when that test finds nothing.
    if (cls == kMatClassTeebox || Ter_IsValidDropSurface(Material_IndexOf(m))) return 1;
    return !Ter_CheckObjectAndHazardObstruction(point, 1.5f, 0, 1, 2.0f, 1, 0.577f);
}

void PlaceBall_SetupTarget(PlayerNumber_t player) {
    if (!Valid(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    float cup[4];
    Physics_GetCupPosition(cup);
    const float dx = gp->bpTarget[0] - cup[0], dz = gp->bpTarget[2] - cup[2];
    // Turns forward towards the cup. With the target 10 units along +z from the cup, atan2 gives
    // pi/2 and the heading is 0, where a forward step goes along -z, back to the cup. A target
    // right on the cup has no direction and takes 0.
    GetGamePlayer(player)->placeHeading = (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dz, dx) - kPi / 2;
    PlaceBall_ResetMarker(player);
}

void PlaceBall_MoveRight(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->placeSideMomentum, -1.0f);
}
void PlaceBall_MoveLeft(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->placeSideMomentum, 1.0f);
}
void PlaceBall_MoveBack(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->placeForwardMomentum, -1.0f);
}
void PlaceBall_MoveForward(PlayerNumber_t p) {
    if (Valid(p)) Move(GetGamePlayer(p)->placeForwardMomentum, 1.0f);
}

void PlaceBall_ClearMomentums(PlayerNumber_t player) {
    if (!Valid(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    // With the heading at 0, forward means -z wherever the cup is, until PlaceBall_SetupTarget
    // runs again.
    gp->placeSideMomentum = gp->placeForwardMomentum = gp->placeTurnMomentum = gp->placeHeading = 0.0f;
}

uint8_t PlaceBall_UpdateMomentums(PlayerNumber_t player, float speed) {
    if (!Valid(player)) return 0;
    GamePlayer* gp = GetGamePlayer(player);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    float L = 1.0f;
    const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingGroundMaterial(tgd, gp->bpTarget) : nullptr;
    // Game mode 9 keeps the factor at 1 on all ground, as does missing terrain or material.
    if (m && GameMgr()->DEPRECATED_GetGameModeID() != 9) {
        switch (m->uiLieID.get()) {
            case kMatClassRough:
            case kMatClassWaste: L = 0.85f; break;
            case kMatClassHeavyRough: L = 0.7f; break;
            case kMatClassSand:
            case kMatClassWater:
            case kMatClassLava:
            case kMatClassOcean: L = 0.5f; break;
            case kMatClassPath: L = 1.2f; break;
            case kMatClassOutOfBounds: {
                // Ground of this class is graded by rolling resistance: 0.8 keeps full speed, 0.95
                // gives 0.85 and 1.2 gives 0.5.
                const float r = m->fRollingResistance.get();
                L = r <= 0.9f ? 1.0f : r <= 1.0f ? 0.85f : 0.5f;
                break;
            }
            default: L = 1.0f; break;
        }
    }
    const float fps = gg.framesPerSec;
    const float f = (fps / 60.0f) * (gg.frameTime * fps);
    // The minus sign makes positive forward momentum step against the cup-to-target direction.
    // With f and speed at 1 on sand, s is -0.25; a forward momentum of 1 decays to 0.95 first, so
    // the step is 0.2375 units.
    const float s = -0.5f * f * speed * L;
    gp->placeSideMomentum = Toward0(gp->placeSideMomentum, 0.05f);
    gp->placeForwardMomentum = Toward0(gp->placeForwardMomentum, 0.05f);
    gp->placeTurnMomentum = Toward0(gp->placeTurnMomentum, 0.05f);
    gp->placeHeading = Wrap(gp->placeHeading + 2 * kDeg * gp->placeTurnMomentum * f);

    const float dx = s * gp->placeSideMomentum, dz = s * gp->placeForwardMomentum;
    // Turns the side and forward step by heading h and adds it to the target. bpTarget is left
    // alone, so several headings can be tried from the same spot, and y keeps the old height until
    // a point is chosen.
    auto candidate = [&](float h, float* out) {
        out[0] = gp->bpTarget[0] - dz * std::sin(h) + dx * std::cos(h);
        out[1] = gp->bpTarget[1];
        out[2] = gp->bpTarget[2] + dz * std::cos(h) + dx * std::sin(h);
        out[3] = 1.0f;
    };
    float c[4];
    candidate(gp->placeHeading, c);
    bool ok = PlaceBall_CheckInBounds(c) != 0;
    // Slides along the edge by trying the same step turned by +15, -15, +30, -30 and so on to 90
    // degrees, so the smallest turn that stays in bounds wins. The stored heading does not change;
    // forward momentum is dropped but side momentum stays.
    for (int k = 1; !ok && k <= 6; ++k) {
        for (float sign : {1.0f, -1.0f}) {
            candidate(Wrap(gp->placeHeading + sign * float(k) * 15 * kDeg), c);
            if (PlaceBall_CheckInBounds(c)) {
                ok = true;
                gp->placeForwardMomentum = 0.0f;
                break;
            }
        }
    }
    // With no allowed direction the target stays where it is, and clearing the momentums stops it
    // pushing on in later frames.
    if (!ok) {
        gp->placeSideMomentum = gp->placeForwardMomentum = gp->placeTurnMomentum = 0.0f;
    } else {
        gp->bpTarget[0] = c[0];
        gp->bpTarget[2] = c[2];
        const float h = tgd ? CamScript_GuessBestPlayableHeight(c, nullptr) : Ter_kNoGround;
        // A height below kPhysLowGround is not taken as ground, and the target then keeps its
        // previous height.
        if (h >= kPhysLowGround) gp->bpTarget[1] = h + (GameMgr()->DEPRECATED_GetGameModeID() == 28 ? 1.5f : 0.001f);
    }
    // Judged on the final position, after the height update, and also when the target was blocked,
    // so the marker does not show an outdated verdict.
    gp->validDrop = PlaceBall_IsValidDropLocation(gp->bpTarget);
    return ok ? 1 : 0;
}

void PlaceBall_SetDrawTargetOn(PlayerNumber_t player, uint8_t on) {
    if (Valid(player)) ballTargetMgr.marker[player].zoomed = on;
}

namespace {
// The heights at which the camera's view cone (apex at the camera, axis along its view, the half-angle
// given) meets the vertical line through (x, z): lower and upper. Where the line leaves the cone on one
// side only, that side stays open (+-1000000 around the camera height); without a meeting both are open.
void ConeMeetings(const float* camPos, const float* camDir, float halfAngle, float x, float z, float* lower,
                  float* upper) {
    *lower = camPos[1] - 1000000.0f;
    *upper = camPos[1] + 1000000.0f;
    const float rx = x - camPos[0], rz = z - camPos[2];
    const float A = rx * camDir[0] + rz * camDir[2], dy = camDir[1];
    const float R2 = rx * rx + rz * rz;
    const float k = std::cos(halfAngle), k2 = k * k;
    // (A + y dy)^2 = (R2 + y^2) k^2 on the front of the cone (A + y dy >= 0), y from the camera's height.
    const float a = dy * dy - k2, b = 2.0f * A * dy, c = A * A - R2 * k2;
    float roots[2];
    int n = 0;
    // When the view's tilt puts one edge of the cone upright, the square term vanishes and at most
    // one meeting is left; dividing by 2a would blow up.
    if (std::fabs(a) < 1e-7f) {
        if (std::fabs(b) > 1e-7f) roots[n++] = -c / b;
    } else {
        const float disc = b * b - 4.0f * a * c;
        if (disc >= 0.0f) {
            const float r = std::sqrt(disc);
            roots[n++] = (-b - r) / (2.0f * a);
            roots[n++] = (-b + r) / (2.0f * a);
        }
    }
    float kept[2];
    int m = 0;
    // Squaring the equation also lets in the mirrored cone behind the camera; a negative A + y dy
    // marks such a root, and it is dropped.
    for (int i = 0; i < n; ++i)
        if (A + roots[i] * dy >= 0.0f && std::isfinite(roots[i])) kept[m++] = roots[i];
    auto inside = [&](float y) {
        const float dot = A + y * dy;
        return dot >= 0.0f && dot * dot >= (R2 + y * y) * k2;
    };
    if (m == 2) {
        *lower = camPos[1] + std::min(kept[0], kept[1]);
        *upper = camPos[1] + std::max(kept[0], kept[1]);
    } else if (m == 1) {
        // A single meeting may be where the line enters the cone or where it leaves. A point one
        // unit higher tells which: if it is inside, the meeting is the lower limit.
        if (inside(kept[0] + 1.0f))
            *lower = camPos[1] + kept[0];
        else
            *upper = camPos[1] + kept[0];
    }
}
}  // namespace

void PlaceBall_RenderBallTarget(PlayerNumber_t player) {
    if (!Valid(player) || gg.pauseWord != 0) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (!gp) return;
    const float* target = gp->bpTarget;

    float tee[4], cup[4];
    gp->GetTeePosition(tee);
    GameMgr()->GetGameData()->GetCupLocation(cup);
    // Both distances are horizontal only; height differences do not count.
    const float dTee = std::hypot(target[0] - tee[0], target[2] - tee[2]);
    const float dCup = std::hypot(target[0] - cup[0], target[2] - cup[2]);
    const bool inBounds = Ter_PointInOOBNetwork(target);

    float dir[2];
    if (!Target_CameraFacing(player, dir)) return;
    const float cosT = std::clamp(dir[1], -1.0f, 1.0f), sinT = -dir[0];

    const RC_SRenderCtx* ctx = ViewController_GetRenderContext(gp->viewIndex);
    float u, v, w, sx, sy;
    Target_Project(ctx, target, &u, &v, &w);
    Target_ViewportPoint(ctx, u, v, &sx, &sy);

    // The square stands on the target, kept inside the heights the camera sees there, and bobs.
    BallTargetMarker& m = ballTargetMgr.marker[player];
    float H = target[1];
    const CameraController_t* cam = ViewController_GetCameraControl(gp->viewIndex);
    const RC_SRenderCtx* current =
        RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    if (cam && current && current->spCamera) {
        float look[3] = {cam->m_LookAt[0] - cam->m_Pos[0], cam->m_LookAt[1] - cam->m_Pos[1],
                         cam->m_LookAt[2] - cam->m_Pos[2]};
        const float len = std::sqrt(look[0] * look[0] + look[1] * look[1] + look[2] * look[2]);
        if (len > 0.0f) {
            for (float& k : look) k /= len;
            // The angle is in radians: a field of view of 60 degrees at zoom 1 gives 22.5 - 1 =
            // 21.5 degrees.
            const float half = 0.375f * current->spCamera->fFieldOfView * current->spCamera->fZoomFactor - kDeg;
            float lower, upper;
            ConeMeetings(cam->m_Pos, look, half, target[0], target[2], &lower, &upper);
            // The upper limit is applied last and so wins when the two conflict. Without a camera
            // or a current render context the target's own height is used.
            H = std::min(std::max(H, lower), upper - m.bobLimit);
        }
    }
    m.bobOffset += m.bobStep;
    // The step turns round only after the offset has passed a limit, so it may overshoot by one
    // step. It advances per drawn call, not by time.
    if (m.bobOffset > m.bobLimit || m.bobOffset < 0.0f) m.bobStep = -m.bobStep;
    const float centreY = H - m.heightOffset - m.bobOffset;
    const float r = m.halfSize;
    const float side[2] = {cosT, sinT};  // across the view: the square faces the camera
    float corners[4][4];                 // top left, top right, bottom left, bottom right
    // Bit 0 of i picks left or right and i below 2 the top pair, which gives the zigzag order a
    // triangle strip needs.
    for (int i = 0; i < 4; ++i) {
        const float across = (i & 1) ? r : -r;
        corners[i][0] = target[0] + across * side[0];
        corners[i][1] = centreY + (i < 2 ? r : -r);
        corners[i][2] = target[2] + across * side[1];
        corners[i][3] = 1.0f;
    }
    static const float kLegal[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    static const float kRefused[4] = {0.0f, 0.0f, 0.0f, 0.1f};
    const bool validDrop = GetGamePlayer(player)->validDrop != 0;
    Target_DrawStrip(corners, validDrop ? kLegal : kRefused);

    // The HUD asks for both: in bounds as tested now, and the verdict stored by the last update.
    GUI_ShowTargetPlacement(0, inBounds && validDrop ? 1 : 0, 100.0f, dTee, dCup);
    GUI_MoveTargetInfo(F2I32(512.0f * sx + 0.5f), F2I32(464.0f * sy + 0.5f), player);
}
