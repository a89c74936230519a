// korvo-tool crap: the create-a-player catalogue's actions. Each action lives in a file of its own and
// registers itself at start-up:
//
//   static const CrapActionRegistration kReg{"list", "FILE...: every record", &RunList};
//
// `run` receives the arguments after the action's name (argv[0] is "korvo-tool crap NAME").
#pragma once

#include <string>
#include <vector>

using CrapActionRun = int (*)(int argc, char** argv);

struct CrapActionRegistration {
    CrapActionRegistration(const char* name, const char* help, CrapActionRun run);
};

namespace crapcli {

// Starts the game's loader and the asset database (gender 0, no profile), loads the files as one list
// and hands every chunk to the client that `FE_CrAP_RegisterStreamClients` registers for its id. False
// when a file or chunk was refused or cut (each wrote a diagnostic to standard error).
bool LoadCatalogue(const std::vector<std::string>& files);

// Reads the arguments of an action that takes `FILE... [--gender G]` (G 0, 1 or 2) into `files` and
// `gender`. Answers 0 when they are good; otherwise writes the usage (or what is wrong) to standard error
// and answers 2, the tool's exit code for bad arguments.
int ParseFilesAndGender(int argc, char** argv, const char* action, std::vector<std::string>* files, int* gender);

}  // namespace crapcli
