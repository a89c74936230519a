// korvo-tool gx replay: plays a frame capture (KORVO_GX_CAPTURE) back through the software renderer.
#include <CLI/CLI.hpp>

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "platform/gx/GXHost.h"
#include "platform/host/Png.h"
#include "platform/vi/VIHost.h"
#include "tools/cli/Subcommand.h"

namespace {

int RunGx(int argc, char** argv) {
    CLI::App app{"The software graphics processor's frame captures", "korvo-tool gx"};
    app.require_subcommand(1);
    std::string path, out;
    unsigned repeat = 1;
    CLI::App* replay = app.add_subcommand("replay", "Play a frame capture back, print the time per frame");
    replay->add_option("FILE", path, "the capture (written with KORVO_GX_CAPTURE=FRAME:FILE)")->required();
    replay->add_option("--repeat,-n", repeat, "times to play it (the time is the average)")
        ->capture_default_str()
        ->check(CLI::Range(1u, 100000u));
    replay->add_option("--out,-o", out, "write the frame (its last display copy) as a PNG");
    CLI11_PARSE(app, argc, argv);

    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "korvo-tool gx replay: cannot read %s\n", path.c_str());
        return 1;
    }
    std::vector<uint8_t> file((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    GXReplayResult r;
    std::string error;
    double total = 0;
    for (unsigned i = 0; i < repeat; ++i) {
        auto t0 = std::chrono::steady_clock::now();
        if (!GXHost_Replay(file, &r, &error)) {
            std::fprintf(stderr, "korvo-tool gx replay: %s: %s\n", path.c_str(), error.c_str());
            return 1;
        }
        total += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
    }
    std::printf("%s: %.2f ms a frame over %u replay%s (%u raster threads), frame %u x %u\n", path.c_str(),
                total * 1e3 / repeat, repeat, repeat == 1 ? "" : "s", GXHost_Threads(), r.xfbWidth, r.xfbLines);
    if (!out.empty()) {
        if (r.xfb.empty()) {
            std::fprintf(stderr, "korvo-tool gx replay: the capture made no display copy; no PNG written\n");
            return 1;
        }
        std::vector<uint8_t> rgb(size_t(r.xfbWidth) * r.xfbLines * 3);
        uint32_t stride = r.xfbLines > 1 ? uint32_t((r.xfb.size() - size_t(r.xfbWidth) * 2) / (r.xfbLines - 1))
                                         : r.xfbWidth * 2;
        VIHost_XfbToRgb(r.xfb.data(), r.xfbWidth, r.xfbLines, stride, rgb.data());
        if (!PngWriteRgb(out, rgb.data(), r.xfbWidth, r.xfbLines, &error)) {
            std::fprintf(stderr, "korvo-tool gx replay: %s\n", error.c_str());
            return 1;
        }
    }
    return 0;
}

const SubcommandRegistration kReg{"gx", "software renderer frame captures: replay FILE [--repeat N] [--out PNG]",
                                  &RunGx};

}  // namespace
