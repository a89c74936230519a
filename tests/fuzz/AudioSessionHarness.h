// One run of the audio driver's chunk readers over arbitrary bytes, then the driver playing what they
// kept. Input: byte 0 the chunk kind (0 'ahdr', 1 'ains' and 'abnk', 2 'astm', 3 'sbnk'), byte 1 the
// level (0 global, else local); for kind 1 a big-endian u32 length of the 'ains' part, then the 'ains'
// bytes and the 'abnk' bytes; for the others the chunk's bytes. After an 'ahdr' every id of its id table
// (while inside the chunk) becomes an emitter whose tracks are turned on, varied and stepped over a few
// frames; after an 'astm' every playlist's first items are looked up. Shared by the libFuzzer target and
// the corpus replay in the normal test suite.
#pragma once

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "core/UStream.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_audio_session {

inline void Frames(int n) {
    for (int i = 0; i < n; ++i) Aud_DriverCycle(1);
}

inline void Run(const uint8_t* in, size_t size) {
    // The driver's own blocks are taken once, before the first run's accounting starts.
    static const bool started = (fuzz::SetUpOnce(), Aud_InitOnce(0));
    if (!started) return;
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t kind = input.Byte();
    const uint32_t subId = input.Byte() ? 1 : 0;
    Stream_InitModule();
    Aud_InitSession(1, 0, 1, 0);
    if (subId) Aud_InitSession(2, 1, 1, 0);
    if (kind == 1) {
        uint32_t insSize = input.Be32();
        if (insSize > input.RestSize()) insSize = static_cast<uint32_t>(input.RestSize());
        if (TStreamData* c = fuzz::Chunk(FourCC("ains"), subId, input.Rest(), insSize)) HLAudEmitterPool_onDownloadInstr(c);
        if (TStreamData* c = fuzz::Chunk(FourCC("abnk"), subId, input.Rest() + insSize, input.RestSize() - insSize))
            HLAudEmitterPool_onDownloadBank(c);
    } else if (kind == 2) {
        if (TStreamData* c = fuzz::Chunk(FourCC("astm"), subId, input.Rest(), input.RestSize())) {
            Ses_ProcessStreamFileHdr(c);
            gGolfAllocator.Free(c, 0);
        }
        if (gpStmFileHdr) {
            const uint32_t p = gpStmFileHdr->playlistCount;
            for (uint32_t i = 0; i < p && i < 64; ++i)
                for (uint16_t item : {uint16_t(0), uint16_t(1), uint16_t(0xFFFE)}) {
                    uint32_t bytes = 0;
                    Ses_GetStreamFromPlayList(Ses_Playlist(i), item, &bytes);
                }
        }
    } else if (kind == 3) {
        for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
            if (gLoadChunkCallbackList[i].chunkId == FourCC("sbnk")) {
                if (TStreamData* c = fuzz::Chunk(FourCC("sbnk"), subId, input.Rest(), input.RestSize()))
                    gLoadChunkCallbackList[i].load(c);
                break;
            }
    } else {
        const uint8_t* body = input.Rest();
        const size_t n = input.RestSize();
        if (TStreamData* c = fuzz::Chunk(FourCC("ahdr"), subId, body, n)) HLAudEmitterPool_onDownloadHdr(c);
        // The ids the chunk names, read from the caller's bytes (the loaded copy may be refused).
        if (n >= 20) {
            const uint32_t count = LoadBig<uint32_t>(body + 4), table = LoadBig<uint32_t>(body + 16);
            for (uint32_t i = 0; i < count && i < 16 && table + 8ull * i + 4 <= n; ++i) {
                const uint32_t id = LoadBig<uint32_t>(body + table + 8 * i);
                const uint8_t e = Aud_EmiAdd(id, static_cast<int16_t>(i) - 1, kAudPosTracked, kAudPosListener, nullptr);
                const float pos[3] = {0.0f, 0.0f, 1.0f + static_cast<float>(i)};
                Aud_EmiSet3DPos(e, pos, nullptr, 0);
                for (uint8_t t = 0; t < 9; ++t) {
                    Aud_EmiSetTrackStatus(e, t, 1);
                    Aud_EmiSetTrackVariation(e, t, static_cast<uint8_t>(i));
                    Aud_EmiSetTrackAttenuation(e, t, 0.5f);
                }
            }
        }
        Frames(3);
        for (int l = 0; l < 2; ++l)
            for (TPerf_S* p = gPerfList[l].head; p; p = p->next.get()) Seq_Step(p, 0, 0);
        Frames(40);
    }
    Aud_ExitSession(1);
    Aud_ExitSession(0);
    Frames(6);  // the voices of the freed performances come back
    if (gpStmFileHdr) {
        AudMemStack_Free(gpStmFileHdr);
        gpStmFileHdr = nullptr;
    }
    Stream_CloseModule();
}

}  // namespace fuzz_audio_session
