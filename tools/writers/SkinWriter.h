// Writing skin images byte for byte, little-endian, from a description of every record kind; and the
// skins of our own: a golfer of boxes skinned to the writers' golfer skeleton (weight groups at the
// shoulders and elbows, glove, pocket-glove, hat and shadow parts, shirt and hair texture parts with
// tints, eyelid and brow targets), six clubs and a flag.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace skinw {

using Bytes = std::vector<uint8_t>;

struct Vertex {
    int16_t x = 0, y = 0, z = 0, matrix = 0;
    int8_t nx = 0, ny = 0, nz = 0;
    int16_t u = 0, v = 0;
};
struct TargetEntry {
    int16_t dx = 0, dy = 0, dz = 0;
    int8_t nx = 0, ny = 0, nz = 0;
    int16_t vertex = 0;
};

// Channel data: a position stream (count x 8 positions, count x 4 normals, then count x 4 texture
// coordinates when `uv`), an index stream, matrices, and a morph target stream.
Bytes PositionData(const std::vector<Vertex>& v, bool uv);
Bytes IndexData(const std::vector<uint16_t>& indices);
Bytes MatrixData(uint32_t count);
Bytes TargetData(const std::vector<TargetEntry>& entries);

struct Channel {
    uint32_t flags = 0;
    uint32_t count = 0;
    Bytes data;
    bool streamed = false;  // data word 0xDEADBEEF, no data written
    uint32_t w16 = 0;
};
struct Material {
    std::string name;
    uint32_t flags = 0;
    int16_t numUV = 0;
    int32_t texture = -1;
    uint32_t firstUV = 0;
    std::array<float, 4> uv{1.0f, 1.0f, 0.0f, 0.0f};
};
struct Pass {
    std::vector<int8_t> channels;  // channels of each pass
    uint16_t a = 0, b = 0;
};
struct Geom {
    int32_t firstChannel = 0, firstMaterial = 0, batches = 1, passRecord = -1;
    int32_t firstTarget = 0, numTargets = 0, firstWeight = 0;
    uint32_t flags = 0;
    int32_t firstIndexEntry = 0, indexCountEntry = 0;
};
struct SwapPart {
    std::string name;
    int32_t numStates = 0, firstState = 0;
};
struct PartState {
    std::string name;
    int32_t numSubStates = 0, firstSubNode = 0, numSelectors = 0, firstSelector = 0;
};
struct SubNode {
    int32_t numGeoms = 0, firstGeom = 0;
};
struct Selector {
    std::string part;
    int32_t subState = 0;
};
struct TexturePart {
    std::string name;
    int32_t numStates = 0, namesPerState = 0, firstState = 0, firstName = 0;
};
struct TextureState {
    std::string name;
    int32_t numVariants = 0, firstTexture = 0, uvChoice = -1;
};
struct Texture {
    std::string name;
    std::array<uint32_t, 9> values{};
    uint32_t last = 0;
};
struct StreamGroup {
    uint32_t w0 = 0, streamed = 0;
    std::vector<int32_t> channels;
};

struct Model {
    uint32_t version = 10, minor = 2, flags = 0;
    float positionScale = 1.0f;
    std::vector<Material> materials;
    bool bindings = false;  // carry an area of material bindings in the image
    std::vector<int32_t> materialIndices;
    std::vector<Pass> passes;
    std::vector<Channel> channels;
    int32_t numOverridable = -1;  // -1: one past the last overridable channel
    std::vector<int32_t> channelIndices;
    std::vector<Geom> geoms;
    std::vector<SwapPart> parts;
    std::vector<PartState> states;
    std::vector<SubNode> subNodes;
    std::vector<Selector> selectors;
    std::vector<int32_t> geomIndices;
    std::vector<TexturePart> texParts;
    std::vector<TextureState> texStates;
    std::vector<std::string> texNames;
    std::vector<Texture> textures;
    uint32_t records80 = 0;
    std::vector<uint16_t> firstIndices, indexCounts;
    std::vector<std::array<float, 4>> uvTransforms;
    std::vector<std::pair<int32_t, int32_t>> exclusionRanges;  // (count, first), one per sub-node
    std::vector<int32_t> exclusions;
    std::vector<StreamGroup> streamGroups;  // empty: none; else one per sub-node
};

struct Pose {
    std::array<float, 4> rot{0.0f, 0.0f, 0.0f, 1.0f};
    std::array<float, 4> trans{0.0f, 0.0f, 0.0f, 0.0f};
};
struct WeightGroup {
    int16_t count = 1;
    std::array<int16_t, 3> index{};
    std::array<float, 3> weight{};
};
struct Binding {
    uint32_t channel = 0;
    std::vector<uint32_t> array;
};

struct Skin {
    uint32_t major = 5, minor = 0;
    std::vector<Pose> pose;              // one per bone
    std::vector<WeightGroup> groups;     // matrices after the bones
    std::vector<Binding> bindings;
    uint32_t records80 = 0;
    bool hasModel = true;
    Model model;
};

// Offsets in a written skin: the model image follows the header block.
constexpr uint32_t kHeaderImageOffsetField = 72;
Bytes WriteSkin(const Skin& s);

// Adds a box of 8 vertices and a 14-index strip as one geometry (a position, an index and the shared
// matrix channel, one pass of `material`); returns the geometry index. `matrixAt(corner)` picks each
// corner's matrix; corners 0-3 lie at `from`, 4-7 at `to`.
struct BoxSpec {
    std::array<float, 3> from{}, to{};
    float half = 0.05f;
    int32_t material = 0;
    std::array<int16_t, 8> matrix{};
    bool overridable = false;
};
int32_t AddBox(Model& m, const BoxSpec& box, int32_t matrixChannel, int32_t pass);
// Adds a swap part whose states each show the given geometries (one sub-node per state).
void AddPart(Model& m, const std::string& name, const std::vector<std::pair<std::string, std::vector<int32_t>>>& states);
// Adds a texture part whose states only select textures: each state names its tints (texture names).
void AddTextureSelectPart(Model& m, const std::string& name,
                          const std::vector<std::pair<std::string, std::vector<std::string>>>& states);

// Moves the geometry of every sub-node of the named parts out of the model into a geometry file: each
// such sub-node's own channels (those of its geometries but the shared matrix channel) become streamed
// channels (data word 0xDEADBEEF, their offset in the sub-node's block in the fifth word), the sub-node
// table gets one entry per sub-node (file offset, size, channels; empty for a sub-node that stays in
// the model) and the blocks follow each other in the returned file, each at a multiple of 32 bytes and
// with its channels at multiples of `alignment`.
Bytes StreamSubNodes(Model& m, const std::vector<std::string>& parts, uint32_t alignment = 16);

// The skins of our own.
Skin GolferSkin();
// The created golfer's body (models 23 and 24; gender 0 male, 1 female): the golfer's body with the
// catalogue's swappable parts - "hat" (none, cap, visor, sunhat, flatcap, cap1850), "hair" (short, long,
// crew), "torso" (polo, sweater, blouse), "feet" (spikes, saddle), "GloveR"/"GloveL" (GloveOff, GloveOn),
// "PocketGlove" (none, PktGlove) and "clubhead" (driver1 ... putter1850, held at the right hand); the
// skin's parts that carry items are streamed (`csd` receives the geometry file).
Skin CreatedGolferSkin(int32_t gender, Bytes* csd);
// The swappable parts streamed from the created golfer's geometry file.
const std::vector<std::string>& CreatedGolferStreamedParts();
Skin ClubSkin(int32_t club);  // 0 to 5
Skin FlagSkin();

// The golfer's textures, made by code: a 32 x 32 CMPR texture for each texture name its materials and
// texture states use ("skin", "shirt", "stripe", "trousers", "hair", "glove"), flat colours with a
// pattern each, as a texture-info block (little-endian records whose level offsets are positions in the
// data file) and the ".fxg" data file with their texels. A golfer's character takes the block as its
// body set's texture information and its data file as "data\Char\CharStrm\CharTex\NNalltex.fxg".
struct TextureSet {
    std::vector<uint8_t> info;
    std::vector<uint8_t> data;
    std::vector<uint8_t> block;  // the same textures as a texture-group block (the data of a 'txfc' chunk)
};
TextureSet GolferTextures();

}  // namespace skinw
