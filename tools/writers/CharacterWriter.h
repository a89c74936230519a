// Writing character files (the payload of 'CHR ', 'SKLO', 'PROP' chunks and of head data), club sets
// ('CLB '), mouth tables ('CrMA'), time-of-day tables ('CHTI') and slider blocks, byte for byte,
// little-endian; and the golfers, flag and props of our own built from the skin and skeleton writers.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace charw {

using Bytes = std::vector<uint8_t>;

struct Light {
    std::array<float, 3> tint{1.0f, 1.0f, 1.0f};
    std::array<float, 6> values{1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
};

struct BoneDef {
    std::string name;  // at most 16 characters
    float low = 0, high = 0;
    uint32_t flags = 0;
};
struct MorphDef {
    std::string name;  // stored reversed
    float low = 0, high = 0;
};
struct BoneRange {
    float low = 0, high = 1;
    std::vector<BoneDef> defs;
};
struct MorphRange {
    float low = 0, high = 1;
    std::vector<MorphDef> defs;
};
struct Effect {
    int32_t target = 0;
    uint32_t flags = 0;
    float from = 0, to = 1, amount = 0;
};
struct Pair {
    int32_t partner = 0;
    float largestSum = 1;
};
struct Slider {
    int32_t id = 0;
    std::vector<Effect> effects;
    std::vector<Pair> pairs;
    std::vector<BoneRange> boneRanges;
    std::vector<MorphRange> morphRanges;
};
struct Sliders {
    std::vector<Slider> sliders;
    std::vector<std::string> morphNames;
};
Bytes WriteSliders(const Sliders& s);

struct Character {
    int32_t gender = 0;
    float skinValue = 0.0f;
    int32_t leftHanded = 0;
    float paramA = 0, paramB = 0, paramC = 0, paramD = 0, paramE = 0;
    float globalScale = 1.0f;
    Bytes body;      // skin image; empty: no body
    std::vector<Light> lights;
    Bytes skeleton;  // skeleton image; may be empty
    Sliders sliders;
    std::vector<Bytes> txu;  // TXU file images
    std::vector<Bytes> txr;  // TXR file images
    Bytes texture, palette;  // the texture block's two parts
    Bytes faceTexture, facePalette;
};
Bytes WriteCharacter(const Character& c);

struct Club {
    uint32_t slot = 0;
    uint32_t word = 0;  // the club's length as a float's bits
    Bytes skin;
};
Bytes WriteClubs(const std::vector<Club>& clubs);

struct Mouth {
    int32_t id = 0;
    std::array<float, 3> first{}, second{};
};
Bytes WriteMouths(const std::vector<Mouth>& mouths);
Bytes WriteTimesOfDay(const std::vector<uint32_t>& times);
// A sky-condition table ('CHSK'): one little-endian word per condition.
Bytes WriteSkyConditions(const std::vector<uint32_t>& conditions);

uint32_t FloatBits(float f);

// Our own characters: a golfer of gender 0 or 1 (the writers' golfer skin and skeleton, one light per
// course for `courses`, a slider block, a small texture and face block), the flag (gender 2), a prop
// (the file form with only a body) and a club set of the six writer clubs.
Character Golfer(int32_t gender, int32_t courses = 1);
// The created golfer of gender 0 or 1 (models 23 and 24): the golfer with the created golfer's body,
// whose item parts are streamed; `csd` receives its geometry file.
Character CreatedGolfer(int32_t gender, Bytes* csd);
Character Flag();
Character Prop();
std::vector<Club> ClubSet();
std::vector<Mouth> Mouths();

}  // namespace charw
