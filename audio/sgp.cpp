// Banks and patches.
#include "audio/sgp.h"

#include <cstring>

#include "audio/snddrv.h"
#include "audio/svoice.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"

// One stage held at full level: {0x7FFFFFFF ticks, level 127}, big-endian as in a bank.
const uint8_t snddefaultenvelope[8] = {0x7F, 0xFF, 0xFF, 0xFF, 0x00, 0x00, 0x00, 0x7F};

namespace {

// Null entries are free. The array is searched and changed without a lock here, and a client
// registered twice takes two entries and is called twice per report.
SNDUSERDATACLIENT gUserDataClients[4] = {};
// The last group key handed out by SNDBANKI_findfreekey. Zero is kept to mean "no group", so the
// counter steps over it when it wraps.
uint8_t gKeyCounter = 0;
// One count shared by all the bank messages, so the cap is 32 lines in total and not 32 for each
// kind of fault.
unsigned gBankDiagnostics = 0;

// Bank diagnostics are capped, so a bad bank played every frame cannot flood the log.
#define BANK_DIAG(...)                \
    do {                              \
        if (gBankDiagnostics < 32) {  \
            ++gBankDiagnostics;       \
            Diag_Printf(__VA_ARGS__); \
        }                             \
    } while (0)

// Tells whether `length` bytes from p lie within [begin, end). It compares integers because p may
// come from a bad offset and point anywhere. Testing a <= e first keeps e - a from wrapping, and a
// + length is never formed, so a huge length cannot overflow past the test.
bool Inside(const uint8_t* p, uint64_t length, const uint8_t* begin, const uint8_t* end) {
    const uintptr_t a = reinterpret_cast<uintptr_t>(p), b = reinterpret_cast<uintptr_t>(begin),
                    e = reinterpret_cast<uintptr_t>(end);
    return a >= b && a <= e && length <= e - a;
}

// The bank of a valid, registered slot, or null.
uint8_t* SlotBank(int32_t slot) {
    if (!sndgs.initialised || !sndgs.banks || slot < 0 || slot >= sndgs.applied.bankSlots) return nullptr;
    return sndgs.banks[slot].bank.get();
}

// Calls f for each timbre that parses without error, patch by patch. Empty or misplaced patches
// and refused timbres are skipped. A refused timbre does not end its patch, because the parser has
// already moved the cursor past it; tags that run out do, since `more` is then false.
template <typename F>
void ForEachTimbre(const uint8_t* bank, F&& f) {
    const uint32_t hs = SNDBANKI_headersize(bank);
    const uint8_t* end = bank + hs;
    const int32_t count = LoadBig<uint16_t>(bank + 6);
    for (int32_t i = 0; i < count; ++i) {
        const uint8_t* p = SNDBANKI_patch(bank, i);
        if (!p) continue;
        // The timbres start after "PT" and two further bytes. The limit is the end of the whole
        // header, as a patch does not record its own length.
        SNDTAGCURSOR cur{p + 4, end};
        bool more = true;
        while (more) {
            SNDIPATCHHEADER h;
            if (SNDI_parsetimbre(&cur, bank, end, &h, &more) == 0) f(h);
        }
    }
}

}  // namespace

// ---- Tags
// ----------------------------------------------------------------------------------------------------

int32_t SNDI_getb(const uint8_t* data, uint32_t length) {
    // The length must be 1 to 4, since the shift below has no meaning for 0. Four bytes already
    // fill the result and need no sign extension.
    uint32_t v = 0;
    for (uint32_t i = 0; i < length; ++i) v = (v << 8) | data[i];
    if (length < 4) {
        const uint32_t sign = 1u << (8 * length - 1);
        // Flipping the sign bit and subtracting it extends the sign without a branch. For the
        // bytes FF 38, v is 0xFF38 and sign is 0x8000: 0x7F38 - 0x8000 gives -200.
        v = (v ^ sign) - sign;
    }
    return static_cast<int32_t>(v);
}

// A tag is a number byte, a length byte and the data: 07 01 3C reads as tag 7, length 1, value 60.
// Each read is preceded by a check of the bytes left, so a truncated tag fails instead of being
// half read.
bool SNDI_gettag(SNDTAGCURSOR* c, SNDTAG* t) {
    for (;;) {
        if (c->p >= c->end) break;
        const uint8_t b = *c->p++;
        if (b == kTagFiller) continue;
        t->tag = b;
        t->data = nullptr;
        t->length = 0;
        if (b == kTagMarker || b == kTagEndTimbre || b == kTagEndPatch) return true;
        if (c->p >= c->end) break;
        uint32_t len = *c->p++;
        // A length byte of 255 is an escape: the real length follows as four big-endian bytes.
        if (len == 255) {
            if (c->end - c->p < 4) break;
            len = LoadBig<uint32_t>(c->p);
            c->p += 4;
        }
        // Compared with the bytes left rather than by adding to the pointer, so a length near 4 GB
        // cannot wrap round and pass.
        if (len > static_cast<uint64_t>(c->end - c->p)) break;
        t->data = c->p;
        t->length = len;
        c->p += len;
        if (len >= 1 && len <= 4) t->value = SNDI_getb(t->data, len);
        return true;
    }
    t->tag = -1;
    t->data = nullptr;
    t->length = 0;
    // Moving the cursor to the end makes each later read from it fail as well, so a caller cannot
    // resume in the middle of a broken tag.
    c->p = c->end;
    return false;
}

// ---- Timbres
// -----------------------------------------------------------------------------------------------

int32_t SNDI_parsetimbre(SNDTAGCURSOR* cursor, const uint8_t* bank, const uint8_t* headerEnd,
                         SNDIPATCHHEADER* h, bool* more) {
    // Indexed directly by tag number. A tag is one byte, so 256 entries cover every case. If a tag
    // is repeated, the last one wins, except for tag 20, which is collected into a list.
    int32_t value[256];
    const uint8_t* data[256];
    uint32_t length[256];
    bool seen[256] = {};
    std::memset(value, 0, sizeof value);
    std::memset(data, 0, sizeof data);
    std::memset(length, 0, sizeof length);
    auto def = [&](int t, int32_t v) { value[t] = v; };
    // Defaults for tags the timbre leaves out, such as velocity up to 127, root key 60, one
    // channel, 24000 Hz and loop length -1 for no loop. They do not set `seen`, so a default is
    // never taken for a reference. The frame count, tag 133, has no default and stays 0, which is
    // refused further down.
    def(2, 127), def(4, 127), def(7, 60), def(8, -1), def(9, 1), def(12, 64), def(14, 127), def(28, 127);
    def(37, 1), def(128, 2), def(130, 1), def(132, 24000), def(134, -1), def(135, -1), def(140, 512),
        def(160, 7);

    std::memset(h, 0, sizeof *h);
    h->tags = cursor->p;
    SNDTAG t{};
    bool ok = true;
    *more = false;
    for (;;) {
        // The header holds no more than its tag pointer and user data at this point, so a caller
        // must not use it after this return.
        if (!SNDI_gettag(cursor, &t)) {
            BANK_DIAG(
                "sound bank: a timbre's tags run past the bank header; the rest of the patch is ignored");
            return SNDERR_BADHANDLE;
        }
        if (t.tag == kTagEndTimbre) {
            *more = true;
            break;
        }
        if (t.tag == kTagEndPatch) break;
        if (t.tag == kTagMarker) continue;
        if (t.tag == 20) {
            // User data beyond four entries is ignored.
            if (h->userDataCount < 4) {
                h->userData[h->userDataCount] = t.data;
                h->userLength[h->userDataCount] = t.length;
                ++h->userDataCount;
            }
            continue;
        }
        // For data longer than four bytes the value is left over from an earlier tag. Such tags,
        // like the decoder blocks, are therefore used through `data` and `length`.
        value[t.tag] = t.value;
        data[t.tag] = t.data;
        length[t.tag] = t.length;
        seen[t.tag] = true;
    }

    // A reference tag: its data's address plus the signed offset it holds.
    // Computed on integers: a bad offset may point anywhere, and is refused by the bounds checks below.
    auto ref = [&](int tag) -> const uint8_t* {
        // Null means the tag was absent or carried no data. Any other result is still unchecked
        // and has to pass Inside before it is read.
        if (!seen[tag] || !data[tag]) return nullptr;
        return reinterpret_cast<const uint8_t*>(reinterpret_cast<uintptr_t>(data[tag]) +
                                                static_cast<uintptr_t>(static_cast<intptr_t>(value[tag])));
    };
    // Undoes the sign extension of one-byte fields: a stored 200 is read as -56, and its low byte
    // is 200 again.
    auto u8 = [&](int tag) { return static_cast<uint8_t>(value[tag]); };

    h->patchRandomDetune = static_cast<int16_t>(value[36]);
    h->layout = u8(128);
    h->detune = static_cast<int16_t>(value[16]);
    h->randomDetune = static_cast<int16_t>(value[17]);
    h->velLow = u8(1), h->velHigh = u8(2), h->keyLow = u8(3), h->keyHigh = u8(4);
    // Clamped on the signed value, so a one-byte 200, read as -56, becomes priority 0 and not 101.
    h->priority = static_cast<uint8_t>(value[6] < 0 ? 0 : value[6] > 101 ? 101 : value[6]);
    h->rootKey = u8(7);
    h->releaseStage = static_cast<int8_t>(value[8]);
    h->bendRange = u8(10);
    h->pan = u8(12), h->randomPan = u8(13), h->volume = u8(14), h->randomVolume = u8(15);
    h->carried19 = u8(19);
    h->renderMode = static_cast<uint16_t>(value[140]);
    h->initialLevel = u8(28);
    h->volModSteps = u8(30), h->randomVolStart = u8(31), h->pitchModSteps = u8(33),
    h->randomPitchStart = u8(35);
    h->carried37 = u8(37);
    h->format = u8(160);
    h->pitchModDepth = static_cast<int16_t>(value[34]);
    // The cast restores rates above 32767 held in two bytes: 44100 is read as -21436 and becomes
    // 44100 again.
    h->sampleRate = static_cast<uint16_t>(value[132]);
    h->frameCount = value[133];
    h->loopStart = value[134];
    h->loopLength = value[135];
    h->dataBase = bank;

    const int channels = value[130];
    // The per-channel arrays of the header have six entries. Failures from here on clear `ok` and
    // carry on, so one pass can report several faults of the same timbre.
    if (channels < 1 || channels > 6) {
        BANK_DIAG("sound bank: a timbre has %d channels (1 to 6 can play); the timbre is refused", channels);
        ok = false;
    }
    // A refused timbre still gets a channel count that fits the arrays.
    h->channels = static_cast<uint8_t>(ok ? channels : 1);

    if (seen[25]) {
        h->envelope = ref(25);
        h->stageCount = u8(9);
        // The full value is tested, not the byte in stageCount, where 257 would have become 1. The
        // upper limit of 127 fits the signed byte that holds the count in a voice. Each stage
        // takes 8 bytes, so three stages need 24 bytes inside the header.
        if (value[9] < 1 || value[9] > 127 || !Inside(h->envelope, 8u * h->stageCount, bank, headerEnd)) {
            BANK_DIAG(
                "sound bank: a timbre's envelope (%d stages) lies outside the bank header; the timbre is "
                "refused",
                value[9]);
            ok = false;
        }
    } else {
        // Without an envelope tag the stage count is forced to 1, whatever tag 9 says, because the
        // default table holds a single stage.
        h->envelope = snddefaultenvelope;
        h->stageCount = 1;
    }
    struct Table {
        int tag;
        uint32_t size;
        const int8_t** field;
        const char* what;
    };
    // A modulation table with no steps is absent.
    const Table tables[] = {
        {18, 128, &h->volCurve, "volume curve"},
        {23, 128, &h->bendCurve, "bend curve"},
        {29, h->volModSteps, &h->volMod, "volume modulation"},
        {32, h->pitchModSteps, &h->pitchMod, "pitch modulation"},
    };
    // A field stays null unless its table passes the bounds check, and null is what the play code
    // takes as "no table".
    for (const Table& tb : tables) {
        const uint8_t* p = ref(tb.tag);
        if (!p || tb.size == 0) continue;
        if (!Inside(p, tb.size, bank, headerEnd)) {
            BANK_DIAG("sound bank: a timbre's %s lies outside the bank header; the timbre is refused",
                      tb.what);
            ok = false;
            continue;
        }
        *tb.field = reinterpret_cast<const int8_t*>(p);
    }

    // Tag numbers by channel index, 0 to 5. They are listed because the numbers for later channels
    // do not follow on from the earlier ones.
    static const int kOffset[6] = {136, 137, 148, 149, 162, 163};
    static const int kSecond[6] = {26, 38, 39, 40, 41, 42};
    static const int kStretch[6] = {152, 153, 154, 155, 164, 165};
    static const int kAzimuth[6] = {156, 157, 158, 159, 166, 167};
    static const int kDecoder[6] = {143, 144, 145, 171, 172, 173};
    static const int kLoop[6] = {141, 142, 139, 168, 169, 170};
    // All six entries are filled whatever the channel count. Channels without tags get zero
    // offsets and null pointers.
    for (int c = 0; c < 6; ++c) {
        h->dataOffset[c] = value[kOffset[c]];
        h->secondOffset[c] = value[kSecond[c]];
        h->stretch[c] = data[kStretch[c]];
        h->stretchLength[c] = static_cast<uint16_t>(length[kStretch[c]]);
        h->azimuth[c] = static_cast<uint16_t>(value[kAzimuth[c]]);
        // A block shorter than 40 bytes counts as absent, so a non-null pointer has the full 40
        // bytes behind it. The loop context below follows the same rule with 6 bytes.
        h->decoder[c] = length[kDecoder[c]] >= 40 ? data[kDecoder[c]] : nullptr;
        h->loopContext[c] = length[kLoop[c]] >= 6 ? data[kLoop[c]] : nullptr;
    }
    h->physAddr = length[138] == 4 ? const_cast<uint8_t*>(data[138]) : nullptr;

    if (ok && (h->sampleRate == 0 || h->frameCount <= 0)) {
        BANK_DIAG("sound bank: a timbre has %d frames at %u Hz; the timbre is refused", h->frameCount,
                  h->sampleRate);
        ok = false;
    }
    // A negative loop length means no loop and skips the check. The length is compared with the
    // frames left after the start, which cannot overflow: with 1000 frames and start 900, length
    // 100 passes and 101 is refused.
    if (ok && h->loopLength >= 0 &&
        (h->loopStart < 0 || h->loopStart >= h->frameCount || h->loopLength == 0 ||
         h->loopLength > h->frameCount - h->loopStart)) {
        BANK_DIAG("sound bank: a timbre's loop (%d + %d) lies outside its %d frames; the timbre is refused",
                  h->loopStart, h->loopLength, h->frameCount);
        ok = false;
    }
    return ok ? 0 : SNDERR_BADHANDLE;
}

// *next moves past each device looked at, the match included, so calling again with the same
// variable goes on to the next candidate.
uint32_t SNDI_validrendermode(int32_t* next, const SNDIPATCHHEADER* h) {
    const uint32_t mode = h->renderMode;
    while (*next < sndgs.applied.renderModeCount && *next < 6) {
        const uint32_t w = sndgs.applied.renderModes[(*next)++];
        // If the header asks for any bits of 0x70C, the device must share at least one. A header
        // with none of them accepts any device on this point.
        if ((mode & 0x70C) != 0 && (mode & w & 0x70C) == 0) continue;
        uint32_t sixty;
        // A header with no 0x60 bits takes the device's; otherwise the shared ones are used, and a
        // device sharing none is passed over. Mode 0x220 against device word 0x264 gives 0x204 |
        // 0x20 = 0x224.
        if ((mode & 0x60) == 0)
            sixty = w & 0x60;
        else if ((mode & w & 0x60) != 0)
            sixty = mode & w & 0x60;
        else
            continue;
        return (w & ~0x60u) | sixty;
    }
    return 0;
}

// ---- The bank table
// ------------------------------------------------------------------------------------------

uint32_t SNDBANKI_headersize(const uint8_t* bank) {
    if (!bank) return 0;
    // Added in 64 bits so that the sum cannot wrap: 0xFFFFFFFF + 0x15 would come out as 20 in 32
    // bits and pass the lower limit.
    const uint64_t hs = uint64_t{LoadBig<uint32_t>(bank + 8)} + LoadBig<uint32_t>(bank + 12);
    // Twenty bytes is where the patch table starts, and the upper limit lets the size be returned
    // as a signed 32-bit number.
    if (hs < 20 || hs > 0x7FFFFFFF) return 0;
    return static_cast<uint32_t>(hs);
}

const uint8_t* SNDBANKI_patch(const uint8_t* bank, int32_t patch) {
    const uint32_t hs = SNDBANKI_headersize(bank);
    if (!hs || patch < 0 || patch >= LoadBig<uint16_t>(bank + 6)) return nullptr;
    const uint8_t* end = bank + hs;
    // The offset is relative to its own table entry. Patch 2 has its entry at byte 28, so a stored
    // 100 puts the patch at byte 128.
    const uint8_t* at = bank + 20 + 4 * static_cast<int64_t>(patch);
    if (!Inside(at, 4, bank, end)) return nullptr;  // past the header: an empty slot
    const int32_t off = LoadBig<int32_t>(at);
    if (off == 0) return nullptr;
    const int64_t pos = (at - bank) + int64_t{off};
    // The four bytes before the first timbre must fit as well, since callers start reading at the
    // returned address plus 4.
    if (pos < 0 || pos + 4 > static_cast<int64_t>(hs)) {
        BANK_DIAG("sound bank: patch %d lies outside the bank header; the slot counts as empty", patch);
        return nullptr;
    }
    return bank + pos;
}

bool SNDBANK_adduserdataclient(SNDUSERDATACLIENT client) {
    for (auto& c : gUserDataClients)
        if (!c) {
            c = client;
            return true;
        }
    return false;
}

void SNDBANK_removeuserdataclient(SNDUSERDATACLIENT client) {
    for (auto& c : gUserDataClients)
        if (c == client) c = nullptr;
}

// Entries are reported from last to first, each to all clients before the next. The pointers lead
// into the bank's own data, so they hold for a client only while the bank memory does.
void SNDBANKI_userdatacallback(const SNDIPATCHHEADER* h, int32_t handle, int32_t kind) {
    for (int i = h->userDataCount - 1; i >= 0; --i) {
        const SNDUSERDATA info{h->userData[i], h->userLength[i], handle, kind};
        for (auto c : gUserDataClients)
            if (c) c(&info);
    }
}

namespace {
// Lets adding and removing a bank skip the walk over all its timbres when nobody is listening.
bool HaveUserDataClients() {
    for (auto c : gUserDataClients)
        if (c) return true;
    return false;
}
}  // namespace

bool SNDBANKI_sampledatafits(const uint8_t* bank, uint32_t size) {
    const uint32_t hs = SNDBANKI_headersize(bank);
    // Must come before the walk, which trusts the header size as its limit and would otherwise
    // read beyond the block.
    if (!hs || hs > size) return false;
    bool fits = true;
    // The walk goes on after a failure, so each failing timbre can be reported, up to the message
    // cap. Timbres the parser refuses are not visited and do not affect the result.
    ForEachTimbre(bank, [&](const SNDIPATCHHEADER& h) {
        auto inside = [&](int64_t offset, int64_t bytes) {
            // The offset is tested before the subtraction, so the space left is never negative.
            return offset >= 0 && bytes >= 0 && offset <= int64_t{size} && bytes <= int64_t{size} - offset;
        };
        // Widened to 64 bits so that multiplying a large frame count by channels and bytes cannot
        // overflow.
        const int64_t frames = h.frameCount;
        bool ok = true;
        // Each 8-byte block holds 14 frames and a partial block is stored whole: 30 frames need 3
        // blocks, or 24 bytes, and two channels need 48.
        if (h.format == 18) {
            // ADPCM plays on console voices only: the channels lie one after another from the first offset.
            ok = inside(h.dataOffset[0], int64_t{h.channels} * ((frames + 13) / 14 * 8));
        } else if (h.format == 7) {
            // 16-bit PCM: console voices read the channels one after another from the first offset, the
            // mixer reads each channel from its own.
            ok = inside(h.dataOffset[0], int64_t{h.channels} * frames * 2);
            for (int c = 0; ok && c < h.channels; ++c) ok = inside(h.dataOffset[c], frames * 2);
        } else {
            // Compressed data: its length is the codec's to know; its start must lie in the block.
            for (int c = 0; ok && c < h.channels; ++c) ok = inside(h.dataOffset[c], 1);
        }
        if (!ok) {
            BANK_DIAG("sound bank: a timbre's sample data (format %u, %d frames, offset %d) runs outside the "
                      "%u-byte bank",
                      h.format, h.frameCount, h.dataOffset[0], size);
            fits = false;
        }
    });
    return fits;
}

// The slot pointer may be null. When given, it receives the slot number or the same error as the
// return value, except when the table is full.
int32_t SNDbankadd(int32_t* slot, void* bankp) {
    uint8_t* bank = static_cast<uint8_t*>(bankp);
    if (!sndgs.initialised || !sndgs.banks) {
        if (slot) *slot = SNDERR_NOTINIT;
        return SNDERR_NOTINIT;
    }
    sndgs.bankRestore = &SNDbankremove;
    if (!SNDBANKI_headersize(bank)) {
        BANK_DIAG("sound bank: the bank's header sizes are unusable; the bank is refused");
        if (slot) *slot = SNDERR_BADHANDLE;
        return SNDERR_BADHANDLE;
    }
    int32_t s = 0;
    while (s < sndgs.applied.bankSlots && sndgs.banks[s].bank) ++s;
    if (s >= sndgs.applied.bankSlots) {
        // A full table is reported through *slot alone while the return value is 0, so callers
        // have to check *slot.
        if (slot) *slot = SNDERR_NOSLOT;
        return 0;
    }
    // The slot holds the caller's pointer, not a copy of the bank, so the block must stay in place
    // until the bank is removed or its header is moved by SNDbankheadercopy.
    sndgs.banks[s].bank = bank;
    if (slot) *slot = s;
    if (HaveUserDataClients()) {
        // While clients are being told of the new bank, busy makes SNDBANK_play, SNDbankremove and
        // SNDbankheadercopy refuse this slot, so a callback cannot pull the bank from under the
        // walk.
        sndgs.banks[s].busy = 1;
        ForEachTimbre(bank, [](const SNDIPATCHHEADER& h) { SNDBANKI_userdatacallback(&h, -1, 0); });
        sndgs.banks[s].busy = 0;
    }
    return 0;
}

// Slot -1 removes all banks and returns 0 even if the library is not initialised. Busy banks stay,
// because the inner call refuses them and its result is ignored.
int32_t SNDbankremove(int32_t slot) {
    if (slot == -1) {
        if (!sndgs.initialised || !sndgs.banks) return 0;
        for (int32_t s = 0; s < sndgs.applied.bankSlots; ++s)
            if (sndgs.banks[s].bank) SNDbankremove(s);
        return 0;
    }
    uint8_t* bank = SlotBank(slot);
    if (!bank || sndgs.banks[slot].busy) return SNDERR_BADHANDLE;
    SNDSYS_entercritical();
    // Voices keep pointers to envelopes and curves inside the bank, so those playing from it are
    // stopped before the slot is cleared and the caller can release the memory.
    for (int32_t v = 0; v < sndgs.totalVoices; ++v) {
        const CHANPUB& c = sndgs.voices[v];
        if (c.state != 0 && c.handle >= 0 && c.bank == slot) SNDstop(c.handle);
    }
    if (HaveUserDataClients())
        ForEachTimbre(bank, [](const SNDIPATCHHEADER& h) { SNDBANKI_userdatacallback(&h, -1, 2); });
    sndgs.banks[slot].bank = nullptr;
    sndgs.banks[slot].busy = 0;
    SNDSYS_leavecritical();
    return 0;
}

int32_t SNDbankheadersize(int32_t slot) {
    uint8_t* bank = SlotBank(slot);
    if (!bank) return SNDERR_BADHANDLE;
    return static_cast<int32_t>(SNDBANKI_headersize(bank));
}

// The destination needs room for SNDbankheadersize(slot) bytes. memmove allows it to overlap the
// present header.
int32_t SNDbankheadercopy(void* dest, int32_t slot) {
    uint8_t* bank = SlotBank(slot);
    if (!bank || !dest || sndgs.banks[slot].busy) return SNDERR_BADHANDLE;
    std::memmove(dest, bank, SNDBANKI_headersize(bank));
    // From here on patches are parsed from the copy, and sample offsets count from its address,
    // since the parser takes the bank's start as the data base.
    sndgs.banks[slot].bank = static_cast<uint8_t*>(dest);
    return 0;
}

// ---- Play
// ----------------------------------------------------------------------------------------------------

void SNDplaysetdef(SNDPLAYOPTS* o) {
    // These defaults leave a timbre as stored: velocity 127 does not scale its volume, and key 60
    // equals the default root key, so it adds no detune.
    o->volume = 127;
    o->pitchBend = 64;
    o->key = 60;
    o->velocity = 127;
    o->chanVol = 127;
    o->fxSend = 0;
    o->azimuth = 0;
    o->elevation = 0;
    o->pitchMult = 4096;
    o->timeMult = 4096;
    o->thirdMult = 4096;
    o->lowpass = -1;
    o->highpass = 0;
}

// Volume 127, pan 64 and render mode 512 are the same defaults the parser uses for tags 14, 12 and
// 140.
void SND_attrsetdef(SNDSAMPLEATTR* a) {
    std::memset(a, 0, sizeof *a);
    a->volume = 127;
    a->pan = 64;
    a->byte6 = 2;
    a->renderMode = 512;
}

// Limits the byte fields to 127 and timeMult to 2048..8192, half to double the default 4096. A
// velocity of 200 becomes 127 and a timeMult of 0 becomes 2048. The other fields pass through
// unchanged.
void SNDI_checkplayopts(SNDPLAYOPTS* o) {
    auto clamp127 = [](uint8_t& b) {
        if (b > 127) b = 127;
    };
    clamp127(o->volume);
    clamp127(o->pitchBend);
    clamp127(o->key);
    clamp127(o->velocity);
    clamp127(o->chanVol);
    clamp127(o->fxSend);
    if (o->timeMult < 2048) o->timeMult = 2048;
    if (o->timeMult > 8192) o->timeMult = 8192;
}

// Steps the counter until no active voice has that key. The search is bounded at 256 tries, after
// which the last key tried is returned.
uint8_t SNDBANKI_findfreekey() {
    for (int tries = 0; tries < 256; ++tries) {
        if (++gKeyCounter == 0) gKeyCounter = 1;
        bool used = false;
        for (int32_t v = 0; v < sndgs.totalVoices && !used; ++v)
            used = sndgs.voices[v].state != 0 && sndgs.voices[v].key == gKeyCounter;
        if (!used) break;
    }
    return gKeyCounter;
}

// Works on a copy of the options, so clamping does not alter the caller's struct, and null options
// mean the defaults. An empty patch slot passes the range check here and is refused in
// SNDBANKI_playpatch.
int32_t SNDBANK_play(int32_t slot, int32_t patch, SNDPLAYOPTS* opts) {
    SNDPLAYOPTS o;
    if (opts)
        o = *opts;
    else
        SNDplaysetdef(&o);
    SNDI_checkplayopts(&o);
    uint8_t* bank = SlotBank(slot);
    if (!bank || sndgs.banks[slot].busy || patch < 0 || patch >= LoadBig<uint16_t>(bank + 6))
        return SNDERR_BADHANDLE;
    return SNDBANKI_playpatch(slot, patch, &o);
}

// Starts each timbre whose velocity and key ranges include the request, then ties the voices into
// one key group. The result is the handle of the last timbre started, or SNDERR_NOSLOT if none
// matched. The options must already be clamped, as this method does not check them.
int32_t SNDBANKI_playpatch(int32_t slot, int32_t patch, const SNDPLAYOPTS* o) {
    const uint8_t* bank = SlotBank(slot);
    const uint8_t* p = bank ? SNDBANKI_patch(bank, patch) : nullptr;
    if (!p) return SNDERR_BADHANDLE;
    const uint8_t* end = bank + SNDBANKI_headersize(bank);
    const uint8_t key = SNDBANKI_findfreekey();
    SNDTAGCURSOR cur{p + 4, end};
    constexpr int kMaxStarted = 32;
    int32_t handles[kMaxStarted];
    int n = 0;
    int32_t result = SNDERR_NOSLOT;
    int32_t patchDetune = 0;
    bool first = true;
    bool more = true;
    while (more) {
        SNDIPATCHHEADER h;
        if (SNDI_parsetimbre(&cur, bank, end, &h, &more) < 0) continue;
        if (first) {
            // Drawn once, from the first timbre that parses, and passed to all the others, so
            // layered timbres shift together instead of drifting out of tune with each other.
            patchDetune = randrange(h.patchRandomDetune);
            first = false;
        }
        // Both limits are inclusive. The cursor already stands at the next timbre, so skipping
        // needs no further work.
        if (o->velocity < h.velLow || o->velocity > h.velHigh || o->key < h.keyLow || o->key > h.keyHigh)
            continue;
        if (n >= kMaxStarted) {
            BANK_DIAG("sound bank: patch %d starts more than %d timbres at once; the rest are skipped", patch,
                      kMaxStarted);
            break;
        }
        const int32_t r = SNDBANKI_playtimbre(&h, o, slot, patch, patchDetune);
        // All or nothing: if one matching timbre cannot start, those already started are stopped,
        // so half a patch is never left sounding.
        if (r < 0) {
            for (int k = 0; k < n; ++k) SNDstop(handles[k]);
            return r;
        }
        handles[n++] = r;
        result = r;
        SNDBANKI_userdatacallback(&h, r, 1);
    }
    int live = 0;
    // Packs the handles still playing to the front, so sounds that are already over do not join
    // the group.
    for (int k = 0; k < n; ++k)
        if (!SNDover(handles[k])) handles[live++] = handles[k];
    if (live == 1) {
        // The low byte of a handle is the voice index. A lone voice needs no group, so it gets key
        // 0 and the key found above stays free.
        sndgs.voices[handles[0] & 0xFF].key = 0;
    } else if (live > 1) {
        for (int k = 0; k < live; ++k) {
            sndgs.voices[handles[k] & 0xFF].key = key;
            sndgs.voices[handles[k] & 0xFF].leader = 0;
        }
        // The group has exactly one leader, the last live voice, which is why the flag is cleared
        // on all of them first.
        sndgs.voices[handles[live - 1] & 0xFF].leader = 1;
    }
    return result;
}

namespace {
int32_t Clamp(int32_t v, int32_t lo, int32_t hi) {
    return v < lo ? lo : v > hi ? hi : v;
}
}  // namespace

// Tries the fitting devices in order until one both has voices and accepts the timbre. If none
// does, the error of the last attempt is returned, or SNDERR_NOSLOT when no device fitted at all.
int32_t SNDBANKI_playtimbre(const SNDIPATCHHEADER* h, const SNDPLAYOPTS* o, int32_t slot, int32_t patch,
                            int32_t patchDetune) {
    int32_t next = 0;
    int32_t err = SNDERR_NOSLOT;
    for (;;) {
        const uint32_t flags = SNDI_validrendermode(&next, h);
        if (!flags) return err;
        int32_t first, end;
        SNDPLATFORM_getvoicerange(flags, &first, &end);
        int32_t handle;
        int32_t r = SNDVOICEI_alloc(h->channels, h->priority, &handle, first, end);
        if (r < 0) {
            err = r;
            continue;
        }
        const int32_t v = handle & 0xFF;
        CHANPUB& m = sndgs.voices[v];
        const int32_t pan = Clamp(h->pan + randrange(h->randomPan), 0, 127);
        m.baseAzimuth = SNDI_pantoazimuth(pan);
        // One key is 100 units: with root key 60 and key 72, -(60 - 72) * 100 adds 1200, an octave
        // up. The sum is clamped before it is narrowed to 16 bits, so extreme values do not wrap.
        const int32_t detune =
            h->detune - (h->rootKey - o->key) * 100 + patchDetune + randrange(h->randomDetune);
        m.detune = static_cast<int16_t>(Clamp(detune, -32768, 32767));
        // The random part is clamped to 0..127 before velocity scales it. Volume 100 at velocity
        // 64 gives 6400 / 127 = 50.
        m.volByte =
            static_cast<uint8_t>(Clamp(h->volume + randrange(h->randomVolume), 0, 127) * o->velocity / 127);
        m.bendRange = static_cast<int16_t>(h->bendRange * 100);
        m.bendValue = o->pitchBend;
        m.bendCurve = h->bendCurve;
        m.volCurve = h->volCurve;
        m.envelope = h->envelope;
        m.stageCount = static_cast<int8_t>(h->stageCount);
        m.releaseStage = h->releaseStage;
        // The level has 16 fraction bits, so 127 becomes 0x7F0000 and small steps per tick are not
        // lost.
        m.envLevel = int32_t{h->initialLevel} << 16;
        SNDI_envelopestage(m, 0);
        m.volMod = h->volMod;
        // Without a table the step count is forced to 0, which also keeps the random start below
        // from dividing by zero.
        m.volModSteps = h->volMod ? h->volModSteps : 0;
        m.pitchMod = h->pitchMod;
        m.pitchModSteps = h->pitchMod ? h->pitchModSteps : 0;
        m.pitchModDepth = h->pitchModDepth;
        // Random start steps are taken modulo each table's own step count.
        m.volModStep =
            static_cast<uint8_t>(h->randomVolStart && m.volModSteps ? iSNDrandom() % m.volModSteps : 0);
        m.pitchModStep =
            static_cast<uint8_t>(h->randomPitchStart && m.pitchModSteps ? iSNDrandom() % m.pitchModSteps : 0);
        m.bendAccum = 0;
        m.pitchMult = o->pitchMult;
        m.timeMult = o->timeMult;
        m.linearPitch = 0;
        iSNDcalcpitch(v);
        m.bank = static_cast<int16_t>(slot);
        m.patch = static_cast<int16_t>(patch);
        m.sampleRate = h->sampleRate;
        m.frameCount = h->frameCount;
        m.loopLength = h->loopLength;
        m.format = h->format;
        m.channels = h->channels;
        const bool ignoreOffsets = h->layout == 2 && Snd::gFoldDownTarget == 1;
        for (int k = 0; k < h->channels; ++k) {
            const int32_t cv = m.chan[k];
            CHANPUB& c = sndgs.voices[cv];
            // The further channels copy the first voice's results instead of working them out
            // again. The random draws above were made once, so the channels keep the same pitch,
            // level and modulation step.
            if (k > 0) {
                c.detune = m.detune;
                c.volByte = m.volByte;
                c.bendRange = m.bendRange;
                c.bendValue = m.bendValue;
                c.bendCurve = m.bendCurve;
                c.volCurve = m.volCurve;
                c.envelope = m.envelope;
                c.stageCount = m.stageCount;
                c.releaseStage = m.releaseStage;
                c.envLevel = m.envLevel;
                c.envInc = m.envInc;
                c.envCount = m.envCount;
                c.stage = m.stage;
                c.volMod = m.volMod;
                c.volModSteps = m.volModSteps;
                c.volModStep = m.volModStep;
                c.pitchMod = m.pitchMod;
                c.pitchModSteps = m.pitchModSteps;
                c.pitchModStep = m.pitchModStep;
                c.pitchModDepth = m.pitchModDepth;
                c.pitchMult = m.pitchMult;
                c.timeMult = m.timeMult;
                c.linearPitch = m.linearPitch;
                c.finalPitch = m.finalPitch;
                c.bank = m.bank;
                c.patch = m.patch;
                c.sampleRate = m.sampleRate;
                c.frameCount = m.frameCount;
                c.loopLength = m.loopLength;
                c.format = m.format;
                c.channels = m.channels;
                c.baseAzimuth = m.baseAzimuth;
            }
            c.azOffset = ignoreOffsets ? 0 : h->azimuth[k];
            c.renderFlags = static_cast<uint16_t>(flags & (0x200 | 0x4));
            c.fadeLevel = o->volume / 127.0f;
            c.fadeRate = 0.0f;
            c.fadeTarget = 0.0f;
            c.chanVol = o->chanVol;
            c.fxSend = o->fxSend;
            // The sixth channel is marked as send-only.
            c.sendOnly = k == 5 ? 1 : 0;
            // A mono sound is placed by its pan, the caller's azimuth and the tag's offset, a sum
            // that wraps at 16 bits. Multichannel sounds take the fixed position of each channel
            // and ignore the caller's azimuth and elevation.
            if (h->channels == 1) {
                c.azimuth = static_cast<uint16_t>(m.baseAzimuth + o->azimuth + c.azOffset);
                c.elevation = static_cast<int16_t>(o->elevation);
            } else {
                c.azimuth = static_cast<uint16_t>(SNDI_defaultazimuth(k, h->channels) + c.azOffset);
                c.elevation = 0;
            }
            // Each effect bus gets the same level, with 127 mapped to 1.0.
            for (int b = 0; b < Snd::gMaxFxBuses; ++b) c.sends.get()[b] = o->fxSend / 127.0f;
            iSNDcalcvol(cv);
        }
        // Called once all channel voices are filled in, since one call starts the whole timbre
        // from its first voice.
        r = SNDPLATFORM_playtimbre(h, h->dataBase, v, o->timeMult, o->lowpass, o->highpass);
        if (r < 0) {
            // Gives back the voices still in use before the next device is tried, as that attempt
            // allocates its own set.
            for (int k = h->channels - 1; k >= 0; --k)
                if (m.chan[k] >= 0 && sndgs.voices[m.chan[k]].state != 0) SNDVOICEI_free(m.chan[k]);
            err = r;
            continue;
        }
        return handle;
    }
}
