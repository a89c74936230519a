// Item locks, ownership, the wardrobe and the pro shop's operations on catalogue items named by
// (category, subcategory index, entry number).
#pragma once

#include <cstdint>

#include "createplayer/CrAPVitals.h"

class UserInfo;

// The viewer's skin tone (0-9): set by the editor's basics, read by the character loader.
extern int32_t sFE_CrAP_SkinToneIndex;
// The ten skin tones: the two face-blend percentages the character loader gives "tintmrhSkinColor" and
// "tintmrhSkinTemp" (divided by 100) and the swatch colour the editor shows for the tone (0 to 255).
struct SkinTone_t {
    int8_t colourPercent;
    int8_t temperaturePercent;
    uint8_t spare[2];
    float red, green, blue;
};
static_assert(sizeof(SkinTone_t) == 16);
constexpr int32_t kNumSkinTones = 10;
extern const SkinTone_t SkinTone[kNumSkinTones];

// True when the record is locked for the profile. Under the general unlock code the test also writes the
// records it reads (awards, sponsorships, trophy balls earned; season 10; tour-card level 6).
bool FE_CrAP_IsItemLocked(int index, UserInfo& profile);
// Fills `out` with -1 and then, for each token kind 0-15, its kind number as many times as the current
// profile has tokens of that kind placed on the record.
void FE_CrAP_GetAssetEquippedTokensForCurrentUser(int index, signed char* out, long length);

// The item bits of a record in a created-golfer record (false, or nothing, outside 0-4,127).
bool FE_CrAP_TestItemBit(const be32* bits, long index);
void FE_CrAP_SetItemBit(be32* bits, long index, bool on);

void GM_vCRAPTryOnItem(short category, long subIndex, long entry);
void GM_vRestoreAfterPreview();
void GM_vPurchaseCrAPItem(short category, long subIndex, long entry, long price);
void GM_vAddCrAPItemToWardrobe(short category, long subIndex, long entry);
void GM_vRemoveCrAPItemFromWardrobe(short category, long subIndex, long entry);
bool GM_vIsCrAPItemInWardrobe(short category, long subIndex, long entry);
bool GM_vIsCrAPItemOwned(short category, long subIndex, long entry);
bool GM_vIsCrAPItemLocked(short category, long subIndex, long entry);
bool FE_Crap_ItemIsCreatedSwing(short category, long subIndex, long entry);
long GM_vGetCRAPItem(short category, long subIndex);
void GM_SetFeatureState(const char* name, long state);
void GM_SetFeatureSlider(const char* name, float value);
void GM_vSetCRAPSlider(CrAP_Slider_e slider, signed char value, bool refresh, bool apply);
