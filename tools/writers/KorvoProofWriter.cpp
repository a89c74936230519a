#include "tools/writers/KorvoProofWriter.h"

namespace career {

std::vector<uint8_t> BuildKorvoProofChunk(const std::vector<KorvoProofRecord>& records) {
    std::vector<uint8_t> out;
    out.reserve(records.size() * 10);
    for (const KorvoProofRecord& r : records) {
        out.insert(out.end(), r.begin(), r.end());
        out.push_back(0);  // reserved
    }
    return out;
}

}  // namespace career
