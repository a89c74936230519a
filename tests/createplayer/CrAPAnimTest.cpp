// How the viewer's golfer reacts to items tried on: the ring entries the standard path, the fade-out
// path, sliders and animation items queue, the animation that simply goes on, the female names, and the
// custom animations and created swing that animation items select.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPAnim.h"
#include "shot/CustomSwingInfo.h"
#include "tests/createplayer/CrAPViewerFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

// What one ring entry holds, with the caller's "when" read back from it: 0 replaces (queued to play at
// once), 2 repeats (play limit 3), 3 waits for the entry before it.
struct Queued {
    std::string name;
    // Filled from the entry's camera, such as "camcap"; the entry's transition number goes into
    // type.
    std::string transition;
    // In the cases below 0 cuts, 1 cuts softly, 2 fades and 4 is the soft lead-in.
    int32_t type;
    int32_t when;
    // The entry's idleAfter and turnable, in that order; the idle has both set.
    int32_t first, second;
    int32_t repeat;
};

// Compares all seven fields, so a whole ring can be checked with one EXPECT_EQ on vectors.
bool operator==(const Queued& a, const Queued& b) {
    return a.name == b.name && a.transition == b.transition && a.type == b.type && a.when == b.when &&
           a.first == b.first && a.second == b.second && a.repeat == b.repeat;
}
// GoogleTest prints a mismatch through this operator, which it finds because it stands in the
// namespace of Queued. The two flags are printed without a gap: "flags 01" is first 0, second 1.
std::ostream& operator<<(std::ostream& o, const Queued& q) {
    return o << "{" << q.name << " / " << q.transition << " type " << q.type << " when " << q.when << " flags "
             << q.first << q.second << " repeat " << q.repeat << "}";
}

// The values are positions in the item list of SetUp and the record numbers given to Rec, so both
// lists must keep the same order.
enum {
    kCap,        // category 0 (fades out), animation "swingonly"
    kVest,       // category 3, animation "wave" (it has lead-in and lead-out forms)
    kTee,        // category 3, animation "swingonly"
    kNose,       // slider without an animation
    kChin,       // slider with the animation "taunt"
    kOwnSwing,   // animation item selecting the created swing
    kBigSwing,   // swing item: "swingonly", its backswing, downswing and follow-through names
    kDance,      // taunt item
    kKindItem,   // category 3, animation kind 1 (the golfer's clip of that kind)
    kPlainCap,   // category 0 without an animation
};

// Only category 13 gets the subcategory "Moves"; the others share "Things". A slot of -1 is used
// for the sliders and the taunt, and anim2 is the camera name that turns up in the ring.
crapw::Asset MakeItem(const char* name, int32_t category, int32_t slot, const char* anim, const char* anim2 = "") {
    crapw::Asset a = CrAPItem(name, category, category == 13 ? "Moves" : "Things", slot);
    a.animation = anim;
    a.animation2 = anim2;
    return a;
}

// Puts a golfer in the viewer with a catalogue of ten items, one for each way an item can choose
// its animation. Tests show an item, then compare the ring, read through Entries, with the entries
// expected.
class CrAPAnimTest : public CrAPViewerTest {
protected:
    void SetUp() override {
        CrAPViewerTest::SetUp();
        PlaceGolfer();
        std::vector<crapw::Asset> items = {
            MakeItem("Cap", 0, 0, "swingonly", "camcap"),
            MakeItem("Vest", 3, 3, "wave"),
            MakeItem("Tee", 3, 4, "swingonly"),
            MakeItem("Nose", 18, -1, ""),
            MakeItem("Chin", 18, -1, "taunt"),
            MakeItem("Own swing", 13, 53, ""),
            MakeItem("Big swing", 13, 53, "", "camswing"),
            MakeItem("Dance", 13, -1, ""),
            MakeItem("Kind item", 3, 5, ""),
            MakeItem("Plain cap", 0, 0, ""),
        };
        // This name in the first swap node is what marks the created swing: turning the item on
        // sets mode 2 and plays nothing.
        items[kOwnSwing].swapNode[0] = "CRAS";
        const char* swing[4] = {"swingonly", "bswing", "dswing", "fswing"};
        // Node 0 is the clip that plays; nodes 1 to 3 are the parts that are selected along with
        // it.
        for (int i = 0; i < 4; ++i) items[kBigSwing].swapNode[i] = swing[i];
        items[kDance].swapNode[0] = "taunt";
        items[kKindItem].animationChoice = 1;
        // The items must be complete by now, since the records are made from them here; a later
        // change to the vector would not reach the database.
        LoadCatalogue(items);
        swingInfo = profile->GetCrASInfo();
        // A fatal failure in SetUp keeps the test body from running, so the tests can use the
        // pointer unchecked.
        ASSERT_NE(swingInfo, nullptr);
    }
    std::vector<Queued> Entries() {
        std::vector<Queued> out;
        for (const Q::Entry& e : Ring()) {
            // The replace mark is looked at first, so an entry that has it reads as 0 whatever its
            // play limit. Without it a limit of 3 reads as 2, and any other limit as 3.
            const int32_t when = e.replace ? 0 : e.playLimit == 3 ? 2 : 3;
            // The lengths are bounded at 16 and 33 characters, so a name that fills its field
            // without a terminator is not read beyond it.
            out.push_back({std::string(e.name, strnlen(e.name, 16)), std::string(e.camera, strnlen(e.camera, 33)),
                           e.transition, when, e.idleAfter, e.turnable, e.repeat});
        }
        return out;
    }
    CrASInfo_tS* swingInfo = nullptr;
};

// ---- the standard and fade-out paths ---------------------------------------------------------------------

TEST_F(CrAPAnimTest, AnItemShownQueuesItsAnimationAndTheIdleByPathAndByWhatIsPlaying) {
    enum Before { kNothing, kIdlePlaying, kItemPlaying };
    struct Case {
        const char* what;
        Before before;
        int32_t item;
        float fade;
        uint8_t clubSwing, ballShown;
        std::vector<Queued> ring;  // after the playing entry, when there is one
        uint8_t showFade;
    };
    // The idle as the standard path queues it: a soft cut, play limit 3, both flags set. The
    // fade-out path queues another form, which its cases spell out.
    const Queued idleRepeat{"idle", "", 1, 2, 1, 1, 0};
    const std::vector<Case> cases = {
        {"lead-in and lead-out forms: soft lead-in, the idle waits", kNothing, kVest, 0.0f, 0, 0,
         {{"wave", "", 4, 0, 0, 0, 2}, {"idle", "", 1, 3, 1, 1, 0}}, 0},
        {"after an idle (first flag set) the item fades in", kIdlePlaying, kTee, 0.0f, 0, 0,
         {{"swingonly", "", 2, 0, 0, 1, 2}, idleRepeat}, 0},
        {"after an item animation it cuts in softly", kItemPlaying, kTee, 0.0f, 0, 0,
         {{"swingonly", "", 1, 0, 0, 1, 2}, idleRepeat}, 0},
        {"a fade time shows the fade", kNothing, kTee, 0.5f, 0, 0, {{"swingonly", "", 1, 0, 0, 1, 2}, idleRepeat}, 1},
        {"fade-out category: fade to the item, fade to the idle", kNothing, kCap, 0.25f, 0, 0,
         {{"swingonly", "camcap", 2, 0, 0, 0, 0}, {"idle", "", 2, 3, 1, 1, 0}}, 1},
        {"fade-out after a club swing: waits for it, the idle cuts", kNothing, kCap, 1.0f, 1, 0,
         {{"swingonly", "camcap", 2, 3, 0, 0, 0}, {"idle", "", 0, 3, 1, 1, 0}}, 1},
        {"fade-out with the ball already shown: the idle cuts", kNothing, kCap, 0.0f, 0, 1,
         {{"swingonly", "camcap", 2, 0, 0, 0, 0}, {"idle", "", 0, 3, 1, 1, 0}}, 0},
        {"fade-out category without an animation takes the standard path", kNothing, kPlainCap, 0.0f, 0, 0,
         {idleRepeat}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Only the queue and the counter are reset between cases. The fade fields keep what the
        // case before left, so the last two cases, which follow one with a fade, also show that
        // the call clears them.
        q().ClearQueue();
        m->skipIdleLoadCount = 0;
        if (c.before != kNothing) {
            const bool idle = c.before == kIdlePlaying;
            // The idle is queued with both flags set and the taunt with neither; the first flag is
            // what makes the next item fade in instead of cutting softly.
            q().QueueAnimation(idle ? "idle" : "taunt", nullptr, Q::kNow, Q::kCut, idle, idle, Q::kOnceHold);
            Play();
            // The path taken depends on an entry that is really playing; one merely queued would
            // test something else.
            ASSERT_EQ(q().queue[q().head].state, Q::kPlayingMain);
        }
        FE_CrAP_ShowAssetAnimation(Rec(c.item), c.fade, c.clubSwing, c.ballShown);
        std::vector<Queued> ring = Entries();
        if (c.before != kNothing) {
            ASSERT_FALSE(ring.empty());
            EXPECT_EQ(ring.front().name, c.before == kIdlePlaying ? "idle" : "taunt") << "the playing entry stays";
            // The playing entry is dropped so that the expected ring lists only what the call
            // added.
            ring.erase(ring.begin());
        }
        EXPECT_EQ(ring, c.ring);
        EXPECT_EQ(m->showFade, c.showFade);
        // The time passes through unchanged, so an exact comparison holds; without a fade it must
        // be 0.
        EXPECT_EQ(m->showFadeTime, c.showFade ? c.fade : 0.0f);
        EXPECT_EQ(m->skipIdleLoadCount, 0);
    }
}

TEST_F(CrAPAnimTest, TheSameItemAgainLetsThePlayingAnimationGoOnUnlessTheCameraMoved) {
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    Play();
    Q::Entry& head = q().queue[q().head];
    ASSERT_STREQ(head.name, "swingonly");
    // Any count other than 0 would do: it makes the restart visible.
    head.playCount = 2;
    const int32_t queued = q().count;
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    EXPECT_EQ(q().count, queued) << "nothing queued";
    EXPECT_EQ(head.playCount, 0) << "the playing entry starts its count again";
    EXPECT_EQ(m->skipIdleLoadCount, 1);

    m->idleCameraState = 2;  // the idle wants another camera than the one applied
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    EXPECT_GT(q().count, 1);
    // The ring wraps, so the entry after a head in the last slot is in slot 0.
    EXPECT_STREQ(q().queue[(q().head + 1) % kFEQueueEntries].name, "swingonly");
}

// The golfer fades out for an entry that fades in: when its clip cannot be played (the banks lack it) it
// fades in on its idle instead of staying unseen, and a fade-in whose clip holds its last frame before
// the fade's end ends there at full strength instead of staying half seen.
TEST_F(CrAPAnimTest, AFadeInOnAMissingClipFallsBackToTheIdleAndEndsWhenItsClipHolds) {
    // Has to exist before Play, which is where the missing clip is reported.
    DiagCapture diag;
    q().ClearQueue();
    q().QueueAnimation("nosuchclip", "", Q::kNow, Q::kFade, 0, 1, Q::kOnceHold);
    Play();
    // One entry means the fallback took over the entry of the missing clip and was not queued
    // behind it.
    ASSERT_EQ(q().count, 1);
    Q::Entry& head = q().queue[q().head];
    EXPECT_EQ(head.state, Q::kFadingIn);
    EXPECT_STRNE(head.name, "nosuchclip");
    EXPECT_EQ(head.idleAfter, 1) << "the viewer's idle follows";
    EXPECT_TRUE(diag.contains("nosuchclip"));
    EXPECT_EQ(m->golferAlpha, 0.0f);

    head.fadeStart = 0.2f;
    head.fadeLength = 5.0f;  // longer than the clip
    golfer->bodyTime.current = 0.5f;
    q().Update();
    EXPECT_EQ(head.state, Q::kFadingIn) << "half way into a clip still running";
    // Full strength is 0.5 here. At time 0.5 the fade that began at 0.2 has run 0.3 of its 5.0,
    // which gives 0.5 * 0.06 = 0.03.
    EXPECT_NEAR(m->golferAlpha, 0.5f * 0.3f / 5.0f, 1e-6f);
    golfer->bodyTime.current = golfer->bodyTime.end;  // the clip holds its last frame
    q().Update();
    EXPECT_EQ(head.state, Q::kPlayingMain);
    EXPECT_EQ(m->golferAlpha, 0.5f);
}

// A target turn of 1 stands for a golfer turned away by the player. Vest and tee are both in
// category 3, so only the first of them resets it.
TEST_F(CrAPAnimTest, TheGolferTurnsToTheFrontWhenTheCategoryShownChanges) {
    m->lastCategory = 0;
    m->targetTurn = 1.0f;
    FE_CrAP_ShowAssetAnimation(Rec(kVest), 0.0f, 0, 0);
    EXPECT_EQ(m->targetTurn, 0.0f);
    EXPECT_EQ(m->lastCategory, 3);
    m->targetTurn = 1.0f;
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    EXPECT_EQ(m->targetTurn, 1.0f) << "same category";
    // The cap has an animation and a category that fades out, so it leaves the standard path
    // before the category is stored.
    FE_CrAP_ShowAssetAnimation(Rec(kCap), 0.0f, 0, 0);
    EXPECT_EQ(m->lastCategory, 3) << "the fade-out path leaves the last category";
}

// With the flag set, the tee and the chin slider would each queue their clip and the idle, so an
// empty queue here is due to the flag alone.
TEST_F(CrAPAnimTest, NothingIsQueuedWhileTheChangeFlagIsClear) {
    FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    sApplySlider(Rec(kChin));
    EXPECT_EQ(q().count, 0);
}

TEST_F(CrAPAnimTest, AFemaleGolferPlaysTheFFormAndRecognisesItAsAlreadyPlaying) {
    // This model number makes the golfer female for the name lookup, so it must be set before the
    // item is shown.
    m->slot.requestedModel = 24;
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    ASSERT_GE(q().count, 1);
    EXPECT_STREQ(q().queue[q().head].name, "fwingonly") << "only the male bank holds swingonly";
    Play();
    const int32_t queued = q().count;
    // The check for a clip already playing has to use the female name: compared with the record's
    // "swingonly", the playing "fwingonly" would look like another clip and be queued again.
    FE_CrAP_ShowAssetAnimation(Rec(kTee), 0.0f, 0, 0);
    EXPECT_EQ(q().count, queued);
    EXPECT_EQ(m->skipIdleLoadCount, 1);
}

TEST_F(CrAPAnimTest, AnItemWithAnAnimationKindPlaysTheGolfersClipOfThatKind) {
    // Room for 16 characters and the terminator. Without a record the result is an empty string,
    // not null.
    char name[17];
    EXPECT_STREQ(FE_CrAP_GetAssetAnimationName(Rec(kKindItem), name), "idle");
    EXPECT_STREQ(FE_CrAP_GetAssetAnimationName(Rec(kVest), name), "wave");
    EXPECT_STREQ(FE_CrAP_GetAssetAnimationName(nullptr, name), "");
}

TEST_F(CrAPAnimTest, FadeOutCategoriesAndEraItemsByTheCategoryTheyMapTo) {
    for (long c = 0; c < 26; ++c) {
        // Without a record the category alone decides, which is enough for 0 to 25; category 26
        // needs the record for its subcategory.
        const bool fades = c == 0 || c == 1 || c == 2 || c == 7 || c == 8 || c == 12 || c == 19 || c == 20;
        EXPECT_EQ(FE_CrAP_IsFadeOutCategory(c, nullptr), fades) << c;
    }
    // Era records (category 26, whose index 0 is "all items") map by subcategory index for a male golfer:
    // index 1 to the clubs (12, fading), index 9 to category 23 (not fading).
    std::vector<crapw::Asset> era;
    // Nine subcategories, EraA to EraI, get the indexes 1 to 9, so record 0 has index 1 and record
    // 8 has index 9.
    for (char c = 'A'; c <= 'I'; ++c) era.push_back(CrAPItem("Old item", 26, (std::string("Era") + c).c_str(), 45));
    // Takes the place of the catalogue from SetUp, so the item constants no longer fit the records
    // from here on.
    LoadCatalogue(era);
    FE_CrAPDB* db = FE_CrAPDBMgr();
    ASSERT_EQ(db->GetSubCategoryIndexForCategoryAndSubcategoryID(26, Rec(0)->subCategory), 1);
    ASSERT_EQ(db->GetSubCategoryIndexForCategoryAndSubcategoryID(26, Rec(8)->subCategory), 9);
    EXPECT_TRUE(FE_CrAP_IsFadeOutCategory(26, Rec(0)));
    EXPECT_FALSE(FE_CrAP_IsFadeOutCategory(26, Rec(8)));
}

// ---- sliders -----------------------------------------------------------------------------------------------

TEST_F(CrAPAnimTest, ASliderPlaysItsAnimationOnceAndTurnsTheGolferOnlyWhenTheSliderChanges) {
    // The three fields start away from 0 so that the slider's reset of them shows.
    m->showFade = 1;
    m->showFadeTime = 2.0f;
    m->targetTurn = 1.0f;
    sApplySlider(Rec(kNose));
    EXPECT_EQ(m->showFade, 0);
    EXPECT_EQ(m->showFadeTime, 0.0f);
    EXPECT_EQ(m->targetTurn, 0.0f);
    EXPECT_EQ(Entries(), (std::vector<Queued>{{"idle", "", 1, 2, 1, 1, 0}}))
        << "a slider without an animation still gets the idle";
    // Counted even for a slider shown for the first time, whereas the standard path leaves the
    // counter at 0 for a new item.
    EXPECT_EQ(m->skipIdleLoadCount, 1);

    q().ClearQueue();
    sApplySlider(Rec(kChin));
    EXPECT_EQ(Entries(), (std::vector<Queued>{{"taunt", "", 1, 0, 0, 1, 2}, {"idle", "", 1, 2, 1, 1, 0}}));
    Play();
    // From here count, turn and counter are set by hand, so that what the second call changes, and
    // what it leaves, can be told apart.
    q().queue[q().head].playCount = 1;
    m->targetTurn = 1.0f;
    m->skipIdleLoadCount = 0;
    sApplySlider(Rec(kChin));
    EXPECT_EQ(q().count, 2) << "the same slider again queues nothing";
    EXPECT_EQ(q().queue[q().head].playCount, 0);
    EXPECT_EQ(m->targetTurn, 1.0f) << "same slider: no turn";
    EXPECT_EQ(m->skipIdleLoadCount, 1);
}

// ---- animation items -----------------------------------------------------------------------------------------

TEST_F(CrAPAnimTest, TheCreatedSwingIsSelectedWithoutAnAnimation) {
    m->showFade = 1;
    swingInfo->mode = 0;
    // The second argument is the transition, the type seen in the ring; the created swing queues
    // no entry, so it has no effect on the queue here.
    sTurnOnAnimation(Rec(kOwnSwing), 2);
    EXPECT_EQ(swingInfo->mode, 2);
    EXPECT_EQ(info->anims[0].selected, 1);
    EXPECT_STREQ(info->anims[0].name, "CRAS");
    EXPECT_EQ(q().count, 0);
    EXPECT_EQ(m->showFade, 0);
}

TEST_F(CrAPAnimTest, ASwingItemPlaysAndSelectsItsThreeSwingParts) {
    // Starts with the created swing chosen, so that the change to mode 1 shows.
    swingInfo->mode = 2;
    sTurnOnAnimation(Rec(kBigSwing), 2);
    // The fade asked for with 2 is used for the swing and for the idle that waits behind it, and
    // the camera is the item's second animation name.
    EXPECT_EQ(Entries(), (std::vector<Queued>{{"swingonly", "camswing", 2, 0, 0, 0, 0}, {"idle", "", 2, 3, 1, 1, 0}}));
    EXPECT_EQ(swingInfo->mode, 1) << "a chosen swing leaves the created one";
    EXPECT_STREQ(info->anims[0].name, "swingonly");
    EXPECT_STREQ(info->anims[1].name, "bswing");
    EXPECT_STREQ(info->anims[2].name, "dswing");
    EXPECT_STREQ(info->anims[3].name, "fswing");

    Play();
    const int32_t queued = q().count;
    // Both the clip and the transition match the playing entry, so nothing is added.
    sTurnOnAnimation(Rec(kBigSwing), 2);
    EXPECT_EQ(q().count, queued) << "already playing with the same transition";
}

TEST_F(CrAPAnimTest, AnAnimationItemIsSelectedEvenWhileTheChangeFlagIsClear) {
    // The flag holds back only the playing; the choice itself is still stored in the profile's
    // list.
    FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
    sTurnOnAnimation(Rec(kDance), 0);
    EXPECT_EQ(q().count, 0);
    // Fatal on a mismatch, because the next line reads the first name of the list.
    ASSERT_EQ(info->numAnims0, 1);
    EXPECT_STREQ(info->anims0[0], "taunt");
    sTurnOnAnimation(Rec(kDance), 0);
    EXPECT_EQ(info->numAnims0, 1) << "a name already selected is not added twice";
}

}  // namespace
