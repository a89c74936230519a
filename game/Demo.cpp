// The attract demo: after 45 seconds without a button press on the title screen the front end starts a
// one-hole stroke-play round of computer golfers. The round runs through the ordinary round modes; a copy
// of the whole of gg is taken when the demo round opens and written back when it closes, so the
// player's options are untouched. A button press after the demo has run 2 seconds ends it.
#include "game/Demo.h"

#include <cstring>

#include "career/GameModeDriver.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "game/CourseTable.h"
#include "game/GOentry.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "frontend/SwapDisc.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "shot/Physics.h"
#include "ui/ZifControllerListener.h"
#include "ui/ZifScreenSubscriber.h"

// The four demos play the sample disc's course: it is the one course with hole data, so a demo whose
// profile slots are all in use (the demo table's course) always finds its hole.
const uint32_t demoCourse[4] = {FourCC("ASHB"), FourCC("ASHB"), FourCC("ASHB"), FourCC("ASHB")};
const Golfer_t demoPlayerOne[4] = {0, 9, 0, 9};
const Golfer_t demoPlayerTwo[4] = {9, 0, 9, 0};
const int8_t demoPins[4] = {0, 1, 0, 0};
const Golfer_t badGolfers[2] = {8, 15};
int32_t demoCount = 0;

namespace {

constexpr Golfer_t kFirstCreatedGolfer = 61;
constexpr int32_t kAvoidedCourse = 16;
constexpr int32_t kMainMenuDemoState = 49;

uint32_t Draw(uint32_t n) {
    return Misc_RandFunc(RANDOM_GAME) % n;
}

// A golfer 0-60 for a demo; the golfers never shown in a demo become golfer 0.
Golfer_t DrawGolfer() {
    Golfer_t g = static_cast<Golfer_t>(Draw(61));
    if (g == badGolfers[0] || g == badGolfers[1] || (g >= 34 && g <= 39)) g = 0;
    return g;
}

void SetComputerPlayer(PlayerNumber_t p, Golfer_t golfer, int32_t tee, uint8_t outfit) {
    gg.controller[p] = kPlayerCtrlComputer;
    gg.teeColour[p] = tee;
    gg.characterStyle[p].styleByte = outfit;
    GLOBALS_setPlayers(golfer, p);
}

void SetCourse(GM_CourseType_t course) {
    if (course < 0) {
        Diag_Printf("DEMO_Start: the demo course is not in the course table; the current course is kept");
        return;
    }
    GameMgr()->GetGameData()->SetCurrentCourse(course);
}

}  // namespace

void DEMO_FrontendDemoMainMenu(unsigned char on) {
    // The screen that owns the top of the listener stack: only the title screen's idle time counts.
    auto* screen = dynamic_cast<ZifScreenSubscriber*>(ZifControllerListener::Top());
    FrontEndDemoTimer = on && screen != nullptr && screen->GetSignature() == ZifSignature("titl") ? 1 : 0;
    demoElapsedTime = 0.0f;
}

void DEMO_ResetFrontendDemoTiming() {
    demoElapsedTime = 0.0f;
}

void DEMO_Start() {
    int32_t index = (demoCount & 1) + (SwapDisc_IsDiscTwo() ? 2 : 0);
    demoCount = index;

    // Without the copy nothing could be restored when the round closes: leave gg as it is and end the
    // round at once.
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    void* copy = gGolfAllocator.Alloc(sizeof(GLOBALS_t), cls);
    if (!copy) {
        Diag_Printf("DEMO_Start: no memory for the copy of the game options; the demo ends at once");
        GM_vExitGame();
        return;
    }
    std::memcpy(copy, static_cast<const void*>(&gg), sizeof(GLOBALS_t));
    pSavedGG = static_cast<GLOBALS_t*>(copy);

    FE_SetMainMenuState(kMainMenuDemoState);
    gg.demo = 1;
    GO_LeaveLoopRequest() = 0;
    GM_ReplayPlayingFlag() = 0;
    gg.pauseWord = 0;

    if (GameModeDriverManager* m = GameModeDriverManager::ms_Singleton)
        m->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
    GM_SetModeType(0);

    // Profiles: fresh created golfers for the empty slots, which take the first player numbers.
    // Without a user manager no slot holds a profile.
    int32_t empty = UserManager::kNumSlots;
    if (UserManager* mgr = USERMgr()) {
        empty = 0;
        const int32_t first = mgr->LookUpPlayerSlot(0);
        const UserInfo* firstProfile =
            first == UserManager::kNoSlot ? nullptr : mgr->GetUserInfoSlot(first, 0);
        if (firstProfile && firstProfile->mPresent) mgr->SetDemoRestore(first);
        for (int32_t slot = 0; slot < UserManager::kNumSlots; ++slot) {
            const UserInfo* held = mgr->GetUserInfoSlot(slot, 0);
            if (held && held->mPresent) continue;
            ++empty;
            // A fresh created golfer: record, item bits and the item-initialised flag cleared.
            if (UserInfo* u = mgr->GetUserInfo(slot)) u->InitCrAPInfo();
        }
        mgr->PushValidUsersToBackOfMgr();
    }
    const int32_t k = empty > 2 ? 2 : empty;

    SetComputerPlayer(0, demoPlayerOne[index], 0, 0);
    GLOBALS_setNumberOfPlayers(1);
    if (k > 1) {
        SetComputerPlayer(1, demoPlayerTwo[index], 0, 0);
        GLOBALS_setNumberOfPlayers(2);
    }
    if (k == 0) GLOBALS_setPlayers(kFirstCreatedGolfer, 0);
    gg.options.weather = 0;
    gg.options.greenSpeed = gg.options.greenHardness = gg.options.fairwaySpeed = 0.0f;
    Physics_SetGreenSpeedPercent(0.0f);
    Physics_SetGreenHardnessPercent(0.0f);
    Physics_SetFairwaySpeedPercent(0.0f);
    gg.pin = demoPins[index];
    GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0);
    SetCourse(CourseTable::getCourseIndex(demoCourse[index]));

    if (k == 0) {
        SetComputerPlayer(0, kFirstCreatedGolfer, static_cast<int32_t>(Draw(3)), 0);
        GLOBALS_setNumberOfPlayers(1);
    } else {
        int32_t players = 1 + static_cast<int32_t>(Draw(3));
        if (players > k) players = k;
        GLOBALS_setNumberOfPlayers(players);
        const Golfer_t first = DrawGolfer();
        SetComputerPlayer(0, first, 0, 2);
        gg.teeColour[0] = static_cast<int32_t>(Draw(3));
        if (players == 2) {
            Golfer_t second = DrawGolfer();
            while (second == first) second = DrawGolfer();
            SetComputerPlayer(1, second, 0, 3);
            gg.teeColour[1] = static_cast<int32_t>(Draw(3));
        }
        // A table with no ordinary course keeps the demo table's course.
        for (int32_t tries = 0; tries < 64; ++tries) {
            const uint32_t id = CourseTable::getRandomCourse(RANDOM_COSMETIC);
            if (id == 0) break;
            const int32_t course = CourseTable::getCourseIndex(id);
            if (course == kAvoidedCourse) continue;
            SetCourse(course);
            break;
        }
    }

    IGameData* d = GameMgr()->GetGameData();
    if (GameModeBase* mode = GameMgr()->GetGameMode()) {
        // The hole is drawn either way, so the draws after it do not depend on the full-round hook.
        const int32_t drawn = static_cast<int32_t>(Draw(18));
        if (gDemoFullRound) {
            mode->SelectHoleSet(1);
        } else {
            mode->SelectHoleSet(0);
            mode->SelectSingleHole(drawn);
        }
    }
    const int32_t hole = d->GetCurrentHoleIndex();
    if (hole >= 0 && hole < kRoundHoles) d->SetFlagPositionIndex(hole, static_cast<int32_t>(Draw(4)));

    demoCount = (index + 1) & 3;
}
