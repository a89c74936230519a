// korvo-tool anim play: loads a golfer's animation files from a disc as a hole does (the global file,
// the golfer's library file, patching and merging), makes the golfer on the writers' skeleton with its
// IK and secondary-motion chains, and runs its animation states frame by frame on a fixed 1/60 s step,
// printing each body-state change.
#include <CLI/CLI.hpp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "ai/Event.h"
#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "anim/DynChain.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/Misc.h"
#include "core/threads.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "shot/Wind.h"
#include "tools/cli/BuildPaths.h"
#include "tools/cli/GcbLoad.h"
#include "tools/writers/AnimWriter.h"

namespace {

// One state change to make at the start of a frame, with frames counted from 0.
struct Request {
    int32_t state, frame;
};

// For "6@120" the '@' is at index 1, so the first strtol must stop exactly there, giving state 6,
// and the second must reach the end, giving frame 120. "6x@3", "@3" and "6@" are all refused, and
// *r is written only on success.
bool ParseRequest(const std::string& s, Request* r) {
    const size_t at = s.find('@');
    if (at == std::string::npos || at == 0 || at + 1 >= s.size()) return false;
    char* end = nullptr;
    const long st = std::strtol(s.c_str(), &end, 10);
    if (end != s.c_str() + at || st < 0 || st >= kCharAnimState_Count) return false;
    const long fr = std::strtol(s.c_str() + at + 1, &end, 10);
    if (*end || fr < 0) return false;
    *r = {int32_t(st), int32_t(fr)};
    return true;
}

// Clip names fill up to 16 bytes and may lack a terminator, so the length is bounded rather than
// found with strlen.
std::string Quoted(const char* name) {
    return "\"" + std::string(name, strnlen(name, 16)) + "\"";
}

}  // namespace

// Returns 2 for bad arguments, 1 when setup fails or a chunk was refused, and 0 otherwise. All
// arguments are checked before the game's systems start.
int RunAnimPlay(int argc, char** argv) {
    CLI::App app{"Run a golfer's animation states", "korvo-tool anim play"};
    std::string disc = kKorvoSampleDiscDir, wind;
    int32_t golfer = 0, frames = 3000;
    uint32_t seed = 0;
    std::vector<std::string> requestText;
    app.add_option("--disc", disc, "the disc root (default: the sample disc)");
    app.add_option("--golfer", golfer, "the golfer's animation set (default 0)")->check(CLI::Range(0, 98));
    app.add_option("--frames", frames, "frames of 1/60 s to run (default 3000)")->check(CLI::Range(0, 10000000));
    app.add_option("--seed", seed, "seed of the random streams (default 0)");
    app.add_option("--request", requestText, "STATE@FRAME: request a body state at a frame (default 6@0)");
    app.add_option("--wind", wind, "SPEED,DIR: the hole's wind (default 0,0)");
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        // Help also arrives here as an exception; exit() prints it and gives 0, while every real
        // parse error is folded into 2.
        return app.exit(e) == 0 ? 0 : 2;
    }
    std::vector<Request> requests;
    for (const std::string& t : requestText) {
        Request r{};
        if (!ParseRequest(t, &r)) {
            std::fprintf(stderr, "anim play: %s is not STATE@FRAME\n", t.c_str());
            return 2;
        }
        requests.push_back(r);
    }
    if (requests.empty()) requests.push_back({kCharAnimState_Fidget, 0});
    float windSpeed = 0.0f;
    int32_t windDir = 0;
    if (!wind.empty()) {
        char* end = nullptr;
        windSpeed = std::strtof(wind.c_str(), &end);
        // The number must end right at the comma, and the range test also turns away NaN. "12.5,3"
        // gives speed 12.5 and direction 3.
        if (!end || *end != ',' || !(windSpeed >= 0.0f && windSpeed <= 1000.0f)) {
            std::fprintf(stderr, "anim play: %s is not SPEED,DIR\n", wind.c_str());
            return 2;
        }
        const char* d = end + 1;
        const long dir = std::strtol(d, &end, 10);
        // Testing *d catches "5,", where strtol would read nothing, stop at the terminator and
        // return a plausible 0.
        if (!*d || *end || dir < 0 || dir > 7) {
            std::fprintf(stderr, "anim play: %s is not SPEED,DIR (DIR 0 to 7)\n", wind.c_str());
            return 2;
        }
        windDir = int32_t(dir);
    }

    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    Character_MakeAnimPools();
    SKALIB_InitModuleTables();
    DynChain_InitModule();
    Misc_InitModule(int32_t(seed));
    SKALibAnimationManager* m = SKALibMgr();
    m->Init();
    SKALIB_Init_Hole();
    if (!DVDHostSetRoot(disc.c_str())) {
        std::fprintf(stderr, "anim play: %s is not a disc folder\n", disc.c_str());
        return 1;
    }
    File_InitOnce();

    // The hole's golfer: player 0, a hole in play, the ball not fresh.
    gg.mode = 6;
    gg.frameTime = 1.0f / 60.0f;
    gg.framesPerSec = 60.0f;
    physicsWindSpeed = windSpeed;
    physicsWindDirection = windDir;
    // A manager is created only if none exists, and at most once per process because the variable
    // is static. The player lookups below come after it.
    static GamePlayerManager* players = GamePlayerMgr() ? nullptr : new GamePlayerManager();
    (void)players;
    CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(0);
    shot->ball.lie = 1;
    shot->club = 0;
    TCharacter* c = Character_Create();
    if (!c) return 1;
    c->gender = 0;
    c->model = golfer;
    c->playerNumber = 0;
    // The same character is entered in the selection, in player 0 and in the character list, so
    // that code reaching it by any of these routes finds one object.
    gsCharacterSelection[0] = {0, c};
    GetGamePlayer(0)->character = c;
    gspCharacter[0] = c;
    gsiNumCharacters = 1;
    gsIKEnabled = 1;
    const std::vector<uint8_t> img = anim::WriteSkeleton(anim::GolferSkeletonWithChains());
    c->skeleton = SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), 0, &gsIKInit, 0, 1);
    if (!c->skeleton) return 1;
    for (float& f : c->skeleton->chainSettings) f = 1.0f;

    // The global file, then the golfer's library file (a patch of the base library), patched and merged.
    char setFile[64];
    // File numbers start at 1: golfer 0 reads 01sal.gcb and golfer 98 reads 99sal.gcb, so the
    // option's range keeps the number at two digits.
    std::snprintf(setFile, sizeof setFile, "/data/Char/ChrSal/%02dsal.gcb", golfer + 1);
    std::vector<gcbload::LoadedChunk> chunks;
    // A failed load does not end the run here. The flag is kept for the exit code, and the run
    // goes on with whatever chunks arrived.
    bool refused = !gcbload::LoadFiles({disc + "/data/StmFiles/GlbAnm.gcb", disc + setFile}, &chunks);
    for (const gcbload::LoadedChunk& ch : chunks) {
        // The golfer's own library is passed as raw bytes together with the character, without the
        // stream record that the other two kinds need.
        if (ch.id == FourCC("CSAL")) {
            SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(ch.data.data()), uint32_t(ch.data.size()), c);
            continue;
        }
        if (ch.id != FourCC("SASH") && ch.id != FourCC("SAL ")) continue;
        TStreamData* record = gcbload::ChunkRecord(ch);
        if (!record) {
            refused = true;
            continue;
        }
        if (ch.id == FourCC("SASH")) SAC_vStreamHeaderCallback(record);
        else SKALib_vStreamCallback(record);
    }
    // The loader pointed the disc layer at the files' folders; the clip files stream from the disc root.
    DVDHostSetRoot(disc.c_str());
    // Patching waits until the loop is done, because the golfer's patch and the library it builds
    // on come from different files.
    m->PatchAllSAL(0);
    m->MarkSACIDAsDoneStreaming(golfer + 3);
    if (!c->animLibrary) {
        std::fprintf(stderr, "anim play: golfer %d has no animation library on %s\n", golfer, disc.c_str());
        return 1;
    }

    const float dt = 1.0f / 60.0f;
    TSkeleton* s = c->skeleton;
    // No valid state is negative, so the first frame's state counts as a change and gets a line.
    int32_t shown = -1;
    for (int32_t f = 0; f < frames; ++f) {
        // Requests for the same frame are applied in command-line order. One for a frame at or
        // past the frame count is never reached.
        for (const Request& r : requests)
            if (r.frame == f) CharacterState_SetSKAState(c, r.state);
        SKATime_Update(&c->bodyTime, &c->bodyBlender, dt);
        char before[16];
        std::memcpy(before, c->lastBodyClipName, 16);
        // The name is cleared so that a non-empty one after the update shows that a clip was
        // added, even if it is the same clip as before. If none was added, the saved 16 bytes are
        // put back.
        std::memset(c->lastBodyClipName, 0, 16);
        CharacterState_UpdateSKAState(c);
        const bool added = c->lastBodyClipName[0] != 0;
        if (!added) std::memcpy(c->lastBodyClipName, before, 16);
        const int32_t now = CharacterState_GetCurrentSKAState(c);
        // A line is printed for a new state or a new clip; when only the state changed, a dash
        // takes the place of the clip name.
        if (now != shown || added) {
            std::printf("%d body %d %s\n", f, now, added ? Quoted(c->lastBodyClipName).c_str() : "-");
            shown = now;
        }
        // Without a blender state there is no new pose to apply, but the transforms, chains and
        // streamer below still run.
        if (c->bodyBlender.state) {
            c->bodyBlender.Update(c, s, c->bodyTime.current);
            SKEL_UpdateState(s, static_cast<TSkeletonState*>(c->bodyBlender.state), 0, 0, -1, -1, 1.0f, nullptr);
        }
        SKEL_PreTransformIKSkeleton(s);
        uint32_t all[kMaskWords];
        // Setting every bit of the mask selects all the bones for the transform.
        std::memset(all, 0xFF, sizeof all);
        SKEL_TransformBones(s, all, nullptr, 0);
        SKEL_IKClubHeadToBall(c);
        // Chains 0 to 3 are simulated one at a time, then 4 to 9 and 10 to 15 as two groups of
        // six. All of them follow the bone transform and the club IK, so they start from this
        // frame's pose.
        for (int32_t k = 0; k < 4; ++k) DynChain_Simulate(s, &s->chains[k], 1, dt);
        DynChain_Simulate(s, &s->chains[4], 6, dt);
        DynChain_Simulate(s, &s->chains[10], 6, dt);
        m->streamer.Update();
        // The game's situation queue takes the animation events raised above.
        SitDev_ProcessEventQueue();
    }
    // A skeleton without the driver head bone gives a negative index; bone 0's position is printed
    // instead.
    const int32_t head = SKEL_BoneIndex(s, IG_driver_head);
    const float* p = head >= 0 ? s->world[head].pos : s->world[0].pos;
    // Negative zero compares equal to zero, so it prints as 0 and the sign cannot make two outputs
    // differ.
    auto F = [](float v) { return v == 0.0f ? 0.0 : double(v); };
    std::printf("end %.9g %.9g %.9g\n", F(p[0]), F(p[1]), F(p[2]));
    return refused ? 1 : 0;
}
