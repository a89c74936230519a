// Character textures: per character and skin set, the records of only the textures the character can
// show, streamed on demand from the set's ".fxg" data file into dynamic texture groups of gCharDynTex;
// tints, user logos and composited faces applied when a load ends; the four-step state cycle of the skins
// (requested in buffer 3, loading in 2, loaded in 1, shown in 0); the front end's double-buffered swap;
// and, with three or four players in play, two shared groups that hold the textures of the golfer about
// to be drawn.
//
// A texture-info block (little-endian, one per skin set, inside the character's data):
//   0  u32 T, the bytes of the texture records      4  u32 C, the bytes of the CLUT records
//   8  T / 88 texture records                       8 + T  C / 12 CLUT records
// A texture record's CLUT index is -1 for none; bit 0 of its flags byte marks a record whose next record
// belongs to it (the pair is copied together).
#pragma once

#include <cstdint>

#include "character/Character.h"

class DynTex;
struct DynTexGroupT;
struct TSkin;
struct TStreamData;
struct CrAPInfo_t;

constexpr int32_t kCharTexLoaderSlots = 6;
constexpr int32_t kCharTexSets = 3;  // body, head, prop
constexpr int32_t kCharTexFaceSet = 3;
// A golfer whose shared texture group was taken back: drawn without its textures until they load again.
constexpr uint32_t kCharacterTexturesMissing = 0x100;

// The shared texture groups of play: each slot's group and busy byte, the character whose textures are
// being loaded and the number of slots in use (2, set by CharacterTex_Init).
struct CharTexLoaderSlot_t {
    DynTexGroupT* group;
    uint8_t busy;
};
struct CharTexLoader_t {
    CharTexLoaderSlot_t slots[kCharTexLoaderSlots];
    TCharacter* character;
    int32_t numSlots;
};
extern CharTexLoader_t gCharTexLoader;
extern int32_t gCharacterTextureBudgetSize;
// The two face-texture chunks: character kind 24 in the first, every other kind in the second.
extern TStreamData* gCharacterFaceTextures[2];

// Checks a texture-info block of `size` bytes (0: trust the block's own sizes) and gives its texture and
// CLUT byte counts. False, with a diagnostic, for a block shorter than its two words, or whose records
// run past it, or with more records than a group can count.
bool CharacterTex_CheckTextureInfo(const uint8_t* block, uint32_t size, uint32_t* textureBytes,
                                   uint32_t* clutBytes);
// Gives a fresh character record its "none" values (no slots held, no data files open).
void CharacterTex_InitRecord(TCharacter* character);

void CharacterTex_Init(int32_t budget);
// Releases the two shared groups (the module's close).
void CharacterTex_Close();
// Builds the records and group header of a skin set from its texture-info block (the character's texture
// data of that set) and opens the set's data file. Nothing for a set without a skin or block, or for a
// block that fails CharacterTex_CheckTextureInfo.
void CharacterTex_LoadTextureInfo(TCharacter* character, TSkin* const* skins, int32_t skinCount, int32_t set,
                                  uint8_t currentSelection, const uint8_t* allStates, uint8_t swap);
void CharacterTex_LoadFaceTextureInfo(TCharacter* character);
// Gives back the face set's texture records (a character being freed).
void CharacterTex_FreeFaceTextureInfo(TCharacter* character);
// Gives an instance made from a loaded template (a copy of its record) texture sets of its own: each set's
// records are copied into the current fixed character block and the set's group header, and its load
// source, become the instance's own. The template's records may lie in a block that is reset once the
// golfers are loaded, and its group headers go with the template. False (with a diagnostic, the set
// left empty) when the block has no room.
bool CharacterTex_InstanceSets(TCharacter* instance, const TCharacter* templ);
void CharacterTex_FreeTextureInfo(TCharacter* character, int32_t flag);
// Drops (with a diagnostic) every face record whose data would lie past the face chunk's `dataSize` bytes.
void CharacterTex_CheckFaceRecords(TCharacter* character, uint32_t dataSize);
// The path of a set's data file ("" root): the first two sets by the character's model and head numbers.
void CharacterTex_DataFileName(const TCharacter* character, int32_t set, char* out, uint32_t size);

void Character_AddTextureLoadRequest(TCharacter* character, void (*begin)(void*), void (*end)(void*));
void Character_BeginLoadTexturesCallbackIG(void* character);
void Character_EndLoadTexturesCallbackIG(void* character);
void Character_BeginLoadTexturesCallbackFE(void* character);
void Character_EndLoadTexturesCallbackFE(void* character);
void Character_BeginSwapTexturesCallbackFE(void* character);
void Character_EndSwapTexturesCallbackFE(void* character);
void Character_BeginLoadCompositeTexturesCallbackIG(void* character);
void Character_EndLoadCompositeTexturesCallbackIG(void* character);
void Character_ExecuteTextureSwapFE(TCharacter* character);

// The shared slots of play.
void CharacterTex_GiveFreeSlots(TCharacter* character);
void CharacterTex_TakeSlotsBack(TCharacter* character);
void CharacterTex_PreHoleInit();
void CharacterTex_PrepareForRendering(PlayerNumber_t player);
// With three or more players, starts loading the textures of a golfer who plays soon (ahead of its turn)
// into free shared slots: nothing when its textures are loaded, the loader already works for it, or no
// slot is free.
void CharacterTex_LoadAhead(TCharacter* character);
void CharacterTex_TextureLoader();
void CharacterTex_WaitEndOfTextureLoader();

void CharacterTex_CreateCompositedTextures();
void CopyCompositedTextures(TCharacter* character);
// Every texture of the group named "_usrtextr" followed by a logo number takes that logo of the record;
// a name without digits, or a logo the record does not hold (it holds one, logo 0), takes none.
void sApplyUserLogos(TCharacter* character, DynTexGroupT* group, CrAPInfo_t* crap);

void CharacterTex_vFaceCallback(TStreamData* chunk);
void CharacterTex_SetCharacterFaceTexture(TStreamData* chunk);
void CharacterTex_FreeFEFaceTextureForModel();
void CharacterTex_PreCacheCRAPTextures();

// The group a character's textures are loaded into and drawn from: in the front end the current of its
// two groups, in play its first.
DynTexGroupT* CharacterTex_CurrentGroup(const TCharacter* character);
