// Writing the course-toughening chunk 'KPDB': 10-byte records with no header. Each record holds the
// slider values (0-100) for sliders 6, 5, 7, 8, 3, 2, 4, 0 and 1, then a reserved zero byte.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

namespace career {

using KorvoProofRecord = std::array<uint8_t, 9>;

std::vector<uint8_t> BuildKorvoProofChunk(const std::vector<KorvoProofRecord>& records);

}  // namespace career
