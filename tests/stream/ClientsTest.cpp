// The client table: counted registrations, capacity, check callbacks and the global checker.
#include "tests/stream/StreamTestSupport.h"

namespace stream_test {
namespace {

constexpr uint32_t kA = FourCC("aaaa");
constexpr uint32_t kB = FourCC("bbbb");

std::vector<std::string> gCalls;

void LoadFirst(TStreamData* r) {
    gCalls.push_back("first " + std::to_string(r->subId));
    gGolfAllocator.Free(r, 0);
}
void LoadSecond(TStreamData* r) {
    gCalls.push_back("second " + std::to_string(r->subId));
    gGolfAllocator.Free(r, 0);
}
bool CheckRelabelToB(Kesto3DChunkHdrS* h) {
    h->chunkId = kB;
    return true;
}
bool CheckRefuseOdd(Kesto3DChunkHdrS* h) { return h->subId.get() % 2 == 0; }
bool RefuseAll(Kesto3DChunkHdrS*) { return false; }

struct Clients : LoaderFixture {
    void SetUp() override {
        LoaderFixture::SetUp();
        gCalls.clear();
    }
};

TEST_F(Clients, RegistrationsAreCountedPerIdAndLoadCallback) {
    ASSERT_TRUE(Stream_RegisterLoadChunkCallback(kA, &LoadFirst, nullptr));
    ASSERT_TRUE(Stream_RegisterLoadChunkCallback(kA, &LoadFirst, &RefuseAll));  // check not replaced
    ASSERT_TRUE(Stream_RegisterLoadChunkCallback(kB, &LoadSecond, nullptr));
    ASSERT_EQ(gNumLoadChunkCallbacks, 2);
    EXPECT_EQ(gLoadChunkCallbackList[0].refCount, 2);
    EXPECT_EQ(gLoadChunkCallbackList[0].check, nullptr);

    EXPECT_TRUE(Stream_UnregisterLoadChunkCallback(kA));
    EXPECT_EQ(gNumLoadChunkCallbacks, 2);
    EXPECT_EQ(gLoadChunkCallbackList[0].refCount, 1);
    EXPECT_TRUE(Stream_UnregisterLoadChunkCallback(kA));
    ASSERT_EQ(gNumLoadChunkCallbacks, 1);  // the gap is closed
    EXPECT_EQ(gLoadChunkCallbackList[0].chunkId, kB);
    EXPECT_FALSE(Stream_UnregisterLoadChunkCallback(kA));
}

TEST_F(Clients, TheTableHolds134EntriesAndClosesWithTheModule) {
    for (uint32_t i = 0; i < 134; ++i) ASSERT_TRUE(Stream_RegisterLoadChunkCallback(0x1000 + i, &LoadFirst, nullptr));
    EXPECT_FALSE(Stream_RegisterLoadChunkCallback(0x2000, &LoadFirst, nullptr));
    EXPECT_TRUE(Stream_RegisterLoadChunkCallback(0x1000, &LoadFirst, nullptr));  // a further reference fits
    Stream_CloseModule();
    EXPECT_FALSE(Stream_RegisterLoadChunkCallback(kA, &LoadFirst, nullptr));
    Stream_InitModule();
    EXPECT_EQ(gNumLoadChunkCallbacks, 0);
    EXPECT_TRUE(Stream_RegisterLoadChunkCallback(kA, &LoadFirst, nullptr));
}

TEST_F(Clients, ChunksGoToTheFirstEntryOfTheirIdAndItsCheckIsAsked) {
    Stream_RegisterLoadChunkCallback(kA, &LoadFirst, &CheckRefuseOdd);
    Stream_RegisterLoadChunkCallback(kA, &LoadSecond, &RefuseAll);
    Block b;
    for (uint32_t i = 0; i < 4; ++i) b.shdr(kA, i, 1, 1).sdat({static_cast<uint8_t>(i)});
    b.fill();
    parse({b.full()});
    EXPECT_EQ(gCalls, (std::vector<std::string>{"first 0", "first 2"}));
    EXPECT_TRUE(got.empty());
}

TEST_F(Clients, ARelabelledChunkTakesTheRulesAndClientOfItsNewId) {
    Stream_RegisterLoadChunkCallback(FourCC("Cnet"), &LoadFirst, &CheckRelabelToB);
    Block b;
    b.shdr(FourCC("Cnet"), 1, 0, 4).sdat({1, 2, 3, 4}).fill();
    parse({b.full()});
    // No client for the new id: the catch-all sees it, with the new id's class (no 'Cnet' override).
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, kB);
    EXPECT_EQ(got[0].memoryClass, 0u);
    EXPECT_TRUE(gCalls.empty());
}

TEST_F(Clients, AGlobalCheckerRefusesEvenWhatTheClientAcceptsAndRefusedPiecesJoinNothing) {
    Stream_RegisterLoadChunkCallback(kA, &LoadFirst, nullptr);
    Stream_RegisterGlobalChunkChecker(&RefuseAll);
    Block r;
    r.shdr(kA, 1, 1, 2).sdat({7, 7}).fill();
    parse({r.full()});
    Stream_UnregisterGlobalChunkChecker();
    // An accepted chunk, then a refused one whose pieces must not extend it.
    Block m;
    m.shdr(kA, 2, 1, 4).sdat({1, 2});
    parse({m.b});
    Stream_RegisterGlobalChunkChecker(&RefuseAll);
    Block n;
    n.shdr(kA, 3, 1, 2).sdat({3, 4}).fill();
    parse({n.full()});
    Stream_UnregisterGlobalChunkChecker();
    EXPECT_TRUE(gCalls.empty());
    EXPECT_TRUE(diag.contains("dropped"));  // chunk 2 lost its assembly to the new announcement
}

// What the helper clients saw: the fixed-size copies (the sub-id is the maximum asked) and the
// variable-size hand-overs.
struct HelperLog {
    std::vector<uint32_t> copied;
    std::vector<Bytes> fixed;
    std::vector<uint32_t> sizes;
    std::vector<Bytes> variable;
    bool pointsAtData = true;
};
HelperLog gHelpers;

void FixedClient(TStreamData* r) {
    Bytes dst(8, 0xEE);
    gHelpers.copied.push_back(Stream_StreamLoadFixedSize(r, r->subId, dst.data()));  // frees the block
    gHelpers.fixed.push_back(dst);
}
void VariableClient(TStreamData* r) {
    void* p = nullptr;
    const uint32_t n = Stream_StreamLoadVariableSize(r, &p);
    gHelpers.sizes.push_back(n);
    gHelpers.pointsAtData = gHelpers.pointsAtData && p == r->data.get();
    const uint8_t* d = static_cast<const uint8_t*>(p);
    gHelpers.variable.emplace_back(d, d + n);
    gGolfAllocator.Free(r, 0);  // the client keeps the block until it is done with it
}

TEST_F(Clients, FixedAndVariableSizeHelpers) {
    gHelpers = {};
    EXPECT_EQ(Stream_StreamLoadFixedSize(nullptr, 3, nullptr), 0u);
    void* untouched = &gHelpers;
    EXPECT_EQ(Stream_StreamLoadVariableSize(nullptr, &untouched), 0u);
    EXPECT_EQ(untouched, &gHelpers);

    Stream_RegisterLoadChunkCallback(kA, &FixedClient, nullptr);
    Stream_RegisterLoadChunkCallback(kB, &VariableClient, nullptr);
    Block b;
    b.shdr(kA, 3, 1, 5).sdat({1, 2, 3, 4, 5});  // at most 3 of 5 bytes
    b.shdr(kA, 8, 1, 5).sdat({6, 7, 8, 9, 10});  // at most 8: all 5
    b.shdr(kB, 1, 1, 5).sdat({1, 2, 3, 4, 5}).fill();
    parse({b.full()});
    EXPECT_EQ(gHelpers.copied, (std::vector<uint32_t>{3, 5}));
    EXPECT_EQ(gHelpers.fixed, (std::vector<Bytes>{{1, 2, 3, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE},
                                                  {6, 7, 8, 9, 10, 0xEE, 0xEE, 0xEE}}));
    EXPECT_EQ(gHelpers.sizes, (std::vector<uint32_t>{5}));
    EXPECT_EQ(gHelpers.variable, (std::vector<Bytes>{{1, 2, 3, 4, 5}}));
    EXPECT_TRUE(gHelpers.pointsAtData);
    // The fixture's check that every block was freed covers the fixed-size helper's free.
}

}  // namespace
}  // namespace stream_test
