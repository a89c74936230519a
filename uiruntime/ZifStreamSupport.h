// The runtime's streaming manager: movies streamed on demand from the front-end movie stream, movies
// loaded into and unloaded from target clips, and the residency of movie containers that arrive as "zfxf"
// chunks of the data streams (taken in, sorted by language, registered, kept and released by name).
//
// Screens put movie names into numbered lists (slots), ask for a slot to be streamed and release it again.
// Requests are queued and run one at a time from the runtime's per-frame update. The front-end stream's
// table of contents (a "zfxl" chunk of a container) tells where in the stream file each movie lies, in
// 24 KB blocks.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"
#include "uiruntime/TArrayInternal.h"

struct TStreamData;
struct Kesto3DChunkHdrS;

// The stream file that slots are streamed from.
inline constexpr const char kZifFrontEndStream[] = "Data\\StmFiles\\FEStrm.gcb";
// The chunk id of movie containers in the data streams.
inline constexpr uint32_t kZifContainerChunkId = 0x7A667866;  // 'zfxf'
// Blocks of the stream file, and the largest gap between two ranges that one read still spans.
inline constexpr uint32_t kZifStreamBlockBytes = 0x6000;
inline constexpr int32_t kZifRunGapBlocks = 18;
// Complete reads of a run after which a range whose chunk has not arrived is given up.
inline constexpr int32_t kZifRangeReadLimit = 3;
// The list that LoadMovie streams movies on demand into.
inline constexpr int32_t kZifOnDemandSlot = 4;

using ZifLoadNotifierFunction = void (*)(void* context, const char* a, const char* b);

// Who is told when a request completes: a movie-script function (flag set) or a host function with its
// context.
// A script notifier set with a text (flag 2) keeps the function name in the first 32 bytes of `function`
// and the text in the 64 bytes from kZifNotifierTextAt, and calls the function with that one text.
inline constexpr int kZifNotifierTextAt = 32;
struct ZifLoadNotifier {
    uint8_t scriptFlag;
    char function[99];      // zero-terminated script function path
    uint32_t hostFunction;  // address of a ZifLoadNotifierFunction
    ptr32<void> context;

    void Clear();
    void SetScript(const char* path);
    // A script function (at most 31 characters) called with one text (at most 63 characters).
    void SetScriptWithText(const char* path, const char* text);
    void SetHost(ZifLoadNotifierFunction function, void* context);
    // Calls the script function with the given texts (two, one or none) or the host function.
    void Call(const char* a, const char* b) const;
};
static_assert(sizeof(ZifLoadNotifier) == 108);

// A target-table entry: which movie went into which target clip.
struct LoadMovieNames {
    char name[32];
    char target[64];
    ZifLoadNotifier notifier;
};
static_assert(sizeof(LoadMovieNames) == 204);

enum ePreload : int32_t {
    kPreloadFree = 0,
    kPreloadRequested = 1,
    kPreloadRanged = 2,
    kPreloadArrived = 3,
};

struct PreLoadItem {
    char name[32];
    int32_t list;
    int32_t state;  // ePreload
};
static_assert(sizeof(PreLoadItem) == 40);

// A part of the stream file to read: blocks first to last (both included) and the movie's 1-based
// position in the table of contents.
struct PreloadOffsets {
    int32_t first;
    int32_t last;
    int32_t position;
};
static_assert(sizeof(PreloadOffsets) == 12);

enum eZifStreamAction : int32_t {
    kZifActionLoad = 0,
    kZifActionUnload = 1,
    kZifActionAddToList = 2,
    kZifActionStartSlot = 3,
    kZifActionStreaming = 4,
    kZifActionReleaseSlot = 5,
    kZifActionMarker = 6,  // in searches of the queue it stands for any kind
    kZifActionReleaseName = 7,
};

struct ZifStreamAction {
    int32_t kind;  // eZifStreamAction
    char name[32];
    char target[64];
    ZifLoadNotifier notifier;
    int32_t list;
    ptr32<ZifStreamAction> prev;
    ptr32<ZifStreamAction> next;
};
static_assert(sizeof(ZifStreamAction) == 220);

// The stream records of the resident containers, in arrival order.
struct StreamMemoryReleaseManager {
    TArrayInternal<ptr32<TStreamData>> mStreams;

    void AddStreamToReleaseLater(TStreamData* streamData);
    // Releases the resident container of that name, unless its movie is in use; nothing for a null or
    // empty name or while a release is under way.
    void ReleaseStreamName(const char* name);
};
static_assert(sizeof(StreamMemoryReleaseManager) == 12);

// The reader of the front-end stream's table of contents, a text of "&" tokens:
//   "&+PREFIX"  the prefix of the names that follow;
//   "&=" and two bytes: the big-endian block number of the group of movies that follows;
//   "&NAME"     a movie of the current group, named prefix + name (at most 63 characters).
struct ZifStreamTableOfContent {
    ptr32<const uint8_t> mText;
    uint32_t mSize;
    char mName[64];
    int32_t mPrefixLength;
    int32_t mReadPosition;
    int32_t mBlockOffset;

    void Set(const uint8_t* text, uint32_t size);
    void Rewind();
    // The next full movie name, or null at the end; with stopAtOffset also null just after an "&=" token
    // has set the block offset.
    const char* GetNextZFXNameInStream(bool stopAtOffset);
    // The block of the group that holds the movie (first case-insensitive match), -1 when absent, 0 when
    // there is no table. Asks the file layer to pre-open the stream file.
    int32_t GetOffset(const char* name) const;
    // The block of the first "&=" token after the read position, or -1 when none follows.
    int32_t PeekNextOffset() const;
};
static_assert(sizeof(ZifStreamTableOfContent) == 84);

class ZifStreamSupport {
public:
    // A stream support from the runtime's memory, or null.
    static ZifStreamSupport* Create();
    static void Destroy(ZifStreamSupport* support);

    // Takes the front-end stream's table of contents (a "zfxl" payload, used in place).
    void SetTableOfContents(const uint8_t* text, uint32_t bytes);

    // ---- Public operations (names are lower-cased in place first) ----
    void AddToSlot(int32_t slot, char* name);
    void StreamSlot(int32_t slot, const ZifLoadNotifier* notifier);
    void ReleaseSlot(int32_t slot, const ZifLoadNotifier* notifier);
    void ReleaseSwfName(const char* name);
    void LoadMovie(const char* target, char* name, const ZifLoadNotifier* notifier);
    void UnloadMovie(const char* target, char* name);
    bool IsStreaming() const { return mFirst.get() != nullptr; }
    // 0 no, 1 yes, 2 resident but an add or release request of its slot is queued.
    int32_t IsMovieAvailableNow(const char* name, const char* target, bool anyState) const;
    // Runs the queue; once per frame.
    void Update();

    // ---- The residency's side ----
    bool AcceptRessourceFromAssocRef(uint32_t reference);
    void GotNewZFXFromStream(const char* name);
    void FreeResource(const char* name);
    // True while a slot is being streamed (from its start until its file is closed).
    bool IsPreloading() const { return mPreloading != 0; }

    // ---- Internals (reached by the tests) ----
    int32_t RunAction(ZifStreamAction* action);
    int32_t AddToPreloadListNow(ZifStreamAction* action);
    bool StartPreLoadInternal(int32_t slot);
    bool NextBlock();
    int32_t StreamProgress(ZifStreamAction* action);
    void CancelStreamingUpdateStates();
    int32_t LoadMovie(ZifStreamAction* action);
    int32_t UnloadMovie(ZifStreamAction* action);
    void LoadMovieInternal(int32_t index, const ZifStreamAction* running);
    void UnloadMovieInternal(int32_t index);
    void UnloadMovieInternal(const char* target, const char* name);
    void ReleaseSubInstance(const char* target);
    bool CancelLoading(int32_t slot);
    int32_t ReleaseXSectionSlot(ZifStreamAction* action);
    bool IsReadyToRelease(int32_t slot, int32_t expected, bool clear);
    bool CheckSwfNobodyWantToReleaseIt(int32_t list) const;
    void ReleaseInstanceUsedIn(const char* target, int32_t keep);
    void RemoveDeadEntries();
    void FreePreloadItem(PreLoadItem& item);
    PreLoadItem* FindPreloadItem(const char* name);
    ZifStreamAction* NewAction(int32_t kind, const char* name, const char* target,
                               const ZifLoadNotifier* notifier, int32_t list);
    void Enqueue(ZifStreamAction* action);
    void InsertBefore(ZifStreamAction* action, ZifStreamAction* before);
    void Unlink(ZifStreamAction* action);
    ZifStreamAction* Last() const;
    void PurgeQueue();

    // Fields, in the record's order (184 bytes).
    TArrayInternal<LoadMovieNames> mTargets;
    TArrayInternal<PreLoadItem> mItems;
    TArrayInternal<PreloadOffsets> mRanges;
    ptr32<ZifStreamAction> mFirst;
    ptr32<ZifStreamAction> mCurrent;
    uint8_t mCompact;
    uint8_t mReleasePhase;
    int32_t mReleaseDelay;
    StreamMemoryReleaseManager mReleaseManager;
    ZifStreamTableOfContent mToc;
    int32_t mRangeFirst;
    int32_t mRangeLast;
    uint8_t mPreloading;
    uint8_t mStreamOpen;
    int32_t mStreamFile;
    int32_t mPreloadList;
    int64_t mPreloadStart;
    uint8_t mCancel;
    // The reads of the current run: the position of its first range and how often it was read whole.
    uint8_t mRunReads;
    int16_t mRunFirstPosition;
};
static_assert(sizeof(ZifStreamSupport) == 184);

// The data-stream hooks of movie containers.
bool ZifCheckResource(Kesto3DChunkHdrS* header);
void ZifParseResource(TStreamData* streamData);
// Releases a container's registry entry and target-table entries; false when its movie is in use.
bool ZifFreeResource(TStreamData* streamData);
// Keeps, copies (the current language, cut from the name) or drops (another language) a chunk by the
// language suffix in its container's name; false when the chunk was dropped.
bool LanguageFixupAndKeep(TStreamData*& streamData);
// Loads a kept container into the registry; false when it is unwanted or refused.
bool LoadStreamZFX(TStreamData* streamData);
