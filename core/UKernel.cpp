#include "core/UKernel.h"

#include <cstring>

#include "audio/Gaud.h"
#include "camera/StaticCam.h"
#include "career/GameModeDriverRTE.h"
#include "core/GLOBALS.h"
#include "core/Resources.h"
#include "course/Actors.h"
#include "course/Terrain.h"
#include "graphics/DisplayStates.h"
#include "graphics/ObjectLib.h"
#include "graphics/ViewController.h"
#include "modes/GameModeSkillz18.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

TBasicActorS* gFirstActorInList = nullptr;
TBasicActorS* gLastActorInList = nullptr;
int32_t gGeneratedID = 0;
UMemPoolS* gStaticActorsPool = nullptr;
UMemPoolS* gDynamicActorsPool = nullptr;
int8_t g_currentActorPool = 0;

namespace {

constexpr uint32_t kIdCact = 0x43616374;  // 'Cact'
constexpr uint32_t kIdTact = 0x74414354;  // 'tACT'
constexpr uint32_t kIdArsl = 0x6152534C;  // 'aRSL'
constexpr uint32_t kSubRecordHeader = 12;
// The actor record runs from the key word (sub-record offset 8) to the end of its fixed fields.
constexpr uint32_t kActorRecordMinSize = 8 + sizeof(TActorRecordS);

bool gKernelOpen = false;

void FreeChunk(TStreamData* chunk) { gGolfAllocator.Free(chunk, 0); }

bool PoolHolds(const UMemPoolS* pool, const void* p) {
    if (!pool) return false;
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return a > reinterpret_cast<uintptr_t>(pool) && a < pool->end;
}

// Resolves the 'aRSL' sub-record of the key in place; none when there is no such record or it is bad.
TResourceListS* ResolveResources(TStreamData* chunk) {
    char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(chunk->data.get()), chunk->dataSize, kIdArsl,
                                           chunk->subId);
    if (!sub) return nullptr;
    const uint32_t size = LoadBig<uint32_t>(sub + 4);
    // The search has checked that the record lies inside the chunk and holds its header.
    const uint32_t count = (size - kSubRecordHeader) / 8;
    auto* list = reinterpret_cast<TResourceListS*>(sub + 8);
    uint8_t* entry = reinterpret_cast<uint8_t*>(sub + kSubRecordHeader);
    for (uint32_t i = 0; i < count; ++i, entry += 8) {
        const uint32_t chunkId = LoadBig<uint32_t>(entry);
        const uint32_t subId = LoadBig<uint32_t>(entry + 4);
        TStreamData* resource = subId != 0 ? Resources_Get(chunkId, subId) : nullptr;
        auto* ref = reinterpret_cast<TResourceRefS*>(entry);
        ref->chunkId = chunkId;
        ref->resource = resource;
    }
    list->count = count;
    return list;
}

void Purge() {
    TBasicActorS* pred = nullptr;
    TBasicActorS* actor = gFirstActorInList;
    while (actor) {
        TBasicActorS* next = actor->spNext;
        if (actor->iID >= 1) {
            pred = actor;
        } else if (actor->iID == -1) {
            actor->pExeCmd(kCmdClose, actor, 0, 0);
            if (pred) pred->spNext = next;
            else gFirstActorInList = next;
            if (gLastActorInList == actor) gLastActorInList = pred;
            if (PoolHolds(gStaticActorsPool, actor)) ReturnPoolMem(gStaticActorsPool, actor);
            else if (PoolHolds(gDynamicActorsPool, actor)) ReturnPoolMem(gDynamicActorsPool, actor);
            else Diag_Printf("actor kernel: actor %p belongs to no pool", static_cast<void*>(actor));
        } else {
            actor->iID = -1;
            pred = actor;
        }
        actor = next;
    }
}

void TearDownAll() {
    for (TBasicActorS* a = gFirstActorInList; a; a = a->spNext) {
        if (a->iID != 0) {
            a->uiFlags |= kActorFlagTornDown;
            a->iID = 0;
        }
    }
    Purge();
    Purge();
    gGeneratedID = 0;
}

}  // namespace

void Kernel_InitModule() {
    Stream_RegisterLoadChunkCallback(kIdCact, Kernel_DownloadInstance, nullptr);
    const Allocator& tmp = Allocator::tempAlloc;
    gStaticActorsPool = CreateMemPoolFunc(tmp, kStaticActorSlots, kActorSlotSize, tmp.flag, 16, "UKernel.c", 282);
    gDynamicActorsPool = CreateMemPoolFunc(tmp, kDynamicActorSlots, kActorSlotSize, tmp.flag, 16, "UKernel.c", 283);
    gFirstActorInList = nullptr;
    gLastActorInList = nullptr;
    gGeneratedID = 0;
    g_currentActorPool = 0;
    gKernelOpen = true;
}

void Kernel_CloseModule() {
    TearDownAll();
    gFirstActorInList = nullptr;
    gLastActorInList = nullptr;
    if (gStaticActorsPool) DeleteMemPool(gStaticActorsPool);
    if (gDynamicActorsPool) DeleteMemPool(gDynamicActorsPool);
    gStaticActorsPool = nullptr;
    gDynamicActorsPool = nullptr;
    gKernelOpen = false;
}

void Kernel_Reset() {
    TearDownAll();
    gFirstActorInList = nullptr;
    gLastActorInList = nullptr;
}

void Kernel_SetCurrentActorPool(signed char pool) { g_currentActorPool = pool; }

int32_t Kernel_NewActor(TBasicChromoS* chromo) {
    if (!chromo || !chromo->handler) return kNoActor;
    const int32_t size = chromo->handler(kCmdSize, nullptr, 0, 0);
    if (size <= 0) return kNoActor;
    if (size > kActorSlotSize) {
        Diag_Printf("actor kernel: a kind asks for %d bytes, more than a %d-byte slot", size, kActorSlotSize);
        return kNoActor;
    }
    UMemPoolS* pool = g_currentActorPool == 0 ? gStaticActorsPool
                      : g_currentActorPool == 1 ? gDynamicActorsPool
                                                : nullptr;
    if (!pool) return kNoActor;
    auto* actor = static_cast<TBasicActorS*>(AllocPoolMem(pool));
    if (!actor) return kNoActor;
    actor->pExeCmd = chromo->handler;
    actor->iID = ++gGeneratedID;
    chromo->handler(kCmdInit, actor, reinterpret_cast<intptr_t>(chromo), 0);
    actor->spNext = nullptr;
    if (gLastActorInList) gLastActorInList->spNext = actor;
    else gFirstActorInList = actor;
    gLastActorInList = actor;
    return actor->iID;
}

void Kernel_DownloadInstance(TStreamData* chunk) {
    if (!chunk) return;
    if (!gKernelOpen) {
        Diag_Printf("actor kernel: 'Cact' chunk %u arrived while the kernel is closed; dropped", chunk->subId);
        FreeChunk(chunk);
        return;
    }
    char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(chunk->data.get()), chunk->dataSize, kIdTact,
                                           chunk->subId);
    if (!sub || LoadBig<uint32_t>(sub + 4) < kActorRecordMinSize) {
        Diag_Printf("actor kernel: 'Cact' chunk %u has no usable actor record; dropped", chunk->subId);
        FreeChunk(chunk);
        return;
    }
    auto* record = reinterpret_cast<TActorRecordS*>(sub + 8);
    const uint8_t kind = record->kind;
    switch (kind) {
        case 5:
            Ter_ParseTeeActor(chunk);
            return;
        case 6:
            // The cup parser frees the record whatever it answers, so nothing further is made from it.
            Ter_ParseCupActor(chunk);
            return;
        case 7:
        case 8:
        case 13:
            FreeChunk(chunk);
            return;
        case 9:
            Gaud_ActorDownloadCallback(chunk, 1);
            FreeChunk(chunk);
            return;
        case 10: {
            GameModeDriver* driver = GMDriverMgr() ? GMDriverMgr()->GetGameModeDriver() : nullptr;
            void* rte = nullptr;
            if (driver && driver->QueryInterface(GM_DRIVER_RTE, rte) && rte)
                static_cast<GameModeDriverRTE*>(rte)->ScenarioMarkerActor(chunk);
            FreeChunk(chunk);
            return;
        }
        case 200:
            StaticCam_ParseFlybyCameraActor(chunk);
            return;
        case 201: {
            TBasicChromoS creation{nullptr, ResolveResources(chunk), record, chunk};
            StaticCam_ParseStaticCameraActor(chunk, &creation);
            return;
        }
        default:
            break;
    }
    TResourceListS* list = ResolveResources(chunk);
    TActorExeCmd handler = ActBase_WhichCmd(kind);
    if (!handler) {
        Diag_Printf("actor kernel: actor kind %u has no handler; record %u dropped", kind, chunk->subId);
        FreeChunk(chunk);
        return;
    }
    chunk->data = reinterpret_cast<uint8_t*>(list);
    chunk->releaseHook = nullptr;
    TBasicChromoS creation{handler, list, record, chunk};
    Kernel_NewActor(&creation);
    FreeChunk(chunk);
}

void Kernel_Killinstance(TBasicActorS* actor) {
    if (actor && actor->iID != 0) actor->iID = 0;
}

void Kernel_PurgeList() { Purge(); }

void Kernel_AllActorsCallCmd(TCmdID cmd, intptr_t a, intptr_t b) {
    for (TBasicActorS* actor = gFirstActorInList; actor; actor = actor->spNext)
        if (actor->iID >= 1) actor->pExeCmd(cmd, actor, a, b);
}

TBasicActorS* Kernel_GetActorByID(int32_t id) {
    for (TBasicActorS* actor = gFirstActorInList; actor; actor = actor->spNext)
        if (actor->iID == id) return actor;
    return nullptr;
}

TBasicActorS* Kernel_ReturnActorList() { return gFirstActorInList; }

// ---- The base kind ------------------------------------------------------------------------------------------

TActorExeCmd ActBase_WhichCmd(int32_t kind) {
    switch (kind) {
        case 0: return ActBase_BasicExeCmd;
        case 2: return ActSimpleGround_SimpleGroundExeCmd;
        case 6: return ActCup_CupExeCmd;
        case 9: return ActSndEmitter_SndEmitterExeCmd;
        case 11: return ActAnimal_AnimalExeCmd;
        case 12: return GameModeSkillz18::BasicExeCmd;
        case 202: return VisualEntity_BasicExeCmd;
        default: return nullptr;
    }
}

namespace {

void SetAlphaTest(uint8_t on) {
    gDisplayStates.eAlphaFunc = GX_GEQUAL;
    gDisplayStates.ucAlphaRef = 255;
    gDisplayStates.bAlphaTest = on;
    gDisplayStates.uiStateChanges |= DS_CHANGED_ALPHATEST;
}

void BasicDraw(TBasicActorS* actor) {
    if (!actor->Object.spObject3D) return;
    const xViewControllerData* view = ViewController_GetCurrentViewController();
    if ((actor->uiFlags & kActorFlagHiddenOnGreen) && view && view->bAllPlayersOnGreen) return;
    if (actor->uiFlags & kActorFlagNotDrawn) return;
    const bool noZ = actor->uiFlags & kActorFlagNoZWrite;
    const bool noAlpha = actor->uiFlags & kActorFlagNoAlphaTest;
    if (noZ) {
        gDisplayStates.bZUpdate = 0;
        gDisplayStates.uiStateChanges |= DS_CHANGED_ZUPDATE;
    }
    if (noAlpha) SetAlphaTest(0);
    Object_vAddObjectToDisplayList(&actor->Object);
    if (noZ) {
        gDisplayStates.bZUpdate = 1;
        gDisplayStates.uiStateChanges |= DS_CHANGED_ZUPDATE;
        DS_vFlushStateChanges();
    }
    if (noAlpha) SetAlphaTest(1);
    if (noZ || noAlpha) DS_vFlushStateChanges();
}

void Identity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

}  // namespace

int32_t ActBase_BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t) {
    switch (cmd) {
        case kCmdSize: return kBasicActorSize;
        case kCmdInit: ActBase_BasicInit(actor, a); return 0;
        case kCmdDraw: BasicDraw(actor); return 0;
        case kCmdClose:
        case kCmdUpdate:
        case kCmdReserved: return 0;
        default: return -1;
    }
}

void ActBase_BasicInit(TBasicActorS* actor, intptr_t chromo) {
    const auto* creation = reinterpret_cast<const TBasicChromoS*>(chromo);
    const TActorRecordS* record = creation->record;
    actor->uiKindWord = 0;
    actor->usActorNumber = static_cast<uint16_t>(record->key.get() & 0xFFFF);
    actor->ucKind = record->kind;
    uint32_t flags = record->flags.get() & ~kActorFlagCleared;
    if (flags & kActorFlagRecordSetsDeferred) flags |= kActorFlagDeferred;
    if (flags & kActorFlagNoZWrite) flags |= kActorFlagNoZWriteSet;
    actor->uiFlags = flags;
    uint32_t objectFlags = 0;
    if (flags & kActorFlagObjectFlags11) objectFlags |= 0x11;
    if (flags & kActorFlagHiddenOnGreen) objectFlags |= 0x40;

    TObject3DS* o3d = nullptr;
    const TResourceListS* list = creation->resources;
    if (list && list->count >= 1 && list->entries[0].resource)
        o3d = PtrOf<TObject3DS>(list->entries[0].resource->clientWord);
    const OL_SElement* lod = o3d ? o3d->spDetailElements[0] : nullptr;
    float sphere[4] = {};
    if (lod) OL_vGetElementSphere(lod, sphere);
    if (o3d && lod) o3d->fLodRadius = sphere[3];
    Object_Init(&actor->Object, o3d, objectFlags);
    if (o3d && lod) std::memcpy(actor->Object.InstanceData, sphere, 3 * sizeof(float));

    Identity(actor->Object.LightMtx);
    Identity(actor->Object.LocalMtx);
    Identity(actor->Object.WorldMtx);  // the product of the two identities
    actor->Object.WorldMtx[3][0] = record->position[0].get();
    actor->Object.WorldMtx[3][1] = record->position[1].get();
    actor->Object.WorldMtx[3][2] = record->position[2].get();
    actor->Object.WorldMtx[3][3] = 1.0f;
    actor->Orientation[0] = actor->Orientation[1] = actor->Orientation[2] = 0.0f;
    actor->Orientation[3] = 1.0f;
    actor->fKindFloat = 0.0f;
}

void ActBase_InitModule() {}
void ActBase_CloseModule() {}
