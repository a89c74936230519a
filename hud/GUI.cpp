// The in-round UI glue: flags, message queues and their drain, scorecard waits, the HUD forwards.
#include "hud/GUI.h"

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "ai/CaddieTip.h"
#include "ai/Event.h"
#include "platform/base/Diag.h"
#include "audio/Aud.h"
#include "audio/Gaud.h"
#include "career/GameModeDriver.h"
#include "career/GolferBonus.h"
#include "ai/SitDev.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "course/HoleLoader.h"
#include "frontend/FE_Options.h"
#include "frontend/SwapDisc.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GameState.h"
#include "hud/UIBattleGolf.h"
#include "hud/UICommentaryPopup.h"
#include "hud/UIHighImpactMessages.h"
#include "hud/UIHud.h"
#include "modes/GameModeBattle.h"
#include "ui/UIErrorPopup.h"
#include "ui/UIHelpers.h"
#include "ui/UIPopupDef.h"
#include "ui/UIVirtualKeyboard.h"

uint8_t GUI_GamePaused;
uint8_t g_GuiIsPostShotUiRequested, g_GuiIsPostShotUiShowing, g_GuiIsAwardsShowing;
uint8_t g_GuiIsEndTurnUiShowing, g_GuiIsHoleLoadingUiShowing, g_GuiIsEndGameUiShowing;
uint8_t g_GuiQueueEndGameScorecard, g_GuiQueueEndGameLeaderboard, queScorecard, queLeaderboard;
uint8_t g_GuiQueueEndGameUI, g_GuiIsHoleLoadNeededAfterEndTurnUi;
uint8_t fullVisible;
int32_t guiLastUIToggleFull;
uint8_t caddieTipUp, gIsReactiveKorvoProofingMessageUp;
int32_t s_eQueueBetweenGameScorecard;
int32_t tiedQue;
uint8_t spudstatusedthishole[15];

GUI_QueEntry_t bonusShotQue[10], bonusHoleQue[10], bonusGameQue[10], recordsQue[10], trophyQue[10];
GUI_QueEntry_t unlockQue[10], golferQue[10], trackingKorvoQue[10], scenariosQue[10];
GUI_QueEntry_t allTimeVkaRecordsQue[10], statsLeadersQue[10], realTimeEventsQue[10], specialsQue[10];
GUI_QueEntry_t specialsCustomQue[10], reactiveKorvoProofingQue[2], skillsChallengeSummaryQue[2];
GUI_QueEntry_t miniGameMessageQue[2], miniGameMessagePromptQue[2], golferZQQue[10];
GUI_QueEntry_t playerInBetrayalQue[10], wonAwardQue[10];
int32_t bonusShotQued, bonusHoleQued, bonusGameQued, recordsQued, trophyQued, unlockQued, golferQued;
int32_t trackingKorvoQued, scenariosQued, allTimeVkaRecordsQued, statsLeadersQued;
int32_t realTimeEventsQued, specialsQued, specialsCustomQued, reactiveKorvoProofingQued;
int32_t skillsChallengeSummaryQued, miniGameQued, miniGamePromptQued, golferZQQued;
int32_t playerInBetrayalQued, wonAwardQued;
GUI_EndQueEntry_t g_GuiEndGameMessageQueue[10], g_GuiEndHoleMessageQueue[10];
int32_t g_GuiNumEndGameMessagesQueued, g_GuiNumEndHoleMessagesQueued;


static_assert(sizeof(MovieQueueEntry) == sizeof(GUI_QueEntry_t), "the movie queue holds {a, b, c} entries");

namespace {

struct QueueRow {
    GUI_QueEntry_t* entries;
    int32_t* count;
    int32_t capacity;
};

QueueRow Row(int32_t kind) {
    switch (kind) {
    case 0: return {bonusShotQue, &bonusShotQued, 10};
    case 1: return {bonusHoleQue, &bonusHoleQued, 10};
    case 2: return {bonusGameQue, &bonusGameQued, 10};
    case 3: return {recordsQue, &recordsQued, 10};
    case 4: return {trophyQue, &trophyQued, 10};
    case 5: return {unlockQue, &unlockQued, 10};
    case 6: return {golferQue, &golferQued, 10};
    case 7: return {reinterpret_cast<GUI_QueEntry_t*>(movieQue), &movieQued, kMaxQueuedMovies};
    case 8: return {trackingKorvoQue, &trackingKorvoQued, 10};
    case 9: return {scenariosQue, &scenariosQued, 10};
    case 10: return {allTimeVkaRecordsQue, &allTimeVkaRecordsQued, 10};
    case 11: return {statsLeadersQue, &statsLeadersQued, 10};
    case 12: return {realTimeEventsQue, &realTimeEventsQued, 10};
    case 13: return {specialsQue, &specialsQued, 10};
    case 14: return {specialsCustomQue, &specialsCustomQued, 10};
    case 15: return {reactiveKorvoProofingQue, &reactiveKorvoProofingQued, 2};
    case 16: return {skillsChallengeSummaryQue, &skillsChallengeSummaryQued, 2};
    case 26: return {miniGameMessageQue, &miniGameQued, 2};
    case 27: return {miniGameMessagePromptQue, &miniGamePromptQued, 2};
    case 28: return {golferZQQue, &golferZQQued, 10};
    case 29: return {playerInBetrayalQue, &playerInBetrayalQued, 10};
    case 30: return {wonAwardQue, &wonAwardQued, 10};
    default: return {nullptr, nullptr, 0};
    }
}

constexpr int32_t kLowImpactOrder[] = {0, 1, 2, 13, 14, 27, 29};
constexpr int32_t kAwardOrder[] = {3, 4, 8, 9, 10, 30, 5, 6, 28, 12, 11, 26};
constexpr int32_t kAwardKinds[] = {3, 4, 5, 6, 8, 9, 10, 11, 12, 13, 14, 26, 28, 30};

int32_t Count(int32_t kind) {
    const QueueRow r = Row(kind);
    return r.count ? *r.count : 0;
}

GameModeBase* Mode() { return GameMgr()->GetGameMode(); }
IGameData* Data() { return GameMgr()->GetGameData(); }

// Sends a hint to the HUD with up to three argument slots.
void Hint(unsigned long id, void* a1 = nullptr, void* a2 = nullptr, void* a3 = nullptr, void* a4 = nullptr,
          void* a5 = nullptr) {
    SendHintToZifScreen("mhud", id, a1, a2, a3, a4, a5);
}
void* Value(intptr_t v) { return reinterpret_cast<void*>(v); }

// Takes the newest entry of a queue (the count goes down by one).
void TakeNewest(int32_t kind, int32_t* outKind, long* a, long* b, long* c) {
    const QueueRow r = Row(kind);
    const GUI_QueEntry_t& e = r.entries[--*r.count];
    *outKind = kind;
    *a = e.a;
    *b = e.b;
    *c = e.c;
}

void AppendEnd(GUI_EndQueEntry_t* queue, int32_t* count, int32_t kind, int32_t a, int32_t b, int32_t c) {
    if (*count >= 10) {
        Diag_Printf("GUI: message queue of kind %d is full; message dropped", kind);
        return;
    }
    queue[(*count)++] = {kind, a, b, c};
}

// The wrap-up lists of player c's golfer-bonus record, updated for trophy (4, 8) and unlock (5, 6)
// messages: the trophy list (20), the unlocked-golfer list (5) and the unlocked-course list (5).
void NoteGolferBonus(int32_t kind, int32_t a, int32_t c) {
    GolferBonus_t* g = c >= 0 && c < 4 ? GM_GetGolferBonus(c) : nullptr;
    if (g == nullptr) return;
    auto append = [](uint8_t* list, uint8_t& count, int32_t capacity, int32_t value) {
        if (count < capacity) list[count++] = static_cast<uint8_t>(static_cast<int8_t>(value));
    };
    if (kind == 4 || kind == 8)
        append(g->awards0, g->awards0Count, 20, kind == 8 ? a + 23 : a);
    else if (kind == 5)
        append(g->awards3, g->awards3Count, 5, a);
    else if (kind == 6)
        append(g->awards2, g->awards2Count, 5, a);
}

bool AnyGroupQueued() {
    return GUI_IsLowImpactMessageQueued() || GUI_IsAwardMessageQueued() || GUI_IsEndTurnMessageQueued();
}

// The post-shot or end-of-turn UI shows, or a message of the three groups waits.
bool MustWait() {
    return g_GuiIsPostShotUiShowing || g_GuiIsEndTurnUiShowing || AnyGroupQueued();
}

void EndHoleAudio() {
    Gaud_ExitHole();
    Aud_ExitSession(1);
}

// Starts the next hole: the loader's queued-hole flag for a playoff or a new event (after a disc check
// when asked), else the next selected hole.
void StartNextHole(bool checkDisc) {
    IGameData* d = Data();
    if (d != nullptr && (d->IsPlayoffMode() || d->IsEventStartPending())) {
        if (!checkDisc || SwapDisc_IsOnDisc())
            HoleLoader_QueueNextHole();
        else
            SwapDisc_ChangeDisc();
    } else {
        GM_GotoNextSelectedHole();
    }
}

}  // namespace

GUI_QueEntry_t* GUI_QueueOfKind(int32_t kind, int32_t** count, int32_t* capacity) {
    const QueueRow r = Row(kind);
    if (count) *count = r.count;
    if (capacity) *capacity = r.capacity;
    return r.entries;
}

// ---- queues ------------------------------------------------------------------------------------------------

bool GUI_IsAllowedVantuCupMessage(int32_t kind) {
    switch (kind) {
    case 0: case 1: case 2: case 7: case 17: case 18: case 19: case 20: case 22: case 23: case 24: case 25:
        return true;
    default:
        return false;
    }
}

void GUI_QueUIMessageMessage(int32_t kind, int32_t a, int32_t b, int32_t c) {
    GameModeDriverManager* drivers = GMDriverMgr();
    if (drivers != nullptr && drivers->IsInFantasyVantuMode() && !GUI_IsAllowedVantuCupMessage(kind)) return;
    if (kind < 0 || kind > 30) return;
    NoteGolferBonus(kind, a, c);
    if (kind == 7) {
        for (int32_t i = 0; i < movieQued; ++i)
            if (movieQue[i].movie == a) return;
    }
    switch (kind) {
    case 18: case 19: case 20: case 25:
        AppendEnd(g_GuiEndGameMessageQueue, &g_GuiNumEndGameMessagesQueued, kind, a, b, c);
        return;
    case 21: case 22: case 23:
        AppendEnd(g_GuiEndHoleMessageQueue, &g_GuiNumEndHoleMessagesQueued, kind, a, b, c);
        return;
    case 17:
        tiedQue = 14;
        return;
    case 24:
        return;
    default:
        break;
    }
    const QueueRow r = Row(kind);
    if (*r.count >= r.capacity) {
        Diag_Printf("GUI: message queue of kind %d is full; message dropped", kind);
        return;
    }
    r.entries[(*r.count)++] = kind == 29 ? GUI_QueEntry_t{a, 0, 0} : GUI_QueEntry_t{a, b, c};
}

bool GUI_IsLowImpactMessageQueued() {
    for (int32_t k : kLowImpactOrder)
        if (Count(k) > 0) return true;
    return false;
}

bool GUI_IsAwardMessageQueued() {
    for (int32_t k : kAwardKinds)
        if (Count(k) > 0) return true;
    return false;
}

bool GUI_IsEndTurnMessageQueued() {
    return skillsChallengeSummaryQued > 0 || tiedQue != 0 || g_GuiNumEndHoleMessagesQueued > 0 ||
           g_GuiNumEndGameMessagesQueued > 0;
}

void GUI_GetNextLowImpactMessage(int32_t* kind, long* a, long* b, long* c) {
    for (int32_t k : kLowImpactOrder) {
        if (Count(k) > 0) {
            TakeNewest(k, kind, a, b, c);
            return;
        }
    }
    *kind = 0;
    *a = *b = *c = 0;
}

void GUI_GetNextAwardMessage(int32_t* kind, long* a, long* b, long* c) {
    for (int32_t k : kAwardOrder) {
        while (Count(k) > 0) {
            // A scenario entry without an image is dropped; the next entry of the group is taken.
            if (k == 9 && scenariosQue[scenariosQued - 1].a == -1) {
                Diag_Printf("GUI: scenario message without an image dropped");
                --scenariosQued;
                continue;
            }
            TakeNewest(k, kind, a, b, c);
            return;
        }
    }
    *kind = 9;
    *a = *b = *c = 0;
}

void GUI_GetNextEndTurnMessage(int32_t* kind, long* a, long* b, long* c) {
    if (skillsChallengeSummaryQued > 0) {
        TakeNewest(16, kind, a, b, c);
        return;
    }
    if (tiedQue != 0) {
        tiedQue = 0;
        *kind = 17;
        *a = *b = *c = 0;
        return;
    }
    GUI_EndQueEntry_t* q = nullptr;
    int32_t* n = nullptr;
    if (g_GuiNumEndHoleMessagesQueued > 0) {
        q = g_GuiEndHoleMessageQueue;
        n = &g_GuiNumEndHoleMessagesQueued;
    } else if (g_GuiNumEndGameMessagesQueued > 0) {
        q = g_GuiEndGameMessageQueue;
        n = &g_GuiNumEndGameMessagesQueued;
    }
    if (q == nullptr) {
        *kind = 17;
        *a = *b = *c = 0;
        return;
    }
    const GUI_EndQueEntry_t& e = q[--*n];
    *kind = e.kind;
    *a = e.a;
    *b = e.b;
    *c = e.c;
}

bool GUI_GetUIMessageQued() {
    return g_GuiQueueEndGameUI || queScorecard || queLeaderboard || g_GuiQueueEndGameScorecard ||
           g_GuiQueueEndGameLeaderboard || AnyGroupQueued();
}

bool GUI_CheckMessageQue() {
    if (!(g_GuiIsPostShotUiShowing || g_GuiIsPostShotUiRequested || g_GuiIsEndTurnUiShowing)) {
        if (GUI_IsLowImpactMessageQueued()) {
            int32_t screen = 16;
            float delay = 0.0f;
            int32_t one = 1;
            Hint(242, &screen, &delay, &one);
            g_GuiIsPostShotUiRequested = 1;
            return false;
        }
        if (GUI_IsEndTurnMessageQueued()) {
            g_GuiIsEndTurnUiShowing = 1;
            UIHighImpactMessages::ShowEndTurnMessages();
            return true;
        }
        if (GUI_IsAwardMessageQueued()) {
            Hint(379);
            return true;
        }
        if (g_GuiIsHoleLoadNeededAfterEndTurnUi) {
            g_GuiIsHoleLoadNeededAfterEndTurnUi = 0;
            StartNextHole(true);
        }
        if (queLeaderboard) {
            queLeaderboard = 0;
            GUI_BetweenHolesScorecard(true);
            return true;
        }
        if (queScorecard) {
            queScorecard = 0;
            GUI_BetweenHolesScorecard(false);
            return true;
        }
        if (g_GuiQueueEndGameLeaderboard) {
            g_GuiQueueEndGameLeaderboard = 0;
            GUI_EndOfGameScorecard(1);
            return true;
        }
        if (g_GuiQueueEndGameScorecard) {
            g_GuiQueueEndGameScorecard = 0;
            GUI_EndOfGameScorecard(0);
            return true;
        }
        if (g_GuiQueueEndGameUI) {
            g_GuiQueueEndGameUI = 0;
            if (MustWait()) {
                g_GuiQueueEndGameUI = 1;
            } else {
                EndHoleAudio();
                g_GuiIsEndGameUiShowing = 1;
                GameEffects_ResetGameEffectSettings();
                Hint(385);
            }
            return true;
        }
    }
    return g_GuiIsEndGameUiShowing || g_GuiIsHoleLoadingUiShowing || g_GuiIsEndTurnUiShowing;
}

void GUI_SaveQueueCounts(GUI_QueueCounts_t* out) {
    for (int32_t k = 0; k < 15; ++k) out->kind[k] = Count(k);
    out->miniGame = miniGameQued;
    out->miniGamePrompt = miniGamePromptQued;
    out->golferZQ = golferZQQued;
}

void GUI_RestoreQueueCounts(const GUI_QueueCounts_t& in) {
    for (int32_t k = 0; k < 15; ++k) *Row(k).count = in.kind[k];
    miniGameQued = in.miniGame;
    miniGamePromptQued = in.miniGamePrompt;
    golferZQQued = in.golferZQ;
}

// ---- scorecards and end of game ----------------------------------------------------------------------------

void GUI_BetweenHolesScorecard(bool leaderboard) {
    if (MustWait()) {
        (leaderboard ? queLeaderboard : queScorecard) = 1;
        return;
    }
    g_GuiIsHoleLoadingUiShowing = 1;
    if (leaderboard) return;
    GameModeBase* mode = Mode();
    void* battle = nullptr;
    if (mode != nullptr && mode->QueryInterface(25, battle) && battle != nullptr &&
        static_cast<GameModeBattle*>(battle)->IsClubChangeDue()) {
        if (gUIVirtualKeyboard.mState != ZifScreenSubscriber::kClosed) gUIVirtualKeyboard.Hide();
        gUIBattleGolf_ChooseAddRemove.Show();
        return;
    }
    Hint(248, Value(1), Value(0));
}

void GUI_EndOfGameScorecard(int32_t leaderboard) {
    if (MustWait()) {
        (leaderboard ? g_GuiQueueEndGameLeaderboard : g_GuiQueueEndGameScorecard) = 1;
        return;
    }
    EndHoleAudio();
    Gaud_OnScoreCard(1, 0);
    g_GuiIsEndGameUiShowing = 1;
    GameEffects_ResetGameEffectSettings();
    if (leaderboard) {
        Hint(248, Value(2), Value(1));
        EVENT_Trigger(0, 67, nullptr, -1);
    } else {
        Hint(248, Value(2), Value(0));
    }
}

int32_t GUI_GetQueuedBetweenHoleScorecard() { return s_eQueueBetweenGameScorecard; }
void GUI_ClearQueuedBetweenHoleScorecard() { s_eQueueBetweenGameScorecard = 0; }
bool GUI_IsEndGameUiShowing() { return g_GuiIsEndGameUiShowing != 0; }

void GUI_ForcePracticeEOH() {
    g_GuiIsEndGameUiShowing = 1;
    g_GuiIsHoleLoadingUiShowing = 0;
}

void GUI_RegisterEndTurnUiHidden() { g_GuiIsEndTurnUiShowing = 0; }

// ---- post-shot and award UI -------------------------------------------------------------------------------

void GUI_PostShotUIStart() {
    g_GuiIsPostShotUiShowing = 1;
    g_GuiIsPostShotUiRequested = g_GuiIsAwardsShowing = g_GuiIsEndTurnUiShowing = 0;
}

void GUI_PostShotUIFinished() {
    g_GuiIsPostShotUiShowing = g_GuiIsAwardsShowing = g_GuiIsPostShotUiRequested = 0;
}

bool GUI_IsPostShotUIAnimating(PlayerNumber_t) { return g_GuiIsPostShotUiRequested || g_GuiIsPostShotUiShowing; }
void GUI_StartAwardUI() { g_GuiIsAwardsShowing = 1; }
bool GUI_IsAwardUIAnimating() { return g_GuiIsAwardsShowing != 0; }
bool GUI_IStudioHasFocus(PlayerNumber_t) {
    return GUI_GamePaused || g_GuiIsPostShotUiRequested || g_GuiIsPostShotUiShowing;
}

void GUI_AdvancePostShotUI(PlayerNumber_t player) {
    Hint(243, Value(player + 1));
    GUI_HideAllHelpTips();
}

void GUI_HideAllHelpTips() {
    Hint(290, Value(0));
    Hint(289, Value(0));
    Hint(288, Value(0));
}

// ---- HUD forwards ---------------------------------------------------------------------------------------

void GUI_ShowPracticeModeIcon(uint8_t on) { Hint(381, Value(on ? 1 : 0)); }

void GUI_UpdateTargetInfo(float a, float b, float c, float d, int32_t e) { Hint(236, &a, &b, &c, &d, &e); }

void GUI_MoveTargetInfo(int32_t x, int32_t y, PlayerNumber_t player) {
    int32_t screen = 0;
    IGameData* d = Data();
    if (d != nullptr && d->IsUsingSplitScreen()) screen = player == 0 ? 2 : 3;
    Hint(238, &x, &y, &screen);
}


void GUI_ShowToggleFullScreenUI(uint8_t show) {
    if (show) {
        for (unsigned long h : {227ul, 226ul, 229ul, 231ul, 230ul}) Hint(h);
        Hint(233, Value(1));
    } else {
        Hint(232, Value(1));
    }
    fullVisible = show ? 1 : 0;
}

void GUI_ToggleUI(PlayerNumber_t, uint8_t show) { GUI_ShowToggleFullScreenUI(show); }
bool GUI_UIVisible(PlayerNumber_t) { return fullVisible != 0; }

void GUI_SendHint_0Params() {}
void GUI_SendHint_1Param() {}
void GUI_ShowTargetPlacement(int32_t, uint8_t, float, float, float) {}
void GUI_ShowRealtimeWindow() {}
void GUI_ShowScenarioWindow() {}
void DH_SetParams(long) {}
void DH_SetDelayedHint(unsigned short) {}
void GUI_MoneyBalanceUpdated(uint32_t) {}

// ---- caddie tips and the reactive difficulty-proofing message ------------------------------------------

void GUI_ShowCaddieTipWindow(int32_t kind, int32_t value) {
    if (GM_vGetOffLineShotClock()) return;
    SendHintToZifScreen("mhud", 234, &kind, &value, nullptr, nullptr, nullptr);
}
void GUI_ShowCaddieTipWindowText(int32_t kind, const char* text) {
    if (GM_vGetOffLineShotClock()) return;
    SendHintToZifScreen("mhud", 234, &kind, const_cast<char*>(text), nullptr, nullptr, nullptr);
}
void GUI_CaddieTipWindowIsOpen() { caddieTipUp = 1; }
bool GUI_IsCaddieTipWindowOpen() { return caddieTipUp != 0; }
void GUI_CaddieTipWindowClosed() { caddieTipUp = 0; }
bool GUI_IsReactiveKorvoProofingMessageOpen() { return gIsReactiveKorvoProofingMessageUp != 0; }
void GUI_RegisterReactiveKorvoProofingMessageClosed() { gIsReactiveKorvoProofingMessageUp = 0; }

void GUI_ShowPreSwingHud(PlayerNumber_t player) {
    if (reactiveKorvoProofingQued > 0) {
        const GUI_QueEntry_t e = reactiveKorvoProofingQue[--reactiveKorvoProofingQued];
        gIsReactiveKorvoProofingMessageUp = 1;
        const char* text = Locale_GetString(e.a > 0 ? "UI_KRctKPHard" : "UI_KRctKPEasy");
        std::snprintf(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "%s", text ? text : "");
        Locale_SubstToken(gTemporaryStringBuffer_UIHelpers, kUITemporaryStringBufferSize, "<#>", "%d", e.b);
        gUIPopup.ShowReactiveKorvoProofingPopup(nullptr, gTemporaryStringBuffer_UIHelpers);
    } else {
        CTIP_ShowCaddieTip(player);
    }
    GameModeBase* mode = Mode();
    if (mode != nullptr) mode->ShowPreSwingLowImpactMessages();
}

// ---- life cycle -------------------------------------------------------------------------------------------

void GUI_Init() {
    std::memset(spudstatusedthishole, 0, sizeof spudstatusedthishole);
    GUI_GamePaused = 0;
    g_GuiIsPostShotUiRequested = g_GuiIsPostShotUiShowing = g_GuiIsAwardsShowing = 0;
    g_GuiIsEndTurnUiShowing = g_GuiIsHoleLoadingUiShowing = g_GuiIsEndGameUiShowing = 0;
    g_GuiQueueEndGameScorecard = g_GuiQueueEndGameLeaderboard = queScorecard = queLeaderboard = 0;
    g_GuiQueueEndGameUI = g_GuiIsHoleLoadNeededAfterEndTurnUi = 0;
    fullVisible = 0;
    guiLastUIToggleFull = 0;
    caddieTipUp = 0;
    for (int32_t k = 0; k <= 30; ++k) {
        if (k == 15 || k == 16) continue;
        const QueueRow r = Row(k);
        if (r.count) *r.count = 0;
    }
    g_GuiNumEndGameMessagesQueued = g_GuiNumEndHoleMessagesQueued = 0;
    tiedQue = 0;
    s_eQueueBetweenGameScorecard = 0;
    checkTimer = 0;
    gUIErrorPopup.HideControllerPullPopup();
}

// ---- the written commentary during fly-bys -------------------------------------------------------------------

bool GUI_ShowLocalizedTextPopup() {
    if (SitDev_GetFlybySkippedOnInitFlag()) {
        SitDev_ResetDelayedFlyBy();
        return false;
    }
    if (Locale_GetLanguage() != 1 || gg.demo) return false;
    if (GameMgr() && GameMgr()->DEPRECATED_GetGameModeID() == 11) return false;
    if (SitDev_GetNumDelayedFlyBys() < 1) return false;
    UICommentaryPopup::Inst().ShowCommentaryPopup();
    return true;
}

void GUI_UpdateLocalizedTextPopup() { UICommentaryPopup::Inst().Update(); }

bool GUI_IsLocalizedTextPopupActive() { return UICommentaryPopup::Inst().IsPopupActive(); }

void GUI_HideLocalizedTextPopup() {
    if (Locale_GetLanguage() == 1) UICommentaryPopup::Inst().HideCommentaryPopup();
}
