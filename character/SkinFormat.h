// The skinned-model image: the skin header with its default pose, weight groups and channel bindings,
// and the relocatable model image with its geometry, swap parts, materials, textures and morph data.
//
// Skin data is stored little-endian; every record is converted into host order in place by its
// descriptor table. Offsets are byte offsets from the start of their own header (0 means absent) and
// become 32-bit addresses by relocation, so the records keep their stored sizes.
#pragma once

#include <cstdint>

#include "core/ByteSwap.h"
#include "core/HashString.h"
#include "platform/base/Ptr32.h"

struct TX_STextureGroup;
struct TX_STextureGroupTexture;
struct HWDataHeaderT;

constexpr uint32_t kSkinMajorVersion = 5;
constexpr uint32_t kModelVersion = 10;
constexpr int32_t kSkinMaxBones = 170;
// The data of a streamed channel that has not arrived yet.
constexpr uint32_t kChannelNotArrived = 0xDEADBEEFu;

// Skin header flags.
constexpr uint32_t kSkinRelocated = 0x80000000u;
constexpr uint32_t kSkinSwappedHi = 0x40000000u;
constexpr uint32_t kSkinSwappedLo = 0x2u;
constexpr uint32_t kSkinPoseAbsolute = 0x8000u;

// Model image flags.
constexpr uint32_t kModelRelocated = 0x1u;
constexpr uint32_t kModelDelocatable = 0x2u;
constexpr uint32_t kModelAlignMask = 0x70u;

// Channel flags.
constexpr uint32_t kChanVertex = 0x1u;
constexpr uint32_t kChanIndex = 0x2u;
constexpr uint32_t kChanPosition = 0x10u;
constexpr uint32_t kChanPosition2 = 0x20u;
constexpr uint32_t kChanTexCoord = 0x40u;
constexpr uint32_t kChanOverridable = 0x100000u;
constexpr uint32_t kChanMatrixData = 0x200000u;
constexpr uint32_t kChanMatrix = 0x300000u;  // both bits: a matrix channel
constexpr uint32_t kChanOwned = 0x40000000u;

// Geometry flags.
constexpr uint32_t kGeomMorphed = 0x2u;
// Material flags.
constexpr uint32_t kMatNoTexture = 0x1u;
constexpr uint32_t kMatUVTransform = 0x2u;

struct TSKNPoseRecord {
    float rot[4];
    float trans[4];
};
static_assert(sizeof(TSKNPoseRecord) == 32);

struct TSKNChannelBinding {
    uint32_t channel;
    ptr32<uint32_t> array;
    int16_t count;
    int16_t reserved;
    uint16_t reserved2[2];
};
static_assert(sizeof(TSKNChannelBinding) == 16);

struct TSKNWeightGroup {
    int16_t count;  // 1 to 3
    int16_t index[3];
    float weight[3];
};
static_assert(sizeof(TSKNWeightGroup) == 20);

struct TSKNHeaderS {
    uint32_t major;
    uint32_t minor;
    uint32_t size;
    uint32_t numRecords80;
    uint32_t reserved16;
    uint32_t numBones;
    uint16_t half[4];
    uint32_t words[4];
    uint32_t flags;
    ptr32<TSKNPoseRecord> pose;
    ptr32<uint8_t> record80;
    ptr32<uint8_t> records80;
    uint32_t numBindings;
    ptr32<TSKNChannelBinding> bindings;
    ptr32<HWDataHeaderT> model;
    uint32_t reserved76;
    uint32_t numMatrices;
    ptr32<TSKNWeightGroup> weightGroups;
    uint32_t reserved88[2];
    uint32_t reserved96[56];
};
static_assert(sizeof(TSKNHeaderS) == 320);

struct HWDataMaterialT {
    HashString name;
    uint32_t flags;
    uint32_t w20, w24;
    int16_t s28;
    int16_t numUV;
    int32_t texture;  // -1 none
    uint32_t firstUV;
    float uv[4];      // current UV transform: u scale, v scale, u offset, v offset
    uint32_t w56;
    ptr32<uint8_t> p60;
    uint32_t w64;
    uint8_t b68[4];
};
static_assert(sizeof(HWDataMaterialT) == 72);

struct HWMaterialS_GC {
    ptr32<TX_STextureGroupTexture> texture;
    uint32_t w4;
    ptr32<TX_STextureGroup> group;
    float uv[4];
};
static_assert(sizeof(HWMaterialS_GC) == 28);

struct HWPassRecordT {
    uint32_t numPasses;
    uint16_t a, b;
    ptr32<uint8_t> entries;  // 4 bytes a pass: byte 1 is the signed number of channels of the pass
    ptr32<uint8_t> block;
    uint32_t blockSize;
};
static_assert(sizeof(HWPassRecordT) == 20);

struct HWChannelT {
    ptr32<uint8_t> data;
    uint32_t length;
    uint32_t count;
    uint32_t flags;
    uint32_t w16;
};
static_assert(sizeof(HWChannelT) == 20);

struct HWSGeomT {
    int32_t firstChannel;   // entry of the channel index list
    int32_t firstMaterial;  // entry of the material index list
    int32_t batches;        // batches per pass; of a target geometry, its channel count
    int32_t passRecord;     // -1 none
    int32_t firstTarget;    // first target geometry
    int32_t numTargets;
    int32_t firstWeight;    // first target weight
    uint32_t w28, w32;
    uint32_t flags;
    int32_t firstIndexEntry;
    int32_t indexCountEntry;
};
static_assert(sizeof(HWSGeomT) == 48);

struct HWSwapPartT {
    HashString name;
    int32_t numStates;
    int32_t firstState;
};
static_assert(sizeof(HWSwapPartT) == 24);

struct HWPartStateT {
    HashString name;
    int32_t numSubStates;
    int32_t firstSubNode;
    int32_t numSelectors;
    int32_t firstSelector;
};
static_assert(sizeof(HWPartStateT) == 32);

struct HWSubNodeT {
    int32_t numGeoms;
    int32_t firstGeom;
};
static_assert(sizeof(HWSubNodeT) == 8);

struct HWSelectorT {
    HashString part;
    int32_t subState;
    uint32_t reserved;
};
static_assert(sizeof(HWSelectorT) == 24);

struct HWTexturePartT {
    HashString name;
    int32_t numStates;
    int32_t namesPerState;
    int32_t firstState;
    int32_t firstName;
};
static_assert(sizeof(HWTexturePartT) == 32);

struct HWTextureStateT {
    HashString name;
    int32_t numVariants;
    int32_t firstTexture;
    int32_t uvChoice;  // -1 none
    uint32_t reserved;
};
static_assert(sizeof(HWTextureStateT) == 32);

struct HWTextureT {
    HashString name;
    uint32_t values[9];
    uint32_t last;
};
static_assert(sizeof(HWTextureT) == 56);

struct HWUVTransformT {
    float uv[4];
};
static_assert(sizeof(HWUVTransformT) == 16);

struct HWStreamChannelGroupT {
    uint32_t w0;
    uint32_t streamed;  // 0: the group has no streamed data
    int32_t numChannels;
    ptr32<int32_t> channels;
};
static_assert(sizeof(HWStreamChannelGroupT) == 16);

struct HWExclusionRangeT {
    int32_t count;
    int32_t first;
};

struct HWDataHeaderT {
    uint32_t version;
    uint32_t minor;
    uint32_t size;
    uint32_t flags;
    int32_t numMaterials;
    ptr32<HWDataMaterialT> materials;
    ptr32<HWMaterialS_GC> bindings;
    int32_t numMaterialIndices;
    ptr32<int32_t> materialIndices;
    int32_t numPasses;
    ptr32<HWPassRecordT> passes;
    int32_t numChannels;
    int32_t numOverridable;
    ptr32<HWChannelT> channels;
    int32_t numChannelIndices;
    ptr32<int32_t> channelIndices;
    int32_t numGeoms;
    ptr32<HWSGeomT> geoms;
    int32_t numParts;
    ptr32<HWSwapPartT> parts;
    int32_t numStates;
    ptr32<HWPartStateT> states;
    int32_t numSubNodes;
    ptr32<HWSubNodeT> subNodes;
    int32_t numSelectors;
    ptr32<HWSelectorT> selectors;
    int32_t numGeomIndices;
    ptr32<int32_t> geomIndices;
    int32_t numTexParts;
    ptr32<HWTexturePartT> texParts;
    int32_t numTexStates;
    ptr32<HWTextureStateT> texStates;
    int32_t numTexNames;
    ptr32<HashString> texNames;
    int32_t numTextures;
    ptr32<HWTextureT> textures;
    int32_t numRecords80;
    ptr32<uint8_t> records80;
    uint32_t reserved152;
    ptr32<uint8_t> relocOnly156;
    int32_t numFirstIndices;
    ptr32<uint16_t> firstIndices;
    int32_t numIndexCounts;
    ptr32<uint16_t> indexCounts;
    float positionScale;
    int32_t numUV;
    ptr32<HWUVTransformT> uvTransforms;
    int32_t numExclusionRanges;
    ptr32<HWExclusionRangeT> exclusionRanges;
    int32_t numExclusions;
    ptr32<int32_t> exclusions;
    ptr32<uint32_t> exclusionBits;
    ptr32<HWStreamChannelGroupT> streamGroups;
    uint32_t reserved212[19];
};
static_assert(sizeof(HWDataHeaderT) == 288);

// Byte offsets of the header fields that hold section offsets, in relocation order.
inline constexpr int32_t kSkinHeaderOffsets[] = {52, 56, 60, 68, 72, 84};
inline constexpr int32_t kModelHeaderOffsets[] = {20,  24,  32,  40,  52,  60,  68,  76,  84,  92,  100, 108, 116,
                                                  124, 132, 148, 156, 140, 164, 172, 184, 192, 200, 204, 208};
