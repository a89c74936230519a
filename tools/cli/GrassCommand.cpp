// korvo-tool grass info: the grass of data-stream files, loaded with the grass clients registered as a
// hole load registers them for a number of players, and the pool and distances it sets up.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>
#include <vector>

#include "core/GLOBALS.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/Grass.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

int RunGrass(int argc, char** argv) {
    CLI::App app{"Grass of data-stream files"};
    app.require_subcommand(1);
    CLI::App* info = app.add_subcommand("info", "Load the files' grass chunks and print the grass set-up");
    std::vector<std::string> files;
    int players = 1;
    bool wide = false;
    info->add_option("FILE", files, "data-stream files (.gcb)")->required()->check(CLI::ExistingFile);
    info->add_option("--players", players, "players of the round (1 to 4; four load no grass)")
        ->check(CLI::Range(1, 4))
        ->capture_default_str();
    info->add_flag("--widescreen", wide, "distances as with widescreen on (x 0.9)");
    info->footer(
        "Prints: grass L density D factor K / reach R fade F start S / grid OX OZ W H / patches N cells C /\n"
        "pool P large A capacity U small B capacity V (16-byte units), or \"no grass\".\n"
        "Exit 1 when no 'gras' was kept or a chunk was refused.");
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);

    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = gcbload::LoadFiles(files, &chunks);
    if (!clean) std::fprintf(stderr, "korvo-tool grass: the files did not load cleanly (see above)\n");
    gg.numberOfPlayers = players;
    GLOBALS_SetWidescreen(wide ? 1 : 0);
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    Grass_vInitModule();
    const bool registered = players <= 3;
    const unsigned diagnosticsBefore = Diag_Count();
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id == kNetworkChunkId) {
            gcbload::HandHoleChunk(c);
            continue;
        }
        if (!registered || (c.id != FourCC("gras") && c.id != FourCC("gmcd") && c.id != FourCC("grkb"))) continue;
        TStreamData* r = gcbload::ChunkRecord(c);
        if (!r) {
            std::fprintf(stderr, "korvo-tool grass: out of game memory for a %u-byte chunk\n", unsigned(c.dataSize));
            clean = false;
            continue;
        }
        if (c.id == FourCC("gras"))
            GrassStream_vLoadDatafromStream(r);
        else if (c.id == FourCC("gmcd"))
            GrassStream_vLoadMatChangeDataFromStream(r);
        else
            GrassStream_vLoadRowDrawKickDataFromStream(r);
    }
    if (Diag_Count() != diagnosticsBefore) clean = false;
    const Grass_SGrassMgr& m = g_sCurrentGrassMgr;
    int status = clean ? 0 : 1;
    if (!m.spGrasChunk) {
        std::printf("no grass\n");
        status = 1;
    } else {
        int32_t cells = 0;
        for (int32_t i = 0; i < int32_t(m.sGridWidth) * int32_t(m.sGridHeight); ++i) {
            const int16_t index = int16_t(uint16_t(m.pCellTable[2 * i]) << 8 | m.pCellTable[2 * i + 1]);
            if (index >= 0 && uint32_t(index) < m.uiPatchCount) ++cells;
        }
        const int32_t large = m.iPoolCount / 4;
        std::printf("grass %d density %d factor %d\n", int(m.iGrassLevel), int(m.iRowsPerPatch), int(m.iCapacityFactor));
        std::printf("reach %.4f fade %.4f start %.4f\n", double(m.fReach), double(m.fFadeLength), double(m.fFadeStart));
        std::printf("grid %d %d %d %d\n", int(m.sOriginX), int(m.sOriginZ), int(m.sGridWidth), int(m.sGridHeight));
        std::printf("patches %u cells %d\n", unsigned(m.uiPatchCount), int(cells));
        std::printf("pool %d large %d capacity %d small %d capacity %d\n", int(m.iPoolCount), int(large),
                    int(large > 0 ? m.spPool[0].iCapacity : 0), int(m.iPoolCount - large),
                    int(m.iPoolCount > large ? m.spPool[large].iCapacity : 0));
    }
    Grass_vDeInitForHole();
    return status;
}

const SubcommandRegistration kRegistration{"grass", "grass chunks of data-stream files: info", &RunGrass};

}  // namespace
