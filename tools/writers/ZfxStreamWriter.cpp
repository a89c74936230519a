/*
 * Packs movie containers into one block-based stream and builds the table of contents that locates
 * them. PackFrontEndStream writes the movies in groups, each starting at a block break, then hands
 * the resulting block numbers and movie names to TocPayload. ContainerTitle works separately,
 * reading a title back out of a finished container.
 */
#include "tools/writers/ZfxStreamWriter.h"

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/ZfxWriter.h"

namespace zfxw {

std::string ContainerTitle(const std::vector<uint8_t>& c) {
    if (c.size() < 17 || LoadBig<uint32_t>(c.data()) != FourCC("zfxf") ||
        LoadBig<uint32_t>(c.data() + 8) != FourCC("titl"))
        return "";
    const uint32_t length = LoadBig<uint32_t>(c.data() + 12);
    // The chunk length includes its own 8-byte header, so length 8 means an empty title; the
    // second test keeps the loop inside the buffer.
    if (length < 8 || length - 8 > c.size() - 16) return "";
    std::string title;
    for (uint32_t i = 0; i < length - 8 && c[16 + i] != 0; ++i) title.push_back(static_cast<char>(c[16 + i]));
    return title;
}

std::vector<uint8_t> TocPayload(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& groups,
                                uint32_t closingBlock) {
    std::vector<uint8_t> out;
    auto offset = [&out](uint32_t block) {
        out.push_back('&');
        out.push_back('=');
        // High byte first; only the low 16 bits survive, so callers must keep block numbers within
        // 0xFFFF.
        out.push_back(static_cast<uint8_t>(block >> 8));
        out.push_back(static_cast<uint8_t>(block));
    };
    for (const auto& [block, names] : groups) {
        offset(block);
        for (const std::string& n : names) {
            out.push_back('&');
            out.insert(out.end(), n.begin(), n.end());
        }
    }
    offset(closingBlock);
    return out;
}

bool PackFrontEndStream(const std::vector<StreamMovie>& movies, uint32_t groupSize, FrontEndStream* out,
                        std::string* error) {
    // Zero would divide by zero in the modulo below.
    if (groupSize == 0) groupSize = 1;
    gcb::GcbWriter writer;
    for (size_t i = 0; i < movies.size(); ++i) {
        if (i % groupSize == 0) writer.AddBlockBreak();
        gcb::ClientChunk chunk;
        chunk.id = FourCC("zfxf");
        chunk.subId = static_cast<uint32_t>(i + 1);
        chunk.data = movies[i].container;
        writer.AddChunk(std::move(chunk));
    }
    if (!writer.Write(&out->gcb, error, &out->groupBlocks)) return false;
    // Index of the last block in use: exactly kBlockSize bytes gives 0, one byte more gives 1.
    out->closingBlock = out->gcb.empty() ? 0 : static_cast<uint32_t>((out->gcb.size() - 1) / gcb::kBlockSize);
    if (out->closingBlock > 0xFFFF) {
        *error =
            "the stream has " + std::to_string(out->closingBlock + 1) + " blocks; block numbers have 16 bits";
        return false;
    }
    std::vector<std::pair<uint32_t, std::vector<std::string>>> groups;
    for (size_t i = 0; i < movies.size(); ++i) {
        // Must match the break condition above: with groupSize 3, movie 3 opens group 1 and takes
        // groupBlocks[1].
        if (i % groupSize == 0) groups.push_back({out->groupBlocks[i / groupSize], {}});
        groups.back().second.push_back(movies[i].name);
    }
    out->toc = TocPayload(groups, out->closingBlock);
    out->tocContainer = WriteContainer("fetoc", {Chunk{"zfxl", out->toc}});
    return true;
}

}  // namespace zfxw
