// Caddie tips (see the header).
#include "ai/CaddieTip.h"

#include <cmath>
#include <vector>

#include "ai/Expert.h"
#include "ai/GameAnalysis.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "game/CourseTable.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "hud/GUI.h"
#include "hud/UIHud.h"
#include "modes/GameModeTutorial.h"
#include "platform/base/Diag.h"
#include "shot/Wind.h"

bool (*gCaddiePadExists)(int32_t) = Input_bDoesPadExist;

namespace {

constexpr float kPi = 3.14159265f;

IGameData* Data() {
    return GameMgr()->GetGameData();
}
uint32_t Rand() {
    return Misc_RandFunc(static_cast<eRandomType>(0));
}
bool Putting(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p)->shotType == 0;
}
int32_t HoleIndex() {
    const int32_t i = Data()->GetCurrentHoleIndex();
    return i < 0 ? 0 : i > 17 ? 17 : i;
}
int32_t StrokesOnHole(PlayerNumber_t p) {
    return GetGamePlayer(p)->hole.strokes[HoleIndex()];
}
bool TeeShot(PlayerNumber_t p) {
    return StrokesOnHole(p) == 0;
}
float PinDistance(PlayerNumber_t p) {
    return GameAnalysis_GetCurrentDistanceToPin(p);
}
bool OnGreen(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p)->ball.lie == kLieGreen;
}
// The golfer-bonus record lays out no numbered flags or level bytes for the special-rules tips, so every
// such flag reads clear and every level 0.
bool BonusFlag(PlayerNumber_t, int) {
    return false;
}
constexpr uint8_t kNoBonusLevels[16] = {};
int32_t HoleLength(PlayerNumber_t p) {
    int32_t tee = gg.teeColour[p & 3];
    tee = tee < 0 ? 0 : tee > 3 ? 3 : tee;
    return GM_GetHoleIndexTeeDistance(HoleIndex(), tee);
}

// Shows text t in the caddie pop-up, then opens the pop-up over a hidden full view.
void ShowText(int32_t t) {
    Diag_Verbose("caddie tip: text %d", t);
    GUI_ShowCaddieTipWindow(1, t);
    SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();
    SendHintToZifScreen("mhud", 237, nullptr, nullptr, nullptr, nullptr, nullptr);
}

struct Candidate {
    int32_t tip;
    int32_t text;
};

// The wind's angle to the player's aim, in 0 to 2 pi; false when putting or the wind is 6 or less.
bool WindAngle(PlayerNumber_t p, float* angle) {
    if (Putting(p)) return false;
    float v[4] = {};
    if (Wind_GetPhysicsWindVelocity(v) <= 6.0f) return false;
    const float wind = std::atan2(-v[0], v[2]);
    float a = wind - GetGamePlayerCoreShotInfo(p)->aimAngle;
    a = std::fmod(a, 2.0f * kPi);
    if (a < 0.0f) a += 2.0f * kPi;
    *angle = a;
    return true;
}

}  // namespace

bool CTIP_CheckIntoWindTrigger(PlayerNumber_t p) {
    float a;
    return WindAngle(p, &a) && a > 3.0f * kPi / 4.0f && a < 5.0f * kPi / 4.0f;
}

bool CTIP_CheckWithWindTrigger(PlayerNumber_t p) {
    float a;
    return WindAngle(p, &a) && (a < kPi / 4.0f || a > 7.0f * kPi / 4.0f);
}

int32_t CTIP_CheckConditionalSpecials(PlayerNumber_t p) {
    if (!Data()->GetSpecials()) return kCaddieNoSpecialTip;
    const int32_t par = GM_GetCurrentHolePar();
    const uint8_t* level = kNoBonusLevels;
    if (StrokesOnHole(p) < par) {
        if (BonusFlag(p, 5)) return level[14] == 1 ? 43 : level[14] == 2 ? 44 : level[14] == 3 ? 45 : level[14] > 3 ? 46 : kCaddieNoSpecialTip;
        if (BonusFlag(p, 2) && (level[12] == 1 || level[12] == 2)) return level[12] == 1 ? 48 : 49;
        if (OnGreen(p) && PinDistance(p) * 3.0f > 8.0f) return 50;
        if (BonusFlag(p, 7) && BonusFlag(p, 15)) return 52;
    }
    if (OnGreen(p) && GetGamePlayer(p)->hole.counters[0][HoleIndex()] == 2) return 58;
    if (TeeShot(p) && par == 3) return 59;
    if (TeeShot(p) && (par == 4 || par == 5)) return 60;
    // The earnings rules keep no award-kind words: neither is kind 4, so tips 61 and 63 never show.
    if (!BonusFlag(p, 16) && PinDistance(p) < 120.0f) return 62;
    return kCaddieNoSpecialTip;
}

void CTIP_ShowCaddieTip(PlayerNumber_t p) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    // 1. The training event (interface 35) shows its own instructions as its tip.
    void* out = nullptr;
    if (mode && mode->QueryInterface(35, out) && out) {
        auto* training = static_cast<GameModeTrainingEvent*>(out);
        const char* text = training->m_instructions;
        if (training->GetModeSpecificTip() == 33 && text[0]) {
            GUI_ShowCaddieTipWindowText(5, text);
        }
        SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
        SendHintToZifScreen("mhud", 237, nullptr, nullptr, nullptr, nullptr, nullptr);
        return;
    }
    // 2. Who may get a tip. A player with no profile gets none.
    if (p < 0 || p > 1) return;
    UserInfo* user = GetUserInfo(static_cast<unsigned char>(p));
    if (!user) {
        Diag_Printf("caddie tips: player %d has no profile; no tip", p);
        return;
    }
    // Nothing turns the global record's caddie-tips option off, so it is on. Tips go to a local player's
    // own profile, one present in a slot and not a temporary stand-in: a guest's temporary profile keeps no
    // record of the tips seen from one round to the next.
    if (!PLR_IsLocalHumanPlayer(p) || !user->mPresent || user->mIsTemp) return;
    for (PlayerNumber_t q = 0; q < gg.numberOfPlayers && q < 4; ++q) {
        const PlayerCtrl_t ctrl = gg.controller[q];
        if (ctrl >= 0 && ctrl < 4 && !gCaddiePadExists(ctrl)) return;
    }
    if ((user->mUserFlags[0] >> 9) & 1) return;
    // The line-up's per-player tip switch is never turned off: players 0 and 1 take tips.

    auto given = [&](int32_t tip) { return user->IsCaddieTipGiven(tip); };
    auto once = [&](int32_t tip, int32_t text) {
        ShowText(text);
        user->SetCaddieTipGiven(tip, 1);
    };
    // 3. The mode's own tip.
    if (mode && mode->GetModeSpecificTip() != -1 && !given(mode->GetModeSpecificTip())) {
        once(mode->GetModeSpecificTip(), mode->GetModeSpecificTipString());
        return;
    }
    // 4. One-time rule tips.
    if (Data()->ReactiveKorvoProofingOn() && !given(23)) return once(23, 68);
    if (GLOBALS_IsExpertMode(p) && !given(24)) return once(24, 69);
    if (Data()->GetMulliganType() != 0 && !given(27)) return once(27, 72);
    if (Data()->GetSpecials()) {
        if (!given(26)) return once(26, 71);
        const int32_t special = CTIP_CheckConditionalSpecials(p);
        if (special != kCaddieNoSpecialTip) return ShowText(special);
    }
    // 5. Situation tips.
    std::vector<Candidate> fresh;
    std::vector<int32_t> repeat;
    auto situation = [&](int32_t tip, int32_t text, int32_t firstRepeat, int32_t repeats) {
        if (!given(tip)) fresh.push_back({tip, text});
        else if (repeats > 0) repeat.push_back(firstRepeat + static_cast<int32_t>(Rand() % static_cast<uint32_t>(repeats)));
    };
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(p);
    const bool putting = Putting(p);
    if (!putting) {
        const int32_t par = GM_GetCurrentHolePar();
        const float drop = (shot->ball.position[1] - shot->target[1]) * 3.0f;
        const float pin = PinDistance(p);
        if (Wind_GetPhysicsWindVelocity(nullptr) > 6.0f) situation(0, 0, 0, 2);
        if (CTIP_CheckIntoWindTrigger(p)) situation(1, 2, 2, 4);
        if (CTIP_CheckWithWindTrigger(p)) situation(2, 6, 6, 2);
        if (EXPERT_GetLiePowerPercentage(p) < 75.0f) situation(3, 8, 8, 3);
        if (drop > 17.0f) situation(6, 15, 15, 2);
        if (-drop > 17.0f) situation(7, 17, 17, 2);
        if (TeeShot(p) && par == 5 && HoleLength(p) >= 500) situation(9, 22, 22, 3);
        if (TeeShot(p) && par == 4 && HoleLength(p) < 326) situation(10, 25, 25, 1);
        if (pin > 60.0f && pin < 180.0f && EXPERT_PlrClubDistance(p, shot->shotType, shot->club, true) >= pin)
            situation(11, 26, 26, 2);
        if (TeeShot(p) && par == 4 && HoleLength(p) > 424) situation(12, 28, 28, 1);
        const float d = shot->fullDistance;
        if (d > 25.0f && d < 33.0f && std::fabs(drop) <= 3.0f) situation(13, 29, 29, 2);
    } else if (GetGamePlayer(p)->hole.counters[0][HoleIndex()] == 0) {
        // The first putt on the hole: the first of tips 14 to 16 not yet given.
        for (int32_t tip = 14; tip <= 16; ++tip)
            if (!given(tip)) {
                fresh.push_back({tip, 17 + tip});
                break;
            }
    }
    // 6. One new tip if any, else one repeat.
    if (!fresh.empty()) {
        const Candidate& c = fresh[Rand() % fresh.size()];
        once(c.tip, c.text);
    } else if (!repeat.empty()) {
        ShowText(repeat[Rand() % repeat.size()]);
    }
}
