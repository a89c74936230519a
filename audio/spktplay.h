// Packet players: a sound whose data arrives in packets (one data pointer per channel and a frame
// count), taken channel by channel by the mixer's packet-fed unpackers. The owner learns from the
// service thread, through queued callbacks, when a packet may be released and how many frames played.
#pragma once

#include <cstdint>

#include "platform/base/Ptr32.h"

using SNDPKTRELEASECB = void (*)(const void* packetData, void* userData);
using SNDPKTFRAMESCB = void (*)(int32_t player, int32_t frames, void* userData);
// The end of a packet's memory, from its channel-0 data (the owner knows where its packets lie).
using SNDPKTENDCB = const uint8_t* (*)(const void* packetData, void* userData);

struct SNDPKTSLOT {
    uint32_t number;  // the submission number
    uint32_t frames;  // frames × 2, bit 0 the continuation flag
    ptr32<const uint8_t> data[6];
};
static_assert(sizeof(SNDPKTSLOT) == 32);

struct SNDPKTPLAYER {
    int32_t voice;  // -1: none
    uint32_t released;
    uint32_t taken;  // packets every channel has taken
    uint32_t chanTaken[6];
    int16_t readPos[6];
    int16_t available[6];
    int16_t slotCount;
    uint8_t high;  // the channel whose consumption counts as played
    uint8_t pad0;
    int16_t writePos;
    int16_t releasePos;
    uint32_t submitted;
    uint32_t framesSubmitted;  // submitted but not yet taken
    uint32_t framesInPlay;     // taken but not yet played
    ptr32<uint8_t> memory;
    uint32_t releaseCb;  // code addresses: the executable lies below 4 GiB
    uint32_t framesCb;
    ptr32<void> userData;
    uint16_t rate;
    uint8_t channels;
    uint8_t format;
    ptr32<const void> tables[6];
    uint32_t pendingFrames;  // frames played not yet reported (the callback queue was full)
    uint32_t endCb;          // SNDPKTENDCB, 0 when the packets' ends are not known
    uint8_t reserved[28];
    SNDPKTSLOT* Slots() { return reinterpret_cast<SNDPKTSLOT*>(this + 1); }
};
static_assert(sizeof(SNDPKTPLAYER) == 160);

struct SNDPACKET {
    uint32_t frames;
    bool continued;
    const void* data[6];
};

constexpr int kPktPlayers = 8;
constexpr int kPktQueue = 112;

struct SNDPKTCALLBACK {
    int16_t kind;  // 1 release a packet, 0 frames played
    int16_t player;
    int32_t value;  // the packet's channel-0 data address, or a frame count
};
struct SNDPPS {
    int32_t count;
    SNDPKTCALLBACK entries[kPktQueue];
};
extern SNDPPS sndpps;
extern SNDPKTPLAYER* sndpktplayers[kPktPlayers];

inline int32_t SNDPKTPLAY_overhead(int32_t slots) {
    return 160 + 32 * slots;
}
int32_t SNDPKTPLAY_create(SNDPKTRELEASECB release, SNDPKTFRAMESCB frames, void* userData, void* memory,
                          int32_t size);
// Sets the voice, rate, channel count, format and high channel and clears the counters: what starting
// a player does before its voices are made (the voices themselves are started by the caller).
int32_t SNDPKTPLAYI_prepare(int32_t player, int32_t voice, int32_t rate, int32_t channels, int32_t format,
                            int32_t highChannel);
struct SNDSAMPLEFORMAT;
struct SNDSAMPLEATTR;
struct SNDPLAYOPTS;
// Starts the player's voices (priority 101, on the first device of the attributes' render mode that
// can play packets): the voice handle, or the last error (-9 no voice on any device).
int32_t SNDPKTPLAY_start(int32_t player, const SNDSAMPLEFORMAT* format, const SNDSAMPLEATTR* attr,
                         SNDPLAYOPTS* opts);
void SNDPKTPLAYI_setendcallback(int32_t player, SNDPKTENDCB end);
int32_t SNDPKTPLAY_submit(int32_t player, const SNDPACKET* packet);
int32_t SNDPKTPLAY_submitspace(int32_t player);
int32_t SNDPKTPLAY_framesoutstanding(int32_t player);
// Stops the voice, runs the queued callbacks, releases every packet not yet released (so the owner gets
// all of its memory back) and forgets the voice.
int32_t SNDPKTPLAY_stop(int32_t player);
int32_t SNDPKTPLAY_destroy(int32_t player);
// The next packet of a channel: its data, frames and continuation flag; *bytes (when asked) the bytes
// the channel's data may be read from (up to the next channel's data or the packet's end), -1 unknown.
const uint8_t* SNDPKTPLAYI_get(int32_t player, int32_t channel, int32_t* frames, int32_t* continued,
                               int32_t* bytes = nullptr);
// Frames of the channel's packets not yet taken.
int32_t SNDPKTPLAYI_framesavailable(int32_t player, int32_t channel);
void SNDPKTPLAYI_freeframes(int32_t player, int32_t channel, int32_t frames);
int32_t SNDPKTPLAYI_voicetopackethandle(int32_t voice);
