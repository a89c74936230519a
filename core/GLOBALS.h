// The global game record `gg` and its options.
//
// One statically allocated record for the whole run, read and written directly by every subsystem: the
// top-level game mode, frame timing, the saved options (GAME_OPTIONS_t) and high-score records, the
// per-player set-up of the current game and the random seed of the current shot. `gg` is an in-memory
// record; the options block goes to and from the settings file only through the serialiser below.
#pragma once

#include <cstdint>

#include "core/HashString.h"

struct TStreamData;

using Golfer_t = int32_t;
using PlayerNumber_t = int32_t;
using PlayerCtrl_t = int32_t;
using SWING_STYLE_e = int32_t;
using PUTT_STYLE_e = int32_t;

// Bits of the option flag set. Bits 0, 4, 5, 7, 9, 10, 12 and 19 belong to their owners elsewhere.
enum OptionFlags : int32_t {
    OPTION_TAPINS = 1,
    OPTION_FLYBYS = 2,
    OPTION_VIBRATION = 3,
    OPTION_CUSTOM_COURSE = 6,
    OPTION_AIMING_MARKER_INFO = 11,
    OPTION_GREEN_GRID = 18,
    OPTION_BIG_HIT_CAMERAS = 20,
    OPTION_TORREX_MOMENTS = 21,
    OPTION_OFFLINE_SHOT_CLOCK = 22,
    OPTION_AUTO_SAVE = 23,
    OPTION_BLING = 24,
    OPTION_SPEED_GOLF = 25,
    OPTION_SPECIALS = 26,
    OPTION_DROV_TICKER = 27,
    OPTION_DROV_RADIO = 28,
    OPTION_TAUNTS = 29,
};

// Top-level game modes that this record's operations test.
enum : int32_t {
    GAMEMODE_FERUN = 3,
    GAMEMODE_RESET = 12,
    GAMEMODE_QUIT = 13,
    GAMEMODE_CLUBHOUSE_FIRST = 14,
    GAMEMODE_CLUBHOUSE_LAST = 18,
};

constexpr uint32_t kGameFlagKeepAcrossStartup = 0x00200000;
constexpr uint32_t kGameFlagKeepSeason = 0x00800000;
constexpr uint32_t kGameFlagKeepTimeOfDay = 0x01000000;

constexpr uint32_t kDefaultClubBag = 0x02A7FC44;  // clubs 2, 6, 10-18, 21, 23 and 25
constexpr PlayerCtrl_t kPlayerCtrlComputer = 9;

constexpr int kNumVisualAids = 10;
constexpr int kNumSoundtrackContexts = 3;
constexpr int kNumSoundtrackTracks = 23;
constexpr uint32_t kQuickPlaySize = 80;

// The saved options. Named fields hold host values; the serialiser writes them big-endian at the offsets
// noted. The quick-play block belongs to the front end and the bytes between fields to no one yet: both
// are kept as the image's bytes, so a block loaded and saved again is unchanged.
struct GAME_OPTIONS_t {
    uint8_t sfxVolume;         // 0x00
    uint8_t musicVolume;       // 0x01
    uint8_t otherVolume;       // 0x02
    uint8_t commentaryVolume;  // 0x03
    int32_t weather;           // 0x04
    float windStrength;        // 0x08, 0.0-1.0
    int32_t cleared0c;         // 0x0c
    SWING_STYLE_e swingStyle;  // 0x10
    PUTT_STYLE_e puttStyle;    // 0x14
    SWING_STYLE_e playerSwingStyle[4];  // 0x18
    PUTT_STYLE_e playerPuttStyle[4];    // 0x28
    int32_t season;                     // 0x38
    uint8_t raw3c[1];
    uint8_t soundtrack[kNumSoundtrackContexts][kNumSoundtrackTracks];  // 0x3d
    uint8_t soundtrackContextOn[3];                                    // 0x82
    uint8_t raw85[3];
    int32_t shotClockSeconds;  // 0x88
    uint32_t specialCameraMask;  // 0x8c, bit n set: special camera kind n is not used
    uint8_t metric;            // 0x90
    uint8_t raw91[3];
    uint32_t optionFlags;      // 0x94, OptionFlags bits
    uint8_t cleared98;         // 0x98
    uint8_t raw99[3];
    uint8_t quickPlay[kQuickPlaySize];  // 0x9c, the front end's play-now settings, as their bytes
    uint8_t commentaryTalk;             // 0xec
    uint8_t rawED[3];
    float greenSpeed;     // 0xf0
    float greenHardness;  // 0xf4
    float fairwaySpeed;   // 0xf8
    float roughLength;    // 0xfc
    int8_t aiTuning[3];                   // 0x100: power, accuracy, recovery
    int8_t visualAids[kNumVisualAids];    // 0x103
    int8_t clubAccuracy[4];               // 0x10d
    int8_t masterSliders[4];              // 0x111: swing, visual aids, environment, AI; 4 = custom
    uint8_t raw115[0x138 - 0x115];
};

constexpr uint32_t kGameOptionsSize = 312;

// Where the play-now record keeps the two fields that start-up sets (offsets inside the quick-play
// block): the hole selection (s32, big-endian) and the number of players (s8).
constexpr uint32_t kQuickPlayHoleSelection = 0x14;
constexpr uint32_t kQuickPlayNumPlayers = 0x24;

// Writes the options as the 312-byte big-endian image of the settings file.
void GAME_OPTIONS_Serialise(const GAME_OPTIONS_t& options, uint8_t out[kGameOptionsSize]);
// Reads the options from such an image.
void GAME_OPTIONS_Deserialise(GAME_OPTIONS_t* options, const uint8_t in[kGameOptionsSize]);

// Per-player character style.
struct CharacterStyle_t {
    uint8_t textureState;
    uint8_t styleByte;
    uint8_t createdGolfer;
    HashString equipment[6];  // the first is the driver model
    uint8_t ballKind;
    uint8_t equipmentLevel;
    uint8_t ballStripeColours[4][3];  // 0xFF: not set
};

constexpr uint32_t kRecordsSize = 16900;

struct GLOBALS_t {
    uint32_t gameFlags;
    int32_t mode;
    uint8_t demo;
    int32_t resetRequest;
    int32_t modeAfterClubHouse;
    uint8_t stateBytes[4];
    int32_t pauseWord;
    float frameTime;
    float rawFrameTime;
    int32_t frameFlags;
    float idleAccumulator;
    int32_t sixteenthFrames[2];
    int32_t roundWord;
    float framesPerSec;
    float secondsPerFrame;
    float halfFrame;
    float per1200FrameRate;
    uint8_t expertMode;
    uint8_t replaying;         // a captured shot is being replayed
    uint8_t specialCourse[2];  // the two special-course bytes the replay moment records
    int32_t courseSetting;     // the course setting chosen with the time of day
    GAME_OPTIONS_t options;
    uint8_t records[kRecordsSize];  // the record book's bytes, as saved
    int32_t shotSeed;
    const char* holeFileName;
    int32_t holeFileSet;
    int8_t pin;
    int8_t timeOfDayHour;
    int8_t timeOfDayMinute;
    uint8_t strokeLimitRule;
    float sunPosition[4];
    uint8_t frenchConsole;
    uint8_t* logoBuffer;
    uint8_t tournamentBytes[2];
    int32_t effectWord;
    uint8_t threeBytes[3];
    int32_t startupWord;
    uint8_t startupByte;
    PlayerCtrl_t controller[4];
    int32_t wager[3];
    uint8_t widescreen;
    int32_t teeColour[4];
    Golfer_t golfer[4];
    int32_t handicap[3];
    uint32_t clubBag[4];
    CharacterStyle_t characterStyle[4];
    int32_t numberOfPlayers;
    int32_t ballFxSurfaceVariant;  // the ball effects' surface variant (1: dry course), tested by effect channels
    uint8_t ballTrailBlocked;      // set: a rolling ball leaves no sand trail
    uint8_t ballExtrasSuppressed;  // set: no ball markers and no ball shadows are drawn (nothing sets it)
    uint8_t bonusModifierSwitch;   // set: bonus amounts are paid without modifiers
    uint8_t awardSuppression;      // set: no end-of-hole awards
    uint8_t quickPlayVisited;      // set once the quick-play options have been shown
    uint8_t letterGained;          // set by the letters game when a golfer takes a letter; the post-shot HUD clears it
    uint8_t hideDistance;          // set while a ball-flight camera hides the distance read-out (kept in Simulate)
    uint8_t cameraFlagByte;        // 1 while the camera frames a relative shot state (no distance shown)
    // Per-player and round switches of the ball physics and the golfers.
    int32_t placementMode[4];  // 3: a ball is placed on the highest ground at its point
    uint8_t tauntWindBlocked;  // set: the wind taunt neither blows nor decays
    int32_t mainLoopStartFrame;  // the whole-frame clock when the current main loop began
    uint8_t languageIsOne;       // set by the initial fly-by: the current language is 1 (its text popups)
    uint8_t noFaceAnimation;     // set: no golfer's face clock, face states or face blender run
    uint8_t outfitNumber[4];     // the outfit a roster golfer 34 to 38 wears: entries 0, 1, 2, any other the fourth
    uint8_t gloveNumber[4];      // above 0: the glove texture state is "glove" followed by it
    uint32_t characterStyleWord[4];  // the style word of each player's golfer record, set by the front end
};

extern GLOBALS_t gg;

// Difficulty tables: one row per slider, one column per master-slider level 0-3.
extern const int16_t gDiffSwingDefaults[4][4];
extern const int16_t gDiffEnviroDefaults[5][4];
extern const int16_t gDiffAIDefaults[3][4];
extern const int16_t gDiffVisDefaults[kNumVisualAids][4];
// Swing-aid colours (four floats each) of swing-aid levels 0 and 1.
extern const float default_colors[2][4];
extern const float level1_colors[2][4];

float GLOBALS_GetWidescreenHeightRatio();
float GLOBALS_GetWidescreenWidthRatio();
float GLOBALS_GetInvWidescreenWidthRatio();
uint8_t GLOBALS_IsWidescreenEnabled();
void GLOBALS_SetWidescreen(uint8_t on);

int8_t GLOBALS_GetMasterSliderVal(int32_t i);
void GLOBALS_SetMasterSliderVal(int32_t i, int8_t v);
int8_t GLOBALS_GetAITuningVal(int32_t i);
void GLOBALS_SetAITuningVal(int32_t i, int8_t v);
int8_t GLOBALS_GetVisualAidVal(int32_t i);
void GLOBALS_SetVisualAidVal(int32_t i, int8_t v);
int8_t GLOBALS_GetClubAccuracyVal(int32_t i);
void GLOBALS_SetClubAccuracyVal(int32_t i, int8_t v);
int8_t GLOBALS_GetSwingAidVal();
// Colour i (0 or 1) of the current swing-aid level; null at levels other than 0 and 1.
const float* GLOBALS_GetSwingAidColor(int32_t i);

SWING_STYLE_e GLOBALS_GetGlobalSwingStyle();
void GLOBALS_SetGlobalSwingStyle(SWING_STYLE_e style);
PUTT_STYLE_e GLOBALS_GetGlobalPuttStyle();
void GLOBALS_SetGlobalPuttStyle(PUTT_STYLE_e style);
SWING_STYLE_e GLOBALS_GetSwingStyleOfPlayer(PlayerNumber_t p);
void GLOBALS_SetSwingStyleOfPlayer(SWING_STYLE_e style, PlayerNumber_t p);
PUTT_STYLE_e GLOBALS_GetPuttStyleOfPlayer(PlayerNumber_t p);
void GLOBALS_SetPuttStyleOfPlayer(PUTT_STYLE_e style, PlayerNumber_t p);

float GLOBALS_GetFramesPerSec();
float GLOBALS_GetSecondsPerFrame();
void GLOBALS_SetExpertMode(uint8_t on);
uint8_t GLOBALS_IsExpertMode(PlayerNumber_t p);
bool GLOBALS_GetOptionFlag(OptionFlags bit);
void GLOBALS_SetOptionFlag(OptionFlags bit, uint8_t on);
int32_t GLOBALS_GetSeason();
void GLOBALS_GetTimeOfDay(int8_t* hour, int8_t* minute);
void GLOBALS_setPlayers(Golfer_t golfer, PlayerNumber_t p);
int32_t GLOBALS_getNumberOfPlayers();
void GLOBALS_setNumberOfPlayers(int32_t n);
int32_t GLOBALS_GetHoleBinCourse();
void GLOBALS_SetVibration(GAME_OPTIONS_t* options, uint8_t on);

void GLOBALS_OpenONCE();
void GLOBALS_SetDefaultOptions(GAME_OPTIONS_t* options);
void GLOBALS_Init();
void GLOBALS_InitTimeOfDayAndSeason();
void GLOBALS_SetCharacterStyle();
void GLOBALS_PrepareShutdown();
void GLOBALS_RegisterStreamClients();
void GLOBALS_UnRegisterStreamClients();

// The stream clients: 'rcrd' fills the records block, 'bnnr' the save banner.
void RECORDS_LoadFromStream(TStreamData* chunk);
void SAVE_BANNER_ICON_LoadFromStream(TStreamData* chunk);
