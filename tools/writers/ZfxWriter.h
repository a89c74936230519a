// Writers of movie containers: the chunk block with its head and title, the movie data ("zifi") and the
// constant file ("cons") of a movie described as characters, timelines and action streams, rendering-unit
// files ("rubi") and alpha pairs ("alph"). Texture chunks carry blocks of TextureGroupWriter.h.
//
// Movie data layout: 16 zero bytes (nothing lies at offset 0), the root record (character 0), the
// character table, then each character in table order with what it references appended as it is met.
// Constant items are numbered in the order linking visits the streams' Push and ConstantPool entries:
// characters in table order, each timeline's frames and items in order, each stream's instructions in
// order with function bodies inline.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zfxw {

// A constant item: type 1 string (text), 3 undefined, 4 register, 5 boolean, 6 float (bits), 7 integer,
// 8 lookup.
struct Item {
    uint32_t type = 3;
    uint32_t value = 0;
    std::string text;
};
Item Str(const std::string& text);
Item Int(int32_t v);
Item Float(float v);
Item Bool(bool v);
Item Undefined();
Item Register(uint32_t index);
Item Lookup(uint32_t index);

struct Instr;
using Stream = std::vector<Instr>;  // opcode 0 is appended when written

struct Instr {
    uint8_t op = 0;
    std::vector<uint32_t> words;                     // plain and register operands (and raw bytes' words)
    std::vector<std::optional<std::string>> strings;  // string operands (nullopt: 0)
    std::vector<Item> entries;                        // Push and ConstantPool
    int32_t target = -1;  // branches: index of the target instruction in the same list (its size: the end)
    int32_t rawDelta = 0;  // branches with target -1: the byte offset as written
    // DefineFunction
    std::optional<std::string> name;
    std::vector<std::string> params;
    std::vector<Instr> body;
};
Instr Op(uint8_t op);
Instr Push(std::vector<Item> items);
Instr ConstantPool(std::vector<Item> items);
Instr Jump(int32_t target);
Instr If(int32_t target);
Instr StoreRegister(uint32_t r);
Instr GetURL(const std::string& url, const std::string& target);
Instr DefineFunction(const std::string& name, std::vector<std::string> params, Stream body);

struct ClipAction {
    uint32_t mask = 0;
    Stream stream;
};

struct Place {
    uint32_t flags = 0;  // bit 0 move, 1 character, 2 matrix, 3 colour transform, 4 ratio, 5 name, 6 clip depth, 7 clip actions
    int32_t depth = 0;
    int32_t character = 0;
    float matrix[6] = {1, 0, 0, 1, 0, 0};
    uint32_t cxform[2] = {0xFFFFFFFFu, 0};
    float ratio = 0;
    std::optional<std::string> name;
    int32_t clipDepth = 0;
    std::vector<ClipAction> clipActions;  // written when non-empty
};

struct FrameItem {
    uint32_t kind = 1;  // 1 action, 2 label, 3 place, 4 remove, 5 background, 8 init action, other: raw
    Stream stream;      // action, init action
    std::string label;
    Place place;
    int32_t depth = 0;      // remove
    uint32_t colour = 0;    // background
    int32_t initCharacter = 0;
    std::vector<uint32_t> raw;  // words after the kind of other kinds
};
FrameItem Action(Stream s);
FrameItem Label(const std::string& label);
FrameItem PlaceAt(int32_t depth, int32_t character, std::optional<std::string> name = std::nullopt);
FrameItem Remove(int32_t depth);
FrameItem Background(uint32_t colour);
FrameItem InitAction(int32_t character, Stream s);

using Timeline = std::vector<std::vector<FrameItem>>;  // frames of items

struct Character {
    uint32_t type = 1;  // 1 shape, 2 text, 3 font, 5 sprite, 7 image, other: type and owner only
    float bounds[4] = {0, 0, 0, 0};
    uint32_t unitWord = 0;  // shape
    int32_t font = -1;      // text
    uint32_t layout[6] = {0, 0, 0, 0, 0, 0};  // text: the words at 28 to 48 (alignment at 28, colour 32, point size 36 as float bits, multiline 44, wrap 48)
    std::optional<std::string> text, variable;
    std::optional<std::string> fontName;
    std::vector<int32_t> glyphs;  // font
    Timeline timeline;            // sprite
    uint32_t textureWord = 0;     // image
};
Character Shape();
Character Sprite(Timeline t);
Character TextField(std::optional<std::string> text, std::optional<std::string> variable, int32_t font = -1);
Character Font(const std::string& name, std::vector<int32_t> glyphs);
Character Image();

struct Import {
    std::string file, symbol;
    int32_t character = 0;
};
struct Export {
    std::string name;
    int32_t character = 0;
};

struct Movie {
    Timeline root;  // character 0's timeline
    uint32_t framePeriod = 33;
    std::vector<std::optional<Character>> characters;  // index 0 is the root; its entry is ignored
    std::vector<Import> imports;
    std::vector<Export> exports;
    // The constant file's strings after its item table instead of before it (both are valid layouts).
    bool stringsAfterItems = false;
};

struct MovieBytes {
    std::vector<uint8_t> data;  // "zifi" payload
    std::vector<uint8_t> cons;  // "cons" payload
    uint32_t root = 0;          // offset of the root record
    uint32_t entries = 0;       // Push and ConstantPool entries written
};
MovieBytes WriteMovie(const Movie& m);

struct Chunk {
    std::string tag;  // four characters
    std::vector<uint8_t> payload;
};
// A container: the head with the title, then the chunks in order, each padded to 4 bytes.
std::vector<uint8_t> WriteContainer(const std::string& title, const std::vector<Chunk>& chunks);
// A container of one movie: title, "zifi", "cons", then any further chunks.
std::vector<uint8_t> WriteMovieContainer(const std::string& title, const Movie& m,
                                         const std::vector<Chunk>& more = {});

// A rendering-unit record: length 44 + extra bytes, texture id at 36, texture reference 0 at 40.
struct UnitRecord {
    UnitRecord(int32_t texture = 0, uint32_t extraBytes = 0) : textureId(texture), extra(extraBytes) {}
    int32_t textureId = 0;
    uint32_t extra = 0;  // zero bytes after the 44-byte head (when there is no shape stream)
    uint32_t colour = 0;  // red, green, blue, alpha bytes at offset 8
    float texMatrix[6] = {0, 0, 0, 0, 0, 0};
    std::vector<int16_t> shape;  // the shape stream at offset 44 (its closing 0 included by the writer)
};
struct Unit {
    uint32_t character = 0;
    std::vector<UnitRecord> records;
};
std::vector<uint8_t> UnitsPayload(const std::vector<Unit>& units);
std::vector<uint8_t> AlphaPayload(const std::vector<std::pair<int32_t, int32_t>>& pairs);

}  // namespace zfxw
