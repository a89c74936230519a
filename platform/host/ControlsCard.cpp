/*
 * Builds a translucent text card in memory as RGBA pixels and supplies the fixed wording for it.
 * The drawing call loads a font on first use, measures the lines to size the box, then blends each
 * glyph's coverage into it. The font is shared state whose scale is set again on every draw, so
 * callers may vary the size freely.
 */
#include "platform/host/ControlsCard.h"

#include <algorithm>
#include <fstream>
#include <iterator>

#include "platform/base/Diag.h"
#include "platform/fontengine/FontEngine.h"

namespace {

// Where Debian's fonts-dejavu-core puts the face, and the other usual places.
const char* const kFontPaths[] = {
    "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf",
    "/usr/share/fonts/TTF/DejaVuSans.ttf",
    "/usr/share/fonts/dejavu/DejaVuSans.ttf",
};

struct Font {
    std::vector<uint8_t> data;
    FE_Face* face = nullptr;
    // Set before the first attempt, so a failed search is remembered too: the files are not tried
    // again and the message appears once.
    bool tried = false;
};

// Read once, on the window's thread (the only caller), and kept for the program's life.
Font& TheFont() {
    // Allocated and never deleted, so no destructor runs for it at program exit.
    static Font& f = *new Font;
    if (f.tried) return f;
    f.tried = true;
    for (const char* path : kFontPaths) {
        std::ifstream in(path, std::ios::binary);
        if (!in) continue;
        f.data.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
        f.face = FE_NewFaceFromMemory(f.data.data(), uint32_t(f.data.size()));
        // A file that opens but yields no face falls through to the next path, which replaces the
        // data.
        if (f.face) return f;
    }
    Diag_Verbose("window: no font for the controls card (fonts-dejavu-core); F1 shows nothing");
    return f;
}

}  // namespace

const std::vector<std::string>& ControlsCard_Lines() {
    static const std::vector<std::string> lines = {
        "Keys and mouse (F1 hides this)",
        "A: Enter, or the left mouse button",
        "B, back: Backspace, or the right mouse button",
        "+ and -: the + (or =) and - keys",
        "1 and 2: the 1 and 2 keys",
        "Pad: the arrow keys.  Stick: W A S D",
        "C: the C key.  Z: Z or Shift.  Home: Esc",
        "Pointer: the mouse over the picture",
        "Swing: hold the right mouse button, draw the",
        "mouse down, then push it up briskly",
        "F11: fullscreen.  F12: screenshot",
    };
    return lines;
}

const char* ControlsCard_Note() {
    return "F1: keys and mouse";
}

const char* ControlsCard_SwingNote() {
    return "Swing: hold the right mouse button, draw the mouse down, push it up";
}

bool ControlsCard_Draw(const std::vector<std::string>& lines, int pixels, std::vector<uint8_t>* rgba, int* w,
                       int* h) {
    Font& font = TheFont();
    // Both early returns come before the outputs are touched, so on false the caller's buffer and
    // sizes keep their old values.
    if (!font.face || lines.empty() || pixels <= 0) return false;
    if (!FE_SetScale(font.face, pixels << 16, pixels << 16)) return false;
    const FE_Metrics m = FE_GetMetrics(font.face);
    // Metrics are 16.16 fixed point; adding 0xFFFF before the shift rounds up, so 14.25 becomes 15
    // and no part of a row is lost.
    const int ascent = (m.ascender + 0xFFFF) >> 16;
    const int lineHeight = std::max(1, (m.ascender - m.descender + m.lineGap + 0xFFFF) >> 16);
    const int pad = std::max(2, pixels / 2);
    // The widest line sets the width.
    int width = 0;
    for (const std::string& line : lines) {
        int32_t pen = 0;
        // Each byte is looked up as one character code, unsigned so that bytes above 127 don't
        // turn negative. The drawing loop must advance the same way or text would outgrow the box.
        for (unsigned char c : line)
            if (const FE_Glyph* g = FE_GetGlyph(font.face, c)) pen += g->advanceX;
        width = std::max(width, int((pen + 0xFFFF) >> 16));
    }
    *w = width + 2 * pad;
    *h = lineHeight * int(lines.size()) + 2 * pad;
    rgba->assign(size_t(*w) * size_t(*h) * 4, 0);
    for (size_t i = 0; i < rgba->size(); i += 4) (*rgba)[i + 3] = 200;  // the dark box
    for (size_t n = 0; n < lines.size(); ++n) {
        int32_t pen = pad << 16;
        // With pad 9, ascent 17 and line height 21, the third line (n = 2) sits at 9 + 17 + 42 =
        // 68.
        const int baseline = pad + ascent + int(n) * lineHeight;
        // The heading in gold, the rest in white.
        const uint8_t colour[3] = {uint8_t(n == 0 ? 240 : 255), uint8_t(n == 0 ? 190 : 255),
                                   uint8_t(n == 0 ? 60 : 255)};
        for (unsigned char c : lines[n]) {
            const FE_Glyph* g = FE_GetGlyph(font.face, c);
            if (!g) continue;
            const int x0 = (pen >> 16) + (g->left >> 6);
            const int y0 = baseline - (g->top >> 6);
            for (int y = 0; y < g->height; ++y)
                for (int x = 0; x < g->width; ++x) {
                    const int px = x0 + x, py = y0 + y;
                    // A glyph's bitmap can overhang its advance, so pixels outside the box are
                    // dropped.
                    if (px < 0 || py < 0 || px >= *w || py >= *h) continue;
                    const int cover = g->coverage[y * g->width + x] * 2;  // 0..254
                    if (cover == 0) continue;
                    uint8_t* d = &(*rgba)[(size_t(py) * size_t(*w) + size_t(px)) * 4];
                    // Taking the maximum keeps the brighter value where neighbouring glyphs
                    // overlap.
                    for (int k = 0; k < 3; ++k) d[k] = uint8_t(std::max<int>(d[k], colour[k] * cover / 254));
                    // Alpha climbs from the box's 200 to 255 at full cover; a cover of 128 gives
                    // 227.
                    d[3] = uint8_t(std::max<int>(d[3], 200 + (55 * cover) / 254));
                }
            pen += g->advanceX;
        }
    }
    return true;
}
