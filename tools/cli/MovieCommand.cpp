// korvo-tool movie: plays a movie file through the game's video sequence and decoder glue and writes
// every decoded frame as a PNG image.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/VideoSequence.h"
#include "platform/host/Png.h"
#include "platform/os/OS.h"
#include "tools/cli/Subcommand.h"

namespace {

uint8_t Clamp(float v) { return static_cast<uint8_t>(std::clamp(v + 0.5f, 0.0f, 255.0f)); }

// Studio-range Y'CbCr (BT.601) to RGB, chroma at half size in both directions.
std::vector<uint8_t> FrameToRgb(const VP6_FrameS& f) {
    const uint32_t w = f.width, h = f.height;
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    const uint8_t* yp = f.buffer;
    const uint8_t* up = f.buffer + w * h;
    const uint8_t* vp = up + (w * h) / 4;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            const float Y = 1.164f * (yp[y * w + x] - 16);
            const float U = up[(y / 2) * (w / 2) + x / 2] - 128.0f;
            const float V = vp[(y / 2) * (w / 2) + x / 2] - 128.0f;
            uint8_t* o = &rgb[(static_cast<size_t>(y) * w + x) * 3];
            o[0] = Clamp(Y + 1.596f * V);
            o[1] = Clamp(Y - 0.392f * U - 0.813f * V);
            o[2] = Clamp(Y + 2.017f * U);
        }
    return rgb;
}

int Play(const std::string& file, const std::string& dir) {
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "movie: cannot read %s\n", file.c_str());
        return 1;
    }
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    if (!dir.empty()) std::filesystem::create_directories(dir);

    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    File_InitOnce();
    VP6_VPInitLibrary();

    // The file's bytes are streamed from arena memory, as the stream reads them from the disc.
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 3);
    const QV::TagValuePair align(QV::kTagAlignment, 32, &memoryClass);
    void* image = gGolfAllocator.Alloc(std::max<size_t>(bytes.size(), 1), align);
    void* ring = gGolfAllocator.Alloc(kMovieStreamBytes, align);
    if (!image || !ring) {
        std::fprintf(stderr, "movie: %s does not fit in memory\n", file.c_str());
        return 1;
    }
    std::copy(bytes.begin(), bytes.end(), static_cast<uint8_t*>(image));
    STREAMHANDLE stream = STREAM_create(2, 3, 2, ring, kMovieStreamBytes);
    STREAM_setfilter(stream, 1, kMovieVideoIdMask, kMovieVideoIdValue, 1);
    STREAM_queuemem(stream, image, static_cast<uint32_t>(bytes.size()), 0);

    VI_vInitModule();
    VI_SVideoSequenceS* s = VI_spCreateVideoSequence();
    if (!s) return 1;
    s->streamHandle = s->readHandle = stream;
    VI_vSetManagerSlot(s, 0);
    VI_vPlayVideoSequence(s);

    int frames = 0;
    int failed = 0;
    for (;;) {
        int32_t count = 0;
        while (VI_boManageStreamProgress(s, &count) && count < kVideoRingChunks) THREAD_yield(1);
        if (s->loader.frame) {
            PI_vReleaseFrame(s->loader.codec, s->loader.frame);
            s->loader.frame = nullptr;
        }
        VP6_FrameS* f = VP6_CodecDecodeChunk(s->loader.codec, nullptr);
        if (!f) {
            if (s->bOutOfData) break;
            continue;
        }
        s->loader.frame = f;
        if (!dir.empty()) {
            char name[32];
            std::snprintf(name, sizeof name, "%05d.png", frames);
            std::string error;
            const std::vector<uint8_t> rgb = FrameToRgb(*f);
            if (!PngWriteRgb((std::filesystem::path(dir) / name).string(), rgb.data(), f->width, f->height, &error)) {
                std::fprintf(stderr, "movie: %s\n", error.c_str());
                ++failed;
            }
        }
        ++frames;
    }
    VI_vStopAccepting(s);
    STREAM_destroy(stream);
    s->streamHandle = s->readHandle = nullptr;
    VI_vFreeVideoSequence(s);
    gGolfAllocator.Free(ring, 0);
    gGolfAllocator.Free(image, 0);
    std::printf("%d frames\n", frames);
    return failed ? 1 : 0;
}

int RunMovie(int argc, char** argv) {
    CLI::App app{"Movie files", "korvo-tool movie"};
    app.require_subcommand(1);
    std::string file, dir;
    CLI::App* play = app.add_subcommand("play", "Decode every frame of FILE; with --dump-frames write DIR/00000.png, ...");
    play->add_option("FILE", file, "the movie file")->required();
    play->add_option("--dump-frames", dir, "the output folder (created when missing)");
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    return Play(file, dir);
}

const SubcommandRegistration kReg{"movie", "movie files: play (decode, dump frames as PNG)", &RunMovie};

}  // namespace
