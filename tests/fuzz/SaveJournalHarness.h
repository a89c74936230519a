// One run of the storage's start-up recovery over an arbitrary journal: the input is the journal's list
// of changes, beside a journal holding the staged files "User1" and "banner.bin" and a folder holding
// "Korvo08" and "User2". Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

#include "platform/nand/NAND.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/support/ScratchDir.h"

namespace fuzz_save_journal {

inline const std::string& Folder() {
    static const std::string dir = [] {
        fuzz::SetUpOnce();
        char tmpl[] = "/tmp/korvo-fuzz-journal-XXXXXX";
        const char* d = mkdtemp(tmpl);
        std::string s = d ? d : "/tmp";
        if (d) {
            static const ScratchDir made(ScratchDir::Adopt{}, s);  // removed at exit, after the last run
        }
        NANDHostSetRoot(s.c_str());
        return s;
    }();
    return dir;
}

inline void Put(const std::string& path, const void* data, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return;
    if (size && write(fd, data, size) < 0) {
    }
    close(fd);
}

inline void Clear(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0) unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
}

inline void Run(const uint8_t* in, size_t size) {
    const std::string& dir = Folder();
    const std::string journal = dir + "/.journal";
    Clear(journal);
    Clear(dir);
    mkdir(journal.c_str(), 0755);
    Put(dir + "/Korvo08", "settings", 8);
    Put(dir + "/User2", "profile2", 8);
    Put(journal + "/User1", "profile1", 8);
    Put(journal + "/banner.bin", "banner", 6);
    Put(journal + "/list", in, size);
    NANDHostReset();
    NANDInit();
}

}  // namespace fuzz_save_journal
