// Secondary-motion chains: creation and the set-up of their bones.
#include "anim/DynChain.h"

#include <cmath>
#include <cstring>

#include "anim/Skeleton.h"
#include "game/GamePlayerManager.h"

TDynamicChainS* DynChain_Create(TSkeleton* skel, int32_t firstBone, int32_t type, int32_t param) {
    if (!skel || firstBone == 255 || firstBone < 0 || firstBone >= skel->numBones) return nullptr;
    // The chain runs down the first child of each bone.
    int32_t n = 1;
    for (int32_t cur = firstBone;;) {
        int32_t next = -1;
        for (int32_t i = cur + 1; i < skel->numBones; ++i)
            if (skel->bones[i].parent == cur) {
                next = i;
                break;
            }
        if (next < 0) break;
        cur = next;
        ++n;
    }
    if (firstBone + n > skel->numBones) n = skel->numBones - firstBone;
    auto* chain = static_cast<TDynamicChainS*>(Anim_Alloc(sizeof(TDynamicChainS)));
    if (!chain) return nullptr;
    std::memset(static_cast<void*>(chain), 0, sizeof *chain);
    chain->bones = static_cast<TDynamicBoneS*>(Anim_Alloc(sizeof(TDynamicBoneS) * n));
    if (!chain->bones) {
        Anim_Free(chain);
        return nullptr;
    }
    chain->firstBone = firstBone;
    chain->numBones = n;
    chain->type = type;
    chain->param = param;
    chain->reinit = 1;
    for (int32_t k = 0; k < n; ++k) DynBone_Init(&chain->bones[k], skel, firstBone + k, type);
    return chain;
}

void DynBone_Init(TDynamicBoneS* bone, TSkeleton* skel, int32_t index, int32_t type) {
    if (!bone || !skel || index < 0 || index >= skel->numBones) return;
    std::memset(static_cast<void*>(bone), 0, sizeof *bone);
    const int32_t parent = skel->bones[index].parent;
    bone->bone = index;
    bone->parent = parent;
    std::memcpy(bone->restTrans, skel->matrices[index][3], 16);
    const float* p = skel->world[parent].pos;
    const float* w = skel->world[index].pos;
    if (type == kDynChain_PonyTail) {
        const float d[3] = {w[0] - p[0], w[1] - p[1], w[2] - p[2]};
        bone->restLength = std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
    } else {
        bone->restLength = 0.5f;
    }
    std::memcpy(bone->rot, skel->world[index].rot, 16);
    std::memcpy(bone->prevRot, skel->world[index].rot, 16);
    for (int32_t k = 0; k < 3; ++k) bone->pos[k] = bone->prevPos[k] = w[k] * skel->boneScale[index][k];
    bone->pos[3] = bone->prevPos[3] = w[3];
}

void DynChain_Free(TDynamicChainS* chain) {
    if (!chain) return;
    Anim_Free(chain->bones);
    Anim_Free(chain);
}

TDynamicChainS* DynChain_Copy(const TDynamicChainS* src) {
    auto* c = static_cast<TDynamicChainS*>(Character_DuplicateMemory(src, 64));
    if (!c) return nullptr;
    c->bones = static_cast<TDynamicBoneS*>(Character_DuplicateMemory(src->bones, 64));
    return c->bones ? c : nullptr;
}
