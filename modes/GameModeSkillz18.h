// The hoops course (mode type 13): stroke play in which the first three shots of every hole may be played
// through rotating rings on poles. Each ring belongs to one of the first three shots; a ring the ball
// passes on its shot earns its points, two or more rings on one shot double the shot's ring points, and
// holing out adds a par bonus. The rings are world actors of kind 12 whose handler registers them into
// nine class-wide slots, three per shot.
#pragma once

#include <cstdint>

#include "core/UKernel.h"
#include "modes/GameModeStroke.h"

struct PhysicsBall_t;

// One ring slot.
struct SkillzTarget {
    int32_t actorId;       // the 16-bit id of the ring's actor
    TBasicActorS* actor;   // the ring's world actor, or none
    float radius;
    float scale[3];
    float centre[4];       // x, y, z; the fourth holds the radius
    float plane[4];        // unit axis and d = -(axis . centre)
    uint8_t shotNumber;    // 1-3: the shot whose group holds the slot; 0: free
    uint8_t colour[3];
    float spinSpeed;       // turns per second
    int32_t points;
    float spinAngle;       // radians, 0 to 2 pi
    uint8_t passed;        // the ball went through on the current shot
};

// The size of a hoop's instance data, from the record's key word.
constexpr uint32_t kHoopRecordSize = 56;

class GameModeSkillz18 : public GameModeStroke {
public:
    static constexpr int32_t kGroups = 3;
    static constexpr int32_t kSlotsPerGroup = 3;
    static constexpr int32_t kSlots = kGroups * kSlotsPerGroup;

    GameModeSkillz18();
    ~GameModeSkillz18() override = default;

    void Init() override;
    void Update() override;
    void Shutdown() override { GameModeBase::Shutdown(); }
    bool QueryInterface(GM_ModeType_t type, void*& out) override;
    int32_t GetScoreDisplayMode(uint8_t flag) override { return flag ? 1 : 8; }
    void GetCurrentScoreString(char* buffer, int32_t size) override;
    void LoadHole() override;
    void EndHole() override;
    bool BallInHole(PlayerNumber_t player) override;
    void EndGame() override { AwardWinnings(); }
    void AwardWinnings() override;
    int32_t GetHoleWinner() override;
    void PreShotInit(PlayerNumber_t player) override;
    void EndGolferTurn(PlayerNumber_t player) override;
    bool IsArcadeMode() override { return true; }
    bool IsSkills18() override { return true; }
    int32_t GetModeSpecificTip() override { return 25; }
    int32_t GetModeSpecificTipString() override { return 70; }
    bool IsCPUPlayerDisabled() override { return true; }
    bool IsSpudHudUsed() override { return true; }

    // Class-wide operations.
    static void UpdateRingRotation();
    static void RenderCallback();
    static void RenderHoop(SkillzTarget* slot);
    bool CheckBallAgainstHoop(PhysicsBall_t* ball, SkillzTarget* slot);
    void OnThroughTheHoop(const SkillzTarget* slot, PlayerNumber_t player);
    void ScoreUpdate_ShotEnd();
    // Actor handler of kind 12 (a hoop). Every command answers 0 and does nothing unless the hoops course
    // is the current mode or a saved hoops shot is being replayed.
    static int32_t BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
    static void BasicInit(TBasicActorS* actor, intptr_t chromo);
    // Frees all nine slots.
    static void ClearTargets();
    // The used slots of the group of shot `shot` (1-3), counted in order up to the first free one; 0 for
    // any other shot number.
    static int32_t RingsOfShot(int32_t shot);
    // Hoop records read and refused since the last ClearTargets (the tool's counts).
    static int32_t sRecordsRead;
    static int32_t sRecordsRefused;

    // Shared state.
    static SkillzTarget m_targets[kSlots];
    static int32_t m_currentShotNumber;
    static uint8_t m_bReplayingFromSave;
    static float m_ringScale;
    static float m_lastUpdateTm;

    // Per-mode state.
    uint8_t m_PrevPosValid = 0;
    float m_PrevBallPos[4] = {};
    uint8_t m_NoRingMessage = 0;
    struct Points {
        int32_t shot, ringTotal, parBonusTotal;
    };
    Points m_PlayerPoints[4] = {};
    int32_t m_ShotPhase = 0;
};

// The par bonus of a hole played e strokes against par (limited to -3..+3).
int32_t Skillz18_ParBonus(int32_t strokesOverPar);
