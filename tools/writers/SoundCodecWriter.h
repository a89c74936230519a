// Writing the mixer's compressed formats: XA ADPCM blocks from PCM (an encoder choosing per block the
// filter and shift with the least error, or raw blocks on request), and MT speech streams written from
// their codec fields (there is no MT encoder: a test or tool states each frame's fields).
//
// XA: one channel is a run of 28-sample blocks; a compressed block is 15 bytes (header byte: filter in
// the high nibble, shift in the low one; then 14 bytes of nibbles, high nibble first); a raw block is
// 0xEE, the newest and the older history value and 28 samples, all big-endian i16 (61 bytes).
//
// MT (version 1): [0xEE when frame 0 has a raw block] the 15 header bits (mode, w, s, r) on their own
// bytes, then per frame its bits from a byte boundary, least significant bit first, followed by the
// frame's raw block (offset, count, samples: big-endian i16) and the 0xEE that announces the next
// frame's raw block.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Encodes PCM into XA blocks (the last block padded with zeros). rawBlocks lists the block indices to
// write raw.
std::vector<uint8_t> XaEncode(const std::vector<int16_t>& pcm, const std::vector<int>& rawBlocks = {});
// Decodes as the mixer's decoder does (for checking the encoder), rounding to 16 bits.
std::vector<int16_t> XaDecodeReference(const std::vector<uint8_t>& blocks, size_t samples);

struct MtSubframe {
    int lag = 0;                // 8 bits
    int pitchGain = 0;          // 4 bits: 15 = 1.0
    int gain = 0;               // 6 bits: the gain table index
    int phase = 0, smooth = 0;  // excitation mode 1 only
    std::vector<int> values;    // 108 (mode 0) or 54 (mode 1) excitation values
};
struct MtFrame {
    int coeff[12] = {};  // first four 6-bit table indices, then eight 5-bit ones (table entry 16 + index)
    MtSubframe sub[4];
    bool raw = false;  // a raw block follows the frame
    int rawOffset = 0;
    std::vector<int16_t> rawSamples;
};
struct MtStream {
    int mode = 0;  // 1: every second excitation value coded
    int w = 0;     // width W = 32 - w: the variable code when coeff[0] < W
    int s = 0;     // gain scale 8 × (s + 1)
    int r = 0;     // gain step 1.04 + 0.001 × r
    std::vector<MtFrame> frames;
};
// The stream, or an empty vector with a reason (a value the chosen code cannot carry, a field out of
// range, a frame whose first byte would read as a raw-block announcement).
std::vector<uint8_t> MtWrite(const MtStream& stream, std::string* error);
