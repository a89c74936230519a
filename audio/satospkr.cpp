// Turning pans and azimuths into speaker gains, and the pitch table.
#include <cstring>

#include "platform/base/Diag.h"

#include "audio/snddrv.h"
#include "audio/svoice.h"

// Pan 0..127 to azimuth: 0 is hard left (0xC000), 64 the front (0), 127 hard right (0x3FFF). The
// azimuth follows the sine of the pan's distance from the centre, so that equal pan steps give
// equal-power steps between the two stereo speakers.
const uint16_t sndpantoazimuthtab[128] = {
    0xC000, 0xC005, 0xC014, 0xC02C, 0xC04F, 0xC07B, 0xC0B1, 0xC0F1, 0xC13B, 0xC18E,
    0xC1EB, 0xC251, 0xC2C1, 0xC33B, 0xC3BE, 0xC44A, 0xC4DF, 0xC57E, 0xC625, 0xC6D5,
    0xC78F, 0xC850, 0xC91B, 0xC9EE, 0xCAC9, 0xCBAD, 0xCC98, 0xCD8C, 0xCE87, 0xCF8A,
    0xD094, 0xD1A6, 0xD2BF, 0xD3DF, 0xD505, 0xD632, 0xD766, 0xD8A0, 0xD9E0, 0xDB26,
    0xDC72, 0xDDC3, 0xDF19, 0xE074, 0xE1D5, 0xE33A, 0xE4A3, 0xE611, 0xE782, 0xE8F7,
    0xEA70, 0xEBED, 0xED6C, 0xEEEE, 0xF073, 0xF1FA, 0xF384, 0xF50F, 0xF69C, 0xF82A,
    0xF9BA, 0xFB4B, 0xFCDC, 0xFE6E, 0x0000, 0x0198, 0x0331, 0x04C8, 0x065F, 0x07F5,
    0x098A, 0x0B1D, 0x0CAE, 0x0E3E, 0x0FCB, 0x1155, 0x12DD, 0x1462, 0x15E3, 0x1761,
    0x18DC, 0x1A52, 0x1BC4, 0x1D32, 0x1E9B, 0x1FFF, 0x215F, 0x22B9, 0x240D, 0x255B,
    0x26A4, 0x27E7, 0x2923, 0x2A58, 0x2B87, 0x2CAF, 0x2DD0, 0x2EEA, 0x2FFC, 0x3106,
    0x3209, 0x3303, 0x33F6, 0x34E0, 0x35C2, 0x369B, 0x376C, 0x3834, 0x38F3, 0x39A9,
    0x3A55, 0x3AF9, 0x3B93, 0x3C23, 0x3CAA, 0x3D27, 0x3D9B, 0x3E04, 0x3E64, 0x3EBA,
    0x3F06, 0x3F48, 0x3F80, 0x3FAE, 0x3FD1, 0x3FEB, 0x3FFA, 0x3FFF,
};

// Entry k = round((2^(k/256) - 1) × 256): how far 2^(k/256) lies above 1.0, in 1/256.
const uint8_t sndcents[256] = {
    0, 1, 1, 2, 3, 3, 4, 5, 6, 6, 7, 8, 8, 9, 10, 11,
    11, 12, 13, 14, 14, 15, 16, 16, 17, 18, 19, 19, 20, 21, 22, 22,
    23, 24, 25, 25, 26, 27, 28, 29, 29, 30, 31, 32, 32, 33, 34, 35,
    36, 36, 37, 38, 39, 40, 40, 41, 42, 43, 44, 44, 45, 46, 47, 48,
    48, 49, 50, 51, 52, 53, 53, 54, 55, 56, 57, 58, 58, 59, 60, 61,
    62, 63, 64, 65, 65, 66, 67, 68, 69, 70, 71, 72, 72, 73, 74, 75,
    76, 77, 78, 79, 80, 81, 81, 82, 83, 84, 85, 86, 87, 88, 89, 90,
    91, 92, 93, 94, 94, 95, 96, 97, 98, 99, 100, 101, 102, 103, 104, 105,
    106, 107, 108, 109, 110, 111, 112, 113, 114, 115, 116, 117, 118, 119, 120, 121,
    122, 123, 124, 125, 126, 127, 128, 129, 130, 131, 132, 133, 135, 136, 137, 138,
    139, 140, 141, 142, 143, 144, 145, 146, 147, 149, 150, 151, 152, 153, 154, 155,
    156, 157, 159, 160, 161, 162, 163, 164, 165, 166, 168, 169, 170, 171, 172, 173,
    175, 176, 177, 178, 179, 180, 182, 183, 184, 185, 186, 188, 189, 190, 191, 192,
    194, 195, 196, 197, 198, 200, 201, 202, 203, 205, 206, 207, 208, 210, 211, 212,
    214, 215, 216, 217, 219, 220, 221, 222, 224, 225, 226, 228, 229, 230, 232, 233,
    234, 236, 237, 238, 240, 241, 242, 244, 245, 246, 248, 249, 250, 252, 253, 255,
};

namespace {

// One 256-entry gain table per speaker (gain 0..255 by azimuth >> 8), in the library heap.
uint8_t* gSpkrTable[6] = {};
int gSpkrCount = 0;

// The speakers the fold-down target drives: 1, 2, 4 or 5 (the sixth output has no direction).
int SpeakerCount() {
    switch (Snd::gFoldDownTarget) {
        case 0: return 1;
        case 1: return 2;
        case 2: return 4;
        default: return 5;
    }
}

// Default azimuths of a sample's channels, in 1/256 turn, by fold-down target and channel count. Channel
// orders: 2 left, right; 3 left, right, centre; 4 front left, front right, rear left, rear right; 5 and
// 6 front left, front right, centre, rear left, rear right (and the low-frequency channel).
const uint8_t kDefaultAzimuth[4][6][6] = {
    // one output: everything at the front
    {{0}, {0, 0}, {0, 0, 0}, {0, 0, 0, 0}, {0, 0, 0, 0, 0}, {0, 0, 0, 0, 0, 0}},
    // two speakers at 270° and 90°
    {{0}, {192, 64}, {192, 64, 0}, {192, 64, 192, 64}, {192, 64, 0, 192, 64}, {192, 64, 0, 192, 64, 0}},
    // four speakers
    {{0}, {224, 32}, {224, 32, 0}, {224, 32, 160, 96}, {224, 32, 0, 160, 96}, {224, 32, 0, 160, 96, 0}},
    // five speakers and a low-frequency output
    {{0}, {224, 32}, {224, 32, 0}, {224, 32, 160, 96}, {224, 32, 0, 160, 96}, {224, 32, 0, 160, 96, 0}},
};

}  // namespace

uint16_t SNDI_pantoazimuth(int32_t pan) {
    return sndpantoazimuthtab[pan < 0 ? 0 : pan > 127 ? 127 : pan];
}

uint16_t SNDI_defaultazimuth(int32_t channel, int32_t channels) {
    int t = Snd::gFoldDownTarget;
    t = t < 0 ? 0 : t > 3 ? 3 : t;
    if (channels < 1 || channels > 6 || channel < 0 || channel >= channels) return 0;
    return static_cast<uint16_t>(kDefaultAzimuth[t][channels - 1][channel] << 8);
}

void SNDI_equalpower(float f, float* a, float* b) {
    const float halfPi = 1.5707964f;
    *a = SNDI_cos(f * halfPi);
    *b = SNDI_sin(f * halfPi);
}

void SNDI_precalcaztospkrvol() {
    SNDI_freespkrtable();
    const int n = SpeakerCount();
    for (int s = 0; s < n; ++s) {
        gSpkrTable[s] = static_cast<uint8_t*>(SNDMEMI_allocz(256));
        if (!gSpkrTable[s]) {
            Diag_Printf("sound: the heap does not hold the speaker gain tables; sounds play silent");
            SNDI_freespkrtable();
            return;
        }
        std::memset(gSpkrTable[s], 0, 256);
    }
    gSpkrCount = n;
    const float* p = Snd::gSpeakerPositions;
    for (int a = 0; a < 256; ++a) {
        if (n == 1) {
            gSpkrTable[0][a] = 127;
            continue;
        }
        const float deg = static_cast<float>(a * 256) * 360.0f / 65536.0f;
        float g[6] = {};
        int i = -1;
        for (int k = 0; k + 1 < n; ++k)
            if (p[k] <= deg && deg <= p[k + 1]) {
                i = k;
                break;
            }
        if (i >= 0) {
            SNDI_equalpower((deg - p[i]) / (p[i + 1] - p[i]), &g[i], &g[i + 1]);
        } else if (deg < p[0] && n >= 5) {
            SNDI_equalpower(deg / p[1], &g[0], &g[1]);
        } else {
            // Across 0°: from the last speaker to the first.
            const float span = p[0] + 360.0f - p[n - 1];
            const float at = deg >= p[n - 1] ? deg - p[n - 1] : deg + 360.0f - p[n - 1];
            SNDI_equalpower(at / span, &g[n - 1], &g[0]);
        }
        for (int s = 0; s < n; ++s) gSpkrTable[s][a] = static_cast<uint8_t>(SNDI_ftoiround(255.0f * g[s]));
    }
}

void SNDI_freespkrtable() {
    for (uint8_t*& t : gSpkrTable) {
        if (t) SNDMEMI_free(t);
        t = nullptr;
    }
    gSpkrCount = 0;
}

void SNDI_aztospkrvol(uint16_t azimuth, float* gains) {
    for (int s = 0; s < 6; ++s) gains[s] = 0.0f;
    for (int s = 0; s < gSpkrCount; ++s) gains[s] = gSpkrTable[s][azimuth >> 8] / 255.0f;
    if (Snd::gTotalOutputChannels == 6) gains[5] = 0.0f;
}

namespace Snd::Util {
void SetDefaultAzimuths(int32_t voice) {
    CHANPUB& m = sndgs.voices[voice];
    for (int c = 0; c < m.channels && c < 6; ++c) {
        CHANPUB& ch = sndgs.voices[m.chan[c]];
        ch.azimuth = static_cast<uint16_t>(SNDI_defaultazimuth(c, m.channels) + ch.azOffset);
    }
}
}  // namespace Snd::Util
