// The in-game characters: the shared character globals and the character record.
#pragma once

#include <cstdint>

#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "graphics/TextureGroup.h"

using PlayerNumber_t = int32_t;
struct TStreamData;

// The character record: one animated, skinned figure (a golfer, the flag, a skeletal prop), its members
// in the record's order. Its creation and life (Character_Create, TCharacter::Init, freeing) belong to
// the character module; the stand-ins below set what the animation code needs.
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
struct TCharacterTextureState {
    void* slotRecords[kCharacterSkins];
    DynTexGroupT* dynGroups[2];
    int32_t numDynGroups;
    TX_STextureGroup groups[kCharacterSkins + 1];
    void* textureSets[kCharacterSkins];
    uint32_t flags;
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
    void (*talkyCallback)(void*);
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

    void SetPlayerNumber(PlayerNumber_t p) { playerNumber = p; }
    // Drops every reference to a clip that is being unloaded: blenders holding it are reset, current-clip
    // pointers cleared and decode slots of the clip emptied. Null does nothing.
    void ReleaseReferencesTo(const TSkeletonAnimation* clip);
};
constexpr uint32_t kCharacterInitFlags = 0x4000;
constexpr uint32_t kCharacterClubBlendBack = 0x4000;
constexpr uint32_t kCharacterAsleep = 0x40;

struct CharacterSelection_t {
    PlayerNumber_t player;
    TCharacter* character;
};

// Character of each player's selection, the characters by player + 1 and their count.
extern CharacterSelection_t gsCharacterSelection[4];
extern TCharacter* gspCharacter[5];
extern int32_t gsiNumCharacters;
// The loaded body-model chunk while characters are built.
extern TStreamData* gCharModelData;

// INTERIM: character creation, freeing and loading are not built. Load makes a zeroed record in the
// game's memory from the body model (and the golfer's own chunk, when given); Free gives it back.
TCharacter* Character_LoadFromStream(TStreamData* ownChunk, TStreamData* bodyModel);
void Character_Free(TCharacter* character, int32_t flag);

// INTERIM: the part of TCharacter::Init that gives the record's plain members their initial values
// (live index, model, light count and texture-group id -1, colour modifiers 1.0, blend marker -1, both
// clip results 2, both distances 2^30, detail fade 1.0, game club and shot type -1, feet terrain -1,
// head index -1, head source 3); the rest stays as the caller cleared it.
void Character_InitRecord(TCharacter* character);
// INTERIM: the part of TCharacter::Init that sets the animation members (player -1, flags 0x4000, the
// three clocks, the three blenders, the decode channels, the tag records, the channel marker, the
// club, grip and test points). With `claim` it also takes the four decode buffers and gives the
// blenders fresh states (talky, then body, then face); without it the record owns no memory (the
// stand-in records of the player manager are copied byte for byte). False when a claim fails (what it
// took is given back).
bool Character_InitAnimation(TCharacter* character, bool claim);
// INTERIM: the animation part of Character_Free: the blenders shut down (body, face, talky), the
// skeleton and the decode buffers freed.
void Character_FreeAnimation(TCharacter* character);
// INTERIM: the four animation pools of Character_InitModule (12 blocks each, alignment 16, memory
// class 1) and their release at Character_CloseModule.
void Character_MakeAnimPools();
void Character_FreeAnimPools();

// Blends the face states: out's changed bits are from's OR to's; each weight whose bit is set becomes
// from + factor x (to - from); from's and to's bits are cleared.
void SKN_BlendMTAStates(float factor, TMorphState* from, TMorphState* to, TMorphState* out);
