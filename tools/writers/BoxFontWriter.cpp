/*
 * Assembles a complete TrueType file in memory from rectangles. WriteBoxFont sorts the glyphs,
 * builds each table in its own Out buffer, then writes the table directory and the tables behind
 * it. Glyph order ties the tables together: loca, hmtx and cmap all rely on the same index.
 * TestBoxFontLayout supplies a ready layout that can be passed to WriteBoxFont.
 */
#include "tools/writers/BoxFontWriter.h"

#include <algorithm>
#include <map>

namespace writers {
namespace {

// A big-endian byte appender. Values are cut to the width written, so a negative number cast to 16
// bits comes out as two's complement.
struct Out {
    std::vector<uint8_t> b;
    void u8(uint32_t v) { b.push_back(static_cast<uint8_t>(v)); }
    void u16(uint32_t v) {
        u8(v >> 8);
        u8(v);
    }
    void u32(uint32_t v) {
        u16(v >> 16);
        u16(v);
    }
    void pad4() {
        while (b.size() % 4 != 0) u8(0);
    }
};

// Sums the table as big-endian 32-bit words modulo 2^32. A short tail counts as if filled with
// zeros, which agrees with the padding in the file: bytes 1 2 3 4 5 give 0x01020304 + 0x05000000 =
// 0x06020304.
uint32_t Checksum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += w;
    }
    return sum;
}

void NameRecords(Out& o, const std::vector<std::pair<uint16_t, std::string>>& names, bool windows) {
    // Texts are collected apart because the records come first and hold offsets relative to the
    // start of the text area. Four names put that area at 6 + 12 * 4 = 54.
    Out strings;
    o.u16(0);
    o.u16(static_cast<uint32_t>(names.size()));
    o.u16(static_cast<uint32_t>(6 + 12 * names.size()));
    for (const auto& [id, text] : names) {
        const size_t offset = strings.b.size();
        if (windows) {
            // Each byte is widened to one 16-bit unit, so a text should be plain ASCII; UTF-8
            // sequences are not decoded.
            for (char ch : text) strings.u16(static_cast<uint8_t>(ch));
            o.u16(3), o.u16(1), o.u16(0x409);
        } else {
            for (char ch : text) strings.u8(static_cast<uint8_t>(ch));
            o.u16(1), o.u16(0), o.u16(0);
        }
        o.u16(id);
        // The length is in bytes, not characters: "AB" counts 4 here for Windows and 2 for
        // Macintosh.
        o.u16(static_cast<uint32_t>(strings.b.size() - offset));
        o.u16(static_cast<uint32_t>(offset));
    }
    o.b.insert(o.b.end(), strings.b.begin(), strings.b.end());
}

}  // namespace

std::vector<uint8_t> WriteBoxFont(const BoxFontLayout& layout) {
    // Glyph 0 is an empty .notdef; the rest follow in code order.
    std::vector<BoxGlyph> glyphs = layout.glyphs;
    std::sort(glyphs.begin(), glyphs.end(), [](const BoxGlyph& a, const BoxGlyph& b) { return a.code < b.code; });
    // Inserted after the sort, so that it is glyph 0 whatever codes the layout holds. Its advance
    // is half an em.
    glyphs.insert(glyphs.begin(), BoxGlyph{0, static_cast<uint16_t>(layout.unitsPerEm / 2), {}});
    const uint32_t numGlyphs = static_cast<uint32_t>(glyphs.size());

    int16_t xMin = 0, yMin = 0, xMax = 0, yMax = 0;
    uint16_t advanceMax = 0;
    uint32_t maxPoints = 0, maxContours = 0;
    Out glyf, loca, hmtx;
    for (const BoxGlyph& g : glyphs) {
        // The offset is stored before the outline is added. A glyph without boxes adds no bytes,
        // so its offset equals the next one, which is how TrueType marks an empty outline.
        loca.u32(static_cast<uint32_t>(glyf.b.size()));
        advanceMax = std::max(advanceMax, g.advance);
        int16_t gx0 = 0, gy0 = 0, gx1 = 0, gy1 = 0;
        if (!g.boxes.empty()) {
            // Starting from the opposite extremes lets the first box set all four bounds. Glyphs
            // without boxes keep zeros and skip this block.
            gx0 = gy0 = INT16_MAX;
            gx1 = gy1 = INT16_MIN;
            for (const auto& bx : g.boxes) {
                gx0 = std::min(gx0, bx.x0), gy0 = std::min(gy0, bx.y0);
                gx1 = std::max(gx1, bx.x1), gy1 = std::max(gy1, bx.y1);
            }
            // The font bounds start at zero, so they include the origin even if no box touches it.
            xMin = std::min(xMin, gx0), yMin = std::min(yMin, gy0);
            xMax = std::max(xMax, gx1), yMax = std::max(yMax, gy1);
            maxPoints = std::max<uint32_t>(maxPoints, 4 * static_cast<uint32_t>(g.boxes.size()));
            maxContours = std::max<uint32_t>(maxContours, static_cast<uint32_t>(g.boxes.size()));
            glyf.u16(static_cast<uint32_t>(g.boxes.size()));
            glyf.u16(static_cast<uint16_t>(gx0)), glyf.u16(static_cast<uint16_t>(gy0));
            glyf.u16(static_cast<uint16_t>(gx1)), glyf.u16(static_cast<uint16_t>(gy1));
            // Last point of each contour, with four points per box: two boxes give 3 and 7.
            for (size_t k = 0; k < g.boxes.size(); ++k) glyf.u16(static_cast<uint32_t>(4 * k + 3));
            glyf.u16(0);  // no instructions
            for (size_t k = 0; k < 4 * g.boxes.size(); ++k) glyf.u8(0x01);  // on curve, 16-bit deltas
            // Clockwise: bottom left, top left, top right, bottom right.
            std::vector<std::pair<int16_t, int16_t>> points;
            for (const auto& bx : g.boxes) {
                points.push_back({bx.x0, bx.y0});
                points.push_back({bx.x0, bx.y1});
                points.push_back({bx.x1, bx.y1});
                points.push_back({bx.x1, bx.y0});
            }
            // Coordinates are stored as differences from the previous point, also across boxes, so
            // last is reset only between the x and y lists. Box {1, 0, 7, 10} gives x 1, 0, 6, 0
            // and y 0, 10, 0, -10.
            int16_t last = 0;
            for (const auto& p : points) glyf.u16(static_cast<uint16_t>(p.first - last)), last = p.first;
            last = 0;
            for (const auto& p : points) glyf.u16(static_cast<uint16_t>(p.second - last)), last = p.second;
            // Keeps the next glyph's offset a multiple of four.
            glyf.pad4();
        }
        hmtx.u16(g.advance);
        // The left side bearing equals the outline's left edge, so the outline is drawn where its
        // coordinates say.
        hmtx.u16(static_cast<uint16_t>(gx0));
    }
    // One offset more than there are glyphs, since a glyph's length is the difference to the next
    // offset.
    loca.u32(static_cast<uint32_t>(glyf.b.size()));

    Out head;
    head.u32(0x00010000), head.u32(0x00010000), head.u32(0), head.u32(0x5F0F3CF5);
    head.u16(0x000B), head.u16(layout.unitsPerEm);
    for (int k = 0; k < 4; ++k) head.u32(0);  // created, modified
    head.u16(static_cast<uint16_t>(xMin)), head.u16(static_cast<uint16_t>(yMin));
    head.u16(static_cast<uint16_t>(xMax)), head.u16(static_cast<uint16_t>(yMax));
    // The 1 before the final zero selects 32-bit loca offsets and must agree with the u32 writes
    // above.
    head.u16(0), head.u16(8), head.u16(2), head.u16(1), head.u16(0);

    Out hhea;
    hhea.u32(0x00010000);
    hhea.u16(static_cast<uint16_t>(layout.ascender)), hhea.u16(static_cast<uint16_t>(layout.descender));
    hhea.u16(static_cast<uint16_t>(layout.lineGap)), hhea.u16(advanceMax);
    hhea.u16(0), hhea.u16(0), hhea.u16(static_cast<uint16_t>(xMax));
    hhea.u16(1), hhea.u16(0), hhea.u16(0);
    for (int k = 0; k < 5; ++k) hhea.u16(0);
    // Every glyph has its own advance and bearing pair in hmtx, so this count equals the glyph
    // count.
    hhea.u16(numGlyphs);

    Out maxp;
    maxp.u32(0x00010000), maxp.u16(numGlyphs), maxp.u16(maxPoints), maxp.u16(maxContours);
    maxp.u16(0), maxp.u16(0), maxp.u16(2);
    for (int k = 0; k < 8; ++k) maxp.u16(0);

    // cmap: format 4, one segment per code.
    Out cmap;
    std::vector<std::pair<uint16_t, uint16_t>> map;  // code, glyph
    // Glyph 0 is left out. The codes ascend thanks to the earlier sort, as a format 4 search
    // needs.
    for (uint32_t i = 1; i < numGlyphs; ++i) map.push_back({glyphs[i].code, static_cast<uint16_t>(i)});
    const uint32_t segCount = static_cast<uint32_t>(map.size() + 1);
    uint32_t searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segCount * 2) searchRange *= 2, ++entrySelector;
    cmap.u16(0), cmap.u16(1), cmap.u16(3), cmap.u16(1), cmap.u32(12);
    // Length is 14 header bytes, 2 bytes of padding and four 16-bit arrays: three segments give 16
    // + 24 = 40.
    cmap.u16(4), cmap.u16(16 + 8 * segCount), cmap.u16(0), cmap.u16(2 * segCount);
    cmap.u16(searchRange), cmap.u16(entrySelector > 0 ? entrySelector - 1 : 0), cmap.u16(2 * segCount - searchRange);
    for (const auto& m : map) cmap.u16(m.first);
    cmap.u16(0xFFFF);
    cmap.u16(0);
    for (const auto& m : map) cmap.u16(m.first);
    cmap.u16(0xFFFF);
    // The reader adds this delta to the code modulo 65,536. If 'A' (65) is glyph 1 the delta is
    // -64, stored as 0xFFC0.
    for (const auto& m : map) cmap.u16(static_cast<uint16_t>(m.second - m.first));
    // Closing segment: 0xFFFF + 1 wraps to 0, the empty glyph.
    cmap.u16(1);
    for (uint32_t k = 0; k < segCount; ++k) cmap.u16(0);

    Out name;
    NameRecords(name, {{1, layout.family}, {2, "Regular"}, {4, layout.family}, {6, "KorvoBox"}}, layout.windowsName);

    Out post;
    // Version 3 of this table carries no glyph names, so none have to be written.
    post.u32(0x00030000), post.u32(0), post.u16(static_cast<uint16_t>(-2)), post.u16(1);
    for (int k = 0; k < 5; ++k) post.u32(0);

    // The map sorts by tag, as the directory requires. Both loops below walk it in the same order,
    // so the offsets computed in the first match the data placed by the second.
    const std::map<std::string, std::vector<uint8_t>*> tables = {
        {"cmap", &cmap.b}, {"glyf", &glyf.b}, {"head", &head.b}, {"hhea", &hhea.b}, {"hmtx", &hmtx.b},
        {"loca", &loca.b}, {"maxp", &maxp.b}, {"name", &name.b}, {"post", &post.b}};
    Out file;
    const uint32_t n = static_cast<uint32_t>(tables.size());
    uint32_t range = 1, selector = 0;
    while (range * 2 <= n) range *= 2, ++selector;
    file.u32(0x00010000), file.u16(n), file.u16(range * 16), file.u16(selector), file.u16(n * 16 - range * 16);
    // With nine tables the data starts at 12 + 16 * 9 = 156.
    uint32_t offset = 12 + 16 * n;
    for (const auto& [tag, data] : tables) {
        for (char ch : tag) file.u8(static_cast<uint8_t>(ch));
        file.u32(Checksum(*data));
        file.u32(offset);
        file.u32(static_cast<uint32_t>(data->size()));
        // The directory keeps the true size, while the offset advances by the size rounded up to
        // four, just as pad4 fills the file below.
        offset += (static_cast<uint32_t>(data->size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : tables) {
        file.b.insert(file.b.end(), data->begin(), data->end());
        file.pad4();
    }
    return file.b;
}

// Leaves unitsPerEm and the line metrics at their defaults. The order of the glyphs does not
// matter, because WriteBoxFont sorts them.
BoxFontLayout TestBoxFontLayout(const std::string& family) {
    BoxFontLayout s;
    s.family = family;
    // The box runs from 1 to 7 within an advance of 8, which leaves one empty unit on either side.
    for (int c = 'A'; c <= 'Z'; ++c) s.glyphs.push_back({static_cast<uint16_t>(c), 8, {{1, 0, 7, 10}}});
    for (int c = 'a'; c <= 'z'; ++c) s.glyphs.push_back({static_cast<uint16_t>(c), 8, {{1, 0, 7, 10}}});
    for (int c = '0'; c <= '9'; ++c) s.glyphs.push_back({static_cast<uint16_t>(c), 6, {{1, 0, 5, 10}}});
    // Replaces the 'W' made above instead of adding another, because codes must differ.
    for (auto& g : s.glyphs)
        if (g.code == 'W') g = {'W', 16, {{1, 0, 15, 10}}};
    s.glyphs.push_back({' ', 4, {}});
    s.glyphs.push_back({'|', 4, {{1, -2, 3, 12}}});
    // As wide as its advance, so neighbouring underscores join without a gap.
    s.glyphs.push_back({'_', 8, {{0, -2, 8, 0}}});
    s.glyphs.push_back({'!', 4, {{1, 0, 3, 10}}});
    s.glyphs.push_back({'?', 6, {{1, 0, 5, 10}}});
    s.glyphs.push_back({'.', 4, {{1, 0, 3, 2}}});
    s.glyphs.push_back({',', 4, {{1, -2, 3, 2}}});
    return s;
}

}  // namespace writers
