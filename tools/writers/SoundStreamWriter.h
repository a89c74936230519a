// Writing sound streams and controller-speaker sample files.
//
// A sound stream is a run of chunks, each a four-character id and a little-endian u32 size (the 8-byte
// chunk header included):
//   "SCHl"  the sample header from byte 8: "PT", two zero bytes and a timbre's tags ended by 255; or
//           "GSTR" and tags 128..173 (tag 20 user data) ended by 254
//   "SCDl"  byte 8 the frame count, then one offset per channel (big-endian u32 each); channel c's data
//           starts at 12 + 4 × channels + offset c. 16-bit PCM samples are big-endian; XA channels are
//           whole 15-byte blocks (61 for a raw one) continuing from the previous chunk's.
//   "SCEl"  the end of the stream (8 bytes)
//
// A ".dsp" file: a 96-byte big-endian header (sample count, nibble count, rate as u32 at 0, 4, 8; loop
// flag and format u16 at 12, 14; loop start, loop end and current address in nibbles, u32 at 16, 20,
// 24; 16 coefficients at 28; gain, predictor/scale and two history words at 60..67; the loop
// predictor/scale and history at 68..73; zeros to 96), then the DSP ADPCM frames.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct SoundStreamHeader {
    bool gstr = true;  // false: a "PT" header (render mode 4)
    int format = 7;    // 7 16-bit PCM, 10 XA ADPCM, 4 and 22 MT speech
    int channels = 1;
    uint32_t rate = 32000;
    int32_t frames = 0;  // the sound's length; written when not 0 (a "PT" header always has it)
    std::vector<std::vector<uint8_t>> stretch;  // per channel, a time-stretch table
    std::vector<std::vector<uint8_t>> userData;
    std::vector<uint8_t> extraTags;  // written as they stand before the end tag
};

std::vector<uint8_t> SoundStreamChunk(const char id[4], const std::vector<uint8_t>& body);
std::vector<uint8_t> SoundStreamHeaderChunk(const SoundStreamHeader& h);
// A data chunk of `frames` frames, each channel's bytes after the offset table in order.
std::vector<uint8_t> SoundStreamDataChunk(uint32_t frames, const std::vector<std::vector<uint8_t>>& channels);
std::vector<uint8_t> SoundStreamEndChunk();
std::vector<uint8_t> SoundStreamPcmBytes(const int16_t* samples, size_t count);

// A whole stream of one header, data chunks of up to `framesPerChunk` frames (a multiple of 28 for XA)
// and the end chunk. Formats 7 and 10 are encoded from PCM; the header's frame count is set.
std::vector<uint8_t> SoundStreamWrite(SoundStreamHeader h, const std::vector<std::vector<int16_t>>& pcm,
                                      uint32_t framesPerChunk);

// A ".dsp" file of a mono sound (a loop from loopStart to the end when loopStart >= 0).
std::vector<uint8_t> SoundDspWrite(const std::vector<int16_t>& pcm, uint32_t rate, int32_t loopStart = -1);

// The 18 club sounds of the sample disc (short thuds and clicks of our own), in the order of their
// file names under "data/ctlAud/".
extern const char* const kSoundClubFiles[18];
std::vector<int16_t> SoundClubSamples(int index);
