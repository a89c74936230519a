/*
 * Serialises texture records, compositing rules and texel data for a course. BuildCourseTextures
 * copies an encoded group's records, lays their texels and palettes out in one file and rewrites
 * the offsets to match. Its records, not the group's own, are therefore the ones to give FhfhChunk
 * when the header is to describe that file. TxrhChunk is independent of both and writes the target
 * lists and rules of three levels.
 */
#include "tools/writers/TerTexCompWriter.h"

#include <algorithm>

namespace ttcw {
namespace {

void PutLE32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 0; i < 4; ++i) o.push_back(uint8_t(v >> (8 * i)));
}
void PutBE32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o.push_back(uint8_t(v >> (8 * i)));
}
void Append(std::vector<uint8_t>& o, const std::vector<uint8_t>& b) { o.insert(o.end(), b.begin(), b.end()); }

}  // namespace

// Both record runs are built first because their byte sizes, not their record counts, lead the
// chunk.
std::vector<uint8_t> FhfhChunk(const std::vector<txgw::Texture>& textures, const std::vector<txgw::Clut>& cluts,
                               uint32_t loadWord1, uint32_t loadWord2) {
    std::vector<uint8_t> tex, pal;
    for (const auto& t : textures) Append(tex, txgw::TextureRecord(t, false));
    for (const auto& c : cluts) Append(pal, txgw::ClutRecord(c, false));
    std::vector<uint8_t> out;
    PutLE32(out, uint32_t(tex.size()));
    PutLE32(out, uint32_t(pal.size()));
    PutLE32(out, loadWord1);
    PutLE32(out, loadWord2);
    Append(out, tex);
    Append(out, pal);
    return out;
}

std::vector<uint8_t> TxrhChunk(const std::vector<Level>& levels) {
    std::vector<uint8_t> out;
    // Three levels are always written. A missing one becomes two zero counts, 8 bytes in all, and
    // levels past the third are ignored.
    for (size_t g = 0; g < 3; ++g) {
        static const Level kEmpty;
        const Level& l = g < levels.size() ? levels[g] : kEmpty;
        PutBE32(out, uint32_t(l.targets.size()));
        for (const auto& [name, entries] : l.targets) Append(out, txrw::WriteTxu(name, entries));
        // The count is that of one copy, although the rules follow three times.
        PutBE32(out, uint32_t(l.rules.size()));
        for (int copy = 0; copy < 3; ++copy)
            for (const auto& f : l.rules) Append(out, txrw::WriteTxr(f));
    }
    return out;
}

CourseTextures BuildCourseTextures(const txgw::Group& encoded) {
    CourseTextures c;
    c.textures = encoded.textures;
    c.cluts = encoded.cluts;
    // The loader streams a texture as its levels (each padded to 16 bytes) followed directly by its
    // palette, from its level-0 offset: lay each texture out that way, textures 2048-byte aligned.
    for (auto& t : c.textures) {
        while (c.file.size() % 2048) c.file.push_back(0);
        for (int l = 0; l < t.mipCount && l < 4; ++l) {
            // A side never drops below one texel: a width of 4 gives 4, 2, 1 and 1 over four
            // levels.
            const uint32_t n = gxtex::LevelSize(uint32_t(t.format), std::max(1u, uint32_t(t.width) >> l),
                                                std::max(1u, uint32_t(t.height) >> l));
            // The old offset points into the group's texels and must be read before the record
            // gets its place in the new file.
            const uint32_t from = t.mips[l].offset;
            t.mips[l].offset = uint32_t(c.file.size());
            // Texels beyond the end of the source become zeros, so a level always takes its full
            // size and what follows stays where it is expected.
            for (uint32_t k = 0; k < n; ++k) c.file.push_back(from + k < encoded.texels.size() ? encoded.texels[from + k] : 0);
            while (c.file.size() % 16) c.file.push_back(0);
        }
        // A texture whose palette index is negative or out of range gets no palette.
        if (t.clutIndex >= 0 && size_t(t.clutIndex) < c.cluts.size()) {
            txgw::Clut& p = c.cluts[size_t(t.clutIndex)];
            // The loader sizes the palette by its format read as a texture format (16-bit ones: 512).
            const uint32_t n = p.entryCount <= 16 ? 64 : (p.format >= 3 && p.format <= 5 ? 512 : 1024);
            const uint32_t from = p.offset;
            // The level padding has already aligned this to 16. Levels of 32 and 8 bytes from
            // offset 0 end at 48, and the palette starts there.
            p.offset = uint32_t(c.file.size());
            for (uint32_t k = 0; k < n; ++k)
                c.file.push_back(from + k < encoded.clutData.size() ? encoded.clutData[from + k] : 0);
        }
    }
    // The loader reads whole 2048-byte sectors.
    while (c.file.size() % 2048) c.file.push_back(0);
    return c;
}

}  // namespace ttcw
