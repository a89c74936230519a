/*
 * Turns a movie description into big-endian byte images and wraps payloads in tagged,
 * length-prefixed chunks. A MovieWriter appends records to one growing buffer and links them by
 * byte offset; as it emits action streams it also gathers their constant items, whose position in
 * that list is the number the stream stores. The constant file is built from that list, so it has
 * to come after the last stream. The small factory functions fill in the instruction, frame item
 * and character descriptions the writer walks. The container, unit and alpha writers work on plain
 * byte vectors and share its big-endian helpers.
 */
#include "tools/writers/ZfxWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace zfxw {
namespace {

// Overwrites four existing bytes, high byte first, and never grows the vector: the caller must
// have made room up to at + 3.
void Put(std::vector<uint8_t>& b, uint32_t at, uint32_t v) {
    b[at] = static_cast<uint8_t>(v >> 24);
    b[at + 1] = static_cast<uint8_t>(v >> 16);
    b[at + 2] = static_cast<uint8_t>(v >> 8);
    b[at + 3] = static_cast<uint8_t>(v);
}
// Grows the vector by one word before writing it, for outputs built strictly front to back.
void Append(std::vector<uint8_t>& b, uint32_t v) {
    b.resize(b.size() + 4);
    Put(b, static_cast<uint32_t>(b.size() - 4), v);
}
// Pads with zeros to the next multiple of 4: size 5 becomes 8, size 8 stays.
void Align4(std::vector<uint8_t>& b) {
    while (b.size() % 4 != 0) b.push_back(0);
}

// Serves a single Write call: items_ is not cleared, so a second call would go on numbering from
// the first one's constants. The movie is held by reference and must outlive the writer.
class MovieWriter {
public:
    explicit MovieWriter(const Movie& m) : m_(m) {}

    MovieBytes Write() {
        MovieBytes out;
        // These bytes keep real offsets away from 0, which the records use to mean "none" (a
        // missing string, an empty frame's array).
        d_.assign(16, 0);
        // The first reservation, so the root record lies at offset 16. Words of it not set below
        // stay 0.
        const uint32_t root = Reserve(60);
        Put(d_, root, 9);
        // At least one entry, so a movie without a character list still gets a table that names
        // the root.
        const uint32_t count = static_cast<uint32_t>(std::max<size_t>(m_.characters.size(), 1));
        const uint32_t table = Reserve(4 * count);
        Put(d_, root + 20, count);
        Put(d_, root + 24, table);
        Put(d_, root + 36, m_.framePeriod);
        Put(d_, table, root);
        // Characters in table order: linking visits their timelines in this order.
        for (uint32_t i = 0; i < count; ++i) {
            if (i == 0) {
                // The root keeps its timeline pair at +8, just as a sprite record does, so one
                // function writes both.
                WriteTimeline(root + 8, m_.root);
                continue;
            }
            // An absent character keeps its place in the table with offset 0, so the indices of
            // those after it do not shift.
            if (!m_.characters[i]) continue;
            // Writing the character may reallocate d_. That is harmless here because Put takes the
            // vector and an offset, and indexes it only after the argument has been computed.
            Put(d_, table + 4 * i, WriteCharacter(*m_.characters[i]));
        }
        // Imports and exports hold no streams, so their place after the characters has no effect
        // on constant numbers. Without entries, both the count and the offset stay 0.
        if (!m_.imports.empty()) {
            const uint32_t at = Reserve(16 * static_cast<uint32_t>(m_.imports.size()));
            Put(d_, root + 40, static_cast<uint32_t>(m_.imports.size()));
            Put(d_, root + 44, at);
            for (size_t k = 0; k < m_.imports.size(); ++k) {
                // Import rows are 16 bytes and the last word stays 0. The strings land behind the
                // whole array, since it was reserved first.
                const uint32_t e = at + 16 * static_cast<uint32_t>(k);
                Put(d_, e, String(m_.imports[k].file));
                Put(d_, e + 4, String(m_.imports[k].symbol));
                Put(d_, e + 8, static_cast<uint32_t>(m_.imports[k].character));
            }
        }
        if (!m_.exports.empty()) {
            const uint32_t at = Reserve(8 * static_cast<uint32_t>(m_.exports.size()));
            Put(d_, root + 48, static_cast<uint32_t>(m_.exports.size()));
            Put(d_, root + 52, at);
            for (size_t k = 0; k < m_.exports.size(); ++k) {
                const uint32_t e = at + 8 * static_cast<uint32_t>(k);
                Put(d_, e, String(m_.exports[k].name));
                Put(d_, e + 4, static_cast<uint32_t>(m_.exports[k].character));
            }
        }
        out.data = d_;
        out.root = root;
        // Final only now that all timelines have been written; WriteConstants reads the same list
        // and adds nothing to it.
        out.entries = static_cast<uint32_t>(items_.size());
        out.cons = WriteConstants(root);
        return out;
    }

private:
    // Returns the offset of a zeroed, 4-aligned block whose size is rounded up to whole words.
    // With 21 bytes in the buffer, Reserve(5) returns 24 and leaves the size at 32. Callers rely
    // on the zero fill for fields they skip, and keep offsets rather than pointers because later
    // growth can move the buffer.
    uint32_t Reserve(uint32_t bytes) {
        Align4(d_);
        const uint32_t at = static_cast<uint32_t>(d_.size());
        d_.resize(d_.size() + ((bytes + 3) & ~3u), 0);
        return at;
    }
    // Appends the text with a closing 0 at whatever offset comes next, unaligned; the next Reserve
    // restores alignment. Equal strings are not shared.
    uint32_t String(const std::string& s) {
        const uint32_t at = static_cast<uint32_t>(d_.size());
        d_.insert(d_.end(), s.begin(), s.end());
        d_.push_back(0);
        return at;
    }
    // A present but empty string still gets a real offset, to a lone 0 byte; only nullopt becomes
    // 0.
    uint32_t OptString(const std::optional<std::string>& s) { return s ? String(*s) : 0; }

    // Reserves the fixed part of the record first, so strings, glyphs and timelines it refers to
    // follow it. The word at +4 is left 0 for every type, and an unlisted type gets just these 8
    // bytes.
    uint32_t WriteCharacter(const Character& c) {
        uint32_t bytes = 8;
        switch (c.type) {
            case 1: bytes = 28; break;
            case 2: bytes = 60; break;
            case 3: bytes = 20; break;
            case 5: bytes = 20; break;
            case 7: bytes = 12; break;
            default: break;
        }
        const uint32_t at = Reserve(bytes);
        Put(d_, at, c.type);
        if (c.type == 1 || c.type == 2)
            for (int k = 0; k < 4; ++k) Put(d_, at + 8 + 4 * k, std::bit_cast<uint32_t>(c.bounds[k]));
        if (c.type == 1) Put(d_, at + 24, c.unitWord);
        if (c.type == 2) {
            // The default font of -1 is stored as 0xFFFFFFFF.
            Put(d_, at + 24, static_cast<uint32_t>(c.font));
            for (int k = 0; k < 6; ++k) Put(d_, at + 28 + 4 * k, c.layout[k]);
            Put(d_, at + 52, OptString(c.text));
            Put(d_, at + 56, OptString(c.variable));
        }
        if (c.type == 3) {
            Put(d_, at + 8, OptString(c.fontName));
            Put(d_, at + 12, static_cast<uint32_t>(c.glyphs.size()));
            // Without glyphs the array offset at +16 stays 0 beside a count of 0.
            if (!c.glyphs.empty()) {
                const uint32_t g = Reserve(4 * static_cast<uint32_t>(c.glyphs.size()));
                for (size_t k = 0; k < c.glyphs.size(); ++k)
                    Put(d_, g + 4 * static_cast<uint32_t>(k), static_cast<uint32_t>(c.glyphs[k]));
                Put(d_, at + 16, g);
            }
        }
        if (c.type == 5) WriteTimeline(at + 8, c.timeline);
        if (c.type == 7) Put(d_, at + 8, c.textureWord);
        return at;
    }

    // Fills the pair at offset `movie`: frame count, then the offset of the frame records. The
    // 8-byte records of all frames lie side by side, followed frame by frame by an item offset
    // array and its items. Walking frames and items strictly in order is what numbers the
    // constants, so the loops must not be reordered.
    void WriteTimeline(uint32_t movie, const Timeline& t) {
        Put(d_, movie, static_cast<uint32_t>(t.size()));
        if (t.empty()) return;
        const uint32_t frames = Reserve(8 * static_cast<uint32_t>(t.size()));
        Put(d_, movie + 4, frames);
        for (size_t j = 0; j < t.size(); ++j) {
            const auto& items = t[j];
            const uint32_t f = frames + 8 * static_cast<uint32_t>(j);
            Put(d_, f, static_cast<uint32_t>(items.size()));
            // An empty frame keeps count 0 and array offset 0.
            if (items.empty()) continue;
            const uint32_t array = Reserve(4 * static_cast<uint32_t>(items.size()));
            Put(d_, f + 4, array);
            for (size_t k = 0; k < items.size(); ++k) Put(d_, array + 4 * static_cast<uint32_t>(k), WriteItem(items[k]));
        }
    }

    // Each case reserves its own size and leaves word 0 for the kind, which is stored after the
    // switch. Nested streams and strings are written after the item's own block.
    uint32_t WriteItem(const FrameItem& it) {
        uint32_t at = 0;
        switch (it.kind) {
            case 1:
                at = Reserve(8);
                Put(d_, at + 4, WriteStream(it.stream));
                break;
            case 2:
                at = Reserve(8);
                Put(d_, at + 4, String(it.label));
                break;
            case 3: {
                at = Reserve(64);
                const Place& p = it.place;
                // The flags are written as given, not derived: all fields below are stored whether
                // or not their bit is set, so whoever fills the Place keeps the two in step.
                Put(d_, at + 4, p.flags);
                Put(d_, at + 8, static_cast<uint32_t>(p.depth));
                Put(d_, at + 12, static_cast<uint32_t>(p.character));
                for (int k = 0; k < 6; ++k) Put(d_, at + 16 + 4 * k, std::bit_cast<uint32_t>(p.matrix[k]));
                Put(d_, at + 40, p.cxform[0]);
                Put(d_, at + 44, p.cxform[1]);
                Put(d_, at + 48, std::bit_cast<uint32_t>(p.ratio));
                Put(d_, at + 52, OptString(p.name));
                Put(d_, at + 56, static_cast<uint32_t>(p.clipDepth));
                // The word at +60 leads to a pair of count and entry array offset. Entries are 12
                // bytes: mask at 0, a word left 0 at 4, stream offset at 8. With no clip actions
                // the word stays 0.
                if (!p.clipActions.empty()) {
                    const uint32_t set = Reserve(8);
                    const uint32_t n = static_cast<uint32_t>(p.clipActions.size());
                    const uint32_t entries = Reserve(12 * n);
                    Put(d_, set, n);
                    Put(d_, set + 4, entries);
                    for (uint32_t e = 0; e < n; ++e) {
                        Put(d_, entries + 12 * e, p.clipActions[e].mask);
                        Put(d_, entries + 12 * e + 8, WriteStream(p.clipActions[e].stream));
                    }
                    Put(d_, at + 60, set);
                }
                break;
            }
            case 4:
                at = Reserve(8);
                Put(d_, at + 4, static_cast<uint32_t>(it.depth));
                break;
            case 5:
                at = Reserve(8);
                Put(d_, at + 4, it.colour);
                break;
            case 8:
                at = Reserve(12);
                Put(d_, at + 4, static_cast<uint32_t>(it.initCharacter));
                Put(d_, at + 8, WriteStream(it.stream));
                break;
            default:
                // Other kinds are the kind word followed by the raw words unchanged; no raw words
                // gives a 4-byte item.
                at = Reserve(4 + 4 * static_cast<uint32_t>(it.raw.size()));
                for (size_t k = 0; k < it.raw.size(); ++k) Put(d_, at + 4 + 4 * static_cast<uint32_t>(k), it.raw[k]);
                break;
        }
        Put(d_, at, it.kind);
        return at;
    }

    // Offsets of a stream's instructions relative to its 4-aligned start; returns the end.
    static uint32_t Layout(const Stream& s, uint32_t at, std::vector<uint32_t>& starts) {
        for (const Instr& in : s) {
            starts.push_back(at);
            // One byte for the opcode; operands, if there are any, start at the next multiple of
            // 4. A jump (0x99) at 0 has its operand at 4, and the next instruction starts at 8.
            at += 1;
            if (in.op >= 0x80) {
                const uint32_t words = OperandWords(in);
                if (words > 0 || in.op == 0x9B) {
                    at = (at + 3) & ~3u;
                    at += 4 * words;
                }
                if (in.op == 0x9B) {
                    // The body's starts are dropped, as its branches are resolved against its own
                    // list in Emit; only the end of the body matters here. The body follows the
                    // six operand words directly.
                    std::vector<uint32_t> inner;
                    at = Layout(in.body, at, inner);
                }
            }
        }
        return at;
    }
    // Layout and Emit both take their sizes from here, which keeps the measured offsets and the
    // written bytes in agreement. An opcode that falls to the default is written as a bare byte,
    // and its operands, if set, are ignored.
    static uint32_t OperandWords(const Instr& in) {
        switch (in.op) {
            case 0x81: case 0x87: case 0x8B: case 0x8C: case 0x94: case 0x99: case 0x9D: case 0x9F: return 1;
            case 0x83: case 0x88: case 0x96: return 2;
            case 0x9B: return 6;
            default: return 0;
        }
    }

    uint32_t WriteStream(const Stream& s) {
        std::vector<uint32_t> starts;
        const uint32_t length = Layout(s, 0, starts) + 1;  // and the closing 0
        // The whole stream is reserved before anything is emitted, so it stays contiguous and the
        // strings and arrays its instructions refer to land behind it. The closing 0 comes from
        // the zero fill. The 4-aligned start also lets Emit align absolute positions and match the
        // relative ones of Layout.
        const uint32_t at = Reserve(length);
        Emit(s, at, at);
        return at;
    }

    // Writes the instructions from `pos`; returns the end.
    uint32_t Emit(const Stream& s, uint32_t base, uint32_t pos) {
        std::vector<uint32_t> starts;
        // Starts are relative to the outermost stream's base, in function bodies too: a body
        // begins at pos - base, not at 0.
        const uint32_t end = Layout(s, pos - base, starts);
        for (size_t i = 0; i < s.size(); ++i) {
            const Instr& in = s[i];
            pos = base + starts[i];
            d_[pos] = in.op;
            ++pos;
            const uint32_t words = in.op >= 0x80 ? OperandWords(in) : 0;
            if (words == 0) continue;
            pos = (pos + 3) & ~3u;
            const uint32_t operands = pos;
            pos += 4 * words;
            switch (in.op) {
                case 0x83: case 0x8B: case 0x8C:
                    // Strings missing from the list are written as 0, like nullopt.
                    for (uint32_t w = 0; w < words; ++w)
                        Put(d_, operands + 4 * w, w < in.strings.size() ? OptString(in.strings[w]) : 0);
                    break;
                case 0x88: case 0x96: {
                    Put(d_, operands, static_cast<uint32_t>(in.entries.size()));
                    if (in.entries.empty()) break;
                    const uint32_t array = Reserve(4 * static_cast<uint32_t>(in.entries.size()));
                    Put(d_, operands + 4, array);
                    // Each entry gets a new number across the whole movie, even when an equal item
                    // exists. If the first Push has three items they are 0, 1 and 2, and the next
                    // one begins at 3.
                    for (size_t e = 0; e < in.entries.size(); ++e) {
                        Put(d_, array + 4 * static_cast<uint32_t>(e), static_cast<uint32_t>(items_.size()));
                        items_.push_back(in.entries[e]);
                    }
                    break;
                }
                case 0x99: case 0x9D: {
                    int32_t delta = in.rawDelta;
                    // The distance counts from the end of the operand word. A jump at 0 ends at 8,
                    // so a target at 12 gives 4; a jump at 8 ends at 16, so a target at 0 gives
                    // -16. An index at or past the list's size leads to the end of the list, and a
                    // negative one writes rawDelta as it is.
                    if (in.target >= 0) {
                        const uint32_t to = static_cast<size_t>(in.target) < starts.size()
                                                ? starts[static_cast<size_t>(in.target)]
                                                : end;
                        delta = static_cast<int32_t>(to) - static_cast<int32_t>(pos - base);
                    }
                    Put(d_, operands, static_cast<uint32_t>(delta));
                    break;
                }
                case 0x9B: {
                    Put(d_, operands, OptString(in.name));
                    Put(d_, operands + 4, static_cast<uint32_t>(in.params.size()));
                    if (!in.params.empty()) {
                        const uint32_t array = Reserve(4 * static_cast<uint32_t>(in.params.size()));
                        for (size_t k = 0; k < in.params.size(); ++k)
                            Put(d_, array + 4 * static_cast<uint32_t>(k), String(in.params[k]));
                        Put(d_, operands + 8, array);
                    }
                    Put(d_, operands + 16, 0x98765432u);
                    Put(d_, operands + 20, 0x12345678u);
                    // The body goes out before any later instruction of the outer list, so its
                    // constants are numbered inline. Its byte length is known only afterwards and
                    // is then filled in at +12.
                    const uint32_t bodyEnd = Emit(in.body, base, pos);
                    Put(d_, operands + 12, bodyEnd - pos);
                    pos = bodyEnd;
                    break;
                }
                default:
                    // Operand words not supplied keep the zeros from Reserve.
                    for (uint32_t w = 0; w < words && w < in.words.size(); ++w) Put(d_, operands + 4 * w, in.words[w]);
                    break;
            }
        }
        return base + end;
    }

    // Builds a 32-byte head with the movie's root offset at 20 and the item table offset at 28, an
    // 8-byte row of type and value per item, and the string texts. Offsets count from the start of
    // this file. Items Str("ab") and Int(5) with strings first put the text at 32, the table at 36
    // and the rows (1, 32) and (7, 5) in it; with strings last the table is at 32 and the text at
    // 48.
    std::vector<uint8_t> WriteConstants(uint32_t root) {
        std::vector<uint8_t> c(32, 0);
        Put(c, 20, root);
        // Appends the texts of the string items and notes where each one starts, in item order.
        const auto writeStrings = [&](std::vector<uint32_t>* values) {
            for (const Item& it : items_) {
                if (it.type != 1) continue;
                values->push_back(static_cast<uint32_t>(c.size()));
                c.insert(c.end(), it.text.begin(), it.text.end());
                c.push_back(0);
            }
        };
        std::vector<uint32_t> strings;
        if (!m_.stringsAfterItems) writeStrings(&strings);
        Align4(c);
        const uint32_t table = static_cast<uint32_t>(c.size());
        Put(c, 28, table);
        // The rows must be allocated before trailing strings are appended, or the texts would take
        // the table's place.
        c.resize(c.size() + 8 * items_.size(), 0);
        if (m_.stringsAfterItems) writeStrings(&strings);
        for (size_t k = 0, s = 0; k < items_.size(); ++k) {
            Put(c, table + 8 * static_cast<uint32_t>(k), items_[k].type);
            // `s` advances on string items alone, pairing each with its noted offset; other types
            // carry their value directly.
            Put(c, table + 8 * static_cast<uint32_t>(k) + 4, items_[k].type == 1 ? strings[s++] : items_[k].value);
        }
        return c;
    }

    const Movie& m_;
    // The movie data under construction; records refer to each other by offsets into it.
    std::vector<uint8_t> d_;
    // Constant items in the order the streams were emitted; an item's index is the number stored
    // in the stream.
    std::vector<Item> items_;
};

}  // namespace

// The value 0 is a placeholder: the constant table stores the text's offset instead.
Item Str(const std::string& text) { return Item{1, 0, text}; }
Item Int(int32_t v) { return Item{7, static_cast<uint32_t>(v), {}}; }
// Keeps the float's bit pattern, so 1.0f is stored as 0x3F800000.
Item Float(float v) { return Item{6, std::bit_cast<uint32_t>(v), {}}; }
Item Bool(bool v) { return Item{5, v ? 1u : 0u, {}}; }
Item Undefined() { return Item{3, 0, {}}; }
Item Register(uint32_t index) { return Item{4, index, {}}; }
Item Lookup(uint32_t index) { return Item{8, index, {}}; }

Instr Op(uint8_t op) {
    Instr i;
    i.op = op;
    return i;
}
Instr Push(std::vector<Item> items) {
    Instr i = Op(0x96);
    i.entries = std::move(items);
    return i;
}
Instr ConstantPool(std::vector<Item> items) {
    Instr i = Op(0x88);
    i.entries = std::move(items);
    return i;
}
Instr Jump(int32_t target) {
    Instr i = Op(0x99);
    i.target = target;
    return i;
}
Instr If(int32_t target) {
    Instr i = Op(0x9D);
    i.target = target;
    return i;
}
Instr StoreRegister(uint32_t r) {
    Instr i = Op(0x87);
    i.words = {r};
    return i;
}
// Both strings are always present, so an empty one is written as an offset to an empty text and
// not as 0.
Instr GetURL(const std::string& url, const std::string& target) {
    Instr i = Op(0x83);
    i.strings = {url, target};
    return i;
}
Instr DefineFunction(const std::string& name, std::vector<std::string> params, Stream body) {
    Instr i = Op(0x9B);
    // An empty name stays nullopt and is written as offset 0.
    if (!name.empty()) i.name = name;
    i.params = std::move(params);
    i.body = std::move(body);
    return i;
}

FrameItem Action(Stream s) {
    FrameItem f;
    f.kind = 1;
    f.stream = std::move(s);
    return f;
}
FrameItem Label(const std::string& label) {
    FrameItem f;
    f.kind = 2;
    f.label = label;
    return f;
}
FrameItem PlaceAt(int32_t depth, int32_t character, std::optional<std::string> name) {
    FrameItem f;
    f.kind = 3;
    // Sets the character bit, plus the name bit when there is one: 0x22 with a name, 0x02 without.
    // The matrix and other fields keep their defaults and are not flagged. The name is tested
    // here, before it is moved away below.
    f.place.flags = 0x02 | (name ? 0x20u : 0u);
    f.place.depth = depth;
    f.place.character = character;
    f.place.name = std::move(name);
    return f;
}
FrameItem Remove(int32_t depth) {
    FrameItem f;
    f.kind = 4;
    f.depth = depth;
    return f;
}
FrameItem Background(uint32_t colour) {
    FrameItem f;
    f.kind = 5;
    f.colour = colour;
    return f;
}
FrameItem InitAction(int32_t character, Stream s) {
    FrameItem f;
    f.kind = 8;
    f.initCharacter = character;
    f.stream = std::move(s);
    return f;
}

// A default Character is already a shape (type 1).
Character Shape() { return Character{}; }
Character Sprite(Timeline t) {
    Character c;
    c.type = 5;
    c.timeline = std::move(t);
    return c;
}
Character TextField(std::optional<std::string> text, std::optional<std::string> variable, int32_t font) {
    Character c;
    c.type = 2;
    c.text = std::move(text);
    c.variable = std::move(variable);
    c.font = font;
    return c;
}
Character Font(const std::string& name, std::vector<int32_t> glyphs) {
    Character c;
    c.type = 3;
    c.fontName = name;
    c.glyphs = std::move(glyphs);
    return c;
}
Character Image() {
    Character c;
    c.type = 7;
    return c;
}

MovieBytes WriteMovie(const Movie& m) { return MovieWriter(m).Write(); }

// The head chunk nests the title chunk, and its length covers those two but not the chunks that
// follow. For the title "fetoc" the text takes 6 bytes with its 0, padded to 8; the title chunk is
// 16 bytes long and the head 24.
std::vector<uint8_t> WriteContainer(const std::string& title, const std::vector<Chunk>& chunks) {
    std::vector<uint8_t> out;
    std::vector<uint8_t> name(title.begin(), title.end());
    name.push_back(0);
    Align4(name);
    const uint32_t titleLength = 8 + static_cast<uint32_t>(name.size());
    out.insert(out.end(), {'z', 'f', 'x', 'f'});
    Append(out, 8 + titleLength);
    out.insert(out.end(), {'t', 'i', 't', 'l'});
    Append(out, titleLength);
    out.insert(out.end(), name.begin(), name.end());
    for (const Chunk& c : chunks) {
        // Padding is done on a copy, leaving the caller's chunk as it was. The length stored below
        // includes the padding and the 8-byte chunk head, so a reader steps from chunk to chunk by
        // it, but the unpadded size is not recorded.
        std::vector<uint8_t> payload = c.payload;
        Align4(payload);
        // A tag shorter than four characters is filled up with spaces, a longer one is cut.
        for (int k = 0; k < 4; ++k) out.push_back(k < static_cast<int>(c.tag.size()) ? static_cast<uint8_t>(c.tag[k]) : ' ');
        Append(out, 8 + static_cast<uint32_t>(payload.size()));
        out.insert(out.end(), payload.begin(), payload.end());
    }
    return out;
}

std::vector<uint8_t> WriteMovieContainer(const std::string& title, const Movie& m, const std::vector<Chunk>& more) {
    MovieBytes b = WriteMovie(m);
    // Both payloads come from the same WriteMovie call, as the streams' constant numbers fit only
    // the table written with them.
    std::vector<Chunk> chunks{{"zifi", b.data}, {"cons", b.cons}};
    chunks.insert(chunks.end(), more.begin(), more.end());
    return WriteContainer(title, chunks);
}

// Each unit is its character, its byte length and its records, one after another.
std::vector<uint8_t> UnitsPayload(const std::vector<Unit>& units) {
    std::vector<uint8_t> out;
    for (const Unit& u : units) {
        const uint32_t start = static_cast<uint32_t>(out.size());
        Append(out, u.character);
        Append(out, 0);
        for (const UnitRecord& r : u.records) {
            // Two bytes per shape value and two for the closing 0. Three values need 8 bytes,
            // making a record of 44 + 8 = 52. Extra bytes and the shape stream overlap, so the
            // larger counts: with 10 extra bytes the same record is 44 + 12 = 56.
            const uint32_t stream = r.shape.empty() ? 0 : 2 * (static_cast<uint32_t>(r.shape.size()) + 1);
            const uint32_t length = 44 + ((std::max(r.extra, stream) + 3) & ~3u);
            const uint32_t at = static_cast<uint32_t>(out.size());
            out.resize(out.size() + length, 0);
            Put(out, at, length);
            // Stored high byte first, so red is the top byte of the value.
            Put(out, at + 8, r.colour);
            for (int k = 0; k < 6; ++k) Put(out, at + 12 + 4 * static_cast<uint32_t>(k), std::bit_cast<uint32_t>(r.texMatrix[k]));
            Put(out, at + 36, static_cast<uint32_t>(r.textureId));
            // Values are 16-bit and big-endian, negative ones in two's complement. The closing 0
            // is already there from the zeroed record.
            for (size_t k = 0; k < r.shape.size(); ++k) {
                const uint16_t v = static_cast<uint16_t>(r.shape[k]);
                out[at + 44 + 2 * k] = static_cast<uint8_t>(v >> 8);
                out[at + 45 + 2 * k] = static_cast<uint8_t>(v);
            }
        }
        // Filled in once the records are written. It counts the unit's own 8-byte head, so a unit
        // without records has length 8.
        Put(out, start + 4, static_cast<uint32_t>(out.size()) - start);
    }
    return out;
}

// Eight bytes per pair, in the order given and with duplicates kept; there is no count or end
// mark, and no pairs give an empty payload.
std::vector<uint8_t> AlphaPayload(const std::vector<std::pair<int32_t, int32_t>>& pairs) {
    std::vector<uint8_t> out;
    for (const auto& [id, value] : pairs) {
        Append(out, static_cast<uint32_t>(id));
        Append(out, static_cast<uint32_t>(value));
    }
    return out;
}

}  // namespace zfxw
