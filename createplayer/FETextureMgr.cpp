// The front end's texture manager and the soundtrack chunks.
#include "createplayer/FETextureMgr.h"

#include <algorithm>
#include <cstring>

#include "core/GolfAllocator.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// Sorts incoming "txf2" chunks by sub-id and keeps what they carry in globals: a block of template
// images with a palette, two logo texture groups, a ball texture and two numbered group slots.
// FEtm_InitFETextureMgr and LS_vInitOnce have to run before the chunks that need their buffers
// arrive, because a chunk whose buffer is null is dropped. A chunk handed to a callback belongs to
// it and is freed there, so whatever must last is taken out first. FEtm_CloseFETextureMgr releases
// the block, groups and slots. The "TUNZ" and "TNZT" callbacks at the end follow the same
// ownership rule.
uint8_t* gTattooDataStruct = nullptr;
TStreamData* LS_ballTxf = nullptr;
uint8_t* LS_txfData = nullptr;
uint8_t* LOGO1_txfData = nullptr;
uint8_t* LOGO2_txfData = nullptr;
TX_STextureGroup* ptgLogo1TattooTexGroup = nullptr;
TX_STextureGroup* ptgLogo2TattooTexGroup = nullptr;
TX_STextureGroup* gFETextureSlotGroup[kFETextureSlots] = {nullptr, nullptr};
uint8_t gFETextureSlotHasData[kFETextureSlots] = {0, 0};
// One past the highest slot filled so far; FEtm_CloseFETextureMgr walks only up to here.
int32_t FE_currMaxIndex = 0;

uint8_t QVTunzInfo[kQVTunzRecords * kQVTunzRecordSize] = {};
QVTunzMgr_t QVTunzMgr = {0};

namespace {

constexpr uint32_t kTxf2 = FourCC("txf2");
constexpr uint32_t kTUNZ = FourCC("TUNZ");
constexpr uint32_t kTNZT = FourCC("TNZT");

// The alignment tag holds the address of the memory-class tag, so both locals must stay alive
// until the allocator returns.
void* Alloc(uint32_t size, uint32_t alignment, int32_t memoryClass) {
    QV::TagValuePair cls(QV::kTagMemoryClass, memoryClass);
    QV::TagValuePair align(QV::kTagAlignment, int32_t(alignment), &cls);
    return gGolfAllocator.Alloc(size, align);
}

// An unlisted format gives 0, which makes LoadLogos work out a size of 0 bytes and copy nothing. A
// 64 x 64 image takes 2,048 bytes at 4 bits and 4,096 at 8.
uint32_t BitsPerTexel(int32_t format) {
    switch (format) {
        case 0: case 8: case 14: return 4;
        case 1: case 9: return 8;
        case 2: case 4: case 5: return 16;
        case 6: return 32;
        default: return 0;
    }
}

// The block is made on first need, by whichever of the logo or palette chunks comes first. Its
// size is exactly 1,024 palette bytes plus 90 images of 4,096, which is 369,664.
bool TattooBlock() {
    if (!gTattooDataStruct) gTattooDataStruct = static_cast<uint8_t*>(Alloc(kFETattooBlockSize, 32, 1));
    return gTattooDataStruct != nullptr;
}

// A texture group read from the chunk with the temporary allocator {1, 1, 16}.
TX_STextureGroup* ReadGroup(TStreamData* chunk, int32_t loadParameter) {
    const Allocator saved = Allocator::tempAlloc;
    Allocator::tempAlloc = Allocator(1, kMemoryPoolDefault, 1, 16);
    TX_STextureGroup* g = TX_spDownloadData(Allocator::tempAlloc, chunk, nullptr, loadParameter);
    // The temporary allocator is a shared static, so it is put back at once, whether or not the
    // read gave a group.
    Allocator::tempAlloc = saved;
    // A view's texels and palettes stay in the chunk: freeing the group must leave them.
    if (g && loadParameter == kTXLoadTemporaryView) g->dataNotOwned = 1;
    return g;
}

// The size test comes before the subtraction, so dataSize - n cannot wrap below zero. With 5,000
// bytes of data and n = 4,096, offsets up to 904 pass.
bool Inside(const TStreamData* chunk, const uint8_t* p, uint32_t n) {
    const uint8_t* start = chunk->data.get();
    return p >= start && n <= chunk->dataSize && uint32_t(p - start) <= chunk->dataSize - n;
}

// Copies each template into a fixed place in the block, image i at 1024 + 4096 * i, so image 2
// starts at byte 9,216. The callback leaves the freeing of the chunk to this function.
void LoadLogos(TStreamData* chunk) {
    TX_STextureGroup* g = ReadGroup(chunk, kTXLoadTemporaryView);
    if (g && TattooBlock()) {
        const uint32_t n = std::min<uint32_t>(uint32_t(std::max<int16_t>(g->textureCount, 0)), kFETemplateImages);
        if (uint32_t(g->textureCount) > n) Diag_Printf("fe textures: %d logo templates; the first 90 are kept", g->textureCount);
        for (uint32_t i = 0; i < n; ++i) {
            const TX_STextureGroupTexture& t = g->textures[i];
            uint32_t bytes = uint32_t(t.width) * uint32_t(t.height) * BitsPerTexel(t.format) / 8;
            if (bytes > kFETemplateImageSize) {
                Diag_Printf("fe textures: logo template %u of %u bytes is cut to 4096", i, bytes);
                bytes = kFETemplateImageSize;
            }
            const uint8_t* from = g->texelData + uint32_t(t.mips[0].offset);
            // A skipped image leaves its place unused and does not shift the later ones, since
            // look-ups go by image number.
            if (!g->texelData || !Inside(chunk, from, bytes)) continue;
            std::memcpy(gTattooDataStruct + kFELogoPaletteSize + kFETemplateImageSize * i, from, bytes);
        }
    } else if (!g) {
        Diag_Printf("fe textures: the logo templates were refused");
    }
    // The group goes before the chunk, because its texels and palettes still point into the
    // chunk's data.
    if (g) TX_vFreeTextureGroup(g);
    gGolfAllocator.Free(chunk, 0);
}

// Takes the palette used by the chunk's first texture and puts it at the start of the block, ahead
// of the images.
void LoadPalette(TStreamData* chunk) {
    TX_STextureGroup* g = ReadGroup(chunk, kTXLoadTemporaryView);
    if (g && g->textureCount > 0 && g->clutCount > 0 && TattooBlock()) {
        const int16_t c = g->textures[0].clutIndex;
        if (c >= 0 && c < g->clutCount && g->clutData) {
            const TX_STextureGroupCLUT& clut = g->cluts[c];
            const uint32_t bits = 16;  // every palette format has 16-bit entries
            // Two bytes an entry: 256 entries give 512 bytes. The cap of 1,024 keeps a longer
            // palette from running into image 0.
            uint32_t bytes = std::min<uint32_t>((bits * uint32_t(clut.entryCount) + 7) / 8, kFELogoPaletteSize);
            const uint8_t* from = g->clutData + uint32_t(clut.offset);
            if (Inside(chunk, from, bytes)) std::memcpy(gTattooDataStruct, from, bytes);
        }
    }
    if (g) TX_vFreeTextureGroup(g);
    gGolfAllocator.Free(chunk, 0);
}

// The texture-group list slots of the two logo groups (-1 none).
int32_t sLogoSlot[2] = {-1, -1};

// A second logo group frees the one it replaces (through the list when it was entered there).
void ReplaceGroup(int32_t which, TX_STextureGroup* g) {
    // A reference to the global itself, so the assignment below changes what the rest of the
    // program sees.
    TX_STextureGroup*& slot = which == 0 ? ptgLogo1TattooTexGroup : ptgLogo2TattooTexGroup;
    if (slot) {
        // The list is asked whether the id still stands for this group. If it does not, the group
        // is freed directly, so that another group now under that id is left alone.
        if (sLogoSlot[which] >= 0 && TG_spGetTextureGroup(sLogoSlot[which]) == slot) TG_vFreeTextureGroupID(sLogoSlot[which]);
        else TX_vFreeTextureGroup(slot);
    }
    slot = g;
    sLogoSlot[which] = g ? TG_iAddTextureGroup(g) : -1;
}

}  // namespace

void FEtm_vStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    // Only the last five decimal digits choose the handler: 310005 is handled as 10005.
    const uint32_t kind = chunk->subId % 100000;
    switch (kind) {
        case 10000: {
            if (LS_ballTxf && LS_txfData) {
                std::memcpy(static_cast<void*>(LS_ballTxf), chunk, sizeof(TStreamData));
                const uint32_t n = std::min<uint32_t>(chunk->dataSize, kLSBallDataSize);
                std::memcpy(LS_txfData, chunk->data.get(), n);
                // The copied header still points at the chunk's data, its list neighbours and its
                // hook. All of these are replaced or cleared, because the chunk is freed below
                // while this copy lives on.
                LS_ballTxf->data = LS_txfData;
                LS_ballTxf->dataSize = n;
                LS_ballTxf->next = nullptr;
                LS_ballTxf->prev = nullptr;
                LS_ballTxf->releaseHook = nullptr;
            }
            break;
        }
        case 10002:
        case 10003: {
            uint8_t* data = kind == 10002 ? LOGO1_txfData : LOGO2_txfData;
            if (!data) break;
            const uint32_t n = std::min<uint32_t>(chunk->dataSize, kFELogoDataSize);
            std::memcpy(data, chunk->data.get(), n);
            const Allocator saved = Allocator::tempAlloc;
            Allocator::tempAlloc = Allocator(1, kMemoryPoolDefault, 1, 16);
            TX_STextureGroup* g = TX_spDownloadDirectData(Allocator::tempAlloc, data, n, nullptr, 0);
            Allocator::tempAlloc = saved;
            if (!g) {
                Diag_Printf("fe textures: logo texture %u was refused", kind);
                break;
            }
            ReplaceGroup(kind == 10002 ? 0 : 1, g);
            break;
        }
        // Both loaders free the chunk themselves, so these cases return; a break would reach the
        // shared free and release it twice.
        case 10005: LoadLogos(chunk); return;
        case 10006: LoadPalette(chunk); return;
        default: {
            if (kind >= uint32_t(kFETextureSlots)) {
                Diag_Printf("fe textures: txf2 %u has no slot; freed", chunk->subId);
                break;
            }
            TX_STextureGroup* g = ReadGroup(chunk, 0);
            if (!g) {
                Diag_Printf("fe textures: txf2 %u was refused", chunk->subId);
                break;
            }
            // The old group is dropped only once the new one has been read, so a refused chunk
            // leaves the slot as it was.
            if (TX_STextureGroup* old = gFETextureSlotGroup[kind]) TX_vFreeTextureGroup(old);
            gFETextureSlotGroup[kind] = g;
            gFETextureSlotHasData[kind] = 1;
            FE_currMaxIndex = std::max<int32_t>(FE_currMaxIndex, int32_t(kind) + 1);
            break;
        }
    }
    gGolfAllocator.Free(chunk, 0);
}

void FEtm_vRegisterStreamClients() { Stream_RegisterLoadChunkCallback(kTxf2, &FEtm_vStreamCallback, nullptr); }
void FEtm_vUnregisterStreamClients() { Stream_UnregisterLoadChunkCallback(kTxf2); }

// Slots and buffer pointers are overwritten without being freed, so a second start needs
// FEtm_CloseFETextureMgr in between.
void FEtm_InitFETextureMgr() {
    FE_currMaxIndex = 0;
    for (int32_t i = 0; i < kFETextureSlots; ++i) {
        gFETextureSlotGroup[i] = nullptr;
        gFETextureSlotHasData[i] = 0;
    }
    LOGO1_txfData = static_cast<uint8_t*>(Alloc(kFELogoDataSize, 32, 1));
    LOGO2_txfData = static_cast<uint8_t*>(Alloc(kFELogoDataSize, 32, 1));
}

void FEtm_CloseFETextureMgr() {
    if (gTattooDataStruct) gGolfAllocator.Free(gTattooDataStruct, 0);
    gTattooDataStruct = nullptr;
    // A null group makes ReplaceGroup free the held one and empty its slot. This comes before the
    // two buffers are freed, because the logo groups were built from them.
    ReplaceGroup(1, nullptr);
    ReplaceGroup(0, nullptr);
    if (LOGO2_txfData) gGolfAllocator.Free(LOGO2_txfData, 0);
    if (LOGO1_txfData) gGolfAllocator.Free(LOGO1_txfData, 0);
    LOGO1_txfData = LOGO2_txfData = nullptr;
    for (int32_t i = 0; i < FE_currMaxIndex && i < kFETextureSlots; ++i) {
        if (gFETextureSlotGroup[i]) TX_vFreeTextureGroup(gFETextureSlotGroup[i]);
        gFETextureSlotGroup[i] = nullptr;
        gFETextureSlotHasData[i] = 0;
    }
    FE_currMaxIndex = 0;
}

// Later calls keep both blocks and only clear the header again. FEtm_CloseFETextureMgr does not
// touch them.
void LS_vInitOnce() {
    if (!LS_ballTxf) LS_ballTxf = static_cast<TStreamData*>(Alloc(sizeof(TStreamData), 16, 0));
    if (!LS_txfData) LS_txfData = static_cast<uint8_t*>(Alloc(kLSBallDataSize, 16, 0));
    if (LS_ballTxf) std::memset(static_cast<void*>(LS_ballTxf), 0, sizeof(TStreamData));
}

const uint8_t* FEtm_GetTattooTemplateData(int32_t set, int32_t index) {
    if (!gTattooDataStruct || index < 0) return nullptr;
    // Set 1, index 2 is image 47, at byte 1024 + 47 * 4096 = 193,536. Set 0 is not stopped at 45,
    // so its index 45 is the same image as index 0 of set 1. The 64-bit sums keep a large index
    // from wrapping into range.
    const uint64_t image = uint64_t(index) + (set == 0 ? 0 : 45);
    const uint64_t at = kFELogoPaletteSize + kFETemplateImageSize * image;
    if (at + kFETemplateImageSize > kFETattooBlockSize) return nullptr;
    return gTattooDataStruct + at;
}

// ---- soundtrack chunks -------------------------------------------------------------------------------

void UI_vQVTunzLoadfromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t size = chunk->dataSize;
    // Cleared first, so a short chunk leaves zeros and no titles from an earlier one.
    std::memset(QVTunzInfo, 0, sizeof QVTunzInfo);
    std::memcpy(QVTunzInfo, chunk->data.get(), std::min<uint32_t>(size, sizeof QVTunzInfo));
    // Only whole records count: 100 bytes make 3 tracks, and more than 736 bytes still make 23.
    QVTunzMgr.trackCount = int32_t(std::min<uint32_t>(size / kQVTunzRecordSize, kQVTunzRecords));
    if (size != sizeof QVTunzInfo) Diag_Printf("soundtrack: a TUNZ chunk of %u bytes (736 expected)", size);
    gGolfAllocator.Free(chunk, 0);
}

// The chunk's contents are not read, but it still has to be freed here.
void UI_vQVTunzLoadTexturefromStream(TStreamData* chunk) {
    if (chunk) gGolfAllocator.Free(chunk, 0);
}

void UI_vQVTunzRegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kTUNZ, &UI_vQVTunzLoadfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kTNZT, &UI_vQVTunzLoadTexturefromStream, nullptr);
}

void UI_vQVTunzUnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kTUNZ);
    Stream_UnregisterLoadChunkCallback(kTNZT);
}
