/*
 * Serializes camera structures into the byte layouts of their chunks. Each writer is a free
 * function that fills its own buffer and returns it, so they can be called in any order. The data
 * tables go through the little-endian Le, the two actor records through the big-endian Be, and
 * override lines are plain text. Nothing is padded automatically, so the order of the calls is the
 * layout, and fill bytes and unused slots are written out as zeros.
 */
#include "tools/writers/CameraDataWriter.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Endian.h"

namespace camwriter {

namespace {

// Appends little-endian values. The buffer is resized before its data pointer is taken, because
// growth may move it.
struct Le {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    void U32(uint32_t v) {
        const size_t at = b.size();
        b.resize(at + 4);
        StoreLittle<uint32_t>(b.data() + at, v);
    }
    void S32(int32_t v) { U32(uint32_t(v)); }
    void F(float v) {
        const size_t at = b.size();
        b.resize(at + 4);
        StoreLittle<float>(b.data() + at, v);
    }
    void U64(uint64_t v) {
        const size_t at = b.size();
        b.resize(at + 8);
        StoreLittle<uint64_t>(b.data() + at, v);
    }
};

// The appenders are kept out of line: inlined into a record's writer, g++ 12 follows the growth of a
// vector it knows to be small and reports the new block's fill as overflowing the old one.
struct Be {
    std::vector<uint8_t> b;
    void U8(uint8_t v) { b.push_back(v); }
    [[gnu::noinline]] void U32(uint32_t v) {
        const size_t at = b.size();
        b.resize(at + 4);
        StoreBig<uint32_t>(b.data() + at, v);
    }
    [[gnu::noinline]] void F(float v) {
        const size_t at = b.size();
        b.resize(at + 4);
        StoreBig<float>(b.data() + at, v);
    }
    [[gnu::noinline]] void Zero(size_t n) { b.resize(b.size() + n, 0); }
};

// Stored through Be::U32, the top byte comes first, so the letters read in order in the file.
constexpr uint32_t kTact = 0x74414354;  // 'tACT'
constexpr uint32_t kArsl = 0x6152534C;  // 'aRSL'
constexpr uint32_t kCnet = 0x436E6574;  // 'Cnet'

}  // namespace

void Trigger::Exclude(int32_t dataCourse, int32_t hole) {
    // One bit per hole, 18 to a course: course 2, hole 5 is bit 41, which is bit 9 of word 1. Keep
    // hole within 0 to 17, because 18 would address the next course's first hole. Bits outside the
    // 416 available are ignored.
    const int32_t b = dataCourse * 18 + hole;
    if (b >= 0 && b < 13 * 32) excludeHoles[b / 32] |= 1u << (b % 32);
}

std::vector<uint8_t> WriteCams(const std::vector<Sequence>& sequences) {
    Le o;
    // The total stands in the header ahead of the records, so it is counted in a pass of its own.
    uint32_t triggers = 0;
    for (const Sequence& s : sequences) triggers += uint32_t(s.triggers.size());
    o.U32(uint32_t(sequences.size()));
    o.U32(triggers);
    for (const Sequence& s : sequences) {
        o.U32(0);  // name slot
        o.S32(s.alt);
        o.F(s.minDist);
        o.F(s.maxDist);
        o.F(s.minPinHeight);
        o.F(s.maxPinHeight);
        o.F(s.weight);
        o.F(s.recordParam);
        // Zero is a valid override; only a negative value means the real count. An override
        // changes this field alone: the header total and the triggers written still follow the
        // list.
        o.S32(s.countOverride >= 0 ? s.countOverride : int32_t(s.triggers.size()));
        o.U32(s.courseMask);
        for (uint8_t v : {s.shotState, s.clubClass, s.shotKind, s.playerType, s.modeClass, s.ballLieMask,
                          s.landLieMask, s.parMask})
            o.U8(v);
        o.U32(0);  // trigger pointer slot
        // Triggers directly follow the 52-byte record of their own sequence, so a reader has to
        // step over them to reach the next one.
        for (const Trigger& t : s.triggers) {
            o.F(t.interpTime);
            o.F(t.maxInterpSpeed);
            o.F(t.nextEventTime);
            o.F(t.eventValue);
            o.S32(t.link);
            for (uint8_t v : {t.event, t.interpType, t.nextEvent, t.reserved}) o.U8(v);
            for (uint32_t w : t.excludeHoles) o.U32(w);
        }
    }
    return o.b;
}

// No count is written, so the number of scripts has to come from the chunk's length.
std::vector<uint8_t> WriteCamv(const std::vector<Script>& scripts) {
    Le o;
    for (const Script& s : scripts) {
        for (float v : s.position) o.F(v);
        for (float v : s.lookAt) o.F(v);
        for (float v : {s.trackDist, s.trackDist2, s.minHeight, s.maxHeight, s.lookParam, s.lookParam2, s.fovStart,
                        s.fovEnd, s.heightOffset, s.dofPercent, s.blurA, s.blurB, s.value50, s.value54, s.roll})
            o.F(v);
        o.U32(s.flags);
        for (uint8_t v : {s.dynamic, s.flags61, s.lookTracking, s.posTracking, s.startTracking, s.endTracking,
                          s.heightMode, s.value67})
            o.U8(v);
        o.U64(s.feMask);
        o.F(s.value70);
        o.F(s.value74);
        o.U32(s.flags78);
        o.S32(s.cameraNumber);
        for (float v : s.motion) o.F(v);
        o.F(s.motionTime);
    }
    return o.b;
}

std::vector<uint8_t> WriteCaml(const std::vector<Link>& links) {
    Le o;
    for (size_t i = 0; i < links.size(); ++i) {
        const Link& l = links[i];
        o.U32(0);  // name slot
        // A link without a successor points at itself: the third link with next at -1 stores 2.
        o.S32(l.next < 0 ? int32_t(i) : l.next);
        o.U32(0);  // previous-link slot
        o.S32(l.script);
        o.F(l.param);
        o.F(l.duration);
        o.U8(l.interpType);
        o.U8(l.timeRate);
        o.U8(l.shotState);
        o.U8(0);
    }
    return o.b;
}

std::vector<uint8_t> WriteCama(const std::vector<AnimPair>& pairs) {
    Le o;
    for (const AnimPair& a : pairs) {
        // Longer names are cut and shorter ones zero-filled. A name of exactly 16 characters
        // leaves no terminator.
        for (size_t k = 0; k < 16; ++k) o.U8(k < a.name.size() ? uint8_t(a.name[k]) : 0);
        o.S32(a.link);
        for (int32_t s : a.sequences) o.S32(s);
        o.S32(a.preferred);
        o.U8(a.kind);
        // Three fill bytes after kind bring the record back to a multiple of four.
        o.U8(0);
        o.U8(0);
        o.U8(0);
    }
    return o.b;
}

std::vector<uint8_t> WriteCamn(const std::vector<std::string>& names) {
    std::vector<uint8_t> out;
    for (const std::string& n : names) {
        const size_t at = out.size();
        out.resize(at + 32, 0);
        // A name of 32 characters or more fills its slot and has no terminator.
        std::memcpy(out.data() + at, n.data(), std::min<size_t>(n.size(), 32));
    }
    return out;
}

// The result has no line end; WriteCamt adds it. The course is cut to four characters and the hole
// padded to two digits, so "ABCDE" and 7 start the line with "_ABCD07,". Floats keep six
// significant digits. The argument order must match the format, with roll placed between blurA and
// blurB.
std::string OverrideLine(const std::string& course, int32_t hole, const Override& o) {
    char line[512];
    std::snprintf(line, sizeof line, "_%.4s%02d,%d,%g,%g,%g,%g,%g,%g,%g,%g,%g,%g,%d,%g,%g,%g,%g,%d,%g,%g",
                  course.c_str(), hole, o.camera, o.position[0], o.position[1], o.position[2], o.fovStart, o.fovEnd,
                  o.duration, o.motion[0], o.motion[1], o.motion[2], o.motionTime, o.chance, o.dofPercent, o.blurA,
                  o.roll, o.blurB, o.value67, o.value50, o.value54);
    return line;
}

std::vector<uint8_t> WriteCamt(const std::vector<std::string>& lines) {
    std::vector<uint8_t> out;
    for (const std::string& l : lines) {
        out.insert(out.end(), l.begin(), l.end());
        out.push_back('\r');
        out.push_back('\n');
    }
    // One zero ends the whole text, so an empty list still gives one byte.
    out.push_back(0);
    return out;
}

std::vector<uint8_t> WriteCamc(const std::vector<Curve>& curves, uint32_t header) {
    Le o;
    o.U32(header);
    o.U32(uint32_t(curves.size()));
    for (const Curve& c : curves) {
        o.U32(c.carried);
        o.U32(c.route);
        o.F(c.duration);
        // Segments follow their curve at once: 16 bytes per curve and 36 per segment. One curve
        // with two segments makes 8 + 16 + 72 = 96 bytes.
        o.U32(uint32_t(c.segments.size()));
        for (const CurveSegment& s : c.segments) {
            for (float v : {s.start[0], s.start[1], s.end[0], s.end[1], s.startTangent[0], s.startTangent[1],
                            s.endTangent[0], s.endTangent[1]})
                o.F(v);
            o.U8(s.bytes[0]);
            o.U8(s.bytes[1]);
            o.U8(0);
            o.U8(0);
        }
    }
    return o.b;
}

std::vector<uint8_t> WriteStaticCamActor(const StaticCamActor& a) {
    Be o;
    o.U32(kTact);
    // The length of this block including its tag, with three floats each for position and angles.
    // Adding or removing a field means changing it. The resource list below is not counted.
    o.U32(100);
    o.U32(a.key);
    o.U8(201);
    o.Zero(3);
    for (float v : a.position) o.F(v);
    o.F(0);
    o.U32(uint32_t(a.lookTracking));
    o.U32(a.flags);
    o.F(a.fovStart);
    o.F(a.fovEnd);
    o.F(a.duration);
    o.F(a.param);
    o.Zero(16);
    for (float v : a.angles) o.F(v);
    o.F(a.dofPercent);
    o.U32(uint32_t(a.timeRate));
    o.U32(uint32_t(a.interpType));
    o.U32(uint32_t(a.cameraNumber));
    // With sub-id 0 there is no resource list and the data ends after the actor block.
    if (a.regionSubId != 0) {
        // The resource list: a first entry of no resource, then the region's network.
        o.U32(kArsl);
        // Tag, length and key take 12 bytes, the two entries of 8 bytes each the other 16.
        o.U32(12 + 16);
        o.U32(a.key);
        o.U32(kCnet);
        o.U32(0);
        o.U32(kCnet);
        o.U32(a.regionSubId);
    }
    return o.b;
}

std::vector<uint8_t> WriteFlybyActor(const FlybyActor& a) {
    Be o;
    o.U32(kTact);
    // Again the whole block including its tag, so it must change together with the fields below.
    o.U32(60);
    o.U32(a.key);
    o.U8(200);
    o.Zero(3);
    for (float v : a.position) o.F(v);
    o.F(a.fov);
    o.F(a.duration);
    // Number, next and route are stored in one byte each, so -1 becomes 255.
    o.U8(uint8_t(a.number));
    o.U8(uint8_t(a.next));
    o.Zero(2);
    for (float v : a.angles) o.F(v);
    o.F(a.param);
    o.U8(uint8_t(a.route));
    o.Zero(3);
    return o.b;
}

}  // namespace camwriter
