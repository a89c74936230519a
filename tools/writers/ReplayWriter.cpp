/*
 * Turns a Moment into a fixed-size record by storing each field at its own byte offset, high byte
 * first. The buffer starts zeroed at full size and the Put helpers overwrite in place without
 * growing it, so an offset plus its width must stay within kMomentSize, and bytes that no store
 * reaches remain zero.
 */
#include "tools/writers/ReplayWriter.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace replay {

namespace {

void Put32(std::vector<uint8_t>& out, uint32_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<uint8_t>(v >> (24 - 8 * i));
}
void Put16(std::vector<uint8_t>& out, uint32_t at, int16_t v) {
    // Going through the unsigned type keeps the bit pattern of negative values: -1 is stored as FF
    // FF.
    const uint16_t u = static_cast<uint16_t>(v);
    out[at] = static_cast<uint8_t>(u >> 8);
    out[at + 1] = static_cast<uint8_t>(u);
}
void PutF(std::vector<uint8_t>& out, uint32_t at, float v) {
    Put32(out, at, std::bit_cast<uint32_t>(v));
}

}  // namespace

std::vector<uint8_t> BuildMoment(const Moment& m) {
    std::vector<uint8_t> out(kMomentSize, 0);
    Put32(out, 0, m.seed);
    out[16] = m.golfer;
    // A longer name is cut at 32 bytes, and a shorter one is followed by the buffer's zeros.
    std::memcpy(out.data() + 82, m.userName.data(), std::min<size_t>(m.userName.size(), 32));
    Put32(out, 672, m.controller);
    Put32(out, 4360, static_cast<uint32_t>(m.course));
    Put16(out, 4364, m.hole);
    out[4366] = m.tee;
    out[4367] = m.flag;
    PutF(out, 4368, m.spin1);
    PutF(out, 4372, m.spin2);
    out[4376] = m.valid;
    Put16(out, 4378, m.courseSetting);
    Put16(out, 4380, m.weather);
    Put16(out, 4382, m.windDirection);
    PutF(out, 4384, m.greenSpeed);
    PutF(out, 4388, m.fairwaySpeed);
    PutF(out, 4392, m.roughLength);
    PutF(out, 4396, m.treeDensity);
    PutF(out, 4400, m.sandSpeed);
    Put16(out, 4404, m.strokes);
    PutF(out, 4408, m.greenBounceOffset);
    PutF(out, 4412, m.fairwayBounceOffset);
    out[4416] = m.specialCourse;
    out[4417] = m.proofing;
    out[4449] = m.expert;
    out[4450] = static_cast<uint8_t>(m.hour);
    out[4451] = static_cast<uint8_t>(m.minute);
    out[4452] = m.season;
    PutF(out, 4456, m.windSpeed);
    PutF(out, 4460, m.greenHardness);
    Put32(out, 4464, static_cast<uint32_t>(m.mode));
    PutF(out, 4468, m.ringScale);
    Put32(out, 4472, m.ballFlags);
    Put32(out, 4476, m.captureFrame);
    Put32(out, 4480, m.replayStartFrame);
    for (const Taunt& t : m.taunts) {
        // Each of the two tables holds 500 floats. Frame 499 ends the first at 6483, while frame
        // 500 would land on the second table's first entry at 6484. If two taunts share a frame,
        // the later one wins.
        if (t.frame < 0 || t.frame >= 500) continue;
        PutF(out, 4484 + 4 * static_cast<uint32_t>(t.frame), t.a);
        PutF(out, 6484 + 4 * static_cast<uint32_t>(t.frame), t.b);
    }
    return out;
}

}  // namespace replay
