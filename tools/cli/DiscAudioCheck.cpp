/*
 * Checks a disc's sound data by feeding it to the game's audio driver and then looking at the
 * state the driver is left in. CheckLevel collects the sound actors of one file, opens sessions,
 * hands over the level chunks in file order and then tests session bits, instruments and template
 * ids; the sessions close again on every return. CheckStreamFile works on the global header
 * pointer that loading a file may have set, so it has to run after that file was loaded. Both
 * return an empty string when nothing is wrong, otherwise the first problem found.
 */
#include "tools/cli/DiscAudioCheck.h"

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "audio/Aud.h"
#include "audio/SndWrapper.h"
#include "core/Misc.h"
#include "core/UStream.h"
#include "core/UStreamInternal.h"
#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"

namespace discaudio {

namespace {

constexpr uint32_t kIdTact = 0x74414354;  // 'tACT'
constexpr uint8_t kSoundActorKind = 9;
constexpr uint32_t kUnresolved = 0xDEADBEEFu;

// The stream-file header the previous check saw, so a header is checked once, with the file that brought it.
const TStmFileHdr_S* sCheckedHeader = nullptr;

// Searches the loader's own callback list, so a chunk goes to whichever client is registered at
// that moment; null means none is.
TStreamLoadCallback ClientOf(uint32_t id) {
    for (int32_t i = 0; i < gNumLoadChunkCallbacks; ++i)
        if (gLoadChunkCallbackList[i].chunkId == id) return gLoadChunkCallbackList[i].load;
    return nullptr;
}

// The first sample track of the level whose instrument no bank of the level holds.
std::string Unresolved(TStreamData* level) {
    if (!level) return {};
    auto* h = reinterpret_cast<TAudSesHdr_S*>(level->data.get());
    const uint32_t n = h->templateCount;
    for (uint32_t i = 0; i < n; ++i) {
        TEmitterTmpl_S* t = h->Templates()[i].get();
        for (int k = 0; k < t->trackCount; ++k) {
            const TTrack_S& tr = t->Track(k);
            const uint16_t flags = tr.flags;
            // Stream tracks need no bank, and resolved ones have found theirs; only the remaining
            // tracks can be at fault.
            if (flags & (kTrkStream | kTrkResolved)) continue;
            if (static_cast<uint32_t>(tr.instrument) == kUnresolved) continue;
            char why[128];
            std::snprintf(why, sizeof why, "emitter template 0x%08x track %d: no bank holds instrument 0x%08x",
                          static_cast<uint32_t>(t->id), k, static_cast<uint32_t>(tr.instrument));
            return why;
        }
    }
    return {};
}

// The emitter-template id of a sound actor, or 0 when the chunk is no sound actor; `shortRecord` is set
// for a sound actor too short to name one.
uint32_t SoundActorTemplate(const gcbload::LoadedChunk& c, bool* shortRecord) {
    *shortRecord = false;
    if (c.id != FourCC("Cact")) return 0;
    const uint8_t* d = c.data.data();
    // Walk the chunk's sub-records for the actor record.
    for (size_t at = 0; at + 8 <= c.data.size();) {
        const uint32_t id = LoadBig<uint32_t>(d + at), size = LoadBig<uint32_t>(d + at + 4);
        // The size counts the 8-byte header. A smaller one could keep the walk from advancing, and
        // a larger one than the bytes left would lead it past the chunk; either ends the search as
        // no sound actor.
        if (size < 8 || size > c.data.size() - at) return 0;
        if (id == kIdTact) {
            // The kind is byte 12, so a record of 12 bytes or less has none to read and is passed
            // over, not reported as short.
            if (size <= 12 || d[at + 12] != kSoundActorKind) return 0;
            // The id fills bytes 33 to 36, so 37 bytes are the least that can hold it: a 36-byte
            // record is short.
            if (size < 8 + 25 + 4) {
                *shortRecord = true;
                return 0;
            }
            return LoadBig<uint32_t>(d + at + 33);
        }
        at += size;
    }
    return 0;
}

}  // namespace

bool Start() {
    // The static makes the start-up run once; a failed start is remembered too and not tried
    // again.
    static const bool up = [] {
        Misc_InitModule(1);
        Stream_InitModule();
        return Aud_InitOnce(0);
    }();
    return up;
}

bool IsLevelChunk(uint32_t id) {
    return id == FourCC("ahdr") || id == FourCC("ains") || id == FourCC("abnk") || id == FourCC("sbnk");
}

std::string CheckLevel(const std::vector<gcbload::LoadedChunk>& chunks, bool hole) {
    bool any = false;
    std::vector<uint32_t> actors;
    for (const gcbload::LoadedChunk& c : chunks) {
        any |= IsLevelChunk(c.id);
        bool shortRecord = false;
        if (const uint32_t id = SoundActorTemplate(c, &shortRecord)) actors.push_back(id);
        if (shortRecord) return "a sound actor is too short for its emitter-template id";
    }
    // A file with neither level chunks nor sound actors ends here, before any session is opened.
    if (!any && actors.empty()) return {};
    if (!Start()) return "the audio driver did not start";
    // The sessions the game opens: a global level, and for a hole its local level over it (the global
    // level opened as the front end's, which does not open the stream file ahead).
    Stream_InitModule();
    Aud_InitSession(0, 0, 1, 0);
    if (hole) Aud_InitSession(2, 1, 1, 0);
    // Closes the sessions on each of the returns below, the local level before the global one it
    // lies over.
    struct Close {
        bool hole;
        ~Close() {
            if (hole) Aud_ExitSession(1);
            Aud_ExitSession(0);
        }
    } close{hole};
    bool sawTemplates = false, sawBank = false, sawWrapperBank = false;
    for (const gcbload::LoadedChunk& c : chunks) {
        if (!IsLevelChunk(c.id)) continue;
        // A nonzero subId marks a chunk of the local level, which only a hole's file may carry;
        // 'sbnk' is exempt from the rule.
        if (hole != (c.subId != 0) && c.id != FourCC("sbnk"))
            return std::string("a sound chunk of the ") + (hole ? "global" : "local") + " level in a " +
                   (hole ? "hole's" : "phase's") + " file";
        TStreamLoadCallback load = ClientOf(c.id);
        if (!load) return "no audio client takes the chunk";
        TStreamData* r = gcbload::ChunkRecord(c);
        if (!r) return "out of game memory";
        load(r);
        sawTemplates |= c.id == FourCC("ahdr");
        sawBank |= c.id == FourCC("abnk");
        sawWrapperBank |= c.id == FourCC("sbnk");
    }
    // Whether the driver took the chunks is read from its session bits: 0x10 and 0x20 for the
    // local level, 0x4 and 0x8 for the global one.
    const uint32_t templatesBit = hole ? 0x10u : 0x4u, bankBit = hole ? 0x20u : 0x8u;
    if (sawTemplates && !(gSesStates & templatesBit)) return "the audio driver refused the emitter templates";
    if (sawBank && !(gSesStates & bankBit)) return "the audio driver refused the sample bank";
    if (sawWrapperBank && sBankData[0].slot < 0) return "the interface sound bank was refused";
    // Has to wait until every chunk is handed over, since a bank may come after the templates that
    // use it.
    if (std::string why = Unresolved(hole ? gpSesLocal : gpSesGlobal); !why.empty()) return why;
    for (uint32_t id : actors)
        if (!Ses_FindTemplate(id)) {
            char why[96];
            std::snprintf(why, sizeof why, "a sound actor names emitter template 0x%08x, which no level holds", id);
            return why;
        }
    return {};
}

std::string CheckStreamFile(const std::string& discRoot) {
    const TStmFileHdr_S* h = gpStmFileHdr;
    if (!h || h == sCheckedHeader) return {};
    // Set before the checks, so a faulty stream file is reported once, with the file that brought
    // the header, and not again for later files.
    sCheckedHeader = h;
    namespace fs = std::filesystem;
    // The stream file's name as the game opens it, matched without regard to case.
    fs::path file;
    // With the error code, a folder that cannot be opened gives no exception; the loop is skipped
    // and the stream file is reported missing.
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(discRoot, ec); !ec && it != fs::recursive_directory_iterator(); ++it) {
        std::string rel = fs::relative(it->path(), discRoot).generic_string();
        for (char& ch : rel) ch = char(std::tolower(static_cast<unsigned char>(ch)));
        if (rel == "data/misc/audiostm.ast") file = it->path();
    }
    if (file.empty()) return "the stream file data/Misc/AudioStm.ast is missing";
    std::ifstream in(file, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const uint32_t end = h->endOffset;
    // A longer file passes; the streams are still held to the header's end offset, not to the
    // file's size.
    if (end > bytes.size()) return "the stream file is shorter than its header says";
    auto* hdr = const_cast<TStmFileHdr_S*>(h);
    const uint32_t lists = h->playlistCount;
    for (uint32_t p = 0; p < lists; ++p) {
        TInstr_S* pl = hdr->Playlists()[p].get();
        for (uint32_t s = 0; s < pl->streamCount; ++s) {
            const uint32_t at = pl->Streams()[s].offset;
            // The order matters: `at >= end` keeps the unsigned subtraction from wrapping, and the
            // 8-byte test keeps the compare inside the file. With end 100, offset 92 passes on to
            // the compare and 93 is refused.
            if (at >= end || end - at < 8 || std::memcmp(&bytes[at], "SCHl", 4) != 0)
                return "playlist " + std::to_string(p) + " stream " + std::to_string(s) +
                       " is not a sound stream inside the stream file";
        }
    }
    return {};
}

}  // namespace discaudio
