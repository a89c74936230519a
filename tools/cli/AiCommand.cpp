// korvo-tool ai: the shot expertise's club distances for one computer golfer, with no course loaded.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <cstring>
#include <string>

#include "ai/Expert.h"
#include "ai/HubInterim.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

int ShotTypeByName(const std::string& name) {
    static const char* const kNames[] = {"putt", "full", "chip", "pitch", "punch", "flop"};
    for (int t = 1; t < 6; ++t)
        if (name == kNames[t]) return t;
    return -1;
}

int RunAi(int argc, char** argv) {
    CLI::App app{"The shot expertise of the computer golfer", "korvo-tool ai"};
    app.require_subcommand(1);
    CLI::App* clubs =
        app.add_subcommand("clubs", "each allowed club's full-swing distance for one computer golfer");
    std::string type = "full";
    int power = 100, setup = 0;
    float trajectory = 0.0f;
    clubs->add_option("--type", type, "full, chip, pitch, punch or flop (default full)");
    clubs->add_option("--power", power, "effective power attribute, -128 to 127 (default 100)");
    clubs->add_option("--trajectory", trajectory, "trajectory, negative low, positive high (default 0)");
    clubs->add_option("--setup", setup, "the shot set-up byte, 0 to 255 (default 0)");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help is not an error; any bad argument exits with status 2.
        return app.exit(e) == 0 ? 0 : 2;
    }

    auto bad = [](const char* why) {
        std::fprintf(stderr, "korvo-tool ai clubs: %s\n", why);
        return 2;
    };
    const int shotType = ShotTypeByName(type);
    if (shotType < 0) return bad("--type takes full, chip, pitch, punch or flop");
    if (power < -128 || power > 127) return bad("--power takes -128 to 127");
    if (setup < 0 || setup > 255) return bad("--setup takes 0 to 255");
    if (!(trajectory == trajectory)) return bad("--trajectory must be a number");

    gcbload::StartUp();
    EXPERT_Init();
    HubInterim_Reset();
    // One computer golfer, no course, no game mode: its power is its playing attribute, its bag empty.
    GameMgr()->SetGameModeForTest(nullptr);
    GamePlayer* gp = GetGamePlayer(0);
    CoreShotInfo_t& shot = gp->shot;
    shot.controller = kCtrlComputer;
    std::memset(shot.playingAttr, 0, sizeof shot.playingAttr);
    std::memset(shot.displayAttr, 0, sizeof shot.displayAttr);
    std::memset(shot.attrBonus, 0, sizeof shot.attrBonus);
    std::memset(shot.attrLevel, 0, sizeof shot.attrLevel);
    shot.playingAttr[0] = shot.displayAttr[0] = int8_t(power);
    shot.clubBag = 0;
    shot.ball.lie = 0;
    shot.setupByte = uint8_t(setup);

    for (Club_t club = 0; club < kNumClubs; ++club) {
        if (!ClubAvailable[shotType][club]) continue;
        std::printf("%d %.2f\n", club,
                    double(EXPERT_PlrClubDistance(&shot, shotType, club, trajectory, true)));
    }
    return 0;
}

const SubcommandRegistration kReg{"ai", "the computer golfer's knowledge: clubs", &RunAi};

}  // namespace
