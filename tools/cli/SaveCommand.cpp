// korvo-tool save: the console storage folder. `list DIR` reads the folder without changing it and
// judges every file with the game's own checks: the check word, the image readers and the rule that
// tells a complete save set.
#include <CLI/CLI.hpp>
#include <dirent.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include "savegame/MemCard.h"
#include "savegame/SaveImages.h"
#include "tools/cli/Subcommand.h"

#include "career/UserInfo.h"
#include "platform/nand/NAND.h"

namespace {

enum class Kind { Banner, Settings, User, Replay, Placeholder, Foreign };

struct Entry {
    std::string name;
    Kind kind;
    int number = 0;  // profile 1-4, replay 1-5
};

bool ReadAll(const std::string& path, std::vector<uint8_t>* out) {
    std::ifstream f(path, std::ios::binary);
    if (!f) return false;
    out->assign(std::istreambuf_iterator<char>(f), {});
    return !f.bad();
}

std::string Escape(const char* text) {
    std::string s;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p) {
        if (*p == '"' || *p == '\\') {
            s.push_back('\\');
            s.push_back(static_cast<char>(*p));
        } else if (*p < 0x20 || *p > 0x7E) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", *p);
            s += buf;
        } else {
            s.push_back(static_cast<char>(*p));
        }
    }
    return s;
}

Entry Classify(const std::string& name) {
    if (name == kMCBannerName) return {name, Kind::Banner};
    if (name == kMCSettingsName || name == kMCBackupName) return {name, Kind::Settings};
    for (int n = 1; n <= kMCNumUsers; ++n)
        if (name == "User" + std::to_string(n)) return {name, Kind::User, n};
    for (int n = 1; n <= kMCNumReplays; ++n)
        if (name == "Replay" + std::to_string(n)) return {name, Kind::Replay, n};
    if (!name.empty() && name.back() == '_') {
        const Entry base = Classify(name.substr(0, name.size() - 1));
        if ((base.kind == Kind::User || base.kind == Kind::Replay || base.name == kMCSettingsName))
            return {name, Kind::Placeholder, base.number};
    }
    return {name, Kind::Foreign};
}

struct Judged {
    std::string state;
    std::string word = "-";
    std::string extra;
    bool bad = false;
};

Judged Judge(const Entry& e, const std::vector<uint8_t>& bytes) {
    Judged j;
    const uint32_t size = e.kind == Kind::Settings ? kMCSettingsSize : MC_GetSizeFromName(e.name.c_str());
    if (e.kind == Kind::Placeholder) return {"placeholder", "-", "", false};
    if (e.kind == Kind::Foreign) return {"foreign", "-", "", false};
    if (e.kind == Kind::Banner) {
        j.state = bytes.size() == kMCBannerSize ? "ok" : "damaged";
        j.bad = j.state != "ok";
        return j;
    }
    if (bytes.size() < size) {
        j.state = "short";
        j.bad = true;
        return j;
    }
    const uint32_t check = e.kind == Kind::Settings ? kMCSettingsCheckOffset
                           : e.kind == Kind::User   ? kMCUserCheckOffset
                                                    : kMCReplayCheckOffset;
    char word[16];
    std::snprintf(word, sizeof word, "%08x", MC_GetImageWord(bytes.data(), check + 4));
    j.word = word;
    if (!MC_IsCheckBlockValid(bytes.data(), check)) {
        j.state = "damaged";
        j.bad = true;
        return j;
    }
    j.state = "ok";
    char buf[160];
    const uint32_t flags = MC_GetImageWord(bytes.data(), 0);
    if (e.kind == Kind::Settings) {
        const bool options = !(flags & MC_SETTINGS_OPTIONS) || MC_ReadSettingsOptions(bytes.data(), nullptr);
        if (!options || !MC_CheckSettingsLastUser(bytes.data())) j.state = "invalid";
        std::string last = "-";
        if (flags & MC_SETTINGS_LAST_USER) last = std::to_string(MC_GetImageWord(bytes.data(), kMCSettingsLastUser) + 1);
        std::snprintf(buf, sizeof buf, " flags=0x%08x last=%s", flags, last.c_str());
        j.extra = buf;
    } else if (e.kind == Kind::User) {
        std::vector<uint8_t> copy = bytes;
        UserInfo* scratch = MC_ScratchUserInfo();
        uint8_t* snapshot = copy.data() + kMCUserSnapshot;
        const bool dropped = MC_SanitiseSnapshot(snapshot);
        if (!scratch || !MC_ReadUserBlocks(*scratch, copy.data()) || dropped) j.state = "invalid";
        std::string file = "-";
        for (int n = 1; n <= kMCNumUsers; ++n)
            if (flags == MC_UserFileFlag(n)) file = std::to_string(n);
        char name[33];
        MC_GetUserImageName(bytes.data(), name);
        j.extra = " file=" + file + " name=\"" + Escape(name) + "\" round=" +
                  (MC_IsSnapshotValid(bytes.data() + kMCUserSnapshot) && !dropped ? "yes" : "no");
    } else {
        std::string list;
        for (int n = 1; n <= kMCNumReplays; ++n)
            if (flags & MC_ReplayFileFlag(n - 1)) list += (list.empty() ? "" : ",") + std::to_string(n);
        j.extra = " replays=" + (list.empty() ? std::string("-") : list);
    }
    j.bad = j.state != "ok";
    return j;
}

int RunList(const std::string& dir) {
    DIR* d = opendir(dir.c_str());
    if (!d) {
        std::fprintf(stderr, "korvo-tool save list: cannot read the folder %s\n", dir.c_str());
        return 2;
    }
    std::set<std::string> present;
    while (dirent* e = readdir(d)) {
        const std::string name = e->d_name;
        if (name == "." || name == ".." || NANDHostIsOwnEntry(name.c_str())) continue;
        struct stat st {};
        if (stat((dir + "/" + name).c_str(), &st) == 0 && S_ISREG(st.st_mode)) present.insert(name);
    }
    closedir(d);
    MC_FillCRCTable();

    std::vector<std::string> order = {kMCBannerName, kMCSettingsName};
    for (int n = 1; n <= kMCNumUsers; ++n) order.push_back("User" + std::to_string(n));
    for (int n = 1; n <= kMCNumReplays; ++n) order.push_back("Replay" + std::to_string(n));
    order.push_back(kMCBackupName);
    for (const std::string& name : present)
        if (std::find(order.begin(), order.end(), name) == order.end()) order.push_back(name);

    int files = 0, damaged = 0;
    int64_t bannerLength = -1;
    uint8_t map[MC_MAP_SIZE] = {};
    for (const std::string& name : order) {
        if (!present.count(name)) {
            std::printf("%s - absent -\n", name.c_str());
            continue;
        }
        std::vector<uint8_t> bytes;
        if (!ReadAll(dir + "/" + name, &bytes)) {
            std::fprintf(stderr, "korvo-tool save list: cannot read %s\n", name.c_str());
            return 2;
        }
        const Entry e = Classify(name);
        const Judged j = Judge(e, bytes);
        ++files;
        if (j.bad) ++damaged;
        std::printf("%s %zu %s %s%s\n", name.c_str(), bytes.size(), j.state.c_str(), j.word.c_str(), j.extra.c_str());
        if (e.kind == Kind::Banner) {
            map[MC_MAP_BANNER] = 1;
            bannerLength = static_cast<int64_t>(bytes.size());
        } else if (name == kMCSettingsName) {
            map[MC_MAP_SETTINGS] = 1;
        } else if (name == std::string(kMCSettingsName) + "_") {
            map[MC_MAP_SETTINGS_PH] = 1;
        } else if (e.kind == Kind::User) {
            map[MC_MAP_USER1 + e.number - 1] = 1;
        } else if (e.kind == Kind::Replay) {
            map[MC_MAP_REPLAY1 + e.number - 1] = 1;
        } else if (e.kind == Kind::Placeholder) {
            const bool user = name.rfind("User", 0) == 0;
            map[(user ? MC_MAP_USER1_PH : MC_MAP_REPLAY1_PH) + e.number - 1] = 1;
        }
    }
    // A file and its placeholder together count as the file (the game removes such a placeholder).
    for (int i = 0; i < kMCNumUsers; ++i)
        if (map[MC_MAP_USER1 + i]) map[MC_MAP_USER1_PH + i] = 0;
    for (int i = 0; i < kMCNumReplays; ++i)
        if (map[MC_MAP_REPLAY1 + i]) map[MC_MAP_REPLAY1_PH + i] = 0;
    std::printf("%d files, %d damaged, set %s\n", files, damaged,
                MC_IsSetIncomplete(map, bannerLength) ? "incomplete" : "complete");
    return damaged ? 1 : 0;
}

int RunSave(int argc, char** argv) {
    CLI::App app{"Console storage folders", "korvo-tool save"};
    app.require_subcommand(1);
    std::string dir;
    CLI::App* list = app.add_subcommand(
        "list", "List the save files of a storage folder, judged by the game's own checks (the folder is not changed)");
    list->add_option("DIR", dir, "the storage folder")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage (exit status 2).
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    return RunList(dir);
}

const SubcommandRegistration kReg{"save", "console storage folders: list", &RunSave};

}  // namespace
