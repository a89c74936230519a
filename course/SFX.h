// The effect framework: data-defined effect sequences (a time line of channels, each starting one
// instance of an effect type), the table of effect types, the effect heap, the running sequencers, the
// containers that start a sequence whenever their place comes into view, and the visual entities that
// the hole data places on the course.
#pragma once

#include <cstdint>

#include "core/HashedString.h"
#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

struct TBasicActorS;
struct TStreamData;
struct RC_SRenderCtx;
struct HE_SHeap;
struct TEffectS;
struct TSFXEventS;
struct TSFXSequencer;
struct TSFXContainerS;

// ---- definitions (big-endian, used in place) -------------------------------------------------------------

// One channel of a definition (48 bytes).
struct TSFXChannelS {
    be_ptr32<uint8_t> effect;  // offset of the effect header in the data; a pointer after parsing; 0: dropped
    bef32 start;               // seconds
    be32 variantMask;          // bit v: plays for ball-surface variant v
    be32 seasonMask;
    be32 hourMask;
    be32 flags;
    be32 words[4];
    bef32 detailLimit;  // 0: none
    be32 word5;
};
static_assert(sizeof(TSFXChannelS) == 48);

// A sequence definition: the body of an 'sfx ' chunk (136 bytes plus 48 for every channel after the first).
struct TSFXSequencerParamS {
    TUnion128 name;
    be32 formatTag;  // 0x34304956 or 0: effect headers of two 16-bit words; else one 32-bit type word
    be_ptr32<TStreamData> chunk;
    be_ptr32<TSFXSequencerParamS> backup;
    uint8_t unused28[36];
    be32 flags;
    bef32 duration;  // 0 or less: no set length
    be32 numChannels;
    bef32 radius;
    be32 group;
    bef32 containerRadius;
    TSFXChannelS channels[1];
};
static_assert(sizeof(TSFXSequencerParamS) == 136);

constexpr uint32_t kSFXCurrentFormatTag = 0x34304956;
constexpr uint32_t kSFXDefinitionHeaderSize = 88;
constexpr int32_t kSFXDefinitionCapacity = 375;

// Bytes of a definition of n channels as the framework copies it.
inline uint32_t SFX_DefinitionSize(int32_t n) { return 136u + 48u * uint32_t(n - 1); }

// Sequence flags (definition and running sequencer).
constexpr uint32_t SFX_FOLLOW_CAMERA = 0x1;
constexpr uint32_t SFX_PARSE_CLEARED = 0x2;
constexpr uint32_t SFX_NO_VIS_TEST = 0x4;
constexpr uint32_t SFX_CONTAINER_RADIUS = 0x10;
constexpr uint32_t SFX_KEEP_UNSEEN = 0x20;
constexpr uint32_t SFX_CAMERA_SPACE = 0x40;
constexpr uint32_t SFX_OWN_POSITION = 0x80;
constexpr uint32_t SFX_REMOVED = 0x2000;
constexpr uint32_t SFX_ALL_DONE = 0x4000;
constexpr uint32_t SFX_STOPPED = 0x40000;
constexpr uint32_t SFX_FINISHED = 0x100000;
constexpr uint32_t SFX_ACTOR_PARENT = 0x200000;
constexpr uint32_t SFX_MATRIX_FRESH = 0x400000;
constexpr uint32_t SFX_EXTRA_MATRIX = 0x1000000;
constexpr uint32_t SFX_NEVER_CULLED = 0x2000000;
constexpr uint32_t SFX_CONTAINER_EFFECT = 0x4000000;
constexpr uint32_t SFX_FINISH_UNSEEN = 0x8000000;
constexpr uint32_t SFX_SHARED_PARAMS = 0x20000000;

// Channel flags.
constexpr uint32_t SFXCH_MASTER = 0x10;
constexpr uint32_t SFXCH_SLAVE = 0x20;
constexpr uint32_t SFXCH_POSITION_ONLY = 0x40;
constexpr uint32_t SFXCH_STARTED = 0x2000000;
constexpr uint32_t SFXCH_NEEDS_CONTAINER = 0x4000000;
constexpr uint32_t SFXCH_RETRIGGER = 0x8000000;
constexpr uint32_t SFXCH_HIDDEN = 0x20000000;
constexpr uint32_t SFXCH_STOPPED = 0x40000000;
constexpr uint32_t SFXCH_DONE = 0x80000000;

// Effect flags.
constexpr uint32_t SFXFX_FINISHED = 0x1;
constexpr uint32_t SFXFX_ENDLESS = 0x2;
constexpr uint32_t SFXFX_CAMERA_SPACE = 0x4;
constexpr uint32_t SFXFX_MASTER = 0x8;
constexpr uint32_t SFXFX_SLAVE = 0x10;
constexpr uint32_t SFXFX_POSITION_ONLY = 0x20;
constexpr uint32_t SFXFX_RETIRED = 0x40000000;
constexpr uint32_t SFXFX_CAMERA_SEQUENCE = 0x80000000;

// Owner ids.
constexpr uint64_t SFX_NO_OWNER = 0x00000000FFFFFFFFull;
constexpr uint64_t SFX_EVERY_OWNER = 0x00000000FFFFFFFEull;
constexpr uint64_t SFX_BALL_OWNER = 0x00000000FFFFFFFCull;

// Local-global slot tags.
constexpr uint32_t SFX_SLOT_CONSTANT = 0x51E2E3E4;
constexpr uint32_t SFX_SLOT_CHANNEL = 0x61F2F3F4;

// ---- run-time records ------------------------------------------------------------------------------------

using SFXMatrix = float[4];  // a row of a 4 x 4 matrix; matrices are float[4][4], rows 0-2 the axes, row 3 the position

// The run-time copy of a channel inside a running sequencer (48 bytes).
struct TSFXEventS {
    float fStart;
    uint32_t uiFlags;
    int32_t iType;  // -1: no effect
    ptr32<uint8_t> pParams;
    ptr32<TEffectS> spEffect;
    uint32_t auiWords[4];
    uint16_t usSize;
    uint8_t ucDetailLimit;
    uint8_t ucPad;
    uint32_t uiWord5;
    float fLinger;
};
static_assert(sizeof(TSFXEventS) == 48);

// The common header of every effect instance (152 bytes); the type's own fields follow.
struct TEffectS {
    float Local[4][4];
    float World[4][4];
    ptr32<TEffectS> spNextFree;
    uint32_t uiFlags;
    float fDistance;
    ptr32<TSFXSequencer> spSequencer;
    ptr32<SFXMatrix> pParent;
    ptr32<SFXMatrix> pDraw;
};
static_assert(sizeof(TEffectS) == 152);

// A running sequence (248 bytes plus 48 for every event after the first).
struct TSFXSequencer {
    uint32_t uiFlags;
    ptr32<TSFXSequencerParamS> spInit;
    ptr32<uint8_t> pParamBlock;
    ptr32<ptr32<TSFXSequencer>> pSlot;
    ptr32<TSFXSequencer> spNext;
    ptr32<TSFXContainerS> spContainer;
    uint64_t ulOwner;
    ptr32<SFXMatrix> pParent;
    ptr32<TBasicActorS> spActor;
    int32_t iAttachKind;  // 0 none, 1 actor matrix, 2 actor with a slot, 3 like 1 with its own matrix
    ptr32<TBasicActorS> spFollowActor;
    int32_t iSlot;
    float Local[4][4];
    ptr32<SFXMatrix> pExtra;
    float Offset[4];
    uint16_t usZero;
    uint8_t ucFF;
    uint8_t ucDetail;
    uint8_t ucZero;
    uint8_t aucPad0[3];
    float fTime;
    float fDuration;
    int16_t sNumEvents;
    int16_t sUpdates;
    float fRadius;
    int32_t iGroup;
    ptr32<uint8_t> pUserData;
    int32_t iUserSize;
    float fDistance;
    int32_t iUnseen;
    uint32_t uiMemory;
    ptr32<TBasicActorS> spActorAtAttach;
    uint8_t aucPad1[12];
    TSFXEventS Events[1];
};
static_assert(sizeof(TSFXSequencer) == 248);

// A container (72 bytes), followed by an inline copy of the caller's user data when there is some.
struct TSFXContainerS {
    uint32_t uiFlags;
    ptr32<TSFXSequencerParamS> spInit;
    ptr32<uint8_t> pParamBlock;
    ptr32<ptr32<TSFXContainerS>> pSlot;
    uint64_t ulOwner;
    ptr32<TBasicActorS> spActor;
    ptr32<TBasicActorS> spActor2;
    float Position[3];
    int16_t sRotA;
    int16_t sRotB;
    ptr32<TSFXContainerS> spNext;
    ptr32<TSFXSequencer> spSequencer;
    ptr32<SFXMatrix> pParent;
    ptr32<uint8_t> pPatchList;
    int16_t sRotC;
    uint8_t aucPad[6];
};
static_assert(sizeof(TSFXContainerS) == 72);
using TFXHandleS = TSFXContainerS;

// Container flags.
constexpr uint32_t SFXC_ACTIVE = 0x1;
constexpr uint32_t SFXC_DEAD = 0x2;
constexpr uint32_t SFXC_REMOVE_WHEN_STOPPED = 0x4;
constexpr uint32_t SFXC_RADIUS_GATED = 0x8;
constexpr uint32_t SFXC_NOT_STARTED = 0x10;
constexpr uint32_t SFXC_PARAMS_NOT_OWNED = 0x20000000;
constexpr uint32_t SFXC_PARAMS_PRIVATE = 0x40000000;

// The inline patch list of a container: {kind, byte size, pointer to the data that follows}.
struct TSFXPatchListS {
    int16_t sKind;
    uint16_t usSize;
    ptr32<uint8_t> pData;
};
static_assert(sizeof(TSFXPatchListS) == 8);

// ---- the effect-type table ------------------------------------------------------------------------------

struct TSFXEffectTypeS {
    uint32_t uiReserved;
    const char* pName;
    uint32_t uiFlags;  // max detail level << 24 | format version
    int32_t (*GetInfo)(int32_t what, char** out);
    void (*InitModule)();
    void (*CloseModule)();
    void (*PostLoad)(int32_t phase);
    void (*CreateEffectInit)(char* params, char** out, uint8_t zero);
    uint32_t (*FilterEffectParams)(void* params);
    uint32_t (*GetEffectSize)(char* params, int32_t* alignment);
    TEffectS* (*MakeEffect)(char* params, TEffectS* effect);
    void (*FreeEffectInit)(void* init);
    void (*FreeEffect)(TEffectS* effect);
    void (*ResetEffect)(TEffectS* effect);
    void (*StopEffect)(TEffectS* effect);
    void (*SimulateEffect)(TEffectS* effect, float seconds);
    void (*RenderEffect)(TSFXEventS* event, uint8_t one);
    int32_t (*ReceiveMessage)(void* target, uint32_t message, uintptr_t a, uintptr_t b);
};
constexpr int32_t kSFXNumTypes = 13;
// The game's own table, indexed by the type number of the data.
extern TSFXEffectTypeS gsSFXEffectList[kSFXNumTypes];
inline uint8_t SFX_TypeMaxDetail(int32_t type) { return uint8_t(gsSFXEffectList[type].uiFlags >> 24); }
inline uint16_t SFX_TypeVersion(int32_t type) { return uint16_t(gsSFXEffectList[type].uiFlags); }

// ---- module state ---------------------------------------------------------------------------------------

struct SFXMgrS {
    ptr32<TSFXSequencerParamS>* apDefinitions;  // 375 entries (1,500 bytes)
    int32_t iCount;
    int32_t iCapacity;
    uint8_t bSorted;
    float ColourScale[4];
    float ColourOffset[4];
};
extern SFXMgrS gsSFXMgr;

struct SFXGlobalS {
    TUnion128 name;
    float fValue;
    int16_t sRefCount;
    int16_t sIndex;
};
constexpr int32_t kSFXNumGlobals = 20;
extern SFXGlobalS gsGlobal[kSFXNumGlobals];
extern int32_t giLastValidGlobal;

extern TSFXSequencer* gspFirstSequencer;
extern TSFXContainerS* gspFirstSFXContainer;
extern TSFXContainerS* gspContainerCache[2];
extern int32_t iCurrContainerCacheIndex;
extern HE_SHeap* gpHeap;
extern uint8_t* gpHeapMem;
extern int32_t gsiMaxNumParticlePackets;
extern TEffectS* gspFreeList[kSFXNumTypes];
extern int32_t gsiAvailableSFXMemory;
extern uint8_t* gspStandardInitData;
extern int32_t gsiTotalStandardInitSize;
extern uint8_t gsbPostLoadCalled;
extern uint8_t gsbSFXInitFinalized;
extern int32_t gsiCurrSimulatedChannel;
// The object resource list of the visual-object type: display objects by hashed name. Nothing in the
// game fills it; the close empties it.
struct TObjectS;
struct SFXObjectResourceS {
    SFXObjectResourceS* spNext;
    TUnion128 name;
    TObjectS* spObject;
};
extern SFXObjectResourceS* gsFXObjectResourceList;

// ---- effect memory --------------------------------------------------------------------------------------

// A block of the effect heap when its largest free block is at least size + alignment, else null.
void* SFX_HeapAlloc(uint32_t size, uint32_t alignment);
void SFX_HeapFree(void* block);
uint32_t SFX_HeapLargestFree();

// ---- the hub --------------------------------------------------------------------------------------------

void SFXHub_InitModule();
void SFXHub_CloseModule();
void SFXHub_PostLoad();
TSFXSequencer* SFXHub_CreateSFX_FromInit(TSFXSequencerParamS* definition, uint64_t id, const float* position,
                                         SFXMatrix* parent, TBasicActorS* actor, void* userData, int32_t userSize,
                                         uint8_t keepExisting, uint8_t* visibleOut, TSFXContainerS** containerOut);
TSFXSequencer* SFXHub_CreateSFX_FromID(TUnion128* name, uint64_t id, const float* position, SFXMatrix* parent,
                                       TBasicActorS* actor, void* userData, int32_t userSize, uint8_t keepExisting,
                                       uint8_t* visibleOut, TSFXContainerS** containerOut);
// The loaded definition of that name (sorting the list first when needed), or null.
TSFXSequencerParamS* SFXHub_FindDefinition(TUnion128* name);
void SFXHub_FinalizeAttachement(TSFXSequencer* sequencer, TBasicActorS* actor, int32_t slot);
uint8_t SFXHub_IsInitVisible(TSFXSequencerParamS* definition, RC_SRenderCtx* context, float scale,
                             const float* position, TBasicActorS* actor, SFXMatrix* parent, float* distanceOut,
                             uint8_t* levelOut, float* worldOut);
uint8_t SFXHub_IsSystemVisible(TSFXSequencer* sequencer, RC_SRenderCtx* context, float* distanceOut);
void SFXHub_Display(TSFXSequencer* sequencer);
void SFXHub_PrePrecessMasterSlaveChannels(TSFXSequencer* sequencer);
void SFXEffect_Init(TEffectS* effect, TSFXSequencer* sequencer, const float* position, SFXMatrix* parent,
                    uint8_t cameraSpace);
uint32_t SFXEffect_GetEffectSize(int32_t type, char* params, int32_t* alignment);
int32_t SFXEffect_ReceiveMessage(int32_t type, void* target, uint32_t message, uintptr_t a, uintptr_t b);
uint32_t SFXSequencerInit_ProcessMessage(TSFXSequencerParamS* definition, uint32_t message, uintptr_t a,
                                         uintptr_t b, int32_t channel);
SFXGlobalS* SFXHub_Global_Register(TUnion128* name);
void SFXHub_PatchLocalGlobals(TSFXSequencerParamS* definition, char* base, int32_t* offsets, int32_t count);
int32_t SFXRes_CompareCallback(const void* a, const void* b);
int32_t SFXRes_CompareInitToHashedStringCallback(const void* name, const void* b);

// The effect header of a channel and its parameter block; the type is -1 without a header.
int32_t SFX_ChannelType(const TSFXSequencerParamS* definition, int32_t channel);
uint8_t* SFX_ChannelParams(const TSFXSequencerParamS* definition, int32_t channel);

// Instance creation for an event (the channel starts, a slave is pre-created, a culled channel comes back).
TEffectS* SFX_CreateInstance(TSFXSequencer* sequencer, TSFXEventS* event);
// Puts an instance on its type's free list; the event forgets it.
void SFX_RetireInstance(TSFXSequencer* sequencer, TSFXEventS* event);
// Refreshes an instance's world matrix by the placement rule.
void SFX_PlaceInstance(TEffectS* effect);
// Deferred release: one walk over the free lists.
void SFX_WalkFreeLists();

// ---- sequencers and containers --------------------------------------------------------------------------

TSFXSequencer* SFXSequencer_Create(TSFXSequencerParamS* definition, TUnion128* name, uint64_t id,
                                   const float* position, SFXMatrix* parent, void* userData, int32_t userSize,
                                   TSFXSequencer* record);
void SFXSequencer_Update(TSFXSequencer* sequencer, float seconds);
void SFXSequencer_Stop(TSFXSequencer* sequencer, uint8_t detach);
void SFXSequencer_Destroy(TSFXSequencer* sequencer);
void SFXSequencer_DestroyAll(uint64_t id, uint8_t now);

TSFXContainerS* SFXContainer_Add(TSFXSequencerParamS* definition, TUnion128* name, uint64_t id, const float* position,
                                 SFXMatrix* parent, TBasicActorS* actor, void* userData, int32_t userSize,
                                 int16_t userKind, uint8_t keepExisting);
TSFXContainerS* SFXContainer_FindContainer(TUnion128* name, uint64_t id);
void SFXContainer_Update(TSFXContainerS* container, float seconds);
void SFXContainer_UpdateAll(float seconds);
void SFXContainer_Start(TSFXContainerS* container, float distance);
void SFXContainer_Reset(TSFXContainerS* container);
void SFXContainer_KillAllDead();
void SFXContainer_DestroyAll();

// ---- visual entities ------------------------------------------------------------------------------------

struct VisualEntityS {
    ptr32<TSFXContainerS> spContainer;
    uint32_t uiFlags;
    int32_t iID;
    int16_t sGroup;
    int16_t sPad;
};
static_assert(sizeof(VisualEntityS) == 16);
constexpr int32_t kMaxVisualEntities = 512;
struct VisualEntityTableS {
    uint8_t bInGame;
    int32_t iCount;
    VisualEntityS asEntities[kMaxVisualEntities];
};
static_assert(sizeof(VisualEntityTableS) == 8200);
extern VisualEntityTableS* gVisualEntities;

// Bytes of a visual entity's instance data, from the first byte of the actor record.
constexpr uint32_t kVisualEntityRecordSize = 66;

struct MessageS {
    int32_t iMatch;  // 1 by instance id, 2 by group, 3 by definition name
    uintptr_t key;   // id, group, or the address of a TUnion128
    int32_t iCommand;  // 0 visibility, 1 action, 2 parameter
    const float* pArg;
};

int32_t VisualEntity_DownloadInstance(const uint8_t* record, uint8_t unused);
// The same with the length of the instance data known (bytes from the record's first byte).
int32_t VisualEntity_DownloadInstanceSized(const uint8_t* record, uint32_t size);
int32_t VisualEntity_MessageRouter(MessageS* message);
int32_t VisualEntity_AcceptMessage(VisualEntityS* entity, MessageS* message);
TSFXContainerS* VisualEntity_GetHandleFromID(const TUnion128* name);

// ---- module glue ----------------------------------------------------------------------------------------

extern uint8_t gbSystemInitialized;
extern uint8_t boSFXRenderToggle;
uint32_t SX_uiParseSFXFromResource(TStreamData* chunk, uint8_t* keep);
extern uint32_t (*gspSFXDownloadInstanceCallback)(TStreamData* chunk, uint8_t* keep);
void Golf_DownloadSFXInstanceCallback(TStreamData* chunk);
void SX_vInitOnce();
void SX_vInitModule();
void SX_vPostLoad();
void SX_vCloseModule();
void SX_vSimulate();
void SX_vDisplay();
// Parses one 'sfx ' body of `size` bytes in place; false (with a diagnostic) when it is refused.
bool SX_boParseDefinition(TSFXSequencerParamS* definition, uint32_t size, TStreamData* chunk);

// The effect texture groups (chunk numbers 20000 and 20001).
struct TX_STextureGroup;
struct TG_SAssocChkRefTableEntry;
struct sSFXMgr_s {
    TX_STextureGroup* apGroups[4];
    TG_SAssocChkRefTableEntry* pEntries;  // four entries
    int32_t iNumGroups;
};
extern sSFXMgr_s* spCurrentSFXMgr;

// Parameter data types and blocks.
struct SFXDataTypeInfoS {
    uint8_t size;
    uint8_t alignment;
};
extern const SFXDataTypeInfoS gsDataTypeInfo[9];
int32_t SFXParam_Create(TFXHandleS* handle, const uint8_t* types, int32_t count);

// ---- screen-wide particle systems and the 'sfxd' names --------------------------------------------------

struct SD_SShaderObject_Dynamic;
extern SD_SShaderObject_Dynamic* PS_gpParticleSystems[4];
struct PS_SParticleSystemMgr {
    int32_t iFrameParity;
};
extern PS_SParticleSystemMgr PS_gParticleSystemMgr;
extern PS_SParticleSystemMgr* PS_gpCurrentParticleSystemMgr;
extern char PS_gTextureNames[20][9];
extern int32_t PS_giNumTextureNames;
void PS_vInitModule();
void PS_vCloseModule();
void PS_vRemoveParticleSystem(int32_t type);
void PS_vBeginNewFrame();
void PS_vSimulateAll(int32_t view);
void PS_vRenderAll(int32_t view);
void PS_vLoadSFXDfromStream(TStreamData* chunk);
// Parses an 'sfxd' text of `size` bytes into PS_gTextureNames; the number of names.
int32_t PS_iParseSFXDText(const uint8_t* bytes, uint32_t size);

// ---- the Template type ----------------------------------------------------------------------------------

struct SFXTemplateParamsS {
    char text[32];
    bef32 duration;
};
static_assert(sizeof(SFXTemplateParamsS) == 36);
struct SFXTemplateEffectS {
    TEffectS header;
    float fRemaining;
    char text[32];
};
static_assert(sizeof(SFXTemplateEffectS) == 188);

// ---- the Visual Object and Motion types -----------------------------------------------------------------

// Visual Object flags.
constexpr uint32_t SFXOBJ_OWN_ORIGIN = 0x1;
constexpr uint32_t SFXOBJ_ON_GROUND = 0x2;
constexpr uint32_t SFXOBJ_UPRIGHT = 0x4;
constexpr uint32_t SFXOBJ_FINISH_OFF_GROUND = 0x8;
constexpr uint32_t SFXOBJ_BLEND = 0x10;
constexpr uint32_t SFXOBJ_ADDITIVE = 0x20;
constexpr uint32_t SFXOBJ_NO_ACTOR_OBJECT = 0xC0;

// A value source: a constant, a global effect variable, or a channel of the same sequence (16 bytes).
struct SFXValueSourceParamS {
    uint8_t bytes[16];
};
static_assert(sizeof(SFXValueSourceParamS) == 16);

struct SFXObjectParamsS {
    uint8_t objectName[16];  // a hashed name, its four 32-bit words little-endian
    be32 flags;
    bef32 startRotation[3];  // degrees
    bef32 rotationSpeed[3];  // degrees per second
    bef32 scale;
    bef32 scaleGrowth;
    bef32 alpha;
    bef32 life;  // 0 or less: endless
    bef32 height;
    bef32 riseSpeed;
    uint8_t unused44[12];
    SFXValueSourceParamS sources[5];  // scale added, alpha, (unused), texture animation, morph weight
};
static_assert(sizeof(SFXObjectParamsS) == 160);

enum : int32_t { SFXSRC_SCALE = 0, SFXSRC_ALPHA = 1, SFXSRC_TEXANIM = 3, SFXSRC_MORPH = 4 };
enum : uint8_t { SFXSRC_CONSTANT = 0, SFXSRC_GLOBAL = 1, SFXSRC_CHANNEL = 2, SFXSRC_NONE = 0xFF };

struct SFXValueSourceS {
    uint8_t ucKind;
    uint8_t aucPad[3];
    union {
        float fValue;
        ptr32<SFXGlobalS> spGlobal;
        int32_t iChannel;
    };
};
static_assert(sizeof(SFXValueSourceS) == 8);

struct SFXObjectEffectS {
    TEffectS header;
    ptr32<SFXObjectParamsS> spParams;
    ptr32<TObjectS> spObject;
    uint32_t uiFlags;
    float fElapsed;
    float fLife;
    float Orientation[4][4];
    float Position[4];
    float HitPoint[4];
    float GroundNormal[4];
    float fScale;
    float fHeight;
    float Rotation[3];       // radians
    float RotationSpeed[3];  // radians per second
    float fAlpha;
    float fShownScale;
    SFXValueSourceS Sources[5];
    uint8_t bOnGround;
    uint8_t bEndless;
    uint8_t aucPad[10];
};
static_assert(sizeof(SFXObjectEffectS) == 376);

struct SFXMotionParamsS {
    uint8_t unused0[28];
    bef32 amplitude[3];
    uint8_t unused28[4];
    be16 xzWave;
    be16 yWave;
    bef32 period[3];
};
static_assert(sizeof(SFXMotionParamsS) == 60);

struct SFXMotionEffectS {
    TEffectS header;
    float Start[4];
    ptr32<SFXMotionParamsS> spParams;
    float fTime;
};
static_assert(sizeof(SFXMotionEffectS) == 176);

// The value of a waveform (0, 1 a ramp, 2 a sine, 3 random stream 0, other 0) at a time.
float SFXMotion_Wave(int32_t code, float period, float time);
// The value of a source, or `fallback` when it is no source.
float SFXValueSource_Value(const SFXValueSourceS& source, float fallback, bool* present);
