// The round flags of the game core and the HUD, the golfers' states, characters and tap-in flags that the
// cameras read; camera tests clear them around each case so a case that sets one leaves no trace.
#pragma once

#include "anim/CharacterState.h"
#include "anim/Skeleton.h"
#include "camera/CamGolfer.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "game/GameFlow.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"

// The golfer character a case gives a player: a male golfer with a skeleton of the cameras' seven bones
// (bone n is CamBone_e n through the bone map) and no world matrices until a case sets a bone.
struct CameraTestGolfer {
    TCharacter character{};
    TSkeleton skeleton{};
    float matrices[CAMBONE_COUNT][4][4] = {};
};
inline CameraTestGolfer& TestGolfer() {
    static CameraTestGolfer golfer;
    return golfer;
}

inline TCharacter& GiveGolfer(PlayerNumber_t player = 0) {
    CameraTestGolfer& g = TestGolfer();
    g.character = TCharacter{};
    g.skeleton = TSkeleton{};
    for (auto& m : g.matrices) m[0][0] = m[1][1] = m[2][2] = m[3][3] = 1.0f;
    g.skeleton.numBones = CAMBONE_COUNT;
    g.character.skeleton = &g.skeleton;
    g.character.playerNumber = player;
    g.character.bodyTime.speed = 1.0f;
    static constexpr ReferencedBoneID ids[CAMBONE_COUNT] = {IG_rig, IG_Root, IG_Hips, IG_Head,
                                                            IG_MidSpine, IG_LFoot, IG_RFoot};
    for (int32_t b = 0; b < CAMBONE_COUNT; ++b) gBoneIDMap2SkelIndex[ids[b]] = static_cast<int16_t>(b);
    gsCharacterSelection[player] = {player, &g.character};
    return g.character;
}

// Gives the test golfer's skeleton its world matrices and sets the bone's translation.
inline void SetGolferBone(CamBone_e bone, float x, float y, float z) {
    CameraTestGolfer& g = TestGolfer();
    g.skeleton.matrices = g.matrices;
    g.matrices[bone][3][0] = x;
    g.matrices[bone][3][1] = y;
    g.matrices[bone][3][2] = z;
}

inline void ClearRoundFlags() {
    gg.replaying = 0;
    gg.cameraFlagByte = 0;
    gg.options.specialCameraMask = 0;
    GM_SkillZoneTeeFlag() = 0;
    s_eQueueBetweenGameScorecard = 0;
    for (GolferStateStack& s : GolferStateMachine) s.top = -1;
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        gsCharacterSelection[p] = {p, nullptr};
        GetGamePlayer(p)->replayWord = 0;
        GetGamePlayer(p)->savedPreShotBall = PhysicsBall_t{};
    }
}

// Puts the player's golfer in a state without running the state's entry (the cameras only read it).
inline void SetGolferStateForCameras(PlayerNumber_t player, GolferState state) {
    GolferStateMachine[player].slots[0] = state;
    GolferStateMachine[player].top = 0;
}
