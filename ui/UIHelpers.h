// The shared 256-character text buffers of the UI: each user overwrites what the last one left, so a
// text is handed to the movie before anyone else can run.
#pragma once

inline constexpr int kUITemporaryStringBufferSize = 256;
extern char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
extern char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char* UIGetTemporaryStringBuffer();

#include <cstdint>

// A clip's position and its own size. With absolute set the positions of every ancestor clip (the root
// included) are added; a path longer than 520 characters is refused and nothing is written.
void UIGetXYWidthHeight(const char* clipPath, float* x, float* y, float* width, float* height, uint8_t absolute);
