#include "audio/SndWrapper.h"

#include "audio/sgp.h"
#include "audio/sserver.h"
#include "audio/sstream.h"
#include "core/GolfAllocator.h"
#include "core/stream.h"
#include "platform/base/Diag.h"
#include "platform/base/Ptr32.h"

float gfMasterVolume = 0.7f;
const char* sStreamFilePath = "AudioStm.ast";

namespace {

constexpr int32_t kStreamBufferBytes = 262144;
constexpr int32_t kSndHeapBytes = 81920;
constexpr int32_t kHwVoiceHeapBytes = 1280;

bool m_bEnabled = false;
void* sHeap_StreamBuffers = nullptr;
void* sHeap_Snd = nullptr;
void* sHeap_HWVoices = nullptr;
STREAMHANDLE sStreamTapHandle = nullptr;
int32_t sStreamTapSndHandle = -1;
void* sStreamTapMemory = nullptr;

void* Alloc(uint32_t size, int32_t alignment, int32_t memoryClass) {
    const QV::TagValuePair cls(QV::kTagMemoryClass, memoryClass);
    const QV::TagValuePair align(QV::kTagAlignment, alignment, &cls);
    return gGolfAllocator.Alloc(size, align);
}

}  // namespace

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
    sStreamTapHandle = nullptr;
    sStreamTapSndHandle = -1;
    return true;
}

bool SND_WRAPPER_InitStreamTap(int32_t tapHandle, int32_t requestId) {
    if (!Snd::System::IsInited() || sStreamTapSndHandle >= 0 || tapHandle == 0) return false;
    const int32_t size = SNDSTRM_overheadtap(2, 50);
    sStreamTapMemory = Alloc(static_cast<uint32_t>(size), 32, 1);
    if (!sStreamTapMemory) {
        Diag_Printf("sound: no memory for the movie's sound tap; the movie plays silent");
        return false;
    }
    sStreamTapHandle = PtrOf<TAPSTRUCTtag>(static_cast<uint32_t>(tapHandle));
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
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
    SNDSTRM_pitchmult(sStreamTapSndHandle, 4096);
    SNDSYS_leavecritical();
    return true;
}

void SND_WRAPPER_StopStreamTap(int32_t, int32_t time) {
    if (sStreamTapSndHandle < 0) return;
    SNDSYS_entercritical();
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
