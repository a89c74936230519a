// Face morph weights of the skinned models: blending two face states.
#include "anim/BlendState.h"
#include "character/Character.h"

void SKN_BlendMTAStates(float factor, TMorphState* from, TMorphState* to, TMorphState* out) {
    if (!from || !to || !out) return;
    for (int32_t g = 0; g < kMorphGroups; ++g) {
        const uint32_t bits = from->groups[g].changed | to->groups[g].changed;
        out->groups[g].changed = bits;
        for (int32_t k = 0; k < kMorphWeights; ++k) {
            if (!((bits >> k) & 1u)) continue;
            const float a = from->groups[g].weights[k];
            out->groups[g].weights[k] = a + factor * (to->groups[g].weights[k] - a);
        }
        from->groups[g].changed = 0;
        to->groups[g].changed = 0;
    }
}
