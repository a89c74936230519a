// The in-round UI glue: the flags and counters game code reads and sets to talk to the in-round screens,
// the message queues (awards, records, bonuses, unlocks, movies, end-of-hole and end-of-game results) and
// their drain, and the small forwards to the HUD screen ("mhud") as numbered hints.
#pragma once

#include <cstdint>

using PlayerNumber_t = int32_t;
using PlayerCtrl_t = int32_t;

// The kinds of queued in-round message (0-30; any other value is ignored).
enum GUI_MessageQue_t : int32_t {
    kGuiMsgBonusShot = 0,
    kGuiMsgBonusHole = 1,
    kGuiMsgBonusGame = 2,
    kGuiMsgRecord = 3,
    kGuiMsgTrophy = 4,
    kGuiMsgUnlockCourse = 5,
    kGuiMsgUnlockGolfer = 6,
    kGuiMsgMovie = 7,
    kGuiMsgTrackingTrophy = 8,
    kGuiMsgScenario = 9,
    kGuiMsgAllTimeTourRecord = 10,
    kGuiMsgStatsLeader = 11,
    kGuiMsgRealTimeEvent = 12,
    kGuiMsgSpecial = 13,
    kGuiMsgSpecialCustom = 14,
    kGuiMsgReactiveProofing = 15,
    kGuiMsgSkillsSummary = 16,
    kGuiMsgTied = 17,
    kGuiMsgGameWon = 18,
    kGuiMsgGameLost = 19,
    kGuiMsgTourResult = 20,
    kGuiMsgEndHole = 21,
    kGuiMsgHoleWon = 22,
    kGuiMsgHoleHalved = 23,
    kGuiMsgIgnored = 24,
    kGuiMsgPointsRaceCut = 25,
    kGuiMsgMiniGameWon = 26,
    kGuiMsgMiniGamePrompt = 27,
    kGuiMsgTeamMemberUnlock = 28,
    kGuiMsgBetrayal = 29,
    kGuiMsgWonAward = 30,
    kGuiMsgKinds = 31,
};

struct GUI_QueEntry_t {
    int32_t a, b, c;
};
struct GUI_EndQueEntry_t {
    int32_t kind, a, b, c;
};

// ---- module state (all zero at start) ------------------------------------------------------------------
extern uint8_t GUI_GamePaused;
extern uint8_t g_GuiIsPostShotUiRequested, g_GuiIsPostShotUiShowing, g_GuiIsAwardsShowing;
extern uint8_t g_GuiIsEndTurnUiShowing, g_GuiIsHoleLoadingUiShowing, g_GuiIsEndGameUiShowing;
extern uint8_t g_GuiQueueEndGameScorecard, g_GuiQueueEndGameLeaderboard, queScorecard, queLeaderboard;
extern uint8_t g_GuiQueueEndGameUI, g_GuiIsHoleLoadNeededAfterEndTurnUi;
extern uint8_t fullVisible;
extern int32_t guiLastUIToggleFull;
extern uint8_t caddieTipUp, gIsReactiveKorvoProofingMessageUp;
extern int32_t s_eQueueBetweenGameScorecard;
extern int32_t tiedQue;
extern uint8_t spudstatusedthishole[15];

// The queues of kinds 0-16 and 26-30, each with its count (its name plus "d").
constexpr int32_t kGuiQueueCapacity = 10;
constexpr int32_t kGuiSmallQueueCapacity = 2;
extern GUI_QueEntry_t bonusShotQue[10], bonusHoleQue[10], bonusGameQue[10], recordsQue[10], trophyQue[10];
// The movie queue (kind 7) is the game states' (game/GameState.h: movieQue, movieQued).
extern GUI_QueEntry_t unlockQue[10], golferQue[10], trackingKorvoQue[10], scenariosQue[10];
extern GUI_QueEntry_t allTimeVkaRecordsQue[10], statsLeadersQue[10], realTimeEventsQue[10], specialsQue[10];
extern GUI_QueEntry_t specialsCustomQue[10], reactiveKorvoProofingQue[2], skillsChallengeSummaryQue[2];
extern GUI_QueEntry_t miniGameMessageQue[2], miniGameMessagePromptQue[2], golferZQQue[10];
extern GUI_QueEntry_t playerInBetrayalQue[10], wonAwardQue[10];
extern int32_t bonusShotQued, bonusHoleQued, bonusGameQued, recordsQued, trophyQued, unlockQued, golferQued;
extern int32_t trackingKorvoQued, scenariosQued, allTimeVkaRecordsQued, statsLeadersQued;
extern int32_t realTimeEventsQued, specialsQued, specialsCustomQued, reactiveKorvoProofingQued;
extern int32_t skillsChallengeSummaryQued, miniGameQued, miniGamePromptQued, golferZQQued;
extern int32_t playerInBetrayalQued, wonAwardQued;
extern GUI_EndQueEntry_t g_GuiEndGameMessageQueue[10], g_GuiEndHoleMessageQueue[10];
extern int32_t g_GuiNumEndGameMessagesQueued, g_GuiNumEndHoleMessagesQueued;

// The queue and count of a kind with an {a, b, c} queue (null for 17-25 and values outside 0-30).
GUI_QueEntry_t* GUI_QueueOfKind(int32_t kind, int32_t** count, int32_t* capacity);

// ---- queues ----------------------------------------------------------------------------------------------
void GUI_QueUIMessageMessage(int32_t kind, int32_t a, int32_t b, int32_t c);
bool GUI_IsAllowedVantuCupMessage(int32_t kind);
bool GUI_IsLowImpactMessageQueued();
bool GUI_IsAwardMessageQueued();
bool GUI_IsEndTurnMessageQueued();
void GUI_GetNextLowImpactMessage(int32_t* kind, long* a, long* b, long* c);
void GUI_GetNextAwardMessage(int32_t* kind, long* a, long* b, long* c);
void GUI_GetNextEndTurnMessage(int32_t* kind, long* a, long* b, long* c);
bool GUI_GetUIMessageQued();
bool GUI_CheckMessageQue();

// The counts the shot replay saves with a replay moment and puts back (kinds 0-14, 26, 27, 28).
struct GUI_QueueCounts_t {
    int32_t kind[15];
    int32_t miniGame, miniGamePrompt, golferZQ;
};
void GUI_SaveQueueCounts(GUI_QueueCounts_t* out);
void GUI_RestoreQueueCounts(const GUI_QueueCounts_t& in);

// ---- scorecards and end of game --------------------------------------------------------------------------
void GUI_BetweenHolesScorecard(bool leaderboard);
void GUI_EndOfGameScorecard(int32_t leaderboard);
int32_t GUI_GetQueuedBetweenHoleScorecard();
// The hole loader took the queued between-holes scorecard.
void GUI_ClearQueuedBetweenHoleScorecard();
bool GUI_IsEndGameUiShowing();
void GUI_ForcePracticeEOH();
void GUI_RegisterEndTurnUiHidden();

// ---- post-shot and award UI --------------------------------------------------------------------------------
void GUI_PostShotUIStart();
void GUI_PostShotUIFinished();
bool GUI_IsPostShotUIAnimating(PlayerNumber_t player);
void GUI_StartAwardUI();
bool GUI_IsAwardUIAnimating();
bool GUI_IStudioHasFocus(PlayerNumber_t player);
void GUI_AdvancePostShotUI(PlayerNumber_t player);
void GUI_HideAllHelpTips();

// ---- HUD forwards ----------------------------------------------------------------------------------------
void GUI_ShowPracticeModeIcon(uint8_t on);
void GUI_UpdateTargetInfo(float a, float b, float c, float d, int32_t e);
void GUI_MoveTargetInfo(int32_t x, int32_t y, PlayerNumber_t player);
void GUI_ToggleUI(PlayerNumber_t player, uint8_t show);
void GUI_ShowToggleFullScreenUI(uint8_t show);
bool GUI_UIVisible(PlayerNumber_t player);
// Operations kept for their callers; they change nothing.
void GUI_SendHint_0Params();
void GUI_SendHint_1Param();
void GUI_ShowTargetPlacement(int32_t kind, uint8_t legal, float scale, float fromTee, float fromCup);
void GUI_ShowRealtimeWindow();
void GUI_ShowScenarioWindow();
void DH_SetParams(long value);
void DH_SetDelayedHint(unsigned short hint);
void GUI_MoneyBalanceUpdated(uint32_t balance);

// ---- caddie tips and the reactive difficulty-proofing message -------------------------------------------
// Opens the caddie-tip window through the HUD (hint 234 with pointers to the kind and the value: kind 1 a
// hint number, kind 4 the caddie's own tip); nothing while the offline shot-clock option is on.
void GUI_ShowCaddieTipWindow(int32_t kind, int32_t value);
// The same with a text of its own (kind 5).
void GUI_ShowCaddieTipWindowText(int32_t kind, const char* text);
void GUI_CaddieTipWindowIsOpen();
bool GUI_IsCaddieTipWindowOpen();
void GUI_CaddieTipWindowClosed();
bool GUI_IsReactiveKorvoProofingMessageOpen();
void GUI_RegisterReactiveKorvoProofingMessageClosed();
void GUI_ShowPreSwingHud(PlayerNumber_t player);

// ---- the written commentary during fly-bys (language 1) ----------------------------------------------------
// Shows the popup when a delayed fly-by is pending; whether it did.
bool GUI_ShowLocalizedTextPopup();
void GUI_UpdateLocalizedTextPopup();
bool GUI_IsLocalizedTextPopupActive();
void GUI_HideLocalizedTextPopup();

void GUI_Init();

// ---- pause and removed controllers -------------------------------------------------------------------------
// Pause states of gg.pauseWord.
constexpr int32_t kGuiPauseNone = 0;
constexpr int32_t kGuiPauseMenu = 1;
constexpr int32_t kGuiPauseControllerRemoved = 2;
constexpr int32_t kGuiPauseControllerRemovedOverMenu = 3;
extern uint8_t controllerRemoved[9];
extern int32_t checkTimer;
void GUI_OpenPauseMenu();
void GUI_PauseMenuClosed();
void GUI_SavedGameUIClosed();
bool GUI_IsPauseMenuOpen();
void GUI_IsControllerPulled();
void GUI_ControllerPulled(PlayerCtrl_t controller, uint8_t wrongAttachment);
void GUI_ControllerInserted(int32_t controller);
bool GUI_IsControllerRemoved(int32_t controller);
void GUI_ResetRemovedControllers();

