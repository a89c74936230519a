// The main-processor mixer as the output layer reaches it: seven function pointers that
// SNDSYS_linkmaincpumixer installs, the gain setters, and the packet players' callback flush.
#pragma once

#include <cstdint>

// Declares the mixer's calls, the pointers that lead to them and the state they share.
// SNDSYS_linkmaincpumixer has to run before a call through the pointers, which start out null. The
// usual order is create, then playinit, setters and play for each voice, then one audioslice after
// another, and destroy at the end. The constants fix the array sizes in the structs, so voices,
// channels and slices must stay within them.
struct SNDFILTERDEF;

struct SNDMIXCREATE {
    uint32_t rate;
    // Called from within MIX_audioslice when a voice runs out, not when MIX_stop is called
    // directly. May be null.
    void (*endOfVoice)(int32_t mixerVoice);
    uint8_t voices;
    // Values above kMixMaxChannels are cut to it.
    uint8_t channels;
    uint8_t extra;
};

extern void (*MIXinitfn)(const SNDMIXCREATE* params);
extern void (*MIXrestorefn)();
extern void (*MIXaudioslicefn)(int32_t** out, int32_t frames);
// A function pointer carries no default argument, so calls through it must pass stretchLength,
// which direct calls to MIX_playinit may leave out.
extern void (*MIXplayinitfn)(int32_t voice, int32_t format, int32_t sourceKind, const void* data,
                             const void* codingTables, const void* stretchTable, int32_t channels,
                             int32_t frames, int32_t loopStart, int32_t loopLength, int32_t flags,
                             int32_t channel, int32_t stretchLength);
extern void (*MIXplayfn)(int32_t voice);
extern void (*MIXstopfn)(int32_t voice);
extern void (*MIXsetpitchfn)(int32_t voice, uint32_t step);

void SNDSYS_linkmaincpumixer();

void MIX_create(const SNDMIXCREATE* params);
void MIX_destroy();
void MIX_audioslice(int32_t** out, int32_t frames);
void MIX_playinit(int32_t voice, int32_t format, int32_t sourceKind, const void* data,
                  const void* codingTables, const void* stretchTable, int32_t channels, int32_t frames,
                  int32_t loopStart, int32_t loopLength, int32_t flags, int32_t channel,
                  int32_t stretchLength = 0);
// stretchLength: the time-stretch table's length in bytes (the table's own header does not bound it).
void MIX_play(int32_t voice);
void MIX_stop(int32_t voice);
void MIX_setpitch(int32_t voice, uint32_t step);
void MIX_settimemult(int32_t voice, int32_t multiplier);
void MIX_setlowpass(int32_t voice, float fraction);
void MIX_sethighpass(int32_t voice, int32_t cutoff);
int32_t MIX_filteradd(int32_t voice, int32_t channel, const SNDFILTERDEF* filter);
float* MIX_getwetbuffer(int32_t bus);
void SNDMIX_setdrygain(int32_t voice, int32_t channel, float gain);
void SNDMIX_setwetgain(int32_t voice, int32_t bus, float gain);

// The packet players' queued callbacks, run after each slice.
void SNDPKTPLAYI_flushcallbackdata();

// ---- The mixer's state
struct SFILTER;
constexpr int kMixMaxChannels = 6;
constexpr int kMixSlice = 96;
constexpr int kMixRamp = 16;

struct SNDMIXVOICE {
    uint8_t state;  // 0 free, 1 prepared, 2 playing
    uint8_t gainsChanged;
    float dry[kMixMaxChannels];
    float dryTarget[kMixMaxChannels];
    // This and wetTarget point into the mixer's voiceBlock, one float per bus, and are not freed
    // on their own.
    float* wet;
    float* wetTarget;
    float last;  // the last sample value, for the declick
    SFILTER* chain;
    int32_t frames;
    // This and the four pointers below lead to filters that are also in chain, which owns them;
    // null means the voice has no such filter.
    SFILTER* unpacker;
    SFILTER* stretch;
    SFILTER* rsf;
    SFILTER* lpf;
    SFILTER* hpf;
};

struct SNDMIXUNPACKER {
    int32_t (*init)(SFILTER* f, const struct UNPACKINITPARAMS* p);
    uint32_t size;
};

struct SNDMIX {
    uint32_t rate;
    void (*endOfVoice)(int32_t voice);
    uint8_t voiceCount;
    uint8_t channels;
    uint8_t extra;
    int32_t frameLimit;
    void (*mixc)(int32_t n, const float* in, float* out, float g);
    void (*decode16)(const uint8_t* in, float* out, int32_t n);
    SNDMIXUNPACKER unpack[6][3];  // rows by format, columns one-shot, looped, packet-fed
    // The addresses as the heap gave them, needed for freeing; scratch holds the same buffers
    // rounded up to 64 bytes.
    void* scratchAlloc[2];
    float* scratch[2];
    void* accumAlloc[kMixMaxChannels];
    float* accum[kMixMaxChannels];
    // Output left over from stopped voices, waiting to be faded out at the start of the next
    // slice.
    float declick[kMixMaxChannels];
    void (*outFilter[kMixMaxChannels])(float* buffer, int32_t n);
    void (*convert[kMixMaxChannels])(const float* in, int32_t* out, int32_t n);
    SNDMIXVOICE* voices;
    uint8_t* voiceBlock;
    void (*sliceHook)(int32_t frames);
};
extern SNDMIX sndmix;

struct SNDFXGLOBALS {
    // A null entry is a bus without a buffer, and voices are not mixed into it.
    float* wet[8];
    uint8_t state[8];  // 1 = active
    float declick[8];
};
extern SNDFXGLOBALS sndfx;
extern bool fxGlobalsCreated;
void MIX_createFxglobals();
void MIX_destroyFxglobals();
void MIX_reset();
void mixc(int32_t n, const float* in, float* out, float g);
