/*
 * Puts one number or string into a text after checking the text's own conversion against the kind
 * of value. Each formatter asks Fits first, and Fits relies on OneConversion to find the
 * conversion letter. On a mismatch Fits has already written the plain text to the output, so the
 * formatter has nothing left to do.
 */
#include "hud/HudText.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"

namespace {

// The conversion letter of the text's one conversion ('\0' for none), or -1 when the text has more than
// one, an unknown one or a length modifier.
int OneConversion(const char* text) {
    int found = 0;
    for (const char* p = text; *p != 0; ++p) {
        if (*p != '%') continue;
        ++p;
        if (*p == '%') continue;
        while (*p != 0 && std::strchr("-+ #0", *p) != nullptr) ++p;
        while (*p >= '0' && *p <= '9') ++p;
        if (*p == '.') {
            ++p;
            while (*p >= '0' && *p <= '9') ++p;
        }
        // The end of the text is tested first because strchr also matches the terminator. "%d%%"
        // gives 'd', while "%ld", "%*d" and "%d %d" give -1.
        if (*p == 0 || std::strchr("difFgGeEs", *p) == nullptr || found != 0) return -1;
        found = *p;
    }
    return found;
}

// True means that the caller may format. False means that out is already filled, or that there is
// no room to write to. A text without a conversion fits every kind.
bool Fits(const char* text, const char* kinds, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return false;
    if (text == nullptr) text = "";
    const int c = OneConversion(text);
    if (c == 0 || (c > 0 && std::strchr(kinds, c) != nullptr)) return true;
    Diag_Printf("hud: the text \"%s\" is not a format for its value; shown as it stands\n", text);
    // Copied through "%s", so that its percent signs are not read as conversions.
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
    return false;
}

}  // namespace

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
void HudFormatFloat(char* out, int32_t size, const char* text, float value) {
    if (!Fits(text, "fFgGeEdi", out, size)) return;
    const int c = OneConversion(text != nullptr ? text : "");
    if (c == 'd' || c == 'i')  // a whole-number text shows the value truncated
        std::snprintf(out, static_cast<size_t>(size), text, F2I32(value));
    else
        std::snprintf(out, static_cast<size_t>(size), text != nullptr ? text : "", static_cast<double>(value));
}
void HudFormatInt(char* out, int32_t size, const char* text, int32_t value) {
    if (Fits(text, "di", out, size)) std::snprintf(out, static_cast<size_t>(size), text != nullptr ? text : "", value);
}
void HudFormatText(char* out, int32_t size, const char* text, const char* value) {
    if (Fits(text, "s", out, size)) std::snprintf(out, static_cast<size_t>(size), text != nullptr ? text : "", value != nullptr ? value : "");
}
#pragma GCC diagnostic pop
