// One run of the sound-bank reader over arbitrary bytes taken as a bank: shared by the libFuzzer target
// and the corpus replay in the normal test suite.
//
// The bank's two header sizes are cut to the input's length first (the library trusts them as the
// size of the block it was handed), then every patch slot is looked up and every timbre parsed, and
// everything a parsed timbre points at is read. The bank lies in a block of exactly the input's size, so
// any read outside it is caught by the address sanitizer.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "audio/sgp.h"
#include "platform/base/Endian.h"

namespace sound_bank {

inline void Touch(const void* p, size_t n) {
    volatile uint8_t sum = 0;
    const uint8_t* b = static_cast<const uint8_t*>(p);
    for (size_t i = 0; i < n; ++i) sum = static_cast<uint8_t>(sum + b[i]);
}

// Cuts the header sizes to the block; returns false when the block cannot hold a bank header at all.
inline bool FitHeader(uint8_t* bank, size_t size) {
    if (size < 20) return false;
    uint32_t a = LoadBig<uint32_t>(bank + 8), b = LoadBig<uint32_t>(bank + 12);
    if (a > size) a = static_cast<uint32_t>(size);
    if (b > size - a) b = static_cast<uint32_t>(size - a);
    StoreBig<uint32_t>(bank + 8, a);
    StoreBig<uint32_t>(bank + 12, b);
    return true;
}

// Parses every timbre of every patch; returns how many parsed cleanly.
inline int ReadAll(const uint8_t* bank) {
    const uint32_t hs = SNDBANKI_headersize(bank);
    if (!hs) return 0;
    const uint8_t* end = bank + hs;
    int good = 0;
    const int32_t count = LoadBig<uint16_t>(bank + 6);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = SNDBANKI_patch(bank, i);
        if (!p) continue;
        Touch(p, 4);
        SNDTAGCURSOR cur{p + 4, end};
        bool more = true;
        for (int timbres = 0; more && timbres < 4096; ++timbres) {
            SNDIPATCHHEADER h;
            if (SNDI_parsetimbre(&cur, bank, end, &h, &more) != 0) continue;
            ++good;
            Touch(h.envelope, 8u * h.stageCount);
            if (h.volCurve) Touch(h.volCurve, 128);
            if (h.bendCurve) Touch(h.bendCurve, 128);
            if (h.volMod) Touch(h.volMod, h.volModSteps);
            if (h.pitchMod) Touch(h.pitchMod, h.pitchModSteps);
            for (int u = 0; u < h.userDataCount; ++u) Touch(h.userData[u], h.userLength[u]);
            for (int c = 0; c < 6; ++c) {
                if (h.decoder[c]) Touch(h.decoder[c], 40);
                if (h.loopContext[c]) Touch(h.loopContext[c], 6);
                if (h.stretch[c]) Touch(h.stretch[c], h.stretchLength[c]);
            }
            if (h.physAddr) Touch(h.physAddr, 4);
        }
    }
    return good;
}

inline int Run(const uint8_t* in, size_t size) {
    std::vector<uint8_t> bank(in, in + size);
    if (!FitHeader(bank.data(), bank.size())) return 0;
    SNDBANKI_sampledatafits(bank.data(), static_cast<uint32_t>(bank.size()));
    return ReadAll(bank.data());
}

}  // namespace sound_bank
