// The outline fonts of the sample disc: a TrueType font cut down to the characters the game's texts use.
// The glyphs of those characters (with the parts their composite glyphs are built from) are renumbered
// from 1 after the missing-glyph mark 0; the file keeps the outlines, metrics, names and hinting programs
// and drops the tables a text renderer that lays out character by character does not read (kerning,
// substitutions, positioning, device metrics). What stays is an ordinary TrueType file.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace outlinefont {

// The characters the sample disc's outline fonts keep: printable ASCII and Latin-1 (U+0020-U+007E,
// U+00A0-U+00FF), and those the UI's text decoding makes beyond Latin-1 (U+0152, U+0153, U+2013,
// U+2014, U+2018, U+2019, U+201C, U+201D, U+2026, U+20AC, U+2122).
std::vector<uint32_t> SampleCharacters();

// Cuts a TrueType font down to `characters` (a character the font lacks is left out). False with the
// reason when the font is not a TrueType font with outlines, a table runs past the file, or no character
// is kept.
bool Subset(const std::vector<uint8_t>& font, const std::vector<uint32_t>& characters, std::vector<uint8_t>* out,
            std::string* error);

}  // namespace outlinefont
