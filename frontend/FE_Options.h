// The option accessors: the getters and setters the option tables bind (every getter answers a toggle
// index or value, every setter takes one), the global difficulty master, the play-now presets kept in the
// options' quick-play block, the set-up calls the front end makes while a game is put together, and the
// golfer-name formatters.
#pragma once

#include <cstdint>

using Golfer_t = int32_t;
using PlayerNumber_t = int32_t;

// ---- the play-now presets ---------------------------------------------------------------------------------
// Where the quick-play block of the options keeps each preset (big-endian words, signed bytes).
constexpr uint32_t kQuickPlayGameMode = 0x00;   // four words: the game mode for 1, 2, 3 and 4 golfers
constexpr uint32_t kQuickPlayCourse = 0x10;     // course-table index
constexpr uint32_t kQuickPlayGolfer = 0x18;     // Golfer_t; 61 the profile's created golfer
constexpr uint32_t kQuickPlayTee = 0x20;        // GM_TeeColorType_t
constexpr uint32_t kQuickPlayPin = 0x25;        // signed byte
constexpr uint32_t kQuickPlayConditions = 0x28;  // five floats: the remembered course conditions
constexpr uint32_t kQuickPlayMulligan = 0x3C;   // byte 0 or 1
// (the hole selection and the number of golfers lie where core/GLOBALS.h says)

// The remembered course conditions, in the order of the live ones.
enum CourseCondition_e : int32_t {
    COND_GREEN_SPEED,
    COND_GREEN_HARDNESS,
    COND_FAIRWAY_SPEED,
    COND_ROUGH_LENGTH,
    COND_WIND,
};
float FE_GetRememberedCondition(CourseCondition_e which);

extern const int32_t gPlayNowGameModes1plr[3];
extern const int32_t gPlayNowGameModes2plr[7];
extern const int32_t gPlayNowGameModes3plr[5];
extern const int32_t gPlayNowGameModes4plr[11];
extern const Golfer_t gPlayNowGolferList[54];
extern const uint32_t gPlayNowCourses[19];

// ---- option flags ------------------------------------------------------------------------------------------
int32_t GM_vGetTapinsOption();
void GM_vSetTapinsOption(int32_t v);
int32_t GM_vGetVibration();
void GM_vSetVibration(int32_t v);
int32_t GM_vGetAimingMarkerInfoOption();
void GM_vSetAimingMarkerInfoOption(int32_t v);
int32_t GM_vGetGreenGridOption();
void GM_vSetGreenGridOption(int32_t v);
int32_t GM_vGetBigHitCamsOption();
void GM_vSetBigHitCamsOption(int32_t v);
int32_t GM_vGetTorrexsOption();
void GM_vSetTorrexsOption(int32_t v);
int32_t GM_vGetOffLineShotClock();
void GM_vSetOffLineShotClock(int32_t v);
int32_t GM_vGetAutoSaveOption();
void GM_vSetAutoSaveOption(int32_t v);
int32_t GM_vGetBlingOption();
void GM_vSetBlingOption(int32_t v);
int32_t GM_vGetSpeedGolfOption();
void GM_vSetSpeedGolfOption(int32_t v);
int32_t GM_vGetSpecialsGlobalOption();
void GM_vSetSpecialsGlobalOption(int32_t v);
int32_t GM_vGetDROVTickerOption();
void GM_vSetDROVTickerOption(int32_t v);
int32_t GM_vGetDROVRadioOption();
void GM_vSetDROVRadioOption(int32_t v);
int32_t GM_vGetTauntsEnabled();
void GM_vSetTauntsEnabled(int32_t v);

// ---- audio, units, control styles --------------------------------------------------------------------------
int32_t GM_vGetSFXOption();
void GM_vSetSFXOption(int32_t level);
int32_t GM_vGetCommentaryOption();
void GM_vSetCommentaryOption(int32_t level);
int32_t GM_vGetMusicVolumeOption();
void GM_vSetMusicVolumeOption(int32_t level);
int32_t GM_vGetMenuOption();
void GM_vSetMenuOption(int32_t v);
int32_t GM_vGetTraditionalGameOption();
void GM_vSetTraditionalGameOption(int32_t v);
int32_t GM_vGetOtherGameModeOption();
void GM_vSetOtherGameModeOption(int32_t v);
// (GM_vGetMetricOption is the tour statistics' own, career/VkaTourSim.h)
void GM_vSetMetricOption(int32_t v);
int32_t GM_vGetGlobalSwingStyle();
// Styles 0-3; any other is refused and nothing is written.
void GM_vSetGlobalSwingStyle(int32_t style);
int32_t GM_vGetGlobalPuttStyle();
void GM_vSetGlobalPuttStyle(int32_t style);
int32_t GM_vGetActivePlayerSwingStyle();
void GM_vSetActivePlayerSwingStyle(int32_t style);
int32_t GM_vGetPuttMeterOptionInGame();
void GM_vSetPuttMeterOptionInGame(int32_t v);
int32_t GM_vGetVoiceSpeaker();
void GM_vSetVoiceSpeaker(int32_t v);

// ---- difficulty ---------------------------------------------------------------------------------------------
int32_t GM_vGetDiffMasterOption();
// The global master: levels 0-3 apply their table columns, 4 (custom) only the four master sliders; any
// other level is refused.
void GM_vSetAllFromMasterOption(int32_t level);
int32_t GM_vGetEnviroMasterOption();
void GM_vSetEnviroMasterOption(int32_t level);
int32_t GM_vGetAIMasterOption();
void GM_vSetAIMasterOption(int32_t level);
int32_t GM_vGetAIPowerOption();
void GM_vSetAIPowerOption(int32_t v);
int32_t GM_vGetAIAccuOption();
void GM_vSetAIAccuOption(int32_t v);
int32_t GM_vGetAIRecoOption();
void GM_vSetAIRecoOption(int32_t v);
int32_t GM_vGetYdgToPinOption();
void GM_vSetYdgToPinOption(int32_t v);
int32_t GM_vGetSwingAidOption();
void GM_vSetSwingAidOption(int32_t v);
int32_t GM_vGetClubDistOption();
void GM_vSetClubDistOption(int32_t v);
int32_t GM_vGetWindVisOption();
void GM_vSetWindVisOption(int32_t v);
int32_t GM_vGetLieVisOption();
void GM_vSetLieVisOption(int32_t v);
int32_t GM_vGetAimZoomOption();
void GM_vSetAimZoomOption(int32_t v);
int32_t GM_vGetSpinControlOption();
void GM_vSetSpinControlOption(int32_t v);
int32_t GM_vGetPuttAidOption();
void GM_vSetPuttAidOption(int32_t v);
int32_t GM_vGetPuttMeterOption();
void GM_vSetPuttMeterOption(int32_t v);
// Course conditions as percentages 0-99 of the live fractions.
int32_t GM_vGetGreensOption();
void GM_vSetGreensOption(int32_t percent);
int32_t GM_vGetGreenHardnessOption();
void GM_vSetGreenHardnessOption(int32_t percent);
int32_t GM_vGetFairwaysOption();
void GM_vSetFairwaysOption(int32_t percent);
int32_t GM_vGetRoughOption();
void GM_vSetRoughOption(int32_t percent);
int32_t GM_vGetWind();
void GM_vSetWind(int32_t percent);  // clamped to 0-100

// ---- play now -----------------------------------------------------------------------------------------------
int32_t GM_vPlayNowGetNumPlayersOption();
void GM_vPlayNowSetNumPlayersOption(int32_t index);
int32_t GM_vPlayNowGetGameModeOptionToggle1Plr();
void GM_vPlayNowSetGameModeOptionToggle1Plr(int32_t index);
int32_t GM_vPlayNowGetGameModeOptionToggle2Plr();
void GM_vPlayNowSetGameModeOptionToggle2Plr(int32_t index);
int32_t GM_vPlayNowGetGameModeOptionToggle3Plr();
void GM_vPlayNowSetGameModeOptionToggle3Plr(int32_t index);
int32_t GM_vPlayNowGetGameModeOptionToggle4Plr();
void GM_vPlayNowSetGameModeOptionToggle4Plr(int32_t index);
int32_t GM_vPlayNowGetProfileOption();
void GM_vPlayNowSetProfileOption(int32_t v);
int32_t GM_vPlayNowGetGolfer_tOption();
void GM_vPlayNowSetGolfer_tOption(int32_t index);
int32_t GM_vPlayNowGetCourseOptionToggleValue();
void GM_vPlayNowSetCourseOption(int32_t index);
int32_t GM_vPlayNowGetHoleSelectOptionToggle();
void GM_vPlayNowSetHoleSelectOption(int32_t index);
int32_t GM_vPlayNowGetTee();
void GM_vPlayNowSetTee(int32_t index);
int32_t GM_vPlayNowGetPin();
void GM_vPlayNowSetPin(int32_t v);
int32_t GM_vGetPlayNowMulligan();
void GM_vSetPlayNowMulligan(int32_t v);
// Tee colour to row index: 2 → 0, 1 → 1, 0 → 2, 3 → 3, any other → 0.
int32_t LookUpIndexFromTee(int32_t tee);

// ---- the current game's set-up --------------------------------------------------------------------------
void FE_SetHoleSet(int32_t v);
void GM_vSetTee(int32_t index);
void GM_vSetPin(int32_t v);
void GM_vSetMulligan(int32_t v);
int32_t GM_vGetSpecialsCourseOption();
void GM_vSetSpecialsCourseOption(int32_t v);
void GM_vSetSpecialsWager(int32_t index);
void GM_vGetSpecialsWagerText(int32_t index);
void GM_vSetHandicaps(int32_t v);
void GM_vGetHandicapsOptionText(int32_t v);
void GM_vSetRingDiff(int32_t v);
void GM_vSetNumVKAEventsOption(int32_t v);
void GM_vSetNumMajorEventsOption(int32_t v);
void GM_vSetVantuCupEnabledOption(int32_t v);

// The online rows: no online play, so every getter answers 0 and every setter stores nothing.
int32_t GM_OnlineGetGameMode();
void GM_OnlineSetGameMode(int32_t v);
int32_t GM_OnlineGetCourse();
void GM_OnlineSetCourse(int32_t v);
int32_t GM_OnlineGetNumPlayers();
void GM_OnlineSetNumPlayers(int32_t v);
int32_t GM_OnlineGetRankedGame();
void GM_OnlineSetRankedGame(int32_t v);
int32_t GM_OnlineGetShotClock();
void GM_OnlineSetShotClock(int32_t v);
int32_t GM_OnlineGetHoles();
void GM_OnlineSetHoles(int32_t v);
int32_t GM_OnlineGetGolfer();
void GM_OnlineSetGolfer(int32_t v);
int32_t GM_OnlineGetTees();
void GM_OnlineSetTees(int32_t v);
int32_t GM_OnlineGetPins();
void GM_OnlineSetPins(int32_t v);
int32_t GM_OnlineGetAppearOffline();
void GM_OnlineSetAppearOffline(int32_t v);

void FE_SetCourse(int32_t course);
void FE_SetNumPlayers(int32_t n);
void FE_SetPlayer(int32_t slot, Golfer_t golfer);
void FE_SetCPUPlayer(int32_t slot, uint8_t cpu);
void FE_SetController(int32_t slot, int32_t controller);
void FE_SetDefaultClubs(int32_t slot);
void FE_ExitUI();
int32_t GM_vGetNumPlayers();

// ---- golfer names ------------------------------------------------------------------------------------------
void GetGolferName(Golfer_t golfer, char* buffer, uint32_t size);
// By top-level mode: a golfer in the front end, a player in a round or the club house; elsewhere the
// buffer is left as it was.
void GM_vGetGolferName(int32_t who, char* buffer, int32_t size);
// The display name the in-round screens show for a player: the roster record's name for golfer 61 and
// above, else the player's nickname when it is a valid one, else the player's name (one stored name shown
// as another); nothing for a player outside 0-3 or without a record.
void GM_vGetPlayerName(PlayerNumber_t player, char* name, int32_t size);

// ---- front-end character streaming --------------------------------------------------------------------
void GM_vCharStream(int32_t set, int32_t a, int32_t b);
