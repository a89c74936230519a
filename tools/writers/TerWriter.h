// Writers of the terrain renderer's hole chunks: 'ter ' (one object block whose elements carry the
// terrain header bytes 0x26 to 0x36 after the object-library fields) and 'tLOD' (the LOD distances).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

// One element of the terrain tree and its sons.
struct TerNode {
    float sphere[4] = {0, 0, 0, 1};
    int16_t shaderType = 0;
    std::vector<uint16_t> drawing;  // drawing-data words; empty: no geometry
    uint8_t anim = 0;       // 0x26
    uint8_t tee = 0;        // 0x27: pin bits and draw group on a patch, tee flags on an object
    uint8_t draw = 0;       // 0x28: layer flags, piece flags or draw flags
    uint8_t kind = 0;       // 0x29
    uint8_t condition = 0;  // 0x2A
    int8_t heightMorph = -1;     // 0x2D
    uint8_t heightAmount = 128;  // 0x2E
    uint8_t material = 0;        // 0x32
    int8_t widthLow = 0, widthHigh = 0, widthType = -1;  // 0x33 to 0x35
    uint8_t morphIndex = 255;                             // 0x36
    std::vector<TerNode> sons;
};

// Builds the shared vertex arrays (positions of set 0, colours and texture coordinates) and the drawing
// data of prelit quads over them, untextured or textured.
class TerGeometry {
public:
    // A quad in the plane y over x0..x1, z0..z1 in one colour (0xRRGGBBAA): drawing-data words.
    std::vector<uint16_t> FlatQuad(float x0, float z0, float x1, float z1, float y, uint32_t rgba);
    // A quad standing upright at z over x0..x1, y0..y1.
    std::vector<uint16_t> UprightQuad(float x0, float y0, float x1, float y1, float z, uint32_t rgba);
    // A quad over four corners (strip order: 0, 1, 2, 3).
    std::vector<uint16_t> Quad(const float corners[4][3], uint32_t rgba);
    // A quad over four corners drawn with the named texture (a piece of shader type 0): `st` gives each
    // corner's texture coordinates in repeats of the texture, each within -64 to 64.
    std::vector<uint16_t> TexturedQuad(const std::string& texture, const float corners[4][3], const float st[4][2],
                                       uint32_t rgba);
    const std::vector<float>& Positions() const { return positions_; }
    const std::vector<uint32_t>& Colours() const { return colours_; }
    const std::vector<int16_t>& TexCoords() const { return texCoords_; }

private:
    std::vector<float> positions_;
    std::vector<uint32_t> colours_;
    std::vector<int16_t> texCoords_;  // s, t pairs with 9 fraction bits
};

// A piece drawing the given words: shader type 1 (untextured prelit) or, with `textured`, 0.
TerNode TerPiece(uint8_t pieceFlags, std::vector<uint16_t> drawing, const float sphere[4], bool textured = false);
// The root: the panoramas before the terrain, the patches, the panoramas after it.
TerNode TerRoot(std::vector<TerNode> pre, std::vector<TerNode> patches, std::vector<TerNode> post);
// A patch over its ground element and, when `lists` is not empty, an objects element of those lists.
TerNode TerPatch(const float sphere[4], uint8_t pinAndGroup, TerNode ground, std::vector<std::vector<TerNode>> lists = {});

// The 'ter ' object block.
std::vector<uint8_t> WriteTerObject(const TerGeometry& geometry, const TerNode& root);
// The 'tLOD' chunk data: 12 unread bytes, then the two ends (big-endian floats).
std::vector<uint8_t> WriteTLOD(float lod0End, float lod1End);

}  // namespace writers
