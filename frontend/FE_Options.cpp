/*
 * Gives the menus a getter and a setter per option, and sets up players, controllers and names for
 * the current game. Settings live in gg.options and behind the GLOBALS calls; play-now choices
 * live in the byte block gg.options.quickPlay, where a menu row is translated to the stored value
 * and back. Course conditions are kept in both places and four of them also go to physics, so they
 * must be changed through StoreCondition. The set-up setters that write through Data() need the
 * game data to exist before they are called.
 */
#include "frontend/FE_Options.h"

#include <strings.h>

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/EarningsInfo.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/sfstring.h"
#include "course/HoleLoader.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "createplayer/FEManager.h"
#include "hud/GUI.h"
#include "career/VkaTourFlat.h"
#include "career/VkaTourSim.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "game/GolferStats.h"
#include "graphics/ViewController.h"
#include "modes/GameModeElimination.h"
#include "modes/GameModeSkillz18.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "ui/UIModule.h"
#include "ui/UI_Manager.h"
#include "uiruntime/ZifAPI.h"

// The menus pass a row of these lists and the block stores the mode id found there. The same mode
// sits in different rows: id 13 is row 1 for one player and row 2 for two, so a row means nothing
// without its player count.
const int32_t gPlayNowGameModes1plr[3] = {0, 13, 18};
const int32_t gPlayNowGameModes2plr[7] = {0, 1, 13, 2, 18, 25, 17};
const int32_t gPlayNowGameModes3plr[5] = {0, 2, 13, 18, 17};
const int32_t gPlayNowGameModes4plr[11] = {0, 2, 13, 18, 19, 20, 21, 17, 33, 31, 30};
// Id 1 and ids 34 to 39 have no row here, so row 1 is id 2, row 32 is id 33 and row 33 is id 40. A
// row is therefore not the same as a position of CharSel_RosterIdAt, whose list includes id 1.
const Golfer_t gPlayNowGolferList[54] = {0,  2,  3,  4,  5,  6,  7,  8,  9,  10, 11, 12, 13, 14,
                                         15, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25, 26, 27, 28,
                                         29, 30, 31, 32, 33, 40, 41, 42, 43, 44, 45, 46, 47, 48,
                                         49, 50, 51, 52, 53, 54, 55, 56, 57, 58, 59, 60};
// The play-now course row: the game's course list in its order, then the two eighteen-hole
// compilations and the first three mixed courses.
const uint32_t gPlayNowCourses[19] = {
    FourCC("ASHB"), FourCC("BRAC"), FourCC("CALD"), FourCC("DUNH"), FourCC("ELMS"), FourCC("FAIR"), FourCC("GLEN"),
    FourCC("HARR"), FourCC("IVYB"), FourCC("KEST"), FourCC("MARS"), FourCC("NORT"), FourCC("SNDP"), FourCC("ZOZI"),
    FourCC("GL18"), FourCC("RD18"), FourCC("COM1"), FourCC("COM2"), FourCC("COM3"),
};

namespace {

// Turns a volume step into a level in fifths: step 3 gives 0.6 and step 5 gives 1.0.
constexpr float kLevelScale = 0.2f;
// Ids from here up are treated as created golfers, whose data comes from a profile; the ids below
// are roster golfers.
constexpr Golfer_t kProfileGolfer = 61;
constexpr int32_t kModeTypeSkills18 = 13;
// One roster golfer's last name is a stage-name phrase; the in-round name shows this first name instead.
constexpr const char* kStageLastName = "The Legend";
constexpr const char* kStageShownName = "LEGEND";

// Words in this block are stored big-endian, so they must go through QuickWord and SetQuickWord,
// or LoadBig and StoreBig for floats, and not through a cast pointer.
uint8_t* QuickPlay() { return gg.options.quickPlay; }
int32_t QuickWord(uint32_t at) { return LoadBig<int32_t>(QuickPlay() + at); }
void SetQuickWord(uint32_t at, int32_t v) { StoreBig<int32_t>(QuickPlay() + at, v); }

// Folds any non-zero value to 1, so stored switches can be compared with each other directly.
uint8_t Bool(int32_t v) { return v != 0 ? 1 : 0; }
int32_t Flag(OptionFlags bit) { return GLOBALS_GetOptionFlag(bit) ? 1 : 0; }
void SetFlag(OptionFlags bit, int32_t v) { GLOBALS_SetOptionFlag(bit, Bool(v)); }

// The result is always false, which lets InRange log and reject in a single expression.
bool Refuse(const char* what, int32_t value, int32_t last) {
    Diag_Printf("options: %s %d refused (0 to %d)\n", what, static_cast<int>(value), static_cast<int>(last));
    return false;
}
// Accepts 0 to count - 1. The setters here that get false back return without touching the stored
// value, so a bad row keeps the earlier choice.
bool InRange(const char* what, int32_t value, int32_t count) {
    return value >= 0 && value < count ? true : Refuse(what, value, count - 1);
}

GameModeBase* Mode() { return GameMgr()->GetGameMode(); }
int32_t ModeType() { return GameMgr()->DEPRECATED_GetGameModeID(); }
IGameData* Data() { return GameMgr()->GetGameData(); }

// The live course condition and its remembered copy.
float* Live(CourseCondition_e which) {
    // Any value outside the four named cases lands on wind strength, so the result is never null.
    switch (which) {
    case COND_GREEN_SPEED: return &gg.options.greenSpeed;
    case COND_GREEN_HARDNESS: return &gg.options.greenHardness;
    case COND_FAIRWAY_SPEED: return &gg.options.fairwaySpeed;
    case COND_ROUGH_LENGTH: return &gg.options.roughLength;
    default: return &gg.options.windStrength;
    }
}
// The one place that writes a condition: the live option, the remembered copy and, for four of the
// five, physics. Writing just one of them would let the menus, FE_GetRememberedCondition and the
// ball's behaviour disagree.
void StoreCondition(CourseCondition_e which, float fraction) {
    *Live(which) = fraction;
    // The remembered floats sit four bytes apart in enum order, so a condition numbered 2 is 8
    // bytes past the start.
    StoreBig<float>(QuickPlay() + kQuickPlayConditions + 4 * which, fraction);
    switch (which) {
    case COND_GREEN_SPEED: Physics_SetGreenSpeedPercent(fraction); break;
    case COND_GREEN_HARDNESS: Physics_SetGreenHardnessPercent(fraction); break;
    case COND_FAIRWAY_SPEED: Physics_SetFairwaySpeedPercent(fraction); break;
    case COND_ROUGH_LENGTH: Physics_SetRoughLengthPercent(fraction); break;
    // Wind ends up here: it is stored but not handed to physics by this function.
    default: break;
    }
}
// The cast drops the fraction, so 0.756 reads as 75.
int32_t ConditionPercent(CourseCondition_e which) { return static_cast<int32_t>(*Live(which) * 100.0f); }
void StoreWind(float fraction) {
    // Only wind is clamped to 0 to 1 on its way in: a request for 130 percent is stored as 1.0.
    // The other conditions are stored as given.
    StoreCondition(COND_WIND, fraction < 0.0f ? 0.0f : fraction > 1.0f ? 1.0f : fraction);
}

// Index of the stored mode in a play-now list, 0 when absent.
template <size_t N>
int32_t ModeIndex(const int32_t (&list)[N], int32_t slot) {
    // The slot is the player count less one, and each slot is a word of its own, so four players
    // read the word 12 bytes in.
    const int32_t mode = QuickWord(kQuickPlayGameMode + 4 * slot);
    for (size_t i = 0; i < N; ++i)
        if (list[i] == mode) return static_cast<int32_t>(i);
    return 0;
}
// The reverse of ModeIndex: takes a row and stores the mode id. Row 2 of the two-player list
// stores 13; row 7 of that list is refused, as it has seven entries.
template <size_t N>
void SetMode(const int32_t (&list)[N], int32_t slot, int32_t index) {
    if (!InRange("play-now game mode", index, static_cast<int32_t>(N))) return;
    SetQuickWord(kQuickPlayGameMode + 4 * slot, list[index]);
}

// Rows 0 and 2 swap while 1 and 3 stay, so row 0 is stored as tee 2. A row outside 0 to 3 gives
// tee 2 as well, the same as the first row. LookUpIndexFromTee must stay the exact reverse, or a
// menu would show another tee than the one it stored.
int32_t TeeFromIndex(int32_t index) {
    switch (index) {
    case 0: return 2;
    case 1: return 1;
    case 2: return 0;
    case 3: return 3;
    default: return 2;
    }
}

}  // namespace

// Gives a fraction, not a percent, from the copy in the quick-play block. A change made to
// gg.options without StoreCondition does not show here.
float FE_GetRememberedCondition(CourseCondition_e which) {
    return LoadBig<float>(QuickPlay() + kQuickPlayConditions + 4 * which);
}

// ---- option flags ------------------------------------------------------------------------------------------
#define KORVO_FLAG_ACCESSORS(Get, Set, bit) \
    int32_t Get() { return Flag(bit); }       \
    void Set(int32_t v) { SetFlag(bit, v); }
// Each pair reads its flag as 0 or 1 and sets it for any non-zero value. Options that must also
// inform another system, such as vibration and speed golf, have setters written out below.
KORVO_FLAG_ACCESSORS(GM_vGetTapinsOption, GM_vSetTapinsOption, OPTION_TAPINS)
KORVO_FLAG_ACCESSORS(GM_vGetAimingMarkerInfoOption, GM_vSetAimingMarkerInfoOption, OPTION_AIMING_MARKER_INFO)
KORVO_FLAG_ACCESSORS(GM_vGetGreenGridOption, GM_vSetGreenGridOption, OPTION_GREEN_GRID)
KORVO_FLAG_ACCESSORS(GM_vGetBigHitCamsOption, GM_vSetBigHitCamsOption, OPTION_BIG_HIT_CAMERAS)
KORVO_FLAG_ACCESSORS(GM_vGetTorrexsOption, GM_vSetTorrexsOption, OPTION_TORREX_MOMENTS)
KORVO_FLAG_ACCESSORS(GM_vGetOffLineShotClock, GM_vSetOffLineShotClock, OPTION_OFFLINE_SHOT_CLOCK)
KORVO_FLAG_ACCESSORS(GM_vGetAutoSaveOption, GM_vSetAutoSaveOption, OPTION_AUTO_SAVE)
KORVO_FLAG_ACCESSORS(GM_vGetBlingOption, GM_vSetBlingOption, OPTION_BLING)
KORVO_FLAG_ACCESSORS(GM_vGetSpecialsGlobalOption, GM_vSetSpecialsGlobalOption, OPTION_SPECIALS)
KORVO_FLAG_ACCESSORS(GM_vGetDROVTickerOption, GM_vSetDROVTickerOption, OPTION_DROV_TICKER)
KORVO_FLAG_ACCESSORS(GM_vGetDROVRadioOption, GM_vSetDROVRadioOption, OPTION_DROV_RADIO)
KORVO_FLAG_ACCESSORS(GM_vGetTauntsEnabled, GM_vSetTauntsEnabled, OPTION_TAUNTS)
#undef KORVO_FLAG_ACCESSORS

int32_t GM_vGetVibration() { return Flag(OPTION_VIBRATION); }
void GM_vSetVibration(int32_t v) {
    // Both calls are needed: this one passes the setting on with the options, while the getter
    // reads the flag alone.
    GLOBALS_SetVibration(&gg.options, Bool(v));
    SetFlag(OPTION_VIBRATION, v);
}
int32_t GM_vGetSpeedGolfOption() { return Flag(OPTION_SPEED_GOLF); }
void GM_vSetSpeedGolfOption(int32_t v) {
    SetFlag(OPTION_SPEED_GOLF, v);
    // The cutaway manager may not exist yet; then just the flag changes.
    if (CutawayMgr* cut = CutawayMgr::ms_Singleton) cut->SpeedPlay(Bool(v));
}

// ---- audio, units, control styles --------------------------------------------------------------------------
int32_t GM_vGetSFXOption() { return static_cast<int8_t>(gg.options.sfxVolume); }
// Stores the step for the getter and applies it to the sound at once. The getter reads the byte as
// signed, so a step has to fit -128 to 127 to come back unchanged.
void GM_vSetSFXOption(int32_t level) {
    gg.options.sfxVolume = static_cast<uint8_t>(level);
    Gaud_SetSfxLevel(static_cast<float>(level) * kLevelScale);
}
int32_t GM_vGetCommentaryOption() { return static_cast<int8_t>(gg.options.commentaryVolume); }
void GM_vSetCommentaryOption(int32_t level) {
    gg.options.commentaryVolume = static_cast<uint8_t>(level);
    Gaud_SetCommentLevel(static_cast<float>(level) * kLevelScale);
}
int32_t GM_vGetMusicVolumeOption() { return static_cast<int8_t>(gg.options.musicVolume); }
void GM_vSetMusicVolumeOption(int32_t level) {
    gg.options.musicVolume = static_cast<uint8_t>(level);
    Gaud_SetMusicLevel(static_cast<float>(level) * kLevelScale);
}
int32_t GM_vGetMenuOption() { return gg.options.soundtrackContextOn[0]; }
void GM_vSetMenuOption(int32_t v) {
    // The old value is compared after Bool has folded the new one, so writing 5 over a stored 1 is
    // no change. Without the test, setting the same value again would cut off the song that is
    // playing.
    const uint8_t before = gg.options.soundtrackContextOn[0];
    gg.options.soundtrackContextOn[0] = Bool(v);
    if (before != gg.options.soundtrackContextOn[0]) {
        Gaud_StopMusic(0);
        Gaud_RestartMusic();
    }
}
int32_t GM_vGetTraditionalGameOption() { return gg.options.soundtrackContextOn[1]; }
// Unlike the menu switch above, this one only stores the value and does not stop or restart the
// music.
void GM_vSetTraditionalGameOption(int32_t v) { gg.options.soundtrackContextOn[1] = Bool(v); }
int32_t GM_vGetOtherGameModeOption() { return gg.options.soundtrackContextOn[2]; }
void GM_vSetOtherGameModeOption(int32_t v) { gg.options.soundtrackContextOn[2] = Bool(v); }
void GM_vSetMetricOption(int32_t v) { gg.options.metric = Bool(v); }

int32_t GM_vGetGlobalSwingStyle() { return GLOBALS_GetGlobalSwingStyle(); }
void GM_vSetGlobalSwingStyle(int32_t style) {
    // Golfer selection has four style texts: a fifth style would read past them.
    if (!InRange("swing style", style, 4)) return;
    GLOBALS_SetGlobalSwingStyle(style);
    // The global style overwrites the style of all four players, so a player's own style has to be
    // set after this call.
    for (PlayerNumber_t p = 0; p < 4; ++p) GLOBALS_SetSwingStyleOfPlayer(style, p);
}
int32_t GM_vGetGlobalPuttStyle() { return GLOBALS_GetGlobalPuttStyle(); }
void GM_vSetGlobalPuttStyle(int32_t style) { GLOBALS_SetGlobalPuttStyle(style); }

int32_t GM_vGetActivePlayerSwingStyle() {
    return GLOBALS_GetSwingStyleOfPlayer(ViewController_GetActivePlayerNumber(ViewController_GetCurrentViewControllerID()));
}
void GM_vSetActivePlayerSwingStyle(int32_t style) {
    // The player is looked up through the current view controller at each call, so the getter and
    // this setter speak of the same player only while that stays the same.
    const PlayerNumber_t p = ViewController_GetActivePlayerNumber(ViewController_GetCurrentViewControllerID());
    GLOBALS_SetSwingStyleOfPlayer(style, p);
    GameModeBase* mode = Mode();
    // An elimination game is told the style as well as the globals. The test must come before the
    // cast, which is valid only for a GameModeElimination object.
    if (mode != nullptr && mode->IsEliminationGame()) static_cast<GameModeElimination*>(mode)->SetSwingStyle(style, p);
}
// The in-game row is the reverse of the stored aid: aid 9 at 0 reads as 1, and any other value as
// 0. The setter flips it back, so 1 stores 0. GM_vGetPuttMeterOption reads the same aid without
// the flip, so the two must not be mixed for one menu row.
int32_t GM_vGetPuttMeterOptionInGame() { return GLOBALS_GetVisualAidVal(9) == 0 ? 1 : 0; }
void GM_vSetPuttMeterOptionInGame(int32_t v) { GLOBALS_SetVisualAidVal(9, v != 0 ? 0 : 1); }
int32_t GM_vGetVoiceSpeaker() { return 0; }
void GM_vSetVoiceSpeaker(int32_t) {}

// ---- difficulty ---------------------------------------------------------------------------------------------
int32_t GM_vGetDiffMasterOption() { return GLOBALS_GetMasterSliderVal(0); }

// Applies a whole preset. Levels 0 to 3 pick a column in the gDiff tables for club accuracy,
// course conditions, AI tuning and visual aids, and the four master sliders take the level itself.
// A level outside 0 to 4 changes nothing.
void GM_vSetAllFromMasterOption(int32_t level) {
    if (!InRange("master level", level, 5)) return;
    const int8_t v = static_cast<int8_t>(level);
    GLOBALS_SetMasterSliderVal(0, v);
    GLOBALS_SetMasterSliderVal(1, v);
    // Level 4 (custom) has no column of its own: it keeps every value the player set.
    if (level == 4) {
        // The last two sliders still move to 4 so that all four agree; the return then skips every
        // table read.
        GLOBALS_SetMasterSliderVal(2, v);
        GLOBALS_SetMasterSliderVal(3, v);
        return;
    }
    // The tables are indexed by item first and level second: row k, column level.
    for (int32_t k = 0; k < 4; ++k) GLOBALS_SetClubAccuracyVal(k, static_cast<int8_t>(gDiffSwingDefaults[k][level]));
    GLOBALS_SetMasterSliderVal(2, v);
    // Table values are percents, so 75 is stored as 0.75. The cast relies on the first four
    // conditions being numbered in the same order as the table's rows.
    for (int32_t k = 0; k < 4; ++k)
        StoreCondition(static_cast<CourseCondition_e>(k), static_cast<float>(gDiffEnviroDefaults[k][level]) / 100.0f);
    // Row 4 holds the wind, kept out of the loop so that it passes through the clamp.
    StoreWind(static_cast<float>(gDiffEnviroDefaults[4][level]) / 100.0f);
    GLOBALS_SetMasterSliderVal(3, v);
    for (int32_t k = 0; k < 3; ++k) GLOBALS_SetAITuningVal(k, static_cast<int8_t>(gDiffAIDefaults[k][level]));
    // The putt meter (aid 9) is the player's own choice and keeps its value.
    for (int32_t k = 0; k < 9; ++k) GLOBALS_SetVisualAidVal(k, static_cast<int8_t>(gDiffVisDefaults[k][level]));
}

int32_t GM_vGetEnviroMasterOption() { return GLOBALS_GetMasterSliderVal(2); }
// Writes slider 2 and reads no preset table, so the conditions are not reloaded here as they are
// in GM_vSetAllFromMasterOption.
void GM_vSetEnviroMasterOption(int32_t level) {
    if (InRange("environment master level", level, 5)) GLOBALS_SetMasterSliderVal(2, static_cast<int8_t>(level));
}
int32_t GM_vGetAIMasterOption() { return GLOBALS_GetMasterSliderVal(3); }
// Likewise writes slider 3 alone; the three AI tuning values have accessors of their own below.
void GM_vSetAIMasterOption(int32_t level) {
    if (InRange("AI master level", level, 5)) GLOBALS_SetMasterSliderVal(3, static_cast<int8_t>(level));
}

#define KORVO_INDEXED_ACCESSORS(Get, Set, getter, setter, i) \
    int32_t Get() { return getter(i); }                      \
    void Set(int32_t v) { setter(i, static_cast<int8_t>(v)); }
// The last argument is the entry's place among the AI tuning values or visual aids, the same
// number as the row k that GM_vSetAllFromMasterOption fills. A wrong number would make the menu
// row and the preset change different settings. Values are narrowed to a signed byte.
KORVO_INDEXED_ACCESSORS(GM_vGetAIPowerOption, GM_vSetAIPowerOption, GLOBALS_GetAITuningVal, GLOBALS_SetAITuningVal, 0)
KORVO_INDEXED_ACCESSORS(GM_vGetAIAccuOption, GM_vSetAIAccuOption, GLOBALS_GetAITuningVal, GLOBALS_SetAITuningVal, 1)
KORVO_INDEXED_ACCESSORS(GM_vGetAIRecoOption, GM_vSetAIRecoOption, GLOBALS_GetAITuningVal, GLOBALS_SetAITuningVal, 2)
KORVO_INDEXED_ACCESSORS(GM_vGetYdgToPinOption, GM_vSetYdgToPinOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 0)
KORVO_INDEXED_ACCESSORS(GM_vGetClubDistOption, GM_vSetClubDistOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 2)
KORVO_INDEXED_ACCESSORS(GM_vGetWindVisOption, GM_vSetWindVisOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 3)
KORVO_INDEXED_ACCESSORS(GM_vGetLieVisOption, GM_vSetLieVisOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 4)
KORVO_INDEXED_ACCESSORS(GM_vGetAimZoomOption, GM_vSetAimZoomOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 5)
KORVO_INDEXED_ACCESSORS(GM_vGetSpinControlOption, GM_vSetSpinControlOption, GLOBALS_GetVisualAidVal,
                        GLOBALS_SetVisualAidVal, 6)
KORVO_INDEXED_ACCESSORS(GM_vGetPuttAidOption, GM_vSetPuttAidOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal, 8)
KORVO_INDEXED_ACCESSORS(GM_vGetPuttMeterOption, GM_vSetPuttMeterOption, GLOBALS_GetVisualAidVal, GLOBALS_SetVisualAidVal,
                        9)
#undef KORVO_INDEXED_ACCESSORS
int32_t GM_vGetSwingAidOption() { return GLOBALS_GetSwingAidVal(); }
// Stored as visual aid 1, but read back through GLOBALS_GetSwingAidVal and not through the plain
// aid getter.
void GM_vSetSwingAidOption(int32_t v) { GLOBALS_SetVisualAidVal(1, static_cast<int8_t>(v)); }

int32_t GM_vGetGreensOption() { return ConditionPercent(COND_GREEN_SPEED); }
// The menu works in percent and the store in fractions: 75 becomes 0.75, written live, remembered
// and sent to physics. The three setters that follow work the same way for their conditions.
void GM_vSetGreensOption(int32_t p) { StoreCondition(COND_GREEN_SPEED, static_cast<float>(p) / 100.0f); }
int32_t GM_vGetGreenHardnessOption() { return ConditionPercent(COND_GREEN_HARDNESS); }
void GM_vSetGreenHardnessOption(int32_t p) { StoreCondition(COND_GREEN_HARDNESS, static_cast<float>(p) / 100.0f); }
int32_t GM_vGetFairwaysOption() { return ConditionPercent(COND_FAIRWAY_SPEED); }
void GM_vSetFairwaysOption(int32_t p) { StoreCondition(COND_FAIRWAY_SPEED, static_cast<float>(p) / 100.0f); }
int32_t GM_vGetRoughOption() { return ConditionPercent(COND_ROUGH_LENGTH); }
void GM_vSetRoughOption(int32_t p) { StoreCondition(COND_ROUGH_LENGTH, static_cast<float>(p) / 100.0f); }
int32_t GM_vGetWind() { return ConditionPercent(COND_WIND); }
// Passes through the clamp, so a request for 120 reads back as 100.
void GM_vSetWind(int32_t p) { StoreWind(static_cast<float>(p) / 100.0f); }

// ---- play now -----------------------------------------------------------------------------------------------
int32_t GM_vPlayNowGetNumPlayersOption() {
    // A settings file can hold any byte; a count outside 1-4 reads as the first row, as the play-now
    // start counts it.
    const int32_t count = static_cast<int8_t>(QuickPlay()[kQuickPlayNumPlayers]);
    // The block holds the count and the menu holds the row: a stored 3 reads as row 2, and the
    // setter adds the 1 back.
    return count >= 1 && count <= 4 ? count - 1 : 0;
}
void GM_vPlayNowSetNumPlayersOption(int32_t index) {
    if (InRange("play-now golfer count", index, 4)) QuickPlay()[kQuickPlayNumPlayers] = static_cast<uint8_t>(index + 1);
}
// List and slot must belong to the same player count, from slot 0 with the one-player list to slot
// 3 with the four-player list. With a mismatched pair, a stored id could be missing from the list
// and show as row 0.
int32_t GM_vPlayNowGetGameModeOptionToggle1Plr() { return ModeIndex(gPlayNowGameModes1plr, 0); }
void GM_vPlayNowSetGameModeOptionToggle1Plr(int32_t i) { SetMode(gPlayNowGameModes1plr, 0, i); }
int32_t GM_vPlayNowGetGameModeOptionToggle2Plr() { return ModeIndex(gPlayNowGameModes2plr, 1); }
void GM_vPlayNowSetGameModeOptionToggle2Plr(int32_t i) { SetMode(gPlayNowGameModes2plr, 1, i); }
int32_t GM_vPlayNowGetGameModeOptionToggle3Plr() { return ModeIndex(gPlayNowGameModes3plr, 2); }
void GM_vPlayNowSetGameModeOptionToggle3Plr(int32_t i) { SetMode(gPlayNowGameModes3plr, 2, i); }
int32_t GM_vPlayNowGetGameModeOptionToggle4Plr() { return ModeIndex(gPlayNowGameModes4plr, 3); }
void GM_vPlayNowSetGameModeOptionToggle4Plr(int32_t i) { SetMode(gPlayNowGameModes4plr, 3, i); }

// The profile choice has no field of its own: the golfer word does both jobs, with ids from 61 up
// meaning the profile's golfer.
int32_t GM_vPlayNowGetProfileOption() { return QuickWord(kQuickPlayGolfer) >= kProfileGolfer ? 1 : 0; }
// Choosing the profile overwrites the roster pick, and leaving it stores id 0, so the earlier pick
// does not come back. Only a value of exactly 1 chooses the profile.
void GM_vPlayNowSetProfileOption(int32_t v) { SetQuickWord(kQuickPlayGolfer, v == 1 ? kProfileGolfer : 0); }
int32_t GM_vPlayNowGetGolfer_tOption() {
    // While the profile golfer is chosen, the stored 61 matches no entry and the row reads as 0.
    const Golfer_t g = QuickWord(kQuickPlayGolfer);
    for (int32_t i = 0; i < 54; ++i)
        if (gPlayNowGolferList[i] == g) return i;
    return 0;
}
void GM_vPlayNowSetGolfer_tOption(int32_t index) {
    // Keeps a roster row from replacing the profile golfer, since storing a roster id in this word
    // would switch the profile choice off.
    if (QuickWord(kQuickPlayGolfer) == kProfileGolfer) return;
    if (InRange("play-now golfer", index, 54)) SetQuickWord(kQuickPlayGolfer, gPlayNowGolferList[index]);
}
int32_t GM_vPlayNowGetCourseOptionToggleValue() {
    // The block stores the course table's index and not the four-letter code, so each code is
    // looked up and compared. A stored course that is not among the 19 rows shows as row 0.
    const int32_t course = QuickWord(kQuickPlayCourse);
    for (int32_t i = 0; i < 19; ++i)
        if (CourseTable::getCourseIndex(gPlayNowCourses[i]) == course) return i;
    return 0;
}
void GM_vPlayNowSetCourseOption(int32_t index) {
    if (InRange("play-now course", index, 19)) SetQuickWord(kQuickPlayCourse, CourseTable::getCourseIndex(gPlayNowCourses[index]));
}
// Stored one higher than the row: row 0 is kept as 1, and the setter below adds the 1.
int32_t GM_vPlayNowGetHoleSelectOptionToggle() { return QuickWord(kQuickPlayHoleSelection) - 1; }
void GM_vPlayNowSetHoleSelectOption(int32_t index) { SetQuickWord(kQuickPlayHoleSelection, index + 1); }
int32_t GM_vPlayNowGetTee() { return LookUpIndexFromTee(QuickWord(kQuickPlayTee)); }
void GM_vPlayNowSetTee(int32_t index) { SetQuickWord(kQuickPlayTee, TeeFromIndex(index)); }
int32_t GM_vPlayNowGetPin() { return static_cast<int8_t>(QuickPlay()[kQuickPlayPin]); }
// Kept in a single byte that the getter reads as signed, so -1 is stored as 255 and comes back as
// -1.
void GM_vPlayNowSetPin(int32_t v) { QuickPlay()[kQuickPlayPin] = static_cast<uint8_t>(v); }
int32_t GM_vGetPlayNowMulligan() { return QuickPlay()[kQuickPlayMulligan]; }
void GM_vSetPlayNowMulligan(int32_t v) { QuickPlay()[kQuickPlayMulligan] = Bool(v); }

// Undoes TeeFromIndex: tee 2 is row 0 and tee 0 is row 2. An unknown tee shows as row 0, and
// storing that row again writes tee 2.
int32_t LookUpIndexFromTee(int32_t tee) {
    switch (tee) {
    case 2: return 0;
    case 1: return 1;
    case 0: return 2;
    case 3: return 3;
    default: return 0;
    }
}

// ---- the current game's set-up --------------------------------------------------------------------------
void FE_SetHoleSet(int32_t v) {
    // A hole set of 0 leaves the mode's own selection alone, and without a game mode there is
    // nothing to set.
    if (v != 0 && Mode() != nullptr) Mode()->SelectHoleSet(v);
}
void GM_vSetTee(int32_t index) {
    // In mode 13 the chosen row is ignored and tee 0 is used. Otherwise the row is translated, and
    // all four players get the same tee.
    const int32_t tee = ModeType() == kModeTypeSkills18 ? 0 : TeeFromIndex(index);
    for (int32_t p = 0; p < 4; ++p) gg.teeColour[p] = tee;
}
// Sets the pin of the current game; the play-now pin is a separate byte in the quick-play block.
void GM_vSetPin(int32_t v) { gg.pin = static_cast<int8_t>(v); }
void GM_vSetMulligan(int32_t v) { Data()->SetMulliganType(v); }
// The earnings side has to enable specials first: until then this reads 0 even with the flag set.
int32_t GM_vGetSpecialsCourseOption() {
    return EarningsInfo::GetSpecialsOptionEnabled() ? Flag(OPTION_SPECIALS) : 0;
}
// Writes to the game data and not to the flag that the getter above reads, so the two can differ.
void GM_vSetSpecialsCourseOption(int32_t v) {
    Data()->SetSpecials(EarningsInfo::GetSpecialsOptionEnabled() && v != 0 ? 1 : 0);
}
void GM_vSetSpecialsWager(int32_t index) {
    Data()->SetSpecialsValue(EarningsInfo::GetSpecialsWagerAmountByIndex(index));
}
// The text is not returned: it goes into the interface variable iTglMenu.ct.
// GM_vGetHandicapsOptionText writes the same variable, so the later call of the two wins.
void GM_vGetSpecialsWagerText(int32_t index) {
    char amount[32];
    char money[32];
    UI_GetMoneyString(EarningsInfo::GetSpecialsWagerAmountByIndex(index), amount, sizeof amount, 0);
    Locale_SetMoneyString(money, sizeof money, amount);
    ZifSetInternalVariable("iTglMenu.ct", Locale_GetString(money));
}
void GM_vSetHandicaps(int32_t v) {
    // Any value but 0 and 1 leaves the setting as it is.
    if (v == 0 || v == 1) Data()->SetHandicapped(static_cast<uint8_t>(v));
}
void GM_vGetHandicapsOptionText(int32_t v) {
    // Room for four characters and the terminator; snprintf cuts anything longer, so 12345 would
    // become 1234.
    char text[5];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(v));
    ZifSetInternalVariable("iTglMenu.ct", Locale_GetString(text));
}
void GM_vSetRingDiff(int32_t v) {
    // The scale falls as the row rises: row 0 gives 3, row 1 gives 2 and row 2 gives 1. Any other
    // row counts as row 0.
    GameModeSkillz18::m_ringScale = v == 1 ? 2.0f : v == 2 ? 1.0f : 3.0f;
}
void GM_vSetNumVKAEventsOption(int32_t v) {
    // Rows count from 0 and the limit from 1, so row 0 allows one event. Without a current user or
    // a season the choice is dropped.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo(); u && u->GetSeasonInfo())
        u->GetSeasonInfo()->SetMaximumUserEvents(static_cast<uint16_t>(v + 1));
}
void GM_vSetNumMajorEventsOption(int32_t v) {
    // The same step from row to limit as for the tour events: row 2 allows three.
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo(); u && u->GetSeasonInfo())
        u->GetSeasonInfo()->SetMaximumMajorEvents(static_cast<uint16_t>(v + 1));
}
void GM_vSetVantuCupEnabledOption(int32_t v) {
    if (UserInfo* u = USERMgr()->GetCurrentUserInfo(); u && u->GetSeasonInfo())
        u->GetSeasonInfo()->SetVantuCupEnabled(static_cast<uint8_t>(v));
}

#define KORVO_ONLINE_ACCESSORS(Get, Set) \
    int32_t Get() { return 0; }          \
    void Set(int32_t) {}
KORVO_ONLINE_ACCESSORS(GM_OnlineGetGameMode, GM_OnlineSetGameMode)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetCourse, GM_OnlineSetCourse)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetNumPlayers, GM_OnlineSetNumPlayers)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetRankedGame, GM_OnlineSetRankedGame)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetShotClock, GM_OnlineSetShotClock)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetHoles, GM_OnlineSetHoles)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetGolfer, GM_OnlineSetGolfer)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetTees, GM_OnlineSetTees)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetPins, GM_OnlineSetPins)
KORVO_ONLINE_ACCESSORS(GM_OnlineGetAppearOffline, GM_OnlineSetAppearOffline)
#undef KORVO_ONLINE_ACCESSORS

void FE_SetCourse(int32_t course) { Data()->SetCurrentCourse(course); }
void FE_SetNumPlayers(int32_t n) {
    GLOBALS_setNumberOfPlayers(static_cast<uint8_t>(n));
    // Every change of the player count sets split screen back to 0, so a caller that wants it must
    // turn it on after this call.
    GameMgr()->SetSplitScreen(0);
}
void FE_SetPlayer(int32_t slot, Golfer_t golfer) {
    if (!InRange("player slot", slot, 4)) return;
    // Mode 5 needs its set-up mark on the manager as well as the golfer. The manager may be null,
    // and then only the golfer is set.
    if (ModeType() == 5 && FE_manager != nullptr) FE_manager->mode5Setup = 1;
    GLOBALS_setPlayers(golfer, slot);
}
void FE_SetCPUPlayer(int32_t slot, uint8_t cpu) {
    if (InRange("player slot", slot, 4)) FE_GlobalData.cpuPlayer[slot] = cpu;
}
// Keeps the choice twice: as given in FE_GlobalData and as resolved in gg. Without the override,
// -1 stays -1 in the first and becomes kPlayerCtrlComputer in the second.
void FE_SetController(int32_t slot, int32_t controller) {
    if (!InRange("player slot", slot, 4)) return;
    FE_GlobalData.controller[slot] = static_cast<int8_t>(controller);
    bool mark = true;
    // With the override on, the value reaches gg unchanged, -1 included.
    if (FE_manager == nullptr || !FE_manager->controllerOverride) {
        if (controller == -1 || controller == kPlayerCtrlComputer) {
            controller = kPlayerCtrlComputer;
            // A computer player holds no controller, so none may be marked as in use for it.
            mark = false;
        }
    }
    gg.controller[slot] = controller;
    // The range test keeps values such as -1 from indexing outside the marks. Marks are only set
    // here: the mark of the slot's earlier controller stays.
    if (mark && controller >= 0 && controller <= 7) gUIManager.controllerInUse[controller] = 1;
}
void FE_SetDefaultClubs(int32_t slot) {
    if (!InRange("player slot", slot, 4)) return;
    // gg.golfer must already hold this slot's golfer, since it decides between a profile's bag and
    // the default one. The profile is the one bound to the slot, not the current user.
    const UserInfo* profile = gg.golfer[slot] >= kProfileGolfer ? GetUserInfo(static_cast<uint8_t>(slot)) : nullptr;
    // A created golfer without a bound profile has no bag of its own: it plays the default one.
    gg.clubBag[slot] = profile != nullptr ? static_cast<uint32_t>(profile->mGolferData.clubBag) : kDefaultClubBag;
}
void FE_ExitUI() {
    // The next hole is already loading, so a repeated exit does nothing and cannot queue another
    // hole.
    if (gg.mode == GS_CLUBHOUSE_LOAD_HOLE) return;
    if (gg.mode == GS_CLUBHOUSE) {
        // From the clubhouse the way out is the next hole, not the front end's exit. If round
        // set-up is already due to follow, no hole is queued.
        if (gg.modeAfterClubHouse != GS_IG_SETUP) HoleLoader_QueueNextHole();
        return;
    }
    FE_vExitUI();
}
int32_t GM_vGetNumPlayers() { return gg.numberOfPlayers; }

// ---- golfer names ------------------------------------------------------------------------------------------
namespace {
// For created golfers the id only says which kind it is: any id from 61 up gives the current
// user's golfer, or null when there is no current user. Callers must test the result.
const GolferData_t* GolferRecord(Golfer_t golfer) {
    if (golfer < kProfileGolfer) return GolferStats::GetGolferStats(golfer);
    UserInfo* profile = USERMgr()->GetCurrentUserInfo();
    return profile ? &profile->mGolferData : nullptr;
}
}  // namespace

// Leaves the buffer untouched when there is no record, so a caller should put a fallback text
// there first.
void GetGolferName(Golfer_t golfer, char* buffer, uint32_t size) {
    const GolferData_t* g = GolferRecord(golfer);
    if (g == nullptr || buffer == nullptr || size == 0) return;
    // A nickname is shown in quotes between the names only if it is valid and longer than one
    // character. Golfer 14 gets the plain two names even with a valid nickname.
    if (GolferStats::IsGolferNickNameValid(g->nickname) && std::strlen(g->nickname) > 1 && golfer != 14)
        sfsnprintf(buffer, size, "%s \"%s\" %s", g->firstName, g->nickname, g->lastName);
    else
        sfsnprintf(buffer, size, "%s %s", g->firstName, g->lastName);
}

// The first argument has two meanings. In GS_FE_RUN it is a golfer id and gives the full name; in
// a round or the clubhouse it is a player slot from 0 to 3. In any other state the buffer is left
// as it was.
void GM_vGetGolferName(int32_t who, char* buffer, int32_t size) {
    if (buffer == nullptr || size <= 0) return;
    const uint32_t n = static_cast<uint32_t>(size);
    if (gg.mode == GS_FE_RUN) {
        GetGolferName(who, buffer, n);
        return;
    }
    // Both tests rely on the game states being numbered in one run from set-up to shut-down.
    const bool round = gg.mode >= GS_IG_SETUP && gg.mode <= GS_IG_SHUTDOWN;
    const bool clubHouse = gg.mode >= GS_CLUBHOUSE_SETUP && gg.mode <= GS_CLUBHOUSE_SHUTDOWN;
    if (!round && !clubHouse) return;
    if (who < 0 || who >= 4) return;
    // In tour mode the players after the first are guests, named by the season of profile 0,
    // except in tour game mode 1. If that profile or its season is absent, the usual naming below
    // applies.
    if (GM_Currently_VkaTourMode() && who > 0 && GM_VkaTourMode_GetCurrentGameMode() != 1) {
        UserInfo* profile = GetUserInfo(0);
        if (profile != nullptr && profile->GetSeasonInfo() != nullptr) {
            // Guests count from 0 and players from 1 here, so player 2 is guest 1.
            sfsnprintf(buffer, n, " %s", profile->GetSeasonInfo()->GetGuestName(who - 1));
            return;
        }
    }
    const Golfer_t golfer = gg.golfer[who];
    if (golfer >= kProfileGolfer) {
        // A created golfer: the first and last name of its roster record, which the round's players took
        // from the player's profile with the profile's persona name as the last name.
        const GolferData_t* g = golfer < kNumGolfers ? GolferStats::GetGolferStats(golfer) : GolferRecord(golfer);
        if (g != nullptr) sfsnprintf(buffer, n, "%s %s", g->firstName, g->lastName);
        return;
    }
    const GamePlayer* player = GetGamePlayer(who);
    if (player == nullptr) return;
    // From here the order of choice matters: a valid nickname comes first, then the stage name,
    // matched without regard to case, and last the plain last name.
    const GolferData_t& g = player->golfer;
    if (GolferStats::IsGolferNickNameValid(g.nickname))
        sfsnprintf(buffer, n, "%s", g.nickname);
    else if (strcasecmp(g.lastName, kStageLastName) == 0)
        sfsnprintf(buffer, n, "%s", kStageShownName);
    else
        sfsnprintf(buffer, n, "%s", g.lastName);
}

// Takes a player slot in every game state, unlike GM_vGetGolferName.
void GM_vGetPlayerName(PlayerNumber_t player, char* name, int32_t size) {
    if (name == nullptr || size <= 0) return;
    // Emptied first, so each return below that finds no name leaves an empty text and not the
    // caller's old one.
    name[0] = '\0';
    if (player < 0 || player >= 4) return;
    const GamePlayer* gp = GetGamePlayer(player);
    if (gp == nullptr) return;
    const uint32_t n = static_cast<uint32_t>(size);
    const Golfer_t golfer = gg.golfer[player];
    if (golfer >= kProfileGolfer) {
        // Created golfers show the last name alone, where GM_vGetGolferName gives first and last;
        // their nickname is not looked at.
        if (const GolferData_t* g = GolferStats::GetGolferStats(golfer)) _sfstrcpy(__FILE__, __LINE__, name, g->lastName, n);
        return;
    }
    const GolferData_t& g = gp->golfer;
    if (GolferStats::IsGolferNickNameValid(g.nickname))
        _sfstrcpy(__FILE__, __LINE__, name, g.nickname, n);
    else if (strcasecmp(g.lastName, kStageLastName) == 0)
        _sfstrcpy(__FILE__, __LINE__, name, kStageShownName, n);
    else
        _sfstrcpy(__FILE__, __LINE__, name, g.lastName, n);
}

// ---- front-end character streaming --------------------------------------------------------------------
void GM_vCharStream(int32_t set, int32_t a, int32_t b) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    // A call with -1 for all three asks for nothing new and keeps the hold. Any other value
    // releases it, and this has to happen before streaming is set up below.
    if (m && (set != -1 || a != -1 || b != -1)) m->holdInPlace = 0;
    // Only the set is passed on; a and b matter just for releasing the hold.
    FE_setupStreaming(set);
    // The viewer's current golfer (its one slot, number 0) has its textures uploaded again.
    if (m && m->currentSlot && m->currentSlot->character) {
        Character_AskForGolferTexturesUploadFE(0);
        m->currentSlot->textureSwapPending = 1;
    }
    // Runs in every case, even without a render manager or a current character.
    GLOBALS_SetCharacterStyle();
}
