// A character's motion against the world: the ground test points and the terrain under them, the feet
// planted and the legs bent to the ground, and the per-frame corrections of the pose.
#pragma once

#include <cstdint>

#include "character/Character.h"

struct TGD_TerrainInfo;

// The course's terrain data, or null without a hole.
TGD_TerrainInfo* Character_TerrainData();
// The game's current tee setting (0 to 3).
int32_t Character_CurrentTeeSetting();

// Human golfers: the toe and heel test points in world space (from the body skin's foot points, else
// from the toes' axes and the foot reaches), and the club head's when the golfer has clubs.
void Character_UpdateTestPoints(TCharacter* character);
// The ground under a foot point at height y from its supporting and covering surfaces (heights below
// -60000 mean none; classes are the materials' lie classes); -65536.125 for no ground. The chosen
// normal, or (0, 1, 0, 0) for none, goes to normalOut.
float Character_FeetGroundChoice(float y, float sup, uint32_t supClass, const float* supNormal, float cov,
                                 uint32_t covClass, const float* covNormal, int32_t tee, float* normalOut);
// The ground heights (and with refreshNormals the normals) under the four foot points; a point without
// ground keeps its old height. Nothing without terrain data.
void Character_UpdateFeetTerrainInfo(TCharacter* character, int32_t refreshNormals);
// Human golfers stand on the lowest of the four ground heights (the test points move with them) and
// take the mean ground normal; other characters stand on the ground under their root.
void Character_PlaceFeetOnGround(TCharacter* character);
// Bends the animated legs (right, left) so each foot reaches ground lying above it and tilts it to the
// slope, then transforms the touched bones.
void Character_IKCharacterToGround(TCharacter* character, uint8_t right, uint8_t left);
void Character_IKLegToGround(TCharacter* character, TGD_TerrainInfo* terrain, int32_t side, int32_t leg, int32_t knee,
                             int32_t foot, int32_t toe, int32_t heelPoint, int32_t toePoint);

struct TIKSkeletonS;
class TSkeletonState;
// The IK record's bone set emptied and every chain link's rotation back to identity.
void Character_ClearIKTargets(TIKSkeletonS* ik);
// Unless the body blender's newest clip animates the club head, its bone in `state` takes the pose of
// the current club's skin (human golfers with clubs).
void Character_PoseClubHeadFromClub(TCharacter* character, TSkeletonState* state);

// A named bone of the character: bone 1 for characters that are not human, the mirrored bone for a
// left-handed skeleton; -1 when the skeleton lacks it.
int32_t Character_Bone(const TCharacter* character, int32_t id);
// Whether the game turned face animation off.
bool Character_NoFaceAnimation();

// Eyes to the camera of the player's view while tag 18 is due, faded in and (after tag 19) out over
// 0.2 s.
void Character_UpdatePointEyesAtCamera(TCharacter* character);
// Multiplies the local translation of every bone either state wrote or forces by the bone's length
// scale, and clears the forced sets; either state may be null.
void Character_ApplyMergedBoneScaleLengthModifiersFromSKA(TSkeleton* skeleton, TSkeletonState* a, TSkeletonState* b);
// The hunch-over amount follows its target at 1.5 a second.
void Character_UpdateHunchOverAnimation(TCharacter* character);
// The club parented by the clip of the body blender's later child.
void Character_CheckClubParenting(TCharacter* character);
// True when the current body clip carries a speech-begin tag.
bool Character_HasTalkyBeginTag(TCharacter* character);
// True once the body clock has reached the current body clip's speech-begin tag (false without one).
bool Character_HasReachedTalkyBegin(const TCharacter* character);
// Turns the arms out by the skeleton's elbows-out amount, the hands keeping their world pose.
void Character_DoElbowsOut(TCharacter* character);
// Turns `bone` by `angle` about the axis from it toward `toward` (skeleton indices; -1 none). Coincident
// bones leave the pose alone.
void Character_RotateAbout2BoneAxis(TCharacter* character, float angle, int32_t bone, int32_t toward);
// Bends the club's shaft so its head stays above the ground it would go into.
void Character_KeepClubAboveGround(TCharacter* character);
// The ball held, placed in the hand or tossed by the golfer's clip.
void Character_UpdateBallAnimation(TCharacter* character);
