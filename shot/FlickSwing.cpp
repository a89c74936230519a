// The flick detector and the swing-input measurements.
#include "shot/FlickSwing.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "core/Input.h"
#include "core/LLMotionInput.h"
#include "core/Timer.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferBody.h"
#include "hud/UIHud.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "shot/SwingModel.h"

// Every field zero, the hold-frame count 1 (the record's starting values before main).
FlickSwingController::FlickSwingController() {
    std::memset(static_cast<void*>(this), 0, sizeof *this);
    holdFrames = 1;
}

// Indexed by shot type, then difficulty. A zero entry makes SW_vGetContollerError return 0 before
// it looks at the signal, as in all of row 0 and column 0.
const float WII_gMisHitReduction[6][4] = {
    {0, 0, 0, 0},    {0, 0.3f, 0.8f, 0.3f}, {0, 4, 8, 4},
    {0, 3, 4.5f, 3}, {0, 0.3f, 0.8f, 0.3f}, {0, 3, 4.5f, 3},
};
const float WII_gMisHitReduction_StandingSwing[6][4] = {
    {0, 0, 0, 0}, {0, 0.11f, 0.15f, 0.3f}, {0, 2, 4, 4},
    {0, 1, 2, 3}, {0, 0.11f, 0.15f, 0.3f}, {0, 1.1f, 1.5f, 3},
};

namespace {

constexpr uint32_t kButtonB = 0x400;
constexpr float kPi = 3.14159265f;

float Length(const Vec& v) {
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}
// Styles 1 and 2 share the standing tables and limits; the detector treats 1 as right-handed, and
// 2 reverses the sign of the error.
bool Standing(SWING_STYLE_e style) {
    return style == 1 || style == 2;
}
float Seconds(uint64_t ticks) {
    // The division is done in double, because a large tick count would lose its low digits in a
    // float.
    return static_cast<float>(static_cast<double>(ticks) / static_cast<double>(OS_TIMER_CLOCK));
}
// The remote of a controller channel, as the motion-signal buffer numbers them.
int32_t Remote(long channel) {
    return static_cast<int32_t>(channel);
}
long PlayerChannel(PlayerNumber_t player) {
    return GetGamePlayerCoreShotInfo(player)->controller;
}
float Sign(float v) {
    return v < 0.0f ? -1.0f : (v > 0.0f ? 1.0f : 0.0f);
}

}  // namespace

// The result indexes the reduction tables, so a value out of range is replaced with 1 and reported
// instead of being passed on.
int32_t SW_SafeDifficulty(int32_t difficulty) {
    if (difficulty >= 0 && difficulty <= 3) return difficulty;
    Diag_Printf("swing difficulty %d is not 0-3; read as 1", difficulty);
    return 1;
}
int32_t SW_SafeShotType(int32_t type) {
    if (type >= 0 && type <= 5) return type;
    Diag_Printf("shot type %d is not 0-5; read as 1", type);
    return 1;
}
int32_t SW_SafeClub(int32_t club) {
    // Unlike the two above, this takes the nearest valid value without a message: 30 becomes 25
    // and -1 becomes 0.
    return std::clamp(club, 0, 25);
}

// ---- the detector ------------------------------------------------------------------------------------

void FlickSwingController::SwitchToState(State s) {
    stateTime = TI_sRead();
    state = s;
    // The peak is saved as the threshold before the cases below can clear it. A caller that wants
    // another threshold must set it after this call, or it is lost.
    threshold = peakMagnitude;
    switch (s) {
        case Rest:
            sideValue = progress = backswingAmount = 0.0f;
            restMagnitude = peakMagnitude = puttBase = 0.0f;
            puttMaximum = 0.0f;
            break;
        case Backswing:
            counterC = 0;
            peakMagnitude = 0.0f;
            break;
        case Forward:
            pathFrames = 0;
            counterA = counterC = 0;
            holdFrames = 0;
            break;
        case Done:
            counterA = counterB = counterC = 0;
            break;
    }
}

float FlickSwingController::Frames() const {
    // The frame time expressed in frames: 1/30 s at 60 frames per second gives 2, so progress per
    // second does not depend on the frame rate where this factor is used.
    return gg.rawFrameTime * gg.framesPerSec;
}

float FlickSwingController::RiseTerm() const {
    const float d = magnitude - restMagnitude;
    if (d < 0.0f) return 0.0f;
    // The rise above rest is capped, so one violent sample cannot fill the progress: magnitude 1.5
    // over 0.993 is 0.507, which counts as 0.3, or as 0.48 for shot type 2.
    return std::min(d, shotType == 2 ? 0.48f : 0.3f) * Frames();
}

void FlickSwingController::CaptureStartDirection(const float* v) {
    const float len = std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    // A zero vector stays zero instead of being divided by its length.
    for (int i = 0; i < 3; ++i) startDirection[i] = len > 0.0f ? v[i] / len : 0.0f;
}

bool FlickSwingController::Update(PlayerNumber_t player, long chan, float amount,
                                  unsigned char swingUnderWay) {
    int32_t count = 0;
    const KPADStatus* status = Input_GetKPADStatus(static_cast<int32_t>(chan), &count);
    // Without new samples the state and its measurements stay as they are.
    if (!status || count <= 0) return false;
    const bool replayMode = SW_IsReplayGameMode();
    // Releasing the button or ending the swing drops the detector to Rest from any state. The
    // counters are cleared here because the Rest case of SwitchToState leaves them alone. A replay
    // counts as the button being held.
    if (!swingUnderWay || !((status->hold & kButtonB) || replayMode)) {
        SwitchToState(Rest);
        counterA = counterB = counterC = 0;
        return false;
    }
    player_ = player;
    const uint64_t now = TI_sRead();
    const float sinceState = Seconds(now - stateTime);
    // After a pause this covers the whole gap. That does no harm to the putt, whose first call
    // from Rest records the start and does not use the step.
    const float sinceUpdate = Seconds(now - updateTime);
    updateTime = now;

    Vec avg;
    // Averaging three samples evens out jitter before the change from one update to the next is
    // taken.
    LLMotionInput_GetAveragedSignal(Remote(chan), MOTION_SIGNAL_RAW, 3, &avg);
    previousMagnitude = magnitude;
    magnitude = Length(avg);
    magnitudeChange = magnitude - previousMagnitude;
    xChange = avg.x - x;
    x = avg.x;
    y = avg.y;
    z = avg.z;
    // Written as a negated comparison so that a NaN is refused too. x, y and z have been updated
    // by now, but no state machine runs.
    if (!(magnitude >= 0.001f)) return false;

    backswingAmount = amount;
    channel = static_cast<int32_t>(chan);
    const SWING_STYLE_e style = GLOBALS_GetSwingStyleOfPlayer(player);
    // Shot type 0 is the putt and style 0 the lazy swing. The standing putt integrates a velocity
    // and so needs the time since the last update; the others get the time in their state.
    if (shotType == 0) {
        if (style == 0)
            UpdateStateChangesLazyPutt(sinceState);
        else
            UpdateStateChangesPutt(sinceUpdate);
    } else {
        if (style == 0)
            UpdateStateChangesLazyFull(sinceState);
        else
            UpdateStateChangesFull(sinceState);
    }
    return true;
}

void FlickSwingController::DoneStep(float secondsInState) {
    // Both conditions must hold: 0.6 seconds in the state and 15 samples at rest. Until then
    // progress runs down with the motion: at magnitude 2.5 it loses 0.2 per update, reaching -1
    // from 1 in ten.
    if (secondsInState >= 0.6f && LLMotionInput_IsSignalAtRest(channel, MOTION_SIGNAL_RAW, 15, 0.0f)) {
        SwitchToState(Rest);
        return;
    }
    progress = std::max(progress - 0.08f * magnitude, -1.0f);
}

void FlickSwingController::UpdateStateChangesLazyFull(float secondsInState) {
    switch (state) {
        case Rest:
            if (magnitude > 1.05f) {
                progress = 0.0f;
                // SwitchToState turns this peak into the threshold and then clears it, so the
                // backswing starts looking for its own peak from 0.
                peakMagnitude = restMagnitude = magnitude;
                const float v[3] = {x, y, z};
                CaptureStartDirection(v);
                SwitchToState(Backswing);
                // Empties the raw signal buffer, which SW_vGetContollerError and
                // SW_vGetCurrentSwingForce also read.
                LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                restMagnitude = 0.993f;
            }
            break;
        case Backswing:
            if (magnitude > 1.05f) {
                peakMagnitude = std::max(peakMagnitude, magnitude);
                counterA = 0;
                // At the cap of 0.3 and one frame per update this adds 0.075, so a full backswing
                // takes at least 14 updates.
                progress = std::clamp(progress + RiseTerm() * 0.25f, 0.0f, 1.0f);
            }
            if (magnitude < peakMagnitude) {
                ++counterA;
                // A drop below the peak turns the swing only once the golfer's backswing has
                // passed 0.15, so a first twitch does not end it.
                if (backswingAmount > 0.15f) {
                    SwitchToState(Forward);
                    // Set after the switch, which has just put the backswing's peak there.
                    threshold = 2.2f;
                }
            }
            break;
        case Forward:
            if (magnitude <= threshold) {
                ++counterA;
                // More than three updates at or below the threshold must be counted before a
                // magnitude above it ends the swing; a burst right after the turn is ignored.
                progress = std::clamp(progress + RiseTerm() * 0.25f, 0.0f, 1.0f);
            } else if (counterA > 3) {
                SwitchToState(Done);
                LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
            }
            break;
        case Done:
            DoneStep(secondsInState);
            break;
    }
}

void FlickSwingController::UpdateStateChangesFull(float secondsInState) {
    const bool chip = shotType == 2, pitch = shotType == 3;
    // zMin is the z reading that counts as full depth. The chip, type 2, uses a much shorter span
    // than the pitch, type 3, and the full shot.
    const float zMin = chip ? -0.1f : (pitch ? -1.2f : -1.48f);
    const float readyAmount = chip ? 0.15f : 0.05f;
    const float stillLimit = chip ? 2.0f : 0.7f;
    const float triggerAmount = chip ? 0.9f : (pitch ? 0.7f : 0.65f);
    const float frames = Frames();
    const bool right = rightHanded != 0;

    switch (state) {
        case Rest: {
            progress = 0.0f;
            // There is no waiting for motion here: the first call from Rest takes the current
            // reading as the baseline for all later differences and goes straight to Backswing.
            const float v[3] = {x, y, z};
            CaptureStartDirection(v);
            SwitchToState(Backswing);
            LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
            restMagnitude = 0.993f;
            holdFlag = noCarry = directionRecaptured = 0;
            directionDecided = 1;
            rightHanded = GLOBALS_GetSwingStyleOfPlayer(player_) == 1;
            xMax = xMin = x;
            yMax = yMin = y;
            startX = previousX = x;
            startY = previousY = y;
            startZ = previousZ = z;
            pathClass = 0;
            sidewaysMeasure = 0.0f;
            moving = 0;
            // Has to follow SwitchToState, which overwrites the threshold.
            threshold = chip ? 1.35f : 1.9f;
            break;
        }
        case Backswing: {
            // Taken a second time, once, when the swing is clearly moving; the later direction
            // replaces the one from the start.
            if (!directionRecaptured && progress > 0.15f) {
                const float v[3] = {x, y, z};
                CaptureStartDirection(v);
                directionRecaptured = 1;
            }
            const float previousSideways = sidewaysMeasure;
            // The growth of |x| + |y| since the start: from (0.1, 0.1) to (0.9, 0.4) it is 1.3 -
            // 0.2 = 1.1, which gives a progress of 1.1 / 4.5, about 0.24.
            sidewaysMeasure = std::fabs(y) + std::fabs(x) - std::fabs(startX) - std::fabs(startY);
            // Once moving is set it stays set until the next Rest, so progress does not return to
            // this direct measure within a swing.
            const bool stillNearStart =
                !moving && xMax < stillLimit && yMax - std::fabs(startY) < stillLimit &&
                std::fabs(xMin) < stillLimit && std::fabs(yMin) - std::fabs(startY) < stillLimit;
            bool pastBottom = false;
            if (chip && sidewaysMeasure > previousSideways && stillNearStart) {
                progress = sidewaysMeasure / 4.2f;
            } else if (sidewaysMeasure < 2.0f && stillNearStart) {
                if (sidewaysMeasure / 4.5f > progress)
                    progress = sidewaysMeasure / 4.5f;
                else if (progress > 0.1f)
                    moving = 1;
            } else {
                moving = 1;
                // The z level sinks as progress grows: with startZ 1.0 and progress 0.5 it is 0.2.
                // At or below it progress stops growing and the swing counts as past the bottom.
                if (z <= startZ - (2.0f * progress - 0.2f)) {
                    pastBottom = true;
                } else {
                    peakMagnitude = std::max(peakMagnitude, magnitude);
                    counterA = 0;
                    // The |x| share helps early on, when z has barely changed. It counts in full
                    // at progress 0, by half at 0.15 and not at all from 0.3.
                    float e = std::max(0.0f, (0.3f - progress) * std::fabs(x) / 0.3f) + z -
                              (startZ - (2.0f * progress - 0.2f));
                    const float depthTerm = e < 0.0f ? 0.0f : e * (chip ? 0.28f : 0.19f) * frames;
                    progress += (depthTerm + RiseTerm()) * 0.5f * 0.085f;
                }
            }
            progress = std::clamp(progress, 0.0f, 1.0f);
            savedProgress = progress;

            // With startZ 1.0, zMin -1.48 and z at -0.24 the depth is 1.24 / 2.48 = 0.5.
            depth = (startZ - z) / (startZ - zMin);
            bool ready = true;
            if (backswingAmount <= readyAmount) ready = depth > 0.1f && sidewaysMeasure + std::fabs(z) < 1.6f;

            xMax = std::max(xMax, x);
            xMin = std::min(xMin, x);
            yMax = std::max(yMax, y);
            yMin = std::min(yMin, y);
            // The hand has crossed from one side to the other: for a right-hander x was above 0.3
            // and is now below -0.2, with the signs reversed for a left-hander.
            const bool swungThrough = progress > 0.1f && magnitude < peakMagnitude &&
                                      (right ? (x < -0.2f && xMax > 0.3f) : (x > 0.2f && xMin < -0.3f));

            if (z < 1.9f) {
                bool go = swungThrough;
                // The turn is looked for only when the magnitude falls fast enough or is already
                // low: with a peak of 2.0 a drop of more than 0.05 in one update is enough.
                if (!go && (magnitudeChange < -(peakMagnitude - 1.0f) / 20.0f || magnitude < 1.12f)) {
                    if (depth >= progress && ready) {
                        ++counterA;
                        go = true;
                    } else if (backswingAmount > triggerAmount && z < threshold) {
                        go = true;
                    } else if (pastBottom && backswingAmount > readyAmount) {
                        go = true;
                    } else if (magnitude < restMagnitude && std::fabs(x) > 0.3f &&
                               (depth > 0.1f || progress > 0.1f)) {
                        go = true;
                    }
                }
                if (go) {
                    const bool carry = backswingAmount > triggerAmount || magnitude < restMagnitude ||
                                       pastBottom || swungThrough;
                    SwitchToState(Forward);
                    if (carry) {
                        // The difference is carried into Forward, which adds it to its own depth
                        // so that progress does not jump: 0.6 saved at depth 0.4 carries 0.2.
                        progressOffset = savedProgress - depth;
                    } else {
                        noCarry = 1;
                        progressOffset = 0.0f;
                    }
                    threshold = chip ? 1.35f : 1.9f;
                }
            }
            previousX = x;
            previousY = y;
            previousZ = z;
            break;
        }
        case Forward: {
            if (z <= threshold) {
                // Kept below 1 so that a full depth can still overtake it in the test below.
                if (savedProgress >= 1.0f) savedProgress = 0.99f;
                depth = (1.0f - z) / (1.0f - zMin);
                // Once the depth overtakes the saved progress the carry is no longer needed. It
                // shrinks by 0.02 per update, so 0.2 is gone after ten, or it goes at once beyond
                // depth 0.83; path class 3 holds it back.
                if (savedProgress < depth || noCarry || depth > 0.83f) {
                    noCarry = 1;
                    if (depth > 0.83f)
                        progressOffset = 0.0f;
                    else if (pathClass != 3)
                        progressOffset = std::max(progressOffset - 0.02f, 0.0f);
                }
                xMax = std::max(xMax, x);
                xMin = std::min(xMin, x);
                yMax = std::max(yMax, y);
                yMin = std::min(yMin, y);
                if (!directionRecaptured && progress > 0.15f) {
                    const float v[3] = {x, y, z};
                    CaptureStartDirection(v);
                    directionRecaptured = 1;
                }
                const bool farSide = right ? x < 0.0f : x > 0.0f;
                // Class 0 waits for x to reach the far side and then sorts the swing by its spread
                // in x and y: 0.5 + 1.2 = 1.7 gives 3, above 2.2 gives 2, the rest 1. Classes 1
                // and 3 are provisional and are judged again on the fifth update; class 2 returns
                // to 0 when x comes back.
                switch (pathClass) {
                    case 0:
                        if (farSide) {
                            const float span = (yMax - yMin) + xMax - xMin;
                            pathClass = (span > 1.4f && span < 2.2f) ? 3 : (span > 2.2f ? 2 : 1);
                            pathFrames = 0;
                        } else {
                            ++pathFrames;
                        }
                        break;
                    case 1:
                    case 3:
                        if (pathClass == 1 && pathFrames > 14 && x < 1.05f) {
                            pathClass = 2;
                            progress = 1.0f;
                        } else if (++pathFrames == 5) {
                            pathClass = x > -0.6f ? 2 : 1;
                        }
                        break;
                    case 2:
                        if (!farSide)
                            pathClass = 0;
                        else
                            ++pathFrames;
                        break;
                }
                float candidate = progressOffset + depth;
                if (chip && candidate < progress && magnitude > 1.25f) {
                    // While the chip is still moving strongly its progress must not fall, so the
                    // offset is raised by one and a half times the gap: progress 0.5 against 0.4
                    // adds 0.15 and gives 0.55.
                    progressOffset += 1.5f * (progress - candidate);
                    candidate = progressOffset + depth;
                }
                // After a high reading progress cannot drop for up to six updates, which bridges
                // short dips; then the hold ends and the candidate is taken as it is.
                if (holdFlag && holdFrames < 6) {
                    progress = std::max(progress, candidate);
                } else {
                    progress = candidate;
                    holdFlag = 0;
                }
                if (depth + progressOffset > 0.8f || (pathClass == 2 && !chip)) {
                    holdFlag = 1;
                    holdFrames = 0;
                } else {
                    ++holdFrames;
                }
            } else if (counterA > 3) {
                SwitchToState(Done);
                LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                break;
            }
            ++counterA;
            progress = std::clamp(progress, 0.0f, 1.0f);
            break;
        }
        case Done:
            DoneStep(secondsInState);
            break;
    }
}

void FlickSwingController::UpdateStateChangesLazyPutt(float secondsInState) {
    const float base = puttBase + 0.01f;
    const bool rising = magnitudeChange > 0.0f;
    switch (state) {
        case Rest:
            // Zero means not yet taken. The switch to Rest clears it, and the first reading
            // afterwards, raised to at least 0.993, becomes the level the whole putt is compared
            // with.
            if (puttBase == 0.0f) puttBase = std::max(magnitude, 0.993f);
            counterA = magnitudeChange > kPrevFrameTol1 ? counterA + 1 : 0;
            counterB = magnitudeChange > kPrevFrameTol2 ? counterB + 1 : 0;
            // Three ways to start: a magnitude 0.01 above the base, or enough rises in a row over
            // either tolerance, which catches a slow stroke that stays under the level.
            if (magnitude >= base || counterA > kStartFramesPastThresh || counterB > kStartFramesPast0) {
                peakMagnitude = restMagnitude = magnitude;
                progress = 0.0f;
                const float v[3] = {x, y, z};
                CaptureStartDirection(v);
                SwitchToState(Backswing);
                LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                restMagnitude = 0.993f;
            }
            break;
        case Backswing:
            peakMagnitude = std::max(peakMagnitude, magnitude);
            if (rising || (peakMagnitude < 1.01f && magnitude < 1.0f)) {
                counterB = 0;
                --counterA;
                progress = std::clamp(progress + RiseTerm() * 0.35f, 0.0f, 1.0f);
            } else {
                // Falls add to counterA and rises take one off, so it takes a net six to turn. Two
                // updates at or below 1.0 without a rise between them also do.
                if (magnitudeChange < (peakMagnitude >= 1.15f ? -0.01f : -0.001f)) ++counterA;
                if (magnitude <= 1.0f) ++counterB;
                if (counterA >= 6 || counterB > 1) {
                    SwitchToState(Forward);
                    // A longer putt needs a stronger hit: the threshold is 1.15 up to 2.666, 1.24
                    // at 3.833 and 1.33 from 5.0, with no jump at either end.
                    if (cupDistance <= 2.666f)
                        threshold = 1.15f;
                    else if (cupDistance <= 5.0f)
                        threshold = 1.15f + 0.18f * (cupDistance - 2.666f) / 2.334f;
                    else
                        threshold = 1.33f;
                }
            }
            // The value the caller sees is on or off: 0 below the base and 1 from the base up.
            progress = magnitude < base ? 0.0f : 1.0f;
            break;
        case Forward:
            // Matching the backswing's own peak ends the putt without the counting below, provided
            // that peak was above the threshold.
            if (peakMagnitude > threshold && magnitude >= peakMagnitude && backswingAmount > 0.09f) {
                SwitchToState(Done);
                LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                break;
            }
            if (rising) {
                if (magnitude > 0.993f && backswingAmount > 0.09f) {
                    counterB = (magnitude > 1.08f && magnitudeChange > 0.004f) ? counterB + 1 : 0;
                    ++counterA;
                    // Each case trades strength for length: above the threshold four rises are
                    // enough, five strong rises in a row also count, and above 1.08 it takes nine.
                    // A fall resets both counts.
                    if ((magnitude > threshold && counterA > 3) || counterB > 4 ||
                        (magnitude > 1.08f && counterA > 8)) {
                        SwitchToState(Done);
                        LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                        break;
                    }
                }
            } else {
                counterA = counterB = 0;
                progress = std::clamp(progress + RiseTerm() * 0.35f, 0.0f, 1.0f);
            }
            if (magnitude < base) {
                progress = 0.0f;
                if (backswingAmount > 0.09f) ++counterC;
            } else {
                progress = 1.0f;
                // A long quiet stretch followed by a rise of 0.07 over the base also counts as the
                // hit. counterC adds up over the whole state and is not reset by readings above
                // the base.
                if (counterC > 20 && magnitude > base + 0.07f) {
                    SwitchToState(Done);
                    LLMotionInput_FlushBuffer(channel, MOTION_SIGNAL_RAW);
                }
            }
            break;
        case Done:
            DoneStep(secondsInState);
            break;
    }
}

void FlickSwingController::UpdateStateChangesPutt(float dt) {
    auto measure = [this]() {
        const float ax = std::asin(std::clamp(x - startX, -1.0f, 1.0f));
        float az = std::acos(std::clamp(z + 1.0f - startZ, -1.0f, 1.0f));
        if (x < startX) az = -az;
        const float k = 9.999999f;
        // The arc cosine is very steep near 1, so small angles come from x and large ones from z.
        // Between 0.2 and 0.3 the two are blended: at 0.25 each counts by half.
        if (std::fabs(az) < 0.2f) return ax;
        if (std::fabs(az) > 0.3f) return az;
        return k * ax * (0.3f - std::fabs(az)) + k * az * (std::fabs(az) - 0.2f);
    };
    if (state == Rest) {
        startX = x;
        startY = y;
        // The start is set 0.01 low, so the first angle is exactly 0 and a dip in z of less than
        // that still measures 0.
        startZ = z - 0.01f;
        previousX = x;
        previousY = y;
        previousZ = z - 0.01f;
        angularVelocity = 0.0f;
        trust = 1.0f;
        measuredAngle = measure();
        putterAngle = measuredAngle;
        puttMaximum = puttForce = predictedAngle = measuredAngle = 0.0f;
        directionDecided = 1;
        // Set directly: the standing putt has no Backswing state, and without SwitchToState the
        // state time and threshold are not touched.
        state = Forward;
        rightHanded = GLOBALS_GetSwingStyleOfPlayer(player_) == 1;
        return;
    }
    const float s = std::sin(putterAngle);
    putterSine = s;
    auto residual = [s](float v, float start) {
        // The square keeps the sign of the side it lies on, so x and y can be added before the
        // root is taken below.
        if (v <= start) {
            const float d = v - start * (1.0f - s);
            return -(d * d);
        }
        const float d = v - start * (1.0f - std::fabs(s));
        return d * d;
    };
    const float ex = residual(x, startX);
    const float ey = startY <= y
                         ? -((y - startY * (1.0f - s)) * (y - startY * (1.0f - s)))
                         : (y - startY * (1.0f - std::fabs(s))) * (y - startY * (1.0f - std::fabs(s)));
    // The weight of y grows with the angle: 0.05 gives 0.1 and 0.5 gives 1.0. The two weights add
    // up to 2 throughout, with x going from 2 down to 1.33.
    const float w = std::clamp(1.1f - 0.05f / putterAngle, 0.0f, 1.0f);
    const float r = ex * (2.0f - w / 1.5f) + ey * w / 1.5f;
    measuredSine = Sign(r) * std::sqrt(std::fabs(r));
    // The largest gap seen in this putt; SW_vGetCurrentSwingForce turns it into the force.
    puttForce = std::max(puttForce, std::fabs(s - measuredSine));
    xChange = std::fabs(x - previousX);
    yChange = std::fabs(y - previousY);
    zChange = std::fabs(z - previousZ);
    const float m = std::max({xChange, yChange, zChange});
    // Steady readings win back 0.05 of trust per update and quick ones lose it: a change of 0.02
    // costs 0.2. Trust decides how far the measured angle may correct the predicted one.
    trust = std::clamp(trust + 0.05f - 10.0f * m - 0.03f * angularVelocity, 0.0f, 1.0f);
    angularVelocity += 30.0f * dt * (measuredSine - s - 0.04f);
    // When the measurement is trusted the integrated velocity is damped, at trust 0.9 to a tenth,
    // so that its error does not build up while the putter is still.
    if (trust > 0.8f) angularVelocity *= 1.0f - trust;
    measuredAngle = measure();
    predictedAngle = std::min(putterAngle + 60.0f * dt * 1.5f * 0.007f * angularVelocity, kPi / 2.0f);
    putterAngle = predictedAngle;
    // Prediction first, then correction: at trust 1 the measured angle is taken over entirely, at
    // 0 the prediction stands.
    if (measuredAngle != 0.0f) putterAngle += (measuredAngle - predictedAngle) * trust;
    // An angle of 1.5 gives 1, and half of that gives about 0.41, so small strokes count for less
    // than their share.
    progress = Sign(putterAngle) * std::pow(std::fabs(putterAngle) / 1.5f, 1.3f);
    if (!rightHanded) progress = -progress;
    // The further back the putter is, the faster it must come forward to count as the hit: at
    // progress 0 the limit is about -0.48, at 0.5 about -7.2. A left-hander uses the mirrored
    // limit.
    const float limit = 1.0f / (0.105f + 0.5f * progress) - 10.0f;
    if (rightHanded ? angularVelocity < limit : angularVelocity > -limit) progress = -1.0f;
    // A negative value is passed on as -1 only after the putt has reached 0.03; before that it is
    // treated as no stroke at all.
    if (progress < 0.0f) progress = puttMaximum >= 0.03f ? -1.0f : 0.0f;
    progress = std::clamp(progress, -1.0f, 1.0f);
    puttMaximum = std::max(puttMaximum, progress);
    previousX = x;
    previousY = y;
    previousZ = z;
}

// ---- start tests ------------------------------------------------------------------------------------

namespace {
uint64_t sTriggerTime;  // when the swing trigger started to be held
bool sTriggerHeld;      // the trigger time is recorded
}  // namespace

bool SW_IsInitiatingWiiLazySwing(long channel) {
    const bool motion = SW_IsMotionScheme();
    // Letting go of the trigger forgets the hold time. That time is shared with
    // SW_IsInitatingWiiSwing and is not kept per player.
    if (!motion || !(Input_ReadControlPad(static_cast<int32_t>(channel)) &
                     Input_uiMap(static_cast<PadButtons_e>(35), 1))) {
        sTriggerHeld = false;
        return false;
    }
    const int32_t remote = Remote(channel);
    // Only a putt needs the trigger held for 0.3 seconds; other shots start as soon as the signal
    // is at rest.
    if (rvlController.shotType != 0) {
        sTriggerHeld = false;
        return LLMotionInput_IsSignalAtRest(remote, MOTION_SIGNAL_RAW, 12, 1.05f);
    }
    if (!sTriggerHeld) {
        sTriggerTime = TI_sRead();
        sTriggerHeld = true;
        return false;
    }
    if (Seconds(TI_sRead() - sTriggerTime) < 0.3f) return false;
    return LLMotionInput_IsSignalAtRest(remote, MOTION_SIGNAL_RAW, 12, 1.05f);
}

bool SW_IsInitatingWiiSwing(PlayerNumber_t player, unsigned char quiet) {
    if (SW_IsReplayGameMode()) return true;
    const long channel = PlayerChannel(player);
    if (GLOBALS_GetSwingStyleOfPlayer(player) == 0) return SW_IsInitiatingWiiLazySwing(channel);
    if (PLR_IsUsingAnalogController(player) || !(Input_ReadControlPad(static_cast<int32_t>(channel)) &
                                                 Input_uiMap(static_cast<PadButtons_e>(35), 1))) {
        gUIHud.ShowPointWiiRemoteDownIcon(0);
        sTriggerHeld = false;
        return false;
    }
    const int32_t remote = Remote(channel);
    Vec avg;
    LLMotionInput_GetAveragedSignal(remote, MOTION_SIGNAL_RAW, 3, &avg);
    bool answer;
    if (GetGamePlayerCoreShotInfo(player)->shotType == 0) {
        if (!sTriggerHeld) {
            sTriggerTime = TI_sRead();
            sTriggerHeld = true;
            answer = false;
        } else if (Seconds(TI_sRead() - sTriggerTime) < 0.3f) {
            answer = false;
        } else {
            // A putt needs the remote pointing down, almost without sideways tilt and stiller than
            // for other shots, since its angle is measured from this pose.
            answer = avg.z > 0.75f && avg.x > -0.15f && avg.x < 0.15f &&
                     LLMotionInput_IsSignalVeryAtRest(remote, MOTION_SIGNAL_RAW, 12, 0.05f);
        }
    } else {
        sTriggerHeld = false;
        answer = avg.z > 0.75f && LLMotionInput_IsSignalAtRest(remote, MOTION_SIGNAL_RAW, 12, 1.05f);
    }
    // The hint appears only while the start is still refused and the zoom button is up. A quiet
    // caller leaves it alone here, though the trigger check above hides it for any caller.
    if (!quiet) gUIHud.ShowPointWiiRemoteDownIcon(!answer && !GM_bIsZoomButtonPressed(player) ? 1 : 0);
    return answer;
}

// ---- measurements -----------------------------------------------------------------------------------

float SW_vGetContollerError(PlayerNumber_t player, int minSamples) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const SWING_STYLE_e style = GLOBALS_GetSwingStyleOfPlayer(player);
    const int32_t type = SW_SafeShotType(shot->shotType);
    const int32_t difficulty = SW_SafeDifficulty(GLOBALS_GetPuttStyleOfPlayer(player));
    const float reduction =
        (Standing(style) ? WII_gMisHitReduction_StandingSwing : WII_gMisHitReduction)[type][difficulty];
    // This and the sample checks below return 0, which the caller cannot tell from a perfectly
    // straight swing.
    if (!(reduction > 0.0f)) return 0.0f;
    const int32_t remote = Remote(shot->controller);
    const int32_t n = LLMotionInput_GetNumSamplesInBuffer(remote, MOTION_SIGNAL_RAW);
    if (minSamples > 0 && n < minSamples) return 0.0f;
    float errorY, ideal;
    if (Standing(style)) {
        if (n < 3) return 0.0f;
        // The buffer is averaged by thirds: with 30 samples, ten at offset 20 and ten at offset
        // 10.
        const int32_t k = n / 3;
        Vec oldest, middle;
        LLMotionInput_GetAveragedSignal2(remote, MOTION_SIGNAL_RAW, k, n - k, &oldest);
        LLMotionInput_GetAveragedSignal2(remote, MOTION_SIGNAL_RAW, k, n - 2 * k, &middle);
        float a = oldest.y;
        const float b = middle.y;
        // When the middle third leans the same way as the start direction, only the difference
        // counts, so a steady tilt is not read as an error. The chip keeps the full value.
        if (Sign(b) == Sign(rvlController.startDirection[1]) && type != 2) a -= b;
        errorY = a * kMisHitScaler - kHookBias;
        ideal = rvlController.startY * kIdealYScaler + kHookBias;
    } else {
        if (n < 2) return 0.0f;
        Vec oldest;
        LLMotionInput_GetAveragedSignal2(remote, MOTION_SIGNAL_RAW, n / 2, n - n / 2, &oldest);
        errorY = oldest.y;
        ideal = rvlController.startY;
    }
    float error = reduction * (errorY - ideal) / (kMaxErrorY - kMinErrorY);
    if (style == 2) error = -error;
    return error;
}

float SW_vGetCurrentSwingForce(PlayerNumber_t player) {
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    if (PLR_IsAIPlayer(player)) return 0.0f;
    const SWING_STYLE_e style = GLOBALS_GetSwingStyleOfPlayer(player);
    const bool putt = shot->shotType == 0;
    if (putt && Standing(style)) return std::min(rvlController.puttForce * 0.25f, 1.0f);
    // The strongest samples are averaged, so a single spike does not set the force alone; a lazy
    // putt uses eight.
    const int32_t n = putt && style == 0 ? 8 : (Standing(style) ? numSamplesToAverageStandup : 5);
    Vec top;
    LLMotionInput_GetTopNSamplesAveraged(Remote(shot->controller), MOTION_SIGNAL_RAW, n, numSamples, 0, &top);
    float force;
    if (Standing(style))
        force = std::min(Length(top) / kMaxForceStandupSwing, 1.201f);
    else
        force = Length(top) / kMaxForce;
    return std::min(force, 1.7f);
}

float SW_vBackswingPower(PlayerNumber_t player) {
    float b = GSI_BackswingAmount(player);
    if (GetGamePlayerCoreShotInfo(player)->shotType == 0) {
        const float c = std::min(b + 0.15f, 1.5f);
        // A putt of 0.6 becomes 0.75 and then about 0.49, so short strokes are softened. From 1 up
        // to the cap of 1.5 the result is linear.
        return c < 1.0f ? std::pow(c, 2.5f) : 1.0f + (c - 1.0f);
    }
    b = std::min(b, 1.7f);
    // Beyond 1 the extra is cubed: 1.5 gives 1.125 and the cap of 1.7 gives about 1.34, so
    // overswinging adds little.
    return b > 1.0f ? 1.0f + (b - 1.0f) * (b - 1.0f) * (b - 1.0f) : b;
}

void SW_vGetMinMaxSwingForce(PlayerNumber_t player, float& min, float& max) {
    min = 0.0f;
    max = GetGamePlayerCoreShotInfo(player)->shotType == 0 ? kMaxForceAdderPutt : kMaxForceAdder;
}

void SW_vGetMinMaxControllerMishit(PlayerNumber_t player, ShotType_t type, float& min, float& max) {
    const SWING_STYLE_e style = GLOBALS_GetSwingStyleOfPlayer(player);
    const bool standing = Standing(style);
    float v;
    // The limits are the same on both sides of zero. Types 0 and 1 have the narrowest of the
    // listed ranges, and style 3 has a value of its own for types 2, 3 and 5.
    switch (type) {
        case 0:
        case 1:
            v = standing ? 0.024f : 0.04f;
            break;
        case 2:
        case 3:
        case 5:
            v = style == 3 ? 0.16f : (standing ? 0.5f : 0.53f);
            break;
        case 4:
            v = standing ? 0.12f : 0.3f;
            break;
        default:
            v = 0.025f;
            break;
    }
    min = -v;
    max = v;
}
