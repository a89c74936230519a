// Sessions: two levels of data (global: a phase; local: a hole), chosen by a chunk's sub-id (0 global).
// Each level brings one 'ahdr' of emitter templates and an 'ains' instrument header with its 'abnk'
// bank; the stream-file header 'astm' is kept once for the run.
//
// Every count, offset and index of these chunks is checked before use: a header or table that runs past
// its chunk refuses the chunk, a bad template is refused alone (its id is then not found).
#include <cstring>
#include <iterator>
#include <map>
#include <vector>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "core/LLQuibFileIO.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"

// A level pointer is set only once its 'ahdr' has been checked and converted. The chunk then
// belongs to the session until Aud_ExitSession frees it, since templates, id table and commands
// are all used in place inside it.
TStreamData* gpSesGlobal = nullptr;
TStreamData* gpSesLocal = nullptr;
// This points at a copy on the audio memory stack, not into the loaded chunk, and Aud_ExitSession
// leaves it alone.
TStmFileHdr_S* gpStmFileHdr = nullptr;
uint32_t gSesStates = 0;
uint8_t gSesID = 0, gSesSubID = 0, gnMics = 1;
// The index is the first slot that was free when the bank arrived, not the level; the kBankGlobal
// flag tells the level. Each record lies inside its 'ains' chunk and dies with it.
TSNDBank* spManagedBankData[2] = {};
// An accepted 'ains' waits here, owned by the session, until the next 'abnk' takes it or
// Aud_ExitSession frees it.
TStreamData* spTempInstrHeader = nullptr;
static bool sbRegisteredChunks = false;

namespace {

constexpr uint32_t kIdahdr = FourCC("ahdr");
constexpr uint32_t kIdains = FourCC("ains");
constexpr uint32_t kIdabnk = FourCC("abnk");
// Tracks whose instrument word holds this value are passed over by Ses_ResolveInstrumentRefs.
constexpr uint32_t kUnresolvedId = 0xDEADBEEFu;

// The length is compared with what is left after the offset instead of being added to it, so a
// huge value cannot wrap round and pass. With size 32, offset 30 and length 10 fail because only 2
// bytes remain, while offset 32 with length 0 passes.
bool Fits(uint64_t offset, uint64_t length, uint64_t size) { return offset <= size && length <= size - offset; }

// No chunk is turned away on its header alone; the load callbacks check the data once it is there.
bool AcceptAll(Kesto3DChunkHdrS*) { return true; }

TAudSesHdr_S* Header(TStreamData* level) { return level ? reinterpret_cast<TAudSesHdr_S*>(level->data.get()) : nullptr; }

// Checks one template inside the chunk without changing it.
bool CheckTemplate(uint8_t* chunk, uint32_t size, uint32_t at, uint32_t commandBase, uint32_t index) {
    // The fixed part must fit before trackCount can be read from it.
    if (!Fits(at, sizeof(TEmitterTmpl_S), size)) {
        Diag_Printf("audio: emitter template %u lies outside its 'ahdr' chunk; refused", index);
        return false;
    }
    TEmitterTmpl_S* t = reinterpret_cast<TEmitterTmpl_S*>(chunk + at);
    const uint32_t tracks = t->trackCount;
    // Each track takes 32 bytes after the 16-byte fixed part, so 3 tracks need 16 + 96 = 112 bytes
    // from the template's start.
    if (tracks > 8 || !Fits(at + 16u, tracks * 32ull, size)) {
        Diag_Printf("audio: emitter template 0x%08x has %u tracks or runs past its chunk; refused",
                    static_cast<uint32_t>(t->id), tracks);
        return false;
    }
    for (uint32_t k = 0; k < tracks; ++k) {
        TTrack_S& tr = t->Track(static_cast<int>(k));
        // The file keeps the flags low byte first, so they are put together by hand. Once
        // ConvertTemplate has run, this expression would give swapped bytes, so only unconverted
        // templates may come here.
        const uint16_t flags = static_cast<uint16_t>(tr.flags.bytes[0] | (tr.flags.bytes[1] << 8));
        const bool stream = (flags & kTrkStream) != 0;
        // The limit of 8 voice slots is not applied to stream tracks, but the sub-mix limit holds
        // for both kinds.
        if (tr.subMix > 31 || (!stream && tr.slots > 8)) {
            Diag_Printf("audio: emitter template 0x%08x track %u has sub-mix %u or %u voice slots; refused",
                        static_cast<uint32_t>(t->id), k, tr.subMix, tr.slots);
            return false;
        }
        if (!stream) {
            // The count is taken in 64 bits so that it cannot wrap. A command takes 8 bytes: 2
            // groups of 4 rows with 3 commands each need 24 * 8 = 192 bytes.
            const uint64_t count = uint64_t(tr.groups) * tr.rowsPerGroup * tr.cmdsPerRow;
            const uint64_t off = uint64_t(commandBase) + static_cast<uint32_t>(tr.commands.word);
            if (off > 0xFFFFFFFFull || !Fits(off, count * 8, size)) {
                Diag_Printf("audio: emitter template 0x%08x track %u: its commands lie outside the chunk; refused",
                            static_cast<uint32_t>(t->id), k);
                return false;
            }
        }
    }
    return true;
}

// The bytes a checked template covers: its fixed part and its tracks.
uint32_t TemplateEnd(const uint8_t* chunk, uint32_t at) {
    // With 2 tracks, a template at byte 100 ends at 100 + 16 + 64 = 180, which is the first byte
    // after it.
    return at + 16u + 32u * reinterpret_cast<const TEmitterTmpl_S*>(chunk + at)->trackCount;
}

// Converts a checked template in place: its flags become big-endian, its command words absolute and
// its stream tracks' playlist words empty.
void ConvertTemplate(uint8_t* chunk, uint32_t at, uint32_t commandBase) {
    // Running this twice on one template would swap the flag bytes back and add the chunk's
    // address to a word that is already an address, so the caller must convert each start just
    // once.
    TEmitterTmpl_S* t = reinterpret_cast<TEmitterTmpl_S*>(chunk + at);
    const uint32_t tracks = t->trackCount;
    for (uint32_t k = 0; k < tracks; ++k) {
        TTrack_S& tr = t->Track(static_cast<int>(k));
        const uint16_t flags = static_cast<uint16_t>(tr.flags.bytes[0] | (tr.flags.bytes[1] << 8));
        tr.flags = flags;
        if (flags & kTrkStream) {
            tr.instrument = 0u;  // a file value is no address: a request or a command sets the playlist
            tr.commands.setRaw(0);
        } else {
            tr.commands = reinterpret_cast<TTrackCmd_S*>(chunk + commandBase + static_cast<uint32_t>(tr.commands.word));
            // The command pointer has to be absolute by now, because Seq_Check is given only the
            // track.
            Seq_Check(&tr, 1);
        }
    }
}

// Binary search over 8-byte entries, each a big-endian id followed by a one-byte template index.
// The table must be sorted by ascending unsigned id, or ids that are present can be missed. With 5
// entries the first probe is entry 2, the next entry 0 or 3.
TEmitterTmpl_S* FindIn(TStreamData* level, uint32_t id, bool* outOfDate) {
    TAudSesHdr_S* h = Header(level);
    if (!h) return nullptr;
    const int32_t n = static_cast<int32_t>(static_cast<uint32_t>(h->templateCount));
    const uint8_t* table = h->idTable.get();
    int32_t low = 0, high = n - 1;
    while (low <= high) {
        const int32_t middle = (low + high) / 2;
        const uint32_t mid = LoadBig<uint32_t>(table + 8 * middle);
        if (mid == id) {
            const uint32_t index = table[8 * middle + 4];
            // The index comes straight from the file, so it is held against the template count
            // before it selects an entry of the offset table.
            if (index >= static_cast<uint32_t>(n)) {
                *outOfDate = true;
                return nullptr;
            }
            return h->Templates()[index].get();  // null for a refused template
        }
        if (id < mid)
            high = middle - 1;
        else
            low = middle + 1;
    }
    return nullptr;
}

// Id and function must both match, so another client's entry for the same id does not count as
// this one.
bool Registered(uint32_t id, TStreamLoadCallback load) {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        if (gLoadChunkCallbackList[i].chunkId == id && gLoadChunkCallbackList[i].load == load) return true;
    return false;
}

// The loader's client table is emptied at every phase start, so registration looks at the table itself
// rather than at a flag of its own.
void Register(bool on) {
    const struct {
        uint32_t id;
        TStreamLoadCallback load;
    } clients[] = {{kIdahdr, &HLAudEmitterPool_onDownloadHdr},
                   {kIdabnk, &HLAudEmitterPool_onDownloadBank},
                   {kIdains, &HLAudEmitterPool_onDownloadInstr}};
    // Testing the table both ways makes repeated calls harmless: a client is not entered twice,
    // and the unregister call, which names only the id, is made only when this file's own function
    // is found under it.
    for (const auto& c : clients) {
        if (on && !Registered(c.id, c.load)) Stream_RegisterLoadChunkCallback(c.id, c.load, &AcceptAll);
        if (!on && Registered(c.id, c.load)) Stream_UnregisterLoadChunkCallback(c.id);
    }
    sbRegisteredChunks = on;
}

}  // namespace

// The hash is h * 33 + character, modulo 2^32, over lower-cased letters with backslashes turned
// into slashes. "Ab" and "AB" both give 97 * 33 + 98 = 3299. An empty name gives 0; a null one is
// not allowed.
uint32_t Aud_HashName(const char* name) {
    uint32_t h = 0;
    for (const char* p = name; *p; ++p) {
        // A byte such as 0xE9 therefore counts as -23, not 233; reading it unsigned would change
        // the ids of names with such bytes.
        int32_t c = static_cast<int8_t>(*p);  // signed, as the authoring tools hashed
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c == '\\') c = '/';
        h = h * 33u + static_cast<uint32_t>(c);
    }
    return h;
}

// Takes ownership of the chunk: a refusal frees it, success leaves it in the level pointer. The
// work goes in passes: header tables, each template, commands against templates, conversion, and
// last the offsets turned into addresses. Nothing in the chunk is written until the checking
// passes are done.
void HLAudEmitterPool_onDownloadHdr(TStreamData* chunk) {
    const bool global = chunk->subId == 0;
    TStreamData*& level = global ? gpSesGlobal : gpSesLocal;
    uint8_t* data = chunk->data.get();
    const uint32_t size = chunk->dataSize;
    if (level) {
        Diag_Printf("audio: a second 'ahdr' for the %s level; refused", global ? "global" : "local");
        SM_FreeChunk(chunk);
        return;
    }
    if (size < 20) {
        Diag_Printf("audio: 'ahdr' of %u bytes is shorter than its header; refused", size);
        SM_FreeChunk(chunk);
        return;
    }
    TAudSesHdr_S* h = reinterpret_cast<TAudSesHdr_S*>(data);
    const uint32_t n = h->templateCount;
    const uint32_t tableOffset = h->idTable.raw();
    const uint32_t commandBase = h->commandOffset;
    // This also bounds n by the chunk's size, so the vectors below are not sized from a wild
    // count.
    if (!Fits(20, 4ull * n, size) || !Fits(tableOffset, 8ull * n, size) || commandBase > size) {
        Diag_Printf("audio: 'ahdr' with %u templates: its offset table, id table or command data runs past "
                    "the chunk; refused", n);
        SM_FreeChunk(chunk);
        return;
    }
    // Every template is checked before any is converted, and a template whose bytes overlap an accepted
    // one (other than the very same template named twice) is refused: converting one in place must not
    // change another after its check. Templates named twice are converted once.
    const uint32_t base = 20 + 4 * n;
    std::vector<uint32_t> starts(n, 0);
    std::vector<bool> accepted(n, false);
    std::map<uint32_t, uint32_t> ranges;  // the accepted templates' bytes: start -> end
    for (uint32_t i = 0; i < n; ++i) {
        // Template offsets count from the end of the offset table. With 3 templates the base is 20
        // + 12 = 32, so an offset of 48 means byte 80. The sum is 64-bit so that it cannot wrap
        // below size.
        const uint64_t at = uint64_t(base) + h->Templates()[i].raw();
        if (at > size) {
            Diag_Printf("audio: emitter template %u lies outside its 'ahdr' chunk; refused", i);
            continue;
        }
        const uint32_t start = static_cast<uint32_t>(at);
        starts[i] = start;
        if (!CheckTemplate(data, size, start, commandBase, i)) continue;
        const uint32_t end = TemplateEnd(data, start);
        // Accepted ranges never overlap each other, so looking at the two neighbours is enough.
        // With 32 to 112 accepted, a template starting at 80 finds that range as its predecessor,
        // and 112 > 80 refuses it.
        auto next = ranges.lower_bound(start);
        if (next != ranges.end() && next->first == start) {  // the same template named again
            accepted[i] = true;
            continue;
        }
        const bool overlaps = (next != ranges.end() && next->first < end) ||
                              (next != ranges.begin() && std::prev(next)->second > start);
        if (overlaps) {
            Diag_Printf("audio: emitter template %u overlaps another template of its 'ahdr' chunk; refused", i);
            continue;
        }
        ranges.emplace(start, end);
        accepted[i] = true;
    }
    // A track's commands must lie clear of every template: the conversion below writes into templates
    // and the command check writes delays into commands, and neither may reach what the other checked.
    auto overlapsTemplate = [&](uint64_t from, uint64_t to) {
        if (from >= to) return false;
        // A template that starts exactly at from becomes the predecessor here, and its end lies
        // past from, so it is caught too. The cast loses nothing, because CheckTemplate has
        // already kept from within the chunk.
        auto next = ranges.upper_bound(static_cast<uint32_t>(from));
        return (next != ranges.end() && next->first < to) ||
               (next != ranges.begin() && std::prev(next)->second > from);
    };
    std::map<uint32_t, bool> clear;  // per accepted template start: its commands lie clear
    for (const auto& [start, end] : ranges) {
        TEmitterTmpl_S* t = reinterpret_cast<TEmitterTmpl_S*>(data + start);
        bool ok = true;
        for (int k = 0; k < t->trackCount && ok; ++k) {
            const TTrack_S& tr = t->Tracks()[k];
            if ((tr.flags.bytes[0] | (tr.flags.bytes[1] << 8)) & kTrkStream) continue;
            const uint64_t from = uint64_t(commandBase) + static_cast<uint32_t>(tr.commands.word);
            ok = !overlapsTemplate(from, from + 8ull * tr.groups * tr.rowsPerGroup * tr.cmdsPerRow);
        }
        if (!ok)
            Diag_Printf("audio: emitter template 0x%08x: its commands overlap a template; refused",
                        static_cast<uint32_t>(t->id));
        clear[start] = ok;
    }
    // The verdict is kept per start, so it is carried over to each index that names that start.
    for (uint32_t i = 0; i < n; ++i)
        if (accepted[i] && !clear[starts[i]]) accepted[i] = false;
    for (const auto& [start, ok] : clear)
        if (ok) ConvertTemplate(data, start, commandBase);
    // A refused index becomes null, which FindIn and Ses_ResolveInstrumentRefs both take as no
    // template.
    for (uint32_t i = 0; i < n; ++i) {
        if (accepted[i])
            h->Templates()[i] = reinterpret_cast<TEmitterTmpl_S*>(data + starts[i]);
        else
            h->Templates()[i].setRaw(0);
    }
    h->idTable = data + tableOffset;
    h->stream = chunk;
    level = chunk;
    gSesStates |= global ? kSesGlobalTmpl : kSesLocalTmpl;
}

// The chunk is used in place as a TSNDBank record with 12-byte instruments from byte 28 on. It is
// not yet a playable bank; it waits for the 'abnk' that follows.
void HLAudEmitterPool_onDownloadInstr(TStreamData* chunk) {
    const uint32_t size = chunk->dataSize;
    uint8_t* data = chunk->data.get();
    bool ok = size >= sizeof(TSNDBank);
    if (ok) {
        TSNDBank* b = reinterpret_cast<TSNDBank*>(data);
        const uint32_t loopAt = b->loopList.raw();
        // The loop list's offset counts from the start of the chunk, at 2 bytes an entry. With a
        // count of zero the offset is ignored and the list becomes null.
        ok = Fits(28, 12ull * b->instrumentCount, size) && (b->loopCount == 0 || Fits(loopAt, 2ull * b->loopCount, size));
        if (ok) b->loopList = b->loopCount ? reinterpret_cast<be16*>(data + loopAt) : nullptr;
    }
    if (!ok) {
        Diag_Printf("audio: 'ains' of %u bytes: its instrument or looping-patch table runs past it; refused", size);
        SM_FreeChunk(chunk);
        return;
    }
    if (spTempInstrHeader) {
        Diag_Printf("audio: an 'ains' arrived while another waited for its bank; the older one is dropped");
        SM_FreeChunk(spTempInstrHeader);
    }
    spTempInstrHeader = chunk;
}

void HLAudEmitterPool_onDownloadBank(TStreamData* chunk) {
    if (!spTempInstrHeader) {
        Diag_Printf("audio: 'abnk' with no 'ains' header before it; refused");
        SM_FreeChunk(chunk);
        return;
    }
    TStreamData* header = spTempInstrHeader;
    // Cleared before the hand-over, because SND_WRAPPER_InitManagedBank takes both chunks and
    // frees them itself on failure; a pointer left here would be freed again by Aud_ExitSession.
    spTempInstrHeader = nullptr;
    const bool global = chunk->subId == 0;
    if (!SND_WRAPPER_InitManagedBank(chunk, header)) return;
    gSesStates |= global ? kSesGlobalBank : kSesLocalBank;
    Ses_ResolveInstrumentRefs(global ? gpSesGlobal : gpSesLocal);
}

// Turns the instrument ids in a level's tracks into addresses. It runs when a bank arrives, so the
// level's 'ahdr' has to come before its 'abnk'; without a level the call does nothing.
void Ses_ResolveInstrumentRefs(TStreamData* level) {
    TAudSesHdr_S* h = Header(level);
    if (!h) return;
    const uint32_t n = h->templateCount;
    for (uint32_t i = 0; i < n; ++i) {
        TEmitterTmpl_S* t = h->Templates()[i].get();
        if (!t) continue;
        for (int k = 0; k < t->trackCount; ++k) {
            TTrack_S& tr = t->Track(k);
            const uint16_t flags = tr.flags;
            // A resolved track's instrument word is already an address and must not be looked up
            // as an id again.
            if ((flags & (kTrkResolved | kTrkStream)) || static_cast<uint32_t>(tr.instrument) == kUnresolvedId) continue;
            // Both banks are searched in slot order and the first match wins, so a local template
            // can use an instrument of the global bank.
            for (TSNDBank* bank : spManagedBankData) {
                if (!bank) continue;
                TInstrument_S* found = nullptr;
                for (int j = 0; j < bank->instrumentCount && !found; ++j)
                    if (static_cast<uint32_t>(bank->Instruments()[j].id) == static_cast<uint32_t>(tr.instrument))
                        found = &bank->Instruments()[j];
                if (found) {
                    tr.instrument = AddrOf(found);
                    tr.flags = static_cast<uint16_t>(flags | kTrkResolved);
                    break;
                }
            }
        }
    }
}

TEmitterTmpl_S* Ses_FindTemplate(uint32_t id) {
    bool outOfDate = false;
    // The global level hides a local template with the same id. A refused global template comes
    // back null, so the search still goes on to the local level.
    TEmitterTmpl_S* t = FindIn(gpSesGlobal, id, &outOfDate);
    if (!t) t = FindIn(gpSesLocal, id, &outOfDate);
    if (!t && outOfDate) Diag_Printf("Audio emitter  0x%08x is out of date: no emitter found in any session!", id);
    return t;
}

void Ses_ProcessStreamFileHdr(TStreamData* chunk) {
    // The first accepted header stays. The chunk is not freed on any path here, so it remains the
    // caller's.
    if (gpStmFileHdr || !chunk) return;
    const uint32_t size = chunk->dataSize;
    const uint8_t* data = chunk->data.get();
    bool ok = size >= 16;
    uint32_t p = 0;
    if (ok) {
        p = LoadBig<uint32_t>(data + 8);
        ok = p > 0 && Fits(16, 4ull * p, size);
        for (uint32_t i = 0; ok && i < p; ++i) {
            const uint32_t at = LoadBig<uint32_t>(data + 16 + 4 * i);
            // The first test must pass before the stream count at byte 6 of the playlist may be
            // read; the second covers its 8-byte stream entries.
            ok = Fits(at, 16, size) && Fits(at + 16ull, 8ull * LoadBig<uint16_t>(data + at + 6), size);
        }
    }
    if (!ok) {
        Diag_Printf("audio: stream-file header 'astm' of %u bytes with %u playlists: no playlists or tables "
                    "outside the chunk; not kept", size, p);
        return;
    }
    uint8_t* copy = static_cast<uint8_t*>(AudMemStack_AllocTop(size));
    if (!copy) {
        Diag_Printf("audio: no room on the audio memory stack for the stream-file header; not kept");
        return;
    }
    std::memcpy(copy, data, size);
    TStmFileHdr_S* h = reinterpret_cast<TStmFileHdr_S*>(copy);
    // Offsets are made absolute against the copy, not the chunk, so the kept header does not
    // depend on the chunk's memory.
    for (uint32_t i = 0; i < p; ++i) h->Playlists()[i] = reinterpret_cast<TInstr_S*>(copy + h->Playlists()[i].raw());
    gpStmFileHdr = h;
}

TInstr_S* Ses_Playlist(uint32_t number) {
    if (!gpStmFileHdr) return nullptr;
    const uint32_t p = gpStmFileHdr->playlistCount;
    // A number past the end gives the last playlist. The header check refuses a count of zero, so
    // p - 1 cannot wrap.
    return gpStmFileHdr->Playlists()[number < p ? number : p - 1].get();
}

// A stream's size is not stored; it is the distance to the next stream's offset. If the last
// stream of a playlist starts at 6000, the next playlist is empty and the one after starts at
// 9000, the size is 3000. An end that is not past the start gives 0.
const TStreamEntry_S* Ses_GetStreamFromPlayList(TInstr_S* playlist, uint16_t item, uint32_t* size) {
    if (size) *size = 0;
    if (!playlist || !gpStmFileHdr) return nullptr;
    const uint32_t s = playlist->streamCount;
    if (s == 0) {
        Diag_Printf("audio: playlist %u holds no streams; nothing plays", playlist->number);
        return nullptr;
    }
    if (item >= s) {
        Diag_Printf("Ses_GetStreamFromPlayList( %d, %d ): streamID is out of bounds (max %d).", playlist->number,
                    item, static_cast<int>(s));
        item = static_cast<uint16_t>(s - 1);
    }
    const TStreamEntry_S* e = &playlist->Streams()[item];
    uint32_t next = gpStmFileHdr->endOffset;
    if (item + 1u < s) {
        next = e[1].offset;
    } else {
        const uint32_t p = gpStmFileHdr->playlistCount;
        uint32_t i = 0;
        while (i < p && gpStmFileHdr->Playlists()[i].get() != playlist) ++i;
        // Empty playlists are skipped because they have no offset to offer. For a playlist not in
        // the table, i equals p, the loop does not run and endOffset stands.
        for (uint32_t k = i + 1; k < p; ++k) {
            TInstr_S* n = gpStmFileHdr->Playlists()[k].get();
            if (n->streamCount > 0) {
                next = n->Streams()[0].offset;
                break;
            }
        }
    }
    const uint32_t at = e->offset;
    if (size) *size = next > at ? next - at : 0;
    return e;
}

// A phase start (subId 0) clears the state bits and sets up the wrapper and the chunk clients; a
// hole start only records its values and relies on that setup.
bool Aud_InitSession(uint8_t id, uint8_t subId, uint8_t listeners, uint8_t) {
    gSesID = id;
    gSesSubID = subId;
    gnMics = listeners == 2 ? 2 : 1;
    if (subId == 0) gSesStates = 0;
    gSesStates |= kSesInitialised;
    if (subId == 0) {
        // Session id 0 asks the wrapper for its front-end buffer.
        SND_WRAPPER_InitModule(id == 0 ? 1 : 0);
        if (id != 0 && gpStmFileHdr) File_PreOpen("Data/Misc/audiostm.ast");
        Register(true);
    }
    return true;
}

void Aud_ExitSession(uint8_t subId) {
    // These two calls come before any chunk is freed, since templates, commands and instruments
    // lie inside the chunks released below.
    Aud_EmiExitSession();
    Trk_FreeAll();
    if (spTempInstrHeader) {
        SM_FreeChunk(spTempInstrHeader);
        spTempInstrHeader = nullptr;
    }
    // Ending the global level ends the local one with it. A local exit keeps the global templates,
    // the global bank and the chunk registration for the next hole.
    if (subId == 0) {
        SND_WRAPPER_FreeManagedBanks(true);
        SND_WRAPPER_FreeManagedBanks(false);
        if (gpSesLocal) SM_FreeChunk(gpSesLocal);
        if (gpSesGlobal) SM_FreeChunk(gpSesGlobal);
        gpSesLocal = gpSesGlobal = nullptr;
        gSesStates &= ~(kSesGlobalTmpl | kSesGlobalBank | kSesLocalTmpl | kSesLocalBank);
        Register(false);
        SND_WRAPPER_ExitModule();
    } else {
        SND_WRAPPER_FreeManagedBanks(false);
        if (gpSesLocal) SM_FreeChunk(gpSesLocal);
        gpSesLocal = nullptr;
        gSesStates &= ~(kSesLocalTmpl | kSesLocalBank);
    }
}

void Aud_Pause(uint8_t pause, uint8_t keepStreams) {
    Voc_PauseAll(pause, keepStreams);
    if (pause)
        gSesStates |= kSesPaused;
    else
        gSesStates &= ~kSesPaused;
}
