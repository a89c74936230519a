#pragma once

// The source and build folders of the build the tests belong to. Every test file sees this header
// (the build force-includes it); the folders themselves are compiled into one generated file of the test
// support library, so the test objects are the same in every clone and a shared compiler cache serves
// them.
extern const char kKorvoTestSourceDir[];
extern const char kKorvoTestBinaryDir[];

#define KORVO_SOURCE_DIR kKorvoTestSourceDir
#define KORVO_BINARY_DIR kKorvoTestBinaryDir
