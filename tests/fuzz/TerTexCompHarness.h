// One run of terrain texture compositing over arbitrary bytes: a 'fhfh' texture header and a 'txrh' rule
// chunk go through their stream callbacks (the header swapped and turned into a source group, the
// rules read at three levels and three copies), states are asked for by the initial-state callback,
// and the changed rules are composed from a writer-made course texture file into writer-made targets.
// Input: a little-endian u32 length H, then H bytes of 'fhfh', then the 'txrh' bytes. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/LLQuibFileIO.h"
#include "core/stream.h"
#include "course/TerTexComp.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/dvd/DVD.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/TerTexCompWriter.h"

namespace fuzz_ter_tex_comp {

inline std::vector<std::vector<gxtex::Rgba>> Solid(gxtex::Rgba c) { return {std::vector<gxtex::Rgba>(64, c)}; }

// The course texture file every run reads: two 8 x 8 sources, "srcA" and "srcB".
inline ttcw::CourseTextures Sources() {
    txgw::Group g;
    txgw::AddTexture(g, "srcA", gxtex::kCMPR, 8, 8, Solid({255, 0, 0, 255}));
    txgw::AddTexture(g, "srcB", gxtex::kCMPR, 8, 8, Solid({0, 0, 255, 255}));
    return ttcw::BuildCourseTextures(g);
}

// Targets in three formats: CMPR, RGB5A3 and a CMPR with its alpha companion.
inline std::vector<uint8_t> Targets() {
    txgw::Group g;
    txgw::AddTexture(g, "fair", gxtex::kCMPR, 8, 8, Solid({0, 255, 0, 255}));
    txgw::AddTexture(g, "rgb", gxtex::kRGB5A3, 8, 8, Solid({0, 255, 0, 255}));
    txgw::AddTexture(g, "green", gxtex::kCMPR, 16, 16, {std::vector<gxtex::Rgba>(256, {0, 255, 0, 128})});
    return txgw::WriteBlock(g);
}

inline void Run(const uint8_t* in, size_t size) {
    static const bool files = [] {
        fuzz::SetUpOnce();
        namespace fs = std::filesystem;
        static const ScratchDir scratch("korvo_fuzz_txrh_", ScratchDir::Make::Nothing);  // removed at exit
        const fs::path root = scratch.path();
        char name[64];
        TerTexComp_CourseFileName(0, name);
        std::string rel(name);
        for (char& c : rel)
            if (c == '\\') c = '/';
        fs::create_directories((root / rel).parent_path());
        const auto file = Sources().file;
        std::ofstream(root / rel, std::ios::binary).write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
        DVDHostSetRoot(root.c_str());
        File_InitOnce();
        // The file layer keeps some memory from its first open and read on; take it before any run.
        const int32_t f = File_Open(name, 0);
        static uint8_t buffer[2048] __attribute__((aligned(32)));
        static volatile int finished = 0;
        if (f >= 0 && File_ReadAsync(f, buffer, 2048, 0, [](uint32_t, uint32_t) { finished = 1; }) == 0)
            for (int i = 0; i < 100000 && !finished; ++i) {
                File_Update();
                THREAD_yield(0);
            }
        if (f >= 0) File_Close(f);
        return true;
    }();
    (void)files;
    if (size < 4) return;
    const uint32_t headerBytes = QV::Endian::little_get(in, 4);
    if (headerBytes > size - 4) return;

    fuzz::Run run;
    TG_vInitModule();
    std::vector<uint8_t> block = Targets();
    uint8_t* copy = fuzz::Copy(block.data(), block.size());
    TX_STextureGroup* group = copy ? TX_spDownloadDirectData(Allocator::currentAlloc, copy, uint32_t(block.size()), nullptr, 0) : nullptr;
    const int32_t slot = group ? TG_iAddTextureGroup(group) : -1;
    GoTerrainTexComp_SetInitTextureStateCallback(
        [](void*) {
            GoTerrainTexComp_SetTexState("fall", 1);
            GoTerrainTexComp_SetTexState("summer", 0);
            GoTerrainTexComp_SetTexState("CURRENT", 1);
        },
        nullptr);
    if (TStreamData* h = fuzz::Chunk(FourCC("fhfh"), 0, in + 4, headerBytes)) TerTexComp_vLoad_FHF_fromStream(h);
    TerTexComp_vSyncStreamCheck(nullptr);
    if (TStreamData* r = fuzz::Chunk(FourCC("txrh"), 0, in + 4 + headerBytes, size - 4 - headerBytes))
        TerTexComp_vLoadDatafromStream(r);
    TerTexComp_vDeInitForHole();
    GoTerrainTexComp_SetInitTextureStateCallback(nullptr, nullptr);
    if (slot >= 0) TG_vFreeTextureGroupID(slot);
    else if (group) TX_vFreeTextureGroup(group);
    TG_vCloseModule();
    if (copy) gGolfAllocator.Free(copy, 0);
}

}  // namespace fuzz_ter_tex_comp
