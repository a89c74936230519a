// The sound library's block decoders: XA ADPCM (format 10) and the MT speech codec (formats 4 and 22).
// Each turns fed blocks into f32 samples on the 16-bit scale. They allocate through hooks the mixer
// installs (the library heap) and copy through a hook of their own.
#pragma once

#include <cstddef>
#include <cstdint>

namespace Snd {

void BREVSetNew(void* (*fn)(uint32_t size));
void BREVSetDelete(void (*fn)(void* p));

namespace Brev {
class System {
public:
    static void SetMemCpy(void (*fn)(void* dest, const void* src, uint32_t length));
    static void MemCpy(void* dest, const void* src, uint32_t length);
};

// Heap objects of the codec framework take their memory from the hooks; without a hook, none.
class Object {
public:
    static void* operator new(size_t size) noexcept;
    static void operator delete(void* p) noexcept;
};
}  // namespace Brev

// Only the constructor exists: no format of this system uses an MPEG decoder.
class CMpegBase_DecodeMethod : public Brev::Object {
public:
    CMpegBase_DecodeMethod();
};

// ---- XA ADPCM
// ---------------------------------------------------------------------------------------------------

constexpr int kXaBlockSamples = 28;
constexpr int kXaBlockBytes = 15;
constexpr int kXaRawBlockBytes = 61;
constexpr uint8_t kXaRawMarker = 0xEE;

extern float xatablef[16][16];  // [shift][nibble]: the signed nibble << (12 - shift); 0 for shifts 13..15
extern const float xafilterf[4][2];

struct XAFSTATE {
    float prev1;  // the newest sample
    float prev2;
};

class CQVXABLKDecf : public Brev::Object {
public:
    CQVXABLKDecf();
    // Gives `samples` samples of blocks starting at `data`, which holds `bytes` bytes; the decoder never
    // reads past them (samples of a block cut short are silence). -1 for null data or while samples of
    // the previous feed remain.
    int32_t Feed(const uint8_t* data, int32_t samples, int32_t bytes);
    // Writes up to `count` samples to *out and advances it; returns how many.
    int32_t Decode(float** out, int32_t count);
    void GetState(XAFSTATE* s) const { *s = state_; }
    void SetState(const XAFSTATE& s) { state_ = s; }
    const uint8_t* Position() const { return data_; }  // the next block
    int32_t Remaining() const { return remaining_ + (bufLen_ - bufPos_); }

private:
    void DecodeBlock(float* out);

    const uint8_t* data_ = nullptr;
    const uint8_t* end_ = nullptr;
    int32_t remaining_ = 0;  // samples of the feed not yet decoded from blocks
    XAFSTATE state_{};
    float buf_[kXaBlockSamples]{};
    int32_t bufPos_ = kXaBlockSamples;  // next sample of buf_ to serve
    int32_t bufLen_ = kXaBlockSamples;  // samples of buf_ the feed allows
};

// ---- MT speech
// --------------------------------------------------------------------------------------------------

constexpr int kMtFrameSamples = 432;
constexpr int kMtSubframeSamples = 108;
constexpr int kMtHistory = 324;
constexpr int kMtExcitation = kMtHistory + kMtFrameSamples;  // 756

extern const float coeff_table[64];
extern uint8_t index_table[512];  // [state * 256 + next 8 bits, first bit lowest]: the decode_table entry
struct MTCODE {
    uint8_t nextState;
    uint8_t length;
    int8_t value;  // kMtLarge or kMtRun for the escape codes
};
constexpr int8_t kMtLarge = 100;
constexpr int8_t kMtRun = 101;
extern const MTCODE decode_table[29];
extern const uint8_t bitmask[9];

struct MTSTATE {
    float k[12];
    float memory[12];
    float excitation[kMtHistory];
};

class CMTBLKDecf : public Brev::Object {
public:
    CMTBLKDecf();
    void SetCodecVersion(int32_t version) { version_ = version; }
    // As the XA decoder's Feed. The first feed of a stream carries the stream header (after an optional
    // raw-block announcement byte).
    int32_t Feed(const uint8_t* data, int32_t samples, int32_t bytes);
    int32_t Decode(float** out, int32_t count);
    void GetState(MTSTATE* s) const;
    void SetState(const MTSTATE& s);
    // Starts a new stream: the next feed reads a stream header again.
    void Reset();
    // Where the next frame starts and whether a raw block was announced for it (valid between frames).
    const uint8_t* NextFrame() const { return start_; }
    bool RawAnnounced() const { return rawAnnounced_; }
    int32_t Remaining() const { return remaining_; }
    // Continues the stream at a frame start (a loop), keeping the header and the decoder state.
    int32_t FeedFrames(const uint8_t* data, int32_t samples, int32_t bytes, bool rawAnnounced);

    // The stream header's values (for tests and tools).
    int32_t excitationMode() const { return mode_; }
    int32_t width() const { return width_; }
    const float* gains() const { return gain_; }

private:
    uint32_t ReadBits(int n);
    uint32_t PeekByte() const { return reg_ & 0xFF; }
    void StartReader(const uint8_t* p);
    void LoadByte();
    const uint8_t* AlignedPosition() const;
    void initmut();
    void decodemut();
    void ReadVector(float* v, int count, bool variable);
    void AfterFrame();

    int32_t version_ = 1;
    bool needHeader_ = true;
    bool rawAnnounced_ = false;
    const uint8_t* start_ = nullptr;  // where the bit reader started
    const uint8_t* ptr_ = nullptr;    // next byte to load
    const uint8_t* end_ = nullptr;
    uint32_t reg_ = 0;
    int32_t avail_ = 0;
    uint32_t consumed_ = 0;  // bits read since the reader started
    int32_t remaining_ = 0;  // samples of the feed not yet served
    int32_t framePos_ = kMtFrameSamples;

    int32_t mode_ = 0, width_ = 32;
    float gain_[64]{};
    float k_[12]{};
    float memory_[12]{};
    float e_[kMtExcitation]{};
    float frame_[kMtFrameSamples]{};
};

}  // namespace Snd
