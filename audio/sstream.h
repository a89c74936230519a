// Sound streams: a stream channel reads a chunked sound file through a chunk ring (or takes the chunks
// another reader routes to a tap of its ring), turns each "SCHl" header chunk into a sample format and
// attributes, submits each "SCDl" data chunk to a packet player and follows the player's progress to
// tell the game which request plays and how far it is. Requests (files) queue on a channel and play
// back to back; a new format waits for the player to drain and restarts the sound.
//
// Chunks (the chunk ring's little-endian id and size, then):
//   "SCHl"  from byte 8 a sample header: "PT" and two bytes, then a timbre's tags (render mode 4 to play
//           on the mixer); or "GSTR", then tags 128..173, tag 20 user data, ended by tag 254
//   "SCDl"  byte 8 the frame count, then one offset per channel (big-endian u32 each); channel c's data
//           starts at 12 + 4 × channels + offset c (16-bit PCM samples big-endian)
//   others  released unread ("SCEl", the end of a file, among them)
//
// Every call expects the caller to hold the library's critical section unless it says otherwise.
#pragma once

#include <cstdint>

#include "audio/sfilter.h"
#include "audio/sgp.h"
#include "audio/sserver.h"
#include "core/stream.h"

constexpr uint32_t kSndStreamHeaderId = 0x6C484353;  // "SCHl" read little-endian
constexpr uint32_t kSndStreamDataId = 0x6C444353;    // "SCDl"
constexpr uint32_t kSndStreamEndId = 0x6C454353;     // "SCEl": the end tag handed to the ring

// A queued file. The record keeps the size of the console's (40 bytes).
struct SNDSTRMREQUEST {
    SNDLINKNODE node;
    int32_t ringRequest;
    int32_t id;        // serial | stream index
    int32_t dataRate;  // bytes per second
    int32_t played;    // frames
    int32_t total;     // frames, from the header (0: unknown; the end of the file ends the request)
    int32_t left;      // frames submitted and not yet played
    int32_t hold;      // ms; negative: hold until told
    uint8_t kind;      // 0 none yet, 1 "PT", 2 "GSTR"
    uint8_t started;
    uint8_t headerRead;
    uint8_t ended;  // the file's end has been met
};
static_assert(sizeof(SNDSTRMREQUEST) == 40);

namespace Snd {
struct StreamSourceChannelState {
    float azimuth;  // degrees; -1000000 unset
    uint8_t pinned;
    uint8_t channel;
    float volume;
    VariableTimerClient client;
    float fadeTarget;
    float fadeRate;  // 0.0: no fade
    int32_t stream;  // the owning channel's index
};
void StreamVolSetState(int32_t stream, int32_t channel, float volume);
void StreamRemoveFaders(int32_t stream);
}  // namespace Snd

struct SNDSTREAMCHANNEL {
    STREAMHANDLE ring;
    int32_t voice;  // -1 none
    int32_t player;
    int32_t serial;
    uint8_t state;  // 0 idle, 1 playing, 2 format change pending
    uint8_t tap;
    uint8_t pinned;
    uint8_t skipping;    // the current request's header was refused: its data chunks are released
    int32_t orphanEnds;  // end chunks still to come for requests already finished
    SNDSAMPLEFORMAT format, nextFormat;
    SNDSAMPLEATTR attr, nextAttr;
    SNDPLAYOPTS opts;
    float* sends;
    SNDFILTERDEF filter;
    bool filterSet;
    SNDLINKLIST queued;
    SNDLINKLIST free;
    SNDSTRMREQUEST* current;
    SNDSTRMREQUEST* requests;
    int32_t requestCount;
    Snd::StreamSourceChannelState chan[6];
};

struct SNDSTREAMSTATUS {
    int32_t queued;     // requests queued
    int32_t current;    // the current request's id, -1 none
    int32_t remaining;  // ms of sound in the player, or of data buffered
};
struct SNDREQUESTSTATUS {
    int32_t state;  // 0 queued, 1 header read, 2 playing, 3 finished or unknown
    int32_t position;
    int32_t remaining;
    int32_t length;
};

constexpr int kSndMaxStreams = 32;
extern SNDSTREAMCHANNEL* sndss[kSndMaxStreams];

int32_t SNDSTRM_overhead(int32_t requests, int32_t slots);
int32_t SNDSTRM_overheadtap(int32_t requests, int32_t slots);
int32_t SNDSTRM_create(const SNDPLAYOPTS* opts, int32_t requests, int32_t slots, void* memory, int32_t size);
int32_t SNDSTRM_createtap(STREAMHANDLE ring, const SNDPLAYOPTS* opts, int32_t requests, int32_t slots,
                          void* memory, int32_t size);
int32_t SNDSTRM_destroy(int32_t index);
int32_t SNDSTRM_queuefile(int32_t index, int32_t holdMs, const char* name, uint32_t offset);
int32_t SNDSTRM_queuerequestid(int32_t index, int32_t holdMs, int32_t ringRequest);
int32_t SNDSTRM_purge(int32_t index);
int32_t SNDSTRM_setvol(int32_t index, int32_t channel, float volume);
int32_t SNDSTRM_autovol(int32_t index, int32_t timeMs, int32_t volume);
int32_t SNDSTRM_pitchmult(int32_t index, int32_t multiplier);
int32_t SNDSTRM_timemult(int32_t index, int32_t multiplier);
int32_t SNDSTRM_getprogvol(int32_t index);
int32_t SNDSTRM_setgreedylevel(int32_t index, uint32_t bytes);
int32_t SNDSTRM_status(int32_t index, SNDSTREAMSTATUS* out);
int32_t SNDSTRM_requeststatus(int32_t id, SNDREQUESTSTATUS* out);

// Bytes per second of a format (0 for formats without a fixed rate).
int32_t SNDSTRMI_calcdatarate(int32_t format, int32_t rate, int32_t channels);
void SNDSTRMI_service();
int32_t SNDSTRMI_destroyall();
// Reads a header chunk's sample header into a format and attributes. Returns the header kind (1 "PT",
// 2 "GSTR"), or a negative code (with a diagnostic) for a header that cannot play. The frame count goes
// to *frames; the stretch tables point into the chunk.
int32_t SNDI_patchtohdr(const uint8_t* chunk, uint32_t size, SNDSAMPLEFORMAT* format, SNDSAMPLEATTR* attr,
                        int32_t* frames);
