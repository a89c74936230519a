// Writing skeleton images, clip images (with their tags, swing profile and morph clip) and morph clips
// byte for byte, little-endian, from short descriptions; and a small golfer of our own (a skeleton with
// the named bones the game uses and clips built from key poses).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace anim {

using Bytes = std::vector<uint8_t>;

struct Bone {
    std::string name;  // at most 16 characters
    uint16_t parent = 0;
    std::array<float, 4> trans{0.0f, 0.0f, 0.0f, 1.0f};
};

struct Skeleton {
    float rightReach = 0.0f, leftReach = 0.0f;
    std::vector<Bone> bones;
};

Bytes WriteSkeleton(const Skeleton& s);

enum class Kind { None, Const, Bits8, Bits16 };

// One channel. Angles are in clip units (65536 a turn), always (z, y, x); a one-axis code writes only
// the angle of its axis (code 1 z, 2 x, 3 y).
struct Channel {
    Kind kind = Kind::None;
    int code = 0;
    std::vector<std::array<uint16_t, 3>> angles;  // Const: one entry; Bits16: one per frame
    std::array<uint16_t, 3> base{};               // Bits8: base (z, y, x)
    std::vector<std::array<uint8_t, 3>> bytes;    // Bits8: one per frame, angle = base - 16 x byte
    bool trans = false;
    std::array<float, 6> range{};                 // low x, high x, low y, high y, low z, high z
    std::vector<std::array<uint16_t, 3>> keys;    // one per key
};

struct ProfileSample {
    std::array<float, 6> v{};  // five values, then the cumulative arc length
};

struct Clip {
    std::string name = "clip";
    uint32_t flags = 0;  // the profile flag is set from `profile`
    float frameTime = 1.0f / 30.0f;
    int16_t lastFrame = 0;
    float length = 0.0f;
    std::vector<Channel> channels;
    std::vector<std::pair<uint32_t, float>> tags;  // type, time
    bool profile = false;
    float profileInterval = 0.0f, profileStart = 0.0f, profileEnd = 0.0f;
    std::array<ProfileSample, 20> samples{};
    Bytes morph;  // an embedded morph clip image, or empty
};

Bytes WriteClip(const Clip& c);

struct MorphChannel {
    std::string name;
    float frameTime = 1.0f / 30.0f;
    float minWeight = 0.0f, maxWeight = 1.0f;
    std::vector<uint8_t> frames;  // one byte a frame; the last frame is frames.size() - 1
};

struct MorphTarget {
    std::string name;
    std::vector<MorphChannel> channels;
};

struct MorphClip {
    std::string name = "face";
    float length = 0.0f;
    std::vector<MorphTarget> targets;
};

Bytes WriteMorphClip(const MorphClip& m);

// The golfer of our own: its skeleton description and image, and its clips by name ("address",
// "swing", "putt", "idle"; idle last). The swing and the putt run through address, top, impact and
// finish, list their start, top and impact tags (types 0, 1, 2) first, and carry a swing profile measured
// along the club head's path.
Skeleton GolferSkeleton();
// The same golfer with the bones of every secondary-motion chain added after its own: both chest bones,
// the two arm-twist bones, six sleeve bones on the upper arms and six trouser chains of three bones on
// the legs (`pantBones` bones for the right hip chain, at least 1).
Skeleton GolferSkeletonWithChains(int pantBones = 3, bool armTwist = true);
std::vector<std::pair<std::string, Clip>> GolferClips();
// The golfer's fidgets at address, each a few seconds long: "fidget" and "fidget_look" (ambient
// fidgets), "fidget_idle" (the longer idle fidget).
std::vector<std::pair<std::string, Clip>> GolferFidgetClips();
// A front-end reaction of the golfer: kind 1 a win, 0 a loss, 2 the greeting at the start of a season
// level; variant 0-2 picks one of three movements of the kind.
Clip ReactionClip(const std::string& name, int kind, int variant);

}  // namespace anim
