#include "tools/writers/CrAPHeadStartWriter.h"

#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "customise/UIFaceMoldPresets.h"

namespace crapw {

namespace {

bool Number(const std::string& w, long* out) {
    if (w.empty()) return false;
    errno = 0;
    char* end = nullptr;
    const long v = std::strtol(w.c_str(), &end, 10);
    if (errno != 0 || end == nullptr || *end != '\0') return false;
    *out = v;
    return true;
}

int ListIndex(const std::string& name) {
    for (int i = 0; i < kFMPresetLists; ++i)
        if (name == gFMPresetLists[i].name) return i;
    return -1;
}

// The table row of a list's row `row` counted among the gender's rows, or null.
const FMPresetRow* GenderRow(int list, int row, bool female) {
    const FMPresetList& l = gFMPresetLists[list];
    int n = 0;
    for (int i = 0; i < l.count; ++i) {
        if (!FMPresetRowFor(l.rows[i], female)) continue;
        if (n == row) return &l.rows[i];
        ++n;
    }
    return nullptr;
}

}  // namespace

int HeadStartBytePosition(int list, int row, bool female) {
    if (list < 0 || list >= kFMPresetLists || row < 0 || GenderRow(list, row, female) == nullptr) return -1;
    int pos = 0;
    for (int l = 0; l < list; ++l)
        for (int i = 0; i < gFMPresetLists[l].count; ++i) pos += FMPresetRowFor(gFMPresetLists[l].rows[i], female) ? 1 : 0;
    return pos + row;
}

bool ParseHeadStartSource(const std::string& text, const std::string& name, std::vector<HeadStartRecord>* out,
                          std::string* error) {
    std::vector<HeadStartRecord> records(kHeadStartPresets, HeadStartRecord{});
    std::vector<bool> seen(kHeadStartPresets, false);
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    int preset = -1;
    auto fail = [&](const std::string& why) {
        *error = name + ":" + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        const size_t hash = line.find('#');
        if (hash != std::string::npos) line.erase(hash);
        std::istringstream words(line);
        std::vector<std::string> w;
        for (std::string s; words >> s;) w.push_back(s);
        if (w.empty()) continue;
        if (w[0] == "preset") {
            long n = 0;
            if (w.size() != 2 || !Number(w[1], &n) || n < 0 || n >= kHeadStartPresets)
                return fail("preset takes a number 0-119");
            if (seen[static_cast<size_t>(n)]) return fail("preset " + std::to_string(n) + " is given twice");
            seen[static_cast<size_t>(n)] = true;
            preset = static_cast<int>(n);
            continue;
        }
        const int list = ListIndex(w[0]);
        if (list < 0) return fail("unknown list " + w[0]);
        if (preset < 0) return fail("a row line needs a preset line before it");
        long row = 0, value = 0;
        if (w.size() != 3 || !Number(w[1], &row) || !Number(w[2], &value)) return fail("expected LIST ROW VALUE");
        const bool female = preset >= kHeadStartFemaleFirst;
        const FMPresetRow* r = row >= 0 && row < 100 ? GenderRow(list, static_cast<int>(row), female) : nullptr;
        if (r == nullptr)
            return fail(std::string("a ") + (female ? "female" : "male") + " golfer's " + w[0] + " list has no row " +
                        w[1]);
        const int values = FMPresetRowValues(*r);
        const long limit = values < 0 ? 256 : values;
        if (value < 0 || value >= limit)
            return fail("value " + w[2] + " is outside 0-" + std::to_string(limit - 1) + " for " + w[0] + " row " +
                        w[1] + " (" + r->label + ")");
        const int pos = HeadStartBytePosition(list, static_cast<int>(row), female);
        records[static_cast<size_t>(preset)][static_cast<size_t>(pos)] = static_cast<uint8_t>(value);
    }
    *out = std::move(records);
    return true;
}

bool ReadHeadStartSource(const std::string& path, std::vector<HeadStartRecord>* out, std::string* error) {
    std::ifstream f(path);
    if (!f) {
        *error = "cannot read " + path;
        return false;
    }
    std::stringstream ss;
    ss << f.rdbuf();
    return ParseHeadStartSource(ss.str(), path, out, error);
}

}  // namespace crapw
