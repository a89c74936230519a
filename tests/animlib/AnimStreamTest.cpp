// The animation manager on the real file layer: a base library and golfers' patches arrive as chunks,
// are patched and merged into per-character libraries, and clips stream from writer-made clip files
// into the cache.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>

#include "ai/Event.h"
#include "ai/SitDev.h"
#include "anim/CharacterState.h"
#include "anim/SKABlender.h"
#include "anim/SKALib.h"
#include "core/GLOBALS.h"
#include "core/LLQuibFileIO.h"
#include "core/UStream.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/dvd/DVD.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/AnimLibraryWriter.h"

namespace fs = std::filesystem;

namespace {

using animlib::Bytes;
using animlib::Library;

fs::path Root() {
    // Removed at exit: the file layer keeps the disc root until then.
    static const ScratchDir root("korvo_animlib_", ScratchDir::Make::Nothing);
    return root;
}

// Makes a stream chunk as the loaders receive it: one game-memory block with the record at the
// front and the data 64 bytes in. The id must be a literal of exactly four letters.
TStreamData* Chunk(const char (&id)[5], uint32_t sub, const Bytes& data) {
    const uint32_t size = static_cast<uint32_t>(data.size());
    auto* block = static_cast<uint8_t*>(Anim_Alloc(64 + size));
    auto* r = reinterpret_cast<TStreamData*>(block);
    std::memset(r, 0, sizeof *r);
    r->data = block + 64;
    r->chunkId = FourCC(id);
    r->subId = sub;
    r->dataSize = size;
    // An empty vector may return a null data pointer, which memcpy must not be given even for zero
    // bytes.
    if (size) std::memcpy(block + 64, data.data(), size);
    return r;
}

std::string Name(const TSkeletonAnimation* c) { return c ? std::string(c->name, strnlen(c->name, 16)) : "-"; }

// The first alternative's record name of a merged library's list, or "-".
std::string ListNames(TSKALibrary* lib, int32_t state, int32_t emotion, int32_t club, int32_t shot) {
    int32_t count = 0, first = 0;
    uint32_t bits = 0;
    if (!lib->GetAnimationList_Anim(state, emotion, club, shot, &count, &bits, nullptr, &first)) return "-";
    // All the list's names are joined with commas, so one string checks both content and order, as
    // in "react_bad,fidget". They come from the records, since a streamed clip may not be in
    // memory.
    std::string out;
    for (int32_t k = 0; k < count; ++k) {
        if (!out.empty()) out += ",";
        out += std::string(lib->records.get()[first + k].name, strnlen(lib->records.get()[first + k].name, 16));
    }
    return out;
}

// Runs the real manager over files in a scratch directory. SetUp gives each test a fresh manager
// state and a male clip file with its index; characters, patches and libraries are added by the
// test, and TearDown frees them.
class AnimStreamTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        AnimSetUpOnce();
        // The static makes the disc root and the file layer come up once per process, even if the
        // suite is set up again.
        static bool up = [] {
            fs::create_directories(Root() / "Data/StmFiles");
            std::ofstream(Root() / "warm.bin") << "warm";
            DVDHostSetRoot(Root().c_str());
            File_InitOnce();
            File_Close(File_Open("warm.bin", 0));
            return true;
        }();
        (void)up;
    }

    void SetUp() override {
        SKALIB_InitModuleTables();
        gg.mode = 0;
        gg.numberOfPlayers = 2;
        m_ = SKALibMgr();
        ASSERT_NE(m_, nullptr);
        // The manager and the hole must be initialised before the clip file is written, because
        // writing it also hands its index to the stream callback.
        m_->Init();
        SKALIB_Init_Hole();
        clips_ = animlib::GolferClipImages();
        WriteClipFile("malesac.sas", clips_);
        for (TCharacter*& c : gspCharacter) c = nullptr;
        gsiNumCharacters = 0;
    }
    void TearDown() override {
        for (TestCharacter* c : chars_) {
            // A block still waiting for its merged library is not a library yet.
            auto* lib = static_cast<TSKALibrary*>(c->c->animLibrary);
            if (lib && !lib->image) Anim_Free(lib);
            else SKALIB_Free(lib);
            delete c;
        }
        for (auto& s : gsCharacterSelection) s = {0, nullptr};
        SKALIB_FreePatchLists();
        SKALIB_Close_Hole();
        for (TCharacter*& c : gspCharacter) c = nullptr;
        gsiNumCharacters = 0;
        // The bad-clip test counts on there being no female clip file, so one written by an
        // earlier test must not stay behind.
        fs::remove(Root() / "Data/StmFiles/femsac.sas");
    }

    // Writes a clip file and announces its index as a 'SASH' chunk, sub-id 1 for the female file
    // and 0 for any other. A larger gap changes how the clips are spaced in the file.
    void WriteClipFile(const char* name, const std::vector<std::pair<std::string, Bytes>>& clips, uint32_t gap = 0) {
        const animlib::ClipFile f = animlib::WriteClipFile(clips, 16, gap);
        std::ofstream(Root() / "Data/StmFiles" / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        // The root is set again after the write, since the suite first set it when this file
        // didn't exist.
        DVDHostSetRoot(Root().c_str());
        SAC_vStreamHeaderCallback(Chunk("SASH", std::string(name) == "femsac.sas" ? 1 : 0, animlib::WriteSASH(f.index)));
    }

    TCharacter* AddCharacter(int32_t gender, int32_t model) {
        auto* t = new TestCharacter();
        chars_.push_back(t);
        t->c->gender = gender;
        t->c->model = model;
        // The character is already in the vector, so subtracting one gives player numbers from 0
        // in the order of adding.
        t->c->playerNumber = static_cast<int32_t>(chars_.size()) - 1;
        gspCharacter[gsiNumCharacters++] = t->c;
        return t->c;
    }

    // A base library for a gender and each character's patch, patched and merged.
    void LoadHole(int32_t gender, const Library& base, const std::vector<std::pair<TCharacter*, Library>>& patches) {
        // The order matters: the base library has to be there before the patches can be merged
        // with it, and a character has no finished library until its id is reported as streamed.
        SKALib_vStreamCallback(Chunk("SAL ", gender, animlib::WriteSAL(base)));
        for (const auto& [c, lib] : patches) {
            const Bytes image = animlib::WriteSAL(lib);
            SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(image.data()), uint32_t(image.size()), c);
        }
        m_->PatchAllSAL(0);
        // A character's id is its model plus 3, so model 1 reports 4 and model 2 reports 5.
        for (const auto& [c, lib] : patches) m_->MarkSACIDAsDoneStreaming(c->model + 3);
    }

    // A library default, a swing and two reactions of state 5. The reactions have a shot of -1, so
    // they answer for every shot of club 0.
    static Library Base() {
        Library b;
        b.lists = {{-1, 0, 0, 0, {"idle"}},
                   {0, 0, 0, 0, {"swing"}},
                   {5, 5, 0, -1, {"react_good", "idle"}},
                   {5, 2, 0, -1, {"react_bad"}}};
        b.recordFlags = 0x20;
        return b;
    }
    // A library without embedded clips, as a character's patch has to be. An empty list of lists
    // is allowed and changes nothing in the base.
    static Library Patch(std::vector<animlib::List> lists) {
        Library p;
        p.lists = std::move(lists);
        p.recordFlags = 0x20;
        return p;
    }

    // Valid only once merging has finished; until then the pointer leads to a block that is not
    // yet a library.
    TSKALibrary* Lib(TCharacter* c) { return static_cast<TSKALibrary*>(c->animLibrary); }

    SKALibAnimationManager* m_ = nullptr;
    std::vector<std::pair<std::string, Bytes>> clips_;
    std::vector<TestCharacter*> chars_;
};

TEST_F(AnimStreamTest, MergedLibrariesResolveReplacedKeptAndAdditiveLists) {
    TCharacter* a = AddCharacter(0, 1);
    TCharacter* b = AddCharacter(0, 2);
    animlib::List additive{5, 2, 0, -1, {"fidget"}};
    // This word makes the list additive: its clips join the base list instead of replacing it.
    additive.word = 1;
    LoadHole(0, Base(),
             {{a, Patch({{0, 0, 0, 0, {"address"}}, additive})},  // replaces the swing, extends the bad reaction
              {b, Patch({{0, 0, 2, 7, {"putt"}}})}});              // leaves the swing, adds a putt list
    ASSERT_NE(Lib(a), nullptr);
    ASSERT_NE(Lib(b), nullptr);
    EXPECT_EQ(ListNames(Lib(a), 0, 0, 0, 0), "address");
    EXPECT_EQ(ListNames(Lib(b), 0, 0, 0, 0), "swing");
    // Shot 3 has no list, so the club default answers. The base's clip comes first and the patch's
    // is appended, and character b, without that patch, sees the base list alone.
    EXPECT_EQ(ListNames(Lib(a), 5, 2, 0, 3), "react_bad,fidget");
    EXPECT_EQ(ListNames(Lib(b), 5, 2, 0, 3), "react_bad");
    EXPECT_EQ(ListNames(Lib(b), 0, 0, 2, 7), "putt");
    EXPECT_EQ(ListNames(Lib(a), 0, 0, 2, 7), "idle");  // no putter club and no state default: the library's
    EXPECT_EQ(ListNames(Lib(a), 4, 0, 0, 0), "idle");
    // The gender's slot table is the bank of the merged libraries; the cache has its four blocks.
    EXPECT_EQ(Lib(a)->Bank(), m_->banks[0]);
    EXPECT_EQ(m_->cache.numBlocks, 4);
}

TEST_F(AnimStreamTest, TwoPatchesReplacingABaseListDropItsClipsAndShareEqualNames) {
    // Both characters replace the same base list with the same clip, so no merged library refers
    // to "swing" any more.
    TCharacter* a = AddCharacter(0, 1);
    TCharacter* b = AddCharacter(0, 2);
    LoadHole(0, Base(), {{a, Patch({{0, 0, 0, 0, {"address"}}})}, {b, Patch({{0, 0, 0, 0, {"address"}}})}});
    // Base: idle, swing, react_good, react_bad; swing loses its last reference; address counts once.
    EXPECT_EQ(m_->banks[0]->numClips, 4u);
    TSKALibPatchList& list = m_->patchLists[0];
    ASSERT_EQ(list.numPatches, 2);
    // An id of -1 marks a patch as dealt with. The entries stay in the list, so the count is still
    // 2.
    EXPECT_EQ(list.patches[0].id, -1);
    EXPECT_EQ(list.patches[1].id, -1);
    EXPECT_EQ(ListNames(Lib(b), 0, 0, 0, 0), "address");
}

TEST_F(AnimStreamTest, StreamingPlacesClipsAndAResidentClipNeedsNoRead) {
    TCharacter* a = AddCharacter(0, 1);
    LoadHole(0, Base(), {{a, Patch({})}});
    // With the asynchronous flag off the call waits for the read and returns the clip itself.
    TSkeletonAnimation* swing = m_->StreamSingleAnimFromSac("swing", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a);
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(Name(swing), "swing");
    EXPECT_EQ(m_->cache.numInUse, 1);
    EXPECT_EQ(m_->streamer.fileGender, 0);
    // A finished read would overwrite this counter. Finding 7 again proves that the second request
    // was met from the cache.
    gSKALIB_AsyncReadDone.store(7);
    EXPECT_EQ(m_->StreamSingleAnimFromSac("SWING", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), swing);
    EXPECT_EQ(gSKALIB_AsyncReadDone.load(), 7);
    EXPECT_EQ(m_->cache.numInUse, 1);
    // An in-game pick streams through the same path.
    gsCharacterSelection[0] = {0, a};
    DiagCapture diag;
    // A name the library doesn't know gives null and, being reported, needs the capture above.
    EXPECT_EQ(m_->StreamSingleAnimFromSac("nothing", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr);
}

TEST_F(AnimStreamTest, AFemaleRequestClosesTheMaleFile) {
    TCharacter* a = AddCharacter(0, 1);
    TCharacter* f = AddCharacter(1, 2);
    WriteClipFile("femsac.sas", clips_, 4096);
    // LoadHole handles one gender, so the steps are written out here: both base libraries and both
    // patches first, then a single merge.
    SKALib_vStreamCallback(Chunk("SAL ", 0, animlib::WriteSAL(Base())));
    SKALib_vStreamCallback(Chunk("SAL ", 1, animlib::WriteSAL(Base())));
    for (TCharacter* c : {a, f}) {
        const Bytes image = animlib::WriteSAL(Patch({}));
        SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(image.data()), uint32_t(image.size()), c);
    }
    m_->PatchAllSAL(0);
    // Ids 4 and 5 belong to models 1 and 2.
    m_->MarkSACIDAsDoneStreaming(4);
    m_->MarkSACIDAsDoneStreaming(5);
    ASSERT_NE(m_->StreamSingleAnimFromSac("idle", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr);
    const int32_t maleSlot = m_->streamer.file;
    ASSERT_GE(maleSlot, 0);
    TSkeletonAnimation* react = m_->StreamSingleAnimFromSac("react_bad", Lib(f), 1, nullptr, 0.0f, false, nullptr, nullptr, f);
    ASSERT_NE(react, nullptr);
    EXPECT_EQ(Name(react), "react_bad");
    EXPECT_EQ(m_->streamer.fileGender, 1);
    // The new file may be given the slot the male one had, so the test looks at the name in the
    // handle table and not at the slot number.
    EXPECT_NE(std::string(fileHandleTable[m_->streamer.file].name).find("femsac"), std::string::npos);
    // Closing the male file doesn't discard its clip; both genders' clips stay in the cache.
    EXPECT_EQ(m_->cache.numInUse, 2);
}

TEST_F(AnimStreamTest, AFifthClipEvictsClipsNobodyPlays) {
    TCharacter* a = AddCharacter(0, 1);
    Library base = Base();
    // Nothing in this test plays state 2. The list is there so that three more clips get records
    // and can be requested by name.
    base.lists.push_back({2, -1, 0, 0, {"fidget", "putt", "address"}});
    LoadHole(0, base, {{a, Patch({})}});
    // These four requests fill the cache's four blocks, which leaves no room for a fifth clip.
    for (const char* n : {"idle", "swing", "react_good", "react_bad"})
        ASSERT_NE(m_->StreamSingleAnimFromSac(n, Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr) << n;
    EXPECT_EQ(m_->cache.numInUse, 4);
    TSkeletonAnimation* fidget = m_->StreamSingleAnimFromSac("fidget", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a);
    ASSERT_NE(fidget, nullptr);
    // Only the new clip is left: making room gave up all four idle clips, not just one.
    EXPECT_EQ(m_->cache.numInUse, 1);
    // The evicted clips' records are no longer resident; the next request streams again.
    for (uint32_t r = 0; r < Lib(a)->numRecords; ++r) {
        const TSKALookup& rec = Lib(a)->records.get()[r];
        if (std::string(rec.name) != "fidget") {
            // A record that still claimed to be resident would lead to a block that now holds
            // another clip.
            EXPECT_FALSE(rec.flags & kSKARecResident) << rec.name;
        }
    }
}

// Records how a request ended. The clip starts as a non-null address that is never followed, so a
// null found later must have come from the callback, and the counter shows a callback that is
// missing or repeated.
struct Completion {
    int calls = 0;
    StreamAnimCallbackReason reason = kStreamAnim_Ready;
    TSkeletonAnimation* clip = reinterpret_cast<TSkeletonAnimation*>(1);
    static void Fn(StreamAnimCallbackReason r, TSkeletonAnimation* c, void* user) {
        auto* s = static_cast<Completion*>(user);
        ++s->calls;
        s->reason = r;
        s->clip = c;
    }
};

TEST_F(AnimStreamTest, AnAbortedAsynchronousRequestEndsWithReasonOneAndNoBlock) {
    TCharacter* a = AddCharacter(0, 1);
    LoadHole(0, Base(), {{a, Patch({})}});
    Completion done;
    // An asynchronous request returns null at once, even when it will succeed; the result arrives
    // through the callback.
    EXPECT_EQ(m_->StreamSingleAnimFromSac("swing", Lib(a), 0, nullptr, 0.0f, true, &Completion::Fn, &done, a), nullptr);
    EXPECT_TRUE(m_->RequestPending());
    // One update moves the request from waiting to reading, so the abort has to deal with a read
    // in progress.
    m_->streamer.Update();  // starts the read
    m_->AbortAnimAsyncStreaming();
    // The abort reports the dropped request exactly once, before it returns, and gives its cache
    // block back.
    EXPECT_EQ(done.calls, 1);
    EXPECT_EQ(done.reason, kStreamAnim_Dropped);
    EXPECT_EQ(done.clip, nullptr);
    EXPECT_EQ(m_->cache.numInUse, 0);
    EXPECT_FALSE(m_->RequestPending());
    // An asynchronous request run to its end completes with the clip.
    Completion ok;
    m_->StreamSingleAnimFromSac("swing", Lib(a), 0, nullptr, 0.0f, true, &Completion::Fn, &ok, a);
    while (m_->streamer.state != SKAStreamer::kIdle) m_->streamer.Update();
    // An idle streamer has the bytes but has not handed them over. This call turns them into a
    // clip and runs the callback.
    m_->FinalizeStreamedSka();
    EXPECT_EQ(ok.calls, 1);
    EXPECT_EQ(ok.reason, kStreamAnim_Ready);
    EXPECT_EQ(Name(ok.clip), "swing");
}

TEST_F(AnimStreamTest, TheEndOfATurnEmptiesTheCache) {
    TCharacter* a = AddCharacter(0, 1);
    LoadHole(0, Base(), {{a, Patch({})}});
    ASSERT_NE(m_->StreamSingleAnimFromSac("swing", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr);
    // Any non-null address would do. The test doesn't play the clip, it just checks that the
    // decoder lets go of it.
    a->decode[0].clip = reinterpret_cast<TSkeletonAnimation*>(Lib(a));
    SKALib_HandleGameEvents(0, 85);
    // Event 85 leaves the cache alone; event 4 below empties it.
    EXPECT_EQ(m_->cache.numInUse, 1);
    SKALib_HandleGameEvents(0, 4);
    EXPECT_EQ(m_->cache.numInUse, 0);
    // A decoder still pointing at an emptied block would read whatever is streamed there next, so
    // its clip and frame are reset along with the cache.
    EXPECT_EQ(a->decode[0].clip, nullptr);
    EXPECT_EQ(a->decode[0].frame, -1);
    for (uint32_t r = 0; r < Lib(a)->numRecords; ++r) EXPECT_FALSE(Lib(a)->records.get()[r].flags & kSKARecResident);
    // With the resident flags cleared, the same request reads the clip again instead of returning
    // the old address.
    EXPECT_NE(m_->StreamSingleAnimFromSac("swing", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr);
    EXPECT_EQ(m_->cache.numInUse, 1);
}

TEST_F(AnimStreamTest, BadClipsAndReadsDropTheirRecordsWithADiagnostic) {
    TCharacter* a = AddCharacter(0, 1);
    // Her index and library exist but her clip file doesn't, which gives the case where the file
    // can't be opened.
    TCharacter* f = AddCharacter(1, 2);
    SKALib_vStreamCallback(Chunk("SAL ", 0, animlib::WriteSAL(Base())));
    SKALib_vStreamCallback(Chunk("SAL ", 1, animlib::WriteSAL(Base())));
    for (TCharacter* c : {a, f}) {
        const Bytes image = animlib::WriteSAL(Patch({}));
        SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(image.data()), uint32_t(image.size()), c);
    }
    m_->PatchAllSAL(0);
    m_->MarkSACIDAsDoneStreaming(4);
    m_->MarkSACIDAsDoneStreaming(5);
    // Index records: one too large for a buffer, one past the file's end (zeros do not decode), one whose
    // bytes are not a clip.
    const Bytes notAClip = animlib::RefEncode(Bytes(512, 0xAB));
    const animlib::ClipFile file = animlib::WriteClipFile({{"idle", clips_[0].second}, {"react_bad", notAClip}});
    std::ofstream(Root() / "Data/StmFiles/malesac.sas", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.bytes.data()), std::streamsize(file.bytes.size()));
    DVDHostSetRoot(Root().c_str());
    // "swing" claims 200,000 bytes, more than the 153,600 of a buffer. "react_good" lies at
    // 1,048,576, far past the end of this small file. The last two entries are true ones.
    SAC_vStreamHeaderCallback(Chunk("SASH", 0,
                                    animlib::WriteSASH({{0, 200000, "swing"},
                                                        {1u << 20, 64, "react_good"},
                                                        file.index[1],
                                                        file.index[0]})));
    SAC_vStreamHeaderCallback(Chunk("SASH", 1, animlib::WriteSASH(file.index)));
    struct Case {
        TCharacter* c;
        int32_t gender;
        const char* name;
        const char* why;
    };
    // Each failure must give its own reason, so the test also shows how far each request got
    // before it failed.
    const Case cases[] = {{a, 0, "swing", "153,600"},
                          {a, 0, "react_good", "came back short"},
                          {a, 0, "react_bad", "refused"},
                          {f, 1, "idle", "does not open"}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        DiagCapture diag;
        EXPECT_EQ(m_->StreamSingleAnimFromSac(k.name, Lib(k.c), k.gender, nullptr, 0.0f, false, nullptr, nullptr, k.c),
                  nullptr);
        EXPECT_TRUE(diag.contains(k.why)) << (diag.lines().empty() ? "" : diag.lines().back());
        // A streamer stuck in another state would block later requests, so each failure has to
        // bring it back to idle.
        EXPECT_EQ(m_->streamer.state, SKAStreamer::kIdle);
    }
    EXPECT_EQ(m_->cache.numInUse, 0);
    // The good clip in the same file still loads, so the failures have left neither the file nor
    // the cache unusable.
    EXPECT_NE(m_->StreamSingleAnimFromSac("idle", Lib(a), 0, nullptr, 0.0f, false, nullptr, nullptr, a), nullptr);
}

TEST_F(AnimStreamTest, StreamCallbacksKeepTheFirstBankAndLibraryAndRefuseExtraPatches) {
    const std::array<uint8_t, 8> sum{1};
    SKALib_vBankStreamCallback(Chunk("BNK ", 0, animlib::WriteBNK(sum, {clips_[0].second})));
    TSKABank* first = m_->banks[0];
    ASSERT_NE(first, nullptr);
    // A second bank for the same gender doesn't replace the first, and neither does one with
    // sub-id 3.
    SKALib_vBankStreamCallback(Chunk("BNK ", 0, animlib::WriteBNK(sum, {clips_[1].second})));
    SKALib_vBankStreamCallback(Chunk("BNK ", 3, animlib::WriteBNK(sum, {clips_[1].second})));
    EXPECT_EQ(m_->banks[0], first);
    Library global;
    global.bankBacked = true;
    global.checksum = sum;
    global.lists = {{-1, 0, 0, 0, {}, {0}}};
    SKALib_vStreamCallback(Chunk("SAL ", 0, animlib::WriteSAL(global)));
    TSKALibrary* lib = m_->libraries[0];
    ASSERT_NE(lib, nullptr);
    SKALib_vStreamCallback(Chunk("SAL ", 0, animlib::WriteSAL(global)));
    EXPECT_EQ(m_->libraries[0], lib);
    // The later bank has the same checksum, so the checksum can't decide here: the entry leads to
    // the bank that was kept.
    EXPECT_EQ(lib->skaTable.get()[0], first->clipTable.get()[0]);
    // A 'SASH' sub-id other than 0 or 1 is ignored.
    DiagCapture diag;
    SAC_vStreamHeaderCallback(Chunk("SASH", 2, animlib::WriteSASH({{0, 1, "x"}})));
    EXPECT_TRUE(diag.contains("ignored"));
    // An eleventh patch of a gender and an image under 328 bytes are refused.
    TCharacter* c = AddCharacter(0, 7);
    const Bytes image = animlib::WriteSAL(Patch({}));
    for (int i = 0; i < 11; ++i) {
        void* before = c->animLibrary;
        SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(image.data()), uint32_t(image.size()), c);
        // Each accepted patch gives the character a new waiting block, and the one before it is
        // freed here. The eleventh is refused, so for i = 10 there is nothing to free.
        if (i < 10 && before != c->animLibrary && before) Anim_Free(before);
    }
    EXPECT_EQ(m_->patchLists[0].numPatches, 10);
    EXPECT_TRUE(diag.contains("11th"));
    // The image is whole, but the announced size of 300 is below the 328 bytes of the header.
    SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(image.data()), 300, c);
    EXPECT_TRUE(diag.contains("328-byte"));
}

TEST_F(AnimStreamTest, InGameCharacterLibrariesGoToPlayersInOrderAndExtraOnesAreDropped) {
    TCharacter* a = AddCharacter(0, 1);
    TCharacter* b = AddCharacter(0, 2);
    gsCharacterSelection[0] = {0, a};
    gsCharacterSelection[1] = {1, b};
    // The third selection has no character, which makes the third chunk below one too many.
    gsCharacterSelection[2] = {2, nullptr};
    gg.golfer[0] = 3;
    gg.golfer[1] = 62;
    // Sets the count of loaded libraries back; that count decides which selection gets the next
    // chunk.
    SALLOAD_ResetSalLoader();
    const Bytes image = animlib::WriteSAL(Patch({}));
    SALLOAD_LoadSalCallbackIG(Chunk("CSAL", 0, image));
    SALLOAD_LoadSalCallbackIG(Chunk("CSAL", 0, image));
    DiagCapture diag;
    SALLOAD_LoadSalCallbackIG(Chunk("CSAL", 0, image));
    EXPECT_TRUE(diag.contains("no character"));
    EXPECT_EQ(gNumSalsLoaded, 2);
    ASSERT_EQ(m_->patchLists[0].numPatches, 2);
    // The patch takes its custom mark from the player's golfer number: 3 gives 0 and 62 gives 1.
    EXPECT_EQ(m_->patchLists[0].patches[0].custom, 0);
    EXPECT_EQ(m_->patchLists[0].patches[1].custom, 1);
    EXPECT_EQ(m_->patchLists[0].patches[0].id, 4);
    // An embedded-clip library goes to the character directly, without a patch.
    Library own;
    own.lists = {{-1, 0, 0, 0, {"idle"}}};
    for (const auto& [name, image] : clips_)
        if (name == "idle") own.embedded["idle"] = image;
    const Bytes ownImage = animlib::WriteSAL(own);
    // b still has the waiting block from its patch, and the direct library is about to take its
    // place.
    Anim_Free(b->animLibrary);
    // With the count back at 1, the next chunk goes to the second selection, b.
    gNumSalsLoaded = 1;
    SALLOAD_LoadSalCallbackIG(Chunk("CSAL", 0, ownImage));
    EXPECT_EQ(m_->patchLists[0].numPatches, 2);
    ASSERT_NE(Lib(b), nullptr);
    EXPECT_NE(Lib(b)->FindAnimation("idle"), nullptr);
    for (auto& s : gsCharacterSelection) s = {0, nullptr};
    gg.golfer[1] = 0;
    // This block never became a library. It is freed here and the pointer cleared, so TearDown
    // won't free it again.
    Anim_Free(a->animLibrary);
    a->animLibrary = nullptr;
}

TEST_F(AnimStreamTest, FrontEndLibrariesReplaceEachOtherUntilTaken) {
    const Bytes first = animlib::WriteSAL(Patch({{-1, 0, 0, 0, {"idle"}}}));
    const Bytes second = animlib::WriteSAL(Patch({{-1, 0, 0, 0, {"swing"}}}));
    SALLOAD_LoadSalCallbackFE(Chunk("CSAL", 0, first));
    // Nobody took the first library, so the second replaces it and "idle" is never handed out.
    SALLOAD_LoadSalCallbackFE(Chunk("CSAL", 0, second));
    TSKALibrary* lib = SALLOAD_AssignSalToCharacter(0);
    ASSERT_NE(lib, nullptr);
    EXPECT_EQ(std::string(lib->records.get()[0].name), "swing");
    EXPECT_EQ(gpFESalData, nullptr);
    EXPECT_EQ(SALLOAD_AssignSalToCharacter(0), nullptr);
    // Taking the library cleared the loader's pointer and made the caller its owner, so the test
    // has to free it.
    SKALIB_Free(lib);
}

// An idle golfer on the sample disc's library: each fidget plays for seconds before the next starts,
// and each raises its one new-animation event. (Fidget clips shorter than the 0.6 s by which the next
// fidget is asked for ahead of a clip's end were replaced every few frames, each raising the event.)
std::vector<std::pair<float, int32_t>> gFidgetStarts;  // (seconds idle, library state)
// The test's clock, set by the loop and read by the watcher. Both are globals because the watcher
// is a plain function without a user pointer.
float gIdleSeconds = 0.0f;
void WatchNewAnimations(PlayerNumber_t, EVENTID_e id, const float*, EVENTVALUE_e value) {
    // For this event the value is the library state the clip was picked from, which the checks at
    // the end rely on.
    if (id == EVENTID_NewAnimationPlayed) gFidgetStarts.push_back({gIdleSeconds, value});
}

TEST_F(AnimStreamTest, AnIdleGolferPlaysEachFidgetOfTheSampleDiscForSeconds) {
    // Created only if no manager exists yet, and kept for the rest of the process because other
    // code finds it through the global.
    static GamePlayerManager* own = GamePlayerMgr() ? nullptr : new GamePlayerManager();
    (void)own;
    TCharacter* a = AddCharacter(0, 1);
    LoadHole(0, animlib::SampleBaseLibrary(), {{a, Patch({})}});
    ASSERT_NE(Lib(a), nullptr);
    GamePlayer* player = GetGamePlayer(0);
    // The player is shared with other tests, so the character is swapped in for this one and the
    // old one put back at the end.
    TCharacter* const kept = player->character;
    player->character = a;
    GetGamePlayerCoreShotInfo(0)->ball.lie = 1;
    gg.mode = 6;
    gFidgetStarts.clear();
    gIdleSeconds = 0.0f;
    // Set before the first state change, so that the opening fidget is recorded at 0 seconds.
    gEventWatcher = &WatchNewAnimations;
    CharacterState_SetSKAState(a, kCharAnimState_Fidget);
    CharacterState_UpdateSKAState(a);
    // A minute at rest, a field (1/50 s) at a time, as the character update runs the clock and the states
    // and the reactions take the frame's situations.
    for (int field = 1; field <= 60 * 50; ++field) {
        // Computed from the field number instead of summed up, so rounding can't build up over
        // 3,000 steps.
        gIdleSeconds = float(field) / 50.0f;
        // The order within a field is fixed: the clock moves first, the state update then sees how
        // far the clip has come, and the queued events are handled last.
        SKATime_Update(&a->bodyTime, &a->bodyBlender, 1.0f / 50.0f);
        CharacterState_UpdateSKAState(a);
        SitDev_ProcessEventQueue();
    }
    gEventWatcher = nullptr;
    player->character = kept;
    gg.mode = 0;
    // It takes two starts to measure one interval; with fewer, the shortest time would keep its
    // initial 60 and pass unseen.
    ASSERT_GE(gFidgetStarts.size(), 2u);
    bool idleFidget = false;
    float shortest = 60.0f;
    int32_t shortestState = -1;
    for (size_t k = 0; k < gFidgetStarts.size(); ++k) {
        const auto [at, state] = gFidgetStarts[k];
        EXPECT_TRUE(state == kSKAState_Fidget_Ambient || state == kSKAState_Fidget_Idle) << state;
        if (state == kSKAState_Fidget_Idle) idleFidget = true;
        // The last fidget has no successor, so its length is unknown and it is left out. Starts at
        // 0, 4 and 9 seconds, for example, give 4 and 5, and 4 is kept.
        if (k + 1 < gFidgetStarts.size() && gFidgetStarts[k + 1].first - at < shortest) {
            shortest = gFidgetStarts[k + 1].first - at;
            shortestState = state;
        }
    }
    EXPECT_GE(shortest, 2.0f) << "a fidget of library state " << shortestState << "; " << gFidgetStarts.size()
                              << " fidgets in a minute";
    EXPECT_TRUE(idleFidget);  // 8 to 10 ambient fidgets, then the idle one, within the minute
}

}  // namespace
