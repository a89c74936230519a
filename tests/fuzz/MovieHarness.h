// One run of the movie chunk-stream reader over arbitrary bytes: the bytes are queued as a movie in
// memory on a chunk stream whose video filter feeds a video sequence, the sequence prefills its ring and
// hands out every decoder block it assembles from the chunks. Input: the stream bytes. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <vector>

#include "core/LLQuibFileIO.h"
#include "core/stream.h"
#include "graphics/VideoSequence.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_movie {

inline void Run(const uint8_t* in, size_t size) {
    // The file layer starts once per program, outside any run's memory.
    static const bool files = (fuzz::SetUpOnce(), File_InitOnce(), true);
    (void)files;
    fuzz::Run run;
    // The stream reads the movie in place; it lies in the game's memory, 32-byte aligned, fenced.
    // A size of 0 asks the stream to find the end itself; a movie in memory always has its size.
    if (size == 0) return;
    uint8_t* image = fuzz::Copy(in, size);
    if (!image) return;
    std::vector<uint8_t> ring(kMovieStreamBytes / 8);
    STREAMHANDLE h = STREAM_create(2, 3, 2, ring.data(), static_cast<uint32_t>(ring.size()));
    if (h) {
        STREAM_setfilter(h, 1, kMovieVideoIdMask, kMovieVideoIdValue, 1);
        STREAM_queuemem(h, image, static_cast<uint32_t>(size), 0);
        VI_vInitModule();
        VI_SVideoSequenceS* s = VI_spCreateVideoSequence();
        if (s) {
            s->streamHandle = s->readHandle = h;
            VI_vSetManagerSlot(s, 0);
            VI_vPlayVideoSequence(s);
            for (int k = 0; k < 64; ++k) {
                unsigned char* block = VI_iVP6NoData(s);
                if (!block) break;
                gGolfAllocator.Free(block, 0);
            }
            if (s->bAccepting) VI_vStopAccepting(s);
            STREAM_destroy(s->readHandle);
            s->streamHandle = s->readHandle = nullptr;
            VI_vFreeVideoSequence(s);
        } else {
            STREAM_destroy(h);
        }
    }
    gGolfAllocator.Free(image, 0);
}

}  // namespace fuzz_movie
