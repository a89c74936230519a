// Shared set-up of the storage tests: a fresh storage folder per test, the save images made once, and a
// wait pump that only yields (the game's frame pump is not what these tests are about).
#pragma once

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/nand/NAND.h"
#include "savegame/MemCard.h"
#include "savegame/MemCardActions.h"
#include "savegame/SavedGameTask.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ProfileSetup.h"

inline void YieldPump(bool) { std::this_thread::yield(); }

inline std::string MakeTempFolder() {
    char tmpl[] = "/tmp/korvo-save-XXXXXX";
    const char* d = mkdtemp(tmpl);
    return d ? d : "";
}

inline void RemoveFolder(const std::string& dir) {
    if (!dir.empty()) std::system(("rm -rf '" + dir + "'").c_str());
}

class StorageTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        OpenProfilesOnce();
        for (uint8_t slot = 0; slot < 4; ++slot) ResetProfile(slot);
        static bool opened = false;
        if (!opened) {
            MC_OpenONCE();
            opened = true;
        }
        dir_ = MakeTempFolder();
        ASSERT_TRUE(NANDHostSetRoot(dir_.c_str()));
        NANDHostReset();
        MC_SetWaitPump(YieldPump);
        MC_Init();
        // The images keep what the last test left in them (a file is written over its buffer's bytes).
        std::memset(pSaveFileUserData, 0, kMCUserSize);
        std::memset(pSaveFileReplayData, 0, kMCReplaySize);
        card = MC_CardState{};
        sCardIsDead[0] = sCardIsDead[1] = 0;
        static MemCardMgr record;
        MemCardMgr_Reset(&record, "test");
        gMemCardMgr = &record;
        MC_geCurrentFileType = MC_FILE_OPTIONS;
    }
    void TearDown() override {
        NANDHostReset();
        RemoveFolder(dir_);
    }

    std::string Path(const std::string& name) const { return dir_ + "/" + name; }
    bool Has(const std::string& name) const { return access(Path(name).c_str(), F_OK) == 0; }
    void Put(const std::string& name, const std::vector<uint8_t>& bytes) const {
        std::ofstream f(Path(name), std::ios::binary);
        f.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    void Put(const std::string& name, uint32_t size) const { Put(name, std::vector<uint8_t>(size, 0x5A)); }
    std::vector<uint8_t> Get(const std::string& name) const {
        std::ifstream f(Path(name), std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(f), {});
    }
    // Mounts device 0 (the caller's mount, as the front end holds it).
    void Mount() { ASSERT_EQ(MC_MountCard(0, 0), MC_RESULT_OK); }

    std::string dir_;
};
