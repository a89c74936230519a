#include "platform/vi/VISystemScreen.h"

#include <algorithm>
#include <array>
#include <string_view>
#include <vector>

namespace {

constexpr int kDotsWide = 5, kDotsHigh = 7;
constexpr int kCellDots = kDotsWide + 1;  // a dot of space after each character
constexpr int kLineDots = kDotsHigh + 4;  // four dots of space between lines

// The font: seven rows of five dots a character, top row first ('#' set).
struct Glyph {
    char code;
    const char* rows;
};
constexpr Glyph kGlyphs[] = {
    {'A', ".###. #...# #...# ##### #...# #...# #...#"},  {'B', "####. #...# #...# ####. #...# #...# ####."},
    {'C', ".###. #...# #.... #.... #.... #...# .###."},  {'D', "####. #...# #...# #...# #...# #...# ####."},
    {'E', "##### #.... #.... ####. #.... #.... #####"},  {'F', "##### #.... #.... ####. #.... #.... #...."},
    {'G', ".###. #...# #.... #.### #...# #...# .####"},  {'H', "#...# #...# #...# ##### #...# #...# #...#"},
    {'I', ".###. ..#.. ..#.. ..#.. ..#.. ..#.. .###."},  {'J', "..### ...#. ...#. ...#. ...#. #..#. .##.."},
    {'K', "#...# #..#. #.#.. ##... #.#.. #..#. #...#"},  {'L', "#.... #.... #.... #.... #.... #.... #####"},
    {'M', "#...# ##.## #.#.# #.#.# #...# #...# #...#"},  {'N', "#...# ##..# #.#.# #..## #...# #...# #...#"},
    {'O', ".###. #...# #...# #...# #...# #...# .###."},  {'P', "####. #...# #...# ####. #.... #.... #...."},
    {'Q', ".###. #...# #...# #...# #.#.# #..#. .##.#"},  {'R', "####. #...# #...# ####. #.#.. #..#. #...#"},
    {'S', ".#### #.... #.... .###. ....# ....# ####."},  {'T', "##### ..#.. ..#.. ..#.. ..#.. ..#.. ..#.."},
    {'U', "#...# #...# #...# #...# #...# #...# .###."},  {'V', "#...# #...# #...# #...# #...# .#.#. ..#.."},
    {'W', "#...# #...# #...# #.#.# #.#.# #.#.# .#.#."},  {'X', "#...# #...# .#.#. ..#.. .#.#. #...# #...#"},
    {'Y', "#...# #...# .#.#. ..#.. ..#.. ..#.. ..#.."},  {'Z', "##### ....# ...#. ..#.. .#... #.... #####"},
    {'0', ".###. #...# #..## #.#.# ##..# #...# .###."},  {'1', "..#.. .##.. ..#.. ..#.. ..#.. ..#.. .###."},
    {'2', ".###. #...# ....# ...#. ..#.. .#... #####"},  {'3', "####. ....# ....# .###. ....# ....# ####."},
    {'4', "...#. ..##. .#.#. #..#. ##### ...#. ...#."},  {'5', "##### #.... ####. ....# ....# #...# .###."},
    {'6', ".###. #.... #.... ####. #...# #...# .###."},  {'7', "##### ....# ...#. ..#.. ..#.. ..#.. ..#.."},
    {'8', ".###. #...# #...# .###. #...# #...# .###."},  {'9', ".###. #...# #...# .#### ....# ....# .###."},
    {'.', "..... ..... ..... ..... ..... .##.. .##.."},  {',', "..... ..... ..... ..... .##.. ..#.. .#..."},
    {':', "..... .##.. .##.. ..... .##.. .##.. ....."},  {';', "..... .##.. .##.. ..... .##.. ..#.. .#..."},
    {'\'', "..#.. ..#.. .#... ..... ..... ..... ....."}, {'-', "..... ..... ..... .###. ..... ..... ....."},
    {'!', "..#.. ..#.. ..#.. ..#.. ..#.. ..... ..#.."},  {'?', ".###. #...# ....# ..##. ..#.. ..... ..#.."},
    {'(', "...#. ..#.. .#... .#... .#... ..#.. ...#."},  {')', ".#... ..#.. ...#. ...#. ...#. ..#.. .#..."},
    {'/', "....# ....# ...#. ..#.. .#... #.... #...."},
};

// One row's dots as bits, the leftmost dot in bit 4; all clear for a space or a character not in the font.
using Rows = std::array<uint8_t, kDotsHigh>;

const std::array<Rows, 128>& Font() {
    static const std::array<Rows, 128> font = [] {
        std::array<Rows, 128> f{};
        for (const Glyph& g : kGlyphs) {
            Rows& rows = f[size_t(uint8_t(g.code))];
            int dot = 0;
            for (const char* p = g.rows; *p; ++p) {
                if (*p == ' ') continue;
                if (*p == '#')
                    rows[size_t(dot / kDotsWide)] |= uint8_t(1u << (kDotsWide - 1 - dot % kDotsWide));
                ++dot;
            }
        }
        return f;
    }();
    return font;
}

const Rows& GlyphOf(char c) {
    const auto& font = Font();
    unsigned code = uint8_t(c);
    if (code >= 'a' && code <= 'z') code -= 'a' - 'A';
    return font[code < 128 ? code : size_t(' ')];
}

}  // namespace

void VISystemScreen_Draw(uint8_t* xfb, uint32_t width, uint32_t height, uint32_t strideBytes,
                         const char* text) {
    for (uint32_t row = 0; row < height; ++row) {
        uint8_t* line = xfb + size_t(row) * strideBytes;
        for (uint32_t b = 0; b + 4 <= strideBytes; b += 4) {
            line[b] = line[b + 2] = kVISystemScreenY;
            line[b + 1] = kVISystemScreenCb;
            line[b + 3] = kVISystemScreenCr;
        }
    }
    if (!text) return;

    std::vector<std::string_view> lines;
    for (std::string_view rest = text;;) {
        const size_t end = rest.find('\n');
        lines.push_back(rest.substr(0, end));
        if (end == std::string_view::npos) break;
        rest.remove_prefix(end + 1);
    }
    // A dot's block: on a screen of 512 x 496 pixels 2 wide and 3 high (the pixels are wider than high).
    const int dotW = std::max(1, int(width / 256)), dotH = std::max(1, int(height / 160));
    const int blockH = (int(lines.size()) - 1) * kLineDots * dotH + kDotsHigh * dotH;
    const int top = (int(height) - blockH) / 2;
    for (size_t n = 0; n < lines.size(); ++n) {
        const std::string_view l = lines[n];
        if (l.empty()) continue;
        const int lineW = int(l.size()) * kCellDots * dotW - dotW;
        const int left = (int(width) - lineW) / 2;
        const int y0 = top + int(n) * kLineDots * dotH;
        for (size_t i = 0; i < l.size(); ++i) {
            const Rows& g = GlyphOf(l[i]);
            const int x0 = left + int(i) * kCellDots * dotW;
            for (int r = 0; r < kDotsHigh; ++r)
                for (int c = 0; c < kDotsWide; ++c) {
                    if (!(g[size_t(r)] >> (kDotsWide - 1 - c) & 1)) continue;
                    for (int y = y0 + r * dotH; y < y0 + (r + 1) * dotH; ++y)
                        for (int x = x0 + c * dotW; x < x0 + (c + 1) * dotW; ++x)
                            if (x >= 0 && x < int(width) && y >= 0 && y < int(height))
                                xfb[size_t(y) * strideBytes + size_t(x) * 2] = kVISystemScreenTextY;
                }
        }
    }
}
