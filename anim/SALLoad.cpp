// The stream callbacks of the animation chunks: global libraries, clip banks, clip-file indices and the
// characters' own libraries, and their registrations.
#include <cstring>

#include "anim/SKALib.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/CircularBuffer.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// Takes animation chunks from the stream and turns them into banks, libraries and clip-file
// indices held by the animation manager, an index table or a character. Each callback owns the
// chunk it is handed: it either frees it or keeps it as the memory behind the loaded object. A
// library is given whatever bank its gender's slot holds at that moment, so the bank has to be in
// place first. In the front end one raw image waits in gpFESalData until it is assigned; in the
// game gNumSalsLoaded selects the player who gets the next library.
void* gpFESalData = nullptr;
int32_t gNumSalsLoaded = 0;

namespace {

constexpr uint32_t kAnimChannel = 0x414E494D;  // 'ANIM'
// Size of the waiting image; it changes together with gpFESalData and is 0 when there is none.
uint32_t sFESalSize = 0;

void* Alloc64(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    // The alignment tag points at the class tag, so both must live until the call returns.
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 64, &cls));
}

void FreeChunk(TStreamData* chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
}

char* CopyOf(const void* data, uint32_t size) {
    // An empty input still gets a one-byte block, so null means only that memory ran out.
    auto* block = static_cast<char*>(Alloc64(size ? size : 1));
    if (block && size) std::memcpy(block, data, size);
    if (!block) Diag_Printf("SALLOAD: no memory for a copy of %u bytes", size);
    return block;
}

uint32_t Le32(const void* p) {
    // Reading byte by byte gives the same value on any host and needs no alignment.
    const auto* b = static_cast<const uint8_t*>(p);
    return uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24;
}

void FreeFEImage() {
    if (gpFESalData) gGolfAllocator.Free(gpFESalData, 0);
    gpFESalData = nullptr;
    sFESalSize = 0;
}

}  // namespace

void SKALib_vBankStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    SKALibAnimationManager* m = SKALibMgr();
    const uint32_t g = chunk->subId;
    // An occupied slot keeps its bank, because libraries loaded earlier were handed that one; the
    // newcomer is freed.
    if (!m || g > 2 || m->banks[g]) {
        FreeChunk(chunk);
        return;
    }
    TSKABank* bank = SKALIB_LoadBNKFromMem(reinterpret_cast<char*>(chunk->data.get()), 16, chunk->dataSize);
    if (!bank) {
        FreeChunk(chunk);
        return;
    }
    // The bank was loaded in place inside the chunk's data, so the chunk is kept with it and not
    // freed.
    bank->chunk = chunk;
    m->banks[g] = bank;
}

void SKALib_vStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    SKALibAnimationManager* m = SKALibMgr();
    const uint32_t g = chunk->subId;
    if (!m || g > 2 || m->libraries[g]) {
        FreeChunk(chunk);
        return;
    }
    char* data = reinterpret_cast<char*>(chunk->data.get());
    const uint32_t size = chunk->dataSize;
    TSKALibPatchList& list = m->patchLists[g];
    // The word at byte 312 tells a bank-backed library from a base one. It is read from the raw
    // bytes, since the loader has not run yet, and only when the header is complete.
    const bool bankBacked = size >= kSALHeaderSize && Le32(data + 312) != 0;
    if (!bankBacked && list.base) {
        Diag_Printf("SALLOAD: a second base library for gender %u is dropped", g);
        FreeChunk(chunk);
        return;
    }
    // The copy has to be taken before loading, which works in place on the chunk's data. Failing
    // to get one is not fatal: the library is still installed, with a base image size of 0.
    char* copy = CopyOf(data, size);
    TSKALibrary* lib = SKALIB_LoadSALFromMem(data, m->banks[g], size);
    if (!lib) {
        if (copy) gGolfAllocator.Free(copy, 0);
        FreeChunk(chunk);
        return;
    }
    // Both kinds of library leave their raw copy here, so the one loaded last replaces the earlier
    // image.
    if (list.baseImage) gGolfAllocator.Free(list.baseImage, 0);
    list.baseImage = copy;
    list.baseImageSize = copy ? size : 0;
    // The library lies inside the chunk, so it records the chunk itself, the block that was
    // allocated, and not the data address.
    lib->image = reinterpret_cast<char*>(chunk);
    if (lib->bank) m->libraries[g] = lib;
    else list.base = lib;
}

void SAC_vStreamHeaderCallback(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t g = chunk->subId;
    if (g > 1) {
        Diag_Printf("SALLOAD: a clip-file index for gender %u is ignored", g);
        FreeChunk(chunk);
        return;
    }
    const uint32_t size = chunk->dataSize;
    // Bytes left over after the last whole record are ignored.
    const uint32_t count = size / kSACIndexRecordSize;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    auto* records = static_cast<TSACIndexRecord*>(gGolfAllocator.Alloc(size ? size : 1, cls));
    if (!records) {
        Diag_Printf("SALLOAD: no memory for the clip-file index of gender %u", g);
        FreeChunk(chunk);
        return;
    }
    static const ByteSwapDesc kIndexSwap[] = {{4, 4}, {4, 4}, {16, 1}, {4, 1}};
    char* in = reinterpret_cast<char*>(chunk->data.get());
    // The call advances `in` from record to record; only the first two words of each are swapped,
    // the remaining 20 bytes being copied as they are.
    for (uint32_t i = 0; i < count; ++i) BYTESWAP_SwapRecord(&in, reinterpret_cast<char*>(&records[i]), kIndexSwap, 4);
    SKAStreamIndex& index = s_skaStreamIndexTable[g];
    // The old index is released only now, so a failed allocation above leaves it in use.
    if (index.records) gGolfAllocator.Free(index.records, 0);
    index.records = records;
    index.count = static_cast<int32_t>(count);
    FreeChunk(chunk);
}

void SKALib_vUnregisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(FourCC("SAL "));
    Stream_UnregisterLoadChunkCallback(FourCC("BNK "));
    Stream_UnregisterLoadChunkCallback(FourCC("SASH"));
}

void SALLOAD_LoadSalCallbackFE(TStreamData* chunk) {
    if (!chunk) return;
    FreeFEImage();
    // The image is kept raw; conversion waits for SALLOAD_AssignSalToCharacter, which knows the
    // gender and so the bank.
    gpFESalData = CopyOf(chunk->data.get(), chunk->dataSize);
    sFESalSize = gpFESalData ? chunk->dataSize : 0;
    FreeChunk(chunk);
}

TSKALibrary* SALLOAD_AssignSalToCharacter(int32_t gender) {
    if (!gpFESalData) {
        cPrintf(kAnimChannel, "ERROR: SALLOAD_AssignSalToCharacter - SAL not loaded yet?!?!?\n");
        return nullptr;
    }
    SKALibAnimationManager* m = SKALibMgr();
    TSKABank* bank = m && gender >= 0 && gender <= 2 ? m->banks[gender] : nullptr;
    char* image = static_cast<char*>(gpFESalData);
    const uint32_t size = sFESalSize;
    // The image is taken out of the globals before loading, so it can be assigned only once: a
    // second call returns null until another chunk arrives.
    gpFESalData = nullptr;
    sFESalSize = 0;
    TSKALibrary* lib = SKALIB_LoadSALFromMem(image, bank, size);
    if (!lib) gGolfAllocator.Free(image, 0);
    return lib;
}

void SALLOAD_LoadSALIntoPatch(const char* image, uint32_t size, TCharacter* character) {
    SKALibAnimationManager* m = SKALibMgr();
    if (!image || !character || !m) return;
    if (size < kSALHeaderSize) {
        Diag_Printf("SALLOAD: a character library of %u bytes has no 328-byte header; refused", size);
        return;
    }
    // Both words are read before conversion. A library with no bank word and bit 0 of its flags
    // clear becomes a patch; any other becomes the character's own library directly.
    const uint32_t bankWord = Le32(image + 312), flags = Le32(image + 316);
    const int32_t kind = character->gender;
    const bool streamed = bankWord == 0 && !(flags & 1);
    char* copy;
    if (kind != 2 && streamed) {
        // The memory type override is lifted for this one copy and put back at once, so later
        // allocations see it again.
        MemTypeOverrideFunc previous = SetMemTypeOverrideFunc(nullptr);
        copy = CopyOf(image, size);
        SetMemTypeOverrideFunc(previous);
    } else {
        copy = CopyOf(image, size);
    }
    if (!copy) return;
    TSKABank* bank = kind >= 0 && kind <= 2 ? m->banks[kind] : nullptr;
    TSKALibrary* lib = SKALIB_LoadSALFromMem(copy, bank, size);
    if (!lib) {
        gGolfAllocator.Free(copy, 0);
        return;
    }
    if (!streamed) {
        character->animLibrary = lib;
        return;
    }
    if (kind < 0 || kind > 2) {
        Diag_Printf("SALLOAD: a character of kind %d has no patch list; its library is dropped", kind);
        SKALIB_Free(lib);
        return;
    }
    TSKALibPatchList& list = m->patchLists[kind];
    // Checked before the two further allocations, so a full list costs only the release of the
    // library.
    if (list.numPatches >= kSKAMaxPatches) {
        Diag_Printf("SALLOAD: gender %d already has %d patches; an 11th is refused", kind, kSKAMaxPatches);
        SKALIB_Free(lib);
        return;
    }
    // The first copy was converted by the loader, so the patch needs a second, untouched one.
    char* second = CopyOf(image, size);
    auto* merged = static_cast<char*>(Alloc64(kSKAMergedLibrarySize));
    // The list is changed only after both allocations succeed; a failure leaves it as it was.
    if (!second || !merged) {
        if (second) gGolfAllocator.Free(second, 0);
        if (merged) gGolfAllocator.Free(merged, 0);
        SKALIB_Free(lib);
        return;
    }
    TSKALibPatch& patch = list.patches[list.numPatches++];
    patch = TSKALibPatch{};
    patch.library = lib;
    patch.image = second;
    patch.imageSize = size;
    patch.id = character->model + 3;
    patch.modelId = -1;
    patch.character = character;
    // The in-game callback raises the counter after this call, so here it is still the index of
    // the player being loaded.
    const int32_t p = gNumSalsLoaded;
    const int32_t golfer = p >= 0 && p < 4 ? gg.golfer[p] : 0;
    // Golfers 61 to 64 are marked custom: 62 gives 1, 60 gives 0, and so does a player index
    // outside 0 to 3.
    patch.custom = golfer >= 61 && golfer <= 64 ? 1 : 0;
    std::memset(merged, 0, kSKAMergedLibrarySize);
    // The character gets the zeroed merge buffer, while the loaded library stays with the patch.
    character->animLibrary = merged;
}

void SALLOAD_LoadSalCallbackIG(TStreamData* chunk) {
    if (!chunk) return;
    const int32_t p = gNumSalsLoaded;
    // Arrival order decides the owner: the first library after a reset goes to player 0, the next
    // to player 1.
    TCharacter* c = p >= 0 && p < 4 ? gsCharacterSelection[p].character : nullptr;
    if (!c) {
        Diag_Printf("SALLOAD: a character library arrived for player %d, who has no character; dropped", p);
        FreeChunk(chunk);
        return;
    }
    SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(chunk->data.get()), chunk->dataSize, c);
    // Counted even if the library was refused, so the next chunk still goes to the next player.
    ++gNumSalsLoaded;
    FreeChunk(chunk);
}

void SALLOAD_LoadFlagSalCallbackIG(TStreamData* chunk) {
    if (!chunk) return;
    TCharacter* flag = nullptr;
    // The flag holder is the first character of gender 2.
    for (TCharacter* c : gspCharacter)
        if (c && c->gender == 2) {
            flag = c;
            break;
        }
    SKALibAnimationManager* m = SKALibMgr();
    if (!flag || !m) {
        Diag_Printf("SALLOAD: the flag holder's library arrived with no flag holder; dropped");
        FreeChunk(chunk);
        return;
    }
    // The library is built in a copy, which lets the chunk be freed on every path.
    char* copy = CopyOf(chunk->data.get(), chunk->dataSize);
    if (copy) {
        TSKALibrary* lib = SKALIB_LoadSALFromMem(copy, m->banks[2], chunk->dataSize);
        if (lib) flag->animLibrary = lib;
        else gGolfAllocator.Free(copy, 0);
    }
    FreeChunk(chunk);
}

void SALLOAD_RegisterStreamClientsFE() {
    Stream_RegisterLoadChunkCallback(FourCC("CSAL"), &SALLOAD_LoadSalCallbackFE, nullptr);
    FreeFEImage();
}

void SALLOAD_UnRegisterStreamClientsFE() {
    Stream_UnregisterLoadChunkCallback(FourCC("CSAL"));
    FreeFEImage();
}

// Unlike the front-end unregistration, this leaves a waiting image alone.
void SALLOAD_UnRegisterCharacterCallback() { Stream_UnregisterLoadChunkCallback(FourCC("CSAL")); }
void SALLOAD_RegisterFlagCallback() {
    Stream_RegisterLoadChunkCallback(FourCC("FSAL"), &SALLOAD_LoadFlagSalCallbackIG, nullptr);
}
void SALLOAD_UnRegisterFlagCallback() { Stream_UnregisterLoadChunkCallback(FourCC("FSAL")); }
// Needed before another round of character libraries; otherwise counting goes on and chunks past
// player 3 are dropped.
void SALLOAD_ResetSalLoader() { gNumSalsLoaded = 0; }
