// The break line: the putt preview and its ribbon, the green-roll line, the practice preview and the
// caddie's tip.
#include "golferstate/BreakLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/AICore.h"
#include "ai/Event.h"
#include "camera/CameraController.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "core/Misc.h"
#include "game/GameManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/ShotAidDraw.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/Physics.h"

// Launches a copy of the player's ball with the putt's own physics and turns its path into a
// textured strip of vertex pairs. Two routes fill it: Reset launches the current aim and Render
// then steps it once per call, while ResetForGreenRoll launches the stored ideal putt,
// GreenRollSim steps it and GreenRollComplete makes it visible. GetCaddyTipInfo links the two,
// waiting for the preview to finish and then storing the ideal shot that the second route
// launches. InitModule must come before InitForHole, which allocates the buffers a reset clears,
// and CloseAfterHole must free them while the manager still exists.
BreakLineMgr* gBreakLineMgr = nullptr;
BreakLineData puttPreviewData;
uint8_t sBreakLineReady = 0;
// Both the preview and the green roll step the ball through this pointer, so replacing it changes
// the path of both.
void (*gBreakLineStep)(PhysicsBall_t* ball, float seconds, float step) = &Physics_TimedSimulation;

// Column 0 is the upper end of the row's distance band; the other eleven columns are the error for
// levels 0 to 10.
const float gDistanceErrorTable[10][12] = {
    {1.5f, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1},         {3, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1},
    {5, 4, 4, 4, 3, 3, 3, 2, 2, 2, 1, 1},            {7, 6, 6, 6, 5, 5, 4, 4, 3, 2, 2, 1},
    {10, 6, 6, 6, 5, 5, 4, 4, 3, 2, 2, 2},           {15, 12, 12, 11, 11, 10, 9, 8, 7, 6, 5, 4},
    {20, 16, 15, 14, 13, 12, 11, 10, 9, 8, 7, 6},    {25, 18, 17, 16, 15, 14, 13, 12, 11, 10, 9, 8},
    {30, 20, 19, 18, 17, 16, 15, 14, 13, 12, 11, 10}, {99, 24, 23, 22, 21, 20, 19, 18, 17, 16, 14, 12}};

namespace {

constexpr float kPi = 3.14159265358979f;
// Marker values returned in place of a tip. GetCaddyTipInfo rejects offsets beyond 900 either way,
// so a real answer cannot be mistaken for one of them.
constexpr float kNotReady = -999.0f;
constexpr float kNoTip = 999.0f;

void* Alloc(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &cls);
    void* block = gGolfAllocator.Alloc(size, align);
    if (!block) Diag_Printf("break line: no memory for a block of %u bytes", static_cast<unsigned>(size));
    return block;
}
// Takes the pointer by reference and nulls it, so closing a record twice does not free a block
// twice.
template <typename T>
void FreeT(T*& block) {
    if (block) gGolfAllocator.Free(static_cast<void*>(block), 0);
    block = nullptr;
}

int32_t Budget() { return GameMgr()->GetGameData()->usingSplitScreen ? kBreakLineVerticesSplit : kBreakLineVertices; }

// Blanking the record forgets any buffers it held, so an open record must go through CloseRecord
// first. The budget is fixed here for the hole: 900 vertices need 10800, 3600 and 7200 bytes. If
// one of the three allocations fails, enabled stays 0 and the ribbon code leaves the buffers
// alone.
void OpenRecord(BreakLineData& r) {
    r = BreakLineData{};
    r.budget = Budget();
    const uint32_t n = static_cast<uint32_t>(r.budget);
    r.positions = static_cast<float(*)[3]>(Alloc(n * 12));
    r.colours = static_cast<uint8_t(*)[4]>(Alloc(n * 4));
    r.texCoords = static_cast<float(*)[2]>(Alloc(n * 8));
    ShotAid_OpenObject(&r.shaderObject, SD_PrelitUVAnimation, n);
    r.enabled = r.positions && r.colours && r.texCoords;
    // Holds a squared distance. It starts far above real values so that the first step counts as
    // an approach to the cup.
    r.closestDistance = 1000000.0f;
}

void CloseRecord(BreakLineData& r) {
    ShotAid_CloseObject(&r.shaderObject);
    FreeT(r.positions);
    FreeT(r.colours);
    FreeT(r.texCoords);
    r.enabled = 0;
}

BreakLineData* Record(eBreaklineType kind) {
    if (kind == BREAKLINE_PRACTICE) return &puttPreviewData;
    // One record, the one of view 0: other views have no break line.
    if (!gBreakLineMgr || gBreakLineMgr->view != 0) return nullptr;
    return &gBreakLineMgr->line;
}

// Ignores height: distances are measured on the x-z plane.
float HDist(const float* a, const float* b) {
    const float dx = a[0] - b[0], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dz * dz);
}
float Dist2(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return dx * dx + dy * dy + dz * dz;
}

float AimDistance(const GamePlayer* gp) { return HDist(gp->shot.ball.position, gp->shot.target); }

// Corrects by one turn at most, so the input must lie within three half turns of zero. For example
// 4.0 becomes 4.0 - 6.283 = -2.283.
float WrapAngle(float a) {
    if (a > kPi) a -= 2.0f * kPi;
    if (a < -kPi) a += 2.0f * kPi;
    return a;
}

bool Moving(const PhysicsBall_t& b) {
    return b.motionState == kBallFlying || b.motionState == 3 || b.motionState == kBallRolling;
}

void Trigger(EVENTID_e id, float* pos) {
    if (gBreakLineMgr) EVENT_Trigger(gBreakLineMgr->player, id, pos, -1);
}

// Steps 1 and 2 of a reset: who the preview belongs to and, for a putt in range, a fresh record.
bool PrepareReset(int32_t view, bool clearStatus) {
    BreakLineMgr* m = gBreakLineMgr;
    if (!m || view < 0 || view >= VC_NUM_VIEWS) return false;
    // The view is stored before the checks below because Record reads it: after a reset for
    // another view, Record returns null for the view line.
    m->view = view;
    m->player = gViewControllers[view].eActivePlayer;
    if (m->player < 0 || m->player >= 4) return false;
    m->gamePlayer = GetGamePlayer(m->player);
    // The green roll skips this clearing, so the ideal-putt result it is about to play stays
    // marked as calculated.
    if (clearStatus) {
        m->previewDone = 0;
        m->idealCalculated = m->idealFailed = 0;
        m->drawCount = 0;
    }
    GamePlayer* gp = m->gamePlayer;
    const float d = AimDistance(gp);
    // Accepts shot type 0 with the target more than 0 and less than 75 away; a ball lying exactly
    // on its target is refused.
    if (gp->shot.shotType != 0 || !(d > 0.0f && d < 75.0f)) return false;
    // The cup position must be fetched before the first step, since both simulations measure their
    // distance to it.
    ShotAid_HoleCup(m->cup);
    BreakLineData* r = Record(BREAKLINE_VIEW);
    if (r) {
        r->vertexCount = 0;
        r->powerOffset = 0.0f;
        r->visible = 0;
    }
    ResetRenderData(BREAKLINE_VIEW);
    // There are two adjustment slots: view 0 uses the first and higher views share the second.
    const int32_t v = std::min(view, 1);
    m->powerAdjust[v] = 1.0f;
    m->angle[v] = gp->shot.aimAngle;
    return r != nullptr;
}

// The copy and set-up of the preview ball shared by both launches.
BreakLineData* PrepareBall() {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = Record(BREAKLINE_VIEW);
    if (!m || !r || !m->gamePlayer) return nullptr;
    GamePlayer* gp = m->gamePlayer;
    // The whole ball is copied, so stepping the preview leaves the player's ball where it lies.
    r->ball = gp->shot.ball;
    r->closestDistance = 1000000.0f;
    r->passedCup = 0;
    std::memcpy(r->aimPoint, gp->shot.target, sizeof(r->aimPoint));
    r->simulating = 1;
    // Makes the next Render call that reaches the line return early, so stepping starts one call
    // later.
    r->skipFrame = 1;
    std::memcpy(r->firstPoint, r->ball.position, sizeof(r->firstPoint));
    r->ball.flags |= kBallPreview;
    r->ball.motionState = 0;
    return r;
}

}  // namespace

// ---- module and hole ---------------------------------------------------------------------------------

void BreakLine::InitModule() {
    if (gBreakLineMgr) CloseModule();
    gBreakLineMgr = new (QV::golf) BreakLineMgr{};
    if (!gBreakLineMgr) {
        Diag_Printf("break line: no memory for the manager; no break line this round");
        return;
    }
    gBreakLineMgr->alphaMax = 27.0f;
    gBreakLineMgr->alphaStart = 0.0f;
}

void BreakLine::CloseModule() {
    if (!gBreakLineMgr) return;
    delete gBreakLineMgr;
    gBreakLineMgr = nullptr;
}

void BreakLine::InitForHole() {
    BreakLineMgr* m = gBreakLineMgr;
    if (!m) return;
    // OpenRecord would overwrite live buffer pointers, so records left open from an earlier hole
    // are freed first.
    if (m->line.enabled || puttPreviewData.enabled) CloseAfterHole();
    m->uvAnim[0] = -800.0f;
    m->uvAnim[1] = 0.0f;
    m->uvAnim[2] = 100.0f;
    m->uvAnim[3] = 0.01f;
    OpenRecord(m->line);
    OpenRecord(puttPreviewData);
    AimRings_InitForHole();
    HashString id;
    id.Set("brklinesolid");
    TG_iFindTextureGroupAndTexture(id, &m->textureGroup, &m->texture, 0, 0);
    // Keeps Render from stepping or drawing the line until ResetRenderData has prepared a record.
    sBreakLineReady = 0;
}

// The practice record is a global outside the manager, so it is closed even when there is no
// manager.
void BreakLine::CloseAfterHole() {
    if (gBreakLineMgr) CloseRecord(gBreakLineMgr->line);
    CloseRecord(puttPreviewData);
    AimRings_CloseAfterHole();
}

// ---- preview -----------------------------------------------------------------------------------------

void BreakLine::Reset(int32_t view) {
    if (PrepareReset(view, true)) StartPhysicsSimulation();
}

void BreakLine::ResetForGreenRoll(int32_t view) {
    if (PrepareReset(view, false)) StartGreenRollSimulation();
}

// Launches along the player's aim. Just after a reset the power offset is 0 and the adjustment 1,
// so the strength passed on is 1.0.
void StartPhysicsSimulation() {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = PrepareBall();
    if (!r) return;
    GamePlayer* gp = m->gamePlayer;
    const int32_t v = std::min(m->view, 1);
    const float angle = WrapAngle(r->angleOffset + m->angle[v]);
    Physics_ShotImpact(&r->ball, gp->shot.club, gp->shot.putterClass, gp->shot.shotType, 0.0f,
                       r->powerOffset + m->powerAdjust[v], angle, gp->shot.faceDirection, gp->shot.strokeDirection, 0,
                       0);
}

// Strength, aim and putter class come from the stored ideal shot, while club, face and stroke
// direction come from the player's current shot. GetCaddyTipInfo must have stored the ideal shot
// beforehand.
void BreakLine::StartGreenRollSimulation() {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = PrepareBall();
    if (!r) return;
    GamePlayer* gp = m->gamePlayer;
    CoreShotInfo_t& ideal = m->idealShot;
    Physics_ShotImpact(&r->ball, gp->shot.club, ideal.putterClass, gp->shot.shotType, 0.0f, ideal.strength,
                       WrapAngle(ideal.aimAngle), gp->shot.faceDirection, gp->shot.strokeDirection, 0, 0);
    m->rendering = 1;
}

// Advances the preview by one step and returns true when there is nothing more to do: no record,
// ball at rest, ball within 0.001 of the cup, or buffer full.
bool RunPhysicsSimulation() {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = Record(BREAKLINE_VIEW);
    if (!m || !r) return true;
    r->distanceToCup = std::sqrt(Dist2(r->ball.position, m->cup));
    if (!Moving(r->ball) || r->distanceToCup <= 0.001f) return true;
    gBreakLineStep(&r->ball, 0.02f, 4.0f);
    const float d2 = Dist2(r->ball.position, m->cup);
    // Squared distances are compared, which gives the same order without a root. The first step
    // that brings the ball no nearer raises the passed-cup event; passedCup then blocks repeats
    // until the next launch.
    if (d2 < r->closestDistance) {
        r->closestDistance = d2;
        std::memcpy(r->closestPoint, r->ball.position, sizeof(r->closestPoint));
    } else if (!r->passedCup) {
        r->passedCup = 1;
        Trigger(EVENTID_BreaklinePassedCup, r->ball.prevPosition);
    }
    AddBreakLinePoint(r->ball.position, BREAKLINE_VIEW);
    // Points add vertices in pairs and AddBreakLinePoint refuses the last one, so with a budget of
    // 900 the run ends at 898.
    if (r->vertexCount + 2 >= r->budget) {
        r->simulating = 0;
        return true;
    }
    return false;
}

// Steps the green-roll ball and reports through passed when it stops getting nearer to the cup.
// From then on each step's position is undone, which holds the ball at its nearest point. A ball
// that comes to rest is also put back to where the step began, but passed stays 0.
PhysicsBall_t* BreakLine::GreenRollSim(int32_t, float seconds, float step, uint8_t* passed) {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = Record(BREAKLINE_VIEW);
    uint8_t dummy = 0;
    if (!passed) passed = &dummy;
    *passed = 0;
    if (!m || !r) return nullptr;
    float p0[4];
    std::memcpy(p0, r->ball.position, sizeof(p0));
    gBreakLineStep(&r->ball, seconds, step);
    const float d2 = Dist2(r->ball.position, m->cup);
    r->distanceToCup = std::sqrt(d2);
    if (Moving(r->ball) && r->distanceToCup > 0.001f) {
        if (d2 < r->closestDistance) {
            r->closestDistance = d2;
            std::memcpy(r->closestPoint, r->ball.position, sizeof(r->closestPoint));
            AddBreakLinePoint(r->ball.position, BREAKLINE_VIEW);
        } else if (!r->passedCup) {
            r->passedCup = 1;
            *passed = 1;
            // The point must be added before the position is restored, because for this kind
            // AddBreakLinePoint places the pair at the ball's current position.
            AddBreakLinePoint(r->ball.position, BREAKLINE_VIEW);
            std::memcpy(r->ball.position, p0, sizeof(p0));
        } else {
            std::memcpy(r->ball.position, p0, sizeof(p0));
            *passed = 1;
        }
    } else if (!Moving(r->ball)) {
        std::memcpy(r->ball.position, p0, sizeof(p0));
    }
    return &r->ball;
}

// Freezes the number of vertices to draw and sets visible, which both RenderBreakLine and
// ShownLine require.
void BreakLine::GreenRollComplete(int32_t, int32_t) {
    BreakLineMgr* m = gBreakLineMgr;
    BreakLineData* r = Record(BREAKLINE_VIEW);
    if (!m || !r) return;
    m->drawCount = r->vertexCount;
    r->visible = 1;
}

void BreakLine::Render(int32_t view) {
    BreakLineMgr* m = gBreakLineMgr;
    if (!m) return;
    // The rings are drawn before the checks below, so they do not depend on the break line's own
    // conditions.
    AimRings_Render(view);
    if (view < 0 || view >= VC_NUM_VIEWS) return;
    const PlayerNumber_t player = gViewControllers[view].eActivePlayer;
    if (player < 0 || player >= 4) return;
    GamePlayer* gp = GetGamePlayer(player);
    if (gp->shot.shotType != 0 || gp->swing.subState != 0 || GOLFERSTATE_IsFlybyState(GOLFERSTATE_GetCurrentState(player)) ||
        AimDistance(gp) >= 75.0f || PLR_IsAIPlayer(player) || !sBreakLineReady)
        return;
    BreakLineData* r = view == 0 ? &m->line : nullptr;
    if (!r) return;
    if (r->skipFrame) {
        r->skipFrame = 0;
        return;
    }
    // The step is the last operand, so it runs only if the record is usable, active and
    // unfinished. It advances once per call, and the done event follows when it returns true.
    if (r->enabled && r->simulating && !m->previewDone && RunPhysicsSimulation()) {
        m->previewDone = 1;
        EVENT_Trigger(player, EVENTID_BreaklineDone, r->ball.position, -1);
        r->simulating = 0;
    }
    if (m->rendering) RenderBreakLine(r, BREAKLINE_VIEW);
}

uint8_t BreakLine::IdealLineCalculated() { return gBreakLineMgr ? gBreakLineMgr->idealCalculated : 0; }

// The failed answer has meaning once computing is 0; until then it reads 0 whatever the outcome
// will be.
void BreakLine::GetIdealLineStatus(uint8_t* computing, uint8_t* failed) {
    const uint8_t calculated = IdealLineCalculated();
    if (computing) *computing = calculated ? 0 : 1;
    if (failed) *failed = calculated && gBreakLineMgr ? gBreakLineMgr->idealFailed : 0;
}

void BreakLine::SetRendering(uint8_t on) {
    if (gBreakLineMgr) gBreakLineMgr->rendering = on;
}

const BreakLineData* BreakLine::ShownLine(int32_t view) {
    const BreakLineMgr* m = gBreakLineMgr;
    if (!m || view != 0 || m->view != 0 || !m->line.enabled) return nullptr;
    return m->line.visible ? &m->line : nullptr;
}

// ---- ribbon ------------------------------------------------------------------------------------------

void ResetRenderData(eBreaklineType kind) {
    // Fills each pair with a flat cross-section 0.048 wide around the origin. AddBreakLinePoint
    // turns and moves these values in place, so the buffers must pass through here before a new
    // path is recorded.
    BreakLineData* r = Record(kind);
    if (!r || !r->enabled) return;
    r->vertexCount = 0;
    r->texturePhase = 0;
    r->visible = 0;
    sBreakLineReady = 1;
    // Only the pairs the buffers hold (450 in split-screen play).
    const int32_t pairs = r->budget / 2;
    for (int32_t j = 0; j < pairs; ++j) {
        // Runs 0, 0.2, 0.4, 0.6, 0.8, 1.0 over six pairs and starts again at 0 with the seventh.
        const float u = float(j % 6) / 5.0f;
        float* a = r->positions[2 * j];
        float* b = r->positions[2 * j + 1];
        a[0] = 0, a[1] = 0, a[2] = 0.024f;
        b[0] = 0, b[1] = 0, b[2] = -0.024f;
        for (int v = 0; v < 2; ++v) {
            uint8_t* c = r->colours[2 * j + v];
            c[0] = c[1] = c[2] = 128;
            c[3] = 51;
        }
        r->texCoords[2 * j][0] = u;
        r->texCoords[2 * j][1] = 0.0f;
        r->texCoords[2 * j + 1][0] = u;
        r->texCoords[2 * j + 1][1] = 1.0f;
    }
}

void AddBreakLinePoint(const float* p, eBreaklineType kind) {
    BreakLineData* r = Record(kind);
    if (!r || !p) return;
    // The practice line has no simulated ball, so the previous point is kept in the record. Four
    // floats are copied, so the caller's point must hold four. On the first point previous and
    // current are equal, which gives a zero direction.
    if (kind == BREAKLINE_PRACTICE) {
        if (r->vertexCount == 0) {
            std::memcpy(r->firstPoint, p, sizeof(float) * 4);
            std::memcpy(r->previousPoint, p, sizeof(float) * 4);
        }
        std::memcpy(r->ball.position, p, sizeof(float) * 4);
    }
    if (!r->enabled || r->vertexCount + 2 >= r->budget) return;
    const int32_t n = r->vertexCount;
    const float* prev = kind == BREAKLINE_PRACTICE ? r->previousPoint : r->ball.prevPosition;
    float d[3] = {p[0] - prev[0], 0.0f, p[2] - prev[2]};
    const float len = std::sqrt(d[0] * d[0] + d[2] * d[2]);
    // A step without horizontal movement keeps a zero direction instead of dividing by zero; the
    // angle below then becomes a quarter turn.
    if (len > 0.0f) d[0] /= len, d[2] /= len;
    const float dot = d[2];
    float theta = dot >= 0.99999f ? 0.0f : std::acos(std::clamp(dot, -1.0f, 1.0f));
    // acos cannot tell left from right, so the sign of the x direction decides it.
    if (d[0] > 0.0f) theta = -theta;
    const float s = std::sin(theta), c = std::cos(theta);
    const float* at = kind == BREAKLINE_PRACTICE ? p : r->ball.position;
    for (int v = 0; v < 2; ++v) {
        float* q = r->positions[n + v];
        const float x = q[0], z = q[2];
        // Sets the cross-section at right angles to the travel. Moving along +z gives angle 0 and
        // turns the offset (0, 0.024) into (0.024, 0), across the path. x and z are read
        // beforehand because q[0] is overwritten before q[2] is worked out.
        q[0] = -x * s + z * c + at[0];
        q[1] = q[1] + at[1];
        q[2] = x * c + z * s + at[2];
    }
    const float A = std::max(gBreakLineMgr ? gBreakLineMgr->alphaMax : 27.0f, 0.0f);
    const float start = gBreakLineMgr ? gBreakLineMgr->alphaStart : 0.0f;
    // Where the practice line starts to fade out near the end of its buffer: with 900 vertices and
    // alphas 27 and 0, at 900 - 54 = 846.
    const int32_t fadeFrom = F2I32(float(r->budget) - 2.0f * (A - start));
    // Alpha is reworked for the whole strip at each new point, because the fade depends on its
    // length. The view line falls from the maximum at the ball to the start value at the newest
    // pair: with n = 100, vertex 50 gets 13.5. The practice line climbs by one per vertex up to
    // the maximum, so vertex 10 gets 10, and past 846 it falls again, so vertex 860 gets 27 - 14 =
    // 13.
    for (int32_t i = 0; i <= n; i += 2) {
        float a;
        if (kind == BREAKLINE_VIEW) {
            // With a single pair there is no length to spread the fade over, and the division
            // below would be by zero.
            if (n == 0) break;
            a = A - (A - start) * float(i) / float(n);
        } else {
            a = std::min(start + float(i), A);
            if (i == n - 2) a = A;
            if (i > fadeFrom) a = std::max(A - float(i - fadeFrom), 0.0f);
        }
        const uint8_t b = static_cast<uint8_t>(std::clamp(F2I32(a), 0, 255));
        r->colours[i][3] = r->colours[i + 1][3] = b;
    }
    r->vertexCount = n + 2;
    // The sixth pair has texture coordinate 1 and the next one 0. Repeating the position there
    // keeps the texture from running backwards across a visible segment.
    if (++r->texturePhase == 6 && r->vertexCount + 2 < r->budget) {
        // A zero-length segment where the texture starts again.
        std::memcpy(r->positions[n + 2], r->positions[n], sizeof(float) * 3);
        std::memcpy(r->positions[n + 3], r->positions[n + 1], sizeof(float) * 3);
        r->vertexCount += 2;
    }
    // The repeated pair counts as the first of the next six, so the phase resumes at 1, not 0.
    if (r->texturePhase > 5) r->texturePhase = 1;
    if (kind == BREAKLINE_PRACTICE) std::memcpy(r->previousPoint, p, sizeof(float) * 4);
}

void RenderBreakLine(BreakLineData* r, eBreaklineType kind) {
    BreakLineMgr* m = gBreakLineMgr;
    if (!m || !r || !r->enabled) return;
    if (kind == BREAKLINE_VIEW) {
        const int32_t view = m->gamePlayer ? m->gamePlayer->viewIndex : m->view;
        if (view < 0 || view >= VC_NUM_VIEWS) return;
        // The view line appears only under the green-roll camera, after GreenRollComplete has made
        // it visible.
        if (gViewControllers[view].sCameraController.m_Mode != CAMMODE_GREENROLL || !r->visible) return;
    } else {
        // The practice line draws what has been recorded so far, whereas the view line keeps the
        // count frozen by GreenRollComplete.
        m->drawCount = r->vertexCount;
    }
    // One pair is just an edge; a strip needs a second pair to form triangles.
    if (r->vertexCount <= 2 || m->drawCount == 0) return;
    ShotAid_DrawStrip(&r->shaderObject, r->positions, r->colours, r->texCoords, std::min(m->drawCount, r->budget),
                      0, m->uvAnim);
}

// ---- caddie tip --------------------------------------------------------------------------------------

float GetDistanceErrorInInches(PlayerNumber_t player, float feet) {
    // A stat of 57 gives 57 / 10 - 1 = 4; values below 20 give level 0 and values from 110 up give
    // level 10.
    const int32_t level = std::clamp(PLR_GetStat(player, 6, 2) / 10 - 1, 0, 10);
    // Takes the first band whose limit reaches the distance; beyond 99 the last row stays chosen.
    // For example, 12 feet at level 4 lands in the 15 row and reads 10.
    int32_t row = 9;
    for (int32_t i = 0; i < 10; ++i)
        if (gDistanceErrorTable[i][0] >= feet) {
            row = i;
            break;
        }
    float e = gDistanceErrorTable[row][1 + level];
    if (feet >= 3.0f) e = std::max(e, 1.0f / 6.0f);
    return e;
}

// Compares the ideal putt's target with the cup, as seen from the ball: along is how far it lies
// beyond the cup and side how far off the line. Null outputs are redirected to dummies. When it
// answers with a marker value, o2 is left unwritten.
void BreakLine::GetCaddyTipInfo(int32_t view, float* along, float* o2, float* side, float* o4) {
    float dummy[4];
    if (!along) along = &dummy[0];
    if (!o2) o2 = &dummy[1];
    if (!side) side = &dummy[2];
    if (!o4) o4 = &dummy[3];
    BreakLineMgr* m = gBreakLineMgr;
    auto notReady = [&] { *along = *side = *o4 = kNotReady; };
    if (!m || view < 0 || view >= VC_NUM_VIEWS) return notReady();
    const PlayerNumber_t player = gViewControllers[view].eActivePlayer;
    if (player < 0 || player >= 4) return notReady();
    float P[4] = {};
    uint8_t thinking = 0, failed = 0;
    AICore* core = AICore::GetSingletonPtr();
    // The options byte that would also count as failed (the one that silences caddie tips) is set by
    // nothing, so only the phantom putt's own answer decides.
    if (core)
        core->PhantomPuttMe(player, P, &thinking, &failed);
    else
        failed = 1;
    if (!m->previewDone || thinking) return notReady();
    // The first outcome is kept until Reset clears it, so calling again each frame does not change
    // it. The ideal shot is copied into the manager, where the green roll reads it.
    auto markCalculated = [&](bool asFailed) {
        if (m->idealCalculated) return;
        m->idealCalculated = 1;
        m->idealFailed = asFailed ? 1 : 0;
        if (!asFailed && core && core->m_phantomRecord) m->idealShot = *core->m_phantomRecord;
    };
    auto noTip = [&] {
        *along = *side = *o4 = kNoTip;
        markCalculated(true);
    };
    if (failed) return noTip();
    GamePlayer* gp = GetGamePlayer(player);
    const float C[3] = {m->cup[0], 0.0f, m->cup[2]};
    const float B[3] = {gp->shot.ball.position[0], 0.0f, gp->shot.ball.position[2]};
    const float Pp[3] = {P[0], 0.0f, P[2]};
    const float dC = HDist(C, B), dP = HDist(Pp, B);
    // Coinciding or nearly coinciding points leave no offset or no direction to divide by, so the
    // tip is zero and counts as a success.
    const bool zero = (Pp[0] == C[0] && Pp[2] == C[2]) || dC < 0.001f || (Pp[0] == B[0] && Pp[2] == B[2]) ||
                      dP < 0.001f || (B[0] == C[0] && B[2] == C[2]);
    if (zero) {
        *along = *o2 = *side = *o4 = 0.0f;
        markCalculated(false);
        return;
    }
    const float a[3] = {(C[0] - B[0]) / dC, 0.0f, (C[2] - B[2]) / dC};
    const float b[3] = {(Pp[0] - B[0]) / dP, 0.0f, (Pp[2] - B[2]) / dP};
    // Rounding can carry the dot product of two unit vectors past 1; acos needs it inside -1..1.
    const float ab = std::clamp(a[0] * b[0] + a[2] * b[2], -1.0f, 1.0f);
    // Projects the target onto the ball-to-cup line and subtracts the cup distance. With the ball
    // at (0, 0), the cup at (0, 10) and the target at (0.6, 10.8) in x and z, along is 3 * (10.8 -
    // 10) = 2.4 and side is 3 * 0.6 = 1.8, made -1.8 by the cross product below.
    const float al = 3.0f * (ab * dP - dC);
    float sd = ab >= 0.99999f ? 0.0f : 3.0f * dP * std::sin(std::acos(ab));
    const float crossY = a[2] * b[0] - a[0] * b[2];
    if (crossY >= 0.0f) sd = -sd;
    if (std::fabs(al) > 900.0f || std::fabs(sd) > 900.0f) return noTip();
    const float e = GetDistanceErrorInInches(player, 3.0f * dC);
    if (e != 0.0f) (void)Misc_RandFunc(static_cast<eRandomType>(3));
    *along = al;
    *side = sd;
    *o2 = *o4 = 0.0f;
    markCalculated(false);
}

// ---- the calls of the rest of the game ---------------------------------------------------------------

void BreakLine_InitModule() { BreakLine::InitModule(); }
void BreakLine_CloseModule() { BreakLine::CloseModule(); }
void BreakLine_InitForHole() { BreakLine::InitForHole(); }
void BreakLine_CloseAfterHole() { BreakLine::CloseAfterHole(); }
void BreakLine_Reset(int32_t view) { BreakLine::Reset(view); }
void BreakLine_Render(int32_t view) { BreakLine::Render(view); }
// A kind of 1 selects the practice record; other values fall back to the view line, as in the
// function below.
void BreakLine_ResetRenderData(int32_t kind) {
    ResetRenderData(kind == 1 ? BREAKLINE_PRACTICE : BREAKLINE_VIEW);
}
void BreakLine_AddBreakLinePoint(const float* point, int32_t kind) {
    AddBreakLinePoint(point, kind == 1 ? BREAKLINE_PRACTICE : BREAKLINE_VIEW);
}
