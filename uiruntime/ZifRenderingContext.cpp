/*
 * Provides the identity constants, the starting state of a rendering context, and the affine
 * arithmetic for combining matrices and growing bounds.
 */
#include "uiruntime/ZifRenderingContext.h"

ZifMatrix gIdentityMatrix = {1, 0, 0, 1, 0, 0};
ZifCXForm gIdentityCXForm = {1, 1, 1, 1, 0, 0, 0, 0};

ZifRenderingContext::ZifRenderingContext()
    : cxform{1, 1, 1, 1, 0, 0, 0, 0}, matrix{1, 0, 0, 1, 0, 0}, cxformStack{}, matrixStack{}, cxformCount(0),
      matrixCount(0) {}

void ZifRenderingContext::multMatrix(const ZifMatrix& a, const ZifMatrix& b, ZifMatrix& out) {
    // b maps p to (b.a x + b.c y + b.tx, b.b x + b.d y + b.ty); a is applied to that.
    ZifMatrix r;
    // With a scaling by 2 and b moving by (3, 0), out.tx is 2 * 3 = 6: the move is scaled too.
    r.a = a.a * b.a + a.c * b.b;
    r.b = a.b * b.a + a.d * b.b;
    r.c = a.a * b.c + a.c * b.d;
    r.d = a.b * b.c + a.d * b.d;
    r.tx = a.a * b.tx + a.c * b.ty + a.tx;
    r.ty = a.b * b.tx + a.d * b.ty + a.ty;
    out = r;
}

// All four corners are mapped because a rotation can make any of them the extreme. The rect never
// shrinks, so the caller must seed it; one starting at zeros would keep the origin inside.
void ZifRenderingContext::expandBoundingRect(ZifRect& rect, const float box[4]) const {
    const float xs[2] = {box[0], box[2]}, ys[2] = {box[1], box[3]};
    for (float x : xs)
        for (float y : ys) {
            const float px = matrix.a * x + matrix.c * y + matrix.tx;
            const float py = matrix.b * x + matrix.d * y + matrix.ty;
            if (px < rect.left) rect.left = px;
            if (px > rect.right) rect.right = px;
            if (py < rect.top) rect.top = py;
            if (py > rect.bottom) rect.bottom = py;
        }
}
