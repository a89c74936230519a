#include "tools/writers/GrassWriter.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "tools/writers/GrassRowWriter.h"

namespace writers {
namespace {

// The appenders are kept out of line: inlined into a record's writer, g++ 12 follows the growth of a
// vector it knows to be small and reports the new block's fill as overflowing the old one.
[[gnu::noinline]] void Be16(std::vector<uint8_t>& o, uint16_t v) {
    o.push_back(uint8_t(v >> 8));
    o.push_back(uint8_t(v));
}
[[gnu::noinline]] void Be32(std::vector<uint8_t>& o, uint32_t v) {
    for (int i = 3; i >= 0; --i) o.push_back(uint8_t(v >> (8 * i)));
}

}  // namespace

std::vector<uint8_t> WriteGrassChunk(const GrassChunk& g) {
    std::vector<uint8_t> o;
    Be32(o, uint32_t(g.bladeBytesOverride >= 0 ? g.bladeBytesOverride : int64_t(g.blades.size())));
    o.insert(o.end(), 8, 0);
    Be16(o, uint16_t(g.density));
    Be16(o, uint16_t(g.level));
    o.insert(o.end(), g.blades.begin(), g.blades.end());
    Be32(o, uint32_t(g.cellCountOverride >= 0 ? g.cellCountOverride : int64_t(g.cells.size())));
    Be16(o, uint16_t(g.version));
    Be16(o, uint16_t(g.originX));
    Be16(o, uint16_t(g.originZ));
    Be16(o, uint16_t(g.width));
    o.insert(o.end(), 4, 0);
    for (int16_t c : g.cells) Be16(o, uint16_t(c));
    Be32(o, uint32_t(g.recordCountOverride >= 0 ? g.recordCountOverride : int64_t(g.records.size())));
    o.insert(o.end(), 12, 0);
    for (const GrassPatchRecord& r : g.records) {
        Be16(o, uint16_t(r.lowest));
        Be16(o, uint16_t(r.highest));
        Be16(o, r.blades);
        o.insert(o.end(), r.build, r.build + 6);
    }
    return o;
}

void SetGrassRecordOffsets(GrassPatchRecord& r, uint32_t offset0, uint32_t offset1) {
    // Bytes 6-7 and 8-9 hold the low 16 bits of each orientation's offset, bytes 10 and 11 the high bits.
    r.build[0] = uint8_t(offset0 >> 8);
    r.build[1] = uint8_t(offset0);
    r.build[2] = uint8_t(offset1 >> 8);
    r.build[3] = uint8_t(offset1);
    r.build[4] = uint8_t(offset0 >> 16);
    r.build[5] = uint8_t(offset1 >> 16);
}

std::vector<uint8_t> GrassNetworkAttributes(int32_t texture, float height) {
    std::vector<uint8_t> o;
    Be32(o, uint32_t(texture));
    uint32_t h;
    std::memcpy(&h, &height, 4);
    Be32(o, h);
    return o;
}

namespace {

constexpr float kCell = 2.5f;

// One edge crossing a row: the vertex reference and the direction bit (the edge runs to vertex + 1 + dir).
struct Edge {
    uint16_t vertex;
    uint8_t dir;
    bool operator==(const Edge& o) const { return vertex == o.vertex && dir == o.dir; }
};

void SetBit(std::vector<uint32_t>& words, uint64_t k) { words[size_t(k / 32)] |= 1u << (k % 32); }

std::vector<uint8_t> BigEndianWords(const std::vector<uint32_t>& words) {
    std::vector<uint8_t> o;
    for (uint32_t w : words) Be32(o, w);
    return o;
}

}  // namespace

bool BuildGrassField(const GrassField& f, GrassChunks* out, std::string* error) {
    auto fail = [&](const std::string& why) {
        if (error) *error = why;
        return false;
    };
    const uint32_t C = f.columns, R = f.rows;
    if (C < 1 || R < 1 || !(f.size > 0) || !std::isfinite(f.originX) || !std::isfinite(f.originZ))
        return fail("grass: an empty grid or a bad square size");
    if (f.heights.size() != size_t(C + 1) * (R + 1)) return fail("grass: want (C + 1) x (R + 1) heights");
    if (f.mask.size() != size_t(C) * R) return fail("grass: want C x R mask values");
    const uint64_t references = uint64_t(f.firstVertex) + 4ull * C * R;
    if (references > 65536) return fail("grass: the grid has more vertex references than 16-bit numbers reach");
    const int32_t rowsPerPatch = f.density == 2 ? 20 : f.density == 3 ? 40 : 10;
    auto grass = [&](int64_t r, int64_t c) { return f.mask[size_t(r) * C + size_t(c)] != 0; };
    auto base = [&](int64_t r, int64_t c) { return uint16_t(f.firstVertex + 4 * (uint32_t(r) * C + uint32_t(c))); };

    // The grid lines where grass starts or stops: a square's left edge (reference 0, direction 0) when
    // its left neighbour differs, its bottom edge (reference 0, direction 1) when the one below differs.
    // Both selector bits of every width level are set, so the grass ignores the width levels.
    std::vector<uint32_t> vertexBits(size_t((references * 20 + 31) / 32), 0);
    for (uint32_t r = 0; r < R; ++r)
        for (uint32_t c = 0; c < C; ++c)
            for (uint8_t dir = 0; dir < 2; ++dir) {
                const bool boundary = dir == 0 ? c > 0 && grass(r, c - 1) != grass(r, c) : r > 0 && grass(r - 1, c) != grass(r, c);
                if (!boundary) continue;
                for (uint32_t s = 0; s < 5; ++s) {
                    SetBit(vertexBits, uint64_t(base(r, c)) * 20 + 4 * s + dir);
                    SetBit(vertexBits, uint64_t(base(r, c)) * 20 + 4 * s + 2 + dir);
                }
            }

    // The grass cells: from the whole yard at or below the origin over the whole grid.
    const float gx = std::floor(f.originX), gz = std::floor(f.originZ);
    if (gx < -32768 || gz < -32768 || gx > 32767 || gz > 32767) return fail("grass: the origin lies outside 16 bits");
    const int32_t width = int32_t(std::ceil((f.originX + float(C) * f.size - gx) / kCell));
    const int32_t height = int32_t(std::ceil((f.originZ + float(R) * f.size - gz) / kCell));
    if (width < 1 || height < 1 || width > 32767 || int64_t(width) * height > 0x3FFFFFFF)
        return fail("grass: the cell grid is too large");
    // The squares from v (inclusive) to v + 2.5 (exclusive) along one axis, clamped to the grid.
    auto span = [&](float v, float origin, uint32_t count, int64_t* first, int64_t* last) {
        *first = std::max<int64_t>(0, int64_t(std::floor((v - origin) / f.size)));
        *last = std::min<int64_t>(int64_t(count) - 1, int64_t(std::ceil((v + kCell - origin) / f.size)) - 1);
    };

    GrassChunk g;
    g.level = f.level;
    g.density = f.density;
    g.originX = int16_t(gx);
    g.originZ = int16_t(gz);
    g.width = int16_t(width);
    g.cells.assign(size_t(width) * size_t(height), -1);
    std::vector<uint32_t> rowBits;
    for (int32_t iz = 0; iz < height; ++iz)
        for (int32_t ix = 0; ix < width; ++ix) {
            const float px = gx + kCell * float(ix), pz = gz + kCell * float(iz);
            // The squares the cell overlaps.
            int64_t c0, c1, r0, r1;
            span(px, f.originX, C, &c0, &c1);
            span(pz, f.originZ, R, &r0, &r1);
            bool any = false;
            float lowest = 1e30f, highest = -1e30f;
            for (int64_t r = r0; r <= r1; ++r)
                for (int64_t c = c0; c <= c1; ++c) {
                    any = any || grass(r, c);
                    for (int64_t dr = 0; dr < 2; ++dr)
                        for (int64_t dc = 0; dc < 2; ++dc) {
                            const float h = f.heights[size_t(r + dr) * (C + 1) + size_t(c + dc)];
                            lowest = std::min(lowest, h);
                            highest = std::max(highest, h);
                        }
                }
            if (!any) continue;
            if (g.records.size() >= 32767) return fail("grass: more than 32,767 patches");
            const uint32_t patch = uint32_t(g.records.size());
            g.cells[size_t(iz) * size_t(width) + size_t(ix)] = int16_t(patch);
            GrassPatchRecord rec;
            rec.lowest = int16_t(std::clamp(std::floor(lowest * 72.0f), -32768.0f, 32767.0f));
            rec.highest = int16_t(std::clamp(std::ceil(highest * 72.0f), -32768.0f, 32767.0f));
            uint32_t offsets[2] = {};
            uint32_t records = 0;
            for (int o = 0; o < 2; ++o) {
                // Orientation 0: rows at z = pz + 2.5 i / rows running along x; orientation 1 across.
                std::vector<GrassRowData> rows(static_cast<size_t>(rowsPerPatch));
                std::vector<Edge> previous;
                for (int32_t i = 0; i < rowsPerPatch; ++i) {
                    const float line = (o == 0 ? pz : px) + kCell * float(i) / float(rowsPerPatch);
                    // Every crossing of the squares the cell overlaps, in order along the row: per square
                    // its near edge, its diagonal and its far edge, with the square's grass.
                    struct Crossing {
                        Edge edge;
                        float along;
                        bool grass;
                    };
                    std::vector<Crossing> all;
                    const int64_t across = o == 0 ? int64_t(std::floor((line - f.originZ) / f.size))
                                                  : int64_t(std::floor((line - f.originX) / f.size));
                    const int64_t acrossCount = o == 0 ? R : C;
                    if (across >= 0 && across < acrossCount) {
                        const int64_t first = o == 0 ? c0 : r0, last = o == 0 ? c1 : r1;
                        for (int64_t a = first; a <= last; ++a) {
                            const int64_t r = o == 0 ? across : a, c = o == 0 ? a : across;
                            const uint16_t b = base(r, c);
                            const float near = (o == 0 ? f.originX : f.originZ) + float(a) * f.size;
                            const float start = (o == 0 ? f.originZ : f.originX) + float(across) * f.size;
                            // The diagonal runs from (x0, z1) to (x1, z0).
                            const float diagonal = near + f.size - (line - start);
                            const bool g = grass(r, c);
                            if (o == 0)
                                all.insert(all.end(), {{{b, 0}, near, g}, {{uint16_t(b + 1), 0}, diagonal, g},
                                                       {{uint16_t(b + 2), 0}, near + f.size, g}});
                            else
                                all.insert(all.end(), {{{b, 1}, near, g}, {{uint16_t(b + 1), 0}, diagonal, g},
                                                       {{uint16_t(b + 1), 1}, near + f.size, g}});
                        }
                    }
                    // The build clips one crossing before the cell and one after it: keep the crossings
                    // from the last at or before the cell's start to the first at or after its end.
                    const float lo = o == 0 ? px : pz, hi = lo + kCell;
                    size_t from = 0, to = all.size();
                    for (size_t k = 0; k < all.size(); ++k)
                        if (all[k].along <= lo) from = k;
                    for (size_t k = from; k < all.size(); ++k)
                        if (all[k].along >= hi) {
                            to = k + 1;
                            break;
                        }
                    std::vector<Edge> edges;
                    for (size_t k = from; k < to; ++k) edges.push_back(all[k].edge);
                    const bool startsInGrass = from < to && all[from].grass;
                    if (edges.size() > 120) return fail("grass: a patch row crosses more than 120 edges");
                    records += uint32_t(edges.size());
                    const uint64_t bit = ((uint64_t(patch) * 2 + uint64_t(o)) * uint64_t(rowsPerPatch) + uint64_t(i)) * 6;
                    if (rowBits.size() * 32 < bit + 6) rowBits.resize(size_t((bit + 6 + 31) / 32), 0);
                    if (startsInGrass)
                        for (uint32_t s = 0; s < 5; ++s) SetBit(rowBits, bit + s);
                    GrassRowData& row = rows[size_t(i)];
                    if (edges == previous) continue;
                    row.bUnchanged = false;
                    for (const Edge& e : previous) row.Removes.push_back({e.vertex, e.dir});
                    for (const Edge& e : edges) row.Inserts.push_back({e.vertex, e.dir});
                    if (row.Removes.size() > 255 || row.Inserts.size() > 255)
                        return fail("grass: a patch row changes more than 255 edges");
                    previous = edges;
                }
                offsets[o] = uint32_t(g.blades.size());
                const std::vector<uint8_t> bytes = WriteGrassRows(rows);
                g.blades.insert(g.blades.end(), bytes.begin(), bytes.end());
            }
            if (g.blades.size() >= (1u << 24)) return fail("grass: more than 16 MiB of row data");
            SetGrassRecordOffsets(rec, offsets[0], offsets[1]);
            // The build writes each orientation's rows twice (forward and reversed), each run aligned to
            // 64 bytes; the record's blade count sizes that buffer.
            rec.blades = uint16_t(std::min<uint32_t>(records + 6, 0xFFFF));
            g.records.push_back(rec);
        }
    if (rowBits.empty()) rowBits.push_back(0);
    out->gras = WriteGrassChunk(g);
    out->gmcd = BigEndianWords(vertexBits);
    out->grkb = BigEndianWords(rowBits);
    return true;
}

}  // namespace writers
