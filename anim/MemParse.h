// A tokenizer for text files held in memory: whitespace-separated words, '#' comments (from one word that
// starts with '#' to the next) and brace words, read into one shared 200-byte buffer.
#pragma once

#include <cstdint>

constexpr int32_t kMemParseBufferSize = 200;  // a token holds at most 199 characters

// The shared token buffer, the caller-set byte budget of the text and the comment flag.
extern char gsStringBuff[kMemParseBufferSize];
extern int32_t giNumBytes;
extern uint8_t insideComment;

// The next token (in gsStringBuff) or null; advances *cursor. Brackets and double quotes separate words;
// each character passed costs one byte of the budget, and the budget running out ends the text.
const char* MemParse_GetNextString(const char** cursor);
// The index of the next token in `commands` (case-sensitive), or: -1 no token, -2 no command matches,
// -3 a token starting with '{', -4 a token starting with '}'.
int32_t MemParse_GetNextCMD(const char** cursor, const char* const* commands, int32_t count);
