// The game audio's state, its life cycle by game phase, the per-frame cycle and monitor, the stream
// contexts (music or streamed ambience), the sub-mix levels, the crowd build-up and the crowd ducking under
// commentary.
#include "audio/Gaud.h"

#include <cstdarg>
#include <initializer_list>
#include <string>
#include <cstdio>
#include <cstring>

#include "anim/Skeleton.h"
#include "audio/GaudInternal.h"
#include "audio/GaudMusic.h"
#include "audio/SndWrapper.h"
#include "camera/CameraController.h"
#include "career/UserInfo.h"
#include "character/Character.h"
#include "character/Emotion.h"
#include "camera/GolfCamera.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/Locale.h"
#include "core/UKernel.h"
#include "core/UStream.h"
#include "core/Resources.h"
#include "course/TerrainGameData.h"
#include "course/Weather.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "frontend/UIChiron.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayer.h"
#include "graphics/Camera.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"
#include "hud/GameEffects.h"
#include "platform/base/Diag.h"
#include "platform/base/DiagTrace.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"

// ---- State ---------------------------------------------------------------------------------------------

const float gSubmixLevels[kGaudSubMixes] = {0.7f, 0.7f, 0.8f, 1.0f, 0.7f, 0.7f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f,
                                            0.7f, 0.7f, 0.7f, 0.7f, 0.4f, 0.15f, 1.5f, 1.5f, 1.4f, 1.0f, 1.0f,
                                            0.4f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f};
// Indexed by view, not by player: FirstFrameInit fills one entry, or two on a split screen, and
// Gaud_ExitHole picks its entry through gaud::ViewOf.
GaudPlrSnds gPlrSnds[2];
// Emitter handles, with kAudNoEmitter meaning none. ResetHandles only forgets them; gaud::Delete
// is what removes an emitter and clears its handle together.
uint8_t gMusicStmID = kAudNoEmitter, gCommentStmID = kAudNoEmitter, gOneShotStmID = kAudNoEmitter,
        gAmbStmID = kAudNoEmitter, gCrowdRF_ID = kAudNoEmitter, gFlagID = kAudNoEmitter;
// ResetFlags clears all of these except gMasterInitDone and gFirstFrame, which the init routines
// set themselves. A new flag that must not outlive a hole belongs in ResetFlags too.
uint8_t gMasterInitDone, gGameAudioReady, gbEnableStreaming, gFirstFrame, gPaused, gJustOutOfPause, gHoleFinished,
    gTXOn, gSpecialShot, gCrowdMissDone, gDuckingForComment, gMonitorBuildup, gDisableCrowds, gCrowdContext,
    gAmbdroneLoaded, gbFlyByInProgress, gMusicPlaying;
// -1 means no reaction. UpdateCrowdBuildup holds back while a reaction is queued, and the ducking
// tests the current one.
int32_t gCurCrowdReaction = -1, gQueuedCrowdReaction = -1;
// Holds kStmContextNone, kStmContextMusic or kStmContextAmbience. SetStreamingContext decides it
// and UpdateStreaming acts on it each frame.
int32_t gStmContext;
uint8_t gCurQVTunzlist;
// State of the crowd fade: the current value moves by the delta once per monitored frame until it
// reaches the target, and a delta of 0 means no fade is running.
float gCurCrowdAttn = 1.0f, gTargetCrowdAttn = 1.0f, gDeltaCrowdAttn = 0.0f, gCrowdDuckingAttn = 0.6f,
      gCrowdTrackAttn = 1.0f;
// Frames left before Gaud_Cycle may start a queued comment; 0 means the countdown is idle.
int32_t gQueuedCommentFrameDelay;
uint8_t gQueuedCommentStart, gQueuedCommentPlaylist;
uint16_t gQueuedCommentId;
int32_t gQueuedCommentMode;
// First index is the player, second is the equipment slot minus 45, as filled by
// saveClubAudioTypes.
int32_t audioClubTypes[4][5];
uint8_t gbCrapClubInited[4];
int32_t gFirstFrameWaits;

// No course of the disc needs its own streamed-ambience row yet: every row names no course.
const GaudAmbStreamRow gAmbStreamMap[23] = {
    {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0},
    {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0},
    {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, {0, -1, 0},
};

namespace {

// Whether it rains on this hole, with the rain's intensity (0..1).
bool WeatherRain(float* intensity) {
    // Without a weather manager the intensity is 0 and the answer is false, so callers need no
    // check of their own. The intensity is written even when it does not rain.
    const WE_SWeatherMgr* w = WE_gpWeatherMgr;
    *intensity = w ? w->fRainIntensity : 0.0f;
    return w && (w->uiFlags & WE_FLAG_RAIN);
}

constexpr float kCamDist = 2.0f;
constexpr int32_t kDuckFrames = 27;
constexpr int32_t kCommentDelayFrames = 15;
constexpr int32_t kFirstFrameMaxWaits = 100;
OSTime sAudioStart;

// Forgets the handles without deleting the emitters, so the tracks must be turned off before this
// runs, as Gaud_ExitHole does.
void ResetPlrSnds() {
    for (GaudPlrSnds& p : gPlrSnds) {
        p.swing = p.ball = p.cameraLeft = p.cameraRight = kAudNoEmitter;
        p.rec = GaudSwingRec{};
    }
}

void ResetHandles() {
    gMusicStmID = gCommentStmID = gOneShotStmID = gAmbStmID = gCrowdRF_ID = gFlagID = kAudNoEmitter;
    ResetPlrSnds();
}

// Also clears gDisableCrowds, which is why Gaud_InitHole saves that flag around its call. With
// gGameAudioReady at 0, Gaud_Monitor does nothing past its first-frame step until FirstFrameInit
// has run.
void ResetFlags() {
    gGameAudioReady = gbEnableStreaming = gPaused = gJustOutOfPause = gHoleFinished = gTXOn = gSpecialShot = 0;
    gCrowdMissDone = gDuckingForComment = gMonitorBuildup = gDisableCrowds = gCrowdContext = 0;
    gAmbdroneLoaded = gbFlyByInProgress = gMusicPlaying = 0;
    gCurCrowdReaction = gQueuedCrowdReaction = -1;
    gQueuedCommentFrameDelay = 0;
    gQueuedCommentStart = 0;
}

// Sets the fade to full and idle but does not touch gSubmixAttns; the crowd sub-mix is only
// rewritten by a running fade or a level change.
void ResetCrowdFade() {
    gCurCrowdAttn = 1.0f;
    gTargetCrowdAttn = 1.0f;
    gDeltaCrowdAttn = 0.0f;
}

// Turns an option level of 0..5 into a factor of 0..1 in steps of 0.2, so level 3 gives 0.6. The
// byte is read as signed: 255 becomes -1 and is clamped to 0, while 9 is clamped to 5.
float Factor(uint8_t raw, const char* what) {
    int32_t level = static_cast<int8_t>(raw);
    if (level < 0 || level > 5) {
        Diag_Printf("gaud: the %s level %d is outside 0..5; clamped", what, level);
        level = level < 0 ? 0 : 5;
    }
    return 0.2f * static_cast<float>(level);
}

// Sub-mixes 7 to 11, 14 and 15 do not follow the sound-effects level; the others do.
bool IsEffectsSubMix(int i) {
    return !(i >= 7 && i <= 11) && i != 14 && i != 15;
}

// Each effects sub-mix gets its base level times the option factor: index 0 at sound-effects level
// 3 becomes 0.6 * 0.7 = 0.42. Any fade factor on such a sub-mix is overwritten.
void ApplyEffectsLevel() {
    const float f = Gaud_SfxFactor();
    for (int i = 0; i < kGaudSubMixes; ++i)
        if (IsEffectsSubMix(i)) gSubmixAttns[i] = f * gSubmixLevels[i];
}

// Replaces the unscaled base levels left by Gaud_ReInit with the player's options. The flag makes
// later calls from Gaud_InitFE and Gaud_InitHole do nothing until Gaud_ReInit clears it again.
void ApplyOptionLevelsOnce() {
    if (gMasterInitDone) return;
    ApplyEffectsLevel();
    if (!Locale_DisableCommentary()) gSubmixAttns[kSubMixComment] = Gaud_CommentFactor() * gSubmixLevels[kSubMixComment];
    gSubmixAttns[kSubMixTalky] = Gaud_TalkyFactor() * gSubmixLevels[kSubMixTalky];
    gSubmixAttns[kSubMixMusic] = Gaud_MusicFactor() * gSubmixLevels[kSubMixMusic];
    gMasterInitDone = 1;
}

// Turns the commentary off and restarts the delay. Clearing the start flag drops any comment still
// waiting, so when the 15 frames run out Gaud_Cycle requests one only if the flag has been set
// again by then.
void StopComment15() {
    gaud::Off(gCommentStmID, 0);
    gQueuedCommentFrameDelay = kCommentDelayFrames;
    gQueuedCommentStart = 0;
}

uint8_t CreatePlayerEmitter(const char* name, eAudPosType type, eAudPosMode mode, const float* pos,
                            TAudTrkCallback cb = nullptr) {
    return gaud::AddNamed(name, type, mode, pos, cb);
}

void HeartBeatTrampoline(uint8_t emitter, uint8_t track, eAudTrkCBReason reason) {
    HeartBeatLoopCallback(emitter, track, reason);
}

// The first frame of a hole (or of the club house): the players' emitters, the course beds, the flag.
void FirstFrameInit() {
    Gaud_Log("FirstFrameInit");
    if (gaud::InGameMode()) {
        // A split screen has two views, each with its own golfer, ball and camera emitters.
        const int views = GameMgr()->GetGameData()->usingSplitScreen ? 2 : 1;
        for (int v = 0; v < views; ++v) {
            int32_t player = ViewController_GetActivePlayerNumber(v);
            // When the view reports no valid player, the view number stands in for it, which keeps
            // the position lookups within the four players.
            if (player < 0 || player > 3) player = v;
            float golfer[3], ball[3];
            gaud::ClubBonePosition(player, golfer);
            gaud::BallPosition(player, ball);
            GaudPlrSnds& p = gPlrSnds[v];
            p.swing = CreatePlayerEmitter("SWING", kAudPosFixed, kAudPosWorld, golfer);
            p.ball = CreatePlayerEmitter("BALL", kAudPosFixed, kAudPosWorld, ball);
            gaud::On(p.ball, 0);
            // Listener-relative positions, 2 units to each side, so the pair stays left and right
            // of the camera wherever it moves. Only the left emitter carries the heartbeat
            // callback.
            const float left[3] = {-kCamDist, 0.0f, 0.0f}, right[3] = {kCamDist, 0.0f, 0.0f};
            p.cameraLeft = CreatePlayerEmitter("CAMERA", kAudPosTracked, kAudPosListener, left, &HeartBeatTrampoline);
            p.cameraRight = CreatePlayerEmitter("CAMERA", kAudPosTracked, kAudPosListener, right);
        }
    }
    float crowd = Gaud_CrowdFactor() * 3.0f;
    // Scales the crowd factor to a variation number: the full crowd of 1.0 gives 3. The value
    // serves the beds of kinds 0 and 1 and the flag.
    const uint8_t v = static_cast<uint8_t>(static_cast<int32_t>(crowd));
    const bool env = gaud::AllowEnvironmentSounds();
    // The first emitter of a kind supplies the template for the whole kind. Null comes back when
    // the kind has no emitter, no template or too few tracks, and the callers then skip the write.
    auto templateTrack = [](int kind, uint8_t track) -> TTrack_S* {
        TEmitterTmpl_S* t = gAudEmitPool.kindHead[kind] ? gAudEmitPool.kindHead[kind]->instance->tmpl.get() : nullptr;
        if (!t) return nullptr;  // no template: nothing to write
        if (track >= t->trackCount) {
            Diag_Printf("gaud: template 0x%08x of kind %d has no track %u; variation not written",
                        static_cast<uint32_t>(t->id), kind, track);
            return nullptr;
        }
        return &t->Track(track);
    };
    auto forKind = [](int kind, auto fn) {
        for (TAudEmitter_S* e = gAudEmitPool.kindHead[kind]; e; e = e->nextOfKind.get()) fn(e->index);
    };
    if (env) {
        forKind(0, [](uint8_t e) { gaud::On(e, 0); });
        // The group is forced on the template track before the emitters are given their variation
        // and turned on, so the setting is in place when the track starts.
        if (TTrack_S* t = templateTrack(0, 1)) t->forcedGroup = v;
        forKind(0, [v](uint8_t e) {
            gaud::Var(e, 1, v);
            gaud::On(e, 1);
        });
        if (TTrack_S* t = templateTrack(1, 0)) t->forcedGroup = v;
        forKind(1, [v](uint8_t e) {
            gaud::Var(e, 0, v);
            gaud::On(e, 1);
        });
    }
    float intensity = 0.0f;
    if (WeatherRain(&intensity)) {
        // Three rain strengths: an intensity of 0.2 gives 0, 0.5 gives 1 and 0.9 gives 2. Full
        // intensity would give 3 and is held at 2.
        const int32_t w = static_cast<int32_t>(intensity * 3.0f);
        const uint8_t rain = static_cast<uint8_t>(w <= 0 ? 0 : (w < 2 ? w : 2));
        if (env) {
            if (TTrack_S* t = templateTrack(0, 2)) t->forcedGroup = rain;
            forKind(0, [rain](uint8_t e) {
                gaud::Var(e, 2, rain);
                gaud::On(e, 2);
            });
        }
    }
    float cup[4] = {};
    GameMgr()->GetGameData()->GetCupLocation(cup);
    gFlagID = gaud::AddNamed("FLAG", kAudPosTracked, kAudPosWorld, cup);
    // The emitter may not have been created, so the flag's crowd group is written only when the
    // handle resolves and its template has a track.
    if (TAudEmitter_S* f = Aud_Emitter(gFlagID)) {
        TEmitterTmpl_S* t = f->instance->tmpl.get();
        if (t && t->trackCount > 0) t->Track(0).forcedGroup = v;
    }
    // In mode 3 streaming is not enabled here; it stays as Gaud_EnableStreaming leaves it.
    if (gaud::InGameMode() || gaud::TopMode() == 15) gbEnableStreaming = 1;
    // Set last, because Gaud_Monitor runs its per-frame updates only once this flag is up.
    gGameAudioReady = 1;
}

// True while a view that renders has a camera that has not been placed yet.
bool CameraUnplaced() {
    // A view counts only if it is active and has a render context with a camera; a missing one
    // does not hold up the hole's sounds.
    for (int v = 0; v < 2; ++v) {
        if (!ViewController_IsActive(v)) continue;
        RC_SRenderCtx* rc = ViewController_GetRenderContext(v);
        if (!rc || !rc->spCamera) continue;
        const float(*m)[4] = rc->spCamera->CameraMtx;
        // Ones on the last three diagonal entries are taken as the sign of an identity matrix, one
        // no camera code has filled yet.
        if (m[1][1] == 1.0f && m[2][2] == 1.0f && m[3][3] == 1.0f) return true;
    }
    return false;
}

// Turns on the ambience tracks one by one: 0 for the base bed, 1 unless the course is the one
// without a second bed, 2 for rain, 3 for the course's variation and 4 for a matching row of
// gAmbStreamMap.
void StartAmbientStreamer() {
    if (gStmContext != kStmContextAmbience || gaud::ModeType() == 11) return;
    Gaud_Log("StartAmbientStreamer");
    gaud::Attn(gAmbStmID, 0, 1.0f);
    gaud::On(gAmbStmID, 0);
    const int32_t course = GameMgr()->GetGameData()->GetCurrentCourse();
    // An index outside 0..20 is not looked up and gives course id 0, which matches no row below.
    const uint32_t courseId = course >= 0 && course < 21 ? CourseTable::getCourseID(course) : 0;
    if (courseId != kGaudNoSecondBedCourse) gaud::On(gAmbStmID, 1);
    float intensity = 0.0f;
    if (WeatherRain(&intensity)) gaud::On(gAmbStmID, 2);
    // The course index itself is the variation of track 3, and only indices 0 to 18 have one.
    if (course >= 0 && course < 19) {
        gaud::Var(gAmbStmID, 3, static_cast<uint8_t>(course));
        gaud::On(gAmbStmID, 3);
    }
    // The rows count holes from 1, while the game data counts from 0.
    const int32_t hole = GameMgr()->GetGameData()->GetCurrentHole() + 1;
    for (const GaudAmbStreamRow& r : gAmbStreamMap) {
        // Rows with course 0 are empty and skipped, and a hole of -1 fits every hole of its
        // course. The first fitting row wins, so a row for a single hole must stand before a
        // general one for the same course.
        if (r.course == 0 || r.course != courseId || (r.hole != -1 && r.hole != hole)) continue;
        gaud::Var(gAmbStmID, 4, static_cast<uint8_t>(r.variation));
        gaud::On(gAmbStmID, 4);
        break;
    }
}

void UpdateStreaming() {
    if (!gbEnableStreaming) return;
    if (gStmContext == kStmContextAmbience) {
        // gMusicPlaying acts as a request to start the ambience. It is cleared before the start so
        // the beds are begun once, and it stays pending while the hole is finished or the base bed
        // is still on.
        if (gMusicPlaying && !gHoleFinished && !gaud::TrackOn(gAmbStmID, 0)) {
            gMusicPlaying = 0;
            StartAmbientStreamer();
        }
    } else if (gStmContext == kStmContextMusic) {
        // A music track that has ended no longer counts as on, and that is what makes the playlist
        // move on to its next item.
        if (!gaud::TrackOn(gMusicStmID, 0)) gaud::StartNextTrack();
    }
}

void UpdateCrowdBuildup() {
    // The build-up stays silent without crowds, outside monitoring, after its reaction has been
    // fired, and while gTXOn, gSpecialShot or a queued reaction is set.
    if (!gaud::CrowdsOn() || !gMonitorBuildup || gCrowdMissDone || gTXOn || gSpecialShot ||
        gQueuedCrowdReaction != -1)
        return;
    int32_t level = -1;
    // Keeps level at -1 unless the meter supplies one, and a negative level leaves the crowd
    // tracks as they are.
    const bool due = Emotion_GetSuspenseMeter(GameMgr()->GetGameData()->GetCurrentGolfer(), &level);
    if (due) {
        // The suspense level picks the reaction by an offset of 4, so level 2 asks for reaction 6.
        // gCrowdMissDone then stops this from firing again on the following frames.
        Gaud_InitCrowdReactionSound(level + 4, 1);
        gCrowdMissDone = 1;
    } else if (level >= 0) {
        // Levels 0 and 1 share variation 0, and level 3 gives variation 2.
        const uint8_t v = static_cast<uint8_t>(level - 1 < 0 ? 0 : level - 1);
        gaud::Var(gCrowdRF_ID, 3, v);
        gaud::On(gCrowdRF_ID, 3);
        gaud::Var(gCrowdRF_ID, 2, v);
        gaud::On(gCrowdRF_ID, 2);
    }
}

// Moves the crowd attenuation one step and writes the crowd sub-mix. With no fade running it
// returns before the write, so a value set elsewhere stays in place.
void FadeStep() {
    if (gDeltaCrowdAttn == 0.0f) return;
    gCurCrowdAttn += gDeltaCrowdAttn;
    // The test depends on the direction because steps seldom land exactly on the target. Snapping
    // to it and clearing the delta ends the fade without overshoot; the final value is still
    // written below.
    if ((gDeltaCrowdAttn > 0.0f && gCurCrowdAttn >= gTargetCrowdAttn) ||
        (gDeltaCrowdAttn < 0.0f && gCurCrowdAttn <= gTargetCrowdAttn)) {
        gCurCrowdAttn = gTargetCrowdAttn;
        gDeltaCrowdAttn = 0.0f;
    }
    gSubmixAttns[kSubMixCrowd] = gSubmixLevels[kSubMixCrowd] * Gaud_SfxFactor() * gCurCrowdAttn;
}

void UpdateCommentVolDucking() {
    if (!Locale_DisableCommentary()) {
        // The crowd is lowered only when commentary plays over reaction 3 or 15.
        const bool duck = gaud::TrackOn(gCommentStmID, 0) && (gCurCrowdReaction == 3 || gCurCrowdReaction == 15);
        // Acts only on the change of state. Working out the delta again on each frame would divide
        // an ever smaller distance by 27 and the fade would never finish on time.
        if (duck && !gDuckingForComment) {
            gTargetCrowdAttn = gCrowdDuckingAttn;
            // Starting from the current value avoids a jump when an earlier fade is still under
            // way. From 1.0 down to 0.6 the step is -0.4 / 27, about -0.0148 a frame.
            gDeltaCrowdAttn = (gTargetCrowdAttn - gCurCrowdAttn) / kDuckFrames;
            if (gStmContext == kStmContextMusic)
                gSubmixAttns[kSubMixMusic] = gSubmixLevels[kSubMixMusic] * Gaud_MusicFactor() * 0.6f;
            gDuckingForComment = 1;
        } else if (!duck && gDuckingForComment) {
            gTargetCrowdAttn = 1.0f;
            gDeltaCrowdAttn = (1.0f - gCurCrowdAttn) / kDuckFrames;
            // The music returns to its full option level at once, while the crowd climbs back over
            // the fade.
            gSubmixAttns[kSubMixMusic] = gSubmixLevels[kSubMixMusic] * Gaud_MusicFactor();
            gDuckingForComment = 0;
        }
    }
    // Runs even with commentary disabled, because Gaud_DuckCrowdAttn starts fades of its own that
    // need stepping.
    FadeStep();
}

// One frame of a blocking wait: the audio and file work go on, then it waits for the vertical
// blank. Gaud_Monitor is not called, so UpdateStreaming cannot start new music or ambience
// meanwhile.
void PumpOnce() {
    Gaud_Cycle();
    File_Update();
    Displ_WaitVBL();
}

// The driver's reports as log lines.
const char* const kFixedNames[] = {"MUSIC", "COMMENTARY", "ONESHOT_STREAM", "AMBIENTSTREAMER", "CROWDS",
                                   "FLAG",  "SWING",      "BALL",           "CAMERA"};

void ReportLine(const AudReport& r) {
    if (!Diag_IsVerbose()) return;
    if (r.kind == AudReport::kKeyOn) {
        char name[16];
        uint32_t id = 0;
        // The driver knows emitters by template id only. The id is compared with the hash of each
        // fixed name to recover a readable one; an id that matches none is printed in hexadecimal.
        if (TAudEmitter_S* e = Aud_Emitter(r.emitter))
            if (TEmitterTmpl_S* t = e->instance->tmpl.get()) id = t->id;
        std::snprintf(name, sizeof name, "0x%08x", id);
        for (const char* n : kFixedNames)
            if (Aud_HashName(n) == id) std::snprintf(name, sizeof name, "%s", n);
        Diag_Trace("aud %u keyon %s %u %d %d", Gaud_OutputMs(), name, r.track, r.patch, r.volume);
    } else if (r.kind == AudReport::kStream) {
        Diag_Verbose("aud %u stream %d %d %d", Gaud_OutputMs(), r.slot, r.playlist, r.item);
    }
}

}  // namespace

// ---- Helpers shared by the game-audio files ------------------------------------------------------------

namespace gaud {

int32_t TopMode() { return gg.mode; }
int32_t ModeType() { return GameMgr() ? GameMgr()->DEPRECATED_GetGameModeID() : 0; }
// Top modes 3, 10 and 15 and game mode type 28 take the front-end branch of SetStreamingContext.
// Mode 10 also passes InGameMode, so the two tests are not opposites.
bool FrontEndLike() {
    const int32_t m = TopMode(), t = ModeType();
    return m == 3 || m == 10 || t == 28 || m == 15;
}
bool InGameMode() {
    const int32_t m = TopMode();
    return m != 0 && m != 1 && m != 3 && m != 15;
}
// False when there is no game manager or game mode, so callers can ask at any time.
bool AllowEnvironmentSounds() {
    GameModeBase* gm = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    return gm && gm->AllowEnvironmentSounds();
}
bool IsArcadeMode() {
    GameModeBase* gm = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    return gm && gm->IsArcadeMode();
}
bool CommentaryDisabled() { return Locale_DisableCommentary(); }
bool CrowdsOn() { return !gDisableCrowds && gCrowdContext; }
// An invalid or absent player, and any view index other than 1, gives view 0, so the result can
// always index gPlrSnds.
int32_t ViewOf(int32_t player) {
    GamePlayer* gp = player >= 0 && player < 4 ? GetGamePlayer(player) : nullptr;
    return gp && gp->viewIndex == 1 ? 1 : 0;
}
int32_t SpecialSwingType(int32_t view) {
    CameraController_t* cc = ViewController_GetCameraControl(view);
    return cc ? static_cast<int32_t>(GolfCamera_GetSpecialSwingType(cc)) : 0;
}
// Leaves the origin in out when the player is out of range or has no shot data.
void BallPosition(int32_t player, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (const CoreShotInfo_t* s = player >= 0 && player < 4 ? GetGamePlayerCoreShotInfo(player) : nullptr)
        for (int k = 0; k < 3; ++k) out[k] = s->ball.position[k];
}

// Tries the club bone's matrix first, whose fourth row holds the position, and falls back to the
// start position of the shot when the bone or the matrices are missing. An out-of-range player
// gives the origin.
void ClubBonePosition(int32_t player, float* out) {
    out[0] = out[1] = out[2] = 0.0f;
    if (player < 0 || player > 3) return;
    const TCharacter* golfer = GetGamePlayer(player)->character;
    const TSkeleton* skel = golfer ? golfer->skeleton : nullptr;
    const int32_t bone = SKEL_BoneIndex(skel, IG_driver);
    if (bone >= 0 && skel->matrices) {
        for (int k = 0; k < 3; ++k) out[k] = skel->matrices[bone][3][k];
        return;
    }
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    for (int k = 0; k < 3; ++k) out[k] = shot->startPosition[k];
}

// Returns -1 for a player outside 0..3, a slot outside 45..49, no profile, an empty slot or an
// unknown asset. saveClubAudioTypes relies on that to keep its defaults.
int32_t EquippedItemValue(int32_t player, int32_t slot) {
    if (player < 0 || player > 3 || slot < 45 || slot > 49) return -1;
    const UserInfo* profile = GetUserInfo(static_cast<unsigned char>(player));
    const CrAPInfo_t* crap = profile ? profile->GetCrAPInfo() : nullptr;
    if (!crap) return -1;
    const int32_t asset = crap->equipped[slot].get();
    FE_CrAPDB* db = FE_CrAPDBMgr();
    FE_CrAP_Asset_t* item = asset != -1 && db ? db->GetAsset(long(asset)) : nullptr;
    return item ? static_cast<int32_t>(FE_CrAP_Asset_p(item).getItemSpecificData()) : -1;
}

// tracksOn holds one bit per track: with 0x05, tracks 0 and 2 are on. A handle that resolves to no
// emitter, or a track past 7, counts as off.
bool TrackOn(uint8_t emitter, uint8_t track) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    return e && track < 8 && (e->tracksOn >> track & 1);
}
// Reuses the track's running performance and allocates one only if there is none, so repeated
// calls do not pile up performances for the same track.
TPerf_S* Perf(uint8_t emitter, uint8_t track, float priority) {
    TAudEmitter_S* e = Aud_Emitter(emitter);
    if (!e) return nullptr;
    TEmitInst* inst = e->instance.get();
    TEmitterTmpl_S* tmpl = inst->tmpl.get();
    if (!tmpl || track >= tmpl->trackCount) return nullptr;
    if (TPerf_S* p = inst->perfs[track].get()) return p;
    return Trk_AllocPerf(inst, &tmpl->Track(track), priority, track);
}
void On(uint8_t emitter, uint8_t track) { Aud_EmiSetTrackStatus(emitter, track, 1); }
// TrackOn answers false straight after this call, which lets the per-frame checks react without
// waiting for the driver.
void Off(uint8_t emitter, uint8_t track) {
    Aud_EmiSetTrackStatus(emitter, track, 0);
    // A track turned off no longer counts as on, even before its performance has wound down.
    if (TAudEmitter_S* e = Aud_Emitter(emitter); e && track < 8) e->tracksOn &= static_cast<uint8_t>(~(1u << track));
}
void Var(uint8_t emitter, uint8_t track, uint8_t variation) { Aud_EmiSetTrackVariation(emitter, track, variation); }
void Attn(uint8_t emitter, uint8_t track, float attenuation) {
    Aud_EmiSetTrackAttenuation(emitter, track, attenuation);
}
void Step(uint8_t emitter, uint8_t track, uint8_t step, uint8_t noRepeat) {
    Seq_Step(Perf(emitter, track, 1.0f), step, noRepeat);
}
// Packs the request into one word: mode in the top 8 bits, playlist in the next 8, item in the low
// 16. Mode 1, playlist 2, item 3 gives 0x01020003. The unsigned casts keep the shift into the sign
// bit well defined.
void Request(uint8_t emitter, uint8_t track, int32_t mode, uint8_t playlist, uint16_t item) {
    Aud_EmiSetTrackRequest(emitter, track,
                           static_cast<int32_t>(static_cast<uint32_t>(mode) << 24 | uint32_t(playlist) << 16 | item));
}
void MoveTo(uint8_t emitter, const float* pos) {
    if (Aud_Emitter(emitter)) Aud_EmiSet3DPos(emitter, pos, nullptr, 0);
}
// The template id is the hash of the name. A null position leaves the emitter where the driver
// placed it, and a failed add returns kAudNoEmitter for the caller to keep.
uint8_t AddNamed(const char* name, eAudPosType type, eAudPosMode mode, const float* pos, TAudTrkCallback cb) {
    const uint8_t e = Aud_EmiAdd(Aud_HashName(name), -1, type, mode, cb);
    if (e != kAudNoEmitter && pos) Aud_EmiSet3DPos(e, pos, nullptr, 0);
    return e;
}
// Takes the handle by reference and clears it, so a second call with the same variable does
// nothing.
void Delete(uint8_t& emitter) {
    if (emitter != kAudNoEmitter) Aud_EmiDel(emitter);
    emitter = kAudNoEmitter;
}
// Only a slot that is playing and not paused gets the 500 fade argument; the others are stopped
// with 0.
void StopSlot(int32_t slot) {
    const sStreamData& s = gStreamSlots[slot];
    SND_WRAPPER_StopStream(slot, s.state == kSlotPlaying && !s.paused ? 500 : 0);
}
void CrowdOffAll() {
    for (uint8_t t : {2, 3, 4, 5, 0, 1}) Off(gCrowdRF_ID, t);
}
// Tracks 0 to 4 are the same five that StartAmbientStreamer can turn on, so the two must be
// changed together.
void AmbienceOffAll() {
    for (uint8_t t = 0; t < 5; ++t) Off(gAmbStmID, t);
}
// Music gives up its context here, but ambience keeps it, because Gaud_ExitHole tests it
// afterwards to delete the ambience emitter.
void StopStreamContext() {
    StopSlot(2);
    StopSlot(1);
    if (gStmContext == kStmContextMusic) {
        Off(gMusicStmID, 0);
        gStmContext = kStmContextNone;
    } else if (gStmContext == kStmContextAmbience) {
        AmbienceOffAll();
    }
}
// Pushes the pending track changes of the active emitters through the driver at once instead of
// waiting for the next frame's cycle.
void Flush() {
    TAudEmitter_S* next = nullptr;
    for (TAudEmitter_S* e = gAudEmitPool.activeHead; e; e = next) {
        // Read before the update, so the walk still goes on if the emitter leaves the list during
        // it.
        next = e->next.get();
        TEmitInst* inst = e->instance.get();
        Emi_UpdInstance(e->index, inst->ons, inst->offs, inst->requests, &inst->listenerPos[0][0], inst->changes);
        // Cleared once applied; otherwise the next cycle would carry out the same changes again.
        inst->ons = inst->offs = 0;
        inst->changes = 0;
    }
    Trk_Cycle();
    Voc_Cycle();
}

}  // namespace gaud

// ---- Log -----------------------------------------------------------------------------------------------

uint32_t Gaud_OutputMs() {
    // Milliseconds since Gaud_InitOnce, cut to 32 bits.
    return static_cast<uint32_t>(OSTicksToMilliseconds(OSGetTime() - sAudioStart));
}

void Gaud_Log(const char* name) {
    if (Diag_IsVerbose()) Diag_Verbose("gaud %u %s", Gaud_OutputMs(), name);
}

void Gaud_Log(const char* name, const char* fmt, ...) {
    if (!Diag_IsVerbose()) return;
    // Arguments longer than 95 characters are cut by vsnprintf, which still ends the string with a
    // zero.
    char args[96] = "";
    va_list ap;
    va_start(ap, fmt);
    std::vsnprintf(args, sizeof args, fmt, ap);
    va_end(ap);
    Diag_Verbose("gaud %u %s%s%s", Gaud_OutputMs(), name, args[0] ? " " : "", args);
}

// ---- Levels --------------------------------------------------------------------------------------------

float Gaud_SfxFactor() { return Factor(gg.options.sfxVolume, "sound-effects"); }
float Gaud_MusicFactor() { return Factor(gg.options.musicVolume, "music"); }
float Gaud_CommentFactor() { return Factor(gg.options.commentaryVolume, "commentary"); }
float Gaud_TalkyFactor() { return Factor(gg.options.otherVolume, "talky"); }
float Gaud_CrowdFactor() {
    // No option screen or settings field sets a crowd factor, so the crowd is always full (1.0).
    return 1.0f;
}

// Takes a factor such as 0.6, not an option level of 0..5. It is not stored in the options, so the
// next SetStreamingContext puts the options' own level back.
void Gaud_SetSfxLevel(float level) {
    Gaud_Log("Gaud_SetSfxLevel", "%.2f", static_cast<double>(level));
    for (int i = 0; i < kGaudSubMixes; ++i)
        if (IsEffectsSubMix(i)) gSubmixAttns[i] = level * gSubmixLevels[i];
}
void Gaud_SetCommentLevel(float level) {
    Gaud_Log("Gaud_SetCommentLevel", "%.2f", static_cast<double>(level));
    if (!Locale_DisableCommentary()) gSubmixAttns[kSubMixComment] = level * gSubmixLevels[kSubMixComment];
}
// The argument goes only to the log. SetStreamingContext reads the music level from gg.options, so
// the new value must be stored there before this call.
void Gaud_SetMusicLevel(float level) {
    Gaud_Log("Gaud_SetMusicLevel", "%.2f", static_cast<double>(level));
    SetStreamingContext();
}
void Gaud_EnableStreaming(uint8_t on) {
    Gaud_Log("Gaud_EnableStreaming", "%u", on);
    gbEnableStreaming = on;
}

// ---- Stream context ------------------------------------------------------------------------------------

void SetStreamingContext() {
    const int32_t t = gaud::ModeType();
    const bool feLike = gaud::FrontEndLike();
    // A demo ignores the soundtrack switch tested below, but only outside the front end.
    const bool demo = !feLike && gg.demo;
    ApplyEffectsLevel();
    const float music = Gaud_MusicFactor();
    bool wanted, allowed = true;
    uint8_t list;
    if (feLike) {
        wanted = music > 0.0f;
        list = 0;
    } else {
        // While a replay plays in mode type 10 neither music nor ambience is allowed, so the
        // context ends as none.
        allowed = !(t == 10 && GM_ReplayPlayingFlag());
        wanted = music > 0.0f && allowed;
        list = Gaud_GetCurrentQvTunzList(t);
    }
    if (!demo && !gg.options.soundtrackContextOn[list]) wanted = false;
    // Written whether or not music is wanted, so the sub-mix always matches the option after this
    // call.
    gSubmixAttns[kSubMixMusic] = gSubmixLevels[kSubMixMusic] * music;
    if (wanted) {
        // Music and ambience exclude each other, so the ambience emitter goes before the music
        // context is taken.
        if (gStmContext == kStmContextAmbience) gaud::Delete(gAmbStmID);
        if (allowed) {
            // An existing music emitter is kept, so calling this again while music plays does not
            // interrupt it. UpdateStreaming begins the actual track.
            if (!Aud_Emitter(gMusicStmID))
                gMusicStmID = gaud::AddNamed("MUSIC", kAudPosTracked, kAudPosListener, nullptr);
            gCurQVTunzlist = list;
            gStmContext = kStmContextMusic;
        } else {
            gStmContext = kStmContextNone;
        }
        return;
    }
    if (gStmContext == kStmContextMusic) {
        gaud::Off(gMusicStmID, 0);
        gStmContext = kStmContextNone;
    }
    // The factor test lets ambience through from sound-effects level 1 upwards, which is 0.2, and
    // rules it out at level 0.
    if (allowed && !feLike && GameMgr()->GetGameMode() && gaud::AllowEnvironmentSounds() && Gaud_SfxFactor() >= 0.2f) {
        if (!Aud_Emitter(gAmbStmID)) {
            const float pos[3] = {0.0f, 0.0f, 12.0f};
            gAmbStmID = gaud::AddNamed("AMBIENTSTREAMER", kAudPosTracked, kAudPosListener, pos);
        }
        // Asks for a start only when ambience is entered from another context, so a repeated call
        // does not ask again for beds already begun.
        if (gStmContext != kStmContextAmbience) gMusicPlaying = 1;
        gStmContext = kStmContextAmbience;
    } else {
        gStmContext = kStmContextNone;
    }
}

// ---- Life cycle ----------------------------------------------------------------------------------------

uint8_t Gaud_ReInit() {
    // All state is reset before the driver starts, so a failed start still leaves empty handles
    // and cleared flags.
    ResetHandles();
    ResetFlags();
    ResetCrowdFade();
    gMasterInitDone = 0;
    gStmContext = kStmContextNone;
    gFirstFrame = 1;
    gFirstFrameWaits = 0;
    if (!Aud_InitOnce(0)) return 0;
    // These are the base levels without the player's options; ApplyOptionLevelsOnce scales them
    // later, which is why gMasterInitDone was cleared above.
    for (int i = 0; i < kGaudSubMixes; ++i) gSubmixAttns[i] = gSubmixLevels[i];
    for (uint8_t& b : gbCrapClubInited) b = 0;
    return 1;
}

bool Gaud_InitOnce() {
    // Must come first, as log lines are stamped relative to this time.
    sAudioStart = OSGetTime();
    Gaud_Log("Gaud_InitOnce");
    Aud_SetReportHook(&ReportLine);
    // On failure the caller gets false and the game goes on without sound.
    if (!Gaud_ReInit()) {
        Diag_Printf("audio: the audio driver did not start; the game plays without sound");
        return false;
    }
    return true;
}

void Gaud_ExitOnce() {
    Gaud_Log("Gaud_ExitOnce");
    // The sound module and the performances are released before the driver itself is shut down at
    // the end.
    ResetModule();
    Trk_FreeAll();
    gGameAudioReady = 0;
    ResetHandles();
    Aud_ExitOnce();
}

void Gaud_InitFE() {
    Gaud_Log("Gaud_InitFE");
    musicTrackState.state = 0;
    musicTrackState.pickNew = 1;
    gStmContext = kStmContextNone;
    ResetHandles();
    ResetCrowdFade();
    ApplyOptionLevelsOnce();
    ResetFlags();
    // Makes the next Gaud_Monitor run FirstFrameInit, and the wait count starts again with it.
    gFirstFrame = 1;
    gFirstFrameWaits = 0;
}

void Gaud_ExitFE(uint8_t toClubHouse) {
    Gaud_Log("Gaud_ExitFE", "%u", toClubHouse);
    if (gStmContext == kStmContextMusic) Gaud_StopMusic(0);
    // Waits at most a second for the music to end before its handle is forgotten.
    WaitForAllStreams();
    gMusicStmID = kAudNoEmitter;
    gGameAudioReady = 0;
    gbEnableStreaming = 0;
    // The club types are taken from the equipped items only when leaving for somewhere other than
    // the club house.
    if (!toClubHouse) saveClubAudioTypes();
}

void Gaud_PreHoleLoad() {
    Gaud_Log("Gaud_PreHoleLoad");
    // Lifts the previous hole's ban on crowds. Gaud_InitHole sets it again if the mode calls for
    // it but does not lift it itself.
    gDisableCrowds = 0;
}

void Gaud_InitHole() {
    Gaud_Log("Gaud_InitHole");
    ApplyOptionLevelsOnce();
    ResetHandles();
    gStmContext = kStmContextNone;
    const float at10[3] = {0.0f, 0.0f, 10.0f};
    if (!Locale_DisableCommentary())
        gCommentStmID = gaud::AddNamed("COMMENTARY", kAudPosTracked, kAudPosListener, at10);
    gOneShotStmID = gaud::AddNamed("ONESHOT_STREAM", kAudPosTracked, kAudPosListener, at10);
    const int32_t t = gaud::ModeType();
    if (t != 28) {
        // Mode type 28 counts as front-end-like and keeps the track state that it already has.
        musicTrackState.state = 3;
        musicTrackState.pickNew = 1;
    }
    SetStreamingContext();
    if (gaud::IsArcadeMode() || t == 11 || t == 35) {
        // In these modes no crowd emitter is created either, so gCrowdRF_ID stays at kAudNoEmitter
        // for the hole.
        gDisableCrowds = 1;
    } else {
        const float at1[3] = {0.0f, 0.0f, 1.0f};
        gCrowdRF_ID = gaud::AddNamed("CROWDS", kAudPosTracked, kAudPosListener, at1);
    }
    // Lifts a pause left by Gaud_Pause or Gaud_InitInGameVideo; the session's pause bit is cleared
    // just below for the same reason.
    Voc_PauseAll(0, 0);
    gFirstFrame = 1;
    gFirstFrameWaits = 0;
    gSesStates &= ~kSesPaused;
    // ResetFlags would wipe the decision made above, so it is carried across.
    const uint8_t disable = gDisableCrowds;
    ResetFlags();
    gDisableCrowds = disable;
    // One bit per mode type that has crowds: type 2 passes, type 3 does not. The range check comes
    // first because a shift by a negative count or by 32 or more is undefined.
    gCrowdContext = t >= 0 && t < 32 && ((1u << t) & ((1u << 0) | (1u << 1) | (1u << 2) | (1u << 5) | (1u << 10) |
                                                      (1u << 18) | (1u << 19) | (1u << 20) | (1u << 21) |
                                                      (1u << 23) | (1u << 24) | (1u << 25)));
    ResetCrowdFade();
}

void Gaud_EndHole() {
    Gaud_Log("Gaud_EndHole");
    // Keeps UpdateStreaming from starting ambience once the hole is over; music is not held back
    // by it.
    gHoleFinished = 1;
}

void Gaud_ExitHole() {
    Gaud_Log("Gaud_ExitHole");
    gAmbdroneLoaded = 0;
    gaud::Off(gOneShotStmID, 0);
    StopComment15();
    gaud::StopStreamContext();
    Diag_Verbose("Gaud_ExitHole: waiting for audio streams to fade out.");
    // Streams are given up to a second to finish before the emitters are deleted below.
    WaitForAllStreams();
    if (gStmContext == kStmContextAmbience) {
        gaud::Delete(gAmbStmID);
    } else if (gStmContext == kStmContextMusic) {
        gaud::Off(gMusicStmID, 0);
        gStmContext = kStmContextNone;
    }
    if (!Locale_DisableCommentary()) {
        gaud::Delete(gCommentStmID);
        gaud::Delete(gOneShotStmID);
    }
    gaud::CrowdOffAll();
    const int32_t player = GameMgr()->GetGameData()->GetCurrentGolfer();
    // A copy of the handles would not be needed, but they must be read before ResetHandles clears
    // them at the end.
    const GaudPlrSnds& p = gPlrSnds[gaud::ViewOf(player)];
    for (uint8_t cam : {p.cameraLeft, p.cameraRight}) gaud::Off(cam, 0);
    Gaud_ExitTorrex(player);
    for (uint8_t cam : {p.cameraLeft, p.cameraRight}) gaud::Off(cam, 5);
    gSubMixMutes = 0;
    for (uint8_t cam : {p.cameraLeft, p.cameraRight}) gaud::Off(cam, 3);
    if (gSpecialShot) Gaud_SwingBallHit(player, 0);
    if (gaud::SpecialSwingType(0) == 4)
        for (uint8_t cam : {p.cameraLeft, p.cameraRight}) gaud::Off(cam, 4);
    gaud::Off(gCrowdRF_ID, 4);
    gaud::Off(gCrowdRF_ID, 5);
    // Undoes what FirstFrameInit turned on: tracks 0 to 2 on kind 0, including the rain, and track
    // 1 on kind 1.
    if (gaud::AllowEnvironmentSounds()) {
        for (TAudEmitter_S* e = gAudEmitPool.kindHead[0]; e; e = e->nextOfKind.get())
            for (uint8_t t : {0, 1, 2}) gaud::Off(e->index, t);
        if (gStmContext == kStmContextAmbience) gaud::Off(gAmbStmID, 2);
        for (TAudEmitter_S* e = gAudEmitPool.kindHead[1]; e; e = e->nextOfKind.get()) gaud::Off(e->index, 1);
    }
    // Comes after every track has been turned off, since the calls above need the handles.
    ResetHandles();
    gGameAudioReady = 0;
    gbEnableStreaming = 0;
    gSubMixMutes = 0;
    // The track changes above are only pending until an update applies them, so they are pushed
    // through before the hole's data goes.
    gaud::Flush();
}

// ---- Per frame -----------------------------------------------------------------------------------------

void Gaud_Cycle() {
    Aud_DriverCycle(gGameAudioReady);
    // Counts down once per cycle, so a delay of 15 starts the comment on the fifteenth call. The
    // request is set before the track goes on, so the track starts with the right item. PumpOnce
    // also advances this count.
    if (gQueuedCommentFrameDelay != 0) {
        if (--gQueuedCommentFrameDelay == 0 && gQueuedCommentStart) {
            gaud::Request(gCommentStmID, 0, gQueuedCommentMode, gQueuedCommentPlaylist, gQueuedCommentId);
            gaud::On(gCommentStmID, 0);
            gQueuedCommentStart = 0;
        }
    }
}

void Gaud_Monitor() {
    // Repeats until the start goes through: 99 frames with an unplaced camera return early and the
    // hundredth goes on regardless. Modes 3 and 15 do not wait for a camera.
    if (gFirstFrame) {
        const int32_t m = gaud::TopMode();
        if (m != 3 && m != 15 && CameraUnplaced()) {
            // A camera placed level and square to the axes looks unplaced too: wait a bounded time.
            if (++gFirstFrameWaits < kFirstFrameMaxWaits) return;
            Diag_Printf("gaud: the camera still looks unplaced after %d frames; the hole's sounds start anyway",
                        kFirstFrameMaxWaits);
        }
        gFirstFrame = 0;
        FirstFrameInit();
    }
    if (!gGameAudioReady) return;
    // The options may have changed during the pause, so the stream context is worked out again
    // before the updates use it.
    if (gJustOutOfPause) {
        SetStreamingContext();
        gJustOutOfPause = 0;
    }
    UpdateCrowdBuildup();
    UpdateCommentVolDucking();
    UpdateStreaming();
}

void WaitForAllStreams() {
    // With no stream file header loaded there is nothing to wait for.
    if (!gpStmFileHdr) return;
    const OSTime start = OSGetTime();
    // In mode 3 only the music is watched; otherwise commentary, one-shot, ambience and music all
    // count.
    auto watched = [] {
        if (gaud::TopMode() == 3) return gaud::TrackOn(gMusicStmID, 0);
        return (!Locale_DisableCommentary() && gaud::TrackOn(gCommentStmID, 0)) || gaud::TrackOn(gOneShotStmID, 0) ||
               gaud::TrackOn(gAmbStmID, 0) || gaud::TrackOn(gMusicStmID, 0);
    };
    while (watched()) {
        PumpOnce();
        // The one-second limit keeps a stream that never reports its end from hanging the game.
        if (OSGetTime() - start >= OSSecondsToTicks(1)) break;
    }
}

// ---- Switches ------------------------------------------------------------------------------------------

void Gaud_Pause(uint8_t pause) {
    Gaud_Log("Gaud_Pause", "%u", pause);
    // A repeated call changes nothing, so gJustOutOfPause is raised only on a real return from
    // pause. Gaud_Monitor then refreshes the stream context once.
    if (pause == gPaused) return;
    gPaused = pause;
    Voc_PauseAll(pause, 0);
    if (pause) {
        gSesStates |= kSesPaused;
    } else {
        gSesStates &= ~kSesPaused;
        gJustOutOfPause = 1;
    }
}

// Removes the streamed emitters and pauses the voices and the session without touching gPaused.
// Gaud_InitHole lifts both pauses again.
void Gaud_InitInGameVideo() {
    Gaud_Log("Gaud_InitInGameVideo");
    gaud::Delete(gAmbStmID);
    if (!Locale_DisableCommentary()) {
        gaud::Delete(gCommentStmID);
        gaud::Delete(gOneShotStmID);
    }
    gStmContext = kStmContextNone;
    Voc_PauseAll(1, 0);
    gSesStates |= kSesPaused;
}

void Gaud_OnScoreCard(uint8_t on, uint8_t restartMusic) {
    Gaud_Log("Gaud_OnScoreCard", "%u %u", on, restartMusic);
    // Nothing is switched while the pause word is set.
    if (gg.pauseWord != 0) return;
    if (on) {
        if (gStmContext == kStmContextAmbience) gaud::AmbienceOffAll();
        // Music drops its context so UpdateStreaming does not start another track behind the score
        // card; ambience keeps its context with its tracks off.
        if (gStmContext == kStmContextMusic) {
            gaud::Off(gMusicStmID, 0);
            gStmContext = kStmContextNone;
        }
        if (gaud::CrowdsOn()) gaud::CrowdOffAll();
        Gaud_ExitTorrex(GameMgr()->GetGameData()->GetCurrentGolfer());
        StopComment15();
        gaud::StopSlot(2);
        gaud::StopSlot(1);
    } else if (restartMusic) {
        SetStreamingContext();
        // Starts a track at once instead of leaving it to the next UpdateStreaming.
        if (gStmContext == kStmContextMusic) gaud::StartNextTrack();
    }
}

// Only sets up the fade; FadeStep carries it out over about 27 frames. From 1.0 to 0.5 the step is
// about -0.0185, and a target equal to the current value starts no fade.
void Gaud_DuckCrowdAttn(float target) {
    Gaud_Log("Gaud_DuckCrowdAttn", "%.2f", static_cast<double>(target));
    gTargetCrowdAttn = target;
    gDeltaCrowdAttn = (target - gCurCrowdAttn) / kDuckFrames;
}

// ---- Course sound emitters and club audio types --------------------------------------------------------

void Gaud_ActorDownloadCallback(TStreamData* chunk, int32_t posType) {
    if (!chunk || !chunk->data.get()) return;
    char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(chunk->data.get()), chunk->dataSize,
                                           0x74414354u /* 'tACT' */, chunk->subId);
    // The size needed is 37 bytes: the 4-byte template id starts at offset 33, after an 8-byte
    // header and 25 bytes of body. The check must come before the reads below.
    if (!sub || LoadBig<uint32_t>(sub + 4) < 8 + 25 + 4) {
        Diag_Printf("gaud: sound actor %u is too short for its emitter-template id; refused", chunk->subId);
        return;
    }
    // The chunk stores its numbers big-endian, hence LoadBig for each field.
    const float pos[3] = {LoadBig<float>(sub + 16), LoadBig<float>(sub + 20), LoadBig<float>(sub + 24)};
    const uint32_t id = LoadBig<uint32_t>(sub + 33);
    Gaud_Log("Gaud_ActorDownloadCallback", "%u %d", id, posType);
    if (id == 0) return;
    TEmitterTmpl_S* tmpl = Ses_FindTemplate(id);
    if (!tmpl) {
        Diag_Printf("Gaud_ActorDownloadCallback: ERROR, no emitter tmpl ID 0x%08x found!", id);
        return;
    }
    const int16_t kind = tmpl->kind;
    // Kinds below 3 are environment sounds and are dropped where the game mode does not allow
    // them.
    if (kind < 3 && !gaud::AllowEnvironmentSounds()) return;
    const float listener[3] = {0.0f, 0.0f, 1.0f};
    // Kinds 0, 3 and 5 go with the listener: the actor's own position is ignored and the emitter
    // sits 1 unit along the listener's z axis.
    const bool relative = kind == 0 || kind == 3 || kind == 5;
    if (kind == 0) {
        // Only the first actor of kind 0 is taken for a hole; the flag is cleared again by
        // Gaud_ExitHole and ResetFlags.
        if (gAmbdroneLoaded) return;
        gAmbdroneLoaded = 1;
    }
    const uint8_t e = Aud_EmiAdd(id, kind, static_cast<eAudPosType>(posType), relative ? kAudPosListener : kAudPosWorld,
                                 nullptr);
    if (e != kAudNoEmitter) Aud_EmiSet3DPos(e, relative ? listener : pos, nullptr, 0);
}

void saveClubAudioTypes() {
    Gaud_Log("saveClubAudioTypes");
    static const int32_t kDefaults[5] = {0, 2, 4, 5, 6};
    for (int32_t p = 0; p < 4; ++p) {
        // A player whose golfer value is below 61 is skipped, and the row and the inited flag stay
        // as they were.
        if (gg.golfer[p] < 61) continue;
        for (int k = 0; k < 5; ++k) audioClubTypes[p][k] = kDefaults[k];
        gbCrapClubInited[p] = 1;
        for (int32_t slot = 45; slot <= 49; ++slot) {
            // The defaults were written first, so a slot with no item keeps its own: if slot 47
            // returns -1, column 2 stays at 4.
            const int32_t value = gaud::EquippedItemValue(p, slot);
            if (value >= 0) audioClubTypes[p][slot - 45] = value;
        }
    }
}
