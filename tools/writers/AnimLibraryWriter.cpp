/*
 * Builds binary animation files in memory: clip lookup libraries, clip banks, packed clip archives
 * with their index, and the set of sample files that uses them. WriteClipFile packs images through
 * RefEncode and returns their offsets, which WriteSASH turns into an index chunk. WriteSAL lays
 * out a library whose tree leads from state to emotion to club to shot, ending in a span of clip
 * alternatives. DiscAnimationFiles joins these steps, while FlagLibrary makes a library that
 * carries its own clips. Multi-byte fields are little-endian, except the size in RefEncode's
 * header.
 */
#include "tools/writers/AnimLibraryWriter.h"

#include <cmath>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <set>
#include <tuple>

#include "tools/writers/CourseWriter.h"
#include "tools/writers/GcbWriter.h"

namespace animlib {

namespace {

// Stores the low 16 bits, low byte first, so -1 becomes FF FF, the mark for an empty tree slot.
// Higher bits are dropped, so tree offsets and list positions must fit in 16 bits.
void Put16(Bytes& b, size_t at, int32_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(uint32_t(v) >> 8);
}
void Put32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
// Rounds up to a multiple of 16: 33 gives 48, while 48 stays 48.
size_t Align16(size_t v) { return (v + 15) & ~size_t(15); }

}  // namespace

// Order of the output: 328-byte header, then for a bank-backed library the 32-bit refs and the
// tree. Otherwise 16-bit record indices, padding to 16, 36-byte records, the tree and any embedded
// clips. The tree is built first because the header needs its size and node offsets.
Bytes WriteSAL(const Library& lib) {
    // The SKA table: the lists' alternatives, in list order.
    std::vector<std::string> names;  // record-backed
    std::vector<int32_t> refs;       // bank-backed
    std::vector<std::pair<int32_t, int32_t>> listSpan;  // first, count per list
    for (const List& l : lib.lists) {
        const int32_t first = static_cast<int32_t>(lib.bankBacked ? refs.size() : names.size());
        if (lib.bankBacked) refs.insert(refs.end(), l.refs.begin(), l.refs.end());
        else names.insert(names.end(), l.names.begin(), l.names.end());
        // Lists own consecutive entries of the table, so a start and a count describe one. After
        // four one-name lists, a fifth with two names gets first 4 and count 2.
        listSpan.push_back({first, static_cast<int32_t>(lib.bankBacked ? l.refs.size() : l.names.size())});
    }
    const uint32_t N = static_cast<uint32_t>(lib.bankBacked ? refs.size() : names.size());
    std::vector<std::string> records;
    std::vector<uint16_t> index;
    std::vector<int16_t> refCount;
    if (!lib.bankBacked) {
        // Names repeated across lists share one record, numbered by first appearance, and refCount
        // tells how many table entries point at it. For idle, swing, putt, swing the indices are
        // 0, 1, 2, 1 and swing has count 2.
        for (const std::string& n : names) {
            auto it = std::find(records.begin(), records.end(), n);
            if (it == records.end()) {
                records.push_back(n);
                refCount.push_back(0);
                it = records.end() - 1;
            }
            const size_t r = static_cast<size_t>(it - records.begin());
            index.push_back(static_cast<uint16_t>(r));
            ++refCount[r];
        }
        // Extra names get a record but no index entry, so their count stays 0. Names already
        // present are skipped.
        for (const std::string& n : lib.extraRecords)
            if (std::find(records.begin(), records.end(), n) == records.end()) {
                records.push_back(n);
                refCount.push_back(0);
            }
    }
    const uint32_t R = static_cast<uint32_t>(records.size());

    // The tree: state nodes with their default lists, emotion nodes, club nodes with their lists; the
    // library default list last.
    Bytes tree;
    // Appends zeroed bytes and hands back an offset rather than a pointer, since a later resize
    // may move the tree's storage. The nodes refer to one another by these same offsets, counted
    // from the start of the tree.
    auto add = [&](size_t size) {
        const size_t at = tree.size();
        tree.resize(at + size, 0);
        return at;
    };
    // A list entry takes 8 bytes: count, first table position, then the list's 32-bit word.
    auto writeList = [&](size_t i) {
        const size_t at = add(8);
        Put16(tree, at, listSpan[i].second);
        Put16(tree, at + 2, listSpan[i].first);
        Put32(tree, at + 4, lib.lists[i].word);
        return static_cast<int32_t>(at);
    };
    std::array<int32_t, 21> stateOffsets;
    stateOffsets.fill(-1);
    int32_t libDefault = -1;
    for (int32_t s = 0; s < 21; ++s) {
        std::vector<size_t> mine;
        for (size_t i = 0; i < lib.lists.size(); ++i)
            if (lib.lists[i].state == s) mine.push_back(i);
        if (mine.empty()) continue;
        const size_t sn = add(20);
        stateOffsets[s] = static_cast<int32_t>(sn);
        // A state node has nine 16-bit slots: the default list, then emotions 0 to 7. They start
        // at -1 because 0 is a valid tree offset; the last two bytes stay zero.
        for (int k = 0; k < 9; ++k) Put16(tree, sn + 2 * k, -1);
        // When several lists claim the same slot, the last one written wins. The earlier ones
        // still take up 8 bytes in the tree.
        for (size_t i : mine)
            if (lib.lists[i].emotion == -1) Put16(tree, sn, writeList(i));
        for (int32_t e = 0; e < 8; ++e) {
            std::vector<size_t> emo;
            for (size_t i : mine)
                if (lib.lists[i].emotion == e) emo.push_back(i);
            if (emo.empty()) continue;
            // Six club slots and two zero bytes. The 14-byte size is what throws the tree off
            // 4-byte alignment, hence the padding before club nodes.
            const size_t en = add(14);
            Put16(tree, sn + 2 + 2 * e, static_cast<int32_t>(en));
            for (int k = 0; k < 6; ++k) Put16(tree, en + 2 * k, -1);
            for (int32_t c = 0; c < 6; ++c) {
                std::vector<size_t> club;
                for (size_t i : emo)
                    if (lib.lists[i].club == c) club.push_back(i);
                if (club.empty()) continue;
                if (tree.size() & 3) add(2);  // keep club nodes on 4-byte boundaries
                const size_t cn = add(32);
                Put16(tree, en + 2 * c, static_cast<int32_t>(cn));
                // Twelve slots start at byte 2: first the club's default list, then shots 0 to 10.
                // A shot number s lands at byte 4 + 2s, so 10 fills the last slot, at byte 24.
                for (int k = 0; k < 12; ++k) Put16(tree, cn + 2 + 2 * k, -1);
                for (size_t i : club) {
                    const int32_t off = writeList(i);
                    if (lib.lists[i].shot == -1) Put16(tree, cn + 2, off);
                    else Put16(tree, cn + 4 + 2 * lib.lists[i].shot, off);
                }
            }
        }
    }
    for (size_t i = 0; i < lib.lists.size(); ++i)
        if (lib.lists[i].state == -1) libDefault = writeList(i);

    const bool embedded = !lib.bankBacked && !lib.embedded.empty();
    Bytes out(328, 0);
    // The header has room for 64 states, but only the first 21 can have a node; the rest are
    // written as -1.
    for (int32_t s = 0; s < 64; ++s) Put32(out, 4 * s, static_cast<uint32_t>(s < 21 ? stateOffsets[s] : -1));
    std::memcpy(out.data() + 256, lib.checksum.data(), 8);
    Put32(out, 264, lib.value264);
    Put32(out, 268, static_cast<uint32_t>(libDefault));
    Put32(out, 272, static_cast<uint32_t>(tree.size()));
    Put32(out, 276, N);
    Put32(out, 280, R);
    Put32(out, 300, lib.totalClipSize);
    Put32(out, 312, lib.bankBacked ? 1 : 0);
    Put32(out, 316, embedded ? 1 : 0);
    // Bank-backed libraries end here: they have no names, hence no records, and the tree follows
    // the refs without padding.
    if (lib.bankBacked) {
        for (int32_t v : refs) {
            out.resize(out.size() + 4);
            Put32(out, out.size() - 4, static_cast<uint32_t>(v));
        }
        out.insert(out.end(), tree.begin(), tree.end());
        return out;
    }
    for (uint16_t v : index) {
        out.resize(out.size() + 2);
        Put16(out, out.size() - 2, v);
    }
    out.resize(Align16(out.size()), 0);
    // Embedded clip offsets.
    std::vector<uint32_t> clipOffsets(R, 0);
    Bytes clipData;
    // Clips are laid out in record order, so an embedded clip whose name has no record is left
    // out. Offsets count from the start of the clip data and are multiples of 16.
    for (uint32_t r = 0; r < R; ++r) {
        auto it = lib.embedded.find(records[r]);
        if (it == lib.embedded.end()) continue;
        clipData.resize(Align16(clipData.size()), 0);
        clipOffsets[r] = static_cast<uint32_t>(clipData.size());
        clipData.insert(clipData.end(), it->second.begin(), it->second.end());
    }
    for (uint32_t r = 0; r < R; ++r) {
        const size_t at = out.size();
        out.resize(at + 36, 0);
        // The name field is 16 bytes, zero-padded when shorter. A name of 16 characters fills it
        // with no terminator, and longer ones are cut.
        std::memcpy(out.data() + at, records[r].data(), std::min<size_t>(records[r].size(), 16));
        Put16(out, at + 16, refCount[r]);
        Put16(out, at + 18, lib.recordFlags);
        auto it = lib.embedded.find(records[r]);
        // The size tells whether the record has a clip, since an offset of 0 is both the first
        // clip's place and the value for a record without one.
        Put32(out, at + 24, it == lib.embedded.end() ? 0 : static_cast<uint32_t>(it->second.size()));
        Put32(out, at + 28, clipOffsets[r]);
    }
    out.insert(out.end(), tree.begin(), tree.end());
    if (embedded) {
        // The clip offsets were aligned relative to their own block, so the block itself must
        // start on a 16-byte boundary for clips to be aligned in the file.
        out.resize(Align16(out.size()), 0);
        out.insert(out.end(), clipData.begin(), clipData.end());
    }
    return out;
}

// A 32-byte header with checksum and count, a table of 32-bit offsets, then the clips on 16-byte
// boundaries. Offsets count from the first clip: with three clips the table ends at 44, the data
// starts at 48, and the first offset is 0.
Bytes WriteBNK(const std::array<uint8_t, 8>& checksum, const std::vector<Bytes>& clips) {
    Bytes out(32 + 4 * clips.size(), 0);
    std::memcpy(out.data(), checksum.data(), 8);
    Put32(out, 8, static_cast<uint32_t>(clips.size()));
    out.resize(Align16(out.size()), 0);
    const size_t dataStart = out.size();
    for (size_t i = 0; i < clips.size(); ++i) {
        out.resize(Align16(out.size()), 0);
        Put32(out, 32 + 4 * i, static_cast<uint32_t>(out.size() - dataStart));
        out.insert(out.end(), clips[i].begin(), clips[i].end());
    }
    return out;
}

// Entries are 28 bytes: offset, packed size, 16 bytes of name, and four bytes left zero.
Bytes WriteSASH(const std::vector<IndexRecord>& records) {
    Bytes out(28 * records.size(), 0);
    for (size_t i = 0; i < records.size(); ++i) {
        Put32(out, 28 * i, records[i].offset);
        Put32(out, 28 * i + 4, records[i].storedSize);
        std::memcpy(out.data() + 28 * i + 8, records[i].name.data(), std::min<size_t>(records[i].name.size(), 16));
    }
    return out;
}

// Compresses with a greedy search for earlier matches. The five-byte header ends in the unpacked
// size as 24 bits, high byte first, so 70000 is 01 11 70. Ten equal bytes x become the commands 85
// 40 00, x, FC: one literal, then nine bytes copied from distance 1.
Bytes RefEncode(const Bytes& data) {
    Bytes out = {0x10, 0xFB, uint8_t(data.size() >> 16), uint8_t(data.size() >> 8), uint8_t(data.size())};
    size_t pos = 0, literalStart = 0;
    auto flushLiterals = [&](size_t upto) {
        // Whole runs of 4 to 112 literals; 0 to 3 are left for the next command.
        while (upto - literalStart >= 4) {
            // Run lengths are multiples of 4, coded E0 for 4 up to FB for 112. The limit keeps run
            // codes below FC, which starts the closing command. With 118 bytes pending, runs of
            // 112 and 4 go out and 2 remain.
            const size_t n = std::min<size_t>((upto - literalStart) & ~size_t(3), 112);
            out.push_back(uint8_t(0xE0 + (n - 4) / 4));
            out.insert(out.end(), data.begin() + literalStart, data.begin() + literalStart + n);
            literalStart += n;
        }
    };
    while (pos < data.size()) {
        // The longest earlier match within 16,384 bytes (a medium copy: 4 to 67 bytes).
        size_t bestLen = 0, bestDist = 0;
        const size_t lo = pos > 16384 ? pos - 16384 : 0;
        // Searches from the nearest position backwards, and only a strictly longer match replaces
        // the best, so ties keep the shortest distance. A match may run past pos into the bytes it
        // is producing, which is how repeated bytes are packed.
        for (size_t c = pos; c-- > lo && bestLen < 67;) {
            size_t l = 0;
            while (l < 67 && pos + l < data.size() && data[c + l] == data[pos + l]) ++l;
            if (l > bestLen) {
                bestLen = l;
                bestDist = pos - c;
            }
            // Beyond 2,048 bytes back, a match of 8 or more is good enough, which bounds the
            // search time at the price of some longer matches.
            if (pos - c > 2048 && bestLen >= 8) break;
        }
        // The copy command cannot express fewer than 4 bytes, so this byte stays pending as a
        // literal.
        if (bestLen < 4) {
            ++pos;
            continue;
        }
        flushLiterals(pos);
        const size_t lits = pos - literalStart;  // 0 to 3
        const size_t d = bestDist - 1;
        // Three command bytes: length less 4 in the low six bits, then the literal count in the
        // top two bits above a 14-bit distance less 1. The maximum distance of 16,384 is therefore
        // stored as 16,383. The pending literals follow and are output before the copy.
        out.push_back(uint8_t(0x80 + (bestLen - 4)));
        out.push_back(uint8_t((lits << 6) | (d >> 8)));
        out.push_back(uint8_t(d & 0xFF));
        out.insert(out.end(), data.begin() + literalStart, data.begin() + pos);
        pos += bestLen;
        literalStart = pos;
    }
    flushLiterals(data.size());
    const size_t rest = data.size() - literalStart;
    // The closing command carries the last 0 to 3 literals in its low two bits and is written even
    // for empty input.
    out.push_back(uint8_t(0xFC + rest));
    out.insert(out.end(), data.begin() + literalStart, data.end());
    return out;
}

// Packs clips one after another and records where each landed. The gap goes between clips, before
// rounding: with align 2048 and gap 16, a first clip of 100 packed bytes puts the second at 2048.
// The recorded size excludes padding, and the whole file is filled up to a multiple of 2,048.
ClipFile WriteClipFile(const std::vector<std::pair<std::string, Bytes>>& clips, uint32_t align, uint32_t gap) {
    ClipFile f;
    // An alignment of 0 means none; 1 avoids dividing by zero below.
    if (align == 0) align = 1;
    for (const auto& [name, image] : clips) {
        size_t at = f.bytes.size();
        if (!f.index.empty()) at += gap;
        at = (at + align - 1) / align * align;
        const Bytes packed = RefEncode(image);
        f.bytes.resize(at, 0);
        f.bytes.insert(f.bytes.end(), packed.begin(), packed.end());
        f.index.push_back({static_cast<uint32_t>(at), static_cast<uint32_t>(packed.size()), name});
    }
    f.bytes.resize((f.bytes.size() + 2047) / 2048 * 2048, 0);
    return f;
}

std::vector<std::pair<std::string, Bytes>> GolferClipImages() {
    std::vector<std::pair<std::string, Bytes>> out;
    // The binding is by value because the clip's own name is overwritten to match its key before
    // it is written.
    for (auto [name, clip] : anim::GolferClips()) {
        clip.name = name;
        out.push_back({name, anim::WriteClip(clip)});
    }
    // Renamed copies give the libraries more distinct clips to pick from.
    const auto base = anim::GolferClips();
    for (const char* extra : {"react_good", "react_bad"}) {
        anim::Clip c = base.back().second;
        c.name = extra;
        out.push_back({extra, anim::WriteClip(c)});
    }
    for (const auto& [name, clip] : anim::GolferFidgetClips()) out.push_back({name, anim::WriteClip(clip)});
    // A second swing, so that golfers pick different swing clips and every one of them swings.
    for (const auto& [name, clip] : base)
        if (name == "swing") {
            anim::Clip c = clip;
            c.name = "swing_b";
            out.push_back({"swing_b", anim::WriteClip(c)});
        }
    return out;
}

Bytes FlagLibrary() {
    // The skin hangs the cloth on the pole bone (bone 1): each clip turns that bone to and fro about the
    // pole, a little and slowly in a calm, further and faster in a breeze and in a wind. Every clip ends
    // where it starts, so that it loops without a jump. The rig bone is the game's to turn to the wind.
    struct Look {
        const char* name;
        float degrees;
        int frames;  // one swing there and back, at 30 frames a second
    } const looks[] = {{"flagcalm", 8.0f, 60}, {"flagbrzy", 18.0f, 30}, {"flagwind", 28.0f, 16}};
    Library lib;
    lib.lists = {{-1, 0, 0, 0, {"flagcalm", "flagbrzy", "flagwind"}}};
    for (const Look& l : looks) {
        anim::Clip c;
        c.name = l.name;
        c.frameTime = 1.0f / 30.0f;
        c.lastFrame = int16_t(l.frames);
        c.length = float(l.frames) * c.frameTime;
        c.channels.resize(3);
        anim::Channel& pole = c.channels[1];
        pole.kind = anim::Kind::Bits16;
        // The end frame is included, so there is one key more than frames, and the last key equals
        // the first.
        for (int f = 0; f <= l.frames; ++f) {
            const double turn = l.degrees / 360.0 * std::sin(2.0 * 3.14159265358979 * f / l.frames);
            // Angles are fractions of a full turn in 65,536 steps. Eight degrees gives 1456; the
            // opposite swing gives -1456, which wraps to 64080. Going through a signed integer
            // makes that wrap well defined.
            pole.angles.push_back({0, uint16_t(int32_t(std::lround(turn * 65536.0))), 0});
        }
        c.channels[2].kind = anim::Kind::Const;
        c.channels[2].angles = {{0, 0, 0}};
        lib.embedded[l.name] = anim::WriteClip(c);
    }
    return WriteSAL(lib);
}

// No clips are embedded, so WriteSAL stores only names. Its ten list entries share eight records,
// as idle and swing each appear twice.
Library SampleBaseLibrary() {
    Library base;
    base.lists = {{-1, 0, 0, 0, {"idle"}},
                  {0, 0, 0, 0, {"swing"}},
                  {0, 0, 2, -1, {"putt"}},
                  {0, -1, 0, 0, {"swing"}},
                  {5, 5, 0, -1, {"react_good", "idle"}},
                  {5, 2, 0, -1, {"react_bad"}},
                  {2, -1, 0, 0, {"fidget", "fidget_look"}},
                  {3, -1, 0, 0, {"fidget_idle"}}};
    base.recordFlags = 0x20;
    return base;
}

// Returns file contents keyed by path. If any container fails to write, the result is an empty map
// rather than a partial one.
std::map<std::string, Bytes> DiscAnimationFiles(const std::vector<int32_t>& sets, std::string* error, int32_t fans) {
    std::map<std::string, Bytes> files;
    const auto clips = GolferClipImages();
    const ClipFile sac = WriteClipFile(clips);
    files["data/StmFiles/malesac.sas"] = sac.bytes;
    files["data/StmFiles/femsac.sas"] = sac.bytes;
    const Library base = SampleBaseLibrary();
    gcb::GcbWriter glb;
    glb.AddChunk([&] {
        gcb::ClientChunk c = course::Chunk("SASH", WriteSASH(sac.index));
        c.subId = 0;
        return c;
    }());
    // The index and the library are both added twice, with subId 0 and 1 and identical contents,
    // just as both .sas files hold the same bytes.
    glb.AddChunk([&] {
        gcb::ClientChunk c = course::Chunk("SASH", WriteSASH(sac.index));
        c.subId = 1;
        return c;
    }());
    for (uint32_t g = 0; g < 2; ++g) {
        gcb::ClientChunk c = course::Chunk("SAL ", WriteSAL(base));
        c.subId = g;
        glb.AddChunk(c);
    }
    Bytes bytes;
    if (!glb.Write(&bytes, error)) return {};
    files["data/StmFiles/GlbAnm.gcb"] = bytes;
    // Each golfer replaces the swing with its own pick of the two swings and adds a long-putt list.
    auto patchFile = [&](const char* pattern, int32_t number, bool firstSwing) {
        Library patch;
        patch.lists = {{0, 0, 0, 0, {firstSwing ? "swing" : "swing_b"}}, {0, 0, 2, 7, {"putt"}}};
        patch.recordFlags = 0x20;
        gcb::GcbWriter w;
        w.AddChunk(course::Chunk("CSAL", WriteSAL(patch)));
        Bytes b;
        if (!w.Write(&b, error)) return false;
        char name[64];
        std::snprintf(name, sizeof name, pattern, number);
        files[name] = b;
        return true;
    };
    // File numbers start at 1 while sets start at 0, so set 0 gives 01sal.gcb with swing_b and set
    // 1 gives 02sal.gcb with swing. Fans are already counted from 1, so fan 1 gets swing.
    for (int32_t set : sets)
        if (!patchFile("data/Char/ChrSal/%02dsal.gcb", set + 1, set % 2)) return {};
    for (int32_t fan = 1; fan <= fans; ++fan)
        if (!patchFile("data/Char/FanSal/%02dsal.gcb", fan, fan % 2)) return {};
    return files;
}

}  // namespace animlib
