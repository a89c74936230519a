// The animation manager: streaming single clips from the per-gender clip files, the read pipeline, the
// cache of four clip blocks, releasing clips from the characters, and the manager's life per hole.
#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdarg>
#include <cstdio>

#include "audio/GaudMusic.h"
#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/ByteSwap.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/REF.h"
#include "core/RepErr.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"

// KickOffNextSKARead clears this just before a read and the file layer's callback sets it. With
// one flag for all reads, only one may be outstanding at a time.
std::atomic<uint8_t> gSKALIB_AsyncReadDone{0};
int32_t gsiNextGenderToStream = 0;
int32_t gsiReStreaming = 0;

namespace {

constexpr uint32_t kAnimChannel = 0x414E494D;  // 'ANIM'
constexpr uint32_t kReadUnit = 2048;
// Two clips are fetched in one read if fewer than this many unneeded bytes lie between them.
constexpr uint32_t kJoinGap = 40960;
const char* const kClipFiles[2] = {"Data\\StmFiles\\malesac.sas", "Data\\StmFiles\\femsac.sas"};

// What the file layer's worker reported for the outstanding read.
std::atomic<uint32_t> sReadBytes{0};
std::atomic<uint32_t> sReadFailed{0};
// The record whose clip each cache block holds, so that a freed block never leaves a record resident.
TSKALookup* sBlockOwner[kSKACacheBlocks];

// Uses division, so the unit need not be a power of two: 5000 with a unit of 2048 becomes 3 * 2048
// = 6144.
uint32_t RoundUp(uint32_t v, uint32_t unit) { return (v + unit - 1) / unit * unit; }

// The field may fill all 16 bytes without a closing zero, so it is copied to a 17-byte buffer
// first. An empty name matches nothing, and neither does one longer than 16 characters.
bool NameEq16(const char* field16, const char* name) {
    if (!name || !name[0]) return false;
    char a[17];
    std::memcpy(a, field16, 16);
    a[16] = 0;
    return strcasecmp(a, name) == 0;
}

void* AllocClass1(uint32_t size, int32_t alignment) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    return gGolfAllocator.Alloc(size, QV::TagValuePair(QV::kTagAlignment, alignment, &cls));
}

// The live characters: the first gsiNumCharacters entries of the list.
template <typename F>
void ForEachLiveCharacter(F f) {
    const int32_t n = std::clamp(gsiNumCharacters, 0, 5);
    for (int32_t i = 0; i < n; ++i)
        if (gspCharacter[i]) f(gspCharacter[i]);
}

TSKALibrary* LibraryOf(const TCharacter* c) { return static_cast<TSKALibrary*>(c->animLibrary); }

// The channels hold pointers that belong to their clip. They are cleared together with it, so none
// is left pointing into a cache block that is about to be reused.
void ResetDecodeSlots(TCharacter* c) {
    for (TSKADecodeChannel& d : c->decode) {
        d.frame = -1;
        d.clip = nullptr;
        d.consts = d.rot8 = d.rot16 = d.end = nullptr;
    }
}

}  // namespace

SKALibAnimationManager* SKALibMgr() { return SKALibAnimationManager::GetSingletonPtr(); }

void SKALIB_AsyncReadCallback(uint32_t bytes, uint32_t failed) {
    sReadBytes.store(bytes);
    sReadFailed.store(failed);
    // The flag is stored last: whoever sees it set also sees the byte count and the failure value
    // of the same read.
    gSKALIB_AsyncReadDone.store(1);
}

// The arguments point at record pointers, as qsort passes them. The offsets are compared, not
// subtracted, because an unsigned difference turned into an int could have the wrong sign.
int32_t SKALIB_FileOffsetCompareFunc(const void* a, const void* b) {
    const uint32_t x = (*static_cast<const TSKALookup* const*>(a))->word32;
    const uint32_t y = (*static_cast<const TSKALookup* const*>(b))->word32;
    return x < y ? -1 : x > y ? 1 : 0;
}

bool SKALIB_PatchSkaLookupForStreamFile(TSKALookup* record, int32_t gender) {
    if (!record || gender < 0 || gender > 1) return false;
    const SKAStreamIndex& index = s_skaStreamIndexTable[gender];
    char name[17];
    std::memcpy(name, record->name, 16);
    name[16] = 0;
    for (int32_t i = 0; i < index.count; ++i) {
        const TSACIndexRecord& r = index.records[i];
        if (!NameEq16(r.name, name)) continue;
        // From here on the record's word is the clip's offset in the file and its size is the
        // stored, compressed size. A caller that needs the old word has to save it first. If no
        // name matches, the record is left untouched.
        record->word32 = r.offset;
        record->size = r.storedSize;
        record->flags = static_cast<uint16_t>((record->flags | kSKARecFilePlace) & ~(kSKARecPlaceStale | kSKARecResident));
        return true;
    }
    return false;
}

// ---- the streamer -------------------------------------------------------------------------------------

bool SKAStreamer::QueueSkaList(TSKALookup** list, int32_t n, int32_t g, StreamProgressCallback progressFn,
                               float progressInterval, char* streamBuffers, char* decode, TSKABank* gBank,
                               TSKALibPatchList* patches, SKALibAnimationCache* clipCache, TCharacter* c) {
    if (!list || n <= 0) return false;
    // The list is kept by pointer, not copied. It must live until the streamer is idle again, and
    // StartingAnimStreaming reorders it in place.
    records = list;
    count = n;
    gender = g;
    progress = progressFn;
    interval = progressInterval;
    buffers = streamBuffers;
    decodeBuffer = decode;
    bank = gBank;
    patchList = patches;
    cache = clipCache;
    character = c;
    // The progress of an earlier job is overwritten without a check, so the streamer should be
    // idle before a new list is queued. The open file is kept for reuse.
    nextIndex = 0;
    parseFirst = parseCount = 0;
    parsing = 0;
    state = kQueued;
    return true;
}

void SKAStreamer::DropRecords(int32_t first, int32_t n, const char* why) {
    for (int32_t i = first; i < first + n && i < count; ++i) {
        TSKALookup* r = records[i];
        if (!r) continue;
        char name[17];
        std::memcpy(name, r->name, 16);
        name[16] = 0;
        Diag_Printf("SKALIB: clip %s is not streamed: %s", name, why);
        // A clip field of zero is how FinalizeStreamedSka later tells that the clip was dropped.
        r->clip = 0;
        r->flags = static_cast<uint16_t>(r->flags & ~(kSKARecResident | kSKARecCached));
    }
}

void SKAStreamer::CloseFile() {
    if (file >= 0) File_Close(file);
    file = -1;
    // The value 3 is not a streamed gender, so the closed file cannot be mistaken for one that
    // fits.
    fileGender = 3;
}

void SKAStreamer::PumpAndProgress() {
    File_Update();
    // A negative interval turns the progress callback off. Otherwise the ticks are turned into
    // seconds, so 0.5 calls it once more than half a second has passed since the last call.
    if (progress && interval >= 0.0f) {
        const int64_t now = OSGetTime();
        if (static_cast<float>(now - lastProgress) / static_cast<float>(OS_TIMER_CLOCK) > interval) {
            lastProgress = now;
            progress();
        }
    }
}

// Takes one step per call: queued, reading, read done, then back to reading while records remain
// unrequested, or on to finishing and idle. A caller has to repeat it until the state is idle.
void SKAStreamer::Update() {
    RepErr_ValidateDriveStatus();
    switch (state) {
        case kQueued: StartingAnimStreaming(); break;
        case kReading:
            if (gSKALIB_AsyncReadDone.load()) state = kReadDone;
            else PumpAndProgress();
            break;
        case kReadDone: UpdatingAnimStreaming_Iterate(); break;
        case kFinishing: FinishingAnimStreaming(); break;
        default: break;
    }
}

void SKAStreamer::StartingAnimStreaming() {
    // Records with no known place in the file, or larger than a buffer, are dropped before any read.
    int32_t kept = 0;
    for (int32_t i = 0; i < count; ++i) {
        TSKALookup* r = records[i];
        if (!r) continue;
        if (!(r->flags & kSKARecFilePlace)) {
            DropRecords(i, 1, "the clip file's index does not name it");
            continue;
        }
        if (r->size == 0 || r->size > kSKAMaxClipSize) {
            DropRecords(i, 1, "its stored size does not fit the 153,600-byte buffer");
            continue;
        }
        // Kept records move forward over dropped ones in the caller's own array. The write
        // position never passes the read position, so no record is lost before it has been looked
        // at.
        records[kept++] = r;
    }
    count = kept;
    // Ascending file offsets let neighbouring clips share a read. KickOffNextSKARead and the
    // parser also measure from the first record's offset, so a later record must not lie before
    // it.
    if (count >= 2)
        std::stable_sort(records, records + count,
                         [](TSKALookup* a, TSKALookup* b) { return SKALIB_FileOffsetCompareFunc(&a, &b) < 0; });
    readStart = OSGetTime();
    lastProgress = readStart;
    if (count == 0 || !buffers || !decodeBuffer || gender < 0 || gender > 1) {
        if (count) DropRecords(0, count, "no clip file or stream buffers for its gender");
        state = kIdle;
        return;
    }
    // The file stays open between jobs and is closed only when the other gender is wanted.
    if (file >= 0 && fileGender != gender) CloseFile();
    if (file < 0) {
        file = File_Open(kClipFiles[gender], 0);
        if (file < 0) {
            DropRecords(0, count, "the clip file does not open");
            state = kIdle;
            return;
        }
        fileGender = gender;
    }
    const int32_t n = KickOffNextSKARead(file, records, count, 0, buffers, kSKAMaxClipSize);
    if (n == 0) {
        DropRecords(0, count, "the read could not start");
        state = kIdle;
        return;
    }
    // parseFirst and parseCount describe the read now in flight, while nextIndex is the first
    // record not yet requested.
    parseFirst = 0;
    parseCount = n;
    nextIndex = n;
    parsing = 1;
    state = kReading;
}

// Starts one read for the record at index and for as many following ones as fit, and returns how
// many it covers. Zero means that no read was started.
int32_t SKAStreamer::KickOffNextSKARead(int32_t fileSlot, TSKALookup** list, int32_t n, int32_t index, char* buffer,
                                        uint32_t bufferSize) {
    if (index >= n) return 0;
    const uint32_t start = list[index]->word32;
    uint32_t length = RoundUp(list[index]->size, kReadUnit);
    uint32_t needed = list[index]->size;
    int32_t covered = 1;
    while (index + covered < n) {
        const TSKALookup* r = list[index + covered];
        const uint64_t end = uint64_t(r->word32) + r->size;
        // The length is rounded up in whole read units from the first clip. With a first clip of
        // 5000 bytes at 0 (length 6144) and a next of 3000 bytes at 20000, the end 23000 becomes
        // 24576 and the gap is 13856, so both go into one read.
        const uint64_t extended = (end - start + kReadUnit - 1) / kReadUnit * kReadUnit;
        const int64_t gap = int64_t(r->word32) - (int64_t(start) + length);
        if (extended >= bufferSize || gap >= int64_t(kJoinGap)) break;
        length = static_cast<uint32_t>(extended);
        // The rounded length may reach past the end of the file, where a read returns less. This
        // smaller figure is what must really arrive for all covered clips to be complete.
        needed = std::max<uint32_t>(needed, static_cast<uint32_t>(end - start));
        ++covered;
    }
    readOffset = start;
    readNeeded = needed;
    // The results are cleared before the read begins, because the callback may arrive at any
    // moment after that; clearing later could erase its answer and leave a waiter hanging.
    gSKALIB_AsyncReadDone.store(0);
    sReadBytes.store(0);
    sReadFailed.store(0);
    if (File_ReadAsync(fileSlot, buffer, std::min(length, bufferSize), start, &SKALIB_AsyncReadCallback) != 0) return 0;
    File_Update();
    return covered;
}

void SKAStreamer::ParseInStreamedSKAs(TSKALookup** list, char* buffer, int32_t g, int32_t first, int32_t n,
                                      char* decode, uint32_t bufferSize) {
    // The buffer begins at the offset of the first covered record, so each clip lies at its own
    // offset minus this one.
    const uint32_t base = list[first]->word32;
    SKALibAnimationManager* m = SKALibMgr();
    for (int32_t i = first; i < first + n; ++i) {
        TSKALookup* r = list[i];
        const uint64_t at = uint64_t(r->word32) - base;
        // The range is checked before decoding, so the decoder is not given bytes behind the
        // buffer. Only this clip is dropped; the others of the same read continue.
        if (at + r->size > bufferSize) {
            DropRecords(i, 1, "its bytes pass the read buffer");
            continue;
        }
        const int decoded = REF_decode(decode, static_cast<int>(kSKAMaxClipSize),
                                       reinterpret_cast<const unsigned char*>(buffer + at), static_cast<int>(r->size),
                                       nullptr);
        File_Update();
        RepErr_ValidateDriveStatus();
        if (decoded <= 0) {
            DropRecords(i, 1, "its compressed bytes do not decode");
            continue;
        }
        // The size changes from the compressed to the decoded one, so the record no longer
        // describes its bytes in the file. To stream it again, SKALIB_PatchSkaLookupForStreamFile
        // must fill it in anew.
        r->size = static_cast<uint32_t>(decoded);
        if (!m || !m->LoadSKAFromSac(r, decode, RoundUp(r->size, 16), g, character)) DropRecords(i, 1, "it was not placed");
    }
}

void SKAStreamer::UpdatingAnimStreaming_Iterate() {
    // The finished read's range and result are taken into locals first, because starting the next
    // read overwrites parseFirst, parseCount, readNeeded and the reported byte count.
    const int32_t first = parseFirst, n = parseCount;
    const bool good = sReadFailed.load() == 0 && sReadBytes.load() >= readNeeded;
    parsing = 0;
    char* readBuffer = buffers;
    char* parseCopy = buffers + kSKAMaxClipSize;
    // The stream memory is three buffers: read, parse and decode. Moving the bytes to the second
    // frees the first, so the next read can run while these clips are decoded.
    if (good) std::memcpy(parseCopy, readBuffer, kSKAMaxClipSize);
    if (count > 1) {
        // A record whose read cannot start is dropped and the next one tried, so one failure does
        // not end the job.
        while (nextIndex < count) {
            const int32_t c = KickOffNextSKARead(file, records, count, nextIndex, readBuffer, kSKAMaxClipSize);
            if (c > 0) {
                parseFirst = nextIndex;
                parseCount = c;
                nextIndex += c;
                parsing = 1;
                break;
            }
            DropRecords(nextIndex, 1, "the read could not start");
            ++nextIndex;
        }
    }
    if (good) ParseInStreamedSKAs(records, parseCopy, gender, first, n, decodeBuffer, kSKAMaxClipSize);
    else DropRecords(first, n, "the read failed or came back short");
    // When the read just started covers the last records, the job goes to finishing, which waits
    // for that read and parses it. Reading is chosen only if more records are still to be
    // requested.
    state = parsing && nextIndex < count ? kReading : kFinishing;
}

void SKAStreamer::FinishingAnimStreaming() {
    if (parsing) {
        // Unlike the reading state, this step blocks until the last read is done, though it keeps
        // the file layer and the progress callback running.
        while (!gSKALIB_AsyncReadDone.load()) {
            PumpAndProgress();
            OSYieldThread();
        }
        parsing = 0;
        const bool good = sReadFailed.load() == 0 && sReadBytes.load() >= readNeeded;
        if (good) {
            std::memcpy(buffers + kSKAMaxClipSize, buffers, kSKAMaxClipSize);
            ParseInStreamedSKAs(records, buffers + kSKAMaxClipSize, gender, parseFirst, parseCount, decodeBuffer,
                                kSKAMaxClipSize);
        } else {
            DropRecords(parseFirst, parseCount, "the read failed or came back short");
        }
    }
    state = kIdle;
}

void SKAStreamer::Abort() {
    if (state == kFinishing) {
        Update();
    } else if (state == kReading) {
        // The read cannot be left behind: the file layer may still be writing to the buffer. So
        // the wait goes on to its end, and the bytes are then ignored.
        while (!gSKALIB_AsyncReadDone.load()) {
            PumpAndProgress();
            OSYieldThread();
        }
        parsing = 0;
    }
    state = kIdle;
}

// ---- the manager --------------------------------------------------------------------------------------

void SKALibAnimationManager::Init() {
    // Pointers are overwritten here without being freed. A manager that already holds memory must
    // go through Shutdown before this.
    buffersExist = 0;
    mixedGenders = 0;
    for (uint8_t& g : genderOverride) g = 0;
    for (TSKALibPatchList& l : patchLists) {
        l = TSKALibPatchList{};
        for (TSKALibPatch& p : l.patches) {
            // An id of -1 marks an unused patch; MarkSACIDAsDoneStreaming ignores ids below 3, so
            // it cannot match one.
            p.id = -1;
            p.modelId = -1;
        }
    }
    for (int32_t g = 0; g < 3; ++g) {
        banks[g] = nullptr;
        libraries[g] = nullptr;
    }
    savedWord = 0;
    requestLibrary = nullptr;
    requestRecord = nullptr;
    completion = nullptr;
    completionUser = nullptr;
    regionUsed = 0;
    region = nullptr;
    streamBuffers = nullptr;
    streamer = SKAStreamer{};
    cache = SKALibAnimationCache{};
    for (TSKALookup*& o : sBlockOwner) o = nullptr;
}

void SKALibAnimationManager::Shutdown() {
    streamer.CloseFile();
    streamer.state = SKAStreamer::kIdle;
    cache.numInUse = 0;
    cache.numBlocks = 0;
    // Only the array that describes the blocks is its own allocation. The block memory is part of
    // the region and goes with it.
    if (cache.blocks) gGolfAllocator.Free(cache.blocks, 0);
    cache.blocks = nullptr;
    cache.memory = nullptr;
    for (TSKALookup*& o : sBlockOwner) o = nullptr;
    if (streamBuffers) gGolfAllocator.Free(streamBuffers, 0);
    streamBuffers = nullptr;
    buffersExist = 0;
    for (int32_t g = 0; g < 3; ++g) {
        if (libraries[g]) SKALIB_Free(libraries[g]);
        libraries[g] = nullptr;
        TSKABank* b = banks[g];
        banks[g] = nullptr;
        if (!b) continue;
        // Banks of genders 0 and 1 are carved out of the region and must not be freed by
        // themselves. The test needs the region's address, so it has to come before the region is
        // released.
        const bool inRegion = region && reinterpret_cast<char*>(b) >= region &&
                              reinterpret_cast<char*>(b) < region + kSKAClipRegionSize;
        if (b->chunk) gGolfAllocator.Free(b->chunk.get(), 0);
        else if (!inRegion) gGolfAllocator.Free(b, 0);
    }
    if (region) gGolfAllocator.Free(region, 0);
    region = nullptr;
    regionUsed = 0;
    requestRecord = nullptr;
    requestLibrary = nullptr;
    completion = nullptr;
}

// Runs a whole list to its end before returning, unlike the asynchronous way through
// StreamSingleAnimFromSac. The results are left in the records: a clip address for a placed clip,
// zero for a dropped one.
void SKALibAnimationManager::StreamAnimationsFromSac(TSKALookup** list, int32_t n, int32_t gender,
                                                     StreamProgressCallback progress, float interval,
                                                     TCharacter* character) {
    TSKABank* b = gender >= 0 && gender <= 2 ? banks[gender] : nullptr;
    TSKALibPatchList* pl = gender >= 0 && gender <= 2 ? &patchLists[gender] : nullptr;
    char* decode = streamBuffers ? streamBuffers + 2 * kSKAMaxClipSize : nullptr;
    if (!streamer.QueueSkaList(list, n, gender, progress, interval, streamBuffers, decode, b, pl, &cache, character))
        return;
    while (streamer.state != SKAStreamer::kIdle) {
        streamer.Update();
        if (streamer.state == SKAStreamer::kReading) OSYieldThread();
    }
}

TSkeletonAnimation* SKALibAnimationManager::StreamSingleAnimFromSac(const char* name, TSKALibrary* library,
                                                                    int32_t gender, StreamProgressCallback progress,
                                                                    float interval, bool asynchronous,
                                                                    StreamAnimCallback done, void* user,
                                                                    TCharacter* character) {
    // There is one streamer and one request at a time, so an earlier job is run to its end first.
    // Finalizing it then restores its record and calls its callback before the request fields are
    // reused.
    while (streamer.state != SKAStreamer::kIdle) {
        streamer.Update();
        if (streamer.state == SKAStreamer::kReading) OSYieldThread();
    }
    if (requestRecord) FinalizeStreamedSka();
    TSKALookup* record = nullptr;
    if (library && library->records && name && name[0])
        for (uint32_t r = 0; r < library->numRecords && !record; ++r)
            if (NameEq16(library->records.get()[r].name, name)) record = &library->records.get()[r];
    completion = nullptr;
    completionUser = nullptr;
    if (!record) {
        cPrintf(kAnimChannel, "Unable to stream %s!\n", name ? name : "");
        return nullptr;
    }
    // A clip already loaded is returned at once. The callback is not called here, nor when the
    // name is unknown.
    if (record->flags & kSKARecResident) return record->Clip();
    completion = done;
    completionUser = user;
    // The member itself serves as the one-entry list for the streamer, which keeps a pointer to
    // it. A local variable would be gone once an asynchronous call has returned.
    requestRecord = record;
    record->clip = 0;
    // The word must be saved before the lookup below replaces it with the file offset.
    // FinalizeStreamedSka and AbortAnimAsyncStreaming put it back.
    savedWord = record->word32;
    requestLibrary = library;
    // A clip the gender's index does not name has no place in the file to read it from.
    if (!SKALIB_PatchSkaLookupForStreamFile(record, gender))
        record->flags = static_cast<uint16_t>(record->flags & ~kSKARecFilePlace);
    if (asynchronous) {
        TSKABank* b = gender >= 0 && gender <= 2 ? banks[gender] : nullptr;
        TSKALibPatchList* pl = gender >= 0 && gender <= 2 ? &patchLists[gender] : nullptr;
        char* decode = streamBuffers ? streamBuffers + 2 * kSKAMaxClipSize : nullptr;
        if (!streamer.QueueSkaList(&requestRecord, 1, gender, progress, interval, streamBuffers, decode, b, pl, &cache,
                                   character))
            AbortAnimAsyncStreaming();
        // For an asynchronous request null does not mean failure; the outcome comes through the
        // callback.
        return nullptr;
    }
    StreamAnimationsFromSac(&requestRecord, 1, gender, progress, interval, character);
    FinalizeStreamedSka();
    // FinalizeStreamedSka sets the resident flag only for a clip that was placed, so a dropped one
    // gives null. The callback, if any, has already run by now.
    return (record->flags & kSKARecResident) ? record->Clip() : nullptr;
}

bool SKALibAnimationManager::LoadSKAFromSac(TSKALookup* record, char* decoded, uint32_t size, int32_t,
                                            TCharacter* character) {
    auto freeBlock = [&]() {
        for (int32_t b = 0; b < cache.numBlocks; ++b)
            if (!cache.blocks[b].inUse) return b;
        return -1;
    };
    if (!cache.blocks || cache.numBlocks <= 0) {
        cPrintf(kAnimChannel, "<AnimCache> No Free blocks in Anim cache.\n");
        Diag_Printf("SKALIB: the clip cache has no blocks; the clip is dropped");
        return false;
    }
    int32_t b = freeBlock();
    if (b < 0) {
        // Room is made in two steps: first blocks that no blender uses are freed, and only if that
        // yields nothing is the given character's body blender reset, so that the clips it was
        // holding can go too.
        ClearOneAnimCacheBlock();
        b = freeBlock();
        if (b < 0 && character) {
            character->bodyBlender.ResetBlender(0, character->bodyBlender.blend, 0);
            ClearOneAnimCacheBlock();
            b = freeBlock();
        }
        if (b < 0) {
            cPrintf(kAnimChannel, "<AnimCache> No Free blocks in Anim cache.\n");
            Diag_Printf("SKALIB: every clip block is in use; the clip is dropped");
            return false;
        }
    }
    if (size > cache.blockSize) {
        Diag_Printf("SKALIB: a decoded clip of %u bytes does not fit a cache block", size);
        return false;
    }
    char* block = cache.blocks[b].address;
    std::memcpy(block, decoded, size);
    TSkeletonAnimation* clip = SKA_LoadFromMem(block, size, nullptr, 16);
    if (!clip) {
        Diag_Printf("SKALIB: a streamed clip is refused by the clip loader");
        // The block has not been marked as used yet, so a refused clip leaves nothing to undo.
        return false;
    }
    cache.blocks[b].inUse = 1;
    ++cache.numInUse;
    // The owner is remembered so that freeing the block can also clear the record that points into
    // it.
    sBlockOwner[b] = record;
    record->clip = AddrOf(clip);
    // The record counts as cached but not yet resident; FinalizeStreamedSka adds that flag when it
    // hands the clip out.
    record->flags |= kSKARecCached;
    return true;
}

void SKALibAnimationManager::FreeBlockOf(const TSkeletonAnimation* clip) {
    for (int32_t b = 0; b < cache.numBlocks; ++b) {
        // The clip is found by comparing its address with the block's start, which relies on the
        // loader leaving the clip at the beginning of its block.
        if (!cache.blocks[b].inUse || cache.blocks[b].address.get() != reinterpret_cast<const char*>(clip)) continue;
        cache.blocks[b].inUse = 0;
        --cache.numInUse;
        // The record is cleared only if it still points at this clip. It may have been given
        // another in the meantime, and that one must stay.
        if (TSKALookup* owner = sBlockOwner[b]; owner && owner->clip == AddrOf(clip)) {
            owner->clip = 0;
            owner->flags = static_cast<uint16_t>(owner->flags & ~(kSKARecResident | kSKARecCached));
        }
        sBlockOwner[b] = nullptr;
    }
}

// Takes a clip away from each live character: its own references, its library's records and its
// slot table. It does not free the block, so FreeBlockOf has to follow, and in that order, or the
// memory could be reused while still referenced.
void SKALibAnimationManager::ReleaseSKAFromCharacters(TSkeletonAnimation* clip) {
    if (!clip) return;
    const uint32_t address = AddrOf(clip);
    ForEachLiveCharacter([&](TCharacter* c) {
        c->ReleaseReferencesTo(clip);
        TSKALibrary* lib = LibraryOf(c);
        if (!lib) return;
        if (lib->records)
            for (uint32_t r = 0; r < lib->numRecords; ++r) {
                TSKALookup& rec = lib->records.get()[r];
                if (rec.clip != address) continue;
                rec.clip = 0;
                rec.flags = static_cast<uint16_t>(rec.flags & ~kSKARecResident);
            }
        // Slots are matched by the clip's address. Those that SKALIB_IsStreamedEntry names are
        // left unchanged.
        if (lib->skaTable)
            for (uint32_t i = 0; i < lib->numSKA; ++i)
                if (lib->skaTable.get()[i] == address && !SKALIB_IsStreamedEntry(static_cast<int32_t>(i)))
                    lib->skaTable.get()[i] = 0;
    });
}

// Walks through all blocks and frees each one that no checked blender is using, not just the
// first. The result tells whether any block is free afterwards, including those that were free
// before.
bool SKALibAnimationManager::ClearOneAnimCacheBlock() {
    bool anyFree = false;
    for (int32_t b = 0; b < cache.numBlocks; ++b) {
        if (!cache.blocks[b].inUse) {
            anyFree = true;
            continue;
        }
        auto* clip = reinterpret_cast<TSkeletonAnimation*>(cache.blocks[b].address.get());
        bool used = false;
        ForEachLiveCharacter([&](TCharacter* c) {
            if (c->gender != 0 && c->gender != 1) return;
            if (c->bodyBlender.IsSKAInBlender(clip) || c->talkyBlender.IsSKAInBlender(clip)) used = true;
        });
        if (used) continue;
        ReleaseSKAFromCharacters(clip);
        FreeBlockOf(clip);
        anyFree = true;
    }
    return anyFree;
}

void SKALibAnimationManager::FinalizeStreamedSka() {
    TSKALookup* record = requestRecord;
    if (!record) return;
    // The word held the file offset during streaming. It is restored whether or not the clip
    // arrived.
    record->word32 = savedWord;
    TSkeletonAnimation* clip = record->clip ? record->Clip() : nullptr;
    if (clip) {
        record->flags |= kSKARecResident;
        char name[17];
        std::memcpy(name, clip->name, 16);
        name[16] = 0;
        const uint32_t address = AddrOf(clip);
        ForEachLiveCharacter([&](TCharacter* c) {
            TSKALibrary* lib = LibraryOf(c);
            if (!lib || !lib->records || !lib->skaTable) return;
            for (uint32_t r = 0; r < lib->numRecords; ++r) {
                // The clip is entered by name, so each live character whose library has a record
                // of that name gets it, not just the one it was requested for.
                if (!NameEq16(lib->records.get()[r].name, name)) continue;
                // With an index table, several slots can lead to the same record, so all of them
                // are searched: if slots 9 and 14 both hold 5, record 5 fills both. Without one,
                // as in a merged library, the slot number is the record number.
                if (lib->recordIndex) {
                    for (uint32_t i = 0; i < lib->numSKA; ++i)
                        if (lib->recordIndex.get()[i] == r) lib->skaTable.get()[i] = address;
                } else if (r < lib->numSKA) {
                    lib->skaTable.get()[r] = address;
                }
            }
        });
    }
    // The request is copied out and cleared before the callback runs, so the callback can start a
    // new request without this function wiping it afterwards.
    StreamAnimCallback done = completion;
    void* user = completionUser;
    requestRecord = nullptr;
    requestLibrary = nullptr;
    completion = nullptr;
    completionUser = nullptr;
    if (done) done(clip ? kStreamAnim_Ready : kStreamAnim_Dropped, clip, user);
}

void SKALibAnimationManager::AbortAnimAsyncStreaming() {
    if (streamer.state != SKAStreamer::kIdle) {
        streamer.Abort();
        // Clips placed before the stop are given up as well, so an aborted job leaves no block in
        // use on behalf of its records.
        for (int32_t i = 0; i < streamer.count; ++i) {
            TSKALookup* r = streamer.records ? streamer.records[i] : nullptr;
            if (!r || !r->clip) continue;
            TSkeletonAnimation* clip = r->Clip();
            r->flags |= kSKARecResident;
            ReleaseSKAFromCharacters(clip);
            FreeBlockOf(clip);
            r->clip = 0;
            r->flags = static_cast<uint16_t>(r->flags & ~(kSKARecResident | kSKARecCached));
        }
        streamer.state = SKAStreamer::kIdle;
        if (requestRecord) {
            requestRecord->word32 = savedWord;
            StreamAnimCallback done = completion;
            void* user = completionUser;
            requestRecord = nullptr;
            requestLibrary = nullptr;
            completion = nullptr;
            completionUser = nullptr;
            if (done) done(kStreamAnim_Dropped, nullptr, user);
        }
        return;
    }
    // An idle streamer with a request still set has finished its work. The request is then
    // completed normally, and its callback may report a ready clip.
    if (requestRecord) FinalizeStreamedSka();
}

void SKALibAnimationManager::ClearStreamedSkaCache(int32_t gender) {
    if (gender != 0 && gender != 1) return;
    // The outstanding job is stopped first; otherwise it could still place a clip in a block after
    // the cache has been emptied.
    AbortAnimAsyncStreaming();
    // Blocks are shared by both genders, so all of them are emptied whatever gender was given. The
    // gender only selects the characters whose decode channels and records are reset below.
    for (int32_t b = 0; b < cache.numBlocks; ++b) {
        if (!cache.blocks[b].inUse) continue;
        auto* clip = reinterpret_cast<TSkeletonAnimation*>(cache.blocks[b].address.get());
        ReleaseSKAFromCharacters(clip);
        FreeBlockOf(clip);
    }
    ForEachLiveCharacter([&](TCharacter* c) {
        if (c->gender != gender) return;
        ResetDecodeSlots(c);
        TSKALibrary* lib = LibraryOf(c);
        if (!lib || !lib->records) return;
        for (uint32_t r = 0; r < lib->numRecords; ++r) {
            lib->records.get()[r].clip = 0;
            lib->records.get()[r].flags = static_cast<uint16_t>(lib->records.get()[r].flags & ~kSKARecResident);
        }
    });
}

void SKALibAnimationManager::HandleGameEvents(int32_t, int32_t event) {
    if (event != 4 && event != 82 && event != 83 && event != 84 && event != 88) return;
    // The talky is stopped before its clips are taken away, so it does not go on using a block
    // that has been freed.
    TalkyManager_AbortTalky();
    ClearStreamedSkaCache(0);
    ClearStreamedSkaCache(1);
}

void SKALibAnimationManager::Report(const char* format, ...) {
    char text[256];
    std::snprintf(text, sizeof text, "Anim>> ");
    va_list args;
    va_start(args, format);
    // The prefix is 7 characters long, so the message overwrites its closing zero and has 249
    // bytes left, including its own. Longer text is cut off.
    std::vsnprintf(text + 7, sizeof text - 7, format, args);
    va_end(args);
    // The finished text is passed as an argument, not as the format, so a percent sign in it is
    // not interpreted again.
    cPrintf(kAnimChannel, "%s", text);
}

// ---- per hole -----------------------------------------------------------------------------------------

void SKALIB_Init_Hole() {
    if (SKALibAnimationManager* m = SKALibMgr()) m->Init();
    // The index tables are only forgotten here; freeing them is the job of SKALIB_Close_Hole,
    // which has to run before the next hole starts.
    for (SKAStreamIndex& i : s_skaStreamIndexTable) i = SKAStreamIndex{nullptr, 0};
}

void SKALIB_Close_Hole() {
    // The manager goes first, as it waits for nothing but still holds the open clip file, the
    // banks and the cache. The patch images and index tables follow.
    if (SKALibAnimationManager* m = SKALibMgr()) m->Shutdown();
    SKALIB_FreePatchLists_PerHoleData();
    for (SKAStreamIndex& i : s_skaStreamIndexTable) {
        if (i.records) gGolfAllocator.Free(i.records, 0);
        i = SKAStreamIndex{nullptr, 0};
    }
}

void SKALib_SetRestreaming(int32_t flag) { gsiReStreaming = flag; }

void SKALib_HandleGameEvents(int32_t player, int32_t event) {
    if (SKALibAnimationManager* m = SKALibMgr()) m->HandleGameEvents(player, event);
}

// Allocates the three stream buffers (once).
bool SKALIB_MakeStreamBuffers(SKALibAnimationManager* m) {
    // PatchAll asks for the buffers once per streamed gender, and the second request finds them in
    // place. One allocation of 3 * 153,600 = 460,800 bytes serves both genders.
    if (m->streamBuffers) return true;
    m->streamBuffers = static_cast<char*>(AllocClass1(3 * kSKAMaxClipSize, 64));
    m->buffersExist = m->streamBuffers != nullptr;
    if (!m->streamBuffers) Diag_Printf("SKALIB: no memory for the three clip stream buffers");
    return m->buffersExist;
}
