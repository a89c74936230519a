// The host storage library and the save layer's blocking calls over it.
#include <atomic>
#include <cstring>

#include "tests/savegame/SaveFixture.h"
#include "tests/support/DiagCapture.h"

namespace {

using NandTest = StorageTest;

// The write goes through an open handle and NANDClose does the commit, so the crash shows up as
// the result of the close, and the content can be read back only after NANDInit has restarted the
// storage.
TEST_F(NandTest, CommitIsAtomicAtEveryStep) {
    // Old content "A...", new content "B..."; a crash after each step of the commit leaves one of them.
    for (uint32_t step = 1; step <= 4; ++step) {
        SCOPED_TRACE(step);
        Put("File", std::vector<uint8_t>(1000, 'A'));
        NANDHostReset();
        NANDFileInfo f{};
        ASSERT_EQ(NANDOpen("File", &f, NAND_ACCESS_RW), NAND_RESULT_OK);
        // Longer than the old content and made of another letter, so a partial or mixed file would
        // equal neither vector and fail the comparison below.
        std::vector<uint8_t> b(3000, 'B');
        ASSERT_EQ(NANDWrite(&f, b.data(), 3000), 3000);
        NANDHostCrashAfterSteps(step);
        EXPECT_EQ(NANDClose(&f), NAND_RESULT_FATAL_ERROR);
        EXPECT_EQ(NANDCreate("Other", 0x30, 0), NAND_RESULT_FATAL_ERROR);  // stopped until a restart
        ASSERT_EQ(NANDInit(), NAND_RESULT_OK);
        const auto now = Get("File");
        EXPECT_TRUE(now == std::vector<uint8_t>(1000, 'A') || now == b);
        // The line before accepts either content; this one says which. Steps 1 and 2 stop before
        // the rename and must leave the 1000 old bytes, steps 3 and 4 must leave the 3000 new
        // ones.
        EXPECT_EQ(now == b, step >= 3);  // the rename is the third step
        uint32_t n = 0;
        ASSERT_EQ(NANDReadDir(".", nullptr, &n), NAND_RESULT_OK);
        EXPECT_EQ(n, 1u);  // the temporary file is gone
        EXPECT_FALSE(Has(".tmp-File"));
    }
}

TEST_F(NandTest, NamesQuotaAndFolders) {
    // A name holds at most 12 characters: this one has 13 and is refused, while TwelveChars1 has
    // 12 and is created. Path parts and a leading dot are refused too.
    EXPECT_EQ(NANDCreate("ThirteenChars", 0x30, 0), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDCreate("../x", 0x30, 0), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDCreate(".hidden", 0x30, 0), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDCreate("TwelveChars1", 0x30, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("TwelveChars1", 0x30, 0), NAND_RESULT_EXISTS);
    EXPECT_EQ(NANDDelete("Missing"), NAND_RESULT_NOEXISTS);

    // Two blocks and two files. TwelveChars1 already counts as a file, so Second takes the last
    // place and Third fails although neither file holds any data yet.
    NANDHostSetQuota(2, 2);
    EXPECT_EQ(NANDCreate("Second", 0x30, 0), NAND_RESULT_OK);
    EXPECT_EQ(NANDCreate("Third", 0x30, 0), NAND_RESULT_ALLOC_FAILED);
    NANDFileInfo f{};
    ASSERT_EQ(NANDOpen("Second", &f, NAND_ACCESS_RW), NAND_RESULT_OK);
    std::vector<uint8_t> big(3 * NAND_BLOCK_SIZE);
    // Three blocks do not fit in two, and the refused write must use up nothing: the two-block
    // write after it on the same handle succeeds in full.
    EXPECT_EQ(NANDWrite(&f, big.data(), static_cast<uint32_t>(big.size())), NAND_RESULT_MAXBLOCKS);
    EXPECT_EQ(NANDWrite(&f, big.data(), 2 * NAND_BLOCK_SIZE), static_cast<int32_t>(2 * NAND_BLOCK_SIZE));
    EXPECT_EQ(NANDClose(&f), NAND_RESULT_OK);
    // The outputs start at 1 so that the zeros expected below must have been written by the call.
    uint32_t bytes = 1, inodes = 1, answer = 0;
    EXPECT_EQ(NANDFreeBlocks(&bytes, &inodes), NAND_RESULT_OK);
    EXPECT_EQ(bytes, 0u);
    EXPECT_EQ(inodes, 0u);
    EXPECT_EQ(NANDCheck(1, 1, &answer), NAND_RESULT_OK);
    EXPECT_EQ(answer, NAND_CHECK_HOME_NOSPACE | NAND_CHECK_HOME_NOINODE);

    // "../.." lists the titles' folder and nothing else outside the storage folder.
    uint32_t n = 0;
    EXPECT_EQ(NANDReadDir("../..", nullptr, &n), NAND_RESULT_NOEXISTS);
    mkdir(Path(".titles").c_str(), 0755);
    mkdir(Path(".titles/00010000").c_str(), 0755);
    EXPECT_EQ(NANDReadDir("../..", nullptr, &n), NAND_RESULT_OK);
    EXPECT_EQ(n, 1u);
    EXPECT_EQ(NANDReadDir("../../..", nullptr, &n), NAND_RESULT_INVALID);
    EXPECT_EQ(NANDReadDir("/etc", nullptr, &n), NAND_RESULT_INVALID);
}

// Atomic because the storage thread writes them while the test thread waits and reads.
std::atomic<int32_t> gAsyncResult;
std::atomic<bool> gAsyncOtherThread;
const std::thread::id kMain = std::this_thread::get_id();

TEST_F(NandTest, AsyncCallbacksComeFromTheStorageThread) {
    Put("File", 10);
    NANDCommandBlock block{};
    NANDFileInfo f{};
    // 99 means no answer yet. It must be set before the open, as the callback may run before that
    // call has even returned.
    gAsyncResult = 99;
    ASSERT_EQ(NANDOpenAsync("File", &f, NAND_ACCESS_READ,
                            [](int32_t r, NANDCommandBlock*) {
                                // The thread flag is stored before the result, because the result
                                // ends the waiting loop; in the other order the test could read
                                // the flag too early.
                                gAsyncOtherThread = std::this_thread::get_id() != kMain;
                                gAsyncResult = r;
                            },
                            &block),
              NAND_RESULT_OK);
    while (gAsyncResult == 99) std::this_thread::yield();
    EXPECT_EQ(gAsyncResult, NAND_RESULT_OK);
    EXPECT_TRUE(gAsyncOtherThread);
    NANDClose(&f);
    NANDHostRefuseCalls(NANDHostOp::Open, 1);
    EXPECT_EQ(NANDOpenAsync("File", &f, NAND_ACCESS_READ, nullptr, &block), NAND_RESULT_BUSY);
}

using LayerTest = StorageTest;

// Injected platform results and the code each operation of the layer answers.
struct FaultCase {
    const char* what;
    NANDHostOp op;
    // Either an error code or, for reads and writes, a byte count: 10 and 0 are transfers shorter
    // than the 64 bytes asked for.
    int32_t result;
    int (*run)(StorageTest*);
    int32_t code;
};

uint8_t gBuffer[64];
int ReadFile(StorageTest*) { return MC_LoadFile(0, 0, "File", gBuffer, 64, 0); }
// Answers the open's code if that fails and the close's otherwise, so one operation serves faults
// injected into either call.
int OpenFile(StorageTest*) {
    const int r = MC_OpenFile_NoProbe(0, 0, "File", nullptr);
    return r == 0 ? MC_CloseFile_NoProbe(0, 0, nullptr) : r;
}
int CreateFile(StorageTest*) { return MC_CreateFile_NoProbe(0, 0, "New", 0, nullptr); }
int WriteFile(StorageTest*) { return MC_SaveFile(0, 0, "File", gBuffer, 64, nullptr, 0, 0); }
int DeleteFile(StorageTest*) { return MC_DeleteFile(0, 0, "File"); }
int RenameFile(StorageTest*) { return MC_RenameFile_NoProbe(0, 0, "File", "Moved"); }
int ProbeDevice(StorageTest*) { return MC_ProbeCard(0, 0); }

// One platform result maps to different codes depending on the operation: NAND_RESULT_ACCESS
// becomes MC_RESULT_READ_FAILED for a read but MC_RESULT_ACCESS_DENIED for an open or a delete,
// and NAND_RESULT_CORRUPT means damaged on a read but not answering on a close.
TEST_F(LayerTest, InjectedFaultsGiveTheirCodes) {
    const FaultCase cases[] = {
        {"damaged read", NANDHostOp::Read, NAND_RESULT_CORRUPT, ReadFile, MC_RESULT_DAMAGED},
        {"read refused", NANDHostOp::Read, NAND_RESULT_ACCESS, ReadFile, MC_RESULT_READ_FAILED},
        {"read, odd result", NANDHostOp::Read, NAND_RESULT_EXISTS, ReadFile, MC_RESULT_OTHER},
        {"short read", NANDHostOp::Read, 10, ReadFile, MC_RESULT_DAMAGED},
        {"empty read", NANDHostOp::Read, 0, ReadFile, MC_RESULT_DAMAGED},
        {"file gone missing", NANDHostOp::Open, NAND_RESULT_NOEXISTS, OpenFile, MC_RESULT_NO_FILE},
        {"open denied", NANDHostOp::Open, NAND_RESULT_ACCESS, OpenFile, MC_RESULT_ACCESS_DENIED},
        {"no room at create", NANDHostOp::Create, NAND_RESULT_ALLOC_FAILED, CreateFile, MC_RESULT_NO_ROOM},
        {"create, exists", NANDHostOp::Create, NAND_RESULT_EXISTS, CreateFile, MC_RESULT_EXISTS},
        {"create, fatal", NANDHostOp::Create, NAND_RESULT_FATAL_ERROR, CreateFile, MC_RESULT_OTHER},
        {"write fails", NANDHostOp::Write, NAND_RESULT_MAXBLOCKS, WriteFile, MC_RESULT_NOT_ACCEPTED},
        {"write stores nothing", NANDHostOp::Write, 0, WriteFile, MC_RESULT_NOT_ACCEPTED},
        {"short write", NANDHostOp::Write, 10, WriteFile, MC_RESULT_NOT_ACCEPTED},
        {"close, damaged", NANDHostOp::Close, NAND_RESULT_CORRUPT, OpenFile, MC_RESULT_NOT_ANSWERING},
        {"delete denied", NANDHostOp::Delete, NAND_RESULT_ACCESS, DeleteFile, MC_RESULT_ACCESS_DENIED},
        {"delete, fatal", NANDHostOp::Delete, NAND_RESULT_FATAL_ERROR, DeleteFile, MC_RESULT_NOT_ACCEPTED},
        {"rename, busy", NANDHostOp::Move, NAND_RESULT_BUSY, RenameFile, MC_RESULT_DEVICE_FAILED},
        {"rename, exists", NANDHostOp::Move, NAND_RESULT_EXISTS, RenameFile, MC_RESULT_EXISTS},
        {"probe fails", NANDHostOp::FreeBlocks, NAND_RESULT_FATAL_ERROR, ProbeDevice, MC_RESULT_QUERY_FAILED},
    };
    for (const FaultCase& c : cases) {
        SCOPED_TRACE(c.what);
        Put("File", 64);
        Mount();
        // Injected after Put and Mount so that the fault is still waiting when the operation under
        // test runs.
        NANDHostInjectFault(c.op, 0, c.result);
        EXPECT_EQ(c.run(this), c.code);
        NANDHostReset();
        MC_UnmountCard(0, 0);
        // A fault can change the card state (a damaged close marks the device absent), so the next
        // case begins with a blank one.
        card = MC_CardState{};
    }
}

TEST_F(LayerTest, DeviceStatesAndEdges) {
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_NO_DEVICE);
    Mount();
    EXPECT_EQ(MC_MountCard(0, 0), MC_RESULT_ALREADY_MOUNTED);
    EXPECT_EQ(card.freeBlocks, 2048);
    EXPECT_EQ(MC_ProbeCard(1, 0), MC_RESULT_NOT_ANSWERING);
    EXPECT_EQ(MC_LoadFile(1, 0, "File", gBuffer, 64, 0), MC_RESULT_NOT_ANSWERING);
    EXPECT_EQ(MC_ReadyTest(0, 0), MC_RESULT_OK);  // device 1's answer leaves device 0 alone

    EXPECT_EQ(MC_DeleteFile(0, 0, "Missing"), MC_RESULT_NO_FILE);
    EXPECT_EQ(MC_DeleteFile(0, 0, nullptr), MC_RESULT_OK);
    Put("Empty", 0);
    EXPECT_EQ(MC_LoadFile(0, 0, "Empty", gBuffer, 64, 0), MC_RESULT_DAMAGED);
    Put("File", 64);
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_OK);
    // Marks device 0 as failed: the load and the delete are then refused with the same code
    // although File exists, until the flag is cleared by hand.
    MC_ActOnErrorCode(0, 0, MC_RESULT_DEVICE_FAILED);
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_DEVICE_FAILED);
    EXPECT_EQ(MC_DeleteFile(0, 0, "File"), MC_RESULT_DEVICE_FAILED);
    sCardIsDead[0] = 0;

    // A close that fails with -4 marks the device absent.
    NANDHostInjectFault(NANDHostOp::Close, 0, NAND_RESULT_CORRUPT);
    EXPECT_EQ(OpenFile(this), MC_RESULT_NOT_ANSWERING);
    EXPECT_EQ(MC_ReadyTest(0, 0), MC_RESULT_NO_DEVICE);

    // Requests the storage does not accept: a read closes its file again and answers -33; an open -3.
    MC_UnmountCard(0, 0);
    // The failed close left the device absent; without a new mount the calls below would answer
    // for that instead of for the refusal.
    Mount();
    NANDHostRefuseCalls(NANDHostOp::Read, 1);
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_NOT_ACCEPTED);
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_OK);
    NANDHostRefuseCalls(NANDHostOp::Open, 1);
    EXPECT_EQ(MC_LoadFile(0, 0, "File", gBuffer, 64, 0), MC_RESULT_NOT_ANSWERING);

    MC_UnmountCard(0, 0);
    EXPECT_EQ(MC_ReadyTest(0, 0), MC_RESULT_NOT_MOUNTED);
}

// The shortage shows in spaceCheck, and both free counts read 0 instead of what the quota of 100
// blocks and 64 files would leave.
TEST_F(LayerTest, MountWhenTheSetDoesNotFit) {
    NANDHostSetQuota(100, 64);  // the set needs 116 blocks
    Mount();
    EXPECT_NE(card.spaceCheck, 0u);
    EXPECT_EQ(card.freeBlocks, 0);
    EXPECT_EQ(card.freeFiles, 0);
}

}  // namespace
