// Random choices for a created golfer: hair, brows, facial hair, hair colours and teeth by gender and
// randomiser age, an owned and unlocked entry of any other category, and body slider values inside the
// ranges of the vitals tables.
#pragma once

#include <cstdint>

#include "createplayer/CrAPVitals.h"

class UserInfo;

// Randomiser age 0-4: selects the hair and brow rules and the range pair of the vitals records.
using FE_CRAP_Randomize_Age = int32_t;

// The generic draw: the entry put on, 0 when there was no candidate, -1 when the keep roll kept the
// current item.
long FE_CrAP_RandomizeCrAPCategoryAndSubcategoryItem(UserInfo& profile, short category, long subIndex,
                                                     long keepChance);
long FE_CrAP_RandomizeCrAPCategoryInOneSubcategory(UserInfo& profile, short category, long keepChance);
void FE_CrAP_RandomizeCrAPCategoryWithDefinedValues(UserInfo& profile, short category, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeFace(UserInfo& profile, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeHair(UserInfo& profile, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeBrow(UserInfo& profile, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeFacialHair(UserInfo& profile, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeHairColors(UserInfo& profile, FE_CRAP_Randomize_Age age);
void FE_CrAP_RandomizeTeeth(UserInfo& profile, FE_CRAP_Randomize_Age age);
// A random value for a body slider in the range of the golfer's gender and the age (0 when none serves).
int32_t FE_CrAP_GetRandomSliderValue(CrAP_Slider_e slider, FE_CRAP_Randomize_Age age);
