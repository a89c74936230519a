// The geometry streamer of the created golfer's model.
#include "createplayer/FEGeoStreamer.h"

#include <cstring>

#include "audio/GaudCycle.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/GolfAllocator.h"
#include "core/LLQuibFileIO.h"
#include "core/RepErr.h"
#include "graphics/ScreenMask.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"

namespace {

// Keeps the chosen geometry of each model part in memory, with two buffers per part so that one
// can stay on show while the other is filled. Binding a model measures its parts and allocates the
// buffers; requests then enter a queue, and BeginAsyncLoading starts the state machine that Update
// steps. A read lands in the shared staging buffer, and a later Update copies it to the part's
// spare buffer, re-points the channels and swaps the two. The file callback shares only the
// completion fields with the rest, under the mutex.
constexpr unsigned int kWaitForever = QV::Thread::Mutex::kWaitForever;

uint64_t RoundUp(uint64_t v, uint32_t alignment) {
    if (alignment <= 1) return v;
    // Integer division drops the remainder: 100 bytes at alignment 32 give 131 / 32 = 4, so 128.
    return (v + alignment - 1) / alignment * alignment;
}

}  // namespace

// ---- buffers ----------------------------------------------------------------------------------------------

void FEGeoStreamer::StreamBuffer::Release() {
    // Data marked not owned is only forgotten. The flags are cleared below, so the buffer counts
    // as owned again afterwards.
    if (data && !(flags & kBufferNotOwned)) gGolfAllocator.Free(data, 0);
    data = nullptr;
    size = 0;
    flags = 0;
}

bool FEGeoStreamer::StreamBuffer::Allocate(uint32_t bytes) {
    Release();
    const QV::TagValuePair memoryClass(QV::kTagMemoryClass, 1);
    const QV::TagValuePair placement(QV::kTagPlacement, 1, &memoryClass);
    data = static_cast<uint8_t*>(gGolfAllocator.Alloc(bytes, QV::TagValuePair(QV::kTagAlignment, 32, &placement)));
    if (!data) return false;
    size = bytes;
    return true;
}

// ---- life ---------------------------------------------------------------------------------------------

FEGeoStreamer* FEGeoStreamer::Instance() {
    static FEGeoStreamer instance;
    return &instance;
}

FEGeoStreamer::FEGeoStreamer() {
    // -1 marks a part that has not been measured; BindModel stores 0 or more for the parts of a
    // bound model.
    for (int32_t& s : mPartSizes) s = -1;
}

// The buffers live in game memory, which goes with the process: nothing is handed back at exit (the
// allocator and the file layer may already be gone by then).
FEGeoStreamer::~FEGeoStreamer() {}

void FEGeoStreamer::OpenFile(const char* path) {
    Close(1);
    // Close sets mClosed, so it is cleared here; otherwise the next Close would return early and
    // leave the file open.
    mClosed = 0;
    mFile = path ? File_Open(path, 1) : -1;
    if (mFile == -1) {
        Diag_Printf("geometry streamer: the geometry file \"%s\" does not open; nothing is streamed",
                    path ? path : "(null)");
        // BeginAsyncLoading starts only from kIdle, so requests made after a failed open can be
        // queued but are not read.
        mState = kFailed;
        return;
    }
    mState = kIdle;
}

// ---- the bound model ----------------------------------------------------------------------------------

uint32_t FEGeoStreamer::SubNodeSize(int32_t subNode) const {
    const HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(mModel, subNode);
    return g ? g->streamed : 0;
}

int32_t FEGeoStreamer::SubNodeOf(int32_t part, int32_t state, int32_t subState) const {
    const HWDataHeaderT* m = mModel;
    if (!m) return -1;
    if (part < 0 || part >= kMaxParts || part >= m->numParts || !m->parts) return -1;
    const HWSwapPartT& p = m->parts[part];
    if (state < 0 || state >= p.numStates) return -1;
    // The sums are made in 64 bits so that a large table value cannot overflow before the range
    // check. With firstState 4 and state 1 the entry is states[5]; if its firstSubNode is 12,
    // sub-state 2 gives sub-node 14.
    const int64_t stateIndex = int64_t(p.firstState) + state;
    if (stateIndex < 0 || stateIndex >= m->numStates || !m->states) return -1;
    const HWPartStateT& s = m->states[int32_t(stateIndex)];
    if (subState < 0 || subState >= s.numSubStates) return -1;
    const int64_t subNode = int64_t(s.firstSubNode) + subState;
    if (subNode < 0 || subNode >= m->numSubNodes) return -1;
    return int32_t(subNode);
}

void FEGeoStreamer::ClearSubNodePointers(int32_t subNode) {
    HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(mModel, subNode);
    if (!g) return;
    // Drawing already under way may still read through these channels, so it has to end before
    // their pointers change.
    DL_vWaitForEndOfDrawing();
    for (int32_t k = 0; k < g->numChannels && g->channels; ++k) {
        const int32_t c = g->channels[k];
        if (c < 0 || c >= mModel->numChannels) continue;
        mModel->channels[c].data.setRaw(kChannelNotArrived);
    }
}

void FEGeoStreamer::SetSubNodePointers(int32_t subNode, const StreamBuffer& buffer) {
    const uint32_t code = mModel ? (mModel->flags & kModelAlignMask) : 0;
    // With these two alignment codes the channels are left untouched, while LoadEndCallback still
    // records the sub-node as held.
    if (code == 0x10 || code == 0x40) return;
    HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(mModel, subNode);
    if (!g) return;
    const uint32_t bytes = g->streamed;
    for (int32_t k = 0; k < g->numChannels && g->channels; ++k) {
        const int32_t c = g->channels[k];
        if (c < 0 || c >= mModel->numChannels) {
            Diag_Printf("geometry streamer: sub-node %d names channel %d, outside the model's %d; skipped", subNode, c,
                        mModel->numChannels);
            continue;
        }
        HWChannelT& ch = mModel->channels[c];
        if (!buffer.data) {
            ch.data = static_cast<uint8_t*>(nullptr);
            continue;
        }
        const uint64_t offset = ch.w16;
        // w16 is the channel's byte offset inside the sub-node's block. In a block of 128 bytes, a
        // channel of 64 bytes at offset 96 would end at 160 and is refused. The 64-bit sum cannot
        // wrap.
        if (offset + ch.length > bytes) {
            Diag_Printf("geometry streamer: channel %d of sub-node %d (%u bytes at %u) leaves the sub-node's %u bytes; "
                        "it stays not arrived",
                        c, subNode, ch.length, ch.w16, bytes);
            ch.data.setRaw(kChannelNotArrived);
            continue;
        }
        uint8_t* at = buffer.data + offset;
        if (mSkin) {
            // The skin converts the arrived bytes and checks them as it checks loaded data.
            ch.data.setRaw(kChannelNotArrived);
            SKN_StreamedChannelArrived(mSkin, c, at, uint32_t(bytes - offset));
        } else {
            ch.data = at;
        }
    }
}

void FEGeoStreamer::EmptySlot(StreamSlot& slot) {
    // The channels may point into the slot's buffers, so they are marked before the buffers are
    // released.
    if (slot.id >= 0 && mModel) ClearSubNodePointers(slot.id);
    slot.index = 0;
    slot.id = -1;
    for (StreamBuffer& b : slot.buffers) b.Release();
}

// Records live in the fixed mRequests pool, so freeing one only makes it available to NewRequest
// again.
void FEGeoStreamer::FreeRequest(LoadRequest* request) {
    if (!request) return;
    request->inUse = 0;
    request->subNode = -1;
    request->part = -1;
}

void FEGeoStreamer::ForgetRequests() {
    mLoadQueueCount = 0;
    for (LoadRequest*& q : mLoadQueue) q = nullptr;
    for (LoadRequest& r : mRequests) FreeRequest(&r);
    mCurrentRequest = nullptr;
}

void FEGeoStreamer::WaitWhileBusy() {
    // Relies on the order of the State values: queued and in-flight states lie above kRunning,
    // while kFailed lies below and ends the wait. Completions are handled only in Update, so the
    // loop has to call it. As each finished load moves on to kQueued while requests remain, the
    // wait drains the whole queue.
    while (mState > kRunning) {
        Update();
        Gaud_Cycle();
        RepErr_ValidateDriveStatus();
        File_Update();
    }
}

void FEGeoStreamer::BindModel(HWDataHeaderT* model) {
    // A read in flight still needs the old model and the staging buffer when it completes, so it
    // must end before either is replaced.
    WaitWhileBusy();
    mPrefetchQueueCount = 0;
    for (PrefetchSlot*& q : mPrefetchQueue) q = nullptr;
    for (PrefetchSlot& p : mPrefetch) {
        p.buffers[p.index].flags &= ~(kBufferLoading | kBufferValid);
        p.id = -1;
    }
    mCurrentPrefetch = nullptr;
    ForgetRequests();
    mModel = model;
    mSkin = nullptr;
    for (int32_t& s : mPartSizes) s = -1;
    if (model && (model->numParts < 0 || model->numParts > kMaxParts)) {
        Diag_Printf("geometry streamer: a model of %d parts is not bound (at most %d); requests are refused",
                    model->numParts, kMaxParts);
        mModel = nullptr;
    }
    mAlignment = mModel ? HWModelGetDefaultAlignment(mModel) : 16;

    // Each part's largest sub-node, rounded up to the alignment; M the largest part.
    uint64_t largest = 0;
    for (int32_t p = 0; mModel && p < mModel->numParts; ++p) {
        uint64_t size = 0;
        const HWSwapPartT& part = mModel->parts[p];
        for (int32_t s = 0; s < part.numStates; ++s) {
            const int64_t si = int64_t(part.firstState) + s;
            if (si < 0 || si >= mModel->numStates) break;
            const HWPartStateT& st = mModel->states[int32_t(si)];
            for (int32_t sub = 0; sub < st.numSubStates; ++sub) {
                const int32_t node = SubNodeOf(p, s, sub);
                if (node < 0) break;
                // For example, at alignment 32 sub-nodes of 100 and 70 bytes count as 128 and 96.
                // The part's size becomes 128, and each of its two buffers gets 128 + 512 = 640
                // bytes.
                const uint64_t bytes = RoundUp(SubNodeSize(node), uint32_t(mAlignment));
                if (bytes > size) size = bytes;
            }
        }
        // The limit keeps the size within int32_t and leaves room for the slack and the staging
        // round-up added later.
        if (size > 0x7FFFF000u) {
            Diag_Printf("geometry streamer: part %d asks for %llu bytes; its geometry is not streamed", p,
                        static_cast<unsigned long long>(size));
            size = 0;
        }
        mPartSizes[p] = int32_t(size);
        if (size > largest) largest = size;
    }

    if (mStaging) gGolfAllocator.Free(mStaging, 0);
    mStaging = nullptr;
    mStagingSize = 0;
    if (largest > 0) {
        // Rounds up to a multiple of 2048 with at least 1024 bytes to spare: 1000 bytes give 2048,
        // and 1500 give 4096.
        const uint32_t size = uint32_t((largest + 0xBFF) & ~uint64_t(0x7FF));
        StreamBuffer staging;
        if (staging.Allocate(size)) {
            // StreamBuffer has no destructor, so the memory outlives the local variable and
            // mStaging takes over its ownership.
            mStaging = staging.data;
            mStagingSize = size;
        } else {
            Diag_Printf("geometry streamer: no room for a staging buffer of %u bytes; every read will fail", size);
        }
    }

    for (StreamSlot& s : mSlots) EmptySlot(s);
    for (int32_t p = 0; p < kMaxParts; ++p) {
        if (mPartSizes[p] <= 0) continue;
        for (StreamBuffer& b : mSlots[p].buffers)
            if (!b.Allocate(uint32_t(mPartSizes[p]) + kSlotSlack))
                Diag_Printf("geometry streamer: no room for part %d's buffers of %u bytes", p,
                            uint32_t(mPartSizes[p]) + kSlotSlack);
    }
}

void FEGeoStreamer::BindSkin(TSkin* skin) {
    BindModel(SKN_Model(skin));
    // BindModel resets mSkin, so the skin is stored only afterwards, and only if its model was
    // accepted.
    if (mModel) mSkin = skin;
}

// ---- requests -----------------------------------------------------------------------------------------

FEGeoStreamer::LoadRequest* FEGeoStreamer::NewRequest(int32_t subNode, Result* result) {
    if (subNode < 0) {
        *result = kInvalid;
        return nullptr;
    }
    if (SubNodeSize(subNode) == 0) {
        *result = kNoData;
        return nullptr;
    }
    // The pool is larger than the queue because a request leaves the queue when its read starts
    // but keeps its record until the load ends.
    for (LoadRequest& r : mRequests) {
        if (r.inUse) continue;
        r.inUse = 1;
        r.subNode = subNode;
        r.part = -1;
        *result = kAccepted;
        return &r;
    }
    *result = kNoRoom;
    return nullptr;
}

FEGeoStreamer::Result FEGeoStreamer::RequestLoad(int32_t part, int32_t state, int32_t subState) {
    if (mLoadQueueCount >= kLoadQueueSize) return kNoRoom;
    const int32_t s = SubNodeOf(part, state, subState);
    if (s < 0) {
        Diag_Printf("geometry streamer: no sub-node for part %d, state %d, sub-state %d%s; refused", part, state,
                    subState, mModel ? "" : " (no model bound)");
        return kInvalid;
    }
    // A record stays in use from the request until its load ends, so a sub-node is refused while
    // it waits and also while it is being read.
    for (const LoadRequest& r : mRequests)
        if (r.inUse && r.subNode == s) return kAlreadyRequested;
    Result result = kInvalid;
    LoadRequest* r = NewRequest(s, &result);
    if (!r) return result;
    r->part = part;
    mLoadQueue[mLoadQueueCount++] = r;
    return kAccepted;
}

void FEGeoStreamer::RequestSkinParts(TSkin* skin, SkinPart_StateBufferE which, void (*)(void*)) {
    if (!skin || which < 0 || which >= kSkinStateBuffers || !skin->partStates[which]) return;
    const SkinPart_StatePair* pairs = skin->partStates[which].get();
    const int32_t parts = SkinPart_GetNumParts(skin);
    // A negative state or sub-state means nothing is requested for that part. Each result is
    // dropped, so one refused part does not stop the others.
    for (int32_t i = 0; i < parts; ++i)
        if (pairs[i].state >= 0 && pairs[i].sub >= 0) RequestLoad(i, pairs[i].state, pairs[i].sub);
}

FEGeoStreamer::Result FEGeoStreamer::RequestPrefetch(int32_t, int32_t, int32_t) {
    // Prefetching is never enabled here.
    return kInvalid;
}

void FEGeoStreamer::BeginAsyncLoading() {
    if (mState != kIdle) return;
    mState = kRunning;
    // This step only moves kRunning to kQueued when requests are waiting; the first read starts on
    // the following Update.
    Update();
}

// ---- the step -------------------------------------------------------------------------------------------

int32_t FEGeoStreamer::Update() {
    mMutex.Lock(kWaitForever);
    // A finished read is handled before the state switch, so the next queued read can start within
    // the same call. The callback thread has to wait for the mutex until the data is installed.
    if (mCompletionPending) {
        LoadEndCallback(mCompletionValue, mCompletionError);
        mCompletionPending = 0;
    }
    mMutex.Unlock();

    switch (mState) {
        case kNew:
            mState = kIdle;
            break;
        case kRunning:
            // An abort is honoured only in kRunning, so queued loads and a read in flight finish
            // first. Requests still in the queue are kept, and a later BeginAsyncLoading resumes
            // them.
            if (mFlags & kFlagAbort) {
                mFlags &= ~kFlagAbort;
                mState = kIdle;
            } else if (mLoadQueueCount > 0) {
                mState = kQueued;
            }
            break;
        case kQueued: {
            LoadRequest* r = mLoadQueue[0];
            // Requests are served in the order they were made; the remaining ones move down one
            // place.
            for (int32_t i = 1; i < mLoadQueueCount; ++i) mLoadQueue[i - 1] = mLoadQueue[i];
            mLoadQueue[--mLoadQueueCount] = nullptr;
            mCurrentRequest = r;
            mState = kLoadInFlight;
            StreamSlot& slot = mSlots[r->part];
            // slot.index names the buffer to fill next, so index ^ 1 is the one on show. If that
            // buffer already holds the requested sub-node, the request ends here without a read.
            StreamBuffer& onShow = slot.buffers[slot.index ^ 1];
            if (slot.id == r->subNode && (onShow.flags & kBufferValid)) {
                FreeRequest(r);
                mCurrentRequest = nullptr;
                mState = mLoadQueueCount > 0 ? kQueued : kRunning;
                break;
            }
            StreamBuffer& target = slot.buffers[slot.index];
            target.flags = (target.flags | kBufferLoading) & ~kBufferValid;
            const HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(mModel, r->subNode);
            const uint32_t size = g ? g->streamed : 0;
            const char* why = nullptr;
            if (!g || !mModel) why = "the model is gone";
            else if (!mStaging || size > mStagingSize) why = "no staging buffer holds it";
            else if (!target.data || size > target.size) why = "the part has no buffer for it";
            else if (File_ReadAsync(mFile, mStaging, size, g->w0, &ThreadedLoadEndCallback) != 0)
                why = "the read could not be queued";
            if (why) {
                // A read that never starts would hold every wait for ever: it fails at once.
                Diag_Printf("geometry streamer: the read of sub-node %d (part %d) failed: %s", r->subNode, r->part,
                            why);
                target.flags &= ~kBufferLoading;
                mCurrentRequest = nullptr;
                // Update does nothing further in kFailed; Close or OpenFile is needed to leave
                // that state.
                mState = kFailed;
            }
            break;
        }
        default:
            break;
    }
    return mState;
}

void FEGeoStreamer::ThreadedLoadEndCallback(uint32_t value, uint32_t error) {
    FEGeoStreamer* s = Instance();
    s->mMutex.Lock(kWaitForever);
    s->mCompletionValue = int32_t(value);
    s->mCompletionError = int32_t(error);
    s->mCompletionPending = 1;
    s->mMutex.Unlock();
}

void FEGeoStreamer::LoadEndCallback(int32_t value, int32_t error) {
    LoadRequest* r = mCurrentRequest;
    mCurrentRequest = nullptr;
    if (!r) {
        Diag_Printf("geometry streamer: a read ended with no request in flight; ignored");
        return;
    }
    StreamSlot& slot = mSlots[r->part];
    StreamBuffer& target = slot.buffers[slot.index];
    const uint32_t size = SubNodeSize(r->subNode);
    // A short read counts as a failure: 4000 bytes arriving for a sub-node of 4096 are not
    // installed.
    if (error != 0 || uint32_t(value) < size) {
        Diag_Printf("geometry streamer: the read of sub-node %d (part %d) failed: %s", r->subNode, r->part,
                    error != 0 ? "the file layer reported an error" : "fewer bytes than asked arrived");
        target.flags &= ~kBufferLoading;
        // The slot's id and index are unchanged, so the previous sub-node stays on show and its
        // buffer is not touched.
        mState = kFailed;
        return;
    }
    DL_vWaitForEndOfDrawing();
    // The old channels are marked before the new ones are set. In the opposite order, a channel
    // shared by both sub-nodes would lose its new pointer.
    if (slot.id >= 0) ClearSubNodePointers(slot.id);
    std::memcpy(target.data, mStaging, size);
    // The copy may still sit in the data cache; flushing writes it to main memory, where the
    // graphics hardware reads it.
    DCFlushRange(target.data, size);
    SetSubNodePointers(r->subNode, target);
    target.flags = (target.flags | kBufferValid) & ~kBufferLoading;
    slot.buffers[slot.index ^ 1].flags &= ~kBufferLoading;
    slot.id = r->subNode;
    // The swap: after a load into buffer 0 the index goes from 0 to 1, so buffer 0 is on show and
    // buffer 1 takes the next load. Its old contents no longer count as valid.
    slot.index ^= 1;
    slot.buffers[slot.index].flags &= ~kBufferValid;
    ++mReadsCompleted;
    FreeRequest(r);
    mState = mLoadQueueCount > 0 ? kQueued : kRunning;
}

void FEGeoStreamer::WaitForLoadEnd() { WaitWhileBusy(); }

// ---- closing --------------------------------------------------------------------------------------------

void FEGeoStreamer::Close(unsigned char clearPointers) {
    if (mClosed) return;
    // The read in flight uses both the file and the staging buffer, so it must end before they are
    // released below.
    WaitWhileBusy();
    if (mFile != -1) File_Close(mFile);
    mFile = -1;
    // With no model, EmptySlot skips the channels and only releases buffers, so the model's memory
    // is not touched.
    if (!clearPointers) mModel = nullptr;
    if (mStaging) gGolfAllocator.Free(mStaging, 0);
    mStaging = nullptr;
    mStagingSize = 0;
    for (StreamSlot& s : mSlots) EmptySlot(s);
    for (PrefetchSlot& p : mPrefetch) {
        EmptySlot(p);
        p.request = nullptr;
    }
    mPrefetchBufferSize = 0;
    mPrefetchQueueCount = 0;
    for (PrefetchSlot*& q : mPrefetchQueue) q = nullptr;
    mCurrentPrefetch = nullptr;
    ForgetRequests();
    for (int32_t& s : mPartSizes) s = -1;
    // This also clears an earlier kFailed.
    mState = kIdle;
    mModel = nullptr;
    mSkin = nullptr;
    mAlignment = 0;
    // Keeps only the prefetch flag, so an abort that was not yet honoured does not carry over to
    // the next file.
    mFlags &= kFlagPrefetch;
    mClosed = 1;
}
