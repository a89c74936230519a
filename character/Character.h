// The in-game characters: the shared character globals and the character record.
#pragma once

#include <cstdint>

#include "anim/SKA.h"
#include "core/HashString.h"
#include "anim/SKABlender.h"
#include "graphics/DynTex.h"
#include "graphics/TextureGroup.h"

using PlayerNumber_t = int32_t;
struct TStreamData;

// The character record: one animated, skinned figure (a golfer, the flag, a skeletal prop), its members
// in the record's order. Made by Character_Create, given its initial values by TCharacter::Init and
// filled by the character-file loader.
struct TCharacterTag {
    uint32_t active;  // not 0: the tag is set
    float time;       // 2^30: not reached
    uint32_t words[2];
};
constexpr int32_t kCharacterTags = 26;
constexpr int32_t kCharacterDecodeChannels = 4;
constexpr int32_t kCharacterSkins = 3;  // body, head, extra model

struct TSkin;
struct TCharacterLightS;
struct TClubsS;
struct CrAPInfo_t;
struct DynTexGroupT;
struct CharSlider_SliderDefinitions_t;
class TXUFile;
class TXRFile;

// The texture state of a character: the per-slot texture records, the dynamic texture groups it
// claims (2 in the front end, 1 in game) and their count, a texture group per skin slot and a shared
// one, the texture-set records and flags.
// What character/CharacterTex keeps per skin set (and for the face): the records of the textures the
// set can show (textures, their extras, CLUTs and CLUT extras in one block) and their counts, whether
// the block came from the character's fixed memory, and the load record (data file, the group header
// over the records, the two words of the texture-info block, the group loaded into).
struct TCharacterTexSet {
    TX_STextureGroupTexture* textures;
    TX_STextureGroupCLUT* cluts;
    int32_t textureCount;
    int32_t clutCount;
    uint8_t fixedMemory;
    DynTexLoadInfoT load;
};
struct TCharacterTextureState {
    void* slotRecords[kCharacterSkins];
    DynTexGroupT* dynGroups[2];
    int32_t numDynGroups;
    TX_STextureGroup groups[kCharacterSkins + 1];  // a header per skin set; the last is the face group
    void* textureSets[kCharacterSkins];
    uint32_t flags;
    TCharacterTexSet sets[kCharacterSkins + 1];  // the last is the face
    uint32_t infoSize[kCharacterSkins + 1];      // bytes of each texture-info block; 0: as it announces
    int32_t currentGroup;                        // front end: which of the two groups is shown
    DynTexGroupT* compositeGroup;
    int8_t sharedSlots[2];  // slots of gCharTexLoader held, -1 none
    int32_t loadingSet;     // the skin set whose load is queued or running
    uint8_t ready;          // textures loaded and bound
};

struct TCharacter {
    int32_t liveIndex;                // position in gspCharacter; -1 outside the list
    PlayerNumber_t playerNumber;      // 1000: a skeletal object
    int32_t objectId;                 // stream chunk sub-id of a skeletal object
    int32_t model;                    // model id given to the loader
    uint32_t flags;                   // 0x1 hidden, 0x40 asleep, 0x1000, 0x2000, 0x20000 (see kCharacter*)
    float nearestCameraDistance;
    int32_t animStateWords[3];        // state phase word, target and current body state
    uint8_t fidgetCounter;
    uint8_t fidgetBytes[2];
    uint8_t ballAnimation;
    int32_t morphAnimState[3];
    int32_t gender;                   // 0 male, 1 female, 2 the flag
    float skinValue;
    TSkeleton* skeleton;
    TSkin* skins[kCharacterSkins];
    int32_t lightCount;
    TCharacterLightS* lights;
    int32_t textureGroupId;
    void* textureData[kCharacterSkins];
    TCharacterTextureState textures;
    char textureFileName[128];
    void (*talkyCallback)(uint32_t tag, void* user);
    void* talkyUser;
    float lightingColour[3];
    TSKATime bodyTime, talkyTime, faceTime;
    int32_t clipBankCount;
    void* animLibrary;  // the clip bank (TSKABank) of the front end
    TSKABlender faceBlender;
    TSKABlender bodyBlender;
    TSKABlender talkyBlender;
    int32_t blendMarker;
    TSKADecodeChannel decode[kCharacterDecodeChannels];
    TCharacterTag tags[kCharacterTags];
    int32_t channelMarker;  // a tag index of the body clip, or -1
    TSkeletonAnimation* newestBodyClip;
    float newestBlendInfo[2];
    int32_t clipResult;        // 2: outside the view
    int32_t shadowClipResult;
    float shadowDistance;
    float drawDistance;
    float detailFade;
    float clipSphere[4];
    float clipBox[2][4];
    int32_t preRendered;
    int32_t club;  // the current club slot
    int32_t clubBones[3];
    int32_t gameClub, gameShotType;
    int32_t animShotType;
    float clubGripRot[4], clubGripOffset[4];
    TClubsS* clubSet;
    uint8_t eyeTargetOn;
    float eyeTargetBlend;
    float eyeTarget[4];
    float testPoints[9][4];  // right toe, left toe, right heel, left heel, club head; four ground normals
    float testHeights[4];
    int32_t feetTerrain;
    int32_t tapIn;
    void* currentClips[4];
    float feetGroundNormal[4];
    CharSlider_SliderDefinitions_t* sliders;
    void (*positionOverride)();
    uint8_t renderBytes[3];
    CrAPInfo_t* crapInfo;
    int32_t txuCount;
    TXUFile* txuFiles;
    int32_t txrCount;
    TXRFile* txrFiles;
    float globalScale;
    float ballInStance[4];
    float animValue;
    int32_t bodyMemorySize;
    uint8_t textureRequest;
    int8_t headIndex;
    uint8_t headSource;
    // Kept for the player record and manager: the golfer's handedness, and the word cleared once a
    // character is burned into its fixed block.
    uint8_t leftHanded;
    int32_t burnField;
    // The animation states' own members: the library emotion index of lookups (-1: no clip is added),
    // the library state of the last body clip added, the reaction and tap-in clips kept for reuse, the
    // newest body clip with a swing profile and the name of the last body clip.
    int32_t animEmotion;
    int32_t lastBodyLibState;
    TSkeletonAnimation* reactionClip;
    TSkeletonAnimation* tapInClip;
    TSkeletonAnimation* swingClip;
    char lastBodyClipName[16];
    // The swing's clip times kept on the golfer: the swing clip's time where the downswing began (the
    // follow-through plays on from it) and the end of the custom swing's follow-through.
    float swingTime;
    float customSwingEnd;
    // The golfer holds the ball: in the pre-shot routine (the ball in the hand before it is dropped or
    // teed) and in the remove-ball clip (from lifting the ball out of the cup until it is tossed). The
    // ball then casts no shadow.
    uint8_t preShotBallHeld;
    uint8_t removeBallHeld;

    void SetPlayerNumber(PlayerNumber_t p) { playerNumber = p; }
    // The callback told of the lip-sync voice tag (once per tag) and its user data.
    void SetTalkyCallback(void (*fn)(uint32_t tag, void* user), void* user);
    // Gives every member its initial value, takes the four decode buffers and fresh blend states, and
    // claims the dynamic texture groups of the phase (2 in the front end, 1 in game). False when a buffer
    // or state could not be had (what was taken is given back).
    bool Init();
    // Makes this record an instance of a loaded template: the record is copied, then the skeleton, the
    // decode buffers, the lights and the skins are duplicated into fixed character memory
    // (Character_DuplicateMemory) and the template's clip bank is taken over. False, with a diagnostic,
    // when a copy fails; what was copied is given back and the template is left as it was.
    bool Init(TCharacter* templ);
    // Drops every reference to a clip that is being unloaded: blenders holding it are reset, current-clip
    // pointers cleared and decode slots of the clip emptied. Null does nothing.
    void ReleaseReferencesTo(const TSkeletonAnimation* clip);
    // Whether the newest body clip animates the referenced bone (its channel turns or moves it); false
    // without a clip or when the skeleton has no such bone.
    bool IsBoneAnimating(int32_t bone) const;
};
constexpr uint32_t kCharacterInitFlags = 0x4000;
constexpr uint32_t kCharacterFlagHidden = 0x1;
constexpr uint32_t kCharacterSetupForShot = 0x4;
constexpr uint32_t kCharacterSetupIK = 0x8;
constexpr uint32_t kCharacterAsleep = 0x40;
constexpr uint32_t kCharacterClubChanged = 0x80;
constexpr uint32_t kCharacterRefreshFeet = 0x200;
constexpr uint32_t kCharacterGlove = 0x400;
constexpr uint32_t kCharacterPreRender = 0x1000;
constexpr uint32_t kCharacterBuffersMade = 0x2000;
constexpr uint32_t kCharacterClubBlendBack = 0x4000;  // the club hangs from the root
constexpr uint32_t kCharacterLateAddress = 0x10000;
constexpr uint32_t kCharacterFreeBuffers = 0x20000;
constexpr PlayerNumber_t kSkeletalObjectPlayer = 1000;
constexpr float kCharacterFar = 1073741824.0f;  // 2^30

// One club set: six club slots (0 driver, 1 fairway, 2 putter, 3 3-iron, 4 7-iron, 5 wedge), each with
// its club word (a length in yards as a float's bits), skin, tip position and small record.
struct TClubRecordS {
    int32_t value;  // 8
    TSkin* skin;
};
struct TClubsS {
    int32_t word0;
    int32_t word1;
    int32_t count;
    uint32_t clubWords[6];
    TSkin* skins[6];
    float tips[6][4];
    TClubRecordS* records[6];
};
constexpr int32_t kClubSlots = 6;

struct CharacterSelection_t {
    PlayerNumber_t player;
    TCharacter* character;
};

// The pending head: a head skin, its texture block, index and lighting, kept until the next character
// takes it.
struct TCharacterLightingS {
    int32_t count;  // -1: none
    TCharacterLightS* lights;
};
struct CharacterHeadInfo_t {
    TSkin* skin;
    void* textureData;
    int32_t index;  // -1: none
    TStreamData* record;
    TCharacterLightingS lighting;
};
struct CharacterPropInfo_t {
    TSkin* skin;
    void* textureData;
};

// 28-byte mouth record of the 'CrMA' chunk: an id and two offsets in inches.
struct MouthAdjustment_t {
    int32_t id;
    float first[3];
    float second[3];
};
static_assert(sizeof(MouthAdjustment_t) == 28);
struct MouthAdjustmentTable_t {
    MouthAdjustment_t* records;  // a 896-byte buffer: at most 32 records
    int32_t count;
};
constexpr int32_t kMouthRecords = 32;

// Character of each player's selection (five slots), the live list of at most five characters and its
// count.
extern CharacterSelection_t gsCharacterSelection[5];
extern TCharacter* gspCharacter[5];
extern int32_t gsiNumCharacters;
extern TCharacter* gpFECharacter;
extern TClubsS* gpClubs[2];
extern CharacterHeadInfo_t gsHeadInfo;
extern CharacterPropInfo_t gsPropInfo[4];
extern int32_t gnCurrentPropIndex;
extern TStreamData* gspFESkinData;
extern TStreamData* gspFEHeadSkinData;
extern MouthAdjustmentTable_t MouthAdjustmentTable;
extern HashString gClubBoneNameIDs[6];
extern int32_t gCharacterUploadedInVRam;
extern const float gsClubTips[6][4];
// The loaded body-model chunk while characters are built.
extern TStreamData* gCharModelData;
// The texture-information block of body models 23 and 24, copied once per gender while golfers load.
struct TStreamTextureCopy {
    void* data;
    uint32_t size;
};
extern TStreamTextureCopy gsTextureInfoMemPerGender[2];
// Frees both copies; golfers pointing at them forget them.
void Character_FreeSharedTextureInfo();

// ---- the record and its life
// A new record (alignment 64, memory class 1) with its blenders made and TCharacter::Init run; null,
// with a diagnostic, when the record or any of its buffers could not be had (nothing is kept).
TCharacter* Character_Create();
// Frees a character and everything it holds. keepShared leaves the texture rule files and the
// front-end skin data alone (an instance made from a template shares them). Null does nothing. The
// caller removes the character from the live list.
void Character_Free(TCharacter* character, int32_t keepShared);
// Gives back every buffer a skin holds and the skin; null does nothing.
void Character_ReleaseSkin(TSkin* skin);
void Character_FreeFESkin();
void Character_Sleep(TCharacter* character);
void Character_ResetBlenders(TCharacter* character);
// Wakes player 0-3's golfer for drawing: with freeOthers, marks every other golfer holding skin render
// buffers to give them back; resets its blenders; gives it render buffers (single view: the marked
// golfers free theirs) and, outside split-screen play, makes its textures resident and asks for their
// upload.
void Character_PrepareForRendering(PlayerNumber_t player, int32_t freeOthers);
void CharacterSkin_PrepareForRendering(PlayerNumber_t player);
// Hole start: clears the upload requests and prepares the golfer who has the honour. Hole end (single
// view): every golfer gives its skin render buffers back.
void Character_PreHoleInit();
void Character_ExitHole();
// The per-frame passes over the live list: the animation update (not while the pause menu is open in
// play), the pre-render of visible awake characters and the draw of each visible, awake, shown one
// (non-human characters not with render flag 0x4; nothing in the star challenge).
void Character_UpdateAll(float frameTime);
// One frame of a character's animation: clocks, blends, skeleton, then feet, legs, elbows, eyes, club,
// ball, secondary motion, voice tag and clip streamer. A paused, hidden, waiting (unless forced) or
// far character keeps its last pose.
void Character_UpdateAnimation(TCharacter* character, float frameTime, int32_t force);
void Character_PreRenderAll();
void Character_RenderAll(int32_t renderFlags);
// The golfers' texture-upload requests (players 0-3) and serving them once a frame.
void Character_AskForGolferTexturesUpload(PlayerNumber_t player);
void Character_AskForGolferTexturesUploadFE(PlayerNumber_t player);
void Character_ManageGolfersStaticTexturesUpload();
// The front end's: a player's request, once the viewer's golfer is ready, no texture swap is pending and
// the stream machine is not already swapping, is cleared and turns the machine to its texture swap (the
// running state ends and the swap starts); otherwise it waits.
void Character_ManageGolfersStaticTexturesUploadFE();
extern uint8_t gCharacterNumPlayersAwake;
extern uint8_t gCharacterUploadRequest[4];
extern uint8_t gCharacterUploadRequestFE[4];

// Parts of TCharacter::Init, also used where a record is made without the module (benchmarks, the
// player manager's copies): the plain members' initial values, and the animation members with or
// without their buffers.
void Character_InitRecord(TCharacter* character);
bool Character_InitAnimation(TCharacter* character, bool claim);
void Character_FreeAnimation(TCharacter* character);
// The four animation pools of the module (12 blocks each, alignment 16, memory class 1): made at the
// module's start and deleted at its close. They belong to the blender code.
void Character_MakeAnimPools();
void Character_FreeAnimPools();

// An in-game golfer from the body-model chunk and, when given, the golfer's own model chunk (its head),
// for `player`: made, entered in the player's selection and the live list, loaded and baked. The head
// record is the loader's (kept as the pending head or freed). Null, with a diagnostic, without a body
// chunk or when the file is refused (nothing is kept).
TCharacter* Character_LoadFromStream(TStreamData* head, TStreamData* body, PlayerNumber_t player);
// Finishes an in-game golfer: the glove flag, the create-a-player part and face-blend states, the
// handedness, the hidden head parts of roster golfers and the bake of the body skin.
void Character_BurnModel(TCharacter* character, PlayerNumber_t player);

// ---- module life
void Character_InitOnce();
void Character_CloseOnce();
void Character_InitModule();
void Character_CloseModule();
// The front end's and the round's phases: the shared texture groups (budget 0xA0000), the front end's
// face blender and skin render buffer with IK off, IK on in play.
constexpr int32_t kCharacterTextureBudget = 0xA0000;
void Character_InitFE();
void Character_CloseFE();
// Frees the front end's golfer and its pending clip data.
void Character_CloseModuleFE();
void Character_InitIG();
void Character_CloseIG();

// ---- queries and small setters
TCharacter* Character_GetFlagCharacter();
bool Character_IsHumanGender(int32_t gender);
int32_t Character_GetPreSetGlobalScalingSliderValue(const TCharacter* character);
// The golfer's preset: the preset name of its statistics record (empty for none, and for a golfer
// outside the roster).
HashString Character_GetPreset(int32_t golfer);
// Whether the player's golfer is built on a preset: never golfer 65, otherwise when its preset name is
// not empty. False for a player outside 0-3.
bool Character_IsPresetPlayer(int32_t player);
void Character_SetNewBallInStance(TCharacter* character, float value, int32_t keep);
void Character_SetLightingColorModifiers(TCharacter* character, float r, float g, float b);
void Character_CalculateClipPoints(TCharacter* character);
// Whether the character is seen in the current view: the clip sphere (world space) and a 3-yard
// shadow sphere against the current render context, the draw and shadow distances (halved in split-screen
// play), the detail fade by depth. Another player's golfer is outside unless that player is in a cut
// scene. The test keeps the nearest camera distance of the frame.
void Character_ClipTest(TCharacter* character, PlayerNumber_t player);
// The light record a character is lit with: (courses + 1) x set + course, where set is the lighting-set
// byte of the owner's created golfer when the block holds at least 5 x courses records (0 otherwise);
// record 0 in the front end and for any index outside the records.
int32_t CharacterRender_GetLightIndex(const TCharacter* character, int32_t courses, int32_t course);

// ---- loading
// Builds a character from the character file of `size` bytes at `data` (refused, with a diagnostic,
// when a block runs past the end). Null when refused; what was made is freed.
TCharacter* Character_LoadFromMemory(char* data, uint32_t size, int32_t clubSet, int32_t modelID, PlayerNumber_t player,
                                     uint8_t bake, CrAPInfo_t* crap);
// Fills `ch` from the file; false when a block runs past the end (the caller frees the character).
bool Character_LoadFromMemoryCore(TCharacter* ch, char* data, uint32_t size, int32_t clubSet, int32_t modelID,
                                  PlayerNumber_t player, CrAPInfo_t* crap, uint8_t memoryFlag);
// Keeps a head chunk as the pending head (sub-ids 23 and 24 are bodies); a new head releases the
// pending one. False when the chunk is not a head or is refused.
bool Character_HeadSetupInfo(TStreamData* head);
void Character_HeadAssignToChar(TCharacter* character, int32_t headIndex);
void Character_ClearPendingHead();
// A club set from a 'CLB ' chunk of `size` bytes; an entry with a slot outside 0 to 5 or running past
// the chunk is skipped; a repeated slot releases the earlier skin. Null without memory.
TClubsS* Character_LoadClubsFromMemory(char* data, uint32_t size);
void Character_FreeClubs(TClubsS* clubs);
void Character_LoadCrMAFromStream(TStreamData* record);
// Offsets of mouth record `id` less the gender's base record (100 male, 101 female), in yards. False,
// outputs untouched, for an unknown id, a gender without base or no base record.
bool Character_GetMouthAdjustmentValues(int32_t gender, int32_t id, float first[3], float second[3]);
void Character_LoadSKA(TCharacter* character, TSkeletonAnimation* clip, int32_t reset, float startTime);
void Character_LoadTalky(TCharacter* character, TSkeletonAnimation* clip);
void Character_LoadAllSACs();
// Once all golfers and clubs of a hole are in: the prop skins left are released, the club skins posed on
// each golfer and baked with every state the hole's golfers use, the golfers' body texture information
// loaded, the shared texture copies and the rule files freed, the composited textures made.
void Character_PostInit_2();

// ---- stream clients and skeletal objects
void Character_vRegisterStreamClientsFE();
void SkeletalObject_vRegisterStreamClients();
void SkeletalObject_vUnregisterStreamClients();
void PropObjects_UnRegisterStreamClients();
void Clubs_vUnregisterStreamClients();
void SkeletalObject_vStreamCallback(TStreamData* record);
TCharacter* SkeletalObject_FindObject(int32_t id);
// Clip test of every skeletal object; the shadows of those seen, awake and shown (none in the star
// challenge).
void SkeletalObject_ClipTestAll();
void SkeletalObject_ShadowAll();
void Clubs_vStreamCallback(TStreamData* record);
void Clubs_vStreamCallbackFE(TStreamData* record);
// One prop skin per player (at most four); held skins are released first.
void PropObjects_vStreamCallback(TStreamData* record);
// The front end: a 'SKNF' chunk is the head's (sub-id 0) or the body's skin data, replacing one of its
// kind; a 'CHR ' chunk is a head (kept pending) or the golfer the front end shows.
void Character_vSkinCallbackFE(TStreamData* record);
void Character_vStreamCallbackFE(TStreamData* record);
// True when the front end's chunk is a head and is now pending (sub-ids 23 and 24 are bodies).
bool Character_HeadSetupInfoFE(TStreamData* head);
// In a head or prop file of `size` bytes: with skinOnly the body skin image (its size through
// skinSize); otherwise the texture block, reading the lights into `lighting` when wantLighting (a new
// array) and the slider block (freed at once). Null, with a diagnostic, when a block runs past the file.
char* Character_LoadHeadskinAndTexture(char* data, uint32_t size, uint8_t skinOnly, TCharacterLightingS* lighting,
                                       uint8_t wantLighting, uint32_t* skinSize = nullptr);

// ---- placement and attachment
void Character_SetPosition(TCharacter* character, const float* position, uint8_t update);
void Character_SetOrientation(TCharacter* character, float angle);
void Character_SetOrientationVec(TCharacter* character, const float* direction, float angleOffset);
void Character_SetSkin(TCharacter* character, TSkin* skin, int32_t slot);
void Character_SetSkeleton(TCharacter* character, TSkeleton* skeleton);
void Character_InitBoneState(TCharacter* character, TSkeletonState* state);
TSkeletonAnimation* Character_GetAnimation(TCharacter* character, int32_t state, int32_t emotion, const char* name,
                                           uint8_t* streamed);

// ---- per-shot set-up and clubs
extern const int32_t clubStyle[26];
extern const int32_t giAiToCharShotType[8];
extern const float gsIKClubInfo[6][3];
void Character_AllignShotWithTarget(PlayerNumber_t player, int32_t refreshFeet, int32_t withIK, TCharacter* character);
// The golfer at the player's ball, turned toward the aim point, stance and ball-in-stance applied;
// nothing for a player outside 0 to 3 or a zero aim direction.
void Character_SetShotPosition(TCharacter* character);
// The requested set-up (flag 0x4), run by the next animation update: the shot position, blend states
// made when missing, the request bits cleared and the bones transformed; with flag 0x8 also the IK
// address pose: the swing clip sampled into the IK record, the club's offsets, the golfer on the ground
// and the main chain solved for the club head at the ball.
void Character_SetupForShot(TCharacter* character);
// The custom swing's address pose: its own swing clip at time 0, the IK target at ballPoint (plus the club
// offsets) moved forwardOffset in depth, the IK fully blended in.
void Character_SetupFor_CrAS(TCharacter* character, float* ballPoint, float forwardOffset);
// The player's chosen club and shot type onto its golfer; when either changed, the fidget state is
// requested and a set-up with IK and a feet refresh.
void Character_InitNewClubAndShotType(PlayerNumber_t player);
void Character_SelectGameClub(TCharacter* character, int32_t club);
void Character_SelectGameShotType(TCharacter* character, int32_t shotType);
void Character_SelectClub(TCharacter* character, int32_t slot);
bool Characer_SetClubParenting(TCharacter* character, const TSkeletonAnimation* clip);
// The IK chains rebuilt for the other hand, the club bones cached again, the skins re-attached and the
// character moved to the origin.
void Character_ResetIKForHandedness(TCharacter* character);
// Where the current body clip ends (the hips, bone 1 for other genders, moved by the clip's end offset);
// the hips' position without a clip. Nothing without a skeleton.
void Character_GetEndOfAnimationPosition(TCharacter* character, float* out);
// The tee in the golfer's right hand: the hand's Euler angles (the third plus a quarter turn) and a point
// one ball diameter along the hand's x axis from the player's ball. Players 0 to 3 only.
void Character_GetTeeInHandPositionAndRot(TCharacter* character, float pos[4], float rot[3]);
// Halfway from the swing profile's start to the newest body clip's first tag of type 2, in seconds.
float Character_GetCrASReplaySwingStartTime(TCharacter* character);

// ---- parts and texture states
// A fresh record (its part and texture areas all cleared) takes the skins' states; any other record
// gives its states to every skin's state buffers. States out of range are clamped to the last.
void CharacterPart_InitFromCrapData(TCharacter* character, CrAPInfo_t* crap);
// Bakes the club skins of the first character's club set (the set the golfers share), keeping for each
// part every state any of the `count` characters selects. A club skin already baked is left alone.
void CharacterPart_BurnClubs(int32_t count, TCharacter** characters);
// The main rule file's face-blend states and those of at most nine further files into the record.
void Character_SaveTXRSettings(TCharacter* character, CrAPInfo_t* crap);
void Character_FreeTXRInfo(TCharacter* character);
// Renames the rule files' skin names to the shared ones, copies the main file's slider rules into the
// others and reads the record's states into the files (a fresh record takes the files' states), then
// saves them back. Only min(record area, file count) bytes are read or written per file.
void Character_LoadTXRSettings(TCharacter* character, CrAPInfo_t* crap);
// Part and texture states by name across the three skins (a name not found sets nothing; a state name
// its part lacks selects state 0 for textures), by index, and on the club skins (slots 0 to 5).
void CharacterPart_SetPartStateByName(TCharacter* character, const char* partName, const char* stateName);
void CharacterPart_SetTextureStateByName(TCharacter* character, const char* partName, const char* stateName,
                                         const char* tintName);
void CharacterPart_SetTextureStateByIndexNumbers(TCharacter* character, int32_t part, int32_t state, int32_t tint);
void CharacterPart_SetClubTextureTintByHashAndIndex(TCharacter* character, int32_t slot, const char* partName,
                                                    const char* stateName, int32_t tint);
void CharacterPart_SetClubGeomStateByHash(TCharacter* character, int32_t slot, const char* partName,
                                          const char* stateName);
// Each club texture part with a "DefaultL" state takes it (left-handed) or state 0, keeping its tint.
void CharacterPart_SetClubsForhand(TCharacter* character, int32_t leftHanded);
// The club look: a record's 80-byte club blocks (ten pairs each) into every state buffer, then the hand.
void Character_SetClubStatesForCharacter(TCharacter* character, PlayerNumber_t player, CrAPInfo_t* crap);
// The golfer's club look, outfit and glove texture states.
void Character_SetTextureStates(TCharacter* character, PlayerNumber_t player);

// Blends the face states: out's changed bits are from's OR to's; each weight whose bit is set becomes
// from + factor x (to - from); from's and to's bits are cleared.
void SKN_BlendMTAStates(float factor, TMorphState* from, TMorphState* to, TMorphState* out);
