// A disc root of test files and the file layer started once per test program.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

#include "core/LLQuibFileIO.h"
#include "platform/dvd/DVD.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/ScratchDir.h"

namespace files_test {

namespace fs = std::filesystem;

inline uint8_t Pattern(uint32_t i) { return static_cast<uint8_t>(i * 7 + (i >> 9)); }

inline void WriteFile(const fs::path& p, const std::vector<uint8_t>& bytes) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                            static_cast<std::streamsize>(bytes.size()));
}

inline std::vector<uint8_t> PatternBytes(uint32_t size) {
    std::vector<uint8_t> v(size);
    for (uint32_t i = 0; i < size; ++i) v[i] = Pattern(i);
    return v;
}

constexpr uint32_t kBigSize = 200000;

inline const fs::path& DiscRoot() {
    static fs::path root = [] {
        static const ScratchDir scratch("korvo_files_", ScratchDir::Make::Nothing);
        fs::path r = scratch.path();
        fs::remove_all(r);
        WriteFile(r / "data" / "big.bin", PatternBytes(kBigSize));
        WriteFile(r / "data" / "small.bin", PatternBytes(1000));
        WriteFile(r / "data" / "StmFiles" / "LoadOnce.gcb", PatternBytes(64));
        return r;
    }();
    return root;
}

// Starts the platform, the arenas and the file layer with the test disc as the disc root.
inline void FilesUpOnce() {
    static bool done = [] {
        CoreSetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        return true;
    }();
    (void)done;
}

// Re-reads the disc root after a test wrote new files into it.
inline void Rescan() { DVDHostSetRoot(DiscRoot().c_str()); }

// A 32-byte aligned buffer in host memory.
struct Aligned {
    explicit Aligned(size_t n) : raw(n + 64, 0xEE) {
        data = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(raw.data()) + 31) & ~uintptr_t{31});
    }
    std::vector<uint8_t> raw;
    uint8_t* data;
};

}  // namespace files_test
