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

// The roster golfers' presets (skin, face blends, bone and blend table, designs): createplayer/Preset.h.
#include "createplayer/Preset.h"

// What the stand-ins hold, for tests.
struct CharacterTexInterim_t {
    FE_CrAPDefaults_t defaults{};
    std::vector<std::pair<std::string, float>> editorCalls;  // control name and value, in order
};
extern CharacterTexInterim_t gCharacterTexInterim;
