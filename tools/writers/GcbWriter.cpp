#include "tools/writers/GcbWriter.h"

#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <map>

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace gcb {

// ---- 'Rdat' encoder ------------------------------------------------------------------------------------

namespace {

constexpr uint32_t kMaxLiteral = 0x7FF;
constexpr uint32_t kMaxDistance = 0xFFF;
constexpr uint32_t kMinMatch = 3;
constexpr uint32_t kMaxMatch = 265;   // K = 7 plus a count byte of 255, plus 3
constexpr uint32_t kMaxRepeat = 258;  // (T & 0xFF) + 3
constexpr int kHashBits = 15;
constexpr int kMaxChain = 48;

inline uint32_t Hash3(const uint8_t* p) {
    const uint32_t v = (static_cast<uint32_t>(p[0]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[2];
    return (v * 2654435761u) >> (32 - kHashBits);
}

void PutToken(std::vector<uint8_t>& out, uint32_t t) {
    out.push_back(static_cast<uint8_t>(t >> 8));
    out.push_back(static_cast<uint8_t>(t));
}

void FlushLiterals(std::vector<uint8_t>& out, const uint8_t* data, size_t from, size_t to) {
    while (from < to) {
        const uint32_t n = static_cast<uint32_t>(std::min<size_t>(to - from, kMaxLiteral));
        PutToken(out, 0x8800 | n);
        out.insert(out.end(), data + from, data + from + n);
        from += n;
    }
}

}  // namespace

std::vector<uint8_t> RdatEncode(const uint8_t* data, size_t begin, size_t end) {
    std::vector<uint8_t> out;
    if (begin >= end) return out;
    std::vector<int32_t> head(size_t{1} << kHashBits, -1);
    const size_t window = begin > kMaxDistance ? begin - kMaxDistance : 0;
    std::vector<int32_t> prev(end - window, -1);  // chain links, indexed by position - window
    auto insert = [&](size_t p) {
        if (p + 2 >= end) return;
        const uint32_t h = Hash3(data + p);
        prev[p - window] = head[h];
        head[h] = static_cast<int32_t>(p);
    };
    for (size_t p = window; p < begin; ++p) insert(p);

    size_t litStart = begin;
    size_t pos = begin;
    while (pos < end) {
        const size_t avail = end - pos;
        // A run of the byte just before: a repeated-byte token at distance 1.
        uint32_t run = 0;
        if (pos > 0) {
            const uint8_t b = data[pos - 1];
            const size_t lim = std::min<size_t>(avail, kMaxRepeat);
            while (run < lim && data[pos + run] == b) ++run;
        }
        // The longest earlier match that does not overlap the bytes it produces.
        uint32_t bestLen = 0;
        uint32_t bestDist = 0;
        if (avail >= kMinMatch) {
            int32_t c = head[Hash3(data + pos)];
            for (int chain = 0; c >= 0 && chain < kMaxChain; ++chain) {
                const size_t cand = static_cast<size_t>(c);
                const size_t dist = pos - cand;
                if (dist > kMaxDistance) break;
                const size_t lim = std::min<size_t>({avail, kMaxMatch, dist});
                uint32_t len = 0;
                while (len < lim && data[cand + len] == data[pos + len]) ++len;
                if (len > bestLen) {
                    bestLen = len;
                    bestDist = static_cast<uint32_t>(dist);
                    // Farther candidates may match longer while this one was cut by its own distance.
                    if (len == std::min<size_t>(avail, kMaxMatch)) break;
                }
                c = prev[cand - window];
            }
        }
        uint32_t used = 0;
        if (run >= kMinMatch && run >= bestLen) {
            FlushLiterals(out, data, litStart, pos);
            // D = 1: K = 1, no high distance bits.
            PutToken(out, 0x8800 | (1u << 12) | (run - 3));
            used = run;
        } else if (bestLen >= kMinMatch) {
            FlushLiterals(out, data, litStart, pos);
            if (bestLen <= 9) {
                PutToken(out, ((bestLen - 3) << 12) | bestDist);
            } else {
                PutToken(out, (7u << 12) | bestDist);
                out.push_back(static_cast<uint8_t>(bestLen - 10));
            }
            used = bestLen;
        }
        if (used == 0) {
            insert(pos);
            ++pos;
            continue;
        }
        for (uint32_t i = 0; i < used; ++i) insert(pos + i);
        pos += used;
        litStart = pos;
    }
    FlushLiterals(out, data, litStart, end);
    return out;
}

// ---- file layout -----------------------------------------------------------------------------------

void GcbWriter::AddChunk(ClientChunk chunk) {
    Item it;
    it.chunk = std::move(chunk);
    items_.push_back(std::move(it));
}

void GcbWriter::AddStreamName(const std::string& name, bool newBlock) {
    Item it;
    it.isStreamName = true;
    it.newBlock = newBlock;
    it.streamName = name;
    items_.push_back(std::move(it));
}

namespace {

void PadTo4(std::vector<uint8_t>& v) {
    while (v.size() % 4) v.push_back(0);
}

std::vector<uint8_t> PieceHeader(uint32_t subTag, uint32_t headerSize) {
    std::vector<uint8_t> p(headerSize, 0);
    StoreBig<uint32_t>(p.data(), FourCC("SHOC"));
    StoreBig<uint32_t>(p.data() + 0x10, subTag);
    return p;
}

void SetSize(std::vector<uint8_t>& chunk) { StoreBig<uint32_t>(chunk.data() + 4, static_cast<uint32_t>(chunk.size())); }

// Lays container chunks into blocks.
class BlockPacker {
public:
    std::vector<uint8_t>& file() { return file_; }

    bool Place(const std::vector<uint8_t>& chunk, std::string* error) {
        if (chunk.size() > kBlockSize) {
            *error = "a container chunk of " + std::to_string(chunk.size()) + " bytes does not fit a block";
            return false;
        }
        const size_t size = chunk.size();
        if (!(used_ + size == kBlockSize || used_ + size + kFillChunkSize <= kBlockSize)) CloseBlock();
        file_.insert(file_.end(), chunk.begin(), chunk.end());
        used_ += size;
        if (used_ == kBlockSize) used_ = 0;
        return true;
    }

    // Ends the block's content with 'FILL' and pads it out with zeros; an empty block stays unopened.
    void CloseBlock() {
        if (used_ == 0) return;
        AppendFill(kBlockSize - used_);
        file_.resize(file_.size() + (kBlockSize - used_ - kFillChunkSize), 0);
        used_ = 0;
    }

    void Finish(bool padLastBlock) {
        if (used_ == 0) return;
        if (padLastBlock) {
            CloseBlock();
            return;
        }
        AppendFill(kFillChunkSize);
        used_ = 0;
    }

private:
    void AppendFill(uint32_t size) {
        uint8_t fill[kFillChunkSize];
        StoreBig<uint32_t>(fill, FourCC("FILL"));
        StoreBig<uint32_t>(fill + 4, size);
        file_.insert(file_.end(), fill, fill + kFillChunkSize);
    }

    std::vector<uint8_t> file_;
    size_t used_ = 0;
};

// Deflates a chunk's data in pieces: a sync flush ends every piece but the last, which ends the stream.
class PieceDeflater {
public:
    PieceDeflater() {
        std::memset(&z_, 0, sizeof z_);
        ok_ = deflateInit2(&z_, 9, Z_DEFLATED, 15, 8, Z_DEFAULT_STRATEGY) == Z_OK;
    }
    ~PieceDeflater() {
        if (ok_) deflateEnd(&z_);
    }
    bool ok() const { return ok_; }

    std::vector<uint8_t> Piece(const uint8_t* in, size_t n, bool last) {
        std::vector<uint8_t> out;
        z_.next_in = const_cast<Bytef*>(in);
        z_.avail_in = static_cast<uInt>(n);
        const int flush = last ? Z_FINISH : Z_SYNC_FLUSH;
        uint8_t buf[4096];
        for (;;) {
            z_.next_out = buf;
            z_.avail_out = sizeof buf;
            const int rc = deflate(&z_, flush);
            out.insert(out.end(), buf, buf + (sizeof buf - z_.avail_out));
            if (rc == Z_STREAM_END) break;
            if (z_.avail_out != 0 && z_.avail_in == 0) break;
            if (rc != Z_OK && rc != Z_BUF_ERROR) break;
        }
        return out;
    }

private:
    z_stream z_;
    bool ok_ = false;
};

bool WriteClientChunk(BlockPacker& packer, const ClientChunk& c, const uint32_t nameOffsets[3], std::string* error) {
    const std::string what = "chunk " + std::to_string(c.subId);
    if (c.pieceSize == 0) {
        *error = what + ": piece size 0";
        return false;
    }
    if (c.data.size() > 0xFFFFFFFFu) {
        *error = what + ": data too large";
        return false;
    }
    auto encodingOf = [&](size_t i) {
        if (c.pieceEncodings.empty()) return c.encoding;
        return c.pieceEncodings[std::min(i, c.pieceEncodings.size() - 1)];
    };
    const size_t pieces = c.data.empty() ? 1 : (c.data.size() + c.pieceSize - 1) / c.pieceSize;
    bool anyZ = false;
    bool allZ = true;
    for (size_t i = 0; i < pieces; ++i) {
        const bool z = encodingOf(i) == Encoding::Zdat;
        anyZ = anyZ || z;
        allZ = allZ && z;
    }
    if (anyZ && !allZ) {
        *error = what + ": Zdat pieces cannot be mixed with other pieces";
        return false;
    }

    std::vector<uint8_t> shdr = PieceHeader(FourCC("SHDR"), kShdrPieceSize);
    StoreBig<uint32_t>(shdr.data() + 0x14, c.memoryClass);
    StoreBig<uint32_t>(shdr.data() + 0x18, c.id);
    StoreBig<uint32_t>(shdr.data() + 0x1C, c.subId);
    StoreBig<uint32_t>(shdr.data() + 0x20, static_cast<uint32_t>(c.data.size()));
    for (int k = 0; k < 3; ++k) StoreBig<uint32_t>(shdr.data() + 0x24 + 4 * k, nameOffsets[k]);
    SetSize(shdr);
    if (!packer.Place(shdr, error)) return false;

    PieceDeflater deflater;
    if (anyZ && !deflater.ok()) {
        *error = what + ": zlib did not start";
        return false;
    }
    for (size_t i = 0; i < pieces; ++i) {
        const size_t off = i * c.pieceSize;
        const size_t n = std::min<size_t>(c.pieceSize, c.data.size() - off);
        const bool last = i + 1 == pieces;
        std::vector<uint8_t> piece;
        switch (encodingOf(i)) {
            case Encoding::Plain:
                piece = PieceHeader(FourCC("SDAT"), 0x40);
                piece.insert(piece.end(), c.data.begin() + off, c.data.begin() + off + n);
                // Surplus bytes after the chunk's end are ignored, so only the last piece is padded.
                if (last) PadTo4(piece);
                break;
            case Encoding::Rdat: {
                piece = PieceHeader(FourCC("Rdat"), 0x44);
                StoreBig<uint32_t>(piece.data() + 0x40, static_cast<uint32_t>(n));
                const std::vector<uint8_t> tokens = RdatEncode(c.data.data(), off, off + n);
                piece.insert(piece.end(), tokens.begin(), tokens.end());
                PadTo4(piece);
                break;
            }
            case Encoding::Zdat: {
                piece = PieceHeader(FourCC("Zdat"), 0x18);
                const std::vector<uint8_t> z = deflater.Piece(c.data.data() + off, n, last);
                StoreBig<uint32_t>(piece.data() + 0x14, static_cast<uint32_t>(z.size()));
                piece.insert(piece.end(), z.begin(), z.end());
                PadTo4(piece);
                break;
            }
        }
        SetSize(piece);
        if (piece.size() > kBlockSize) {
            *error = what + ": a piece of " + std::to_string(piece.size()) +
                     " bytes does not fit a block; lower the piece size";
            return false;
        }
        if (!packer.Place(piece, error)) return false;
    }
    return true;
}

}  // namespace

void GcbWriter::AddBlockBreak() {
    Item it;
    it.isBlockBreak = true;
    items_.push_back(std::move(it));
}

bool GcbWriter::Write(std::vector<uint8_t>* out, std::string* error) const { return Write(out, error, nullptr); }

bool GcbWriter::Write(std::vector<uint8_t>* out, std::string* error, std::vector<uint32_t>* breakBlocks) const {
    std::string localError;
    if (!error) error = &localError;
    // The name block: an empty text at offset 0, then every distinct name once.
    std::vector<uint8_t> names(1, 0);
    std::map<std::string, uint32_t> offsets;
    for (const Item& it : items_) {
        if (it.isStreamName || it.isBlockBreak) continue;
        for (const std::string& n : it.chunk.names) {
            if (n.empty() || offsets.count(n)) continue;
            if (n.find('\0') != std::string::npos) {
                *error = "a chunk name holds a zero byte";
                return false;
            }
            offsets[n] = static_cast<uint32_t>(names.size());
            names.insert(names.end(), n.begin(), n.end());
            names.push_back(0);
        }
    }

    BlockPacker packer;
    ClientChunk nameBlock;
    nameBlock.id = FourCC("RPNS");
    nameBlock.subId = nameBlockSubId_;
    nameBlock.memoryClass = 1;
    nameBlock.data = std::move(names);
    const uint32_t none[3] = {0, 0, 0};
    if (!WriteClientChunk(packer, nameBlock, none, error)) return false;

    if (breakBlocks) breakBlocks->clear();
    for (const Item& it : items_) {
        if (it.isBlockBreak) {
            packer.CloseBlock();
            if (breakBlocks) breakBlocks->push_back(static_cast<uint32_t>(packer.file().size() / kBlockSize));
            continue;
        }
        if (it.isStreamName) {
            std::vector<uint8_t> swvr(kSwvrChunkSize, 0);
            StoreBig<uint32_t>(swvr.data(), FourCC("SWVR"));
            SetSize(swvr);
            std::memcpy(swvr.data() + 0x40, it.streamName.data(), std::min<size_t>(16, it.streamName.size()));
            if (it.newBlock) packer.CloseBlock();
            if (!packer.Place(swvr, error)) return false;
            continue;
        }
        uint32_t nameOffsets[3];
        for (int k = 0; k < 3; ++k) nameOffsets[k] = it.chunk.names[k].empty() ? 0 : offsets[it.chunk.names[k]];
        if (!WriteClientChunk(packer, it.chunk, nameOffsets, error)) return false;
    }
    packer.Finish(padLastBlock_);
    *out = std::move(packer.file());
    return true;
}

}  // namespace gcb
