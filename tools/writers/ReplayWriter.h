// Writing replay moments: the 8,488-byte big-endian record a replay save holds after its 8-byte
// header, from a short description. Fields not described are zero; the player image is left zero
// apart from the golfer number, the user name and the controller word.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace replay {

struct Taunt {
    int frame;  // 0-499
    float a, b;
};

struct Moment {
    uint32_t seed = 1;
    uint8_t golfer = 10;
    std::string userName;  // at most 32 bytes, written without a terminator when it fills them
    uint32_t controller = 0;
    int32_t course = 0;
    int16_t hole = 0;
    uint8_t tee = 0, flag = 0;
    float spin1 = 0.0f, spin2 = 0.0f;
    uint8_t valid = 1;
    int16_t courseSetting = 0, weather = 0, windDirection = 0;
    float greenSpeed = 0.0f, fairwaySpeed = 0.0f, roughLength = 0.0f, treeDensity = 0.0f, sandSpeed = 0.0f;
    int16_t strokes = 0;
    float greenBounceOffset = 0.0f, fairwayBounceOffset = 0.0f;
    uint8_t specialCourse = 0, proofing = 0, expert = 0;
    int8_t hour = 12, minute = 0;
    uint8_t season = 0;
    float windSpeed = 0.0f, greenHardness = 0.0f;
    int32_t mode = 0;
    float ringScale = 0.0f;
    uint32_t ballFlags = 0, captureFrame = 0, replayStartFrame = 0;
    std::vector<Taunt> taunts;
};

constexpr uint32_t kMomentSize = 8488;

std::vector<uint8_t> BuildMoment(const Moment& m);

}  // namespace replay
