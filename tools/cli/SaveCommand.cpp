// korvo-tool save: the console storage folder. `list DIR` reads the folder without changing it and
// judges every file with the game's own checks: the check word, the image readers and the rule that
// tells a complete save set. `run DIR CODE` runs one action of the save-game machine headless over the
// folder, answering its dialogs from a list; `recover DIR` runs the start-up recovery of save sets.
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
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/host/Clock.h"
#include "platform/nand/NAND.h"
#include "platform/os/OS.h"
#include "savegame/MemCardActions.h"
#include "savegame/SavedGameTask.h"
#include "tools/cli/SaveDialogDriver.h"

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

// ---- run and recover --------------------------------------------------------------------------------------

std::vector<int32_t> sAnswers;
size_t sNextAnswer = 0;
int32_t sCompletion = 0;
bool sCompleted = false;

void YieldPump(bool) {}

// Answers a waiting dialog as the player would: the next listed index, else the default (or the first)
// choice; prints what was shown and answered.
void AnswerDialog(savedialogs::Kind kind) {
    const int32_t n = savedialogs::Choices(kind);
    const int32_t index = sNextAnswer < sAnswers.size() ? sAnswers[sNextAnswer++] : savedialogs::DefaultChoice(kind);
    std::string codes;
    for (int32_t i = 0; i < n && i < 6; ++i) codes += (i ? "," : "") + std::to_string(gMemCardMgr->m_nChoiceResult[i]);
    const int32_t answered = index >= 0 && index < n && index < 6 ? gMemCardMgr->m_nChoiceResult[index] : index;
    std::printf("dialog %d %d %s %d\n", static_cast<int>(savedialogs::gOpened.kind),
                static_cast<int>(savedialogs::gOpened.condition), codes.empty() ? "-" : codes.c_str(), static_cast<int>(answered));
    savedialogs::Answer(kind, index);
}

void Completed(int32_t value) {
    sCompleted = true;
    sCompletion = value;
}

void StartGame(const std::string& dir) {
    Clock_SetMode(ClockMode::Virtual);
    OSInit();
    THREAD_init();
    Mem_InitOnce();
    MemManager_InitAllMemory();
    NANDHostSetRoot(dir.c_str());
}

int RunAction(const std::string& dir, const std::string& codeText, int32_t user, const std::string& name,
              const std::vector<int32_t>& answers, int64_t crashAfter) {
    char* end = nullptr;
    const unsigned long code = std::strtoul(codeText.c_str(), &end, 16);
    if (codeText.empty() || end == nullptr || *end != 0 || user < 0 || user > 3 || crashAfter < 0 ||
        crashAfter > 0xFFFFFFFFll) {
        std::fprintf(stderr, "korvo-tool save run: bad arguments (CODE in hex, --user 0 to 3)\n");
        return 2;
    }
    StartGame(dir);
    // The global record's start-up, as the game's first start runs it: the options (volumes, the play-now
    // hole selection and number of players, ...) start from the game's defaults, not from zero.
    GLOBALS_OpenONCE();
    USERMgr()->OpenOnce();
    MC_SetWaitPump(YieldPump);
    MC_OpenONCE();
    NANDInit();
    MC_Init();
    static MemCardMgr record;
    MemCardMgr_Reset(&record, "Korvo");
    gMemCardMgr = &record;
    record.m_nUserSlot = user;
    UserManager* users = USERMgr();
    for (int32_t s = 0; s < 4; ++s) users->mSlotPlayerNumber[s] = s;
    UserInfo* profile = users->GetUserInfoSlot(user, 0);
    profile->ResetUserInfo(user, 1);
    // Named as the profile editor names a new profile: its user name, its team name and its created
    // golfer's persona name (the name the round's screens call that golfer by).
    profile->SetUserName(name.c_str());
    profile->SetTeamName(name.c_str());
    profile->SetPersonaName(name.c_str());
    profile->mValid = profile->mPresent = 1;
    sAnswers = answers;
    savedialogs::Start();
    NANDHostReset();
    if (crashAfter > 0) NANDHostCrashAfterSteps(static_cast<uint32_t>(crashAfter));
    MemCarMgrActionParam param{{0, user, 0, 0}};
    UI_SetMemCardAction(static_cast<int32_t>(code), param, Completed);
    if (SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask) {
        std::fprintf(stderr, "korvo-tool save run: action %s was refused\n", codeText.c_str());
        return 2;
    }
    for (int frame = 0; frame < 100000; ++frame) {
        SavedGameTask::Update();
        savedialogs::Frame();
        const savedialogs::Kind waiting = savedialogs::Waiting();
        if (waiting != savedialogs::Kind::None) AnswerDialog(waiting);
        if (NANDHostCrashed()) {
            std::printf("crash %lld\n", static_cast<long long>(crashAfter));
            std::fflush(stdout);
            return 3;
        }
        if (SavedGameTask::s_pActiveTask == SavedGameTask::s_pIdleTask && SavedGameTask::s_bMachineInIdleState) break;
    }
    savedialogs::Stop();
    if (sCompleted) std::printf("done %d outcome=%d\n", static_cast<int>(sCompletion), static_cast<int>(record.m_nLoadOutcome));
    else std::printf("done none outcome=%d\n", static_cast<int>(record.m_nLoadOutcome));
    return 0;
}

int RunRecover(const std::string& dir) {
    StartGame(dir);
    NANDInit();
    switch (NANDHostLastRecovery()) {
    case NANDHostRecovery::Committed: std::printf("committed\n"); break;
    case NANDHostRecovery::Discarded: std::printf("discarded\n"); break;
    default: std::printf("clean\n"); break;
    }
    return 0;
}

int RunSave(int argc, char** argv) {
    CLI::App app{"Console storage folders", "korvo-tool save"};
    app.require_subcommand(1);
    std::string dir;
    CLI::App* list = app.add_subcommand(
        "list", "List the save files of a storage folder, judged by the game's own checks (the folder is not changed)");
    list->add_option("DIR", dir, "the storage folder")->required();
    CLI::App* run = app.add_subcommand("run", "Run one action of the save-game machine over a storage folder");
    std::string code;
    int32_t user = 0;
    std::string name = "Player";
    std::vector<int32_t> answers;
    int64_t crashAfter = 0;
    run->add_option("DIR", dir, "the storage folder")->required();
    run->add_option("CODE", code, "the action code in hex (10001 save a profile, 20001 load one, ...)")->required();
    run->add_option("--user", user, "the profile slot 0 to 3, bound to that player number");
    run->add_option("--name", name, "the profile's name (also its team's and its created golfer's)");
    run->add_option("--answers", answers, "the index answered to each dialog in turn")->delimiter(',');
    run->add_option("--crash-after", crashAfter, "stop after that many mutating storage steps (exit 3)");
    CLI::App* recover = app.add_subcommand("recover", "Complete or drop an interrupted save set in a storage folder");
    recover->add_option("DIR", dir, "the storage folder")->required();
    // A missing, unknown or bad argument is answered with the reason and the usage (exit status 2).
    app.failure_message(CLI::FailureMessage::help);
    try {
        app.parse(argc, argv);
    } catch (const CLI::ParseError& e) {
        return app.exit(e) == 0 ? 0 : 2;
    }
    if (run->parsed()) return RunAction(dir, code, user, name, answers, crashAfter);
    if (recover->parsed()) return RunRecover(dir);
    return RunList(dir);
}

const SubcommandRegistration kReg{"save", "console storage folders: list, run, recover", &RunSave};

}  // namespace
