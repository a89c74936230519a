// A fast particle system laid out by hand for drawing tests: the system record, its init part A,
// simulation record and up to 16 packets in static storage (below 4 GiB, as the arenas are, so the
// system's 32-bit pointers can hold them). Untextured (type 1) unless a test says otherwise.
#pragma once

#include <cstdint>
#include <cstring>

#include "course/FastParticles.h"

struct ParticleRig {
    static constexpr int kMaxPackets = 16;
    alignas(64) uint8_t systemBytes[sizeof(TEffect_FastParticleSystemS) + 4 * kMaxPackets + 64];
    alignas(64) TEffect_FastParticleSystemVUdataS vu;
    alignas(16) TEffect_FastParticleInitPartAS a;
    alignas(64) TEffect_FastParticlePacketS packets[kMaxPackets];
    alignas(16) float matrix[4][4];

    TEffect_FastParticleSystemS& sys() { return *reinterpret_cast<TEffect_FastParticleSystemS*>(systemBytes); }
    TEffect_FastParticlePacketS& packet(int i) { return packets[i]; }

    // A cleared system of `count` packets: white, sizes up to 2, spin unlimited for 10 s.
    TEffect_FastParticleSystemS& Reset(int count = 1) {
        std::memset(systemBytes, 0, sizeof systemBytes);
        std::memset(static_cast<void*>(&vu), 0, sizeof vu);
        std::memset(static_cast<void*>(&a), 0, sizeof a);
        std::memset(static_cast<void*>(packets), 0, sizeof packets);
        TEffect_FastParticleSystemS& s = sys();
        s.spPartA = &a;
        s.spVU = &vu;
        a.particleType = 1;
        for (int i = 0; i < count; ++i) s.aspPackets[i] = &packets[i];
        s.sNumPackets = int16_t(count);
        s.sSlotCount = int16_t(16 * count);
        vu.MaxSize = 2.0f;
        vu.Wind[2] = 10.0f;
        for (int i = 0; i < 3; ++i) vu.RGBAMax[i] = 255.0f;
        vu.RGBAMax_Alpha = 255.0f;
        vu.nbFramesU = vu.nbFramesV = 1.0f;
        return s;
    }
};

// The one rig of a test program (static storage).
inline ParticleRig& TheParticleRig() {
    static ParticleRig rig;
    return rig;
}
