// Drawing a model image: every vertex skinned on the processor by its bone or weight-group matrix into a
// ring buffer that the graphics processor reads (positions f32, normals s8, texture coordinates s16,
// all big-endian), then indexed triangle strips with one texture pass per material.
#pragma once

#include <cstdint>

#include "character/Skin.h"

// One vertex-stream block of the render state.
struct HWVertexStreamT {
    uint16_t indexStart, indexCount;
    ptr32<uint8_t> indexData;
    int32_t matrixCount;
    ptr32<uint8_t> matrixData;
    int32_t positionCount;
    ptr32<uint8_t> positionData;
    int32_t texCount;
    ptr32<uint8_t> texData;
    float positionScale;
};
static_assert(sizeof(HWVertexStreamT) == 36);

struct HWRenderStateT {
    ptr32<HWDataHeaderT> model;
    uint32_t words[2];
    ptr32<HWOverrideChannelListT> list;
    HWVertexStreamT blocks[2];
    ptr32<HWVertexStreamT> current, other;
    uint32_t rendering;
};
extern HWRenderStateT _HWState;

// The ring buffer of transformed vertices (its base and size are shared with the hole states).
extern void* sTempRenderBuffer;
extern uint32_t sMaxRenderBufferSize;
extern uint32_t sTempRenderBufferIndex;
extern uint8_t* sCurrentOutputBuffer;
extern uint8_t sInitGeomTempBuffer;
extern uint8_t bTranslucent_Override;  // defined with the hole states
extern int32_t sModelGender;
extern uint8_t sSetSrcAlphaFlag;
extern int32_t sCurrPart, sCurrState, sCurrSubState, sSwapNode, sSubNode;

constexpr uint32_t kRenderBufferSmall = 0x5F000;  // 389,120 bytes
constexpr uint32_t kRenderBufferLarge = 0xBE000;  // 778,240 bytes

void HW_GC_AllocRenderBuffer(int32_t large);
void HW_GC_FreeRenderBuffer();
void HW_GC_SetTranslucentOverride(uint8_t on);
void HWSRenderBegin(int32_t ignored);
void HWSRenderBindModel(HWDataHeaderT* image);
void HWSRenderBindOverrideChannelList(HWOverrideChannelListT* list);
void HWSRenderSetGender(int32_t gender);
void HWSRenderPart(int32_t part, int32_t state, int32_t subState);
void HWSRenderGeom(int32_t geom);
void HWSRenderEnd();

// The ring-buffer block size of `vertices` transformed vertices: 19 bytes each, then padded to the
// next multiple of 32 (a size already a multiple of 32 still grows by 32).
inline uint32_t HWSRenderBlockSize(uint32_t vertices) {
    const uint32_t size = vertices * 19;
    return size + 32 - size % 32;
}
