// Swap-part and texture-part selections of a skin: the four state buffers, selectors, material
// exclusions, the texture each material shows, and the lists of textures a skin needs.
#pragma once

#include <cstdint>

#include "character/Skin.h"

struct DynTexGroupT;
struct DynTexList_t;
struct TCharacter;

// The apply switch: on, every selection change goes into all four buffers; off, into buffer 3 only.
struct SkinPart_StateMgr {
    uint8_t applyStateChanges;
};
extern SkinPart_StateMgr SkinPart_gStateMgr;
uint8_t SkinPart_IsApplyStateChangesEnabled();
void SkinPart_EnableApplyStateChanges(uint8_t on);

// Allocates and clears the skin's state buffers and sets the default selection; false when memory
// runs out.
bool SkinPart_Init(TSkin* skin);

int32_t SkinPart_GetNumParts(const TSkin* skin);
int32_t SkinPart_GetNumTextures(const TSkin* skin);
int32_t SkinPart_GetPartByHash(const TSkin* skin, const HashString& name);
int32_t SkinPart_GetStateByHash(const TSkin* skin, int32_t part, const HashString& name);
int32_t SkinPart_GetTextureByName(const TSkin* skin, const char* text);
int32_t SkinPart_GetTextureByHash(const TSkin* skin, const HashString& name);
int32_t SkinPart_GetTextureNodeByName(const TSkin* skin, int32_t texturePart, const char* text);
int32_t SkinPart_GetTextureNodeByHash(const TSkin* skin, int32_t texturePart, const HashString& name);
int32_t SkinPart_GetTextureTintByHash(const TSkin* skin, int32_t texturePart, int32_t state, const HashString& name);
void SkinPart_GetTextureTintName(HashString* out, const TSkin* skin, int32_t texturePart, int32_t state, int32_t variant);
int32_t SkinPart_GetNumSelectorsForState(const TSkin* skin, int32_t part, int32_t state);
void SkinPart_GetSelectorForState(const TSkin* skin, int32_t part, int32_t state, int32_t selector, int32_t* outPart,
                                  int32_t* outSubState);

void SkinPart_SetPartState(TSkin* skin, int32_t part, int32_t state);
void SkinPart_SetPartSubState(TSkin* skin, int32_t part, int32_t subState);
void SkinPart_SetTextureState(TSkin* skin, int32_t texturePart, int32_t state, int32_t variant);

void SkinPart_FillInMaterialExclusionArray(TSkin* skin, int32_t buffer);
void SkinPart_BindMaterialsToModel(TSkin* skin, DynTexGroupT* group);
// Resolves a copy of a material through a texture buffer (see the texture resolution rules); true when
// the material took another name or received texture data.
bool SkinPart_SwapTexture(const TSkin* skin, HWDataMaterialT* material, uint32_t** outData, uint32_t* outLast,
                          int32_t buffer);
int32_t SkinPart_ValidateStreamedPartData(const TSkin* skin, int32_t part, int32_t state, int32_t subState);
uint32_t SkinPart_CalculateMatrixBufferSize(const TSkin* skin);

// Texture lists: rows (name, texture data after its name, last value).
int32_t SkinPart_CreateTextureList(TSkin* const* skins, int32_t count, DynTexList_t* list, int32_t capacity,
                                   const uint8_t* allStates, int32_t buffer);
int32_t SkinPart_CreateTextureListAll(TSkin* const* skins, int32_t count, DynTexList_t** outList);
void SkinPart_ReTintTexturesInState(TSkin* skin, int32_t texturePart, int32_t state, int32_t variant, DynTexGroupT* group);
// The textures queued for loading whose tint the load callback applies: room for 200 rows, as the
// load list has.
constexpr int32_t kTextureTintListSize = 200;
extern DynTexList_t sCTM_TextureTintList[kTextureTintListSize];
extern int32_t sCTM_NumInTintList;
// Builds the load list of a skin set through buffer 2 and queues every texture the group lacks.
void SkinPart_PrepareTextureLoadList(TSkin* const* skins, int32_t count, DynTexGroupT* group);
// Removes from the group every texture that none of the skins' selections (buffer 2) names.
void SkinPart_RemoveUnneededTextures(TSkin* const* skins, int32_t count, DynTexGroupT* group);
