// A test's own place in the temporary directory, removed again when the object goes. Tests and fuzz
// harnesses build small discs and save folders there; without this they pile up across runs.
//
// ScratchDir("korvo_files_") names temp_directory_path()/korvo_files_<pid>. By default the folder is made
// empty on construction (whatever an earlier process with the same id left is removed first);
// Make::Nothing only names the path, for a folder a tool makes itself or a single file; Adopt takes a path made elsewhere. Either way the path is removed on destruction, never
// throwing. KORVO_KEEP_RUNS keeps it for a look afterwards.
//
// A disc built once per process lives in a function-local static, removed at exit, after the tests (and
// any platform thread reading the disc) are done; a test's own folder is a member of its fixture or an
// object in the test body.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <system_error>
#include <utility>

class ScratchDir {
public:
    enum class Make { Folder, Nothing };

    explicit ScratchDir(const std::string& prefix, Make make = Make::Folder)
        : path_(std::filesystem::temp_directory_path() / (prefix + std::to_string(::getpid()))),
          owner_(::getpid()) {
        if (make == Make::Folder) {
            std::error_code ec;
            std::filesystem::remove_all(path_, ec);
            std::filesystem::create_directories(path_);
        }
    }
    // Takes over a path made elsewhere (a mkdtemp folder) to remove it the same way.
    struct Adopt {};
    ScratchDir(Adopt, std::filesystem::path path) : path_(std::move(path)), owner_(::getpid()) {}
    ~ScratchDir() {
        // A forked child that exits normally leaves its parent's folder alone.
        if (std::getenv("KORVO_KEEP_RUNS") || ::getpid() != owner_) return;
        std::error_code ec;
        std::filesystem::remove_all(path_, ec);
    }
    ScratchDir(const ScratchDir&) = delete;
    ScratchDir& operator=(const ScratchDir&) = delete;

    const std::filesystem::path& path() const { return path_; }
    operator const std::filesystem::path&() const { return path_; }

private:
    std::filesystem::path path_;
    pid_t owner_;
};
