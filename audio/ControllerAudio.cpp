/*
 * Plays short club sounds through the controllers' own speakers and keeps those speakers fed. A
 * shot picks a loaded sample by club, power and direction error; PlaySample sets up an AX voice
 * for it and leaves an entry in Voices. The AX frame callback starts that voice, watches it and
 * frees it, while a periodic alarm fetches the mixed remote samples, encodes them and sends them
 * out. The two sides meet in gControllers: PlaySample sets the active mark that opens the feed,
 * and the frame callback clears it once no voice is left. Init_ControllerAudio has to run first.
 */
#include "audio/ControllerAudio.h"

#include <cstdio>
#include <cstring>

#include "core/GolfAllocator.h"
#include "game/GamePlayer.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/dvd/DVD.h"
#include "platform/os/OS.h"
#include "platform/vi/VI.h"
#include "platform/wpad/WPAD.h"

// Only the header has a declared size; the ADPCM data follows it in the same allocation and is
// reached as bytes + 96.
struct ControllerAudioSample {
    uint8_t bytes[96];  // the file as loaded: the header, then the data
};

namespace {

constexpr int kSamples = 18;
constexpr int kVoices = 96;
// 40 samples per alarm period of 6,666,667 ns come to about 6,000 samples a second for each
// speaker.
constexpr int kSpeakerSamples = 40;
constexpr OSTime kSpeakerPeriod = OSNanosecondsToTicks(6666667);

// The order matters: ControllerClubSoundIndex returns positions in this table, with the good sound
// of each pair at an even index and its bad one right after it.
const char SampleFiles[kSamples][256] = {
    "data/ctlAud/putt_good.dsp",
    "data/ctlAud/putt_bad.dsp",
    "data/ctlAud/driver_soft1_good.dsp",
    "data/ctlAud/driver_soft1_bad.dsp",
    "data/ctlAud/driver_med_good.dsp",
    "data/ctlAud/driver_med_bad.dsp",
    "data/ctlAud/driver_hard_good.dsp",
    "data/ctlAud/driver_hard_bad.dsp",
    "data/ctlAud/driver_3wood_soft_good.dsp",
    "data/ctlAud/driver_3wood_soft_bad.dsp",
    "data/ctlAud/driver_3wood_hard_good.dsp",
    "data/ctlAud/driver_3wood_hard_bad.dsp",
    "data/ctlAud/driver_wood_soft_good.dsp",
    "data/ctlAud/driver_wood_soft_bad.dsp",
    "data/ctlAud/driver_wood_hard_good.dsp",
    "data/ctlAud/driver_wood_hard_bad.dsp",
    "data/ctlAud/iron_tee_hard_good.dsp",
    "data/ctlAud/iron_tee_hard_bad.dsp",
};

ControllerAudioSample* Samples[kSamples];

// Entries are found by the AX voice's own index, so a voice has one fixed place here and
// VoiceCallback can clear it without a search.
struct VoiceEntry {
    AXVoice* voice;
    uint8_t state;  // 0 free, 1 to start, 2 started, 3 playing, 4 to stop
};
VoiceEntry Voices[kVoices];

// While active is 0, UpdateSpeaker still reads the controller's samples but sends none. The
// encoder carries its state from packet to packet, and firstPacket makes the next packet start
// that state afresh.
struct ControllerState {
    uint8_t active;
    WENCInfo encoder;
    uint8_t firstPacket;
    uint32_t spare;
};
ControllerState gControllers[4];

uint8_t* gSilence = nullptr;
int16_t gSpeakerBuffer[4][kSpeakerSamples];
OSAlarm gAlarm;
bool gAlarmRunning = false;
bool gStarted = false;

void Report(const char* text) {
    Diag_Verbose("%s", text);
}

void* Alloc32(uint32_t size) {
    const QV::TagValuePair align(QV::kTagAlignment, 32);
    return gGolfAllocator.Alloc(size, align);
}

void SpeakerCallback(int32_t chan, int32_t result);
// Second step of switching a speaker on: PLAY is sent only after ON has succeeded, and its
// completion runs SpeakerCallback.
void SpeakerOnCallback(int32_t chan, int32_t result) {
    if (result == WPAD_ERR_NONE) WPADControlSpeaker(chan, WPAD_SPEAKER_PLAY, &SpeakerCallback);
}
// Last step of the chain: the encoder state is wiped and firstPacket set, so the stream to the
// newly readied speaker does not continue from an older one.
void SpeakerCallback(int32_t chan, int32_t) {
    if (chan < 0 || chan >= 4) return;
    gControllers[chan].firstPacket = 1;
    std::memset(&gControllers[chan].encoder, 0, sizeof gControllers[chan].encoder);
    Diag_Verbose("Chan[%d] is ready", chan);
}
void ExtensionCallback(int32_t chan, int32_t type) {
    Diag_Verbose("ControllerAudio: controller %d extension %d", chan, type);
}
// Runs for both connection and loss. Either way active drops to 0, so nothing is fed to the
// controller until a later PlaySample; a new connection also starts the ON, PLAY, encoder reset
// chain.
void ConnectCallback(int32_t chan, int32_t reason) {
    if (chan < 0 || chan >= 4) return;
    Diag_Verbose("ConnectCallback(%d) : %s", chan, reason == WPAD_ERR_NONE ? "connect" : "disconnect");
    gControllers[chan].active = 0;
    if (reason == WPAD_ERR_NONE) {
        WPADControlSpeaker(chan, WPAD_SPEAKER_ON, &SpeakerOnCallback);
        WPADSetExtensionCallback(chan, &ExtensionCallback);
    }
}

// AX calls this when it takes the voice back for another user. The entry must be dropped then, or
// AudioFrameCallback would go on to stop and free a voice that is no longer ours.
void VoiceCallback(AXVoice* voice) {
    if (voice && voice->index < kVoices) Voices[voice->index] = VoiceEntry{nullptr, 0};
}

void AlarmHandler(OSAlarm*, OSContext*) {
    UpdateSpeaker();
}

void SpeakersOff() {
    for (int c = 0; c < 4; ++c) WPADControlSpeaker(c, WPAD_SPEAKER_OFF, nullptr);
}

// OSCreateAlarm initialises the alarm structure again, so an alarm still running has to be
// cancelled first, as ControllerAudio_UnPause does.
void StartAlarm() {
    OSCreateAlarm(&gAlarm);
    OSSetPeriodicAlarm(&gAlarm, OSGetTime(), kSpeakerPeriod, &AlarmHandler);
    gAlarmRunning = true;
}

bool SpeakerEnabled(int32_t c) {
    return WPADCanSendStreamData(c) != 0;
}

}  // namespace

bool ControllerAudio_ShotOfPlayer(int32_t player, ControllerAudioShot* out) {
    *out = ControllerAudioShot{};
    const GamePlayer* gp = player >= 0 && player < 4 ? GetGamePlayer(player) : nullptr;
    if (!gp) return false;
    out->hasRecord = true;
    out->state = gp->swing.subState;
    out->club = gp->shot.club;
    out->power = gp->shot.strength;
    out->directionError = gp->swing.controllerError;
    out->controller = gp->shot.controller;
    return true;
}

// The header is read as big-endian. Loop and end addresses count nibbles from the start of the
// data, so they are compared with twice the byte count.
bool ControllerAudio_CheckDsp(const uint8_t* f, uint32_t size, const char* what) {
    if (!f || size < 96) {
        Diag_Printf("controller audio: %s is shorter than its 96-byte header; not loaded", what);
        return false;
    }
    const uint32_t samples = LoadBig<uint32_t>(f), format = LoadBig<uint16_t>(f + 14);
    const uint32_t loopStart = LoadBig<uint32_t>(f + 16), end = LoadBig<uint32_t>(f + 20);
    const uint64_t nibbles = uint64_t{size - 96} * 2;
    // A DSP ADPCM frame holds 14 samples in 16 nibbles, and a part frame counts as whole: 28
    // samples need 32 nibbles, 29 need (29 + 13) / 14 = 3 frames, or 48. The sum is 64-bit so that
    // a huge sample count cannot wrap and pass.
    const uint64_t needed = (uint64_t{samples} + 13) / 14 * 16;
    if (format != 0) {
        Diag_Printf("controller audio: %s has format %u (only DSP ADPCM plays); not loaded", what, format);
        return false;
    }
    if (samples == 0 || needed > nibbles || loopStart >= nibbles || end >= nibbles) {
        Diag_Printf(
            "controller audio: %s: %u samples, loop %u, end %u lie past its %u bytes of data; not loaded",
            what, samples, loopStart, end, size - 96);
        return false;
    }
    return true;
}

// The caller owns the returned buffer and gives it back to gGolfAllocator. An empty file rounds to
// size 0 and yields null like the other failures.
void* LoadFileIntoRam(const char* path) {
    DVDFileInfo info;
    if (!DVDOpen(path, &info)) return nullptr;
    // Disc reads need a length in multiples of 32 bytes and a 32-byte aligned buffer: a file of
    // 100 bytes is read as 128.
    const uint32_t size = (info.length + 31) & ~31u;
    void* buffer = size ? Alloc32(size) : nullptr;
    if (!buffer) {
        DVDClose(&info);
        return nullptr;
    }
    std::memset(buffer, 0, size);
    const int32_t got = DVDReadPrio(&info, buffer, static_cast<int32_t>(size), 0, 2);
    DVDClose(&info);
    // The result is compared with the true length, not the rounded one; a negative error code
    // fails here too.
    if (got < static_cast<int32_t>(info.length)) {
        gGolfAllocator.Free(buffer, 0);
        return nullptr;
    }
    if (!ControllerAudio_CheckDsp(static_cast<uint8_t*>(buffer), info.length, path)) {
        gGolfAllocator.Free(buffer, 0);
        return nullptr;
    }
    return buffer;
}

// A sample that fails to load leaves a null slot and does not stop the start-up; PlaySample
// refuses that slot later.
void Init_ControllerAudio() {
    gSilence = static_cast<uint8_t*>(Alloc32(256));
    if (gSilence) std::memset(gSilence, 0, 256);
    for (int i = 0; i < kSamples; ++i) {
        Samples[i] = static_cast<ControllerAudioSample*>(LoadFileIntoRam(SampleFiles[i]));
        if (!Samples[i]) Diag_Verbose("WARNING! Sample %d not loaded", i);
    }
    AXRegisterCallback(&AudioFrameCallback);
    // WPAD starts in the background, so this blocks, one retrace at a time, until it reports
    // ready; the connect callbacks are set only after that.
    WPADInit();
    while (WPADGetStatus() != WPAD_STATUS_READY) VIWaitForRetrace();
    for (int c = 0; c < 4; ++c) WPADSetConnectCallback(c, &ConnectCallback);
    StartAlarm();
    gStarted = true;
}

int32_t ControllerClubSoundIndex(int32_t club, float power, float directionError) {
    const bool good = directionError >= -0.05f && directionError <= 0.05f;
    int32_t pair;
    if (club < 0 || club > 25) return -1;
    if (club <= 5)
        pair = power >= 0.95f ? 6 : power > 0.5f ? 4 : 2;
    else if (club == 6)
        pair = power >= 0.85f ? 10 : 8;
    else if (club <= 8)
        pair = power >= 0.85f ? 14 : 12;
    else if (club <= 24)
        return power >= 0.85f ? (good ? 16 : 17) : 17;
    else
        pair = 0;
    return good ? pair : pair + 1;
}

void PlayControllerClubSound(int32_t player) {
    ControllerAudioShot shot;
    if (!ControllerAudio_ShotOfPlayer(player, &shot) || !shot.hasRecord || shot.state > 7) return;
    const int32_t index = ControllerClubSoundIndex(shot.club, shot.power, shot.directionError);
    if (index < 0) return;
    // The address of the slot is passed, not the sample, so an unloaded file is caught by
    // PlaySample's null test.
    PlaySample(shot.controller, &Samples[index]);
    Diag_Verbose("Controller Audio file: %s ", SampleFiles[index]);
}

// Sets up everything about the voice but does not start it; the entry left in state 1 makes
// AudioFrameCallback do that on its next pass.
bool PlaySample(int32_t controller, ControllerAudioSample** sample) {
    if (controller < 0 || controller > 3) return false;
    if (!SpeakerEnabled(controller)) {
        Report("PlaySample: the controller's speaker is not enabled");
        return false;
    }
    if (!sample || !*sample) {
        Report("PlaySample: the sample is not loaded");
        return false;
    }
    AXVoice* voice = AXAcquireVoice(15, &VoiceCallback, 0);
    if (!voice) {
        Report("WARNING! Voice Acquisition failed!");
        return false;
    }
    const uint8_t* h = (*sample)->bytes;
    // AX addresses ADPCM data in nibbles of physical memory, hence the doubling: data at physical
    // 0x1000 has base 0x2000. The header's addresses are already nibble offsets and are added as
    // they are.
    const uint32_t base = OSCachedToPhysical(h + 96) * 2;
    const bool looped = LoadBig<uint16_t>(h + 12) != 0;
    AXVoiceAddr addr{};
    addr.format = AX_FORMAT_ADPCM;
    // The loop flag is set even for an unlooped sample, because the jump to silence is itself a
    // loop. The 2 added to the silence address steps over the two header nibbles of its first
    // frame.
    addr.loopFlag = 1;
    addr.currentAddress = base + LoadBig<uint32_t>(h + 24);
    addr.endAddress = base + LoadBig<uint32_t>(h + 20);
    // An unlooped sample loops into the silence buffer when it ends.
    addr.loopAddress = looped ? base + LoadBig<uint32_t>(h + 16) : OSCachedToPhysical(gSilence) * 2 + 2;
    AXVoiceAdpcm dec{};
    for (int i = 0; i < 16; ++i) dec.coef[i] = LoadBig<int16_t>(h + 28 + 2 * i);
    dec.gain = LoadBig<uint16_t>(h + 60);
    dec.predScale = LoadBig<uint16_t>(h + 62);
    dec.yn1 = LoadBig<int16_t>(h + 64);
    dec.yn2 = LoadBig<int16_t>(h + 66);
    AXVoiceAdpcmLoop loop{};
    if (looped) {
        loop.loopPredScale = LoadBig<uint16_t>(h + 68);
        loop.loopYn1 = LoadBig<int16_t>(h + 70);
        loop.loopYn2 = LoadBig<int16_t>(h + 72);
    }
    AXSetVoiceType(voice, AX_VOICE_TYPE_NORMAL);
    AXSetVoiceAddr(voice, &addr);
    AXSetVoiceAdpcm(voice, &dec);
    AXSetVoiceAdpcmLoop(voice, &loop);
    // Clearing the ordinary mix keeps the sound out of the console's main output. Interrupts are
    // off so that the AX frame interrupt does not see it half cleared.
    const BOOL irq = OSDisableInterrupts();
    std::memset(&voice->mix, 0, sizeof voice->mix);
    OSRestoreInterrupts(irq);
    AXVoiceVe ve{32767, 0};
    AXSetVoiceVe(voice, &ve);
    AXSetVoiceRmtOn(voice, 1);
    AXVoiceRmtMix rmt{};
    // Each controller has two neighbouring levels: controller 2 sets entries 4 and 5. The others
    // stay 0, so the other speakers get nothing of this voice.
    rmt.level[2 * controller] = 0x8000;
    rmt.level[2 * controller + 1] = 0x8000;
    AXSetVoiceRmtMix(voice, &rmt);
    AXSetVoiceSrcType(voice, AX_SRC_LINEAR);
    AXVoiceSrc src{};
    // The rate ratio is 16.16 fixed point against 32,000 Hz: a 16,000 Hz sample gives 32768, so
    // ratioHi is 0 and ratioLo 0x8000. The product is 64-bit because rates from 65,536 up would
    // overflow 32 bits.
    const uint32_t ratio = static_cast<uint32_t>(uint64_t{LoadBig<uint32_t>(h + 8)} * 65536u / 32000u);
    src.ratioHi = static_cast<uint16_t>(ratio >> 16);
    src.ratioLo = static_cast<uint16_t>(ratio);
    AXSetVoiceSrc(voice, &src);
    gControllers[controller].active = 1;
    if (voice->index < kVoices) Voices[voice->index] = VoiceEntry{voice, 1};
    return true;
}

// Moves each voice one state per pass: the first pass sets it running, the second only waits, and
// from the third on its end is looked for. The wait gives AX time to run the voice before it is
// judged.
void AudioFrameCallback() {
    bool any = false;
    for (VoiceEntry& e : Voices) {
        if (!e.voice) continue;
        bool finished = false;
        switch (e.state) {
            case 1:
                AXSetVoiceState(e.voice, AX_VOICE_RUN);
                e.state = 2;
                break;
            case 2:
                e.state = 3;
                break;
            case 3:
                finished = e.voice->state == AX_VOICE_STOP || e.voice->done;
                break;
            case 4:
                finished = true;
                break;
            default:
                break;
        }
        if (finished) {
            AXSetVoiceState(e.voice, AX_VOICE_STOP);
            AXFreeVoice(e.voice);
            e = VoiceEntry{nullptr, 0};
        } else {
            any = true;
        }
    }
    // The feed is closed for all four controllers together, so one whose own sound has ended is
    // still fed while another's plays.
    if (!any)
        for (ControllerState& c : gControllers) c.active = 0;
}

// Reads every controller's samples, even those not active, because the read position moves on for
// all four at once at the end.
void UpdateSpeaker() {
    int32_t last = 0;
    bool anySamples = false;
    for (int c = 0; c < 4; ++c) {
        const int32_t n = AXRmtGetSamples(c, gSpeakerBuffer[c], kSpeakerSamples);
        // The mixer fills the speakers' rings a frame at a time, so the first updates find them empty;
        // that is the normal start, not news for the log.
        if (n <= 0) continue;
        anySamples = true;
        last = n;
        if (!gControllers[c].active || !SpeakerEnabled(c)) continue;
        // With interrupts off, nothing can come between asking whether the controller can take
        // data and sending it. If it is busy, this packet is lost rather than kept for the next
        // pass.
        const BOOL irq = OSDisableInterrupts();
        if (WPADCanSendStreamData(c)) {
            uint8_t bytes[(kSpeakerSamples + 1) / 2];
            WENCGetEncodeData(&gControllers[c].encoder,
                              gControllers[c].firstPacket ? WENC_FLAG_FIRST : WENC_FLAG_CONT,
                              gSpeakerBuffer[c], n, bytes);
            gControllers[c].firstPacket = 0;
            // Two samples go into a byte, rounded up: 40 samples make 20 bytes, and 39 would too.
            WPADSendStreamData(c, bytes, static_cast<uint16_t>((n + 1) / 2));
        } else {
            Report("UpdateSpeaker - Cannot play sound on controller this cycle, device still busy.");
        }
        OSRestoreInterrupts(irq);
    }
    if (anySamples) AXRmtAdvancePtr(last);
}

// May be called repeatedly: the alarm is cancelled only if it runs, though the speaker-off
// commands go out each time.
void killSpeakerAlarm() {
    SpeakersOff();
    if (gAlarmRunning) OSCancelAlarm(&gAlarm);
    gAlarmRunning = false;
}

void ControllerAudio_Pause() {
    killSpeakerAlarm();
}

void ControllerAudio_UnPause() {
    killSpeakerAlarm();
    AXRegisterCallback(&AudioFrameCallback);
    for (int c = 0; c < 4; ++c) {
        WPADControlSpeaker(c, WPAD_SPEAKER_OFF, nullptr);
        WPADControlSpeaker(c, WPAD_SPEAKER_PLAY, nullptr);
        // Completion of ON leads through SpeakerOnCallback to SpeakerCallback, so the encoder
        // starts afresh after a pause.
        WPADControlSpeaker(c, WPAD_SPEAKER_ON, &SpeakerOnCallback);
        WPADSetConnectCallback(c, &ConnectCallback);
    }
    StartAlarm();
}

// The alarm and the frame callback go before the memory is released. Pointers are nulled, so a
// second call frees nothing and PlaySample finds no sample.
void ControllerAudio_CloseOnce() {
    killSpeakerAlarm();
    if (gStarted) AXRegisterCallback(nullptr);
    gStarted = false;
    if (gSilence) gGolfAllocator.Free(gSilence, 0);
    gSilence = nullptr;
    for (ControllerAudioSample*& s : Samples) {
        if (s) gGolfAllocator.Free(s, 0);
        s = nullptr;
    }
}

ControllerAudioSample* ControllerAudio_Sample(int32_t index) {
    return index >= 0 && index < kSamples ? Samples[index] : nullptr;
}

bool ControllerAudio_AlarmRunning() {
    return gAlarmRunning;
}
