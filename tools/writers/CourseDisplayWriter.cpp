/*
 * Turns a text list of courses into two binary blocks: fixed-size records and a pool of
 * zero-terminated texts. ParseSource reads the lines into entries and stops at the first bad one;
 * Write then packs the entries, replacing two of their texts with offsets into the pool. The
 * blocks belong together, since those offsets mean nothing with another pool.
 */
#include "tools/writers/CourseDisplayWriter.h"

#include <cstring>
#include <map>
#include <sstream>

namespace coursedisplay {

namespace {
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// A quoted text with \" and \\ escapes; false when the quote does not close.
bool Quoted(std::istringstream& in, std::string* out) {
    char c = 0;
    in >> std::ws;
    if (!in.get(c) || c != '"') return false;
    out->clear();
    while (in.get(c)) {
        if (c == '"') return true;
        // A backslash takes the next character as it stands, so \n yields the letter n, not a line
        // break.
        if (c == '\\' && in.get(c)) {
            out->push_back(c);
            continue;
        }
        out->push_back(c);
    }
    return false;
}
}  // namespace

Chunks Write(const std::vector<Entry>& entries) {
    Chunks out;
    std::map<std::string, uint32_t> offsets;
    // Returns the offset of a text, adding it on first use. After the empty text at 0, "Par" gets
    // offset 1 and the next new text 5.
    auto text = [&](const std::string& t) {
        auto it = offsets.find(t);
        if (it != offsets.end()) return it->second;
        const uint32_t at = static_cast<uint32_t>(out.texts.size());
        out.texts.insert(out.texts.end(), t.begin(), t.end());
        out.texts.push_back(0);
        offsets.emplace(t, at);
        return at;
    };
    text("");
    for (const Entry& e : entries) {
        uint32_t id = 0;
        // Packs the first character highest, "ABCD" giving 0x41424344; a short id is filled with
        // spaces.
        for (int i = 0; i < 4; ++i)
            id = (id << 8) | static_cast<uint8_t>(i < static_cast<int>(e.id.size()) ? e.id[i] : ' ');
        Put32(out.records, id);
        char a[24] = {};
        // Copying at most 23 characters into the zeroed array keeps its last byte zero, so the
        // text always ends inside the record.
        std::strncpy(a, e.textA.c_str(), sizeof a - 1);
        out.records.insert(out.records.end(), a, a + sizeof a);
        Put32(out.records, text(e.textB));
        Put32(out.records, static_cast<uint32_t>(e.numberC));
        Put32(out.records, static_cast<uint32_t>(e.numberD));
        Put32(out.records, static_cast<uint32_t>(e.yards));
        Put32(out.records, text(e.textE));
    }
    return out;
}

bool ParseSource(const std::string& text, std::vector<Entry>* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        // Skipped lines count too, so errors name the line as an editor shows it.
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        Entry e;
        if (word != "course" || !(in >> e.id) || e.id.size() != 4 || !Quoted(in, &e.textA) ||
            !Quoted(in, &e.textB) || !(in >> e.numberC >> e.numberD >> e.yards) || !Quoted(in, &e.textE)) {
            *error = "line " + std::to_string(number) + ": expected course ID \"A\" \"B\" C D YARDS \"E\"";
            return false;
        }
        if (e.textA.size() > 23) {
            *error = "line " + std::to_string(number) + ": text A has more than 23 characters";
            return false;
        }
        // Entries read before a failing line stay in the output.
        out->push_back(std::move(e));
    }
    return true;
}

}  // namespace coursedisplay
