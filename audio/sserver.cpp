// The sound library's system layer: options, start and shut-down, the critical section and the service
// timing.
#include "audio/sserver.h"

#include <cstring>

#include "audio/sgp.h"
#include "audio/snddrv.h"
#include "audio/svoice.h"
#include "core/threads.h"
#include "platform/base/Diag.h"

// Keeps the sound library's global state and runs its life from settings to shut-down. Callers
// edit a copy of the settings and push it back with SNDSYS_setopts; SNDSYSI_init then builds the
// heap, the voice table and the bank table from sndgs.applied. While the library runs,
// SNDSYSI_timerservice turns timer calls into 100 Hz ticks that move fades, envelopes and
// modulation, and SNDSYS_service calls the registered clients. The Snd facade gathers values for
// that path, so the mixer heap and the voice counts have to be set before System::Init.
SNDGS sndgs{};

namespace Snd {

float gMasterVol = 1.0f;
int32_t gMaxFxBuses = 1;
void* pheap = nullptr;
int32_t heapsize = 0;
OutputMode outputmode = kOutputSurround;
float gSpeakerPositions[6] = {};
int32_t gFoldDownTarget = 0;
uint8_t gTotalOutputChannels = 0;
// SNDSYS_entercritical and SNDSYS_leavecritical go through this pair. A replacement lock has to
// nest, because functions that hold it call others that enter again (SNDSTRM_destroy calls
// SNDSTRM_purge).
void (*gMutexLockFn)() = &DefaultMutexLockFn;
void (*gMutexUnlockFn)() = &DefaultMutexUnlockFn;
VariableTimerClient* gVariableTimerList = nullptr;
int32_t gVariableTimerTick = 0;
float gVariableTimerPeriod = 20.0f;
bool System::bLockcallstoqueuefile = false;

SNDDORN::SNDDORN() {
    words[0] = words[1] = 0;
    words[8] = words[9] = 0;
}
namespace {
SNDDORN gDornState;
bool gTaskRegistered = false;
// Pending per-device requests of the facade, cleared at each start.
bool gPendingVoices = false, gPendingRate = false, gPendingMode = false;
// Starts unequal to gVariableTimerTick's 0, so the first service call already runs the client
// list.
int32_t gLastVariableTick = -1;
}  // namespace

void DefaultMutexLockFn() {
    SNDI_mutexlock();
}
void DefaultMutexUnlockFn() {
    SNDI_mutexunlock();
}

// A mode other than these three leaves the speaker count as it was.
void SNDPLATFORM_ModeSetUp(SNDSYSOPTS* opts, OutputMode mode) {
    if (mode == kOutputMono)
        opts->set.speakers = 1;
    else if (mode == kOutputStereo)
        opts->set.speakers = 2;
    else if (mode == kOutputSurround)
        opts->set.speakers = 4;
}

void SNDQUIB6_abortmsg(const char*) {}

void SNDQUIB6_systemtask(void*, int) {
    SNDSYS_service();
}

// Several codes share a result (-9 and -6 both give -2), so the mapping cannot be reversed.
// Whatever is not listed, positive values included, becomes -6, so test for failure before calling
// this.
int32_t SndErrToResult(int32_t code) {
    switch (code) {
        case 0:
            return 0;
        case -19:
            return -1;
        case -18:
            return -7;
        case -15:
            return -8;
        case -14:
            return -4;
        case -10:
            return -9;
        case -9:
            return -2;
        case -8:
            return -10;
        case -7:
            return -11;
        case -6:
            return -2;
        default:
            return -6;
    }
}

namespace Util {
// A client that is not linked has no prev and is not the list head, so the list stays untouched;
// the stream faders rely on this and call it before every relink.
void RemoveVariableTimerClient(VariableTimerClient* client) {
    if (!client) return;
    if (client->prev)
        client->prev->next = client->next;
    else if (gVariableTimerList == client)
        gVariableTimerList = client->next;
    if (client->next) client->next->prev = client->prev;
    // Clearing the links makes a second removal do nothing. The callback and its data go too, so
    // whoever links the client again must set them again.
    client->next = client->prev = nullptr;
    client->callback = nullptr;
    client->userData = nullptr;
}
}  // namespace Util

int32_t System::Init(int32_t) {
    SNDSYSOPTS opts;
    const int32_t r = SNDSYS_getopts(&opts);
    if (r < 0) return SndErrToResult(r);
    gPendingVoices = gPendingRate = gPendingMode = false;
    // Replaces the speaker count in the settings on each start: with outputmode at surround, an
    // earlier count of 2 becomes 4.
    SNDPLATFORM_ModeSetUp(&opts, outputmode);
    SNDSYS_setopts(&opts);
    SNDSYSI_init(pheap, heapsize);
    return 0;
}

int32_t System::SetVoices(Device device, int32_t count) {
    if (device != kDeviceMixer && device != kDeviceDsp) return SNDERR_NODEVICE;
    if (sndgs.initialised == 1) return 0;  // the running system keeps its voices
    SNDSYSOPTS opts;
    SNDSYS_getopts(&opts);
    // The settings hold the count in a byte, so it is clamped rather than cut: 300 gives 255,
    // where a plain cast would give 44.
    const uint8_t n = static_cast<uint8_t>(count < 0 ? 0 : count > 255 ? 255 : count);
    if (device == kDeviceMixer)
        opts.set.mixerVoices = n;
    else
        opts.set.dspVoices = n;
    gPendingVoices = true;
    SNDSYS_setopts(&opts);
    return 0;
}

bool System::IsInited() {
    return sndgs.initialised == 1;
}

// Also forgets the mixer heap. SNDSYSI_init refuses a null block, so SetHeap has to be called
// again before the next start.
int32_t System::Restore() {
    SNDSYS_restore();
    pheap = nullptr;
    heapsize = 0;
    return 0;
}

bool System::IsLockedAroundCallsToSTREAM_Queuefile() {
    return bLockcallstoqueuefile;
}

int32_t System::VectorToQuib6() {
    // Written straight into the current options. A SNDSYSOPTS copy taken before this call still
    // holds the old hook, and SNDSYS_setopts with that copy would put it back.
    sndgs.opts.hooks[2] = reinterpret_cast<void*>(&SNDQUIB6_abortmsg);
    // Keeps a second call from adding the service task again, which would run every service client
    // twice as often.
    if (!gTaskRegistered) {
        gTaskRegistered = true;
        SYNCTASK_add(&SNDQUIB6_systemtask, 1, 0, nullptr);
    }
    SYSTEM_addexit(&SNDQUIB_exithandler);
    return 0;
}

// The mixer's block is only remembered here and first used by System::Init. The other device's
// block travels in the settings as a physical address, with 0 for none.
int32_t Memory::SetHeap(Device device, void* address, int32_t size) {
    if (device == kDeviceMixer) {
        pheap = address;
        heapsize = size;
        return 0;
    }
    if (device == kDeviceDsp) {
        SNDSYSOPTS opts;
        SNDSYS_getopts(&opts);
        opts.set.nineWords[3] = address ? OSCachedToPhysical(address) : 0;
        opts.set.nineWords[4] = static_cast<uint32_t>(size);
        SNDSYS_setopts(&opts);
        return 0;
    }
    return SNDERR_NODEVICE;
}

}  // namespace Snd

void SNDQUIB_exithandler() {
    Snd::System::Restore();
}

using namespace Snd;

// ---- Options
// -----------------------------------------------------------------------------------------------

int32_t SNDSYS_getopts(SNDSYSOPTS* opts) {
    // The defaults are written on the first call only; later calls return the settings as they
    // stand, with the capability result kept from that first call. Passing null just makes sure
    // that the defaults exist.
    if (!sndgs.optsTaken) {
        sndgs.optsTaken = true;
        sndgs.opts.set = SNDSYSSET{};
        sndgs.opts.set.bankSlots = 16;
        sndgs.opts.set.twoBytes[1] = 90;
        sndgs.opts.set.voiceStealing = 1;
        sndgs.opts.set.sixthByte = 0;
        sndgs.opts.set.timerPeriod = -1.0f;
        sndgs.applied = sndgs.opts.set;
        sndgs.capsResult = SNDPLATFORM_outputcaps(&sndgs.opts);
    }
    if (opts) *opts = sndgs.opts;
    return sndgs.capsResult;
}

int32_t SNDSYS_setopts(SNDSYSOPTS* opts) {
    // The defaults have to be in place first. Otherwise the next SNDSYS_getopts would take itself
    // for the first call and overwrite what is stored here.
    if (!sndgs.optsTaken) SNDSYS_getopts(nullptr);
    sndgs.opts.set = opts->set;
    std::memcpy(sndgs.opts.hooks, opts->hooks, sizeof opts->hooks);
    SNDPLATFORM_outputset(&sndgs.opts);
    // Copied after the platform call, so that any adjustment it makes to the settings reaches the
    // running system too. The voice and bank tables keep the size they got at the start.
    sndgs.applied = sndgs.opts.set;
    return 0;
}

namespace {

// Degrees to 1/65536 turn, wrapped into 16 signed bits: 90 gives 16384, and 270 gives 49152,
// stored as -16384. The multiples of 45 used below convert without rounding.
constexpr int16_t Deg(int d) {
    return static_cast<int16_t>(static_cast<uint16_t>(d * 65536 / 360));
}

// The working azimuths of each output-channel count (row n-1 for n channels).
void FillAzimuthTable() {
    int16_t(&t)[6][6] = sndgs.azimuths;
    // Row 0 stays zero, so a single channel sits in front.
    std::memset(t, 0, sizeof t);
    // With two speakers a stereo pair is placed fully at the sides; with any other count it is
    // placed at the front corners.
    if (sndgs.applied.speakers == 2) {
        t[1][0] = Deg(270), t[1][1] = Deg(90);
    } else {
        t[1][0] = Deg(315), t[1][1] = Deg(45);
    }
    // The settings keep this row in another channel order: their entry 2 becomes channel 0, entry
    // 0 channel 1 and entry 1 channel 2.
    const int16_t* row3 = &sndgs.applied.azimuths[2 * 6];
    t[2][0] = row3[2], t[2][1] = row3[0], t[2][2] = row3[1];
    t[3][0] = Deg(315), t[3][1] = Deg(45), t[3][2] = Deg(225), t[3][3] = Deg(135);
    t[4][0] = Deg(315), t[4][1] = Deg(0), t[4][2] = Deg(45), t[4][3] = Deg(225), t[4][4] = Deg(135);
    t[5][0] = Deg(315), t[5][1] = Deg(0), t[5][2] = Deg(45), t[5][3] = Deg(225), t[5][4] = Deg(135),
    t[5][5] = Deg(0);
}

}  // namespace

// ---- Start and shut-down
// -------------------------------------------------------------------------------------

int32_t SNDSYSI_init(void* block, int32_t size, int32_t) {
    // A start while running succeeds without touching the block, so the new block is not taken
    // over.
    if (sndgs.initialised) return 0;
    if (!block || size < 256) {
        Diag_Printf("sound: start refused: the heap block (%d bytes) is missing or too small", size);
        return SNDERR_NOSLOT;
    }
    std::memset(block, 0, static_cast<size_t>(size));
    SNDMEMI_init(block, static_cast<uint32_t>(size));
    if (!sndgs.optsTaken) {
        SNDSYSOPTS opts;
        const int32_t r = SNDSYS_getopts(&opts);
        if (r < 0) return r;
        SNDSYS_setopts(&opts);
    }
    // The voice count is taken from the settings this start runs with, so that the console and mixer
    // voice ranges always agree with the devices' own voice counts.
    sndgs.totalVoices = static_cast<int16_t>(sndgs.applied.mixerVoices + sndgs.applied.dspVoices);
    SNDI_randomseed(sndgs.applied.randomSeed);
    // The mutex has to exist before the first SNDSYS_entercritical below, whose default lock uses
    // it.
    SNDI_mutexalloc();
    sndgs.initialised = 1;

    SNDSYS_entercritical();
    const int buses = gMaxFxBuses;
    const int voices = sndgs.totalVoices;
    // One allocation holds the voice records followed by the send levels. With 104 voices and one
    // bus that is 104 × 148 = 15392 bytes, the sends starting at byte 14976. SNDSYS_restore
    // therefore frees only the voices pointer.
    sndgs.voices =
        static_cast<CHANPUB*>(SNDMEMI_allocz(static_cast<uint32_t>(voices) * (sizeof(CHANPUB) + 4u * buses)));
    sndgs.banks = static_cast<SNDBANKSLOT*>(SNDMEMI_allocz(sndgs.applied.bankSlots * sizeof(SNDBANKSLOT)));
    bool ok = sndgs.voices && sndgs.banks;
    if (ok) {
        std::memset(sndgs.voices, 0, static_cast<size_t>(voices) * (sizeof(CHANPUB) + 4u * buses));
        sndgs.sends = reinterpret_cast<float*>(sndgs.voices + voices);
        for (int i = 0; i < voices * buses; ++i) sndgs.sends[i] = 0.0f;
        std::memset(sndgs.banks, 0, sndgs.applied.bankSlots * sizeof(SNDBANKSLOT));
        for (int i = 0; i < voices; ++i) {
            // Zero would pass for a real handle and a real master index, so both need -1 on an
            // unused voice.
            sndgs.voices[i].handle = -1;
            sndgs.voices[i].master = -1;
            sndgs.voices[i].sends = sndgs.sends + i * buses;
        }
    }
    SNDSYS_leavecritical();
    gMasterVol = 1.0f;
    // Empties both client tables, so clients must register after a start. It comes before
    // SNDPLATFORM_init so that clients added in there are kept.
    sndgs.timerCalls = 0;
    sndgs.ticks100 = 0;
    sndgs.client100Count = 0;
    sndgs.serviceClientCount = 0;
    int32_t r = ok ? SNDPLATFORM_init() : SNDERR_NOSLOT;
    if (!ok)
        Diag_Printf("sound: start refused: the heap of %d bytes does not hold the voice and bank tables",
                    size);
    // The tables are not freed one by one: they lie in the caller's block, which the next start
    // clears and sets up anew.
    if (r < 0) {
        SNDPLATFORM_restore();
        SNDI_mutexfree();
        sndgs.initialised = 0;
        return r;
    }
    // SNDI_spkrconfig reads this total, so it is set first. Four speakers and two extra outputs
    // give the six-channel layout.
    gTotalOutputChannels = static_cast<uint8_t>(sndgs.applied.speakers + sndgs.applied.extraOutputs);
    SNDI_spkrconfig();
    FillAzimuthTable();
    SNDI_precalcaztospkrvol();
    return 0;
}

int32_t SNDSYS_restore() {
    if (!sndgs.initialised) return SNDERR_NOTINIT;
    // Streams go first, because stopping them still needs the voice table, the heap and the
    // critical section that are taken down below.
    if (sndgs.streamRestore) sndgs.streamRestore();
    for (auto* hook : sndgs.otherRestore)
        if (hook) hook();
    SNDI_freespkrtable();
    if (sndgs.bankRestore) sndgs.bankRestore(-1);
    SNDPLATFORM_restore();
    SNDSYS_entercritical();
    SNDMEMI_free(sndgs.banks);
    SNDMEMI_free(sndgs.voices);
    sndgs.banks = nullptr;
    sndgs.voices = nullptr;
    sndgs.sends = nullptr;
    SNDSYS_leavecritical();
    // Success returns the heap's high-water figure instead of 0, so only a negative result means
    // failure.
    const int32_t pct = SNDMEM_gethighwater();
    sndgs.initialised = 0;
    SNDI_mutexfree();
    return pct;
}

// ---- Critical section
// ----------------------------------------------------------------------------------------

void SNDSYS_entercritical() {
    gMutexLockFn();
    // Counted after the lock is taken and, on leaving, before it is given up, so the depth changes
    // only while the lock is held.
    ++sndgs.critDepth;
}

void SNDSYS_leavecritical() {
    --sndgs.critDepth;
    gMutexUnlockFn();
}

// ---- Service
// ---------------------------------------------------------------------------------------------------

void SNDSYS_service() {
    if (!sndgs.initialised) return;
    for (int i = 0; i < sndgs.serviceClientCount; ++i) sndgs.serviceClients[i]();
}

// Duplicates are not filtered out: a client added twice runs twice per service. The stream code
// therefore registers only with its first channel.
void iSNDserveraddclient(void (*client)()) {
    if (sndgs.serviceClientCount >= 10) {
        Diag_Printf("sound: the service client table is full; a client is not added");
        return;
    }
    sndgs.serviceClients[sndgs.serviceClientCount++] = client;
}

void iSNDserverremoveclient(void (*client)()) {
    for (int i = 0; i < sndgs.serviceClientCount; ++i) {
        if (sndgs.serviceClients[i] != client) continue;
        // Later clients move down one place, which keeps the order in which they are called.
        for (int j = i + 1; j < sndgs.serviceClientCount; ++j)
            sndgs.serviceClients[j - 1] = sndgs.serviceClients[j];
        --sndgs.serviceClientCount;
        return;
    }
}

void SNDSYSI_timerservice(int32_t rate) {
    if (!sndgs.initialised || rate <= 0) return;
    // Both counters are in terms of the old rate, so a new rate starts them again from zero.
    if (rate != sndgs.lastRate) {
        sndgs.lastRate = static_cast<int16_t>(rate);
        sndgs.timerCalls = 0;
        sndgs.ticks100 = 0;
    }
    ++sndgs.timerCalls;
    // Catches up to the tick that is due. At 50 calls a second, call 1 has target 2 and runs ticks
    // 0, 1 and 2; call 2 has target 4 and runs two more. At 200 a second, calls 1, 2 and 4 run one
    // tick each and call 3 none.
    while (uint64_t{sndgs.ticks100} <= sndgs.timerCalls * 100u / static_cast<uint32_t>(rate))
        SNDSYSI_100hzserver();
}

namespace {

// Moves the voice's envelope to `stage`: its duration (negative: hold) becomes the countdown and the
// increment heads for its level. A duration of 0 counts as one tick.
void EnterStage(CHANPUB& c, int stage) {
    const uint8_t* e = c.envelope.get() + 8 * stage;
    int32_t dur = LoadBig<int32_t>(e);
    const int32_t level = LoadBig<int32_t>(e + 4);
    // A hold is simply a very long countdown, about 248 days at 100 ticks a second.
    if (dur < 0) dur = 0x7FFFFFFF;
    if (dur == 0) dur = 1;
    c.stage = static_cast<int8_t>(stage);
    c.envCount = dur;
    // From level 100 to 0 in 50 ticks this is -6553600 / 50 = -131072 per tick. The division
    // truncates, but the next stage starts from the level really reached, so the remainder does
    // not add up. The product needs 64 bits for levels from 32768 up.
    c.envInc = static_cast<int32_t>((static_cast<int64_t>(level) * 65536 - c.envLevel) / dur);
}

}  // namespace

void SNDI_envelopestage(CHANPUB& c, int stage) {
    EnterStage(c, stage);
}

void SNDSYSI_100hzserver() {
    ++sndgs.ticks100;
    iSNDserve();
    for (int i = 0; i < sndgs.client100Count; ++i) sndgs.clients100[i]();
    for (int v = 0; v < sndgs.totalVoices; ++v) {
        CHANPUB& c = sndgs.voices[v];
        if (c.state != 1) continue;
        bool volChanged = false;
        // Pitch modulation advances on masters only, since their channels have handle -1, whereas
        // the volume modulation below steps on each channel.
        if (c.handle >= 0 && c.pitchMod && c.pitchModSteps) {
            if (++c.pitchModStep >= c.pitchModSteps) c.pitchModStep = 0;
            c.bendAccum = 0;
            c.linearPitch = 0;
            iSNDcalcpitch(v);
            SNDPLATFORM_setpitch(v);
        }
        if (c.volMod && c.volModSteps) {
            if (++c.volModStep >= c.volModSteps) c.volModStep = 0;
            volChanged = true;
        }
        if (c.fadeRate != 0.0f) {
            c.fadeLevel += c.fadeRate;
            volChanged = true;
            // The last step may overshoot, so the level is set to the target exactly and the fade
            // ends.
            if ((c.fadeRate < 0.0f && c.fadeLevel <= c.fadeTarget) ||
                (c.fadeRate > 0.0f && c.fadeLevel >= c.fadeTarget)) {
                c.fadeLevel = c.fadeTarget;
                c.fadeRate = 0.0f;
            }
            // A target below zero means "fade out, then stop"; a fade to exactly 0 leaves the
            // voice playing in silence. The stop goes through the master because other channels
            // have no handle, and the rest of this voice's tick is skipped.
            if (c.fadeLevel < 0.0f) {
                SNDstop(c.handle >= 0 ? c.handle : sndgs.voices[c.master].handle);
                continue;
            }
        }
        if (c.envelope) {
            // A stage of one tick adds its whole increment here and moves on in the same pass,
            // which is how a duration of 0 becomes a jump. When the last stage runs out the sound
            // stops.
            --c.envCount;
            if (c.envInc != 0) {
                c.envLevel += c.envInc;
                volChanged = true;
            }
            if (c.envCount <= 0) {
                if (c.stage + 1 >= c.stageCount) {
                    SNDstop(c.handle >= 0 ? c.handle : sndgs.voices[c.master].handle);
                    continue;
                }
                EnterStage(c, c.stage + 1);
            }
        }
        // The volume is computed once per tick, after modulation, fade and envelope have all
        // moved.
        if (volChanged) {
            iSNDcalcvol(v);
            Hal::SetVol(v);
        }
    }
}

void SNDSYSI_variabletimerservice() {
    // Runs the clients at most once per value of gVariableTimerTick, however often it is called.
    if (gVariableTimerTick == gLastVariableTick) return;
    gLastVariableTick = gVariableTimerTick;
    for (VariableTimerClient* c = gVariableTimerList; c;) {
        // Read before the callback, because a fader that reaches its target unlinks itself and
        // clears its own next pointer.
        VariableTimerClient* next = c->next;
        if (c->callback) c->callback(c->userData);
        c = next;
    }
}

void SNDI_spkrconfig() {
    for (float& p : gSpeakerPositions) p = 0.0f;
    switch (gTotalOutputChannels) {
        case 1:
            gFoldDownTarget = 0;
            break;
        case 2:
            gSpeakerPositions[0] = 90.0f;
            gSpeakerPositions[1] = 270.0f;
            gFoldDownTarget = 1;
            break;
        case 4:
            gSpeakerPositions[0] = 45.0f;
            gSpeakerPositions[1] = 135.0f;
            gSpeakerPositions[2] = 225.0f;
            gSpeakerPositions[3] = 315.0f;
            gFoldDownTarget = 2;
            break;
        case 6:
            gSpeakerPositions[1] = 45.0f;
            gSpeakerPositions[2] = 135.0f;
            gSpeakerPositions[3] = 225.0f;
            gSpeakerPositions[4] = 315.0f;
            gFoldDownTarget = 3;
            break;
        // Other channel counts get zero positions and keep the fold-down target they had.
        default:
            break;
    }
}
