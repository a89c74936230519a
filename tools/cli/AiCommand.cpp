// korvo-tool ai clubs: the shot expertise's club distances for one computer golfer, with no course loaded.
// korvo-tool ai plan: one computer golfer's decision for a ball on a hole of a disc, by the real search.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <sstream>
#include <string>

#include "ai/AICore.h"
#include "ai/Expert.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "course/TerrainGameData.h"
#include "course/TerrainLinks.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GolferStats.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/HoleLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

// The returned number is the position in the table, and it later indexes ClubAvailable as the shot
// type. The search starts at 1, so "putt" (position 0) is refused with -1 like an unknown word,
// while "chip" gives 2. The comparison is case-sensitive.
int ShotTypeByName(const std::string& name) {
    static const char* const kNames[] = {"putt", "full", "chip", "pitch", "punch", "flop"};
    for (int t = 1; t < 6; ++t)
        if (name == kNames[t]) return t;
    return -1;
}

// Each comma becomes a space before two numbers are read, so "12.5,-40" and "12.5 -40" both give
// 12.5 and -40. Anything left over fails the parse, as in "1,2,3" or "1,2x". On failure out may
// already be partly written, so callers must use it only after a true result.
bool ParseXZ(const std::string& text, float* out) {
    std::string t = text;
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    std::string rest;
    return (in >> out[0] >> out[1]) && !(in >> rest) && std::isfinite(out[0]) && std::isfinite(out[1]);
}

// The initial values double as the command's defaults, because CLI11 writes a field only when its
// option is given. The -1 in fromCup lies outside the accepted range, but whether the option was
// given is told to RunPlan separately.
struct PlanOptions {
    std::string disc, course, ball;
    int hole = 0, golfer = 0, power = 100, accuracy = 100, recovery = 100, decideAfter = 3000, pin = 0;
    float fromCup = -1.0f;
    int64_t seed = 1;
    bool screwItUp = false;
};

// Returns 2 for a bad argument, 1 when the hole cannot be loaded or the ball cannot be placed, and
// 0 once the decision is printed. The arguments are checked before anything is loaded, so those
// early returns need no holeload::Close.
int RunPlan(const PlanOptions& o, bool haveBall, bool haveFromCup) {
    auto bad = [](const char* why) {
        std::fprintf(stderr, "korvo-tool ai plan: %s\n", why);
        return 2;
    };
    // Equal flags mean that both options were given or neither was; exactly one must place the
    // ball.
    if (haveBall == haveFromCup) return bad("give either --ball X,Z or --from-cup D");
    float xz[2] = {0.0f, 0.0f};
    if (haveBall && !ParseXZ(o.ball, xz)) return bad("--ball takes X,Z");
    // Written as a negated "at least 0" so that NaN, which fails every comparison, is refused too.
    if (haveFromCup && !(o.fromCup >= 0.0f && std::isfinite(o.fromCup))) return bad("--from-cup takes yards >= 0");
    if (o.hole < 1 || o.hole > 18) return bad("--hole takes 1 to 18");
    if (o.golfer < 0 || o.golfer >= kNumGolfers) return bad("--golfer is outside the roster");
    // These limits make the int8_t casts below lossless; 128 would not fit.
    for (int v : {o.power, o.accuracy, o.recovery})
        if (v < -128 || v > 127) return bad("--power, --accuracy and --recovery take -128 to 127");
    if (o.decideAfter < 0) return bad("--decide-after must not be negative");
    if (o.pin < 0 || o.pin > 3) return bad("--pin takes 0 to 3");

    std::string error;
    // From here on each way out calls holeload::Close, including the one after a failed load.
    if (!holeload::Load(o.disc, o.course, o.hole, nullptr, &error)) {
        std::fprintf(stderr, "korvo-tool ai plan: %s\n", error.c_str());
        holeload::Close();
        return 1;
    }
    // All four random streams start from the same seed, narrowed to 32 bits, so that a decision
    // can be repeated by giving the seed again.
    for (int32_t stream = 0; stream < 4; ++stream)
        Misc_SetSeedFunc(static_cast<eRandomType>(stream), static_cast<int32_t>(o.seed));
    EXPERT_Init();
    Wind_SetPhysicsWind(0.0f, 0);
    GameMgr()->CreateGameMode(0);
    Ter_SetRoundFlagPosition(o.pin);
    // The round has a single player in slot 0, the slot that the GetGamePlayer, tuning and brain
    // calls below also use.
    gg.numberOfPlayers = 1;
    gg.golfer[0] = static_cast<Golfer_t>(o.golfer);
    gg.controller[0] = kCtrlComputer;
    gg.teeColour[0] = 0;
    // The computer options become the golfer's displayed attributes when its brain is bound.
    GLOBALS_SetAITuningVal(0, static_cast<int8_t>(o.power));
    GLOBALS_SetAITuningVal(1, static_cast<int8_t>(o.accuracy));
    GLOBALS_SetAITuningVal(2, static_cast<int8_t>(o.recovery));

    GamePlayer* gp = GetGamePlayer(0);
    gp->golfer.golferIndex = static_cast<Golfer_t>(o.golfer);
    std::memset(gp->hole.strokes, 0, sizeof gp->hole.strokes);
    // The default shot comes first, because the controller, bag and attributes written below must
    // replace whatever it puts there.
    gp->InitDefaultShot();
    CoreShotInfo_t& shot = gp->shot;
    shot.controller = kCtrlComputer;
    // One bit is set for each club, so the golfer may choose from the whole bag. With three clubs
    // the mask would be 8 - 1 = 7.
    shot.clubBag = (1u << kNumClubs) - 1;
    shot.driverMishitCount = 0;
    for (int s = 0; s < 12; ++s) shot.playingAttr[s] = shot.displayAttr[s] = 80;

    GameModeBase* mode = GameMgr()->GetGameMode();
    // Without a game mode, flag index 0 is used.
    const float* cup = Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0);
    if (haveFromCup) {
        // D yards from the cup along the ground towards the tee.
        const float* tee = Ter_GetTeeLocation(0);
        // Only X and Z count, so the distance is horizontal. With the cup at (0, 0) and the tee at
        // (300, 400), len is 500 and the direction (0.6, 0.8); --from-cup 50 then puts the ball at
        // (30, 40).
        float dx = tee[0] - cup[0], dz = tee[2] - cup[2];
        const float len = std::sqrt(dx * dx + dz * dz);
        if (len > 0.0f) {
            dx /= len;
            dz /= len;
        } else {
            // Tee and cup share one spot, so there is no direction to normalise; -Z is taken
            // instead of dividing by zero.
            dx = 0.0f;
            dz = -1.0f;
        }
        xz[0] = cup[0] + dx * o.fromCup;
        xz[1] = cup[2] + dz * o.fromCup;
    }
    PhysicsBall_t& ball = shot.ball;
    std::memset(static_cast<void*>(&ball), 0, sizeof ball);
    const float start[4] = {xz[0], 0.0f, xz[1], 1.0f};
    // The start height is given as 0. A nonzero result is reported as no ground at that X and Z,
    // and the command stops before a brain is set up.
    if (Physics_InitBall(&ball, start, 0, 0) != 0) {
        std::fprintf(stderr, "korvo-tool ai plan: no ground under (%g, %g)\n", double(xz[0]), double(xz[1]));
        holeload::Close();
        return 1;
    }
    // The start is copied from the ball after its placement, not from the requested point, so the
    // shot and the ball agree on the position.
    for (int k = 0; k < 4; ++k) shot.startPosition[k] = ball.position[k];
    // With X as the first argument the angle is measured from +Z towards +X: a cup straight along
    // +X gives a quarter turn. This points the shot at the cup before the brain begins.
    shot.aimAngle = std::atan2(cup[0] - ball.position[0], cup[2] - ball.position[2]);

    AICore::ms_Singleton->InitialSetup(0, true, 0);
    // The tuning values must already be set at this point, since they reach the golfer's
    // attributes when the brain is bound.
    AIBrain* brain = AICore_GetBrain(0, 1);
    int calls = 0;
    if (brain) {
        bool done = false;
        // Think is called until it reports a decision. Its first argument turns true once N calls
        // have been made, so --decide-after 0 forces the first call and the default 3000 forces
        // the 3001st. The loop has no other limit and relies on Think returning true in the end.
        while (!done) {
            done = brain->Think(calls >= o.decideAfter, false);
            ++calls;
        }
    }
    // With no brain the line is still printed, with 0 calls, zero vectors and lie -1. Aim, final
    // position and lie come from the brain's best attempt, the other values from the shot itself.
    const AIAttemptedShots* best = brain ? &brain->m_bestAttempt : nullptr;
    const float zero[4] = {};
    const float* aim = best ? best->m_aim : zero;
    const float* fin = best ? best->m_finalPos : zero;
    std::printf("calls %d type %d club %d putter %d strength %.4f trajectory %.4f yaw %.4f aim %.4f %.4f %.4f "
                "final %.4f %.4f %.4f lie %d\n",
                calls, shot.shotType, shot.club, shot.putterClass, double(shot.strength), double(shot.ballInStance),
                double(shot.aimAngle), double(aim[0]), double(aim[1]), double(aim[2]), double(fin[0]),
                double(fin[1]), double(fin[2]), best ? best->m_lie : -1);
    // The spoiling happens after the decision has been printed, so the output holds the shot both
    // before and after it.
    if (o.screwItUp) {
        if (brain) brain->ScrewItUp();
        std::printf("spoiled yaw %.4f strength %.4f\n", double(shot.aimAngle), double(shot.strength));
    }
    holeload::Close();
    return 0;
}

int RunAi(int argc, char** argv) {
    CLI::App app{"The shot expertise of the computer golfer", "korvo-tool ai"};
    app.require_subcommand(1);
    PlanOptions po;
    CLI::App* plan = app.add_subcommand("plan", "one computer golfer's decision for a ball on a hole of a disc");
    plan->add_option("--disc", po.disc, "the disc root (a folder holding data/)")->required();
    plan->add_option("--course", po.course, "course code (ASHB) or course-table row")->required();
    plan->add_option("--hole", po.hole, "hole 1 to 18")->required();
    // The option handles are kept because count() tells a given option from an untouched default.
    CLI::Option* ballOpt = plan->add_option("--ball", po.ball, "X,Z of the ball on the ground (yards)");
    CLI::Option* cupOpt = plan->add_option("--from-cup", po.fromCup, "the ball D yards from the cup towards the tee");
    plan->add_option("--golfer", po.golfer, "roster golfer (default 0)");
    plan->add_option("--pin", po.pin, "flag position (pin placement) 0 to 3 (default 0)");
    plan->add_option("--power", po.power, "computer option power, -128 to 127 (default 100)");
    plan->add_option("--accuracy", po.accuracy, "computer option accuracy, -128 to 127 (default 100)");
    plan->add_option("--recovery", po.recovery, "computer option recovery, -128 to 127 (default 100)");
    plan->add_option("--seed", po.seed, "seed of the four random streams (default 1)");
    plan->add_option("--decide-after", po.decideAfter, "force the decision after N calls (default 3000)");
    plan->add_flag("--screw-it-up", po.screwItUp, "spoil the decided shot as the shot set-up does");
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
    if (app.got_subcommand("plan")) return RunPlan(po, ballOpt->count() > 0, cupOpt->count() > 0);

    auto bad = [](const char* why) {
        std::fprintf(stderr, "korvo-tool ai clubs: %s\n", why);
        return 2;
    };
    const int shotType = ShotTypeByName(type);
    // This refuses "putt" as well, since ShotTypeByName gives -1 for it.
    if (shotType < 0) return bad("--type takes full, chip, pitch, punch or flop");
    if (power < -128 || power > 127) return bad("--power takes -128 to 127");
    if (setup < 0 || setup > 255) return bad("--setup takes 0 to 255");
    // NaN is the one value that differs from itself.
    if (!(trajectory == trajectory)) return bad("--trajectory must be a number");

    gcbload::StartUp();
    EXPERT_Init();
    // One computer golfer, no course, no game mode: its power is its playing attribute, its bag empty.
    GameMgr()->SetGameModeForTest(nullptr);
    GamePlayer* gp = GetGamePlayer(0);
    CoreShotInfo_t& shot = gp->shot;
    shot.controller = kCtrlComputer;
    // All attributes are cleared before slot 0 gets the power, so nothing left in the player
    // record affects the distances.
    std::memset(shot.playingAttr, 0, sizeof shot.playingAttr);
    std::memset(shot.displayAttr, 0, sizeof shot.displayAttr);
    std::memset(shot.attrBonus, 0, sizeof shot.attrBonus);
    std::memset(shot.attrLevel, 0, sizeof shot.attrLevel);
    shot.playingAttr[0] = shot.displayAttr[0] = int8_t(power);
    shot.clubBag = 0;
    shot.ball.lie = 0;
    shot.setupByte = uint8_t(setup);

    for (Club_t club = 0; club < kNumClubs; ++club) {
        // Clubs not allowed for this shot type are left out, so the printed club numbers may have
        // gaps.
        if (!ClubAvailable[shotType][club]) continue;
        std::printf("%d %.2f\n", club,
                    double(EXPERT_PlrClubDistance(&shot, shotType, club, trajectory, true)));
    }
    return 0;
}

// RunAi is local to this namespace and is reached through this registration.
const SubcommandRegistration kReg{"ai", "the computer golfer: clubs, plan", &RunAi};

}  // namespace
