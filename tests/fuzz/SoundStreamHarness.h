// One run of the sound-stream reader and the ".dsp" check over arbitrary bytes: shared by the libFuzzer
// target and the corpus replay in the normal test suite.
//
// The first byte picks the reader. 'D': the rest is a ".dsp" file, checked in a block of exactly its
// size; an accepted file's data is read up to its end address. Anything else: the rest is a sound stream.
// Each of its chunks is read by the header reader in a block of exactly the chunk's size, then the whole
// stream is queued on a stream channel of a running library (through a tap of a chunk ring, from
// memory) and played for a while.
#pragma once

#include <cstdint>
#include <cstring>
#include <vector>

#include "audio/ControllerAudio.h"
#include "audio/sstream.h"
#include "core/stream.h"
#include "platform/base/Endian.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"

namespace sound_stream {

inline void Touch(const void* p, size_t n) {
    volatile uint8_t sum = 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + b[i]);
}

inline uint8_t* Arena(size_t offset) {
    return reinterpret_cast<uint8_t*>(OS_MEM2_BASE) + offset;
}

inline void StartLibrary() {
    static const bool started = [] {
        OSInit();
        Clock_SetMode(ClockMode::Virtual);
        Snd::Memory::SetHeap(Snd::kDeviceMixer, Arena(0), 81920);
        Snd::Memory::SetHeap(Snd::kDeviceDsp, Arena(81920), 1280);
        Snd::System::SetVoices(Snd::kDeviceDsp, 40);
        Snd::System::Init();
        return true;
    }();
    (void)started;
}

// Returns 1 when the file was accepted.
inline int RunDsp(const uint8_t* in, size_t size) {
    std::vector<uint8_t> file(in, in + size);
    if (!ControllerAudio_CheckDsp(file.data(), static_cast<uint32_t>(file.size()), "input")) return 0;
    const uint32_t end = LoadBig<uint32_t>(file.data() + 20);
    Touch(file.data() + 96, end / 2 + 1);
    return 1;
}

// Returns the number of headers read cleanly.
inline int ReadHeaders(const uint8_t* in, size_t size) {
    int good = 0;
    size_t at = 0;
    while (size - at >= 8) {
        const uint32_t id = QV::Endian::little_get(in + at, 4);
        const uint32_t n = QV::Endian::little_get(in + at + 4, 4) & 0xFFFFFFu;
        if (n < 8 || n > size - at) break;
        if (id == kSndStreamHeaderId) {
            std::vector<uint8_t> chunk(in + at, in + at + n);
            SNDSAMPLEFORMAT f;
            SNDSAMPLEATTR a;
            int32_t frames = 0;
            if (SNDI_patchtohdr(chunk.data(), n, &f, &a, &frames) > 0) {
                ++good;
                for (int c = 0; c < 6; ++c)
                    if (f.stretch[c]) Touch(f.stretch[c], f.stretchLength[c]);
                for (int u = 0; u < 4; ++u)
                    if (a.userData[u]) Touch(a.userData[u], a.userLength[u]);
            }
        }
        at += n;
    }
    return good;
}

inline void PlayStream(const uint8_t* in, size_t size) {
    StartLibrary();
    constexpr size_t kRingAt = 2 << 20, kChannelAt = 1 << 20;
    constexpr uint32_t kRingBytes = 128 * 1024;
    STREAMHANDLE ring = STREAM_create(4, 1, 1, Arena(kRingAt), kRingBytes);
    if (!ring) return;
    SNDPLAYOPTS opts;
    SNDplaysetdef(&opts);
    const int32_t stream = SNDSTRM_createtap(ring, &opts, 2, 8, Arena(kChannelAt), SNDSTRM_overheadtap(2, 8));
    if (stream >= 0 && size > 0) {
        const int32_t request = STREAM_queuemem(ring, in, static_cast<uint32_t>(size), kSndStreamEndId);
        if (request != 0) SNDSTRM_queuerequestid(stream, 0, request);
        for (int i = 0; i < 40; ++i) {
            SNDSTRMI_service();
            Clock_Step(OSMillisecondsToTicks(3));
        }
    }
    if (stream >= 0) SNDSTRM_destroy(stream);
    STREAM_destroy(ring);
}

inline int Run(const uint8_t* in, size_t size) {
    if (size == 0) return 0;
    if (in[0] == 'D') return RunDsp(in + 1, size - 1);
    const int good = ReadHeaders(in + 1, size - 1);
    PlayStream(in + 1, size - 1);
    return good;
}

}  // namespace sound_stream
