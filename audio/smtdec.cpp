// The MT speech decoder: a least-significant-bit-first bit stream of 432-sample frames, each a
// 12-coefficient lattice synthesis over an excitation built from coded vectors and a pitch predictor.
#include <cstring>

#include "audio/sbrev.h"
#include "platform/base/Endian.h"

namespace Snd {

namespace {
// Turns fed bytes into float samples, one 432-sample frame at a time. Feed reads the stream header
// through initmut when one is due, while FeedFrames relies on a header read earlier. Decode then
// calls decodemut whenever the current frame is used up, lets AfterFrame patch it and copies out
// what was asked for. The bit reader, the filter memory and the excitation history carry over from
// frame to frame, so frames must be decoded in order. The fed data is not copied and must stay in
// place until its samples are out.
constexpr float kStep = 0.0515873f;  // the spacing of the middle entries
}

// Ascending and symmetric about entry 32 (0.0); entry 0 is 0.0 too.
const float coeff_table[64] = {
    0.0f,          -0.996776f,    -0.990327f,   -0.983879f,   -0.977431f,   -0.970982f,    -0.964534f,
    -0.958085f,    -0.951637f,    -0.930754f,   -0.90496f,    -0.879167f,   -0.853373f,    -0.827579f,
    -0.801786f,    -0.775992f,    -0.750198f,   -0.724405f,   -0.698611f,   -(13 * kStep), -(12 * kStep),
    -(11 * kStep), -(10 * kStep), -(9 * kStep), -(8 * kStep), -(7 * kStep), -(6 * kStep),  -(5 * kStep),
    -(4 * kStep),  -(3 * kStep),  -(2 * kStep), -(1 * kStep), 0.0f,         1 * kStep,     2 * kStep,
    3 * kStep,     4 * kStep,     5 * kStep,    6 * kStep,    7 * kStep,    8 * kStep,     9 * kStep,
    10 * kStep,    11 * kStep,    12 * kStep,   13 * kStep,   0.698611f,    0.724405f,     0.750198f,
    0.775992f,     0.801786f,     0.827579f,    0.853373f,    0.879167f,    0.90496f,      0.930754f,
    0.951637f,     0.958085f,     0.964534f,    0.970982f,    0.977431f,    0.983879f,     0.990327f,
    0.996776f};

// Entry n keeps the low n bits, which limits ReadBits to 8 bits at a time.
const uint8_t bitmask[9] = {0, 1, 3, 7, 15, 31, 63, 127, 255};

namespace {
// The excitation codes in stream order, per state; entry 0 of state 1 ("00") shares decode_table[0].
struct CodeText {
    const char* bits;
    uint8_t nextState;
    int8_t value;
};
const CodeText kState0[15] = {{"00", 0, 0},           {"01", 0, -1},
                              {"10", 0, 1},           {"1100", 1, -2},
                              {"1101", 1, 2},         {"11100", 1, -3},
                              {"11101", 1, 3},        {"111100", 1, -4},
                              {"111101", 1, 4},       {"1111100", 1, -5},
                              {"1111101", 1, 5},      {"11111100", 1, -6},
                              {"11111101", 1, 6},     {"11111110", 1, kMtLarge},
                              {"11111111", 0, kMtRun}};
const CodeText kState1[15] = {
    {"00", 0, 0},      {"010", 0, -1},           {"011", 0, 1},         {"100", 1, -2},
    {"101", 1, 2},     {"1100", 1, -3},          {"1101", 1, 3},        {"11100", 1, -4},
    {"11101", 1, 4},   {"111100", 1, -5},        {"111101", 1, 5},      {"1111100", 1, -6},
    {"1111101", 1, 6}, {"1111110", 1, kMtLarge}, {"1111111", 0, kMtRun}};

constexpr uint8_t Len(const char* s) {
    uint8_t n = 0;
    while (s[n]) ++n;
    return n;
}

// The first character is compared with the lowest bit, as that bit is read first: "1100" matches
// any byte whose low four bits are 0011.
bool Matches(const char* bits, int peek) {
    for (int j = 0; bits[j]; ++j)
        if (((peek >> j) & 1) != bits[j] - '0') return false;
    return true;
}

// Fills the table for every possible next byte, so that a code is found with one lookup. In each
// state the codes are prefix-free and cover all 256 bytes, so exactly one matches.
struct IndexInit {
    IndexInit() {
        for (int peek = 0; peek < 256; ++peek)
            for (int c = 0; c < 15; ++c) {
                if (Matches(kState0[c].bits, peek)) index_table[peek] = static_cast<uint8_t>(c);
                // State 1's codes 1 to 14 sit at 15 to 28 in decode_table, after the 15 of state
                // 0. The order of entries there must keep to this.
                if (Matches(kState1[c].bits, peek))
                    index_table[256 + peek] = static_cast<uint8_t>(c ? 14 + c : 0);
            }
    }
};

// Weights for the neighbours 5, 1 and 3 samples away. Taken on both sides they add up to about
// 1.0017, so a level signal keeps its level.
constexpr float kInterp5 = 0.0180327f, kInterp1 = 0.597386f, kInterp3 = -0.114592f;
}  // namespace

const MTCODE decode_table[29] = {
#define MTC(t) \
    { t.nextState, Len(t.bits), t.value }
    MTC(kState0[0]),  MTC(kState0[1]),  MTC(kState0[2]),  MTC(kState0[3]),  MTC(kState0[4]),
    MTC(kState0[5]),  MTC(kState0[6]),  MTC(kState0[7]),  MTC(kState0[8]),  MTC(kState0[9]),
    MTC(kState0[10]), MTC(kState0[11]), MTC(kState0[12]), MTC(kState0[13]), MTC(kState0[14]),
    MTC(kState1[1]),  MTC(kState1[2]),  MTC(kState1[3]),  MTC(kState1[4]),  MTC(kState1[5]),
    MTC(kState1[6]),  MTC(kState1[7]),  MTC(kState1[8]),  MTC(kState1[9]),  MTC(kState1[10]),
    MTC(kState1[11]), MTC(kState1[12]), MTC(kState1[13]), MTC(kState1[14]),
#undef MTC
};

uint8_t index_table[512];
// Fills index_table during static initialisation, so nothing may decode before that has run.
static IndexInit sIndexInit;

CMTBLKDecf::CMTBLKDecf() = default;

// Sets framePos_ to the end of a frame so that the next Decode starts a new one. Gains and filter
// memory stay until the next Feed reads a header and initmut replaces them.
void CMTBLKDecf::Reset() {
    needHeader_ = true;
    rawAnnounced_ = false;
    remaining_ = 0;
    framePos_ = kMtFrameSamples;
}

// ---- The bit reader: bytes past the fed data read as zeros.

void CMTBLKDecf::LoadByte() {
    const uint32_t b = ptr_ < end_ ? *ptr_ : 0;
    if (ptr_ < end_) ++ptr_;
    reg_ |= b << avail_;
    avail_ += 8;
}

void CMTBLKDecf::StartReader(const uint8_t* p) {
    // Depends on end_, so the feeding functions set that first.
    start_ = ptr_ = p < end_ ? p : end_;
    reg_ = 0;
    avail_ = 0;
    consumed_ = 0;
    LoadByte();
}

// Tops the register up to at least 8 bits afterwards, so the caller can look at a whole byte
// before it knows how long the next code is.
uint32_t CMTBLKDecf::ReadBits(int n) {
    const uint32_t v = reg_ & bitmask[n];
    reg_ >>= n;
    avail_ -= n;
    consumed_ += static_cast<uint32_t>(n);
    while (avail_ < 8) LoadByte();
    return v;
}

// Works from the bits actually used and not from ptr_, which has read ahead. After 13 bits the
// answer is byte 2; past the data it is end_.
const uint8_t* CMTBLKDecf::AlignedPosition() const {
    const uint32_t bytes = (consumed_ + 7) / 8;
    const ptrdiff_t left = end_ - start_;
    return bytes < static_cast<uint32_t>(left) ? start_ + bytes : end_;
}

// ---- Feeding

int32_t CMTBLKDecf::Feed(const uint8_t* data, int32_t samples, int32_t bytes) {
    // Refuses new data while samples of the last feed are still owed, since the reader would lose
    // its place.
    if (!data || remaining_ > 0) return -1;
    end_ = data + (bytes > 0 ? bytes : 0);
    remaining_ = samples > 0 ? samples : 0;
    framePos_ = kMtFrameSamples;
    const uint8_t* p = data;
    if (version_ == 1 && p < end_ && *p == kXaRawMarker) {
        rawAnnounced_ = true;
        ++p;
    }
    StartReader(p);
    if (needHeader_) {
        initmut();
        needHeader_ = false;
        // The header takes 15 bits, so a version-1 stream goes on at the third byte, while other
        // versions go on at the very next bit.
        if (version_ == 1) StartReader(AlignedPosition());
    }
    return 0;
}

// Leaves the header flag alone and reads no header, so mode, width and gains must come from an
// earlier Feed.
int32_t CMTBLKDecf::FeedFrames(const uint8_t* data, int32_t samples, int32_t bytes, bool rawAnnounced) {
    if (!data || remaining_ > 0) return -1;
    end_ = data + (bytes > 0 ? bytes : 0);
    remaining_ = samples > 0 ? samples : 0;
    framePos_ = kMtFrameSamples;
    rawAnnounced_ = rawAnnounced;
    StartReader(data);
    return 0;
}

void CMTBLKDecf::initmut() {
    mode_ = static_cast<int32_t>(ReadBits(1));
    // Gives 17 to 32, the limit that decodemut compares with the first coefficient index.
    width_ = 32 - static_cast<int32_t>(ReadBits(4));
    const float scale = 8.0f * static_cast<float>(ReadBits(4) + 1);
    const float step = 1.04f + 0.001f * static_cast<float>(ReadBits(6));
    gain_[0] = scale;
    // Each gain is a fixed ratio above the one before. With a scale of 32 and a step of 1.05,
    // gain_[2] is 35.28.
    for (int k = 1; k < 64; ++k) gain_[k] = gain_[k - 1] * step;
    std::memset(k_, 0, sizeof k_);
    std::memset(memory_, 0, sizeof memory_);
    std::memset(e_, 0, sizeof e_);
}

// Saves what prediction carries between frames, but not the mode, width or gain table; those still
// have to come from a header. Of e_ only the front is copied, where decodemut leaves the history.
void CMTBLKDecf::GetState(MTSTATE* s) const {
    std::memcpy(s->k, k_, sizeof k_);
    std::memcpy(s->memory, memory_, sizeof memory_);
    std::memcpy(s->excitation, e_, sizeof s->excitation);
}

void CMTBLKDecf::SetState(const MTSTATE& s) {
    std::memcpy(k_, s.k, sizeof k_);
    std::memcpy(memory_, s.memory, sizeof memory_);
    std::memcpy(e_, s.excitation, sizeof s.excitation);
}

// ---- One frame

void CMTBLKDecf::ReadVector(float* v, int count, bool variable) {
    if (!variable) {
        // A 0 bit is a zero sample, 1 then 0 is -2 and 1 then 1 is +2.
        for (int i = 0; i < count; ++i) v[i] = ReadBits(1) ? (ReadBits(1) ? 2.0f : -2.0f) : 0.0f;
        return;
    }
    int state = 0;
    for (int i = 0; i < count;) {
        const MTCODE& c = decode_table[index_table[state * 256 + PeekByte()]];
        // Uses up only the code's own bits; the rest of the byte looked at belongs to what
        // follows.
        ReadBits(c.length);
        if (c.value == kMtLarge) {
            int k = 0;
            while (ReadBits(1)) ++k;  // zeros past the data end the run
            const float mag = static_cast<float>(8 + k);
            v[i++] = ReadBits(1) ? mag : -mag;
        } else if (c.value == kMtRun) {
            // Stands for 7 to 70 zeros, cut off at the end of the vector.
            const int n = static_cast<int>(ReadBits(6)) + 7;
            for (int j = 0; j < n && i < count; ++j) v[i++] = 0.0f;
        } else {
            v[i++] = static_cast<float>(c.value);
        }
        state = c.nextState;
    }
}

void CMTBLKDecf::decodemut() {
    float target[12];
    int first = 0;
    for (int i = 0; i < 12; ++i) {
        // The first four coefficients can reach the whole table, while the other eight use 5 bits
        // and reach only entries 16 to 47.
        const int idx = i < 4 ? static_cast<int>(ReadBits(6)) : 16 + static_cast<int>(ReadBits(5));
        if (i == 0) first = idx;
        target[i] = coeff_table[idx];
    }
    const bool variable = first < width_;
    float step[12];
    // The filter moves to its new shape in four equal steps, which softens the change between
    // frames. From 0.2 to 0.6 it passes 0.3, 0.4 and 0.5.
    for (int i = 0; i < 12; ++i) step[i] = 0.25f * (target[i] - k_[i]);

    for (int s = 0; s < 4; ++s) {
        // The fields have to be read in this order, as it is their order in the stream.
        const int lag = static_cast<int>(ReadBits(8));
        const float pitchGain = static_cast<float>(ReadBits(4)) / 15.0f;
        float gain = gain_[ReadBits(6)];
        float v[kMtSubframeSamples] = {};
        if (mode_ == 0) {
            ReadVector(v, kMtSubframeSamples, variable);
        } else {
            const int phase = static_cast<int>(ReadBits(1));
            const int smooth = static_cast<int>(ReadBits(1));
            float coded[kMtSubframeSamples / 2];
            ReadVector(coded, kMtSubframeSamples / 2, variable);
            // Only every second sample is coded, on even places for phase 0 and odd ones for phase
            // 1.
            for (int j = 0; j < kMtSubframeSamples / 2; ++j) v[phase + 2 * j] = coded[j];
            if (smooth == 0) {
                auto at = [&](int n) { return n >= 0 && n < kMtSubframeSamples ? v[n] : 0.0f; };
                // Fills the places between the coded samples. Neighbours at odd distances are
                // coded ones, so no filled-in value feeds another, and those outside the subframe
                // count as zero.
                for (int n = 1 - phase; n < kMtSubframeSamples; n += 2)
                    v[n] = kInterp5 * (at(n - 5) + at(n + 5)) + kInterp1 * (at(n - 1) + at(n + 1)) +
                           kInterp3 * (at(n - 3) + at(n + 3));
                gain *= 0.5f;
            }
        }
        float* cur = e_ + kMtHistory + kMtSubframeSamples * s;
        // The distance is never below 108, one whole subframe, so a sample can't refer to one that
        // is not yet written. In the first subframe a lag of 255 starts at -39, and 39 zeros come
        // first.
        const int back = 216 + kMtSubframeSamples * s - lag;  // 108 + lag samples back
        for (int i = 0; i < kMtSubframeSamples; ++i) {
            const int j = back + i;
            const float past = j >= 0 ? e_[j] : 0.0f;  // a lag before the buffer reads zeros
            cur[i] = gain * v[i] + pitchGain * past;
        }
    }

    std::memcpy(frame_, e_ + kMtHistory, sizeof frame_);
    // Keeps the end of the excitation as history for the next frame's pitch predictor, taken
    // before the synthesis filter is applied.
    std::memmove(e_, e_ + kMtFrameSamples, sizeof(float) * kMtHistory);

    static const int kPieceEnd[4] = {12, 24, 36, kMtFrameSamples};
    int n = 0;
    for (int piece = 0; piece < 4; ++piece) {
        // The last piece takes the target itself and not another step, so rounding errors do not
        // build up from frame to frame.
        for (int i = 0; i < 12; ++i) k_[i] = piece < 3 ? k_[i] + step[i] : target[i];
        float a[13] = {}, prev[13] = {};
        for (int m = 1; m <= 12; ++m) {
            std::memcpy(prev, a, sizeof a);
            a[m] = k_[m - 1];
            // Turns the lattice coefficients into those of a direct filter, one order at a time.
            // For order 2, a[1] is k_[0] + k_[1] * k_[0] and a[2] is k_[1]. It needs the previous
            // order's values unchanged, hence the copy in prev.
            for (int i = 1; i < m; ++i) a[i] = prev[i] + k_[m - 1] * prev[m - i];
        }
        for (; n < kPieceEnd[piece]; ++n) {
            float acc = 0.0f;
            for (int i = 1; i <= 12; ++i) acc += a[i] * memory_[i - 1];
            // The past outputs, newest first in memory_, are weighted and subtracted, and the
            // result becomes the newest of them.
            const float y = frame_[n] - acc;
            std::memmove(memory_ + 1, memory_, sizeof(float) * 11);
            memory_[0] = y;
            frame_[n] = y;
        }
    }
}

// After a frame of a version-1 stream: the announced raw block, the next announcement, and the reader
// restarted on the byte after them.
void CMTBLKDecf::AfterFrame() {
    if (version_ != 1) return;
    const uint8_t* p = AlignedPosition();
    if (rawAnnounced_) {
        rawAnnounced_ = false;
        if (end_ - p >= 4) {
            const int32_t offset = LoadBig<int16_t>(p);
            const int32_t count = LoadBig<int16_t>(p + 2);
            p += 4;
            const int32_t have = static_cast<int32_t>((end_ - p) / 2);
            // The count is limited to the whole samples that are left in the data, and a negative
            // one is taken as none.
            const int32_t n = count < 0 ? 0 : (count < have ? count : have);
            for (int32_t i = 0; i < n; ++i) {
                const int32_t at = offset + i;  // samples outside the frame are skipped
                // Replaces output samples only; the filter memory and excitation history keep the
                // decoded values. With offset 430 and count 4, samples 430 and 431 are written and
                // two are skipped, yet all 8 bytes are passed over.
                if (offset >= 0 && at < kMtFrameSamples) frame_[at] = LoadBig<int16_t>(p + 2 * i);
            }
            p += 2 * n;
        } else {
            p = end_;
        }
    }
    if (p < end_ && *p == kXaRawMarker) {
        rawAnnounced_ = true;
        ++p;
    }
    StartReader(p);
}

int32_t CMTBLKDecf::Decode(float** out, int32_t count) {
    int32_t done = 0;
    while (done < count && remaining_ > 0) {
        if (framePos_ == kMtFrameSamples) {
            decodemut();
            // Must come before any copying, because it can overwrite samples of the frame just
            // decoded.
            AfterFrame();
            framePos_ = 0;
        }
        int32_t n = count - done;
        if (n > remaining_) n = remaining_;
        // A piece ends at whichever comes first: the request, the samples owed by this feed or the
        // frame. A return below count means that the feed is used up.
        if (n > kMtFrameSamples - framePos_) n = kMtFrameSamples - framePos_;
        std::memcpy(*out + done, frame_ + framePos_, sizeof(float) * static_cast<size_t>(n));
        done += n;
        framePos_ += n;
        remaining_ -= n;
    }
    *out += done;
    return done;
}

}  // namespace Snd
