// Face blending: RunBlends of a 256 x 256 face (one rule file, a tint of the skin source and a lerp of a
// freckle layer over it, compressed to CMPR into the character's group) against a 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <memory>
#include <vector>

#include "bench/RatioReporter.h"
#include "character/FaceBlend.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/DynTex.h"
#include "graphics/TXRFile.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "tools/writers/TextureGroupWriter.h"
#include "tools/writers/TxrWriter.h"

namespace {

constexpr uint32_t kSize = 256;

struct Face {
    std::unique_ptr<DynTex> dyn;
    DynTexGroupT* target = nullptr;
    std::vector<uint8_t> faceData, txrImage, txuImage;
    std::vector<TX_STextureGroupTexture> sources;
    TX_STextureGroup sourceGroup{};
    TXRFile rule;
    TXUFile table;
    std::unique_ptr<FaceBlend> blender;

    Face() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        TG_vInitModule();
        // Two 256 x 256 CMPR sources in the face data: the skin and the freckles.
        txgw::Group g;
        std::vector<gxtex::Rgba> skin(kSize * kSize), freckles(kSize * kSize);
        for (uint32_t i = 0; i < kSize * kSize; ++i) {
            skin[i] = {uint8_t(200 + i % 40), uint8_t(150 + (i / kSize) % 30), 120, 255};
            freckles[i] = ((i * 2654435761u) >> 28) == 0 ? gxtex::Rgba{120, 70, 40, 255} : gxtex::Rgba{210, 160, 130, 255};
        }
        txgw::AddTexture(g, "mrhskin", gxtex::kCMPR, kSize, kSize, {skin});
        txgw::AddTexture(g, "mrhfreck", gxtex::kCMPR, kSize, kSize, {freckles});
        faceData = g.texels;
        for (const txgw::Texture& t : g.textures) {
            TX_STextureGroupTexture r;
            std::memcpy(static_cast<void*>(&r), txgw::TextureRecord(t, true).data(), sizeof r);
            sources.push_back(r);
        }
        sourceGroup.textures = sources.data();
        sourceGroup.textureCount = int16_t(sources.size());

        txrw::File f;
        f.name = "face";
        f.records.push_back(txrw::TexRule{"skin", {{"a", "mrhskin"}}});
        f.records.push_back(txrw::TexRule{"freckles", {{"a", "mrhfreck"}}});
        f.records.push_back(txrw::BlendRule{"base", "", "", 0, 0, 0, 1, 1, 0, {txrw::Layer{1, 0, 0, 1, 1, "skin"}}});
        f.records.push_back(txrw::BlendRule{"freck", "", "", 0, 0, 0, 1, 1, 0, {txrw::Layer{0.5f, 0, 0, 1, 1, "freckles"}}});
        f.records.push_back(txrw::TintRule{"tint", 2, "CURRENT", {1, 0, 0, 0, 0.9f, 0, 0, 0, 0.8f}, ""});
        txrImage = txrw::WriteTxr(f);
        rule.ReadFromStream(reinterpret_cast<char*>(txrImage.data()), uint32_t(txrImage.size()));
        txuImage = txrw::WriteTxu("faceset", {{"mrhface", "face"}});
        table.ReadFromStream(reinterpret_cast<char*>(txuImage.data()), uint32_t(txuImage.size()));

        dyn = std::make_unique<DynTex>(Allocator::currentAlloc, 2048);
        target = dyn->Create(8, 1 << 16, 0, 256, 4);
        txgw::Texture out;
        out.id = "mrhface";
        out.format = int8_t(gxtex::kCMPR);
        out.width = out.height = kSize;
        TX_STextureGroupTexture rec;
        std::memcpy(static_cast<void*>(&rec), txgw::TextureRecord(out, true).data(), sizeof rec);
        std::vector<uint8_t> zero(kSize * kSize / 2, 0);
        dyn->AddTexture(target, &rec, nullptr, zero.data(), nullptr, nullptr, 0);

        blender = std::make_unique<FaceBlend>(dyn.get(), target);
        blender->SetRuleInfo(1, &table, 1, &rule);
        blender->SetFaceTexture(faceData.data());
        blender->LoadTextures(&sourceGroup, -1, 0, 0, 0, 0, 0);
    }
};

Face& TheFace() {
    static Face f;
    return f;
}

void BM_RunBlends(benchmark::State& state) {
    Face& f = TheFace();
    for (auto _ : state) f.blender->RunBlends(1);
}
BENCHMARK(BM_RunBlends)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double seconds = reporter.realTimes["BM_RunBlends"];
    if (seconds > 0.0)
        std::printf("RunBlends of a 256 x 256 face %.2f ms; a 20 ms frame: ratio %.2f of a frame\n", seconds * 1000.0,
                    seconds / 0.020);
    benchmark::Shutdown();
    return 0;
}
