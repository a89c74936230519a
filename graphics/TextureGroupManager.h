// The texture-group registry: the one table through which drawing code finds a texture by its ID. Every
// texture group that is loaded from a data stream, built by the UI runtime or the front end, or created
// as a dynamic group is entered in a slot with a class and a reference ID. The registry is also the
// data-stream client of the texture chunks 'txfh', 'txfu', 'txfc', 'txfg' and 'txfd'. It lives for one
// module phase (TG_vInitModule ... TG_vCloseModule).
#pragma once

#include <cstdint>

#include "graphics/TextureGroup.h"

struct TStreamData;

// 0 is the default class; the hole loader enters a hole's groups with class 1.
enum TG_ETextureGroupClass : int32_t {
    TG_CLASS_DEFAULT = 0,
    TG_CLASS_HOLE = 1,
};

struct TG_STextureGroupSlot {
    TX_STextureGroup* group;  // null: free
    TG_ETextureGroupClass groupClass;
    int32_t referenceID;  // -1: none
};

struct TG_SAssocChkRefTableEntry {
    uint8_t doNotLoad;
    uint32_t referenceNumber;  // matched against a chunk's sub-id mod 100000
    int32_t referenceID;       // given to the slot of the group loaded for this entry
    int32_t loadParameter;
    int32_t slot;  // written with the slot of the group loaded for this entry
    uint8_t used;  // set once a chunk has been matched to the entry
};

struct TG_STextureGroupManager {
    TG_STextureGroupSlot* slots;
    int32_t slotCount;
    TG_ETextureGroupClass currentClass;
    uint8_t assocTableOn;
    int32_t currentReferenceID;
    uint8_t referenceIDFiltering;
    int32_t assocEntryCount;
    TG_SAssocChkRefTableEntry* assocTable;  // owned by the client that set it
};

extern TG_STextureGroupManager TG_gsTextureGroupManager;
extern TG_STextureGroupManager* TG_sgspCurrentTextureGroupManager;

constexpr int32_t kTGSlotCount = 300;
constexpr int32_t kTGSlotCountFEStreaming = 1000;
constexpr int32_t kTGModeFEStreaming = 10;  // the top-level mode (gg.mode) of front-end streaming

void TG_vInitModule();
void TG_vCloseModule();
void TG_vRegisterStreamClients();
void TG_vUnregisterStreamClients();
void TG_vStreamCallback(TStreamData* chunk);

// Parses the chunk and enters the group; the chunk stays the caller's. -1 when the chunk is refused or
// every slot is taken (the group is then freed).
int32_t TG_iAddTextureGroupFromStreamData(const Allocator& allocator, TStreamData* chunk,
                                          TX_STextureGroup* group, int32_t loadParameter);
// Enters a group built elsewhere; -1 when every slot is taken (the group stays the caller's).
int32_t TG_iAddTextureGroup(TX_STextureGroup* group);
TX_STextureGroup* TG_spGetTextureGroup(int32_t slot);
void TG_vFreeTextureGroupID(int32_t slot);
void TG_vFreeClassTextureGroups(TG_ETextureGroupClass groupClass);
// Frees every group entered under the reference ID (a golfer's own groups when the golfer goes). A group
// whose data a dynamic texture manager owns is only taken out of its slot: its manager frees it.
void TG_vFreeReferenceIDTextureGroups(int32_t referenceID);
void TG_vFreeAllTextureGroups();
// Returns the class that was current before the call.
TG_ETextureGroupClass TG_vSetCurrentTextureGroupClass(TG_ETextureGroupClass groupClass);
void TG_vSetCurrentReferenceID(int32_t referenceID);
void TG_vEnableReferenceIDManagement(unsigned char on);
void TG_vSetPointerToAssocChkRefTable(TG_SAssocChkRefTableEntry* table, int32_t count);
TG_STextureGroupManager* TG_spGetCurrentTextureGroupManager();

// Finds the first texture with the ID, visiting slots in ascending order (the lowest slot wins). A
// positive index offset moves on from the match (an offset past the group's last texture finds nothing).
// Returns the slot, or kTXNotFound with both outputs null.
int32_t TG_iFindTextureGroupAndTexture(const HashString& id, TX_STextureGroup** group,
                                       TX_STextureGroupTexture** texture, unsigned char, int32_t indexOffset);
