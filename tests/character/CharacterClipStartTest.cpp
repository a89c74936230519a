// Starting clips on a character's blenders: the tag times of a body clip, the window of a clip added
// without a reset, and lip-sync clips taken only when flagged as speech.
#include "anim/SKA.h"
#include "character/SkinMorph.h"
#include "tests/character/CharacterFixture.h"
#include "tools/writers/AnimWriter.h"

namespace {

class CharacterClipStart : public CharacterTest {
protected:
    TSkeletonAnimation* Clip(uint32_t flags, std::vector<std::pair<uint32_t, float>> tags) {
        anim::Clip c;
        c.flags = flags;
        c.length = 1.0f;
        c.lastFrame = 30;
        c.tags = std::move(tags);
        clips.emplace_back(new ArenaBytes(anim::WriteClip(c)));
        return SKA_LoadFromMem(clips.back()->p, clips.back()->size, nullptr, 16);
    }
    std::vector<std::unique_ptr<ArenaBytes>> clips;
};

TEST_F(CharacterClipStart, ABodyClipRecordsItsTagsFromItsWindowStart) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    // A camera tag (5 to 14) at time 0 is left out; a tag type past the 26 records is ignored.
    TSkeletonAnimation* clip = Clip(0, {{2, 0.5f}, {6, 0.0f}, {7, 0.3f}, {30, 0.2f}});
    ASSERT_NE(clip, nullptr);
    SKN_sUseEyeLidDefaultOverride = 0;
    Character_LoadSKA(c, clip, 1, 0.0f);
    EXPECT_EQ(c->currentClips[0], clip);
    EXPECT_EQ(SKN_sUseEyeLidDefaultOverride, 1) << "a clip without a face clip gives the eyelids back";
    EXPECT_EQ(c->tags[2].active, 1u);
    EXPECT_FLOAT_EQ(c->tags[2].time, 0.5f);
    EXPECT_EQ(c->tags[6].active, 0u);
    EXPECT_FLOAT_EQ(c->tags[7].time, 0.3f);
    EXPECT_EQ(c->bodyBlender.NumSKAsInBlender(), 1);

    // Without a reset the clip follows the clock: its window starts at the current time plus the start.
    c->bodyTime.current = 0.5f;
    Character_LoadSKA(c, clip, 0, 0.25f);
    EXPECT_FLOAT_EQ(c->tags[2].time, 1.25f);
    EXPECT_EQ(c->bodyBlender.NumSKAsInBlender(), 2);
    Character_LoadSKA(c, nullptr, 1, 0.0f);  // nothing
    EXPECT_EQ(c->currentClips[0], clip);
    Character_Free(c, 0);
}

TEST_F(CharacterClipStart, OnlyASpeechClipStartsTheLipSync) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    Character_LoadTalky(c, Clip(0, {{21, 0.4f}}));
    EXPECT_EQ(c->talkyBlender.NumSKAsInBlender(), 0);
    EXPECT_EQ(c->tags[21].active, 0u);
    Character_LoadTalky(c, Clip(kSKAFlagTalky, {{21, 0.4f}, {2, 0.1f}}));
    EXPECT_EQ(c->talkyBlender.NumSKAsInBlender(), 1);
    EXPECT_EQ(c->tags[21].active, 1u);
    EXPECT_FLOAT_EQ(c->tags[21].time, 0.4f);
    EXPECT_EQ(c->tags[2].active, 0u) << "only speech tags";
    Character_Free(c, 0);
}

}  // namespace
