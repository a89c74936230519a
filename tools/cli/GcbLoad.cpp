#include "tools/cli/GcbLoad.h"

#include <cstring>
#include <filesystem>

#include "audio/Aud.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/MemManager.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "platform/base/Endian.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainGameData.h"
#include "core/UNetwork.h"
#include "core/threads.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"

namespace gcbload {
namespace {

namespace fs = std::filesystem;

std::vector<LoadedChunk>* gOut = nullptr;
std::vector<std::string> gFolders;  // the disc root of each entry of the list being loaded
std::vector<std::string> gNames;
bool gRootFailed = false;

void CatchAll(TStreamData* record, uint32_t delivered) {
    LoadedChunk c;
    c.id = record->chunkId;
    c.subId = record->subId;
    c.memoryClass = record->memoryClass;
    if (c.id == FourCC("zfxf") && record->dataSize > 20000 && record->memoryClass != 0) c.memoryClass = 3;
    c.dataSize = record->dataSize;
    const uint8_t* data = record->data.get();
    c.data.assign(data, data + delivered);
    for (int k = 0; k < 3; ++k) c.names[k] = record->name[k].get();
    gOut->push_back(std::move(c));
    gGolfAllocator.Free(record, 0);
}

void UseRoot(int32_t entry) {
    if (entry < 0 || static_cast<size_t>(entry) >= gFolders.size()) return;
    if (!DVDHostSetRoot(gFolders[static_cast<size_t>(entry)].c_str())) gRootFailed = true;
}

// The end callback of an entry sets the next entry's root before the loader opens it.
void EndOfEntry(int32_t entry) { UseRoot(entry + 1); }

}  // namespace

void StartUp() {
    static bool up = [] {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        File_InitOnce();
        Stream_InitOnce();
        // The start-up file's stream-file header goes to the audio memory stack, as in the game, where
        // the audio driver has made it before any file loads.
        AudMemStack_Init();
        return true;
    }();
    (void)up;
}

bool LoadFiles(const std::vector<std::string>& files, std::vector<LoadedChunk>* out) {
    StartUp();
    gOut = out;
    gRootFailed = false;
    const unsigned diagnosticsBefore = Diag_Count();
    Stream_InitModule();
    Resources_InitModule();
    // Name blocks are the loader's own: filed in no class, so each list keeps only the current one.
    Resources_vSetCurrentResourceClass(static_cast<Resources_EResourceClass>(-1));
    Stream_SetCatchAllClient(&CatchAll);
    for (size_t first = 0; first < files.size(); first += kMaxStreamFiles) {
        const size_t count = std::min<size_t>(kMaxStreamFiles, files.size() - first);
        static StreamFileListS list;
        list = StreamFileListS{};
        list.count = static_cast<int32_t>(count);
        gFolders.clear();
        gNames.clear();
        for (size_t i = 0; i < count; ++i) {
            const fs::path p = fs::absolute(files[first + i]);
            gFolders.push_back(p.parent_path().string());
            std::snprintf(list.names[i], kStreamFileNameSize, "%s", p.filename().string().c_str());
            list.endCallbacks[i] = &EndOfEntry;
            list.endArguments[i] = static_cast<int32_t>(i);
        }
        UseRoot(0);
        const int32_t index = Stream_OpenStreamFiles(&list);
        if (index < 0) {
            Diag_Printf("gcb: the loader refused the list (%d)", index);
            break;
        }
        while (Stream_Progress()) OSSleepMilliseconds(1);
        Stream_CloseStreamFile(index);
    }
    Stream_SetCatchAllClient(nullptr);
    Stream_CloseModule();
    Resources_CloseModule();
    gOut = nullptr;
    return !gRootFailed && Diag_Count() == diagnosticsBefore;
}

TStreamData* ChunkRecord(uint32_t id, uint32_t subId, const std::vector<uint8_t>& data, uint32_t memoryClass) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    const QV::TagValuePair classTag(QV::kTagMemoryClass, static_cast<int32_t>(memoryClass));
    const QV::TagValuePair alignment(QV::kTagAlignment, 16, &classTag);
    auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, alignment));
    if (!block) return nullptr;
    auto* record = reinterpret_cast<TStreamData*>(block);
    std::memset(static_cast<void*>(record), 0, sizeof *record);
    record->data = block + 64;
    record->memoryClass = memoryClass;
    record->chunkId = id;
    record->subId = subId;
    record->dataSize = size;
    if (size) std::memcpy(block + 64, data.data(), size);
    return record;
}

void HandHoleChunk(const LoadedChunk& c) {
    constexpr uint32_t kIdTact = 0x74414354;  // 'tACT'
    if (c.id != kTerrainRendererChunkId && c.id != kTerrainGameDataChunkId && c.id != kNetworkChunkId &&
        c.id != FourCC("Cact"))
        return;
    TStreamData* r = ChunkRecord(c);
    if (!r) {
        Diag_Printf("out of game memory for chunk %08x", c.id);
        return;
    }
    if (c.id == kTerrainRendererChunkId) {
        Ter_LoadTERFromStream(r);
    } else if (c.id == kTerrainGameDataChunkId) {
        Ter_LoadTGDFromStreamStatic(r);
    } else if (c.id == kNetworkChunkId) {
        Network_DownloadData(r);
    } else {
        char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(r->data.get()), r->dataSize, kIdTact, r->subId);
        const uint8_t kind = sub && LoadBig<uint32_t>(sub + 4) > 12 ? uint8_t(sub[12]) : 0;
        if (kind == 5)
            Ter_ParseTeeActor(r);
        else if (kind == 6)
            Ter_ParseCupActor(r);
        else
            gGolfAllocator.Free(r, 0);
    }
}

}  // namespace gcbload
