// The skin instance: loading a skin image from memory (checked against its length), relocation and
// conversion of both headers and every section, copying an instance from a template, queries and
// iterators over the model image, the per-skin render buffers and the channel overrides.
#pragma once

#include <cstdint>

#include "character/SkinFormat.h"

struct TSkeleton;
class TMorphState;

// Override channel list: one data pointer per overridable channel slot (null: the channel's own data).
struct HWOverrideChannelListT {
    ptr32<HWDataHeaderT> image;
    int32_t count;
    ptr32<ptr32<uint8_t>> slots;  // the slots follow these three words
};
static_assert(sizeof(HWOverrideChannelListT) == 12);

// Override buffer: a 16-byte head and the data after it.
struct HWOverrideBufferT {
    uint32_t size;
    uint32_t used;
    ptr32<uint8_t> data;
    uint32_t pad;
};
static_assert(sizeof(HWOverrideBufferT) == 16);

// The morph weights of a skin: target count, weights and a changed-target bit array per render buffer
// index.
struct TSkinMorphWeights {
    int32_t count;
    ptr32<float> weights;
    ptr32<uint32_t> changed[2];
};
static_assert(sizeof(TSkinMorphWeights) == 16);

// Part-state and texture-state buffer pairs: (state, sub-state) or (state, variant).
struct SkinPart_StatePair {
    int32_t state;
    int32_t sub;
};
enum SkinPart_StateBufferE : int32_t { kStateBufferDrawn = 0, kStateBuffer1 = 1, kStateBufferLoad = 2, kStateBufferAll = 3 };
constexpr int32_t kSkinStateBuffers = 4;

// Skin flags.
constexpr uint32_t kSkinRebuildUsed = 0x1u;
constexpr uint32_t kSkinBuffersAllocated = 0x2u;
constexpr uint32_t kSkinInPlace = 0x4u;

struct TSkin {
    ptr32<TSKNHeaderS> header;
    uint32_t unused;
    int32_t state[30];  // the first 24 are -1 after a load
    TSKNPoseRecord pose[kSkinMaxBones];
    uint8_t footFlag;
    float footPoints[4][4];
    ptr32<float[4][4]> invPose;
    ptr32<float[4][4]> matrices;
    ptr32<HWOverrideBufferT> matrixBuffer[2];
    ptr32<HWOverrideBufferT> morphBuffer[2];
    ptr32<HWOverrideChannelListT> channelList[2];
    uint8_t refresh[2];
    uint8_t pad[2];
    ptr32<SkinPart_StatePair> partStates[kSkinStateBuffers];
    ptr32<SkinPart_StatePair> textureStates[kSkinStateBuffers];
    ptr32<TSkinMorphWeights> morph;
    ptr32<uint32_t> usedMatrices;
    ptr32<uint32_t> usedChannels;
    uint32_t flags;
    float values[2];
    ptr32<uint8_t> extra;
};
static_assert(sizeof(TSkin) == 5732);

// The model image of a skin, or null.
inline HWDataHeaderT* SKN_Model(const TSkin* skin) {
    return (skin && skin->header) ? skin->header->model.get() : nullptr;
}

// Game memory for skins: memory class `cls`, `alignment`, allocation flag `flag` (placement); null
// when there is no room. SKN_Free takes null.
void* SKN_Alloc(uint32_t size, int32_t alignment, int32_t cls = 1, int32_t flag = 0);
void SKN_Free(void* block);

// Loads a skin from `size` bytes at `data`. The stored headers are converted in place (and marked so
// that a second load from the same bytes finds them converted); the sections are converted in the
// skin's own copies unless `inPlace` (then the bytes, which must lie in game memory, are used where they
// lie). Null, with a diagnostic, for bytes that do not hold a consistent skin: sections, channel data
// or list ranges outside the data, more than 170 bones, fewer matrices than bones, a weight group
// outside 1 to 3 entries, an entry, vertex matrix index or index value past its array, a binding naming
// no channel or whose array lies over the binding records. A wrong major version loads an empty skin; a
// wrong image version an empty model.
TSkin* SKN_LoadFromMem(char* data, uint32_t size, int32_t flag, int32_t inPlace);
// Gives back everything a loaded or copied skin holds (render buffers, morph weights, state buffers,
// material bindings, its copies of the header and image unless loaded in place) and the skin.
void SKN_Release(TSkin* skin);

// Installs the data of a streamed channel that has arrived (`length` bytes at `data`, in game memory,
// in the skin's stored order) in place of its not-arrived marker: the data is converted to host order
// and checked like loaded data (its length, the vertices' matrix indices, the index values of every
// geometry using it). False, with a diagnostic and the marker left, for data that fails, a channel that
// does not wait for data, or no such channel.
bool SKN_StreamedChannelArrived(TSkin* skin, int32_t channel, uint8_t* data, uint32_t length);

void SKN_Relocate(TSKNHeaderS* header);
void SKN_Relocate2(TSKNHeaderS* header, int32_t relocate);
void SKN_SwapModelData(HWDataHeaderT* image);
void HWModelRelocate(HWDataHeaderT* image, int32_t deep);
void HWModelDelocate(HWDataHeaderT* image);
int32_t HWModelGetDefaultAlignment(const HWDataHeaderT* image);
// The stream channel group at `index`, or null outside the count.
HWStreamChannelGroupT* HWModel_GetStreamChannelGroup(HWDataHeaderT* image, int32_t index);
int32_t HWModel_GetSwapSubNodeIndex(const HWDataHeaderT* image, int32_t part, int32_t state, int32_t subState);
int32_t HWModel_FindSwapPartIndex(const HWDataHeaderT* image, const HashString& name);
// The number of channels of a geometry: the sum of its pass entries' channel counts (1 without a pass
// record), times the batches per pass when the image's alignment bits are 0.
int32_t HWModel_GeomChannelCount(const HWDataHeaderT* image, const HWSGeomT* geom);

// Iterators over the model image.
struct IteratorS {
    uint8_t valid;
    int32_t index;  // the current record's index
    void* current;
    // private walk state
    const HWDataHeaderT* image;
    int32_t kind;
    int32_t outer, outerEnd;  // geometry entries of a sub-node
    int32_t inner, innerEnd;  // channel entries of a geometry
    void Advance();
};
struct HWSIteratorSubnodeInitT {
    const HWDataHeaderT* image;
    int32_t subNode;
};
struct HWSIteratorGeomInitT {
    const HWDataHeaderT* image;
    int32_t geom;
};
void hwsIteratorSubnodeChannelCreate(IteratorS* it, const HWSIteratorSubnodeInitT* init);
void hwsIteratorSubnodeGeomCreate(IteratorS* it, const HWSIteratorSubnodeInitT* init);
void hwsIteratorGeomChannelCreate(IteratorS* it, const HWSIteratorGeomInitT* init);
inline void hwsIteratorDestroy(IteratorS*) {}

void SKN_InitFromSkin(TSkin*& instance, TSkin* templ);
int32_t SKN_AllocRenderBuffers(TSkin* skin, uint8_t ignored);
int32_t SKN_FreeRenderBuffers(TSkin* skin);

// Channel overrides.
HWOverrideChannelListT* HWOverrideAllocChannelList(HWDataHeaderT* image, int32_t slots);
HWOverrideChannelListT* HWOverrideAllocChannelList_Fast(HWDataHeaderT* image, int32_t slots);
void HWOverrideSetForChannel(HWOverrideChannelListT* list, int32_t slot, void* data);
void HWOverrideResetChannelList(HWOverrideChannelListT* list);
void HWOverrideResetChannelListInBuffer(HWOverrideChannelListT* list, const HWOverrideBufferT* buffer);
void HWOverrideFreeChannelList(HWOverrideChannelListT* list);
HWOverrideBufferT* HWOverrideAllocBuffer(HWDataHeaderT* image, uint32_t size);
HWOverrideBufferT* HWOverrideAllocBuffer_Fast(HWDataHeaderT* image, uint32_t size);
void HWOverrideClear(HWOverrideBufferT* buffer);
void HWOverrideFreeBuffer(HWOverrideBufferT* buffer);

// Material bindings: one per material, each naming the material's texture and its UV transform.
void hwsMaterialGetInfo(const HWDataMaterialT* material, HWMaterialS_GC* binding, TX_STextureGroup* group, int32_t flag);
void hwsMaterialBuildList(HWDataHeaderT* image);
void hwsMaterialFreeList(HWDataHeaderT* image);

// Pose, matrices and eye aim.
void SKN_InitDefaultPose(TSkin* skin, TSkeleton* skeleton, int32_t boneOffset, int32_t sharedBones);
void SKN_UpdateMatrices(TSkin* skin, TSkeleton* skeleton, int32_t sourceOffset, int32_t firstBone, int32_t ignored);
void SKN_UpdateChannels(TSkin* skin, int32_t bufferIndex);
void SKN_PointEyesAtTarget(TSkin* skin, TMorphState* state, const float head[4][4], const float* target, float blend);
void sAddSwapSubnodeBits(TSkin* skin, int32_t subNode);
