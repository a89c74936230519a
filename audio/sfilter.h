// The mixer's filters: each voice is a chain of them, ordered by priority, ending in an unpacker that
// turns stored data into f32 samples.
#pragma once

#include <cstdint>

struct SFILTER;
using SFILTERPROC = int32_t (*)(SFILTER* f, int32_t frames, float* out, float* scratch, int32_t channel);

struct SFILTER {
    SFILTERPROC process;          // returns the frames produced; negative once the source has ended
    void (*destroy)(SFILTER* f);  // may be null
    SFILTER* next;                // toward the source
    SFILTER* prev;
    uint16_t priority;
    uint8_t channel;
    uint8_t flag;
};

enum : uint16_t {
    kFilterPriLowpass = 40,
    kFilterPriHighpass = 80,
    kFilterPriResampler = 160,
    kFilterPriStretch = 200,
    kFilterPriUnpacker = 240,
};

// Inserts before the first filter of equal or greater priority (ascending; equal ones newest first).
void SFILTER_add(SFILTER** head, SFILTER* f);
void SFILTER_remove(SFILTER** head, SFILTER* f);

// Truncates each sample to an integer, clamped to -32767..32767.
void SFILTER_ft24_32(const float* in, int32_t* out, int32_t n);
int16_t floattoshort(float f);

// FIR8 high-pass: cutoff and rate as value << 8.
struct SNDFIRSTATE {
    float delay[8];  // delay[0] the oldest input
    float c[5];
};
void calcFIRCoeffs(float* c, int32_t kind, float fc);
struct SFILTERHPF {
    SFILTER f;
    SNDFIRSTATE s;
};
void SFILTER_createHPFFIR8(SFILTERHPF* f, int32_t cutoff, int32_t rate);
void SFILTER_modifyHPFFIR8(SFILTERHPF* f, int32_t cutoff, int32_t rate);
int32_t SFILTER_hpfFIR8(SFILTER* f, int32_t frames, float* out, float* scratch, int32_t channel);

// RC low-pass: cutoff << 7, rate << 8, scale (256 = 1.0).
struct SFILTERLPF {
    SFILTER f;
    float a, b, y1;
};
void SFILTER_createLPFRC(SFILTERLPF* f, int32_t cutoff, int32_t rate, int32_t scale);
void SFILTER_modifyLPFRC(SFILTERLPF* f, int32_t cutoff, int32_t rate, int32_t scale);
int32_t SFILTER_lpfRC(SFILTER* f, int32_t frames, float* out, float* scratch, int32_t channel);

// Resampler: a 16.16 step (0x10000 = unchanged), linear interpolation.
struct SFILTERRSF {
    SFILTER f;
    uint32_t step;
    int32_t pos;  // 16.16, relative to hist[3]
    float hist[4];
};
void SFILTER_rsfinit(SFILTERRSF* f);
void SFILTER_rsfsetpitch(SFILTERRSF* f, uint32_t step);
int32_t SFILTER_rsf(SFILTER* f, int32_t frames, float* out, float* scratch, int32_t channel);
void rsflc(const float* in, float* out, int32_t n, int32_t* pos, uint32_t step);

// Unpackers.
struct UNPACKINITPARAMS {
    int32_t voice;
    const void* data;
    const void* tables;
    int32_t frames;
    int32_t loopStart;
    int32_t loopLength;
    int32_t flags;
    int32_t channel;
    int32_t channels;
};
using UNPACKINIT = int32_t (*)(SFILTER* f, const UNPACKINITPARAMS* p);  // 0, or negative when refused

struct SFILTERUNPACK {
    SFILTER f;
    const uint8_t* data;
    int32_t frames;
    int32_t pos;                 // the next frame
    int32_t loopStart, loopEnd;  // loopEnd 0: one-shot
    bool ended;
    void* decoder;                   // the block decoder (XA and MT)
    const uint8_t* loopData;         // the block where the loop starts
    float loopState[12 + 12 + 324];  // the decoder's state at the loop start
    bool loopStateSaved;
    int32_t player;  // packet-fed: the player, the frames used last call, the packet's frames left
    int32_t used;
    int32_t packetLeft;
};

// Packet-fed unpackers: `data` is the packet player's record.
int32_t SFILTER_unpackpfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackxapfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackmtpfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpacklfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackxafinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackxalfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackmtfinit(SFILTER* f, const UNPACKINITPARAMS* p);
int32_t SFILTER_unpackmtlfinit(SFILTER* f, const UNPACKINITPARAMS* p);
void decode16x87(const uint8_t* in, float* out, int32_t n);

// A filter a client adds to a voice: its state size, set-up (user data, channel), process, destroy and
// priority.
struct SNDFILTERDEF {
    uint32_t stateSize;  // bytes, the SFILTER record included
    int32_t (*setup)(SFILTER* f, void* user, int32_t channel);
    SFILTERPROC process;
    void (*destroy)(SFILTER* f);
    uint16_t priority;
    void* user;
};

// Time stretcher over a channel's table: byte 1 is half the segment length N, bytes 2 to 5 the sound's
// frame count (big-endian), then one splice adjustment byte per segment. The ratio is output frames per
// input frame; E is the running error (output frames made minus output frames wanted).
struct SFILTERTS {
    SFILTER f;
    const uint8_t* table;
    uint32_t tableLength;
    uint32_t at;  // the next adjustment byte
    int32_t n;    // segment length N
    float ratio;
    float error;
    bool sourceEnded;
    int32_t inLength, queueStart, queueLength;
    int32_t pulled;  // input frames taken from the source since the start
    float* in;     // up to 2N input frames (after the record)
    float* queue;  // up to 2N output frames
};
// N for a table, or 0 when the table cannot drive a stretcher (shorter than 6 bytes, N of 0).
int32_t SFILTER_timestretchsegment(const uint8_t* table, int32_t length);
uint32_t SFILTER_timestretchsize(int32_t n);  // the record with its buffers
void SFILTER_timestretchinit(SFILTERTS* f, const uint8_t* table, uint32_t length);
void SFILTER_timestretchsetratio(SFILTERTS* f, int32_t multiplier);  // multiplier / 4096
void SFILTER_timestretchrestore(SFILTERTS* f);
int32_t SFILTER_timestretch(SFILTER* f, int32_t frames, float* out, float* scratch, int32_t channel);
// The decision for the next segment: 0 copy, 1 drop D frames of two segments, 2 repeat D frames.
int32_t determineaction(SFILTERTS* f, int32_t* d);
// The input frames (counted from the first frame the stretcher holds) that making `frames` output frames
// needs: the same decisions run ahead on a copy of the state, capped at the sound's frames left. A
// stretcher over a packet-fed source (flag set) waits until the player has that many.
int32_t stretchframesneeded(const SFILTERTS* f, int32_t frames);
