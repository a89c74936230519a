// INTERIM: "Editor menus: ... presets and randomise, and head-start presets" builds the basics rows'
// callbacks (age, gender, skin tone, height, handedness, difficulty); until then the basics list shows its
// rows and these change nothing. The whole file goes when they are built.
#include "customise/UIFaceMold.h"

void FM_SetAge(int32_t) {}
void GetAgeText(int32_t, int32_t) {}
void ChangedGender(int32_t, int32_t) {}
void SetSkinColor(int32_t) {}
void RefreshSkinColors(int32_t, int32_t) {}
void FM_SetHeight(int32_t) {}
void GetHeightText(int32_t, int32_t) {}
void ChangedHandedness(int32_t, int32_t) {}
void FM_SetDifficulty(int32_t) {}
void ChangedDifficulty(int32_t, int32_t) {}
