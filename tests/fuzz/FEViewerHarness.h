// Runs of the front-end viewer's readers over arbitrary bytes: shared by the libFuzzer targets and the
// corpus replay in the normal test suite.
//
//   fe_bank: the bytes are a clip bank file: its header loaded as the viewer loads it, then every clip it
//   lists read through LoadSKA (at most three at a time; each freed before the next three).
//   fe_lite: the bytes are a 'LITE' chunk's data, installed as the viewer's lighting.
//   fe_txf2: the first four bytes (little-endian) are the chunk's sub-id, the rest a txf2 chunk's data,
//   handed to the texture manager between its init and close.
//   fe_tunz: the bytes are a TUNZ chunk's data.
#pragma once

#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/LLQuibFileIO.h"
#include "createplayer/FEAnimManager.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FETextureMgr.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Endian.h"
#include "platform/dvd/DVD.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"

namespace fuzz_fe {

inline const std::filesystem::path& DiscRoot() {
    static const std::filesystem::path root = [] {
        // Removed at exit, after the last run.
        static const ScratchDir scratch("korvo_fuzz_fe_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        std::filesystem::create_directories(r / "data");
        return r;
    }();
    return root;
}

inline void Bank(const uint8_t* in, size_t size) {
    static const bool files = [] {
        fuzz::SetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        // The file layer keeps some memory from its first open and read on; take it before any run.
        std::ofstream(DiscRoot() / "data" / "bank.gcb", std::ios::binary).write("x", 1);
        const int32_t f = File_Open("data/bank.gcb", 0);
        static uint8_t buffer[2048] __attribute__((aligned(32)));
        static volatile int finished = 0;
        if (f >= 0 && File_ReadAsync(f, buffer, 1, 0, [](uint32_t, uint32_t) { finished = 1; }) == 0)
            for (int i = 0; i < 100000 && !finished; ++i) {
                File_Update();
                THREAD_yield(0);
            }
        if (f >= 0) File_Close(f);
        return true;
    }();
    (void)files;
    std::ofstream(DiscRoot() / "data" / "bank.gcb", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(in), std::streamsize(size));
    DVDHostSetRoot(DiscRoot().c_str());

    fuzz::Run run;
    auto* s = new (QV::golf) FEAnimStreamer();
    if (!s) return;
    s->LoadStreamableFilesHeader(FEAnimStreamer::kMale, "data/bank.gcb");
    for (int32_t i = 0; i < s->groups[0].count && i < 64; ++i) {
        s->LoadSKA(FEAnimStreamer::kMale, i);
        if (i % 3 == 2) s->FreeAllBuffers();
    }
    s->FreeAllBuffers();
    s->FreeGroups();
    s->~FEAnimStreamer();
    gGolfAllocator.Free(s, 0);
}

inline void Lite(const uint8_t* in, size_t size) {
    fuzz::Run run;
    if (TStreamData* c = fuzz::Chunk(FourCC("LITE"), 0, in, size)) FE_lite_vStreamCallback(c);
}

inline void Txf2(const uint8_t* in, size_t size) {
    static const bool once = [] {
        fuzz::SetUpOnce();
        LS_vInitOnce();
        return true;
    }();
    (void)once;
    if (size < 4) return;
    const uint32_t subId = LoadLittle<uint32_t>(in);
    fuzz::Run run;
    TG_vInitModule();
    FEtm_InitFETextureMgr();
    if (TStreamData* c = fuzz::Chunk(FourCC("txf2"), subId, in + 4, size - 4)) FEtm_vStreamCallback(c);
    for (int32_t set = 0; set < 2; ++set)
        for (int32_t i : {0, 44, 45, 89, 90})
            if (const uint8_t* t = FEtm_GetTattooTemplateData(set, i)) {
                volatile uint8_t last = t[kFETemplateImageSize - 1];
                (void)last;
            }
    FEtm_CloseFETextureMgr();
    TG_vCloseModule();
}

inline void Tunz(const uint8_t* in, size_t size) {
    fuzz::Run run;
    if (TStreamData* c = fuzz::Chunk(FourCC("TUNZ"), 0, in, size)) UI_vQVTunzLoadfromStream(c);
}

}  // namespace fuzz_fe
