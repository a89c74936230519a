// korvo-tool fe bank FILE: loads a front-end clip bank's header as the viewer does and prints
// `N clips`, then per clip `I "NAME" OFFSET SIZE` (file offset and bytes); exit 1 when the header is
// refused (0 clips printed).
#include <cstdio>
#include <filesystem>
#include <string>

#include <CLI/CLI.hpp>

#include <cstring>

#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "createplayer/FEAnimManager.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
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

int RunFe(int argc, char** argv) {
    CLI::App app{"korvo-tool fe: the front-end viewer's data", "korvo-tool fe"};
    app.require_subcommand(1);
    std::string file;
    CLI::App* bank = app.add_subcommand("bank", "list a clip bank's header");
    bank->add_option("FILE", file, "the bank file")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (bank->parsed()) return Bank(file);
    return 2;
}

const SubcommandRegistration kReg{"fe", "the front-end viewer's clip banks: fe bank FILE", &RunFe};

}  // namespace
