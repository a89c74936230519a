// The effect hub: the effect-type table, effect memory, creation of running sequences, visibility and
// detail tests, instance creation and placement, post-load compaction, the globals registry and the
// definition messages.
#include <cctype>
#include <cmath>
#include <cstdlib>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Heap.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "course/SFX.h"
#include "course/SFXInternal.h"
#include "graphics/Camera.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"

// Turns effect definitions into running sequences and effect instances, and keeps the memory and
// lists that they share. A start request finds its definition by name, is tested against the
// camera, and becomes a sequencer linked into a global list or a container. Instances come from a
// small private heap, are placed by their parent matrix, and go back through per-type free lists
// that delay the release. The calls follow a phase: module start, loading of definitions,
// post-load, which packs the definitions into one block and releases their chunks, then play and
// close. When an allocation fails at start, the pointers stay null and later lookups and
// allocations return null.
SFXMgrS gsSFXMgr;
SFXGlobalS gsGlobal[kSFXNumGlobals];
// Highest slot of gsGlobal handed out so far, -1 when none. Slots at or below it may be free
// again, which a reference count of 0 marks.
int32_t giLastValidGlobal = -1;
TSFXSequencer* gspFirstSequencer = nullptr;
TSFXContainerS* gspFirstSFXContainer = nullptr;
TSFXContainerS* gspContainerCache[2] = {};
int32_t iCurrContainerCacheIndex = 0;
HE_SHeap* gpHeap = nullptr;
uint8_t* gpHeapMem = nullptr;
// Sizes the effect heap in units of 1,024 bytes: 50 gives 51,200 bytes.
int32_t gsiMaxNumParticlePackets = 50;
// One list head per effect type. The lists hold instances that no event owns any more but whose
// memory is not yet released.
TEffectS* gspFreeList[kSFXNumTypes] = {};
int32_t gsiAvailableSFXMemory = 0;
// The single block that post-load packs definitions and effect headers into. After that the
// entries of gsSFXMgr.apDefinitions point inside it, so they must not be freed one by one.
uint8_t* gspStandardInitData = nullptr;
int32_t gsiTotalStandardInitSize = 0;
uint8_t gsbPostLoadCalled = 0;
// Set only when post-load really moved the definitions into the block. gsbPostLoadCalled is set
// even when that block could not be allocated.
uint8_t gsbSFXInitFinalized = 0;
int32_t gsiCurrSimulatedChannel = 0;
SFXObjectResourceS* gsFXObjectResourceList = nullptr;

// ---- matrices (row vectors: a point is transformed as p x M, row 3 is the translation) ------------------

void SFX_Identity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

void SFX_TransformPoint(const float m[4][4], const float* p, float* out) {
    // The result is built in a local first because callers pass the same array as input and
    // output, as SFXHub_IsInitVisible does with its world position. The input needs four floats,
    // with 1 in the last for a point; a 0 there would drop the translation.
    float o[4];
    for (int j = 0; j < 4; ++j) o[j] = p[0] * m[0][j] + p[1] * m[1][j] + p[2] * m[2][j] + p[3] * m[3][j];
    std::memcpy(out, o, sizeof o);
}

// With row vectors the left matrix acts first: a point goes through a, then through b. So a local
// matrix is given as a and its parent as b. The local result lets out be the same matrix as a or
// b.
void SFX_Multiply(const float a[4][4], const float b[4][4], float out[4][4]) {
    float o[4][4];
    for (int i = 0; i < 4; ++i)
        for (int j = 0; j < 4; ++j)
            o[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j] + a[i][3] * b[3][j];
    std::memcpy(out, o, sizeof o);
}

SFXMatrix* SFX_CameraMatrix(int32_t view) {
    RC_SRenderCtx* ctx = ViewController_GetRenderContext(view);
    // The result points at the camera's own matrix, not at a copy, so it changes with the camera
    // and callers must allow for null.
    if (!ctx || !ctx->spCamera) return nullptr;
    return ctx->spCamera->CameraMtx;
}

// ---- effect memory --------------------------------------------------------------------------------------

uint32_t SFX_HeapLargestFree() {
    if (!gpHeap) return 0;
    unsigned long largest = 0;
    HE_uiGetHeapAvailableMemory(gpHeap, &largest);
    return uint32_t(largest);
}

void* SFX_HeapAlloc(uint32_t size, uint32_t alignment) {
    if (!gpHeap || size == 0) return nullptr;
    // The sum is taken in 64 bits so that a huge size cannot wrap round and pass the test. Asking
    // for size plus alignment leaves room for the worst padding: 200 bytes at alignment 16 need a
    // free block of 216.
    if (uint64_t(SFX_HeapLargestFree()) < uint64_t(size) + alignment) return nullptr;
    const unsigned long a = HE_uiAlloc(gpHeap, size, alignment);
    return a ? reinterpret_cast<void*>(uintptr_t(a)) : nullptr;
}

void SFX_HeapFree(void* block) {
    if (gpHeap && block) HE_vFree(gpHeap, AddrOf(block));
}

namespace {

void* AllocClass1(uint32_t size, int32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

void FreeGame(void* p) {
    if (p) gGolfAllocator.Free(p, 0);
}

// Detail level from a projected size: 9 at 0.05 (or below), 0 from 0.5 up, linear between.
uint8_t DetailLevel(float size) {
    if (size <= 0.05f) return 9;
    if (size >= 0.5f) return 0;
    // The cast drops the fraction: a size of 0.275 gives 9 x 0.225 / 0.45 = 4.5, so level 4. A
    // higher level means a smaller picture on the screen.
    return uint8_t(9.0f * (0.5f - size) / 0.45f);
}

// A type takes part up to its own maximum level, so one suitable channel is enough to keep the
// whole sequence. Channels without a valid type do not count.
bool SomeChannelAllows(const TSFXSequencerParamS* definition, uint8_t level) {
    const int32_t n = int32_t(definition->numChannels.get());
    for (int32_t i = 0; i < n; ++i) {
        const int32_t type = SFX_ChannelType(definition, i);
        if (type >= 0 && SFX_TypeMaxDetail(type) >= level) return true;
    }
    return false;
}

void ViewPosition(RC_SRenderCtx* context, const float* world, float* view) {
    if (context->spCamera) {
        SFX_TransformPoint(context->spCamera->ViewMtx, world, view);
    } else {
        // Without a camera the world position passes for the view position, so the depth that
        // callers read from view[2] is then the world z.
        std::memcpy(view, world, 4 * sizeof(float));
    }
}

}  // namespace

// ---- the definitions' channels --------------------------------------------------------------------------

int32_t SFX_ChannelType(const TSFXSequencerParamS* definition, int32_t channel) {
    const uint8_t* header = definition->channels[channel].effect.get();
    if (!header) return -1;
    // The tag decides how wide the type field is: the first two bytes of the header, or all four
    // in the other format. Both headers are 4 bytes long, which is why the parameters start at
    // header + 4 in either case.
    const uint32_t tag = definition->formatTag.get();
    int32_t type;
    if (tag == kSFXCurrentFormatTag || tag == 0)
        type = LoadBig<uint16_t>(header) & 0x7FFF;
    else
        type = int32_t(LoadBig<uint32_t>(header) & 0x7FFF);
    // The mask has removed the sign and the top bit, so only the upper bound needs a test. For
    // example 0x8003 reads as type 3, while 13 is one past the table and gives -1.
    return type < kSFXNumTypes ? type : -1;
}

uint8_t* SFX_ChannelParams(const TSFXSequencerParamS* definition, int32_t channel) {
    uint8_t* header = definition->channels[channel].effect.get();
    return header ? header + 4 : nullptr;
}

// Both arguments are addresses of list entries, not of definitions, hence the extra step through
// ptr32.
int32_t SFXRes_CompareCallback(const void* a, const void* b) {
    TSFXSequencerParamS* x = *static_cast<const ptr32<TSFXSequencerParamS>*>(a);
    TSFXSequencerParamS* y = *static_cast<const ptr32<TSFXSequencerParamS>*>(b);
    return SH_iCompareHashedStrings(&x->name, &y->name);
}

int32_t SFXRes_CompareInitToHashedStringCallback(const void* name, const void* b) {
    TSFXSequencerParamS* y = *static_cast<const ptr32<TSFXSequencerParamS>*>(b);
    return SH_iCompareHashedStrings(const_cast<TUnion128*>(static_cast<const TUnion128*>(name)), &y->name);
}

void SFX_SortDefinitions() {
    // Sorting happens on demand and only once. Code that adds a definition or changes a name must
    // clear bSorted, or the binary search will run over an unordered list and miss entries.
    if (gsSFXMgr.bSorted || !gsSFXMgr.apDefinitions) return;
    // A stable insertion sort on the pointers keeps equal names in load order.
    ptr32<TSFXSequencerParamS>* d = gsSFXMgr.apDefinitions;
    for (int32_t i = 1; i < gsSFXMgr.iCount; ++i) {
        ptr32<TSFXSequencerParamS> v = d[i];
        int32_t j = i - 1;
        while (j >= 0 && SFXRes_CompareCallback(&d[j], &v) > 0) {
            d[j + 1] = d[j];
            --j;
        }
        d[j + 1] = v;
    }
    gsSFXMgr.bSorted = 1;
}

// Binary search over the sorted list. With equal names it returns the one the halving meets first,
// not necessarily the first loaded: of three equal entries the middle index 1 is returned.
TSFXSequencerParamS* SFXHub_FindDefinition(TUnion128* name) {
    if (!name || !gsSFXMgr.apDefinitions || gsSFXMgr.iCount <= 0) return nullptr;
    SFX_SortDefinitions();
    int32_t lo = 0, hi = gsSFXMgr.iCount - 1;
    while (lo <= hi) {
        const int32_t mid = (lo + hi) / 2;
        const int32_t c = SFXRes_CompareInitToHashedStringCallback(name, &gsSFXMgr.apDefinitions[mid]);
        if (c == 0) return gsSFXMgr.apDefinitions[mid];
        if (c < 0)
            hi = mid - 1;
        else
            lo = mid + 1;
    }
    return nullptr;
}

// ---- module start and close -----------------------------------------------------------------------------

void SFXHub_InitModule() {
    for (int32_t i = 0; i < kSFXNumGlobals; ++i) {
        std::memset(&gsGlobal[i], 0, sizeof gsGlobal[i]);
        // Each slot keeps its own index, so a holder of the pointer can tell its position in the
        // table.
        gsGlobal[i].sIndex = int16_t(i);
    }
    giLastValidGlobal = -1;
    gsiAvailableSFXMemory = 2222080;
    gsSFXMgr.iCount = 0;
    gsSFXMgr.bSorted = 0;
    for (int i = 0; i < 4; ++i) {
        gsSFXMgr.ColourScale[i] = 1.0f;
        gsSFXMgr.ColourOffset[i] = i == 3 ? 1.0f : 0.0f;
    }
    gsbSFXInitFinalized = 0;
    gsbPostLoadCalled = 0;
    gspStandardInitData = nullptr;
    gsiTotalStandardInitSize = 0;
    gspContainerCache[0] = gspContainerCache[1] = nullptr;
    iCurrContainerCacheIndex = 0;
    gsFXObjectResourceList = nullptr;
    gspFirstSFXContainer = nullptr;
    gspFirstSequencer = nullptr;

    gsSFXMgr.apDefinitions =
        static_cast<ptr32<TSFXSequencerParamS>*>(AllocClass1(kSFXDefinitionCapacity * 4, 4));
    // The capacity drops back to 0 below when the list could not be allocated, so that capacity
    // and storage agree.
    gsSFXMgr.iCapacity = kSFXDefinitionCapacity;
    if (!gsSFXMgr.apDefinitions) {
        gsSFXMgr.iCapacity = 0;
        Diag_Printf("effects: no memory for the definition list; no effect is loaded this phase");
    }

    gpHeap = nullptr;
    gpHeapMem = static_cast<uint8_t*>(AllocClass1(uint32_t(gsiMaxNumParticlePackets) * 1024u, 64));
    if (gpHeapMem)
        gpHeap = HE_spCreateHeap(Allocator::permAlloc, uint32_t(gsiMaxNumParticlePackets) * 1024u, AddrOf(gpHeapMem), 1000);
    if (!gpHeap) Diag_Printf("effects: no effect heap this phase; no effect is shown");

    // The types start only after the lists, the counters and the heap are set up, so their hooks
    // may already use them.
    for (auto& row : gsSFXEffectList)
        if (row.InitModule) row.InitModule();
    for (auto& head : gspFreeList) head = nullptr;
}

// Releases retired instances in two steps. The first walk that meets an instance only marks it,
// the next one frees it. If A was marked last time and B was retired since, this walk frees A and
// leaves B as the marked head. Two walks in one frame would remove the delay.
void SFX_WalkFreeLists() {
    for (int32_t t = 0; t < kSFXNumTypes; ++t) {
        TEffectS* e = gspFreeList[t];
        TEffectS* keptHead = nullptr;
        TEffectS* keptTail = nullptr;
        while (e) {
            // The link must be read before FreeEffect, after which the instance's memory may no
            // longer be used.
            TEffectS* next = e->spNextFree.get();
            if (e->uiFlags & SFXFX_RETIRED) {
                if (gsSFXEffectList[t].FreeEffect) gsSFXEffectList[t].FreeEffect(e);
            } else {
                // Kept one more pass: nothing drawn this frame is freed under the graphics processor.
                e->uiFlags |= SFXFX_RETIRED;
                // The kept entries are chained anew because their old links may lead to instances
                // freed in this same walk. Appending at the tail preserves their order.
                e->spNextFree = nullptr;
                if (keptTail)
                    keptTail->spNextFree = e;
                else
                    keptHead = e;
                keptTail = e;
            }
            e = next;
        }
        gspFreeList[t] = keptHead;
    }
}

void SFXHub_CloseModule() {
    // Sequencers and containers go first, while the effect types, the definitions and the heap
    // they depend on still exist.
    SFXSequencer_DestroyAll(SFX_EVERY_OWNER, 1);
    SFXContainer_DestroyAll();
    for (int32_t t = 0; t < kSFXNumTypes; ++t) {
        TEffectS* e = gspFreeList[t];
        while (e) {
            TEffectS* next = e->spNextFree.get();
            if ((e->uiFlags & SFXFX_RETIRED) && gsSFXEffectList[t].FreeEffect) gsSFXEffectList[t].FreeEffect(e);
            e = next;
        }
        gspFreeList[t] = nullptr;
    }
    // After this, list entries that point into the block are dead until the list is cleared
    // further down, so nothing in between, including a type's CloseModule, may read a definition.
    FreeGame(gspStandardInitData);
    gspStandardInitData = nullptr;
    gsiTotalStandardInitSize = 0;
    for (auto& row : gsSFXEffectList)
        if (row.CloseModule) row.CloseModule();
    while (SFXObjectResourceS* node = gsFXObjectResourceList) {
        // The head moves on before the node is freed, as the link lives inside the node.
        gsFXObjectResourceList = node->spNext;
        FreeGame(node);
    }
    // The list is freed whether or not post-load ran, so that a phase closed before its post-load does
    // not leave it behind.
    FreeGame(gsSFXMgr.apDefinitions);
    gsSFXMgr.apDefinitions = nullptr;
    gsSFXMgr.iCount = 0;
    gsSFXMgr.iCapacity = 0;
    // Instances live in this heap, so it goes only after the free lists are emptied and the types
    // are closed. The memory beneath it is released last.
    if (gpHeap) HE_vDeleteHeap(gpHeap);
    gpHeap = nullptr;
    FreeGame(gpHeapMem);
    gpHeapMem = nullptr;
    gsbSFXInitFinalized = 0;
    gsbPostLoadCalled = 0;
}

// ---- post-load compaction -------------------------------------------------------------------------------

namespace {

// Rounds up to a multiple of a, which must be a power of two for the mask to work: Align(180, 8)
// is 184.
uint32_t Align(uint32_t v, uint32_t a) { return (v + a - 1) & ~(a - 1); }

// Aligns so that a 4-byte header lands 4 bytes before an 8-byte boundary.
uint32_t AlignHeader(uint32_t v) {
    while ((v + 4) % 8 != 0) ++v;
    return v;
}

// The channel's effect type as post-load copies it, or -1 when the channel is to be dropped. The type
// is read again here because parameters patched in place after parsing may have rewritten a header that
// shares bytes with another channel's parameters; a header whose block no longer fits its chunk is
// dropped rather than copied past the chunk's end.
int32_t PostLoadChannelType(const TSFXSequencerParamS* def, int32_t c) {
    const int32_t type = SFX_ChannelType(def, c);
    if (type < 0) return -1;
    const TStreamData* chunk = def->chunk.get();
    // A type with its own CreateEffectInit does not get its parameters copied by size, and without
    // a chunk there is no end to measure against, so neither case is checked.
    if (!chunk || gsSFXEffectList[type].CreateEffectInit) return type;
    const int32_t info = gsSFXEffectList[type].GetInfo ? gsSFXEffectList[type].GetInfo(0, nullptr) : 0;
    const uint8_t* start = chunk->data.get();
    const uint8_t* header = def->channels[c].effect.get();
    // The test for a header before the chunk's start comes first, so the difference that follows
    // is never negative. The 4 counts the type word in front of the parameters.
    if (header < start || uint64_t(header - start) + 4 + uint64_t(info > 0 ? info : 0) > chunk->dataSize) return -1;
    return type;
}

}  // namespace

void SFXHub_PostLoad() {
    if (gsbPostLoadCalled) return;
    // Copies are made in sorted order and keep their names, so the list stays sorted and the
    // lookups for the containers below need no new sort.
    SFX_SortDefinitions();
    // First pass: adds up the size of the block. It must apply the same alignment and the same
    // skips as the copying pass below, otherwise the copies would run past the end of the block.
    uint32_t total = 0;
    for (int32_t d = 0; d < gsSFXMgr.iCount; ++d) {
        TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
        const int32_t n = int32_t(def->numChannels.get());
        total = Align(total, 8) + SFX_DefinitionSize(n);
        for (int32_t c = 0; c < n; ++c) {
            const int32_t type = PostLoadChannelType(def, c);
            if (type < 0 || gsSFXEffectList[type].CreateEffectInit) continue;
            const int32_t info = gsSFXEffectList[type].GetInfo ? gsSFXEffectList[type].GetInfo(0, nullptr) : 0;
            // Example: a definition with one channel ends at 136; a header with 36 parameter bytes
            // then starts at 140, so that its parameters lie at 144, and the total becomes 180.
            // The next definition starts at 184.
            total = AlignHeader(total) + 4 + uint32_t(info > 0 ? info : 0);
        }
    }
    uint8_t* block = nullptr;
    if (total) {
        block = static_cast<uint8_t*>(AllocClass1(total, 8));
        if (!block) Diag_Printf("effects: no memory for the %u bytes of compacted definitions", unsigned(total));
    }
    gspStandardInitData = block;
    gsiTotalStandardInitSize = block ? int32_t(total) : 0;
    // Phase 0 runs while the definitions still lie in their chunks; phase 1 runs after the copying
    // and the release.
    for (auto& row : gsSFXEffectList)
        if (row.PostLoad) row.PostLoad(0);
    uint32_t at = 0;
    // Without a block nothing is copied and no chunk is released, so the definitions go on being
    // used where they were loaded.
    for (int32_t d = 0; block && d < gsSFXMgr.iCount; ++d) {
        TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
        const int32_t n = int32_t(def->numChannels.get());
        at = Align(at, 8);
        auto* copy = reinterpret_cast<TSFXSequencerParamS*>(block + at);
        // This also copies the channels' effect pointers, which still lead into the old chunk. The
        // loop below has to replace or clear each of them before the chunk is released.
        std::memcpy(copy, def, SFX_DefinitionSize(n));
        at += SFX_DefinitionSize(n);
        gsSFXMgr.apDefinitions[d] = copy;
        for (int32_t c = 0; c < n; ++c) {
            const int32_t type = PostLoadChannelType(def, c);
            if (type < 0) {
                // The copy must not keep pointing into the chunk released below.
                copy->channels[c].effect.setRaw(0);
                continue;
            }
            const TSFXEffectTypeS& row = gsSFXEffectList[type];
            uint8_t* header = def->channels[c].effect.get();
            if (row.CreateEffectInit) {
                char* out = nullptr;
                // The type builds its own init from the parameters. The result is stored as the
                // channel's effect, so it must begin with a 4-byte type word like any other
                // header, because SFX_ChannelType reads the type from there.
                row.CreateEffectInit(reinterpret_cast<char*>(header + 4), &out, 0);
                if (out) {
                    copy->channels[c].effect = reinterpret_cast<uint8_t*>(out);
                    continue;
                }
            }
            if (row.CreateEffectInit) {
                // An init that could not be made whole drops its channel: the chunk it lies in is
                // released below, so it cannot keep pointing there.
                Diag_Printf("effects: channel %d of a definition has no init of its type; the channel is dropped",
                            int(c));
                copy->channels[c].effect.setRaw(0);
                continue;
            }
            const int32_t info = row.GetInfo ? row.GetInfo(0, nullptr) : 0;
            at = AlignHeader(at);
            std::memcpy(block + at, header, 4 + uint32_t(info > 0 ? info : 0));
            copy->channels[c].effect = block + at;
            at += 4 + uint32_t(info > 0 ? info : 0);
        }
    }
    // Containers follow their definition into the new list.
    for (TSFXContainerS* c = gspFirstSFXContainer; c; c = c->spNext.get())
        if (c->spInit) c->spInit = SFXHub_FindDefinition(&c->spInit->name);
    // The chunks may go only now: the container loop above still read names from the old
    // definitions inside them.
    if (block) {
        for (int32_t d = 0; d < gsSFXMgr.iCount; ++d) {
            TSFXSequencerParamS* def = gsSFXMgr.apDefinitions[d];
            if (TStreamData* chunk = def->chunk.get()) {
                // Several definitions never share a chunk; forget it everywhere before the release.
                def->chunk = nullptr;
                Resources_Del(chunk);
            }
        }
        gsbSFXInitFinalized = 1;
    }
    for (auto& row : gsSFXEffectList)
        if (row.PostLoad) row.PostLoad(1);
    gsbPostLoadCalled = 1;
}

// ---- creation -------------------------------------------------------------------------------------------

TSFXSequencer* SFXHub_CreateSFX_FromInit(TSFXSequencerParamS* definition, uint64_t id, const float* position,
                                         SFXMatrix* parent, TBasicActorS* actor, void* userData, int32_t userSize,
                                         uint8_t keepExisting, uint8_t* visibleOut, TSFXContainerS** containerOut) {
    // The actor's matrix is taken by address, so the sequence follows the actor as it moves. A
    // parent given by the caller takes precedence.
    if (actor && !parent && definition && (definition->flags.get() & SFX_ACTOR_PARENT))
        parent = actor->Object.WorldMtx;
    if (containerOut) *containerOut = nullptr;
    if (!definition) return nullptr;
    if (visibleOut) *visibleOut = 1;
    float pos[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    // Copies four floats, so a caller's position must have its fourth element, normally 1. Without
    // a position the effect sits at the origin of its parent.
    if (position) std::memcpy(pos, position, sizeof pos);
    const uint32_t flags = definition->flags.get();

    if (flags & SFX_CONTAINER_EFFECT) {
        TSFXContainerS* c = SFXContainer_Add(definition, &definition->name, id, pos, parent, actor, userData, userSize,
                                             1, keepExisting);
        if (c) {
            // An update of zero seconds gives the new container the chance to start its sequence
            // at once, so that the search below can find it.
            SFXContainer_Update(c, 0.0f);
            if (containerOut) *containerOut = c;
        }
        for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get())
            if (s->spInit && s->ulOwner == id &&
                SH_iCompareHashedStrings(&s->spInit->name, &definition->name) == 0)
                return s;
        // The container may exist although no sequence runs yet. A null result is therefore no
        // failure by itself here; containerOut tells the two cases apart.
        return nullptr;
    }

    // An owner has one running sequence per definition unless keepExisting is set; starting it
    // again stops the first match in the list. This comes before the visibility test, so the old
    // sequence is stopped even when the new one is then refused. Sequences without an owner are
    // never replaced.
    if (id != SFX_NO_OWNER && !keepExisting) {
        for (TSFXSequencer* s = gspFirstSequencer; s; s = s->spNext.get()) {
            if (s->ulOwner != id || !s->spInit ||
                SH_iCompareHashedStrings(&s->spInit->name, &definition->name) != 0)
                continue;
            if (!(s->uiFlags & SFX_STOPPED)) SFXSequencer_Stop(s, 0);
            break;
        }
    }

    float distance = 0.0f, world[4];
    uint8_t level = 0;
    // The test uses view 0 only. A sequence that cannot be seen there at this moment is not
    // created at all, and the caller gets null.
    if (!SFXHub_IsInitVisible(definition, ViewController_GetRenderContext(0), 1.0f, pos, actor, parent, &distance,
                              &level, world))
        return nullptr;
    TSFXSequencer* s = SFXSequencer_Create(definition, &definition->name, id, pos, parent, userData, userSize, nullptr);
    if (!s) return nullptr;
    // The level and distance of the start test are kept, so that SFXHub_IsSystemVisible has an
    // earlier level to compare with.
    s->ucDetail = level;
    s->fDistance = distance;
    s->spNext = gspFirstSequencer;
    gspFirstSequencer = s;
    // The low 32 bits of the owner id serve as the slot. Owner 3 gives slot 3, while SFX_NO_OWNER
    // becomes -1 and SFX_BALL_OWNER -4, both of which mean no slot.
    SFXHub_FinalizeAttachement(s, actor, int32_t(uint32_t(id)));
    return s;
}

TSFXSequencer* SFXHub_CreateSFX_FromID(TUnion128* name, uint64_t id, const float* position, SFXMatrix* parent,
                                       TBasicActorS* actor, void* userData, int32_t userSize, uint8_t keepExisting,
                                       uint8_t* visibleOut, TSFXContainerS** containerOut) {
    TSFXSequencerParamS* def = SFXHub_FindDefinition(name);
    if (!def) {
        // Clears the output as the other creation function does, so the caller does not read an
        // old container after an unknown name.
        if (containerOut) *containerOut = nullptr;
        return nullptr;
    }
    return SFXHub_CreateSFX_FromInit(def, id, position, parent, actor, userData, userSize, keepExisting, visibleOut,
                                     containerOut);
}

void SFXHub_FinalizeAttachement(TSFXSequencer* sequencer, TBasicActorS* actor, int32_t slot) {
    if (!sequencer || !actor) return;
    // A sequence that has the actor's matrix as its parent already moves with it, so only the
    // others are given an actor to follow. A slot of 0 or more selects kind 2, a negative one kind
    // 1.
    if (!(sequencer->uiFlags & SFX_ACTOR_PARENT)) {
        if (slot >= 0) {
            sequencer->iAttachKind = 2;
            sequencer->iSlot = slot;
        } else {
            sequencer->iAttachKind = 1;
        }
        sequencer->spFollowActor = actor;
    }
    sequencer->spActor = actor;
    sequencer->spActorAtAttach = actor;
}

// ---- visibility -----------------------------------------------------------------------------------------

uint8_t SFXHub_IsInitVisible(TSFXSequencerParamS* definition, RC_SRenderCtx* context, float, const float* position,
                             TBasicActorS*, SFXMatrix* parent, float* distanceOut, uint8_t* levelOut,
                             float* worldOut) {
    float world[4] = {0.0f, 0.0f, 0.0f, 1.0f};
    if (position) std::memcpy(world, position, sizeof world);
    if (parent) SFX_TransformPoint(parent, world, world);
    std::memcpy(worldOut, world, sizeof world);
    const uint32_t flags = definition->flags.get();
    // This stands before the context test, so such a definition can start even when there is no
    // view.
    if (flags & SFX_NO_VIS_TEST) {
        *levelOut = 0;
        if (distanceOut) *distanceOut = 0.0f;
        return 1;
    }
    if (!context) return 0;  // nothing to be seen through
    float view[4];
    ViewPosition(context, world, view);
    if (flags & SFX_NEVER_CULLED) {
        if (distanceOut) *distanceOut = view[2];
        *levelOut = 0;
        return 1;
    }
    const float radius = definition->radius.get();
    OL_SSphere sphere{view[0], view[1], view[2], radius};
    if (OL_eTestBoundingSphere(&sphere, context, OL_BV_NORMAL) == OL_BV_OUTSIDE) return 0;
    // The projected size is the radius scaled by the field of view and divided by the depth. At
    // depths below 0.01, including points behind the camera, the division would blow up or change
    // sign, so the size counts as 1 and the level is 0.
    const float size = view[2] >= 0.01f ? context->fCotHalfFov * radius / view[2] : 1.0f;
    if (size < 0.05f) return 0;
    const uint8_t level = DetailLevel(size);
    *levelOut = level;
    if (distanceOut) *distanceOut = view[2];
    // A sequence inside the view is still refused when the level is above the maximum of every
    // channel's type, since nothing of it would be drawn.
    return SomeChannelAllows(definition, level) ? 1 : 0;
}

uint8_t SFXHub_IsSystemVisible(TSFXSequencer* s, RC_SRenderCtx* context, float* distanceOut) {
    if (!context) return 0;
    float world[4];
    // With a parent the position is worked out anew from the offset, so it follows a moving
    // parent; otherwise the sequence's own matrix holds it.
    if (s->pParent) {
        SFX_TransformPoint(s->pParent.get(), s->Offset, world);
    } else {
        std::memcpy(world, s->Local[3], sizeof world);
    }
    float view[4];
    ViewPosition(context, world, view);
    if (s->uiFlags & SFX_NEVER_CULLED) {
        if (distanceOut) *distanceOut = view[2];
        return 1;
    }
    OL_SSphere sphere{view[0], view[1], view[2], s->fRadius};
    if (OL_eTestBoundingSphere(&sphere, context, OL_BV_NORMAL) == OL_BV_OUTSIDE) return 0;
    // The factor of 5 lets a running sequence stay much longer than a new one may start. With a
    // field-of-view factor of 1 and a radius of 1, a start is refused beyond a depth of 20, while
    // a running sequence passes the size test up to 100.
    const float size = view[2] > 0.01f ? 5.0f * context->fCotHalfFov * s->fRadius / view[2] : 1.0f;
    if (distanceOut) *distanceOut = view[2];
    const uint8_t level = DetailLevel(size);
    // The channels hear of the level only when it changes. Message 6 carries the old and the new
    // level; a type that answers it handles the change itself, and otherwise a channel above its
    // type's maximum is hidden and loses its instance.
    if (level != s->ucDetail) {
        const uint8_t old = s->ucDetail;
        s->ucDetail = level;
        for (int32_t i = 0; i < s->sNumEvents; ++i) {
            TSFXEventS* e = &s->Events[i];
            if (!e->pParams || e->iType < 0) continue;
            const int32_t handled = SFXEffect_ReceiveMessage(e->iType, e, 6, old, level);
            if (!handled && level > SFX_TypeMaxDetail(e->iType)) {
                e->uiFlags |= SFXCH_HIDDEN | SFXCH_DONE;
                if (e->spEffect) SFX_RetireInstance(s, e);
            }
        }
    }
    // This test follows the level change on purpose: a sequence that has become too small still
    // gets its channels culled and their memory handed back.
    if (size < 0.05f) return 0;
    for (int32_t i = 0; i < s->sNumEvents; ++i) {
        const TSFXEventS& e = s->Events[i];
        if (e.iType >= 0 && SFX_TypeMaxDetail(e.iType) >= s->ucDetail) return 1;
    }
    return 0;
}

// ---- instances ------------------------------------------------------------------------------------------

uint32_t SFXEffect_GetEffectSize(int32_t type, char* params, int32_t* alignment) {
    if (type < 0 || type >= kSFXNumTypes || !gsSFXEffectList[type].GetEffectSize) return 0;
    return gsSFXEffectList[type].GetEffectSize(params, alignment);
}

// A result of 0 means not handled, and it is also the answer for a bad type or a type without a
// receiver. Callers build on this, for example to fall back to hiding a channel.
int32_t SFXEffect_ReceiveMessage(int32_t type, void* target, uint32_t message, uintptr_t a, uintptr_t b) {
    if (type < 0 || type >= kSFXNumTypes || !gsSFXEffectList[type].ReceiveMessage) return 0;
    return gsSFXEffectList[type].ReceiveMessage(target, message, a, b);
}

// Builds the world matrix from the local one and the parent. Outside camera space only the
// position goes through the parent and the axes stay local; in camera space the parent also turns
// the axes.
void SFX_PlaceInstance(TEffectS* e) {
    float(*parent)[4] = e->pParent.get();
    if (!(e->uiFlags & SFXFX_CAMERA_SPACE)) {
        if (!parent) return;  // the local matrix is drawn as is
        for (int r = 0; r < 3; ++r) std::memcpy(e->World[r], e->Local[r], sizeof e->World[r]);
        if (e->uiFlags & SFXFX_POSITION_ONLY) {
            // Adds the parent's position without its rotation. With a parent at (10, 0, 0) whose x
            // axis points along (0, 0, 1), a local (1, 0, 0) lands at (11, 0, 0); the other branch
            // gives (10, 0, 1).
            for (int j = 0; j < 3; ++j) e->World[3][j] = parent[3][j] + e->Local[3][j];
            e->World[3][3] = 1.0f;
        } else {
            SFX_TransformPoint(parent, e->Local[3], e->World[3]);
        }
        return;
    }
    TSFXSequencer* s = e->spSequencer.get();
    // Sequences of group 14 are tied again to the camera of the current render context at each
    // placement, so they fit whichever view is being drawn. Without a camera the previous parent
    // remains in use.
    if (s && s->iGroup == 14) {
        RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
        if (ctx && ctx->spCamera) {
            e->pParent = ctx->spCamera->CameraMtx;
            parent = ctx->spCamera->CameraMtx;
        }
        if (parent) SFX_Multiply(e->Local, parent, e->World);
        return;
    }
    if (!parent) return;
    if (e->uiFlags & SFXFX_POSITION_ONLY) {
        float rot[4][4], prot[4][4];
        std::memcpy(rot, e->Local, sizeof rot);
        std::memcpy(prot, parent, sizeof prot);
        // Both translations are cleared so that the product holds rotation and scale alone. The
        // position is then a plain sum, which the parent's rotation does not swing round.
        rot[3][0] = rot[3][1] = rot[3][2] = 0.0f;
        prot[3][0] = prot[3][1] = prot[3][2] = 0.0f;
        SFX_Multiply(rot, prot, e->World);
        for (int j = 0; j < 3; ++j) e->World[3][j] = parent[3][j] + e->Local[3][j];
        e->World[3][3] = 1.0f;
    } else {
        SFX_Multiply(e->Local, parent, e->World);
    }
}

void SFXEffect_Init(TEffectS* e, TSFXSequencer* sequencer, const float* position, SFXMatrix* parent,
                    uint8_t cameraSpace) {
    SFX_Identity(e->Local);
    std::memcpy(e->Local[3], position, 4 * sizeof(float));
    SFX_Identity(e->World);
    e->pParent = parent;
    // Drawing reads through pDraw. Without a parent it is the local matrix, which is why
    // SFX_PlaceInstance may leave the world matrix alone in that case.
    e->pDraw = parent ? e->World : e->Local;
    e->spNextFree = nullptr;
    e->uiFlags = cameraSpace ? SFXFX_CAMERA_SPACE : 0;
    e->fDistance = 0.0f;
    e->spSequencer = sequencer;
    // Must come last, as it reads the parent, the flags and the sequencer set above.
    SFX_PlaceInstance(e);
}

// Allocates, fills the common header, then lets the type fill its own part. The instance is only
// returned: the caller must store it in event->spEffect, or SFX_RetireInstance cannot find it.
TEffectS* SFX_CreateInstance(TSFXSequencer* s, TSFXEventS* event) {
    const int32_t type = event->iType;
    if (type < 0 || type >= kSFXNumTypes) return nullptr;
    const TSFXEffectTypeS& row = gsSFXEffectList[type];
    if (!row.MakeEffect) return nullptr;
    int32_t alignment = 16;
    char* params = reinterpret_cast<char*>(event->pParams.get());
    const uint32_t size = row.GetEffectSize ? row.GetEffectSize(params, &alignment) : 0;
    if (alignment <= 0) alignment = 16;
    TEffectS* e = nullptr;
    if (size) {
        // A block smaller than the 152-byte header would be overrun by SFXEffect_Init, and a size
        // above 0xFFFF does not fit usSize, so the memory count could not be brought back down by
        // the right amount.
        if (size < sizeof(TEffectS) || size > 0xFFFF) {
            Diag_Printf("effects: type %d asked for an instance of %u bytes; none is made", int(type), unsigned(size));
            return nullptr;
        }
        e = static_cast<TEffectS*>(SFX_HeapAlloc(size, uint32_t(alignment)));
        if (!e) return nullptr;
    } else {
        return nullptr;  // a type that takes no heap memory has no common header to fill
    }
    // The cast to 8 bits keeps this flag because it is bit 0; a flag above bit 7 would be lost
    // here.
    SFXEffect_Init(e, s, s->Offset, s->pParent.get(), uint8_t(s->uiFlags & SFX_FOLLOW_CAMERA));
    if (event->uiFlags & SFXCH_MASTER) e->uiFlags |= SFXFX_MASTER;
    if (event->uiFlags & SFXCH_SLAVE) e->uiFlags |= SFXFX_SLAVE;
    if (event->uiFlags & SFXCH_POSITION_ONLY) e->uiFlags |= SFXFX_POSITION_ONLY;
    event->usSize = uint16_t(size);
    s->uiMemory += size;
    // On failure the block goes straight back to the heap instead of the free list, as the
    // instance was never shown, and the size counts are undone.
    if (!row.MakeEffect(params, e)) {
        SFX_HeapFree(e);
        s->uiMemory -= size;
        event->usSize = 0;
        return nullptr;
    }
    if (s->uiFlags & SFX_CAMERA_SPACE) e->uiFlags |= SFXFX_CAMERA_SEQUENCE;
    if (TSFXContainerS* c = s->spContainer.get()) {
        if (auto* patch = reinterpret_cast<TSFXPatchListS*>(c->pPatchList.get()); patch && patch->sKind == 2) {
            // Hands the container's patches to the new instance in records of 16 bytes. An
            // incomplete last record is ignored: with 40 bytes the records at 0 and 16 are sent
            // and the last 8 bytes are not.
            for (uint32_t off = 0; off + 16 <= patch->usSize; off += 16)
                SFXEffect_ReceiveMessage(type, e, 2, reinterpret_cast<uintptr_t>(patch->pData.get() + off), 0);
        }
    }
    return e;
}

void SFX_RetireInstance(TSFXSequencer* s, TSFXEventS* event) {
    TEffectS* e = event->spEffect.get();
    if (!e) return;
    if (event->iType >= 0 && event->iType < kSFXNumTypes) {
        // Only links the instance into its type's list; SFX_WalkFreeLists releases the memory
        // later. The link uses the event's type, so iType must not change while the event holds an
        // instance.
        e->spNextFree = gspFreeList[event->iType];
        gspFreeList[event->iType] = e;
    }
    s->uiMemory -= event->usSize;
    // Clearing the size and the pointer makes a second call harmless, so the memory is not
    // subtracted twice.
    event->usSize = 0;
    event->spEffect = nullptr;
}

// Creates slaves ahead of time so that they exist when their master starts. A slave must come
// after its master in the channel order and have exactly the same start time: after a master at
// 0.5, a slave at 0.5 is made here and one at 1.0 is not.
void SFXHub_PrePrecessMasterSlaveChannels(TSFXSequencer* s) {
    float masterStart = -1.0f;
    for (int32_t i = 0; i < s->sNumEvents; ++i) {
        TSFXEventS* e = &s->Events[i];
        if (e->uiFlags & SFXCH_MASTER) {
            masterStart = e->fStart;
        } else if ((e->uiFlags & SFXCH_SLAVE) && e->fStart == masterStart && !e->spEffect && e->pParams) {
            if (TEffectS* fx = SFX_CreateInstance(s, e)) {
                fx->uiFlags |= SFXFX_SLAVE;
                e->spEffect = fx;
            }
        }
    }
}

// ---- globals --------------------------------------------------------------------------------------------

SFXGlobalS* SFXHub_Global_Register(TUnion128* name) {
    if (!name || giLastValidGlobal >= kSFXNumGlobals - 1) return nullptr;
    static const TUnion128 kZero{};
    // An all-zero name stands for no name and gets no slot.
    if (std::memcmp(name, &kZero, sizeof kZero) == 0) return nullptr;
    SFXGlobalS* found = nullptr;
    SFXGlobalS* freeEntry = nullptr;
    for (int32_t i = 0; i <= giLastValidGlobal; ++i) {
        if (std::memcmp(&gsGlobal[i].name, name, sizeof *name) == 0 && gsGlobal[i].sRefCount > 0) {
            found = &gsGlobal[i];
            break;
        }
        if (!freeEntry && gsGlobal[i].sRefCount == 0) freeEntry = &gsGlobal[i];
    }
    // Prefers the entry already in use under this name, then the first free slot, and only then
    // extends the table. The test at the top keeps the increment within the last index, 19.
    SFXGlobalS* g = found ? found : freeEntry ? freeEntry : &gsGlobal[++giLastValidGlobal];
    std::memcpy(&g->name, name, sizeof *name);
    // Counts the users of the entry. It can be given to another name only once the count is back
    // at 0.
    g->sRefCount += 1;
    return g;
}

// Resolves 16-byte name slots in place, at the given offsets from base. Text that does not start
// with a letter becomes a constant, and a name that a channel recognises becomes that channel's
// index. Any other name stays as it is.
void SFXHub_PatchLocalGlobals(TSFXSequencerParamS* definition, char* base, int32_t* offsets, int32_t count) {
    if (!definition || !base || !offsets) return;
    for (int32_t i = 0; i < count; ++i) {
        auto* slot = reinterpret_cast<uint8_t*>(base + offsets[i]);
        static const uint8_t kZero[16] = {};
        if (std::memcmp(slot, kZero, 16) == 0) continue;
        TUnion128 name;
        std::memcpy(&name, slot, sizeof name);
        char text[32] = {};
        if (!SH_boComputeStringFromHashedString(&name, text)) continue;
        // The decoder pads with '?'; the name ends at the first of them.
        for (char& c : text)
            if (c == '?') c = '\0';
        const char* t = text;
        while (*t == ' ') ++t;
        if (!std::isalpha(static_cast<unsigned char>(*t))) {
            const float v = float(std::atof(t));
            // The new content is a tag, a value and 8 zero bytes, written big-endian like the rest
            // of the data. The text "0.5" becomes SFX_SLOT_CONSTANT followed by 0.5.
            StoreBig<uint32_t>(slot, SFX_SLOT_CONSTANT);
            StoreBig<float>(slot + 4, v);
            std::memset(slot + 8, 0, 8);
            continue;
        }
        const int32_t n = int32_t(definition->numChannels.get());
        for (int32_t c = 0; c < n; ++c) {
            const int32_t type = SFX_ChannelType(definition, c);
            if (type < 0) continue;
            // Message 4 asks the channel's type whether the name is its own. The slot still holds
            // the name at this point and is overwritten only after a yes; the first channel to
            // accept wins.
            if (SFXEffect_ReceiveMessage(type, SFX_ChannelParams(definition, c), 4, reinterpret_cast<uintptr_t>(slot),
                                         0)) {
                StoreBig<uint32_t>(slot, SFX_SLOT_CHANNEL);
                StoreBig<int32_t>(slot + 4, c);
                std::memset(slot + 8, 0, 8);
                break;
            }
        }
    }
}

// ---- definition messages -------------------------------------------------------------------------------

uint32_t SFXSequencerInit_ProcessMessage(TSFXSequencerParamS* definition, uint32_t message, uintptr_t a,
                                         uintptr_t b, int32_t channel) {
    if (!definition) return 0;
    const int32_t n = int32_t(definition->numChannels.get());
    const int32_t first = channel >= 0 && channel < n ? channel : 0;
    const int32_t last = channel >= 0 && channel < n ? channel : n - 1;
    TSFXSequencerParamS* backup = definition->backup.get();
    if ((message == 0x12 || message == 0x14) && !backup) return 0;  // nothing was backed up
    if (message == 0x13) {
        // A new backup replaces an old one; when it cannot be made, none is left.
        SFX_HeapFree(backup);
        definition->backup = nullptr;
        const uint32_t size = SFX_DefinitionSize(n);
        backup = static_cast<TSFXSequencerParamS*>(SFX_HeapAlloc(size, 8));
        if (!backup) return 0;
        // The old backup pointer was cleared before this copy, so the backup holds none itself.
        // Its channel pointers still lead to the live headers until the types act on the message.
        std::memcpy(backup, definition, size);
        definition->backup = backup;
    }
    uint32_t result = 0;
    for (int32_t c = first; c <= last; ++c) {
        const int32_t type = SFX_ChannelType(definition, c);
        if (type < 0) continue;
        uint8_t* header = definition->channels[c].effect.get();
        switch (message) {
            case 0x12: {
                // Here the type receives its live parameters as the target and the backup's header
                // as the last argument.
                uint8_t* bh = backup->channels[c].effect.get();
                result |= uint32_t(SFXEffect_ReceiveMessage(type, header + 4, message, a, reinterpret_cast<uintptr_t>(bh)));
                break;
            }
            case 0x13:
                // The type gets the address of the backup's effect pointer, not its value, so it
                // can put a pointer to its own copy there. The target is the header with its type
                // word, unlike the default case, which passes the parameters 4 bytes further on.
                result |= uint32_t(SFXEffect_ReceiveMessage(
                    type, header, message, reinterpret_cast<uintptr_t>(&backup->channels[c].effect), b));
                break;
            case 0x14:
                result |= uint32_t(SFXEffect_ReceiveMessage(type, backup->channels[c].effect.get(), message, a, b));
                break;
            default: result |= uint32_t(SFXEffect_ReceiveMessage(type, header + 4, message, a, b)); break;
        }
    }
    // The block goes only after the types have seen the message, since the loop reads the backup's
    // channel pointers from it.
    if (message == 0x14) {
        SFX_HeapFree(backup);
        definition->backup = nullptr;
    }
    return result;
}
