/*
 * Collects textures picked at run time into registered texture groups, either copied from memory,
 * laid over a caller's block or streamed from a file. A group packs levels and CLUTs one after
 * another in one buffer, with slot s describing the same texture in the records, CLUTs, extras and
 * entries. Streaming is a state machine stepped by ProgressAsyncLoading: a queued request's start
 * callback builds the load list and calls BeginAsyncLoading, then each listed texture gets a slot
 * and is read piece by piece through the read buffer. VRAMBind makes the graphics objects once the
 * data are in place.
 */
#include "graphics/DynTex.h"

#include <algorithm>
#include <cstring>

#include "core/IntMgr.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "core/threads.h"
#include "graphics/TexBlend.h"
#include "graphics/TextureDXTn.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

// The loader that issued the latest read. The read callback gets no context argument and finds its
// loader here, so only one loader can have a read in flight at a time.
DynTex* gpLoadMgr = nullptr;

namespace {

// Rounds v up to a multiple of m: with m = 32, 33 gives 64, 32 stays 32 and 0 stays 0. The sum is
// done in 64 bits, so adding m - 1 cannot wrap for a 32-bit size.
uint32_t RoundUp(uint64_t v, uint32_t m) { return uint32_t((v + m - 1) / m * m); }

// Bytes of level i of a texture, before rounding.
uint64_t LevelBytes(uint32_t width, uint32_t height, int32_t format, int32_t level) {
    // Each level halves both sides: 64 x 32 at 4 bits is 1024 bytes at level 0 and 32 x 16, or 256
    // bytes, at level 1.
    const uint64_t w = width >> level;
    const uint64_t h = height >> level;
    return (w * h * DynTex_BitsPerTexel(format) + 7) / 8;
}

// CLUT entries are sized by the same format table as texels: 256 entries at 16 bits take 512
// bytes. The entry count is read as unsigned.
uint32_t ClutBytes(const TX_STextureGroupCLUT& c) {
    return uint32_t((uint64_t(DynTex_BitsPerTexel(int16_t(c.format))) * uint16_t(c.entryCount) + 7) / 8);
}

// The caller's array must hold 17 characters, the size handed to ToString.
void Name(const HashString& id, char* out) { id.ToString(out, 17); }

// A texture record's mip count, or 0 (with a diagnostic) when it is outside 1 ... 4.
int32_t MipCount(const TX_STextureGroupTexture& t, const char* what) {
    // The limit of 4 protects the four-element size arrays that the callers index with this count.
    if (t.mipCount >= 1 && t.mipCount <= 4) return t.mipCount;
    char name[17];
    Name(t.id, name);
    Diag_Printf("dynamic textures: %s \"%s\" refused: %d mip levels", what, name, int(t.mipCount));
    return 0;
}

// The bytes a streamed read of a texture covers: every level rounded up to 16 bytes, plus the CLUT.
uint32_t StreamBytes(const TX_STextureGroupTexture& t, int32_t mips, const TX_STextureGroupCLUT* clut) {
    // Levels are rounded to 16 bytes here but to 32 in a group's slot, and a CLUT of up to 16
    // entries counts as 64 bytes whatever its format. The two totals can differ: 64 x 64 at 4 bits
    // with two levels and 16 CLUT entries of 16 bits streams 2048 + 512 + 64 = 2624 bytes, while
    // its slot holds 2592. The copy in ProgressAsyncLoading is therefore limited by the slot's
    // space.
    uint64_t total = 0;
    for (int32_t i = 0; i < mips; ++i) total += RoundUp(LevelBytes(t.width, t.height, t.format, i), 16);
    if (clut) {
        if (uint16_t(clut->entryCount) <= 16)
            total += 64;
        else if (DynTex_BitsPerTexel(int16_t(clut->format)) == 16)
            total += 512;
        else
            total += 1024;
    }
    // Capped because the streaming code keeps this size in a signed 32-bit field.
    return uint32_t(std::min<uint64_t>(total, 0x7FFFFFFF));
}

}  // namespace

// An unlisted format gives 0 bits, which makes each size computed from it 0 as well.
uint32_t DynTex_BitsPerTexel(int32_t format) {
    switch (format) {
    case 0: case 8: case 14: return 4;
    case 1: case 9: return 8;
    case 2: case 4: case 5: return 16;
    case 6: return 32;
    default: return 0;
    }
}

// The space a slot takes in the group's buffer, summed from the rounded sizes kept in its entry.
// StartNextTexture uses it as the limit for copying streamed bytes.
uint32_t DynTexGroup_SlotSpace(const DynTextureT& e) {
    uint64_t s = e.clutSize;
    for (int i = 0; i < 4; ++i) s += e.levelSize[i];
    return uint32_t(std::min<uint64_t>(s, 0xFFFFFFFF));
}

// ---- Loader and groups --------------------------------------------------------------------------------

DynTex::DynTex(const Allocator& allocator, int32_t bufferSize) {
    // Clearing the whole object must come first, since it would wipe any field set before it.
    std::memset(static_cast<void*>(this), 0, sizeof(*this));
    m_allocator = allocator;
    m_readBufferSize = bufferSize > 0 ? bufferSize : 0;
    m_readBuffer = m_readBufferSize ? static_cast<uint8_t*>(TX_GolfAlloc(uint32_t(m_readBufferSize), 512, 1))
                                    : nullptr;
    // A loader without a read buffer can still create and fill groups from memory. Only streaming
    // needs the buffer, and ProgressAsyncLoading ends a request when it finds none.
    if (!m_readBuffer) {
        if (m_readBufferSize) Diag_Printf("dynamic textures: no memory for a %d-byte read buffer", bufferSize);
        m_readBufferSize = 0;
    }
    // 1 means that no read is in flight. Left at the 0 from the clearing above, ReadInFlight would
    // report a read that never ends and the destructor would wait for ever.
    m_readDone = 1;
    m_textureComplete = 1;
    m_state = kDynTexIdle;
}

DynTex::~DynTex() {
    // The file layer writes into the read buffer until the read completes.
    while (ReadInFlight()) THREAD_yield(1);
    // Other loaders look through this pointer before they read, so it must not outlive the object.
    if (gpLoadMgr == this) gpLoadMgr = nullptr;
    TX_GolfFree(m_readBuffer);
}

// The acquire load pairs with the release store at the end of AsyncReadCallback: once this returns
// false, the read position, the failure flag and the completion flag written by the callback are
// visible too.
bool DynTex::ReadInFlight() const { return __atomic_load_n(&m_readDone, __ATOMIC_ACQUIRE) == 0; }

// Allocates the group record, its data buffer and the per-slot arrays, and registers the group. It
// is all or nothing: if one block is missing, the others are released and null is returned. The
// caller gives the group back with Free; the loader keeps no list of its groups.
DynTexGroupT* DynTex::Create(int32_t slots, int32_t dataBytes, uint32_t loadParameter, uint32_t groupWord,
                             uint8_t groupByte) {
    // The registry's texture count is a signed 16-bit field, hence the limit of 0x7FFF slots.
    if (slots <= 0 || slots > 0x7FFF || dataBytes < 0) {
        Diag_Printf("dynamic textures: a group of %d slots and %d bytes refused", slots, dataBytes);
        return nullptr;
    }
    const uint32_t n = uint32_t(slots);
    auto* d = static_cast<DynTexGroupT*>(TX_GolfAlloc(sizeof(DynTexGroupT), 16, 1));
    if (!d) {
        Diag_Printf("dynamic textures: no memory for a group record");
        return nullptr;
    }
    std::memset(static_cast<void*>(d), 0, sizeof(*d));
    // A group of 0 bytes is allowed, for use over a caller's block through LoadTexturesFromMemory.
    // One byte is still allocated, so that a null pointer means only that memory ran out.
    d->dataBuffer = static_cast<uint8_t*>(TX_GolfAlloc(uint32_t(dataBytes ? dataBytes : 1), 32, 1));
    d->group = static_cast<TX_STextureGroup*>(TX_GolfAlloc(sizeof(TX_STextureGroup), 16, 1));
    d->entries = static_cast<DynTextureT*>(TX_GolfAlloc(n * sizeof(DynTextureT), 16, 1));
    auto* textures = static_cast<TX_STextureGroupTexture*>(TX_GolfAlloc(n * sizeof(TX_STextureGroupTexture), 16, 1));
    auto* cluts = static_cast<TX_STextureGroupCLUT*>(TX_GolfAlloc(n * sizeof(TX_STextureGroupCLUT), 16, 1));
    auto* texExtras =
        static_cast<TX_STextureGroupTextureExtra*>(TX_GolfAlloc(n * sizeof(TX_STextureGroupTextureExtra), 16, 1));
    auto* clutExtras =
        static_cast<TX_STextureGroupCLUTExtra*>(TX_GolfAlloc(n * sizeof(TX_STextureGroupCLUTExtra), 16, 1));
    if (!d->dataBuffer || !d->group || !d->entries || !textures || !cluts || !texExtras || !clutExtras) {
        Diag_Printf("dynamic textures: no memory for a group of %d slots and %d bytes", slots, dataBytes);
        TX_GolfFree(d->dataBuffer);
        TX_GolfFree(d->group);
        TX_GolfFree(d->entries);
        TX_GolfFree(textures);
        TX_GolfFree(cluts);
        TX_GolfFree(texExtras);
        TX_GolfFree(clutExtras);
        TX_GolfFree(d);
        return nullptr;
    }
    std::memset(static_cast<void*>(d->entries), 0, n * sizeof(DynTextureT));
    std::memset(static_cast<void*>(textures), 0, n * sizeof(TX_STextureGroupTexture));
    std::memset(static_cast<void*>(cluts), 0, n * sizeof(TX_STextureGroupCLUT));
    std::memset(static_cast<void*>(texExtras), 0, n * sizeof(TX_STextureGroupTextureExtra));
    std::memset(static_cast<void*>(clutExtras), 0, n * sizeof(TX_STextureGroupCLUTExtra));
    std::memset(static_cast<void*>(d->group), 0, sizeof(TX_STextureGroup));
    TX_STextureGroup* g = d->group;
    g->textures = textures;
    g->cluts = cluts;
    g->textureExtras = texExtras;
    g->clutExtras = clutExtras;
    // Texels and CLUTs share one buffer, so the offsets of both kinds count from the same base.
    g->texelData = d->dataBuffer;
    g->clutData = d->dataBuffer;
    g->loadParameter = int32_t(loadParameter);
    g->groupWord = int16_t(groupWord);
    g->groupByteB = groupByte;
    g->cleared = 0;
    // The buffer belongs to the dynamic group: the registry never frees it.
    g->dataNotOwned = 1;
    g->allocator = m_allocator;
    d->capacity = uint32_t(dataBytes);
    d->slotCapacity = uint16_t(n);
    // Offsets are resolved against dataBase, while dataBuffer is what Free releases. They are
    // equal until LoadTexturesFromMemory points dataBase at a caller's block.
    d->dataBase = d->dataBuffer;
    d->registrySlot = -1;
    AddToTextureGroupManager(d);
    return d;
}

// The group is added under the default class, and the caller's current class is put back
// afterwards. If the registry gives no slot, the group still works but inRegistry stays 0, and the
// later removal leaves the registry alone.
void DynTex::AddToTextureGroupManager(DynTexGroupT* d) {
    if (!d) return;
    const TG_ETextureGroupClass old = TG_vSetCurrentTextureGroupClass(TG_CLASS_DEFAULT);
    const int32_t slot = TG_iAddTextureGroup(d->group);
    TG_vSetCurrentTextureGroupClass(old);
    d->registrySlot = int16_t(slot);
    d->inRegistry = slot >= 0 ? 1 : 0;
}

void DynTex::RemoveFromTextureGroupManager(DynTexGroupT* d) {
    if (!d) return;
    if (d->inRegistry) {
        // Only the slot is cleared: the group's memory stays the dynamic group's.
        TG_STextureGroupManager* m = TG_sgspCurrentTextureGroupManager;
        // The slot is cleared only if it still points to this group, so a slot that has since gone
        // to another group, or a different current manager, is left untouched.
        if (m && m->slots && d->registrySlot >= 0 && d->registrySlot < m->slotCount &&
            m->slots[d->registrySlot].group == d->group)
            m->slots[d->registrySlot].group = nullptr;
    }
    d->inRegistry = 0;
    d->registrySlot = -1;
}

// The group leaves the registry before its memory goes, so the registry never points to freed
// memory. A block passed to LoadTexturesFromMemory stays the caller's. A streaming request keeps
// raw pointers into its destination, so the group must not be freed until that request has ended.
void DynTex::Free(DynTexGroupT* d) {
    if (!d) return;
    RemoveFromTextureGroupManager(d);
    TX_GolfFree(d->dataBuffer);
    if (d->group) {
        TX_GolfFree(d->group->textures);
        TX_GolfFree(d->group->cluts);
        TX_GolfFree(d->group->textureExtras);
        TX_GolfFree(d->group->clutExtras);
        TX_GolfFree(d->group);
    }
    TX_GolfFree(d->entries);
    TX_GolfFree(d);
}

void DynTex::TintFirstLevel(DynTexGroupT* d, int32_t slot, float* tint, int32_t additive) {
    TX_STextureGroupTexture& t = d->group->textures[slot];
    // The view reads level 0 as DXT1, at half a byte per texel, whatever the texture's real
    // format: 64 x 64 needs 2048 bytes. The check keeps the tinter inside the level's own space.
    const uint64_t viewBytes = uint64_t(uint16_t(t.width)) * (uint16_t(t.height) / 2);
    if (viewBytes > d->entries[slot].levelSize[0]) {
        char name[17];
        Name(t.id, name);
        Diag_Printf("dynamic textures: tint of \"%s\" refused: its first level is smaller than a DXT1 view", name);
        return;
    }
    HashString empty;
    empty.Clear();
    uint8_t* level0 = d->dataBase + uint32_t(t.mips[0].offset);
    TextureDXTn view(m_allocator, empty, uint16_t(t.width), uint16_t(t.height), 1, level0, TextureDXTn_DXT1, 1);
    if (additive) {
        AdditiveTinter tinter;
        view.TintTexture(&tinter, tint, nullptr);
    } else {
        ScreenTinter tinter;
        view.TintTexture(&tinter, tint, nullptr);
    }
}

// Appends a texture and returns its slot, or -1 with the group unchanged, since the tests come
// before the first write. texels points to the source's level 0, and clutData to the first CLUT
// entry. Either may be null, which reserves the space without filling it; streaming relies on
// this. Without a CLUT the record's clutIndex is kept as it is, so it must be -1 then.
int32_t DynTex::AddTexture(DynTexGroupT* d, TX_STextureGroupTexture* texture, TX_STextureGroupCLUT* clut,
                           void* texels, void* clutData, float* tint, int32_t additive) {
    if (!d || !texture) return -1;
    char name[17];
    Name(texture->id, name);
    const int32_t n = d->textureCount;
    if (n >= d->slotCapacity) {
        Diag_Printf("dynamic textures: \"%s\" not added: all %d slots are taken", name, int(d->slotCapacity));
        return -1;
    }
    const int32_t mips = MipCount(*texture, "texture");
    if (!mips) return -1;
    uint32_t sizes[4] = {0, 0, 0, 0};
    uint64_t space = 0;
    for (int32_t i = 0; i < mips; ++i) {
        // Every size is a multiple of 32, so each level and CLUT starts at a multiple of 32 from
        // the base: an 8 x 4 level at 4 bits has 16 bytes but takes 32. The copy below uses the
        // rounded size, so the source must be readable that far.
        sizes[i] = RoundUp(LevelBytes(texture->width, texture->height, texture->format, i), 32);
        space += sizes[i];
    }
    const uint32_t clutSize = clut ? RoundUp(ClutBytes(*clut), 32) : 0;
    space += clutSize;
    // Compared in 64 bits, so a huge texture cannot wrap round and seem to fit.
    if (uint64_t(d->used) + space > d->capacity) {
        Diag_Printf("dynamic textures: \"%s\" not added: %u bytes needed, %u of %u free", name, unsigned(space),
                    unsigned(d->capacity - d->used), unsigned(d->capacity));
        return -1;
    }

    TX_STextureGroup* g = d->group;
    TX_STextureGroupTexture& rec = g->textures[n];
    const uint32_t srcLevel0 = texture->mips[0].offset;
    rec = *texture;
    if (clut) {
        // A CLUT is stored at its texture's own slot, so the source's index is replaced. VRAMBind,
        // Compact and Copy look it up by slot.
        rec.clutIndex = int16_t(n);
        g->cluts[n] = *clut;
    } else {
        std::memset(static_cast<void*>(&g->cluts[n]), 0, sizeof(TX_STextureGroupCLUT));
    }
    DynTextureT& e = d->entries[n];
    e.id.Set(texture->id);
    e.mipCount = mips;
    for (int i = 0; i < 4; ++i) e.levelSize[i] = sizes[i];
    e.clutSize = clutSize;
    e.lastUse = 0;

    // Source levels are found by their distance from the source's level 0: with offsets 0x100 and
    // 0x900, level 1 is read from texels + 0x800. These offsets come from the caller's record,
    // because the loop overwrites those in rec with positions in this group.
    for (int32_t i = 0; i < mips; ++i) {
        uint8_t* dst = d->dataBase + d->used;
        if (texels)
            std::memcpy(dst, static_cast<uint8_t*>(texels) + (uint32_t(texture->mips[i].offset) - srcLevel0),
                        sizes[i]);
        // Must be set before the tint, which finds level 0 through this offset.
        rec.mips[i].offset = d->used;
        // The tint runs once for every level, always over the first level.
        if (tint) TintFirstLevel(d, n, tint, additive);
        // The CPU's writes are pushed from its data cache to memory, where the graphics chip reads
        // them, and then old texels are dropped from the texture cache.
        DCFlushRange(dst, sizes[i]);
        GXInvalidateTexAll();
        d->used += sizes[i];
    }
    if (clutSize) {
        if (clutData) std::memcpy(d->dataBase + d->used, clutData, clutSize);
        g->cluts[n].offset = d->used;
        d->used += clutSize;
    }
    // The dynamic group and the registry's group each keep a count, and the two must stay equal.
    d->textureCount = uint16_t(n + 1);
    g->textureCount = int16_t(n + 1);
    if (clut) g->clutCount = int16_t(g->clutCount + 1);
    return n;
}

// Like AddTexture, but for data that already lie in the block at dataBase: it copies nothing and
// does not test the capacity. The layout is worked out from the record's level 0 offset, with
// 32-byte rounding. From 0x1000, a 64 x 64 texture at 4 bits with two levels has level 1 at 0x1800
// and its CLUT at 0x1A00.
int32_t DynTex::AddTextureFromMemory(DynTexGroupT* d, TX_STextureGroupTexture* texture,
                                     TX_STextureGroupCLUT* clut) {
    if (!d || !texture) return -1;
    const int32_t n = d->textureCount;
    if (n >= d->slotCapacity) {
        char name[17];
        Name(texture->id, name);
        Diag_Printf("dynamic textures: \"%s\" not added: all %d slots are taken", name, int(d->slotCapacity));
        return -1;
    }
    const int32_t mips = MipCount(*texture, "texture");
    if (!mips) return -1;
    TX_STextureGroup* g = d->group;
    TX_STextureGroupTexture& rec = g->textures[n];
    rec = *texture;
    if (clut) {
        rec.clutIndex = int16_t(n);
        g->cluts[n] = *clut;
    } else {
        std::memset(static_cast<void*>(&g->cluts[n]), 0, sizeof(TX_STextureGroupCLUT));
    }
    DynTextureT& e = d->entries[n];
    e.id.Set(texture->id);
    e.mipCount = mips;
    e.lastUse = 0;
    uint32_t at = texture->mips[0].offset;
    for (int32_t i = 0; i < 4; ++i) {
        // Levels the texture lacks are set to 0, since Reset leaves old entries in place and
        // DynTexGroup_SlotSpace adds up all four.
        e.levelSize[i] = i < mips ? RoundUp(LevelBytes(texture->width, texture->height, texture->format, i), 32) : 0;
        if (i < mips) {
            rec.mips[i].offset = at;
            at += e.levelSize[i];
        }
    }
    e.clutSize = clut ? RoundUp(ClutBytes(*clut), 32) : 0;
    if (e.clutSize) {
        g->cluts[n].offset = at;
        at += e.clutSize;
    }
    // Set to the end of this texture, not added to, because its position comes from the record.
    d->used = at;
    d->textureCount = uint16_t(n + 1);
    g->textureCount = int16_t(n + 1);
    if (clut) g->clutCount = int16_t(g->clutCount + 1);
    return n;
}

// Only the counts go back to 0. Records and data stay until they are overwritten, the group stays
// registered, and dataBase is not moved back from a caller's block.
void DynTex::Reset(DynTexGroupT* d) {
    if (!d) return;
    d->textureCount = 0;
    d->group->textureCount = 0;
    d->group->clutCount = 0;
    d->used = 0;
}

// Clears the id in each matching entry, so both halves of a pair go. Slot numbers and data stay
// where they are, and the space comes back only with Compact.
void DynTex::Remove(DynTexGroupT* d, const HashString& id) {
    if (!d) return;
    for (int32_t i = 0; i < d->textureCount; ++i)
        if (d->entries[i].id.IsEquals(id)) d->entries[i].id.Clear();
}

// A streamed texture is found as soon as its slot is reserved, which is before its bytes have
// arrived.
bool DynTex::Has(DynTexGroupT* d, const HashString& id) {
    if (!d) return false;
    for (int32_t i = 0; i < d->textureCount; ++i)
        if (d->entries[i].id.IsEquals(id)) return true;
    return false;
}

// The result is an empty id both for an index out of range and for a slot whose texture was
// removed.
HashString DynTex::GetTexIDByIndex(DynTexGroupT* d, int32_t index) {
    HashString h;
    h.Clear();
    if (d && index >= 0 && index < d->textureCount) h.Set(d->entries[index].id);
    return h;
}

// Removed textures still count here until Compact is called.
int32_t DynTex::GetNumTextures(DynTexGroupT* d) { return d ? d->textureCount : 0; }

TX_STextureGroup* DynTex::GetTextureGroup(DynTexGroupT* d) { return d ? d->group : nullptr; }

// Closes the gaps left by Remove by sliding the kept data and records down in slot order. With
// three textures of 0x800 bytes and the middle one removed, the third moves from 0x1000 to 0x800
// and from slot 2 to slot 1, and used becomes 0x1000. Slot numbers, data pointers and graphics
// objects taken earlier no longer hold, so it must not run while a request streams into the group.
void DynTex::Compact(DynTexGroupT* d) {
    if (!d) return;
    TX_STextureGroup* g = d->group;
    // Data outside the buffer's extent are never moved (a group over a caller's block has none).
    const uint64_t extent = d->dataBase == d->dataBuffer ? d->capacity : UINT64_MAX;
    uint32_t write = 0;
    int32_t kept = 0;
    int32_t clutsKept = 0;
    bool moving = false;
    for (int32_t s = 0; s < d->textureCount; ++s) {
        DynTextureT& e = d->entries[s];
        if (e.id.IsEmpty()) {
            moving = true;
            continue;
        }
        TX_STextureGroupTexture& t = g->textures[s];
        for (int32_t i = 0; i < e.mipCount && i < 4; ++i) {
            const uint32_t size = e.levelSize[i];
            if (!size) continue;
            const uint32_t from = t.mips[i].offset;
            if (from != write) {
                // The old and new places can overlap when the gap is smaller than the level, so
                // this has to be memmove.
                if (uint64_t(from) + size <= extent && uint64_t(write) + size <= extent)
                    std::memmove(d->dataBase + write, d->dataBase + from, size);
                else
                    Diag_Printf("dynamic textures: level data outside the group's buffer left in place");
                t.mips[i].offset = write;
            }
            write += size;
        }
        if (e.clutSize) {
            const uint32_t from = g->cluts[s].offset;
            if (from != write) {
                if (uint64_t(from) + e.clutSize <= extent && uint64_t(write) + e.clutSize <= extent)
                    std::memmove(d->dataBase + write, d->dataBase + from, e.clutSize);
                g->cluts[s].offset = write;
            }
            write += e.clutSize;
        }
        if (t.clutIndex != -1) ++clutsKept;
        // Records move only after a gap has been met; before that each slot is already in its
        // place.
        if (moving && kept != s) {
            g->textures[kept] = g->textures[s];
            g->cluts[kept] = g->cluts[s];
            g->textureExtras[kept] = g->textureExtras[s];
            g->clutExtras[kept] = g->clutExtras[s];
            d->entries[kept] = d->entries[s];
            // The CLUT record moved together with its texture, so the index must follow to the new
            // slot.
            if (g->textures[kept].clutIndex != -1) g->textures[kept].clutIndex = int16_t(kept);
        }
        ++kept;
    }
    d->textureCount = uint16_t(kept);
    g->textureCount = int16_t(kept);
    g->clutCount = int16_t(kept);
    (void)clutsKept;
    d->used = write;
}

// Empties the destination and adds the source's textures again, which gives them new offsets
// there. A texture that does not fit is reported and the next ones are still tried. The two groups
// must differ, since resetting the destination would empty the source. Graphics objects are not
// copied, so the destination needs its own VRAMBind.
void DynTex::Copy(DynTexGroupT* source, DynTexGroupT* destination) {
    if (!destination) return;
    Reset(destination);
    if (!source) return;
    TX_STextureGroup* g = source->group;
    for (int32_t s = 0; s < source->textureCount; ++s) {
        TX_STextureGroupTexture* t = &g->textures[s];
        TX_STextureGroupCLUT* c = t->clutIndex != -1 ? &g->cluts[s] : nullptr;
        if (AddTexture(destination, t, c, source->dataBase + uint32_t(t->mips[0].offset),
                       c ? source->dataBase + uint32_t(c->offset) : nullptr, nullptr, 0) < 0)
            Diag_Printf("dynamic textures: copy of slot %d dropped", s);
    }
}

// Builds the graphics objects from the present data addresses, so it belongs after the adding,
// loading or compacting. Removed slots are skipped, and the result is 1 even for a null group.
int32_t DynTex::VRAMBind(DynTexGroupT* d) {
    if (!d) return 1;
    TX_STextureGroup* g = d->group;
    // Only the low 16 bits count and they are read as signed, so 0xFFFF adjusts by -1.
    const int16_t adjust = int16_t(g->loadParameter & 0xFFFF);
    for (int32_t s = 0; s < d->textureCount; ++s) {
        if (d->entries[s].id.IsEmpty()) continue;
        TX_STextureGroupTexture& t = g->textures[s];
        const int32_t mips = std::clamp<int32_t>(t.mipCount, 0, 4);
        for (int32_t m = 0; m < mips; ++m) t.mips[m].loadAdjust = int16_t(t.mips[m].loadAdjust + adjust);
        const GXTexWrapMode wrapS = (t.wrapFlags & kTXWrapClampS) ? GX_CLAMP : GX_REPEAT;
        const GXTexWrapMode wrapT = (t.wrapFlags & kTXWrapClampT) ? GX_CLAMP : GX_REPEAT;
        GXTexObj* obj = &g->textureExtras[s].texObj;
        // The object is given only the address of level 0. The graphics library expects the
        // smaller levels directly behind it, which is how AddTexture lays them out.
        uint8_t* image = d->dataBase + uint32_t(t.mips[0].offset);
        if (t.clutIndex == -1) {
            GXInitTexObj(obj, image, t.width, t.height, uint8_t(t.format), wrapS, wrapT, mips > 1);
        } else {
            GXInitTexObjCI(obj, image, t.width, t.height, uint8_t(t.format), wrapS, wrapT, false, GX_TLUT0);
            const TX_STextureGroupCLUT& c = g->cluts[s];
            GXInitTlutObj(&g->clutExtras[s].tlutObj, d->dataBase + uint32_t(c.offset),
                          static_cast<GXTlutFmt>(int16_t(c.format)), c.entryCount);
        }
        // This has to follow the object's initialisation, which sets default filtering. The
        // largest level of detail is the last level's index, so three levels give 2.0, and the
        // negative bias favours the sharper levels.
        if (mips > 1)
            GXInitTexObjLOD(obj, GX_LIN_MIP_LIN, GX_LINEAR, 0.0f, float(mips) - 1.0f, -2.0f, false, false,
                            GX_ANISO_1);
        t.slotIndex = uint16_t(s);
    }
    return 1;
}

// Rewrites a slot's texels in place, without changing its layout. With texels null it only tints
// and flushes, which is how DoPatch uses it.
void DynTex::PatchTextureDataForAddedTexture(DynTexGroupT* d, int32_t slot, void* texels, float* tint,
                                             int32_t additive) {
    if (!d || slot < 0 || slot >= d->textureCount) return;
    TX_STextureGroupTexture& t = d->group->textures[slot];
    // Textures of format 0 are left as they are, so a tint asked for through DoPatch does not
    // reach them either.
    if (t.format == 0) return;
    const DynTextureT& e = d->entries[slot];
    const uint32_t level0 = t.mips[0].offset;
    for (int32_t i = 0; i < e.mipCount && i < 4; ++i) {
        uint8_t* dst = d->dataBase + uint32_t(t.mips[i].offset);
        // Unlike AddTexture, distances are taken from this group's offsets, so the new data must
        // have the same 32-byte rounded layout as the slot.
        if (texels)
            std::memcpy(dst, static_cast<uint8_t*>(texels) + (uint32_t(t.mips[i].offset) - level0), e.levelSize[i]);
        if (tint) TintFirstLevel(d, slot, tint, additive);
        DCFlushRange(dst, e.levelSize[i]);
        GXInvalidateTexAll();
    }
}

// The tint arguments are ignored. A slot without a CLUT has a clutSize of 0, so nothing is copied
// for it.
void DynTex::PatchClutDataForAddedTexture(DynTexGroupT* d, int32_t slot, void* clutData, float*, int32_t) {
    if (!d || slot < 0 || slot >= d->textureCount) return;
    const TX_STextureGroupCLUT& c = d->group->cluts[slot];
    // Never more than the CLUT's own space.
    const uint32_t length = std::min(ClutBytes(c), d->entries[slot].clutSize);
    uint8_t* dst = d->dataBase + uint32_t(c.offset);
    if (clutData && length) std::memcpy(dst, clutData, length);
    DCFlushRange(dst, length);
    GXInvalidateTexAll();
}

// Tints the textures of the latest load, matching them to the list by id. It goes by the slots
// noted in the load list, so it belongs after the bytes have arrived and before Compact or
// ResetAsyncLoader. Entries that were refused or failed have slot -1 and are skipped.
void DynTex::DoPatch(int32_t count, DynTexList_t* list) {
    if (!m_loadInfo || !m_loadInfo->destination || !list) return;
    DynTexGroupT* d = m_loadInfo->destination;
    for (int32_t k = 0; k < m_loadCount; ++k) {
        const int32_t slot = m_loadList[k].slot;
        if (slot < 0 || slot >= d->textureCount) continue;
        for (int32_t j = 0; j < count; ++j) {
            if (!list[j].id.IsEquals(d->entries[slot].id)) continue;
            PatchTextureDataForAddedTexture(d, slot, nullptr, list[j].tint, list[j].additive);
            if (d->entries[slot].clutSize) {
                DCFlushRange(d->dataBase + uint32_t(d->group->cluts[slot].offset), d->entries[slot].clutSize);
                GXInvalidateTexAll();
            }
            // The first match wins; a second list entry with the same id has no effect.
            break;
        }
    }
}

// Gives the bytes that streaming the texture reads, not the space it takes in a group, which is
// rounded differently. A CLUT index out of range counts as no CLUT.
uint32_t DynTex::GetMemorySize(TX_STextureGroup* source, uint32_t index) {
    // A negative count is taken as 0; cast directly to unsigned it would let nearly every index
    // through.
    if (!source || index >= uint32_t(std::max<int16_t>(source->textureCount, 0))) return 0;
    const TX_STextureGroupTexture& t = source->textures[index];
    const int32_t mips = std::clamp<int32_t>(t.mipCount, 0, 4);
    const TX_STextureGroupCLUT* clut = nullptr;
    if (t.clutIndex != -1 && t.clutIndex >= 0 && t.clutIndex < source->clutCount) clut = &source->cluts[t.clutIndex];
    return StreamBytes(t, mips, clut);
}

// ---- Streaming ----------------------------------------------------------------------------------------------

DynTexLoadRequestT* DynTex::GetFreeLoadRequest() {
    // The request is not marked as taken here but when it is queued, so two calls without queuing
    // between them return the same one.
    for (auto& r : m_requests)
        if (!r.inUse) return &r;
    return nullptr;
}

// A refused request is not marked as in use, and neither of its callbacks will run.
void DynTex::AddLoadRequestToQueue(DynTexLoadRequestT* request) {
    if (!request) return;
    if (m_queueCount >= kDynTexRequestCount) {
        Diag_Printf("dynamic textures: load request refused: the queue is full");
        return;
    }
    m_queue[m_queueCount++] = request;
    request->inUse = 1;
}

// Empties the load list. BeginAsyncLoading only rewinds it, so without this call the earlier
// textures would be loaded again.
void DynTex::ResetAsyncLoader() {
    m_loadCount = 0;
    m_loadIndex = 0;
}

// The source group is taken from m_loadInfo, which must be set before the first id is listed:
// ProgressAsyncLoading sets it only after the start callback has returned.
void DynTex::AddTextureToAsyncLoadList(const HashString& id) {
    TX_STextureGroup* src = m_loadInfo ? m_loadInfo->source : nullptr;
    const uint32_t index = TX_uiFindTextureIndexFromID(src, id);
    char name[17];
    Name(id, name);
    if (index == kTXNotFound) {
        Diag_Printf("dynamic textures: \"%s\" is not in the source group; not loaded", name);
        return;
    }
    TX_STextureGroupTexture* rec = &src->textures[index];
    // A record already listed is skipped, so asking twice for one id loads it once.
    for (int32_t i = 0; i < m_loadCount; ++i)
        if (m_loadList[i].record == rec) return;
    // A flagged texture followed by a record with the same id is loaded as a pair. If only one
    // place is left in the list, neither half is listed.
    const bool pair = (rec->flags & kTXFlagPaired) && index + 1 < uint32_t(src->textureCount) &&
                      src->textures[index + 1].id.IsEquals(id);
    if (m_loadCount + (pair ? 2 : 1) > kDynTexLoadListSize) {
        Diag_Printf("dynamic textures: \"%s\" not listed: the load list holds %d entries", name, kDynTexLoadListSize);
        return;
    }
    m_loadList[m_loadCount++] = {rec, -1};
    if (pair) m_loadList[m_loadCount++] = {rec + 1, -1};
}

// Puts the loader into the loading state, which the start callback must bring about or the request
// ends at once. It marks the read as done, so it must not be called while one is in flight.
void DynTex::BeginAsyncLoading() {
    __atomic_store_n(&m_readDone, 1, __ATOMIC_RELEASE);
    m_textureComplete = 1;
    m_readPosition = 0;
    m_loadIndex = 0;
    m_piecePending = 0;
    m_state = kDynTexLoading;
    // File order: level-0 offsets compared as single-precision floats.
    std::stable_sort(m_loadList, m_loadList + m_loadCount, [](const LoadEntry& a, const LoadEntry& b) {
        // A float holds 24 significant bits, so offsets such as 16777216 and 16777217 compare
        // equal, and the stable sort keeps their list order. Offsets from 0x80000000 up turn
        // negative and sort first.
        return float(int32_t(uint32_t(a.record->mips[0].offset))) < float(int32_t(uint32_t(b.record->mips[0].offset)));
    });
}

// The halting state does not count as done, so a caller who waits for this also waits for a
// cancelled read to end.
bool DynTex::IsAsyncLoadingDone() const { return m_queueCount == 0 && m_state == kDynTexIdle; }

// Drives the loader itself, so it finishes without ProgressAsyncLoading being called elsewhere,
// and it runs through all queued requests, not just the current one.
void DynTex::WaitEndOfTextureLoad() {
    while (!IsAsyncLoadingDone()) {
        // The drive check shows the disc-error screen and waits while the disc cannot be read.
        RepErr_ValidateDriveStatus();
        ProgressAsyncLoading();
        SYNCTASK_run();
        // Sleep at every step, not only while a read is in flight: the drive keeps virtual time still
        // until its read is done, so each step then finds its read ended, and a headless run's clock does
        // not follow the race between the host's threads.
        THREAD_yield(1);
    }
}

// Drops the current and queued requests without calling their end callbacks. A read in flight
// cannot be taken back, so a busy loader goes to the halting state, which ProgressAsyncLoading
// leaves once the read has ended.
void DynTex::RemoveAllLoadRequests() {
    if (m_current) {
        m_current->inUse = 0;
        m_current = nullptr;
    }
    for (int32_t i = 0; i < m_queueCount; ++i) m_queue[i]->inUse = 0;
    m_queueCount = 0;
    if (m_state != kDynTexIdle) m_state = kDynTexHalting;
}

void DynTex::FinishRequest() {
    DynTexLoadRequestT* r = m_current;
    // The loader is idle before the end callback runs, so the callback can queue further requests.
    // The finished record is released only afterwards, so GetFreeLoadRequest will not hand it out
    // during its own callback.
    m_current = nullptr;
    m_state = kDynTexIdle;
    if (r) {
        if (r->end) r->end(r->argument);
        r->inUse = 0;
    }
}

// Takes the next usable texture from the load list, reserves its slot and sets up the read window.
// Refused textures are reported and passed over; false means that the list is used up or a group
// is missing.
bool DynTex::StartNextTexture() {
    DynTexGroupT* dst = m_loadInfo ? m_loadInfo->destination : nullptr;
    TX_STextureGroup* src = m_loadInfo ? m_loadInfo->source : nullptr;
    while (dst && src && m_loadIndex < m_loadCount) {
        LoadEntry& e = m_loadList[m_loadIndex++];
        TX_STextureGroupTexture* rec = e.record;
        char name[17];
        Name(rec->id, name);
        TX_STextureGroupCLUT clut;
        TX_STextureGroupCLUT* clutp = nullptr;
        if (rec->clutIndex != -1) {
            if (rec->clutIndex < 0 || rec->clutIndex >= src->clutCount) {
                Diag_Printf("dynamic textures: \"%s\" refused: CLUT %d of %d", name, int(rec->clutIndex),
                            int(src->clutCount));
                continue;
            }
            clut = src->cluts[rec->clutIndex];
            // Changed in a local copy, so the source group keeps its own count. A CLUT of 200
            // entries is treated as 256, the size StreamBytes counts for more than 16 entries.
            if (clut.entryCount != 16 && clut.entryCount != 256) clut.entryCount = 256;
            clutp = &clut;
        }
        const int64_t p = int64_t(m_loadInfo->baseOffset) + int64_t(uint32_t(rec->mips[0].offset));
        const int32_t mips = MipCount(*rec, "streamed texture");
        if (!mips) continue;
        // The limit leaves 0x10000000 bytes of headroom, so that adding the read position to the
        // sector position later does not overflow 32 bits.
        if (p < 0 || p > 0x7FFFFFFF - 0x10000000) {
            Diag_Printf("dynamic textures: \"%s\" refused: file position %lld", name, static_cast<long long>(p));
            continue;
        }
        const int32_t slot = AddTexture(dst, rec, clutp, nullptr, nullptr, nullptr, 0);
        e.slot = slot;
        if (slot < 0) continue;  // reported by AddTexture; none of its bytes are read
        m_copyDestination = dst->dataBase + uint32_t(dst->group->textures[slot].mips[0].offset);
        m_copyLimit = int32_t(DynTexGroup_SlotSpace(dst->entries[slot]));
        // Reads start on a sector boundary; the mask needs the sector size to be a power of two.
        // Supposing 512-byte sectors, a texture of 2624 bytes at position 1300 is read from 1024,
        // its data start 276 bytes into the buffer, and the read ends after 2624 + 276 = 2900
        // bytes rounded up to 3072.
        m_sectorPosition = int32_t(p & ~int64_t(kDynTexSectorSize - 1));
        m_bufferOffset = int32_t(p - m_sectorPosition);
        m_textureBytes = int32_t(StreamBytes(*rec, mips, clutp));
        m_readEnd = int32_t(RoundUp(uint64_t(m_textureBytes) + uint64_t(m_bufferOffset), kDynTexSectorSize));
        m_readPosition = 0;
        m_bytesCopied = 0;
        m_textureComplete = 0;
        m_piecePending = 0;
        return true;
    }
    return false;
}

// Makes one step and does not block: it copies what the last read brought and issues the next one.
// It returns 1 while work remains and 0 once nothing is left, so it is meant to be called again
// and again.
int32_t DynTex::ProgressAsyncLoading() {
    if (m_state == kDynTexHalting) {
        if (ReadInFlight()) return 1;
        m_state = kDynTexIdle;
        m_piecePending = 0;
        m_readFailed = 0;
        return 0;
    }
    if (m_state == kDynTexIdle) {
        if (m_queueCount == 0) return 0;
        m_current = m_queue[0];
        for (int32_t i = 1; i < m_queueCount; ++i) m_queue[i - 1] = m_queue[i];
        --m_queueCount;
        if (m_current->start) m_current->start(m_current->argument);
        // The start callback may have dropped all requests, which clears m_current, so the pointer
        // is tested again here.
        DynTexLoadInfoT* info = m_current ? m_current->loadInfo : nullptr;
        if (!info) info = m_loadInfo;
        if (!info || info->file == -1 || m_state != kDynTexLoading) {
            if (m_state == kDynTexHalting) return 1;
            FinishRequest();
            return m_queueCount > 0 ? 1 : 0;
        }
        m_loadInfo = info;
    }

    IntMgr_vEnter();
    const bool inFlight = ReadInFlight();
    IntMgr_vExit();
    if (inFlight) return 1;

    if (m_readFailed) {
        // A read that fails or finds the end of the file (a level offset past the file's end) would be
        // asked again for ever: the texture ends here, and its slot is cleared since its bytes never came.
        m_readFailed = 0;
        // The failed piece is dropped, so that whatever is in the read buffer is not copied into
        // the group.
        m_piecePending = 0;
        if (m_loadIndex > 0) {
            // StartNextTexture has already advanced the index, so the texture being read is the
            // one before it.
            LoadEntry& e = m_loadList[m_loadIndex - 1];
            char name[17];
            Name(e.record->id, name);
            Diag_Printf("dynamic textures: \"%s\" refused: its bytes at file position %d could not be read",
                        name, int(m_sectorPosition + m_readPosition));
            DynTexGroupT* dst = m_loadInfo ? m_loadInfo->destination : nullptr;
            if (dst && e.slot >= 0 && e.slot < dst->textureCount) dst->entries[e.slot].id.Clear();
            e.slot = -1;
        }
    }

    if (m_piecePending && m_readPosition > 0) {
        // Bytes beyond the slot's space are dropped, though the counters still advance by the full
        // piece. Of the 2624 streamed bytes in the example at StreamBytes, 2592 are copied and the
        // last 32 are not.
        const int32_t room = std::max(0, m_copyLimit - m_bytesCopied);
        const int32_t n = std::min(m_pieceLength, room);
        if (n > 0) {
            std::memcpy(m_copyDestination, m_readBuffer + m_bufferOffset, uint32_t(n));
            DCFlushRange(m_copyDestination, uint32_t(n));
        }
        // Only the first piece has bytes before the texture's start; the following reads continue
        // it from the buffer's first byte.
        m_bufferOffset = 0;
        m_copyDestination += m_pieceLength;
        m_bytesCopied += m_pieceLength;
        m_piecePending = 0;
    }

    // This must come after the copy above: the callback marks the texture complete when its last
    // read ends, and starting the next one replaces the copy destination.
    if (m_textureComplete && m_state == kDynTexLoading) {
        if (!StartNextTexture()) {
            FinishRequest();
            return m_queueCount > 0 ? 1 : 0;
        }
    }

    if (gpLoadMgr && gpLoadMgr != this && gpLoadMgr->ReadInFlight()) {
        if (!m_refusalReported)
            Diag_Printf("dynamic textures: read refused while another loader's read is in flight; it waits");
        m_refusalReported = 1;
        return 1;
    }
    m_refusalReported = 0;
    if (!m_readBuffer) {
        Diag_Printf("dynamic textures: no read buffer; the request ends");
        FinishRequest();
        return m_queueCount > 0 ? 1 : 0;
    }
    // Continuing the example at StartNextTexture with a 2048-byte buffer, the first read of 2048
    // bytes gives a piece of 1772, and the second of 1024 gives the remaining 852. The buffer size
    // has to be a multiple of the sector size for the second read to start on a boundary.
    const int32_t size = std::min(m_readEnd - m_readPosition, m_readBufferSize);
    int32_t piece = size - m_bufferOffset;
    piece = std::min(piece, m_textureBytes - m_bytesCopied);
    m_pieceLength = std::max(piece, 0);
    m_piecePending = 1;
    // The loader pointer and the flag are set before the read is issued, because the callback may
    // run before the call returns. Clearing the flag afterwards could erase the callback's signal
    // and leave the loader waiting.
    gpLoadMgr = this;
    __atomic_store_n(&m_readDone, 0, __ATOMIC_RELEASE);
    if (File_ReadAsync(m_loadInfo->file, m_readBuffer, uint32_t(std::max(size, 0)),
                       uint32_t(m_sectorPosition + m_readPosition), &DynTex::AsyncReadCallback) != 0) {
        Diag_Printf("dynamic textures: read of file slot %d refused; tried again next frame", int(m_loadInfo->file));
        // Nothing has advanced, so the next call asks for the same piece again.
        m_piecePending = 0;
        __atomic_store_n(&m_readDone, 1, __ATOMIC_RELEASE);
    }
    return 1;
}

// Runs when a read ends and only records the outcome; the copying is left to ProgressAsyncLoading.
// A read of 0 bytes counts as failed, since the position would never reach the end.
void DynTex::AsyncReadCallback(uint32_t bytes, uint32_t failed) {
    DynTex* l = gpLoadMgr;
    if (!l) return;
    l->m_lastReadSize = int32_t(bytes);
    l->m_readPosition += int32_t(bytes);
    if (failed || bytes == 0) l->m_readFailed = 1;
    if (l->m_readPosition >= l->m_readEnd || l->m_readFailed) l->m_textureComplete = 1;
    // This store must stay last: it lets the loader go on, and the loader then reads the fields
    // set above.
    __atomic_store_n(&l->m_readDone, 1, __ATOMIC_RELEASE);
}

// Fills the group from the load list without reading a file, by pointing it at the caller's block,
// which must stay valid as long as the group is used. Offsets already in the group would be
// resolved against the new block, so it should be empty beforehand. It continues from m_loadIndex,
// which ResetAsyncLoader or BeginAsyncLoading sets to 0.
void DynTex::LoadTexturesFromMemory(DynTexGroupT* d, uint8_t* data) {
    if (!d || !data || !m_loadInfo || !m_loadInfo->source) return;
    TX_STextureGroup* src = m_loadInfo->source;
    d->dataBase = data;
    d->group->texelData = data;
    d->group->clutData = data;
    while (m_loadIndex < m_loadCount) {
        LoadEntry& e = m_loadList[m_loadIndex++];
        TX_STextureGroupCLUT* clut = nullptr;
        if (e.record->clutIndex != -1) {
            if (e.record->clutIndex < 0 || e.record->clutIndex >= src->clutCount) {
                Diag_Printf("dynamic textures: texture with CLUT %d of %d refused", int(e.record->clutIndex),
                            int(src->clutCount));
                continue;
            }
            clut = &src->cluts[e.record->clutIndex];
        }
        e.slot = AddTextureFromMemory(d, e.record, clut);
    }
}

// ---- Lookups ------------------------------------------------------------------------------------------------

namespace {
// Returns the first match, so the second half of a pair, which has the same id, can be reached
// only by its slot.
int32_t FindSlot(DynTexGroupT* d, const HashString& id) {
    if (!d) return -1;
    for (int32_t i = 0; i < d->textureCount; ++i)
        if (d->entries[i].id.IsEquals(id)) return i;
    return -1;
}
}  // namespace

// The pointer leads to a slot, not to a particular texture: after Compact another texture may be
// there.
TX_STextureGroupTexture* DynTexGroup_GetTextureInfo(DynTexGroupT* d, const HashString& id) {
    const int32_t s = FindSlot(d, id);
    return s < 0 ? nullptr : &d->group->textures[s];
}

// Returns null both for an unknown id and for a texture without a CLUT.
void* DynTexGroup_GetCLUTData(DynTexGroupT* d, const HashString& id) {
    const int32_t s = FindSlot(d, id);
    if (s < 0 || d->group->textures[s].clutIndex == -1) return nullptr;
    return d->dataBase + uint32_t(d->group->cluts[s].offset);
}

// The address is valid once the slot is reserved, but a streamed texture's bytes may not have
// arrived yet. A level the texture does not have gives null.
void* DynTexGroup_GetTextureData(DynTexGroupT* d, const HashString& id, int32_t level) {
    const int32_t s = FindSlot(d, id);
    if (s < 0 || level < 0 || level >= d->entries[s].mipCount) return nullptr;
    return d->dataBase + uint32_t(d->group->textures[s].mips[level].offset);
}
