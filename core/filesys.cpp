#include "core/filesys.h"

#include <atomic>
#include <cstddef>
#include <cstdio>
#include <cstring>
#include <new>

#include "core/dvd_device.h"
#include "platform/base/Diag.h"

// ---- Options ---------------------------------------------------------------------------------------------

FILESYSOPTS gFileSysOpts = {kFileSysOptsSize, nullptr, 8, 128, 2, 1024, 3, 4096, 0, 0, 32768, 128, 0};

QV::TagValuePair FileAlignTvp(QV::kTagAlignment, 128);

bool FILE_getopts(FILESYSOPTS* options) {
    if (options == nullptr) return false;
    int32_t size = options->size;
    if (size > kFileSysOptsSize) std::memset(options, 0, static_cast<size_t>(size));
    if (size > 0)
        std::memcpy(options, &gFileSysOpts, static_cast<size_t>(size < kFileSysOptsSize ? size : kFileSysOptsSize));
    return true;
}

bool FILE_setopts(const FILESYSOPTS* options) {
    if (options == nullptr) return false;
    int32_t size = options->size;
    if (size < kFileSysOptsSize) std::memset(&gFileSysOpts, 0, sizeof gFileSysOpts);
    if (size > 0)
        std::memcpy(&gFileSysOpts, options, static_cast<size_t>(size < kFileSysOptsSize ? size : kFileSysOptsSize));
    FileAlignTvp.value = gFileSysOpts.alignment;
    return true;
}

// ---- Memory ---------------------------------------------------------------------------------------------

namespace {

// A description of the block for whoever reads a memory dump; the allocator ignores it.
constexpr uint32_t kTagDescription = 1;

}  // namespace

void* FILEI_alloc(uint32_t size, int32_t alignment, bool top, const char* description, const char* file,
                  int32_t line) {
    QV::Allocator::GolfAllocator* allocator = gFileSysOpts.allocator.get();
    if (allocator == nullptr) {
        Diag_Printf("filesys: the options name no allocator; %u bytes (%s) refused", size, description);
        return nullptr;
    }
    const QV::TagValuePair lineTag(QV::kTagLine, line);
    const QV::TagValuePair fileTag(QV::kTagName, QV::TagValuePair::NameValue(file), &lineTag);
    const QV::TagValuePair descriptionTag(kTagDescription, QV::TagValuePair::NameValue(description),
                                          &fileTag);
    const QV::TagValuePair placement(QV::kTagPlacement, top ? 1 : 0, &descriptionTag);
    const QV::TagValuePair align(QV::kTagAlignment, alignment, &placement);
    // Without an alignment the list starts at the placement, so the allocator's default applies.
    return allocator->Alloc(size, alignment != 0 ? align : placement);
}

void FILEI_free(void* block) {
    QV::Allocator::GolfAllocator* allocator = gFileSysOpts.allocator.get();
    if (block == nullptr) return;
    if (allocator != nullptr)
        allocator->Free(block, 0);
    else
        QV::Allocator::GolfAllocator::FreeBlock(block);
}

// ---- Records ----------------------------------------------------------------------------------------------

namespace {

enum OpKind : uint8_t { OpenOperation, CloseOperation, ReadOperation, ReadLargeOperation };

}  // namespace

// One queued, executing or completed file operation.
struct FILEOPERATION {
    FILEOPERATION* next;
    uint8_t kind;
    int32_t id;  // serial << 8 | device index
    uint8_t cancelled;
    int8_t status;     // 0 pending, 1 done, -2 open failed
    uint8_t priority;  // smaller first
    FILESYSHANDLE* file;
    void* user;
    FILESYSCALLBACK callback;
    uint64_t position;
    uint64_t size;
    uint8_t* buffer;
    char* name;
    uint32_t flags;
    uint64_t transferred;
};

namespace {

// A singly linked list of records that carry their own `next` link.
template <typename T>
struct ListSingle {
    T* head = nullptr;
    T* tail = nullptr;
    int32_t count = 0;

    void pushBack(T* r) {
        r->next = nullptr;
        if (tail) tail->next = r; else head = r;
        tail = r;
        ++count;
    }
    void pushFront(T* r) {
        r->next = head;
        head = r;
        if (!tail) tail = r;
        ++count;
    }
    T* popFront() {
        T* r = head;
        if (!r) return nullptr;
        head = r->next;
        if (!head) tail = nullptr;
        r->next = nullptr;
        --count;
        return r;
    }
    // Inserts after `prev` (null: at the front).
    void insertAfter(T* prev, T* r) {
        if (!prev) return pushFront(r);
        r->next = prev->next;
        prev->next = r;
        if (tail == prev) tail = r;
        ++count;
    }
    bool remove(T* r) {
        T* prev = nullptr;
        for (T* p = head; p; prev = p, p = p->next) {
            if (p != r) continue;
            if (prev) prev->next = p->next; else head = p->next;
            if (tail == p) tail = prev;
            p->next = nullptr;
            --count;
            return true;
        }
        return false;
    }
};

}  // namespace

struct FILEDEVICE {
    FILEDEVICE* next;
    int32_t index;
    bool started;
    bool quit;
    FILEOPERATION* executing;
    ListSingle<FILEOPERATION> pending;
    ListSingle<FILEOPERATION> completed;
    QuibSystem::Mutex mutex;
    SIGNAL work;
    THREAD thread;
    void* stack;
    SIGNAL done;
    bool shared;
    QuibFile::DeviceDriver* driver;
};

namespace {

struct FILESYSINFO {
    ListSingle<FILEOPERATION> opFree;
    QuibSystem::Mutex opMutex;
    ListSingle<FILESYSHANDLE> handleFree;
    QuibSystem::Mutex handleMutex;
    uint32_t serial;
    QuibSystem::Mutex serialMutex;
    ListSingle<FILEDEVICE> deviceFree;
    ListSingle<FILEDEVICE> deviceActive;
    char** searchPath;
    int32_t searchPathCount;
    char* searchText;
    FILEOPERATION* ops;
    FILESYSHANDLE* handles;
    FILEDEVICE* devices;
    FILESYSOPTS opts;  // the options the block was laid out for
    void* ownMemory;   // the block, when FILE_init allocated it
};

FILESYSINFO* gpFileSysInfo = nullptr;

constexpr uint32_t kBlockAlign = 16;

uint32_t AlignUp(uint32_t v) { return (v + kBlockAlign - 1) & ~(kBlockAlign - 1); }

uint32_t NonNegative(int32_t v) { return v > 0 ? static_cast<uint32_t>(v) : 0; }

int ToLower(int c) { return (c >= 'A' && c <= 'Z') ? c + ('a' - 'A') : c; }

bool EqualNoCase(const char* a, const char* b, size_t n) {
    for (size_t i = 0; i < n; ++i) {
        if (ToLower(static_cast<unsigned char>(a[i])) != ToLower(static_cast<unsigned char>(b[i]))) return false;
        if (a[i] == 0) return true;
    }
    return true;
}

FILEDEVICE* DeviceByIndex(int32_t index) {
    if (gpFileSysInfo == nullptr || index < 0 || index >= gpFileSysInfo->opts.devices) return nullptr;
    return &gpFileSysInfo->devices[index];
}

// The device that runs an operation's queue work: device 0 for a shared device.
FILEDEVICE* GetDevice(int32_t op, bool follow) {
    FILEDEVICE* d = DeviceByIndex(op & 0xFF);
    if (d != nullptr && follow && d->shared) return DeviceByIndex(0);
    return d;
}

uint32_t QueueKey(const FILEOPERATION* op) {
    return (static_cast<uint32_t>(op->priority) << 24) | (static_cast<uint32_t>(op->id) & 0x00FFFF00u);
}

// Inserts behind every queued operation whose key is not larger. Holds: device mutex.
void Enqueue(FILEDEVICE* d, FILEOPERATION* op) {
    uint32_t key = QueueKey(op);
    FILEOPERATION* prev = nullptr;
    for (FILEOPERATION* p = d->pending.head; p && QueueKey(p) <= key; p = p->next) prev = p;
    d->pending.insertAfter(prev, op);
}

FILEOPERATION* FindIn(const ListSingle<FILEOPERATION>& list, int32_t id) {
    for (FILEOPERATION* p = list.head; p; p = p->next)
        if (p->id == id) return p;
    return nullptr;
}

enum class Where { None, Pending, Executing, Completed };

// Holds: device mutex.
Where Locate(FILEDEVICE* d, int32_t id, FILEOPERATION** out) {
    *out = nullptr;
    if (id == 0) return Where::None;
    if ((*out = FindIn(d->pending, id)) != nullptr) return Where::Pending;
    if (d->executing != nullptr && d->executing->id == id) {
        *out = d->executing;
        return Where::Executing;
    }
    if ((*out = FindIn(d->completed, id)) != nullptr) return Where::Completed;
    return Where::None;
}

int32_t GetNextOpId(int32_t device) {
    FILESYSINFO* fs = gpFileSysInfo;
    fs->serialMutex.Lock();
    uint32_t s = fs->serial;
    fs->serial = (fs->serial + 1 == 0x10000u) ? 1u : fs->serial + 1;
    fs->serialMutex.Unlock();
    return static_cast<int32_t>((s << 8) | static_cast<uint32_t>(device & 0xFF));
}

void FreeOp(FILEOPERATION* op) {
    FILESYSINFO* fs = gpFileSysInfo;
    if (op->name != nullptr) FILEI_free(op->name);
    std::memset(op, 0, sizeof *op);
    fs->opMutex.Lock();
    fs->opFree.pushBack(op);
    fs->opMutex.Unlock();
}

void FreeHandle(FILESYSHANDLE* h) {
    FILESYSINFO* fs = gpFileSysInfo;
    std::memset(h, 0, sizeof *h);
    fs->handleMutex.Lock();
    fs->handleFree.pushBack(h);
    fs->handleMutex.Unlock();
}

void DefaultCallback(int32_t, int32_t, void*) {}

int ThreadProc(void* argument);

bool StartDevice(FILEDEVICE* d) {
    if (d->started) return true;
    FILESYSINFO* fs = gpFileSysInfo;
    if (d->shared) {
        d->started = true;
        return d->driver->Init();
    }
    fs->opMutex.Lock();
    if (d->started) {
        fs->opMutex.Unlock();
        return true;
    }
    d->mutex.Create();
    SIGNAL_create(&d->work);
    SIGNAL_create(&d->done);
    d->driver->Init();
    d->stack =
        FILEI_alloc(NonNegative(fs->opts.workerstack), 32, true, "File System", "filesys.cpp", __LINE__);
    d->quit = false;
    std::memset(&d->thread, 0, sizeof d->thread);
    if (!THREAD_create(&d->thread, ThreadProc, d, d->stack, fs->opts.workerstack, 1)) {
        Diag_Printf("filesys: the worker thread of device %d could not be created", d->index);
        FILEI_free(d->stack);
        d->stack = nullptr;
        fs->opMutex.Unlock();
        return false;
    }
    SIGNAL_wait(&d->done);
    d->started = true;
    fs->opMutex.Unlock();
    return true;
}

}  // namespace

// ---- Drivers -----------------------------------------------------------------------------------------------

QuibFile::DeviceDriver::DeviceDriver(const char* name) {
    std::memset(mName, 0, sizeof mName);
    if (name != nullptr) std::strncpy(mName, name, sizeof mName - 1);
}

// ---- Operations --------------------------------------------------------------------------------------------

namespace {

// Opens the operation's name (on its device's worker). Fills op->file, or leaves status -2.
void ExecOpen(FILEOPERATION* op) {
    FILESYSINFO* fs = gpFileSysInfo;
    int32_t devIndex = op->id & 0xFF;
    QuibFile::DeviceDriver* driver = nullptr;
    FILEDEVICE* device = nullptr;
    int32_t handle = -1;
    FILESYSHANDLE* parent = nullptr;
    if (devIndex == 0) {
        char path[512];
        for (int32_t i = 0; i < fs->searchPathCount && handle < 0; ++i) {
            FILEDEVICE* d = DeviceByIndex(FILE_nametodevice(fs->searchPath[i]));
            if (d == nullptr || d->index == 0 || !StartDevice(d)) continue;
            int n = std::snprintf(path, sizeof path, "%s/%s", fs->searchPath[i], op->name);
            if (n < 0 || static_cast<size_t>(n) >= sizeof path) {
                Diag_Printf("filesys: name too long to open: %s", op->name);
                continue;
            }
            parent = nullptr;
            handle = d->driver->Open(path, op->flags, &parent);
            if (handle >= 0) {
                driver = d->driver;
                device = d;
            }
        }
    } else {
        device = DeviceByIndex(devIndex);
        if (device != nullptr) {
            handle = device->driver->Open(op->name, op->flags, &parent);
            driver = device->driver;
        }
    }
    if (handle < 0) {
        op->status = FILESYS_OPENFAILED;
        return;
    }
    if (op->flags & kFileOpenTestOnly) {
        driver->Close(handle);
        op->status = FILESYS_DONE;
        return;
    }
    fs->handleMutex.Lock();
    FILESYSHANDLE* h = fs->handleFree.popFront();
    fs->handleMutex.Unlock();
    if (h == nullptr) {
        Diag_Printf("filesys: no open-file record free for %s", op->name);
        driver->Close(handle);
        op->status = FILESYS_OPENFAILED;
        return;
    }
    h->owner = parent != nullptr ? parent : h;
    h->driverHandle = handle;
    h->device = device;
    h->driver = driver;
    h->size = driver->Getsize(handle);
    h->position = 0;
    op->file = h;
    op->status = FILESYS_DONE;
}

// One step of a read. Returns true when the operation queued itself again for its next piece.
bool ExecRead(FILEDEVICE* d, FILEOPERATION* op) {
    FILESYSHANDLE* h = op->file;
    FILESYSHANDLE* owner = h->owner;
    QuibFile::DeviceDriver* pdrv = owner != h ? owner->driver : nullptr;
    int32_t phandle = owner != h ? owner->driverHandle : -1;
    owner->position = h->driver->Seek(h->driverHandle, op->position, 0, pdrv, phandle);
    uint64_t piece = op->size;
    uint64_t largest = NonNegative(gpFileSysInfo->opts.largestread);
    if (op->kind == ReadLargeOperation && largest != 0 && piece > largest) piece = largest;
    uint32_t optimal = h->driver->GetOptimalReadSize();
    if (optimal != 0 && optimal < piece) piece = optimal;
    if (piece > 0xFFFFFFFFu) piece = 0xFFFFFFFFu;
    uint32_t got = h->driver->Read(h->driverHandle, op->buffer, static_cast<uint32_t>(piece), pdrv, phandle);
    if (got > piece) got = static_cast<uint32_t>(piece);  // a driver never delivers more than asked
    op->position += got;
    op->buffer += got;
    op->transferred += got;
    op->size -= got;
    owner->position = op->position;
    d->mutex.Lock();
    bool again = op->size > 0 && got == piece && !op->cancelled;
    // The worker takes the next piece from the queue before it waits again: no wake is needed.
    if (again) Enqueue(d, op); else op->status = FILESYS_DONE;
    d->mutex.Unlock();
    return again;
}

bool Exec(FILEDEVICE* d, FILEOPERATION* op) {
    switch (op->kind) {
        case OpenOperation: ExecOpen(op); return false;
        case CloseOperation: {
            FILESYSHANDLE* h = op->file;
            h->driver->Close(h->driverHandle);
            FreeHandle(h);
            op->file = nullptr;
            op->status = FILESYS_DONE;
            return false;
        }
        default: return ExecRead(d, op);
    }
}

int ThreadProc(void* argument) {
    auto* d = static_cast<FILEDEVICE*>(argument);
    SIGNAL_set(&d->done);
    for (;;) {
        d->mutex.Lock();
        if (d->quit) {
            d->mutex.Unlock();
            break;
        }
        FILEOPERATION* op = d->pending.popFront();
        d->executing = op;
        d->mutex.Unlock();
        if (op == nullptr) {
            SIGNAL_wait(&d->work);
            continue;
        }
        bool again = false;
        if (!op->cancelled) again = Exec(d, op);
        d->mutex.Lock();
        d->executing = nullptr;
        if (again) {
            d->mutex.Unlock();
            continue;
        }
        d->completed.pushFront(op);
        FILESYSCALLBACK cb = op->callback;
        int32_t id = op->id;
        int32_t result = op->cancelled ? int32_t{FILESYS_CANCELLED} : int32_t{op->status};
        void* user = op->user;
        d->mutex.Unlock();
        cb(id, result, user);
        SIGNAL_set(&d->done);
    }
    return 0;
}

// Takes a record, starts the device and prepares the common fields; null when none is free.
FILEOPERATION* NewOp(int32_t device, uint8_t kind, int32_t priority, void* user) {
    FILESYSINFO* fs = gpFileSysInfo;
    FILEDEVICE* d = DeviceByIndex(device);
    if (d == nullptr || d->driver == nullptr) return nullptr;
    fs->opMutex.Lock();
    FILEOPERATION* op = fs->opFree.popFront();
    fs->opMutex.Unlock();
    if (op == nullptr) return nullptr;
    FILEDEVICE* runner = GetDevice(device, true);
    if (!StartDevice(d) || (runner != d && !StartDevice(runner))) {
        FreeOp(op);
        return nullptr;
    }
    std::memset(op, 0, sizeof *op);
    op->kind = kind;
    op->priority = static_cast<uint8_t>(priority < 0 ? 0 : priority > 255 ? 255 : priority);
    op->user = user;
    op->callback = DefaultCallback;
    op->id = GetNextOpId(device);
    return op;
}

std::atomic<FILESYS_QueuedHook> sQueuedHook{nullptr};

// Queues the operation with its completion (the default one when `callback` is null) already in place.
int32_t Queue(FILEOPERATION* op, FILESYSCALLBACK callback) {
    if (callback != nullptr) op->callback = callback;
    FILEDEVICE* d = GetDevice(op->id, true);
    int32_t id = op->id;
    d->mutex.Lock();
    Enqueue(d, op);
    d->mutex.Unlock();
    // An operation queued by the worker itself (a completion chaining the next read) is found before the
    // worker waits again, so only other threads wake it.
    if (!THREAD_iscurrent(&d->thread)) SIGNAL_set(&d->work);
    if (FILESYS_QueuedHook hook = sQueuedHook.load()) hook(id);
    return id;
}

bool ValidFile(const FILESYSHANDLE* file) {
    FILESYSINFO* fs = gpFileSysInfo;
    if (fs == nullptr || file == nullptr) return false;
    const FILESYSHANDLE* first = fs->handles;
    const FILESYSHANDLE* last = fs->handles + fs->opts.handles;
    return file >= first && file < last && file->driver != nullptr;
}

}  // namespace

int32_t FILESYS_open(const char* name, uint32_t flags, int32_t priority, void* user, FILESYSCALLBACK callback) {
    if (gpFileSysInfo == nullptr || name == nullptr) return 0;
    int32_t device = FILE_nametodevice(name);
    if (device < 0) {
        Diag_Printf("filesys: no device for %s", name);
        return 0;
    }
    size_t len = std::strlen(name);
    char* copy = static_cast<char*>(
        FILEI_alloc(static_cast<uint32_t>(len + 1), 0, true, name, "filesys.cpp", __LINE__));
    if (copy == nullptr) return 0;
    std::memcpy(copy, name, len + 1);
    FILEOPERATION* op = NewOp(device, OpenOperation, priority, user);
    if (op == nullptr) {
        FILEI_free(copy);
        return 0;
    }
    op->file = nullptr;
    op->name = copy;
    op->flags = flags;
    return Queue(op, callback);
}

int32_t FILESYS_close(FILESYSHANDLE* file, int32_t priority, void* user, FILESYSCALLBACK callback) {
    if (!ValidFile(file)) return 0;
    FILEOPERATION* op = NewOp(file->device->index, CloseOperation, priority, user);
    if (op == nullptr) return 0;
    op->file = file;
    return Queue(op, callback);
}

int32_t FILESYS_readlarge(FILESYSHANDLE* file, uint64_t position, void* buffer, uint64_t size,
                          int32_t priority, void* user) {
    if (!ValidFile(file) || (buffer == nullptr && size != 0)) return 0;
    FILEOPERATION* op = NewOp(file->device->index, ReadLargeOperation, priority, user);
    if (op == nullptr) return 0;
    op->file = file;
    op->position = position;
    op->buffer = static_cast<uint8_t*>(buffer);
    op->size = size;
    return Queue(op, nullptr);
}

int32_t FILESYS_read(FILESYSHANDLE* file, uint32_t position, void* buffer, uint32_t size, int32_t priority,
                     void* user, FILESYSCALLBACK callback) {
    if (!ValidFile(file) || (buffer == nullptr && size != 0)) return 0;
    FILEOPERATION* op = NewOp(file->device->index, ReadOperation, priority, user);
    if (op == nullptr) return 0;
    op->file = file;
    op->position = position;
    op->buffer = static_cast<uint8_t*>(buffer);
    op->size = size;
    return Queue(op, callback);
}

int32_t FILESYS_opstatus(int32_t op) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (d == nullptr || !d->started || op == 0) return FILESYS_NOSUCHOP;
    d->mutex.Lock();
    FILEOPERATION* r;
    Where w = Locate(d, op, &r);
    int32_t s = FILESYS_NOSUCHOP;
    if (w == Where::Pending || w == Where::Executing) s = FILESYS_PENDING;
    if (w == Where::Completed) s = r->cancelled ? int32_t{FILESYS_CANCELLED} : int32_t{r->status};
    d->mutex.Unlock();
    return s;
}

int32_t FILESYS_waitop(int32_t op) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (op == 0 || d == nullptr || !d->started) return FILESYS_NOSUCHOP;
    bool onMain = THREAD_iscurrent(nullptr) != 0;
    if (!onMain && d->shared == false && THREAD_iscurrent(&d->thread)) {
        // The worker cannot wait for its own queue.
        return FILESYS_opstatus(op);
    }
    // The main thread sleeps its millisecond before the first check too: whether the worker has already
    // finished when the main thread first looks is a race between host threads, and a wait that sometimes
    // slept and sometimes did not would make a headless run's virtual time differ between runs.
    // (An operation that is not there is answered at once.)
    if (FILESYS_opstatus(op) == FILESYS_NOSUCHOP) return FILESYS_NOSUCHOP;
    if (onMain) {
        SYNCTASK_run();
        THREAD_yield(1);
    }
    for (;;) {
        int32_t s = FILESYS_opstatus(op);
        if (s != FILESYS_PENDING) {
            // Another thread may be waiting on the same "done" signal: pass the wake on.
            if (!onMain) SIGNAL_set(&d->done);
            return s;
        }
        if (onMain) {
            SYNCTASK_run();
            THREAD_yield(1);
        } else {
            SIGNAL_wait(&d->done);
        }
    }
}

void FILESYS_callbackop(int32_t op, FILESYSCALLBACK callback) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (d == nullptr || !d->started) return;
    if (callback == nullptr) callback = DefaultCallback;
    d->mutex.Lock();
    FILEOPERATION* r;
    Where w = Locate(d, op, &r);
    if (w == Where::Pending || w == Where::Executing) {
        r->callback = callback;
        d->mutex.Unlock();
        return;
    }
    if (w != Where::Completed) {
        d->mutex.Unlock();
        return;
    }
    int32_t result = r->cancelled ? int32_t{FILESYS_CANCELLED} : int32_t{r->status};
    void* user = r->user;
    d->mutex.Unlock();
    callback(op, result, user);
}

void FILESYS_priorityop(int32_t op, int32_t priority) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (d == nullptr || !d->started) return;
    d->mutex.Lock();
    FILEOPERATION* r;
    if (Locate(d, op, &r) == Where::Pending) {
        d->pending.remove(r);
        r->priority = static_cast<uint8_t>(priority < 0 ? 0 : priority > 255 ? 255 : priority);
        Enqueue(d, r);
    }
    d->mutex.Unlock();
}

void FILESYS_cancelop(int32_t op) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (d == nullptr || !d->started) return;
    d->mutex.Lock();
    FILEOPERATION* r;
    Where w = Locate(d, op, &r);
    if ((w != Where::Pending && w != Where::Executing) || r->kind == CloseOperation) {
        d->mutex.Unlock();
        return;
    }
    r->cancelled = 1;
    if (w != Where::Pending) {
        d->mutex.Unlock();
        return;
    }
    d->pending.remove(r);
    d->completed.pushFront(r);
    FILESYSCALLBACK cb = r->callback;
    void* user = r->user;
    // The callback runs without the device mutex, so it may take locks of its own that other threads
    // hold while they queue operations.
    d->mutex.Unlock();
    cb(op, FILESYS_CANCELLED, user);
    SIGNAL_set(&d->done);
}

int64_t FILESYS_completeop64(int32_t op) {
    FILEDEVICE* d = gpFileSysInfo ? GetDevice(op, true) : nullptr;
    if (d == nullptr || !d->started) return 0;
    d->mutex.Lock();
    FILEOPERATION* r;
    if (Locate(d, op, &r) != Where::Completed) {
        d->mutex.Unlock();
        return 0;
    }
    d->completed.remove(r);
    d->mutex.Unlock();
    int64_t result = 0;
    switch (r->kind) {
        case OpenOperation:
            if (r->file != nullptr && r->cancelled) {
                r->file->driver->Close(r->file->driverHandle);
                FreeHandle(r->file);
            } else if (r->file != nullptr) {
                result = static_cast<int64_t>(reinterpret_cast<uintptr_t>(r->file));
            }
            break;
        case CloseOperation: result = 1; break;
        default: result = static_cast<int64_t>(r->transferred); break;
    }
    FreeOp(r);
    return result;
}

FILESYS_QueuedHook FILESYS_SetQueuedHook(FILESYS_QueuedHook hook) { return sQueuedHook.exchange(hook); }

// ---- Devices and names -------------------------------------------------------------------------------------

int32_t QuibFile::AddDevice(DeviceDriver* driver, uint32_t flags) {
    FILESYSINFO* fs = gpFileSysInfo;
    if (fs == nullptr || driver == nullptr) return -1;
    FILEDEVICE* d = fs->deviceFree.popFront();
    if (d == nullptr) {
        Diag_Printf("filesys: no device record free for %s", driver->GetName());
        return -1;
    }
    d->driver = driver;
    d->shared = (flags & 1) != 0;
    d->started = false;
    d->executing = nullptr;
    fs->deviceActive.pushBack(d);
    return d->index;
}

void QuibFile::RemoveDevice(int32_t index) {
    FILESYSINFO* fs = gpFileSysInfo;
    FILEDEVICE* d = DeviceByIndex(index);
    if (d == nullptr || !fs->deviceActive.remove(d)) return;
    if (d->started && !d->shared) {
        d->mutex.Lock();
        d->quit = true;
        d->mutex.Unlock();
        SIGNAL_set(&d->work);
        THREAD_waitexit(&d->thread, 0);
        SIGNAL_destroy(&d->work);
        SIGNAL_destroy(&d->done);
        FILEI_free(d->stack);
        d->stack = nullptr;
        d->mutex.Destroy();
    }
    if (d->started) d->driver->Restore();
    d->started = false;
    d->driver = nullptr;
    d->pending = {};
    d->completed = {};
    d->executing = nullptr;
    fs->deviceFree.pushBack(d);
}

int32_t FILE_nametodevice(const char* name) {
    FILESYSINFO* fs = gpFileSysInfo;
    if (fs == nullptr || name == nullptr) return -1;
    const char* colon = std::strchr(name, ':');
    if (colon != nullptr) {
        size_t n = static_cast<size_t>(colon - name) + 1;
        for (FILEDEVICE* d = fs->deviceActive.head; d; d = d->next) {
            const char* dn = d->driver->GetName();
            if (std::strlen(dn) == n && EqualNoCase(dn, name, n)) return d->index;
        }
        return -1;
    }
    if (name[0] == '/' || name[0] == '\\') {
        if (fs->searchPathCount == 0 || std::strchr(fs->searchPath[0], ':') == nullptr) return 0;
        return FILE_nametodevice(fs->searchPath[0]);
    }
    return 0;
}

void QuibFile::SetSearchPath(const char* text) {
    FILESYSINFO* fs = gpFileSysInfo;
    if (fs == nullptr || text == nullptr) return;
    uint32_t cap = NonNegative(fs->opts.searchpathtext);
    fs->searchPathCount = 0;
    if (cap == 0) return;
    size_t len = std::strlen(text);
    if (len >= cap) {
        Diag_Printf("filesys: search path of %zu characters cut to %u", len, cap - 1);
        len = cap - 1;
    }
    std::memcpy(fs->searchText, text, len);
    fs->searchText[len] = 0;
    char* p = fs->searchText;
    for (;;) {
        char* end = std::strchr(p, ';');
        if (end != nullptr) *end = 0;
        size_t n = std::strlen(p);
        if (n > 0 && (p[n - 1] == '/' || p[n - 1] == '\\')) p[n - 1] = 0;
        if (fs->searchPathCount >= fs->opts.searchpaths) {
            Diag_Printf("filesys: search path holds more than %d entries; \"%s\" dropped", fs->opts.searchpaths, p);
            break;
        }
        fs->searchPath[fs->searchPathCount++] = p;
        if (end == nullptr) break;
        p = end + 1;
    }
}

uint32_t QuibFile::GetInfoFastByHandle(FILESYSHANDLE* file, uint64_t* location, uint64_t* size) {
    if (!ValidFile(file)) return 0;
    if (location != nullptr) *location = file->driver->QueryLocation(file->driverHandle);
    if (size != nullptr) *size = file->size;
    return static_cast<uint32_t>(file->size);
}

// ---- Life cycle --------------------------------------------------------------------------------------------

bool bIsFileSysInitialized = false;

namespace {
void* pDeviceMem = nullptr;

struct Layout {
    uint32_t devices, searchPath, handles, ops, text, total;
};

Layout ComputeLayout(const FILESYSOPTS& o) {
    Layout l{};
    uint32_t at = AlignUp(sizeof(FILESYSINFO));
    l.devices = at;
    at = AlignUp(at + NonNegative(o.devices) * static_cast<uint32_t>(sizeof(FILEDEVICE)));
    l.searchPath = at;
    at = AlignUp(at + NonNegative(o.searchpaths) * static_cast<uint32_t>(sizeof(char*)));
    l.handles = at;
    at = AlignUp(at + NonNegative(o.handles) * static_cast<uint32_t>(sizeof(FILESYSHANDLE)));
    l.ops = at;
    at = AlignUp(at + NonNegative(o.operations) * static_cast<uint32_t>(sizeof(FILEOPERATION)));
    l.text = at;
    at = AlignUp(at + NonNegative(o.searchpathtext));
    l.total = at + kBlockAlign;  // room to align the block itself
    return l;
}
}  // namespace

uint32_t FILE_overhead() { return ComputeLayout(gFileSysOpts).total; }

bool FILE_init(void* memory, uint32_t size) {
    if (bIsFileSysInitialized) return true;
    const FILESYSOPTS opts = gFileSysOpts;
    if (opts.devices < 2 || opts.operations < 1 || opts.handles < 1 || opts.searchpaths < 1) {
        Diag_Printf("filesys: options refused (devices %d, operations %d, handles %d, search paths %d)",
                    opts.devices, opts.operations, opts.handles, opts.searchpaths);
        return false;
    }
    Layout l = ComputeLayout(opts);
    void* own = nullptr;
    if (memory == nullptr) {
        memory = own = FILEI_alloc(l.total, static_cast<int32_t>(kBlockAlign), false, "File System",
                                   "filesys.cpp", __LINE__);
        size = l.total;
        if (memory == nullptr) {
            Diag_Printf("filesys: no memory for the file-system block (%u bytes)", l.total);
            return false;
        }
    }
    if (size < l.total) {
        Diag_Printf("filesys: block of %u bytes is below the %u needed", size, l.total);
        return false;
    }
    std::memset(memory, 0, size);
    pDeviceMem = own;
    auto base = reinterpret_cast<uintptr_t>(memory);
    auto* p = reinterpret_cast<uint8_t*>((base + kBlockAlign - 1) & ~static_cast<uintptr_t>(kBlockAlign - 1));
    FILESYSINFO* fs = new (p) FILESYSINFO();
    fs->opts = opts;
    fs->ownMemory = own;
    fs->devices = reinterpret_cast<FILEDEVICE*>(p + l.devices);
    fs->searchPath = reinterpret_cast<char**>(p + l.searchPath);
    fs->handles = reinterpret_cast<FILESYSHANDLE*>(p + l.handles);
    fs->ops = reinterpret_cast<FILEOPERATION*>(p + l.ops);
    fs->searchText = reinterpret_cast<char*>(p + l.text);
    fs->opMutex.Create();
    fs->handleMutex.Create();
    fs->serialMutex.Create();
    fs->serial = 1;
    for (int32_t i = 0; i < opts.operations; ++i) fs->opFree.pushBack(&fs->ops[i]);
    for (int32_t i = 0; i < opts.handles; ++i) fs->handleFree.pushBack(&fs->handles[i]);
    for (int32_t i = 0; i < opts.devices; ++i) {
        FILEDEVICE* d = new (&fs->devices[i]) FILEDEVICE();
        d->index = i;
        fs->deviceFree.pushBack(d);
    }
    gpFileSysInfo = fs;
    QuibFile::AddDevice(&nulldrv, 0);
    QuibFile::AddDevice(&libdevice, 0);
    QuibFile::SetSearchPath("dvd:");
    StartDevice(DeviceByIndex(FILE_nametodevice(fs->searchPath[0])));
    SYSTEM_addexit(FILE_restore);
    bIsFileSysInitialized = true;
    return true;
}

void FILE_restore() {
    FILESYSINFO* fs = gpFileSysInfo;
    if (fs == nullptr) return;
    while (fs->deviceActive.head != nullptr) QuibFile::RemoveDevice(fs->deviceActive.head->index);
    gpFileSysInfo = nullptr;
    fs->~FILESYSINFO();
    if (pDeviceMem != nullptr) FILEI_free(pDeviceMem);
    pDeviceMem = nullptr;
    bIsFileSysInitialized = false;
}
