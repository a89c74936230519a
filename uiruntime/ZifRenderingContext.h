// The movie matrix and colour transform, and the rendering context that carries their current values and
// two 16-deep stacks while a display list is drawn.
#pragma once

#include <cstdint>

// A 2-D affine map: x' = a x + c y + tx, y' = b x + d y + ty.
struct ZifMatrix {
    float a, b, c, d, tx, ty;
};
static_assert(sizeof(ZifMatrix) == 24);

// Alpha-first colour transform: multipliers alpha, red, green, blue, then offsets in the same order.
struct ZifCXForm {
    float mulA, mulR, mulG, mulB;
    float addA, addR, addG, addB;
};
static_assert(sizeof(ZifCXForm) == 32);

struct ZifRect {
    float left, top, right, bottom;
};

extern ZifMatrix gIdentityMatrix;
extern ZifCXForm gIdentityCXForm;

struct ZifRenderingContext {
    ZifCXForm cxform;
    ZifMatrix matrix;
    ZifCXForm cxformStack[16];
    ZifMatrix matrixStack[16];
    int32_t cxformCount;
    int32_t matrixCount;

    // Identity transform and matrix, both stacks empty.
    ZifRenderingContext();
    // out = a x b for the point mapping: out applies b first, then a. out may be a or b.
    static void multMatrix(const ZifMatrix& a, const ZifMatrix& b, ZifMatrix& out);
    // Grows the rect to hold the four corners of a box {x0, y0, x1, y1} mapped by the current matrix.
    void expandBoundingRect(ZifRect& rect, const float box[4]) const;
};
static_assert(sizeof(ZifRenderingContext) == 960);
