#include "tools/writers/HoopWriter.h"

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace hoopwriter {
namespace {

// The appenders are kept out of line: inlined into a record's writer, g++ 12 follows the growth of a
// vector it knows to be small and reports the new block's fill as overflowing the old one.
[[gnu::noinline]] void Put32(Bytes& b, uint32_t v) {
    const size_t at = b.size();
    b.resize(at + 4);
    StoreBig<uint32_t>(b.data() + at, v);
}
[[gnu::noinline]] void PutF(Bytes& b, float v) {
    const size_t at = b.size();
    b.resize(at + 4);
    StoreBig<float>(b.data() + at, v);
}

}  // namespace

Bytes HoopRecord(const Hoop& h) {
    Bytes rec;
    Put32(rec, h.key);
    rec.push_back(kHoopKind);  // the actor kind byte
    rec.resize(8, 0);
    for (float c : h.centre) PutF(rec, c);
    for (float a : h.angles) PutF(rec, a);
    PutF(rec, h.radius);
    PutF(rec, h.yScale);
    PutF(rec, h.zScale);
    rec.push_back(h.shot);
    for (uint8_t c : h.colour) rec.push_back(c);
    PutF(rec, h.spin);
    Put32(rec, static_cast<uint32_t>(h.kind));
    if (h.trim < rec.size()) rec.resize(rec.size() - h.trim);
    return rec;
}

Bytes HoopSubRecord(const Hoop& h) {
    const Bytes rec = HoopRecord(h);
    Bytes out;
    Put32(out, FourCC("tACT"));
    Put32(out, uint32_t(8 + rec.size()));
    out.insert(out.end(), rec.begin(), rec.end());
    while (out.size() % 4) out.push_back(0);
    return out;
}

Bytes HoopActorChunk(const Hoop& h, const std::vector<std::pair<uint32_t, uint32_t>>& resources) {
    Bytes out = HoopSubRecord(h);
    if (!resources.empty()) {
        Put32(out, FourCC("aRSL"));
        Put32(out, uint32_t(12 + 8 * resources.size()));
        Put32(out, h.key);
        for (const auto& [id, sub] : resources) {
            Put32(out, id);
            Put32(out, sub);
        }
    }
    return out;
}

}  // namespace hoopwriter
