// Texts as korvo-tool prints them: in double quotes, '"' and '\' escaped with '\', control bytes and
// DEL as \xHH.
#pragma once

#include <cstdio>
#include <string>

inline std::string QuotedName(const std::string& name) {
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
