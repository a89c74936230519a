#include "tools/writers/MaterialListWriter.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace {
void PutBe32(std::vector<uint8_t>& out, uint32_t v) {
    for (int s = 24; s >= 0; s -= 8) out.push_back(uint8_t(v >> s));
}
void PutBeFloat(std::vector<uint8_t>& out, float f) {
    uint32_t v;
    std::memcpy(&v, &f, sizeof v);
    PutBe32(out, v);
}
}  // namespace

bool MaterialList_Parse(const std::string& text, std::vector<MaterialListRecord>* out, std::string* error) {
    out->clear();
    std::istringstream in(text);
    std::string line;
    int lineNo = 0;
    auto fail = [&](const std::string& why) {
        if (error) *error = "line " + std::to_string(lineNo) + ": " + why;
        return false;
    };
    while (std::getline(in, line)) {
        ++lineNo;
        const size_t first = line.find_first_not_of(" \t\r");
        if (first == std::string::npos || line[first] == '#') continue;
        std::istringstream fields(line);
        long index = -1;
        std::string flags;
        MaterialListRecord r;
        if (!(fields >> index >> r.lieClass >> flags)) return fail("expected index, lie class and flags");
        if (index != long(out->size())) return fail("index " + std::to_string(index) + " out of order");
        char* end = nullptr;
        r.flags = uint32_t(std::strtoul(flags.c_str(), &end, 0));
        if (!end || *end) return fail("bad flags '" + flags + "'");
        for (float& v : r.values)
            if (!(fields >> v)) return fail("expected eleven floats");
        fields >> r.name;
        out->push_back(r);
    }
    return true;
}

std::vector<uint8_t> MaterialList_Bytes(const std::vector<MaterialListRecord>& records) {
    std::vector<uint8_t> out;
    out.reserve(records.size() * 68);
    for (const MaterialListRecord& r : records) {
        for (float v : r.values) PutBeFloat(out, v);
        PutBe32(out, r.lieClass);
        PutBe32(out, 0);
        PutBe32(out, r.flags);
        out.insert(out.end(), 12, 0);
    }
    return out;
}

MaterialListRecord MaterialList_Record(uint32_t lieClass, uint32_t flags, float restitution) {
    MaterialListRecord r;
    r.lieClass = lieClass;
    r.flags = flags;
    const float v[11] = {1.0f, 0.0f, 1.0f, restitution, 0.4f, 0.0f, 0.3f, 0.375f, 0.22f, 60.0f, 0.1f};
    std::memcpy(r.values, v, sizeof v);
    return r;
}

bool MaterialList_ReadFile(const std::string& path, std::vector<MaterialListRecord>* out, std::string* error) {
    std::ifstream f(path, std::ios::binary);
    if (!f) {
        if (error) *error = "cannot read " + path;
        return false;
    }
    std::ostringstream s;
    s << f.rdbuf();
    return MaterialList_Parse(s.str(), out, error);
}
