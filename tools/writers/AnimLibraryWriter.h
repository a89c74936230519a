// Writing animation libraries (SAL images), clip banks (BNK images), clip-file indices ('SASH') and clip
// files (clips compressed with a REF encoder), byte for byte, little-endian, from short descriptions;
// and the animation files of a disc made from the writers' golfer.
#pragma once

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "tools/writers/AnimWriter.h"

namespace animlib {

using Bytes = std::vector<uint8_t>;

// One list of the tree. A key of -1 selects the default of that level: state -1 the library default,
// emotion -1 the state's default, shot -1 the club's default (club must then be 0..5).
struct List {
    List() = default;
    List(int32_t s, int32_t e, int32_t c, int32_t t, std::vector<std::string> n = {}, std::vector<int32_t> r = {},
         uint32_t w = 0)
        : state(s), emotion(e), club(c), shot(t), names(std::move(n)), refs(std::move(r)), word(w) {}
    int32_t state = 0, emotion = 0, club = 0, shot = 0;
    std::vector<std::string> names;  // record-backed libraries: the alternatives' clip names
    std::vector<int32_t> refs;       // bank-backed libraries: the alternatives' bank references
    uint32_t word = 0;               // the list's run-time word in the file (bit 0: adds to the base list)
};

struct Library {
    bool bankBacked = false;
    std::array<uint8_t, 8> checksum{};
    uint32_t value264 = 0;
    std::vector<List> lists;
    // Record-backed: clips embedded in the image by name (the image's flags bit 0 is set when not empty).
    std::map<std::string, Bytes> embedded;
    // Record-backed: records beyond those the lists name (kept in this order after them).
    std::vector<std::string> extraRecords;
    uint16_t recordFlags = 0;     // flags of every record
    uint32_t totalClipSize = 0;   // the header's clip byte count
};

// Key of a list; for the tests that look up what was written.
Bytes WriteSAL(const Library& lib);

// A bank of clip images.
Bytes WriteBNK(const std::array<uint8_t, 8>& checksum, const std::vector<Bytes>& clips);

struct IndexRecord {
    uint32_t offset = 0, storedSize = 0;
    std::string name;
};
Bytes WriteSASH(const std::vector<IndexRecord>& records);

// REF block format: a 2-byte flag word (big-endian), a 3-byte size, then commands: literal runs of 4 to
// 112 bytes, copies with up to 3 literals, and an end command carrying the last 0 to 3 literals.
Bytes RefEncode(const Bytes& data);

// A clip file: each clip REF-encoded, placed at the next multiple of `align` after the previous one
// (plus `gap` bytes), the file padded to a multiple of 2,048 bytes; the index of every clip.
struct ClipFile {
    Bytes bytes;
    std::vector<IndexRecord> index;
};
ClipFile WriteClipFile(const std::vector<std::pair<std::string, Bytes>>& clips, uint32_t align = 16,
                       uint32_t gap = 0);

// The writers' golfer's clips (address, swing, idle, a few more renamed copies, and the fidgets) as
// images by name.
std::vector<std::pair<std::string, Bytes>> GolferClipImages();

// The flag holder's library ('FSAL'): the clips "flagcalm", "flagbrzy" and "flagwind", embedded, for the
// flag character's three bones (rig, pole, cloth).
Bytes FlagLibrary();

// The sample disc's base library of each human gender: every state's default list names the idle clip,
// the swing state's full shot and its default (every other club and shot) name the swing, the putter's
// default (every putt) the putting stroke, reactions have a positive and a negative list, and the
// ambient and idle fidgets have their own clips.
Library SampleBaseLibrary();

// The animation files of a disc, by path under the disc root:
//   data/StmFiles/GlbAnm.gcb: 'SASH' for both genders, a base library per human gender ('SAL ' 0/1);
//   data/StmFiles/malesac.sas and femsac.sas: the clip files (the game names them with a capital D;
//   the disc finds names without regard to case);
//   data/Char/ChrSal/NNsal.gcb for each animation set in `sets`, and data/Char/FanSal/NNsal.gcb for each
//   of the first `fans` fantasy golfers (01 to `fans`): a patch library ('CSAL'). A golfer whose file
//   holds no library has no clip to play at all.
std::map<std::string, Bytes> DiscAnimationFiles(const std::vector<int32_t>& sets, std::string* error,
                                                int32_t fans = 0);

}  // namespace animlib
