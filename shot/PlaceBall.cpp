// Placing the ball by hand: the drop target's steering with momentum and its slide along the edge of
// the allowed area, and the test of a legal drop point.
#include "shot/PlaceBall.h"

#include <cmath>
#include <initializer_list>

#include "camera/CamPlacement.h"
#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "course/TerrainLinks.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/Physics.h"

TNetwork* pbGuideNetPtr = nullptr;
const void* pbGuideList[kMaxGuideNodes];
int32_t pbGuideCount = 0;
BallTargetMgr ballTargetMgr;
PlaceBallState gPlaceBall[4];

namespace {
constexpr float kPi = 3.14159265f;
constexpr float kDeg = 0.017453292f;

bool Valid(PlayerNumber_t p) { return p >= 0 && p < 4; }

float Wrap(float a) {
    while (a > kPi) a -= 2 * kPi;
    while (a < -kPi) a += 2 * kPi;
    return a;
}

float Toward0(float v, float step) { return v > 0 ? std::fmax(0.0f, v - step) : std::fmin(0.0f, v + step); }

float Clamp1(float v) { return v < -1.0f ? -1.0f : v > 1.0f ? 1.0f : v; }

// A move request on a momentum: the opposite lock stays, the own lock restarts from 0.
void Move(float& m, float sign) {
    const float lockAgainst = sign < 0 ? -1000.0f : 1000.0f;
    if (m == lockAgainst) return;
    if (m == -lockAgainst) m = 0.0f;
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
    m.heightOffset = -0.315f;
    m.bobLimit = 0.3f;
    m.halfSize = 0.35f;
}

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
        for (auto& nb : nodes[i].neighbour)
            if (nb.get() == i) nb = int16_t(-1);
    }
    pbGuideCount = n;
}

void PlaceBall_ResetPBNetwork() {
    pbGuideNetPtr = nullptr;
    pbGuideCount = 0;
}

TNetwork* PlaceBall_GetPlaceBallNetwork() { return pbGuideNetPtr; }

uint8_t PlaceBall_CheckInBounds(float* point) {
    if (pbGuideNetPtr) {
        if (wn_PnPoly(point, pbGuideNetPtr, pbGuideCount) != 0) return 1;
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
    if (!Ter_PointInOOBNetwork(point) || Ter_PointInFreeDropNetwork(point) || Ter_PointInHazardNetwork(point)) return 0;
    if (!m || !(m->uiFlags.get() & 1u)) return 0;
    const uint32_t cls = m->uiLieID.get();
    if (cls == kMatClassWater || cls == kMatClassOcean || cls == kMatClassCup) return 0;
    if (std::fabs(n[1]) <= 0.86603f) return 0;
    if (cls == kMatClassTeebox || Ter_IsValidDropSurface(Material_IndexOf(m))) return 1;
    return !Ter_CheckObjectAndHazardObstruction(point, 1.5f, 0, 1, 2.0f, 1, 0.577f);
}

void PlaceBall_SetupTarget(PlayerNumber_t player) {
    if (!Valid(player)) return;
    GamePlayer* gp = GetGamePlayer(player);
    float cup[4];
    Physics_GetCupPosition(cup);
    const float dx = gp->bpTarget[0] - cup[0], dz = gp->bpTarget[2] - cup[2];
    gPlaceBall[player].heading = (dx == 0.0f && dz == 0.0f) ? 0.0f : std::atan2(dz, dx) - kPi / 2;
    PlaceBall_ResetMarker(player);
}

void PlaceBall_MoveRight(PlayerNumber_t p) {
    if (Valid(p)) Move(gPlaceBall[p].side, -1.0f);
}
void PlaceBall_MoveLeft(PlayerNumber_t p) {
    if (Valid(p)) Move(gPlaceBall[p].side, 1.0f);
}
void PlaceBall_MoveBack(PlayerNumber_t p) {
    if (Valid(p)) Move(gPlaceBall[p].forward, -1.0f);
}
void PlaceBall_MoveForward(PlayerNumber_t p) {
    if (Valid(p)) Move(gPlaceBall[p].forward, 1.0f);
}

uint8_t PlaceBall_UpdateMomentums(PlayerNumber_t player, float speed) {
    if (!Valid(player)) return 0;
    PlaceBallState& st = gPlaceBall[player];
    GamePlayer* gp = GetGamePlayer(player);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    float L = 1.0f;
    const TGD_MaterialInfo* m = tgd ? Ter_GetSupportingGroundMaterial(tgd, gp->bpTarget) : nullptr;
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
                const float r = m->fRollingResistance.get();
                L = r <= 0.9f ? 1.0f : r <= 1.0f ? 0.85f : 0.5f;
                break;
            }
            default: L = 1.0f; break;
        }
    }
    const float fps = gg.framesPerSec;
    const float f = (fps / 60.0f) * (gg.frameTime * fps);
    const float s = -0.5f * f * speed * L;
    st.side = Toward0(st.side, 0.05f);
    st.forward = Toward0(st.forward, 0.05f);
    st.turn = Toward0(st.turn, 0.05f);
    st.heading = Wrap(st.heading + 2 * kDeg * st.turn * f);

    const float dx = s * st.side, dz = s * st.forward;
    auto candidate = [&](float h, float* out) {
        out[0] = gp->bpTarget[0] - dz * std::sin(h) + dx * std::cos(h);
        out[1] = gp->bpTarget[1];
        out[2] = gp->bpTarget[2] + dz * std::cos(h) + dx * std::sin(h);
        out[3] = 1.0f;
    };
    float c[4];
    candidate(st.heading, c);
    bool ok = PlaceBall_CheckInBounds(c) != 0;
    for (int k = 1; !ok && k <= 6; ++k) {
        for (float sign : {1.0f, -1.0f}) {
            candidate(Wrap(st.heading + sign * float(k) * 15 * kDeg), c);
            if (PlaceBall_CheckInBounds(c)) {
                ok = true;
                st.forward = 0.0f;
                break;
            }
        }
    }
    if (!ok) {
        st.side = st.forward = st.turn = 0.0f;
    } else {
        gp->bpTarget[0] = c[0];
        gp->bpTarget[2] = c[2];
        const float h = tgd ? CamScript_GuessBestPlayableHeight(c, nullptr) : Ter_kNoGround;
        if (h >= kPhysLowGround) gp->bpTarget[1] = h + (GameMgr()->DEPRECATED_GetGameModeID() == 28 ? 1.5f : 0.001f);
    }
    st.validDrop = PlaceBall_IsValidDropLocation(gp->bpTarget);
    return ok ? 1 : 0;
}

void PlaceBall_SetDrawTargetOn(PlayerNumber_t player, uint8_t on) {
    if (Valid(player)) ballTargetMgr.marker[player].zoomed = on;
}

// INTERIM: the marker's drawing through the primitives layer, its camera-facing placement and the HUD's
// placement panel are not built; nothing is drawn.
void PlaceBall_RenderBallTarget(PlayerNumber_t) {}
