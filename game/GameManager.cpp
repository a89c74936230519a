/*
 * Maps a requested mode number onto an existing mode object, makes that object current and
 * prepares it, and sets the switches that shorten the presentation in speed golf. The player count
 * is not held here: it is read from and written to the global record gg. A mode object works on
 * the manager's own embedded settings through a pointer, so it sees later changes to them at once.
 * A ball flight can be cut short only after speed play was switched on, and switching speed play
 * off also drops the cut.
 */
#include "game/GameManager.h"

#include <cstdio>

#include "core/GLOBALS.h"
#include "frontend/UIMainMenu.h"
#include "game/GameCoreLinks.h"
#include "modes/GameModeAlternateShot.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "game/GameState.h"
#include "modes/GameModes.h"
#include "platform/base/Diag.h"

GameManager* GameMgr() {
    return Singleton<GameManager>::ms_Singleton;
}

GameManager::GameManager() = default;

int32_t GameManager::GetNumPlayers() const {
    return gg.numberOfPlayers;
}

void GameManager::SetSplitScreen(uint8_t on) {
    mSplitScreen = on;
    mGameData.SetUsingSplitScreen(on);
}

// Hole indices count from 0, so 0 gives HOLE_01 and 17 gives HOLE_18.
const char* GameManager::GetHoleName(int32_t hole) {
    // Bounded and always terminated; a hole number of more digits is cut.
    const int written =
        std::snprintf(mHoleName, sizeof mHoleName, "HOLE_%02d", static_cast<int16_t>(hole + 1));
    (void)written;
    return mHoleName;
}

// Hands out the same static object on each call. Neither this nor the release, which only clears
// the pointer, resets the object's contents.
GameState* GameManager::AcquireGameState() {
    mGameState = &sGameState;
    return mGameState;
}

uint8_t GameManager::CreateGameMode(GM_ModeType_t type) {
    // The override comes before the range check, so even a type without a mode becomes 17 while it
    // is active.
    if (getForceOneBallMode()) type = 17;
    if (type < 0 || type > 40 || type == 5 || type == 23 || type == 29 || type == 32) {
        Diag_Printf("game manager: mode type %d has no game mode; the current mode is kept", type);
        return 0;
    }
    // This is the type callers read back later. It differs from the request in three cases: 30 and
    // 31 are stored as 21, and 33 as 17.
    GM_ModeType_t stored = type;
    GameModeBase* mode = mGameMode;
    switch (type) {
        case 0:
            mode = &strokemode;
            break;
        case 1:
            mode = &matchmode;
            break;
        case 2:
            mode = &skins;
            break;
        case 3:
            mode = &onlineTour;
            break;
        case 4:
        case 6:
        case 7:
        case 8:
            mode = &skillsChallenge;
            // Type 4 gives challenge 0, and types 6, 7 and 8 give 1, 2 and 3.
            GameSkillsChallenge::SetSkillsChallengeMode(type == 4 ? 0 : type - 5);
            break;
        case 9:
            mode = &practice;
            break;
        case 10:
            mode = &replay;
            break;
        case 11:
            mode = &tutorialEvent;
            break;
        case 12:
            mode = &elimination;
            break;
        case 13:
            mode = &skillz18;
            break;
        case 14:
            mode = &skillzoneTimed;
            break;
        case 15:
            mode = &skillzoneCapture;
            break;
        case 16:
            mode = &skillzoneHorse;
            break;
        case 17:
            mode = &oneball;
            // Types 17 and 33 end with the same object and stored type, so this value is what
            // differs between them.
            gUIMainMenu.mTo = 0;
            break;
        case 18:
            mode = &stableford;
            break;
        case 19:
            mode = &bestball;
            break;
        case 20:
            mode = &fourball;
            break;
        case 21:
            mode = &alternateshot;
            // Types 30 and 31 use the same object and set these flags, so a plain 21 has to clear
            // them.
            BloodGreenSome::m_ModeActive = 0;
            BloodGreenSome::m_GreensomeMode = 0;
            break;
        case 22:
            mode = &skillzoneTarget;
            break;
        case 24:
            break;  // the current mode object stays
        case 25:
            mode = &battle;
            break;
        case 26:
            mode = &skillzoneTarget2Target;
            break;
        case 27:
            mode = &threeHoleStroke;
            break;
        case 28:
        case 34:
            mode = &korvoChallenge;
            break;
        case 30:
        case 31:
            mode = &alternateshot;
            BloodGreenSome::m_ModeActive = 1;
            BloodGreenSome::m_GreensomeMode = type == 30 ? 1 : 0;
            stored = 21;
            break;
        case 33:
            mode = &oneball;
            gUIMainMenu.mTo = 1;
            stored = 17;
            break;
        case 35:
            mode = &trainingEvent;
            break;
        case 36:
            mode = &miniGolf;
            break;
        case 37:
            mode = &vantuCup;
            break;
        case 38:
            mode = &longestDrive;
            break;
        case 39:
            mode = &closestToPin;
            break;
        case 40:
            mode = &puttingChallenge;
            break;
        default:
            break;
    }
    if (!mode) {
        Diag_Printf("game manager: mode type 24 keeps the current mode, but there is none yet");
        return 0;
    }
    mGameMode = mode;
    // The settings are attached before Init so that Init can use them. Replays are allowed first,
    // which lets Init still forbid them, whereas the player count becomes 1 afterwards, whatever
    // Init set.
    mode->SetGameData(&mGameData);
    mode->SetAllowReplays(1);
    mode->Init();
    mode->SetNumPlayers(1);
    mModeType = stored;
    return 1;
}

// These switches are stored apart from the cut, which overrides them in the getters, so clearing
// the cut brings the values set here back into effect.
void CutawayMgr::SpeedPlay(uint8_t on) {
    mSpeedPlay = on;
    mSkipAfterShot = on ? 1 : 0;
    mUseSpecialCameras = on ? 0 : 1;
    mSkipPreShot = on ? 1 : 0;
    mSkipFancyAnimations = on ? 1 : 0;
    mFastballRate = on ? 6.0f : 3.0f;
    if (!on) mCancel = 0;
}

void CutawayMgr::CancelBallFlight(uint8_t cancel, PlayerNumber_t player) {
    if (!cancel) {
        mCancel = 0;
        return;
    }
    // The range test stands before the player lookup. A refused request leaves an earlier cut in
    // place.
    if (!mSpeedPlay || player < 0 || player >= 4 || GM_CanPlayerTapIn(player)) return;
    if (GetGamePlayer(player)->presentationFlags & 8) return;
    mCancel = 1;
}
