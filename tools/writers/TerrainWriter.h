// Writer of the terrain game data chunk ('tgd ', big-endian) from a description of its positions, strips,
// cells and blocks, with builders for a height grid and for the cup and tee actor chunks.
#pragma once

#include <cstdint>
#include <vector>

namespace writers {

struct TgdPosition {
    uint32_t uiRef = 0;      // vertex index, or 0x80000000 | byte offset into the 'ter ' data
    uint8_t ucFlag = 0;      // triangle kind of the triangle ending here (0 none)
    uint8_t ucAmbient = 255;
    uint8_t ucMorph = 0x80;
};

struct TgdExtra {
    uint16_t usObject = 0;
    uint8_t ucVariant = 0;
    uint8_t ucMaterial = 0;
    int8_t cWidthLow = 0, cWidthHigh = 0, cWidthType = -1, cMorphChannel = -1;
};

struct TgdStrip {
    uint32_t uiFirst = 0;
    uint8_t ucTriangles = 0;
    uint16_t usExtra = 0;
};

struct TgdObject {
    float Centre[3] = {0, 0, 0};
    float fRadius = 0;
    float Base[3] = {0, 0, 0};
    float fBaseRadius = 0;
    uint16_t usGroup = 0, usModel = 0;
    uint8_t ucFlags = 0, ucMorph = 0x80;
    int8_t cMorphChannel = -1;
};

struct TgdCell {
    std::vector<uint32_t> Strips;    // indices into TgdDesc::Strips, in cell order
    std::vector<uint16_t> Objects;   // object indices
    bool bAutoBounds = true;         // top and bottom from the strips' vertices, as the morph computes them
    int16_t sTop = 0, sBottom = 0;
};

// A scene light of the lighting block (at 0x110): type 1 is the ambient light, any other a directional
// one. Colours are twice the light's strength (the lighting environment halves them); a directional
// light's direction points from the lit surface toward the light.
struct TgdLight {
    uint8_t ucType = 0;
    float Colour[4] = {0, 0, 0, 1};
    float Direction[4] = {0, 0, 0, 0};
};

struct TgdDesc {
    uint32_t uiColumns = 1, uiRows = 1;
    float fOriginX = 0, fOriginZ = 0, fSizeX = 1, fSizeZ = 1;
    std::vector<float> Vertices;  // x, y, z per vertex
    std::vector<TgdPosition> Positions;
    std::vector<TgdStrip> Strips;
    std::vector<TgdExtra> Extras;
    std::vector<TgdObject> Objects;  // index 0 is never an object; the writer keeps a record there
    std::vector<TgdCell> Cells;      // cell records; without a remap one per grid square, row-major
    std::vector<uint16_t> Remap;     // when not empty: the remap table, one record number per square
    const std::vector<uint8_t>* TerData = nullptr;  // for the bounds of bit-31 vertices
    bool bLightFog = true;
    float LightFog[33] = {};  // block floats 0 to 32
    bool bSun = false;
    float SunPosition[3] = {0, 150, -400};
    uint32_t uiFlareType = 1;
    float SunColour[4] = {1, 1, 1, 1};
    float SunMatrix[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    float SunOverride[3] = {0, 0, 0};
    std::vector<TgdLight> Lights;  // at most 4 (records 0 to 3 of the lighting block); none: all zero
};

// Appends a strip over the given vertex indices (n + 2 of them) whose triangles have the given kinds (n of
// them; 1 is a proper triangle) and whose extra-info record is `extra`. Returns the strip's index.
uint32_t AddStrip(TgdDesc& desc, const std::vector<uint32_t>& refs, const std::vector<uint8_t>& kinds,
                  const TgdExtra& extra);

// A height grid of (columns + 1) x (rows + 1) heights (row-major, along x first) and one strip of two
// triangles per cell with that cell's material (row-major, columns x rows).
TgdDesc MakeTgdGrid(uint32_t columns, uint32_t rows, float originX, float originZ, float size,
                    const std::vector<float>& heights, const std::vector<uint8_t>& materials);

// One grid square without strips whose vertex-reference table lists the given vertices in order (x, y, z
// per vertex): the vertex numbers that the grass build reads.
TgdDesc MakeTgdVertexTable(const std::vector<float>& xyz);

std::vector<uint8_t> WriteTgd(const TgdDesc& desc);

// The data of an actor chunk ('Cact' holding one 'tACT' record of the given kind: 5 tee, 6 cup) with the
// position and the tee or placement index, keyed by `key` (the chunk's sub-id).
std::vector<uint8_t> WriteActorChunkData(uint32_t key, uint8_t kind, float x, float y, float z, uint8_t index);

// The data of a 'Cnet' chunk holding one closed outline of the given type through the points (x, z pairs),
// at height 0, with no attribute block.
std::vector<uint8_t> WriteNetworkChunkData(int16_t type, const std::vector<float>& xz);

}  // namespace writers
