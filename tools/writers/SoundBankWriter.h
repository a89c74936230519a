// Writing sound banks: the tag language, timbres, "PT" patches and BANKVER5 banks, with 16-bit PCM or
// DSP ADPCM sample data (from an encoder of our own, with decoder blocks and loop contexts).
//
// Layout of a written bank (big-endian): "BK", version 5 (u16), two zero bytes, the patch count (u16) at
// byte 6, the size of the fixed part (20 + 4 × patches) at 8 and the size of the patches at 12 (their sum
// is the bank header), four zero bytes, the patch offsets (each from its own position), the patches,
// then the sample data from the next 32-byte boundary. A patch is "PT", its timbre count, a zero byte,
// the timbres' tags, then the envelope tables its timbres refer to. A sample's channels lie one after
// the other, each padded to whole 8-byte ADPCM frames.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// Tag writers: a tag with a 1- to 4-byte big-endian value, and a tag with raw data (a length of 255 or
// more is written as 255 and a 4-byte length).
void SoundTagValue(std::vector<uint8_t>& out, uint8_t tag, int32_t value, int bytes);
void SoundTagData(std::vector<uint8_t>& out, uint8_t tag, const uint8_t* data, size_t length);

enum SoundSampleFormat : uint8_t { kSoundPcm16 = 7, kSoundAdpcm = 18 };

struct SoundTimbre {
    std::vector<std::vector<int16_t>> channels;  // one PCM array per channel, all of the same length
    uint32_t rate = 32000;
    SoundSampleFormat format = kSoundPcm16;
    int32_t loopStart = -1;  // frames; -1 with loopLength -1: no loop
    int32_t loopLength = -1;
    int velLow = 0, velHigh = 127, keyLow = 0, keyHigh = 127;
    int root = 60, priority = 0, volume = 127, pan = 64, detune = 0;
    uint16_t renderMode = 512;
    // Envelope stages {duration in 100 Hz ticks (negative: hold), level 0..127}; empty: the default.
    std::vector<std::pair<int32_t, int32_t>> envelope;
    int releaseStage = -1;
    std::vector<std::vector<uint8_t>> userData;
    // Further tags written as they stand after the standard ones (tests use them for odd cases).
    std::vector<uint8_t> extraTags;
};

struct SoundPatch {
    std::vector<SoundTimbre> timbres;  // an empty patch leaves its slot empty (offset 0)
};

// The bank, or an empty vector with a reason in `error`.
std::vector<uint8_t> SoundBankWrite(const std::vector<SoundPatch>& patches, std::string* error);

// DSP ADPCM of one channel: 8-byte frames (a header byte, coefficient pair in the high nibble and
// scale exponent in the low one, then 14 nibbles), chosen frame by frame against the decoder.
struct SoundAdpcm {
    std::vector<uint8_t> bytes;
    int16_t coef[16];
    uint16_t predScale = 0;  // the first frame's header
    uint16_t loopPredScale = 0;
    int16_t loopYn1 = 0, loopYn2 = 0;  // the decoded samples just before the loop start
};
SoundAdpcm SoundAdpcmEncode(const std::vector<int16_t>& pcm, int32_t loopStart);
// The decoder the encoder targets: s = clamp16((n × 2^scale × 2048 + c1 × h1 + c2 × h2 + 1024) >> 11).
std::vector<int16_t> SoundAdpcmDecode(const SoundAdpcm& adpcm, size_t samples);
// The coefficient pairs (in 1/2048) every encoded channel uses.
extern const int16_t kSoundAdpcmCoefs[16];

// A bank manifest (the format korvo-tool's `sound bank` reads; see docs/data-formats.md) turned into patches.
// Paths of WAV files are taken relative to `baseDir`.
bool SoundManifestParse(const std::string& text, const std::string& baseDir, std::vector<SoundPatch>* patches,
                        std::string* error);
// A 16-bit PCM WAV file's channels and rate.
bool SoundReadWav(const std::string& path, std::vector<std::vector<int16_t>>* channels, uint32_t* rate,
                  std::string* error);
