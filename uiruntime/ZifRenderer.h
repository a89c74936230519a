// The renderer back end of the movies: rendering units drawn through the primitive manager and the
// display-state cache, depth-buffer masking, the 2-D and 3-D mode switches, the depth clear, the
// fake-widescreen bars and custom controls drawn by their subscribers.
//
// A rendering-unit record (big-endian, used in place): u32 length (with this word), u32 unused, four
// colour bytes RGBA, six f32 texture-matrix terms (u = m0 x + m1 y + m2, v = m3 x + m4 y + m5), s32 texture
// id, u32 texture reference (0 none), then the shape stream of s16 values: groups of a count n and its
// coordinates, unsigned 1/16 units for a negative n, signed 1/32 for a positive one; 0 ends the stream,
// |n| = 2 is a rectangle (x0, y0, x1, y1), any other |n| that many (x, y) vertices. Each group is one
// triangle strip; a group of more than 32 vertices is drawn as strips of 32 overlapping by two.
#pragma once

#include <cstdint>

#include "uiruntime/ZIF.h"

struct ZifCIH;

namespace ZIF {
// -2 before the first mask operation.
extern int32_t gLastMaskOperation;
extern uint8_t gIsMasking;
// Custom controls the screen framework draws itself: six entries of five words, the first an instance's
// address.
extern uint32_t gCustomRenderCache[6][5];
// The entry the next new instance takes (0 to 5), and the instance being drawn (set before each call).
extern int32_t gCustomRenderCacheIndex;
extern uint32_t gCustomRenderCacheTemp;
extern ZifCIH* gCurrentFirstChild;
}  // namespace ZIF

constexpr int32_t kZifRecordHeaderBytes = 44;
constexpr int32_t kZifMaxStripVertices = 32;

void ZifSetRendererTo3dMode(bool clearDepth);
void ZifSetRendererTo2dMode();
void ZifClearFrameBufferZ(float depth);
void ZifRenderForFakeWide();
// Applies a mask operation (0 draw, 1 write a mask, -1 end a mask, other: draw unchanged); true when the
// caller is to draw.
bool ZIF_MaskingOperation(ZifMaskRenderOperation op);
// Host slot 28.
void ZifDrawRenderingUnit(ZifRUFile_t* unit, ZifMaskRenderOperation op);
// colours, when given, are four floats a vertex handed over with each group's vertices.
void ZifDrawRenderingUnitColor(ZifRUFile_t* unit, ZifMaskRenderOperation op, const float (*colours)[4]);
// The two-corner rectangle form of the primitive manager.
void ZifCreate2DRect(float (*positions)[4], float (*uvs)[4], float x0, float y0, float x1, float y1, float depth);
// The first group of the unit's first record as a screen rectangle: a = x0', b = y1', c = x1', d = y0'.
// Zeros for a null unit or a record of fewer than four coordinates.
void Zif_GetRectFromRenderingUnit(ZifRUFile_t* unit, float* a, float* b, float* c, float* d);
// Host slot 29.
void zifCustomControlRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters);
