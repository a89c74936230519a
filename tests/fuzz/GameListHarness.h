// One run of the save code's chunk clients over arbitrary bytes: byte 0 picks the chunk (even: the
// maker's game list 'qvgm'; odd: the banner chunk 'MCB '), the rest is the chunk data. The list is parsed,
// counted against the storage and freed again, as the end of a mode frees it. Shared by the libFuzzer
// target and the corpus replay in the normal test suite.
#pragma once

#include "savegame/QVGameList.h"
#include "savegame/SaveBanner.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_game_list {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t choice = input.Byte();
    if (choice & 1) {
        if (TStreamData* c = fuzz::Chunk(FourCC("MCB "), 0, input.Rest(), input.RestSize())) MC_LoadMCBfromStream(c);
        MC_FreeBannerChunks();
        return;
    }
    if (TStreamData* c = fuzz::Chunk(FourCC("qvgm"), 0, input.Rest(), input.RestSize())) MC_LoadQVGameListfromStream(c);
    for (int32_t t = 0; t < numQVGameTitles; ++t) {
        // Every text the parse kept is terminated inside its field.
        volatile size_t n = strnlen(pQVGameTitles[t].title, 64);
        (void)n;
        for (int32_t c = 0; c < pQVGameTitles[t].count; ++c) n = strnlen(pQVGameTitles[t].codes[c], 32);
    }
    MC_FreeQVGameList();
}

}  // namespace fuzz_game_list
