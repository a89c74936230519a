// The front-end viewer's animations: the two clip banks read on demand into three clip buffers
// (FEAnimStreamer), and the queue of requested animations played one after the other on the viewer's
// golfer with lead-in and lead-out clips, repeats and fades (FEAnimManager).
#pragma once

#include <cstdint>

struct TCharacter;
struct TSkeletonAnimation;

constexpr int32_t kFEBankHeaderSize = 8192;
constexpr int32_t kFEBankReadUnit = 2048;
constexpr int32_t kFEClipBuffers = 3;
constexpr int32_t kFEQueueEntries = 6;
constexpr int32_t kFEKillListSize = 3;
extern const char* const kFEMaleBankPath;    // "data/StmFiles/FEStMBnk.gcb"
extern const char* const kFEFemaleBankPath;  // "data/StmFiles/FFStMBnk.gcb"

class FEAnimStreamer {
public:
    enum StreamGroupType : int32_t { kMale = 0, kFemale = 1 };

    struct SkaEntry {
        char name[16];
        uint32_t offset;  // file offset of the clip
        uint32_t size;    // bytes
    };
    struct StreamGroup {
        char path[64];
        int32_t count;
        SkaEntry* entries;
    };
    struct ClipBuffer {
        uint32_t size;
        char* data;
        TSkeletonAnimation* clip;
        SkaEntry* entry;  // null when free
    };

    StreamGroup groups[2];
    ClipBuffer buffers[kFEClipBuffers];

    FEAnimStreamer();
    // Reads the bank's header into the group's entry table. A missing, short or malformed bank leaves the
    // group empty (with a diagnostic for a malformed one).
    void LoadStreamableFilesHeader(StreamGroupType group, const char* path);
    // Reads clip `index` of the group into a free clip buffer and makes it in place; null when the index
    // is outside the group, the read fails, no buffer is free or the clip cannot be made.
    TSkeletonAnimation* LoadSKA(StreamGroupType group, int32_t index);
    // The first free buffer takes a new block of `size` bytes for the entry; null when all are in use.
    char* GetFreeBuffer(int32_t size, SkaEntry* entry);
    // The index of the entry named `name` (case ignored, 16 characters) in the group, or -1.
    int32_t FindEntry(StreamGroupType group, const char* name) const;
    // The buffer holding a clip of that name, or null.
    ClipBuffer* FindBuffer(const char* name);
    void FreeBuffer(ClipBuffer* buffer);
    void FreeAllBuffers();
    void FreeGroups();
};

class FEAnimManager {
public:
    enum AnimState : int32_t {
        kEmpty = 0,
        kQueued = 1,
        kPlayingLeadIn = 3,
        kWaitFadeIn = 4,
        kFadingIn = 5,
        kLeadInDone = 6,
        kPlayingMain = 7,
        kFadingOut = 8,
        kPlayingLeadOut = 10,
    };
    enum WhenToPlay : int32_t { kNow = 0, kNowToo = 1, kRepeatedly = 2, kAfter = 3 };
    enum TransitionType : int32_t { kCut = 0, kCutSoft = 1, kFade = 2, kLeadIn = 3, kLeadInSoft = 4, kFadeLeadIn = 5 };
    enum RepeatMode : int32_t { kOnceHold = 0, kOnceFadeOut = 1, kLoop = 2 };
    enum TransAnimType : int32_t { kClipLeadIn = 0, kClipMain = 1, kClipLeadOut = 2 };

    struct Entry {
        AnimState state;
        char name[16];
        char camera[33];
        uint8_t replace;
        TransitionType transition;
        uint8_t idleAfter;
        uint8_t turnable;
        RepeatMode repeat;
        float fadeStart;
        float fadeLength;
        int32_t leadInRepeats;
        int32_t playCount;
        int32_t playLimit;
    };

    Entry queue[kFEQueueEntries];
    TCharacter* golfer;
    int32_t head;
    int32_t count;
    TSkeletonAnimation* playing;
    FEAnimStreamer streamer;
    char streamedInUse[16];
    char killList[kFEKillListSize][16];

    FEAnimManager();
    // Queues an animation; a full ring refuses the new entry (with a diagnostic), the head untouched.
    void QueueAnimation(const char* name, const char* camera, WhenToPlay when, TransitionType transition,
                        unsigned char idleAfter, unsigned char turnable, RepeatMode repeat);
    void ClearQueue();
    bool PlayAnimation(const char* name, const char* camera, unsigned char w, TransAnimType kind);
    TSkeletonAnimation* GrabAnimation(const char* name);
    void AddToKillList(const char* name);
    void SetCurrentAnimState(AnimState state);
    void Update();

    Entry* Head() { return count > 0 ? &queue[head] : nullptr; }
    // The entry after the head when it is queued (state 1), else null.
    Entry* Next();

private:
    TSkeletonAnimation* FindClip(const char* name, bool* streamed);
    void RunHead();
    void KillPass();
    float TimeLeft() const;
    float ClipTime() const;
};

// Where the front end plays a clip on the golfer and switches its camera (the viewer's own step).
bool sFE_PlayAnimAndCamera(TSkeletonAnimation* clip, const char* camera, unsigned char w);
