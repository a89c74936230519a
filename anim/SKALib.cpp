// The animation library: loading SAL and BNK images in place, the lookups, the parallel walk over two
// libraries, custom animations and the clip queries.
#include "anim/SKALib.h"

#include <strings.h>

#include <algorithm>
#include <vector>

#include "anim/Skeleton.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "createplayer/CrAPInfo.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

// Indexed by state number, so the order has to follow the kSKAState values; a name added or moved
// here without the same change there labels the wrong state. The spellings are plain data and are
// kept as they stand.
const char* const gsStateNames[kSKANumStates] = {
    "Swing",       "PreHit",       "Fidget_Ambient", "Fidget_Idle", "Fidget_Inactivity", "ShotReaction",
    "RemoveBall",  "KorvoVision",  "NeutralToAddress", "PuttTap",  "PuttTimed",         "InActivity",
    "MiscButton1", "MiscBitton2",  "BallDrop",       "ShuffleFeet", "CheckWind",         "CutSceneNIS",
    "SuperSwing",  "TUTORIAL_PreHit", "CustomAnims"};
const char* const gsStateEmotionNames[kSKANumEmotions] = {"Neutral",    "Terrible", "Negative", "Unfortunate",
                                                          "JustMissed", "Positive", "Great",    "Ecstatic"};
const char* const gsClubNames[kSKANumClubs] = {"driver", "fairway", "putter", "3iron", "7iron", "wedge"};
const char* const gsShotTypeNames[kSKANumShotTypes] = {"full",  "flop", "punch",    "pitch",      "blast",    "bump",
                                                       "chip",  "puttlong", "puttmedium", "puttshort", "pick"};

// One bit per SKA entry, set when the entry holds a streamed clip's number instead of a clip
// address. There is a single array for the whole module, and each bank-backed load clears it
// first, so it describes the bank-backed library loaded last.
uint8_t sStreamedSkasBitArr[(kSKAStreamedBits + 7) / 8 + 1];
// One block of 16-byte name slots, addressed by player, row, emotion and club in WasPlayedLast.
// The names can fill all 16 bytes, so a slot may have no terminator. It is null before
// SKALIB_InitModuleTables and after SKALIB_CloseModuleTables.
char* gsLastAnimPlayed = nullptr;
SKAStreamIndex s_skaStreamIndexTable[2];

// The position of SKALIB_ForEveryState, readable from inside its callback. A level that has not
// been entered holds -1. After a complete walk all four are -1 again, but a walk stopped by the
// callback leaves them at the place where it stopped.
int32_t gForEveryState_CurrentState = -1;
int32_t gForEveryState_CurrentEmotion = -1;
int32_t gForEveryState_CurrentClub = -1;
int32_t gForEveryState_CurrentShotType = -1;

namespace {

constexpr uint32_t kAnimChannel = 0x414E494D;  // 'ANIM'

// Pairs of byte count and unit size, in field order; a negative unit copies the bytes unchanged.
// The counts add up to the 328 bytes of the header, and the {4, -4} pair falls on offset 296, the
// image slot that is filled in before conversion.
const ByteSwapDesc kHeaderSwap[] = {{256, 4}, {8, -8}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4},
                                    {4, 4},   {4, 4},  {4, -4}, {4, 4}, {4, 4}, {4, 4}, {4, 4}, {4, 4},
                                    {4, 4},   {2, 2},  {2, 2}};
const ByteSwapDesc kRecordSwap[] = {{16, -1}, {2, 2}, {2, 2}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};
// The pairs for a tree node must add up to its size in kNodeSizes: 2 + 16 + 2 = 20 here, where the
// 16 bytes are eight 16-bit emotion offsets and the first 2 are the default list offset.
const ByteSwapDesc kStateSwap[] = {{2, 2}, {16, 2}, {2, 1}};
const ByteSwapDesc kEmotionSwap[] = {{12, 2}, {2, 1}};
const ByteSwapDesc kClubSwap[] = {{2, 2}, {2, 2}, {22, 2}, {2, 2}, {4, 4}};
const ByteSwapDesc kListSwap[] = {{2, 2}, {2, 2}, {4, 4}};
const ByteSwapDesc kBankSwap[] = {{8, -8}, {4, 4}, {4, 4}, {4, 4}, {4, 4}};

// Converts one record in place, with the same buffer as source and destination. The callee gets
// the address of a local copy of the pointer, so the caller's p stays where it was.
void SwapRecord(char* p, const ByteSwapDesc* table, int pairs) {
    char* c = p;
    BYTESWAP_SwapRecord(&c, p, table, pairs);
}
// Here size is in bytes and unit is the width of one value, so a table of n 32-bit entries is
// passed as 4 * n and 4.
void SwapWords(char* p, uint32_t size, int32_t unit) {
    if (size == 0) return;
    char* c = p;
    BYTESWAP_SWAPDATA(&c, p, static_cast<long>(size), unit);
}

// Builds the value byte by byte, which gives the same result on any host byte order and at any
// alignment. The loaders use it to read an image that is still in file order.
int32_t Le32(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return static_cast<int32_t>(uint32_t(b[0]) | uint32_t(b[1]) << 8 | uint32_t(b[2]) << 16 | uint32_t(b[3]) << 24);
}
int16_t Le16(const char* p) {
    const auto* b = reinterpret_cast<const uint8_t*>(p);
    return static_cast<int16_t>(uint16_t(b[0] | b[1] << 8));
}
// Reads an offset from a node that has already been converted. Le16 is its counterpart for nodes
// still in file order; WalkTree takes one or the other, depending on the pass.
int16_t Host16(const char* p) {
    int16_t v;
    std::memcpy(&v, p, 2);
    return v;
}

// Rounds up to a multiple of 16: 334 becomes 336, and 336 stays 336.
uint64_t Align16(uint64_t v) { return (v + 15) & ~uint64_t(15); }

// The alignment tag points at the local class tag, so both have to be alive for the whole Alloc
// call. Blocks from here go back through gGolfAllocator.Free.
void* AllocClass1(uint32_t size, int32_t alignment) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, alignment, &cls));
}

// The tree's node kinds, with their sizes and swap lists.
enum NodeKind { kNodeState, kNodeEmotion, kNodeClub, kNodeList };
// Indexed by NodeKind. CheckTree uses these sizes for its bounds and overlap tests, while the
// conversion uses the swap lists, so the two must agree for each kind.
constexpr uint32_t kNodeSizes[] = {20, 14, 32, 8};

// Walks a tree in the order the format converts it: the library default list, then per state its node,
// its default list, its emotion nodes, their club nodes, their default lists and shot-type lists. A node
// or list is taken when its offset passes the format's test (>= 0 for state nodes and the default
// lists, > 0 for emotion and club nodes and shot-type lists). `Read16` reads a 16-bit offset of a node
// already visited; `visit(kind, offset)` returns false to stop the walk.
template <typename Read16, typename Visit>
bool WalkTree(const char* tree, const int32_t* stateOffsets, int32_t defaultList, Read16 read16, Visit visit) {
    // An absent library default list has a negative offset; offset 0 is a real place, the very
    // start of the tree.
    if (defaultList >= 0 && !visit(kNodeList, defaultList)) return false;
    for (int32_t s = 0; s < kSKANumStates; ++s) {
        const int32_t so = stateOffsets[s];
        if (so < 0) continue;
        // The visit has to come before any read of the node. In the checking pass it proves that
        // the bytes lie inside the tree, and in the converting pass it puts them in host order,
        // which Host16 relies on just below.
        if (!visit(kNodeState, so)) return false;
        const char* sn = tree + so;
        const int16_t dl = read16(sn);
        if (dl >= 0 && !visit(kNodeList, dl)) return false;
        for (int32_t e = 0; e < kSKANumEmotions; ++e) {
            // Child offsets count from the start of the tree, not from the parent node. The first
            // 2 bytes of a state node are its default list, so emotion e sits at 2 + 2 * e;
            // emotion 3, for instance, is at byte 8.
            const int16_t eo = read16(sn + 2 + 2 * e);
            if (eo <= 0) continue;
            if (!visit(kNodeEmotion, eo)) return false;
            for (int32_t c = 0; c < kSKANumClubs; ++c) {
                const int16_t co = read16(tree + eo + 2 * c);
                if (co <= 0) continue;
                if (!visit(kNodeClub, co)) return false;
                const char* cn = tree + co;
                const int16_t cdl = read16(cn + 2);
                if (cdl >= 0 && !visit(kNodeList, cdl)) return false;
                for (int32_t t = 0; t < kSKANumShotTypes; ++t) {
                    const int16_t to = read16(cn + 4 + 2 * t);
                    if (to > 0 && !visit(kNodeList, to)) return false;
                }
            }
        }
    }
    return true;
}

// Checks a tree still in file order: every node inside the tree, on an even offset, reached once and
// overlapping no other node; every list's alternatives inside the SKA table.
bool CheckTree(const char* tree, uint32_t treeSize, const int32_t* stateOffsets, int32_t defaultList, uint32_t numSKA) {
    // One mark per tree byte. Each accepted node claims its whole range, so a later node that
    // shares even one byte with it is caught.
    std::vector<uint8_t> used(treeSize, 0);
    const char* why = nullptr;
    int32_t at = 0;
    const bool ok = WalkTree(tree, stateOffsets, defaultList, &Le16, [&](NodeKind kind, int32_t offset) {
        at = offset;
        const uint32_t size = kNodeSizes[kind];
        // The sum is taken in 64 bits, so a large offset cannot wrap round and appear to fit. A
        // 20-byte state node in a 100-byte tree may start at 80 at the latest.
        if (offset < 0 || static_cast<uint64_t>(offset) + size > treeSize) {
            why = "a node lies outside the tree";
            return false;
        }
        if (offset & 1) {
            why = "a node lies on an odd offset";
            return false;
        }
        // A node reached by two paths would be byte-swapped twice by SKALIB_SwapHeader, which
        // would turn it back to file order. That is why sharing is refused even when both paths
        // agree on the node's kind.
        for (uint32_t i = 0; i < size; ++i)
            if (used[offset + i]) {
                why = "a node is reached twice or overlaps another";
                return false;
            }
        std::fill(used.begin() + offset, used.begin() + offset + size, uint8_t(1));
        if (kind == kNodeList) {
            // With 8 SKA entries, first 5 and count 3 pass because 5 + 3 = 8, while first 6 and
            // count 3 are refused. A list with a count of 0 or less is accepted whatever its first
            // entry is, as it has no alternatives to reach.
            const int32_t count = Le16(tree + offset), first = Le16(tree + offset + 2);
            if (count > 0 && (first < 0 || static_cast<uint64_t>(first) + count > numSKA)) {
                why = "a list's alternatives pass the SKA table";
                return false;
            }
        }
        return true;
    });
    if (!ok) Diag_Printf("SKALIB: SAL image refused: %s (tree offset %d)", why, at);
    return ok;
}

// The field may use all 16 bytes without a terminator, so it is copied into 17 bytes and closed
// before comparing. A null or empty name matches nothing, not even an empty field, and a name
// longer than 16 characters cannot match.
bool NameEquals16(const char* field16, const char* name, bool caseless) {
    if (!name || !name[0]) return false;
    char a[17];
    std::memcpy(a, field16, 16);
    a[16] = 0;
    return caseless ? strcasecmp(a, name) == 0 : std::strcmp(a, name) == 0;
}

// Gives 0 outside 0 to 31, where the shift would be undefined. An alternative numbered 32 or
// higher therefore tests as unused in a list's mask and leaves no mark there.
uint32_t Bit(int32_t k) { return k >= 0 && k < 32 ? 1u << k : 0u; }

void SetStreamedBit(int32_t i) {
    // Entry 13 sets bit 5 of byte 1. Indices outside the array are ignored.
    if (i >= 0 && i < kSKAStreamedBits) sStreamedSkasBitArr[i >> 3] |= uint8_t(1u << (i & 7));
}

}  // namespace

bool SKALIB_IsStreamedEntry(int32_t index) {
    return index >= 0 && index < kSKAStreamedBits && (sStreamedSkasBitArr[index >> 3] >> (index & 7)) & 1;
}

// May be called again: the block is allocated only once, then cleared along with the streamed
// bits. If the allocation fails the pointer stays null, and WasPlayedLast then reports that
// nothing was played.
void SKALIB_InitModuleTables() {
    if (!gsLastAnimPlayed) gsLastAnimPlayed = static_cast<char*>(AllocClass1(kLastAnimPlayedSize, 64));
    if (gsLastAnimPlayed) std::memset(gsLastAnimPlayed, 0, kLastAnimPlayedSize);
    std::memset(sStreamedSkasBitArr, 0, sizeof sStreamedSkasBitArr);
}

// Setting the pointer to null makes a second call harmless and lets a later
// SKALIB_InitModuleTables allocate again.
void SKALIB_CloseModuleTables() {
    if (gsLastAnimPlayed) gGolfAllocator.Free(gsLastAnimPlayed, 0);
    gsLastAnimPlayed = nullptr;
}

// ---- loading ------------------------------------------------------------------------------------------

void SKALIB_SwapHeader(TSKALibrary* lib, char* source, char* destination) {
    (void)destination;  // always converted in place
    // Converts the tree's nodes; the header itself must already be in host order, because the walk
    // starts from lib->stateOffsets and lib->defaultListOffset. Run it once per tree and only
    // after CheckTree has passed, since it tests no bounds and a second run would undo the first.
    char* tree = source;
    WalkTree(tree, lib->stateOffsets, lib->defaultListOffset, &Host16, [&](NodeKind kind, int32_t offset) {
        char* p = tree + offset;
        switch (kind) {
            case kNodeState: SwapRecord(p, kStateSwap, 3); break;
            case kNodeEmotion: SwapRecord(p, kEmotionSwap, 2); break;
            case kNodeClub: SwapRecord(p, kClubSwap, 5); break;
            case kNodeList: SwapRecord(p, kListSwap, 3); break;
        }
        return true;
    });
}

// Builds the library inside the image: all sizes, tree nodes and record indices are checked in
// file order first, and only then is anything converted, so an image refused by those checks is
// left unchanged. On success the returned pointer lies within the image, which must stay allocated
// until SKALIB_Free releases it. A bank-backed image gets clip addresses from its bank, so the
// bank has to be loaded before it.
TSKALibrary* SKALIB_LoadSALFromMem(char* image, TSKABank* bank, uint32_t size) {
    if (!image) return nullptr;
    const uint32_t pad = static_cast<uint32_t>((16 - (reinterpret_cast<uintptr_t>(image) & 15)) & 15);
    // The first test keeps size - pad from wrapping below zero in the second one and in the
    // computation of avail.
    if (size < pad || size - pad < kSALHeaderSize) {
        Diag_Printf("SKALIB: SAL image refused: %u bytes hold no 328-byte header", size);
        return nullptr;
    }
    char* p = image + pad;
    const uint64_t avail = size - pad;
    int32_t stateOffsets[kSKANumStates];
    for (int32_t s = 0; s < kSKANumStates; ++s) stateOffsets[s] = Le32(p + 4 * s);
    const int32_t defaultList = Le32(p + 268);
    const uint32_t treeSize = static_cast<uint32_t>(Le32(p + 272));
    const uint32_t numSKA = static_cast<uint32_t>(Le32(p + 276));
    const uint32_t numRecords = static_cast<uint32_t>(Le32(p + 280));
    const uint32_t bankWord = static_cast<uint32_t>(Le32(p + 312));
    const uint32_t flags = static_cast<uint32_t>(Le32(p + 316));
    // A list stores its first entry as a signed 16-bit number. The limit also lets the count be
    // narrowed to numSKA16 further down without loss.
    if (numSKA > 0x7FFF) {
        Diag_Printf("SKALIB: SAL image refused: %u SKA entries are more than a list can reach", numSKA);
        return nullptr;
    }

    // The two layouts differ after the header. Bank-backed: 4-byte entries, then the tree.
    // Otherwise: 2-byte record indices, records from the next multiple of 16, the tree, and
    // optional clip data from another multiple of 16. With 3 entries the tree starts at 328 + 12 =
    // 340 in the first, and the records start at 336 (334 rounded up) in the second.
    uint64_t treeStart, recordStart = 0, clipStart = 0;
    if (bankWord != 0) {
        if (!bank) {
            Diag_Printf("SKALIB: a bank-backed SAL image was given no bank; no library");
            return nullptr;
        }
        treeStart = kSALHeaderSize + 4ull * numSKA;
    } else {
        recordStart = Align16(kSALHeaderSize + 2ull * numSKA);
        treeStart = recordStart + uint64_t(kSKALookupSize) * numRecords;
    }
    const uint64_t treeEnd = treeStart + treeSize;
    if (flags & 1) clipStart = Align16(treeEnd);
    // The sums are 64-bit and the counts were read as unsigned, so a negative count in the image
    // shows up as a huge one and fails here. The clip start matters only to an image without a
    // bank that carries clips.
    if (treeEnd > avail || (bankWord == 0 && (flags & 1) && clipStart > avail)) {
        Diag_Printf("SKALIB: SAL image refused: its tables and tree (%llu bytes) pass its %llu bytes",
                    static_cast<unsigned long long>((flags & 1) && !bankWord ? clipStart : treeEnd),
                    static_cast<unsigned long long>(avail));
        return nullptr;
    }
    // Has to run before any conversion, because it reads the nodes with Le16. Everything that
    // later follows an offset through the tree depends on its result.
    if (!CheckTree(p + treeStart, treeSize, stateOffsets, defaultList, numSKA)) return nullptr;
    // With each index known to be below numRecords, the loop that fills the SKA table can use
    // records[index[i]] without another test.
    if (bankWord == 0)
        for (uint32_t i = 0; i < numSKA; ++i) {
            const uint16_t idx = static_cast<uint16_t>(Le16(p + kSALHeaderSize + 2 * i));
            if (idx >= numRecords) {
                Diag_Printf("SKALIB: SAL image refused: SKA entry %u names record %u of %u", i, idx, numRecords);
                return nullptr;
            }
        }

    // The image slot holds the block before the header is converted (the slot is copied, not swapped).
    ptr32<char> block(image);
    std::memcpy(p + 296, &block, 4);
    // From here on the header fields are in host order and Le32 no longer fits them; the values
    // needed below were read into locals beforehand.
    SwapRecord(p, kHeaderSwap, static_cast<int>(std::size(kHeaderSwap)));
    auto* lib = reinterpret_cast<TSKALibrary*>(p);
    lib->tree = p + treeStart;
    lib->numSKA16 = static_cast<uint16_t>(numSKA);
    SKALIB_SwapHeader(lib, lib->tree, lib->tree);

    if (bankWord != 0) {
        auto* table = reinterpret_cast<uint32_t*>(p + kSALHeaderSize);
        lib->skaTable = table;
        lib->recordIndex = nullptr;
        lib->records = nullptr;
        lib->clipData = nullptr;
        // Marks left by an earlier library would make ordinary clip addresses in this table look
        // like streamed numbers.
        std::memset(sStreamedSkasBitArr, 0, sizeof sStreamedSkasBitArr);
        SwapWords(reinterpret_cast<char*>(table), 4 * numSKA, 4);
        const uint32_t C = bank->numClips;
        const uint32_t* clips = bank->clipTable;
        // The 8-byte checksum fields are copied rather than swapped, so both sides still have
        // their file order and can be compared as raw bytes. On a mismatch the library is still
        // returned, with each entry set to the bank's first clip, or to 0 for an empty bank.
        if (std::memcmp(lib->checksum, bank->checksum, 8) != 0) {
            cPrintf(kAnimChannel, "WARNING: SKALIB checksums do not match, ignoring animation data!\n");
            Diag_Printf("SKALIB: the library's checksum differs from its bank's; every entry plays the bank's first clip");
            for (uint32_t i = 0; i < numSKA; ++i) table[i] = C > 0 && clips ? clips[0] : 0;
        } else {
            int32_t dropped = 0;
            for (uint32_t i = 0; i < numSKA; ++i) {
                // A value below C picks a bank clip and one from C upwards picks a streamed clip.
                // With C = 10, -1 leaves the entry empty, 4 becomes the address the bank holds for
                // clip 4, and 13 marks the entry as streamed and stores 3. The stored number is no
                // address, so readers must check the streamed bit before using the entry as a
                // pointer.
                const int32_t v = static_cast<int32_t>(table[i]);
                if (v < 0) {
                    table[i] = 0;
                } else if (static_cast<uint32_t>(v) < C) {
                    table[i] = clips ? clips[v] : 0;
                } else if (i < static_cast<uint32_t>(kSKAStreamedBits)) {
                    SetStreamedBit(static_cast<int32_t>(i));
                    table[i] = static_cast<uint32_t>(v) - C;
                } else {
                    // There is no bit to mark this entry as streamed, and an unmarked number would
                    // be taken for a clip address, so the entry is emptied.
                    table[i] = 0;
                    ++dropped;
                }
            }
            if (dropped)
                Diag_Printf("SKALIB: %d streamed bank references at entry 1000 or above left empty", dropped);
        }
        // The bank is referenced, not owned: SKALIB_Free leaves it alone. The table now holds clip
        // addresses taken from it, so the bank has to outlive the library.
        lib->bank = AddrOf(bank);
        return lib;
    }

    auto* index = reinterpret_cast<uint16_t*>(p + kSALHeaderSize);
    auto* records = reinterpret_cast<TSKALookup*>(p + recordStart);
    lib->recordIndex = index;
    lib->records = records;
    lib->skaTable = nullptr;
    lib->clipData = nullptr;
    lib->bank = 0;
    SwapWords(reinterpret_cast<char*>(index), 2 * numSKA, 2);
    for (uint32_t r = 0; r < numRecords; ++r) {
        SwapRecord(reinterpret_cast<char*>(&records[r]), kRecordSwap, 7);
        // These bits describe the state in memory, not the file. A resident bit left over from the
        // file would make the loop below skip the record as already loaded while its clip is still
        // 0.
        records[r].flags &= static_cast<uint16_t>(~(kSKARecAliasBase | kSKARecCached | kSKARecAliasPatch | kSKARecResident));
    }
    if (flags & 1) {
        char* clipData = p + clipStart;
        const uint64_t clipSize = avail - clipStart;
        lib->clipData = clipData;
        // Each clip may use the bytes up to the next clip's start, so no clip converts another's bytes,
        // and records naming one offset share one clip.
        std::vector<uint32_t> starts;
        for (uint32_t r = 0; r < numRecords; ++r) starts.push_back(records[r].clip);
        // Keeps the file offsets in record order. The clip fields are overwritten with addresses
        // during the loop, and starts is about to be sorted, so neither can serve to find a
        // record's own offset.
        const std::vector<uint32_t> offsets = starts;
        std::sort(starts.begin(), starts.end());
        for (uint32_t r = 0; r < numRecords; ++r) {
            const uint32_t off = offsets[r];
            records[r].clip = 0;
            // Reuses the clip of an earlier record with the same offset, but only if that one was
            // loaded. Loading it again would run the loader over bytes it has already processed.
            for (uint32_t q = 0; q < r; ++q)
                if ((records[q].flags & kSKARecResident) && offsets[q] == off) {
                    records[r].clip = records[q].clip;
                    records[r].flags |= kSKARecResident;
                    break;
                }
            if (records[r].flags & kSKARecResident) continue;
            if (off >= clipSize) {
                Diag_Printf("SKALIB: record %u's clip offset %u passes the %llu bytes of clip data", r, off,
                            static_cast<unsigned long long>(clipSize));
                continue;
            }
            // Finds the first start beyond this offset. With starts 0, 64, 64, 160 and 200 bytes
            // of data, offset 64 gets 160 - 64 = 96 bytes and offset 160 gets the last 40. The
            // minimum handles a following offset that lies beyond the data.
            const auto next = std::upper_bound(starts.begin(), starts.end(), off);
            const uint64_t end = next == starts.end() ? clipSize : std::min<uint64_t>(*next, clipSize);
            TSkeletonAnimation* clip = SKA_LoadFromMem(clipData + off, static_cast<uint32_t>(end - off), nullptr, 16);
            if (!clip) {
                Diag_Printf("SKALIB: record %u's embedded clip is refused; its entries stay empty", r);
                continue;
            }
            records[r].clip = AddrOf(clip);
            records[r].flags |= kSKARecResident;
        }
        // The image has room only for 2-byte indices, so the addresses get a block of their own,
        // which SKALIB_Free releases separately. At least one entry is requested, so an empty
        // library still ends up with a table.
        auto* table = static_cast<uint32_t*>(AllocClass1(4 * std::max(numSKA, 1u), 64));
        if (!table) {
            Diag_Printf("SKALIB: no memory for the SKA table of %u entries; no library", numSKA);
            return nullptr;
        }
        // Turns entry to record to clip into a direct entry to clip table. Entries of a record
        // whose clip was refused get its 0 and so read as empty.
        for (uint32_t i = 0; i < numSKA; ++i) table[i] = records[index[i]].clip;
        lib->skaTable = table;
    } else {
        // Without clip data the file's offsets lead nowhere, so they are cleared before they can
        // be taken for addresses. skaTable stays null, and GetAnimation then depends on the record
        // names to stream clips.
        for (uint32_t r = 0; r < numRecords; ++r) records[r].clip = 0;
    }
    return lib;
}

// Replaces the offset table in the image with clip addresses, which SKALIB_LoadSALFromMem then
// copies into its own entries. The bank lies inside the image, so the image must stay allocated as
// long as the bank is used. The alignment has to be a power of two, because the padding is
// computed with a mask; values below 16 are raised to 16.
TSKABank* SKALIB_LoadBNKFromMem(char* image, uint32_t alignment, uint32_t size) {
    if (!image) return nullptr;
    if (alignment < 16) alignment = 16;
    // With alignment 64 and an address ending in 0x50, 16 bytes are past the boundary, so the pad
    // is 48. The outer mask turns a full 64 into 0 when the address is already aligned.
    const uint32_t pad = static_cast<uint32_t>((alignment - (reinterpret_cast<uintptr_t>(image) & (alignment - 1))) &
                                               (alignment - 1));
    if (size < pad || size - pad < kSKABankHeaderSize) {
        Diag_Printf("SKALIB: BNK image refused: %u bytes hold no 32-byte head", size);
        return nullptr;
    }
    char* p = image + pad;
    const uint64_t avail = size - pad;
    const uint32_t C = static_cast<uint32_t>(Le32(p + 8));
    // Clip data begins at the next multiple of 16 after the offset table: for 3 clips, 32 + 12 =
    // 44 gives 48. Clip offsets count from there.
    const uint64_t dataStart = Align16(kSKABankHeaderSize + 4ull * C);
    if (dataStart > avail) {
        Diag_Printf("SKALIB: BNK image refused: the offsets of %u clips pass its %llu bytes", C,
                    static_cast<unsigned long long>(avail));
        return nullptr;
    }
    SwapRecord(p, kBankSwap, 5);
    auto* bank = reinterpret_cast<TSKABank*>(p);
    auto* table = reinterpret_cast<uint32_t*>(p + kSKABankHeaderSize);
    SwapWords(reinterpret_cast<char*>(table), 4 * C, 4);
    bank->clipTable = table;
    bank->chunk = nullptr;
    char* data = p + dataStart;
    const uint64_t dataSize = avail - dataStart;
    // A copy is needed because table is overwritten with addresses as the loop goes, while later
    // clips still compare against the original offsets.
    const std::vector<uint32_t> offsets(table, table + C);
    std::vector<uint32_t> starts = offsets;
    std::sort(starts.begin(), starts.end());
    for (uint32_t i = 0; i < C; ++i) {
        const uint32_t off = offsets[i];
        table[i] = 0;
        bool shared = false;
        // Clips with equal offsets share one result. A 0 from a refused clip is shared as well, so
        // the loader sees each offset at most once.
        for (uint32_t q = 0; q < i && !shared; ++q)
            if (offsets[q] == off) {
                table[i] = table[q];
                shared = true;
            }
        if (shared) continue;
        if (off >= dataSize) {
            Diag_Printf("SKALIB: bank clip %u's offset %u passes the bank's clip data; the entry stays empty", i, off);
            continue;
        }
        const auto next = std::upper_bound(starts.begin(), starts.end(), off);
        const uint64_t end = next == starts.end() ? dataSize : std::min<uint64_t>(*next, dataSize);
        TSkeletonAnimation* clip = SKA_LoadFromMem(data + off, static_cast<uint32_t>(end - off), nullptr, 16);
        if (!clip) {
            Diag_Printf("SKALIB: bank clip %u is refused; the entry stays empty", i);
            continue;
        }
        table[i] = AddrOf(clip);
    }
    return bank;
}

void SKALIB_Free(TSKALibrary* lib) {
    if (!lib) return;
    // The library structure lies inside the image block when it was loaded from memory, so the
    // pointers are taken out first and the image is freed last.
    char* image = lib->image;
    char* tree = lib->tree;
    TSKALookup* records = lib->records;
    // A merged library keeps its record table apart from its block; a loaded one inside its image.
    if (records && !(reinterpret_cast<char*>(records) >= image && reinterpret_cast<char*>(records) <= tree))
        gGolfAllocator.Free(records, 0);
    // The SKA table is a block of its own only for a library with embedded clips and no bank. A
    // bank-backed table is part of the image and goes with it.
    if ((lib->flags & 1) && lib->bank == 0 && lib->skaTable) gGolfAllocator.Free(lib->skaTable.get(), 0);
    if (image) gGolfAllocator.Free(image, 0);
}

// ---- lookups ------------------------------------------------------------------------------------------

TSKAStateNode* TSKALibrary::StateNode(int32_t state) const {
    // A negative offset means that the state has no node, while 0 is valid. The result points into
    // the tree and stays valid only as long as the image does.
    if (state < 0 || state >= kSKANumStates || !tree || stateOffsets[state] < 0) return nullptr;
    return reinterpret_cast<TSKAStateNode*>(tree.get() + stateOffsets[state]);
}

TSKALIBAnim* TSKALibrary::ListAt(int32_t offset) const {
    return offset >= 0 && tree ? reinterpret_cast<TSKALIBAnim*>(tree.get() + offset) : nullptr;
}

namespace {
// Applies the same tests to offsets as WalkTree, so only nodes that were checked and converted can
// be reached. A null parent gives null, which lets the callers chain these helpers and test just
// the last result.
TSKAEmotionNode* EmotionOf(const TSKALibrary* lib, const TSKAStateNode* s, int32_t e) {
    return s && e >= 0 && e < kSKANumEmotions && s->emotions[e] > 0
               ? reinterpret_cast<TSKAEmotionNode*>(lib->tree.get() + s->emotions[e])
               : nullptr;
}
TSKAClubNode* ClubOf(const TSKALibrary* lib, const TSKAEmotionNode* en, int32_t c) {
    return en && c >= 0 && c < kSKANumClubs && en->clubs[c] > 0
               ? reinterpret_cast<TSKAClubNode*>(lib->tree.get() + en->clubs[c])
               : nullptr;
}
TSKALIBAnim* ShotListOf(const TSKALibrary* lib, const TSKAClubNode* cn, int32_t t) {
    return cn && t >= 0 && t < kSKANumShotTypes && cn->shotTypes[t] > 0 ? lib->ListAt(cn->shotTypes[t]) : nullptr;
}
// ListAt accepts offset 0, so a default list may sit at the start of the tree, whereas ShotListOf
// treats 0 as absent.
TSKALIBAnim* ClubDefaultOf(const TSKALibrary* lib, const TSKAClubNode* cn) {
    return cn ? lib->ListAt(cn->defaultList) : nullptr;
}
TSKALIBAnim* StateDefaultOf(const TSKALibrary* lib, const TSKAStateNode* s) {
    return s ? lib->ListAt(s->defaultList) : nullptr;
}
TSKALIBAnim* LibDefaultOf(const TSKALibrary* lib) {
    return lib ? lib->ListAt(lib->defaultListOffset) : nullptr;
}

TCharacter* PlayerCharacter(int32_t player) {
    if (player < 0 || player > 3) return nullptr;
    GamePlayer* gp = GetGamePlayer(player);
    return gp ? gp->character : nullptr;
}
}  // namespace

// Looks for the list from the most specific to the most general: shot type, club default, state
// default, library default. Bit 2 in fallback means that the shot type had no list of its own, bit
// 1 that the search left the club. The bits are ORed in, so the caller must set fallback
// beforehand. count and mask are reset at once, but first is written only when a list is found.
TSKALIBAnim* TSKALibrary::GetAnimationList_Anim(int32_t state, int32_t emotion, int32_t club, int32_t shotType,
                                                int32_t* count, uint32_t* fallback, SKAWord32** mask,
                                                int32_t* first) const {
    if (count) *count = 0;
    if (mask) *mask = nullptr;
    if (state < 0 || state >= kSKANumStates || emotion < 0 || emotion >= kSKANumEmotions || club < 0 ||
        club >= kSKANumClubs || shotType < 0 || shotType >= kSKANumShotTypes)
        return nullptr;
    uint32_t bits = 0;
    TSKALIBAnim* list = nullptr;
    const TSKAStateNode* s = StateNode(state);
    if (s) {
        const TSKAEmotionNode* en = EmotionOf(this, s, emotion);
        // A missing emotion falls back to emotion 0 without setting a bit. This happens only when
        // the whole emotion node is absent; if the node exists but lacks the club, the search goes
        // on to the state default.
        if (!en && emotion != 0) en = EmotionOf(this, s, 0);
        if (en) {
            const TSKAClubNode* cn = ClubOf(this, en, club);
            if (cn) {
                list = ShotListOf(this, cn, shotType);
                if (!list) {
                    bits |= 2;
                    list = ClubDefaultOf(this, cn);
                }
            }
        }
        if (!list) {
            // Added to what is already there: a club with neither the shot type nor a default list
            // ends with 2 | 1 = 3.
            bits |= 1;
            list = StateDefaultOf(this, s);
        }
    }
    if (!list) {
        bits |= 1;
        list = LibDefaultOf(this);
    }
    if (fallback) *fallback |= bits;
    if (!list) return nullptr;
    if (count) *count = list->count;
    // Points at the word inside the list node itself, so whatever the caller stores there is seen
    // by the next user of the same list.
    if (mask) *mask = &list->mask;
    if (first) *first = list->first;
    return list;
}

// Returns the address of the list's first table entry, with count entries belonging to it. Null
// can come back with a positive count when the library has no SKA table. The local f gives first a
// defined 0 when no list is found, since GetAnimationList_Anim leaves it untouched then.
uint32_t* TSKALibrary::GetAnimationList(int32_t state, int32_t emotion, int32_t club, int32_t shotType,
                                        int32_t* count, uint32_t* fallback, SKAWord32** mask, int32_t* first) const {
    int32_t f = 0;
    TSKALIBAnim* list = GetAnimationList_Anim(state, emotion, club, shotType, count, fallback, mask, &f);
    if (first) *first = f;
    if (!list || !skaTable || f < 0 || static_cast<uint32_t>(f) >= numSKA) return nullptr;
    return skaTable.get() + f;
}

// Compares a name with the one last stored for this player, state, emotion and club. Only shot
// reactions and pre-hits have slots, and only players 0 to 2; anything else gives false and a null
// slot. A null name just fetches the slot so the caller can fill it.
bool TSKALibrary::WasPlayedLast(int32_t player, const char* name, char** slot, int32_t state, int32_t emotion,
                                int32_t club) const {
    if (slot) *slot = nullptr;
    int32_t row;
    if (state == kSKAState_ShotReaction) row = 0;
    else if (state == kSKAState_PreHit) row = 1;
    else return false;
    if (player < 0 || player > 2 || emotion < 0 || emotion >= kSKANumEmotions || club < 0 || club >= kSKANumClubs ||
        !gsLastAnimPlayed)
        return false;
    // Player 1, row 1, emotion 2, club 3 gives ((1 * 2 + 1) * 8 + 2) * 6 + 3 = 159, so the slot
    // starts at byte 2544. The highest slot is 287, which makes 288 slots or 4608 bytes.
    char* s = gsLastAnimPlayed + (((player * 2 + row) * kSKANumEmotions + emotion) * kSKANumClubs + club) * 16;
    if (slot) *slot = s;
    return name && std::strncmp(s, name, 16) == 0;
}

// Returns a clip only when the entry really holds a clip address. Empty entries, streamed numbers
// and values that fall inside the record table all give null, so callers can use the result
// directly.
TSkeletonAnimation* TSKALibrary::EntryClip(uint32_t i) const {
    if (!skaTable || i >= numSKA) return nullptr;
    const uint32_t v = skaTable.get()[i];
    if (v == 0 || (BankBacked() && SKALIB_IsStreamedEntry(static_cast<int32_t>(i)))) return nullptr;
    if (records) {
        const uint64_t lo = records.raw(), hi = lo + uint64_t(numRecords) * kSKALookupSize;
        if (v >= lo && v < hi) return nullptr;
    }
    return PtrOf<TSkeletonAnimation>(v);
}

// Searches loaded clips only, ignoring case, and returns the first match. Streamed entries are
// passed over because EntryClip gives null for them.
TSkeletonAnimation* TSKALibrary::FindAnimation(const char* name) const {
    if (!name || !name[0] || !skaTable) return nullptr;
    for (uint32_t i = 0; i < numSKA; ++i) {
        TSkeletonAnimation* clip = EntryClip(i);
        if (clip && NameEquals16(clip->name, name, true)) return clip;
    }
    return nullptr;
}

// With a name, the clip is streamed for a character of gender 0 or 1 outside mode 3, and otherwise
// looked up among the loaded clips. Without one, an alternative is drawn from the matching list,
// avoiding recent picks, then read from the SKA table in mode 3 or streamed by record name in
// other modes. Each draw that gets as far as the mask updates the list's stored history, even if
// no clip is returned in the end.
TSkeletonAnimation* TSKALibrary::GetAnimation(int32_t player, int32_t state, int32_t emotion, int32_t club,
                                              int32_t shotType, uint32_t* fallback, const char* name,
                                              unsigned char* streamed) {
    const bool frontEnd = gg.mode == 3;
    TCharacter* character = PlayerCharacter(player);
    const int32_t kind = character ? character->gender : 2;
    if (name) {
        if (!frontEnd && character && (kind == 0 || kind == 1))
            return SKALibMgr()->StreamSingleAnimFromSac(name, this, kind, nullptr, 0.0f, false, nullptr, nullptr,
                                                        character);
        TSkeletonAnimation* clip = FindAnimation(name);
        if (clip && streamed) *streamed = 0;
        return clip;
    }
    if (state < 0 || state >= kSKANumStates) return nullptr;
    int32_t count = 0, first = 0;
    SKAWord32* maskWord = nullptr;
    if (!GetAnimationList_Anim(state, emotion, club, shotType, &count, fallback, &maskWord, &first) || count < 1)
        return nullptr;
    uint32_t mask = maskWord->get();
    // The mask holds one bit per alternative already used in this round. Up to two more draws look
    // for an unused one; if all three hit used ones, the code below steps forward to a free one.
    int32_t k = static_cast<int32_t>(Misc_RandFunc(RANDOM_ANIM) % static_cast<uint32_t>(count));
    for (int32_t draw = 1; draw < 3 && (mask & Bit(k)); ++draw)
        k = static_cast<int32_t>(Misc_RandFunc(RANDOM_ANIM) % static_cast<uint32_t>(count));
    const bool haveRecords = records && numRecords > 0;
    auto recordAt = [&](int32_t kk) -> TSKALookup* {
        const int64_t r = int64_t(first) + kk;
        return haveRecords && r >= 0 && r < int64_t(numRecords) ? &records.get()[r] : nullptr;
    };
    char* slot = nullptr;
    // A list with one alternative has to repeat, so the last-played check starts at two. If the
    // drawn clip is the one stored in the slot, the next alternative is taken, wrapping at the
    // end.
    if (!frontEnd && count >= 2) {
        const TSKALookup* rec = recordAt(k);
        if (rec && WasPlayedLast(player, rec->name, &slot, state, emotion, club)) k = (k + 1) % count;
        else if (!rec) WasPlayedLast(player, nullptr, &slot, state, emotion, club);
    }
    if (k < 32) {
        // Count 3 gives binary 111. Counts of 32 and above are handled apart because a shift by 32
        // would be undefined.
        const uint32_t full = count >= 32 ? 0xFFFFFFFFu : (1u << count) - 1;
        if ((mask & full) == full) {
            // A mask that is already full starts a new round holding just this pick. Without this
            // branch the loop below would find no free bit and run forever, as would happen on the
            // second use of a single-clip list.
            mask = Bit(k);
        } else {
            while (mask & Bit(k)) k = (k + 1) % count;
            mask |= Bit(k);
            // With count 3, mask 011 and a draw of 0, the loop steps to 2 and the mask becomes
            // 111. It is then cut back to 100, so the new round begins with the clip just chosen
            // marked as used.
            if ((mask & full) == full) mask = Bit(k);
        }
        maskWord->set(mask);
        if (!frontEnd && slot) {
            const TSKALookup* rec = recordAt(k);
            if (rec) std::memcpy(slot, rec->name, 16);
        }
    }
    if (frontEnd) {
        const int64_t e = int64_t(first) + k;
        if (!skaTable || e < 0 || e >= int64_t(numSKA)) return nullptr;
        const bool isStreamed = BankBacked() && SKALIB_IsStreamedEntry(static_cast<int32_t>(e));
        // A caller that passes no streamed flag could not tell a streamed number from a pointer,
        // so it gets null. When the flag comes back as 1, the returned value is that number and
        // must not be dereferenced.
        if (isStreamed && !streamed) return nullptr;
        if (streamed) *streamed = isStreamed ? 1 : 0;
        return isStreamed ? PtrOf<TSkeletonAnimation>(skaTable.get()[e]) : EntryClip(static_cast<uint32_t>(e));
    }
    const TSKALookup* rec = recordAt(k);
    if (!rec) return nullptr;
    // The record name may fill its 16 bytes, so it gets a terminator before being passed on as a
    // string.
    char recName[17];
    std::memcpy(recName, rec->name, 16);
    recName[16] = 0;
    return SKALibMgr()->StreamSingleAnimFromSac(recName, this, kind, nullptr, 0.0f, false, nullptr, nullptr,
                                                character);
}

// ---- the parallel walk --------------------------------------------------------------------------------

int32_t SKALIB_ForEveryState(TSKALibrary* a, TSKALibrary* b, SKALIBForEveryStateFunc callback, void* user) {
    // Walks both libraries side by side and hands the callback the matching lists; either library
    // may be null. The last two arguments are the level (0 library, 1 state, 2 emotion, 3 club, 4
    // shot type) and the index on that level. A result of 1 or more ends the walk and is returned,
    // while 0 or less continues it.
    gForEveryState_CurrentState = gForEveryState_CurrentEmotion = gForEveryState_CurrentClub =
        gForEveryState_CurrentShotType = -1;
    int32_t r = callback(a, b, LibDefaultOf(a), LibDefaultOf(b), user, 0, 0);
    if (r >= 1) return r;
    for (int32_t s = 0; s < kSKANumStates; ++s) {
        gForEveryState_CurrentState = s;
        gForEveryState_CurrentEmotion = gForEveryState_CurrentClub = gForEveryState_CurrentShotType = -1;
        TSKAStateNode* sa = a ? a->StateNode(s) : nullptr;
        TSKAStateNode* sb = b ? b->StateNode(s) : nullptr;
        // A branch is skipped only when both sides lack it. If one side has it, the walk goes down
        // and passes null for the other, so the callback has to accept a null list.
        if (!sa && !sb) continue;
        r = callback(a, b, a ? StateDefaultOf(a, sa) : nullptr, b ? StateDefaultOf(b, sb) : nullptr, user, 1, s);
        if (r >= 1) return r;
        for (int32_t e = 0; e < kSKANumEmotions; ++e) {
            gForEveryState_CurrentEmotion = e;
            gForEveryState_CurrentClub = gForEveryState_CurrentShotType = -1;
            TSKAEmotionNode* ea = a ? EmotionOf(a, sa, e) : nullptr;
            TSKAEmotionNode* eb = b ? EmotionOf(b, sb, e) : nullptr;
            if (!ea && !eb) continue;
            // Emotion nodes have no list of their own, so both are null and the call only
            // announces the level.
            r = callback(a, b, nullptr, nullptr, user, 2, e);
            if (r >= 1) return r;
            for (int32_t c = 0; c < kSKANumClubs; ++c) {
                gForEveryState_CurrentClub = c;
                gForEveryState_CurrentShotType = -1;
                TSKAClubNode* ca = a ? ClubOf(a, ea, c) : nullptr;
                TSKAClubNode* cb = b ? ClubOf(b, eb, c) : nullptr;
                if (!ca && !cb) continue;
                r = callback(a, b, a ? ClubDefaultOf(a, ca) : nullptr, b ? ClubDefaultOf(b, cb) : nullptr, user, 3, c);
                if (r >= 1) return r;
                for (int32_t t = 0; t < kSKANumShotTypes; ++t) {
                    gForEveryState_CurrentShotType = t;
                    // Unlike the levels above, a shot type is reported even when neither side has
                    // a list for it.
                    r = callback(a, b, a ? ShotListOf(a, ca, t) : nullptr, b ? ShotListOf(b, cb, t) : nullptr, user, 4,
                                 t);
                    if (r >= 1) return r;
                }
            }
        }
    }
    gForEveryState_CurrentState = gForEveryState_CurrentEmotion = gForEveryState_CurrentClub =
        gForEveryState_CurrentShotType = -1;
    return 0;
}

// ---- custom animations --------------------------------------------------------------------------------

void SKALIB_ReplaceWithCustomSalByState(TSKALibPatch* patch, int32_t, int32_t state, int32_t club, int32_t emotion,
                                        int32_t shotType, const CustomAnimationName_t* names, int32_t count) {
    // Redirects a list's entries to records named by the player's custom choice. Only the record
    // indices change, not the records, so this needs a library with a record table; a bank-backed
    // one has none and is left as it is.
    if (!patch || !patch->library || !names || count <= 0) return;
    TSKALibrary* lib = patch->library;
    if (!lib->recordIndex || !lib->records) return;
    // The permitted replacements are those in the club default list of the custom state under
    // emotion 0 and club 0. A name outside that list is reported and the entry keeps its record.
    const TSKAClubNode* sc = ClubOf(lib, EmotionOf(lib, lib->StateNode(kSKAState_CustomAnims), 0), 0);
    const TSKALIBAnim* source = ClubDefaultOf(lib, sc);
    if (!source || source->count <= 0) return;
    // Takes the emotion exactly as given, without the fallback to emotion 0 that
    // GetAnimationList_Anim has, so a missing branch leaves nothing to replace.
    const TSKAClubNode* tc = ClubOf(lib, EmotionOf(lib, lib->StateNode(state), emotion), club);
    TSKALIBAnim* target = shotType == -1 ? ClubDefaultOf(lib, tc) : ShotListOf(lib, tc, shotType);
    if (!target) return;
    uint16_t* index = lib->recordIndex;
    for (int32_t j = 0; j < target->count; ++j) {
        // The names repeat until the list is filled: two names over five alternatives give 0, 1,
        // 0, 1, 0.
        const char* name = names[j % count];
        char wanted[17];
        std::memcpy(wanted, name, 16);
        wanted[16] = 0;
        bool found = false;
        for (int32_t a = 0; a < source->count && !found; ++a) {
            const uint16_t r = index[source->first + a];
            if (r >= lib->numRecords) continue;
            if (NameEquals16(lib->records.get()[r].name, wanted, false)) {
                // The entry now leads to the custom record, which gains one reference for each
                // entry pointed at it.
                index[target->first + j] = r;
                ++lib->records.get()[r].refCount;
                found = true;
            }
        }
        if (!found) cPrintf(kAnimChannel, "ERROR: Couldn't find anim %s in custom CrAP file!\n", wanted);
    }
}

void SKALIB_LoadCustomAnims(int32_t gender) {
    if (gender < 0 || gender > 2) return;
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    TSKALibPatchList& list = m->patchLists[gender];
    // Bounded by the stored count and by the array's capacity. Patches without custom data, a
    // character or user information are skipped, so one incomplete patch does not stop the others.
    for (int32_t i = 0; i < list.numPatches && i < kSKAMaxPatches; ++i) {
        TSKALibPatch& patch = list.patches[i];
        if (!patch.custom || !patch.character) continue;
        UserInfo* user = GetUserInfo(static_cast<unsigned char>(patch.character->playerNumber));
        const CrAPInfo_t* crap = user ? user->GetCrAPInfo() : nullptr;
        if (!crap) continue;
        // A count above the list's room is cut to it; a count of 0 replaces nothing.
        auto apply = [&](int32_t state, int32_t emotion, int32_t club, int32_t shot, const char (*names)[16],
                         int32_t stored, int32_t room) {
            const int32_t n = std::min(stored, room);
            if (stored > room)
                Diag_Printf("SKALIB: a custom animation list names %d clips; only %d are read", stored, room);
            // The replacement function takes the club before the emotion, the reverse of this
            // lambda's order, so the two are exchanged here.
            SKALIB_ReplaceWithCustomSalByState(&patch, gender, state, club, emotion, shot, names, n);
        };
        // Shot type -1 selects the club's default list instead of a single shot type's. By the
        // name tables above, emotion 7 with club 2 is Ecstatic with the putter, and emotion 1 is
        // Terrible.
        apply(kSKAState_ShotReaction, 7, 2, -1, crap->anims0, crap->numAnims0, 8);
        apply(kSKAState_ShotReaction, 1, 2, -1, crap->anims1, crap->numAnims1, 8);
        const CrAPCustomAnimSlot_t& swing = crap->anims[0];
        // A swing slot named exactly CRAS leaves the library's swing in place. For the single
        // slots, selected serves as the name count with room for 1, so 0 replaces nothing.
        if (std::strncmp(swing.name, "CRAS", 16) != 0)
            apply(kSKAState_Swing, 0, 0, 0, reinterpret_cast<const char(*)[16]>(swing.name), swing.selected, 1);
        // Slots 1 to 3 map to three consecutive states starting at kSKAState_Fidget_Ambient, so
        // this depends on those states staying next to each other in the enum.
        for (int32_t f = 1; f <= 3; ++f)
            apply(kSKAState_Fidget_Ambient + (f - 1), 0, 0, 0,
                  reinterpret_cast<const char(*)[16]>(crap->anims[f].name), crap->anims[f].selected, 1);
    }
}

// ---- clip queries -------------------------------------------------------------------------------------

int32_t SKA_GetSwingProfileInfo(const TSkeletonAnimation* clip, float time, TSwingProfileFrameS* frame) {
    // The profile holds step, start and end at bytes 4, 8 and 12, then 20 samples of six floats
    // from byte 16. Returns 0 without a profile and 1 otherwise; frame may be null when only that
    // answer is wanted.
    if (!clip || !(clip->flags & kSKAFlagSwingProfile) || !clip->profile) return 0;
    const char* p = clip->profile;
    float step, start, end;
    std::memcpy(&step, p + 4, 4);
    std::memcpy(&start, p + 8, 4);
    std::memcpy(&end, p + 12, 4);
    const char* samples = p + 16;
    if (time < start) time = start;
    if (time > end) time = end;
    // With start 0, step 0.1 and time 0.25, u is 2.5: i = 2 and f = 0.5, halfway between samples 2
    // and 3. A step of 0 would divide by zero, so it selects the first sample.
    const float u = step != 0.0f ? (time - start) / step : 0.0f;
    int32_t i = F2I32(u);
    float f = u - static_cast<float>(i);
    int32_t j = i + 1;
    // Sample 19 is the last. At or beyond it both indices become 19 and the fraction 0, so the
    // last sample is returned as it is and nothing past the table is read.
    if (i > 19) {
        i = j = 19;
        f = 0.0f;
    } else if (j > 19) {
        j = 19;
        f = 0.0f;
    }
    if (i < 0) i = 0;
    if (j < 0) j = 0;
    if (frame) {
        for (int32_t v = 0; v < 6; ++v) {
            float a, b;
            std::memcpy(&a, samples + 24 * i + 4 * v, 4);
            std::memcpy(&b, samples + 24 * j + 4 * v, 4);
            frame->v[v] = a + f * (b - a);
        }
    }
    return 1;
}

// Returns the flag bit itself, so test the result against zero rather than comparing it with 1.
uint32_t SKA_IsTalkyAnim(const TSkeletonAnimation* clip) { return clip ? clip->flags & kSKAFlagTalky : 0; }

bool SKA_HasTalkyVoiceTag(const TSkeletonAnimation* clip) {
    if (!clip || clip->numTags <= 0 || !clip->tags) return false;
    for (int32_t t = 0; t < clip->numTags; ++t)
        if (clip->tags.get()[t].type == 21) return true;
    return false;
}
