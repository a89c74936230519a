// Runs of the career drivers' chunk readers over arbitrary bytes: shared by the libFuzzer target and the
// corpus replay in the normal test suite.
//
//   career_chunks: the bytes are offered as the 'KPDB' chunk (every record index from -1 to the count
//   is then asked for) and as the body of a scenario-marker 'Cact' chunk whose sub-id is the key word at
//   bytes 8-11, when there is one, so that its actor record can be found.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "career/GameModeDriver.h"
#include "career/GameModeDriverRTE.h"
#include "core/UStream.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tests/core/CoreSetup.h"
#include "core/GolfAllocator.h"
#include "tests/fuzz/HeapChunk.h"

namespace career_fuzz {

inline constexpr auto* Chunk = &fuzz_support::HeapChunk;

inline void CareerChunks(const uint8_t* in, size_t size) {
    CoreSetUpOnce();
    KorvoProofDB::StreamCallback(Chunk(FourCC("KPDB"), in, size));
    volatile uint32_t sink = 0;
    const int32_t count = static_cast<int32_t>(s_KPDB.GetNumRecords());
    for (int32_t i = -1; i <= count; ++i)
        if (const uint8_t* r = s_KPDB.GetRecord(i))
            for (uint32_t k = 0; k < KorvoProofDB::kRecordSize; ++k) sink = sink + r[k];
    // Give the block back so that runs do not pile up records.
    KorvoProofDB::StreamCallback(Chunk(FourCC("KPDB"), nullptr, 0));

    rteModeDriver.ClearScenarioMarkers();
    TStreamData* cact = Chunk(FourCC("Cact"), in, size);
    cact->subId = size >= 12 ? LoadBig<uint32_t>(in + 8) : 0;
    for (int i = 0; i < 10; ++i) rteModeDriver.ScenarioMarkerActor(cact);
    for (int32_t i = 0; i < rteModeDriver.GetNumScenarioMarkers(); ++i)
        sink = sink + static_cast<uint32_t>(rteModeDriver.GetScenarioMarker(i).id);
    gGolfAllocator.Free(cact, 0);
    rteModeDriver.ClearScenarioMarkers();
}

}  // namespace career_fuzz
