// The frames the front end draws while the part loader puts a streamed hat on the viewer's golfer. A
// test program of its own: the front end it opens has loaded no golfer before (each load claims shared
// texture groups that earlier loads may still hold).
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FERender.h"
#include "createplayer/FEStream.h"
#include "tests/festream/FEStreamFixture.h"

namespace {

class FEStreamedHatFrames : public FEStreamFrontEnd {};

// The part loader puts the sample catalogue's cap on the golfer while every frame is drawn. The cap's
// geometry is streamed while the golfer is hidden: the frames show the bare-headed golfer fading out,
// then no golfer, then the golfer fading back in, and the cap first shows after that, never on the
// golfer before it faded out. The catalogue's cap asks for a try-on clip the sample
// disc's banks do not hold: the golfer fades back in on its idle all the same.
TEST_F(FEStreamedHatFrames, AStreamedHatAppearsOnlyOnceTheGolferFadesBackIn) {
    UserInfo* profile = GetCurrentUserInfo();
    ASSERT_NE(profile, nullptr);
    profile->ResetUserInfo(0, 1);
    profile->GetCrAPInfo()->gender = 0;
    FE_CrAPDBMgr()->SetCurrentGender(0);
    FE_CrAPDB& db = *FE_CrAPDBMgr();
    long cap = -1;
    for (long i = 0; i < FE_CrAPDB::Count() && cap < 0; ++i) {
        const FE_CrAP_Asset_t* r = db.GetAsset(i);
        const char* part = FE_CrAPDB::Symbol(r->swapPart[0]);
        const char* node = FE_CrAPDB::Symbol(r->swapNode[0]);
        if (r->category == 0 && part && node && std::string(part) == "hat" && std::string(node) == "cap")
            cap = i;
    }
    ASSERT_GE(cap, 0) << "the sample catalogue has no cap";
    short category = 0;
    long subIndex = -1, entry = -1;
    db.GetCategorySubcategoryAndEntryNumFromAssetID(cap, &category, &subIndex, &entry, true);

    FE_setupStreaming(23);
    ASSERT_TRUE(LoadUntilReady(23));
    FECrAPLoader* loader = FECrAPLoader::GetInstance();
    ASSERT_TRUE(loader->IsIdle());
    // Set up and shown at full strength (drawn directly, not through the fading copy) for ten frames.
    for (int f = 0, steady = 0; f < 300 && steady < 10; ++f) {
        DrawnFrame();
        steady = m->slot.setupMode == m->viewerMode && !FE_bUseOffscreenBuffer && m->golferAlpha >= 0.5f
                     ? steady + 1
                     : 0;
    }

    // Per frame: the golfer's pixels, how far they stand out of the grey on average, and how many rows
    // of the golfer lie above the first row of its face (the skin's reddish tone): the hair's few
    // rows, or the cap's many (it rises well above the head and covers the top of the face). The rows
    // are counted in frames of at least half the full strength only (fainter, the tone fades into the
    // grey), else -1.
    struct Seen {
        int32_t loaderState = 0;
        size_t golfer = 0;
        int aboveFace = 0;
        double strength = 0.0;
    };
    // The grey is the frame's corner (the view through the copy is a shade off the cleared one).
    double measureFrom = 0.0;
    const auto look = [&](const std::vector<uint32_t>& rgb) {
        const uint32_t grey = rgb[0];
        // The dither spreads the grey over neighbouring six-bit steps, and the copy's vertical filter
        // mixes the rows it made: within two steps of the corner is grey.
        const auto isGrey = [grey](uint32_t c) {
            for (int shift : {0, 8, 16})
                if (std::abs(int((c >> shift) & 0xFF) - int((grey >> shift) & 0xFF)) > 8) return false;
            return true;
        };
        Seen s;
        s.loaderState = loader->state;
        uint64_t sum = 0;
        int first = -1, face = -1;
        for (int y = 0; y < kMenuRow && face < 0; ++y) {
            int skin = 0;
            for (int x = 0; x < kWidth; ++x) {
                const uint32_t c = rgb[size_t(y) * kWidth + x];
                if (isGrey(c)) continue;
                if (first < 0) first = y;
                const int r = int(c >> 16), g = int((c >> 8) & 0xFF), b = int(c & 0xFF);
                skin += r > g + 6 && g > b + 2;
            }
            if (skin >= 5) face = y;
        }
        for (const uint32_t c : rgb) {
            if (isGrey(c)) continue;
            ++s.golfer;
            for (int shift : {0, 8, 16})
                sum += uint64_t(std::abs(int((c >> shift) & 0xFF) - int((grey >> shift) & 0xFF)));
        }
        s.strength = s.golfer ? double(sum) / double(s.golfer) : 0.0;
        s.aboveFace = s.strength >= measureFrom && face >= 0 ? face - first : -1;
        return s;
    };
    const Seen full = look(DrawnFrame());
    measureFrom = 0.5 * full.strength;
    ASSERT_GT(full.golfer, 5000u) << "the golfer is not drawn";
    ASSERT_GT(full.aboveFace, 0) << "the bare head shows no hair above its face";
    ASSERT_LT(full.aboveFace, 6);

    ASSERT_EQ(loader->RequestPart(category, subIndex, entry, 1, 0), FECrAPLoader::kAcceptedToStream);
    std::vector<Seen> seen;
    for (int f = 0; f < 400 && !loader->IsIdle(); ++f) {
        const int32_t state = loader->state;
        seen.push_back(look(DrawnFrame()));
        seen.back().loaderState = state;
    }
    ASSERT_TRUE(loader->IsIdle()) << "the loader never finished (state " << loader->state << ")";
    EXPECT_EQ(int32_t(profile->GetCrAPInfo()->equipped[0]), int32_t(cap));
    for (int f = 0; f < 60; ++f) seen.push_back(look(DrawnFrame()));
    std::string story;
    for (const Seen& s : seen)
        story.append("[").append(std::to_string(s.loaderState)).append(" ").append(std::to_string(s.golfer))
            .append(" ").append(std::to_string(int(s.strength))).append(" ").append(std::to_string(s.aboveFace))
            .append("]");
    SCOPED_TRACE("frames [loader state, golfer pixels, strength, rows above the face]: " + story);

    const auto hidden = std::find_if(seen.begin(), seen.end(), [](const Seen& s) { return s.golfer == 0; });
    ASSERT_NE(hidden, seen.end()) << "the golfer is never hidden";
    const auto back = std::find_if(hidden, seen.end(), [](const Seen& s) { return s.golfer > 0; });
    ASSERT_NE(back, seen.end()) << "the golfer never comes back";
    // The cap shows: more than twice the hair's rows above the face.
    const auto capped = [&](const Seen& s) { return s.aboveFace > 2 * full.aboveFace; };
    const auto capShown = std::find_if(seen.begin(), seen.end(), capped);
    ASSERT_NE(capShown, seen.end()) << "the cap never shows";
    // Before the golfer is hidden it fades out without the cap.
    for (auto it = seen.begin(); it != hidden; ++it)
        EXPECT_FALSE(capped(*it)) << "frame " << (it - seen.begin());
    EXPECT_LT((hidden - 1)->strength, 0.5 * full.strength) << "the golfer was not faded out";
    // It comes back faint and grows; the cap shows no sooner.
    EXPECT_LT(back->strength, 0.5 * full.strength) << "the golfer comes back at full strength at once";
    EXPECT_GT((back + 5)->strength, back->strength);
    EXPECT_GE(capShown - seen.begin(), back - seen.begin());
    for (auto it = back; it != capShown; ++it)
        EXPECT_EQ(it->aboveFace, -1) << "a bare head after the fade-out";
    // In the end the capped golfer stands at full strength.
    EXPECT_NEAR(seen.back().strength, full.strength, 0.1 * full.strength);
    EXPECT_TRUE(capped(seen.back()));
}

}  // namespace
