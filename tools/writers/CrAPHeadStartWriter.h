// The head-start presets of the create-a-player catalogue ("CR_H": 120 records of 100 bytes, 60 for
// male golfers then 60 for female golfers, 12 per age bracket) from a text source that names each
// preset's bytes by list and row. Every byte not named is 0.
//
// Source lines (blank lines and '#' comments skipped; numbers decimal):
//   preset N            starts preset N (0-119; 60 and up are female golfers)
//   LIST ROW VALUE      the byte of row ROW of list LIST of the preset above, ROW counted among the rows
//                       the preset's gender has (as `crap headstart rows` numbers them)
// LIST is one of hairskin, eyes, brow, facehead, mouth, nose, cheekear, chinjaw, voice, upperbody,
// lowerbody. VALUE is 0-100 for a slider or the pitch, below the state count for a feature row, below 5
// for the voice style, and 0-255 for an asset entry (not checked against a catalogue).
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace crapw {

constexpr int kHeadStartPresets = 120;
constexpr int kHeadStartFemaleFirst = 60;
using HeadStartRecord = std::array<uint8_t, 100>;

// The byte position of (list, row) for the gender, -1 when the list has no such row for it.
int HeadStartBytePosition(int list, int row, bool female);
// Parses the source; on a refused line `error` is "NAME:LINE: reason" and false is answered.
bool ParseHeadStartSource(const std::string& text, const std::string& name, std::vector<HeadStartRecord>* out,
                          std::string* error);
bool ReadHeadStartSource(const std::string& path, std::vector<HeadStartRecord>* out, std::string* error);

}  // namespace crapw
