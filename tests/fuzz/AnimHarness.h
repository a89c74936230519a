// Runs of the skeleton, clip and morph-clip loaders over arbitrary bytes: shared by the libFuzzer targets
// and the corpus replay in the normal test suite.
//
//   skeleton: the bytes are a skeleton image (left-handed when their count is odd), loaded with the IK
//   settings and bone lookup, then posed and transformed.
//   anim_clip: the bytes are a clip image, loaded in place and sampled at a few times.
//   morph_clip: the bytes are a morph clip, loaded in place and every channel sampled.
#pragma once

#include <cstdint>
#include <cstring>

#include "anim/MTA.h"
#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_anim {

inline void Skeleton(const uint8_t* in, size_t size) {
    fuzz::Run run;
    gsIKEnabled = 1;
    TSkeleton* s = SKEL_LoadFromMem(reinterpret_cast<const char*>(in), static_cast<uint32_t>(size), 0, &gsIKInit,
                                    static_cast<unsigned char>(size & 1), 1);
    if (s) {
        TSkeletonState st;
        st.Init();
        std::memset(st.rotWritten, 0xFF, sizeof st.rotWritten);
        std::memset(st.transWritten, 0xFF, sizeof st.transWritten);
        SKEL_UpdateState(s, &st, 1, 1, -1, -1, 0.5f, nullptr);
        SKEL_Free(s);
    }
    gsIKEnabled = 0;
}

inline void Clip(const uint8_t* in, size_t size) {
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 16);
    if (!p) return;
    int32_t imageSize = 0;
    TSkeletonAnimation* c = SKA_LoadFromMem(reinterpret_cast<char*>(p), static_cast<uint32_t>(size), &imageSize, 16);
    if (c) {
        TSkeletonState st;
        st.Init();
        for (float t : {0.0f, 0.37f, 1.0f, 1.0e9f}) {
            gInvertYZSKAData = t > 0.5f;
            SKA_Update(nullptr, c, &st, t, nullptr);
            SKA_GetSwingProfileArcLen(c, t);
        }
        gInvertYZSKAData = 0;
    }
    gGolfAllocator.Free(p, 0);
}

inline void Morph(const uint8_t* in, size_t size) {
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 4);
    if (!p) return;
    TMTAnimation* m = MTA_LoadFromMem(reinterpret_cast<char*>(p), static_cast<uint32_t>(size), nullptr);
    if (m) {
        const TMTATargetS* targets = m->targets;
        for (uint32_t t = 0; t < m->numTargets; ++t)
            for (uint32_t k = 0; k < targets[t].numChannels; ++k)
                for (float time : {0.0f, 0.5f, 1.0e9f}) {
                    float a, b;
                    MTA_GetInterpolatedFrameInfo(&targets[t].channels.get()[k], &a, &b, time);
                }
    }
    gGolfAllocator.Free(p, 0);
}

}  // namespace fuzz_anim
