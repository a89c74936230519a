/*
 * Rebuilds a TrueType font around a reduced set of glyphs. Subset reads the table directory, picks
 * a Unicode character map, gathers the glyphs of the wanted characters and follows composites to
 * their parts. It then renumbers what was kept, writes new glyph, offset, metric and character
 * tables, and patches copies of the headers. Reads go through In, whose `ok` stays false after a
 * miss, so several reads can share one check. Writes go through Out. The directory is written last
 * because it needs the final bytes of every table.
 */
#include "tools/writers/OutlineFontWriter.h"

#include <algorithm>
#include <map>
#include <set>

namespace outlinefont {
namespace {

// Big-endian reads inside a byte range; `ok` turns false on the first read past its end.
struct In {
    const uint8_t* p = nullptr;
    size_t size = 0;
    bool ok = true;
    uint32_t u8(size_t at) {
        if (at >= size) {
            // A missed read yields 0 and lets the caller carry on, so values must not be trusted
            // until `ok` has been tested.
            ok = false;
            return 0;
        }
        return p[at];
    }
    uint32_t u16(size_t at) { return u8(at) << 8 | u8(at + 1); }
    uint32_t u32(size_t at) { return u16(at) << 16 | u16(at + 2); }
};

struct Out {
    // As the only member, it lets an Out start from a copy of an existing table, which is how the
    // headers are patched.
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
    // Overwrites two bytes that must already exist; the buffer does not grow.
    void put16(size_t at, uint32_t v) {
        b[at] = static_cast<uint8_t>(v >> 8);
        b[at + 1] = static_cast<uint8_t>(v);
    }
    void put32(size_t at, uint32_t v) {
        put16(at, v >> 16);
        put16(at + 2, v);
    }
};

// Adds the table up as big-endian 32-bit words, wrapping on overflow. Missing bytes of the last
// word count as zero, so padding does not alter the sum: 01 02 03 04 05 gives 01020304 + 05000000
// = 06020304.
uint32_t Checksum(const std::vector<uint8_t>& t) {
    uint32_t sum = 0;
    for (size_t i = 0; i < t.size(); i += 4) {
        uint32_t w = 0;
        for (size_t k = 0; k < 4; ++k) w = (w << 8) | (i + k < t.size() ? t[i + k] : 0);
        sum += w;
    }
    return sum;
}

// The result is false in every case, so a caller can report and leave in one statement; a null
// `error` drops the message.
bool Fail(std::string* error, const std::string& why) {
    if (error != nullptr) *error = why;
    return false;
}

// The glyph of a character through a cmap subtable of format 4 or 12; 0 when it has none.
uint32_t Lookup(In& in, size_t sub, uint32_t code) {
    const uint32_t format = in.u16(sub);
    if (format == 4) {
        if (code > 0xFFFF) return 0;
        // The table stores twice the segment count.
        const uint32_t segs = in.u16(sub + 6) / 2;
        // Four parallel arrays of 16-bit values, with a reserved word after the end codes. Three
        // segments put them at 14, 22, 28 and 34 bytes from the subtable's start.
        const size_t ends = sub + 14, starts = ends + 2 * segs + 2, deltas = starts + 2 * segs,
                     ranges = deltas + 2 * segs;
        for (uint32_t s = 0; s < segs && in.ok; ++s) {
            // Segments are sorted by end code, so the first one ending at or after the character
            // is the only one that can hold it.
            if (code > in.u16(ends + 2 * s)) continue;
            const uint32_t start = in.u16(starts + 2 * s);
            if (code < start) return 0;
            const uint32_t delta = in.u16(deltas + 2 * s), range = in.u16(ranges + 2 * s);
            // The sum wraps at 16 bits, which lets a delta act as a negative number: 0x41 + 0xFFC4
            // gives glyph 5.
            if (range == 0) return (code + delta) & 0xFFFF;
            // A non-zero range is a byte distance counted from its own word in the ranges array,
            // hence that address as the base. A 0 found there means no glyph and must not have the
            // delta added.
            const uint32_t g = in.u16(ranges + 2 * s + range + 2 * (code - start));
            return g == 0 ? 0 : (g + delta) & 0xFFFF;
        }
        return 0;
    }
    if (format == 12) {
        const uint32_t groups = in.u32(sub + 12);
        // Testing `ok` ends the loop at the first read past the file, however large the stored
        // group count is.
        for (uint32_t i = 0; i < groups && in.ok; ++i) {
            const size_t at = sub + 16 + 12 * size_t{i};
            const uint32_t first = in.u32(at), last = in.u32(at + 4);
            // Glyphs run in step with the codes: in a group from 0x20 whose first glyph is 3, 0x41
            // gives 3 + 0x21 = 36.
            if (code >= first && code <= last) return in.u32(at + 8) + (code - first);
        }
    }
    return 0;
}

}  // namespace

// Gives 95 + 96 + 11 = 202 codes in ascending order, leaving out the control codes 0x7F to 0x9F.
std::vector<uint32_t> SampleCharacters() {
    std::vector<uint32_t> c;
    for (uint32_t i = 0x20; i <= 0x7E; ++i) c.push_back(i);
    for (uint32_t i = 0xA0; i <= 0xFF; ++i) c.push_back(i);
    for (uint32_t i : {0x152u, 0x153u, 0x2013u, 0x2014u, 0x2018u, 0x2019u, 0x201Cu, 0x201Du, 0x2026u, 0x20ACu, 0x2122u})
        c.push_back(i);
    return c;
}

// `out` is assigned only at the very end, so a failed call leaves it as it was.
bool Subset(const std::vector<uint8_t>& font, const std::vector<uint32_t>& characters, std::vector<uint8_t>* out,
            std::string* error) {
    In in{font.data(), font.size()};
    const uint32_t version = in.u32(0);
    if (!in.ok || (version != 0x00010000 && version != 0x74727565)) return Fail(error, "not a TrueType font");
    struct Table {
        size_t offset, length;
    };
    std::map<std::string, Table> tables;
    const uint32_t numTables = in.u16(4);
    for (uint32_t i = 0; i < numTables; ++i) {
        const size_t at = 12 + 16 * size_t{i};
        std::string tag;
        for (size_t k = 0; k < 4; ++k) tag.push_back(static_cast<char>(in.u8(at + k)));
        const size_t offset = in.u32(at + 8), length = in.u32(at + 12);
        // Subtracting the offset, once it is known to lie inside the file, avoids a sum of offset
        // and length that could overflow.
        if (!in.ok || offset > font.size() || length > font.size() - offset)
            return Fail(error, "table \"" + tag + "\" runs past the file");
        tables[tag] = {offset, length};
    }
    for (const char* need : {"head", "hhea", "maxp", "hmtx", "loca", "glyf", "cmap"})
        if (tables.count(need) == 0) return Fail(error, std::string("no \"") + need + "\" table (not an outline font)");
    auto bytes = [&](const std::string& tag) {
        const Table& t = tables.at(tag);
        return std::vector<uint8_t>(font.begin() + static_cast<std::ptrdiff_t>(t.offset),
                                    font.begin() + static_cast<std::ptrdiff_t>(t.offset + t.length));
    };
    const Table head = tables["head"], hhea = tables["hhea"], maxp = tables["maxp"], hmtx = tables["hmtx"],
                loca = tables["loca"], glyf = tables["glyf"], cmap = tables["cmap"];
    // These lengths cover the fields read below and overwritten later: head at 50, hhea at 34 and
    // maxp at 4.
    if (head.length < 54 || hhea.length < 36 || maxp.length < 6) return Fail(error, "a header table is too short");
    const bool longLoca = in.u16(head.offset + 50) != 0;
    const uint32_t numGlyphs = in.u16(maxp.offset + 4);
    const uint32_t numMetrics = in.u16(hhea.offset + 34);
    // At least one metric is required because numMetrics - 1 serves as an index further down.
    if (numGlyphs == 0 || numMetrics == 0 || numMetrics > numGlyphs) return Fail(error, "no glyphs or metrics");
    // "loca" has one entry more than there are glyphs, since a glyph ends where the next begins.
    if (loca.length < (numGlyphs + 1) * (longLoca ? 4u : 2u)) return Fail(error, "\"loca\" is shorter than its glyphs");
    // Glyphs past numMetrics store only a 2-byte side bearing: 10 glyphs with 4 metrics need 16 +
    // 12 = 28 bytes.
    if (hmtx.length < 4 * size_t{numMetrics} + 2 * size_t{numGlyphs - numMetrics})
        return Fail(error, "\"hmtx\" is shorter than its glyphs");

    // A glyph's bytes inside "glyf".
    auto glyphRange = [&](uint32_t g, size_t& start, size_t& end) {
        // The short form stores half the offset, so a stored 50 means byte 100.
        start = longLoca ? in.u32(loca.offset + 4 * size_t{g}) : 2 * size_t{in.u16(loca.offset + 2 * size_t{g})};
        end = longLoca ? in.u32(loca.offset + 4 * size_t{g} + 4) : 2 * size_t{in.u16(loca.offset + 2 * size_t{g} + 2)};
        return in.ok && start <= end && end <= glyf.length;
    };
    // The glyph indices a composite glyph names, as offsets of their words inside the glyph.
    auto components = [&](size_t start, size_t end, std::vector<std::pair<size_t, uint32_t>>& parts) {
        parts.clear();
        // A negative contour count in the 10-byte glyph header marks a composite. Simple and empty
        // glyphs succeed with no parts.
        if (end - start < 10 || static_cast<int16_t>(in.u16(glyf.offset + start)) >= 0) return true;
        size_t at = start + 10;
        for (;;) {
            if (at + 4 > end) return false;
            const uint32_t flags = in.u16(glyf.offset + at);
            parts.push_back({at + 2 - start, in.u16(glyf.offset + at + 2)});
            // The size of a part depends on its flags: 4 bytes for flags and index, two arguments
            // as words or bytes, then an optional scale of 2, 4 or 8 bytes. Flags 0x29 give 4 + 4
            // + 2 = 10, with another part following because 0x20 is set.
            at += 4 + ((flags & 0x1) != 0 ? 4 : 2);
            if ((flags & 0x8) != 0) at += 2;
            else if ((flags & 0x40) != 0) at += 4;
            else if ((flags & 0x80) != 0) at += 8;
            if ((flags & 0x20) == 0) return at <= end;
        }
    };

    // The cmap subtable: Windows Unicode (full, then BMP), else any Unicode one of format 4 or 12.
    size_t sub = 0;
    int best = 0;
    const uint32_t subtables = in.u16(cmap.offset + 2);
    for (uint32_t i = 0; i < subtables; ++i) {
        const size_t at = cmap.offset + 4 + 8 * size_t{i};
        const uint32_t platform = in.u16(at), encoding = in.u16(at + 2);
        const size_t offset = cmap.offset + in.u32(at + 4);
        if (!in.ok || offset >= cmap.offset + cmap.length) continue;
        const uint32_t format = in.u16(offset);
        if (format != 4 && format != 12) continue;
        const int rank = platform == 3 && encoding == 10 ? 3 : platform == 3 && encoding == 1 ? 2 : platform == 0 ? 1 : 0;
        // The strict comparison keeps the first of equally ranked subtables, and rank 0 is not
        // chosen at all.
        if (rank > best) best = rank, sub = offset;
    }
    if (best == 0) return Fail(error, "no Unicode character map of format 4 or 12");

    // The glyphs kept: 0, the characters' glyphs and the parts of composites.
    std::map<uint32_t, uint32_t> charGlyph;
    // Glyph 0 is there from the start, so it is kept without any character asking for it.
    std::set<uint32_t> kept = {0};
    std::vector<uint32_t> todo;
    for (uint32_t c : characters) {
        const uint32_t g = Lookup(in, sub, c);
        // A glyph number beyond the font is treated like a missing character, not as an error.
        if (g == 0 || g >= numGlyphs) continue;
        charGlyph[c] = g;
        todo.push_back(g);
    }
    if (charGlyph.empty()) return Fail(error, "the font has none of the characters");
    std::vector<std::pair<size_t, uint32_t>> parts;
    while (!todo.empty()) {
        const uint32_t g = todo.back();
        todo.pop_back();
        // Several characters or composites can lead to the same glyph. Skipping those already kept
        // also ends the walk when composites refer to each other in a circle.
        if (!kept.insert(g).second && g != 0) continue;
        size_t start = 0, end = 0;
        if (!glyphRange(g, start, end) || !components(start, end, parts))
            return Fail(error, "glyph " + std::to_string(g) + " runs past \"glyf\"");
        for (const auto& p : parts) {
            if (p.second >= numGlyphs) return Fail(error, "glyph " + std::to_string(g) + " names a glyph beyond the font");
            if (kept.count(p.second) == 0) todo.push_back(p.second);
        }
    }
    std::map<uint32_t, uint32_t> renumber;
    // The set runs in ascending order, so 0, 5 and 9 become 0, 1 and 2, and glyph 0 keeps its
    // number.
    for (uint32_t g : kept) renumber.emplace(g, static_cast<uint32_t>(renumber.size()));
    const uint32_t count = static_cast<uint32_t>(renumber.size());

    Out newGlyf, newLoca, newHmtx;
    for (const auto& [g, n] : renumber) {
        (void)n;
        size_t start = 0, end = 0;
        glyphRange(g, start, end);
        components(start, end, parts);
        newLoca.u32(static_cast<uint32_t>(newGlyf.b.size()));
        const size_t base = newGlyf.b.size();
        newGlyf.b.insert(newGlyf.b.end(), font.begin() + static_cast<std::ptrdiff_t>(glyf.offset + start),
                         font.begin() + static_cast<std::ptrdiff_t>(glyf.offset + end));
        // Part offsets count from the glyph's start, so adding `base` finds the same word in the
        // copy, where the old index gives way to the new one.
        for (const auto& p : parts) newGlyf.put16(base + p.first, renumber.at(p.second));
        newGlyf.pad4();
        // Glyphs past numMetrics share the last advance width. Here each glyph gets a full width
        // and bearing pair, which is why the metric count in "hhea" later becomes the glyph count.
        const uint32_t m = std::min(g, numMetrics - 1);
        newHmtx.u16(in.u16(hmtx.offset + 4 * size_t{m}));
        newHmtx.u16(g < numMetrics ? in.u16(hmtx.offset + 4 * size_t{g} + 2)
                                   : in.u16(hmtx.offset + 4 * size_t{numMetrics} + 2 * size_t{g - numMetrics}));
    }
    // The extra closing entry gives the last glyph its end.
    newLoca.u32(static_cast<uint32_t>(newGlyf.b.size()));

    Out newCmap;  // format 4, one segment a character
    // One more than the characters, for the closing 0xFFFF segment that the format requires.
    const uint32_t segCount = static_cast<uint32_t>(std::count_if(charGlyph.begin(), charGlyph.end(),
                                                                  [](const auto& e) { return e.first <= 0xFFFF; })) + 1;
    uint32_t searchRange = 2, entrySelector = 0;
    while (searchRange * 2 <= segCount * 2) searchRange *= 2, ++entrySelector;
    newCmap.u16(0), newCmap.u16(1), newCmap.u16(3), newCmap.u16(1), newCmap.u32(12);
    // The length is 14 header bytes, the reserved word and four 2-byte values a segment: 203
    // segments take 1640 bytes.
    newCmap.u16(4), newCmap.u16(16 + 8 * segCount), newCmap.u16(0), newCmap.u16(2 * segCount);
    newCmap.u16(searchRange), newCmap.u16(entrySelector > 0 ? entrySelector - 1 : 0);
    newCmap.u16(2 * segCount - searchRange);
    for (const auto& [c, g] : charGlyph)
        if (c <= 0xFFFF) newCmap.u16(c);
    newCmap.u16(0xFFFF);
    newCmap.u16(0);
    // With one character a segment, the start codes repeat the end codes; the map supplies both in
    // the ascending order that lookups rely on.
    for (const auto& [c, g] : charGlyph)
        if (c <= 0xFFFF) newCmap.u16(c);
    newCmap.u16(0xFFFF);
    // The delta is chosen so that code plus delta wraps to the new glyph: 0x41 with glyph 5 stores
    // 0xFFC4.
    for (const auto& [c, g] : charGlyph)
        if (c <= 0xFFFF) newCmap.u16((renumber.at(g) - c) & 0xFFFF);
    // Maps 0xFFFF to glyph 0, as the sum wraps.
    newCmap.u16(1);
    for (uint32_t k = 0; k < segCount; ++k) newCmap.u16(0);

    Out newHead{bytes("head")}, newHhea{bytes("hhea")}, newMaxp{bytes("maxp")};
    // The field has to be zero before any checksum is taken.
    newHead.put32(8, 0);   // the file's checksum adjustment, set at the end
    newHead.put16(50, 1);  // long "loca" offsets
    newHhea.put16(34, count);
    newMaxp.put16(4, count);

    // The map sorts the tags by byte value, the order a table directory needs for searching.
    std::map<std::string, std::vector<uint8_t>> outTables = {
        {"cmap", newCmap.b}, {"glyf", newGlyf.b}, {"head", newHead.b}, {"hhea", newHhea.b},
        {"hmtx", newHmtx.b}, {"loca", newLoca.b}, {"maxp", newMaxp.b}};
    // Names, style metrics and the hinting programs and values stay as they are.
    for (const char* keep : {"name", "OS/2", "cvt ", "fpgm", "prep", "gasp"})
        if (tables.count(keep) != 0) outTables[keep] = bytes(keep);
    if (tables.count("post") != 0 && tables["post"].length >= 32) {
        Out post{bytes("post")};
        // Only the fixed 32-byte part is kept, because the names after it would follow the old
        // glyph numbers.
        post.b.resize(32);
        post.put32(0, 0x00030000);  // no glyph names
        outTables["post"] = post.b;
    }

    Out file;
    const uint32_t n = static_cast<uint32_t>(outTables.size());
    // Ends at the largest power of two not above n: 10 tables give 8 and selector 3, so 128 and 32
    // are written.
    uint32_t range = 1, selector = 0;
    while (range * 2 <= n) range *= 2, ++selector;
    file.u32(0x00010000), file.u16(n), file.u16(range * 16), file.u16(selector), file.u16(n * 16 - range * 16);
    uint32_t offset = 12 + 16 * n;
    size_t headAt = 0;
    for (const auto& [tag, data] : outTables) {
        for (char ch : tag) file.u8(static_cast<uint8_t>(ch));
        file.u32(Checksum(data));
        file.u32(offset);
        file.u32(static_cast<uint32_t>(data.size()));
        if (tag == "head") headAt = offset;
        // The directory holds the true length while the next offset is rounded up: a 54-byte table
        // moves it by 56. The padding in the loop below must match.
        offset += (static_cast<uint32_t>(data.size()) + 3) & ~3u;
    }
    for (const auto& [tag, data] : outTables) {
        file.b.insert(file.b.end(), data.begin(), data.end());
        file.pad4();
    }
    // Makes the whole file sum to 0xB1B0AFBA. The directory's checksum for "head" stays the one
    // taken with this field at zero.
    file.put32(headAt + 8, 0xB1B0AFBAu - Checksum(file.b));
    *out = std::move(file.b);
    return true;
}

}  // namespace outlinefont
