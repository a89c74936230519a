// Banks and patches: the tag language, BANKVER5 banks, timbres turned into playable headers, the bank
// table and patch play with key groups and user-data callbacks.
//
// A bank is big-endian: the patch count (u16) at byte 6, two sizes (u32) at 8 and 12 whose sum is the
// size of the bank header, and from byte 20 one patch offset (i32, from its own position; 0 empty) per
// patch. A patch is "PT", two further bytes, then its timbres. Everything the library reads of a patch
// (patch table, timbres, envelope and curve tables) must lie inside the header: what does not is
// refused with a diagnostic. Sample data offsets count from the start of the bank.
#pragma once

#include <cstdint>

#include "audio/sserver.h"
#include "platform/base/Ptr32.h"

// Tag-language bytes.
enum : uint8_t { kTagFiller = 252, kTagMarker = 253, kTagEndTimbre = 254, kTagEndPatch = 255 };

// A cursor over a timbre's tags; reading never passes `end`.
struct SNDTAGCURSOR {
    const uint8_t* p;
    const uint8_t* end;
};
// One tag read: its number, value (the data sign-extended when 1 to 4 bytes long), data and length.
struct SNDTAG {
    int32_t tag;  // -1: the bytes ran out before a complete tag
    int32_t value;
    const uint8_t* data;
    uint32_t length;
};
// Reads the next tag (fillers skipped); the end bytes 254 and 255 and the marker 253 come back as tags
// with no data. `value` keeps the previous tag's value when this one has no 1- to 4-byte data.
bool SNDI_gettag(SNDTAGCURSOR* cursor, SNDTAG* tag);
// The data of a 1- to 4-byte big-endian field, sign-extended.
int32_t SNDI_getb(const uint8_t* data, uint32_t length);

struct SNDIPATCHHEADER {
    int16_t patchRandomDetune;
    uint8_t layout;
    uint8_t channels;
    int16_t detune;
    int16_t randomDetune;
    uint8_t velLow, velHigh, keyLow, keyHigh;
    uint8_t priority;
    uint8_t rootKey;
    int8_t releaseStage;
    uint8_t stageCount;
    uint8_t bendRange;
    uint8_t pan;
    uint8_t randomPan;
    uint8_t format;
    uint8_t volume;
    uint8_t randomVolume;
    uint8_t carried19;
    uint8_t userDataCount;
    uint16_t renderMode;
    uint8_t initialLevel;
    uint8_t volModSteps;
    uint8_t randomVolStart;
    uint8_t pitchModSteps;
    uint8_t randomPitchStart;
    uint8_t carried37;
    const int8_t* volCurve;
    const int8_t* bendCurve;
    const uint8_t* envelope;
    const int8_t* volMod;
    const int8_t* pitchMod;
    const uint8_t* userData[4];
    uint32_t userLength[4];
    int16_t pitchModDepth;
    uint16_t sampleRate;
    int32_t frameCount;
    int32_t loopStart;
    int32_t loopLength;
    const uint8_t* dataBase;
    int32_t dataOffset[6];
    int32_t secondOffset[6];
    const uint8_t* stretch[6];
    uint16_t stretchLength[6];
    uint16_t azimuth[6];
    const uint8_t* decoder[6];      // 40 bytes: 16 coefficients, gain, predictor/scale, history
    const uint8_t* loopContext[6];  // 6 bytes: loop predictor/scale and history
    uint8_t* physAddr;  // tag 138's four bytes: the sample data's physical address, written at play time
    const uint8_t* tags;
};

// Reads one timbre from the cursor into the header. Returns 0, or a negative code (with a diagnostic)
// for a timbre that cannot be played. *more tells whether another timbre follows (false also when the
// tags ran past the bank header).
int32_t SNDI_parsetimbre(SNDTAGCURSOR* cursor, const uint8_t* bank, const uint8_t* headerEnd,
                         SNDIPATCHHEADER* header, bool* more);
// The next device (from *next on) whose render-mode word fits the header's; its bits, or 0.
uint32_t SNDI_validrendermode(int32_t* next, const SNDIPATCHHEADER* header);

struct SNDBANKSLOT {
    ptr32<uint8_t> bank;  // null: free
    uint8_t busy;
    uint8_t pad[3];
};
static_assert(sizeof(SNDBANKSLOT) == 8);

struct SNDPLAYOPTS {
    uint8_t volume;
    uint8_t pitchBend;
    uint8_t key;
    uint8_t velocity;
    uint8_t chanVol;
    uint8_t fxSend;
    uint16_t azimuth;
    uint16_t elevation;
    uint16_t pitchMult;
    uint16_t timeMult;
    uint16_t thirdMult;
    int16_t lowpass;
    int16_t highpass;
};

struct SNDSAMPLEATTR {
    uint8_t bytes0[2];
    uint8_t volume;
    uint8_t pan;
    uint8_t bytes4[2];
    uint8_t byte6;
    uint16_t renderMode;
    uint16_t azimuth[6];
    uint32_t words[6];
    const void* userData[4];
    uint32_t userLength[4];
};

// A streamed sound's sample format, from its stream header; a change of it restarts the sound.
struct SNDSAMPLEFORMAT {
    uint8_t format;
    uint8_t channels;
    uint16_t pad;
    uint32_t rate;
    const uint8_t* stretch[6];  // time-stretch tables (copies in the library heap)
    uint16_t stretchLength[6];
};

// A user-data report: kind 0 bank added, 1 voice started, 2 bank removed.
struct SNDUSERDATA {
    const uint8_t* pointer;
    uint32_t length;
    int32_t handle;  // -1 outside play
    int32_t kind;
};
using SNDUSERDATACLIENT = void (*)(const SNDUSERDATA* info);
// Registers a user-data client (up to 4); false when the table is full.
bool SNDBANK_adduserdataclient(SNDUSERDATACLIENT client);
void SNDBANK_removeuserdataclient(SNDUSERDATACLIENT client);

int32_t SNDbankadd(int32_t* slot, void* bank);
int32_t SNDbankremove(int32_t slot);
int32_t SNDbankheadersize(int32_t slot);
int32_t SNDbankheadercopy(void* dest, int32_t slot);
int32_t SNDBANK_play(int32_t slot, int32_t patch, SNDPLAYOPTS* opts);
void SNDplaysetdef(SNDPLAYOPTS* opts);
void SND_attrsetdef(SNDSAMPLEATTR* attr);
void SNDI_checkplayopts(SNDPLAYOPTS* opts);
int32_t SNDBANKI_playpatch(int32_t slot, int32_t patch, const SNDPLAYOPTS* opts);
int32_t SNDBANKI_playtimbre(const SNDIPATCHHEADER* header, const SNDPLAYOPTS* opts, int32_t slot,
                            int32_t patch, int32_t patchDetune);
uint8_t SNDBANKI_findfreekey();
void SNDBANKI_userdatacallback(const SNDIPATCHHEADER* header, int32_t handle, int32_t kind);
// The patch's address, or null (with a diagnostic) for an empty or bad slot.
const uint8_t* SNDBANKI_patch(const uint8_t* bank, int32_t patch);

// The bank's header size, or 0 when its fields are unusable.
uint32_t SNDBANKI_headersize(const uint8_t* bank);

// Whether every playable timbre's sample data lies inside a bank block of `size` bytes (offsets count
// from the bank's start). The library itself only knows the header's size, so whoever loaded the block
// checks it before handing it over; a failing timbre gets a diagnostic.
bool SNDBANKI_sampledatafits(const uint8_t* bank, uint32_t size);

extern const uint8_t snddefaultenvelope[8];
