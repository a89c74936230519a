// How the viewer's golfer reacts to an item tried on: which animation the viewer's queue gets for the
// item, whether an animation already playing simply goes on, the idle that follows and how long the
// viewer fades. Slider items only play their animation; animation items (taunts, celebrations, swings)
// also record the custom animations they select in the profile.
//
// Everything that queues runs only while the catalogue's change flag is set; animation items update the
// profile's custom animations whatever the flag says.
#pragma once

#include <cstdint>

struct FE_CrAP_Asset_t;

// Whether items of the category are shown behind a fade-out of the golfer (categories 0, 1, 2, 7, 8, 12,
// 19 and 20; an era category 26-29 counts as the category the item maps to).
bool FE_CrAP_IsFadeOutCategory(long category, FE_CrAP_Asset_t* record);

// The item's animation: its animation name, or, for an item with an animation kind, the viewer golfer's
// clip of that kind with club 0 in its hands. Writes at most 16 characters into `out` (17 bytes) and
// returns it; empty when there is none.
const char* FE_CrAP_GetAssetAnimationName(FE_CrAP_Asset_t* record, char* out);
// The item's transition animation name, the same way (no kind look-up).
const char* FE_CrAP_GetAssetTransitionName(FE_CrAP_Asset_t* record, char* out);

// A name is absent when it is missing, empty or begins with "0"; two names match when both are absent
// or both are present and equal without regard to case.
bool FE_CrAP_AnimNameAbsent(const char* name);
bool FE_CrAP_AnimNamesMatch(const char* a, const char* b);
// Whether name + "_i", name and name + "_o" are all loaded (either bank or the golfer's library).
bool FE_CrAP_AnimHasVariants(const char* name);
// Whether the viewer's playing entry already shows `name` with `transition` and the camera is where the
// idle wants it.
bool FE_CrAP_IsAnimationAlreadyPlaying(const char* name, const char* transition);

// Shows an item just put on (while the change flag is set). `fadeTime` is the fade the item's kind
// asks for; `clubSwingQueued` says a club swing was queued ahead of the item's own animation;
// `ballShown` says the viewer already showed the ball. Items with an animation in a fade-out category
// fade out to it; every other item goes through the standard path, which also turns the golfer to the
// front when the category shown changes.
void FE_CrAP_ShowAssetAnimation(FE_CrAP_Asset_t* record, float fadeTime, bool clubSwingQueued,
                                bool ballShown);

// A slider item: plays the slider's animation (the slider's value is set by the callers).
void sApplySlider(FE_CrAP_Asset_t* record);
// An animation item of custom-animation category `customCategory` (2 is the swing): selected in the
// profile and played; "CRAS" selects the created swing and plays nothing.
void sTurnOnAnimation(FE_CrAP_Asset_t* record, int customCategory);
