// Writers of the hole-stream chunks that drive terrain texture compositing: the course texture file's
// header ('fhfh', little-endian records), the texture rules ('txrh': three levels of target lists and
// rule files, each level's rules written three times) and the course texture file ("course.fxg") that
// holds the source textures' texels at the offsets the header's records name.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "tools/writers/TextureGroupWriter.h"
#include "tools/writers/TxrWriter.h"

namespace ttcw {

// 'fhfh': T and C (record byte sizes), the two texture-load words (the second written as given), then
// the texture and palette records in little-endian order.
std::vector<uint8_t> FhfhChunk(const std::vector<txgw::Texture>& textures, const std::vector<txgw::Clut>& cluts,
                               uint32_t loadWord1 = 0, uint32_t loadWord2 = 0);

struct Level {
    // Target lists: each a named list of (target texture, rule name) pairs.
    std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>> targets;
    std::vector<txrw::File> rules;
};

// 'txrh': for levels 0, 1 and 2 (missing levels are empty): the target count, the target lists, the
// rule count and the rules three times over.
std::vector<uint8_t> TxrhChunk(const std::vector<Level>& levels);

// A course texture file and the source-group records over it: each texture is encoded from RGBA levels
// (as txgw::AddTexture does) and its texels laid out at its level offsets from the file's start.
struct CourseTextures {
    std::vector<txgw::Texture> textures;
    std::vector<txgw::Clut> cluts;
    std::vector<uint8_t> file;  // "course.fxg"
};
CourseTextures BuildCourseTextures(const txgw::Group& encoded);

}  // namespace ttcw
