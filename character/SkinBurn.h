// The model burn: bakes a skin's chosen part states, current face and chosen textures into a new,
// compact model image that keeps only the geometry, channels, materials and textures still needed, and
// swappable only the parts and morph targets the caller names; then rebuilds the skin header to match.
#pragma once

#include <cstdint>

#include "character/Skin.h"

struct HWBurnStateT;
using HWBurnTextureCallbackT = void (*)(void* user, HWDataMaterialT* material);

// Bit 100 of a part's 128-bit state mask: the part retains every state.
constexpr int32_t kBurnRetainAllBit = 100;

// One kind of element of the source image: a bit per element retained, the retained count, the
// new-to-old list and the old-to-new map (-1 for a dropped element).
struct HWBurnElementsT {
    int32_t count;
    ptr32<uint32_t> retained;
    int32_t numRetained;
    ptr32<int32_t> newToOld;
    ptr32<int32_t> oldToNew;
};
static_assert(sizeof(HWBurnElementsT) == 20);

struct HWBurnStateT {
    ptr32<HWDataHeaderT> image;
    ptr32<HWOverrideChannelListT> override;
    int32_t numParts;
    ptr32<uint32_t> stateMasks;  // four words a part
    ptr32<int32_t> subStates;    // a part's retained sub-state, -1 for every sub-state
    int32_t numTargets;
    ptr32<uint32_t> baked;       // a word a target: 1 when it is baked into the positions
    HWBurnElementsT channels;
    HWBurnElementsT geoms;
    ptr32<uint32_t> drawnGeoms;  // a bit per geometry: retained as drawn (not only as a target)
    HWBurnElementsT entries;     // channel-index-list entries
    HWBurnElementsT textures;
    int32_t numMaterials;
    ptr32<HWDataMaterialT> materials;  // working copies
    uint32_t callback;  // the texture callback's address (code lies below 4 GiB)
    ptr32<void> user;
    uint32_t reserved;
};
static_assert(sizeof(HWBurnStateT) == 132);

// A list of swap part indices and one of morph targets both end with a negative value. `stateMasks` is
// null or, per position of the part list, null or four words of states to retain. False, with a
// diagnostic, when the skin stays unburned (streamed data still missing, no memory).
bool SkinBurn_BurnModel(TSkin* skin, const int32_t* swappableParts, const uint32_t* const* stateMasks,
                        const int32_t* liveTargets, int32_t retainTextures);

HWBurnStateT* HWBurnBegin(HWDataHeaderT* image);
void HWBurnSetTextureCallback(HWBurnStateT* burn, HWBurnTextureCallbackT callback, void* user);
// Adds a state to retain (a negative state does nothing) and clears the part's retain-all flag; a
// state of 100 or more keeps every state.
void HWBurnPart(HWBurnStateT* burn, int32_t part, int32_t state);
void HWBurnSetCurrentSubState(HWBurnStateT* burn, int32_t part, int32_t subState);
void HWBurnTarget(HWBurnStateT* burn, int32_t target);
void HWBurnSetOverride(HWBurnStateT* burn, HWOverrideChannelListT* list);
// The new model image (relocated, in host order), or null when a retained channel's streamed data has
// not arrived or memory runs out.
HWDataHeaderT* HWBurnEnd(HWBurnStateT* burn, int32_t retainTextures);
void HWBurnFree(HWBurnStateT* burn);

void HWBurnPreserveState(HWBurnStateT* burn, int32_t part, int32_t state);
void HWBurnPreserveSubState(HWBurnStateT* burn, int32_t subNode, bool checkExclusion);
void HWBurnPreserveGeom(HWBurnStateT* burn, int32_t geom);
HWDataHeaderT* HWBurnCreateModel(HWBurnStateT* burn, int32_t retainTextures);
