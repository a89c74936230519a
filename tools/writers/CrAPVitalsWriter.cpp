#include "tools/writers/CrAPVitalsWriter.h"

#include <cstring>
#include <fstream>
#include <sstream>

#include "platform/base/FourCC.h"

namespace crapvw {
namespace {

void Put32(uint8_t* p, int32_t v) {
    const uint32_t u = uint32_t(v);
    p[0] = uint8_t(u >> 24);
    p[1] = uint8_t(u >> 16);
    p[2] = uint8_t(u >> 8);
    p[3] = uint8_t(u);
}

void PutText(uint8_t* p, size_t size, const std::string& text) {
    std::memcpy(p, text.data(), std::min(text.size(), size));
}

// Splits a line into words; a double-quoted text (with \" and \\) is one word, its quotes removed.
bool Words(const std::string& line, std::vector<std::string>* out, std::string* error) {
    size_t i = 0;
    while (i < line.size()) {
        if (line[i] == ' ' || line[i] == '\t') {
            ++i;
            continue;
        }
        std::string w;
        while (i < line.size() && line[i] != ' ' && line[i] != '\t') {
            if (line[i] != '"') {
                w += line[i++];
                continue;
            }
            ++i;
            while (i < line.size() && line[i] != '"') {
                if (line[i] == '\\' && i + 1 < line.size()) ++i;
                w += line[i++];
            }
            if (i >= line.size()) {
                *error = "unterminated text";
                return false;
            }
            ++i;
        }
        out->push_back(w);
    }
    return true;
}

bool Int(const std::string& s, int32_t lo, int32_t hi, int32_t* out) {
    if (s.empty()) return false;
    char* end = nullptr;
    const long v = std::strtol(s.c_str(), &end, 10);
    if (*end || v < lo || v > hi) return false;
    *out = int32_t(v);
    return true;
}

template <size_t N>
bool Bytes(const std::string& s, std::array<int8_t, N>* out) {
    std::stringstream in(s);
    std::string item;
    size_t n = 0;
    while (std::getline(in, item, ',')) {
        int32_t v = 0;
        if (n >= N || !Int(item, -128, 127, &v)) return false;
        (*out)[n++] = int8_t(v);
    }
    return n == N;
}

// Five MIN:MAX pairs into the gender's half of the range bytes.
bool Ranges(const std::string& s, int32_t gender, std::array<int8_t, 20>* out) {
    std::stringstream in(s);
    std::string item;
    int32_t n = 0;
    while (std::getline(in, item, ',')) {
        const size_t colon = item.find(':');
        int32_t lo = 0, hi = 0;
        if (n >= 5 || colon == std::string::npos || !Int(item.substr(0, colon), -128, 127, &lo) ||
            !Int(item.substr(colon + 1), -128, 127, &hi))
            return false;
        (*out)[10 * gender + 2 * n] = int8_t(lo);
        (*out)[10 * gender + 2 * n + 1] = int8_t(hi);
        ++n;
    }
    return n == 5;
}

}  // namespace

bool ParseSource(const std::string& text, Source* out, std::string* error) {
    std::stringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t start = line.find_first_not_of(" \t\r");
        if (start == std::string::npos || line[start] == '#') continue;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        std::vector<std::string> w;
        std::string why;
        if (!Words(line, &w, &why)) return fail(why);
        const std::string& kind = w[0];
        size_t next = 1;
        if (kind == "build") {
            Build b;
            if (w.size() < 2 || !Int(w[1], 0, 255, &b.slider)) return fail("build needs a slider index");
            for (next = 2; next < w.size(); ++next) {
                const size_t eq = w[next].find('=');
                const std::string key = w[next].substr(0, eq), value = eq == std::string::npos ? "" : w[next].substr(eq + 1);
                bool ok = eq != std::string::npos;
                if (key == "builds0") ok = ok && Bytes(value, &b.builds0);
                else if (key == "builds1") ok = ok && Bytes(value, &b.builds1);
                else if (key == "ranges0") ok = ok && Ranges(value, 0, &b.ranges);
                else if (key == "ranges1") ok = ok && Ranges(value, 1, &b.ranges);
                else if (key == "name0") b.name0 = value;
                else if (key == "name1") b.name1 = value;
                else if (key == "type") ok = ok && Int(value, -1000, 1000, &b.type);
                else ok = false;
                if (!ok) return fail("bad field \"" + w[next] + "\"");
            }
            out->builds.push_back(b);
            continue;
        }
        Setting s;
        if (kind == "slider") {
            s.type = 1;
            if (w.size() < 2 || !Int(w[1], 0, 255, &s.slider)) return fail("slider needs a slider index");
            next = 2;
        } else if (kind == "part") {
            s.type = 0;
            if (w.size() < 2 || !Int(w[1], 0, 255, &s.featureKind)) return fail("part needs a feature kind");
            next = 2;
            if (next < w.size() && w[next].find('=') == std::string::npos) s.featureName = w[next++];
        } else if (kind == "face") {
            s.type = 3;
            if (w.size() < 2) return fail("face needs a setting name");
            s.name0 = s.name1 = w[1];
            next = 2;
        } else {
            return fail("unknown line \"" + kind + "\"");
        }
        for (; next < w.size(); ++next) {
            const size_t eq = w[next].find('=');
            const std::string key = w[next].substr(0, eq), value = eq == std::string::npos ? "" : w[next].substr(eq + 1);
            bool ok = eq != std::string::npos;
            if (key == "ages0") ok = ok && Bytes(value, &s.ages0);
            else if (key == "ages1") ok = ok && Bytes(value, &s.ages1);
            else if (key == "ranges0") ok = ok && Ranges(value, 0, &s.ranges);
            else if (key == "ranges1") ok = ok && Ranges(value, 1, &s.ranges);
            else if (key == "name0") s.name0 = value;
            else if (key == "name1") s.name1 = value;
            else ok = false;
            if (!ok) return fail("bad field \"" + w[next] + "\"");
        }
        out->settings.push_back(s);
    }
    return true;
}

bool ReadSource(const std::string& path, Source* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        *error = path + ": cannot be read";
        return false;
    }
    std::stringstream all;
    all << f.rdbuf();
    if (ParseSource(all.str(), out, error)) return true;
    *error = path + ": " + *error;
    return false;
}

std::array<uint8_t, 104> EncodeSetting(const Setting& s) {
    std::array<uint8_t, 104> r{};
    Put32(&r[0], s.featureKind);
    PutText(&r[4], 16, s.featureName);
    Put32(&r[20], s.type);
    Put32(&r[24], s.slider);
    PutText(&r[28], 20, s.name0);
    std::memcpy(&r[48], s.ages0.data(), 8);
    PutText(&r[56], 20, s.name1);
    std::memcpy(&r[76], s.ages1.data(), 8);
    std::memcpy(&r[84], s.ranges.data(), 20);
    return r;
}

std::array<uint8_t, 100> EncodeBuild(const Build& b) {
    std::array<uint8_t, 100> r{};
    Put32(&r[20], b.type);
    Put32(&r[24], b.slider);
    PutText(&r[28], 20, b.name0);
    std::memcpy(&r[48], b.builds0.data(), 6);
    PutText(&r[54], 20, b.name1);
    std::memcpy(&r[74], b.builds1.data(), 6);
    std::memcpy(&r[80], b.ranges.data(), 20);
    return r;
}

std::vector<uint8_t> SettingsChunk(const Source& source) {
    std::vector<uint8_t> out;
    for (const Setting& s : source.settings) {
        const auto r = EncodeSetting(s);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<uint8_t> BuildChunk(const Source& source) {
    std::vector<uint8_t> out;
    for (const Build& b : source.builds) {
        const auto r = EncodeBuild(b);
        out.insert(out.end(), r.begin(), r.end());
    }
    return out;
}

std::vector<gcb::ClientChunk> StreamChunks(const Source& source) {
    std::vector<gcb::ClientChunk> out;
    if (!source.settings.empty()) {
        gcb::ClientChunk c;
        c.id = FourCC("CR_V");
        c.data = SettingsChunk(source);
        out.push_back(std::move(c));
    }
    if (!source.builds.empty()) {
        gcb::ClientChunk c;
        c.id = FourCC("CR_B");
        c.data = BuildChunk(source);
        out.push_back(std::move(c));
    }
    return out;
}

}  // namespace crapvw
