// Runs of the biography chunk clients and the biography screen's reading over arbitrary bytes: shared by
// the libFuzzer target and the corpus replay in the normal test suite.
//
//   golfer_bio: input of frames [which, size hi, size lo, bytes...]; an even `which` hands the bytes over as
//   a "BIO " chunk, an odd one as "BIOs" (a later chunk replaces the earlier); then the biography screen
//   fills its variables for golfers -1 to 64 and for every golfer id a record holds, and both copies are
//   released.
#pragma once

#include <cstdint>
#include <cstring>

#include "createplayer/FEManager.h"
#include "frontend/UICharBio.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "tests/fuzz/HeapChunk.h"

namespace fuzz_golfer_bio {

inline void Run(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    fuzz_support::ForEachFrame(in, size, [](uint8_t which, const uint8_t* bytes, size_t n) {
        if ((which & 1) == 0) FE_CharBios_LoadBIOfromStream(fuzz_support::HeapChunk(FourCC("BIO "), bytes, n));
        else FE_CharBios_LoadBIOStringsfromStream(fuzz_support::HeapChunk(FourCC("BIOs"), bytes, n));
    });
    volatile size_t sink = 0;
    UICharBio& b = gUICharBio;
    auto read = [&](int32_t golfer) {
        if (!b.Fill(golfer)) return;
        sink = sink + std::strlen(b.mName) + std::strlen(b.mNickname) + std::strlen(b.mBirthplace) +
               std::strlen(b.mLine) + std::strlen(b.mBio) + std::strlen(b.mHeightMetres.c_str()) +
               static_cast<uint32_t>(b.mWeightKilograms);
    };
    for (int32_t g = -1; g <= 64; ++g) read(g);
    const uint32_t count = characterBio != nullptr ? characterBioSize / sizeof(CharBioRecord) : 0;
    for (uint32_t i = 0; i < count && i < 64; ++i)
        read(static_cast<int32_t>(reinterpret_cast<const CharBioRecord*>(characterBio)[i].golfer));
    (void)sink;
    FE_CharBios_Release();
}

}  // namespace fuzz_golfer_bio
