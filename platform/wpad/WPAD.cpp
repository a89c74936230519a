// The controller library's device side: channel states, sample production at each field boundary,
// callbacks, motor and speaker.
#include "platform/wpad/WPAD.h"

#include <cstring>
#include <utility>
#include <vector>

#include "platform/host/Clock.h"
#include "platform/host/InputSource.h"
#include "platform/host/SpeakerMix.h"
#include "platform/wenc/WENC.h"
#include "platform/wpad/WPADInternal.h"

namespace {

// Time-base ticks between two samples: the controllers report 200 times a second.
constexpr OSTime kSamplePeriod = OS_TIMER_CLOCK / 200;

struct Channel {
    bool connected = false;
    uint8_t devType = WPAD_DEV_NONE;
    InputState last;  // the latest sample, repeated while the source gives none
    KPADStatus ring[KPAD_MAX_SAMPLES] = {};
    uint32_t head = 0;    // slot of the next sample
    uint32_t unread = 0;  // samples not yet read, the newest at head - 1
    KPADStatus prev = {};
    bool havePrev = false;
    bool motor = false;
    int32_t speaker = WPAD_SPEAKER_OFF;
    bool speakerOn = false;
    bool speakerPlaying = false;
    uint32_t speakerBytes = 0;
    std::vector<uint8_t> speakerData;  // the last 64 KiB taken
    WENCInfo speakerDecoder = {};      // the decoder's state, continued across packets of one stream
    WPADConnectCallback connectCb = nullptr;
    WPADExtensionCallback extensionCb = nullptr;
};

struct PendingCallback {
    WPADCallback cb;
    int32_t chan;
    int32_t result;
};

struct Library {
    bool started = false;
    int hook = 0;
    uint32_t produced = 0;  // the last field whose samples were produced
    Channel ch[WPAD_MAX_CONTROLLERS];
    std::vector<PendingCallback> pending;  // speaker acknowledgements due at the next boundary
    WPADAlloc alloc = nullptr;
    WPADFree free = nullptr;
};

// Never destroyed: the retrace hook may still run while the program exits.
Library& gLib = *new Library;

// Holds the interrupt lock for a scope: the library's state is shared with the retrace hook.
class InterruptLock {
public:
    InterruptLock() : level_(OSDisableInterrupts()) {}
    ~InterruptLock() { OSRestoreInterrupts(level_); }
    InterruptLock(const InterruptLock&) = delete;
    InterruptLock& operator=(const InterruptLock&) = delete;

private:
    BOOL level_;
};

bool ValidChannel(int32_t chan) {
    return chan >= 0 && chan < WPAD_MAX_CONTROLLERS;
}

// Samples due in field `frame` at 200 a second: 4 per 50 Hz field, 3 or 4 per 60 Hz field.
int SamplesInField(uint32_t frame) {
    OSTime period = Clock_FieldPeriod();
    OSTime start = static_cast<OSTime>(frame) * period;
    return static_cast<int>((start + period) / kSamplePeriod - start / kSamplePeriod);
}

void ClearSamples(Channel& c) {
    c.head = 0;
    c.unread = 0;
    c.havePrev = false;
}

void Push(Channel& c, const InputState& s) {
    KPADStatus& slot = c.ring[c.head];
    KPAD_MakeStatus(s, c.devType, c.havePrev ? &c.prev : nullptr, slot);
    c.prev = slot;
    c.havePrev = true;
    c.head = (c.head + 1) % KPAD_MAX_SAMPLES;
    if (c.unread < KPAD_MAX_SAMPLES) ++c.unread;
}

void StopMotor(int chan) {
    Channel& c = gLib.ch[chan];
    if (!c.motor) return;
    c.motor = false;
    InputSource_Get()->SetMotor(chan, false);
}

// The speaker starts or stops playing: a new stream starts the decoder and the host's playback afresh.
void SetSpeakerPlaying(int chan, bool playing) {
    Channel& c = gLib.ch[chan];
    if (playing == c.speakerPlaying) return;
    c.speakerPlaying = playing;
    if (playing) {
        c.speakerDecoder = WENCInfo{};
        SpeakerMix_Start(chan);
    } else {
        SpeakerMix_Stop(chan);
    }
}

// Brings the channel's connection and attachment to what the source says, with the callbacks.
void ApplyConnection(int chan, const InputFrame& f) {
    Channel& c = gLib.ch[chan];
    if (f.connected && !c.connected) {
        c.connected = true;
        c.devType = f.devType;
        ClearSamples(c);
        if (c.connectCb) c.connectCb(chan, WPAD_ERR_NONE);
        if (c.devType != WPAD_DEV_REMOTE && c.extensionCb) c.extensionCb(chan, c.devType);
    } else if (!f.connected && c.connected) {
        StopMotor(chan);
        c.connected = false;
        c.devType = WPAD_DEV_NONE;
        c.speaker = WPAD_SPEAKER_OFF;
        c.speakerOn = false;
        SetSpeakerPlaying(chan, false);
        ClearSamples(c);
        if (c.connectCb) c.connectCb(chan, WPAD_ERR_NO_CONTROLLER);
    } else if (f.connected && c.devType != f.devType) {
        c.devType = f.devType;
        if (c.extensionCb) c.extensionCb(chan, c.devType);
    }
}

// One field of every channel. Before the library's start (`deliver` false) only the latest sample is
// followed, so that the first delivered field continues from the source's state.
void ProduceField(uint32_t frame, bool deliver) {
    InputSource* src = InputSource_Get();
    for (int chan = 0; chan < WPAD_MAX_CONTROLLERS; ++chan) {
        InputFrame f;
        src->ReadFrame(frame, chan, f);
        int n = f.sampleCount < 0                          ? 0
                : f.sampleCount > kInputMaxSamplesPerFrame ? kInputMaxSamplesPerFrame
                                                           : f.sampleCount;
        Channel& c = gLib.ch[chan];
        if (deliver) ApplyConnection(chan, f);
        bool push = deliver && c.connected;
        if (n > 0) {
            for (int i = 0; i < n; ++i) {
                c.last = f.samples[i];
                if (push) Push(c, c.last);
            }
        } else if (push) {
            for (int i = SamplesInField(frame); i > 0; --i) Push(c, c.last);
        }
    }
}

void OnRetrace(uint32_t retraceCount, void*) {
    InterruptLock lock;
    if (!gLib.started) return;
    std::vector<PendingCallback> due;
    due.swap(gLib.pending);
    for (const PendingCallback& p : due) p.cb(p.chan, p.result);
    while (gLib.produced != retraceCount) ProduceField(++gLib.produced, true);
}

}  // namespace

void WPAD_Start() {
    {
        InterruptLock lock;
        if (gLib.started) return;
        gLib.started = true;
        // Follow the source up to the current field; connections and samples begin with the next.
        gLib.produced = Clock_RetraceCount();
        for (uint32_t f = 0; f <= gLib.produced; ++f) ProduceField(f, false);
    }
    // Outside the lock: the clock runs its hooks with the interrupt lock held, and a boundary that
    // passes meanwhile is caught up by the hook's loop.
    int hook = Clock_AddRetraceHook(OnRetrace, nullptr);
    InterruptLock lock;
    gLib.hook = hook;
}

int32_t WPAD_TakeSamples(int32_t chan, KPADStatus* out, uint32_t length) {
    if (!ValidChannel(chan) || !out) return 0;
    InterruptLock lock;
    Channel& c = gLib.ch[chan];
    if (!c.connected) return 0;
    uint32_t n = c.unread < length ? c.unread : length;
    for (uint32_t i = 0; i < n; ++i) out[i] = c.ring[(c.head + KPAD_MAX_SAMPLES - 1 - i) % KPAD_MAX_SAMPLES];
    c.unread = 0;
    if (n > 0) InputSource_Get()->SamplesTaken(chan);
    return static_cast<int32_t>(n);
}

void WPADRegisterAllocator(WPADAlloc alloc, WPADFree free) {
    InterruptLock lock;
    gLib.alloc = alloc;
    gLib.free = free;
}

void WPADInit() {
    WPAD_Start();
}

int32_t WPADGetStatus() {
    InterruptLock lock;
    return gLib.started ? WPAD_STATUS_READY : WPAD_STATUS_OFF;
}

int32_t WPADProbe(int32_t chan, uint32_t* type) {
    if (!ValidChannel(chan)) {
        if (type) *type = WPAD_DEV_NONE;
        return WPAD_ERR_INVALID;
    }
    InterruptLock lock;
    const Channel& c = gLib.ch[chan];
    if (type) *type = c.connected ? c.devType : WPAD_DEV_NONE;
    return c.connected ? WPAD_ERR_NONE : WPAD_ERR_NO_CONTROLLER;
}

WPADConnectCallback WPADSetConnectCallback(int32_t chan, WPADConnectCallback cb) {
    if (!ValidChannel(chan)) return nullptr;
    InterruptLock lock;
    return std::exchange(gLib.ch[chan].connectCb, cb);
}

WPADExtensionCallback WPADSetExtensionCallback(int32_t chan, WPADExtensionCallback cb) {
    if (!ValidChannel(chan)) return nullptr;
    InterruptLock lock;
    return std::exchange(gLib.ch[chan].extensionCb, cb);
}

void WPADControlMotor(int32_t chan, uint32_t command) {
    if (!ValidChannel(chan)) return;
    InterruptLock lock;
    Channel& c = gLib.ch[chan];
    if (!c.connected) return;
    bool on = command == WPAD_MOTOR_RUMBLE;
    if (c.motor == on) return;
    c.motor = on;
    InputSource_Get()->SetMotor(chan, on);
}

int32_t WPADControlSpeaker(int32_t chan, int32_t command, WPADCallback cb) {
    if (!ValidChannel(chan)) return WPAD_ERR_INVALID;
    InterruptLock lock;
    Channel& c = gLib.ch[chan];
    if (!c.connected) return WPAD_ERR_NO_CONTROLLER;
    switch (command) {
        case WPAD_SPEAKER_OFF:
            c.speakerOn = false;
            SetSpeakerPlaying(chan, false);
            break;
        case WPAD_SPEAKER_ON:
            c.speakerOn = true;
            break;
        case WPAD_SPEAKER_PLAY:
            SetSpeakerPlaying(chan, c.speakerOn);
            break;
        case WPAD_SPEAKER_MUTE:
        case WPAD_SPEAKER_UNMUTE:
            break;
        default:
            return WPAD_ERR_INVALID;
    }
    c.speaker = command;
    if (cb) gLib.pending.push_back({cb, chan, WPAD_ERR_NONE});
    return WPAD_ERR_NONE;
}

BOOL WPADCanSendStreamData(int32_t chan) {
    if (!ValidChannel(chan)) return 0;
    InterruptLock lock;
    const Channel& c = gLib.ch[chan];
    return c.connected && c.speakerPlaying;
}

int32_t WPADSendStreamData(int32_t chan, const void* data, uint16_t length) {
    if (!ValidChannel(chan) || !data) return WPAD_ERR_INVALID;
    InterruptLock lock;
    Channel& c = gLib.ch[chan];
    if (!c.connected) return WPAD_ERR_NO_CONTROLLER;
    if (!c.speakerPlaying) return WPAD_ERR_BUSY;
    c.speakerBytes += length;
    const uint8_t* b = static_cast<const uint8_t*>(data);
    c.speakerData.insert(c.speakerData.end(), b, b + length);
    if (c.speakerData.size() > 65536) c.speakerData.erase(c.speakerData.begin(), c.speakerData.end() - 65536);
    // Two samples a byte; the host plays them through its own sound output.
    int16_t pcm[2 * 64];
    for (uint16_t at = 0; at < length; at += 64) {
        const int32_t n = length - at < 64 ? length - at : 64;
        WENCHostDecode(&c.speakerDecoder, b + at, 2 * n, pcm);
        SpeakerMix_Write(chan, pcm, 2 * n);
    }
    return WPAD_ERR_NONE;
}

void WPADHostReset() {
    int hook;
    {
        InterruptLock lock;
        hook = gLib.hook;
        gLib.hook = 0;
        gLib.started = false;
    }
    if (hook) Clock_RemoveRetraceHook(hook);
    SpeakerMix_Reset();
    InterruptLock lock;
    gLib = Library{};
    KPAD_Reset();
}

bool WPADHostMotorOn(int32_t chan) {
    if (!ValidChannel(chan)) return false;
    InterruptLock lock;
    return gLib.ch[chan].motor;
}

int32_t WPADHostSpeakerState(int32_t chan) {
    if (!ValidChannel(chan)) return WPAD_SPEAKER_OFF;
    InterruptLock lock;
    return gLib.ch[chan].speaker;
}

uint32_t WPADHostSpeakerBytes(int32_t chan) {
    if (!ValidChannel(chan)) return 0;
    InterruptLock lock;
    return gLib.ch[chan].speakerBytes;
}

uint32_t WPADHostSpeakerData(int32_t chan, uint8_t* out, uint32_t max) {
    if (!ValidChannel(chan) || !out) return 0;
    InterruptLock lock;
    const std::vector<uint8_t>& d = gLib.ch[chan].speakerData;
    const uint32_t n = d.size() < max ? static_cast<uint32_t>(d.size()) : max;
    std::memcpy(out, d.data(), n);
    return n;
}
