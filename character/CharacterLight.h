// A character's light record: one set of lighting modifiers per course and lighting set, loaded into the
// current light environment when the character is drawn or probed.
#pragma once

#include <cstdint>

// The file's record is 48 bytes: three floats (the tint), six values, 12 skipped bytes. In memory the
// tint gains a fourth component 1.0 and the record keeps the file's stride with two spare words.
struct TCharacterLightS {
    float Tint[3];
    float fUnused;  // 1.0 once loaded
    float fAmbientScale;
    float fIntensity3, fIntensity2, fIntensity1, fIntensity0;  // directional lights 3, 2, 1, 0
    float fFactor0;  // the first two factors of directional light 0
    uint32_t spare[2] = {0, 0};
};
static_assert(sizeof(TCharacterLightS) == 48);
