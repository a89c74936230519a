// The quoting of identifiers and names that the listing subcommands share.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

namespace quote {

// The id in single quotes, a byte outside printable ASCII as \xHH.
inline std::string Id(uint32_t id) {
    std::string s = "'";
    for (int shift = 24; shift >= 0; shift -= 8) {
        const unsigned c = (id >> shift) & 0xFF;
        char buf[8];
        if (c >= 0x20 && c <= 0x7E) {
            s.push_back(static_cast<char>(c));
        } else {
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        }
    }
    return s + "'";
}

// The name in double quotes; '"' and '\' escaped with '\', control bytes as \xHH.
inline std::string Name(const std::string& name) {
    std::string s = "\"";
    for (unsigned char c : name) {
        if (c == '"' || c == '\\') {
            s.push_back('\\');
            s.push_back(static_cast<char>(c));
        } else if (c < 0x20 || c == 0x7F) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            s += buf;
        } else {
            s.push_back(static_cast<char>(c));
        }
    }
    return s + "\"";
}

}  // namespace quote
