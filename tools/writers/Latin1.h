#pragma once

#include <cstdint>
#include <string>

namespace writers {

// UTF-8 text as the Latin-1 codes the game's bitmap fonts and string tables use; false on a character beyond
// Latin-1 or broken UTF-8.
inline bool ToLatin1(const std::string& in, std::string* out) {
    out->clear();
    for (size_t i = 0; i < in.size(); ++i) {
        const uint8_t c = static_cast<uint8_t>(in[i]);
        if (c < 0x80) {
            *out += static_cast<char>(c);
        } else if ((c & 0xE0) == 0xC0 && i + 1 < in.size() && c <= 0xC3) {
            const uint8_t d = static_cast<uint8_t>(in[++i]);
            if ((d & 0xC0) != 0x80) return false;
            *out += static_cast<char>(((c & 0x1F) << 6) | (d & 0x3F));
        } else {
            return false;
        }
    }
    return true;
}

}  // namespace writers
