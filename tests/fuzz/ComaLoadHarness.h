// One run of the course-material loader over arbitrary bytes (the whole input is the 'COMA' chunk's
// data), then every record it took through the physics' reads of a material: the accessors, the
// anticipated lie, a preview ball's lie and a bounce on it. The list before the run is restored after it.
// Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "shot/MaterialTypes.h"
#include "shot/Physics.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_coma {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    TGD_MaterialInfo* const before = materials;
    const int32_t countBefore = numMaterials;
    if (TStreamData* chunk = fuzz::Chunk(FourCC("COMA"), 0, in, size)) LoadCourseMaterialsfromStream(chunk);
    volatile float sink = 0.0f;
    const int32_t n = MaterialTypes::getNumMaterials();
    for (int32_t i = -1; i <= n; ++i) {
        TGD_MaterialInfo* m = MaterialTypes::getMaterial(i);
        sink = sink + float(MaterialTypes::getLieID(i)) + MaterialTypes::getRestitution(i) +
               float(MaterialTypes::getFlags(i)) + float(Physics_GetAnticipatedLieFromSurface(m));
        if (!m) continue;
        PhysicsBall_t ball{};
        ball.flags = kBallPreview | kBallDeterministic;
        ball.motionState = kBallFlying;
        ball.velocity[0] = 3.0f;
        ball.velocity[1] = -8.0f;
        ball.spin[2] = 0.2f;
        Physics_SetLie(&ball, m);
        if (Material_IsGoodSurface(m)) {
            float normal[4] = {0.0f, 1.0f, 0.0f, 0.0f};
            sink = sink + Physics_HandleCollision(&ball, normal, m);
        }
    }
    (void)sink;
    if (materials != before) {
        gGolfAllocator.Free(materials, 0);
        materials = before;
        numMaterials = countBefore;
    }
}

}  // namespace fuzz_coma
