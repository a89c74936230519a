// korvo-tool challenge grid: lays the star-challenge events out on their board grid from the event clips
// of a board movie, as the board screen does, and prints each event's cell.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "career/MetaGameKorvoChallenge.h"
#include "core/GLOBALS.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "graphics/TextureGroupManager.h"
#include "platform/os/OS.h"
#include "tools/cli/Subcommand.h"
#include "uiruntime/LoadZFX.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"

namespace {

bool ReadBytes(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        std::fprintf(stderr, "korvo-tool challenge: cannot read %s\n", path.c_str());
        return false;
    }
    out->assign(std::istreambuf_iterator<char>(f), std::istreambuf_iterator<char>());
    return true;
}

// Starts the UI runtime, loads the movie containers in order (the first plays in _level0), runs one
// update so their first frames place the clips, then builds the grid. With more than one file (the front
// end's root first, the board's own movie after it) the board screen is opened first, as the front end
// opens it, so the root's screen clip loads the board's movie.
int Grid(const std::vector<std::string>& files) {
    std::vector<std::vector<uint8_t>> contents(files.size());
    for (size_t k = 0; k < files.size(); ++k)
        if (!ReadBytes(files[k], &contents[k])) return 1;
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    gg.mode = 3;
    TG_vInitModule();
    ZIF_vInitModule();
    int status = 0;
    std::vector<uint8_t*> blocks;
    for (size_t k = 0; k < files.size() && status == 0; ++k) {
        auto* block = new (QV::golf) uint8_t[contents[k].size() + 4];
        if (block == nullptr) {
            std::fprintf(stderr, "korvo-tool challenge: no game memory for %s\n", files[k].c_str());
            status = 1;
            break;
        }
        std::memcpy(block, contents[k].data(), contents[k].size());
        blocks.push_back(block);
        int32_t slot = -1;
        if (!LoadZFXFromBinary(block, static_cast<int32_t>(contents[k].size()), slot, true)) {
            std::fprintf(stderr, "korvo-tool challenge: %s was refused\n", files[k].c_str());
            status = 1;
        }
    }
    if (status == 0) {
        ZIF_vUpdate(20);
        if (files.size() > 1) {
            ZifCallFunction("OpenScreen", nullptr, nullptr, 1, "mgkv");
            for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
        }
        MetaGame_KorvoChallenge_Data_base* map = MG_KorvoChallengeDB();
        map->InitOnce();
        map->Reset();
        map->BuildDimpleGrid();
        int placed = 0;
        for (int32_t id = 0; id < kNumDimples; ++id) {
            const Dimple::Data* d = map->GetDimple(id);
            std::printf("event %d column %d row %d\n", static_cast<int>(id), static_cast<int>(d->m_gridX),
                        static_cast<int>(d->m_gridY));
            // An event that shared a cell is left off the grid, so placed events never share one.
            if (d->m_gridX >= 0 && d->m_gridY >= 0) ++placed;
        }
        std::printf("%d placed\n", placed);
        if (placed != kNumDimples) status = 1;
    }
    ZIF_vCloseModule();
    TG_vCloseModule();
    for (uint8_t* b : blocks) delete[] b;
    return status;
}

int RunChallenge(int argc, char** argv) {
    CLI::App app{"star-challenge board"};
    app.require_subcommand(1);
    std::vector<std::string> files;
    CLI::App* grid = app.add_subcommand("grid", "lay the 86 events out from the board movie's event clips");
    grid->add_option("FILE", files, "movie containers, loaded in order (the first plays in _level0; with more than one the board screen is opened)")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return Grid(files);
}

const SubcommandRegistration kRegistration{"challenge", "star-challenge board: grid", &RunChallenge};

}  // namespace
