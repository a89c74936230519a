/*
 * Plays sound through the sound library in three ways: files streamed in three slots, one tap
 * stream for a movie, and bank samples started from 48 voice records. SND_WRAPPER_InitOnce gives
 * the library its heaps, then SND_WRAPPER_InitModule enables playback for a session, and the two
 * exit functions undo this in reverse order. PrimeOrPlayStream queues a file, and regular calls of
 * ServiceStreams move the slot through its states and tell its owner. Banks stay in their loaded
 * chunks, and voice records reach them through spManagedBankData.
 */
#include "audio/SndWrapper.h"

#include <cstdio>
#include <cstring>

#include "audio/Aud.h"
#include "audio/sgp.h"
#include "audio/sserver.h"
#include "audio/sstream.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "core/stream.h"
#include "audio/svoice.h"
#include "platform/base/FloatConv.h"
#include "platform/base/FourCC.h"
#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"

// Read whenever a level is handed to the library, so a new value reaches a running stream only at
// its next volume call.
float gfMasterVolume = 0.7f;
const char* sStreamFilePath = "AudioStm.ast";

namespace {

// SlotBuffer carves the slots' buffers out of this block, so the sizes in kSlotBufferBytes must
// not add up to more.
constexpr int32_t kStreamBufferBytes = 262144;
constexpr int32_t kSndHeapBytes = 81920;
constexpr int32_t kHwVoiceHeapBytes = 1280;

// True only between a successful SND_WRAPPER_InitModule and the exit; while false,
// PrimeOrPlayStream refuses and ServiceStreams does nothing.
bool m_bEnabled = false;
void* sHeap_StreamBuffers = nullptr;
void* sHeap_Snd = nullptr;
void* sHeap_HWVoices = nullptr;
STREAMHANDLE sStreamTapHandle = nullptr;
// Negative means that no tap is open; the tap functions test this value, not the handle or the
// memory.
int32_t sStreamTapSndHandle = -1;
void* sStreamTapMemory = nullptr;

void* Alloc(uint32_t size, int32_t alignment, int32_t memoryClass) {
    // The two tags form a chain, align pointing at cls, so both must live until the allocator
    // returns.
    const QV::TagValuePair cls(QV::kTagMemoryClass, memoryClass);
    const QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

constexpr uint32_t kIdsbnk = FourCC("sbnk");
constexpr uint32_t kFrontEndExtra = 522240;

void* sFrontEndBuffer = nullptr;
int32_t gPerStreamOverheadSize = 0;
uint32_t sTotalBankRamUsed = 0;
TStreamData* sManagedHeaders[2] = {};  // the 'ains' chunks the managed banks' records lie in

void Lock() { SNDSYS_entercritical(); }
void Unlock() { SNDSYS_leavecritical(); }

// The library stream in s.stream is left alone on purpose: it outlives a single file and is used
// again for the next one. Code that wants the slot without a stream sets -1 itself.
void ResetSlot(sStreamData& s) {
    s.request = -1;
    s.loop = 0;
    s.fileOffset = 0;
    s.state = kSlotFree;
    s.paused = 0;
    s.callback = nullptr;
    s.user = 0;
    s.path[0] = 0;
    s.volume = 0.0f;
}

// Empties a busy slot at once: its owner hears "stopped" unless it finished.
void EmptySlot(int32_t slot) {
    sStreamData& s = gStreamSlots[slot];
    if (s.state == kSlotFree) return;
    // Callback and user value are copied out because ResetSlot clears them.
    const TAudStrmCallback cb = s.callback;
    const int32_t user = s.user;
    const bool finished = s.state == kSlotFinished;
    if (s.stream >= 0) {
        Lock();
        SNDSTRM_purge(s.stream);
        Unlock();
    }
    ResetSlot(s);
    // Called last and outside the lock, when the slot is already free, so an owner may start a new
    // stream in it from the callback. An owner of a finished slot has already heard kStrmFinished.
    if (cb && !finished) cb(slot, kStrmStopped, user);
}

// Maps 0 to 16256 (127 * 128) onto the library's byte. Full volume at the default master gives
// 16256 * 0.7 = 11379, and 11379 >> 7 = 88; at a master of 1.0 it gives 127. The mask keeps the
// result within a byte.
uint8_t VolumeByte(uint16_t volume) {
    return static_cast<uint8_t>((F2I32(static_cast<float>(volume) * gfMasterVolume) & 0x7FFF) >> 7);
}

bool AcceptAll(Kesto3DChunkHdrS*) { return true; }

// There is one record per level, and a new 'sbnk' replaces the old bank. If the new one is
// refused, the record stays empty, because the old bank is already gone.
void onDownloadBank(TStreamData* chunk) {
    TSNDBank* bank = &sBankData[chunk->subId == 0 ? 0 : 1];
    if (bank->stream) freeBank(bank);
    loadBank(chunk, bank);
}

// The loader's client table is emptied at every phase start: look at the table itself.
bool SbnkRegistered() {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        if (gLoadChunkCallbackList[i].chunkId == kIdsbnk && gLoadChunkCallbackList[i].load == &onDownloadBank) return true;
    return false;
}

// Slot 0 counts as a valid bank slot, so zeroing alone would not mark the record as empty. Only a
// record whose bank was freed may come here, as the chunk pointer is dropped without freeing.
void ResetBankRecord(TSNDBank* b) {
    std::memset(static_cast<void*>(b), 0, sizeof *b);
    b->slot = -1;
}

}  // namespace

sStreamData gStreamSlots[3];
sSpuChannels gSpuChannels[48];
TSNDBank sBankData[2];

// Heaps from an earlier attempt are kept, so the call can be repeated after a failure. The heaps
// and the voice count are set before Snd::System::Init.
bool SND_WRAPPER_InitOnce() {
    m_bEnabled = false;
    if (!sHeap_StreamBuffers) sHeap_StreamBuffers = Alloc(kStreamBufferBytes, 32, 0);
    if (!sHeap_StreamBuffers) return false;
    if (!sHeap_Snd) sHeap_Snd = Alloc(kSndHeapBytes, 32, 0);
    if (!sHeap_HWVoices) sHeap_HWVoices = Alloc(kHwVoiceHeapBytes, 32, 0);
    if (!sHeap_Snd || !sHeap_HWVoices) return false;
    Snd::System::VectorToQuib6();
    Snd::Memory::SetHeap(Snd::kDeviceMixer, sHeap_Snd, kSndHeapBytes);
    Snd::Memory::SetHeap(Snd::kDeviceDsp, sHeap_HWVoices, kHwVoiceHeapBytes);
    Snd::System::SetVoices(Snd::kDeviceDsp, 40);
    Snd::System::Init(0x90C00);
    for (sStreamData& slot : gStreamSlots) {
        ResetSlot(slot);
        // ResetSlot does not touch the stream, and a zero left from static storage would pass for
        // a valid one.
        slot.stream = -1;
    }
    sStreamTapHandle = nullptr;
    sStreamTapSndHandle = -1;
    return true;
}

void SND_WRAPPER_ExitOnce() {
    m_bEnabled = false;
    // The library is shut down before the heaps it was given are freed.
    Snd::System::Restore();
    for (void** heap : {&sHeap_StreamBuffers, &sHeap_Snd, &sHeap_HWVoices}) {
        if (*heap) gGolfAllocator.Free(*heap, 0);
        *heap = nullptr;
    }
}

// Opens the one tap. It refuses when the library is not running, a tap is already open or the
// handle is 0. On success the memory belongs to the tap until SND_WRAPPER_CloseStreamTap.
bool SND_WRAPPER_InitStreamTap(int32_t tapHandle, int32_t requestId) {
    if (!Snd::System::IsInited() || sStreamTapSndHandle >= 0 || tapHandle == 0) return false;
    // The arguments 2 and 50 must match those of SNDSTRM_createtap below, because the block is
    // sized from them.
    const int32_t size = SNDSTRM_overheadtap(2, 50);
    sStreamTapMemory = Alloc(static_cast<uint32_t>(size), 32, 1);
    if (!sStreamTapMemory) {
        Diag_Printf("sound: no memory for the movie's sound tap; the movie plays silent");
        return false;
    }
    sStreamTapHandle = PtrOf<TAPSTRUCTtag>(static_cast<uint32_t>(tapHandle));
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    // At the default master volume this is 127 * 0.35 * 0.7 = 31.1, cut to 31.
    opts.volume = static_cast<uint8_t>(127.0f * 0.35f * gfMasterVolume);
    SNDSYS_entercritical();
    sStreamTapSndHandle = SNDSTRM_createtap(sStreamTapHandle, &opts, 2, 50, sStreamTapMemory, size);
    if (sStreamTapSndHandle >= 0) SNDSTRM_queuerequestid(sStreamTapSndHandle, 0, requestId);
    SNDSYS_leavecritical();
    if (sStreamTapSndHandle < 0) {
        gGolfAllocator.Free(sStreamTapMemory, 0);
        sStreamTapMemory = nullptr;
        sStreamTapHandle = nullptr;
        return false;
    }
    return true;
}

bool SND_WRAPPER_PlayStreamTap(int32_t) {
    if (sStreamTapSndHandle < 0) return false;
    SNDSYS_entercritical();
    // Pitch multipliers are fixed-point with 4096 as 1.0, so this runs the tap at normal speed.
    SNDSTRM_pitchmult(sStreamTapSndHandle, 4096);
    SNDSYS_leavecritical();
    return true;
}

void SND_WRAPPER_StopStreamTap(int32_t, int32_t time) {
    if (sStreamTapSndHandle < 0) return;
    SNDSYS_entercritical();
    // A positive time fades the tap to silence, otherwise its data is dropped at once. Either way
    // the tap stays open and keeps its memory until it is closed.
    if (time > 0)
        SNDSTRM_autovol(sStreamTapSndHandle, time, 0);
    else
        SNDSTRM_purge(sStreamTapSndHandle);
    SNDSYS_leavecritical();
}

void SND_WRAPPER_CloseStreamTap(int32_t) {
    if (sStreamTapSndHandle < 0) return;
    SNDSYS_entercritical();
    SNDSTRM_purge(sStreamTapSndHandle);
    // The stream must be destroyed before its memory is freed below, as the library works inside
    // that block.
    SNDSTRM_destroy(sStreamTapSndHandle);
    SNDSYS_leavecritical();
    sStreamTapSndHandle = -1;
    sStreamTapHandle = nullptr;
    gGolfAllocator.Free(sStreamTapMemory, 0);
    sStreamTapMemory = nullptr;
}

int32_t SND_WRAPPER_StreamTapIndex() {
    return sStreamTapSndHandle;
}

// ---- Sessions -------------------------------------------------------------------------------------------

bool SND_WRAPPER_IsEnabled() {
    return m_bEnabled;
}

void SND_WRAPPER_InitModule(uint8_t frontEnd) {
    if (!sHeap_StreamBuffers || !Snd::System::IsInited()) return;  // the library never started: stay disabled
    gPerStreamOverheadSize = SNDSTRM_overhead(2, 50);
    // If this allocation fails, SlotBuffer falls back to the shared block for slot 0.
    if (frontEnd && !sFrontEndBuffer)
        sFrontEndBuffer = Alloc(static_cast<uint32_t>(gPerStreamOverheadSize) + kFrontEndExtra, 128, 0);
    for (sStreamData& slot : gStreamSlots) ResetSlot(slot);
    sStreamTapHandle = nullptr;
    sStreamTapSndHandle = -1;
    ResetBankRecord(&sBankData[0]);
    ResetBankRecord(&sBankData[1]);
    // The check keeps a second session start from entering the client twice.
    if (!SbnkRegistered()) Stream_RegisterLoadChunkCallback(kIdsbnk, &onDownloadBank, &AcceptAll);
    for (int32_t i = 0; i < 48; ++i) {
        sSpuChannels& r = gSpuChannels[i];
        if (r.handle >= 0 && (r.state == kSpuPlaying || r.state == kSpuReleased)) {
            Lock();
            SNDstop(r.handle);
            Unlock();
        }
        SND_WRAPPER_ResetSpuChannel(i);
    }
    // Set last, so streams are refused until slots, bank records and voice records are in a known
    // state.
    m_bEnabled = true;
}

void SND_WRAPPER_ExitModule() {
    // Emptying comes first so that the owners of busy slots still hear kStrmStopped; only then are
    // the streams destroyed.
    for (int32_t i = 0; i < 3; ++i) EmptySlot(i);
    for (sStreamData& slot : gStreamSlots) {
        if (slot.stream >= 0) {
            Lock();
            SNDSTRM_destroy(slot.stream);
            Unlock();
        }
        slot.stream = -1;
    }
    // Slot 0's stream may live in this buffer, so it is freed only after the streams are
    // destroyed.
    if (sFrontEndBuffer) {
        gGolfAllocator.Free(sFrontEndBuffer, 0);
        sFrontEndBuffer = nullptr;
    }
    for (TSNDBank& b : sBankData)
        if (b.stream) freeBank(&b);
    for (int32_t i = 0; i < 48; ++i) {
        sSpuChannels& r = gSpuChannels[i];
        if (r.handle >= 0 && r.state != kSpuIdle) {
            Lock();
            SNDstop(r.handle);
            Unlock();
        }
        SND_WRAPPER_ResetSpuChannel(i);
    }
    if (SbnkRegistered()) Stream_UnregisterLoadChunkCallback(kIdsbnk);
    m_bEnabled = false;
}

// ---- Stream slots ---------------------------------------------------------------------------------------

namespace {

bool SlotNumberOk(int32_t slot, const char* what) {
    if (slot >= 0 && slot <= 2) return true;
    Diag_Printf("sound wrapper: %s: stream slot %d does not exist; refused", what, slot);
    return false;
}

// Finds the memory for a slot's stream. The slots lie one after another in the shared block, so
// slot 2 starts at kSlotBufferBytes[0] + kSlotBufferBytes[1]. While the front-end buffer exists,
// slot 0 uses that larger block instead.
void* SlotBuffer(int32_t slot, uint32_t* size) {
    if (slot == 0 && sFrontEndBuffer) {
        *size = static_cast<uint32_t>(gPerStreamOverheadSize) + kFrontEndExtra;
        return sFrontEndBuffer;
    }
    uint32_t at = 0;
    for (int32_t i = 0; i < slot; ++i) at += kSlotBufferBytes[i];
    *size = kSlotBufferBytes[slot];
    return static_cast<uint8_t*>(sHeap_StreamBuffers) + at;
}

}  // namespace

void HACK_QUIBCORE_makesanesndreadblocksize(int32_t stream) {
    if (stream < 0 || stream >= kSndMaxStreams || !sndss[stream] || !sndss[stream]->ring) return;
    // The read block is a third of the ring, rounded down to a multiple of 2048: a ring of 100000
    // gives 33333 and then 32768. A ring under 6144 bytes gives 0 and keeps its settings.
    const uint32_t block = (STREAM_buffersize(sndss[stream]->ring) / 3) & ~2047u;
    if (!block) return;
    SNDSTRM_setgreedylevel(stream, block);
    STREAM_setblocksize(sndss[stream]->ring, block);
}

// Starts a file in a slot, or only loads it when primeOnly is set. Whatever held the slot is
// emptied first, so its owner may hear kStrmStopped. On failure the slot ends up free and the new
// callback is never called, because it is stored only after the file was queued.
bool PrimeOrPlayStream(const char* file, uint32_t offset, int32_t slot, uint8_t loop, uint8_t primeOnly,
                       uint16_t volume, float pitch, TAudStrmCallback callback, int32_t user) {
    if (!m_bEnabled || !SlotNumberOk(slot, "PrimeOrPlayStream")) return false;
    sStreamData& s = gStreamSlots[slot];
    EmptySlot(slot);
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    opts.volume = VolumeByte(volume);
    int32_t pitchMult = 4096, timeMult = 4096;
    // A pitch of zero holds the stream still while its data loads; SND_WRAPPER_PlayPrimedStream
    // later sets the real pitch. Otherwise a pitch of 1.5 becomes 6144.
    if (primeOnly)
        pitchMult = 0;
    else if (pitch != 1.0f)
        pitchMult = timeMult = F2I32(pitch * 4096.0f);
    opts.pitchMult = static_cast<uint16_t>(pitchMult);
    // Brings the volume to 0.0 to 1.0 without the master volume, so 8128 gives 0.5.
    const float level = static_cast<float>(volume) / 16256.0f;
    Lock();
    // The stream is created on the slot's first use and kept afterwards; a later file only needs
    // volume, pitch and time set again.
    if (s.stream < 0) {
        uint32_t size = 0;
        void* memory = SlotBuffer(slot, &size);
        s.stream = SNDSTRM_create(&opts, 2, 50, memory, static_cast<int32_t>(size));
        if (s.stream >= 0) HACK_QUIBCORE_makesanesndreadblocksize(s.stream);
    } else {
        SNDSTRM_setvol(s.stream, -1, level * gfMasterVolume);
        SNDSTRM_pitchmult(s.stream, pitchMult);
        SNDSTRM_timemult(s.stream, timeMult);
    }
    int32_t request = -1;
    if (s.stream >= 0) {
        // The path is kept in the slot because ServiceStreams queues it again for loops.
        std::snprintf(s.path, sizeof s.path, "%s%s%s", "", "Data/Misc/", file);
        request = SNDSTRM_queuefile(s.stream, 0, s.path, offset);
    }
    Unlock();
    if (s.stream < 0 || request < 0) {
        Diag_Printf("sound wrapper: stream slot %d could not queue %s at %u", slot, file, offset);
        ResetSlot(s);
        return false;
    }
    s.loop = loop;
    s.fileOffset = offset;
    s.volume = level;
    s.request = request;
    s.callback = callback;
    s.user = user;
    s.state = primeOnly ? kSlotPrimingHold : kSlotPrimingPlay;
    return true;
}

bool SND_WRAPPER_PlayPrimedStream(int32_t slot, uint8_t loop, uint16_t volume, float pitch) {
    if (!SlotNumberOk(slot, "PlayPrimedStream")) return false;
    sStreamData& s = gStreamSlots[slot];
    if (s.stream < 0 || s.request < 0) {
        Diag_Printf("SND_WRAPPER_PlayPrimedStream: ERROR: no primed stream (type = %d)!!", slot);
        return false;
    }
    // Only ServiceStreams moves a slot to kSlotPrimed, so a call too soon after priming returns
    // false and can be tried again.
    if (s.state != kSlotPrimed) return false;
    const int32_t mult = pitch == 1.0f ? 4096 : F2I32(pitch * 4096.0f);
    const float level = static_cast<float>(volume) * gfMasterVolume / 16256.0f;
    Lock();
    if (pitch != 1.0f) SNDSTRM_timemult(s.stream, mult);
    // A slot paused while it was primed starts with pitch zero, so it stays silent until
    // SND_WRAPPER_PauseStream lifts the pause.
    SNDSTRM_pitchmult(s.stream, s.paused ? 0 : mult);
    SNDSTRM_setvol(s.stream, -1, level);
    Unlock();
    // Stored without the master volume, since SND_WRAPPER_SetStreamVolume compares with this value
    // and applies the master itself.
    s.volume = static_cast<float>(volume) / 16256.0f;
    s.state = kSlotPlaying;
    s.loop = loop;
    return true;
}

void SND_WRAPPER_StopStream(int32_t slot, int32_t fadeMs) {
    if (!SlotNumberOk(slot, "StopStream")) return;
    sStreamData& s = gStreamSlots[slot];
    if (s.state == kSlotFree) return;
    // Only a stream that can be heard is faded; ServiceStreams empties the slot once the volume
    // reaches zero. In other states the slot is emptied at once, so a second stop cuts a running
    // fade short.
    if (s.state == kSlotPlaying && !s.paused) {
        Lock();
        SNDSTRM_autovol(s.stream, fadeMs, 0);
        Unlock();
        s.state = kSlotFading;
        return;
    }
    EmptySlot(slot);
}

void SND_WRAPPER_PauseStream(int32_t slot, uint8_t pause) {
    // Slot -1 means the three slots and the tap, 254 the tap alone. The inner calls use 0 to 2, so
    // the recursion goes one level deep.
    if (slot == -1 || slot == 254) {
        if (slot == -1)
            for (int32_t i = 0; i < 3; ++i) SND_WRAPPER_PauseStream(i, pause);
        if (sStreamTapSndHandle >= 0) {
            Lock();
            SNDSTRM_pitchmult(sStreamTapSndHandle, pause ? 0 : 4096);
            Unlock();
        }
        return;
    }
    if (!SlotNumberOk(slot, "PauseStream")) return;
    sStreamData& s = gStreamSlots[slot];
    s.paused = pause ? 1 : 0;
    // For a slot that is priming or primed only the flag is kept. Lifting the pause would
    // otherwise set the pitch to 4096 and start the stream before it was asked to play.
    if (s.stream < 0 || s.state == kSlotFree || s.state == kSlotPrimingHold || s.state == kSlotPrimed) return;
    Lock();
    SNDSTRM_pitchmult(s.stream, pause ? 0 : 4096);
    Unlock();
}

void SND_WRAPPER_SetStreamTimeMult(int32_t slot, float multiplier) {
    if (slot < 0 || slot > 2) return;
    const sStreamData& s = gStreamSlots[slot];
    if (s.state != kSlotPlaying || s.stream < 0) return;
    // A multiplier of 1.25 gives 5120, and the same value goes to both time and pitch.
    const int32_t m = F2I32(multiplier * 4096.0f);
    Lock();
    SNDSTRM_timemult(s.stream, m);
    SNDSTRM_pitchmult(s.stream, m);
    Unlock();
}

bool SND_WRAPPER_StreamChanInUse(int32_t slot) {
    return slot >= 0 && slot <= 2 && gStreamSlots[slot].state != kSlotFree;
}

void SND_WRAPPER_SetStreamVolume(int32_t slot, float volume) {
    if (slot < 0 || slot > 2) return;
    sStreamData& s = gStreamSlots[slot];
    // A fading slot is left alone because a new volume would work against the fade that ends it.
    if (s.state == kSlotFree || s.state == kSlotFading || s.stream < 0 || s.volume == volume) return;
    s.volume = volume;
    Lock();
    SNDSTRM_setvol(s.stream, -1, volume * gfMasterVolume);
    Unlock();
}

// The one place where queued streams become primed, playing or finished, so it must be called
// regularly. The library is read under the lock, but callbacks run outside it.
void ServiceStreams() {
    if (!m_bEnabled) return;
    for (int32_t i = 0; i < 3; ++i) {
        sStreamData& s = gStreamSlots[i];
        if (s.state == kSlotFree) continue;
        // The finished state lasts until the following call, so the owner hears the end while the
        // slot still counts as in use; only then is it freed.
        if (s.state == kSlotFinished) {
            ResetSlot(s);
            continue;
        }
        if (s.state == kSlotFading) {
            Lock();
            const int32_t vol = SNDSTRM_getprogvol(s.stream);
            Unlock();
            if (vol <= 0) EmptySlot(i);
            continue;
        }
        SNDREQUESTSTATUS rs;
        SNDSTREAMSTATUS ss;
        // Both statuses are read under one lock so that they describe the same moment.
        Lock();
        SNDSTRM_requeststatus(s.request, &rs);
        SNDSTRM_status(s.stream, &ss);
        Unlock();
        const int32_t before = s.state;
        // State 3 is taken as ended and 2 as playing. Without this step a looping slot would go on
        // asking about a request that is over.
        if (rs.state == 3 && s.loop && ss.current >= 0 && ss.current != s.request) {
            s.request = ss.current;  // a looping slot follows the copy queued after this one
        } else if (rs.state == 3 && !s.loop) {
            // Also a request that ends before it ever played: its owner hears "finished" and lets go.
            s.state = kSlotFinished;
        } else if (rs.state == 2) {
            if (s.state == kSlotPrimingHold)
                s.state = kSlotPrimed;
            else if (s.state == kSlotPrimingPlay || s.state == kSlotFree)
                s.state = kSlotPlaying;
        }
        // Owners are told only when the state changes, so each step is reported once. The start of
        // playback has no message.
        if (s.state != before && s.callback) {
            if (s.state == kSlotPrimed)
                s.callback(i, kStrmPrimed, s.user);
            else if (s.state == kSlotFinished)
                s.callback(i, kStrmFinished, s.user);
        }
        // Keeps a further copy of the file queued behind the current one, so a loop does not run
        // dry at its end.
        if (s.loop && s.state != kSlotFinished && ss.queued < 2) {
            Lock();
            SNDSTRM_queuefile(s.stream, 0, s.path, s.fileOffset);
            Unlock();
        }
    }
}

// ---- Sample voices --------------------------------------------------------------------------------------

void SND_WRAPPER_ResetSpuChannel(int32_t record) {
    // A volume of 0xFFFF means not set, which SND_WRAPPER_Spu_SwitchChan plays as full volume;
    // 4096 is normal pitch. A playing voice must be stopped first, because its handle is forgotten
    // here.
    sSpuChannels& r = gSpuChannels[record];
    r.handle = -1;
    r.bank = -1;
    r.patch = 0;
    r.pitch = 4096;
    r.volume = 0xFFFF;
    r.azimuth = 0;
    r.flags = 0;
    r.state = kSpuIdle;
}

int32_t playSample(int32_t bankSlot, int32_t patch, uint16_t volume, uint16_t azimuth, uint16_t pitch, uint8_t) {
    // Above 16256 the scaled value could pass the range that VolumeByte maps to 127.
    if (volume > 16256) volume = 16256;
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    opts.volume = VolumeByte(volume);
    opts.azimuth = azimuth;
    opts.pitchMult = pitch;
    if (patch == 184) patch = 183;
    Lock();
    const int32_t h = SNDBANK_play(bankSlot, patch, &opts);
    Unlock();
    return h;
}

// Starts or releases the voice of one record. Bank, patch, volume, azimuth and pitch must be
// filled in before switching on. The handle and state change only if the library really starts the
// sample.
void SND_WRAPPER_Spu_SwitchChan(uint16_t record, uint8_t on) {
    if (record >= 48) return;
    sSpuChannels& r = gSpuChannels[record];
    if (!on) {
        if (r.state == kSpuPlaying && r.handle >= 0) {
            Lock();
            SNDrelease(r.handle);
            Unlock();
            r.state = kSpuReleased;
        }
        return;
    }
    // r.bank is an index into the managed banks, while bank->slot is the number the library gave;
    // the two must not be mixed up.
    TSNDBank* bank = r.bank >= 0 && r.bank < 2 ? spManagedBankData[r.bank] : nullptr;
    if (!bank) {
        Diag_Printf("ERROR: playManagedBankSample: attempting to play sample from non-existent managed bank %d.", r.bank);
        return;
    }
    const uint16_t volume = r.volume == 0xFFFF ? 16256 : r.volume;
    const int32_t h = playSample(bank->slot, r.patch, volume, r.azimuth, r.pitch, 0);
    if (h >= 0) {
        r.handle = h;
        r.state = kSpuPlaying;
    }
}

// ---- Banks ----------------------------------------------------------------------------------------------

bool loadBank(TStreamData* data, TSNDBank* bank) {
    // The library takes a bank's header sizes as the size of the block it was handed: a header that
    // does not fit the chunk is refused here, where the chunk's size is known.
    const uint32_t size = data->dataSize;
    const uint8_t* bytes = data->data.get();
    // The length test comes first so that the two big-endian sizes at bytes 8 and 12 can be read
    // at all. They are added in 64 bits, so large values cannot wrap.
    if (size < 20 || uint64_t(LoadBig<uint32_t>(bytes + 8)) + LoadBig<uint32_t>(bytes + 12) > size) {
        Diag_Printf("sound wrapper: bank chunk %d of %u bytes: its header does not fit; refused",
                    static_cast<int>(data->subId), size);
        SM_FreeChunk(data);
        return false;
    }
    if (!SNDBANKI_sampledatafits(bytes, size)) {
        Diag_Printf("sound wrapper: bank chunk %d of %u bytes: its sample data runs outside it; refused",
                    static_cast<int>(data->subId), size);
        SM_FreeChunk(data);
        return false;
    }
    // Stays negative unless SNDbankadd sets it, which is how a failed load is seen.
    int32_t slot = -1;
    Lock();
    SNDbankadd(&slot, data->data.get());
    Unlock();
    if (slot < 0) {
        Diag_Printf("****************************************");
        Diag_Printf("ERROR: loadBank failed to load bank id %d, most likely ran out of audio ram (current used = %d)",
                    static_cast<int>(data->subId), static_cast<int>(sTotalBankRamUsed));
        Diag_Printf("****************************************");
        SM_FreeChunk(data);
        return false;
    }
    bank->slot = slot;
    Lock();
    const int32_t header = SNDbankheadersize(slot);
    Unlock();
    sTotalBankRamUsed += data->dataSize - static_cast<uint32_t>(header > 0 ? header : 0);
    // The chunk stays the bank whatever its memory class: a copied header would leave the voices
    // playing samples of freed memory.
    bank->bank = data->data.get();
    // From here the record owns the chunk, and a non-null stream marks the bank as loaded for
    // freeBank and its callers.
    bank->stream = data;
    // Other bits are kept, because SND_WRAPPER_InitManagedBank sets kBankManaged before it calls
    // here.
    uint32_t flags = static_cast<uint32_t>(bank->flags) & ~kBankHeaderCopied;
    if (data->subId == 0) flags |= kBankGlobal;
    bank->flags = flags;
    return true;
}

void freeBank(TSNDBank* bank) {
    // An empty record is accepted, so freeing the same record twice does no harm.
    if (!bank || !bank->stream) return;
    if (static_cast<int32_t>(bank->slot) >= 0) {
        Lock();
        // The library must let go of the bank before its memory is freed, since the chunk itself
        // is the bank.
        SNDbankremove(bank->slot);
        Unlock();
    }
    TStreamData* data = bank->stream.get();
    bank->slot = -1;
    bank->stream = nullptr;
    bank->bank = nullptr;
    SM_FreeChunk(data);
}

// Joins an 'abnk' with its 'ains' header and takes ownership of both chunks. On failure both are
// freed before it returns false, so the caller must not touch them again.
bool SND_WRAPPER_InitManagedBank(TStreamData* bankData, TStreamData* instrumentHeader) {
    int32_t managed = spManagedBankData[0] ? (spManagedBankData[1] ? -1 : 1) : 0;
    if (managed < 0) {
        Diag_Printf("audio: a third managed bank arrived while two are loaded; refused");
        SM_FreeChunk(bankData);
        SM_FreeChunk(instrumentHeader);
        return false;
    }
    TSNDBank* h = reinterpret_cast<TSNDBank*>(instrumentHeader->data.get());
    h->slot = -1;
    h->managedSlot = static_cast<uint8_t>(managed);
    // Each instrument carries the slot number of its bank, the same index that finds the bank in
    // spManagedBankData.
    for (int i = 0; i < h->instrumentCount; ++i) h->Instruments()[i].managedSlot = static_cast<uint8_t>(managed);
    // Must be set before loadBank, which keeps these bits and adds its own.
    h->flags = kBankManaged | (bankData->subId == 0 ? kBankGlobal : 0u);
    // loadBank has already freed the bank chunk when it fails, so only the header is left to free.
    if (!loadBank(bankData, h)) {
        SM_FreeChunk(instrumentHeader);
        return false;
    }
    // Published only after the load succeeded, so voices cannot find a bank the library does not
    // hold.
    spManagedBankData[managed] = h;
    sManagedHeaders[managed] = instrumentHeader;
    return true;
}

void SND_WRAPPER_FreeManagedBanks(bool global) {
    for (int m = 0; m < 2; ++m) {
        TSNDBank* b = spManagedBankData[m];
        // Banks are picked by their flag, because slots are filled in order of arrival and say
        // nothing about the level.
        if (!b || ((static_cast<uint32_t>(b->flags) & kBankGlobal) != 0) != global) continue;
        spManagedBankData[m] = nullptr;
        freeBank(b);
        // The bank record lies inside this header chunk, so the chunk can go only after freeBank
        // has finished with the record.
        if (sManagedHeaders[m]) SM_FreeChunk(sManagedHeaders[m]);
        sManagedHeaders[m] = nullptr;
    }
}
