/*
 * Turns PCM and header fields into byte vectors, each helper building one piece that its caller
 * appends. SoundStreamWrite takes a stream from its header chunk through the data chunks to the
 * end chunk, and every one of those passes through SoundStreamChunk, which puts the id and size in
 * front. Chunk sizes are little-endian, while the fields and PCM samples inside data chunks are
 * big-endian. SoundDspWrite stands apart: it encodes one mono sound and writes a single header
 * before the encoded bytes. SoundClubSamples synthesises test tones from an index alone, so its
 * output is repeatable.
 */
#include "tools/writers/SoundStreamWriter.h"

#include <cmath>
#include <cstring>

#include "tools/writers/SoundBankWriter.h"
#include "tools/writers/SoundCodecWriter.h"

namespace {

void Le32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Be32(std::vector<uint8_t>& out, uint32_t v) {
    for (int i = 3; i >= 0; --i) out.push_back(static_cast<uint8_t>(v >> (8 * i)));
}
void Be16(std::vector<uint8_t>& out, uint16_t v) {
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

}  // namespace

// The size counts the id and the size field as well, so an empty body gives 8, which is the whole
// end chunk.
std::vector<uint8_t> SoundStreamChunk(const char id[4], const std::vector<uint8_t>& body) {
    std::vector<uint8_t> out(id, id + 4);
    Le32(out, static_cast<uint32_t>(body.size() + 8));
    out.insert(out.end(), body.begin(), body.end());
    return out;
}

std::vector<uint8_t> SoundStreamHeaderChunk(const SoundStreamHeader& h) {
    std::vector<uint8_t> b;
    if (h.gstr) {
        b = {'G', 'S', 'T', 'R'};
    } else {
        b = {'P', 'T', 0, 0};
        SoundTagValue(b, 140, 4, 2);  // the mixer plays it
    }
    SoundTagValue(b, 160, h.format, 1);
    SoundTagValue(b, 130, h.channels, 1);
    SoundTagValue(b, 132, static_cast<int32_t>(h.rate), 4);
    // A GSTR header leaves out a zero length, while a PT header states it even when it is 0.
    if (h.frames != 0 || !h.gstr) SoundTagValue(b, 133, h.frames, 4);
    static const uint8_t kStretch[6] = {152, 153, 154, 155, 164, 165};
    // The position in `stretch` picks the tag, so a channel without a table keeps an empty entry
    // to hold its place. Entries past the sixth are ignored.
    for (size_t c = 0; c < h.stretch.size() && c < 6; ++c)
        if (!h.stretch[c].empty()) SoundTagData(b, kStretch[c], h.stretch[c].data(), h.stretch[c].size());
    for (const auto& u : h.userData) SoundTagData(b, 20, u.data(), u.size());
    b.insert(b.end(), h.extraTags.begin(), h.extraTags.end());
    b.push_back(h.gstr ? 254 : 255);
    return SoundStreamChunk("SCHl", b);
}

// Offsets count from the end of the offset table, not from the chunk's start. Two XA channels of
// one 15-byte block each get offsets 0 and 15.
std::vector<uint8_t> SoundStreamDataChunk(uint32_t frames,
                                          const std::vector<std::vector<uint8_t>>& channels) {
    std::vector<uint8_t> b;
    Be32(b, frames);
    uint32_t offset = 0;
    for (const auto& c : channels) {
        Be32(b, offset);
        offset += static_cast<uint32_t>(c.size());
    }
    for (const auto& c : channels) b.insert(b.end(), c.begin(), c.end());
    return SoundStreamChunk("SCDl", b);
}

std::vector<uint8_t> SoundStreamEndChunk() {
    return SoundStreamChunk("SCEl", {});
}

std::vector<uint8_t> SoundStreamPcmBytes(const int16_t* samples, size_t count) {
    std::vector<uint8_t> out;
    out.reserve(count * 2);
    for (size_t i = 0; i < count; ++i) Be16(out, static_cast<uint16_t>(samples[i]));
    return out;
}

// The header is taken by value because its channel and frame counts are replaced by those of
// `pcm`. The first channel sets the length, so every other channel must hold at least as many
// samples.
std::vector<uint8_t> SoundStreamWrite(SoundStreamHeader h, const std::vector<std::vector<int16_t>>& pcm,
                                      uint32_t framesPerChunk) {
    const size_t frames = pcm.empty() ? 0 : pcm[0].size();
    h.channels = static_cast<int>(pcm.size());
    h.frames = static_cast<int32_t>(frames);
    std::vector<uint8_t> out = SoundStreamHeaderChunk(h);
    if (framesPerChunk == 0) framesPerChunk = 1;
    // XA chunks must start on a block boundary, so the chunk length rounds up to a multiple of 28:
    // 1000 becomes 1008.
    if (h.format == 10) framesPerChunk = (framesPerChunk + 27) / 28 * 28;
    std::vector<std::vector<uint8_t>> xa;
    // Each channel is encoded once as a whole and then cut up, so a chunk's blocks carry on from
    // those of the chunk before.
    if (h.format == 10)
        for (const auto& ch : pcm) xa.push_back(XaEncode(ch));
    for (size_t at = 0; at < frames; at += framesPerChunk) {
        const size_t n = frames - at < framesPerChunk ? frames - at : framesPerChunk;
        std::vector<std::vector<uint8_t>> data;
        for (size_t c = 0; c < pcm.size(); ++c) {
            if (h.format == 10) {
                // No raw blocks were requested, so every block is 15 bytes and its position can be
                // computed. At frame 1008 the data starts 36 blocks in, at byte 540; a final 10
                // frames still take one whole block.
                const size_t first = at / 28 * 15, blocks = (n + 27) / 28;
                data.emplace_back(xa[c].begin() + static_cast<long>(first),
                                  xa[c].begin() + static_cast<long>(first + blocks * 15));
            } else {
                data.push_back(SoundStreamPcmBytes(pcm[c].data() + at, n));
            }
        }
        const std::vector<uint8_t> chunk = SoundStreamDataChunk(static_cast<uint32_t>(n), data);
        out.insert(out.end(), chunk.begin(), chunk.end());
    }
    const std::vector<uint8_t> end = SoundStreamEndChunk();
    out.insert(out.end(), end.begin(), end.end());
    return out;
}

std::vector<uint8_t> SoundDspWrite(const std::vector<int16_t>& pcm, uint32_t rate, int32_t loopStart) {
    const SoundAdpcm a = SoundAdpcmEncode(pcm, loopStart >= 0 ? loopStart : 0);
    const uint32_t samples = static_cast<uint32_t>(pcm.size());
    const uint32_t nibbles = static_cast<uint32_t>(a.bytes.size() * 2);
    // Fourteen samples fill 16 nibbles, the first two being the frame's header. Sample 0 is at
    // nibble 2, sample 13 at 15 and sample 14 at 18.
    auto address = [](uint32_t sample) { return sample / 14 * 16 + 2 + sample % 14; };
    std::vector<uint8_t> out;
    Be32(out, samples);
    Be32(out, nibbles);
    Be32(out, rate);
    Be16(out, loopStart >= 0 ? 1 : 0);
    Be16(out, 0);  // DSP ADPCM
    Be32(out, loopStart >= 0 ? address(static_cast<uint32_t>(loopStart)) : 2);
    // The end address names the last sample itself, not the one after it. An empty sound gives 2,
    // the same as its start.
    Be32(out, address(samples > 0 ? samples - 1 : 0));
    Be32(out, 2);
    for (int16_t c : a.coef) Be16(out, static_cast<uint16_t>(c));
    Be16(out, 0);  // gain
    Be16(out, a.predScale);
    Be16(out, 0);
    Be16(out, 0);
    Be16(out, a.loopPredScale);
    Be16(out, static_cast<uint16_t>(a.loopYn1));
    Be16(out, static_cast<uint16_t>(a.loopYn2));
    // The fields so far end well before byte 96, where the encoded frames must begin.
    out.resize(96, 0);
    out.insert(out.end(), a.bytes.begin(), a.bytes.end());
    return out;
}

const char* const kSoundClubFiles[18] = {
    "data/ctlAud/putt_good.dsp",
    "data/ctlAud/putt_bad.dsp",
    "data/ctlAud/driver_soft1_good.dsp",
    "data/ctlAud/driver_soft1_bad.dsp",
    "data/ctlAud/driver_med_good.dsp",
    "data/ctlAud/driver_med_bad.dsp",
    "data/ctlAud/driver_hard_good.dsp",
    "data/ctlAud/driver_hard_bad.dsp",
    "data/ctlAud/driver_3wood_soft_good.dsp",
    "data/ctlAud/driver_3wood_soft_bad.dsp",
    "data/ctlAud/driver_3wood_hard_good.dsp",
    "data/ctlAud/driver_3wood_hard_bad.dsp",
    "data/ctlAud/driver_wood_soft_good.dsp",
    "data/ctlAud/driver_wood_soft_bad.dsp",
    "data/ctlAud/driver_wood_hard_good.dsp",
    "data/ctlAud/driver_wood_hard_bad.dsp",
    "data/ctlAud/iron_tee_hard_good.dsp",
    "data/ctlAud/iron_tee_hard_bad.dsp",
};

// A decaying tone: harder hits are louder, shorter and brighter; bad ones buzz (a second, detuned tone).
std::vector<int16_t> SoundClubSamples(int index) {
    // Indexes run in good and bad pairs, as in kSoundClubFiles. Index 5 is the bad sound of kind
    // 2: 480 Hz with amplitude 11000.
    const bool bad = index % 2 == 1;
    const int kind = index / 2;
    const double pitch = 300.0 + 90.0 * kind;
    // Loudness starts again every four kinds and peaks at 13500. The two tones of a bad sound have
    // weights adding up to 1, so the samples stay within 16 bits.
    const double amp = 6000.0 + 2500.0 * (kind % 4);
    const size_t n = 32000 / 5;  // 0.2 s at 32 kHz
    std::vector<int16_t> s(n);
    for (size_t i = 0; i < n; ++i) {
        const double t = static_cast<double>(i) / 32000.0;
        double v = std::sin(2.0 * M_PI * pitch * t);
        if (bad) v = 0.6 * v + 0.4 * std::sin(2.0 * M_PI * pitch * 1.47 * t);
        s[i] = static_cast<int16_t>(amp * v * std::exp(-t * (12.0 + kind)));
    }
    return s;
}
