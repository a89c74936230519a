// The codec framework's hooks and the XA ADPCM block decoder.
#include "audio/sbrev.h"

#include <cstring>

#include "platform/base/Endian.h"

namespace Snd {

namespace {
// Holds the memory hooks of the codec objects and decodes XA blocks with a two-sample predictor.
// Feed supplies a run of blocks and Decode draws samples from it through DecodeBlock. The
// predictor state carries over between blocks and feeds, so blocks must be decoded in stream
// order.
void* (*gNew)(uint32_t) = nullptr;
void (*gDelete)(void*) = nullptr;
void (*gMemCpy)(void*, const void*, uint32_t) = nullptr;
}  // namespace

void BREVSetNew(void* (*fn)(uint32_t)) {
    gNew = fn;
}
void BREVSetDelete(void (*fn)(void*)) {
    gDelete = fn;
}

void Brev::System::SetMemCpy(void (*fn)(void*, const void*, uint32_t)) {
    gMemCpy = fn;
}

void Brev::System::MemCpy(void* dest, const void* src, uint32_t length) {
    if (gMemCpy)
        gMemCpy(dest, src, length);
    else
        std::memcpy(dest, src, length);
}

// Being noexcept, a null result makes the new expression yield null without running the
// constructor, so callers must check it.
void* Brev::Object::operator new(size_t size) noexcept {
    return gNew ? gNew(static_cast<uint32_t>(size)) : nullptr;
}

void Brev::Object::operator delete(void* p) noexcept {
    if (p && gDelete) gDelete(p);
}

CMpegBase_DecodeMethod::CMpegBase_DecodeMethod() = default;

// ---- XA ADPCM
// ---------------------------------------------------------------------------------------------------

namespace {
struct XaTableInit {
    XaTableInit() {
        for (int shift = 0; shift < 16; ++shift)
            for (int nibble = 0; nibble < 16; ++nibble) {
                // Sign-extends four bits: 7 stays 7, 8 becomes -8 and 15 becomes -1.
                const int s = nibble >= 8 ? nibble - 16 : nibble;
                // Shift 0 turns nibble 7 into 28672, shift 12 leaves it at 7. Larger shifts would
                // need a negative shift count, which is undefined.
                xatablef[shift][nibble] = shift <= 12 ? static_cast<float>(s * (1 << (12 - shift))) : 0.0f;
            }
    }
};
}  // namespace

float xatablef[16][16];
static XaTableInit sXaTableInit;

// Weights of the newest sample and the one before it, per filter.
const float xafilterf[4][2] = {{0.0f, 0.0f}, {0.9375f, 0.0f}, {1.796875f, -0.8125f}, {1.53125f, -0.859375f}};

CQVXABLKDecf::CQVXABLKDecf() = default;

// A refused feed changes nothing. An accepted one keeps the predictor state.
int32_t CQVXABLKDecf::Feed(const uint8_t* data, int32_t samples, int32_t bytes) {
    if (!data || remaining_ > 0 || bufPos_ < bufLen_) return -1;
    data_ = data;
    end_ = data + (bytes > 0 ? bytes : 0);
    remaining_ = samples > 0 ? samples : 0;
    return 0;
}

// Decodes the next block of the feed into out (28 samples). A block that does not fit in the fed bytes
// is silence, and the reading stops there.
void CQVXABLKDecf::DecodeBlock(float* out) {
    const ptrdiff_t left = end_ - data_;
    // As an ordinary header the marker would name filter 14, outside the table, so it cannot clash
    // with a valid one.
    if (left >= 1 && data_[0] == kXaRawMarker) {
        if (left < kXaRawBlockBytes) {
            std::memset(out, 0, sizeof(float) * kXaBlockSamples);
            data_ = end_;
            return;
        }
        // A raw block is the marker, two predictor values and 28 big-endian samples: 1 + 4 + 56 =
        // 61 bytes.
        state_.prev1 = LoadBig<int16_t>(data_ + 1);
        state_.prev2 = LoadBig<int16_t>(data_ + 3);
        for (int i = 0; i < kXaBlockSamples; ++i) out[i] = LoadBig<int16_t>(data_ + 5 + 2 * i);
        data_ += kXaRawBlockBytes;
        return;
    }
    if (left < kXaBlockBytes) {
        std::memset(out, 0, sizeof(float) * kXaBlockSamples);
        data_ = end_;
        return;
    }
    const uint8_t header = data_[0];
    const int filter = (header >> 4) <= 3 ? header >> 4 : 0;  // an index past the table uses filter 0
    const float* table = xatablef[header & 0x0F];
    const float f0 = xafilterf[filter][0], f1 = xafilterf[filter][1];
    float p1 = state_.prev1, p2 = state_.prev2;
    for (int i = 0; i < kXaBlockSamples; ++i) {
        const uint8_t b = data_[1 + i / 2];
        const int nibble = (i & 1) ? (b & 0x0F) : (b >> 4);
        // Header 0x14 means filter 1, shift 4: nibble 2 after a sample of 1000 gives 512 + 937.5 =
        // 1449.5. The result is not clamped to 16 bits.
        const float s = table[nibble] + f0 * p1 + f1 * p2;
        out[i] = s;
        p2 = p1;
        p1 = s;
    }
    state_.prev1 = p1;
    state_.prev2 = p2;
    data_ += kXaBlockBytes;
}

int32_t CQVXABLKDecf::Decode(float** out, int32_t count) {
    int32_t done = 0;
    while (done < count && bufPos_ < bufLen_) (*out)[done++] = buf_[bufPos_++];
    // Whole blocks go straight to the caller, which needs room for 28 samples and 28 left in the
    // feed.
    while (count - done >= kXaBlockSamples && remaining_ >= kXaBlockSamples) {
        DecodeBlock(*out + done);
        done += kXaBlockSamples;
        remaining_ -= kXaBlockSamples;
    }
    // The buffer is empty here, or the request would already be met. With 60 samples fed and 40
    // asked for, 28 go out directly, 12 come from the buffer and 16 wait there.
    if (done < count && remaining_ > 0) {
        DecodeBlock(buf_);
        // Hides the padding of a last block only partly covered by the feed.
        bufLen_ = remaining_ < kXaBlockSamples ? remaining_ : kXaBlockSamples;
        remaining_ -= bufLen_;
        bufPos_ = 0;
        while (done < count && bufPos_ < bufLen_) (*out)[done++] = buf_[bufPos_++];
    }
    *out += done;
    return done;
}

}  // namespace Snd
