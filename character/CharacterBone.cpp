// Whether a character's body clip animates one of its referenced bones.
#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "character/Character.h"

// Looks the bone up in the newest clip on the body blender and tests its channel's flags; a
// missing clip, skeleton or channel table, or an index out of range, gives false.
bool TCharacter::IsBoneAnimating(int32_t bone) const {
    TSkeletonAnimation* clip = nullptr;
    bodyBlender.FindNewestSKA(&clip, -1.0f);
    if (!clip || !skeleton) return false;
    const int32_t index = SKEL_BoneIndex(skeleton, bone);
    if (index < 0 || uint32_t(index) >= clip->numChannels) return false;
    const SKAChannelRec* channels = clip->channels;
    if (!channels) return false;
    return (channels[index].flags & (kSKAChannelAnimated | kSKAChannelTrans)) != 0;
}
