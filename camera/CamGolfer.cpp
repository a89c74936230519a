/*
 * Answers the cameras' questions about a golfer by going from the player number to the selected
 * character, and from there to its skeleton or clips. The queries look the character up afresh
 * each time and keep nothing between calls, so a changed selection shows at once. Only the tap-in
 * flag comes from the player record instead.
 */
#include "camera/CamGolfer.h"

#include <cstring>

#include "anim/CharacterState.h"
#include "anim/SKA.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "game/GamePlayer.h"

namespace {

bool ValidPlayer(PlayerNumber_t player) {
    return player >= 0 && player < 4;
}

// Indexed by CamBone_e, so the order must follow that enum.
constexpr ReferencedBoneID kBoneIds[CAMBONE_COUNT] = {IG_rig, IG_Root, IG_Hips, IG_Head,
                                                      IG_MidSpine, IG_LFoot, IG_RFoot};

}  // namespace

TCharacter* CamGolfer_Character(PlayerNumber_t player) {
    return ValidPlayer(player) ? gsCharacterSelection[player].character : nullptr;
}

bool CamGolfer_Bone(PlayerNumber_t player, CamBone_e bone, float (*matrix)[3]) {
    const TCharacter* c = CamGolfer_Character(player);
    if (!c || !c->skeleton || !c->skeleton->matrices || bone < 0 || bone >= CAMBONE_COUNT) return false;
    const TSkeleton* s = c->skeleton;
    const int32_t index = Character_IsHumanGender(c->gender) ? SKEL_BoneIndex(s, kBoneIds[bone]) : 1;
    // Covers both ways of finding the index: the fixed bone 1 needs a skeleton of at least two
    // bones.
    if (index < 0 || index >= s->numBones) return false;
    for (int r = 0; r < 4; ++r)
        for (int k = 0; k < 3; ++k) matrix[r][k] = s->matrices[index][r][k];
    return true;
}

bool CamGolfer_ClipName(PlayerNumber_t player, bool blend, char (&out)[17]) {
    const TCharacter* c = CamGolfer_Character(player);
    if (!c) return false;
    const void* clip = blend && c->currentClips[1] ? c->currentClips[1] : c->currentClips[0];
    if (!clip) return false;
    const char* name = static_cast<const TSkeletonAnimation*>(clip)->name;
    // Reads at most 16 characters, as the name may fill its field without a zero. That leaves the
    // 17th place of out for the terminator.
    const size_t n = strnlen(name, sizeof out - 1);
    std::memcpy(out, name, n);
    out[n] = '\0';
    return true;
}

bool CamGolfer_LeftHanded(PlayerNumber_t player) {
    const TCharacter* c = CamGolfer_Character(player);
    return c && c->skeleton && c->skeleton->leftHanded;
}

bool CamGolfer_TappedIn(PlayerNumber_t player) {
    // The range test comes first, so no record is asked for a player outside 0 to 3.
    return ValidPlayer(player) && (GetGamePlayer(player)->replayWord & 8) != 0;
}

int32_t CamGolfer_SkaState(PlayerNumber_t player) {
    return CharacterState_GetCurrentSKAState(CamGolfer_Character(player));
}
