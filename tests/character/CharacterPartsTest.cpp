// The slider-block reader, the small queries, the light choice, the lighting probe and the club and
// shot-type choice.
#include <cmath>

#include "anim/SkeletonIK.h"
#include "createplayer/CrAPInfo.h"
#include "tests/character/CharacterFixture.h"

namespace {

// ---- slider block

struct SliderBlock {
    // Holds the writer's bytes and hands out raw pointers into them. Any change to the vector's
    // size has to come before start() is called, because growth may move the storage and leave a
    // cursor dangling.
    Bytes bytes;
    char* start() { return reinterpret_cast<char*>(bytes.data()); }
    const char* end() { return start() + bytes.size(); }
};

// The end pointer given to the reader lies one byte past the block, so the reader has to find the
// block's end from its contents, not from the limit it is given. Starting refused at true shows
// that success writes false rather than leaving the flag alone.
TEST_F(CharacterTest, TheSliderBlockIsReadSectionBySection) {
    charw::Sliders s = charw::Golfer(0).sliders;
    SliderBlock b{charw::WriteSliders(s)};
    b.bytes.push_back(0xAB);  // the next block's first byte
    char* cursor = b.start();
    bool refused = true;
    CharSlider_SliderDefinitions_t* d = CharSlider_CreateDefinitionsFromMem(&cursor, 0, kMemoryPoolDefault, b.end(), &refused);
    ASSERT_NE(d, nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(static_cast<uint8_t>(*cursor), 0xAB) << "the cursor ends after the block";
    ASSERT_EQ(d->numSliders, 2);
    const CharSlider_SliderGroup_t& g = d->sliders[0];
    EXPECT_EQ(g.id, 3);
    ASSERT_EQ(g.numEffects, 1);
    EXPECT_EQ(g.effects[0].target, 4);
    EXPECT_EQ(g.effects[0].flags, 0x2u);
    EXPECT_EQ(g.effects[0].amount, 0.3f);
    ASSERT_EQ(g.numPairs, 1);
    EXPECT_EQ(g.pairs[0].largestSum, 1.2f);
    ASSERT_EQ(g.numBoneRanges, 1);
    ASSERT_EQ(g.boneRanges[0].count, 2);
    EXPECT_TRUE(g.boneRanges[0].defs[1].name.IsEquals(Hash("all_bones"))) << "bone names are stored as they are";
    EXPECT_EQ(g.boneRanges[0].defs[1].flags, 0x200u);
    ASSERT_EQ(g.numMorphRanges, 1);
    EXPECT_TRUE(g.morphRanges[0].defs[0].name.IsEquals(Hash("belly"))) << "morph names are reversed back";
    EXPECT_EQ(d->sliders[1].boneRanges[0].defs[0].flags, 0x800u);
    ASSERT_EQ(d->numMorphNames, 2);
    EXPECT_TRUE(d->morphNames[1].IsEquals(Hash("chest")));
    // The definitions are the caller's to release, through the same pool they were made in; only
    // after that can the arena count return to its starting value.
    CharSlider_Free(d, kMemoryPoolDefault);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

// A null result has two meanings, told apart by refused: with false the block was well formed but
// had no sliders, with true it ran short. In the first case the cursor still moves past the two
// morph names, so a caller can go on with what follows.
TEST_F(CharacterTest, ASliderBlockWithoutSlidersBuildsNothingButIsSteppedOver) {
    charw::Sliders s;
    s.morphNames = {"a", "b"};
    SliderBlock b{charw::WriteSliders(s)};
    char* cursor = b.start();
    bool refused = true;
    EXPECT_EQ(CharSlider_CreateDefinitionsFromMem(&cursor, 0, kMemoryPoolDefault, b.end(), &refused), nullptr);
    EXPECT_FALSE(refused);
    EXPECT_EQ(cursor, b.end());
}

TEST_F(CharacterTest, ASliderBlockRunningShortIsRefusedWholeAndTheCursorStays) {
    const Bytes good = charw::WriteSliders(charw::Golfer(0).sliders);
    // Every cut inside the block is refused; nothing is left allocated.
    for (size_t cut = 1; cut < good.size(); cut += 7) {
        // The prefix is copied into its own vector, so b.end() is the true end of the storage. A
        // failed read must both give back whatever it had allocated and leave the cursor at the
        // start, since the caller gets no pointer to free.
        SliderBlock b{Bytes(good.begin(), good.begin() + long(cut))};
        char* cursor = b.start();
        bool refused = false;
        DiagCapture diag;
        EXPECT_EQ(CharSlider_CreateDefinitionsFromMem(&cursor, 0, kMemoryPoolDefault, b.end(), &refused), nullptr) << cut;
        EXPECT_TRUE(refused) << cut;
        EXPECT_EQ(cursor, b.start()) << cut;
    }
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

// ---- queries

TEST_F(CharacterTest, TheGlobalScaleMapsOntoTheSliderScale) {
    // The mapping has a different slope on each side of 1.0, which is slider 50: 0.09 below it
    // costs 25 steps, while 0.06 above it already adds 37. Scales beyond either end are held at 0
    // and 100, and a null character gives -1, which no real scale produces.
    TCharacter c{};
    const struct {
        float scale;
        int32_t value;
    } cases[] = {{0.5f, 0}, {0.82f, 0}, {0.91f, 25}, {1.0f, 50}, {1.06f, 87}, {1.2f, 100}};
    for (const auto& k : cases) {
        c.globalScale = k.scale;
        EXPECT_EQ(Character_GetPreSetGlobalScalingSliderValue(&c), k.value) << k.scale;
    }
    EXPECT_EQ(Character_GetPreSetGlobalScalingSliderValue(nullptr), -1);
}

// Slot 0 is the target, 1 the current value, 2 the blend's start and 3 its elapsed time. With the
// last argument 1, the current 0.4 becomes the start and the time drops from 0.2 to 0, so the
// blend leaves from where the ball is; with 0 the current value and the start both jump to the new
// target.
TEST_F(CharacterTest, BallInStanceKeepsTheOldValueAsTheStartOnlyWhenAsked) {
    TCharacter c{};
    c.ballInStance[1] = 0.4f;
    c.ballInStance[3] = 0.2f;
    Character_SetNewBallInStance(&c, 0.9f, 1);
    EXPECT_EQ(c.ballInStance[0], 0.9f);
    EXPECT_EQ(c.ballInStance[1], 0.4f);
    EXPECT_EQ(c.ballInStance[2], 0.4f);
    EXPECT_EQ(c.ballInStance[3], 0.0f);
    Character_SetNewBallInStance(&c, 0.1f, 0);
    EXPECT_EQ(c.ballInStance[1], 0.1f);
    EXPECT_EQ(c.ballInStance[2], 0.1f);
}

// The index is (courses + 1) x set + course, used only when it stays below the record count. With
// 3 courses and 15 records, set 3 on course 3 gives 4 x 3 + 3 = 15, one past the last record, and
// so falls back to 0.
TEST_F(CharacterTest, TheLightRecordFollowsTheCourseAndTheGolfersLightingSet) {
    static TCharacterLightS lights[20];
    CrAPInfo_t crap{};
    TCharacter c{};
    c.lights = lights;
    c.crapInfo = &crap;
    const struct {
        int32_t count, courses, course;
        int8_t set;
        int32_t index;
    } cases[] = {
        {3, 3, 2, 1, 2},     // fewer than 5 x courses records: set 0
        {15, 3, 2, 1, 6},    // (3 + 1) x 1 + 2
        {15, 3, 1, 3, 13},   // (3 + 1) x 3 + 1
        {15, 3, 3, 3, 0},    // the formula reaches the count: record 0
        {15, 3, 0, -1, 0},   // a negative set byte: record 0
        {0, 3, 1, 0, 0},     // no records
    };
    for (const auto& k : cases) {
        c.lightCount = k.count;
        // The field is unsigned, so -1 is stored as 255; the lookup has to read it back as signed
        // to recognise a negative set.
        crap.lighting = static_cast<uint8_t>(k.set);
        EXPECT_EQ(CharacterRender_GetLightIndex(&c, k.courses, k.course), k.index) << k.count << " " << int(k.set);
    }
    // The same count, course and set gave record 6 in the table above, so a 0 here can come only
    // from the mode.
    gg.mode = 3;
    c.lightCount = 15;
    crap.lighting = 1;
    EXPECT_EQ(CharacterRender_GetLightIndex(&c, 3, 2), 0) << "the front end uses record 0";
    gg.mode = 6;
}

// Bone 0, the root, is left out of the check. The sphere's radius is half the box's diagonal: a
// box with sides 1, 2 and 2 has a diagonal of 3 and a radius of 1.5.
TEST_F(CharacterTest, ClipPointsBoundTheBonesWithAMargin) {
    TestCharacter tc;
    tc->skeleton = LoadGolfer();
    ASSERT_NE(tc->skeleton, nullptr);
    Character_CalculateClipPoints(tc.c);
    const TSkeleton* s = tc->skeleton;
    for (int32_t b = 1; b < s->numBones; ++b)
        for (int32_t a = 0; a < 3; ++a) {
            EXPECT_LE(tc->clipBox[0][a], s->matrices[b][3][a] - 0.33f + 1e-5f);
            EXPECT_GE(tc->clipBox[1][a], s->matrices[b][3][a] + 0.33f - 1e-5f);
        }
    float d2 = 0;
    for (int32_t a = 0; a < 3; ++a) d2 += (tc->clipBox[1][a] - tc->clipBox[0][a]) * (tc->clipBox[1][a] - tc->clipBox[0][a]);
    EXPECT_NEAR(tc->clipSphere[3], 0.5f * std::sqrt(d2), 1e-5f);
}

// ---- lighting probe

TEST_F(CharacterTest, TheLightingIndexNeedsAMeanStrictlyInsideATolerance) {
    // The index does not rise with brightness: means of 23.5, 60, 100 and 180 give 2, 4, 3 and 1,
    // and 88, between two of the matches, gives 0.
    CharLighting::Init();
    const struct {
        float mean;
        int32_t index;
    } cases[] = {{0, 0}, {48.0f, 0}, {23.5f, 2}, {88, 0}, {180, 1}, {100, 3}, {60, 4}};
    for (const auto& k : cases) EXPECT_EQ(CharLighting::DetermineCharacterLightingIndex(k.mean, 0, 0), k.index) << k.mean;
    CharLighting::Close();
}

TEST_F(CharacterTest, TheProbeScansLitTexelsOfTheTiledBufferOnTheSecondFrame) {
    CharLighting::Init();
    uint8_t* b = CharLighting::sGameCubeCharLightingBuffer;
    ASSERT_NE(b, nullptr);
    // Two lit texels in two tiles: grey 100 and grey 96 (mean 98: index 3); every other texel unlit.
    auto texel = [&](int32_t tile, int32_t k, uint8_t grey) {
        // A tile is 64 bytes for 4 x 4 texels: 16 alpha and red pairs, then 16 green and blue
        // pairs. Texel 15 of tile 511 therefore has alpha at 32734, red at 32735, and green and
        // blue at 32766 and 32767, the last bytes of 512 tiles, so the scan must reach the very
        // end.
        b[tile * 64 + 2 * k] = 255;
        b[tile * 64 + 2 * k + 1] = grey;
        b[tile * 64 + 32 + 2 * k] = grey;
        b[tile * 64 + 32 + 2 * k + 1] = grey;
    };
    texel(0, 5, 100);
    texel(511, 15, 96);
    // Counting this texel would pull the mean away from 98.
    b[300 * 64 + 1] = 255;  // red without alpha: not lit
    // 0xEE is no index the probe gives here, so any early write would show.
    uint8_t index = 0xEE;
    TCharacter c{};
    CharLighting::m_spCharacter = &c;
    CharLighting::m_spLightingIndex = &index;
    CharLighting::m_sbProcessingChar = 1;
    CharLighting::ProcessCharacter();
    EXPECT_EQ(index, 0xEE) << "the first frame waits for the copy";
    CharLighting::ProcessCharacter();
    EXPECT_EQ(index, 3);
    EXPECT_EQ(CharLighting::m_sbProcessingChar, 0);
    EXPECT_EQ(CharLighting::m_sProcessCharacterCounter, -1);
    // The probe drops its pointer once the result is written; it pointed at a local of this test,
    // which later frames must not write to.
    EXPECT_EQ(CharLighting::m_spLightingIndex, nullptr);
    CharLighting::Close();
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

// ---- clubs and shot types

TEST_F(CharacterTest, OutOfRangeClubsAndShotTypesAreMendedWithADiagnostic) {
    // The two repairs differ. A club is clamped to the nearer end, 26 to 25 and -1 to 0, but a
    // shot type outside the range becomes 1 whichever side it was on, as 8 and -3 both show.
    TCharacter c{};
    DiagCapture diag;
    const struct {
        int32_t shot, game, anim;
    } shots[] = {{0, 0, 8}, {5, 5, 1}, {7, 7, 4}, {8, 1, 0}, {-3, 1, 0}};
    for (const auto& k : shots) {
        Character_SelectGameShotType(&c, k.shot);
        EXPECT_EQ(c.gameShotType, k.game) << k.shot;
        EXPECT_EQ(c.animShotType, k.anim) << k.shot;
    }
    const struct {
        int32_t club, game;
    } clubs[] = {{25, 25}, {26, 25}, {-1, 0}, {12, 12}};
    for (const auto& k : clubs) {
        Character_SelectGameClub(&c, k.club);
        EXPECT_EQ(c.gameClub, k.game) << k.club;
    }
    EXPECT_TRUE(diag.contains("clamped"));
    EXPECT_TRUE(diag.contains("reads as 1"));
}

TEST_F(CharacterTest, AShotRequestSetsTheSetUpBits) {
    TCharacter c{};
    Character_AllignShotWithTarget(0, 1, 1, &c);
    EXPECT_EQ(c.flags & 0x20Cu, 0x20Cu);
    // The same character is used again with the IK bit still set from the first call, so this
    // shows the bit being cleared and not merely left unset.
    Character_AllignShotWithTarget(0, 0, 0, &c);
    EXPECT_EQ(c.flags & 0x8u, 0u) << "without IK the IK bit is cleared";
}

// The return value says whether the parent changed. Each call depends on the state left by the one
// before, so the order of the calls matters.
TEST_F(CharacterTest, AHandClipReparentsTheClubOnceAndAnyOtherLetsItGo) {
    TestCharacter tc;
    Character_SetSkeleton(tc.c, LoadGolfer());
    ASSERT_NE(tc->skeleton, nullptr);
    const int32_t driver = tc->clubBones[1];
    ASSERT_GE(driver, 0);
    TSkeletonAnimation hand{}, free{};
    hand.flags = 0x10;
    tc->flags = kCharacterInitFlags;  // the club hangs from the root
    EXPECT_TRUE(Characer_SetClubParenting(tc.c, &hand));
    EXPECT_EQ(tc->flags & kCharacterClubBlendBack, 0u);
    EXPECT_FALSE(Characer_SetClubParenting(tc.c, &hand)) << "a second hand clip changes nothing";
    EXPECT_TRUE(Characer_SetClubParenting(tc.c, &free));
    EXPECT_EQ(tc->skeleton->bones[driver].parent, 0);
    EXPECT_NE(tc->flags & kCharacterClubBlendBack, 0u);
    EXPECT_FALSE(Characer_SetClubParenting(tc.c, &free));
}

// ---- placement

TEST_F(CharacterTest, TheFrontEndTurnsALeftHandedGolferByHalfATurn) {
    TestCharacter tc;
    Character_SetSkeleton(tc.c, LoadGolfer(1));
    ASSERT_NE(tc->skeleton, nullptr);
    Character_SetOrientation(tc.c, 0.0f);
    ExpectQuat(tc->skeleton->bones[0].localRot, 0, 0, 0, 1);
    gg.mode = 3;
    Character_SetOrientation(tc.c, 0.0f);
    // Half a turn about y is sin 90 = 1 in y and cos 90 = 0 in w; the tolerance covers the
    // rounding of that cosine.
    ExpectQuat(tc->skeleton->bones[0].localRot, 0, 1, 0, 0, 1e-4f);
    gg.mode = 6;
    const float tiny[3] = {0.005f, 0.0f, 0.0f};
    float before[4];
    std::memcpy(before, tc->skeleton->bones[0].localRot, sizeof before);
    // The root still holds the half turn from the front end, so a heading applied here would show
    // as a change.
    Character_SetOrientationVec(tc.c, tiny, 0.0f);
    EXPECT_EQ(std::memcmp(before, tc->skeleton->bones[0].localRot, sizeof before), 0) << "a direction under 0.01 does nothing";
    const float p[4] = {1.0f, 2.0f, 3.0f, 1.0f};
    Character_SetPosition(tc.c, p, 1);
    EXPECT_EQ(tc->skeleton->bones[0].localTrans[2], 3.0f);
    EXPECT_EQ(tc->skeleton->matrices[0][3][0], 1.0f) << "the bones were transformed";
}

}  // namespace
