// The created golfer's vitals chunks: the settings table ("CR_V", 104-byte records) and the build table
// ("CR_B", 100-byte records), made from a text source or built in code.
//
// Source lines (blank lines and '#' comments skipped; numbers decimal; -1 is "none"):
//   slider SLIDER ages0=A,...(8) ages1=A,...(8) [ranges0=MIN:MAX,...(5)] [ranges1=...] [name0="..."]
//          [name1="..."]                      a body-slider settings record (type 1)
//   part KIND ["FEATURE"] ages0=... ages1=...  a part-choice settings record (type 0; kind 0 names its
//                                              feature: "Hair Style", "Sideburns", "Mustache", "Beard")
//   face "SETTING" ages0=... ages1=... [ranges0=...]   a face-blend settings record (type 3)
//   build SLIDER builds0=B,...(6) builds1=B,...(6) [ranges0=...] [ranges1=...]   a build record (type 1)
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace crapvw {

struct Setting {
    int32_t featureKind = 0;
    std::string featureName;
    int32_t type = 1;
    int32_t slider = 0;
    std::string name0, name1;
    std::array<int8_t, 8> ages0{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int8_t, 8> ages1{-1, -1, -1, -1, -1, -1, -1, -1};
    std::array<int8_t, 20> ranges{};  // min and max per gender (10 bytes) and randomiser age; -1 none
    Setting() { ranges.fill(-1); }
};

struct Build {
    int32_t type = 1;
    int32_t slider = 0;
    std::string name0, name1;
    std::array<int8_t, 6> builds0{-1, -1, -1, -1, -1, -1};
    std::array<int8_t, 6> builds1{-1, -1, -1, -1, -1, -1};
    std::array<int8_t, 20> ranges{};
    Build() { ranges.fill(-1); }
};

struct Source {
    std::vector<Setting> settings;
    std::vector<Build> builds;
};

bool ParseSource(const std::string& text, Source* out, std::string* error);
bool ReadSource(const std::string& path, Source* out, std::string* error);

std::array<uint8_t, 104> EncodeSetting(const Setting& s);
std::array<uint8_t, 100> EncodeBuild(const Build& b);
std::vector<uint8_t> SettingsChunk(const Source& source);  // "CR_V" data
std::vector<uint8_t> BuildChunk(const Source& source);     // "CR_B" data
// "CR_V" then "CR_B"; an empty table is left out.
std::vector<gcb::ClientChunk> StreamChunks(const Source& source);

}  // namespace crapvw
