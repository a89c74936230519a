// The shared 256-character text buffers of the UI: each user overwrites what the last one left, so a
// text is handed to the movie before anyone else can run.
#pragma once

inline constexpr int kUITemporaryStringBufferSize = 256;
extern char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
extern char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char* UIGetTemporaryStringBuffer();
