// The game core's links to the pause state, the profiles' unlocks and the password feature.
#include "game/GameCoreLinks.h"

#include "career/PasswordManager.h"
#include "career/UnlockInfo.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "game/GOentry.h"

// Answers the pause, unlock and password queries from gg's pause word, the player's profile and
// the password manager.
bool GM_IsGamePaused() {
    return gg.pauseWord != GLO_PAUSE_NONE;
}

bool UnlockInfo_IsCourseUnlocked(PlayerNumber_t player, GM_CourseType_t course) {
    if (course < 0 || player < 0 || player > 3) return false;
    const UserInfo* user = GetUserInfo(static_cast<unsigned char>(player));
    // Course 3 is tested at kUnlockFirstCourseBit + 3, behind the golfer bits.
    return user != nullptr && user->TestUnlockBit(static_cast<int>(kUnlockFirstCourseBit) + course);
}

bool Password_MasterUnlock() {
    return PasswordManager::IsPasswordEntered(PASSWORD_TYPE_0);
}

bool Password_GolferUnlocked(Golfer_t golfer) {
    // The upper bound keeps a golfer number from reading a course's bit.
    return golfer >= 0 && golfer < static_cast<Golfer_t>(kUnlockFirstCourseBit) &&
           PasswordManager::mPasswordUnlockInfo.TestBit(golfer);
}
