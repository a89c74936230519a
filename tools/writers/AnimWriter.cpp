/*
 * Turns plain descriptions of skeletons, clips and morph clips into little-endian byte images, and
 * builds a small golfer to feed them. Each image is grown by appending to a byte vector; a clip's
 * header is filled in last, once the offsets of its sections are known. The golfer's movements
 * start as tables of key poses, which are interpolated per frame, converted to 16-bit angles and
 * stored as one channel per bone. Strokes also run the poses through the bone hierarchy to measure
 * the path of the club head. The order of the bone table ties all this together, since a bone's
 * index is also its channel number and its parent reference.
 */
#include "tools/writers/AnimWriter.h"

#include <cmath>
#include <cstring>

#include "core/Quat.h"

namespace anim {

namespace {

// Grows the buffer with zeros when the field lies past its end, so the same helper patches a
// reserved header and, called with at == b.size(), appends. Shifting the value out byte by byte
// gives little-endian output on any host.
void Put16(Bytes& b, size_t at, uint16_t v) {
    if (b.size() < at + 2) b.resize(at + 2);
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    if (b.size() < at + 4) b.resize(at + 4);
    for (int k = 0; k < 4; ++k) b[at + k] = uint8_t(v >> (8 * k));
}
// Copies the float's bits into an integer, so Put32 settles the byte order here too.
void PutF(Bytes& b, size_t at, float f) {
    uint32_t v;
    std::memcpy(&v, &f, 4);
    Put32(b, at, v);
}
// The field is always 16 bytes: shorter names are padded with zeros, longer ones are cut, and a
// name of exactly 16 characters has no terminating zero.
void PutName(Bytes& b, size_t at, const std::string& s) {
    if (b.size() < at + 16) b.resize(at + 16);
    for (size_t k = 0; k < 16; ++k) b[at + k] = k < s.size() ? uint8_t(s[k]) : 0;
}
void Add16(Bytes& b, uint16_t v) { Put16(b, b.size(), v); }
void Add32(Bytes& b, uint32_t v) { Put32(b, b.size(), v); }
void AddF(Bytes& b, float v) { PutF(b, b.size(), v); }

// How many angles a channel stores per frame: three for code 0, one for a one-axis code. The
// strides in WriteClip rest on this, so it must agree with the loops there that write the frames.
int Values(int code) { return code == 0 ? 3 : 1; }
// Which of (z, y, x) a one-axis code keeps.
int AxisOf(int code) { return code == 1 ? 0 : (code == 2 ? 2 : 1); }

}  // namespace

// A 12-byte header followed by 34 bytes a bone (16 name, 2 parent, 16 translation) with no
// padding, so two bones make 12 + 68 = 80 bytes. Bones are referred to by position, so their order
// must be kept.
Bytes WriteSkeleton(const Skeleton& s) {
    Bytes b;
    Add32(b, uint32_t(s.bones.size()));
    AddF(b, s.rightReach);
    AddF(b, s.leftReach);
    for (const Bone& bone : s.bones) {
        PutName(b, b.size(), bone.name);
        Add16(b, bone.parent);
        for (float f : bone.trans) AddF(b, f);
    }
    return b;
}

// Walks the targets three times so that all target records (44 bytes) come first, then all channel
// records (72 bytes), then all frame bytes. Channels carry no reference to their target; only the
// order and the counts link them. The swing's face has one target and two channels of 4 and 2
// frames: 52 + 44 + 144 + 4 + 4 = 248 bytes.
Bytes WriteMorphClip(const MorphClip& m) {
    Bytes b(52, 0);
    PutName(b, 0, m.name);
    PutF(b, 28, m.length);
    Put32(b, 32, uint32_t(m.targets.size()));
    for (const MorphTarget& t : m.targets) {
        const size_t at = b.size();
        b.resize(at + 44, 0);
        PutName(b, at, t.name);
        Put32(b, at + 36, uint32_t(t.channels.size()));
    }
    for (const MorphTarget& t : m.targets)
        for (const MorphChannel& c : t.channels) {
            const size_t at = b.size();
            b.resize(at + 72, 0);
            PutName(b, at, c.name);
            Put32(b, at + 36, uint32_t(c.frames.size()));
            // The index of the last frame. The count is made signed before the subtraction, so a
            // channel without frames stores -1.
            Put32(b, at + 40, uint32_t(int32_t(c.frames.size()) - 1));
            PutF(b, at + 44, c.frameTime);
            PutF(b, at + 52, c.minWeight);
            PutF(b, at + 56, c.maxWeight);
        }
    for (const MorphTarget& t : m.targets)
        for (const MorphChannel& c : t.channels) {
            // The padding after each channel, together with record sizes that are all multiples of
            // 4, makes every channel's frames start on a 4-byte boundary of the image.
            b.insert(b.end(), c.frames.begin(), c.frames.end());
            while (b.size() % 4) b.push_back(0);
        }
    return b;
}

// Lays the clip out as header, tags, profile, channel records, frame block, morph clip and code
// sets. Offsets are noted along the way and the header is written at the end from their
// differences, so moving a section means revisiting the header fields too.
Bytes WriteClip(const Clip& c) {
    const uint32_t C = uint32_t(c.channels.size());
    // lastFrame is inclusive: a clip with lastFrame 30 holds 31 frames.
    const int frames = c.lastFrame + 1;
    uint32_t nConst = 0, n8 = 0, n16 = 0, nTrans = 0;
    // Strides count stored values per frame, not bytes. Six three-axis 16-bit channels, as
    // PoseClip makes, give a stride16 of 18, which is 36 bytes a frame.
    int stride8 = 0, stride16 = 0;
    for (const Channel& ch : c.channels) {
        if (ch.kind == Kind::Const) ++nConst;
        if (ch.kind == Kind::Bits8) ++n8, stride8 += Values(ch.code);
        if (ch.kind == Kind::Bits16) ++n16, stride16 += Values(ch.code);
        if (ch.trans) ++nTrans;
    }
    // There is a single key count for the whole clip, so the longest translation channel sets it
    // and shorter ones are filled up when the keys are written.
    uint16_t numKeys = 0;
    for (const Channel& ch : c.channels)
        if (ch.trans && ch.keys.size() > numKeys) numKeys = uint16_t(ch.keys.size());

    // Reserves the header as zeros; header fields that are not filled in below stay zero.
    Bytes b(256, 0);
    // Tags, profile, channel records.
    for (const auto& [type, time] : c.tags) {
        // Each tag takes 16 bytes: type, time and two zero words.
        Add32(b, type);
        AddF(b, time);
        Add32(b, 0);
        Add32(b, 0);
    }
    // The profile takes 16 + 20 x 24 = 496 bytes when present and nothing otherwise. Bit 0x2 of
    // the header flags tells the two cases apart.
    if (c.profile) {
        Add32(b, 0);
        AddF(b, c.profileInterval);
        AddF(b, c.profileStart);
        AddF(b, c.profileEnd);
        for (const ProfileSample& s : c.samples)
            for (float v : s.v) AddF(b, v);
    }
    for (const Channel& ch : c.channels) {
        // 0x4 marks a constant channel and 0x8 an animated one, with 0x20 added for 8-bit data;
        // 0x10 marks a translation and combines with any of them. A channel of kind None without
        // translation keeps 0 but still gets its record, so that record numbers match channel
        // numbers.
        uint32_t f = 0;
        if (ch.kind == Kind::Const) f |= 0x4;
        if (ch.kind == Kind::Bits8) f |= 0x8 | 0x20;
        if (ch.kind == Kind::Bits16) f |= 0x8;
        if (ch.trans) f |= 0x10;
        Add32(b, f);
        Add32(b, 0);
        Add32(b, 0);
        Add32(b, 0);
    }
    // The frame block.
    const size_t blockAt = b.size();
    while (b.size() % 16) b.push_back(0);
    // Everything before this is a multiple of 16 bytes long, so the padding loop adds nothing with
    // the present record sizes. If it did, the padding would count in the block size, because
    // blockAt is taken before it.
    const size_t constAt = b.size();
    // Constant channels store all three angles whatever their code, and zeros if no angle was
    // given.
    for (const Channel& ch : c.channels)
        if (ch.kind == Kind::Const)
            for (int k = 0; k < 3; ++k) Add16(b, ch.angles.empty() ? 0 : ch.angles[0][k]);
    const size_t baseAt = b.size();
    // The base also has three values for a one-axis code; only the per-frame bytes are reduced to
    // one axis.
    for (const Channel& ch : c.channels)
        if (ch.kind == Kind::Bits8)
            for (int k = 0; k < 3; ++k) Add16(b, ch.base[k]);
    const size_t f16At = b.size();
    // Frames are the outer loop: all 16-bit channels of frame 0, then all of frame 1, and so on,
    // which gives each frame the same size of stride16 values. Channels with fewer angles than
    // frames are filled up with zeros so that this size holds.
    for (int f = 0; f < frames; ++f)
        for (const Channel& ch : c.channels) {
            if (ch.kind != Kind::Bits16) continue;
            const auto a = f < int(ch.angles.size()) ? ch.angles[f] : std::array<uint16_t, 3>{};
            if (ch.code == 0)
                for (int k = 0; k < 3; ++k) Add16(b, a[k]);
            else
                Add16(b, a[AxisOf(ch.code)]);
        }
    const size_t f8At = b.size();
    // The same frame-by-frame layout with one byte a value, so a frame takes stride8 bytes.
    for (int f = 0; f < frames; ++f)
        for (const Channel& ch : c.channels) {
            if (ch.kind != Kind::Bits8) continue;
            const auto v = f < int(ch.bytes.size()) ? ch.bytes[f] : std::array<uint8_t, 3>{};
            if (ch.code == 0)
                for (int k = 0; k < 3; ++k) b.push_back(v[k]);
            else
                b.push_back(v[AxisOf(ch.code)]);
        }
    const size_t rangesAt = b.size();
    for (const Channel& ch : c.channels)
        if (ch.trans)
            for (float v : ch.range) AddF(b, v);
    // Unlike the frames, keys are grouped by channel: all keys of one channel, then all of the
    // next. A channel with fewer keys than numKeys repeats its last one, so it stays in place at
    // the end; one with no keys gets zeros.
    const size_t keysAt = b.size();
    for (const Channel& ch : c.channels)
        if (ch.trans)
            for (size_t k = 0; k < numKeys; ++k) {
                const auto key = k < ch.keys.size() ? ch.keys[k] : (ch.keys.empty() ? std::array<uint16_t, 3>{} : ch.keys.back());
                for (int a = 0; a < 3; ++a) Add16(b, key[a]);
            }
    // Taken before the alignment bytes, so the key size in the header covers the keys alone.
    const size_t keysEnd = b.size();
    // The morph clip that follows is read in place: keep it on a 4-byte boundary.
    while (!c.morph.empty() && b.size() % 4) b.push_back(0);
    // Taken after the alignment bytes, so the block size includes them and the morph clip begins
    // exactly where the block ends.
    const size_t blockEnd = b.size();
    b.insert(b.end(), c.morph.begin(), c.morph.end());
    // Code sets: two bits a channel of each kind.
    const uint32_t words = (2 * C + 31) / 32;
    // Writes two sets of equal size, the 8-bit one first. Both are sized for all channels of the
    // clip, not just those of their kind: the golfer's 57 channels need 114 bits, hence 4 words a
    // set.
    for (Kind kind : {Kind::Bits8, Kind::Bits16}) {
        std::vector<uint32_t> set(words, 0);
        // Counts only channels of the current kind, so the bit position is the channel's rank
        // within its kind and not its channel number. The third 16-bit channel has k = 2 and uses
        // bits 4 and 5; with code 2 only bit 5 is set.
        uint32_t k = 0;
        for (const Channel& ch : c.channels) {
            if (ch.kind != kind) continue;
            if (ch.code & 1) set[(2 * k) / 32] |= 1u << ((2 * k) % 32);
            if (ch.code & 2) set[(2 * k + 1) / 32] |= 1u << ((2 * k + 1) % 32);
            ++k;
        }
        for (uint32_t w : set) Add32(b, w);
    }
    // The header.
    Put32(b, 0, c.flags | (c.profile ? 0x2u : 0u));
    // The section sizes here and below are differences between neighbouring offsets, so they hold
    // only while the sections keep the order constants, bases, 16-bit frames, 8-bit frames,
    // ranges, keys.
    Put32(b, 4, uint32_t(f8At < rangesAt ? rangesAt - f8At : 0));
    Put16(b, 10, n16 ? 1 : 0);
    Put16(b, 12, nTrans ? numKeys : 0);
    Put16(b, 14, uint16_t(c.lastFrame));
    PutF(b, 16, c.frameTime);
    PutF(b, 24, c.length);
    Put32(b, 28, C);
    Put32(b, 44, 16 * C);
    // The size of the whole image, right only because the code sets have already been appended.
    Put32(b, 48, uint32_t(b.size()));
    Put16(b, 54, n8 ? 1 : 0);
    Put32(b, 56, uint32_t(f8At - f16At));
    Put32(b, 60, uint32_t(f16At - baseAt));
    Put32(b, 64, uint32_t(baseAt - constAt));
    Put16(b, 72, uint16_t(c.tags.size()));
    Put32(b, 76, uint32_t(keysEnd - keysAt));
    Put32(b, 80, uint32_t(keysAt - rangesAt));
    Put32(b, 84, uint32_t(blockEnd - blockAt));
    Put32(b, 88, n8);
    Put32(b, 92, n16);
    Put32(b, 96, nConst);
    Put32(b, 100, uint32_t(c.morph.size()));
    Put16(b, 144, uint16_t(stride16));
    Put16(b, 146, uint16_t(stride8));
    PutName(b, 176, c.name);
    return b;
}

// ---- the golfer ------------------------------------------------------------------------------------

namespace {

// Each offset is relative to the parent bone. In the table a parent must stand before its
// children, because ClubHead places the bones in one pass, and the rig must stay first, because
// PoseClip skips index 0 and GolferSkeleton gives it parent 0.
struct GolferBone {
    const char* name;
    const char* parent;
    float x, y, z;
};

// Yards, y up, the golfer facing +z with the ball at +x.
const GolferBone kGolfer[] = {
    {"IG_rig", nullptr, 0, 0, 0},
    {"IG_Root", "IG_rig", 0, 0, 0},
    {"IG_Hips", "IG_Root", 0, 1.0f, 0},
    {"IG_BsSpine", "IG_Hips", 0, 0.08f, 0},
    {"IG_LoSpine", "IG_BsSpine", 0, 0.1f, 0},
    {"IG_MidSpine", "IG_LoSpine", 0, 0.1f, 0},
    {"IG_UpSpine", "IG_MidSpine", 0, 0.1f, 0},
    {"IG_Neck", "IG_UpSpine", 0, 0.12f, 0},
    {"IG_Head", "IG_Neck", 0, 0.1f, 0},
    {"IG_RClav", "IG_UpSpine", -0.05f, 0.08f, 0},
    {"IG_RArm", "IG_RClav", -0.12f, 0, 0},
    {"IG_RElbow", "IG_RArm", 0, -0.3f, 0},
    {"IG_RHand", "IG_RElbow", 0, -0.28f, 0},
    {"IG_RIndex1", "IG_RHand", 0, -0.08f, 0.02f},
    {"IG_RIndex2", "IG_RIndex1", 0, -0.03f, 0},
    {"IG_RIndex3", "IG_RIndex2", 0, -0.02f, 0},
    {"IG_RMiddle1", "IG_RHand", 0, -0.08f, 0.01f},
    {"IG_RMiddle2", "IG_RMiddle1", 0, -0.03f, 0},
    {"IG_RMiddle3", "IG_RMiddle2", 0, -0.02f, 0},
    {"IG_RRing1", "IG_RHand", 0, -0.08f, -0.01f},
    {"IG_RRing2", "IG_RRing1", 0, -0.03f, 0},
    {"IG_RRing3", "IG_RRing2", 0, -0.02f, 0},
    {"IG_RPinky1", "IG_RHand", 0, -0.07f, -0.02f},
    {"IG_RPinky2", "IG_RPinky1", 0, -0.02f, 0},
    {"IG_RPinky3", "IG_RPinky2", 0, -0.02f, 0},
    {"IG_driver", "IG_RHand", 0, -0.05f, 0},
    {"IG_driver_Break", "IG_driver", 0, -0.9f, 0},
    {"IG_driver_head", "IG_driver_Break", 0.05f, -0.05f, 0},
    {"IG_LClav", "IG_UpSpine", 0.05f, 0.08f, 0},
    {"IG_LArm", "IG_LClav", 0.12f, 0, 0},
    {"IG_LElbow", "IG_LArm", 0, -0.3f, 0},
    {"IG_LHand", "IG_LElbow", 0, -0.28f, 0},
    {"IG_LIndex1", "IG_LHand", 0, -0.08f, 0.02f},
    {"IG_LIndex2", "IG_LIndex1", 0, -0.03f, 0},
    {"IG_LIndex3", "IG_LIndex2", 0, -0.02f, 0},
    {"IG_LMiddle1", "IG_LHand", 0, -0.08f, 0.01f},
    {"IG_LMiddle2", "IG_LMiddle1", 0, -0.03f, 0},
    {"IG_LMiddle3", "IG_LMiddle2", 0, -0.02f, 0},
    {"IG_LRing1", "IG_LHand", 0, -0.08f, -0.01f},
    {"IG_LRing2", "IG_LRing1", 0, -0.03f, 0},
    {"IG_LRing3", "IG_LRing2", 0, -0.02f, 0},
    {"IG_LPinky1", "IG_LHand", 0, -0.07f, -0.02f},
    {"IG_LPinky2", "IG_LPinky1", 0, -0.02f, 0},
    {"IG_LPinky3", "IG_LPinky2", 0, -0.02f, 0},
    {"IG_RLeg", "IG_Hips", -0.1f, -0.05f, 0},
    {"IG_RKnee", "IG_RLeg", 0, -0.45f, 0},
    {"IG_RFoot", "IG_RKnee", 0, -0.45f, 0},
    {"IG_RToe", "IG_RFoot", 0, -0.05f, 0.12f},
    {"IG_LLeg", "IG_Hips", 0.1f, -0.05f, 0},
    {"IG_LKnee", "IG_LLeg", 0, -0.45f, 0},
    {"IG_LFoot", "IG_LKnee", 0, -0.45f, 0},
    {"IG_LToe", "IG_LFoot", 0, -0.05f, 0.12f},
    {"IG_Stomach", "IG_LoSpine", 0, 0.02f, 0.1f},
    {"IG_tail1", "IG_Head", 0, 0.05f, -0.1f},
    {"IG_tail2", "IG_tail1", 0, -0.05f, -0.02f},
    {"IG_tail3", "IG_tail2", 0, -0.05f, 0},
    {"IG_Golfball", "IG_rig", 0.5f, 0.02f, 0.6f},
};
constexpr int kGolferBones = sizeof kGolfer / sizeof kGolfer[0];

// Exact, case-sensitive search. An unknown name gives -1, which PoseAt uses as an index unchecked,
// so every bone named in a pose must be in kGolfer.
int Index(const char* name) {
    for (int i = 0; i < kGolferBones; ++i)
        if (std::strcmp(kGolfer[i].name, name) == 0) return i;
    return -1;
}

constexpr float kTurn = 65536.0f;
// Brings an angle into one turn of 65,536 units: -90 degrees becomes -16,384 and then 49,152. fmod
// keeps the sign of its input, hence the added turn. A tiny negative angle can round up to exactly
// 65,536 there, and the mask turns that into 0.
uint16_t Units(float degrees) {
    float u = std::fmod(degrees / 360.0f * kTurn, kTurn);
    if (u < 0) u += kTurn;
    return uint16_t(int32_t(u) & 0xFFFF);
}

// A pose: (z, y, x) degrees for a few bones, the rest at rest.
struct Pose {
    const char* bone;
    float z, y, x;
};

// All poses list the same six bones in the same order. PoseAt blends row b of one pose with row b
// of the next and takes the bone name from the first, so a table in another order would mix up
// bones.
const Pose kAddress[] = {{"IG_Hips", 0, 0, 0},        {"IG_UpSpine", 0, 0, 25},   {"IG_RArm", -10, 0, -20},
                         {"IG_LArm", 10, 0, -20},     {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
// Angles are relative to the parent: the upper spine's 80 degrees about y come on top of the hips'
// 45, so the shoulders turn further than either number shows.
const Pose kTop[] = {{"IG_Hips", 0, 45, 0},      {"IG_UpSpine", 0, 80, 25},  {"IG_RArm", -60, 20, -80},
                     {"IG_LArm", 20, 40, -90},   {"IG_RHand", 0, 0, 80},     {"IG_LHand", 0, 0, 60}};
const Pose kImpact[] = {{"IG_Hips", 0, -20, 0},   {"IG_UpSpine", 0, -10, 25}, {"IG_RArm", -10, 0, -25},
                        {"IG_LArm", 10, 0, -20},  {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
const Pose kFinish[] = {{"IG_Hips", 0, -70, 0},   {"IG_UpSpine", 0, -90, 10}, {"IG_RArm", 40, -30, -100},
                        {"IG_LArm", 60, -40, -90}, {"IG_RHand", 0, 0, -60},   {"IG_LHand", 0, 0, -60}};
// The putting stroke rocks the shoulders and arms a little either way of address; the hips stay still.
const Pose kPuttBack[] = {{"IG_Hips", 0, 0, 0},       {"IG_UpSpine", 0, 12, 25},  {"IG_RArm", -10, 6, -24},
                          {"IG_LArm", 10, 6, -24},    {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
const Pose kPuttThrough[] = {{"IG_Hips", 0, 0, 0},    {"IG_UpSpine", 0, -14, 25}, {"IG_RArm", -10, -8, -24},
                             {"IG_LArm", 10, -8, -24}, {"IG_RHand", 0, 0, 0},     {"IG_LHand", 0, 0, 0}};
// Poses are passed as bare pointers, so nothing checks their length: each table must have exactly
// this many rows.
constexpr int kPoseBones = 6;

// A quaternion (x, y, z, w) for a turn about one axis, 0 to 2 for x to z. It uses the half angle,
// so 180 degrees about y gives (0, 1, 0, 0) apart from rounding.
void AxisQuat(int axis, float degrees, float* q) {
    const float t = degrees * 3.14159265f / 180.0f;
    q[0] = q[1] = q[2] = 0.0f;
    q[axis] = std::sin(t * 0.5f);
    q[3] = std::cos(t * 0.5f);
}

// Takes the angles as (z, y, x) but multiplies in the order x, y, z. Rotations do not commute, so
// changing the order changes every pose with more than one angle.
void EulerQuat(float z, float y, float x, float* out) {
    float qx[4], qy[4], qz[4], t[4];
    AxisQuat(0, x, qx);
    AxisQuat(1, y, qy);
    AxisQuat(2, z, qz);
    Quat_Multiply(qx, qy, t);
    Quat_Multiply(t, qz, out);
}

// The club head's world position for per-bone (z, y, x) degrees.
std::array<float, 3> ClubHead(const std::vector<std::array<float, 3>>& angles) {
    // World rotation and position of each bone, filled parents first.
    std::vector<std::array<float, 4>> rot(kGolferBones), pos(kGolferBones);
    for (int i = 0; i < kGolferBones; ++i) {
        float local[4];
        EulerQuat(angles[i][0], angles[i][1], angles[i][2], local);
        const int p = kGolfer[i].parent ? Index(kGolfer[i].parent) : -1;
        if (p < 0) {
            std::memcpy(rot[i].data(), local, 16);
            pos[i] = {kGolfer[i].x, kGolfer[i].y, kGolfer[i].z, 1.0f};
            continue;
        }
        float v[4] = {kGolfer[i].x, kGolfer[i].y, kGolfer[i].z, 0.0f}, r[4], pr[4];
        std::memcpy(pr, rot[p].data(), 16);
        // A bone's offset is turned by its parent's world rotation, not its own; its own rotation
        // only moves the bones below it.
        Quat_RotateVector(pr, v, r);
        for (int k = 0; k < 3; ++k) pos[i][k] = pos[p][k] + r[k];
        Quat_Multiply(local, pr, rot[i].data());
    }
    const int h = Index("IG_driver_head");
    return {pos[h][0], pos[h][1], pos[h][2]};
}

// Per-bone (z, y, x) degrees at time t of keys spaced `span` seconds apart.
std::vector<std::array<float, 3>> PoseAt(const Pose* const* keys, int numKeys, float span, float t) {
    // Bones that no pose names keep zero angles. Times before the first key or after the last hold
    // that key.
    std::vector<std::array<float, 3>> a(kGolferBones, {0, 0, 0});
    float x = t / span;
    if (x < 0) x = 0;
    if (x > numKeys - 1) x = float(numKeys - 1);
    int k = int(x);
    // At the last key there is no next one to blend with, so it uses the last pair with f = 1.
    // This needs at least two keys.
    if (k >= numKeys - 1) k = numKeys - 2;
    const float f = x - float(k);
    for (int b = 0; b < kPoseBones; ++b) {
        const int i = Index(keys[k][b].bone);
        // A straight blend of degrees. In the swing at 0.9 s, x is 1.5, so k = 1 and f = 0.5, and
        // the hips are halfway from 45 to -20 about y, at 12.5. There is no shortest-way wrapping:
        // the signs in the tables decide which way a bone turns.
        a[i] = {keys[k][b].z + f * (keys[k + 1][b].z - keys[k][b].z), keys[k][b].y + f * (keys[k + 1][b].y - keys[k][b].y),
                keys[k][b].x + f * (keys[k + 1][b].x - keys[k][b].x)};
    }
    return a;
}

// Samples the keys at 30 frames a second and turns the result from frames of bones into channels
// of frames. The keys cover span x (numKeys - 1) seconds; a lastFrame beyond that holds the final
// pose, and a smaller one cuts the movement short.
Clip PoseClip(const char* name, const Pose* const* keys, int numKeys, float span, int lastFrame) {
    Clip c;
    c.name = name;
    c.frameTime = 1.0f / 30.0f;
    c.lastFrame = int16_t(lastFrame);
    c.length = lastFrame * c.frameTime;
    c.channels.resize(kGolferBones);
    std::vector<std::vector<std::array<float, 3>>> frames;
    for (int f = 0; f <= lastFrame; ++f) frames.push_back(PoseAt(keys, numKeys, span, f * c.frameTime));
    for (int i = 0; i < kGolferBones; ++i) {
        Channel& ch = c.channels[i];
        bool animated = false;
        // Looking at the first key alone is enough because all poses name the same bones.
        for (int b = 0; b < kPoseBones; ++b)
            if (Index(keys[0][b].bone) == i) animated = true;
        // The rig bone is where the game stands and turns the golfer: no clip writes it.
        if (i == 0) continue;
        if (!animated) {
            // Bones outside the poses are written as constant zero angles, which cost 6 bytes each
            // instead of 6 bytes a frame.
            ch.kind = Kind::Const;
            ch.angles = {{0, 0, 0}};
            continue;
        }
        ch.kind = Kind::Bits16;
        for (int f = 0; f <= lastFrame; ++f)
            ch.angles.push_back({Units(frames[f][i][0]), Units(frames[f][i][1]), Units(frames[f][i][2])});
    }
    // The root carries a translation channel (it stays where the golfer stands).
    Channel& root = c.channels[Index("IG_Root")];
    // Comes on top of the root's constant rotation, so WriteClip gives this channel the flags 0x4
    // | 0x10 = 0x14.
    root.trans = true;
    root.range = {-1.0f, 1.0f, -1.0f, 1.0f, -1.0f, 1.0f};
    // One key per frame, each at 32,768, the middle of the 16-bit range, as 0 is the middle of
    // each axis range.
    root.keys.assign(size_t(lastFrame) + 1, {32768, 32768, 32768});
    return c;
}

// A stroke through four keys `span` seconds apart (address, top, impact, finish) with its start, top
// and impact tags (types 0, 1, 2) and a swing profile sampled along the club head's path from address to
// the top: the backswing plays the profile's span, and how far along its arc the club is says how full
// the backswing is.
Clip StrokeClip(const char* name, const Pose* const* keys, float span) {
    // Three gaps between four keys: a span of 0.6 s gives frame 54, one of 0.4 s frame 36. The
    // result is rounded because a float product just below the whole number would otherwise lose a
    // frame.
    Clip c = PoseClip(name, keys, 4, span, int(std::lround(3.0f * span * 30.0f)));
    c.tags = {{0, 0.0f}, {1, span}, {2, 2.0f * span}};
    c.profile = true;
    c.profileStart = 0.0f;
    c.profileEnd = span;
    // Twenty samples have 19 gaps between them, so the last sample falls on the top of the
    // backswing.
    c.profileInterval = c.profileEnd / 19.0f;
    float arc = 0.0f;
    // Starting from the position at time 0 makes the first sample's arc length 0.
    std::array<float, 3> prev = ClubHead(PoseAt(keys, 4, span, 0.0f));
    for (int i = 0; i < 20; ++i) {
        const float t = c.profileInterval * float(i);
        const std::array<float, 3> p = ClubHead(PoseAt(keys, 4, span, t));
        const float d[3] = {p[0] - prev[0], p[1] - prev[1], p[2] - prev[2]};
        arc += std::sqrt(d[0] * d[0] + d[1] * d[1] + d[2] * d[2]);
        prev = p;
        // Position, time, fraction of the backswing from 0 to 1, and the arc length so far, which
        // is a sum of straight steps between samples.
        c.samples[i].v = {p[0], p[1], p[2], t, float(i) / 19.0f, arc};
    }
    return c;
}

}  // namespace

Skeleton GolferSkeleton() {
    Skeleton s;
    s.rightReach = 0.15f;
    s.leftReach = 0.15f;
    for (const GolferBone& g : kGolfer) {
        Bone b;
        b.name = g.name;
        // The rig has no parent and gets 0, its own index.
        b.parent = uint16_t(g.parent ? Index(g.parent) : 0);
        b.trans = {g.x, g.y, g.z, 1.0f};
        s.bones.push_back(b);
    }
    return s;
}

// The extra bones go after the golfer's own, whose indices stay the same, so the clips' channels
// still line up with them.
Skeleton GolferSkeletonWithChains(int pantBones, bool armTwist) {
    Skeleton s = GolferSkeleton();
    auto index = [&](const std::string& name) {
        for (size_t i = 0; i < s.bones.size(); ++i)
            if (s.bones[i].name == name) return uint16_t(i);
        // An unknown parent name falls back to bone 0, the rig.
        return uint16_t(0);
    };
    // The parent is looked up among the bones added so far, so a chain must be added from its top
    // down.
    auto add = [&](const std::string& name, const std::string& parent, float x, float y, float z) {
        Bone b;
        b.name = name;
        b.parent = index(parent);
        b.trans = {x, y, z, 1.0f};
        s.bones.push_back(b);
    };
    add("IG_RBreast", "IG_UpSpine", -0.08f, 0.0f, 0.1f);
    add("IG_LBreast", "IG_UpSpine", 0.08f, 0.0f, 0.1f);
    if (armTwist) {
        add("IG_RArmTwst", "IG_RArm", -0.15f, -0.02f, 0.0f);
        add("IG_LArmTwst", "IG_LArm", 0.15f, -0.02f, 0.0f);
    }
    const char* sleeves[6] = {"IG_RSlvB", "IG_RSlvF", "IG_RSlvH", "IG_LSlvB", "IG_LSvF", "IG_LSlvH"};
    for (int k = 0; k < 6; ++k) {
        const float side = k < 3 ? -1.0f : 1.0f;
        // The first three sleeve bones are on the right arm and the other three on the left; k % 3
        // - 1 spreads each group to -0.04, 0 and 0.04 along z.
        add(sleeves[k], k < 3 ? "IG_RArm" : "IG_LArm", side * 0.05f, -0.03f, 0.04f * float(k % 3 - 1));
    }
    const char* pants[6][3] = {{"IG_RPntH1", "IG_RPntH2", "IG_RHPntH3"}, {"IG_RPntF1", "IG_RPntF2", "IG_RPntF3"},
                               {"IG_RPntO1", "IG_RPntO2", "IG_RPntO3"}, {"IG_LPntH1", "IG_LPntH2", "IG_LPntH3"},
                               {"IG_LPntF1", "IG_LPntF2", "IG_LPntF3"}, {"IG_LPntO1", "IG_LPntO2", "IG_LPntO3"}};
    for (int k = 0; k < 6; ++k) {
        // Only the first chain varies in length, and a count below 1 is raised to 1.
        const int n = k == 0 ? (pantBones < 1 ? 1 : pantBones) : 3;
        std::string parent = k < 3 ? "IG_RLeg" : "IG_LLeg";
        for (int j = 0; j < n; ++j) {
            // Bones past the third have no name in the table and get "IG_RPntX3", "IG_RPntX4" and
            // so on. The number is a single digit, so j may not go beyond 9.
            const std::string name = j < 3 ? pants[k][j] : std::string("IG_RPntX") + char('0' + j);
            add(name, parent, 0.02f * float(k % 3 - 1), -0.12f, j == 0 ? -0.05f : 0.0f);
            // Hangs the next bone of the chain from this one.
            parent = name;
        }
    }
    return s;
}

// The golfer's reactions in the front end's viewer: arms raised for a win, the upper body dropped for a
// loss, a wave to greet the start of a season level. Each variant moves through its own keys.
namespace {
const Pose kCheer[] = {{"IG_Hips", 0, 0, 0},        {"IG_UpSpine", 0, 0, -10},  {"IG_RArm", -30, 0, -160},
                       {"IG_LArm", 30, 0, -160},    {"IG_RHand", 0, 0, -20},    {"IG_LHand", 0, 0, -20}};
const Pose kFist[] = {{"IG_Hips", 0, -15, 0},      {"IG_UpSpine", 0, -20, 15}, {"IG_RArm", -40, 0, -120},
                      {"IG_LArm", 10, 0, -20},     {"IG_RHand", 0, 0, -70},    {"IG_LHand", 0, 0, 0}};
const Pose kSlump[] = {{"IG_Hips", 0, 0, 10},       {"IG_UpSpine", 0, 0, 55},   {"IG_RArm", -5, 0, -5},
                       {"IG_LArm", 5, 0, -5},       {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
const Pose kHeadShake[] = {{"IG_Hips", 0, 10, 0},   {"IG_UpSpine", 0, 25, 35},  {"IG_RArm", -10, 0, -30},
                           {"IG_LArm", 10, 0, -30}, {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
const Pose kWave[] = {{"IG_Hips", 0, 0, 0},         {"IG_UpSpine", 0, 0, 10},   {"IG_RArm", -80, 0, -130},
                      {"IG_LArm", 10, 0, -20},      {"IG_RHand", 0, 0, 40},     {"IG_LHand", 0, 0, 0}};
}  // namespace

// A variant outside 0 to 2 falls back to 0. Any kind other than 0 and 1 gives the greeting, which
// has one movement and ignores the variant. Naming the same pose twice in a row holds it for the
// 0.5 s between keys.
Clip ReactionClip(const std::string& name, int kind, int variant) {
    static const Pose* const kWin[3][5] = {{kAddress, kCheer, kCheer, kAddress, kAddress},
                                           {kAddress, kFist, kAddress, kFist, kAddress},
                                           {kAddress, kFinish, kCheer, kAddress, kAddress}};
    static const Pose* const kLoss[3][5] = {{kAddress, kSlump, kSlump, kAddress, kAddress},
                                            {kAddress, kHeadShake, kSlump, kHeadShake, kAddress},
                                            {kAddress, kPuttThrough, kSlump, kAddress, kAddress}};
    static const Pose* const kGreet[5] = {kAddress, kWave, kAddress, kWave, kAddress};
    const int v = variant >= 0 && variant < 3 ? variant : 0;
    const Pose* const* keys = kind == 1 ? kWin[v] : kind == 0 ? kLoss[v] : kGreet;
    // 0.5 s between keys, 2 s in all, at 30 frames a second.
    return PoseClip(name.c_str(), keys, 5, 0.5f, 60);
}

std::vector<std::pair<std::string, Clip>> GolferClips() {
    std::vector<std::pair<std::string, Clip>> out;
    // Two equal keys give a still pose, since PoseAt needs a pair to blend.
    const Pose* addressKeys[] = {kAddress, kAddress};
    out.emplace_back("address", PoseClip("address", addressKeys, 2, 1.0f, 30));

    // The swing: address 0 s, top 0.6 s, impact 1.2 s, finish 1.8 s, at 30 frames a second.
    const Pose* swingKeys[] = {kAddress, kTop, kImpact, kFinish};
    Clip swing = StrokeClip("swing", swingKeys, 0.6f);
    // Added after the stroke's own tags, so that start, top and impact stay first in the list. At
    // 1.5 s it falls between impact and finish.
    swing.tags.push_back({21, 1.5f});
    MorphClip face;
    face.name = "swingface";
    face.length = 1.8f;
    face.targets = {{"brows", {{"up", 0.1f, 0.0f, 1.0f, {0, 64, 128, 255}}, {"down", 0.1f, 0.0f, 0.5f, {255, 0}}}}};
    // The clip holds the morph clip as a finished image, which WriteClip copies in unchanged.
    swing.morph = WriteMorphClip(face);
    out.emplace_back("swing", swing);

    // The putt: address 0 s, back 0.4 s, impact (address again) 0.8 s, through 1.2 s.
    const Pose* puttKeys[] = {kAddress, kPuttBack, kAddress, kPuttThrough};
    out.emplace_back("putt", StrokeClip("putt", puttKeys, 0.4f));

    const Pose* idleKeys[] = {kAddress, kAddress};
    // Frame 15 ends the clip at 0.5 s, halfway through the 1 s span, which makes no difference
    // between two equal keys.
    Clip idle = PoseClip("idle", idleKeys, 2, 1.0f, 15);
    out.emplace_back("idle", idle);
    return out;
}

// The golfer's fidgets at address, each a few seconds long as a golfer's fidgets are: the game starts
// the next fidget 0.6 s before the playing one ends, so a fidget shorter than that would be replaced
// at once, every few frames.
namespace {
// A waggle: the hands cock the club up a little and the shoulders turn back a touch.
const Pose kWaggle[] = {{"IG_Hips", 0, 0, 0},      {"IG_UpSpine", 0, 6, 25},  {"IG_RArm", -12, 4, -26},
                        {"IG_LArm", 12, 4, -26},   {"IG_RHand", 0, 0, 30},    {"IG_LHand", 0, 0, 25}};
// A look down the line: the shoulders turn towards the target and the upper body rises.
const Pose kLookAtTarget[] = {{"IG_Hips", 0, -5, 0},   {"IG_UpSpine", 0, -30, 15}, {"IG_RArm", -10, -5, -20},
                              {"IG_LArm", 10, -5, -20}, {"IG_RHand", 0, 0, 0},      {"IG_LHand", 0, 0, 0}};
// Standing up from address to rest, the club lowered.
const Pose kStandUp[] = {{"IG_Hips", 0, 5, 0},     {"IG_UpSpine", 0, 0, 5},   {"IG_RArm", -5, 0, -10},
                         {"IG_LArm", 5, 0, -10},   {"IG_RHand", 0, 0, 0},     {"IG_LHand", 0, 0, 0}};
const Pose kStandUpLook[] = {{"IG_Hips", 0, -10, 0},  {"IG_UpSpine", 0, -35, 5}, {"IG_RArm", -5, -5, -10},
                             {"IG_LArm", 5, -5, -10}, {"IG_RHand", 0, 0, 0},     {"IG_LHand", 0, 0, 0}};
}  // namespace

// Each fidget begins and ends in the address pose. The last frame must match the keys, at 30 x
// span x (number of keys - 1).
std::vector<std::pair<std::string, Clip>> GolferFidgetClips() {
    std::vector<std::pair<std::string, Clip>> out;
    // Two waggles, 3 s.
    const Pose* waggleKeys[] = {kAddress, kWaggle, kAddress, kWaggle, kAddress};
    // Four gaps of 0.75 s make 3 s, or frame 90.
    out.emplace_back("fidget", PoseClip("fidget", waggleKeys, 5, 0.75f, 90));
    // A look at the target and back, 3.5 s.
    const Pose* lookKeys[] = {kAddress, kLookAtTarget, kLookAtTarget, kAddress};
    // Three gaps share the 3.5 s, so the repeated look is held for about 1.17 s.
    out.emplace_back("fidget_look", PoseClip("fidget_look", lookKeys, 4, 3.5f / 3.0f, 105));
    // The longer idle fidget: stand up, look down the line, settle back into address, 5 s.
    const Pose* idleKeys[] = {kAddress, kStandUp, kStandUpLook, kStandUpLook, kStandUp, kAddress};
    out.emplace_back("fidget_idle", PoseClip("fidget_idle", idleKeys, 6, 1.0f, 150));
    return out;
}

}  // namespace anim
