// The golfer as the golfer states and the swing see it: its body animation states, the body clip's clock,
// the clip tags and tag marker, its IK record, character flags and club. For a player with a character
// each of these is the character's own: requests go to the animation states (set and applied at once),
// the clock and tags are the body clip's, advanced by the character update. A player without a character
// has no clip for the swing and the end-of-shot states to wait on, so it gets a body of its own with a
// fixed timeline: the swing clip starts at 0.0, reaches its top at 1.0, impact at 1.3 and ends at 2.0
// seconds, every other state's clip runs 0.0 to 1.0; the timeline advances in GSI_Frame, a requested state
// is taken at once, and once the follow-through passes the impact tag the tag marker turns negative.
#pragma once

#include <cstdint>

#include "anim/SKABlender.h"
#include "character/Character.h"

using PlayerNumber_t = int32_t;
struct TIKSkeletonS;

namespace gsi {
// The character animation states the golfer states request.
enum : int32_t {
    kAnimNone = 0,
    kAnimPreHit = 2,
    kAnimAddressHold = 3,
    kAnimFidget = 6,
    kAnimSwing = 7,
    kAnimFollowThrough = 8,
    kAnimSwingDone = 9,
    kAnimShotReaction = 10,
    kAnimBallDrop = 11,
    kAnimTapIn = 12,
    kAnimRemoveBall = 13,
};
// The timeline of a golfer without a character.
constexpr float kSwingTagStart = 0.0f, kSwingTagTop = 1.0f, kSwingTagImpact = 1.3f, kSwingClipEnd = 2.0f;
// How long a character's swing may wait on its clip, in seconds of game time: a computer golfer's
// backswing that has not reached its top since the swing was asked for, and a strike that has not
// reached its impact tag, go on when this passes (twice the fixed timeline's whole swing). The sounds
// take no part in it: the swish follows the club bone, so a held clip makes none, and a late strike
// plays the ball's hit as every strike does.
constexpr float kSwingOverdue = 2.0f * kSwingClipEnd;
constexpr int32_t kClipTags = kCharacterTags;
}  // namespace gsi

// The body of a golfer without a character.
struct GolferOwnBody {
    int32_t current = 0, target = 0;
    TSKATime clock{};
    int32_t tagMarker = 0;
    TCharacterTag tags[gsi::kClipTags] = {};
    uint32_t characterFlags = 0;
    int32_t club = 0, shotType = 0;
    int32_t faceState = 0;
    TIKSkeletonS* ik = nullptr;  // tests may give it one
};

// A view of the player's golfer, valid until the next GSI_Golfer call for that player.
struct GolferBody {
    TCharacter* character;  // null: the golfer's own body
    int32_t& current;
    int32_t& target;
    TSKATime& clock;
    int32_t& tagMarker;
    TCharacterTag* tags;  // kClipTags slots
    uint32_t& characterFlags;
    int32_t& club;
    int32_t& shotType;
    TIKSkeletonS*& ik;  // null without an IK set-up
    uint8_t swingTags;  // the clip has its start, top and impact tags (types 0, 1 and 2)
    // The backswing amount's reference and hold counter (the swing's bookkeeping).
    float& progressRef;
    int32_t& holdCounter;
};

// The player's golfer; null for a player outside 0-3 (and for one that tests mark as having none).
GolferBody* GSI_Golfer(PlayerNumber_t player);
// The animation request: nothing when the target is already the state; from FollowThrough or SwingDone
// the clip rate goes back to 1.0; the state is applied at once (a character's through
// CharacterState_SetSKAState and CharacterState_UpdateSKAState).
void GSI_RequestAnim(PlayerNumber_t player, int32_t state);
// Animation reset: rate 1.0, current and target 0, nothing pending.
void GSI_ResetAnim(PlayerNumber_t player);
// Moves the body clip time (-10000 end, -20000 current, -30000 start; other times kept inside the clip).
void GSI_SetClipTime(PlayerNumber_t player, float time);
// The swing clip's progress in the swing state (a character's: the progress its swing clip measured when
// it was last sampled; the own body's: 0 at the start tag to 1 at the top tag); 0 in other states.
float GSI_SwingProgress(PlayerNumber_t player);
// The body clip time of swing tag 0 (start), 1 (top) or 2 (impact); 0 for a tag the clip lacks.
float GSI_SwingTagTime(PlayerNumber_t player, int32_t which);
void GSI_SetBackwards(PlayerNumber_t player, bool backwards);
bool GSI_PlayingBackwards(PlayerNumber_t player);
// The face state: the character's current one; set through the animation states (pending).
int32_t GSI_FaceState(PlayerNumber_t player);
void GSI_SetFaceState(PlayerNumber_t player, int32_t state);
// The swing's bookkeeping of the golfer: the backswing amount (the swing clip's progress as the swing last
// took it; its reset clears reference and hold counter too), the fidget request and the clip rate.
float GSI_BackswingAmount(PlayerNumber_t player);
void GSI_SetBackswingAmount(PlayerNumber_t player, float amount);
void GSI_ResetBackswingAmount(PlayerNumber_t player);
void GSI_RequestFidget(PlayerNumber_t player);
void GSI_SetClipRate(PlayerNumber_t player, float rate);
// The golfer is still moving into its address pose (its body state is the move into address and that
// move has not handed over yet); the swing does not start meanwhile.
bool GSI_BlendingIntoAddress(PlayerNumber_t player);
// One frame of the bodies of golfers without a character (a character's clock runs in its update); for
// a character, the strike's wait on its impact tag (see kSwingOverdue).
void GSI_BodiesFrame(float dt);
// A character asked for the swing state longer ago than kSwingOverdue (and for nothing since).
bool GSI_BackswingOverdue(PlayerNumber_t player);
// Every own body back to its start.
void GSI_ResetBodies();
