// Runs of the geometry streamer over arbitrary bytes: shared by the libFuzzer target and the corpus
// replay in the normal test suite. The model is the writers' created golfer; the input supplies its
// sub-node table and its geometry file: a 32-bit little-endian count n, n bytes laid over the model's
// sub-node table (16 bytes a sub-node: file offset, size, channel count, channel list offset; bytes past
// the table are dropped), then the geometry file's bytes. The skin is loaded, the streamer binds it,
// every sub-node of every part is requested (the queue emptied whenever it is full), the streamer is
// stepped until idle and closed.
#pragma once

#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "character/Skin.h"
#include "core/LLQuibFileIO.h"
#include "core/threads.h"
#include "createplayer/FEGeoStreamer.h"
#include "platform/base/Endian.h"
#include "platform/dvd/DVD.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/SkinWriter.h"

namespace fuzz_geo {

inline const std::filesystem::path& DiscRoot() {
    static const std::filesystem::path root = [] {
        // Removed at exit, after the last run.
        static const ScratchDir scratch("korvo_fuzz_geo_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        std::filesystem::create_directories(r / "data" / "char" / "charstrm" / "charcsd");
        return r;
    }();
    return root;
}

// The writers' created golfer and its geometry file.
inline const std::vector<uint8_t>& ModelBytes() {
    static const std::vector<uint8_t> bytes = skinw::WriteSkin(skinw::CreatedGolferSkin(0, nullptr));
    return bytes;
}
inline const std::vector<uint8_t>& GeometryBytes() {
    static const std::vector<uint8_t> bytes = [] {
        std::vector<uint8_t> csd;
        skinw::CreatedGolferSkin(0, &csd);
        return csd;
    }();
    return bytes;
}
// Where the sub-node table lies in the written skin, and its length.
inline size_t TableAt(const std::vector<uint8_t>& skin) {
    const uint32_t image = LoadLittle<uint32_t>(skin.data() + 72);
    return image + LoadLittle<uint32_t>(skin.data() + image + 208);
}
inline size_t TableSize(const std::vector<uint8_t>& skin) {
    const uint32_t image = LoadLittle<uint32_t>(skin.data() + 72);
    return size_t(LoadLittle<uint32_t>(skin.data() + image + 88)) * 16;
}
// An input of the table bytes and the geometry file.
inline std::vector<uint8_t> Input(const std::vector<uint8_t>& table, const std::vector<uint8_t>& csd) {
    std::vector<uint8_t> in(4 + table.size() + csd.size());
    StoreLittle<uint32_t>(in.data(), uint32_t(table.size()));
    std::copy(table.begin(), table.end(), in.begin() + 4);
    std::copy(csd.begin(), csd.end(), in.begin() + 4 + std::ptrdiff_t(table.size()));
    return in;
}
// The writers' own table.
inline std::vector<uint8_t> WriterTable() {
    const std::vector<uint8_t>& skin = ModelBytes();
    const size_t at = TableAt(skin);
    return {skin.begin() + long(at), skin.begin() + long(at + TableSize(skin))};
}

inline void Pump(FEGeoStreamer* g) {
    while (g->GetState() >= FEGeoStreamer::kRunning && (g->Update() > FEGeoStreamer::kRunning || g->mLoadQueueCount > 0)) {
        File_Update();
        THREAD_yield(0);
    }
}

inline void Run(const uint8_t* in, size_t size) {
    static const bool files = [] {
        fuzz::SetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        // The file layer keeps some memory from its first open and read on; take it before any run.
        std::ofstream(DiscRoot() / "data" / "first.bin", std::ios::binary).write("x", 1);
        DVDHostSetRoot(DiscRoot().c_str());
        const int32_t f = File_Open("data/first.bin", 0);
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
    if (size < 4) return;
    const size_t n = std::min<size_t>(LoadLittle<uint32_t>(in), size - 4);
    std::vector<uint8_t> skin = ModelBytes();
    const size_t at = TableAt(skin);
    for (size_t i = 0; i < n && i < TableSize(skin); ++i) skin[at + i] = in[4 + i];
    std::ofstream(DiscRoot() / "data" / "char" / "charstrm" / "charcsd" / "24char.csd", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(in + 4 + n), std::streamsize(size - 4 - n));
    DVDHostSetRoot(DiscRoot().c_str());

    fuzz::Run run;
    TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(skin.data()), uint32_t(skin.size()), 0, 0);
    if (!s) return;
    FEGeoStreamer* g = FEGeoStreamer::Instance();
    g->OpenFile("data\\char\\charstrm\\charcsd\\24char.csd");
    g->BindSkin(s);
    g->BeginAsyncLoading();
    const HWDataHeaderT* m = SKN_Model(s);
    for (int32_t p = 0; m && p < m->numParts; ++p)
        for (int32_t st = 0; st < m->parts[p].numStates; ++st) {
            const int32_t subs = m->states[m->parts[p].firstState + st].numSubStates;
            for (int32_t sub = 0; sub < subs && sub < 8; ++sub)
                if (g->RequestLoad(p, st, sub) == FEGeoStreamer::kNoRoom) {
                    Pump(g);
                    g->RequestLoad(p, st, sub);
                }
        }
    Pump(g);
    g->Close(1);
    SKN_Release(s);
}

}  // namespace fuzz_geo
