// korvo-tool bio show: what the biography screen shows for a golfer, from the biography chunks of stream
// files as the game's biography clients keep them.
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Locale.h"
#include "core/UStream.h"
#include "createplayer/FEManager.h"
#include "frontend/UICharBio.h"
#include "platform/base/Diag.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"

namespace {

// Turns a golfer number and a list of stream files into name and value lines on stdout. RunBio
// checks the action, and RunShow reads the arguments, has LoadBios feed the chunks to the game's
// stream clients, then lets the global gUICharBio fill itself and prints its fields. LoadBios
// finds the clients through the game's callback table, so they must be registered before its chunk
// loop, and Fill must come after that loop. Argument errors return 2 before any game module is
// started.
void PrintUsage(FILE* out) {
    std::fprintf(out,
                 "Usage: korvo-tool bio show [--language N] GOLFER FILE...\n"
                 "  prints the biography screen's variables for the golfer (language N 0 to 3, default 0);\n"
                 "  exit 1 when the files hold no record for the golfer, 2 on a usage error\n");
}

int UsageError(const char* what) {
    std::fprintf(stderr, "ERROR: korvo-tool bio: %s\n", what);
    PrintUsage(stderr);
    return 2;
}

// Succeeds only when strtol uses up the whole text: "12x" stops at the x and an empty string
// leaves end at the start, so both fail. *out is written on success alone, which lets a caller
// keep its default.
bool ParseInt(const char* text, long lo, long hi, long* out) {
    char* end = nullptr;
    const long v = std::strtol(text, &end, 10);
    if (end == text || *end != 0 || v < lo || v > hi) return false;
    *out = v;
    return true;
}

// Loads the files as one list and hands each biography chunk to the game's biography client.
void LoadBios(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    gcbload::LoadFiles(files, &chunks);
    Stream_InitModule();
    FE_CharBios_RegisterStreamClients();
    for (const gcbload::LoadedChunk& c : chunks) {
        for (int32_t e = 0; e < gNumLoadChunkCallbacks; ++e) {
            // The first entry with the chunk's id takes the chunk and ends the search. A chunk
            // that matches no entry is passed over silently.
            if (gLoadChunkCallbackList[e].chunkId != c.id) continue;
            TStreamData* record = gcbload::ChunkRecord(c);
            if (!record) {
                Diag_Printf("bio: no memory for a chunk of %u bytes", c.dataSize);
                // Gives up on this chunk only; the outer loop goes on with the next one.
                break;
            }
            gLoadChunkCallbackList[e].load(record);
            break;
        }
    }
    FE_CharBios_UnRegisterStreamClients();
    Stream_CloseModule();
}

int RunShow(int argc, char** argv) {
    long language = 0;
    long golfer = 0;
    bool haveGolfer = false;
    std::vector<std::string> files;
    // RunBio passes argv + 1, so argv[0] here is the word "show" and the arguments begin at 1.
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintUsage(stdout);
            return 0;
        }
        if (std::strcmp(argv[i], "--language") == 0) {
            // The bounds test comes first, so ++i steps onto the value only when there is one.
            if (i + 1 >= argc || !ParseInt(argv[++i], 0, 3, &language)) return UsageError("--language takes 0 to 3");
        } else if (argv[i][0] == '-' && argv[i][1] != 0) {
            // A lone "-" is not an option and falls through to the positional arguments.
            return UsageError("unknown option");
        } else if (!haveGolfer) {
            if (!ParseInt(argv[i], INT32_MIN, INT32_MAX, &golfer)) return UsageError("GOLFER must be a number");
            haveGolfer = true;
        } else {
            files.push_back(argv[i]);
        }
    }
    if (!haveGolfer || files.empty()) return UsageError("GOLFER and at least one FILE are needed");
    gcbload::StartUp();
    // Set before the load and Fill, so both run under the chosen language.
    Locale_SetLanguage(static_cast<Locale_Language_e>(language));
    LoadBios(files);
    UICharBio& b = gUICharBio;
    if (!b.Fill(static_cast<Golfer_t>(golfer))) return 1;
    // A null string prints as an empty quoted name, so the line is still there for a reader that
    // expects it.
    auto text = [](const char* name, const char* value) {
        std::printf("%s %s\n", name, quote::Name(value != nullptr ? value : "").c_str());
    };
    auto number = [](const char* name, int32_t value) { std::printf("%s %d\n", name, value); };
    text("nm", b.mName);
    text("nk", b.mNickname);
    number("ht0", b.mHeightFeet);
    number("ht1", b.mHeightInches);
    number("wt", b.mWeight);
    text("brth", b.mBirthplace);
    number("brdy0", b.mBirthday[0]);
    number("brdy1", b.mBirthday[1]);
    number("brdy2", b.mBirthday[2]);
    text("str", b.mLine);
    text("bio", b.mBio);
    text("htm", b.mHeightMetres.c_str());
    number("wtm", b.mWeightKilograms);
    number("fantasy", b.mIsFantasy);
    return 0;
}

int RunBio(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintUsage(stdout);
        return 0;
    }
    if (argc < 2) return UsageError("an action is needed");
    if (std::strcmp(argv[1], "show") != 0) return UsageError("the only action is show");
    return RunShow(argc - 1, argv + 1);
}

const SubcommandRegistration kReg{"bio", "golfer biographies: show", &RunBio};

}  // namespace
