// The head-start preset lists of the create-a-golfer editor: eleven lists that are never shown, one per
// face or body region, whose rows take one byte each of a 100-byte head-start preset, in list order and
// row order, for the rows the golfer's gender has. The table below is what the editor's builders append
// and what the preset tools read (row counts, gender marks, value limits).
#pragma once

#include <cstdint>

// How a preset row reaches the golfer.
enum FMPresetRowKind : int32_t {
    kPresetAsset = 0,      // asset list of a category (key), the unfiltered or unlocked-only entries
    kPresetAssetColour,    // the same, recorded as a colour row
    kPresetSlider,         // body slider (key), 0-100
    kPresetTint,           // one tint layer (first), 0-100
    kPresetTintHeld,       // a tint layer (first) whose blend layer (second) is held at 100
    kPresetBlend,          // one blend layer, or two (first, second) sharing the 0-100 range
    kPresetFeature,        // feature selector (key) with `count` states, feature names first / second
    kPresetVoice,          // the voice style list (5 styles), unbound
    kPresetPitch,          // the voice pitch (0-100), unbound
};

enum FMPresetGender : uint8_t { kPresetMale = 1, kPresetFemale = 2, kPresetBoth = 3 };

struct FMPresetRow {
    const char* label;
    FMPresetRowKind kind;
    int32_t key;          // category, slider id or feature selector
    const char* first;    // first layer or feature name
    const char* second;   // second layer or feature name, null when none
    int32_t count;        // feature states; 0 for the other kinds
    uint8_t unlocked;     // asset rows: the unlocked-only (filtered) list
    uint8_t genders;      // FMPresetGender
};

struct FMPresetList {
    const char* name;  // the tools' name of the list
    const FMPresetRow* rows;
    int32_t count;     // rows of both genders
};

constexpr int32_t kFMPresetLists = 11;
constexpr int32_t kFMPresetBytes = 100;
extern const FMPresetList gFMPresetLists[kFMPresetLists];

// Whether row `row` (counted among the rows of the golfer's own gender) of list `list` keeps its value
// when a preset is applied: skin colour and tone, the make-up rows, the chin-detail rows of a male golfer,
// the voice and the height. Its byte is consumed all the same.
bool FMPresetSkips(int32_t list, int32_t row, bool female);
// Whether a row of the table is appended for the gender.
inline bool FMPresetRowFor(const FMPresetRow& r, bool female) {
    return (r.genders & (female ? kPresetFemale : kPresetMale)) != 0;
}
// The number of values a row takes: 101 for sliders and the pitch, the state count of a feature row, 5
// voice styles; -1 for asset rows (the catalogue decides).
int32_t FMPresetRowValues(const FMPresetRow& r);
// The rows a gender's preset reads (97 for a male golfer, 95 for a female golfer).
int32_t FMPresetByteCount(bool female);
