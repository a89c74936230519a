// The chunk assembly of the data-stream loader: admits or refuses each client chunk an 'SHDR' piece
// announces, allocates its block at its final size and alignment, fills it from the data pieces that follow
// (copied, 'Rdat'-decoded or inflated in place), and queues it complete for dispatch.
#include <algorithm>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/UMemPool.h"
#include "core/UStream.h"
#include "core/UStreamDecompress.h"
#include "core/UStreamInternal.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace {

constexpr uint32_t kIdSDAT = FourCC("SDAT");
constexpr uint32_t kIdRdat = FourCC("Rdat");
constexpr uint32_t kIdZdat = FourCC("Zdat");
constexpr uint32_t kIdCsac = FourCC("Csac");
constexpr uint32_t kIdzfxf = FourCC("zfxf");

constexpr uint32_t kCsacExtraOffset = 0x30;
constexpr uint32_t kLargeZfxfSize = 20000;
constexpr int32_t kCompletedQueueSize = 512;

// A node of the completed queue.
struct Kesto3DElemS {
    Kesto3DElemS* next;
    TStreamData* record;
};

// The nodes come from a pool made by Stream_InitModule (memory class 1, bottom of the arena) and
// deleted by Stream_CloseModule.
UMemPoolS* gKesto3DElemPool = nullptr;
Kesto3DElemS* gKesto3DElemHead = nullptr;
Kesto3DElemS* gKesto3DElemTail = nullptr;
int32_t gKesto3DElemCount = 0;

// The chunk under assembly.
struct ParseInfoS {
    TStreamData* record;
    uint32_t delivered;
    uint32_t filePosition;  // where its 'SHDR' piece stood, for diagnostics
};
ParseInfoS gParseInfo = {};

void FreeBlock(void* block) {
    gGolfAllocator.Free(block, 0);
}

// ---- Rules by id ----------------------------------------------------------------------------------------

uint32_t DataAlignment(uint32_t id) {
    switch (id) {
        case FourCC("ahdr"):
            return 4;
        case FourCC("zfxf"):
        case FourCC("abnk"):
        case FourCC("sbnk"):
            return 32;
        default:
            return 128;
    }
}

uint32_t OverrideMemoryClass(uint32_t id, uint32_t memoryClass) {
    switch (id) {
        case FourCC("txf "):
        case FourCC("Cpyr"):
        case FourCC("Cnet"):
        case FourCC("txf2"):
            return 1;
        case FourCC("RPNS"):
        case FourCC("RLst"):
            return memoryClass == 2 ? 1 : memoryClass;
        default:
            return memoryClass;
    }
}

// A chunk's block: header classes 0 and 1 from the top of the arena, class 2 from the bottom; the
// memory class is 0 for header class 0, 3 for a large 'zfxf', else 1.
void* ChunkAlloc(uint32_t size, uint32_t alignment, bool top, uint32_t memoryClass) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, static_cast<int32_t>(memoryClass));
    const QV::TagValuePair placement(QV::kTagPlacement, top ? 1 : 0, &cls);
    const QV::TagValuePair align(QV::kTagAlignment, static_cast<int32_t>(alignment), &placement);
    return gGolfAllocator.Alloc(size, align);
}

// ---- Completed queue ------------------------------------------------------------------------------------

void QueueReset() {
    gKesto3DElemHead = gKesto3DElemTail = nullptr;
    gKesto3DElemCount = 0;
}

// The parser never completes a chunk while the queue is full (it holds back instead), so a node is
// there whenever the pool is; without a pool the chunk is dropped.
void QueueAppend(TStreamData* record) {
    auto* node = gKesto3DElemPool ? static_cast<Kesto3DElemS*>(AllocPoolMem(gKesto3DElemPool)) : nullptr;
    if (!node) {
        char idText[5];
        SM_IdText(record->chunkId, idText);
        Diag_Printf("data stream: chunk '%s' %u dropped: no completed-queue node", idText, record->subId);
        FreeBlock(record);
        return;
    }
    node->next = nullptr;
    node->record = record;
    if (gKesto3DElemTail)
        gKesto3DElemTail->next = node;
    else
        gKesto3DElemHead = node;
    gKesto3DElemTail = node;
    ++gKesto3DElemCount;
}

void CompleteChunk() {
    TStreamData* record = gParseInfo.record;
    // A zlib stream may end before the header's data size: the rest is cleared so no client reads
    // memory that nothing wrote.
    if (gParseInfo.delivered < record->dataSize)
        std::memset(record->data.get() + gParseInfo.delivered, 0, record->dataSize - gParseInfo.delivered);
    // The delivered count rides in the unused second word until dispatch, which clears it again.
    record->secondWord = gParseInfo.delivered;
    QueueAppend(record);
    gParseInfo = {};
}

}  // namespace

ShdrResult SM_LoadStreamChunk(StreamBlockBuf* buf, uint8_t* piece, uint32_t pieceSize, uint32_t at) {
    if (gParseInfo.record) SM_DropChunkUnderAssembly("a new chunk was announced before it was complete");
    Stream_CompressionReset();
    Kesto3DChunkHdrS* hdr = reinterpret_cast<Kesto3DChunkHdrS*>(piece);
    const uint32_t headerClass = hdr->memoryClass.get();
    if (headerClass > 2) {
        SM_RefuseBlock(buf, at, "an 'SHDR' piece names memory class %u (at most 2)", headerClass);
        return ShdrResult::Malformed;
    }
    uint32_t id = hdr->chunkId.get();
    uint32_t extra = 0;
    bool accepted = true;
    if (id == kIdCsac) {
        const uint64_t a = LoadBig<uint32_t>(piece + 0x34);
        const uint64_t b = LoadBig<uint32_t>(piece + 0x38);
        const uint64_t e = ((a + b + 3) & ~uint64_t{3}) + 8;
        if (e > pieceSize - kCsacExtraOffset) {
            SM_RefuseBlock(buf, at, "a 'Csac' extra header of %u bytes is longer than its piece of %u",
                           static_cast<uint32_t>(std::min<uint64_t>(e, UINT32_MAX)), pieceSize);
            return ShdrResult::Malformed;
        }
        extra = static_cast<uint32_t>(e);
    } else if (const TLoadChunkCallbackEntry* entry = SM_FindChecker(id)) {
        accepted = entry->check(hdr);
    }
    if (TStreamCheckCallback global = SM_GlobalChecker(); global && !global(hdr)) accepted = false;
    if (!accepted) return ShdrResult::Done;  // costs nothing; its data pieces are skipped

    id = hdr->chunkId.get();  // a check callback may have re-labelled the chunk
    const uint32_t memoryClass = OverrideMemoryClass(id, headerClass);
    const uint32_t dataSize = hdr->dataSize.get();
    uint32_t alignment = DataAlignment(id);
    uint32_t allocClass = memoryClass == 0 ? 0 : 1;
    if (id == kIdzfxf && dataSize > kLargeZfxfSize && memoryClass != 0) {
        allocClass = 3;
        alignment = 32;
    }
    const uint32_t head = static_cast<uint32_t>(sizeof(TStreamData)) + extra;
    const uint32_t padding = (alignment - head % alignment) % alignment;
    const uint64_t total = static_cast<uint64_t>(head) + padding + dataSize;
    char idText[5];
    SM_IdText(id, idText);
    if (total > UINT32_MAX) {
        Diag_Printf("data stream %s: chunk '%s' %u refused: %u data bytes do not fit a block",
                    SM_CurrentFileName(), idText, hdr->subId.get(), dataSize);
        return ShdrResult::Done;
    }
    uint8_t* block = static_cast<uint8_t*>(
        ChunkAlloc(static_cast<uint32_t>(total), alignment, memoryClass != 2, allocClass));
    if (!block) {
        Diag_Printf("data stream %s: chunk '%s' %u refused: no memory for %u bytes in class %u",
                    SM_CurrentFileName(), idText, hdr->subId.get(), static_cast<uint32_t>(total), allocClass);
        return ShdrResult::Done;
    }
    TStreamData* record = reinterpret_cast<TStreamData*>(block);
    std::memset(record, 0, sizeof(TStreamData));
    record->data = block + head + padding;
    record->memoryClass = memoryClass;
    record->chunkId = id;
    record->subId = hdr->subId.get();
    record->dataSize = dataSize;
    // The name offsets wait in the name fields until dispatch resolves them.
    for (int k = 0; k < 3; ++k) record->name[k].setRaw(hdr->nameOffset[k].get());
    if (extra) std::memcpy(block + sizeof(TStreamData), piece + kCsacExtraOffset, extra);
    gParseInfo = {record, 0, buf->filePosition + at};
    return ShdrResult::Done;
}

bool SM_DeliverDataPiece(StreamBlockBuf* buf, uint32_t subTag, const uint8_t* piece, uint32_t pieceSize,
                         uint32_t at) {
    const uint32_t headerSize = subTag == kIdSDAT   ? kSdatHeaderSize
                                : subTag == kIdRdat ? kRdatTokenOffset
                                                    : kZdatDataOffset;
    if (pieceSize < headerSize) {
        SM_RefuseBlock(buf, at, "a data piece of %u bytes is shorter than its header of %u", pieceSize,
                       headerSize);
        return false;
    }
    if (subTag == kIdZdat) {
        const uint32_t length = LoadBig<uint32_t>(piece + kZdatLengthOffset);
        if (length > pieceSize - kZdatDataOffset) {
            SM_RefuseBlock(buf, at, "a 'Zdat' piece of %u bytes claims %u compressed bytes", pieceSize,
                           length);
            return false;
        }
    }
    TStreamData* record = gParseInfo.record;
    if (!record) return true;  // nothing under assembly: skipped
    uint8_t* data = record->data.get();
    EStreamPieceResult result;
    if (subTag == kIdSDAT)
        result = Stream_DeliverSdatPiece(piece, pieceSize, data, record->dataSize, &gParseInfo.delivered);
    else if (subTag == kIdRdat)
        result = Stream_DeliverRdatPiece(piece, pieceSize, data, record->dataSize, &gParseInfo.delivered);
    else
        result = Stream_DeliverZdatPiece(piece, pieceSize, data, record->dataSize, &gParseInfo.delivered);
    if (result == kStreamPieceRefused) {
        SM_RefuseBlock(buf, at, "a data piece of %u bytes was refused", pieceSize);
        return false;
    }
    if (result == kStreamPieceComplete) CompleteChunk();
    return true;
}

void SM_DropChunkUnderAssembly(const char* why) {
    TStreamData* record = gParseInfo.record;
    if (!record) return;
    if (why) {
        char idText[5];
        SM_IdText(record->chunkId, idText);
        Diag_Printf("data stream %s: chunk '%s' %u (announced at %u) dropped after %u of %u bytes: %s",
                    SM_CurrentFileName(), idText, record->subId, gParseInfo.filePosition,
                    gParseInfo.delivered, record->dataSize, why);
    }
    FreeBlock(record);
    gParseInfo = {};
}

bool SM_ChunkUnderAssembly() {
    return gParseInfo.record != nullptr;
}

TStreamData* SM_TakeCompleted() {
    Kesto3DElemS* node = gKesto3DElemHead;
    if (!node) return nullptr;
    gKesto3DElemHead = node->next;
    if (!gKesto3DElemHead) gKesto3DElemTail = nullptr;
    --gKesto3DElemCount;
    TStreamData* record = node->record;
    ReturnPoolMem(gKesto3DElemPool, node);
    return record;
}

int32_t SM_CompletedCount() {
    return gKesto3DElemCount;
}

bool SM_CompletedQueueFull() {
    return gKesto3DElemCount >= kCompletedQueueSize;
}

void SM_FreeChunk(TStreamData* record) {
    FreeBlock(record);
}

void SM_OpenAssembly() {
    QueueReset();
    if (gKesto3DElemPool) DeleteMemPool(gKesto3DElemPool);
    const Allocator nodeAllocator(0, kMemoryPoolDefault, 1, 16);
    gKesto3DElemPool =
        CreateMemPoolFunc(nodeAllocator, kCompletedQueueSize, static_cast<int32_t>(sizeof(Kesto3DElemS)), 1,
                          16, __FILE__, __LINE__);
    if (!gKesto3DElemPool) Diag_Printf("data streams: no memory for the completed-chunk queue");
    gParseInfo = {};
}

void SM_CloseAssembly() {
    SM_DropChunkUnderAssembly(nullptr);
    // Chunks completed but never dispatched go with the queue.
    while (TStreamData* r = SM_TakeCompleted()) FreeBlock(r);
    QueueReset();
    DeleteMemPool(gKesto3DElemPool);
    gKesto3DElemPool = nullptr;
}
