// The swing sub-states: one stick-driven logic moves the golfer through its swing clip for both control
// schemes. The further the swing stick is pulled back, the further into the backswing the clip plays;
// pushing it forward (or the motion detector reaching Done) starts the downswing, and the impact tag
// passing strikes the ball.
#include <algorithm>
#include <cmath>

#include "ai/Expert.h"
#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/Rumble.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "game/GameNeighbours.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "anim/SkeletonIK.h"
#include "golferstate/GolferBody.h"
#include "golferstate/Replay.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "shot/CustomSwingFE.h"
#include "shot/CustomSwing.h"
#include "shot/FlickSwing.h"
#include "shot/Swing.h"
#include "shot/SwingData.h"
#include "shot/SwingModel.h"

// The handlers stand in swing order. A handler moves the swing on by writing subState, not by
// calling the next handler, and the downswing is the only one that returns true, on the frame the
// ball is struck.
SW_SubStateFunction SW_gfSwingFxns[7] = {
    SW_vStateIdleSwing,  SW_vStateBackSwing,  SW_vStateBackSwingFigit, SW_vStateDownSwing,
    SW_vStateThroughSwing, SW_vStatePostSwing, SW_vStateCancelSwing,
};
int32_t iBlendTimeOverlap_Address_To_Backswing = 0;

namespace {

// Clip time kept clear of the start and top tags, so that the backswing is steered within a range
// slightly inside them.
constexpr float kTopMargin = 0.0076f;

CoreShotInfo_t* Shot(PlayerNumber_t p) {
    return GetGamePlayerCoreShotInfo(p);
}
bool Standing(PlayerNumber_t p) {
    const int32_t s = GLOBALS_GetSwingStyleOfPlayer(p);
    return s == 1 || s == 2;
}
bool Editor() {
    return CrAS_FE_InCrAS();
}
bool Replaying() {
    return gg.replaying != 0;
}
// No game mode means no pressure. The backswing flag widens the test to a second kind of moment
// that otherwise does not count.
bool HighPressure(bool backswing) {
    GameModeBase* mode = GameMgr()->GetGameMode();
    if (!mode) return false;
    return mode->IsHighPressureMoment() || (backswing && mode->IsOldStyleTorrexMoment());
}
void StopWaveRumble(PlayerNumber_t p) {
    if (PLR_IsLocalHumanPlayer(p)) Input_vVibrateWave(Shot(p)->controller, 0);
}
void CountDownPuttPreview(PlayerNumber_t p) {
    GamePlayer* gp = GetGamePlayer(p);
    if (gp->presentationFlags & 2u) {
        // A frame rate of zero or less would break the division, so 60 stands in, giving steps of
        // about 0.0167.
        const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 60.0f;
        gp->ReducePuttingPreviewTimer(1.0f / fps);
    }
}
// The swing stick: virtual for the motion scheme (x from the detector's side value, y from its
// progress), else the chosen pair of the controller's stick record (a centred record when there is none).
void ReadStick(PlayerNumber_t p, int32_t* x, int32_t* y) {
    // Centres both detector values on 128 so the rest of the logic can treat them as a stick: 1
    // gives 255, -1 gives 1, and 0.5 gives 191 because the fraction is cut off.
    if (SW_IsMotionScheme()) {
        *x = 128 + static_cast<int32_t>(127.0f * rvlController.sideValue);
        *y = 128 + static_cast<int32_t>(127.0f * rvlController.progress);
        return;
    }
    const Controller_StickInfo* s = Input_sGetStickInfo(Shot(p)->controller);
    const Controller_StickInfo centred{128, 128, 128, 128, 0, 0};
    // A centred record neither starts a swing nor triggers the downswing, so a controller without
    // stick data simply does nothing.
    if (!s) s = &centred;
    const bool first = SW_GetSwingData(p)->stickChoice == 0;
    *x = first ? s->subX : s->mainX;
    *y = first ? s->subY : s->mainY;
}
// The golfer's swing tag times (0 start, 1 top, 2 impact).
float TagTime(PlayerNumber_t p, int which) {
    return GSI_SwingTagTime(p, which);
}
// The swing profile's time at a clip time: the profile is sampled on the clip's own time.
float ProfileTime(float t) {
    return t;
}
void Fidget(PlayerNumber_t p) {
    GSI_RequestAnim(p, gsi::kAnimFidget);
    GSI_SetClipRate(p, 1.0f);
}
// Returns the swing to idle at once. Callers must return straight afterwards, or the rest of their
// frame would go on driving a backswing that has ended.
void Cancel(PlayerNumber_t p) {
    SW_sSwingData* sw = SW_GetSwingData(p);
    sw->subState = SW_STATE_IDLE;
    Fidget(p);
    EVENT_Trigger(p, 9, nullptr, 0);
}
void StoreHistory(SW_sSwingData* sw, int32_t x, int32_t y) {
    // The double modulo keeps the slot in range even for a negative index; with 8 slots, -1 would
    // become 7.
    const int32_t i = ((sw->historyIndex % kSwingStickHistory) + kSwingStickHistory) % kSwingStickHistory;
    sw->stickHistory[0][i] = x;
    sw->stickHistory[1][i] = y;
    sw->historyIndex = (i + 1) % kSwingStickHistory;
}
// Starts the downswing: the follow-through is requested and the impact time taken from the clip.
void StartDownswing(PlayerNumber_t p, bool stickWork, int32_t x, int32_t y) {
    SW_sSwingData* sw = SW_GetSwingData(p);
    GolferBody* g = GSI_Golfer(p);
    const bool editor = Editor();
    // Set for a stick-driven swing. The computer's swing passes false, and its x and y are then
    // ignored.
    if (stickWork) {
        // The stick at the top is the first history entry with the largest y, starting from the rest y.
        int32_t best = sw->restY;
        for (int32_t i = 0; i < kSwingStickHistory; ++i)
            if (sw->stickHistory[1][i] > best) {
                // Only a strictly larger y replaces the best, so among equal peaks the lowest slot
                // wins. If no entry beats the rest y, the top stick keeps what the last backswing
                // frame stored.
                best = sw->stickHistory[1][i];
                sw->topStickX = sw->stickHistory[0][i];
                sw->topStickY = best;
            }
        SW_vSetSwingStrength(p);
    }
    // Only a standing putt changes the rate. The formula amounts to puttForce held between 0.3 and
    // 4: a force of 2 gives 0.5 * 4 = 2, and 6 gives 4.
    float rate = 1.0f;
    if (Shot(p)->shotType == 0 && Standing(p))
        rate = std::max(std::min(rvlController.puttForce * 0.25f, 1.0f) * 4.0f, 0.3f);
    GSI_RequestAnim(p, gsi::kAnimFollowThrough);
    GSI_SetClipRate(p, rate);
    const float now = g ? g->clock.current : 0.0f;
    // While ProfileTime returns its argument the terms cancel down to the impact tag: at 0.4 with
    // the tag at 0.9, 0.4 + (0.9 - 0.4) = 0.9.
    sw->impactTime = now + (TagTime(p, 2) - ProfileTime(sw->swingStart + now - sw->swingStart));
    sw->endTime = sw->impactTime + 0.5f;
    if (!editor) gUIHud.HideShotClock();
    if (g) {
        // Arms the strike: SW_vStateDownSwing waits for this marker to turn negative. The
        // backwards flag is cleared as well, since the backswing may have been running in reverse
        // when the stick was pushed.
        g->tagMarker = 2;
        g->clock.flags &= ~kSKATimeBackwards;
    }
    // The top becomes the point where the golfer actually turned, which may be well short of the
    // clip's own top tag. The club twist's fall toward impact is measured from here.
    sw->swingTop = now;
    sw->subState = SW_STATE_DOWNSWING;
    if (!editor) EVENT_Trigger(p, 48, nullptr, 0);
    if (stickWork) {
        // Both pairs start from the push that began the downswing, so they hold a usable reading
        // even if no later one qualifies.
        sw->throughStick[0] = sw->throughStick[2] = x;
        sw->throughStick[1] = sw->throughStick[3] = y;
    }
    // Starts a fresh trail, so that the downswing's ribbon is not joined to the backswing's.
    if (!editor) sw->trailCount = 0;
}

}  // namespace

// Widens the centre into a dead zone from 96 to 160 and stretches what lies outside it. 0 gives 1,
// 48 gives 128 - 63 = 65, 161 gives 127 + 52 = 179, and 255 stays 255. The divisions are integer,
// so fractions are dropped.
int32_t SW_DeadZoneAxis(int32_t v) {
    if (v < 96) return 128 - (96 - v) * 127 / 96;
    if (v <= 160) return 128;
    return 127 + (v - 96) * 128 / 159;
}

float SW_BackswingBaseSpeed(PlayerNumber_t player, float top, float start) {
    const int32_t type = Shot(player)->shotType;
    const bool motion = SW_IsMotionScheme();
    const float span = top - start;
    auto divide = [&](const float* table) {
        // The type is checked before it indexes the table, and a zero entry before it divides;
        // either problem falls back to a rate of 1.
        if (type < 0 || type > 5) {
            Diag_Printf("swing speed: shot type %d is not 0-5; base speed 1.0", static_cast<int>(type));
            return 1.0f;
        }
        if (table[type] == 0.0f) {
            Diag_Printf("swing speed: the table has no speed for shot type %d; base speed 1.0",
                        static_cast<int>(type));
            return 1.0f;
        }
        return span / table[type];
    };
    if (Standing(player)) return divide(motion ? SW_gSwingSpeeds_Wii : SW_gSwingSpeeds);
    // Outside the standing styles only types 1 and 3 divide the span by the table. Putts take a
    // fixed rate, and the remaining types run at 1.
    const float* table = motion ? SW_gSwingSpeeds_Wii_lazy : SW_gSwingSpeeds;
    if (type == 1 || type == 3) return divide(table);
    if (type == 0) {
        // For a motion putt the table entry is used directly as a rate, not as a divisor. That
        // happens when the cup distance is 0, as it is when there is no terrain data.
        if (motion) return rvlController.cupDistance > 0.0f ? kWiiLongPuttSpeedFactor : table[0];
        return 0.2f;
    }
    return 1.0f;
}

// Refreshes the tag times kept in the swing record. The downswing start later replaces the top,
// impact and end times with ones based on the turning point.
void SW_vUpdateSwingTagTimes(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    sw->impactTime = TagTime(player, 2);
    sw->swingStart = TagTime(player, 0);
    sw->swingTop = TagTime(player, 1);
    // A custom swing moves the top; the impact keeps its distance from the profile's time at the new top.
    if (sw->swingTop > 0.0f) {
        const float top = CrAS_AdjustSwingTop(sw->swingTop, sw->swingStart, player);
        if (top != sw->swingTop) {
            sw->impactTime = top + (TagTime(player, 2) - ProfileTime(top));
            sw->swingTop = top;
        }
    }
    // Computed last, so that it follows any change made to the impact time above.
    sw->endTime = sw->impactTime + 0.5f;
}

// Prepares the record for a new backswing. On a stick-driven start the rest position must already
// be set, because the history is filled from it.
void SW_vStateInitBackSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    sw->subState = SW_STATE_BACKSWING;
    iBlendTimeOverlap_Address_To_Backswing = 0;
    GSI_RequestAnim(player, gsi::kAnimSwing);
    // A standing human putt begins frozen; SW_vStateBackSwing sets the rate on later frames from
    // the stick. In a replay the clip is left running.
    if (PLR_IsHumanPlayer(player) && Standing(player) && Shot(player)->shotType == 0 && !Replaying())
        GSI_SetClipRate(player, 0.0f);
    sw->clubTwist = sw->clubTwistInput = 0.0f;
    SW_vUpdateSwingTagTimes(player);
    // Fills every slot with the rest position, so a peak left from the previous swing cannot win
    // the search for the top in StartDownswing.
    for (int32_t i = 0; i < kSwingStickHistory; ++i) {
        sw->stickHistory[0][i] = sw->restX;
        sw->stickHistory[1][i] = sw->restY;
    }
    sw->historyIndex = 0;
    sw->overlayValue = 0.0f;
    sw->overlayBytes[0] = sw->overlayBytes[1] = 0;
    SW_vClearBoosts(player);
    sw->spinStickX = sw->spinStickY = 128;
    sw->tauntEffect[0] = sw->tauntEffect[1] = 0.0f;
    if (HighPressure(true)) StopWaveRumble(player);
}

void SW_vStateInitBackSwingFigit(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    if (!Editor() && rvlController.state != FlickSwingController::Forward)
        rvlController.SwitchToState(FlickSwingController::Forward);
    // The caller must have stored figitStartTime first, since the hold resumes from that clip
    // time. The clip then creeps backwards at a very low rate to keep the golfer moving slightly.
    GSI_SetClipTime(player, sw->figitStartTime);
    GSI_SetClipRate(player, 0.008f);
    GSI_SetBackwards(player, true);
    sw->holdTime = 0.0f;
    // Restarted with each hold, so time spent centred in an earlier hold does not count toward
    // cancelling this one.
    sw->centredTime = 0.0f;
}

bool SW_vStateIdleSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = Shot(player);
    puttVelocitySlowdown = 0.0f;
    CountDownPuttPreview(player);
    if (PLR_IsHumanPlayer(player)) {
        rvlController.shotType = shot->shotType;
        // The table is chosen on each idle frame and not in the later sub-states, so a change of
        // controller cannot switch schemes partway through a swing. It must precede the scheme
        // tests below, which depend on the active table.
        SW_gfSwingImpactFunctions = PLR_IsUsingAnalogController(player) ? SW_gfSwingImpactFunctions_Analog
                                                                        : SW_gfSwingImpactFunctions_Wii;
    }
    // Computer and replayed swings wait for no stick. They enter the backswing at once, with the
    // clip's pause lifted so that it runs.
    if (PLR_IsAIPlayer(player) || SW_IsReplayGameMode()) {
        sw->subState = SW_STATE_BACKSWING;
        SW_vStateInitBackSwing(player);
        if (GolferBody* g = GSI_Golfer(player)) g->clock.flags &= ~kSKATimePaused;
        sw->trailCount = 0;
        return false;
    }
    int32_t x = 128, y = 128;
    // ReadStick picks its pair from this field, so the player's choice has to be copied in before
    // the read.
    sw->stickChoice = shot->stickChoice;
    ReadStick(player, &x, &y);
    // Values up to 160 count as centred. The motion detector can also start the swing on its own.
    const bool start = y > 160 || (SW_IsMotionScheme() && SW_IsInitatingWiiSwing(player, false));
    if (!start) {
        for (int32_t& n : sw->neutral) n = 128;
    } else {
        GSI_ResetBackswingAmount(player);
        if (SW_IsMotionScheme()) {
            // Stays 0 when no terrain data is loaded. Otherwise it is the ground distance from
            // ball to cup, which the base speed uses to choose a motion putt's rate.
            float d = 0.0f;
            if (Ter_gTerrainGameDataMgr.GetTGD()) {
                GameModeBase* mode = GameMgr()->GetGameMode();
                const float* cup = Ter_GetCupLocation(mode ? mode->CurrentHoleFlagIndex() : 0);
                const float dx = shot->ball.position[0] - cup[0];
                const float dz = shot->ball.position[2] - cup[2];
                d = std::sqrt(dx * dx + dz * dz);
            }
            rvlController.cupDistance = d;
        }
        const bool first = sw->stickChoice == 0;
        // The rest pair is taken while stickChoice still holds the player's choice, because that
        // field is overwritten just below.
        sw->restX = first ? sw->neutral[0] : sw->neutral[2];
        sw->restY = first ? sw->neutral[1] : sw->neutral[3];
        sw->stickChoice = 1;
        // A golfer still moving into its address pose does not start the backswing yet: the start is
        // taken again on a later frame, once it stands at the ball.
        if (!GSI_BlendingIntoAddress(player)) {
            EVENT_Trigger(player, 45, nullptr, 0);
            SW_vStateInitBackSwing(player);
            sw->trailCount = 0;
            // A swing being played back is not recorded again.
            if (!Replaying()) REPLAY_Record();
            if (BallTraceLine* trace = BallTraceLine::GetSingletonPtr()) trace->RecordStart();
        }
    }
    SW_vCheckForSecondAnalogStick(player, nullptr);
    return false;
}

// Steers the clip toward the time that matches the stick's pull, frame by frame. It leaves this
// state in three ways: a released motion button cancels, a forward push starts the downswing, and
// a steady analog stick goes to the hold state. Computer swings take their own branch and never
// read the stick.
bool SW_vStateBackSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = Shot(player);
    GolferBody* g = GSI_Golfer(player);
    const bool editor = Editor();
    const bool motion = SW_IsMotionScheme();
    CountDownPuttPreview(player);

    if (motion && !SW_IsReplayGameMode() && !editor && PLR_IsHumanPlayer(player)) {
        const uint32_t pad = Input_ReadControlPad(shot->controller);
        // A motion swing lasts only while the mapped button is held; letting go returns the golfer
        // to idle without a strike.
        if (!(pad & Input_uiMap(static_cast<PadButtons_e>(35), 1))) {
            Cancel(player);
            return false;
        }
    }
    // Exactly 1 marks the speed as not yet worked out; the downswing's first frame looks for it.
    SW_gSwingMgr.downswingSpeed = 1.0f;
    if (g && g->ik) g->ik->clavCount = 4;

    // The backswing amount: standing styles raise it at once and lower it only after it held within the
    // fudge of its reference for more than the reset frames.
    float b = g ? GSI_SwingProgress(player) : 0.0f;
    if (g && Standing(player)) {
        // For example, with 0.8 stored and the clip falling to 0.6, the amount stays at 0.8 while
        // the clip keeps moving, because each move beyond the fudge resets the counter. This keeps
        // the earlier height through a quick dip.
        const float old = GSI_BackswingAmount(player);
        if (std::fabs(b - g->progressRef) > kWiiBackswingFudge) {
            g->progressRef = b;
            g->holdCounter = 0;
        } else {
            ++g->holdCounter;
        }
        if (b < old && g->holdCounter <= NumFramesToResetBackswing) b = old;
    }
    GSI_SetBackswingAmount(player, b);

    const float top = sw->swingTop - kTopMargin;
    const float start = sw->swingStart + kTopMargin;
    const float now = g ? g->clock.current : 0.0f;

    if (PLR_IsAIPlayer(player)) {
        // Computer swings: the downswing starts once the clip reaches 98 % of the backswing.
        // The computer's backswing consults its distance with the club (the swing does not use it).
        if (!editor) (void)EXPERT_PlrClubDistance(player, shot->shotType, shot->club, true);
        // With start 0.1 and top 0.9 the downswing begins at 0.1 + 0.98 * 0.8 = 0.884; in the
        // editor the clip runs to the full 0.9.
        const float f = editor ? 1.0f : 0.98f;
        if (now >= start + f * (top - start)) {
            StartDownswing(player, false, 128, 128);
        } else if (GSI_BackswingOverdue(player)) {
            // A clip that stopped or never started would hold the swing (and the round) for ever.
            Diag_Printf("swing: player %d's backswing has not reached its top in %.1f s; the downswing starts",
                        static_cast<int>(player), double(gsi::kSwingOverdue));
            StartDownswing(player, false, 128, 128);
        }
        return false;
    }

    int32_t x = 128, y = 128;
    ReadStick(player, &x, &y);
    float topUsed = top;
    // An analog putt uses only 60 % of the backswing: with start 0.1 and top 0.9, a full pull
    // stops at 0.58.
    if (!motion && shot->shotType == 0) topUsed = top + 0.4f * (start - top);
    // A finished motion swing is turned into a stick value that always passes the downswing test
    // below, whatever the backswing amount.
    if (motion && rvlController.state == FlickSwingController::Done) y = 96;

    // For the non-standing style a push below 96 counts only once the backswing has reached a
    // tenth, so a brief dip at the start does not strike the ball.
    if (y <= 96 && (b >= 0.1f || y == 96 || Standing(player))) {
        StartDownswing(player, true, x, y);
        return false;
    }

    float d = 0.0f;
    // A push too early to start the downswing leaves the pull at 0, which sends the clip back
    // toward its start. For the analog stick, y 200 with x centred becomes 210 and a pull of 82;
    // sideways movement adds to the pull as well.
    if (y >= 96) {
        if (motion) {
            d = 127.0f * rvlController.progress;
        } else {
            const float dx = static_cast<float>(SW_DeadZoneAxis(x) - 128);
            const float dy = static_cast<float>(SW_DeadZoneAxis(y) - 128);
            d = std::sqrt(dx * dx + dy * dy);
        }
        d = std::min(d, 100.0f);
    }
    const float span = topUsed - start;
    // Signed distance in clip time to the target. With start 0.1, span 0.8, pull 50 and the clip
    // at 0.3, the target is 0.5 and the gap 0.2; a negative gap means the clip has to run back.
    const float gap = start + (d / 100.0f) * span - now;
    float w;
    if (span == 0.0f) {
        Diag_Printf("swing: the clip has no span between its start and top tags; full clip rate");
        w = 1.0f;
    } else {
        // Slows the clip as it nears its target. A gap of 0.2 over a span of 0.8 gives 1.25 * 1.25
        // - 1 = 0.5625, and full rate is reached once the gap is about 0.41 of the span.
        w = std::min((1.0f + std::fabs(gap) / span) * (1.0f + std::fabs(gap) / span) - 1.0f, 1.0f);
    }
    const float base = SW_BackswingBaseSpeed(player, topUsed, start);
    float rate = w * base;
    // A standing putt catches up at rate 1 while it is clearly off target. The other style drops
    // the easing near a full pull, so the last part of the backswing does not drag.
    if (Standing(player) && shot->shotType == 0 && std::fabs(gap) >= 0.05f) {
        rate = 1.0f;
    } else if (!Standing(player) && d > 93.0f && gap > 0.05f) {
        rate = base;
    }
    if (motion && GLOBALS_GetSwingStyleOfPlayer(player) == 0 && shot->shotType == 0 &&
        rvlController.state != FlickSwingController::Done) {
        // This putt moves in proportion to the detector's progress. When progress stops, the last
        // factor wears off by kSlowdown per frame, so the club coasts to a halt instead of
        // stopping dead.
        if (rvlController.progress > 0.0f) {
            rate = base * rvlController.progress;
            puttVelocitySlowdown = 1.0f;
        } else {
            puttVelocitySlowdown = std::max(puttVelocitySlowdown - kSlowdown, 0.0f);
            rate = base * puttVelocitySlowdown;
        }
    }
    // The rate carries speed only; direction is set separately through the backwards flag below.
    GSI_SetClipRate(player, rate);

    const bool high = HighPressure(true);
    // The hold state is for the analog stick alone. The motion scheme stays in this branch however
    // small the gap, since its readings are handled continuously.
    if (std::fabs(gap) >= 0.05f || motion) {
        if (g) g->clock.flags &= ~kSKATimePaused;
        if (gap > 0.0f) {
            GSI_SetBackwards(player, false);
        } else if (gap < 0.0f && !GSI_PlayingBackwards(player)) {
            // Runs only on the frame the clip turns round, so the boost window opens once per
            // reversal and is not renewed on each backward frame.
            GSI_SetBackwards(player, true);
            sw->boostWindow = 1.0f / 12.0f;
            if (high) StopWaveRumble(player);
        }
    } else if (!editor) {
        // Stored before the hold state is set up, because its setup rewinds the clip to this time
        // and its handler compares the stick with this y.
        sw->figitStartTime = now;
        sw->figitStartY = y;
        sw->subState = SW_STATE_BACKSWING_FIGIT;
        SW_vStateInitBackSwingFigit(player);
    }
    // The frame that starts the downswing has already returned above, so the history holds
    // pulled-back readings and not the forward push.
    StoreHistory(sw, x, y);
    SW_vSetSwingStrength(player);
    sw->topStickX = x;
    sw->topStickY = y;
    SW_vCheckForSwingBoost(player);
    SW_vCheckForSecondAnalogStick(player, nullptr);
    // High-pressure rumble runs only while the club is going back, and stops when the clip
    // reverses.
    if (high && !GSI_PlayingBackwards(player) && PLR_IsLocalHumanPlayer(player))
        Input_vVibrateWave(shot->controller, 255);
    return false;
}

// Keeps a held backswing alive by rocking the clip slightly around the point where the stick
// stopped. Any change in y hands control back to SW_vStateBackSwing.
bool SW_vStateBackSwingFigit(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    GolferBody* g = GSI_Golfer(player);
    if (g && g->ik) g->ik->clavCount = 4;
    sw->holdTime += gg.frameTime;
    int32_t x = 128, y = 128;
    ReadStick(player, &x, &y);
    const float now = g ? g->clock.current : 0.0f;
    if (y == sw->figitStartY) {
        const bool backward = GSI_PlayingBackwards(player);
        // The clip turns at the target time or at the margin inside the tags, whichever comes
        // first. Around a hold at 0.5, the targets alternate between 0.4924 and 0.5076.
        if (backward && (now < sw->figitTargetTime || now < sw->swingStart + kTopMargin)) {
            GSI_SetBackwards(player, false);
            sw->figitTargetTime = sw->figitStartTime + kTopMargin;
        } else if (!backward && (now > sw->figitTargetTime || now > sw->swingTop - kTopMargin)) {
            GSI_SetBackwards(player, true);
            sw->figitTargetTime = sw->figitStartTime - kTopMargin;
        } else if (y <= 160 && x >= 64 && x <= 192) {
            // Time adds up only on frames where the stick is near the centre and the clip is not
            // turning. Once it passes 0.1 the swing is abandoned, except in the editor.
            sw->centredTime += gg.frameTime;
            if (sw->centredTime > 0.1f && !Editor()) {
                sw->boostLevel = 0;
                sw->boostPresses = 0;
                Cancel(player);
                return false;
            }
        }
    } else {
        // Compared with the held y, a lower value runs the clip back and a higher one runs it on.
        GSI_SetBackwards(player, y < sw->figitStartY);
        sw->boostWindow = 1.0f / 12.0f;
        if (HighPressure(true)) StopWaveRumble(player);
        sw->subState = SW_STATE_BACKSWING;
    }
    SW_vSetSwingStrength(player);
    SW_vCheckForSecondAnalogStick(player, nullptr);
    return false;
}

// Builds up the downswing speed, keeps the latest forward stick reading and waits for the impact
// tag. Without a golfer body there is no tag to pass, so no strike follows.
bool SW_vStateDownSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    CoreShotInfo_t* shot = Shot(player);
    GolferBody* g = GSI_Golfer(player);
    const bool editor = Editor();
    const float a = editor ? 0.5f : static_cast<float>(shot->playingAttr[0]) / 110.0f;
    const float boost = 0.1f * static_cast<float>(sw->boostLevel);
    float& speed = SW_gSwingMgr.downswingSpeed;
    // Sets the opening speed once, while it still holds the 1 left by the backswing. Attribute 55
    // gives a = 0.5 and 0.9; boost level 2 adds 0.2 for 1.1. The next line then adds 1.425 per
    // unit of frame time, about 0.024 at 60 frames per second.
    if (speed == 1.0f && 0.6f + 0.6f * a != 1.0f) speed = 0.6f + 0.6f * a + boost;
    speed += gg.frameTime * (0.75f + a * 0.95f + boost);
    // Only shot type 1 passes the speed on to the clip; the others keep the rate set when the
    // downswing began.
    if (shot->shotType == 1) GSI_SetClipRate(player, speed);
    if (g && g->ik) g->ik->clavCount = 4;
    if (PLR_IsHumanPlayer(player) && !SW_IsReplayGameMode()) {
        int32_t x = 128, y = 128;
        ReadStick(player, &x, &y);
        const float dx = static_cast<float>(x - sw->restX), dy = static_cast<float>(y - sw->restY);
        // Counts only a forward reading more than about 17.3 units from rest. Each one that
        // qualifies replaces the last, so the stick's return to centre does not overwrite the
        // push.
        if (y < 97 && dx * dx + dy * dy > 300.0f) {
            sw->throughStick[0] = sw->throughStick[2] = x;
            sw->throughStick[1] = sw->throughStick[3] = y;
        }
    }
    if (g && g->tagMarker < 0) {
        // Changed before the impact call, so SW_vImpact already finds the swing in its post-swing
        // state and this branch cannot run again for the same strike.
        sw->subState = SW_STATE_POSTSWING;
        SW_vImpact(player);
        // Opens the spin control that SW_vStatePostSwing services on the following frames.
        if (PLR_IsHumanPlayer(player) && !Replaying() && !gg.expertMode) sw->spinWindow = 1;
        if (PLR_IsLocalHumanPlayer(player) && !editor && !Replaying()) SW_vAdjustVibrationFromAttribute(player);
        if (shot->shotType == 0) EVENT_Trigger(player, 44, nullptr, 0);
        return true;
    }
    return false;
}

// Has no work of its own; the downswing goes straight to the post-swing at impact.
bool SW_vStateThroughSwing(PlayerNumber_t) {
    return false;
}

bool SW_vStatePostSwing(PlayerNumber_t player) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    GolferBody* g = GSI_Golfer(player);
    if (g) {
        float w = 1.0f;
        // Without swing tags there is no impact time to fade from, so the IK is dropped at once.
        if (!g->swingTags) {
            w = 0.0f;
        } else if (g->clock.current > TagTime(player, 2)) {
            const float span = g->clock.end - TagTime(player, 2);
            // A clip that ends at or before its impact tag leaves nothing to divide by.
            if (span <= 0.0f) {
                Diag_Printf("swing: the clip ends at its impact tag; the club's IK fades out at once");
                w = 0.0f;
            } else {
                // The factor 2 finishes the fade halfway from impact to the clip's end. With
                // impact at 0.9 and the end at 1.9, time 1.15 gives 0.5, and from 1.4 on the clamp
                // holds it at 0.
                w = 1.0f - 2.0f * (g->clock.current - TagTime(player, 2)) / span;
            }
        }
        w = std::clamp(w, 0.0f, 1.0f);
        if (gsIKEnabled) SKEL_ApplyIKWeight(g->ik, w);
    }
    // Computer and replayed swings need only the IK fade; the vibration and spin below belong to
    // live play.
    if (PLR_IsAIPlayer(player) || Replaying()) return false;
    if (!Editor()) {
        if (PLR_IsLocalHumanPlayer(player) && sw->vibrating) {
            // Counts down in frames, not in time. A count that is already 0 stops the vibration on
            // the first pass.
            if (sw->vibrationCount > 0) --sw->vibrationCount;
            if (sw->vibrationCount <= 0) SW_KillVibration(player);
        }
        if (sw->spinWindow) {
            // The count of players comes from saved settings: never more than the four records.
            const int32_t n = std::clamp(GLOBALS_getNumberOfPlayers(), 0, 4);
            for (PlayerNumber_t p = 0; p < n; ++p) {
                // This player's open window updates the spin of every active player. The control
                // is read before the factor is computed, so the factor uses this frame's input.
                SW_vUpdateSpinControl(p);
                SW_vCalculateSpinFactor(p);
            }
        }
    }
    return false;
}

// Has no work of its own: cancelling is done by Cancel, which goes directly to idle.
bool SW_vStateCancelSwing(PlayerNumber_t) {
    return false;
}

// Finds which stick starts the swing in the custom-swing editor, and returns true once one is
// pulled past 160. A null record counts as centred, so the answer is then false.
bool SW_vGetStickChoiceForCrAS(PlayerNumber_t player, Controller_StickInfo* stick) {
    SW_sSwingData* sw = SW_GetSwingData(player);
    const Controller_StickInfo centred{128, 128, 128, 128, 0, 0};
    const Controller_StickInfo* s = stick ? stick : &centred;
    if (s->subY <= 160 && s->mainY <= 160) {
        for (int32_t& n : sw->neutral) n = 128;
        return false;
    }
    // When both sticks are pulled, the sub pair wins. The rest position comes from the same pair,
    // so later offsets are measured on the stick that was chosen.
    if (s->subY > 160) {
        sw->stickChoice = 0;
        sw->restX = sw->neutral[0];
        sw->restY = sw->neutral[1];
    } else {
        sw->stickChoice = 1;
        sw->restX = sw->neutral[2];
        sw->restY = sw->neutral[3];
    }
    return true;
}
