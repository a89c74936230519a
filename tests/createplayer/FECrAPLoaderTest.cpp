// The part loader on a writer-made created golfer whose hat, hair and shoes are streamed by the real
// geometry streamer: requests and group starts walked frame by frame (golfer not ready, busy, the fade,
// streaming, settling, category 4 waiting for the fade, nothing to stream, the 17th group entry, items
// that never stream), the selector a hat brings with it, and the skin keeping the states it shows until
// the items are applied; the special-equipment count.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "character/SkinPart.h"
#include "createplayer/CrAPApply.h"
#include "createplayer/FECrAPLoader.h"
#include "createplayer/FEGeoStreamer.h"
#include "tests/createplayer/CrAPViewerFixture.h"
#include "tools/writers/SkinWriter.h"

namespace {

using L = FECrAPLoader;
using G = FEGeoStreamer;

constexpr const char* kGeometryFile = "data\\char\\charstrm\\charcsd\\24char.csd";

enum {
    kCap,        // hat "lid" state "cap"
    kBeanie,     // "lid" state "beanie", which selects sub-state 1 of the hair
    kSaddles,    // shoes "saddle"
    kGlove,      // category 4: a glove whose state is in the model (nothing to stream)
    kTintOnly,   // an item without parts
    kNeverWorn,  // wear slot -1
    kLogo,       // category 17
    kSlider,     // category 18
    kTaunt,      // category 13
};

// The writers' golfer with three streamed parts of our own: "lid" (none, cap, beanie; the beanie selects
// sub-state 1 of "locks"), "locks" (one state of two sub-states) and "shoes" (spikes, saddle).
skinw::Skin LoaderGolferSkin(Bytes* csd) {
    skinw::Skin s = skinw::GolferSkin();
    skinw::Model& m = s.model;
    auto box = [&](float y, float half) {
        return skinw::AddBox(m, {{0.0f, y, 0.0f}, {0.0f, y + 0.05f, 0.0f}, half, 0, {}}, 0, 0);
    };
    skinw::AddPart(m, "lid", {{"none", {}}, {"cap", {box(1.8f, 0.1f)}}, {"beanie", {box(1.8f, 0.12f)}}});
    skinw::AddPart(m, "locks", {{"short", {box(1.7f, 0.1f)}}});
    m.subNodes.push_back({1, int32_t(m.geomIndices.size())});
    m.geomIndices.push_back(box(1.6f, 0.11f));
    m.states.back().numSubStates = 2;
    skinw::PartState& beanie = m.states[size_t(m.parts[m.parts.size() - 2].firstState + 2)];
    beanie.numSelectors = 1;
    beanie.firstSelector = int32_t(m.selectors.size());
    m.selectors.push_back({"locks", 1});
    skinw::AddPart(m, "shoes", {{"spikes", {box(0.0f, 0.06f)}}, {"saddle", {box(0.0f, 0.07f)}}});
    *csd = skinw::StreamSubNodes(m, {"lid", "locks", "shoes"});
    return s;
}

crapw::Asset Part(const char* name, int32_t category, const char* sub, int32_t slot, const char* part,
                  const char* node) {
    crapw::Asset a = CrAPItem(name, category, sub, slot);
    a.swapPart[0] = part;
    a.swapNode[0] = node;
    return a;
}

class FECrAPLoaderTest : public CrAPViewerTest {
protected:
    void SetUp() override {
        CrAPViewerTest::SetUp();
        Bytes csd;
        charw::Character c = charw::Golfer(0);
        c.body = skinw::WriteSkin(LoaderGolferSkin(&csd));
        WriteDiscFile("data/char/charstrm/charcsd/24char.csd", csd);
        DVDHostSetRoot(DiscRoot().c_str());  // the disc's listing with the new file
        PlaceGolfer(charw::WriteCharacter(c));
        skin = golfer->skins[0];
        ASSERT_NE(SKN_Model(skin), nullptr);
        std::vector<crapw::Asset> items = {
            Part("Cap", 0, "Caps", 0, "lid", "cap"),
            Part("Beanie", 0, "Caps", 0, "lid", "beanie"),
            Part("Saddles", 8, "Shoes", 8, "shoes", "saddle"),
            Part("Glove", 4, "Gloves", 9, "GloveL", "glove"),
            CrAPItem("Tint", 3, "Tops", 3),
            CrAPItem("Ghost", 0, "Caps", -1),
            CrAPItem("Logo", 17, "Logos", -1),
            CrAPItem("Nose", 18, "Noses", -1),
            CrAPItem("Taunt", 13, "Moves", -1),
        };
        items[kTaunt].swapNode[0] = "taunt";
        LoadCatalogue(items);
        loader().Reset();
        Applied();  // the starting point of the wear slots, slider and preview
        // The golfer's geometry as the viewer's stream machine loads it: every part's current sub-node.
        g = G::Instance();
        g->OpenFile(kGeometryFile);
        ASSERT_EQ(g->GetState(), G::kIdle);
        g->BindSkin(skin);
        g->RequestSkinParts(skin, kStateBufferDrawn);
        g->BeginAsyncLoading();
        g->WaitForLoadEnd();
        ASSERT_EQ(g->GetState(), G::kRunning);
        m->golferAlpha = 0.5f;
        m->textureSwapState = 0;
    }
    void TearDown() override {
        loader().Reset();
        g->Close(1);
        CrAPViewerTest::TearDown();
    }
    L& loader() { return *L::GetInstance(); }

    // The item's triple as the catalogue numbers it.
    std::array<long, 3> Triple(long index) {
        short c = 0;
        long s = 0, e = 0;
        FE_CrAPDBMgr()->GetCategorySubcategoryAndEntryNumFromAssetID(index, &c, &s, &e, true);
        return {c, s, e};
    }
    int32_t Request(long index, bool on) {
        const auto t = Triple(index);
        return loader().RequestPart(short(t[0]), t[1], t[2], on, 0);
    }
    // What the application did to the profile and the viewer since the last look: ("on", record) for a
    // record now worn in a wear slot, ("off", record) for one no longer worn, ("slider", record) for a
    // slider item played and ("preview", record) for an animation item newly previewed.
    std::vector<std::pair<std::string, long>> Applied() {
        std::vector<std::pair<std::string, long>> out;
        for (int s = 0; s < CrAPInfo_t::kNumWearSlots; ++s) {
            const long now = long(info->equipped[s]);
            if (now == worn[s]) continue;
            if (worn[s] >= 0) out.push_back({"off", worn[s]});
            if (now >= 0) out.push_back({"on", now});
            worn[s] = now;
        }
        if (m->lastSliderAsset != lastSlider) {
            lastSlider = m->lastSliderAsset;
            long index = -1;
            for (long i = 0; i < FE_CrAPDB::Count() && index < 0; ++i)
                if (int32_t(FE_CrAPDBMgr()->GetAsset(i)->assetId) == lastSlider) index = i;
            out.push_back({"slider", index});
        }
        if (gPreviewAssetID != lastPreview) {
            lastPreview = gPreviewAssetID;
            const FE_CrAP_Asset_t* r = FE_CrAPDBMgr()->GetAsset(long(lastPreview));
            if (r && r->category == 13) out.push_back({"preview", long(lastPreview)});
        }
        return out;
    }
    long worn[CrAPInfo_t::kNumWearSlots];
    int32_t lastSlider = -2;
    int32_t lastPreview = -2;
    // One frame of the editor: the loader's step and the file layer; the loader's answer.
    int32_t Frame() {
        const int32_t r = loader().Update();
        File_Update();
        THREAD_yield(0);
        return r;
    }
    // Frames until the loader leaves `state` (at most `limit`); the state reached.
    int32_t FramesWhile(int32_t state, int limit = 20000) {
        for (int i = 0; i < limit && loader().state == state; ++i) Frame();
        return loader().state;
    }
    int32_t PartIndex(const char* name) { return SkinPart_GetPartByHash(skin, Hash(name)); }
    SkinPart_StatePair Shown(const char* name) { return skin->partStates[kStateBufferAll][PartIndex(name)]; }

    G* g = nullptr;
    TSkin* skin = nullptr;
};

TEST_F(FECrAPLoaderTest, AStreamedItemFadesTheGolferOutStreamsAppliesAndShowsItAgain) {
    const uint32_t reads = g->mReadsCompleted;
    m->slot.ready = 0;
    EXPECT_EQ(Request(kCap, true), L::kGolferNotReady);
    EXPECT_EQ(Frame(), 0) << "nothing is done without the golfer";
    EXPECT_TRUE(loader().IsIdle());
    m->slot.ready = 1;

    ASSERT_EQ(Request(kCap, true), L::kAcceptedToStream);
    EXPECT_EQ(loader().state, L::kAccepted);
    EXPECT_EQ(Shown("lid").state, 0) << "the look-up puts the shown state back";
    EXPECT_EQ(Request(kBeanie, true), L::kBusy);
    q().ClearQueue();

    EXPECT_EQ(Frame(), L::kFadingOut);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 0);
    const std::vector<Q::Entry> ring = Ring();
    ASSERT_EQ(ring.size(), 1u) << "the remove animation: the idle, as the cap has no animation";
    EXPECT_STREQ(ring[0].name, "idle");
    EXPECT_EQ(ring[0].transition, Q::kFade);
    EXPECT_EQ(ring[0].idleAfter, 1);
    EXPECT_EQ(ring[0].turnable, 1);

    EXPECT_EQ(Frame(), L::kFadingOut) << "the golfer is still shown";
    m->golferAlpha = 0.05f;
    EXPECT_EQ(Frame(), L::kStreaming);
    EXPECT_EQ(displayFEGolfer, 0);
    EXPECT_EQ(Shown("lid").state, 0) << "the skin shows its old state while the geometry streams";
    EXPECT_TRUE(Applied().empty());

    EXPECT_EQ(FramesWhile(L::kStreaming), L::kSettling);
    EXPECT_EQ(g->mReadsCompleted, reads + 1);
    EXPECT_EQ(Applied(), (std::vector<std::pair<std::string, long>>{{"on", kCap}}));
    EXPECT_EQ(displayFEGolfer, 0);

    m->textureSwapState = 1;
    EXPECT_EQ(Frame(), L::kSettling) << "the viewer's textures are being swapped";
    m->textureSwapState = 0;
    EXPECT_EQ(Frame(), L::kIdle);
    EXPECT_EQ(displayFEGolfer, 1);
    EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
    EXPECT_EQ(loader().assetId, -1);
    EXPECT_EQ(loader().groupCount, 0);
}

TEST_F(FECrAPLoaderTest, AHatStreamsThePartItSelectsASubStateOfToo) {
    const uint32_t reads = g->mReadsCompleted;
    ASSERT_EQ(Request(kBeanie, true), L::kAcceptedToStream);
    EXPECT_EQ(Shown("locks").sub, 0) << "the selected sub-state is put back after the look-up";
    m->golferAlpha = 0.0f;
    EXPECT_EQ(Frame(), L::kFadingOut);
    EXPECT_EQ(Frame(), L::kStreaming);
    ASSERT_EQ(loader().selectorCount, 1);
    EXPECT_EQ(loader().selectorPart[0], PartIndex("locks"));
    EXPECT_EQ(loader().selectorSubState[0], 1);
    EXPECT_EQ(Shown("locks").sub, 0);
    EXPECT_EQ(FramesWhile(L::kStreaming), L::kSettling);
    EXPECT_EQ(g->mReadsCompleted, reads + 2) << "the beanie and the hair under it";
}

TEST_F(FECrAPLoaderTest, ItemsWithoutGeometryToStreamAreAppliedAtOnceButCategoryFourWaitsForTheFade) {
    struct Case {
        const char* what;
        long item;
        bool on;
        int32_t answer;
        int32_t state;  // after the request
        std::vector<std::pair<std::string, long>> applied;
    };
    const std::vector<Case> cases = {
        {"an item without parts", kTintOnly, true, L::kNothingToStream, L::kIdle, {{"on", kTintOnly}}},
        {"taking the cap off: its empty state is resident", kCap, false, L::kNothingToStream, L::kIdle,
         {{"off", kCap}}},
        {"the glove waits for the fade", kGlove, true, L::kNothingToStream, L::kFadeThenApply, {}},
        {"an item never worn", kNeverWorn, true, L::kNeverWorn, L::kIdle, {}},
        {"logos never stream", kLogo, false, L::kAppliedAtOnce, L::kIdle, {}},
        {"sliders never stream", kSlider, true, L::kAppliedAtOnce, L::kIdle, {{"slider", kSlider}}},
        {"animation items never stream", kTaunt, false, L::kAppliedAtOnce, L::kIdle, {{"preview", kTaunt}}},
    };
    info->equipped[0] = int32_t(kCap);  // the cap is worn, to be taken off
    Applied();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        loader().Reset();
        FE_CrAPDB::gFE_CrAPDB->changeFlag = 0;
        m->appearanceChanged = 0;
        EXPECT_EQ(Request(c.item, c.on), c.answer);
        EXPECT_EQ(loader().state, c.state);
        EXPECT_EQ(Applied(), c.applied);
        if (c.item == kLogo) {
            EXPECT_EQ(m->appearanceChanged, 1) << "the logo is placed";
        }
        if (c.answer == L::kAppliedAtOnce) {
            EXPECT_EQ(FE_CrAPDB::gFE_CrAPDB->changeFlag, 1);
        }
    }
    EXPECT_EQ(loader().RequestPart(0, 1, 99, 1, 0), L::kNoSuchItem);

    // The glove: applied once the golfer has faded out, then shown again.
    loader().Reset();
    q().ClearQueue();
    ASSERT_EQ(Request(kGlove, true), L::kNothingToStream);
    EXPECT_EQ(q().count, 1) << "the remove animation";
    EXPECT_EQ(Frame(), L::kFadeThenApply);
    EXPECT_TRUE(Applied().empty());
    m->golferAlpha = 0.0f;
    EXPECT_EQ(Frame(), L::kIdle);
    EXPECT_EQ(Applied(), (std::vector<std::pair<std::string, long>>{{"on", kGlove}}));
    EXPECT_EQ(displayFEGolfer, 1);

    // Items that never stream go through even while the loader is busy.
    ASSERT_EQ(Request(kSaddles, true), L::kAcceptedToStream);
    EXPECT_EQ(Request(kSlider, true), L::kAppliedAtOnce);
    EXPECT_EQ(Request(kTintOnly, true), L::kBusy);
}

TEST_F(FECrAPLoaderTest, AGroupTakesSixteenItemsAndStreamsThemAtOnceWhenStartedInStateSix) {
    for (int i = 0; i < L::kMaxGroup; ++i) {
        const auto t = Triple(i % 2 ? kSaddles : kCap);
        ASSERT_EQ(loader().AddToRequestGroup(short(t[0]), t[1], t[2]), L::kAcceptedToStream) << i;
    }
    const auto t = Triple(kBeanie);
    EXPECT_EQ(loader().AddToRequestGroup(short(t[0]), t[1], t[2]), L::kGroupFull);
    EXPECT_EQ(loader().AddToRequestGroup(0, 1, 99), L::kGroupFull) << "full before the look-up";
    loader().groupCount = 2;
    EXPECT_EQ(loader().AddToRequestGroup(0, 1, 99), L::kNoSuchItem);
    EXPECT_EQ(loader().groupCount, 2);

    const uint32_t reads = g->mReadsCompleted;
    loader().state = L::kGroupStarted;
    EXPECT_EQ(Frame(), L::kStreaming) << "no fade";
    EXPECT_EQ(Shown("lid").state, 0);
    EXPECT_EQ(Shown("shoes").state, 0);
    EXPECT_EQ(FramesWhile(L::kStreaming), L::kSettling);
    EXPECT_EQ(g->mReadsCompleted, reads + 2);
    EXPECT_EQ(Applied(), (std::vector<std::pair<std::string, long>>{{"on", kCap}, {"on", kSaddles}}));
    EXPECT_EQ(Frame(), L::kIdle);
}

TEST_F(FECrAPLoaderTest, CleanupClosesTheStreamerButLeavesTheLoadersState) {
    ASSERT_EQ(Request(kCap, true), L::kAcceptedToStream);
    loader().Cleanup();
    EXPECT_EQ(loader().state, L::kAccepted);
    EXPECT_EQ(g->mModel, nullptr);
    EXPECT_EQ(g->mFile, -1);
}

TEST(SpecialEquipment, CountsThePlacedModifiersOfKindFiveInThePlayersProfile) {
    ResetProfile(1);
    UserInfo* p = GetUserInfo(1);
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(FE_CrAP_GetNumSpecialEquipmentMods(1), 0);
    p->AddNewToken(5, 12);
    p->AddNewToken(5, -1);  // not placed on an item
    p->AddNewToken(5, 40);
    p->AddNewToken(4, 12);
    p->AddNewToken(13, 7);  // a kind outside the twelve
    EXPECT_EQ(FE_CrAP_GetNumSpecialEquipmentMods(1), 2);
    EXPECT_EQ(FE_CrAP_GetNumSpecialEquipmentMods(0), 0) << "another player's profile";
    p->mNumTokens = -3;
    EXPECT_EQ(FE_CrAP_GetNumSpecialEquipmentMods(1), 0);
    ResetProfile(1);
}

}  // namespace
