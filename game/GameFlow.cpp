// The round and hole flow, and the per-frame game update with its controller watch.
#include "frontend/FE_Options.h"
#include "game/GameFlow.h"

#include "camera/CameraController.h"
#include "career/EarningsManager.h"
#include "career/GolferBonus.h"
#include "camera/GolfCamera.h"
#include "career/GameModeDriver.h"
#include "career/GameModeDriverVKATour.h"
#include "career/SeasonInfo.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Misc.h"
#include "core/Rumble.h"
#include "course/HoleLoader.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GOentry.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "hud/UIEliminationScoreCard.h"
#include "hud/UIHud.h"
#include "hud/UIScoreCard.h"
#include "savegame/MidRoundSave.h"
#include "savegame/SavedGameTask.h"
#include "frontend/SwapDisc.h"
#include "shot/CustomSwingFE.h"
#include "game/GameManager.h"
#include "game/GamePlayerManager.h"
#include "game/GameState.h"
#include "golferstate/GolferState.h"
#include "graphics/DynTex.h"
#include "graphics/ViewController.h"
#include "platform/base/Diag.h"
#include "ui/ZifControllerListener.h"

namespace {

// Carries a round from hole set-up through the end of turns, holes and the game to the choice of
// the next hole, and steps the game once per frame. An ended turn asks the mode whether the hole
// is finished and then the driver whether the game is. Golfers rest in the wait state between
// turns, and the frame update sets up the next one when all of them wait and no message is
// pending. Game data, player records and gg hold the shared state, while the HUD's flags decide
// which screen may open.
constexpr int32_t kModeStableford = 18;
constexpr int32_t kModeReplay = 10;
constexpr int32_t kEventEndTurn = 4;
constexpr int32_t kEventEndHole = 1;
constexpr int32_t kEventEndGame = 5;
constexpr int32_t kEventSpecialSwingDone = 61;
constexpr int32_t kEventFromSpecial = 87;
constexpr int32_t kEventGameOver = 85;
constexpr int32_t kEventHoleOverNotGame = 86;

GameModeBase* Mode() {
    return GameMgr()->GetGameMode();
}
IGameData* Data() {
    return GameMgr()->GetGameData();
}
// Null when there is no driver manager, so callers test the result before use.
GameModeDriver* Driver() {
    GameModeDriverManager* m = GameModeDriverManager::ms_Singleton;
    return m ? m->GetGameModeDriver() : nullptr;
}
bool ValidPlayer(PlayerNumber_t p) {
    return p >= 0 && p < 4;
}
// Held to 0-4 because the result bounds loops over the four player records.
int32_t NumPlayersOfGame() {
    const int32_t n = GetGamePlayerCount();
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}
// The same limit on gg's own count, which goes with gg.controller rather than with the player
// manager.
int32_t NumPlayersOfGG() {
    const int32_t n = gg.numberOfPlayers;
    return n < 0 ? 0 : (n > 4 ? 4 : n);
}

void HideOptions() {
    SendHintToZifScreen("mhud", 290, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 289, nullptr, nullptr, nullptr, nullptr, nullptr);
    SendHintToZifScreen("mhud", 288, nullptr, nullptr, nullptr, nullptr, nullptr);
}

CameraController_t* ViewCamera(GamePlayer* gp) {
    const int32_t view = gp->viewIndex;
    // A view index out of range gives null, and SetWaitAndEndCamera then leaves the cameras alone.
    return view >= 0 && view < VC_NUM_VIEWS ? &gViewControllers[view].sCameraController : nullptr;
}

void SetWaitAndEndCamera(PlayerNumber_t player) {
    GOLFERSTATE_Set(GSTATE_WAIT, player);
    GamePlayer* gp = GetGamePlayer(player);
    if (CameraController_t* cc = ViewCamera(gp))
        CameraController_SetCameraMode(cc, CAMMODE_FADEIN, player, gp->viewIndex);
}

// The player's ball put in the cup as by a concession: lie 12 on ball and predicted ball, at rest.
void PutBallInCup(GamePlayer* gp) {
    gp->shot.ball.lie = kGMLieInCup;
    gp->predictedBall.lie = kGMLieInCup;
    gp->shot.ball.motionState = 0;
}

// Moves the round to round hole `index`: its hole, and its course on the course kinds that carry one
// per round hole.
void MoveToRoundHole(IGameData* d, int32_t index) {
    // An index outside the round leaves hole and course as they were.
    if (index < 0 || index >= kRoundHoles) return;
    d->currentHoleIndex = index;
    d->currentHole = d->roundHole[index];
    if (d->HasCourseKind()) d->currentCourse = d->roundCourse[index];
}

bool TourSeasonDriver() {
    GameModeDriver* drv = Driver();
    void* out = nullptr;
    // Just the yes or no matters here; the interface pointer is dropped.
    return drv && drv->QueryInterface(GM_DRIVER_TOUR, out);
}

// The current event of player 0's season (0 without a profile).
int32_t TourSeasonEventID() {
    SeasonInfo* season = VkaTour_Season(0);
    return season ? season->GetEventID() : 0;
}

}  // namespace

// ---- bytes of gg without a named field --------------------------------------------------------------

uint8_t& GM_QuitGameFlag() {
    // Byte 1 of the same array is the main loop's leave request, so the flags here use 0, 2 and 3.
    return gg.stateBytes[0];
}
uint8_t& GM_ReplayPlayingFlag() {
    return gg.stateBytes[2];
}
uint8_t& GM_SkillZoneTeeFlag() {
    return gg.stateBytes[3];
}
uint8_t& GM_CourseConditionByte() {
    return gg.threeBytes[0];
}
uint8_t& GM_ZoomBlockedFlag() {
    return gg.threeBytes[1];
}
int32_t GM_FrameCounter() {
    // Whole frames as counted by GO_vAdvanceFrameTime; the count stands still while time is
    // frozen.
    return gg.sixteenthFrames[1];
}

int8_t& GM_PenaltyCount(PlayerNumber_t player) {
    static int8_t spare;
    // An invalid player gets a shared spare that is zeroed on each such call, so reads give 0 and
    // writes reach no player's record.
    if (!ValidPlayer(player)) return spare = 0;
    // Refers to the first byte in memory of a 32-bit total, so the count must be read and written
    // through this function, not as the whole word.
    return reinterpret_cast<int8_t&>(GetGamePlayer(player)->hole.roundTotals[5]);
}
int32_t& GM_ShotClockViolations(PlayerNumber_t player) {
    static int32_t spare;
    if (!ValidPlayer(player)) return spare = 0;
    return GetGamePlayer(player)->hole.roundTotals[6];
}
int32_t& GM_PlayoffScore(PlayerNumber_t player) {
    static int32_t spare;
    if (!ValidPlayer(player)) return spare = 0;
    return GetGamePlayer(player)->hole.roundTotals[4];
}

// ---- events ---------------------------------------------------------------------------------------------

void GM_RaiseEvent(PlayerNumber_t player, int32_t event, int32_t value) {
    EVENT_Trigger(player, event, nullptr, value);
}

// ---- the end-game screen --------------------------------------------------------------------------------

namespace {
// True while post-shot or end-turn UI is showing or a bonus, award or other message is queued; the
// end-game screen must wait for these.
bool HudBacklog() {
    return g_GuiIsPostShotUiShowing || g_GuiIsEndTurnUiShowing || bonusShotQued || bonusHoleQued ||
           bonusGameQued || specialsQued || specialsCustomQued || miniGamePromptQued ||
           playerInBetrayalQued || GUI_IsAwardMessageQueued() || skillsChallengeSummaryQued || tiedQue ||
           g_GuiNumEndGameMessagesQueued || g_GuiNumEndHoleMessagesQueued;
}
// The between-holes scorecard or the elimination scorecard is open.
bool ScorecardOpen() {
    return (gUIScoreCard.mState & ZifScreenSubscriber::kOpen) != 0 ||
           (gUIEliminationScoreCard.mState & ZifScreenSubscriber::kOpen) != 0;
}
}  // namespace

void GM_ShowEndGameScreen() {
    if (HudBacklog()) {
        // Nothing is closed yet. The flag counts as a pending message, so GM_Update keeps serving
        // the message queue in the frames that follow.
        g_GuiQueueEndGameUI = 1;
        return;
    }
    Gaud_ExitHole();
    Aud_ExitSession(1);
    g_GuiIsEndGameUiShowing = 1;
    GameEffects_ResetGameEffectSettings();
    SendHintToZifScreen("mhud", 385, nullptr, nullptr, nullptr, nullptr, nullptr);
}

// ---- hole set-up ----------------------------------------------------------------------------------------

void GM_InitForHole() {
    GameModeBase* mode = Mode();
    IGameData* d = Data();
    REPLAY_Init();
    if (BallTraceLine* trace = BallTraceLine::ms_Singleton) trace->Reset();
    gViewControllers[2].bActive = 0;
    gViewControllers[3].bActive = 0;

    const int32_t n = NumPlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        GamePlayer* gp = GetGamePlayer(p);
        gp->shot.ball.lie = 0;
        const int32_t tee = gg.teeColour[p];
        float teeLocation[4];
        const float* t = Ter_GetTeeLocation(tee);
        // Without a tee location for this colour the ball starts at the origin instead of reading
        // through null.
        for (int k = 0; k < 4; ++k) teeLocation[k] = t ? t[k] : 0.0f;
        Physics_InitBall(&gp->shot.ball, teeLocation, p, 0);
        // Copied after Physics_InitBall, so that the predicted ball starts from the same state as
        // the real one.
        gp->predictedBall = gp->shot.ball;
        for (int k = 0; k < 4; ++k) gp->shot.startPosition[k] = teeLocation[k];
        gp->SetTeePosition(teeLocation);
        // With all golfers waiting, GM_SetupGolfer_IfAllWaiting can pick the first one to play.
        GOLFERSTATE_Set(GSTATE_WAIT, p);
        gp->shot.dropPending = 0;
    }

    Wind_InitForHole();
    if (GameModeDriver* drv = Driver()) drv->PostHoleLoadInit();
    if (mode) mode->LoadHole();

    // A compilation course takes its holes from several courses, so the condition is looked up
    // again for each hole. Both indexes are checked before the table is read.
    if (d->IsCompilationCourse()) {
        const int32_t c = GM_CourseInfo_MapCompilationCourse(d->requestedCourse);
        const int32_t i = d->GetCurrentHoleIndex();
        if (c >= 0 && c < 10 && i >= 0 && i < kRoundHoles)
            GM_CourseConditionByte() = gCompilationCourses[c].holes[i][2];
    }

    GameEffects_ResetGameEffectSettings();
    GUI_Init();
    _shotClockOn = 0;
    // Runs over all four records, not just the players in the game, so nothing is left from an
    // earlier hole.
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        GM_ShotClockViolations(p) = 0;
        GetGamePlayer(p)->flagBytes[kFlagShotClockViolation] = 0;
    }
    // The clock needs both the option and at least two human players.
    _shotClockActive = GM_vGetOffLineShotClock() && GamePlayerMgr()->GetHumanPlayerCount() >= 2 ? 1 : 0;

    for (PlayerNumber_t p = 0; p < n; ++p) {
        GM_ClearTeamHoleBonusStats(p);
        GM_ClearHoleBonusFlags(p);
    }
    EarningsMgr()->ClearSpecialSpecialsForHole();
    d->eventStartPending = 0;

    // 4 lies outside the player numbers 0-3, so it names no golfer; GM_GetSecondHonors passes the
    // first golfer in its place.
    if (mode) d->currentGolfer = mode->GetHonors(4, 0);

    for (PlayerNumber_t p = 0; p < 4; ++p) {
        if (mode) {
            mode->m_playerWords[0][p] = 0;
            mode->m_playerWords[1][p] = 0;
        }
        GamePlayer* gp = GetGamePlayer(p);
        gp->flagBytes[kFlagHoleMulligan] = 0;
        gp->flagBytes[kFlagPickedUp] = 0;
    }

    // Undoes the flag that GM_GolferConcede_Hole sets.
    GameMgr()->SetGolferConceding(0);
    if (mode) mode->InitConfidence();
}

// ---- end of a turn ----------------------------------------------------------------------------------------

void GM_EndOfGolferTurn(PlayerNumber_t player, uint8_t fromSpecial) {
    if (!ValidPlayer(player)) {
        Diag_Printf("GM_EndOfGolferTurn: player %d is not one of 0-3; refused", static_cast<int>(player));
        return;
    }
    GameModeBase* mode = Mode();
    GamePlayer* gp = GetGamePlayer(player);
    if (CutawayMgr* cut = CutawayMgr::ms_Singleton) cut->CancelBallFlight(0, player);
    if (fromSpecial) {
        GM_RaiseEvent(player, kEventFromSpecial);
        // If the golfer is now in a cut scene, the rest of the turn's end is skipped: the AI is
        // not released, the mode is not told and the wait state does not overwrite the scene.
        if (GOLFERSTATE_GetCurrentState(player) == GSTATE_CUT_SCENE_NIS) return;
    }
    AICore_ReleasePhantom(player);
    AICore_ReleaseBrain(player);
    if (mode) mode->EndGolferTurn(player);
    Character_Sleep(gp->character);
    GM_RaiseEvent(player, kEventEndTurn);
    HideOptions();

    // The view index is checked before it selects a view controller. The event is raised only if
    // that camera still has a special swing set.
    const int32_t view = gp->viewIndex;
    if (view >= 0 && view < VC_NUM_VIEWS &&
        gViewControllers[view].sCameraController.m_SpecialSwing != CAMSPECIAL_NONE)
        GM_RaiseEvent(player, kEventSpecialSwingDone, 1);

    // A concession leaves the golfer in the conceded state, which the wait state below must not
    // replace.
    bool toWait = true;
    if (mode && mode->m_aiConcede && GM_CheckForAIConcede(player)) {
        GM_GolferConcede_Hole(player);
        // The hint takes a player number that starts at 1.
        SendHintToZifScreen("mhud", 243, HintValue(player + 1), nullptr, nullptr, nullptr, nullptr);
        HideOptions();
        toWait = false;
    }
    // Asked after the concession, because that puts balls in the cup and can finish the hole.
    if (mode && mode->HoleFinished(player, 0))
        GM_EndOfGolferTurn_HoleFinished(player);
    else if (toWait)
        GOLFERSTATE_Set(GSTATE_WAIT, player);
}

bool GM_CheckForAIConcede(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return false;
    GamePlayer* gp = GetGamePlayer(player);
    if (!PLR_IsAIController(gp->shot.controller) || gp->shot.ball.lie == kGMLieInCup) return false;
    // Three penalties are enough for an AI golfer to concede, even on the green, since this comes
    // before the green test.
    if (GM_PenaltyCount(player) > 2) return true;
    const int32_t hole = Data()->GetCurrentHoleIndex();
    if (hole < 0 || hole >= kRoundHoles) return false;
    if (gp->shot.ball.lie == kGMLieGreen) return false;
    const int32_t mine = gp->hole.strokes[hole];
    for (PlayerNumber_t q = 0; q < NumPlayersOfGG(); ++q) {
        if (q == player) continue;
        GamePlayer* other = GetGamePlayer(q);
        const int32_t lie = other->shot.ball.lie;
        // Concedes when more than three strokes behind a golfer who is on the green or in the cup:
        // 7 against 3 gives 4 and concedes, 7 against 4 does not.
        if ((lie == kGMLieGreen || lie == kGMLieInCup) && mine - other->hole.strokes[hole] > 3) return true;
    }
    return false;
}

void GM_GolferConcede_Hole(PlayerNumber_t player) {
    if (!ValidPlayer(player)) return;
    GameMgr()->SetGolferConceding(1);
    SendHintToZifScreen("mhud", 232, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();

    GamePlayer* gp = GetGamePlayer(player);
    PutBallInCup(gp);
    const int32_t hole = Data()->GetCurrentHoleIndex();
    if (hole >= 0 && hole < kRoundHoles) {
        // The 999 marks the hole as conceded. It also makes the difference in GM_CheckForAIConcede
        // negative, so this ball in the cup does not lead an AI golfer to concede as well.
        gp->hole.strokes[hole] = 999;
        GM_Putts(gp, hole) = 999;
    }

    const bool stableford = GameMgr()->DEPRECATED_GetGameModeID() == kModeStableford;
    // Outside Stableford the hole is over once a single golfer is left, so that ball goes in the
    // cup too and its golfer waits with strokes unchanged. In a two-player game one concession
    // ends the hole; with two others still out, play goes on. In Stableford the last golfer plays
    // on.
    if (!stableford) {
        const int32_t n = NumPlayersOfGame();
        int32_t out = 0;
        for (PlayerNumber_t q = 0; q < n; ++q)
            if (GetGamePlayer(q)->shot.ball.lie != kGMLieInCup) ++out;
        if (out == 1) {
            for (PlayerNumber_t q = 0; q < n; ++q) {
                if (q == player) continue;
                GamePlayer* other = GetGamePlayer(q);
                if (other->shot.ball.lie == kGMLieInCup) continue;
                PutBallInCup(other);
                GOLFERSTATE_Set(GSTATE_WAIT, q);
            }
        }
    }

    DH_DelayHints_BitArray |= 1u;
    DH_DelayHints_Param1 = player;
    g_GuiIsPostShotUiRequested = 1;
    // Flags, screen text and sound are cleared together, so the clock does not run on or stay
    // visible for a golfer who has conceded.
    _shotClockOn = 0;
    _shotClockPaused = 0;
    UI_SetMovieVariable("iHud.shotClockText", "");
    Gaud_StopShotClock();
    GOLFERSTATE_Set(GSTATE_CONCEDED, player);
}

bool GM_IsGolferConceding() {
    return GameMgr()->GolferConceding() != 0;
}

// ---- hole and game end ------------------------------------------------------------------------------------

void GM_EndOfGolferTurn_HoleFinished(PlayerNumber_t player) {
    GameModeBase* mode = Mode();
    IGameData* d = Data();
    GameModeDriver* drv = Driver();
    GM_RaiseEvent(player, kEventEndHole);
    bool gameOver = false;
    if (drv) {
        drv->EndHole();
        // Asked after EndHole, so the answer can take in the hole just played. Without a driver
        // the game does not end here.
        gameOver = drv->GameFinished(0);
    }

    // A playoff hole can be the last selected one again; the playoff test keeps the round's awards
    // and statistics from being recorded a second time.
    if (GM_CurrentlyOnLastHole() && !d->IsPlayoffMode() && !GM_SkillZoneTeeFlag()) {
        const bool fourRoundTour =
            TourSeasonDriver() && vkaModeDriver.GetRounds(TourSeasonEventID()) == 4;
        for (PlayerNumber_t p = 0; p < NumPlayersOfGame(); ++p) {
            // In a four-round tour event, players with the tournament flag are left out here.
            if (fourRoundTour && GetGamePlayer(p)->flagBytes[kFlagTournament]) continue;
            EarningsMgr()->CheckEndOfGameAwards(p, 0);
            GM_RecordIndividualRoundStats(p);
        }
    }

    if (gameOver) {
        GM_RaiseEvent(player, kEventGameOver);
        GM_EndOfGolferTurn_GameFinished(player);
        return;
    }
    GM_RaiseEvent(player, kEventHoleOverNotGame);
    if (mode) mode->EndTurnEndHoleNotGame(player);
    // Reached only when the game goes on, so a hole load is marked as needed once the end-of-turn
    // UI is done.
    g_GuiIsHoleLoadNeededAfterEndTurnUi = 1;
    // The scorecard is queued only if the mode wants one and neither the end-game nor the
    // hole-loading UI is already up.
    s_eQueueBetweenGameScorecard =
        mode && mode->m_scorecardAtEnd && !g_GuiIsEndGameUiShowing && !g_GuiIsHoleLoadingUiShowing ? 1 : 0;
}

void GM_EndOfGolferTurn_GameFinished(PlayerNumber_t player) {
    GameModeBase* mode = Mode();
    GM_RaiseEvent(player, kEventEndGame);
    if (GameModeDriver* drv = Driver()) drv->EndGame();

    // Replay mode leaves before the awards and handicaps, so a replayed game changes neither.
    if (GameMgr()->DEPRECATED_GetGameModeID() == kModeReplay) {
        GM_vEndOfGameExit();
        g_GuiIsEndGameUiShowing = 1;
        g_GuiIsHoleLoadingUiShowing = 0;
        SetWaitAndEndCamera(player);
        return;
    }

    const int32_t n = NumPlayersOfGame();
    for (PlayerNumber_t p = 0; p < n; ++p) EarningsMgr()->CheckEndOfGameAwards(p, 1);
    EarningsMgr()->AwardSpecialSpecialsGame();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (PLR_IsLocalHumanController(GetGamePlayer(p)->shot.controller)) GM_UpdateHandicaps(p);

    // A quit game or a demo skips the scorecard and returns before the golfer is set to wait and
    // the camera to fade.
    if (GM_QuitGameFlag() || gg.demo) {
        GM_ShowEndGameScreen();
        return;
    }
    if (mode && mode->m_scorecardAtEnd) {
        GUI_EndOfGameScorecard(mode->m_plainEndScorecard ? 0 : 1);
    } else if (mode && mode->ShowEndGameUIWithoutScorecard()) {
        GM_ShowEndGameScreen();
        // Set here as well, because GM_ShowEndGameScreen may only have queued the screen.
        // GM_SetupGolfer_IfAllWaiting is held off while this flag is set.
        g_GuiIsEndGameUiShowing = 1;
        g_GuiIsHoleLoadingUiShowing = 0;
    } else {
        GM_vEndOfGameExit();
        g_GuiIsEndGameUiShowing = 1;
        g_GuiIsHoleLoadingUiShowing = 0;
    }
    SetWaitAndEndCamera(player);
}

// ---- next golfer
// --------------------------------------------------------------------------------------------

void GM_SetupGolfer_IfAllWaiting() {
    const int32_t n = NumPlayersOfGame();
    // One golfer in another state is enough to put off the next turn; the test runs again on a
    // later frame.
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (GOLFERSTATE_GetCurrentState(p) != GSTATE_WAIT) return;
    // A character texture buffer that failed to open (none) cannot be loading: it counts as done.
    if (gCharDynTex && !gCharDynTex->IsAsyncLoadingDone()) return;
    // Comes before SetupNextGolfer, so that values from a mid-round save are in place when the
    // golfer is set up.
    MC_MidRoundSaveApplyPreShotOverrides_1();
    if (GameModeBase* mode = Mode()) mode->SetupNextGolfer();
}

PlayerNumber_t GM_GetSecondHonors() {
    GameModeBase* mode = Mode();
    if (!mode) return 0;
    const PlayerNumber_t first = mode->GetHonors(4, 0);
    return mode->GetHonors(first, 1);
}

// ---- hole order
// ------------------------------------------------------------------------------------------------

bool GM_GotoNextSelectedHole() {
    IGameData* d = Data();
    const int32_t current = d->GetCurrentHoleIndex();
    int32_t next = -1;
    // A negative index means no hole yet, so the search starts at 0; otherwise it starts behind
    // the current hole.
    for (int32_t i = (current < 0 ? 0 : current + 1); i < kRoundHoles; ++i)
        if (d->IsHoleSelected(i)) {
            next = i;
            break;
        }
    // With no selected hole left, nothing is changed and the caller learns that the round has no
    // next hole.
    if (next < 0) return false;
    // Mulligan type 2 gives one per nine: crossing from index 8 or lower to 9 or higher renews it,
    // also when unselected holes are skipped, as from 7 to 11.
    if (d->GetMulliganType() == 2 && current < 9 && next >= 9)
        for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayer(p)->flagBytes[kFlagMulliganUsed] = 0;
    MoveToRoundHole(d, next);
    // The round has already moved on at this point. If the disc must be changed, that is started
    // and no hole is queued here.
    if (SwapDisc_IsOnDisc())
        HoleLoader_QueueNextHole();
    else
        SwapDisc_ChangeDisc();
    return true;
}

bool GM_CurrentlyOnLastHole() {
    IGameData* d = Data();
    // Uses the same search as GM_GotoNextSelectedHole but changes nothing; the test for i >= 0
    // covers an index below -1.
    for (int32_t i = d->GetCurrentHoleIndex() + 1; i < kRoundHoles; ++i)
        if (i >= 0 && d->IsHoleSelected(i)) return false;
    return true;
}

void GM_Pick_PlayOffHole() {
    IGameData* d = Data();
    // The pool is copied once per game and before the selection is cleared below. Later playoff
    // holes are thus still drawn from the round's own holes, not from the single hole left
    // selected.
    if (d->refreshPlayoffPool) {
        for (int32_t i = 0; i < kRoundHoles; ++i) d->playoffPool[i] = d->holeSelected[i];
        d->refreshPlayoffPool = 0;
    }
    const int32_t current = d->GetCurrentHoleIndex();
    int32_t candidates[kRoundHoles];
    int32_t n = 0;
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (d->playoffPool[i] && i != current) candidates[n++] = i;
    if (GameModeBase* mode = Mode())
        mode->SelectHoleSet(0);
    else
        for (int32_t i = 0; i < kRoundHoles; ++i) d->holeSelected[i] = 0;
    int32_t chosen = current;
    // With holes 0, 1 and 2 in the pool and 2 just played, the candidates are 0 and 1, and a
    // random 5 gives 5 % 2 = 1, so hole 1. With no other candidate the current hole is played
    // again.
    if (n > 0) chosen = candidates[Misc_RandFunc(RANDOM_GAME) % static_cast<uint32_t>(n)];
    if (chosen < 0 || chosen >= kRoundHoles) return;
    MoveToRoundHole(d, chosen);
    // The chosen hole is selected after the clearing above, so the last-hole test sees it as part
    // of the round.
    d->holeSelected[chosen] = 1;
}

// ---- module opening and closing
// -----------------------------------------------------------------------------

void GM_vInitModuleONCE() {
    Data()->currentGolfer = 0;
}
void GM_vCloseModuleONCE() {}

void GM_InitModule_PreDataStream() {
    IGameData* d = Data();
    GameModeDriver* drv = Driver();
    // A driver's keep-data byte would keep the last game's data; no driver ever sets it, so every game
    // starts from cleared data.
    GM_ClearDataForNewGame();
    // The round starts at the first selected hole, which need not be index 0.
    for (int32_t i = 0; i < kRoundHoles; ++i)
        if (d->IsHoleSelected(i)) {
            MoveToRoundHole(d, i);
            break;
        }
    // Runs after the first hole is set, so a saved round can replace it.
    MC_MidRoundSaveOverrideStartingHole();
    if (drv) drv->StartGamePreData();
    // Makes the first playoff of this game copy a fresh pool from the selected holes.
    d->refreshPlayoffPool = 1;
}

void GM_InitModule_PostDataStream() {
    if (GameModeBase* mode = Mode()) mode->StartGamePostData();
}

void GM_DeInitModule() {
    GameModeBase* mode = Mode();
    // The wager is added to the profile of each flagged player who has one. This must come before
    // Shutdown, while the mode's wager fields still hold.
    if (mode && mode->m_wagerPlayer != 4 && mode->m_wager != 0)
        for (PlayerNumber_t p = 0; p < NumPlayersOfGG(); ++p)
            if (mode->m_playerWagered[p])
                if (UserInfo* profile = GetUserInfo(static_cast<uint8_t>(p))) profile->AddUserMoney(mode->m_wager);
    if (mode) mode->Shutdown();
    Input_vStopAllVibration();
}

void GM_SetModeType(GM_ModeType_t type) {
    // These two types leave the current mode in place.
    if (type == 23 || type == 24) return;
    GameMgr()->CreateGameMode(type);
}

void GM_CheckCurrentSettings() {}

// ---- per-frame update
// ----------------------------------------------------------------------------------------

int32_t ctrlPullDelay = 0;
// Counts frames without a human player's pad on the loading scorecard, apart from the front end's
// count in ctrlPullDelay.
int32_t ctrlPullDelay2 = 0;

namespace {
// Unlike HudBacklog this includes the queued end-game screens, leaderboards and scorecards but not
// UI that is already showing.
bool MessagePending() {
    return g_GuiQueueEndGameUI || queLeaderboard || queScorecard || g_GuiQueueEndGameLeaderboard ||
           g_GuiQueueEndGameScorecard || queOpponentQuit || queDisconnect || GUI_IsAwardMessageQueued() ||
           bonusShotQued || bonusHoleQued || bonusGameQued || specialsQued || specialsCustomQued ||
           miniGamePromptQued || playerInBetrayalQued || skillsChallengeSummaryQued || tiedQue ||
           g_GuiNumEndGameMessagesQueued || g_GuiNumEndHoleMessagesQueued;
}
}  // namespace

void GM_Update() {
    UI_UpdateMemCardModule();
    GameModeBase* mode = Mode();
    // The club house runs just its mode's update, without shot clock, message queue or golfer
    // set-up.
    if (gg.mode == GS_CLUBHOUSE) {
        if (mode) mode->Update();
        return;
    }
    if (gg.mode != GS_IG_PLAY_HOLE) return;
    if (mode) mode->Update();
    ShotClock_Update();
    if (g_GuiIsEndGameUiShowing && GUI_GamePaused) {
        GUI_CheckMessageQue();
    } else if (MessagePending()) {
        // A pending message goes first; the next golfer is set up on a later frame, when the queue
        // is empty.
        GUI_CheckMessageQue();
    } else if (mode && mode->m_waitForAllGolfers && !g_GuiIsEndGameUiShowing &&
               !g_GuiIsHoleLoadingUiShowing) {
        GM_SetupGolfer_IfAllWaiting();
    }
    Data()->lastUpdateFrame = GM_FrameCounter();
}

void GM_CheckControllerPulled() {
    bool humanPresent = false;
    for (int32_t i = 0; i < NumPlayersOfGG(); ++i)
        if (PLR_IsLocalHumanController(gg.controller[i])) humanPresent = true;

    if (gg.mode == GS_IG_PLAY_HOLE) {
        GameModeBase* mode = Mode();
        // The mode can turn the watch off for a hole in play.
        if (mode && !mode->CheckControllerPulled()) return;
        const int32_t fade = gViewControllers[0].sCameraController.m_Settings.m_FadeState;
        const bool fadeRunning = fade == CAMFADE_OUT || fade == CAMFADE_IN || fade == CAMFADE_OUT_DONE;
        // While the first view's camera fades, the check is put off unless the game is paused.
        if (!fadeRunning || GUI_GamePaused) GUI_IsControllerPulled();
        return;
    }
    if (CrAS_InTestSwing()) {
        GUI_IsControllerPulled();
        return;
    }
    // Also covers loading a hole with no local human outside the demo, where there is no player's
    // own pad to watch.
    const bool feWatch =
        ((gg.mode == GS_FE_RUN || gg.mode == GS_CLUBHOUSE) && FE_CurrentScreenNumber() != 49) ||
        (gg.mode == GS_IG_LOAD_HOLE && !humanPresent && !gg.demo);
    if (feWatch) {
        bool any = false;
        for (int32_t c = 0; c < 4; ++c)
            if (Input_bDoesPadExist(c)) any = true;
        // Any one of the four pads is enough here and starts the count again.
        if (any) {
            ctrlPullDelay = 0;
            return;
        }
        // The message comes on the 31st frame in a row without a pad, so a short dropout passes
        // unnoticed. The count then restarts and the message repeats at that interval.
        if (++ctrlPullDelay > 30) {
            ctrlPullDelay = 0;
            int32_t active = ZifControllerListener::GetActiveController();
            // The computer has no pad of its own, so the message goes to controller 0.
            if (active == kPlayerCtrlComputer) active = 0;
            GUI_ControllerPulled(active, 0);
        }
        return;
    }
    if (gg.mode == GS_IG_LOAD_HOLE && ScorecardOpen()) {
        bool anyHuman = false;
        int32_t missing = 0;
        for (PlayerNumber_t p = 0; p < NumPlayersOfGG(); ++p) {
            const PlayerCtrl_t c = gg.controller[p];
            if (!PLR_IsLocalHumanController(c)) continue;
            if (Input_bDoesPadExist(c)) {
                anyHuman = true;
                ctrlPullDelay2 = 0;
            } else {
                // With several pads missing, the last player's controller is the one named in the
                // message.
                missing = c;
            }
        }
        // One connected human pad is enough to hold the message back on the scorecard.
        if (anyHuman) return;
        if (++ctrlPullDelay2 > 30) {
            ctrlPullDelay2 = 0;
            GUI_ControllerPulled(missing, 0);
        }
    }
}
