// Character textures.
#include "character/CharacterTex.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include "createplayer/CrAPVitals.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/LogoDesign.h"
#include "createplayer/Preset.h"
#include "character/FaceBlend.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/UStream.h"
#include "core/stream.h"
#include "createplayer/CrAPInfo.h"
#include "game/GOentry.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "graphics/DynTex.h"
#include "graphics/RawTexture.h"
#include "graphics/ScreenMask.h"
#include "graphics/TXRFile.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

// Turns texture-info blocks into per-golfer record sets and streams the matching pixel data into
// dynamic texture groups. CharacterTex_LoadTextureInfo copies the needed records, opens the data
// file and marks a set as present. Character_AddTextureLoadRequest then queues one request per
// present set, and the begin and end callbacks build the load list, tint, patch and bind the
// result. gCharTexLoader shares two groups among the golfers, so CharacterTex_Init has to run
// before slots are handed out. With three or more players the groups pass from golfer to golfer;
// the front end instead swaps one golfer between two groups.
CharTexLoader_t gCharTexLoader = {};
int32_t gCharacterTextureBudgetSize = 0;
TStreamData* gCharacterFaceTextures[2] = {nullptr, nullptr};

namespace {

constexpr uint32_t kTextureRecordBytes = sizeof(TX_STextureGroupTexture);
constexpr uint32_t kClutRecordBytes = sizeof(TX_STextureGroupCLUT);
// Bytes one texture takes in a set's block: its record, a CLUT record of its own and an extra for
// both.
constexpr uint32_t kPerRecordBytes = sizeof(TX_STextureGroupTexture) + sizeof(TX_STextureGroupCLUT) +
                                     sizeof(TX_STextureGroupTextureExtra) + sizeof(TX_STextureGroupCLUTExtra);
// CLUT indices are handled as int16_t, so a larger count would give indices that read back as
// negative.
constexpr int32_t kMaxRecords = 0x7FFF;
constexpr const char* kLogoPrefix = "_usrtextr";
constexpr uint32_t kLogoPixels = CrAPLogoBlock_t::kPixels;
constexpr uint32_t kLogoClutBytes = 512;
constexpr int32_t kGameModeFERun = 3, kGameModeFEStreaming = 10;

// Decides two things below: which of a golfer's groups is current, and whether a set keeps the
// whole block or just the textures its skins name.
bool FrontEnd() { return gg.mode == kGameModeFERun || gg.mode == kGameModeFEStreaming; }

// The two sizes at the head of a block stay little-endian even after its records are swapped, so
// the same block can be checked again for the next golfer.
uint32_t Le32(const uint8_t* p) { return QV::Endian::little_get(p, 4); }

// The clamp keeps the player loops inside the four player numbers that PlayerCharacter accepts.
int32_t PlayersOfGame() { return std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4); }

// The loader has two groups: from three players on, at least one golfer is without one and the
// groups have to change hands.
bool SharedSlotsInUse() { return PlayersOfGame() >= 3; }

TCharacter* PlayerCharacter(PlayerNumber_t p) {
    if (p < 0 || p >= 4) return nullptr;
    GamePlayer* gp = GetGamePlayer(p);
    return gp ? gp->character : nullptr;
}

void Name(const HashString& id, char* out) { id.ToString(out, 17); }

// The load source is the last thing CharacterTex_LoadTextureInfo sets, so a set whose loading
// stopped early does not count as present.
bool SetPresent(const TCharacter* ch, int32_t s) {
    return s >= 0 && s < kCharTexSets && ch->skins[s] && ch->textures.sets[s].load.source;
}

// Also returns 0 when no set is present, so a caller must know by other means that there is one;
// Character_AddTextureLoadRequest returns before calling this if it queued nothing.
int32_t FirstPresent(const TCharacter* ch) {
    for (int32_t s = 0; s < kCharTexSets; ++s)
        if (SetPresent(ch, s)) return s;
    return 0;
}

// The next present set after `s`, wrapping to the first.
int32_t NextPresent(const TCharacter* ch, int32_t s) {
    // With sets 0 and 2 present, 0 is followed by 2, and 2 finds nothing higher and wraps to 0. A
    // single present set follows itself.
    for (int32_t n = s + 1; n < kCharTexSets; ++n)
        if (SetPresent(ch, n)) return n;
    return FirstPresent(ch);
}

// Copies eight bytes per part and per texture part. Where either buffer is missing the copy is
// skipped and the destination keeps its old states.
void CopyStateBuffers(TSkin* skin, int32_t from, int32_t to) {
    const HWDataHeaderT* m = SKN_Model(skin);
    if (!m) return;
    if (skin->partStates[from] && skin->partStates[to] && m->numParts > 0)
        std::memcpy(skin->partStates[to].get(), skin->partStates[from].get(), size_t(m->numParts) * 8);
    if (skin->textureStates[from] && skin->textureStates[to] && m->numTexParts > 0)
        std::memcpy(skin->textureStates[to].get(), skin->textureStates[from].get(), size_t(m->numTexParts) * 8);
}

// Part selections move through the buffers in one direction: kStateBufferAll to kStateBufferLoad
// when a load starts, on to kStateBuffer1 when it ends, and to kStateBufferDrawn when the textures
// are put to use. That last step passes rebuild, which flags the skins because the drawn selection
// has changed.
void CopyAll(TCharacter* ch, int32_t from, int32_t to, bool rebuild) {
    for (TSkin* skin : ch->skins) {
        if (!skin) continue;
        CopyStateBuffers(skin, from, to);
        if (rebuild) skin->flags |= kSkinRebuildUsed;
    }
}

// The texture pointer is the start of the block that also holds the CLUTs and extras, so one free
// releases the four arrays. Fixed memory is just let go, since it does not come from SKN_Alloc.
// Clearing the source makes the set absent for SetPresent. The data file stays open; CloseFile
// deals with it.
void FreeSet(TCharacterTexSet& set) {
    if (set.textures && !set.fixedMemory) SKN_Free(set.textures);
    set.textures = nullptr;
    set.cluts = nullptr;
    set.textureCount = set.clutCount = 0;
    set.fixedMemory = 0;
    set.load.source = nullptr;
}

// A negative handle means no file. CharacterTex_InitRecord must have set it to -1 once, as a
// zeroed record would look like an open file 0.
void CloseFile(TCharacterTexSet& set) {
    if (set.load.file >= 0) File_Close(set.load.file);
    set.load.file = -1;
}

// Allocates the four record arrays of a set in one block: texture records, CLUT records (one per texture,
// a texture's CLUT in its own position), texture extras and CLUT extras.
bool AllocRecords(TCharacterTexSet& set, int32_t n, bool fixed) {
    // A count of 0 still allocates room for one record, so the set gets a valid block and the
    // array offsets stay well defined.
    const uint32_t bytes = uint32_t(std::max(n, 1)) * kPerRecordBytes;
    void* block = fixed ? GamePlayerManager::Character_MemAlloc_Fixed(bytes, 16) : SKN_Alloc(bytes, 16);
    if (!block) {
        Diag_Printf("character textures: no memory for %d texture records", n);
        return false;
    }
    // Clearing matters for textures without a CLUT: CopyRecord leaves their CLUT position
    // untouched, so it holds zeros.
    std::memset(block, 0, bytes);
    set.textures = static_cast<TX_STextureGroupTexture*>(block);
    // The CLUTs start after the allocated number of textures, not after the number finally filled
    // in. The pointer is stored because that allocated number is not kept.
    set.cluts = reinterpret_cast<TX_STextureGroupCLUT*>(set.textures + std::max(n, 1));
    set.fixedMemory = fixed ? 1 : 0;
    return true;
}

// n is the number of records in use and may be smaller than the number allocated. The extras then
// start right behind the n used CLUT records and still end inside the block.
TX_STextureGroupTextureExtra* TextureExtras(const TCharacterTexSet& set, int32_t n) {
    return reinterpret_cast<TX_STextureGroupTextureExtra*>(set.cluts + std::max(n, 1));
}
TX_STextureGroupCLUTExtra* ClutExtras(const TCharacterTexSet& set, int32_t n) {
    return reinterpret_cast<TX_STextureGroupCLUTExtra*>(TextureExtras(set, n) + std::max(n, 1));
}

// Copies one record of the block into position k of the set, with its CLUT when the block holds it (a
// CLUT index outside the block's CLUT records gives none).
void CopyRecord(TCharacterTexSet& set, int32_t k, const TX_STextureGroupTexture& rec,
                const TX_STextureGroupCLUT* cluts, int32_t clutCount) {
    set.textures[k] = rec;
    // The index is read as signed so that -1, the mark for a texture without CLUT, is recognised.
    const int32_t ci = int16_t(rec.clutIndex);
    if (ci == -1) return;
    if (ci < 0 || ci >= clutCount) {
        char name[17];
        Name(rec.id, name);
        Diag_Printf("character textures: \"%s\" names CLUT %d of %d; it takes none", name, ci, clutCount);
        set.textures[k].clutIndex = int16_t(-1);
        return;
    }
    set.cluts[k] = cluts[ci];
    // The index is rewritten to the new position. A record that names CLUT 3 of the block and goes
    // to position 2 gets cluts[2] = block CLUT 3 and clutIndex 2. Two textures that share a CLUT
    // in the block therefore end up with a copy each.
    set.textures[k].clutIndex = int16_t(k);
}

// Keeps the list free of empty names and duplicates by a linear search. Once the list is full,
// further names are dropped without a message and get no record.
void AddName(HashString* names, int32_t* count, int32_t capacity, const HashString& id) {
    if (id.IsEmpty()) return;
    for (int32_t i = 0; i < *count; ++i)
        if (names[i].IsEquals(id)) return;
    if (*count < capacity) names[(*count)++].Set(id);
}

}  // namespace

// ---- the block and the record

bool CharacterTex_CheckTextureInfo(const uint8_t* block, uint32_t size, uint32_t* textureBytes, uint32_t* clutBytes) {
    if (!block) return false;
    // A size of 0 means the caller does not know the block's length: both length checks are then
    // skipped, while the limit on record counts below still applies.
    if (size != 0 && size < 8) {
        Diag_Printf("character textures: a texture-info block of %u bytes refused (its sizes take 8)", size);
        return false;
    }
    const uint32_t t = Le32(block), c = Le32(block + 4);
    // Summed in 64 bits because the sizes come from the file. With t = 0xFFFFFFF0 and c = 0x20 a
    // 32-bit sum would wrap to 24 and pass the test.
    const uint64_t total = 8 + uint64_t(t) + c;
    if (size != 0 && total > size) {
        Diag_Printf("character textures: a texture-info block announcing %u + %u bytes of records refused: it holds %u",
                    t, c, size);
        return false;
    }
    if (t / kTextureRecordBytes > uint32_t(kMaxRecords) || c / kClutRecordBytes > uint32_t(kMaxRecords)) {
        Diag_Printf("character textures: a texture-info block of %u texture and %u CLUT records refused",
                    t / kTextureRecordBytes, c / kClutRecordBytes);
        return false;
    }
    // The outputs are optional and are written just on success; a refused block leaves the
    // caller's values alone.
    if (textureBytes) *textureBytes = t;
    if (clutBytes) *clutBytes = c;
    return true;
}

// Zero is a valid slot and a valid file handle here, so a zeroed record must pass through this
// before its slots are taken back or its files closed.
void CharacterTex_InitRecord(TCharacter* ch) {
    if (!ch) return;
    for (int8_t& s : ch->textures.sharedSlots) s = -1;
    for (TCharacterTexSet& set : ch->textures.sets) set.load.file = -1;
}

// Gives the group that is shown and loaded into. The front end switches between two by the low bit
// of currentGroup; otherwise it is the first. The result is null while the golfer holds no group.
DynTexGroupT* CharacterTex_CurrentGroup(const TCharacter* ch) {
    if (!ch) return nullptr;
    if (FrontEnd() && ch->textures.numDynGroups > 1) return ch->textures.dynGroups[ch->textures.currentGroup & 1];
    return ch->textures.dynGroups[0];
}

// Set 0 goes by the golfer's model, set 2 is one file common to the golfers, and other sets go by
// the head. File numbers start at 1: model 4 gives 05alltex.fxg and model 23 gives 24alltex.fxg.
void CharacterTex_DataFileName(const TCharacter* ch, int32_t set, char* out, uint32_t size) {
    const char* root = "";
    if (set == 2)
        std::snprintf(out, size, "%sdata\\Char\\CharStrm\\PropTex\\PropTex.fxg", root);
    else
        std::snprintf(out, size, "%sdata\\Char\\CharStrm\\CharTex\\%02dalltex.fxg", root,
                      int((set == 0 ? ch->model : ch->headIndex) + 1));
}

// ---- the shared groups

void CharacterTex_Init(int32_t budget) {
    // The budget is remembered because the composite groups are created later with the same size.
    gCharacterTextureBudgetSize = budget;
    // The groups of an earlier phase went with its memory and its texture manager: they are forgotten,
    // not freed.
    gCharTexLoader = {};
    gCharTexLoader.numSlots = 2;
    for (int32_t k = 0; k < gCharTexLoader.numSlots; ++k) {
        // Without a texture manager, or if creation fails, the slot has no group and
        // CharacterTex_GiveFreeSlots passes over it.
        gCharTexLoader.slots[k].group =
            gCharDynTex ? gCharDynTex->Create(100, budget, 0, uint32_t(budget >> 8), 4) : nullptr;
        gCharTexLoader.slots[k].busy = 0;
    }
    // The face callback fills empty entries and frees later chunks, so stale pointers left here
    // would keep the new phase's faces out.
    gCharacterFaceTextures[0] = gCharacterFaceTextures[1] = nullptr;
}

// Golfers that hold a slot are not told: their dynGroups would still point at the freed groups.
// Their slots should be taken back before this runs.
void CharacterTex_Close() {
    for (CharTexLoaderSlot_t& s : gCharTexLoader.slots) {
        if (s.group && gCharDynTex) gCharDynTex->Free(s.group);
        s = {nullptr, 0};
    }
    gCharTexLoader.character = nullptr;
    gCharTexLoader.numSlots = 0;
}

// Gives the golfer one or two groups, according to numDynGroups (0 counts as 1). Slots it already
// holds are kept, so calling this again is harmless. The slot number and the group pointer are set
// together, because CharacterTex_TakeSlotsBack needs the first to undo the second.
void CharacterTex_GiveFreeSlots(TCharacter* ch) {
    if (!ch) return;
    const int32_t wanted = std::clamp(ch->textures.numDynGroups, 1, 2);
    for (int32_t i = 0; i < wanted; ++i) {
        if (ch->textures.sharedSlots[i] >= 0) continue;
        for (int32_t k = 0; k < std::min(gCharTexLoader.numSlots, kCharTexLoaderSlots); ++k) {
            CharTexLoaderSlot_t& s = gCharTexLoader.slots[k];
            if (s.busy || !s.group) continue;
            s.busy = 1;
            ch->textures.sharedSlots[i] = int8_t(k);
            ch->textures.dynGroups[i] = s.group;
            break;
        }
        // The golfer simply stays without this group; callers find out from a null
        // CharacterTex_CurrentGroup.
        if (ch->textures.sharedSlots[i] < 0)
            Diag_Printf("character textures: no free shared texture group for player %d", int(ch->playerNumber));
    }
}

// Entries without a slot are skipped, so repeated calls do no harm. The group pointer is cleared
// only while it still is that slot's group.
void CharacterTex_TakeSlotsBack(TCharacter* ch) {
    if (!ch) return;
    for (int32_t i = 0; i < 2; ++i) {
        const int32_t k = ch->textures.sharedSlots[i];
        if (k < 0 || k >= kCharTexLoaderSlots) continue;
        gCharTexLoader.slots[k].busy = 0;
        if (ch->textures.dynGroups[i] == gCharTexLoader.slots[k].group) ch->textures.dynGroups[i] = nullptr;
        ch->textures.sharedSlots[i] = -1;
    }
    // Whoever takes the group next overwrites its contents, so the golfer counts as not loaded
    // even if it gets the same group again.
    ch->textures.ready = 0;
}

// ---- texture information

void CharacterTex_LoadTextureInfo(TCharacter* ch, TSkin* const* skins, int32_t skinCount, int32_t set,
                                  uint8_t currentSelection, const uint8_t* allStates, uint8_t swap) {
    if (!ch || set < 0 || set >= kCharTexSets) return;
    auto* block = static_cast<uint8_t*>(ch->textureData[set]);
    if (!block || !ch->skins[set]) return;
    TCharacterTexSet& out = ch->textures.sets[set];
    // The old records go before the new block is checked: a refused block leaves the set empty and
    // absent instead of showing the previous textures.
    FreeSet(out);
    uint32_t t = 0, c = 0;
    if (!CharacterTex_CheckTextureInfo(block, ch->textures.infoSize[set], &t, &c)) return;
    // Layout of the block: two 4-byte sizes, t bytes of texture records, then c bytes of CLUT
    // records.
    auto* records = reinterpret_cast<TX_STextureGroupTexture*>(block + 8);
    auto* cluts = reinterpret_cast<TX_STextureGroupCLUT*>(block + 8 + t);
    if (swap) {
        // A block that golfers of one body share is converted by the first golfer's load: the texture
        // records carry the mark of it, and the CLUT records, which carry none, are left as they are then
        // (a second swap would turn them back into the file's order).
        const bool converted = t >= kTextureRecordBytes && (records[0].flags & kTXFlagSwapped);
        // The mark has to be looked up before this call, which leaves the texture records
        // converted.
        TX_vByteSwapTextureData(records, int32_t(t));
        if (!converted) TX_vByteSwapCLUTData(reinterpret_cast<char*>(cluts), int32_t(c));
    }
    // The division drops an incomplete record at the end of either part.
    const int32_t count = int32_t(t / kTextureRecordBytes), clutCount = int32_t(c / kClutRecordBytes);

    int32_t n = 0;
    if (FrontEnd() || !skins || skinCount <= 0) {
        // Every texture stays.
        if (!AllocRecords(out, count, false)) return;
        // Positions match the block here, so paired records remain neighbours without special
        // care.
        for (int32_t i = 0; i < count; ++i) CopyRecord(out, i, records[i], cluts, clutCount);
        n = count;
    } else {
        // Static, as are the rows below, so the contents survive between calls and nameCount alone
        // says what is valid. Two loads must not run through here at the same time.
        static HashString names[kTextureTintListSize * 2];
        int32_t nameCount = 0;
        const int32_t capacity = int32_t(std::size(names));
        // Either the textures of the current part states are collected, into a fixed table, or
        // those of every state, into a table that SkinPart_CreateTextureListAll allocates and this
        // branch frees.
        if (currentSelection) {
            static DynTexList_t rows[kTextureTintListSize];
            const int32_t r = SkinPart_CreateTextureList(skins, skinCount, rows, kTextureTintListSize, allStates, 0);
            for (int32_t i = 0; i < r; ++i) AddName(names, &nameCount, capacity, rows[i].id);
        } else {
            DynTexList_t* rows = nullptr;
            const int32_t r = SkinPart_CreateTextureListAll(skins, skinCount, &rows);
            for (int32_t i = 0; i < r; ++i) AddName(names, &nameCount, capacity, rows[i].id);
            SKN_Free(rows);
        }
        // Textures named by the golfer's TXR files are added too; without a record they could not
        // be loaded.
        for (int32_t f = 0; f < ch->txrCount && ch->txrFiles; ++f) {
            const char** list = nullptr;
            const int32_t k = ch->txrFiles[f].CreateCurrentTextureList(&list);
            for (int32_t i = 0; i < k && list; ++i) {
                if (!list[i]) continue;
                HashString id;
                // The length is bounded because a name may fill its field without a terminating
                // zero.
                id.Set(list[i], int(strnlen(list[i], kTXRNameSize)));
                AddName(names, &nameCount, capacity, id);
            }
            if (k > 0 && list) RawTexture_Free(list);
        }
        // Each name can bring a follow-on record, so twice the names is the upper limit: 10 names
        // take room for 20 records even if n ends at 12. A load for the current selection takes
        // fixed memory, which FreeSet does not give back.
        if (!AllocRecords(out, nameCount * 2, currentSelection != 0)) return;
        for (int32_t i = 0; i < nameCount; ++i) {
            int32_t found = -1;
            for (int32_t r = 0; r < count && found < 0; ++r)
                if (records[r].id.IsEquals(names[i])) found = r;
            if (found < 0) {
                // Drawn untextured: a cleared record without CLUT.
                std::memset(static_cast<void*>(&out.textures[n]), 0, sizeof(TX_STextureGroupTexture));
                // A cleared index would name CLUT 0; -1 says there is none.
                out.textures[n].clutIndex = int16_t(-1);
                ++n;
                continue;
            }
            // The record after a paired one belongs to it and is copied directly behind it: if
            // record 5 is paired and n is 2, records 5 and 6 go to positions 2 and 3.
            CopyRecord(out, n++, records[found], cluts, clutCount);
            // The last record's follow-on bit has no record to take.
            if ((records[found].flags & kTXFlagPaired) && found + 1 < count)
                CopyRecord(out, n++, records[found + 1], cluts, clutCount);
        }
    }
    out.textureCount = n;
    out.clutCount = n;
    // The CLUT count equals the texture count because CopyRecord gives a texture's CLUT the
    // texture's own position. The extras are located with the same n that is passed as count.
    TX_vInitEmptyDataTextureGroup(&ch->textures.groups[set], out.textures, out.cluts, TextureExtras(out, n),
                                  ClutExtras(out, n), n, n, 1);
    // A set that is loaded again still has the previous file open; its handle would be lost by the
    // assignment below.
    CloseFile(out);
    char path[128];
    CharacterTex_DataFileName(ch, set, path, sizeof path);
    out.load.file = File_Open(path, 0);
    // From here on SetPresent accepts the set and load requests include it.
    out.load.source = &ch->textures.groups[set];
}

void CharacterTex_LoadFaceTextureInfo(TCharacter* ch) {
    if (!ch) return;
    // The face set's block hangs on slotRecords[0], not on textureData. Records are kept whole,
    // without selection by name, and no data file is opened: CharacterTex_CreateCompositedTextures
    // hands the face chunk to the blender.
    auto* block = static_cast<uint8_t*>(ch->textures.slotRecords[0]);
    TCharacterTexSet& out = ch->textures.sets[kCharTexFaceSet];
    FreeSet(out);
    uint32_t t = 0, c = 0;
    if (!block || !CharacterTex_CheckTextureInfo(block, ch->textures.infoSize[kCharTexFaceSet], &t, &c)) return;
    auto* records = reinterpret_cast<TX_STextureGroupTexture*>(block + 8);
    auto* cluts = reinterpret_cast<TX_STextureGroupCLUT*>(block + 8 + t);
    TX_vByteSwapTextureData(records, int32_t(t));
    const int32_t count = int32_t(t / kTextureRecordBytes), clutCount = int32_t(c / kClutRecordBytes);
    if (!AllocRecords(out, count, false)) return;
    for (int32_t i = 0; i < count; ++i) CopyRecord(out, i, records[i], cluts, clutCount);
    out.textureCount = out.clutCount = count;
    TX_vInitEmptyDataTextureGroup(&ch->textures.groups[kCharTexFaceSet], out.textures, out.cluts,
                                  TextureExtras(out, count), ClutExtras(out, count), count, count, 1);
    out.load.source = &ch->textures.groups[kCharTexFaceSet];
}

void CharacterTex_FreeFaceTextureInfo(TCharacter* ch) {
    if (ch) FreeSet(ch->textures.sets[kCharTexFaceSet]);
}

bool CharacterTex_InstanceSets(TCharacter* ch, const TCharacter* templ) {
    // Gives a golfer its own copies of a template's records, so that changes to one golfer's
    // records do not reach the other. The template itself is refused, since its source pointers
    // would be cleared. The result is false if memory ran out for at least one set.
    if (!ch || !templ || ch == templ) return false;
    bool whole = true;
    for (int32_t s = 0; s < kCharacterSkins + 1; ++s) {
        TCharacterTexSet& set = ch->textures.sets[s];
        const TCharacterTexSet& from = templ->textures.sets[s];
        const TX_STextureGroup& group = templ->textures.groups[s];
        // A set whose source is not the template's own group (none, or one it does not hold) stays as it is.
        if (!from.textures || from.load.source != &group) continue;
        const int32_t n = std::max(0, int32_t(group.textureCount));
        // The old pointers are dropped without being freed, so the golfer must not own records in
        // this set when it comes here.
        set.textures = nullptr;
        set.cluts = nullptr;
        set.load.source = nullptr;
        if (!AllocRecords(set, n, true)) {
            set.textureCount = set.clutCount = 0;
            // The golfer's group is emptied as well, so it does not go on using arrays that belong
            // to the template. The remaining sets are still tried.
            ch->textures.groups[s].textureCount = ch->textures.groups[s].clutCount = 0;
            ch->textures.groups[s].textures = nullptr;
            ch->textures.groups[s].cluts = nullptr;
            whole = false;
            continue;
        }
        if (n > 0) {
            std::memcpy(static_cast<void*>(set.textures), group.textures, size_t(n) * sizeof(TX_STextureGroupTexture));
            if (group.cluts) std::memcpy(static_cast<void*>(set.cluts), group.cluts, size_t(n) * sizeof(TX_STextureGroupCLUT));
            if (group.textureExtras)
                std::memcpy(static_cast<void*>(TextureExtras(set, n)), group.textureExtras,
                            size_t(n) * sizeof(TX_STextureGroupTextureExtra));
            if (group.clutExtras)
                std::memcpy(static_cast<void*>(ClutExtras(set, n)), group.clutExtras,
                            size_t(n) * sizeof(TX_STextureGroupCLUTExtra));
        }
        // Only the array pointers are redirected. The counts in the golfer's group are left as
        // they are, so they must already match the template's.
        TX_STextureGroup& own = ch->textures.groups[s];
        own.textures = set.textures;
        own.cluts = set.cluts;
        own.textureExtras = TextureExtras(set, n);
        own.clutExtras = ClutExtras(set, n);
        // The source must be the golfer's own group: pointing at the template's would load through
        // the template's records.
        set.load.source = &own;
    }
    return whole;
}

// Must run before the blender reads the face chunk, since the offsets come from the file. A
// texture whose data end beyond the chunk loses its name and is passed over from then on.
void CharacterTex_CheckFaceRecords(TCharacter* ch, uint32_t dataSize) {
    if (!ch) return;
    TCharacterTexSet& set = ch->textures.sets[kCharTexFaceSet];
    TX_STextureGroup* g = &ch->textures.groups[kCharTexFaceSet];
    for (int32_t i = 0; i < set.textureCount; ++i) {
        TX_STextureGroupTexture& t = set.textures[i];
        if (t.id.IsEmpty()) continue;
        // The offset is taken as unsigned and added in 64 bits, so a huge value cannot wrap.
        // Offset 4096 with 2048 bytes ends at 6144: it passes for a 6144-byte chunk and is refused
        // for one of 6000.
        const uint64_t end = uint64_t(uint32_t(t.mips[0].offset)) + DynTex::GetMemorySize(g, uint32_t(i));
        if (end <= dataSize) continue;
        char name[17];
        Name(t.id, name);
        Diag_Printf("character textures: face texture \"%s\" lies past its %u-byte chunk; not loaded", name, dataSize);
        t.id.Clear();
    }
}

// Load requests hold pointers to the golfer and to its sets, so no load for this golfer may still
// be queued or running when its information is freed.
void CharacterTex_FreeTextureInfo(TCharacter* ch, int32_t) {
    if (!ch) return;
    CharacterTex_TakeSlotsBack(ch);
    ch->textures.ready = 0;
    if (gCharTexLoader.character == ch) gCharTexLoader.character = nullptr;
    for (TCharacterTexSet& set : ch->textures.sets) {
        FreeSet(set);
        CloseFile(set);
    }
    if (ch->textures.compositeGroup && gCharDynTex) gCharDynTex->Free(ch->textures.compositeGroup);
    ch->textures.compositeGroup = nullptr;
}

// ---- loading

void Character_AddTextureLoadRequest(TCharacter* ch, void (*begin)(void*), void (*end)(void*)) {
    // The callbacks are given the golfer but not the set. Requests are queued in ascending set
    // order, and loadingSet follows the same order: it starts at the first present set and the end
    // callback moves it to the next.
    if (!ch || !gCharDynTex) return;
    bool any = false;
    for (int32_t s = 0; s < kCharTexSets; ++s) {
        if (!SetPresent(ch, s)) continue;
        DynTexLoadRequestT* r = gCharDynTex->GetFreeLoadRequest();
        if (!r) {
            Diag_Printf("character textures: no free load request for player %d", int(ch->playerNumber));
            // Sets queued before the shortage keep their requests; the later ones are not loaded.
            break;
        }
        r->loadInfo = &ch->textures.sets[s].load;
        r->start = begin;
        r->argument = ch;
        r->end = end;
        gCharDynTex->AddLoadRequestToQueue(r);
        any = true;
    }
    // With nothing queued no end callback would come to clear gCharTexLoader.character, so the
    // golfer must not be entered as loading.
    if (!any) return;
    ch->textures.loadingSet = FirstPresent(ch);
    gCharTexLoader.character = ch;
}

namespace {

void BeginLoad(TCharacter* ch, bool inPlay) {
    if (!ch || !gCharDynTex) return;
    const int32_t s = ch->textures.loadingSet;
    if (s < 0 || s >= kCharTexSets) return;
    DynTexGroupT* group = CharacterTex_CurrentGroup(ch);
    // The golfer's sets load into one group, one after another. Resetting it again for a later set
    // would throw away the textures of the earlier ones.
    if (inPlay && s == FirstPresent(ch) && group) gCharDynTex->Reset(group);
    TCharacterTexSet& set = ch->textures.sets[s];
    set.load.destination = group;
    gCharDynTex->SetTexLoadInfo(&set.load);
    gCharDynTex->ResetAsyncLoader();
    // The golfer's texture states are set before they are copied into the load buffer. After the
    // list is built, the states are set once more for the golfer in video memory, which leaves
    // that golfer's as the last ones written.
    if (inPlay) Character_SetTextureStates(ch, ch->playerNumber);
    // Freezes the selection this load works for; changes made to kStateBufferAll while it runs do
    // not disturb it.
    CopyAll(ch, kStateBufferAll, kStateBufferLoad, false);
    // Unneeded textures are judged by the skins together, but the list is prepared for this set's
    // skin alone, because the source file is this set's.
    SkinPart_RemoveUnneededTextures(ch->skins, kCharacterSkins, group);
    SkinPart_PrepareTextureLoadList(&ch->skins[s], 1, group);
    if (inPlay && gCharacterUploadedInVRam >= 0)
        if (TCharacter* shown = PlayerCharacter(gCharacterUploadedInVRam))
            Character_SetTextureStates(shown, gCharacterUploadedInVRam);
    gCharDynTex->BeginAsyncLoading();
}

void EndLoad(TCharacter* ch, bool inPlay) {
    if (!ch || !gCharDynTex) return;
    DynTexGroupT* group = CharacterTex_CurrentGroup(ch);
    gCharDynTex->DoPatch(sCTM_NumInTintList, sCTM_TextureTintList);
    CopyAll(ch, kStateBufferLoad, kStateBuffer1, false);
    // In this load the group filled is the current one, so the states go straight through to the
    // drawn buffer.
    CopyAll(ch, kStateBuffer1, kStateBufferDrawn, true);
    // The data are changed before the group is bound: tints first, then the profile's logo, then,
    // in play, the composited textures.
    sApplyUserLogos(ch, group, ch->crapInfo);
    if (inPlay) CopyCompositedTextures(ch);
    gCharDynTex->VRAMBind(group);
    if (inPlay) {
        ch->textures.ready = 1;
        gCharTexLoader.character = nullptr;
    } else {
        FE_CRAPEnableTextureSwapping(true);
    }
    // Makes the next queued request's begin callback work on the next set.
    ch->textures.loadingSet = NextPresent(ch, ch->textures.loadingSet);
}

}  // namespace

// Adapters for the load queue: the argument is the golfer that Character_AddTextureLoadRequest
// stored in the request. The flag selects in-play handling, with group reset, texture states and
// composited textures.
void Character_BeginLoadTexturesCallbackIG(void* c) { BeginLoad(static_cast<TCharacter*>(c), true); }
void Character_EndLoadTexturesCallbackIG(void* c) { EndLoad(static_cast<TCharacter*>(c), true); }
void Character_BeginLoadTexturesCallbackFE(void* c) { BeginLoad(static_cast<TCharacter*>(c), false); }
void Character_EndLoadTexturesCallbackFE(void* c) { EndLoad(static_cast<TCharacter*>(c), false); }

// Prepares a new selection in the group that is not shown, so the golfer can go on being drawn
// from the current one. Starting from a copy means that just the changed textures have to be
// loaded.
void Character_BeginSwapTexturesCallbackFE(void* c) {
    auto* ch = static_cast<TCharacter*>(c);
    if (!ch || !gCharDynTex) return;
    FE_SetTextureSwapState(1);
    DynTexGroupT* current = CharacterTex_CurrentGroup(ch);
    DynTexGroupT* other = ch->textures.dynGroups[(ch->textures.currentGroup & 1) ^ 1];
    if (!other) return;
    gCharDynTex->Copy(current, other);
    const int32_t s = std::clamp(ch->textures.loadingSet, 0, kCharTexSets - 1);
    TCharacterTexSet& set = ch->textures.sets[s];
    set.load.destination = other;
    gCharDynTex->SetTexLoadInfo(&set.load);
    gCharDynTex->ResetAsyncLoader();
    // A texture part whose selection changes has the textures of its new state taken out of the copy, so
    // that they load (and tint) afresh; an unchanged part keeps what the copy holds.
    for (TSkin* skin : ch->skins) {
        const HWDataHeaderT* m = SKN_Model(skin);
        if (!m || !skin->textureStates[kStateBufferLoad] || !skin->textureStates[kStateBufferAll]) continue;
        for (int32_t t = 0; t < m->numTexParts; ++t) {
            // kStateBufferLoad still holds the selection of the last load and kStateBufferAll the
            // wanted one. The comparison has to come before CopyAll below, which makes the two
            // equal.
            const SkinPart_StatePair a = skin->textureStates[kStateBufferLoad][t];
            const SkinPart_StatePair b = skin->textureStates[kStateBufferAll][t];
            if (a.state != b.state || a.sub != b.sub) SkinPart_ReTintTexturesInState(skin, t, b.state, b.sub, other);
        }
    }
    CopyAll(ch, kStateBufferAll, kStateBufferLoad, false);
    SkinPart_RemoveUnneededTextures(ch->skins, kCharacterSkins, other);
    if (FaceBlend::sFaceBlender) FaceBlend::sFaceBlender->StartNewSwapTexStream(gCharDynTex, other);
    SkinPart_PrepareTextureLoadList(&ch->skins[s], 1, other);
    gCharDynTex->BeginAsyncLoading();
}

// Finishes the hidden group but leaves kStateBufferDrawn alone, since the old group is still
// shown. If the front end delays the swap, the textures stay marked as available until
// Character_ExecuteTextureSwapFE is called later.
void Character_EndSwapTexturesCallbackFE(void* c) {
    auto* ch = static_cast<TCharacter*>(c);
    if (!ch || !gCharDynTex) return;
    DynTexGroupT* other = ch->textures.dynGroups[(ch->textures.currentGroup & 1) ^ 1];
    gCharDynTex->DoPatch(sCTM_NumInTintList, sCTM_TextureTintList);
    if (FaceBlend::sFaceBlender) FaceBlend::sFaceBlender->EndNewSwapTexStream(gCharDynTex, other);
    CopyAll(ch, kStateBufferLoad, kStateBuffer1, false);
    FE_SetTextureSwapState(2);
    FE_SetTexturesAvailable(true);
    if (!FE_DelayTextureSwap()) Character_ExecuteTextureSwapFE(ch);
}

void Character_ExecuteTextureSwapFE(TCharacter* ch) {
    // The availability flag is used up by the swap, so a second call without a new load returns
    // here and does not flip back to the old group.
    if (!ch || !gCharDynTex || !FE_AreTexturesAvailable()) return;
    FE_SetTexturesAvailable(false);
    FE_SetTextureSwapState(0);
    // Flips between 0 and 1; the states drawn are changed together with the group they belong to.
    ch->textures.currentGroup = (ch->textures.currentGroup & 1) ^ 1;
    DynTexGroupT* group = ch->textures.dynGroups[ch->textures.currentGroup];
    CopyAll(ch, kStateBuffer1, kStateBufferDrawn, true);
    sApplyUserLogos(ch, group, ch->crapInfo);
    gCharDynTex->VRAMBind(group);
    // Drawing already under way may still use the old materials, so it has to end before they are
    // bound to the new group.
    DL_vWaitForEndOfDrawing();
    for (TSkin* skin : ch->skins)
        if (skin) SkinPart_BindMaterialsToModel(skin, group);
    gCharDynTex->VRAMUpload(group);
    for (TSkin* skin : ch->skins)
        if (skin) skin->refresh[0] = skin->refresh[1] = 1;
}

// ---- shared slots in play

void CharacterTex_WaitEndOfTextureLoader() {
    if (gCharDynTex) gCharDynTex->WaitEndOfTextureLoad();
}

// Advances a load a little at a time. This is what carries on a load started by
// CharacterTex_LoadAhead, which does not wait.
void CharacterTex_TextureLoader() {
    if (gCharDynTex && SharedSlotsInUse()) gCharDynTex->ProgressAsyncLoading();
}

// Readies the first golfer of a hole. Marking nothing as uploaded applies to smaller games too;
// the rest is for shared slots.
void CharacterTex_PreHoleInit() {
    gCharacterUploadedInVRam = -1;
    if (!SharedSlotsInUse() || !gCharDynTex) return;
    // A running load still writes into its golfer's group, so it must end before the slots are
    // taken back.
    CharacterTex_WaitEndOfTextureLoader();
    for (PlayerNumber_t p = 0; p < PlayersOfGame(); ++p)
        if (TCharacter* c = PlayerCharacter(p)) CharacterTex_TakeSlotsBack(c);
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    // The golfer that GetHonors names gets the groups first, or player 0 when there is no game
    // mode.
    TCharacter* first = PlayerCharacter(mode ? mode->GetHonors(4, 0) : 0);
    if (!first) return;
    CharacterTex_GiveFreeSlots(first);
    Character_AddTextureLoadRequest(first, &Character_BeginLoadTexturesCallbackIG, &Character_EndLoadTexturesCallbackIG);
    CharacterTex_WaitEndOfTextureLoader();
}

// Makes sure a golfer's textures are loaded before it is drawn, waiting if need be. The other
// golfers lose their slots, except one whose load is in progress: with player 1 to draw and player
// 2 loading, players 0 and 3 give theirs up and are flagged as missing textures.
void CharacterTex_PrepareForRendering(PlayerNumber_t player) {
    if (!SharedSlotsInUse() || !gCharDynTex) return;
    TCharacter* ch = PlayerCharacter(player);
    if (!ch) return;
    ch->flags &= ~kCharacterTexturesMissing;
    // The groups about to change hands may still be in use by drawing.
    DL_vWaitForEndOfDrawing();
    for (PlayerNumber_t p = 0; p < PlayersOfGame(); ++p) {
        TCharacter* other = PlayerCharacter(p);
        if (!other || other == ch || other == gCharTexLoader.character) continue;
        CharacterTex_TakeSlotsBack(other);
        other->flags |= kCharacterTexturesMissing;
    }
    if (ch->textures.ready) return;
    // The golfer's own load is already running, so it is enough to let it finish.
    if (ch == gCharTexLoader.character) {
        CharacterTex_WaitEndOfTextureLoader();
        return;
    }
    CharacterTex_WaitEndOfTextureLoader();
    // A completed load clears this pointer in EndLoad, and its golfer then keeps its slot. A
    // golfer still entered here did not get that far, so its slots are freed for the one to be
    // drawn.
    if (TCharacter* loading = gCharTexLoader.character) {
        CharacterTex_TakeSlotsBack(loading);
        loading->flags |= kCharacterTexturesMissing;
        gCharTexLoader.character = nullptr;
    }
    CharacterTex_GiveFreeSlots(ch);
    if (DynTexGroupT* g = CharacterTex_CurrentGroup(ch)) gCharDynTex->Reset(g);
    Character_AddTextureLoadRequest(ch, &Character_BeginLoadTexturesCallbackIG, &Character_EndLoadTexturesCallbackIG);
    CharacterTex_WaitEndOfTextureLoader();
}

// Starts a golfer's load before its turn and returns at once. A golfer that is ready or already
// loading is left alone, as a reset would discard what it has.
void CharacterTex_LoadAhead(TCharacter* ch) {
    if (!ch || !gCharDynTex || !SharedSlotsInUse()) return;
    if (ch->textures.ready || ch == gCharTexLoader.character) return;
    CharacterTex_GiveFreeSlots(ch);
    DynTexGroupT* g = CharacterTex_CurrentGroup(ch);
    if (!g) return;  // no free group now: the golfer's turn loads it
    gCharDynTex->Reset(g);
    Character_AddTextureLoadRequest(ch, &Character_BeginLoadTexturesCallbackIG, &Character_EndLoadTexturesCallbackIG);
}

// ---- composited textures

void Character_BeginLoadCompositeTexturesCallbackIG(void* c) {
    auto* ch = static_cast<TCharacter*>(c);
    if (!ch || !gCharDynTex) return;
    TCharacterTexSet& set = ch->textures.sets[0];
    // Set 0's load record is borrowed for the composite group. It need not be restored: BeginLoad
    // sets the destination again for a normal load.
    set.load.destination = ch->textures.compositeGroup;
    gCharDynTex->SetTexLoadInfo(&set.load);
    gCharDynTex->ResetAsyncLoader();
    // This blender serves just to list the textures that the rule files need; the blending is done
    // by another one after the load.
    FaceBlend blender(gCharDynTex, ch->textures.compositeGroup);
    blender.SetRuleInfo(ch->txuCount, ch->txuFiles, ch->txrCount, ch->txrFiles);
    int32_t n = 0;
    char (*names)[20] = blender.CreateTXULoadList(&n);
    for (int32_t i = 0; i < n; ++i) {
        HashString id;
        id.Set(names[i], int(strnlen(names[i], kTXRNameSize)));
        gCharDynTex->AddTextureToAsyncLoadList(id);
    }
    // The name list belongs to the caller once it is returned.
    delete[] names;
    gCharDynTex->BeginAsyncLoading();
}

// Nothing to do at the end of this load: CharacterTex_CreateCompositedTextures waits for it and
// then blends.
void Character_EndLoadCompositeTexturesCallbackIG(void*) {}

// Blends the faces once into a composite group per golfer. EndLoad later copies the results into
// the golfer's group after a load in play. Golfers without TXR files are skipped.
void CharacterTex_CreateCompositedTextures() {
    if (!gCharDynTex) return;
    for (PlayerNumber_t p = 0; p < PlayersOfGame(); ++p) {
        TCharacter* ch = PlayerCharacter(p);
        if (!ch || ch->txrCount < 1 || !ch->txrFiles) continue;
        CharacterTex_GiveFreeSlots(ch);
        if (!ch->textures.compositeGroup)
            ch->textures.compositeGroup = gCharDynTex->Create(100, gCharacterTextureBudgetSize, 0,
                                                              uint32_t(gCharacterTextureBudgetSize >> 8), 4);
        if (!ch->textures.compositeGroup) {
            CharacterTex_TakeSlotsBack(ch);
            continue;
        }
        gCharDynTex->Reset(ch->textures.compositeGroup);
        if (DynTexLoadRequestT* r = gCharDynTex->GetFreeLoadRequest()) {
            r->loadInfo = &ch->textures.sets[0].load;
            r->start = &Character_BeginLoadCompositeTexturesCallbackIG;
            r->argument = ch;
            r->end = &Character_EndLoadCompositeTexturesCallbackIG;
            gCharDynTex->AddLoadRequestToQueue(r);
        }
        // The blender works on the textures just requested, so they have to be in memory first.
        CharacterTex_WaitEndOfTextureLoader();

        {
            FaceBlend blender(gCharDynTex, ch->textures.compositeGroup);
            blender.SetRuleInfo(ch->txuCount, ch->txuFiles, ch->txrCount, ch->txrFiles);
            TStreamData* face = gCharacterFaceTextures[ch->model == 24 ? 0 : 1];
            blender.SetFaceTexture(face ? face->data.get() : nullptr);
            CharacterTex_CheckFaceRecords(ch, face ? face->dataSize : 0);
            const Golfer_t golfer = gg.golfer[p];
            // Golfers below 61 take skin tone and blend values from the presets, with unnamed
            // blends skipped. Golfers 61 to 64 go through Character_SaveTXRSettings with their
            // profile, and higher numbers get neither.
            if (golfer < 61) {
                blender.SetSliderValue("tintmrhSkinColor", Preset_GetSkinColorTone(golfer, true));
                blender.SetSliderValue("tintmrhSkinTemp", Preset_GetSkinColorTone(golfer, false));
                for (int32_t i = 0; i < 32; ++i) {
                    const char* id = Preset_GetBlendsID(golfer, i);
                    if (id && id[0]) blender.SetSliderValue(id, Preset_GetBlendsVal(golfer, i));
                }
            } else if (golfer <= 64) {
                Character_SaveTXRSettings(ch, ch->crapInfo);
            }
            if (DynTexGroupT* g = CharacterTex_CurrentGroup(ch)) gCharDynTex->Reset(g);
            const TCharacterTexSet& faceSet = ch->textures.sets[kCharTexFaceSet];
            blender.LoadTextures(faceSet.load.source, faceSet.load.file, faceSet.load.baseOffset, faceSet.load.parameter,
                                 0, 0, 0);
            blender.RunBlends(0);
            if (DynTexGroupT* g = CharacterTex_CurrentGroup(ch)) gCharDynTex->Reset(g);
        }
        // There are two slots for up to four golfers, so this one returns its slot before the loop
        // goes on. Its group was reset, hence not ready.
        CharacterTex_TakeSlotsBack(ch);
        ch->textures.ready = 0;
        Character_FreeTXRInfo(ch);
    }
    // The face sets and chunks are released after the loop, since golfers with the same chunk
    // index share one chunk.
    for (PlayerNumber_t p = 0; p < PlayersOfGame(); ++p)
        if (TCharacter* ch = PlayerCharacter(p)) FreeSet(ch->textures.sets[kCharTexFaceSet]);
    for (TStreamData*& f : gCharacterFaceTextures) {
        gGolfAllocator.Free(f, 0);
        f = nullptr;
    }
}

// Copies textures that both groups hold, matched by name, from the composite group into the
// golfer's. The composite group is left unchanged, so this can be repeated whenever the golfer's
// group is loaded anew.
void CopyCompositedTextures(TCharacter* ch) {
    if (!ch || !gCharDynTex) return;
    DynTexGroupT* comp = ch->textures.compositeGroup;
    DynTexGroupT* group = CharacterTex_CurrentGroup(ch);
    if (!comp || !group || comp == group) return;
    for (int32_t i = 0; i < comp->textureCount; ++i) {
        const HashString id = comp->entries[i].id;
        if (id.IsEmpty()) continue;
        for (int32_t j = 0; j < group->textureCount; ++j) {
            if (!group->entries[j].id.IsEquals(id)) continue;
            const TX_STextureGroupTexture& a = comp->group->textures[i];
            const TX_STextureGroupTexture& b = group->group->textures[j];
            // A patch copies the destination's own level sizes: the two must be the same texture.
            if (a.width != b.width || a.height != b.height || a.format != b.format ||
                comp->entries[i].mipCount != group->entries[j].mipCount) {
                char name[17];
                Name(id, name);
                Diag_Printf("character textures: composited \"%s\" differs in size or format; not copied", name);
                break;
            }
            gCharDynTex->PatchTextureDataForAddedTexture(group, j, comp->dataBase + uint32_t(a.mips[0].offset), nullptr,
                                                         -1);
            // The CLUT is copied only where both entries have one; otherwise the texture keeps its
            // own.
            if (comp->entries[i].clutSize && group->entries[j].clutSize)
                gCharDynTex->PatchClutDataForAddedTexture(group, j, comp->dataBase + uint32_t(comp->group->cluts[i].offset),
                                                          nullptr, -1);
            break;
        }
    }
}

// Puts the profile's logo into the group's textures whose names start with the logo prefix,
// compared without regard to case. The prefix must be followed by a digit: _usrtextr0 takes the
// logo, while _usrtextr3 is reported and skipped.
void sApplyUserLogos(TCharacter*, DynTexGroupT* group, CrAPInfo_t* crap) {
    if (!group || !gCharDynTex) return;
    const size_t prefix = std::strlen(kLogoPrefix);
    for (int32_t s = 0; s < group->textureCount; ++s) {
        char name[17];
        Name(group->entries[s].id, name);
        if (strncasecmp(name, kLogoPrefix, prefix) != 0) continue;
        const char* digits = name + prefix;
        if (*digits < '0' || *digits > '9') {
            Diag_Printf("character textures: \"%s\" names no logo number; it takes none", name);
            continue;
        }
        const int32_t logo = int32_t(std::strtol(digits, nullptr, 10));
        // A profile holds one logo block.
        if (logo != 0 || !crap || !crap->logo) {
            Diag_Printf("character textures: \"%s\" names logo %d, which the profile does not hold; it takes none", name,
                        logo);
            continue;
        }
        // A patch copies as many bytes as the destination's levels take, so their sum must not
        // exceed the logo's pixel block, nor the CLUT its limit, or the copy would read past the
        // source.
        uint32_t bytes = 0;
        for (int32_t l = 0; l < group->entries[s].mipCount && l < 4; ++l) bytes += group->entries[s].levelSize[l];
        if (bytes > kLogoPixels || group->entries[s].clutSize > kLogoClutBytes) {
            Diag_Printf("character textures: \"%s\" is larger than a logo (%u bytes); it takes none", name, bytes);
            continue;
        }
        CrAPLogoBlock_t* block = crap->logo.get();
        long w, h;
        FE_LogoDesign_Size(block->shape, &w, &h);
        gCharDynTex->PatchTextureDataForAddedTexture(group, s, FE_GetUserLogoTex_GC(reinterpret_cast<char*>(block->pixels), w, h),
                                                    nullptr, 0);
        if (group->entries[s].clutSize && FE_LogoDesign_GetCustomClut())
            gCharDynTex->PatchClutDataForAddedTexture(group, s, FE_LogoDesign_GetCustomClut(), nullptr, 0);
    }
}

// ---- face textures

void CharacterTex_vFaceCallback(TStreamData* chunk) {
    // Takes over the chunk: the first one for an index is kept until the composited textures are
    // made, and a later one is freed at once. Model 24 uses entry 0, other ids entry 1.
    if (!chunk) return;
    TStreamData*& slot = gCharacterFaceTextures[chunk->subId == 24 ? 0 : 1];
    if (!slot) {
        slot = chunk;
        return;
    }
    gGolfAllocator.Free(chunk, 0);
}

// Unlike the callback, this does not free a chunk whose entry is already taken; it then stays with
// the caller.
void CharacterTex_SetCharacterFaceTexture(TStreamData* chunk) {
    if (!chunk) return;
    TStreamData*& slot = gCharacterFaceTextures[chunk->subId == 24 ? 0 : 1];
    if (!slot) slot = chunk;
}

void CharacterTex_FreeFEFaceTextureForModel() {}
void CharacterTex_PreCacheCRAPTextures() {}
