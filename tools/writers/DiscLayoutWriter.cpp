/*
 * Builds the folder table of two discs: an 8-byte header with the counts in bytes 0 and 4, then
 * 128-byte path slots, disc one first. Folders past the 127th of a disc are dropped.
 */
#include "tools/writers/DiscLayoutWriter.h"

#include <algorithm>
#include <cstring>

namespace disclayout {

std::vector<uint8_t> Build(const std::vector<std::string>& discOne, const std::vector<std::string>& discTwo) {
    const size_t n1 = std::min<size_t>(discOne.size(), 127);
    const size_t n2 = std::min<size_t>(discTwo.size(), 127);
    std::vector<uint8_t> out(8 + 128 * (n1 + n2), 0);
    out[0] = static_cast<uint8_t>(n1);
    out[4] = static_cast<uint8_t>(n2);
    size_t at = 8;
    for (const auto* list : {&discOne, &discTwo}) {
        const size_t n = list == &discOne ? n1 : n2;
        for (size_t i = 0; i < n; ++i, at += 128) {
            const std::string& path = (*list)[i];
            // Copying at most 127 bytes leaves the slot's last byte 0, so even a cut path stays
            // terminated.
            std::memcpy(out.data() + at, path.data(), std::min<size_t>(path.size(), 127));
        }
    }
    return out;
}

std::vector<uint8_t> SampleLayout() {
    // Each folder ends in "\" and one more character, which the game strips.
    return Build({"data\\StmFiles\\*", "data\\_ASHB\\*", "data\\_ZOZI\\*", "data\\_PUTT\\*", "data\\Char\\*",
                  "data\\Misc\\*", "data\\hbttn2\\*"},
                 {});
}

}  // namespace disclayout
