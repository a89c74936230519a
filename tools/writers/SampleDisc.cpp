#include "tools/writers/SampleDisc.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <set>
#include <sstream>

#include <ft2build.h>
#include FT_FREETYPE_H

#include "core/HashedString.h"
#include "course/DynObj.h"
#include "platform/base/FourCC.h"
#include "graphics/Font.h"
#include "tools/writers/AnimLibraryWriter.h"
#include "tools/writers/BioWriter.h"
#include "tools/writers/CourseDisplayWriter.h"
#include "tools/writers/CourseWriter.h"
#include "tools/writers/DiscLayoutWriter.h"
#include "tools/writers/FEViewerWriter.h"
#include "tools/writers/FontWriter.h"
#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/HomeButtonWriter.h"
#include "tools/writers/Latin1.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "tools/writers/SampleDiscCrAP.h"
#include "tools/writers/Vp6Writer.h"
#include "tools/writers/MovieWriter.h"
#include "tools/writers/OutlineFontWriter.h"
#include "tools/writers/SampleDiscEarnings.h"
#include "tools/writers/SampleDiscTour.h"
#include "tools/writers/SampleDiscParts.h"
#include "tools/writers/SampleDiscSound.h"
#include "tools/writers/SfxWriter.h"
#include "tools/writers/SoundStreamWriter.h"
#include "tools/writers/SscrWriter.h"
#include "tools/writers/RecordBookWriter.h"
#include "tools/writers/TextWriter.h"
#include "tools/writers/TextureGroupWriter.h"
#include "tools/writers/TplWriter.h"
#include "tools/writers/ZfxCompiler.h"

namespace {

namespace fs = std::filesystem;

constexpr int32_t kHoles = 18;
// The disc's courses in course-table order, each from its own source folder under data/course: the
// ordinary course first (its index stays 0), then the skill zone's three holes, the putting course and
// the tutorial's training ground. None of the three counts as a real course, so the course select screen
// and the random rounds never offer them.
struct CourseFolder {
    const char* folder;  // under data/course ("" for the ordinary course's own folder)
    int32_t holes;       // hole slots on its card
};
constexpr CourseFolder kCourses[] = {{"", kHoles}, {"zozi", 3}, {"putt", kHoles}, {"trai", 7}};
// Character models on the disc: the roster's models 0 to 22 and the two body models 23 and 24.
constexpr int32_t kModels = 25;
// Golfers 40 to 60 take their animation from the fan files 01 to 21.
constexpr int32_t kFanAnimations = 21;

bool ReadText(const std::string& path, std::string* out, std::string* error) {
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        *error = path + ": cannot read the file";
        return false;
    }
    std::ostringstream s;
    s << in.rdbuf();
    *out = s.str();
    return true;
}

// The lines of a source with comments (from '#' outside quotes) and blank lines removed; each kept line
// keeps its number for messages.
struct Line {
    int number;
    std::vector<std::string> words;
};

std::vector<Line> Lines(const std::string& text) {
    std::vector<Line> out;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        Line l{n, {}};
        std::string word;
        bool quoted = false, inWord = false;
        for (size_t i = 0; i < raw.size(); ++i) {
            const char ch = raw[i];
            if (quoted) {
                if (ch == '"') quoted = false;
                else word += ch;
                continue;
            }
            if (ch == '#') break;
            if (ch == '"') {
                quoted = inWord = true;
                continue;
            }
            if (ch == ' ' || ch == '\t' || ch == '\r') {
                if (inWord) l.words.push_back(word), word.clear(), inWord = false;
                continue;
            }
            word += ch;
            inWord = true;
        }
        if (inWord) l.words.push_back(word);
        if (!l.words.empty()) out.push_back(std::move(l));
    }
    return out;
}

bool Bad(const std::string& file, int line, const std::string& why, std::string* error) {
    *error = file + ": line " + std::to_string(line) + ": " + why;
    return false;
}

bool Number(const std::string& w, double* out) {
    char* end = nullptr;
    *out = std::strtod(w.c_str(), &end);
    return !w.empty() && end && *end == '\0';
}

using writers::ToLatin1;

std::vector<uint8_t> Gcb(const std::string& streamName, std::vector<gcb::ClientChunk> chunks, std::string* error) {
    gcb::GcbWriter w;
    w.AddStreamName(streamName, false);
    for (auto& c : chunks) w.AddChunk(std::move(c));
    std::vector<uint8_t> out;
    if (!w.Write(&out, error)) out.clear();
    return out;
}

// ---- pictures ---------------------------------------------------------------------------------------

// A picture of our own: a sky-to-grass gradient, a ring for the wrist strap (or a ball for the loading
// pictures) and a stripe in the language's colour, so that the pictures of the languages differ.
std::vector<uint8_t> Picture(uint32_t w, uint32_t h, uint32_t accent, bool ball, std::string* error) {
    std::vector<uint8_t> rgba(size_t(w) * h * 4);
    const float cx = float(w) * 0.5f, cy = float(h) * 0.45f, r = float(h) * 0.28f;
    for (uint32_t y = 0; y < h; ++y)
        for (uint32_t x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * w + x) * 4];
            const float t = float(y) / float(h);
            uint32_t c = t < 0.7f ? (uint32_t(40 + 80 * t) << 16 | uint32_t(90 + 100 * t) << 8 | 200u)
                                  : (0x2E7D32u + (uint32_t(20 * t) << 8));
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (ball ? d < r : (d < r && d > r * 0.72f)) c = 0xF0F0F0;
            if (!ball && std::fabs(dx) < r * 0.18f && dy > r * 0.6f && dy < r * 1.6f) c = 0xF0F0F0;
            if (y >= h - h / 8) c = accent;
            p[0] = uint8_t(c >> 16);
            p[1] = uint8_t(c >> 8);
            p[2] = uint8_t(c);
            p[3] = 255;
        }
    TplWriterImage img;
    if (!TplMakeImage(rgba.data(), w, h, gxtex::kRGB565, gxtex::kTlutRGB5A3, &img, error)) return {};
    return TplWrite({img});
}

// The wrist-strap notice of data/strap.txt for some console languages: its title and paragraphs (Latin-1).
struct StrapNotice {
    std::string title;
    std::vector<std::string> paragraphs;
};

bool ReadStrapNotices(const std::string& dataDir, std::string* font, std::map<char, StrapNotice>* notices,
                      std::string* error) {
    const std::string path = dataDir + "/strap.txt";
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    std::vector<char> current;
    for (const Line& l : Lines(text)) {
        const std::string& k = l.words[0];
        if (k == "font" && l.words.size() == 2) {
            *font = l.words[1];
        } else if (k == "notice" && l.words.size() >= 2) {
            current.clear();
            for (size_t i = 1; i < l.words.size(); ++i) {
                if (l.words[i].size() != 1 || notices->count(l.words[i][0]) != 0)
                    return Bad(path, l.number, "a console language is one letter, given once", error);
                current.push_back(l.words[i][0]);
                (*notices)[l.words[i][0]];
            }
        } else if ((k == "title" || k == "paragraph") && l.words.size() == 2 && !current.empty()) {
            std::string latin1;
            if (!ToLatin1(l.words[1], &latin1)) return Bad(path, l.number, "a character beyond Latin-1", error);
            for (char c : current) {
                StrapNotice& n = (*notices)[c];
                if (k == "title")
                    n.title = latin1;
                else
                    n.paragraphs.push_back(latin1);
            }
        } else {
            return Bad(path, l.number, "want: font FILE, notice X..., title \"TEXT\" or paragraph \"TEXT\"", error);
        }
    }
    if (font->empty()) return Bad(path, 0, "no font named", error);
    return true;
}

// Draws Latin-1 text in white into an RGBA picture, one line, its left end at x and its baseline at y.
void DrawText(FT_Face face, const std::string& text, int x, int y, std::vector<uint8_t>& rgba, int w, int h) {
    for (char ch : text) {
        if (FT_Load_Char(face, uint8_t(ch), FT_LOAD_RENDER) != 0) continue;
        const FT_Bitmap& bm = face->glyph->bitmap;
        for (unsigned gy = 0; gy < bm.rows; ++gy)
            for (unsigned gx = 0; gx < bm.width; ++gx) {
                const int px = x + face->glyph->bitmap_left + int(gx), py = y - face->glyph->bitmap_top + int(gy);
                if (px < 0 || py < 0 || px >= w || py >= h) continue;
                const uint32_t a = bm.buffer[int(gy) * bm.pitch + int(gx)];
                uint8_t* p = &rgba[(size_t(py) * size_t(w) + size_t(px)) * 4];
                for (int c = 0; c < 3; ++c) p[c] = uint8_t((p[c] * (255 - a) + 255 * a + 127) / 255);
            }
        x += int((face->glyph->advance.x + 32) >> 6);
    }
}

int TextWidth(FT_Face face, const std::string& text) {
    int width = 0;
    for (char ch : text)
        if (FT_Load_Char(face, uint8_t(ch), FT_LOAD_DEFAULT) == 0) width += int((face->glyph->advance.x + 32) >> 6);
    return width;
}

// A paragraph broken at spaces into lines no wider than `width` (a longer word stands alone).
std::vector<std::string> Wrap(FT_Face face, const std::string& paragraph, int width) {
    std::vector<std::string> lines;
    std::istringstream words(paragraph);
    std::string line;
    for (std::string word; words >> word;) {
        const std::string longer = line.empty() ? word : line + ' ' + word;
        if (!line.empty() && TextWidth(face, longer) > width) {
            lines.push_back(line);
            line = word;
        } else {
            line = longer;
        }
    }
    if (!line.empty()) lines.push_back(line);
    return lines;
}

// The wrist-strap picture of one console language: sky over grass with a remote's strap looped at the top,
// the notice's title under it, its paragraphs on a darkened panel (the largest size at which they fit) and a
// stripe in the language's colour along the bottom.
std::vector<uint8_t> StrapPicture(int w, int h, uint32_t accent, const StrapNotice& notice, FT_Face face,
                                  std::string* error) {
    std::vector<uint8_t> rgba(size_t(w) * size_t(h) * 4);
    const float cx = float(w) * 0.5f, cy = float(h) * 0.1f, r = float(h) * 0.075f;
    const int panelTop = h * 35 / 100, panelBottom = h * 90 / 100, margin = w / 14;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            uint8_t* p = &rgba[(size_t(y) * size_t(w) + size_t(x)) * 4];
            const float t = float(y) / float(h);
            uint32_t c = t < 0.7f ? (uint32_t(40 + 80 * t) << 16 | uint32_t(90 + 100 * t) << 8 | 200u)
                                  : (0x2E7D32u + (uint32_t(20 * t) << 8));
            const float dx = float(x) + 0.5f - cx, dy = float(y) + 0.5f - cy;
            const float d = std::sqrt(dx * dx + dy * dy);
            if (d < r && d > r * 0.72f) c = 0xF0F0F0;
            if (std::fabs(dx) < r * 0.18f && dy > r * 0.6f && dy < r * 1.6f) c = 0xF0F0F0;
            if (y >= h - h / 16) c = accent;
            const bool panel = y >= panelTop && y < panelBottom && x >= margin / 2 && x < w - margin / 2;
            const uint32_t keep = panel ? 2 : 5;  // fifths of the colour kept: the panel darkens it
            p[0] = uint8_t(((c >> 16) & 0xFF) * keep / 5);
            p[1] = uint8_t(((c >> 8) & 0xFF) * keep / 5);
            p[2] = uint8_t((c & 0xFF) * keep / 5);
            p[3] = 255;
        }
    // The title between the strap and the panel.
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(h / 13));
    DrawText(face, notice.title, (w - TextWidth(face, notice.title)) / 2, panelTop - h / 28, rgba, w, h);
    // The paragraphs, at the largest size whose lines fit the panel.
    const int textWidth = w - 2 * margin;
    for (int pixels = h / 18; pixels >= 7; --pixels) {
        FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
        const int lineHeight = int(face->size->metrics.height >> 6);
        std::vector<std::vector<std::string>> wrapped;
        int needed = 0;
        for (const std::string& paragraph : notice.paragraphs) {
            wrapped.push_back(Wrap(face, paragraph, textWidth));
            needed += int(wrapped.back().size()) * lineHeight + lineHeight / 2;
        }
        if (needed > panelBottom - panelTop - lineHeight / 2 && pixels > 7) continue;
        int y = panelTop + (panelBottom - panelTop - needed) / 2 + lineHeight / 2 + int(face->size->metrics.ascender >> 6);
        for (const auto& lines : wrapped) {
            for (const std::string& line : lines) {
                DrawText(face, line, (w - TextWidth(face, line)) / 2, y, rgba, w, h);
                y += lineHeight;
            }
            y += lineHeight / 2;
        }
        break;
    }
    TplWriterImage img;
    if (!TplMakeImage(rgba.data(), uint32_t(w), uint32_t(h), gxtex::kRGB565, gxtex::kTlutRGB5A3, &img, error))
        return {};
    return TplWrite({img});
}

// All wrist-strap pictures: seven console languages in both screen shapes.
bool StrapPictures(const std::string& dataDir, std::vector<SampleDiscFile>* files, std::string* error) {
    static const struct {
        char suffix;
        uint32_t accent;
    } kStraps[7] = {{'e', 0xC62828}, {'g', 0x212121}, {'f', 0x1565C0}, {'s', 0xF9A825},
                    {'i', 0x2E7D32}, {'d', 0xEF6C00}, {'j', 0xAD1457}};
    std::string font;
    std::map<char, StrapNotice> notices;
    if (!ReadStrapNotices(dataDir, &font, &notices, error)) return false;
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        *error = "FreeType does not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, font.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        *error = dataDir + "/strap.txt: " + font + ": cannot open the outline font";
        return false;
    }
    bool ok = true;
    for (const auto& s : kStraps) {
        const auto notice = notices.find(s.suffix);
        if (notice == notices.end()) {
            *error = dataDir + "/strap.txt: no notice for console language " + std::string(1, s.suffix);
            ok = false;
            break;
        }
        for (bool wide : {false, true}) {
            // 4:3 and 16:9 pictures, drawn over the whole screen; widths a multiple of the 4-texel tiles.
            std::vector<uint8_t> tpl = StrapPicture(wide ? 428 : 320, 240, s.accent, notice->second, face, error);
            if (tpl.empty()) {
                ok = false;
                break;
            }
            files->push_back({std::string("data/strap_") + s.suffix + (wide ? "_wide.tpl" : ".tpl"), std::move(tpl)});
        }
        if (!ok) break;
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    return ok;
}

// ---- strings ----------------------------------------------------------------------------------------

bool StringTable(const std::string& dataDir, const char* file, int language, gcb::ClientChunk* out,
                 std::string* error, const std::vector<text::StringEntry>& extra = {}) {
    const std::string path = dataDir + "/strings/" + file;
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    std::vector<text::StringEntry> entries;
    std::istringstream in(text);
    std::string raw;
    int n = 0;
    while (std::getline(in, raw)) {
        ++n;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.empty() || raw[0] == '#') continue;
        const size_t tab = raw.find('\t');
        if (tab == std::string::npos) return Bad(path, n, "want KEY, a tab, then the text", error);
        text::StringEntry e;
        e.key = raw.substr(0, tab);
        // "\n" in a text is a line break (the credit pages hold several lines).
        std::string value = raw.substr(tab + 1);
        for (size_t at = value.find("\\n"); at != std::string::npos; at = value.find("\\n", at + 1))
            value.replace(at, 2, 1, '\n');
        if (!ToLatin1(value, &e.text)) return Bad(path, n, "a character beyond Latin-1", error);
        entries.push_back(e);
    }
    entries.insert(entries.end(), extra.begin(), extra.end());
    out->id = text::StringTableChunkId(language);
    if (!text::BuildStringTable(entries, &out->data, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// ---- the course -------------------------------------------------------------------------------------

struct Design {
    int32_t par = 0;
    float cell = 0, ox = 0, oz = 0;
    std::vector<std::string> map;
    std::vector<std::vector<float>> heights;  // yards
    float tee[4][2] = {}, pin[4][2] = {};
    std::vector<std::string> networks;  // "hazard X Z ..." as the hole manifest writes them
    std::string sun = "0 100 0";
    std::string fog;  // colour (0 to 1) and distance; none: no fog line
    // The scene lights: the ambient light's colour and the sunlight's, which shines from the sun's
    // position; none: the hole's lighting block stays empty (lit objects draw black).
    std::vector<double> ambient, sunlight;
    // Static cameras (X Z HEIGHT YAW PITCH FOV and the X0 Z0 X1 Z1 of the region they watch), the fly-by route's points (the same and SECONDS) and
    // animals (X Z MODEL, then the X Z points of their loop).
    std::vector<std::vector<double>> cameras, flyby, animals;

    uint32_t Columns() const { return map.empty() ? 0 : uint32_t(map[0].size()); }
    uint32_t Rows() const { return uint32_t(map.size()); }
    // The ground height at (x, z), interpolated over the cell's corners.
    float HeightAt(float x, float z) const {
        const float fc = (x - ox) / cell, fr = (z - oz) / cell;
        const uint32_t c = std::min(Columns() - 1, uint32_t(std::max(0.0f, fc)));
        const uint32_t r = std::min(Rows() - 1, uint32_t(std::max(0.0f, fr)));
        const float tx = std::clamp(fc - float(c), 0.0f, 1.0f), tz = std::clamp(fr - float(r), 0.0f, 1.0f);
        const float a = heights[r][c], b = heights[r][c + 1], d = heights[r + 1][c], e = heights[r + 1][c + 1];
        return (a * (1 - tx) + b * tx) * (1 - tz) + (d * (1 - tx) + e * tx) * tz;
    }
};

int Material(char ch) {
    switch (ch) {
        case 'T': return 0;  // tee box
        case 'F': return 1;  // fairway
        case 'G': return 2;  // green
        case 'f': return 3;  // fringe
        case 'R': return 4;  // rough
        case 'B': return 5;  // sand
        case 'W': return 6;  // water
        // A skill-zone target's rings round its cup: the bull's-eye, the red and the blue ring.
        case '0': return 133;
        case '1': return 134;
        case '2': return 135;
        default: return -1;
    }
}

bool ReadDesign(const std::string& path, Design* d, std::string* error) {
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    const std::vector<Line> lines = Lines(text);
    enum { kNone, kMap, kHeights } block = kNone;
    bool sawTee[4] = {}, sawPin[4] = {};
    for (const Line& l : lines) {
        const std::string& k = l.words[0];
        if (k == "end") {
            block = kNone;
            continue;
        }
        if (block == kMap) {
            if (l.words.size() != 1) return Bad(path, l.number, "a map row is one word", error);
            for (char ch : k)
                if (Material(ch) < 0) return Bad(path, l.number, std::string("unknown map character ") + ch, error);
            if (!d->map.empty() && k.size() != d->map[0].size()) return Bad(path, l.number, "map rows differ in length", error);
            d->map.push_back(k);
            continue;
        }
        std::vector<double> v;
        for (size_t i = (block == kHeights ? 0 : 1); i < l.words.size(); ++i) {
            double x;
            if (!Number(l.words[i], &x)) {
                if (k == "network" && i == 1) continue;
                return Bad(path, l.number, "not a number: " + l.words[i], error);
            }
            v.push_back(x);
        }
        if (block == kHeights) {
            std::vector<float> row;
            for (double x : v) row.push_back(float(x / 10.0));
            d->heights.push_back(row);
        } else if (k == "par" && v.size() == 1 && v[0] >= 2 && v[0] <= 5) {  // 2: a putting hole
            d->par = int32_t(v[0]);
        } else if (k == "cell" && v.size() == 1 && v[0] > 0) {
            d->cell = float(v[0]);
        } else if (k == "origin" && v.size() == 2) {
            d->ox = float(v[0]), d->oz = float(v[1]);
        } else if (k == "materials" && v.empty()) {
            block = kMap;
        } else if (k == "heights" && v.empty()) {
            block = kHeights;
        } else if ((k == "tee" || k == "pin") && v.size() == 3 && v[0] >= 0 && v[0] <= 3) {
            const int i = int(v[0]);
            float(&at)[2] = k == "tee" ? d->tee[i] : d->pin[i];
            at[0] = float(v[1]), at[1] = float(v[2]);
            (k == "tee" ? sawTee : sawPin)[i] = true;
        } else if (k == "network" && l.words.size() >= 8) {
            std::string s = l.words[1];
            for (size_t i = 2; i < l.words.size(); ++i) s += " " + l.words[i];
            d->networks.push_back(s);
        } else if (k == "camera" && v.size() == 10) {
            d->cameras.push_back(v);
        } else if (k == "flyby" && v.size() == 7) {
            d->flyby.push_back(v);
        } else if (k == "animal" && v.size() >= 9 && v.size() % 2 == 1) {
            d->animals.push_back(v);
        } else if (k == "sun" && v.size() == 3) {
            d->sun = l.words[1] + " " + l.words[2] + " " + l.words[3];
        } else if (k == "fog" && v.size() == 4) {
            d->fog = l.words[1] + " " + l.words[2] + " " + l.words[3] + " " + l.words[4];
        } else if ((k == "ambient" || k == "sunlight") && v.size() == 3 && v[0] >= 0 && v[1] >= 0 && v[2] >= 0) {
            (k == "ambient" ? d->ambient : d->sunlight) = v;
        } else {
            return Bad(path, l.number, "not understood: " + k, error);
        }
    }
    if (d->par == 0 || d->cell == 0 || d->map.empty()) return Bad(path, 0, "want par, cell and a material map", error);
    if (d->heights.size() != d->Rows() + 1) return Bad(path, 0, "the height field wants one row more than the map", error);
    for (const auto& row : d->heights)
        if (row.size() != d->Columns() + 1) return Bad(path, 0, "a height row wants one value more than a map row", error);
    for (int i = 0; i < 4; ++i)
        if (!sawTee[i] || !sawPin[i]) return Bad(path, 0, "want tees 0 to 3 and pins 0 to 3", error);
    return true;
}

// The computer golfer's networks of a design played in hole slot `hole` (1 to 18), read off its material
// map: an outline round each patch of fairway (12), green (13), bunker (14) and water (15), the route
// from the back tee over the fairways to the pin (22), and target nodes down the fairways to the green.
std::string ComputerGolferNetworks(const Design& d, int hole) {
    struct Box {
        uint32_t c0, r0, c1, r1;  // cells, inclusive
    };
    const uint32_t cols = d.Columns(), rows = d.Rows();
    // The patches of one material: 4-connected cells, each patch as its bounding box of cells.
    auto patches = [&](char material) {
        std::vector<Box> out;
        std::vector<uint8_t> seen(size_t(cols) * rows, 0);
        for (uint32_t r = 0; r < rows; ++r)
            for (uint32_t c = 0; c < cols; ++c) {
                if (seen[r * cols + c] || d.map[r][c] != material) continue;
                Box b{c, r, c, r};
                std::vector<std::pair<uint32_t, uint32_t>> todo{{c, r}};
                seen[r * cols + c] = 1;
                while (!todo.empty()) {
                    const auto [x, y] = todo.back();
                    todo.pop_back();
                    b.c0 = std::min(b.c0, x), b.c1 = std::max(b.c1, x), b.r0 = std::min(b.r0, y), b.r1 = std::max(b.r1, y);
                    const int32_t near[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
                    for (const auto& n : near) {
                        const int64_t nx = int64_t(x) + n[0], ny = int64_t(y) + n[1];
                        if (nx < 0 || ny < 0 || nx >= cols || ny >= rows) continue;
                        const size_t i = size_t(ny) * cols + size_t(nx);
                        if (seen[i] || d.map[size_t(ny)][size_t(nx)] != material) continue;
                        seen[i] = 1;
                        todo.push_back({uint32_t(nx), uint32_t(ny)});
                    }
                }
                out.push_back(b);
            }
        return out;
    };
    std::ostringstream m;
    char buf[160];
    auto point = [&](float x, float z) {
        std::snprintf(buf, sizeof buf, " %g %g %g", double(x), double(d.HeightAt(x, z)), double(z));
        m << buf;
    };
    static const struct {
        char material;
        int type;
    } kOutlines[] = {{'F', 12}, {'G', 13}, {'B', 14}, {'W', 15}};
    std::vector<Box> fairways;
    for (const auto& o : kOutlines)
        for (const Box& b : patches(o.material)) {
            if (o.material == 'F') fairways.push_back(b);
            const float x0 = d.ox + float(b.c0) * d.cell, x1 = d.ox + float(b.c1 + 1) * d.cell;
            const float z0 = d.oz + float(b.r0) * d.cell, z1 = d.oz + float(b.r1 + 1) * d.cell;
            m << "feature " << o.type << " " << hole;
            point(x0, z0), point(x1, z0), point(x1, z1), point(x0, z1);
            m << "\n";
        }
    // The route and the target nodes run from the back tee down the fairways' middles to the pin.
    std::vector<std::pair<float, float>> middle;
    for (const Box& b : fairways)
        for (uint32_t r = b.r0; r <= b.r1; r += 3) {
            float sum = 0;
            int count = 0;
            for (uint32_t c = b.c0; c <= b.c1; ++c)
                if (d.map[r][c] == 'F') sum += d.ox + (float(c) + 0.5f) * d.cell, ++count;
            if (count) middle.push_back({sum / float(count), d.oz + (float(r) + 0.5f) * d.cell});
        }
    std::stable_sort(middle.begin(), middle.end(), [](const auto& a, const auto& b) { return a.second < b.second; });
    m << "featureline 22 " << hole;
    point(d.tee[0][0], d.tee[0][1]);
    for (const auto& p : middle) point(p.first, p.second);
    point(d.pin[0][0], d.pin[0][1]);
    m << "\naitargets " << hole;
    for (const auto& p : middle) point(p.first, p.second);
    for (int p = 0; p < 4; ++p) point(d.pin[p][0], d.pin[p][1]);
    m << "\n";
    return m.str();
}

// The hole manifest of a design: the ground, the materials, the cups with their cup geometry, the tees,
// the networks and the sun (with flare set 1).
std::string HoleManifestText(const Design& d, int slot) {
    std::ostringstream m;
    char buf[256];
    std::snprintf(buf, sizeof buf, "grid %u %u %g %g %g\n", d.Columns(), d.Rows(), double(d.ox), double(d.oz),
                  double(d.cell));
    m << buf;
    for (const auto& row : d.heights) {
        m << "heights";
        for (float h : row) {
            std::snprintf(buf, sizeof buf, " %g", double(h));
            m << buf;
        }
        m << "\n";
    }
    for (const auto& row : d.map) {
        m << "materials";
        for (char ch : row) m << " " << Material(ch);
        m << "\n";
    }
    for (int p = 0; p < 4; ++p) {
        const float y = d.HeightAt(d.pin[p][0], d.pin[p][1]);
        std::snprintf(buf, sizeof buf, "cupgeom %d %g %g %g\ncup %d %g %g %g\n", p, double(d.pin[p][0]), double(y),
                      double(d.pin[p][1]), p, double(d.pin[p][0]), double(y), double(d.pin[p][1]));
        m << buf;
    }
    for (int t = 0; t < 4; ++t) {
        std::snprintf(buf, sizeof buf, "tee %d %g %g %g\n", t, double(d.tee[t][0]),
                      double(d.HeightAt(d.tee[t][0], d.tee[t][1])), double(d.tee[t][1]));
        m << buf;
    }
    for (const auto& n : d.networks) m << "network " << n << "\n";
    m << "sun " << d.sun << " 1\n";  // the sun flare's list set 1: sun disc, halo with rays and the rings
    if (!d.fog.empty()) m << "fog " << d.fog << "\n";
    if (!d.ambient.empty()) {
        std::snprintf(buf, sizeof buf, "light 1 %g %g %g\n", d.ambient[0], d.ambient[1], d.ambient[2]);
        m << buf;
    }
    if (!d.sunlight.empty()) {
        // Toward the sun from the ground.
        double at[3] = {0, 1, 0};
        std::istringstream(d.sun) >> at[0] >> at[1] >> at[2];
        const double length = std::sqrt(at[0] * at[0] + at[1] * at[1] + at[2] * at[2]);
        if (length > 0)
            for (double& a : at) a /= length;
        std::snprintf(buf, sizeof buf, "light 0 %g %g %g %g %g %g\n", d.sunlight[0], d.sunlight[1], d.sunlight[2],
                      at[0], at[1], at[2]);
        m << buf;
    }
    for (const auto& c : d.cameras) {
        std::snprintf(buf, sizeof buf, "statcam %g %g %g %g %g %g %g %g %g %g\n", c[0],
                      double(d.HeightAt(float(c[0]), float(c[1]))) + c[2], c[1], c[3], c[4], c[5], c[6], c[7], c[8], c[9]);
        m << buf;
    }
    for (const auto& c : d.flyby) {
        std::snprintf(buf, sizeof buf, "flyby %g %g %g %g %g %g %g\n", c[0], double(d.HeightAt(float(c[0]), float(c[1]))) + c[2],
                      c[1], c[3], c[4], c[5], c[6]);
        m << buf;
    }
    for (const auto& a : d.animals) {
        auto at = [&](double x, double z) {
            std::snprintf(buf, sizeof buf, " %g %g %g", x, double(d.HeightAt(float(x), float(z))), z);
            m << buf;
        };
        m << "animal";
        at(a[0], a[1]);
        m << " " << a[2];
        for (size_t i = 3; i + 1 < a.size(); i += 2) at(a[i], a[i + 1]);
        m << "\n";
    }
    m << ComputerGolferNetworks(d, slot + 1);
    // The drawn ground's colours: tee box, fairway, green, fringe, rough, sand, water.
    m << "colour 0 4E9A3E\ncolour 1 5DB048\ncolour 2 72C95A\ncolour 3 64BA50\ncolour 4 3B7A30\ncolour 5 D9C68C\n"
         "colour 6 2F6DB5\n";
    // The target rings' colours, only on a hole that has targets.
    bool rings = false;
    for (const std::string& row : d.map) rings = rings || row.find_first_of("012") != std::string::npos;
    if (rings) m << "colour 133 F4F4F0\ncolour 134 D23A2E\ncolour 135 2E5AD2\n";
    return m.str();
}

struct CardHole {
    std::string design;
    int32_t handicap = 0, windDir = 0;
    float windSpeed = 0;
};

bool ReadCardHoles(const std::string& path, int32_t count, std::vector<CardHole>* holes, std::string* error) {
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    holes->assign(size_t(count), CardHole{});
    std::vector<bool> seen(size_t(count), false);
    for (const Line& l : Lines(text)) {
        double slot, hcp, dir, speed;
        if (l.words[0] != "hole" || l.words.size() != 6 || !Number(l.words[1], &slot) || !Number(l.words[3], &hcp) ||
            !Number(l.words[4], &dir) || !Number(l.words[5], &speed) || slot < 1 || slot > count)
            return Bad(path, l.number, "want: hole SLOT DESIGN HANDICAP WIND-DIRECTION WIND-SPEED", error);
        // The game's wind directions are eighths of a turn.
        if (dir < 0 || dir > 7 || dir != double(int(dir)))
            return Bad(path, l.number, "the wind direction is an eighth of a turn, 0 to 7", error);
        const size_t i = size_t(slot) - 1;
        if (seen[i]) return Bad(path, l.number, "slot given twice", error);
        seen[i] = true;
        (*holes)[i] = CardHole{l.words[2], int32_t(hcp), int32_t(dir), float(speed)};
    }
    for (int32_t i = 0; i < count; ++i)
        if (!seen[size_t(i)]) return Bad(path, 0, "slot " + std::to_string(i + 1) + " is missing", error);
    return true;
}

struct CourseSource {
    course::CourseRecord record;
    std::array<course::WeatherEntry, 5> weather{};
    float rating[4] = {};
};

bool ReadCourse(const std::string& path, CourseSource* c, std::string* error) {
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    int weathers = 0;
    bool sawCourse = false, sawRating = false;
    for (const Line& l : Lines(text)) {
        std::vector<double> v;
        for (size_t i = 1; i < l.words.size(); ++i) {
            double x;
            v.push_back(Number(l.words[i], &x) ? x : NAN);
        }
        if (l.words[0] == "course" && l.words.size() == 5 && l.words[1].size() == 4 && !std::isnan(v[2]) &&
            !std::isnan(v[3])) {
            c->record.id = l.words[1];
            c->record.longName = l.words[2];
            c->record.hour = uint8_t(v[2]);
            c->record.season = int8_t(v[3]);
            sawCourse = true;
        } else if (l.words[0] == "pictures" && l.words.size() == 3 && l.words[1].size() < 16 && l.words[2].size() < 16) {
            c->record.logo = l.words[1];
            c->record.shot = l.words[2];
        } else if (l.words[0] == "weather" && v.size() == 3 && weathers < 5) {
            c->weather[size_t(weathers++)] = course::WeatherEntry{float(v[0]), {int32_t(v[1]), int32_t(v[2])}};
        } else if (l.words[0] == "rating" && v.size() == 4) {
            for (int t = 0; t < 4; ++t) c->rating[t] = float(v[size_t(t)]);
            sawRating = true;
        } else {
            return Bad(path, l.number, "not understood", error);
        }
    }
    if (!sawCourse || weathers != 5 || !sawRating) return Bad(path, 0, "want a course, five weather lines and a rating", error);
    return true;
}

bool ReadRoster(const std::string& dataDir, std::vector<roster::Golfer>* out, std::string* error) {
    const std::string path = dataDir + "/roster.txt";
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    std::vector<roster::Golfer> own;
    for (const Line& l : Lines(text)) {
        if (l.words[0] == "computer") {
            // computer MISHIT CHANCE SHAPECONTROL SHAPE0 SHAPE1 SHAPE2: the golfer above as a computer golfer.
            if (own.empty() || l.words.size() != 7)
                return Bad(path, l.number, "want, after a golfer: computer MISHIT CHANCE SHAPECONTROL and 3 natural shapes", error);
            double v[6];
            for (size_t i = 0; i < 6; ++i)
                if (!Number(l.words[i + 1], &v[i])) return Bad(path, l.number, "not a number: " + l.words[i + 1], error);
            if (v[0] < 0 || v[0] > 8) return Bad(path, l.number, "a mishit kind is 0 to 8", error);
            if (v[1] < 0 || v[1] > 100) return Bad(path, l.number, "a mishit chance is 0 to 100", error);
            if (v[2] < -100 || v[2] > 100) return Bad(path, l.number, "a shot-shape control is -100 to 100", error);
            roster::Golfer& g = own.back();
            g.mishitKind = uint8_t(v[0]);
            g.mishitChance = uint8_t(v[1]);
            g.shapeControl = int8_t(v[2]);
            for (int k = 0; k < 3; ++k) {
                if (v[3 + k] < 0 || v[3 + k] > 4) return Bad(path, l.number, "a natural shot shape is 0 to 4", error);
                g.naturalShape[k] = uint8_t(v[3 + k]);
            }
            continue;
        }
        if (l.words[0] != "golfer" || l.words.size() != 20) return Bad(path, l.number, "want: golfer MODEL FIRST LAST NICK RATING BALL TEE and 12 statistics", error);
        std::vector<double> v;
        for (size_t i : {1u, 5u, 6u, 7u}) {
            double x;
            if (!Number(l.words[i], &x)) return Bad(path, l.number, "not a number: " + l.words[i], error);
            v.push_back(x);
        }
        roster::Golfer g;
        g.model = uint8_t(v[0]);
        if (g.model >= 23) return Bad(path, l.number, "a roster golfer's model is 0 to 22", error);
        if (!ToLatin1(l.words[2], &g.first) || !ToLatin1(l.words[3], &g.last) || !ToLatin1(l.words[4], &g.nick))
            return Bad(path, l.number, "a character beyond Latin-1", error);
        // The rating is the golfer's level as a computer golfer, the row of the earnings table (0-36) that
        // prices stroke winnings and skins against it: a rating beyond the table would make those worth nothing.
        if (v[1] < 0 || v[1] > 36) return Bad(path, l.number, "a golfer's rating is 0 to 36", error);
        g.rating = int8_t(v[1]);
        g.ball = uint8_t(v[2]);
        g.teeSetting = uint8_t(v[3]);
        for (int s = 0; s < 12; ++s) {
            double x;
            if (!Number(l.words[size_t(8 + s)], &x) || x < 0 || x > 100) return Bad(path, l.number, "a statistic is 0 to 100", error);
            g.display[s] = g.playing[s] = int8_t(x);
            g.levels[s] = int8_t(x / 20);
        }
        g.availableFromStart = 1;
        own.push_back(g);
    }
    if (own.empty()) return Bad(path, 0, "no golfer", error);
    // Every record of the roster is filled: the golfers repeat in order.
    out->clear();
    for (int32_t g = 0; g < 69; ++g) out->push_back(own[size_t(g) % own.size()]);
    return true;
}


// ---- fonts ------------------------------------------------------------------------------------------

// A bitmap font of the printable Latin-1 codes (0x20-0x7E, 0xA0-0xFF) rendered from an outline font:
// 16 cells a row, each cell the pixel size wide and the line high, 4-bit coverage.
bool RenderFont(const std::string& ttf, int pixels, std::vector<uint8_t>* out, std::string* error) {
    FT_Library lib;
    if (FT_Init_FreeType(&lib)) {
        *error = "FreeType does not start";
        return false;
    }
    FT_Face face;
    if (FT_New_Face(lib, ttf.c_str(), 0, &face)) {
        FT_Done_FreeType(lib);
        *error = ttf + ": cannot open the outline font";
        return false;
    }
    FT_Set_Pixel_Sizes(face, 0, FT_UInt(pixels));
    const int ascender = int(face->size->metrics.ascender >> 6);
    const int descender = int(-face->size->metrics.descender >> 6);
    const int cellW = pixels, cellH = ascender + descender;
    std::vector<uint32_t> codes;
    for (uint32_t c = 0x20; c <= 0x7E; ++c) codes.push_back(c);
    for (uint32_t c = 0xA0; c <= 0xFF; ++c) codes.push_back(c);
    constexpr int kColumns = 16;
    const int rows = int(codes.size() + kColumns - 1) / kColumns;
    fontw::Font f;
    f.lineHeight = int8_t(cellH);
    f.texWidth = int16_t(kColumns * cellW);
    f.texHeight = int16_t((rows * cellH + 7) / 8 * 8);
    f.indices.assign(size_t(f.texWidth) * size_t(f.texHeight), 0);
    for (size_t i = 0; i < codes.size(); ++i) {
        const int cx = int(i % kColumns) * cellW, cy = int(i / kColumns) * cellH;
        fontw::Glyph g;
        g.code = uint16_t(codes[i]);
        g.width = uint8_t(cellW);
        g.height = uint8_t(cellH);
        g.x = uint16_t(cx);
        g.y = uint16_t(cy);
        if (FT_Load_Char(face, codes[i], FT_LOAD_RENDER) == 0) {
            g.advance = int8_t(std::min<long>(127, (face->glyph->advance.x + 32) >> 6));
            const FT_Bitmap& bm = face->glyph->bitmap;
            for (unsigned y = 0; y < bm.rows; ++y)
                for (unsigned x = 0; x < bm.width; ++x) {
                    const int tx = cx + std::max(0, face->glyph->bitmap_left) + int(x);
                    const int ty = cy + ascender - face->glyph->bitmap_top + int(y);
                    if (tx < cx || tx >= cx + cellW || ty < cy || ty >= cy + cellH) continue;
                    const uint8_t v = bm.buffer[int(y) * bm.pitch + int(x)];
                    f.indices[size_t(ty) * size_t(f.texWidth) + size_t(tx)] = uint8_t((v * 15 + 127) / 255);
                }
        }
        f.glyphs.push_back(g);
    }
    FT_Done_Face(face);
    FT_Done_FreeType(lib);
    *out = fontw::WriteFont(f);
    return true;
}

// The bitmap fonts ('sfn ' chunks, into `chunks`) and the outline fonts ('fuse' chunks, into `outline`, in
// the order the renderer numbers them) of fonts.txt.
bool Fonts(const std::string& dataDir, std::vector<gcb::ClientChunk>* chunks, std::vector<gcb::ClientChunk>* outline,
           std::string* error) {
    const std::string path = dataDir + "/fonts.txt";
    std::string text;
    if (!ReadText(path, &text, error)) return false;
    for (const Line& l : Lines(text)) {
        if (l.words[0] == "outline") {
            std::vector<uint8_t> source;
            gcb::ClientChunk c;
            c.id = FourCC("fuse");
            std::string why;
            if (l.words.size() != 2) return Bad(path, l.number, "want: outline OUTLINE-FONT", error);
            {
                std::ifstream in(l.words[1], std::ios::binary);
                source.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
            }
            if (source.empty()) return Bad(path, l.number, "cannot read " + l.words[1], error);
            if (!outlinefont::Subset(source, outlinefont::SampleCharacters(), &c.data, &why))
                return Bad(path, l.number, l.words[1] + ": " + why, error);
            outline->push_back(std::move(c));
            continue;
        }
        double slot, pixels;
        if (l.words[0] != "font" || l.words.size() != 4 || !Number(l.words[1], &slot) || !Number(l.words[3], &pixels) ||
            slot < 0 || slot >= kFOFontSlots || pixels < 6 || pixels > 32)
            return Bad(path, l.number, "want: font SLOT(0-6) OUTLINE-FONT PIXELS(6-32) or outline OUTLINE-FONT", error);
        gcb::ClientChunk c;
        c.id = kFOChunkId;
        c.subId = uint32_t(slot);
        if (!RenderFont(l.words[2], int(pixels), &c.data, error)) {
            *error = path + ": line " + std::to_string(l.number) + ": " + *error;
            return false;
        }
        chunks->push_back(std::move(c));
    }
    return true;
}


// ---- in-game objects and textures -------------------------------------------------------------------

// A size x size texture drawn by `shade` (u, v in 0..1 at texel centres) as RGBA.
std::vector<std::vector<gxtex::Rgba>> Drawn(uint32_t size, gxtex::Rgba (*shade)(float u, float v)) {
    std::vector<gxtex::Rgba> level(size_t(size) * size);
    for (uint32_t y = 0; y < size; ++y)
        for (uint32_t x = 0; x < size; ++x)
            level[size_t(y) * size + x] = shade((float(x) + 0.5f) / float(size), (float(y) + 0.5f) / float(size));
    return {level};
}

// The objects and textures a round looks up: the ball's two parts, the tee, the divot, the divot hole,
// the pitch mark, the course's animal and the spin arrows ("TEO "), the ball shadow, the ball marker, the
// putt arrow, the boost display's ball and ring and the ball-logo placeholders of the four players
// ('txfg'), and the ball texture group whose logos are copied onto the placeholders ("BALL").
std::vector<gcb::ClientChunk> InGameObjects() {
    std::vector<gcb::ClientChunk> out = sampledisc::RoundObjects();
    txgw::Group resident;
    txgw::AddTexture(resident, "shadow", gxtex::kIA8, 32, 32, Drawn(32, [](float u, float v) {
        const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
        return gxtex::Rgba{0, 0, 0, uint8_t(160.0f * (1.0f - d * d))};
    }));
    txgw::AddTexture(resident, "marker", gxtex::kRGB5A3, 16, 16, Drawn(16, [](float u, float v) {
        const float d = 2.0f * std::hypot(u - 0.5f, v - 0.5f);
        return gxtex::Rgba{255, 255, 255, uint8_t(d < 0.8f ? 255 : 0)};
    }));
    txgw::AddTexture(resident, "tarrow", gxtex::kRGB5A3, 32, 32, Drawn(32, [](float u, float v) {
        // An arrow pointing up the texture: a head over a shaft.
        const bool head = v < 0.5f && std::fabs(u - 0.5f) < v;
        const bool shaft = v >= 0.5f && std::fabs(u - 0.5f) < 0.15f;
        return gxtex::Rgba{255, 220, 40, uint8_t(head || shaft ? 255 : 0)};
    }));
    // The boost display's ball (also its overlay, tinted by the boost level) and its expanding ring.
    txgw::AddTexture(resident, "toball", gxtex::kRGB5A3, 32, 32, Drawn(32, [](float u, float v) {
        const float d = 2.0f * std::hypot(u - 0.5f, v - 0.5f);
        const float light = std::clamp(1.0f - 0.6f * std::hypot(u - 0.35f, v - 0.35f), 0.0f, 1.0f);
        const uint8_t grey = uint8_t(150.0f + 105.0f * light);
        return gxtex::Rgba{grey, grey, grey, uint8_t(d < 0.95f ? 255 : 0)};
    }));
    txgw::AddTexture(resident, "ring", gxtex::kRGB5A3, 32, 32, Drawn(32, [](float u, float v) {
        const float d = 2.0f * std::hypot(u - 0.5f, v - 0.5f);
        return gxtex::Rgba{255, 255, 255, uint8_t(d > 0.8f && d < 0.95f ? 255 : 0)};
    }));
    for (const char* holder : gDynObj_BallTexPlaceHolderNames)
        txgw::AddTexture(resident, holder, gxtex::kRGB565, 8, 8, Drawn(8, [](float, float) {
            return gxtex::Rgba{240, 240, 240, 255};
        }));
    out.push_back({});
    out.back().id = FourCC("txfg");
    out.back().data = txgw::WriteBlock(resident);

    txgw::Group balls;
    for (const auto& name : gDynObj_BallTexNames) {
        if (!name[0]) continue;
        txgw::AddTexture(balls, name, gxtex::kRGB565, 8, 8, Drawn(8, [](float u, float v) {
            const bool logo = std::hypot(u - 0.5f, v - 0.5f) < 0.25f;
            return logo ? gxtex::Rgba{200, 30, 30, 255} : gxtex::Rgba{245, 245, 245, 255};
        }));
    }
    out.push_back({});
    out.back().id = kBALLChunkId;
    out.back().data = txgw::WriteBlock(balls);
    return out;
}

// The hole's effects (effects/effects.txt, the effect text form): one 'sfx ' chunk per definition, and
// the effect texture group (reference 20000, which the effect module asks for at every hole) with the
// particles' soft dots: sand grains, water spray and sparks.
bool Effects(const std::string& dataDir, std::vector<gcb::ClientChunk>* out, std::string* error) {
    const std::string path = dataDir + "/effects/effects.txt";
    std::string text, why;
    if (!ReadText(path, &text, error)) return false;
    SH_vInitModule();  // definition names are hashed
    std::vector<sfxwriter::Definition> defs;
    if (!sfxwriter::ParseSfxText(text, &defs, &why)) {
        *error = path + ": " + why;
        return false;
    }
    for (const sfxwriter::Definition& d : defs) {
        gcb::ClientChunk c;
        c.id = FourCC("sfx ");
        c.names[0] = d.name;
        c.data = sfxwriter::SfxChunk(d);
        out->push_back(std::move(c));
    }
    txgw::Group fx;
    txgw::AddTexture(fx, "fxsand", gxtex::kRGB5A3, 16, 16, Drawn(16, [](float u, float v) {
        const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
        return gxtex::Rgba{255, 255, 255, uint8_t(255.0f * std::clamp((1.0f - d) * 3.0f, 0.0f, 1.0f))};
    }));
    txgw::AddTexture(fx, "fxwater", gxtex::kRGB5A3, 16, 16, Drawn(16, [](float u, float v) {
        const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
        return gxtex::Rgba{255, 255, 255, uint8_t(255.0f * (1.0f - d * d))};
    }));
    txgw::AddTexture(fx, "fxspark", gxtex::kRGB5A3, 16, 16, Drawn(16, [](float u, float v) {
        const float d = std::min(1.0f, 2.0f * std::hypot(u - 0.5f, v - 0.5f));
        const float core = std::clamp(1.0f - 2.0f * d, 0.0f, 1.0f);
        return gxtex::Rgba{255, 255, uint8_t(255.0f * core), uint8_t(255.0f * (1.0f - d) * (1.0f - d))};
    }));
    gcb::ClientChunk group;
    group.id = FourCC("txfg");
    group.subId = 20000;
    group.data = txgw::WriteBlock(fx);
    out->push_back(std::move(group));
    return true;
}

// A course of the disc read from its folder: its table record, weather and rating, its card and the
// designs its holes are played on.
struct LoadedCourse {
    std::string dir;  // the source folder
    CourseSource src;
    std::vector<CardHole> card;
    std::map<std::string, Design> designs;
};

bool LoadCourse(const std::string& dataDir, const CourseFolder& folder, LoadedCourse* c, std::string* error) {
    c->dir = dataDir + "/course" + (*folder.folder ? std::string("/") + folder.folder : std::string());
    if (!ReadCourse(c->dir + "/course.txt", &c->src, error)) return false;
    if (!ReadCardHoles(c->dir + "/card.txt", folder.holes, &c->card, error)) return false;
    for (const CardHole& h : c->card) {
        auto [it, added] = c->designs.try_emplace(h.design);
        if (added && !ReadDesign(c->dir + "/" + h.design + ".txt", &it->second, error)) return false;
    }
    return true;
}

}  // namespace

bool SampleDisc_DesignManifest(const std::string& designFile, int slot, std::string* manifest, std::string* error) {
    Design d;
    if (!ReadDesign(designFile, &d, error)) return false;
    *manifest = HoleManifestText(d, slot);
    return true;
}

bool SampleDisc_ReadCard(const std::string& dataDir, int32_t pars[18], std::string* error) {
    LoadedCourse c;
    if (!LoadCourse(dataDir, kCourses[0], &c, error)) return false;
    for (int h = 0; h < kHoles; ++h) pars[h] = c.designs.at(c.card[size_t(h)].design).par;
    return true;
}

bool SampleDisc_Make(const std::string& dataDir, std::vector<SampleDiscFile>* files, std::string* error) {
    files->clear();
    auto add = [files](std::string path, std::vector<uint8_t> bytes) { files->push_back({std::move(path), std::move(bytes)}); };

    // The home-button menu's resources.
    for (HomeButtonResource& r : HomeButtonResources()) add(r.path, std::move(r.bytes));

    // The wrist-strap pictures of the seven console languages in both shapes, and the loading pictures.
    if (!StrapPictures(dataDir, files, error)) return false;
    for (const char* name : {"data/hbttn2/loading.tpl", "data/hbttn2/chargement.tpl"}) {
        std::vector<uint8_t> tpl = Picture(96, 72, 0x455A64, true, error);
        if (tpl.empty()) return false;
        add(name, std::move(tpl));
    }

    // The controller speaker's club sounds.
    for (int i = 0; i < 18; ++i) add(kSoundClubFiles[i], SoundDspWrite(SoundClubSamples(i), 32000));

    // The run-long globals: strings of the four text languages, the roster, the course table, the course
    // information and the material list.
    std::vector<gcb::ClientChunk> globals;
    // The sounds: the stream file and its header, the levels of the front end, the round and the holes,
    // and the soundtrack and voice-style texts of every language.
    sampledisc::SoundContent sound;
    if (!sampledisc::SoundContentMake(dataDir, &sound, error)) return false;
    add("data/Misc/AudioStm.ast", std::move(sound.streamFile));
    static const char* const kStringFiles[4] = {"en.txt", "fr.txt", "de.txt", "es.txt"};
    for (int lang = 0; lang < 4; ++lang) {
        gcb::ClientChunk c;
        if (!StringTable(dataDir, kStringFiles[lang], lang, &c, error, sound.strings)) return false;
        globals.push_back(std::move(c));
    }
    std::vector<roster::Golfer> golfers;
    if (!ReadRoster(dataDir, &golfers, error)) return false;
    globals.push_back(course::Chunk("stat", roster::BuildRoster(golfers)));
    if (!sampledisc::TourGlobals(dataDir, &globals, error)) return false;
    if (!sampledisc::EarningsGlobals(dataDir, &globals, error)) return false;
    std::vector<uint8_t> book;
    if (!records::SampleBook(dataDir, &book, error)) return false;
    globals.push_back(text::RecordsChunk(std::move(book)));

    std::vector<LoadedCourse> courses(std::size(kCourses));
    for (size_t c = 0; c < courses.size(); ++c)
        if (!LoadCourse(dataDir, kCourses[c], &courses[c], error)) return false;
    std::vector<course::CourseRecord> courseRecords;
    std::vector<std::array<course::WeatherEntry, 5>> weathers;
    std::vector<course::CourseInfo> infos;
    for (const LoadedCourse& c : courses) {
        courseRecords.push_back(c.src.record);
        weathers.push_back(c.src.weather);
        course::CourseInfo info;
        for (size_t h = 0; h < c.card.size(); ++h) {
            const Design& d = c.designs.at(c.card[h].design);
            course::HoleInfo& hi = info.holes[h];
            hi.par = d.par;
            hi.handicap = c.card[h].handicap;
            for (int t = 0; t < 4; ++t)
                hi.yardage[t] = int32_t(std::lround(std::hypot(d.pin[0][0] - d.tee[t][0], d.pin[0][1] - d.tee[t][1])));
            hi.windDir = c.card[h].windDir;
            hi.windSpeed = c.card[h].windSpeed;
            for (int t = 0; t < 4; ++t) info.totalPar[t] += d.par;
        }
        for (int t = 0; t < 4; ++t) info.rating[t] = c.src.rating[t];
        infos.push_back(info);
    }
    std::vector<uint8_t> cour, cous;
    course::BuildCourseTable(courseRecords, &cour, &cous);
    globals.push_back(course::Chunk("COUR", cour));
    globals.push_back(course::Chunk("COUS", cous));
    globals.push_back(course::Chunk("WEAT", course::BuildWeather(weathers)));
    globals.push_back(course::Chunk("CRI ", course::BuildCourseInfo(infos)));
    globals.push_back(course::Chunk("CMPS", course::BuildCompilationCourses({})));

    std::vector<MaterialListRecord> materials;
    if (!MaterialList_ReadFile(dataDir + "/materials.txt", &materials, error)) return false;
    globals.push_back(course::Chunk("COMA", MaterialList_Bytes(materials)));

    auto stream = [&](const std::string& path, const std::string& name, std::vector<gcb::ClientChunk> chunks) {
        std::vector<uint8_t> bytes = Gcb(name, std::move(chunks), error);
        if (bytes.empty()) return false;
        add(path, std::move(bytes));
        return true;
    };
    // The font module starts afresh with every phase (the built-in font back in slot 6, the other slots
    // empty), so the bitmap fonts come with the start-up's file and again with each phase's own file.
    std::vector<gcb::ClientChunk> bitmapFonts, outlineFonts;
    if (!Fonts(dataDir, &bitmapFonts, &outlineFonts, error)) return false;
    globals.insert(globals.end(), bitmapFonts.begin(), bitmapFonts.end());
    // The course world (course/world.txt, hole-manifest statements): its course assets go to the globals,
    // the rest (environment record, course times, sky domes) into every hole.
    std::vector<gcb::ClientChunk> worldHole;
    {
        const std::string path = dataDir + "/course/world.txt";
        std::string text, why;
        if (!ReadText(path, &text, error)) return false;
        std::istringstream in(text);
        gcb::GcbWriter world;
        if (!HoleManifest_Build(in, &world, &why)) {
            *error = path + ": " + why;
            return false;
        }
        for (const gcb::ClientChunk& c : world.Chunks()) (c.id == FourCC("CRC ") ? globals : worldHole).push_back(c);
    }
    globals.push_back(course::Chunk("astm", std::move(sound.stmHeader)));
    // The soundtrack screen's 23 titles.
    globals.push_back(course::Chunk("TUNZ", fev::WriteTunz(fev::SampleTunzTitles())));
    if (!stream("data/StmFiles/LoadOnce.gcb", "LoadOnce", std::move(globals))) return false;

    // The stream files of the phases: every language's front-end, in-game and club-house file, and the
    // fixed files. They hold only their stream name until the modules that read them add chunks.
    // The front end's movie stream; its table of contents arrives early, in the start-up file.
    std::vector<uint8_t> feStream;
    gcb::ClientChunk feToc;
    if (!sampledisc::FrontEndMovies(dataDir, &feStream, &feToc, error)) return false;
    add("data/StmFiles/FEStrm.gcb", std::move(feStream));
    add(disclayout::kPath, disclayout::SampleLayout());
    for (auto& [path, bytes] : sampledisc::FrontEndVideos()) add(path, std::move(bytes));
    for (auto& [path, bytes] : sampledisc::StarChallengeVideos()) add(path, std::move(bytes));
    if (!stream("data/StmFiles/startup.gcb", "startup", {feToc})) return false;
    // The UI runtime starts afresh with every phase, so the front end's own file brings the table of contents
    // again (after its root movie): without it the front end could stream none of its movies.
    if (!stream("data/StmFiles/GlbChar.gcb", "GlbChar", sampledisc::GlobalCharacters())) return false;
    // The front-end viewer's clip banks, male and female.
    add("data/StmFiles/FEStMBnk.gcb", fev::SampleBank(false));
    add("data/StmFiles/FFStMBnk.gcb", fev::SampleBank(true));
    for (const char* name : {"GlbAnmFE", "FEChar", "GlbAnm", "Crac", "Crac_FR", "Crac_SW", "Crac_GR"})
        if (!stream(std::string("data/StmFiles/") + name + ".gcb", name, {})) return false;
    // The in-game file of each language holds the round's objects and textures
    // with the camera tables.
    // Each phase starts its UI runtime and its font module afresh: the fonts come first in both phases'
    // files, so they are there before the first text of a movie is laid out.
    std::vector<gcb::ClientChunk> inGame = outlineFonts, frontEnd = outlineFonts;
    inGame.insert(inGame.end(), bitmapFonts.begin(), bitmapFonts.end());
    frontEnd.insert(frontEnd.end(), bitmapFonts.begin(), bitmapFonts.end());
    for (gcb::ClientChunk& c : InGameObjects()) inGame.push_back(std::move(c));
    if (!sampledisc::CameraTables(dataDir, false, &inGame, error) ||
        !sampledisc::CameraTables(dataDir, true, &frontEnd, error))
        return false;
    // The root movies (level 0) of the round and of the front end, with the screens' movie functions.
    auto rootMovie = [&](const std::string& file, std::vector<gcb::ClientChunk>* into) {
        std::string text;
        if (!ReadText(dataDir + "/ui/" + file, &text, error)) return false;
        gcb::ClientChunk c;
        c.id = FourCC("zfxf");
        if (!zfxw::CompileMovie(text, dataDir + "/ui/" + file, c.data, *error)) return false;
        into->push_back(std::move(c));
        return true;
    };
    if (!rootMovie("round_root.zfx", &inGame) || !rootMovie("fe_root.zfx", &frontEnd)) return false;
    frontEnd.push_back(feToc);
    // The in-round movies of their own (the HUD, the shot details, the second-stick overlay), after the
    // root movie so that the root takes level 0; the root movie loads each into its place.
    if (!sampledisc::RoundMovies(dataDir, &inGame, error)) return false;
    // The in-round screens' own movies, resident with the round's root movie.
    if (!rootMovie("switchsticks.zfx", &inGame)) return false;
    // The front-end golfer's club set (the front end loads one set of its own from its file), its lights,
    // its ball with its logos, and the front end's textures.
    frontEnd.push_back(sampledisc::FrontEndClubs());
    frontEnd.push_back(course::Chunk("LITE", fev::WriteLite(fev::SampleLights())));
    for (gcb::ClientChunk& c : sampledisc::FrontEndObjects()) frontEnd.push_back(std::move(c));
    frontEnd.push_back(course::Chunk("BALF", fev::SampleBallLogos()));
    for (fev::Txf2Chunk& t : fev::SampleTxf2()) {
        gcb::ClientChunk c;
        c.id = FourCC("txf2");
        c.subId = t.subId;
        c.data = std::move(t.data);
        frontEnd.push_back(std::move(c));
    }
    // The course select screen's display records and texts.
    {
        std::string text;
        std::vector<coursedisplay::Entry> entries;
        if (!ReadText(dataDir + "/course/display.txt", &text, error)) return false;
        if (!coursedisplay::ParseSource(text, &entries, error)) {
            *error = dataDir + "/course/display.txt: " + *error;
            return false;
        }
        coursedisplay::Chunks display = coursedisplay::Write(entries);
        frontEnd.push_back(course::Chunk("CD_P", std::move(display.records)));
        frontEnd.push_back(course::Chunk("CD_S", std::move(display.texts)));
    }
    // The roster golfers' biographies: golfer G (0 to 60) takes the biography of source line G modulo the
    // number of lines, as the roster repeats its golfers.
    {
        std::string text;
        std::vector<biowriter::Entry> people;
        if (!ReadText(dataDir + "/bios.txt", &text, error)) return false;
        if (!biowriter::ParseSource(text, &people, error)) {
            *error = dataDir + "/bios.txt: " + *error;
            return false;
        }
        if (people.empty()) {
            *error = dataDir + "/bios.txt: no biography";
            return false;
        }
        std::vector<biowriter::Entry> golfers;
        for (int32_t g = 0; g <= 60; ++g) {
            biowriter::Entry e = people[static_cast<size_t>(g) % people.size()];
            e.golfer = g;
            golfers.push_back(std::move(e));
        }
        biowriter::Chunks bios = biowriter::Write(golfers);
        frontEnd.push_back(course::Chunk("BIO ", std::move(bios.records)));
        frontEnd.push_back(course::Chunk("BIOs", std::move(bios.strings)));
    }
    // The round's situational reactions: commentary and crowd for the common situations.
    {
        const std::string path = dataDir + "/reactions.txt";
        std::string text, why;
        if (!ReadText(path, &text, error)) return false;
        writers::SscrScript script;
        if (!writers::SscrParseSource(text, &script, &why)) {
            *error = path + ": " + why;
            return false;
        }
        inGame.push_back(course::Chunk("sscr", writers::SscrBlock(script)));
    }
    // Both hold their phase's sound level; the French in-game file also the commentary pop-up texts.
    inGame.insert(inGame.end(), sound.inGame.begin(), sound.inGame.end());
    frontEnd.insert(frontEnd.end(), sound.frontEnd.begin(), sound.frontEnd.end());
    static const char* const kInGameFiles[4] = {"GlbData", "GlbDataF", "GlbDataS", "GlbDataG"};
    static const char* const kFrontEndFiles[4] = {"FEnd", "FEnd_FR", "FEnd_SW", "FEnd_GR"};
    for (const char* const& name : kInGameFiles) {
        std::vector<gcb::ClientChunk> chunks = inGame;
        if (std::string(name) == "GlbDataF") chunks.push_back(sound.commentary);
        // The create-a-player catalogue in the file's language.
        const int language = static_cast<int>(&name - kInGameFiles);
        if (!sampledisc::CrAPCatalogue(dataDir, language, &chunks, error)) return false;
        // The roster golfers' presets.
        for (gcb::ClientChunk& c : crappw::RosterPresetChunks()) chunks.push_back(std::move(c));
        if (!stream(std::string("data/StmFiles/") + name + ".gcb", name, std::move(chunks))) return false;
    }
    // The front-end file of each language holds the front end's camera tables.
    for (const char* const& name : kFrontEndFiles) {
        std::vector<gcb::ClientChunk> chunks = frontEnd;
        if (!sampledisc::CrAPCatalogue(dataDir, static_cast<int>(&name - kFrontEndFiles), &chunks, error))
            return false;
        if (!stream(std::string("data/StmFiles/") + name + ".gcb", name, std::move(chunks))) return false;
    }

    // Character models and animations: each model's in-game and front-end files, the fans' animations.
    char path[96];
    for (int32_t m = 1; m <= kModels; ++m) {
        static const char* const kPatterns[4] = {"data/Char/Chars/%02dchar.gcb", "data/Char/ChrSal/%02dsal.gcb",
                                                 "data/Char/FEChars/%02dcharfe.gcb", "data/Char/FEChrSal/%02dsalfe.gcb"};
        for (const char* p : kPatterns) {
            std::snprintf(path, sizeof path, p, m);
            std::vector<gcb::ClientChunk> chunks;
            if (p == kPatterns[0]) chunks = sampledisc::GolferModel(m);
            if (p == kPatterns[2]) chunks = sampledisc::FrontEndGolferModel(m);
            if (p == kPatterns[3]) chunks = sampledisc::FrontEndGolferIdles(m);
            if (!stream(path, fs::path(path).stem().string(), std::move(chunks))) return false;
        }
    }
    // Each model's (and head's) texture data file, and the props' one.
    for (int32_t m = 1; m <= kModels; ++m) {
        std::snprintf(path, sizeof path, "data/Char/CharStrm/CharTex/%02dalltex.fxg", m);
        add(path, sampledisc::GolferTextureData());
    }
    add("data/Char/CharStrm/PropTex/PropTex.fxg", sampledisc::GolferTextureData());
    // The created golfers' streamed item geometry.
    for (int32_t file : {24, 25}) {
        std::snprintf(path, sizeof path, "data/Char/CharStrm/CharCsd/%02dchar.csd", file);
        add(path, sampledisc::CreatedGolferGeometry(file));
    }
    for (int32_t f = 1; f <= kFanAnimations; ++f) {
        std::snprintf(path, sizeof path, "data/Char/FanSal/%02dsal.gcb", f);
        if (!stream(path, fs::path(path).stem().string(), {})) return false;
    }

    // The front end's full-screen movies, each with its French form: the intro (the first legend golfer's
    // own, which his biography also plays), the credits, the biographies of golfers 1-34 and the other
    // legend golfers' intros. A few flat frames each, a shade per kind.
    auto movie = [&](const std::string& file, int shade) {
        std::vector<std::vector<uint8_t>> frames;
        for (int i = 0; i < 8; ++i)
            frames.push_back(Vp6WriteKeyFrame(1, 1, {Vp6Colour{static_cast<uint8_t>(shade + 4 * i), 128, 128}}));
        add(file, MovieWrite(16, 16, frames));
    };
    for (const std::string fr : {"", "_fr"}) {
        movie("data/moviesp/legend/KPIntro" + fr + ".NGC", 60);
        movie("data/moviesp/credits" + fr + ".NGC", 100);
        for (const char* code : {"SB", "GH", "TM", "BJ"}) movie("data/moviesp/legend/" + std::string(code) + "INTRO" + fr + ".NGC", 140);
        for (int b = 1; b <= 34; ++b) {
            std::snprintf(path, sizeof path, "data/moviesp/bios/bio%02d%s.NGC", b, fr.c_str());
            movie(path, 180);
        }
    }

    // The course: one file per hole slot, built from its design and the course's ground (its composed
    // textures and its grass); the course texture file that the composition reads goes beside the holes.
    std::string ground;
    if (!ReadText(dataDir + "/course/ground.txt", &ground, error)) return false;
    std::vector<gcb::ClientChunk> effects;
    if (!Effects(dataDir, &effects, error)) return false;
    for (const LoadedCourse& c : courses) {
        const std::string courseDir = "data/_" + c.src.record.id;
        std::vector<uint8_t> courseTextures;
        for (size_t h = 0; h < c.card.size(); ++h) {
            const Design& d = c.designs.at(c.card[h].design);
            // The hole's sound actors: the ambience bed and birds on either side of the hole's middle, in the
            // trees' height.
            const float mx = 0.5f * (d.tee[0][0] + d.pin[0][0]), mz = 0.5f * (d.tee[0][1] + d.pin[0][1]);
            const float dx = d.pin[0][0] - d.tee[0][0], dz = d.pin[0][1] - d.tee[0][1];
            const float len = std::max(1.0f, std::hypot(dx, dz));
            std::vector<float> birds;
            for (float side : {-20.0f, 20.0f}) {
                const float bx = mx - dz / len * side, bz = mz + dx / len * side;
                birds.insert(birds.end(), {bx, d.HeightAt(bx, bz) + 6.0f, bz});
            }
            std::istringstream manifest(HoleManifestText(d, int(h)) + ground + sampledisc::SoundActorStatements(birds));
            gcb::GcbWriter w;
            std::snprintf(path, sizeof path, "HOLE_%02d", int(h) + 1);
            w.AddStreamName(path, false);
            // The hole's sound level comes first: its sound actors name the level's emitter templates.
            for (const gcb::ClientChunk& chunk : sound.hole) w.AddChunk(chunk);
            std::string why;
            if (!HoleManifest_Build(manifest, &w, &why, &courseTextures)) {
                *error = c.dir + "/" + c.card[h].design + ".txt: the hole does not build: " + why;
                return false;
            }
            // The hole's environment, course times and skies, and its effects.
            for (const gcb::ClientChunk& chunk : worldHole) w.AddChunk(chunk);
            for (const gcb::ClientChunk& chunk : effects) w.AddChunk(chunk);
            std::vector<uint8_t> bytes;
            if (!w.Write(&bytes, error)) return false;
            add(courseDir + "/" + path + "/hole.hog", std::move(bytes));
        }
        if (!courseTextures.empty()) add(courseDir + "/course.fxg", std::move(courseTextures));
    }
    // The animation files: the global library file, both clip files, a character library per model and one
    // per fantasy golfer, in place of the empty stream files above.
    std::vector<int32_t> sets;
    for (int32_t m = 0; m < kModels; ++m) sets.push_back(m);
    std::string animError;
    std::map<std::string, std::vector<uint8_t>> anim = animlib::DiscAnimationFiles(sets, &animError, kFanAnimations);
    if (anim.empty()) {
        *error = "the animation files do not build: " + animError;
        return false;
    }
    for (auto& entry : anim) {
        const std::string& animPath = entry.first;
        auto same = std::find_if(files->begin(), files->end(), [&](const SampleDiscFile& f) { return f.path == animPath; });
        if (same != files->end())
            same->bytes = std::move(entry.second);
        else
            add(animPath, std::move(entry.second));
    }
    return true;
}

bool SampleDisc_Build(const std::string& dataDir, const std::string& outDir, std::string* error) {
    std::vector<SampleDiscFile> files;
    if (!SampleDisc_Make(dataDir, &files, error)) return false;
    std::error_code ec;
    fs::create_directories(outDir, ec);
    if (ec) {
        *error = outDir + ": " + ec.message();
        return false;
    }
    std::set<std::string> wanted;
    for (const SampleDiscFile& f : files) {
        const fs::path p = fs::path(outDir) / f.path;
        wanted.insert(p.lexically_normal().string());
        fs::create_directories(p.parent_path(), ec);
        // An unchanged file is left alone, so its time stays and a rebuild touches nothing.
        std::ifstream old(p, std::ios::binary);
        if (old) {
            std::vector<uint8_t> have((std::istreambuf_iterator<char>(old)), std::istreambuf_iterator<char>());
            if (have == f.bytes) continue;
        }
        std::ofstream out(p, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(f.bytes.data()), std::streamsize(f.bytes.size()));
        if (!out) {
            *error = p.string() + ": cannot write the file";
            return false;
        }
    }
    // Files of an earlier build that the disc no longer holds.
    std::vector<fs::path> stale;
    for (auto it = fs::recursive_directory_iterator(outDir, ec); !ec && it != fs::recursive_directory_iterator(); ++it)
        if (it->is_regular_file() && !wanted.count(it->path().lexically_normal().string())) stale.push_back(it->path());
    for (const fs::path& p : stale) fs::remove(p, ec);
    return true;
}
