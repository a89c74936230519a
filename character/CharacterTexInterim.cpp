// INTERIM: see character/CharacterTexInterim.h.
#include "character/CharacterTexInterim.h"

#include "createplayer/CrAPInfo.h"

// Answers the character textures' calls about logos, presets and designs, mostly with fixed
// values. This record is the one override: an installed presetData function takes over
// CrAP_GetPresetData entirely, and a nonzero designScale makes CrAP_GetCharDesign return its
// address.
CharacterTexInterim_t gCharacterTexInterim;


void* FE_GetUserLogoTex_GC(CrAPLogoBlock_t* logo) { return logo ? logo->pixels : nullptr; }

void* FE_LogoDesign_GetCustomClut() {
    static uint8_t clut[512] = {};
    static bool made = false;
    if (!made) {
        for (int i = 0; i < 256; ++i) {
            // Opaque RGB5A3: the top bit set, five bits per channel.
            const uint16_t v = uint16_t(i >> 3);
            // The top five bits of i fill each channel, so eight neighbouring entries share a
            // grey: i = 8 to 15 give 0x8421, stored as 0x84, 0x21 whatever the host's byte order.
            const uint16_t texel = uint16_t(0x8000 | v << 10 | v << 5 | v);
            clut[2 * i] = uint8_t(texel >> 8);
            clut[2 * i + 1] = uint8_t(texel);
        }
        made = true;
    }
    return clut;
}

float Preset_GetSkinColorTone(int32_t, int32_t) { return 0.5f; }
const char* Preset_GetBlendsID(int32_t, int32_t) { return ""; }
float Preset_GetBlendsVal(int32_t, int32_t) { return 0.0f; }

float CrAP_GetPresetData(int32_t, int32_t kind, int32_t index, int32_t component, int32_t axis) {
    if (gCharacterTexInterim.presetData) return gCharacterTexInterim.presetData(kind, index, component, axis);
    if (kind == 0 || kind == 1) return -1.0f;
    return component == 2 ? 1.0f : 0.0f;
}

const float* CrAP_GetCharDesign(int32_t) {
    // The pointer leads to the live field, so a later change of designScale shows through it.
    return gCharacterTexInterim.designScale != 0.0f ? &gCharacterTexInterim.designScale : nullptr;
}
