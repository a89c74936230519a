// The computer golfer's shot search: one brain plans one golfer's next shot by trial. It lists candidate
// targets, simulates a shot at each on a private copy of the player's ball with the full ball physics,
// corrects aim, club, shot type, trajectory and strength from where the simulated ball stopped, keeps the
// best attempt and writes it into the player's shot record. The search runs in slices of 0.1 s of ball
// time, a few per call, so it spreads over frames; slices are counted, never timed, so the same random
// seed decides a shot the same way on any machine.
//
// The same brain also spoils the decided shot by a controlled error, picks golfer-typical mishits and
// tweaks the golfer's attributes for the shot (the errors below).
#pragma once

#include <cstdint>

#include "game/GamePlayer.h"
#include "shot/Physics.h"

struct TGD_MaterialInfo;
struct TGD_ObjectInstanceInfo;
struct AINetworkRecord;

using ShotShape_t = int32_t;
using AIMishitType = int32_t;  // 0 none, 1 to 7 the golfer-typical mishits

constexpr Club_t kNoClub = 26;

struct AIPossibleShot {
    float m_target[4];
    float m_risk;
    float m_distToPin;
    Club_t m_club;
    Putter_t m_putter;
    ShotType_t m_shotType;
};

struct AIAttemptedShots {
    float m_aim[4];
    float m_finalPos[4];
    float m_hitPoint[4];
    float m_hitNormal[4];
    float m_hitVelocity[4];
    float m_impactData1[4];
    float m_impactData2[4];
    uint32_t m_targetIndex;
    Lie_t m_lie;
    uint8_t m_frozen;
    uint8_t m_collided;
    uint8_t m_acceptable;
    uint8_t m_touchedGreen;
    const TGD_MaterialInfo* m_hitMaterial;
    const TGD_ObjectInstanceInfo* m_hitObject;
    Club_t m_club;
    Putter_t m_putter;
    ShotType_t m_shotType;
    float m_strength;
    float m_trajectory;
    float m_aimYaw;
    ShotShape_t m_shotShape;
};

class AIBrain {
public:
    AIBrain();
    ~AIBrain();
    AIBrain(const AIBrain&) = delete;
    AIBrain& operator=(const AIBrain&) = delete;

    void InitialSetup();
    // One step of the search; true once it is done (state 8).
    bool Think(bool decideNow, bool flag2);

    // Target selection.
    void PickPossibleTargets();
    void OneBall_PickPossibleTargets();
    bool PickCharacterTarget();
    bool IsMyCharacter(uint32_t code);
    bool AddPossibleShot(const float* target, ShotType_t type, Club_t club, uint32_t nodeFlags);
    void AddClosestShot(AIPossibleShot& shot);
    float ComparePossibleShots(AIPossibleShot& a, AIPossibleShot& b);

    void SetupShot();
    void SetupShot(const float* target);
    void TargetPin();
    Club_t ChooseClub(const float* target, ShotType_t type);
    void ChooseStrength();
    float GetStrengthForEstimate(float estimate);
    float CalcBounceDist(const float* target, ShotType_t type, Club_t club);
    bool EvaluateShot();
    bool IsAcceptableShot(PhysicsBall_t& ball);
    float CompareAttemptedShots(AIAttemptedShots& a, AIAttemptedShots& b);
    bool SetupNextShotAttempt();
    bool IncrementShot(bool allowWrap);
    bool AdjustShot();
    void AdjustTarget();
    void HandleCollision(const float* point, const float* normal, const float* velocity,
                         const TGD_MaterialInfo* material, const TGD_ObjectInstanceInfo* object);
    void CopyAttemptToShotinfo(AIAttemptedShots& attempt, CoreShotInfo_t* shot);

    // Errors and mishits.
    void ScrewItUp();
    AIMishitType ChooseMishit(ShotType_t type, Club_t club);
    PhysicsMishitType GetPhysicsMishitType(AIMishitType kind);
    void ApplyMishit(AIMishitType kind, uint8_t shotModelFlag);
    void TweekStats();
    void CheckStats();

    // The attribute that governs the accuracy of a shot with this club from the ball's lie.
    STAT_e AccuracyType(Club_t club) const;
    // The shot type for a target (expertise by distance; a human's chip from sand becomes a pitch).
    ShotType_t ShotTypeFor(const float* target);
    AIPossibleShot& CurrentPossibleShot();

    PlayerNumber_t m_player;
    CoreShotInfo_t* m_shotInfo;
    uint32_t m_numPossibleShots;
    AIPossibleShot m_possibleShots[5];
    AIPossibleShot m_closestShot;
    AIAttemptedShots m_attempts[3];
    AIAttemptedShots m_bestAttempt;
    float m_aimDistance;
    PhysicsBall_t* m_ballCopy;
    uint32_t m_targetIndex;
    uint32_t m_attemptSlot;
    uint32_t m_attemptCount;
    uint32_t m_state;
    uint8_t m_shotModelFlag;
    AINetworkRecord* m_networkCursor;
    float m_closestDistSq;
    float m_closestEntryDistSq;
    int16_t m_nodeCursor;
    uint8_t m_haveClosestShot;
    uint8_t m_bestAcceptable;
    uint8_t m_inUse;
    uint8_t m_allowTargetSwitch;
    uint8_t m_phantom;
    float m_gain;

private:
    void ReAim(AIAttemptedShots& at, const float* point);
    bool IsComputer() const;
    void RaiseTrajectoryOrShorten(AIAttemptedShots& at, bool& giveUp, bool allowFlop);
    bool TryFlop(AIAttemptedShots& at);
};

// The putt band of a distance in yards: the first band whose putter reach covers it, else 9.
int32_t AI_PuttBand(float yards);
