// The flat interface between a round and the screens around it: the two ways out of a game, the
// end-of-game wrap-up queries, the record-book readers, the per-shot questions the HUD and the swing ask,
// the commentary reward hook, the tour's sponsorship award and the résumé counts. Nothing here keeps
// state: each function reads or changes the game, player and profile records.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
class UserInfo;

// ---- exits ----------------------------------------------------------------------------------------------
// Quits the running game (pause-menu quit, error popup, tutorial exit, the top-level mode switch).
void GM_vExitGame();
// Leaves a finished game (the end of a golfer's last turn, the end of the tutorial).
void GM_vEndOfGameExit();
// The round's streamed movies are released by name through this (tests record the names).
extern void (*gGameExitReleaseMovie)(const char* name);

// ---- wrap-up --------------------------------------------------------------------------------------------
// One money or set-up value of the player by wrap-up id; unlisted ids, a player outside 0-3 and (for the
// profile ids) a player without a bound profile answer 0.
int32_t GM_vGetWrapupData(int32_t player, int32_t id);
// Award kinds 0-12: the five award lists' counts and entries, the award count, the tour-card bytes.
int32_t GM_vGetWrapupAwardData(int32_t player, int32_t index, int32_t kind);
// Handicap kinds 0-8.
int32_t IG_vGetHandicapWrapupInfo(int32_t player, int32_t kind);
// Skill-zone kinds 0-27.
int32_t GM_vGetSkillzoneScore(int32_t player, int32_t kind);

// ---- the record book ------------------------------------------------------------------------------------
int32_t GM_vGetRecordScore(int32_t table, int32_t type, int32_t rank);
void GM_vGetRecordName(int32_t table, int32_t type, int32_t rank, char* buffer, int32_t size);

// ---- per-shot questions ---------------------------------------------------------------------------------
bool GM_vAllowConcede();
// True when the player's golfer state is one of the shot set-up's (4, 5, 6, 11 or 27) and its
// in-shot-set-up word is 0.
bool GM_vGetPlayerShotSetup(PlayerNumber_t player);
bool GM_vGetPlayerUIZoomedIn(PlayerNumber_t player);
PlayerNumber_t GM_vGetCurrentGolferIndex();

// ---- commentary ------------------------------------------------------------------------------------------
void IG_vPlayIngGameCommentaryRewardSound(int32_t kind, int32_t value);

// ---- career ------------------------------------------------------------------------------------------------
// The sponsors the tour career may award (the main menu's reward sponsorship draws from them too).
extern const int16_t FE_AllowedSponsors[25];
int32_t GM_vVKATour_DisplaySponsorshipsPopup(int* sponsor, int* startBonus, int* bonusPerRound);
void GM_GetNumVKAAwardsForResume(int32_t* count, int32_t* total);
void GM_vGetResumeInfo(UserInfo& profile, int32_t* eventAwards, int32_t* ownedItems, int32_t* realTimeAwards,
                       int32_t* sponsorships);
int32_t GM_vGetTotalPar5CourseAwards(UserInfo& profile);
