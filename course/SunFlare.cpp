/*
 * Draws the sun, its glow rays, its lens flares and a brightening of the whole view, all weighted
 * by how much of the sun is visible. SF_vInitModule selects the element tables and allocates
 * depth-copy slots per view. SF_vSaveZBufferInformation copies a small depth window around the sun
 * into one slot, and SF_fComputeZBufferCoverage weighs the slot three frames later.
 * SF_vLocalAddSunFlareToDisplayList uses the view's stored screen position and coverage to queue
 * glows, then SF_vAddSaturationPolys draws the brightening fan. They share the current manager
 * record, and the slots rotate with gFrameIndex.
 */
#include "course/SunFlare.h"

#include <cmath>
#include <cstring>
#include <initializer_list>

#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "course/FastParticles.h"
#include "course/Glows.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "graphics/Viewport.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

namespace {

constexpr float kPi = 3.14159265358979f;

constexpr SF_SSunFlareElement E(float r0, float g0, float b0, float a0, float r1, float g1, float b1, float a1,
                                float axis, float size, float size2, float rotation, float unused, uint8_t screen,
                                uint8_t kind) {
    return SF_SSunFlareElement{{r0, g0, b0, a0}, {r1, g1, b1, a1}, axis, size, size2, rotation, unused, screen, kind, {}};
}
// Flare elements: rotation 0 and a round glow.
constexpr SF_SSunFlareElement F(float r0, float g0, float b0, float a0, float r1, float g1, float b1, float a1,
                                float axis, float size, float size2, uint8_t screen) {
    return E(r0, g0, b0, a0, r1, g1, b1, a1, axis, size, size2, 0.0f, 0.0f, screen, 3);
}
// A ray fades from transparent at its full size to alpha 0.04 at size 0; its rotation is added to
// the sun's angle on screen.
constexpr SF_SSunFlareElement Ray(float size, float rotation) {
    return E(0, 0, 0, 0, 1, 1, 1, 0.04f, -1, size, 0, rotation, 2.0f, 0, 5);
}

// Each row is a ring running from Colour0 at the first size to Colour1 at the second. Neighbouring
// rows join up, as 0.5 to 0.48 and then 0.48 to 0.46 do. The axis value scales the sun's offset
// from the view centre: 0 is the centre, and opposite signs lie on opposite sides of it. The first
// seven rows are placed at depth; the others have the screen flag.
constexpr SF_SSunFlareElement kFlares[44] = {
    F(0, 0, 0, 0, 1, 1, 1, 0.02f, -1, 0.5f, 0.48f, 0),
    F(1, 1, 1, 0.02f, 0.5f, 0.5f, 1, 0.04f, -1, 0.48f, 0.46f, 0),
    F(0.5f, 0.5f, 1, 0.02f, 1, 0.5f, 0.5f, 0.04f, -1, 0.46f, 0.44f, 0),
    F(1, 0.5f, 0.5f, 0.02f, 0, 0, 0, 0, -1, 0.44f, 0.42f, 0),
    F(1, 0.5f, 0.5f, 0, 1, 0.5f, 0.5f, 0.14f, -1, 0.22f, 0.19f, 0),
    F(1, 0.5f, 0.5f, 0.14f, 1, 0, 0.5f, 0.14f, -1, 0.19f, 0.17f, 0),
    F(1, 0, 0.5f, 0.14f, 1, 0, 0.5f, 0, -1, 0.17f, 0.16f, 0),
    F(1, 0.8f, 0, 0, 1, 0.8f, 0, 0.1f, 1, 0.4f, 0.37f, 1),
    F(1, 0.8f, 0, 0.1f, 0, 1, 1, 0.1f, 1, 0.37f, 0.35f, 1),
    F(0, 1, 1, 0.1f, 0, 1, 1, 0, 1, 0.35f, 0.32f, 1),
    F(1, 1, 0, 0, 1, 1, 0, 0.12f, 0.8f, 0.2f, 0.19f, 1),
    F(1, 1, 0, 0.12f, 1, 1, 0, 0.08f, 0.8f, 0.19f, 0.18f, 1),
    F(1, 1, 0, 0.08f, 1, 1, 0, 0, 0.8f, 0.18f, 0, 1),
    F(1, 0.7f, 0, 0, 1, 0.7f, 0, 0.2f, 0.5f, 0.15f, 0.14f, 1),
    F(1, 0.7f, 0, 0.2f, 1, 0.7f, 0, 0.12f, 0.5f, 0.14f, 0.13f, 1),
    F(1, 0.7f, 0, 0.12f, 1, 0.7f, 0, 0, 0.5f, 0.13f, 0, 1),
    F(1, 0.8f, 0, 0, 1, 0.8f, 0, 0.3f, 0.45f, 0.1f, 0.09f, 1),
    F(1, 0.8f, 0, 0.3f, 1, 0.8f, 0, 0.38f, 0.45f, 0.09f, 0.08f, 1),
    F(1, 0.8f, 0, 0.38f, 1, 0.8f, 0, 0.3f, 0.45f, 0.08f, 0, 1),
    F(1, 0.8f, 0, 0, 1, 0.8f, 0, 0.2f, 0.49f, 0.05f, 0.04f, 1),
    F(1, 0.8f, 0, 0.2f, 1, 0.8f, 0, 0.18f, 0.49f, 0.04f, 0.03f, 1),
    F(1, 0.8f, 0, 0.18f, 1, 0.8f, 0, 0.17f, 0.49f, 0.03f, 0, 1),
    F(0.5f, 1, 1, 0, 0.5f, 1, 1, 0.2f, 0.62f, 0.07f, 0.06f, 1),
    F(0.5f, 1, 1, 0.2f, 0.5f, 1, 1, 0.18f, 0.62f, 0.06f, 0.05f, 1),
    F(0.5f, 1, 1, 0.18f, 0.5f, 1, 1, 0.17f, 0.62f, 0.05f, 0, 1),
    F(0.5f, 1, 1, 0, 0.5f, 1, 1, 0.3f, 0.64f, 0.03f, 0.02f, 1),
    F(0.5f, 1, 1, 0.3f, 0.5f, 1, 1, 0.28f, 0.64f, 0.02f, 0.01f, 1),
    F(0.5f, 1, 1, 0.28f, 0.5f, 1, 1, 0.25f, 0.64f, 0.01f, 0, 1),
    F(1, 1, 0, 0, 1, 1, 1, 0.5f, 0.3f, 0.02f, 0.01f, 1),
    F(1, 1, 1, 0.5f, 1, 1, 1, 0.5f, 0.3f, 0.01f, 0, 1),
    F(1, 1, 0, 0, 1, 1, 1, 0.6f, 0, 0.01f, 0.005f, 1),
    F(1, 1, 1, 0.6f, 1, 1, 1, 0.6f, 0, 0.005f, 0, 1),
    F(1, 0.8f, 0, 0, 1, 0.8f, 0, 0.2f, -0.1f, 0.05f, 0.04f, 1),
    F(1, 0.8f, 0, 0.2f, 1, 0.8f, 0, 0.18f, -0.1f, 0.04f, 0.03f, 1),
    F(1, 0.8f, 0, 0.18f, 1, 0.8f, 0, 0.17f, -0.1f, 0.03f, 0, 1),
    F(0.2f, 0.2f, 1, 0, 0.2f, 0.2f, 1, 0.2f, -0.32f, 0.12f, 0.11f, 1),
    F(0.2f, 0.2f, 1, 0.2f, 0.2f, 0.2f, 1, 0.15f, -0.32f, 0.11f, 0.1f, 1),
    F(0.2f, 0.2f, 1, 0.15f, 0.2f, 0.2f, 1, 0, -0.32f, 0.1f, 0, 1),
    F(0.3f, 0.3f, 1, 0, 0.3f, 0.3f, 1, 0.3f, -0.3f, 0.06f, 0.05f, 1),
    F(0.3f, 0.3f, 1, 0.3f, 0.3f, 0.3f, 1, 0.28f, -0.3f, 0.05f, 0.04f, 1),
    F(0.3f, 0.3f, 1, 0.28f, 0.3f, 0.3f, 1, 0.25f, -0.3f, 0.04f, 0, 1),
    F(0.3f, 0.3f, 1, 0, 0.3f, 0.3f, 1, 0.4f, -0.4f, 0.04f, 0.03f, 1),
    F(0.3f, 0.3f, 1, 0.4f, 0.3f, 0.3f, 1, 0.37f, -0.4f, 0.03f, 0.02f, 1),
    F(0.3f, 0.3f, 1, 0.37f, 0.3f, 0.3f, 1, 0.36f, -0.4f, 0.02f, 0, 1),
};

// Copies the table from row `first` on; the count excludes the unused zeroed tail, so FlareList(7)
// holds 37 elements.
SF_SSunFlareList<45> FlareList(int first) {
    SF_SSunFlareList<45> l{};
    for (int i = first; i < 44; ++i) l.asElements[i - first] = kFlares[i];
    l.iCount = 44 - first;
    return l;
}

// The manager before the glow module starts: flare off, the default sun, tint and list set, so the
// terrain loader always finds a record to fill.
SF_SSunFlareMgr MakeDefault() {
    SF_SSunFlareMgr m{};
    const float sun[4] = {0.0f, 150.0f, -400.0f, 1.0f};
    const float tint[4] = {0.8f, 0.8f, 0.4f, 1.0f};
    std::memcpy(m.SunPosition, sun, sizeof sun);
    std::memcpy(m.Tint, tint, sizeof tint);
    for (int i = 0; i < 4; ++i) m.SunMatrix[i][i] = 1.0f;
    m.iListSet = 1;
    return m;
}
// iNumViews is still 0 here, so the per-view functions return before they reach the null table
// pointers.
SF_SSunFlareMgr sManager = MakeDefault();

// The alignment tag links to the class tag, so one argument carries both.
void* AllocClass1(uint32_t size, int32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

// Puts 23 random bits in the mantissa of a float in [1, 2) and subtracts 1, giving [0, 1). A
// random word of 0x80000000 gives 1.5 and so 0.5.
float RandU() {
    const uint32_t bits = 0x3F800000u | (Misc_RandFunc(RANDOM_COSMETIC) >> 9);
    float f;
    std::memcpy(&f, &bits, 4);
    return f - 1.0f;
}

// Row vector times matrix, with the translation in row 3. `out` must not overlap `p`, because all
// of `p` is read again for each component.
void Transform(const float m[4][4], const float* p, float* out) {
    for (int j = 0; j < 4; ++j) out[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + p[3] * m[3][j];
}

void AddGlow(const float* world, const float* c0, const float* c1, float size, float size2, float rotation,
             uint8_t screen, uint8_t kind) {
    TGlowDefS g{};
    std::memcpy(g.Position, world, sizeof g.Position);
    g.uiColour0 = SF_uiPackColour(c0);
    g.uiColour1 = SF_uiPackColour(c1);
    g.fScale0 = size;
    g.fScale1 = size2;
    g.fRotation = rotation;
    g.bNoDepth = screen;
    g.ucShape = kind;
    g.ucFlag3 = 0;
    GLW_boAddGlow(&g);  // dropped beyond the frame's 160
}

// Maps a 0..1 position of the view to frame-buffer pixels (rows run down while the view's y runs up).
void ToPixels(const RC_SRenderCtx* ctx, float x, float y, float* px, float* py) {
    const VM_SViewport* vp = ctx ? ctx->spViewport : nullptr;
    const FB_SFrameBuffer* fb = ctx ? ctx->spFrameBuffer : nullptr;
    float vx = vp ? vp->fX + x * vp->fWidth : x;
    float vy = vp ? vp->fY + (1.0f - y) * vp->fHeight : 1.0f - y;
    *px = fb ? fb->fX + vx * fb->fWidth : vx * 512.0f;
    *py = fb ? fb->fY + vy * fb->fHeight : vy * 496.0f;
    // The negated test also catches NaN. Whatever is out of range, even on the negative side,
    // becomes 500000, which converts to an integer without overflow and leaves an empty sampling
    // window.
    for (float* v : {px, py})
        if (!(*v >= -500000.0f && *v <= 500000.0f)) *v = 500000.0f;
}

// One axis of the sampling window: size n from `centre - half`, inside [lo, hi) of a frame of `limit`.
void Window(int32_t start, int32_t n, int32_t lo, int32_t hi, int32_t limit, int32_t lastOrigin, int32_t* origin,
            int32_t* first, int32_t* count, int32_t* offset) {
    *first = 0;
    *count = n;
    // The origin is rounded down to a multiple of 4, so a start of 101 gives origin 100 and offset
    // 1. The offset is then at most 3, and 3 + 8 samples still fit the 12-pixel copy.
    int32_t from = start;
    if (start < lo) {
        *first = lo - start;
        *count = n - *first;
        // A start of -2 with lo 0 skips the first two samples: first is 2, count 6 and offset 0.
        // Keeping `first` lets the remaining samples use their own weights.
        from = lo;
        *origin = lo & ~3;
    } else if (start + n >= limit) {
        *origin = lastOrigin;
    } else {
        *origin = start & ~3;
    }
    // Cuts the samples beyond the view. With start 506, size 8 and both limits 512, the origin is
    // 500, the offset 6 and the count 6. A window wholly outside gets a count of 0 or less.
    if (start + n > hi) *count -= start + n - hi;
    *offset = from - *origin;
}

}  // namespace

// Indexed by the manager's iListSet. The largest fSize in a list also sets how far outside the
// view the sun may go before drawing stops.
const SF_SSunFlareList<2> SF_spSunFlareListsForSun_g[3] = {
    {{E(0, 0, 0, 0, 1, 1, 1, 0.2f, -1, 0.4f, 0, 0, 0, 0, 3)}, 1},
    {{E(0, 0, 0, 0, 1, 1, 1, 0.2f, -1, 0.4f, 0, 0, 0, 0, 3)}, 1},
    {{E(0, 0, 0, 0, 1, 1, 1, 0.3f, -1, 0.4f, 0, 0, 0, 0, 3)}, 1},
};

const SF_SSunFlareList<6> SF_spSunFlareListsForGlows_g[3] = {
    {{E(0, 0, 0, 0, 1, 1, 1, 0.1f, -1, 0.8f, 0, 0, 0, 0, 3), Ray(0.8f, 0), Ray(0.6f, kPi / 4), Ray(0.4f, kPi / 8),
      Ray(0.3f, 3 * kPi / 8)},
     5},
    {{E(0, 0, 0, 0, 1, 1, 1, 0.1f, -1, 0.5f, 0, 0, 0, 0, 3), Ray(0.4f, 0), Ray(0.3f, kPi / 4), Ray(0.2f, kPi / 8),
      Ray(0.1f, 3 * kPi / 8)},
     5},
    {{E(0, 0, 0, 0, 1, 1, 1, 0.1f, -1, 0.5f, 0, 0, 0, 0, 3)}, 1},
};

// The third set starts at row 7 and so leaves out the seven rings placed at depth.
const SF_SSunFlareList<45> SF_spSunFlareListsForFlares_g[3] = {FlareList(0), FlareList(0), FlareList(7)};

// Weights for the 6 rows by 8 columns sampled around the sun, heaviest in the middle. They add up
// to 88, so one centre sample is worth 4/88 of full coverage.
const float SF_fpZBufferVerticesWeight_s[6][8] = {
    {1, 1, 1, 1, 1, 1, 1, 1}, {1, 2, 2, 3, 3, 2, 2, 1}, {1, 2, 3, 4, 4, 3, 2, 1},
    {1, 2, 3, 4, 4, 3, 2, 1}, {1, 2, 2, 3, 3, 2, 2, 1}, {1, 1, 1, 1, 1, 1, 1, 1},
};

// Pairs of a current value and its step. SF_vAddSaturationPolys moves the values on each call,
// which makes the fan's rim shimmer, so the table can't be const.
float SF_fpSaturationAlphaAmplitudes_s[11][2] = {
    {0.0f, 0.0025f}, {0.1f, 0.0035f}, {0.2f, 0.0015f}, {0.3f, 0.0005f}, {0.4f, 0.001f}, {0.5f, 0.0045f},
    {0.6f, 0.005f},  {0.7f, 0.0005f}, {0.8f, 0.002f},  {0.9f, 0.003f},  {1.0f, 0.0005f},
};

float gSunFlareTunerIntensity = 1.0f;
float gSunBloomTunerIntensity = 1.0f;

SF_SSunFlareMgr* SF_spCurrentSunFlareMgr_g = &sManager;

// Packs red in the lowest byte, then green and blue. Alpha keeps seven bits and is shifted by 25,
// which doubles it in the top byte: 0.04 gives 10 and is stored as 20.
uint32_t SF_uiPackColour(const float* c) {
    auto byte = [](float v) {
        if (v > 1.0f) v = 1.0f;
        const int32_t b = F2I32(v * 255.0f);
        return uint32_t(b < 0 ? 0 : b);
    };
    return byte(c[0]) | byte(c[1]) << 8 | byte(c[2]) << 16 | (byte(c[3]) & 0x7Fu) << 25;
}

void SF_vInitModule(int32_t views) {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    // Frees the buffers of an earlier start before the memset wipes their pointers. The memset
    // also discards whatever was already in the record, so the defaults are set again below.
    SF_vCloseModule();
    std::memset(m, 0, sizeof *m);
    float sum = 0.0f;
    for (const auto& row : SF_fpZBufferVerticesWeight_s)
        for (float w : row) sum += w;
    // Normalises the weighted sum so that a window with every sample clear gives 1.
    m->fCoverageScale = 1.0f / sum;
    m->fBrightness = 1.0f;
    m->spSunLists = SF_spSunFlareListsForSun_g;
    m->spGlowLists = SF_spSunFlareListsForGlows_g;
    m->spFlareLists = SF_spSunFlareListsForFlares_g;
    // The tables hold three sets: set 3 records no sun size.
    for (int s = 0; s < 3; ++s) {
        float largest = 0.0f;
        for (int i = 0; i < m->spSunLists[s].iCount; ++i) largest = std::fmax(largest, m->spSunLists[s].asElements[i].fSize);
        m->afLargestSunSize[s] = largest;
    }
    SF_vBuildSaturationPolys();
    m->iNumViews = views < 0 ? 0 : views > 2 ? 2 : views;
    for (int32_t v = 0; v < m->iNumViews; ++v) {
        SF_SSunFlareViewportInfo& info = m->asViews[v];
        std::memset(&info, 0, sizeof info);
        info.iCopySize = SF_COPY_SIZE;
        // One block serves four slots, and the 32-byte alignment is what GXCopyTex and the cache
        // flush need. If the allocation fails the slot pointers stay null, so no depth is copied
        // and the coverage is 0.
        info.pCopyBuffer = static_cast<uint8_t*>(AllocClass1(4 * SF_COPY_SIZE, 32));
        if (info.pCopyBuffer) {
            std::memset(info.pCopyBuffer, 0, 4 * SF_COPY_SIZE);
            for (int s = 0; s < 4; ++s) info.asSlots[s].pCopy = info.pCopyBuffer + s * SF_COPY_SIZE;
        }
        info.bValid = 1;
    }
    m->bEnabled = 1;
    m->iListSet = 1;
    const float tint[4] = {0.8f, 0.8f, 0.4f, 1.0f};
    std::memcpy(m->Tint, tint, sizeof tint);
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j) m->SunMatrix[i][j] = i == j ? 1.0f : 0.0f;
    const float sun[4] = {0.0f, 150.0f, -400.0f, 1.0f};
    Transform(m->SunMatrix, sun, m->SunPosition);
}

// Visits every view, not just the first iNumViews, and clears each pointer, so a second call frees
// nothing twice. The slot pointers point into the freed block and must go with it.
void SF_vCloseModule() {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    for (SF_SSunFlareViewportInfo& info : m->asViews) {
        if (info.pCopyBuffer) gGolfAllocator.Free(info.pCopyBuffer, 0);
        info.pCopyBuffer = nullptr;
        for (SF_SDepthSlot& s : info.asSlots) s.pCopy = nullptr;
        info.bValid = 0;
    }
    m->iNumViews = 0;
    m->bEnabled = 0;
}

void SF_vBuildSaturationPolys() {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    // Index 0 is the fan's centre, which SF_vAddSaturationPolys fills in at the sun's position on
    // each call.
    int k = 1;
    auto put = [&](float x, float y) {
        const float v[4] = {x, y, 1.0f, 1.0f};
        std::memcpy(m->FanPositions[k], v, sizeof v);
        std::memset(m->FanColours[k], 0, sizeof m->FanColours[k]);
        ++k;
    };
    // Walks the border of the unit square in steps of 0.1. Each side begins at a corner and stops
    // one step before the next, so the 40 points contain no duplicate.
    for (int j = 0; j < 10; ++j) put(0.1f * float(j), 1.0f);
    for (int j = 0; j < 10; ++j) put(1.0f, 1.0f - 0.1f * float(j));
    for (int j = 0; j < 10; ++j) put(1.0f - 0.1f * float(j), 0.0f);
    for (int j = 0; j < 10; ++j) put(0.0f, 0.1f * float(j));
    // Repeats the first rim point to close the fan.
    std::memcpy(m->FanPositions[41], m->FanPositions[1], sizeof m->FanPositions[41]);
    std::memcpy(m->FanColours[41], m->FanColours[1], sizeof m->FanColours[41]);
    m->iFanVertices = SF_FAN_VERTICES;
}

void SF_vSaveZBufferInformation(int32_t view) {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    if (view < 0 || view >= m->iNumViews) return;  // a view without its copy block queues nothing
    SF_SSunFlareViewportInfo& info = m->asViews[view];
    // A slot written at frame N is read at frame N + 3, since the reader uses gFrameIndex % 4.
    // That leaves the queued copy time to finish, and writer and reader never use the same slot in
    // one frame.
    SF_SDepthSlot& slot = info.asSlots[(gFrameIndex + 3) % 4];
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(view);
    float sx, sy, x0, y0, x1, y1;
    ToPixels(ctx, info.fScreenX, info.fScreenY, &sx, &sy);
    // View y runs up and pixel rows run down, so (0, 1) is the top left corner and (1, 0) the
    // bottom right.
    ToPixels(ctx, 0.0f, 1.0f, &x0, &y0);
    ToPixels(ctx, 1.0f, 0.0f, &x1, &y1);
    const int32_t left = F2I32(x0) < 0 ? 0 : F2I32(x0), top = F2I32(y0) < 0 ? 0 : F2I32(y0);
    const int32_t right = F2I32(x1) > 512 ? 512 : F2I32(x1), bottom = F2I32(y1) > 496 ? 496 : F2I32(y1);
    int32_t ox, oy;
    // The window reaches 4 columns left of the sun and 3 rows above it. 500 and 484 are the last
    // origins at which a 12-pixel copy still fits 512 x 496.
    Window(F2I32(sx) - 4, 8, left, right, 512, 500, &ox, &slot.iFirstColumn, &slot.iWidth, &slot.iXOffset);
    Window(F2I32(sy) - 3, 6, top, bottom, 496, 484, &oy, &slot.iFirstRow, &slot.iHeight, &slot.iYOffset);
    // Scales to the 24-bit range of the depth buffer: an fDepth of 0.25 gives 12582912. At the top
    // of the range the threshold becomes larger than any 24-bit depth, so no sample can pass.
    const float t = 16777216.0f * (1.0f - info.fDepth);
    slot.uiThreshold = t < 0.0f ? 0u : t >= 16777216.0f ? 0x0FFFFFFFu : uint32_t(t);
    // The slot already holds the empty size by now, so the later read loops over nothing and
    // returns 0 instead of using an old copy.
    if (slot.iWidth <= 0 || slot.iHeight <= 0 || !slot.pCopy) return;
    // Drops the CPU's cached lines, so that the later read sees what the GPU wrote and no stale
    // line is written over it.
    DCFlushRange(slot.pCopy, SF_COPY_SIZE);
    GXSetTexCopySrc(uint16_t(ox), uint16_t(oy), 12, 12);
    // 12 x 12 texels in this format are nine 4 x 4 tiles of 64 bytes, 576 bytes in all.
    GXSetTexCopyDst(12, 12, GX_TF_Z24X8, GX_FALSE);
    GXCopyTex(slot.pCopy, GX_FALSE);
}

float SF_fComputeZBufferCoverage(int32_t, SF_SSunFlareViewportInfo* info) {
    if (!info) return 0.0f;
    const SF_SDepthSlot& slot = info->asSlots[gFrameIndex % 4];
    if (!slot.pCopy) return 0.0f;
    float sum = 0.0f;
    for (int32_t r = 0; r < slot.iHeight && r < 6; ++r) {
        for (int32_t c = 0; c < slot.iWidth && c < 8; ++c) {
            const int32_t px = slot.iXOffset + c, py = slot.iYOffset + r;
            const int32_t wr = slot.iFirstRow + r, wc = slot.iFirstColumn + c;
            // Skips samples that would fall outside the 12 x 12 copy or the weight table.
            if (px < 0 || px >= 12 || py < 0 || py >= 12 || wr < 0 || wr >= 6 || wc < 0 || wc >= 8) continue;
            // Finds the tile, then the texel's two bytes within it. Pixel (5, 6) is in tile 4, at
            // byte 256 + 16 + 2 = 274. The top depth byte is in the tile's first 32 bytes, and the
            // other two are 32 bytes further on.
            const uint8_t* b = slot.pCopy + 64 * ((px / 4) + 3 * (py / 4)) + 8 * (py % 4) + 2 * (px % 4);
            const uint32_t depth = uint32_t(b[1]) << 16 | uint32_t(b[32]) << 8 | b[33];
            if (depth > slot.uiThreshold) sum += SF_fpZBufferVerticesWeight_s[wr][wc];
        }
    }
    // The divisor is always the full 88, so a window cut by the view's edge gives less than 1 even
    // when nothing hides the sun.
    return sum * SF_spCurrentSunFlareMgr_g->fCoverageScale;
}

void SF_vLocalAddSunFlareToDisplayList(int32_t view) {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    if (view < 0 || view >= m->iNumViews || m->iListSet < 0 || m->iListSet > 2) return;
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(view);
    if (!ctx || !ctx->spCamera) return;
    const CA_SCamera* cam = ctx->spCamera;
    SF_SSunFlareViewportInfo& info = m->asViews[view];
    float camSun[4];
    Transform(cam->ViewMtx, m->SunPosition, camSun);
    const float D = camSun[2];
    // The sun is behind the camera.
    if (D < 0.0f) return;
    const float xp = 2.0f * info.fScreenX - 1.0f, yp = 2.0f * info.fScreenY - 1.0f;
    // Averaging the two stored coverage values softens sudden changes.
    const float c = (info.fCoverage[0] + info.fCoverage[1]) / 2.0f;
    // Falls from 1 at the view centre to 0 at its border, and is 0 outside: xp 0.5 and yp -0.8
    // give 0.2.
    const float e = (xp >= -1.0f && xp <= 1.0f && yp >= -1.0f && yp <= 1.0f) ? 1.0f - std::fmax(std::fabs(xp), std::fabs(yp)) : 0.0f;
    const float r = std::sqrt(xp * xp + yp * yp);
    // Direction of the sun from the view centre, used to turn flares and rays. Within 0.0001 of
    // the centre there is no usable direction, so pi stands.
    float angle = kPi;
    if (r >= 0.0001f) {
        float q = xp / r;
        // Rounding can push the ratio just past 1, where acos would return NaN.
        q = q > 1.0f ? 1.0f : q < -1.0f ? -1.0f : q;
        angle = std::acos(q);
        // acos covers only the upper half turn, so the lower half is mirrored: a sun straight
        // below gives 3 pi / 2.
        if (yp < 0.0f) angle = 2.0f * kPi - angle;
    }
    const VM_SViewport* vp = ctx->spViewport;
    const FB_SFrameBuffer* fb = ctx->spFrameBuffer;
    const float tanHalf = ctx->fTanHalfFov;
    // X and Y place the sun on the camera-space plane at depth 1. Multiplying them by a depth
    // keeps the same place on screen.
    const float X = xp * tanHalf;
    float Y = yp * tanHalf * (vp ? vp->fAspect : 1.0f) * (fb ? fb->fAspect : 1.0f);
    if (fb && fb->fYScale != 0.0f) Y /= fb->fYScale;
    Y /= 0.96875f / GLOBALS_GetWidescreenHeightRatio();
    const int set = m->iListSet;
    const float L = m->afLargestSunSize[set];
    // Stops only when the whole disc is out of reach: with a largest size of 0.4, beyond 1.4 on
    // either axis.
    if (std::fabs(X) - L > 1.0f || std::fabs(Y) - L > 1.0f) return;
    // Elements at depth sit 200 units nearer than the sun. Their positions and sizes are
    // multiplied by Dp, so their size on screen does not depend on it.
    const float Dp = D - 200.0f;
    const float* tint = m->Tint;
    auto toWorld = [&](float x, float y, float z, float* out) {
        const float p[4] = {x, y, z, 1.0f};
        Transform(cam->CameraMtx, p, out);
    };
    // The factor and the tint scale alpha as well as the colour.
    auto scaled = [&](const float* colour, float k, float* out) {
        for (int i = 0; i < 4; ++i) out[i] = colour[i] * k * tint[i];
    };

    // The cap of 0.3 applies before the tuner, so the tuner can still raise the flares above it. A
    // hidden sun or one outside the view gives 0 and skips them.
    const float i = std::fmin(e * m->fBrightness * c, 0.3f) * gSunFlareTunerIntensity;
    if (i != 0.0f) {
        const SF_SSunFlareList<45>& flares = m->spFlareLists[set];
        for (int k = 0; k < flares.iCount; ++k) {
            const SF_SSunFlareElement& el = flares.asElements[k];
            float w[4], c0[4], c1[4];
            // Screen elements lie at depth 1 and are added with bNoDepth set; the others keep the
            // depth test and so can be hidden by the scene.
            if (el.bScreen)
                toWorld(el.fAxis * X, el.fAxis * Y, 1.0f, w);
            else
                toWorld(el.fAxis * X * Dp, el.fAxis * Y * Dp, Dp, w);
            scaled(el.Colour0, i, c0);
            scaled(el.Colour1, i, c1);
            const float f = el.bScreen ? 1.0f : Dp;
            AddGlow(w, c0, c1, el.fSize * f, el.fSize2 * f, el.fRotation + angle, el.bScreen, el.ucKind);
        }
    }
    const SF_SSunFlareList<2>& sun = m->spSunLists[set];
    for (int k = 0; k < sun.iCount; ++k) {
        const SF_SSunFlareElement& el = sun.asElements[k];
        // Random flicker of up to 2.5 percent of the size either way, drawn anew for each element.
        const float u1 = RandU(), u2 = RandU();
        float w[4], c0[4], c1[4];
        // The sun itself ignores the coverage and is added with the depth test on, so whatever
        // stands in front hides it.
        toWorld(el.fAxis * X * Dp, el.fAxis * Y * Dp, Dp, w);
        scaled(el.Colour0, gSunBloomTunerIntensity, c0);
        scaled(el.Colour1, gSunBloomTunerIntensity, c1);
        AddGlow(w, c0, c1, el.fSize * Dp * (1.0f + (u1 - 0.5f) / 20.0f), el.fSize2 * Dp * (1.0f + (u2 - 0.5f) / 20.0f),
                el.fRotation, 0, el.ucKind);
    }
    const float S = e * m->fBrightness * c * gSunBloomTunerIntensity;
    // Full strength until the sun is within 0.1 of the border, then a linear fade: an e of 0.05
    // halves it.
    const float H = std::fmin(1.0f, e / 0.1f) * gSunBloomTunerIntensity * m->fBrightness * c * gSunBloomTunerIntensity;
    // Returning here also skips the fan, so its rim values do not move on in such a call.
    if (H == 0.0f || c == 0.0f) return;
    const SF_SSunFlareList<6>& glows = m->spGlowLists[set];
    for (int k = 0; k < glows.iCount; ++k) {
        const SF_SSunFlareElement& el = glows.asElements[k];
        const float u1 = RandU(), u2 = RandU();
        float w[4], c0[4], c1[4];
        toWorld(el.fAxis * X, el.fAxis * Y, 1.0f, w);
        scaled(el.Colour0, H, c0);
        scaled(el.Colour1, H, c1);
        // The size follows the coverage, so the glow shrinks as the sun is hidden. The flicker is
        // wider than the sun's, about 8 percent either way.
        AddGlow(w, c0, c1, el.fSize * c * (1.0f + (u1 - 0.5f) / 6.0f), el.fSize2 * c * (1.0f + (u2 - 0.5f) / 6.0f),
                el.fRotation + angle, 1, el.ucKind);
    }
    SF_vAddSaturationPolys(tint, S, (1.0f + xp) / 2.0f, (1.0f + yp) / 2.0f);
}

void SF_vAddSaturationPolys(const float* tint, float intensity, float sunX, float sunY) {
    SF_SSunFlareMgr* m = SF_spCurrentSunFlareMgr_g;
    for (auto& pair : SF_fpSaturationAlphaAmplitudes_s) {
        // Turns the step round before the value would reach or pass 0 or 1. The last pair starts
        // at 1.0, flips at once and goes to 0.9995.
        if (pair[0] + pair[1] >= 1.0f || pair[0] + pair[1] <= 0.0f) pair[1] = -pair[1];
        pair[0] += pair[1];
    }
    DS_SDisplayStates& ds = gDisplayStates;
    // The fan adds light over the finished picture: no depth test, no depth writes, and a blend
    // that leaves the destination at full weight.
    ds.eZFunc = GX_ALWAYS;
    ds.bZUpdate = 0;
    ds.bAlphaTest = 0;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_ONE;
    ds.uiMaterialFlags = 0;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST | DS_CHANGED_BLEND | DS_CHANGED_TEV;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    const VM_SViewport* vp = ctx ? ctx->spViewport : nullptr;
    // The viewport is in fractions of the frame; without one the fan covers all of it.
    const float vx = vp ? vp->fX : 0.0f, vy = vp ? vp->fY : 0.0f, vw = vp ? vp->fWidth : 1.0f, vh = vp ? vp->fHeight : 1.0f;
    ds.fViewportX = 512.0f * vx;
    ds.fViewportY = 496.0f * vy;
    ds.fViewportW = 512.0f * vw;
    ds.fViewportH = 496.0f * vh;
    ds.iScissorX0 = F2I32(512.0f * vx);
    ds.iScissorY0 = F2I32(496.0f * vy);
    // The scissor's far corner is inclusive, so a full frame ends at 511 and 495.
    ds.iScissorX1 = F2I32(512.0f * (vx + vw)) - 1;
    ds.iScissorY1 = F2I32(496.0f * (vy + vh)) - 1;
    ds.uiStateChanges |= DS_CHANGED_VIEWPORT | DS_CHANGED_SCISSOR;
    DS_vFlushStateChanges();
    // A quarter of the intensity at the sun: 0.8 with a tint alpha of 1 gives 0.2.
    const float a0 = 0.25f * tint[3] * intensity;
    const float v0[4] = {sunX, sunY, 1.0f, 1.0f};
    std::memcpy(m->FanPositions[0], v0, sizeof v0);
    const float c0[4] = {tint[0], tint[1], tint[2], a0};
    std::memcpy(m->FanColours[0], c0, sizeof c0);
    // Only the rim's alpha changes; its colour stays the black set when the fan was built, so the
    // light fades outwards. The 11 values repeat around the 40 points, so vertices 1 and 12 share
    // one.
    for (int v = 1; v <= 40; ++v) m->FanColours[v][3] = a0 * SF_fpSaturationAlphaAmplitudes_s[(v - 1) % 11][0];
    // The closing vertex must match vertex 1, or a seam would show where the fan meets itself.
    m->FanColours[41][3] = m->FanColours[1][3];
    PR_vAddPrimsToDisplayList(PR_TRIANGLEFAN, m->FanPositions, m->FanColours, nullptr, SF_FAN_VERTICES);
    // Puts depth testing and depth writes back on and lets only alpha 255 pass the alpha test. The
    // blend, viewport and scissor set above stay as they are.
    ds.eZFunc = GX_LEQUAL;
    ds.bZUpdate = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bAlphaTest = 1;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
}

// Does nothing, since SF_fComputeZBufferCoverage reads the depth straight from the slot's memory.
void SF_vDownloadZBufferData() {}
