// The main-processor mixer as the output layer reaches it: seven function pointers that
// SNDSYS_linkmaincpumixer installs, the gain setters, and the packet players' callback flush.
#pragma once

#include <cstdint>

struct SNDFILTERDEF;

struct SNDMIXCREATE {
    uint32_t rate;
    void (*endOfVoice)(int32_t mixerVoice);
    uint8_t voices;
    uint8_t channels;
    uint8_t extra;
};

extern void (*MIXinitfn)(const SNDMIXCREATE* params);
extern void (*MIXrestorefn)();
extern void (*MIXaudioslicefn)(int32_t** out, int32_t frames);
extern void (*MIXplayinitfn)(int32_t voice, int32_t format, int32_t sourceKind, const void* data,
                             const void* codingTables, const void* stretchTable, int32_t channels,
                             int32_t frames, int32_t loopStart, int32_t loopLength, int32_t flags,
                             int32_t channel);
extern void (*MIXplayfn)(int32_t voice);
extern void (*MIXstopfn)(int32_t voice);
extern void (*MIXsetpitchfn)(int32_t voice, uint32_t step);

void SNDSYS_linkmaincpumixer();

void MIX_create(const SNDMIXCREATE* params);
void MIX_destroy();
void MIX_audioslice(int32_t** out, int32_t frames);
void MIX_playinit(int32_t voice, int32_t format, int32_t sourceKind, const void* data,
                  const void* codingTables, const void* stretchTable, int32_t channels, int32_t frames,
                  int32_t loopStart, int32_t loopLength, int32_t flags, int32_t channel);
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

void SNDPKTPLAYI_flushcallbackdata();

// INTERIM: the mixer and the packet players are not built: the functions above render silence and
// record their calls here.
struct SndMixInterimLog {
    int lastChannels = 0;  // output channels of the last create
    int creates = 0, destroys = 0, slices = 0, playinits = 0, plays = 0, stops = 0, pitches = 0, flushes = 0;
    int dryGains = 0, wetGains = 0, filters = 0;
    uint32_t lastStep = 0;
    float lastDry[6] = {};  // the last dry gain set on each output channel
};
extern SndMixInterimLog gSndMixInterimLog;
