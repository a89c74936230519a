// A player's swing record: the swing sub-state, the clip times of the swing, the stick positions that
// the swing model reads at impact, the club trail, boosts, spin and the taunt effect values. One lives
// in every player record and is copied whole into and out of the replay moment through its 1,816-byte
// big-endian image (the fields at their natural offsets, the rest of the block zero).
#pragma once

#include <cstddef>
#include <cstdint>

constexpr int32_t kSwingTrailEntries = 25;
constexpr int32_t kSwingStickHistory = 50;
constexpr uint32_t kSwingDataImageSize = 1816;

// Swing sub-states.
enum : int32_t {
    SW_STATE_IDLE = 0,
    SW_STATE_BACKSWING = 1,
    SW_STATE_BACKSWING_FIGIT = 2,
    SW_STATE_DOWNSWING = 3,
    SW_STATE_THROUGHSWING = 4,
    SW_STATE_POSTSWING = 5,
    SW_STATE_CANCELSWING = 6,
};

struct SW_sSwingData {
    int32_t subState;
    float swingTop, swingStart;  // clip times of the top of the backswing and of address
    float impactTime, endTime;
    float clubTwist, clubTwistInput;
    int32_t topStickX, topStickY;  // stick at the deepest pull-back
    int32_t secondStickX, secondStickY;
    uint8_t secondStickShown, inPenaltyZone;
    int32_t throughStick[4];  // stick in the follow-through: x, y, and a second copy of both
    float mishitAngle;
    float swingPower;
    float controllerError;  // after impact: the feedback direction the swing analyser shows
    float strengthBeforeAttributes;
    float strokeAngle;
    float clubTrail[kSwingTrailEntries][2][4];  // club head and club shaft, newest first
    int32_t trailCount;
    uint8_t boostDisplay;
    int32_t restX, restY;
    int32_t otherRestX, otherRestY;
    int32_t neutral[4];
    int32_t stickChoice;
    int32_t stickHistory[2][kSwingStickHistory];  // x values, then y values
    int32_t historyIndex;
    int32_t vibrationCount;
    uint8_t vibrating;
    float figitStartTime;
    int32_t figitStartY;
    float figitTargetTime, centredTime, holdTime;
    float swingAidColour[3];
    float trailIntensity;
    int16_t boostLevel, boostPresses;
    float boostWindow;
    float overlayValue;
    uint8_t overlayBytes[2];
    int32_t spinCount;
    int32_t spinStickX, spinStickY;
    float topSpin, sideSpin;
    uint8_t spinWindow;
    float tauntEffect[4];
};
static_assert(sizeof(SW_sSwingData) == 1432);
static_assert(offsetof(SW_sSwingData, clubTrail) == 84);
static_assert(offsetof(SW_sSwingData, stickHistory) == 928);
static_assert(offsetof(SW_sSwingData, boostLevel) == 1376);
static_assert(offsetof(SW_sSwingData, tauntEffect) == 1416);

// Writes the record into its 1,816-byte image (big-endian, padding and the tail zero) and reads it
// back.
void SW_SwingDataToImage(const SW_sSwingData& data, uint8_t* image);
void SW_SwingDataFromImage(const uint8_t* image, SW_sSwingData* data);
