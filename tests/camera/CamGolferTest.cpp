// What the cameras read of the player's golfer: its bones through the bone map (a flag-like character
// uses bone 1), its clip names (16 characters without a terminating zero) and the tap-in bit.
#include <gtest/gtest.h>

#include <cstring>

#include "anim/SKA.h"
#include "camera/CamGolfer.h"
#include "tests/camera/CameraFixture.h"

TEST_F(CameraTest, GolferBonesComeThroughTheBoneMapAndOnlyWhenTheSkeletonHasThem) {
    float m[4][3] = {};
    EXPECT_FALSE(CamGolfer_Bone(0, CAMBONE_HIPS, m)) << "no character";
    TCharacter& golfer = GiveGolfer();
    EXPECT_FALSE(CamGolfer_Bone(0, CAMBONE_HIPS, m)) << "no world matrices yet";
    SetGolferBone(CAMBONE_HIPS, 1.0f, 2.0f, 3.0f);
    SetGolferBone(CAMBONE_ROOT, 7.0f, 8.0f, 9.0f);
    ASSERT_TRUE(CamGolfer_Bone(0, CAMBONE_HIPS, m));
    EXPECT_EQ(m[3][0], 1.0f);
    EXPECT_EQ(m[3][1], 2.0f);
    EXPECT_EQ(m[3][2], 3.0f);
    EXPECT_EQ(m[0][0], 1.0f) << "the axes rows come along";

    // Another kind of character (the flag) reads bone 1 whatever is asked.
    golfer.gender = 2;
    ASSERT_TRUE(CamGolfer_Bone(0, CAMBONE_HIPS, m));
    EXPECT_EQ(m[3][0], 7.0f);
    golfer.gender = 1;

    // A map entry outside the skeleton (a smaller skeleton than the last golfer loaded) is no bone.
    const int16_t kept = gBoneIDMap2SkelIndex[IG_Head];
    gBoneIDMap2SkelIndex[IG_Head] = CAMBONE_COUNT;
    EXPECT_FALSE(CamGolfer_Bone(0, CAMBONE_HEAD, m));
    gBoneIDMap2SkelIndex[IG_Head] = -1;
    EXPECT_FALSE(CamGolfer_Bone(0, CAMBONE_HEAD, m));
    gBoneIDMap2SkelIndex[IG_Head] = kept;

    for (PlayerNumber_t outside : {-1, 4}) {
        EXPECT_EQ(CamGolfer_Character(outside), nullptr) << outside;
        EXPECT_FALSE(CamGolfer_Bone(outside, CAMBONE_HIPS, m)) << outside;
    }
}

TEST_F(CameraTest, GolferClipNamesAreCutAtSixteenCharactersAndTheBlendClipIsOptional) {
    char name[17];
    TCharacter& golfer = GiveGolfer();
    EXPECT_FALSE(CamGolfer_ClipName(0, false, name)) << "no clip";
    TSkeletonAnimation current{}, blend{};
    std::memcpy(current.name, "gdlcswng100ABCDE", 16);  // all sixteen used: no terminating zero
    std::memcpy(blend.name, "gdlcrct", 8);
    golfer.currentClips[0] = &current;
    ASSERT_TRUE(CamGolfer_ClipName(0, false, name));
    EXPECT_STREQ(name, "gdlcswng100ABCDE");
    ASSERT_TRUE(CamGolfer_ClipName(0, true, name));
    EXPECT_STREQ(name, "gdlcswng100ABCDE") << "without a blend clip the current one";
    golfer.currentClips[1] = &blend;
    ASSERT_TRUE(CamGolfer_ClipName(0, true, name));
    EXPECT_STREQ(name, "gdlcrct");
    ASSERT_TRUE(CamGolfer_ClipName(0, false, name));
    EXPECT_STREQ(name, "gdlcswng100ABCDE");
}

TEST_F(CameraTest, TheTapInIsBitThreeOfTheReplayWord) {
    struct Case {
        PlayerNumber_t player;
        int32_t word;
        bool tapped;
    } cases[] = {{0, 8, true}, {0, 7, false}, {0, ~8, false}, {3, 8 | 1, true}, {4, 8, false}, {-1, 8, false}};
    for (const Case& c : cases) {
        if (c.player >= 0 && c.player < 4) GetGamePlayer(c.player)->replayWord = c.word;
        EXPECT_EQ(CamGolfer_TappedIn(c.player), c.tapped) << c.player << " " << c.word;
    }
}
