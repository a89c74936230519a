#include "tools/writers/ZfxCompiler.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <map>
#include <optional>

#include <png.h>

#include "tools/writers/TextureGroupWriter.h"

namespace zfxw {

namespace {

struct Token {
    std::string text;
    bool quoted = false;
};

struct Line {
    int number = 0;
    std::vector<Token> tokens;
};

struct Failure {
    int line;
    std::string reason;
};

// An RGBA image from a PNG file; false with a reason when it cannot be read.
bool ReadPng(const std::string& path, uint32_t& width, uint32_t& height, std::vector<gxtex::Rgba>& pixels,
             std::string& reason) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&image, path.c_str()) == 0) {
        reason = "cannot read PNG " + path + ": " + image.message;
        return false;
    }
    if (image.width == 0 || image.height == 0 || image.width > 1024 || image.height > 1024) {
        png_image_free(&image);
        reason = "PNG " + path + " is not 1 to 1024 pixels on a side";
        return false;
    }
    image.format = PNG_FORMAT_RGBA;
    pixels.resize(size_t{image.width} * image.height);
    if (png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr) == 0) {
        reason = "cannot decode PNG " + path + ": " + image.message;
        png_image_free(&image);
        return false;
    }
    width = image.width;
    height = image.height;
    return true;
}

// Splits a text into lines of tokens: words, and quoted strings with \" \\ \n escapes; '#' starts a
// comment outside quotes.
bool Tokenize(const std::string& text, std::vector<Line>& lines, Failure& f) {
    int number = 0;
    size_t i = 0;
    while (i <= text.size()) {
        const size_t end = text.find('\n', i);
        const std::string raw = text.substr(i, end == std::string::npos ? std::string::npos : end - i);
        ++number;
        Line line;
        line.number = number;
        size_t k = 0;
        while (k < raw.size()) {
            const char c = raw[k];
            if (c == ' ' || c == '\t' || c == '\r') {
                ++k;
                continue;
            }
            if (c == '#') break;
            Token t;
            if (c == '"') {
                t.quoted = true;
                ++k;
                bool closed = false;
                while (k < raw.size()) {
                    char d = raw[k++];
                    if (d == '"') {
                        closed = true;
                        break;
                    }
                    if (d == '\\' && k < raw.size()) {
                        d = raw[k++];
                        if (d == 'n') d = '\n';
                        else if (d == 't') d = '\t';
                        else if (d != '"' && d != '\\') {
                            f = {number, std::string("unknown escape \\") + d};
                            return false;
                        }
                    }
                    t.text.push_back(d);
                }
                if (!closed) {
                    f = {number, "unterminated string"};
                    return false;
                }
            } else {
                while (k < raw.size() && raw[k] != ' ' && raw[k] != '\t' && raw[k] != '\r' && raw[k] != '"' &&
                       raw[k] != '#')
                    t.text.push_back(raw[k++]);
            }
            line.tokens.push_back(t);
        }
        if (!line.tokens.empty()) lines.push_back(line);
        if (end == std::string::npos) break;
        i = end + 1;
    }
    return true;
}

bool ParseInt(const Token& t, int64_t& v) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    v = std::strtoll(t.text.c_str(), &end, 0);
    return *end == 0;
}

bool ParseFloat(const Token& t, float& v) {
    if (t.quoted || t.text.empty()) return false;
    char* end = nullptr;
    v = std::strtof(t.text.c_str(), &end);
    return *end == 0;
}

// The point size of a text without `size`: one line of a sans-serif face (1.164 em from its ascender to
// its descender, set 2.5 pixels below the box top) fills the box's height, at most 48 points, and 14 for a
// multiline field; never below 6.
float DefaultPointSize(float boxHeight, bool multiline) {
    float size = std::floor((boxHeight - 2.5f) / 1.164f);
    size = std::fmin(size, multiline ? 14.0f : 48.0f);
    return std::fmax(size, 6.0f);
}

struct OpName {
    const char* name;
    uint8_t op;
};

// Actions without operands, by name.
constexpr OpName kPlainOps[] = {
    {"nextframe", 0x04},     {"prevframe", 0x05},   {"play", 0x06},         {"stop", 0x07},
    {"togglequality", 0x08}, {"stopsounds", 0x09},  {"add", 0x0A},          {"subtract", 0x0B},
    {"multiply", 0x0C},      {"divide", 0x0D},      {"equals", 0x0E},       {"less", 0x0F},
    {"and", 0x10},           {"or", 0x11},          {"not", 0x12},          {"stringequals", 0x13},
    {"stringlength", 0x14},  {"stringextract", 0x15}, {"pop", 0x17},        {"tointeger", 0x18},
    {"getvariable", 0x1C},   {"setvariable", 0x1D}, {"settarget2", 0x20},   {"stringadd", 0x21},
    {"getproperty", 0x22},   {"setproperty", 0x23}, {"clonesprite", 0x24},  {"removesprite", 0x25},
    {"trace", 0x26},         {"startdrag", 0x27},   {"enddrag", 0x28},      {"stringless", 0x29},
    {"randomnumber", 0x30},  {"gettime", 0x34},     {"delete", 0x3A},       {"delete2", 0x3B},
    {"definelocal", 0x3C},   {"callfunction", 0x3D}, {"return", 0x3E},      {"modulo", 0x3F},
    {"newobject", 0x40},     {"definelocal2", 0x41}, {"initarray", 0x42},   {"initobject", 0x43},
    {"typeof", 0x44},        {"targetpath", 0x45},  {"enumerate", 0x46},    {"add2", 0x47},
    {"less2", 0x48},         {"equals2", 0x49},     {"tonumber", 0x4A},     {"tostring", 0x4B},
    {"pushduplicate", 0x4C}, {"stackswap", 0x4D},   {"getmember", 0x4E},    {"setmember", 0x4F},
    {"increment", 0x50},     {"decrement", 0x51},   {"callmethod", 0x52},   {"newmethod", 0x53},
    {"instanceof", 0x54},    {"enumerate2", 0x55},  {"bitand", 0x60},       {"bitor", 0x61},
    {"bitxor", 0x62},        {"bitlshift", 0x63},   {"bitrshift", 0x64},    {"biturshift", 0x65},
    {"strictequals", 0x66},  {"greater", 0x67},     {"stringgreater", 0x68}, {"extends", 0x69},
    {"geturl2", 0x9A},
};

class Assembler {
public:
    explicit Assembler(const std::vector<Line>& lines) : lines_(lines) {}

    // Reads instructions from line `at` up to an "end" line (consumed) or, at the top, the last line.
    bool Block(size_t& at, Stream& out, bool untilEnd, Failure& f) {
        std::map<std::string, size_t> labels;
        std::vector<std::pair<size_t, std::pair<std::string, int>>> branches;  // instruction, label, line
        for (;;) {
            if (at >= lines_.size()) {
                if (untilEnd) {
                    f = {lines_.empty() ? 0 : lines_.back().number, "missing \"end\""};
                    return false;
                }
                break;
            }
            const Line& l = lines_[at];
            const std::vector<Token>& t = l.tokens;
            const std::string w = t[0].quoted ? std::string() : t[0].text;
            if (w == "end") {
                if (!untilEnd) {
                    f = {l.number, "\"end\" without a block"};
                    return false;
                }
                ++at;
                break;
            }
            ++at;
            if (!w.empty() && w.back() == ':' && t.size() == 1) {
                const std::string name = w.substr(0, w.size() - 1);
                if (name.empty() || labels.count(name) != 0) {
                    f = {l.number, "label \"" + name + "\" empty or defined twice"};
                    return false;
                }
                labels[name] = out.size();
                continue;
            }
            Instr in;
            if (!One(l, in, at, f)) return false;
            if (in.op == 0x99 || in.op == 0x9D) {
                if (t.size() != 2 || t[1].quoted) {
                    f = {l.number, w + " takes one label"};
                    return false;
                }
                branches.push_back({out.size(), {t[1].text, l.number}});
            }
            out.push_back(std::move(in));
        }
        for (const auto& b : branches) {
            auto it = labels.find(b.second.first);
            if (it == labels.end()) {
                f = {b.second.second, "unknown label \"" + b.second.first + "\""};
                return false;
            }
            out[b.first].target = static_cast<int32_t>(it->second);
        }
        return true;
    }

private:
    bool Item(const Token& t, int line, zfxw::Item& item, Failure& f) {
        int64_t i = 0;
        float v = 0;
        if (t.quoted) item = Str(t.text);
        else if (t.text == "true" || t.text == "false") item = Bool(t.text == "true");
        else if (t.text == "undefined") item = Undefined();
        else if (t.text.size() >= 2 && t.text[0] == 'r' && ParseInt(Token{t.text.substr(1)}, i) && i >= 0 && i <= 0xFFFFFFFFll)
            item = Register(static_cast<uint32_t>(i));
        else if (t.text.rfind("pool:", 0) == 0 && ParseInt(Token{t.text.substr(5)}, i) && i >= 0 && i <= 0xFFFFFFFFll)
            item = Lookup(static_cast<uint32_t>(i));
        else if (ParseInt(t, i) && i >= INT32_MIN && i <= 0xFFFFFFFFll) item = Int(static_cast<int32_t>(i));
        else if (ParseFloat(t, v)) item = Float(v);
        else {
            f = {line, "bad value \"" + t.text + "\""};
            return false;
        }
        return true;
    }

    bool Words(const Line& l, size_t from, std::vector<uint32_t>& words, Failure& f) {
        for (size_t k = from; k < l.tokens.size(); ++k) {
            int64_t v = 0;
            if (!ParseInt(l.tokens[k], v) || v < INT32_MIN || v > 0xFFFFFFFFll) {
                f = {l.number, "bad word \"" + l.tokens[k].text + "\""};
                return false;
            }
            words.push_back(static_cast<uint32_t>(v));
        }
        return true;
    }

    bool One(const Line& l, Instr& in, size_t& at, Failure& f) {
        const std::vector<Token>& t = l.tokens;
        const std::string w = t[0].text;
        auto arity = [&](size_t n) {
            if (t.size() == n + 1) return true;
            f = {l.number, w + " takes " + std::to_string(n) + " operand" + (n == 1 ? "" : "s")};
            return false;
        };
        for (const OpName& o : kPlainOps)
            if (!t[0].quoted && w == o.name) {
                in = Op(o.op);
                return arity(0);
            }
        if (t[0].quoted) {
            f = {l.number, "an action name is expected, not a string"};
            return false;
        }
        if (w == "push" || w == "constantpool") {
            std::vector<zfxw::Item> items;
            for (size_t k = 1; k < t.size(); ++k) {
                zfxw::Item it;
                if (!Item(t[k], l.number, it, f)) return false;
                items.push_back(it);
            }
            in = w == "push" ? Push(items) : ConstantPool(items);
            return true;
        }
        if (w == "jump" || w == "if") {
            in = w == "jump" ? Jump(-1) : If(-1);
            return true;
        }
        if (w == "storeregister" || w == "gotoframe") {
            std::vector<uint32_t> words;
            if (!arity(1) || !Words(l, 1, words, f)) return false;
            in = Op(w == "storeregister" ? 0x87 : 0x81);
            in.words = words;
            return true;
        }
        if (w == "geturl") {
            if (!arity(2) || !t[1].quoted || !t[2].quoted) {
                f = {l.number, "geturl takes two strings"};
                return false;
            }
            in = GetURL(t[1].text, t[2].text);
            return true;
        }
        if (w == "settarget" || w == "gotolabel") {
            if (!arity(1) || !t[1].quoted) {
                f = {l.number, w + " takes a string"};
                return false;
            }
            in = Op(w == "settarget" ? 0x8B : 0x8C);
            in.strings = {t[1].text};
            return true;
        }
        if (w == "op") {
            int64_t op = 0;
            if (t.size() < 2 || !ParseInt(t[1], op) || op < 1 || op > 255) {
                f = {l.number, "op takes an opcode 1 to 255 and words"};
                return false;
            }
            in = Op(static_cast<uint8_t>(op));
            return Words(l, 2, in.words, f);
        }
        if (w == "function") {
            if (t.size() < 2) {
                f = {l.number, "function takes a name (- for none) and parameter names"};
                return false;
            }
            std::vector<std::string> params;
            for (size_t k = 2; k < t.size(); ++k) params.push_back(t[k].text);
            Stream body;
            if (!Block(at, body, true, f)) return false;
            in = DefineFunction(t[1].text, params, body);
            if (!t[1].quoted && t[1].text == "-") in.name = std::nullopt;
            return true;
        }
        f = {l.number, "unknown action \"" + w + "\""};
        return false;
    }

    const std::vector<Line>& lines_;
};

// Parses a movie description.
class Compiler {
public:
    Compiler(const std::vector<Line>& lines, Movie& m, std::string& title, std::vector<Chunk>& more,
             const std::string& folder)
        : lines_(lines), m_(m), title_(title), more_(more), asm_(lines), folder_(folder) {}

    bool Run(Failure& f) {
        m_.characters.resize(1);
        size_t at = 0;
        bool rootSeen = false;
        while (at < lines_.size()) {
            const Line& l = lines_[at++];
            const auto& t = l.tokens;
            const std::string w = t[0].quoted ? "" : t[0].text;
            if (w == "movie") {
                if (t.size() != 2 || !t[1].quoted) return Fail(f, l, "movie takes a quoted title");
                title_ = t[1].text;
            } else if (w == "period" || w == "version") {
                int64_t v = 0;
                if (t.size() != 2 || !ParseInt(t[1], v) || v < 1 || v > 0x7FFFFFFF)
                    return Fail(f, l, w + " takes a positive number");
                if (w == "period") m_.framePeriod = static_cast<uint32_t>(v);
            } else if (w == "shape" || w == "text" || w == "font" || w == "image") {
                if (!CharacterLine(l, f)) return false;
            } else if (w == "sprite") {
                int32_t id = 0;
                if (t.size() != 2 || !Id(t[1], id)) return Fail(f, l, "sprite takes a character number from 1");
                Character c = Sprite({});
                if (!TimelineBlock(at, c.timeline, f)) return false;
                if (!Put(l, id, c, f)) return false;
            } else if (w == "root") {
                if (t.size() != 1 || rootSeen) return Fail(f, l, "one root block, without operands");
                rootSeen = true;
                if (!TimelineBlock(at, m_.root, f)) return false;
            } else if (w == "import") {
                int32_t id = 0;
                if (t.size() != 4 || !t[1].quoted || !t[2].quoted || !Id(t[3], id))
                    return Fail(f, l, "import takes a file, a symbol and a character number");
                m_.imports.push_back({t[1].text, t[2].text, id});
                Character placeholder;
                placeholder.type = 99;
                if (!Put(l, id, placeholder, f)) return false;
                m_.characters[static_cast<size_t>(id)].reset();
            } else if (w == "texture") {
                // texture ID "FILE.png" [alpha N]: an RGBA8 texture named by its id, and its alpha value.
                int64_t v = 0, alpha = -1;
                if ((t.size() != 3 && t.size() != 5) || !ParseInt(t[1], v) || v < 0 || v > 0x7FFFFFFF || !t[2].quoted ||
                    (t.size() == 5 && (t[3].text != "alpha" || !ParseInt(t[4], alpha) || alpha < 0 || alpha > 255)))
                    return Fail(f, l, "texture takes an id, a quoted PNG file and optionally alpha 0 to 255");
                uint32_t width = 0, height = 0;
                std::vector<gxtex::Rgba> pixels;
                std::string reason;
                const std::string path = t[2].text.empty() || t[2].text[0] == '/' ? t[2].text : folder_ + t[2].text;
                if (!ReadPng(path, width, height, pixels, reason)) return Fail(f, l, reason);
                txgw::AddTexture(textures_, std::to_string(v), gxtex::kRGBA8, width, height, {pixels});
                if (alpha >= 0) alphas_.push_back({static_cast<int32_t>(v), static_cast<int32_t>(alpha)});
            } else if (w == "export") {
                int32_t id = 0;
                if (t.size() != 3 || !t[1].quoted || !Id(t[2], id)) return Fail(f, l, "export takes a name and a character number");
                m_.exports.push_back({t[1].text, id});
            } else {
                return Fail(f, l, "unknown statement \"" + t[0].text + "\"");
            }
        }
        if (m_.root.empty()) m_.root.resize(1);
        for (const Export& e : m_.exports)
            if (static_cast<size_t>(e.character) >= m_.characters.size() || !m_.characters[static_cast<size_t>(e.character)])
                return Fail(f, Line{0, {}}, "export \"" + e.name + "\" names no character");
        if (!units_.empty()) more_.push_back({"rubi", UnitsPayload(units_)});
        if (!textures_.textures.empty()) more_.push_back({"txf_", txgw::WriteBlock(textures_)});
        if (!alphas_.empty()) more_.push_back({"alph", AlphaPayload(alphas_)});
        return true;
    }

private:
    static bool Fail(Failure& f, const Line& l, const std::string& reason) {
        f = {l.number, reason};
        return false;
    }
    static bool Id(const Token& t, int32_t& id) {
        int64_t v = 0;
        if (!ParseInt(t, v) || v < 1 || v > 4095) return false;
        id = static_cast<int32_t>(v);
        return true;
    }
    bool Put(const Line& l, int32_t id, const Character& c, Failure& f) {
        if (static_cast<size_t>(id) >= m_.characters.size()) m_.characters.resize(static_cast<size_t>(id) + 1);
        if (defined_.count(id) != 0) return Fail(f, l, "character " + std::to_string(id) + " defined twice");
        defined_.insert({id, true});
        m_.characters[static_cast<size_t>(id)] = c;
        return true;
    }

    // Options of the form NAME VALUES... after the fixed tokens.
    bool CharacterLine(const Line& l, Failure& f) {
        const auto& t = l.tokens;
        const std::string w = t[0].text;
        int32_t id = 0;
        if (t.size() < 2 || !Id(t[1], id)) return Fail(f, l, w + " takes a character number from 1");
        Character c;
        if (w == "shape") c = Shape();
        else if (w == "text") c = TextField(std::nullopt, std::nullopt);
        else if (w == "image") c = Image();
        else {
            if (t.size() < 3 || !t[2].quoted) return Fail(f, l, "font takes a quoted name");
            c = Font(t[2].text, {});
        }
        size_t k = w == "font" ? 3 : 2;
        bool bounded = false;
        int32_t texture = -1;
        float pointSize = 0;  // text: 0 until `size` gives one
        UnitRecord unit;
        unit.colour = 0xFFFFFFFFu;
        // Coordinates of the shape stream in 1/32 units (signed 16 bits: -1024 to 1023.97).
        auto coordinate = [](float v, int16_t& out) {
            const float scaled = std::round(v * 32.0f);
            if (!(scaled >= -32768.0f && scaled <= 32767.0f)) return false;
            out = static_cast<int16_t>(scaled);
            return true;
        };
        auto grow = [&](float x, float y) {
            if (!bounded) {
                c.bounds[0] = c.bounds[2] = x;
                c.bounds[1] = c.bounds[3] = y;
                bounded = true;
            }
            c.bounds[0] = std::fmin(c.bounds[0], x);
            c.bounds[2] = std::fmax(c.bounds[2], x);
            c.bounds[1] = std::fmin(c.bounds[1], y);
            c.bounds[3] = std::fmax(c.bounds[3], y);
        };
        auto floats = [&](size_t n, float* out) {
            if (k + n >= t.size()) return false;
            for (size_t j = 0; j < n; ++j)
                if (!ParseFloat(t[k + 1 + j], out[j])) return false;
            k += n + 1;
            return true;
        };
        while (k < t.size()) {
            const std::string o = t[k].quoted ? "" : t[k].text;
            int64_t v = 0;
            if (w == "text" && o == "bounds") {
                if (!floats(4, c.bounds)) return Fail(f, l, o + " takes four numbers");
                bounded = true;
            } else if (w == "shape" && o == "rect") {
                float r[4];
                int16_t q[4];
                if (!floats(4, r)) return Fail(f, l, "rect takes four numbers");
                for (int j = 0; j < 4; ++j)
                    if (!coordinate(r[j], q[j])) return Fail(f, l, "rect coordinates lie outside -1024 to 1023");
                unit.shape.insert(unit.shape.end(), {2, q[0], q[1], q[2], q[3]});
                grow(r[0], r[1]);
                grow(r[2], r[3]);
            } else if (w == "shape" && o == "points") {
                std::vector<float> p;
                ++k;
                float x = 0;
                while (k < t.size() && ParseFloat(t[k], x)) {
                    p.push_back(x);
                    ++k;
                }
                if (p.size() < 6 || p.size() > 64 || p.size() % 2 != 0)
                    return Fail(f, l, "points takes 3 to 32 x y pairs");
                unit.shape.push_back(static_cast<int16_t>(p.size() / 2));
                for (size_t j = 0; j < p.size(); ++j) {
                    int16_t q = 0;
                    if (!coordinate(p[j], q)) return Fail(f, l, "points lie outside -1024 to 1023");
                    unit.shape.push_back(q);
                    if (j % 2 == 1) grow(p[j - 1], p[j]);
                }
            } else if (w == "shape" && o == "uv") {
                if (!floats(6, unit.texMatrix)) return Fail(f, l, "uv takes six numbers");
            } else if ((w == "shape" || w == "text") && o == "colour" && k + 1 < t.size() && ParseInt(t[k + 1], v)) {
                // 0xAARRGGBB; a shape's record keeps red, green, blue, alpha.
                const uint32_t argb = static_cast<uint32_t>(v);
                if (w == "text") c.layout[1] = argb;
                else unit.colour = argb << 8 | argb >> 24;
                k += 2;
            } else if ((w == "shape" || w == "image") && o == "texture" && k + 1 < t.size() && ParseInt(t[k + 1], v) &&
                       v >= 0 && v <= 0x7FFFFFFF) {
                texture = static_cast<int32_t>(v);
                k += 2;
            } else if (w == "text" && o == "font" && k + 1 < t.size() && ParseInt(t[k + 1], v) && v >= -1 && v < 4096) {
                c.font = static_cast<int32_t>(v);
                k += 2;
            } else if (w == "text" && (o == "text" || o == "var") && k + 1 < t.size() && t[k + 1].quoted) {
                (o == "text" ? c.text : c.variable) = t[k + 1].text;
                k += 2;
            } else if (w == "text" && (o == "multiline" || o == "wordwrap")) {
                c.layout[o == "multiline" ? 4 : 5] = 1;
                ++k;
            } else if (w == "text" && o == "size") {
                // The renderer keeps the size in a byte and rasterises from 64 points up at half size.
                if (!floats(1, &pointSize) || !(pointSize >= 1.0f && pointSize <= 255.0f))
                    return Fail(f, l, "size takes a point size from 1 to 255");
            } else if (w == "text" && o == "align" && k + 1 < t.size() && !t[k + 1].quoted) {
                const std::string a = t[k + 1].text;
                if (a == "left") c.layout[0] = 0;
                else if (a == "right") c.layout[0] = 1;
                else if (a == "centre") c.layout[0] = 2;
                else return Fail(f, l, "align takes left, right or centre");
                k += 2;
            } else if (w == "font" && o == "glyphs") {
                ++k;
                while (k < t.size() && ParseInt(t[k], v)) {
                    c.glyphs.push_back(static_cast<int32_t>(v));
                    ++k;
                }
            } else {
                return Fail(f, l, "unknown or incomplete option \"" + t[k].text + "\" of " + w);
            }
        }
        if ((w == "shape" || w == "text") && !bounded) return Fail(f, l, w + " needs its bounds");
        if (w == "text") {
            if (pointSize == 0) pointSize = DefaultPointSize(c.bounds[3] - c.bounds[1], c.layout[4] != 0);
            std::memcpy(&c.layout[2], &pointSize, sizeof pointSize);
        }
        if (w == "image" && texture >= 0) c.textureWord = static_cast<uint32_t>(texture);
        if (w == "shape") {
            unit.textureId = texture >= 0 ? texture : 0;
            units_.push_back({static_cast<uint32_t>(id), {unit}});
        }
        return Put(l, id, c, f);
    }

    bool PlaceOptions(const Line& l, size_t k, Place& p, Failure& f) {
        const auto& t = l.tokens;
        float sx = 1, sy = 1, rot = 0, x = 0, y = 0;
        bool composed = false;
        auto floats = [&](size_t n, float* out) {
            if (k + n >= t.size()) return false;
            for (size_t j = 0; j < n; ++j)
                if (!ParseFloat(t[k + 1 + j], out[j])) return false;
            k += n + 1;
            return true;
        };
        while (k < t.size()) {
            const std::string o = t[k].quoted ? "" : t[k].text;
            int64_t v = 0;
            if (o == "name" && k + 1 < t.size() && t[k + 1].quoted) {
                p.name = t[k + 1].text;
                p.flags |= 0x20;
                k += 2;
            } else if (o == "at") {
                float a[2];
                if (!floats(2, a)) return Fail(f, l, "at takes x and y");
                x = a[0];
                y = a[1];
                composed = true;
            } else if (o == "scale") {
                float a[2];
                if (!floats(2, a)) return Fail(f, l, "scale takes two factors");
                sx = a[0];
                sy = a[1];
                composed = true;
            } else if (o == "rotate") {
                if (!floats(1, &rot)) return Fail(f, l, "rotate takes degrees");
                composed = true;
            } else if (o == "matrix") {
                if (!floats(6, p.matrix)) return Fail(f, l, "matrix takes six numbers");
                p.flags |= 0x04;
            } else if (o == "colour") {
                if (k + 8 >= t.size()) return Fail(f, l, "colour takes eight bytes");
                uint32_t b[8];
                for (int j = 0; j < 8; ++j) {
                    if (!ParseInt(t[k + 1 + j], v) || v < 0 || v > 255) return Fail(f, l, "colour takes eight bytes");
                    b[j] = static_cast<uint32_t>(v);
                }
                p.cxform[0] = b[0] << 24 | b[1] << 16 | b[2] << 8 | b[3];
                p.cxform[1] = b[4] << 24 | b[5] << 16 | b[6] << 8 | b[7];
                p.flags |= 0x08;
                k += 9;
            } else if (o == "clipdepth" && k + 1 < t.size() && ParseInt(t[k + 1], v) && v >= 0 && v <= 0x7FFFFFFF) {
                p.clipDepth = static_cast<int32_t>(v);
                p.flags |= 0x40;
                k += 2;
            } else {
                return Fail(f, l, "unknown or incomplete option \"" + t[k].text + "\"");
            }
        }
        if (composed) {
            const float r = rot * 3.14159265f / 180.0f;
            p.matrix[0] = sx * std::cos(r);
            p.matrix[1] = sx * std::sin(r);
            p.matrix[2] = -sy * std::sin(r);
            p.matrix[3] = sy * std::cos(r);
            p.matrix[4] = x;
            p.matrix[5] = y;
            if (rot == 0) p.matrix[1] = p.matrix[2] = 0;
            p.flags |= 0x04;
        }
        return true;
    }

    bool TimelineBlock(size_t& at, Timeline& tl, Failure& f) {
        auto frame = [&]() -> std::vector<FrameItem>& {
            if (tl.empty()) tl.emplace_back();
            return tl.back();
        };
        FrameItem* lastPlace = nullptr;
        for (;;) {
            if (at >= lines_.size()) return Fail(f, lines_.back(), "missing \"end\" of a timeline");
            const Line& l = lines_[at++];
            const auto& t = l.tokens;
            const std::string w = t[0].quoted ? "" : t[0].text;
            int64_t v = 0;
            int32_t id = 0;
            if (w == "end") {
                if (t.size() != 1) return Fail(f, l, "end takes nothing");
                return true;
            }
            if (w == "frame") {
                if (t.size() != 1) return Fail(f, l, "frame takes nothing");
                tl.emplace_back();
                lastPlace = nullptr;
            } else if (w == "place" || w == "move") {
                const bool place = w == "place";
                if (t.size() < (place ? 3u : 2u) || !ParseInt(t[1], v) || v < 0 || v > 0x7FFFFFFF ||
                    (place && !Id(t[2], id)))
                    return Fail(f, l, place ? "place takes a depth and a character number" : "move takes a depth");
                FrameItem it = PlaceAt(static_cast<int32_t>(v), id);
                it.place.flags = place ? 0x02 : 0x01;
                if (!PlaceOptions(l, place ? 3 : 2, it.place, f)) return false;
                frame().push_back(it);
                lastPlace = &frame().back();
            } else if (w == "clipaction") {
                if (lastPlace == nullptr || t.size() != 2 || !ParseInt(t[1], v) || v < 0 || v > 0xFFFFFFFFll)
                    return Fail(f, l, "clipaction takes an event mask and follows a place");
                ClipAction ca;
                ca.mask = static_cast<uint32_t>(v);
                if (!asm_.Block(at, ca.stream, true, f)) return false;
                lastPlace->place.clipActions.push_back(ca);
                lastPlace->place.flags |= 0x80;
            } else if (w == "remove") {
                if (t.size() != 2 || !ParseInt(t[1], v) || v < 0 || v > 0x7FFFFFFF) return Fail(f, l, "remove takes a depth");
                frame().push_back(Remove(static_cast<int32_t>(v)));
                lastPlace = nullptr;
            } else if (w == "label") {
                if (t.size() != 2 || !t[1].quoted) return Fail(f, l, "label takes a quoted name");
                frame().push_back(Label(t[1].text));
                lastPlace = nullptr;
            } else if (w == "background") {
                if (t.size() != 2 || !ParseInt(t[1], v) || v < 0 || v > 0xFFFFFFFFll)
                    return Fail(f, l, "background takes a colour");
                frame().push_back(Background(static_cast<uint32_t>(v)));
                lastPlace = nullptr;
            } else if (w == "actions") {
                if (t.size() != 1) return Fail(f, l, "actions takes nothing");
                Stream s;
                if (!asm_.Block(at, s, true, f)) return false;
                frame().push_back(Action(s));
                lastPlace = nullptr;
            } else if (w == "initactions") {
                if (t.size() != 2 || !Id(t[1], id)) return Fail(f, l, "initactions takes a character number");
                Stream s;
                if (!asm_.Block(at, s, true, f)) return false;
                frame().push_back(InitAction(id, s));
                lastPlace = nullptr;
            } else {
                return Fail(f, l, "unknown timeline item \"" + t[0].text + "\"");
            }
        }
    }

    const std::vector<Line>& lines_;
    Movie& m_;
    std::string& title_;
    std::vector<Chunk>& more_;
    Assembler asm_;
    std::vector<Unit> units_;
    std::map<int32_t, bool> defined_;
    std::string folder_;
    txgw::Group textures_;
    std::vector<std::pair<int32_t, int32_t>> alphas_;
};

std::string Where(const std::string& file, const Failure& f) {
    return file + ":" + std::to_string(f.line) + ": " + f.reason;
}

}  // namespace

bool CompileMovieRecord(const std::string& text, const std::string& fileName, Movie& movie, std::string& title,
                        std::vector<Chunk>& more, std::string& error) {
    std::vector<Line> lines;
    Failure f{0, ""};
    movie = Movie{};
    more.clear();
    if (!Tokenize(text, lines, f)) {
        error = Where(fileName, f);
        return false;
    }
    const size_t slash = fileName.find_last_of('/');
    Compiler c(lines, movie, title, more, slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1));
    if (!c.Run(f)) {
        error = Where(fileName, f);
        return false;
    }
    // Characters referenced by placements and init actions must exist.
    auto exists = [&](int32_t id) {
        return id >= 1 && static_cast<size_t>(id) < movie.characters.size() &&
               (movie.characters[static_cast<size_t>(id)].has_value() ||
                std::any_of(movie.imports.begin(), movie.imports.end(), [&](const Import& i) { return i.character == id; }));
    };
    auto check = [&](const Timeline& tl, const std::string& where) -> bool {
        for (const auto& frame : tl)
            for (const FrameItem& it : frame) {
                const int32_t id = it.kind == 3 && (it.place.flags & 0x02) != 0 ? it.place.character
                                   : it.kind == 8                                ? it.initCharacter
                                                                                 : -1;
                if (id >= 0 && !exists(id)) {
                    error = fileName + ":0: " + where + " uses character " + std::to_string(id) + ", which is not defined";
                    return false;
                }
            }
        return true;
    };
    if (!check(movie.root, "the root")) return false;
    for (size_t i = 1; i < movie.characters.size(); ++i)
        if (movie.characters[i] && movie.characters[i]->type == 5 &&
            !check(movie.characters[i]->timeline, "sprite " + std::to_string(i)))
            return false;
    return true;
}

bool CompileMovie(const std::string& text, const std::string& fileName, std::vector<uint8_t>& out,
                  std::string& error) {
    Movie m;
    std::string title;
    {
        const size_t slash = fileName.find_last_of('/');
        title = fileName.substr(slash == std::string::npos ? 0 : slash + 1);
        const size_t dot = title.find('.');
        if (dot != std::string::npos) title.resize(dot);
    }
    std::vector<Chunk> more;
    if (!CompileMovieRecord(text, fileName, m, title, more, error)) return false;
    out = WriteMovieContainer(title, m, more);
    return true;
}

bool AssembleStream(const std::string& text, Stream& out, std::string& error) {
    std::vector<Line> lines;
    Failure f{0, ""};
    out.clear();
    if (!Tokenize(text, lines, f)) {
        error = Where("<actions>", f);
        return false;
    }
    Assembler a(lines);
    size_t at = 0;
    if (!a.Block(at, out, false, f)) {
        error = Where("<actions>", f);
        return false;
    }
    return true;
}

}  // namespace zfxw
