/*
 * Builds a record book by entering text lines through the game's HighScoreRecords object and
 * reading the result from the global gg.records. BuildBook borrows that block: it saves the bytes,
 * loads the base, enters the lines in order, copies the book out and restores what was there, so
 * calls must not overlap with other use of the records. SampleBook runs the same path on a text
 * file, starting from SampleBase.
 */
#include "tools/writers/RecordBookWriter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <sstream>

#include "career/HighScoreRecords.h"
#include "core/GLOBALS.h"
#include "savegame/SaveImages.h"

namespace records {

namespace {

bool ParseInt(const std::string& word, int32_t* out) {
    if (word.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long long v = std::strtoll(word.c_str(), &end, 10);
    // Parsing in 64 bits lets the range test catch 2147483648, and the test of `end` turns away
    // words such as "12x".
    if (errno != 0 || *end != 0 || v < INT32_MIN || v > INT32_MAX) return false;
    *out = static_cast<int32_t>(v);
    return true;
}

// The words of a line, the last taking the rest of the line (trimmed).
bool Split(const std::string& line, size_t count, std::vector<std::string>* words) {
    size_t at = 0;
    words->clear();
    for (size_t i = 0; i < count; ++i) {
        while (at < line.size() && (line[at] == ' ' || line[at] == '\t')) ++at;
        if (at >= line.size()) return false;
        size_t end = at;
        // With a count of 5, "course 3 0 68 Ann Lee" ends in the single word "Ann Lee"; a carriage
        // return at the line's end is trimmed too.
        if (i + 1 == count) {
            end = line.size();
            while (end > at && (line[end - 1] == ' ' || line[end - 1] == '\t' || line[end - 1] == '\r')) --end;
        } else {
            while (end < line.size() && line[end] != ' ' && line[end] != '\t') ++end;
        }
        words->push_back(line.substr(at, end - at));
        at = end;
    }
    return true;
}

}  // namespace

bool BuildBook(const std::string& source, const std::vector<uint8_t>& base, BuildResult* out) {
    out->codes.clear();
    out->error.clear();
    if (!base.empty() && base.size() != kBookSize) {
        out->error = "the base book is " + std::to_string(base.size()) + " bytes, not 16900";
        return false;
    }
    static HighScoreRecords* const book = HSRMgr();
    uint8_t kept[kRecordsSize];
    // The restore at the end is reached on both outcomes, as the loop stops through `ok` and not
    // by returning.
    std::memcpy(kept, gg.records, kRecordsSize);
    if (base.empty()) std::memset(gg.records, 0, kRecordsSize);
    else std::memcpy(gg.records, base.data(), kRecordsSize);

    std::istringstream in(source);
    std::string line;
    int number = 0;
    bool ok = true;
    while (ok && std::getline(in, line)) {
        ++number;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::vector<std::string> w;
        // A keyword with nothing after it also works, since substr cuts the oversized length at
        // the line's end.
        const std::string keyword = line.substr(first, line.find_first_of(" \t", first) - first);
        int32_t a = 0, b = 0, value = 0;
        if (keyword != "course" && keyword != "zone") {
            out->error = std::to_string(number) + ": unknown statement '" + keyword + "'";
            ok = false;
        } else if (!Split(line.substr(first), 5, &w)) {
            out->error = std::to_string(number) + ": " + keyword + " needs four fields and a name";
            ok = false;
        } else if (!ParseInt(w[1], &a) || !ParseInt(w[2], &b) || !ParseInt(w[3], &value)) {
            out->error = std::to_string(number) + ": not a number among '" + w[1] + " " + w[2] + " " + w[3] + "'";
            ok = false;
        } else if (keyword == "course") {
            // The result code is only recorded; whatever it is, the build goes on and can still
            // succeed.
            out->codes.emplace_back(number, book->EnterCourseRecord(a, b, value, 1, w[4].c_str()));
        } else {
            // The source gives hole then game, but the call takes them the other way round: "zone
            // 2 1 50 Ann" passes 1, then 2.
            out->codes.emplace_back(number, book->EnterSkillZoneRecord(b, a, value, 1, w[4].c_str()));
        }
    }
    // After a malformed line the book still receives the entries made before it, so callers must
    // check the return value.
    out->book.assign(gg.records, gg.records + kRecordsSize);
    std::memcpy(gg.records, kept, kRecordsSize);
    return ok;
}

std::vector<uint8_t> SampleBase() {
    std::vector<uint8_t> book(kBookSize, 0);
    for (int32_t table = 0; table < kHSRCourses; ++table)
        for (int32_t kind : {0, 4})
            for (int32_t e = 0; e < kHSREntries; ++e) {
                // Entries are 20 bytes each, ordered by table, then kind, then entry. The value's
                // low half is at bytes 2 and 3, high byte first: 0x03E7 is 999.
                const size_t at = static_cast<size_t>(((table * kHSRTypes + kind) * kHSREntries + e) * 20);
                book[at + 2] = 0x03;
                book[at + 3] = 0xE7;  // 999
            }
    return book;
}

bool SampleBook(const std::string& dataDir, std::vector<uint8_t>* book, std::string* error) {
    const std::string path = dataDir + "/records/book.txt";
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    BuildResult r;
    if (!BuildBook(text, SampleBase(), &r)) {
        *error = path + ":" + r.error;
        return false;
    }
    *book = std::move(r.book);
    return true;
}

}  // namespace records
