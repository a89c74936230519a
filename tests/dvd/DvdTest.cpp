/*
 * Runs the DVD layer against a real folder on the host, checking path lookup, opening, reading,
 * drive states, timing and disc change. Each test gets a fresh tree of small patterned files,
 * which becomes the disc root before the drive is reset. Asynchronous reads finish in OnRead,
 * which stores the result and posts the file record to a queue; WaitRead blocks on that queue, so
 * a test sees completions in the order the drive made them. Where the order or the moment matters,
 * a test holds the drive and steps it by hand. File contents are checked by recomputing the
 * pattern they were written with.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/dvd/DVD.h"
#include "platform/host/Clock.h"
#include "platform/os/OS.h"
#include "platform/vi/VIHost.h"
#include "tests/support/DiagCapture.h"

namespace fs = std::filesystem;

namespace {

// Byte i of every test file: a pattern that differs between neighbouring bytes and files.
uint8_t Pattern(uint32_t i, uint8_t seed) {
    // The product is cut to 8 bits. As 7 is odd, any 256 neighbouring bytes all differ and then
    // the run repeats. For example byte 964 with seed 1 is 6749, which leaves 93.
    return uint8_t(i * 7 + seed);
}

// Creates missing parent folders and replaces an existing file. The stream is a temporary, closed
// at the end of its statement, so the bytes are written out before a following DVDHostSetRoot
// looks at the folder.
void WriteFile(const fs::path& p, uint32_t size, uint8_t seed) {
    fs::create_directories(p.parent_path());
    std::vector<char> bytes(size);
    for (uint32_t i = 0; i < size; ++i) bytes[i] = char(Pattern(i, seed));
    std::ofstream(p, std::ios::binary).write(bytes.data(), std::streamsize(bytes.size()));
}

// A destination the drive may write to: 32-byte aligned, with guard bytes around it.
struct Buffer {
    // Skipping 32 bytes and then rounding up to a multiple of 32 puts data 32 to 63 bytes into
    // raw. Of the 96 extra bytes that leaves at least 33 behind the buffer, so both sides have
    // guards wherever the vector was allocated.
    explicit Buffer(size_t n) : size(n), raw(n + 96, 0xEE) {
        uintptr_t a = reinterpret_cast<uintptr_t>(raw.data()) + 32;
        data = reinterpret_cast<uint8_t*>((a + 31) & ~uintptr_t(31));
    }
    // Checks the two stretches of raw outside the buffer, before data and from data + size on.
    // Bytes inside the buffer are not looked at, so a test must check those itself.
    bool GuardsIntact() const {
        for (const uint8_t* p = raw.data(); p < data; ++p)
            if (*p != 0xEE) return false;
        for (const uint8_t* p = data + size; p < raw.data() + raw.size(); ++p)
            if (*p != 0xEE) return false;
        return true;
    }
    size_t size;
    std::vector<uint8_t> raw;
    // Points into raw's own storage, so it is valid only while that vector lives and is not
    // resized.
    uint8_t* data;
};

// Completions of asynchronous reads arrive here, in order.
OSMessage gMessages[16];
OSMessageQueue gQueue;
// Slot k of gResults and gFiles belongs to completion k since SetUp, counting from 0. These arrays
// and the queue hold 16 entries, which is the most OnRead completions one test may have.
int32_t gResults[16];
DVDFileInfo* gFiles[16];
int gCompleted = 0;
// Once one callback runs with interrupts enabled this stays false until the next SetUp, so
// checking it at the end of a test covers each OnRead call before it.
bool gCallbacksWithInterruptsOff = true;

// The slot is filled and the count raised before the message goes out, so a test woken by WaitRead
// finds its result in place. The send does not block, because the callback is expected to run with
// interrupts off and must not wait.
void OnRead(int32_t result, DVDFileInfo* fi) {
    gCallbacksWithInterruptsOff = gCallbacksWithInterruptsOff && OSInterruptsDisabled();
    gResults[gCompleted] = result;
    gFiles[gCompleted] = fi;
    ++gCompleted;
    OSSendMessage(&gQueue, fi, OS_MESSAGE_NOBLOCK);
}

// Takes one message per call, so a test has to call it once for each completion it wants to wait
// for. More calls than reads would block.
DVDFileInfo* WaitRead() {
    OSMessage m = nullptr;
    OSReceiveMessage(&gQueue, &m, OS_MESSAGE_BLOCK);
    return static_cast<DVDFileInfo*>(m);
}

// Gives each test its own tree, an empty queue and a reset drive. Tests may add files, but must
// set the root again to have them listed.
class Dvd : public ::testing::Test {
protected:
    static void SetUpTestSuite() { OSInit(); }

    void SetUp() override {
        // The process id keeps test processes running side by side out of each other's folder.
        // Whatever an earlier process with the same id left there is removed first.
        root_ = fs::temp_directory_path() / ("korvo-dvd-" + std::to_string(getpid()));
        fs::remove_all(root_);
        // Neither 1000 nor 100 is a multiple of 32, so a read of the whole file has to run past
        // its end: 1000 rounds up to 1024 and 100 to 128.
        WriteFile(root_ / "Data/StmFiles/LoadOnce.gcb", 1000, 1);
        WriteFile(root_ / "data2/x.bin", 100, 2);
        WriteFile(root_ / "Readme.TXT", 64, 3);
        fs::create_directories(root_ / "Empty");
        // Comes after the files are written, since entries are numbered from what the folder holds
        // when the root is set.
        ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));
        DVDHostReset();
        // Also throws away messages from an earlier test that stepped the drive without calling
        // WaitRead.
        OSInitMessageQueue(&gQueue, gMessages, 16);
        gCompleted = 0;
        gCallbacksWithInterruptsOff = true;
    }
    void TearDown() override {
        // Drops reads still queued before the files they refer to are removed.
        DVDHostReset();
        fs::remove_all(root_);
    }

    fs::path root_;
};

TEST_F(Dvd, PathsMatchWithoutCaseAndWithEitherSeparator) {
    DiagCapture diag;
    int32_t n = DVDConvertPathToEntrynum("Data/StmFiles/LoadOnce.gcb");
    // Entry 0 is the root itself, so a file that was found must have a number above it.
    ASSERT_GT(n, 0);
    // Covers lower case, a leading slash with upper case, backslashes, a doubled slash with a dot
    // step, and a way through Empty and back. All five must give the same entry, without a
    // message.
    for (const char* p :
         {"data/stmfiles/loadonce.gcb", "/DATA/STMFILES/LOADONCE.GCB", "\\Data\\StmFiles\\LoadOnce.gcb",
          "data//StmFiles/./LoadOnce.gcb", "data/Empty/../StmFiles/LoadOnce.gcb"})
        EXPECT_EQ(DVDConvertPathToEntrynum(p), n) << p;
    EXPECT_TRUE(diag.lines().empty());

    EXPECT_EQ(DVDConvertPathToEntrynum(""), 0);
    EXPECT_EQ(DVDConvertPathToEntrynum("/"), 0);
    // Three kinds of miss: a name cut short, a file that does not exist, and a file used as if it
    // were a folder. The message must quote the path as the caller spelled it.
    for (const char* p : {"data/stmfiles/loadonce.gc", "data/nothing.bin", "Readme.TXT/x"}) {
        diag.clear();
        EXPECT_EQ(DVDConvertPathToEntrynum(p), -1) << p;
        EXPECT_TRUE(diag.contains(p)) << p;
    }
    EXPECT_EQ(DVDConvertPathToEntrynum(nullptr), -1);
}

TEST_F(Dvd, EntryNumbersFollowThePathsAndStayStable) {
    // Root, then each folder followed by its contents, names compared without case.
    const char* order[] = {"Data",  "Data/StmFiles", "Data/StmFiles/LoadOnce.gcb", "data2", "data2/x.bin",
                           "Empty", "Readme.TXT"};
    // The root takes number 0, so the list starts at 1. Without case \"data\" is a prefix of
    // \"data2\", so Data and all it contains come before data2.
    for (int32_t i = 0; i < 7; ++i) EXPECT_EQ(DVDConvertPathToEntrynum(order[i]), i + 1) << order[i];
    EXPECT_EQ(DVDHostEntryCount(), 8);

    // Scanning the same folder again, now named with a trailing slash, must give the same numbers.
    ASSERT_TRUE(DVDHostSetRoot((root_.string() + "/").c_str()));
    EXPECT_EQ(DVDConvertPathToEntrynum("readme.txt"), 7);
}

// Needs a host file system that tells names apart by case, since both files have to exist side by
// side.
TEST_F(Dvd, NamesDifferingOnlyInCaseKeepTheFirst) {
    WriteFile(root_ / "dup.bin", 32, 4);
    WriteFile(root_ / "DUP.bin", 64, 5);
    DiagCapture diag;
    // The root set in SetUp was scanned before these two files existed. The clash is reported
    // during this new scan, so the capture must already be open.
    ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));
    EXPECT_TRUE(diag.contains("dup.bin"));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("Dup.Bin", &fi));
    EXPECT_EQ(fi.length, 64u);  // "DUP.bin" comes first in byte order
}

TEST_F(Dvd, RootMustBeAReadableFolder) {
    DiagCapture diag;
    std::string missing = (root_ / "no-such-folder").string();
    EXPECT_FALSE(DVDHostSetRoot(missing.c_str()));
    EXPECT_TRUE(diag.contains(missing));
    diag.clear();
    // This path exists but is a file, so it gets a different message from the missing folder
    // above.
    std::string file = (root_ / "Readme.TXT").string();
    EXPECT_FALSE(DVDHostSetRoot(file.c_str()));
    EXPECT_TRUE(diag.contains("not a folder"));
    EXPECT_FALSE(DVDHostSetRoot(""));
    // A refused root leaves the current one in place.
    EXPECT_EQ(std::string(DVDHostGetRoot()), fs::canonical(root_).string());
    EXPECT_GT(DVDConvertPathToEntrynum("readme.txt"), 0);
}

TEST_F(Dvd, OpenFastOpenAndClose) {
    DVDFileInfo fi;
    {
        DiagCapture diag;
        EXPECT_FALSE(DVDOpen("data2/y.bin", &fi));
        EXPECT_TRUE(diag.contains("data2/y.bin"));
    }
    ASSERT_TRUE(DVDOpen("/data2/X.BIN", &fi));
    EXPECT_EQ(fi.length, 100u);
    // A record that was opened but not yet read from already counts as finished, not as waiting.
    EXPECT_EQ(DVDGetFileInfoStatus(&fi), DVD_STATE_END);

    DVDFileInfo fast;
    ASSERT_TRUE(DVDFastOpen(DVDConvertPathToEntrynum("data2/x.bin"), &fast));
    EXPECT_EQ(fast.length, 100u);
    // Opening by path and opening by entry number must lead to the same place on the disc.
    EXPECT_EQ(fast.startAddr, fi.startAddr);

    DiagCapture diag;
    DVDFileInfo bad;
    EXPECT_FALSE(DVDFastOpen(DVDConvertPathToEntrynum("Empty"), &bad));  // a folder
    EXPECT_FALSE(DVDFastOpen(-1, &bad));
    EXPECT_FALSE(DVDFastOpen(1000, &bad));
    EXPECT_FALSE(DVDFastOpen(0, nullptr));
    // One message for each refused DVDFastOpen. Looking up \"Empty\" succeeds, as folders have
    // entries too, and so adds none.
    EXPECT_EQ(diag.lines().size(), 4u);

    EXPECT_TRUE(DVDClose(&fi));
    Buffer buf(128);
    diag.clear();
    // Address, length, offset and priority all follow the transfer rules, so the closed record is
    // the only reason left to refuse.
    EXPECT_EQ(DVDReadPrio(&fi, buf.data, 128, 0, 2), DVD_RESULT_FATAL_ERROR);  // closed
    EXPECT_TRUE(diag.contains("not open"));
}

TEST_F(Dvd, SyncReadDeliversTheFileAndZerosPastItsEnd) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data/stmfiles/loadonce.gcb", &fi));
    Buffer buf(1024);
    // The result is the length asked for, not the 1000 bytes the file has. The last 24 bytes are
    // filled with zeros.
    EXPECT_EQ(DVDRead(&fi, buf.data, 1024, 0), 1024);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(buf.data[i], Pattern(i, 1)) << i;
    for (uint32_t i = 1000; i < 1024; ++i) ASSERT_EQ(buf.data[i], 0) << i;
    EXPECT_TRUE(buf.GuardsIntact());

    // An offset that is a multiple of 4 but not of 32, running over the end.
    memset(buf.data, 0xAA, 1024);
    // 964 is 4 times 241 but not a multiple of 32. Only 36 bytes of the file remain there, so the
    // other 28 of the 64 must be zeros.
    EXPECT_EQ(DVDReadPrio(&fi, buf.data, 64, 964, DVD_PRIO_HIGH), 64);
    for (uint32_t i = 0; i < 36; ++i) ASSERT_EQ(buf.data[i], Pattern(964 + i, 1)) << i;
    for (uint32_t i = 36; i < 64; ++i) ASSERT_EQ(buf.data[i], 0) << i;
    // The guards lie outside the 1024 bytes, so only this byte shows that the short read stopped
    // at its length.
    EXPECT_EQ(buf.data[64], 0xAA);

    // Wholly beyond the end: all zeros, not an error.
    memset(buf.data, 0xAA, 1024);
    EXPECT_EQ(DVDRead(&fi, buf.data, 96, 4096), 96);
    for (uint32_t i = 0; i < 96; ++i) ASSERT_EQ(buf.data[i], 0) << i;
    // A length of zero is accepted and moves nothing; it is not a rule violation.
    EXPECT_EQ(DVDRead(&fi, buf.data, 0, 0), 0);
    EXPECT_TRUE(buf.GuardsIntact());
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

TEST_F(Dvd, TransferRuleViolationsFailWithoutTouchingMemory) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data/stmfiles/loadonce.gcb", &fi));
    Buffer buf(256);
    // Each case breaks one rule and keeps the others. The negative length is still a multiple of
    // 32 and the negative offset a multiple of 4, so only the sign can be the cause.
    struct Case {
        const char* what;
        // Added to a 32-byte aligned address, so 4 and 16 are themselves the misalignment.
        size_t addrOffset;
        int32_t length, offset, prio;
    } cases[] = {
        {"address off by 4", 4, 64, 0, 2}, {"address off by 16", 16, 64, 0, 2}, {"length 33", 0, 33, 0, 2},
        {"length 16", 0, 16, 0, 2},        {"negative length", 0, -32, 0, 2},   {"offset 2", 0, 64, 2, 2},
        {"negative offset", 0, 64, -4, 2}, {"priority 4", 0, 64, 0, 4},
    };
    DVDHostRecordTransfers(true);
    for (const Case& c : cases) {
        DiagCapture diag;
        memset(buf.data, 0xEE, buf.size);
        EXPECT_EQ(DVDReadPrio(&fi, buf.data + c.addrOffset, c.length, c.offset, c.prio),
                  DVD_RESULT_FATAL_ERROR)
            << c.what;
        EXPECT_TRUE(diag.contains("refused read")) << c.what;
        EXPECT_EQ(DVDGetFileInfoStatus(&fi), DVD_STATE_FATAL_ERROR) << c.what;
        for (size_t i = 0; i < buf.size; ++i) ASSERT_EQ(buf.data[i], 0xEE) << c.what;
    }
    EXPECT_TRUE(buf.GuardsIntact());
    auto t = DVDHostTakeTransfers();
    // Refused reads are recorded as well, one entry for each case.
    ASSERT_EQ(t.size(), std::size(cases));
    for (const auto& x : t) EXPECT_EQ(x.result, DVD_RESULT_FATAL_ERROR);

    // An asynchronous read that breaks a rule still completes, with the failure.
    DiagCapture diag;
    // The call itself reports success although the address is 8 bytes off; the failure arrives
    // only through the callback.
    ASSERT_TRUE(DVDReadAsyncPrio(&fi, buf.data + 8, 64, 0, OnRead, 2));
    EXPECT_EQ(WaitRead(), &fi);
    EXPECT_EQ(gResults[0], DVD_RESULT_FATAL_ERROR);
}

TEST_F(Dvd, HeldDriveServesBestPriorityFirstAndRecordsTransfers) {
    DVDFileInfo f[4];
    // Four records of the same file, because one record can carry only one read at a time.
    for (auto& fi : f) ASSERT_TRUE(DVDOpen("data/stmfiles/loadonce.gcb", &fi));
    Buffer buf(4 * 256);
    const int32_t prio[4] = {3, 2, 0, 2};

    DVDHostRecordTransfers(true);
    DVDHostHoldDrive(true);
    // Read i starts at file offset i * 32 and has its own 256 bytes of the buffer, so read 3
    // brings file bytes 96 to 351. The differing offsets would reveal data delivered to the wrong
    // block.
    for (int i = 0; i < 4; ++i)
        ASSERT_TRUE(DVDReadAsyncPrio(&f[i], buf.data + i * 256, 256, i * 32, OnRead, prio[i]));
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    EXPECT_EQ(DVDHostPendingCount(), 4);
    EXPECT_EQ(DVDGetFileInfoStatus(&f[0]), DVD_STATE_WAITING);

    // The file record of a queued read can neither be closed nor read again.
    DiagCapture diag;
    EXPECT_FALSE(DVDClose(&f[0]));
    EXPECT_FALSE(DVDReadAsyncPrio(&f[0], buf.data, 32, 0, OnRead, 2));
    EXPECT_EQ(diag.lines().size(), 2u);

    // Priority 0, then the two of priority 2 in the order they came, then priority 3.
    const int expected[4] = {2, 1, 3, 0};
    for (int k = 0; k < 4; ++k) {
        // One step serves one read and runs its callback before returning, so the count can be
        // checked without waiting.
        ASSERT_TRUE(DVDHostStepDrive());
        ASSERT_EQ(gCompleted, k + 1);
        EXPECT_EQ(gFiles[k], &f[expected[k]]) << k;
        EXPECT_EQ(gResults[k], 256);
        EXPECT_EQ(DVDGetFileInfoStatus(&f[expected[k]]), DVD_STATE_END);
    }
    EXPECT_FALSE(DVDHostStepDrive());
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    for (int i = 0; i < 4; ++i)
        for (uint32_t j = 0; j < 256; ++j) ASSERT_EQ(buf.data[i * 256 + j], Pattern(i * 32 + j, 1));

    auto t = DVDHostTakeTransfers();
    ASSERT_EQ(t.size(), 4u);
    int32_t entry = DVDConvertPathToEntrynum("data/stmfiles/loadonce.gcb");
    // Transfers are recorded in the order served, not the order queued. For k = 0 the read is
    // number 2, with offset 64 and priority 0.
    for (int k = 0; k < 4; ++k) {
        int i = expected[k];
        EXPECT_EQ(t[k].command, DVD_COMMAND_READ);
        EXPECT_EQ(t[k].entrynum, entry);
        EXPECT_EQ(t[k].offset, uint32_t(i * 32));
        EXPECT_EQ(t[k].length, 256u);
        EXPECT_EQ(t[k].addr, buf.data + i * 256);
        EXPECT_EQ(t[k].prio, prio[i]);
    }
    // Taking the transfers also empties the record.
    EXPECT_TRUE(DVDHostTakeTransfers().empty());
}

TEST_F(Dvd, ReleasingTheHoldRunsTheQueue) {
    DVDFileInfo a, b;
    ASSERT_TRUE(DVDOpen("readme.txt", &a));
    ASSERT_TRUE(DVDOpen("data2/x.bin", &b));
    Buffer buf(256);
    DVDHostHoldDrive(true);
    ASSERT_TRUE(DVDReadAsync(&a, buf.data, 64, 0, OnRead));
    // Queued second but at the highest priority, so it overtakes the read of a once the hold is
    // released.
    ASSERT_TRUE(DVDReadAsyncPrio(&b, buf.data + 128, 128, 0, OnRead, DVD_PRIO_HIGHEST));
    DVDHostHoldDrive(false);
    EXPECT_EQ(WaitRead(), &b);
    EXPECT_EQ(WaitRead(), &a);
    EXPECT_EQ(gResults[0], 128);
    EXPECT_EQ(gResults[1], 64);
    EXPECT_TRUE(gCallbacksWithInterruptsOff);
}

// A completion may queue the next read on the same file record at once, as a streaming reader does.
TEST_F(Dvd, CallbackCanChainTheNextReadOnItsFile) {
    // Static, like chunks, because a lambda that serves as a plain DVDCallback cannot capture
    // locals.
    static Buffer buf(1024);
    static int chunks;
    chunks = 0;
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data/stmfiles/loadonce.gcb", &fi));
    DVDCallback next = [](int32_t result, DVDFileInfo* f) {
        EXPECT_EQ(result, 256);
        // The count is raised first, so completion 1 queues bytes 256 to 511. Completion 4 queues
        // nothing and posts the message instead, which is why one WaitRead covers the whole chain.
        if (++chunks < 4) {
            EXPECT_TRUE(DVDReadAsync(f, buf.data + chunks * 256, 256, chunks * 256, f->callback));
        } else {
            OSSendMessage(&gQueue, f, OS_MESSAGE_NOBLOCK);
        }
    };
    ASSERT_TRUE(DVDReadAsync(&fi, buf.data, 256, 0, next));
    EXPECT_EQ(WaitRead(), &fi);
    EXPECT_EQ(chunks, 4);
    for (uint32_t i = 0; i < 1000; ++i) ASSERT_EQ(buf.data[i], Pattern(i, 1)) << i;
    for (uint32_t i = 1000; i < 1024; ++i) ASSERT_EQ(buf.data[i], 0) << i;
}

TEST_F(Dvd, InjectedReadErrorsFailARunOfReads) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data2/x.bin", &fi));
    Buffer buf(128);
    // Lets one read through and then fails the next two, with the fatal result unless a third
    // argument names another.
    DVDHostInjectReadErrors(1, 2);
    const int32_t expected[] = {128, DVD_RESULT_FATAL_ERROR, DVD_RESULT_FATAL_ERROR, 128};
    for (int32_t e : expected) EXPECT_EQ(DVDRead(&fi, buf.data, 128, 0), e);

    DVDHostInjectReadErrors(0, 1, DVD_RESULT_CANCELED);
    EXPECT_EQ(DVDRead(&fi, buf.data, 128, 0), DVD_RESULT_CANCELED);
    EXPECT_EQ(DVDGetFileInfoStatus(&fi), DVD_STATE_CANCELED);
    EXPECT_EQ(DVDRead(&fi, buf.data, 128, 0), 128);
}

TEST_F(Dvd, DriveStatesHoldReadsOrFailThem) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data2/x.bin", &fi));
    Buffer buf(128);

    // Cover open: the state is reported and reads wait until it clears.
    DVDHostHoldDrive(true);
    ASSERT_TRUE(DVDReadAsync(&fi, buf.data, 128, 0, OnRead));
    DVDHostSetDriveStatus(DVD_STATE_COVER_OPEN);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_COVER_OPEN);
    // With the cover open a step serves nothing. The read stays queued, so clearing the state
    // below brings the drive back to busy.
    EXPECT_FALSE(DVDHostStepDrive());
    EXPECT_EQ(gCompleted, 0);
    DVDHostClearDriveStatus();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_BUSY);
    EXPECT_TRUE(DVDHostStepDrive());
    EXPECT_EQ(gResults[0], 128);
    // Lets the synchronous reads further down finish without being stepped.
    DVDHostHoldDrive(false);

    // Fatal: reads fail, and the platform announces it once when asked to: its notice, its screen and the
    // system's halt (a hook that returns stands for the launcher's, which would not).
    static int halts;
    halts = 0;
    const OSExitHook countHalt = [](OSExitKind kind, uint32_t) {
        EXPECT_EQ(kind, OSExitKind::Halt);
        EXPECT_TRUE(OSInterruptsDisabled());
        ++halts;
    };
    OSHostSetExitHook(countHalt);
    DiagCapture diag;
    // Returns the setting in force before the call, here off. The later calls check the same:
    // turning it off returns true, turning it on again false.
    EXPECT_FALSE(DVDSetAutoFatalMessaging(TRUE));
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    // Setting a state the drive is already in must not announce it a second time.
    DVDHostSetDriveStatus(DVD_STATE_FATAL_ERROR);
    OSHostSetExitHook(nullptr);
    EXPECT_EQ(DVDHostFatalMessageCount(), 1u);
    EXPECT_EQ(halts, 1);
    // The hook saw interrupts disabled; when it returns they must be enabled again.
    EXPECT_FALSE(OSInterruptsDisabled());
    EXPECT_TRUE(diag.contains("fatal"));
    EXPECT_TRUE(VIHost_ShowsSystemScreen());
    VIHost_ShowSystemScreen(nullptr);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_FATAL_ERROR);
    // Unlike an open cover, the fatal state ends the read with an error instead of keeping it
    // waiting.
    EXPECT_EQ(DVDRead(&fi, buf.data, 128, 0), DVD_RESULT_FATAL_ERROR);
    EXPECT_TRUE(DVDSetAutoFatalMessaging(FALSE));
    // Turned on while the drive is already fatal: announced at once.
    OSHostSetExitHook(countHalt);
    EXPECT_FALSE(DVDSetAutoFatalMessaging(TRUE));
    OSHostSetExitHook(nullptr);
    EXPECT_EQ(DVDHostFatalMessageCount(), 2u);
    EXPECT_EQ(halts, 2);
    VIHost_ShowSystemScreen(nullptr);
    DVDHostClearDriveStatus();
    EXPECT_EQ(DVDRead(&fi, buf.data, 128, 0), 128);
}

// A drive fault on a timetable: in force from its first field until its last, seen where the drive state
// is asked; an empty one is refused; one whose fields pass without anyone asking never shows; a reset
// drops those still to come.
TEST_F(Dvd, AScheduledFaultHoldsFromItsFirstFieldUntilItsLast) {
    uint32_t now = Clock_RetraceCount();
    // The end field is not part of the span, so equal start and end leave nothing.
    EXPECT_FALSE(DVDHostScheduleDriveStatus(now + 5, now + 5, DVD_STATE_NO_DISK));
    ASSERT_TRUE(DVDHostScheduleDriveStatus(now + 2, now + 4, DVD_STATE_COVER_OPEN));
    std::vector<int32_t> seen;
    // Pass i asks at field now + i and only then waits for the next one. The fault covers now + 2
    // up to but not including now + 4, so passes 2 and 3 see it.
    for (int i = 0; i < 6; ++i) {
        seen.push_back(DVDGetDriveStatus());
        Clock_WaitForRetrace();
    }
    EXPECT_EQ(seen, (std::vector<int32_t>{DVD_STATE_END, DVD_STATE_END, DVD_STATE_COVER_OPEN, DVD_STATE_COVER_OPEN,
                                          DVD_STATE_END, DVD_STATE_END}));

    now = Clock_RetraceCount();
    ASSERT_TRUE(DVDHostScheduleDriveStatus(now + 1, now + 2, DVD_STATE_RETRY));
    // Three fields pass without a question, which takes the clock beyond the single field this
    // fault covered.
    for (int i = 0; i < 3; ++i) Clock_WaitForRetrace();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);

    now = Clock_RetraceCount();
    ASSERT_TRUE(DVDHostScheduleDriveStatus(now + 1, now + 10, DVD_STATE_WRONG_DISK));
    DVDHostReset();
    // This is the field in which the fault would have begun, had the reset not dropped it.
    Clock_WaitForRetrace();
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
}

// Short reads of a long file are served from spans read ahead of them: block after block across span
// boundaries and past the end of the file, in both orders, and a file replaced on the host and rescanned
// reads its new bytes.
TEST_F(Dvd, ShortReadsAcrossAFileReadTheFilesBytesWhateverWasReadBefore) {
    const uint32_t size = 2621440 + 1000;  // two and a half spans and a bit
    WriteFile(root_ / "big.bin", size, 5);
    ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("big.bin", &fi));
    // A multiple of 32, as reads require, but no divisor of the 1048576-byte span. The block at
    // 1032192, for example, ends at 1056768 and so crosses the first boundary.
    const uint32_t block = 24576;
    Buffer buf(block);
    auto readBlock = [&](uint32_t at) {
        // Wipes the previous block, so bytes left over from it cannot pass for a delivered read.
        std::memset(buf.data, 0xEE, block);
        EXPECT_EQ(DVDRead(&fi, buf.data, int32_t(block), int32_t(at)), int32_t(block)) << at;
        for (uint32_t i = 0; i < block; ++i) {
            const uint8_t want = at + i < size ? Pattern(at + i, 5) : 0;
            if (buf.data[i] != want) {
                ADD_FAILURE() << "block at " << at << ", byte " << i;
                // Stops at the first wrong byte, so a bad block gives one failure and not
                // thousands.
                return;
            }
        }
    };
    for (uint32_t at = 0; at < size; at += block) readBlock(at);
    // Starts at the last block, 106 * 24576 = 2605056, which holds 17384 file bytes and then
    // zeros. The loop leaves from inside at 0, because the unsigned offset would wrap if it were
    // lowered further.
    for (uint32_t at = (size / block) * block;; at -= block) {
        readBlock(at);
        if (at == 0) break;
    }
    EXPECT_TRUE(buf.GuardsIntact());

    fs::remove(root_ / "big.bin");
    // Same name and size with another seed, so only the contents tell the files apart. Bytes kept
    // from before would start with 5 instead of 9.
    WriteFile(root_ / "big.bin", size, 9);
    ASSERT_TRUE(DVDHostSetRoot(root_.c_str()));
    ASSERT_TRUE(DVDOpen("big.bin", &fi));
    EXPECT_EQ(DVDRead(&fi, buf.data, 64, 0), 64);
    for (uint32_t i = 0; i < 64; ++i) ASSERT_EQ(buf.data[i], Pattern(i, 9)) << i;
}

TEST_F(Dvd, DiscChangeReplacesTheIdentifier) {
    static int32_t changeResult;
    static DVDCommandBlock* changeBlock;
    // Set to a value other than the expected result, so the check passes only if the callback ran.
    changeResult = 99;
    // A copy, so raising its disk number leaves the current identifier alone until the change
    // completes.
    DVDDiskID id = *DVDGetCurrentDiskID();
    EXPECT_EQ(id.diskNumber, 0);
    id.diskNumber = 1;

    // A wrong-disc state does not stop the change that puts the right disc in.
    DVDHostSetDriveStatus(DVD_STATE_WRONG_DISK);
    DVDCommandBlock block;
    ASSERT_TRUE(DVDChangeDiskAsync(&block, &id, [](int32_t result, DVDCommandBlock* b) {
        changeResult = result;
        changeBlock = b;
        OSSendMessage(&gQueue, b, OS_MESSAGE_NOBLOCK);
    }));
    // Only the wake-up matters here, so the message is not kept. The wait also keeps the local
    // block and id alive until the change is done.
    OSReceiveMessage(&gQueue, nullptr, OS_MESSAGE_BLOCK);
    EXPECT_EQ(changeResult, DVD_RESULT_GOOD);
    EXPECT_EQ(changeBlock, &block);
    EXPECT_EQ(DVDGetCommandBlockStatus(&block), DVD_STATE_END);
    EXPECT_EQ(DVDGetCurrentDiskID()->diskNumber, 1);
    EXPECT_EQ(memcmp(DVDGetCurrentDiskID()->gameName, id.gameName, 4), 0);
}

TEST_F(Dvd, ReadsTakeNoVirtualTimeUnlessLatencyIsSet) {
    // The exact differences below hold only on a clock that does not run on by itself.
    if (Clock_GetMode() != ClockMode::Virtual) GTEST_SKIP() << "needs the virtual clock";
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("data/stmfiles/loadonce.gcb", &fi));
    Buffer buf(1024);

    OSTime t0 = Clock_Now();
    for (int i = 0; i < 5; ++i) ASSERT_EQ(DVDRead(&fi, buf.data, 1024, 0), 1024);
    EXPECT_EQ(Clock_Now(), t0);

    DVDHostSetLatency(5000);
    t0 = Clock_Now();
    ASSERT_EQ(DVDRead(&fi, buf.data, 1024, 0), 1024);
    EXPECT_EQ(Clock_Now() - t0, 5000);

    // Two queued reads: each takes its latency once the drive starts it.
    t0 = Clock_Now();
    DVDFileInfo other;
    ASSERT_TRUE(DVDOpen("readme.txt", &other));
    ASSERT_TRUE(DVDReadAsync(&fi, buf.data, 512, 0, OnRead));
    ASSERT_TRUE(DVDReadAsync(&other, buf.data + 512, 64, 0, OnRead));
    EXPECT_EQ(WaitRead(), &fi);
    // The two latencies follow one another: the first read ends at 5000 and the second at 10000,
    // though both were queued at the start.
    EXPECT_EQ(Clock_Now() - t0, 5000);
    EXPECT_EQ(WaitRead(), &other);
    EXPECT_EQ(Clock_Now() - t0, 10000);
}

TEST_F(Dvd, ResetDropsQueuedReadsWithoutCallbacks) {
    DVDFileInfo fi;
    ASSERT_TRUE(DVDOpen("readme.txt", &fi));
    Buffer buf(64);
    // The hold keeps the read in the queue, so the reset has exactly one to drop and to report.
    DVDHostHoldDrive(true);
    ASSERT_TRUE(DVDReadAsync(&fi, buf.data, 64, 0, OnRead));
    DiagCapture diag;
    DVDHostReset();
    EXPECT_TRUE(diag.contains("drops 1"));
    EXPECT_EQ(DVDHostPendingCount(), 0);
    EXPECT_EQ(DVDGetDriveStatus(), DVD_STATE_END);
    // A dropped read does not reach OnRead, not even with an error, so code waiting for its
    // completion would not be woken.
    EXPECT_EQ(gCompleted, 0);
}

}  // namespace
