// korvo-tool zfx: the UI runtime's reading and printing of movie texts.
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include <CLI/CLI.hpp>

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
    CLI::App app{"The UI runtime's reading and printing of movie texts", "korvo-tool zfx"};
    app.require_subcommand(1);
    std::vector<std::string> texts;
    CLI::App* value = app.add_subcommand(
        "value",
        "Start the UI runtime (top-level state 3) and print one line per TEXT: \"TEXT\" FLOAT INTEGER HASH, the "
        "text as a string value read as a number (printed as the runtime prints numbers), as an integer, and "
        "its member-name hash in unsigned decimal; put -- before texts that start with '-'");
    value->add_option("TEXT", texts, "texts")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }

    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    gg.mode = 3;
    ZIF_vInitModule();
    int status = 0;
    for (const std::string& text : texts) {
        if (!PrintValue(text.c_str())) {
            std::fprintf(stderr, "korvo-tool zfx: no runtime memory for %s\n", quote::Name(text).c_str());
            status = 1;
        }
    }
    ZIF_vCloseModule();
    return status;
}

const SubcommandRegistration kReg{"zfx", "UI runtime values: value", &RunZfx};

}  // namespace
