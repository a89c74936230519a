// The front-end clip banks: the header as the viewer reads it (offsets from the name table, the padded
// offset table, refused tables), clips read into the three buffers, and the kill list.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "anim/SKA.h"
#include "core/LLQuibFileIO.h"
#include "createplayer/FEAnimManager.h"
#include "createplayer/FECharRenderMgr.h"
#include "platform/base/Endian.h"
#include "platform/dvd/DVD.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/FEViewerWriter.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// Makes the disc root once, on first use, and returns the same path afterwards. The folders are
// created here because writing a file does not create them.
const fs::path& DiscRoot() {
    static const fs::path root = [] {
        static const ScratchDir scratch("korvo_fe_bank_", ScratchDir::Make::Nothing);
        auto r = scratch.path();
        fs::create_directories(r / "data" / "StmFiles");
        return r;
    }();
    return root;
}

// Replaces any earlier file of that name, then points the disc layer at the root. The file is
// complete by then, because the temporary stream closes at the end of its statement.
void WriteBankFile(const char* name, const Bytes& bytes) {
    std::ofstream(DiscRoot() / "data" / "StmFiles" / name, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    DVDHostSetRoot(DiscRoot().c_str());
}

// Builds the clips in a fixed order that the tests index into: address 0, swing 1, idle 2, wave 3.
std::vector<fev::BankClip> GolferBank() {
    std::vector<fev::BankClip> out;
    // The address, the swing and the idle (not the putting stroke), and a fourth clip, the idle again
    // under another name.
    for (const auto& [name, clip] : anim::GolferClips())
        if (name != "putt") out.push_back({name, anim::WriteClip(clip)});
    anim::Clip wave = anim::GolferClips().back().second;
    // The name inside the clip is changed along with the bank's entry, because a test compares the
    // two after loading.
    wave.name = "wave";
    out.push_back({"wave", anim::WriteClip(wave)});
    return out;
}

// Every test gets its own streamer in the game's arena, and the teardown checks that the arena is
// back to the byte count noted before it was made.
class FEBankTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        // The initializer of a static local runs once, so the warm-up is done for the first test
        // only.
        static bool files = [] {
            DVDHostSetRoot(DiscRoot().c_str());
            File_InitOnce();
            // The file layer keeps some memory from its first header read on; take it before any test.
            WriteBankFile("warm.gcb", fev::WriteBank({}));
            FEAnimStreamer warm;
            warm.LoadStreamableFilesHeader(FEAnimStreamer::kMale, "data/StmFiles/warm.gcb");
            return true;
        }();
        (void)files;
        // Noted after the warm-up and before the streamer is made, so the streamer counts among
        // the memory to be given back.
        before = arena_watch::BytesInUse();
        s = new (QV::golf) FEAnimStreamer();
        ASSERT_NE(s, nullptr);
    }
    // Buffers and tables go first, while the streamer still exists to free them. Its placement in
    // the arena means the destructor is called by hand and the memory freed separately.
    void TearDown() override {
        s->FreeAllBuffers();
        s->FreeGroups();
        s->~FEAnimStreamer();
        gGolfAllocator.Free(s, 0);
        EXPECT_EQ(arena_watch::BytesInUse(), before) << "every table and buffer is given back";
    }
    // The reference returned points into the streamer, so it shows the group's current state and
    // is valid only while s lives.
    const FEAnimStreamer::StreamGroup& Load(const Bytes& bank) {
        WriteBankFile("bank.gcb", bank);
        s->LoadStreamableFilesHeader(FEAnimStreamer::kMale, "data/StmFiles/bank.gcb");
        return s->groups[0];
    }
    FEAnimStreamer* s = nullptr;
    int64_t before = 0;
};

// Three clips need 4 offsets, 16 bytes, so the names start at 32 + 16 = 48. Four clips need 5
// offsets, padded to 8, which is 32 bytes, so the names start at 64.
TEST_F(FEBankTest, OffsetsCountFromTheNameTableWhoseStartFollowsThePaddedOffsetTable) {
    // N + 1 offsets rounded up to 4 words: 3 clips take 4 words, 4 clips take 8.
    struct Case {
        size_t clips;
        uint32_t nameTable;
    };
    for (const Case c : {Case{3, 32 + 16}, Case{4, 32 + 32}}) {
        SCOPED_TRACE(c.clips);
        std::vector<fev::BankClip> clips = GolferBank();
        clips.resize(c.clips);
        const Bytes bank = fev::WriteBank(clips);
        ASSERT_EQ(fev::BankNameTableStart(uint32_t(c.clips)), c.nameTable);
        const auto& g = Load(bank);
        ASSERT_EQ(g.count, int32_t(c.clips));
        EXPECT_EQ(g.entries[0].offset, 8192u) << "the first clip starts right after the header";
        for (size_t i = 0; i < c.clips; ++i) {
            EXPECT_EQ(std::string(g.entries[i].name, strnlen(g.entries[i].name, 16)), clips[i].name);
            EXPECT_EQ(g.entries[i].offset % 16, 0u);
            // Clips start on multiples of 16, so an entry's size can include padding after the
            // clip's own bytes.
            EXPECT_GE(g.entries[i].size, clips[i].image.size());
        }
        // The tables are released before the next bank is read into the same group; otherwise the
        // first set could be lost and the teardown's byte count would not match.
        s->FreeGroups();
    }
}

// Each bad header must end the same way: count 0, no entries, and no clip to load. An empty bank
// and a file too short for the header do so without a diagnostic.
TEST_F(FEBankTest, MalformedHeadersLeaveTheGroupEmpty) {
    const Bytes good = fev::WriteBank(GolferBank());
    Bytes decreasing = good;
    // Offset 2 is set 16 below offset 0, so the table no longer rises.
    StoreLittle<uint32_t>(decreasing.data() + 32 + 4 * 2, LoadLittle<uint32_t>(decreasing.data() + 32) - 16);
    Bytes tooMany = good;
    StoreLittle<uint32_t>(tooMany.data() + 8, 500);  // 500 names do not fit the 8,192 bytes
    Bytes huge = good;
    // With this count, the number of offsets, count + 1, wraps to 0 in 32 bits, so a size check
    // made in 32 bits could let it through.
    StoreLittle<uint32_t>(huge.data() + 8, 0xFFFFFFFFu);
    // One byte less than the 8,192 of the header.
    const Bytes shortFile(8191, 0);
    struct Case {
        const char* name;
        Bytes bytes;
        bool diagnostic;
    };
    for (const Case& c : {Case{"no clips", fev::WriteBank({}), false}, Case{"decreasing offsets", decreasing, true},
                          Case{"table past the header", tooMany, true}, Case{"count overflows", huge, true},
                          Case{"shorter than the header", shortFile, false}}) {
        SCOPED_TRACE(c.name);
        DiagCapture diag;
        const auto& g = Load(c.bytes);
        EXPECT_EQ(g.count, 0);
        EXPECT_EQ(g.entries, nullptr);
        EXPECT_EQ(diag.lines().size() > 0, c.diagnostic);
        EXPECT_EQ(s->LoadSKA(FEAnimStreamer::kMale, 0), nullptr) << "an empty group never streams";
    }
}

// Cutting 32 bytes makes the last clip run past the end. Its entry stays with size 0, so the count
// is still 4 and the other clips keep their indices.
TEST_F(FEBankTest, AClipPastTheFilesEndIsDropped) {
    Bytes bank = fev::WriteBank(GolferBank());
    bank.resize(bank.size() - 32);
    DiagCapture diag;
    const auto& g = Load(bank);
    ASSERT_EQ(g.count, 4);
    EXPECT_EQ(g.entries[3].size, 0u);
    EXPECT_GT(diag.lines().size(), 0u);
    EXPECT_EQ(s->LoadSKA(FEAnimStreamer::kMale, 3), nullptr);
    EXPECT_NE(s->LoadSKA(FEAnimStreamer::kMale, 0), nullptr) << "the clips inside the file still stream";
}

// There are three buffers, so address, swing and idle fill them. Wave gets null, without pushing
// another clip out, until the swing's buffer is freed.
TEST_F(FEBankTest, ThreeClipsStayResidentAndAFourthWaitsForAFreeBuffer) {
    const auto& g = Load(fev::WriteBank(GolferBank()));
    ASSERT_EQ(g.count, 4);
    TSkeletonAnimation* clips[3];
    for (int i = 0; i < 3; ++i) {
        clips[i] = s->LoadSKA(FEAnimStreamer::kMale, i);
        ASSERT_NE(clips[i], nullptr) << i;
        EXPECT_EQ(std::strncmp(clips[i]->name, g.entries[i].name, 16), 0) << "the clip made is the one named";
    }
    EXPECT_EQ(s->LoadSKA(FEAnimStreamer::kMale, 3), nullptr);
    EXPECT_EQ(s->LoadSKA(FEAnimStreamer::kMale, 4), nullptr) << "outside the group";
    EXPECT_EQ(s->LoadSKA(FEAnimStreamer::kMale, -1), nullptr);
    s->FreeBuffer(s->FindBuffer("swing"));
    TSkeletonAnimation* wave = s->LoadSKA(FEAnimStreamer::kMale, 3);
    ASSERT_NE(wave, nullptr);
    EXPECT_EQ(s->FindBuffer("WAVE")->clip, wave) << "names match without regard to case";
}

// ---- the kill list -------------------------------------------------------------------------------------

class FEKillListTest : public FEBankTest {
protected:
    // The manager has a streamer of its own, separate from s, so the bank is loaded again into
    // that one.
    void SetUp() override {
        FEBankTest::SetUp();
        WriteBankFile("bank.gcb", fev::WriteBank(GolferBank()));
        m = new (QV::golf) FEAnimManager();
        ASSERT_NE(m, nullptr);
        m->streamer.LoadStreamableFilesHeader(FEAnimStreamer::kMale, "data/StmFiles/bank.gcb");
    }
    // The manager must be gone before the base teardown runs, because that is where the arena's
    // byte count is compared.
    void TearDown() override {
        m->streamer.FreeAllBuffers();
        m->streamer.FreeGroups();
        m->~FEAnimManager();
        gGolfAllocator.Free(m, 0);
        FEBankTest::TearDown();
    }
    FEAnimManager* m = nullptr;
};

// The list has three slots. "IDLE" is refused as a repeat of "idle" whatever its case, and the
// first "wave" is dropped because idle, swing and address have taken all three.
TEST_F(FEKillListTest, NamesGoInOnceAndOnlyWhileASlotIsFree) {
    m->AddToKillList(nullptr);
    m->AddToKillList("");
    EXPECT_EQ(m->killList[0][0], 0);
    m->AddToKillList("idle");
    m->AddToKillList("IDLE");
    m->AddToKillList("swing");
    m->AddToKillList("address");
    m->AddToKillList("wave");
    EXPECT_STREQ(m->killList[0], "idle");
    EXPECT_STREQ(m->killList[1], "swing");
    EXPECT_STREQ(m->killList[2], "address");
    // A slot whose name begins with "0" counts as empty.
    m->killList[1][0] = '0';
    m->AddToKillList("wave");
    EXPECT_STREQ(m->killList[1], "wave");
}

// Asking for the clip again cancels its removal: the same pointer comes back and the slot's first
// byte becomes 0, so a later pass has nothing to free.
TEST_F(FEKillListTest, AKilledClipAskedForAgainIsTakenOffTheList) {
    TSkeletonAnimation* idle = m->GrabAnimation("idle");
    ASSERT_NE(idle, nullptr);
    m->AddToKillList("idle");
    EXPECT_EQ(m->GrabAnimation("idle"), idle) << "the buffer that holds it gives its clip";
    EXPECT_EQ(m->killList[0][0], 0);
}

// Two names are listed, one held in a buffer and one only in the bank. The pass empties both
// slots, but only the first has a buffer to free.
TEST_F(FEKillListTest, ThePassFreesUnusedClipsAndNeverReadsANameBackFromDisc) {
    ASSERT_NE(m->GrabAnimation("idle"), nullptr);
    m->AddToKillList("idle");
    m->AddToKillList("swing");  // in the bank, but in no buffer
    m->Update();
    EXPECT_EQ(m->streamer.FindBuffer("idle"), nullptr) << "no golfer blends it: freed";
    EXPECT_EQ(m->streamer.FindBuffer("swing"), nullptr) << "not read in just to be freed";
    EXPECT_EQ(m->killList[0][0], 0);
    EXPECT_EQ(m->killList[1][0], 0);
}

}  // namespace
