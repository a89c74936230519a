// INTERIM: see anim/AnimInterim.h.
#include "anim/AnimInterim.h"

#include <cstring>

#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"

void Character_InitBoneState(TCharacter* character, TSkeletonState* state) {
    if (!state) return;
    state->Init();
    const TSkeleton* s = character ? character->skeleton : nullptr;
    if (!s) return;
    for (int32_t i = 0; i < s->numBones && i < kStateBones; ++i) {
        std::memcpy(state->bones[i].rot, s->bones[i].localRot, 16);
        std::memcpy(state->bones[i].trans, s->bones[i].localTrans, 16);
    }
}

void Character_PlaceFeetOnGround(TCharacter*) {}

void Character_UpdateFeetTerrainInfo(TCharacter*) {}

bool CrAS_UsingCrAS(int32_t) { return false; }


void Character_LoadAllSACs() {
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    for (const CharacterSelection_t& s : gsCharacterSelection)
        if (s.character) m->MarkSACIDAsDoneStreaming(s.character->model + 3);
}
