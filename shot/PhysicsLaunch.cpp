// Shot launch and club impact: the launch velocity and spin of a shot from the club, shot type, power,
// directions, lie and mishit, the club and shot tables, power estimates from the distance tables, and the
// two other ways to start a ball moving.
#include <cmath>

#include "course/TerrainGameData.h"
#include "game/GameNeighbours.h"
#include "game/GamePlayer.h"
#include "core/GLOBALS.h"
#include "ai/Expert.h"
#include "shot/PhysicsInternal.h"

using namespace phys;

namespace {
constexpr float kDeg = 0.017453292f;
}  // namespace

// Indexed by club, as are the other club tables here. Physics_CalcClubImpact starts from this
// value for the shot types without an impact of their own, and for a pitch with a club outside
// 18..24.
const float gClubImpacts[kNumClubs] = {0.4503f, 0.4466f, 0.4388f, 0.4309f, 0.4246f, 0.4205f, 0.395f,  0.3745f, 0.3531f,
                                       0.3392f, 0.3248f, 0.3123f, 0.3013f, 0.2909f, 0.2833f, 0.277f,  0.2736f, 0.2737f,
                                       0.285f,  0.3081f, 0.3252f, 0.3456f, 0.3444f, 0.3542f, 0.3623f, 0.0471f};
const float gClubAngles[kNumClubs] = {
    7 * kDeg,     7.5f * kDeg,  8.25f * kDeg, 9 * kDeg,     9.5f * kDeg,  10 * kDeg,    9.75f * kDeg,
    11.5f * kDeg, 15 * kDeg,    16.25f * kDeg, 17.84f * kDeg, 19.46f * kDeg, 21.3f * kDeg, 23.3f * kDeg,
    25.9f * kDeg, 28.7f * kDeg, 31.75f * kDeg, 34.75f * kDeg, 39.25f * kDeg, 44.75f * kDeg, 48.5f * kDeg,
    52 * kDeg,    54 * kDeg,    57 * kDeg,    60 * kDeg,    0};
// A step count per club, 0 for clubs 0..5 and rising to 15, that scales several corrections. Club
// 10 has 5 steps, so a punch with it loses 0.05 of impact and 4 degrees of face angle.
const int32_t gClubAdjust[kNumClubs] = {0, 0, 0, 0, 0, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 13, 13, 14, 14, 15, 15, 0};
// Only clubs 18, 21 and 23 have chip entries here and in gChipClubImpact. A chip with another club
// gets an impact of 0 and therefore no launch speed.
const float gChipClubAngles[kNumClubs] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          39.25f * kDeg, 0, 0, 39.25f * kDeg, 0, 39.25f * kDeg, 0, 0};
const float gChipClubImpact[kNumClubs] = {0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0.29f, 0, 0, 0.18f, 0, 0.12f, 0, 0};
const float gClubAngularFriction[kNumClubs] = {0.87f, 0.87f, 0.87f, 0.87f, 0.87f, 0.87f, 0.85f, 0.825f, 0.8f,
                                               0.65f, 0.65f, 0.63f, 0.61f, 0.6f,  0.58f, 0.58f, 0.58f,  0.55f,
                                               0.5f,  0.42f, 0.38f, 0.37f, 0.38f, 0.36f, 0.35f, 0.0f};
// The factors of this table and the next hold at b = 1 and b = -1. Values between are blended from
// 1, so club 0 at b = -0.5 gets 1 + 0.5 * 0.0457 = 1.02285.
const float gBallInStanceForwardPowerMod[kNumClubs] = {
    0.9071f, 0.9083f, 0.9132f, 0.9184f, 0.924f,  0.9281f, 0.9332f, 0.9446f, 0.972f,  0.9751f, 0.9826f, 0.9903f, 0.9979f,
    1.0063f, 1.0252f, 1.0498f, 1.077f,  1.0876f, 1.1249f, 1.1974f, 1.2068f, 1.2109f, 1.1926f, 1.1867f, 1.1832f, 1.0f};
const float gBallInStanceBackPowerMod[kNumClubs] = {
    1.0457f, 1.0352f, 1.0278f, 1.0231f, 1.022f,  1.021f,  1.1462f, 1.0811f, 1.0383f, 1.0278f, 1.0167f, 1.0083f, 1.006f,
    0.9982f, 0.9828f, 0.9711f, 0.9507f, 0.9285f, 0.8992f, 0.8649f, 0.8363f, 0.8049f, 0.7995f, 0.7912f, 0.7881f, 1.0f};
const float gShotImpacts[kNumShotTypes] = {1.0f, 1.148f, 0.5f, 0.58f, 1.15f, 0.4f};
const float gShotAngles[kNumShotTypes] = {0.0f, 0.0f, -4 * kDeg, 10 * kDeg, -4 * kDeg, 17 * kDeg};
const float gShotSpinAdjust[kNumShotTypes] = {1.0f, 1.0f, 1.0f, 1.0f, 1.5f, 0.01f};

namespace {
// The three known rows, with one column for each index returned by GreenSpeedType.
constexpr float kPutt0[4] = {0.009275f, 0.008125f, 0.00826f, 0.007491f};
constexpr float kPutt4[4] = {0.026087f, 0.024774f, 0.023331f, 0.021061f};
constexpr float kPutt9[4] = {0.060054f, 0.057699f, 0.055688f, 0.052484f};
// Square roots of the putt-length band limits (5, 10, 20, 30, 40, 60, 80, 100, 120, 200 feet).
constexpr float kRootFeet[10] = {2.2360680f, 3.1622777f, 4.4721360f, 5.4772256f, 6.3245553f,
                                 7.7459667f, 8.9442719f, 10.0f,      10.9544512f, 14.1421356f};
// A ball rolling against a steady resistance covers a distance that grows with the square of its launch
// speed, and the three known rows lie close to one straight line in the square root of their band's limit.
// Rows 1-3 and 5-8 therefore lie on straight lines in that root between rows 0, 4 and 9, column by column,
// so that a full-strength putt of every class rolls about its band's limit.
constexpr float OnRootLine(const float* lo, const float* hi, int a, int b, int row, int col) {
    // Example for row 2, column 0: the roots give (4.472 - 2.236) / (6.325 - 2.236) = 0.547, so
    // the value is 0.009275 + 0.547 * 0.016812, about 0.01847.
    return lo[col] + (hi[col] - lo[col]) * (kRootFeet[row] - kRootFeet[a]) / (kRootFeet[b] - kRootFeet[a]);
}
constexpr float PuttRow(int row, int col) {
    return row == 0 ? kPutt0[col]
           : row == 4 ? kPutt4[col]
           : row == 9 ? kPutt9[col]
           : row < 4  ? OnRootLine(kPutt0, kPutt4, 0, 4, row, col)
                      : OnRootLine(kPutt4, kPutt9, 4, 9, row, col);
}
}  // namespace

const float gPutterImpacts[kNumPutters][4] = {
#define KORVO_PUTT_ROW(r) {PuttRow(r, 0), PuttRow(r, 1), PuttRow(r, 2), PuttRow(r, 3)}
    KORVO_PUTT_ROW(0), KORVO_PUTT_ROW(1), KORVO_PUTT_ROW(2), KORVO_PUTT_ROW(3), KORVO_PUTT_ROW(4),
    KORVO_PUTT_ROW(5), KORVO_PUTT_ROW(6), KORVO_PUTT_ROW(7), KORVO_PUTT_ROW(8), KORVO_PUTT_ROW(9),
#undef KORVO_PUTT_ROW
};
// The same limits whose square roots stand in kRootFeet. The two lists must change together, or
// the interpolated rows no longer match their distances.
const float gPutterDistance[kNumPutters] = {5, 10, 20, 30, 40, 60, 80, 100, 120, 200};

// Pairs of base and spread start at 0, 2, 4, 7, 9, 12, 14, 16, 18 and 20, while 6, 11 and 22 are
// single factors. The array is all zero until Physics_ResetMishitVars runs, which
// Physics_InitModule does.
float s_PhysicsMishitVars[23];
// Replaces the club's impact, so flops with different clubs differ only through the later stance
// factor and the face and spin tables.
const float s_FlopPower = 0.39f;
const float s_FlopStrokeDirection = 35 * kDeg;
const float s_PitchStrokeDirMult = -5.0f;
const float s_PitchFaceAngleMult = -5.0f;
// At b = 1 a pitch loses 10 percent of its impact, at b = -1 it gains 10 percent. The stance
// tables are applied on top of this.
const float s_PitchPower = -0.1f;
const float s_PitchSpinScale = 0.1f;
const float s_PitchSpinMult = 3.0f;
// Entry 0 belongs to club 18 and entry 6 to club 24.
const float gPitchImpacts[7] = {0.386f, 0.373f, 0.372f, 0.370f, 0.299f, 0.299f, 0.299f};

// Restores the default tuning. Each spread is 0 here, so the draws made by Pair leave the results
// at their base values until a spread is changed.
void Physics_ResetMishitVars() {
    static const float kVars[23] = {0.4f, 0, 4.0f, 0, 1.0f, 0, 0,    5.0f, 0, 0.5f, 0, 0.5f,
                                    0.3f, 0, 45,   0, 10,   0, 1.0f, 0,    0.6f, 0, 0.85f};
    for (int i = 0; i < 23; ++i) s_PhysicsMishitVars[i] = kVars[i];
}

namespace {

// The clamps keep the table lookups in bounds. A club or putter moves to the nearest end of its
// range, while an unknown shot type becomes a full shot.
Club_t ClampClub(Club_t c) { return c < 0 ? 0 : c > 25 ? 25 : c; }
Putter_t ClampPutter(Putter_t p) { return p < 0 ? 0 : p > 9 ? 9 : p; }
ShotType_t ClampType(ShotType_t t) { return t >= 0 && t <= 5 ? t : kShotFull; }
bool IsDriver(Club_t c) { return c >= 0 && c <= 5; }

// One use of a (base, spread) pair of the mishit tuning: always one draw of stream 0.
float Pair(int i) {
    // Maps the draw from [0, 1) to [-1, 1). The draw is made even when the spread is 0, because
    // skipping it would shift the values that later users of the stream receive.
    const float q = DrawUniform() * 2.0f - 1.0f;
    return s_PhysicsMishitVars[i] + s_PhysicsMishitVars[i + 1] * q;
}

// Turns (x, z) about the vertical axis: x' = x cos a - z sin a, z' = z cos a + x sin a.
void TurnY(float* v, float a) {
    // Both results are computed from the old components before either is stored. With a = 90
    // degrees, (0, 0, 1) becomes (-1, 0, 0), so a positive angle turns forward towards -x.
    const float c = std::cos(a), s = std::sin(a);
    const float x = v[0] * c - v[2] * s;
    const float z = v[2] * c + v[0] * s;
    v[0] = x;
    v[2] = z;
}
// Tilts up in the y-z plane: z' = z cos a - y sin a, y' = y cos a + z sin a.
void TiltUp(float* v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float z = v[2] * c - v[1] * s;
    const float y = v[1] * c + v[2] * s;
    v[1] = y;
    v[2] = z;
}
// Turns in the x-y plane: x' = x cos a - y sin a, y' = y cos a + x sin a.
void TurnZ(float* v, float a) {
    const float c = std::cos(a), s = std::sin(a);
    const float x = v[0] * c - v[1] * s;
    const float y = v[1] * c + v[0] * s;
    v[0] = x;
    v[1] = y;
}

// The slope angle of a world normal in the aim frame, clamped to +-44 degrees.
float SlopeAngle(const float* worldNormal, float aim) {
    // Turning by -aim brings the world normal into the frame where the shot points along +z. Only
    // the sideways lean counts: a normal of (-0.5, 0.866, 0) gives +30 degrees, while a slope
    // straight along the aim gives 0.
    float n[3] = {worldNormal[0], worldNormal[1], worldNormal[2]};
    TurnY(n, -aim);
    float b;
    // A nearly horizontal normal takes a quarter turn with the matching sign, which the limit
    // below then cuts to 44 degrees.
    if (std::fabs(n[1]) < 1e-6f)
        b = n[0] > 0.0f ? -1.5707964f : 1.5707964f;
    else
        b = -std::atan2(n[0], n[1]);
    const float lim = 0.767944872f;
    return b < -lim ? -lim : b > lim ? lim : b;
}

// Compares floats exactly, so it finds a type only when the current speed equals a table entry. A
// speed such as 1.0875, set by a percentage of 0.5, falls back to column 0.
int32_t GreenSpeedType() {
    for (int i = 0; i < 4; ++i)
        if (gCurGreenSpeed == gGreenSpeeds[i]) return i;
    return 0;
}

// The low-power part of the putt curve. At P = 0.25 it comes to about 2.0, which equals 1 / cos 60
// degrees, so it joins the next piece in Physics_CalcClubImpact without a jump.
float PuttFactor(float P) {
    // The negated comparison also sends NaN to 0.
    if (!(P > 0.0f)) P = 0.0f;
    if (P < 0.01f) P = 0.01f;  // below 0.01 the factor stays, so the speed falls linearly to 0
    return 0.10625f / P + 30.823f * std::pow(2.71828f, -P) + 22.557f * std::sin(P) - 0.000355f / (P * P) - 28.005f;
}

// Accepts a null ball, and checks the owner range before the owner is used as a player number.
bool ExpertOwner(const PhysicsBall_t* ball) {
    return ball && OwnerIndex(ball) >= 0 && GLOBALS_IsExpertMode(ball->owner);
}

uint8_t LeftHanded(const PhysicsBall_t* ball) {
    const int32_t p = OwnerIndex(ball);
    return p >= 0 ? GetGamePlayer(p)->GetIsLeftHanded() : 0;
}

}  // namespace

// Picks a base impact by shot type, then applies stance, shot type and mishit factors in turn.
// Physics_GetShotData multiplies the result by the power, so for putts the power counts twice:
// once in the curve here and once there.
float Physics_CalcClubImpact(Club_t club, Putter_t putter, ShotType_t type, float b, float P, PhysicsMishitType mishit,
                             uint8_t) {
    club = ClampClub(club);
    putter = ClampPutter(putter);
    type = ClampType(type);
    float x;
    if (type == kShotChip) {
        x = gChipClubImpact[club];
    } else if (type == kShotFlop) {
        x = s_FlopPower;
    } else if (type == kShotPitch && club >= 18 && club <= 24) {
        x = gPitchImpacts[club - 18] * (1.0f + s_PitchPower * b);
    } else if (type == kShotPutt) {
        // Below, the factor times p follows the square root of p: 0.25 * 2 = 0.5, 0.5 * 1.414 =
        // 0.707 and 0.75 * 1.155 = 0.866. As roll distance grows with the square of speed, a putt
        // at half power rolls about half as far.
        const int32_t gs = GreenSpeedType();
        const float e = gPutterImpacts[putter][gs];
        const float p = P < 0.0f ? 0.0f : P;
        const float c30 = std::cos(30 * kDeg);
        // Runs in a straight line from e / cos 30 degrees at 0.75 down to e at full power, so a
        // full putt uses the table value itself.
        if (p > 0.75f) {
            x = e / c30 + (p - 0.75f) / 0.25f * (e - e / c30);
        } else if (p < 0.25f) {
            x = e * PuttFactor(p);
        } else {
            // The angle falls from 60 degrees at p = 0.25 through 45 at 0.5 to 30 at 0.75, meeting
            // the neighbouring pieces at both ends.
            const float th = p <= 0.5f ? 45 * kDeg + (0.5f - p) / 0.25f * 15 * kDeg
                                       : 30 * kDeg + (0.75f - p) / 0.25f * 15 * kDeg;
            x = e / std::cos(th);
        }
        if (gs != 0 && p > 0.75f && p < 0.95f) x -= 0.0003f;
    } else {
        x = gClubImpacts[club];
        if (type == kShotPunch) x -= 0.01f * float(gClubAdjust[club]);
    }
    // A ball back in the stance has b below 0, a ball forward has b above 0, and b = 0 leaves the
    // impact alone.
    if (b < 0.0f)
        x *= 1.0f + (-b) * (gBallInStanceBackPowerMod[club] - 1.0f);
    else if (b > 0.0f)
        x *= 1.0f + b * (gBallInStanceForwardPowerMod[club] - 1.0f);
    x *= gShotImpacts[type];
    if (type == kShotPunch && IsDriver(club)) x *= 0.95f;
    // With the default tuning the factors are 0.4, 1.0, 0.6 and 0.3 for mishits 1, 2, 3 and 5.
    // Mishit 4 keeps the impact and makes no draw here.
    switch (mishit) {
        case 1: x *= Pair(0); break;
        case 2: x *= Pair(4); break;
        case 3: x *= Pair(20); break;
        case 5: x *= Pair(12); break;
        default: break;
    }
    return x;
}

// Writes the stroke direction, still in the aim frame, to strokeOut and returns a speed factor
// that the caller multiplies in. The four mishits handled first ignore the slope and return 1.
float Physics_CalcClubStroke(const PhysicsBall_t* ball, Club_t club, ShotType_t type, float* stroke, float aimAngle,
                             float b, float* groundNormal, float* strokeOut, uint8_t leftHanded,
                             PhysicsMishitType mishit, uint8_t) {
    club = ClampClub(club);
    type = ClampType(type);
    Copy3(strokeOut, stroke);
    strokeOut[3] = 0.0f;
    float c = 1.0f;
    if (mishit == 2 || mishit == 3 || mishit == 4) {
        // These mishits drop the given stroke and go straight ahead. By default mishit 3 is then
        // turned by 10 degrees and mishit 4 by 5, mirrored for a left-hander.
        Set3(strokeOut, 0.0f, 0.0f, 1.0f);
        if (mishit != 2) {
            float a = Pair(mishit == 4 ? 7 : 16) * kDeg;
            if (leftHanded) a = -a;
            TurnY(strokeOut, a);
        }
        return c;
    }
    if (mishit == 5) {
        // Shrinks the sideways part, by half with the default tuning. Normalising afterwards means
        // that only the direction changes, not the speed.
        strokeOut[0] *= s_PhysicsMishitVars[11];
        Normalise3(strokeOut);
        return c;
    }
    // A null normal counts as level ground, and a null ball counts as a human player's.
    const float beta = groundNormal ? SlopeAngle(groundNormal, aimAngle) : 0.0f;
    const bool human = !(ball && OwnerIsAI(ball));
    if (human && beta > 0.0f && type != kShotPitch) {
        // Only a positive slope costs speed. For club 0 at 20 degrees the divisor is about 139
        // degrees, so c = 1 - 0.5 * 20 / 139, about 0.928.
        c = 1.0f - 0.5f * beta / ((125.0f - 1.8f * float(gClubAdjust[club]) + 40.0f * std::fabs(beta)) * kDeg);
        TiltUp(strokeOut, beta);
    }
    if (type == kShotFlop) TiltUp(strokeOut, s_FlopStrokeDirection);
    if (type == kShotPitch) TiltUp(strokeOut, s_PitchStrokeDirMult * kDeg * b);
    return c;
}

// Adds the shot type's offset to the club's angle and then corrects for ball position. At b = -1
// clubs 0..5 lose 3 degrees and the others 7, while b = 1 adds 5. Punch and pitch have their own
// corrections instead, and the result is kept within 0..80 degrees.
float Physics_CalcFaceAngle(Club_t club, ShotType_t type, float b) {
    club = ClampClub(club);
    type = ClampType(type);
    float a = (type == kShotChip ? gChipClubAngles[club] : gClubAngles[club]) + gShotAngles[type];
    if (type == kShotPunch)
        a -= 0.8f * kDeg * float(gClubAdjust[club]);
    else if (type == kShotPitch)
        a += s_PitchFaceAngleMult * kDeg * b;
    else if (b < 0.0f)
        a += (IsDriver(club) ? 3.0f : 7.0f) * kDeg * b;
    else
        a += 5.0f * kDeg * b;
    return a < 0.0f ? 0.0f : a > 80 * kDeg ? 80 * kDeg : a;
}

// Builds the face normal in the aim frame: loft first, then the pitch's turn, then the roll from
// the slope. The order matters because these rotations do not commute.
void Physics_CalcClubFace(Club_t club, ShotType_t type, float* face, float b, float slopeAngle, float* faceOut,
                          TGD_MaterialInfo* material, uint8_t leftHanded, PhysicsMishitType mishit, uint8_t) {
    club = ClampClub(club);
    type = ClampType(type);
    float phi = Physics_CalcFaceAngle(club, type, b);
    // By default mishit 2 replaces the loft with 4 degrees, mishit 3 keeps it and mishit 4 halves
    // it. Otherwise, except for mishit 5, clubs 0..5 lose 4 degrees when the ball is not on a tee
    // box.
    if (mishit == 2)
        phi = Pair(2) * kDeg;
    else if (mishit == 3)
        phi *= Pair(18);
    else if (mishit == 4)
        phi *= Pair(9);
    else if (mishit != 5 && IsDriver(club) && ClassOf(material) != kMatClassTeebox)
        phi -= 0.069813170f;
    Copy3(faceOut, face);
    faceOut[3] = 0.0f;
    TiltUp(faceOut, phi);
    if (type == kShotPitch) {
        // A pitch opens the face by 45 degrees by default, mirrored for a left-hander. It costs
        // one draw, taken after the mishit's draw above.
        float a = Pair(14) * kDeg;
        if (leftHanded) a = -a;
        TurnY(faceOut, a);
    }
    // Only a fifth of the slope angle rolls the face that sets the launch direction.
    // Physics_GetShotData rolls it further for the spin axis.
    if (slopeAngle != 0.0f) TurnZ(faceOut, 0.2f * slopeAngle);
}

// Sets A, the factor on launch velocity, and B, the factor on spin, from the lie, the surface
// record and the club. A null ball counts as no lie and a null material as neutral.
void Physics_CalcAdjImpactScale(const PhysicsBall_t* ball, TGD_MaterialInfo* material, Club_t club, ShotType_t type,
                                float b, float& A, float& B) {
    club = ClampClub(club);
    type = ClampType(type);
    const bool expert = ExpertOwner(ball);
    const float k = expert ? gExpertMgr.m_expertRoughImpactScale : 1.0f;
    const float base = material ? material->fLiePowerBase.get() : 1.0f;
    const float spin = material ? material->fLieSpinScale.get() : 1.0f;
    const int32_t lie = ball ? ball->lie : kLieNone;
    switch (lie) {
        case kLieSandClean: A = 0.8f, B = 0.9f; break;
        case kLieSandPoor: A = 0.7f, B = 0.8f; break;
        case kLieSandWorst: A = 0.6f, B = 0.7f; break;
        case kLieRoughGood: A = 0.9f * k, B = 0.7f * k; break;
        case kLieRoughPoor: A = 0.8f * k, B = 0.7f * k; break;
        case kLieHeavyRough: A = base * k, B = spin * k; break;
        default: A = base, B = spin; break;
    }
    float spread = material ? material->fLiePowerSpread.get() : 0.0f;
    // For an expert the table entry replaces the A chosen above, including its rough scale, and
    // the spread. B keeps its value from the switch.
    if (expert) {
        const int32_t lr = EXPERT_GetExpertLieRangeLieID(lie);
        const int32_t cr = EXPERT_GetExpertLieRangeClubID(club);
        if (lr >= 0 && lr < 8 && cr >= 0 && cr < 12) {
            A = expertmode_lieread_ranges[lr][cr][0];
            spread = expertmode_lieread_ranges[lr][cr][1];
        }
    }
    // The modifier is signed, so the lie's random quality can raise or lower the power by up to
    // the spread.
    A += (ball ? ball->lieModifier : 0.0f) * spread;
    // Gives back part of the loss as the club's step count rises: with A = 0.8 and 12 steps it
    // adds 0.0125 * 0.2 * 12 = 0.03.
    A += 0.0125f * (1.0f - A) * float(gClubAdjust[club]);
    // The range test relies on the rough lies being contiguous in the enumeration, as does the one
    // in Physics_GetLiePowerPercentage.
    if (type == kShotChip && lie >= kLieRoughGood && lie <= kLieHeavyRough) A -= 0.1f;
    // For a pitch the ball position dominates the spin: B = 1 becomes 0.1 at b = 0, 3.1 at b = 1
    // and -2.9 at b = -1, which reverses it.
    if (type == kShotPitch) B = B * s_PitchSpinScale + b * s_PitchSpinMult;
}

// Computes launch velocity and spin without changing the ball, which must not be null. It returns
// 0 and leaves both outputs untouched when there is no terrain or no ground under the ball.
// Impact, stroke and face are evaluated in that order, which fixes which random draw each of them
// receives.
uint8_t Physics_GetShotData(const PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type, float b,
                            float power, float aimAngle, float* face, float* stroke, PhysicsMishitType mishit,
                            uint8_t flag, float* velocityOut, float* spinOut) {
    club = ClampClub(club);
    putter = ClampPutter(putter);
    type = ClampType(type);
    TGD_TerrainInfo* tgd = ball->terrain.get();
    if (!tgd) return 0;
    TGD_MaterialInfo* m = nullptr;
    float n[4] = {0, 1, 0, 0};
    const float h = Ter_GetSupportingGroundData(tgd, ball->position, &m, n);
    if (h < kPhysLowGround) return 0;
    if (!m && MaterialTypes::getNumMaterials() == 0) m = Material_PhysicsRecord(-1);
    m = CheckSurface(ball, m, "Physics_GetShotData");
    // A degenerate normal is replaced by straight up, because the projections below need a unit
    // vector.
    if (!Normalise3(n)) Set3(n, 0.0f, 1.0f, 0.0f);

    float s = power * 8.3333333f * Physics_CalcClubImpact(club, putter, type, b, power, mishit, flag);
    float* v = velocityOut;
    float* w = spinOut;
    // Putts, and other shots with the putter, return early: they get no spin, and neither the lie
    // nor the club face affects them.
    if (type == kShotPutt || club == kClubPutter) {
        for (int k = 0; k < 3; ++k) v[k] = stroke[k] * s * 7.2f;
        TurnY(v, aimAngle);
        // Removes the part of the velocity that points into or out of the ground, so the ball
        // starts along the surface. The length is not restored, so a putt straight up or down a
        // slope starts slower by the cosine of its angle.
        const float d = Dot3(v, n);
        for (int k = 0; k < 3; ++k) v[k] = (v[k] - d * n[k]) * 1.8f;
        v[3] = 0.0f;
        for (int k = 0; k < 4; ++k) w[k] = 0.0f;
        return 1;
    }
    const uint8_t left = LeftHanded(ball);
    float strokeOut[4];
    s *= 12.833333f * Physics_CalcClubStroke(ball, club, type, stroke, aimAngle, b, n, strokeOut, left, mishit, flag);
    float vv[3] = {strokeOut[0] * s, strokeOut[1] * s, strokeOut[2] * s};

    // The slope is scaled again for the face and limited to 45 degrees either way.
    float beta = SlopeAngle(n, aimAngle) * gExpertMgr.m_faceAngleScale;
    if (beta != 0.0f) beta = beta < -0.78539819f ? -0.78539819f : beta > 0.78539819f ? 0.78539819f : beta;
    float f[4];
    Physics_CalcClubFace(club, type, face, b, beta, f, m, left, mishit, flag);
    Normalise3(f);
    // Splits the stroke into a part along the face normal and a part sliding across the face. The
    // first drives the ball; the second mostly becomes spin.
    const float pf = Dot3(vv, f);
    const float p[3] = {pf * f[0], pf * f[1], pf * f[2]};
    const float t[3] = {vv[0] - p[0], vv[1] - p[1], vv[2] - p[2]};
    float A = 1.0f, B = 1.0f;
    Physics_CalcAdjImpactScale(ball, m, club, type, b, A, B);
    // By default mishit 2 removes the spin entirely and mishit 3 keeps 85 percent of it.
    if (mishit == 2) B *= s_PhysicsMishitVars[6];
    if (mishit == 3) B *= s_PhysicsMishitVars[22];
    // A tenth of the sliding part stays in the velocity. A level stroke of 100 on a face of 30
    // degrees gives y = 39.0 and z = 77.5, a launch of about 26.7 degrees, a little below the
    // loft.
    for (int k = 0; k < 3; ++k) v[k] = (p[k] + 0.1f * t[k]) * A;
    v[3] = 0.0f;
    const float kk = gClubAngularFriction[club] * gShotSpinAdjust[type] * 0.85f * B * 1.1904762f;
    // Done after the velocity is finished, so this extra roll tilts only the spin axis and makes
    // the ball curve with the slope.
    if (beta != 0.0f) TurnZ(f, 0.9f * beta);
    const float t9[3] = {0.9f * t[0], 0.9f * t[1], 0.9f * t[2]};
    Cross3(w, t9, f);
    for (int k = 0; k < 3; ++k) w[k] *= kk;
    w[3] = 0.0f;
    // Everything up to here is in the aim frame. Velocity and spin are turned together so that the
    // spin axis keeps its place relative to the flight.
    TurnY(v, aimAngle);
    TurnY(w, aimAngle);
    return 1;
}

// Clears what is left of the previous shot, launches the ball through Physics_GetShotData and
// chooses its first motion state.
void Physics_ShotImpact(PhysicsBall_t* ball, Club_t club, Putter_t putter, ShotType_t type, float b, float power,
                        float aimAngle, float* face, float* stroke, PhysicsMishitType mishit, uint8_t flag) {
    if (!ball) return;
    club = ClampClub(club);
    type = ClampType(type);
    Copy4(ball->launchPoint, ball->position);
    ball->noGroundCount = 0;
    ball->stallReference = 0.0f;
    ball->stallTimer = 0.0f;
    ball->stepCount = 0;
    ball->sideSpinInput = ball->topSpinInput = 0.0f;
    ball->collisionCount = 0;
    ball->groundBounceCount = 0;
    // A landing mark left from an earlier shot would otherwise influence the next sand lie in
    // Physics_SetLie.
    ball->flags &= ~kBallSandLanding;
    // On failure the ball is handed to Physics_OutOfBounds, and no motion state, drop record or
    // hit event is set here.
    if (!Physics_GetShotData(ball, club, putter, type, b, power, aimAngle, face, stroke, mishit, flag, ball->velocity,
                             ball->spin)) {
        Physics_OutOfBounds(ball, 1);
        return;
    }
    // These flags mark the first bounce and the top of the arc as already past. A ball that starts
    // on the ground gets them at once, while a flying ball must start without them.
    constexpr uint32_t kGround = kBallFirstBounceDone | kBallTopOfArcPassed | kBallFirstBounceSpin;
    if (type == kShotPutt || club == kClubPutter) {
        ball->motionState = kBallSlipping;
        ball->flags |= kGround;
    } else if (mishit == 5) {
        ball->collisionCount = 1;
        ball->flags |= kGround;
        ball->motionState = kBallSlipping;
    } else {
        ball->motionState = kBallFlying;
        ball->flags &= ~kGround;
    }
    // Cleared only now because Physics_GetShotData has just used it; clearing it earlier would
    // remove the lie's random effect from this shot.
    ball->lieModifier = 0.0f;
    if (!IsPreview(ball)) {
        SetDropRecords(ball);
        Event(ball, 10, 1);  // HitBall
    }
}

// Returns 0 and writes nothing for a putt or a club outside 0..24. Either output pointer may be
// null. The surface is the reference that Physics_EstimateShotPower compares the ball's own
// surface with.
uint8_t Physics_GetShotTableAndSurfaceID(ShotType_t type, Club_t club, uint8_t bounce, const float** row,
                                         int32_t* surfaceId) {
    type = ClampType(type);
    if (club < 0 || club > 24 || type == kShotPutt) return 0;
    PhysicsDistanceTable* t = nullptr;
    switch (type) {
        case kShotFull: t = bounce ? &gDriveBounceTable : &gDrivePowerTable; break;
        case kShotChip: t = bounce ? &gChipBounceTable : &gChipPowerTable; break;
        case kShotPitch: t = bounce ? &gPitchBounceTable : &gPitchPowerTable; break;
        case kShotPunch: t = bounce ? &gPunchBounceTable : &gPunchPowerTable; break;
        default: t = bounce ? &gFlopBounceTable : &gFlopPowerTable; break;
    }
    if (row) *row = (*t)[club];
    if (surfaceId) *surfaceId = type == kShotChip ? kMatBadSurface : kMatPlaced;
    return 1;
}

// Looks the distance up in the club's power table and corrects the result for the lie. It returns
// 1 when there is no table, and the uncorrected 1.1 when the distance is beyond the last entry.
float Physics_EstimateShotPower(const PhysicsBall_t* ball, float distance, ShotType_t type, Club_t club) {
    const float* row = nullptr;
    int32_t surface = kMatPlaced;
    if (!Physics_GetShotTableAndSurfaceID(type, club, 0, &row, &surface)) return 1.0f;
    float ratio = 1.0f;
    if (ball) {
        TGD_MaterialInfo* here = nullptr;
        if (TGD_TerrainInfo* tgd = ball->terrain.get()) here = Ter_GetSupportingGroundMaterial(tgd, ball->position);
        if (!Material_IsGoodSurface(here)) here = Material_PhysicsRecord(kMatBadSurface);
        TGD_MaterialInfo* ref = Material_PhysicsRecord(surface);
        float aRef = 1.0f, aHere = 1.0f, spin = 1.0f;
        Physics_CalcAdjImpactScale(ball, ref, club, type, 0.0f, aRef, spin);
        Physics_CalcAdjImpactScale(ball, here, club, type, 0.0f, aHere, spin);
        // The power rises as the lie takes more away: a reference of 1.0 against 0.8 here gives a
        // ratio of 1.25.
        ratio = aHere != 0.0f ? aRef / aHere : 1.0f;
    }
    // Entry k stands for a power of 0.1 * (k + 1), and the row must rise. If entries 4 and 5 are
    // 100 and 120, a distance of 110 gives 0.5 + 0.05 = 0.55 before the ratio.
    for (int i = 1; i < kDistanceEntries; ++i) {
        if (distance <= row[i]) {
            const float span = row[i] - row[i - 1];
            const float frac = span != 0.0f ? (distance - row[i - 1]) / span : 0.0f;
            return (0.1f * float(i) + 0.1f * frac) * ratio;
        }
    }
    return 1.1f;
}

// Starts a flight without a club. The direction is not normalised, so its length scales the speed,
// and the point must hold four floats.
void Physics_ThrowBall(PhysicsBall_t* ball, float speed, float* direction, float* point) {
    if (!ball || !direction || !point) return;
    ball->motionState = kBallFlying;
    Copy4(ball->launchPoint, point);
    Copy4(ball->position, point);
    Copy4(ball->prevPosition, point);
    for (int k = 0; k < 3; ++k) ball->velocity[k] = direction[k] * speed * 0.488888890f;
    for (int k = 0; k < 4; ++k) ball->spin[k] = 0.0f;
    ball->flags &= ~kBallSandLanding;
    // Unlike a struck ball, a thrown one flies with its first bounce and top of arc already marked
    // as past.
    ball->flags |= kBallFirstBounceDone | kBallTopOfArcPassed | kBallFirstBounceSpin;
    ball->noGroundCount = 0;
    ball->stallReference = ball->stallTimer = 0.0f;
    ball->sideSpinInput = ball->topSpinInput = 0.0f;
    ball->collisionCount = ball->groundBounceCount = 0;
}

// Both inputs must lie in -1..1. Otherwise, NaN included, neither is stored. Call it after the
// launch, since Physics_ShotImpact and Physics_ThrowBall reset both values.
void Physics_SetSpin(PhysicsBall_t* ball, float side, float top) {
    if (!ball || !(side >= -1.0f && side <= 1.0f) || !(top >= -1.0f && top <= 1.0f)) return;
    ball->sideSpinInput = 15.0f * side;
    ball->topSpinInput = 15.0f * top;
}
