// korvo-tool crap: dispatch to the catalogue's actions, and the loading they share.
#include "tools/cli/CrapCommand.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>

#include "core/UStream.h"
#include "createplayer/CrAPDB.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

// Routes `korvo-tool crap` to one of its actions and holds the argument parsing and loading that
// actions share. Registration objects in the actions' own files fill a table of names, help texts
// and functions before main runs; RunCrap looks up the name there and calls the function with the
// arguments shifted by one. The action then calls back into crapcli. LoadCatalogue opens the
// database and leaves it open, so the caller has to close it when done.
struct Action {
    const char* help;
    CrapActionRun run;
};

// The map is built on the first call, so a registration object in another source file can use it
// whatever the order of static initialisation. A map also keeps the usage list sorted by name.
std::map<std::string, Action>& Actions() {
    static std::map<std::string, Action> actions;
    return actions;
}

void PrintCrapUsage(FILE* out) {
    std::fprintf(out, "Usage: korvo-tool crap ACTION ...\n");
    for (const auto& [name, a] : Actions()) std::fprintf(out, "  crap %s %s\n", name.c_str(), a.help);
}

// `crap ACTION --help`: the action's usage (its help up to ": "; forms separated by " | " on lines of their
// own) and what it does.
void PrintActionUsage(const std::string& name, const char* help) {
    const std::string text = help;
    const size_t colon = text.find(": ");
    std::string forms = colon == std::string::npos ? text : text.substr(0, colon);
    const char* lead = "Usage: ";
    for (size_t start = 0;;) {
        // For "A | B" the first pass finds the bar at 1 and prints "A", then start becomes 4, past
        // the three separator characters. The second finds none, and substr clips the huge length
        // to the end, giving "B".
        const size_t bar = forms.find(" | ", start);
        std::printf("%skorvo-tool crap %s %s\n", lead, name.c_str(), forms.substr(start, bar - start).c_str());
        lead = "       ";
        if (bar == std::string::npos) break;
        start = bar + 3;
    }
    if (colon != std::string::npos) std::printf("\n%s\n", text.substr(colon + 2).c_str());
}

int RunCrap(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        PrintCrapUsage(stdout);
        return 0;
    }
    if (argc < 2 || Actions().count(argv[1]) == 0) {
        if (argc < 2)
            std::fprintf(stderr, "ERROR: korvo-tool crap needs an action\n");
        else
            std::fprintf(stderr, "ERROR: korvo-tool crap has no action %s\n", argv[1]);
        PrintCrapUsage(stderr);
        return 2;
    }
    // The count check above has to come first: operator[] would add an empty entry with a null
    // function for an unknown name.
    const Action& action = Actions()[argv[1]];
    // Help is looked for among all the action's arguments before it runs, so it wins even over
    // arguments the action would refuse.
    for (int i = 2; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            PrintActionUsage(argv[1], action.help);
            return 0;
        }
    // Static because argv[1] is pointed at its buffer, which must outlive this statement. For
    // `crap list a.gcb` the action sees argc 2, argv[0] "korvo-tool crap list" and argv[1]
    // "a.gcb".
    static std::string name;
    name = std::string("korvo-tool crap ") + argv[1];
    argv[1] = name.data();
    return action.run(argc - 1, argv + 1);
}

const SubcommandRegistration kReg{"crap", "the create-a-player catalogue: list, entries, ...", &RunCrap};

}  // namespace

CrapActionRegistration::CrapActionRegistration(const char* name, const char* help, CrapActionRun run) {
    // Registering a name a second time replaces the earlier entry.
    Actions()[name] = Action{help, run};
}

namespace crapcli {

bool LoadCatalogue(const std::vector<std::string>& files) {
    std::vector<gcbload::LoadedChunk> chunks;
    bool ok = gcbload::LoadFiles(files, &chunks);
    FE_CrAPDBMgr()->InitModule();
    FE_CrAPDBMgr()->SetCurrentGender(0);
    // The clients are the ones the game registers: the client table is opened for the hand-over.
    Stream_InitModule();
    FE_CrAP_RegisterStreamClients();
    // Taken just before the hand-over, so a message logged from here on makes the result false;
    // failures while reading files are already in ok.
    const unsigned before = Diag_Count();
    for (const gcbload::LoadedChunk& c : chunks) {
        for (int32_t e = 0; e < gNumLoadChunkCallbacks; ++e) {
            // The first client with the chunk's id takes it and ends the search. A chunk no client
            // asks for is passed over silently.
            if (gLoadChunkCallbackList[e].chunkId != c.id) continue;
            TStreamData* record = gcbload::ChunkRecord(c);
            if (!record) {
                Diag_Printf("crap: no memory for a chunk of %u bytes", c.dataSize);
                break;
            }
            gLoadChunkCallbackList[e].load(record);
            break;
        }
    }
    // Only the stream clients and their table are closed; the database stays open for the caller
    // to read.
    FE_CrAPDBMgr()->UnRegisterStreamClients();
    Stream_CloseModule();
    return ok && Diag_Count() == before;
}

int ParseFilesAndGender(int argc, char** argv, const char* action, std::vector<std::string>* files, int* gender) {
    *gender = 0;
    files->clear();
    for (int i = 1; i < argc; ++i) {
        // A trailing --gender without a value fails this test, falls to the dash branch and ends
        // in the usage text.
        if (std::strcmp(argv[i], "--gender") == 0 && i + 1 < argc) {
            char* end = nullptr;
            *gender = static_cast<int>(std::strtol(argv[++i], &end, 10));
            // strtol stops at the first character it cannot use, so "1x" leaves end at the x and
            // is refused.
            if (*end || *gender < 0 || *gender > 2) {
                std::fprintf(stderr, "korvo-tool crap %s: --gender takes 0, 1 or 2\n", action);
                return 2;
            }
        } else if (argv[i][0] == '-') {
            // Emptying the list lets the check after the loop answer both an unknown option and a
            // missing file, even when files came before the option.
            files->clear();
            break;
        } else {
            files->push_back(argv[i]);
        }
    }
    if (files->empty()) {
        std::fprintf(stderr, "usage: korvo-tool crap %s FILE... [--gender G]\n", action);
        return 2;
    }
    return 0;
}

}  // namespace crapcli
