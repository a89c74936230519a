// korvo-tool hbm DISC_ROOT: writes the home-button menu's resource files under a disc root.
#include <CLI/CLI.hpp>

#include <cstdio>
#include <string>

#include "tools/cli/Subcommand.h"
#include "tools/writers/HomeButtonWriter.h"

namespace {

int RunHbm(int argc, char** argv) {
    CLI::App app{"Home-button menu resource files", "korvo-tool hbm"};
    std::string root;
    app.add_option("DISC_ROOT", root, "disc root folder; the files go under its data/hbttn2/")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    std::string error;
    if (!HomeButtonWriteResources(root, &error)) {
        std::fprintf(stderr, "korvo-tool hbm: %s\n", error.c_str());
        return 1;
    }
    return 0;
}

const SubcommandRegistration kReg{"hbm", "home-button menu resource files: hbm DISC_ROOT", &RunHbm};

}  // namespace
