// The record of one player of the game being played: who the player is, a private copy of its golfer's
// roster record, the shot record with the ball, the scores of every round hole, the golfer bonuses, the
// swing state, the views and the link to the in-game character. Four records live in the player
// manager; a game uses the first n (n = number of players).
//
// The PLR_* queries answer the short questions the game asks about a player (controller kind, club bag,
// hole finished, attribute values). The replay image Player_MC_t is written and read by an explicit
// big-endian serialiser at fixed offsets.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/GolferStats.h"
#include "game/PhysicsBall.h"
#include "shot/SwingData.h"

struct TCharacter;

using PlayerCtrl_t = int32_t;  // 0-7 local controller, 8 online, 9 computer
using ViewPlacement_t = int32_t;
using STAT_e = int32_t;
using STAT_TYPE_e = int32_t;  // 0 base, 1 bonus only, 2 base plus bonus

constexpr PlayerCtrl_t kCtrlOnline = 8;
constexpr PlayerCtrl_t kCtrlComputer = 9;
// Bit 0 of a player's shot flag word: the shot is under way.
constexpr uint32_t kShotFlagUnderWay = 1;

// The shot record (468 bytes). The named fields lie at the offsets of kCoreShotInfoTable; the unnamed
// bytes belong to the shot and swing code and are carried.
struct CoreShotInfo_t {
    float startPosition[4];   // 0x000
    float secondPosition[4];  // 0x010
    Club_t club;              // 0x020
    float swingSpeed;         // 0x024, the club head's top speed in the down swing, miles an hour
    float shotQuality;        // 0x028, fraction 0-1 (100 after InitDefaultShot)
    ShotType_t shotType;      // 0x02C
    float shotValue1;         // 0x030
    int32_t shotSetting;      // 0x034
    PlayerCtrl_t controller;  // 0x038
    int8_t displayAttr[12];   // 0x03C
    int8_t playingAttr[12];   // 0x048
    int8_t attrBonus[12];     // 0x054
    int8_t attrLevel[12];     // 0x060
    PhysicsBall_t ball;       // 0x06C
    float puttPreviewTime;    // 0x138
    float puttPreviewTotal;   // 0x13C
    uint8_t inPlay;           // 0x140
    uint8_t shotByte;         // 0x141
    uint8_t rememberedShotType;  // 0x142, the kind of shot the shot-type cycling last chose
    uint8_t unnamed143;
    uint32_t clubBag;              // 0x144
    uint8_t dropPending;           // 0x148
    uint8_t leftSwingStick;        // 0x149
    uint8_t rightSliceSwingStick;  // 0x14A
    uint8_t shotVariety;           // 0x14B, also the computer's driver-mishit limit
    // The swing model's fields of the shot (words 0x14C-0x18B, then bytes).
    int32_t putterClass;         // 0x14C, Putter_t 0-9
    float strength;              // 0x150, shot strength or power
    float ballInStance;          // 0x154, -1 back to 1 forward; also the shot's trajectory (negative low)
    float faceDirection[4];      // 0x158, unit vector, straight ahead (0, 0, 1, 0)
    float strokeDirection[4];    // 0x168
    float aimAngle;              // 0x178, radians
    float puttDistance;          // 0x17C, yards
    int32_t shotShape;           // 0x180
    int32_t mishitType;          // 0x184, PhysicsMishitType
    float stance;                // 0x188, the player's stance, -1.0 to 1.0
    uint8_t aiPlayed;            // 0x18C, the shot is played by the computer
    uint8_t aiStrength;          // 0x18D, the strength comes from the computer
    uint8_t aiDirection;         // 0x18E, the direction comes from the computer
    uint8_t mishitFlag;          // 0x18F
    uint8_t stickChoice;         // 0x190, the swing stick: 0 the first pair of the stick record
    // The computer golfer's and the aim's fields of the shot (the shot origin is startPosition, the
    // second target copy secondPosition).
    uint8_t trajectoryPreset;      // 0x191, 3 high, 4 low
    uint8_t perfect;               // 0x192
    uint8_t perfectViaConfidence;  // 0x193
    float target[4];               // 0x194, the aim target
    float distanceToTarget;        // 0x1A4, yards, horizontal from the shot origin
    float fullDistance;            // 0x1A8, the full-distance copy
    int8_t defaultClub[6];         // 0x1AC, the club remembered for each shot type
    uint8_t bling;                 // 0x1B2, the shot takes the planned perfect shot
    uint8_t onCup;                 // 0x1B3, the target lies on the cup or its bevel
    int32_t targetMaterial;        // 0x1B4, material index under the target, -1 none
    uint8_t aimingAtPin;           // 0x1B8
    uint8_t setupByte;             // 0x1B9
    uint8_t driverMishitCount;     // 0x1BA
    uint8_t ballHandling;          // 0x1BB, asks for the ball-handling pre-shot animation
    uint8_t shotModelFlag;         // 0x1BC, handed to the physics with the mishit type
    uint8_t postShotByte;          // 0x1BD
    uint8_t initialShotType;       // 0x1BE
    uint8_t putterLock;            // 0x1BF
    float displayedTarget[4];      // 0x1C0
    uint8_t unnamed1D0[4];         // to 0x1D4
};
static_assert(sizeof(CoreShotInfo_t) == 468);
static_assert(offsetof(CoreShotInfo_t, ball) == 0x6C);
static_assert(offsetof(CoreShotInfo_t, clubBag) == 0x144);
static_assert(offsetof(CoreShotInfo_t, mishitType) == 0x184);
static_assert(offsetof(CoreShotInfo_t, target) == 0x194);
static_assert(offsetof(CoreShotInfo_t, targetMaterial) == 0x1B4);
static_assert(offsetof(CoreShotInfo_t, displayedTarget) == 0x1C0);

// The round's scores (616 bytes).
struct PlayerHoleData_t {
    int32_t strokes[18];         // 0x000
    int32_t points[18];          // 0x048, Stableford and one-ball scores
    int32_t gameScore;           // 0x090, the mode's running game score
    int32_t scoreAfterHole[18];  // 0x094, written by GameModeBase::EndHole
    int32_t counters[4][18];     // 0x0DC, putts and the game flow's further per-hole counters
    int32_t roundTotals[9];      // 0x1FC
    uint8_t holeFlags[4][18];    // 0x220
};
static_assert(sizeof(PlayerHoleData_t) == 616);

constexpr uint32_t kGolferBonusSize = 196;
constexpr uint32_t kSwingStateSize = 1816;
constexpr uint32_t kPuttAimSize = 392;
constexpr uint32_t kPlayerImageSize = 4344;

// The replay image of a player record, big-endian, 4,344 bytes.
struct Player_MC_t {
    uint8_t bytes[kPlayerImageSize];
};

// The skill-zone games' fields of a player. Only the skill-zone games write them; their scorecard and HUD
// read them. Live fields only: the replay image does not carry them.
struct GamePlayerSkillZone {
    int32_t m_SZShotCount;  // balls left (target, target to target) or balls used (the others)
    int32_t m_SZCounterA, m_SZCounterB, m_SZCounterC, m_SZCounterD;
    int32_t m_SZRingsHit;
    int32_t m_SZMoney;  // money won on the hole, never below 0
    int32_t m_SZBestDrive;
    int32_t m_SZBullsEyes;
    int32_t m_SZTargetHits[40];  // hits per cup index
    int8_t m_SZTargetIndex;      // the cup the player aims at
    int32_t m_SZLetters;
    int32_t m_SZBestStreak, m_SZStreak;
    int32_t m_SZCounterE;
    int32_t m_SZShotsSinceBonus;
    uint8_t m_SZSequenceIndex;
    uint8_t m_SZTimeWarned;
    uint8_t m_SZAllTargetsShown;
    int32_t m_SZBallMultiplier;  // 1, 2, 3 or 5
    int32_t m_SZShotFlagA, m_SZShotFlagB;
    int32_t m_SZShotRings[20];
    int32_t m_SZAwardsCount[18];  // by round-hole index; never cleared by the modes
    uint8_t m_SZSavedShotClock;   // the offline shot-clock option when the hole started
    int32_t m_SZClock[18];        // the timed game's clock per round hole, in sixtieths of a second
};

class GamePlayer {
public:
    void CreatePlayer(PlayerNumber_t player, Golfer_t golfer, PlayerCtrl_t ctrl, uint32_t clubs,
                      uint8_t leftSwingStick, uint8_t rightSliceSwingStick, ViewPlacement_t placement);
    void InitDefaultShot();
    const uint8_t* GetGolferBonus() const;
    void ReducePuttingPreviewTimer(float amount);
    void GetTeePosition(float* out) const { Copy4(out, teePosition); }
    void SetTeePosition(const float* in) { Copy4(teePosition, in); }
    void GetPreShotBallPosition(float* out) const { Copy4(out, preShotBallPosition); }
    void SetPreShotBallPosition(const float* in) { Copy4(preShotBallPosition, in); }
    void GetBallRotation(float* out) const { Copy4(out, ballRotation); }
    void SetBallRotation(const float* in) { Copy4(ballRotation, in); }
    void GetBPTargetPosition(float* out) const { Copy4(out, bpTarget); }
    uint8_t GetAllPlayersOnGreen() const;
    void SetAllPlayersOnGreen(uint8_t on);
    uint8_t GetIsLeftHanded() const;
    // Clears the per-hole records of the 18 holes and the per-round totals.
    void ClearHoleData();

    void CopyToMemoryCardData(Player_MC_t* image) const;
    // Restores exactly what CopyToMemoryCardData wrote, keeping the live character and ball terrain.
    // False (with a diagnostic, the record untouched) for an image with a player outside 0-3, a view
    // outside 0-2 or a controller outside 0-9.
    bool CopyFromMemoryCardData(const Player_MC_t* image);

    PlayerNumber_t playerNumber;
    GolferData_t golfer;
    CoreShotInfo_t shot;
    PlayerHoleData_t hole;
    uint8_t defaultBonus[kGolferBonusSize];
    uint8_t bonuses[3][kGolferBonusSize];
    float preShotBallPosition[4];
    SW_sSwingData swing;  // its image fills the 1,816-byte swing block
    uint8_t presentationByte;
    int32_t viewIndex;
    int32_t cameraViewIndex;
    float teePosition[4];
    float shotValues[2];
    float spareWord;
    float shotValue;
    float bpTarget[4];
    float analog[3];
    float shotValues2[2];
    float ballRotation[4];
    PhysicsBall_t predictedBall;
    TCharacter* character;
    float characterValues[2];
    int32_t characterWord;
    uint8_t flagBytes[8];
    uint8_t puttAim[kPuttAimSize];
    uint8_t viewValues[8];
    int32_t replayWord;
    float replayValue;
    uint32_t presentationFlags;  // bit 3 stops CutawayMgr::CancelBallFlight
    uint8_t newPlayer;
    uint8_t createdThisGame;
    uint32_t profileId;
    GamePlayerSkillZone skillZone;
    // What the pointer cursor and the heads-up display read about the swing and the shot set-up. Live
    // fields only: the replay image does not carry them.
    int32_t swingPhase;         // the swing sub-state as the swing last ran it: 0 at rest, 1 back swing, ...
    uint32_t displayHoldFlags;  // bits 1 and 2 both set: the display stays hidden after a swing
    int32_t aimTargetWord;      // not 0: the aim-target cursors may show
    int32_t inShotSetupWord;    // 0: the golfer states of the shot set-up count as set-up
    int32_t markerOffWord;      // not 0: the aim marker and its target panel are not drawn
    // The round's statistics that the shot and hole recording writes and the round analysis reads. Live
    // fields only: the replay image does not carry them; ClearHoleData clears them with the scores.
    int32_t roundLongestDrive;       // yards
    int32_t roundLongestPutt;        // feet
    uint8_t holeFairwayHit[18];      // per round hole: the tee shot of a par 4 or 5 found the fairway or green
    uint8_t holeGreenInReg[18];      // per round hole: the green was reached in regulation
    uint8_t holeRecorded[18];        // per round hole: the hole's result is recorded (the player finished it)
    int32_t holedPuttLength[18];     // per round hole: the length of the holed putt, feet
    float firstStrokeDistance;       // yards, of the current hole's first stroke
    uint8_t lastStrokeLongDrive;     // the last stroke was a tee shot of 300 yards or more that stopped on the fairway
    uint8_t lastStrokeAheadOfReg;    // the last stroke reached the green ahead of regulation
    uint32_t bonusFlagWord;          // 1: a par 4 or 5 tee shot reached the green; 2: a ball landed in water
    // The ball the golfer tosses out of the cup (its flags and motion state are the toss's flag and
    // state words); the character update flies it and the shot record's ball follows. Live only.
    PhysicsBall_t tossBall;
    // The computer golfer's record of the player. Live only: a granted perfect shot (not a putt) marks
    // blingHappened; the last shot's direction and distance errors are cleared before each new error.
    uint8_t blingHappened;
    float screwItUpErrors[2];
    // The ball physics', the placement's and the aim's per-player state. Live fields only: the replay
    // image does not carry them (the replay moment keeps the taunt wind of the flight itself).
    float tauntWind[2];             // the taunt wind (tx, tz) this player blows at other golfers' balls
    int32_t tauntShakeCounter;      // set to 5 when this golfer is shaken by a taunt
    uint8_t tauntShakeFlag;         // set when a shake taunt starts on a golfer whose counter was 0
    uint32_t optionWord;            // bit 3: the cup magnet also acts within 10.67 yards of the cup
    uint8_t randomBouncesOff;       // the shot record's switch: no random bounce or foliage draw for the ball
    uint8_t validDrop;              // the shot record's valid-drop bit: the placement target may be dropped on
    float placeSideMomentum, placeForwardMomentum, placeTurnMomentum, placeHeading;
    float aimTurnMomentum, aimForwardMomentum;
    // The golfer states' per-player fields. Live only.
    uint8_t stickOption;        // the stick-switch screen's choice: the second stick's x is mirrored
    uint8_t practiceFlags;      // bit 0 practice, bit 1 practice putt, bit 2 practice exit asked
    uint8_t swingInitialised;   // the swing was initialised for this shot (cleared by Swing's Exit and replays)
    // 1: the shot is under way (set as the flight starts, cleared as it ends); 8: tap-in; 0x80 and 0x100 set
    // when a shot is simulated.
    uint32_t shotFlagWord;
    PhysicsBall_t savedPreShotBall;  // the ball as the pre-shot states saved it

private:
    static void Copy4(float* d, const float* s) {
        for (int i = 0; i < 4; ++i) d[i] = s[i];
    }
};

// Offsets of the image's parts.
enum : uint32_t {
    kImgPlayerNumber = 0x0000,
    kImgGolfer = 0x0008,
    kImgShot = 0x01F8,
    kImgHole = 0x03CC,
    kImgDefaultBonus = 0x0634,
    kImgPreShotBall = 0x06F8,
    kImgSwingState = 0x0708,
    kImgPresentationByte = 0x0E20,
    kImgViews = 0x0E24,
    kImgTee = 0x0E2C,
    kImgShotValue = 0x0E44,
    kImgAnalog = 0x0E58,
    kImgPredictedBall = 0x0E7C,
    kImgCharacterLink = 0x0F48,
    kImgCharacterValues = 0x0F4C,
    kImgCharacterWord = 0x0F54,
    kImgFlagBytes = 0x0F58,
    kImgPuttAim = 0x0F60,
    kImgViewValues = 0x10E8,
    kImgReplayWord = 0x10F0,
    kImgReplayValue = 0x10F4,
};

// Writes a ball record big-endian into 204 bytes (pointer words as zero) and reads one back (pointer
// words left to the caller).
void PhysicsBall_ToImage(const PhysicsBall_t& ball, uint8_t* out);
void PhysicsBall_FromImage(const uint8_t* in, PhysicsBall_t* ball);

GamePlayer* GetGamePlayer(PlayerNumber_t player);
CoreShotInfo_t* GetGamePlayerCoreShotInfo(PlayerNumber_t player);
// The player of the game whose shot record this is, or 4.
PlayerNumber_t GetGamePlayerFromCoreShotInfo(const CoreShotInfo_t* shot);
int32_t GetGamePlayerCount();

bool PLR_IsHumanController(PlayerCtrl_t ctrl);
bool PLR_IsLocalHumanController(PlayerCtrl_t ctrl);
bool PLR_IsAIController(PlayerCtrl_t ctrl);
bool PLR_IsAIPlayer(const CoreShotInfo_t* shot);
bool PLR_IsHumanPlayer(PlayerNumber_t p);
bool PLR_IsLocalHumanPlayer(PlayerNumber_t p);
bool PLR_IsOnlinePlayer(PlayerNumber_t p);
bool PLR_IsAIPlayer(PlayerNumber_t p);
bool PLR_IsHumanTeam(PlayerNumber_t p);
bool PLR_IsUsingAnalogController(PlayerNumber_t p);
int32_t PLR_GetUniqueControllerCount();
bool PLR_FinishedHole(PlayerNumber_t p);
bool PLR_IsHiddenStat(STAT_e stat);
int32_t PLR_CountClubs(PlayerNumber_t p);
bool PLR_HasClub(PlayerNumber_t p, Club_t club);
bool PLR_AddClub(PlayerNumber_t p, Club_t club);
bool PLR_RemoveClub(PlayerNumber_t p, Club_t club);
int8_t PLR_GetStat(const CoreShotInfo_t* shot, STAT_e stat, STAT_TYPE_e type);
int8_t PLR_GetStat(PlayerNumber_t p, STAT_e stat, STAT_TYPE_e type);
// The icon clip name of sponsor 0-29 ("i_sponsor_..."); null for 6, 16 and any other number.
const char* GetSponsorIconName(int16_t sponsor);
