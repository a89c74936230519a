// korvo-tool fe bank FILE: loads a front-end clip bank's header as the viewer does and prints
// `N clips`, then per clip `I "NAME" OFFSET SIZE` (file offset and bytes); exit 1 when the header is
// refused (0 clips printed).
// korvo-tool fe render [--disc DIR] [--model 23|24] [--frames N] [--display golfer|clubs|ball] OUT.png:
// opens the front end headless on the virtual clock, asks the viewer for the golfer, draws N frames
// through the front end's renderer over a grey view and writes the last 512 x 496 picture; exit 1 when
// the golfer never became ready.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

#include <cstring>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "createplayer/FEAnimManager.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "game/GOentry.h"
#include "game/GameState.h"
#include "game/Main.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/gx/GX.h"
#include "platform/host/Clock.h"
#include "platform/host/Png.h"
#include "platform/vi/VI.h"
#include "platform/vi/VIHost.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "tools/cli/BuildPaths.h"
#include "tools/cli/FeOpen.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

namespace fs = std::filesystem;

int Bank(const std::string& file) {
    const fs::path p = fs::absolute(file);
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    if (!DVDHostSetRoot(p.parent_path().string().c_str())) {
        std::fprintf(stderr, "korvo-tool fe bank: %s: the folder cannot be used\n", file.c_str());
        std::printf("0 clips\n");
        return 1;
    }
    File_InitOnce();
    const unsigned before = Diag_Count();
    auto* streamer = new (QV::golf) FEAnimStreamer();
    if (!streamer) return 1;
    streamer->LoadStreamableFilesHeader(FEAnimStreamer::kMale, p.filename().string().c_str());
    const FEAnimStreamer::StreamGroup& g = streamer->groups[0];
    std::printf("%d clips\n", g.count);
    for (int32_t i = 0; i < g.count; ++i) {
        const FEAnimStreamer::SkaEntry& e = g.entries[i];
        std::string name(e.name, strnlen(e.name, 16));
        std::printf("%d %s %u %u\n", i, quote::Name(name).c_str(), e.offset, e.size);
    }
    const bool refused = g.count == 0 && Diag_Count() != before;
    const bool readable = fs::is_regular_file(p) && fs::file_size(p) >= 8192;
    streamer->FreeGroups();
    streamer->~FEAnimStreamer();
    gGolfAllocator.Free(streamer, 0);
    return refused || !readable ? 1 : 0;
}

int Render(const std::string& disc, int32_t model, int32_t frames, const std::string& display, const std::string& out) {
    const int32_t mode = display == "clubs" ? 1 : display == "ball" ? 2 : 0;
    FE_sCharRenderMgr* m = FeOpenHeadless(disc, "fe render");
    if (!m) return 1;
    FE_setupStreaming(model);
    // The grey view stands where the front end's movie layer would draw between the two passes; with no
    // movie layer the golfer is drawn straight over it.
    FE_bUseOffscreenBuffer = 0;
    std::vector<uint8_t> rgb(size_t(512) * 496 * 3, 0);
    bool ready = false, asked = false;
    for (int32_t f = 0; f < frames; ++f) {
        Displ_FrameStart();
        // The grey view behind the golfer (the front end's movies would draw there).
        if (RC_SRenderCtx* ctx = ViewController_IsActive(0) ? ViewController_GetRenderContext(0) : nullptr) {
            ctx->ClearColour[0] = ctx->ClearColour[1] = ctx->ClearColour[2] = 0.5f;
            ctx->ClearColour[3] = 1.0f;
            RC_vPrepareRenderCtx(ctx);
            RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH | RC_CLEAR_COLOUR);
        }
        // The display asked for once the golfer is set up (the set-up shows the golfer itself).
        if (mode != 0 && !asked && m->slot.ready && m->slot.setupMode == m->viewerMode) {
            m->requestedDisplayMode = mode;
            asked = true;
        }
        GO_vRenderFE();
        GXDrawDone();
        ready = ready || (m->slot.ready && m->slot.character);
        if (f + 1 == frames)
            for (uint32_t y = 0; y < 496; ++y)
                for (uint32_t x = 0; x < 512; ++x) {
                    uint32_t c = 0;
                    GXPeekARGB(uint16_t(x), uint16_t(y), &c);
                    uint8_t* p = &rgb[(size_t(y) * 512 + x) * 3];
                    p[0] = uint8_t(c >> 16);
                    p[1] = uint8_t(c >> 8);
                    p[2] = uint8_t(c);
                }
        Displ_FrameEnd();
        // The end of a front-end frame: a golfer let go is freed once it is no longer drawn.
        FE_vFreeUnusedCharacters();
        Displ_WaitTilLastFrameFinished();
        VIWaitForRetrace();
    }
    std::string error;
    if (!PngWriteRgb(out, rgb.data(), 512, 496, &error)) {
        std::fprintf(stderr, "korvo-tool fe render: %s\n", error.c_str());
        return 1;
    }
    if (!ready) {
        std::fprintf(stderr, "korvo-tool fe render: the golfer of model %d never became ready\n", model);
        return 1;
    }
    return 0;
}

int RunFe(int argc, char** argv) {
    CLI::App app{"korvo-tool fe: the front-end viewer's data", "korvo-tool fe"};
    app.require_subcommand(1);
    std::string file;
    CLI::App* bank = app.add_subcommand("bank", "list a clip bank's header");
    bank->add_option("FILE", file, "the bank file")->required();
    std::string disc = kKorvoSampleDiscDir, display = "golfer", out;
    int32_t model = 23, frames = 200;
    CLI::App* render = app.add_subcommand("render", "draw the front end's golfer and write the last picture");
    render->add_option("--disc", disc, "the disc folder");
    render->add_option("--model", model, "the created golfer: 23 or 24")->check(CLI::IsMember({23, 24}));
    render->add_option("--frames", frames, "frames drawn")->check(CLI::Range(1, 100000));
    render->add_option("--display", display, "what the viewer shows")->check(CLI::IsMember({"golfer", "clubs", "ball"}));
    render->add_option("OUT", out, "the picture (PNG)")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (bank->parsed()) return Bank(file);
    if (render->parsed()) return Render(disc, model, frames, display, out);
    return 2;
}

const SubcommandRegistration kReg{"fe", "the front-end viewer: fe bank FILE, fe render [--disc DIR] [--model 23|24] [--frames N] [--display golfer|clubs|ball] OUT.png", &RunFe};

}  // namespace
