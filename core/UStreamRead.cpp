// The block reader: reads the current file of the current stream-file list in 24,576-byte blocks into 18
// buffers, ahead of the parser, through the file layer's asynchronous reads. The next read is chained from
// the completion of the previous one on the disc device's worker thread.
#include <algorithm>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "core/threads.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

std::atomic<bool> gCDBusy{false};
std::atomic<bool> gReadRequestsInCallbackEnabled{false};

uint8_t* gStreamBufferMemory = nullptr;
StreamBlockBuf* gFreeBufHead = nullptr;
StreamBufRing gFreeList;
std::atomic<StreamBlockBuf*> gCurrentReadBuf{nullptr};
StreamBufRing gFilledList;
StreamBufRing gReturnedList;
StreamBlockBuf* gFilledBufHead = nullptr;
StreamBlockBuf* gReservedHead = nullptr;

namespace {
// Set by a read completion while the main thread waits on it (a step that found nothing to parse).
SIGNAL gReadDone;
bool gReadDoneMade = false;
std::atomic<bool> gMainWaitsForRead{false};
std::atomic<uint32_t> gReadsWhileWaiting{0};
// A waiting main thread is woken after this many completed reads (each wake costs both threads a system
// call), or at once when no further read is in flight.
constexpr uint32_t kReadsPerWake = 6;
// The main thread starts a read once this many buffers are free, or fewer than this many wait to be parsed.
constexpr int32_t kReadStartBatch = 8;

// At the end of a completion, after the next read was started or not: wakes the main thread if it waits
// and enough blocks are ready or reading has stopped. The waiter sets its flag before it looks at the
// rings and the in-flight flag, so one of the two always sees the other.
void WakeReadWaiter() {
    if (!gReadDoneMade || !gMainWaitsForRead.load()) return;
    if (gReadsWhileWaiting.fetch_add(1) + 1 >= kReadsPerWake || !gCDBusy.load()) SIGNAL_set(&gReadDone);
}
}  // namespace

void StreamBufRing::clear() {
    for (auto& s : slot) s.store(nullptr);
    producer.store(0);
    consumer.store(0);
}

bool StreamBufRing::put(StreamBlockBuf* buf) {
    const uint32_t i = producer.load();
    if (slot[i].load() != nullptr) return false;
    slot[i].store(buf);
    producer.store(i + 1 == kStreamBlockBuffers ? 0 : i + 1);
    return true;
}

StreamBlockBuf* StreamBufRing::take() {
    const uint32_t i = consumer.load();
    StreamBlockBuf* buf = slot[i].load();
    if (!buf) return nullptr;
    slot[i].store(nullptr);
    consumer.store(i + 1 == kStreamBlockBuffers ? 0 : i + 1);
    return buf;
}

namespace {

constexpr uint32_t kIdSWVR = FourCC("SWVR");
// A block that fails this many times more after its first failure gives up its file.
constexpr uint32_t kMaxReadRetries = 3;

void AppendList(StreamBlockBuf** head, StreamBlockBuf* buf) {
    buf->next = nullptr;
    while (*head) head = &(*head)->next;
    *head = buf;
}

// Main thread only: the free list is changed by nobody else.
void FreeListAppend(StreamBlockBuf* buf) {
    buf->holdCount = 0;
    buf->parseOffset = 0;
    AppendList(&gFreeBufHead, buf);
}

void DrainReturned() {
    while (StreamBlockBuf* buf = gReturnedList.take()) FreeListAppend(buf);
}

void myAsyncReadCallback(uint32_t bytes, uint32_t failed);

// Starts a read when a list is current, the free ring has a buffer, the file is not done and is open.
// Runs on the main thread or the worker thread: whoever claims the in-flight flag is the free ring's
// consumer for the time being.
void _readBufAsync() {
    bool expected = false;
    if (!gCDBusy.compare_exchange_strong(expected, true)) return;
    StreamControlS* cb = Stream_CurrentControl();
    const int32_t slot = cb ? cb->fileSlot.load() : -1;
    if (!cb || cb->done.load() || slot < 0 || !gFreeList.headFilled()) {
        gCDBusy.store(false);
        return;
    }
    StreamBlockBuf* buf = gFreeList.take();
    buf->filePosition = cb->readPosition.load();
    buf->validBytes = 0;
    buf->parseOffset = 0;
    gCurrentReadBuf.store(buf);
    if (File_ReadAsync(slot, buf->data(), kStreamBlockSize, buf->filePosition, &myAsyncReadCallback) != 0) {
        // Not started (no request free): counts as a failed read of this block.
        gCurrentReadBuf.store(nullptr);
        if (++cb->failedReads > kMaxReadRetries) {
            Diag_Printf("data stream %s: the read at %u cannot be started; the rest of the file is skipped",
                        cb->list.names[cb->currentIndex], buf->filePosition);
            cb->failedReads = 0;
            cb->done.store(true);
        }
        gReturnedList.put(buf);
        gCDBusy.store(false);
    }
}

// Completion of a block read, on the disc device's worker thread (or at once inside File_ReadAsync).
void myAsyncReadCallback(uint32_t bytes, uint32_t failed) {
    StreamControlS* cb = Stream_CurrentControl();
    StreamBlockBuf* buf = gCurrentReadBuf.load();
    if (!cb || cb->fileSlot.load() < 0 || !buf) {
        // The module is closing: the buffer stays out of every list until Stream_InitModule relinks it.
        gCurrentReadBuf.store(nullptr);
        gCDBusy.store(false);
        WakeReadWaiter();
        return;
    }
    if (cb->pauseRequested.exchange(false)) cb->paused.store(true);
    const uint32_t position = cb->readPosition.load();
    const uint32_t size = cb->fileSize.load();
    bool good = false;
    bool endOfFile = false;
    if (buf->filePosition != position) {
        good = false;
    } else if (static_cast<uint64_t>(position) + bytes == size ||
               (!failed && bytes > 0 && static_cast<uint64_t>(position) + bytes > size)) {
        // The file's last block (a device may pad it out to the whole length asked).
        good = endOfFile = true;
    } else {
        good = !failed && bytes == kStreamBlockSize;
    }
    if (good) {
        cb->failedReads = 0;
        buf->validBytes = position < size ? std::min(bytes, size - position) : 0;
        cb->readPosition.store(position + bytes);
        if (endOfFile) cb->done.store(true);
        const int32_t left = cb->blocksLeft.load();
        if (left > 0) {
            if (left == 1) {
                cb->blocksLeft.store(-1);
                cb->done.store(true);
            } else {
                cb->blocksLeft.store(left - 1);
            }
        }
        if (buf->validBytes >= 4 && LoadBig<uint32_t>(buf->data()) == kIdSWVR) {
            // Another stream begins here: this file is read no further.
            cb->done.store(true);
            gReturnedList.put(buf);
        } else {
            gFilledList.put(buf);
        }
    } else {
        if (++cb->failedReads > kMaxReadRetries) {
            Diag_Printf("data stream %s: the block at %u failed %u times; the rest of the file is skipped",
                        cb->list.names[cb->currentIndex], position, cb->failedReads);
            cb->failedReads = 0;
            cb->done.store(true);
        }
        gReturnedList.put(buf);
    }
    gCurrentReadBuf.store(nullptr);
    gCDBusy.store(false);
    if (gReadRequestsInCallbackEnabled.load() && !cb->done.load() && !cb->paused.load()) _readBufAsync();
    WakeReadWaiter();
}

void ReadWaitTimeout(OSAlarm* alarm, OSContext*) { SIGNAL_set(static_cast<SIGNAL*>(OSGetAlarmUserData(alarm))); }

int32_t RingCount(const StreamBufRing& ring) {
    int32_t n = 0;
    for (const auto& slot : ring.slot) n += slot.load() != nullptr;
    return n;
}

// Whether the main thread should start a read now. Every read it starts wakes the file system's worker,
// which then chains reads for as long as the free ring holds buffers; so the main thread starts one only
// once a few buffers are free, or when the parser is about to run out of blocks. Either way reading goes
// on in file order and never stops for good: parsing frees buffers until one of the two holds.
bool ReadWorthStarting() {
    int32_t waiting = RingCount(gFilledList);
    for (const StreamBlockBuf* b = gFilledBufHead; b && waiting < kReadStartBatch; b = b->next) ++waiting;
    return waiting < kReadStartBatch || RingCount(gFreeList) >= kReadStartBatch;
}

StreamBlockBuf* BufferAt(int32_t i) {
    return reinterpret_cast<StreamBlockBuf*>(gStreamBufferMemory + static_cast<size_t>(i) * kStreamBufferStride);
}

}  // namespace

StreamBlockBuf* fillBuffers(bool collect) {
    DrainReturned();
    const StreamControlS* cb = Stream_CurrentControl();
    if (cb && !cb->done.load()) {
        while (StreamBlockBuf* buf = gFreeBufHead) {
            gFreeBufHead = buf->next;
            buf->next = nullptr;
            if (!gFreeList.put(buf)) {
                buf->next = gFreeBufHead;
                gFreeBufHead = buf;
                break;
            }
        }
    }
    if (gFreeList.headFilled() && !gCDBusy.load() && ReadWorthStarting()) _readBufAsync();
    if (collect) {
        while (StreamBlockBuf* buf = gFilledList.take()) AppendList(&gFilledBufHead, buf);
    }
    return gFilledBufHead;
}

void moveFinishedDataToFreeList() {
    StreamBlockBuf* buf = gFilledBufHead;
    if (!buf) return;
    gFilledBufHead = buf->next;
    buf->next = nullptr;
    buf->parseOffset = 0;
    if (buf->holdCount > 0)
        AppendList(&gReservedHead, buf);
    else
        FreeListAppend(buf);
}

void Stream_ResetBuffers() {
    gFreeList.clear();
    gFilledList.clear();
    gReturnedList.clear();
    gCurrentReadBuf.store(nullptr);
    gFreeBufHead = gFilledBufHead = gReservedHead = nullptr;
    if (!gStreamBufferMemory) return;
    for (int32_t i = 0; i < kStreamBlockBuffers; ++i) {
        StreamBlockBuf* buf = BufferAt(i);
        std::memset(buf, 0, sizeof(StreamBlockBuf));
        FreeListAppend(buf);
    }
}

bool Stream_OpenListEntry(StreamControlS* cb, int32_t index) {
    for (int32_t i = index; i < cb->list.count; ++i) {
        cb->currentIndex = i;
        const int32_t slot = File_Open(cb->list.names[i], 0);
        if (slot < 0) {
            Diag_Printf("data stream %s: the file cannot be opened; skipped", cb->list.names[i]);
            continue;
        }
        cb->fileSize.store(File_GetLength(slot));
        cb->readPosition.store(0);
        cb->blocksLeft.store(-1);
        cb->failedReads = 0;
        cb->fileSlot.store(slot);
        cb->done.store(false);
        cb->started = true;
        if (cb->list.startCallbacks[i]) cb->list.startCallbacks[i](cb->list.startArguments[i]);
        return true;
    }
    cb->fileSlot.store(-1);
    cb->done.store(true);
    cb->started = false;
    return false;
}

bool Stream_CloseListFile(StreamControlS* cb) {
    const int32_t slot = cb->fileSlot.load();
    const bool closed = slot < 0 || File_Close(slot);
    cb->fileSlot.store(-1);
    return closed;
}

void Stream_WaitForRead() {
    if (!gReadDoneMade) return;
    // A wake left from an earlier wait (a completion racing the timeout) is dropped first.
    SIGNAL_clear(&gReadDone);
    gReadsWhileWaiting.store(0);
    gMainWaitsForRead.store(true);
    if (!gCDBusy.load() || gFilledList.headFilled() || gReturnedList.headFilled()) {
        gMainWaitsForRead.store(false);
        return;
    }
    OSAlarm alarm;
    OSCreateAlarm(&alarm);
    OSSetAlarmUserData(&alarm, &gReadDone);
    OSSetAlarm(&alarm, kStreamReadWaitTicks, ReadWaitTimeout);
    SIGNAL_wait(&gReadDone);
    OSCancelAlarm(&alarm);
    gMainWaitsForRead.store(false);
}

void Stream_InitOnce() {
    if (!gReadDoneMade) {
        SIGNAL_create(&gReadDone);
        gReadDoneMade = true;
    }
    if (!gStreamBufferMemory) {
        // Once for the run: memory class 0, from the bottom of the arena.
        const QV::TagValuePair cls(QV::kTagMemoryClass, 0);
        const QV::TagValuePair placement(QV::kTagPlacement, 0, &cls);
        const QV::TagValuePair align(QV::kTagAlignment, 64, &placement);
        gStreamBufferMemory = static_cast<uint8_t*>(gGolfAllocator.Alloc(kStreamBufferMemorySize, align));
    }
    if (!gStreamBufferMemory) Diag_Printf("data streams: no memory for the block buffers");
    gReadRequestsInCallbackEnabled.store(true);
    Stream_ResetBuffers();
}

void Stream_CloseOnce() {
    gGolfAllocator.Free(gStreamBufferMemory, 0);
    gStreamBufferMemory = nullptr;
    Stream_ResetBuffers();
}

bool Stream_LoadResource(uint32_t offset, uint32_t length) {
    StreamControlS* cb = Stream_CurrentControl();
    if (!cb || gCDBusy.load() || offset >= cb->fileSize.load()) return false;
    if (!cb->done.load() && cb->readPosition.load() > 0) return false;
    SM_DropChunkUnderAssembly(nullptr);
    cb->readPosition.store(offset);
    const uint64_t bytes = length ? length : cb->fileSize.load() - offset;
    cb->blocksLeft.store(static_cast<int32_t>((bytes + kStreamBlockSize - 1) / kStreamBlockSize));
    cb->failedReads = 0;
    cb->done.store(cb->fileSlot.load() < 0);
    fillBuffers(false);
    return true;
}

bool Stream_PauseLoading() {
    StreamControlS* cb = Stream_CurrentControl();
    if (!cb) return false;
    cb->pauseRequested.store(true);
    return true;
}

bool Stream_ResumeLoading() {
    StreamControlS* cb = Stream_CurrentControl();
    if (!cb) return false;
    // A request that no read completion has turned into a pause yet goes too, so parsing resumes.
    cb->pauseRequested.store(false);
    cb->paused.store(false);
    return true;
}

bool Stream_StopLoading() {
    StreamControlS* cb = Stream_CurrentControl();
    if (!cb) return false;
    cb->done.store(true);
    cb->list.count = cb->currentIndex + 1;
    return gCDBusy.load();
}

bool Stream_GetStreamStatus(int32_t* fileIndex, uint32_t* readPosition, uint32_t* fileSize) {
    const StreamControlS* cb = Stream_CurrentControl();
    if (gNumOpenStreamFiles == 0 || !cb) return false;
    if (fileIndex) *fileIndex = cb->currentIndex;
    if (readPosition) *readPosition = cb->readPosition.load();
    if (fileSize) *fileSize = cb->fileSize.load();
    return true;
}

void Stream_ReleaseVideoChunk(uint8_t* chunk) {
    if (!chunk || !gStreamBufferMemory) return;
    uint32_t word;
    std::memcpy(&word, chunk, 4);
    const uintptr_t at = static_cast<uintptr_t>(word);
    const uintptr_t base = reinterpret_cast<uintptr_t>(gStreamBufferMemory);
    if (at < base || at - base >= kStreamBufferMemorySize || (at - base) % kStreamBufferStride != 0) {
        Diag_Printf("video chunk release ignored: its reference names no block buffer");
        return;
    }
    StreamBlockBuf* buf = reinterpret_cast<StreamBlockBuf*>(at);
    if (buf->holdCount <= 0) return;
    if (--buf->holdCount > 0) return;
    for (StreamBlockBuf** p = &gReservedHead; *p; p = &(*p)->next) {
        if (*p == buf) {
            *p = buf->next;
            FreeListAppend(buf);
            return;
        }
    }
}
