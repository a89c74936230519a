// The file library's queues and worker threads, the disc driver's transfers, the synchronous calls,
// the whole-file reader and the game's file layer, against a disc root of test files.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <thread>
#include <utility>

#include "core/GolfAllocator.h"
#include "core/dvd_device.h"
#include "core/filesys.h"
#include "core/hlafile.h"
#include "core/syncfile.h"
#include "tests/files/FilesSetup.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"

using namespace files_test;

namespace {

// Exercises three layers on one test disc: the FILESYS operation queue, the ASYNCFILE reader that
// cuts a request into pieces, and the File slot layer on top. Worker threads carry out the reads,
// so a test that needs a fixed order holds the simulated drive, issues a read, waits until it is
// pending, queues more and then lets the drive go. An operation id stays valid until it is
// completed, so tests collect what they issue. File contents follow from the position, which lets
// a buffer be checked without a reference copy.
class FileSysTest : public ::testing::Test {
protected:
    void SetUp() override {
        FilesUpOnce();
        DVDHostReset();
        big = FILESYS_opensync("data/big.bin", 1, 0);
        ASSERT_NE(big, nullptr);
    }
    void TearDown() override {
        DVDHostReset();
        // TearDown runs even after a fatal failure in SetUp, so the handle may be null here.
        if (big != nullptr) {
            EXPECT_TRUE(FILESYS_closesync(big, 100));
        }
    }
    FILESYSHANDLE* big = nullptr;
};

// Reduces the recorded drive traffic to (offset in the file, length) pairs in the order issued;
// commands other than reads are dropped.
std::vector<std::pair<uint32_t, uint32_t>> ReadTransfers() {
    std::vector<std::pair<uint32_t, uint32_t>> out;
    for (const auto& t : DVDHostTakeTransfers())
        if (t.command == DVD_COMMAND_READ) out.emplace_back(t.offset, t.length);
    return out;
}

// Waits for the operation, then completes it, which returns its byte count and retires the id. The
// check is an EXPECT because a fatal assertion cannot be used in a function that returns a value.
int64_t Collect(int32_t op) {
    EXPECT_NE(op, 0);
    FILESYS_waitop(op);
    return FILESYS_completeop64(op);
}

// Waits until the worker has put its transfer to the held drive.
void WaitForDriveCommand() {
    // Without this wait a read issued next could still overtake the first one in the queue. The
    // assertion ends this helper only, not the test that called it.
    for (int i = 0; i < 10000 && DVDHostPendingCount() == 0; ++i) THREAD_yield(1);
    ASSERT_GT(DVDHostPendingCount(), 0);
}

// The expected byte depends on the position in the file, so data fetched from the wrong offset
// fails as well as damaged data. Zero bytes match.
bool Matches(const uint8_t* data, uint32_t position, uint32_t n) {
    for (uint32_t i = 0; i < n; ++i)
        if (data[i] != Pattern(position + i)) return false;
    return true;
}

TEST_F(FileSysTest, LargeReadGoesInPiecesOf32K) {
    Aligned buf(100000);
    DVDHostRecordTransfers(true);
    EXPECT_EQ(Collect(FILESYS_readlarge(big, 0, buf.data, 100000, 100, nullptr)), 100000);
    using P = std::pair<uint32_t, uint32_t>;
    // 100000 is three pieces of 32768, which reach 98304, and a last one of 1696.
    EXPECT_EQ(ReadTransfers(), (std::vector<P>{{0, 32768}, {32768, 32768}, {65536, 32768}, {98304, 1696}}));
    EXPECT_TRUE(Matches(buf.data, 0, 100000));
}

TEST_F(FileSysTest, DiscDriverKeepsTheTransferRules) {
    using P = std::pair<uint32_t, uint32_t>;
    // Transfers start at multiples of 32 and have lengths rounded up to 32. Reading 100 bytes at
    // 40 takes the block at 32 for its last 24 bytes, then 76 more from 64 on, rounded up to 96. A
    // destination shifted by 4 cuts the transfers to 16384 bytes. A read 50 bytes before the end
    // gets 18 bytes from one block and 32 from the last; one that starts at or past the end issues
    // no transfer and returns 0.
    struct Case {
        uint32_t position, count, misalign, expect;
        std::vector<P> transfers;
    } cases[] = {
        {5, 10, 0, 10, {{0, 32}}},
        {40, 100, 0, 100, {{32, 32}, {64, 96}}},
        {0, 65536, 0, 65536, {{0, 65536}}},
        {0, 40000, 4, 40000, {{0, 16384}, {16384, 16384}, {32768, 7232}}},
        {kBigSize - 50, 100, 0, 50, {{kBigSize - 64, 32}, {kBigSize - 32, 32}}},
        {kBigSize, 100, 0, 0, {}},
        {kBigSize + 10, 100, 0, 0, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "read " << c.count << " at " << c.position);
        // The 8 spare bytes leave room for the shift and for the guard byte after the data: with
        // 40000 bytes shifted by 4, the guard at 40004 is still inside the 40008.
        Aligned buf(c.count + 8);
        DVDHostRecordTransfers(true);
        EXPECT_EQ(Collect(FILESYS_read(big, c.position, buf.data + c.misalign, c.count, 100, nullptr)), c.expect);
        EXPECT_EQ(ReadTransfers(), c.transfers);
        EXPECT_TRUE(Matches(buf.data + c.misalign, c.position, c.expect));
        EXPECT_EQ(buf.data[c.misalign + c.expect], 0xEE);  // nothing written past the bytes read
    }
}

TEST_F(FileSysTest, QueueServesSmallerPriorityFirstThenArrival) {
    Aligned buf(6 * 64);
    DVDHostRecordTransfers(true);
    DVDHostHoldDrive(true);
    int32_t running = FILESYS_read(big, 0, buf.data, 32, 100, nullptr);
    // The first read has to be with the drive before the others are queued, or the one of priority
    // 99 would be served ahead of it.
    WaitForDriveCommand();
    // Queued behind the running read: offsets name them.
    int32_t a = FILESYS_read(big, 1024, buf.data + 64, 32, 100, nullptr);
    int32_t b = FILESYS_read(big, 2048, buf.data + 128, 32, 100, nullptr);
    // Issued after a and b but with the smaller number 99, so it is the next to run, while a and b
    // share priority 100 and keep their order of arrival.
    int32_t urgent = FILESYS_read(big, 3072, buf.data + 192, 32, 99, nullptr);
    int32_t late = FILESYS_read(big, 4096, buf.data + 256, 32, 150, nullptr);
    EXPECT_EQ(FILESYS_opstatus(a), FILESYS_PENDING);
    DVDHostHoldDrive(false);
    for (int32_t op : {running, a, b, urgent, late}) EXPECT_EQ(Collect(op), 32);
    using P = std::pair<uint32_t, uint32_t>;
    EXPECT_EQ(ReadTransfers(), (std::vector<P>{{0, 32}, {3072, 32}, {1024, 32}, {2048, 32}, {4096, 32}}));
}

TEST_F(FileSysTest, OperationIdsCarryTheDeviceAndSerial) {
    // A read of no bytes needs no buffer and still gets a full operation id: the device index in
    // the low 8 bits, the serial above them.
    int32_t op = FILESYS_read(big, 0, nullptr, 0, 100, nullptr);
    ASSERT_NE(op, 0);
    EXPECT_EQ(op & 0xFF, FILE_nametodevice("dvd:"));
    int32_t next = FILESYS_read(big, 0, nullptr, 0, 100, nullptr);
    EXPECT_EQ((next >> 8) - (op >> 8), 1);
    Collect(op);
    Collect(next);
    // A collected id is stale; id 0 never exists.
    EXPECT_EQ(FILESYS_opstatus(op), FILESYS_NOSUCHOP);
    EXPECT_EQ(FILESYS_waitop(op), FILESYS_NOSUCHOP);
    EXPECT_EQ(FILESYS_waitop(0), FILESYS_NOSUCHOP);
    EXPECT_EQ(FILESYS_completeop64(op), 0);
}

// The serial in an operation id counts 1 to 0xFFFF and wraps back to 1, never 0, so an id is never 0
// and never equals the device index alone.
TEST_F(FileSysTest, OperationSerialWrapsToOne) {
    int32_t op = FILESYS_read(big, 0, nullptr, 0, 100, nullptr);
    ASSERT_NE(op, 0);
    uint32_t serial = uint32_t(op) >> 8;
    Collect(op);
    // Uses up the remaining serials: after serial s, the loop issues 0xFFFF - s reads and the last
    // one carries 0xFFFF. Collecting as it goes keeps operations from piling up.
    for (uint32_t n = serial; n < 0xFFFF; ++n) Collect(FILESYS_read(big, 0, nullptr, 0, 100, nullptr));
    int32_t wrapped = FILESYS_read(big, 0, nullptr, 0, 100, nullptr);
    EXPECT_EQ(uint32_t(wrapped) >> 8, 1u);
    EXPECT_EQ(wrapped & 0xFF, FILE_nametodevice("dvd:"));
    Collect(wrapped);
}

// Atomic because a callback can run on a worker while the test's thread reads the values.
std::atomic<int> gCallbacks{0};
std::atomic<int32_t> gLastResult{99};
// The result is stored before the count goes up, so whoever sees the new count also sees the
// result that belongs to it.
void CountingCallback(int32_t, int32_t result, void*) {
    gLastResult = result;
    ++gCallbacks;
}

TEST_F(FileSysTest, CancelQueuedAtOnceAndRunningAfterItsPiece) {
    Aligned buf(100000);
    Aligned other(64);
    DVDHostHoldDrive(true);
    int32_t running = FILESYS_readlarge(big, 0, buf.data, 100000, 100, nullptr);
    WaitForDriveCommand();
    int32_t queued = FILESYS_read(big, 0, other.data, 32, 100, nullptr);
    // Attached while the operation is still queued, so it does not run yet; the counter is cleared
    // before the cancel to count what the cancel brings about.
    FILESYS_callbackop(queued, CountingCallback);
    gCallbacks = 0;
    // A queued operation has nothing at the drive, so it is cancelled on the spot: the callback
    // has run by the time this call returns. The id still has to be completed, which gives 0
    // bytes.
    FILESYS_cancelop(queued);
    EXPECT_EQ(gCallbacks.load(), 1);
    EXPECT_EQ(gLastResult.load(), FILESYS_CANCELLED);
    EXPECT_EQ(FILESYS_opstatus(queued), FILESYS_CANCELLED);
    EXPECT_EQ(FILESYS_completeop64(queued), 0);

    // The first 32768-byte piece is already with the drive and cannot be taken back. The operation
    // stays pending until that piece arrives, then ends as cancelled instead of issuing the next
    // of its four pieces.
    FILESYS_cancelop(running);
    EXPECT_EQ(FILESYS_opstatus(running), FILESYS_PENDING);
    DVDHostHoldDrive(false);
    EXPECT_EQ(FILESYS_waitop(running), FILESYS_CANCELLED);
    EXPECT_EQ(FILESYS_completeop64(running), 32768);  // the piece under way, no further
}

// Whether the worker has finished by the time the main thread first looks is a race between host
// threads; the main thread's wait must cost the same virtual time either way, or a headless run would not
// repeat itself: one millisecond, as for a read that is still going.
TEST_F(FileSysTest, TheMainThreadsWaitTakesAMillisecondWhetherOrNotTheWorkerHasFinished) {
    Aligned buf(64);
    // Runs the same read twice: once polled until it is no longer pending, once waited for
    // straight away.
    for (bool finishedFirst : {true, false}) {
        const int32_t op = FILESYS_read(big, 0, buf.data, 32, 100, nullptr);
        ASSERT_NE(op, 0);
        if (finishedFirst)
            for (int i = 0; i < 10000 && FILESYS_opstatus(op) == FILESYS_PENDING; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        // Taken after the polling, so the difference covers FILESYS_waitop alone.
        const OSTime before = OSGetTime();
        EXPECT_EQ(FILESYS_waitop(op), FILESYS_DONE);
        EXPECT_EQ(OSGetTime() - before, OSMillisecondsToTicks(1)) << (finishedFirst ? "finished first" : "waited for");
        FILESYS_completeop64(op);
    }
}

TEST_F(FileSysTest, CallbackOnACompletedOperationRunsAtOnce) {
    Aligned buf(64);
    int32_t op = FILESYS_read(big, 0, buf.data, 32, 100, nullptr);
    FILESYS_waitop(op);
    gCallbacks = 0;
    // The operation is done but not yet completed, so its id is still valid. The callback runs
    // inside this call, which is why the count can be checked right after it.
    FILESYS_callbackop(op, CountingCallback);
    EXPECT_EQ(gCallbacks.load(), 1);
    EXPECT_EQ(gLastResult.load(), FILESYS_DONE);
    FILESYS_completeop64(op);
}

TEST_F(FileSysTest, OpensByDeviceSearchPathAndTestFlag) {
    // Letter case, the kind of slash, a leading slash and the DVD prefix make no difference to
    // which file is found. A missing file, the null device and an unknown device fail with a null
    // handle.
    struct Case {
        const char* name;
        bool opens;
    } cases[] = {
        {"data/small.bin", true},   {"/data/small.bin", true},  {"DVD:/data/small.bin", true},
        {"dvd:\\data\\small.bin", true}, {"DATA/SMALL.BIN", true}, {"data/missing.bin", false},
        {"null:data/small.bin", false}, {"nowhere:data/small.bin", false},
    };
    DiagCapture quiet;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FILESYSHANDLE* f = FILESYS_opensync(c.name, 1, 0);
        EXPECT_EQ(f != nullptr, c.opens);
        if (f != nullptr) {
            EXPECT_EQ(f->size, 1000u);
            EXPECT_TRUE(FILESYS_closesync(f, 100));
        }
    }
    // A test-only open reports through its status whether the file is there: it ends as
    // FILESYS_DONE although the completion yields 0.
    int32_t op = FILESYS_open("data/small.bin", kFileOpenTestOnly, 0, nullptr);
    EXPECT_EQ(FILESYS_waitop(op), FILESYS_DONE);
    EXPECT_EQ(FILESYS_completeop64(op), 0);  // no open-file record is kept
}

// A leading slash or backslash selects the same device as the DVD prefix. A bare name gives 0, the
// index that "null:" gives too, yet bare names do open in the test above, so 0 must not be read as
// a refusal; an unknown prefix gives -1.
TEST(FileSysNames, DevicesBySearchPathAndPrefix) {
    FilesUpOnce();
    EXPECT_EQ(FILE_nametodevice("DVD:/x"), 1);
    EXPECT_EQ(FILE_nametodevice("/x"), 1);
    EXPECT_EQ(FILE_nametodevice("\\x"), 1);
    EXPECT_EQ(FILE_nametodevice("x"), 0);
    EXPECT_EQ(FILE_nametodevice("null:x"), 0);
    EXPECT_EQ(FILE_nametodevice("cd:x"), -1);
}

TEST(FileSysOptions, LongerRecordGetsZeroTail) {
    // The caller states the size of its record in the first word. The library's options are 52
    // bytes long, so a 56-byte record gets those 52 and four zeros. The 0xAB filling makes a tail
    // that was left alone show up.
    alignas(4) uint8_t record[56];
    std::memset(record, 0xAB, sizeof record);
    int32_t size = 56;
    std::memcpy(record, &size, 4);
    FILE_getopts(reinterpret_cast<FILESYSOPTS*>(record));
    EXPECT_EQ(std::memcmp(record, &gFileSysOpts, 52), 0);
    for (int i = 52; i < 56; ++i) EXPECT_EQ(record[i], 0);
}

TEST(FileSysOptions, TheAlignmentTagFollowsTheOptions) {
    FilesUpOnce();
    EXPECT_EQ(FileAlignTvp.tag, QV::kTagAlignment);
    EXPECT_EQ(FileAlignTvp.value, 128);
    // The options are shared by the whole test program, so they are saved here and set back at the
    // end; the tag goes from 128 to 64 and back with them.
    const FILESYSOPTS saved = gFileSysOpts;
    FILESYSOPTS changed = saved;
    changed.alignment = 64;
    FILE_setopts(&changed);
    EXPECT_EQ(FileAlignTvp.value, 64);
    FILE_setopts(&saved);
    EXPECT_EQ(FileAlignTvp.value, 128);
}

TEST(FileSysOptions, TheLibraryTakesItsMemoryFromTheFileAllocator) {
    FilesUpOnce();
    EXPECT_EQ(gFileSysOpts.allocator.get(), &gFileAllocator);
    EXPECT_EQ(gFileSysOpts.handles, kFileHandleCount);
    // Open-file records lie in the library's block, which the file allocator took from arena 0.
    FILESYSHANDLE* f = FILESYS_opensync("data/small.bin", 1, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(arena_watch::ArenaOf(f), 0);
    // An open's copy of the name is given back when the operation is collected.
    const int64_t before = arena_watch::BytesInUse();
    FILESYS_closesync(f, 0);
    f = FILESYS_opensync("data/small.bin", 1, 0);
    ASSERT_NE(f, nullptr);
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    FILESYS_closesync(f, 0);
}

// ---- Injected disc faults ------------------------------------------------------------------------------

TEST_F(FileSysTest, FailedTransferIsIssuedAgain) {
    DiagCapture diag;
    Aligned buf(128);
    DVDHostRecordTransfers(true);
    // Lets no transfer pass first, then fails two. The read at 64 for 96 bytes is aligned to 32
    // and needs one transfer, so two failures and the success make three.
    DVDHostInjectReadErrors(0, 2);
    EXPECT_EQ(Collect(FILESYS_read(big, 64, buf.data, 96, 100, nullptr)), 96);
    EXPECT_TRUE(Matches(buf.data, 64, 96));
    EXPECT_EQ(ReadTransfers().size(), 3u);
    EXPECT_TRUE(diag.contains("issuing it again"));
}

TEST_F(FileSysTest, TransferThatKeepsFailingEndsAsShortRead) {
    DiagCapture diag;
    Aligned buf(128);
    // The head transfer succeeds; every attempt of the next one fails.
    DVDHostInjectReadErrors(1, 1 + kDvdTransferRetries);
    int32_t op = FILESYS_read(big, 40, buf.data, 100, 100, nullptr);
    // The status is still FILESYS_DONE after the drive gave up; the failure shows in the byte
    // count, so a caller has to compare that with what it asked for.
    EXPECT_EQ(FILESYS_waitop(op), FILESYS_DONE);
    EXPECT_EQ(FILESYS_completeop64(op), 24);
    EXPECT_TRUE(Matches(buf.data, 40, 24));
    EXPECT_TRUE(diag.contains("giving up"));
    // The position stays consistent: the next read works.
    EXPECT_EQ(Collect(FILESYS_read(big, 40, buf.data, 100, 100, nullptr)), 100);
    EXPECT_TRUE(Matches(buf.data, 40, 100));
}

// ---- Whole-file reader ---------------------------------------------------------------------------------

std::vector<std::pair<uint32_t, int32_t>> gPieces;
bool gRefuseSecond = false;
// Takes the place of the normal piece reader and notes size and priority before passing the piece
// on. A refused piece is noted too, and returning 0 means that no operation could be had. The
// second piece is recognised by the length of the list, so the list must be empty when a request
// starts.
int32_t RecordingReader(FILESYSHANDLE* f, uint32_t pos, void* buf, uint32_t size, int32_t prio, void* user,
                        FILESYSCALLBACK callback) {
    gPieces.emplace_back(size, prio);
    if (gRefuseSecond && gPieces.size() == 2) return 0;
    return FILESYS_read(f, pos, buf, size, prio, user, callback);
}

std::atomic<int32_t> gFinished{0};
// Zero is never a request's id, so 0 in gFinished means that the callback has not run.
void OnFinished(int32_t id) { gFinished = id; }

// Puts the recording reader under the ASYNCFILE layer for the length of a test. The old reader
// goes back in before the base class closes its file.
class AsyncFileTest : public FileSysTest {
protected:
    void SetUp() override {
        FileSysTest::SetUp();
        gPieces.clear();
        gRefuseSecond = false;
        gFinished = 0;
        old = ASYNCFILE_SetPieceReader(RecordingReader);
    }
    void TearDown() override {
        ASYNCFILE_SetPieceReader(old);
        FileSysTest::TearDown();
    }
    ASYNCFILE_PieceReader old = nullptr;
};

TEST_F(AsyncFileTest, PiecesAndTheZeroBytePieceAtAWholeMultiple) {
    using P = std::pair<uint32_t, int32_t>;
    // The first piece has priority 100 and the later ones 99, which puts a read already begun
    // ahead of new ones. A piece shorter than 32768 ends the request: 70000 ends with 4464, while
    // 65536 is two full pieces and needs one of zero bytes to end it.
    struct Case {
        uint32_t size;
        std::vector<P> pieces;
    } cases[] = {
        {70000, {{32768, 100}, {32768, 99}, {4464, 99}}},
        {65536, {{32768, 100}, {32768, 99}, {0, 99}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.size);
        gPieces.clear();
        gFinished = 0;
        Aligned buf(c.size);
        int32_t id = ASYNCFILE_read(big, 0, buf.data, c.size);
        ASSERT_GE(id, 256);
        // The read is already under way and may even have finished; the callback must have run
        // with this id by the time the release returns.
        ASYNCFILE_setcallback(id, OnFinished);
        void* out = nullptr;
        uint32_t total = 0;
        // Waits for the read to end, hands back the buffer and the total, and retires the id, so a
        // second release or a cancel gives -1.
        EXPECT_EQ(ASYNCFILE_release(id, &out, &total), 1);
        EXPECT_EQ(out, buf.data);
        EXPECT_EQ(total, c.size);
        EXPECT_EQ(gFinished.load(), id);
        EXPECT_EQ(gPieces, c.pieces);
        EXPECT_TRUE(Matches(buf.data, 0, c.size));
        EXPECT_EQ(ASYNCFILE_release(id, &out, &total), -1);
        EXPECT_EQ(ASYNCFILE_cancel(id), -1);
    }
}

TEST_F(AsyncFileTest, NoOperationForALaterPieceEndsAsShortRead) {
    DiagCapture diag;
    // The first piece brings 32768 bytes and the second gets no operation. The release still
    // succeeds and the callback still runs, so the short total is what tells the caller.
    gRefuseSecond = true;
    Aligned buf(70000);
    int32_t id = ASYNCFILE_read(big, 0, buf.data, 70000);
    ASSERT_NE(id, 0);
    ASYNCFILE_setcallback(id, OnFinished);
    uint32_t total = 0;
    EXPECT_EQ(ASYNCFILE_release(id, nullptr, &total), 1);
    EXPECT_EQ(total, 32768u);
    EXPECT_EQ(gFinished.load(), id);
    EXPECT_TRUE(diag.contains("no file operation free"));
}

TEST_F(AsyncFileTest, CancelRunningThenReleaseFails) {
    Aligned buf(100000);
    DVDHostHoldDrive(true);
    int32_t id = ASYNCFILE_read(big, 0, buf.data, 100000);
    WaitForDriveCommand();
    // The request counts as cancelled at once, even with a piece at the drive, so a second cancel
    // finds nothing to do and the later release fails.
    EXPECT_EQ(ASYNCFILE_cancel(id), 1);
    EXPECT_EQ(ASYNCFILE_cancel(id), -1);
    DVDHostHoldDrive(false);
    EXPECT_EQ(ASYNCFILE_release(id, nullptr, nullptr), -1);
    // The piece under way still lands in the buffer.
    for (int i = 0; i < 10000 && DVDHostPendingCount() != 0; ++i) THREAD_yield(1);
    // The drive may be empty before the worker has dealt with the data. The buffer is local to
    // this test and has to stay until then.
    THREAD_yield(10);
    EXPECT_EQ(ASYNCFILE_release(100, nullptr, nullptr), -1);  // below 256: never an id
}

TEST_F(AsyncFileTest, TheSerialWrapsAfterItsLastValueAndIdsStayAbove255) {
    Aligned buf(1000);
    uint32_t total = 0;
    // The last serial (16,777,215) gives an id whose top bit is set; it is still a live request.
    ASYNCFILE_SetIdCounter(0xFFFFFE00u);
    const int32_t last = ASYNCFILE_read(big, 0, buf.data, 1000);
    EXPECT_EQ(static_cast<uint32_t>(last) & ~0xFFu, 0xFFFFFF00u);
    EXPECT_EQ(ASYNCFILE_release(last, nullptr, &total), 1);
    EXPECT_EQ(total, 1000u);
    // The next serial wraps past 0 to 1.
    const int32_t first = ASYNCFILE_read(big, 0, buf.data, 1000);
    EXPECT_EQ(static_cast<uint32_t>(first) & ~0xFFu, 0x100u);
    EXPECT_EQ(ASYNCFILE_release(first, nullptr, &total), 1);
    EXPECT_EQ(ASYNCFILE_release(last, nullptr, &total), -1) << "stale";
    EXPECT_TRUE(Matches(buf.data, 0, 1000));
}

TEST_F(AsyncFileTest, RestoreCancelsAndWaitsOutAReadAndInitTakesAtMost256Requests) {
    Aligned buf(100000);
    DVDHostHoldDrive(true);
    const int32_t running = ASYNCFILE_read(big, 0, buf.data, 100000);
    ASSERT_NE(running, 0);
    ASYNCFILE_setcallback(running, OnFinished);
    WaitForDriveCommand();
    // ASYNCFILE_restore blocks until the held piece returns, so another thread has to let the
    // drive go; this thread could not do it after the call.
    std::thread releaser([] {
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        DVDHostHoldDrive(false);
    });
    ASYNCFILE_restore();  // returns only once the piece under way has come back
    releaser.join();
    EXPECT_EQ(DVDHostPendingCount(), 0);
    EXPECT_EQ(gFinished.load(), 0) << "a cancelled request calls no callback";
    EXPECT_EQ(ASYNCFILE_read(big, 0, buf.data, 100), 0) << "no records after restore";
    EXPECT_EQ(ASYNCFILE_release(running, nullptr, nullptr), -1);

    // The low byte of an id can tell 256 records apart, 0 to 255, so one more is refused and no
    // records are set up.
    ASYNCFILE_init(257, 0);
    EXPECT_EQ(ASYNCFILE_read(big, 0, buf.data, 100), 0) << "257 requests are refused";

    ASYNCFILE_init(64, 0);  // as the file layer starts it
    const int32_t id = ASYNCFILE_read(big, 0, buf.data, 100);
    ASSERT_NE(id, 0);
    // If this call set the records up anew, the request just started would be lost; its release
    // below shows that it was kept.
    ASYNCFILE_init(64, 0);  // a second call changes nothing
    uint32_t total = 0;
    EXPECT_EQ(ASYNCFILE_release(id, nullptr, &total), 1);
    EXPECT_EQ(total, 100u);
}

// ---- The game's file layer -------------------------------------------------------------------------------

TEST(FileLayer, FormatsNames) {
    FilesUpOnce();
    // A device prefix is cut off and the slash behind it stays. Without a prefix, one leading
    // slash or backslash is dropped.
    struct Case {
        const char* name;
        const char* expect;
    } cases[] = {
        {"dvd:/data/x.gcb", "/data/x.gcb"},
        {"data/StmFiles/LoadOnce.gcb", "data/StmFiles/LoadOnce.gcb"},
        {"\\data\\x", "data\\x"},
        {"/data/x", "data/x"},
    };
    for (const Case& c : cases) {
        char out[128] = "";
        EXPECT_TRUE(File_FormatFilename(0, out, c.name, sizeof out));
        EXPECT_STREQ(out, c.expect);
    }
    // An empty name is refused and leaves the output as it was. A name that is too long is cut and
    // still succeeds: 8 bytes take seven characters and the terminator.
    char out[8] = "keep";
    EXPECT_FALSE(File_FormatFilename(0, out, "", sizeof out));
    EXPECT_STREQ(out, "keep");
    EXPECT_TRUE(File_FormatFilename(0, out, "abcdefghijk", sizeof out));
    EXPECT_STREQ(out, "abcdefg");
}

// A free slot is marked by an index of -1.
int OpenSlots() {
    int n = 0;
    for (const auto& s : fileHandleTable) n += s.index != -1;
    return n;
}

TEST(FileLayer, ReadFileToHeapAndFailedOpens) {
    FilesUpOnce();
    uint32_t size = 0;
    void* block = File_ReadFileToHeap("data/small.bin", &size, 64, 0);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(size, 1000u);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 64, 0u);
    EXPECT_TRUE(Matches(static_cast<uint8_t*>(block), 0, 1000));
    // Memory class 1 from the top: arena 3 in the front end.
    EXPECT_EQ(arena_watch::ArenaOf(block), 3);
    EXPECT_TRUE(arena_watch::FromTop(block));
    // The block belongs to the caller, who frees it; the file itself was closed by the read, as no
    // slot is left open.
    gGolfAllocator.Free(block, 0);
    EXPECT_FALSE(arena_watch::InUse(block));
    EXPECT_EQ(OpenSlots(), 0);

    DiagCapture quiet;
    // Set to a value other than 0 to show that the failed read itself clears the size.
    size = 77;
    EXPECT_EQ(File_ReadFileToHeap("data/missing.bin", &size, 32, 0), nullptr);
    EXPECT_EQ(size, 0u);
    EXPECT_EQ(File_Open("data/missing.bin", 0), -1);
    EXPECT_EQ(OpenSlots(), 0);
    EXPECT_EQ(File_GetLength(-1), 0u);
    EXPECT_EQ(File_GetLength(kFileHandleCount), 0u);
    File_Close(5);  // a free slot: nothing happens
    EXPECT_EQ(File_ReadAsync(5, nullptr, 10, 0, nullptr), -1);
}

TEST(FileLayer, PreOpenKeepsOneSlotPerPath) {
    FilesUpOnce();
    File_PreOpen("data/small.bin");
    File_PreOpen("/data/small.bin");  // the same path once formatted
    EXPECT_EQ(OpenSlots(), 1);
    int slot = -1;
    // A used slot stores its own number in index, so this finds the handle that File_PreOpen does
    // not return.
    for (const auto& s : fileHandleTable)
        if (s.index != -1) slot = s.index;
    EXPECT_EQ(File_GetLength(slot), 1000u);
    // One close frees the slot although the path was opened ahead twice: the calls are not
    // counted.
    File_Close(slot);
    EXPECT_EQ(OpenSlots(), 0);
}

std::atomic<uint32_t> gAsyncBytes{0}, gAsyncFailed{9};
std::atomic<int> gAsyncDone{0};
// The count goes up last, so a test that sees it rise finds the other two values already stored.
void OnAsync(uint32_t bytes, uint32_t failed) {
    gAsyncBytes = bytes;
    gAsyncFailed = failed;
    ++gAsyncDone;
}

TEST(FileLayer, AsyncReadsCompleteOnTheWorker) {
    FilesUpOnce();
    int slot = File_Open("data/big.bin", 0);
    ASSERT_GE(slot, 0);
    // More reads than the layer's records at once, from several rounds: records are returned.
    for (int round = 0; round < 3; ++round) {
        gAsyncDone = 0;
        DVDHostHoldDrive(true);  // nothing completes until every record is taken
        std::vector<Aligned> bufs;
        // The reads under way hold pointers to these buffers, so the vector must not grow and move
        // its elements while it is being filled.
        bufs.reserve(kFileAsyncReadCount);
        for (int i = 0; i < kFileAsyncReadCount; ++i) {
            bufs.emplace_back(40000);
            // 40000 bytes take more than one piece, and the different start positions show whether
            // data ended up in another read's buffer.
            ASSERT_EQ(File_ReadAsync(slot, bufs.back().data, 40000, 1000u * i, OnAsync), 0);
        }
        DiagCapture quiet;
        EXPECT_EQ(File_ReadAsync(slot, bufs[0].data, 10, 0, OnAsync), -1);  // all records in use
        DVDHostHoldDrive(false);
        for (int i = 0; i < 100000 && gAsyncDone.load() < kFileAsyncReadCount; ++i) {
            File_Update();
            THREAD_yield(1);
        }
        EXPECT_EQ(gAsyncDone.load(), kFileAsyncReadCount);
        EXPECT_EQ(gAsyncBytes.load(), 40000u);
        EXPECT_EQ(gAsyncFailed.load(), 0u);
        for (int i = 0; i < kFileAsyncReadCount; ++i) EXPECT_TRUE(Matches(bufs[i].data, 1000u * i, 40000));
    }
    File_Close(slot);
}

// A reader that starts each read from the completion of the one before (as the data-stream block reader
// does): however fast the worker finishes a read, its completion runs on the worker, never inside the
// issuing call on the thread that issued it, so the chain neither recurses there nor runs out of records.
// The piece reader below makes every read issued from the test's thread finish before the issuing call
// returns, as a host read often does.
int32_t FinishingReader(FILESYSHANDLE* f, uint32_t pos, void* buf, uint32_t size, int32_t prio, void* user,
                        FILESYSCALLBACK callback) {
    const int32_t op = FILESYS_read(f, pos, buf, size, prio, user, callback);
    if (op != 0) FILESYS_waitop(op);  // returns at once on the worker, which cannot wait for itself
    return op;
}
// One buffer serves the whole chain, since a read is issued when the one before has completed. The
// counters are atomic because the worker changes them while the test polls. The left field counts
// the reads still to complete.
struct ReadChain {
    int slot = -1;
    OSThread* issuer = nullptr;
    Aligned buffer{4096};
    std::atomic<int> left{0}, done{0}, onIssuer{0}, refused{0}, short_{0};
};
// The completion callback gets just a byte count and a failure flag, so it reaches the chain
// through this global.
ReadChain* gChain = nullptr;
void OnChained(uint32_t bytes, uint32_t failed) {
    ReadChain& c = *gChain;
    if (OSGetCurrentThread() == c.issuer) ++c.onIssuer;
    if (failed || bytes != 4096) ++c.short_;
    // The decrement comes first, so the last completion starts no new read. The offset runs
    // through eight blocks of 4096 and stays within the first 32768 bytes of the file. If a read
    // is refused, left is set to 0 to end the chain.
    if (--c.left > 0 && File_ReadAsync(c.slot, c.buffer.data, 4096, 4096u * (c.left % 8), OnChained) != 0) {
        ++c.refused;
        c.left = 0;
    }
    ++c.done;
}

TEST(FileLayer, ChainedReadsCompleteOnTheWorkerNotInTheIssuingCall) {
    FilesUpOnce();
    ReadChain chain;
    gChain = &chain;
    chain.slot = File_Open("data/big.bin", 0);
    ASSERT_GE(chain.slot, 0);
    chain.issuer = OSGetCurrentThread();
    // Three times the number of records: if completed reads did not give theirs back, the chain
    // would run out within the first round.
    constexpr int kReads = 3 * kFileAsyncReadCount;
    const ASYNCFILE_PieceReader old = ASYNCFILE_SetPieceReader(FinishingReader);
    DiagCapture diag;
    for (int round = 0; round < 5; ++round) {
        // Set before the first read is issued, because its completion may run on the worker before
        // File_ReadAsync returns.
        chain.left = kReads;
        chain.done = 0;
        ASSERT_EQ(File_ReadAsync(chain.slot, chain.buffer.data, 4096, 0, OnChained), 0);
        // Stops early on a refusal, as the chain then never reaches kReads.
        for (int i = 0; i < 100000 && chain.done.load() < kReads && chain.refused.load() == 0; ++i) {
            File_Update();
            THREAD_yield(1);
        }
        EXPECT_EQ(chain.done.load(), kReads);
    }
    ASYNCFILE_SetPieceReader(old);
    EXPECT_EQ(chain.onIssuer.load(), 0);
    EXPECT_EQ(chain.refused.load(), 0);
    EXPECT_EQ(chain.short_.load(), 0);
    EXPECT_FALSE(diag.contains("in use"));
    File_Close(chain.slot);
    // The chain is a local of this test, so the global must not keep pointing to it.
    gChain = nullptr;
}

}  // namespace
