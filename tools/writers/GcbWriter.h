// Writer of data-stream files (".gcb"): client chunks announced by 'SHDR' pieces and carried by
// plain ('SDAT'), run-length and back-reference coded ('Rdat') or zlib-compressed ('Zdat') data pieces,
// packed into 24,576-byte blocks of big-endian container chunks.
//
// The file begins with the name block ('RPNS') that holds every chunk's names; then the chunks follow in
// the order they were added. A container chunk never crosses a block: a piece that does not fit the rest
// of a block moves to the next one, and the block is closed with a 'FILL' chunk. The last block is short
// (its content ends with 'FILL') unless asked to be padded out.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace gcb {

constexpr uint32_t kBlockSize = 24576;
constexpr uint32_t kShdrPieceSize = 0x40;
constexpr uint32_t kSwvrChunkSize = 0x50;
constexpr uint32_t kFillChunkSize = 8;
constexpr uint32_t kDefaultPieceSize = 16384;

enum class Encoding { Plain, Rdat, Zdat };

struct ClientChunk {
    uint32_t id = 0;
    uint32_t subId = 0;
    uint32_t memoryClass = 1;
    std::string names[3];  // empty: offset 0 of the name block, an empty text
    std::vector<uint8_t> data;
    Encoding encoding = Encoding::Plain;
    // Plain data bytes carried by each data piece (the last piece carries the rest).
    uint32_t pieceSize = kDefaultPieceSize;
    // Per-piece encodings, overriding `encoding`: piece i uses entry min(i, size - 1). Plain and 'Rdat'
    // pieces mix freely; 'Zdat' pieces form one zlib stream and cannot be mixed with the others.
    std::vector<Encoding> pieceEncodings;
};

// Encodes data[begin, end) as 'Rdat' tokens. References may reach back into data[0, begin), which the
// decoder has already produced in the same chunk. Emits literal runs, repeated bytes at distance 1 and
// back-references that never overlap their destination: only tokens with a defined outcome.
std::vector<uint8_t> RdatEncode(const uint8_t* data, size_t begin, size_t end);

class GcbWriter {
public:
    explicit GcbWriter(uint32_t nameBlockSubId = 0) : nameBlockSubId_(nameBlockSubId) {}

    void AddChunk(ClientChunk chunk);
    // A 'SWVR' stream-name chunk (16 characters at offset 0x40). With `newBlock` it opens a block of its
    // own, which ends the reading of the file before it; otherwise it only names the stream.
    void AddStreamName(const std::string& name, bool newBlock);
    // Closes the current block, so the next chunk starts a block of its own (nothing when the block is
    // still empty).
    void AddBlockBreak();
    // The chunks added so far, in order.
    std::vector<ClientChunk> Chunks() const {
        std::vector<ClientChunk> out;
        for (const Item& i : items_)
            if (!i.isStreamName && !i.isBlockBreak) out.push_back(i.chunk);
        return out;
    }
    // Pads the last block out to a full 24,576 bytes instead of ending the file short.
    void SetPadLastBlock(bool pad) { padLastBlock_ = pad; }

    // Writes the file. Fails with a message when a piece cannot fit a block or a chunk is malformed.
    bool Write(std::vector<uint8_t>* out, std::string* error) const;
    // The same, also giving the block that follows each block break, in order.
    bool Write(std::vector<uint8_t>* out, std::string* error, std::vector<uint32_t>* breakBlocks) const;

private:
    struct Item {
        bool isStreamName = false;
        bool isBlockBreak = false;
        bool newBlock = false;
        std::string streamName;
        ClientChunk chunk;
    };
    uint32_t nameBlockSubId_;
    bool padLastBlock_ = false;
    std::vector<Item> items_;
};

}  // namespace gcb
