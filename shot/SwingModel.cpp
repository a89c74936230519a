// The swing model for power, direction, accuracy and spin.
#include "shot/SwingModel.h"

#include "hud/UI_Obj.h"
#include "shot/CustomSwingFE.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/LLMotionInput.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "createplayer/FECrAPLoader.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "golferstate/GolferBody.h"
#include "hud/GUI.h"
#include "golferstate/Replay.h"
#include "hud/GUISwingAnalyzer.h"
#include "hud/UISecondAnalogStick.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"

// Turns stick or motion input into the strength, directions, mishit angle, power and spin of a
// shot. Two tables of four functions, one for motion and one for analog control, share the same
// order, and SW_gfSwingImpactFunctions selects the one in use. The functions talk through the
// player's shot info and swing record: strength and mishit angle must be set before power is
// worked out, and the attribute adjustment of the angle comes after it. Boosts, shaken spin and
// the second stick are gathered in the same swing record by separate calls.
SW_ImpactFunction SW_gfSwingImpactFunctions_Wii[4] = {
    SW_vCalculateShotStrength_Wii, SW_vGetClubAndStrokeDirection_Wii, SW_vCalculateMishitAngle_Wii,
    SW_vCalculateShotPower_Wii};
SW_ImpactFunction SW_gfSwingImpactFunctions_Analog[4] = {
    SW_vCalculateShotStrength_Analog, SW_vGetClubAndStrokeDirection_Analog, SW_vCalculateMishitAngle_Analog,
    SW_vCalculateShotPower_Analog};
// This pointer is also the control scheme flag: SW_IsMotionScheme compares it with the motion
// table, so changing it switches stick reading, putt display and impact functions together.
SW_ImpactFunction* SW_gfSwingImpactFunctions = SW_gfSwingImpactFunctions_Analog;

// One row per club: the first value applies at a stat of 110, the second at a stat of 0, and
// SW_GetClubVariability blends between them.
const float SW_gClubVariabilityTable[26][2] = {
    {18.5f, 32},       {18.75f, 32.5f},  {18.95f, 32.75f}, {19, 33},       {19, 33},        {19, 33},
    {16.5f, 25},       {16.5f, 25.25f},  {16.5f, 25.5f},   {13.5f, 21.5f}, {12.25f, 20.5f}, {12.1f, 19},
    {12, 18.5f},       {11.75f, 16.75f}, {10, 15.25f},     {9, 14.5f},     {8, 13.33f},     {7.65f, 12.223f},
    {6.725f, 10.125f}, {6, 9.562f},      {5.348f, 9},      {5, 8.5f},      {4, 8},          {3.75f, 7.5f},
    {3.5f, 7},         {2.5f, 5},
};
const float SW_gClubVariability_ShotModifierTable[6] = {1, 1, 0.55f, 0.65f, 1, 1.15f};
const float SW_gClubVariabilityEllipseAxes[2] = {1, 1};
// The rows hold the values for a stat of 0, 100 and 110. Entries up to 21 are used as pairs, a
// mishit threshold at an even index and its multiplier right after it; entry 25 scales vibration
// and entry 26 scales spin.
const float SW_gAttributeTable[3][27] = {
    {0,    0.1f,  0.08f, 0.9f,  0.115f, 0.83f, 0.135f, 0.75f, 0.1f, 0.9f, 0.1f, 0.85f, 0.1f, 0.85f,
     0.1f, 0.85f, 0.1f,  0.85f, 0,      0,     0,      1,     0,    0,    0,    135,   0.15f},
    {0.415f, 0.18f,  0.42f,  0.175f, 0.425f, 0.17f,  0.43f, 0.165f, 0.435f,
     0.125f, 0.415f, 0.2f,   0.415f, 0.125f, 0.415f, 0.18f, 0.415f, 0.18f,
     0,      0,      0.436f, 0.125f, 0,      0,      0,     35,     0.6f},
    {0.435f, 0.165f,  0.445f,  0.145f,  0.465f, 0.125f,  0.485f, 0.115f,  0.5235f,
     0.1f,   0.5235f, 0.15f,   0.5235f, 0.1f,   0.5235f, 0.1f,   0.5235f, 0.1f,
     0,      0,       0.5235f, 0.1f,    0,      0,       0,      30,      1.0f},
};
// Upper limits of the distance bands, in rising order because the search stops at the first one
// above the distance. Each band is a column of the table below, whose rows are putt styles.
const float gMagnetDistancesInFeet[6] = {5, 10, 35, 45, 60, 1000};
const float WII_gMagnetPower[4][6] = {
    {1, 0.97f, 0.94f, 0.91f, 0.88f, 0.85f},
    {0.95f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f},
    {0.457f, 0.41f, 0.35f, 0.3f, 0.25f, 0.2f},
    {0.95f, 0.8f, 0.7f, 0.6f, 0.5f, 0.4f},
};
const float SW_gLinearSlicePercentage[26] = {0, 0, 0,  0,  0,  0,  1,  2,  3,  4,  5,  6,  7,
                                             8, 9, 10, 11, 12, 13, 14, 15, 16, 16, 16, 16, 17};
const float SW_gMishitScales[6] = {0.03f, 0.4f, 0.2f, 0.2f, 0.2f, 0.2f};

namespace {

constexpr float kPi = 3.1415927f;
constexpr float kHalfPi = kPi / 2.0f;

GamePlayer* GP(PlayerNumber_t p) {
    return GetGamePlayer(p);
}
CoreShotInfo_t* Shot(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p);
}
bool Standing(PlayerNumber_t p) {
    const int32_t s = GLOBALS_GetSwingStyleOfPlayer(p);
    return s == 1 || s == 2;
}
// One computer flag is enough to make this false, even for a human player; the direction and
// mishit code then leaves the stick positions out of account.
bool HumanWithoutComputerFlags(PlayerNumber_t p) {
    const CoreShotInfo_t* s = Shot(p);
    return !PLR_IsAIPlayer(p) && !s->aiPlayed && !s->aiStrength && !s->aiDirection;
}
bool TapIn(PlayerNumber_t p) {
    return (GP(p)->replayWord & 8) != 0;
}
// One draw of random stream 0 as a float uniform in [1, 2).
float Uniform12() {
    // The low 23 random bits become the mantissa under the exponent of 1.0, so bits 0x400000 give
    // 1.5. Each call advances stream 0, so adding, dropping or reordering draws changes the
    // numbers that follow.
    return std::bit_cast<float>(0x3F800000u | (Misc_RandFunc(static_cast<eRandomType>(0)) & 0x7FFFFFu));
}
void Normalise(float* v) {
    // A zero vector is left as it is, which avoids dividing by zero. The fourth component of a
    // direction is not touched.
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    if (len > 0.0f)
        for (int i = 0; i < 3; ++i) v[i] /= len;
}
void Straight(float* v) {
    v[0] = 0.0f;
    v[1] = 0.0f;
    v[2] = 1.0f;
    v[3] = 0.0f;
}
float Stat(PlayerNumber_t p, int32_t attribute) {
    return static_cast<float>(PLR_GetStat(p, attribute, 2));
}
// The attribute rule: a value below the threshold is scaled by the multiplier.
float ApplyPair(float m, int32_t pair, float v) {
    // With pair 12 and a stat of 100 the threshold is 0.415 and the multiplier 0.125, so 0.4
    // shrinks to 0.05 while 0.42 passes unchanged.
    return m < SW_AttributeScale(pair, v) ? SW_AttributeScale(pair + 1, v) * m : m;
}

}  // namespace

SW_sSwingData* SW_GetSwingData(PlayerNumber_t player) {
    return &GetGamePlayer(player)->swing;
}
bool SW_IsMotionScheme() {
    return SW_gfSwingImpactFunctions == SW_gfSwingImpactFunctions_Wii;
}
bool SW_IsReplayGameMode() {
    GameModeBase* mode = GameMgr()->GetGameMode();
    void* out = nullptr;
    // Only the yes or no answer is used; the pointer handed back is dropped. Without a game mode
    // the answer is false.
    return mode && mode->QueryInterface(10, out);
}

// Straight-line blend between table rows, with a break at 100. Entry 26 gives 0.375 at a stat of
// 50, 0.6 at 100 and 1.0 at 110. An entry outside the table gives 0.
float SW_AttributeScale(int32_t entry, float v) {
    if (entry < 0 || entry > 26) return 0.0f;
    if (v <= 100.0f) {
        const float t = v / 100.0f;
        return SW_gAttributeTable[0][entry] +
               t * (SW_gAttributeTable[1][entry] - SW_gAttributeTable[0][entry]);
    }
    // The last ten points span a whole row, so they can count for far more than ten points below
    // 100. Above 110 the line simply runs on.
    const float t = (v - 100.0f) / 10.0f;
    return SW_gAttributeTable[1][entry] + t * (SW_gAttributeTable[2][entry] - SW_gAttributeTable[1][entry]);
}

// ---- club variability --------------------------------------------------------------------------------

float SW_GetClubVariability(PlayerNumber_t player, long club, SW_eClubVariability kind) {
    if (kind >= 3) return 0.0f;
    CoreShotInfo_t* shot = Shot(player);
    const int32_t type = SW_SafeShotType(shot->shotType);
    const int32_t c = SW_SafeClub(static_cast<int32_t>(club));
    // This attribute survives only for clubs outside the ranges below, such as 9 and 25, when the
    // type is neither 3 nor 5. The attribute follows the club in the shot, while the table row
    // follows the club passed in.
    int32_t attribute = EXPERT_AccuracyType(shot->club, shot->ball.lie, shot->shotType, shot);
    const int32_t current = shot->club;
    if (current >= 0 && current <= 8)
        attribute = 4;
    else if (current >= 10 && current <= 17)
        attribute = 3;
    else if ((current >= 18 && current <= 24) || type == 3 || type == 5)
        attribute = 9;
    const float v = Stat(player, attribute);
    const float best = SW_gClubVariabilityTable[c][0], worst = SW_gClubVariabilityTable[c][1];
    // Club 0 with a stat of 55 lies halfway between 32 and 18.5, at 25.25, before the shot type
    // factor.
    return (worst + (v / 110.0f) * (best - worst)) * SW_gClubVariability_ShotModifierTable[type];
}
float SW_GetClubVariabilityEllipseAxis(SW_eEllipseAxis axis) {
    return SW_gClubVariabilityEllipseAxes[axis == 1 ? 1 : 0];
}

// ---- strength ----------------------------------------------------------------------------------------

float SW_vScalePuttPowerWii(float p, PlayerNumber_t player) {
    p = std::clamp(p, 0.0f, 1.0f);
    const bool sitDown = GLOBALS_GetSwingStyleOfPlayer(player) == 0;
    const float P = sitDown ? kPuttPowerPoint : kPuttPowerPointTorvMethod;
    const float e = sitDown ? power : torvMethodPower;
    if (p < kPuttPowerStart) return 0.0f;
    // The two parts of the curve meet here: at p = P the power curve gives P to the e, and the
    // straight line starts from that value and reaches 1 at p = 1. Changing one part alone would
    // make a jump.
    const float pe = std::pow(P, e);
    if (p <= P) return std::pow(P * (p - kPuttPowerStart) / (P - kPuttPowerStart), e);
    return pe + (p - P) * (1.0f - pe) / (1.0f - P);
}

// Mixes the backswing amount with the swing force f, with weights and force limits that depend on
// the shot type. Only the putt result goes through a further curve.
float SW_vSetSwingStrengthCore(PlayerNumber_t player, float f) {
    const float b = GSI_BackswingAmount(player);
    switch (SW_SafeShotType(Shot(player)->shotType)) {
        case 0:
            if (SW_IsMotionScheme()) GUI_SetWiiPuttForceUI(static_cast<int32_t>(100.0f * f));
            return SW_vScalePuttPowerWii(b * WII_gPuttBackswingPcnt + f * 0.3f, player);
        case 2: {
            // Force up to 0.38 counts for nothing, then rises in a line to scaledMax at 1.201.
            // With the cap of 1.7143 the force part adds at most about 0.6.
            float c = f <= 0.38f ? 0.0f : (f <= 1.201f ? scaledMax * (f - 0.38f) / 0.821f : scaledMax);
            c = std::min(c, 1.7143f);
            return b * WII_gChipBackswingPcnt + c * 0.35f;
        }
        case 3: {
            // The boost k passes 1 only above a force of about 1.06. At 1.201 it is about 1.249,
            // which brings f * k to the cap of 1.5 and the force part to 0.75.
            const float k = std::max(1.0f, 1.2489592f * (f - 0.5f) / 0.701f);
            return b * WII_gFullBackswingPcnt + std::min(f * k, 1.5f) * 0.5f;
        }
        default:
            return b * WII_gFullBackswingPcnt + std::min(f, 1.7f) * 0.5f;
    }
}

void SW_vSetSwingStrength(PlayerNumber_t player) {
    if (CrAS_FE_InCrAS()) return;
    CoreShotInfo_t* shot = Shot(player);
    const bool putt = shot->shotType == 0;
    float b = GSI_BackswingAmount(player);
    // Chosen with the square root below in mind: a full analog backswing of 1 becomes 1.21 and
    // then 1.1, exactly the cap, while a putt reaches its cap of 1 at half a backswing.
    if (PLR_IsUsingAnalogController(player)) b *= putt ? 2.0f : 1.21f;
    if (!PLR_IsAIPlayer(player)) b = std::sqrt(std::max(b, 0.0f));
    b = std::min(b, putt ? 1.0f : 1.1f);
    float penalty = 0.0f;
    const float h = SW_GetSwingData(player)->holdTime;
    // Holding at the top costs strength only for a full-length backswing. A holdTime of 0.25 takes
    // off 0.2 squared, or 0.04, and the loss stops at 0.3.
    if (!putt && b >= 1.0f && h >= 0.05f) penalty = std::max(-((h - 0.05f) * (h - 0.05f)), -0.3f);
    shot->strength = std::max(b + penalty, 0.0f);
}

int32_t SW_vCalculateShotStrength_Wii(PlayerNumber_t player) {
    // Keeps the strength the computer player's shot already has; any other player's is overwritten
    // from the swing.
    if (PLR_IsAIPlayer(player)) return 1;
    Shot(player)->strength = SW_vSetSwingStrengthCore(player, SW_vGetCurrentSwingForce(player));
    return 1;
}
int32_t SW_vCalculateShotStrength_Analog(PlayerNumber_t) {
    // Nothing to do at impact: the analog path uses the strength already in the shot, which
    // SW_vSetSwingStrength works out from the backswing.
    return 1;
}

// ---- putt magnet -------------------------------------------------------------------------------------

float ComputeMagnetPower(PlayerNumber_t player, float power_, float target, float distanceFeet) {
    // Without a positive target there is nothing to pull towards, and the ratio below could not be
    // formed.
    if (!(target > 0.0f)) return power_;
    float r = power_ / target;
    // An overshoot is folded so that the pull fades as it grows: a ratio of 1.1 counts as 0.4 and
    // 1.5 as 0. Power beyond 1.5 times the target is first cut back to that limit.
    if (r > 1.0f) {
        if (r > 1.5f) {
            power_ = 1.5f * target;
            r = 1.5f;
        }
        r = std::max(1.5f - r, 0.0f);
    }
    const int32_t difficulty = SW_SafeDifficulty(GLOBALS_GetPuttStyleOfPlayer(player));
    // Covers distances of 1000 feet or more, where no limit in the loop is greater. A putt of 12
    // feet stops at the limit of 35, band 2.
    int32_t band = 5;
    for (int32_t i = 0; i < 6; ++i)
        if (gMagnetDistancesInFeet[i] > distanceFeet) {
            band = i;
            break;
        }
    const float m = WII_gMagnetPower[difficulty][band];
    // With style 1 at 12 feet m is 0.7, so power 0.8 against target 1 moves by 0.8 to the 0.3,
    // about 0.935 of the gap, to roughly 0.987. When m is 1 the exponent is 0 and the power lands
    // on the target.
    return power_ + (target - power_) * std::pow(r, 1.0f - m);
}

// ---- directions --------------------------------------------------------------------------------------

float SW_fCalculateSliceAmount(AIshot_t* shot, float angle) {
    // The slice grows to 0.22 at 0.4 of a quarter turn, stays flat up to 0.6, then climbs to 1, so
    // small changes of angle in the middle band make no difference.
    const float t = std::fabs(angle / kHalfPi);
    float r;
    if (t < 0.4f)
        r = 0.22f * t / 0.4f;
    else if (t < 0.6f)
        r = 0.22f;
    else
        r = 0.22f + 0.78f * (t - 0.6f) / 0.4f;
    const float pct = SW_gLinearSlicePercentage[SW_SafeClub(shot ? shot->club : 0)];
    const float sign = angle < 0.0f ? -1.0f : (angle > 0.0f ? 1.0f : 0.0f);
    // The club sets the share, from 0.13 for club 0 to about 0.307 for club 25. An angle of a
    // quarter of pi sits on the flat part and gives about 0.045 and 0.106 radians for these two.
    return sign * r * kHalfPi * (0.13f + (pct / 26.0f) * 0.27f);
}

void SW_vGetStrokeDirection(PlayerNumber_t player, float* dir) {
    if (HumanWithoutComputerFlags(player)) {
        Straight(dir);
        return;
    }
    CoreShotInfo_t* shot = Shot(player);
    // The expert code fills dir and returns a shot shape, which is stored back and goes in again
    // on the next call.
    shot->shotShape = EXPERT_SetAIStrokeDirection(shot, shot->club, shot->shotShape, dir);
}

void SW_vGetClubDirection(PlayerNumber_t player, float* face) {
    // Set first so that every early return below leaves a usable direction.
    Straight(face);
    if (!HumanWithoutComputerFlags(player)) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = Shot(player);
    const float dy = static_cast<float>(sw->topStickY - sw->restY);
    // No vertical pull-back means no angle can be taken; the face stays straight and strokeAngle
    // keeps its earlier value.
    if (dy == 0.0f) return;
    if (shot->shotType == 0) {
        sw->strokeAngle = 0.0f;
        face[0] = 0.0f;
        // A putt ignores sideways movement; after normalising, only the sign of dy remains, as 1
        // or -1.
        face[2] = dy;
    } else {
        const int32_t restX = sw->restX == 0 ? 1 : sw->restX;
        // Sideways travel against vertical travel, so equal amounts give about 0.785 radians.
        sw->strokeAngle = std::atan(static_cast<float>(sw->topStickX - restX) / dy);
        const float a = SW_fCalculateSliceAmount(shot, sw->strokeAngle);
        face[0] = -std::sin(a);
        face[2] = std::cos(a);
    }
    Normalise(face);
}

int32_t SW_vGetClubAndStrokeDirection_Analog(PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    SW_vGetClubDirection(player, shot->faceDirection);
    SW_vGetStrokeDirection(player, shot->strokeDirection);
    // Applied after normalising, so the stored face direction is no longer of unit length.
    shot->faceDirection[0] *= 1.5f;
    return 1;
}

int32_t SW_vGetClubAndStrokeDirection_Wii(PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    Straight(shot->faceDirection);
    Straight(shot->strokeDirection);
    const bool ai = PLR_IsAIPlayer(player) || shot->aiPlayed;
    // A computer-played shot still takes the controller's error when its strength is not
    // computer-set and the putt style is above 0.
    const bool humanPath =
        !ai || (!shot->aiStrength && SW_SafeDifficulty(GLOBALS_GetPuttStyleOfPlayer(player)) > 0);
    if (humanPath && !shot->aiDirection) {
        const float e = SW_vGetContollerError(player, 0);
        sw->controllerError = e;
        if (shot->shotType == 1) {
            const int32_t c = shot->club;
            const float reduction = c < 9    ? kDriverClubFaceReduction
                                    : c < 14 ? kLongIronClubFaceReduction
                                    : c < 18 ? kShortIronClubFaceReduction
                                    : c < 25 ? kWedgeIronClubFaceReduction
                                             : 1.0f;
            // Face and stroke move the same way, but the face by a share that depends on the club.
            // In the other shot types the stroke alone moves, and in the opposite direction.
            shot->faceDirection[0] += e * reduction;
            shot->strokeDirection[0] += e;
            Normalise(shot->faceDirection);
        } else {
            shot->strokeDirection[0] -= e;
        }
        Normalise(shot->strokeDirection);
    } else {
        // Whoever gets here has at least one computer flag set, so this call goes to the expert
        // code and does not reset the stroke to straight.
        SW_vGetStrokeDirection(player, shot->strokeDirection);
    }
    return 1;
}

// ---- mishit angle ------------------------------------------------------------------------------------

int32_t SW_vCalculateMishitAngle_Wii(PlayerNumber_t) {
    // The motion scheme leaves mishitAngle as it stands in the swing record.
    return 1;
}

// Compares the pull-back line with the follow-through line and stores the angle between them,
// positive when the follow-through leans further towards positive X.
int32_t SW_vCalculateMishitAngle_Analog(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    const int32_t type = SW_SafeShotType(Shot(player)->shotType);
    const float k = SW_gMishitScales[type];
    // Each stick X gets a random shift from -15 up to just under 15, so even a perfect swing is
    // seldom exactly straight. The pull-back draw comes before the follow-through draw.
    const float topX = static_cast<float>(sw->topStickX) + (30.0f * (Uniform12() - 1.0f) - 15.0f);
    const float throughX = static_cast<float>(sw->throughStick[0]) + (30.0f * (Uniform12() - 1.0f) - 15.0f);
    const float restX = static_cast<float>(sw->restX), restY = static_cast<float>(sw->restY);
    // Both vectors point along the swing, and k shrinks their sideways part, so a smaller scale
    // forgives more.
    float back[3] = {k * (restX - topX), 0.0f, static_cast<float>(sw->topStickY) - restY};
    float through[3] = {k * (throughX - restX), 0.0f, restY - static_cast<float>(sw->throughStick[1])};
    Normalise(back);
    Normalise(through);
    const float cx = through[0] - back[0];
    // The 1 keeps a straight swing at cz = 1 and angle 0. With k = 0.4, no random shift, a
    // straight pull-back and a follow-through of 50 sideways and 100 forward, cx is 0.196, cz
    // 0.981 and the angle about 0.197.
    const float cz = 1.0f + through[2] - back[2];
    float angle;
    if (cz != 0.0f)
        angle = std::atan(cx / cz);
    else
        angle = cx < 0.0f ? -kHalfPi : kHalfPi;
    sw->mishitAngle = std::clamp(angle, -1.5f, 1.5f);
    return 1;
}

// ---- power -------------------------------------------------------------------------------------------

namespace {

// Turns strength into swingPower. Computer strength is scaled by the expert multiplier alone; a
// player's strength goes through a rule for the shot type, in which a mishit angle can cost power.
int32_t ShotPower(PlayerNumber_t player, bool motion) {
    CoreShotInfo_t* shot = Shot(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    GamePlayer* gp = GP(player);
    const float s = shot->strength;
    const float m = std::fabs(sw->mishitAngle);
    const int32_t type = SW_SafeShotType(shot->shotType);
    float p;
    if (PLR_IsAIPlayer(player) || shot->aiStrength) {
        p = s * EXPERT_StrengthMultiplier(player);
        // A computer putt gets 5 percent extra and a floor of 0.1, unless it is a tap-in or
        // flagged as computer-played or computer-aimed.
        if (type == 0 && !TapIn(player) && !shot->aiPlayed && !shot->aiDirection)
            p = std::max(p * 1.05f, 0.1f);
        if (!PLR_IsAIPlayer(player)) sw->strengthBeforeAttributes = s;
    } else {
        sw->strengthBeforeAttributes = s;
        if (type == 0) {
            if (motion) {
                // Swing styles 1 and 2 with putt style 2 get no help from the magnet: the strength
                // is the power.
                if (Standing(player) && SW_SafeDifficulty(GLOBALS_GetPuttStyleOfPlayer(player)) == 2) {
                    p = s;
                } else {
                    float target = 0.0f, distance = 0.0f;
                    AICore_ReferencePutt(player, &target, &distance);
                    // The factor 3 brings the distance to the feet of the magnet bands, and the
                    // added 0.01 aims slightly past the reference.
                    p = ComputeMagnetPower(player, s, target + 0.01f, 3.0f * distance);
                }
            } else {
                p = s;
                // The second stick's Y scales the putt from 1.5 at 0 down to 0.5 at 255.
                if (sw->secondStickShown) p *= 0.5f + (1.0f - static_cast<float>(sw->secondStickY) / 255.0f);
                p = std::max(p, 0.1f);
            }
        } else if (type == 2) {
            p = std::max(s * Physics_EstimateShotPower(&shot->ball, shot->puttDistance, 2, shot->club), 0.1f);
        } else if (type == 3) {
            p = std::max(s, 0.1f);
        } else if (type == 5) {
            const float v = Stat(player, 7);
            p = s - ApplyPair(m, 12, v);
            // r1 is drawn before r2 on purpose of order: r2 feeds the large spread, up to half the
            // mishit angle either way, and r1 a small one of 0.005.
            const float r1 = Uniform12();
            const float r2 = Uniform12();
            p -= 0.5f * m * (1.0f - 2.0f * (r2 - 1.0f)) + 0.005f * (1.0f - 2.0f * (r1 - 1.0f));
        } else {
            const int32_t lie = shot->ball.lie;
            // Lies 3 to 8 switch both the stat and the threshold pair, so they have to be chosen
            // together.
            const bool badLie = lie >= 3 && lie <= 8;
            const float v = Stat(player, badLie ? 7 : 4);
            float p0 = s * EXPERT_StrengthMultiplier(player);
            if (shot->club == 0 && lie == 0 && sw->strokeAngle < 0.0f) {
                const float x = -sw->strokeAngle / kHalfPi;
                // A bonus shaped like a triangle: nothing at 0.4 and 0.6 of a quarter turn, the
                // full 0.1 at 0.5, and 0.05 at 0.45.
                if (x > 0.4f && x < 0.6f) p0 += (1.0f - std::fabs(0.1f - (x - 0.4f)) / 0.1f) * 0.1f;
            }
            const uint8_t golfer = reinterpret_cast<const uint8_t*>(&gp->golfer)[0];
            if (golfer == 33 && shot->club >= 0 && shot->club <= 5)
                p0 *= 1.0f + 0.06f * static_cast<float>(FE_CrAP_GetNumSpecialEquipmentMods(player) + 1);
            // At a stat of 100 on a good lie, a mishit of 0.2 is under the 0.435 threshold and
            // costs only 0.025.
            p = p0 - ApplyPair(m, badLie ? 12 : 8, v);
        }
    }
    // Tap-ins skip both limits, so their power may be lower than the floor.
    if (!TapIn(player)) p = std::clamp(p, motion ? 0.01f : 0.05f, 1.5f);
    sw->swingPower = p;
    return 1;
}

}  // namespace

int32_t SW_vCalculateShotPower_Wii(PlayerNumber_t player) {
    return ShotPower(player, true);
}
int32_t SW_vCalculateShotPower_Analog(PlayerNumber_t player) {
    return ShotPower(player, false);
}
float SW_vGetShotPower(PlayerNumber_t player) {
    return SW_GetSwingData(player)->swingPower;
}
float SW_vGetNonPowerAttributeAffectedShotPower(PlayerNumber_t player) {
    return SW_GetSwingData(player)->strengthBeforeAttributes;
}

// ---- attributes --------------------------------------------------------------------------------------

void SW_vAdjustMishitFromAttribute(PlayerNumber_t player) {
    if (!HumanWithoutComputerFlags(player)) return;
    CoreShotInfo_t* shot = Shot(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    const int32_t lie = shot->ball.lie;
    const int32_t type = SW_SafeShotType(shot->shotType);
    float v;
    int32_t pair;
    // The lie is tested before the shot type, so a chip from lies 3 to 8 uses the lie's stat and
    // pair.
    if (lie >= 3 && lie <= 8) {
        v = Stat(player, 7);
        pair = 10;
    } else if (type == 2) {
        v = Stat(player, 9);
        pair = 16;
    } else if (type == 3) {
        v = Stat(player, 9);
        pair = 14;
    } else if (type == 5) {
        v = Stat(player, 7);
        pair = 10;
    } else {
        // For the remaining types the club picks two things: option, the accuracy value to read,
        // and pair, the threshold it is measured against.
        const int32_t c = shot->club;
        int32_t option;
        if (c >= 0 && c <= 8)
            option = 0, pair = 0;
        else if (c >= 9 && c <= 12)
            option = 1, pair = 2;
        else if (c >= 13 && c <= 16)
            option = 1, pair = 4;
        else if (c >= 17 && c <= 24)
            option = 2, pair = 6;
        else if (c == 25)
            option = 3, pair = 20;
        else
            option = 1, pair = 6;
        if (c == 25 && shot->puttDistance < 2.0f) sw->mishitAngle = 0.0f;
        v = static_cast<float>(GLOBALS_GetClubAccuracyVal(option));
    }
    // With pair 0 and an accuracy of 100, an angle of 0.3 is under 0.415 and shrinks to 0.054,
    // while 0.42 is kept whole.
    if (std::fabs(sw->mishitAngle) < SW_AttributeScale(pair, v))
        sw->mishitAngle *= SW_AttributeScale(pair + 1, v);
    // Expert scaling comes after the threshold test, so it cannot push a small mishit out of the
    // forgiven range. Boosts then enlarge the angle by one step per level.
    if (GLOBALS_IsExpertMode(player)) {
        sw->mishitAngle *= gExpertMgr.m_expertMishitScale;
        if (sw->boostLevel > 0)
            sw->mishitAngle *= 1.0f + static_cast<float>(sw->boostLevel) * gExpertMgr.m_expertMishitStep;
    }
}

void SW_vAdjustVibrationFromAttribute(PlayerNumber_t player) {
    CoreShotInfo_t* shot = Shot(player);
    SW_sSwingData* sw = SW_GetSwingData(player);
    const int32_t type = SW_SafeShotType(shot->shotType);
    const int32_t attribute = type == 0 ? 6 : (type == 2 || type == 3) ? 9 : type == 5 ? 7 : 3;
    const float factor = 1.0f;
    const int32_t maximum = 30;
    // Entry 25 falls as the stat rises: a mishit of 0.3 gives 40.5 at a stat of 0, cut to 30, but
    // only 10 at a stat of 100.
    const float scaled = SW_AttributeScale(25, Stat(player, attribute)) * factor * std::fabs(sw->mishitAngle);
    // The limit of a million keeps the value within the integer range before the cast.
    const int32_t count = std::min(static_cast<int32_t>(std::min(scaled, 1.0e6f)), maximum);
    sw->vibrationCount = count;
    if (count > 0) {
        sw->vibrating = 1;
        Input_vVibrateBuzz(shot->controller, 1);
        Input_vVibrateWave(shot->controller, 255);
    }
}

float SW_vGetShotAngle(PlayerNumber_t) {
    return 0.0f;
}
float SW_vGetHookSlice(PlayerNumber_t player) {
    const float v = SW_GetSwingData(player)->strokeAngle / kHalfPi;
    // The result is a share of a quarter turn, with the sign turned round for right-handed
    // players.
    return GetGamePlayer(player)->GetIsLeftHanded() ? v : -v;
}

// ---- boosts ------------------------------------------------------------------------------------------

namespace {
// The swing stick: the virtual stick of the motion controller, else the chosen physical stick.
void SwingStick(PlayerNumber_t player, int32_t* x, int32_t* y) {
    if (SW_IsMotionScheme()) {
        *x = 128 + static_cast<int32_t>(127.0f * rvlController.sideValue);
        *y = 128 + static_cast<int32_t>(127.0f * rvlController.progress);
        return;
    }
    const Controller_StickInfo* s = Input_sGetStickInfo(Shot(player)->controller);
    if (!s) {
        *x = *y = 128;
        return;
    }
    // Choice 0 puts the swing on the sub stick; SW_vCheckForSecondAnalogStick reads the opposite
    // one, so the two tests must stay matched.
    const bool first = SW_GetSwingData(player)->stickChoice == 0;
    *x = first ? s->subX : s->mainX;
    *y = first ? s->subY : s->mainY;
}
bool Pressed(PlayerNumber_t player, int32_t action) {
    return (Input_ReadControlPad(Shot(player)->controller) &
            Input_uiMap(static_cast<PadButtons_e>(action), 0)) != 0;
}
bool Held(PlayerNumber_t player, int32_t action) {
    return (Input_ReadControlPad(Shot(player)->controller) &
            Input_uiMap(static_cast<PadButtons_e>(action), 1)) != 0;
}
}  // namespace

void SW_vCheckForSwingBoost(PlayerNumber_t player) {
    if (PLR_IsAIPlayer(player) || Shot(player)->shotType == 0 || CrAS_FE_InCrAS() ||
        GLOBALS_GetVisualAidVal(7) == 2)
        return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    int32_t x, y;
    SwingStick(player, &x, &y);
    const float dx = static_cast<float>(x - 128), dy = static_cast<float>(y - 128);
    // A press counts only while the stick is more than 93 from its centre of 128, and no longer
    // once the level is 8.
    if ((Pressed(player, 31) || Pressed(player, 32)) && std::sqrt(dx * dx + dy * dy) > 93.0f &&
        sw->boostLevel <= 7) {
        ++sw->boostPresses;
        // With aid value 1 it takes 12 presses to reach level 8; whole-number division makes 3
        // presses level 2 and 4 presses still level 2.
        const int32_t level = GLOBALS_GetVisualAidVal(7) == 1 ? sw->boostPresses * 8 / 12 : sw->boostPresses;
        sw->boostLevel = static_cast<int16_t>(std::min(level, 8));
        EVENT_Trigger(player, 46, 0, -1);
    }
    // A window of 0 means no countdown is running, so the boosts stay. When a running one ends,
    // level and presses are dropped together.
    if (sw->boostWindow > 0.0f) {
        sw->boostWindow -= gg.frameTime;
        if (sw->boostWindow <= 0.0f) {
            sw->boostLevel = sw->boostPresses = 0;
            sw->tauntEffect[0] = sw->tauntEffect[1] = 0.0f;
            UI_Obj_ResetBoostRings(player);
        }
    }
}

void SW_vClearBoosts(PlayerNumber_t player) {
    // All four records are cleared whichever player is passed; the argument matters only for the
    // boost display.
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        SW_sSwingData* sw = SW_GetSwingData(p);
        sw->boostLevel = sw->boostPresses = 0;
        sw->spinCount = 0;
        sw->topSpin = sw->sideSpin = 0.0f;
        sw->boostWindow = 0.0f;
        sw->tauntEffect[2] = sw->tauntEffect[3] = 0.0f;
    }
    if (!CrAS_FE_InCrAS()) {
        SW_GetSwingData(player)->boostDisplay = 1;
        UI_Obj_ResetBoostRings(player);
    }
}

float SW_fGetBoostMagnitude(PlayerNumber_t player) {
    return static_cast<float>(SW_GetSwingData(player)->boostLevel);
}

// ---- spin --------------------------------------------------------------------------------------------

void SW_vUpdateSpinControl(PlayerNumber_t player) {
    if (!PLR_IsHumanPlayer(player) || GLOBALS_GetVisualAidVal(6) != 0 || GLOBALS_IsExpertMode(player)) return;
    const int32_t ch = Shot(player)->controller;
    if (!LLMotionInput_WasShaken(ch) || Held(player, 35) || Held(player, 85)) return;
    EVENT_Trigger(player, 47, 0, -1);
    SW_sSwingData* sw = SW_GetSwingData(player);
    // If both keys of an axis are held, the first one tested wins; with neither, the axis reads as
    // centred.
    const int32_t x = Held(player, 46) ? 0 : Held(player, 47) ? 255 : 128;
    const int32_t y = Held(player, 48) ? 0 : Held(player, 49) ? 255 : 128;
    if (sw->spinCount == 0) {
        sw->spinStickX = 128;
        sw->spinStickY = 255;
    }
    // A shake counts only with a direction held. A new direction replaces the old one but keeps
    // the count, which stops at 20.
    if (x < 96 || x > 160 || y < 96 || y > 160) {
        sw->spinStickX = x;
        sw->spinStickY = y;
        sw->spinCount = std::min(sw->spinCount + 1, 20);
    }
}

void SW_vCalculateSpinFactor(PlayerNumber_t player) {
    // During a replay the spin comes from the saved moment, through SW_vGetCurrentSpin, so the
    // record is left alone.
    if (gg.replaying) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    if (sw->spinCount == 0) {
        sw->sideSpin = sw->topSpin = 0.0f;
        return;
    }
    const float n = static_cast<float>(sw->spinCount) / 20.0f;
    const float scale = SW_AttributeScale(26, Stat(player, 10));
    // The factor is 1/128. Ten shakes with X at 255 and a stat of 100 give 0.992 * 0.5 * 0.6,
    // about 0.298. Top spin has the opposite sign to the stick's Y.
    sw->sideSpin = static_cast<float>(sw->spinStickX - 128) * 0.0078125f * n * scale;
    sw->topSpin = -(static_cast<float>(sw->spinStickY - 128) * 0.0078125f * n * scale);
}

void SW_vCloseSpinWindow(PlayerNumber_t player) {
    SW_GetSwingData(player)->spinWindow = 0;
}

void SW_vGetCurrentSpin(PlayerNumber_t player, float* side, float* top) {
    if (gg.replaying) {
        const bool held = currentReplayMoment.valid != 0;
        *side = held ? static_cast<float>(currentReplayMoment.spin1) : 0.0f;
        *top = held ? static_cast<float>(currentReplayMoment.spin2) : 0.0f;
        return;
    }
    const SW_sSwingData* sw = SW_GetSwingData(player);
    *side = sw->sideSpin;
    *top = sw->topSpin;
}

void SW_vGetOverallSpin(PlayerNumber_t player, float* side, float* top) {
    SW_vGetCurrentSpin(player, side, top);
    if (!TauntManager::IsCounterSpinnaEnabled()) return;
    const float strength = TauntManager::GetCounterSpinnaStrength();
    // Adds the spin of the other local human players. The sum is limited after each one, so order
    // can matter: 0.9 plus 0.4 stops at 1, and a following -0.3 leaves 0.7.
    for (PlayerNumber_t p = 0; p < std::min(GetGamePlayerCount(), 4); ++p) {
        if (p == player || !PLR_IsLocalHumanPlayer(p)) continue;
        const SW_sSwingData* sw = SW_GetSwingData(p);
        *side = std::clamp(*side + sw->sideSpin * strength, -1.0f, 1.0f);
        *top = std::clamp(*top + sw->topSpin * strength, -1.0f, 1.0f);
    }
    *side = std::clamp(*side, -1.0f, 1.0f);
    *top = std::clamp(*top, -1.0f, 1.0f);
}

// ---- the second stick --------------------------------------------------------------------------------

void SW_vCheckForSecondAnalogStick(PlayerNumber_t player, Controller_StickInfo* stick) {
    CoreShotInfo_t* shot = Shot(player);
    const int32_t type = SW_SafeShotType(shot->shotType);
    if (!PLR_IsHumanPlayer(player) || type == 5) return;
    SW_sSwingData* sw = SW_GetSwingData(player);
    const Controller_StickInfo* s = stick ? stick : Input_sGetStickInfo(shot->controller);
    const Controller_StickInfo centred{128, 128, 128, 128, 0, 0};
    if (!s) s = &centred;
    const bool firstIsSwing = sw->stickChoice == 0;
    int32_t x = firstIsSwing ? s->mainX : s->subX;
    const int32_t y = firstIsSwing ? s->mainY : s->subY;
    const bool option = (GetGamePlayer(player)->stickOption != 0);
    if (!option) x = 255 - x;
    // These shot types record a centred X, but the dead-zone test below still uses the real one.
    sw->secondStickX = (type == 0 || type == 2 || type == 3) ? 128 : x;
    sw->secondStickY = y;
    // This state belongs to the swing manager, not to the player's record, so calls for different
    // players work on the same timer, fade and marker.
    SW_SwingMgrSecondStick& st = SW_gSwingMgr.secondStick;
    if (x < 96 || x > 160 || y < 96 || y > 160) {
        sw->secondStickShown = 1;
        st.timer = 0.0f;
    } else {
        st.inPenaltyZone = 0;
        st.fade = 0.0f;
        st.timer += gg.frameTime;
        // The stick display goes away after more than a second near the centre; any move outside
        // the range 96 to 160 restarts the timer.
        if (st.timer > 1.0f) sw->secondStickShown = sw->inPenaltyZone = 0;
    }
    if (!st.inPenaltyZone) {
        if (gUISecondAnalogStick.TargetInPenaltyZone()) {
            st.inPenaltyZone = 1;
            st.fade = 1.0f;
        }
    } else {
        // The fade runs from 1 to 0 in two seconds and draws the recorded X back to the centre.
        st.fade = std::max(st.fade - gg.frameTime * 0.5f, 0.0f);
        sw->secondStickX = 128 + static_cast<int32_t>(static_cast<float>(sw->secondStickX - 128) * st.fade);
        sw->secondStickY = 128 + static_cast<int32_t>(static_cast<float>(sw->secondStickY - 128) * st.fade);
    }
    sw->inPenaltyZone = gUISecondAnalogStick.TargetInPenaltyZone() ? 1 : 0;
    float& marker = st.ballPositionMarker;
    const bool down = option ? y < 96 : y > 160;
    const bool up = option ? y > 160 : y < 96;
    // The marker moves 7 per call, whatever the frame time, and stays where it is when the stick
    // is released. From 128 it needs 19 calls to reach an end.
    if (down) marker -= 7.0f;
    if (up) marker += 7.0f;
    marker = std::clamp(marker, 0.0f, 256.0f);
    gUISecondAnalogStick.SetTargetPosition(0.5f, marker / 255.0f);
    // Replaces the stick's own Y with the marker, so the putt power and the stance below read a
    // built-up position. A marker of 192 gives a stance of 0.5; putts keep 0.
    sw->secondStickY = static_cast<int32_t>(marker);
    shot->ballInStance =
        type == 0 ? 0.0f : std::clamp(static_cast<float>(sw->secondStickY - 128) * 0.0078125f, -1.0f, 1.0f);
}
