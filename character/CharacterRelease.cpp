// A character letting go of a clip that is being unloaded.
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "character/Character.h"

// Drops every reference the character holds to one clip, by comparing pointers in its blenders,
// current clips, reusable state clips, skeleton IK and decode channels. It must run while the clip
// is still in memory, because the face animation is read from it. A blender that holds the clip is
// reset as a whole.
void TCharacter::ReleaseReferencesTo(const TSkeletonAnimation* clip) {
    if (!clip) return;
    const TMTAnimation* face = clip->morph;
    if (face && faceBlender.IsMTAInBlender(face)) faceBlender.ResetBlender(SKABlend_Linear, 0);
    if (bodyBlender.IsSKAInBlender(clip)) bodyBlender.ResetBlender(SKABlend_Linear, 0);
    if (talkyBlender.IsSKAInBlender(clip)) talkyBlender.ResetBlender(SKABlend_Linear, 0);
    for (int32_t i = 0; i < 4; ++i) {
        // Slot 1 holds the face animation, not the clip itself, so it is compared with that; a
        // clip without one leaves slot 1 alone.
        const void* target = i == 1 ? static_cast<const void*>(face) : static_cast<const void*>(clip);
        if (target && currentClips[i] == target) currentClips[i] = nullptr;
    }
    if (newestBodyClip == clip) newestBodyClip = nullptr;
    if (skeleton && skeleton->ik && skeleton->ik->addressClip == clip) skeleton->ik->addressClip = nullptr;
    // The clips the animation states keep for reuse go with it too.
    if (reactionClip == clip) reactionClip = nullptr;
    if (tapInClip == clip) tapInClip = nullptr;
    if (swingClip == clip) swingClip = nullptr;
    for (TSKADecodeChannel& d : decode) {
        if (d.clip != clip) continue;
        d.frame = -1;
        d.clip = nullptr;
        d.consts = d.rot8 = d.rot16 = d.end = nullptr;
    }
}
