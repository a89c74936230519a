// The ball's movement while a shot is in the air or rolling: fixed physics steps for the ball in play,
// the putting-preview line, and a look-ahead ball simulated in what is left of a small time budget, so
// the outcome is known early and the golfer may react while the ball still moves.
#include "core/GLOBALS.h"
#include "ai/SitDev.h"
#include "core/Misc.h"
#include "core/Timer.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameFlowNeighbours.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "platform/os/OS.h"

// Steps the live ball for this frame, then spends the time left on a second ball, predictedBall,
// which runs ahead to find how the shot ends. Both balls go through the same step function pointer
// with the same tick count. Live steps also feed the putting preview line, and a finished
// prediction raises an event that leads to the golfer's early reaction. The prediction is kept
// with the golfer, so a look-ahead cut short by the budget carries on in the next call.
int32_t numPracticePuttPoints = 0;
int32_t gMaxPuttPoints = 0;

namespace {

constexpr uint32_t kBallLookAhead = 0x200;
constexpr int32_t kEventBallPredictionDone = 62;
constexpr int32_t kCutawaySteps = 200;

bool Stopped(const PhysicsBall_t& b) {
    return b.motionState == kBallPlaced || b.motionState == kBallStopped || b.motionState == kBallLost;
}

bool CutawayRunning() {
    CutawayMgr* cut = CutawayMgr::ms_Singleton;
    return cut && cut->IsCutawayRunning();
}

// Physics runs at 1200 ticks per second, so a step is 20 ticks at 60 frames per second and 24 at
// 50. Fractions are dropped, and a rate of zero or less counts as 60.
int32_t TicksPerStep() {
    const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
    return static_cast<int32_t>(1200.0f / fps);
}

}  // namespace

namespace {
float RawMs(uint64_t from, uint64_t to) {
    return static_cast<float>(to - from) * 1000.0f / static_cast<float>(OS_BUS_CLOCK / 4);
}
}  // namespace

// Charges each look-ahead step at least kLookAheadVirtualStepMs, so the budget still shrinks when
// the counter shows little or no time passing.
float GM_LookAheadElapsedMs(uint64_t from, uint64_t to) {
    const float ms = RawMs(from, to);
    return ms > kLookAheadVirtualStepMs ? ms : kLookAheadVirtualStepMs;
}

// Adds the ball's position to the preview line, which needs both low presentationFlags bits. If
// the current or previous position still equals the launch point exactly, the line is reset
// instead, so a new putt starts empty. The first point added is preceded by the launch point,
// leaving numPracticePuttPoints at 2 and gMaxPuttPoints at 1.
bool GM_AddPracticePoints(PlayerNumber_t player, uint8_t) {
    if (player < 0 || player >= 4) return false;
    GamePlayer* gp = GetGamePlayer(player);
    if ((gp->presentationFlags & 3u) != 3u) {
        numPracticePuttPoints = 0;
        return false;
    }
    const PhysicsBall_t& b = gp->shot.ball;
    auto same = [&](const float* p) {
        return p[0] == b.launchPoint[0] && p[1] == b.launchPoint[1] && p[2] == b.launchPoint[2];
    };
    if (same(b.position) || same(b.prevPosition)) {
        numPracticePuttPoints = 0;
        gMaxPuttPoints = 0;
        BreakLine_ResetRenderData(1);
        return false;
    }
    if (numPracticePuttPoints == 0) {
        numPracticePuttPoints = 1;
        BreakLine_AddBreakLinePoint(b.launchPoint, 1);
    }
    ++numPracticePuttPoints;
    ++gMaxPuttPoints;
    BreakLine_AddBreakLinePoint(b.position, 1);
    return true;
}

// Returns non-zero when the ball is finished, which ends both loops in GM_SimulateBallMovement.
uint8_t (*gGMSimulateStep)(PhysicsBall_t* ball, int32_t ticks) = &Physics_Simulate;

// Returns false only when the ball came to rest during a cutaway; an invalid player gives true.
bool GM_SimulateBallMovement(PlayerNumber_t player) {
    if (player < 0 || player >= 4) return true;
    const uint64_t start = TI_sReadCounter(0);
    GamePlayer* gp = GetGamePlayer(player);
    GameModeBase* mode = GameMgr()->GetGameMode();
    const bool cutaway = CutawayRunning();
    const bool postShotMode = mode && mode->GetPostShotAnimationMode() != 0;

    int32_t steps = GameEffects_BallUpdatesThisFrame(player);
    // A cutaway runs up to 200 steps in one call, about 3.3 seconds of play at 60 frames per
    // second. The pause check comes later and so overrides it with 0.
    if (cutaway) steps = kCutawaySteps;
    const int32_t view = gp->viewIndex;
    if (postShotMode && view >= 0 && view < VC_NUM_VIEWS &&
        GolfCamera_IsBallFlightPaused(&gViewControllers[view].sCameraController, player))
        steps = 0;

    const int32_t ticks = TicksPerStep();
    const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
    bool stopped = false;
    for (int32_t s = 0; s < steps; ++s) {
        if (gp->presentationFlags & 2u) gp->ReducePuttingPreviewTimer(1.0f / fps);
        if (gGMSimulateStep(&gp->shot.ball, ticks)) {
            // The finishing step adds its point before the loop ends, so the line reaches the
            // resting place.
            GM_AddPracticePoints(player, 1);
            stopped = true;
            break;
        }
        GM_AddPracticePoints(player, 0);
    }

    uint64_t last = TI_sReadCounter(0);
    // Time used by the live steps comes off first, so a heavy frame gets a shorter look-ahead or
    // none.
    float budget = kLookAheadBudgetMs - RawMs(start, last);
    bool lookedAhead = false;
    if (gg.frameTime > 0.0f && !gGameEffectSettings.ballHeld && !cutaway) {
        lookedAhead = true;
        PhysicsBall_t& ahead = gp->predictedBall;
        // The flag marks this ball as the prediction while it is stepped, and is cleared after the
        // loop.
        ahead.flags |= kBallLookAhead;
        while (!Stopped(ahead) && budget > kLookAheadFloorMs) {
            const bool done = gGMSimulateStep(&ahead, ticks) != 0;
            const uint64_t now = TI_sReadCounter(0);
            budget -= GM_LookAheadElapsedMs(last, now);
            last = now;
            if (done || Stopped(ahead)) {
                // Bit 8 of replayWord silences the event. Once the predicted ball is in a stopped
                // state, the loop is skipped on later calls and the event is not repeated.
                if (!(gp->replayWord & 8)) {
                    GM_RaiseEvent(player, kEventBallPredictionDone);
                    Emotion_PostShotUpdate(player, 1);
                }
                break;
            }
        }
        ahead.flags &= ~kBallLookAhead;
    }

    if (lookedAhead && postShotMode && SitDev_PredictedEmotionAvailable(player)) {
        const float d = GM_DistanceToCup(gp->shot.ball.position);
        const int32_t kind = Emotion_GetPredictedEmotionAnimationType(player);
        // With bit 1 set, the reaction is not decided again: it starts when the ball comes closer
        // than the distance that arm stored along with bit 4.
        if (gp->replayWord & 1) {
            if ((gp->replayWord & 4) && d < gp->replayValue) CharacterState_SetSKAState(gp->character, 10);
        } else if ((kind == 8 || kind == 9) && !gp->flagBytes[kFlagReactionDone] && d > 2.0f && d < 5.5f &&
                   d - gp->shot.ball.closestToCup < 0.3f) {
            auto arm = [&] {
                gp->replayWord |= 4;
                gp->replayValue = d;
                CharacterState_SetSKAState(gp->character, 10);
            };
            if (gp->predictedBall.lie == kGMLieInCup) {
                IGameData* data = GameMgr()->GetGameData();
                const int32_t hole = data->GetCurrentHoleIndex();
                const int32_t strokes = hole >= 0 && hole < kRoundHoles ? gp->hole.strokes[hole] : 0;
                // A predicted holed shot reacts half the time, and only at par or better: on a par
                // 4, 3 earlier strokes pass as 3 + 1 = 4, while 4 do not. A near miss, under 0.2
                // from the cup, reacts without a roll.
                if (strokes + 1 <= GM_GetHolePar(data->GetCurrentCourse(), data->GetCurrentHole()) &&
                    Misc_RandFunc(RANDOM_CORE) % 100 < 50)
                    arm();
            } else if (gp->predictedBall.closestToCup < 0.2f) {
                arm();
            }
            // Set whether or not a reaction started, so the random roll is not repeated on
            // following frames.
            gp->flagBytes[kFlagReactionDone] = 1;
        }
    }

    return !(cutaway && stopped);
}
