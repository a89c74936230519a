// Localised texts used as formats. A text from the disc decides nothing about what the formatter reads:
// it is used as a format only when its conversions are exactly those the caller supplies, in order and of
// the same kind; otherwise it is shown as it stands.
#pragma once

#include <cstdarg>
#include <cstdint>

// The kinds a caller lists, one letter per value it supplies, in order:
//   'i' an integer (int), 'f' a floating value (double), 's' a text (const char*).
// A matching conversion may carry the flags "-+ #0", a numeric width and a numeric precision of at most
// three digits each; "%%" may
// stand anywhere. Integer conversions are d i u o x X, floating ones f F e E g G a A, text s. Length
// modifiers, "*", positional arguments, "%n", "%p", "%c" and a bare "%" at the end never match.
bool UIFormatMatches(const char* text, const char* kinds);

// Writes text into out (always terminated within size): formatted with the values that follow when it
// matches kinds, else as it stands, with a diagnostic. True when the text was used as a format.
bool UICheckedFormat(char* out, int32_t size, const char* text, const char* kinds, ...);

// The same with the localised text of key; the diagnostic names the key.
bool UICheckedFormatLocalised(char* out, int32_t size, const char* key, const char* kinds, ...);
bool UICheckedFormatLocalisedV(char* out, int32_t size, const char* key, const char* kinds, va_list args);
