/*
 * Shows nine holes at a time of a two-team elimination round, rebuilding the whole card from the
 * lineup manager and the course functions at each fill. Show picks the nine that holds the current
 * hole and fills the card; HandleInput switches nines and fills it again. The card also serves as
 * a loading screen: IsLoadingScreenDone puts up the continue prompt, and the cross button or a
 * closed card sets mDismissed, which that method reports. mInteractive selects the pause-menu
 * behaviour instead, where triangle closes the card.
 */
#include "hud/UIEliminationScoreCard.h"

#include <cstdio>

#include "audio/Gaud.h"
#include "career/VkaTourSim.h"
#include "core/HomeButton.h"
#include "core/sfstring.h"
#include "course/HoleLoader.h"
#include "game/CourseTable.h"
#include "hud/GUI.h"
#include "hud/UIEndGame.h"
#include "hud/UIHudInternal.h"
#include "modes/ElimLineupManager.h"
#include "platform/base/FloatConv.h"
#include "ui/UIErrorPopup.h"

using namespace hud_internal;

namespace {
constexpr int32_t kTriangle = 16, kR1 = 32, kL1 = 64, kCross = 256, kStart = 4096;
constexpr PlayerCtrl_t kComputerController = 9;
constexpr const char* kRoot = "_root.iescr";

void Call(const char* function, const char* a = nullptr, const char* b = nullptr) { Movie().Call(function, kRoot, a, b); }
void Call3(const char* function, const char* a, const char* b, const char* c) {
    const char* args[3] = {a, b, c};
    Movie().CallN(function, kRoot, 3, args);
}
void Call4(const char* function, const char* a, const char* b, const char* c, const char* d) {
    const char* args[4] = {a, b, c, d};
    Movie().CallN(function, kRoot, 4, args);
}
// Can be null, so each caller falls back to zero counts, empty names or "no result".
ElimLineupManager* Lineups() { return ElimLineupManager::GetSingletonPtr(); }
}  // namespace

UIEliminationScoreCard::~UIEliminationScoreCard() = default;

void UIEliminationScoreCard::Init() {
    mContinueOffered = 0;
    mDismissed = 1;
    mInteractive = 0;
    mFirstHole = 0;
    ZifScreenSubscriber::Init();
}

// The movie's flag runs opposite to mFirstHole: "1" is the front nine, "0" the back.
void UIEliminationScoreCard::WhichHoles() { Call("SetWhichHolesShowing", mFirstHole >= 9 ? "0" : "1"); }

void UIEliminationScoreCard::Show(uint8_t interactive) {
    mDismissed = 0;
    Gaud_OnScoreCard(1, 0);
    ZifScreenSubscriber::Show();
    int32_t hole = GameMgr()->GetGameData()->GetCurrentHoleIndex();
    // With the next hole already queued, the card stays on the nine just played: index 9 steps
    // back to 8 and shows the front nine. Index 0 steps back to -1, which the unsigned comparison
    // below treats as a large number, so the back nine shows.
    if (HoleLoader_IsNextHoleQueued()) --hole;
    mFirstHole = static_cast<uint32_t>(hole) >= 9u ? 9 : 0;
    WhichHoles();
    UpdateData();
    mInteractive = interactive;
    mContinueOffered = 0;
}

void UIEliminationScoreCard::BuildCustomOpenScreenSequence() {
    mSequence.AddToSequence(Handle(), &UpdateDataSequenceFunction_func, nullptr);
}

TZifSequenceStatus UIEliminationScoreCard::UpdateDataSequenceFunction_func(IZifSubscriberBase*, bool, void*) {
    // Fills the global card; the handle passed in is not used.
    gUIEliminationScoreCard.UpdateData();
    return kZifSequenceNextPass;
}

void UIEliminationScoreCard::Hide() {
    mDismissed = 1;
    ZifScreenSubscriber::Hide();
    // An interactive card also resumes the audio, reports the pause menu closed and restores the
    // full-screen HUD. A loading card leaves all three alone.
    if (mInteractive) {
        Gaud_Pause(0);
        GUI_PauseMenuClosed();
        gUIHud.UnGhostFullScreenHud();
    }
}

// More than a query: the first call after Show puts up the continue prompt, and from then on the
// cross button can dismiss the card.
bool UIEliminationScoreCard::IsLoadingScreenDone() {
    if (!mContinueOffered) {
        Call("SetContinueVisibility", "1");
        mContinueOffered = 1;
    }
    // A round with nothing but computer players needs no button press. One other controller among
    // the first four players makes the card wait.
    bool allComputer = true;
    for (int32_t p = 0; p < gg.numberOfPlayers && p < 4; ++p)
        if (gg.controller[p] != kComputerController) allComputer = false;
    // Outside the demo, an error popup that is not closed also holds back the automatic finish.
    if ((gUIErrorPopup.mState & kClosed) == 0 && !gg.demo) allComputer = false;
    if ((mState & (kClosed | kClosing)) != 0) mDismissed = 1;
    return mDismissed != 0 || allComputer;
}

void UIEliminationScoreCard::UpdateData() {
    mDismissed = 0;
    // Hides the prompt unless a loading card has already offered it. The end-game check further
    // down comes later so that it can turn the prompt back on.
    if (!mContinueOffered || mInteractive) Call("SetContinueVisibility", "0");
    Movie().SetInt("iescr.loading_bracket._visible", mInteractive ? 0 : 1);
    Call("SetBackStatus", mInteractive ? "1" : "0");
    if (GUI_IsEndGameUiShowing()) Call("SetContinueVisibility", "1");
    WhichHoles();
    SetGameStatus();
    ElimLineupManager* lineups = Lineups();
    char left0[3], left1[3];
    sfsnprintf(left0, sizeof left0, "%d", static_cast<int>(lineups ? lineups->GetTeammatesLeft(0) : 0));
    sfsnprintf(left1, sizeof left1, "%d", static_cast<int>(lineups ? lineups->GetTeammatesLeft(1) : 0));
    Call("SetTeammatesLeft", left0, left1);
    SetTeamPlayers();
    // Team 0's tee sets the yardage for the whole card.
    const int32_t tee = lineups ? lineups->GetTeeColorForEliminationTeam(0) : 0;
    const bool metric = GM_vGetMetricOption() != 0;
    for (int32_t h = mFirstHole; h < mFirstHole + 9; ++h) {
        char index[3], par[3], yards[5];
        sfsnprintf(index, sizeof index, "%d", static_cast<int>(h));
        sfsnprintf(par, sizeof par, "%d", static_cast<int>(GM_GetHoleIndexPar(h)));
        int32_t y = GM_GetHoleIndexTeeDistance(h, tee);
        // 0.9144 metres to the yard: 400 yards becomes 365.76 before the conversion to an integer.
        if (metric) y = F2I32(static_cast<float>(y) * 0.9144f);
        sfsnprintf(yards, sizeof yards, "%d", static_cast<int>(y));
        Call3("SetParAndYards", index, par, yards);
    }
    Call("SetCourseName", mCourseName);
}

// Sends one status per hole: -1 for no result yet, 1 when team 0's flag is set, 2 when team 1's
// is, 0 when neither is. The -1 given after team 0's lookup is provisional and is always replaced
// once team 1 has been read.
void UIEliminationScoreCard::SetGameStatus() {
    ElimLineupManager* lineups = Lineups();
    for (int32_t h = mFirstHole; h < mFirstHole + 9; ++h) {
        char text0[32] = "", text1[32] = "";
        int32_t status = -1;
        bool flag = false;
        if (lineups != nullptr && lineups->GetHoleResult(0, h, text0, sizeof text0, &flag)) {
            status = flag ? 1 : -1;
            lineups->GetHoleResult(1, h, text1, sizeof text1, &flag);
            if (status != 1) status = flag ? 2 : 0;
        } else {
            text0[0] = text1[0] = 0;
        }
        char hole[3], value[3];
        sfsnprintf(hole, sizeof hole, "%d", static_cast<int>(h));
        sfsnprintf(value, sizeof value, "%d", static_cast<int>(status));
        Call4("SetGameStatus", hole, value, text0, text1);
    }
}

void UIEliminationScoreCard::SetTeamPlayers() {
    ElimLineupManager* lineups = Lineups();
    for (int32_t t = 0; t < 2; ++t) {
        const int32_t n = lineups != nullptr ? lineups->GetLineupSize(t) : 0;
        // All eight slots are written each time, so a shorter lineup clears names left by a longer
        // one.
        for (int32_t i = 0; i < 8; ++i) {
            char team[3], slot[3];
            sfsnprintf(team, sizeof team, "%d", static_cast<int>(t));
            sfsnprintf(slot, sizeof slot, "%d", static_cast<int>(i));
            if (i < n) {
                char name[32] = "";
                int32_t status = -1;
                lineups->GetLineupGolferStatus(t, i, name, sizeof name, &status);
                // A golfer with status -1 keeps the name but gets the same "0" as an empty slot.
                Call4("SetTeamPlayer", team, slot, status != -1 ? "1" : "0", name);
            } else {
                Call4("SetTeamPlayer", team, slot, "0", "");
            }
        }
    }
}

int32_t UIEliminationScoreCard::HandleInput(int32_t button) {
    switch (button) {
    case kCross:
        // With the end-game UI up, cross leads on to the money and award screens. Otherwise it
        // works only once the prompt has been offered, and the card stays up until
        // IsLoadingScreenDone is next asked.
        if (GUI_IsEndGameUiShowing()) {
            Gaud_PlayUISound(1);
            gUIEndGame.Show();
            Hide();
        } else if (mContinueOffered) {
            Gaud_PlayUISound(1);
            Call("SetContinueVisibility", "0");
            mDismissed = 1;
        }
        break;
    case kTriangle:
        if (!mInteractive) break;
        Gaud_PlayUISound(1);
        Hide();
        break;
    case kR1:
    case kL1:
    case kStart:
        Gaud_PlayUISound(4);
        // There are just two nines, so all three buttons do the same: 0 becomes 9 and 9 becomes 0.
        mFirstHole = mFirstHole >= 9 ? 0 : 9;
        WhichHoles();
        UpdateData();
        break;
    default:
        break;
    }
    return 0;
}
