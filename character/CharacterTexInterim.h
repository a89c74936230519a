// INTERIM: the golfer presets and the logo designer (subsystem 18) are not built. The calls the
// character textures make into them get the least bodies here: no presets, no logo artwork.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct CrAPLogoBlock_t;
struct TCharacter;

// The viewer's texture flags: createplayer/FECharRenderMgr.h.
#include "createplayer/FECharRenderMgr.h"

// The logo's image: INTERIM: the block's own 8-bit pixels as they are stored.
void* FE_GetUserLogoTex_GC(CrAPLogoBlock_t* logo);
// INTERIM: the logo designer's palette is a 256-entry grey ramp (RGB5A3, big-endian).
void* FE_LogoDesign_GetCustomClut();

// The vitals tables and the face detail toggles: createplayer/CrAPVitals.h.
#include "createplayer/CrAPVitals.h"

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
    // A preset table installed by a test (kind, index, component, axis) and a design's global scale.
    float (*presetData)(int32_t kind, int32_t index, int32_t component, int32_t axis) = nullptr;
    float designScale = 0.0f;  // 0: no design
};
extern CharacterTexInterim_t gCharacterTexInterim;
