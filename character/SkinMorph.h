// Morph targets: sparse position and normal offsets blended into the positions of a skin's morphed
// geometry in 16.16 fixed point, the per-skin weights, and the face weights of the eyes and brows.
#pragma once

#include <cstdint>

#include "character/Skin.h"

class TMorphState;

constexpr int32_t kMorphMaxVertices = 2048;
constexpr int32_t kMorphMaxTargets = 70;

struct HWMorphAccVertexT {
    int32_t pos[4];  // x, y, z, matrix index; 16.16
    int32_t nrm[4];  // x, y, z, fourth byte; 16.16
};
static_assert(sizeof(HWMorphAccVertexT) == 32);

struct HWMorphTargetSlotT {
    ptr32<HWChannelT> channel;
    float weight;
};

struct HWMorphStateS {
    HWMorphAccVertexT acc[kMorphMaxVertices];
    int32_t numVertices;
    HWMorphTargetSlotT slots[kMorphMaxTargets];
    int32_t numActive;
    ptr32<HWDataHeaderT> model;
    int32_t weightCount;
    ptr32<float> weights;
    ptr32<HWOverrideBufferT> buffer;
    ptr32<HWOverrideChannelListT> list;
    uint32_t reserved[9];
};
static_assert(sizeof(HWMorphStateS) == 66160);

extern HWMorphStateS _State;
extern HWMorphStateS* _pState;

int32_t HWMorphGetNumTargets(const HWDataHeaderT* image);
HWMorphStateS* HWMorphBegin();
void HWMorphEnd(HWMorphStateS* state);
void HWMorphBindModel(HWMorphStateS* state, HWDataHeaderT* image);
void HWMorphBindWeights(HWMorphStateS* state, float* weights, int32_t count);
void HWMorphBindChannelList(HWMorphStateS* state, HWOverrideChannelListT* list);
void HWMorphBindOverrideBuffer(HWMorphStateS* state, HWOverrideBufferT* buffer);
// Morphs one geometry's overridable position channels into the bound buffer (a channel of more than
// 2,048 vertices is copied unmorphed; targets past the 70th are not applied; a target entry naming a
// vertex outside its base channel is skipped).
void HWMorphGeom(HWMorphStateS* state, int32_t geom);
int32_t HWMorphBuildActiveTargets(HWMorphStateS* state, const HWSGeomT* geom, int32_t channelNumber);

// Allocates the skin's weights record when its image has targets; false when memory runs out.
bool SkinMorph_Init(TSkin* skin);
uint32_t SkinMorph_CalculateMorphBufferSize(const TSkin* skin, int32_t all);
void SkinMorph_PreRender(TSkin* skin, int32_t bufferIndex);
void SkinMorph_PreRenderPart(TSkin* skin, HWMorphStateS* state, int32_t part, int32_t partState, int32_t subState,
                             int32_t bufferIndex);
// Morphs every morphed geometry with the current weights into a new buffer and list (both null when
// the skin has no targets).
void SkinMorph_Burn(TSkin* skin, HWOverrideBufferT** outBuffer, HWOverrideChannelListT** outList);

// The eye-shape percentages: entries 1 to 4 follow the created player's face settings 17 to 20.
extern float gfEyePercents[6];
extern const int32_t gfEyePercentSettings[6];
extern uint8_t SKN_sUseEyeLidDefaultOverride;
constexpr float EyeLidLowerDefaultValue = 0.6f;
constexpr float EyeLidUpperDefaultValue = 0.5f;
void SKN_UpdateMorphState(TSkin* skin, TMorphState* face);
