// The in-memory text tokenizer.
#include "anim/MemParse.h"

#include <cstring>

char gsStringBuff[kMemParseBufferSize];
int32_t giNumBytes;
uint8_t insideComment;

namespace {

// Printable graphic characters of the C locale make words; everything else (space, control characters,
// bytes above 127) and the characters '"', '[' and ']' separate them.
bool IsSeparator(uint8_t c) {
    if (c <= 0x20 || c >= 0x7F) return true;
    return c == '"' || c == '[' || c == ']';
}

}  // namespace

const char* MemParse_GetNextString(const char** cursor) {
    if (giNumBytes < 0) {
        giNumBytes = 0;
        return nullptr;
    }
    if (!cursor || !*cursor || giNumBytes == 0) return nullptr;
    const char* p = *cursor;
    while (IsSeparator(static_cast<uint8_t>(*p))) {
        // The terminating zero of the text is a separator too: the budget is what bounds the walk, and a
        // zero byte with budget left ends the text here.
        if (*p == '\0') {
            *cursor = p;
            return nullptr;
        }
        ++p;
        if (giNumBytes > 0 && --giNumBytes == 0) {
            *cursor = p;
            return nullptr;
        }
    }
    int32_t n = 0;
    while (n < kMemParseBufferSize - 1 && !IsSeparator(static_cast<uint8_t>(*p))) {
        gsStringBuff[n++] = *p++;
        if (giNumBytes > 0 && --giNumBytes == 0) {
            giNumBytes = -1;
            break;
        }
    }
    gsStringBuff[n] = '\0';
    *cursor = p;
    if (n == 0) return nullptr;
    if (!insideComment && gsStringBuff[0] == '#') {
        // Skip everything up to and including the next word that starts with '#'.
        insideComment = 1;
        const char* t;
        do {
            t = MemParse_GetNextString(cursor);
        } while (t && t[0] != '#');
        insideComment = 0;
        if (!t) return nullptr;
        return MemParse_GetNextString(cursor);
    }
    return gsStringBuff;
}

int32_t MemParse_GetNextCMD(const char** cursor, const char* const* commands, int32_t count) {
    const char* t = MemParse_GetNextString(cursor);
    if (!t) return -1;
    if (t[0] == '{') return -3;
    if (t[0] == '}') return -4;
    for (int32_t i = 0; i < count; ++i)
        if (commands[i] && std::strcmp(commands[i], t) == 0) return i;
    return -2;
}
