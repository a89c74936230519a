// The chunk-stream ring: routing through filters to taps, wrap, stall and resume, kill, and the end
// rule for chunks whose size cannot be read.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "core/filesys.h"
#include "core/stream.h"
#include "tests/files/FilesSetup.h"
#include "tests/support/DiagCapture.h"

using namespace files_test;

namespace {

void Put32(std::vector<uint8_t>& v, uint32_t x) {
    for (int i = 0; i < 4; ++i) v.push_back(static_cast<uint8_t>(x >> (8 * i)));
}

// Appends a chunk of `size` bytes (header included) whose data bytes count up from `seed`.
void AddChunk(std::vector<uint8_t>& v, uint32_t id, uint32_t size, uint8_t seed = 0) {
    Put32(v, id);
    Put32(v, size);
    for (uint32_t i = 8; i < size; ++i) v.push_back(static_cast<uint8_t>(seed + i));
}

uint32_t IdOf(const STREAMCHUNKHDR* c) { return QV::Endian::little_get(c->id, 4); }
uint32_t SizeOf(const STREAMCHUNKHDR* c) { return QV::Endian::little_get(c->size, 4); }

struct Ring {
    explicit Ring(uint32_t ringBytes, int32_t requests = 4, int32_t filters = 3, int32_t taps = 2)
        : memory(STREAM_overhead(requests, filters, taps) + ringBytes) {
        h = STREAM_create(requests, filters, taps, memory.data(), static_cast<uint32_t>(memory.size()));
    }
    ~Ring() {
        if (h != nullptr) STREAM_destroy(h);
    }
    std::vector<uint8_t> memory;
    STREAMHANDLE h;
};

// Takes and releases everything the tap offers until the stream ends; returns the ids in order.
std::vector<uint32_t> Drain(STREAMHANDLE tap, bool checkData = true) {
    std::vector<uint32_t> ids;
    for (int spins = 0; spins < 100000 && !STREAM_isendofstream(tap); ++spins) {
        STREAMCHUNKHDR* c = STREAM_get(tap);
        if (c == nullptr) {
            THREAD_yield(1);
            continue;
        }
        ids.push_back(IdOf(c));
        if (checkData && IdOf(c) != 0 && IdOf(c) != 0xFFFF) {  // end chunks are padded
            const uint8_t* d = reinterpret_cast<const uint8_t*>(c);
            uint32_t size = SizeOf(c);
            uint8_t seed = static_cast<uint8_t>(IdOf(c) & 0xFF);
            for (uint32_t i = 8; i < size && i < 64; ++i) EXPECT_EQ(d[i], static_cast<uint8_t>(seed + i));
        }
        STREAM_release(tap, c);
    }
    return ids;
}

TEST(Stream, CreateRefusesBadShapes) {
    std::vector<uint8_t> mem(64 * 1024);
    struct Case {
        int32_t requests, filters, taps;
    } cases[] = {{1, 3, 1}, {257, 3, 1}, {4, 17, 1}, {4, 0, 1}, {4, 1, 2}, {4, 3, 0}};
    for (const Case& c : cases)
        EXPECT_EQ(STREAM_create(c.requests, c.filters, c.taps, mem.data(), static_cast<uint32_t>(mem.size())), nullptr);
    EXPECT_EQ(STREAM_create(2, 1, 1, mem.data(), STREAM_overhead(2, 1, 1) + 6143), nullptr);
    EXPECT_NE(STREAM_create(2, 1, 1, mem.data(), STREAM_overhead(2, 1, 1) + 6144), nullptr);
}

TEST(Stream, EveryChunkGoesToTapOneWithoutFilters) {
    FilesUpOnce();
    Ring r(64 * 1024);
    std::vector<uint8_t> data;
    for (uint32_t i = 1; i <= 5; ++i) AddChunk(data, i, 40 + 8 * i, static_cast<uint8_t>(i));
    AddChunk(data, 0, 8);  // the end id
    EXPECT_EQ(STREAM_get(r.h), nullptr);
    ASSERT_GE(STREAM_queuemem(r.h, data.data(), 0, 0), 256);
    EXPECT_EQ(Drain(r.h), (std::vector<uint32_t>{1, 2, 3, 4, 5, 0}));
    EXPECT_EQ(STREAM_get(r.h), nullptr);
    EXPECT_TRUE(STREAM_isendofstream(r.h));
}

TEST(Stream, FiltersRouteToTapsAndDrop) {
    FilesUpOnce();
    Ring r(64 * 1024, 4, 2, 2);
    STREAM_setfilter(r.h, 1, 0xFF, 0x6D, 3);  // refused: no tap 3
    STREAM_setfilter(r.h, 1, 0xFF, 0x6D, 2);
    STREAM_setfilter(r.h, 2, 0xFF, 0, -1);  // refused: the last filter must match everything
    STREAM_setfilter(r.h, 2, 0, 0, -1);
    std::vector<uint8_t> data;
    uint32_t ids[] = {0x1016D, 0x2000, 0x2016D, 0x3001};
    for (uint32_t id : ids) AddChunk(data, id, 64, static_cast<uint8_t>(id));
    ASSERT_NE(STREAM_queuemem(r.h, data.data(), static_cast<uint32_t>(data.size()), 0xFFFF), 0);
    STREAMHANDLE tap2 = STREAM_taphandle(r.h, 2);
    EXPECT_EQ(STREAM_gettable(tap2), 128u);
    EXPECT_EQ(STREAM_gettable(r.h), 0u);  // everything else was dropped
    EXPECT_EQ(Drain(tap2), (std::vector<uint32_t>{0x1016D, 0x2016D}));
    EXPECT_EQ(STREAM_taphandle(r.h, 3), nullptr);
}

TEST(Stream, FullRingStallsAndReleasesResumeAcrossWraps) {
    FilesUpOnce();
    Ring r(8192, 4, 1, 1);
    ASSERT_NE(r.h, nullptr);
    std::vector<uint8_t> data;
    std::vector<uint32_t> expect;
    for (uint32_t i = 1; i <= 60; ++i) {
        AddChunk(data, i, 1000 + 4 * i, static_cast<uint8_t>(i));
        expect.push_back(i);
    }
    ASSERT_NE(STREAM_queuemem(r.h, data.data(), static_cast<uint32_t>(data.size()), 0xFFFF), 0);
    EXPECT_EQ(STREAM_state(r.h), 2);  // stalled: nothing has been released
    // Releasing one chunk at a time keeps the stream going through many wraps of the ring.
    EXPECT_EQ(Drain(r.h), expect);
    EXPECT_EQ(STREAM_state(r.h), 0);
    // A second request after the first works through the same ring.
    ASSERT_NE(STREAM_queuemem(r.h, data.data(), static_cast<uint32_t>(data.size()), 0xFFFF), 0);
    EXPECT_EQ(Drain(r.h), expect);
}

TEST(Stream, ReleaseTwiceAndKill) {
    FilesUpOnce();
    Ring r(8192, 4, 1, 1);
    std::vector<uint8_t> data;
    for (uint32_t i = 1; i <= 30; ++i) AddChunk(data, i, 1000, static_cast<uint8_t>(i));
    ASSERT_NE(STREAM_queuemem(r.h, data.data(), static_cast<uint32_t>(data.size()), 0xFFFF), 0);
    STREAMCHUNKHDR* c = STREAM_get(r.h);
    ASSERT_NE(c, nullptr);
    uint32_t waiting = STREAM_gettable(r.h);
    STREAM_release(r.h, c);
    STREAM_release(r.h, c);  // a second release changes nothing
    EXPECT_LE(STREAM_gettable(r.h) + 1000, waiting + 8192);
    STREAM_kill(r.h);
    EXPECT_EQ(STREAM_get(r.h), nullptr);
    EXPECT_TRUE(STREAM_isendofstream(r.h));
    // The stream takes new work after a kill.
    std::vector<uint8_t> more;
    AddChunk(more, 7, 100, 7);
    ASSERT_NE(STREAM_queuemem(r.h, more.data(), static_cast<uint32_t>(more.size()), 0xFFFF), 0);
    EXPECT_EQ(Drain(r.h), (std::vector<uint32_t>{7}));
}

TEST(Stream, UnreadableChunkSizesEndTheRequest) {
    FilesUpOnce();
    struct Case {
        uint32_t badSize;
    } cases[] = {{0}, {4}, {7}, {1}, {0x100000}};  // 1: just below the ring's size, which never fits
    for (const Case& c : cases) {
        SCOPED_TRACE(c.badSize);
        DiagCapture diag;
        Ring r(8192, 4, 1, 1);
        std::vector<uint8_t> data;
        AddChunk(data, 1, 64, 1);
        Put32(data, 2);
        Put32(data, c.badSize == 1 ? STREAM_buffersize(r.h) - 40 : c.badSize);
        data.resize(data.size() + 12000, 0x42);
        ASSERT_NE(STREAM_queuemem(r.h, data.data(), static_cast<uint32_t>(data.size()), 0xFFFF), 0);
        std::vector<uint32_t> ids = Drain(r.h, false);
        ASSERT_GE(ids.size(), 1u);
        EXPECT_EQ(ids[0], 1u);
        EXPECT_EQ(ids.back(), 0xFFFFu);  // the end rule's header
        EXPECT_TRUE(STREAM_isendofstream(r.h));
        EXPECT_GT(diag.lines().size(), 0u);
    }
}

TEST(Stream, ReadsAFileQueueThroughTheFileLibrary) {
    FilesUpOnce();
    std::vector<uint8_t> data;
    std::vector<uint32_t> expect;
    for (uint32_t i = 1; i <= 200; ++i) {
        AddChunk(data, i, 500 + 3 * i, static_cast<uint8_t>(i));
        expect.push_back(i);
    }
    WriteFile(DiscRoot() / "data" / "chunks.str", data);
    Rescan();
    Ring r(16384, 4, 1, 1);
    ASSERT_NE(STREAM_queuefile(r.h, "data/chunks.str", 0, 0xFFFF), 0);
    ASSERT_NE(STREAM_queuefile(r.h, "data/chunks.str", 0, 0xFFFF), 0);
    std::vector<uint32_t> twice = expect;
    twice.insert(twice.end(), expect.begin(), expect.end());
    EXPECT_EQ(Drain(r.h), twice);
    DiagCapture quiet;
    ASSERT_NE(STREAM_queuefile(r.h, "data/none.str", 0, 0xFFFF), 0);
    EXPECT_TRUE(Drain(r.h).empty());
}

// However fast the file library finishes an operation, the stream's completion runs on the library's
// worker, never inside the stream call that queued the operation. The hook makes every operation queued
// from the test's thread finish before its queuing call returns; a completion installed after queuing
// would then run at once on the test's thread and go on pumping there, queuing read after read (and
// recursing once per block) inside one call. Two files, so the close and the next open are covered too.
std::atomic<int> gQueuedOnTestThread{0};
OSThread* gTestThread = nullptr;
void FinishBeforeReturning(int32_t op) {
    if (OSGetCurrentThread() != gTestThread) return;
    ++gQueuedOnTestThread;
    FILESYS_waitop(op);
}

TEST(Stream, CompletionsRunOnTheWorkerEvenWhenAnOperationFinishesBeforeItsCallReturns) {
    FilesUpOnce();
    std::vector<uint8_t> first, second;
    std::vector<uint32_t> expect;
    for (uint32_t i = 1; i <= 120; ++i) {
        AddChunk(first, i, 400 + 5 * i, static_cast<uint8_t>(i));
        expect.push_back(i);
    }
    for (uint32_t i = 200; i < 260; ++i) {
        AddChunk(second, i, 900 + i, static_cast<uint8_t>(i));
        expect.push_back(i);
    }
    WriteFile(DiscRoot() / "data" / "first.str", first);
    WriteFile(DiscRoot() / "data" / "second.str", second);
    Rescan();
    Ring r(8192, 4, 1, 1);
    STREAM_setblocksize(r.h, 1024);
    gTestThread = OSGetCurrentThread();
    gQueuedOnTestThread = 0;
    const FILESYS_QueuedHook old = FILESYS_SetQueuedHook(FinishBeforeReturning);
    int mostInOneCall = 0;
    auto note = [&] { mostInOneCall = std::max(mostInOneCall, gQueuedOnTestThread.exchange(0)); };
    ASSERT_NE(STREAM_queuefile(r.h, "data/first.str", 0, 0xFFFF), 0);
    note();
    ASSERT_NE(STREAM_queuefile(r.h, "data/second.str", 0, 0xFFFF), 0);
    note();
    std::vector<uint32_t> ids;
    for (int spins = 0; spins < 100000 && !STREAM_isendofstream(r.h); ++spins) {
        STREAMCHUNKHDR* c = STREAM_get(r.h);
        if (c == nullptr) {
            THREAD_yield(1);
            continue;
        }
        ids.push_back(IdOf(c));
        STREAM_release(r.h, c);  // restarts a stalled stream from this thread: one read at most
        note();
    }
    FILESYS_SetQueuedHook(old);
    EXPECT_EQ(ids, expect);
    EXPECT_LE(mostInOneCall, 1);
}

}  // namespace
