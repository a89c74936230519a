// A talky line's launch: its lip-sync clip starts on the character as the line's primed audio is kept,
// and a clip that is no lip-sync clip gives the line up.
#include <cstring>

#include "anim/SKA.h"
#include "audio/GaudMusic.h"
#include "audio/SndWrapper.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "tests/character/CharacterFixture.h"
#include "tools/writers/AnimWriter.h"

namespace {

class TalkyLaunch : public CharacterTest {
protected:
    TSkeletonAnimation* Clip(const char* name, uint32_t flags, std::vector<std::pair<uint32_t, float>> tags) {
        anim::Clip c;
        c.name = name;
        c.flags = flags;
        c.length = 1.0f;
        c.lastFrame = 30;
        c.tags = std::move(tags);
        clips.emplace_back(new ArenaBytes(anim::WriteClip(c)));
        return SKA_LoadFromMem(clips.back()->p, clips.back()->size, nullptr, 16);
    }
    std::vector<std::unique_ptr<ArenaBytes>> clips;
};

TEST_F(TalkyLaunch, ALipSyncClipStartsWithItsLineAndAnyOtherClipGivesTheLineUp) {
    TalkyManager* mgr = TalkyManager::GetSingletonPtr();
    ASSERT_NE(mgr, nullptr);
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    const int32_t savedMode = gg.mode;
    gg.mode = 6;  // in a round: the channel launches the clip streamed for the line
    struct Case {
        const char* clipName;
        uint32_t flags;
        int32_t state;  // after the launch
        int32_t lipSync;
        const char* diagnostic;
    } cases[] = {
        {"Male0Ftlk213", kSKAFlagTalky, TalkyChannel::kPlaying, 1, nullptr},
        {"Male0Ftlk213", 0, TalkyChannel::kIdle, 0, "Killing primed talky stream"},  // no lip-sync clip
        {"Other", kSKAFlagTalky, TalkyChannel::kIdle, 0, "Killing primed talky stream"},  // not the line's clip
    };
    for (const Case& k : cases) {
        Character_ResetBlenders(c);
        TalkyChannel& ch = mgr->talky;
        ch.Clear();
        ch.character = c;
        ch.animation = Clip(k.clipName, k.flags, {{21, 0.2f}});
        std::snprintf(ch.animName, sizeof ch.animName, "%s", "male0ftlk213");
        ch.state = TalkyChannel::kReadyToLaunch;
        DiagCapture diag;
        ch.Update(0.0f);
        EXPECT_EQ(ch.state, k.state) << k.clipName << " " << k.flags;
        EXPECT_EQ(c->talkyBlender.NumSKAsInBlender(), k.lipSync) << k.clipName << " " << k.flags;
        if (k.diagnostic) {
            EXPECT_TRUE(diag.contains(k.diagnostic)) << k.clipName;
        }
    }
    mgr->talky.Clear();
    mgr->talky.state = TalkyChannel::kIdle;
    gg.mode = savedMode;
    Character_Free(c, 0);
}

// A line whose audio is primed and whose clip has arrived launches at once, unless the character's body
// clip marks where its speech begins: then it waits for the body clock to reach that tag.
TEST_F(TalkyLaunch, ALipSyncedLineWaitsForTheBodyClipsSpeechBeginTag) {
    TalkyManager* mgr = TalkyManager::GetSingletonPtr();
    ASSERT_NE(mgr, nullptr);
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    const int32_t savedMode = gg.mode;
    gg.mode = 6;
    const int32_t savedSlot = gStreamSlots[2].state;
    gStreamSlots[2].state = kSlotPrimed;  // the line's audio is primed
    struct Case {
        const char* what;
        std::vector<std::pair<uint32_t, float>> bodyTags;
        float bodyTime;
        int32_t state;
    } cases[] = {
        {"no begin tag", {}, 0.0f, TalkyChannel::kReadyToLaunch},
        {"before the begin tag", {{22, 0.5f}}, 0.4f, TalkyChannel::kPreparing},
        {"at the begin tag", {{22, 0.5f}}, 0.5f, TalkyChannel::kReadyToLaunch},
    };
    for (const Case& k : cases) {
        Character_ResetBlenders(c);
        Character_LoadSKA(c, Clip("Gesture", 0, k.bodyTags), 1, 0.0f);
        c->bodyTime.current = k.bodyTime;
        TalkyChannel& ch = mgr->talky;
        ch.Clear();
        ch.character = c;
        ch.animation = Clip("Male0Ftlk213", kSKAFlagTalky, {{21, 0.2f}});
        ch.state = TalkyChannel::kPreparing;
        ch.Update(0.0f);
        EXPECT_EQ(ch.state, k.state) << k.what;
    }
    gStreamSlots[2].state = savedSlot;
    mgr->talky.Clear();
    mgr->talky.state = TalkyChannel::kIdle;
    gg.mode = savedMode;
    Character_Free(c, 0);
}

}  // namespace
