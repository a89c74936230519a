// The record book ('rcrd' chunk, and the settings image's record block): 16,900 raw bytes, built by
// entering result lines through the game's own record book, so a built book holds exactly what the game
// would have entered.
//
// Source lines, entered in order with store set:
//   course C KIND VALUE NAME   course C's table of KIND (course C standing for the current course), then
//                              the all-course table
//   zone HOLE GAME VALUE NAME  the skill-zone table of HOLE and GAME
// NAME is the rest of the line. '#' starts a comment line; blank lines are skipped.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace records {

constexpr size_t kBookSize = 16900;

struct BuildResult {
    std::vector<uint8_t> book;
    std::vector<std::pair<int, int>> codes;  // (source line, result code) per entry line
    std::string error;                       // "LINE: reason" for a malformed line
};

// Enters the source's lines into `base` (a raw book of kBookSize bytes, or empty for a zero book). False
// with `error` set for a malformed line or a base of another size.
bool BuildBook(const std::string& source, const std::vector<uint8_t>& base, BuildResult* out);

// A zero book whose lower-is-better tables (lowest round, fewest putts) hold 999 in every entry, so that
// real results can enter them (nothing beats a 0 there).
std::vector<uint8_t> SampleBase();
// The sample disc's starting book: DATA/records/book.txt entered over SampleBase().
bool SampleBook(const std::string& dataDir, std::vector<uint8_t>* book, std::string* error);

}  // namespace records
