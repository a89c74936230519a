// A tiny TrueType font of our own whose glyphs are rectangles ("boxes") in font units. With units per
// em equal to the pixel size the font is used at, every box edge lies on a pixel edge, so its coverage is
// exactly 0 or full: the tests of the outline text renderer know every texel to expect.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace writers {

struct BoxGlyph {
    uint16_t code;     // the character it maps
    uint16_t advance;  // font units
    struct Box {
        int16_t x0, y0, x1, y1;  // font units, y up from the baseline
    };
    std::vector<Box> boxes;
};

struct BoxFontLayout {
    std::string family = "Korvo Box";
    // True: the family name is in the name table for platform 3 (Windows, Unicode, US English); false:
    // only for platform 1 (Macintosh, Roman), so a reader falls back to the face's own family name.
    bool windowsName = true;
    uint16_t unitsPerEm = 16;
    int16_t ascender = 12;
    int16_t descender = -4;
    int16_t lineGap = 0;
    std::vector<BoxGlyph> glyphs;  // any order; codes must differ
};

// The font file's bytes.
std::vector<uint8_t> WriteBoxFont(const BoxFontLayout& layout);

// A font of 16 units per em for the tests: 'A' to 'Z' and 'a' to 'z' are full 6 x 10 boxes (advance 8),
// '0' to '9' 4 x 10 (advance 6), space advance 4 with no box, '|' '_' '!' '?' '.' and ',' small boxes,
// and 'W' a wide box of 14 x 10 (advance 16).
BoxFontLayout TestBoxFontLayout(const std::string& family = "Korvo Box");

}  // namespace writers
