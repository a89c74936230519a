// The ball trace: a few points of each shot's path recorded while the ball flies, the three of them
// (start, apex, landing) kept in the player's confidence record for the hole history, and the smooth
// ribbons the hole-history fly-by draws through the stored shots.
#pragma once

#include <cstdint>

#include "game/Singleton.h"
#include "graphics/GoShaderObject.h"

struct PhysicsBall_t;
struct Allocator;
using PlayerNumber_t = int32_t;

constexpr int32_t kBallTraceMaxPoints = 40;
constexpr int32_t kBallTraceMaxVertices = 600;

// One stored shot: start, apex and landing, each x, y, z in tenths of a yard. A point of three zeros is
// empty.
struct BallTracePoint {
    int16_t point[3][3];
};

// Rows by power of t: [1, t, t^2, t^3] x basis x [p0; p1; p2; p3].
extern const float CATMULLROMMATRIX[4][4];
extern const float BSPLINEMATRIX[4][4];

// Evaluates the cubic spline of the four control points (x, y and z; out's w is 0) at t. Returns out's
// x.
float Spline_General(const float* p0, const float* p1, const float* p2, const float* p3, const float basis[4][4],
                     float t, float* out);

class BallTraceLine : public Singleton<BallTraceLine> {
public:
    ~BallTraceLine() override = default;

    void Init() { Reset(); }
    void Reset();
    void RecordStart();
    void AddTracePoint(const PhysicsBall_t* ball);
    void RecordStop(const PhysicsBall_t* ball);
    void StoreShotConfidence(PlayerNumber_t player);
    void ReducePoints(int32_t n);
    void AppendShotConfidence(const BallTracePoint* stored);
    void AppendSplineSegments(const float controlPoints[4][4], int32_t samples);
    void Render();

    float (*Positions())[3] { return static_cast<float(*)[3]>(blocks[0]); }
    uint8_t (*Colours())[4] { return static_cast<uint8_t(*)[4]>(blocks[1]); }
    float (*TexCoords())[2] { return static_cast<float(*)[2]>(blocks[2]); }

    float tracePoints[kBallTraceMaxPoints][4] = {};
    int32_t numPoints = 0;
    int32_t numVertices = 0;
    float lastPoint[4] = {};
    uint8_t rising = 1;
    uint8_t recording = 0;
    // The hole's buffers (made by the hole loader): set while the three blocks and the shader object
    // exist.
    uint8_t ready = 0;
    uint8_t allocated = 0;
    SD_SShaderObject_Dynamic shaderObject = {};
    void* blocks[3] = {};  // positions (12 bytes a vertex), colours (4), texture coordinates (8)
};

// The hole loader's opening and closing of the trace's shader object (type: the row of the shader
// object table; vertices: its budget).
void BallTraceLine_InitShaderObject(BallTraceLine* trace, int32_t type, const Allocator& alloc, int32_t vertices);
void BallTraceLine_CloseShaderObject(BallTraceLine* trace);
// The render pass's call: draws the singleton's ribbon.
void BallTraceLine_Render();
