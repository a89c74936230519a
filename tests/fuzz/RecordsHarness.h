// One run of the global record readers over arbitrary bytes: the record book ('rcrd') and a save banner
// or icon ('bnnr', the sub-id choosing which). Input: byte 0 picks the chunk and the sub-id; the rest is
// the chunk data. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "core/GLOBALS.h"
#include "savegame/SaveBanner.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_records {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t choice = input.Byte();
    if (choice & 0x80) {
        if (TStreamData* c = fuzz::Chunk(FourCC("rcrd"), 0, input.Rest(), input.RestSize())) RECORDS_LoadFromStream(c);
    } else {
        if (TStreamData* c = fuzz::Chunk(FourCC("bnnr"), choice & 0x7F, input.Rest(), input.RestSize()))
            SAVE_BANNER_ICON_LoadFromStream(c);
    }
}

}  // namespace fuzz_records
