// The editor's custom-swing lists and the pro-shop search and sort lists: their row callbacks (the toggle
// menu calls them with a row's index and value) and the tables the search rows map their values through.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

class UIFaceMold;

// ---- rows of the editor's toggle lists -------------------------------------------------------------------
// Appends one unbound row (value 0, the label stored localised); the row's index, or -1 (with a
// diagnostic) when the table is full.
int32_t FM_AppendToggleRow(UIFaceMold& e, const char* labelKey, int32_t count, int32_t kind,
                           UIOptionGetter* getter = nullptr, UIOptionSetter* setter = nullptr,
                           UIOptionTextGetter* text = nullptr, UIOptionChange* change = nullptr);

// ---- custom-swing lists ------------------------------------------------------------------------------------
// Getters: the posture percentage at address, the swing length as a step of 25 percent (0-4), the profile's
// custom swing type (0 when the current golfer has no profile).
int32_t CrASGetPosture();
int32_t CrASGetSwingLen();
int32_t CrASGetSwingStyle();
void CrASChangePosture(int32_t row, int32_t value);
void CrASChangeSwingLen(int32_t row, int32_t value);
void CrASChangeSwingStyle(int32_t row, int32_t value);
// The tuning list's sliders: knee flex, hand and wrist position of the row's swing position.
void CrASChangeAdjVal(int32_t row, int32_t value);
// Each press steps the current golfer's style one place forward, whatever the row and value: swing 0-1-2-3-0
// (the analog-stick swing takes the analog-stick putt and locks the putt row; leaving it gives the standard
// putt), putt 0-1-2-0 (the analog-stick putt stays). Without a profile nothing changes.
void CrASToggleSwingMechanic(int32_t row, int32_t value);
void CrASTogglePuttMechanic(int32_t row, int32_t value);
void GetSwingMechanicText(int32_t row, int32_t value);
void GetPuttMechanicText(int32_t row, int32_t value);
void GetSwingLenText(int32_t row, int32_t value);
void GetSwingStyleText(int32_t row, int32_t value);

// ---- pro-shop search and sort ----------------------------------------------------------------------------
// The category row's values (0 every category), the brand row's sponsors by value - 1 (sponsors 6 and 25
// are not offered) and the modifier row's attributes by value - 1.
extern const int8_t searchCatMap[10];
extern const int8_t searchBrandMap[28];
extern const uint8_t searchModMap[9];
// The label key of each catalogue category.
extern const char* const gFMCategoryKeys[30];
// Row setters: each writes the shop's search filter with the row's accepted value.
void FM_SetSortCat(int32_t value);
void FM_SetSortSubCat(int32_t value);
void FM_SetSortBrand(int32_t value);
void FM_SetSortColor(int32_t value);
void FM_SetSortLevel(int32_t value);
void FM_SetSortMod(int32_t value);
void FM_SetSortStatus(int32_t value);
void FM_SetSortOwned(int32_t value);
void GetCategoryText(int32_t row, int32_t value);
void GetSubCategoryText(int32_t row, int32_t value);
void GetBrandText(int32_t row, int32_t value);
// The category row's change: the chosen category and the subcategory row's value count follow it.
void ChangePSSCategory(int32_t row, int32_t value);
