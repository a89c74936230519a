#include "core/UStreamDecompress.h"

#include <zlib.h>

#if defined(__SSE2__)
#include <immintrin.h>
#endif

#include <algorithm>
#include <cstddef>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Heap.h"
#include "core/UStream.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

namespace {

// Copies n bytes from data[from] to data[to] with from < to, lowest byte first, so that a source that
// overlaps its destination repeats the pattern it has just written.
inline void CopyAscending(uint8_t* data, uint32_t from, uint32_t to, uint32_t n) {
    if (to - from >= n) {
        std::memcpy(data + to, data + from, n);
        return;
    }
    for (uint32_t i = 0; i < n; ++i) data[to + i] = data[from + i];
}

}  // namespace

uint32_t Stream_DecompressChunk(const uint8_t* in, uint32_t inSize, uint8_t* data, uint32_t pos,
                                uint32_t dataSize, uint32_t length) {
    uint32_t ip = 0;
    uint32_t out = pos;
    if (out > dataSize) {
        Diag_Printf("Rdat: output position %u lies beyond the chunk's %u bytes", pos, dataSize);
        return 0;
    }
    while (out - pos < length) {
        const uint32_t tokenAt = ip;
        if (inSize - ip < 2) {
            Diag_Printf("Rdat: the piece ends inside the token at %u after %u of %u bytes", tokenAt, out - pos,
                        length);
            break;
        }
        const uint32_t t = (static_cast<uint32_t>(in[ip]) << 8) | in[ip + 1];
        ip += 2;
        uint32_t k = (t >> 12) & 7;
        uint32_t n;
        if ((t & 0x8800) == 0x8800) {
            if (k == 0) {
                // Literal run.
                n = t & 0x7FF;
                if (inSize - ip < n) {
                    Diag_Printf("Rdat: literal run of %u bytes at %u runs past the piece's end", n, tokenAt);
                    break;
                }
                if (dataSize - out < n) {
                    Diag_Printf("Rdat: literal run of %u bytes at %u writes past the chunk's end", n, tokenAt);
                    break;
                }
                std::memcpy(data + out, in + ip, n);
                ip += n;
            } else {
                // Repeated byte from 1 to 63 bytes back.
                const uint32_t d = ((t >> 5) & 0x38) | k;
                n = (t & 0xFF) + 3;
                if (d > out) {
                    Diag_Printf("Rdat: repeated byte at %u reads %u bytes back, before the chunk's data", tokenAt, d);
                    break;
                }
                if (dataSize - out < n) {
                    Diag_Printf("Rdat: repeated byte of %u at %u writes past the chunk's end", n, tokenAt);
                    break;
                }
                std::memset(data + out, data[out - d], n);
            }
        } else {
            if (k == 7) {
                if (ip >= inSize) {
                    Diag_Printf("Rdat: the piece ends before the count byte of the token at %u", tokenAt);
                    break;
                }
                k += in[ip++];
            }
            n = k + 3;
            const uint32_t d = t & 0xFFF;
            if (dataSize - out < n) {
                Diag_Printf("Rdat: reference of %u bytes at %u writes past the chunk's end", n, tokenAt);
                break;
            }
            if ((t & 0x8000) == 0) {
                // Back-reference, copied in ascending order.
                if (d == 0 || d > out) {
                    Diag_Printf("Rdat: reference at %u with distance %u reads %s", tokenAt, d,
                                d == 0 ? "bytes not yet written" : "before the chunk's data");
                    break;
                }
                CopyAscending(data, out - d, out, n);
            } else {
                // Reversed back-reference: the i-th byte written is the one at out - d + 2 - i. A distance
                // below 3 would read bytes not yet written.
                if (d < 3) {
                    Diag_Printf("Rdat: reversed reference at %u with distance %u reads bytes not yet written",
                                tokenAt, d);
                    break;
                }
                if (static_cast<uint64_t>(d) + n > static_cast<uint64_t>(out) + 3) {
                    Diag_Printf("Rdat: reversed reference at %u reads before the chunk's data", tokenAt);
                    break;
                }
                const uint32_t top = out - d + 2;
                for (uint32_t i = 0; i < n; ++i) data[out + i] = data[top - i];
            }
        }
        out += n;
    }
    return out - pos;
}

EStreamPieceResult Stream_DeliverSdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered) {
    if (pieceSize < kSdatHeaderSize || *delivered > dataSize) {
        Diag_Printf("SDAT piece of %u bytes refused: shorter than its header or the chunk is overfull",
                    pieceSize);
        return kStreamPieceRefused;
    }
    const uint32_t n = std::min(pieceSize - kSdatHeaderSize, dataSize - *delivered);
    if (n) std::memcpy(data + *delivered, piece + kSdatHeaderSize, n);
    *delivered += n;
    return *delivered == dataSize ? kStreamPieceComplete : kStreamPieceDelivered;
}

EStreamPieceResult Stream_DeliverRdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered) {
    if (pieceSize < kRdatTokenOffset || *delivered > dataSize) {
        Diag_Printf("Rdat piece of %u bytes refused: shorter than its header or the chunk is overfull",
                    pieceSize);
        return kStreamPieceRefused;
    }
    const uint32_t length = LoadBig<uint32_t>(piece + kRdatLengthOffset);
    const uint32_t lacking = dataSize - *delivered;
    if (length > lacking) {
        Diag_Printf("Rdat piece refused: it decodes to %u bytes but the chunk lacks only %u", length, lacking);
        return kStreamPieceRefused;
    }
    const uint32_t produced = Stream_DecompressChunk(piece + kRdatTokenOffset, pieceSize - kRdatTokenOffset, data,
                                                     *delivered, dataSize, length);
    *delivered += std::min(produced, length);
    return *delivered == dataSize ? kStreamPieceComplete : kStreamPieceDelivered;
}

// ---- Adler-32 ----------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kAdlerBase = 65521;
// The most bytes whose sums fit 32 bits before they are reduced (zlib's bound), rounded down to whole
// steps of 32 bytes for the vector loops.
constexpr size_t kAdlerRun = 5552;
constexpr size_t kAdlerVectorRun = kAdlerRun / 32 * 32;

}  // namespace

uint32_t Stream_Adler32Bytes(uint32_t adler, const uint8_t* p, size_t n) {
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    while (n) {
        const size_t run = std::min(n, kAdlerRun);
        n -= run;
        for (size_t i = 0; i < run; ++i) {
            s1 += p[i];
            s2 += s1;
        }
        p += run;
        s1 %= kAdlerBase;
        s2 %= kAdlerBase;
    }
    return (s2 << 16) | s1;
}

#if defined(__SSE2__)

// Per run of 32-byte steps: s2 grows by 32 × s1 before each step plus each byte times its distance from
// the step's end (32 down to 1); s1 by the bytes. The vectors hold the parts of these sums in lanes.
uint32_t Stream_Adler32Sse2(uint32_t adler, const uint8_t* p, size_t n) {
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    const __m128i zero = _mm_setzero_si128();
    const __m128i w0 = _mm_setr_epi16(32, 31, 30, 29, 28, 27, 26, 25);
    const __m128i w1 = _mm_setr_epi16(24, 23, 22, 21, 20, 19, 18, 17);
    const __m128i w2 = _mm_setr_epi16(16, 15, 14, 13, 12, 11, 10, 9);
    const __m128i w3 = _mm_setr_epi16(8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 32) {
        const size_t run = std::min(n, kAdlerVectorRun) & ~size_t{31};
        n -= run;
        __m128i vs1 = zero;  // byte sums
        __m128i vps = zero;  // sums of vs1 before each step
        __m128i vs2 = zero;  // weighted byte sums
        for (size_t k = 0; k < run; k += 32) {
            const __m128i a = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k));
            const __m128i b = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p + k + 16));
            vps = _mm_add_epi32(vps, vs1);
            vs1 = _mm_add_epi32(vs1, _mm_add_epi32(_mm_sad_epu8(a, zero), _mm_sad_epu8(b, zero)));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpacklo_epi8(a, zero), w0));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpackhi_epi8(a, zero), w1));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpacklo_epi8(b, zero), w2));
            vs2 = _mm_add_epi32(vs2, _mm_madd_epi16(_mm_unpackhi_epi8(b, zero), w3));
        }
        p += run;
        alignas(16) uint32_t l1[4], lp[4], l2[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(l1), vs1);
        _mm_store_si128(reinterpret_cast<__m128i*>(lp), vps);
        _mm_store_si128(reinterpret_cast<__m128i*>(l2), vs2);
        const uint64_t bytes = uint64_t{l1[0]} + l1[1] + l1[2] + l1[3];
        const uint64_t before = uint64_t{lp[0]} + lp[1] + lp[2] + lp[3];
        const uint64_t weighted = uint64_t{l2[0]} + l2[1] + l2[2] + l2[3];
        s2 = static_cast<uint32_t>((s2 + uint64_t{s1} * run + 32 * before + weighted) % kAdlerBase);
        s1 = static_cast<uint32_t>((s1 + bytes) % kAdlerBase);
    }
    return Stream_Adler32Bytes((s2 << 16) | s1, p, n);
}

__attribute__((target("avx2"))) uint32_t Stream_Adler32Avx2(uint32_t adler, const uint8_t* p, size_t n) {
    uint32_t s1 = adler & 0xFFFF;
    uint32_t s2 = adler >> 16;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i ones = _mm256_set1_epi16(1);
    const __m256i weights = _mm256_setr_epi8(32, 31, 30, 29, 28, 27, 26, 25, 24, 23, 22, 21, 20, 19, 18, 17, 16, 15,
                                             14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1);
    while (n >= 32) {
        const size_t run = std::min(n, kAdlerVectorRun) & ~size_t{31};
        n -= run;
        __m256i vs1 = zero;
        __m256i vps = zero;
        __m256i vs2 = zero;
        for (size_t k = 0; k < run; k += 32) {
            const __m256i a = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p + k));
            vps = _mm256_add_epi32(vps, vs1);
            vs1 = _mm256_add_epi32(vs1, _mm256_sad_epu8(a, zero));
            vs2 = _mm256_add_epi32(vs2, _mm256_madd_epi16(_mm256_maddubs_epi16(a, weights), ones));
        }
        p += run;
        alignas(32) uint32_t l1[8], lp[8], l2[8];
        _mm256_store_si256(reinterpret_cast<__m256i*>(l1), vs1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lp), vps);
        _mm256_store_si256(reinterpret_cast<__m256i*>(l2), vs2);
        uint64_t bytes = 0, before = 0, weighted = 0;
        for (int i = 0; i < 8; ++i) {
            bytes += l1[i];
            before += lp[i];
            weighted += l2[i];
        }
        s2 = static_cast<uint32_t>((s2 + uint64_t{s1} * run + 32 * before + weighted) % kAdlerBase);
        s1 = static_cast<uint32_t>((s1 + bytes) % kAdlerBase);
    }
    return Stream_Adler32Bytes((s2 << 16) | s1, p, n);
}

bool Stream_Adler32HaveAvx2() {
    static const bool have = [] {
        __builtin_cpu_init();  // in case the first call comes before the program's constructors have run
        return __builtin_cpu_supports("avx2") != 0;
    }();
    return have;
}

uint32_t Stream_Adler32(uint32_t adler, const uint8_t* p, size_t n) {
    return Stream_Adler32HaveAvx2() ? Stream_Adler32Avx2(adler, p, n) : Stream_Adler32Sse2(adler, p, n);
}

#else

uint32_t Stream_Adler32Sse2(uint32_t adler, const uint8_t* p, size_t n) { return Stream_Adler32Bytes(adler, p, n); }
uint32_t Stream_Adler32Avx2(uint32_t adler, const uint8_t* p, size_t n) { return Stream_Adler32Bytes(adler, p, n); }
bool Stream_Adler32HaveAvx2() { return false; }
uint32_t Stream_Adler32(uint32_t adler, const uint8_t* p, size_t n) { return Stream_Adler32Bytes(adler, p, n); }

#endif

// ---- the 'Zdat' inflater ------------------------------------------------------------------------------

namespace {

z_stream gZStream;
bool gZReady = false;

// zlib is told not to compute the Adler-32 of what it inflates (its own sum takes a tenth of the
// inflation's time); the loader computes it here and checks each stream's trailer, failing a mismatch the
// way zlib's check would. zlib stops checking once a resynchronisation succeeds, and so does this, until
// the next chunk's reset.
bool gZCheck = true;
uint32_t gZAdler = 1;   // the sum of the current stream's output so far
uint8_t gZTail[4] = {};  // the last four bytes the inflater consumed: the trailer when the stream ends

void ZStartStream() {
    gZAdler = 1;
    std::memset(gZTail, 0, sizeof gZTail);
}

void ZRememberTail(const uint8_t* in, uint32_t n) {
    if (n >= 4) {
        std::memcpy(gZTail, in + n - 4, 4);
    } else if (n) {
        std::memmove(gZTail, gZTail + n, 4 - n);
        std::memcpy(gZTail + 4 - n, in, n);
    }
}

// zlib's memory: a sub-heap over one block of its own, so inflation never touches the general heaps.
uint8_t* gZHeapBlock = nullptr;
HE_SHeap* gZHeap = nullptr;
constexpr unsigned long kZHeapBlocks = 100;

// zlib's state holds host pointers, so its blocks are aligned for them (8 bytes on this host) rather
// than to the 4 bytes that serve a 32-bit machine.
constexpr unsigned long kZHeapAlignment = alignof(void*) > 4 ? alignof(void*) : 4;

void ReleaseZHeap() {
    if (gZHeap) HE_vDeleteHeap(gZHeap);
    gZHeap = nullptr;
    gGolfAllocator.Free(gZHeapBlock, 0);
    gZHeapBlock = nullptr;
}

}  // namespace

void* Stream_CompressionAlloc(void* /*opaque*/, unsigned items, unsigned size) {
    if (!gZHeap) return nullptr;
    const uint64_t want = static_cast<uint64_t>(items) * size;
    if (want == 0 || want > kStreamCompressionHeapSize) return nullptr;
    const unsigned long address = HE_uiAlloc(gZHeap, static_cast<unsigned long>(want), kZHeapAlignment);
    return address != 0 ? reinterpret_cast<void*>(static_cast<uintptr_t>(address)) : nullptr;
}

void Stream_CompressionFree(void* /*opaque*/, void* address) {
    if (gZHeap && address) HE_vFree(gZHeap, static_cast<unsigned long>(reinterpret_cast<uintptr_t>(address)));
}

void Stream_CompressionInit() {
    if (gZReady) return;
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair placement(QV::kTagPlacement, 0, &cls);
    const QV::TagValuePair align(QV::kTagAlignment, 16, &placement);
    gZHeapBlock = static_cast<uint8_t*>(gGolfAllocator.Alloc(kStreamCompressionHeapSize, align));
    if (gZHeapBlock) {
        const Allocator heapAllocator(0, kMemoryPoolDefault, 1, 16);
        gZHeap = HE_spCreateHeap(heapAllocator, kStreamCompressionHeapSize,
                                 static_cast<unsigned long>(reinterpret_cast<uintptr_t>(gZHeapBlock)),
                                 kZHeapBlocks);
    }
    if (!gZHeap) {
        Diag_Printf("Zdat: no memory for the inflater's heap");
        ReleaseZHeap();
        return;
    }
    std::memset(&gZStream, 0, sizeof gZStream);
    gZStream.zalloc = &Stream_CompressionAlloc;
    gZStream.zfree = &Stream_CompressionFree;
    gZStream.opaque = nullptr;
    const int rc = inflateInit2_(&gZStream, 15, "1.1.3", static_cast<int>(sizeof(z_stream)));
    if (rc != Z_OK) {
        Diag_Printf("Zdat: the inflater did not start (zlib %d)", rc);
        ReleaseZHeap();
        return;
    }
    inflateValidate(&gZStream, 0);
    gZCheck = true;
    ZStartStream();
    gZReady = true;
}

void Stream_CompressionClose() {
    if (gZReady) inflateEnd(&gZStream);
    gZReady = false;
    ReleaseZHeap();
}

void Stream_CompressionReset() {
    // A whole reset: a resynchronisation in an earlier chunk may have turned zlib's header reading off
    // (one before any header was read makes zlib take what follows as raw deflate data, which a plain
    // reset keeps), and every chunk is a zlib stream of its own with its own check.
    if (gZReady) {
        inflateReset2(&gZStream, 15);
        inflateValidate(&gZStream, 0);
    }
    gZCheck = true;
    ZStartStream();
}

EStreamPieceResult Stream_DeliverZdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered) {
    if (pieceSize < kZdatDataOffset || *delivered > dataSize) {
        Diag_Printf("Zdat piece of %u bytes refused: shorter than its header or the chunk is overfull",
                    pieceSize);
        return kStreamPieceRefused;
    }
    const uint32_t length = LoadBig<uint32_t>(piece + kZdatLengthOffset);
    if (length > pieceSize - kZdatDataOffset) {
        Diag_Printf("Zdat piece refused: %u compressed bytes in a piece of %u", length, pieceSize);
        return kStreamPieceRefused;
    }
    if (!gZReady) {
        Diag_Printf("Zdat piece refused: the inflater is not running");
        return kStreamPieceRefused;
    }
    const uint32_t lacking = dataSize - *delivered;
    gZStream.next_in = const_cast<Bytef*>(piece + kZdatDataOffset);
    gZStream.avail_in = length;
    // zlib refuses a null output even when there is no room; a chunk with no data has no buffer.
    static uint8_t sNoRoom;
    gZStream.next_out = data ? data + *delivered : &sNoRoom;
    gZStream.avail_out = lacking;
    int rc = inflate(&gZStream, Z_SYNC_FLUSH);
    const uint32_t produced = lacking - gZStream.avail_out;
    if (gZCheck) {
        if (produced) gZAdler = Stream_Adler32(gZAdler, data + *delivered, produced);
        ZRememberTail(piece + kZdatDataOffset, length - gZStream.avail_in);
        if (rc == Z_STREAM_END && LoadBig<uint32_t>(gZTail) != gZAdler) {
            // zlib's check would have failed here with the trailer still in its bit buffer, where a
            // resynchronisation searches it first: it is put back there.
            inflatePrime(&gZStream, 16, gZTail[0] | (gZTail[1] << 8));
            inflatePrime(&gZStream, 16, gZTail[2] | (gZTail[3] << 8));
            rc = Z_DATA_ERROR;
        }
    }
    *delivered += produced;
    EStreamPieceResult result = kStreamPieceDelivered;
    if (rc == Z_STREAM_END) {
        inflateReset(&gZStream);
        ZStartStream();
        result = kStreamPieceComplete;
    } else if (rc != Z_OK) {
        // Searches the rest of this piece for a flush point; the next piece goes on from there.
        if (inflateSync(&gZStream) == Z_OK) gZCheck = false;
    }
    // The piece and the chunk are not the inflater's to keep.
    gZStream.next_in = nullptr;
    gZStream.avail_in = 0;
    gZStream.next_out = nullptr;
    gZStream.avail_out = 0;
    return result;
}
