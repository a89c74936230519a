// INTERIM: the create-a-player data and character viewer (subsystem 18) are not built. The calls the
// character textures and the face blender make into it get the least bodies here: no presets, no logo
// artwork, no default tables; the editor's control calls are recorded for tests.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CrAPLogoBlock_t;
struct TCharacter;

// The viewer's texture flags: createplayer/FECharRenderMgr.h.
#include "createplayer/FECharRenderMgr.h"

// The logo's tiled image and the designer's palette: createplayer/LogoDesign.h.
#include "createplayer/LogoDesign.h"

// The create-a-player default tables: an age table (count, 104-byte entries) and a build table (count,
// 100-byte entries). INTERIM: there are none unless a test installs them.
struct FE_CrAPDefaults_t {
    int32_t ageCount;
    uint8_t* age;
    int32_t buildCount;
    uint8_t* build;
};
FE_CrAPDefaults_t* FE_CrAP_GetDefaultSettings();
void FE_CrAP_SetUIToggle(const char* control, int32_t value);
void FE_CrAP_SetUIToggleSlider(const char* control, float value);

// INTERIM: no presets: a skin tone of 0.5 and no blend entries.
float Preset_GetSkinColorTone(int32_t golfer, int32_t which);
const char* Preset_GetBlendsID(int32_t golfer, int32_t index);
float Preset_GetBlendsVal(int32_t golfer, int32_t index);

// INTERIM: no preset bone and blend table and no character designs: a bone's scale (component 2) is
// 1.0, its turn and move (components 0 and 1) 0.0, a blend weight (kinds 0 and 1) unset (-1.0); no
// design (null). A test may install a table of its own.
float CrAP_GetPresetData(int32_t golfer, int32_t kind, int32_t index, int32_t component, int32_t axis);
const float* CrAP_GetCharDesign(int32_t golfer);

// What the stand-ins hold, for tests.
struct CharacterTexInterim_t {
    FE_CrAPDefaults_t defaults{};
    std::vector<std::pair<std::string, float>> editorCalls;  // control name and value, in order
    // A preset table installed by a test (kind, index, component, axis) and a design's global scale.
    float (*presetData)(int32_t kind, int32_t index, int32_t component, int32_t axis) = nullptr;
    float designScale = 0.0f;  // 0: no design
};
extern CharacterTexInterim_t gCharacterTexInterim;
