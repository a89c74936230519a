// The soundtrack (track choice, music start and stop with the title banner), the commentary lines with
// their queue, the one-shot lines and the talky lines.
#include "audio/GaudMusic.h"

#include <cstdio>
#include <initializer_list>
#include <string>
#include <cstring>
#include <strings.h>

#include "audio/Gaud.h"
#include "anim/SKA.h"
#include "anim/SKALib.h"
#include "character/Character.h"
#include "character/CharacterMotion.h"
#include "createplayer/FECharRenderMgr.h"
#include "character/Emotion.h"
#include "frontend/UIChiron.h"
#include "hud/GameEffects.h"
#include "audio/GaudInternal.h"
#include "audio/SndWrapper.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "core/Misc.h"
#include "game/GameManager.h"
#include "platform/base/Diag.h"

// Picks soundtrack tracks and drives the music, commentary, one-shot and talky streams. The first
// three name their item with gaud::Request on the stream's emitter and then switch its track on;
// talky lines are primed into a stream slot and played from there. gStmContext decides whether
// unforced music may start, and stopping a comment opens a short delay in which new comments are
// queued. A talky line is a state machine in TalkyChannel, advanced by TalkyManager::Update, which
// waits for primed audio and, outside top mode 3, for the clip that AnimStreamCallback delivers.
const uint8_t gTrophyBallComments[23] = {18, 12, 12, 1, 4, 2, 19, 8, 16, 21, 7, 20, 0, 5, 22, 17, 11, 10, 15, 14, 9, 12, 0};

namespace {

constexpr int32_t kMusicPlaylist = 4;
constexpr int32_t kCommentDelayFrames = 15;

// Tracks count from 0 but the string keys from 1, in two digits: track 0 of kind "song" gives
// UI_qvtunz_song01, track 22 gives UI_qvtunz_song23.
void KeyName(char* out, size_t size, const char* kind, int32_t track) {
    std::snprintf(out, size, "UI_qvtunz_%s%02d", kind, track + 1);
}

}  // namespace

// ---- Track choice --------------------------------------------------------------------------------------

int32_t MusicTrackState::getNextTrackUserSelected() {
    // A list number of 3 or more falls back to row 0.
    const uint8_t* enabled = gg.options.soundtrack[gCurQVTunzlist < 3 ? gCurQVTunzlist : 0];
    int32_t candidates[kSoundtrackTracks];
    int32_t count = 0;
    for (int32_t t = 0; t < kSoundtrackTracks; ++t)
        if (enabled[t] && !played[t]) candidates[count++] = t;
    // The played flags make this a shuffle without repeats. Once each enabled track has been
    // played, the flags of all tracks are cleared and the candidates gathered again from the whole
    // list.
    if (count == 0) {
        for (uint8_t& p : played) p = 0;
        for (int32_t t = 0; t < kSoundtrackTracks; ++t)
            if (enabled[t]) candidates[count++] = t;
    }
    // Still empty after the reset means that no track is enabled; Gaud_StartMusic refuses the -1.
    if (count == 0) return -1;
    int32_t i = static_cast<int32_t>(Misc_RandFunc(RANDOM_COSMETIC) % static_cast<uint32_t>(count));
    // Matters right after a reset, when the last track is a candidate again. With candidates 2, 5
    // and 9, last track 9 and a draw of i = 2, the index wraps to 0 and track 2 plays. A single
    // enabled track may repeat.
    if (candidates[i] == lastTrack && count > 1) i = (i + 1) % count;
    lastTrack = candidates[i];
    played[lastTrack] = 1;
    return lastTrack;
}

int32_t MusicTrackState::getCurrentTrack() {
    if (state == 0) return getNextTrackUserSelected();
    if (state != 3) return 0;
    // The stored track is handed back without a draw, so played and lastTrack stay as they were;
    // later calls draw a new one.
    if (!pickNew) {
        pickNew = 1;
        return storedTrack;
    }
    storedTrack = getNextTrackUserSelected();
    return storedTrack;
}

uint8_t Gaud_GetCurrentQvTunzList(int32_t type) {
    switch (type) {
        case 0: case 1: case 2: case 9: case 18: case 19: case 20: case 21: return 1;
        default: return 2;
    }
}

namespace gaud {
void StartNextTrack() {
    // The track is drawn before Gaud_StartMusic tests whether music may play, so a refused start
    // still uses up a track of the shuffle.
    Gaud_StartMusic(kMusicPlaylist, musicTrackState.getCurrentTrack(), 0);
}
}  // namespace gaud

// ---- Music ---------------------------------------------------------------------------------------------

void Gaud_StartMusic(uint8_t playlist, int32_t track, uint8_t force) {
    if (track == -1 || !gpStmFileHdr || !gbEnableStreaming || Gaud_MusicFactor() <= 0.0f) return;
    if (gaud::ModeType() == 11 && gaud::TopMode() == 6) return;
    // force skips only this context test; the checks above hold for forced starts too.
    if (!force && gStmContext != kStmContextMusic) return;
    Gaud_Log("Gaud_StartMusic", "%u %d %u", playlist, track, force);
    gUIChiron.Hide();
    // A track outside 0 to 22 has no title keys, so the banner's strings are not set for it, yet
    // the request below still goes out.
    if (track >= 0 && track < kSoundtrackTracks) {
        char artist[32], song[32], album[32];
        KeyName(artist, sizeof artist, "artist", track);
        KeyName(song, sizeof song, "song", track);
        KeyName(album, sizeof album, "album", track);
        gUIChiron.setStrings(Locale_GetString(artist), Locale_GetString(song), Locale_GetString(album));
    }
    gUIChiron.Show();
    gaud::Request(gMusicStmID, 0, kCommentStopAndPlay, playlist, static_cast<uint16_t>(track));
    gaud::On(gMusicStmID, 0);
}

void Gaud_StopMusic(uint8_t force) {
    Gaud_Log("Gaud_StopMusic", "%u", force);
    // Without force, music is stopped only while it owns the streaming context. Clearing the
    // context makes later unforced starts fail until it is set to music again.
    if (force || gStmContext == kStmContextMusic) {
        gaud::Off(gMusicStmID, 0);
        gStmContext = kStmContextNone;
    }
}

uint8_t Gaud_GetMusicStatus() {
    return gaud::TrackOn(gMusicStmID, 0) ? 1 : 0;
}

void Gaud_RestartMusic() {
    Gaud_Log("Gaud_RestartMusic");
    // The context has to be brought up to date first, because the test below and the one in
    // Gaud_StartMusic both read it.
    SetStreamingContext();
    if (gStmContext == kStmContextMusic) gaud::StartNextTrack();
}

// The choice goes only to the log; what follows is left to SetStreamingContext.
void Gaud_StartFEMusic(int32_t choice) {
    Gaud_Log("Gaud_StartFEMusic", "%d", choice);
    SetStreamingContext();
}

void Gaud_StartMusicInFrontEndOptions(int32_t track, uint8_t force) {
    Gaud_Log("Gaud_StartMusicInFrontEndOptions", "%d %u", track, force);
    SetStreamingContext();
    Gaud_StartMusic(kMusicPlaylist, track, force);
}

// ---- Commentary ----------------------------------------------------------------------------------------

void Gaud_StartComment(uint8_t playlist, uint16_t id, TCommentPlayMode mode) {
    Gaud_Log("Gaud_StartComment", "%u %u %d", playlist, id, mode);
    if (Locale_DisableCommentary() || Gaud_CommentFactor() <= 0.0f || gaud::IsArcadeMode()) return;
    const int32_t t = gaud::ModeType();
    // During speed play only playlist 14, which carries the trophy ball lines, gets through,
    // except in mode type 11, where nothing is held back here.
    if (CutawayMgr::ms_Singleton && CutawayMgr::ms_Singleton->IsSpeedPlay() && playlist != 14 && t != 11) return;
    if (t >= 38 && t <= 40) return;
    // While the delay set by Gaud_StopComment runs, the request is stored instead of played. The
    // queue holds one entry, so a newer comment replaces an older one.
    if (gQueuedCommentFrameDelay != 0) {
        gQueuedCommentPlaylist = playlist;
        gQueuedCommentId = id;
        gQueuedCommentMode = mode;
        gQueuedCommentStart = 1;
        return;
    }
    gaud::Request(gCommentStmID, 0, mode, playlist, id);
    gaud::On(gCommentStmID, 0);
}

void Gaud_StopComment() {
    Gaud_Log("Gaud_StopComment");
    if (Locale_DisableCommentary()) return;
    gaud::Off(gCommentStmID, 0);
    // Comments asked for from now on wait in the queue, while one queued before the stop is
    // dropped by clearing the start flag.
    gQueuedCommentFrameDelay = kCommentDelayFrames;
    gQueuedCommentStart = 0;
}

uint8_t Gaud_GetCommentStatus() {
    if (Locale_DisableCommentary()) return 0;
    return gaud::TrackOn(gCommentStmID, 0) ? 1 : 0;
}

void Gaud_StartTrophyBallComment(int32_t position) {
    Gaud_Log("Gaud_StartTrophyBallComment", "%d", position);
    // The range matches the 23 entries of gTrophyBallComments, which position indexes directly.
    if (Locale_DisableCommentary() || position < 0 || position > 22) return;
    if (gaud::CrowdsOn()) {
        for (uint8_t t : {0, 1}) {
            gaud::Var(gCrowdRF_ID, t, 2);
            gaud::On(gCrowdRF_ID, t);
        }
    }
    // Position 3, for example, plays item 1 of playlist 14.
    Gaud_StartComment(14, gTrophyBallComments[position], kCommentAfterCurrent);
}

// Unlike Gaud_StartComment, this tests no volume, locale or game mode and never queues.
void Gaud_StartOneShotStream(uint8_t playlist, uint16_t id, TCommentPlayMode mode) {
    Gaud_Log("Gaud_StartOneShotStream", "%u %u %d", playlist, id, mode);
    gaud::Request(gOneShotStmID, 0, mode, playlist, id);
    gaud::On(gOneShotStmID, 0);
}

// ---- Talky lines ---------------------------------------------------------------------------------------

bool Gaud_PrimeTalky(uint16_t playlist, uint16_t item, int32_t slot, TalkyStreamCallback callback, int32_t user) {
    Gaud_Log("Gaud_PrimeTalky", "%u %u %d", playlist, item, slot);
    if (Gaud_TalkyFactor() <= 0.0f || !gpStmFileHdr || slot < 0 || slot > 2) return false;
    TInstr_S* list = Ses_Playlist(playlist);
    if (!list) return false;
    const uint16_t count = list->streamCount;
    if (count == 0) return false;
    // An item past the list plays the last one instead: with 40 streams, item 45 becomes 39. The
    // empty list was turned away above, so count - 1 cannot wrap.
    if (item >= count) {
        Diag_Printf("Ses_GetStreamFromPlayList( %d, %d ): bad streamID (max %d), streamfile is probably out of date.",
                    playlist, item, count);
        item = static_cast<uint16_t>(count - 1);
    }
    uint32_t size = 0;
    const TStreamEntry_S* s = Ses_GetStreamFromPlayList(list, item, &size);
    if (!s) return false;
    return PrimeOrPlayStream(sStreamFilePath, s->offset, slot, 0, 1, 127, 1.0f, callback, user);
}

void Gaud_PlayPrimedTalky(int32_t slot, float pitch) {
    Gaud_Log("Gaud_PlayPrimedTalky", "%d %.2f", slot, static_cast<double>(pitch));
    const bool muted = gSubMixMutes >> kSubMixTalky & 1;
    // A muted line still plays, at volume 0. Unmuted, an attenuation of 0.5 gives 8128.
    const uint16_t volume = muted ? 0 : static_cast<uint16_t>(16256.0f * gSubmixAttns[kSubMixTalky]);
    SND_WRAPPER_PlayPrimedStream(slot, 0, volume, pitch);
}

uint8_t Gaud_HasPrimedTalky(int32_t slot) {
    if (slot < 0 || slot > 2) return 0;
    const int32_t s = gStreamSlots[slot].state;
    return s == kSlotPrimingPlay || s == kSlotPrimed;
}

void Gaud_StopTalky(int32_t alsoCommentary) {
    Gaud_Log("Gaud_StopTalky", "%d", alsoCommentary);
    // Talky lines use stream slot 2 and commentary slot 1.
    gaud::StopSlot(2);
    if (alsoCommentary) gaud::StopSlot(1);
}

uint8_t Gaud_CanTriggerTalky() {
    // The talky slot must be wholly free, and the level at least 0.2, a stricter bound than the
    // above-zero test in Gaud_PrimeTalky.
    if (gStreamSlots[2].state != kSlotFree || Gaud_TalkyFactor() < 0.2f || gbFlyByInProgress) return 0;
    const int32_t c = gStreamSlots[1].state;
    // Commentary that is fading or finished no longer blocks a talky line, even though its slot is
    // not free yet.
    return c == kSlotFree || c == kSlotFading || c == kSlotFinished;
}

// ---- Talky manager -------------------------------------------------------------------------------------

void TalkyChannel::Clear() {
    // State, slot and startTime are left alone, so a caller that wants the channel idle must set
    // the state as well.
    abort = 0;
    character = nullptr;
    animation = nullptr;
    animRequested = 0;
    animName[0] = 0;
}

void TalkyChannel::TalkyTagCallback(int32_t, void*) {}

namespace {
// The character's tag callback: the talky tags (21 to 23) need nothing of the channel.
void TalkyTags(uint32_t tag, void* user) {
    TalkyChannel::TalkyTagCallback(static_cast<int32_t>(tag), user);
}
// The streamed clip's arrival (reason 0) or loss (reason 1).
void TalkyStreamDone(StreamAnimCallbackReason reason, TSkeletonAnimation* clip, void* user) {
    // user is the channel that PrimeAndPlay handed over with the stream request.
    AnimStreamCallback(reason, clip, static_cast<TalkyChannel*>(user));
}
}  // namespace

void TalkyChannel::LaunchTalky(float time) {
    Gaud_Log("TalkyChannel::LaunchTalky", "%.2f", static_cast<double>(time));
    // The lip-sync clip by name: the front end's animation manager holds it there, elsewhere it is the
    // one streamed for this line.
    TSkeletonAnimation* clip = animation;
    if (gaud::TopMode() == 3) clip = FE_gCharRenderMgr ? FE_gCharRenderMgr->animManager.GrabAnimation(animName) : nullptr;
    // Case is ignored, and at most the length of the clip's own name field is compared.
    const bool named = clip && strncasecmp(clip->name, animName, sizeof clip->name) == 0;
    const bool talkyClip = named && SKA_IsTalkyAnim(clip) && character;
    const bool audio = Gaud_HasPrimedTalky(slot);
    if (talkyClip) {
        character->SetTalkyCallback(&TalkyTags, this);
        Character_LoadTalky(character, clip);
        Diag_Verbose("talky: clip '%.16s' started on its character with the primed line", clip->name);
        // Only a clip with a voice tag keeps the channel playing; without one the clip stays
        // loaded on the character, but the channel falls through to idle.
        if (SKA_HasTalkyVoiceTag(clip)) {
            state = kPlaying;
            return;
        }
    } else {
        Diag_Printf("Killing primed talky stream because the animation '%s' failed to load.", animName);
        SND_WRAPPER_StopStream(slot, 0);
    }
    Diag_Printf("Failed to Play Talky (Anim %s. Audio %s.) on channel %d", talkyClip ? "Success" : "Failed",
                audio ? "Success" : "Failed", 0);
    state = kIdle;
}

void TalkyChannel::Update(float time) {
    // Each update makes at most one state change, so a requested line launches on the third update
    // at the earliest: preparing, ready, launch.
    switch (state) {
        case kRequested:
            state = kPreparing;
            startTime = time;
            break;
        case kPreparing:
            // Ready when the audio is primed and either the front end runs or the animation has arrived. A
            // character whose body clip marks where its speech begins holds the line until its clock gets
            // there, so the lips move with the gesture.
            if (!Gaud_HasPrimedTalky(slot) || (gaud::TopMode() != 3 && !animation)) break;
            if (character && Character_HasTalkyBeginTag(character) && !Character_HasReachedTalkyBegin(character))
                break;
            state = kReadyToLaunch;
            break;
        case kReadyToLaunch:
            LaunchTalky(time);
            break;
        case kPlaying:
            // AbortTalky raises the flag and stops the sound but leaves the state; a playing
            // channel turns idle here, at the next unpaused update.
            if (abort) {
                state = kIdle;
                startTime = time;
            }
            break;
        default:
            break;
    }
}

int32_t TalkyManager::PrimeAndPlay(int32_t index, const char* anim, TCharacter* character, uint8_t, uint8_t wanted) {
    Gaud_Log("TalkyManager::PrimeAndPlay", "%d %u", index, wanted);
    const int32_t ch = GetNextFreeChannel(wanted);
    if (ch < 0) return -1;
    talky.abort = 0;
    talky.character = character;
    // A null name becomes an empty string, and a long one is cut to 31 characters.
    std::snprintf(talky.animName, sizeof talky.animName, "%s", anim ? anim : "");
    // Outside the front end the clip is streamed from the character's animation library; it arrives
    // through the stream callback.
    talky.animation = nullptr;
    if (gaud::TopMode() != 3 && character && character->animLibrary && SKALibMgr()) {
        talky.animRequested = 1;
        SKALibMgr()->StreamSingleAnimFromSac(talky.animName, static_cast<TSKALibrary*>(character->animLibrary),
                                             character->gender, nullptr, 0.0f, true, &TalkyStreamDone, &talky,
                                             character);
    }
    Diag_Printf("Failed to Prime Talky Audio Index %d (channel %d)", index, ch);
    return -1;
}

void TalkyManager::AbortTalky(int32_t ch) {
    Gaud_Log("TalkyManager::AbortTalky", "%d", ch);
    // The abort flag makes a second abort of the same line do nothing.
    if (ch != 0 || talky.state == TalkyChannel::kIdle || talky.abort) return;
    talky.abort = 1;
    // The blenders and the stream slot are touched only for a line that is playing.
    if (talky.state == TalkyChannel::kPlaying) {
        if (talky.character) Character_ResetBlenders(talky.character);
        gaud::StopSlot(2);
    }
    // A clip still on its way is not wanted any more.
    if (!talky.animation && talky.animRequested && SKALibMgr()) SKALibMgr()->AbortAnimAsyncStreaming();
}

bool TalkyManager::IsIdle(int32_t ch) const {
    return ch == 0 && talky.state == TalkyChannel::kIdle;
}

int32_t TalkyManager::GetNextFreeChannel(uint8_t wanted) const {
    // A nonzero wanted takes channel 0 even when it is busy; otherwise it must be idle.
    if (wanted) return 0;
    return IsIdle(0) ? 0 : -1;
}

void TalkyManager::Update(float dt) {
    // The clock stands still during a pause, so startTime is in unpaused time.
    if (gg.pauseWord != 0) return;
    clock += dt;
    talky.Update(clock);
}

const char* TalkyManager::GetVoiceStyleName(int32_t index) {
    // An index outside 0 to 4 and a null table entry both give an empty string, so the result is
    // never null.
    if (index < 0 || index > 4) return "";
    return sVoiceStyleNames[index] ? sVoiceStyleNames[index] : "";
}

void AnimStreamCallback(int32_t reason, TSkeletonAnimation* animation, TalkyChannel* channel) {
    if (!channel) return;
    if (reason == 0) {
        channel->animation = animation;
    } else if (reason == 1 && channel->state != TalkyChannel::kIdle && !channel->abort) {
        channel->abort = 1;
        if (channel->state == TalkyChannel::kPlaying && channel->character) Character_ResetBlenders(channel->character);
        gaud::StopSlot(2);
        // Clear forgets the character and lowers the abort flag again, so it must come after the
        // blender reset.
        channel->Clear();
        channel->state = TalkyChannel::kIdle;
    }
}

// Like the other wrappers that use the singleton, this does nothing while no manager exists.
void TalkyManager_Update(float frameTime) {
    if (TalkyManager* t = TalkyManager::ms_Singleton) t->Update(frameTime);
}
// Drops the channel's data without stopping the stream or resetting blenders, unlike AbortTalky.
void TalkyManager_ResetIdle() {
    if (TalkyManager* t = TalkyManager::ms_Singleton) {
        t->talky.Clear();
        t->talky.state = TalkyChannel::kIdle;
    }
}
// This marker is separate from the channel's state, which stays as it is.
void TalkyManager_MarkChannelUnused() {
    if (TalkyManager* t = TalkyManager::ms_Singleton) t->channel = -1;
}
void TalkyManager_RegisterStreamClients() { TalkyManager::RegisterStreamClients(); }
void TalkyManager_UnregisterStreamClients() { TalkyManager::UnregisterStreamClients(); }
void TalkyManager_AbortTalky() {
    if (TalkyManager* t = TalkyManager::ms_Singleton) t->AbortTalky(0);
}
