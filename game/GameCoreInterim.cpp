// INTERIM: see the header; each body is the least its caller needs.
#include "game/GameCoreInterim.h"

#include <cstring>

// Answers the pause, course-unlock and password queries from plain variables. Courses and golfers
// are bits in masks, and a course outside 0 to 31 counts as unlocked.
bool gInterimGamePaused = false;
bool GM_IsGamePaused() {
    return gInterimGamePaused;
}




uint32_t gInterimLockedCourses = 0;
bool UnlockInfo_IsCourseUnlocked(PlayerNumber_t, GM_CourseType_t course) {
    return course < 0 || course >= 32 || !(gInterimLockedCourses & (1u << course));
}
bool gInterimMasterUnlock = false;
uint32_t gInterimPasswordGolfers[3];
bool Password_MasterUnlock() {
    return gInterimMasterUnlock;
}
bool Password_GolferUnlocked(Golfer_t golfer) {
    // Golfer 40 is bit 8 of word 1.
    return golfer >= 0 && golfer < 96 && (gInterimPasswordGolfers[golfer / 32] >> (golfer % 32)) & 1;
}

