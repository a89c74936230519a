// The course display chunks of the course select screen: "CD_P", one 48-byte big-endian record per course
// (identifier, a text of at most 23 characters kept in the record, two text offsets into "CD_S", two
// numbers and the length in yards), and "CD_S", the texts the records point at.
//
// Source lines (blank lines and '#' comments skipped):
//   course ID "TEXT A" "TEXT B" C D YARDS "TEXT E"
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace coursedisplay {

struct Entry {
    std::string id;  // four characters
    std::string textA;
    std::string textB;
    int32_t numberC = 0;
    int32_t numberD = 0;
    int32_t yards = 0;
    std::string textE;
};

struct Chunks {
    std::vector<uint8_t> records;  // "CD_P"
    std::vector<uint8_t> texts;    // "CD_S"
};

// The texts start with an empty one; equal texts are written once. A text A longer than 23 characters
// is cut.
Chunks Write(const std::vector<Entry>& entries);
bool ParseSource(const std::string& text, std::vector<Entry>* out, std::string* error);

}  // namespace coursedisplay
