/*
 * Builds audio session chunks in memory and packs them into one .gcb file. AudioSessionWriteGcb
 * drives the work: it gets bytes from AudioHdrWrite and AudioInsWrite, adds the banks it was given
 * as they are, and hands the chunks to a GcbWriter. AudioStmWrite stands apart: its header joins a
 * session only when the caller stores it in stmHeader. The chunk writers grow zero-filled vectors
 * and patch offsets in by position, so a byte that is not set stays zero.
 */
#include "tools/writers/AudioSessionWriter.h"

#include <algorithm>
#include <cstring>

#include "platform/base/Endian.h"
#include "platform/base/FourCC.h"
#include "tools/writers/GcbWriter.h"

namespace {

// These helpers overwrite bytes that must already exist, so the caller resizes the vector first.
void Put8(std::vector<uint8_t>& o, size_t at, uint8_t v) { o[at] = v; }
void Put16(std::vector<uint8_t>& o, size_t at, uint16_t v) { StoreBig<uint16_t>(&o[at], v); }
void Put32(std::vector<uint8_t>& o, size_t at, uint32_t v) { StoreBig<uint32_t>(&o[at], v); }
void PutF(std::vector<uint8_t>& o, size_t at, float v) {
    uint32_t u;
    // Copies the float's bit pattern so that it can go through the same big-endian store as an
    // integer.
    std::memcpy(&u, &v, 4);
    Put32(o, at, u);
}

}  // namespace

uint32_t AudioNameHash(const std::string& name) {
    uint32_t h = 0;
    for (char ch : name) {
        // Bytes from 0x80 up are sign-extended, so they enter the hash as negative numbers modulo
        // 2^32. "Ab" hashes as "ab": 97 * 33 + 98 = 3299.
        int32_t c = static_cast<int8_t>(ch);
        if (c >= 'A' && c <= 'Z') c += 'a' - 'A';
        if (c == '\\') c = '/';
        h = h * 33u + static_cast<uint32_t>(c);
    }
    return h;
}

std::vector<uint8_t> AudioHdrWrite(const std::vector<AudioTemplate>& templates, std::string* error) {
    const uint32_t n = static_cast<uint32_t>(templates.size());
    // Even an empty list gives a 20-byte header, so an empty result can only mean failure.
    // AudioSessionWriteGcb relies on this.
    std::vector<uint8_t> out(20 + 4 * n, 0);
    Put32(out, 4, n);
    std::vector<std::vector<uint8_t>> commandBlocks;
    std::vector<std::pair<size_t, size_t>> commandFixups;  // (track word position, block index)
    std::vector<std::pair<uint32_t, uint32_t>> ids;
    const size_t base = out.size();
    for (uint32_t i = 0; i < n; ++i) {
        const AudioTemplate& t = templates[i];
        if (t.tracks.size() > 8) {
            if (error) *error = "template " + t.name + " has more than 8 tracks";
            return {};
        }
        const uint32_t id = t.id ? t.id : AudioNameHash(t.name);
        ids.push_back({id, i});
        const size_t at = out.size();
        // Offsets count from the end of the offset table. If the first template has one track it
        // takes 16 + 32 bytes, so the second one's offset is 48.
        Put32(out, 20 + 4 * i, static_cast<uint32_t>(at - base));
        out.resize(at + 16 + 32 * t.tracks.size(), 0);
        Put32(out, at, id);
        Put8(out, at + 4, static_cast<uint8_t>(t.tracks.size()));
        Put8(out, at + 7, t.flags);
        PutF(out, at + 8, t.maxDistance);
        Put16(out, at + 12, static_cast<uint16_t>(t.kind));
        for (size_t k = 0; k < t.tracks.size(); ++k) {
            const AudioTrack& tr = t.tracks[k];
            const size_t p = at + 16 + 32 * k;
            int cpr = tr.cmdsPerRow;
            // A negative count is derived from the commands and is at least 1: positions 0 and 3
            // give 4. An explicit count is kept, and commands beyond it are rejected below.
            if (cpr < 0) {
                cpr = 1;
                for (const AudioCommand& c : tr.commands) cpr = std::max(cpr, c.position + 1);
            }
            out[p] = static_cast<uint8_t>(tr.flags & 0xFF);  // little-endian in the file
            out[p + 1] = static_cast<uint8_t>(tr.flags >> 8);
            Put8(out, p + 2, tr.rowChoice);
            Put8(out, p + 3, tr.slots);
            Put8(out, p + 4, static_cast<uint8_t>(cpr));
            Put16(out, p + 6, static_cast<uint16_t>(tr.rowCount < 0 ? tr.rowsPerGroup : tr.rowCount));
            Put8(out, p + 8, static_cast<uint8_t>(k));
            Put8(out, p + 9, tr.rowsPerGroup);
            Put8(out, p + 10, tr.groups);
            Put8(out, p + 12, tr.forcedGroup);
            Put8(out, p + 13, tr.subMix);
            PutF(out, p + 20, tr.distScale);
            Put32(out, p + 24, tr.instrument);
            // The command offset at p + 28 stays zero for such a track, and its commands are
            // neither checked nor written.
            if (tr.flags & 0x8) continue;  // stream tracks run no commands
            // Eight bytes per command, for the full grid of groups, rows and positions. Places
            // without a command stay zero. The 8ull makes the product 64-bit.
            std::vector<uint8_t> block(8ull * tr.groups * tr.rowsPerGroup * static_cast<uint32_t>(cpr), 0);
            for (const AudioCommand& c : tr.commands) {
                // This test must come before the index is computed, because a bad row or position
                // could otherwise land in another row's place. One bad command discards the whole
                // result.
                if (c.group >= tr.groups || c.row >= tr.rowsPerGroup || c.position >= cpr || c.group < 0 ||
                    c.row < 0 || c.position < 0) {
                    if (error) *error = "template " + t.name + ": a command lies outside its track's groups, rows or positions";
                    return {};
                }
                // Group, then row, then position. With 2 rows per group and 3 positions, group 1,
                // row 1, position 2 gives (1 * 2 + 1) * 3 + 2 = 11, which is byte 88.
                const size_t idx = (static_cast<size_t>(c.group) * tr.rowsPerGroup + c.row) * cpr + c.position;
                Put16(block, 8 * idx, c.delay);
                block[8 * idx + 2] = c.op;
                block[8 * idx + 3] = c.a;
                Put32(block, 8 * idx + 4, c.b);
            }
            // Where the block will land is not known until the templates and the id table are
            // complete, so the place to patch is remembered as an index, which stays valid while
            // the vector grows.
            commandFixups.push_back({p + 28, commandBlocks.size()});
            commandBlocks.push_back(std::move(block));
        }
    }
    // Pairs compare by id and then by index, so templates with equal ids stay in list order.
    std::stable_sort(ids.begin(), ids.end());
    // Taken before the id table is appended, while the end of the vector is still the table's
    // start.
    Put32(out, 16, static_cast<uint32_t>(out.size()));
    for (const auto& [id, index] : ids) {
        const size_t at = out.size();
        out.resize(at + 8, 0);
        Put32(out, at, id);
        out[at + 4] = static_cast<uint8_t>(index);
    }
    const size_t commands = out.size();
    Put32(out, 12, static_cast<uint32_t>(commands));
    std::vector<size_t> blockAt;
    for (const auto& b : commandBlocks) {
        // Block offsets count from the start of the command area, not of the chunk, so the first
        // block has offset 0.
        blockAt.push_back(out.size() - commands);
        out.insert(out.end(), b.begin(), b.end());
    }
    for (const auto& [pos, block] : commandFixups) Put32(out, pos, static_cast<uint32_t>(blockAt[block]));
    return out;
}

std::vector<uint8_t> AudioInsWrite(const std::vector<AudioInstrument>& instruments,
                                   const std::vector<uint16_t>& loopingPatches) {
    std::vector<uint8_t> out(28 + 12 * instruments.size(), 0);
    Put32(out, 4, 0xFFFFFFFFu);
    out[20] = static_cast<uint8_t>(instruments.size());
    out[23] = static_cast<uint8_t>(loopingPatches.size());
    for (size_t i = 0; i < instruments.size(); ++i) {
        Put32(out, 28 + 12 * i, instruments[i].id);
        Put16(out, 28 + 12 * i + 4, static_cast<uint16_t>(instruments[i].firstPatch));
    }
    if (!loopingPatches.empty()) {
        // Set only when there are looping patches; otherwise the list offset stays zero.
        Put32(out, 24, static_cast<uint32_t>(out.size()));
        for (uint16_t p : loopingPatches) {
            out.resize(out.size() + 2);
            Put16(out, out.size() - 2, p);
        }
    }
    return out;
}

uint8_t AudioPlaylistSlot(uint32_t number) {
    switch (number) {
        case 0: case 14: case 15: case 17: case 18: case 20:
            return 1;
        case 22: case 23:
            return 2;
        default:
            return 0;
    }
}

// Both outputs are replaced, not appended to, and must be two different vectors. Playlists without
// streams still get their 16-byte entry, so numbers match list positions.
void AudioStmWrite(const std::vector<AudioPlaylist>& playlists, std::vector<uint8_t>* header,
                   std::vector<uint8_t>* streamFile) {
    std::vector<uint8_t>& h = *header;
    const uint32_t p = static_cast<uint32_t>(playlists.size());
    h.assign(16 + 4 * p, 0);
    Put32(h, 8, p);
    streamFile->clear();
    for (uint32_t i = 0; i < p; ++i) {
        const size_t at = h.size();
        Put32(h, 16 + 4 * i, static_cast<uint32_t>(at));
        h.resize(at + 16 + 8 * playlists[i].streams.size(), 0);
        Put16(h, at + 6, static_cast<uint16_t>(playlists[i].streams.size()));
        h[at + 14] = AudioPlaylistSlot(i);
        h[at + 15] = static_cast<uint8_t>(i);
        for (size_t s = 0; s < playlists[i].streams.size(); ++s) {
            // Recorded before the bytes are added. After a first stream of 3,000 bytes the file is
            // padded to 4,096, and that is the second stream's offset.
            Put32(h, at + 16 + 8 * s, static_cast<uint32_t>(streamFile->size()));
            const auto& bytes = playlists[i].streams[s];
            streamFile->insert(streamFile->end(), bytes.begin(), bytes.end());
            // Each stream starts on a 2,048-byte boundary, as a reader's block would.
            streamFile->resize((streamFile->size() + 2047) & ~size_t(2047), 0);
        }
    }
    // The total includes the last stream's padding.
    Put32(h, 12, static_cast<uint32_t>(streamFile->size()));
}

bool AudioSessionWriteGcb(const AudioSession& session, std::vector<uint8_t>* out, std::string* error) {
    gcb::GcbWriter w;
    // The id must have at least four characters, as they are read one by one. The data comes by
    // value: fresh chunks are moved in, while the session's own banks are copied.
    auto add = [&](const char* id, std::vector<uint8_t> data) {
        gcb::ClientChunk c;
        c.id = FourCC(id[0], id[1], id[2], id[3]);
        c.subId = session.subId;
        c.data = std::move(data);
        w.AddChunk(std::move(c));
    };
    if (!session.templates.empty()) {
        std::vector<uint8_t> hdr = AudioHdrWrite(session.templates, error);
        // The reason is already in error, set by AudioHdrWrite; nothing has been written to out
        // yet.
        if (hdr.empty()) return false;
        add("ahdr", std::move(hdr));
    }
    // Instruments and looping patches go out only together with a bank; without one they are
    // ignored.
    if (!session.bank.empty()) {
        add("ains", AudioInsWrite(session.instruments, session.loopingPatches));
        add("abnk", session.bank);
    }
    if (!session.wrapperBank.empty()) add("sbnk", session.wrapperBank);
    if (!session.stmHeader.empty()) add("astm", session.stmHeader);
    return w.Write(out, error);
}
