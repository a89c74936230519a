// The client table and the dispatch of the data-stream loader: clients register a load callback (and
// optionally a check callback) per chunk id; each completed chunk, its names resolved against the current
// name block, goes to the first client of its id, the resource registry (name blocks), the audio code, the
// catch-all client of the tools, or is freed.
#include <cstring>

#include "audio/Ses.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

TLoadChunkCallbackEntry gLoadChunkCallbackList[kLoadChunkCallbackSlots];
int32_t gNumLoadChunkCallbacks = 0;

namespace {

constexpr uint32_t kIdRPNS = FourCC("RPNS");
constexpr uint32_t kIdCctr = FourCC("Cctr");
constexpr uint32_t kIdastm = FourCC("astm");

bool gClientTableOpen = false;
TStreamCheckCallback gGlobalChunkCheckerCallback = nullptr;
TStreamCatchAllCallback gCatchAllClient = nullptr;

// The current name block and whether the registry holds it (one it does not hold is the loader's to free).
TStreamData* gRPNstrings = nullptr;
bool gRPNstringsFiled = false;
// The name of every chunk whose name cannot be resolved.
const char kNoName[1] = "";

const TLoadChunkCallbackEntry* FindClient(uint32_t id) {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        if (gLoadChunkCallbackList[i].chunkId == id) return &gLoadChunkCallbackList[i];
    return nullptr;
}

}  // namespace

const TLoadChunkCallbackEntry* SM_FindChecker(uint32_t id) {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        if (gLoadChunkCallbackList[i].chunkId == id && gLoadChunkCallbackList[i].check)
            return &gLoadChunkCallbackList[i];
    return nullptr;
}

namespace {

const char* ResolveName(uint32_t offset) {
    if (!gRPNstrings) return kNoName;
    const uint8_t* data = gRPNstrings->data.get();
    const uint32_t size = gRPNstrings->dataSize;
    if (offset >= size || !std::memchr(data + offset, 0, size - offset)) return kNoName;
    return reinterpret_cast<const char*>(data + offset);
}

void NameBlockReleased(TStreamData* record) {
    if (gRPNstrings == record) {
        gRPNstrings = nullptr;
        gRPNstringsFiled = false;
    }
}

void SetCurrentNameBlock(TStreamData* record, bool filed) {
    if (gRPNstrings && gRPNstrings != record && !gRPNstringsFiled) SM_FreeChunk(gRPNstrings);
    gRPNstrings = record;
    gRPNstringsFiled = filed;
}

void ReceiveNameBlock(TStreamData* record) {
    if (TStreamData* old = Resources_Get(kIdRPNS, record->subId)) {
        if (old->dataSize == record->dataSize &&
            std::memcmp(old->data.get(), record->data.get(), record->dataSize) == 0) {
            SM_FreeChunk(record);
            SetCurrentNameBlock(old, true);
            return;
        }
        Resources_Del(old);
    }
    record->releaseHook = &NameBlockReleased;
    Resources_Add(record);
    SetCurrentNameBlock(
        record, gCurrentResourceClass == kResourceClassKept || gCurrentResourceClass == kResourceClassHole);
}

}  // namespace

// ---- Client registration --------------------------------------------------------------------------------

bool Stream_RegisterLoadChunkCallback(uint32_t chunkId, TStreamLoadCallback load,
                                      TStreamCheckCallback check) {
    if (!gClientTableOpen) {
        char idText[5];
        SM_IdText(chunkId, idText);
        Diag_Printf("stream client '%s' not registered: the loader is not open", idText);
        return false;
    }
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i) {
        TLoadChunkCallbackEntry& e = gLoadChunkCallbackList[i];
        if (e.chunkId == chunkId && e.load == load) {
            ++e.refCount;
            return true;
        }
    }
    if (gNumLoadChunkCallbacks >= kMaxLoadChunkCallbacks) return false;
    gLoadChunkCallbackList[gNumLoadChunkCallbacks++] = {chunkId, load, check, 1};
    return true;
}

bool Stream_UnregisterLoadChunkCallback(uint32_t chunkId) {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i) {
        if (gLoadChunkCallbackList[i].chunkId != chunkId) continue;
        if (--gLoadChunkCallbackList[i].refCount <= 0) {
            for (int32_t k = i; k + 1 < gNumLoadChunkCallbacks; ++k)
                gLoadChunkCallbackList[k] = gLoadChunkCallbackList[k + 1];
            --gNumLoadChunkCallbacks;
            gLoadChunkCallbackList[gNumLoadChunkCallbacks] = {};
        }
        return true;
    }
    return false;
}

void Stream_RegisterGlobalChunkChecker(TStreamCheckCallback check) {
    gGlobalChunkCheckerCallback = check;
}
void Stream_UnregisterGlobalChunkChecker() {
    gGlobalChunkCheckerCallback = nullptr;
}
void Stream_SetCatchAllClient(TStreamCatchAllCallback client) {
    gCatchAllClient = client;
}

void SM_Dispatch(TStreamData* record) {
    const uint32_t delivered = record->secondWord;
    record->secondWord = 0;
    record->next = nullptr;
    record->prev = nullptr;
    for (int k = 0; k < 3; ++k) record->name[k] = ResolveName(record->name[k].raw());
    switch (record->chunkId) {
        case kIdRPNS:
            ReceiveNameBlock(record);
            return;
        case kIdCctr:
            SM_FreeChunk(record);
            return;
        case kIdastm:
            Ses_ProcessStreamFileHdr(record);
            SM_FreeChunk(record);
            return;
        default:
            break;
    }
    if (const TLoadChunkCallbackEntry* entry = FindClient(record->chunkId)) {
        entry->load(record);
    } else if (gCatchAllClient) {
        gCatchAllClient(record, delivered);
    } else {
        SM_FreeChunk(record);
    }
}

TStreamCheckCallback SM_GlobalChecker() {
    return gGlobalChunkCheckerCallback;
}

void SM_OpenClients() {
    for (TLoadChunkCallbackEntry& e : gLoadChunkCallbackList) e = {};
    gNumLoadChunkCallbacks = 0;
    gClientTableOpen = true;
    // Whatever the name block was, the phase start has emptied its memory or the registry has let it go.
    gRPNstrings = nullptr;
    gRPNstringsFiled = false;
}

void SM_CloseClientTable() {
    gClientTableOpen = false;
}

void SM_ReleaseNameBlock() {
    if (gRPNstrings && !gRPNstringsFiled) SM_FreeChunk(gRPNstrings);
    gRPNstrings = nullptr;
    gRPNstringsFiled = false;
}
