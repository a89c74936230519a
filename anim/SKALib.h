// The animation library: the SAL, BNK and clip-file index images, the loaded library and its lookups,
// the parallel walk over two libraries, custom animations and small clip queries; the animation manager
// with its clip streamer and clip cache; the stream callbacks of the library chunks; the per-gender
// patch lists and the per-character library merge.
#pragma once

#include <atomic>
#include <cstdint>
#include <cstring>

#include "anim/SKA.h"
#include "game/Singleton.h"
#include "platform/base/Ptr32.h"

struct TCharacter;
struct TStreamData;

// ---- states and name tables ---------------------------------------------------------------------------

enum SKAStateE : int32_t {
    kSKAState_Swing = 0,
    kSKAState_PreHit,
    kSKAState_Fidget_Ambient,
    kSKAState_Fidget_Idle,
    kSKAState_Fidget_Inactivity,
    kSKAState_ShotReaction,
    kSKAState_RemoveBall,
    kSKAState_KorvoVision,
    kSKAState_NeutralToAddress,
    kSKAState_PuttTap,
    kSKAState_PuttTimed,
    kSKAState_InActivity,
    kSKAState_MiscButton1,
    kSKAState_MiscBitton2,
    kSKAState_BallDrop,
    kSKAState_ShuffleFeet,
    kSKAState_CheckWind,
    kSKAState_CutSceneNIS,
    kSKAState_SuperSwing,
    kSKAState_TUTORIAL_PreHit,
    kSKAState_CustomAnims,
};

constexpr int32_t kSKANumStates = 21;
constexpr int32_t kSKANumEmotions = 8;
constexpr int32_t kSKANumClubs = 6;
constexpr int32_t kSKANumShotTypes = 11;

extern const char* const gsStateNames[kSKANumStates];
extern const char* const gsStateEmotionNames[kSKANumEmotions];
extern const char* const gsClubNames[kSKANumClubs];
extern const char* const gsShotTypeNames[kSKANumShotTypes];

// ---- file records -------------------------------------------------------------------------------------

constexpr uint32_t kSALHeaderSize = 328;
constexpr uint32_t kSKALookupSize = 36;
constexpr uint32_t kSKABankHeaderSize = 32;
constexpr uint32_t kSACIndexRecordSize = 28;
constexpr uint32_t kSKAMaxClipSize = 153600;
constexpr int32_t kSKAStreamedBits = 1000;

// Record flags.
constexpr uint16_t kSKARecAliasBase = 0x2;
constexpr uint16_t kSKARecCached = 0x4;
constexpr uint16_t kSKARecAliasPatch = 0x8;
constexpr uint16_t kSKARecFilePlace = 0x20;
constexpr uint16_t kSKARecPlaceStale = 0x40;
constexpr uint16_t kSKARecResident = 0x80;

// A 32-bit word of the tree that may lie on any even offset: read and written whole through these.
struct SKAWord32 {
    uint8_t bytes[4];
    uint32_t get() const {
        uint32_t v;
        std::memcpy(&v, bytes, 4);
        return v;
    }
    void set(uint32_t v) { std::memcpy(bytes, &v, 4); }
};

// A clip record (36 bytes).
struct TSKALookup {
    char name[16];
    int16_t refCount;
    uint16_t flags;
    uint32_t word20;
    uint32_t size;
    uint32_t clip;    // file: offset in the embedded data; run time: clip address (or aliased record)
    uint32_t word32;  // kept from the file; the clip-file offset while the clip streams

    TSkeletonAnimation* Clip() const { return PtrOf<TSkeletonAnimation>(clip); }
};
static_assert(sizeof(TSKALookup) == kSKALookupSize);

// Tree nodes; offsets are signed 16-bit values from the tree start, negative = absent.
struct TSKAStateNode {
    int16_t defaultList;
    int16_t emotions[kSKANumEmotions];
    int16_t unused;
};
static_assert(sizeof(TSKAStateNode) == 20);
struct TSKAEmotionNode {
    int16_t clubs[kSKANumClubs];
    int16_t unused;
};
static_assert(sizeof(TSKAEmotionNode) == 14);
struct TSKAClubNode {
    int16_t value0;
    int16_t defaultList;
    int16_t shotTypes[kSKANumShotTypes];
    int16_t value26;
    SKAWord32 value28;
};
static_assert(sizeof(TSKAClubNode) == 32);
// A list of alternatives: `count` consecutive SKA entries from `first`; the run-time word holds the
// inclusion bits while libraries merge, then the played mask.
struct TSKALIBAnim {
    int16_t count;
    int16_t first;
    SKAWord32 mask;
};
static_assert(sizeof(TSKALIBAnim) == 8);

// List run-time bits while patching.
constexpr uint32_t kSKAListKept = 0x1;
constexpr uint32_t kSKAListSuperseded = 0x2;

struct TSKABank;

// The loaded library: the swapped 328-byte header of a SAL image with its run-time slots filled.
struct TSKALibrary {
    int32_t stateOffsets[64];
    uint8_t checksum[8];
    uint32_t value264;
    int32_t defaultListOffset;
    uint32_t treeSize;
    uint32_t numSKA;
    uint32_t numRecords;
    ptr32<char> tree;
    ptr32<uint32_t> skaTable;
    ptr32<uint16_t> recordIndex;
    ptr32<char> image;
    uint32_t totalClipSize;
    ptr32<TSKALookup> records;
    ptr32<char> clipData;
    uint32_t bank;  // file: non-zero when bank-backed; run time: the bank's address
    uint32_t flags;
    uint32_t value320;
    uint16_t value324;
    uint16_t numSKA16;

    TSKABank* Bank() const { return PtrOf<TSKABank>(bank); }
    // Loaded from a bank-backed image: its SKA entries may name streamed clips (the shared bit set).
    bool BankBacked() const { return bank != 0 && !records; }
    // The clip of SKA entry i, or null: an empty entry, a streamed index of a bank-backed library, or (in
    // a merged library) the address of one of its own records, whose clip has not streamed yet.
    TSkeletonAnimation* EntryClip(uint32_t i) const;
    TSKAStateNode* StateNode(int32_t state) const;
    TSKALIBAnim* ListAt(int32_t offset) const;

    TSKALIBAnim* GetAnimationList_Anim(int32_t state, int32_t emotion, int32_t club, int32_t shotType,
                                       int32_t* count, uint32_t* fallback, SKAWord32** mask, int32_t* first) const;
    uint32_t* GetAnimationList(int32_t state, int32_t emotion, int32_t club, int32_t shotType, int32_t* count,
                               uint32_t* fallback, SKAWord32** mask, int32_t* first) const;
    TSkeletonAnimation* GetAnimation(int32_t player, int32_t state, int32_t emotion, int32_t club, int32_t shotType,
                                     uint32_t* fallback, const char* name, unsigned char* streamed);
    bool WasPlayedLast(int32_t player, const char* name, char** slot, int32_t state, int32_t emotion,
                       int32_t club) const;
    TSkeletonAnimation* FindAnimation(const char* name) const;
};
static_assert(sizeof(TSKALibrary) == kSALHeaderSize);

// A clip bank (BNK image head, 32 bytes; the clip table follows). The per-gender slot tables of the
// patching are banks too.
struct TSKABank {
    uint8_t checksum[8];
    uint32_t numClips;
    uint32_t value12;
    ptr32<uint32_t> clipTable;
    ptr32<TStreamData> chunk;
    uint32_t unused[2];
};
static_assert(sizeof(TSKABank) == kSKABankHeaderSize);

// A clip-file index record (28 bytes).
struct TSACIndexRecord {
    uint32_t offset;
    uint32_t storedSize;
    char name[16];
    uint8_t unused[4];
};
static_assert(sizeof(TSACIndexRecord) == kSACIndexRecordSize);

struct SKAStreamIndex {
    TSACIndexRecord* records;
    int32_t count;
};
extern SKAStreamIndex s_skaStreamIndexTable[2];

// One bit per SKA entry index below 1,000: the entry names a streamed clip.
extern uint8_t sStreamedSkasBitArr[(kSKAStreamedBits + 7) / 8 + 1];
bool SKALIB_IsStreamedEntry(int32_t index);

// The last-picked clip names: [player 0..2][ShotReaction, PreHit][emotion][club][16].
constexpr uint32_t kLastAnimPlayedSize = 4608;
extern char* gsLastAnimPlayed;

// Position of SKALIB_ForEveryState's walk (-1 outside it).
extern int32_t gForEveryState_CurrentState;
extern int32_t gForEveryState_CurrentEmotion;
extern int32_t gForEveryState_CurrentClub;
extern int32_t gForEveryState_CurrentShotType;

// ---- loading and lookups ------------------------------------------------------------------------------

// Builds a library in place from a SAL image of `size` bytes (its start moved up to 16 bytes). Null, with a
// diagnostic, for a bank-backed image without a bank and for any header, table, record, tree, list or
// clip that does not fit the image or the tables.
TSKALibrary* SKALIB_LoadSALFromMem(char* image, TSKABank* bank, uint32_t size);
// Builds a clip bank in place; null when its head or offset table does not fit. A clip that does not
// load leaves its entry null.
TSKABank* SKALIB_LoadBNKFromMem(char* image, uint32_t alignment, uint32_t size);
// Converts the tree of a library whose tree has been checked.
void SKALIB_SwapHeader(TSKALibrary* library, char* source, char* destination);
void SKALIB_Free(TSKALibrary* library);

using SKALIBForEveryStateFunc = int32_t (*)(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* listA,
                                            TSKALIBAnim* listB, void* user, int32_t level, int32_t index);
int32_t SKALIB_ForEveryState(TSKALibrary* a, TSKALibrary* b, SKALIBForEveryStateFunc callback, void* user);

struct TSKALibPatch;
using CustomAnimationName_t = char[16];
void SKALIB_ReplaceWithCustomSalByState(TSKALibPatch* patch, int32_t gender, int32_t state, int32_t club,
                                        int32_t emotion, int32_t shotType, const CustomAnimationName_t* names,
                                        int32_t count);
void SKALIB_LoadCustomAnims(int32_t gender);

struct TSwingProfileFrameS {
    float v[6];
};
int32_t SKA_GetSwingProfileInfo(const TSkeletonAnimation* clip, float time, TSwingProfileFrameS* frame);
uint32_t SKA_IsTalkyAnim(const TSkeletonAnimation* clip);
bool SKA_HasTalkyVoiceTag(const TSkeletonAnimation* clip);

// Makes and frees the last-played table (the character module's start and close).
void SKALIB_InitModuleTables();
void SKALIB_CloseModuleTables();

// ---- patches ------------------------------------------------------------------------------------------

constexpr int32_t kSKAMaxPatches = 10;
constexpr uint32_t kSKAMergedLibrarySize = 10240;

struct TSKALibPatch {
    TSKALibrary* library;
    char* image;
    uint32_t imageSize;
    int32_t id;
    int32_t modelId;
    uint8_t custom;
    uint32_t savedTreeSize;
    TCharacter* character;
};

struct TSKALibPatchList {
    TSKALibrary* base;
    char* baseImage;
    uint32_t baseImageSize;
    TSKALibPatch patches[kSKAMaxPatches];
    int32_t numPatches;
    int32_t word;

    static void** sBackupPatchList;
    bool BackupPatchCreateTempBuffers();
    int32_t ReduceUnreferencedStatesForChildPatches(uint32_t* size);
};

int32_t _ManageInclusionFlags(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* listA, TSKALIBAnim* listB, void* user,
                              int32_t level, int32_t index);
int32_t _ReduceUnreferencedStates(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* listA, TSKALIBAnim* listB,
                                  void* user, int32_t level, int32_t index);
int32_t _GenerateSKALibEntry(TSKALibrary* a, TSKALibrary* b, TSKALIBAnim* listA, TSKALIBAnim* listB, void* user,
                             int32_t level, int32_t index);
void _GET_BANK_SKA(TSKALibrary* library, int32_t record, TSKALookup* destination);

void SKALIB_FreePatchLists();
void SKALIB_FreePatchLists_PerHoleData();

// ---- the manager, the streamer and the cache ------------------------------------------------------------

enum StreamAnimCallbackReason : int32_t { kStreamAnim_Ready = 0, kStreamAnim_Dropped = 1 };
using StreamAnimCallback = void (*)(StreamAnimCallbackReason reason, TSkeletonAnimation* clip, void* user);
using StreamProgressCallback = void (*)();

constexpr int32_t kSKACacheBlocks = 4;
constexpr uint32_t kSKAClipRegionSize = 716800;

struct SKACacheBlock {
    ptr32<char> address;
    uint8_t inUse;
    uint8_t pad[3];
};
static_assert(sizeof(SKACacheBlock) == 8);

struct SKALibAnimationCache {
    char* memory;
    int32_t numBlocks;
    uint32_t blockSize;
    int32_t numInUse;
    SKACacheBlock* blocks;
};

// Set by the file layer's worker when a clip-file read ends; the main thread polls it.
extern std::atomic<uint8_t> gSKALIB_AsyncReadDone;
void SKALIB_AsyncReadCallback(uint32_t bytes, uint32_t failed);

int32_t SKALIB_FileOffsetCompareFunc(const void* a, const void* b);
bool SKALIB_PatchSkaLookupForStreamFile(TSKALookup* record, int32_t gender);

class SKAStreamer {
public:
    enum State : int32_t { kIdle = 0, kQueued = 1, kReading = 2, kReadDone = 3, kFinishing = 4 };

    TSKALookup** records = nullptr;
    int32_t count = 0;
    int32_t gender = 3;
    StreamProgressCallback progress = nullptr;
    float interval = 0.0f;
    int32_t nextIndex = 0;
    int32_t state = kIdle;
    TCharacter* character = nullptr;
    float timeStat = 0.0f;
    int32_t file = -1;
    int32_t fileGender = 3;
    int64_t readStart = 0;
    int32_t parseFirst = 0;
    int32_t parseCount = 0;
    int64_t lastProgress = 0;
    uint8_t parsing = 0;
    char* buffers = nullptr;  // read buffer, parse copy, decode buffer: three blocks of 153,600 bytes
    char* decodeBuffer = nullptr;
    TSKABank* bank = nullptr;
    TSKALibPatchList* patchList = nullptr;
    SKALibAnimationCache* cache = nullptr;
    // The outstanding read: where it starts in the file and how many bytes it must deliver.
    uint32_t readOffset = 0;
    uint32_t readNeeded = 0;

    bool QueueSkaList(TSKALookup** list, int32_t n, int32_t gender, StreamProgressCallback progress,
                      float interval, char* buffers, char* decode, TSKABank* bank, TSKALibPatchList* patches,
                      SKALibAnimationCache* cache, TCharacter* character);
    void Update();
    void StartingAnimStreaming();
    void UpdatingAnimStreaming_Iterate();
    void FinishingAnimStreaming();
    int32_t KickOffNextSKARead(int32_t fileSlot, TSKALookup** list, int32_t n, int32_t index, char* buffer,
                               uint32_t bufferSize);
    void ParseInStreamedSKAs(TSKALookup** list, char* buffer, int32_t gender, int32_t first, int32_t n, char* decode,
                             uint32_t bufferSize);
    void Abort();
    void CloseFile();

private:
    void PumpAndProgress();
    void DropRecords(int32_t first, int32_t n, const char* why);
};

class SKALibAnimationManager : public Singleton<SKALibAnimationManager> {
public:
    uint8_t buffersExist = 0;
    uint8_t mixedGenders = 0;
    // Per animation gender: set, the golfer plays only ambient fidgets and plain pre-hits and reactions.
    uint8_t genderOverride[3] = {};
    TSKALibPatchList patchLists[3]{};
    TSKABank* banks[3]{};
    TSKALibrary* libraries[3]{};
    uint32_t savedWord = 0;
    TSKALibrary* requestLibrary = nullptr;
    TSKALookup* requestRecord = nullptr;
    StreamAnimCallback completion = nullptr;
    void* completionUser = nullptr;
    uint32_t regionUsed = 0;
    char* region = nullptr;
    char* streamBuffers = nullptr;
    SKAStreamer streamer;
    SKALibAnimationCache cache{};

    ~SKALibAnimationManager() override = default;

    void Init();
    void Shutdown();
    TSkeletonAnimation* StreamSingleAnimFromSac(const char* name, TSKALibrary* library, int32_t gender,
                                                StreamProgressCallback progress, float interval, bool asynchronous,
                                                StreamAnimCallback completion, void* user, TCharacter* character);
    void StreamAnimationsFromSac(TSKALookup** records, int32_t count, int32_t gender, StreamProgressCallback progress,
                                 float interval, TCharacter* character);
    bool LoadSKAFromSac(TSKALookup* record, char* decoded, uint32_t size, int32_t gender, TCharacter* character);
    void FinalizeStreamedSka();
    void AbortAnimAsyncStreaming();
    bool ClearOneAnimCacheBlock();
    void ClearStreamedSkaCache(int32_t gender);
    void ReleaseSKAFromCharacters(TSkeletonAnimation* clip);
    void HandleGameEvents(int32_t player, int32_t event);

    // Patching (per hole).
    void PatchAllSAL(int32_t reserve);
    uint32_t PatchAll(int32_t gender);
    void SetBudgetSALBankParams(int32_t reserve);
    void MarkSACIDAsDoneStreaming(int32_t id);
    static void Report(const char* format, ...);
    // Allocates the 716,800-byte clip region once; the cache takes the whole blocks left after the
    // slot tables (at most four).
    bool MakeRegion();
    void LayOutCache();

    // Frees the block of the cache that holds `clip` (no release from characters).
    void FreeBlockOf(const TSkeletonAnimation* clip);
    bool RequestPending() const { return requestRecord != nullptr; }
};

SKALibAnimationManager* SKALibMgr();
// Allocates the three clip stream buffers once; false when there is no memory.
bool SKALIB_MakeStreamBuffers(SKALibAnimationManager* m);

extern int32_t gsiNextGenderToStream;
extern int32_t gsiReStreaming;

void SKALIB_Init_Hole();
void SKALIB_Close_Hole();
void SKALib_SetRestreaming(int32_t flag);
void SKALib_HandleGameEvents(int32_t player, int32_t event);

// ---- stream callbacks ---------------------------------------------------------------------------------

extern void* gpFESalData;
extern int32_t gNumSalsLoaded;

void SKALib_vStreamCallback(TStreamData* chunk);
void SKALib_vBankStreamCallback(TStreamData* chunk);
void SAC_vStreamHeaderCallback(TStreamData* chunk);
void SKALib_vUnregisterStreamClients();
void SALLOAD_LoadSalCallbackIG(TStreamData* chunk);
void SALLOAD_LoadSalCallbackFE(TStreamData* chunk);
void SALLOAD_LoadFlagSalCallbackIG(TStreamData* chunk);
void SALLOAD_LoadSALIntoPatch(const char* image, uint32_t size, TCharacter* character);
void SALLOAD_RegisterStreamClientsFE();
void SALLOAD_UnRegisterStreamClientsFE();
void SALLOAD_UnRegisterCharacterCallback();
void SALLOAD_RegisterFlagCallback();
void SALLOAD_UnRegisterFlagCallback();
void SALLOAD_ResetSalLoader();
// The front-end golfer takes the waiting image: a library built with the bank of `gender`, or null.
TSKALibrary* SALLOAD_AssignSalToCharacter(int32_t gender);
