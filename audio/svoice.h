// Voices: allocation with stealing, handles and key groups, release, pitch, volume and 3-D position.
//
// A handle is (serial << 8) | master index; the serial steps by 256 per allocation. Every call here
// expects the caller to hold the library's critical section.
#pragma once

#include <cstdint>

#include "audio/sserver.h"

struct SNDFILTERDEF;

int32_t SNDVOICEI_alloc(int32_t channels, int32_t priority, int32_t* handle, int32_t first, int32_t end);
void SNDVOICEI_free(int32_t voice);
int32_t SNDVOICEI_get(int32_t handle);

int32_t SNDover(int32_t handle);
int32_t SNDstop(int32_t handle);
int32_t SNDrelease(int32_t handle);
int32_t SNDvol(int32_t handle, int32_t volume);
int32_t SNDpitchmult(int32_t handle, int32_t multiplier);
int32_t SND3dpos(int32_t handle, int32_t azimuth, int32_t elevation);
int32_t SNDCTRL_getprogvol(int32_t handle);
int32_t SNDCTRL_timemult(int32_t handle, int32_t multiplier);
int32_t SNDCTRL_filteradd(int32_t handle, const SNDFILTERDEF* filter);

// The voices of a group: start with *cursor = 0; returns the next voice index, or -1 when done.
int32_t iSNDpatchkey(int32_t voice, int32_t* cursor);
void iSNDcalcpitch(int32_t voice);
uint16_t iSNDdetunetolinear(int32_t cents);
void iSNDcalcvol(int32_t voice);
// Moves a voice's envelope to a stage (its countdown and per-tick increment).
void SNDI_envelopestage(CHANPUB& voice, int stage);

// Pans and azimuths (satospkr.cpp).
extern const uint16_t sndpantoazimuthtab[128];
extern const uint8_t sndcents[256];
uint16_t SNDI_pantoazimuth(int32_t pan);
// The default azimuth (1/65536 turn) of channel `channel` of a `channels`-channel sample for the current
// fold-down target.
uint16_t SNDI_defaultazimuth(int32_t channel, int32_t channels);
void SNDI_precalcaztospkrvol();
void SNDI_freespkrtable();
void SNDI_equalpower(float f, float* a, float* b);
void SNDI_aztospkrvol(uint16_t azimuth, float* gains);
namespace Snd::Util {
void SetDefaultAzimuths(int32_t voice);
}
