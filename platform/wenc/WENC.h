// The controller-speaker encoder: 16-bit PCM to a 4-bit ADPCM of our own (an adaptive step with the
// step table of the common 4-bit ADPCM), two samples a byte, the first in the high nibble. The state
// lives in the caller's 32-byte record, so a stream continues across packets.
#pragma once

#include <cstdint>

struct WENCInfo {
    uint8_t data[32];
};

enum : uint32_t { WENC_FLAG_FIRST = 0, WENC_FLAG_CONT = 1 };

// Encodes `samples` samples into (samples + 1) / 2 bytes at out; flag WENC_FLAG_FIRST starts the state
// afresh. Returns the samples encoded.
int32_t WENCGetEncodeData(WENCInfo* info, uint32_t flag, const int16_t* pcm, int32_t samples, uint8_t* out);

// The matching decoder (for tests and tools): `samples` samples from (samples + 1) / 2 bytes, with its
// own state record (cleared for a new stream).
void WENCHostDecode(WENCInfo* info, const uint8_t* bytes, int32_t samples, int16_t* out);
