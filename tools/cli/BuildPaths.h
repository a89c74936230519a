#pragma once

// The folders of the checkout korvo-tool was built from: the sources of the sample disc, and the disc the
// build makes from them. Commands that read either take them as their defaults.
extern const char* const kKorvoDataDir;
extern const char* const kKorvoSampleDiscDir;
