// One run of the save-file readers over arbitrary bytes, through the game's own loads on a storage
// folder: byte 0 picks the file (0 settings, 1 profile, 2 replay; +4: the image is padded to its size and
// given a valid check block first, so the readers behind the check word are reached), the rest is the
// file. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/QVGameList.h"
#include "savegame/SaveImages.h"
#include "savegame/SavedGameTask.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/SaveWriter.h"

namespace fuzz_save_files {

inline void Pump(bool) { std::this_thread::yield(); }

inline const std::string& Folder() {
    static const std::string dir = [] {
        fuzz::SetUpOnce();
        char tmpl[] = "/tmp/korvo-fuzz-save-XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string s = d ? d : "/tmp";
        if (d) {
            static const ScratchDir made(ScratchDir::Adopt{}, s);  // removed at exit, after the last run
        }
        NANDHostSetRoot(s.c_str());
        MC_OpenONCE();  // the images live for the whole program, outside the runs
        MC_SetWaitPump(Pump);
        return s;
    }();
    return dir;
}

inline void Put(const std::string& name, const uint8_t* data, size_t size) {
    const std::string path = Folder() + "/" + name;
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (size && write(fd, data, size) < 0) {
    }
    close(fd);
}

inline void Run(const uint8_t* in, size_t size) {
    const std::string& dir = Folder();
    for (const char* n : {"Korvo08", "User1", "Replay1", "banner.bin"}) unlink((dir + "/" + n).c_str());
    fuzz::Input input(in, size);
    const uint8_t choice = input.Byte();
    const int kind = choice & 3;
    static const char* kNames[] = {"Korvo08", "User1", "Replay1", "Replay1"};
    static const uint32_t kSizes[] = {kMCSettingsSize, kMCUserSize, kMCReplaySize, kMCReplaySize};
    static const uint32_t kChecks[] = {kMCSettingsCheckOffset, kMCUserCheckOffset, kMCReplayCheckOffset,
                                       kMCReplayCheckOffset};
    std::vector<uint8_t> file(input.Rest(), input.Rest() + input.RestSize());
    if (choice & 4) {
        file.resize(kSizes[kind], 0);
        MC_WriteCheckBlock(file.data(), kChecks[kind]);
    }
    Put(kNames[kind], file.data(), file.size());
    if (kind == 1) {
        const auto settings = savew::WriteSettings({0x6, {}, 0});
        Put("Korvo08", settings.data(), settings.size());
    }
    fuzz::Run run;
    NANDHostReset();
    MC_Init();
    card = MC_CardState{};
    static MemCardMgr record;
    MemCardMgr_Reset(&record, "test");
    gMemCardMgr = &record;
    MC_MountCard(0, 0);
    MC_ArgsLoadT load{0, 0, 0, 0, 0, 0, nullptr, nullptr, 0};
    MC_ArgsNumFilesOnCardT num{0, 0};
    switch (kind) {
    case 0:
        MC_LoadOptions(&load);
        MC_LoadLastUser(0, 0, 0);
        break;
    case 1:
        MC_LoadUser(&load);
        MC_GetNumUser(&num);
        MC_LoadLastUser(0, 0, 1);
        break;
    default:
        MC_LoadReplay(&load);
        MC_GetNumReplay(&num);
        break;
    }
    MC_AreSaveFilesMissing(0, 0);
    MC_UnmountCard(0, 0);
}

}  // namespace fuzz_save_files
