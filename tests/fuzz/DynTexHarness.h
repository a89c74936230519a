// One run of the ".fxg" reading over arbitrary bytes: the texture-info table is turned into the
// in-memory order by the two swap routines and becomes the source group of a dynamic-texture load, which
// streams the textures the table names from the rest of the bytes, a file on a disc folder, into a
// dynamic group (the level offsets are file positions). Input: the table (the byte lengths of the
// texture and CLUT records, little-endian u32 each, then the records), then the texel file. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "core/LLQuibFileIO.h"
#include "core/stream.h"
#include "core/threads.h"
#include "graphics/DynTex.h"
#include "graphics/TextureGroupManager.h"
#include "platform/dvd/DVD.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"

namespace fuzz_dyntex {

struct Load {
    DynTex* dyn;
    DynTexLoadInfoT* info;
    TX_STextureGroup* source;
    int ends = 0;
};

inline void Start(void* p) {
    auto* l = static_cast<Load*>(p);
    l->dyn->SetTexLoadInfo(l->info);
    l->dyn->ResetAsyncLoader();
    for (int32_t i = 0; i < l->source->textureCount && i < 16; ++i)
        l->dyn->AddTextureToAsyncLoadList(l->source->textures[i].id);
    l->dyn->BeginAsyncLoading();
}
inline void End(void* p) { ++static_cast<Load*>(p)->ends; }

inline const std::filesystem::path& DiscRoot() {
    static const std::filesystem::path root = [] {
        // Removed at exit, after the last run.
        static const ScratchDir scratch("korvo_fuzz_fxg_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        std::filesystem::create_directories(r / "data");
        return r;
    }();
    return root;
}

inline void Run(const uint8_t* in, size_t size) {
    static const bool files = [] {
        fuzz::SetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        // The file layer keeps some memory from its first open on; take it before any run.
        std::ofstream(DiscRoot() / "data" / "tex.fxg", std::ios::binary).write("x", 1);
        DVDHostSetRoot(DiscRoot().c_str());
        File_Close(File_Open("data/tex.fxg", 0));
        return true;
    }();
    (void)files;
    if (size < 8) return;
    const uint32_t textureBytes = QV::Endian::little_get(in, 4), clutBytes = QV::Endian::little_get(in + 4, 4);
    // The table's lengths are the file's first words: a table longer than its file is not read.
    if (textureBytes > size - 8 || clutBytes > size - 8 - textureBytes) return;
    const uint8_t* image = in + 8 + textureBytes + clutBytes;
    const size_t imageSize = size - 8 - textureBytes - clutBytes;
    std::ofstream(DiscRoot() / "data" / "tex.fxg", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(image), std::streamsize(imageSize));
    DVDHostSetRoot(DiscRoot().c_str());

    fuzz::Run run;
    uint8_t* textures = fuzz::Copy(in + 8, textureBytes, 16);
    uint8_t* cluts = fuzz::Copy(in + 8 + textureBytes, clutBytes, 16);
    const int32_t slot = File_Open("data/tex.fxg", 0);
    if (textures && cluts && slot >= 0) {
        TX_vByteSwapTextureData(reinterpret_cast<TX_STextureGroupTexture*>(textures), int32_t(textureBytes));
        TX_vByteSwapCLUTData(reinterpret_cast<char*>(cluts), int32_t(clutBytes));
        TX_STextureGroup source{};
        source.textures = reinterpret_cast<TX_STextureGroupTexture*>(textures);
        source.cluts = reinterpret_cast<TX_STextureGroupCLUT*>(cluts);
        source.textureCount = int16_t(std::min<uint32_t>(textureBytes / sizeof(TX_STextureGroupTexture), 0x7FFF));
        source.clutCount = int16_t(std::min<uint32_t>(clutBytes / sizeof(TX_STextureGroupCLUT), 0x7FFF));
        for (int32_t i = 0; i < source.textureCount; ++i) {
            volatile uint32_t bytes = DynTex::GetMemorySize(&source, uint32_t(i));
            (void)bytes;
        }

        TG_vInitModule();
        {
            DynTex dyn(Allocator::currentAlloc, 2048);
            if (DynTexGroupT* g = dyn.Create(8, 8192, 0, 0, 0)) {
                DynTexLoadInfoT info{&source, slot, 0, 0, g};
                Load load{&dyn, &info, &source};
                if (DynTexLoadRequestT* r = dyn.GetFreeLoadRequest()) {
                    r->loadInfo = &info;
                    r->start = &Start;
                    r->argument = &load;
                    r->end = &End;
                    dyn.AddLoadRequestToQueue(r);
                    // A load of at most 16 small textures is done in far fewer steps: a load that is
                    // still busy after these never ends.
                    int steps = 0;
                    while (dyn.ProgressAsyncLoading()) {
                        if (++steps == 20000) {
                            std::fprintf(stderr, "dynamic textures: the load never ends\n");
                            std::abort();
                        }
                        File_Update();
                        if (dyn.ReadInFlight()) THREAD_yield(1);
                    }
                    dyn.RemoveAllLoadRequests();
                }
                dyn.Compact(g);
                dyn.Free(g);
            }
        }
        TG_vCloseModule();
    }
    if (slot >= 0) File_Close(slot);
    if (textures) gGolfAllocator.Free(textures, 0);
    if (cluts) gGolfAllocator.Free(cluts, 0);
}

}  // namespace fuzz_dyntex
