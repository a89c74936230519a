#include "core/LLQuibFileIO.h"

#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UMemPool.h"
#include "core/RepErr.h"
#include "core/hlafile.h"
#include "core/printdrv.h"
#include "core/sfstring.h"
#include "core/syncfile.h"
#include "core/timerthread.h"
#include "platform/base/Diag.h"
#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"

FileHandleSlot fileHandleTable[kFileHandleCount];
char gRootDirectoryPath[256] = "";

namespace {

// Guards the slots' pending-read lists and the record pool, which the thread that starts a read and
// the disc worker (completions) both change. Held only around list and pool updates.
QuibSystem::Mutex sPendingMutex;

// Set on a thread while it runs a read's callback.
thread_local bool tInReadCallback = false;

// The pending-read records: a pool of 12 made by File_InitOnce from its own allocation record.
Allocator* pAOPAllocator = nullptr;
UMemPoolS* AOPPool = nullptr;

FilePendingRead* TakeRecord() {
    return AOPPool != nullptr ? static_cast<FilePendingRead*>(AllocPoolMem(AOPPool)) : nullptr;
}

void FreeSlot(FileHandleSlot& s) {
    s.index = -1;
    s.file = nullptr;
    s.state = 1;
    s.head = s.tail = nullptr;
    s.name[0] = 0;
}

bool SlotOpen(int32_t slot) {
    return slot >= 0 && slot < kFileHandleCount && fileHandleTable[slot].index == slot &&
           fileHandleTable[slot].file != nullptr;
}

int32_t OpenPath(const char* path) {
    int32_t slot = -1;
    for (int32_t i = 0; i < kFileHandleCount; ++i) {
        if (fileHandleTable[i].index == -1) {
            slot = i;
            break;
        }
    }
    if (slot < 0) {
        Diag_Printf("file: all %d slots are open; %s not opened", kFileHandleCount, path);
        return -1;
    }
    FileHandleSlot& s = fileHandleTable[slot];
    s.index = slot;  // taken while the open runs
    FILESYSHANDLE* f = FILESYS_opensync(path, 1, 0);
    if (f == nullptr) {
        Diag_Printf("file: %s does not open", path);
        s.index = -1;
        return -1;
    }
    s.file = f;
    s.state = 1;
    s.head = s.tail = nullptr;
    _sfstrcpy(__FILE__, __LINE__, s.name, path, sizeof s.name);
    return slot;
}

void* HeapAlloc(uint32_t size, uint32_t alignment) {
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair placement(QV::kTagPlacement, 1, &memoryClass);
    const QV::TagValuePair align(QV::kTagAlignment, static_cast<int32_t>(alignment), &placement);
    return gGolfAllocator.Alloc(size, align);
}

// The drive check off the main thread: waits until the drive can be read, without touching anything
// that belongs to the main thread.
void WaitForDriveOffMainThread() {
    for (;;) {
        int32_t s = DVDGetDriveStatus();
        if (s == DVD_STATE_FATAL_ERROR || s == DVD_STATE_END || s == DVD_STATE_BUSY || s == DVD_STATE_WAITING) return;
        THREAD_yield(100);
    }
}

}  // namespace

int File_InitOnce() {
    for (auto& s : fileHandleTable) {
        FreeSlot(s);
        s.state = -3;
    }
    THREAD_init();
    TIMER_init(100);
    PRINT_init();
    alignas(4) uint8_t record[56] = {};
    auto* opts = reinterpret_cast<FILESYSOPTS*>(record);
    opts->size = 56;
    FILE_getopts(opts);
    opts->allocator = &gFileAllocator;
    opts->handles = kFileHandleCount;
    FILE_setopts(opts);
    FILE_init(nullptr, 0);
    ASYNCFILE_init(64, 0);
    sPendingMutex.Create();
    pAOPAllocator = new (QV::golf) Allocator(0, kMemoryPoolPermanent, 1, 16);
    if (pAOPAllocator != nullptr)
        AOPPool = CreateMemPoolFunc(*pAOPAllocator, kFileAsyncReadCount,
                                    static_cast<int32_t>(sizeof(FilePendingRead)), 1, 16, __FILE__, __LINE__);
    if (AOPPool == nullptr) Diag_Printf("file: no memory for the pending-read records");
    SYNCTASK_add(GCFileSyncTask, 25, 0, nullptr);
    return 0;
}

void File_CloseOnce() {
    for (auto& s : fileHandleTable) FreeSlot(s);
    // The reader goes before the file system: its restore waits for pieces that the file system runs.
    ASYNCFILE_restore();
    FILE_restore();
    TIMER_restore();
    THREAD_restore();
    DeleteMemPool(AOPPool);
    AOPPool = nullptr;
    delete pAOPAllocator;
    pAOPAllocator = nullptr;
}

void File_Update() { SYNCTASK_run(); }

bool File_FormatFilename(int32_t, char* destination, const char* name, int32_t destinationSize) {
    if (name == nullptr || name[0] == 0 || destination == nullptr || destinationSize <= 0) return false;
    const char* colon = std::strchr(name, ':');
    const char* text = colon != nullptr ? colon + 1 : (name[0] == '/' || name[0] == '\\') ? name + 1 : name;
    char taken[128];
    _sfstrcpy(__FILE__, __LINE__, taken, text, sizeof taken);
    sfsnprintf(destination, static_cast<uint32_t>(destinationSize), "%s%s", gRootDirectoryPath, taken);
    return true;
}

int32_t File_Open(const char* name, uint8_t) {
    char path[kFileNameLength];
    if (!File_FormatFilename(0, path, name, sizeof path)) return -1;
    return OpenPath(path);
}

void File_PreOpen(const char* name) {
    char path[kFileNameLength];
    if (!File_FormatFilename(0, path, name, sizeof path)) return;
    for (auto& s : fileHandleTable)
        if (s.index != -1 && std::strcmp(s.name, path) == 0) return;
    OpenPath(path);
}

int32_t File_ReadAsync(int32_t slot, void* buffer, uint32_t size, uint32_t offset, FileReadCallback callback) {
    if (!SlotOpen(slot)) {
        Diag_Printf("file: asynchronous read on slot %d, which is not open", slot);
        return -1;
    }
    // The pending list stays locked until the record is on it: the completion, given with the read so
    // that it runs on the file library's worker however soon the read ends, looks the record up there.
    sPendingMutex.Lock();
    FilePendingRead* rec = TakeRecord();
    if (rec == nullptr) {
        sPendingMutex.Unlock();
        Diag_Printf("file: all %d asynchronous reads are in use", kFileAsyncReadCount);
        return -1;
    }
    int32_t id = ASYNCFILE_read(fileHandleTable[slot].file, offset, buffer, size, File_AsyncCallback);
    if (id == 0) {
        ReturnPoolMem(AOPPool, rec);
        sPendingMutex.Unlock();
        Diag_Printf("file: no request free for an asynchronous read on slot %d", slot);
        return -1;
    }
    rec->requestId = id;
    rec->callback = callback;
    rec->next = nullptr;
    FileHandleSlot& s = fileHandleTable[slot];
    if (s.tail) s.tail->next = rec; else s.head = rec;
    s.tail = rec;
    sPendingMutex.Unlock();
    // Virtual time (headless runs): the main thread lets the file worker and the drive carry the read, and
    // the reads its callback queues in turn, as far as they go before it goes on. The game thus finds a
    // read ended at a point fixed by its own steps (the call that queued it), never at whatever point the
    // worker happened to reach while the game ran on. (A read that needs the clock to move, on a stalled
    // drive, ends later, during a field change.) In real time the game goes on at once.
    if (!tInReadCallback && THREAD_iscurrent(nullptr)) Clock_Settle();
    return 0;
}

void File_AsyncCallback(int32_t requestId) {
    FilePendingRead* found = nullptr;
    sPendingMutex.Lock();
    for (auto& s : fileHandleTable) {
        FilePendingRead* prev = nullptr;
        for (FilePendingRead* p = s.head; p; prev = p, p = p->next) {
            if (p->requestId != requestId) continue;
            if (prev) prev->next = p->next; else s.head = p->next;
            if (s.tail == p) s.tail = prev;
            found = p;
            break;
        }
        if (found) break;
    }
    sPendingMutex.Unlock();
    uint32_t bytes = 0;
    int32_t result = ASYNCFILE_release(requestId, nullptr, &bytes);
    if (found != nullptr) {
        const bool outer = !tInReadCallback;
        tInReadCallback = true;
        if (found->callback != nullptr) found->callback(bytes, result == 1 ? 0 : 1);
        if (outer) tInReadCallback = false;
        sPendingMutex.Lock();
        ReturnPoolMem(AOPPool, found);
        sPendingMutex.Unlock();
    }
    if (THREAD_iscurrent(nullptr)) {
        RepErr_ValidateDriveStatus();
    } else {
        WaitForDriveOffMainThread();
    }
}

void* File_ReadFileToHeap(const char* name, uint32_t* size, uint32_t alignment, uint8_t) {
    return File_ReadFileToHeap_Private(name, size, alignment);
}

void* File_ReadFileToHeap_Private(const char* name, uint32_t* size, uint32_t alignment) {
    if (size != nullptr) *size = 0;
    int32_t slot = File_Open(name, 0);
    if (slot < 0) return nullptr;
    FileHandleSlot& s = fileHandleTable[slot];
    uint32_t length = File_GetLength(slot);
    void* block = HeapAlloc(length, alignment);
    if (block == nullptr) {
        Diag_Printf("file: no memory for the %u bytes of %s", length, s.name);
    } else {
        int32_t got = FILESYS_readsync(s.file, 0, block, static_cast<int32_t>(length), 100);
        if (static_cast<uint32_t>(got) != length) Diag_Printf("file: %s gave %d of %u bytes", s.name, got, length);
        if (size != nullptr) *size = length;
    }
    FILESYS_closesync(s.file, 100);
    FreeSlot(s);
    return block;
}

uint32_t File_GetLength(int32_t slot) {
    if (!SlotOpen(slot)) return 0;
    return static_cast<uint32_t>(fileHandleTable[slot].file->size);
}

bool File_Close(int32_t slot) {
    if (!SlotOpen(slot)) return false;
    const bool closed = FILESYS_closesync(fileHandleTable[slot].file, 100);
    if (!closed) Diag_Printf("file: slot %d (%s) could not be closed; the slot is freed", slot, fileHandleTable[slot].name);
    FreeSlot(fileHandleTable[slot]);
    return closed;
}

void GCFileSyncTask(void*, int) { RepErr_ValidateDriveStatus(); }
