// The rule set of a game: the base of every concrete game mode.
//
// The base supplies the rule-flag bytes and their defaults (ResetVars), a default for each of the 89
// virtual operations (mostly "nothing" or a fixed answer), the hole-selection operations on the game
// settings (single hole, hole sets, playoff holes, random 18), round queries, the confidence set-up of
// created golfers, the high-pressure camera effect, the post-shot yardage message and the stick reading
// of ball placement. Exactly one mode object is current, chosen by GameManager::CreateGameMode.
#pragma once

#include <cstdint>

#include "game/IGameData.h"

struct PhysicsBall_t;
namespace Dimple {
struct Data;
}

using GM_ModeType_t = int32_t;
using GM_HoleSelectType_t = int32_t;

class GameModeBase {
public:
    GameModeBase() { ResetVars(); }
    virtual ~GameModeBase() = default;

    // ---- virtual operations, in slot order ----
    virtual void Init() {}
    virtual void Update() {}
    virtual void Shutdown();
    virtual bool QueryInterface(GM_ModeType_t, void*& out) {
        out = nullptr;
        return false;
    }
    virtual int32_t GetScoreDisplayMode(uint8_t) { return 0; }
    virtual void GetCurrentScoreString(char*, int32_t) {}
    virtual void LoadHole() {}
    virtual void EndHole();
    virtual void InitTeeOff() {}
    virtual void InitConfidence();
    virtual bool BallInHole(PlayerNumber_t) { return false; }
    virtual bool InitialFlyByDone(PlayerNumber_t) { return false; }
    virtual bool PuttIsForWin() { return false; }
    virtual bool PuttIsForLead() { return false; }
    virtual int32_t GetCurrentLead(PlayerNumber_t) { return 0; }
    virtual int32_t GetPotentialLead(PlayerNumber_t) { return 0; }
    virtual void SetupNextGolfer();
    virtual PlayerNumber_t GetHonors(PlayerNumber_t, uint8_t) { return 0; }
    virtual bool HoleFinished(PlayerNumber_t, uint8_t) { return false; }
    virtual bool GameFinished(uint8_t) { return false; }
    virtual bool GoToPlayoff(uint8_t) { return false; }
    virtual void StartGamePreData() {}
    virtual void StartGamePostData() {}
    virtual void EndGame() {}
    virtual bool AllowsMidRoundSave() { return true; }
    virtual bool IsMidRoundSaveAllowedNow(PlayerNumber_t) { return true; }
    virtual void AwardWinnings() {}
    virtual void UpdateAfterShotTaken(PlayerNumber_t) {}
    virtual int32_t SpecialBeforeEndTurnHudHint() { return -1; }
    virtual void SetKorvoChallengeData(int32_t) {}
    virtual int32_t GetKorvoChallengeTrophy(PlayerNumber_t, const Dimple::Data&) { return -1; }
    virtual bool IsPuttForLead(PlayerNumber_t) { return false; }
    virtual bool IsPuttForWin(PlayerNumber_t) { return false; }
    virtual bool IsPuttForTie(PlayerNumber_t) { return false; }
    virtual int32_t GetPotentialHoleResult(PlayerNumber_t) { return 3; }
    virtual int32_t GetHoleWinner() { return 0; }
    virtual int32_t GetEliminationResults(char*, char*, char*, int32_t) { return 0; }
    virtual bool ShowEndGameUIWithoutScorecard() { return false; }
    virtual void PreShotInit(PlayerNumber_t) {}
    virtual void EndTurnEndHoleNotGame(PlayerNumber_t) {}
    virtual void ScorecardClosed() {}
    virtual bool ShotOverLimit(PlayerNumber_t) { return false; }
    virtual void RestartHole() {}
    virtual void SwingUpdateGUI(PlayerNumber_t) {}
    virtual void OverrideShotReset(PlayerNumber_t) {}
    virtual void OverrideTarget(float*) {}
    virtual bool RenderBallTarget(PlayerNumber_t) { return false; }
    virtual bool CheckControllerPulled() { return true; }
    virtual bool OKToShoot(PlayerNumber_t) { return false; }
    virtual void BallCollision(PlayerNumber_t) {}
    // The extra effect combination a landing ball makes in this mode (0: none).
    virtual int32_t TriggerSplash(PlayerNumber_t) { return 0; }
    virtual void CheckShotAwards(PlayerNumber_t) {}
    virtual void EndGolferTurn(PlayerNumber_t player);
    virtual bool BallOOB(PlayerNumber_t) { return false; }
    virtual void Mulligan(PlayerNumber_t) {}
    virtual bool PickTarget(PlayerNumber_t) { return false; }
    virtual void SetTimer(PlayerNumber_t, int32_t) {}
    virtual void HitBall(PlayerNumber_t) {}
    virtual bool PickPrevTarget(PlayerNumber_t) { return false; }
    virtual void CollisionActor(PlayerNumber_t, int32_t) {}
    virtual int32_t GreenType(PlayerNumber_t, int32_t) { return 0; }
    virtual void ShowYardage(PlayerNumber_t player);
    virtual int32_t GetEndGameLoadingScreen() { return -1; }
    virtual void ShowPreSwingLowImpactMessages() {}
    virtual bool IsArcadeMode() { return false; }
    virtual bool IsSkillZone() { return false; }
    virtual bool IsTeamGame() { return false; }
    virtual bool IsEliminationGame() { return false; }
    virtual bool IsSkills18() { return false; }
    virtual bool UsesConfidence() { return false; }
    virtual bool IsMiniGameMode() { return false; }
    virtual bool UseOneBallAI() { return false; }
    virtual int32_t GetModeSpecificTip() { return -1; }
    virtual int32_t GetModeSpecificTipString() { return -1; }
    virtual bool IsCPUPlayerDisabled() { return false; }
    virtual const char* NumPlyReqStrID() { return "UI_CharRq"; }
    virtual bool IsSpudHudUsed() { return false; }
    virtual bool AllowConcedeOption() { return false; }
    virtual void TriggerHighPressureMoment(PlayerNumber_t) {}
    virtual bool HighPressureMomentDidIt(PhysicsBall_t*, PlayerNumber_t) { return false; }
    virtual float GetHighPressureBlurAmount() { return 0.2f; }
    virtual float GetHighPressureShakeAmount() { return 0.015f; }
    virtual void HighPressureMoment();
    virtual bool OnSameTeam(PlayerNumber_t, PlayerNumber_t) { return false; }
    virtual bool UsePerfectShot() { return true; }
    virtual bool IsBetweenHoleScorecardUsed() { return true; }
    virtual void UpdateAnalogueControlllers(PlayerNumber_t player);
    virtual void FinishHole() {}

    // ---- non-virtual operations ----
    // Writes the defaults of the fields and rule flags; the restart-hole flag, the playoff holes, the
    // high-pressure flag and the course-name buffer keep their values.
    void ResetVars();
    void SetGameData(IGameData* data) { m_gameData = data; }
    IGameData* GetGameData() const { return m_gameData; }
    // The global player count held in the global game record.
    static int32_t GetNumPlayers();
    static void SetNumPlayers(int32_t n);

    uint8_t AllowReplays() const { return m_replays; }
    void SetAllowReplays(uint8_t on) { m_replays = on; }
    uint8_t AllowSpeedSlowButtons() const { return m_speedSlowButtons; }
    uint8_t AllowShotReset() const { return m_shotReset; }
    uint8_t Allow3ShotCam() const { return m_threeShotCam; }
    uint8_t HideUIOnSwing() const { return m_hideUIOnSwing; }
    uint8_t AllowCaddieTips() const { return m_caddieTips; }
    uint8_t AllowEnvironmentSounds() const { return m_environmentSounds; }
    uint8_t RemoveAllWind() const { return m_removeAllWind; }
    uint8_t GetCharacterPreshotReset() const { return m_characterPreshotReset; }
    uint8_t GetAIPreshotSetup() const { return m_aiPreshotSetup; }
    uint8_t IsHighPressureMoment() const { return m_highPressure; }
    void SetHighPressureMoment(uint8_t on) { m_highPressure = on; }
    void SetUserLevelledUp(uint8_t on) { m_userLevelledUp = on; }
    bool IsOldStyleTorrexMoment() const { return false; }

    void SetWager(uint32_t wager) { m_wager = wager; }
    void SetPlayerWagered(PlayerNumber_t p, uint8_t on) {
        if (p >= 0 && p < 4) m_playerWagered[p] = on;
    }
    void SetMatchHandicaps(PlayerNumber_t p, int8_t strokes) {
        if (p >= 0 && p < 4) m_matchHandicaps[p] = strokes;
    }
    void SetCustomUserID(PlayerNumber_t p) { m_customUserID = p; }
    int32_t GetPreShotAnimationsMode() const { return m_preShotAnimationsMode; }
    int32_t GetPostShotAnimationMode() const { return m_postShotAnimationMode; }
    int32_t CurrentHoleFlagIndex() const;

    // Hole selection and round queries on the game settings.
    void SelectHoleSet(GM_HoleSelectType_t type);
    void SelectSingleHole(int32_t index);
    void InitCurrentHoleToFirstSelected();
    void SetCurrentHole(int32_t index);
    bool OnFirstSelectedHole() const;
    int32_t GetNumberHolesToPlay() const;
    int32_t NumHolesInRound() const { return GetNumberHolesToPlay(); }
    int32_t NumHolesRemainingInRound() const;
    bool FullRoundOfGolf() const;
    void PickPlayOffHole();
    void SetupForNextPlayoffHole();
    // Builds a random round of four par 3s, four par 5s and par 4s from the courses the players have
    // unlocked. False (with a diagnostic, the round unchanged) when no course qualifies.
    bool SetRandom18Course();
    // "_" and the current course's identifier.
    const char* GetCourseName();

    // The fields of the base, in order; the concrete modes add theirs.
    IGameData* m_gameData = nullptr;
    int32_t m_playoffHoles[2] = {0, 1};
    PlayerNumber_t m_customUserID;
    PlayerNumber_t m_wagerPlayer;
    uint32_t m_wager;
    uint8_t m_playerWagered[4];
    int8_t m_matchHandicaps[4];
    // Rule flags.
    uint8_t m_showShotYardage;
    uint8_t m_ballHitHudHint;
    uint8_t m_strokeLimit;
    uint8_t m_plainEndScorecard;
    uint8_t m_scorecardAtEnd;
    uint8_t m_aiPreshotSetup;
    uint8_t m_characterPreshotReset;
    uint8_t m_tapIns;
    uint8_t m_restartHole = 0;
    uint8_t m_aiConcede;
    uint8_t m_holeShotStats;
    uint8_t m_roundStats;
    uint8_t m_waitForAllGolfers;
    uint8_t m_initialFlyBy;
    uint8_t m_caddieTips;
    uint8_t m_hideUIOnSwing;
    uint8_t m_threeShotCam;
    uint8_t m_shotReset;
    uint8_t m_specialMeterMoments;
    uint8_t m_speedSlowButtons;
    uint8_t m_replays;
    uint8_t m_environmentSounds;
    uint8_t m_cameraCollision;
    uint8_t m_removeAllWind;
    uint8_t m_bumpFromObstructions;
    uint8_t m_modePicksTargets;
    uint8_t m_userLevelledUp;
    uint8_t m_highPressure = 0;
    char m_courseName[6] = {};
    GM_HoleSelectType_t m_holeSelectType;
    int32_t m_preShotAnimationsMode;
    int32_t m_postShotAnimationMode;
    // Words that only the concrete modes use.
    int32_t m_modeWords[4];
    int32_t m_playerWords[2][4];

private:
    // The lowest selected round-hole index, or -1.
    int32_t FirstSelected() const;
};

// Asks for the post-shot panel after a post-shot hint (242) went to the HUD: the post-shot UI is marked
// requested unless the HUD has already started it on the hint.
void GM_RequestPostShotPanel();
