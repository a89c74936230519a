// Writing the disc layout file "data/stmfiles/d_layout.bin": two count words (the count in the first
// byte, the other three zero), then one 128-byte zero-padded path entry per item of disc one and of disc
// two. The game drops each path's last character (and a backslash before it), so the paths given here are
// written as they stand, with that last character included.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace disclayout {

constexpr const char* kPath = "data/StmFiles/d_layout.bin";

// Paths longer than 127 characters are cut; at most 127 entries a disc are written.
std::vector<uint8_t> Build(const std::vector<std::string>& discOne, const std::vector<std::string>& discTwo);
// The sample disc's layout: its data folders, all on disc one.
std::vector<uint8_t> SampleLayout();

}  // namespace disclayout
