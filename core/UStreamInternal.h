// What the two halves of the data-stream loader share: the block buffers and their lists and rings, the
// stream control records, and the parser's steps (also driven directly by the container-walk fuzzer and
// the tests, which parse blocks held in memory).
//
// Threads: the main thread parses, dispatches and runs the read controls; the disc device's worker thread
// runs the read completion and may start the next read. Everything the worker touches is atomic; the
// in-flight flag is claimed with a compare-exchange, so only its holder takes a buffer from the free ring.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/UStream.h"

// One block buffer: this 64-byte header, then the 24,576-byte data area.
struct StreamBlockBuf {
    StreamBlockBuf* next;   // link of whatever list holds the buffer
    uint32_t filePosition;  // file offset the data area was read from
    uint32_t parseOffset;   // how far the parser has come (0 to 24,576)
    int32_t holdCount;      // video chunks of this buffer that the video player still holds
    uint32_t validBytes;    // bytes of the file in the data area (short at the end of a file)
    uint8_t reserved[40];

    uint8_t* data() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(StreamBlockBuf) == 64);
constexpr uint32_t kStreamBufferStride = sizeof(StreamBlockBuf) + kStreamBlockSize;
constexpr uint32_t kStreamBufferMemorySize = kStreamBufferStride * kStreamBlockBuffers;
static_assert(kStreamBufferMemorySize == 443520);

// One open stream-file list and the read state of its current file.
struct StreamControlS {
    std::atomic<int32_t> fileSlot;       // file layer slot, -1 when none
    std::atomic<uint32_t> fileSize;      // low 32 bits of the current file's size
    std::atomic<uint32_t> readPosition;  // file offset of the next block to read
    std::atomic<bool> done;              // read to its end (or the resource's), or stopped
    std::atomic<int32_t> blocksLeft;     // -1 no limit, else blocks left of a resource read
    int32_t currentIndex;                // entry of the list being read
    StreamFileListS list;
    std::atomic<bool> paused;
    std::atomic<bool> pauseRequested;
    bool started;          // the current entry was opened (its start callback ran)
    uint32_t failedReads;  // failures in a row at the read position
};

// A simple single-producer single-consumer ring of buffer pointers; a slot is taken by reading it and
// storing null.
struct StreamBufRing {
    std::atomic<StreamBlockBuf*> slot[kStreamBlockBuffers];
    std::atomic<uint32_t> producer;
    std::atomic<uint32_t> consumer;

    void clear();
    // Stores at the producer index when that slot is empty.
    bool put(StreamBlockBuf* buf);
    // Takes the buffer at the consumer index, or null.
    StreamBlockBuf* take();
    bool headFilled() const { return slot[consumer.load()].load() != nullptr; }
};

extern StreamControlS gStrmCB[2];
extern std::atomic<int32_t> gCurStreamFileIndex;
extern int32_t gNumOpenStreamFiles;
extern std::atomic<bool> gCDBusy;
extern std::atomic<bool> gReadRequestsInCallbackEnabled;

extern uint8_t* gStreamBufferMemory;
extern StreamBlockBuf* gFreeBufHead;
extern StreamBufRing gFreeList;
extern std::atomic<StreamBlockBuf*> gCurrentReadBuf;
extern StreamBufRing gFilledList;
// Buffers that the read completion gives back (a failed read, an 'SWVR'-led block). The worker is its only
// producer, the main thread its only consumer, so the free list itself is changed by the main thread alone.
extern StreamBufRing gReturnedList;
extern StreamBlockBuf* gFilledBufHead;
extern StreamBlockBuf* gReservedHead;

// The current list's control record, or null.
StreamControlS* Stream_CurrentControl();

// ---- Block reader (UStreamRead.cpp) --------------------------------------------------------------------

// Refill: free buffers into the free ring, start a read, with `collect` move filled buffers to the filled
// list. Returns the head of the filled list.
StreamBlockBuf* fillBuffers(bool collect);
// Gives the head of the filled list back: to the held list while video chunks in it are held, else free.
void moveFinishedDataToFreeList();
// Empties every list and ring and links all buffers, in order, into the free list.
void Stream_ResetBuffers();
// Opens entry `index` of the list into the control record, skipping (with a diagnostic) entries that
// cannot be opened; calls the start callback of the entry opened. False when no entry from `index` on
// could be opened (the list then has no open file and counts as done).
bool Stream_OpenListEntry(StreamControlS* cb, int32_t index);
// Waits, on the main thread, until the read in flight completes or kStreamReadWaitTicks have passed;
// returns at once when no read is in flight or a completed block waits to be collected. A step of the
// loader that finds nothing to parse waits here instead of returning to a caller that would only call
// it again: a tight loading loop then leaves the processor and the locks to the reading threads.
void Stream_WaitForRead();
constexpr int64_t kStreamReadWaitTicks = 60750;  // 1 ms
// Closes the list's current file (if open) and forgets its slot; false when the file layer's close failed.
bool Stream_CloseListFile(StreamControlS* cb);

// ---- Container walk (UStreamParse.cpp) ------------------------------------------------------------------

// Parses the buffer from its parse offset to the end of its valid bytes. Returns false when parsing was
// held back (the completed queue is full); the parse offset then tells where to go on.
bool SM_ParseBuffer(StreamBlockBuf* buf);
// Refuses the rest of the block with a diagnostic whose reason is formatted printf-style: the parser goes
// on at the next block, and the chunk under assembly, whose data this block carried, is dropped.
void SM_RefuseBlock(StreamBlockBuf* buf, uint32_t at, const char* fmt, ...)
    __attribute__((format(printf, 3, 4)));
// Forgets the stream name that 'SWVR' chunks set.
void SM_ResetStreamName();
// The file name of the current list's current entry, for diagnostics.
const char* SM_CurrentFileName();
// A chunk id as printable text (bytes outside ASCII's printable range show as '?').
void SM_IdText(uint32_t id, char out[5]);

// ---- Chunk assembly (UStreamChunk.cpp) ------------------------------------------------------------------

enum class ShdrResult { Malformed, Done };

// Admission and allocation of a client chunk announced by an 'SHDR' piece of `pieceSize` bytes at
// offset `at` of the block. Malformed: the block was refused.
ShdrResult SM_LoadStreamChunk(StreamBlockBuf* buf, uint8_t* piece, uint32_t pieceSize, uint32_t at);
// A data piece ('SDAT', 'Rdat' or 'Zdat'): checked first, then delivered to the chunk under assembly if
// there is one. False when the block was refused.
bool SM_DeliverDataPiece(StreamBlockBuf* buf, uint32_t subTag, const uint8_t* piece, uint32_t pieceSize,
                         uint32_t at);
// Frees the chunk under assembly, if any (`why` names the reason in a diagnostic; null: silent).
void SM_DropChunkUnderAssembly(const char* why);
// Whether a chunk is under assembly.
bool SM_ChunkUnderAssembly();
// The oldest completed chunk, taken off the queue, or null.
TStreamData* SM_TakeCompleted();
// Chunks waiting in the completed queue.
int32_t SM_CompletedCount();
// Whether the completed queue is full (the parser then holds back).
bool SM_CompletedQueueFull();
// Makes the completed queue's node pool and forgets any chunk under assembly.
void SM_OpenAssembly();
// Frees the chunk under assembly and every queued chunk, and deletes the node pool.
void SM_CloseAssembly();
// Frees a chunk's whole memory block (record, extra header, padding and data).
void SM_FreeChunk(TStreamData* record);

// ---- Client table and dispatch (UStreamClients.cpp) -----------------------------------------------------

// The first client-table entry with the id that has a check callback, or null.
const TLoadChunkCallbackEntry* SM_FindChecker(uint32_t id);
// The global chunk checker, or null.
TStreamCheckCallback SM_GlobalChecker();
// Hands one completed record to its consumer (name block, discard, audio, client, catch-all or free).
void SM_Dispatch(TStreamData* record);
// Empties and opens the client table and forgets the current name block.
void SM_OpenClients();
// Closes the client table (registration is refused from then on).
void SM_CloseClientTable();
// Lets go of the current name block (freed when the registry does not hold it).
void SM_ReleaseNameBlock();
