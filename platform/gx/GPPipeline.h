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

// Transform unit (Transform.cpp): the transform registers decoded once per change.
struct XfLight {
    float color[4];
    float cosAtt[3], distAtt[3];
    float pos[3], dir[3];
};

struct XfChanCtrl {
    bool matVtx, ambVtx, enable, attn, spot;
    uint32_t diffuse;
    uint32_t lights;
};

struct XfSetup {
    uint64_t serial = ~0ull;  // State::xfSerial it was decoded from
    float proj[6];
    bool ortho;
    uint32_t numChans, numTexGens;
    XfChanCtrl chan[4];
    float amb[2][4], mat[2][4];
    XfLight light[8];
    uint32_t texGen[8], postGen[8];
    struct Gen {
        bool stq, abc1;
        uint32_t type, row;
    } gen[8];  // texGen decoded
    bool dualTex;
    bool lit;  // some channel in use lights its colour or alpha: only then are normals transformed
    // No lighting, and every texture coordinate in use made by a matrix from a vertex attribute:
    // TransformVertices then takes its short path.
    bool plain;
};

// The words of matrix memory a vertex's transform can read: position and texture matrices (an index
// of 63 reaches eight words past the 256), normal matrices, and post-transform matrices.
constexpr uint32_t kXfMatrixWords = 0x608;
// Copies those words of the processor's memory into `out` (kXfMatrixWords long, at the same offsets).
void CopyXfMatrices(uint32_t* out);

const XfSetup& PrepareTransform();  // picks up register changes before a primitive
// Transforms a vertex with the decoded registers X and the matrix memory xf (the processor's own or a
// copy made by CopyXfMatrices).
void TransformVertex(const XfSetup& X, const uint32_t* xf, const InVertex& in, OutVertex& out);
struct VertexLoader;
// Loads the n vertices at p (advanced past them) with loader L and transforms them into out[0, n):
// the same values as LoadVertex and TransformVertex one vertex after another.
void TransformVertices(const XfSetup& X, const uint32_t* xf, const VertexLoader& L, const uint8_t*& p, uint32_t n,
                       OutVertex* out);

// Vertex loading (Vertex.cpp): how a vertex of the current format is laid out, decoded once per
// change of the format registers.
using VecReader = void (*)(const uint8_t* p, float scale, float* out);

struct AttrFmt {
    uint8_t kind;    // 0 absent, 1 direct, 2 8-bit index, 3 16-bit index
    uint8_t count;   // components
    uint8_t type;    // component type
    uint8_t frac;
    uint8_t size;    // bytes of the element data
    VecReader read;  // chosen once per format: the reader for this type and count
    float scale;
};

struct VertexLoader {
    uint64_t serial = ~0ull;
    uint32_t fmt = 0;
    uint32_t vertexSize = 0;
    uint8_t mtxIdx[9];  // position and texture matrix index present
    AttrFmt pos, nrm, col[2], tex[8];
    bool nbt, nrmIndex3;
    uint8_t numTex, texPresent[8];  // the texture coordinates the format carries, in order
    bool anyIndexed;                // some attribute is read from an array
    // A recorded form (see RecordVertices) starts each vertex with a mask of the array elements that
    // could not be read, which then stay zero.
    bool missMask;
    uint32_t defPn, defTex[8];      // matrix rows of vertices that carry no index
};

// Loads one vertex at p (advanced past it) into iv.
void LoadVertex(const VertexLoader& L, const uint8_t*& p, InVertex& iv);

// A run of loaded vertices stored attribute by attribute, each component an array over the vertices,
// so that the transform works on many vertices at once. Lanes from the run's length up to the next
// multiple of 16 hold zeros (matrix rows 0), so vector loops may run over them.
struct VertexBatch {
    static constexpr uint32_t kMax = 64;
    alignas(64) float pos[3][kMax];
    alignas(64) float nrm[9][kMax];       // normal, binormal, tangent
    alignas(64) float tex[8][2][kMax];
    // Colour channels as (r << 24 | g << 16 | b << 8 | a); all ones where the format has no colour.
    alignas(64) uint32_t col[2][kMax];
    alignas(64) uint8_t pnMtx[kMax];      // only when the format carries the index
    alignas(64) uint8_t texMtx[8][kMax];  // likewise
};
// What a batch's reader must fill besides positions and matrix indices (other attributes are skipped
// where the format carries them directly, and left as they are otherwise).
constexpr uint32_t kBatchNrm = 1u << 0, kBatchCol0 = 1u << 1, kBatchTex0 = 1u << 3;
// Loads n (at most VertexBatch::kMax) vertices at p (advanced past them) into b: the same values as
// LoadVertex one vertex after another for the attributes in `need`.
void LoadVertices(const VertexLoader& L, const uint8_t*& p, uint32_t n, uint32_t need, VertexBatch& b);

// Rasteriser (Raster.cpp).
void PrepareRaster();        // picks up register changes before a primitive
// Draws a primitive (its command's upper five bits) of n transformed vertices on this thread.
void DrawPrimitive(uint32_t prim, const OutVertex* v, uint32_t n);
// With raster threads, a primitive is handed over untransformed: the vertices, in the recorded form of
// loader R (every attribute direct), are written to the returned room of `bytes` bytes; the raster
// threads load, transform, clip and set it up with the registers as they are now.
uint8_t* RecordPrimitive(uint32_t prim, uint32_t n, uint32_t bytes, const VertexLoader& R);
// Waits until every primitive handed to the rasteriser is in the embedded frame buffer. Called before
// anything reads or writes the buffer other than the rasteriser, and before decoded textures that
// queued primitives may still sample are freed.
void RasterFlush();
// Hands what is recorded to the raster threads without waiting for it to be drawn (a no-op with one
// thread, which draws as it goes). The draw-done token calls it: everything a queued primitive reads
// was copied when it was recorded, and everything that reads the frame buffer flushes first, so a
// game that sets the token without waiting for it carries on while the frame is drawn.
void RasterHandOver();
// True while primitives handed to the raster threads may not yet be drawn.
bool RasterPending();
// Frees decoded texture levels that were replaced while queued primitives could still sample them;
// called by RasterFlush once nothing is pending.
void ReleaseRetiredTextures();
// Host threads that draw (0: the default; 1: draw on the thread that runs the processor).
void SetRasterThreads(unsigned n);
unsigned RasterThreads();
// True while the plain reference paths are chosen over the specialised ones (GXHost_SetReferencePath).
extern bool gReferencePath;
// True when the host runs AVX2 and the environment does not say KORVO_GX_SIMD=sse2: the eight-wide
// span loops are then chosen (once, at start-up) over the four-wide ones.
bool HostAvx2();
// True when the host runs AVX-512 (foundation and byte/word instructions) and the environment says
// neither KORVO_GX_SIMD=sse2 nor KORVO_GX_SIMD=avx2: the busiest span loops then run sixteen pixels at a
// time.
bool HostAvx512();

}  // namespace gp
