#include "core/GLOBALS.h"

#include <cstring>
#include <initializer_list>

#include "audio/Gaud.h"
#include "career/UserInfo.h"
#include "core/GolfAllocator.h"
#include "core/HomeButton.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "core/Timer.h"
#include "core/UStream.h"
#include "createplayer/CrAP.h"
#include "game/CourseList.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GolferStats.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "platform/sc/SC.h"
#include "savegame/SaveBanner.h"
#include "shot/Physics.h"
#include "uiruntime/ZIF.h"

GLOBALS_t gg;

const int16_t gDiffSwingDefaults[4][4] = {{13, 50, 75, 109}, {20, 60, 75, 109}, {18, 55, 80, 109}, {14, 50, 90, 109}};
const int16_t gDiffEnviroDefaults[5][4] = {
    {13, 50, 75, 99}, {20, 60, 75, 99}, {18, 55, 80, 99}, {14, 50, 90, 99}, {20, 30, 70, 99}};
const int16_t gDiffAIDefaults[3][4] = {{13, 50, 75, 109}, {20, 60, 75, 109}, {18, 55, 80, 109}};
const int16_t gDiffVisDefaults[kNumVisualAids][4] = {{0, 0, 0, 0}, {0, 0, 0, 2}, {0, 0, 0, 0}, {0, 0, 1, 1},
                                                     {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 0, 1}, {0, 0, 1, 2},
                                                     {0, 0, 1, 1}, {0, 0, 1, 1}};
const float default_colors[2][4] = {{0.0f, 0.0f, 0.5f, 0.0f}, {0.5f, 0.5f, 0.0f, 0.0f}};
const float level1_colors[2][4] = {{0.0f, 0.0f, 0.5f, 0.0f}, {0.0f, 0.0f, 0.5f, 0.0f}};

namespace {

constexpr uint32_t kRecordsChunkId = FourCC("rcrd");
constexpr uint32_t kBannerChunkId = FourCC("bnnr");

bool InClubHouse() { return gg.mode >= GAMEMODE_CLUBHOUSE_FIRST && gg.mode <= GAMEMODE_CLUBHOUSE_LAST; }

// The console's language folded to the game's: German 3, French 1, anything else 0; then only 0 and 1
// are kept.
uint8_t ConsoleLanguageIsFrench() {
    int32_t lang;
    switch (SCGetLanguage()) {
    case SC_LANG_GERMAN: lang = 3; break;
    case SC_LANG_FRENCH: lang = 1; break;
    default: lang = 0; break;
    }
    if (lang != 0 && lang != 1) lang = 0;
    return lang == 1 ? 1 : 0;
}

// Sets or clears one bit of an options block's flag set.
void SetFlag(GAME_OPTIONS_t* o, int bit, bool on) {
    if (on)
        o->optionFlags |= 1u << bit;
    else
        o->optionFlags &= ~(1u << bit);
}

void PassVibrationToChannels() {
    const int32_t on = GLOBALS_GetOptionFlag(OPTION_VIBRATION) ? 1 : 0;
    for (int32_t ch = 0; ch < 4; ++ch) Input_vSetVibrationStatus(ch, on);
}

// ---- options image ---------------------------------------------------------------------------------------

struct ImageWriter {
    uint8_t* p;
    void u8(uint32_t at, uint8_t v) { p[at] = v; }
    void s32(uint32_t at, int32_t v) { StoreBig<int32_t>(p + at, v); }
    void u32(uint32_t at, uint32_t v) { StoreBig<uint32_t>(p + at, v); }
    void f32(uint32_t at, float v) { StoreBig<float>(p + at, v); }
    void bytes(uint32_t at, const void* src, uint32_t n) { std::memcpy(p + at, src, n); }
};

struct ImageReader {
    const uint8_t* p;
    uint8_t u8(uint32_t at) const { return p[at]; }
    int32_t s32(uint32_t at) const { return LoadBig<int32_t>(p + at); }
    uint32_t u32(uint32_t at) const { return LoadBig<uint32_t>(p + at); }
    float f32(uint32_t at) const { return LoadBig<float>(p + at); }
    void bytes(uint32_t at, void* dst, uint32_t n) const { std::memcpy(dst, p + at, n); }
};

}  // namespace

void GAME_OPTIONS_Serialise(const GAME_OPTIONS_t& o, uint8_t out[kGameOptionsSize]) {
    ImageWriter w{out};
    w.u8(0x00, o.sfxVolume);
    w.u8(0x01, o.musicVolume);
    w.u8(0x02, o.otherVolume);
    w.u8(0x03, o.commentaryVolume);
    w.s32(0x04, o.weather);
    w.f32(0x08, o.windStrength);
    w.s32(0x0c, o.cleared0c);
    w.s32(0x10, o.swingStyle);
    w.s32(0x14, o.puttStyle);
    for (int i = 0; i < 4; ++i) w.s32(0x18 + 4 * i, o.playerSwingStyle[i]);
    for (int i = 0; i < 4; ++i) w.s32(0x28 + 4 * i, o.playerPuttStyle[i]);
    w.s32(0x38, o.season);
    w.bytes(0x3c, o.raw3c, sizeof o.raw3c);
    w.bytes(0x3d, o.soundtrack, sizeof o.soundtrack);
    w.bytes(0x82, o.soundtrackContextOn, sizeof o.soundtrackContextOn);
    w.bytes(0x85, o.raw85, sizeof o.raw85);
    w.s32(0x88, o.shotClockSeconds);
    w.u32(0x8c, o.specialCameraMask);
    w.u8(0x90, o.metric);
    w.bytes(0x91, o.raw91, sizeof o.raw91);
    w.u32(0x94, o.optionFlags);
    w.u8(0x98, o.cleared98);
    w.bytes(0x99, o.raw99, sizeof o.raw99);
    w.bytes(0x9c, o.quickPlay, sizeof o.quickPlay);
    w.u8(0xec, o.commentaryTalk);
    w.bytes(0xed, o.rawED, sizeof o.rawED);
    w.f32(0xf0, o.greenSpeed);
    w.f32(0xf4, o.greenHardness);
    w.f32(0xf8, o.fairwaySpeed);
    w.f32(0xfc, o.roughLength);
    w.bytes(0x100, o.aiTuning, sizeof o.aiTuning);
    w.bytes(0x103, o.visualAids, sizeof o.visualAids);
    w.bytes(0x10d, o.clubAccuracy, sizeof o.clubAccuracy);
    w.bytes(0x111, o.masterSliders, sizeof o.masterSliders);
    w.bytes(0x115, o.raw115, sizeof o.raw115);
}

void GAME_OPTIONS_Deserialise(GAME_OPTIONS_t* o, const uint8_t in[kGameOptionsSize]) {
    ImageReader r{in};
    o->sfxVolume = r.u8(0x00);
    o->musicVolume = r.u8(0x01);
    o->otherVolume = r.u8(0x02);
    o->commentaryVolume = r.u8(0x03);
    o->weather = r.s32(0x04);
    o->windStrength = r.f32(0x08);
    o->cleared0c = r.s32(0x0c);
    o->swingStyle = r.s32(0x10);
    o->puttStyle = r.s32(0x14);
    for (int i = 0; i < 4; ++i) o->playerSwingStyle[i] = r.s32(0x18 + 4 * i);
    for (int i = 0; i < 4; ++i) o->playerPuttStyle[i] = r.s32(0x28 + 4 * i);
    o->season = r.s32(0x38);
    r.bytes(0x3c, o->raw3c, sizeof o->raw3c);
    r.bytes(0x3d, o->soundtrack, sizeof o->soundtrack);
    r.bytes(0x82, o->soundtrackContextOn, sizeof o->soundtrackContextOn);
    r.bytes(0x85, o->raw85, sizeof o->raw85);
    o->shotClockSeconds = r.s32(0x88);
    o->specialCameraMask = r.u32(0x8c);
    o->metric = r.u8(0x90);
    r.bytes(0x91, o->raw91, sizeof o->raw91);
    o->optionFlags = r.u32(0x94);
    o->cleared98 = r.u8(0x98);
    r.bytes(0x99, o->raw99, sizeof o->raw99);
    r.bytes(0x9c, o->quickPlay, sizeof o->quickPlay);
    o->commentaryTalk = r.u8(0xec);
    r.bytes(0xed, o->rawED, sizeof o->rawED);
    o->greenSpeed = r.f32(0xf0);
    o->greenHardness = r.f32(0xf4);
    o->fairwaySpeed = r.f32(0xf8);
    o->roughLength = r.f32(0xfc);
    r.bytes(0x100, o->aiTuning, sizeof o->aiTuning);
    r.bytes(0x103, o->visualAids, sizeof o->visualAids);
    r.bytes(0x10d, o->clubAccuracy, sizeof o->clubAccuracy);
    r.bytes(0x111, o->masterSliders, sizeof o->masterSliders);
    r.bytes(0x115, o->raw115, sizeof o->raw115);
}

// ---- accessors -------------------------------------------------------------------------------------------
// Indexes come from game code and are trusted by their callers; they are still kept inside the arrays, so a
// wrong one reads 0 or writes nothing instead of touching the neighbouring field.

float GLOBALS_GetWidescreenHeightRatio() { return 0.75f; }
// 1.3333333 rounds to the float just below 4/3, so 612 units scale to 815.99994, not 816.
float GLOBALS_GetWidescreenWidthRatio() { return gg.widescreen ? 1.3333333f : 1.0f; }
float GLOBALS_GetInvWidescreenWidthRatio() { return gg.widescreen ? 0.75f : 1.0f; }
uint8_t GLOBALS_IsWidescreenEnabled() { return gg.widescreen; }

void GLOBALS_SetWidescreen(uint8_t on) {
    gg.widescreen = on;
    ZIF::gZifScreenMode = on ? 2 : 0;
    ZIF_SetupScaleXform();
}

int8_t GLOBALS_GetMasterSliderVal(int32_t i) { return i >= 0 && i < 4 ? gg.options.masterSliders[i] : 0; }
void GLOBALS_SetMasterSliderVal(int32_t i, int8_t v) {
    if (i >= 0 && i < 4) gg.options.masterSliders[i] = v;
}
int8_t GLOBALS_GetAITuningVal(int32_t i) { return i >= 0 && i < 3 ? gg.options.aiTuning[i] : 0; }
void GLOBALS_SetAITuningVal(int32_t i, int8_t v) {
    if (i >= 0 && i < 3) gg.options.aiTuning[i] = v;
}
int8_t GLOBALS_GetVisualAidVal(int32_t i) { return i >= 0 && i < kNumVisualAids ? gg.options.visualAids[i] : 0; }
void GLOBALS_SetVisualAidVal(int32_t i, int8_t v) {
    if (i >= 0 && i < kNumVisualAids) gg.options.visualAids[i] = v;
}
int8_t GLOBALS_GetClubAccuracyVal(int32_t i) { return i >= 0 && i < 4 ? gg.options.clubAccuracy[i] : 0; }
void GLOBALS_SetClubAccuracyVal(int32_t i, int8_t v) {
    if (i >= 0 && i < 4) gg.options.clubAccuracy[i] = v;
}
int8_t GLOBALS_GetSwingAidVal() { return gg.options.visualAids[1]; }

const float* GLOBALS_GetSwingAidColor(int32_t i) {
    if (i < 0 || i > 1) return nullptr;
    switch (GLOBALS_GetSwingAidVal()) {
    case 0: return default_colors[i];
    case 1: return level1_colors[i];
    default: return nullptr;  // level 2 draws no swing aid; other levels are not defined
    }
}

SWING_STYLE_e GLOBALS_GetGlobalSwingStyle() { return gg.options.swingStyle; }
void GLOBALS_SetGlobalSwingStyle(SWING_STYLE_e style) { gg.options.swingStyle = style; }
PUTT_STYLE_e GLOBALS_GetGlobalPuttStyle() { return gg.options.puttStyle; }
void GLOBALS_SetGlobalPuttStyle(PUTT_STYLE_e style) { gg.options.puttStyle = style; }
SWING_STYLE_e GLOBALS_GetSwingStyleOfPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4 ? gg.options.playerSwingStyle[p] : 0;
}
void GLOBALS_SetSwingStyleOfPlayer(SWING_STYLE_e style, PlayerNumber_t p) {
    if (p >= 0 && p < 4) gg.options.playerSwingStyle[p] = style;
}
PUTT_STYLE_e GLOBALS_GetPuttStyleOfPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4 ? gg.options.playerPuttStyle[p] : 0;
}
void GLOBALS_SetPuttStyleOfPlayer(PUTT_STYLE_e style, PlayerNumber_t p) {
    if (p >= 0 && p < 4) gg.options.playerPuttStyle[p] = style;
}

float GLOBALS_GetFramesPerSec() { return gg.framesPerSec; }
float GLOBALS_GetSecondsPerFrame() { return gg.secondsPerFrame; }
void GLOBALS_SetExpertMode(uint8_t on) { gg.expertMode = on; }
uint8_t GLOBALS_IsExpertMode(PlayerNumber_t /*p*/) { return gg.expertMode; }

// The flag set is one 32-bit word: bit n is bit (n mod 32) of word n / 32, so only bits 0-31 exist.
bool GLOBALS_GetOptionFlag(OptionFlags bit) {
    if (bit < 0 || bit >= 32) return false;
    return (gg.options.optionFlags >> bit) & 1u;
}
void GLOBALS_SetOptionFlag(OptionFlags bit, uint8_t on) {
    if (bit < 0 || bit >= 32) return;
    if (on)
        gg.options.optionFlags |= 1u << bit;
    else
        gg.options.optionFlags &= ~(1u << bit);
}

int32_t GLOBALS_GetSeason() { return gg.options.season; }

void GLOBALS_GetTimeOfDay(int8_t* hour, int8_t* minute) {
    // The game is always lit at noon; the stored time of day is not read here.
    *hour = 12;
    *minute = 0;
}

void GLOBALS_setPlayers(Golfer_t golfer, PlayerNumber_t p) {
    if (p >= 0 && p < 4) gg.golfer[p] = golfer;
}
int32_t GLOBALS_getNumberOfPlayers() { return gg.numberOfPlayers; }
void GLOBALS_setNumberOfPlayers(int32_t n) { gg.numberOfPlayers = n; }

int32_t GLOBALS_GetHoleBinCourse() {
    if (!gg.holeFileName) return 0;
    // The hole-file markers of the course list, in order.
    for (const CourseListEntry& m : gCourseList) {
        if (std::strstr(gg.holeFileName, m.marker)) return CourseTable::getCourseIndex(m.code);
    }
    return 0;
}

void GLOBALS_SetVibration(GAME_OPTIONS_t* /*options*/, uint8_t on) {
    GLOBALS_SetOptionFlag(OPTION_VIBRATION, on);
    PassVibrationToChannels();
}

// ---- start-up and per-game operations --------------------------------------------------------------------

void GLOBALS_OpenONCE() {
    const bool keep = (gg.gameFlags & kGameFlagKeepAcrossStartup) != 0;
    gg.gameFlags = 0;
    gg.mode = 0;
    gg.demo = 0;
    gg.resetRequest = 0;
    std::memset(gg.stateBytes, 0, sizeof gg.stateBytes);
    gg.pauseWord = 0;
    gg.hideDistance = 0;
    gg.frameTime = 0.0f;
    gg.idleAccumulator = 0.0f;
    gg.sixteenthFrames[0] = gg.sixteenthFrames[1] = 0;
    gg.roundWord = 0;
    gg.tournamentBytes[0] = gg.tournamentBytes[1] = 0;
    gg.timeOfDayHour = gg.timeOfDayMinute = 0;
    gg.effectWord = 0;
    gg.modeAfterClubHouse = 9;
    if (keep) gg.gameFlags |= kGameFlagKeepAcrossStartup;

    GLOBALS_SetDefaultOptions(&gg.options);

    gg.shotSeed = static_cast<int32_t>(Misc_RandFunc(RANDOM_GAME));
    Misc_SetSeedFunc(RANDOM_GAME, gg.shotSeed);

    gg.numberOfPlayers = 1;
    gg.pin = -1;
    gg.strokeLimitRule = 1;
    for (int p = 0; p < 4; ++p) {
        gg.controller[p] = kPlayerCtrlComputer;
        gg.golfer[p] = 0;
        gg.teeColour[p] = 2;
        gg.clubBag[p] = kDefaultClubBag;
        CharacterStyle_t& cs = gg.characterStyle[p];
        cs.textureState = cs.styleByte = cs.createdGolfer = 0;
        for (HashString& name : cs.equipment) name.Clear();
    }
    gg.expertMode = 0;

    gg.sunPosition[0] = 0.0f;
    gg.sunPosition[1] = 150.0f;
    gg.sunPosition[2] = -400.0f;
    gg.sunPosition[3] = 1.0f;
    gg.framesPerSec = 50.0f;
    gg.secondsPerFrame = 0.02f;
    gg.halfFrame = 0.01f;
    gg.per1200FrameRate = 24.0f;
    std::memset(gg.threeBytes, 0, sizeof gg.threeBytes);
    std::memset(gg.options.quickPlay, 0, sizeof gg.options.quickPlay);
    StoreBig<int32_t>(gg.options.quickPlay + kQuickPlayHoleSelection, 1);
    gg.options.quickPlay[kQuickPlayNumPlayers] = 1;
    gg.startupByte = 1;

    HOMEBUTTON_HomeButtonInitOnce();
    gg.frenchConsole = ConsoleLanguageIsFrench();
    MC_InitSaveBanner();
}

void GLOBALS_SetDefaultOptions(GAME_OPTIONS_t* o) {
    o->sfxVolume = 4;
    o->musicVolume = 4;
    o->otherVolume = 5;
    o->commentaryVolume = Locale_GetLanguage() == 1 ? 0 : 5;
    o->commentaryTalk = 0;

    SetFlag(o, 0, 1);
    SetFlag(o, 4, 1);
    SetFlag(o, 5, 1);
    SetFlag(o, OPTION_BLING, 1);
    SetFlag(o, OPTION_TAPINS, 0);
    SetFlag(o, OPTION_FLYBYS, 0);
    SetFlag(o, OPTION_AUTO_SAVE, 0);

    gg.widescreen = SCGetAspectRatio() == SC_ASPECT_RATIO_16x9 ? 1 : 0;
    ZIF::gZifScreenMode = gg.widescreen ? 2 : 0;
    ZIF_SetupScaleXform();

    SetFlag(o, OPTION_SPEED_GOLF, 0);
    o->weather = 2;
    o->cleared0c = 0;
    o->greenSpeed = gDiffEnviroDefaults[0][1] / 100.0f;
    o->greenHardness = gDiffEnviroDefaults[1][1] / 100.0f;
    o->fairwaySpeed = gDiffEnviroDefaults[2][1] / 100.0f;
    o->roughLength = gDiffEnviroDefaults[3][1] / 100.0f;
    float wind = gDiffEnviroDefaults[4][1] / 100.0f;
    o->windStrength = wind < 0.0f ? 0.0f : wind > 1.0f ? 1.0f : wind;

    o->swingStyle = 1;
    o->puttStyle = 1;
    for (int p = 0; p < 4; ++p) {
        o->playerSwingStyle[p] = 1;
        o->playerPuttStyle[p] = 1;
    }
    o->shotClockSeconds = 30;

    SetFlag(o, OPTION_CUSTOM_COURSE, 0);
    SetFlag(o, 8, 0);
    for (int bit : {7, 9, 10, 11, 12, 19, 20, 21, 27, 28, 29}) SetFlag(o, bit, 1);

    o->specialCameraMask = 0;
    o->cleared98 = 0;
    for (int t = 0; t < kNumSoundtrackTracks; ++t) {
        o->soundtrack[0][t] = 1;
        o->soundtrack[1][t] = 0;
        o->soundtrack[2][t] = 1;
    }
    o->soundtrackContextOn[0] = 1;
    o->soundtrackContextOn[1] = 0;
    o->soundtrackContextOn[2] = 1;

    SetFlag(o, OPTION_GREEN_GRID, 1);
    SetFlag(o, OPTION_VIBRATION, 1);
    for (int32_t ch = 0; ch < 4; ++ch) Input_vSetVibrationStatus(ch, (o->optionFlags >> OPTION_VIBRATION) & 1u);

    Physics_SetGreenSpeedPercent(o->greenSpeed);
    Physics_SetGreenHardnessPercent(o->greenHardness);
    Physics_SetRoughLengthPercent(o->roughLength);
    Physics_SetFairwaySpeedPercent(o->fairwaySpeed);

    o->metric = 1;
    for (int i = 0; i < 3; ++i) o->aiTuning[i] = static_cast<int8_t>(gDiffAIDefaults[i][1]);
    for (int i = 0; i < kNumVisualAids; ++i) o->visualAids[i] = 0;
    for (int i = 0; i < 4; ++i) o->clubAccuracy[i] = static_cast<int8_t>(gDiffSwingDefaults[i][1]);
    for (int i = 0; i < 4; ++i) o->masterSliders[i] = 1;
}

void GLOBALS_Init() {
    TI_vResetCounter(0);
    TI_vStartCounter(0);
}

void GLOBALS_InitTimeOfDayAndSeason() {
    const bool clubHouse = InClubHouse();
    if (clubHouse) gg.options.weather = 0;

    const int32_t courseIndex = GameMgr()->GetGameData()->currentCourse;
    const CourseTableRecord_t* course =
        gCourseTable && courseIndex >= 0 && courseIndex < gNumTableRows ? &gCourseTable[courseIndex] : nullptr;

    if (gg.gameFlags & kGameFlagKeepSeason) {
        gg.gameFlags &= ~kGameFlagKeepSeason;
    } else if (clubHouse) {
        gg.options.season = 2;
    } else if (course) {
        gg.options.season = course->season;
    } else {
        Diag_Printf("globals: current course %d is not in the course table; season kept", courseIndex);
    }

    if (gg.gameFlags & kGameFlagKeepTimeOfDay) {
        gg.gameFlags &= ~kGameFlagKeepTimeOfDay;
    } else if (clubHouse) {
        gg.timeOfDayHour = 12;
        gg.timeOfDayMinute = 0;
    } else {
        if (course && course->id == FourCC("ZOZI"))
            gg.timeOfDayHour = 14;
        else if (course)
            gg.timeOfDayHour = static_cast<int8_t>(course->hour);
        gg.timeOfDayMinute = 0;
    }
}

void GLOBALS_SetCharacterStyle() {
    const int32_t players = gg.numberOfPlayers < 4 ? gg.numberOfPlayers : 4;
    for (int32_t p = 0; p < players; ++p) {
        const Golfer_t golfer = gg.golfer[p];
        CharacterStyle_t& cs = gg.characterStyle[p];
        const GolferData_t* stats = golfer >= 0 && golfer < kNumGolfers ? GolferStats::GetGolferStats(golfer) : nullptr;
        // The rating is compared as a signed value.
        const int8_t rating = stats ? static_cast<int8_t>(stats->rating) : 0;

        cs.styleByte = 0;
        for (HashString& name : cs.equipment) name.Clear();
        cs.ballKind = stats ? stats->ball : 0;
        std::memset(cs.ballStripeColours, 0xFF, sizeof cs.ballStripeColours);

        if (golfer >= 61) {
            // A created golfer whose player number no slot carries keeps the cleared style.
            UserInfo* user = GetUserInfo(static_cast<uint8_t>(golfer - 61));
            if (!user) continue;
            for (int i = 0; i < 6; ++i) cs.equipment[i].Set(user->mEquipmentNames[i]);
            cs.createdGolfer = user->mGolferDataExtra[2];
            cs.equipmentLevel = user->mBallStyle;
            cs.ballKind = static_cast<uint8_t>(user->mBallIndex);
            FE_CrAP_GetBallStripColor(user->mBallIndex, user->mBallStripeColours);
            std::memcpy(cs.ballStripeColours, user->mBallStripeColours, sizeof cs.ballStripeColours);
        } else if (golfer == 0 || golfer == 1) {
            // Golfers 0 and 1 use the third name of the driver-model table.
            cs.equipment[0].Set(gDriverModelNames[2], -1);
            cs.createdGolfer = 0;
            cs.equipmentLevel = 0;
        } else if (FE_bIsLicensedGolfer(golfer)) {
            cs.createdGolfer = 0;
            cs.equipmentLevel = 0;
        } else {
            cs.createdGolfer = 0;
            cs.equipmentLevel = rating >= 100 ? 3 : rating >= 75 ? 2 : rating >= 50 ? 1 : 0;
        }
    }
}

void GLOBALS_PrepareShutdown() {
    if (gg.mode == GAMEMODE_FERUN) {
        Gaud_StopMusic(0);
    } else if (gg.mode != GAMEMODE_RESET) {
        Gaud_SetMusicLevel(0.0f);
        Gaud_SetSfxLevel(0.0f);
        Gaud_SetCommentLevel(0.0f);
        Input_vStopAllVibration();
        for (int32_t ch = 0; ch < 4; ++ch) Input_vSetVibrationStatus(ch, 0);
    }
    gg.mode = GAMEMODE_QUIT;
}

void GLOBALS_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kRecordsChunkId, &RECORDS_LoadFromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kBannerChunkId, &SAVE_BANNER_ICON_LoadFromStream, nullptr);
}

void GLOBALS_UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kRecordsChunkId);
    Stream_UnregisterLoadChunkCallback(kBannerChunkId);
}

void RECORDS_LoadFromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t n = chunk->dataSize < kRecordsSize ? chunk->dataSize : kRecordsSize;
    std::memcpy(gg.records, chunk->data.get(), n);
    gGolfAllocator.Free(chunk, 0);
}

void SAVE_BANNER_ICON_LoadFromStream(TStreamData* chunk) {
    if (!chunk) return;
    const uint32_t sub = chunk->subId;
    if (sub <= 7) {
        if (chunk->dataSize < kSaveIconSize)
            Diag_Printf("bnnr icon %u refused: %u bytes, an icon image has %u", sub, chunk->dataSize, kSaveIconSize);
        else
            MC_Load_SaveIcon(static_cast<int32_t>(sub), 0, chunk->data.get());
    } else if (sub == 8) {
        if (chunk->dataSize < kSaveBannerSize)
            Diag_Printf("bnnr banner refused: %u bytes, the banner image has %u", chunk->dataSize, kSaveBannerSize);
        else
            MC_Load_SaveBanner(chunk->data.get());
    }
    gGolfAllocator.Free(chunk, 0);
}
