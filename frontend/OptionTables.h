// The option tables of the front end and the in-round options menu: each table is a list of rows that the
// toggle menu copies into its items when it opens. The change callbacks run while the player changes a
// value and keep dependent rows consistent (they switch rows on and off, force values and refresh the
// difficulty summary the movie shows). Tables whose rows the option steps adjust before showing them (an
// initial value, a value count) are writable.
#pragma once

#include <cstdint>

#include "ui/UIMenuVert.h"

extern UIOptionRow gGameOptArray[15];
extern const UIOptionRow gAudioOptArray[7];
extern const UIOptionRow gAudioOptArrayFrench[6];
extern const UIOptionRow gDiffOptArray[22];
extern const UIOptionRow gPlayNowOptArray[14];
extern UIOptionRow gCourseOptArray[11];
extern UIOptionRow gSkills18CourseOptArray[6];
extern const UIOptionRow gIngameOptArray[7];
extern const UIOptionRow gIngameOptArrayFrench[6];
extern const UIOptionRow gVKAOptArray[3];

// One entry of the difficulty summary's legend.
struct DiffAggregateLegend {
    int32_t optionId;
    uint8_t invert;
    float weight;
};
extern const DiffAggregateLegend sDiffAggregateLegend[13];

// ---- change callbacks (option id of the changed row, new value) ----
void SwingStyleChangeCallback(int32_t id, int32_t value);
void InGameSwingStyleChangeCallback(int32_t id, int32_t value);
void PlayNowOptionsNumGolferCallback(int32_t id, int32_t value);
void PlayNowOptionsMulliganChangeCallback(int32_t id, int32_t value);
void PlayNowOptionsGolferProfileCallback(int32_t id, int32_t value);
void CourseOptionsSpecialsChangeCallback(int32_t id, int32_t value);
void HandicapsChangeCallback(int32_t id, int32_t value);
void DiffMasterCallback(int32_t id, int32_t value);
void DiffEnviroMasterCallback(int32_t id, int32_t value);
void DiffAIMasterCallback(int32_t id, int32_t value);
void DiffEnviroCallback(int32_t id, int32_t value);
void DiffAICallback(int32_t id, int32_t value);
void WiiSwingDifficultyCallback(int32_t id, int32_t value);
void DiffMasterReset(int32_t id, int32_t value);
void AudioOptionsQVTunzMMCallback(int32_t id, int32_t value);

// The getters of the four handicap rows: each names its row after its player's golfer and answers the
// row's initial value.
int32_t Player1HandicapTitleNameAndActiveOption();
int32_t Player2HandicapTitleNameAndActiveOption();
int32_t Player3HandicapTitleNameAndActiveOption();
int32_t Player4HandicapTitleNameAndActiveOption();

// Recomputes the difficulty summary (0 to 100) from the toggle menu's items and hands it to the movie.
// Answers the index it sent.
int32_t DiffRefreshAggregate();

// ---- the toggle menu's rows by option id ----
// The index of the toggle menu's first item with that option id, or -1.
int32_t OptionRowIndex(int32_t optionId);
// Switches the item with that id on or off (enable bit and enabled byte) and redraws it; false when the
// menu has no such item.
bool OptionRowEnable(int32_t optionId, bool on);
// Writes the current value of the item with that id and redraws it; false when there is none.
bool OptionRowSetValue(int32_t optionId, int32_t value);
// The current value of the item with that id, or `otherwise`.
int32_t OptionRowValue(int32_t optionId, int32_t otherwise);
// The index of a table row with that id, or -1.
int32_t OptionTableRow(const UIOptionRow* rows, int32_t count, int32_t optionId);
