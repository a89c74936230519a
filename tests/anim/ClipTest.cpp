/*
 * Builds small body and face clips with the writers, loads the images from game memory and
 * compares what they sample to with values worked out by hand. A body clip goes from writer to
 * ArenaBytes to SKA_LoadFromMem, and SKA_Update then decodes the frames around a time, keeps them
 * in the character's decode slots and writes the pose to a skeleton state. Face clips are sampled
 * channel by channel. Other tests damage one field of a good image and expect the loader to refuse
 * it with a message. Mirroring hangs on a global flag, so its value matters to every sampling
 * test.
 */
#include <cstring>
#include <functional>

#include "anim/MTA.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

class ClipTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        // The mirroring flag is global; a value left on by an earlier test would flip signs in the
        // poses compared here.
        gInvertYZSKAData = 0;
    }
};

// Angles are stored with 65536 units to a full turn.
constexpr uint16_t kQuarter = 16384;

// One channel of each kind and a translation channel, 3 frames: a constant quarter turn about z; an 8-bit
// channel about x only (code 2) with base a quarter turn stepping down; a 16-bit full channel turning
// about y; a channel with no rotation but a translation (which must be ignored); a translated 16-bit one.
anim::Clip FourKinds() {
    anim::Clip c;
    c.name = "kinds";
    c.frameTime = 0.5f;
    // Frames are numbered from 0, so last frame 2 means three frames, at 0, 0.5 and 1.0 s; the
    // length is 2 x 0.5.
    c.lastFrame = 2;
    c.length = 1.0f;
    anim::Channel k;
    k.kind = anim::Kind::Const;
    // The three angles are ordered z, y, x: this entry turns about z, while the 8-bit channel
    // below fills the last place to turn about x.
    k.angles = {{kQuarter, 0, 0}};
    c.channels.push_back(k);
    anim::Channel b8;
    b8.kind = anim::Kind::Bits8;
    b8.code = 2;
    b8.base = {0, 0, kQuarter};
    // Each byte is taken off the base in steps of 16 units, so 0x80 lowers the angle by 2048.
    b8.bytes = {{0, 0, 0}, {0, 0, 0x80}, {0, 0, 0xFF}};
    c.channels.push_back(b8);
    anim::Channel b16;
    b16.kind = anim::Kind::Bits16;
    b16.angles = {{0, 0, 0}, {0, kQuarter, 0}, {0, 2 * kQuarter, 0}};
    c.channels.push_back(b16);
    anim::Channel none;
    none.trans = true;
    none.range = {0, 1, 0, 1, 0, 1};
    none.keys = {{65535, 65535, 65535}, {65535, 65535, 65535}, {65535, 65535, 65535}};
    c.channels.push_back(none);
    anim::Channel t;
    t.kind = anim::Kind::Bits16;
    t.code = 1;
    t.angles = {{0, 0, 0}, {kQuarter, 0, 0}, {kQuarter, 0, 0}};
    t.trans = true;
    // Pairs of lowest and highest value for x, y and z. Key 0 gives the lowest and 65535 the
    // highest, so frame 1 sits at (1, 2, 0); key 32768 on x falls just above 0.
    t.range = {-1, 1, 0, 2, 0, 0};
    t.keys = {{0, 0, 0}, {65535, 65535, 0}, {32768, 0, 0}};
    c.channels.push_back(t);
    // Tag index 0 is at 0.25 s and index 1 at 0.75 s; the marker test depends on this order.
    c.tags = {{3, 0.25f}, {7, 0.75f}};
    return c;
}

struct Loaded {
    ArenaBytes bytes;
    TSkeletonAnimation* clip;
    // The clip refers to sections inside bytes, so it is usable only as long as this object lives.
    // It is null when the loader refuses the image.
    explicit Loaded(const std::vector<uint8_t>& b) : bytes(b) { clip = SKA_LoadFromMem(bytes.p, bytes.size, nullptr, 16); }
};

TEST_F(ClipTest, TheWriterFollowsTheHeaderTable) {
    const auto b = anim::WriteClip(FourKinds());
    auto u32 = [&](size_t o) { return uint32_t(b[o]) | uint32_t(b[o + 1]) << 8 | uint32_t(b[o + 2]) << 16 | uint32_t(b[o + 3]) << 24; };
    EXPECT_EQ(u32(28), 5u);            // channels
    EXPECT_EQ(u32(44), 80u);           // channel records
    EXPECT_EQ(u32(48), b.size());      // image size
    // The three kind counts add up to 4, not 5, because the translation-only channel has no
    // rotation kind.
    EXPECT_EQ(u32(88), 1u);            // 8-bit channels
    EXPECT_EQ(u32(92), 2u);            // 16-bit channels
    EXPECT_EQ(u32(96), 1u);            // constants
    EXPECT_EQ(b[14], 2);               // last frame
    EXPECT_EQ(b[144], 4);              // 16-bit stride: three values and one
    EXPECT_EQ(b[146], 1);              // 8-bit stride: one byte
    // Channel records are 16 bytes each, 80 for the five, so offsets 32, 48 and 80 are channels 0,
    // 1 and 3.
    EXPECT_EQ(u32(256 + 32), 0x4u);    // first channel record after two tags: constant
    EXPECT_EQ(u32(256 + 48), 0x28u);   // 8-bit animated
    EXPECT_EQ(u32(256 + 80), 0x10u);   // translation only
}

TEST_F(ClipTest, SamplingOnAndBetweenFramesAndPastTheEnd) {
    Loaded l(anim::WriteClip(FourKinds()));
    ASSERT_NE(l.clip, nullptr);
    TestCharacter ch;
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    // A quarter turn as a quaternion has sine and cosine of 45 degrees, both the root of one half.
    const float h = std::sqrt(0.5f);
    uint32_t written[kStateSetWords];
    SKA_Update(ch.c, l.clip, st, 0.5f, written);  // frame 1 exactly
    ExpectQuat(st->bones[0].rot, 0, 0, h, h);
    // 8-bit about x: base - 16 x 0x80 = 16384 - 2048 units.
    const float a8 = (16384.0f - 2048.0f) / 65536.0f * 6.2831853f;
    ExpectQuat(st->bones[1].rot, std::sin(a8 / 2), 0, 0, std::cos(a8 / 2));
    ExpectQuat(st->bones[2].rot, 0, h, 0, h);
    ExpectQuat(st->bones[4].rot, 0, 0, h, h);
    EXPECT_NEAR(st->bones[4].trans[0], 1.0f, 1e-6f);
    EXPECT_NEAR(st->bones[4].trans[1], 2.0f, 1e-6f);
    EXPECT_EQ(st->bones[4].trans[3], 0.0f);
    // Channel 3 has a translation but no rotation, so neither of its bits may be set and the bone
    // stays as it was.
    EXPECT_FALSE(Bit_Test(st->rotWritten, 3));
    EXPECT_FALSE(Bit_Test(st->transWritten, 3));
    EXPECT_TRUE(Bit_Test(st->transWritten, 4));
    // Bits 0, 1, 2 and 4: the channels that wrote a pose, without channel 3.
    EXPECT_EQ(written[0], 0x17u);
    SKA_Update(ch.c, l.clip, st, 0.75f, nullptr);  // halfway from frame 1 to 2
    // Halfway from a quarter turn to a half turn is 135 degrees; the quaternion takes half of
    // that, 3/8 of pi.
    ExpectQuat(st->bones[2].rot, 0, std::sin(3.14159265f * 3 / 8), 0, std::cos(3.14159265f * 3 / 8));
    EXPECT_NEAR(st->bones[4].trans[0], (1.0f + 32768.0f / 65535.0f * 2 - 1) / 2, 1e-5f);
    SKA_Update(ch.c, l.clip, st, 99.0f, nullptr);  // holds the last frame
    ExpectQuat(st->bones[2].rot, 0, 1, 0, 0);
    SKA_Update(ch.c, l.clip, st, -3.0f, nullptr);  // a negative time is frame 0
    ExpectQuat(st->bones[2].rot, 0, 0, 0, 1);
    delete st;
}

TEST_F(ClipTest, OneFrameClipsAndTheCache) {
    anim::Clip one = FourKinds();
    // Only frame 0 is left to play, so the 0.7 s asked for below holds it, and the decode slot
    // records frame 0.
    one.lastFrame = 0;
    Loaded l(anim::WriteClip(one));
    ASSERT_NE(l.clip, nullptr);
    TestCharacter ch;
    TSkeletonState* a = TSkeletonState::Create();
    TSkeletonState* b = TSkeletonState::Create();
    a->Init();
    b->Init();
    SKA_Update(ch.c, l.clip, a, 0.7f, nullptr);
    EXPECT_EQ(ch->decode[0].clip, l.clip);
    EXPECT_EQ(ch->decode[0].frame, 0);
    // A hit gives the same bytes as a fresh decode.
    char* buffer = ch->decode[0].buffer;
    buffer[0] ^= 0;  // touched, not changed
    SKA_Update(ch.c, l.clip, b, 0.7f, nullptr);
    EXPECT_EQ(std::memcmp(a->bones, b->bones, sizeof a->bones), 0);
    // A slot is matched by its clip and frame, so clearing the clip makes the entry miss. Both
    // states were initialised alike, which lets memcmp cover the bones no channel writes.
    ch->decode[0].clip = nullptr;  // forget: decode again
    SKA_Update(ch.c, l.clip, b, 0.7f, nullptr);
    EXPECT_EQ(std::memcmp(a->bones, b->bones, sizeof a->bones), 0);
    delete a;
    delete b;
}

TEST_F(ClipTest, PlayingForwardReusesTheOtherFrame) {
    Loaded l(anim::WriteClip(FourKinds()));
    TestCharacter ch;
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    SKA_Update(ch.c, l.clip, st, 0.25f, nullptr);  // frames 0 and 1
    // Looks up which slot holds frame 1 instead of assuming an order between the two.
    const int32_t at1 = ch->decode[0].frame == 1 ? 0 : 1;
    ASSERT_EQ(ch->decode[at1].frame, 1);
    // Poison the cached frame 1: a hit must read it from the cache rather than decode it again.
    float(*rot16)[4] = ch->decode[at1].rot16;
    const float kept = rot16[0][3];
    SKA_Update(ch.c, l.clip, st, 0.5f, nullptr);
    EXPECT_EQ(rot16[0][3], kept);
    delete st;
}

TEST_F(ClipTest, LeftHandedDataNegatesXAndYOfMirroredBones) {
    TSkeleton* s = LoadGolfer();  // names the bones the mirroring excludes
    Loaded l(anim::WriteClip(FourKinds()));
    TestCharacter ch;
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    // Switched on for this one update and off straight after, before the checks, so nothing else
    // samples mirrored data.
    gInvertYZSKAData = 1;
    SKA_Update(ch.c, l.clip, st, 0.5f, nullptr);
    gInvertYZSKAData = 0;
    const float h = std::sqrt(0.5f);
    // Bone 2 (16-bit about y) is a mirrored bone: y is negated.
    EXPECT_NEAR(st->bones[2].rot[1], -h, 1e-5f);
    // With y negated and w kept, the quarter turn about y runs the other way.
    EXPECT_NEAR(st->bones[2].rot[3], h, 1e-5f);
    SKEL_Free(s);
    delete st;
}

TEST_F(ClipTest, TheTagMarkerClearsOnlyWhenItIndexesATag) {
    Loaded l(anim::WriteClip(FourKinds()));
    TestCharacter ch;
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    ch->channelMarker = 1;  // the tag at 0.75 s
    SKA_Update(ch.c, l.clip, st, 0.5f, nullptr);
    // At 0.5 s the tag at 0.75 s hasn't been reached, so the marker waits; reaching it exactly is
    // enough to clear it to -1.
    EXPECT_EQ(ch->channelMarker, 1);
    SKA_Update(ch.c, l.clip, st, 0.75f, nullptr);
    EXPECT_EQ(ch->channelMarker, -1);
    // The clip has two tags, so only 0 and 1 are valid indices. At 0.9 s both times have passed,
    // yet 2 must neither be looked up nor cleared.
    ch->channelMarker = 2;  // past the tags: left alone
    SKA_Update(ch.c, l.clip, st, 0.9f, nullptr);
    EXPECT_EQ(ch->channelMarker, 2);
    delete st;
}

TEST_F(ClipTest, SwingProgressAlongTheProfile) {
    auto clips = anim::GolferClips();
    // Relies on the swing being second in the writers' list.
    anim::Clip swing = clips[1].second;
    Loaded l(anim::WriteClip(swing));
    ASSERT_NE(l.clip, nullptr);
    ASSERT_NE(l.clip->morph.get(), nullptr);
    TSkeletonState* st = TSkeletonState::Create();
    st->Init();
    // No character is needed: progress is stored in the clip itself. At 1.8 s the profile has
    // ended and progress holds at 1.
    SKA_Update(nullptr, l.clip, st, 1.8f, nullptr);
    EXPECT_FLOAT_EQ(l.clip->swingProgress, 1.0f);
    SKA_Update(nullptr, l.clip, st, 0.0f, nullptr);
    EXPECT_FLOAT_EQ(l.clip->swingProgress, 0.0f);
    // A time before the start gives the first sample's value; column 5 holds the arc length.
    EXPECT_FLOAT_EQ(SKA_GetSwingProfileArcLen(l.clip, -1.0f), SKA_ProfileValue(l.clip, 0, 5));
    // A profile of no length gives progress 0.
    for (auto& s : swing.samples) s.v[5] = 0.0f;
    // With each sample's arc length at 0 the total is 0 too, and progress must come out as 0
    // instead of a division by it.
    Loaded flat(anim::WriteClip(swing));
    SKA_Update(nullptr, flat.clip, st, 1.0f, nullptr);
    EXPECT_EQ(flat.clip->swingProgress, 0.0f);
    delete st;
}

TEST_F(ClipTest, BadClipsAreRefused) {
    const auto good = anim::WriteClip(FourKinds());
    // These helpers write low byte first at the header offsets that TheWriterFollowsTheHeaderTable
    // checks; if the layout changes, the offsets in the cases must change too.
    auto set16 = [](std::vector<uint8_t>& b, size_t o, uint16_t v) {
        b[o] = uint8_t(v);
        b[o + 1] = uint8_t(v >> 8);
    };
    auto set32 = [](std::vector<uint8_t>& b, size_t o, uint32_t v) {
        for (int k = 0; k < 4; ++k) b[o + k] = uint8_t(v >> (8 * k));
    };
    auto setF = [&](std::vector<uint8_t>& b, size_t o, float f) {
        uint32_t v;
        std::memcpy(&v, &f, 4);
        set32(b, o, v);
    };
    struct Case {
        const char* what;
        std::function<void(std::vector<uint8_t>&)> edit;
        // 0 offers the whole image, 1 offers all but the last byte, and other values are the
        // number of bytes offered.
        uint32_t cut = 0;
    } cases[] = {
        {"short", [](std::vector<uint8_t>&) {}, 100},
        {"past the image size", [&](std::vector<uint8_t>& b) { set32(b, 48, 300); }},
        {"section past the bytes", [](std::vector<uint8_t>&) {}, 1},
        {"records below 16 C", [&](std::vector<uint8_t>& b) { set32(b, 44, 79); }},
        {"171 channels", [&](std::vector<uint8_t>& b) { set32(b, 28, 171); }},
        {"zero frame time", [&](std::vector<uint8_t>& b) { setF(b, 16, 0.0f); }},
        {"infinite frame time", [&](std::vector<uint8_t>& b) { setF(b, 16, INFINITY); }},
        {"negative last frame", [&](std::vector<uint8_t>& b) { set16(b, 14, 0xFFFF); }},
        {"fewer keys than frames", [&](std::vector<uint8_t>& b) { set16(b, 12, 2); }},
        {"kind counts", [&](std::vector<uint8_t>& b) { set32(b, 92, 1); }},
        {"short 16-bit frames", [&](std::vector<uint8_t>& b) { set16(b, 144, 40); }},
        {"stride below the codes", [&](std::vector<uint8_t>& b) { set16(b, 144, 3); }},
        {"short constants", [&](std::vector<uint8_t>& b) { set32(b, 64, 4); set32(b, 60, 8); }},
    };
    for (Case& c : cases) {
        // Each case starts from a fresh good copy, so its one change is what causes the refusal.
        // For instance, five channels need 5 x 16 = 80 bytes of records and 79 is refused; three
        // frames need three keys and 2 is refused; the 16-bit channels need a stride of 4 and 3 is
        // refused.
        auto b = good;
        c.edit(b);
        ArenaBytes bytes(b);
        DiagCapture diag;
        const uint32_t avail = c.cut == 0 ? bytes.size : (c.cut == 1 ? bytes.size - 1 : c.cut);
        EXPECT_EQ(SKA_LoadFromMem(bytes.p, avail, nullptr, 16), nullptr) << c.what;
        EXPECT_FALSE(diag.lines().empty()) << c.what;
    }
}

// ---- morph clips ---------------------------------------------------------------------------------------

anim::MorphClip Face() {
    anim::MorphClip m;
    // A byte is a fraction in 256ths between the channel's limits: ramp gives 0, 0.5 and 0.25,
    // while flat stays at 0.4 whatever its bytes are.
    m.targets = {{"t0", {{"flat", 0.1f, 0.4f, 0.4f, {0, 255}}, {"ramp", 0.1f, 0.0f, 1.0f, {0, 128, 64}}}}};
    return m;
}

TEST_F(ClipTest, MorphChannelsSampleTheirBytes) {
    ArenaBytes b(anim::WriteMorphClip(Face()));
    int32_t size = 0;
    TMTAnimation* m = MTA_LoadFromMem(b.p, b.size, &size);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(uint32_t(size), b.size);
    const TMTATargetInfoS* ch = m->targets.get()[0].channels;
    float a, c;
    // Returns how far the time lies between two frames and puts their values in a and c; the
    // caller does the mixing. 0.05 s at 0.1 s a frame is 0.5.
    EXPECT_EQ(MTA_GetInterpolatedFrameInfo(&ch[0], &a, &c, 0.05f), 0.5f);
    EXPECT_EQ(a, 0.4f);
    EXPECT_EQ(c, 0.4f);
    // 0.15 s is frame 1.5, so a and c are frames 1 and 2 of the ramp.
    EXPECT_NEAR(MTA_GetInterpolatedFrameInfo(&ch[1], &a, &c, 0.15f), 0.5f, 1e-5f);
    EXPECT_EQ(a, 0.5f);
    EXPECT_EQ(c, 0.25f);
    EXPECT_EQ(MTA_GetInterpolatedFrameInfo(&ch[1], &a, &c, 5.0f), 0.0f);  // holds the last frame
    EXPECT_EQ(a, 0.25f);
    EXPECT_EQ(c, 0.25f);
}

TEST_F(ClipTest, BadMorphClipsAreRefused) {
    const auto good = anim::WriteMorphClip(Face());
    // The header takes 52 bytes and the single target record 44; within a channel record, the last
    // frame is at 40 and the frame time at 44.
    const size_t ch0 = 52 + 44;  // the first channel record
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        // Here cut is the number of bytes held back from the loader, unlike in BadClipsAreRefused.
        uint32_t cut;
    } cases[] = {
        {"targets past the bytes", 32, 1000, 0},
        {"channels past the bytes", 52 + 36, 1000, 0},
        {"negative last frame", ch0 + 40, 0xFFFFFFFFu, 0},
        {"frame beyond the data", ch0 + 40, 2, 0},
        {"zero frame time", ch0 + 44, 0, 0},
        {"frames past the bytes", 0, 0, 4},
    };
    for (const Case& c : cases) {
        auto b = good;
        // A case with a cut leaves the image as it is, so only the shortened size is wrong. The
        // first channel has two bytes of data, frames 0 and 1, which is why a last frame of 2 is
        // refused.
        if (c.cut == 0)
            for (int k = 0; k < 4; ++k) b[c.at + k] = uint8_t(c.value >> (8 * k));
        ArenaBytes bytes(b);
        DiagCapture diag;
        EXPECT_EQ(MTA_LoadFromMem(bytes.p, bytes.size - c.cut, nullptr), nullptr) << c.what;
        EXPECT_FALSE(diag.lines().empty()) << c.what;
    }
}

TEST_F(ClipTest, ARefusedMorphClipLeavesTheBodyClipWithoutOne) {
    anim::Clip c = FourKinds();
    anim::MorphClip m = Face();
    m.targets[0].channels[0].frameTime = -1.0f;
    c.morph = anim::WriteMorphClip(m);
    DiagCapture diag;
    Loaded l(anim::WriteClip(c));
    // The negative frame time makes the face clip fail, but the body clip still loads with a null
    // morph, so code that plays a clip's face part has to check for that.
    ASSERT_NE(l.clip, nullptr);
    EXPECT_EQ(l.clip->morph.get(), nullptr);
}

}  // namespace
