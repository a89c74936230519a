/*
 * Turns the catalogue source text into the chunk bytes a client stream carries. ParseSource splits
 * each line into words and fills a Source, Build localises the texts and encodes the tables, and
 * StreamChunks puts the resulting byte arrays under their ids. The records of one Build share one
 * SymbolBlob, so equal texts share a reference, and the blob's bytes are final only once the last
 * record is encoded. Multi-byte record fields are big-endian, while the icon map is little-endian.
 * Parsing stops at the first bad line, and what was read before it stays in the Source.
 */
#include "tools/writers/CrAPWriter.h"

#include <cctype>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/FourCC.h"

namespace crapw {

namespace {

void Put16(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 8);
    p[1] = static_cast<uint8_t>(v);
}
void Put32(uint8_t* p, uint32_t v) {
    p[0] = static_cast<uint8_t>(v >> 24);
    p[1] = static_cast<uint8_t>(v >> 16);
    p[2] = static_cast<uint8_t>(v >> 8);
    p[3] = static_cast<uint8_t>(v);
}

// Splits a line into words; a quoted word (also after "key=") keeps its spaces and escapes.
bool Split(const std::string& line, std::vector<std::string>* out, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i]))) ++i;
        // A '#' opens a comment only where a word would begin; inside a word, as in a#b, it is
        // kept.
        if (i >= line.size() || line[i] == '#') break;
        std::string word;
        bool quoted = false;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i]))) {
            if (line[i] != '"') {
                word += line[i++];
                continue;
            }
            quoted = true;
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) {
                    const char e = line[i + 1];
                    // \x41 becomes 'A': the two characters after the x are read as hex and four
                    // source characters are passed over. Other escaped characters stand for
                    // themselves, so \" does not end the text.
                    if (e == 'x' && i + 3 < line.size()) {
                        word += static_cast<char>(std::strtol(line.substr(i + 2, 2).c_str(), nullptr, 16));
                        i += 4;
                    } else {
                        word += e;
                        i += 2;
                    }
                    continue;
                }
                word += line[i++];
            }
            if (i >= line.size()) {
                *error = "unterminated text";
                return false;
            }
            // The word goes on after the closing quote until a space, so name="A B" is one word
            // without its quotes, and a bare "" is still pushed as an empty word.
            ++i;
        }
        (void)quoted;
        out->push_back(word);
    }
    return true;
}

bool Number(const std::string& s, int32_t* out) {
    // strtol would leave end at the terminator of an empty string, so without this test "price="
    // would pass as 0.
    if (s.empty()) return false;
    char* end = nullptr;
    // Base 0 lets 0x40 read as 64. The test of *end below makes the number fill the whole text, so
    // 12a is refused.
    const long v = std::strtol(s.c_str(), &end, 0);
    if (*end) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

bool Pair(const std::string& s, int32_t* a, int32_t* b) {
    const size_t colon = s.find(':');
    return colon != std::string::npos && Number(s.substr(0, colon), a) && Number(s.substr(colon + 1), b);
}

// Empty pieces keep their place: "A,,B" gives three entries and "A," gives two, the last one
// empty. An empty text gives no entries at all.
std::vector<std::string> List(const std::string& s, char sep) {
    std::vector<std::string> out;
    std::string cur;
    for (char c : s) {
        if (c == sep) {
            out.push_back(cur);
            cur.clear();
        } else {
            cur += c;
        }
    }
    if (!s.empty()) out.push_back(cur);
    return out;
}

// Applies one field=value to a record, overwriting just what the key names, so a variant keeps the
// rest of what it copied. On failure the error is set, but numbers already stored stay in the
// record; ParseSource then drops the record.
bool SetField(Asset& a, const std::string& key, const std::string& v, int32_t records, std::string* error) {
    int32_t n = 0;
    auto num = [&](int32_t* to) {
        if (!Number(v, to)) {
            *error = "bad number for " + key + ": " + v;
            return false;
        }
        return true;
    };
    if (key == "cat") return num(&a.category);
    if (key == "sub") return a.subCategory = v, true;
    if (key == "slot") return num(&a.wearSlot);
    if (key == "level") return num(&a.level);
    if (key == "sponsor") return num(&a.sponsor);
    if (key == "price") return num(&a.retailPrice);
    if (key == "sale") return num(&a.salePrice);
    if (key == "gender") return num(&a.gender);
    // The trailing true makes the result independent of the value; otherwise data=0 would count as
    // a failure.
    if (key == "data") return num(&n) && (a.itemData = static_cast<uint32_t>(n), true);
    if (key == "choice") return num(&a.animationChoice);
    if (key == "group") return num(&a.groupId);
    if (key == "msg") return a.lockMessage = v, true;
    if (key == "anim") return a.animation = v, true;
    if (key == "anim2") return a.animation2 = v, true;
    if (key == "colour") {
        // The flag separates no colour from an empty one: "-" is encoded as 0xFFFF, while an empty
        // value becomes the reference of the empty text.
        a.hasColour = v != "-";
        a.colour = a.hasColour ? v : "";
        return true;
    }
    if (key == "id") {
        // "@7" and "7" both store 7. A negative id makes EncodeAsset fall back to the record's
        // index.
        if (!v.empty() && v[0] == '@') return Number(v.substr(1), &a.assetId) || (*error = "bad id " + v, false);
        return num(&a.assetId);
    }
    if (key == "mod1" || key == "mod2") {
        int32_t x, y;
        if (!Pair(v, &x, &y)) return *error = "bad modifier " + v, false;
        (key == "mod1" ? a.mod1Attribute : a.mod2Attribute) = x;
        (key == "mod1" ? a.mod1Amount : a.mod2Amount) = y;
        return true;
    }
    if (key == "lock") {
        if (!Pair(v, &a.lockMode, &a.lockValue)) return *error = "bad lock " + v, false;
        return true;
    }
    if (key == "parts") {
        const auto items = List(v, ',');
        if (items.size() > 5) return *error = "more than 5 parts", false;
        // Slots are filled from 0 and those past the list are left alone: a variant giving
        // parts="A:B" replaces slot 0 and keeps slots 1 to 4 of the record it copied. A missing
        // node becomes empty.
        for (size_t i = 0; i < items.size(); ++i) {
            const auto pn = List(items[i], ':');
            a.swapPart[i] = pn.size() > 0 ? pn[0] : "";
            a.swapNode[i] = pn.size() > 1 ? pn[1] : "";
        }
        return true;
    }
    if (key == "textures") {
        const auto items = List(v, ',');
        if (items.size() > 7) return *error = "more than 7 textures", false;
        // As with parts, slots past the list keep their values, but a listed entry resets all
        // three of its names: "TEX" alone clears the node and the tint.
        for (size_t i = 0; i < items.size(); ++i) {
            const auto t = List(items[i], ':');
            a.texture[i] = t.size() > 0 ? t[0] : "";
            a.textureNode[i] = t.size() > 1 ? t[1] : "";
            a.tint[i] = t.size() > 2 ? t[2] : "";
        }
        return true;
    }
    if (key == "shadows") {
        const auto items = List(v, ',');
        // Names after the second are ignored without an error, unlike surplus parts or textures.
        for (size_t i = 0; i < items.size() && i < 2; ++i) a.faceShadow[i] = items[i];
        return true;
    }
    (void)records;
    *error = "unknown field " + key;
    return false;
}

bool Rgb(const std::string& s, uint8_t out[3]) {
    const auto parts = List(s, ',');
    if (parts.size() != 3) return false;
    for (int i = 0; i < 3; ++i) {
        int32_t v;
        if (!Number(parts[i], &v) || v < 0 || v > 255) return false;
        out[i] = static_cast<uint8_t>(v);
    }
    return true;
}

}  // namespace

// The blob opens with two zero bytes, which are the empty text at reference 0, and seen_ is seeded
// to match.
SymbolBlob::SymbolBlob() : bytes_{0, 0} { seen_.push_back({"", 0}); }

// Returns the reference of a text, adding it if it is new. A reference is the byte offset halved:
// in a fresh blob "AB" goes to offset 2 and gets 1, takes four bytes with its terminator and
// padding, and the next text gets 3.
uint16_t SymbolBlob::Add(const std::string& text) {
    for (const auto& [t, r] : seen_)
        if (t == text) return r;
    // Reference 64 is the id of no subcategory: the empty text takes it instead of a real one.
    if (bytes_.size() / 2 == 64) bytes_.insert(bytes_.end(), {0, 0});
    const uint16_t ref = static_cast<uint16_t>(bytes_.size() / 2);
    bytes_.insert(bytes_.end(), text.begin(), text.end());
    bytes_.push_back(0);
    // The size must stay even, or halving the next offset would lose a bit and point one byte too
    // early.
    if (bytes_.size() % 2) bytes_.push_back(0);
    seen_.push_back({text, ref});
    return ref;
}

// Appends to the Source it is given, so record indexes continue from what it already holds, while
// the default group numbers start at 0 on each call.
bool ParseSource(const std::string& text, Source* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int32_t nextGroup = 0;
    while (std::getline(in, line)) {
        ++lineNo;
        std::vector<std::string> w;
        std::string why;
        auto fail = [&](const std::string& m) {
            *error = "line " + std::to_string(lineNo) + ": " + m;
            return false;
        };
        if (!Split(line, &w, &why)) return fail(why);
        if (w.empty()) continue;
        const std::string& kind = w[0];
        if (kind == "item" || kind == "variant") {
            if (w.size() < 2) return fail("a record needs a name");
            Asset a;
            if (kind == "variant") {
                if (out->assets.empty()) return fail("a variant needs an item before it");
                // The copy is of the last record, which may itself be a variant, so changes carry
                // on from one variant to the next.
                a = out->assets.back();
                // An id given to the copied record must not be shared; -1 brings back the default
                // of the record's own index.
                a.assetId = -1;
            } else {
                a.groupId = nextGroup++;
            }
            a.name = w[1];
            for (size_t i = 2; i < w.size(); ++i) {
                const size_t eq = w[i].find('=');
                if (eq == std::string::npos) return fail("expected field=value: " + w[i]);
                if (!SetField(a, w[i].substr(0, eq), w[i].substr(eq + 1), int32_t(out->assets.size()), &why))
                    return fail(why);
            }
            // An explicit group moves the counter past itself, so later items cannot fall into it
            // by default: after group=10 the next item gets 11. Groups set on variants do not move
            // it.
            if (kind == "item" && a.groupId >= nextGroup) nextGroup = a.groupId + 1;
            out->assets.push_back(a);
        } else if (kind == "ball") {
            if (w.size() != 5) return fail("ball takes four colours");
            Ball b;
            for (int c = 0; c < 4; ++c)
                if (!Rgb(w[1 + c], b.rgb[c])) return fail("bad colour " + w[1 + c]);
            out->balls.push_back(b);
        } else if (kind == "colour") {
            int32_t id;
            if (w.size() != 3 || !Number(w[2], &id)) return fail("colour takes a key and an id");
            out->colours.push_back({w[1], id});
        } else if (kind == "icon") {
            int32_t asset, number;
            if (w.size() != 3 || !Number(w[1], &asset) || !Number(w[2], &number) || asset < 0)
                return fail("icon takes an asset and a number");
            out->icons.push_back({asset, static_cast<uint16_t>(number)});
        } else if (kind == "headstart") {
            int32_t g, row, col;
            if (w.size() != 5 || !Number(w[1], &g) || !Number(w[2], &row) || !Number(w[3], &col) || g < 0 ||
                g > 1 || row < 0 || row > 4 || col < 0 || col > 11)
                return fail("headstart takes gender 0-1, row 0-4, column 0-11 and bytes");
            // Presets are ordered by gender, then row, then column: 2 x 5 x 12 = 120. Gender 1,
            // row 2, column 3 is 60 + 24 + 3 = 87, and the highest index is 119. A repeated line
            // overwrites just the leading bytes it lists.
            auto& rec = out->headStart[static_cast<size_t>(g * 60 + row * 12 + col)];
            const auto bytes = List(w[4], ',');
            if (bytes.size() > 100) return fail("more than 100 bytes");
            for (size_t i = 0; i < bytes.size(); ++i) {
                int32_t v;
                if (!Number(bytes[i], &v)) return fail("bad byte " + bytes[i]);
                // Only the low eight bits are kept, so -1 can be written for 0xFF.
                rec[i] = static_cast<uint8_t>(v);
            }
        } else {
            return fail("unknown line kind " + kind);
        }
    }
    return true;
}

bool ReadSource(const std::string& path, Source* out, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    if (!ParseSource(ss.str(), out, error)) {
        *error = path + ": " + *error;
        return false;
    }
    return true;
}

// Fills one record at fixed offsets; bytes 24 to 27 and 90 to 91 are not assigned and stay 0.
// Numbers are cut to their field's width, so a wear slot of -1 becomes 0xFF. New names are added
// to the blob in the order of these calls, so moving them changes the references.
std::array<uint8_t, 108> EncodeAsset(const Asset& a, int32_t index, SymbolBlob& blob) {
    std::array<uint8_t, 108> r{};
    auto sym = [&](const std::string& s) { return static_cast<uint32_t>(blob.Add(s)); };
    // For a text whose absence must differ from the empty text: 0xFFFF instead of reference 0.
    auto optional = [&](const std::string& s) { return s.empty() ? 0xFFFFu : sym(s); };
    Put16(&r[0], static_cast<uint32_t>(a.assetId < 0 ? index : a.assetId));
    Put16(&r[2], sym(a.name));
    r[4] = static_cast<uint8_t>(a.wearSlot);
    r[5] = static_cast<uint8_t>(a.category);
    Put16(&r[6], sym(a.subCategory));
    r[8] = static_cast<uint8_t>(a.level);
    r[9] = static_cast<uint8_t>(a.sponsor);
    Put16(&r[10], static_cast<uint32_t>(a.retailPrice));
    Put16(&r[12], static_cast<uint32_t>(a.salePrice));
    r[14] = static_cast<uint8_t>(a.mod1Attribute);
    r[15] = static_cast<uint8_t>(a.mod1Amount);
    r[16] = static_cast<uint8_t>(a.mod2Attribute);
    r[17] = static_cast<uint8_t>(a.mod2Amount);
    r[18] = static_cast<uint8_t>(a.gender);
    r[19] = static_cast<uint8_t>(a.lockMode);
    Put16(&r[20], static_cast<uint32_t>(a.lockValue));
    // Code that builds an Asset by hand must set hasColour as well, since the colour text alone is
    // not written.
    Put16(&r[22], a.hasColour ? sym(a.colour) : 0xFFFFu);
    for (int i = 0; i < 5; ++i) {
        Put16(&r[28 + 2 * i], sym(a.swapPart[i]));
        Put16(&r[38 + 2 * i], sym(a.swapNode[i]));
        Put16(&r[76 + 2 * i], sym(a.tint[i]));
    }
    for (int i = 0; i < 7; ++i) {
        Put16(&r[48 + 2 * i], sym(a.texture[i]));
        Put16(&r[62 + 2 * i], sym(a.textureNode[i]));
    }
    // Texture changes 5 and 6 take their tints from the face-shadow fields; a shadow name wins.
    for (int i = 0; i < 2; ++i)
        Put16(&r[86 + 2 * i], sym(!a.faceShadow[i].empty() ? a.faceShadow[i] : a.tint[5 + i]));
    Put32(&r[92], a.itemData);
    Put16(&r[96], optional(a.lockMessage));
    Put16(&r[98], sym(a.animation));
    Put16(&r[100], sym(a.animation2));
    Put16(&r[102], static_cast<uint32_t>(a.animationChoice));
    Put32(&r[104], static_cast<uint32_t>(a.groupId));
    return r;
}

Chunks Build(const Source& source, int language, const Localiser& localise) {
    Chunks c;
    SymbolBlob blob;
    // Without a localiser the text passes unchanged, and an empty text is never looked up.
    auto text = [&](const std::string& s) { return localise && !s.empty() ? localise(s, language) : s; };
    // Subcategory names first, so that they take low references.
    for (const Asset& a : source.assets) blob.Add(text(a.subCategory));
    for (size_t i = 0; i < source.assets.size(); ++i) {
        // Works on a copy because the Source is const and can be built again for another language.
        // Part, node, texture, tint and animation names are not localised.
        Asset a = source.assets[i];
        a.name = text(a.name);
        a.subCategory = text(a.subCategory);
        a.colour = text(a.colour);
        a.lockMessage = text(a.lockMessage);
        const auto r = EncodeAsset(a, static_cast<int32_t>(i), blob);
        c.records.insert(c.records.end(), r.begin(), r.end());
    }
    c.symbols = blob.Bytes();
    for (const Ball& b : source.balls) {
        // Bytes 0 to 3 stay 0, then the colours start at 4, 8, 12 and 16, each as R, G, B and a
        // zero byte.
        uint8_t rec[20] = {};
        for (int k = 0; k < 4; ++k) std::memcpy(rec + 4 + 4 * k, b.rgb[k], 3);
        c.balls.insert(c.balls.end(), rec, rec + 20);
    }
    // The map covers every record and stretches to the highest asset that has an icon: 3 records
    // and an icon for asset 9 give 10 entries, or 20 bytes.
    int32_t iconCount = static_cast<int32_t>(source.assets.size());
    for (const auto& [asset, n] : source.icons)
        if (asset + 1 > iconCount) iconCount = asset + 1;
    c.iconMap.assign(static_cast<size_t>(iconCount) * 2, 0xFF);
    // When an asset is listed twice, the later entry wins.
    for (const auto& [asset, n] : source.icons) {
        c.iconMap[2 * static_cast<size_t>(asset)] = static_cast<uint8_t>(n);
        c.iconMap[2 * static_cast<size_t>(asset) + 1] = static_cast<uint8_t>(n >> 8);
    }
    for (const ColourKey& k : source.colours) {
        uint8_t rec[11];
        std::memset(rec, ' ', 8);
        // Keys longer than 8 characters are cut, and shorter ones keep the spaces set above.
        for (size_t i = 0; i < k.key.size() && i < 8; ++i)
            rec[i] = static_cast<uint8_t>(std::toupper(static_cast<unsigned char>(k.key[i])));
        rec[8] = static_cast<uint8_t>(k.searchId + 64);
        rec[9] = rec[10] = 0;
        c.colourMap.insert(c.colourMap.end(), rec, rec + 11);
    }
    // A default Source already holds 120 zeroed presets, so this chunk has 12000 bytes even
    // without headstart lines.
    for (const auto& h : source.headStart) c.headStart.insert(c.headStart.end(), h.begin(), h.end());
    return c;
}

std::vector<gcb::ClientChunk> StreamChunks(const Chunks& chunks) {
    std::vector<gcb::ClientChunk> out;
    auto add = [&](const char* id, const std::vector<uint8_t>& data) {
        if (data.empty()) return;
        gcb::ClientChunk c;
        c.id = FourCC(id[0], id[1], id[2], id[3]);
        c.data = data;
        out.push_back(std::move(c));
    };
    add("CR_S", chunks.symbols);
    add("CR_A", chunks.records);
    add("CRAB", chunks.balls);
    add("CR_M", chunks.iconMap);
    add("CR_C", chunks.colourMap);
    add("CR_H", chunks.headStart);
    return out;
}

}  // namespace crapw
