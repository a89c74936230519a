// The disc library on the host: a folder stands for the disc, a host thread for the drive.
//
// The drive serves one command at a time, best priority first (first come first served within a
// priority). A command goes through: queued -> active (the host file is read straight into the
// destination) -> waiting out the injected latency on an alarm, if any -> completing (its block is
// marked and its callback runs with the interrupt lock held) -> done.
//
// Virtual time: while the drive has work it can do by itself (a command queued and allowed to start, or
// a command active or completing), it holds the clock, so that platform threads waiting for the read do
// not let virtual time jump. It releases the clock while it waits for latency (the alarm is what moves
// time on), for a test's step or for an injected drive state to clear.
#include "platform/dvd/DVD.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <utility>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/host/ThreadJitter.h"
#include "platform/vi/VIHost.h"

namespace {

// ---- The entry table --------------------------------------------------------------------------------------

struct Entry {
    std::string hostPath;  // full host path
    std::string discPath;  // as found on the host, '/' separated, no leading '/'
    bool isDir = false;
    uint32_t size = 0;
    uint32_t startAddr = 0;
};

struct EntryTable {
    std::string root;
    std::vector<Entry> entries;                      // entry 0: the root folder
    std::unordered_map<std::string, int32_t> byKey;  // lower-case disc path -> entry number
};

std::mutex gTableMutex;
EntryTable gTable;

constexpr size_t kMaxPathLength = 4096;
constexpr int kMaxDepth = 64;
constexpr size_t kMaxEntries = 1u << 20;

char LowerAscii(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

std::string LowerCopy(const std::string& s) {
    std::string out(s);
    for (char& c : out) c = LowerAscii(c);
    return out;
}

// Turns a disc path into its lookup key: lower case, names joined by '/', no leading separator. Either
// separator is accepted, empty and "." names are skipped and ".." goes up (never above the root).
bool PathKey(const char* path, std::string& key) {
    if (!path) return false;
    size_t len = strnlen(path, kMaxPathLength + 1);
    if (len > kMaxPathLength) return false;
    std::vector<std::string> names;
    std::string name;
    for (size_t i = 0; i <= len; ++i) {
        char c = i < len ? path[i] : '/';
        if (c == '/' || c == '\\') {
            if (name == "..") {
                if (!names.empty()) names.pop_back();
            } else if (!name.empty() && name != ".") {
                names.push_back(name);
            }
            name.clear();
        } else {
            name.push_back(LowerAscii(c));
        }
    }
    key.clear();
    for (size_t i = 0; i < names.size(); ++i) {
        if (i) key.push_back('/');
        key += names[i];
    }
    return true;
}

struct ScanState {
    EntryTable* table;
    std::vector<std::pair<dev_t, ino_t>> openFolders;  // folders on the current path (loop guard)
    uint64_t nextAddr = 0;
    bool full = false;
};

// Adds the contents of one folder, each folder followed by its own contents. Names are taken in order
// of their lower-case form (bytes break ties), so numbering does not depend on the host's listing order.
void ScanFolder(ScanState& st, const std::string& hostDir, const std::string& discDir, int depth) {
    DIR* dir = opendir(hostDir.c_str());
    if (!dir) {
        Diag_Printf("disc: cannot read folder '%s': %s", hostDir.c_str(), strerror(errno));
        return;
    }
    std::vector<std::string> names;
    while (dirent* de = readdir(dir)) {
        if (strcmp(de->d_name, ".") == 0 || strcmp(de->d_name, "..") == 0) continue;
        names.emplace_back(de->d_name);
    }
    closedir(dir);
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        std::string la = LowerCopy(a), lb = LowerCopy(b);
        return la != lb ? la < lb : a < b;
    });

    for (const std::string& name : names) {
        if (st.full) return;
        std::string hostPath = hostDir + "/" + name;
        std::string discPath = discDir.empty() ? name : discDir + "/" + name;
        struct stat sb;
        if (stat(hostPath.c_str(), &sb) != 0) {
            Diag_Printf("disc: skipping '%s': %s", hostPath.c_str(), strerror(errno));
            continue;
        }
        bool isDir = S_ISDIR(sb.st_mode);
        if (!isDir && !S_ISREG(sb.st_mode)) continue;
        if (!isDir && uint64_t(sb.st_size) > UINT32_MAX) {
            Diag_Printf("disc: skipping '%s': larger than 4 GiB", hostPath.c_str());
            continue;
        }
        std::string key = LowerCopy(discPath);
        if (st.table->byKey.count(key)) {
            Diag_Printf("disc: '%s' differs from another name only in case; ignored", hostPath.c_str());
            continue;
        }
        if (isDir) {
            auto id = std::make_pair(sb.st_dev, sb.st_ino);
            if (depth >= kMaxDepth ||
                std::find(st.openFolders.begin(), st.openFolders.end(), id) != st.openFolders.end()) {
                Diag_Printf("disc: skipping '%s': folder loop or nesting too deep", hostPath.c_str());
                continue;
            }
        }
        if (st.table->entries.size() >= kMaxEntries) {
            Diag_Printf("disc: more than %zu entries; the rest are ignored", kMaxEntries);
            st.full = true;
            return;
        }
        Entry e;
        e.hostPath = hostPath;
        e.discPath = discPath;
        e.isDir = isDir;
        if (!isDir) {
            e.size = uint32_t(sb.st_size);
            // A notional layout: files one after another, each at a 32 KiB boundary.
            e.startAddr = st.nextAddr <= UINT32_MAX ? uint32_t(st.nextAddr) : 0;
            st.nextAddr += (uint64_t(e.size) + 0x7FFF) & ~uint64_t(0x7FFF);
        }
        st.table->byKey.emplace(key, int32_t(st.table->entries.size()));
        st.table->entries.push_back(std::move(e));
        if (isDir) {
            st.openFolders.emplace_back(sb.st_dev, sb.st_ino);
            ScanFolder(st, hostPath, discPath, depth + 1);
            st.openFolders.pop_back();
        }
    }
}

// ---- The drive --------------------------------------------------------------------------------------------

struct Command {
    DVDCommandBlock* block = nullptr;
    DVDFileInfo* file = nullptr;  // null for a disc change
    uint32_t kind = DVD_COMMAND_NONE;
    int32_t entrynum = -1;
    std::string hostPath;
    uint32_t fileSize = 0;
    void* addr = nullptr;
    uint32_t offset = 0;
    uint32_t length = 0;
    int32_t prio = DVD_PRIO_MEDIUM;
    uint64_t seq = 0;
    bool refused = false;      // broke the transfer rules: fails without touching the disc
    int32_t presetResult = 0;  // decided when the command starts (injected error, fatal drive); 0: none
    DVDDiskID id{};            // the disc a change asks for
    DVDCBCallback blockCallback = nullptr;
    DVDCallback fileCallback = nullptr;
};

enum class Phase { Idle, Active, Delaying, Completing };

enum class HoldAction { None, Sync };

const DVDDiskID kBuiltInDiskID = {{'K', 'R', 'V', 'O'}, {'0', '0'}, 0, 0, 0, 0, {}};

struct Drive {
    std::mutex m;
    std::condition_variable work;  // wakes the drive thread
    std::condition_variable done;  // wakes step and reset waiters
    bool started = false;

    std::vector<Command> queue;
    Phase phase = Phase::Idle;
    DVDCommandBlock* currentBlock = nullptr;
    uint64_t nextSeq = 0;
    bool clockHeld = false;  // changed only by Apply, under gHoldMutex

    // Latency.
    OSTime latency = 0;
    OSAlarm alarm{};
    bool delayDone = false;
    bool abortCurrent = false;

    // Test control.
    bool forced = false;
    int32_t forcedStatus = DVD_STATE_END;
    uint32_t errSkip = 0;
    uint32_t errCount = 0;
    int32_t errResult = DVD_RESULT_FATAL_ERROR;
    bool held = false;
    int32_t stepRequests = 0;
    bool stepping = false;  // the active command was started by a step
    bool recording = false;
    std::vector<DVDHostTransfer> transfers;
    uint32_t fatalMessages = 0;
    BOOL autoFatal = FALSE;
};

// Never destroyed: the drive thread may still wait on it while the program exits.
Drive& D() {
    static Drive* drive = new Drive;
    return *drive;
}

// Threads that wait in DVDReadPrio. Touched only with the interrupt lock held.
OSThreadQueue gSyncWaiters = {nullptr, nullptr};

// The identifier of the disc in the drive. Written with the interrupt lock held.
DVDDiskID gDiskID = kBuiltInDiskID;

bool StalledByState(const Drive& d) {
    if (!d.forced) return false;
    switch (d.forcedStatus) {
        case DVD_STATE_NO_DISK:
        case DVD_STATE_COVER_OPEN:
        case DVD_STATE_WRONG_DISK:
        case DVD_STATE_MOTOR_STOPPED:
        case DVD_STATE_RETRY:
            return true;
        default:
            return false;
    }
}

bool Startable(const Drive& d, const Command& c) {
    return c.kind == DVD_COMMAND_CHANGE_DISK || c.refused || !StalledByState(d);
}

// The queue index of the command the drive would start now, -1 for none.
int BestLocked(const Drive& d) {
    if (d.phase != Phase::Idle) return -1;
    if (d.held && d.stepRequests <= 0) return -1;
    int best = -1;
    for (size_t i = 0; i < d.queue.size(); ++i) {
        const Command& c = d.queue[i];
        if (!Startable(d, c)) continue;
        if (best < 0 || c.prio < d.queue[best].prio ||
            (c.prio == d.queue[best].prio && c.seq < d.queue[best].seq))
            best = int(i);
    }
    return best;
}

// Whether the drive should hold the clock now. Callers note a possible change under the drive's lock and
// apply it after unlocking (the clock is never entered with the drive's lock held). The application
// reads the state afresh under a lock of its own, so two threads applying changes in either order still
// leave the clock held exactly when the drive's latest state wants it.
HoldAction UpdateHoldLocked(Drive&) { return HoldAction::Sync; }

bool WantHoldLocked(const Drive& d) {
    return d.phase == Phase::Active || d.phase == Phase::Completing ||
           (d.phase == Phase::Idle && BestLocked(d) >= 0);
}

std::mutex gHoldMutex;

void Apply(HoldAction a) {
    if (a == HoldAction::None) return;
    Drive& d = D();
    std::lock_guard<std::mutex> hold(gHoldMutex);
    bool want;
    {
        std::lock_guard<std::mutex> lk(d.m);
        want = WantHoldLocked(d);
    }
    if (want == d.clockHeld) return;
    d.clockHeld = want;
    if (want) {
        Clock_Hold();
    } else {
        Clock_Release();
    }
}

bool InFlightLocked(const Drive& d, const DVDCommandBlock* block) {
    if (d.currentBlock == block) return true;
    for (const Command& c : d.queue)
        if (c.block == block) return true;
    return false;
}

void DelayAlarm(OSAlarm*, OSContext*) {
    Drive& d = D();
    HoldAction a;
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.delayDone = true;
        if (d.phase == Phase::Delaying) d.phase = Phase::Completing;
        a = UpdateHoldLocked(d);
    }
    // Held before the handler returns, so time stands still until the drive has run the completion.
    Apply(a);
    d.work.notify_all();
}

// The host file of the last transfer, kept open for the next one (a streaming reader reads one file
// block after block). Transfers never overlap (the drive, or a thread running a command at once, has the
// drive's active phase), so only one of them uses it at a time; a new disc root closes it.
std::atomic<uint64_t> gRootGeneration{0};
struct OpenHostFile {
    std::string path;
    uint64_t generation = 0;
    uint64_t opening = 0;  // counts the opens, so what was read from an earlier one is known stale
    int fd = -1;
} gOpenHostFile;

int HostFileFor(const std::string& path) {
    OpenHostFile& f = gOpenHostFile;
    const uint64_t generation = gRootGeneration.load();
    if (f.fd >= 0 && f.path == path && f.generation == generation) return f.fd;
    if (f.fd >= 0) close(f.fd);
    f.fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    f.path = f.fd >= 0 ? path : std::string();
    f.generation = generation;
    ++f.opening;
    return f.fd;
}

// Reads up to `count` bytes at `offset`; fewer when the host file ends first (it shrank since the root was
// scanned). -1, with a diagnostic, when the host refuses the read.
int64_t ReadHost(int fd, const std::string& path, uint8_t* dst, uint64_t count, uint64_t offset) {
    uint64_t got = 0;
    while (got < count) {
        ssize_t n = pread(fd, dst + got, size_t(count - got), off_t(offset + got));
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            Diag_Printf("disc: read of '%s' failed: %s", path.c_str(), strerror(errno));
            return -1;
        }
        if (n == 0) break;
        got += uint64_t(n);
    }
    return int64_t(got);
}

// The span of the open host file read ahead of short transfers: a streaming reader's small blocks then
// cost one host read per span rather than one each. Like the open file it belongs to the transfer under
// way, and a new disc root drops it.
constexpr uint64_t kReadAheadBytes = 1u << 20;
struct ReadAhead {
    uint64_t opening = 0;  // the open of the host file it was read from; 0: empty
    uint64_t start = 0;
    uint64_t size = 0;
    std::vector<uint8_t> data;
} gReadAhead;

// Reads the command's bytes from the host file into its destination (past the end of the file the disc
// reads as zeros). Returns the command's result.
int32_t Transfer(const Command& c) {
    if (c.refused) return DVD_RESULT_FATAL_ERROR;
    if (c.presetResult < 0) return c.presetResult;
    if (c.kind == DVD_COMMAND_CHANGE_DISK) return DVD_RESULT_GOOD;

    uint8_t* dst = static_cast<uint8_t*>(c.addr);
    uint64_t inFile = c.offset < c.fileSize ? std::min<uint64_t>(c.length, c.fileSize - c.offset) : 0;
    uint64_t got = 0;
    if (inFile > 0) {
        int fd = HostFileFor(c.hostPath);
        if (fd < 0) {
            Diag_Printf("disc: cannot open '%s': %s", c.hostPath.c_str(), strerror(errno));
            return DVD_RESULT_FATAL_ERROR;
        }
        if (inFile < kReadAheadBytes) {
            // A short transfer is served from the span read ahead, which is read anew from the transfer's
            // start when it does not hold the transfer whole.
            ReadAhead& r = gReadAhead;
            const bool held = r.opening == gOpenHostFile.opening && c.offset >= r.start &&
                              c.offset + inFile <= r.start + r.size;
            if (!held) {
                r.data.resize(kReadAheadBytes);
                r.opening = 0;
                r.size = 0;
                r.start = c.offset;
                const int64_t n = ReadHost(fd, c.hostPath, r.data.data(), kReadAheadBytes, c.offset);
                if (n < 0) return DVD_RESULT_FATAL_ERROR;
                r.opening = gOpenHostFile.opening;
                r.size = uint64_t(n);
            }
            got = std::min<uint64_t>(inFile, r.start + r.size - c.offset);
            memcpy(dst, r.data.data() + (c.offset - r.start), size_t(got));
        } else {
            const int64_t n = ReadHost(fd, c.hostPath, dst, inFile, c.offset);
            if (n < 0) return DVD_RESULT_FATAL_ERROR;
            got = uint64_t(n);
        }
    }
    // Past the end of the file the disc reads as zeros.
    if (got < c.length) memset(dst + got, 0, size_t(c.length - got));
    return int32_t(c.length);
}

int32_t StateForResult(int32_t result) {
    if (result >= 0) return DVD_STATE_END;
    if (result == DVD_RESULT_CANCELED) return DVD_STATE_CANCELED;
    if (result == DVD_RESULT_IGNORED) return DVD_STATE_IGNORED;
    return DVD_STATE_FATAL_ERROR;
}

// Marks the block and runs the callback, as the drive's interrupt would. The block stops being the
// drive's under the interrupt lock, so the callback (or any thread) may queue a new command on it at once.
void Complete(Drive& d, const Command& c, int32_t result) {
    BOOL level = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.currentBlock = nullptr;
        // The transfer is over: from here the drive only reports it, so its status no longer reads busy
        // to a thread the callback wakes.
        if (d.phase == Phase::Active) d.phase = Phase::Completing;
        if (d.recording)
            d.transfers.push_back({c.kind, c.entrynum, c.offset, c.length, c.addr, c.prio, result});
    }
    DVDCommandBlock* b = c.block;
    b->state = StateForResult(result);
    b->transferredSize = result >= 0 ? uint32_t(result) : 0;
    b->currTransferSize = 0;
    if (c.kind == DVD_COMMAND_CHANGE_DISK && result >= 0) gDiskID = c.id;
    if (c.file) {
        if (c.fileCallback) c.fileCallback(result, c.file);
    } else if (c.blockCallback) {
        c.blockCallback(result, b);
    }
    OSWakeupThread(&gSyncWaiters);
    OSRestoreInterrupts(level);
}

void DriveThread() {
    Drive& d = D();
    for (;;) {
        {
            std::unique_lock<std::mutex> lk(d.m);
            d.work.wait(lk, [&] { return BestLocked(d) >= 0; });
        }
        // The block is marked busy with the interrupt lock held, as every change of a caller's block is.
        Command c;
        bool got = false;
        BOOL level = OSDisableInterrupts();
        {
            std::lock_guard<std::mutex> lk(d.m);
            int best = BestLocked(d);
            if (best >= 0) {
                c = std::move(d.queue[best]);
                d.queue.erase(d.queue.begin() + best);
                d.phase = Phase::Active;
                d.currentBlock = c.block;
                d.stepping = d.held;
                if (d.held) --d.stepRequests;
                if (c.kind == DVD_COMMAND_READ && !c.refused) {
                    if (d.forced && d.forcedStatus == DVD_STATE_FATAL_ERROR) {
                        c.presetResult = DVD_RESULT_FATAL_ERROR;
                    } else if (d.errSkip > 0) {
                        --d.errSkip;
                    } else if (d.errCount > 0) {
                        --d.errCount;
                        c.presetResult = d.errResult;
                    }
                } else if (c.kind == DVD_COMMAND_CHANGE_DISK && d.forced &&
                           d.forcedStatus == DVD_STATE_FATAL_ERROR) {
                    c.presetResult = DVD_RESULT_FATAL_ERROR;
                }
                got = true;
            }
        }
        if (got) {
            c.block->state = DVD_STATE_BUSY;
            c.block->currTransferSize = c.length;
        }
        OSRestoreInterrupts(level);
        if (!got) continue;

        Jitter_Pause();
        int32_t result = Transfer(c);

        OSTime latency;
        {
            std::lock_guard<std::mutex> lk(d.m);
            latency = d.stepping ? 0 : d.latency;
            d.delayDone = false;
            d.abortCurrent = false;
        }
        bool aborted = false;
        if (latency > 0) {
            // The alarm is armed while the clock is still held, so it counts from the command's start.
            OSCreateAlarm(&d.alarm);
            OSSetAlarm(&d.alarm, latency, DelayAlarm);
            HoldAction a;
            {
                std::lock_guard<std::mutex> lk(d.m);
                if (!d.delayDone) d.phase = Phase::Delaying;
                a = UpdateHoldLocked(d);
            }
            Apply(a);
            d.done.notify_all();
            std::unique_lock<std::mutex> lk(d.m);
            d.work.wait(lk, [&] { return d.delayDone; });
            aborted = d.abortCurrent;
            d.phase = Phase::Completing;
        }

        Jitter_Pause();
        if (!aborted) Complete(d, c, result);

        HoldAction a;
        {
            std::lock_guard<std::mutex> lk(d.m);
            d.phase = Phase::Idle;
            d.currentBlock = nullptr;
            d.stepping = false;
            a = UpdateHoldLocked(d);
        }
        Apply(a);
        d.done.notify_all();
    }
}

// Queues a command and starts the drive thread the first time.
void Submit(Command c) {
    Drive& d = D();
    HoldAction a;
    {
        std::lock_guard<std::mutex> lk(d.m);
        if (!d.started) {
            std::thread(DriveThread).detach();
            d.started = true;
        }
        c.seq = d.nextSeq++;
        d.queue.push_back(std::move(c));
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    d.work.notify_all();
}

// Set while a thread carries out a command itself (below); a read that its callback queues goes to the
// drive thread instead, so chained reads never nest.
thread_local bool tRunningAtOnce = false;

// A read issued while the drive is idle, with nothing queued and no test control in force (hold, latency,
// forced state), is carried out at once on the issuing thread, exactly as the drive thread would carry it
// out: the same transfer, the same completion with the interrupt lock held, the same injected errors.
// Only the thread differs: a reader that waits for each block does not pay two thread switches a block.
// The caller holds the interrupt lock (`level` is what to restore it to); true when the command ran.
bool RunAtOnce(Command& c, BOOL level) {
    if (tRunningAtOnce) return false;
    Drive& d = D();
    {
        std::lock_guard<std::mutex> lk(d.m);
        if (d.phase != Phase::Idle || !d.queue.empty() || d.held || d.latency > 0 || d.forced) return false;
        if (!c.refused) {
            if (d.errSkip > 0) {
                --d.errSkip;
            } else if (d.errCount > 0) {
                --d.errCount;
                c.presetResult = d.errResult;
            }
        }
        c.seq = d.nextSeq++;
        d.phase = Phase::Active;
        d.currentBlock = c.block;
        d.stepping = false;
    }
    c.block->state = DVD_STATE_BUSY;
    c.block->currTransferSize = c.length;
    OSRestoreInterrupts(level);

    tRunningAtOnce = true;
    const int32_t result = Transfer(c);
    Complete(d, c, result);
    tRunningAtOnce = false;

    HoldAction a;
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.phase = Phase::Idle;
        d.currentBlock = nullptr;
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    d.done.notify_all();
    d.work.notify_all();  // commands queued meanwhile
    return true;
}

bool LookupFile(int32_t entrynum, Entry* out) {
    std::lock_guard<std::mutex> lk(gTableMutex);
    if (entrynum < 0 || size_t(entrynum) >= gTable.entries.size()) return false;
    *out = gTable.entries[size_t(entrynum)];
    return true;
}

// The platform's own answer to a drive that cannot read the disc at all: the notice in the log, its
// error screen in place of the game's picture, and the system stopped for good, as the console stays on
// that screen until it is switched off. Called on the thread that saw the drive turn fatal, with no lock
// of the library held.
void AnnounceFatal() {
    Drive& d = D();
    {
        std::lock_guard<std::mutex> lk(d.m);
        ++d.fatalMessages;
    }
    Diag_Printf("disc: fatal drive error: the disc cannot be read; restart the program");
    VIHost_ShowSystemScreen(
        "THE DISC COULD NOT BE READ.\n"
        "\n"
        "THE PROGRAM HAS STOPPED.\n"
        "PLEASE RESTART IT.");
    OSHostHaltSystem();
}

}  // namespace

// ---- Files ------------------------------------------------------------------------------------------------

int32_t DVDConvertPathToEntrynum(const char* path) {
    std::string key;
    if (!PathKey(path, key)) {
        Diag_Printf("disc: path %s", path ? "too long" : "missing");
        return -1;
    }
    std::lock_guard<std::mutex> lk(gTableMutex);
    if (gTable.entries.empty()) {
        Diag_Printf("disc: no disc root set; cannot find '%s'", path);
        return -1;
    }
    if (key.empty()) return 0;
    auto it = gTable.byKey.find(key);
    if (it == gTable.byKey.end()) {
        Diag_Printf("disc: no file or folder '%s' on the disc", path);
        return -1;
    }
    return it->second;
}

BOOL DVDFastOpen(int32_t entrynum, DVDFileInfo* fileInfo) {
    if (!fileInfo) {
        Diag_Printf("disc: open without a file record");
        return FALSE;
    }
    Entry e;
    if (!LookupFile(entrynum, &e)) {
        Diag_Printf("disc: no entry number %d on the disc", int(entrynum));
        return FALSE;
    }
    if (e.isDir) {
        Diag_Printf("disc: '%s' is a folder, not a file", e.discPath.c_str());
        return FALSE;
    }
    {
        Drive& d = D();
        std::lock_guard<std::mutex> lk(d.m);
        if (InFlightLocked(d, &fileInfo->cb)) {
            Diag_Printf("disc: open of '%s' into a file record that is still reading", e.discPath.c_str());
            return FALSE;
        }
    }
    BOOL level = OSDisableInterrupts();
    memset(fileInfo, 0, sizeof *fileInfo);
    fileInfo->cb.state = DVD_STATE_END;
    fileInfo->startAddr = e.startAddr;
    fileInfo->length = e.size;
    fileInfo->entrynum = entrynum;
    OSRestoreInterrupts(level);
    return TRUE;
}

BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo) {
    int32_t entrynum = DVDConvertPathToEntrynum(path);
    if (entrynum < 0) return FALSE;
    return DVDFastOpen(entrynum, fileInfo);
}

BOOL DVDClose(DVDFileInfo* fileInfo) {
    if (!fileInfo) {
        Diag_Printf("disc: close without a file record");
        return FALSE;
    }
    Drive& d = D();
    {
        std::lock_guard<std::mutex> lk(d.m);
        if (InFlightLocked(d, &fileInfo->cb)) {
            Diag_Printf("disc: close refused: the file (entry %d) still has a read queued or running",
                        int(fileInfo->entrynum));
            return FALSE;
        }
    }
    BOOL level = OSDisableInterrupts();
    fileInfo->entrynum = -1;
    OSRestoreInterrupts(level);
    return TRUE;
}

BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t prio) {
    if (!fileInfo) {
        Diag_Printf("disc: read without a file record");
        return FALSE;
    }
    Entry e;
    if (!LookupFile(fileInfo->entrynum, &e) || e.isDir) {
        Diag_Printf("disc: read of a file record that is not open (entry %d)", int(fileInfo->entrynum));
        return FALSE;
    }

    Command c;
    c.block = &fileInfo->cb;
    c.file = fileInfo;
    c.kind = DVD_COMMAND_READ;
    c.entrynum = fileInfo->entrynum;
    c.hostPath = e.hostPath;
    c.fileSize = fileInfo->length;
    c.addr = addr;
    c.offset = uint32_t(offset);
    c.length = uint32_t(length);
    c.prio = prio;
    c.fileCallback = callback;

    // The console's transfer rules; a broken one fails the transfer without touching memory.
    uintptr_t a = reinterpret_cast<uintptr_t>(addr);
    if (!addr || (a & 31) != 0 || length < 0 || (length & 31) != 0 || offset < 0 || (offset & 3) != 0 ||
        prio < DVD_PRIO_HIGHEST || prio > DVD_PRIO_LOW) {
        Diag_Printf(
            "disc: refused read of '%s': address %p (must be 32-byte aligned), length %d (a multiple of "
            "32), offset %d (a multiple of 4), priority %d (0 to 3)",
            e.discPath.c_str(), addr, int(length), int(offset), int(prio));
        c.refused = true;
    }

    Drive& d = D();
    BOOL level = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lk(d.m);
        if (InFlightLocked(d, c.block)) {
            OSRestoreInterrupts(level);
            Diag_Printf("disc: read refused: the file record (entry %d) is already reading",
                        int(fileInfo->entrynum));
            return FALSE;
        }
    }
    DVDCommandBlock* b = c.block;
    b->command = DVD_COMMAND_READ;
    b->state = DVD_STATE_WAITING;
    b->offset = c.offset;
    b->length = c.length;
    b->addr = addr;
    b->currTransferSize = 0;
    b->transferredSize = 0;
    b->callback = nullptr;
    fileInfo->callback = callback;
    if (RunAtOnce(c, level)) return TRUE;
    Submit(std::move(c));
    OSRestoreInterrupts(level);
    return TRUE;
}

int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t prio) {
    if (!DVDReadAsyncPrio(fileInfo, addr, length, offset, nullptr, prio)) return DVD_RESULT_FATAL_ERROR;
    BOOL level = OSDisableInterrupts();
    while (fileInfo->cb.state == DVD_STATE_WAITING || fileInfo->cb.state == DVD_STATE_BUSY)
        OSSleepThread(&gSyncWaiters);
    int32_t result;
    switch (fileInfo->cb.state) {
        case DVD_STATE_END:
            result = int32_t(fileInfo->cb.transferredSize);
            break;
        case DVD_STATE_CANCELED:
            result = DVD_RESULT_CANCELED;
            break;
        case DVD_STATE_IGNORED:
            result = DVD_RESULT_IGNORED;
            break;
        default:
            result = DVD_RESULT_FATAL_ERROR;
            break;
    }
    OSRestoreInterrupts(level);
    return result;
}

int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block) {
    if (!block) return DVD_STATE_FATAL_ERROR;
    BOOL level = OSDisableInterrupts();
    int32_t state = block->state;
    OSRestoreInterrupts(level);
    return state;
}

// ---- Drive, disc identifier, disc change ------------------------------------------------------------------

namespace {

struct ScheduledFault {
    uint32_t from, to;
    int32_t state;
    bool applied = false, cleared = false;
};
std::mutex gScheduleMutex;
std::vector<ScheduledFault> gSchedule;

// Puts the scheduled faults that have fallen due into force (or out of it), in the order they were added.
void ApplyScheduledFaults() {
    std::vector<std::pair<bool, int32_t>> changes;  // (set, state) or (clear, -)
    {
        std::lock_guard<std::mutex> lk(gScheduleMutex);
        if (gSchedule.empty()) return;
        const uint32_t now = Clock_RetraceCount();
        for (ScheduledFault& f : gSchedule) {
            if (!f.applied && now >= f.from && now < f.to) {
                f.applied = true;
                changes.emplace_back(true, f.state);
            }
            if (f.applied && !f.cleared && now >= f.to) {
                f.cleared = true;
                changes.emplace_back(false, 0);
            }
        }
    }
    for (const auto& [set, state] : changes) {
        if (set) {
            Diag_Verbose("disc: drive state %d forced at field %u", static_cast<int>(state),
                         static_cast<unsigned>(Clock_RetraceCount()));
            DVDHostSetDriveStatus(state);
        } else {
            Diag_Verbose("disc: drive state cleared at field %u",
                         static_cast<unsigned>(Clock_RetraceCount()));
            DVDHostClearDriveStatus();
        }
    }
}

}  // namespace

bool DVDHostScheduleDriveStatus(uint32_t from, uint32_t to, int32_t state) {
    if (to <= from) {
        Diag_Printf("disc: a drive fault from field %u to %u is empty; refused", static_cast<unsigned>(from),
                    static_cast<unsigned>(to));
        return false;
    }
    std::lock_guard<std::mutex> lk(gScheduleMutex);
    gSchedule.push_back({from, to, state});
    return true;
}

int32_t DVDGetDriveStatus() {
    ApplyScheduledFaults();
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    if (d.forced) return d.forcedStatus;
    bool busy = d.phase == Phase::Active || d.phase == Phase::Delaying || !d.queue.empty();
    return busy ? DVD_STATE_BUSY : DVD_STATE_END;
}

BOOL DVDSetAutoFatalMessaging(BOOL enable) {
    Drive& d = D();
    bool announce;
    BOOL before;
    {
        std::lock_guard<std::mutex> lk(d.m);
        before = d.autoFatal;
        d.autoFatal = enable ? TRUE : FALSE;
        announce = enable && !before && d.forced && d.forcedStatus == DVD_STATE_FATAL_ERROR;
    }
    if (announce) AnnounceFatal();
    return before;
}

DVDDiskID* DVDGetCurrentDiskID() {
    return &gDiskID;
}

BOOL DVDChangeDiskAsync(DVDCommandBlock* block, DVDDiskID* id, DVDCBCallback callback) {
    if (!block || !id) {
        Diag_Printf("disc: disc change without a %s", block ? "disc identifier" : "command block");
        return FALSE;
    }
    Drive& d = D();
    BOOL level = OSDisableInterrupts();
    {
        std::lock_guard<std::mutex> lk(d.m);
        if (InFlightLocked(d, block)) {
            OSRestoreInterrupts(level);
            Diag_Printf("disc: disc change refused: its command block is still in use");
            return FALSE;
        }
    }
    Command c;
    c.block = block;
    c.kind = DVD_COMMAND_CHANGE_DISK;
    c.prio = DVD_PRIO_HIGHEST;
    c.id = *id;
    c.blockCallback = callback;
    block->command = DVD_COMMAND_CHANGE_DISK;
    block->state = DVD_STATE_WAITING;
    block->offset = 0;
    block->length = 0;
    block->addr = nullptr;
    block->currTransferSize = 0;
    block->transferredSize = 0;
    block->id = id;
    block->callback = callback;
    Submit(std::move(c));
    OSRestoreInterrupts(level);
    return TRUE;
}

// ---- Host: the disc root ----------------------------------------------------------------------------------

bool DVDHostSetRoot(const char* folder) {
    if (!folder || !*folder) {
        Diag_Printf("disc: no disc folder given");
        return false;
    }
    struct stat sb;
    if (stat(folder, &sb) != 0) {
        Diag_Printf("disc: the disc folder '%s' cannot be used: %s", folder, strerror(errno));
        return false;
    }
    if (!S_ISDIR(sb.st_mode)) {
        Diag_Printf("disc: '%s' is not a folder; the disc must be a folder holding the disc's files", folder);
        return false;
    }
    if (access(folder, R_OK | X_OK) != 0) {
        Diag_Printf("disc: the disc folder '%s' cannot be read: %s", folder, strerror(errno));
        return false;
    }
    {
        Drive& d = D();
        std::lock_guard<std::mutex> lk(d.m);
        if (d.phase != Phase::Idle || !d.queue.empty()) {
            Diag_Printf("disc: the disc folder cannot change while the drive has commands");
            return false;
        }
    }

    EntryTable t;
    // An absolute path keeps the files reachable whatever the working folder becomes.
    if (char* abs = realpath(folder, nullptr)) {
        t.root = abs;
        free(abs);
    } else {
        t.root = folder;
    }
    Entry rootEntry;
    rootEntry.hostPath = t.root;
    rootEntry.isDir = true;
    t.entries.push_back(rootEntry);
    t.byKey.emplace("", 0);
    ScanState st;
    st.table = &t;
    st.openFolders.emplace_back(sb.st_dev, sb.st_ino);
    ScanFolder(st, t.root, "", 1);
    if (t.entries.size() == 1) Diag_Printf("disc: the disc folder '%s' is empty", folder);
    Diag_Verbose("disc: root '%s' holds %zu entries", folder, t.entries.size() - 1);

    std::lock_guard<std::mutex> lk(gTableMutex);
    gTable = std::move(t);
    ++gRootGeneration;
    return true;
}

const char* DVDHostGetRoot() {
    std::lock_guard<std::mutex> lk(gTableMutex);
    return gTable.root.c_str();
}

int32_t DVDHostEntryCount() {
    std::lock_guard<std::mutex> lk(gTableMutex);
    return int32_t(gTable.entries.size());
}

void DVDHostSetDiskID(const DVDDiskID* id) {
    BOOL level = OSDisableInterrupts();
    gDiskID = id ? *id : kBuiltInDiskID;
    OSRestoreInterrupts(level);
}

// ---- Host: test control -----------------------------------------------------------------------------------

void DVDHostSetDriveStatus(int32_t state) {
    Drive& d = D();
    HoldAction a;
    bool announce;
    {
        std::lock_guard<std::mutex> lk(d.m);
        bool wasFatal = d.forced && d.forcedStatus == DVD_STATE_FATAL_ERROR;
        d.forced = true;
        d.forcedStatus = state;
        announce = d.autoFatal && !wasFatal && state == DVD_STATE_FATAL_ERROR;
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    d.work.notify_all();
    if (announce) AnnounceFatal();
}

void DVDHostClearDriveStatus() {
    Drive& d = D();
    HoldAction a;
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.forced = false;
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    d.work.notify_all();
}

void DVDHostInjectReadErrors(uint32_t skip, uint32_t count, int32_t result) {
    if (result >= 0) {
        Diag_Printf("disc: injected read error %d is not a failure; using %d", int(result),
                    int(DVD_RESULT_FATAL_ERROR));
        result = DVD_RESULT_FATAL_ERROR;
    }
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    d.errSkip = skip;
    d.errCount = count;
    d.errResult = result;
}

void DVDHostSetLatency(OSTime ticks) {
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    d.latency = ticks > 0 ? ticks : 0;
}

void DVDHostHoldDrive(bool hold) {
    Drive& d = D();
    HoldAction a;
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.held = hold;
        d.stepRequests = 0;
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    d.work.notify_all();
}

bool DVDHostStepDrive() {
    Drive& d = D();
    HoldAction a;
    std::unique_lock<std::mutex> lk(d.m);
    if (!d.held) {
        Diag_Printf("disc: a drive step needs a held drive");
        return false;
    }
    // A command waiting out its latency needs virtual time to pass, which a step cannot wait for.
    if (d.phase == Phase::Delaying) {
        Diag_Printf("disc: a drive step while a command waits out its latency");
        return false;
    }
    // Let a command that is already being read finish first.
    d.done.wait(lk, [&] { return d.phase == Phase::Idle; });
    d.stepRequests = 1;
    if (BestLocked(d) < 0) {
        d.stepRequests = 0;
        return false;
    }
    a = UpdateHoldLocked(d);
    lk.unlock();
    Apply(a);
    d.work.notify_all();
    lk.lock();
    d.done.wait(lk, [&] { return d.stepRequests <= 0 && d.phase == Phase::Idle; });
    return true;
}

int32_t DVDHostPendingCount() {
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    return int32_t(d.queue.size()) + (d.phase != Phase::Idle ? 1 : 0);
}

void DVDHostRecordTransfers(bool on) {
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    d.recording = on;
}

std::vector<DVDHostTransfer> DVDHostTakeTransfers() {
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    std::vector<DVDHostTransfer> out;
    out.swap(d.transfers);
    return out;
}

void DVDHostReset() {
    {
        std::lock_guard<std::mutex> lk(gScheduleMutex);
        gSchedule.clear();
    }
    Drive& d = D();
    HoldAction a;
    bool cancelAlarm = false;
    {
        std::unique_lock<std::mutex> lk(d.m);
        if (!d.queue.empty()) {
            Diag_Printf("disc: drive reset drops %zu queued command(s)", d.queue.size());
            d.queue.clear();
        }
        d.held = false;
        d.stepRequests = 0;
        d.forced = false;
        d.work.notify_all();
        // A command being read or completed finishes; one waiting out its latency is dropped.
        d.done.wait(lk, [&] { return d.phase == Phase::Idle || d.phase == Phase::Delaying; });
        cancelAlarm = d.phase == Phase::Delaying;
    }
    if (cancelAlarm) {
        OSCancelAlarm(&d.alarm);
        std::unique_lock<std::mutex> lk(d.m);
        if (d.phase == Phase::Delaying) {
            d.abortCurrent = true;
            d.delayDone = true;
            d.work.notify_all();
        }
        d.done.wait(lk, [&] { return d.phase == Phase::Idle; });
    }
    {
        std::lock_guard<std::mutex> lk(d.m);
        d.errSkip = d.errCount = 0;
        d.errResult = DVD_RESULT_FATAL_ERROR;
        d.latency = 0;
        d.recording = false;
        d.transfers.clear();
        d.fatalMessages = 0;
        d.autoFatal = FALSE;
        a = UpdateHoldLocked(d);
    }
    Apply(a);
    DVDHostSetDiskID(nullptr);
}

uint32_t DVDHostFatalMessageCount() {
    Drive& d = D();
    std::lock_guard<std::mutex> lk(d.m);
    return d.fatalMessages;
}
