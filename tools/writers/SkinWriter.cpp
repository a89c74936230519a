// Skin images from descriptions, and the project's own golfer, clubs and flag.
#include "tools/writers/SkinWriter.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <cstring>

#include "tools/writers/AnimWriter.h"
#include "tools/writers/TextureGroupWriter.h"

namespace skinw {

namespace {

// The Put helpers append to the buffer's end and write multi-byte values low byte first: Put16 of
// 0x1234 gives the bytes 34 12. PutF sends a float's raw bits through Put32, so floats have the
// same byte order.
void Put8(Bytes& b, uint8_t v) { b.push_back(v); }
void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutF(Bytes& b, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, v);
}
// Writes a fixed 16-byte field: shorter names are filled with zeros and longer ones are cut. A
// name of 16 characters or more fills the field and leaves no zero at its end.
void PutName(Bytes& b, const std::string& name) {
    for (size_t i = 0; i < 16; ++i) b.push_back(i < name.size() ? uint8_t(name[i]) : 0);
}
// Overwrites four bytes that are already in the buffer, unlike Put32, which appends. The writers
// use it to fill a header they reserved before its offsets were known, so at + 4 must not pass the
// buffer's size.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Pads with zeros up to the next multiple of `to`, which must not be 0. A buffer of 290 bytes
// aligned to 4 grows to 292, and one already on a multiple is left as it is.
void Align(Bytes& b, size_t to) {
    while (b.size() % to) b.push_back(0);
}
uint32_t Here(const Bytes& b) { return uint32_t(b.size()); }

}  // namespace

// Stores the vertices as separate blocks, not interleaved: 8 bytes each of position and matrix
// index, then 4 bytes each of normal and padding, then, if `uv` is set, 4 bytes each of texture
// coordinates. The 8 vertices of a box give 64 + 32 + 32 = 128 bytes, with normals from byte 64
// and coordinates from byte 96.
Bytes PositionData(const std::vector<Vertex>& v, bool uv) {
    Bytes b;
    for (const Vertex& x : v) {
        Put16(b, uint16_t(x.x));
        Put16(b, uint16_t(x.y));
        Put16(b, uint16_t(x.z));
        Put16(b, uint16_t(x.matrix));
    }
    for (const Vertex& x : v) {
        Put8(b, uint8_t(x.nx));
        Put8(b, uint8_t(x.ny));
        Put8(b, uint8_t(x.nz));
        Put8(b, 0);
    }
    if (uv)
        for (const Vertex& x : v) {
            Put16(b, uint16_t(x.u));
            Put16(b, uint16_t(x.v));
        }
    return b;
}

Bytes IndexData(const std::vector<uint16_t>& indices) {
    Bytes b;
    for (uint16_t i : indices) Put16(b, i);
    return b;
}

// Gives 64 bytes per matrix, each a 4x4 identity. As it is symmetric, the bytes are the same
// whether read by rows or by columns.
Bytes MatrixData(uint32_t count) {
    Bytes b;
    for (uint32_t i = 0; i < count; ++i)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) PutF(b, r == c ? 1.0f : 0.0f);
    return b;
}

// Uses the block layout of PositionData for a sparse set of vertices: 8 bytes of offset, 4 of
// normal change, then 2 for the number of the vertex that each entry moves. Two entries make 28
// bytes, with the vertex numbers from byte 24.
Bytes TargetData(const std::vector<TargetEntry>& e) {
    Bytes b;
    for (const TargetEntry& t : e) {
        Put16(b, uint16_t(t.dx));
        Put16(b, uint16_t(t.dy));
        Put16(b, uint16_t(t.dz));
        Put16(b, 0);
    }
    for (const TargetEntry& t : e) {
        Put8(b, uint8_t(t.nx));
        Put8(b, uint8_t(t.ny));
        Put8(b, uint8_t(t.nz));
        Put8(b, 0);
    }
    for (const TargetEntry& t : e) Put16(b, uint16_t(t.vertex));
    return b;
}

namespace {

// Appends the sections behind a zeroed 288-byte header and fills the header last, when the counts,
// offsets and total size are known. An empty section writes nothing and keeps count and offset 0.
// Offsets count from the start of this image, not of the skin file that WriteSkin later places it
// in.
Bytes WriteModel(const Model& m) {
    Bytes b(288, 0);
    // Zero can stand for "no section" because the header takes up the first 288 bytes, so no
    // section starts at offset 0. The highest field marked is 208, entry 52, which fits in the 64
    // entries.
    uint32_t off[64] = {};  // header field offset / 4 -> section offset
    // Must run directly before a section's first byte is appended. It aligns first and records the
    // offset second, so that the recorded start lies after the padding.
    auto mark = [&](int field) {
        Align(b, 4);
        off[field / 4] = Here(b);
    };
    // Materials and their bindings.
    if (!m.materials.empty()) {
        mark(20);
        for (const Material& x : m.materials) {
            PutName(b, x.name);
            Put32(b, x.flags);
            Put32(b, 0);
            Put32(b, 0);
            Put16(b, 0);
            Put16(b, uint16_t(x.numUV));
            Put32(b, uint32_t(x.texture));
            Put32(b, x.firstUV);
            for (float f : x.uv) PutF(b, f);
            Put32(b, 0);
            Put32(b, 0);
            Put32(b, 0);
            Put32(b, 0);
        }
        if (m.bindings) {
            mark(24);
            // The binding records are only reserved here: 28 zero bytes for each material.
            b.resize(b.size() + 28 * m.materials.size(), 0);
        }
    }
    if (!m.materialIndices.empty()) {
        mark(32);
        for (int32_t i : m.materialIndices) Put32(b, uint32_t(i));
    }
    // Pass entries, then the pass records.
    std::vector<uint32_t> entriesAt;
    // The entry lists go out before the records because each record holds its list's offset. They
    // lie outside the marked section, so the section at field 40 is nothing but 20-byte records
    // and can be indexed.
    for (const Pass& p : m.passes) {
        Align(b, 4);
        entriesAt.push_back(Here(b));
        for (int8_t n : p.channels) {
            Put8(b, 0);
            Put8(b, uint8_t(n));
            Put8(b, 0);
            Put8(b, 0);
        }
    }
    if (!m.passes.empty()) {
        mark(40);
        for (size_t i = 0; i < m.passes.size(); ++i) {
            Put32(b, uint32_t(m.passes[i].channels.size()));
            Put16(b, m.passes[i].a);
            Put16(b, m.passes[i].b);
            Put32(b, m.passes[i].channels.empty() ? 0 : entriesAt[i]);
            Put32(b, 0);
            Put32(b, 0);
        }
    }
    // Channel data, then the channel records.
    std::vector<uint32_t> dataAt;
    // Ends as one more than the index of the last channel with bit 0x100000, so it covers every
    // channel up to that one, including those without the bit. With the bit on channels 0 and 25
    // it is 26, not 2.
    int32_t overridable = 0;
    for (size_t i = 0; i < m.channels.size(); ++i) {
        const Channel& c = m.channels[i];
        Align(b, 32);
        // A streamed channel has no bytes in this image, so its record gets a marker in place of
        // an offset, and a channel without data gets 0. The data starts on a multiple of 32 bytes,
        // which is why it is written before the tightly packed records.
        dataAt.push_back(c.streamed ? 0xDEADBEEFu : (c.data.empty() ? 0 : Here(b)));
        if (!c.streamed) b.insert(b.end(), c.data.begin(), c.data.end());
        if (c.flags & 0x100000u) overridable = int32_t(i) + 1;
    }
    if (!m.channels.empty()) {
        mark(52);
        for (size_t i = 0; i < m.channels.size(); ++i) {
            const Channel& c = m.channels[i];
            Put32(b, dataAt[i]);
            // The size is written for streamed channels too. StreamSubNodes leaves `data` in place
            // after copying it out, and this line depends on that.
            Put32(b, uint32_t(c.data.size()));
            Put32(b, c.count);
            Put32(b, c.flags);
            Put32(b, c.w16);
        }
    }
    if (!m.channelIndices.empty()) {
        mark(60);
        for (int32_t i : m.channelIndices) Put32(b, uint32_t(i));
    }
    if (!m.geoms.empty()) {
        mark(68);
        // Twelve words, 48 bytes, for each geom, in the order of this list. The two literal zeros
        // keep the later fields in place, so the list can't be reordered or shortened without
        // shifting the record.
        for (const Geom& g : m.geoms)
            for (uint32_t v : {uint32_t(g.firstChannel), uint32_t(g.firstMaterial), uint32_t(g.batches),
                               uint32_t(g.passRecord), uint32_t(g.firstTarget), uint32_t(g.numTargets),
                               uint32_t(g.firstWeight), 0u, 0u, g.flags, uint32_t(g.firstIndexEntry),
                               uint32_t(g.indexCountEntry)})
                Put32(b, v);
    }
    if (!m.parts.empty()) {
        mark(76);
        for (const SwapPart& p : m.parts) {
            PutName(b, p.name);
            Put32(b, uint32_t(p.numStates));
            Put32(b, uint32_t(p.firstState));
        }
    }
    if (!m.states.empty()) {
        mark(84);
        for (const PartState& s : m.states) {
            PutName(b, s.name);
            for (int32_t v : {s.numSubStates, s.firstSubNode, s.numSelectors, s.firstSelector}) Put32(b, uint32_t(v));
        }
    }
    if (!m.subNodes.empty()) {
        mark(92);
        for (const SubNode& s : m.subNodes) {
            Put32(b, uint32_t(s.numGeoms));
            Put32(b, uint32_t(s.firstGeom));
        }
    }
    if (!m.selectors.empty()) {
        mark(100);
        for (const Selector& s : m.selectors) {
            PutName(b, s.part);
            Put32(b, uint32_t(s.subState));
            Put32(b, 0);
        }
    }
    if (!m.geomIndices.empty()) {
        mark(108);
        for (int32_t i : m.geomIndices) Put32(b, uint32_t(i));
    }
    if (!m.texParts.empty()) {
        mark(116);
        for (const TexturePart& t : m.texParts) {
            PutName(b, t.name);
            for (int32_t v : {t.numStates, t.namesPerState, t.firstState, t.firstName}) Put32(b, uint32_t(v));
        }
    }
    if (!m.texStates.empty()) {
        mark(124);
        for (const TextureState& t : m.texStates) {
            PutName(b, t.name);
            for (int32_t v : {t.numVariants, t.firstTexture, t.uvChoice}) Put32(b, uint32_t(v));
            Put32(b, 0);
        }
    }
    if (!m.texNames.empty()) {
        mark(132);
        for (const std::string& n : m.texNames) PutName(b, n);
    }
    if (!m.textures.empty()) {
        mark(140);
        for (const Texture& t : m.textures) {
            PutName(b, t.name);
            for (uint32_t v : t.values) Put32(b, v);
            Put32(b, t.last);
        }
    }
    if (m.records80) {
        mark(148);
        b.resize(b.size() + 80 * m.records80, 0);
    }
    if (!m.firstIndices.empty()) {
        mark(164);
        for (uint16_t v : m.firstIndices) Put16(b, v);
    }
    if (!m.indexCounts.empty()) {
        mark(172);
        for (uint16_t v : m.indexCounts) Put16(b, v);
    }
    if (!m.uvTransforms.empty()) {
        mark(184);
        for (const auto& u : m.uvTransforms)
            for (float f : u) PutF(b, f);
    }
    if (!m.exclusionRanges.empty()) {
        mark(192);
        // The count comes before the first index, in the pair as in the file. A pair of {1, 0}
        // selects one entry of `exclusions`, starting at entry 0.
        for (const auto& [count, first] : m.exclusionRanges) {
            Put32(b, uint32_t(count));
            Put32(b, uint32_t(first));
        }
    }
    if (!m.exclusions.empty()) {
        mark(200);
        for (int32_t i : m.exclusions) Put32(b, uint32_t(i));
    }
    if (!m.materials.empty()) {
        mark(204);
        // Reserves one zero bit for each material, rounded up to whole 32-bit words: 6 materials
        // take 4 bytes and 33 take 8.
        b.resize(b.size() + (m.materials.size() + 31) / 32 * 4, 0);
    }
    if (!m.streamGroups.empty()) {
        // As with the passes, the channel lists go before the marked section so that the 16-byte
        // group records stay adjacent. A group without channels has a list offset of 0.
        std::vector<uint32_t> arraysAt;
        for (const StreamGroup& g : m.streamGroups) {
            Align(b, 4);
            arraysAt.push_back(g.channels.empty() ? 0 : Here(b));
            for (int32_t c : g.channels) Put32(b, uint32_t(c));
        }
        mark(208);
        for (size_t i = 0; i < m.streamGroups.size(); ++i) {
            const StreamGroup& g = m.streamGroups[i];
            Put32(b, g.w0);
            Put32(b, g.streamed);
            Put32(b, uint32_t(g.channels.size()));
            Put32(b, arraysAt[i]);
        }
    }
    // Pads the end before the size is taken, so the size in the header is a multiple of 32 and
    // includes the padding.
    Align(b, 32);
    // The header.
    Set32(b, 0, m.version);
    Set32(b, 4, m.minor);
    Set32(b, 8, Here(b));
    Set32(b, 12, m.flags);
    Set32(b, 16, uint32_t(m.materials.size()));
    Set32(b, 28, uint32_t(m.materialIndices.size()));
    Set32(b, 36, uint32_t(m.passes.size()));
    Set32(b, 44, uint32_t(m.channels.size()));
    // A value of 0 or more set in the model replaces the computed count, and a negative one asks
    // for the computed count.
    Set32(b, 48, uint32_t(m.numOverridable >= 0 ? m.numOverridable : overridable));
    Set32(b, 56, uint32_t(m.channelIndices.size()));
    Set32(b, 64, uint32_t(m.geoms.size()));
    Set32(b, 72, uint32_t(m.parts.size()));
    Set32(b, 80, uint32_t(m.states.size()));
    Set32(b, 88, uint32_t(m.subNodes.size()));
    Set32(b, 96, uint32_t(m.selectors.size()));
    Set32(b, 104, uint32_t(m.geomIndices.size()));
    Set32(b, 112, uint32_t(m.texParts.size()));
    Set32(b, 120, uint32_t(m.texStates.size()));
    Set32(b, 128, uint32_t(m.texNames.size()));
    Set32(b, 136, uint32_t(m.textures.size()));
    Set32(b, 144, m.records80);
    Set32(b, 160, uint32_t(m.firstIndices.size()));
    Set32(b, 168, uint32_t(m.indexCounts.size()));
    uint32_t scale;
    std::memcpy(&scale, &m.positionScale, 4);
    Set32(b, 176, scale);
    Set32(b, 180, uint32_t(m.uvTransforms.size()));
    Set32(b, 188, uint32_t(m.exclusionRanges.size()));
    Set32(b, 196, uint32_t(m.exclusions.size()));
    // Copies only the offsets that were marked. Count fields lie in the same range, but their
    // entries in `off` stay 0, so the counts written above aren't overwritten.
    for (int field = 20; field <= 208; field += 4)
        if (off[field / 4]) Set32(b, size_t(field), off[field / 4]);
    return b;
}

}  // namespace

// Builds the skin file: a zeroed 320-byte header, the bind pose, the bindings, the weight table
// and last the model image on a 32-byte boundary. That alignment also keeps the image's own
// 32-byte aligned channel data aligned within the file. Header fields are patched as each section
// is reached.
Bytes WriteSkin(const Skin& s) {
    Bytes b(320, 0);
    const uint32_t bones = uint32_t(s.pose.size());
    // The matrix numbering used by the vertices: bones come first, then one matrix for each weight
    // group. With 3 bones and 2 groups, matrices 0 to 2 are bones and 3 to 4 are blends.
    const uint32_t matrices = bones + uint32_t(s.groups.size());
    Set32(b, 0, s.major);
    Set32(b, 4, s.minor);
    Set32(b, 12, s.records80);
    Set32(b, 20, bones);
    for (int i = 0; i < 4; ++i) {
        b[24 + 2 * i] = 0xFF;
        b[25 + 2 * i] = 0xFF;
    }
    for (int i = 0; i < 4; ++i) Set32(b, 32 + 4 * i, 0xFFFFFFFFu);
    Set32(b, 64, uint32_t(s.bindings.size()));
    Set32(b, 80, matrices);
    if (bones) {
        Set32(b, 52, Here(b));
        for (const Pose& p : s.pose) {
            for (float f : p.rot) PutF(b, f);
            for (float f : p.trans) PutF(b, f);
        }
    }
    Set32(b, 56, Here(b));
    b.resize(b.size() + 80, 0);
    if (s.records80) {
        Set32(b, 60, Here(b));
        b.resize(b.size() + 80 * s.records80, 0);
    }
    // Holds where each binding's array starts. The arrays are written ahead of the binding
    // records, which need those offsets, and an empty array gets 0.
    std::vector<uint32_t> arraysAt;
    for (const Binding& x : s.bindings) {
        arraysAt.push_back(x.array.empty() ? 0 : Here(b));
        for (uint32_t v : x.array) Put32(b, v);
    }
    if (!s.bindings.empty()) {
        Set32(b, 68, Here(b));
        for (size_t i = 0; i < s.bindings.size(); ++i) {
            Put32(b, s.bindings[i].channel);
            Put32(b, arraysAt[i]);
            Put16(b, uint16_t(s.bindings[i].array.size()));
            Put16(b, 0);
            Put32(b, 0);
        }
    }
    // The table is written only when there are weight groups, but then it has an entry for every
    // matrix. Bones get a count of 0, which lets the table be indexed directly by matrix number.
    if (matrices > bones) {
        Set32(b, 84, Here(b));
        for (uint32_t i = 0; i < matrices; ++i) {
            const WeightGroup w = i < bones ? WeightGroup{0, {}, {}} : s.groups[i - bones];
            Put16(b, uint16_t(w.count));
            for (int16_t x : w.index) Put16(b, uint16_t(x));
            for (float f : w.weight) PutF(b, f);
        }
    }
    Align(b, 32);
    const uint32_t block = Here(b);
    uint32_t imageSize = 0;
    if (s.hasModel) {
        const Bytes image = WriteModel(s.model);
        imageSize = uint32_t(image.size());
        Set32(b, kHeaderImageOffsetField, block);
        b.insert(b.end(), image.begin(), image.end());
    }
    // The file size is the image's start plus its length. Without a model, it is the aligned end
    // of the sections above.
    Set32(b, 8, block + imageSize);
    return b;
}

// Appends a box to the model's shared tables and returns its geom index, which the callers pass to
// AddPart. It adds 8 vertices, one triangle strip, a position channel and an index channel, and
// refers to the matrix channel given. The model's positionScale must be set beforehand, since
// positions are quantised with it here.
int32_t AddBox(Model& m, const BoxSpec& box, int32_t matrixChannel, int32_t pass) {
    const float scale = m.positionScale;
    // Fixed point in which 16384 stands for positionScale. At scale 2 a coordinate of 0.15 becomes
    // 1229. The int16 result limits coordinates to just under twice the scale, so about 4 units at
    // scale 2.
    auto q = [&](float v) { return int16_t(std::lround(v / scale * 16384.0f)); };
    // A box along the segment from `from` to `to`, `half` wide in the two other axes.
    float dir[3] = {box.to[0] - box.from[0], box.to[1] - box.from[1], box.to[2] - box.from[2]};
    // Picks the axis with the largest extent, with ties going to Y, then X. The box is widened
    // along the two other axes, so a slanted segment gives a sheared box whose end faces stay
    // square to that axis.
    const bool alongY = std::fabs(dir[1]) >= std::fabs(dir[0]) && std::fabs(dir[1]) >= std::fabs(dir[2]);
    const bool alongX = !alongY && std::fabs(dir[0]) >= std::fabs(dir[2]);
    std::vector<Vertex> v;
    for (int end = 0; end < 2; ++end) {
        const std::array<float, 3>& c = end ? box.to : box.from;
        for (int k = 0; k < 4; ++k) {
            // Bit 0 of k picks the side on the first of the other axes and bit 1 the side on the
            // second. Corners 0, 1, 3, 2 thus go around an end in order, which the strip below
            // relies on.
            const float a = (k & 1) ? box.half : -box.half, bb = (k & 2) ? box.half : -box.half;
            float p[3] = {c[0], c[1], c[2]};
            if (alongY) {
                p[0] += a;
                p[2] += bb;
            } else if (alongX) {
                p[1] += a;
                p[2] += bb;
            } else {
                p[0] += a;
                p[1] += bb;
            }
            Vertex x;
            x.x = q(p[0]);
            x.y = q(p[1]);
            x.z = q(p[2]);
            // Vertex number is end * 4 + k: 0 to 3 lie at `from` and 4 to 7 at `to`. The matrix
            // array uses the same order, and so do Ends and the face targets.
            x.matrix = box.matrix[end * 4 + k];
            // The normal points from the box's centre out through the corner, so one normal serves
            // all the faces that meet there. A `half` above zero keeps the length above zero for
            // the division below.
            const float n[3] = {p[0] - (box.from[0] + box.to[0]) / 2, p[1] - (box.from[1] + box.to[1]) / 2,
                                p[2] - (box.from[2] + box.to[2]) / 2};
            const float len = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
            x.nx = int8_t(std::lround(n[0] / len * 63.0f));
            x.ny = int8_t(std::lround(n[1] / len * 63.0f));
            x.nz = int8_t(std::lround(n[2] / len * 63.0f));
            x.u = int16_t((k & 1) * 4096);
            x.v = int16_t(end * 4096);
            v.push_back(x);
        }
    }
    // One strip around the box: the four sides, then the two caps.
    const std::vector<uint16_t> strip = {0, 4, 1, 5, 3, 7, 2, 6, 0, 4, 4, 6, 5, 7, 7, 0, 0, 1, 2, 3};
    // Taken before the two pushes, so the position channel is `pos` and the index channel `pos +
    // 1`.
    const int32_t pos = int32_t(m.channels.size());
    m.channels.push_back({0x1u | 0x10u | 0x40u | (box.overridable ? 0x100000u : 0u), uint32_t(v.size()),
                          PositionData(v, true), false, 0});
    m.channels.push_back({0x2u, uint32_t(strip.size()), IndexData(strip), false, 0});
    Geom g;
    // Each box geom owns three consecutive entries: positions, indices, matrices. StreamSubNodes
    // walks exactly three from firstChannel, so a change in number or order has to be made there
    // as well.
    g.firstChannel = int32_t(m.channelIndices.size());
    m.channelIndices.push_back(pos);
    m.channelIndices.push_back(pos + 1);
    m.channelIndices.push_back(matrixChannel);
    g.firstMaterial = int32_t(m.materialIndices.size());
    m.materialIndices.push_back(box.material);
    g.passRecord = pass;
    g.firstIndexEntry = int32_t(m.firstIndices.size());
    g.indexCountEntry = int32_t(m.indexCounts.size());
    // Three entries in each table, like the three channel entries. The strip's length of 20 is in
    // the second one, the place the index channel has above.
    m.firstIndices.insert(m.firstIndices.end(), {0, 0, 0});
    m.indexCounts.insert(m.indexCounts.end(), {0, uint16_t(strip.size()), 0});
    m.geoms.push_back(g);
    return int32_t(m.geoms.size()) - 1;
}

// Adds a swap part with one sub-node for each state, each sub-node covering a run of geom indices.
// A state with no geoms still gets its sub-node, with a count of 0, so that "none" can be chosen.
// Sub-nodes are numbered in the order of these calls, and the exclusion ranges in BuildGolferSkin
// depend on that.
void AddPart(Model& m, const std::string& name, const std::vector<std::pair<std::string, std::vector<int32_t>>>& states) {
    // The first state's index is read before any state is added, so the part's states follow one
    // another from there.
    SwapPart p{name, int32_t(states.size()), int32_t(m.states.size())};
    for (const auto& [stateName, geoms] : states) {
        PartState s{stateName, 1, int32_t(m.subNodes.size()), 0, 0};
        m.subNodes.push_back({int32_t(geoms.size()), int32_t(m.geomIndices.size())});
        m.geomIndices.insert(m.geomIndices.end(), geoms.begin(), geoms.end());
        m.states.push_back(s);
    }
    m.parts.push_back(p);
}

namespace {

// Absolute bind positions of the writers' golfer skeleton.
struct Rig {
    std::vector<anim::Bone> bones;
    std::vector<std::array<float, 3>> at;
    int32_t Find(const char* name) const {
        for (size_t i = 0; i < bones.size(); ++i)
            if (bones[i].name == name) return int32_t(i);
        return -1;
    }
    // For names known to be in the skeleton: there is no check here for the -1 that Find returns
    // for an unknown one.
    const std::array<float, 3>& P(const char* name) const { return at[size_t(Find(name))]; }
};

// Turns the parent-relative translations into absolute positions by adding the parent's position
// to each. Each parent must come before its children in the list, because its entry in `at` is
// read here. Rotations take no part.
Rig GolferRig() {
    Rig r;
    r.bones = anim::GolferSkeleton().bones;
    for (size_t i = 0; i < r.bones.size(); ++i) {
        std::array<float, 3> p{r.bones[i].trans[0], r.bones[i].trans[1], r.bones[i].trans[2]};
        if (i > 0) {
            const auto& q = r.at[r.bones[i].parent];
            p = {p[0] + q[0], p[1] + q[1], p[2] + q[2]};
        }
        r.at.push_back(p);
    }
    return r;
}

// The pose keeps the translations relative to the parent, while the box corners are built from the
// absolute positions in Rig::at.
std::vector<Pose> PoseOf(const Rig& r) {
    std::vector<Pose> out;
    for (const anim::Bone& b : r.bones) {
        Pose p;
        p.trans = {b.trans[0], b.trans[1], b.trans[2], 0.0f};
        out.push_back(p);
    }
    return out;
}

// For a box that moves rigidly with one matrix: all eight corners get the same number.
std::array<int16_t, 8> Same(int32_t m) {
    std::array<int16_t, 8> a;
    a.fill(int16_t(m));
    return a;
}
// For a box that bends: the four corners at `from` follow one matrix and the four at `to` another,
// matching the vertex order in AddBox.
std::array<int16_t, 8> Ends(int32_t from, int32_t to) {
    return {int16_t(from), int16_t(from), int16_t(from), int16_t(from), int16_t(to), int16_t(to), int16_t(to), int16_t(to)};
}

}  // namespace

// A binding's array: the channel's matrix k is the skin's matrix k.
static std::vector<uint32_t> Identity(uint32_t count) {
    std::vector<uint32_t> v(count);
    for (uint32_t k = 0; k < count; ++k) v[k] = k;
    return v;
}

namespace {

// Adds a texture part whose states name no texture (the item textures only select a state the catalogue
// reads back); each state has the given tint names as its variants.
void AddSelectOnlyTexturePart(Model& m, const std::string& name,
                              const std::vector<std::pair<std::string, std::vector<std::string>>>& states) {
    // The first indices are taken from the tables' current sizes, so every state and tint is
    // appended behind what is already there. Code that assigns these tables as a whole has to run
    // before this.
    TexturePart part;
    part.name = name;
    part.numStates = int32_t(states.size());
    part.namesPerState = 0;
    part.firstState = int32_t(m.texStates.size());
    part.firstName = int32_t(m.texNames.size());
    for (const auto& [state, tints] : states) {
        // firstTexture is read before this state's tints are pushed. A state without tints has a
        // count of 0, and its index is just the next free place.
        m.texStates.push_back({state, int32_t(tints.size()), int32_t(m.textures.size()), -1});
        for (const std::string& t : tints) m.textures.push_back({t, {}, 0});
    }
    m.texParts.push_back(part);
}

// The created golfer's item textures: the wire and hands switches, the eleven user-logo locations (node n
// shows logo n, 0 none) and the five user-logo shapes.
void AddItemTextureParts(Model& m) {
    AddSelectOnlyTexturePart(m, "wire", {{"Defaults", {}}, {"nowire", {}}});
    AddSelectOnlyTexturePart(m, "hands", {{"Defaults", {}}, {"nowire", {}}});
    for (const char* location : {"ushirtlogofl", "ushirtlogoh", "ushirtlogoal", "uhatlogof", "uhatlogoh", "uglovelogol",
                                 "uglovelogor", "uarmtattool", "uarmtattoor", "ulegtattool", "ulegtattoor"})
        AddSelectOnlyTexturePart(m, location,
                                 {{"none", {}}, {"logo1", {}}, {"logo2", {}}, {"logo3", {}}, {"logo4", {}}, {"logo5", {}}});
    for (int i = 0; i < 5; ++i)
        AddSelectOnlyTexturePart(m, "userlogo" + std::to_string(i), {{"square", {}}, {"wide", {}}});
}

// A club's head texture ("QV_" and the club kind) with its finishes in two tints and the left-handed
// "DefaultL", and the shaft and grip textures every club shares.
void AddClubTextureParts(Model& m, int32_t club) {
    static const char* const kHeads[6] = {"QV_Driver", "QV_Fairway", "QV_Putter", "QV_3Iron", "QV_7Iron", "QV_Wedge"};
    // A club number outside 0 to 5 falls back to the first head.
    const char* head = kHeads[club < 0 || club > 5 ? 0 : club];
    AddSelectOnlyTexturePart(m, head, {{"Defaults", {"steel", "gold"}}, {"titan", {"steel", "gold"}},
                                       {"DefaultL", {"steel", "gold"}}});
    AddSelectOnlyTexturePart(m, "shaft", {{"Defaults", {"steel"}}, {"graphite", {"steel", "black"}}});
    AddSelectOnlyTexturePart(m, "grip", {{"Defaults", {"rubber"}}, {"leather", {"rubber", "brown"}}});
}

// The golfer's body; `created` 0 or 1 makes the created golfer's body of that gender, -1 the plain one.
Skin BuildGolferSkin(int32_t created) {
    const Rig r = GolferRig();
    Skin s;
    s.pose = PoseOf(r);
    const int32_t bones = int32_t(r.bones.size());
    auto B = [&](const char* n) { return r.Find(n); };
    // Weight groups: the shoulders and elbows, half each of the two bones they join.
    auto group = [&](const char* a, const char* b) {
        // The blend's matrix number is the bone count plus the group's index, so the four calls
        // below give bones + 0 to bones + 3 in order: right shoulder, right elbow, left shoulder,
        // left elbow.
        s.groups.push_back({2, {int16_t(B(a)), int16_t(B(b)), 0}, {0.5f, 0.5f, 0.0f}});
        return bones + int32_t(s.groups.size()) - 1;
    };
    const int32_t rShoulder = group("IG_RClav", "IG_RArm"), rElbow = group("IG_RArm", "IG_RElbow");
    const int32_t lShoulder = group("IG_LClav", "IG_LArm"), lElbow = group("IG_LArm", "IG_LElbow");
    // Taken once all the groups exist, since the matrix channel and its binding are both sized
    // from it. A group added later would have no matrix in either.
    const uint32_t matrices = uint32_t(bones) + uint32_t(s.groups.size());

    Model& m = s.model;
    m.positionScale = 2.0f;
    m.materials = {{"skin", 0, 0, -1, 0, {1, 1, 0, 0}},   {"shirt", 0, 0, 1, 0, {1, 1, 0, 0}},
                   {"trousers", 0, 0, -1, 0, {1, 1, 0, 0}}, {"hair", 0, 0, 4, 0, {1, 1, 0, 0}},
                   {"glove", 2, 2, -1, 0, {1, 1, 0, 0}},  {"shadow", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.uvTransforms = {{1.0f, 1.0f, 0.0f, 0.0f}, {0.5f, 0.5f, 0.25f, 0.25f}};
    m.passes = {{{3}, 0, 0}};
    const int32_t matrixChannel = 0;
    // This must be the first channel pushed, because matrixChannel is fixed at 0 and each box
    // stores that index.
    m.channels.push_back({0x300000u, matrices, MatrixData(matrices), false, 0});
    s.bindings.push_back({uint32_t(matrixChannel), Identity(matrices)});
    auto box = [&](const char* from, const char* to, float half, int32_t mat, std::array<int16_t, 8> mx, bool ov = false) {
        return AddBox(m, {r.P(from), r.P(to), half, mat, mx, ov}, matrixChannel, 0);
    };
    auto boxAt = [&](std::array<float, 3> a, std::array<float, 3> b, float half, int32_t mat, std::array<int16_t, 8> mx,
                     bool ov = false) { return AddBox(m, {a, b, half, mat, mx, ov}, matrixChannel, 0); };
    // The order matters: the created golfer leaves out entries 1, 8 and 11 by position, which are
    // the torso and the two feet.
    std::vector<int32_t> body = {
        box("IG_Hips", "IG_BsSpine", 0.14f, 2, Same(B("IG_Hips"))),
        box("IG_BsSpine", "IG_Neck", 0.15f, 1, Ends(B("IG_BsSpine"), B("IG_UpSpine"))),
        box("IG_RArm", "IG_RElbow", 0.045f, 1, Ends(rShoulder, rElbow)),
        box("IG_RElbow", "IG_RHand", 0.04f, 0, Ends(rElbow, B("IG_RElbow"))),
        box("IG_LArm", "IG_LElbow", 0.045f, 1, Ends(lShoulder, lElbow)),
        box("IG_LElbow", "IG_LHand", 0.04f, 0, Ends(lElbow, B("IG_LElbow"))),
        box("IG_RLeg", "IG_RKnee", 0.07f, 2, Same(B("IG_RLeg"))),
        box("IG_RKnee", "IG_RFoot", 0.06f, 2, Same(B("IG_RKnee"))),
        box("IG_RFoot", "IG_RToe", 0.05f, 2, Same(B("IG_RFoot"))),
        box("IG_LLeg", "IG_LKnee", 0.07f, 2, Same(B("IG_LLeg"))),
        box("IG_LKnee", "IG_LFoot", 0.06f, 2, Same(B("IG_LKnee"))),
        box("IG_LFoot", "IG_LToe", 0.05f, 2, Same(B("IG_LFoot"))),
    };
    const std::array<float, 3> head = r.P("IG_Head");
    const std::array<float, 3> top = {head[0], head[1] + 0.22f, head[2]};
    // The one box marked overridable. Its positions are what the targets below move.
    const int32_t face = boxAt(head, top, 0.1f, 0, Same(B("IG_Head")), true);
    const int32_t hair = boxAt({top[0], top[1] - 0.04f, top[2] - 0.02f}, {top[0], top[1] + 0.02f, top[2] - 0.02f}, 0.105f, 3,
                               Same(B("IG_Head")));
    const int32_t cap = boxAt({top[0], top[1] - 0.03f, top[2]}, {top[0], top[1] + 0.05f, top[2]}, 0.11f, 1, Same(B("IG_Head")));
    const int32_t rHand = box("IG_RHand", "IG_RMiddle3", 0.035f, 0, Same(B("IG_RHand")));
    const int32_t rGlove = box("IG_RHand", "IG_RMiddle3", 0.04f, 4, Same(B("IG_RHand")));
    const int32_t lHand = box("IG_LHand", "IG_LMiddle3", 0.035f, 0, Same(B("IG_LHand")));
    const int32_t lGlove = box("IG_LHand", "IG_LMiddle3", 0.04f, 4, Same(B("IG_LHand")));
    const std::array<float, 3> hip = r.P("IG_Hips");
    const int32_t pocket =
        boxAt({hip[0] + 0.1f, hip[1], hip[2] - 0.14f}, {hip[0] + 0.1f, hip[1] - 0.1f, hip[2] - 0.14f}, 0.03f, 4, Same(B("IG_Hips")));
    const int32_t shadow = boxAt({-0.3f, 0.0f, 0.0f}, {0.3f, 0.0f, 0.0f}, 0.25f, 5, Same(0));

    // Eyelid and brow targets on the face: weights 0 and 1 lower lids, 2 and 3 brows, 4 and 5 upper lids.
    Geom& fg = m.geoms[size_t(face)];
    fg.flags |= 0x2;
    // The targets are the next geoms to be pushed, so they form one run starting at the current
    // size. No box may be added in between, and numTargets has to match the length of `targets`.
    fg.firstTarget = int32_t(m.geoms.size());
    fg.numTargets = 6;
    fg.firstWeight = 0;
    // In quantised units: 400 / 16384 * 2 is a shift of about 0.05 at this model's scale.
    const int16_t lift = 400;
    // Each entry ends with a vertex number. The face box runs upward, so vertices 4 to 7 are its
    // top corners: 4 and 5 on the lower z side, 6 and 7 on the higher. The third target raises two
    // corners, the others move one.
    const std::vector<std::vector<TargetEntry>> targets = {
        {{0, lift, 0, 0, 0, 0, 4}},  {{0, lift, 0, 0, 0, 0, 5}},           {{0, lift, 0, 0, 0, 0, 6}, {0, lift, 0, 0, 0, 0, 7}},
        {{0, -lift, 0, 0, 0, 0, 6}}, {{0, int16_t(-lift), 0, 0, 0, 0, 4}}, {{0, int16_t(-lift), 0, 0, 0, 0, 5}},
    };
    for (const auto& t : targets) {
        // A target is a geom with a single channel entry, not three. It is reached through
        // firstTarget and put in no part, so StreamSubNodes doesn't walk it.
        Geom tg;
        tg.firstChannel = int32_t(m.channelIndices.size());
        tg.batches = 1;
        m.channelIndices.push_back(int32_t(m.channels.size()));
        m.channels.push_back({0, uint32_t(t.size()), TargetData(t), false, 0});
        m.geoms.push_back(tg);
    }

    if (created < 0) {
        AddPart(m, "body", {{"on", body}});
        AddPart(m, "head", {{"on", {face, hair}}});
        AddPart(m, "GloveR", {{"bare", {rHand}}, {"glove", {rGlove}}});
        AddPart(m, "GloveL", {{"bare", {lHand}}, {"glove", {lGlove}}});
        AddPart(m, "PocketGlove", {{"none", {}}, {"pocket", {pocket}}});
        AddPart(m, "hat", {{"none", {}}, {"cap", {cap}}});
        AddPart(m, "shadow", {{"on", {shadow}}});
        // The cap hides the hair: its sub-node excludes the hair material.
        m.exclusionRanges.assign(m.subNodes.size(), {0, 0});
        // Material 3 is "hair" by its position in m.materials.
        m.exclusions = {3};
        // "shadow" adds the last sub-node and "cap" the one before it. The parts above make 11
        // sub-nodes, so this is number 9. A part added after "hat" would shift it.
        m.exclusionRanges[m.subNodes.size() - 2] = {1, 0};
    } else {
        // The torso and the feet are items of their own; every item state is a box of its own size.
        const float g = created == 1 ? 0.92f : 1.0f;
        std::vector<int32_t> rest;
        for (size_t i = 0; i < body.size(); ++i)
            if (i != 1 && i != 8 && i != 11) rest.push_back(body[i]);
        auto torso = [&](float half, int32_t mat) {
            return box("IG_BsSpine", "IG_Neck", half * g, mat, Ends(B("IG_BsSpine"), B("IG_UpSpine")));
        };
        auto feet = [&](float half) {
            return std::vector<int32_t>{box("IG_RFoot", "IG_RToe", half * g, 2, Same(B("IG_RFoot"))),
                                        box("IG_LFoot", "IG_LToe", half * g, 2, Same(B("IG_LFoot")))};
        };
        auto hatBox = [&](float low, float high, float half) {
            return boxAt({top[0], top[1] + low, top[2]}, {top[0], top[1] + high, top[2]}, half * g, 1, Same(B("IG_Head")));
        };
        auto hairBox = [&](float low, float back, float half) {
            return boxAt({top[0], top[1] - low, top[2] - back}, {top[0], top[1] + 0.02f, top[2] - back}, half * g, 3,
                         Same(B("IG_Head")));
        };
        const std::array<float, 3> hand = r.P("IG_RHand");
        auto head = [&](float length, float half) {
            return boxAt({hand[0], hand[1] - 0.1f, hand[2]}, {hand[0] + length, hand[1] - 0.1f, hand[2]}, half, 1,
                         Same(B("IG_RHand")));
        };
        AddPart(m, "body", {{"on", rest}});
        AddPart(m, "head", {{"on", {face}}});
        AddPart(m, "GloveR", {{"GloveOff", {rHand}}, {"GloveOn", {rGlove}}});
        AddPart(m, "GloveL", {{"GloveOff", {lHand}}, {"GloveOn", {lGlove}}});
        AddPart(m, "PocketGlove", {{"none", {}}, {"PktGlove", {pocket}}});
        // Remembers the sub-node of the "none" hat, so that parts can be added after "hat" without
        // upsetting the exclusions below.
        const int32_t hats = int32_t(m.subNodes.size());
        AddPart(m, "hat", {{"none", {}},
                           {"cap", {cap}},
                           {"visor", {hatBox(-0.03f, 0.0f, 0.115f)}},
                           {"sunhat", {hatBox(-0.04f, 0.08f, 0.16f)}},
                           {"flatcap", {hatBox(-0.03f, 0.03f, 0.12f)}},
                           {"cap1850", {hatBox(-0.03f, 0.06f, 0.1f)}}});
        AddPart(m, "shadow", {{"on", {shadow}}});
        AddPart(m, "hair", {{"short", {hair}}, {"long", {hairBox(0.2f, 0.04f, 0.11f)}}, {"crew", {hairBox(0.02f, 0.0f, 0.102f)}}});
        AddPart(m, "torso", {{"polo", {torso(0.15f, 1)}}, {"sweater", {torso(0.165f, 1)}}, {"blouse", {torso(0.14f, 1)}}});
        AddPart(m, "feet", {{"spikes", feet(0.05f)}, {"saddle", feet(0.055f)}});
        static const char* const kHeads[] = {"driver1", "driver2", "wood1", "iron1", "iron2", "wedge1", "putter1",
                                             "driver1850", "wood1850", "iron1850", "wedge1850", "putter1850",
                                             "driver1900", "wood1900", "driver1950", "wood1950", "driver1970",
                                             "wood1970"};
        std::vector<std::pair<std::string, std::vector<int32_t>>> heads;
        // Length steps through six values and half-width through four. Entry 7, "driver1850", gets
        // 0.064 and 0.026. The pair repeats after twelve entries, so entry 12 has the size of
        // entry 0.
        for (size_t i = 0; i < std::size(kHeads); ++i)
            heads.push_back({kHeads[i], {head(0.06f + 0.004f * float(i % 6), 0.02f + 0.002f * float(i % 4))}});
        AddPart(m, "clubhead", heads);
        // Every hat but none hides the hair.
        m.exclusionRanges.assign(m.subNodes.size(), {0, 0});
        m.exclusions = {3};
        // hats + 1 to hats + 5 are the five real hats. The bound has to follow the number of
        // states given to the "hat" part.
        for (int32_t h = hats + 1; h < hats + 6; ++h) m.exclusionRanges[size_t(h)] = {1, 0};
    }
    // Texture parts: the shirt with a plain state, its "Defaults" and a striped state, each in two
    // tints; the hair colours. Name blocks of one name per state.
    m.textures = {{"shirt_red", {}, 0},   {"shirt_blue", {}, 1}, {"stripe_red", {}, 2}, {"stripe_blue", {}, 3},
                  {"hair_brown", {}, 4},  {"hair_black", {}, 5}, {"hair_blond", {}, 6}};
    // The first two states share textures 0 and 1. "Striped" takes 2 and 3 and is the one with a
    // uvChoice other than -1, and the hair state takes 4 to 6.
    m.texStates = {{"Plain", 2, 0, -1}, {"Defaults", 2, 0, -1}, {"Striped", 2, 2, 1}, {"Colour", 3, 4, -1}};
    m.texNames = {"shirt", "shirt", "stripe", "hair"};
    // Names are found by part: "Shirt" has states and names 0 to 2, and "HairColor" has state 3
    // and name 3.
    m.texParts = {{"Shirt", 3, 1, 0, 0}, {"HairColor", 1, 1, 3, 3}};
    // Has to come after the assignments above, which replace the whole tables and would wipe out
    // what this appends.
    AddItemTextureParts(m);
    return s;
}

}  // namespace

Skin GolferSkin() { return BuildGolferSkin(-1); }

// The strings must match the names given to AddPart exactly, because StreamSubNodes skips parts it
// doesn't find here. "body", "head" and "shadow" are not listed, so their channels stay in the
// skin.
const std::vector<std::string>& CreatedGolferStreamedParts() {
    static const std::vector<std::string> parts = {"GloveR", "GloveL", "PocketGlove", "hat", "hair", "torso", "feet", "clubhead"};
    return parts;
}

// Any gender other than 1 gives body 0. The streaming step changes the model even when `csd` is
// null, so the skin then still refers to data held outside it.
Skin CreatedGolferSkin(int32_t gender, Bytes* csd) {
    Skin s = BuildGolferSkin(gender == 1 ? 1 : 0);
    Bytes file = StreamSubNodes(s.model, CreatedGolferStreamedParts());
    if (csd) *csd = std::move(file);
    return s;
}

// Moves the channel data of the named parts into a separate file and returns it. Each sub-node
// gets one block on a 32-byte boundary, and its group records the block's offset, size and
// channels. Call it once for each model, after the last AddPart: it sizes the groups by the
// sub-nodes present, and a second call would clear them while skipping the channels already
// streamed.
Bytes StreamSubNodes(Model& m, const std::vector<std::string>& parts, uint32_t alignment) {
    if (alignment == 0) alignment = 1;
    m.streamGroups.assign(m.subNodes.size(), StreamGroup{});
    Bytes file;
    for (const SwapPart& p : m.parts) {
        if (std::find(parts.begin(), parts.end(), p.name) == parts.end()) continue;
        for (int32_t st = p.firstState; st < p.firstState + p.numStates; ++st) {
            const PartState& state = m.states[size_t(st)];
            for (int32_t n = state.firstSubNode; n < state.firstSubNode + state.numSubStates; ++n) {
                const SubNode& node = m.subNodes[size_t(n)];
                StreamGroup& g = m.streamGroups[size_t(n)];
                Bytes block;
                for (int32_t k = node.firstGeom; k < node.firstGeom + node.numGeoms; ++k) {
                    const Geom& geom = m.geoms[size_t(m.geomIndices[size_t(k)])];
                    // The box's own channels: its position and index streams (the matrix channel is shared).
                    for (int32_t e = geom.firstChannel; e < geom.firstChannel + 3; ++e) {
                        const int32_t c = m.channelIndices[size_t(e)];
                        Channel& ch = m.channels[size_t(c)];
                        // Both bits must be set for a channel to count as the shared matrices, so
                        // an overridable position channel, with only 0x100000, is still streamed.
                        // A channel used by several sub-nodes goes into the first one's block.
                        if ((ch.flags & 0x300000u) == 0x300000u || ch.streamed) continue;
                        while (block.size() % alignment) block.push_back(0);
                        // The offset is relative to the sub-node's block, not the file. With an
                        // alignment of 32, a state of two boxes has channels at 0, 128, 192 and
                        // 320, as positions take 128 bytes and indices 40, and the block is 360
                        // bytes long.
                        ch.w16 = uint32_t(block.size());
                        block.insert(block.end(), ch.data.begin(), ch.data.end());
                        ch.streamed = true;
                        g.channels.push_back(c);
                    }
                }
                // A sub-node that draws nothing, such as "none", adds no bytes and no padding, and
                // its group keeps the default offset and size.
                if (block.empty()) continue;
                while (file.size() % 32) file.push_back(0);
                g.w0 = uint32_t(file.size());
                g.streamed = uint32_t(block.size());
                file.insert(file.end(), block.begin(), block.end());
            }
        }
    }
    while (file.size() % 32) file.push_back(0);
    return file;
}

void AddTextureSelectPart(Model& m, const std::string& name,
                          const std::vector<std::pair<std::string, std::vector<std::string>>>& states) {
    AddSelectOnlyTexturePart(m, name, states);
}

// Builds a club on three bones taken from the golfer's skeleton. The order of `names` sets the
// matrix numbers: the shaft bends between 0 and 1, and the head follows 2.
Skin ClubSkin(int32_t club) {
    const Rig r = GolferRig();
    Skin s;
    const char* names[3] = {"IG_driver", "IG_driver_Break", "IG_driver_head"};
    for (const char* n : names) {
        Pose p;
        const anim::Bone& b = r.bones[size_t(r.Find(n))];
        p.trans = {b.trans[0], b.trans[1], b.trans[2], 0.0f};
        s.pose.push_back(p);
    }
    Model& m = s.model;
    m.positionScale = 2.0f;
    m.materials = {{"shaft", 0, 0, -1, 0, {1, 1, 0, 0}}, {"clubhead", 0, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    // There are no weight groups, so the matrix count is the bone count. The 3 here and in the
    // binding has to match the length of `names`.
    m.channels.push_back({0x300000u, 3, MatrixData(3), false, 0});
    s.bindings.push_back({0, Identity(3)});
    // Higher club numbers are shorter with a bigger head: club 0 gives 0.9 and 0.03, club 5 gives
    // 0.6 and 0.05.
    const float length = 0.9f - 0.06f * float(club);
    const float headSize = 0.03f + 0.004f * float(club);
    const int32_t shaft = AddBox(m, {{0, 0, 0}, {0, -length, 0}, 0.008f, 0, Ends(0, 1)}, 0, 0);
    const int32_t head = AddBox(m, {{0, -length, 0}, {0.08f, -length, 0}, headSize, 1, Same(2)}, 0, 0);
    AddPart(m, "club", {{"on", {shaft, head}}});
    AddClubTextureParts(m, club);
    return s;
}

Skin FlagSkin() {
    Skin s;
    // Two bones with the default pose: the pole and shadow use matrix 0 and the cloth matrix 1, so
    // the cloth can move by itself.
    s.pose.resize(2);
    Model& m = s.model;
    m.positionScale = 4.0f;
    m.materials = {{"pole", 0, 0, -1, 0, {1, 1, 0, 0}}, {"cloth", 0, 0, -1, 0, {1, 1, 0, 0}}, {"shadow", 1, 0, -1, 0, {1, 1, 0, 0}}};
    m.passes = {{{3}, 0, 0}};
    m.channels.push_back({0x300000u, 2, MatrixData(2), false, 0});
    s.bindings.push_back({0, Identity(2)});
    const int32_t pole = AddBox(m, {{0, 0, 0}, {0, 2.4f, 0}, 0.01f, 0, Same(0)}, 0, 0);
    const int32_t cloth = AddBox(m, {{0, 2.1f, 0}, {0.4f, 2.1f, 0}, 0.13f, 1, Same(1)}, 0, 0);
    const int32_t shadow = AddBox(m, {{0, 0, 0}, {0.6f, 0, 0}, 0.05f, 2, Same(0)}, 0, 0);
    AddPart(m, "pole", {{"on", {pole}}});
    AddPart(m, "cloth", {{"on", {cloth}}});
    AddPart(m, "shadow", {{"on", {shadow}}});
    return s;
}

TextureSet GolferTextures() {
    struct Look {
        const char* name;
        gxtex::Rgba a, b;
        int pattern;  // 0 flat, 1 horizontal stripes, 2 checks
    };
    const Look looks[] = {
        {"skin", {224, 172, 140, 255}, {224, 172, 140, 255}, 0}, {"shirt", {200, 40, 40, 255}, {200, 40, 40, 255}, 0},
        {"stripe", {240, 240, 240, 255}, {40, 60, 200, 255}, 1}, {"trousers", {60, 60, 70, 255}, {60, 60, 70, 255}, 0},
        {"hair", {90, 60, 30, 255}, {70, 45, 20, 255}, 2},       {"glove", {250, 250, 250, 255}, {210, 210, 210, 255}, 2},
    };
    txgw::Group g;
    for (const Look& l : looks) {
        std::vector<gxtex::Rgba> px(32 * 32);
        for (uint32_t y = 0; y < 32; ++y)
            for (uint32_t x = 0; x < 32; ++x) {
                // Stripes are 4 pixels high and checks 8 pixels wide, so each 4x4 block that CMPR
                // compresses holds one colour and no two colours share a block. In the checks,
                // pixel (8, 0) takes b and (8, 8) takes a again.
                const bool second = l.pattern == 1 ? (y / 4) % 2 == 1 : l.pattern == 2 ? ((x / 8) + (y / 8)) % 2 == 1 : false;
                px[y * 32 + x] = second ? l.b : l.a;
            }
        txgw::AddTexture(g, l.name, gxtex::kCMPR, 32, 32, {px});
    }
    // The same group is returned in three forms: the table with its texels beside it, and one
    // combined block. All the textures must be in the group before any of them is written.
    return {txgw::WriteFxgTable(g.textures, g.cluts), g.texels, txgw::WriteBlock(g)};
}

}  // namespace skinw
