// The tour season's flat interface: free functions through which the front end, the calendar and the
// game flow reach the tour driver and player 0's season record. Each answers its default (0, null,
// false or nothing written) unless the tour driver is the current driver, except where noted.
#pragma once

#include <cstdint>

#include "career/CalDate.h"
#include "game/IGameData.h"

struct GM_VkaTour_EventSlot_t;
struct GM_Vka_StatCounts;

// True when the current driver answers to the tour's interface type.
bool GM_Currently_VkaTourMode();
int32_t GM_VkaTourMode_GetCurrentSeason();
// Advances the season; true in every case.
bool GM_VkaTourMode_AdvanceSeason();
void GM_VkaTourMode_SelectEvent(int32_t event);
// Writes the season's current round and answers its current event (0, round untouched).
int32_t GM_VkaTourMode_GetSelectedEvent(int32_t* round);
int32_t GM_VkaTour_GetCurrentEventID();
int32_t GM_VkaTour_GetUsersCurrentEventID(PlayerNumber_t player);
int32_t GM_VkaTourMode_GetNextEvent();
bool GM_VkaTourMode_GetEventByDate(CalDate date, int32_t* event, int32_t* day);
GM_VkaTour_EventSlot_t* GM_VkaTourMode_GetEventInfoByDate(CalDate date);
GM_VkaTour_EventSlot_t* GM_VkaTourMode_GetEventInfo(int32_t event);
int32_t GM_VkaTourMode_GetRounds(int32_t event);
// The game mode of the event's tournament, answered from the tour data under any driver.
int32_t GM_VkaTourMode_GetEventGameMode(int32_t event);
// The game mode of the tournament of player 0's current event, answered under any driver.
int32_t GM_VkaTourMode_GetCurrentGameMode();
const char* GM_VkaTourMode_GetEntryString(int32_t event);
// The result of the user's last round: filled when money is awarded, cleared before each round.
struct GM_VkaTour_WinInfo_t {
    uint8_t valid;
    int32_t finish;
    int32_t money;
};
GM_VkaTour_WinInfo_t* GM_VkaTourMode_GetWinInfo();
const char* GM_VkaTour_GetName(int32_t event);
CalDate GM_VkaTour_GetStartDate(int32_t event, int32_t season);
CalDate GM_VkaTour_GetEndDate(int32_t event, int32_t season);
int32_t GM_VkaTour_GetCourses(GM_VkaTour_EventSlot_t* event, GM_CourseType_t* out);
// The event's logo texture id; the event must exist.
int32_t GM_VkaTour_GetTextureID(int32_t event);
void GM_VkaTour_GetChamp(int32_t event, char* buffer, int32_t size);
int32_t GM_VkaTour_GetChampScore(int32_t event);
int32_t GM_VkaTour_GetUserScore(int32_t event);
int32_t GM_VkaTour_GetCurrentLeaderScore();
void GM_VkaTour_GetCurrentEventLeader(char* buffer, int32_t size);
void GM_VkaTour_GetUserFinishString(int32_t event, char* buffer, int32_t size);
void GM_VkaTour_GetPurseString(int32_t event, char* buffer, int32_t size);
void GM_VkaTour_GetWinnerEarningsString(int32_t event, char* buffer, int32_t size);
// The sponsorship table's values of a sponsor; 0 outside 0-24 (profiles hold ids up to 29).
int32_t GM_VkaTour_GetSponsorshipGameCompletion(int32_t sponsor);
uint32_t GM_VkaTour_GetSponsorshipStartCashBonus(int32_t sponsor);
int32_t GM_VkaTour_GetSponsorshipCashBonusPerRound(int32_t sponsor);
GM_Vka_StatCounts* GM_VkaTour_GetUserRoundStatCounts();
// The name of the golfer at a bracket position of an event (no driver test; the event must exist).
const char* GM_VkaTour_GetGolferNameFromTierPosition(int32_t event, int32_t position);
