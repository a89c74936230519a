/*
 * Scores and draws the hoops course. Ring actors register through BasicExeCmd into the shared slot
 * table, three slots per shot, and PreShotInit picks the group for the coming shot from the
 * strokes already played. Update then spins the rings and tests each step of the ball's path
 * against that group, marking the rings passed. When the turn ends, EndGolferTurn turns the marks
 * into points through ScoreUpdate_ShotEnd, except for a holed shot, which BallInHole scores
 * together with its par bonus. EndHole empties the table, so rings must register again for the
 * next hole.
 */
#include "modes/GameModeSkillz18.h"

#include <cmath>
#include <cstring>

#include "audio/Gaud.h"
#include "career/EarningsInfo.h"
#include "career/GameEarnings.h"
#include "career/GolferBonus.h"
#include "career/UserManager.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Locale.h"
#include "core/mat44flt.h"
#include "core/sfstring.h"
#include "course/EnvironmentEffectManager.h"
#include "course/TerrainGameData.h"
#include "game/CourseList.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "graphics/DisplayStates.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "graphics/TextureGroupManager.h"
#include "graphics/ViewController.h"
#include "hud/ShotClock.h"
#include "hud/UILowImpactMessages.h"
#include "modes/StrokeRules.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "shot/Physics.h"
#include "ui/UICheckedFormat.h"
#include "ui/UIPopupDef.h"

using namespace modes;

// Class-wide because the actor handler and the render callback are static and have no mode object
// to ask. Slot (shot - 1) * 3 + k is ring k of that shot, so slots 3 to 5 belong to shot 2.
SkillzTarget GameModeSkillz18::m_targets[kSlots];
// Counts from 1. The 0 set by Init fails ValidShot, so outside a fly-by no ring is shown and
// nothing scores until PreShotInit has run.
int32_t GameModeSkillz18::m_currentShotNumber = 0;
// While this is non-zero the actor handler and RenderCallback work even though the hoops course is
// not the current mode.
uint8_t GameModeSkillz18::m_bReplayingFromSave = 0;
// Multiplies the drawn ring, the pole and the pass radius alike, so what is seen and what counts
// grow together.
float GameModeSkillz18::m_ringScale = 1.0f;
// Time of the last spin step in seconds; UpdateRingRotation takes the difference to the present.
float GameModeSkillz18::m_lastUpdateTm = 0.0f;
int32_t GameModeSkillz18::sRecordsRead = 0;
int32_t GameModeSkillz18::sRecordsRefused = 0;

namespace {

constexpr float kPi = 3.14159265358979f;
constexpr float kTwoPi = 2.0f * kPi;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kDrawScale = 0.7f;
// The ball's path must cross within this share of the ring's radius: a ring of radius 10 counts
// crossings up to 8.5 from its centre, at a ring scale of 1.
constexpr float kPassRadius = 0.85f;
constexpr int32_t kHoopsMode = 13;
constexpr int32_t kIdealShotAction = 79;
constexpr int32_t kRingSound = 105;
// The hoops-course row of the earnings table: one target score per course of courseIDmap.
constexpr int32_t kSkills18Courses = kCourseIDMapSize;

// Adds in 64 bits, so the sum itself cannot overflow before it is clamped to the 32-bit range; the
// largest value plus 160 stays the largest value.
int32_t SaturatingAdd(int32_t a, int32_t b) {
    const int64_t s = int64_t{a} + b;
    return s > INT32_MAX ? INT32_MAX : s < INT32_MIN ? INT32_MIN : static_cast<int32_t>(s);
}
// A pole never has more squares than this: a safety bound on the downward steps.
constexpr int32_t kMaxPoleSquares = 1000;

// Asks the current mode through QueryInterface instead of reading a type number; with no game
// manager or no mode the answer is false.
bool HoopsCurrent() {
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    void* out = nullptr;
    return mode && mode->QueryInterface(kHoopsMode, out);
}

// Looks at player 0 whoever the current golfer is, so all callers agree on whether a fly-by is
// running.
bool Player0InFlyby() {
    return GOLFERSTATE_IsFlybyState(GOLFERSTATE_GetCurrentState(0));
}

bool ValidShot(int32_t shot) { return shot >= 1 && shot <= 3; }

void Identity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// The world transform scale x rotation at the centre; LightMtx holds the scale, LocalMtx the rotation.
void ComposeTransform(TBasicActorS* actor, const float scale[3], const float centre[3]) {
    // S is diagonal, so the product S x R only needs each row of R multiplied by that row's scale.
    // LocalMtx stays free of scale, which lets UpdateRingRotation read the angles back out of it.
    float (&S)[4][4] = actor->Object.LightMtx;
    Identity(S);
    for (int k = 0; k < 3; ++k) S[k][k] = scale[k] * GameModeSkillz18::m_ringScale * kDrawScale;
    const float (&R)[4][4] = actor->Object.LocalMtx;
    float (&W)[4][4] = actor->Object.WorldMtx;
    for (int r = 0; r < 3; ++r) {
        for (int c = 0; c < 3; ++c) W[r][c] = S[r][r] * R[r][c];
        W[r][3] = 0.0f;
    }
    // The translation sits in the last row. UpdateRingRotation reads the centre back from here
    // before it composes the matrix again.
    W[3][0] = centre[0];
    W[3][1] = centre[1];
    W[3][2] = centre[2];
    W[3][3] = 1.0f;
}

// The slots shown: every group in a fly-by of player 0, else the current shot's group, else none.
bool GroupShown(int32_t group) {
    if (Player0InFlyby()) return true;
    return ValidShot(GameModeSkillz18::m_currentShotNumber) && group == GameModeSkillz18::m_currentShotNumber - 1;
}

}  // namespace

// Takes strokes minus par. Three strokes on a par 4 give -1 and earn 20; two over or worse costs
// 30, and three under or better earns 80.
int32_t Skillz18_ParBonus(int32_t e) {
    if (e <= -3) return 80;
    if (e >= 2) return -30;
    switch (e) {
        case -2: return 50;
        case -1: return 20;
        case 0: return 0;
        default: return -10;  // +1
    }
}

GameModeSkillz18::GameModeSkillz18() {
    m_PrevBallPos[0] = m_PrevBallPos[1] = m_PrevBallPos[2] = m_PrevBallPos[3] = 0.0f;
    m_ShotPhase = 0;
    m_NoRingMessage = 0;
}

// All-zero slots are free slots, since shotNumber 0 means free. The record counts restart with
// them, so they describe the rings registered since the last clearing.
void GameModeSkillz18::ClearTargets() {
    std::memset(static_cast<void*>(m_targets), 0, sizeof m_targets);
    sRecordsRead = 0;
    sRecordsRefused = 0;
}

// Stopping at the first free slot is enough because BasicInit fills a group from its lowest free
// slot and slots are freed only all together, so a group has no gaps.
int32_t GameModeSkillz18::RingsOfShot(int32_t shot) {
    if (!ValidShot(shot)) return 0;
    const int32_t first = (shot - 1) * kSlotsPerGroup;
    int32_t n = 0;
    while (n < kSlotsPerGroup && m_targets[first + n].shotNumber != 0) ++n;
    return n;
}

void GameModeSkillz18::Init() {
    GameModeStroke::Init();  // the stroke limits, round hole 0, score and mulligan types, team play off
    // These totals run over the whole round, so they are cleared here and not in LoadHole, which
    // resets only the points of the hole being loaded.
    for (Points& p : m_PlayerPoints) p = {};
    m_currentShotNumber = 0;
    m_PrevPosValid = 0;
    ClearTargets();
    m_lastUpdateTm = 0.0f;
}

bool GameModeSkillz18::QueryInterface(GM_ModeType_t type, void*& out) {
    if (type != kHoopsMode) {
        out = nullptr;
        return false;
    }
    out = this;
    return true;
}

void GameModeSkillz18::GetCurrentScoreString(char* buffer, int32_t size) {
    if (!buffer || size <= 0) return;
    const PlayerNumber_t c = m_gameData->currentGolfer;
    // Ring points and par bonuses are kept apart and joined only for display. The points of a shot
    // under way are missing until ScoreUpdate_ShotEnd adds them; a golfer number outside 0-3 shows
    // 0.
    const int32_t points = c >= 0 && c < 4 ? m_PlayerPoints[c].ringTotal + m_PlayerPoints[c].parBonusTotal : 0;
    UICheckedFormatLocalised(buffer, size, "UI_Pts", "i", static_cast<int>(points));
}

// ScoreUpdate_ShotEnd adds to the hole's points shot by shot, so they must start at 0 for all four
// players. With no valid hole index there is nothing to reset.
void GameModeSkillz18::LoadHole() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) return;
    for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayer(p)->hole.points[i] = 0;
}

void GameModeSkillz18::EndHole() {
    GameModeStroke::EndHole();
    // The slots point at the actors of the finished hole. Without this clearing the next hole's
    // rings would find their groups full and BasicInit would refuse them.
    ClearTargets();
}

// The highest points on the hole win, and a tie for the highest gives nobody. BallInHole stores
// the par bonus in scoreAfterHole, not in these points, so it does not affect the winner.
int32_t GameModeSkillz18::GetHoleWinner() {
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) return kNobody;
    int32_t best = 0;
    int32_t winner = kNobody;
    const int32_t n = NumPlayers();
    for (PlayerNumber_t p = 0; p < n; ++p) {
        const int32_t r = GetGamePlayer(p)->hole.points[i];
        // A higher score replaces the leader and also ends an earlier tie: with 50, 50 and 60 the
        // second player clears the winner, then the third takes the hole. As best starts at 0, a
        // player without points cannot win.
        if (r > best) {
            best = r;
            winner = p;
        } else if (r == best && winner != kNobody) {
            winner = kNobody;
        }
    }
    return best > 0 ? winner : kNobody;
}

// ---- the hoop actors -------------------------------------------------------------------------------------

void GameModeSkillz18::BasicInit(TBasicActorS* actor, intptr_t chromo) {
    const auto* creation = reinterpret_cast<const TBasicChromoS*>(chromo);
    if (!actor || !creation || !creation->record) return;
    // Counted before the checks below, so a refused record raises both counts.
    ++sRecordsRead;
    const auto* rec = reinterpret_cast<const uint8_t*>(creation->record);
    // A record from a chunk follows its 8-byte sub-record header, whose size word says how much it holds.
    uint32_t have = kHoopRecordSize;
    if (creation->chunk) {
        const uint32_t size = LoadBig<uint32_t>(rec - 4);
        // The size word includes the 8-byte header: 64 means 56 bytes of data, exactly enough. A
        // size under 8 gives 0, as the unsigned subtraction would otherwise wrap to a huge length.
        have = size >= 8 ? size - 8 : 0;
    }
    // Runs before the record is checked, so a refused ring is still an initialised actor. Having
    // no slot, it is not drawn and cannot be passed.
    ActBase_BasicInit(actor, chromo);
    // A hoop keeps no display flags: the word where other actors keep them holds a rotation angle here.
    actor->uiFlags = 0;
    actor->Object.uiFlags &= ~uint32_t{0x51};
    if (have < kHoopRecordSize) {
        ++sRecordsRefused;
        Diag_Printf("hoops course: hoop record %u holds %u bytes, %u needed; the ring takes no slot",
                    actor->usActorNumber, have, kHoopRecordSize);
        return;
    }
    // The shot number is a single byte at offset 44, followed by the three colour bytes; the
    // multi-byte fields of the record are big-endian.
    const int32_t shot = rec[44];
    if (!ValidShot(shot)) {
        ++sRecordsRefused;
        Diag_Printf("hoops course: hoop %u names shot %d (1-3); the ring takes no slot", actor->usActorNumber, shot);
        return;
    }
    float centre[3], angles[3];
    for (int k = 0; k < 3; ++k) {
        centre[k] = LoadBig<float>(rec + 8 + 4 * k);
        // The record holds degrees, while the matrix routines work in radians.
        angles[k] = LoadBig<float>(rec + 20 + 4 * k) * kDegToRad;
    }
    const float radius = LoadBig<float>(rec + 32);
    // The radius doubles as the x scale; only the y and z scales have fields of their own.
    const float scale[3] = {radius, LoadBig<float>(rec + 36), LoadBig<float>(rec + 40)};
    // The angles at offsets 24, 20 and 28 are the heading, pitch and bank.
    mat44flt_EulerAngles(angles[1], angles[0], angles[2], actor->Object.LocalMtx);
    // Uses the scale and centre directly, because no slot has been chosen yet.
    ComposeTransform(actor, scale, centre);

    const int32_t first = (shot - 1) * kSlotsPerGroup;
    SkillzTarget* slot = nullptr;
    // Takes the lowest free slot of the shot's group, which keeps the used slots together as
    // RingsOfShot requires.
    for (int32_t k = 0; k < kSlotsPerGroup && !slot; ++k)
        if (m_targets[first + k].shotNumber == 0) slot = &m_targets[first + k];
    if (!slot) {
        ++sRecordsRefused;
        Diag_Printf("hoops course: shot %d already has three rings; hoop %u takes no slot", shot,
                    actor->usActorNumber);
        return;
    }
    std::memset(static_cast<void*>(slot), 0, sizeof *slot);
    slot->actorId = actor->usActorNumber;
    slot->actor = actor;
    slot->radius = radius;
    for (int k = 0; k < 3; ++k) slot->scale[k] = scale[k];
    slot->shotNumber = static_cast<uint8_t>(shot);
    slot->colour[0] = rec[45];
    slot->colour[1] = rec[46];
    slot->colour[2] = rec[47];
    // Kinds 0 to 3 are presets: the rarer the points, the faster the spin. Any other value is
    // itself the number of points, so 100 means a ring worth 100, and its spin speed comes from
    // the record.
    const int32_t kind = LoadBig<int32_t>(rec + 52);
    switch (kind) {
        case 0:
        case 1:
            slot->points = 50;
            slot->spinSpeed = 2.0f;
            break;
        case 2:
            slot->points = 20;
            slot->spinSpeed = 1.5f;
            break;
        case 3:
            slot->points = 10;
            slot->spinSpeed = 1.0f;
            break;
        default:
            slot->points = kind;
            slot->spinSpeed = LoadBig<float>(rec + 48);
            break;
    }
    for (int k = 0; k < 3; ++k) slot->centre[k] = centre[k];
    slot->centre[3] = radius;
    // Row 2 of the rotation is the ring's axis. With d = -(axis . centre), axis . p + d is the
    // signed distance of p from the ring's plane: axis (0, 0, 1) and centre z 30 give d = -30, so
    // a ball at z 28 lies at -2.
    const float(&R)[4][4] = actor->Object.LocalMtx;
    float d = 0.0f;
    for (int k = 0; k < 3; ++k) {
        slot->plane[k] = R[2][k];
        d += R[2][k] * centre[k];
    }
    slot->plane[3] = -d;
}

// Answers 0 for a command it handles or deliberately ignores and -1 for one it does not know.
int32_t GameModeSkillz18::BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b) {
    // The rings also act while a saved hoops shot is replayed, so the replay shows the rings it re-creates.
    if (!HoopsCurrent() && !m_bReplayingFromSave) return 0;
    switch (cmd) {
        case kCmdSize: return kBasicActorSize;
        case kCmdInit: BasicInit(actor, a); return 0;
        case kCmdDraw: {
            if (!actor || !actor->Object.spObject3D) return 0;
            for (int32_t k = 0; k < kSlots; ++k) {
                const SkillzTarget& t = m_targets[k];
                // The slot's index, not the actor, tells which shot a ring belongs to. An actor
                // found in no slot falls through and draws nothing.
                if (t.shotNumber != 0 && t.actorId == actor->usActorNumber && GroupShown(k / kSlotsPerGroup))
                    return ActBase_BasicExeCmd(kCmdDraw, actor, a, b);
            }
            return 0;
        }
        case kCmdClose:
            if (actor) Object_Close(&actor->Object);
            return 0;
        case kCmdUpdate:
        case kCmdReserved: return 0;
        default: return -1;
    }
}

// ---- per shot and per frame --------------------------------------------------------------------------------

void GameModeSkillz18::PreShotInit(PlayerNumber_t player) {
    const int32_t i = HoleIndex(*m_gameData);
    // One more than the strokes played on this hole. From the fourth shot on the number fails
    // ValidShot, so the rest of the hole has no rings and no ring points.
    m_currentShotNumber = (player >= 0 && player < 4 ? Strokes(player, i) : 0) + 1;
    m_NoRingMessage = 0;
    m_ShotPhase = 0;
    // Makes the next Update take a fresh starting point, so that no path is drawn from the end of
    // the last shot to the new ball position.
    m_PrevPosValid = 0;
    if (ValidShot(m_currentShotNumber)) {
        const int32_t first = (m_currentShotNumber - 1) * kSlotsPerGroup;
        // Marks left from another player's same-numbered shot would otherwise score again, since
        // the slots are shared by all players.
        for (int32_t k = 0; k < kSlotsPerGroup && m_targets[first + k].shotNumber != 0; ++k)
            m_targets[first + k].passed = 0;
    }
    for (Points& p : m_PlayerPoints) p.shot = 0;
}

void GameModeSkillz18::UpdateRingRotation() {
    IGameData* g = GameMgr()->GetGameData();
    const float now = static_cast<float>(g ? g->lastUpdateFrame : 0) / 60.0f;
    float dt = now - m_lastUpdateTm;
    // A long gap or a clock that has gone back gives no turn at all, so the rings do not jump
    // after a pause or a restart.
    if (dt > 1.0f || dt < 0.0f) dt = 0.0f;
    m_lastUpdateTm = now;
    for (SkillzTarget& t : m_targets) {
        if (t.shotNumber == 0) continue;
        // At 60 frames a second a ring of 2 turns a second moves on by about 0.21 radians each
        // frame.
        t.spinAngle += dt * t.spinSpeed * kTwoPi;
        if (t.spinAngle > kTwoPi) t.spinAngle -= kTwoPi;
        if (!t.actor) continue;
        float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
        mat44flt_ExtractEulerAngles(t.actor->Object.LocalMtx, &heading, &pitch, &bank);
        // Keeps heading and pitch and puts the running angle in place of the bank. The slot's
        // plane is not recomputed here, so this relies on the bank turning the ring about its own
        // axis.
        mat44flt_EulerAngles(heading, pitch, t.spinAngle, t.actor->Object.LocalMtx);
        const float centre[3] = {t.actor->Object.WorldMtx[3][0], t.actor->Object.WorldMtx[3][1],
                                 t.actor->Object.WorldMtx[3][2]};
        ComposeTransform(t.actor, t.scale, centre);
    }
}

void GameModeSkillz18::Update() {
    const PlayerNumber_t c = m_gameData->currentGolfer;
    // Comes before the golfer check, so the rings keep turning when there is no current golfer.
    UpdateRingRotation();
    if (c < 0 || c >= 4) return;
    GamePlayer* gp = GetGamePlayer(c);
    PhysicsBall_t* ball = &gp->shot.ball;
    // 0 after the third shot or when the shot has no rings; both the ideal-shot view and the pass
    // test are then skipped.
    const int32_t n = RingsOfShot(m_currentShotNumber);

    // The ideal-shot view, toggled by its button while the golfer swings.
    const bool popupClosed = (gUIPopup.mState & ZifScreenSubscriber::kClosed) != 0;
    // Open to a human player only, with the game not paused and the popup closed. The same button
    // pushes the view from the swing state and pops it again; in other states it does nothing.
    if (n > 0 && !GUI_GamePaused && !PLR_IsAIPlayer(c) && popupClosed) {
        const int32_t ch = gp->shot.controller;
        const uint32_t pad = ch >= 0 && ch < kInputChannels ? Input_ReadControlPad(ch) : 0u;
        if (pad & Input_uiMap(static_cast<PadButtons_e>(kIdealShotAction), 0)) {
            const GolferState s = GOLFERSTATE_GetCurrentState(c);
            if (s == GSTATE_SWING)
                GOLFERSTATE_Push(GSTATE_SKILLS18_IDEAL_SHOT, c);
            else if (s == GSTATE_SKILLS18_IDEAL_SHOT)
                GOLFERSTATE_Pop(c);
        }
    }
    // A preview ball and a fly-by must not pass rings. Leaving here also keeps the stored previous
    // position untouched.
    if ((ball->flags & kBallPreview) || Player0InFlyby()) return;

    if (n > 0) {
        if (!m_PrevPosValid) {
            // On the first step of a shot no position has been stored yet, so the ball's own
            // previous position starts the path.
            for (int k = 0; k < 4; ++k) m_PrevBallPos[k] = ball->prevPosition[k];
            m_PrevPosValid = 1;
        }
        if (m_ShotPhase == 0) {
            if (Physics_BallIsSimulating(ball)) m_ShotPhase = 1;
        } else if (m_ShotPhase == 1) {
            if (Physics_BallIsStopped(ball)) m_ShotPhase = 2;
        } else {
            m_ShotPhase = 1;
        }
        // Our reading of the rule: bit 0 of the shot flag word marks the shot under way (set when the flight
        // starts, cleared when it ends), and the camera flag byte marks a camera that rides with the ball; a
        // ring passed in flight is announced only while such a camera shows it.
        const bool underWay = (GetGamePlayer(c)->shotFlagWord & kShotFlagUnderWay) != 0;
        m_NoRingMessage = m_ShotPhase != 0 && underWay && !gg.cameraFlagByte ? 1 : 0;
        const int32_t first = (m_currentShotNumber - 1) * kSlotsPerGroup;
        for (int32_t k = 0; k < n; ++k) {
            SkillzTarget* slot = &m_targets[first + k];
            // The test does not look at the passed mark, so a ball that crosses a ring twice sets
            // off the sound and flash twice, yet the ring's points count once.
            if (CheckBallAgainstHoop(ball, slot)) {
                OnThroughTheHoop(slot, c);
                slot->passed = 1;
            }
        }
    }
    // Must follow the ring test, which needs the old position as the start of this step's path.
    for (int k = 0; k < 4; ++k) m_PrevBallPos[k] = ball->position[k];
}

// Tests the straight path from m_PrevBallPos to the present position rather than the position
// alone, so a fast ball cannot skip a ring between two frames. A ball in any other motion state
// passes nothing.
bool GameModeSkillz18::CheckBallAgainstHoop(PhysicsBall_t* ball, SkillzTarget* slot) {
    if (!ball || !slot) return false;
    if (ball->motionState != kBallFlying && ball->motionState != kBallSlipping && ball->motionState != kBallRolling)
        return false;
    const float* P0 = m_PrevBallPos;
    const float* P1 = ball->position;
    const float* n = slot->plane;
    const float s0 = n[0] * P0[0] + n[1] * P0[1] + n[2] * P0[2] + n[3] * P0[3];
    const float s1 = n[0] * P1[0] + n[1] * P1[1] + n[2] * P1[2] + n[3] * P1[3];
    // Same signs mean the ball stayed on one side. A step ending exactly on the plane is left to
    // the next one, which then starts at distance 0, so one crossing is not counted in both. It
    // also keeps s0 - s1 from being 0 below.
    if (s0 * s1 > 0.0f || s1 == 0.0f) return false;
    // The share of the step covered at the plane: distances -2 and 3 give 0.4, so the crossing
    // point lies two fifths of the way along.
    const float t = std::fabs(s0 / (s0 - s1));
    float d2 = 0.0f;
    for (int k = 0; k < 3; ++k) {
        const float x = P0[k] + t * (P1[k] - P0[k]) - slot->centre[k];
        d2 += x * x;
    }
    const float r = slot->radius * kPassRadius * m_ringScale;
    return d2 <= r * r;
}

void GameModeSkillz18::OnThroughTheHoop(const SkillzTarget* slot, PlayerNumber_t player) {
    Gaud_PlayUISound(kRingSound);
    const float rgba[4] = {slot->colour[0] / 255.5f, slot->colour[1] / 255.5f, slot->colour[2] / 255.5f, 0.25f};
    EnvironmentEffectManager::FullScreenTintFlash(rgba);
    // Only the message is held back; the sound and the tint have already been given.
    if (m_NoRingMessage) return;
    // The style follows the ring's points: 20 gives 1, 50 gives 2 and any other value 0.
    const int32_t style = slot->points == 20 ? 1 : slot->points == 50 ? 2 : 0;
    gUILowImpactMessages.AddMidShotMessage(0, style, slot->points, player);
}

// Adds to the running totals, so it must run once per shot. EndGolferTurn and BallInHole share the
// work so that a holed shot is not counted by both.
void GameModeSkillz18::ScoreUpdate_ShotEnd() {
    if (!ValidShot(m_currentShotNumber)) return;
    const PlayerNumber_t c = m_gameData->currentGolfer;
    if (c < 0 || c >= 4) return;
    const int32_t first = (m_currentShotNumber - 1) * kSlotsPerGroup;
    int32_t sum = 0;
    int32_t k = 0;
    for (int32_t s = 0; s < kSlotsPerGroup; ++s) {
        const SkillzTarget& t = m_targets[first + s];
        if (t.shotNumber == m_currentShotNumber && t.passed) {
            sum += t.points;
            ++k;
        }
    }
    // Two or more rings double the whole sum: rings of 50 and 20 give 70, doubled to 140, while a
    // single 50 stays 50.
    const int32_t points = k >= 2 ? sum * 2 : sum;
    m_PlayerPoints[c].shot = points;
    const int32_t i = HoleIndex(*m_gameData);
    if (i >= 0) GetGamePlayer(c)->hole.points[i] += points;
    m_PlayerPoints[c].ringTotal += points;
}

void GameModeSkillz18::EndGolferTurn(PlayerNumber_t player) {
    GameModeBase::EndGolferTurn(player);
    if (player < 0 || player >= 4) return;
    PhysicsBall_t& ball = GetGamePlayer(player)->shot.ball;
    const float d = GM_DistanceToCupAlways(ball.position);
    // The cup geometry's verdict counts when there is one; otherwise being near enough to the cup
    // does.
    const bool holed = Ter_bFoundCupGeometry ? ball.lie == ::kLieInCup : d < kGMHoledDistance;
    if (holed) {
        ball.lie = ::kLieInCup;
        return;  // BallInHole scores a holed shot
    }
    if (ValidShot(m_currentShotNumber)) ScoreUpdate_ShotEnd();
}

bool GameModeSkillz18::BallInHole(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return false;
    // Must come before the hole's points are read below, or the holed shot's rings would be
    // missing from the score.
    if (ValidShot(m_currentShotNumber)) ScoreUpdate_ShotEnd();
    const int32_t i = HoleIndex(*m_gameData);
    if (i < 0) return false;
    GamePlayer* gp = GetGamePlayer(player);
    const int32_t r = gp->hole.points[i];
    const int32_t e = Strokes(player, i) - GM_GetHolePar(m_gameData->currentCourse, m_gameData->currentHole);
    const int32_t b = Skillz18_ParBonus(e);
    // With 140 ring points and a birdie this stores 160. The same sum goes into the money total,
    // while parBonusTotal gets only the 20, as the ring points are already in ringTotal.
    gp->hole.scoreAfterHole[i] = r + b;
    if (GolferBonus_t* bonus = GM_GetGolferBonus(player))
        bonus->money[kMoneyTotals] = SaturatingAdd(bonus->money[kMoneyTotals], r + b);
    m_PlayerPoints[player].parBonusTotal += b;
    return false;
}

// Sets a one-time flag for the course, for a lone user-created player whose money total is
// strictly above the course's target.
void GameModeSkillz18::AwardWinnings() {
    if (NumPlayers() != 1) return;
    const GM_CourseType_t c = m_gameData->currentCourse;
    GolferBonus_t* bonus = GM_GetGolferBonus(0);
    // One flag per course: a course number past the record's flags has none to set.
    if (!bonus || c < 0 || c >= kSkills18Courses) return;
    if (bonus->skills18Records[c] || !USERMgr()->IsUserCreatedPlayer(0)) return;
    const int32_t course = gg.holeFileSet ? GLOBALS_GetHoleBinCourse() : c;
    const uint32_t id = CourseTable::getCourseID(course);
    int32_t target = 0;
    // The target table is ordered like courseIDmap, so the course number is first turned into an
    // id and the id's position in the map gives the row. An id of 0 is not looked up.
    for (int32_t k = 0; k < kSkills18Courses && id != 0; ++k)
        if (courseIDmap[k] == id) {
            target = EarningsInfo::GetSkills18Target(k);
            break;
        }
    if (int32_t{bonus->money[kMoneyTotals]} > target) bonus->skills18Records[c] = 1;
}

// ---- drawing ----------------------------------------------------------------------------------------------

void GameModeSkillz18::RenderCallback() {
    if (!HoopsCurrent() && !m_bReplayingFromSave) return;
    const bool flyby = Player0InFlyby();
    if (!flyby && !ValidShot(m_currentShotNumber)) return;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    const int32_t useCurrent = pr ? pr->bUseCurrentTransform : 0;
    // The flag belongs to the shared primitive manager, so its old value is kept and put back
    // after the poles are drawn.
    if (pr) pr->bUseCurrentTransform = 1;
    for (int32_t g = 0; g < kGroups; ++g) {
        if (!flyby && g != m_currentShotNumber - 1) continue;
        const int32_t n = RingsOfShot(g + 1);
        for (int32_t k = 0; k < n; ++k) RenderHoop(&m_targets[g * kSlotsPerGroup + k]);
    }
    if (pr) pr->bUseCurrentTransform = useCurrent;
}

// Draws only the pole below a ring, as a column of squares facing the camera; the ring itself is
// drawn by its actor through kCmdDraw.
void GameModeSkillz18::RenderHoop(SkillzTarget* slot) {
    if (!slot) return;
    TX_STextureGroup* group = nullptr;
    TX_STextureGroupTexture* texture = nullptr;
    TX_STextureGroup* group2 = nullptr;
    TX_STextureGroupTexture* texture2 = nullptr;
    HashString ring, pole;
    ring.Set("skltarget");
    pole.Set("skltarget02");
    TG_iFindTextureGroupAndTexture(ring, &group, &texture, 0, 0);
    TG_iFindTextureGroupAndTexture(pole, &group2, &texture2, 0, 0);
    // The ring's texture serves only as a condition here: the pole is drawn with the second one,
    // but not unless both are found.
    if (!texture || !texture2) return;
    const float R = slot->radius * m_ringScale;
    // A pole needs a positive, finite size and ground under the ring: its squares step down to the ground.
    if (!(R > 0.0f) || !std::isfinite(R)) return;
    const float s = R / 5.0f;
    const float g = Ter_GetHighestGroundTriangle(Ter_gTerrainGameDataMgr.GetTGD(), slot->centre, nullptr, nullptr,
                                                 nullptr, nullptr);
    if (g == Ter_kNoGround || !std::isfinite(g)) return;
    // The camera's side and up axes make the squares face it.
    float side[3] = {1.0f, 0.0f, 0.0f}, up[3] = {0.0f, 1.0f, 0.0f};
    const xViewControllerData* view = ViewController_GetCurrentViewController();
    if (view && view->spRenderCtx && view->spRenderCtx->spCamera) {
        const CA_SCamera* cam = view->spRenderCtx->spCamera;
        for (int k = 0; k < 3; ++k) {
            side[k] = cam->CameraMtx[0][k];
            up[k] = cam->CameraMtx[1][k];
        }
    }
    // The new texture has to be in force before the squares are queued, hence the flush ahead of
    // the loop.
    gDisplayStates.spTextureGroup = group2;
    gDisplayStates.spTexture = texture2;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    DS_vFlushStateChanges();
    const float rgba[4] = {slot->colour[0] / 255.5f, slot->colour[1] / 255.5f, slot->colour[2] / 255.5f, 1.0f};
    int32_t squares = 0;
    // The first square's top edge touches the ring's lower edge. With R 10, centre height 40 and
    // ground at 15, s is 2 and the squares are centred at 28, 24, 20 and 16; the next, at 12, is
    // below ground and ends the loop.
    for (float y = slot->centre[1] - (R + s); y > g && squares < kMaxPoleSquares; y -= 2.0f * s, ++squares) {
        float pos[4][4], col[4][4], uv[4][4];
        static constexpr float kCorner[4][2] = {{-1, -1}, {1, -1}, {1, 1}, {-1, 1}};
        for (int v = 0; v < 4; ++v) {
            const float a = kCorner[v][0] * s, b = kCorner[v][1] * s;
            pos[v][0] = slot->centre[0] + a * side[0] + b * up[0];
            pos[v][1] = y + a * side[1] + b * up[1];
            pos[v][2] = slot->centre[2] + a * side[2] + b * up[2];
            pos[v][3] = 1.0f;
            for (int k = 0; k < 4; ++k) col[v][k] = rgba[k];
            uv[v][0] = kCorner[v][0] > 0 ? 1.0f : 0.0f;
            // The vertical texture coordinate runs downwards, so the upper corners take 0 and the
            // lower ones 1.
            uv[v][1] = kCorner[v][1] > 0 ? 0.0f : 1.0f;
            uv[v][2] = uv[v][3] = 0.0f;
        }
        PR_vAddPrimsToDisplayList(PR_QUADS, pos, col, uv, 4);
    }
}
