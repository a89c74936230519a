// Shared set-up of the animation tests: the arenas, the animation pools, images copied into game memory
// (clips store 32-bit addresses of their sections), and the writers' golfer.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"
#include "core/GolfAllocator.h"
#include "tests/core/CoreSetup.h"
#include "tools/writers/AnimWriter.h"

inline void AnimSetUpOnce() {
    CoreSetUpOnce();
    static bool pools = (Character_MakeAnimPools(), true);
    (void)pools;
}

// A copy of bytes in game memory, given back at the end of the scope.
struct ArenaBytes {
    char* p = nullptr;
    uint32_t size = 0;
    explicit ArenaBytes(const std::vector<uint8_t>& b) : size(uint32_t(b.size())) {
        p = static_cast<char*>(Anim_Alloc(size ? size : 1));
        if (size) std::memcpy(p, b.data(), size);
    }
    ~ArenaBytes() { Anim_Free(p); }
    ArenaBytes(const ArenaBytes&) = delete;
    ArenaBytes& operator=(const ArenaBytes&) = delete;
};

// A character record with its decode buffers and blender states.
struct TestCharacter {
    TCharacter* c;
    TestCharacter() {
        c = static_cast<TCharacter*>(Anim_Alloc(sizeof(TCharacter)));
        std::memset(static_cast<void*>(c), 0, sizeof *c);
        Character_InitAnimation(c, true);
        c->playerNumber = 0;
    }
    ~TestCharacter() {
        Character_FreeAnimation(c);
        Anim_Free(c);
    }
    TCharacter* operator->() { return c; }
};

inline TSkeleton* LoadGolfer(unsigned char leftHanded = 0, TIKInitS* ik = nullptr, signed char extra = 0) {
    const std::vector<uint8_t> img = anim::WriteSkeleton(anim::GolferSkeleton());
    return SKEL_LoadFromMem(reinterpret_cast<const char*>(img.data()), uint32_t(img.size()), extra, ik, leftHanded, 1);
}

inline void ExpectQuat(const float* q, float x, float y, float z, float w, float tol = 1e-5f) {
    // Equal as rotations: q or -q.
    const float s = (q[0] * x + q[1] * y + q[2] * z + q[3] * w) < 0 ? -1.0f : 1.0f;
    EXPECT_NEAR(q[0] * s, x, tol);
    EXPECT_NEAR(q[1] * s, y, tol);
    EXPECT_NEAR(q[2] * s, z, tol);
    EXPECT_NEAR(q[3] * s, w, tol);
}
