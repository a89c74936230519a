/*
 * Sets up and runs two modes: one that plays a saved shot again and one for free practice. For a
 * replay, StartGamePreData checks the current moment and sets course and hole, LoadHole sets the
 * ground conditions, and SetupNextGolfer restores the player and the seed before the shot. These
 * steps share m_momentUsable and do nothing while it is false. Practice brings its player to the
 * ball-placing state and ends a hole through m_finishHoleRequested, which FinishHole sets and
 * EndTurnEndHoleNotGame clears.
 */
#include "modes/GameModeReplay.h"

#include <cstring>

#include "anim/CharacterState.h"
#include "anim/SKABlender.h"
#include "camera/CameraScript.h"
#include "career/UserManager.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "course/Weather.h"
#include "game/GameCoreLinks.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "golferstate/Replay.h"
#include "graphics/ViewController.h"
#include "hud/UIHud.h"
#include "modes/GameModeSkillz18.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "shot/Physics.h"
#include "shot/Wind.h"

using namespace modes;

namespace {

constexpr int32_t kHoopsMode = 13;
constexpr int32_t kReplayMode = 10;
constexpr int32_t kHudHideHint = 232;

bool FromHoops(const REPLAY_MOMENT_t& m) {
    return m.mode == kHoopsMode;
}

WE_SWeatherMgr& Weather() {
    // The shared pointer wins when it is set; the static manager is the fallback, so callers
    // always get an object.
    return WE_gpWeatherMgr ? *WE_gpWeatherMgr : WE_gWeatherMgr;
}

void HideFullScreenHud() {
    SendHintToZifScreen("mhud", kHudHideHint, HintValue(1), nullptr, nullptr, nullptr, nullptr);
    // The visible flag and the frame of the last toggle are updated with the hint, so that the
    // game's own record agrees with what the screen was told.
    fullVisible = 0;
    guiLastUIToggleFull = GM_FrameCounter();
}

}  // namespace

// ---- replay ----------------------------------------------------------------------------------------------

void GameModeReplay::Init() {
    m_holeShotStats = 0;
    m_roundStats = 0;
    m_initialFlyBy = 0;
    m_aiPreshotSetup = 0;
    m_caddieTips = 0;
    IGameData& g = *m_gameData;
    g.maxGolfers = 1;
    g.minGolfers = 1;
    g.SetCurrentHole(0);
    g.currentRound = 0;
    g.scoreType = 0;
    g.mulliganType = 0;
    g.playoffMode = 0;
    g.usingSplitScreen = 0;
    gg.numberOfPlayers = 1;
    // Until StartGamePreData accepts a moment, the later steps leave the game untouched.
    m_momentUsable = false;
}

bool GameModeReplay::QueryInterface(GM_ModeType_t type, void*& out) {
    // Any other type clears the out pointer, so a caller cannot pick up an old value.
    if (type != kReplayMode) {
        out = nullptr;
        return false;
    }
    out = this;
    return true;
}

void GameModeReplay::ApplyWeatherOverride() const {
    WE_SWeatherMgr& w = Weather();
    w.bIntensityFixedByReplay = 1;
    // The low 16 bits are read as a signed number of hundredths: 75 gives an intensity of 0.75.
    w.fRainIntensity = static_cast<float>(static_cast<int16_t>(currentReplayMoment.weather)) / 100.0f;
}

void GameModeReplay::StartGamePreData() {
    const REPLAY_MOMENT_t& m = currentReplayMoment;
    // A moment that fails the shot replay's checks is not used: nothing is changed and the replay ends at
    // its first GameFinished.
    m_momentUsable = m.valid == 1 && REPLAY_CheckMoment(m);
    if (!m_momentUsable) {
        Diag_Printf("replay: the current moment is not valid; the replay changes nothing and ends");
        return;
    }
    IGameData& g = *m_gameData;
    const int32_t flag = m.flag;
    // The saved flag position goes to all the round's holes, so it holds whichever hole index is
    // looked up.
    for (int32_t i = 0; i < kRoundHoles; ++i) g.flagPosition[i] = flag;
    gg.pin = static_cast<int8_t>(flag);
    g.SetCurrentCourse(m.course);
    SelectHoleSet(0);
    const int32_t hole = m.hole;
    // The hole is marked after SelectHoleSet, so that the call cannot undo the choice.
    g.holeSelected[hole] = 1;
    g.SetCurrentHole(static_cast<uint32_t>(hole));

    gg.timeOfDayHour = m.timeOfDay[0];
    gg.timeOfDayMinute = m.timeOfDay[1];
    gg.courseSetting = m.courseSetting;
    gg.expertMode = m.expert;
    gg.options.season = m.season;
    gg.teeColour[0] = m.tee;
    gg.numberOfPlayers = 1;
    gg.replaying = 1;
    GLOBALS_SetOptionFlag(OPTION_CUSTOM_COURSE, 0);
    // Only setting 3 fixes the rain this early; RestartHole does it for settings 1 to 3.
    if (m.courseSetting == 3) ApplyWeatherOverride();

    if (FromHoops(m)) {
        GameModeSkillz18::ClearTargets();
        // The moment holds the strokes taken before the shot, so 3 strokes mean that shot 4 is
        // replayed.
        GameModeSkillz18::m_currentShotNumber = m.strokes + 1;
        if (GameModeSkillz18::m_currentShotNumber > 0) GameModeSkillz18::m_bReplayingFromSave = 1;
        GameModeSkillz18::m_ringScale = m.ringScale;
    }
}

void GameModeReplay::LoadHole() {
    if (!m_momentUsable) return;
    const REPLAY_MOMENT_t& m = currentReplayMoment;
    Physics_SetGreenSpeed(m.greenSpeed);
    Physics_SetGreenHardness(m.greenHardness, m.greenBounceOffset);
    Physics_SetFairwaySpeed(m.fairwaySpeed, m.fairwayBounceOffset);
    Physics_SetRoughLength(m.roughLength);
    Physics_SetTreeDensity(m.treeDensity);
    gg.specialCourse[0] = m.specialCourse;
    gg.specialCourse[1] = m.proofing;
}

void GameModeReplay::RestartHole() {
    if (!m_momentUsable) return;
    const int32_t setting = currentReplayMoment.courseSetting;
    if (setting >= 1 && setting <= 3) ApplyWeatherOverride();
}

void GameModeReplay::SetupNextGolfer() {
    if (!m_momentUsable) return;
    REPLAY_MOMENT_t& m = currentReplayMoment;
    GamePlayer* gp = GetGamePlayer(0);
    m_gameData->currentGolfer = 0;
    Wind_SetPhysicsWind(m.windSpeed, m.windDirection);

    // The player's records, position and ball as they were before the shot.
    Player_MC_t image;
    // The length comes from the image, so the moment's record must hold at least that many bytes.
    std::memcpy(image.bytes, m.player, sizeof image.bytes);
    if (!gp->CopyFromMemoryCardData(&image)) {
        Diag_Printf("replay: the moment's player record is refused; the replay changes nothing more");
        // Clearing the mark also stops Update and RestartHole from working with a moment whose
        // player could not be restored.
        m_momentUsable = false;
        return;
    }
    const int32_t i = HoleIndex(*m_gameData);
    if (i >= 0) gp->hole.strokes[i] = m.strokes;
    // The position is copied out first, so that the two calls below do not read it from the very
    // ball they are setting up.
    float position[4];
    for (int k = 0; k < 4; ++k) position[k] = gp->shot.ball.position[k];
    Physics_InitBall(&gp->shot.ball, position, 0, 0);
    Physics_DropBall(&gp->shot.ball, position);
    if (gp->character) {
        Character_SelectGameClub(gp->character, gp->shot.club);
        Character_SelectGameShotType(gp->character, gp->shot.shotType);
    }

    // Capture the situation again, then put back what the capture overwrote.
    gg.replaying = 0;
    // Set after the ball has been initialised and dropped, so the capture below sees the flags of
    // the saved shot.
    gp->shot.ball.flags = m.ballFlags;
    // This has to be a full copy: m refers to the global moment that REPLAY_Save writes to. Any
    // further field that must survive the capture has to be put back in the list below as well.
    const REPLAY_MOMENT_t saved = m;
    REPLAY_Save(0);
    m.seed = saved.seed;
    m.windSpeed = saved.windSpeed;
    m.windDirection = saved.windDirection;
    m.courseSetting = saved.courseSetting;
    m.weather = saved.weather;
    m.spin1 = saved.spin1;
    m.spin2 = saved.spin2;
    m.ringScale = saved.ringScale;
    m.mode = saved.mode;
    gg.replaying = 1;

    // The same seed goes to the shot and to random stream 0, so that the replayed shot draws the
    // same numbers. Both are set after the capture and before the golfer enters the pre-shot
    // state, where the shot begins.
    gg.shotSeed = static_cast<int32_t>(static_cast<uint32_t>(m.seed));
    Misc_SetSeedFunc(static_cast<eRandomType>(0), static_cast<int32_t>(static_cast<uint32_t>(m.seed)));
    GOLFERSTATE_Switch(GSTATE_PRE_SHOT, 0);
}

void GameModeReplay::Update() {
    if (m_momentUsable && FromHoops(currentReplayMoment)) GameModeSkillz18::UpdateRingRotation();
}

void GameModeReplay::Shutdown() {
    GameModeBase::Shutdown();
    // The hoops values are static and outlive this mode, so they are cleared here; otherwise the
    // next hoops game would start in the middle of a replay.
    if (FromHoops(currentReplayMoment)) {
        GameModeSkillz18::m_currentShotNumber = 0;
        GameModeSkillz18::m_bReplayingFromSave = 0;
        GameModeSkillz18::ClearTargets();
    }
    USERMgr()->RestoreUserInfoPointersForRound(1);
}

// ---- practice ----------------------------------------------------------------------------------------------

void GameModePractice::Init() {
    m_strokeLimit = 0;
    m_scorecardAtEnd = 0;
    m_tapIns = 0;
    m_roundStats = 0;
    m_initialFlyBy = 0;
    m_specialMeterMoments = 0;
    m_restartHole = 1;
    m_preShotAnimationsMode = 0;
    m_postShotAnimationMode = 0;
    IGameData& g = *m_gameData;
    g.SetCurrentHole(0);
    g.scoreType = 0;
    g.maxGolfers = 1;
    g.minGolfers = 1;
    g.mulliganType = 1;
    g.currentRound = 0;
    g.playoffMode = 0;
    m_finishHoleRequested = 0;
}

void GameModePractice::PlaceBallWithFade() {
    GOLFERSTATE_Set(GSTATE_PLACE_BALL, 0);
    // The ball-placing state is set before this check, so a player without a view still places his
    // ball and merely gets no fade. The check also keeps the index inside gViewControllers.
    const int32_t view = GetGamePlayer(0)->viewIndex;
    if (view < 0 || view >= VC_NUM_VIEWS) return;
    CameraScriptSettings_t& s = gViewControllers[view].sCameraController.m_Settings;
    // The fade starts from black at half strength and runs for 0.5, with the time set back to 0 so
    // that a repeated call starts it again.
    s.m_FadeColour[0] = s.m_FadeColour[1] = s.m_FadeColour[2] = 0.0f;
    s.m_FadeColour[3] = 0.5f;
    s.m_FadeState = CAMFADE_IN;
    s.m_FadeTime = 0.0f;
    s.m_FadeDuration = 0.5f;
}

void GameModePractice::SetupNextGolfer() {
    m_gameData->currentGolfer = 0;
    PlaceBallWithFade();
}

void GameModePractice::RestartHole() {
    // Placing the ball anew is the whole restart: no strokes or scores are touched here.
    PlaceBallWithFade();
    HideFullScreenHud();
}

void GameModePractice::LoadHole() {
    HideFullScreenHud();
    // All four seats are visited whatever the number of players; those without a character are
    // skipped.
    for (PlayerNumber_t p = 0; p < 4; ++p)
        if (TCharacter* c = GetGamePlayer(p)->character) {
            // The golfer stands ready: its body clock runs again and state 3 is taken at once.
            SKATime_UnPause(&c->bodyTime);
            CharacterState_ResetSKAState(c);
            CharacterState_SetSKAState(c, 3);
            CharacterState_UpdateSKAState(c);
        }
}

bool GameModePractice::HoleFinished(PlayerNumber_t, uint8_t) {
    // A request ends the hole wherever the balls lie. Without one, every player has to be in the
    // cup.
    if (m_finishHoleRequested) return true;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p)
        if (!InCup(p)) return false;
    return true;
}

bool GameModePractice::GameFinished(uint8_t) {
    return NoSelectedHoleAfterCurrent(*m_gameData, kRoundHoles - 1);
}

void GameModePractice::FinishHole() {
    // The request must be set before the turn is ended, so that HoleFinished already answers true
    // while the turn is being closed.
    m_finishHoleRequested = 1;
    GM_EndOfGolferTurn(0, 1);
}

void GameModePractice::EndTurnEndHoleNotGame(PlayerNumber_t) {
    // The request is read before it is cleared: only a hole ended by FinishHole raises the loading
    // mark. If it stayed set, the next hole would count as finished at once.
    if (m_finishHoleRequested) g_GuiIsHoleLoadingUiShowing = 1;
    GUI_PauseMenuClosed();
    m_finishHoleRequested = 0;
}
