// korvo-tool shot simulate: one ball of player 0 put on the ground and launched, stepped by the game's
// own physics, printing the launch, every step with the game events fired before it, and where it rests.
// korvo-tool shot play: a one-player game on that ground, player 0 set to PreShot as the game flow does,
// the golfer states run frame by frame on the virtual clock until the turn has ended.
#include <CLI/CLI.hpp>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AICore.h"
#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "anim/SKALib.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/LLMotionInput.h"
#include "core/Misc.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "core/UStream.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "golferstate/Replay.h"
#include "hud/GUI.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/ViewController.h"
#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"
#include "platform/host/InputScript.h"
#include "platform/wpad/WPAD.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingModel.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "shot/Wind.h"
#include "tools/cli/ComaLoad.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/CharacterWriter.h"
#include "tools/writers/PhysicsGroundWriter.h"

namespace {

// Runs golf shots through the game's physics in three ways, chosen by RunShot. Each way starts
// alike: gcbload::StartUp, a material list, StartWorld, then ground from FlatGround or LoadGround,
// and only then can a ball be placed. Simulate steps the ball itself, tables calls Measure for
// many launches and writes C++ source, and play lets the golfer states drive the ball until
// PlayMode hears that the turn ended. They all use player 0's ball and the global managers. Exit
// status 2 means that something was refused; simulate and play return 1 when the ball or the turn
// did not finish in time.
bool ParseFloats(const std::string& text, size_t n, float* out) {
    std::string t = text;
    // Commas become blanks, so "0,200" and "0 200" read alike.
    for (char& c : t)
        if (c == ',') c = ' ';
    std::istringstream in(t);
    // Too few numbers fail here, with the entries read so far already written to `out`; callers
    // should use the array only after true.
    for (size_t i = 0; i < n; ++i)
        if (!(in >> out[i])) return false;
    std::string rest;
    // Any text left over is an error: with n = 2, "0,200" passes and "0,200,5" does not.
    return !(in >> rest);
}

// The terrain and cup of a data-stream file: 'tgd ' to the terrain loader, cup actors to the cup parser.
bool LoadGround(const std::string& file) {
    std::vector<gcbload::LoadedChunk> chunks;
    if (!gcbload::LoadFiles({file}, &chunks)) return false;
    for (const auto& c : chunks) {
        if (c.id == kTerrainGameDataChunkId) {
            // A failed allocation is not reported on its own; the terrain test at the end of the
            // function notices that nothing was installed.
            if (TStreamData* r = gcbload::ChunkRecord(c.id, c.subId, c.data, 1)) Ter_LoadTGDFromStreamStatic(r);
        } else if (c.id == FourCC("Cact")) {
            TStreamData* r = gcbload::ChunkRecord(c.id, c.subId, c.data, 1);
            if (!r) continue;
            char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(r->data.get()), r->dataSize,
                                                   FourCC("tACT"), r->subId);
            // The big-endian size at offset 4 has to exceed 12 before the byte at offset 12 is
            // looked at. Only actors with 6 there go to the cup parser, and a record that is not
            // handed over is freed here.
            if (sub && LoadBig<uint32_t>(sub + 4) > 12 && uint8_t(sub[12]) == 6)
                Ter_ParseCupActor(r);
            else
                gGolfAllocator.Free(r, 0);
        }
    }
    // Success depends on the terrain alone, so a file without a cup actor is accepted.
    return Ter_gTerrainGameDataMgr.GetTGD() != nullptr;
}

// Installs flat ground of one material (a 2,000-yard square at height 0).
bool FlatGround(int material) {
    // The material is narrowed to one byte, so it must already lie in 0-255; 256 would wrap to 0.
    // The option parsing in RunShot and RunPlay checks the range.
    const std::vector<uint8_t> tgd = writers::WriteTgd(writers::MakeFlatGround(2000.0f, 100, uint8_t(material)));
    if (TStreamData* r = gcbload::ChunkRecord(kTerrainGameDataChunkId, 0, tgd, 1)) Ter_LoadTGDFromStreamStatic(r);
    return Ter_gTerrainGameDataMgr.GetTGD() != nullptr;
}

// The clients a hole load has and the physics started; player 0 a human who does not tee up.
void StartWorld(int64_t seed) {
    LI_vInitModule();
    LF_vInitModule();
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    Ter_Init();
    Ter_SetRoundFlagPosition(0);
    // Only the low 32 bits of the seed are used, so seeds that differ above them give the same
    // run.
    Misc_InitModule(int32_t(seed));
    // Applies the one-time scaling to the chip and pitch distance tables, which is the scaling
    // RunTables divides out of its measurements.
    Physics_InitOnce();
    Physics_InitModule();
    gg.numberOfPlayers = 1;
    // The player's fields are set last, once the modules are up. RunPlay later replaces the
    // controller for a computer golfer.
    GamePlayer* gp = GetGamePlayer(0);
    gp->shot.controller = 0;
    gp->golfer.teeSetting = kNoTeeSetting;
}

// `seen` is the caller's cursor into the record, so an event is printed once however often this is
// called: with five events and a cursor of 3 it prints the last two and leaves 5. The record must
// not be reset while a cursor is in use.
void PrintEvents(size_t& seen) {
    for (; seen < gFlowRecord.events.size(); ++seen)
        std::printf("event %d %d\n", gFlowRecord.events[seen].event, gFlowRecord.events[seen].value);
}

// ---- the distance tables -----------------------------------------------------------------------------------

// The entries the tables are given (table name, club, power index 0/4/9/14 values); measured elsewhere.
struct Given {
    // Matched as text against the table names of a pass in RunTables, so the spelling must be the
    // same in both places.
    const char* table;
    int club;
    float v[4];
};
// These values replace measured ones. The four numbers belong to powers 0.1, 0.5, 1.0 and 1.5, so
// the first row puts a full drive at 290 yards in total.
constexpr Given kGiven[] = {
    {"gDrivePowerTable", 0, {11.6f, 145.5f, 290, 393}},   {"gDriveBounceTable", 0, {1.7f, 52.9f, 244.5f, 389.6f}},
    {"gDrivePowerTable", 9, {6.5f, 100.6f, 230, 329}},    {"gDrivePowerTable", 24, {1.6f, 28.2f, 80, 108.1f}},
    {"gPitchPowerTable", 18, {0.9f, 17.8f, 55.6f, 104.1f}}, {"gPunchPowerTable", 0, {10.5f, 132.2f, 268, 361.7f}},
    {"gFlopPowerTable", 24, {0.2f, 5.5f, 19.2f, 37.9f}},
};

// Carry and total (yards, horizontal) of one straight launch from the origin on the current ground.
void Measure(Club_t club, ShotType_t type, float power, float* carry, float* total) {
    // Borrows player 0's own ball, so each call wipes the shot before it.
    PhysicsBall_t& ball = GetGamePlayer(0)->shot.ball;
    // The ball starts at z -900 and is hit towards +z, so distances are taken from this point and
    // not from 0.
    const float start[4] = {0.0f, 0.0f, -900.0f, 1.0f};
    std::memset(static_cast<void*>(&ball), 0, sizeof ball);
    Physics_InitBall(&ball, start, 0, 0);
    // Set after the ball has been cleared and initialised, and before the impact. Without wind or
    // randomness the same launch measures the same each time.
    ball.flags |= kBallNoWind | kBallDeterministic;
    float face[4] = {0, 0, 1, 0}, stroke[4] = {0, 0, 1, 0};
    Physics_ShotImpact(&ball, club, 0, type, 0.0f, power, 0.0f, face, stroke, 0, 0);
    // Height is left out: 3 yards across and 4 along make 5, whatever the ball's y is.
    auto dist = [&] {
        const float dx = ball.position[0] - start[0], dz = ball.position[2] - start[2];
        return std::sqrt(dx * dx + dz * dz);
    };
    *carry = -1.0f;
    // The cap is 3600 steps of 20 ticks, 72,000 ticks or 60 seconds at 1200 ticks a second, so a
    // ball that does not settle cannot hang the run.
    for (int i = 0; i < 60 * 60 && !Physics_BallIsStopped(&ball); ++i) {
        Physics_Simulate(&ball, 20);
        // -1 stands for "not landed yet". The distance is taken at the end of the step in which
        // the bounce flag is first seen, so it can include up to 20 ticks of travel after the
        // landing.
        if (*carry < 0.0f && (ball.flags & kBallFirstBounceDone)) *carry = dist();
    }
    *total = dist();
    // A ball that stopped or timed out without a first bounce has no separate carry, so the total
    // stands in for it.
    if (*carry < 0.0f) *carry = *total;
}

// Writes the table as a C++ definition with one row per club and the club's name as a trailing
// comment. Values are rounded to one decimal, so 145.52 is written as 145.5f.
void PrintTable(FILE* out, const char* name, const PhysicsDistanceTable& t) {
    std::fprintf(out, "PhysicsDistanceTable %s = {\n", name);
    for (int c = 0; c < kNumLaunchClubs; ++c) {
        std::fprintf(out, "    {");
        for (int j = 0; j < kDistanceEntries; ++j) std::fprintf(out, "%s%.1ff", j ? ", " : "", double(t[c][j]));
        std::fprintf(out, "},  // %s\n", clubTypes[c]);
    }
    std::fprintf(out, "};\n");
}

// Works pass by pass, one shot type at a time, and writes a pass's power and bounce tables as soon
// as both are complete. Progress and replaced entries go to stderr, which keeps them out of the
// generated source.
int RunTables(const std::string& outFile) {
    gcbload::StartUp();
    std::vector<uint8_t> list;
    std::string error;
    if (!comaload::DefaultList(&list, &error) || !comaload::Load(list)) {
        // An empty error text means the list was obtained but comaload::Load turned it down, since
        // Load reports no text of its own.
        std::fprintf(stderr, "korvo-tool shot: %s\n", error.empty() ? "the material list was refused" : error.c_str());
        return 2;
    }
    StartWorld(1);
    FILE* out = std::fopen(outFile.c_str(), "w");
    if (!out) {
        std::fprintf(stderr, "korvo-tool shot: cannot write %s\n", outFile.c_str());
        return 2;
    }
    std::fprintf(out,
                 "// The per-club distance tables: entry j of a club's row is the distance (yards) a shot of power\n"
                 "// 0.1 x (j + 1) reaches; the power tables hold the total distance, the bounce tables the carry.\n"
                 "// Written by `korvo-tool shot tables`: straight launches on flat ground of the reference material\n"
                 "// (14 for chips, else the tee box 0, from which drivers keep their loft), no wind, no randomness,\n"
                 "// with the given reference entries kept.\n"
                 "// The chip and pitch rows are stored before the one-time scaling of Physics_InitOnce.\n"
                 "#include \"shot/Physics.h\"\n\n");
    // Full, pitch, punch and flop rows are measured on the tee box (material 0, otherwise as the placed
    // ball's 45): a driver off any other surface loses 4 degrees of loft, and the given driver entries
    // (carry 244.5 yards at full power) are those of a driver off the tee.
    struct Pass {
        const char* power;
        const char* bounce;
        ShotType_t type;
        // The ground has one material throughout, so changing the surface between passes means
        // building new terrain.
        int material;
        PhysicsDistanceTable* p;
        PhysicsDistanceTable* b;
    } passes[] = {{"gDrivePowerTable", "gDriveBounceTable", kShotFull, 0, &gDrivePowerTable, &gDriveBounceTable},
                  {"gChipPowerTable", "gChipBounceTable", kShotChip, 14, &gChipPowerTable, &gChipBounceTable},
                  {"gPitchPowerTable", "gPitchBounceTable", kShotPitch, 0, &gPitchPowerTable, &gPitchBounceTable},
                  {"gPunchPowerTable", "gPunchBounceTable", kShotPunch, 0, &gPunchPowerTable, &gPunchBounceTable},
                  {"gFlopPowerTable", "gFlopBounceTable", kShotFlop, 0, &gFlopPowerTable, &gFlopBounceTable}};
    for (const Pass& pass : passes) {
        // Takes down the terrain of the previous pass, or of StartWorld on the first one, so that
        // FlatGround installs its square into a fresh terrain module.
        Ter_Close();
        Ter_CloseHole();
        Ter_Init();
        if (!FlatGround(pass.material)) {
            std::fprintf(stderr, "korvo-tool shot: the flat ground was refused\n");
            std::fclose(out);
            return 2;
        }
        // Zeroed for each pass, so the chip rows of clubs that are skipped below are written as
        // zeros.
        PhysicsDistanceTable power = {}, bounce = {};
        for (int c = 0; c < kNumLaunchClubs; ++c) {
            if (pass.type == kShotChip && c != 18 && c != 21 && c != 23) continue;  // chips only with three wedges
            // Physics_InitOnce multiplies the chip and pitch rows by these factors, so the
            // measured yards are divided by the same ones first. With a factor k, 10 yards are
            // stored as 10 / k and come back as 10 after scaling. Other shot types use 1 and stay
            // as measured.
            const float undo = pass.type == kShotChip
                                   ? (c == 21 ? kChipTableScaleSWedge : c == 23 ? kChipTableScaleLWedge : kChipTableScale)
                                   : pass.type == kShotPitch ? kPitchTableScale : 1.0f;
            for (int j = 0; j < kDistanceEntries; ++j) {
                float carry, total;
                // Entry j holds power 0.1 x (j + 1): j 0 is a tenth of a full shot and j 9 a full
                // one.
                Measure(c, pass.type, 0.1f * float(j + 1), &carry, &total);
                power[c][j] = total / undo;
                bounce[c][j] = carry / undo;
            }
        }
        for (const Given& g : kGiven)
            for (int k = 0; k < 4; ++k) {
                // Turns the position in a Given row into a table index: 0, 4, 9 and 14 are powers
                // 0.1, 0.5, 1.0 and 1.5.
                const int j = k == 0 ? 0 : k == 1 ? 4 : k == 2 ? 9 : 14;
                // Compares the text of the names, so a given row acts only in the pass that writes
                // its table and is passed over in the others.
                PhysicsDistanceTable* t = !std::strcmp(g.table, pass.power)    ? &power
                                          : !std::strcmp(g.table, pass.bounce) ? &bounce
                                                                               : nullptr;
                if (!t) continue;
                // Logged before the overwrite, because the measured value is gone afterwards. The
                // given number is stored as it stands, without the division by `undo`.
                std::fprintf(stderr, "kept %s club %d power %.1f: given %.1f, measured %.1f\n", g.table, g.club,
                             0.1 * (j + 1), double(g.v[k]), double((*t)[g.club][j]));
                (*t)[g.club][j] = g.v[k];
            }
        // The chip table has a single given entry and not a set of four, so it does not fit a
        // Given row and is replaced here by hand.
        if (pass.type == kShotChip) {
            std::fprintf(stderr, "kept gChipPowerTable club 18 power 1.0: given 11.3, measured %.1f\n",
                         double(power[18][9]));
            power[18][9] = 11.3f;
        }
        PrintTable(out, pass.power, power);
        std::fprintf(out, "\n");
        PrintTable(out, pass.bounce, bounce);
        std::fprintf(out, "\n");
        std::fprintf(stderr, "%s / %s measured\n", pass.power, pass.bounce);
    }
    std::fclose(out);
    return 0;
}

// ---- one played shot ----------------------------------------------------------------------------------

// The game mode of a played shot: it notes when the golfer's turn ends and never finishes the hole.
class PlayMode : public GameModeBase {
public:
    // Only raises the flag that RunPlay's frame loop tests, so the frame in which the turn ends
    // still runs to its end.
    void EndGolferTurn(PlayerNumber_t) override { ended = true; }
    bool ended = false;
};

// Adds no line break, so the golfer states' trace lines have to bring their own.
void PrintTrace(const char* line) {
    std::fputs(line, stdout);
}

// The initial values double as the command-line defaults, because RunShot binds its play options
// straight to these fields. Positions, target and ground stay text until RunPlay checks them.
struct PlayOptions {
    bool computer = false, golfer = false;
    std::string input;
    int style = 1, difficulty = 1, club = 0, type = 1, frames = 3000;
    std::string target = "0,200", pos = "0,0", ground = "flat", materials;
};

// A copy of bytes in game memory (loaded images keep 32-bit addresses of their parts).
char* GameCopy(const std::vector<uint8_t>& bytes) {
    // Null when the game heap has no room, which callers must test. The caller owns the block and
    // returns it to gGolfAllocator, unless a loader has taken it over.
    auto* p = static_cast<char*>(gGolfAllocator.Alloc(bytes.size(), QV::TagValuePair(QV::kTagAlignment, 32)));
    if (p) std::memcpy(p, bytes.data(), bytes.size());
    return p;
}

// The sample disc's clip files and their indices (the writers' clips) in a fresh scratch folder that becomes
// the disc root, so the clip streamer reads the golfer's clips from there as it does in a round. Returns
// the folder, or an empty path with a message when the files cannot be written or their index is refused.
std::filesystem::path StreamWritersClips() {
    namespace fs = std::filesystem;
    // Prints the reason and yields the empty path that RunPlay reads as failure.
    auto fail = [](const std::string& why) {
        std::fprintf(stderr, "korvo-tool shot play: %s\n", why.c_str());
        return fs::path();
    };
    std::string error;
    const std::map<std::string, std::vector<uint8_t>> files = animlib::DiscAnimationFiles({}, &error);
    if (files.empty()) return fail("the clip files do not build: " + error);
    std::string pattern = (fs::temp_directory_path() / "korvo-shot-clips-XXXXXX").string();
    // mkdtemp writes the chosen name over the XXXXXX in place, so `pattern` has to be a modifiable
    // string and `root` can be taken from it only afterwards.
    if (!mkdtemp(pattern.data())) return fail("no scratch folder for the clip files");
    const fs::path root = pattern;
    for (const auto& [path, bytes] : files) {
        // Searching backwards from position 0 can match only at the start, so this keeps just the
        // entries under the clip folder.
        if (path.rfind("data/StmFiles/", 0) != 0) continue;
        const fs::path p = root / path;
        std::error_code ec;
        fs::create_directories(p.parent_path(), ec);
        std::ofstream out(p, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        if (!out) {
            // An empty path is returned, so the caller could not find the folder to delete it; it
            // has to go here.
            fs::remove_all(root, ec);
            return fail(p.string() + ": cannot write the file");
        }
    }
    // The global animation file's clip-file indices ('SASH', one per gender) tell the streamer where each
    // clip lies; the base libraries it also holds are not needed, as the golfer brings its own.
    std::vector<gcbload::LoadedChunk> chunks;
    // Goes through the files just written, so the indices come from the same data that the
    // streamer will read.
    bool indexed = gcbload::LoadFiles({(root / "data/StmFiles/GlbAnm.gcb").string()}, &chunks);
    int32_t indices = 0;
    for (const gcbload::LoadedChunk& c : chunks) {
        // The counted records must come to two, one index for each gender, or the set is refused
        // below.
        if (c.id != FourCC("SASH")) continue;
        TStreamData* record = gcbload::ChunkRecord(c);
        if (!record) {
            indexed = false;
            continue;
        }
        SAC_vStreamHeaderCallback(record);
        ++indices;
    }
    // The file layer opens the clip files under the disc root (loading a file set the root to its folder).
    SKALibAnimationManager* m = SKALibMgr();
    // The tests run in order and stop at the first failure: buffers are made only when both
    // indices are in and the disc root is set, and the region only after the buffers.
    if (!indexed || indices != 2 || !DVDHostSetRoot(root.string().c_str()) || !SKALIB_MakeStreamBuffers(m) ||
        !m->MakeRegion()) {
        std::error_code ec;
        fs::remove_all(root, ec);
        return fail("the clip streamer cannot read the clip files");
    }
    m->LayOutCache();
    return root;
}

// The writers' golfer as player 0's character, with a clip library that plays the writers' swing for the
// swing states and their address clip for every other state. Null, with a message, when either is refused.
TCharacter* LoadWritersGolfer(TSKALibrary** library, std::vector<char*>* blocks) {
    // The pools and tables are set up before anything is loaded into them. Blocks that stay the
    // caller's are put in `blocks`, and the library is returned through its own pointer.
    Character_MakeAnimPools();
    SKALIB_InitModuleTables();
    Character_InitOnce();
    const std::vector<uint8_t> body = charw::WriteCharacter(charw::Golfer(0));
    char* bodyCopy = GameCopy(body);
    // The loaded character keeps addresses inside this image, so the block has to outlive it;
    // RunPlay frees it after Character_Free.
    if (bodyCopy) blocks->push_back(bodyCopy);
    TCharacter* c = bodyCopy ? Character_LoadFromMemory(bodyCopy, uint32_t(body.size()), 0, 23, 0, 0, nullptr) : nullptr;
    animlib::Library lib;
    lib.lists = {{-1, 0, 0, 0, {"address"}}, {0, 0, 0, 0, {"swing"}}};
    // Embeds only the two images that the lists above name; the generator's other clips are left
    // out.
    for (auto [name, image] : animlib::GolferClipImages())
        if (name == "address" || name == "swing") lib.embedded[name] = image;
    const std::vector<uint8_t> sal = animlib::WriteSAL(lib);
    // The library owns its image once loaded (SKALIB_Free gives it back).
    char* salCopy = GameCopy(sal);
    *library = salCopy ? SKALIB_LoadSALFromMem(salCopy, nullptr, uint32_t(sal.size())) : nullptr;
    // Only a refused library leaves the copy with this code. Adding an accepted one to `blocks` as
    // well would free it twice.
    if (salCopy && !*library) blocks->push_back(salCopy);
    if (!c || !*library) {
        std::fprintf(stderr, "korvo-tool shot play: the writers' golfer was refused\n");
        // The character may be valid here although the library is missing, so the caller must test
        // both.
        return c;
    }
    c->animLibrary = *library;
    c->playerNumber = 0;
    c->club = c->animShotType = c->tapIn = 0;
    // Enters the golfer in the global character tables as the only one. RunPlay clears the same
    // entries before it frees the character.
    gspCharacter[0] = c;
    gsiNumCharacters = 1;
    gsCharacterSelection[0] = {0, c};
    return c;
}

// Checks the option ranges before starting anything, then builds the world, a one-player game and
// the shot, and finally runs frames until the turn ends or the limit is reached. The order of the
// set-up matters, since later steps override defaults set by earlier ones.
int RunPlay(const PlayOptions& o) {
    auto bad = [](const std::string& why) {
        std::fprintf(stderr, "korvo-tool shot play: %s\n", why.c_str());
        return 2;
    };
    float xz[2], target[2];
    if (!ParseFloats(o.pos, 2, xz)) return bad("--pos needs X,Z");
    if (!ParseFloats(o.target, 2, target)) return bad("--target needs X,Z");
    if (o.style < 0 || o.style > 3) return bad("--style takes 0-3");
    if (o.difficulty < 0 || o.difficulty > 3) return bad("--difficulty takes 0-3");
    if (o.club < 0 || o.club > 25) return bad("--club takes 0-25");
    if (o.type < 0 || o.type > 5) return bad("--type takes 0-5");
    if (o.frames <= 0) return bad("--frames must be positive");
    if (!o.computer && o.input.empty()) return bad("a human player needs --input SCRIPT (or use --computer)");

    gcbload::StartUp();
    std::vector<uint8_t> list;
    std::string error;
    if (!(o.materials.empty() ? comaload::DefaultList(&list, &error) : comaload::ReadFile(o.materials, &list, &error)))
        return bad(error);
    if (!comaload::Load(list)) return bad("the material list was refused");
    StartWorld(1);
    // Any value that begins with "flat" is taken as flat ground and not as a file. "flat" gives
    // material 45, "flat:14" gives 14, and "flat14" is refused for want of the colon.
    if (o.ground.rfind("flat", 0) == 0) {
        int material = 45;
        if (o.ground.size() > 4) {
            float m = 0.0f;
            // Written as a negated range so that a NaN, for which both comparisons are false, is
            // refused as well.
            if (o.ground[4] != ':' || !ParseFloats(o.ground.substr(5), 1, &m) || !(m >= 0.0f && m <= 255.0f))
                return bad("--ground flat:MATERIAL takes a material 0-255");
            material = int(m);
        }
        if (!FlatGround(material)) return bad("the flat ground was refused");
    } else if (!LoadGround(o.ground)) {
        return bad("no terrain in " + o.ground);
    }

    // Static because the input source is given its address and reads from it on every frame.
    static InputScript script;
    if (!o.computer && !script.Load(o.input.c_str())) return bad("cannot use '" + o.input + "' as the input script");

    // The virtual clock at 50 frames a second; the controllers follow the script.
    Clock_SetMode(ClockMode::Virtual);
    Clock_SetFieldRate(50);
    WPADHostReset();
    InputSource_Set(o.computer ? nullptr : &script);
    Input_iInitModule();
    // One frame at the 50 fields a second set above: 1 / 50 = 0.02. The clock, the frame time and
    // framesPerSec have to agree, or the physics and the virtual clock would run at different
    // speeds.
    gg.rawFrameTime = gg.frameTime = 0.02f;
    gg.framesPerSec = 50.0f;
    gg.replaying = 0;
    gg.mode = 6;

    static PlayMode mode;
    GameMgr()->CreateGameMode(0);
    // The manager first builds an ordinary mode so that game data exists; PlayMode then borrows
    // that data and takes the mode's place.
    mode.SetGameData(GameMgr()->GetGameData());
    mode.ResetVars();
    GameMgr()->SetGameModeForTest(&mode);
    GamePlayerMgr()->mNumPlayers = 1;
    gg.numberOfPlayers = 1;
    Wind_SetPhysicsWind(0.0f, 0);
    FlowRecord_Reset();
    GolferStates_Reset();
    REPLAY_InitModule();
    SW_vInitModule();
    rvlController = FlickSwingController();

    GamePlayer* gp = GetGamePlayer(0);
    CoreShotInfo_t& shot = gp->shot;
    // Fills the whole shot with defaults, so the choices made below have to come after it.
    gp->InitDefaultShot();
    shot.controller = o.computer ? kCtrlComputer : 0;
    shot.club = o.club;
    shot.shotType = o.type;
    shot.stickChoice = o.style == 3 ? 1 : 0;  // the attachment's stick is the second pair
    // Both the playing and the displayed attributes get the same middling-to-high 80, so the
    // result does not depend on a stored golfer.
    for (int s = 0; s < 12; ++s) shot.playingAttr[s] = shot.displayAttr[s] = 80;
    // A full bag; a computer golfer plans its shot with its brain (no AI networks on this ground,
    // so it aims at the cup, which is the target).
    shot.clubBag = (1u << kNumClubs) - 1;
    shot.driverMishitCount = 0;
    for (int i = 0; i < 3; ++i) GLOBALS_SetAITuningVal(i, 80);
    AICore_Init();
    gp->viewIndex = 0;
    gp->cameraViewIndex = 0;
    gp->replayWord = 0;
    GLOBALS_SetSwingStyleOfPlayer(o.style, 0);
    GLOBALS_SetPuttStyleOfPlayer(o.difficulty, 0);
    // Style 3 swings with the stick and needs the analog impact functions; the other styles use
    // the motion set. This must match the swing style set above.
    SW_gfSwingImpactFunctions = o.style == 3 ? SW_gfSwingImpactFunctions_Analog : SW_gfSwingImpactFunctions_Wii;
    // The option gives X and Z, so its second number goes into the third slot: "0,200" becomes 0,
    // 0, 200 with a final 1 for a point.
    const float cup[4] = {target[0], 0.0f, target[1], 1.0f};
    Ter_PublishCupLocation(cup);
    // The target is the cup of every flag position, so the physics and the computer golfer aim there.
    if (TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD())
        for (auto& c : tgd->Cups)
            for (int k = 0; k < 4; ++k) c[k] = cup[k];
    PhysicsBall_t& ball = shot.ball;
    const float start[4] = {xz[0], 0.0f, xz[1], 1.0f};
    std::memset(static_cast<void*>(&ball), 0, sizeof ball);
    // A non-zero result means that there is no ground below the start. The wind flag is added only
    // after this, since the clearing above would have wiped it.
    if (Physics_InitBall(&ball, start, 0, 0) != 0) return bad("no terrain under the ball");
    ball.flags |= kBallNoWind;
    // Measured from +z towards +x, hence x as the first argument. From 0,0 a target at 0,200 gives
    // 0 and one at 200,0 gives pi / 2.
    shot.aimAngle = std::atan2(target[0] - ball.position[0], target[1] - ball.position[2]);
    gViewControllers[0].eActivePlayer = 0;
    gViewControllers[0].sCameraController.m_Mode = CAMMODE_HOLD;
    gViewControllers[0].sCameraController.m_Settings.m_FadeState = 0;

    TSKALibrary* library = nullptr;
    std::vector<char*> blocks;
    TCharacter* golfer = o.golfer ? LoadWritersGolfer(&library, &blocks) : nullptr;
    if (o.golfer && (!golfer || !library)) return bad("no golfer");
    // Out of the front end the library's clips are streamed from the gender's clip file by name, as in a
    // round; the scratch folder holds the files.
    std::filesystem::path clipRoot;
    // Assigns and tests in one step, and only with a golfer; otherwise the path stays empty and
    // nothing is written to disk.
    if (golfer && (clipRoot = StreamWritersClips()).empty()) return bad("no clip files for the golfer");
    gp->character = golfer;

    // Installed before the states open, so it is already in place for the change to pre-shot.
    gGolferStateTrace = &PrintTrace;
    GOLFERSTATE_OpenONCE();
    gg.sixteenthFrames[1] = 0;
    GOLFERSTATE_Set(GSTATE_PRE_SHOT, 0);
    // Read after pre-shot has been set, so only later changes are printed. An animation state of
    // -1 stands for having no golfer.
    int32_t sub = gp->swing.subState;
    int32_t anim = golfer ? CharacterState_GetCurrentSKAState(golfer) : -1;
    int32_t frame = 0;
    for (; frame < o.frames && !mode.ended; ++frame) {
        gg.sixteenthFrames[1] = frame;
        // Time moves first, then the controllers are read for that moment, and only then do the
        // golfer states act on them. Another order would let the states see the input of the
        // previous frame.
        Clock_WaitForRetrace();
        ++gDisplayFrameCounter;
        Input_vUpdate();
        GOLFERSTATE_Update();
        // No HUD runs here: a post-shot layer the end of the shot asks for is taken as shown and finished at
        // once, so the turn ends as it does once the layer has played.
        if (GUI_IsPostShotUIAnimating(0)) GUI_PostShotUIFinished();
        // The render pass's character update: the golfer's clips advance after the golfer states ran.
        if (golfer) {
            Character_UpdateAnimation(golfer, gg.frameTime, 1);
            const int32_t state = CharacterState_GetCurrentSKAState(golfer);
            // Prints only when the state changes, with the clip time and the frame, which keeps
            // the output short enough to compare between runs.
            if (state != anim) {
                anim = state;
                std::printf("anim %d %.9g @ %d\n", state, double(golfer->bodyTime.current), frame);
            }
        }
        // The round's render pass then takes the situation events the clips' tags raised.
        SitDev_ProcessEventQueue();
        if (gp->swing.subState != sub) {
            sub = gp->swing.subState;
            std::printf("sub %d @ %d\n", sub, frame);
        }
    }
    gGolferStateTrace = nullptr;
    // The club and shot type the set-up chose and the strength the swing gave: what a script's swing is tuned by.
    std::printf("shot club %d type %d strength %.4f\n", shot.club, shot.shotType, double(shot.strength));
    // Printed after a time-out as well, when the ball may still be moving; the missing turn-end
    // line and exit status 1 tell the two cases apart.
    std::printf("rest %.9g %.9g %.9g %d %d\n", double(ball.position[0]), double(ball.position[1]),
                double(ball.position[2]), ball.lie, ball.currentMaterial);
    const bool ended = mode.ended;
    // The loop has already counted on when it sees the flag: a turn that ends during frame 412
    // leaves `frame` at 413, so 412 is printed.
    if (ended) std::printf("turn-end @ %d\n", frame - 1);
    if (golfer) {
        // The player and the global tables let go of the golfer before it is freed, so that none
        // of them keeps a dangling pointer.
        gp->character = nullptr;
        gspCharacter[0] = nullptr;
        gsiNumCharacters = 0;
        gsCharacterSelection[0] = {0, nullptr};
        Character_Free(golfer, 0);
        // Freed after the character that plays from it. This also returns the library's image,
        // which is why that block is absent from `blocks`.
        if (library) SKALIB_Free(library);
        Character_CloseOnce();
        // The streamer's buffers, clip cache and indices, then the scratch folder.
        SKALIB_Close_Hole();
        std::error_code ec;
        // The error_code form does not throw when a file cannot be removed, so the rest of the
        // clean-up still runs.
        std::filesystem::remove_all(clipRoot, ec);
    }
    // Comes after Character_Free because the character was loaded in place from one of these
    // blocks.
    for (char* b : blocks) gGolfAllocator.Free(b, 0);
    AICore_Close();
    SW_vCloseModule();
    REPLAY_CloseModule();
    // Takes PlayMode back out of the manager; its address should not stay installed once the shot
    // is over.
    GameMgr()->SetGameModeForTest(nullptr);
    InputSource_Set(nullptr);
    LLMotionInput_Close();
    return ended ? 0 : 1;
}

// Declares the options of all three subcommands, hands tables and play to their own functions, and
// carries out simulate itself in the rest of the body.
int RunShot(int argc, char** argv) {
    CLI::App app{"Ball flight by the game's physics", "korvo-tool shot"};
    app.require_subcommand(1);
    CLI::App* sim = app.add_subcommand("simulate", "launch player 0's ball and step it to rest");
    std::string pos = "0,0", velocity, spin = "0,0,0", aim, face = "0,0,1", stroke = "0,0,1", ground = "flat",
                materialsFile, wind;
    // A type of -1 means that none was given; the default depends on how the ball is launched and
    // is filled in once --velocity is known.
    int club = 0, type = -1, putter = 0, mishit = 0, ticks = 20;
    float power = 0.0f, stance = 0.0f, maxSeconds = 60.0f, aimAngle = 0.0f;
    int64_t seed = 1;
    sim->add_option("--pos", pos, "X,Z of the ball (yards)");
    sim->add_option("--velocity", velocity, "VX,VY,VZ launch velocity (inches per frame) instead of a club impact");
    sim->add_option("--spin", spin, "SX,SY,SZ launch spin with --velocity (radians per frame)");
    sim->add_option("--club", club, "club 0-25 (default 0)");
    sim->add_option("--type", type, "shot type 0-5 (default 0 for an impact, 1 with --velocity)");
    sim->add_option("--power", power, "fraction of a full shot (default 0)");
    sim->add_option("--aim", aimAngle, "aim angle, radians (default 0)");
    sim->add_option("--putter", putter, "putt-length class 0-9 (default 0)");
    sim->add_option("--stance", stance, "ball in the stance, -1 back to 1 forward (default 0)");
    sim->add_option("--face", face, "club-face direction X,Y,Z in the aim frame (default 0,0,1)");
    sim->add_option("--stroke", stroke, "stroke direction X,Y,Z in the aim frame (default 0,0,1)");
    sim->add_option("--mishit", mishit, "mishit kind 0-5 (default 0)");
    sim->add_option("--ground", ground, "flat[:MATERIAL] (default material 45) or a .gcb file with 'tgd '");
    sim->add_option("--materials", materialsFile, "course material list ('COMA' data; default data/materials.txt)");
    sim->add_option("--wind", wind, "D,S wind direction 0-7 and speed (default none)");
    sim->add_option("--seed", seed, "seed of the random streams (default 1)");
    sim->add_option("--ticks", ticks, "ticks per step, 1200 a second (default 20)");
    sim->add_option("--max-seconds", maxSeconds, "time-out in simulated seconds (default 60)");
    std::string cup;
    bool cupPull = false, magnet = false, noRandomBounces = false;
    int placementMode = 0;
    sim->add_option("--cup", cup, "X,Z of the cup (default: the terrain's own)");
    sim->add_flag("--cup-pull", cupPull, "player 0's option word lets the cup magnet act within 10.67 yards");
    sim->add_flag("--magnet", magnet, "the ball starts with the cup magnet engaged");
    sim->add_flag("--no-random-bounces", noRandomBounces, "player 0's shot record switches random bounces off");
    sim->add_option("--placement-mode", placementMode, "player 0's placement mode (3: the highest ground)");
    std::string tablesOut;
    CLI::App* tables = app.add_subcommand("tables", "measure the distance tables and write them as C++ source");
    tables->add_option("OUT", tablesOut, "the source file to write (shot/PhysicsDistanceTables.cpp)")->required();
    PlayOptions po;
    CLI::App* play = app.add_subcommand("play", "play one shot of player 0 through the golfer states");
    play->add_flag("--computer", po.computer, "player 0 is a computer golfer");
    play->add_flag("--golfer", po.golfer, "player 0 has the writers' golfer as its character (its swing clip)");
    play->add_option("--input", po.input, "controller script of a human player (the launcher's --input format)");
    play->add_option("--style", po.style, "swing style 0 sit-down, 1 stand-up right, 2 stand-up left, 3 stick (default 1)");
    play->add_option("--difficulty", po.difficulty, "swing difficulty 0-3 (default 1)");
    play->add_option("--club", po.club, "club 0-25 (default 0, the driver)");
    play->add_option("--type", po.type, "shot type 0-5 (default 1, a full swing)");
    play->add_option("--target", po.target, "X,Z of the aim target and cup (default 0,200)");
    play->add_option("--pos", po.pos, "X,Z of the ball (default 0,0)");
    play->add_option("--ground", po.ground, "flat[:MATERIAL] (default material 45) or a .gcb file with 'tgd '");
    play->add_option("--materials", po.materials, "course material list ('COMA' data; default data/materials.txt)");
    play->add_option("--frames", po.frames, "frames to run at most, 50 a second (default 3000)");
    app.failure_message(CLI::FailureMessage::help);
    // The macro returns from this function on a parse error or a help request, so the code below
    // sees only a complete command line.
    CLI11_PARSE(app, argc, argv);
    if (app.got_subcommand("tables")) return RunTables(tablesOut);
    if (app.got_subcommand("play")) return RunPlay(po);

    auto bad = [](const std::string& why) {
        std::fprintf(stderr, "korvo-tool shot: %s\n", why.c_str());
        return 2;
    };
    // The face and stroke vectors have four floats, as Physics_ShotImpact gets them, while the
    // options fill only the first three; the fourth stays 0.
    float xz[2], v[3], s[3], f[4] = {0, 0, 1, 0}, st[4] = {0, 0, 1, 0}, w[2] = {0, 0};
    if (!ParseFloats(pos, 2, xz)) return bad("--pos needs X,Z");
    // Giving a velocity at all selects the direct launch, even "0,0,0", and the club impact with
    // its power and aim is then left out.
    const bool byVelocity = !velocity.empty();
    if (byVelocity && !ParseFloats(velocity, 3, v)) return bad("--velocity needs VX,VY,VZ");
    if (!ParseFloats(spin, 3, s)) return bad("--spin needs SX,SY,SZ");
    if (!ParseFloats(face, 3, f) || !ParseFloats(stroke, 3, st)) return bad("--face and --stroke need X,Y,Z");
    if (!wind.empty() && !ParseFloats(wind, 2, w)) return bad("--wind needs D,S");
    // The negated comparison also refuses a NaN for the time limit, which would otherwise end the
    // stepping loop at once.
    if (ticks <= 0 || !(maxSeconds > 0)) return bad("--ticks and --max-seconds must be positive");
    if (type < 0) type = byVelocity ? kShotFull : kShotPutt;
    float cupXZ[2] = {0, 0};
    if (!cup.empty() && !ParseFloats(cup, 2, cupXZ)) return bad("--cup needs X,Z");

    gcbload::StartUp();
    std::vector<uint8_t> list;
    std::string error;
    if (!(materialsFile.empty() ? comaload::DefaultList(&list, &error) : comaload::ReadFile(materialsFile, &list, &error)))
        return bad(error);
    if (!comaload::Load(list)) return bad("the material list was refused");

    StartWorld(seed);
    if (ground.rfind("flat", 0) == 0) {
        int material = 45;
        if (ground.size() > 4) {
            float m = 0.0f;
            if (ground[4] != ':' || !ParseFloats(ground.substr(5), 1, &m)) return bad("--ground flat:MATERIAL");
            if (!(m >= 0.0f && m <= 255.0f)) return bad("--ground flat:MATERIAL takes a material 0-255");
            material = int(m);
        }
        if (!FlatGround(material)) return bad("the flat ground was refused");
    } else if (!LoadGround(ground)) {
        return bad("no terrain in " + ground);
    }

    // Sets both the published location and the cup of every flag position in the terrain. The
    // terrain pointer cannot be null here, since both ways of loading ground succeed only when it
    // is set.
    if (!cup.empty()) {
        const float at[4] = {cupXZ[0], 0.0f, cupXZ[1], 1.0f};
        Ter_PublishCupLocation(at);
        for (auto& c : Ter_gTerrainGameDataMgr.GetTGD()->Cups)
            for (int k = 0; k < 4; ++k) c[k] = at[k];
    }
    GamePlayer* gp = GetGamePlayer(0);
    gp->optionWord = cupPull ? 0x8u : 0u;
    gp->randomBouncesOff = noRandomBounces ? 1 : 0;
    gg.placementMode[0] = placementMode;
    if (wind.empty()) {
        Wind_SetPhysicsWind(0.0f, 0);
    } else {
        // The option lists direction before speed, while the call takes speed first: "2,10"
        // becomes speed 10 from direction 2.
        Wind_SetPhysicsWind(w[1], int32_t(w[0]));
    }
    FlowRecord_Reset();
    // Installed after the reset and before the launch, so events fired by the hit itself are
    // recorded and come out ahead of the launch line.
    gEventWatcher = &FlowRecord_WatchEvent;

    PhysicsBall_t& ball = gp->shot.ball;
    const float start[4] = {xz[0], 0.0f, xz[1], 1.0f};
    std::memset(static_cast<void*>(&ball), 0, sizeof ball);
    if (Physics_InitBall(&ball, start, 0, 0) != 0) return bad("no terrain");
    // Starts far above any real distance, so the first distance compared with it is the smaller
    // one.
    ball.closestToCup = 1e30f;
    // Flags are added after the ball has been cleared and initialised, and with |= so that bits
    // set by Physics_InitBall survive.
    if (wind.empty()) ball.flags |= kBallNoWind;
    if (magnet) ball.flags |= kBallCupMagnet;
    if (byVelocity) {
        // Physics_ShotImpact is skipped on this path, so the launch state is written by hand: the
        // launch point, cleared counters and stall timer, then velocity and spin.
        for (int k = 0; k < 4; ++k) ball.launchPoint[k] = ball.position[k];
        ball.noGroundCount = 0;
        ball.stallReference = ball.stallTimer = 0.0f;
        ball.stepCount = 0;
        ball.sideSpinInput = ball.topSpinInput = 0.0f;
        ball.collisionCount = ball.groundBounceCount = 0;
        ball.flags &= ~kBallSandLanding;
        for (int k = 0; k < 3; ++k) {
            ball.velocity[k] = v[k];
            ball.spin[k] = s[k];
        }
        // A putt does not fly, so it starts slipping along the ground with the flags for the arc
        // and the first bounce already set. Other shots start in flight with those flags cleared.
        if (type == kShotPutt || club == kClubPutter) {
            ball.motionState = kBallSlipping;
            ball.flags |= kBallFirstBounceDone | kBallTopOfArcPassed | kBallFirstBounceSpin;
        } else {
            ball.motionState = kBallFlying;
            ball.flags &= ~(kBallFirstBounceDone | kBallTopOfArcPassed | kBallFirstBounceSpin);
        }
        ball.lieModifier = 0.0f;
        for (int k = 0; k < 3; ++k)
            gLastAcceptableDropLocation[0][k] = gLastPreferredDropLocation[0][k] = ball.position[k];
        // Fired by hand so that a velocity launch also reports a hit to the event watcher.
        EVENT_Trigger(0, EVENTID_HitBall, ball.position, 1);
    } else {
        Physics_ShotImpact(&ball, club, putter, type, stance, power, aimAngle, f, st, mishit, 0);
    }
    size_t seen = 0;
    PrintEvents(seen);
    // Nine significant digits are enough to restore a float exactly, so the printed values can be
    // fed back or compared bit for bit.
    std::printf("launch %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %.9g %d\n", double(ball.position[0]),
                double(ball.position[1]), double(ball.position[2]), double(ball.velocity[0]), double(ball.velocity[1]),
                double(ball.velocity[2]), double(ball.spin[0]), double(ball.spin[1]), double(ball.spin[2]),
                ball.motionState);
    // The limit is counted in ticks: the default 60 seconds are 72,000 ticks, or 3600 steps of 20.
    const double limit = double(maxSeconds) * 1200.0;
    double elapsed = 0.0;
    int32_t n = 0;
    // Time is tested before a step, so the last one may run past the limit by less than its own
    // length: with 7 ticks a step the default stops at 72,002.
    while (!Physics_BallIsStopped(&ball) && elapsed < limit) {
        Physics_Simulate(&ball, ticks);
        elapsed += ticks;
        ++n;
        // Events come before the line of the step that fired them, so a reader meets the cause
        // ahead of the new position.
        PrintEvents(seen);
        std::printf("step %d %.9g %.9g %.9g %.9g %.9g %.9g %d\n", n, double(ball.position[0]), double(ball.position[1]),
                    double(ball.position[2]), double(ball.velocity[0]), double(ball.velocity[1]),
                    double(ball.velocity[2]), ball.motionState);
    }
    PrintEvents(seen);
    // Tested again because the loop also ends on a time-out. Such a ball is reported as "moving"
    // with exit status 1, and "rest" is printed only for one that has stopped.
    if (!Physics_BallIsStopped(&ball)) {
        std::printf("moving %.9g %.9g %.9g %d\n", double(ball.position[0]), double(ball.position[1]),
                    double(ball.position[2]), ball.motionState);
        return 1;
    }
    std::printf("rest %.9g %.9g %.9g %d %d %d\n", double(ball.position[0]), double(ball.position[1]),
                double(ball.position[2]), ball.motionState, ball.lie, ball.currentMaterial);
    return 0;
}

// Passes on the address of RunShot under the name "shot"; no other code here refers to this
// object.
const SubcommandRegistration kReg{"shot", "ball flight by the game's physics: simulate, tables, play", &RunShot};

}  // namespace
