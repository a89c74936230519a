// The loader over files on the test disc: lists and their callbacks, the block reader's reads, retries,
// resource reads, pause and stop.
#include <unistd.h>

#include <filesystem>
#include <fstream>

#include "core/LLQuibFileIO.h"
#include "core/filesys.h"
#include "core/syncfile.h"
#include "platform/dvd/DVD.h"
#include "tests/core/CoreSetup.h"
#include "tests/stream/StreamTestSupport.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/GcbWriter.h"

namespace stream_test {
namespace {

namespace fs = std::filesystem;

const fs::path& Root() {
    static fs::path root = [] {
        static const ScratchDir scratch("korvo_loader_");  // made empty, removed at exit
        fs::path r = scratch.path();
        return r;
    }();
    return root;
}

void WriteDisc(const std::string& name, const Bytes& bytes) {
    std::ofstream(Root() / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    ASSERT_TRUE(DVDHostSetRoot(Root().c_str()));
}

Bytes Write(const gcb::GcbWriter& w) {
    Bytes out;
    std::string error;
    EXPECT_TRUE(w.Write(&out, &error)) << error;
    return out;
}

gcb::ClientChunk Chunk(const char* id, uint32_t subId, Bytes data, gcb::Encoding e = gcb::Encoding::Plain,
                       std::string name = "") {
    gcb::ClientChunk c;
    c.id = FourCC(id[0], id[1], id[2], id[3]);
    c.subId = subId;
    c.data = std::move(data);
    c.encoding = e;
    c.names[0] = std::move(name);
    return c;
}

std::vector<std::string> gEvents;
void Start(int32_t a) { gEvents.push_back("start " + std::to_string(a)); }
void End(int32_t a) { gEvents.push_back("end " + std::to_string(a)); }

struct Loader : LoaderFixture {
    static void SetUpTestSuite() {
        CoreSetUpOnce();
        Root();
        static bool up = [] {
            File_InitOnce();
            // The first open starts the device that resolves plain names (and takes its worker stack),
            // so that the tests' memory checks see only what the loader takes.
            WriteDisc("warm.bin", Bytes(4, 0));
            File_Close(File_Open("warm.bin", 0));
            return true;
        }();
        (void)up;
    }
    void SetUp() override {
        LoaderFixture::SetUp();
        gEvents.clear();
        DVDHostReset();
    }
    void TearDown() override {
        DVDHostReset();
        LoaderFixture::TearDown();
    }
    // Runs Stream_Progress until the list is loaded (bounded, so a fault fails rather than hangs).
    int run() {
        int steps = 0;
        while (Stream_Progress()) {
            OSSleepMilliseconds(1);
            if (++steps > 20000) {
                ADD_FAILURE() << "the list never finished";
                break;
            }
        }
        return steps;
    }
    static StreamFileListS List(const std::vector<std::string>& names) {
        StreamFileListS l{};
        l.count = static_cast<int32_t>(names.size());
        for (size_t i = 0; i < names.size(); ++i) {
            std::snprintf(l.names[i], sizeof l.names[i], "%s", names[i].c_str());
            l.startCallbacks[i] = &Start;
            l.endCallbacks[i] = &End;
            l.startArguments[i] = l.endArguments[i] = static_cast<int32_t>(i);
        }
        return l;
    }
};

TEST_F(Loader, AWriterMadeFileLoadsEveryChunkWithItsNames) {
    gcb::GcbWriter w;
    std::vector<gcb::ClientChunk> chunks = {
        Chunk("txfh", 1, Pattern(70000, 1), gcb::Encoding::Plain, "plain"),
        Chunk("Cact", 2, Pattern(50000, 2), gcb::Encoding::Rdat, "coded"),
        Chunk("zfxf", 3, Pattern(90000, 3), gcb::Encoding::Zdat, "zipped"),
        Chunk("abcd", 4, {}, gcb::Encoding::Plain, ""),
    };
    for (const auto& c : chunks) w.AddChunk(c);
    w.AddStreamName("GlbData.stream", false);
    WriteDisc("one.gcb", Write(w));

    EXPECT_EQ(Stream_OpenStreamFile("one.gcb"), 0);
    run();
    ASSERT_EQ(got.size(), chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(got[i].id, chunks[i].id);
        EXPECT_EQ(got[i].subId, chunks[i].subId);
        EXPECT_EQ(got[i].data, chunks[i].data);
        EXPECT_EQ(got[i].names[0], chunks[i].names[0]);
    }
    EXPECT_STREQ(Stream_GetStreamName(), "GlbData");
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
    EXPECT_TRUE(diag.lines().empty()) << diag.lines()[0];
}

TEST_F(Loader, ThreeFilesCallStartAndEndInOrderAndAFileThatCannotOpenIsSkipped) {
    for (int i = 0; i < 3; ++i) {
        gcb::GcbWriter w;
        w.AddChunk(Chunk("abcd", static_cast<uint32_t>(i), Pattern(30000, i)));
        WriteDisc("f" + std::to_string(i) + ".gcb", Write(w));
    }
    StreamFileListS list = List({"f0.gcb", "f1.gcb", "f2.gcb"});
    ASSERT_EQ(Stream_OpenStreamFiles(&list), 0);
    run();
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start 0", "end 0", "start 1", "end 1", "start 2"}));
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
    EXPECT_EQ(gEvents.back(), "end 2");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(Stream_CloseStreamFile(0), -1);  // a second close changes nothing

    gEvents.clear();
    got.clear();
    list = List({"f0.gcb", "missing.gcb", "f2.gcb"});
    ASSERT_EQ(Stream_OpenStreamFiles(&list), 0);
    run();
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start 0", "end 0", "start 2", "end 2"}));
    ASSERT_EQ(got.size(), 2u);
    EXPECT_EQ(got[1].subId, 2u);
    EXPECT_TRUE(diag.contains("missing.gcb"));
}

TEST_F(Loader, OpenAndCloseRefusals) {
    gcb::GcbWriter w;
    w.AddChunk(Chunk("abcd", 1, Pattern(10)));
    WriteDisc("small.gcb", Write(w));
    StreamFileListS empty{};
    EXPECT_EQ(Stream_OpenStreamFiles(&empty), 0);
    EXPECT_EQ(Stream_GetStreamStatus(nullptr, nullptr, nullptr), false);
    EXPECT_EQ(Stream_OpenStreamFile("small.gcb"), 0);
    run();
    EXPECT_EQ(Stream_OpenStreamFile("small.gcb"), 1);
    run();
    EXPECT_EQ(Stream_OpenStreamFile("small.gcb"), kStreamOpenTwoListsOpen);
    EXPECT_EQ(Stream_CloseStreamFile(0), -1);  // below the current list
    EXPECT_EQ(Stream_CloseStreamFile(1), 1);
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
    EXPECT_EQ(Stream_CloseStreamFile(0), -1);
    EXPECT_EQ(got.size(), 2u);
}

TEST_F(Loader, AFailedCloseOfTheFileRefusesTheListCloseAndFreesTheSlot) {
    gcb::GcbWriter w;
    w.AddChunk(Chunk("abcd", 1, Pattern(10)));
    WriteDisc("small.gcb", Write(w));
    WriteDisc("other.bin", Bytes(64, 1));
    ASSERT_EQ(Stream_OpenStreamFile("small.gcb"), 0);
    run();
    const int32_t slot = gStrmCB[0].fileSlot.load();
    ASSERT_GE(slot, 0);
    FILESYSHANDLE* file = fileHandleTable[slot].file;

    // With the drive held, reads of another file take every file-system operation, so the close cannot
    // even be queued.
    FILESYSHANDLE* other = FILESYS_opensync("other.bin", 1, 0);
    ASSERT_NE(other, nullptr);
    DVDHostHoldDrive(true);
    alignas(32) static uint8_t sink[32];
    std::vector<int32_t> reads;
    for (int32_t op; (op = FILESYS_read(other, 0, sink, 32, 100, nullptr)) != 0;) reads.push_back(op);
    ASSERT_FALSE(reads.empty());

    EXPECT_EQ(Stream_CloseStreamFile(0), -1);
    EXPECT_EQ(fileHandleTable[slot].file, nullptr) << "the slot is freed all the same";
    EXPECT_EQ(gStrmCB[0].fileSlot.load(), -1);
    EXPECT_TRUE(diag.contains("could not be closed"));

    DVDHostHoldDrive(false);
    for (int32_t op : reads) {
        FILESYS_waitop(op);
        FILESYS_completeop64(op);
    }
    EXPECT_TRUE(FILESYS_closesync(other, 100));
    EXPECT_TRUE(FILESYS_closesync(file, 100));
    // Nothing else changed: the list is still open, and closing it again now succeeds.
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
    EXPECT_EQ(Stream_CloseStreamFile(0), -1);
    diag.clear();
}

TEST_F(Loader, AShortLastBlockCompletesTheFile) {
    Block b1, b2, b3;
    b1.shdr(FourCC("abcd"), 1, 1, 30000).sdat(Pattern(24000)).fill();
    b2.sdat(Pattern(6000)).fill();
    b3.pad(840).fill();  // 848 bytes: the file is 50,000 bytes long
    Bytes file = b1.full();
    Bytes second = b2.full();
    file.insert(file.end(), second.begin(), second.end());
    file.insert(file.end(), b3.b.begin(), b3.b.end());
    ASSERT_EQ(file.size(), 50000u);
    WriteDisc("short.gcb", file);
    ASSERT_EQ(Stream_OpenStreamFile("short.gcb"), 0);
    run();
    int32_t index = -1;
    uint32_t position = 0, size = 0;
    ASSERT_TRUE(Stream_GetStreamStatus(&index, &position, &size));
    EXPECT_EQ(index, 0);
    EXPECT_EQ(position, 50000u);
    EXPECT_EQ(size, 50000u);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].delivered, 30000u);
    Stream_CloseStreamFile(0);
    EXPECT_TRUE(diag.lines().empty());
}

TEST_F(Loader, ABlockLedByAStreamNameEndsTheFile) {
    gcb::GcbWriter w;
    w.AddChunk(Chunk("abcd", 1, Pattern(100)));
    w.AddStreamName("Other.stream", true);
    w.AddChunk(Chunk("abcd", 2, Pattern(100)));
    WriteDisc("swvr.gcb", Write(w));
    ASSERT_EQ(Stream_OpenStreamFile("swvr.gcb"), 0);
    run();
    Stream_CloseStreamFile(0);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].subId, 1u);
    EXPECT_STREQ(Stream_GetStreamName(), "");
}

TEST_F(Loader, FailedReadsAreRetriedInOrderThenTheFileIsSkipped) {
    gcb::GcbWriter w;
    for (uint32_t i = 0; i < 6; ++i) w.AddChunk(Chunk("abcd", i, Pattern(20000, i)));
    WriteDisc("retry.gcb", Write(w));

    DVDHostInjectReadErrors(1, 3);  // the second block fails three times, then reads
    ASSERT_EQ(Stream_OpenStreamFile("retry.gcb"), 0);
    run();
    Stream_CloseStreamFile(0);
    ASSERT_EQ(got.size(), 6u);
    for (uint32_t i = 0; i < 6; ++i) EXPECT_EQ(got[i].data, Pattern(20000, i));
    EXPECT_FALSE(diag.contains("data stream"));  // the device reports its own retries

    got.clear();
    DVDHostInjectReadErrors(1, 1000);  // the second block never reads
    ASSERT_EQ(Stream_OpenStreamFile("retry.gcb"), 0);
    run();
    Stream_CloseStreamFile(0);
    EXPECT_TRUE(diag.contains("failed 4 times"));
    EXPECT_LT(got.size(), 6u);
}

TEST_F(Loader, ResourceReadsTakeOnlyTheirBlocks) {
    Block b0, b1, b2;
    b0.shdr(FourCC("zero"), 0, 1, 1).sdat({0}).fill();
    b1.shdr(FourCC("one "), 1, 1, 1).sdat({1}).fill();
    b2.shdr(FourCC("two "), 2, 1, 1).sdat({2}).fill();
    Bytes file = b0.full();
    for (const Block* b : {&b1, &b2}) {
        Bytes f = b->full();
        file.insert(file.end(), f.begin(), f.end());
    }
    WriteDisc("res.gcb", file);
    ASSERT_EQ(Stream_OpenStreamFile("res.gcb"), 0);
    Stream_StopLoading();  // nothing read yet: the file counts as done
    EXPECT_FALSE(Stream_LoadResource(3 * kStreamBlockSize, 0));
    ASSERT_TRUE(Stream_LoadResource(kStreamBlockSize, kStreamBlockSize));
    run();
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].id, FourCC("one "));
    ASSERT_TRUE(Stream_LoadResource(kStreamBlockSize, 0));  // to the end of the file
    run();
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got[2].id, FourCC("two "));
    Stream_CloseStreamFile(0);
}

TEST_F(Loader, StopDuringTheFirstOfThreeFilesOpensNoOther) {
    for (int i = 0; i < 3; ++i) {
        gcb::GcbWriter w;
        for (uint32_t k = 0; k < 8; ++k) w.AddChunk(Chunk("abcd", k, Pattern(20000, k)));
        WriteDisc("s" + std::to_string(i) + ".gcb", Write(w));
    }
    StreamFileListS list = List({"s0.gcb", "s1.gcb", "s2.gcb"});
    // The drive is held so the stop lands while the first file is still being read, however fast the
    // reader would otherwise be.
    DVDHostHoldDrive(true);
    ASSERT_EQ(Stream_OpenStreamFiles(&list), 0);
    Stream_Progress();
    Stream_StopLoading();
    DVDHostHoldDrive(false);
    run();
    EXPECT_FALSE(Stream_Progress());
    EXPECT_EQ(gEvents, (std::vector<std::string>{"start 0"}));
    Stream_CloseStreamFile(0);
    EXPECT_LT(got.size(), 8u);
}

// A loading loop that calls Stream_Progress back to back, as a loading screen does: a step with nothing to
// parse waits for the reader rather than spinning, never longer than its bound (a held drive only delays
// the loop), and the file arrives whole and in order.
TEST_F(Loader, ATightLoopLoadsEverythingAndAHeldDriveOnlyDelaysIt) {
    gcb::GcbWriter w;
    std::vector<gcb::ClientChunk> chunks;
    for (uint32_t k = 0; k < 12; ++k) chunks.push_back(Chunk("abcd", k, Pattern(60000, k)));
    for (const auto& c : chunks) w.AddChunk(c);
    WriteDisc("tight.gcb", Write(w));
    DVDHostHoldDrive(true);
    ASSERT_EQ(Stream_OpenStreamFile("tight.gcb"), 0);
    for (int i = 0; i < 5; ++i) EXPECT_TRUE(Stream_Progress()) << "the held read is still to come";
    EXPECT_TRUE(got.empty());
    DVDHostHoldDrive(false);
    int steps = 0;
    while (Stream_Progress() && ++steps < 100000) {
    }
    EXPECT_LT(steps, 100000) << "the list never finished";
    ASSERT_EQ(got.size(), chunks.size());
    for (size_t i = 0; i < chunks.size(); ++i) {
        EXPECT_EQ(got[i].subId, chunks[i].subId);
        EXPECT_EQ(got[i].data, chunks[i].data) << i;
    }
    EXPECT_EQ(Stream_CloseStreamFile(0), 0);
}

TEST_F(Loader, PauseHoldsParsingUntilResumed) {
    gcb::GcbWriter w;
    for (uint32_t k = 0; k < 4; ++k) w.AddChunk(Chunk("abcd", k, Pattern(20000, k)));
    WriteDisc("pause.gcb", Write(w));
    ASSERT_EQ(Stream_OpenStreamFile("pause.gcb"), 0);
    ASSERT_TRUE(Stream_PauseLoading());
    for (int i = 0; i < 50; ++i) {
        Stream_Progress();
        OSSleepMilliseconds(1);
    }
    EXPECT_TRUE(got.empty());
    ASSERT_TRUE(Stream_ResumeLoading());
    run();
    EXPECT_EQ(got.size(), 4u);
    Stream_CloseStreamFile(0);
}

}  // namespace
}  // namespace stream_test
