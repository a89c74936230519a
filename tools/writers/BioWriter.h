// The golfer biography chunks of the front end: "BIO ", one 180-byte big-endian record per golfer (golfer
// id, name 32, nickname 24, height in feet and inches, weight in pounds, three birthday numbers,
// birthplace 52, a further line 40, the byte offset of the biography text), and "BIOs", the biography
// texts the records point at.
//
// Source lines (blank lines and '#' comments skipped):
//   bio GOLFER "NAME" "NICKNAME" FEET INCHES POUNDS B0 B1 B2 "BIRTHPLACE" "LINE" "BIOGRAPHY"
// Texts are in double quotes with \" and \\ escapes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace biowriter {

struct Entry {
    int32_t golfer = 0;
    std::string name;
    std::string nickname;
    int32_t feet = 0;
    int32_t inches = 0;
    int32_t pounds = 0;
    int32_t birthday[3] = {};
    std::string birthplace;
    std::string line;
    std::string bio;
};

struct Chunks {
    std::vector<uint8_t> records;  // "BIO "
    std::vector<uint8_t> strings;  // "BIOs"
};

constexpr uint32_t kRecordSize = 180;

// The strings start with an empty text; equal texts are written once. Texts longer than their field less
// its terminator are cut.
Chunks Write(const std::vector<Entry>& entries);
bool ParseSource(const std::string& text, std::vector<Entry>* out, std::string* error);

}  // namespace biowriter
