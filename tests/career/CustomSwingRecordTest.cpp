// The profile's custom-swing record: its image against bytes worked out by hand, the trip through a
// profile image, a stored record with a float that is not a number, and the editor's changes to the
// record (percentages to corrections, knee flex, top fraction, refusals) and the posture curve.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <vector>

#include "career/UserInfoImage.h"
#include "core/Quat.h"
#include "platform/base/Endian.h"
#include "shot/CustomSwing.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ProfileSetup.h"

namespace {

// Pins down the custom-swing record: its 496-byte big-endian image, the edits that turn
// percentages into corrections, and the search for the keys around a time. PutF and PutI place
// big-endian values in a byte buffer, either to build the image a test expects or to spoil one
// float in an image already written. Records start from the defaults of CrAS_InitCrASInfo or a
// profile reset, and several tests compare them whole with memcmp, so a change to any byte shows.
void PutF(std::vector<uint8_t>& b, size_t at, float v) {
    uint32_t u;
    std::memcpy(&u, &v, 4);
    StoreBig<uint32_t>(b.data() + at, u);
}
void PutI(std::vector<uint8_t>& b, size_t at, int32_t v) {
    // The cast to unsigned keeps the two's complement bits of a negative value.
    StoreBig<uint32_t>(b.data() + at, static_cast<uint32_t>(v));
}

// The expected image is built from plain offsets, not from the record's own layout. It has an
// 8-byte head, then six keys of 76 bytes, which end at 8 + 456 = 464; the last 32 of the 496 bytes
// stay zero. Within a key come five integers, three quaternions at 20, 36 and 52, the knee flex at
// 68 and the key time at 72.
TEST(CustomSwingRecord, TheImageLaysOutEveryFieldBigEndian) {
    CrASInfo_tS info;
    CrAS_InitCrASInfo(info);
    info.mode = 2;
    info.swingType = 3;
    info.keys[1].percentages[2] = 71;
    info.keys[1].armCorrection[1] = 0.25f;
    info.keys[3].spineCorrection[2] = -0.5f;
    info.keys[5].handCorrection[0] = 0.125f;
    info.keys[4].kneeFlex = -0.04f;

    std::vector<uint8_t> want(496, 0);
    want[0] = 2;
    want[1] = 3;
    PutF(want, 4, 0.85f);
    const float times[6] = {0.0f, 0.5f, 1.0f, 1.75f, 2.0f, 3.0f};
    for (size_t k = 0; k < 6; ++k) {
        const size_t at = 8 + 76 * k;
        PutI(want, at, 0);
        // Percentage 0, the knee flex, starts at 0; the other four start at 50, their neutral
        // middle.
        for (size_t j = 1; j < 5; ++j) PutI(want, at + 4 * j, 50);
        for (size_t q : {20u, 36u, 52u}) PutF(want, at + q + 12, 1.0f);  // w last
        PutF(want, at + 72, times[k]);
    }
    // Key 1 starts at 8 + 76 = 84 and its percentage 2 lies 8 bytes on, at 92. The lines below
    // find their fields in the same way.
    PutI(want, 8 + 76 + 8, 71);
    PutF(want, 8 + 76 + 20 + 4, 0.25f);
    PutF(want, 8 + 76 * 3 + 36 + 8, -0.5f);
    PutF(want, 8 + 76 * 5 + 52, 0.125f);
    PutF(want, 8 + 76 * 4 + 68, -0.04f);

    std::vector<uint8_t> got(UserInfoImage_Size(UserInfoBlock::CrASInfo));
    ASSERT_EQ(got.size(), 496u);
    UserInfoImage_WriteRecord(UserInfoBlock::CrASInfo, &info, got.data());
    EXPECT_EQ(got, want);

    CrASInfo_tS back;
    // The fill makes a field that the load leaves untouched differ from info in the comparison
    // below.
    std::memset(&back, 0xAB, sizeof back);
    UserInfoImage_LoadRecord(UserInfoBlock::CrASInfo, &back, want.data());
    EXPECT_EQ(std::memcmp(&back, &info, sizeof info), 0);
}

TEST(CustomSwingRecord, AProfileCarriesItsRecordThroughItsImage) {
    // Profile 1 starts from the defaults, so it can match profile 0 at the end only through the
    // image. Both are reset again afterwards to keep the edits out of later tests.
    ResetProfile(0);
    ResetProfile(1);
    CrASInfo_tS* src = GetUserInfo(0)->GetCrASInfo();
    ASSERT_NE(src, nullptr);
    EXPECT_FLOAT_EQ(src->topFraction, 0.85f) << "a profile reset gives the defaults";
    src->mode = 2;
    // Going through the editor fills the derived floats as well: 80 % at the top gives a top
    // fraction of 0.7 + 0.3 x 0.8 = 0.94.
    ASSERT_TRUE(CrAS_ApplyAdjustPercentage(*src, 2, CrAS_AdjSwingTop, 80));
    ASSERT_TRUE(CrAS_ApplyAdjustPercentage(*src, 1, CrAS_AdjArmSpine, 10));
    ASSERT_TRUE(CrAS_ApplyAdjustPercentage(*src, 4, CrAS_AdjKneeFlex, 60));
    std::vector<uint8_t> image(UserInfoImage_Size(UserInfoBlock::CrASInfo));
    UserInfoImage_Write(*GetUserInfo(0), UserInfoBlock::CrASInfo, image.data());
    ASSERT_TRUE(UserInfoImage_Read(*GetUserInfo(1), UserInfoBlock::CrASInfo, image.data()));
    EXPECT_EQ(std::memcmp(GetUserInfo(1)->GetCrASInfo(), src, sizeof *src), 0);
    ResetProfile(0);
    ResetProfile(1);
}

TEST(CustomSwingRecord, AStoredRecordWithAFloatThatIsNotANumberIsResetAndTheProfileLoads) {
    ResetProfile(1);
    CrASInfo_tS stored;
    CrAS_InitCrASInfo(stored);
    stored.mode = 2;
    stored.keys[2].percentages[4] = 90;
    // The offsets pick the top fraction, one component of key 3's spine quaternion (8 + 228 + 40 =
    // 276) and key 5's knee flex (456).
    for (size_t at : {size_t(4), size_t(8 + 76 * 3 + 40), size_t(8 + 76 * 5 + 68)}) {
        for (float bad : {std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity()}) {
            std::vector<uint8_t> image(496);
            // The image is written afresh each round, so it holds exactly one bad float.
            UserInfoImage_WriteRecord(UserInfoBlock::CrASInfo, &stored, image.data());
            PutF(image, at, bad);
            DiagCapture diag;
            ASSERT_TRUE(UserInfoImage_Read(*GetUserInfo(1), UserInfoBlock::CrASInfo, image.data())) << at;
            EXPECT_TRUE(diag.contains("not finite")) << at;
            CrASInfo_tS defaults;
            CrAS_InitCrASInfo(defaults);
            // One bad float costs the whole record: the valid mode 2 and the 90 % are gone too,
            // yet the read still reports success.
            EXPECT_EQ(std::memcmp(GetUserInfo(1)->GetCrASInfo(), &defaults, sizeof defaults), 0) << at;
        }
    }
    ResetProfile(1);
}

// ---- the editor's changes to the record

float Angle(const float* q) {
    // The w component is the cosine of half the angle. Its sign is dropped because q and -q are
    // the same rotation, and the limit of 1 keeps a rounding excess from making acos return NaN.
    return 2.0f * std::acos(std::min(1.0f, std::fabs(q[3])));
}

TEST(CustomSwingRecord, PercentagesBecomeCorrectionsKneeFlexAndTopFraction) {
    CrAS_InitCrASVars();
    constexpr float kDeg = 3.14159265f / 180.0f;
    struct Case {
        uint32_t position;
        int32_t kind, value;
        // The key the edit lands on. It equals the editor position up to 3, but editor position 4
        // writes key 5.
        int32_t key;
        // A handAngle of -1 or -2 is a marker, not an angle: it selects one of the two quaternion
        // comparisons below.
        float topFraction, kneeFlex, armAngle, spineAngle, handAngle;
    };
    // Knee flex is -0.001 per percent. Arm and spine turn with the distance from 50 %, so 0 % and
    // 100 % both show 20 and 40 degrees, because Angle drops the direction.
    const Case cases[] = {
        {2, CrAS_AdjSwingTop, 100, 2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},
        {2, CrAS_AdjSwingTop, 0, 2, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f},
        {2, CrAS_AdjSwingTop, 75, 2, 0.925f, 0.0f, 0.0f, 0.0f, 0.0f},
        {1, CrAS_AdjKneeFlex, 30, 1, 0.85f, -0.03f, 0.0f, 0.0f, 0.0f},
        {1, CrAS_AdjArmSpine, 0, 1, 0.85f, 0.0f, 20.0f * kDeg, 40.0f * kDeg, 0.0f},
        {3, CrAS_AdjArmSpine, 100, 3, 0.85f, 0.0f, 20.0f * kDeg, 40.0f * kDeg, 0.0f},
        {1, CrAS_AdjArmSpine, 50, 1, 0.85f, 0.0f, 0.0f, 0.0f, 0.0f},
        // Hand: a = f x 20.06 degrees about two axes; at the follow-through 0 % counts as 40 %.
        {2, CrAS_AdjHand, 0, 2, 0.85f, 0.0f, 0.0f, 0.0f, -1.0f},
        {4, CrAS_AdjHand, 0, 5, 0.85f, 0.0f, 0.0f, 0.0f, -2.0f},
        {2, CrAS_AdjSwingTop, 150, 2, 1.0f, 0.0f, 0.0f, 0.0f, 0.0f},  // clamped to 100
        {2, CrAS_AdjSwingTop, -20, 2, 0.7f, 0.0f, 0.0f, 0.0f, 0.0f},  // clamped to 0
    };
    for (const Case& c : cases) {
        CrASInfo_tS info;
        CrAS_InitCrASInfo(info);
        ASSERT_TRUE(CrAS_ApplyAdjustPercentage(info, c.position, c.kind, c.value)) << c.position << " " << c.kind;
        const CrASKeyPos_tS& key = info.keys[c.key];
        EXPECT_EQ(key.percentages[c.kind], std::clamp(c.value, 0, 100));
        EXPECT_NEAR(info.topFraction, c.topFraction, 1e-6f) << c.value;
        EXPECT_NEAR(key.kneeFlex, c.kneeFlex, 1e-6f);
        EXPECT_NEAR(Angle(key.armCorrection), c.armAngle, 1e-4f);
        EXPECT_NEAR(Angle(key.spineCorrection), c.spineAngle, 1e-4f);
        if (c.handAngle == -1.0f) {
            float want[4];
            // 0 % is the full 50 away from neutral, so f = 50 / 50 = 1. Components are compared
            // because a turn about two axes has no single 20.06 degree angle.
            Quat_EulerAngles(0.0f, 20.06f * kDeg, 20.06f * kDeg, want);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(key.handCorrection[i], want[i], 1e-6f);
        } else if (c.handAngle == -2.0f) {
            const float a = 0.2f * 20.06f * kDeg;  // 40 % gives f = 0.2
            float want[4];
            Quat_EulerAngles(0.0f, a, a, want);
            for (int i = 0; i < 4; ++i) EXPECT_NEAR(key.handCorrection[i], want[i], 1e-6f);
        } else {
            EXPECT_NEAR(Angle(key.handCorrection), 0.0f, 1e-6f);
        }
    }
}

TEST(CustomSwingRecord, TheImpactPositionFollowsTheDownswingAndFollowThroughKneeFlex) {
    CrASInfo_tS info;
    CrAS_InitCrASInfo(info);
    ASSERT_TRUE(CrAS_ApplyAdjustPercentage(info, 3, CrAS_AdjKneeFlex, 30));
    // Key 4 has no editor position of its own; it takes the average of keys 3 and 5, here (30 + 0)
    // / 2 = 15.
    EXPECT_EQ(info.keys[4].percentages[0], 15);
    ASSERT_TRUE(CrAS_ApplyAdjustPercentage(info, 4, CrAS_AdjKneeFlex, 55));  // editor 4 is key position 5
    EXPECT_EQ(info.keys[5].percentages[0], 55);
    EXPECT_EQ(info.keys[4].percentages[0], 42) << "the truncated average of 30 and 55";
    // The flex follows the stored 42, not the exact average 42.5, which would give -0.0425.
    EXPECT_NEAR(info.keys[4].kneeFlex, -0.042f, 1e-6f);
    EXPECT_NEAR(info.keys[5].kneeFlex, -0.055f, 1e-6f);
}

TEST(CustomSwingRecord, KindsAPositionDoesNotTakeChangeNothingAndBadInputIsRefused) {
    CrASInfo_tS info, before;
    CrAS_InitCrASInfo(info);
    before = info;
    // Posture only at address, arm and hand never at address, the top fraction only at the top.
    EXPECT_TRUE(CrAS_ApplyAdjustPercentage(info, 2, CrAS_AdjPosture, 10));
    EXPECT_TRUE(CrAS_ApplyAdjustPercentage(info, 0, CrAS_AdjArmSpine, 10));
    EXPECT_TRUE(CrAS_ApplyAdjustPercentage(info, 0, CrAS_AdjHand, 10));
    EXPECT_TRUE(CrAS_ApplyAdjustPercentage(info, 3, CrAS_AdjSwingTop, 10));
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
    DiagCapture diag;
    // Editor positions end at 4 although keys run to 5, and kinds run from 0 to 4. Each of the
    // three refusals leaves one message.
    EXPECT_FALSE(CrAS_ApplyAdjustPercentage(info, 5, CrAS_AdjKneeFlex, 10));
    EXPECT_FALSE(CrAS_ApplyAdjustPercentage(info, 1, 5, 10));
    EXPECT_FALSE(CrAS_ApplyAdjustPercentage(info, 1, -1, 10));
    EXPECT_EQ(diag.lines().size(), 3u);
    EXPECT_EQ(std::memcmp(&info, &before, sizeof info), 0);
}

TEST(CustomSwingRecord, PostureDeltaCurve) {
    CrAS_InitCrASVars();
    const struct {
        float percentage, delta;
    } cases[] = {{0.0f, -0.0508f}, {25.0f, -0.0254f}, {50.0f, 0.0f}, {75.0f, 0.15f},
                 {100.0f, 0.3f},   {101.0f, 0.0f},    {-1.0f, 0.0f}};
    // The curve has two straight parts that meet at 50 %, the upper one steeper: 75 % gives 0.3 x
    // 25 / 50 = 0.15. Outside 0 to 100 the delta is 0, not the value at the nearer end.
    for (const auto& c : cases) EXPECT_NEAR(CrAS_GetPostureDelta(c.percentage), c.delta, 1e-6f) << c.percentage;
}

// ---- the key-pair search

TEST(CustomSwingRecord, KeyPairSearchAtAndJustPastAKey) {
    CrASInfo_tS info;
    CrAS_InitCrASInfo(info);
    // Backswing: keys 0-2 over [1, 3]: key times 1, 2, 3.
    CrAS_KeyPair p{};
    // The key times 0, 0.5 and 1 are scaled by 2 and moved by 1, so 1.5 lies halfway between keys
    // 0 and 1.
    ASSERT_TRUE(CrAS_FindKeyPair(info, 0, 2, 0.0f, 1.0f, 2.0f, 1.5f, false, &p));
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.second, 1);
    EXPECT_NEAR(p.f, 0.5f, 1e-6f);
    // A time within rounding of a key counts as that key and opens the next pair. Without this
    // tolerance 1.999995 would give keys 0 and 1 with f close to 1.
    for (float t : {2.0f, 2.00001f, 1.999995f}) {
        ASSERT_TRUE(CrAS_FindKeyPair(info, 0, 2, 0.0f, 1.0f, 2.0f, t, false, &p)) << t;
        EXPECT_EQ(p.first, 1) << t;
        EXPECT_EQ(p.second, 2) << t;
        EXPECT_NEAR(p.f, 0.0f, 1e-4f) << t;
    }
    // Before the first key or after the last, the backswing holds the end key, with both indices
    // the same.
    ASSERT_TRUE(CrAS_FindKeyPair(info, 0, 2, 0.0f, 1.0f, 2.0f, 0.5f, false, &p));
    EXPECT_EQ(p.first, 0);
    EXPECT_EQ(p.second, 0);
    EXPECT_EQ(p.f, 1.0f) << "one position alone";
    ASSERT_TRUE(CrAS_FindKeyPair(info, 0, 2, 0.0f, 1.0f, 2.0f, 5.0f, false, &p));
    EXPECT_EQ(p.first, 2);
    EXPECT_EQ(p.second, 2);
    EXPECT_FALSE(CrAS_FindKeyPair(info, 3, 5, 1.0f, 3.0f, 1.0f, 9.0f, true, &p)) << "the forward swing past its keys";
}

}  // namespace
