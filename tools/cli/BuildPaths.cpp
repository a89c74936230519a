#include "tools/cli/BuildPaths.h"

// Only this file is compiled with the checkout's folders, so the rest of korvo-tool is the same object
// in every clone and a compiler cache shared between clones serves it.
const char* const kKorvoDataDir = KORVO_DATA_DIR;
const char* const kKorvoSampleDiscDir = KORVO_SAMPLE_DISC_DIR;
