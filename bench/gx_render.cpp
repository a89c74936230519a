// The software graphics processor at the game's frame size: flat-shaded triangles, textured triangles
// with two combiner stages, depth and blending, full-screen textured fills, and a synthetic frame of
// 50,000 textured triangles with three layers of overdraw. Each runs with 1 raster thread, 2, and the
// default (the host's hardware threads, at most 8); the last argument is the thread count. Colour and
// depth are cleared before every frame (outside the timed part), so every layer is shaded.
//
// A plain scalar loop does the arithmetic of a textured, two-stage, depth-tested, blended pixel
// (nearest RGBA8 texel, modulated by the vertex colour, times a constant times two, depth compare and
// write, source-alpha blend) over the same number of pixels; after the table the program prints the
// renderer's figures against it and against the 20 ms of a 50 Hz field.
//
// Where the EGL and OpenGL ES development files are installed, Mesa's llvmpipe draws the synthetic frame
// too (BM_LlvmpipeSyntheticFrame: the same triangles, texture, combiner arithmetic, depth and blending,
// colour and depth cleared before every frame outside the timed part), with 1 thread (llvmpipe
// rasterising on the calling thread), 2 and the most, and the program prints korvo's time against it.
// With --benchmark_repetitions=N --benchmark_enable_random_interleaving=true the two sides alternate and
// the ratios are taken from the medians.
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <thread>
#include <vector>

#include "bench/RatioReporter.h"
#ifdef KORVO_BENCH_LLVMPIPE
#include "bench/llvmpipe/LlvmpipeScene.h"
#endif

#include "platform/gx/GX.h"
#include "platform/gx/GXHost.h"

namespace {

alignas(32) uint8_t gFifo[1 << 20];
alignas(32) uint8_t gTex[64 * 64 * 4];
alignas(32) uint8_t gXfb[640 * 528 * 2];
constexpr int kW = 640, kH = 528;
constexpr double kField = 0.020;  // seconds of a 50 Hz field

unsigned MaxThreads() { return std::min(8u, std::max(1u, std::thread::hardware_concurrency())); }

void Setup(bool textured, unsigned threads, bool nearest = false) {
    GXHost_SetThreads(threads);
    GXInit(gFifo, sizeof gFifo);
    GXSetPixelFmt(GX_PF_RGBA6_Z24, GX_ZC_NEAR);
    GXSetViewport(0, 0, kW, kH, 0, 1);
    GXSetScissor(0, 0, kW, kH);
    float m[4][4] = {{2.0f / kW, 0, 0, -1}, {0, -2.0f / kH, 0, 1}, {0, 0, 1, -1}, {0, 0, 0, 1}};
    GXSetProjection(m, GX_ORTHOGRAPHIC);
    GXSetCullMode(GX_CULL_NONE);
    GXClearVtxDesc();
    GXSetVtxDesc(GX_VA_POS, GX_DIRECT);
    GXSetVtxDesc(GX_VA_CLR0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    if (!textured) {
        GXSetNumTexGens(0);
        GXSetNumTevStages(1);
        GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
        GXSetTevOp(GX_TEVSTAGE0, GX_PASSCLR);
        GXSetZMode(GX_FALSE, GX_ALWAYS, GX_FALSE);
        return;
    }
    for (int i = 0; i < 64 * 64 * 4; ++i) gTex[i] = uint8_t(i * 7);
    GXSetVtxDesc(GX_VA_TEX0, GX_DIRECT);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_F32, 0);
    GXTexObj to;
    GXInitTexObj(&to, gTex, 64, 64, GX_TF_RGBA8, GX_REPEAT, GX_REPEAT, GX_FALSE);
    if (nearest) GXInitTexObjLOD(&to, GX_NEAR, GX_NEAR, 0, 0, 0, GX_FALSE, GX_FALSE, GX_ANISO_1);
    GXLoadTexObj(&to, GX_TEXMAP0);
    GXSetNumTexGens(1);
    GXSetTexCoordGen(GX_TEXCOORD0, GX_TG_MTX2x4, GX_TG_TEX0, GX_IDENTITY);
    GXSetNumTevStages(2);
    GXSetTevOrder(GX_TEVSTAGE0, GX_TEXCOORD0, GX_TEXMAP0, GX_COLOR0A0);
    GXSetTevOp(GX_TEVSTAGE0, GX_MODULATE);
    GXSetTevOrder(GX_TEVSTAGE1, GX_TEXCOORD_NULL, GX_TEXMAP_NULL, GX_COLOR0A0);
    GXSetTevKColor(GX_KCOLOR0, GXColor{200, 180, 160, 255});
    GXSetTevKColorSel(GX_TEVSTAGE1, GX_TEV_KCSEL_K0);
    GXSetTevColorIn(GX_TEVSTAGE1, GX_CC_ZERO, GX_CC_CPREV, GX_CC_KONST, GX_CC_ZERO);
    GXSetTevColorOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_2, GX_TRUE, GX_TEVPREV);
    GXSetTevAlphaIn(GX_TEVSTAGE1, GX_CA_ZERO, GX_CA_ZERO, GX_CA_ZERO, GX_CA_APREV);
    GXSetTevAlphaOp(GX_TEVSTAGE1, GX_TEV_ADD, GX_TB_ZERO, GX_CS_SCALE_1, GX_TRUE, GX_TEVPREV);
    GXSetZMode(GX_TRUE, GX_LEQUAL, GX_TRUE);
    GXSetBlendMode(GX_BM_BLEND, GX_BL_SRCALPHA, GX_BL_INVSRCALPHA, GX_LO_CLEAR);
}

// Clears colour and depth (a display copy with clear) and waits for it, outside the timed part.
void ClearFrame(benchmark::State& state) {
    state.PauseTiming();
    GXSetCopyClear(GXColor{0, 0, 0, 0}, 0xFFFFFF);
    GXSetDispCopySrc(0, 0, kW, kH);
    GXSetDispCopyDst(kW, kH);
    GXCopyDisp(gXfb, GX_TRUE);
    GXDrawDone();
    state.ResumeTiming();
}

// Three full-screen quads at depths 0.9, 0.7 and 0.5: each passes the depth test over the last.
void DrawFill() {
    for (int l = 0; l < 3; ++l) {
        float z = 0.9f - 0.2f * float(l);
        const float v[4][2] = {{0, 0}, {kW, 0}, {kW, kH}, {0, kH}};
        GXBegin(GX_QUADS, GX_VTXFMT0, 4);
        for (const auto& p : v) {
            GXPosition3f32(p[0], p[1], z);
            GXColor4u8(uint8_t(p[0] / 4), uint8_t(p[1] / 4), 200, 200);
            GXTexCoord2f32(p[0] / 64.0f, p[1] / 64.0f);
        }
        GXEnd();
    }
    GXDrawDone();
}

// Triangles in a grid of cells of `cell` pixels, two per cell, `layers` times over the screen.
// Returns the number of triangles drawn; the pixels are layers x the screen.
long DrawGrid(int cell, int layers, bool textured) {
    long tris = 0;
    int cols = kW / cell, rows = kH / cell;
    for (int l = 0; l < layers; ++l) {
        float z = 0.9f - 0.2f * float(l);
        for (int r = 0; r < rows; ++r) {
            GXBegin(GX_TRIANGLES, GX_VTXFMT0, uint16_t(cols * 6));
            for (int c = 0; c < cols; ++c) {
                float x0 = float(c * cell), y0 = float(r * cell), x1 = x0 + float(cell), y1 = y0 + float(cell);
                const float v[6][2] = {{x0, y0}, {x1, y0}, {x0, y1}, {x1, y0}, {x1, y1}, {x0, y1}};
                for (const auto& p : v) {
                    GXPosition3f32(p[0], p[1], z);
                    GXColor4u8(uint8_t(c * 5), uint8_t(r * 3), 200, 200);
                    if (textured) GXTexCoord2f32(p[0] / 64.0f, p[1] / 64.0f);
                }
            }
            GXEnd();
            tris += cols * 2;
        }
    }
    GXDrawDone();
    return tris;
}

void Report(benchmark::State& state, long tris, long pixels) {
    state.counters["triangles/s"] = benchmark::Counter(double(tris), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    state.counters["threads"] = double(GXHost_Threads());
    GXHost_SetThreads(0);
}

// Arguments: {cell size,} thread count, for 1, 2 and the most threads.
void CellsAndThreads(benchmark::internal::Benchmark* b) {
    for (int cell : {8, 32})
        for (int t : {1, 2, int(MaxThreads())}) b->Args({cell, t});
}
void Threads(benchmark::internal::Benchmark* b) {
    for (int t : {1, 2, int(MaxThreads())}) b->Arg(t);
}

void BM_FlatShaded(benchmark::State& state) {
    Setup(false, unsigned(state.range(1)));
    int cell = int(state.range(0));
    long tris = 0, pixels = 0;
    for (auto _ : state) {
        ClearFrame(state);
        tris += DrawGrid(cell, 1, false);
        pixels += long(kW / cell) * cell * long(kH / cell) * cell;
    }
    Report(state, tris, pixels);
}
BENCHMARK(BM_FlatShaded)->Apply(CellsAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_TexturedTwoStagesDepthBlend(benchmark::State& state) {
    Setup(true, unsigned(state.range(1)));
    int cell = int(state.range(0));
    long tris = 0, pixels = 0;
    for (auto _ : state) {
        ClearFrame(state);
        tris += DrawGrid(cell, 1, true);
        pixels += long(kW / cell) * cell * long(kH / cell) * cell;
    }
    Report(state, tris, pixels);
}
BENCHMARK(BM_TexturedTwoStagesDepthBlend)->Apply(CellsAndThreads)->Unit(benchmark::kMillisecond)->UseRealTime();

// 640 x 528 x 3 pixels in cells of 6 x 6: 2 x 106 x 88 x 3 = 55,968 triangles (about 50,000).
void BM_SyntheticFrame50kTriangles3xOverdraw(benchmark::State& state) {
    Setup(true, unsigned(state.range(0)));
    long tris = 0, pixels = 0;
    for (auto _ : state) {
        ClearFrame(state);
        tris += DrawGrid(6, 3, true);
        pixels += 3L * (kW / 6) * 6 * (kH / 6) * 6;
    }
    Report(state, tris, pixels);
}
BENCHMARK(BM_SyntheticFrame50kTriangles3xOverdraw)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();

// Three full-screen textured quads (arguments: nearest filtering 0 or 1, thread count).
void BM_TexturedFill(benchmark::State& state) {
    Setup(true, unsigned(state.range(1)), state.range(0) != 0);
    long pixels = 0;
    for (auto _ : state) {
        ClearFrame(state);
        DrawFill();
        pixels += 3L * kW * kH;
    }
    Report(state, 6, pixels);
}
BENCHMARK(BM_TexturedFill)->ArgsProduct({{0, 1}, {1, 2}})->Unit(benchmark::kMillisecond)->UseRealTime();

// The reference: the pixels of BM_TexturedFill (nearest) done by a straightforward scalar loop over
// plain arrays, with the same arithmetic per pixel and the attributes interpolated along each row.
struct RefBuffers {
    std::vector<uint32_t> color = std::vector<uint32_t>(size_t(kW) * kH);
    std::vector<uint32_t> depth = std::vector<uint32_t>(size_t(kW) * kH);
    std::vector<uint8_t> texels = std::vector<uint8_t>(64 * 64 * 4);
};

void ReferenceFill(RefBuffers& b) {
    const uint8_t k[3] = {200, 180, 160};
    for (int l = 0; l < 3; ++l) {
        uint32_t z = uint32_t((0.9f - 0.2f * float(l)) * 16777215.0f);
        for (int y = 0; y < kH; ++y) {
            float fy = float(y) + 0.5f;
            for (int x = 0; x < kW; ++x) {
                float fx = float(x) + 0.5f;
                size_t i = size_t(y) * kW + size_t(x);
                if (!(z <= b.depth[i])) continue;
                b.depth[i] = z;
                // Vertex colour and texture coordinates, interpolated.
                uint32_t vc[4] = {uint32_t(fx / 4.0f), uint32_t(fy / 4.0f), 200, 200};
                int tx = int(fx / 64.0f * 64.0f) & 63, ty = int(fy / 64.0f * 64.0f) & 63;
                const uint8_t* t = &b.texels[size_t(ty * 64 + tx) * 4];
                uint32_t c[4];
                for (int n = 0; n < 4; ++n) {
                    uint32_t m = vc[n] + (vc[n] >> 7);
                    c[n] = (t[n] * m + 128) >> 8;  // stage 1: texture times vertex colour
                }
                for (int n = 0; n < 3; ++n) {
                    uint32_t m = k[n] + (k[n] >> 7);
                    uint32_t v = ((c[n] * m) * 2 + 128) >> 8;  // stage 2: times a constant, times 2
                    c[n] = v > 255 ? 255 : v;
                }
                uint32_t d = b.color[i];
                uint32_t dc[3] = {(d >> 16) & 255, (d >> 8) & 255, d & 255};
                uint32_t a = c[3], o[3];
                for (int n = 0; n < 3; ++n) o[n] = (c[n] * a + dc[n] * (255 - a) + 127) / 255;
                b.color[i] = 0xFF000000u | o[0] << 16 | o[1] << 8 | o[2];
            }
        }
    }
}

void BM_ScalarReferenceFill(benchmark::State& state) {
    RefBuffers b;
    for (int i = 0; i < 64 * 64 * 4; ++i) b.texels[size_t(i)] = uint8_t(i * 7);
    long pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        std::fill(b.color.begin(), b.color.end(), 0u);
        std::fill(b.depth.begin(), b.depth.end(), 0xFFFFFFu);
        state.ResumeTiming();
        ReferenceFill(b);
        benchmark::DoNotOptimize(b.color.data());
        benchmark::ClobberMemory();
        pixels += 3L * kW * kH;
    }
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
}
BENCHMARK(BM_ScalarReferenceFill)->Unit(benchmark::kMillisecond)->UseRealTime();

// The program's peak resident memory before llvmpipe first ran (0 until then): llvmpipe's own buffers
// and compiled shaders would otherwise count as the renderer's.
double gPeakBeforeLlvmpipeMb = 0;

double PeakResidentMb() {
    struct rusage ru;
    return getrusage(RUSAGE_SELF, &ru) == 0 ? double(ru.ru_maxrss) / 1024.0 : 0.0;
}

#ifdef KORVO_BENCH_LLVMPIPE
// The synthetic frame drawn by llvmpipe with the same thread counts (1: llvmpipe's own threads off).
void BM_LlvmpipeSyntheticFrame(benchmark::State& state) {
    if (gPeakBeforeLlvmpipeMb == 0) gPeakBeforeLlvmpipeMb = PeakResidentMb();
    const unsigned threads = unsigned(state.range(0));
    llvmpipe::Scene scene;
    if (!scene.Open(threads == 1 ? 0 : threads)) {
        state.SkipWithError(("llvmpipe: " + scene.error()).c_str());
        return;
    }
    long tris = 0, pixels = 0;
    for (auto _ : state) {
        state.PauseTiming();
        scene.Clear();
        state.ResumeTiming();
        tris += scene.Draw(6, 3);
        pixels += 3L * (kW / 6) * 6 * (kH / 6) * 6;
    }
    state.counters["triangles/s"] = benchmark::Counter(double(tris), benchmark::Counter::kIsRate);
    state.counters["pixels/s"] = benchmark::Counter(double(pixels), benchmark::Counter::kIsRate);
    state.counters["threads"] = double(threads);
    state.SetLabel(scene.renderer());
}
BENCHMARK(BM_LlvmpipeSyntheticFrame)->Apply(Threads)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

// Seconds a frame of run NAME: the median of its repetitions when it was repeated, else its one figure;
// 0 when it did not run.
double FrameSeconds(const RatioReporter& reporter, const std::string& name) {
    for (const std::string& n : {name + "_median", name}) {
        auto it = reporter.realTimes.find(n);
        if (it != reporter.realTimes.end()) return it->second;
    }
    return 0.0;
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("pixels/s");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("\n");
    auto frame = [&](unsigned t, double goal) {
        const std::string name = "BM_SyntheticFrame50kTriangles3xOverdraw/" + std::to_string(t) + "/real_time";
        const double s = FrameSeconds(reporter, name);
        if (s <= 0) return;
        std::printf("synthetic frame, %u threads: %6.2f ms = %.3f of a field", t, s * 1e3, s / kField);
        if (goal > 0) std::printf(" (goal: at most %.2f)", goal);
        std::printf("\n");
    };
    frame(MaxThreads(), 0.4);
    frame(2, 1.0);
    frame(1, 0.0);
    // korvo's synthetic frame against llvmpipe's, thread count by thread count.
    auto llvmpipe = [&](unsigned t, double goal) {
        const std::string ts = std::to_string(t);
        const double k = FrameSeconds(reporter, "BM_SyntheticFrame50kTriangles3xOverdraw/" + ts + "/real_time");
        const double m = FrameSeconds(reporter, "BM_LlvmpipeSyntheticFrame/" + ts + "/real_time");
        if (k <= 0 || m <= 0) return;
        std::printf("synthetic frame against llvmpipe, %u thread%s: %6.2f ms against %6.2f ms, ratio %.2f", t,
                    t == 1 ? "" : "s", k * 1e3, m * 1e3, k / m);
        if (goal > 0) std::printf(" (goal: at most %.2f)", goal);
        std::printf("\n");
    };
    llvmpipe(MaxThreads(), MaxThreads() == 8 ? 0.5 : 0.0);
    llvmpipe(2, 0.0);
    llvmpipe(1, 0.7);
    // With more than one raster thread the calling thread rasterises nothing: its processor time is the
    // front end (command encoding and decoding, vertex loading, transform, set-up).
    std::string many = "BM_SyntheticFrame50kTriangles3xOverdraw/" + std::to_string(MaxThreads()) + "/real_time";
    if (auto it = reporter.cpuTimes.find(many); it != reporter.cpuTimes.end() && MaxThreads() > 1)
        std::printf("front end of the synthetic frame: %6.2f ms of the calling thread = %.3f of a field (goal: at "
                    "most 0.1)\n", it->second * 1e3, it->second / kField);
    double fast = reporter.rate("BM_TexturedFill/1/1/real_time");
    double ref = reporter.rate("BM_ScalarReferenceFill/real_time");
    if (fast > 0 && ref > 0)
        std::printf("textured two-stage depth-tested blended pixels, 1 thread: %.1f M/s vs scalar loop %.1f M/s, "
                    "ratio %.2f (goal: at least 2)\n", fast / 1e6, ref / 1e6, fast / ref);
    for (int nearest : {0, 1}) {
        double r = reporter.rate("BM_TexturedFill/" + std::to_string(nearest) + "/1/real_time");
        if (r > 0)
            std::printf("textured fill (%s), 1 thread: %.1f ns a pixel (goal: at most 10)\n",
                        nearest ? "nearest" : "bilinear", 1e9 / r);
    }
    // With interleaved repetitions llvmpipe may run before some of korvo's runs, which the figure then
    // leaves out.
    const double peak = gPeakBeforeLlvmpipeMb > 0 ? gPeakBeforeLlvmpipeMb : PeakResidentMb();
    std::printf("peak resident memory of this program%s (static buffers and arenas' touched pages included): "
                "%.1f MB (goal for the renderer's own: under 64)\n",
                gPeakBeforeLlvmpipeMb > 0 ? " before llvmpipe ran" : "", peak);
    benchmark::Shutdown();
    return 0;
}
