// The front-end viewer's clip banks, clip buffers and animation queue.
#include "createplayer/FEAnimManager.h"

#include <strings.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstring>

#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/SKALib.h"
#include "audio/GaudCycle.h"
#include "character/Character.h"
#include "character/CharacterTex.h"
#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FERender.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "shot/CustomSwingFE.h"

// Plays the front-end golfer's clips from a ring queue, reading them on demand from two bank
// files. FEAnimStreamer keeps a table of names, offsets and sizes per bank and loads one clip at a
// time into a buffer slot; FEAnimManager finds clips there first, then in the golfer's own
// library. Each Update lets RunHead move the head entry through its lead-in, main, lead-out and
// fade states, then lets KillPass free streamed clips that were named for release and have left
// the blenders. Bank headers must be loaded before a streamed name can be found, and buffers point
// into the bank tables, so buffers have to go before the tables do.
const char* const kFEMaleBankPath = "data/StmFiles/FEStMBnk.gcb";
const char* const kFEFemaleBankPath = "data/StmFiles/FFStMBnk.gcb";

namespace {

constexpr uint32_t kNameTableStart = 32;

// One set of flags serves every read here, so a second read must not start before the first has
// finished.
std::atomic<int32_t> sReadDone{0};
std::atomic<uint32_t> sReadBytes{0};
std::atomic<uint32_t> sReadFailed{0};

// Stores the done flag last: once the waiting loop sees it set, the byte count and failure flag
// are already valid.
void ReadCallback(uint32_t bytes, uint32_t failed) {
    sReadBytes.store(bytes);
    sReadFailed.store(failed);
    sReadDone.store(1);
}

// Reads `size` bytes at `offset` of the open file into `buffer`, waiting with the sound and the drive
// checks kept going. False when the read could not be queued, failed or came back short.
bool ReadAndWait(int32_t file, void* buffer, uint32_t size, uint32_t offset) {
    // The flags are cleared before queueing, since the callback may run before File_ReadAsync
    // returns and a later clear would lose its result.
    sReadDone.store(0);
    sReadBytes.store(0);
    sReadFailed.store(0);
    if (File_ReadAsync(file, buffer, size, offset, &ReadCallback) != 0) return false;
    while (!sReadDone.load()) {
        Gaud_Cycle();
        RepErr_ValidateDriveStatus();
        File_Update();
        if (!sReadDone.load()) OSYieldThread();
    }
    return sReadFailed.load() == 0 && sReadBytes.load() >= size;
}

// Chains the alignment tag to the memory class tag, so both reach the allocator in one argument.
// The caller owns the block and frees it through gGolfAllocator.
void* AllocBlock(uint32_t size, uint32_t alignment) {
    QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    QV::TagValuePair align(QV::kTagAlignment, int32_t(alignment), &cls);
    return gGolfAllocator.Alloc(size, align);
}

// Moves a pointer up to the next multiple of 16, at most 15 bytes on, which the 18 spare bytes of
// the callers' blocks cover. Free the original block, not the result.
char* Align16(void* p) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p);
    return reinterpret_cast<char*>((a + 15) & ~uintptr_t(15));
}

// Rounds up to a multiple of unit: 5 with unit 4 gives (5 + 3) / 4 * 4 = 8, while 8 stays 8.
uint32_t RoundUp(uint32_t v, uint32_t unit) { return (v + unit - 1) / unit * unit; }

// A name counts as empty when it is null, empty or begins with "0".
bool Blank(const char* name) { return !name || !name[0] || name[0] == '0'; }

// Ignores case and stops after 16 characters, so bank and kill-list names that fill their 16 bytes
// without a terminator can be compared directly.
bool SameName(const char* a, const char* b) { return strncasecmp(a, b, 16) == 0; }

void CopyName(char* out, const char* name, size_t size) {
    std::memset(out, 0, size);
    if (name) std::strncpy(out, name, size - 1);
}

}  // namespace

// ---- the streamer ------------------------------------------------------------------------------------

FEAnimStreamer::FEAnimStreamer() {
    std::memset(groups, 0, sizeof groups);
    std::memset(buffers, 0, sizeof buffers);
}

// Builds a group's clip table from the first kFEBankHeaderSize bytes of its bank. The path is kept
// because LoadSKA opens the file again for each clip. The count is set last, so a load that fails
// on the way does not change it.
void FEAnimStreamer::LoadStreamableFilesHeader(StreamGroupType group, const char* path) {
    if (!path || group < 0 || group > 1) return;
    StreamGroup& g = groups[group];
    std::memset(g.path, 0, sizeof g.path);
    std::strncpy(g.path, path, sizeof g.path - 1);
    const int32_t file = File_Open(path, 0);
    if (file < 0) return;
    if (File_GetLength(file) < uint32_t(kFEBankHeaderSize)) {
        File_Close(file);
        return;
    }
    void* block = AllocBlock(kFEBankHeaderSize + 18, 64);
    if (!block) {
        File_Close(file);
        return;
    }
    char* header = Align16(block);
    const bool read = ReadAndWait(file, header, kFEBankHeaderSize, 0);
    const uint32_t fileSize = File_GetLength(file);
    File_Close(file);
    if (!read) {
        Diag_Printf("fe bank %s: the header could not be read", path);
        gGolfAllocator.Free(block, 0);
        return;
    }
    // The clip count sits at byte 8, little-endian. With 5 clips there are 6 offsets, padded to m
    // = (5 + 1 + 3) / 4 * 4 = 8 words, so the names begin at 32 + 4 * 8 = 64. The 64-bit sums keep
    // a huge count from wrapping past the size check.
    const uint32_t n = LoadLittle<uint32_t>(reinterpret_cast<const uint8_t*>(header) + 8);
    // The table (N + 1 offsets padded to M words, then N names) must lie inside the header block.
    const uint64_t m = (uint64_t(n) + 1 + 3) / 4 * 4;
    const uint64_t names = kNameTableStart + 4 * m;
    if (names + 16 * uint64_t(n) > uint64_t(kFEBankHeaderSize)) {
        Diag_Printf("fe bank %s: %u clips do not fit the header", path, n);
        gGolfAllocator.Free(block, 0);
        return;
    }
    const auto* offsets = reinterpret_cast<const uint8_t*>(header) + kNameTableStart;
    // Clip sizes are differences between neighbouring offsets, so a decreasing pair would wrap to
    // a huge unsigned size; the whole bank is refused instead. Equal offsets pass and give an
    // empty clip.
    for (uint32_t i = 0; i < n; ++i) {
        if (LoadLittle<uint32_t>(offsets + 4 * (i + 1)) < LoadLittle<uint32_t>(offsets + 4 * i)) {
            Diag_Printf("fe bank %s: the offset of clip %u decreases", path, i + 1);
            gGolfAllocator.Free(block, 0);
            return;
        }
    }
    if (n > 0) {
        g.entries = static_cast<SkaEntry*>(AllocBlock(uint32_t(sizeof(SkaEntry) * n), 16));
        if (!g.entries) {
            gGolfAllocator.Free(block, 0);
            return;
        }
    }
    for (uint32_t i = 0; i < n; ++i) {
        SkaEntry& e = g.entries[i];
        std::memcpy(e.name, header + names + 16 * i, 16);
        // Offsets count from the start of the name table, not from the start of the file. The sum
        // is 64-bit; one that does not fit 32 bits is capped, and the check below then sets its
        // size to 0 because it lies past any 32-bit file length.
        const uint64_t start = names + LoadLittle<uint32_t>(offsets + 4 * i);
        const uint32_t size = LoadLittle<uint32_t>(offsets + 4 * (i + 1)) - LoadLittle<uint32_t>(offsets + 4 * i);
        e.offset = start > 0xFFFFFFFFull ? 0xFFFFFFFFu : uint32_t(start);
        e.size = size;
        // A clip whose bytes pass the file's end is dropped (it keeps its name but streams nothing).
        if (start + size > fileSize) {
            Diag_Printf("fe bank %s: clip %u passes the end of the file", path, i);
            e.size = 0;
        }
    }
    g.count = int32_t(n);
    gGolfAllocator.Free(block, 0);
}

// Claims the first slot whose entry is null, the mark of a free slot. The entry is set only after
// the allocation succeeds, so a failure leaves the slot free. Returns null for a size of 0 or
// less, or when all slots are taken; nothing is evicted to make room.
char* FEAnimStreamer::GetFreeBuffer(int32_t size, SkaEntry* entry) {
    if (size <= 0) return nullptr;
    for (ClipBuffer& b : buffers) {
        if (b.entry) continue;
        b.data = static_cast<char*>(AllocBlock(uint32_t(size), 16));
        if (!b.data) return nullptr;
        b.size = uint32_t(size);
        b.clip = nullptr;
        b.entry = entry;
        return b.data;
    }
    return nullptr;
}

// Reads one clip from disc, blocking until it is in, and copies it from a temporary window into a
// buffer slot of its own. It does not look for a copy already loaded; FindClip does that first.
// Null means a bad index, an empty clip, or a failed open, read, allocation or parse.
TSkeletonAnimation* FEAnimStreamer::LoadSKA(StreamGroupType group, int32_t index) {
    if (group < 0 || group > 1) return nullptr;
    StreamGroup& g = groups[group];
    if (index < 0 || index >= g.count || !g.entries) return nullptr;
    SkaEntry* e = &g.entries[index];
    if (e->size == 0) return nullptr;
    const int32_t file = File_Open(g.path, 0);
    if (file < 0) return nullptr;
    // Reads start on a unit boundary, so the window may need one unit more than the rounded size.
    // If the unit were 2048, a clip at 3000 of 2000 bytes would start at 2048 with length 2048,
    // ending at 4096; the clip ends at 5000, so the length grows to 4096.
    const uint32_t start = e->offset / kFEBankReadUnit * kFEBankReadUnit;
    uint32_t length = RoundUp(e->size, kFEBankReadUnit);
    if (uint64_t(start) + length < uint64_t(e->offset) + e->size) length += kFEBankReadUnit;
    void* window = AllocBlock(length + 18, 64);
    if (!window) {
        File_Close(file);
        return nullptr;
    }
    char* bytes = Align16(window);
    // The window may pass the file's end; only the clip's own bytes must have come in.
    const uint32_t fileSize = File_GetLength(file);
    const uint32_t want = std::min<uint32_t>(length, fileSize > start ? fileSize - start : 0);
    const bool read = want > 0 && ReadAndWait(file, bytes, want, start);
    File_Close(file);
    if (!read) {
        gGolfAllocator.Free(window, 0);
        return nullptr;
    }
    char* data = GetFreeBuffer(int32_t(e->size), e);
    if (!data) {
        gGolfAllocator.Free(window, 0);
        return nullptr;
    }
    // The clip begins offset - start bytes into the window, because start was rounded down.
    std::memcpy(data, bytes + (e->offset - start), e->size);
    gGolfAllocator.Free(window, 0);
    ClipBuffer* b = FindBuffer(e->name);
    int32_t imageSize = 0;
    TSkeletonAnimation* clip = SKA_LoadFromMem(data, e->size, &imageSize, 0x10);
    if (!clip) {
        // Gives the slot back when the bytes do not parse, so that a later request can try the
        // clip again.
        FreeBuffer(b);
        return nullptr;
    }
    if (b) b->clip = clip;
    return clip;
}

int32_t FEAnimStreamer::FindEntry(StreamGroupType group, const char* name) const {
    if (!name || group < 0 || group > 1) return -1;
    const StreamGroup& g = groups[group];
    for (int32_t i = 0; i < g.count && g.entries; ++i)
        if (SameName(g.entries[i].name, name)) return i;
    return -1;
}

// Finds an occupied slot by its entry's name. The name is read through a pointer into the group's
// table, so that table must still exist.
FEAnimStreamer::ClipBuffer* FEAnimStreamer::FindBuffer(const char* name) {
    if (!name) return nullptr;
    for (ClipBuffer& b : buffers)
        if (b.entry && SameName(b.entry->name, name)) return &b;
    return nullptr;
}

// Frees the clip's bytes and marks the slot free by clearing its entry. Blenders may still refer
// to the clip, so callers must have those references released first.
void FEAnimStreamer::FreeBuffer(ClipBuffer* b) {
    if (!b) return;
    if (b->data) gGolfAllocator.Free(b->data, 0);
    b->data = nullptr;
    b->clip = nullptr;
    b->entry = nullptr;
    b->size = 0;
}

void FEAnimStreamer::FreeAllBuffers() {
    for (ClipBuffer& b : buffers) {
        // A clip some golfer still blends is let go of there first.
        if (b.clip && FE_gCharRenderMgr && FE_gCharRenderMgr->slot.character)
            FE_gCharRenderMgr->slot.character->ReleaseReferencesTo(b.clip);
        FreeBuffer(&b);
    }
}

// Frees both clip tables. Occupied buffers hold pointers into them, so call FreeAllBuffers first.
void FEAnimStreamer::FreeGroups() {
    for (StreamGroup& g : groups) {
        if (g.entries) gGolfAllocator.Free(g.entries, 0);
        g.entries = nullptr;
        g.count = 0;
    }
}

// ---- the manager -------------------------------------------------------------------------------------

FEAnimManager::FEAnimManager() : golfer(nullptr), head(0), count(0), playing(nullptr) {
    std::memset(queue, 0, sizeof queue);
    std::memset(streamedInUse, 0, sizeof streamedInUse);
    std::memset(killList, 0, sizeof killList);
}

// The entry behind the head, or null when there is none or it is not in the queued state. The
// index wraps round the ring.
FEAnimManager::Entry* FEAnimManager::Next() {
    if (count < 2) return nullptr;
    Entry* e = &queue[(head + 1) % kFEQueueEntries];
    return e->state == kQueued ? e : nullptr;
}

// Empties the queue without stopping the clip on the golfer. The kill list and streamedInUse stay,
// so streamed clips can still be released afterwards.
void FEAnimManager::ClearQueue() {
    std::memset(queue, 0, sizeof queue);
    head = 0;
    count = 0;
    playing = nullptr;
}

// Appends an entry; one with neither a name nor a camera is ignored. Its transition and replace
// flag also steer how RunHead ends the entry before it.
void FEAnimManager::QueueAnimation(const char* name, const char* camera, WhenToPlay when, TransitionType transition,
                                   unsigned char idleAfter, unsigned char turnable, RepeatMode repeat) {
    if (Blank(name) && Blank(camera)) return;
    if (when == kNow || when == kNowToo) {
        // A "now" request keeps a head that has already started, so RunHead can cut or fade out of
        // it, and drops everything waiting behind. With head 2 and count 3, the next two slots are
        // cleared, count becomes 1 and the new entry lands just behind the head. A head not yet
        // started is dropped too.
        if (count > 0 && queue[head].state > kQueued) {
            for (int32_t i = 1; i < count; ++i) std::memset(&queue[(head + i) % kFEQueueEntries], 0, sizeof(Entry));
            count = 1;
        } else {
            ClearQueue();
        }
    }
    if (count >= kFEQueueEntries) {
        Diag_Printf("fe anim: the queue is full; \"%.16s\" is not queued", name ? name : "");
        return;
    }
    Entry& e = queue[(head + count) % kFEQueueEntries];
    std::memset(&e, 0, sizeof e);
    // A name that fills the field gets no terminator, so it has to be read with a length limit, as
    // PlayAnimation does with %.16s. The camera name keeps its last byte zero.
    if (name) std::strncpy(e.name, name, sizeof e.name);
    if (camera) std::strncpy(e.camera, camera, sizeof e.camera - 1);
    e.state = kQueued;
    e.transition = transition;
    e.replace = when == kNow || when == kNowToo;
    e.repeat = repeat;
    e.idleAfter = idleAfter;
    e.turnable = turnable;
    // The limit belongs to the waiting entry but counts plays of the one before it. With 3, a head
    // without lead-ins whose playCount is 0 is replayed at counts 0 and 1 and gives way at 2:
    // three plays in all.
    e.playLimit = when == kRepeatedly ? 3 : 0;
    ++count;
}

float FEAnimManager::TimeLeft() const { return golfer ? golfer->bodyTime.end - golfer->bodyTime.current : 0.0f; }
float FEAnimManager::ClipTime() const { return golfer ? golfer->bodyTime.current : 0.0f; }

// Changes the head entry's state. kEmpty pops it: the slot is zeroed and head moves on, so a
// reference taken to the old head must not be used afterwards.
void FEAnimManager::SetCurrentAnimState(AnimState s) {
    if (count == 0) return;
    Entry& e = queue[head];
    if (s == kEmpty) {
        std::memset(&e, 0, sizeof e);
        --count;
        head = (head + 1) % kFEQueueEntries;
        return;
    }
    e.state = s;
    if (s == kFadingIn) {
        // The golfer stays unseen until the clip reaches 0.2, then fades in over half the time
        // left, at most 0.5. With 3.0 left the fade runs from 0.2 to 0.7; with 0.6 left it lasts
        // 0.3.
        e.fadeStart = 0.2f;
        e.fadeLength = std::min(0.5f * TimeLeft(), 0.5f);
    } else if (s == kFadingOut) {
        e.fadeStart = ClipTime();
        e.fadeLength = std::min(0.5f * TimeLeft(), 0.5f);
    }
}

// Marks a streamed clip for release; KillPass frees it once no blender uses it. A name already
// listed is not added twice, and when no slot is blank the name is not recorded.
void FEAnimManager::AddToKillList(const char* name) {
    if (!name || !name[0]) return;
    for (const char* k : killList)
        if (!Blank(k) && SameName(k, name)) return;
    for (char* k : killList) {
        if (Blank(k)) {
            CopyName(k, name, 16);
            // Writes the name again with all 16 bytes, as CopyName keeps only 15 characters. A
            // full-length name is then unterminated, hence the 16-byte limits wherever the list is
            // read.
            std::strncpy(k, name, 16);
            return;
        }
    }
}

// Searches the two banks in order, then the golfer's library. A bank match sets streamed even if
// the load then fails, and the library is not tried in that case.
TSkeletonAnimation* FEAnimManager::FindClip(const char* name, bool* streamed) {
    *streamed = false;
    if (!name) return nullptr;
    for (int32_t g = 0; g < 2; ++g) {
        const auto group = FEAnimStreamer::StreamGroupType(g);
        const int32_t index = streamer.FindEntry(group, name);
        if (index < 0) continue;
        *streamed = true;
        // Wanted again, so it leaves the kill list; otherwise the KillPass at the end of this
        // Update could free it before a blender takes it.
        for (char* k : killList)
            if (!Blank(k) && SameName(k, name)) std::memset(k, 0, 16);
        if (FEAnimStreamer::ClipBuffer* b = streamer.FindBuffer(name)) return b->clip;
        return streamer.LoadSKA(group, index);
    }
    if (!golfer || !golfer->animLibrary) return nullptr;
    char cut[33] = {};
    std::strncpy(cut, name, 32);
    return static_cast<TSKALibrary*>(golfer->animLibrary)->FindAnimation(cut);
}

// Adds "_i" for a lead-in or "_o" for a lead-out, finds the clip and starts it with its camera. A
// missing clip is still passed on as null, and the result of that call decides success.
bool FEAnimManager::PlayAnimation(const char* name, const char* camera, unsigned char w, TransAnimType kind) {
    char full[33] = {};
    std::snprintf(full, sizeof full, "%.16s%s", name ? name : "", kind == kClipLeadIn ? "_i" : kind == kClipLeadOut ? "_o" : "");
    bool streamed = false;
    TSkeletonAnimation* clip = FindClip(full, &streamed);
    const bool started = sFE_PlayAnimAndCamera(clip, camera && camera[0] ? camera : nullptr, w);
    // When a different streamed clip starts, the previous one goes on the kill list rather than
    // being freed at once, since a blender may still be mixing it out.
    if (started && streamed && !SameName(full, streamedInUse)) {
        if (!Blank(streamedInUse)) AddToKillList(streamedInUse);
        // The name fills the 16-byte field, unterminated when it is 16 characters long.
        std::memset(streamedInUse, 0, sizeof streamedInUse);
        std::memcpy(streamedInUse, full, strnlen(full, sizeof streamedInUse));
    }
    // In display mode 0, a clip whose name hashes to one of the six club bone names also selects
    // that club.
    if (clip && golfer && FE_gCharRenderMgr && FE_gCharRenderMgr->displayMode == 0) {
        HashString clipName;
        clipName.Set(clip->name, 16);
        for (int32_t i = 0; i < 6; ++i)
            if (clipName.IsEquals(gClubBoneNameIDs[i])) Character_SelectClub(golfer, i);
    }
    if (started) playing = clip;
    return started;
}

// Finds or loads a clip without playing it. A talk clip fetched this way must be in a blender
// before the next KillPass, which otherwise names and frees it.
TSkeletonAnimation* FEAnimManager::GrabAnimation(const char* name) {
    bool streamed = false;
    return FindClip(name, &streamed);
}

namespace {

// The fades in this file treat 0.5, not 1, as fully visible.
void SetAlpha(float a) {
    if (FE_gCharRenderMgr) FE_gCharRenderMgr->golferAlpha = a;
}

// The viewer's texture swap and turn reset at the start of a fade-in.
void FadeInChores(TCharacter* golfer) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    if (!m) return;
    if (m->textureSwapState == 2 && !m->showFade) {
        Character_ExecuteTextureSwapFE(golfer);
        m->appearanceChanged = 0;
    }
    m->currentTurn = m->targetTurn = 0.0f;
    Character_SetOrientation(golfer, 0.0f);
    m->turning = 0;
}

}  // namespace

// Steps the head entry's state machine. A "continue" acts on the new state or the new head in the
// same call, with next and the time left read afresh; a "return" waits for the next Update. The
// guard caps this at 16 steps per call. Expects a golfer.
void FEAnimManager::RunHead() {
    for (int32_t guard = 0; guard < 16 && count > 0; ++guard) {
        Entry& e = queue[head];
        Entry* next = Next();
        const float left = TimeLeft();
        const int32_t switchStep = FE_gCharRenderMgr ? FE_gCharRenderMgr->switchStep : 0;
        const bool nextFades = next && (next->transition == kFade || next->transition == kFadeLeadIn);
        // Tests a range of the enumeration, so the order of the TransitionType values matters.
        const bool leadIns = e.transition >= kLeadIn && e.transition <= kFadeLeadIn;
        switch (e.state) {
            case kQueued: {
                const unsigned char w = e.transition == kCutSoft || e.transition == kLeadInSoft;
                if (e.transition == kFade || e.transition == kFadeLeadIn) {
                    SetCurrentAnimState(kWaitFadeIn);
                    continue;
                }
                if (e.transition == kLeadIn || e.transition == kLeadInSoft) {
                    e.leadInRepeats = 0;
                    // If the lead-in cannot play, the entry moves straight to kLeadInDone and the
                    // next call tries its main clip.
                    SetCurrentAnimState(PlayAnimation(e.name, e.camera, w, kClipLeadIn) ? kPlayingLeadIn : kLeadInDone);
                } else {
                    SetCurrentAnimState(PlayAnimation(e.name, e.camera, w, kClipMain) ? kPlayingMain : kEmpty);
                }
                return;
            }
            case kPlayingLeadIn:
                FE_bUseOffscreenBuffer = 0;
                SetAlpha(0.5f);
                // Clips are handed over in their last 0.5, before they run out, so the blender
                // still has motion to mix from.
                if (left < 0.5f) {
                    SetCurrentAnimState(kLeadInDone);
                    continue;
                }
                // A waiting entry that fades cuts the lead-in short, and this entry's main clip is
                // then not played.
                if (nextFades) SetCurrentAnimState(kFadingOut);
                return;
            case kWaitFadeIn: {
                FE_bUseOffscreenBuffer = 1;
                // Stays in this state while textureSwapState is 1, so the golfer does not fade in
                // until that state has passed.
                if (FE_gCharRenderMgr && FE_gCharRenderMgr->textureSwapState == 1) return;
                bool started = PlayAnimation(e.name, e.camera, e.transition == kCutSoft,
                                             e.transition == kFadeLeadIn ? kClipLeadIn : kClipMain);
                if (!started) {
                    // The golfer has faded out for this entry: dropping it would leave the golfer unseen
                    // until something else is queued, so it fades back in on its idle instead.
                    const char* idle = FE_CrapGetIdleSKA(8);
                    // Trying the idle makes no sense when it is the very clip that just failed.
                    if (idle && idle[0] && strncasecmp(idle, e.name, sizeof e.name) != 0) {
                        Diag_Printf("fe golfer: the clip %.16s cannot be played; the golfer fades in on %.16s", e.name,
                                    idle);
                        std::memset(e.name, 0, sizeof e.name);
                        std::memcpy(e.name, idle, strnlen(idle, sizeof e.name));
                        // The idle is played as a main clip, so the transition becomes kFade; with
                        // kFadeLeadIn the end of the fade would move on to kPlayingLeadIn.
                        e.transition = kFade;
                        e.idleAfter = 1;
                        started = PlayAnimation(e.name, e.camera, 0, kClipMain);
                    }
                }
                if (!started) {
                    SetCurrentAnimState(kEmpty);
                    return;
                }
                // The state is set after the clip has started because the fade length is taken
                // from the golfer's clock at this moment.
                SetCurrentAnimState(kFadingIn);
                SetAlpha(0.0f);
                FadeInChores(golfer);
                sFE_PreFadeinHandleTempStates();
                return;
            }
            case kFadingIn: {
                FE_bUseOffscreenBuffer = 1;
                FadeInChores(golfer);
                const float t = ClipTime() - e.fadeStart;
                // A clip that holds its last frame before the fade's end ends the fade there: its time no
                // longer moves, and the golfer would stay half seen.
                if (t >= e.fadeLength || (t >= 0.0f && TimeLeft() <= 0.0f)) {
                    SetAlpha(0.5f);
                    SetCurrentAnimState(e.transition == kFadeLeadIn ? kPlayingLeadIn : kPlayingMain);
                } else if (t >= 0.0f) {
                    // With a fade starting at 0.2 and lasting 0.5, clip time 0.45 gives t = 0.25
                    // and an alpha of 0.5 * 0.5 = 0.25.
                    SetAlpha(0.5f * std::clamp(t / e.fadeLength, 0.0f, 1.0f));
                }
                return;
            }
            case kLeadInDone:
                FE_bUseOffscreenBuffer = 0;
                SetAlpha(0.5f);
                // If the main clip fails, the entry goes to kPlayingLeadOut without a new clip and
                // is popped there once less than 0.5 remains.
                SetCurrentAnimState(PlayAnimation(e.name, e.camera, 1, kClipMain) ? kPlayingMain : kPlayingLeadOut);
                return;
            case kPlayingMain: {
                FE_bUseOffscreenBuffer = 0;
                SetAlpha(0.5f);
                if (next) {
                    // What to do with the head while another entry waits: 0 fades it out, 1 drops
                    // it so the next starts in this same call, 2 plays its lead-out, 3 plays its
                    // main clip again, 4 lets it run on.
                    int32_t d = 4;
                    if (!next->replace) {
                        if (e.playCount < next->playLimit - 1 && !leadIns) {
                            if (left < 0.5f) {
                                d = 3;
                                ++e.playCount;
                            }
                        } else if (left < 0.5f && (nextFades || switchStep == 2)) {
                            d = 0;
                        } else if (left < 0.5f) {
                            ++e.playCount;
                            if (leadIns) {
                                if (e.leadInRepeats < 1) d = 2;
                                else {
                                    d = 3;
                                    --e.leadInRepeats;
                                }
                            } else {
                                d = 1;
                            }
                        }
                    } else {
                        // A replacing entry does not wait for the clip's end unless the head has
                        // lead-ins, which must reach the last 0.5 to play their lead-out. A plain
                        // head is cut at once with 0.5 or more left; nearer its end it is
                        // restarted and the cut comes on a later call.
                        if (nextFades || switchStep == 2) d = 0;
                        else if (leadIns) d = left < 0.5f ? 2 : 4;
                        else d = left >= 0.5f ? 1 : 3;
                    }
                    if (d == 1) {
                        SetCurrentAnimState(kEmpty);
                        continue;
                    }
                    if (d == 3) PlayAnimation(e.name, e.camera, e.repeat == kLoop, kClipMain);
                    if (d == 0) SetCurrentAnimState(kFadingOut);
                    if (d == 2) {
                        // Without a playable lead-out the entry is popped at once and the next one
                        // starts in the same call.
                        if (PlayAnimation(e.name, e.camera, 1, kClipLeadOut)) {
                            SetCurrentAnimState(kPlayingLeadOut);
                        } else {
                            SetCurrentAnimState(kEmpty);
                            continue;
                        }
                    }
                    return;
                }
                // With nothing waiting, kOnceFadeOut fades away near the end, kOnceHold is left to
                // run out on its own, and the other modes start the clip again.
                if (e.repeat == kOnceFadeOut) {
                    if (left < 0.5f) SetCurrentAnimState(kFadingOut);
                } else if (left < 0.5f) {
                    ++e.playCount;
                    if (e.repeat != kOnceHold) PlayAnimation(e.name, e.camera, e.repeat == kLoop, kClipMain);
                }
                return;
            }
            case kFadingOut: {
                FE_bUseOffscreenBuffer = 1;
                const float r = e.fadeStart + e.fadeLength - ClipTime();
                // Popped slightly before zero, or at once when the golfer is not displayed. A fade
                // begun at 4.0 with 0.4 left lasts 0.2 and ends the entry at 4.15.
                if (!displayFEGolfer || r <= 0.05f) {
                    SetCurrentAnimState(kEmpty);
                    continue;
                }
                SetAlpha(0.5f * std::clamp(e.fadeLength > 0.0f ? r / e.fadeLength : 0.0f, 0.0f, 1.0f));
                return;
            }
            case kPlayingLeadOut:
                FE_bUseOffscreenBuffer = 0;
                SetAlpha(0.5f);
                if (left < 0.5f) {
                    SetCurrentAnimState(kEmpty);
                    continue;
                }
                if (nextFades) SetCurrentAnimState(kFadingOut);
                return;
            default:
                return;
        }
    }
}

// Frees streamed clips in two steps: idle talk clips are added to the kill list, then listed clips
// that no blender uses are released. A clip still in use keeps its place and is looked at again on
// the next pass.
void FEAnimManager::KillPass() {
    // a. Talk clips no longer in the lip-sync blender go on the list.
    for (FEAnimStreamer::ClipBuffer& b : streamer.buffers) {
        if (!b.clip || !b.entry || Blank(b.entry->name)) continue;
        if (!SKA_IsTalkyAnim(b.clip)) continue;
        if (golfer && golfer->talkyBlender.IsSKAInBlender(b.clip)) continue;
        // Copies the name into 17 bytes because the 16-byte field may have no terminator.
        char name[17] = {};
        std::memcpy(name, b.entry->name, 16);
        AddToKillList(name);
    }
    // b. Named clips no blender uses are freed. Only a buffer's clip is looked at: a name that no buffer
    // holds has nothing to free and leaves the list (it is never read back in from disc just to go).
    for (char* k : killList) {
        if (Blank(k)) continue;
        char name[17] = {};
        std::memcpy(name, k, 16);
        FEAnimStreamer::ClipBuffer* b = streamer.FindBuffer(name);
        if (!b || !b->clip) {
            if (b) streamer.FreeBuffer(b);
            std::memset(k, 0, 16);
            continue;
        }
        // A clip can be held as body motion, through its morph part, or in the lip-sync blender;
        // all three must be clear before its bytes go. Without a golfer nothing counts as in use.
        const bool used = golfer && (golfer->bodyBlender.IsSKAInBlender(b->clip) ||
                                     (b->clip->morph && golfer->bodyBlender.IsMTAInBlender(b->clip->morph.get())) ||
                                     golfer->talkyBlender.IsSKAInBlender(b->clip));
        if (used) continue;
        // The playing pointer and the golfer's references are dropped before the buffer is freed,
        // so neither is left pointing at released memory.
        if (playing == b->clip) playing = nullptr;
        if (golfer) golfer->ReleaseReferencesTo(b->clip);
        streamer.FreeBuffer(b);
        std::memset(k, 0, 16);
    }
}

void FEAnimManager::Update() {
    // Outside CrAS the golfer starts each update invisible and RunHead raises the alpha again, so
    // an empty queue leaves it unseen.
    if (!CrAS_FE_InCrAS()) SetAlpha(0.0f);
    if (golfer && count > 0 && queue[head].state != kEmpty) RunHead();
    // Runs after the queue, so a clip wanted in this update has already left the kill list, and
    // runs even with an empty queue so that old clips are still freed.
    KillPass();
}
