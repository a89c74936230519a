/*
 * Builds terrain geometry and a tree of nodes, then writes both as one object block. TerGeometry's
 * quad methods append vertices and colours to shared arrays and return drawing words that refer to
 * them by index. Those words go into nodes through TerPiece, and TerPatch and TerRoot arrange the
 * nodes in the tree. WriteTerObject flattens the tree and writes it with the arrays, so it must be
 * given the same geometry that produced the words, with all its quads already added.
 */
#include "tools/writers/TerWriter.h"

#include <cmath>
#include <cstring>

#include "tools/writers/DrawingDataWriter.h"
#include "tools/writers/ObjectWriter.h"

namespace writers {
namespace {

constexpr uint16_t kTriangleStrip = 3;
constexpr uint16_t kFormatPrelitTextured = 0;  // position, texture coordinate and colour indices
constexpr uint16_t kFormatPrelitUntextured = 4;
constexpr int kDisplayListRoomWords = 120;

// Writes the tree depth first, each node ahead of its sons. The son count in each element is what
// lets the flat list be read as a tree again, so the order must not change.
void Flatten(const TerNode& n, std::vector<objwriter::Element>& out) {
    objwriter::Element e;
    std::memcpy(e.sphere, n.sphere, sizeof e.sphere);
    e.sons = int16_t(n.sons.size());
    e.shaderType = n.shaderType;
    e.drawing = n.drawing;
    e.flags38 = n.anim;
    e.flags40 = n.draw;
    e.flags50 = n.material;
    // Each pair is a byte offset and its value. The anim, draw and material values are set here as
    // well as in the flag fields above.
    e.bytes = {{0x26, n.anim},
               {0x27, n.tee},
               {0x28, n.draw},
               {0x29, n.kind},
               {0x2A, n.condition},
               {0x2D, uint8_t(n.heightMorph)},
               {0x2E, n.heightAmount},
               {0x32, n.material},
               {0x33, uint8_t(n.widthLow)},
               {0x34, uint8_t(n.widthHigh)},
               {0x35, uint8_t(n.widthType)},
               {0x36, n.morphIndex},
               {0x37, 0}};
    out.push_back(e);
    for (const TerNode& s : n.sons) Flatten(s, out);
}

// Joins bytes into words with the high byte first: 0x12, 0x34 becomes 0x1234. An odd last byte
// would be dropped.
std::vector<uint16_t> Words(const DrawingDataWriter& w) {
    std::vector<uint16_t> out;
    const std::vector<uint8_t>& b = w.bytes();
    for (size_t i = 0; i + 1 < b.size(); i += 2) out.push_back(uint16_t(b[i] << 8 | b[i + 1]));
    return out;
}

// Copies the float's bits unchanged and writes them high byte first, so 1.0 becomes 3F 80 00 00.
void PutF(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}

}  // namespace

// Corners must come in strip order, since the triangles are 0-1-2 and 1-2-3; going round the
// outline would fold the quad. Every quad adds four positions and one colour without sharing any,
// so the second in an empty geometry uses positions 4 to 7 and colour 1. Indices are 16 bits wide,
// which limits one geometry to 65536 positions.
std::vector<uint16_t> TerGeometry::Quad(const float corners[4][3], uint32_t rgba) {
    const uint16_t first = uint16_t(positions_.size() / 3);
    for (int i = 0; i < 4; ++i)
        for (int c = 0; c < 3; ++c) positions_.push_back(corners[i][c]);
    const uint16_t colour = uint16_t(colours_.size());
    colours_.push_back(rgba);
    DrawingDataWriter w;
    w.Primitive(kTriangleStrip, kFormatPrelitUntextured, 4,
                {first, colour, uint16_t(first + 1), colour, uint16_t(first + 2), colour, uint16_t(first + 3), colour});
    // Room for the display list built over the drawing data, so that it needs no overflow buffer.
    for (int i = 0; i < kDisplayListRoomWords; ++i) w.Nop();
    return Words(w);
}

std::vector<uint16_t> TerGeometry::TexturedQuad(const std::string& texture, const float corners[4][3],
                                               const float st[4][2], uint32_t rgba) {
    const uint16_t first = uint16_t(positions_.size() / 3);
    const uint16_t tex = uint16_t(texCoords_.size() / 2);
    for (int i = 0; i < 4; ++i) {
        for (int c = 0; c < 3; ++c) positions_.push_back(corners[i][c]);
        // Coordinates are stored as 16-bit fixed point with 512 to the unit: 1.0 becomes 512 and
        // 0.25 becomes 128. Values must stay below 64 to fit.
        for (int c = 0; c < 2; ++c) texCoords_.push_back(int16_t(std::lround(st[i][c] * 512.0f)));
    }
    const uint16_t colour = uint16_t(colours_.size());
    colours_.push_back(rgba);
    DrawingDataWriter w;
    w.Texture(texture);
    std::vector<uint16_t> words;
    // Each vertex takes three indices in the order position, texture coordinate, colour. The
    // colour index repeats because one colour serves the whole quad.
    for (uint16_t i = 0; i < 4; ++i) words.insert(words.end(), {uint16_t(first + i), uint16_t(tex + i), colour});
    w.Primitive(kTriangleStrip, kFormatPrelitTextured, 4, words);
    for (int i = 0; i < kDisplayListRoomWords; ++i) w.Nop();
    return Words(w);
}

std::vector<uint16_t> TerGeometry::FlatQuad(float x0, float z0, float x1, float z1, float y, uint32_t rgba) {
    // The corners go row by row, both x values at z0 and then both at z1, which is the strip order
    // Quad needs.
    const float c[4][3] = {{x0, y, z0}, {x1, y, z0}, {x0, y, z1}, {x1, y, z1}};
    return Quad(c, rgba);
}

std::vector<uint16_t> TerGeometry::UprightQuad(float x0, float y0, float x1, float y1, float z, uint32_t rgba) {
    const float c[4][3] = {{x0, y0, z}, {x1, y0, z}, {x0, y1, z}, {x1, y1, z}};
    return Quad(c, rgba);
}

TerNode TerPiece(uint8_t pieceFlags, std::vector<uint16_t> drawing, const float sphere[4], bool textured) {
    TerNode n;
    n.draw = pieceFlags;
    // `textured` must agree with the drawing words: true for those from TexturedQuad, false for
    // those from Quad and its two wrappers.
    n.shaderType = textured ? 0 : 1;
    n.drawing = std::move(drawing);
    std::memcpy(n.sphere, sphere, sizeof n.sphere);
    return n;
}

// The root always has three sons in this order, even when a group is empty, so a group can be
// found by its position.
TerNode TerRoot(std::vector<TerNode> pre, std::vector<TerNode> patches, std::vector<TerNode> post) {
    TerNode root, a, b, c;
    a.sons = std::move(pre);
    b.sons = std::move(patches);
    c.sons = std::move(post);
    root.sons = {a, b, c};
    return root;
}

TerNode TerPatch(const float sphere[4], uint8_t pinAndGroup, TerNode ground, std::vector<std::vector<TerNode>> lists) {
    TerNode p;
    std::memcpy(p.sphere, sphere, sizeof p.sphere);
    p.tee = pinAndGroup;
    p.sons.push_back(std::move(ground));
    // The ground is always son 0, and the objects node is son 1 only when there are lists. An
    // empty list inside `lists` still gets a node, so later lists keep their positions.
    if (!lists.empty()) {
        TerNode objects;
        for (auto& l : lists) {
            TerNode list;
            list.sons = std::move(l);
            objects.sons.push_back(std::move(list));
        }
        p.sons.push_back(std::move(objects));
    }
    return p;
}

std::vector<uint8_t> WriteTerObject(const TerGeometry& geometry, const TerNode& root) {
    std::vector<objwriter::Element> elements;
    Flatten(root, elements);
    std::vector<objwriter::Array> arrays;
    // An array with no data is left out altogether, so the number of arrays varies with what the
    // geometry holds.
    if (!geometry.Positions().empty()) arrays.push_back(objwriter::PositionArray(0, geometry.Positions()));
    if (!geometry.Colours().empty()) {
        objwriter::Array a;
        a.kind = 0;
        a.stride = 4;
        a.count = uint16_t(geometry.Colours().size());
        for (uint32_t c : geometry.Colours())
            for (int s = 24; s >= 0; s -= 8) a.data.push_back(uint8_t(c >> s));
        arrays.push_back(a);
    }
    if (!geometry.TexCoords().empty()) {
        objwriter::Array a;
        a.kind = 1;
        a.stride = 4;
        // The count is of coordinate pairs, each 4 bytes as the stride says. 16 stored values give
        // a count of 8.
        a.count = uint16_t(geometry.TexCoords().size() / 2);
        for (int16_t v : geometry.TexCoords()) a.data.insert(a.data.end(), {uint8_t(uint16_t(v) >> 8), uint8_t(v)});
        arrays.push_back(a);
    }
    return objwriter::WriteObjectBlock(arrays, elements);
}

// The two distances follow twelve zero bytes, at offsets 12 and 16, which makes 20 bytes in all.
std::vector<uint8_t> WriteTLOD(float lod0End, float lod1End) {
    std::vector<uint8_t> out(12, 0);
    PutF(out, lod0End);
    PutF(out, lod1End);
    out.resize(20);
    return out;
}

}  // namespace writers
