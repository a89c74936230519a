// Terrain texture compositing at hole load: eight 256 x 256 ground textures composed from changed rules
// (the header and rules handed to their stream clients, the sources read from the course texture file,
// each rule run into the workspace and written into its target), once into DXT1 targets and once into
// RGB5A3 targets, against encoding the same eight work textures with the DXT encoder and with the RGB5A3
// writer alone. Each composition switches the season, so every rule has changed.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "bench/RatioReporter.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "course/TerTexComp.h"
#include "graphics/DXTnGen.h"
#include "graphics/RawTexture.h"
#include "graphics/TextureDXTn.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "platform/gx/GX.h"
#include "platform/gx/TexCodec.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerTexCompWriter.h"

namespace {

namespace fs = std::filesystem;
using gxtex::Rgba;

constexpr uint32_t kSide = 256;
constexpr int kTargets = 8;

// Smooth colour ramps with a little noise, so that the DXT blocks hold several colours.
std::vector<Rgba> Ramp(Rgba from, Rgba to, uint32_t seed) {
    std::mt19937 rng(seed);
    std::vector<Rgba> px(size_t(kSide) * kSide);
    for (uint32_t y = 0; y < kSide; ++y)
        for (uint32_t x = 0; x < kSide; ++x) {
            const float t = float(x + 2 * y) / float(3 * kSide);
            auto mix = [&](uint8_t a, uint8_t b) {
                const int v = int(float(a) + (float(b) - float(a)) * t) + int(rng() % 13) - 6;
                return uint8_t(v < 0 ? 0 : v > 255 ? 255 : v);
            };
            px[size_t(y) * kSide + x] = {mix(from.r, to.r), mix(from.g, to.g), mix(from.b, to.b), 255};
        }
    return px;
}

// The platform, the heaps, a disc folder holding the course texture file, and the texture registry.
struct Scene {
    ttcw::CourseTextures course;
    std::vector<Rgba> seasonPixels[2];  // the work textures of a summer and a fall composition (decoded sources)
    fs::path root;

    static Scene& Get() {
        static Scene s;
        return s;
    }

private:
    Scene() {
        Clock_SetMode(ClockMode::Virtual);
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        root = fs::temp_directory_path() / ("korvo_bench_textures_" + std::to_string(getpid()));
        fs::remove_all(root);
        txgw::Group sources;
        const std::vector<Rgba> summer = Ramp({40, 120, 40, 255}, {90, 200, 70, 255}, 1);
        txgw::AddTexture(sources, "summer", gxtex::kCMPR, kSide, kSide, {summer});
        txgw::AddTexture(sources, "fall", gxtex::kCMPR, kSide, kSide, {Ramp({150, 110, 40, 255}, {200, 160, 60, 255}, 2)});
        course = ttcw::BuildCourseTextures(sources);
        char name[64];
        TerTexComp_CourseFileName(0, name);
        std::string rel(name);
        for (char& c : rel)
            if (c == '\\') c = '/';
        fs::create_directories((root / rel).parent_path());
        std::ofstream(root / rel, std::ios::binary)
            .write(reinterpret_cast<const char*>(course.file.data()), std::streamsize(course.file.size()));
        DVDHostSetRoot(root.c_str());
        File_InitOnce();
        TG_vInitModule();
        // The work texture each season's rule leaves: its source as the compositor decodes it.
        for (int i = 0; i < 2; ++i) {
            seasonPixels[i].resize(size_t(kSide) * kSide);
            gxtex::DecodeLevel(gxtex::kCMPR, course.file.data() + course.textures[size_t(i)].mips[0].offset, kSide, kSide,
                               nullptr, seasonPixels[i].data());
        }
    }
    ~Scene() { fs::remove_all(root); }
};

// One rule per target: the season's ground texture blended whole into the workspace.
ttcw::Level Rules() {
    ttcw::Level l;
    std::vector<std::pair<std::string, std::string>> pairs;
    for (int i = 0; i < kTargets; ++i) {
        txrw::File f;
        f.name = "ground" + std::to_string(i);
        txrw::TexRule v;
        v.name = "season";
        // A rule runs only when a state changes it: neither season is the variable's first choice.
        v.choices = {{"none", "EMPTY"}, {"summer", "summer"}, {"fall", "fall"}};
        txrw::BlendRule b;
        b.name = "blend";
        b.layers = {txrw::Layer{1, 0, 0, 1, 1, "season"}};
        f.records = {v, b};
        l.rules.push_back(f);
        pairs.push_back({"target" + std::to_string(i), f.name});
    }
    l.targets = {{"grounds", pairs}};
    return l;
}

// Eight registered target textures of one format.
struct Targets {
    std::vector<uint8_t> block;
    TX_STextureGroup* group = nullptr;
    int32_t slot = -1;

    explicit Targets(uint32_t format) {
        txgw::Group g;
        for (int i = 0; i < kTargets; ++i)
            txgw::AddTexture(g, "target" + std::to_string(i), format, kSide, kSide,
                             {std::vector<Rgba>(size_t(kSide) * kSide, Rgba{0, 0, 0, 255})});
        block = txgw::WriteBlock(g);
        group = TX_spDownloadDirectData(Allocator::currentAlloc, block.data(), uint32_t(block.size()), nullptr, 0);
        if (group) slot = TG_iAddTextureGroup(group);
    }
    ~Targets() {
        if (slot >= 0) TG_vFreeTextureGroupID(slot);
    }
};

void Compose(benchmark::State& state, uint32_t format) {
    Scene& scene = Scene::Get();
    Targets targets(format);
    if (targets.slot < 0) {
        state.SkipWithError("the target textures could not be registered");
        return;
    }
    const std::vector<uint8_t> fhfh = ttcw::FhfhChunk(scene.course.textures, scene.course.cluts);
    const std::vector<uint8_t> txrh = ttcw::TxrhChunk({Rules()});
    static bool fall = false;
    for (auto _ : state) {
        state.PauseTiming();
        fall = !fall;
        // A composition ends by forgetting the callback, as a hole load does.
        GoTerrainTexComp_SetInitTextureStateCallback(
            [](void*) { GoTerrainTexComp_SetTexState(fall ? "fall" : "summer", 1); }, nullptr);
        TStreamData* header = terrain_fixture::MakeChunk(FourCC("fhfh"), fhfh);
        TStreamData* rules = terrain_fixture::MakeChunk(FourCC("txrh"), txrh);
        state.ResumeTiming();
        TerTexComp_vLoad_FHF_fromStream(header);
        TerTexComp_vLoadDatafromStream(rules);
    }
    GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
    TerTexComp_vDeInitForHole();
    // The last composition must have reached the targets: the first target's first texel is the
    // season's work texture's, within the encoding's rounding.
    const Rgba want = scene.seasonPixels[fall ? 1 : 0][0];
    Rgba got{};
    const TX_STextureGroupTexture& t = targets.group->textures[0];
    std::vector<Rgba> px(size_t(kSide) * kSide);
    gxtex::DecodeLevel(format, targets.group->texelData + uint32_t(t.mips[0].offset), kSide, kSide, nullptr, px.data());
    got = px[0];
    if (std::abs(int(got.r) - int(want.r)) > 12 || std::abs(int(got.g) - int(want.g)) > 12 || std::abs(int(got.b) - int(want.b)) > 12)
        state.SkipWithError(("the targets do not hold the composed texture: " + std::to_string(got.r) + "," + std::to_string(got.g) + "," + std::to_string(got.b) + " for " + std::to_string(want.r) + "," + std::to_string(want.g) + "," + std::to_string(want.b)).c_str());
    state.counters["targets"] = kTargets;
}

void BM_ComposeDxt1Targets(benchmark::State& state) { Compose(state, gxtex::kCMPR); }
BENCHMARK(BM_ComposeDxt1Targets)->Unit(benchmark::kMillisecond);

void BM_ComposeRgb5a3Targets(benchmark::State& state) { Compose(state, gxtex::kRGB5A3); }
BENCHMARK(BM_ComposeRgb5a3Targets)->Unit(benchmark::kMillisecond);

// Eight work textures of each season, holding what a composition leaves in the workspace; the runs
// alternate between the seasons as the compositions do.
struct WorkTextures {
    std::vector<std::vector<RawTexture_PixelValue>> pixels[2];
    std::vector<uint8_t> out;
    int season = 0;

    WorkTextures() {
        const Scene& scene = Scene::Get();
        for (int s = 0; s < 2; ++s) {
            pixels[s].assign(kTargets, std::vector<RawTexture_PixelValue>(size_t(kSide) * kSide));
            for (auto& p : pixels[s])
                for (size_t i = 0; i < p.size(); ++i) {
                    const Rgba& c = scene.seasonPixels[s][i];
                    p[i].red = c.r, p[i].green = c.g, p[i].blue = c.b, p[i].alpha = c.a;
                }
        }
        out.resize(size_t(kSide) * kSide * 2);
    }
    std::vector<std::vector<RawTexture_PixelValue>>& Next() {
        season ^= 1;
        return pixels[season];
    }
};

void BM_EncodeDxt1Alone(benchmark::State& state) {
    Scene::Get();
    WorkTextures w;
    HashString id;
    id.Set("work");
    for (auto _ : state)
        for (auto& p : w.Next()) {
            Texture32b source(Allocator::currentAlloc, id, kSide, kSide, 1, p.data());
            TextureDXTn target(Allocator::currentAlloc, id, kSide, kSide, 1, w.out.data(), TextureDXTn_DXT1, 0);
            DXTnGen::Compress(source, target, 0, 50);
            benchmark::DoNotOptimize(w.out.data());
        }
    state.counters["targets"] = kTargets;
}
BENCHMARK(BM_EncodeDxt1Alone)->Unit(benchmark::kMillisecond);

void BM_EncodeRgb5a3Alone(benchmark::State& state) {
    Scene::Get();
    WorkTextures w;
    HashString id;
    id.Set("work");
    for (auto _ : state)
        for (auto& p : w.Next()) {
            Texture32b source(Allocator::currentAlloc, id, kSide, kSide, 1, p.data());
            TextureRGB5A3 target(Allocator::currentAlloc, id, kSide, kSide, 1, w.out.data());
            target.CreateFrom32Bit(&source);
            benchmark::DoNotOptimize(w.out.data());
        }
    state.counters["targets"] = kTargets;
}
BENCHMARK(BM_EncodeRgb5a3Alone)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    auto ratio = [&](const char* what, const char* composed, const char* alone) {
        const double a = reporter.realTimes[composed], b = reporter.realTimes[alone];
        if (a > 0 && b > 0) std::printf("%s: %.3f\n", what, a / b);
    };
    ratio("composing eight 256 x 256 DXT1 targets against DXTnGen::Compress alone", "BM_ComposeDxt1Targets",
          "BM_EncodeDxt1Alone");
    ratio("composing eight 256 x 256 RGB5A3 targets against CreateFrom32Bit alone", "BM_ComposeRgb5a3Targets",
          "BM_EncodeRgb5a3Alone");
    benchmark::Shutdown();
    return 0;
}
