// The terrain renderer on a writer-made hole of 1,024 ground patches (32 x 32, one flat quad each) and 850
// objects (upright quads): one view pass drawn through the software graphics processor, against replaying
// the same display lists straight through the processor in the same run (the ratio is the renderer's
// overhead: culling, list building and state changes), and the culling, sorting and list building alone.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/TerrainLinks.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainRendererInternal.h"
#include "graphics/Camera.h"
#include "graphics/DisplayStates.h"
#include "graphics/FrameBuffer.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Object3D.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/ScreenMask.h"
#include "graphics/Viewport.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerWriter.h"

namespace {

// The setup shared by the three benchmarks. The element pointers are borrowed from the loaded
// terrain object and hold only as long as it stays loaded.
struct Hole {
    RC_SRenderCtx* ctx = nullptr;
    std::vector<OL_SElement*> elements;  // every element with a display list, in tree order

    Hole() {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        VIHost_Reset();
        Displ_OpenOnce();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        RS_vOpenOnce();
        DS_vInitModule();
        PR_vInitModule();
        RC_vInitModule();
        MS_vInitModule();
        gg.mode = 5;
        gg.numberOfPlayers = 1;
        SD_vInitModule();
        OL_vInitModule();
        Object3D_InitModule();
        CA_SCamera* cam = CA_spCreateCamera();
        // The ground covers 0 to 128 in x and z. The eye is at the middle of its width, 10 units
        // before the near edge and 20 up, looking down and along z.
        float eye[3] = {64, 20, -10}, at[3] = {64, 0, 60};
        Camera_SetCameraPositionAndTarget(cam, eye, at);
        ctx = RC_spCreateRenderCtx(cam, FB_spCreateFrameBuffer(), VM_spCreateViewport());
        // The context is made current by hand before the terrain module starts and before anything
        // is drawn.
        RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx = ctx;
        Ter_vInitModule();

        writers::TerGeometry geo;
        std::vector<writers::TerNode> patches;
        int objects = 0;
        for (int r = 0; r < 32; ++r)
            for (int c = 0; c < 32; ++c) {
                const float x0 = float(c) * 4, z0 = float(r) * 4;
                // Centre and radius of the patch's bounding sphere. Half the diagonal of a 4 x 4
                // quad is about 2.83, so a radius of 3 encloses it; a larger patch needs a larger
                // radius, or culling could drop ground that is in view.
                const float s[4] = {x0 + 2, 0, z0 + 2, 3};
                writers::TerNode mesh, ground;
                // The column is added to the second-highest byte of the colour, which runs from
                // 0x80 to 0x9F over the 32 columns and so never carries into the byte above.
                mesh.sons = {writers::TerPiece(0x08, geo.FlatQuad(x0, z0, x0 + 4, z0 + 4, 0, 0x208020FF + uint32_t(c) * 0x10000), s)};
                ground.draw = 0x01;
                ground.sons = {mesh};
                std::vector<writers::TerNode> list;
                // The remainder test leaves out one patch in six and alone would admit 854 of the
                // 1,024; kTerMaxObjects caps the total.
                if (objects < kTerMaxObjects && (r * 32 + c) % 6 != 5) {
                    writers::TerNode o;
                    o.shaderType = 1;
                    o.drawing = geo.UprightQuad(x0 + 1, 0, x0 + 2, 2, z0 + 2, 0x105010FF);
                    o.sphere[0] = x0 + 1.5f;
                    o.sphere[1] = 1;
                    o.sphere[2] = z0 + 2;
                    // The quad is 1 wide and 2 high, so its corners lie about 1.12 from the centre
                    // and the sphere just holds them.
                    o.sphere[3] = 1.2f;
                    list.push_back(o);
                    ++objects;
                }
                // A patch with an object is given the same one-object list in all three places, so
                // the three do not differ in content.
                patches.push_back(list.empty() ? writers::TerPatch(s, 0, ground)
                                               : writers::TerPatch(s, 0, ground, {list, list, list}));
            }
        Ter_LoadTERFromStream(terrain_fixture::MakeChunk(
            0x74657220, writers::WriteTerObject(geo, writers::TerRoot({}, patches, {}))));
        OL_SObject* o = Ter_gTerrainRendererMgr.spTerrainObject;
        // Without a terrain object the element list stays empty, and the replay then has nothing
        // to draw.
        if (!o) return;
        // The head begins with the element count as a 16-bit big-endian number, hence the
        // converting load.
        const int32_t n = LoadBig<int16_t>(o->pHead);
        for (int32_t i = 0; i < n; ++i)
            if (o->spElements[i].pDisplayList) elements.push_back(&o->spElements[i]);
    }
};

Hole& TheHole() {
    static Hole hole;
    return hole;
}

// Both drawing benchmarks open their frames here, so clearing and state setup weigh equally on the
// two sides of the ratio.
void StartFrame(RC_SRenderCtx* ctx) {
    Displ_FrameStart();
    DS_vInitModule();
    // Marks all display states except the surface as changed. It has to follow DS_vInitModule,
    // which sets the module up afresh, and come before the flush at the end, which acts on these
    // marks.
    gDisplayStates.uiStateChanges = ~0u & ~DS_CHANGED_SURFACE;
    RC_vPrepareRenderCtx(ctx);
    RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
    DS_vFlushStateChanges();
}

void EndFrame() {
    // GXDrawDone waits until the graphics processor has worked through its commands, so the
    // drawing itself falls within the timed iteration and not just the queueing.
    GXDrawDone();
    Displ_FrameEnd();
    Displ_WaitTilLastFrameFinished();
}

void BM_TerrainFrame(benchmark::State& state) {
    Hole& h = TheHole();
    for (auto _ : state) {
        StartFrame(h.ctx);
        Ter_RenderHole(0);
        EndFrame();
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

// Draws the collected elements in tree order with no culling or sorting. It includes elements that
// the view pass may cull, so the two benchmarks need not draw the same amount.
void BM_ReplayDisplayLists(benchmark::State& state) {
    Hole& h = TheHole();
    for (auto _ : state) {
        StartFrame(h.ctx);
        Ter_BeginRendering();
        for (OL_SElement* e : h.elements) ter_render::RenderElement(e);
        EndFrame();
    }
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

void BM_CullSortAndLists(benchmark::State& state) {
    // Called for its effect: building the hole loads the terrain object that the manager hands to
    // the culling below.
    Hole& h = TheHole();
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    for (auto _ : state) {
        // The steps work in turn on the manager's shared arrays, so their order matters: culling
        // leaves the entries and their count, the sort orders them in place, and the levels of
        // detail and lists come after.
        Ter_CullAndSortPatches(m.spTerrainObject);
        std::stable_sort(m.spSortEntries, m.spSortEntries + m.iSortCount,
                         [](const Ter_ObjectSortEntry& a, const Ter_ObjectSortEntry& b) {
                             // The compare function returns a negative, zero or positive number,
                             // and testing for below zero turns that into the less-than a standard
                             // sort expects. Entries that compare equal keep the order culling
                             // gave them.
                             return Ter_ObjectCompareFunc(&a, &b) < 0;
                         });
        Ter_AssignObjectLODs();
        Ter_ConstructObjectLists();
        benchmark::DoNotOptimize(m.iMainCount);
    }
    (void)h;
    state.counters["rate"] = benchmark::Counter(double(state.iterations()), benchmark::Counter::kIsRate);
}

}  // namespace

BENCHMARK(BM_TerrainFrame)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReplayDisplayLists)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CullSortAndLists)->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("rate");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double frame = reporter.rate("BM_TerrainFrame"), replay = reporter.rate("BM_ReplayDisplayLists");
    // If a filter left out every benchmark, this call is the first to build the hole.
    std::printf("\n%zu display lists of %d patches and their objects\n", TheHole().elements.size(), kTerMaxPatches);
    // Rates are the inverse of times, so the quotient is turned round: a frame at 50 a second
    // against a replay at 100 gives 2.00 times the time.
    if (frame > 0 && replay > 0)
        std::printf("terrain frame vs straight replay of its display lists: %.2fx the time\n", replay / frame);
    return 0;
}
