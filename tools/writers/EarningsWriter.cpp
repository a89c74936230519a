#include "tools/writers/EarningsWriter.h"

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace earnings {

namespace {

constexpr uint32_t kRuleBase[3] = {0x0C28, 0x18E8, 0x2288};
constexpr uint32_t kRuleSize[3] = {68, 56, 56};
constexpr int kRuleCount[3] = {48, 44, 33};
constexpr uint32_t kDevOffset[3] = {48, 40, 40};
constexpr uint32_t kTrophyOffset[3] = {60, 52, 52};

struct Field {
    const char* name;
    uint32_t offset;
    int size;   // bytes
    char type;  // 'i' integer, 'f' float
};

const Field kShotFields[] = {
    {"group", 4, 4, 'i'},      {"modes", 8, 4, 'i'},       {"par", 13, 1, 'i'},       {"types", 14, 1, 'i'},
    {"startlie", 15, 1, 'i'},  {"mindist", 16, 4, 'f'},    {"maxdist", 20, 4, 'f'},   {"endlie", 24, 1, 'i'},
    {"hook", 25, 1, 'i'},      {"slice", 26, 1, 'i'},      {"flight", 28, 4, 'f'},    {"enddist", 32, 4, 'f'},
    {"clubs", 36, 4, 'i'},     {"flags", 40, 2, 'i'},      {"mods", 42, 1, 'i'},      {"amount", 44, 4, 'i'},
    {"trophy", 60, 1, 'i'},    {"specials", 61, 1, 'i'},   {"powerabove", 63, 1, 'i'}, {"powerbelow", 67, 1, 'i'},
};
const Field kHoleFields[] = {
    {"group", 4, 4, 'i'},   {"modes", 8, 4, 'i'},   {"par", 13, 1, 'i'},      {"types", 14, 1, 'i'},
    {"startlie", 15, 1, 'i'}, {"mindist", 16, 4, 'f'}, {"clubs", 20, 4, 'i'},  {"flags", 24, 2, 'i'},
    {"sand", 26, 1, 'i'},   {"water", 27, 1, 'i'},  {"tree", 28, 1, 'i'},     {"object", 29, 1, 'i'},
    {"oob", 30, 1, 'i'},    {"putts", 31, 1, 'i'},  {"score", 32, 1, 'i'},    {"mods", 33, 1, 'i'},
    {"level", 35, 1, 'i'},  {"amount", 36, 4, 'i'}, {"trophy", 52, 1, 'i'},   {"specials", 53, 1, 'i'},
    {"scramble", 54, 1, 'i'},
};
const Field kGameFields[] = {
    {"group", 4, 4, 'i'},        {"modes", 8, 4, 'i'},         {"round", 12, 1, 'i'},
    {"holespar", 13, 1, 'i'},    {"holesbirdie", 14, 1, 'i'},  {"holeseagle", 15, 1, 'i'},
    {"holesalbatross", 16, 1, 'i'}, {"holesace", 17, 1, 'i'},  {"runpar", 18, 1, 'i'},
    {"runbirdie", 19, 1, 'i'},   {"runeagle", 20, 1, 'i'},     {"runalbatross", 21, 1, 'i'},
    {"runace", 22, 1, 'i'},      {"fairways", 23, 1, 'i'},     {"greens", 24, 1, 'i'},
    {"fairwayrun", 25, 1, 'i'},  {"greenrun", 26, 1, 'i'},     {"putts", 27, 1, 'i'},
    {"strokes", 28, 1, 'i'},     {"comeback", 29, 1, 'i'},     {"partial", 30, 1, 'i'},
    {"special", 32, 1, 'i'},     {"mods", 33, 1, 'i'},         {"amount", 36, 4, 'i'},
    {"trophy", 52, 1, 'i'},      {"specials", 53, 1, 'i'},
};

void PutBig(std::vector<uint8_t>& t, uint32_t offset, uint32_t value, int size) {
    for (int i = 0; i < size; ++i) t[offset + i] = static_cast<uint8_t>(value >> (8 * (size - 1 - i)));
}

bool ParseInt(const std::string& s, int64_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long long v = std::strtoll(s.c_str(), &end, 0);
    if (*end != '\0') return false;
    *out = v;
    return true;
}

bool ParseInts(std::istringstream& in, int n, int64_t* out) {
    for (int i = 0; i < n; ++i) {
        std::string w;
        if (!(in >> w) || !ParseInt(w, &out[i])) return false;
    }
    std::string extra;
    return !(in >> extra);
}

int KindOf(const std::string& w) {
    return w == "shot" ? 0 : w == "hole" ? 1 : w == "game" ? 2 : -1;
}

// The quoted text that follows in the line, with its escapes resolved.
bool ParseQuoted(const std::string& rest, std::string* out) {
    size_t i = rest.find('"');
    if (i == std::string::npos) return false;
    out->clear();
    for (++i; i < rest.size(); ++i) {
        const char c = rest[i];
        if (c == '"') return rest.find_first_not_of(" \t\r", i + 1) == std::string::npos;
        if (c != '\\') {
            *out += c;
            continue;
        }
        if (++i >= rest.size()) return false;
        const char e = rest[i];
        if (e == 'n') {
            *out += '\n';
        } else if (e == 'x' && i + 2 < rest.size()) {
            *out += static_cast<char>(std::strtol(rest.substr(i + 1, 2).c_str(), nullptr, 16));
            i += 2;
        } else {
            *out += e;
        }
    }
    return false;
}

bool SetRuleField(Source* s, int kind, int index, const std::string& assignment, std::string* why) {
    const size_t eq = assignment.find('=');
    if (eq == std::string::npos) {
        *why = "field without '=': " + assignment;
        return false;
    }
    const std::string name = assignment.substr(0, eq), value = assignment.substr(eq + 1);
    const uint32_t base = kRuleBase[kind] + kRuleSize[kind] * static_cast<uint32_t>(index);
    if (name == "dev") {
        std::istringstream parts(value);
        std::string item;
        for (int i = 0; i < 6; ++i) {
            int64_t v = 0;
            if (!std::getline(parts, item, ',') || !ParseInt(item, &v)) {
                *why = "dev needs six values";
                return false;
            }
            PutBig(s->table, base + kDevOffset[kind] + 2 * i, static_cast<uint32_t>(v), 2);
        }
        return true;
    }
    const Field* fields = kind == 0 ? kShotFields : kind == 1 ? kHoleFields : kGameFields;
    const size_t n = kind == 0 ? std::size(kShotFields) : kind == 1 ? std::size(kHoleFields) : std::size(kGameFields);
    for (size_t f = 0; f < n; ++f) {
        if (name != fields[f].name) continue;
        uint32_t bits = 0;
        if (fields[f].type == 'f') {
            char* end = nullptr;
            const float v = std::strtof(value.c_str(), &end);
            if (value.empty() || *end != '\0') {
                *why = "bad number: " + value;
                return false;
            }
            std::memcpy(&bits, &v, 4);
        } else {
            int64_t v = 0;
            if (!ParseInt(value, &v)) {
                *why = "bad number: " + value;
                return false;
            }
            bits = static_cast<uint32_t>(v);
        }
        PutBig(s->table, base + fields[f].offset, bits, fields[f].size);
        return true;
    }
    *why = "unknown field " + name;
    return false;
}

bool ParseLine(const std::string& line, Source* s, bool* ruleSeen, std::string* why) {
    std::istringstream in(line);
    std::string word;
    if (!(in >> word) || word[0] == '#') return true;
    int64_t v[8] = {};
    auto row = [&](int n, int count, uint32_t base, uint32_t stride, std::initializer_list<uint32_t> offsets) {
        if (!ParseInts(in, n, v) || v[0] < 0 || v[0] >= count) {
            *why = "bad " + word + " line";
            return false;
        }
        int k = 1;
        for (uint32_t off : offsets) PutBig(s->table, base + stride * static_cast<uint32_t>(v[0]) + off,
                                             static_cast<uint32_t>(v[k++]), 4);
        return true;
    };
    if (word == "cost") return row(2, 23, 0x0000, 12, {8});
    if (word == "stroke") return row(3, 37, 0x0114, 8, {0, 4});
    if (word == "skins") return row(5, 37, 0x023C, 20, {0, 4, 8, 12});
    if (word == "timed") return row(4, 26, 0x06DC, 28, {0, 4, 20});
    if (word == "modifier") return row(2, 38, 0x09B4, 4, {0});
    if (word == "unlock") return row(2, 29, 0x0AE8, 4, {0});
    if (word == "skills") return row(2, 19, 0x0B94, 4, {0});
    if (word == "streak") return row(2, 18, 0x0BE0, 4, {0});
    if (word == "wager") {
        if (!ParseInts(in, 7, v)) {
            *why = "wager needs seven numbers";
            return false;
        }
        const uint32_t offs[7] = {0, 4, 8, 12, 16, 20, 28};
        for (int i = 0; i < 7; ++i) PutBig(s->table, 0x0B5C + offs[i], static_cast<uint32_t>(v[i]), 4);
        return true;
    }
    if (word == "specials") {
        if (!ParseInts(in, 6, v)) {
            *why = "specials needs six numbers";
            return false;
        }
        for (int i = 0; i < 6; ++i) PutBig(s->table, 0x0B7C + 4 * i, static_cast<uint32_t>(v[i]), 4);
        return true;
    }
    if (word == "text") {
        std::string kindWord, index, lang, rest;
        in >> kindWord >> index >> lang;
        std::getline(in, rest);
        const int kind = KindOf(kindWord);
        int64_t i = -1, l = -1;
        std::string text;
        if (kind < 0 || !ParseInt(index, &i) || i < 0 || i >= kRuleCount[kind] || !ParseInt(lang, &l) || l < 0 ||
            l > 3 || !ParseQuoted(rest, &text)) {
            *why = "bad text line";
            return false;
        }
        s->texts[l][kind][static_cast<size_t>(i)] = text;
        return true;
    }
    const int kind = KindOf(word);
    if (kind < 0) {
        *why = "unknown line " + word;
        return false;
    }
    std::string index;
    int64_t i = -1;
    if (!(in >> index) || !ParseInt(index, &i) || i < 0 || i >= kRuleCount[kind]) {
        *why = "bad rule index";
        return false;
    }
    bool& seen = ruleSeen[kind * 48 + i];
    if (!seen) {
        // A rule starts without a trophy ball (39), so that only the fields named matter.
        s->table[kRuleBase[kind] + kRuleSize[kind] * static_cast<uint32_t>(i) + kTrophyOffset[kind]] = 39;
        seen = true;
    }
    std::string assignment;
    while (in >> assignment)
        if (!SetRuleField(s, kind, static_cast<int>(i), assignment, why)) return false;
    return true;
}

std::vector<uint8_t> TextBlock(const std::vector<std::string>& texts, std::vector<uint32_t>* offsets) {
    std::vector<uint8_t> block(1, 0);
    offsets->assign(texts.size(), 0);
    for (size_t i = 0; i < texts.size(); ++i) {
        if (texts[i].empty()) continue;
        (*offsets)[i] = static_cast<uint32_t>(block.size());
        block.insert(block.end(), texts[i].begin(), texts[i].end());
        block.push_back(0);
    }
    return block;
}

}  // namespace

Source::Source() {
    for (auto& lang : texts)
        for (int k = 0; k < 3; ++k) lang[k].assign(static_cast<size_t>(kRuleCount[k]), std::string());
}

bool ParseSource(const std::string& text, Source* out, std::string* error) {
    std::istringstream in(text);
    std::string line;
    int number = 0;
    bool seen[3 * 48] = {};
    while (std::getline(in, line)) {
        ++number;
        std::string why;
        if (!ParseLine(line, out, seen, &why)) {
            if (error) *error = "earnings source line " + std::to_string(number) + ": " + why;
            return false;
        }
    }
    return true;
}

bool ReadSource(const std::string& path, Source* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream ss;
    ss << f.rdbuf();
    return ParseSource(ss.str(), out, error);
}

LanguageChunks Build(const Source& source, int language) {
    LanguageChunks c;
    c.ern = source.table;
    for (int k = 0; k < 3; ++k) {
        std::vector<uint32_t> offsets;
        c.blocks[k] = TextBlock(source.texts[language][k], &offsets);
        for (int i = 0; i < kRuleCount[k]; ++i)
            PutBig(c.ern, kRuleBase[k] + kRuleSize[k] * static_cast<uint32_t>(i), offsets[static_cast<size_t>(i)], 4);
    }
    return c;
}

}  // namespace earnings
