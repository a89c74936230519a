// The disc library: files of the disc by path or entry number, prioritised reads that complete
// asynchronously, the drive's state, the disc identifier and disc changes.
//
// On the host the disc is a folder (the "disc root", chosen by the launcher). Its files and folders are
// numbered once when the root is set; paths match without regard to case, with '/' or '\\' between
// names and an optional leading separator. Reads are served one at a time by a host thread (the drive),
// best priority first, and each completes by calling its callback with the interrupt lock held, as an
// interrupt handler would. The drive keeps the console's transfer rules: the destination address is a
// multiple of 32, the length a multiple of 32 and the disc offset a multiple of 4. A read that runs past
// the end of its file is filled with zeros and delivers its whole length.
//
// Records (DVDFileInfo, DVDCommandBlock, DVDDiskID) are owned by the caller and must stay in place until
// their command completes.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/os/OS.h"

// ---- Drive and command states -----------------------------------------------------------------------------

// What DVDGetDriveStatus reports; a command block's state uses the same numbers.
enum : int32_t {
    DVD_STATE_FATAL_ERROR = -1,  // the disc cannot be read at all
    DVD_STATE_END = 0,           // ready (drive idle; a block: its command has completed)
    DVD_STATE_BUSY = 1,          // a command is being carried out
    DVD_STATE_WAITING = 2,       // a command is queued behind others
    DVD_STATE_COVER_CLOSED = 3,
    DVD_STATE_NO_DISK = 4,
    DVD_STATE_COVER_OPEN = 5,
    DVD_STATE_WRONG_DISK = 6,
    DVD_STATE_MOTOR_STOPPED = 7,
    DVD_STATE_PAUSING = 8,
    DVD_STATE_IGNORED = 9,
    DVD_STATE_CANCELED = 10,
    DVD_STATE_RETRY = 11,
};

// Results handed to callbacks (a read's success is the number of bytes it delivered, 0 or more).
enum : int32_t {
    DVD_RESULT_GOOD = 0,
    DVD_RESULT_FATAL_ERROR = -1,
    DVD_RESULT_IGNORED = -2,
    DVD_RESULT_CANCELED = -3,
};

// Read priorities: smaller values are served first.
enum : int32_t {
    DVD_PRIO_HIGHEST = 0,
    DVD_PRIO_HIGH = 1,
    DVD_PRIO_MEDIUM = 2,  // the default of DVDRead and DVDReadAsync
    DVD_PRIO_LOW = 3,
};

// ---- Records ----------------------------------------------------------------------------------------------

// The identifier of a disc: the first 32 bytes of its header.
struct DVDDiskID {
    char gameName[4];
    char company[2];
    uint8_t diskNumber;  // 0 for the first disc of a set, 1 for the second
    uint8_t gameVersion;
    uint8_t streaming;
    uint8_t streamingBufSize;
    uint8_t padding[22];
};
static_assert(sizeof(DVDDiskID) == 32);

struct DVDCommandBlock;
struct DVDFileInfo;

// Completion of a command block: the result and the block.
using DVDCBCallback = void (*)(int32_t result, DVDCommandBlock* block);
// Completion of a file read: the result (bytes delivered, or a negative DVD_RESULT_*) and the file.
using DVDCallback = void (*)(int32_t result, DVDFileInfo* fileInfo);

enum : uint32_t {
    DVD_COMMAND_NONE = 0,
    DVD_COMMAND_READ = 1,
    DVD_COMMAND_CHANGE_DISK = 2,
};

// One command for the drive. The library fills it; callers read `state` and `transferredSize`.
struct DVDCommandBlock {
    DVDCommandBlock* next;  // kept as data: the drive's queue lives inside the library
    DVDCommandBlock* prev;
    uint32_t command;  // DVD_COMMAND_*
    int32_t state;     // DVD_STATE_END, BUSY, WAITING, FATAL_ERROR or CANCELED
    uint32_t offset;   // byte offset in the file
    uint32_t length;   // bytes asked for
    void* addr;        // destination
    uint32_t currTransferSize;
    uint32_t transferredSize;  // bytes delivered once complete
    DVDDiskID* id;             // the disc asked for by a change
    DVDCBCallback callback;
    void* userData;
};

// An open file of the disc. The block comes first, so a file record can stand where a block is asked for.
struct DVDFileInfo {
    DVDCommandBlock cb;
    uint32_t startAddr;  // where the file lies on the disc (informational on the host)
    uint32_t length;     // the file's size in bytes
    DVDCallback callback;
    int32_t entrynum;  // host: the file's entry number, -1 once closed
};

// ---- Files ------------------------------------------------------------------------------------------------

// The entry number of a file or folder, -1 (with a diagnostic) when the disc holds no such path.
int32_t DVDConvertPathToEntrynum(const char* path);
// Opens a file by path or by entry number; false (with a diagnostic) for a missing path, a folder or a bad
// entry number.
BOOL DVDOpen(const char* path, DVDFileInfo* fileInfo);
BOOL DVDFastOpen(int32_t entrynum, DVDFileInfo* fileInfo);
// Closes the file. Refused (false, with a diagnostic) while a read of this record is queued or running.
BOOL DVDClose(DVDFileInfo* fileInfo);

// Queues a read of `length` bytes at `offset` of the file into `addr`. The callback (may be null) runs on
// the drive's thread with the interrupt lock held once the read completes. A read that breaks the transfer
// rules is reported and completes with DVD_RESULT_FATAL_ERROR. Returns false, with a diagnostic and
// without a callback, only when the record cannot take a command (null, not open, or busy).
BOOL DVDReadAsyncPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, DVDCallback callback,
                      int32_t prio);
// The same, waiting for completion (a platform wait). Returns the bytes delivered or a negative result.
int32_t DVDReadPrio(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset, int32_t prio);
inline BOOL DVDReadAsync(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset,
                         DVDCallback callback) {
    return DVDReadAsyncPrio(fileInfo, addr, length, offset, callback, DVD_PRIO_MEDIUM);
}
inline int32_t DVDRead(DVDFileInfo* fileInfo, void* addr, int32_t length, int32_t offset) {
    return DVDReadPrio(fileInfo, addr, length, offset, DVD_PRIO_MEDIUM);
}

// A block's or a file record's command state (DVD_STATE_*).
int32_t DVDGetCommandBlockStatus(const DVDCommandBlock* block);
inline int32_t DVDGetFileInfoStatus(const DVDFileInfo* fileInfo) {
    return DVDGetCommandBlockStatus(&fileInfo->cb);
}

// ---- Drive, disc identifier, disc change ------------------------------------------------------------------

// The drive's state: DVD_STATE_BUSY while commands are queued or running, DVD_STATE_END when idle, or the
// state a test or the host has set (cover open, no disc, wrong disc, retry, fatal error, ...).
int32_t DVDGetDriveStatus();

// With it on, a fatal drive error is announced by the platform itself: when the drive turns fatal (or this
// turns it on while the drive is fatal) a diagnostic line is written, the platform's error screen shows
// (VIHost_ShowSystemScreen) and the system halts (OSHostHaltSystem). Returns the previous setting.
BOOL DVDSetAutoFatalMessaging(BOOL enable);

// The identifier of the disc in the drive.
DVDDiskID* DVDGetCurrentDiskID();
// Queues a change to the disc `id` names; the callback (may be null) runs when the drive has the new disc,
// after which DVDGetCurrentDiskID reports it. Queued at the highest priority.
BOOL DVDChangeDiskAsync(DVDCommandBlock* block, DVDDiskID* id, DVDCBCallback callback);

// ---- Host: the disc root ----------------------------------------------------------------------------------

// Makes `folder` the disc root and numbers its entries (entry 0 is the root; the others follow in the
// order of their paths compared without case, so numbers are stable for a run). Refused, with a
// diagnostic that says why, when the folder is missing, is not a folder or cannot be read, or while the
// drive has commands. Two names that differ only in case: the first one in byte order is kept and the
// other reported.
bool DVDHostSetRoot(const char* folder);
// The current root ("" before one is set) and its number of entries (files and folders, root included).
const char* DVDHostGetRoot();
int32_t DVDHostEntryCount();
// Sets the identifier of the disc in the drive (the launcher's and tests' choice; a built-in one before).
void DVDHostSetDiskID(const DVDDiskID* id);

// ---- Host: test control -----------------------------------------------------------------------------------

// Forces the drive state that DVDGetDriveStatus reports until cleared. While it is one in which the disc
// cannot be read (no disc, cover open, wrong disc, motor stopped, retry) the drive starts no read; queued
// reads wait and go on once it is cleared. While it is DVD_STATE_FATAL_ERROR every read fails.
void DVDHostSetDriveStatus(int32_t state);
void DVDHostClearDriveStatus();

// A drive fault on a timetable, for headless runs: from field boundary `from` (Clock_RetraceCount) until
// `to` the drive is forced into `state` as DVDHostSetDriveStatus does. Both changes take effect at the
// first DVDGetDriveStatus call at or after their boundary, so the game sees the fault where it looks for
// one. Entries add up; DVDHostReset drops them. Refused (false, with a diagnostic) when `to` <= `from`.
bool DVDHostScheduleDriveStatus(uint32_t from, uint32_t to, int32_t state);

// After `skip` more reads succeed, the next `count` reads fail with `result` (a negative DVD_RESULT_*).
// The failed reads deliver no data. A later call replaces an earlier one.
void DVDHostInjectReadErrors(uint32_t skip, uint32_t count, int32_t result = DVD_RESULT_FATAL_ERROR);

// Each command takes this many virtual ticks on the drive before it completes (0: none).
void DVDHostSetLatency(OSTime ticks);

// Holding the drive: while held it starts no command, so reads queue up (and DVDGetDriveStatus reports
// busy). DVDHostStepDrive then lets the best queued command run (without latency) and returns once its
// callback has returned; false when no command could start. Releasing the hold lets the rest run. A
// synchronous read on a held drive would wait for ever: hold the drive only around asynchronous reads.
void DVDHostHoldDrive(bool hold);
bool DVDHostStepDrive();
// Commands queued or running.
int32_t DVDHostPendingCount();

// One transfer as the drive carried it out, in order of completion.
struct DVDHostTransfer {
    uint32_t command;  // DVD_COMMAND_READ or DVD_COMMAND_CHANGE_DISK
    int32_t entrynum;  // -1 for a disc change
    uint32_t offset;
    uint32_t length;
    const void* addr;
    int32_t prio;
    int32_t result;
};
void DVDHostRecordTransfers(bool on);
std::vector<DVDHostTransfer> DVDHostTakeTransfers();

// Puts the drive back to its starting state for a test: waits for a running command, drops queued ones
// without callbacks (reporting them), clears every injection, the hold, the latency and the record, and
// restores the built-in disc identifier and fatal-message setting. The root stays.
void DVDHostReset();
// The number of times the platform announced a fatal drive error (tests).
uint32_t DVDHostFatalMessageCount();
