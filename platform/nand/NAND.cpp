// The internal-storage library on the host: a folder for the data directory, a thread for the storage.
//
// Every operation takes the library's lock for its whole run, so operations from the storage thread and
// synchronous ones from other threads never interleave. An open file is held in memory: reads and
// writes work on that copy, and a close of a written file commits it (temporary file, fsync, rename,
// fsync of the folder). Names that start with '.' belong to the library and are never game files.
#include "platform/nand/NAND.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <thread>
#include <vector>

#include "platform/base/Diag.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"

struct NANDHostFile {
    std::string name;
    std::vector<uint8_t> data;  // the file's bytes, read at the first access that needs them
    bool loaded = false;
    uint32_t pos = 0;
    bool dirty = false;
};

namespace {

constexpr uint32_t kDefaultQuotaBlocks = 2048;
constexpr uint32_t kDefaultQuotaFiles = 64;
constexpr uint32_t kMaxOpenFiles = 8;
constexpr const char* kTempPrefix = ".tmp-";
// The set transaction's journal: a folder of the staged files and a list of what to do with them. The
// folder is written as ".journal-new" and renamed to ".journal" (the commit point).
constexpr const char* kJournalNew = ".journal-new";
constexpr const char* kJournal = ".journal";
constexpr const char* kJournalList = "list";

// One name's staged state while a set is open: deleted, or these bytes.
struct Staged {
    bool deleted = false;
    std::vector<uint8_t> data;
};

struct Fault {
    bool on = false;
    uint32_t skip = 0;
    int32_t result = 0;
};

constexpr int kOpKinds = static_cast<int>(NANDHostOp::Any) + 1;

struct State {
    std::mutex m;
    std::string root;
    bool rootSet = false;
    uint32_t quotaBlocks = kDefaultQuotaBlocks;
    uint32_t quotaFiles = kDefaultQuotaFiles;
    Fault faults[kOpKinds];
    uint32_t refuse[kOpKinds] = {};
    std::string damaged;
    uint32_t crashLeft = 0;
    bool crashed = false;
    uint32_t steps = 0;
    uint32_t openCount = 0;
    // Files opened since the last NANDInit or reset; dropped (not committed) by either.
    std::vector<NANDHostFile*> open;
    // The open set: staged files by name (absent: as stored).
    bool setOpen = false;
    std::map<std::string, Staged> staged;
    NANDHostRecovery recovery = NANDHostRecovery::Clean;
};

State& S() {
    static State* s = new State;  // never destroyed: the storage thread may outlive main
    return *s;
}

std::string DefaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/korvo";
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/korvo";
}

bool MakeFolders(const std::string& path) {
    std::string cur;
    size_t i = 0;
    while (i <= path.size()) {
        size_t j = path.find('/', i);
        if (j == std::string::npos) j = path.size();
        cur = path.substr(0, j);
        if (!cur.empty() && mkdir(cur.c_str(), 0755) != 0 && errno != EEXIST) return false;
        i = j + 1;
    }
    struct stat st {};
    return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// Caller holds the lock.
const std::string& RootLocked() {
    State& s = S();
    if (!s.rootSet) {
        s.root = DefaultRoot();
        s.rootSet = true;
        if (!MakeFolders(s.root)) Diag_Printf("NAND: cannot make the storage folder %s", s.root.c_str());
    }
    return s.root;
}

std::string PathOf(const std::string& name) { return RootLocked() + "/" + name; }

// A game file name: 1 to 12 characters, no separators, not starting with '.'.
bool ValidName(const char* name) {
    if (!name) return false;
    size_t n = strnlen(name, NAND_MAX_NAME + 1);
    if (n == 0 || n > NAND_MAX_NAME || name[0] == '.') return false;
    for (size_t i = 0; i < n; ++i)
        if (name[i] == '/' || name[i] == '\\' || static_cast<uint8_t>(name[i]) < 0x20) return false;
    return true;
}

bool StoredExists(const std::string& name, off_t* size = nullptr) {
    struct stat st {};
    if (stat(PathOf(name).c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (size) *size = st.st_size;
    return true;
}

const Staged* StagedOf(const std::string& name) {
    State& s = S();
    if (!s.setOpen) return nullptr;
    auto it = s.staged.find(name);
    return it == s.staged.end() ? nullptr : &it->second;
}

// Whether a game file exists as the caller sees it: the staged view while a set is open.
bool Exists(const std::string& name, off_t* size = nullptr) {
    if (const Staged* st = StagedOf(name)) {
        if (st->deleted) return false;
        if (size) *size = static_cast<off_t>(st->data.size());
        return true;
    }
    return StoredExists(name, size);
}

// The game files as the caller sees them (stored names, then staged ones, without the deleted).
std::vector<std::string> ViewNames() {
    std::vector<std::string> names;
    if (DIR* d = opendir(RootLocked().c_str())) {
        while (dirent* e = readdir(d)) {
            if (NANDHostIsOwnEntry(e->d_name) || std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0)
                continue;
            if (StagedOf(e->d_name) == nullptr && StoredExists(e->d_name)) names.emplace_back(e->d_name);
        }
        closedir(d);
    }
    State& s = S();
    if (s.setOpen)
        for (const auto& [name, st] : s.staged)
            if (!st.deleted) names.push_back(name);
    return names;
}

uint32_t BlocksOf(uint64_t bytes) { return static_cast<uint32_t>((bytes + NAND_BLOCK_SIZE - 1) / NAND_BLOCK_SIZE); }

// Blocks and files in use by the game's files, leaving out `except`.
void Usage(uint32_t* blocks, uint32_t* files, const std::string& except = std::string()) {
    *blocks = 0;
    *files = 0;
    for (const std::string& name : ViewNames()) {
        off_t size = 0;
        if (!Exists(name, &size)) continue;
        ++*files;
        if (except == name) continue;
        *blocks += BlocksOf(static_cast<uint64_t>(size));
    }
}

void SyncFolder() {
    int fd = open(RootLocked().c_str(), O_RDONLY | O_DIRECTORY);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// One durable step taken; false when the simulated crash stops the library here.
bool Step() {
    State& s = S();
    ++s.steps;
    if (s.crashLeft > 0 && --s.crashLeft == 0) {
        s.crashed = true;
        Diag_Verbose("NAND: simulated crash after step %u", s.steps);
        return false;
    }
    return true;
}

bool TakeFault(NANDHostOp op, int32_t* result) {
    State& s = S();
    for (int k : {static_cast<int>(op), static_cast<int>(NANDHostOp::Any)}) {
        Fault& f = s.faults[k];
        if (!f.on) continue;
        if (f.skip > 0) {
            --f.skip;
            continue;
        }
        f.on = false;
        *result = f.result;
        return true;
    }
    return false;
}

// ---- operations, each under the lock ----------------------------------------------------------------------

bool ReadWhole(const std::string& path, std::vector<uint8_t>* out) {
    int fd = open(path.c_str(), O_RDONLY);
    if (fd < 0) return false;
    out->clear();
    uint8_t buf[65536];
    for (;;) {
        ssize_t n = read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            close(fd);
            return false;
        }
        if (n == 0) break;
        out->insert(out->end(), buf, buf + n);
    }
    close(fd);
    return true;
}


int32_t DoCreate(const std::string& name) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    int32_t fault;
    if (TakeFault(NANDHostOp::Create, &fault)) return fault;
    if (!ValidName(name.c_str())) return NAND_RESULT_INVALID;
    if (Exists(name)) return NAND_RESULT_EXISTS;
    uint32_t blocks, files;
    Usage(&blocks, &files);
    if (files >= s.quotaFiles) return NAND_RESULT_ALLOC_FAILED;
    if (s.setOpen) {
        s.staged[name] = Staged{};
        return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
    }
    int fd = open(PathOf(name).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0) return NAND_RESULT_FATAL_ERROR;
    close(fd);
    SyncFolder();
    return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

int32_t DoDelete(const std::string& name) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    int32_t fault;
    if (TakeFault(NANDHostOp::Delete, &fault)) return fault;
    if (!ValidName(name.c_str())) return NAND_RESULT_INVALID;
    if (!Exists(name)) return NAND_RESULT_NOEXISTS;
    if (s.setOpen) {
        s.staged[name] = Staged{true, {}};
        return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
    }
    if (unlink(PathOf(name).c_str()) != 0) return NAND_RESULT_FATAL_ERROR;
    SyncFolder();
    return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

int32_t DoMove(const std::string& from, const std::string& to) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    int32_t fault;
    if (TakeFault(NANDHostOp::Move, &fault)) return fault;
    if (!ValidName(from.c_str()) || !ValidName(to.c_str())) return NAND_RESULT_INVALID;
    if (!Exists(from)) return NAND_RESULT_NOEXISTS;
    if (Exists(to)) return NAND_RESULT_EXISTS;
    if (s.setOpen) {
        Staged moved;
        if (const Staged* st = StagedOf(from)) moved = *st;
        else if (!ReadWhole(PathOf(from), &moved.data)) return NAND_RESULT_FATAL_ERROR;
        s.staged[to] = std::move(moved);
        s.staged[from] = Staged{true, {}};
        return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
    }
    if (rename(PathOf(from).c_str(), PathOf(to).c_str()) != 0) return NAND_RESULT_FATAL_ERROR;
    SyncFolder();
    return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

int32_t DoOpen(const std::string& name, NANDFileInfo* info, uint8_t access) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    if (!info || (access & NAND_ACCESS_RW) == 0) return NAND_RESULT_INVALID;
    int32_t fault;
    if (TakeFault(NANDHostOp::Open, &fault)) return fault;
    if (!ValidName(name.c_str())) return NAND_RESULT_INVALID;
    if (!Exists(name)) return NAND_RESULT_NOEXISTS;
    if (s.openCount >= kMaxOpenFiles) return NAND_RESULT_OPENFD;
    auto* f = new NANDHostFile;
    f->name = name;
    info->host = f;
    info->access = access;
    ++s.openCount;
    s.open.push_back(f);
    return NAND_RESULT_OK;
}

bool IsOpen(const NANDFileInfo* info) {
    if (!info || !info->host) return false;
    for (NANDHostFile* f : S().open)
        if (f == info->host) return true;
    return false;
}

// Reads the stored file into the open file's copy the first time its bytes are needed (opening and
// closing a file only to see that it exists reads nothing).
bool Load(NANDHostFile* f) {
    if (f->loaded) return true;
    if (const Staged* st = StagedOf(f->name)) {
        if (st->deleted) return false;
        f->data = st->data;
    } else if (!ReadWhole(PathOf(f->name), &f->data)) {
        return false;
    }
    f->loaded = true;
    return true;
}

void Forget(NANDHostFile* f) {
    State& s = S();
    for (size_t i = 0; i < s.open.size(); ++i)
        if (s.open[i] == f) {
            s.open.erase(s.open.begin() + static_cast<long>(i));
            --s.openCount;
            break;
        }
    delete f;
}

bool WriteAll(int fd, const uint8_t* p, size_t n) {
    while (n > 0) {
        ssize_t w = write(fd, p, n);
        if (w < 0 && errno == EINTR) continue;
        if (w <= 0) return false;
        p += w;
        n -= static_cast<size_t>(w);
    }
    return true;
}

// Commits a written copy: temporary file, fsync, rename over the file, fsync of the folder.
int32_t Commit(NANDHostFile* f) {
    const std::string tmp = PathOf(std::string(kTempPrefix) + f->name);
    int fd = open(tmp.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return NAND_RESULT_FATAL_ERROR;
    if (!WriteAll(fd, f->data.data(), f->data.size())) {
        close(fd);
        unlink(tmp.c_str());
        return NAND_RESULT_FATAL_ERROR;
    }
    if (!Step()) {
        close(fd);
        return NAND_RESULT_FATAL_ERROR;
    }
    fsync(fd);
    close(fd);
    if (!Step()) return NAND_RESULT_FATAL_ERROR;
    if (rename(tmp.c_str(), PathOf(f->name).c_str()) != 0) {
        unlink(tmp.c_str());
        return NAND_RESULT_FATAL_ERROR;
    }
    if (!Step()) return NAND_RESULT_FATAL_ERROR;
    SyncFolder();
    return Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

int32_t DoClose(NANDFileInfo* info) {
    State& s = S();
    if (!IsOpen(info)) return NAND_RESULT_INVALID;
    NANDHostFile* f = info->host;
    info->host = nullptr;
    if (s.crashed) {
        Forget(f);
        return NAND_RESULT_FATAL_ERROR;
    }
    int32_t fault;
    if (TakeFault(NANDHostOp::Close, &fault)) {
        Forget(f);  // the copy is lost, the stored file stays as it was
        return fault;
    }
    int32_t r = NAND_RESULT_OK;
    if (f->dirty) {
        if (s.setOpen) {
            s.staged[f->name] = Staged{false, std::move(f->data)};
            r = Step() ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
        } else {
            r = Commit(f);
        }
    }
    Forget(f);
    return r;
}

int32_t DoRead(NANDFileInfo* info, void* buf, uint32_t length) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    if (!IsOpen(info) || (!buf && length)) return NAND_RESULT_INVALID;
    if ((info->access & NAND_ACCESS_READ) == 0) return NAND_RESULT_ACCESS;
    NANDHostFile* f = info->host;
    uint32_t limit = length;
    int32_t fault;
    if (TakeFault(NANDHostOp::Read, &fault)) {
        if (fault < 0) return fault;
        limit = std::min<uint32_t>(length, static_cast<uint32_t>(fault));
    }
    if (!s.damaged.empty() && s.damaged == f->name) return NAND_RESULT_CORRUPT;
    if (!Load(f)) return NAND_RESULT_FATAL_ERROR;
    uint32_t avail = f->pos < f->data.size() ? static_cast<uint32_t>(f->data.size() - f->pos) : 0;
    uint32_t n = std::min(limit, avail);
    if (n) std::memcpy(buf, f->data.data() + f->pos, n);
    f->pos += n;
    return static_cast<int32_t>(n);
}

int32_t DoWrite(NANDFileInfo* info, const void* buf, uint32_t length) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    if (!IsOpen(info) || (!buf && length) || length > 0x7FFFFFFF) return NAND_RESULT_INVALID;
    if ((info->access & NAND_ACCESS_WRITE) == 0) return NAND_RESULT_ACCESS;
    int32_t fault;
    if (TakeFault(NANDHostOp::Write, &fault)) {
        if (fault < 0) return fault;
        length = std::min<uint32_t>(length, static_cast<uint32_t>(fault));  // a short write
    }
    NANDHostFile* f = info->host;
    if (!Load(f)) return NAND_RESULT_FATAL_ERROR;
    uint64_t end = static_cast<uint64_t>(f->pos) + length;
    uint32_t blocks, files;
    Usage(&blocks, &files, f->name);
    if (blocks + BlocksOf(std::max<uint64_t>(end, f->data.size())) > s.quotaBlocks) return NAND_RESULT_MAXBLOCKS;
    if (end > f->data.size()) f->data.resize(end);
    if (length) std::memcpy(f->data.data() + f->pos, buf, length);
    f->pos = static_cast<uint32_t>(end);
    f->dirty = true;
    if (!Step()) return NAND_RESULT_FATAL_ERROR;
    return static_cast<int32_t>(length);
}

int32_t DoFreeBlocks(uint32_t* bytes, uint32_t* inodes) {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    int32_t fault;
    if (TakeFault(NANDHostOp::FreeBlocks, &fault)) return fault;
    uint32_t blocks, files;
    Usage(&blocks, &files);
    if (bytes) *bytes = (blocks < s.quotaBlocks ? s.quotaBlocks - blocks : 0) * NAND_BLOCK_SIZE;
    if (inodes) *inodes = files < s.quotaFiles ? s.quotaFiles - files : 0;
    return NAND_RESULT_OK;
}

// ---- the set transaction -------------------------------------------------------------------------------------

void RemoveTree(const std::string& dir) {
    if (DIR* d = opendir(dir.c_str())) {
        while (dirent* e = readdir(d))
            if (std::strcmp(e->d_name, ".") != 0 && std::strcmp(e->d_name, "..") != 0)
                unlink((dir + "/" + e->d_name).c_str());
        closedir(d);
    }
    rmdir(dir.c_str());
}

bool WriteFileSynced(const std::string& path, const uint8_t* bytes, size_t size) {
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0) return false;
    const bool ok = WriteAll(fd, bytes, size);
    fsync(fd);
    close(fd);
    return ok;
}

// Carries out a committed journal: each listed file is moved into place or deleted. Every line can be
// carried out again after an interruption (a moved file is no longer in the journal, a deleted one is
// gone), so a restart simply runs the list again. Each step counts; false when the crash stops here.
bool ApplyJournal(const std::string& journal, bool count) {
    std::vector<uint8_t> list;
    if (!ReadWhole(journal + "/" + kJournalList, &list)) return true;  // nothing to carry out
    const std::string root = RootLocked();
    size_t i = 0;
    while (i < list.size()) {
        size_t j = i;
        while (j < list.size() && list[j] != '\n') ++j;
        const std::string line(list.begin() + static_cast<long>(i), list.begin() + static_cast<long>(j));
        i = j + 1;
        if (line.size() < 3 || line[1] != ' ') continue;
        const std::string name = line.substr(2);
        if (!ValidName(name.c_str())) continue;
        if (line[0] == 'P') {
            const std::string from = journal + "/" + name;
            if (access(from.c_str(), F_OK) == 0) rename(from.c_str(), (root + "/" + name).c_str());
        } else if (line[0] == 'D') {
            unlink((root + "/" + name).c_str());
        }
        SyncFolder();
        if (count && !Step()) return false;
    }
    RemoveTree(journal);
    SyncFolder();
    return !count || Step();
}

int32_t DoCommitSet() {
    State& s = S();
    if (s.crashed) return NAND_RESULT_FATAL_ERROR;
    if (!s.setOpen) return NAND_RESULT_INVALID;
    const std::string root = RootLocked();
    const std::string fresh = root + "/" + kJournalNew;
    const std::string journal = root + "/" + kJournal;
    RemoveTree(fresh);
    if (mkdir(fresh.c_str(), 0755) != 0) return NAND_RESULT_FATAL_ERROR;
    std::string list;
    for (const auto& [name, st] : s.staged) {
        if (st.deleted) {
            if (StoredExists(name)) list += "D " + name + "\n";
            continue;
        }
        if (!WriteFileSynced(fresh + "/" + name, st.data.data(), st.data.size())) {
            RemoveTree(fresh);
            return NAND_RESULT_FATAL_ERROR;
        }
        list += "P " + name + "\n";
        if (!Step()) return NAND_RESULT_FATAL_ERROR;
    }
    if (!WriteFileSynced(fresh + "/" + kJournalList, reinterpret_cast<const uint8_t*>(list.data()), list.size())) {
        RemoveTree(fresh);
        return NAND_RESULT_FATAL_ERROR;
    }
    if (!Step()) return NAND_RESULT_FATAL_ERROR;
    // The commit point: once the journal has its final name, a restart completes it.
    if (rename(fresh.c_str(), journal.c_str()) != 0) {
        RemoveTree(fresh);
        return NAND_RESULT_FATAL_ERROR;
    }
    SyncFolder();
    s.setOpen = false;
    s.staged.clear();
    if (!Step()) return NAND_RESULT_FATAL_ERROR;
    return ApplyJournal(journal, true) ? NAND_RESULT_OK : NAND_RESULT_FATAL_ERROR;
}

// ---- the storage thread ---------------------------------------------------------------------------------

struct Request {
    NANDCommandBlock* block;
    std::function<int32_t()> work;
};

struct Worker {
    std::mutex m;
    std::condition_variable cv;
    std::deque<Request> queue;
    bool started = false;
    // Requests finished (work and callback), counted so that a submitter can wait for its own.
    uint64_t submitted = 0, finished = 0;
    std::condition_variable done;
    std::thread::id thread;
};

Worker& W() {
    static Worker* w = new Worker;  // never destroyed: the thread waits on it while the program exits
    return *w;
}

void WorkerThread() {
    Worker& w = W();
    {
        std::lock_guard<std::mutex> lk(w.m);
        w.thread = std::this_thread::get_id();
    }
    for (;;) {
        Request r;
        {
            std::unique_lock<std::mutex> lk(w.m);
            w.cv.wait(lk, [&] { return !w.queue.empty(); });
            r = std::move(w.queue.front());
            w.queue.pop_front();
        }
        int32_t result;
        {
            std::lock_guard<std::mutex> lk(S().m);
            result = r.work();
        }
        BOOL level = OSDisableInterrupts();
        r.block->busy = 0;
        if (r.block->callback) r.block->callback(result, r.block);
        OSRestoreInterrupts(level);
        Clock_Release();
        {
            std::lock_guard<std::mutex> lk(w.m);
            ++w.finished;
        }
        w.done.notify_all();
    }
}

int32_t Submit(NANDHostOp op, NANDCommandBlock* block, NANDCallback cb, NANDFileInfo* info,
               std::function<int32_t()> work) {
    if (!block) return NAND_RESULT_INVALID;
    {
        std::lock_guard<std::mutex> lk(S().m);
        uint32_t& refuse = S().refuse[static_cast<int>(op)];
        if (refuse > 0) {
            --refuse;
            return NAND_RESULT_BUSY;
        }
    }
    block->callback = cb;
    block->fileInfo = info;
    block->busy = 1;
    Clock_Hold();  // virtual time waits for the storage thread
    Worker& w = W();
    uint64_t mine;
    {
        std::lock_guard<std::mutex> lk(w.m);
        if (!w.started) {
            std::thread(WorkerThread).detach();
            w.started = true;
        }
        w.queue.push_back({block, std::move(work)});
        mine = ++w.submitted;
    }
    w.cv.notify_one();
    // The submitter waits until the storage thread has done the request and called back: how much of the
    // game's frame ran before the callback would otherwise depend on the host's scheduling, and a headless
    // run would not repeat itself frame for frame. Virtual time does not pass meanwhile (the hold above).
    // (Not from a caller that holds the interrupt lock, which the callback takes, nor from a callback on
    // the storage thread itself.)
    if (!OSInterruptsDisabled()) {
        std::unique_lock<std::mutex> lk(w.m);
        if (w.thread != std::this_thread::get_id()) w.done.wait(lk, [&] { return w.finished >= mine; });
    }
    return NAND_RESULT_OK;
}

template <typename F>
int32_t Locked(F f) {
    std::lock_guard<std::mutex> lk(S().m);
    return f();
}

std::string Name(const char* p) { return p ? std::string(p, strnlen(p, NAND_MAX_PATH)) : std::string(); }

}  // namespace

bool NANDHostIsOwnEntry(const char* name) { return name && name[0] == '.'; }

int32_t NANDInit() {
    return Locked([] {
        State& s = S();
        const std::string& root = RootLocked();
        if (!MakeFolders(root)) return NAND_RESULT_FATAL_ERROR;
        while (!s.open.empty()) Forget(s.open.back());
        s.crashed = false;
        s.crashLeft = 0;
        // An interrupted set: a committed journal is completed, an uncommitted one and any staging dropped.
        s.recovery = NANDHostRecovery::Clean;
        if (s.setOpen) s.recovery = NANDHostRecovery::Discarded;
        s.setOpen = false;
        s.staged.clear();
        struct stat st {};
        if (stat((root + "/" + kJournalNew).c_str(), &st) == 0) {
            RemoveTree(root + "/" + kJournalNew);
            s.recovery = NANDHostRecovery::Discarded;
            Diag_Verbose("NAND: dropped an uncommitted save set");
        }
        if (stat((root + "/" + kJournal).c_str(), &st) == 0) {
            ApplyJournal(root + "/" + kJournal, false);
            s.recovery = NANDHostRecovery::Committed;
            Diag_Verbose("NAND: completed a committed save set");
        }
        if (DIR* d = opendir(root.c_str())) {
            while (dirent* e = readdir(d))
                if (std::strncmp(e->d_name, kTempPrefix, std::strlen(kTempPrefix)) == 0) {
                    unlink((root + "/" + e->d_name).c_str());
                    Diag_Verbose("NAND: removed the leftover temporary file %s", e->d_name);
                }
            closedir(d);
        }
        return NAND_RESULT_OK;
    });
}

int32_t NANDGetCurrentDir(char path[NAND_MAX_PATH]) {
    if (!path) return NAND_RESULT_INVALID;
    std::strcpy(path, "/data");
    return NAND_RESULT_OK;
}

int32_t NANDCreate(const char* path, uint8_t, uint8_t) {
    return Locked([&] { return DoCreate(Name(path)); });
}
int32_t NANDCreateAsync(const char* path, uint8_t, uint8_t, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Create, block, cb, nullptr, [n = Name(path)] { return DoCreate(n); });
}
int32_t NANDDelete(const char* path) {
    return Locked([&] { return DoDelete(Name(path)); });
}
int32_t NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Delete, block, cb, nullptr, [n = Name(path)] { return DoDelete(n); });
}
int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access) {
    return Locked([&] { return DoOpen(Name(path), info, access); });
}
int32_t NANDOpenAsync(const char* path, NANDFileInfo* info, uint8_t access, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Open, block, cb, info, [n = Name(path), info, access] { return DoOpen(n, info, access); });
}
int32_t NANDClose(NANDFileInfo* info) {
    return Locked([&] { return DoClose(info); });
}
int32_t NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Close, block, cb, info, [info] { return DoClose(info); });
}
int32_t NANDRead(NANDFileInfo* info, void* buf, uint32_t length) {
    return Locked([&] { return DoRead(info, buf, length); });
}
int32_t NANDReadAsync(NANDFileInfo* info, void* buf, uint32_t length, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Read, block, cb, info, [=] { return DoRead(info, buf, length); });
}
int32_t NANDWrite(NANDFileInfo* info, const void* buf, uint32_t length) {
    return Locked([&] { return DoWrite(info, buf, length); });
}
int32_t NANDWriteAsync(NANDFileInfo* info, const void* buf, uint32_t length, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Write, block, cb, info, [=] { return DoWrite(info, buf, length); });
}
int32_t NANDGetLength(NANDFileInfo* info, uint32_t* length) {
    return Locked([&] {
        if (S().crashed) return NAND_RESULT_FATAL_ERROR;
        if (!IsOpen(info) || !length) return NAND_RESULT_INVALID;
        if (!Load(info->host)) return NAND_RESULT_FATAL_ERROR;
        *length = static_cast<uint32_t>(info->host->data.size());
        return NAND_RESULT_OK;
    });
}
int32_t NANDMove(const char* from, const char* to) {
    return Locked([&] { return DoMove(Name(from), Name(to)); });
}
int32_t NANDMoveAsync(const char* from, const char* to, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::Move, block, cb, nullptr, [f = Name(from), t = Name(to)] { return DoMove(f, t); });
}
int32_t NANDFreeBlocks(uint32_t* bytes, uint32_t* inodes) {
    return Locked([&] { return DoFreeBlocks(bytes, inodes); });
}
int32_t NANDFreeBlocksAsync(uint32_t* bytes, uint32_t* inodes, NANDCallback cb, NANDCommandBlock* block) {
    return Submit(NANDHostOp::FreeBlocks, block, cb, nullptr, [=] { return DoFreeBlocks(bytes, inodes); });
}

int32_t NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer) {
    return Locked([&] {
        State& s = S();
        if (s.crashed) return NAND_RESULT_FATAL_ERROR;
        if (!answer) return NAND_RESULT_INVALID;
        uint32_t usedBlocks, usedFiles;
        Usage(&usedBlocks, &usedFiles);
        uint32_t a = 0;
        if (static_cast<uint64_t>(usedBlocks) + blocks > s.quotaBlocks) a |= NAND_CHECK_HOME_NOSPACE;
        if (static_cast<uint64_t>(usedFiles) + files > s.quotaFiles) a |= NAND_CHECK_HOME_NOINODE;
        *answer = a;
        return NAND_RESULT_OK;
    });
}

int32_t NANDReadDir(const char* path, char* nameBuf, uint32_t* num) {
    return Locked([&] {
        if (S().crashed) return NAND_RESULT_FATAL_ERROR;
        if (!path || !num) return NAND_RESULT_INVALID;
        const std::string p = Name(path);
        std::string folder;
        bool titles = false;
        if (p == "." || p.empty()) {
            folder = RootLocked();
        } else if (p == "../.." || p == "../../") {
            folder = RootLocked() + "/" + kNANDHostTitlesFolder;
            titles = true;
        } else {
            return NAND_RESULT_INVALID;  // no path leaves the storage folder
        }
        std::vector<std::string> names;
        if (titles) {
            DIR* d = opendir(folder.c_str());
            if (!d) return NAND_RESULT_NOEXISTS;
            while (dirent* e = readdir(d)) {
                if (std::strcmp(e->d_name, ".") == 0 || std::strcmp(e->d_name, "..") == 0) continue;
                if (std::strlen(e->d_name) > NAND_MAX_NAME) continue;
                names.emplace_back(e->d_name);
            }
            closedir(d);
        } else {
            for (std::string& n : ViewNames())
                if (n.size() <= NAND_MAX_NAME) names.push_back(std::move(n));
        }
        if (!nameBuf) {
            *num = static_cast<uint32_t>(names.size());
            return NAND_RESULT_OK;
        }
        uint32_t stored = 0;
        char* out = nameBuf;
        for (const auto& n : names) {
            if (stored >= *num) break;
            std::memcpy(out, n.c_str(), n.size() + 1);
            out += n.size() + 1;
            ++stored;
        }
        *num = stored;
        return NAND_RESULT_OK;
    });
}

int32_t NANDInitBanner(NANDBanner* banner, uint32_t flags, const uint16_t* title, const uint16_t* subtitle) {
    if (!banner) return NAND_RESULT_INVALID;
    std::memset(banner->bytes, 0, NAND_BANNER_SIZE);
    auto put32 = [&](uint32_t off, uint32_t v) {
        for (int i = 0; i < 4; ++i) banner->bytes[off + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
    };
    put32(0, NAND_BANNER_SIGNATURE);
    put32(NAND_BANNER_FLAGS_OFFSET, flags);
    auto putText = [&](uint32_t off, const uint16_t* text) {
        for (uint32_t i = 0; text && i < NAND_BANNER_TEXT_CHARS - 1 && text[i]; ++i) {
            banner->bytes[off + 2 * i] = static_cast<uint8_t>(text[i] >> 8);
            banner->bytes[off + 2 * i + 1] = static_cast<uint8_t>(text[i]);
        }
    };
    putText(NAND_BANNER_TITLE_OFFSET, title);
    putText(NAND_BANNER_SUBTITLE_OFFSET, subtitle);
    return NAND_RESULT_OK;
}

bool NANDHostSetRoot(const char* folder) {
    std::lock_guard<std::mutex> lk(S().m);
    State& s = S();
    s.root = folder && *folder ? folder : DefaultRoot();
    while (s.root.size() > 1 && s.root.back() == '/') s.root.pop_back();
    s.rootSet = true;
    if (!MakeFolders(s.root)) {
        Diag_Printf("NAND: cannot make the storage folder %s: %s", s.root.c_str(), std::strerror(errno));
        return false;
    }
    return true;
}

const std::string& NANDHostGetRoot() {
    std::lock_guard<std::mutex> lk(S().m);
    return RootLocked();
}

void NANDHostSetQuota(uint32_t blocks, uint32_t files) {
    std::lock_guard<std::mutex> lk(S().m);
    S().quotaBlocks = blocks;
    S().quotaFiles = files;
}

void NANDHostInjectFault(NANDHostOp op, uint32_t skip, int32_t result) {
    std::lock_guard<std::mutex> lk(S().m);
    S().faults[static_cast<int>(op)] = {true, skip, result};
}

void NANDHostRefuseCalls(NANDHostOp op, uint32_t count) {
    std::lock_guard<std::mutex> lk(S().m);
    S().refuse[static_cast<int>(op)] = count;
}

void NANDHostDamageReads(const char* name) {
    std::lock_guard<std::mutex> lk(S().m);
    S().damaged = name ? name : "";
}

void NANDHostCrashAfterSteps(uint32_t steps) {
    std::lock_guard<std::mutex> lk(S().m);
    S().crashLeft = steps;
}

bool NANDHostBeginSet() {
    std::lock_guard<std::mutex> lk(S().m);
    State& s = S();
    if (s.setOpen || s.crashed) return false;
    s.setOpen = true;
    s.staged.clear();
    return true;
}

int32_t NANDHostCommitSet() {
    std::lock_guard<std::mutex> lk(S().m);
    return DoCommitSet();
}

void NANDHostAbortSet() {
    std::lock_guard<std::mutex> lk(S().m);
    S().setOpen = false;
    S().staged.clear();
}

bool NANDHostSetIsOpen() {
    std::lock_guard<std::mutex> lk(S().m);
    return S().setOpen;
}

NANDHostRecovery NANDHostLastRecovery() {
    std::lock_guard<std::mutex> lk(S().m);
    return S().recovery;
}

bool NANDHostCrashed() {
    std::lock_guard<std::mutex> lk(S().m);
    return S().crashed;
}

uint32_t NANDHostStepCount() {
    std::lock_guard<std::mutex> lk(S().m);
    return S().steps;
}

void NANDHostReset() {
    std::lock_guard<std::mutex> lk(S().m);
    State& s = S();
    while (!s.open.empty()) Forget(s.open.back());
    s.quotaBlocks = kDefaultQuotaBlocks;
    s.quotaFiles = kDefaultQuotaFiles;
    for (auto& f : s.faults) f = Fault{};
    for (auto& r : s.refuse) r = 0;
    s.damaged.clear();
    s.crashLeft = 0;
    s.crashed = false;
    s.steps = 0;
    s.setOpen = false;
    s.staged.clear();
}
