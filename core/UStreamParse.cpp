// The container walk of the data-stream loader: steps through the container chunks of one block buffer,
// hands 'SHOC' pieces to the chunk assembly, takes the stream name from 'SWVR' chunks and offers video
// chunks to the video manager. Any chunk whose header or size cannot be trusted refuses the rest of its
// block with a diagnostic.
#include <algorithm>
#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "graphics/VideoSequence.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace {

constexpr uint32_t kIdSHOC = FourCC("SHOC");
constexpr uint32_t kIdSHDR = FourCC("SHDR");
constexpr uint32_t kIdSDAT = FourCC("SDAT");
constexpr uint32_t kIdRdat = FourCC("Rdat");
constexpr uint32_t kIdZdat = FourCC("Zdat");
constexpr uint32_t kIdFILL = FourCC("FILL");
constexpr uint32_t kIdSWVR = FourCC("SWVR");
constexpr uint32_t kIdMPG2 = FourCC("MPG2");
constexpr uint32_t kIdVP6m = FourCC("VP6m");

constexpr uint32_t kContainerHeaderSize = 8;
constexpr uint32_t kShocSubTagEnd = 0x14;  // a 'SHOC' piece reaches at least past its sub-tag
constexpr uint32_t kShdrPieceSize = 0x40;
constexpr uint32_t kSwvrNameOffset = 0x40;
constexpr uint32_t kSwvrNameLength = 16;
constexpr uint32_t kVideoChannelOffset = 0x0C;

char gStreamName[kSwvrNameLength + 1] = {};

void TakeStreamName(const uint8_t* chunk) {
    std::memcpy(gStreamName, chunk + kSwvrNameOffset, kSwvrNameLength);
    gStreamName[kSwvrNameLength] = 0;
    const size_t len = std::strlen(gStreamName);
    static const char kSuffix[] = ".stream";
    for (size_t i = 0; i < len; ++i) {
        const size_t m = std::min<size_t>(7, len - i);
        bool match = true;
        for (size_t k = 0; k < m && match; ++k)
            match = std::tolower(static_cast<uint8_t>(gStreamName[i + k])) == kSuffix[k];
        if (match) {
            gStreamName[i] = 0;
            return;
        }
    }
}

// Offers a video chunk to the video manager's channel. A chunk it takes carries a reference to its block
// buffer in its id word, so that its release finds the buffer; a chunk it refuses is left as it was and
// is not held.
bool OfferVideoChunk(StreamBlockBuf* buf, uint8_t* chunk, uint32_t channel) {
    uint8_t id[4];
    std::memcpy(id, chunk, 4);
    const uint32_t reference = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(buf));
    std::memcpy(chunk, &reference, 4);
    if (VI_bOfferDataStreamChunk(chunk, channel)) return true;
    std::memcpy(chunk, id, 4);
    return false;
}

// One 'SHOC' piece: an 'SHDR' announces a client chunk, 'SDAT', 'Rdat' and 'Zdat' carry its data; other
// sub-tags are skipped. False when the block was refused.
bool ParseShoc(StreamBlockBuf* buf, uint8_t* chunk, uint32_t size, uint32_t at) {
    if (size < kShocSubTagEnd) {
        SM_RefuseBlock(buf, at, "a 'SHOC' piece of %u bytes is shorter than its sub-tag's header", size);
        return false;
    }
    const uint32_t subTag = LoadBig<uint32_t>(chunk + 0x10);
    if (subTag == kIdSHDR) {
        if (size < kShdrPieceSize) {
            SM_RefuseBlock(buf, at, "an 'SHDR' piece of %u bytes is shorter than its %u-byte header", size,
                           kShdrPieceSize);
            return false;
        }
        return SM_LoadStreamChunk(buf, chunk, size, at) != ShdrResult::Malformed;
    }
    if (subTag == kIdSDAT || subTag == kIdRdat || subTag == kIdZdat)
        return SM_DeliverDataPiece(buf, subTag, chunk, size, at);
    return true;
}

}  // namespace

const char* SM_CurrentFileName() {
    const StreamControlS* cb = Stream_CurrentControl();
    if (!cb || cb->currentIndex < 0 || cb->currentIndex >= kMaxStreamFiles) return "(no file)";
    return cb->list.names[cb->currentIndex];
}

void SM_IdText(uint32_t id, char out[5]) {
    FourCCToString(id, out);
    for (int i = 0; i < 4; ++i)
        if (static_cast<uint8_t>(out[i]) < 0x20 || static_cast<uint8_t>(out[i]) > 0x7E) out[i] = '?';
}

void SM_RefuseBlock(StreamBlockBuf* buf, uint32_t at, const char* fmt, ...) {
    char why[160];
    va_list args;
    va_start(args, fmt);
    std::vsnprintf(why, sizeof why, fmt, args);
    va_end(args);
    Diag_Printf("data stream %s: block at %u refused at offset %u: %s", SM_CurrentFileName(),
                buf->filePosition, at, why);
    SM_DropChunkUnderAssembly("its block was refused");
    buf->parseOffset = kStreamBlockSize;
}

void SM_ResetStreamName() {
    gStreamName[0] = 0;
}

const char* Stream_GetStreamName() {
    return gStreamName;
}

bool SM_ParseBuffer(StreamBlockBuf* buf) {
    uint8_t* block = buf->data();
    const uint32_t limit = std::min(buf->validBytes, kStreamBlockSize);
    while (buf->parseOffset < limit) {
        // A full completed queue holds the parser (and so the reader) back until dispatch drains it.
        if (SM_CompletedQueueFull()) return false;
        const uint32_t at = buf->parseOffset;
        const uint32_t room = limit - at;
        if (room < kContainerHeaderSize) {
            SM_RefuseBlock(buf, at, "%u bytes are left, too few for a chunk header", room);
            break;
        }
        uint8_t* chunk = block + at;
        const uint32_t id = LoadBig<uint32_t>(chunk);
        if (id == kIdFILL) {
            buf->parseOffset = kStreamBlockSize;
            break;
        }
        const uint32_t size = LoadBig<uint32_t>(chunk + 4);
        if (size < kContainerHeaderSize) {
            SM_RefuseBlock(buf, at, "a chunk of %u bytes is smaller than its %u-byte header", size,
                           kContainerHeaderSize);
            break;
        }
        if (size > room) {
            SM_RefuseBlock(buf, at, "a chunk of %u bytes runs past the block's %u bytes", size, room);
            break;
        }
        bool refused = false;
        switch (id) {
            case kIdSHOC:
                refused = !ParseShoc(buf, chunk, size, at);
                break;
            case kIdSWVR:
                if (size < kSwvrNameOffset + kSwvrNameLength) {
                    SM_RefuseBlock(buf, at, "an 'SWVR' chunk of %u bytes is shorter than its %u-byte header",
                                   size, kSwvrNameOffset + kSwvrNameLength);
                    refused = true;
                } else {
                    TakeStreamName(chunk);
                }
                break;
            case kIdMPG2:
            case kIdVP6m:
                if (size < kVideoChannelOffset + 4) {
                    SM_RefuseBlock(buf, at, "a video chunk of %u bytes is shorter than its %u-byte header",
                                   size, kVideoChannelOffset + 4);
                    refused = true;
                } else if (OfferVideoChunk(buf, chunk, LoadBig<uint32_t>(chunk + kVideoChannelOffset))) {
                    ++buf->holdCount;
                }
                break;
            default:
                break;  // not this loader's
        }
        if (refused) break;
        buf->parseOffset = at + size;
    }
    return true;
}
