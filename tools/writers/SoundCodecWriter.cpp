/*
 * Turns 16-bit samples into predictive blocks of 28 samples, and packs ready-made frame parameters
 * into a bit stream. XaEncode goes through a cache to XaEncodeBlocks, which has XaTry measure each
 * filter and shift and carries the decoded history of the winner into the next block.
 * XaDecodeReference rebuilds that history from the same filter table and XaStep, so a change to
 * either changes encoder and decoder together. MtWrite does no signal analysis: it writes the
 * fields it is given through BitWriter and PutValues, and returns nothing at all if a frame cannot
 * be expressed.
 */
#include "tools/writers/SoundCodecWriter.h"

#include <cmath>
#include <limits>
#include <map>
#include <mutex>
#include <utility>

namespace {

// Weights of the previous sample and the one before it. They are whole 64ths (0.9375 is 60/64), so
// the casts to float lose nothing.
const double kXaFilter[4][2] = {{0.0, 0.0}, {0.9375, 0.0}, {1.796875, -0.8125}, {1.53125, -0.859375}};

void PutBig16(std::vector<uint8_t>& out, int v) {
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xFF));
    out.push_back(static_cast<uint8_t>(v & 0xFF));
}

// The nibble is a signed value from -8 to 7 and a larger shift means a finer step: shift 4 with
// nibble 15 gives -1 × 256 = -256. Shifts 13 to 15 fit the header's low four bits but give 0 here.
float XaStep(int shift, int nibble) {
    const int s = nibble >= 8 ? nibble - 16 : nibble;
    return shift <= 12 ? static_cast<float>(s * (1 << (12 - shift))) : 0.0f;
}

// Encodes one block with a filter and shift against the decoder's float history; returns the error.
double XaTry(const int16_t* pcm, int filter, int shift, float p1, float p2, uint8_t* nibbles, float* out) {
    const float f0 = static_cast<float>(kXaFilter[filter][0]), f1 = static_cast<float>(kXaFilter[filter][1]);
    double err = 0.0;
    for (int i = 0; i < 28; ++i) {
        const float pred = f0 * p1 + f1 * p2;
        // With filter 0 and shift 4 the step is 256: a sample of 1000 gives 3.9, rounds to 4,
        // decodes to 1024 and adds 24² = 576 to the error.
        const double want = (pcm[i] - pred) / static_cast<double>(1 << (12 - shift));
        long q = std::lround(want);
        if (q < -8) q = -8;
        if (q > 7) q = 7;
        const int nibble = static_cast<int>(q) & 15;
        const float s = XaStep(shift, nibble) + pred;
        nibbles[i] = static_cast<uint8_t>(nibble);
        // Kept as an unrounded, unclamped float, since XaDecodeReference carries its history the
        // same way and rounds only what it outputs.
        out[i] = s;
        err += (s - pcm[i]) * static_cast<double>(s - pcm[i]);
        p2 = p1;
        p1 = s;
    }
    return err;
}

// The sample count is rounded up to whole blocks and the last one is filled with zeros: 29 samples
// make two blocks. Blocks must be encoded in order because p1 and p2 run on from one to the next.
std::vector<uint8_t> XaEncodeBlocks(const std::vector<int16_t>& pcm, const std::vector<int>& rawBlocks) {
    std::vector<uint8_t> out;
    const size_t blocks = (pcm.size() + 27) / 28;
    float p1 = 0.0f, p2 = 0.0f;
    for (size_t b = 0; b < blocks; ++b) {
        int16_t in[28] = {};
        for (size_t i = 0; i < 28 && b * 28 + i < pcm.size(); ++i) in[i] = pcm[b * 28 + i];
        bool raw = false;
        for (int r : rawBlocks) raw |= static_cast<size_t>(r) == b;
        if (raw) {
            // A raw block takes 61 bytes: the marker, the history (newest sample first), then 28
            // big-endian samples. An encoded block's header is at most 0x3C, so it cannot be
            // mistaken for the marker.
            out.push_back(0xEE);
            PutBig16(out, in[27]);
            PutBig16(out, in[26]);
            for (int16_t s : in) PutBig16(out, s);
            p1 = in[27];
            p2 = in[26];
            continue;
        }
        double best = std::numeric_limits<double>::max();
        uint8_t bestNib[28] = {}, nib[28];
        int bestHeader = 0;
        float bestOut[28] = {}, dec[28];
        for (int filter = 0; filter < 4; ++filter)
            for (int shift = 0; shift <= 12; ++shift) {
                const double e = XaTry(in, filter, shift, p1, p2, nib, dec);
                // The strict comparison lets the first of equal candidates win, the lowest filter
                // and then the lowest shift, which keeps the output repeatable.
                if (e < best) {
                    best = e;
                    bestHeader = filter << 4 | shift;
                    std::copy(nib, nib + 28, bestNib);
                    std::copy(dec, dec + 28, bestOut);
                }
            }
        out.push_back(static_cast<uint8_t>(bestHeader));
        for (int i = 0; i < 28; i += 2) out.push_back(static_cast<uint8_t>(bestNib[i] << 4 | bestNib[i + 1]));
        p1 = bestOut[27];
        p2 = bestOut[26];
    }
    return out;
}

}  // namespace

// The search over every filter and shift is slow, and a process that builds the sample disc more than
// once (the tests do, dozens of times) encodes the same sounds each time: each sound's bytes are kept,
// keyed by its samples and raw blocks, up to a bound on the samples held.
std::vector<uint8_t> XaEncode(const std::vector<int16_t>& pcm, const std::vector<int>& rawBlocks) {
    using Key = std::pair<std::vector<int16_t>, std::vector<int>>;
    static std::mutex lock;
    static std::map<Key, std::vector<uint8_t>> kept;
    static size_t keptSamples = 0;
    constexpr size_t kMaxKeptSamples = size_t{32} << 20;
    Key key(pcm, rawBlocks);
    {
        // The lock is held for the lookup but not for the encoding, so other threads can go on
        // meanwhile. Two threads may then encode the same sound.
        std::lock_guard<std::mutex> hold(lock);
        if (auto it = kept.find(key); it != kept.end()) return it->second;
    }
    std::vector<uint8_t> out = XaEncodeBlocks(pcm, rawBlocks);
    std::lock_guard<std::mutex> hold(lock);
    // Once the bound would be passed, a sound is returned without being kept; nothing is evicted.
    // If another thread stored the same key first, emplace fails and the samples are not counted
    // twice.
    if (keptSamples + pcm.size() <= kMaxKeptSamples && kept.emplace(std::move(key), out).second)
        keptSamples += pcm.size();
    return out;
}

std::vector<int16_t> XaDecodeReference(const std::vector<uint8_t>& blocks, size_t samples) {
    std::vector<int16_t> out;
    float p1 = 0.0f, p2 = 0.0f;
    size_t at = 0;
    while (out.size() < samples && at < blocks.size()) {
        if (blocks[at] == 0xEE) {
            // A block cut short ends the decoding, and the resize at the end fills the missing
            // samples with zeros. The same resize trims the surplus of the last block.
            if (at + 61 > blocks.size()) break;
            auto rd = [&](size_t k) { return static_cast<int16_t>(blocks[k] << 8 | blocks[k + 1]); };
            // The history comes from the block's own two fields, not from the samples that follow
            // them.
            p1 = rd(at + 1);
            p2 = rd(at + 3);
            for (int i = 0; i < 28; ++i) out.push_back(rd(at + 5 + 2 * i));
            at += 61;
            continue;
        }
        if (at + 15 > blocks.size()) break;
        const int filter = (blocks[at] >> 4) <= 3 ? blocks[at] >> 4 : 0;
        const int shift = blocks[at] & 15;
        for (int i = 0; i < 28; ++i) {
            const uint8_t byte = blocks[at + 1 + i / 2];
            const float s = XaStep(shift, (i & 1) ? byte & 15 : byte >> 4) +
                            static_cast<float>(kXaFilter[filter][0]) * p1 +
                            static_cast<float>(kXaFilter[filter][1]) * p2;
            const long r = std::lround(s);
            out.push_back(static_cast<int16_t>(r > 32767 ? 32767 : (r < -32768 ? -32768 : r)));
            p2 = p1;
            p1 = s;
        }
        at += 15;
    }
    out.resize(samples, 0);
    return out;
}

// ---- MT

namespace {

// Fills each byte from its lowest bit up and appends bytes as needed. A new writer starts at the
// next whole byte, leaving the unused high bits of the last one zero. Nothing else may append to
// the vector while a writer is still in use, because positions are counted from bitStart.
struct BitWriter {
    std::vector<uint8_t>& out;
    size_t bitStart;  // bit position where the current run of bits began (at a byte boundary)
    uint32_t bits = 0;
    explicit BitWriter(std::vector<uint8_t>& o) : out(o), bitStart(o.size() * 8) {}
    // Writes the low n bits of v, lowest first; higher bits are dropped, so callers must keep
    // values in range.
    void Put(uint32_t v, int n) {
        for (int i = 0; i < n; ++i) {
            const size_t pos = bitStart + bits;
            if (pos / 8 >= out.size()) out.push_back(0);
            if ((v >> i) & 1) out[pos / 8] |= static_cast<uint8_t>(1u << (pos % 8));
            ++bits;
        }
    }
    // The leftmost character goes out first: "1100" at a byte boundary gives 0x03.
    void Code(const char* s) {
        for (; *s; ++s) Put(static_cast<uint32_t>(*s - '0'), 1);
    }
};

// Codewords for state 0, with kCodes1 for state 1, both indexed by CodeIndex. Together with the
// two escapes in PutValues, no codeword of a state begins another, so a reader needs no
// separators.
const char* const kCodes0[13] = {"00",     "01",     "10",      "1100",    "1101",     "11100",   "11101",
                                 "111100", "111101", "1111100", "1111101", "11111100", "11111101"};
const char* const kCodes1[13] = {"00",    "010",   "011",    "100",    "101",     "1100",   "1101",
                                 "11100", "11101", "111100", "111101", "1111100", "1111101"};

// Index into the code lists: 0; -1, +1 -> 1, 2; ... ; -6, +6 -> 11, 12.
int CodeIndex(int v) {
    return v == 0 ? 0 : 2 * std::abs(v) - (v < 0 ? 1 : 0);
}

// Without `variable`, 0, 2 and -2 become 0, 11 and 10, so those three values in turn fill a fresh
// byte with 0x0E. On failure the bits already written stay in the output, and MtWrite discards
// them.
bool PutValues(BitWriter& bw, const std::vector<int>& values, bool variable, std::string* error) {
    if (!variable) {
        for (int v : values) {
            if (v == 0)
                bw.Put(0, 1);
            else if (v == 2)
                bw.Code("11");
            else if (v == -2)
                bw.Code("10");
            else {
                *error = "the ternary code carries only 0 and +-2";
                return false;
            }
        }
        return true;
    }
    // The state follows the last value written: 1 after a magnitude of 2 or more, 0 after a
    // smaller one or a zero run. A reader has to track it the same way to pick the right list.
    int state = 0;
    for (size_t i = 0; i < values.size();) {
        const int v = values[i];
        size_t run = 0;
        while (i + run < values.size() && values[i + run] == 0 && run < 70) ++run;
        // A run is stored as its length minus 7 in six bits, hence the limit of 70 (63). Shorter
        // runs go out as single zeros: 75 zeros become one run of 70 and five zero codes.
        if (run >= 7) {
            bw.Code(state ? "1111111" : "11111111");
            bw.Put(static_cast<uint32_t>(run - 7), 6);
            state = 0;
            i += run;
            continue;
        }
        const int a = std::abs(v);
        // The magnitude above 8 is written as that many ones and a closing zero, then the sign, 1
        // for positive. In state 0, -10 is 11111110, 11, 0, 0. The lists end at 6 and this escape
        // starts at 8, which leaves 7 without a code.
        if (a >= 8) {
            bw.Code(state ? "1111110" : "11111110");
            for (int k = 0; k < a - 8; ++k) bw.Put(1, 1);
            bw.Put(0, 1);
            bw.Put(v > 0 ? 1 : 0, 1);
            state = 1;
        } else if (a == 7) {
            *error = "the variable code cannot carry +-7";
            return false;
        } else {
            bw.Code((state ? kCodes1 : kCodes0)[CodeIndex(v)]);
            state = a >= 2 ? 1 : 0;
        }
        ++i;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> MtWrite(const MtStream& st, std::string* error) {
    std::string local;
    if (!error) error = &local;
    std::vector<uint8_t> out;
    // The marker of a raw first frame goes before the stream header; for later frames it directly
    // precedes the frame.
    if (!st.frames.empty() && st.frames[0].raw) out.push_back(0xEE);
    {
        BitWriter bw(out);
        bw.Put(static_cast<uint32_t>(st.mode), 1);
        bw.Put(static_cast<uint32_t>(st.w), 4);
        bw.Put(static_cast<uint32_t>(st.s), 4);
        bw.Put(static_cast<uint32_t>(st.r), 6);
    }
    const int width = 32 - st.w;
    const size_t perSub = st.mode ? 54 : 108;
    for (size_t fi = 0; fi < st.frames.size(); ++fi) {
        const MtFrame& f = st.frames[fi];
        const size_t start = out.size();
        BitWriter bw(out);
        // Four 6-bit and eight 5-bit fields make 64 bits, so the subframes start exactly eight
        // bytes into the frame.
        for (int i = 0; i < 12; ++i) bw.Put(static_cast<uint32_t>(f.coeff[i]), i < 4 ? 6 : 5);
        // No flag is written for the choice of code; it follows from the first coefficient. With w
        // = 4 the width is 28, so 27 selects the variable code and 28 the ternary one.
        const bool variable = f.coeff[0] < width;
        for (const MtSubframe& s : f.sub) {
            if (s.values.size() != perSub) {
                *error = "a subframe needs " + std::to_string(perSub) + " values";
                return {};
            }
            bw.Put(static_cast<uint32_t>(s.lag), 8);
            bw.Put(static_cast<uint32_t>(s.pitchGain), 4);
            bw.Put(static_cast<uint32_t>(s.gain), 6);
            if (st.mode) {
                bw.Put(static_cast<uint32_t>(s.phase), 1);
                bw.Put(static_cast<uint32_t>(s.smooth), 1);
            }
            if (!PutValues(bw, s.values, variable, error)) return {};
        }
        // The first byte holds coeff[0] and the low two bits of coeff[1]. It equals the marker
        // when coeff[0] is 46 and those bits are both set (3 × 64 + 46 = 238), and a reader could
        // not tell the two apart.
        if (out.size() > start && out[start] == 0xEE) {
            *error = "frame " + std::to_string(fi) + " starts with the raw-block marker byte";
            return {};
        }
        // The raw part starts on a whole byte after the coded bits: offset, count and samples,
        // each as 16 bits big-endian.
        if (f.raw) {
            PutBig16(out, f.rawOffset);
            PutBig16(out, static_cast<int>(f.rawSamples.size()));
            for (int16_t v : f.rawSamples) PutBig16(out, v);
        }
        if (fi + 1 < st.frames.size() && st.frames[fi + 1].raw) out.push_back(0xEE);
    }
    return out;
}
