// korvo-tool zfx: the UI runtime's reading and printing of movie texts.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>

#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "tools/cli/Quote.h"
#include "tools/cli/Subcommand.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifString.h"

namespace {

void Usage(FILE* out) {
    std::fprintf(out,
                 "Usage: korvo-tool zfx value [--] TEXT...\n\n"
                 "Starts the UI runtime (top-level state 3) and prints one line per TEXT:\n"
                 "  \"TEXT\" FLOAT INTEGER HASH\n"
                 "the text as a string value read as a number (printed as the runtime prints numbers),\n"
                 "as an integer, and its member-name hash in unsigned decimal.\n");
}

// One line for a text; false when the runtime had no memory for it.
bool PrintValue(const char* text) {
    ZifString* s = ZifString::create(text);
    if (s == nullptr) return false;
    ZifHold(s);
    ZifValue* number = ZifFloat::create(s->toFloat());
    bool ok = number != nullptr;
    if (ok) {
        ZifHold(number);
        char buffer[256];
        const char* numberText = number->toString(buffer, sizeof buffer);
        std::printf("%s %s %" PRId32 " %" PRIu32 "\n", quote::Name(text).c_str(), numberText, s->toInteger(),
                    s->GetHash());
        ZifRelease(number);
    }
    ZifRelease(s);
    return ok;
}

int RunZfx(int argc, char** argv) {
    if (argc >= 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        Usage(stdout);
        return 0;
    }
    if (argc < 2 || std::strcmp(argv[1], "value") != 0) {
        Usage(stderr);
        return 2;
    }
    int first = 2;
    if (first < argc && std::strcmp(argv[first], "--") == 0) ++first;

    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    gg.mode = 3;
    ZIF_vInitModule();
    int status = 0;
    for (int i = first; i < argc; ++i) {
        if (!PrintValue(argv[i])) {
            std::fprintf(stderr, "korvo-tool zfx: no runtime memory for %s\n", quote::Name(argv[i]).c_str());
            status = 1;
        }
    }
    ZIF_vCloseModule();
    return status;
}

const SubcommandRegistration kReg{"zfx", "UI runtime values: value", &RunZfx};

}  // namespace
