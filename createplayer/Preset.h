// Golfer presets: the roster golfers' body records, character designs, era and weather outfits,
// and face-blend and bone adjustments, streamed with the character files; dressing a character from
// them; and the viewer's draw state and generic icon of a catalogue category.
//
// The tables keep the streamed big-endian bytes; every read converts.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"

struct TCharacter;
struct TStreamData;
struct CrAPInfo_t;

enum CrapPresetID_t : int32_t {
    kPresetBlendL = 0,      // BLNL
    kPresetBlendF = 1,      // BLNF
    kPresetBoneF = 2,       // BONF
    kPresetBoneL = 3,       // BONL
    kPresetBodySpecL = 4,   // BSPL
    kPresetBodySpecF = 5,   // BSPF
    kPresetCharDesignL = 6, // CDSL
    kPresetCharDesignF = 7, // CDSF
    kPresetEraWeather = 8,  // CDEW
};

constexpr int32_t kPresetGolfers = 100;
constexpr int32_t kPresetBoneGolfers = 61;
constexpr int32_t kPresetEraWeathers = 100;
constexpr int32_t kPresetBlends = 66;
constexpr int32_t kPresetBones = 166;
constexpr int32_t kPresetWornItems = 9;
constexpr uint32_t kBodySpecSize = 968;
constexpr uint32_t kCharDesignSize = 208;

struct PresetBlendEntry {
    bes32 index;
    bef32 value;  // -1.0: unset
};
static_assert(sizeof(PresetBlendEntry) == 8);

struct PresetBoneEntry {
    bes32 index;
    bef32 component[3][3];  // move, turn, scale
};
static_assert(sizeof(PresetBoneEntry) == 40);

struct PresetBoneBlend {
    PresetBlendEntry blends[kPresetBlends];
    PresetBoneEntry bones[kPresetBones];
};
static_assert(sizeof(PresetBoneBlend) == 7168);

// The body record: the parts this code reads; the rest is carried.
struct PresetBodySpec {
    uint8_t unused0[28];
    bef32 skinTone;
    bef32 skinColour;
    bes32 worn[kPresetWornItems];  // catalogue asset ids, -1 none
    uint8_t blends[kBodySpecSize - 72];  // 28-byte face-blend entries: 24-byte name, value
};
static_assert(sizeof(PresetBodySpec) == kBodySpecSize);

struct PresetCharDesign {
    be32 word0;
    be32 leftHanded;  // its low byte is used
    be32 gloveWorn;
    uint8_t rest[kCharDesignSize - 12];
};
static_assert(sizeof(PresetCharDesign) == kCharDesignSize);

struct GolferPreset {
    bes32 golfer;
    PresetBodySpec body;
    PresetCharDesign design;
};
static_assert(sizeof(GolferPreset) == 1180);

struct PresetEraWeather {
    bes32 golfer;  // -1: empty
    bes32 era;
    bes32 weather;
    bes32 ids[18];  // 4 x group + style for groups 0-2, styles 0-3; 12-17 worn by every style
};
static_assert(sizeof(PresetEraWeather) == 84);

// The tables (null until a chunk of their kind arrives or the set-up runs).
extern GolferPreset* gCrAPPresets;
extern PresetEraWeather* gCrAPEraWeather;
extern PresetBoneBlend* gCrAPBoneBlends;

// Chunk clients.
void GM_CrAP_RegisterStreamClients();
void GM_CrAP_UnRegisterStreamClients();
void CrAPPresetStreamCallback(TStreamData* chunk);
void CrAPBodySpecFStreamCallback(TStreamData* chunk);
void CrAPBodySpecLStreamCallback(TStreamData* chunk);
void CrAPCharDesignFStreamCallback(TStreamData* chunk);
void CrAPCharDesignLStreamCallback(TStreamData* chunk);
void CrAPEraWeatherStreamCallback(TStreamData* chunk);
void CrAPBlendFStreamCallback(TStreamData* chunk);
void CrAPBlendLStreamCallback(TStreamData* chunk);
void CrAPBoneFStreamCallback(TStreamData* chunk);
void CrAPBoneLStreamCallback(TStreamData* chunk);

// Fills the tables from a chunk's data. False when a record or block was refused or cut (the rest of the
// chunk is skipped with a diagnostic).
bool CrAP_SetPresetDataFromStream(CrapPresetID_t kind, char* data, int size);
void CrAP_SetupTempBuffer(bool boneBlend);
void CrAP_FreePresets(bool force);
void CrAP_FreeBonesBlends();
void Preset_PresetFree();
void Preset_BoneBlendsFree();

PresetBodySpec* CrAP_GetBodySpecInfo(int golfer);
PresetCharDesign* CrAP_GetCharDesign(int golfer);
PresetEraWeather* CrAP_GetEraWeather(int index);
float CrAP_GetPresetData(int golfer, CrapPresetID_t kind, int index, int component, int axis);

float Preset_GetSkinColorTone(int golfer, bool tone);
float Preset_GetBlendsVal(int golfer, int i);
const char* Preset_GetBlendsID(int golfer, int i);
int Preset_GetEraWeatherIndexForGolfer(int golfer, int era, int weather);
bool Preset_IsFemale(int golfer);
bool Preset_IsPlayerLeftHanded(int golfer);

// Dressing.
void Preset_SetupGolferPreset(TCharacter* character, int player, int golfer, int era, int weather, CrAPInfo_t* record);
void Preset_ApplyAsset(int assetIndex, int player, TCharacter* character);
void Preset_ApplyGeomChangesToSkin(int assetIndex, TCharacter* character);
void Preset_ApplyTextureChangesToSkin(int assetIndex, TCharacter* character);

// The viewer.
void FE_CrAP_SetCrAPDrawState(short category, long subIndex);
int FE_CrAP_GetGenericIcon(short category, long subIndex);

void CrAP_InitOnce();
void CrAP_CloseOnce();
