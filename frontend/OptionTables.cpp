// The option tables and their change callbacks. The callbacks work on the toggle menu's items (found by
// option id), never on the tables: the setters store the values when the step is accepted.
#include "frontend/OptionTables.h"

#include <cstdio>
#include <cstring>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "frontend/FE_Options.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "ui/ZifControllerListener.h"
#include "career/VkaTourSim.h"
#include "uiruntime/ZifAPI.h"
#include "savegame/MemCardDialogs.h"

namespace {

// A row of this kind has no values, accessors or callback; it stands between the option rows as a
// heading.
constexpr int32_t kHeading = 2;
// The ids link the callbacks to the tables below, so an id changed here must change in its rows
// too. The same id can stand in more than one table: 34 is in both the game and the difficulty
// options, and one callback can serve either menu.
constexpr int32_t kIdSwingStyle = 33, kIdSwingDiff = 34, kIdPuttMeter = 74, kIdMulligans = 32, kIdTee = 21;
constexpr int32_t kIdProfile = 42, kIdGolfer = 43, kIdSpecials = 35, kIdWager = 36;
// Both are the first of four consecutive ids. Handicap rows are reached as 45 + player (45 to 48)
// and game-mode rows as 38 + the golfer-count value (38 to 41), so neither run may be reordered or
// broken up.
constexpr int32_t kIdFirstHandicap = 45, kIdFirstGameMode = 38;
constexpr int32_t kIdGlobalMaster = 50, kIdEnviroMaster = 56, kIdAIMaster = 62;
constexpr int32_t kNunchuk = 1;

// The difficulty table's value count of a row by id (0 when the table has no such row).
int32_t DiffRowCount(int32_t id) {
    // The 22 is the length of gDiffOptArray and has to follow it when rows are added or removed. A
    // heading row also answers 0, so the summary skips it just as it skips an id without a row.
    const int32_t row = OptionTableRow(gDiffOptArray, 22, id);
    return row < 0 ? 0 : gDiffOptArray[row].valueCount;
}

// Asks the input layer afresh on each call, so the answer follows whichever controller is active
// at that moment.
bool NunchukOnActiveController() {
    return Input_GetControllerType(ZifControllerListener::GetActiveController()) == kNunchuk;
}

// The clamp to 0-4 keeps loops over players inside the four handicap rows.
int32_t PlayersOfTheRound() {
    const int32_t n = GLOBALS_getNumberOfPlayers();
    return n < 0 ? 0 : n > 4 ? 4 : n;
}

// The metric getter answers a byte; the row's getter answers an int32.
int32_t MetricOptionGetter() { return GM_vGetMetricOption(); }

// The value-text accessors take the value alone; the toggle menu hands a text getter the row and the value.
void SpecialsWagerText(int32_t, int32_t value) { GM_vGetSpecialsWagerText(value); }
void HandicapsOptionText(int32_t, int32_t value) { GM_vGetHandicapsOptionText(value); }

int32_t ModeType() { return GameMgr()->DEPRECATED_GetGameModeID(); }

// The game-mode type at `value` of the play-now list of the game-mode row `id` (38 to 41), or -1.
int32_t PlayNowModeOfRow(int32_t id, int32_t value) {
    // Indexed by golfer count less one, in the same order as rows 38 to 41 of gPlayNowOptArray.
    static const int32_t* const kLists[4] = {gPlayNowGameModes1plr, gPlayNowGameModes2plr, gPlayNowGameModes3plr,
                                             gPlayNowGameModes4plr};
    // These lengths repeat the value counts of rows 38 to 41 in gPlayNowOptArray (3, 7, 5, 11). A
    // mode added to one list needs both numbers changed, or its new value answers -1 here.
    static const int32_t kCounts[4] = {3, 7, 5, 11};
    const int32_t k = id - kIdFirstGameMode;
    // For example, id 39 with value 6 gives k = 1 and reads the last of the 7 two-player modes;
    // value 7 answers -1, which the mulligan callback treats like an ordinary mode.
    if (k < 0 || k > 3 || value < 0 || value >= kCounts[k]) return -1;
    return kLists[k][value];
}

// The golfer name a handicap row shows for player p (empty when no profile slot carries the player).
char sHandicapNames[4][64];

// Serves as the value getter of a handicap row, but also has a side effect: it writes the golfer's
// name into the row's menu item. The player must be 0-3, since it indexes the name buffers without
// a check.
int32_t HandicapTitleNameAndActiveOption(int32_t player) {
    const int32_t id = kIdFirstHandicap + player;
    char* name = sHandicapNames[player];
    // Cleared first, so a slot that has lost its profile does not keep the name of an earlier
    // golfer.
    name[0] = 0;
    if (UserInfo* u = GetUserInfo(static_cast<unsigned char>(player))) {
        // A guest's golfer comes from the game's golfer list, not from the profile. For other
        // profiles, golfer type 65 shows the persona name and the remaining types show the
        // golfer's own name.
        if (u->mIsGuest != 0)
            GetGolferName(gg.golfer[player], name, sizeof sHandicapNames[0]);
        else if (u->GetGolferType() == 65)
            std::snprintf(name, sizeof sHandicapNames[0], "%s", u->GetPersonaNamePtr(1));
        else
            GetGolferName(u->GetGolferType(), name, sizeof sHandicapNames[0]);
    } else {
        // A slot without a profile has no golfer to name; the row shows no name.
        Diag_Printf("options: no profile carries player %d; its handicap row has no name", player);
    }
    // The item may be absent if the menu on screen has no handicap rows; the name is then only
    // left in the buffer. That buffer is static and separate for each player, so the text outlives
    // this call and the four rows do not overwrite one another.
    const int32_t item = OptionRowIndex(id);
    if (item >= 0) gUIMenuToggle.mItems.data[item].name = name;
    // The value shown is the row's initialValue, not something read from the profile.
    // gCourseOptArray is not const, so that start value can be changed before the menu asks for
    // it.
    const int32_t row = OptionTableRow(gCourseOptArray, 11, id);
    return row < 0 ? 0 : gCourseOptArray[row].initialValue;
}

}  // namespace

// ---- the tables ---------------------------------------------------------------------------------------------
#define ROW(id, key, n, init, kind, get, set, text, change) {id, key, n, init, kind, get, set, text, change}

// A row's values run from 0 to its count less one, and {} marks an accessor or callback the row
// does not have. Rows with id 0 cannot be addressed by the callbacks, because a lookup for 0 would
// stop at the first of them.
UIOptionRow gGameOptArray[15] = {
    ROW(33, "UI_SwingStyle", 4, 0, 0, &GM_vGetGlobalSwingStyle, &GM_vSetGlobalSwingStyle, {}, &SwingStyleChangeCallback),
    ROW(34, "UI_SwingDiffMstr", 3, 0, 0, &GM_vGetGlobalPuttStyle, &GM_vSetGlobalPuttStyle, {}, {}),
    ROW(0, "UI_SpeedGolf", 2, 0, 0, &GM_vGetSpeedGolfOption, &GM_vSetSpeedGolfOption, {}, {}),
    ROW(0, "UI_TapNs", 2, 0, 0, &GM_vGetTapinsOption, &GM_vSetTapinsOption, {}, {}),
    ROW(0, "UI_GrnGrd", 2, 0, 0, &GM_vGetGreenGridOption, &GM_vSetGreenGridOption, {}, {}),
    ROW(0, "UI_AmngMrkNfo", 2, 0, 0, &GM_vGetAimingMarkerInfoOption, &GM_vSetAimingMarkerInfoOption, {}, {}),
    ROW(0, "UI_Vbratn", 2, 0, 0, &GM_vGetVibration, &GM_vSetVibration, {}, {}),
    ROW(0, "UI_BgHtCmras", 2, 0, 0, &GM_vGetBigHitCamsOption, &GM_vSetBigHitCamsOption, {}, {}),
    ROW(10, "UI_Mtrc", 2, 0, 0, &MetricOptionGetter, &GM_vSetMetricOption, {}, {}),
    ROW(0, "UI_CnfdMtr", 2, 0, 0, &GM_vGetTorrexsOption, &GM_vSetTorrexsOption, {}, {}),
    ROW(12, "UI_ShotClock", 2, 0, 0, &GM_vGetOffLineShotClock, &GM_vSetOffLineShotClock, {}, {}),
    ROW(0, "UI_AutoSave", 2, 0, 0, &GM_vGetAutoSaveOption, &GM_vSetAutoSaveOption, {}, {}),
    ROW(0, "UI_Bling", 2, 0, 0, &GM_vGetBlingOption, &GM_vSetBlingOption, {}, {}),
    ROW(0, "UI_Specials", 2, 0, 0, &GM_vGetSpecialsGlobalOption, &GM_vSetSpecialsGlobalOption, {}, {}),
    ROW(0, "UI_Taunts", 2, 0, 0, &GM_vGetTauntsEnabled, &GM_vSetTauntsEnabled, {}, {}),
};

// The three level rows have six values each, 0 to 5. Only the menu-music switch has a callback,
// because its change has to be heard at once.
const UIOptionRow gAudioOptArray[7] = {
    ROW(0, "UI_SndFXLvl", 6, 0, 4, &GM_vGetSFXOption, &GM_vSetSFXOption, {}, {}),
    ROW(0, "UI_CmmntryLvl", 6, 0, 4, &GM_vGetCommentaryOption, &GM_vSetCommentaryOption, {}, {}),
    ROW(0, "UI_MscLvl", 6, 0, 4, &GM_vGetMusicVolumeOption, &GM_vSetMusicVolumeOption, {}, {}),
    ROW(0, "UI_QVSprtsTnz", 0, 0, kHeading, {}, {}, {}, {}),
    ROW(0, "UI_AudOptMenu", 2, 0, 1, &GM_vGetMenuOption, &GM_vSetMenuOption, {}, &AudioOptionsQVTunzMMCallback),
    ROW(0, "UI_AudOptTrdtnlGme", 2, 0, 1, &GM_vGetTraditionalGameOption, &GM_vSetTraditionalGameOption, {}, {}),
    ROW(0, "UI_AudOptOthrGmMds", 2, 0, 1, &GM_vGetOtherGameModeOption, &GM_vSetOtherGameModeOption, {}, {}),
};

// The audio rows without the commentary level; a change to a shared row has to be made in both
// tables.
const UIOptionRow gAudioOptArrayFrench[6] = {
    ROW(0, "UI_SndFXLvl", 6, 0, 4, &GM_vGetSFXOption, &GM_vSetSFXOption, {}, {}),
    ROW(0, "UI_MscLvl", 6, 0, 4, &GM_vGetMusicVolumeOption, &GM_vSetMusicVolumeOption, {}, {}),
    ROW(0, "UI_QVSprtsTnz", 0, 0, kHeading, {}, {}, {}, {}),
    ROW(0, "UI_AudOptMenu", 2, 0, 1, &GM_vGetMenuOption, &GM_vSetMenuOption, {}, &AudioOptionsQVTunzMMCallback),
    ROW(0, "UI_AudOptTrdtnlGme", 2, 0, 1, &GM_vGetTraditionalGameOption, &GM_vSetTraditionalGameOption, {}, {}),
    ROW(0, "UI_AudOptOthrGmMds", 2, 0, 1, &GM_vGetOtherGameModeOption, &GM_vSetOtherGameModeOption, {}, {}),
};

// The three master rows hold presets 0-3 plus a fifth value, 4, which the callbacks set once a row
// below has been changed by itself. Ids 57-61, 63-65 and 66-75 must stay consecutive because the
// presets are written by id arithmetic; 73 is a gap with no row. The value counts also scale the
// difficulty summary.
const UIOptionRow gDiffOptArray[22] = {
    ROW(50, "UI_GlobDiffMstr", 5, 0, 0, &GM_vGetDiffMasterOption, &GM_vSetAllFromMasterOption, {}, &DiffMasterCallback),
    ROW(34, "UI_SwingDiffMstr", 3, 0, 0, &GM_vGetGlobalPuttStyle, &GM_vSetGlobalPuttStyle, {}, &WiiSwingDifficultyCallback),
    ROW(56, "UI_EnviroDiffMstr", 5, 0, 0, &GM_vGetEnviroMasterOption, &GM_vSetEnviroMasterOption, {}, &DiffEnviroMasterCallback),
    ROW(57, "UI_EnviroDiffGSpeed", 100, 0, 8, &GM_vGetGreensOption, &GM_vSetGreensOption, {}, &DiffEnviroCallback),
    ROW(58, "UI_EnviroDiffGHard", 100, 0, 8, &GM_vGetGreenHardnessOption, &GM_vSetGreenHardnessOption, {}, &DiffEnviroCallback),
    ROW(59, "UI_EnviroDiffFSpeed", 100, 0, 8, &GM_vGetFairwaysOption, &GM_vSetFairwaysOption, {}, &DiffEnviroCallback),
    ROW(60, "UI_EnviroDiffRLength", 100, 0, 8, &GM_vGetRoughOption, &GM_vSetRoughOption, {}, &DiffEnviroCallback),
    ROW(61, "UI_EnviroDiffWind", 100, 0, 8, &GM_vGetWind, &GM_vSetWind, {}, &DiffEnviroCallback),
    ROW(62, "UI_AIDiffMstr", 5, 0, 0, &GM_vGetAIMasterOption, &GM_vSetAIMasterOption, {}, &DiffAIMasterCallback),
    ROW(63, "UI_AIDiffPower", 110, 0, 8, &GM_vGetAIPowerOption, &GM_vSetAIPowerOption, {}, &DiffAICallback),
    ROW(64, "UI_AIDiffAccu", 110, 0, 8, &GM_vGetAIAccuOption, &GM_vSetAIAccuOption, {}, &DiffAICallback),
    ROW(65, "UI_AIDiffReco", 110, 0, 8, &GM_vGetAIRecoOption, &GM_vSetAIRecoOption, {}, &DiffAICallback),
    ROW(0, "UI_VisDiffMstr", 0, 0, kHeading, {}, {}, {}, {}),
    ROW(66, "UI_VisDiffYdgToPin", 2, 0, 0, &GM_vGetYdgToPinOption, &GM_vSetYdgToPinOption, {}, &DiffMasterReset),
    ROW(67, "UI_VisDiffSwingAid", 3, 0, 0, &GM_vGetSwingAidOption, &GM_vSetSwingAidOption, {}, &DiffMasterReset),
    ROW(68, "UI_VisDiffClubDist", 2, 0, 0, &GM_vGetClubDistOption, &GM_vSetClubDistOption, {}, &DiffMasterReset),
    ROW(69, "UI_VisDiffWind", 3, 0, 0, &GM_vGetWindVisOption, &GM_vSetWindVisOption, {}, &DiffMasterReset),
    ROW(70, "UI_VisDiffLie", 2, 0, 0, &GM_vGetLieVisOption, &GM_vSetLieVisOption, {}, &DiffMasterReset),
    ROW(71, "UI_VisDiffAimZoom", 2, 0, 0, &GM_vGetAimZoomOption, &GM_vSetAimZoomOption, {}, &DiffMasterReset),
    ROW(72, "UI_VisDiffSpin", 2, 0, 0, &GM_vGetSpinControlOption, &GM_vSetSpinControlOption, {}, &DiffMasterReset),
    ROW(74, "UI_PuttMeter", 2, 0, 0, &GM_vGetPuttMeterOption, &GM_vSetPuttMeterOption, {}, &DiffMasterReset),
    ROW(75, "UI_VisDiffPuttAids", 2, 0, 0, &GM_vGetPuttAidOption, &GM_vSetPuttAidOption, {}, &DiffMasterReset),
};

// Rows 38 to 41 are alternatives: the golfer-count callback enables one and disables the other
// three. They share one callback, which tells them apart by the id it is handed.
const UIOptionRow gPlayNowOptArray[14] = {
    ROW(37, "UI_NmGlf", 4, 0, 0, &GM_vPlayNowGetNumPlayersOption, &GM_vPlayNowSetNumPlayersOption, {}, &PlayNowOptionsNumGolferCallback),
    ROW(38, "UI_glf1", 3, 0, 0, &GM_vPlayNowGetGameModeOptionToggle1Plr, &GM_vPlayNowSetGameModeOptionToggle1Plr, {}, &PlayNowOptionsMulliganChangeCallback),
    ROW(39, "UI_glf2", 7, 0, 0, &GM_vPlayNowGetGameModeOptionToggle2Plr, &GM_vPlayNowSetGameModeOptionToggle2Plr, {}, &PlayNowOptionsMulliganChangeCallback),
    ROW(40, "UI_glf3", 5, 0, 0, &GM_vPlayNowGetGameModeOptionToggle3Plr, &GM_vPlayNowSetGameModeOptionToggle3Plr, {}, &PlayNowOptionsMulliganChangeCallback),
    ROW(41, "UI_glf4", 11, 0, 0, &GM_vPlayNowGetGameModeOptionToggle4Plr, &GM_vPlayNowSetGameModeOptionToggle4Plr, {}, &PlayNowOptionsMulliganChangeCallback),
    ROW(0, "UI_PlyOption", 0, 0, kHeading, {}, {}, {}, {}),
    ROW(42, "UI_PlyMdPro", 2, 0, 0, &GM_vPlayNowGetProfileOption, &GM_vPlayNowSetProfileOption, {}, &PlayNowOptionsGolferProfileCallback),
    ROW(43, "UI_UnlkGlf", 53, 0, 0, &GM_vPlayNowGetGolfer_tOption, &GM_vPlayNowSetGolfer_tOption, {}, {}),
    ROW(0, "UI_CrsOp", 0, 0, kHeading, {}, {}, {}, {}),
    ROW(0, "UI_Course", 19, 0, 0, &GM_vPlayNowGetCourseOptionToggleValue, &GM_vPlayNowSetCourseOption, {}, {}),
    ROW(23, "UI_HoleSelects", 3, 0, 0, &GM_vPlayNowGetHoleSelectOptionToggle, &GM_vPlayNowSetHoleSelectOption, {}, {}),
    ROW(21, "UI_TSlcts", 3, 0, 0, &GM_vPlayNowGetTee, &GM_vPlayNowSetTee, {}, {}),
    ROW(22, "UI_PinSlcts", 4, 0, 0, &GM_vPlayNowGetPin, &GM_vPlayNowSetPin, {}, {}),
    ROW(32, "UI_Mllignss", 2, 0, 0, &GM_vGetPlayNowMulligan, &GM_vSetPlayNowMulligan, {}, {}),
};

// The handicap rows have a getter but no setter, and their getters also fill in the golfer names.
// The table is writable, and the handicap getters read their start value from it.
UIOptionRow gCourseOptArray[11] = {
    ROW(23, "UI_HoleSelects", 4, 1, 0, {}, &FE_SetHoleSet, {}, {}),
    ROW(21, "UI_TSlcts", 3, 0, 0, {}, &GM_vSetTee, {}, {}),
    ROW(22, "UI_PinSlcts", 4, 0, 0, {}, &GM_vSetPin, {}, {}),
    ROW(32, "UI_Mllignss", 2, 0, 0, {}, &GM_vSetMulligan, {}, {}),
    ROW(35, "UI_Specials", 2, 0, 0, &GM_vGetSpecialsCourseOption, &GM_vSetSpecialsCourseOption, {}, &CourseOptionsSpecialsChangeCallback),
    ROW(36, "UI_Wager", 4, 0, 0, {}, &GM_vSetSpecialsWager, &SpecialsWagerText, {}),
    ROW(44, "UI_Handicaps", 2, 0, 0, {}, &GM_vSetHandicaps, {}, &HandicapsChangeCallback),
    ROW(45, "UI_Player1", 37, 0, 0, &Player1HandicapTitleNameAndActiveOption, {}, &HandicapsOptionText, {}),
    ROW(46, "UI_Player2", 37, 0, 0, &Player2HandicapTitleNameAndActiveOption, {}, &HandicapsOptionText, {}),
    ROW(47, "UI_Player3", 37, 0, 0, &Player3HandicapTitleNameAndActiveOption, {}, &HandicapsOptionText, {}),
    ROW(48, "UI_Player4", 37, 0, 0, &Player4HandicapTitleNameAndActiveOption, {}, &HandicapsOptionText, {}),
};

// The tee row has a single value, so the tee stays at 0 here. There is no mulligans row, so on a
// menu built from this table the specials callback's mulligan steps find nothing and do nothing.
UIOptionRow gSkills18CourseOptArray[6] = {
    ROW(0, "UI_SklDf", 3, 1, 0, {}, &GM_vSetRingDiff, {}, {}),
    ROW(23, "UI_HoleSelects", 4, 1, 0, {}, &FE_SetHoleSet, {}, {}),
    ROW(21, "UI_TSlcts", 1, 0, 0, {}, &GM_vSetTee, {}, {}),
    ROW(22, "UI_PinSlcts", 4, 0, 0, {}, &GM_vSetPin, {}, {}),
    ROW(35, "UI_Specials", 2, 0, 0, &GM_vGetSpecialsCourseOption, &GM_vSetSpecialsCourseOption, {}, &CourseOptionsSpecialsChangeCallback),
    ROW(36, "UI_Wager", 4, 0, 0, {}, &GM_vSetSpecialsWager, &SpecialsWagerText, {}),
};

// Swing style and putt meter go through accessors of their own here, for the active player and the
// running game, while the level, vibration and speed-golf rows share theirs with the main option
// menus.
const UIOptionRow gIngameOptArray[7] = {
    ROW(33, "UI_SwingStyle", 4, 0, 0, &GM_vGetActivePlayerSwingStyle, &GM_vSetActivePlayerSwingStyle, {}, &InGameSwingStyleChangeCallback),
    ROW(74, "UI_PuttMeter", 2, 0, 1, &GM_vGetPuttMeterOptionInGame, &GM_vSetPuttMeterOptionInGame, {}, {}),
    ROW(0, "UI_SndFXLvl", 6, 0, 4, &GM_vGetSFXOption, &GM_vSetSFXOption, {}, {}),
    ROW(0, "UI_CmmntryLvl", 6, 0, 4, &GM_vGetCommentaryOption, &GM_vSetCommentaryOption, {}, {}),
    ROW(0, "UI_MscLvl", 6, 0, 4, &GM_vGetMusicVolumeOption, &GM_vSetMusicVolumeOption, {}, {}),
    ROW(0, "UI_Vbratn", 2, 0, 1, &GM_vGetVibration, &GM_vSetVibration, {}, {}),
    ROW(0, "UI_SpeedGolf", 2, 0, 1, &GM_vGetSpeedGolfOption, &GM_vSetSpeedGolfOption, {}, {}),
};

// The in-game rows without the commentary level.
const UIOptionRow gIngameOptArrayFrench[6] = {
    ROW(33, "UI_SwingStyle", 4, 0, 0, &GM_vGetActivePlayerSwingStyle, &GM_vSetActivePlayerSwingStyle, {}, &InGameSwingStyleChangeCallback),
    ROW(0, "UI_PuttMeter", 2, 0, 1, &GM_vGetPuttMeterOptionInGame, &GM_vSetPuttMeterOptionInGame, {}, {}),
    ROW(0, "UI_SndFXLvl", 6, 0, 4, &GM_vGetSFXOption, &GM_vSetSFXOption, {}, {}),
    ROW(0, "UI_MscLvl", 6, 0, 4, &GM_vGetMusicVolumeOption, &GM_vSetMusicVolumeOption, {}, {}),
    ROW(0, "UI_Vbratn", 2, 0, 1, &GM_vGetVibration, &GM_vSetVibration, {}, {}),
    ROW(0, "UI_SpeedGolf", 2, 0, 1, &GM_vGetSpeedGolfOption, &GM_vSetSpeedGolfOption, {}, {}),
};

// None of these rows has a getter. Each starts at its highest value: 3 of 0-3 for the two event
// counts and 1 of 0-1 for the cup.
const UIOptionRow gVKAOptArray[3] = {
    ROW(76, "UI_NumVKAEvents", 4, 3, 0, {}, &GM_vSetNumVKAEventsOption, {}, {}),
    ROW(77, "UI_NumMajorEvents", 4, 3, 0, {}, &GM_vSetNumMajorEventsOption, {}, {}),
    ROW(0, "UI_VantuCupEnabled", 2, 1, 0, {}, &GM_vSetVantuCupEnabledOption, {}, {}),
};
#undef ROW

// Each entry is an option id, an invert flag and a weight. Ids 52 to 55 have no row in
// gDiffOptArray and so add nothing. The others weigh 11 in all: 2 for the swing, 5 for the five
// environment rows and 4 for the three AI rows. The visual rows 66 to 75 are not listed and do not
// affect the index.
const DiffAggregateLegend sDiffAggregateLegend[13] = {
    {52, 0, 1.0f}, {53, 0, 1.0f}, {54, 0, 1.0f}, {55, 0, 1.0f}, {34, 0, 2.0f}, {57, 0, 1.0f}, {58, 0, 1.0f},
    {59, 0, 1.0f}, {60, 0, 1.0f}, {61, 0, 1.0f}, {63, 0, 2.0f}, {64, 0, 1.0f}, {65, 0, 1.0f},
};

// ---- rows by id ------------------------------------------------------------------------------------------------

int32_t OptionTableRow(const UIOptionRow* rows, int32_t count, int32_t optionId) {
    // The null test is part of the loop condition, so a missing table simply answers -1. The first
    // match wins if an id is repeated.
    for (int32_t i = 0; rows != nullptr && i < count; ++i)
        if (rows[i].id == optionId) return i;
    return -1;
}

// Searches the items of the toggle menu as it is now, not a table. The result is a position in
// that menu and should be looked up again rather than kept, since another menu orders its rows
// differently.
int32_t OptionRowIndex(int32_t optionId) {
    const auto& items = gUIMenuToggle.mItems;
    for (int32_t i = 0; i < items.count; ++i)
        if (items.data[i].optionId == optionId) return i;
    // A missing row is normal, because one callback can serve menus with different rows; the
    // helpers below turn -1 into a call without effect.
    return -1;
}

bool OptionRowEnable(int32_t optionId, bool on) {
    const int32_t i = OptionRowIndex(optionId);
    if (i < 0) return false;
    // The item's own flag is written after SetItemEnabled and before the cursor's update, so the
    // update runs when both already hold the new state.
    gUIMenuToggle.SetItemEnabled(i, on);
    gUIMenuToggle.mItems.data[i].enabled = on ? 1 : 0;
    gUIMenuToggle.mCursor.UpdateItem(i, 0);
    return true;
}

bool OptionRowSetValue(int32_t optionId, int32_t value) {
    const int32_t i = OptionRowIndex(optionId);
    if (i < 0) return false;
    // Only the menu item changes; no setter or change callback is called from here. The value is
    // not checked against the row's count, and the swing callback relies on that to store a 3 in a
    // row whose own values are 0-2.
    gUIMenuToggle.mItems.data[i].value = value;
    gUIMenuToggle.mCursor.UpdateItem(i, 0);
    return true;
}

int32_t OptionRowValue(int32_t optionId, int32_t otherwise) {
    const int32_t i = OptionRowIndex(optionId);
    // The caller picks a fallback that cannot be mistaken for a value it tests for, such as -1
    // when looking for 3.
    return i < 0 ? otherwise : gUIMenuToggle.mItems.data[i].value;
}

// ---- change callbacks ------------------------------------------------------------------------------------------

void SwingStyleChangeCallback(int32_t, int32_t value) {
    // Style 3 needs a nunchuk. With one, the difficulty row is locked; without one, the choice is
    // refused and the style drops back to 2.
    if (value == 3) {
        if (NunchukOnActiveController()) {
            // 3 lies outside the row's selectable values 0-2 and marks the difficulty as not
            // applicable. The master callback and the summary test the stored putt style for the
            // same 3.
            OptionRowSetValue(kIdSwingDiff, 3);
            OptionRowEnable(kIdSwingDiff, false);
        } else {
            gUIMemCardConfirmPopup.ShowConfirmPopup("UI_MustHaveNunchuk", nullptr, 1, 0);
            OptionRowSetValue(kIdSwingStyle, 2);
        }
    } else if (OptionRowValue(kIdSwingDiff, -1) == 3) {
        // Reached only when the row still holds the marker, so a difficulty of 0-2 picked by the
        // player survives a step between the other styles. Leaving style 3 restores the middle
        // value, 1.
        OptionRowSetValue(kIdSwingDiff, 1);
        OptionRowEnable(kIdSwingDiff, true);
    }
}

void InGameSwingStyleChangeCallback(int32_t, int32_t value) {
    if (value == 3) {
        // During a round the refusal shows no popup and falls back to style 0, not 2. The putt
        // meter row is then left as it was.
        if (NunchukOnActiveController())
            OptionRowEnable(kIdPuttMeter, false);
        else
            OptionRowSetValue(kIdSwingStyle, 0);
    } else {
        OptionRowEnable(kIdPuttMeter, true);
    }
}

void PlayNowOptionsNumGolferCallback(int32_t, int32_t value) {
    // The value is the golfer count less one: value 1 means two golfers, so row 39 is enabled and
    // 38, 40 and 41 are disabled.
    for (int32_t k = 0; k < 4; ++k) OptionRowEnable(kIdFirstGameMode + k, k == value);
    // The profile row needs both a single golfer and a loaded profile; with more golfers, this row
    // and the golfer row are both locked.
    OptionRowEnable(kIdProfile, value == 0 && IsAnyUserProfileLoaded());
    OptionRowEnable(kIdGolfer, value == 0);
    if (value >= 0 && value < 4) {
        const int32_t id = kIdFirstGameMode + value;
        // The newly enabled mode row keeps its own earlier value, which may have other mulligan
        // and tee rules than the row just left. Running its callback by hand applies them without
        // waiting for the player to step that row.
        PlayNowOptionsMulliganChangeCallback(id, OptionRowValue(id, 0));
    }
}

void PlayNowOptionsMulliganChangeCallback(int32_t id, int32_t value) {
    const int32_t type = PlayNowModeOfRow(id, value);
    // Type 13 fixes both settings: mulligans at 0 and the tee at 2, the last of its three values.
    // The values are set before the rows are locked, so a locked row shows what applies.
    if (type == 13) {
        OptionRowSetValue(kIdMulligans, 0);
        OptionRowEnable(kIdMulligans, false);
        OptionRowSetValue(kIdTee, 2);
        OptionRowEnable(kIdTee, false);
    } else if (type == 17 || type == 33 || type == 23 || type == 24) {
        // These types rule out mulligans only.
        OptionRowSetValue(kIdMulligans, 0);
        OptionRowEnable(kIdMulligans, false);
    } else {
        // Mulligans become selectable again but stay at 0 if an earlier mode cleared them. The tee
        // goes back to 0 on each step to such a mode, so a tee chosen before the mode is lost.
        OptionRowEnable(kIdMulligans, true);
        OptionRowSetValue(kIdTee, 0);
        OptionRowEnable(kIdTee, true);
    }
}

// Value 1 plays with the profile's golfer, so there is no golfer left to choose.
void PlayNowOptionsGolferProfileCallback(int32_t, int32_t value) { OptionRowEnable(kIdGolfer, value != 1); }

void CourseOptionsSpecialsChangeCallback(int32_t, int32_t value) {
    // Specials need at least two players and a mode other than type 17. Otherwise the row is
    // locked and the mulligan and wager rows stay as they are.
    if (PlayersOfTheRound() < 2 || ModeType() == 17) {
        OptionRowEnable(kIdSpecials, false);
        return;
    }
    if (value == 1) {
        // Specials and mulligans exclude each other: turning specials on clears and locks
        // mulligans and opens the wager, and turning them off does the reverse. The wager returns
        // to 0 either way, so no old stake carries over.
        OptionRowSetValue(kIdMulligans, 0);
        OptionRowEnable(kIdMulligans, false);
        OptionRowSetValue(kIdWager, 0);
        OptionRowEnable(kIdWager, true);
    } else if (value == 0) {
        OptionRowEnable(kIdMulligans, true);
        OptionRowSetValue(kIdWager, 0);
        OptionRowEnable(kIdWager, false);
    }
}

void HandicapsChangeCallback(int32_t, int32_t value) {
    // Only the rows of players in the round are touched: with two players, 45 and 46 follow the
    // switch while 47 and 48 keep their state.
    for (int32_t p = 0; p < PlayersOfTheRound(); ++p) OptionRowEnable(kIdFirstHandicap + p, value == 1);
}

void DiffMasterCallback(int32_t, int32_t level) {
    // Level 4 stands for a mixture and has no column in the default tables, so choosing it leaves
    // the rows as they are.
    if (level < 0 || level > 3) return;
    // A putt style of 3 belongs to swing style 3 and is kept; a preset must not replace it.
    if (GLOBALS_GetGlobalPuttStyle() != 3) {
        // Four levels are folded onto three swing values: 0 gives 0, 1 and 2 both give 1, and 3
        // gives 2. The result goes to the globals as well as to the menu item.
        const int32_t swing = level == 0 ? 0 : level == 3 ? 2 : 1;
        GLOBALS_SetGlobalPuttStyle(static_cast<PUTT_STYLE_e>(swing));
        OptionRowSetValue(kIdSwingDiff, swing);
    }
    // The two sub-masters take the same level, since the rows below them are about to receive that
    // preset.
    OptionRowSetValue(kIdEnviroMaster, level);
    OptionRowSetValue(kIdAIMaster, level);
    for (int32_t r = 0; r < 5; ++r) OptionRowSetValue(57 + r, gDiffEnviroDefaults[r][level]);
    for (int32_t r = 0; r < 3; ++r) OptionRowSetValue(63 + r, gDiffAIDefaults[r][level]);
    // Id 73 has no row, but its place in the defaults table is still counted: id 74 reads entry 8
    // and id 75 entry 9.
    for (int32_t id = 66; id <= 75; ++id)
        if (id != 73) OptionRowSetValue(id, gDiffVisDefaults[id - 66][level]);
    // The summary reads the values from the menu items, so it has to come after the writes above.
    DiffRefreshAggregate();
}

void DiffEnviroMasterCallback(int32_t, int32_t level) {
    if (level < 0 || level > 3) return;
    // Columns are levels and rows follow ids 57 to 61, so r = 4 fills the wind row.
    for (int32_t r = 0; r < 5; ++r) OptionRowSetValue(57 + r, gDiffEnviroDefaults[r][level]);
    // One group has been preset apart from the others, so the global master moves to 4.
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
    DiffRefreshAggregate();
}

void DiffAIMasterCallback(int32_t, int32_t level) {
    if (level < 0 || level > 3) return;
    // The three rows are 63 to 65: power, accuracy and recovery in the order of the table.
    for (int32_t r = 0; r < 3; ++r) OptionRowSetValue(63 + r, gDiffAIDefaults[r][level]);
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
    DiffRefreshAggregate();
}

void DiffEnviroCallback(int32_t, int32_t) {
    // A row changed by itself no longer matches a preset, so its own master and the global one go
    // to 4. The AI master is left alone.
    OptionRowSetValue(kIdEnviroMaster, 4);
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
    DiffRefreshAggregate();
}

void DiffAICallback(int32_t, int32_t) {
    // The counterpart of DiffEnviroCallback for rows 63 to 65; the environment master keeps its
    // level.
    OptionRowSetValue(kIdAIMaster, 4);
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
    DiffRefreshAggregate();
}

void WiiSwingDifficultyCallback(int32_t, int32_t) {
    // The swing row belongs to no sub-master, so only the global master moves to 4.
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
    DiffRefreshAggregate();
}

void DiffMasterReset(int32_t, int32_t) {
    // Used by the visual rows, which count towards the global preset but carry no weight in the
    // summary, so the index sent afterwards is unchanged by them.
    OptionRowSetValue(kIdGlobalMaster, 4);
    DiffRefreshAggregate();
}

void AudioOptionsQVTunzMMCallback(int32_t, int32_t value) {
    const uint8_t on = value != 0 ? 1 : 0;
    // Without this test, a step that changes nothing would interrupt the music and start it again.
    if (gg.options.soundtrackContextOn[0] == on) return;
    // Stored here, before the stop and restart, so that a restart that consults the switch finds
    // the new setting.
    gg.options.soundtrackContextOn[0] = on;
    Gaud_StopMusic(0);
    Gaud_RestartMusic();
}

// The table's getter takes no arguments, so each player needs a function of its own to carry the
// player number.
int32_t Player1HandicapTitleNameAndActiveOption() { return HandicapTitleNameAndActiveOption(0); }
int32_t Player2HandicapTitleNameAndActiveOption() { return HandicapTitleNameAndActiveOption(1); }
int32_t Player3HandicapTitleNameAndActiveOption() { return HandicapTitleNameAndActiveOption(2); }
int32_t Player4HandicapTitleNameAndActiveOption() { return HandicapTitleNameAndActiveOption(3); }

// ---- the difficulty summary ------------------------------------------------------------------------------------

int32_t DiffRefreshAggregate() {
    // The index is the weighted mean of each row's value over its maximum, cut to a whole
    // percentage. With the swing at 2 of 2 and the other rows at 0, the sum is 2 and the weights
    // are 11, giving 0.1818 and an index of 18.
    float sum = 0.0f, weights = 0.0f;
    bool belowMaximum = false;
    for (const DiffAggregateLegend& e : sDiffAggregateLegend) {
        // With putt style 3 the row may hold 3 against a maximum of 2, which would add 3 for a
        // weight of 2. Leaving the entry out altogether brings the total weight from 11 to 9.
        if (e.optionId == kIdSwingDiff && GLOBALS_GetGlobalPuttStyle() == 3) continue;
        const int32_t count = DiffRowCount(e.optionId);
        // An entry without a table row or a menu item is left out of both the sum and the weights,
        // so it does not pull the mean down.
        if (count == 0) continue;
        const int32_t item = OptionRowIndex(e.optionId);
        if (item < 0) continue;
        float v = static_cast<float>(gUIMenuToggle.mItems.data[item].value);
        // This turns 0 into 1 and 1 into 0, so it suits a two-value row only. No entry in the
        // legend sets the flag at present.
        if (e.invert != 0) v = 1.0f - v;
        float maximum = static_cast<float>(count - 1);
        // A row with a single value has a maximum of 0; raising it to 1 avoids dividing by zero.
        if (maximum < 1.0f) maximum = 1.0f;
        // Tracked apart from the sum because rounding could leave a full score just under 1.0,
        // which the cut to a whole number would show as 99.
        if (v < maximum) belowMaximum = true;
        sum += v / maximum * e.weight;
        weights += e.weight;
    }
    // When no entry counted, this makes the ratio 0 instead of 0 / 0.
    if (weights == 0.0f) weights = 1.0f;
    const float ratio = sum / weights;
    int32_t index = 0;
    // This test must come before the one for full marks: with no entries counted, belowMaximum is
    // still false and the index would otherwise be 100. The last branch truncates, so a ratio of
    // 0.999 gives 99, and 100 is kept for rows that are all at their maximum.
    if (ratio == 0.0f) index = 0;
    else if (!belowMaximum) index = 100;
    else index = static_cast<int16_t>(static_cast<int32_t>(100.0f * ratio));
    char text[16];
    std::snprintf(text, sizeof text, "%d", static_cast<int>(index));
    // The index goes to the toggle menu's movie as text, in a single argument; the same number is
    // returned to the caller.
    ZifCallFunction("UpdateDifficultyIndex", nullptr, "_root.iTglMenu", 1, text);
    return index;
}
