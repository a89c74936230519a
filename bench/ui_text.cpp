// The UI runtime drawn: a menu frame of 300 rendering units and 40 cached outline texts drawn through the
// back end (as a share of the 20 ms frame); a 1 KB paragraph laid out and rendered by the outline
// renderer against FreeType rasterising the same glyphs directly (ratio); the bitmap path's word wrap of
// 1 KB; and text-cache churn near its 180 elements. DejaVu Sans is used when installed, else the box
// font of our own.
#include <benchmark/benchmark.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/FrameBuffer.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tools/writers/BoxFontWriter.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifRenderer.h"

namespace {

constexpr int kShapes = 300;
constexpr int kTexts = 40;
alignas(32) uint8_t gUnits[kShapes][64];

std::string Paragraph() {
    std::string p;
    const char* words[] = {"golf", "swing", "green", "fairway", "bunker", "birdie", "eagle", "par", "wind", "putt"};
    for (int i = 0; p.size() < 1024; ++i) p += std::string(words[(i * 7) % 10]) + (i % 13 == 12 ? "\n" : " ");
    p.resize(1024);
    return p;
}

struct World {
    std::vector<uint8_t> font;
    bool dejavu = false;
    ZifRUFile_t units[kShapes];
    ZifTextHandle* texts[kTexts] = {};
    RC_SRenderCtx* ctx = nullptr;
    std::string paragraph = Paragraph();

    World() {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        FO_vInitModule();
        FO_vLoadDefaultFont(6);
        gg.mode = 3;
        TG_vInitModule();
        ZIF_vInitModule();
        std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
        font.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        dejavu = !font.empty();
        if (!dejavu) font = writers::WriteBoxFont(writers::TestBoxFontLayout());
        ZIF::gZifFontFusion->AddFont(font.data(), static_cast<uint32_t>(font.size()));
        ctx = RC_spCreateRenderCtx(CA_spCreateCamera(), FB_spCreateFrameBuffer(), VM_spCreateViewport());
        // 300 rectangles over the screen, colours varied, some half transparent.
        for (int i = 0; i < kShapes; ++i) {
            uint8_t* r = gUnits[i];
            std::memset(r, 0, 64);
            r[3] = 54;
            r[8] = uint8_t(i * 37), r[9] = uint8_t(i * 91), r[10] = uint8_t(i * 13), r[11] = i % 3 == 0 ? 100 : 255;
            const int x = (i % 20) * 25, y = (i / 20) * 29;
            const uint16_t v[5] = {uint16_t(-2), uint16_t(x * 16), uint16_t(y * 16), uint16_t((x + 22) * 16),
                                   uint16_t((y + 26) * 16)};
            for (int k = 0; k < 5; ++k) r[44 + 2 * k] = uint8_t(v[k] >> 8), r[45 + 2 * k] = uint8_t(v[k]);
            units[i].slotIndex = -1;
            units[i].data = r;
            units[i].size = 54;
            units[i].cursor = 0;
        }
        for (int i = 0; i < kTexts; ++i) {
            ZifAllocateStringParameters p;
            std::memset(&p, 0, sizeof p);
            const std::string name = ZIF::gZifFontFusion->mFontList.Get(1).name;
            p.font = name.c_str();
            p.left = float((i % 4) * 128), p.top = float((i / 4) * 44);
            p.right = p.left + 120, p.bottom = p.top + 40;
            const float size = 18.0f;
            std::memcpy(&p.layout36, &size, 4);
            p.textColour = 0xFFFFFFFF;
            const std::string text = "Menu item " + std::to_string(i);
            p.text = text.c_str();
            p.styleFlags = i % 2;
            texts[i] = ZifDrawText::AllocateStringFF(&p);
        }
    }
};

World& W() {
    static World w;
    return w;
}

void BM_MenuFrame(benchmark::State& state) {
    World& w = W();
    for (auto _ : state) {
        Displ_FrameStart();
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = w.ctx;
        RC_vPrepareRenderCtx(w.ctx);
        PR_vSetCurrentViewportToBeFullScreen();
        ZifSetRendererTo2dMode();
        for (auto& u : w.units) ZifDrawRenderingUnit(&u, 0);
        for (ZifTextHandle* t : w.texts) ZifDrawText::DrawStringFF(t, 0);
        GXDrawDone();
        Displ_FrameEnd();
    }
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMillisecond);

void BM_RenderStringParagraph(benchmark::State& state) {
    World& w = W();
    std::vector<uint16_t> text(1100);
    UTF8ToUNICODE(w.paragraph.c_str(), text.data(), 1100);
    std::vector<uint8_t> storage(1024 * 512 / 2 + 32);
    uint8_t* tiles = storage.data() + ((32 - (reinterpret_cast<uintptr_t>(storage.data()) & 31)) & 31);
    for (auto _ : state) {
        int32_t width = 1024, height = 512;
        benchmark::DoNotOptimize(ZIF::gZifFontFusion->mFontFusion.renderString(0, text.data(), 14, width, height, tiles,
                                                                               true, 1024, 0, 0));
    }
    state.counters["chars_per_second"] =
        benchmark::Counter(double(state.iterations()) * 1024.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_RenderStringParagraph)->Unit(benchmark::kMicrosecond);

// The reference: FreeType loading and rendering every glyph of the paragraph, with no cache.
void BM_FreeTypeParagraph(benchmark::State& state) {
    World& w = W();
    FT_Library lib;
    FT_Init_FreeType(&lib);
    FT_Face face;
    FT_New_Memory_Face(lib, w.font.data(), FT_Long(w.font.size()), 0, &face);
    FT_Set_Char_Size(face, 14 * 64, 14 * 64, 72, 72);
    for (auto _ : state) {
        for (char c : w.paragraph) {
            FT_Load_Char(face, static_cast<uint8_t>(c), FT_LOAD_DEFAULT);
            FT_Render_Glyph(face->glyph, FT_RENDER_MODE_NORMAL);
            benchmark::DoNotOptimize(face->glyph->bitmap.buffer);
        }
    }
    state.counters["chars_per_second"] =
        benchmark::Counter(double(state.iterations()) * 1024.0, benchmark::Counter::kIsRate);
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
}
BENCHMARK(BM_FreeTypeParagraph)->Unit(benchmark::kMicrosecond);

void BM_WordWrapParagraph(benchmark::State& state) {
    World& w = W();
    std::string text = w.paragraph;
    for (auto _ : state) {
        int32_t width = 0, height = 0;
        benchmark::DoNotOptimize(
            Draw_TextWordWrap(text.data(), 6, 1.0f, 1.0f, 0.0f, 0.0f, 0.6f, 1.0f, false, &width, &height));
    }
    state.counters["chars_per_second"] =
        benchmark::Counter(double(state.iterations()) * 1024.0, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_WordWrapParagraph)->Unit(benchmark::kMicrosecond);

// 200 distinct texts in turn, each allocated (measured, placed and rendered) and freed: the cache holds
// about 180 and keeps overwriting the oldest.
void BM_CacheChurn(benchmark::State& state) {
    World& w = W();
    const std::string name = ZIF::gZifFontFusion->mFontList.Get(1).name;
    int i = 0;
    for (auto _ : state) {
        ZifAllocateStringParameters p;
        std::memset(&p, 0, sizeof p);
        p.font = name.c_str();
        p.right = 200, p.bottom = 30;
        const float size = 14.0f;
        std::memcpy(&p.layout36, &size, 4);
        const std::string text = "Text " + std::to_string(i++ % 200);
        p.text = text.c_str();
        ZifDrawText::DeallocateStringFF(ZifDrawText::AllocateStringFF(&p));
    }
    (void)w;
    state.counters["elements"] = double(ZIF::gZifFontFusion->mTextCache.count());
}
BENCHMARK(BM_CacheChurn)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("chars_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    std::printf("font: %s\n", W().dejavu ? "DejaVu Sans" : "box font (DejaVu not installed)");
    const double frame = reporter.realTimes["BM_MenuFrame"];
    if (frame > 0) std::printf("menu frame of %d shapes and %d texts: %.2f ms, %.0f%% of the 20 ms frame\n", kShapes, kTexts,
                               frame * 1e3, frame / 0.020 * 100.0);
    const double ours = reporter.rate("BM_RenderStringParagraph"), ft = reporter.rate("BM_FreeTypeParagraph");
    if (ours > 0 && ft > 0) std::printf("renderString / FreeType direct: %.2f\n", ours / ft);
    benchmark::Shutdown();
    return 0;
}
