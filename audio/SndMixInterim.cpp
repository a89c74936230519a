// INTERIM: see audio/smix.h. The mixer renders silence and the packet flush has nothing to run.
#include <cstring>

#include "audio/smix.h"

SndMixInterimLog gSndMixInterimLog;

void (*MIXinitfn)(const SNDMIXCREATE*) = nullptr;
void (*MIXrestorefn)() = nullptr;
void (*MIXaudioslicefn)(int32_t**, int32_t) = nullptr;
void (*MIXplayinitfn)(int32_t, int32_t, int32_t, const void*, const void*, const void*, int32_t, int32_t,
                      int32_t, int32_t, int32_t, int32_t) = nullptr;
void (*MIXplayfn)(int32_t) = nullptr;
void (*MIXstopfn)(int32_t) = nullptr;
void (*MIXsetpitchfn)(int32_t, uint32_t) = nullptr;

namespace {
int gOutputChannels = 0;
}

void SNDSYS_linkmaincpumixer() {
    MIXinitfn = &MIX_create;
    MIXrestorefn = &MIX_destroy;
    MIXaudioslicefn = &MIX_audioslice;
    MIXplayinitfn = &MIX_playinit;
    MIXplayfn = &MIX_play;
    MIXstopfn = &MIX_stop;
    MIXsetpitchfn = &MIX_setpitch;
}

void MIX_create(const SNDMIXCREATE* params) {
    ++gSndMixInterimLog.creates;
    gOutputChannels = params ? params->channels : 0;
    gSndMixInterimLog.lastChannels = gOutputChannels;
}

void MIX_destroy() {
    ++gSndMixInterimLog.destroys;
    gOutputChannels = 0;
}

void MIX_audioslice(int32_t** out, int32_t frames) {
    ++gSndMixInterimLog.slices;
    for (int c = 0; c < gOutputChannels && c < 4; ++c)
        if (out[c]) std::memset(out[c], 0, sizeof(int32_t) * static_cast<size_t>(frames));
}

void MIX_playinit(int32_t, int32_t, int32_t, const void*, const void*, const void*, int32_t, int32_t, int32_t,
                  int32_t, int32_t, int32_t) {
    ++gSndMixInterimLog.playinits;
}

void MIX_play(int32_t) {
    ++gSndMixInterimLog.plays;
}

void MIX_stop(int32_t) {
    ++gSndMixInterimLog.stops;
}

void MIX_setpitch(int32_t, uint32_t step) {
    ++gSndMixInterimLog.pitches;
    gSndMixInterimLog.lastStep = step;
}

void MIX_settimemult(int32_t, int32_t) {}
void MIX_setlowpass(int32_t, float) {}
void MIX_sethighpass(int32_t, int32_t) {}

int32_t MIX_filteradd(int32_t, int32_t, const SNDFILTERDEF*) {
    ++gSndMixInterimLog.filters;
    return 0;
}

float* MIX_getwetbuffer(int32_t) {
    return nullptr;
}

void SNDMIX_setdrygain(int32_t, int32_t channel, float gain) {
    ++gSndMixInterimLog.dryGains;
    if (channel >= 0 && channel < 6) gSndMixInterimLog.lastDry[channel] = gain;
}

void SNDMIX_setwetgain(int32_t, int32_t, float) {
    ++gSndMixInterimLog.wetGains;
}

void SNDPKTPLAYI_flushcallbackdata() {
    ++gSndMixInterimLog.flushes;
}
