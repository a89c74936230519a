// Skin pose: the inverse bind matrices, the per-frame bone and weight-group matrices, the matrix
// channel overrides, and steering the eyes toward a target.
#include <cmath>
#include <cstring>

#include "anim/BlendState.h"
#include "anim/Skeleton.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/Quat.h"
#include "core/mat44flt.h"
#include "platform/base/Diag.h"

namespace {
// Prepares the matrices that a skin is drawn with. SKN_InitDefaultPose derives the inverse bind
// matrices from the bind pose; SKN_UpdateMatrices then fills skin->matrices, bones first and
// blended weight groups behind them, and SKN_UpdateChannels points the matrix channels in use at
// that array. The two updates share the usedMatrices and usedChannels bitsets, which
// sAddSwapSubnodeBits fills from the selection in state buffer 0, so matrices have to be updated
// before channels. SKN_PointEyesAtTarget stands apart and works on morph weights alone.
bool DataPresent(const HWChannelT& c) { return c.data.raw() != 0 && c.data.raw() != kChannelNotArrived; }
}  // namespace

// Bones below sharedBones keep their index in the skeleton and the others shift: with sharedBones
// 10 and boneOffset 50, bone 9 maps to 9 and bone 10 to 60. The mapping is checked before the pose
// is touched, so a mismatch leaves the header unchanged.
void SKN_InitDefaultPose(TSkin* skin, TSkeleton* skel, int32_t boneOffset, int32_t sharedBones) {
    if (!skin || !skin->header || !skel) return;
    TSKNHeaderS* h = skin->header;
    const int32_t bones = static_cast<int32_t>(h->numBones);
    if (bones == 0 || !h->pose || !skin->invPose) return;
    auto skelBone = [&](int32_t j) { return j < sharedBones ? j : j + boneOffset; };
    for (int32_t j = 1; j < bones; ++j) {
        const int32_t sb = skelBone(j);
        if (sb < 0 || sb >= skel->numBones) {
            Diag_Printf("skin: %d bones (offset %d) are more than the skeleton's %d", bones, boneOffset, skel->numBones);
            return;
        }
    }
    TSKNPoseRecord* pose = h->pose;
    // The records are composed in place, and the flag keeps a second call from applying the
    // parents twice. A parent needs a lower index than its child, since it must already be
    // absolute when the child reads it.
    if (!(h->flags & kSkinPoseAbsolute)) {
        for (int32_t j = 1; j < bones; ++j) {
            const int32_t parent = skel->bones[skelBone(j)].parent;
            // A bone with no parent inside the skin keeps its record, which then counts as
            // absolute.
            if (parent < 0 || parent >= bones || parent == j) continue;
            TSKNPoseRecord& b = pose[j];
            TSKNPoseRecord& p = pose[parent];
            float rotated[4], moved[4], rot[4];
            Quat_RotateVector(p.rot, b.trans, rotated);
            Quat_Add(rotated, p.trans, moved);
            moved[3] = 0.0f;
            std::memcpy(b.trans, moved, sizeof moved);
            Quat_Multiply(b.rot, p.rot, rot);
            std::memcpy(b.rot, rot, sizeof rot);
        }
        h->flags |= kSkinPoseAbsolute;
    }
    float(*inv)[4][4] = skin->invPose.get();
    for (int32_t j = 0; j < bones; ++j) {
        float m[4][4];
        Quat_QuatToMatrix(pose[j].rot, m);
        m[3][0] = pose[j].trans[0];
        m[3][1] = pose[j].trans[1];
        m[3][2] = pose[j].trans[2];
        m[3][3] = 1.0f;
        mat44flt_InvertNormalized(m, inv[j]);
    }
}

// Bits are only added, so the caller clears both sets first and can then merge the subnodes of
// several parts.
void sAddSwapSubnodeBits(TSkin* skin, int32_t subNode) {
    const HWDataHeaderT* m = SKN_Model(skin);
    const TSKNHeaderS* h = skin->header;
    if (!m || !skin->usedMatrices || subNode < 0) return;
    IteratorS it;
    const HWSIteratorSubnodeInitT init{m, subNode};
    for (hwsIteratorSubnodeChannelCreate(&it, &init); it.valid; it.Advance()) {
        const auto* c = static_cast<const HWChannelT*>(it.current);
        if (!DataPresent(*c)) continue;
        if ((c->flags & kChanMatrix) == kChanMatrix && skin->usedChannels) {
            for (uint32_t b = 0; b < h->numBindings; ++b)
                if (h->bindings[b].channel == static_cast<uint32_t>(it.index)) Bit_Set(skin->usedChannels, static_cast<int32_t>(b));
        } else if ((c->flags & kChanVertex) && (c->flags & kChanPosition)) {
            const uint8_t* d = c->data.get();
            for (uint32_t v = 0; v < c->count; ++v) {
                int16_t mi;
                // Position records are 8 bytes with the matrix index in the last two, so vertex 2
                // has its index at bytes 22 and 23.
                std::memcpy(&mi, d + v * 8 + 6, 2);
                if (mi >= 0 && static_cast<uint32_t>(mi) < h->numMatrices) Bit_Set(skin->usedMatrices, mi);
            }
        }
    }
}

// Bones below firstBone are left as they are. The order matters: used bits first, then the bone
// copy, then the weight groups, which read the copied bones.
void SKN_UpdateMatrices(TSkin* skin, TSkeleton* skel, int32_t sourceOffset, int32_t firstBone, int32_t) {
    if (!skin || !skin->header || !(skin->flags & kSkinBuffersAllocated) || !skin->matrices) return;
    TSKNHeaderS* h = skin->header;
    const int32_t bones = static_cast<int32_t>(h->numBones);
    if (bones <= firstBone || firstBone < 0) return;
    float(*out)[4][4] = skin->matrices.get();
    const bool ownPalette = skel && skel->skinMatrices == out;
    // The sum is done in 64 bits so that a large offset cannot wrap. With 60 bones and offset 10
    // the last source is 69, which needs a skeleton of at least 70. Returning here leaves
    // kSkinRebuildUsed set, so the rebuild stays pending.
    if (skel && !ownPalette && skel->skinMatrices &&
        (static_cast<int64_t>(bones) - 1 + sourceOffset >= skel->numBones || firstBone + sourceOffset < 0)) {
        Diag_Printf("skin: %d bones (offset %d) are more than the skeleton's %d", bones, sourceOffset, skel->numBones);
        return;
    }
    if (skin->flags & kSkinRebuildUsed) {
        skin->flags &= ~kSkinRebuildUsed;
        // Bitsets are whole 32-bit words: 33 matrices take 2 words, 8 bytes.
        std::memset(skin->usedMatrices.get(), 0, (h->numMatrices + 31) / 32 * 4);
        if (skin->usedChannels) std::memset(skin->usedChannels.get(), 0, (h->numBindings + 31) / 32 * 4);
        const HWDataHeaderT* m = SKN_Model(skin);
        if (m && skin->partStates[0])
            for (int32_t p = 0; p < m->numParts; ++p) {
                const SkinPart_StatePair sel = skin->partStates[0][p];
                if (sel.state >= 0 && sel.sub >= 0)
                    sAddSwapSubnodeBits(skin, HWModel_GetSwapSubNodeIndex(m, p, sel.state, sel.sub));
            }
    }
    // Skipped when the skeleton already writes into this skin's own array; source and destination
    // would be the same memory.
    if (skel && !ownPalette && skel->skinMatrices)
        std::memcpy(out[firstBone], skel->skinMatrices[firstBone + sourceOffset], (bones - firstBone) * 64);
    for (uint32_t i = h->numBones; i < h->numMatrices; ++i) {
        // Groups that no selected subnode uses are not blended and keep their old contents.
        if (!Bit_Test(skin->usedMatrices, static_cast<int32_t>(i))) continue;
        const TSKNWeightGroup& w = h->weightGroups[i];
        float sum[4][4] = {};
        // Weights are applied as stored, without normalising: 0.75 on bone 4 and 0.25 on bone 7
        // give 0.75 * out[4] + 0.25 * out[7].
        for (int32_t k = 0; k < w.count; ++k)
            for (int32_t r = 0; r < 4; ++r)
                for (int32_t c = 0; c < 4; ++c) sum[r][c] += w.weight[k] * out[w.index[k]][r][c];
        std::memcpy(out[i], sum, sizeof sum);
    }
}

// Relies on the bits from the last rebuild in SKN_UpdateMatrices; bindings whose bit is clear get
// no override from this call.
void SKN_UpdateChannels(TSkin* skin, int32_t bufferIndex) {
    if (!skin || !skin->header || bufferIndex < 0 || bufferIndex > 1) return;
    HWOverrideChannelListT* list = skin->channelList[bufferIndex];
    if (!list || !(skin->flags & kSkinBuffersAllocated) || !skin->usedChannels) return;
    const TSKNHeaderS* h = skin->header;
    for (uint32_t b = 0; b < h->numBindings; ++b)
        if (Bit_Test(skin->usedChannels, static_cast<int32_t>(b)))
            HWOverrideSetForChannel(list, static_cast<int32_t>(h->bindings[b].channel), skin->matrices.get());
}

// Row 2 of head is the forward direction and row 3 the position. A direction that flattens to
// length 0 leaves its angle at 0, so the weights ease back to neutral on that axis.
void SKN_PointEyesAtTarget(TSkin*, TMorphState* state, const float head[4][4], const float* target, float blend) {
    if (!state || !head || !target) return;
    const float fwd[3] = {head[2][0], head[2][1], head[2][2]};
    const float to[3] = {target[0] - head[3][0], target[1] - head[3][1], target[2] - head[3][2]};
    // Normalises (a, b) in place; false for a vector of length 0 (or not finite).
    auto unit2 = [](float& a, float& b) {
        const float len = std::sqrt(a * a + b * b);
        if (!(len > 0.0f) || !std::isfinite(len)) return false;
        a /= len;
        b /= len;
        return true;
    };
    // Horizontal: x and z with y dropped.
    float fx = fwd[0], fz = fwd[2], tx = to[0], tz = to[2];
    float yaw = 0.0f;
    if (unit2(fx, fz) && unit2(tx, tz)) {
        float d = fx * tx + fz * tz;
        // The deflection grows as the cosine falls from 1 to 0.75 and then stays at its limit:
        // 0.875 gives amount 0.5 and a yaw of 0.0825 either way.
        d = d < 0.75f ? 0.75f : (d > 1.0f ? 1.0f : d);
        const float amount = 1.0f - (d - 0.75f) / 0.25f;
        // y of (to-target x forward) on the flattened vectors.
        const float crossY = tz * fx - tx * fz;
        yaw = crossY > 0.0f ? 0.165f * amount : -0.165f * amount;
    }
    // Vertical: y and z with x dropped.
    float fy = fwd[1], fz2 = fwd[2], ty = to[1], tz2 = to[2];
    float pitch = 0.0f;
    if (unit2(fy, fz2) && unit2(ty, tz2)) {
        float d = fy * ty + fz2 * tz2;
        d = d < 0.9f ? 0.9f : (d > 1.0f ? 1.0f : d);
        const float amount = 1.0f - (d - 0.9f) / 0.1f;
        // The limits differ up and down: a target far above gives a goal of 0.02 - 0.052 = -0.032,
        // one far below 0.075.
        pitch = ty > fy ? -0.052f * amount : 0.055f * amount;
    }
    float* v = state->groups[0].weights;
    // Entry 0 is padding so that goals and weights share an index; weight 0 is not changed. The
    // two yaw weights get opposite signs, the two pitch weights the same goal.
    const float goals[5] = {0.0f, yaw, 0.02f + pitch, -yaw, 0.02f + pitch};
    // Blend 1 jumps to the goal and 0 changes nothing; from 0 toward 0.165, blend 0.25 gives
    // 0.04125.
    for (int32_t k = 1; k <= 4; ++k) v[k] = v[k] + blend * (goals[k] - v[k]);
}
