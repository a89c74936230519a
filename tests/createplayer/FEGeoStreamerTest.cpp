// The geometry streamer on the writers' created golfer: loads that re-point the model's channels at the
// arrived bytes, the request answers, the alignment codes that copy without re-pointing, closing with
// and without clearing, and reads that fail (short, never queued) ending every wait; the refusals of
// unusable models, sub-nodes and channels.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/LLQuibFileIO.h"
#include "createplayer/FEGeoStreamer.h"
#include "platform/dvd/DVD.h"
#include "tests/skin/SkinFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"

namespace {

namespace fs = std::filesystem;
using G = FEGeoStreamer;

constexpr const char* kGeometryFile = "data\\char\\charstrm\\charcsd\\24char.csd";

const fs::path& DiscRoot() {
    static const fs::path root = [] {
        static const ScratchDir scratch("korvo_fe_geo_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        fs::create_directories(r / "data" / "char" / "charstrm" / "charcsd");
        return r;
    }();
    return root;
}

void WriteGeometry(const Bytes& bytes) {
    std::ofstream(DiscRoot() / "data" / "char" / "charstrm" / "charcsd" / "24char.csd", std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    // The disc's listing (and the files' lengths) is taken when the root is set.
    DVDHostSetRoot(DiscRoot().c_str());
}

class FEGeoStreamerTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        static const bool files = [] {
            DVDHostSetRoot(DiscRoot().c_str());
            File_InitOnce();
            return true;
        }();
        (void)files;
        skinBytes = skinw::WriteSkin(skinw::CreatedGolferSkin(0, &csd));
        WriteGeometry(csd);
        skin = std::make_unique<LoadedSkin>(skinBytes);
        ASSERT_NE(skin->skin, nullptr);
        g = G::Instance();
        g->OpenFile(kGeometryFile);
        ASSERT_EQ(g->GetState(), G::kIdle);
        g->BindSkin(skin->skin);
        ASSERT_EQ(g->mModel, skin->model());
    }
    void TearDown() override {
        g->Close(1);
        skin.reset();
    }
    // Steps the streamer (with the file layer) until nothing is queued or in flight.
    int32_t Pump() {
        for (int i = 0; i < 200000; ++i) {
            const int32_t s = g->Update();
            if (s <= G::kRunning) return s;
            File_Update();
            THREAD_yield(0);
        }
        return g->GetState();
    }
    int32_t Part(const char* name) const { return HWModel_FindSwapPartIndex(skin->model(), Hash(name)); }
    int32_t State(const char* part, const char* name) const {
        return SkinPart_GetStateByHash(skin->skin, Part(part), Hash(name));
    }
    int32_t SubNode(const char* part, const char* state) const {
        return HWModel_GetSwapSubNodeIndex(skin->model(), Part(part), State(part, state), 0);
    }
    const HWStreamChannelGroupT& Group(int32_t subNode) const { return *HWModel_GetStreamChannelGroup(skin->model(), subNode); }
    HWChannelT& Channel(int32_t c) const { return skin->model()->channels[c]; }
    // Loads one item state and steps until it has arrived.
    void Load(const char* part, const char* state) {
        ASSERT_EQ(g->RequestLoad(Part(part), State(part, state), 0), G::kAccepted) << part << ":" << state;
        g->BeginAsyncLoading();
        ASSERT_EQ(Pump(), G::kRunning);
    }
    // Whether every channel of the sub-node points at its bytes of the geometry file.
    bool Arrived(int32_t subNode) const {
        const HWStreamChannelGroupT& grp = Group(subNode);
        for (int32_t k = 0; k < grp.numChannels; ++k) {
            const HWChannelT& c = Channel(grp.channels[k]);
            if (c.data.raw() == kChannelNotArrived || !c.data) return false;
            if (std::memcmp(c.data.get(), csd.data() + grp.w0 + c.w16, c.length) != 0) return false;
        }
        return grp.numChannels > 0;
    }
    bool NotArrived(int32_t subNode) const {
        const HWStreamChannelGroupT& grp = Group(subNode);
        for (int32_t k = 0; k < grp.numChannels; ++k)
            if (Channel(grp.channels[k]).data.raw() != kChannelNotArrived) return false;
        return true;
    }

    Bytes skinBytes, csd;
    std::unique_ptr<LoadedSkin> skin;
    G* g = nullptr;
};

TEST_F(FEGeoStreamerTest, BindingSizesEachPartsBuffersAndTheStagingBufferForTheLargestPart) {
    const HWDataHeaderT* m = skin->model();
    int32_t largest = 0;
    for (int32_t p = 0; p < m->numParts; ++p) {
        const HWSwapPartT& part = m->parts[p];
        uint32_t size = 0;
        for (int32_t s = 0; s < part.numStates; ++s) {
            const int32_t n = HWModel_GetSwapSubNodeIndex(m, p, s, 0);
            size = std::max(size, (Group(n).streamed + 15) / 16 * 16);
        }
        EXPECT_EQ(g->mPartSizes[p], int32_t(size)) << "part " << p;
        largest = std::max(largest, int32_t(size));
        const G::StreamSlot& slot = g->mSlots[p];
        if (size == 0) {
            EXPECT_EQ(slot.buffers[0].data, nullptr) << "a part with nothing to stream gets no buffers";
        } else {
            EXPECT_EQ(slot.buffers[0].size, size + 512);
            EXPECT_EQ(slot.buffers[1].size, size + 512);
        }
    }
    EXPECT_EQ(g->mPartSizes[Part("body")], 0);
    EXPECT_EQ(g->mPartSizes[m->numParts], -1) << "beyond the model's parts";
    EXPECT_EQ(g->mStagingSize, uint32_t(largest + 0xBFF) & ~0x7FFu);
    EXPECT_EQ(g->mAlignment, 16);
}

// A whole swap: the cap arrives into one buffer, the visor into the other, and the cap's channels are
// marked not arrived again; asking for what is on show reads nothing.
TEST_F(FEGeoStreamerTest, ALoadRepointsTheChannelsAndASwapLoadsIntoTheBufferNotOnShow) {
    const int32_t cap = SubNode("hat", "cap"), visor = SubNode("hat", "visor");
    ASSERT_TRUE(NotArrived(cap));
    const uint32_t reads = g->mReadsCompleted;
    Load("hat", "cap");
    EXPECT_TRUE(Arrived(cap));
    const G::StreamSlot& slot = g->mSlots[Part("hat")];
    EXPECT_EQ(slot.id, cap);
    EXPECT_EQ(slot.index, 1) << "the next load goes into the other buffer";
    EXPECT_TRUE(slot.buffers[0].flags & G::kBufferValid);
    EXPECT_EQ(Channel(Group(cap).channels[0]).data.get(), slot.buffers[0].data);
    EXPECT_EQ(g->mReadsCompleted, reads + 1);

    Load("hat", "cap");
    EXPECT_EQ(g->mReadsCompleted, reads + 1) << "the sub-node on show is not read again";
    EXPECT_TRUE(Arrived(cap));

    Load("hat", "visor");
    EXPECT_TRUE(Arrived(visor));
    EXPECT_TRUE(NotArrived(cap));
    EXPECT_EQ(Channel(Group(visor).channels[0]).data.get(), slot.buffers[1].data);
    EXPECT_EQ(slot.id, visor);
    EXPECT_EQ(g->mReadsCompleted, reads + 2);
    for (const G::LoadRequest& r : g->mRequests) EXPECT_FALSE(r.inUse);
}

TEST_F(FEGeoStreamerTest, RequestsAnswerByWhatTheyAskFor) {
    DiagCapture diag;
    const int32_t hat = Part("hat");
    struct Case {
        const char* name;
        int32_t part, state, subState;
        G::Result result;
    } cases[] = {
        {"nothing to stream", hat, State("hat", "none"), 0, G::kNoData},
        {"part outside 0-31", 40, 0, 0, G::kInvalid},
        {"negative part", -1, 0, 0, G::kInvalid},
        {"part past the model's", skin->model()->numParts, 0, 0, G::kInvalid},
        {"state outside the part", hat, 99, 0, G::kInvalid},
        {"sub-state outside the state", hat, State("hat", "cap"), 1, G::kInvalid},
        {"accepted", hat, State("hat", "cap"), 0, G::kAccepted},
        {"already requested", hat, State("hat", "cap"), 0, G::kAlreadyRequested},
    };
    for (const Case& c : cases) EXPECT_EQ(g->RequestLoad(c.part, c.state, c.subState), c.result) << c.name;
    EXPECT_TRUE(diag.contains("no sub-node for part 40"));
    EXPECT_EQ(g->RequestPrefetch(hat, State("hat", "cap"), 0), G::kInvalid) << "prefetching is off";
    EXPECT_EQ(g->mLoadQueueCount, 1);
}

// 32 queued requests fill the queue: the 33rd is refused with 4 and the 32 are all served.
TEST_F(FEGeoStreamerTest, TheThirtyThirdQueuedRequestFindsNoRoom) {
    const HWDataHeaderT* m = skin->model();
    int32_t accepted = 0;
    std::vector<int32_t> wanted;
    for (int32_t p = 0; p < m->numParts && accepted < 33; ++p)
        for (int32_t s = 0; s < m->parts[p].numStates && accepted < 33; ++s) {
            const G::Result r = g->RequestLoad(p, s, 0);
            if (r == G::kNoData) continue;
            ++accepted;
            if (accepted <= 32) {
                EXPECT_EQ(r, G::kAccepted);
                wanted.push_back(p);
            } else {
                EXPECT_EQ(r, G::kNoRoom);
            }
        }
    ASSERT_EQ(accepted, 33) << "the created golfer streams at least 33 sub-nodes";
    g->BeginAsyncLoading();
    EXPECT_EQ(Pump(), G::kRunning);
    // Each part shows the last of its states requested.
    for (int32_t p : wanted) EXPECT_GE(g->mSlots[p].id, 0);
}

// Alignment codes 0x10 and 0x40 copy the data without re-pointing the channels.
TEST_F(FEGeoStreamerTest, AlignmentCodesDecideWhetherChannelsAreRepointed) {
    const struct {
        uint32_t code;
        int32_t alignment;
        bool repointed;
    } cases[] = {{0x00, 16, true}, {0x10, 64, false}, {0x20, 32, true}, {0x40, 64, false}};
    const int32_t cap = SubNode("hat", "cap");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.code);
        HWDataHeaderT* m = skin->model();
        m->flags = (m->flags & ~kModelAlignMask) | c.code;
        g->OpenFile(kGeometryFile);
        g->BindSkin(skin->skin);
        EXPECT_EQ(g->mAlignment, c.alignment);
        Load("hat", "cap");
        const G::StreamBuffer& b = g->mSlots[Part("hat")].buffers[0];
        ASSERT_NE(b.data, nullptr);
        EXPECT_EQ(std::memcmp(b.data, csd.data() + Group(cap).w0, Group(cap).streamed), 0) << "the data is copied";
        EXPECT_EQ(Arrived(cap), c.repointed);
        if (!c.repointed) {
            EXPECT_TRUE(NotArrived(cap));
        }
        g->Close(1);
        m->flags &= ~kModelAlignMask;
    }
}

TEST_F(FEGeoStreamerTest, CloseClearsThePointersOnlyWhenAskedAndASecondCloseDoesNothing) {
    const int32_t cap = SubNode("hat", "cap");
    Load("hat", "cap");
    const uint32_t shown = Channel(Group(cap).channels[0]).data.raw();
    g->Close(0);
    EXPECT_EQ(Channel(Group(cap).channels[0]).data.raw(), shown) << "Close(0) leaves the pointers as they are";
    EXPECT_EQ(g->mModel, nullptr);
    EXPECT_EQ(g->mFile, -1);
    EXPECT_EQ(g->mStaging, nullptr);
    EXPECT_EQ(g->mPartSizes[0], -1);
    EXPECT_EQ(g->mAlignment, 0);
    EXPECT_EQ(g->GetState(), G::kIdle);
    Channel(Group(cap).channels[0]).data.setRaw(kChannelNotArrived);

    g->OpenFile(kGeometryFile);
    g->BindSkin(skin->skin);
    Load("hat", "cap");
    g->Close(1);
    EXPECT_TRUE(NotArrived(cap)) << "Close(1) marks every loaded sub-node not arrived";
    // Without OpenFile between, a second Close leaves what was bound since.
    g->BindSkin(skin->skin);
    g->Close(1);
    EXPECT_EQ(g->mModel, skin->model());
    EXPECT_GT(g->mPartSizes[Part("hat")], 0);
}

// A read that delivers fewer bytes than asked, or that cannot even be queued, fails: the state is -1,
// every wait ends, and a new OpenFile clears it.
TEST_F(FEGeoStreamerTest, AFailedReadEndsTheWaits) {
    DiagCapture diag;
    {
        SCOPED_TRACE("short file");
        Bytes cut = csd;
        cut.resize(Group(SubNode("hat", "visor")).w0 + 8);
        WriteGeometry(cut);
        g->OpenFile(kGeometryFile);
        g->BindSkin(skin->skin);
        ASSERT_EQ(g->RequestLoad(Part("hat"), State("hat", "visor"), 0), G::kAccepted);
        g->BeginAsyncLoading();
        g->WaitForLoadEnd();
        EXPECT_EQ(g->GetState(), G::kFailed);
        EXPECT_TRUE(NotArrived(SubNode("hat", "visor")));
        EXPECT_TRUE(diag.contains("fewer bytes than asked"));
        WriteGeometry(csd);
    }
    {
        SCOPED_TRACE("file closed under the streamer");
        g->OpenFile(kGeometryFile);
        EXPECT_EQ(g->GetState(), G::kIdle) << "a new open clears the failure";
        g->BindSkin(skin->skin);
        File_Close(g->mFile);
        ASSERT_EQ(g->RequestLoad(Part("feet"), State("feet", "saddle"), 0), G::kAccepted);
        g->BeginAsyncLoading();
        g->WaitForLoadEnd();
        EXPECT_EQ(g->GetState(), G::kFailed);
        EXPECT_TRUE(diag.contains("could not be queued"));
        g->mFile = -1;
    }
    {
        SCOPED_TRACE("no file");
        g->OpenFile("data\\char\\charstrm\\charcsd\\99char.csd");
        EXPECT_EQ(g->GetState(), G::kFailed);
        g->WaitForLoadEnd();
    }
}

// Channels the sub-node table names outside the channel table are skipped; a channel whose bytes would
// leave its sub-node's block, or whose bytes the skin refuses, keeps the not-arrived mark.
TEST_F(FEGeoStreamerTest, BadChannelsOfASubNodeStayNotArrived) {
    DiagCapture diag;
    const int32_t cap = SubNode("hat", "cap");
    HWStreamChannelGroupT& grp = *HWModel_GetStreamChannelGroup(skin->model(), cap);
    ASSERT_EQ(grp.numChannels, 2);
    const int32_t position = grp.channels[0], index = grp.channels[1];
    Channel(index).w16 = grp.streamed - 2;  // runs past the block
    grp.channels[0] = 9999;
    Load("hat", "cap");
    EXPECT_TRUE(diag.contains("names channel 9999"));
    EXPECT_TRUE(diag.contains("leaves the sub-node's"));
    EXPECT_EQ(Channel(index).data.raw(), kChannelNotArrived);
    EXPECT_EQ(Channel(position).data.raw(), kChannelNotArrived);
    grp.channels[0] = position;

    // A vertex naming a matrix the skin lacks: the skin refuses the arrived bytes.
    Bytes bad = csd;
    const uint32_t at = grp.w0 + Channel(position).w16;
    bad[at + 6] = 0xFF;
    bad[at + 7] = 0x7F;
    WriteGeometry(bad);
    g->OpenFile(kGeometryFile);
    g->BindSkin(skin->skin);
    Load("hat", "cap");
    EXPECT_EQ(Channel(position).data.raw(), kChannelNotArrived);
}

TEST_F(FEGeoStreamerTest, AModelOfMoreThanThirtyTwoPartsIsNotBound) {
    DiagCapture diag;
    skinw::Skin s = skinw::GolferSkin();
    while (s.model.parts.size() <= 32) skinw::AddPart(s.model, "extra" + std::to_string(s.model.parts.size()), {{"none", {}}});
    s.model.exclusionRanges.assign(s.model.subNodes.size(), {0, 0});
    LoadedSkin big(s);
    ASSERT_NE(big.skin, nullptr);
    g->BindSkin(big.skin);
    EXPECT_EQ(g->mModel, nullptr);
    EXPECT_TRUE(diag.contains("33 parts is not bound"));
    EXPECT_EQ(g->RequestLoad(0, 0, 0), G::kInvalid);
    g->BindSkin(skin->skin);
}

}  // namespace
