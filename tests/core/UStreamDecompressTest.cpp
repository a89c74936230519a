#include <gtest/gtest.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "core/UStreamDecompress.h"
#include "platform/base/Endian.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Decodes `tokens` after the output `prior` into a chunk of `room` further bytes; returns the output
// produced and the count the decoder answered.
struct Decoded {
    std::string out;
    uint32_t produced;
};
Decoded Decode(const std::string& prior, const Bytes& tokens, uint32_t length, uint32_t room = 64) {
    Bytes data(prior.size() + room, 0xEE);
    std::memcpy(data.data(), prior.data(), prior.size());
    const uint32_t produced = Stream_DecompressChunk(tokens.data(), static_cast<uint32_t>(tokens.size()), data.data(),
                                                     static_cast<uint32_t>(prior.size()),
                                                     static_cast<uint32_t>(data.size()), length);
    return {std::string(data.begin() + prior.size(), data.begin() + prior.size() + std::min(produced, room)),
            produced};
}

Bytes Cat(Bytes a, const std::string& s) {
    a.insert(a.end(), s.begin(), s.end());
    return a;
}

// The token examples, each straight from the token table.
TEST(RdatDecode, TokenExamples) {
    struct Case {
        const char* what;
        std::string prior;
        Bytes tokens;
        uint32_t length;
        std::string expect;
    } cases[] = {
        {"literal run of 5", "", Cat({0x88, 0x05}, "hello"), 5, "hello"},
        {"empty literal run, decoding goes on", "", Cat({0x88, 0x00, 0x88, 0x02}, "ok"), 2, "ok"},
        {"98 00: three copies of the byte 1 back", "ab", {0x98, 0x00}, 3, "bbb"},
        {"98 01: four copies", "ab", {0x98, 0x01}, 4, "bbbb"},
        {"30 08: 6 bytes from 8 back", "ABCDEFGH", {0x30, 0x08}, 6, "ABCDEF"},
        {"70 20 02: 12 bytes from 32 back", "0123456789abcdefghijklmnopqrstuv", {0x70, 0x20, 0x02}, 12,
         "0123456789ab"},
        {"80 05: reversed reference after a..f", "abcdef", {0x80, 0x05}, 3, "dcb"},
        // Repeated byte with distance bits above bit 2: T = 0xBD00 gives K = 3, D = (5 << 3) | 3 = 43.
        {"repeated byte 43 back", std::string(43, '.').replace(0, 1, 1, 'X'), {0xBD, 0x00}, 3, "XXX"},
        // K = 7 with count byte 255: N = 265, from 300 (0x12C) back.
        {"longest back-reference", std::string(300, 'q').replace(0, 3, "xyz"), {0x71, 0x2C, 0xFF}, 265,
         "xyz" + std::string(262, 'q')},
        // Reversed reference with K = 7 and count 0 (N = 10) from 12 back: positions 10 down to 1.
        {"reversed with count byte", "0123456789abcdefghij", {0xF0, 0x0C, 0x00}, 10, "a987654321"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Decoded d = Decode(c.prior, c.tokens, c.length, 300);
        EXPECT_EQ(d.produced, c.length);
        EXPECT_EQ(d.out, c.expect);
    }
}

TEST(RdatDecode, StopsAtLengthEvenWhenTokensFollow) {
    Bytes tokens = Cat({0x88, 0x03}, "abc");
    tokens = Cat(Cat(tokens, std::string("\x88\x02", 2)), "zz");
    Decoded d = Decode("", tokens, 3);
    EXPECT_EQ(d.produced, 3u);
    EXPECT_EQ(d.out, "abc");

    // A last token that ends past L inside the chunk is decoded whole.
    d = Decode("a", {0x98, 0x00}, 2);
    EXPECT_EQ(d.produced, 3u);
    EXPECT_EQ(d.out, "aaa");
}

TEST(RdatDecode, OverlappingBackReferenceRepeatsThePattern) {
    // 10 01: K = 1, N = 4, D = 1; 20 02: N = 5, D = 2 (both overlap their destination).
    EXPECT_EQ(Decode("a", {0x10, 0x01}, 4).out, "aaaa");
    EXPECT_EQ(Decode("xy", {0x20, 0x02}, 5).out, "xyxyx");
}

// Every bounded fault ends the piece's decoding with a diagnostic; what was produced before it stands.
TEST(RdatDecode, FaultyTokensEndTheDecoding) {
    struct Case {
        const char* what;
        std::string prior;
        Bytes tokens;
        uint32_t room;
        uint32_t produced;
    } cases[] = {
        {"literal run past the chunk's end", "", Cat({0x88, 0x05}, "hello"), 4, 0},
        {"literal run past the piece's end", "", Cat({0x88, 0x05}, "hel"), 64, 0},
        {"token cut after one byte", "", Cat({0x88, 0x01, 'a', 0x88}, ""), 64, 1},
        {"missing count byte", "abcdefghijklmnop", {0x70, 0x05}, 64, 0},
        {"back-reference before the chunk's data", "ab", {0x00, 0x05}, 64, 0},
        {"back-reference of distance 0", "abcd", {0x00, 0x00}, 64, 0},
        {"repeated byte before the chunk's data", "ab", {0x9B, 0x00}, 64, 0},
        {"repeated byte past the chunk's end", "ab", {0x98, 0x10}, 8, 0},
        {"reversed reference of distance 2", "abcdef", {0x80, 0x02}, 64, 0},
        {"reversed reference before the chunk's data", "abcd", {0x90, 0x05}, 64, 0},
        // A literal run of 2, then a reference 9 bytes back.
        {"good literal then a bad reference", "", {0x88, 0x02, 'o', 'k', 0x00, 0x09}, 64, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DiagCapture diag;
        Decoded d = Decode(c.prior, c.tokens, 50, c.room);
        EXPECT_EQ(d.produced, c.produced);
        EXPECT_EQ(diag.lines().size(), 1u);
    }
}

Bytes RdatPiece(uint32_t length, const Bytes& tokens) {
    Bytes p(kRdatTokenOffset + tokens.size(), 0);
    StoreBig<uint32_t>(p.data(), 0x53484F43);
    StoreBig<uint32_t>(p.data() + 0x10, 0x52646174);
    StoreBig<uint32_t>(p.data() + kRdatLengthOffset, length);
    std::copy(tokens.begin(), tokens.end(), p.begin() + kRdatTokenOffset);
    StoreBig<uint32_t>(p.data() + 4, static_cast<uint32_t>(p.size()));
    return p;
}

TEST(RdatPiece, LengthBeyondWhatTheChunkLacksIsRefused) {
    Bytes data(8, 0);
    uint32_t delivered = 5;
    DiagCapture diag;
    Bytes piece = RdatPiece(4, Cat({0x88, 0x04}, "abcd"));
    EXPECT_EQ(Stream_DeliverRdatPiece(piece.data(), static_cast<uint32_t>(piece.size()), data.data(), 8, &delivered),
              kStreamPieceRefused);
    EXPECT_EQ(delivered, 5u);
    EXPECT_EQ(data, Bytes(8, 0));
    EXPECT_TRUE(diag.contains("lacks only 3"));

    // A piece shorter than its header is refused too.
    EXPECT_EQ(Stream_DeliverRdatPiece(piece.data(), 0x43, data.data(), 8, &delivered), kStreamPieceRefused);
}

TEST(RdatPiece, ReferencesReachIntoEarlierPiecesAndBrokenPiecesCountWhatTheyMade) {
    Bytes data(12, 0);
    uint32_t delivered = 0;
    Bytes first = RdatPiece(4, Cat({0x88, 0x04}, "wxyz"));
    EXPECT_EQ(Stream_DeliverRdatPiece(first.data(), static_cast<uint32_t>(first.size()), data.data(), 12, &delivered),
              kStreamPieceDelivered);
    // A reference 4 back, into the first piece's output.
    Bytes second = RdatPiece(4, {0x10, 0x04});
    EXPECT_EQ(Stream_DeliverRdatPiece(second.data(), static_cast<uint32_t>(second.size()), data.data(), 12, &delivered),
              kStreamPieceDelivered);
    EXPECT_EQ(delivered, 8u);
    EXPECT_EQ(std::string(data.begin(), data.begin() + 8), "wxyzwxyz");

    // The third piece promises 4 bytes but breaks after 2: the 2 count, the chunk stays incomplete.
    DiagCapture diag;
    Bytes third = RdatPiece(4, Cat({0x88, 0x02}, "ok"));
    EXPECT_EQ(Stream_DeliverRdatPiece(third.data(), static_cast<uint32_t>(third.size()), data.data(), 12, &delivered),
              kStreamPieceDelivered);
    EXPECT_EQ(delivered, 10u);
    EXPECT_EQ(diag.lines().size(), 1u);

    Bytes last = RdatPiece(2, Cat({0x88, 0x02}, "!!"));
    EXPECT_EQ(Stream_DeliverRdatPiece(last.data(), static_cast<uint32_t>(last.size()), data.data(), 12, &delivered),
              kStreamPieceComplete);
    EXPECT_EQ(delivered, 12u);
    EXPECT_EQ(std::string(data.begin(), data.end()), "wxyzwxyzok!!");
}

TEST(SdatPiece, CopiesAtMostWhatTheChunkLacks) {
    Bytes piece(0x40, 0);
    const std::string body = "0123456789";
    piece.insert(piece.end(), body.begin(), body.end());
    Bytes data(6, 0);
    uint32_t delivered = 2;
    EXPECT_EQ(Stream_DeliverSdatPiece(piece.data(), static_cast<uint32_t>(piece.size()), data.data(), 6, &delivered),
              kStreamPieceComplete);
    EXPECT_EQ(delivered, 6u);
    EXPECT_EQ(Bytes(data.begin() + 2, data.end()), Bytes(body.begin(), body.begin() + 4));
}

// ---- 'Zdat' -------------------------------------------------------------------------------------------

Bytes Deflate(const Bytes& in, int flush) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(in.size() + 1024);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, flush);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

Bytes ZdatPiece(const Bytes& z, size_t from, size_t to) {
    Bytes p(kZdatDataOffset + (to - from), 0);
    StoreBig<uint32_t>(p.data() + kZdatLengthOffset, static_cast<uint32_t>(to - from));
    std::copy(z.begin() + std::ptrdiff_t(from), z.begin() + std::ptrdiff_t(to), p.begin() + kZdatDataOffset);
    return p;
}

Bytes Pattern(size_t n) {
    Bytes b(n);
    for (size_t i = 0; i < n; ++i) b[i] = static_cast<uint8_t>((i * 7) ^ (i >> 5));
    return b;
}

class ZdatTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        Stream_CompressionInit();
    }
    void TearDown() override { Stream_CompressionClose(); }

    EStreamPieceResult Deliver(const Bytes& piece, Bytes& data, uint32_t* delivered) {
        return Stream_DeliverZdatPiece(piece.data(), static_cast<uint32_t>(piece.size()), data.data(),
                                       static_cast<uint32_t>(data.size()), delivered);
    }
};

TEST_F(ZdatTest, OneStreamAcrossPiecesCompletesAtItsEnd) {
    const Bytes plain = Pattern(5000);
    const Bytes z = Deflate(plain, Z_FINISH);
    Bytes data(5000, 0);
    uint32_t delivered = 0;
    const size_t cut = z.size() / 2;
    EXPECT_EQ(Deliver(ZdatPiece(z, 0, cut), data, &delivered), kStreamPieceDelivered);
    EXPECT_EQ(Deliver(ZdatPiece(z, cut, z.size()), data, &delivered), kStreamPieceComplete);
    EXPECT_EQ(delivered, 5000u);
    EXPECT_EQ(data, plain);

    // The inflater was reset at the stream's end: the next chunk inflates from scratch.
    Bytes again(5000, 0);
    delivered = 0;
    EXPECT_EQ(Deliver(ZdatPiece(z, 0, z.size()), again, &delivered), kStreamPieceComplete);
    EXPECT_EQ(again, plain);
}

TEST_F(ZdatTest, ChunkCompletesWhenTheStreamEndsShortOfItsSize) {
    const Bytes plain = Pattern(100);
    const Bytes z = Deflate(plain, Z_FINISH);
    Bytes data(400, 0);
    uint32_t delivered = 0;
    EXPECT_EQ(Deliver(ZdatPiece(z, 0, z.size()), data, &delivered), kStreamPieceComplete);
    EXPECT_EQ(delivered, 100u);
}

TEST_F(ZdatTest, StreamEndingEarlyLeavesTheChunkIncomplete) {
    const Bytes plain = Pattern(3000);
    const Bytes z = Deflate(plain, Z_FINISH);
    Bytes data(3000, 0);
    uint32_t delivered = 0;
    // Only the first two thirds of the stream arrive.
    EXPECT_EQ(Deliver(ZdatPiece(z, 0, z.size() * 2 / 3), data, &delivered), kStreamPieceDelivered);
    EXPECT_LT(delivered, 3000u);
    EXPECT_EQ(Bytes(data.begin(), data.begin() + delivered), Bytes(plain.begin(), plain.begin() + delivered));

    // A new chunk resets the inflater and works again.
    Stream_CompressionReset();
    delivered = 0;
    EXPECT_EQ(Deliver(ZdatPiece(z, 0, z.size()), data, &delivered), kStreamPieceComplete);
    EXPECT_EQ(data, plain);
}

TEST_F(ZdatTest, CorruptDataCountsWhatWasProducedAndIsResynchronised) {
    Bytes garbage(64, 0xFF);
    Bytes data(100, 0);
    uint32_t delivered = 0;
    EXPECT_EQ(Deliver(ZdatPiece(garbage, 0, garbage.size()), data, &delivered), kStreamPieceDelivered);
    EXPECT_EQ(delivered, 0u);
}

TEST_F(ZdatTest, EveryChunkStartsWithAWholeInflaterWhateverTheLastOneResynchronisedOn) {
    const Bytes plain = Pattern(3000);
    const Bytes z = Deflate(plain, Z_FINISH);
    Bytes bad = z;
    bad[z.size() - 1] ^= 1;  // a wrong trailer
    // A chunk whose header is broken and whose resynchronisation finds a flush point before any header
    // was read, then one whose trailer was resynchronised on: the next chunks still have their zlib
    // header read and their trailer checked.
    const Bytes noHeader = {0xFF, 0xFF, 0x00, 0x00, 0xFF, 0xFF, 0x03, 0x00};
    Bytes trailerThenFlush = bad;
    trailerThenFlush.insert(trailerThenFlush.end(), {0x00, 0x00, 0xFF, 0xFF});
    for (const Bytes* broken : {&noHeader, static_cast<const Bytes*>(&trailerThenFlush)}) {
        Stream_CompressionReset();
        Bytes data(3000, 0);
        uint32_t delivered = 0;
        EXPECT_EQ(Deliver(ZdatPiece(*broken, 0, broken->size()), data, &delivered), kStreamPieceDelivered);

        Stream_CompressionReset();
        delivered = 0;
        EXPECT_EQ(Deliver(ZdatPiece(z, 0, z.size()), data, &delivered), kStreamPieceComplete);
        EXPECT_EQ(data, plain);
        Stream_CompressionReset();
        delivered = 0;
        EXPECT_EQ(Deliver(ZdatPiece(bad, 0, bad.size()), data, &delivered), kStreamPieceDelivered);
        EXPECT_EQ(delivered, 3000u);
    }
}

TEST_F(ZdatTest, LengthWordBeyondThePieceIsRefused) {
    const Bytes z = Deflate(Pattern(100), Z_FINISH);
    Bytes piece = ZdatPiece(z, 0, z.size());
    StoreBig<uint32_t>(piece.data() + kZdatLengthOffset, static_cast<uint32_t>(z.size() + 1));
    Bytes data(100, 0);
    uint32_t delivered = 0;
    DiagCapture diag;
    EXPECT_EQ(Deliver(piece, data, &delivered), kStreamPieceRefused);
    EXPECT_EQ(delivered, 0u);
    EXPECT_EQ(diag.lines().size(), 1u);
}

// ---- Adler-32 and the trailer check -------------------------------------------------------------------

TEST(ZdatAdler32, EveryVariantMatchesZlibAtEveryLengthAndAlignment) {
    std::mt19937 rng(43);
    Bytes noise(40000 + 64);
    for (uint8_t& b : noise) b = static_cast<uint8_t>(rng());
    const Bytes full(40000 + 64, 0xFF);  // the largest sums: the runs between reductions must not overflow
    using Variant = uint32_t (*)(uint32_t, const uint8_t*, size_t);
    std::vector<std::pair<const char*, Variant>> variants = {
        {"bytes", &Stream_Adler32Bytes}, {"sse2", &Stream_Adler32Sse2}, {"chosen", &Stream_Adler32}};
    if (Stream_Adler32HaveAvx2()) variants.push_back({"avx2", &Stream_Adler32Avx2});
    const size_t lengths[] = {0, 1, 15, 16, 31, 32, 33, 63, 64, 65, 5535, 5536, 5537, 5552, 5553, 11104, 11111, 40000};
    for (const Bytes* src : {static_cast<const Bytes*>(&noise), &full}) {
        for (const size_t n : lengths) {
            for (size_t offset = 0; offset < 4; ++offset) {
                for (const uint32_t start : {1u, 0xFFF0FFF0u, 0x12345678u % 65521u}) {
                    const uint8_t* p = src->data() + offset;
                    const uint32_t want = static_cast<uint32_t>(adler32(start, p, static_cast<uInt>(n)));
                    for (const auto& [name, fn] : variants)
                        EXPECT_EQ(fn(start, p, n), want) << name << " n=" << n << " offset=" << offset
                                                         << " start=" << start << (src == &full ? " 0xFF" : "");
                }
            }
        }
    }
}

// The delivery with zlib checking the trailer itself, reset whole for every chunk: the loader's own check
// must act exactly so.
class ZlibCheckedInflater {
public:
    ZlibCheckedInflater() { inflateInit2(&z_, 15); }
    ~ZlibCheckedInflater() { inflateEnd(&z_); }
    void Reset() { inflateReset2(&z_, 15); }
    EStreamPieceResult Deliver(const Bytes& piece, Bytes& data, uint32_t* delivered) {
        const uint32_t length = LoadBig<uint32_t>(piece.data() + kZdatLengthOffset);
        const uint32_t lacking = static_cast<uint32_t>(data.size()) - *delivered;
        z_.next_in = const_cast<Bytef*>(piece.data() + kZdatDataOffset);
        z_.avail_in = length;
        z_.next_out = data.data() + *delivered;
        z_.avail_out = lacking;
        const int rc = inflate(&z_, Z_SYNC_FLUSH);
        *delivered += lacking - z_.avail_out;
        EStreamPieceResult result = kStreamPieceDelivered;
        if (rc == Z_STREAM_END) {
            inflateReset(&z_);
            result = kStreamPieceComplete;
        } else if (rc != Z_OK) {
            inflateSync(&z_);
        }
        return result;
    }

private:
    z_stream z_{};
};

// A chunk as its pieces' compressed bytes: the cut points split the stream.
struct TestChunk {
    Bytes stream;
    std::vector<size_t> cuts;
    uint32_t size;
};

// Delivers the chunks, each after a reset as an 'SHDR' piece gives it, through the loader and through
// zlib's own check, and compares every answer, count and byte.
void ExpectSameAsZlibsCheck(const std::vector<TestChunk>& chunks, const std::string& what) {
    // Both inflaters start new (a successful resynchronisation turns either's check off for good).
    Stream_CompressionClose();
    Stream_CompressionInit();
    ZlibCheckedInflater reference;
    for (size_t c = 0; c < chunks.size(); ++c) {
        const TestChunk& chunk = chunks[c];
        Stream_CompressionReset();
        reference.Reset();
        Bytes ours(chunk.size, 0), theirs(chunk.size, 0);
        uint32_t ourCount = 0, theirCount = 0;
        std::vector<size_t> bounds = {0};
        for (size_t cut : chunk.cuts)
            if (cut > bounds.back() && cut < chunk.stream.size()) bounds.push_back(cut);
        bounds.push_back(chunk.stream.size());
        for (size_t k = 0; k + 1 < bounds.size(); ++k) {
            const Bytes piece = ZdatPiece(chunk.stream, bounds[k], bounds[k + 1]);
            const EStreamPieceResult a = Stream_DeliverZdatPiece(piece.data(), static_cast<uint32_t>(piece.size()),
                                                                 ours.data(), chunk.size, &ourCount);
            const EStreamPieceResult b = reference.Deliver(piece, theirs, &theirCount);
            ASSERT_EQ(a, b) << what << ": chunk " << c << " piece " << k;
            ASSERT_EQ(ourCount, theirCount) << what << ": chunk " << c << " piece " << k;
            ASSERT_EQ(ours, theirs) << what << ": chunk " << c << " piece " << k;
        }
    }
}

Bytes RawDeflate(const Bytes& in) {
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, -15, 8, Z_DEFAULT_STRATEGY);
    Bytes out(in.size() + 1024);
    z.next_in = const_cast<Bytef*>(in.data());
    z.avail_in = static_cast<uInt>(in.size());
    z.next_out = out.data();
    z.avail_out = static_cast<uInt>(out.size());
    deflate(&z, Z_FINISH);
    out.resize(out.size() - z.avail_out);
    deflateEnd(&z);
    return out;
}

TEST_F(ZdatTest, TrailerCheckActsAsZlibsOwn) {
    const Bytes plain = Pattern(20000);
    const Bytes good = Deflate(plain, Z_FINISH);
    const size_t n = good.size();
    auto flipped = [&](size_t at) {
        Bytes z = good;
        z[at] ^= 0x10;
        return z;
    };
    // A wrong trailer ending "00 00" followed by "FF FF": the resynchronisation finds its flush point
    // partly in the trailer, and the raw block of the next piece ends the chunk with the check off; the
    // next chunks are checked again.
    Bytes syncInTrailer = good;
    syncInTrailer[n - 2] = syncInTrailer[n - 1] = 0;
    syncInTrailer.push_back(0xFF);
    syncInTrailer.push_back(0xFF);
    const Bytes more = RawDeflate(Pattern(300));
    syncInTrailer.insert(syncInTrailer.end(), more.begin(), more.end());
    syncInTrailer.insert(syncInTrailer.end(), {1, 2, 3, 4});

    struct Case {
        std::string name;
        std::vector<TestChunk> chunks;
    };
    std::vector<Case> cases = {
        {"whole", {{good, {}, 20000}, {good, {n / 3, n / 2}, 20000}}},
        {"short output", {{good, {n / 2}, 12000}, {good, {}, 20000}}},
        {"sync in the trailer, then good and bad chunks",
         {{syncInTrailer, {n / 2, n + 2}, 20300}, {good, {}, 20000}, {flipped(n - 1), {}, 20000}}},
    };
    for (size_t at : {n - 4, n - 3, n - 2, n - 1, n / 2})
        cases.push_back({"flipped byte " + std::to_string(at), {{flipped(at), {n / 4}, 20000}, {good, {}, 20000}}});
    for (size_t cut = n - 6; cut < n; ++cut) {
        cases.push_back({"trailer cut at " + std::to_string(cut), {{good, {cut, cut + 1}, 20000}}});
        cases.push_back({"bad trailer cut at " + std::to_string(cut), {{flipped(n - 2), {cut}, 20000}, {good, {}, 20000}}});
    }
    for (const Case& c : cases) ExpectSameAsZlibsCheck(c.chunks, c.name);

    // Damage anywhere near a stream's end, cut anywhere, chunks after it.
    std::mt19937 rng(4343);
    for (int round = 0; round < 300; ++round) {
        Bytes z = good;
        const int flips = 1 + static_cast<int>(rng() % 3);
        for (int f = 0; f < flips; ++f) {
            const size_t span = round % 2 ? n : 24;
            z[n - 1 - rng() % span] ^= static_cast<uint8_t>(1 + rng() % 255);
        }
        if (round % 5 == 0) z.insert(z.end(), {0, 0, 0xFF, 0xFF});
        std::vector<size_t> cuts = {rng() % n, n - 1 - rng() % 8};
        std::sort(cuts.begin(), cuts.end());
        ExpectSameAsZlibsCheck({{z, cuts, 20000}, {good, {rng() % n}, 20000}, {flipped(n - 3), {}, 20000}},
                               "damaged round " + std::to_string(round));
    }
}

TEST(ZdatInflater, WorksInsideItsOwnHeap) {
    // zlib's state and window both fit the fixed block, and closing gives everything back.
    CoreSetUpOnce();
    const int64_t before = arena_watch::BytesInUse();
    Stream_CompressionInit();
    EXPECT_GT(arena_watch::BytesInUse(), before + 48384);  // the block and the heap's own record
    const Bytes plain = Pattern(70000);
    const Bytes z = Deflate(plain, Z_FINISH);
    Bytes data(plain.size(), 0);
    uint32_t delivered = 0;
    Bytes piece = ZdatPiece(z, 0, z.size());
    EXPECT_EQ(Stream_DeliverZdatPiece(piece.data(), static_cast<uint32_t>(piece.size()), data.data(),
                                      static_cast<uint32_t>(data.size()), &delivered),
              kStreamPieceComplete);
    EXPECT_EQ(data, plain);
    Stream_CompressionClose();
    EXPECT_EQ(arena_watch::BytesInUse(), before);
    // Without the inflater a piece is refused.
    DiagCapture diag;
    delivered = 0;
    EXPECT_EQ(Stream_DeliverZdatPiece(piece.data(), static_cast<uint32_t>(piece.size()), data.data(),
                                      static_cast<uint32_t>(data.size()), &delivered),
              kStreamPieceRefused);
}

}  // namespace
