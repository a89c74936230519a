/*
 * Turns a text into output only after proving that its conversions agree, one for one and in
 * order, with the kinds the caller names. The variadic functions collect their arguments and pass
 * them to one helper, which asks UIFormatMatches first; a text that fails is printed through "%s",
 * so its percent signs appear as they are and no argument is read.
 */
#include "ui/UICheckedFormat.h"

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "core/Locale.h"
#include "platform/base/Diag.h"

namespace {

// The letters returned are those of the kinds string, so UIFormatMatches compares them directly; 0
// marks a conversion it must reject.
char KindOf(char conversion) {
    if (conversion == 0) return 0;  // strchr would find the terminator
    if (std::strchr("diuoxX", conversion) != nullptr) return 'i';
    if (std::strchr("fFeEgGaA", conversion) != nullptr) return 'f';
    if (conversion == 's') return 's';
    return 0;
}

bool Format(char* out, int32_t size, const char* text, const char* kinds, const char* key, va_list args) {
    if (out == nullptr || size <= 0) return false;
    // A null text acts as an empty one, which matches only empty kinds; with kinds "i" it is
    // reported and out becomes empty.
    if (text == nullptr) text = "";
    if (kinds == nullptr) kinds = "";
    if (UIFormatMatches(text, kinds)) {
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
        // A result longer than size - 1 characters is cut, and still counts as used.
        std::vsnprintf(out, static_cast<size_t>(size), text, args);
#pragma GCC diagnostic pop
        return true;
    }
    if (key != nullptr)
        Diag_Printf("ui: the text of \"%s\" is not a format of \"%s\"; it is shown as it stands", key, kinds);
    else
        Diag_Printf("ui: the text \"%.40s\" is not a format of \"%s\"; it is shown as it stands", text, kinds);
    std::snprintf(out, static_cast<size_t>(size), "%s", text);
    return false;
}

// Steps over a run of digits; false when it is longer than three.
bool SkipDigits(const char*& c) {
    int32_t digits = 0;
    while (*c >= '0' && *c <= '9') {
        ++c;
        if (++digits > 3) return false;
    }
    return true;
}

}  // namespace

// For example "%-5.2f of %d%%" matches "fi", while "%d" fails against "is".
bool UIFormatMatches(const char* text, const char* kinds) {
    if (text == nullptr || kinds == nullptr) return false;
    const char* want = kinds;
    for (const char* c = text; *c != 0; ++c) {
        if (*c != '%') continue;
        ++c;
        if (*c == '%') continue;
        while (*c != 0 && std::strchr("-+ #0", *c) != nullptr) ++c;
        // A width or precision of more than three digits never matches: the formatter would otherwise
        // build the whole (possibly gigabytes long) field before cutting it to the buffer.
        if (!SkipDigits(c)) return false;
        if (*c == '.') {
            ++c;
            if (!SkipDigits(c)) return false;
        }
        const char kind = KindOf(*c);
        // A surplus conversion fails here too, because want then stands on the terminator, which
        // equals no kind.
        if (kind == 0 || *want != kind) return false;
        ++want;
    }
    return *want == 0;
}

bool UICheckedFormat(char* out, int32_t size, const char* text, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    const bool used = Format(out, size, text, kinds, nullptr, args);
    va_end(args);
    return used;
}

bool UICheckedFormatLocalised(char* out, int32_t size, const char* key, const char* kinds, ...) {
    va_list args;
    va_start(args, kinds);
    const bool used = Format(out, size, Locale_GetString(key), kinds, key != nullptr ? key : "(none)", args);
    va_end(args);
    return used;
}

bool UICheckedFormatLocalisedV(char* out, int32_t size, const char* key, const char* kinds, va_list args) {
    return Format(out, size, Locale_GetString(key), kinds, key != nullptr ? key : "(none)", args);
}
