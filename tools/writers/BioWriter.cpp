/*
 * Turns biography source lines into entries, and entries into a chunk of fixed-size records plus a
 * chunk of shared texts. ParseSource and Write keep no common state: the caller passes the parsed
 * list from one to the other. Short texts sit inside the record, while the biography goes to the
 * string chunk and the record holds its byte offset.
 */
#include "tools/writers/BioWriter.h"

#include <map>
#include <sstream>

namespace biowriter {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(static_cast<uint8_t>(v >> s));
}

// The text in a zero-filled field of `size` bytes, cut so that a terminator always fits.
void PutField(std::vector<uint8_t>& out, const std::string& text, size_t size) {
    // Size must be at least 1. A 24-byte field keeps 23 characters at most and ends in a zero.
    const size_t n = text.size() < size - 1 ? text.size() : size - 1;
    out.insert(out.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
    out.insert(out.end(), size - n, 0);
}

// A quoted text with \" and \\ escapes; false when the quote does not close.
bool Quoted(std::istringstream& in, std::string* out) {
    char c = 0;
    in >> std::ws;
    if (!in.get(c) || c != '"') return false;
    out->clear();
    while (in.get(c)) {
        if (c == '"') return true;
        // The character after a backslash is taken as it is, so \n gives the letter n, not a line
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
    // Returns the offset of a text, adding it with a terminator only the first time it is seen.
    auto text = [&](const std::string& t) {
        auto it = offsets.find(t);
        if (it != offsets.end()) return it->second;
        const uint32_t at = static_cast<uint32_t>(out.strings.size());
        out.strings.insert(out.strings.end(), t.begin(), t.end());
        out.strings.push_back(0);
        offsets.emplace(t, at);
        return at;
    };
    // Puts the empty text at offset 0. Biographies "ab", "" and "ab" then get the offsets 1, 0 and
    // 1.
    text("");
    for (const Entry& e : entries) {
        // The fields must keep this order and these widths: 4 + 32 + 24 + 12 + 12 + 52 + 40 + 4 =
        // 180 bytes, which is kRecordSize.
        Put32(out.records, static_cast<uint32_t>(e.golfer));
        PutField(out.records, e.name, 32);
        PutField(out.records, e.nickname, 24);
        Put32(out.records, static_cast<uint32_t>(e.feet));
        Put32(out.records, static_cast<uint32_t>(e.inches));
        Put32(out.records, static_cast<uint32_t>(e.pounds));
        for (int32_t b : e.birthday) Put32(out.records, static_cast<uint32_t>(b));
        PutField(out.records, e.birthplace, 52);
        PutField(out.records, e.line, 40);
        Put32(out.records, text(e.bio));
    }
    return out;
}

// Entries are appended to out, and those read before a bad line stay there when the result is
// false. The error pointer is written without a check, so it must not be null.
bool ParseSource(const std::string& text, std::vector<Entry>* out, std::string* error) {
    std::istringstream lines(text);
    std::string line;
    int number = 0;
    while (std::getline(lines, line)) {
        ++number;
        std::istringstream in(line);
        std::string word;
        if (!(in >> word) || word[0] == '#') continue;
        auto fail = [&](const char* what) {
            *error = "line " + std::to_string(number) + ": " + what;
            return false;
        };
        if (word != "bio") return fail("unknown keyword (expected bio)");
        Entry e;
        if (!(in >> e.golfer)) return fail("golfer number expected");
        if (!Quoted(in, &e.name) || !Quoted(in, &e.nickname)) return fail("name and nickname expected in quotes");
        if (!(in >> e.feet >> e.inches >> e.pounds >> e.birthday[0] >> e.birthday[1] >> e.birthday[2]))
            return fail("feet, inches, pounds and three birthday numbers expected");
        if (!Quoted(in, &e.birthplace) || !Quoted(in, &e.line) || !Quoted(in, &e.bio))
            return fail("birthplace, line and biography expected in quotes");
        // Trailing blanks are accepted, because reading a word then fails; a trailing comment is
        // not.
        if (in >> word) return fail("text after the biography");
        out->push_back(std::move(e));
    }
    return true;
}

}  // namespace biowriter
