// Data passed between the processor's stages: loaded vertices, transformed vertices, and the entry
// points of transform, rasterisation and the pixel pipeline.
#pragma once

#include <cstdint>

namespace gp {

struct InVertex {
    uint32_t pnMtx;          // row of the position matrix
    uint32_t texMtx[8];      // rows of the texture matrices
    float pos[3];
    float nrm[9];            // normal, binormal, tangent
    bool hasNrm;
    uint8_t col[2][4];
    bool hasCol[2];
    float tex[8][2];
};

struct OutVertex {
    float clip[4];           // x, y, z, w after projection
    float col[2][4];         // colour channels, 0..255
    float tex[8][3];         // s, t, q
};

// Transform unit (Transform.cpp).
void PrepareTransform();     // picks up register changes before a primitive
void TransformVertex(const InVertex& in, OutVertex& out);

// Rasteriser (Raster.cpp).
void PrepareRaster();        // picks up register changes before a primitive
void DrawTriangle(const OutVertex& a, const OutVertex& b, const OutVertex& c);
void DrawLine(const OutVertex& a, const OutVertex& b);
void DrawPoint(const OutVertex& a);
// Waits until every primitive handed to the rasteriser is in the embedded frame buffer. Called before
// anything reads or writes the buffer other than the rasteriser, and before decoded textures that
// queued primitives may still sample are freed.
void RasterFlush();
// Host threads that draw (0: the default; 1: draw on the thread that runs the processor).
void SetRasterThreads(unsigned n);
unsigned RasterThreads();
// True while the plain reference paths are chosen over the specialised ones (GXHost_SetReferencePath).
extern bool gReferencePath;

}  // namespace gp
