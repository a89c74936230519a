// korvo-tool hoops: loads stream files through the game's loader and hands their actor chunks to the
// actor kernel while the hoops course is the current mode, then prints the ring slots the hoop actors
// took, in slot order, and how many hoop records were read and left without a slot.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/Resources.h"
#include "core/UKernel.h"
#include "game/GameManager.h"
#include "modes/GameModeSkillz18.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

constexpr uint8_t kHoopKind = 12;

// A float for the listing: four decimals, and -0 printed as 0.
double Shown(float v) {
    const double d = static_cast<double>(v);
    return std::fabs(d) < 0.00005 ? 0.0 : d;
}

int RunHoops(int argc, char** argv) {
    CLI::App app{"List the hoop rings stream files place on the hoops course", "korvo-tool hoops"};
    float scale = 1.0f;
    std::vector<std::string> files;
    app.add_option("--scale", scale, "the ring scale (default 1)");
    app.add_option("FILE", files, "stream files (.gcb, .hog)")->required();
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (!std::isfinite(scale) || scale <= 0.0f) {
        std::fprintf(stderr, "korvo-tool hoops: --scale %g: want a positive number\n", static_cast<double>(scale));
        return 2;
    }
    gcbload::StartUp();
    std::vector<gcbload::LoadedChunk> chunks;
    bool clean = gcbload::LoadFiles(files, &chunks);

    Resources_InitModule();
    Kernel_InitModule();
    GameMgr()->CreateGameMode(13);
    GameModeSkillz18::ClearTargets();
    GameModeSkillz18::m_ringScale = scale;
    int32_t hoops = 0;
    for (const gcbload::LoadedChunk& c : chunks) {
        if (c.id != FourCC("Cact")) continue;
        // The 'tACT' record first: its header, the key word, then the kind byte.
        if (c.data.size() > 12 && c.data[12] == kHoopKind) ++hoops;
        if (TStreamData* r = gcbload::ChunkRecord(c)) Kernel_DownloadInstance(r);
    }
    int32_t placed = 0;
    for (int32_t k = 0; k < GameModeSkillz18::kSlots; ++k) {
        const SkillzTarget& t = GameModeSkillz18::m_targets[k];
        if (t.shotNumber == 0) continue;
        ++placed;
        std::printf(
            "slot %d shot %d points %d spin %.4f radius %.4f scale %.4f %.4f %.4f centre %.4f %.4f %.4f axis %.4f %.4f "
            "%.4f d %.4f colour %d %d %d\n",
            k, t.shotNumber, t.points, Shown(t.spinSpeed), Shown(t.radius), Shown(t.scale[0]), Shown(t.scale[1]),
            Shown(t.scale[2]), Shown(t.centre[0]), Shown(t.centre[1]), Shown(t.centre[2]), Shown(t.plane[0]),
            Shown(t.plane[1]), Shown(t.plane[2]), Shown(t.plane[3]), t.colour[0], t.colour[1], t.colour[2]);
    }
    const int32_t unplaced = hoops - placed;
    std::printf("rings %d unplaced %d\n", hoops, unplaced);
    std::fflush(stdout);
    Kernel_CloseModule();
    return clean && unplaced == 0 ? 0 : 1;
}

const SubcommandRegistration kReg{"hoops", "the hoops course's ring slots of stream files", &RunHoops};

}  // namespace
