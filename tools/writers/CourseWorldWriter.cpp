/*
 * Builds course data chunks in memory as big-endian bytes. The fixed-size records are either
 * zero-filled first and then set at given offsets, or appended field by field, where the order of
 * the calls is the layout. An actor chunk is put together in steps: the actor's own record, then a
 * resource list under the same key if there are resources.
 */
#include "tools/writers/CourseWorldWriter.h"

#include <cstring>

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace cwwriter {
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
[[gnu::noinline]] void Put16(Bytes& b, uint16_t v) {
    b.push_back(uint8_t(v >> 8));
    b.push_back(uint8_t(v));
}

}  // namespace

Bytes EnvChunk(const std::vector<EnvRecord>& records) {
    constexpr uint32_t kSize = 4496;
    Bytes out(records.size() * kSize, 0);
    for (size_t i = 0; i < records.size(); ++i) {
        uint8_t* r = out.data() + i * kSize;
        StoreBig<uint32_t>(r, records[i].courseId);
        // Floats are stored after the course id, so one at offset 0 replaces it. The last offset
        // that fits is 4492; one at 4493 is skipped, as it would run into the next record.
        for (const auto& [offset, value] : records[i].floats)
            if (offset + 4 <= kSize) StoreBig<float>(r + offset, value);
    }
    return out;
}

Bytes WclChunk(uint32_t count) {
    Bytes out(count * 10);
    // Record 3 is ten bytes of value 3. Only the low byte of the index is used, so record 256 is
    // filled with 0 again.
    for (uint32_t i = 0; i < count; ++i) std::memset(out.data() + i * 10, int(i), 10);
    return out;
}

Bytes CtodChunk(const std::vector<CourseTimes>& records) {
    Bytes out;
    for (const CourseTimes& r : records) {
        Put32(out, r.courseId);
        Put32(out, r.season);
        for (int8_t s : r.sky) out.push_back(uint8_t(s));
        // 4 + 4 + 10 bytes are written by now; the fill completes the 32-byte record.
        out.resize(out.size() + 14, 0);
    }
    return out;
}

Bytes CrcChunk(const std::vector<Asset>& assets) {
    Bytes out(assets.size() * 112, 0);
    for (size_t i = 0; i < assets.size(); ++i) {
        uint8_t* r = out.data() + i * 112;
        r[40] = uint8_t(assets[i].category);
        StoreBig<float>(r + 52, assets[i].bounce);
        // A shorter state keeps the zeros from the allocation behind it; one of 16 characters
        // fills its field without a terminating zero.
        std::memcpy(r + 64, assets[i].state.data(), std::min<size_t>(assets[i].state.size(), 16));
        for (int k = 0; k < 3; ++k) StoreBig<float>(r + 96 + 4 * k, assets[i].colour[k]);
    }
    return out;
}

Bytes ActorSubRecord(const Actor& a) {
    Bytes rec;
    Put32(rec, a.key);
    rec.push_back(a.kind);
    rec.resize(rec.size() + 3, 0);
    for (float p : a.position) PutF(rec, p);
    Put32(rec, a.flags);
    rec.resize(28, 0);  // extra byte and padding up to the kind data
    for (float f : a.kindFloats) PutF(rec, f);
    // Trimming comes before the size is written, so the stored size matches the shortened record.
    // A trim as long as the record or longer is ignored as a whole.
    if (a.trim < rec.size()) rec.resize(rec.size() - a.trim);
    Bytes out;
    Put32(out, FourCC("tACT"));
    // The size includes this 8-byte head but not the padding below. Eleven floats with a trim of 2
    // make 28 + 44 - 2 = 70 bytes: 78 is stored and the output is padded to 80.
    Put32(out, uint32_t(8 + rec.size()));
    out.insert(out.end(), rec.begin(), rec.end());
    while (out.size() % 4) out.push_back(0);
    return out;
}

Bytes ResourceList(uint32_t key, const std::vector<std::pair<uint32_t, uint32_t>>& entries) {
    Bytes out;
    Put32(out, FourCC("aRSL"));
    // Counts the three head words and 8 bytes per entry, so one entry gives 20.
    Put32(out, uint32_t(12 + 8 * entries.size()));
    Put32(out, key);  // the resolved list's count takes this word's place
    for (const auto& [id, sub] : entries) {
        Put32(out, id);
        Put32(out, sub);
    }
    return out;
}

Bytes ActorChunk(const Actor& actor, const std::vector<std::pair<uint32_t, uint32_t>>& resources) {
    Bytes out = ActorSubRecord(actor);
    // Without resources not even an empty list head is written.
    if (!resources.empty()) {
        const Bytes list = ResourceList(actor.key, resources);
        out.insert(out.end(), list.begin(), list.end());
    }
    return out;
}

std::vector<float> AnimalFloats(const Animal& a) {
    // The order here is the layout: passed as an actor's kindFloats, topSpeed lands at byte 28 and
    // the angles at bytes 60 to 71.
    return {a.topSpeed, a.idleRate, a.actionRate, a.restTime, a.restRange, a.moveTime,
            a.startPos, a.height,   a.angles[0],  a.angles[1], a.angles[2]};
}

Bytes PathNetworkChunk(const std::vector<std::vector<float>>& points, int16_t type) {
    Bytes out(12, 0);
    const uint16_t n = uint16_t(points.size());
    Put16(out, uint16_t(type));
    Put16(out, n);
    for (uint16_t i = 0; i < n; ++i) {
        // Missing coordinates become 0 and those past the third are ignored.
        for (int k = 0; k < 3; ++k) PutF(out, k < int(points[i].size()) ? points[i][k] : 0.0f);
        Put16(out, uint16_t((i + 1) % n));
        // Adding n keeps the previous index from going negative: with 4 points, node 0 links to 1
        // and 3, node 3 to 0 and 2. A single point links to itself, and with none the loop, and so
        // the division by n, is not reached.
        Put16(out, uint16_t((i + n - 1) % n));
    }
    return out;
}

}  // namespace cwwriter
