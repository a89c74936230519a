// The cut-scene database's chunks (see CutSceneWriter.h).
#include "tools/writers/CutSceneWriter.h"

#include <algorithm>
#include <map>

namespace cutscenewriter {

namespace {

void Put16(Bytes& out, int16_t v) {
    const uint16_t u = static_cast<uint16_t>(v);
    out.push_back(static_cast<uint8_t>(u >> 8));
    out.push_back(static_cast<uint8_t>(u));
}

}  // namespace

// The fields must add up to 16 bytes in this order. Bytes 2 and 3 are always 0, and the third and
// fourth talk values come after player1Clip, not beside the first two.
Bytes Record(int16_t name, int8_t location, int8_t cameraType, int16_t clip, int16_t femaleClip, int8_t talk1,
             int8_t talk2, int16_t player1Clip, int8_t talk3, int8_t talk4) {
    Bytes out;
    Put16(out, name);
    out.push_back(0);
    out.push_back(0);
    out.push_back(static_cast<uint8_t>(location));
    out.push_back(static_cast<uint8_t>(cameraType));
    Put16(out, clip);
    Put16(out, femaleClip);
    out.push_back(static_cast<uint8_t>(talk1));
    out.push_back(static_cast<uint8_t>(talk2));
    Put16(out, player1Clip);
    out.push_back(static_cast<uint8_t>(talk3));
    out.push_back(static_cast<uint8_t>(talk4));
    return out;
}

Database Write(const std::vector<CutScene>& scenes) {
    Database db;
    std::map<std::string, int16_t> offsets;
    // Gives the byte offset of a name, adding it with its terminator on first use: "A" then "BC"
    // land at 0 and 2, and the next new name at 5. An empty text gives -1 and adds nothing.
    auto offset = [&](const std::string& text) -> int16_t {
        if (text.empty()) return -1;
        auto it = offsets.find(text);
        if (it != offsets.end()) return it->second;
        const int16_t at = static_cast<int16_t>(db.names.size());
        db.names.insert(db.names.end(), text.begin(), text.end());
        db.names.push_back(0);
        offsets[text] = at;
        return at;
    };
    for (const CutScene& s : scenes) {
        // Taken before the call below, so a new scene name precedes its new clips. The clips are
        // added in whatever order the compiler evaluates the arguments; the offsets match either
        // way.
        const int16_t name = offset(s.name);
        const Bytes r = Record(name < 0 ? 0 : name, s.location, s.cameraType, offset(s.clip), offset(s.femaleClip),
                               s.talk[0], s.talk[1], offset(s.player1Clip), s.talk[2], s.talk[3]);
        db.records.insert(db.records.end(), r.begin(), r.end());
    }
    return db;
}

Bytes FuzzInput(const Database& db) {
    const uint32_t n = static_cast<uint32_t>(db.records.size());
    Bytes out(4 + db.records.size() + db.names.size());
    // Two records give 00 00 00 20, and the names then start at byte 36.
    for (int k = 0; k < 4; ++k) out[size_t(k)] = static_cast<uint8_t>(n >> (24 - 8 * k));
    std::copy(db.records.begin(), db.records.end(), out.begin() + 4);
    std::copy(db.names.begin(), db.names.end(), out.begin() + 4 + std::ptrdiff_t(db.records.size()));
    return out;
}

}  // namespace cutscenewriter
