// The ball trace: recording a shot's path, keeping its start, apex and landing, and the ribbons of the
// hole history.
#include "golferstate/BallTraceLine.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "ai/Confidence.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "game/PhysicsBall.h"
#include "golferstate/ShotAidDraw.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Records a flying ball as a short list of points, reduces it to start, apex and end for the
// player's confidence record, and turns stored shots back into ribbons. Recording runs from
// RecordStart through AddTracePoint to RecordStop, which stores the shot. Drawing runs from
// AppendShotConfidence, which adds spline vertices, to Render. Both paths write tracePoints and
// numPoints, so shots are not appended while a recording is open. Appending only grows the ribbon;
// Reset empties it.
const float CATMULLROMMATRIX[4][4] = {
    {0.0f, 1.0f, 0.0f, 0.0f}, {-0.5f, 0.0f, 0.5f, 0.0f}, {1.0f, -2.5f, 2.0f, -0.5f}, {-0.5f, 1.5f, -1.5f, 0.5f}};
const float BSPLINEMATRIX[4][4] = {{1.0f / 6.0f, 2.0f / 3.0f, 1.0f / 6.0f, 0.0f},
                                   {-0.5f, 0.0f, 0.5f, 0.0f},
                                   {0.5f, -1.0f, 0.5f, 0.0f},
                                   {-1.0f / 6.0f, 0.5f, -0.5f, 1.0f / 6.0f}};

// With the Catmull-Rom basis t = 0.5 gives the weights -0.0625, 0.5625, 0.5625, -0.0625. That
// curve passes through p1 at t = 0 and p2 at t = 1, while p0 and p3 only bend it; the B-spline
// basis generally misses its points. out needs room for four floats.
float Spline_General(const float* p0, const float* p1, const float* p2, const float* p3, const float basis[4][4],
                     float t, float* out) {
    const float powers[4] = {1.0f, t, t * t, t * t * t};
    float w[4] = {};
    for (int j = 0; j < 4; ++j)
        for (int k = 0; k < 4; ++k) w[j] += powers[k] * basis[k][j];
    const float* p[4] = {p0, p1, p2, p3};
    for (int c = 0; c < 3; ++c) {
        float v = 0.0f;
        for (int j = 0; j < 4; ++j) v += w[j] * p[j][c];
        out[c] = v;
    }
    out[3] = 0.0f;
    return out[0];
}

namespace {

constexpr uint8_t kRibbonColour[4] = {250, 126, 237, 127};

float Dist3(const float* a, const float* b) {
    const float dx = a[0] - b[0], dy = a[1] - b[1], dz = a[2] - b[2];
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

int Sign(float v) { return v > 0.0f ? 1 : (v < 0.0f ? -1 : 0); }

// Tenths of a yard, truncated and saturated to the signed 16-bit range.
int16_t Tenths(float yards) {
    // 12.37 yards becomes 123, and the largest value that can be kept is 3276.7 yards.
    const int32_t v = F2I32(yards * 10.0f);
    return static_cast<int16_t>(std::clamp<int32_t>(v, -32768, 32767));
}

bool Empty(const int16_t p[3]) { return p[0] == 0 && p[1] == 0 && p[2] == 0; }

}  // namespace

void BallTraceLine::Reset() {
    recording = 0;
    numPoints = 0;
    numVertices = 0;
    rising = 1;
}

// Ribbon vertices already built are kept; only the recorded points start over.
void BallTraceLine::RecordStart() {
    numPoints = 0;
    rising = 1;
    std::memset(lastPoint, 0, sizeof(lastPoint));
    recording = 1;
}

void BallTraceLine::AddTracePoint(const PhysicsBall_t* ball) {
    if (!ball || !recording || numPoints >= kBallTraceMaxPoints) return;
    // The first call stores two points: the launch point and then, as fewer than three exist, the
    // ball's position. Both are raised by 0.5.
    if (numPoints == 0) {
        float* first = tracePoints[0];
        std::memcpy(first, ball->launchPoint, sizeof(float) * 4);
        first[1] += 0.5f;
        std::memcpy(lastPoint, first, sizeof(lastPoint));
        numPoints = 1;
    }
    float p[4];
    std::memcpy(p, ball->position, sizeof(p));
    p[1] += 0.5f;
    bool add = numPoints < 3;
    if (!add) {
        const float d = Dist3(p, lastPoint);
        // Once three points exist, a position within 5 units of the last kept one is dropped.
        // Beyond that, a change between climbing and falling is kept at once, which preserves the
        // turn that ReducePoints later looks for.
        if (d > 5.0f) {
            const float dot = p[0] * lastPoint[0] + p[1] * lastPoint[1] + p[2] * lastPoint[2];
            if (rising && p[1] < lastPoint[1]) {
                rising = 0;
                add = true;
            } else if (!rising && p[1] > lastPoint[1]) {
                rising = 1;
                add = true;
            } else if (d > 50.0f || dot < 0.9f) {
                add = true;
            }
        }
    }
    if (!add || numPoints >= kBallTraceMaxPoints) return;
    std::memcpy(tracePoints[numPoints++], p, sizeof(p));
    std::memcpy(lastPoint, p, sizeof(lastPoint));
}

void BallTraceLine::RecordStop(const PhysicsBall_t* ball) {
    if (recording && numPoints + 1 < kBallTraceMaxPoints) {
        const float* p = ball ? ball->position : lastPoint;
        std::memcpy(tracePoints[numPoints++], p, sizeof(float) * 4);
    }
    // Must be cleared before StoreShotConfidence, which returns at once while recording is set.
    recording = 0;
    if (!ball) {
        // Without a ball there is no owner to store the shot for.
        Diag_Printf("ball trace: the recording stopped without a ball; no shot is stored");
        return;
    }
    StoreShotConfidence(ball->owner);
}

void BallTraceLine::ReducePoints(int32_t n) {
    const int32_t want = std::clamp<int32_t>(n, 0, 3);
    // A short trace is padded with zero points, which count as empty in the stored form.
    if (numPoints < want) {
        while (numPoints < want) std::memset(tracePoints[numPoints++], 0, sizeof(float) * 4);
        return;
    }
    if (numPoints <= want) return;
    bool marked[kBallTraceMaxPoints] = {};
    int32_t count = 0;
    auto mark = [&](int32_t i) {
        if (count < want && !marked[i]) {
            marked[i] = true;
            ++count;
        }
    };
    // Start and end are marked first, so a budget below three gives up the apex before them.
    mark(0);
    mark(numPoints - 1);
    // The apex: the first inner point where the height starts to change the other way.
    const int first = Sign(tracePoints[1][1] - tracePoints[0][1]);
    // Heights 0, 5, 9, 7, 1 begin upward and first turn after index 2, so the points at 0, 9 and 1
    // remain.
    for (int32_t i = 1; i + 1 < numPoints; ++i) {
        if (Sign(tracePoints[i + 1][1] - tracePoints[i][1]) != first) {
            mark(i);
            break;
        }
    }
    // Without a turn the free place goes to the latest unmarked point: heights 0, 2, 4, 6 keep 0,
    // 4 and 6.
    for (int32_t i = numPoints - 1; i >= 0 && count < want; --i) mark(i);
    int32_t out = 0;
    // out never runs ahead of i, so compacting in place overwrites no point still to be read and
    // keeps the flight order.
    for (int32_t i = 0; i < numPoints; ++i)
        if (marked[i]) std::memmove(tracePoints[out++], tracePoints[i], sizeof(float) * 4);
    numPoints = out;
}

void BallTraceLine::StoreShotConfidence(PlayerNumber_t player) {
    if (recording) return;
    // Leaves exactly three points, and does so before the record is looked up, so the trace is
    // shortened even when nothing gets stored.
    ReducePoints(3);
    int16_t values[9] = {};
    if (numPoints == 3)
        for (int i = 0; i < 3; ++i)
            for (int c = 0; c < 3; ++c) values[i * 3 + c] = Tenths(tracePoints[i][c]);
    Confidence* conf = GetUserConfidence(player);
    if (!conf) {
        Diag_Printf("ball trace: player %d has no confidence record; the shot is not stored", player);
        return;
    }
    const int32_t slot = conf->bufferCount;
    // The record keeps the first five shots of a hole: from the sixth stroke on the shot count stands at 5
    // and the shot is simply not kept. A negative count is no count the record ever holds.
    if (slot >= kConfBufferShots) return;
    if (slot < 0) {
        Diag_Printf("ball trace: the shot slot %d of player %d is below 0; the shot is not stored", slot, player);
        return;
    }
    conf->StoreShotPath(values);
}

void BallTraceLine::AppendShotConfidence(const BallTracePoint* stored) {
    // A shot takes four places, three points and a separator, and is refused once numPoints
    // exceeds 34.
    if (!stored || recording || numPoints + 5 > 39) return;
    float pts[3][4];
    for (int i = 0; i < 3; ++i) {
        for (int c = 0; c < 3; ++c) pts[i][c] = float(stored->point[i][c]) * 0.1f;
        pts[i][3] = 1.0f;
        std::memcpy(tracePoints[numPoints + i], pts[i], sizeof(pts[i]));
    }
    const float zero[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    std::memcpy(tracePoints[numPoints + 3], zero, sizeof(zero));
    numPoints += 4;
    for (int i = 0; i < 2; ++i) {
        if (Empty(stored->point[i]) || Empty(stored->point[i + 1])) continue;
        float c[4][4];
        // The curve runs from c[1] to c[2], and the outer points only set its slopes. Lowering
        // them by 1 makes the ribbon leave the start more steeply upward and reach the end of a
        // segment more steeply downward.
        std::memcpy(c[0], pts[0], sizeof(c[0]));  // the start (lowered for the first segment)
        if (i == 0) c[0][1] -= 1.0f;
        std::memcpy(c[1], pts[i], sizeof(c[1]));
        std::memcpy(c[2], pts[i + 1], sizeof(c[2]));
        std::memcpy(c[3], pts[i + 1], sizeof(c[3]));
        c[3][1] -= 1.0f;
        AppendSplineSegments(c, 20);
    }
}

void BallTraceLine::AppendSplineSegments(const float controlPoints[4][4], int32_t samples) {
    if (samples < 2) return;
    // Two vertices for each sample plus a doubled vertex at either end: 20 samples need 44, so 13
    // such segments fit into 600. The check comes before any write, so a segment is added whole or
    // not at all.
    const int32_t needed = 2 * samples + 4;
    if (numVertices + needed > kBallTraceMaxVertices) {
        // The ribbon buffers are full: the segment is left out rather than written past them.
        Diag_Printf("ball trace: a segment of %d vertices does not fit after %d of %d; it is not drawn", needed,
                    numVertices, kBallTraceMaxVertices);
        return;
    }
    if (!allocated || !blocks[0] || !blocks[1] || !blocks[2]) return;
    float (*pos)[3] = Positions();
    uint8_t (*col)[4] = Colours();
    float (*uv)[2] = TexCoords();
    float s[64][4];
    const int32_t n = std::min<int32_t>(samples, 64);
    for (int32_t i = 0; i < n; ++i)
        Spline_General(controlPoints[0], controlPoints[1], controlPoints[2], controlPoints[3], CATMULLROMMATRIX,
                       float(i) / float(n - 1), s[i]);
    auto put = [&](const float* p, float u, float v) {
        std::memcpy(pos[numVertices], p, sizeof(float) * 3);
        std::memcpy(col[numVertices], kRibbonColour, 4);
        uv[numVertices][0] = u;
        uv[numVertices][1] = v;
        ++numVertices;
    };
    // The repeated points here and after the loop make triangles without area, so separate
    // segments share one strip with no visible bridge.
    put(s[0], 1.0f, 0.0f);
    put(s[0], 0.0f, 1.0f);
    for (int32_t i = 0; i < n; ++i) {
        // The last sample has no follower and borrows the direction of the step before it.
        const float* a = i + 1 < n ? s[i] : s[i - 1];
        const float* b = i + 1 < n ? s[i + 1] : s[i];
        float d[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        const float len = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        if (len > 0.0f)
            for (float& v : d) v /= len;
        // direction x up (0, 1, 0)
        const float side[3] = {-d[2], 0.0f, d[0]};
        const float t = float(i) / float(n - 1);
        // A level direction (1, 0, 0) gives side (0, 0, 1) and a ribbon 0.5 wide. Steeper parts
        // get narrower, down to no width where the curve is vertical.
        const float outer[3] = {s[i][0] + 0.5f * side[0], s[i][1] + 0.5f * side[1], s[i][2] + 0.5f * side[2]};
        put(s[i], t, 0.0f);
        put(outer, t, 1.0f);
    }
    put(s[n - 1], 1.0f, 0.0f);
    put(s[n - 1], 0.0f, 1.0f);
}

void BallTraceLine::Render() {
    if (numVertices == 0 || !allocated) return;
    RenderTriStripShaderThing(&shaderObject, Positions(), Colours(), TexCoords(), numVertices, 1);
}

void BallTraceLine_InitShaderObject(BallTraceLine* trace, int32_t type, const Allocator&, int32_t vertices) {
    if (!trace) return;
    // A negative count would turn into a huge unsigned one, so it is held at 0.
    ShotAid_OpenObject(&trace->shaderObject, type, static_cast<uint32_t>(std::max<int32_t>(vertices, 0)));
}

void BallTraceLine_CloseShaderObject(BallTraceLine* trace) {
    if (trace) ShotAid_CloseObject(&trace->shaderObject);
}

void BallTraceLine_Render() {
    if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->Render();
}
