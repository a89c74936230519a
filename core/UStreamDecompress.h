// Decompression of client-chunk data pieces: the stream's own 'Rdat' token coding and the zlib
// inflation of 'Zdat' pieces, both writing straight into the chunk under assembly.
//
// A piece is the whole 'SHOC' container chunk (header included) as it lies in the block; the chunk under
// assembly is its data area, its data size and the number of bytes delivered so far. Every count, offset
// and length in a piece is checked against the piece and the chunk before use.
#pragma once

#include <cstddef>
#include <cstdint>

// Header sizes of the data pieces and the offsets of their length words.
constexpr uint32_t kSdatHeaderSize = 0x40;
constexpr uint32_t kRdatLengthOffset = 0x40;
constexpr uint32_t kRdatTokenOffset = 0x44;
constexpr uint32_t kZdatLengthOffset = 0x14;
constexpr uint32_t kZdatDataOffset = 0x18;

// Size of the block that zlib's working memory is taken from.
constexpr uint32_t kStreamCompressionHeapSize = 48384;

// Decodes 'Rdat' tokens from in[0, inSize) into data[pos, ...) until `length` bytes are produced.
// `dataSize` is the size of the chunk's data area: no token writes at or beyond it, and no reference
// reads before data[0] or at or beyond the current output position. A token that breaks a bound, or the
// input ending inside a token, ends the decoding with a diagnostic. Returns the bytes produced (at least
// `length` when the decoding completed; the last token may end past `length` inside the chunk).
uint32_t Stream_DecompressChunk(const uint8_t* in, uint32_t inSize, uint8_t* data, uint32_t pos,
                                uint32_t dataSize, uint32_t length);

// What a data piece did to the chunk under assembly.
enum EStreamPieceResult : int32_t {
    kStreamPieceRefused = -1,   // malformed or oversized piece: nothing delivered
    kStreamPieceDelivered = 0,  // bytes delivered (possibly none); the chunk is not complete yet
    kStreamPieceComplete = 1,   // the chunk is complete
};

// Delivers one plain 'SDAT' piece: copies at most what the chunk still lacks; surplus bytes are ignored.
EStreamPieceResult Stream_DeliverSdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered);
// Delivers one 'Rdat' piece: decodes its L bytes at the delivered count, which grows by L. A piece whose
// L exceeds what the chunk still lacks is refused; a decoding that stops early counts what it produced.
EStreamPieceResult Stream_DeliverRdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered);
// Delivers one 'Zdat' piece through the one inflater: inflation with a sync flush into the space the chunk
// still lacks. The chunk is complete when the zlib stream ends with a trailer that matches its data (the
// inflater is then reset). Any other zlib failure, and a trailer that does not match, resynchronises the
// inflater; the bytes produced count all the same.
EStreamPieceResult Stream_DeliverZdatPiece(const uint8_t* piece, uint32_t pieceSize, uint8_t* data,
                                           uint32_t dataSize, uint32_t* delivered);

// Adler-32 of n bytes continued from `adler` (1 for a new stream), as zlib defines it. The loader checks
// each 'Zdat' stream's trailer with it instead of letting zlib compute the sum: this one adds sixteen or
// thirty-two bytes a step (SSE2, or AVX2 where the processor has it), several times faster than zlib's.
uint32_t Stream_Adler32(uint32_t adler, const uint8_t* p, size_t n);
// The variants behind it, for the tests: byte by byte, SSE2, AVX2 (call only where the processor has
// it). Each gives the same sum.
uint32_t Stream_Adler32Bytes(uint32_t adler, const uint8_t* p, size_t n);
uint32_t Stream_Adler32Sse2(uint32_t adler, const uint8_t* p, size_t n);
uint32_t Stream_Adler32Avx2(uint32_t adler, const uint8_t* p, size_t n);
bool Stream_Adler32HaveAvx2();

// The one zlib inflater of the loader.
void Stream_CompressionInit();
void Stream_CompressionClose();
// Resets the inflater whole for a new client chunk (the loader calls it for every 'SHDR' piece): header
// reading and the trailer check are on again whatever the last chunk's resynchronisation turned off.
void Stream_CompressionReset();
// zlib's allocation hooks over the inflater's private heap.
void* Stream_CompressionAlloc(void* opaque, unsigned items, unsigned size);
void Stream_CompressionFree(void* opaque, void* address);
