// Fuzzing harness of localised texts as the UI uses them: a text used as a format through the checked
// formatter (which must never let a text drive a conversion its caller did not supply), and the keyboard's
// UTF-8 walks over the same text. Input: one byte choosing the kinds the caller supplies, then the text.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

#include "ui/UICheckedFormat.h"
#include "ui/UIVirtualKeyboard.h"

namespace fuzz_localised_format {

inline constexpr const char* kKinds[] = {"", "i", "f", "s", "if", "is", "si", "sf", "ii", "fs"};
inline constexpr size_t kKindCount = sizeof kKinds / sizeof kKinds[0];

// The input as a fuzzer seed: the kinds' index, then the text.
inline std::string Input(uint8_t kinds, const std::string& text) { return std::string(1, char(kinds)) + text; }

inline void Run(const uint8_t* in, size_t size) {
    if (size == 0) return;
    const std::string kinds = kKinds[in[0] % kKindCount];
    std::string text(reinterpret_cast<const char*>(in + 1), size - 1);
    text.resize(std::strlen(text.c_str()));  // a localised text ends at its first zero byte
    char out[96];
    const char* t = text.c_str();
    if (kinds.empty()) UICheckedFormat(out, sizeof out, t, "");
    else if (kinds == "i") UICheckedFormat(out, sizeof out, t, "i", -12345);
    else if (kinds == "f") UICheckedFormat(out, sizeof out, t, "f", 1.0e300);
    else if (kinds == "s") UICheckedFormat(out, sizeof out, t, "s", "text");
    else if (kinds == "if") UICheckedFormat(out, sizeof out, t, "if", 7, -2.5);
    else if (kinds == "is") UICheckedFormat(out, sizeof out, t, "is", 7, "text");
    else if (kinds == "si") UICheckedFormat(out, sizeof out, t, "si", "text", 7);
    else if (kinds == "sf") UICheckedFormat(out, sizeof out, t, "sf", "text", 0.125);
    else if (kinds == "ii") UICheckedFormat(out, sizeof out, t, "ii", 1, 2);
    else UICheckedFormat(out, sizeof out, t, "fs", 3.5, "text");
    UICheckedFormat(out, 1, t, "i", 1);

    const auto* u = reinterpret_cast<const uint8_t*>(t);
    const int32_t characters = GetLogicalStrlen(u);
    GetLastUtf8CharacterLength(u);
    for (int32_t n = -1; n <= characters + 1; ++n) {
        const int32_t at = IndexToUTF8Index(u, n);
        if (at < 0 || static_cast<size_t>(at) > text.size()) __builtin_trap();
    }
}

}  // namespace fuzz_localised_format
