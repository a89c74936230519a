// The create-a-player catalogue's chunks, made from a text source or built in code: the item records
// ("CR_A", 108 bytes each), the symbol blob ("CR_S", every text at an even offset), the ball icon colours
// ("CRAB"), the icon map ("CR_M", little-endian), the colour map ("CR_C") and the head-start presets
// ("CR_H").
//
// Source lines (blank lines and '#' comments skipped; numbers decimal or 0x hex; texts in double quotes
// with \" \\ \xHH escapes; a key in a text field is localised per language when the localiser knows it):
//   item "NAME" field=value ...      a record; fields below (any left out keep their defaults)
//   variant "NAME" field=value ...   a record in the group of the item before it (same fields, taken
//                                    from that item unless given)
//   ball R,G,B R,G,B R,G,B R,G,B     icon colours of the next ball record ("CRAB", in order)
//   colour "KEY" ID                  a colour-map record (key upper-cased and padded to 8)
//   icon ASSET NUMBER                icon map entry (others are 0xFFFF: no icon)
//   headstart GENDER ROW COLUMN B0,B1,...   a head-start preset's leading bytes (the rest 0)
// Record fields: cat, sub ("NAME" of the subcategory), slot, level, sponsor, price, sale, mod1=A:N,
// mod2=A:N, gender, lock=M:V, colour ("NAME" or -), parts="PART:NODE,..." (up to 5), textures=
// "TEX:NODE:TINT,..." (up to 7), shadows="A,B", data, msg ("TEXT"), anim ("NAME"), anim2, choice,
// group (by default a fresh group per item), id (the asset id; by default the record's own index;
// "@N" names record N).
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"

namespace crapw {

struct Asset {
    std::string name;
    int32_t assetId = -1;  // -1: the record's own index
    int32_t wearSlot = -1;
    int32_t category = 0;
    std::string subCategory;  // a subcategory name (symbol); empty: the empty text
    int32_t level = 0;
    int32_t sponsor = 16;
    int32_t retailPrice = 0;
    int32_t salePrice = 0;
    int32_t mod1Attribute = -1, mod1Amount = 0, mod2Attribute = -1, mod2Amount = 0;
    int32_t gender = 0;
    int32_t lockMode = 0;
    int32_t lockValue = 0;
    std::string colour;  // empty: no colour (0xFFFF)
    bool hasColour = false;
    std::string swapPart[5], swapNode[5];
    std::string texture[7], textureNode[7], tint[7];  // tints 5 and 6 share the face-shadow fields
    std::string faceShadow[2];
    uint32_t itemData = 0;
    std::string lockMessage;  // empty: none (0xFFFF)
    std::string animation, animation2;
    int32_t animationChoice = -1;
    int32_t groupId = 0;
};

struct Ball {
    uint8_t rgb[4][3] = {};
};

struct ColourKey {
    std::string key;
    int32_t searchId = 0;
};

struct Source {
    std::vector<Asset> assets;
    std::vector<Ball> balls;
    std::vector<ColourKey> colours;
    std::vector<std::pair<int32_t, uint16_t>> icons;  // asset, icon number
    std::vector<std::array<uint8_t, 100>> headStart = std::vector<std::array<uint8_t, 100>>(120);
};

bool ParseSource(const std::string& text, Source* out, std::string* error);
bool ReadSource(const std::string& path, Source* out, std::string* error);

// Turns a text (a key or plain text) into the text of a language; the identity when null.
using Localiser = std::function<std::string(const std::string& text, int language)>;

// The symbol blob under construction: every text once, each at an even offset; reference 64 is never
// given to a text other than the empty one (64 is the id of no subcategory). Reference 0 is "".
class SymbolBlob {
public:
    SymbolBlob();
    uint16_t Add(const std::string& text);
    const std::vector<uint8_t>& Bytes() const { return bytes_; }

private:
    std::vector<uint8_t> bytes_;
    std::vector<std::pair<std::string, uint16_t>> seen_;
};

struct Chunks {
    std::vector<uint8_t> records;    // "CR_A"
    std::vector<uint8_t> symbols;    // "CR_S"
    std::vector<uint8_t> balls;      // "CRAB"
    std::vector<uint8_t> iconMap;    // "CR_M"
    std::vector<uint8_t> colourMap;  // "CR_C"
    std::vector<uint8_t> headStart;  // "CR_H" (120 presets)
};
// Encodes one record (its names through the blob).
std::array<uint8_t, 108> EncodeAsset(const Asset& a, int32_t index, SymbolBlob& blob);
Chunks Build(const Source& source, int language, const Localiser& localise = nullptr);
// The chunks as stream chunks in the order the game's clients expect ("CR_S", "CR_A", "CRAB", "CR_M",
// "CR_C", "CR_H"); empty ones are left out.
std::vector<gcb::ClientChunk> StreamChunks(const Chunks& chunks);

}  // namespace crapw
