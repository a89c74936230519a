// Throughput of the stream's data-piece decoders against outside references run on the same payloads:
// 'Zdat' inflation through the loader's inflater against zlib's own inflate, and 'Rdat' and plain pieces
// against memcpy. After the runs the ratios (ours / reference) are printed, from the medians when the
// runs are repeated (`--benchmark_repetitions=N`).
#include <benchmark/benchmark.h>

#include "bench/RatioReporter.h"
#include <zlib.h>

#include <cstdio>
#include <cstring>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "core/GCN_Mem_Alloc.h"
#include "core/MemManager.h"
#include "core/UStreamDecompress.h"
#include "platform/base/Endian.h"
#include "platform/os/OS.h"
#include "tools/writers/GcbWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;
constexpr size_t kPayload = 1 << 20;
// Divides the payload evenly, 1048576 / 16384 = 64 pieces, so the std::min in the loops below
// shortens a piece only if one of these sizes changes.
constexpr size_t kPiece = 16384;

// Course-data-like payload: runs, repeated records with small changes, and some noise.
const Bytes& Payload() {
    // Built on first use and shared from then on. The encoders and the final comparisons must see
    // the same bytes, so nothing may modify it.
    static const Bytes data = [] {
        std::mt19937 rng(42);
        Bytes b;
        b.reserve(kPayload);
        uint8_t record[48];
        for (auto& x : record) x = static_cast<uint8_t>(rng());
        while (b.size() < kPayload) {
            switch (rng() % 4) {
                case 0:
                    b.insert(b.end(), 16 + rng() % 200, static_cast<uint8_t>(rng() % 4));
                    break;
                case 1:
                    // One byte of the record changes before each append, so successive copies are
                    // long near-matches for a compressor rather than exact repeats.
                    record[rng() % 48] = static_cast<uint8_t>(rng());
                    b.insert(b.end(), record, record + 48);
                    break;
                // Takes draws 2 and 3, half of them on average. Values stay below 64, so this
                // noise has few repeats but still leaves entropy coding something to gain.
                default:
                    for (int i = 0; i < 24; ++i) b.push_back(static_cast<uint8_t>(rng() % 64));
            }
        }
        // The last append can overshoot by up to 214 bytes (a run of 215 begun one byte short).
        // The cut makes the size exactly kPayload, which the decoders' totals are checked against.
        b.resize(kPayload);
        return b;
    }();
    return data;
}

// Whole pieces as they lie in a block: header, length word, body.
std::vector<Bytes> ZdatPieces() {
    // All pieces belong to one zlib stream: the deflate state lives across the loop, so a piece
    // may refer back to data in earlier ones. They decode only in order, starting from the first.
    const Bytes& data = Payload();
    std::vector<Bytes> pieces;
    z_stream z{};
    deflateInit2(&z, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY);
    for (size_t off = 0; off < data.size(); off += kPiece) {
        const size_t n = std::min(kPiece, data.size() - off);
        // The 1024 spare bytes leave room for input that does not shrink and for the flush marker
        // or stream trailer.
        Bytes out(kZdatDataOffset + n + 1024);
        z.next_in = const_cast<Bytef*>(data.data() + off);
        z.avail_in = static_cast<uInt>(n);
        z.next_out = out.data() + kZdatDataOffset;
        z.avail_out = static_cast<uInt>(out.size() - kZdatDataOffset);
        // A sync flush pushes out all pending output up to a byte boundary, so each piece decodes
        // to its full share without waiting for the next. Only the last piece ends the stream.
        deflate(&z, off + n == data.size() ? Z_FINISH : Z_SYNC_FLUSH);
        out.resize(out.size() - z.avail_out);
        // Counts the compressed body alone, so it has to follow the trim. With 6000 bytes
        // produced, avail_out is 17408 - 6000 = 11408, the vector shrinks to the header plus 6000,
        // and 6000 is stored.
        StoreBig<uint32_t>(out.data() + kZdatLengthOffset, static_cast<uint32_t>(out.size() - kZdatDataOffset));
        pieces.push_back(std::move(out));
    }
    deflateEnd(&z);
    return pieces;
}

std::vector<Bytes> RdatPieces() {
    const Bytes& data = Payload();
    std::vector<Bytes> pieces;
    for (size_t off = 0; off < data.size(); off += kPiece) {
        const size_t n = std::min(kPiece, data.size() - off);
        Bytes p(kRdatTokenOffset, 0);
        // Unlike the 'Zdat' length word, this one holds the decoded size of the piece, not the
        // number of token bytes.
        StoreBig<uint32_t>(p.data() + kRdatLengthOffset, static_cast<uint32_t>(n));
        const Bytes tokens = gcb::RdatEncode(data.data(), off, off + n);
        p.insert(p.end(), tokens.begin(), tokens.end());
        pieces.push_back(std::move(p));
    }
    return pieces;
}

std::vector<Bytes> SdatPieces() {
    const Bytes& data = Payload();
    std::vector<Bytes> pieces;
    for (size_t off = 0; off < data.size(); off += kPiece) {
        const size_t n = std::min(kPiece, data.size() - off);
        // No length word is written here: the body is simply what follows the header, up to the
        // end of the piece.
        Bytes p(kSdatHeaderSize, 0);
        p.insert(p.end(), data.begin() + off, data.begin() + off + n);
        pieces.push_back(std::move(p));
    }
    return pieces;
}

void Deliver(benchmark::State& state, const std::vector<Bytes>& pieces,
             EStreamPieceResult (*deliver)(const uint8_t*, uint32_t, uint8_t*, uint32_t, uint32_t*)) {
    Bytes chunk(kPayload);
    for (auto _ : state) {
        // Restarts for each pass, so every iteration fills the same chunk from its beginning.
        // Within a pass all the calls share this one count, which must end at kPayload.
        uint32_t delivered = 0;
        for (const Bytes& p : pieces)
            deliver(p.data(), static_cast<uint32_t>(p.size()), chunk.data(), static_cast<uint32_t>(chunk.size()), &delivered);
        if (delivered != kPayload) state.SkipWithError("decoding fell short");
        benchmark::DoNotOptimize(chunk.data());
    }
    // Counts decoded bytes, not piece bytes, so that the rates of all decoders and references can
    // be compared directly.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayload);
    // Done once after the timed loop, so the comparison costs no measured time. It sees what the
    // last pass left in the chunk.
    if (chunk != Payload()) state.SkipWithError("decoded bytes differ");
}

void BM_Zdat_Korvo(benchmark::State& state) {
    // The library may call this function several times while it settles on an iteration count. The
    // static keeps the level 9 deflation to a single run.
    static const std::vector<Bytes> pieces = ZdatPieces();
    // The inflater's heap lies in the game's memory.
    static const bool memoryUp = (OSInit(), Mem_InitOnce(), MemManager_InitAllMemory(), true);
    (void)memoryUp;
    // Needs the heaps set up above. It runs once per call, not per pass, so the inflater has to
    // start afresh by itself when a pass returns to the first piece.
    Stream_CompressionInit();
    Deliver(state, pieces, &Stream_DeliverZdatPiece);
    Stream_CompressionClose();
}

void BM_Zdat_Zlib(benchmark::State& state) {
    static const std::vector<Bytes> pieces = ZdatPieces();
    Bytes chunk(kPayload);
    z_stream z{};
    inflateInit(&z);
    for (auto _ : state) {
        // Rewinds the decoder for the next pass but keeps its allocated state, so allocation stays
        // out of the timing.
        inflateReset(&z);
        z.next_out = chunk.data();
        // The output room covers the whole payload and is set once per pass. inflate advances
        // through it, and each piece's input is used up before next_in is replaced.
        z.avail_out = static_cast<uInt>(chunk.size());
        for (const Bytes& p : pieces) {
            z.next_in = const_cast<Bytef*>(p.data() + kZdatDataOffset);
            z.avail_in = static_cast<uInt>(p.size() - kZdatDataOffset);
            inflate(&z, Z_SYNC_FLUSH);
        }
        benchmark::DoNotOptimize(chunk.data());
    }
    inflateEnd(&z);
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayload);
    if (chunk != Payload()) state.SkipWithError("decoded bytes differ");
}

void BM_Rdat_Korvo(benchmark::State& state) {
    static const std::vector<Bytes> pieces = RdatPieces();
    Deliver(state, pieces, &Stream_DeliverRdatPiece);
}

void BM_Sdat_Korvo(benchmark::State& state) {
    static const std::vector<Bytes> pieces = SdatPieces();
    Deliver(state, pieces, &Stream_DeliverSdatPiece);
}

void BM_Memcpy(benchmark::State& state) {
    const Bytes& data = Payload();
    Bytes chunk(kPayload);
    for (auto _ : state) {
        // Copies in the decoders' piece size rather than in one block, so the reference makes the
        // same 64 steps.
        for (size_t off = 0; off < data.size(); off += kPiece)
            std::memcpy(chunk.data() + off, data.data() + off, std::min(kPiece, data.size() - off));
        benchmark::DoNotOptimize(chunk.data());
    }
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * kPayload);
}

BENCHMARK(BM_Zdat_Korvo);
BENCHMARK(BM_Zdat_Zlib);
BENCHMARK(BM_Rdat_Korvo);
BENCHMARK(BM_Sdat_Korvo);
BENCHMARK(BM_Memcpy);


}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // With --benchmark_repetitions=N every repetition reports under the run's name and the last would
    // stand for the run; the median of the repetitions does when there is one.
    auto find = [&](const char* name) {
        auto it = reporter.rates.find(std::string(name) + "_median");
        // Yields end() when the run did not take place, for instance because a filter left it out.
        // The caller has to test for that.
        return it != reporter.rates.end() ? it : reporter.rates.find(name);
    };
    auto ratio = [&](const char* ours, const char* ref, const char* what) {
        auto a = find(ours);
        auto b = find(ref);
        // Prints nothing for a pair with a missing run, and avoids dividing by a zero rate.
        if (a == reporter.rates.end() || b == reporter.rates.end() || b->second <= 0) return;
        // MB here means 1e6 bytes. Rates of 300e6 and 200e6 print as 300.0, 200.0 and ratio 1.50,
        // so above 1 ours is the faster.
        std::printf("%-34s %8.1f MB/s vs %8.1f MB/s  ratio %.2f\n", what, a->second / 1e6, b->second / 1e6,
                    a->second / b->second);
    };
    std::printf("\n");
    ratio("BM_Zdat_Korvo", "BM_Zdat_Zlib", "Zdat pieces vs zlib inflate");
    ratio("BM_Rdat_Korvo", "BM_Memcpy", "Rdat pieces vs memcpy");
    ratio("BM_Sdat_Korvo", "BM_Memcpy", "plain pieces vs memcpy");
    benchmark::Shutdown();
    return 0;
}
