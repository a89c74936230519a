// The roster golfers' preset chunks, as they travel with the character files: face-blend entries
// ("BLNL", "BLNF"), bone entries ("BONF", "BONL"), body records ("BSPL" short, "BSPF" full),
// character designs ("CDSL", "CDSF"), era-weather outfits ("CDEW") and the unused "CRPS". Big-endian.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace crappw {

struct BlendEntry {
    int32_t index = 0;
    float value = -1.0f;
};
struct BlendBlock {
    int32_t golfer = 0;
    std::vector<BlendEntry> entries;
};

struct BoneEntry {
    int32_t index = 0;
    float component[3][3] = {{0, 0, 0}, {0, 0, 0}, {1, 1, 1}};  // move, turn, scale
};
struct BoneBlock {
    int32_t golfer = 0;
    std::vector<BoneEntry> entries;
};

struct FaceBlend {
    std::string name;  // at most 24 characters
    float value = 0.0f;
};
struct BodySpec {
    int32_t golfer = 0;
    float tone = 0.5f, colour = 0.5f;
    std::array<int32_t, 9> worn = {-1, -1, -1, -1, -1, -1, -1, -1, -1};
    std::vector<FaceBlend> blends;  // at most 32
};

struct CharDesign {
    int32_t golfer = 0;
    float globalScale = 1.0f;  // the design's first word
    uint32_t leftHanded = 0;
    uint32_t gloveWorn = 0;
};

struct EraWeather {
    int32_t golfer = -1;
    int32_t era = 0;
    int32_t weather = 0;
    std::array<int32_t, 18> ids = {-1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1, -1};
};

std::vector<uint8_t> BlendChunk(const std::vector<BlendBlock>& blocks);
std::vector<uint8_t> BoneChunk(const std::vector<BoneBlock>& blocks);
// Full records (972 bytes) or short ones (40 bytes: golfer id and the first 36 bytes).
std::vector<uint8_t> BodySpecChunk(const std::vector<BodySpec>& specs, bool full);
std::vector<uint8_t> CharDesignChunk(const std::vector<CharDesign>& designs);
std::vector<uint8_t> EraWeatherChunk(const std::vector<EraWeather>& records);

// One set of presets; empty parts make no chunk.
struct Presets {
    std::vector<BlendBlock> blendsL, blendsF;
    std::vector<BoneBlock> bonesF, bonesL;
    std::vector<BodySpec> bodyL, bodyF;
    std::vector<CharDesign> designL, designF;
    std::vector<EraWeather> eraWeather;
    bool withCrps = true;  // a small "CRPS" chunk (never read)
};
std::vector<gcb::ClientChunk> StreamChunks(const Presets& presets);

// The sample presets of a roster golfer 0-60, made from its number.
Presets SamplePresets(int32_t golfer);
// The sample disc's presets of roster golfers 0-60, as the in-game files carry them.
std::vector<gcb::ClientChunk> RosterPresetChunks();

}  // namespace crappw
