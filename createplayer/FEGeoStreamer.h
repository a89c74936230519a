// The geometry streamer of the created golfer's model: per swappable part it holds the geometry of the
// sub-node on show, reads the geometry of a newly chosen sub-node from the model's geometry file in the
// background (one read at a time, through one staging buffer) and re-points the model's channels at the
// data once it has arrived. Reads complete on the file layer's thread, which only stores the completion
// under the mutex; everything else runs on the main thread inside Update.
#pragma once

#include <cstdint>

#include "core/threads.h"

struct HWDataHeaderT;
struct TSkin;
enum SkinPart_StateBufferE : int32_t;

class FEGeoStreamer {
public:
    // Answers of the request calls.
    enum Result : int32_t {
        kAccepted = 0,
        kAlreadyLoaded = 2,     // prefetch only
        kNoData = 3,            // the sub-node has no data (size 0)
        kNoRoom = 4,            // the load queue or the request pool is full
        kAlreadyRequested = 5,  // a request record already names the sub-node
        kInvalid = 6,           // no such sub-node, no usable model, or prefetching is off
    };
    // The streamer's state word.
    enum State : int32_t {
        kFailed = -1,
        kNew = 0,
        kIdle = 1,
        kRunning = 2,
        kQueued = 3,
        kPrefetchInFlight = 4,
        kLoadInFlight = 5,
    };
    static constexpr uint32_t kFlagAbort = 0x1u;
    static constexpr uint32_t kFlagPrefetch = 0x2u;  // never set in this system
    static constexpr int32_t kMaxParts = 32;
    static constexpr int32_t kMaxRequests = 37;
    static constexpr int32_t kLoadQueueSize = 32;
    static constexpr int32_t kPrefetchSlots = 5;
    // Bytes added to a part's largest sub-node size for each of its two slot buffers.
    static constexpr uint32_t kSlotSlack = 512;

    // Buffer flags.
    static constexpr uint32_t kBufferNotOwned = 0x1u;
    static constexpr uint32_t kBufferLoading = 0x2u;
    static constexpr uint32_t kBufferValid = 0x4u;

    struct StreamBuffer {
        uint32_t flags = 0;
        uint32_t size = 0;
        uint8_t* data = nullptr;
        // Gives the data back to the game allocator (unless not owned) and empties the buffer.
        void Release();
        // Allocates `bytes` in game memory (top placement, memory class 1, alignment 32); false when
        // there is no room (the buffer stays empty).
        bool Allocate(uint32_t bytes);
    };
    struct StreamSlot {
        int32_t id = -1;     // the sub-node held, -1 none
        uint16_t index = 0;  // the buffer the next load goes into; the other one is on show
        StreamBuffer buffers[2];
    };
    struct LoadRequest {
        uint8_t inUse = 0;
        int32_t subNode = -1;
        int32_t part = -1;
    };
    struct PrefetchSlot : StreamSlot {
        LoadRequest* request = nullptr;
    };

    static FEGeoStreamer* Instance();

    FEGeoStreamer();
    ~FEGeoStreamer();
    FEGeoStreamer(const FEGeoStreamer&) = delete;
    FEGeoStreamer& operator=(const FEGeoStreamer&) = delete;

    // Close(1), then opens the geometry file; state 1, or -1 when it does not open.
    void OpenFile(const char* path);
    // Waits for the read in flight, forgets every request and sub-node held, and sizes the buffers for
    // `model`. A model of more than 32 parts (or with tables that cannot be read) is not bound: the
    // streamer then holds no model and every request answers 6.
    void BindModel(HWDataHeaderT* model);
    // BindModel on the skin's model; arriving data is then converted and checked by the skin as loaded
    // data is (a channel whose data fails keeps the not-arrived mark).
    void BindSkin(TSkin* skin);
    Result RequestLoad(int32_t part, int32_t state, int32_t subState);
    // RequestLoad for every part's (state, sub-state) pair in the skin's state buffer `which` where both
    // are not negative; the callback is not used.
    void RequestSkinParts(TSkin* skin, SkinPart_StateBufferE which, void (*callback)(void*) = nullptr);
    // Prefetching is off: 6.
    Result RequestPrefetch(int32_t part, int32_t state, int32_t subState);
    // In state 1 only: state 2, then one Update.
    void BeginAsyncLoading();
    // One step; returns the state.
    int32_t Update();
    // Steps (with sound, drive checks and the file layer) while a read is queued or in flight.
    void WaitForLoadEnd();
    // Releases the file, the buffers and the requests; with `clearPointers` the channels of every
    // sub-node held are marked not arrived. A second Close without OpenFile between does nothing.
    void Close(unsigned char clearPointers);
    // The file layer's completion: stores the values under the mutex, nothing more.
    static void ThreadedLoadEndCallback(uint32_t value, uint32_t error);

    int32_t GetState() const { return mState; }
    void SetAbort() { mFlags |= kFlagAbort; }

    // Fields, in order.
    QV::Thread::Mutex mMutex;
    uint8_t mCompletionPending = 0;
    uint8_t mClosed = 0;
    int32_t mCompletionValue = 0;
    int32_t mCompletionError = 0;
    int32_t mState = kNew;
    uint32_t mFlags = 0;
    int32_t mFile = -1;
    uint8_t* mStaging = nullptr;
    uint32_t mStagingSize = 0;
    int32_t mAlignment = 16;
    StreamSlot mSlots[kMaxParts];
    LoadRequest mRequests[kMaxRequests];
    LoadRequest* mLoadQueue[kLoadQueueSize] = {};
    int32_t mLoadQueueCount = 0;
    PrefetchSlot mPrefetch[kPrefetchSlots];
    PrefetchSlot* mPrefetchQueue[kPrefetchSlots] = {};
    int32_t mPrefetchQueueCount = 0;
    uint32_t mPrefetchBufferSize = 0;
    PrefetchSlot* mCurrentPrefetch = nullptr;
    LoadRequest* mCurrentRequest = nullptr;
    HWDataHeaderT* mModel = nullptr;
    int32_t mPartSizes[kMaxParts];
    // Sub-node reads completed and installed since start-up (for tools and tests).
    uint32_t mReadsCompleted = 0;
    // The skin whose model is bound through BindSkin, null otherwise.
    TSkin* mSkin = nullptr;

private:
    void LoadEndCallback(int32_t value, int32_t error);
    void WaitWhileBusy();
    void EmptySlot(StreamSlot& slot);
    void ClearSubNodePointers(int32_t subNode);
    void SetSubNodePointers(int32_t subNode, const StreamBuffer& buffer);
    void FreeRequest(LoadRequest* request);
    void ForgetRequests();
    LoadRequest* NewRequest(int32_t subNode, Result* result);
    uint32_t SubNodeSize(int32_t subNode) const;
    // The sub-node of (part, state, sub-state) of the bound model, -1 when any is outside its table.
    int32_t SubNodeOf(int32_t part, int32_t state, int32_t subState) const;
};
