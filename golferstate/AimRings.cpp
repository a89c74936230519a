// The aim rings: the three true-aim rings that breathe around the aim point while the player aims, and
// the one-ball ring round the cup.
#include <algorithm>
#include <cmath>
#include <cstring>

#include "camera/CameraController.h"
#include "camera/CameraTuning.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"
#include "golferstate/BreakLine.h"
#include "golferstate/ShotAidDraw.h"
#include "graphics/Camera.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "modes/GameModes.h"
#include "modes/GameModeOneBall.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"
#include "shot/SwingModel.h"

// Builds and draws four bands of triangles held by the break line manager: ring 0 circles the cup,
// rings 1 to 3 pulse around the aim point. AimRings_Render drives them: it rebuilds and animates
// the cup ring when the one-ball mode asks, then refills and draws the aim rings from one frame
// counter. Ground heights, hover height and counters persist in gTrueAimRing and are shared by the
// three aim rings. AimRings_InitForHole must have opened the shader objects before anything is
// drawn.
TrueAimRingState gTrueAimRing = {{}, 3, {}, 0.25f, 0, 1, 0};
int32_t siOneBallDisplayFramecount = 0;

namespace {

constexpr float kTwoPi = 6.28318530717959f;
// The last key is 65 because AimRings_Render wraps its counter at 66, so the tables span exactly
// one cycle.
constexpr int32_t kKeyFrames[12] = {0, 6, 12, 18, 24, 27, 36, 39, 45, 51, 63, 65};
constexpr float kSizeFactors[3][12] = {
    {0.965f, 1.0f, 1.0f, 1.0f, 0.718f, 0.735f, 0.788f, 0.806f, 0.841f, 0.876f, 0.947f, 0.959f},
    {0.7f, 0.735f, 0.771f, 0.806f, 0.841f, 0.859f, 0.912f, 0.929f, 0.965f, 1.0f, 1.0f, 1.0f},
    {0.841f, 0.876f, 0.911f, 0.947f, 0.982f, 1.0f, 1.0f, 1.0f, 0.718f, 0.753f, 0.824f, 0.835f}};
// Alpha is at or near 0 where the same row of kSizeFactors drops from full size to small, which
// hides the jump: row 0 shrinks from 1.0 to 0.718 over frames 18 to 24, with an alpha step of 0 at
// both keys. Change the two tables together.
constexpr float kAlphaSteps[3][12] = {{15, 10, 5, 0, 0, 1, 4, 5, 7, 9, 13, 14},
                                      {0, 2, 4, 6, 8, 9, 12, 13, 15, 8, 0, 0},
                                      {8, 10, 12, 14, 14, 8, 6, 0, 1, 3, 7, 8}};
constexpr float sfCVDisplay_HoverHeights[2] = {0.25f, 1.0f};
constexpr float sfCircleHeightDeltaLimit = 0.035f;
// The one-ball mode sizes its highlight count by this: max(1, trunc(ring radius x 0.0468)).
constexpr float sfUtility_NumHighlightsMultiplier = 0.0468f;
constexpr uint8_t kOrange[4] = {255, 150, 0, 128};

// The value of a key-frame table at frame f (linear between key frames; the last key holds after it).
float KeyValue(const float* values, int32_t f) {
    // Size row 0 at frame 21 lies between keys 18 and 24, so t is 0.5 and the result 1.0 + 0.5 *
    // (0.718 - 1.0) = 0.859.
    for (int j = 0; j < 11; ++j) {
        if (f >= kKeyFrames[j] && f < kKeyFrames[j + 1]) {
            const float t = float(f - kKeyFrames[j]) / float(kKeyFrames[j + 1] - kKeyFrames[j]);
            return values[j] + t * (values[j + 1] - values[j]);
        }
    }
    return values[11];
}

AimRing* Ring(int32_t i) { return gBreakLineMgr && i >= 0 && i < 4 ? &gBreakLineMgr->rings[i] : nullptr; }

// The one-ball mode when it is the game being played, else null.
GameModeOneBall* CurrentOneBall() {
    GameManager* mgr = GameMgr();
    return mgr && mgr->GetGameMode() == &oneball ? &oneball : nullptr;
}

float HighestGround(TGD_TerrainInfo* tgd, const float* p) {
    if (!tgd) return Ter_kNoGround;
    float h = Ter_GetHighestPlayableGroundHeight(tgd, p);
    if (h == Ter_kNoGround) h = Ter_GetHighestGroundHeight(tgd, p);
    return h;
}

float HoverTarget(PlayerNumber_t player) {
    const int32_t view = GetGamePlayer(player)->viewIndex;
    if (view < 0 || view >= VC_NUM_VIEWS) return sfCVDisplay_HoverHeights[0];
    const RC_SRenderCtx* ctx = gViewControllers[view].spRenderCtx;
    const CA_SCamera* cam = ctx ? ctx->spCamera : nullptr;
    if (!cam) return sfCVDisplay_HoverHeights[0];
    const float* d = cam->Direction;
    const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    // The min keeps rounding from pushing the ratio past 1, where asin gives NaN. A zero direction
    // counts as level.
    const float deg = len > 0.0f ? std::asin(std::min(std::fabs(d[1]) / len, 1.0f)) * 57.29578f : 0.0f;
    const float hoverAngle = CameraTuning_Get().m_TrueAimRingAngle;
    // At half the tuned angle the height is 0.25 + 0.5 * 0.75 = 0.625. A tuned angle of 0 would
    // divide by zero, so it selects the upper height directly.
    const float t = std::clamp(hoverAngle != 0.0f ? deg / hoverAngle : 1.0f, 0.0f, 1.0f);
    return sfCVDisplay_HoverHeights[0] + t * (sfCVDisplay_HoverHeights[1] - sfCVDisplay_HoverHeights[0]);
}

}  // namespace

// Needs gBreakLineMgr to exist already; without it the first Ring call gives null and nothing is
// opened.
void AimRings_InitForHole() {
    for (int i = 0; i < 4; ++i) {
        AimRing* r = Ring(i);
        if (!r) return;
        ShotAid_OpenObject(&r->shaderObject, SD_PrelitUVAnimation, kAimRingVertices);
        r->vertexCount = kAimRingVertices;
        r->enabled = 1;
    }
}

void AimRings_CloseAfterHole() {
    for (int i = 0; i < 4; ++i)
        if (AimRing* r = Ring(i)) {
            ShotAid_CloseObject(&r->shaderObject);
            r->enabled = 0;
        }
}

void SetTrueAimRing(PlayerNumber_t player, int32_t level, uint8_t newLook) {
    AimRing* ring = Ring(level + 1);
    if (!ring || level < 0 || level > 2 || player < 0 || player >= 4) return;
    TrueAimRingState& s = gTrueAimRing;
    GamePlayer* gp = GetGamePlayer(player);
    const float* aim = gp->shot.target;
    bool recompute = false;
    // Only x and z decide whether the aim moved. A move samples the ground at once and sets the
    // tracker to 3; the next three calls without a move count it down to 0, and the one reaching 0
    // samples a last time. After that the stored heights are reused, which saves the terrain
    // queries.
    const float dx = aim[0] - s.aimPoint[0], dz = aim[2] - s.aimPoint[2];
    if (std::sqrt(dx * dx + dz * dz) > 0.001f) {
        std::memcpy(s.aimPoint, aim, sizeof(s.aimPoint));
        s.userXZTracker = 3;
        recompute = true;
    } else if (s.userXZTracker > 0) {
        recompute = --s.userXZTracker == 0;
    }
    float R = SW_GetClubVariability(player, gp->shot.club, level);
    if (R == 0.0f) R = 1.0f;
    const int32_t f = s.siCVDisplayFramecount;
    const float Rp = R * KeyValue(kSizeFactors[level], f);
    // The band widens with the ring: at Rp = 10 it is 0.2 + 0.4 = 0.6 wide, so the inner radius is
    // 9.4. Very small rings would go negative and are held at 0.
    const float r = std::max(Rp - (0.2f + Rp / 25.0f), 0.0f);
    if (recompute) {
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        for (int j = 0; j < kAimRingSamples; ++j) {
            const float a = kTwoPi * float(j) / float(kAimRingSamples);
            const float p[4] = {s.aimPoint[0] + Rp * std::cos(a), s.aimPoint[1], s.aimPoint[2] + Rp * std::sin(a), 1};
            s.heights[j] = HighestGround(tgd, p);
        }
    }
    const float h = HoverTarget(player);
    // A new look snaps to the target height; otherwise a call moves it by at most 0.035. With one
    // call per level a frame can move it by 0.105, and going from 0.25 to 1.0 takes 22 calls.
    if (newLook)
        s.fCircleHoverHeight = h;
    else
        s.fCircleHoverHeight += std::clamp(h - s.fCircleHoverHeight, -sfCircleHeightDeltaLimit, sfCircleHeightDeltaLimit);
    // Truncation comes before the factor 10, so alpha moves in steps of 10: level 0 at frame 3
    // interpolates to 12.5, becomes 12 and gives 120.
    const uint8_t alpha = static_cast<uint8_t>(std::clamp(F2I32(KeyValue(kAlphaSteps[level], f)) * 10, 0, 255));
    const int32_t* colour = CameraTuning_Get().m_TrueAimRingColour;
    const float a0 = SW_GetClubVariabilityEllipseAxis(0), a1 = SW_GetClubVariabilityEllipseAxis(1);
    // Section 80 repeats the angle of section 0 to close the strip, which makes 81 sections and
    // 162 vertices.
    for (int i = 0; i <= 80; ++i) {
        const float phi = kTwoPi * float(i) / 80.0f;
        const float c = std::cos(phi), sn = std::sin(phi);
        const float ground = s.heights[(2 * i) % kAimRingSamples];
        const float y = ground + s.fCircleHoverHeight;
        float* in = ring->positions[2 * i];
        float* out = ring->positions[2 * i + 1];
        in[0] = s.aimPoint[0] + r * a1 * c, in[1] = y, in[2] = s.aimPoint[2] + r * a0 * sn;
        out[0] = s.aimPoint[0] + Rp * a1 * c, out[1] = y, out[2] = s.aimPoint[2] + Rp * a0 * sn;
        for (int v = 0; v < 2; ++v)
            for (int k = 0; k < 3; ++k) ring->colours[2 * i + v][k] = static_cast<uint8_t>(std::clamp(colour[k], 0, 255));
        // The transparent inner edge makes the band fade out toward the middle.
        ring->colours[2 * i][3] = 0;
        ring->colours[2 * i + 1][3] = alpha;
        ring->texCoords[2 * i][0] = ring->texCoords[2 * i + 1][0] = float(i) / 80.0f;
        ring->texCoords[2 * i][1] = 1.0f;
        ring->texCoords[2 * i + 1][1] = 0.0f;
        // A section over no ground is hidden, with the sections on both sides of the gap.
        if (y < -1000.0f) {
            ring->colours[2 * i + 1][3] = 0;
            if (i > 0) ring->colours[2 * i - 1][3] = 0;
            s.bPreviousSectionTooLow = 1;
        } else if (s.bPreviousSectionTooLow) {
            ring->colours[2 * i + 1][3] = 0;
            s.bPreviousSectionTooLow = 0;
        }
    }
    // With the one-ball circle in force, five points of the ring are tested for out of bounds: one to four
    // outside give the whole ring the first warning colour, all five the second, at the ring's alpha.
    if (const GameModeOneBall* ob = CurrentOneBall(); ob && ob->m_bCircleDrawn) {
        int32_t outside = 0;
        for (int i = 0; i <= 80; i += 20)
            if (!Ter_PointInOOBNetwork(ring->positions[2 * i + 1])) ++outside;
        if (outside > 0) {
            const CameraTuningVars_t& t = CameraTuning_Get();
            const int32_t* warn = outside == 5 ? t.m_TrueAimRingColour2 : t.m_TrueAimRingColour;
            for (int v = 0; v < kAimRingVertices; ++v) {
                for (int k = 0; k < 3; ++k) ring->colours[v][k] = static_cast<uint8_t>(std::clamp(warn[k], 0, 255));
                ring->colours[v][3] = alpha;
            }
        }
    }
    ring->vertexCount = kAimRingVertices;
}

void AimRings_Render(int32_t view) {
    if (!gBreakLineMgr || view < 0 || view >= VC_NUM_VIEWS) return;
    // The one-ball circle of trust: rebuilt when the mode has drawn a new one, and shown with its running
    // highlight while it is in force.
    if (GameModeOneBall* ob = CurrentOneBall()) {
        // ResetOneBallRing clears m_bCircleValid itself, so its 2400-point sampling runs once for
        // a new circle and not on every pass.
        if (ob->m_bCircleValid) ResetOneBallRing(ob->m_fCircleRadius, ob->m_fCircleWeight);
        if (ob->m_bCircleDrawn)
            AnimateOneBallCircle(std::max(1, F2I32(ob->m_fCircleRadius * sfUtility_NumHighlightsMultiplier)));
    }
    TrueAimRingState& s = gTrueAimRing;
    const PlayerNumber_t player = gViewControllers[view].eActivePlayer;
    const bool show = player >= 0 && player < 4 &&
                      gViewControllers[view].sCameraController.m_Mode == CAMMODE_TRUEAIM &&
                      GetGamePlayer(player)->shot.shotType != 0;
    // Leaving the aim view rewinds the cycle and asks for a new look, so the next showing starts
    // at frame 0 with the hover height snapped, not easing from a stale value.
    if (!show) {
        s.siCVDisplayFramecount = 0;
        s.bNewAimingLook = 1;
        s.bPreviousSectionTooLow = 0;
        return;
    }
    for (int k = 0; k < 3; ++k) {
        SetTrueAimRing(player, k, s.bNewAimingLook);
        AimRing& r = gBreakLineMgr->rings[k + 1];
        if (r.enabled) RenderTriStripShaderThing(&r.shaderObject, r.positions, r.colours, r.texCoords, r.vertexCount, 1);
    }
    // Cleared only after the loop, so that all three levels get the same flag.
    s.bNewAimingLook = 0;
    if (++s.siCVDisplayFramecount >= 66) s.siCVDisplayFramecount = 0;
}

void ResetOneBallRing(float radius, float width) {
    AimRing* ring = Ring(0);
    if (!ring || !GameMgr()->GetGameMode()) return;
    if (GameModeOneBall* ob = CurrentOneBall()) ob->m_bCircleValid = 0;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    float c[4];
    GameMgr()->GetGameData()->GetCupLocation(c);
    const float R = radius + width;
    // The offset above the ground follows the radius: 20 gives 0.2, 5 gives 0.05 and 0.5 gives
    // 0.01.
    const float lift = radius > 15.0f ? 0.2f : (radius < 1.0f ? 0.01f : 0.05f);
    ring->vertexCount = kAimRingVertices;
    float samples[kAimRingSamples];
    float m = -10000.0f, first = 0.0f;
    for (int k = 0; k < 2400; ++k) {
        const float a = kTwoPi * float(k) / 2400.0f;
        const float p[4] = {c[0] + R * std::cos(a), c[1], c[2] + R * std::sin(a), 1.0f};
        float h = Ter_kNoGround;
        if (tgd) {
            const float up10[4] = {p[0], p[1] + 10.0f, p[2], 1.0f};
            const int32_t under = Material_IndexOf(Ter_GetSupportingWorldMaterial(tgd, up10));
            if (under == 98 || under == 105) {
                const float beside[4] = {p[0] + 0.113f, p[1], p[2], 1.0f};
                h = Ter_GetHighestPlayableGroundHeight(tgd, beside);
            } else {
                h = Ter_GetHighestPlayableGroundHeight(tgd, p);
            }
            h += lift;
            const float up60[4] = {p[0], p[1] + 60.0f, p[2], 1.0f};
            const int32_t top = Material_IndexOf(Ter_GetSupportingWorldMaterial(tgd, up60));
            if (top >= 0) {
                const uint32_t lie = MaterialTypes::getLieID(top);
                const bool playable = lie == 2 || lie == 3 || lie == 4 || lie == 5 || lie == 6 || lie == 7 ||
                                      lie == 11 || lie == 16 || lie == 20;
                // -10000 is also the start value of m, so a rejected point loses to any usable
                // point of its group.
                if ((MaterialTypes::getFlags(top) & 0x10u) || !playable) h = -10000.0f;
            }
        }
        if (k == 0) first = h;
        m = std::max(m, h);
        // Every fifteenth point closes a group and stores its maximum, so bumps between samples
        // still lift the band: sample 0 is point 0 alone, sample 1 covers points 1 to 15. This
        // writes 2400 / 15 = 160 entries, so kAimRingSamples must not be smaller.
        if (k % 15 == 0) {
            samples[k / 15] = m;
            m = -10000.0f;
        }
    }
    float accepted = 0.0f;
    for (int j = 0; j < kAimRingSamples; ++j) {
        float& v = samples[j];
        // Unusable samples, an exact 0 included, take the last good value, or 0 if there was none
        // yet: bad, 3.2, bad becomes 0, 3.2, 3.2.
        if (v == 0.0f || v > 1000.0f || v < -1000.0f)
            v = accepted;
        else
            accepted = v;
        // A sample is raised to its follower when that is higher, so 1, 2, 3 becomes 2, 3, 3 and
        // the band clears rising ground.
        if (j > 0 && v > samples[j - 1]) samples[j - 1] = v;
    }
    if (first == 0.0f || first < -1000.0f || first > 1000.0f) {
        // Search for the first non-zero sample within the array only.
        int j = 0;
        while (j < kAimRingSamples - 1 && samples[j] == 0.0f) ++j;
        // Leading zeros had no good value before them, so they take the first non-zero one after
        // them.
        for (int k = 0; k < j; ++k) samples[k] = samples[j];
    }
    for (int i = 0; i <= 80; ++i) {
        const float a = kTwoPi * float(i) / 80.0f;
        const float h = samples[(2 * i) % kAimRingSamples];
        float* in = ring->positions[2 * i];
        float* out = ring->positions[2 * i + 1];
        in[0] = c[0] + radius * std::cos(a), in[1] = h, in[2] = c[2] + radius * std::sin(a);
        out[0] = c[0] + R * std::cos(a), out[1] = h, out[2] = c[2] + R * std::sin(a);
        ring->texCoords[2 * i][0] = ring->texCoords[2 * i + 1][0] = float(i) / 80.0f;
        ring->texCoords[2 * i][1] = 1.0f;
        ring->texCoords[2 * i + 1][1] = 0.0f;
        std::memcpy(ring->colours[2 * i], kOrange, 4);
        std::memcpy(ring->colours[2 * i + 1], kOrange, 4);
    }
}

// The old pair must be painted back before the counter moves, or it would keep the highlight. The
// counter stays within 0 to 80, so the highest vertex touched is 161. The function also draws the
// ring, so one call is one step and one draw.
void AnimateOneBallCircle(int32_t highlights) {
    AimRing* ring = Ring(0);
    if (!ring) return;
    const int32_t n = std::max(1, highlights);
    const uint8_t highlight[4] = {127, 75, 0, 128};
    // Each of the n writes lands on the same pair: one pair a frame carries the highlight.
    for (int32_t k = 0; k < n; ++k) {
        std::memcpy(ring->colours[2 * siOneBallDisplayFramecount], kOrange, 4);
        std::memcpy(ring->colours[2 * siOneBallDisplayFramecount + 1], kOrange, 4);
    }
    if (++siOneBallDisplayFramecount > 80) siOneBallDisplayFramecount = 0;
    for (int32_t k = 0; k < n; ++k) {
        std::memcpy(ring->colours[2 * siOneBallDisplayFramecount], highlight, 4);
        std::memcpy(ring->colours[2 * siOneBallDisplayFramecount + 1], highlight, 4);
    }
    if (ring->enabled)
        RenderTriStripShaderThing(&ring->shaderObject, ring->positions, ring->colours, ring->texCoords,
                                  ring->vertexCount, 1);
}
