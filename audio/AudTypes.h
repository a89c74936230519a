// The interactive audio driver's records: the loaded images of the 'ahdr', 'ains' and 'astm' chunks
// (big-endian, used in place) and the driver's own pools (emitters, instances, performances, voices).
//
// An emitter is a positioned sound source made from an emitter template of up to eight tracks. Each
// track plays through a performance: a sample track runs timed (or game-stepped) commands that start
// and stop sample voices; a stream track plays one stream of a playlist through a wrapper stream slot.
#pragma once

#include <cstdint>

#include "platform/base/Endian.h"
#include "platform/base/Ptr32.h"

struct TStreamData;

// ---- Loaded images ---------------------------------------------------------------------------------------

// One sequencer command: delay in sixtieths of a second, opcode, operands.
struct TTrackCmd_S {
    be16 delay;
    uint8_t op;
    uint8_t a;
    be32 b;
};
static_assert(sizeof(TTrackCmd_S) == 8);

enum : uint16_t {
    kTrkStepped = 0x1,       // the game fires commands one at a time
    kTrkLooping = 0x2,       // End jumps back
    kTrkRetriggered = 0x4,   // a new start restarts it
    kTrkStream = 0x8,        // plays a playlist through a stream slot
    kTrkOnRequest = 0x10,    // started only on request
    kTrkExclusive = 0x20,    // exclusive voices
    kTrkReportEnd = 0x40,    // the end of the performance goes to the emitter's callback
    kTrkReportLoop = 0x80,   // every loop goes to the emitter's callback
    kTrkResolved = 0x100,    // the instrument word holds the instrument's address
};

// A track of a template. The flags are little-endian in the file and turned into this big-endian field
// at load; the instrument word holds an id until resolved (sample tracks) or a playlist's address
// (stream tracks, 0 while none is set); the command word is made absolute at load.
struct TTrack_S {
    be16 flags;
    uint8_t rowChoice;    // 0 none, 1 random, 2 random not the current row, 3 random not the last, 4+ in turn
    uint8_t slots;        // sample track: voice slots; stream track: the playlist's stream slot
    uint8_t cmdsPerRow;
    uint8_t unused5;
    be16 rowCount;        // at most 1: the row is always 0
    uint8_t number;       // the track's own number in its template
    uint8_t rowsPerGroup;
    uint8_t groups;
    uint8_t lastRow;      // run time
    uint8_t forcedGroup;  // 255 none; the game writes it
    uint8_t subMix;       // 0 to 31
    uint8_t unused14[6];
    bef32 distScale;
    be32 instrument;
    be_ptr32<TTrackCmd_S> commands;
};
static_assert(sizeof(TTrack_S) == 32);

enum : uint8_t { kTmpl3D = 0x1, kTmplNoDoppler = 0x2, kTmplExclusive = 0x4 };

// The fixed part of an emitter template; its tracks follow.
struct TEmitterTmpl_S {
    be32 id;
    uint8_t trackCount;
    uint8_t unused5[2];
    uint8_t flags;
    bef32 maxDistance;
    bes16 kind;
    uint8_t unused14[2];

    TTrack_S* Tracks() { return reinterpret_cast<TTrack_S*>(reinterpret_cast<uint8_t*>(this) + 16); }
    TTrack_S& Track(int t) { return Tracks()[t]; }
};
static_assert(sizeof(TEmitterTmpl_S) == 16);

// The 'ahdr' header: the template offset table follows at byte 20.
struct TAudSesHdr_S {
    be32 unused0;
    be32 templateCount;
    be_ptr32<TStreamData> stream;
    be32 commandOffset;
    be_ptr32<uint8_t> idTable;  // entries of 8 bytes: id, template index, 3 pad bytes
    be_ptr32<TEmitterTmpl_S>* Templates() {
        return reinterpret_cast<be_ptr32<TEmitterTmpl_S>*>(reinterpret_cast<uint8_t*>(this) + 20);
    }
};
static_assert(sizeof(TAudSesHdr_S) == 20);

// An instrument of an 'ains' header.
struct TInstrument_S {
    be32 id;
    bes16 firstPatch;
    be16 unused6;
    uint8_t managedSlot;  // run time
    uint8_t unused9[3];
};
static_assert(sizeof(TInstrument_S) == 12);

enum : uint32_t { kBankManaged = 0x1, kBankHeaderCopied = 0x2, kBankGlobal = 0x4 };

// A bank record: the 'ains' header (instruments follow at byte 28) or one of the wrapper's two banks.
struct TSNDBank {
    be32 flags;
    bes32 slot;  // the library's bank slot, -1 none
    be_ptr32<uint8_t> bank;
    be_ptr32<TStreamData> stream;
    be32 unused16;
    uint8_t instrumentCount;
    uint8_t managedSlot;
    uint8_t unused22;
    uint8_t loopCount;
    be_ptr32<be16> loopList;
    TInstrument_S* Instruments() {
        return reinterpret_cast<TInstrument_S*>(reinterpret_cast<uint8_t*>(this) + 28);
    }
};
static_assert(sizeof(TSNDBank) == 28);

// A stream of a playlist: its offset in the stream file.
struct TStreamEntry_S {
    be32 offset;
    be32 unused4;
};
static_assert(sizeof(TStreamEntry_S) == 8);

// A playlist of the stream-file header (a stream track's instrument).
struct TInstr_S {
    uint8_t unused0[6];
    be16 streamCount;
    uint8_t unused8[6];
    uint8_t slot;    // the stream slot the track records
    uint8_t number;  // the playlist number
    TStreamEntry_S* Streams() {
        return reinterpret_cast<TStreamEntry_S*>(reinterpret_cast<uint8_t*>(this) + 16);
    }
};
static_assert(sizeof(TInstr_S) == 16);

// The 'astm' stream-file header; playlist offsets (made absolute in the kept copy) follow at byte 16.
struct TStmFileHdr_S {
    uint8_t unused0[8];
    be32 playlistCount;
    be32 endOffset;
    be_ptr32<TInstr_S>* Playlists() {
        return reinterpret_cast<be_ptr32<TInstr_S>*>(reinterpret_cast<uint8_t*>(this) + 16);
    }
};
static_assert(sizeof(TStmFileHdr_S) == 16);

// ---- Driver pools ----------------------------------------------------------------------------------------

struct TPerf_S;
struct TVoice_S;
struct TEmitInst;

enum eAudPosType : int32_t { kAudPosFixed = 0, kAudPosTracked = 1 };
enum eAudPosMode : int32_t { kAudPosWorld = 0, kAudPosListener = 1 };
enum eAudTrkCBReason : int32_t { kTrkCBEnd = 0, kTrkCBLoop = 1 };
using TAudTrkCallback = void (*)(uint8_t emitter, uint8_t track, eAudTrkCBReason reason);

constexpr uint8_t kAudNoEmitter = 255;
constexpr int kAudEmitters = 256;
constexpr int kAudPerfs = 32;
constexpr int kAudVoices = 48;

struct TAudEmitter_S {
    ptr32<TEmitInst> instance;
    ptr32<TAudEmitter_S> prev, next;
    ptr32<TAudEmitter_S> nextOfKind;
    float position[3];
    float scale;
    uint8_t index;
    int8_t kind;
    uint8_t tracksOn;
    uint8_t spare;  // the view its last listener-relative position was given for
    eAudPosType posType;
    eAudPosMode posMode;
    TAudTrkCallback callback;
    uint8_t active;
};

enum : uint16_t { kInstPosChanged = 0x400, kInstStatusChanged = 0x200 };

struct TEmitInst {
    uint8_t ons, offs;
    uint16_t changes;
    int32_t requests[8];  // bits 24..31 mode, 16..23 playlist, 0..15 item
    float listenerPos[2][3];
    ptr32<TEmitterTmpl_S> tmpl;
    ptr32<TPerf_S> perfs[8];
    uint16_t azimuth;
    float distance[2];
    float lastDistance;
    float pitchFactor;
};

enum : int32_t {
    kPerfFree = 0,
    kPerfAllocated = 1,
    kPerfStopped = 2,
    kPerfFinished = 3,
    kPerfPriming = 4,
    kPerfPrimed = 5,
    kPerfPlaying = 6,
};
enum : uint8_t { kPerfSeen = 0x10, kPerfDetached = 0x20, kPerf3D = 0x40, kPerfJumped = 0x80 };
enum : uint8_t { kStmPrimed = 0x40, kStmHold = 0x80 };

struct TPerfSeq_S {
    float clock;  // seconds
    uint8_t row;
    uint8_t roundRobin;
    uint8_t position;     // 255 before a stepped track's first step
    uint8_t pendingStep;  // 255 none
    uint8_t group;
    uint8_t flags;
    ptr32<const TTrackCmd_S> pendingKeyOn[8];
};

struct TPerfStm_S {
    ptr32<const TStreamEntry_S> stream;
    uint32_t size;
    uint16_t item;         // 0xFFFF none
    uint16_t pendingItem;  // 0xFFFF none
    uint8_t pendingPlaylist;  // 255 none
    uint8_t flags;
    uint8_t unique;
    uint8_t slot;
};

struct TPerf_S {
    ptr32<TPerf_S> prev, next;
    ptr32<TTrack_S> track;
    ptr32<TVoice_S> voices[8];
    ptr32<TEmitInst> instance;
    float pitchMod;
    uint8_t pitchModSet;
    float pitch;
    float ramp;
    float attn;
    float priority;
    uint8_t index;
    uint8_t trackNo;
    int32_t state;
    uint8_t flags;
    uint8_t liveVoices;
    uint32_t trackWord;  // the track's word at offset 8, copied at allocation
    union {
        TPerfSeq_S seq;
        TPerfStm_S stm;
    };
};

enum : uint16_t {
    kVocHeld = 0x40,
    kVocReleased = 0x80,
    kVocStartPending = 0x100,
    kVocLooping = 0x200,
    kVocStream = 0x1000,
    kVocJustStolen = 0x2000,
    kVocExclusive = 0x4000,
};

// End callback of a voice: reason 0 ended, 1 stolen.
using TVocEndCB = void (*)(TVoice_S* voice, int32_t reason);

struct TVoice_S {
    ptr32<TVoice_S> prev, next;
    uint16_t channel;  // the wrapper's sample-voice record of the same number
    uint16_t flags;
    uint16_t pitch;    // 4096 = 1.0
    int8_t list;       // priority list, -1 free
    uint8_t velocity;
    uint8_t hold;      // frames before an over voice may be freed
    int8_t streamSlot;
    int8_t bankSlot;   // managed-bank slot
    uint8_t looping;
    uint16_t patch;
    uint8_t userSlot;
    uint8_t unused23;
    uint32_t endCallback;  // address of a TVocEndCB, 0 none
    ptr32<TPerf_S> user;
    uint8_t unused32[32];
};
static_assert(sizeof(TVoice_S) == 64);

struct TVocMod_S {
    float pitch;
    int16_t volume;  // 16,256 full
    uint16_t azimuth;
    uint8_t flags;   // 0x80 volume and azimuth valid, 0x40 pitch valid
};

struct TVocAlloc_S {
    int16_t volume;
    int8_t list;
    uint16_t flags;
    TVocEndCB endCallback;
    TPerf_S* user;
    uint8_t slot;
};
