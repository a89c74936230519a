// korvo-tool font: bitmap fonts of data-stream files, and the built-in font.
#include <CLI/CLI.hpp>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "core/UStream.h"
#include "graphics/DisplayStates.h"
#include "graphics/Font.h"
#include "graphics/Texture.h"
#include "platform/gx/GX.h"
#include "platform/host/Png.h"
#include "tools/cli/GcbLoad.h"
#include "tools/cli/Subcommand.h"

namespace {

void Collect(const FO_SGlyphQuad& quad, void* ctx) {
    static_cast<std::vector<FO_SGlyphQuad>*>(ctx)->push_back(quad);
}

alignas(32) uint8_t gFifo[256 * 1024];

// Draws the text through the graphics processor into the embedded frame buffer, cleared to black, and
// writes the part that holds the glyph quads (with a small margin) to a PNG file. The quads of a first,
// measuring pass give that part; the viewport is then placed so that it starts at the buffer's corner.
// Screen units are 512 pixels across and 448 down, so glyphs come out at their own pixel size.
bool Render(int fontSlot, const std::string& text, const std::string& out) {
    std::vector<FO_SGlyphQuad> quads;
    FO_vSetGlyphQuadSink(&Collect, &quads);
    FO_vSetCurrentFont(fontSlot);
    FO_vSetCurrentAddMode(FO_ADD_DRAW);
    std::string copy = text;
    FO_vAddStringToDisplayList(0.0f, 0.0f, copy.data());
    FO_vSetGlyphQuadSink(nullptr, nullptr);

    constexpr float kMargin = 4.0f;
    constexpr uint32_t kEfbWidth = 640, kEfbHeight = 528;
    float minX = 1e9f, minY = 1e9f, maxX = -1e9f, maxY = -1e9f;
    for (const FO_SGlyphQuad& q : quads)
        for (int k = 0; k < 4; ++k) {
            minX = std::min(minX, q.x[k] * 512), maxX = std::max(maxX, q.x[k] * 512);
            minY = std::min(minY, q.y[k] * 448), maxY = std::max(maxY, q.y[k] * 448);
        }
    if (quads.empty()) minX = minY = maxX = maxY = 0;
    const float ox = std::floor(minX) - kMargin, oy = std::floor(minY) - kMargin;
    uint32_t w = uint32_t(std::ceil(maxX) - ox + kMargin), h = uint32_t(std::ceil(maxY) - oy + kMargin);
    if (w > kEfbWidth || h > kEfbHeight) {
        std::fprintf(stderr, "korvo-tool font: the text is cut to the frame buffer's %u x %u pixels\n",
                     kEfbWidth, kEfbHeight);
        w = std::min(w, kEfbWidth), h = std::min(h, kEfbHeight);
    }

    GXInit(gFifo, sizeof gFifo);
    GXSetPixelFmt(GX_PF_RGB8_Z24, GX_ZC_LINEAR);
    GXSetViewport(-ox, -oy, 512, 448, 0, 1);
    GXSetScissor(0, 0, w, h);
    DS_vInitModule();
    TX_vInitModule();
    copy = text;
    FO_vAddStringToDisplayList(0.0f, 0.0f, copy.data());
    GXDrawDone();

    std::vector<uint8_t> rgba(size_t(w) * h * 4, 255);
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint32_t c = 0;
            GXPeekARGB(uint16_t(x), uint16_t(y), &c);
            uint8_t* d = &rgba[(size_t(y) * w + x) * 4];
            d[0] = uint8_t(c >> 16), d[1] = uint8_t(c >> 8), d[2] = uint8_t(c);
        }
    std::string error;
    if (!PngWriteRgba(out, rgba.data(), w, h, &error)) {
        std::fprintf(stderr, "korvo-tool font: %s\n", error.c_str());
        return false;
    }
    return true;
}

// The code the fonts draw for a character they have no glyph for.
constexpr uint8_t kMissingGlyphCode = 0xAC;

// A character for a message: its UTF-8 spelling and its code point.
std::string Describe(uint32_t cp) {
    std::string utf8;
    if (cp < 0x80) {
        utf8 = char(cp);
    } else if (cp < 0x800) {
        utf8 = {char(0xC0 | (cp >> 6)), char(0x80 | (cp & 0x3F))};
    } else if (cp < 0x10000) {
        utf8 = {char(0xE0 | (cp >> 12)), char(0x80 | ((cp >> 6) & 0x3F)), char(0x80 | (cp & 0x3F))};
    } else {
        utf8 = {char(0xF0 | (cp >> 18)), char(0x80 | ((cp >> 12) & 0x3F)), char(0x80 | ((cp >> 6) & 0x3F)),
                char(0x80 | (cp & 0x3F))};
    }
    char code[16];
    std::snprintf(code, sizeof code, "U+%04X", cp);
    return "'" + utf8 + "' (" + code + ")";
}

// The fonts' character codes are 8-bit Latin-1, the command line's text is UTF-8: each character becomes
// its Latin-1 code. A character beyond Latin-1 is named and drawn as the missing-glyph mark. False, with a
// message, when the text is not UTF-8.
bool Utf8ToLatin1(const std::string& text, std::string* out) {
    out->clear();
    const auto* p = reinterpret_cast<const uint8_t*>(text.data());
    const auto* end = p + text.size();
    while (p < end) {
        uint32_t cp = *p;
        int extra = 0;
        if (cp >= 0xF0 && cp <= 0xF4)
            cp &= 0x07, extra = 3;
        else if (cp >= 0xE0 && cp <= 0xEF)
            cp &= 0x0F, extra = 2;
        else if (cp >= 0xC2 && cp <= 0xDF)
            cp &= 0x1F, extra = 1;
        else if (cp >= 0x80) {
            std::fprintf(stderr, "korvo-tool font: the text is not UTF-8 (byte 0x%02X at %td)\n", *p,
                         p - reinterpret_cast<const uint8_t*>(text.data()));
            return false;
        }
        const uint8_t* start = p++;
        for (int k = 0; k < extra; ++k, ++p) {
            if (p >= end || (*p & 0xC0) != 0x80) {
                std::fprintf(stderr, "korvo-tool font: the text is not UTF-8 (a cut sequence at %td)\n",
                             start - reinterpret_cast<const uint8_t*>(text.data()));
                return false;
            }
            cp = (cp << 6) | (*p & 0x3F);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not UTF-8 either.
        const uint32_t least[4] = {0, 0x80, 0x800, 0x10000};
        if (cp < least[extra] || (cp >= 0xD800 && cp <= 0xDFFF) || cp > 0x10FFFF) {
            std::fprintf(stderr, "korvo-tool font: the text is not UTF-8 (an invalid sequence at %td)\n",
                         start - reinterpret_cast<const uint8_t*>(text.data()));
            return false;
        }
        if (cp > 0xFF) {
            std::fprintf(stderr, "korvo-tool font: %s has no 8-bit code; drawn as the missing-glyph mark\n",
                         Describe(cp).c_str());
            cp = kMissingGlyphCode;
        }
        out->push_back(char(cp));
    }
    return true;
}

// Names each character of the text that the font has no glyph for (the font draws a substitute or the
// missing-glyph mark in its place). Spaces take no glyph.
void ReportMissingGlyphs(int fontSlot, const std::string& codes) {
    const FO_SFont* font = FO_spGetFont(fontSlot);
    if (!font) return;
    bool reported[256] = {};
    for (char c : codes) {
        const uint8_t code = uint8_t(c);
        if (code == ' ' || font->spGlyphByCode[code] || reported[code]) continue;
        reported[code] = true;
        std::fprintf(stderr, "korvo-tool font: the font has no glyph for %s\n", Describe(code).c_str());
    }
}

int Show(const std::string& file, int slot, const std::string& utf8Text, const std::string& out) {
    std::string text;
    if (!Utf8ToLatin1(utf8Text, &text)) return 1;
    std::vector<gcbload::LoadedChunk> chunks;
    const bool builtIn = file == "builtin" || file == "-";
    bool ok =
        gcbload::LoadFiles(builtIn ? std::vector<std::string>{} : std::vector<std::string>{file}, &chunks);
    Stream_InitModule();
    FO_vInitModule();
    int fontSlot = kFODefaultFontSlot;
    if (!builtIn) {
        const gcbload::LoadedChunk* chosen = nullptr;
        for (const gcbload::LoadedChunk& c : chunks)
            if (c.id == kFOChunkId && (slot < 0 || int(c.subId & ~0x80u) == slot)) {
                chosen = &c;
                break;
            }
        if (!chosen) {
            std::fprintf(stderr, "korvo-tool font: %s holds no 'sfn ' chunk%s\n", file.c_str(),
                         slot < 0 ? "" : " for that slot");
            return 1;
        }
        fontSlot = int(chosen->subId & ~0x80u);
        std::vector<uint8_t> data = chosen->data;
        FO_SFont* before = FO_spGetFont(fontSlot);
        FO_vParseFontFromStream(fontSlot, data.data(), uint32_t(data.size()));
        if (FO_spGetFont(fontSlot) == before || !FO_spGetFont(fontSlot)) {
            std::fprintf(stderr, "korvo-tool font: the font of slot %d was refused\n", fontSlot);
            return 1;
        }
    }
    ReportMissingGlyphs(fontSlot, text);
    ok = Render(fontSlot, text, out) && ok;
    FO_vCloseModule();
    Stream_CloseModule();
    return ok ? 0 : 1;
}

int RunFont(int argc, char** argv) {
    CLI::App app{"Bitmap fonts", "korvo-tool font"};
    app.require_subcommand(1);
    std::string file, text, out;
    int slot = -1;
    CLI::App* show = app.add_subcommand(
        "show", "Draw TEXT with the font of FILE (a .gcb with an 'sfn ' chunk, or \"builtin\") into OUT.png");
    show->add_option("FILE", file, "data-stream file, or \"builtin\" for the built-in font")->required();
    show->add_option("TEXT", text, "the text, in UTF-8 (the fonts hold Latin-1 characters)")->required();
    show->add_option("OUT", out, "PNG file to write")->required();
    show->add_option("--slot", slot, "take the 'sfn ' chunk of this font slot (default: the first)");
    // A missing, unknown or bad argument is answered with the reason and the usage, and nothing is written.
    app.failure_message(CLI::FailureMessage::help);
    CLI11_PARSE(app, argc, argv);
    return Show(file, slot, text, out);
}

const SubcommandRegistration kReg{"font", "bitmap fonts: show", &RunFont};

}  // namespace
