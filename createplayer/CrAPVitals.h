// The created golfer's vitals: the settings (age) and build tables that give every body slider and face
// part its default by age bracket and by build and its random range, the operations that apply them, the
// default equipment, the face detail toggles, the custom animation lists and a new golfer's model set-up.
#pragma once

#include <cstddef>
#include <cstdint>

#include "createplayer/CrAPInfo.h"
#include "platform/base/Endian.h"

class UserInfo;
struct CrASInfo_tS;
struct TStreamData;

// Chunk 'CR_V': one settings record, used in place (big-endian).
struct FE_CrAP_VitalsSetting_t {
    bes32 featureKind;        // 0: part records: 0 a named part, 1 brows, 5 teeth
    char featureName[16];     // 4: "Hair Style", "Sideburns", "Mustache" or "Beard" (kind 0)
    bes32 type;               // 20: 0 part choice, 1 body slider, 3 face-blend slider
    bes32 slider;             // 24: body slider index 1-71
    char gender0Name[20];     // 28: read by the face blender
    int8_t gender0Ages[8];    // 48: default per age bracket, -1 none
    char gender1Name[20];     // 56
    int8_t gender1Ages[8];    // 76
    int8_t ranges[20];        // 84: minimum and maximum per gender (10 bytes) and randomiser age (2 bytes)
};
static_assert(sizeof(FE_CrAP_VitalsSetting_t) == 104);
static_assert(offsetof(FE_CrAP_VitalsSetting_t, type) == 20);
static_assert(offsetof(FE_CrAP_VitalsSetting_t, gender0Ages) == 48);
static_assert(offsetof(FE_CrAP_VitalsSetting_t, gender1Ages) == 76);
static_assert(offsetof(FE_CrAP_VitalsSetting_t, ranges) == 84);

// Chunk 'CR_B': one build record, used in place (big-endian).
struct FE_CrAP_VitalsBuild_t {
    uint8_t unread0[20];
    bes32 type;               // 20
    bes32 slider;             // 24
    char gender0Name[20];     // 28
    int8_t gender0Builds[6];  // 48: default per build type, -1 none
    char gender1Name[20];     // 54
    int8_t gender1Builds[6];  // 74
    int8_t ranges[20];        // 80
};
static_assert(sizeof(FE_CrAP_VitalsBuild_t) == 100);
static_assert(offsetof(FE_CrAP_VitalsBuild_t, gender0Builds) == 48);
static_assert(offsetof(FE_CrAP_VitalsBuild_t, gender1Builds) == 74);
static_assert(offsetof(FE_CrAP_VitalsBuild_t, ranges) == 80);

constexpr int32_t kVitalsTypePart = 0;
constexpr int32_t kVitalsTypeSlider = 1;
constexpr int32_t kVitalsTypeFaceSlider = 3;

// The default-settings block: record counts and the two tables (null and 0 until their chunks arrive).
struct FE_CrAPDefaults_t {
    int32_t numVitals;
    int32_t numBuild;
    FE_CrAP_VitalsSetting_t* vitals;
    FE_CrAP_VitalsBuild_t* build;
};

// Age brackets: below 15, 23, 31, 41, 51, 61, 71, and the rest.
using FE_CrAP_Age_e = int32_t;
// Build types 0-5.
using FE_CrAP_BuildType_e = int32_t;
// Custom-animation categories 0-5 (0 and 1 lists of eight, 2 the custom swing, 3-5 single names).
using CustomAnim_Category_e = int32_t;
using CrAP_Slider_e = int32_t;
using Club_t = int32_t;

constexpr int32_t kNumAgeBrackets = 8;
constexpr int32_t kNumBuildTypes = 6;
// The sliders the youngest bracket resets.
extern const int32_t AgeSpecificBuildSliders[8];

// The held vitals chunks.
extern TStreamData* gStreamData;       // 'CR_V'
extern TStreamData* gStreamBuildData;  // 'CR_B'
// A skin colour and tone chosen before a model set-up (-1 none).
extern int32_t FE_CrAP_saveskincolor;
extern int32_t FE_CrAP_saveskintone;

// Module life: the catalogue's start allocates the (zeroed) default-settings block and forgets the
// chunks; its close frees both chunks and the block.
void FE_CrAP_VitalsModuleInit();
void FE_CrAP_VitalsModuleClose();

void FE_CrAP_LoadVitalsSettingsfromStream(TStreamData* chunk);
void FE_CrAP_LoadVitalsBuildfromStream(TStreamData* chunk);
// The block; null outside the catalogue module.
FE_CrAPDefaults_t* FE_CrAP_GetDefaultSettings();

int32_t FE_CrAP_GetSlot(Club_t club);
FE_CrAP_Age_e FE_CrAP_GetAgeIndex(UserInfo& profile);
// The golfer's gender as stored: anything but 1 reads as 0 (with a diagnostic when it is not 0).
int32_t FE_CrAP_StoredGender(const CrAPInfo_t& info);

void FE_CrAP_SetDefaultsByAge(FE_CrAP_Age_e age, int gender);
void FE_CrAP_SetDefaultsByBuild(FE_CrAP_BuildType_e build, int gender);
void FE_CrAP_SetDefaultBuildByAge(FE_CrAP_Age_e age, int gender);

void FE_CrAP_InitializeCrAPModel();
void FE_CrAP_EquipDefaults();

void FE_CrAP_SetUIToggle(const char* name, long value);
void FE_CrAP_SetUIToggleSlider(const char* name, int value);
void FE_CrAP_SetDefaultUIToggleSettings(UserInfo& profile, const char* name, int value);

void FE_CrAP_AddCustomAnimation(CrAPInfo_t& info, CustomAnim_Category_e category, char* name);
void FE_CrAP_RemoveCustomAnimation(CrAPInfo_t& info, CrASInfo_tS& swing, CustomAnim_Category_e category,
                                   char* name);
bool FE_CrAP_IsCustomAnimationSelected(CrAPInfo_t& info, CustomAnim_Category_e category, char* name);
// The number of names in list 0 or 1: a stored count above 8 counts as 8 (with a diagnostic).
int32_t FE_CrAP_CustomAnimationCount(const CrAPInfo_t& info, CustomAnim_Category_e category);

// Called by the custom-swing editor on leaving; it changes nothing.
void FE_CrAP_UpdateUserAttributeMods(UserInfo& profile);
