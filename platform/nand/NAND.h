// The console's internal storage on the host.
//
// A host folder stands for the game's data directory. The console's rules are kept: names of at most
// 12 characters without '/', sizes counted in 16 KiB blocks, a quota of blocks and of files. A file
// opened for writing is written into a copy held by the library; the close commits the copy through a
// temporary file, fsync, rename and an fsync of the folder, so a file is always either the old one or
// the new one, whole. Temporary files left by a crash are removed by NANDInit.
//
// Asynchronous calls queue their work to one storage thread, which runs it and then calls the
// completion callback (with the interrupt lock held). Synchronous calls run on the caller's thread.
// Tests inject faults through the host functions at the end.
#pragma once

#include <cstdint>
#include <string>

enum : int32_t {
    NAND_RESULT_OK = 0,
    NAND_RESULT_ACCESS = -1,        // the file is not accessible in this way
    NAND_RESULT_ALLOC_FAILED = -2,  // no room for another file
    NAND_RESULT_BUSY = -3,          // the request was not accepted
    NAND_RESULT_CORRUPT = -4,       // the stored data is damaged
    NAND_RESULT_ECC_CRIT = -5,
    NAND_RESULT_EXISTS = -6,
    NAND_RESULT_INVALID = -8,  // a bad name, path or argument
    NAND_RESULT_MAXBLOCKS = -9,
    NAND_RESULT_MAXFILES = -11,
    NAND_RESULT_NOEXISTS = -12,
    NAND_RESULT_OPENFD = -14,  // too many open files
    NAND_RESULT_UNKNOWN = -64,
    NAND_RESULT_FATAL_ERROR = -128,
};

enum : uint8_t {
    NAND_ACCESS_READ = 1,
    NAND_ACCESS_WRITE = 2,
    NAND_ACCESS_RW = 3,
};

enum : uint8_t {
    NAND_PERM_OTHER_READ = 0x01,
    NAND_PERM_OTHER_WRITE = 0x02,
    NAND_PERM_GROUP_READ = 0x04,
    NAND_PERM_GROUP_WRITE = 0x08,
    NAND_PERM_OWNER_READ = 0x10,
    NAND_PERM_OWNER_WRITE = 0x20,
};

constexpr uint32_t NAND_BLOCK_SIZE = 0x4000;
constexpr uint32_t NAND_MAX_NAME = 12;
constexpr uint32_t NAND_MAX_PATH = 64;

// Answer bits of NANDCheck.
enum : uint32_t {
    NAND_CHECK_HOME_NOSPACE = 0x1,  // the blocks asked for exceed the free blocks
    NAND_CHECK_HOME_NOINODE = 0x2,  // the files asked for exceed the free file entries
};

struct NANDHostFile;  // the library's copy of an open file

// An open file. Opened and closed only through this library.
struct NANDFileInfo {
    NANDHostFile* host;
    uint8_t access;
};

struct NANDCommandBlock;
using NANDCallback = void (*)(int32_t result, NANDCommandBlock* block);

// One outstanding asynchronous request. The caller keeps it until the callback has run.
struct NANDCommandBlock {
    void* userData;
    // Filled by the library.
    NANDCallback callback;
    NANDFileInfo* fileInfo;
    volatile uint8_t busy;
};

// The save banner: 61,600 bytes. NANDInitBanner fills the bytes that the library owns (signature,
// flags, title, subtitle); the game fills the icon speeds, the banner picture and the icon frames.
constexpr uint32_t NAND_BANNER_SIZE = 0xF0A0;
constexpr uint32_t NAND_BANNER_SIGNATURE = 0x4B424E52;  // "KBNR", big-endian at offset 0
constexpr uint32_t NAND_BANNER_FLAGS_OFFSET = 0x4;
constexpr uint32_t NAND_BANNER_SPEED_OFFSET = 0x8;
constexpr uint32_t NAND_BANNER_TITLE_OFFSET = 0x20;     // 32 UTF-16 characters, big-endian
constexpr uint32_t NAND_BANNER_SUBTITLE_OFFSET = 0x60;  // 32 UTF-16 characters, big-endian
constexpr uint32_t NAND_BANNER_TEXT_CHARS = 32;
struct NANDBanner {
    uint8_t bytes[NAND_BANNER_SIZE];
};

// ---- The library ---------------------------------------------------------------------------------------

// Makes the data directory usable: creates it when missing and removes temporary files left by an
// interrupted commit. Ends a simulated crash. Any open file is dropped without being committed.
int32_t NANDInit();
// The data directory's name as the game sees it.
int32_t NANDGetCurrentDir(char path[NAND_MAX_PATH]);

int32_t NANDCreate(const char* path, uint8_t perm, uint8_t attr);
int32_t NANDCreateAsync(const char* path, uint8_t perm, uint8_t attr, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDDelete(const char* path);
int32_t NANDDeleteAsync(const char* path, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDOpen(const char* path, NANDFileInfo* info, uint8_t access);
int32_t NANDOpenAsync(const char* path, NANDFileInfo* info, uint8_t access, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDClose(NANDFileInfo* info);
int32_t NANDCloseAsync(NANDFileInfo* info, NANDCallback cb, NANDCommandBlock* block);
// Reads and writes answer the number of bytes moved, or a negative result.
int32_t NANDRead(NANDFileInfo* info, void* buf, uint32_t length);
int32_t NANDReadAsync(NANDFileInfo* info, void* buf, uint32_t length, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDWrite(NANDFileInfo* info, const void* buf, uint32_t length);
int32_t NANDWriteAsync(NANDFileInfo* info, const void* buf, uint32_t length, NANDCallback cb, NANDCommandBlock* block);
int32_t NANDGetLength(NANDFileInfo* info, uint32_t* length);
// Renames a file of the data directory (`to` is a name, not a folder).
int32_t NANDMove(const char* from, const char* to);
int32_t NANDMoveAsync(const char* from, const char* to, NANDCallback cb, NANDCommandBlock* block);
// Free bytes and free file entries of the data directory under its quota.
int32_t NANDFreeBlocks(uint32_t* bytes, uint32_t* inodes);
int32_t NANDFreeBlocksAsync(uint32_t* bytes, uint32_t* inodes, NANDCallback cb, NANDCommandBlock* block);
// Whether `blocks` more 16 KiB blocks and `files` more files fit: *answer 0 when they do, else
// NAND_CHECK_ bits.
int32_t NANDCheck(uint32_t blocks, uint32_t files, uint32_t* answer);
// The names of a folder, NUL-separated. With a null buffer only *num is set (the number of entries);
// otherwise at most *num names are stored and *num becomes the number stored. "." is the data directory;
// "../.." is the folder of all titles' data directories.
int32_t NANDReadDir(const char* path, char* nameBuf, uint32_t* num);
int32_t NANDInitBanner(NANDBanner* banner, uint32_t flags, const uint16_t* title, const uint16_t* subtitle);

// ---- Host side -----------------------------------------------------------------------------------------

// The folder that stands for the data directory (made when missing). Without a call:
// $XDG_DATA_HOME/korvo (or ~/.local/share/korvo). False when the folder cannot be made.
bool NANDHostSetRoot(const char* folder);
const std::string& NANDHostGetRoot();
// The folder under the root that "../.." names: one entry per title's data directory.
constexpr const char* kNANDHostTitlesFolder = ".titles";
// True for a folder entry that belongs to the library (temporary files, the titles folder).
bool NANDHostIsOwnEntry(const char* name);

// ---- Host side: test control ---------------------------------------------------------------------------

// The quota of the data directory. Defaults: 2,048 blocks and 64 files.
void NANDHostSetQuota(uint32_t blocks, uint32_t files);

enum class NANDHostOp { Open, Close, Create, Read, Write, Delete, Move, FreeBlocks, Any };
// The (skip + 1)th operation of kind `op` from now answers `result` instead of running (a read or write
// of a negative result moves no bytes; a read or write of result >= 0 stops after that many bytes,
// "short", and answers how many it moved).
// One injection per kind is kept; a new one replaces it.
void NANDHostInjectFault(NANDHostOp op, uint32_t skip, int32_t result);
// The next `count` asynchronous calls of kind `op` are not accepted (answer NAND_RESULT_BUSY at once).
void NANDHostRefuseCalls(NANDHostOp op, uint32_t count);
// Reads of the file `name` answer NAND_RESULT_CORRUPT until cleared (null clears).
void NANDHostDamageReads(const char* name);
// The crash test: after `steps` more durable steps (a create, a write, a delete, a rename, and the four
// steps of a commit: temporary file written, synced, renamed, folder synced; inside a set, a staged
// close and each step of the set's commit) the library stops: the operation in
// progress answers NAND_RESULT_FATAL_ERROR and every later call does too, until NANDInit. 0 turns it off.
void NANDHostCrashAfterSteps(uint32_t steps);
// ---- Host side: save sets -------------------------------------------------------------------------------

// A set of changes that lands whole or not at all. While a set is open, creates, writes (at the close),
// moves and deletes are staged in memory and every call sees the staged view. The commit writes the
// staged files and a list of the changes into a journal folder, whose rename is the commit point, then
// carries the list out and removes the journal. NANDInit completes a committed journal and drops an
// uncommitted one and any open staging.
// False when a set is already open (or the library is stopped by the crash test).
bool NANDHostBeginSet();
// NAND_RESULT_OK, NAND_RESULT_INVALID without an open set, or NAND_RESULT_FATAL_ERROR. Closes the set
// once the commit point is passed.
int32_t NANDHostCommitSet();
// Drops the staged changes: the stored files stay as they were.
void NANDHostAbortSet();
bool NANDHostSetIsOpen();
// What the last NANDInit found: a set it completed, one it dropped, or nothing.
enum class NANDHostRecovery { Clean, Committed, Discarded };
NANDHostRecovery NANDHostLastRecovery();

// True once the crash test stopped the library (until NANDInit).
bool NANDHostCrashed();
// The durable steps taken since the last reset (writes, and each step of a set's commit, count too).
uint32_t NANDHostStepCount();
// Clears every fault, the quota, the counters and the crash; drops any open file.
void NANDHostReset();
