// The in-game characters: the shared character globals and the character record.
#pragma once

#include <cstdint>

#include "anim/SKA.h"
#include "anim/SKABlender.h"

using PlayerNumber_t = int32_t;
struct TStreamData;

// INTERIM: the character record is not built; this stand-in holds only the fields the game core reads
// and writes (player number, left-handedness, the flags word with the asleep bit 0x40, the animation
// library link). The skinned-model issue replaces it with the full record, the characters issue with
// its creation and life.
// The animation members are those the skeleton, clips and blenders use, with the record's own types
// and init values (Character_InitAnimation).
struct TCharacterTag {
    uint32_t active;  // not 0: the tag is set
    float time;       // 2^30: not reached
    uint32_t words[2];
};
constexpr int32_t kCharacterTags = 26;
constexpr int32_t kCharacterDecodeChannels = 4;

struct TCharacter {
    PlayerNumber_t playerNumber;
    uint8_t leftHanded;
    uint32_t flags;
    void* animLibrary;
    int32_t burnField;  // the field cleared after a character is burned into a fixed block
    int32_t model;
    int32_t gender;  // 0 male, 1 female, 2 the flag holder: selects the animation bank and clip file
    int32_t animStateWords[3];  // state phase word, target and current body state
    TSkeleton* skeleton;
    TSKATime bodyTime, talkyTime, faceTime;
    TSKABlender faceBlender;
    TSKABlender bodyBlender;
    TSKABlender talkyBlender;
    TSKADecodeChannel decode[kCharacterDecodeChannels];
    TCharacterTag tags[kCharacterTags];
    int32_t channelMarker;  // a tag index of the body clip, or -1
    TSkeletonAnimation* newestBodyClip;
    float newestBlendInfo[2];
    int32_t club;  // the library club class of the current club
    float clubGripRot[4], clubGripOffset[4];
    float testPoints[9][4];  // right toe, left toe, right heel, left heel, club head; four ground normals
    float testHeights[4];
    // Current body clip, morph-target clip (a TMTAnimation) and two further clips.
    void* currentClips[4];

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
