// Headless korvo runs for the run tests: a sample disc built once per suite, runs with their own save
// folder, input script and log, two runs of one script side by side, watched movie variables
// (KORVO_WATCH_VARIABLES) and the frames a run dumped.
#pragma once

#include <gtest/gtest.h>
#include <png.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "core/GLOBALS.h"
#include "savegame/MemCard.h"
#include "savegame/SaveImages.h"
#include "tools/writers/SampleDisc.h"

namespace korvorun {

namespace fs = std::filesystem;

inline int Shell(const std::string& cmd, std::string* out) {
    FILE* p = popen((cmd + " 2>&1").c_str(), "r");
    if (!p) return -1;
    char buf[4096];
    size_t n;
    while ((n = fread(buf, 1, sizeof buf, p)) > 0) out->append(buf, n);
    const int status = pclose(p);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// An input script: each press holds the remote button for five fields.
inline std::string Presses(const std::vector<std::pair<int, std::string>>& presses) {
    std::string s;
    for (const auto& [frame, button] : presses)
        s += "frame " + std::to_string(frame) + "\nsample 0 buttons=" + button + "\nframe " +
             std::to_string(frame + 5) + "\nsample 0 buttons=none\n";
    return s;
}

// Where in the log a verbose line starts (from `from` on), or npos.
inline size_t Find(const std::string& log, const std::string& line, size_t from = 0) {
    return from == std::string::npos ? std::string::npos : log.find("korvo: " + line + "\n", from);
}

inline std::vector<uint8_t> ReadFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

// The dump's picture of field N (korvo --dump-fields).
inline std::string Frame(int field) {
    char name[32];
    std::snprintf(name, sizeof name, "field-%06d.png", field);
    return name;
}

// The field a verbose "top-level mode M at game frame F, field N" line starting at `at` names; 0 without one.
inline int ModeLineField(const std::string& log, size_t at) {
    if (at == std::string::npos) return 0;
    const size_t field = log.find(", field ", at);
    if (field == std::string::npos || field > log.find('\n', at)) return 0;
    return std::atoi(log.c_str() + field + 8);
}

// The last field a run dumped, for ExpectSameFields.
constexpr int kLastField = -1;

// The run folders whose last KorvoRun::RunAll left its repeat-only frames out (RunSetup::dumpForRepeats).
inline std::set<std::string> framesLeftOut;

// A run's set-up: its input, length, the title's idle seconds and the movie variables it watches.
//
// `dump` writes every shown field (--dump-fields into the run's "frames" folder): for a run that reads its
// own pictures or compares runs that start differently. `dumpForRepeats` dumps only to compare the repeats
// of the run (ExpectSameFields): where KORVO_RUNS_ONCE=1 plays folders that start alike as one run, such a
// comparison holds by construction, so that run dumps nothing and, under KORVO_GX_NO_PIXELS=1, draws no
// pixel either.
struct RunSetup {
    std::string input;
    int frames = 1000;
    float idleSeconds = 2.0f;
    bool dump = false;
    bool dumpForRepeats = false;
    std::string watch;  // ';'-separated movie variable paths
    std::string args;   // further korvo options
};

class KorvoRun : public ::testing::Test {
protected:
    static void BuildDisc(const char* name) {
        root = fs::temp_directory_path() / (std::string(name) + "_" + std::to_string(::getpid()));
        fs::remove_all(root);
        std::string error;
        built = SampleDisc_Build(std::string(KORVO_SOURCE_DIR) + "/data", (root / "disc").string(), &error);
        if (!built) buildError = error;
    }
    // KORVO_KEEP_RUNS keeps the suite's run folders (their verbose logs) for a look afterwards.
    static void TearDownTestSuite() {
        if (!std::getenv("KORVO_KEEP_RUNS")) fs::remove_all(root);
    }
    void SetUp() override { ASSERT_TRUE(built) << buildError; }

    // The korvo command of a run in DIR: its own save folder, input script and frame folder.
    static std::string Command(const fs::path& dir, const RunSetup& setup) {
        fs::create_directories(dir);
        std::ofstream(dir / "input.txt") << setup.input;
        std::string cmd = "KORVO_DEMO_IDLE_SECONDS=" + std::to_string(setup.idleSeconds) + " ";
        if (!setup.watch.empty()) cmd += "KORVO_WATCH_VARIABLES='" + setup.watch + "' ";
        cmd += std::string(KORVO_BINARY_DIR) + "/korvo --headless --verbose --disc " + (root / "disc").string() +
               " --save " + (dir / "save").string() + " --input " + (dir / "input.txt").string() + " --frames " +
               std::to_string(setup.frames);
        if (setup.dump) cmd += " --dump-fields " + (dir / "frames").string();
        if (!setup.args.empty()) cmd += " " + setup.args;
        return cmd;
    }

    // Runs the setup in each of DIRS at once (their save folders as the caller left them); the logs in order.
    // ENVS, when given, holds for each run the environment settings put before its command ("NAME=VALUE ").
    //
    // With KORVO_RUNS_ONCE=1 (CI's quick form of the runs) folders that would start alike (the same
    // environment, save folders of the same files) are played once: the first one's log, status, save
    // folder and frames are copied into the others, so what a test checks of each run is checked once
    // and the comparisons between repeats hold by construction (a run that dumps only for them, with
    // `dumpForRepeats`, then dumps nothing). scripts/run-check without --once plays every repeat, which is
    // what checks that a repeat gives the same run.
    static std::vector<std::string> RunAll(const std::vector<fs::path>& dirs, const RunSetup& setup,
                                           const std::vector<std::string>& envs = {}) {
        std::vector<size_t> source(dirs.size());
        for (size_t i = 0; i < dirs.size(); ++i) {
            source[i] = i;
            if (!RunsOnce()) continue;
            for (size_t j = 0; j < i; ++j) {
                if (source[j] == j && EnvOf(envs, i) == EnvOf(envs, j) && SameFiles(dirs[i] / "save", dirs[j] / "save")) {
                    source[i] = j;
                    break;
                }
            }
        }
        // Repeat-only frames are left out when one played run stands for every folder.
        const bool oneRun = RunsOnce() && std::all_of(source.begin(), source.end(), [](size_t s) { return s == 0; });
        RunSetup played = setup;
        played.dump = setup.dump || (setup.dumpForRepeats && !oneRun);
        for (const fs::path& dir : dirs) {
            if (setup.dumpForRepeats && !played.dump)
                framesLeftOut.insert(dir.string());
            else
                framesLeftOut.erase(dir.string());
        }
        std::string all;
        for (size_t i = 0; i < dirs.size(); ++i) {
            const fs::path& dir = dirs[i];
            if (source[i] != i) {
                Command(dir, played);  // the folder and its input script, as a played run has them
                continue;
            }
            // Appended piece by piece: g++ 12 at -O3 misreads a literal joined onto a temporary string
            // as an overlapping copy.
            all += '(';
            all += EnvOf(envs, i);
            all += Command(dir, played);
            all += " > ";
            all += (dir / "log.txt").string();
            all += " 2>&1; echo $? > ";
            all += (dir / "status.txt").string();
            all += ") & ";
        }
        std::string out;
        Shell(all + "wait", &out);
        for (size_t i = 0; i < dirs.size(); ++i) {
            if (source[i] == i) continue;
            for (const char* part : {"log.txt", "status.txt", "save", "frames"}) {
                fs::remove_all(dirs[i] / part);
                if (fs::exists(dirs[source[i]] / part))
                    fs::copy(dirs[source[i]] / part, dirs[i] / part, fs::copy_options::recursive);
            }
        }
        std::vector<std::string> logs;
        for (const fs::path& dir : dirs) {
            int code = -1;
            std::ifstream(dir / "status.txt") >> code;
            std::ifstream in(dir / "log.txt");
            logs.emplace_back(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            EXPECT_EQ(code, 0) << logs.back();
        }
        return logs;
    }

    // A settings file in DIR's save folder, written by the game's save machine as the tool runs it.
    static void WriteSettings(const fs::path& dir) {
        std::string out;
        ASSERT_EQ(Shell(Tool() + " save run " + (dir / "save").string() + " 10004 --answers 0", &out), 0) << out;
        out.clear();
        ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &out), 0);
        ASSERT_NE(out.find("Korvo08 131072 ok"), std::string::npos) << out;
    }
    // The settings file of DIR's save folder (empty when there is none).
    static fs::path SettingsFile(const fs::path& dir) {
        if (!fs::exists(dir / "save")) return {};
        for (const auto& e : fs::recursive_directory_iterator(dir / "save"))
            if (e.is_regular_file() && e.path().filename() == "Korvo08") return e.path();
        return {};
    }
    // The options the settings file of DIR's save folder holds; false when it has none or they are refused.
    static bool ReadOptions(const fs::path& dir, GAME_OPTIONS_t* out) {
        const fs::path file = SettingsFile(dir);
        if (file.empty()) return false;
        const std::vector<uint8_t> image = ReadFile(file);
        return image.size() == kMCSettingsSize && MC_ReadSettingsOptions(image.data(), out);
    }
    // Changes the options of the settings file in DIR's save folder, keeping its check block valid.
    template <typename Edit>
    static void EditOptions(const fs::path& dir, Edit edit) {
        const fs::path file = SettingsFile(dir);
        ASSERT_FALSE(file.empty());
        std::vector<uint8_t> image = ReadFile(file);
        ASSERT_EQ(image.size(), kMCSettingsSize);
        GAME_OPTIONS_t o;
        GAME_OPTIONS_Deserialise(&o, image.data() + kMCSettingsOptions);
        edit(o);
        GAME_OPTIONS_Serialise(o, image.data() + kMCSettingsOptions);
        MC_FillCRCTable();
        MC_WriteCheckBlock(image.data(), kMCSettingsCheckOffset);
        std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                    static_cast<std::streamsize>(image.size()));
    }
    static std::string Tool() { return std::string(KORVO_BINARY_DIR) + "/korvo-tool"; }

    static bool RunsOnce() {
        const char* once = std::getenv("KORVO_RUNS_ONCE");
        return once && std::string(once) == "1";
    }
    static std::string EnvOf(const std::vector<std::string>& envs, size_t i) {
        return i < envs.size() ? envs[i] : std::string();
    }
    // Whether folders A and B hold the same files with the same bytes (two missing folders are alike).
    static bool SameFiles(const fs::path& a, const fs::path& b) {
        auto list = [](const fs::path& root) {
            std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
            if (!fs::exists(root)) return files;
            for (const auto& e : fs::recursive_directory_iterator(root))
                if (e.is_regular_file()) files.emplace_back(fs::relative(e.path(), root).string(), ReadFile(e.path()));
            std::sort(files.begin(), files.end());
            return files;
        };
        return fs::exists(a) == fs::exists(b) && list(a) == list(b);
    }

    static inline fs::path root;
    static inline bool built = false;
    static inline std::string buildError;
};

// The fields FIELDS (kLastField: the last one DIRS[0] holds) are alike in DIRS[0] and every other folder
// of DIRS, as a run with `dumpForRepeats` (or `dump`) dumped them. Nothing is compared where the last
// RunAll of these folders left the dump out: the once form played them as one run.
inline void ExpectSameFields(const std::vector<fs::path>& dirs, const std::vector<int>& fields) {
    ASSERT_GE(dirs.size(), 2u);
    if (framesLeftOut.count(dirs[0].string()) != 0) return;
    for (int field : fields) {
        std::string name = Frame(field);
        if (field == kLastField) {
            name.clear();
            if (fs::exists(dirs[0] / "frames"))
                for (const auto& e : fs::directory_iterator(dirs[0] / "frames"))
                    name = std::max(name, e.path().filename().string());
            ASSERT_FALSE(name.empty()) << dirs[0] << " dumped no field";
        }
        const std::vector<uint8_t> first = ReadFile(dirs[0] / "frames" / name);
        ASSERT_FALSE(first.empty()) << name << " was not dumped";
        for (size_t i = 1; i < dirs.size(); ++i)
            EXPECT_TRUE(first == ReadFile(dirs[i] / "frames" / name)) << name << " differs between runs";
    }
}

// A line of an input script: from field FRAME on, the remote points at WHERE ("X,Y" in the pointer's -1..1
// range, or "none").
inline std::string PointerAt(int frame, const std::string& where) {
    return "frame " + std::to_string(frame) + "\nsample 0 pointer=" + where + "\n";
}

// A profile named NAME in slot 0 of DIR's save folder, written by the game's save machine as the tool runs it
// (the settings file first, as WriteSettings writes it).
inline void WriteProfile(const fs::path& dir, const std::string& name) {
    std::string out;
    ASSERT_EQ(Shell(std::string(KORVO_BINARY_DIR) + "/korvo-tool save run " + (dir / "save").string() +
                        " 10001 --user 0 --name " + name + " --answers 0",
                    &out),
              0)
        << out;
}

// The log's screen and variable lines, in order: what a repeat run of the same script must show alike.
inline std::string ScreenAndVariableLines(const std::string& log) {
    std::string out;
    for (size_t p = log.find("korvo: "); p != std::string::npos; p = log.find("korvo: ", p + 1)) {
        const std::string line = log.substr(p, log.find('\n', p) - p);
        if (line.rfind("korvo: var ", 0) == 0 || line.rfind("korvo: screen ", 0) == 0) out += line + "\n";
    }
    return out;
}

// The round's lines of a log from its start on: screens, shots, watched variables, top-level modes.
inline std::string RoundLines(const std::string& log) {
    std::string out;
    const size_t round = log.find("korvo: top-level mode 6 ");
    if (round == std::string::npos) return out;
    for (size_t p = log.find("korvo: ", round); p != std::string::npos; p = log.find("korvo: ", p + 1)) {
        const std::string line = log.substr(p, log.find('\n', p) - p);
        for (const char* kind : {"korvo: screen ", "korvo: shot player ", "korvo: var ", "korvo: top-level mode "})
            if (line.rfind(kind, 0) == 0) out += line + "\n";
    }
    return out;
}

// A dumped frame as RGBA bytes.
struct Picture {
    int width = 0, height = 0;
    std::vector<uint8_t> rgba;
    const uint8_t* At(int x, int y) const { return &rgba[(size_t(y) * size_t(width) + size_t(x)) * 4]; }
};

inline bool ReadPicture(const fs::path& path, Picture* out) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) return false;
    image.format = PNG_FORMAT_RGBA;
    out->rgba.resize(PNG_IMAGE_SIZE(image));
    if (png_image_finish_read(&image, nullptr, out->rgba.data(), 0, nullptr) == 0) {
        png_image_free(&image);
        return false;
    }
    out->width = int(image.width);
    out->height = int(image.height);
    return true;
}

}  // namespace korvorun

namespace korvorun {

// Changes the profile in slot 0 of DIR's save folder ("User1") through the game's own profile blocks: the
// image is read into the readers' scratch profile, EDIT(UserInfo&) changes it, and it is written back with a
// fresh check block, as the game writes a profile.
template <typename Edit>
inline void EditProfile(const fs::path& dir, Edit edit) {
    fs::path file;
    for (const auto& e : fs::recursive_directory_iterator(dir / "save"))
        if (e.is_regular_file() && e.path().filename() == "User1") file = e.path();
    ASSERT_FALSE(file.empty()) << "no profile in " << dir;
    std::vector<uint8_t> image = ReadFile(file);
    ASSERT_EQ(image.size(), kMCUserSize);
    MC_FillCRCTable();
    ASSERT_TRUE(MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset));
    MC_PrepareUserImage(image.data());
    UserInfo* profile = MC_ScratchUserInfo();
    ASSERT_TRUE(profile != nullptr && MC_ReadUserBlocks(*profile, image.data()));
    edit(*profile);
    MC_WriteUserBlocks(*profile, image.data());
    MC_WriteCheckBlock(image.data(), kMCUserCheckOffset);
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(image.data()),
                                                static_cast<std::streamsize>(image.size()));
}

// The long journeys (whole modes, a career season, a restart with a damaged save folder) take minutes each
// even on the optimised build: they run only under scripts/journeys, which sets KORVO_JOURNEYS=1; the
// run shards of the normal suite skip them.
inline bool LongJourneysWanted() {
    const char* v = std::getenv("KORVO_JOURNEYS");
    return v != nullptr && v[0] == '1';
}

}  // namespace korvorun

#include <algorithm>

namespace korvorun {

// Reads the profile in slot 0 of DIR's save folder ("User1") through the game's own profile blocks, without
// changing the file: READ(const UserInfo&) looks at it.
template <typename Read>
inline void ReadProfile(const fs::path& dir, Read read) {
    fs::path file;
    for (const auto& e : fs::recursive_directory_iterator(dir / "save"))
        if (e.is_regular_file() && e.path().filename() == "User1") file = e.path();
    ASSERT_FALSE(file.empty()) << "no profile in " << dir;
    std::vector<uint8_t> image = ReadFile(file);
    ASSERT_EQ(image.size(), kMCUserSize);
    MC_FillCRCTable();
    ASSERT_TRUE(MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset));
    MC_PrepareUserImage(image.data());
    UserInfo* profile = MC_ScratchUserInfo();
    ASSERT_TRUE(profile != nullptr && MC_ReadUserBlocks(*profile, image.data()));
    read(static_cast<const UserInfo&>(*profile));
}

// The bytes of every file in DIR's save folder, by name.
inline std::vector<std::pair<std::string, std::vector<uint8_t>>> SaveFolderBytes(const fs::path& dir) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const auto& e : fs::directory_iterator(dir / "save"))
        if (e.is_regular_file() && e.path().filename().string()[0] != '.')
            files.emplace_back(e.path().filename().string(), ReadFile(e.path()));
    std::sort(files.begin(), files.end());
    return files;
}


// A long journey's fixture: its disc (named by JOURNEY::kDiscName) is built only when the long journeys
// run, since the run shards skip them; KORVO_KEEP_RUNS keeps the run folders for a look afterwards.
template <typename Journey>
class LongJourneyRun : public KorvoRun {
protected:
    static void SetUpTestSuite() {
        if (LongJourneysWanted()) BuildDisc(Journey::kDiscName);
    }
    void SetUp() override {
        if (LongJourneysWanted()) KorvoRun::SetUp();
    }
    static void TearDownTestSuite() {
        if (LongJourneysWanted() && !std::getenv("KORVO_KEEP_RUNS")) KorvoRun::TearDownTestSuite();
    }
};

}  // namespace korvorun
