// The tour field: the simulated golfers' rounds of a tour event (the draw of the field, target scores,
// hole scores, the season counters of every hole, the cut, the field moving beside a live round), the
// leaderboard of the current tournament, the 33 season statistics with their rankings and texts, and the
// golfers' display names.
//
// Golfer ids: 0-173 the simulated tour golfers, 174 the user, 175-177 guests one to three, 511 an unused
// entrant slot. In a field the user is entrant 0 and the guests entrants 1 to 3.
//
// Working state lives in one block allocated for the whole run (gVKA_Simulation); everything that
// outlives the run (the field, the round scores, the season counters) lives in the season record.
#pragma once

#include <cstddef>
#include <cstdint>

#include "game/GolferStats.h"
#include "platform/base/Endian.h"

class SeasonInfo;

constexpr int32_t kVkaNumTourGolfers = 174;
constexpr int32_t kVkaGolferUser = 174;
constexpr int32_t kVkaNumGolferIds = 178;
constexpr int32_t kVkaUnusedGolfer = 511;
constexpr int32_t kVkaMaxEntrants = 178;
constexpr int32_t kVkaNumStats = 33;

// One entrant of the current tournament (16 bytes, big-endian as stored in the profile). The packed word
// is reached only through the accessors.
struct VkaTourSim_Entrant_MC_t {
    bes16 currentHole;  // 0: 1-based; written when a mid-round save is captured
    bes16 targetScore;  // 2
    be32 packed;        // 4: golfer id (bits 31-23), cut (bit 22), round one (15-8) and two (7-0) scores
    uint8_t round3;     // 8
    uint8_t round4;     // 9
    uint8_t unused10[2];
    be32 winnings;      // 12

    // The golfer id, sign-extended from its 9 bits.
    int32_t GetGolferID() const;
    void SetGolferID(int32_t golfer);
    bool IsCut() const { return (packed.get() >> 22) & 1u; }
    void SetCut(bool cut);
    // The strokes of round 0-3; 0 for any other round.
    uint8_t GetRoundScore(int32_t round) const;
    void SetRoundScore(int32_t round, uint8_t strokes);
};
static_assert(sizeof(VkaTourSim_Entrant_MC_t) == 16);

// The current tournament of a season (2,852 bytes).
struct VkaTourSim_CurrentTournament_t {
    bes16 entrantCount;
    bes16 winningEntrant;  // -1 until decided
    VkaTourSim_Entrant_MC_t entrants[kVkaMaxEntrants];
};
static_assert(sizeof(VkaTourSim_CurrentTournament_t) == 2852);

// One tour event's record in the season (56 bytes).
struct VKATourSeason_EventData {
    int8_t bracketGolfers[16];  // 0: Golfer_t by bracket position
    char champName[16];         // 16
    be16 bracketBits;           // 32: bit 15 drawn; bits 0-14 one result per match
    bes16 parTotal;             // 34
    bes16 entryBracket;         // 36
    uint8_t unused38[2];
    bes32 champScore;           // 40
    bes32 userScoreToPar;       // 44
    bes32 userFinish;           // 48
    bes32 resultState;          // 52: 0 not played, 1 missed the cut, 2 played
};
static_assert(sizeof(VKATourSeason_EventData) == 56);
static_assert(offsetof(VKATourSeason_EventData, champScore) == 40);

// The season counters of one golfer (96 bytes, big-endian).
struct GM_Vka_StatCounts {
    be16 events;             // 0
    be16 rounds;             // 2
    be16 longestDrive;       // 4
    be16 drivesMeasured;     // 6
    be32 driveDistanceTotal; // 8
    be16 longestPutt;        // 12
    be16 fairwaysHit;        // 14
    be16 fairwaysAttempted;  // 16
    be16 greensInRegulation; // 18
    be16 holesPlayed;        // 20
    be16 putts;              // 22
    be16 puttsOnGIR;         // 24
    be16 sandSaves;          // 26
    be16 sandAttempts;       // 28
    be16 roundCounterA;      // 30
    be16 roundCounterB;      // 32
    be16 scrambles;          // 34
    be16 bounceBacks;        // 36
    be16 holesOverPar;       // 38
    be16 roundCounterC;      // 40
    be16 eagles;             // 42
    be16 birdies;            // 44
    be16 par3Birdies;        // 46
    be16 par3Holes;          // 48
    be16 par4Birdies;        // 50
    be16 par4Holes;          // 52
    be16 par5Birdies;        // 54
    be16 par5Holes;          // 56
    be16 birdieConversions;  // 58
    be16 strokes;            // 60
    be16 par3Strokes;        // 62
    be16 par4Strokes;        // 64
    be16 par5Strokes;        // 66
    be32 seasonWinnings;     // 68
    be32 monthWinnings;      // 72
    be16 wins;               // 76
    uint8_t playerOfYearPoints;  // 78
    uint8_t pad79;
    bef32 pointsRacePoints;  // 80
    be16 spare;              // 84
    be16 consecutiveCuts;    // 86
    be32 careerWinnings;     // 88
    be16 careerWins;         // 92
    be16 holesInOne;         // 94
};
static_assert(sizeof(GM_Vka_StatCounts) == 96);
static_assert(offsetof(GM_Vka_StatCounts, seasonWinnings) == 68);
static_assert(offsetof(GM_Vka_StatCounts, pointsRacePoints) == 80);
static_assert(offsetof(GM_Vka_StatCounts, holesInOne) == 94);

// The tour ranking information of a season (44,328 bytes).
struct VkaTourRankingInfo_t {
    bes32 lead;
    bef32 points[kVkaNumGolferIds];
    uint8_t qualifier[kVkaNumGolferIds];
    bes16 entries[kVkaNumGolferIds][122];  // rank points of the last 122 events, tenths
    uint8_t pad[2];
};
static_assert(sizeof(VkaTourRankingInfo_t) == 44328);
static_assert(offsetof(VkaTourRankingInfo_t, entries) == 894);

enum GM_Vka_StatTypes_t : int32_t {
    kStat_DrivingDistance = 0, kStat_DrivingAccuracy, kStat_GIR, kStat_PuttsPerRound, kStat_PuttingAvg,
    kStat_SandSave, kStat_Scrambling, kStat_BounceBack, kStat_HolesPerEagle, kStat_BirdieAvg,
    kStat_Par3Birdie, kStat_Par4Birdie, kStat_Par5Birdie, kStat_BirdieConversion, kStat_ScoringAvg,
    kStat_ParBreakers, kStat_Par3ScoringAvg, kStat_Par4ScoringAvg, kStat_Par5ScoringAvg,
    kStat_LongestDrive, kStat_LongestPutt, kStat_TotalEagles, kStat_TotalBirdies, kStat_ConsecutiveCuts,
    kStat_SeasonMoney, kStat_CareerMoney, kStat_Rounds, kStat_PlayerOfYearPoints, kStat_PointsRacePoints,
    kStat_AllAround, kStat_TotalDriving, kStat_BallStriking, kStat_WorldRanking,
};

struct VkaTourSim_StatTable_t {
    struct Value {
        float value;
        char text[16];
    };
    int32_t golferByRow[kVkaNumGolferIds];  // rows 0-174 in ranking order
    int32_t rankByGolfer[kVkaNumGolferIds];
    Value values[kVkaNumGolferIds];
};

struct VkaTourSim_HoleCard_t {
    int32_t holesPlayed;
    int32_t holeScore[18];
    int32_t inPlayoff;
};

enum VkaTourSim_SimRound_Flags_t : uint32_t {
    kSimRound_FieldWithUser = 1,
    kSimRound_SimUserAndGuests = 2,
    kSimRound_TeeOffPrep = 4,
};

// The simulation block. A native record; its size is not fixed.
struct VkaTourSim_Block_t {
    int32_t mSortStat;
    int32_t mSortPlayer;
    int32_t mScoreSortPlayer;
    VkaTourSim_StatTable_t mStatTables[kVkaNumStats];
    uint8_t mStatsDirty;
    VkaTourSim_HoleCard_t mHoleCards[kVkaMaxEntrants];
    int32_t mScoreRow[kVkaMaxEntrants];
    int32_t mEntrantRank[kVkaMaxEntrants];
    uint8_t mRankingsDirty;
    int32_t mPlayoffHoleScore[4];
    uint8_t mUserQuit;
    int32_t mBestOpponentPlayoffScore;
    int32_t mLowScoreFloor[kVkaMaxEntrants];
    int32_t mGuestPlayerSlot[3];
};

extern VkaTourSim_Block_t* gVKA_Simulation;
extern uint32_t gVka_RandomSeedAtRoundInit;
// A round counts only its first four holes wherever a course par total is taken.
extern uint8_t gE3_use4HoleCard;
constexpr int32_t kNoLowScoreFloor = 2147483647;

// Typed views of a season record's tour sub-records; null without a record or for an index outside.
VkaTourSim_CurrentTournament_t* VkaTour_CurrentTournament(SeasonInfo* season);
VKATourSeason_EventData* VkaTour_EventData(SeasonInfo* season, int32_t event);
GM_Vka_StatCounts* VkaTour_StatCounts(SeasonInfo* season, int32_t golfer);
VkaTourRankingInfo_t* VkaTour_RankingInfo(SeasonInfo* season);

// ---- the field ----
void VKATourSimulation_OpenONCE();
void VKATourSimulation_CloseONCE();
void GM_VkaTourSim_SimRound(PlayerNumber_t player, VKATourSeason_EventData* eventData, int32_t round,
                            int16_t minField, int16_t maxField, int32_t cutRank, int32_t lowScore, uint32_t flags,
                            uint8_t fromSimulatedEvent);
int32_t GM_VkaTourSim_ComputeAILowScoreForRound(PlayerNumber_t player, int32_t tournament, int32_t round,
                                                int32_t defaultLowScore, uint8_t useDefault, uint32_t flags);
int32_t GM_VkaTourSim_PickAIForFirstPlace();
void GM_VkaTourSim_SelectEntrants(VkaTourSim_Entrant_MC_t* entrants, int16_t* countOut, int16_t minField,
                                  int16_t maxField, int32_t poolSize, uint32_t withUser);
void GM_VkaTourSim_EnterTopRankedLicensedGolfers(Golfer_t* out, int32_t count, uint8_t excludeUser);
void GM_VkaTourSim_EnterTopRankedFantasyGolfers(Golfer_t* out, int32_t count, uint8_t excludeUser);
void GM_VkaTourSim_DetermineTargetScores(PlayerNumber_t player, int32_t lowScore);
void GM_VkaTourSim_SimEntrantScoresOnHole(PlayerNumber_t player, int32_t round, int32_t entrant, int32_t hole);
void GM_VkaTourSim_SimAdjustEntrantScores(PlayerNumber_t player, int32_t entrant, int32_t round);
void GM_VkaTourSim_SimEntrantStatsOnHole(PlayerNumber_t player, int32_t round, int32_t entrant, int32_t hole);
void GM_VkaTourSim_AdvanceField(PlayerNumber_t player);
void GM_VkaTourSim_CutBadGolfers(PlayerNumber_t player, int32_t cutRank);
int32_t GM_VkaTourSim_GetCurrentHoleFromEntrantID(PlayerNumber_t player, int32_t entrant);
int32_t GM_VkaTourSim_GetNumEntrants(PlayerNumber_t player);
bool GM_VkaTourSim_IsEntrantUserOrGuest(PlayerNumber_t player, int32_t entrant);
int HistoricalScoreRankCompareIncreasing(const void* a, const void* b);
int IntCompareIncreasing(const void* a, const void* b);
// The course par of the round's holes (the first four with gE3_use4HoleCard).
int32_t VkaTourSim_RoundPar();

// ---- the leaderboard ----
int32_t GM_VkaTourSim_GetRoundScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, int32_t round);
int32_t GM_VkaTourSim_GetTotalScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, uint8_t syncFlag);
int32_t GM_VkaTourSim_GetRelativeScoreFromEntrantID(PlayerNumber_t player, int32_t entrant, uint8_t syncFlag);
int32_t GM_VkaTourSim_GetScoreRankFromEntrantID(PlayerNumber_t player, int32_t entrant);
int32_t GM_VkaTourSim_GetEntrantIDFromScoreRow(PlayerNumber_t player, int32_t row);
bool GM_VkaTourSim_IsEntrantTied(PlayerNumber_t player, int32_t entrant);
int32_t GM_VkaTourSim_GetGolferIDFromEntrantID(PlayerNumber_t player, int32_t entrant);
void CalcScoreRankings(PlayerNumber_t player);
void CalcScoreRankingsForCutEntrants(PlayerNumber_t player);
void CalcScoreRankingsIfDirty(PlayerNumber_t player);

// ---- season statistics ----
float GM_VkaTourSim_GetStatValueFromGolferID(PlayerNumber_t player, int32_t golfer, int32_t stat);
int32_t GM_VkaTourSim_GetStatRankFromGolferID(PlayerNumber_t player, int32_t golfer, int32_t stat);
int32_t GM_VkaTourSim_GetGolferIDFromStatRow(PlayerNumber_t player, int32_t stat, int32_t row);
// The text of a golfer's statistic as the tables hold it ("" outside).
const char* VkaTourSim_GetStatText(PlayerNumber_t player, int32_t golfer, int32_t stat);
bool GM_VkaTourSim_IsLeaderForStat(PlayerNumber_t player, int32_t golfer, int32_t stat);
int32_t GM_VkaTourSim_GetNRoundsFromGolferID(PlayerNumber_t player, int32_t golfer);
int32_t GM_VkaTourSim_GetNEventsFromGolferID(PlayerNumber_t player, int32_t golfer);
int32_t GM_VkaTourSim_GetStatView(int32_t stat);
void GM_VkaTourSim_GetStatValString(int32_t stat, float value, char* buffer, int32_t size);
void GM_VkaTourSim_SetStatsDirty(uint8_t dirty);
void GM_VkaTourSim_AddStatCounts(const GM_Vka_StatCounts* a, const GM_Vka_StatCounts* b, GM_Vka_StatCounts* sum);
void CalcAllStats(PlayerNumber_t player);
void CalcRankingsForStat(PlayerNumber_t player, int32_t stat);
void CalcAllStatsIfDirty(PlayerNumber_t player);
// A golfer's world-ranking average: the sum of its 122 entries / 10, divided by the entries above zero
// but at least 20.
float VkaTourSim_WorldRankingValue(SeasonInfo* season, int32_t golfer);
// The statistic comparators over two golfer ids (the statistic being sorted is mSortStat).
int StatRankIncreasing(const void* a, const void* b);
int StatRankDecreasing(const void* a, const void* b);
// The metric option: the saved options' metric byte.
uint8_t GM_vGetMetricOption();

using StatCalcFn = bool (*)(const GM_Vka_StatCounts* counts, float* value);
extern const StatCalcFn gFnCalcStat[29];
extern const int32_t gStatView[kVkaNumStats];
extern const int32_t gStatDecimalPrecision[kVkaNumStats];

// ---- names ----
const char* GM_VkaTourSim_GetNameFromGolferID(PlayerNumber_t player, int32_t golfer);
const char* GM_VkaTourSim_GetAliasedNameFromLicensedGolferID(PlayerNumber_t player, int32_t golfer);
Golfer_t GM_VkaTourSim_GetGolferEnumFromSimName(const char* name);
Golfer_t GM_VkaTourSim_GetFantasyGolferEnumFromSimName(const char* name);
int32_t GM_VkaTourSim_GetGolferIDFromGolferEnum(Golfer_t golfer);
// The surnames of the three name tables (for the tour data's sources and tests).
extern const char* const kVkaLicensedNames[23];
extern const char* const kVkaFantasyNames[28];
extern const char* const kVkaAliasPairs[22][2];

// ---- purses, ranking points and awards ----
struct MIDROUND_SAVE_t;
// The share of the purse of finishing places 1 to 70.
extern const float gTournamentPayoutRatios[70];
// The prize of 0-based place k (0-69) of a purse with its first prize; 0 outside and for a purse of 0.
int32_t GM_VkaTourSim_GetPlacePrize(int32_t purse, int32_t firstPrize, int32_t place);
void GM_VkaTourSim_DistributeWinnings(PlayerNumber_t player, int32_t purse, int32_t firstPrize);
void SplitWinnings(PlayerNumber_t player, int32_t pool, int32_t firstRow, int32_t rowCount);
int32_t GM_VkaTourSim_GetLeaderboardWinningsFromEntrantID(PlayerNumber_t player, int32_t entrant);
// A bracket golfer's finishing position: 1 the winner, else 5 - the last bracket round it reached (6 not
// in the bracket).
int32_t GM_VkaTourSim_GetBracketFinish(int32_t event, int32_t golfer);
void GM_VkaTourSim_UpdateRankPointsForAllEntrants(PlayerNumber_t player, int32_t slot);
float GM_VkaTourSim_GetNewRankPointToMakeAverage(int32_t golfer, int32_t slot, float average);
void GM_VkaTourSim_VKARankKorvoCheat(PlayerNumber_t player, int32_t slot);
void GM_VkaTourSim_CountConsecutiveNumberOneVKARank(PlayerNumber_t player);
void GM_VkaTourSim_SetVantuCupPoints(PlayerNumber_t player, int32_t golfer, float points);
float GM_VkaTourSim_GetVantuCupPoints(PlayerNumber_t player, int32_t golfer);
void GM_VkaTourSim_SetVantuCupQualifier(PlayerNumber_t player, int32_t golfer, uint8_t qualified);
// Whether award `flag` of player p may be given; when it may, the flag is set.
bool GM_VkaTourSim_AwardGuard(PlayerNumber_t player, uint8_t* flag);
void GM_VkaTourSim_CheckEndOfTournamentAward(PlayerNumber_t player, uint8_t userTookPart, uint8_t userWon);
void GM_VkaTourSim_SetCareerMajorWin(int32_t event);
void PlayVKAAwardVideo(int32_t movie, int32_t variants);
void GM_VkaTourSim_ClearSeason(SeasonInfo* season);
void GM_VkaTourSim_ClearAllSeasons(SeasonInfo* season);
void GM_VkaTourSim_CaptureDataForMidRoundSave(MIDROUND_SAVE_t* save, const GM_Vka_StatCounts* userRoundCounts,
                                              const GM_Vka_StatCounts* guestRoundCounts);
// Puts a saved round back over the round just simulated; refuses a saved hole outside 1-18.
void GM_VkaTourSim_UpdateFromMidRoundSave(const MIDROUND_SAVE_t* save);

// The user's season statistics (big-endian fields at these offsets of SeasonInfo::GetUserStats).
enum : int32_t {
    kUserStatEventsEntered = 0,
    kUserStatConsecutiveNumberOne = 2,
    kUserStatConsecutiveWins = 4,
    kUserStatRoundsAtOrUnderPar = 6,
    kUserStatCareerMajorWins = 8,
    kUserStatSeasonMajorWins = 10,
    kUserStatMajorFlags = 12,  // four bytes
    kUserStatLostNumberOne = 16,
};
// The previous season's record (SeasonInfo::GetPreviousUserStats): wins, money rank, a cleared word and
// the 64-bit set of events won (bit e for event e).
enum : int32_t { kPrevStatWins = 0, kPrevStatMoneyRank = 2, kPrevStatWord = 4, kPrevStatEventWins = 8 };
uint16_t VkaTour_UserStat(SeasonInfo* season, int32_t offset);
void VkaTour_SetUserStat(SeasonInfo* season, int32_t offset, uint16_t value);

// ---- playoffs, the winner and guests ----
void GM_VkaTourSim_InitPlayoff(PlayerNumber_t player);
void GM_VkaTourSim_UpdatePlayoffs(PlayerNumber_t player, int32_t playoffHole);
int32_t GM_VkaTourSim_GetBestOpponentPlayoffHoleScore(PlayerNumber_t player, int32_t playoffHole);
void GM_VkaTourSim_SimTournamentWinner(PlayerNumber_t player);
// The winning bracket position of a bracket word.
int32_t GM_VkaTourSim_GetBracketWinnerPosition(uint16_t bits);
void GM_VkaTourSim_ChangeGuests(const char* const* removedNames, int32_t removedCount, int32_t newCount,
                                uint8_t midEvent);
void GM_VkaTourSim_ResetGuests(PlayerNumber_t player);
int32_t GM_VkaTourSim_GetNumGuests(PlayerNumber_t player);
void GM_VkaTourSim_SetUserQuit(PlayerNumber_t player, int32_t quit);
bool GM_VkaTourSim_DidUserQuit(PlayerNumber_t player);
// The live score of a player of a tour round: its strokes so far on the current round hole, written into
// the hole card of its entrant (the user 0, the guests 1 to 3), which the round's total, the leaderboard
// and a mid-round save read. Not during a playoff, whose strokes are kept apart (the final round's card
// stays as it was played).
void GM_VkaTourSim_SetLiveScore(PlayerNumber_t player, int32_t strokes);
