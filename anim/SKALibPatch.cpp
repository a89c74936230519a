// The per-gender patch lists: which clips stay referenced once the golfers' patches replace base lists,
// merging equal clips across patches, laying out the clip memory region and building each character's
// merged library.
#include <strings.h>

#include <algorithm>

#include "anim/SKALib.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/CircularBuffer.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "platform/base/Diag.h"

// Holds the copies made during one PatchAll run: BackupPatchCreateTempBuffers fills it, and
// FreeBackup, reached on the success and the failure path alike, sets it back to null. It is
// static, so two patch lists cannot be backed up at the same time.
void** TSKALibPatchList::sBackupPatchList = nullptr;

bool SKALIB_MakeStreamBuffers(SKALibAnimationManager* m);

namespace {

constexpr uint32_t kAnimChannel = 0x414E494D;  // 'ANIM'
// Slots 0 to 2 take the base's records, index and tree. Three runs of ten follow for the patches,
// starting at 3, 13 and 23, which gives 3 + 3 * 10 = 33. A patch limit above ten would make the
// runs overlap and the last one pass the end.
constexpr int32_t kBackupSlots = 33;

// The two tags form a chain, alignment first and memory class behind it. The class tag is linked
// by its address, so it has to live until Alloc returns.
void* Alloc64(uint32_t size) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, 64, &cls));
}

uint8_t SlowOverrideFunc(uint8_t, int32_t&) { return 2; }

uint32_t RoundUp16(uint32_t v) { return (v + 15) & ~15u; }

bool Has(const TSKALIBAnim* l) { return l != nullptr; }
// A missing list reads as 0, that is, as a list with no flag set, so callers can test flags
// without checking for null first.
uint32_t Word(const TSKALIBAnim* l) { return l ? l->mask.get() : 0; }
// The set bits go in before the clear bits come out, so a bit named in both ends up cleared.
void SetBits(TSKALIBAnim* l, uint32_t set, uint32_t clear) {
    if (l) l->mask.set((l->mask.get() | set) & ~clear);
}

// A list does not name records directly. Alternative k is index entry first + k, and that entry
// holds the record number: with first = 12 and k = 2, entry 14 is read, and if it holds 5 the
// result is record 5. Either number out of range gives null, as does a library without an index
// table.
TSKALookup* RecordOf(TSKALibrary* lib, const TSKALIBAnim* list, int32_t k) {
    if (!lib || !list || !lib->records || !lib->recordIndex) return nullptr;
    const int32_t e = list->first + k;
    if (e < 0 || static_cast<uint32_t>(e) >= lib->numSKA16) return nullptr;
    const uint16_t r = lib->recordIndex.get()[e];
    return r < lib->numRecords ? &lib->records.get()[r] : nullptr;
}

// The name field is 16 bytes and need not end in a zero when the name fills it, so the comparison
// is bounded at 16. Case is ignored.
bool SameName(const TSKALookup& a, const TSKALookup& b) { return strncasecmp(a.name, b.name, 16) == 0; }

// Counters of the reference drop: the slot count and byte size of the base.
struct ReduceCounters {
    int32_t* slots;
    uint32_t* bytes;
};

// State of the merged-library writer.
struct Generator {
    TSKALibrary* out;
    TSKALookup* records;
    uint32_t treeRoom;  // bytes the tree may use
    uint32_t pos;       // next free tree byte
    uint32_t slot;      // next record / SKA slot
    uint32_t slots;     // slot capacity
    int32_t stateNode, emotionNode, clubNode;  // offsets of the nodes being filled, -1 none
    TSKALibrary* base;
    bool overflow;
};

char* TreeAt(Generator& g, uint32_t size, int32_t* offset) {
    // Node offsets are stored as signed 16-bit values, so a node may not start beyond 0x7FFF even
    // when the tree has room. On refusal the position does not move, and the overflow mark stays
    // set for the rest of the walk.
    if (g.pos + size > g.treeRoom || g.pos > 0x7FFF) {
        g.overflow = true;
        return nullptr;
    }
    *offset = static_cast<int32_t>(g.pos);
    char* p = g.out->tree.get() + g.pos;
    g.pos += size;
    return p;
}

void Put16(char* p, int16_t v) { std::memcpy(p, &v, 2); }

// Copies the alternatives of `list` (of library `lib`) into the merged record table.
void AppendAlternatives(Generator& g, TSKALibrary* lib, TSKALIBAnim* list, int16_t* written) {
    if (!list) return;
    for (int32_t k = 0; k < list->count; ++k) {
        const TSKALookup* rec = RecordOf(lib, list, k);
        // An alternative whose record cannot be found takes no slot and is not counted, so the
        // slots of a list stay contiguous and its count matches what was written.
        if (!rec) continue;
        if (g.slot >= g.slots) {
            g.overflow = true;
            return;
        }
        const int32_t r = static_cast<int32_t>(rec - lib->records.get());
        TSKALookup* dst = &g.records[g.slot];
        // The source record may only be an alias of an equal clip elsewhere. Copying through this
        // call stores the record at the end of the chain, so the merged table does not depend on
        // the alias.
        _GET_BANK_SKA(lib, r, dst);
        // A record taken straight from the base passes no alias on the way, so the call above
        // would not mark it as a base clip. The mark is added here.
        if (lib == g.base) dst->flags |= kSKARecAliasBase;
        g.out->skaTable.get()[g.slot] = AddrOf(dst);
        ++g.slot;
        ++*written;
    }
}

// Writes the merged list of (base list a, patch list b) and returns its offset, or -1.
int32_t WriteList(Generator& g, TSKALibrary* pa, TSKALIBAnim* a, TSKALibrary* pb, TSKALIBAnim* b) {
    // In this state the base list stands alone. This mirrors _ManageInclusionFlags, which marks
    // the patch's list as superseded there.
    if (gForEveryState_CurrentState == kSKAState_CustomAnims) b = nullptr;
    const bool hasA = a && a->count > 0, hasB = b && b->count > 0;
    if (!hasA && !hasB) return -1;
    TSKALIBAnim *first = nullptr, *second = nullptr;
    TSKALibrary *firstLib = nullptr, *secondLib = nullptr;
    // With one list missing, the other must have alternatives, since the test above has already
    // returned when neither has.
    if (!a || !b) {
        first = a ? a : b;
        firstLib = a ? pa : pb;
    } else if (Word(a) & kSKAListSuperseded) {
        // A superseded base list gives way to the patch, unless the patch's list is empty; then
        // the base is still used, so the entry does not end up without clips.
        first = b->count > 0 ? b : a;
        firstLib = b->count > 0 ? pb : pa;
    } else if (Word(b) & kSKAListKept) {
        // The patch's list is added to the base's rather than replacing it. The base goes first
        // and the patch follows in the next slots, so one start and one count cover both: 2 base
        // and 3 patch alternatives from slot 40 give start 40, count 5, slots 40 to 44.
        first = a, firstLib = pa;
        second = b, secondLib = pb;
    } else {
        first = b->count > 0 ? b : a;
        firstLib = b->count > 0 ? pb : pa;
    }
    int32_t offset;
    // The list's 8 bytes are reserved before any record is copied, so a full tree uses up no
    // slots.
    char* p = TreeAt(g, sizeof(TSKALIBAnim), &offset);
    if (!p) return -1;
    const uint32_t start = g.slot;
    int16_t count = 0;
    AppendAlternatives(g, firstLib, first, &count);
    AppendAlternatives(g, secondLib, second, &count);
    // The count is written after the copying because only then is it known how many alternatives
    // were found and fitted. It goes in bytes 0 and 1, the first slot in bytes 2 and 3, and the
    // flag word behind them starts at zero.
    Put16(p, count);
    Put16(p + 2, static_cast<int16_t>(start));
    std::memset(p + 4, 0, 4);
    return offset;
}

}  // namespace

// ---- walk callbacks -----------------------------------------------------------------------------------

int32_t _ManageInclusionFlags(TSKALibrary*, TSKALibrary* b, TSKALIBAnim* la, TSKALIBAnim* lb, void*, int32_t level,
                              int32_t) {
    // The work here is sizing and marking for a patch, so a walk without a patch library has
    // nothing to do.
    if (!b) return 0;
    const int32_t state = gForEveryState_CurrentState;
    // This adds up the tree that _GenerateSKALibEntry will later write, so the sizes must match
    // the ones reserved there: 8 per list, 20, 12 and 32 per node of levels 1, 2 and 3. A state
    // with a list, one level 2 node, one level 3 node with a list and two level 4 lists needs 20 +
    // 8 + 12 + 32 + 8 + 16 = 96 bytes.
    if (level != 2 && (Has(la) || Has(lb))) b->treeSize += 8;
    if (level == 1) b->treeSize += 20;
    if (level == 2) b->treeSize += 12;
    if (level == 3) b->treeSize += 32;
    if (level == 2) return 0;
    if (la && lb) {
        // In a cut scene neither side is held: both lists are marked, so the later reduction gives
        // back their references.
        if (state == kSKAState_CutSceneNIS) {
            SetBits(la, kSKAListSuperseded, 0);
            SetBits(lb, kSKAListSuperseded, 0);
        } else if (state == kSKAState_CustomAnims) {
            SetBits(lb, kSKAListSuperseded, 0);
        } else {
            // PatchAll began with the patch's count plus the base's, as if both lists were always
            // written. Where the patch's list replaces the base's, the base's share comes off
            // again: 30 + 100 = 130, less a replaced list of 4, leaves 126. A kept patch list is
            // written next to the base's, so nothing is taken off.
            if (!(Word(lb) & kSKAListKept)) b->numSKA -= static_cast<uint32_t>(std::max<int16_t>(la->count, 0));
            // The base is shared by the patches of a gender, so its marks gather over several
            // walks. Once a patch needs the base list it is marked kept, and a later patch can no
            // longer mark it superseded.
            if (!(Word(lb) & kSKAListKept) && !(Word(la) & kSKAListKept)) SetBits(la, kSKAListSuperseded, 0);
            else SetBits(la, kSKAListKept, kSKAListSuperseded);
        }
    } else if (la) {
        if (state == kSKAState_CutSceneNIS) SetBits(la, kSKAListSuperseded, 0);
        else SetBits(la, kSKAListKept, kSKAListSuperseded);
    } else if (lb) {
        if (state == kSKAState_CutSceneNIS) SetBits(lb, kSKAListSuperseded, 0);
    }
    return 0;
}

// Each alternative of a superseded list gives back one reference. It relies on the marks left by
// _ManageInclusionFlags, so that walk has to be complete first. The counters are optional: the
// patches are walked without them, the base with them.
int32_t _ReduceUnreferencedStates(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* la, TSKALIBAnim* lb, void* user,
                                  int32_t, int32_t) {
    auto* counters = static_cast<ReduceCounters*>(user);
    auto drop = [&](TSKALibrary* lib, TSKALIBAnim* list) {
        if (!lib || !list || !(Word(list) & kSKAListSuperseded) || list->count <= 0) return;
        for (int32_t k = 0; k < list->count; ++k) {
            TSKALookup* rec = RecordOf(lib, list, k);
            // A record already at zero is passed over, so a count never goes negative and a clip
            // is not taken off the totals twice.
            if (!rec || rec->refCount <= 0) continue;
            if (--rec->refCount == 0 && counters) {
                if (counters->slots) --*counters->slots;
                // The amount is capped at what is left, because the total is unsigned and would
                // otherwise wrap to a huge value.
                if (counters->bytes) *counters->bytes -= std::min(*counters->bytes, rec->size);
            }
        }
    };
    drop(a, la);
    drop(b, lb);
    return 0;
}

// Writes the merged tree from the top down. The offsets of the state, emotion and club nodes being
// filled are kept in the generator, so a parent must be visited before its children. It returns 1
// once the tree or the slots have run out.
int32_t _GenerateSKALibEntry(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* la, TSKALIBAnim* lb, void* user,
                             int32_t level, int32_t index) {
    auto& g = *static_cast<Generator*>(user);
    TSKALibrary* out = g.out;
    char* tree = out->tree.get();
    int32_t offset;
    switch (level) {
        case 0:
            // Level 0 clears the whole state table, so it has to come before the first state; run
            // later, it would wipe offsets already entered.
            for (int32_t s = 0; s < 64; ++s) out->stateOffsets[s] = -1;
            out->defaultListOffset = WriteList(g, a, la, b, lb);
            break;
        case 1: {
            char* p = TreeAt(g, 20, &offset);
            if (!p) return 1;
            // Bytes of 0xFF make each 16-bit offset read as -1, meaning no child. The 18 bytes are
            // the state's own list and eight level 2 offsets; the last two bytes are zero.
            std::memset(p, 0xFF, 18);
            Put16(p + 18, 0);
            out->stateOffsets[index] = offset;
            g.stateNode = offset;
            // Forgetting the nodes of the previous state keeps a child that arrives without its
            // own parent from being attached there.
            g.emotionNode = g.clubNode = -1;
            Put16(tree + g.stateNode, static_cast<int16_t>(WriteList(g, a, la, b, lb)));
            break;
        }
        case 2: {
            char* p = TreeAt(g, 12, &offset);
            if (!p) return 1;
            std::memset(p, 0xFF, 12);
            Put16(tree + g.stateNode + 2 + 2 * index, static_cast<int16_t>(offset));
            g.emotionNode = offset;
            g.clubNode = -1;
            break;
        }
        case 3: {
            if (g.emotionNode < 0) return 0;
            char* p = TreeAt(g, 32, &offset);
            if (!p) return 1;
            std::memset(p, 0, 32);
            // The 24 bytes of 0xFF cover the node's own list at byte 2 and eleven child lists from
            // byte 4 on. The bytes around them stay zero.
            std::memset(p + 2, 0xFF, 24);
            Put16(tree + g.emotionNode + 2 * index, static_cast<int16_t>(offset));
            g.clubNode = offset;
            Put16(tree + g.clubNode + 2, static_cast<int16_t>(WriteList(g, a, la, b, lb)));
            break;
        }
        case 4: {
            if (g.clubNode < 0) return 0;
            const int32_t l = WriteList(g, a, la, b, lb);
            // When no list was written, the entry keeps the -1 set when its node was made.
            if (l >= 0) Put16(tree + g.clubNode + 4 + 2 * index, static_cast<int16_t>(l));
            break;
        }
        default: break;
    }
    return g.overflow ? 1 : 0;
}

// Follows the aliases set up by ReduceUnreferencedStatesForChildPatches to the record that stands
// for the clip, and copies that one. On a bad library, record number or destination it returns
// without writing anything.
void _GET_BANK_SKA(TSKALibrary* library, int32_t record, TSKALookup* destination) {
    if (!library || !library->records || record < 0 || static_cast<uint32_t>(record) >= library->numRecords ||
        !destination)
        return;
    const TSKALookup* start = &library->records.get()[record];
    const TSKALookup* r = start;
    bool passedBase = false;
    // In an alias record the clip field holds the address of another record, not of a clip. The
    // limit of 64 hops ends the walk even if aliases form a ring.
    for (int32_t hops = 0; hops < 64 && (r->flags & (kSKARecAliasBase | kSKARecAliasPatch)) && r->clip; ++hops) {
        if (r->flags & kSKARecAliasBase) passedBase = true;
        r = PtrOf<TSKALookup>(r->clip);
    }
    *destination = *r;
    destination->flags |= kSKARecFilePlace;
    // A clip reached through the base keeps the word of the base's record. Otherwise the word of
    // the starting record is put back, so an alias between patches still carries its own.
    if (passedBase) destination->flags |= kSKARecAliasBase;
    else destination->word32 = start->word32;
}

// ---- the patch list -----------------------------------------------------------------------------------

bool TSKALibPatchList::BackupPatchCreateTempBuffers() {
    sBackupPatchList = static_cast<void**>(Alloc64(kBackupSlots * sizeof(void*)));
    // On failure the table and the copies already made stay in place; the caller has to run
    // FreeBackup, as PatchAll does.
    if (!sBackupPatchList) return false;
    std::memset(sBackupPatchList, 0, kBackupSlots * sizeof(void*));
    // The override is meant for these copies alone, so the previous function is put back before
    // returning, also when a copy has failed.
    MemTypeOverrideFunc previous = SetMemTypeOverrideFunc(&SlowOverrideFunc);
    bool ok = true;
    auto copy = [&](int32_t slot, const void* from, uint32_t size) {
        // An absent or empty source is not a failure; its slot simply stays null.
        if (!from || size == 0) return;
        void* to = Alloc64(size);
        if (!to) {
            ok = false;
            return;
        }
        std::memcpy(to, from, size);
        sBackupPatchList[slot] = to;
    };
    if (base) {
        copy(0, base->records, base->numRecords * kSKALookupSize);
        copy(1, base->recordIndex, base->numSKA16 * 2u);
        copy(2, base->tree, base->treeSize);
    }
    for (int32_t i = 0; i < numPatches && i < kSKAMaxPatches; ++i) {
        TSKALibrary* lib = patches[i].library;
        if (!lib) continue;
        copy(3 + i, lib->records, lib->numRecords * kSKALookupSize);
        // PatchAll has already set treeSize to zero by now, so the length has to come from the
        // saved value. Using treeSize would copy nothing.
        copy(13 + i, lib->tree, patches[i].savedTreeSize);
        copy(23 + i, lib->recordIndex, lib->numSKA16 * 2u);
    }
    SetMemTypeOverrideFunc(previous);
    return ok;
}

namespace {
void FreeBackup() {
    if (!TSKALibPatchList::sBackupPatchList) return;
    for (int32_t i = 0; i < kBackupSlots; ++i)
        if (TSKALibPatchList::sBackupPatchList[i]) gGolfAllocator.Free(TSKALibPatchList::sBackupPatchList[i], 0);
    gGolfAllocator.Free(TSKALibPatchList::sBackupPatchList, 0);
    TSKALibPatchList::sBackupPatchList = nullptr;
}

// The first record of that name in the base or in patches before `upto`.
TSKALookup* EarlierRecord(TSKALibPatchList& list, int32_t upto, const TSKALookup& rec, bool* inBase) {
    // The base is searched first, then the patches in order, and the first match wins. Such a
    // first match has no earlier equal itself, so the aliases built from it lead straight to the
    // final record.
    auto search = [&](TSKALibrary* lib) -> TSKALookup* {
        if (!lib || !lib->records) return nullptr;
        for (uint32_t r = 0; r < lib->numRecords; ++r)
            if (SameName(lib->records.get()[r], rec)) return &lib->records.get()[r];
        return nullptr;
    };
    if (TSKALookup* r = search(list.base)) {
        *inBase = true;
        return r;
    }
    for (int32_t i = 0; i < upto; ++i)
        if (TSKALookup* r = search(list.patches[i].library)) {
            *inBase = false;
            return r;
        }
    return nullptr;
}
}  // namespace

int32_t TSKALibPatchList::ReduceUnreferencedStatesForChildPatches(uint32_t* size) {
    int32_t distinct = 0;
    for (int32_t i = 0; i < numPatches && i < kSKAMaxPatches; ++i) {
        TSKALibrary* lib = patches[i].library;
        if (!lib || !lib->records) continue;
        // References of superseded lists are given back first. Counting before that would reserve
        // slots for clips that no remaining list uses.
        SKALIB_ForEveryState(lib, nullptr, &_ReduceUnreferencedStates, nullptr);
        for (uint32_t r = 0; r < lib->numRecords; ++r) {
            TSKALookup& rec = lib->records.get()[r];
            bool inBase = false;
            TSKALookup* earlier = EarlierRecord(*this, i, rec, &inBase);
            const uint16_t aliasFlag = inBase ? kSKARecAliasBase : kSKARecAliasPatch;
            if (rec.refCount <= 0) {
                if ((rec.flags & kSKARecFilePlace) && earlier) {
                    rec.clip = AddrOf(earlier);
                    rec.flags |= aliasFlag;
                }
                continue;
            }
            if (size) *size += rec.size;
            if (earlier) {
                // Whether the earlier record was in use has to be noted before the references move
                // over, as its count is above zero afterwards in either case.
                const bool hadReferences = earlier->refCount > 0;
                earlier->refCount = static_cast<int16_t>(earlier->refCount + rec.refCount);
                rec.refCount = 0;
                rec.clip = AddrOf(earlier);
                rec.flags |= aliasFlag;
                // If the earlier record was in use, the clip is already accounted for and its size
                // comes off again: with counts 2 and 3 and a size of 1000, the earlier one ends at
                // 5 and the total is unchanged. If it had no references, its own turn skipped it,
                // so the clip is counted here.
                if (hadReferences) {
                    if (size) *size -= std::min(*size, rec.size);
                    continue;
                }
            }
            ++distinct;
        }
    }
    return distinct;
}

// ---- the manager's patching ---------------------------------------------------------------------------

void SKALibAnimationManager::SetBudgetSALBankParams(int32_t) {
    // The remainder picks one of the two streamed genders: a random value of 7 gives 1 - 1 = 0,
    // and 8 gives 1 - 0 = 1.
    gsiNextGenderToStream = 1 - static_cast<int32_t>(Misc_RandFunc(RANDOM_ANIM) % 2);
    mixedGenders = patchLists[0].numPatches > 0 && patchLists[1].numPatches > 0 && gg.numberOfPlayers > 1 ? 1 : 0;
}

uint32_t SKALibAnimationManager::PatchAll(int32_t g) {
    TSKALibPatchList& list = patchLists[g];
    if (list.numPatches <= 0) return 0;
    TSKALibrary* base = list.base;
    int32_t baseRecords = base ? static_cast<int32_t>(base->numRecords) : 0;
    uint32_t bytes = base ? base->totalClipSize : 0;
    const int32_t n = std::min(list.numPatches, kSKAMaxPatches);
    for (int32_t i = 0; i < n; ++i)
        if (TSKALibrary* lib = list.patches[i].library) {
            // The tree size is set aside and zeroed because the marking walk uses the same field
            // to add up the merged tree's size.
            list.patches[i].savedTreeSize = lib->treeSize;
            lib->treeSize = 0;
        }
    if (!list.BackupPatchCreateTempBuffers()) {
        Diag_Printf("SKALIB: no memory for the backup of gender %d's patches; the gender is not patched", g);
        FreeBackup();
        // Without the backup nothing has been marked yet, so putting the tree sizes back restores
        // the patches completely.
        for (int32_t i = 0; i < n; ++i)
            if (TSKALibrary* lib = list.patches[i].library) lib->treeSize = list.patches[i].savedTreeSize;
        return 0;
    }
    for (int32_t i = 0; i < n; ++i) {
        TSKALibPatch& patch = list.patches[i];
        if (!patch.library) continue;
        patch.library->numSKA += base ? base->numSKA : 0;
        SKALIB_ForEveryState(base, patch.library, &_ManageInclusionFlags, &patch);
        patch.library->treeSize = RoundUp16(patch.library->treeSize);
        patch.modelId = patch.id - 3;
    }
    const int32_t distinct = list.ReduceUnreferencedStatesForChildPatches(&bytes);
    if (distinct > 0 && base) {
        // The counters point at the two locals, so each base record that loses its last reference
        // lowers the slot count and byte total used below.
        ReduceCounters counters{&baseRecords, &bytes};
        SKALIB_ForEveryState(base, nullptr, &_ReduceUnreferencedStates, &counters);
    }
    const int32_t slots = std::max(distinct + baseRecords, 0);
    uint32_t taken = 0;
    if (slots == 0) {
        cPrintf(kAnimChannel, "SKALibAnimationManager::PatchAll - Warning.  iNumSKA == 0 for gender=%d\n", g);
    } else {
        // Behind the header come four bytes and then one byte per slot, each part rounded down to
        // 16 and given 16 more, so it always has room to spare. For 50 slots that is 192 + 16 plus
        // 48 + 16, or 272 bytes.
        const uint32_t tableSize = kSKABankHeaderSize + ((4u * slots) & ~15u) + 16 + ((uint32_t(slots)) & ~15u) + 16;
        TSKABank* table = nullptr;
        if (g == 0 || g == 1) {
            SKALIB_MakeStreamBuffers(this);
            MakeRegion();
            // A bank that already exists is left alone, so patching a gender again takes no second
            // piece of the region.
            if (region && !banks[g]) {
                regionUsed = RoundUp16(regionUsed);
                if (regionUsed + tableSize <= kSKAClipRegionSize) {
                    table = reinterpret_cast<TSKABank*>(region + regionUsed);
                    regionUsed += tableSize;
                    taken = tableSize;
                } else {
                    Diag_Printf("SKALIB: gender %d's slot table does not fit the clip region", g);
                }
            }
        } else if (!banks[g]) {
            // Gender 2 does not share the region: its slot table and the bytes for its clips come
            // as one block of their own.
            table = static_cast<TSKABank*>(Alloc64(tableSize + bytes));
            taken = table ? tableSize + bytes : 0;
        }
        if (table) {
            std::memset(table, 0, tableSize);
            table->numClips = static_cast<uint32_t>(slots);
            table->clipTable = reinterpret_cast<uint32_t*>(reinterpret_cast<char*>(table) + kSKABankHeaderSize);
            table->chunk = nullptr;
            banks[g] = table;
        }
    }
    FreeBackup();
    return taken;
}

// The cache is laid out last because it claims whatever the slot tables leave of the region.
void SKALibAnimationManager::PatchAllSAL(int32_t reserve) {
    SetBudgetSALBankParams(reserve);
    uint32_t used = 0;
    for (int32_t g = 0; g < 3; ++g) used += PatchAll(g);
    LayOutCache();
    Report("Animation Memory Usage: %dK", static_cast<int32_t>(used / 1024));
}

bool SKALibAnimationManager::MakeRegion() {
    if (!region) {
        region = static_cast<char*>(Alloc64(kSKAClipRegionSize));
        regionUsed = 0;
        if (!region) Diag_Printf("SKALIB: no memory for the clip region");
    }
    return region != nullptr;
}

void SKALibAnimationManager::LayOutCache() {
    if (region) {
        const uint32_t start = RoundUp16(regionUsed);
        const uint32_t free = start < kSKAClipRegionSize ? kSKAClipRegionSize - start : 0;
        // Only whole blocks count: 500,000 free bytes at 153,600 each give 3 blocks, while the
        // report below shows 3.26.
        const int32_t fit = static_cast<int32_t>(free / kSKAMaxClipSize);
        if (fit < kSKACacheBlocks)
            Diag_Printf("SKALIB: the slot tables leave room for %d clip blocks of the %d", fit, kSKACacheBlocks);
        cache.memory = region + start;
        cache.numBlocks = std::min(fit, kSKACacheBlocks);
        cache.blockSize = kSKAMaxClipSize;
        cache.numInUse = 0;
        if (!cache.blocks) cache.blocks = static_cast<SKACacheBlock*>(Alloc64(kSKACacheBlocks * sizeof(SKACacheBlock)));
        if (cache.blocks) {
            for (int32_t b = 0; b < kSKACacheBlocks; ++b) {
                // Entries past the usable blocks get a null address, and loops over the cache stop
                // at numBlocks, so they are not handed out.
                cache.blocks[b].address = b < cache.numBlocks ? cache.memory + b * kSKAMaxClipSize : nullptr;
                cache.blocks[b].inUse = 0;
            }
        } else {
            cache.numBlocks = 0;
        }
        // The rest of the region now belongs to the cache. Marking it as fully used makes any
        // later slot table fail its fit test instead of overlapping the blocks.
        regionUsed = kSKAClipRegionSize;
        Report("<Skalib> Amnount of free mem allows for %.2f animation blocks\n",
               static_cast<double>(free) / kSKAMaxClipSize);
    }
}

void SKALibAnimationManager::MarkSACIDAsDoneStreaming(int32_t id) {
    if (id < 3) return;
    TSKALibPatch* patch = nullptr;
    int32_t g = 0;
    for (int32_t k = 0; k < 3 && !patch; ++k)
        for (int32_t i = 0; i < patchLists[k].numPatches && i < kSKAMaxPatches; ++i)
            if (patchLists[k].patches[i].id == id) {
                patch = &patchLists[k].patches[i];
                g = k;
                break;
            }
    if (!patch) return;
    // The id is cleared at once, so a patch is handled a single time; a second call with the same
    // id finds nothing.
    patch->id = -1;
    TCharacter* c = patch->character;
    TSKALibrary* P = patch->library;
    if (!c || !P || !c->animLibrary) return;
    // The character must already own a block of kSKAMergedLibrarySize bytes here. The merged
    // library is built inside it, or the block is freed and the character's pointer cleared.
    char* block = static_cast<char*>(c->animLibrary);
    // The sum is made in 64 bits so that a large count cannot wrap and pass the size test. The
    // count is also limited to 0x7FFF because lists store their first slot as a signed 16-bit
    // number.
    const uint64_t total = uint64_t(kSALHeaderSize) + P->treeSize + 4ull * P->numSKA;
    if (total > kSKAMergedLibrarySize || P->numSKA > 0x7FFF) {
        Diag_Printf("SKALIB: a merged library of %llu bytes does not fit its %u-byte block; the character gets none",
                    static_cast<unsigned long long>(total), kSKAMergedLibrarySize);
        gGolfAllocator.Free(block, 0);
        c->animLibrary = nullptr;
        return;
    }
    auto* records = static_cast<TSKALookup*>(Alloc64(std::max(P->numSKA, 1u) * kSKALookupSize));
    if (!records) {
        Diag_Printf("SKALIB: no memory for a merged record table; the character gets none");
        gGolfAllocator.Free(block, 0);
        c->animLibrary = nullptr;
        return;
    }
    std::memset(block, 0, kSKAMergedLibrarySize);
    auto* out = reinterpret_cast<TSKALibrary*>(block);
    for (int32_t s = 0; s < 64; ++s) out->stateOffsets[s] = s < kSKANumStates ? P->stateOffsets[s] : -1;
    out->defaultListOffset = P->defaultListOffset;
    out->value264 = P->value264;
    out->flags = P->flags;
    out->tree = block + kSALHeaderSize;
    // The slot table starts behind the tree space reserved for the patch, not behind the part
    // finally used, so this pointer stays right when treeSize is lowered below.
    out->skaTable = reinterpret_cast<uint32_t*>(block + kSALHeaderSize + P->treeSize);
    out->image = block;
    out->bank = banks[g] ? AddrOf(banks[g]) : 0;
    out->records = records;
    // The merged library needs no index table: slot n belongs to record n. FinalizeStreamedSka
    // relies on this when it finds the table missing.
    out->recordIndex = nullptr;
    out->numSKA = P->numSKA;
    out->numSKA16 = static_cast<uint16_t>(P->numSKA);
    Generator gen{out, records, P->treeSize, 0, 0, P->numSKA, -1, -1, -1, patchLists[g].base, false};
    SKALIB_ForEveryState(patchLists[g].base, P, &_GenerateSKALibEntry, &gen);
    if (gen.overflow) Diag_Printf("SKALIB: a merged library ran out of its tree or slots; its last lists are left out");
    // The counts drop from the reserved capacity to the slots really filled, so loops over the
    // library do not reach empty records.
    out->numRecords = gen.slot;
    out->numSKA = gen.slot;
    out->numSKA16 = static_cast<uint16_t>(gen.slot);
    for (uint32_t r = 0; r < gen.slot; ++r) {
        // The copied records may hold addresses that mean nothing for this character. Clearing
        // them and the resident flag makes each clip count as not loaded until it is streamed.
        records[r].clip = 0;
        records[r].flags = static_cast<uint16_t>(records[r].flags & ~kSKARecResident);
    }
    out->treeSize = RoundUp16(gen.pos);
    out->totalClipSize = static_cast<uint32_t>(total);
    c->animLibrary = out;
}

void SKALIB_FreePatchLists() {
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    for (int32_t g = 0; g < 3; ++g) {
        // While restreaming, only the gender about to be streamed is released; the lists of the
        // others stay in use.
        if (gsiReStreaming && g != gsiNextGenderToStream) continue;
        TSKALibPatchList& list = m->patchLists[g];
        for (int32_t i = 0; i < list.numPatches && i < kSKAMaxPatches; ++i) {
            SKALIB_Free(list.patches[i].library);
            list.patches[i].library = nullptr;
            // numPatches is left as it is, because SKALIB_FreePatchLists_PerHoleData still needs
            // it to find the images it has to free.
            list.patches[i].id = -1;
        }
        list.word = 0;
        SKALIB_Free(list.base);
        list.base = nullptr;
    }
}

void SKALIB_FreePatchLists_PerHoleData() {
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    for (TSKALibPatchList& list : m->patchLists) {
        for (int32_t i = 0; i < list.numPatches && i < kSKAMaxPatches; ++i) {
            if (list.patches[i].image) gGolfAllocator.Free(list.patches[i].image, 0);
            list.patches[i].image = nullptr;
            list.patches[i].imageSize = 0;
        }
        if (list.baseImage) gGolfAllocator.Free(list.baseImage, 0);
        list.baseImage = nullptr;
        list.baseImageSize = 0;
        list.numPatches = 0;
    }
}
