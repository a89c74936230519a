// The shot search of one brain: set-up, the simulation in slices, evaluation and correction of attempts.
// Target selection and the errors live in AIBrainTargets.cpp and AIBrainErrors.cpp.
#include "ai/AIBrain.h"

#include <cmath>
#include <cstring>

#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "ai/AIBrainInternal.h"
#include "core/GolfAllocator.h"
#include "course/TerrainGameData.h"
#include "game/GameManager.h"

using namespace ai_detail;

namespace ai_detail {

// Runs a trial-and-correct search as a state machine in Think. State 1 clears the brain and lists
// targets, state 3 builds an attempt, state 4 hits the private ball and state 5 moves it on until
// it stops or hits something. State 6 judges the result and either goes back to 4 with a corrected
// attempt or writes the best one and ends in 8. The attempts sit in a ring of three, so the
// corrections find the previous attempt at slot + 2 and the one before it at slot + 1, both modulo
// 3. A shot record must be set before Think is called, or the search ends at once.
const AITuning& Tuning() {
    static AITuning fallback;
    if (AICore* core = AICore::ms_Singleton) {
        static AITuning t;
        // Copied from the core on each call, so a change to the core's fields takes effect at the
        // next read. Callers share this one static object.
        t.perfectDistSq = core->m_perfectDistSq;
        t.initialGain = core->m_initialGain;
        t.simSlices = core->m_simSlicesPerFrame;
        t.maxAttempts = core->m_maxAttempts;
        t.heightFactor = core->m_heightFactor;
        t.puttHeightFactor = core->m_puttHeightFactor;
        return t;
    }
    return fallback;
}

// Takes off at most one turn, so the input must lie within one turn of the range: 4.0 becomes
// about -2.28, but 10.0 would still be above pi.
float WrapOnce(float yaw) {
    if (yaw > kPi) return yaw - 2.0f * kPi;
    if (yaw < -kPi) return yaw + 2.0f * kPi;
    return yaw;
}

// For yaws that may be several turns out. The limit of 64 steps ends the loops even for an
// infinite yaw, which subtraction never brings into range.
float Wrap(float yaw) {
    for (int i = 0; i < 64 && yaw > kPi; ++i) yaw -= 2.0f * kPi;
    for (int i = 0; i < 64 && yaw < -kPi; ++i) yaw += 2.0f * kPi;
    return yaw;
}

// Yaw 0 points along +z, and x is negated, so a point straight along +x gives -pi/2. Height is
// ignored.
float YawTo(const float* from, const float* to) {
    return WrapOnce(std::atan2(-(to[0] - from[0]), to[2] - from[2]));
}

void CurrentCup(float* out) {
    Physics_GetCupPosition(out);
}

void OverrideTarget(float* aim) {
    if (GameModeBase* mode = GameMgr()->GetGameMode()) mode->OverrideTarget(aim);
}

// Gives a valid reference in every case: a player outside 0 to 3, such as the 4 a new brain starts
// with, or one with no GamePlayer gets the default golfer data.
const GolferData_t& Golfer(PlayerNumber_t p) {
    static const GolferData_t none;
    if (p >= 0 && p < 4)
        if (const GamePlayer* player = GetGamePlayer(p)) return player->golfer;
    return none;
}

// Keeps 23 random bits and divides by 2^23, so the result runs from 0 up to but not including 1,
// and each value is exact in a float.
float RandUnit() {
    return static_cast<float>(Misc_RandFunc(RANDOM_GAME) & 0x7FFFFFu) * (1.0f / 8388608.0f);
}

}  // namespace ai_detail

// The table entries are divided by 3 to compare them with yards. A distance past the last entry
// gives 9, so the result can index ten bands without a check.
int32_t AI_PuttBand(float yards) {
    for (int32_t k = 0; k < 10; ++k)
        if (yards <= gPutterDistance[k] / 3.0f) return k;
    return 9;
}

AIBrain::AIBrain() {
    m_player = 4;
    m_shotInfo = nullptr;
    m_numPossibleShots = 0;
    std::memset(m_possibleShots, 0, sizeof m_possibleShots);
    std::memset(&m_closestShot, 0, sizeof m_closestShot);
    std::memset(m_attempts, 0, sizeof m_attempts);
    std::memset(&m_bestAttempt, 0, sizeof m_bestAttempt);
    m_aimDistance = 0.0f;
    // Owned by the brain and freed in the destructor. The class forbids copying, so two brains
    // cannot end up deleting the same ball.
    m_ballCopy = new (QV::golf) PhysicsBall_t();
    m_targetIndex = m_attemptSlot = m_attemptCount = 0;
    // State 1 makes the first Think do the full set-up.
    m_state = 1;
    m_shotModelFlag = 0;
    m_networkCursor = nullptr;
    m_closestDistSq = 1e11f;
    m_closestEntryDistSq = 1e10f;
    m_nodeCursor = 0;
    m_haveClosestShot = m_bestAcceptable = m_inUse = m_phantom = 0;
    m_allowTargetSwitch = 1;
    m_gain = Tuning().initialGain;
}

AIBrain::~AIBrain() {
    delete m_ballCopy;
}

// Leaves the player, the shot record, the state and the ball copy alone. It does clear m_phantom,
// so a value set before Think runs state 1 is lost.
void AIBrain::InitialSetup() {
    m_numPossibleShots = m_targetIndex = m_attemptSlot = m_attemptCount = 0;
    m_phantom = m_bestAcceptable = m_haveClosestShot = 0;
    m_allowTargetSwitch = 1;
    m_closestDistSq = 1e11f;
    m_closestEntryDistSq = 1e10f;
    m_gain = Tuning().initialGain;
    std::memset(m_possibleShots, 0, sizeof m_possibleShots);
    std::memset(&m_closestShot, 0, sizeof m_closestShot);
    std::memset(m_attempts, 0, sizeof m_attempts);
    std::memset(&m_bestAttempt, 0, sizeof m_bestAttempt);
    m_networkCursor = AICore::ms_Singleton ? AICore::ms_Singleton->m_aiNetworks : nullptr;
    m_nodeCursor = 0;
}

bool AIBrain::IsComputer() const {
    return m_shotInfo && m_shotInfo->controller == kCtrlComputer;
}

// Once a closest shot exists, m_targetIndex may equal m_numPossibleShots, one past the listed
// targets. The lookup therefore goes through PossibleShotAt instead of indexing m_possibleShots.
AIPossibleShot& AIBrain::CurrentPossibleShot() {
    return PossibleShotAt(*this, m_targetIndex);
}

// Does one step per call and returns true once state 8 is reached. With decideNow the search is
// cut short through state 7, which settles for what has been found so far.
bool AIBrain::Think(bool decideNow, bool) {
    if (decideNow) m_state = 7;
    switch (m_state) {
        case 0:
            if (!m_shotInfo) m_state = 8;
            break;
        case 1:
            if (!m_shotInfo) {
                m_state = 8;
                break;
            }
            InitialSetup();
            m_state = 2;
            PickPossibleTargets();
            m_state = 3;
            SetupShot();
            // SetupShot may have set state 8, so the move to 4 happens only if the state is still
            // 3.
            if (m_state == 3) m_state = 4;
            break;
        case 2:
            PickPossibleTargets();
            m_state = 3;
            [[fallthrough]];
        case 3:
            SetupShot();
            if (m_state == 3) m_state = 4;
            break;
        case 4: {
            if (!m_shotInfo || !m_ballCopy) {
                m_state = 8;
                break;
            }
            // Each attempt starts again from the real ball, because the copy still holds the end
            // of the previous simulation.
            AIAttemptedShots& at = m_attempts[m_attemptSlot];
            *m_ballCopy = m_shotInfo->ball;
            m_ballCopy->flags |= kBallPreview;
            const GolferData_t& g = Golfer(m_player);
            float t = at.m_trajectory;
            // A golfer certain to make mishit 7 has the trajectory squeezed from -1..1 into
            // 0.5..1: -1 gives 0.5, 0 gives 0.75 and 1 stays 1.
            if (g.mishitChance == 100 && g.mishitKind == 7) t = 0.75f + 0.25f * t;
            // A mishit is simulated only when its chance is 100. The search then corrects around
            // it like any other miss; a less likely mishit does not enter the plan.
            const PhysicsMishitType mishit =
                g.mishitChance == 100 ? GetPhysicsMishitType(ChooseMishit(at.m_shotType, at.m_club)) : 0;
            SetVec(at.m_impactData1, 0.0f, 0.0f, 1.0f, 0.0f);
            Physics_ShotImpact(m_ballCopy, at.m_club, at.m_putter, at.m_shotType, t,
                               GetStrengthForEstimate(at.m_strength), at.m_aimYaw, at.m_impactData1,
                               at.m_impactData2, mishit, m_shotModelFlag);
            m_state = 5;
        }
            [[fallthrough]];
        case 5: {
            AIAttemptedShots& at = m_attempts[m_attemptSlot];
            uint32_t n = Tuning().simSlices;
            // A phantom brain spends a quarter of the slices on shot type 0: 30 becomes 7 by
            // integer division.
            if (m_phantom && at.m_shotType == 0) n /= 4;
            // At least two slices per call, or 0.2 s of ball time, so the ball still moves on when
            // the tuning value is tiny or the division gave 0.
            if (n < 2) n = 2;
            for (uint32_t i = 0; i < n; ++i) {
                Physics_TimedSimulation(m_ballCopy, 0.1f, 1.0f);
                const int32_t ms = m_ballCopy->motionState;
                // HandleCollision sets m_collided while the ball is simulated in state 5. The
                // first collision ends the attempt, so where the ball would have bounced to is not
                // followed.
                if (at.m_collided || ms == 0 || ms == 1 || ms == 5) {
                    m_state = 6;
                    break;
                }
            }
            m_ballCopy->flags &= ~0x200u;
            // A ball still moving leaves the state at 5, and the next call carries on with the
            // same ball instead of hitting it again.
            if (m_state != 6) break;
        }
            [[fallthrough]];
        case 6:
            // EvaluateShot returns false when the search should end, and AdjustShot then does not
            // run. AdjustShot returns false when no attempt or target is left.
            if (EvaluateShot() && AdjustShot()) {
                if (m_state != 8) m_state = 4;
            } else {
                m_state = 8;
                // Writes the best attempt rather than the latest, since a correction can end up
                // worse than an earlier try.
                CopyAttemptToShotinfo(m_bestAttempt, m_shotInfo);
            }
            break;
        case 7: {
            m_state = 8;
            // Zero club, type and lie together mean the best attempt is still as InitialSetup
            // cleared it. The attempt in progress is written instead, for example when decideNow
            // arrives before the first ball has stopped.
            const bool empty =
                m_bestAttempt.m_club == 0 && m_bestAttempt.m_shotType == 0 && m_bestAttempt.m_lie == 0;
            CopyAttemptToShotinfo(empty ? m_attempts[m_attemptSlot] : m_bestAttempt, m_shotInfo);
            break;
        }
        default:
            break;
    }
    return m_state == 8;
}

ShotType_t AIBrain::ShotTypeFor(const float* target) {
    if (!m_shotInfo) return kShotFull;
    ShotType_t t = EXPERT_ChooseShotType(m_shotInfo, Dist3(m_shotInfo->ball.position, target));
    const Lie_t lie = m_shotInfo->ball.lie;
    if (!IsComputer() && lie >= 6 && lie <= 8 && t == kShotChip) t = kShotPitch;
    return t;
}

// Turns the aim against the sideways part of the stroke: a stroke direction of 0.1 shifts the yaw
// by -0.15 rad. The stroke direction must be set before this call, and the shot record must exist.
void AIBrain::ReAim(AIAttemptedShots& at, const float* point) {
    float yaw = YawTo(m_shotInfo->ball.position, point);
    const float s = at.m_impactData2[0];
    if (s != 0.0f) yaw = Wrap(yaw - 1.5f * s);
    at.m_aimYaw = yaw;
}

// Builds a fresh attempt for the current possible shot in the current slot, dropping what the slot
// held. On success the state is left to the caller; without a shot record it becomes 8.
void AIBrain::SetupShot() {
    if (!m_shotInfo) {
        m_state = 8;
        return;
    }
    AIPossibleShot& ps = CurrentPossibleShot();
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    std::memset(&at, 0, sizeof at);
    at.m_shotType = ps.m_shotType;
    at.m_club = ps.m_club;
    at.m_putter = ps.m_putter;
    Copy4(at.m_aim, ps.m_target);
    at.m_targetIndex = m_targetIndex;
    // ChooseStrength reads m_aimDistance along with the type, club and trajectory of the attempt,
    // so all of them must be set before it is called.
    m_aimDistance = HDist(m_shotInfo->ball.position, at.m_aim);
    at.m_trajectory = 0.0f;
    if (IsComputer()) {
        if (m_shotInfo->trajectoryPreset == 3) at.m_trajectory = 1.0f;
        if (m_shotInfo->trajectoryPreset == 4) at.m_trajectory = -1.0f;
    }
    ChooseStrength();
    // The first attempt at a target stays within full strength. Later corrections may go a little
    // above 1, until AdjustShot gives up at 1.03.
    if (at.m_strength > 1.0f) at.m_strength = 1.0f;
    SetVec(at.m_impactData1, 0.0f, 0.0f, 1.0f, 0.0f);
    at.m_shotShape = 0;
    // Must come before ReAim, which reads this stroke direction to offset the yaw.
    EXPERT_SetAIStrokeDirection(m_shotInfo, at.m_club, at.m_shotShape, at.m_impactData2);
    OverrideTarget(at.m_aim);
    ReAim(at, at.m_aim);
    // AdjustTarget may have halved the gain for the previous target, so a new target starts with
    // the full step again.
    m_gain = Tuning().initialGain;
}

// Replaces the target list with this single target, writes its first attempt to the shot record at
// once and leaves state 4, so the following Think calls simulate and refine it.
void AIBrain::SetupShot(const float* target) {
    if (!m_shotInfo) {
        m_state = 8;
        return;
    }
    m_targetIndex = 0;
    m_attemptSlot = 0;
    AIPossibleShot& ps = m_possibleShots[0];
    std::memset(&ps, 0, sizeof ps);
    Copy4(ps.m_target, target);
    ps.m_shotType = ShotTypeFor(target);
    ps.m_club = ChooseClub(target, ps.m_shotType);
    if (ps.m_club == kNoClub)  // "AI told to target impossible target, will most likely fail!"
        ps.m_club =
            EXPERT_ChooseClub(m_shotInfo, ps.m_shotType, HDist(m_shotInfo->target, target), false, this);
    ps.m_putter = EXPERT_ChoosePutter(m_player, HDist(m_shotInfo->ball.position, target), true);
    ps.m_distToPin = AIFeatureNetworkMgr::CalcDistToPin(target);
    m_numPossibleShots = 1;
    SetupShot();
    CopyAttemptToShotinfo(m_attempts[m_attemptSlot], m_shotInfo);
    m_state = 4;
    m_gain = Tuning().initialGain;
}

void AIBrain::TargetPin() {
    float cup[4];
    CurrentCup(cup);
    SetupShot(cup);
}

// Steps up from club 24 and returns the first club that is available and can make the shot.
// kNoClub means that none fits, and callers must check for it before using the result.
Club_t AIBrain::ChooseClub(const float* target, ShotType_t type) {
    if (!m_shotInfo) return kNoClub;
    if (type == kShotPutt)
        return EXPERT_ClubAvailable(m_shotInfo, kClubPutter, kShotPutt, this) ? kClubPutter : kNoClub;
    Club_t c = 24;
    if (!EXPERT_ClubAvailable(m_shotInfo, c, type, this)) EXPERT_ClubUp(m_shotInfo, type, &c, 1, this);
    for (int guard = 0; guard < kNumClubs + 1; ++guard) {
        // Drivers only from the tee, and only while the golfer has not mishit too many of them. The limit
        // is the shot record's shot variety, the per-player count of 3 to 6 drawn with the default shot.
        if (c <= 5 && !(m_shotInfo->driverMishitCount < m_shotInfo->shotVariety && m_shotInfo->ball.lie == 0))
            return kNoClub;
        if (EXPERT_ClubAvailable(m_shotInfo, c, type, this) &&
            AIFeatureNetworkMgr::IsShotPossible(m_shotInfo->ball.position, target, m_shotInfo, type, c, 0.0f))
            return c;
        const Club_t before = c;
        EXPERT_ClubUp(m_shotInfo, type, &c, 1, this);
        // ClubUp left the club unchanged, so there is no further one to try.
        if (c == before) break;
    }
    return kNoClub;
}

// Sets the strength and the putter of the current attempt. A target above the ball counts as
// farther: with a height factor of 1, a face angle of 30 degrees and 10 of rise, 5 is added.
// Lofted shots are affected less because the sine of the angle is taken off.
void AIBrain::ChooseStrength() {
    if (!m_shotInfo) return;
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    const AIPossibleShot& ps = CurrentPossibleShot();
    float d = m_aimDistance;
    const float h = ps.m_target[1] - m_shotInfo->ball.position[1];
    if (at.m_shotType == kShotPutt)
        d += Tuning().puttHeightFactor * h;
    else
        d += Tuning().heightFactor *
             (1.0f - std::sin(Physics_CalcFaceAngle(at.m_club, at.m_shotType, at.m_trajectory))) * h;
    // A target well below the ball can push the distance to zero or under, so it is held at 0.1.
    if (d < 0.1f) d = 0.1f;
    at.m_putter = EXPERT_ChoosePutter(m_player, d, true);
    at.m_strength =
        EXPERT_ChooseStrength(m_shotInfo, at.m_shotType, at.m_club, at.m_putter, at.m_trajectory, d);
    const float m = EXPERT_StrengthMultiplier(m_shotInfo, at.m_shotType, at.m_club, at.m_trajectory);
    // Keeps strength times multiplier at 1.5 or less: a multiplier of 2 with strength 0.9 would
    // give 1.8, so the strength becomes 0.75. A multiplier of zero or less is skipped, which also
    // avoids the division.
    if (m > 0.0f && at.m_strength * m > 1.5f) at.m_strength = 1.5f / m;
}

// Turns the stored strength, which is without the multiplier, into the power given to the physics,
// held to 0.01..1.5. Mishit 6 adds 0.1 and is clamped again, so 1.45 ends at 1.5.
float AIBrain::GetStrengthForEstimate(float e) {
    const AIAttemptedShots& at = m_attempts[m_attemptSlot];
    float s = Clamp(e * EXPERT_StrengthMultiplier(m_shotInfo, at.m_shotType, at.m_club, at.m_trajectory),
                    0.01f, 1.5f);
    if (ChooseMishit(at.m_shotType, at.m_club) == 6) s = Clamp(s + 0.1f, 0.01f, 1.5f);
    return s;
}

float AIBrain::CalcBounceDist(const float* target, ShotType_t type, Club_t club) {
    if (!m_shotInfo || club == kClubPutter) return 0.0f;
    float d = Dist3(m_shotInfo->ball.position, target);
    if (d < 0.01f) d = 0.01f;
    const float p = Clamp(Physics_EstimateShotPower(&m_shotInfo->ball, d, type, club), 0.1f, 1.5f);
    const float* row = nullptr;
    float bounce = 1.0f;
    if (Physics_GetShotTableAndSurfaceID(type, club, 1, &row, nullptr) && row) {
        int32_t i = static_cast<int32_t>(10.0f * p);
        // Row entry k belongs to power (k + 1) / 10. A power of 0.75 gives 7.5, so i is 7 and the
        // result lies halfway between row[6] and row[7]. The clamp keeps both reads within entries
        // 0 to 14.
        i = i < 1 ? 1 : i > 14 ? 14 : i;
        bounce = row[i - 1] + (row[i] - row[i - 1]) * (10.0f * p - std::trunc(10.0f * p));
    }
    return bounce + TrajectoryCorrection(club, m_shotInfo->ballInStance);
}

// A held ball passes before its motion or lie is looked at. Any other ball must have stopped, and
// sand rules it out only when both the current and the previous material are sand.
bool AIBrain::IsAcceptableShot(PhysicsBall_t& ball) {
    if (ball.flags & kBallHeld) return true;
    if (ball.motionState != kBallStopped) return false;
    if (ball.lie == 7 || ball.lie == 16 || ball.lie == 19) return false;
    if (MaterialTypes::getLieID(ball.currentMaterial) == kMatClassSand &&
        MaterialTypes::getLieID(ball.previousMaterial) == kMatClassSand)
        return false;
    return true;
}

// Positive means a is better, negative means b. The flags decide in order: frozen, touched green,
// acceptable, then not collided; only when all are equal do the distances and lies count.
float AIBrain::CompareAttemptedShots(AIAttemptedShots& a, AIAttemptedShots& b) {
    if (a.m_frozen != b.m_frozen) return float(a.m_frozen) - float(b.m_frozen);
    if (a.m_touchedGreen != b.m_touchedGreen) return float(a.m_touchedGreen) - float(b.m_touchedGreen);
    if (a.m_acceptable != b.m_acceptable) return float(a.m_acceptable) - float(b.m_acceptable);
    if (a.m_collided != b.m_collided) return float(b.m_collided) - float(a.m_collided);
    const AICore* core = AICore::ms_Singleton;
    const float lieA = core ? core->LieScore(a.m_lie) : 0.0f, lieB = core ? core->LieScore(b.m_lie) : 0.0f;
    const float* target = PossibleShotAt(*this, a.m_targetIndex).m_target;
    // A lower lie score is better. With equal lies, a at 10 from the pin and 3 from the target
    // against b at 12 and 2 gives (12 - 10) + (4 - 9) = -3, so b wins. Both are measured against
    // a's target, even if b aimed at another.
    return (lieB - lieA) +
           (AIFeatureNetworkMgr::CalcDistToPin(b.m_finalPos) -
            AIFeatureNetworkMgr::CalcDistToPin(a.m_finalPos)) +
           (DistSq3(b.m_finalPos, target) - DistSq3(a.m_finalPos, target));
}

// Returns false to end the search and true to go on, either with this target or with a new one
// already set up.
bool AIBrain::EvaluateShot() {
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    at.m_acceptable = IsAcceptableShot(*m_ballCopy);
    Copy4(at.m_finalPos, m_ballCopy->position);
    // After a collision the lie was already taken from the surface that was hit, and the ball
    // copy's own lie must not replace it.
    if (!at.m_collided) at.m_lie = m_ballCopy->lie;
    at.m_frozen = (m_ballCopy->flags & kBallHeld) ? 1 : 0;
    // The very first attempt is taken without comparing, because the best attempt is still all
    // zeros.
    if ((m_attemptCount == 0 && m_targetIndex == 0) || CompareAttemptedShots(m_bestAttempt, at) < 0.0f) {
        m_bestAcceptable = at.m_acceptable;
        m_bestAttempt = at;
        const float* target = PossibleShotAt(*this, at.m_targetIndex).m_target;
        if (DistSq3(at.m_finalPos, target) < Tuning().perfectDistSq || m_bestAttempt.m_lie == kLieInCup)
            return false;  // "AI found a perfect shot"
    }
    const bool puttOnGreen = m_shotInfo->ball.lie == kLieGreen && m_possibleShots[0].m_shotType == kShotPutt;
    // With a limit of 5, the switch comes when the count is 6, on the seventh attempt at the
    // target. A putt from the green keeps its target here.
    if (m_allowTargetSwitch && m_attemptCount > Tuning().maxAttempts && !puttOnGreen)
        return SetupNextShotAttempt();
    m_attemptCount += 1;
    m_attemptSlot = (m_attemptSlot + 1) % 3;
    return true;
}

// With 3 targets the indices are 0 to 2, and index 3 is used only when a closest shot exists.
// Beyond that, allowWrap lets the closest shot be tried again, unless the best attempt is frozen
// or acceptably on the green or fairway.
bool AIBrain::IncrementShot(bool allowWrap) {
    m_targetIndex += 1;
    if (!m_haveClosestShot) return m_targetIndex < m_numPossibleShots;
    if (m_targetIndex <= m_numPossibleShots) return true;
    if (!allowWrap) return false;
    const Lie_t lie = m_bestAttempt.m_lie;
    if ((m_bestAttempt.m_acceptable && (lie == kLieGreen || lie == kLieFairway)) || m_bestAttempt.m_frozen)
        return false;
    m_targetIndex = m_numPossibleShots;
    m_attemptCount = 1;
    m_attemptSlot = (m_attemptSlot + 1) % 3;
    return true;
}

bool AIBrain::SetupNextShotAttempt() {
    if (!IncrementShot(true)) return false;
    if (m_bestAttempt.m_shotType == kShotPutt && m_bestAttempt.m_lie == kLieGreen) return false;
    m_attemptSlot = 0;
    m_attemptCount = 0;
    for (;;) {
        SetupShot();
        if (m_bestAttempt.m_acceptable && !m_bestAttempt.m_collided) {
            // Skips a target that is farther from the pin than the best result by at least twice
            // that result's miss. With the best at 40 and a miss of 5, a target at 60 gives 60 -
            // 40 - 10 = 10 and is skipped, while one at 45 gives -5 and is tried.
            const float v = CurrentPossibleShot().m_distToPin -
                            AIFeatureNetworkMgr::CalcDistToPin(m_bestAttempt.m_finalPos) -
                            2.0f * Dist3(m_bestAttempt.m_finalPos, m_bestAttempt.m_aim);
            if (v >= 0.0f) {
                // No wrapping here, so the index only grows and the loop must end.
                if (!IncrementShot(false)) return false;
                continue;
            }
        }
        return true;
    }
}

// Changes the attempt only if a club for the flop is found. The aim then goes back to the plain
// target, because corrections learned with the pitch do not carry over.
bool AIBrain::TryFlop(AIAttemptedShots& at) {
    if (at.m_shotType != kShotPitch) return false;
    const AIPossibleShot& ps = CurrentPossibleShot();
    const Club_t c = ChooseClub(ps.m_target, kShotFlop);
    if (c == kNoClub) return false;
    at.m_shotType = kShotFlop;
    at.m_club = c;
    Copy4(at.m_aim, ps.m_target);
    m_aimDistance = HDist(m_shotInfo->ball.position, at.m_aim);
    ReAim(at, at.m_aim);
    ChooseStrength();
    return true;
}

// Raises a full shot's trajectory; else one club shorter; else (when allowed) a pitch becomes a flop;
// else the line is given up.
void AIBrain::RaiseTrajectoryOrShorten(AIAttemptedShots& at, bool& giveUp, bool allowFlop) {
    if (at.m_shotType == kShotFull && at.m_trajectory < 1.0f) {
        // The next attempt is copied from this one, so a second failure finds the trajectory
        // already at 1 and moves on to a shorter club.
        at.m_trajectory = 1.0f;
        m_shotInfo->ballInStance = 1.0f;
        ChooseStrength();
        return;
    }
    const Club_t before = at.m_club;
    EXPERT_ClubDown(m_shotInfo, at.m_shotType, &at.m_club, 1, nullptr);
    if (at.m_club != before) {
        ChooseStrength();
        return;
    }
    if (!allowFlop || !TryFlop(at)) giveUp = true;
}

// Builds the new attempt as a corrected copy of the previous one. True means there is an attempt
// to simulate, false that the search is over.
bool AIBrain::AdjustShot() {
    // A count of 0 means SetupShot has just made a fresh attempt, with no earlier result to learn
    // from.
    if (m_attemptCount == 0) return true;
    const AIAttemptedShots P = m_attempts[(m_attemptSlot + 2) % 3];
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    at = P;
    // The copied outcome must be cleared: HandleCollision ignores further contacts once m_collided
    // is set, and it never resets m_touchedGreen.
    at.m_collided = at.m_acceptable = at.m_frozen = at.m_touchedGreen = 0;
    at.m_hitMaterial = nullptr;
    at.m_hitObject = nullptr;
    bool giveUp = false;
    const float* ball = m_shotInfo->ball.position;

    // Goes round an object: aims beside it on the side the ball hit, leaving the aim point itself.
    auto goAround = [&](const TGD_ObjectInstanceInfo* obj, float H) {
        const float ox = obj->Centre[0].get(), oz = obj->Centre[2].get();
        // The sign of the cross product tells which side of the line to the object's centre was
        // hit. With the ball at the origin, the centre at z = 10 and the hit at x = 1, z = 9, it
        // is -10, and for H = 2 the new aim point is x = 2.25, z = 10.
        const float cross =
            (ox - ball[0]) * (P.m_hitPoint[2] - ball[2]) - (P.m_hitPoint[0] - ball[0]) * (oz - ball[2]);
        const float side = cross > 0.0f ? 1.0f : cross < 0.0f ? -1.0f : 0.0f;
        float v[3] = {-(oz - ball[2]) * side, 0.0f, (ox - ball[0]) * side};
        const float len = std::sqrt(v[0] * v[0] + v[2] * v[2]);
        // A hit exactly in line with the centre gives a zero vector, which is not divided, and the
        // point stays at the centre.
        if (len > 0.0f) v[0] /= len, v[2] /= len;
        float point[4] = {ox + (0.25f + H) * v[0], obj->Centre[1].get(), oz + (0.25f + H) * v[2], 1.0f};
        OverrideTarget(point);
        at.m_aimYaw = YawTo(ball, point);
    };

    if (P.m_collided) {
        const float dHit = HDist(ball, P.m_hitPoint);
        const float D = m_shotInfo->distanceToTarget;
        if (m_attemptCount > 3 && m_bestAttempt.m_collided) {
            giveUp = true;
        } else {
            if (dHit > D) AdjustTarget();
            const TGD_ObjectInstanceInfo* obj = P.m_hitObject;
            if (!obj) {
                // Without an object the hit was near-vertical ground, the only such contact
                // HandleCollision records, so the ball has to go over it.
                RaiseTrajectoryOrShorten(at, giveUp, true);
            } else if (dHit < 0.05f * D || dHit > 0.95f * D) {
                // A hit within the first or last 5 percent of the distance leaves too little room
                // to go round or over.
                giveUp = true;
            } else {
                const float H = obj->fRadius.get();
                const float h = P.m_hitPoint[1] - obj->Base[1].get();
                const TGD_MaterialInfo* m = P.m_hitMaterial;
                const bool foliage = m && (m->uiFlags.get() & 0x10);
                const float restitution = m ? m->fRestitution.get() : 0.0f;
                if (foliage && restitution < 0.0f) {
                    // With H = 2, a hit below 1 above the base is played under with a punch, one
                    // above 3.2 is played over, and anything between gives up the line.
                    if (h < 0.5f * H) {
                        if (at.m_shotType == kShotPunch) {
                            giveUp = true;
                        } else {
                            at.m_shotType = kShotPunch;
                            at.m_trajectory = 0.0f;
                            m_shotInfo->ballInStance = 0.0f;
                            ChooseStrength();
                        }
                    } else if (h > 1.6f * H) {
                        RaiseTrajectoryOrShorten(at, giveUp, false);
                    } else {
                        giveUp = true;
                    }
                } else if (foliage) {
                    goAround(obj, H);
                } else if (h > 0.8f * H) {
                    RaiseTrajectoryOrShorten(at, giveUp, true);
                } else if (dHit > 0.0f && std::atan(H / dHit) < 5.0f * kDegToRad) {
                    // Going round is tried only for an object that looks narrow from the ball: for
                    // a radius of 2 the 5 degree limit means a hit farther than about 22.9 away.
                    goAround(obj, H);
                } else {
                    giveUp = true;
                }
            }
        }
    } else if (P.m_lie == kLieWater) {
        AIPossibleShot& ps = CurrentPossibleShot();
        if (at.m_shotType == kShotPutt) {
            AdjustTarget();
        } else if (at.m_shotType == kShotFull && at.m_trajectory < 1.0f) {
            at.m_trajectory = 1.0f;
            AdjustTarget();
        } else if (m_attemptCount < 4) {
            // Move the target half a yard away from where the ball went in.
            float dir[3] = {ps.m_target[0] - P.m_finalPos[0], ps.m_target[1] - P.m_finalPos[1],
                            ps.m_target[2] - P.m_finalPos[2]};
            // ps is a reference, so the possible shot itself moves and later attempts are judged
            // against the new target. An offset of (3, 0, 4) has length 5 and shifts it by (0.3,
            // 0, 0.4).
            const float len = std::sqrt(dir[0] * dir[0] + dir[1] * dir[1] + dir[2] * dir[2]);
            if (len > 0.0f)
                for (int k = 0; k < 3; ++k) ps.m_target[k] += 0.5f * dir[k] / len;
            AdjustTarget();
        } else if (!TryFlop(at)) {
            giveUp = true;
        }
    } else if (P.m_lie >= 6 && P.m_lie <= 8 && m_shotInfo->ball.lie >= 6 && m_shotInfo->ball.lie <= 8) {
        TNetwork* from = AIFeatureNetworkMgr::GetEnclosingNetwork(ball, 14);
        TNetwork* to = AIFeatureNetworkMgr::GetEnclosingNetwork(P.m_finalPos, 14);
        if (from == to && P.m_hitVelocity[1] > 0.0f) {
            const Club_t before = at.m_club;
            EXPERT_ClubDown(m_shotInfo, at.m_shotType, &at.m_club, 1, nullptr);
            if (at.m_club != before)
                ChooseStrength();
            else if (!TryFlop(at))
                giveUp = true;
        } else {
            AdjustTarget();
        }
    } else {
        AdjustTarget();
    }

    // Strength of 1.03 or more means the shot asks for more than the club can give. Putts are
    // exempt.
    if (!giveUp && at.m_shotType != kShotPutt && at.m_strength >= 1.03f) giveUp = true;
    if (!giveUp) return true;
    m_gain = Tuning().initialGain;
    // When a computer golfer has used up the targets without an acceptable result, the first
    // attribute bonus is raised by 5 and the search restarts from target 0. The test against 5
    // limits how often this happens.
    if (IsComputer() && !m_bestAttempt.m_acceptable && m_targetIndex == m_numPossibleShots &&
        m_shotInfo->attrBonus[0] < 5) {
        m_targetIndex = 0;
        m_shotInfo->attrBonus[0] = static_cast<int8_t>(m_shotInfo->attrBonus[0] + 5);
        CheckStats();
        SetupShot();
        return true;
    }
    return SetupNextShotAttempt();
}

// Shifts the aim by the gain times the previous miss. With a gain of -0.5, a ball that ended 4 too
// far along z brings the aim back by 2. The aim was copied from the previous attempt, so the
// shifts add up.
void AIBrain::AdjustTarget() {
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    const AIAttemptedShots& P = m_attempts[(m_attemptSlot + 2) % 3];
    const AIPossibleShot& ps = CurrentPossibleShot();
    for (int k = 0; k < 3; ++k) at.m_aim[k] += m_gain * (P.m_finalPos[k] - ps.m_target[k]);
    // With three slots, slot + 1 is the attempt two back.
    if (m_attemptCount > 2) {
        const AIAttemptedShots& Q = m_attempts[(m_attemptSlot + 1) % 3];
        float dot = 0.0f;
        for (int k = 0; k < 3; ++k)
            dot += (Q.m_finalPos[k] - ps.m_target[k]) * (m_bestAttempt.m_finalPos[k] - ps.m_target[k]);
        // A negative product means that attempt and the best one missed on opposite sides, so the
        // steps are too big. Halving takes -0.8 to -0.4, and the -0.1 bound keeps the steps from
        // dying out: -0.15 becomes -0.1, not -0.075.
        if (dot < 0.0f) m_gain = std::fmin(m_gain * 0.5f, -0.1f);  // "Gain is now"
    }
    m_aimDistance = HDist(m_shotInfo->ball.position, at.m_aim);
    OverrideTarget(at.m_aim);
    ReAim(at, at.m_aim);
    ChooseStrength();

    auto fine = [&] {
        // Between 0.5 and 1.03 the club still suits the distance, so only aim and strength change.
        return at.m_shotType == kShotPutt || (at.m_strength >= 0.5f && at.m_strength < 1.03f);
    };
    if (fine() || at.m_shotType == kShotPunch) {
        ChooseStrength();
        return;
    }
    Club_t club = ChooseClub(at.m_aim, at.m_shotType);
    if (club == kNoClub) {
        // Another shot type at the possible shot's target: putt, chip, pitch, flop, then full.
        auto tryType = [&](ShotType_t t) {
            // On failure nothing is changed, so the types can be tried one after another. On
            // success the aim returns to the uncorrected target.
            const Club_t c = ChooseClub(ps.m_target, t);
            if (c == kNoClub) return false;
            at.m_shotType = t;
            club = c;
            Copy4(at.m_aim, ps.m_target);
            m_aimDistance = HDist(m_shotInfo->ball.position, at.m_aim);
            ReAim(at, at.m_aim);
            return true;
        };
        bool done = false;
        ShotType_t t = at.m_shotType;
        while (!done && t != kShotFull) {
            ShotType_t next;
            switch (t) {
                case kShotPutt:
                    next = kShotChip;
                    break;
                case kShotChip:
                    next = kShotPitch;
                    break;
                case kShotPitch:
                    next = kShotFlop;
                    break;
                default:
                    next = kShotFull;
                    break;
            }
            if (tryType(next)) {
                done = true;
            } else if (t == kShotPutt && m_shotInfo->ball.lie == kLieGreen) {
                done = true;  // keep the putter
            }
            t = next;
        }
        if (!done) {
            club = at.m_club;
            // The strength was already found outside 0.5..1.03, so below 1.03 here means under
            // 0.5: too much club, hence one shorter. Otherwise one longer.
            if (at.m_strength < 1.03f)
                EXPERT_ClubDown(m_shotInfo, at.m_shotType, &club, 1, this);
            else
                EXPERT_ClubUp(m_shotInfo, at.m_shotType, &club, 1, this);
            at.m_club = club;
            ChooseStrength();
            if (!fine()) tryType(kShotPitch);
        }
    }
    // club is still kNoClub when the search stopped on the green without finding another type, and
    // the attempt then keeps its club.
    if (club != kNoClub) at.m_club = club;
    ChooseStrength();
}

// Records the first real obstacle of an attempt and ignores contacts outside state 5. The green is
// noted before the other tests, so an ordinary landing on it counts too.
void AIBrain::HandleCollision(const float* point, const float* normal, const float* velocity,
                              const TGD_MaterialInfo* material, const TGD_ObjectInstanceInfo* object) {
    if (m_state != 5) return;
    AIAttemptedShots& at = m_attempts[m_attemptSlot];
    const uint32_t cls = material ? material->uiLieID.get() : 0;
    if (cls == kMatClassGreen) at.m_touchedGreen = 1;
    if (at.m_collided) return;
    // With a unit normal, 0.173 matches a slope of about 80 degrees, so only nearly vertical
    // ground counts as a collision.
    if (!object && std::fabs(normal[1]) >= 0.173f) return;  // ordinary ground
    if (cls == kMatClassCup || cls == kMatClassCupBevel || Material_IndexOf(material) == kMatFlagstick)
        return;
    at.m_collided = 1;
    Copy4(at.m_hitPoint, point);
    Copy4(at.m_hitNormal, normal);
    Copy4(at.m_hitVelocity, velocity);
    // The simulation stops at a collision, so the lie is predicted from the surface that was hit.
    at.m_lie = Physics_GetAnticipatedLieFromSurface(material);
    at.m_hitMaterial = material;
    at.m_hitObject = object;
}

// Writes the attempt into the shot record; a null record is ignored. A computer or phantom gets
// the corrected aim as its target, while a human gets the plain target and the default club for
// the shot type.
void AIBrain::CopyAttemptToShotinfo(AIAttemptedShots& at, CoreShotInfo_t* rec) {
    if (!rec) return;
    rec->club = at.m_club;
    rec->aimAngle = at.m_aimYaw;
    rec->putterClass = at.m_putter;
    rec->ballInStance = at.m_trajectory;
    rec->shotType = at.m_shotType;
    const AIPossibleShot& ps = PossibleShotAt(*this, at.m_targetIndex);
    const bool computer = rec->controller == kCtrlComputer;
    if (AICore* core = AICore::ms_Singleton)
        core->SetTarget(rec, at.m_shotType, at.m_club, m_phantom || computer ? at.m_aim : ps.m_target);
    // Runs after SetTarget because the default clubs are chosen from the record's distance and
    // target.
    for (ShotType_t t = 0; t < 6; ++t)
        rec->defaultClub[t] =
            static_cast<int8_t>(EXPERT_ChooseClub(rec, t, rec->distanceToTarget, false, this));
    if (!computer && !m_phantom) {
        // A shot type outside 0 to 5 would index past the six default clubs, so type 1 is used
        // instead.
        rec->club = rec->defaultClub[at.m_shotType >= 0 && at.m_shotType < 6 ? at.m_shotType : 1];
        rec->putterClass = EXPERT_ChoosePutter(m_player, rec->distanceToTarget, true);
    }
    rec->strength = at.m_strength;
    Copy4(rec->faceDirection, at.m_impactData1);
    Copy4(rec->strokeDirection, at.m_impactData2);
    // An exact comparison, so only a target whose distance to the pin is precisely 0 counts as
    // aiming at it.
    rec->aimingAtPin = ps.m_distToPin == 0.0f ? 1 : 0;
}
