/*
 * Queues and runs requests that preload movies from a stream by slot, load them into clips, unload
 * them and release them. Load and unload calls act at once where the movie is ready; the rest
 * becomes a ZifStreamAction that Update runs from a cursor, keeping a request that must wait.
 * Starting a slot turns its preload items into block ranges through the table of contents;
 * NextBlock reads these in runs, and arrivals are matched by position and by name. mTargets
 * records which movie belongs in which clip path. Its entries are emptied in place and compacted
 * later, so indexes survive nested unloads.
 */
#include "uiruntime/ZifStreamSupport.h"

#include <cstdio>
#include <cstring>
#include <new>

#include "core/GolfAllocator.h"
#include "core/Timer.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifActionInterpreter.h"
#include "uiruntime/ZifAnimationPoolData.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifValue.h"

namespace {

// The request being run: a notifier or script call made while it runs cannot remove it from the queue.
ZifStreamAction* sRunning = nullptr;

// Copies at most size - 1 characters and terminates.
void CopyBounded(char* destination, const char* source, size_t size) {
    // The rest of the field is zeroed, which also terminates it, so size must be at least 1. With
    // size 4, "abcdef" is stored as "abc" and one zero; a null source gives an empty string.
    size_t n = 0;
    if (source != nullptr)
        while (n + 1 < size && source[n] != 0) {
            destination[n] = source[n];
            ++n;
        }
    std::memset(destination + n, 0, size - n);
}

// Changes the caller's own buffer, so names handed to the public calls that use it must be
// writable. Only A to Z are folded.
void LowerInPlace(char* name) {
    if (name == nullptr) return;
    for (char* c = name; *c != 0; ++c)
        if (*c >= 'A' && *c <= 'Z') *c = static_cast<char>(*c - 'A' + 'a');
}

// An empty name matches nothing, not even another empty one, so freed items, emptied entries and
// nameless requests are never found by name.
bool SameName(const char* a, const char* b) {
    return a != nullptr && b != nullptr && a[0] != 0 && Zif_stricmp(a, b) == 0;
}

// A target path longer than its field would be cut into another clip's path: refused.
bool TargetFits(const char* target, const char* operation) {
    if (target != nullptr && std::strlen(target) > 63) {
        Diag_Printf("ZifStreamSupport: %s: target path \"%.63s...\" is longer than 63 characters; refused",
                    operation, target);
        return false;
    }
    return true;
}

// Gives null both when there is no registry and when the name is unknown, so callers need a single
// test.
ZifInfo_t* RegistryEntry(const char* name) {
    ZifAnimations* registry = ZifAnimations::GetZifAnimationsManager();
    if (registry == nullptr) return nullptr;
    const int32_t index = registry->GetAnimationIndex(name);
    return index < 0 ? nullptr : registry->GetZifInfo(index);
}

int32_t RegistryState(const char* name) {
    const ZifInfo_t* info = RegistryEntry(name);
    return info == nullptr ? -1 : info->state;
}

// True when `inner` lies inside `outer`: longer, starting with it and going on with "." or "/".
bool IsNested(const char* inner, const char* outer) {
    // The separator test keeps siblings apart: "/a/b" lies inside "/a", but "/ab" does not, and a
    // path is not inside itself. An empty outer path contains nothing.
    const size_t n = std::strlen(outer);
    if (n == 0 || std::strlen(inner) <= n || std::strncmp(inner, outer, n) != 0) return false;
    return inner[n] == '.' || inner[n] == '/';
}

// Leaves the entry in the array so that indexes held by callers further up stay valid.
// RemoveDeadEntries drops it later, because both strings are empty.
void EmptyEntry(LoadMovieNames& entry) {
    entry.name[0] = 0;
    entry.target[0] = 0;
}

}  // namespace

// ---- Notifier -------------------------------------------------------------------------------------------

void ZifLoadNotifier::Clear() {
    std::memset(this, 0, sizeof *this);
}

void ZifLoadNotifier::SetScript(const char* path) {
    Clear();
    scriptFlag = 1;
    CopyBounded(function, path, sizeof function);
}

void ZifLoadNotifier::SetScriptWithText(const char* path, const char* text) {
    Clear();
    scriptFlag = 2;
    // The one buffer holds two strings: the path before kZifNotifierTextAt and the text from there
    // on, cut to 63 characters. Call relies on the same split.
    CopyBounded(function, path != nullptr ? path : "", kZifNotifierTextAt);
    CopyBounded(function + kZifNotifierTextAt, text != nullptr ? text : "", 64);
}

void ZifLoadNotifier::SetHost(ZifLoadNotifierFunction f, void* c) {
    Clear();
    const uintptr_t at = reinterpret_cast<uintptr_t>(f);
    // The function is kept in 32 bits, so an address above 0xFFFFFFFF is reported before the cast
    // below would cut it.
    if (at > 0xFFFFFFFFu) ptr32_detail::AddressTooHigh("ZifLoadNotifier host function", at);
    hostFunction = static_cast<uint32_t>(at);
    context = c;
}

// A script with stored text gets that text alone, and a and b are ignored. A plain script gets as
// many arguments as are present, but b counts only when a is given. With no script flag the host
// function is tried.
void ZifLoadNotifier::Call(const char* a, const char* b) const {
    if (scriptFlag == 2) {
        // One byte longer than the stored part, so that a path filling it completely is still
        // copied whole, terminated, and does not run on into the text.
        char path[kZifNotifierTextAt + 1];
        char text[65];
        CopyBounded(path, function, sizeof path);
        CopyBounded(text, function + kZifNotifierTextAt, sizeof text);
        ZifCallFunction(path, nullptr, nullptr, 1, text);
        return;
    }
    if (scriptFlag != 0) {
        char path[sizeof function + 1];
        CopyBounded(path, function, sizeof path);
        if (a != nullptr && b != nullptr)
            ZifCallFunction(path, nullptr, nullptr, 2, a, b);
        else if (a != nullptr)
            ZifCallFunction(path, nullptr, nullptr, 1, a);
        else
            ZifCallFunction(path, nullptr, nullptr, 0);
        return;
    }
    // A host function is called only with a non-null context; with a null one the notification is
    // silently dropped.
    if (hostFunction != 0 && context) {
        auto f = reinterpret_cast<ZifLoadNotifierFunction>(static_cast<uintptr_t>(hostFunction));
        f(context.get(), a, b);
    }
}

// ---- Life ------------------------------------------------------------------------------------------------

ZifStreamSupport* ZifStreamSupport::Create() {
    // The object lives in host memory, so it has to go back through Destroy, which frees it with
    // the same size.
    void* memory = ZifHostAlloc(sizeof(ZifStreamSupport));
    if (memory == nullptr) return nullptr;
    auto* s = new (memory) ZifStreamSupport();
    s->mTargets.init();
    s->mItems.init();
    s->mRanges.init();
    s->mFirst = nullptr;
    s->mCurrent = nullptr;
    s->mCompact = 0;
    s->mReleasePhase = 0;
    s->mReleaseDelay = 0;
    s->mReleaseManager.mStreams.init();
    s->mToc.Set(nullptr, 0);
    // -1 means no range, and for mStreamFile no open file. Zero cannot serve, since a file handle
    // of 0 is accepted as valid.
    s->mRangeFirst = -1;
    s->mRangeLast = -1;
    s->mPreloading = 0;
    s->mStreamOpen = 0;
    s->mStreamFile = -1;
    s->mPreloadList = 0;
    s->mPreloadStart = 0;
    s->mCancel = 0;
    s->mRunReads = 0;
    s->mRunFirstPosition = 0;
    return s;
}

// The object itself is freed last, because the records, queue and arrays are reached through it.
// Requests still queued are dropped without calling their notifiers.
void ZifStreamSupport::Destroy(ZifStreamSupport* support) {
    if (support == nullptr) return;
    // Every kept stream record goes, whatever its container's registry answers.
    auto& streams = support->mReleaseManager.mStreams;
    for (int32_t i = 0; i < streams.count; ++i) {
        TStreamData* record = streams[i].get();
        ZifFreeResource(record);
        gGolfAllocator.Free(record, 0);
    }
    streams.release();
    support->PurgeQueue();
    support->mTargets.release();
    support->mItems.release();
    support->mRanges.release();
    ZifHostFreeSize(support, sizeof(ZifStreamSupport));
}

void ZifStreamSupport::SetTableOfContents(const uint8_t* text, uint32_t bytes) {
    mToc.Set(text, bytes);
}

// ---- Queue -----------------------------------------------------------------------------------------------

ZifStreamAction* ZifStreamSupport::NewAction(int32_t kind, const char* name, const char* target,
                                             const ZifLoadNotifier* notifier, int32_t list) {
    // Strings and notifier are copied into the request, so the caller's buffers may go away before
    // it runs. Null strings become empty ones. The queue owns the result once it is linked, and
    // Unlink frees it; on failure the null result is ignored by Enqueue.
    void* memory = ZifHostAlloc(sizeof(ZifStreamAction));
    if (memory == nullptr) {
        Diag_Printf("ZifStreamSupport: no runtime memory for a request of kind %d; dropped", kind);
        return nullptr;
    }
    auto* a = new (memory) ZifStreamAction();
    std::memset(static_cast<void*>(a), 0, sizeof *a);
    a->kind = kind;
    CopyBounded(a->name, name, sizeof a->name);
    CopyBounded(a->target, target, sizeof a->target);
    if (notifier != nullptr) a->notifier = *notifier;
    a->list = list;
    return a;
}

ZifStreamAction* ZifStreamSupport::Last() const {
    ZifStreamAction* a = mFirst.get();
    while (a != nullptr && a->next.get() != nullptr) a = a->next.get();
    return a;
}

// A null `before` appends at the end. The list is not circular, so the head moves whenever the new
// request gets no predecessor.
void ZifStreamSupport::InsertBefore(ZifStreamAction* action, ZifStreamAction* before) {
    if (before == nullptr) {
        ZifStreamAction* last = Last();
        action->prev = last;
        action->next = nullptr;
        if (last != nullptr)
            last->next = action;
        else
            mFirst = action;
        return;
    }
    ZifStreamAction* prev = before->prev.get();
    action->prev = prev;
    action->next = before;
    before->prev = action;
    if (prev != nullptr)
        prev->next = action;
    else
        mFirst = action;
}

// Placing a request just before the cursor makes it the last to run, since the cursor wraps from
// the end to the head. With A (current) and B queued, adding C gives C, A, B, which run as A, B,
// C. Without a cursor it is appended.
void ZifStreamSupport::Enqueue(ZifStreamAction* action) {
    if (action != nullptr) InsertBefore(action, mCurrent.get());
}

// Also frees the request, so the caller must not touch it afterwards and must fetch its successor
// first. A cursor standing on it moves on to the next one, or to null at the end, which Update
// turns into the head.
void ZifStreamSupport::Unlink(ZifStreamAction* action) {
    ZifStreamAction* prev = action->prev.get();
    ZifStreamAction* next = action->next.get();
    if (prev != nullptr)
        prev->next = next;
    else
        mFirst = next;
    if (next != nullptr) next->prev = prev;
    if (mCurrent.get() == action) mCurrent = next;
    ZifHostFreeSize(action, sizeof(ZifStreamAction));
}

void ZifStreamSupport::PurgeQueue() {
    while (mFirst.get() != nullptr) Unlink(mFirst.get());
    mCurrent = nullptr;
}

// The result of RunAction steers the loop: 2 keeps the request current and ends this call, 3
// removes it and goes straight on, and anything else removes it and ends the call. Two list
// additions followed by a slot start thus all run in one call, and the streaming goes on in the
// next.
void ZifStreamSupport::Update() {
    // Compaction moves entries and so changes indexes; it is put off until no request is queued.
    if (mCompact != 0 && mFirst.get() == nullptr) {
        mCompact = 0;
        RemoveDeadEntries();
    }
    for (;;) {
        if (mFirst.get() == nullptr) return;
        if (mCurrent.get() == nullptr) mCurrent = mFirst.get();
        ZifStreamAction* a = mCurrent.get();
        // Set only around the call, so that CancelLoading, reached through a notifier or script,
        // leaves this request linked. It is still used below, where Unlink frees it.
        sRunning = a;
        const int32_t result = RunAction(a);
        sRunning = nullptr;
        if (result == 2) return;
        Unlink(a);
        if (result != 3) return;
    }
}

int32_t ZifStreamSupport::RunAction(ZifStreamAction* a) {
    switch (a->kind) {
        case kZifActionLoad:
            return LoadMovie(a);
        case kZifActionUnload:
            return UnloadMovie(a);
        case kZifActionAddToList:
            return AddToPreloadListNow(a);
        case kZifActionStartSlot:
            if (!StartPreLoadInternal(a->list)) return 0;
            // The same request carries on as the streaming one, keeping its place and its
            // notifier. From here on CancelLoading no longer sees a start that it could withdraw;
            // a running stream is stopped through mCancel.
            a->kind = kZifActionStreaming;
            return 2;
        case kZifActionStreaming:
            return StreamProgress(a);
        case kZifActionReleaseSlot: {
            const int32_t result = ReleaseXSectionSlot(a);
            // The notifier waits for the end of both release phases; a result of 2 means the slot
            // is not done yet.
            if (result != 2) a->notifier.Call(nullptr, nullptr);
            return result;
        }
        case kZifActionReleaseName:
            // A recent loadMovie call sets this delay to 2: two updates only count it down, and
            // the third one releases.
            if (mReleaseDelay != 0) {
                --mReleaseDelay;
                return 2;
            }
            mReleaseManager.ReleaseStreamName(a->name);
            return 3;
        default:
            return 0;
    }
}

// ---- Public operations -----------------------------------------------------------------------------------

void ZifStreamSupport::AddToSlot(int32_t slot, char* name) {
    if (name == nullptr) return;
    LowerInPlace(name);
    char stored[32];
    CopyBounded(stored, name, sizeof stored);
    // The extension is cut off, so "menu.swf" is stored as "menu", the form under which the
    // registry is asked.
    if (char* dot = std::strchr(stored, '.')) *dot = 0;
    const ZifInfo_t* info = RegistryEntry(stored);
    if (info != nullptr && info->preloaded == 0) return;  // permanently resident
    Enqueue(NewAction(kZifActionAddToList, stored, nullptr, nullptr, slot));
}

void ZifStreamSupport::StreamSlot(int32_t slot, const ZifLoadNotifier* notifier) {
    Enqueue(NewAction(kZifActionStartSlot, nullptr, nullptr, notifier, slot));
}

// Requests not yet started are simply withdrawn, and the notifier is called at once. A stream
// already running for the slot cannot be withdrawn: mCancel makes StreamProgress stop it after the
// current read, and the release queued here runs behind it. With no ranges left there is nothing
// to stop.
void ZifStreamSupport::ReleaseSlot(int32_t slot, const ZifLoadNotifier* notifier) {
    const bool cancelled = CancelLoading(slot);
    if (mPreloading != 0 && mPreloadList == slot && mRanges.count > 0) mCancel = 1;
    if (cancelled) {
        if (notifier != nullptr) notifier->Call(nullptr, nullptr);
        return;
    }
    Enqueue(NewAction(kZifActionReleaseSlot, nullptr, nullptr, notifier, slot));
}

void ZifStreamSupport::ReleaseSwfName(const char* name) {
    Enqueue(NewAction(kZifActionReleaseName, name, nullptr, nullptr, 0));
}

void ZifStreamSupport::LoadMovie(const char* target, char* name, const ZifLoadNotifier* notifier) {
    if (name == nullptr || target == nullptr || !TargetFits(target, "LoadMovie")) return;
    LowerInPlace(name);
    const int32_t available = IsMovieAvailableNow(name, target, true);
    if (available == 1) {
        // A request on the stack goes through the same path as a queued one. It is never linked,
        // so nothing may try to unlink or free it.
        ZifStreamAction now;
        std::memset(static_cast<void*>(&now), 0, sizeof now);
        now.kind = kZifActionLoad;
        CopyBounded(now.name, name, sizeof now.name);
        CopyBounded(now.target, target, sizeof now.target);
        if (notifier != nullptr) now.notifier = *notifier;
        LoadMovie(&now);
        return;
    }
    // Records the target as taken while its movie is still to come, unless such a placeholder
    // exists. LoadMovieInternal does nothing for "empty"; the entry is emptied when a real movie
    // is loaded into the same target.
    if (available == 0) {
        bool present = false;
        for (int32_t i = 0; i < mTargets.count && !present; ++i) {
            const LoadMovieNames& e = mTargets[i];
            if (std::strcmp(e.target, target) != 0) continue;
            present = std::strcmp(e.name, "empty") == 0 ||
                      (std::strncmp(target, "/psm", 4) == 0 && std::strcmp(e.name, "crap_xxxx") == 0);
        }
        if (!present) {
            LoadMovieNames entry;
            std::memset(&entry, 0, sizeof entry);
            CopyBounded(entry.name, "empty", sizeof entry.name);
            CopyBounded(entry.target, target, sizeof entry.target);
            if (mTargets.push_back(entry)) LoadMovieInternal(mTargets.count - 1, nullptr);
        }
    }
    // A movie that already has a preload item or any queued request under its name is not streamed
    // a second time. Otherwise it is added to the on-demand slot and the slot is started, and both
    // must come before the load request so that the movie can arrive first.
    bool known = FindPreloadItem(name) != nullptr;
    for (ZifStreamAction* a = mFirst.get(); a != nullptr && !known; a = a->next.get())
        known = SameName(a->name, name);
    if (!known) {
        Enqueue(NewAction(kZifActionAddToList, name, nullptr, nullptr, kZifOnDemandSlot));
        Enqueue(NewAction(kZifActionStartSlot, nullptr, nullptr, nullptr, kZifOnDemandSlot));
    }
    Enqueue(NewAction(kZifActionLoad, name, target, notifier, 0));
}

// Without a name the request is queued and later matches whatever movie the target holds. Only a
// resident movie in use is unloaded at once.
void ZifStreamSupport::UnloadMovie(const char* target, char* name) {
    if (target == nullptr || !TargetFits(target, "UnloadMovie")) return;
    LowerInPlace(name);
    if (name != nullptr && IsMovieAvailableNow(name, target, false) == 1) {
        UnloadMovieInternal(target, name);
        return;
    }
    Enqueue(NewAction(kZifActionUnload, name, target, nullptr, 0));
}

// Gives 1 when the movie can be used now, 0 when it cannot, and 2 when it is loaded but its slot
// has an addition or release pending. With anyState false a resident movie must be in use, and a
// streamed one always gives 0.
int32_t ZifStreamSupport::IsMovieAvailableNow(const char* name, const char* /*target*/, bool anyState) const {
    const ZifInfo_t* info = RegistryEntry(name);
    if (info == nullptr) return 0;
    if (info->preloaded == 0) {
        if (anyState) return info->state == kZifInfoAvailable || info->state == kZifInfoInUse ? 1 : 0;
        return info->state == kZifInfoInUse ? 1 : 0;
    }
    if (!anyState || info->state < kZifInfoAvailable) return 0;
    // Any queued request for the same movie must run first; answering 1 here would let a new load
    // overtake it.
    for (ZifStreamAction* a = mFirst.get(); a != nullptr; a = a->next.get())
        if (SameName(a->name, name)) return 0;
    int32_t list = -1;
    for (int32_t i = 0; i < mItems.count && list < 0; ++i)
        if (SameName(mItems[i].name, name)) list = mItems[i].list;
    return list < 0 || CheckSwfNobodyWantToReleaseIt(list) ? 1 : 2;
}

bool ZifStreamSupport::CheckSwfNobodyWantToReleaseIt(int32_t list) const {
    for (ZifStreamAction* a = mFirst.get(); a != nullptr; a = a->next.get())
        if ((a->kind == kZifActionAddToList || a->kind == kZifActionReleaseSlot) && a->list == list)
            return false;
    return true;
}

// ---- Lists -----------------------------------------------------------------------------------------------

void ZifStreamSupport::FreePreloadItem(PreLoadItem& item) {
    // Freed items stay in the array for AddToPreloadListNow to reuse. Clearing the name hides the
    // item from FindPreloadItem.
    std::memset(item.name, 0, sizeof item.name);
    item.list = 0;
    item.state = kPreloadFree;
}

PreLoadItem* ZifStreamSupport::FindPreloadItem(const char* name) {
    for (int32_t i = 0; i < mItems.count; ++i)
        if (SameName(mItems[i].name, name)) return &mItems[i];
    return nullptr;
}

// Does not look for an item of the same name: repeats within a slot are sorted out when the slot
// is started. When the array cannot grow, the addition is dropped and the queue goes on.
int32_t ZifStreamSupport::AddToPreloadListNow(ZifStreamAction* a) {
    PreLoadItem* item = nullptr;
    for (int32_t i = 0; i < mItems.count && item == nullptr; ++i)
        if (mItems[i].state == kPreloadFree) item = &mItems[i];
    if (item == nullptr) {
        PreLoadItem fresh;
        std::memset(&fresh, 0, sizeof fresh);
        if (!mItems.push_back(fresh)) return 3;
        // Taken only after push_back, since growing the array may move its items.
        item = &mItems[mItems.count - 1];
    }
    CopyBounded(item->name, a->name, sizeof item->name);
    item->list = a->list;
    item->state = kPreloadRequested;
    return 3;
}

// ---- Streaming a slot ------------------------------------------------------------------------------------

bool ZifStreamSupport::StartPreLoadInternal(int32_t slot) {
    // Walks the table once and appends one range at most per movie, so the ranges end up in
    // strictly rising position order, on which AcceptRessourceFromAssocRef relies. Positions count
    // from 1, as the counter is raised before use.
    mPreloadStart = static_cast<int64_t>(TI_sRead());
    mRanges.count = 0;
    mToc.Rewind();
    mRangeFirst = -1;
    mRangeLast = -1;
    int32_t position = 0;
    while (const char* name = mToc.GetNextZFXNameInStream(false)) {
        ++position;
        bool first = true;
        for (int32_t i = 0; i < mItems.count; ++i) {
            PreLoadItem& item = mItems[i];
            if (item.list != slot || item.state != kPreloadRequested || Zif_stricmp(item.name, name) != 0)
                continue;
            // The first matching item stands for the movie; further ones with the same name in
            // this slot are freed, even if the first one failed.
            if (!first) {
                FreePreloadItem(item);
                continue;
            }
            first = false;
            const int32_t group = mToc.mBlockOffset;
            const int32_t last = mToc.PeekNextOffset();
            if (last < group) {
                // Without a closing "&=" the movie's end in the stream is unknown.
                Diag_Printf(
                    "ZifStreamSupport: movie \"%s\" has no end in the stream's table of contents; not "
                    "streamed",
                    name);
                FreePreloadItem(item);
                continue;
            }
            ZifInfo_t* info = ReserveZifSpot(name);
            if (info == nullptr) {
                FreePreloadItem(item);
                continue;
            }
            info->state = kZifInfoPreloadRange;
            item.state = kPreloadRanged;
            // Registry entry and item were marked just above, so both are taken back when the
            // range cannot be stored; otherwise they would wait for a movie nobody reads.
            if (!mRanges.push_back(PreloadOffsets{group, last, position})) {
                info->Reset();
                FreePreloadItem(item);
            }
        }
    }
    if (mRanges.count == 0) return false;
    mPreloading = 1;
    mPreloadList = slot;
    mRunReads = 0;
    mRunFirstPosition = 0;
    // If the stream is busy or cannot be opened, the slot still counts as started, and
    // StreamProgress tries again on later updates.
    if (mCancel == 0 && !Stream_GetStreamStatus(nullptr, nullptr, nullptr)) {
        const int32_t file = Stream_OpenStreamFile(kZifFrontEndStream);
        if (file >= 0) {
            mStreamFile = file;
            mStreamOpen = 1;
            NextBlock();
        }
    }
    return true;
}

// Starts the next read and returns true once it is under way. Nearby ranges are joined into one
// read: blocks 10 to 12 and 14 to 20 differ by 14 - 12 = 2, so if kZifRunGapBlocks allows 2 they
// become one read of 20 - 10 + 1 = 11 blocks. The ranges stay listed until their movies are
// accepted.
bool ZifStreamSupport::NextBlock() {
    while (mRanges.count > 0 && mCancel == 0) {
        int32_t first = mRanges[0].first;
        int32_t last = mRanges[0].last;
        int32_t covered = 1;
        while (covered < mRanges.count && mRanges[covered].first - last <= kZifRunGapBlocks) {
            if (mRanges[covered].last > last) last = mRanges[covered].last;
            ++covered;
        }
        // mRunFirstPosition has 16 bits, so the position is capped at 32767 before it is compared
        // and stored. A stored 0 matches no range, because positions start at 1.
        const int32_t position = mRanges[0].position > 0x7FFF ? 0x7FFF : mRanges[0].position;
        if (position == mRunFirstPosition && mRunReads >= kZifRangeReadLimit) {
            // Read whole this often and still not one of its chunks: the table names what the stream lacks.
            for (int32_t k = 0; k < covered; ++k) {
                char name[64];
                // Walks a copy, so the cursor of mToc itself stays where it is. As many steps as
                // the position says lead back to the movie's name.
                ZifStreamTableOfContent walk = mToc;
                walk.Rewind();
                const char* n = nullptr;
                for (int32_t p = 0; p < mRanges[k].position; ++p) n = walk.GetNextZFXNameInStream(false);
                CopyBounded(name, n, sizeof name);
                Diag_Printf(
                    "ZifStreamSupport: movie \"%s\" did not arrive in %d reads of blocks %d to %d; given up",
                    name, kZifRangeReadLimit, first, last);
                // Only a movie still marked as awaited is taken back; one that has moved on to
                // another state is left alone.
                if (name[0] != 0 && RegistryState(name) == kZifInfoPreloadRange) {
                    FreeResource(name);
                    if (ZifInfo_t* info = RegistryEntry(name)) info->Reset();
                }
            }
            std::memmove(static_cast<void*>(mRanges.begin()), mRanges.begin() + covered,
                         sizeof(PreloadOffsets) * static_cast<size_t>(mRanges.count - covered));
            mRanges.count -= covered;
            mRunReads = 0;
            mRunFirstPosition = 0;
            continue;
        }
        // The read count belongs to the run's first range. Once that range is accepted the next
        // run starts at another position and counts from 0 again.
        if (position != mRunFirstPosition) {
            mRunFirstPosition = static_cast<int16_t>(position);
            mRunReads = 0;
        }
        const uint32_t offset = static_cast<uint32_t>(first) * kZifStreamBlockBytes;
        const uint32_t length = static_cast<uint32_t>(last - first + 1) * kZifStreamBlockBytes;
        if (!Stream_LoadResource(offset, length)) {
            Diag_Printf("ZifStreamSupport: blocks %d to %d of the front-end stream could not be read", first,
                        last);
            return false;
        }
        ++mRunReads;
        mRangeFirst = first;
        mRangeLast = last;
        return true;
    }
    return false;
}

// Accepting a position also drops the ranges in front of it. With positions 3, 5 and 9, reference
// 5 leaves only 9, while reference 4 is refused at 5, as the order is rising, and changes nothing.
bool ZifStreamSupport::AcceptRessourceFromAssocRef(uint32_t reference) {
    for (int32_t i = 0; i < mRanges.count; ++i) {
        const uint32_t position = static_cast<uint32_t>(mRanges[i].position);
        if (position > reference) return false;
        if (position != reference) continue;
        const int32_t removed = i + 1;
        std::memmove(static_cast<void*>(mRanges.begin()), mRanges.begin() + removed,
                     sizeof(PreloadOffsets) * static_cast<size_t>(mRanges.count - removed));
        mRanges.count -= removed;
        return true;
    }
    return false;
}

// Returns 2 for as long as there is something to wait for: a busy stream, a read in progress, a
// further run or a file that does not close yet. State is reset and the notifier called only after
// the file is closed, so the next slot finds everything idle.
int32_t ZifStreamSupport::StreamProgress(ZifStreamAction* a) {
    if (mStreamOpen == 0 && mCancel == 0) {
        if (Stream_GetStreamStatus(nullptr, nullptr, nullptr)) return 2;
        const int32_t file = Stream_OpenStreamFile(kZifFrontEndStream);
        if (file < 0) return 2;
        mStreamFile = file;
        mStreamOpen = 1;
        NextBlock();
    }
    if (mStreamOpen != 0 && Stream_Progress()) return 2;
    // Comes after the check for a read in progress, so entries are not reset while that read is
    // still delivering. NextBlock then starts nothing, as mCancel is still set, and the file is
    // closed.
    if (mCancel != 0) CancelStreamingUpdateStates();
    if (mStreamOpen != 0 && NextBlock()) return 2;
    if (mStreamOpen != 0 && Stream_CloseStreamFile(mStreamFile) < 0) return 2;
    mStreamOpen = 0;
    mStreamFile = -1;
    mPreloading = 0;
    mCancel = 0;
    mRangeFirst = -1;
    mRangeLast = -1;
    a->notifier.Call(nullptr, nullptr);
    return 1;
}

// Takes back the movies of the current slot that were given a range but have not arrived. With no
// ranges left there is nothing to undo.
void ZifStreamSupport::CancelStreamingUpdateStates() {
    if (mRanges.count == 0) return;
    mRanges.count = 0;
    for (int32_t i = 0; i < mItems.count; ++i) {
        if (mItems[i].list != mPreloadList || mItems[i].state != kPreloadRanged) continue;
        // A copy is needed because FreeResource clears the item's name, which is used once more
        // for the registry.
        char name[32];
        CopyBounded(name, mItems[i].name, sizeof name);
        FreeResource(name);
        if (ZifInfo_t* info = RegistryEntry(name)) info->Reset();
    }
}

// ---- Arrival and release ---------------------------------------------------------------------------------

void ZifStreamSupport::GotNewZFXFromStream(const char* name) {
    if (name == nullptr || name[0] == 0) return;
    char movie[32];
    // Cut to 31 characters like the stored names, so that a longer name still matches. Every
    // target waiting for this movie is then loaded; a load requested before the movie arrived is
    // completed here.
    CopyBounded(movie, name, sizeof movie);
    if (PreLoadItem* item = FindPreloadItem(movie)) item->state = kPreloadArrived;
    for (int32_t i = 0; i < mTargets.count; ++i) {
        if (Zif_stricmp(mTargets[i].name, movie) != 0) continue;
        if (mTargets[i].target[0] != 0)
            LoadMovieInternal(i, nullptr);
        else
            EmptyEntry(mTargets[i]);
    }
}

// Unloads the movie from each target that holds it, then removes leftover entries and its preload
// item. Works on a copy, as the name may belong to one of the entries cleared on the way.
void ZifStreamSupport::FreeResource(const char* name) {
    if (name == nullptr || name[0] == 0) return;
    char movie[32];
    CopyBounded(movie, name, sizeof movie);
    // An unload can empty further entries through nested clips, so the search restarts after each
    // one. It ends because every round empties at least one target.
    for (bool again = true; again;) {
        again = false;
        for (int32_t i = 0; i < mTargets.count; ++i) {
            if (mTargets[i].target[0] == 0 || !SameName(mTargets[i].name, movie)) continue;
            UnloadMovieInternal(i);
            again = true;
            break;
        }
    }
    // The index stays put after a removal, since another entry may have taken that place.
    for (int32_t i = 0; i < mTargets.count;) {
        if (SameName(mTargets[i].name, movie))
            mTargets.removeSwap(i);
        else
            ++i;
    }
    if (PreLoadItem* item = FindPreloadItem(movie)) FreePreloadItem(*item);
}

// ---- Targets ---------------------------------------------------------------------------------------------

void ZifStreamSupport::RemoveDeadEntries() {
    // Goes from the end, so a removal does not disturb the indexes still to be visited.
    for (int32_t i = mTargets.count - 1; i >= 0; --i)
        if (mTargets[i].name[0] == 0 && mTargets[i].target[0] == 0) mTargets.removeSwap(i);
}

int32_t ZifStreamSupport::LoadMovie(ZifStreamAction* a) {
    if (a->target[0] == 0) return 3;
    // A full array is compacted first, so that emptied entries make room before push_back has to
    // grow it.
    if (mTargets.count == mTargets.capacity) RemoveDeadEntries();
    LoadMovieNames entry;
    std::memset(&entry, 0, sizeof entry);
    CopyBounded(entry.name, a->name, sizeof entry.name);
    CopyBounded(entry.target, a->target, sizeof entry.target);
    entry.notifier = a->notifier;
    if (!mTargets.push_back(entry)) return 3;
    const int32_t index = mTargets.count - 1;
    LoadMovieInternal(index, a);
    // Entries whose target clip has gone are forgotten.
    for (int32_t i = mTargets.count - 1; i >= 0; --i) {
        // The count is checked again in each round, as the array may have become shorter than the
        // index. The entry just added is skipped, so it stays even if its movie has not been
        // loaded yet.
        if (i >= mTargets.count || mTargets[i].target[0] == 0) continue;
        if (std::strcmp(mTargets[i].target, entry.target) == 0 &&
            std::strcmp(mTargets[i].name, entry.name) == 0)
            continue;
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, mTargets[i].target,
                                                        true, true);
        // The value is held while it is tested and let go only after the answer has been stored.
        ZifHold(v);
        const bool gone = v == nullptr || v->isUndefined();
        ZifRelease(v);
        if (gone) mTargets.removeSwap(i);
    }
    return 3;
}

// Loads the movie of one entry into its target if the registry has it; otherwise the entry stays
// and GotNewZFXFromStream tries again on arrival. `running` is the request being carried out,
// which is still linked and must not count as a newer one.
void ZifStreamSupport::LoadMovieInternal(int32_t index, const ZifStreamAction* running) {
    if (index < 0 || index >= mTargets.count) return;
    char name[32], target[64];
    CopyBounded(name, mTargets[index].name, sizeof name);
    CopyBounded(target, mTargets[index].target, sizeof target);
    if (std::strcmp(name, "empty") == 0) return;
    for (ZifStreamAction* a = mFirst.get(); a != nullptr; a = a->next.get()) {
        if (a == running || a->kind != kZifActionLoad || std::strcmp(a->target, target) != 0) continue;
        // A newer request for the same target wins.
        EmptyEntry(mTargets[index]);
        mCompact = 1;
        return;
    }
    const int32_t state = RegistryState(name);
    if (state != kZifInfoAvailable && state != kZifInfoInUse) return;
    // Copied, like name and target above, before the calls below can change the table.
    const ZifLoadNotifier notifier = mTargets[index].notifier;
    ReleaseInstanceUsedIn(target, index);
    // Holds back releases for two more tries after this load.
    mReleaseDelay = 2;
    char file[64];
    // At most 59 characters, ".swf" and the terminator make exactly 64.
    std::snprintf(file, sizeof file, "%.59s.swf", name);
    ZifCallFunction("loadMovie", nullptr, target, 1, file);
    ZifNoteClipLoaded(target);
    notifier.Call(target, name);
}

// Forgets other movies recorded for this target and unloads the clips inside it. No unloadMovie
// call is made for the target itself, as the caller loads over it; `keep` is the entry being
// loaded.
void ZifStreamSupport::ReleaseInstanceUsedIn(const char* target, int32_t keep) {
    for (int32_t i = 0; i < mTargets.count; ++i) {
        if (i == keep || std::strcmp(mTargets[i].target, target) != 0) continue;
        EmptyEntry(mTargets[i]);
        mCompact = 1;
    }
    ReleaseSubInstance(target);
}

void ZifStreamSupport::ReleaseSubInstance(const char* target) {
    // A copy, because the path may belong to an entry that gets emptied below. The search restarts
    // after each unload, which can itself empty deeper entries. It ends since each round empties
    // one and nested paths only get longer.
    char outer[64];
    CopyBounded(outer, target, sizeof outer);
    for (bool again = true; again;) {
        again = false;
        for (int32_t i = 0; i < mTargets.count; ++i) {
            if (!IsNested(mTargets[i].target, outer)) continue;
            UnloadMovieInternal(i);
            again = true;
            break;
        }
    }
}

// Calls unloadMovie only for a movie in use, then does the same for the clips nested in the
// target, and empties the entry last. The entry is not removed, so the callers' indexes stay good.
void ZifStreamSupport::UnloadMovieInternal(int32_t index) {
    if (index < 0 || index >= mTargets.count) return;
    char name[32], target[64];
    CopyBounded(name, mTargets[index].name, sizeof name);
    CopyBounded(target, mTargets[index].target, sizeof target);
    if (RegistryState(name) == kZifInfoInUse) {
        ZifCallFunction("unloadMovie", nullptr, target, 0);
        ZifNoteClipUnloaded(target);
    }
    ReleaseSubInstance(target);
    if (index < mTargets.count) EmptyEntry(mTargets[index]);
    mCompact = 1;
}

void ZifStreamSupport::UnloadMovieInternal(const char* target, const char* name) {
    char outer[64];
    CopyBounded(outer, target, sizeof outer);
    if (RegistryState(name) == kZifInfoInUse) {
        ZifCallFunction("unloadMovie", nullptr, outer, 0);
        ZifNoteClipUnloaded(outer);
    }
    ReleaseSubInstance(outer);
}

// Handles only the first entry that fits. An empty name in the request accepts any movie in that
// target.
int32_t ZifStreamSupport::UnloadMovie(ZifStreamAction* a) {
    for (int32_t i = 0; i < mTargets.count; ++i) {
        if (std::strcmp(mTargets[i].target, a->target) != 0) continue;
        if (a->name[0] != 0 && Zif_stricmp(mTargets[i].name, a->name) != 0) continue;
        UnloadMovieInternal(i);
        break;
    }
    return 3;
}

// ---- Releasing slots -------------------------------------------------------------------------------------

bool ZifStreamSupport::CancelLoading(int32_t slot) {
    // Withdraws the newest start of a slot that has not run yet, with the additions leading up to
    // it and later loads or unloads of those movies. Returns true when no release request is
    // needed any more. A temporary marker before the cursor splits the ring, so walking back from
    // it goes from the newest request to the oldest and ends at the marker again.
    if (mFirst.get() == nullptr) return false;
    ZifStreamAction* marker = NewAction(kZifActionMarker, nullptr, nullptr, nullptr, 0);
    if (marker == nullptr) return false;
    InsertBefore(marker, mCurrent.get());
    auto prevOf = [this](ZifStreamAction* a) { return a->prev.get() != nullptr ? a->prev.get() : Last(); };
    auto nextOf = [this](ZifStreamAction* a) {
        return a->next.get() != nullptr ? a->next.get() : mFirst.get();
    };
    auto finish = [&](bool result) {
        ZifStreamAction* following = marker->next.get();
        if (mCurrent.get() == marker) mCurrent = following;
        ZifStreamAction* prev = marker->prev.get();
        if (prev != nullptr)
            prev->next = following;
        else
            mFirst = following;
        if (following != nullptr) following->prev = prev;
        mCurrent = following;
        ZifHostFreeSize(marker, sizeof(ZifStreamAction));
        return result;
    };

    // The slot's release is already the newest request, so a second one would add nothing.
    ZifStreamAction* newest = prevOf(marker);
    if (newest != marker && newest->kind == kZifActionReleaseSlot && newest->list == slot)
        return finish(true);

    ZifStreamAction* earliest = nullptr;
    // Going back, an addition or release met before any start means there is no start to withdraw.
    // Once one is found, the span grows over the slot's additions until an older start or release.
    // With release, add A, add B, start, the span begins at add A.
    for (ZifStreamAction* a = newest; a != marker; a = prevOf(a)) {
        const bool ours = a->list == slot;
        if (earliest == nullptr) {
            if (a->kind == kZifActionStartSlot && ours) {
                earliest = a;
                continue;
            }
            if (ours && (a->kind == kZifActionAddToList || a->kind == kZifActionReleaseSlot)) break;
            continue;
        }
        if (ours && (a->kind == kZifActionStartSlot || a->kind == kZifActionReleaseSlot)) break;
        if (ours && a->kind == kZifActionAddToList) earliest = a;
    }
    if (earliest == nullptr) return finish(false);

    // The names of the withdrawn movies (each once).
    char(*names)[32] = nullptr;
    int32_t count = 0, room = 0;
    auto gather = [&](const char* n) {
        if (n == nullptr || n[0] == 0) return;
        for (int32_t k = 0; k < count; ++k)
            if (Zif_stricmp(names[k], n) == 0) return;
        // Grows by 16 names at a time, so the 17th one moves the list to room for 32. If memory
        // runs out the name is left out, and requests for it stay queued.
        if (count == room) {
            const int32_t grown = room + 16;
            auto* block =
                static_cast<char(*)[32]>(ZifHostAlloc(sizeof(char[32]) * static_cast<size_t>(grown)));
            if (block == nullptr) return;
            if (count > 0) std::memcpy(block, names, sizeof(char[32]) * static_cast<size_t>(count));
            if (names != nullptr) ZifHostFreeSize(names, sizeof(char[32]) * static_cast<size_t>(room));
            names = block;
            room = grown;
        }
        CopyBounded(names[count++], n, 32);
    };

    bool releaseBefore = false;
    for (ZifStreamAction* a = prevOf(earliest); a != marker; a = prevOf(a))
        if (a->kind == kZifActionReleaseSlot && a->list == slot) releaseBefore = true;
    // An older release still queued for the slot needs the preload items to know what to release,
    // so they are freed only when there is none.
    if (!releaseBefore) {
        for (int32_t i = 0; i < mItems.count; ++i) {
            if (mItems[i].list != slot) continue;
            gather(mItems[i].name);
            FreePreloadItem(mItems[i]);
        }
    }
    for (ZifStreamAction* a = earliest; a != marker;) {
        // Fetched before Unlink frees the request. The marker is never removed, so the walk is
        // sure to end there.
        ZifStreamAction* next = nextOf(a);
        bool remove = false;
        if (a->list == slot && a->kind == kZifActionStartSlot) remove = true;
        if (a->list == slot && a->kind == kZifActionAddToList) {
            gather(a->name);
            remove = true;
        }
        if (a->kind == kZifActionLoad || a->kind == kZifActionUnload)
            for (int32_t k = 0; k < count && !remove; ++k) remove = Zif_stricmp(a->name, names[k]) == 0;
        // The running request stays linked, because Update unlinks it after it returns.
        if (remove && a != sRunning) Unlink(a);
        a = next;
    }
    if (names != nullptr) ZifHostFreeSize(names, sizeof(char[32]) * static_cast<size_t>(room));
    return finish(true);
}

// Counts down the delay first, one step per call. An item in another state than expected means
// waiting only while a preload runs; with none running, its stream name is released and the slot
// counts as ready.
bool ZifStreamSupport::IsReadyToRelease(int32_t slot, int32_t expected, bool clear) {
    if (mReleaseDelay != 0) {
        --mReleaseDelay;
        return false;
    }
    for (int32_t i = 0; i < mItems.count; ++i) {
        if (mItems[i].list != slot) continue;
        if (mItems[i].state == expected) {
            if (clear) FreePreloadItem(mItems[i]);
            continue;
        }
        if (mPreloading != 0) return false;
        char name[32];
        CopyBounded(name, mItems[i].name, sizeof name);
        mReleaseManager.ReleaseStreamName(name);
        return true;
    }
    return true;
}

// Works in two phases over several updates: first the arrived movies are released by name, then
// the slot is checked for what is left. A single mReleasePhase is enough, since a request
// returning 2 stays current and no other release can run in between.
int32_t ZifStreamSupport::ReleaseXSectionSlot(ZifStreamAction* a) {
    if (mReleasePhase == 0) {
        if (!IsReadyToRelease(a->list, kPreloadArrived, false)) return 2;
        for (int32_t i = 0; i < mItems.count; ++i) {
            if (mItems[i].list != a->list || mItems[i].state != kPreloadArrived) continue;
            // A copy, so that the name stays whole if the release clears the item.
            char name[32];
            CopyBounded(name, mItems[i].name, sizeof name);
            mReleaseManager.ReleaseStreamName(name);
        }
        mReleasePhase = 1;
        return 2;
    }
    if (!IsReadyToRelease(a->list, kPreloadFree, true)) return 2;
    mReleasePhase = 0;
    return 0;
}
