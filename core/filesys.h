// The core file library: file devices served by drivers, each with a worker thread that runs queued
// file operations in priority order. A caller gets an operation id at once (serial << 8 | device
// index) and later asks for the status, waits, installs a completion callback, changes the priority,
// cancels, or collects the result.
#pragma once

#include <cstdint>

#include "core/filesysopts.h"
#include "core/threads.h"

struct FILEDEVICE;
struct FILESYSHANDLE;

namespace QuibFile {

// The work behind a device: every call runs on the device's worker thread.
class DeviceDriver {
public:
    explicit DeviceDriver(const char* name);
    virtual ~DeviceDriver() = default;
    virtual bool Init() { return true; }
    virtual void Restore() {}
    // Returns the driver's file handle, -1 on failure. `parent` may name an open file that owns the
    // position of the new one.
    virtual int32_t Open(const char* name, uint32_t flags, FILESYSHANDLE** parent) = 0;
    virtual void Close(int32_t handle) = 0;
    virtual uint32_t Read(int32_t handle, void* buffer, uint32_t size, DeviceDriver* parentDriver,
                          int32_t parentHandle) = 0;
    virtual uint32_t Write(int32_t, const void*, uint32_t, DeviceDriver*, int32_t) { return 0; }
    virtual uint64_t Seek(int32_t handle, uint64_t position, int32_t origin, DeviceDriver* parentDriver,
                          int32_t parentHandle) = 0;
    virtual uint64_t Getsize(int32_t handle) = 0;
    virtual uint64_t QueryLocation(int32_t) { return 0; }
    virtual bool Remove(const char*) { return false; }
    virtual uint64_t Getspace() { return 0; }
    virtual const char* GetName() { return mName; }
    virtual uint32_t GetOptimalReadSize() { return 0; }

protected:
    char mName[16];
};

// Adds a device served by `driver` (flags bit 0: run on device 0's thread). Returns its index, -1
// when every device record is taken.
int32_t AddDevice(DeviceDriver* driver, uint32_t flags);
void RemoveDevice(int32_t index);
// Splits the text at ';' into the search path, dropping a trailing '/' or '\\' of each entry.
// Entries beyond the option's count are refused with a diagnostic.
void SetSearchPath(const char* text);
// The driver's location of the file and its size; returns the size's low word.
uint32_t GetInfoFastByHandle(FILESYSHANDLE* file, uint64_t* location, uint64_t* size);

}  // namespace QuibFile

// One open file.
struct FILESYSHANDLE {
    FILESYSHANDLE* next;   // free-list link
    FILESYSHANDLE* owner;  // the record that owns the position (itself or the driver's parent)
    int32_t driverHandle;
    FILEDEVICE* device;
    QuibFile::DeviceDriver* driver;
    uint64_t size;
    uint64_t position;
};

// Completion of an operation: (operation id, -1 if cancelled else the status, user value).
using FILESYSCALLBACK = void (*)(int32_t op, int32_t result, void* user);

// Operation status codes.
enum : int32_t {
    FILESYS_PENDING = 0,
    FILESYS_DONE = 1,
    FILESYS_CANCELLED = -1,
    FILESYS_OPENFAILED = -2,
    FILESYS_NOSUCHOP = -3,
};

// Open flag: only test whether the file exists; no open-file record is kept.
constexpr uint32_t kFileOpenTestOnly = 1u << 16;

extern bool bIsFileSysInitialized;

// Bytes of the file-system block for the current options.
uint32_t FILE_overhead();
// Sets the library up in `memory` (or memory of its own when null) and adds the null and disc
// devices (0 and 1). False when memory is missing or too small.
bool FILE_init(void* memory, uint32_t size);
void FILE_restore();
// The device index a name selects (see the source), -1 for an unknown device prefix.
int32_t FILE_nametodevice(const char* name);

// Each returns the new operation id, 0 when no operation record is free or the arguments are refused.
// A completion callback may be given with the operation, so that it is in place before the worker can
// finish the operation (it then always runs on the worker, never inside the queuing call);
// FILESYS_callbackop installs one later, and runs it at once if the operation has already finished.
int32_t FILESYS_open(const char* name, uint32_t flags, int32_t priority, void* user,
                     FILESYSCALLBACK callback = nullptr);
int32_t FILESYS_close(FILESYSHANDLE* file, int32_t priority, void* user, FILESYSCALLBACK callback = nullptr);
int32_t FILESYS_read(FILESYSHANDLE* file, uint32_t position, void* buffer, uint32_t size, int32_t priority,
                     void* user, FILESYSCALLBACK callback = nullptr);
int32_t FILESYS_readlarge(FILESYSHANDLE* file, uint64_t position, void* buffer, uint64_t size,
                          int32_t priority, void* user);

int32_t FILESYS_opstatus(int32_t op);
int32_t FILESYS_waitop(int32_t op);
void FILESYS_callbackop(int32_t op, FILESYSCALLBACK callback);
void FILESYS_priorityop(int32_t op, int32_t priority);
void FILESYS_cancelop(int32_t op);
// The result of a completed operation (the open file for an open, bytes for a read, 1 for a close);
// the record is freed. 0 for an operation that is not completed or does not exist.
int64_t FILESYS_completeop64(int32_t op);

// Called with each operation's id once it is queued, before the queuing call returns (null: nothing is
// called). Tests put a hook here that waits until the operation has finished, as a fast host read often
// has, to show what a caller does when it finds its operation already done. Returns the previous hook.
using FILESYS_QueuedHook = void (*)(int32_t op);
FILESYS_QueuedHook FILESYS_SetQueuedHook(FILESYS_QueuedHook hook);

// The file library's own memory (its block, worker stacks, the disc handles, the whole-file reader's
// records), from the allocator of the options in force: an alignment of 0 leaves the allocator's default,
// `top` takes the block from the top of the arena, and the description, file and line are carried as
// tags. Null (with a diagnostic) when the options name no allocator or it has no room.
void* FILEI_alloc(uint32_t size, int32_t alignment, bool top, const char* description, const char* file,
                  int32_t line);
// Gives a FILEI_alloc block back to the options' allocator; null does nothing.
void FILEI_free(void* block);
