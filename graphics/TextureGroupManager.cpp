#include "graphics/TextureGroupManager.h"

#include <cstring>

#include "core/GLOBALS.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

TG_STextureGroupManager TG_gsTextureGroupManager;
TG_STextureGroupManager* TG_sgspCurrentTextureGroupManager = &TG_gsTextureGroupManager;

namespace {

constexpr uint32_t kTextureChunkIds[] = {FourCC("txfh"), FourCC("txfu"), FourCC("txfc"), FourCC("txfg"),
                                         FourCC("txfd")};

TG_STextureGroupManager& Mgr() {
    return *TG_sgspCurrentTextureGroupManager;
}

// Stores a group in the highest free slot with the current class and reference ID; -1 when full.
int32_t Enter(TX_STextureGroup* group) {
    TG_STextureGroupManager& m = Mgr();
    if (!m.slots) return -1;
    for (int32_t s = m.slotCount - 1; s >= 0; --s) {
        if (m.slots[s].group) continue;
        m.slots[s].group = group;
        m.slots[s].groupClass = m.currentClass;
        m.slots[s].referenceID = m.currentReferenceID;
        return s;
    }
    return -1;
}

// Enters a group the registry parsed; a group that finds no free slot is freed.
int32_t EnterParsed(TX_STextureGroup* group) {
    const int32_t slot = Enter(group);
    if (slot < 0) {
        Diag_Printf("texture groups: all %d slots are taken; the group of %d textures is dropped",
                    Mgr().slotCount, group->textureCount);
        TX_vFreeTextureGroup(group);
    }
    return slot;
}

// Names compare without regard to case over all 16 bytes. The lookup folds eight bytes at a time: a byte
// from 'A' to 'Z' gains 0x20, every other byte (those from 0x80 up included) stays, exactly as the name
// class's own comparison folds them.
constexpr uint64_t kOnes = 0x0101010101010101ull;

uint64_t Fold8(uint64_t x) {
    const uint64_t low7 = x & (0x7F * kOnes);
    const uint64_t atLeastA = low7 + (0x80 - 'A') * kOnes;    // bit 7 set where the byte is >= 'A'
    const uint64_t aboveZ = low7 + (0x80 - 'Z' - 1) * kOnes;  // bit 7 set where the byte is > 'Z'
    const uint64_t upper = atLeastA & ~aboveZ & ~x & (0x80 * kOnes);
    return x | (upper >> 2);
}

struct FoldedName {
    uint64_t w[2];
};

FoldedName Fold(const HashString& name) {
    FoldedName f;
    std::memcpy(f.w, name.Data(), 16);
    f.w[0] = Fold8(f.w[0]);
    f.w[1] = Fold8(f.w[1]);
    return f;
}

bool Matches(const FoldedName& want, const HashString& name) {
    uint64_t w[2];
    std::memcpy(w, name.Data(), 16);
    return Fold8(w[0]) == want.w[0] && Fold8(w[1]) == want.w[1];
}

bool ValidSlot(int32_t slot) {
    return Mgr().slots && slot >= 0 && slot < Mgr().slotCount;
}

void FreeSlot(TG_STextureGroupSlot& s) {
    TX_vFreeTextureGroup(s.group);
    s.group = nullptr;
}

}  // namespace

void TG_vInitModule() {
    TG_STextureGroupManager& m = Mgr();
    m.slotCount = gg.mode == kTGModeFEStreaming ? kTGSlotCountFEStreaming : kTGSlotCount;
    m.slots =
        static_cast<TG_STextureGroupSlot*>(TX_GolfAlloc(m.slotCount * sizeof(TG_STextureGroupSlot), 16, 1));
    if (!m.slots) {
        Diag_Printf("texture groups: no memory for %d slots", m.slotCount);
        m.slotCount = 0;
    }
    for (int32_t s = 0; s < m.slotCount; ++s) m.slots[s] = {nullptr, m.currentClass, -1};
    m.currentClass = TG_CLASS_DEFAULT;
    m.currentReferenceID = -1;
    m.referenceIDFiltering = 0;
    m.assocTableOn = 0;
    m.assocEntryCount = 0;
}

void TG_vCloseModule() {
    TG_STextureGroupManager& m = Mgr();
    if (!m.slots) return;
    for (int32_t s = 0; s < m.slotCount; ++s)
        if (m.slots[s].group) FreeSlot(m.slots[s]);
    TX_GolfFree(m.slots);
    m.slots = nullptr;
}

void TG_vRegisterStreamClients() {
    for (uint32_t id : kTextureChunkIds) Stream_RegisterLoadChunkCallback(id, &TG_vStreamCallback, nullptr);
}

void TG_vUnregisterStreamClients() {
    for (uint32_t id : kTextureChunkIds) Stream_UnregisterLoadChunkCallback(id);
}

void TG_vStreamCallback(TStreamData* chunk) {
    if (!chunk) return;
    TG_STextureGroupManager& m = Mgr();
    int32_t cursor = -1;
    bool repeat;
    do {
        bool doNotLoad = false;
        repeat = false;
        TG_SAssocChkRefTableEntry* entry = nullptr;
        int32_t loadParameter = 0;
        if (m.assocTableOn) {
            const uint32_t r = chunk->subId % 100000u;
            if (r >= 20000) {
                int32_t found = -1;
                for (int32_t i = cursor + 1; i < m.assocEntryCount; ++i) {
                    if (!m.assocTable[i].used && m.assocTable[i].referenceNumber == r) {
                        found = i;
                        break;
                    }
                }
                if (found >= 0) {
                    cursor = found;
                    entry = &m.assocTable[found];
                    repeat = true;
                    entry->used = 1;
                    loadParameter = entry->loadParameter;
                    doNotLoad = entry->doNotLoad != 0;
                } else {
                    cursor = -1;
                    doNotLoad = true;
                }
            }
        }
        if (!doNotLoad) {
            TX_STextureGroup* group =
                TX_spDownloadData(Allocator::currentAlloc, chunk, nullptr, loadParameter);
            if (group) {
                const int32_t slot = EnterParsed(group);
                if (entry) {
                    entry->slot = slot;
                    if (slot >= 0) m.slots[slot].referenceID = entry->referenceID;
                }
            } else {
                char id[5];
                FourCCToString(chunk->chunkId, id);
                Diag_Printf("texture groups: chunk '%s' %u refused", id, chunk->subId);
            }
        }
    } while (repeat);
    // Texture chunks are not kept: their groups own copies of all their data.
    TX_GolfFree(chunk);
}

int32_t TG_iAddTextureGroupFromStreamData(const Allocator& allocator, TStreamData* chunk,
                                          TX_STextureGroup* group, int32_t loadParameter) {
    TX_STextureGroup* parsed = TX_spDownloadData(allocator, chunk, group, loadParameter);
    if (!parsed) return -1;
    if (group) {
        // A caller's group is not the registry's to free.
        const int32_t slot = Enter(parsed);
        if (slot < 0) Diag_Printf("texture groups: all %d slots are taken", Mgr().slotCount);
        return slot;
    }
    return EnterParsed(parsed);
}

int32_t TG_iAddTextureGroup(TX_STextureGroup* group) {
    const int32_t slot = Enter(group);
    if (slot < 0) Diag_Printf("texture groups: all %d slots are taken", Mgr().slotCount);
    return slot;
}

TX_STextureGroup* TG_spGetTextureGroup(int32_t slot) {
    return ValidSlot(slot) ? Mgr().slots[slot].group : nullptr;
}

void TG_vFreeTextureGroupID(int32_t slot) {
    if (!ValidSlot(slot) || !Mgr().slots[slot].group) {
        Diag_Printf("texture groups: slot %d holds no group to free", slot);
        return;
    }
    FreeSlot(Mgr().slots[slot]);
}

void TG_vFreeClassTextureGroups(TG_ETextureGroupClass groupClass) {
    TG_STextureGroupManager& m = Mgr();
    if (!m.slots) return;
    for (int32_t s = 0; s < m.slotCount; ++s)
        if (m.slots[s].group && m.slots[s].groupClass == groupClass) FreeSlot(m.slots[s]);
}

void TG_vFreeReferenceIDTextureGroups(int32_t referenceID) {
    TG_STextureGroupManager& m = Mgr();
    if (!m.slots || referenceID < 0) return;
    for (int32_t s = 0; s < m.slotCount; ++s) {
        TG_STextureGroupSlot& slot = m.slots[s];
        if (!slot.group || slot.referenceID != referenceID) continue;
        if (slot.group->dataNotOwned) slot.group = nullptr;
        else FreeSlot(slot);
    }
}

void TG_vFreeAllTextureGroups() {
    TG_STextureGroupManager& m = Mgr();
    if (!m.slots) return;
    for (int32_t s = 0; s < m.slotCount; ++s)
        if (m.slots[s].group) FreeSlot(m.slots[s]);
}

TG_ETextureGroupClass TG_vSetCurrentTextureGroupClass(TG_ETextureGroupClass groupClass) {
    const TG_ETextureGroupClass previous = Mgr().currentClass;
    Mgr().currentClass = groupClass;
    return previous;
}

void TG_vSetCurrentReferenceID(int32_t referenceID) {
    Mgr().currentReferenceID = referenceID;
}

void TG_vEnableReferenceIDManagement(unsigned char on) {
    Mgr().referenceIDFiltering = on;
}

void TG_vSetPointerToAssocChkRefTable(TG_SAssocChkRefTableEntry* table, int32_t count) {
    Mgr().assocTable = table;
    Mgr().assocEntryCount = table ? count : 0;
    Mgr().assocTableOn = 1;
}

TG_STextureGroupManager* TG_spGetCurrentTextureGroupManager() {
    return TG_sgspCurrentTextureGroupManager;
}

int32_t TG_iFindTextureGroupAndTexture(const HashString& id, TX_STextureGroup** group,
                                       TX_STextureGroupTexture** texture, unsigned char,
                                       int32_t indexOffset) {
    const TG_STextureGroupManager& m = Mgr();
    if (group) *group = nullptr;
    if (texture) *texture = nullptr;
    if (!m.slots) return int32_t(kTXNotFound);
    const FoldedName want = Fold(id);
    for (int32_t s = 0; s < m.slotCount; ++s) {
        TX_STextureGroup* g = m.slots[s].group;
        if (!g) continue;
        if (m.referenceIDFiltering && m.slots[s].referenceID != m.currentReferenceID) continue;
        const int32_t n = g->textureCount;
        for (int32_t i = 0; i < n; ++i) {
            if (!Matches(want, g->textures[i].id)) continue;
            const int32_t index = indexOffset > 0 ? i + indexOffset : i;
            if (index >= n) {
                char name[17];
                id.ToString(name, sizeof(name));
                Diag_Printf("texture groups: \"%s\" + %d lies past the last of %d textures in slot %d", name,
                            indexOffset, n, s);
                return int32_t(kTXNotFound);
            }
            if (group) *group = g;
            if (texture) *texture = &g->textures[index];
            return s;
        }
    }
    return int32_t(kTXNotFound);
}
