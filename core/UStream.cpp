// The data-stream loader's lists and steps: opening and closing stream-file lists, moving from one file of
// a list to the next, collecting completed chunks and dispatching them once per Stream_Progress, and the
// module's start and end. The container walk, the chunk assembly, the client table and the block reader
// live beside it (UStreamParse.cpp, UStreamChunk.cpp, UStreamClients.cpp, UStreamRead.cpp).
#include "core/UStream.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "audio/GaudCycle.h"
#include "core/GolfAllocator.h"
#include "core/RepErr.h"
#include "core/UStreamDecompress.h"
#include "core/UStreamInternal.h"
#include "core/threads.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"

StreamControlS gStrmCB[2];
std::atomic<int32_t> gCurStreamFileIndex{-1};
int32_t gNumOpenStreamFiles = 0;

namespace {

// Pending dispatch, linked through the records' own links.
TStreamData* gFirstUnexecData = nullptr;
TStreamData* gLastUnexecData = nullptr;

void FreeRecordList(TStreamData* head) {
    while (head) {
        TStreamData* next = head->next.get();
        SM_FreeChunk(head);
        head = next;
    }
}

void SM_ParseBufs() {
    StreamBlockBuf* buf = fillBuffers(true);
    while (buf) {
        const StreamControlS* cb = Stream_CurrentControl();
        if (!cb || cb->paused.load() || cb->pauseRequested.load()) return;
        if (!SM_ParseBuffer(buf)) return;
        moveFinishedDataToFreeList();
        buf = fillBuffers(false);
    }
}

void FinishCurrentFile(StreamControlS* cb) {
    SM_DropChunkUnderAssembly("the file ended before the chunk's data");
    if (cb->currentIndex + 1 >= cb->list.count) return;
    const int32_t index = cb->currentIndex;
    Stream_CloseListFile(cb);
    if (cb->started && cb->list.endCallbacks[index])
        cb->list.endCallbacks[index](cb->list.endArguments[index]);
    cb->started = false;
    Stream_OpenListEntry(cb, index + 1);
}

TStreamData* Stream_GetDataElement(bool parse) {
    if (parse) {
        SM_ParseBufs();
        if (!gFilledBufHead) SM_ParseBufs();
        StreamControlS* cb = Stream_CurrentControl();
        if (cb && !gFilledBufHead && cb->done.load() && !gCDBusy.load() && !fillBuffers(true))
            FinishCurrentFile(cb);
    }
    if (!Stream_CurrentControl()) return nullptr;
    return SM_TakeCompleted();
}

bool FilledRingEmpty() {
    for (const auto& s : gFilledList.slot)
        if (s.load()) return false;
    return true;
}

}  // namespace

StreamControlS* Stream_CurrentControl() {
    const int32_t i = gCurStreamFileIndex.load();
    return i == 0 || i == 1 ? &gStrmCB[i] : nullptr;
}

bool Stream_Progress() {
    RepErr_ValidateDriveStatus();
    for (TStreamData* r = Stream_GetDataElement(true); r; r = Stream_GetDataElement(false)) {
        r->next = nullptr;
        r->prev = gLastUnexecData;
        if (gLastUnexecData)
            gLastUnexecData->next = r;
        else
            gFirstUnexecData = r;
        gLastUnexecData = r;
    }
    if (!gFirstUnexecData) {
        StreamControlS* cb = Stream_CurrentControl();
        if (!cb) return false;
        Gaud_Cycle();
        SYNCTASK_run();
        const bool finished = cb->done.load() && !gCDBusy.load() && !gFilledList.headFilled() &&
                              !gFilledBufHead && !gReservedHead;
        // Nothing to parse until the read in flight completes: wait for it here rather than return to be
        // called straight back.
        if (!finished && !gFilledBufHead && !cb->paused.load() && !cb->pauseRequested.load()) Stream_WaitForRead();
        return !finished;
    }
    while (TStreamData* r = gFirstUnexecData) {
        gFirstUnexecData = r->next.get();
        if (gFirstUnexecData)
            gFirstUnexecData->prev = nullptr;
        else
            gLastUnexecData = nullptr;
        SM_Dispatch(r);
    }
    SYNCTASK_run();
    return true;
}

// ---- Lists ------------------------------------------------------------------------------------------------

int32_t Stream_OpenStreamFiles(const StreamFileListS* list) {
    if (gCDBusy.load()) return kStreamOpenReadInFlight;
    if (!FilledRingEmpty()) return kStreamOpenFilledRingBusy;
    if (gFilledBufHead) return kStreamOpenFilledListBusy;
    if (gReservedHead) return kStreamOpenHeldListBusy;
    if (gNumOpenStreamFiles >= 2) return kStreamOpenTwoListsOpen;
    if (!list || list->count <= 0) return 0;

    const int32_t index = gNumOpenStreamFiles;
    StreamControlS* cb = &gStrmCB[index];
    cb->list = *list;
    if (cb->list.count > kMaxStreamFiles) {
        Diag_Printf("stream-file list of %d files: only the first %d are read", cb->list.count,
                    kMaxStreamFiles);
        cb->list.count = kMaxStreamFiles;
    }
    for (auto& name : cb->list.names) name[kStreamFileNameSize - 1] = 0;
    cb->blocksLeft = -1;
    cb->currentIndex = 0;
    cb->paused = false;
    cb->pauseRequested = false;
    cb->started = false;
    cb->failedReads = 0;
    Stream_OpenListEntry(cb, 0);
    gCurStreamFileIndex = index;
    ++gNumOpenStreamFiles;
    return index;
}

int32_t Stream_OpenStreamFile(const char* name) {
    static StreamFileListS list;
    std::memset(&list, 0, sizeof list);
    list.count = 1;
    if (name) std::snprintf(list.names[0], kStreamFileNameSize, "%s", name);
    return Stream_OpenStreamFiles(&list);
}

int32_t Stream_CloseStreamFile(int32_t index) {
    const int32_t current = gCurStreamFileIndex.load();
    if (current < 0 || index < 0 || index >= gNumOpenStreamFiles || index < current || gCDBusy.load())
        return -1;
    if (index > 0 && (gFilledBufHead || gReservedHead)) return -1;
    StreamControlS* cb = &gStrmCB[index];
    const bool closed = Stream_CloseListFile(cb);
    if (!closed) return -1;
    if (SM_ChunkUnderAssembly()) {
        Diag_Verbose("data stream %s: closed with a chunk under assembly", SM_CurrentFileName());
        SM_DropChunkUnderAssembly(nullptr);
    }
    if (index == 0) {
        // No list is left to parse what the closed file's reads brought in: those buffers are free again.
        fillBuffers(true);
        while (gFilledBufHead) moveFinishedDataToFreeList();
    }
    gCurStreamFileIndex = current - 1;
    --gNumOpenStreamFiles;
    const int32_t entry = cb->currentIndex;
    if (cb->started && entry >= 0 && entry < kMaxStreamFiles && cb->list.endCallbacks[entry])
        cb->list.endCallbacks[entry](cb->list.endArguments[entry]);
    cb->started = false;
    return index;
}

// ---- Module
// ------------------------------------------------------------------------------------------------

void Stream_InitModule() {
    gCurStreamFileIndex = -1;
    gNumOpenStreamFiles = 0;
    for (StreamControlS& cb : gStrmCB) {
        cb.fileSlot = -1;
        cb.done = true;
        cb.started = false;
        cb.paused = false;
        cb.pauseRequested = false;
    }
    Stream_ResetBuffers();
    SM_OpenAssembly();
    gFirstUnexecData = gLastUnexecData = nullptr;
    SM_OpenClients();
    SM_ResetStreamName();
    Stream_CompressionInit();
}

void Stream_CloseModule() {
    SM_CloseClientTable();
    if (StreamControlS* cb = Stream_CurrentControl()) {
        const int32_t slot = cb->fileSlot.load();
        cb->fileSlot = -1;
        while (gCDBusy.load()) {
            RepErr_ValidateDriveStatus();
            OSSleepMilliseconds(1);
        }
        cb->fileSlot = slot;
        Stream_CloseStreamFile(gCurStreamFileIndex.load());
        cb->fileSlot = -1;
    }
    SM_CloseAssembly();
    FreeRecordList(gFirstUnexecData);
    gFirstUnexecData = gLastUnexecData = nullptr;
    SM_ReleaseNameBlock();
    Stream_CompressionClose();
}

// ---- Client helpers --------------------------------------------------------------------------------------

uint32_t Stream_StreamLoadFixedSize(TStreamData* record, uint32_t maximum, void* destination) {
    if (!record) return 0;
    const uint32_t n = std::min(record->dataSize, maximum);
    if (n) std::memcpy(destination, record->data.get(), n);
    SM_FreeChunk(record);
    return n;
}

uint32_t Stream_StreamLoadVariableSize(TStreamData* record, void** out) {
    if (!record) return 0;
    *out = record->data.get();
    return record->dataSize;
}
