// Writer of the front-end movie stream: movie containers packed as 'zfxf' chunks of a data-stream file,
// in groups that each start a block, and the container whose 'zfxl' chunk is the stream's table of
// contents ("&=" and a big-endian block number per group, "&" and a name per movie, a closing "&=").
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zfxw {

struct StreamMovie {
    std::string name;  // as listed in the table of contents
    std::vector<uint8_t> container;
};

struct FrontEndStream {
    std::vector<uint8_t> gcb;           // the stream file
    std::vector<uint8_t> toc;           // the 'zfxl' payload
    std::vector<uint8_t> tocContainer;  // a container titled "fetoc" holding it
    std::vector<uint32_t> groupBlocks;  // the first block of each group
    uint32_t closingBlock = 0;          // the stream's last block, named by the closing "&="
};

// The title of a container's head, or "" when it has none.
std::string ContainerTitle(const std::vector<uint8_t>& container);

// A table of contents: per group its block and names, then the closing block.
std::vector<uint8_t> TocPayload(const std::vector<std::pair<uint32_t, std::vector<std::string>>>& groups,
                                uint32_t closingBlock);

// Packs the movies, `groupSize` (1 or more) to a group; each movie's chunk has its 1-based position as
// sub-id. Fails with a message when a chunk cannot be written or a block number does not fit 16 bits.
bool PackFrontEndStream(const std::vector<StreamMovie>& movies, uint32_t groupSize, FrontEndStream* out,
                        std::string* error);

}  // namespace zfxw
