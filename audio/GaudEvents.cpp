// The game sound events: interface sounds, the ball, the swing, special swings and cameras, the crowd and
// the special-meter moments.
#include <cmath>
#include <initializer_list>
#include <string>

#include "audio/ControllerAudio.h"
#include "ai/SitDev.h"
#include "audio/Gaud.h"
#include "character/Emotion.h"
#include "frontend/UIChiron.h"
#include "hud/GameEffects.h"
#include "audio/GaudInternal.h"
#include "platform/base/DiagTrace.h"
#include "audio/GaudMusic.h"
#include "audio/SndWrapper.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "golferstate/GolferStates.h"
#include "graphics/ViewController.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "shot/MaterialTypes.h"
#include "shot/SwingModel.h"

namespace {

// An interface sound asked for twice in the same frame plays once. Both values start at -1, so a
// first request for id 0 in frame 0 still plays.
int32_t sLastUISoundId = -1;
int32_t sLastUISoundFrame = -1;
// Starts far enough back that the first shake passes the 300-frame test whatever the frame counter
// holds.
int32_t sLastShakeFrame = -100000;
// The frame each taunt kind was last heard, for the debounce, which is kept per kind whatever its number
// (the sound's step takes kinds 0 to 3 as they are and any other as 0). A kind not heard for a while
// gives its place to a new one: the place longest unused goes.
struct TauntHeard {
    int32_t kind, frame;
};
// Eight kinds keep their own debounce. A ninth takes over the entry with the smallest frame
// number, and the kind that loses its place counts as long unheard when it comes back.
constexpr int32_t kTauntKindsKept = 8;
TauntHeard sTauntsHeard[kTauntKindsKept];
int32_t sTauntKindsHeard = 0;
// The place of KIND among the kinds heard, made (the longest unused given up when all are taken) when it
// has none; a new place holds a frame long past.
TauntHeard& TauntPlace(int32_t kind) {
    for (int32_t i = 0; i < sTauntKindsHeard; ++i)
        if (sTauntsHeard[i].kind == kind) return sTauntsHeard[i];
    TauntHeard* place = &sTauntsHeard[0];
    if (sTauntKindsHeard < kTauntKindsKept) {
        place = &sTauntsHeard[sTauntKindsHeard++];
    } else {
        // The strict comparison keeps the earlier entry on a tie. Gaud_Taunt updates a frame only
        // for a taunt it plays, so the loser is the kind heard longest ago, not the one asked for
        // longest ago.
        for (TauntHeard& h : sTauntsHeard)
            if (h.frame < place->frame) place = &h;
    }
    *place = {kind, -100000};
    // The reference points into the static table, and a later call for a new kind may reuse the
    // same place. Gaud_Taunt therefore finishes with it before anything else asks for one.
    return *place;
}
// Kept per view. Gaud_BallBounce compares it with the record's lastImpact to tell the first bounce
// after a hit from the later ones.
int64_t sLastBounceTick[2];
constexpr float kBallCollideAttnFactor = 0.03f;

// There are two records, one per view, so players go through gaud::ViewOf and must never index
// gPlrSnds directly.
GaudPlrSnds& Snds(int32_t player) { return gPlrSnds[gaud::ViewOf(player)]; }

// Left comes before right, and Gaud_InitSpecialShot depends on that order when it counts rows
// inside the callback.
template <typename F>
void BothCameras(const GaudPlrSnds& p, F fn) {
    fn(p.cameraLeft);
    fn(p.cameraRight);
}

int32_t Frame() { return GM_FrameCounter(); }

// The surface number and special value of the ball's last collision material.
bool BallSurface(int32_t player, int32_t* surface, int32_t* special, float* vy) {
    // Only players 0 to 3 have shot data. On a false return the three outputs keep what the caller
    // put in them.
    const CoreShotInfo_t* s = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr;
    if (!s) return false;
    const TGD_MaterialInfo* m = s->ball.lastMaterial.get();
    if (!m) return false;
    *surface = static_cast<int32_t>(static_cast<uint32_t>(m->uiUnused48));
    *special = static_cast<int32_t>(LoadBig<uint32_t>(m->aucUnused56));
    *vy = s->ball.velocity[1];
    return true;
}

void PlayQueuedReaction() {
    if (gQueuedCrowdReaction == -1) return;
    const int32_t r = gQueuedCrowdReaction;
    // Emptied before the call, because Gaud_InitCrowdReactionSound may put the reaction straight
    // back in the queue. Clearing it afterwards would lose that reaction.
    gQueuedCrowdReaction = -1;
    Gaud_InitCrowdReactionSound(r, 1);
}

}  // namespace

// ---- Interface sounds ----------------------------------------------------------------------------------

void Gaud_PlayUISound(int32_t id) {
    Gaud_Log("Gaud_PlayUISound", "%d", id);
    const int32_t frame = Frame();
    if (id == sLastUISoundId && frame == sLastUISoundFrame) return;
    sLastUISoundId = id;
    sLastUISoundFrame = frame;
    // Bit 0 stands for sub-mix 0, the interface. The mask 0xFFFF0000 used for special moments
    // leaves it clear, so interface sounds stay audible through them.
    const bool muted = gSubMixMutes & 1;
    // A muted sound is still sent, at volume 0. An attenuation of 0.5 gives 8128.
    const uint16_t volume = muted ? 0 : static_cast<uint16_t>(16256.0f * gSubmixAttns[kSubMixUI]);
    // Ids 3 and 103 both play patch 3, yet the repeat test above compares whole ids, so the two
    // can sound in the same frame.
    const int32_t patch = id >= 100 ? id - 100 : id;
    if (SND_WRAPPER_IsEnabled()) playSample(0, patch, volume, 0, 4096, 0);
}

// ---- Ball ----------------------------------------------------------------------------------------------

void Gaud_BallBounce(int32_t player) {
    // A line per bounce: a trace, not a verbose line.
    if (Diag_IsTrace()) Diag_Trace("gaud %u Gaud_BallBounce %d", Gaud_OutputMs(), static_cast<int>(player));
    GaudPlrSnds& p = Snds(player);
    const int32_t v = gaud::ViewOf(player);
    const int64_t now = OSGetTime();
    // Measured from the later of the previous bounce and the last club impact.
    const int64_t since = now - (sLastBounceTick[v] > p.rec.lastImpact ? sLastBounceTick[v] : p.rec.lastImpact);
    // Must be worked out before the next line overwrites the bounce time. It is true when no
    // bounce has come since the last impact.
    const bool first = sLastBounceTick[v] <= p.rec.lastImpact;
    // Stored for dropped bounces too, so the 200 ms run from the previous bounce, not from the
    // last one heard. With bounces at 0, 150 and 300 ms after the first, only the first sounds, as
    // each later one follows its neighbour by 150 ms.
    sLastBounceTick[v] = now;
    int32_t surface = 0, special = 0;
    float vy = 0.0f;
    // The first bounce after a hit skips the wait, however soon it comes. A ball without a
    // collision material makes no bounce sound.
    if ((first || since >= OSMillisecondsToTicks(200)) && BallSurface(player, &surface, &special, &vy)) {
        // Squaring makes soft bounces fade quickly and drops the sign of the vertical speed: 20
        // and -20 both give 0.6 * 0.6 = 0.36.
        const float g = (kBallCollideAttnFactor * vy) * (kBallCollideAttnFactor * vy);
        float ball[3];
        gaud::BallPosition(player, ball);
        const int32_t course = GameMgr()->GetGameData()->GetCurrentCourse();
        // The range test comes first so that getCourseID is asked only about indices 0 to 20.
        const bool specialCourse = course >= 0 && course < 21 && CourseTable::getCourseID(course) == kGaudSpecialBounceCourse;
        // Holes count from 0, so 2 is the third hole. Here the emitters of kind 2 sound in place
        // of the ball's own emitter.
        if (specialCourse && GameMgr()->GetGameData()->GetCurrentHole() == 2) {
            for (TAudEmitter_S* e = gAudEmitPool.kindHead[2]; e; e = e->nextOfKind.get()) {
                gaud::MoveTo(e->index, ball);
                gaud::Step(e->index, 0, static_cast<uint8_t>(special - 1), 0);
                // Twice the usual level, capped at 2: a speed of 20 gives 0.72, while 40 gives
                // 2.88 and is held at 2.
                gaud::Attn(e->index, 0, g * 2.0f > 2.0f ? 2.0f : g * 2.0f);
            }
        } else {
            gaud::MoveTo(p.ball, ball);
            // Surface 4, and surface 16 on the special course, sound at full level however slow
            // the ball is.
            gaud::Attn(p.ball, 0, surface == 4 || (specialCourse && surface == 16) ? 1.0f : g);
            // Surface 22 has its own track; the other surfaces pick a step of track 0 by their
            // number.
            if (surface == 22) {
                gaud::Var(p.ball, 2, 0);
                gaud::On(p.ball, 2);
            } else {
                gaud::Step(p.ball, 0, static_cast<uint8_t>(surface), 0);
            }
        }
    }
    // Outside the timing test, so even a bounce that makes no sound ends the build-up begun by
    // Gaud_InitTopOfArcBuildup.
    gaud::Off(gCrowdRF_ID, 4);
    gaud::Off(gCrowdRF_ID, 5);
}

void Gaud_BallStopped(int32_t player) {
    Gaud_Log("Gaud_BallStopped", "%d", player);
    Emotion_ResetSuspenseMeter(player);
    // Tracks 0 and 1, which carry the crowd's reaction, are left to play on.
    for (uint8_t t : {2, 3, 4, 5}) gaud::Off(gCrowdRF_ID, t);
}

namespace {
void BallStep(int32_t player, uint8_t step) {
    GaudPlrSnds& p = Snds(player);
    float ball[3];
    gaud::BallPosition(player, ball);
    gaud::MoveTo(p.ball, ball);
    // Gaud_BallBounce leaves its speed-based level on this track, so without the reset a cup or
    // pole sound would be as faint as the last soft bounce.
    gaud::Attn(p.ball, 0, 1.0f);
    gaud::Step(p.ball, 0, step, 0);
}
}  // namespace

void Gaud_BallInCup(int32_t player) {
    Gaud_Log("Gaud_BallInCup", "%d", player);
    BallStep(player, (Misc_RandFunc(RANDOM_COSMETIC) & 1) ? 28 : 26);
}
void Gaud_BallHitPole(int32_t player) {
    Gaud_Log("Gaud_BallHitPole", "%d", player);
    BallStep(player, 23);
}
void Gaud_BallHitMetalTarget(int32_t player) {
    Gaud_Log("Gaud_BallHitMetalTarget", "%d", player);
    BallStep(player, 23);
}

// ---- Swing ---------------------------------------------------------------------------------------------

uint8_t Gaud_SwingGroup(int32_t player, int32_t club) {
    if (club < 0 || club > 25) return 255;
    // A player whose club types are set up takes the group from his own table. Its slots cut the
    // clubs differently from the styles below: 9 to 17 share one slot here.
    if (player >= 0 && player < 4 && gbCrapClubInited[player]) {
        const int32_t slot = club <= 5 ? 0 : club <= 8 ? 1 : club <= 17 ? 2 : club <= 24 ? 3 : 4;
        return static_cast<uint8_t>(audioClubTypes[player][slot]);
    }
    // Club 10 is style 3 and so group 4; club 25 is style 2 and so group 6. Styles 3 and 4 share
    // group 4.
    const int32_t style = club <= 5 ? 0 : club <= 8 ? 1 : club <= 13 ? 3 : club <= 17 ? 4 : club <= 24 ? 5 : 2;
    static const uint8_t kGroup[6] = {0, 2, 6, 4, 4, 5};
    return kGroup[style];
}

uint8_t Gaud_SwingRow(int32_t shotType, float power) {
    // Rows come in pairs, the even one for power above 0.5 and the odd one for 0.5 or less. Shot
    // type 5 gives row 6 at power 0.8 and row 7 at 0.5.
    uint8_t row;
    switch (shotType) {
        case 0: case 9: row = 0; break;
        case 3: case 10: row = 2; break;
        case 4: row = 4; break;
        case 5: row = 6; break;
        case 6: case 7: row = 8; break;
        case 8: row = 10; break;
        default: row = gg.options.swingStyle == 1 ? 12 : 0; break;
    }
    return static_cast<uint8_t>(row + (power <= 0.5f ? 1 : 0));
}

void Gaud_InitSwing(int32_t player) {
    Gaud_Log("Gaud_InitSwing", "%d", player);
    // With these flags cleared, crowd reactions in the new swing play at once instead of being
    // queued.
    gCrowdMissDone = gSpecialShot = gTXOn = 0;
    gCurCrowdReaction = -1;
    gaud::StopSlot(2);
    gaud::CrowdOffAll();
    // Lifts the mask that a special shot or special-meter moment may have left behind.
    gSubMixMutes = 0;
    GaudPlrSnds& p = Snds(player);
    BothCameras(p, [](uint8_t e) { gaud::Off(e, 3); });
    if (gaud::SpecialSwingType(0) == 4) BothCameras(p, [](uint8_t e) { gaud::Off(e, 4); });
    BothCameras(p, [](uint8_t e) {
        for (uint8_t t = 0; t < 8; ++t) gaud::Off(e, t);
    });
    float club[3];
    gaud::ClubBonePosition(player, club);
    gaud::MoveTo(p.swing, club);
    gaud::Step(p.swing, 0, 1, 1);
    // Zero marks that no frame has been measured yet. The first Gaud_UpdtSwing then only records
    // position and time, and speed is worked out from the second on.
    p.rec.prevFrameTime = 0.0f;
    p.rec.frameTime = gg.secondsPerFrame;
    p.rec.phase = 0;
    for (int k = 0; k < 3; ++k) p.rec.clubPos[k] = club[k];
}

void Gaud_UpdtSwing(int32_t player) {
    // The swing's phase this frame (1 back swing, 3 down swing): the player's swing sub-state, or in a
    // replayed swing the part of the swing its clip is showing.
    const SW_sSwingData* sw = player >= 0 && player < 4 ? SW_GetSwingData(player) : nullptr;
    const bool replayed = sw && GOLFERSTATE_GetCurrentState(player) == GSTATE_REPLAY_SWING;
    const int32_t phase = replayed ? GolferStates_ReplayedSwingPhase(player) : sw ? sw->subState : 0;
    GaudPlrSnds& p = Snds(player);
    float club[3];
    gaud::ClubBonePosition(player, club);
    gaud::MoveTo(p.swing, club);
    // Outside the back and down swing, or before a first measured frame, the swing track goes to
    // step 1 and no speed is computed.
    if ((phase == 1 || phase == 3) && p.rec.prevFrameTime > 0.0f) {
        // On the frame where back swing turns into down swing the track goes to step 1, and the
        // speed sound resumes on the next frame.
        if (p.rec.phase == 1 && phase == 3) {
            gaud::Step(p.swing, 0, 1, 1);
        } else {
            const float dx = club[0] - p.rec.clubPos[0], dy = club[1] - p.rec.clubPos[1], dz = club[2] - p.rec.clubPos[2];
            // The fallback keeps the divisor below above zero when no frame rate is set.
            const float fps = gg.framesPerSec > 0.0f ? gg.framesPerSec : 50.0f;
            // Distance per nominal frame: at 50 frames a second, a frame time of 0.02 divides by 1
            // and one of 0.04 by 2, so a long frame doesn't sound like a faster club.
            const float v = std::sqrt(dx * dx + dy * dy + dz * dz) / (p.rec.prevFrameTime * fps);
            float pitch = v * 4.0f, attn = v * 4.0f;
            // A speed of 0.1 gives 0.4, so pitch is raised to 0.75 and level stays 0.4; a speed of
            // 0.25 gives pitch 1.0 and a level held at 0.8.
            pitch = pitch < 0.75f ? 0.75f : pitch > 1.5f ? 1.5f : pitch;
            attn = attn < 0.0f ? 0.0f : attn > 0.8f ? 0.8f : attn;
            const CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(player);
            // Applied after the clamp and combined with the back swing's factor: a level of 0.8
            // becomes 0.28 with one of them and 0.098 with both.
            if (s && s->club > 17) attn *= 0.35f;
            if (phase == 1) attn *= 0.35f;
            gaud::Step(p.swing, 0, 0, 1);
            if (TPerf_S* perf = gaud::Perf(p.swing, 0, 1.0f)) {
                perf->attn = attn;
                perf->pitchMod = pitch;
                perf->pitchModSet = 1;
            }
        }
    } else {
        gaud::Step(p.swing, 0, 1, 1);
    }
    // Written only after the test for the turn into the down swing, which needs the previous
    // frame's phase.
    p.rec.phase = phase;
    float scale = 1.0f;
    // While an effect runs, the time is stretched by its scale: 0.02 at scale 0.5 is kept as 0.04,
    // which halves the speed found next frame.
    p.rec.prevFrameTime = GameEffects_IsRunning(&scale) && scale > 0.0f ? gg.frameTime / scale : gg.frameTime;
    for (int k = 0; k < 3; ++k) p.rec.clubPos[k] = club[k];
}

void Gaud_SwingBallHit(int32_t player, uint8_t noSwing) {
    Gaud_Log("Gaud_SwingBallHit", "%d %u", player, noSwing);
    GaudPlrSnds& p = Snds(player);
    float scale = 1.0f;
    const bool effect = GameEffects_IsRunning(&scale) != 0;
    if (effect && gTXOn)
        BothCameras(p, [](uint8_t e) {
            gaud::Var(e, 5, 0);
            gaud::On(e, 5);
        });
    // A special shot plays a one-shot stream chosen by its type, type 4 taking item 3. The flag is
    // cleared here, before the queued reaction is tried, as a set flag would only queue it again.
    if (gSpecialShot) {
        Gaud_StartOneShotStream(22, static_cast<uint16_t>(gaud::SpecialSwingType(gaud::ViewOf(player)) - 1),
                                kCommentStopAndPlay);
        gSpecialShot = 0;
    } else {
        gaud::Attn(p.swing, 1, 1.0f);
    }
    float ball[3];
    gaud::BallPosition(player, ball);
    // The emitter has followed the club until now; the hit sounds from the ball.
    gaud::MoveTo(p.swing, ball);
    if (!noSwing) {
        const CoreShotInfo_t* s = GetGamePlayerCoreShotInfo(player);
        const int32_t club = s ? s->club : 0;
        const uint8_t group = Gaud_SwingGroup(player, club);
        if (TPerf_S* perf = gaud::Perf(p.swing, 1, 1.0f)) {
            perf->seq.group = group;
            AutoSelectVariation(perf);
            // Without shot data the hit counts as type 1 at full strength, which gives row 12 for
            // swing style 1 and row 0 otherwise.
            perf->seq.row = Gaud_SwingRow(s ? s->shotType : 1, s ? s->strength : 1.0f);
        }
        gaud::On(p.swing, 1);
    }
    // When an effect runs during a special-meter moment, gTXOn stays set and the queued reaction
    // waits for Gaud_ExitTorrex.
    if (!(effect && gTXOn)) {
        PlayQueuedReaction();
        gTXOn = 0;
    }
    PlayControllerClubSound(player);
    // Has to follow PlayQueuedReaction, which starts the reaction with situation 1 and so may
    // clear this flag.
    gMonitorBuildup = 1;
    // Makes the next bounce count as the first one after a hit in Gaud_BallBounce.
    p.rec.lastImpact = OSGetTime();
}

void Gaud_PlayTappaFeedback(int32_t player) {
    Gaud_Log("Gaud_PlayTappaFeedback", "%d", player);
    gaud::On(Snds(player).swing, 2);
}
void Gaud_Tappa(int32_t player) { Gaud_Log("Gaud_Tappa", "%d", player); }
void Gaud_Spina(int32_t player) { Gaud_Log("Gaud_Spina", "%d", player); }

// ---- Special swings and cameras ------------------------------------------------------------------------

void Gaud_InitSpecialShot(int32_t player) {
    Gaud_Log("Gaud_InitSpecialShot", "%d", player);
    // Mutes sub-mixes 16 to 31 and leaves 0 to 15 open, until Gaud_ExitSpecialShot or the next
    // Gaud_InitSwing clears the mask.
    gSubMixMutes = 0xFFFF0000u;
    const GaudPlrSnds& v0 = gPlrSnds[0];
    const GaudPlrSnds& own = Snds(player);
    // The type is read from view 0. Some sounds below go to that view's cameras and others to the
    // cameras of the player's own view.
    const int32_t type = gaud::SpecialSwingType(0);
    auto varOn = [](uint8_t e, uint8_t t, uint8_t v) {
        gaud::Var(e, t, v);
        gaud::On(e, t);
    };
    if (type == 4) {
        BothCameras(v0, [&](uint8_t e) { varOn(e, 4, 6); });
        // Counts up across the two calls, giving the left camera row 0 and the right one row 1.
        uint8_t row = 0;
        BothCameras(v0, [&](uint8_t e) {
            gaud::Var(e, 6, 5);
            if (TPerf_S* perf = gaud::Perf(e, 6, 1.0f)) perf->seq.row = row;
            ++row;
            gaud::On(e, 6);
        });
        BothCameras(own, [&](uint8_t e) { varOn(e, 5, 2); });
    } else if (type == 26 || type == 27) {
        BothCameras(own, [&](uint8_t e) { varOn(e, 5, 2); });
        BothCameras(v0, [&](uint8_t e) { varOn(e, 3, 0); });
    } else if (type == 23 || type == 24) {
        BothCameras(v0, [&](uint8_t e) { varOn(e, 3, 0); });
    } else if (type == 22) {
        BothCameras(v0, [&](uint8_t e) { varOn(e, 3, 1); });
    }
    // From here crowd reactions are queued, until Gaud_SwingBallHit clears the flag.
    gSpecialShot = 1;
}

void Gaud_ExitSpecialShot(int32_t player) {
    Gaud_Log("Gaud_ExitSpecialShot", "%d", player);
    gSubMixMutes = 0;
    BothCameras(Snds(player), [](uint8_t e) { gaud::Off(e, 3); });
    // A flag still set means the hit has not sounded yet, so it is played now. If the hit came
    // first, the flag is already 0 and nothing plays twice.
    if (gSpecialShot) Gaud_SwingBallHit(player, 0);
}

void Gaud_ExitHeartBeat(int32_t player) {
    Gaud_Log("Gaud_ExitHeartBeat", "%d", player);
    if (gaud::SpecialSwingType(gaud::ViewOf(player)) == 4) BothCameras(Snds(player), [](uint8_t e) { gaud::Off(e, 4); });
}

// Starts no sound itself; the caller gets the special swing type of the player's view.
int32_t Gaud_StartBriskoSound(int32_t player) {
    return gaud::SpecialSwingType(gaud::ViewOf(player));
}

void Gaud_InitCamZoom(int32_t player) {
    Gaud_Log("Gaud_InitCamZoom", "%d", player);
    BothCameras(Snds(player), [](uint8_t e) { gaud::On(e, 0); });
}
void Gaud_ExitCamZoom(int32_t player) {
    Gaud_Log("Gaud_ExitCamZoom", "%d", player);
    BothCameras(Snds(player), [](uint8_t e) { gaud::Off(e, 0); });
}

void Gaud_CameraShake(uint8_t player, uint8_t always) {
    Gaud_Log("Gaud_CameraShake", "%u %u", player, always);
    const int32_t frame = Frame();
    // A dropped shake doesn't move the stored frame. With shakes at frames 0, 200 and 300, the
    // second is dropped and the third plays.
    if (!always && frame - sLastShakeFrame < 300) return;
    sLastShakeFrame = frame;
    BothCameras(Snds(player), [](uint8_t e) {
        // Special swings use this track as well, so Gaud_ExitSpecialShot and Gaud_InitSwing also
        // cut off a shake.
        gaud::Var(e, 3, 3);
        gaud::On(e, 3);
    });
}

void Gaud_Taunt(int32_t kind, int32_t player, float value) {
    Gaud_Log("Gaud_Taunt", "%d %d %.2f", kind, player, static_cast<double>(value));
    const int32_t k = kind >= 0 && kind <= 3 ? kind : 0;
    const int32_t frame = Frame();
    TauntHeard& heard = TauntPlace(kind);
    // A repeat 49 frames later is dropped and one 50 frames later plays. Dropped taunts don't
    // restart the wait.
    if (frame - heard.frame < 50) return;
    heard.frame = frame;
    BothCameras(Snds(player), [k](uint8_t e) {
        gaud::Off(e, 7);
        gaud::Step(e, 7, static_cast<uint8_t>(k), 0);
        gaud::On(e, 7);
    });
}

// ---- Crowd ---------------------------------------------------------------------------------------------

void Gaud_InitCrowdReactionSound(int32_t reaction, int32_t situation) {
    Gaud_Log("Gaud_InitCrowdReactionSound", "%d %d", reaction, situation);
    // With crowds off, the reaction is not queued either.
    if (!gaud::CrowdsOn()) return;
    for (uint8_t t : {2, 3, 4, 5}) gaud::Off(gCrowdRF_ID, t);
    if (situation == 1) gMonitorBuildup = 0;
    if (gTXOn || gSpecialShot) {
        // The queue holds one reaction, so a newer one replaces it. Gaud_SwingBallHit or
        // Gaud_ExitTorrex plays it later through PlayQueuedReaction.
        gQueuedCrowdReaction = reaction;
        return;
    }
    for (uint8_t t : {0, 1}) {
        gaud::Var(gCrowdRF_ID, t, static_cast<uint8_t>(reaction));
        gaud::On(gCrowdRF_ID, t);
    }
    gCurCrowdReaction = reaction;
}

void Gaud_InitTopOfArcBuildup() {
    Gaud_Log("Gaud_InitTopOfArcBuildup");
    if (!gaud::CrowdsOn() || gTXOn) return;
    // A golfer's flag bit would keep the crowd's current reaction playing here; nothing in the game sets
    // it, so the crowd tracks always stop before the build-up.
    gaud::CrowdOffAll();
    gaud::On(gCrowdRF_ID, 4);
    gaud::On(gCrowdRF_ID, 5);
}

void Gaud_ExitTopOfArcBuildup() {
    Gaud_Log("Gaud_ExitTopOfArcBuildup");
    gaud::Off(gCrowdRF_ID, 4);
    gaud::Off(gCrowdRF_ID, 5);
}

// ---- Special-meter moments -----------------------------------------------------------------------------

void Gaud_InitTorrex(int32_t player, int32_t sting) {
    Gaud_Log("Gaud_InitTorrex", "%d %d", player, sting);
    // While gTXOn is set a second call does nothing, so the heartbeat and the sting are not
    // started again.
    if (gPaused || gTXOn) return;
    // Gives the rumble for the first beat; HeartBeatLoopCallback adds one each time the track
    // loops.
    GameEffects_VibrateControllerForHeartbeat(ViewController_GetActivePlayerNumber(0));
    const GaudPlrSnds& p = Snds(player);
    BothCameras(p, [](uint8_t e) {
        gaud::Var(e, 4, 6);
        gaud::On(e, 4);
    });
    gSubMixMutes = 0xFFFF0000u;
    gaud::Attn(gFlagID, 0, 0.0f);
    // The crowd tracks are turned down rather than switched off, so Gaud_ExitTorrex can bring them
    // back by restoring their levels.
    for (uint8_t t = 0; t < 6; ++t) gaud::Attn(gCrowdRF_ID, t, 0.0f);
    gaud::Attn(gAmbStmID, 0, 0.0f);
    if (sting)
        BothCameras(p, [](uint8_t e) {
            gaud::Var(e, 5, 0);
            gaud::On(e, 5);
        });
    gTXOn = 1;
}

void Gaud_ExitTorrex(int32_t player) {
    Gaud_Log("Gaud_ExitTorrex", "%d", player);
    if (gPaused) return;
    BothCameras(Snds(player), [](uint8_t e) { gaud::Off(e, 4); });
    gSubMixMutes = 0;
    gaud::Attn(gFlagID, 0, 1.0f);
    gaud::Attn(gAmbStmID, 0, 1.0f);
    // Goes back to the crowd's current level, not to 1, so that any ducking in force is kept.
    for (uint8_t t = 0; t < 6; ++t) gaud::Attn(gCrowdRF_ID, t, gCrowdTrackAttn);
    // Must come before PlayQueuedReaction, since a reaction started while gTXOn is set goes back
    // into the queue.
    gTXOn = 0;
    PlayQueuedReaction();
}

void Gaud_TorrexSuccess() {
    Gaud_Log("Gaud_TorrexSuccess");
    // During a special-meter moment this reaction is queued and heard once Gaud_ExitTorrex runs.
    Gaud_InitCrowdReactionSound(3, 1);
}

void HeartBeatLoopCallback(uint8_t, uint8_t track, int32_t reason) {
    // Other tracks and other callback reasons give no rumble.
    if (track == 4 && reason == kTrkCBLoop) GameEffects_VibrateControllerForHeartbeat(ViewController_GetActivePlayerNumber(0));
}

// ---- Other ---------------------------------------------------------------------------------------------

void Gaud_KillFlagSound() {
    Gaud_Log("Gaud_KillFlagSound");
    gaud::Delete(gFlagID);
}

void Gaud_InitFlyBy() {
    Gaud_Log("Gaud_InitFlyBy");
    gbFlyByInProgress = 1;
    musicTrackState.state = 3;
    musicTrackState.pickNew = 1;
}

void Gaud_ExitFlyBy() {
    Gaud_Log("Gaud_ExitFlyBy");
    gbFlyByInProgress = 0;
    // The skip flag is used up here, even when commentary is disabled, so it can't stop the
    // commentary of a later fly-by.
    if (SitDev_GetFlybySkippedOnInitFlag()) {
        if (!Locale_DisableCommentary()) Gaud_StopComment();
        SitDev_ClearFlybySkippedOnInitFlag();
    }
}

void Gaud_StopAllStreams() {
    Gaud_Log("Gaud_StopAllStreams");
    if (!Locale_DisableCommentary()) {
        gaud::Off(gOneShotStmID, 0);
        gaud::Off(gCommentStmID, 0);
    }
    gaud::StopStreamContext();
}

void Gaud_SetStreamTimeMult(int32_t slot, float mult) {
    Gaud_Log("Gaud_SetStreamTimeMult", "%d %.2f", slot, static_cast<double>(mult));
    SND_WRAPPER_SetStreamTimeMult(slot, mult);
}

uint8_t Gaud_IsStreamPlaying(int32_t slot) {
    // Slots outside 0 to 2 answer 0, as does a slot in any state other than playing.
    return slot >= 0 && slot <= 2 && gStreamSlots[slot].state == kSlotPlaying;
}

void Gaud_LetterGained() { Gaud_Log("Gaud_LetterGained"); }
void Gaud_TargetClosedOut() { Gaud_Log("Gaud_TargetClosedOut"); }
void Gaud_EndBuzzer() { Gaud_Log("Gaud_EndBuzzer"); }
void Gaud_ScoreInRing() { Gaud_Log("Gaud_ScoreInRing"); }
void Gaud_BonusBall() { Gaud_Log("Gaud_BonusBall"); }
void Gaud_BullsEye() { Gaud_Log("Gaud_BullsEye"); }
void Gaud_MoneyAward() { Gaud_Log("Gaud_MoneyAward"); }
void Gaud_TimeTickingStop() { Gaud_Log("Gaud_TimeTickingStop"); }
void Gaud_TimeTicking() { Gaud_Log("Gaud_TimeTicking"); }
void Gaud_StopShotClock() { Gaud_Log("Gaud_StopShotClock"); }
void Gaud_StartShotClock() { Gaud_Log("Gaud_StartShotClock"); }
