// INTERIM: see the header; each body is the least its caller needs.
#include "game/GameCoreInterim.h"

#include <cstring>

#include "game/GameFlowInterim.h"
#include "hud/UIHud.h"
#include "platform/base/FloatConv.h"


namespace {
}  // namespace

bool gInterimGamePaused = false;
bool GM_IsGamePaused() {
    return gInterimGamePaused;
}
bool gInterimHighPressureBlurOn = true;
bool GameEffects_HighPressureBlurOn() {
    return gInterimHighPressureBlurOn;
}

InterimHint gInterimLastHint;
void SendHintToZifScreen(const char* screen, int32_t hint, int32_t a, float b, int32_t c) {
    ++gInterimLastHint.count;
    gInterimLastHint.hint = hint;
    gInterimLastHint.values[0] = static_cast<float>(a);
    gInterimLastHint.values[1] = b;
    gInterimLastHint.values[2] = static_cast<float>(c);
    gFlowInterim.hints.push_back({hint, a, b, c});
    // The hint goes on to the screen in its own form: the hints that read their arguments through
    // pointers get the addresses of copies, the others the first value.
    int32_t first = a, second = F2I32(b), third = c;
    float secondFloat = b;
    auto* value = reinterpret_cast<void*>(static_cast<intptr_t>(a));
    const unsigned long id = static_cast<unsigned long>(hint);
    switch (hint) {
    case 234:
        SendHintToZifScreen(screen, id, &first, &second, nullptr, nullptr, nullptr);
        break;
    case 242:
        SendHintToZifScreen(screen, id, &first, &secondFloat, &third, nullptr, nullptr);
        break;
    case 264:
        SendHintToZifScreen(screen, id, &first, nullptr, nullptr, nullptr, nullptr);
        break;
    default:
        SendHintToZifScreen(screen, id, value, nullptr, nullptr, nullptr, nullptr);
        break;
    }
}
void GM_RequestPostShotPanel() {}


uint8_t gMainMenuFourGolferOneBall = 0;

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
    return golfer >= 0 && golfer < 96 && (gInterimPasswordGolfers[golfer / 32] >> (golfer % 32)) & 1;
}
bool CharacterSelect_AllGolfersOn() {
    return false;
}

