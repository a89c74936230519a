// Sound streams: stream channels over chunk rings, their requests, headers, data packets, progress and
// faders.
#include "audio/sstream.h"

#include <cstring>

#include "audio/snddrv.h"
#include "audio/spktplay.h"
#include "audio/svoice.h"
#include "platform/base/Diag.h"

// Plays files that arrive as chunks in a ring. Queue records a request and has the ring read its
// file; SNDSTRMI_service then takes chunks, and Parse binds each header to the oldest request
// without one, submits data uncopied to the packet player and notes file ends. The player's
// callbacks close the loop: ReleaseCallback returns a chunk to its ring, and FramesCallback
// credits played frames and finishes requests. Channels are found through sndss by index, and the
// service, queueing, purge and destroy work on them under the critical section.
SNDSTREAMCHANNEL* sndss[kSndMaxStreams];

namespace {

constexpr int32_t kMaxBuffered = 4000000;
// Bounds the requests one FramesCallback call walks; past it the current request is finished and
// the remaining frames are not credited.
constexpr int32_t kMaxCreditSteps = 200;

// Rounds up to a multiple of 32: 33 gives 64, while 32 stays 32.
uint32_t Align32(uint32_t v) {
    return (v + 31u) & ~31u;
}

uint32_t Be32(const uint8_t* p) {
    return uint32_t{p[0]} << 24 | uint32_t{p[1]} << 16 | uint32_t{p[2]} << 8 | p[3];
}

// Limits where Create may place a new stream. Look-ups and the service go by kSndMaxStreams
// instead, so lowering the setting does not cut off streams that already exist.
int32_t StreamLimit() {
    const int32_t n = sndgs.applied.streamChannels;
    return n < 0 ? 0 : n > kSndMaxStreams ? kSndMaxStreams : n;
}

// Null for an index out of range and for an empty slot alike; the public functions turn that into
// SNDERR_BADHANDLE.
SNDSTREAMCHANNEL* Ch(int32_t index) {
    return index >= 0 && index < kSndMaxStreams ? sndss[index] : nullptr;
}

// Valid because the node is the first member of the request; it has to stay there.
SNDSTRMREQUEST* Req(SNDLINKNODE* n) {
    return reinterpret_cast<SNDSTRMREQUEST*>(n);
}

int32_t Buses() {
    return Snd::gMaxFxBuses > 0 ? Snd::gMaxFxBuses : 1;
}

// Adds up the pieces in the order Create carves them, so the two must change together. The last 32
// bytes cover moving the caller's memory up to a 32-byte boundary.
uint32_t FixedSize(int32_t requests, int32_t slots) {
    return Align32(sizeof(SNDSTREAMCHANNEL)) + Align32(4u * static_cast<uint32_t>(Buses())) +
           Align32(sizeof(SNDSTRMREQUEST) * static_cast<uint32_t>(requests)) +
           Align32(static_cast<uint32_t>(SNDPKTPLAY_overhead(slots) + SNDPLATFORM_packetoverhead())) + 32u;
}

// For tables that ConvertTables has copied into the library heap. A format fresh from
// SNDI_patchtohdr still points into its chunk and must not come here.
void FreeTables(SNDSAMPLEFORMAT* f) {
    for (int c = 0; c < 6; ++c) {
        if (f->stretch[c]) SNDMEMI_free(const_cast<uint8_t*>(f->stretch[c]));
        f->stretch[c] = nullptr;
        f->stretchLength[c] = 0;
    }
}

// Copies the stretch tables out of the header chunk (which is released) into the library heap. True
// when any table was copied.
bool ConvertTables(SNDSAMPLEFORMAT* f) {
    bool any = false;
    for (int c = 0; c < 6; ++c) {
        const uint8_t* t = f->stretch[c];
        // Cleared before anything can fail, so that no pointer into the chunk outlives it. Tables
        // beyond the channel count and empty ones are dropped.
        f->stretch[c] = nullptr;
        if (!t || c >= f->channels || f->stretchLength[c] == 0) {
            f->stretchLength[c] = 0;
            continue;
        }
        auto* copy = static_cast<uint8_t*>(SNDMEMI_allocz(f->stretchLength[c]));
        if (!copy) {
            Diag_Printf(
                "sound stream: the heap does not hold a time-stretch table; the channel plays unstretched");
            f->stretchLength[c] = 0;
            continue;
        }
        std::memcpy(copy, t, f->stretchLength[c]);
        f->stretch[c] = copy;
        any = true;
    }
    return any;
}

// Leaves the stretch tables out; ParseHeader treats a header that brought tables as a change
// whatever this says.
bool SameFormat(const SNDSAMPLEFORMAT& a, const SNDSAMPLEFORMAT& b) {
    return a.format == b.format && a.channels == b.channels && a.rate == b.rate;
}

bool SameAttr(const SNDSAMPLEATTR& a, const SNDSAMPLEATTR& b) {
    return std::memcmp(a.bytes0, b.bytes0, 2) == 0 && a.volume == b.volume && a.pan == b.pan &&
           std::memcmp(a.bytes4, b.bytes4, 2) == 0 && a.byte6 == b.byte6 && a.renderMode == b.renderMode &&
           std::memcmp(a.azimuth, b.azimuth, sizeof a.azimuth) == 0 &&
           std::memcmp(a.words, b.words, sizeof a.words) == 0;
}

// Milliseconds of data waiting in the ring at the request's rate: 48000 bytes at 96000 a second
// are 500. An unknown rate gives 0.
int32_t BufferedMs(SNDSTREAMCHANNEL* ch, const SNDSTRMREQUEST* r) {
    if (!r || r->dataRate <= 0) return 0;
    uint32_t bytes = STREAM_gettable(ch->ring);
    if (bytes > static_cast<uint32_t>(kMaxBuffered)) bytes = kMaxBuffered;
    return static_cast<int32_t>(static_cast<int64_t>(bytes) * 1000 / r->dataRate);
}

// Files come through the ring in the order they were queued, so the next header belongs to the
// oldest request that has none.
SNDSTRMREQUEST* FirstWithoutHeader(SNDSTREAMCHANNEL* ch) {
    for (SNDLINKNODE* n = ch->queued.head; n; n = n->next.get())
        if (!Req(n)->headerRead) return Req(n);
    return nullptr;
}

// A finished request goes back to the free list. One that has not met its file's end yet leaves an end
// chunk still to come, which must not be taken for the next request's.
void Finish(SNDSTREAMCHANNEL* ch, SNDSTRMREQUEST* r) {
    if (!r->ended) ++ch->orphanEnds;
    SNDLINKI_remove(&ch->queued, &r->node);
    SNDLINKI_pushtail(&ch->free, &r->node);  // its id and counts stay until the record is reused
    // With no current request, ParseData releases whatever data of this file still arrives.
    if (ch->current == r) ch->current = nullptr;
}

void WriteVoiceVolume(SNDSTREAMCHANNEL* ch, int32_t k) {
    // The voice may have ended by itself, so the handle is looked up anew. The level stays in
    // ch->chan in any case, and StartStream writes it to the next voice.
    const int32_t v = ch->voice >= 0 ? SNDVOICEI_get(ch->voice) : -1;
    if (v < 0 || k >= sndgs.voices[v].channels) return;
    const int32_t cv = sndgs.voices[v].chan[k];
    if (cv < 0) return;
    CHANPUB& c = sndgs.voices[cv];
    c.fadeLevel = ch->chan[k].volume;
    // Ends a fade that the 100 Hz server may be running on the voice, which would otherwise move
    // the level away again.
    c.fadeRate = 0.0f;
    iSNDcalcvol(cv);
    Snd::Hal::SetVol(cv);
}

// ---- Packet-player callbacks

// The chunk address sits in the four bytes before channel 0's data.
uint8_t* ChunkOf(const void* packetData) {
    uint32_t address;
    std::memcpy(&address, static_cast<const uint8_t*>(packetData) - 4, 4);
    return PtrOf<uint8_t>(address);
}

void ReleaseCallback(const void* packetData, void*) {
    // Relies on two words ParseData wrote into the chunk: its address before channel 0's data, and
    // the request id in its first word. The id's low byte names the stream.
    if (!packetData) return;
    uint8_t* chunk = ChunkOf(packetData);
    int32_t id;
    std::memcpy(&id, chunk, 4);
    SNDSTREAMCHANNEL* ch = Ch(id & 0xFF);
    if (ch) STREAM_release(ch->ring, reinterpret_cast<STREAMCHUNKHDR*>(chunk));
}

// The size word is left intact by ParseData, so the end can still be read while the packet is in
// the player. Its top eight bits are not part of the size.
const uint8_t* PacketEnd(const void* packetData, void*) {
    const uint8_t* chunk = ChunkOf(packetData);
    return chunk + (QV::Endian::little_get(chunk + 4, 4) & 0xFFFFFFu);
}

void FramesCallback(int32_t, int32_t frames, void* user) {
    auto* ch = static_cast<SNDSTREAMCHANNEL*>(user);
    int32_t steps = 0;
    for (SNDLINKNODE* n = ch->queued.head; n && frames > 0;) {
        // Fetched first because Finish moves the node to the free list and so changes its links.
        SNDLINKNODE* next = n->next.get();
        SNDSTRMREQUEST* r = Req(n);
        if (++steps > kMaxCreditSteps) {
            if (ch->current) Finish(ch, ch->current);
            break;
        }
        // Frames go to requests in queue order. If 500 were played and the first request has 200
        // left, it takes 200 and the next one is offered 300.
        const int32_t take = frames < r->left ? frames : r->left;
        r->played += take;
        r->left -= take;
        frames -= take;
        // Finishes at the length given by the header, or once the file has ended and all its
        // submitted frames were played. A total of 0 means no known length, which leaves only the
        // second test.
        if (r->headerRead && ((r->total > 0 && r->played >= r->total) || (r->ended && r->left == 0)))
            Finish(ch, r);
        n = next;
    }
}

// ---- Parsing

void StartStream(SNDSTREAMCHANNEL* ch) {
    // The player gets a copy it may change; ch->opts must stay as it is for the next start.
    SNDPLAYOPTS o = ch->opts;
    const int32_t handle = SNDPKTPLAY_start(ch->player, &ch->format, &ch->attr, &o);
    if (handle < 0) {
        Diag_Printf("sound stream: no voice plays a stream of format %d (%d); its data is released",
                    ch->format.format, handle);
        // State 0 has no voice, 1 plays, and 2 waits for the old format to play out. Without a
        // voice ParseData releases all data, and the next accepted header tries to start again.
        ch->voice = -1;
        ch->state = 0;
        return;
    }
    ch->voice = handle;
    ch->state = 1;
    const CHANPUB& m = sndgs.voices[handle & 0xFF];
    for (int k = 0; k < m.channels && k < 6; ++k) {
        const int32_t cv = m.chan[k];
        if (cv < 0) continue;
        // A new voice knows nothing of the stream's sends, volumes or filter, so each start puts
        // them back.
        for (int b = 0; b < Buses(); ++b) sndgs.voices[cv].sends.get()[b] = ch->sends[b];
        WriteVoiceVolume(ch, k);
    }
    if (ch->filterSet) SNDCTRL_filteradd(handle, &ch->filter);
}

void Release(SNDSTREAMCHANNEL* ch, STREAMCHUNKHDR* c) {
    STREAM_release(ch->ring, c);
}

bool Held(SNDSTREAMCHANNEL* ch, SNDSTRMREQUEST* r);

// Returns whether parsing goes on.
bool ParseHeader(SNDSTREAMCHANNEL* ch, STREAMCHUNKHDR* c, uint32_t size) {
    SNDSTRMREQUEST* r = FirstWithoutHeader(ch);
    if (!r) {
        Diag_Printf("sound stream: a header chunk with no request to begin is ignored");
        Release(ch, c);
        return true;
    }
    ch->current = r;
    r->headerRead = 1;
    r->started = 0;
    // A new header ends the skipping that a refused one began.
    ch->skipping = 0;
    SNDSAMPLEFORMAT f{};
    SNDSAMPLEATTR a{};
    int32_t frames = 0;
    const int32_t kind = SNDI_patchtohdr(reinterpret_cast<const uint8_t*>(c), size, &f, &a, &frames);
    if (kind < 0) {
        // The request finishes; its data chunks are released unread up to the next header.
        Release(ch, c);
        // Finish also counts this request's end chunk as an orphan, since it is still to come.
        ch->skipping = 1;
        Finish(ch, r);
        return true;
    }
    r->total = frames;
    r->kind = static_cast<uint8_t>(kind);
    // User data points into the chunk, so the callback has to run before the chunk is released.
    if (a.userData[0]) {
        SNDIPATCHHEADER h{};
        int n = 0;
        while (n < 4 && a.userData[n]) {
            h.userData[n] = static_cast<const uint8_t*>(a.userData[n]);
            h.userLength[n] = a.userLength[n];
            ++n;
        }
        h.userDataCount = static_cast<uint8_t>(n);
        SNDBANKI_userdatacallback(&h, r->id, 3);
    }
    // The attributes outlive the chunk in ch->attr or ch->nextAttr, so these pointers must not
    // stay in them.
    for (int i = 0; i < 4; ++i) a.userData[i] = nullptr, a.userLength[i] = 0;
    // Has to come before the release as well: it copies the stretch tables out of the chunk.
    const bool converted = ConvertTables(&f);
    Release(ch, c);
    r->dataRate = SNDSTRMI_calcdatarate(f.format, static_cast<int32_t>(f.rate), f.channels);
    if (converted || !SameFormat(f, ch->format) || !SameAttr(a, ch->attr)) {
        // Packets of the old format are still playing, so the new one is parked and parsing stops.
        // ServiceChannel switches over once the player has run dry; data submitted now would be
        // unpacked in the wrong format.
        if (ch->voice >= 0) {
            FreeTables(&ch->nextFormat);
            ch->nextFormat = f;
            ch->nextAttr = a;
            ch->state = 2;
            return false;
        }
        FreeTables(&ch->format);
        ch->format = f;
        ch->attr = a;
    }
    // With an unchanged format and a playing voice nothing restarts, and the new request's packets
    // follow straight on.
    if (ch->state != 1) StartStream(ch);
    return !Held(ch, r);  // a held request's data waits for the next pass
}

bool ParseData(SNDSTREAMCHANNEL* ch, STREAMCHUNKHDR* c, uint32_t size) {
    SNDSTRMREQUEST* r = ch->current;
    auto* bytes = reinterpret_cast<uint8_t*>(c);
    const int32_t channels = ch->format.channels;
    // Data without a taker is given back at once, so that the ring can read on: its request has
    // finished, its header was refused, or no voice could be started.
    if (!r || ch->skipping || ch->voice < 0 || channels < 1 || channels > 6) {
        Release(ch, c);
        return true;
    }
    // The chunk starts with id, size and frame count, then one offset per channel, counted from
    // the end of this table. Two channels make 12 + 8 = 20 bytes.
    const uint32_t table = 12u + 4u * static_cast<uint32_t>(channels);
    if (size < table) {
        Diag_Printf("sound stream: a data chunk of %u bytes is too short for %d channels; it is released",
                    size, channels);
        Release(ch, c);
        return true;
    }
    const uint32_t frames = Be32(bytes + 8);
    // The upper bound keeps the count positive in the signed r->left.
    if (frames < 1 || frames > 0x7FFFFFFFu) {
        Release(ch, c);
        return true;
    }
    SNDPACKET packet{};
    packet.frames = frames;
    bool bad = frames > 64ull * size;  // no format packs more than a few frames a byte
    for (int k = 0; k < channels && !bad; ++k) {
        // Added in 64 bits, because an offset near the 32-bit limit would wrap round and pass the
        // size test.
        const uint64_t start = uint64_t{table} + Be32(bytes + 12 + 4 * k);
        // Format 7 takes two bytes a frame, so its length can be tested here. For the other
        // formats only the start is tested, and the player can ask PacketEnd for the limit.
        const uint64_t need = ch->format.format == 7 ? 2ull * frames : 0;
        if (start + need > size) bad = true;
        packet.data[k] = bytes + start;
    }
    if (bad) {
        Diag_Printf(
            "sound stream: a data chunk's channel offsets or data run past its %u bytes; it is released",
            size);
        Release(ch, c);
        return true;
    }
    // The chunk's address goes before channel 0's data (so the consumed packet can be released), and
    // the request id (which names the stream) into the chunk's first word.
    const uint32_t address = ptr32_detail::Narrow(bytes, "stream chunk");
    // With an offset of 0 this overwrites the last entry of the offset table, bytes 16 to 19 for
    // two channels. All offsets must therefore have been read before this point.
    std::memcpy(const_cast<void*>(static_cast<const void*>(static_cast<const uint8_t*>(packet.data[0]) - 4)),
                &address, 4);
    // Replaces the chunk id, so from here on the chunk can be submitted or released but not parsed
    // again.
    std::memcpy(bytes, &r->id, 4);
    // Only the first packet of a request starts afresh; later ones continue it.
    packet.continued = r->started != 0;
    // Counted before the submit and taken back if it is refused, so that the player holds no
    // frames that r->left lacks.
    r->left += static_cast<int32_t>(frames);
    if (SNDPKTPLAY_submit(ch->player, &packet) < 0) {
        r->left -= static_cast<int32_t>(frames);
        Release(ch, c);
        return false;
    }
    r->started = 1;
    return true;
}

void ParseEnd(SNDSTREAMCHANNEL* ch) {
    // A request that reached its total early is already gone when its file's end arrives. Without
    // this count that end would be taken for the next request's, which would finish before playing
    // anything.
    if (ch->orphanEnds > 0) {
        --ch->orphanEnds;
        return;
    }
    SNDSTRMREQUEST* r = ch->current;
    if (r && !r->ended) {
        r->ended = 1;
        // If frames are still to be played, FramesCallback finishes the request when the last of
        // them is reported.
        if (r->left == 0) Finish(ch, r);
        return;
    }
    // The file brought no header at all, so its request can only be the oldest one still waiting
    // for one.
    r = FirstWithoutHeader(ch);
    if (r) {
        Diag_Printf("sound stream: request %d ended without a header; it plays nothing", r->id);
        r->ended = 1;
        Finish(ch, r);
    }
}

bool Parse(SNDSTREAMCHANNEL* ch, STREAMCHUNKHDR* c) {
    const auto* p = reinterpret_cast<const uint8_t*>(c);
    // Id and size are read little-endian here, whereas frame count and offsets inside a data chunk
    // are big-endian.
    const uint32_t id = QV::Endian::little_get(p, 4);
    const uint32_t size = QV::Endian::little_get(p + 4, 4) & 0xFFFFFFu;
    // The header and data parsers release the chunk themselves or pass it to the player; end
    // chunks and unknown ones are released below.
    if (id == kSndStreamHeaderId) return ParseHeader(ch, c, size);
    if (id == kSndStreamDataId) return ParseData(ch, c, size);
    if (id == kSndStreamEndId) ParseEnd(ch);
    Release(ch, c);
    return true;
}

bool Held(SNDSTREAMCHANNEL* ch, SNDSTRMREQUEST* r) {
    // A request of unknown data rate is not held, since its buffered time cannot be worked out.
    if (!r || r->dataRate <= 0 || r->hold == 0) return false;
    // A negative hold waits however much is buffered.
    if (r->hold < 0) return true;
    // The ring still reading (not stalled full, not idle at the end of its files) can buffer more.
    if (BufferedMs(ch, r) < r->hold && STREAM_state(ch->ring) == 1) return true;
    // Cleared for good, so a request that has started is not held again when the ring runs low.
    r->hold = 0;
    return false;
}

void ServiceChannel(SNDSTREAMCHANNEL* ch) {
    if (ch->state == 2) {
        // The old voice plays out everything submitted before it is replaced.
        if (SNDPKTPLAY_framesoutstanding(ch->player) > 0) return;
        FreeTables(&ch->format);
        ch->format = ch->nextFormat;
        ch->attr = ch->nextAttr;
        // The stretch tables now belong to ch->format. Leaving a second set of pointers here would
        // have FreeTables free them twice.
        std::memset(&ch->nextFormat, 0, sizeof ch->nextFormat);
        SNDPKTPLAY_stop(ch->player);
        ch->voice = -1;
        StartStream(ch);
    }
    if (Held(ch, ch->current)) return;
    // While playing, no more chunks are taken than the player has slots for. Otherwise there is
    // nothing to submit to, and eight a pass are enough to reach the next header.
    int32_t budget = ch->state == 1 ? SNDPKTPLAY_submitspace(ch->player) : 8;
    while (budget-- > 0) {
        STREAMCHUNKHDR* c = STREAM_get(ch->ring);
        if (!c) break;
        if (!Parse(ch, c)) break;
    }
}

int32_t Create(STREAMHANDLE tapRing, bool tap, const SNDPLAYOPTS* opts, int32_t requests, int32_t slots,
               void* memory, int32_t size) {
    // Held from the search for a free slot until the slot is filled, so two callers cannot get the
    // same index.
    SNDSYS_entercritical();
    int32_t index = -1;
    for (int32_t i = 0; i < StreamLimit(); ++i)
        if (!sndss[i]) {
            index = i;
            break;
        }
    const int32_t need = tap ? SNDSTRM_overheadtap(requests, slots) : SNDSTRM_overhead(requests, slots);
    if (index < 0 || !memory || !opts || requests < 1 || requests > 254 || slots < 2 || size < need ||
        (tap && !tapRing)) {
        SNDSYS_leavecritical();
        return SNDERR_NOSLOT;
    }
    // Lays out the channel record, sends, requests, player and ring one after another from an
    // aligned start, as FixedSize counts them.
    auto* at = reinterpret_cast<uint8_t*>((reinterpret_cast<uintptr_t>(memory) + 31) & ~uintptr_t{31});
    uint8_t* const end = static_cast<uint8_t*>(memory) + size;
    auto* ch = reinterpret_cast<SNDSTREAMCHANNEL*>(at);
    std::memset(static_cast<void*>(ch), 0, sizeof *ch);
    at += Align32(sizeof *ch);
    ch->sends = reinterpret_cast<float*>(at);
    at += Align32(4u * static_cast<uint32_t>(Buses()));
    ch->requests = reinterpret_cast<SNDSTRMREQUEST*>(at);
    ch->requestCount = requests;
    at += Align32(sizeof(SNDSTRMREQUEST) * static_cast<uint32_t>(requests));
    const int32_t playerSize = SNDPKTPLAY_overhead(slots) + SNDPLATFORM_packetoverhead();
    // The channel goes along as user data, which is how FramesCallback finds it.
    const int32_t player = SNDPKTPLAY_create(&ReleaseCallback, &FramesCallback, ch, at, playerSize);
    if (player < 0) {
        SNDSYS_leavecritical();
        return player;
    }
    at += Align32(static_cast<uint32_t>(playerSize));
    STREAMHANDLE ring = tapRing;
    // The ring gets all the memory that remains, so a larger block means more buffering. A tap
    // reads the caller's ring and needs none.
    if (!tap) ring = STREAM_create(requests + 2, 1, 1, at, static_cast<uint32_t>(end - at));
    if (!ring) {
        SNDPKTPLAY_destroy(player);
        SNDSYS_leavecritical();
        return SNDERR_NOSLOT;
    }
    SNDPKTPLAYI_setendcallback(player, &PacketEnd);
    ch->ring = ring;
    ch->player = player;
    ch->voice = -1;
    ch->tap = tap ? 1 : 0;
    ch->pinned = 1;
    ch->opts = *opts;
    // Play options count levels to 127, while sends and channel volumes run to 1.0.
    for (int b = 0; b < Buses(); ++b) ch->sends[b] = opts->fxSend / 127.0f;
    for (int k = 0; k < 6; ++k) {
        Snd::StreamSourceChannelState& s = ch->chan[k];
        s.azimuth = -1000000.0f;
        s.pinned = 0;
        s.channel = static_cast<uint8_t>(k);
        s.volume = opts->volume / 127.0f;
        s.stream = index;
    }
    SNDLINKI_init(&ch->queued);
    SNDLINKI_init(&ch->free);
    bool first = true;
    // Looked at before this stream enters the table: the first one registers the service client
    // and the shut-down hook for all.
    for (int32_t i = 0; i < kSndMaxStreams; ++i) first &= sndss[i] == nullptr;
    if (first) {
        iSNDserveraddclient(&SNDSTRMI_service);
        sndgs.streamRestore = &SNDSTRMI_destroyall;
    }
    if (!tap) STREAM_setgreedylevel(ring, STREAM_buffersize(ring) / 3);
    sndss[index] = ch;
    // Needs the slot filled, since it looks the channel up by index. It is also what puts the
    // request records on the free list.
    SNDSTRM_purge(index);
    SNDSYS_leavecritical();
    return index;
}

int32_t Queue(int32_t index, int32_t hold, const char* name, uint32_t offset, int32_t ringRequest) {
    const bool lockAll = Snd::System::IsLockedAroundCallsToSTREAM_Queuefile();
    SNDSYS_entercritical();
    SNDSTREAMCHANNEL* ch = Ch(index);
    int32_t result = 0;
    SNDSTRMREQUEST* r = nullptr;
    if (!ch)
        result = SNDERR_BADHANDLE;
    else if (!ch->free.head)
        result = SNDERR_QUEUEFULL;
    else
        r = Req(SNDLINKI_pop(&ch->free));
    // Unless the flag asks for one lock throughout, the ring is called without it. The record
    // taken from the free list is on neither list meanwhile, so no other caller can get it.
    if (!lockAll) SNDSYS_leavecritical();
    if (r && name) {
        ringRequest = STREAM_queuefile(ch->ring, name, offset, kSndStreamEndId);
        if (ringRequest == 0) result = SNDERR_NOTFOUND;
    }
    if (!lockAll) SNDSYS_entercritical();
    if (r && result < 0) {
        // The ring did not take the file, so the record goes back and no id is used up.
        SNDLINKI_pushtail(&ch->free, &r->node);
    } else if (r) {
        std::memset(static_cast<void*>(r), 0, sizeof *r);
        SNDLINKI_pushtail(&ch->queued, &r->node);
        r->ringRequest = ringRequest;
        // Ids advance by 256 to leave the low byte for the stream index. The third request on
        // stream 2 gets 768 | 2 = 770, and 770 & 0xFF leads back to stream 2.
        ch->serial += 256;
        if (ch->serial < 0) ch->serial = 0;
        r->id = ch->serial | index;
        r->hold = hold;
        result = r->id;
    }
    SNDSYS_leavecritical();
    return result;
}

}  // namespace

// ---- Headers

int32_t SNDI_patchtohdr(const uint8_t* chunk, uint32_t size, SNDSAMPLEFORMAT* f, SNDSAMPLEATTR* a,
                        int32_t* frames) {
    // Returns 1 for a "PT" header, 2 for "GSTR" and a negative code when refused. Stretch tables
    // and user data are not copied but point into the chunk, so the caller must use or copy them
    // before releasing it.
    std::memset(f, 0, sizeof *f);
    SND_attrsetdef(a);
    *frames = 0;
    // Eight bytes of chunk id and size and four of header signature must be there before any are
    // read.
    if (size < 12) {
        Diag_Printf("sound stream: a header chunk of %u bytes holds no header; its request is refused", size);
        return SNDERR_BADHANDLE;
    }
    const uint8_t* end = chunk + size;
    const uint8_t* p = chunk + 8;
    if (p[0] == 'P' && p[1] == 'T') {
        SNDTAGCURSOR cursor{p + 4, end};
        SNDIPATCHHEADER h;
        bool more = false;
        const int32_t r = SNDI_parsetimbre(&cursor, chunk, end, &h, &more);
        if (r < 0) {
            Diag_Printf("sound stream: a \"PT\" header cannot play; its request is refused");
            return r;
        }
        f->format = h.format;
        f->channels = h.channels;
        f->rate = h.sampleRate;
        for (int c = 0; c < 6; ++c) {
            f->stretch[c] = h.stretch[c];
            f->stretchLength[c] = h.stretchLength[c];
            a->azimuth[c] = h.azimuth[c];
            a->words[c] = static_cast<uint32_t>(h.dataOffset[c]);
        }
        a->bytes0[0] = h.priority;
        a->bytes0[1] = h.bendRange;
        a->bytes4[0] = h.carried19;
        a->byte6 = h.layout;
        a->renderMode = h.renderMode;
        for (int i = 0; i < h.userDataCount && i < 4; ++i) {
            a->userData[i] = h.userData[i];
            a->userLength[i] = h.userLength[i];
        }
        *frames = h.frameCount;
        return 1;
    }
    if (std::memcmp(p, "GSTR", 4) != 0) {
        Diag_Printf("sound stream: a header chunk of unknown kind; its request is refused");
        return SNDERR_BADHANDLE;
    }
    int32_t value[46] = {};
    const uint8_t* data[46] = {};
    uint32_t length[46] = {};
    // Values for tags the header leaves out: one channel, 48000 Hz, no known length, format 10.
    // Entries are indexed by tag minus 128.
    value[130 - 128] = 1;
    value[132 - 128] = 48000;
    value[133 - 128] = 0;
    value[160 - 128] = 10;
    SNDTAGCURSOR cursor{p + 4, end};
    int users = 0;
    for (;;) {
        SNDTAG t{};
        // Running out of chunk before an end tag refuses the whole header, even if the values read
        // so far would do.
        if (!SNDI_gettag(&cursor, &t) || t.tag < 0) {
            Diag_Printf("sound stream: a \"GSTR\" header runs past its chunk; its request is refused");
            return SNDERR_BADHANDLE;
        }
        if (t.tag == kTagEndTimbre || t.tag == kTagEndPatch) break;
        // Handled apart from the table because it may occur several times; from the fifth on, the
        // blocks are ignored.
        if (t.tag == 20) {
            if (users < 4) {
                a->userData[users] = t.data;
                a->userLength[users] = t.length;
                ++users;
            }
            continue;
        }
        if (t.tag >= 128 && t.tag <= 173) {
            // A tag that is repeated replaces its earlier value, and tags outside the table are
            // skipped.
            value[t.tag - 128] = t.value;
            data[t.tag - 128] = t.data;
            length[t.tag - 128] = t.length;
        }
    }
    const int32_t channels = value[130 - 128], rate = value[132 - 128];
    // The voice record keeps its sample rate in 16 bits, hence the upper limit.
    if (channels < 1 || channels > 6 || rate <= 0 || rate > 0xFFFF || value[133 - 128] < 0) {
        Diag_Printf("sound stream: a \"GSTR\" header of %d channels at %d Hz (%d frames) is refused",
                    channels, rate, value[133 - 128]);
        return SNDERR_BADHANDLE;
    }
    f->format = static_cast<uint8_t>(value[160 - 128]);
    f->channels = static_cast<uint8_t>(channels);
    f->rate = static_cast<uint32_t>(rate);
    // The tags are not consecutive: 152 to 155 serve channels 0 to 3, and 164 and 165 serve
    // channels 4 and 5.
    static const int kStretch[6] = {152, 153, 154, 155, 164, 165};
    for (int c = 0; c < 6; ++c) {
        f->stretch[c] = data[kStretch[c] - 128];
        // The length field has 16 bits; a longer table is cut to 65535 bytes instead of wrapping
        // to a small length.
        f->stretchLength[c] =
            static_cast<uint16_t>(length[kStretch[c] - 128] > 0xFFFF ? 0xFFFF : length[kStretch[c] - 128]);
    }
    // The mixer plays it; its channels keep the default azimuths of the channel count (no offsets).
    a->renderMode = 4;
    a->byte6 = 3;
    *frames = value[133 - 128];
    return 2;
}

// The factor is bytes per frame and channel times 256. Format 7 at 48000 Hz in stereo gives 96000
// × 512 / 256 = 192000 bytes a second, format 10 gives 51000. Zero means unknown, which turns off
// holding and buffered time.
int32_t SNDSTRMI_calcdatarate(int32_t format, int32_t rate, int32_t channels) {
    int64_t k;
    switch (format) {
        case 7:
            k = 512;
            break;
        case 10:
            k = 136;
            break;
        case 4:
            k = 51;
            break;
        case 22:
            k = 102;
            break;
        case 16:
        case 23:
            return channels * 8;
        default:
            return 0;
    }
    return static_cast<int32_t>(int64_t{rate} * channels * k >> 8);
}

// ---- Channels

int32_t SNDSTRM_overhead(int32_t requests, int32_t slots) {
    // The ring arguments must match those Create passes to STREAM_create. This is the least that
    // Create accepts; anything above it goes to the ring.
    return static_cast<int32_t>(FixedSize(requests, slots) + STREAM_overhead(requests + 2, 1, 1));
}

int32_t SNDSTRM_overheadtap(int32_t requests, int32_t slots) {
    return static_cast<int32_t>(FixedSize(requests, slots));
}

int32_t SNDSTRM_create(const SNDPLAYOPTS* opts, int32_t requests, int32_t slots, void* memory, int32_t size) {
    return Create(nullptr, false, opts, requests, slots, memory, size);
}

int32_t SNDSTRM_createtap(STREAMHANDLE ring, const SNDPLAYOPTS* opts, int32_t requests, int32_t slots,
                          void* memory, int32_t size) {
    return Create(ring, true, opts, requests, slots, memory, size);
}

int32_t SNDSTRM_destroy(int32_t index) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    // Order matters here: the purge returns the player's chunks while the ring still exists, and
    // the faders are unlinked because their list nodes lie in the caller's memory, which may be
    // reused afterwards. A tap leaves the ring to its owner.
    SNDSYS_entercritical();
    SNDSTRM_purge(index);
    Snd::StreamRemoveFaders(index);
    SNDPKTPLAY_destroy(ch->player);
    if (!ch->tap) STREAM_destroy(ch->ring);
    sndss[index] = nullptr;
    bool last = true;
    for (int32_t i = 0; i < kSndMaxStreams; ++i) last &= sndss[i] == nullptr;
    // The last stream takes the service client and the shut-down hook away again.
    if (last) {
        iSNDserverremoveclient(&SNDSTRMI_service);
        sndgs.streamRestore = nullptr;
    }
    SNDSYS_leavecritical();
    return 0;
}

int32_t SNDSTRMI_destroyall() {
    for (int32_t i = 0; i < kSndMaxStreams; ++i)
        if (sndss[i]) SNDSTRM_destroy(i);
    return 0;
}

int32_t SNDSTRM_queuefile(int32_t index, int32_t holdMs, const char* name, uint32_t offset) {
    // Refused here because Queue takes a null name to mean a file that is already in the ring.
    if (!name) return SNDERR_NOTFOUND;
    return Queue(index, holdMs, name, offset, 0);
}

// For a file the ring has already been given, as with a tap; no read is started.
int32_t SNDSTRM_queuerequestid(int32_t index, int32_t holdMs, int32_t ringRequest) {
    return Queue(index, holdMs, nullptr, 0, ringRequest);
}

int32_t SNDSTRM_purge(int32_t index) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    SNDSYS_entercritical();
    // Stopping releases every packet still held, so it comes before the ring is killed. A tap's
    // ring has other readers' data and is left running.
    SNDPKTPLAY_stop(ch->player);
    ch->voice = -1;
    if (!ch->tap) STREAM_kill(ch->ring);
    FreeTables(&ch->format);
    FreeTables(&ch->nextFormat);
    SNDLINKI_init(&ch->queued);
    SNDLINKI_init(&ch->free);
    for (int32_t i = 0; i < ch->requestCount; ++i) {
        std::memset(static_cast<void*>(&ch->requests[i]), 0, sizeof ch->requests[i]);
        // A purged id then matches no record, and SNDSTRM_requeststatus reports state 3 for it.
        ch->requests[i].id = -1;
        SNDLINKI_pushtail(&ch->free, &ch->requests[i].node);
    }
    ch->current = nullptr;
    ch->state = 0;
    ch->skipping = 0;
    ch->orphanEnds = 0;
    std::memset(&ch->format, 0, sizeof ch->format);
    std::memset(&ch->nextFormat, 0, sizeof ch->nextFormat);
    std::memset(&ch->attr, 0, sizeof ch->attr);
    std::memset(&ch->nextAttr, 0, sizeof ch->nextAttr);
    SNDSYS_leavecritical();
    return 0;
}

int32_t SNDSTRM_setvol(int32_t index, int32_t channel, float volume) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    for (int k = 0; k < 6; ++k)
        if (channel < 0 || channel == k) Snd::StreamVolSetState(index, k, volume);
    return 0;
}

namespace {
void FaderTick(void* user) {
    auto* s = static_cast<Snd::StreamSourceChannelState*>(user);
    SNDSTREAMCHANNEL* ch = Ch(s->stream);
    if (!ch) return;
    s->volume += s->fadeRate;
    // Stops at the target or just past it and then takes the exact value; a rate of 0 counts as
    // arrived.
    if ((s->fadeRate > 0.0f && s->volume >= s->fadeTarget) ||
        (s->fadeRate < 0.0f && s->volume <= s->fadeTarget) || s->fadeRate == 0.0f) {
        s->volume = s->fadeTarget;
        s->fadeRate = 0.0f;
    }
    WriteVoiceVolume(ch, s->channel);
    // Unlinking from inside the callback works because SNDSYSI_variabletimerservice has already
    // fetched the next client.
    if (s->fadeRate == 0.0f) Snd::Util::RemoveVariableTimerClient(&s->client);
}
}  // namespace

int32_t SNDSTRM_autovol(int32_t index, int32_t timeMs, int32_t volume) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    const float target = static_cast<float>(volume) / 127.0f;
    if (timeMs < 1) return SNDSTRM_setvol(index, -1, target);
    for (Snd::StreamSourceChannelState& s : ch->chan) {
        Snd::Util::RemoveVariableTimerClient(&s.client);
        // Step per timer tick: from 1.0 to 0 in 1000 ms with a 20 ms period it is -0.02, so 50
        // ticks.
        const float rate = (target - s.volume) * Snd::gVariableTimerPeriod / static_cast<float>(timeMs);
        s.fadeRate = rate;
        s.fadeTarget = target;
        // A channel already at the target needs no fader and stays unlinked.
        if (rate == 0.0f) continue;
        s.client.callback = &FaderTick;
        s.client.userData = &s;
        s.client.prev = nullptr;
        s.client.next = Snd::gVariableTimerList;
        if (Snd::gVariableTimerList) Snd::gVariableTimerList->prev = &s.client;
        Snd::gVariableTimerList = &s.client;
    }
    return 0;
}

void Snd::StreamVolSetState(int32_t stream, int32_t channel, float volume) {
    SNDSTREAMCHANNEL* ch = Ch(stream);
    if (!ch || channel < 0 || channel >= 6) return;
    StreamSourceChannelState& s = ch->chan[channel];
    // A direct setting ends a running fade, which would otherwise overwrite it at its next tick.
    Util::RemoveVariableTimerClient(&s.client);
    s.fadeRate = 0.0f;
    s.volume = volume;
    WriteVoiceVolume(ch, channel);
}

void Snd::StreamRemoveFaders(int32_t stream) {
    SNDSTREAMCHANNEL* ch = Ch(stream);
    if (!ch) return;
    for (StreamSourceChannelState& s : ch->chan) Util::RemoveVariableTimerClient(&s.client);
}

int32_t SNDSTRM_pitchmult(int32_t index, int32_t multiplier) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    // The multiplier is 4.12 fixed point, so 0x4000 is four times the pitch.
    multiplier = multiplier < 0 ? 0 : multiplier > 0x4000 ? 0x4000 : multiplier;
    // Kept in the options as well, so that it also holds for a voice started later.
    ch->opts.pitchMult = static_cast<uint16_t>(multiplier);
    if (ch->voice >= 0) SNDpitchmult(ch->voice, multiplier);
    return 0;
}

int32_t SNDSTRM_timemult(int32_t index, int32_t multiplier) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    multiplier = multiplier < 2048 ? 2048 : multiplier > 8192 ? 8192 : multiplier;
    ch->opts.timeMult = static_cast<uint16_t>(multiplier);
    if (ch->voice >= 0) SNDCTRL_timemult(ch->voice, multiplier);
    return 0;
}

int32_t SNDSTRM_getprogvol(int32_t index) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    if (ch->voice >= 0) {
        // The voice's own answer comes first; without one, channel 0's level is scaled back to 0
        // to 127.
        const int32_t v = SNDCTRL_getprogvol(ch->voice);
        if (v >= 0) return v;
    }
    return SNDI_ftoiround(ch->chan[0].volume * 127.0f);
}

int32_t SNDSTRM_setgreedylevel(int32_t index, uint32_t bytes) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch) return SNDERR_BADHANDLE;
    // On a tap this changes the ring that its owner also uses.
    STREAM_setgreedylevel(ch->ring, bytes);
    return 0;
}

int32_t SNDSTRM_status(int32_t index, SNDSTREAMSTATUS* out) {
    SNDSTREAMCHANNEL* ch = Ch(index);
    if (!ch || !out) return SNDERR_BADHANDLE;
    SNDSYS_entercritical();
    out->queued = ch->queued.count;
    out->current = ch->current ? ch->current->id : -1;
    // Frames already in the player decide the time left: 24000 at 48000 Hz are 500 ms. Only when
    // it has none does the data still in the ring count.
    const int32_t outstanding = SNDPKTPLAY_framesoutstanding(ch->player);
    if (outstanding > 0 && ch->format.rate > 0)
        out->remaining = static_cast<int32_t>(int64_t{outstanding} * 1000 / ch->format.rate);
    else
        out->remaining = BufferedMs(ch, ch->current);
    SNDSYS_leavecritical();
    return 0;
}

namespace {
// Rounds to the nearest millisecond, halves away from zero: 1 frame at 2000 Hz gives 1 and -1
// frame gives -1.
int32_t Ms(int64_t frames, uint32_t rate) {
    if (rate == 0) return 0;
    const int64_t n = frames * 1000;
    const int64_t r = static_cast<int64_t>(rate);
    return static_cast<int32_t>(n >= 0 ? (n + r / 2) / r : -((-n + r / 2) / r));
}
}  // namespace

int32_t SNDSTRM_requeststatus(int32_t id, SNDREQUESTSTATUS* out) {
    if (!out) return SNDERR_BADHANDLE;
    *out = SNDREQUESTSTATUS{3, 0, 0, 0};
    // Tested before masking, since -1 would otherwise turn into stream 255.
    SNDSTREAMCHANNEL* ch = id >= 0 ? Ch(id & 0xFF) : nullptr;
    if (!ch) return SNDERR_BADHANDLE;
    SNDSYS_entercritical();
    for (SNDLINKNODE* n = ch->queued.head; n; n = n->next.get()) {
        const SNDSTRMREQUEST* r = Req(n);
        if (r->id != id) continue;
        // 0 waits for its header, 1 has been read but submitted nothing, 2 has given packets to
        // the player.
        out->state = !r->headerRead ? 0 : r->started ? 2 : 1;
        const uint32_t rate = ch->format.rate;
        out->position = Ms(r->played, rate);
        out->length = Ms(r->total, rate);
        // A total of 0, or one already passed, reports nothing remaining instead of a negative
        // time.
        out->remaining = Ms(r->total > r->played ? r->total - r->played : 0, rate);
        break;
    }
    SNDSYS_leavecritical();
    return 0;
}

void SNDSTRMI_service() {
    SNDSYS_entercritical();
    for (int32_t i = 0; i < kSndMaxStreams; ++i) {
        SNDSTREAMCHANNEL* ch = sndss[i];
        // A tap keeps taking its chunks even with nothing queued, so its reader's ring never stalls on
        // them.
        if (ch && (ch->queued.count > 0 || ch->tap)) ServiceChannel(ch);
    }
    SNDSYS_leavecritical();
}
