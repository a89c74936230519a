/*
 * Converts the separately allocated blocks of a player profile between their in-memory records and
 * a fixed-size big-endian save image. Constant run tables describe each block, and one pair of
 * loops walks them for writing and loading, so a layout change is made in a table and not in the
 * loops. Writing finds the record, or fills the image with zeros when the profile lacks it.
 * Reading finds the record, range-checks the raw image, and only then copies it in, so a refused
 * block leaves the record as it was. Pointer words never cross in either direction.
 */
#include "career/UserInfoImage.h"

#include <cstring>
#include <iterator>

#include "ai/Confidence.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "shot/CustomSwing.h"

namespace {

// One run of a block's layout: `count` elements of `size` bytes at `offset`. Integer runs are stored
// big-endian element by element; byte runs (text, flags, and sub-records already in file form) are
// copied; pointer words are written as 0 and skipped on read.
enum class Kind : uint8_t { Bytes, Int, Pointer };
// A run spans `size * count` bytes, and its offset is the same in the record and in the image, so
// no separate file offsets are kept.
struct Run {
    uint32_t offset;
    uint8_t size;
    uint32_t count;
    Kind kind;
};

// The element size is 1, so `count` is also the byte length; the write and load loops pass it
// straight to memcpy.
constexpr Run B(uint32_t offset, uint32_t count) { return {offset, 1, count, Kind::Bytes}; }
constexpr Run I2(uint32_t offset, uint32_t count = 1) { return {offset, 2, count, Kind::Int}; }
constexpr Run I4(uint32_t offset, uint32_t count = 1) { return {offset, 4, count, Kind::Int}; }
constexpr Run I8(uint32_t offset, uint32_t count = 1) { return {offset, 8, count, Kind::Int}; }
constexpr Run P(uint32_t offset, uint32_t count = 1) { return {offset, 4, count, Kind::Pointer}; }

// The created course at base offset o: flags, name, logo and holes; one word per hole; the rest raw.
#define COURSE_RUNS(o) B(o, 40), I4((o) + 40, 18), B((o) + 112, 64)

// Neighbouring fields of one width share a run: I2(1704, 513) is the token count and its 512
// assets, I4(3268, 87) the challenge word and 86 trophies. The float voice pitch travels as a
// plain 32-bit word in I4(52, 3), since only its byte order changes.
constexpr Run kBase[] = {
    I4(0, 2),   B(8, 4),     I4(12, 3),   P(24, 2),    I4(32, 2),   I8(40),      I2(48),
    B(50, 2),   I4(52, 3),   I4(64, 14),  I2(120, 11), B(142, 2),   I4(144, 7),  B(172, 68),
    I4(240, 65), B(500, 4),  COURSE_RUNS(504), COURSE_RUNS(680), COURSE_RUNS(856),
    B(1032, 496), B(1528, 8), B(1536, 96), B(1632, 48), I2(1680, 6), B(1692, 12), I2(1704, 513),
    B(2730, 514), I4(3244, 4), B(3260, 4), P(3264), I4(3268, 87), B(3616, 56), P(3672), I4(3676),
    B(3680, 784),
};
#undef COURSE_RUNS

// The pointer run at 82,760 lies inside `mConfidence`, 39,860 bytes from its start, which is why
// that one array is split as 39,860 + 4 + 132 = 39,996 bytes.
constexpr Run kExtended[] = {
    I4(0, 3),  B(12, 156), B(168, 42440), I4(42608, 2), B(42616, 64), I4(42680, 5),
    P(42700, 2), I4(42708, 47), P(42896), B(42900, 39860), P(82760), B(82764, 132),
};

// The tour block: the award records, then the season record at 840.
constexpr uint32_t S = 840;
// Offsets after the first run are relative to the season record; the last run ends at 840 + 67,948
// + 5,468 = 74,256, the size of the block.
constexpr Run kTourBlock[] = {
    B(0, 840),          I4(S + 0, 3),      B(S + 12, 23376), I4(S + 23388), B(S + 23392, 48),
    I8(S + 23440, 3),   I2(S + 23464, 2),  B(S + 23468, 44344), I2(S + 67812, 2), B(S + 67816, 4),
    I4(S + 67820, 32),  B(S + 67948, 5468),
};

constexpr Run kRealTimeAwards[] = {B(0, 1826)};

// Each sponsorship needs two runs, because its flag and pad are bytes and its sponsor is a 16-bit
// number: 25 pairs fill 100 bytes and the level follows at 100.
constexpr Run kSponsorships[] = {
    B(0, 2),  I2(2),  B(4, 2),  I2(6),  B(8, 2),  I2(10), B(12, 2), I2(14), B(16, 2), I2(18),
    B(20, 2), I2(22), B(24, 2), I2(26), B(28, 2), I2(30), B(32, 2), I2(34), B(36, 2), I2(38),
    B(40, 2), I2(42), B(44, 2), I2(46), B(48, 2), I2(50), B(52, 2), I2(54), B(56, 2), I2(58),
    B(60, 2), I2(62), B(64, 2), I2(66), B(68, 2), I2(70), B(72, 2), I2(74), B(76, 2), I2(78),
    B(80, 2), I2(82), B(84, 2), I2(86), B(88, 2), I2(90), B(92, 2), I2(94), B(96, 2), I2(98),
    I4(100),
};

constexpr Run kLogo[] = {B(0, 4130)};
// The created golfer is held in file form; only its logo word is not copied.
constexpr Run kCrAPInfo[] = {B(0, 4336), P(4336), B(4340, 2920)};
// The custom swing: mode and swing type, then the top fraction and the six key positions as words
// (percentages, quaternions, knee flex, key time), then the zero tail.
constexpr Run kCrASInfo[] = {B(0, 4), I4(4, 1 + kCrASNumKeyPositions * 19), B(464, 32)};

struct Layout {
    const char* name;
    uint32_t size;
    const Run* runs;
    size_t numRuns;
};

// Rows are picked by the numeric value of `UserInfoBlock`, so their order must follow the
// enumerators. A new block needs a row here, a case in `Record` and a term in the static_assert
// below.
constexpr Layout kLayouts[] = {
    {"base", sizeof(UserInfo), kBase, std::size(kBase)},
    {"extended", sizeof(UserInfoExtended), kExtended, std::size(kExtended)},
    {"tour block", sizeof(UserInfoTourBlock), kTourBlock, std::size(kTourBlock)},
    {"real-time awards", sizeof(UserInfoRealTimeAwards), kRealTimeAwards, std::size(kRealTimeAwards)},
    {"sponsorships", sizeof(UserInfoSponsorships), kSponsorships, std::size(kSponsorships)},
    {"logo", sizeof(CrAPLogoBlock_t), kLogo, std::size(kLogo)},
    {"created golfer", sizeof(CrAPInfo_t), kCrAPInfo, std::size(kCrAPInfo)},
    {"custom swing", sizeof(CrASInfo_tS), kCrASInfo, std::size(kCrASInfo)},
};

// Requires the runs to follow one another from 0 to the block size with no gap or overlap. For the
// sponsorships, `at` goes 0, 2, 4, 6 and so on to 100, then 104, which equals the size. Only
// extents are compared: an I2 run replaced by a B run of the same length would still pass, so the
// kinds must be matched to the fields by hand.
constexpr bool RunsCover(const Layout& l) {
    uint32_t at = 0;
    for (size_t i = 0; i < l.numRuns; ++i) {
        if (l.runs[i].offset != at) return false;
        at += l.runs[i].size * l.runs[i].count;
    }
    return at == l.size;
}
static_assert(RunsCover(kLayouts[0]) && RunsCover(kLayouts[1]) && RunsCover(kLayouts[2]) &&
              RunsCover(kLayouts[3]) && RunsCover(kLayouts[4]) && RunsCover(kLayouts[5]) &&
              RunsCover(kLayouts[6]) && RunsCover(kLayouts[7]));

const Layout& LayoutOf(UserInfoBlock block) {
    return kLayouts[static_cast<size_t>(block)];
}

// The block's record in the profile; null when the profile does not have it.
uint8_t* Record(const UserInfo& profile, UserInfoBlock block) {
    // Tour block, real-time awards and sponsorships hang off the extended record, and the logo off
    // the created golfer, so a missing parent makes them count as missing too.
    UserInfoExtended* ext = profile.mExtended;
    CrAPInfo_t* crap = profile.mCrAPInfo;
    void* r = nullptr;
    switch (block) {
        // Writing and reading share this lookup, so constness is dropped here; the write path
        // takes the result back as a const pointer.
        case UserInfoBlock::Base: r = const_cast<UserInfo*>(&profile); break;
        case UserInfoBlock::Extended: r = ext; break;
        case UserInfoBlock::TourBlock: r = ext ? ext->mTourBlock.get() : nullptr; break;
        case UserInfoBlock::RealTimeAwards: r = ext ? ext->mRealTimeEventAwards.get() : nullptr; break;
        case UserInfoBlock::Sponsorships: r = ext ? ext->mSponsorships.get() : nullptr; break;
        case UserInfoBlock::Logo: r = crap ? crap->logo.get() : nullptr; break;
        case UserInfoBlock::CrAPInfo: r = crap; break;
        case UserInfoBlock::CrASInfo: r = profile.mCrASInfo.get(); break;
    }
    return static_cast<uint8_t*>(r);
}

// Moves one host-order element into the image, so a 16-bit 258 becomes the bytes 1, 2. The memcpy
// into a local lets `in` have any alignment.
void StoreElement(uint8_t* out, const uint8_t* in, uint8_t size) {
    switch (size) {
        case 2: { uint16_t v; std::memcpy(&v, in, 2); StoreBig<uint16_t>(out, v); break; }
        case 4: { uint32_t v; std::memcpy(&v, in, 4); StoreBig<uint32_t>(out, v); break; }
        case 8: { uint64_t v; std::memcpy(&v, in, 8); StoreBig<uint64_t>(out, v); break; }
        default: std::memcpy(out, in, size); break;
    }
}

// Inverse of `StoreElement`. Working on unsigned words keeps the bit pattern, so negative numbers
// and floats come back unchanged.
void LoadElement(uint8_t* out, const uint8_t* in, uint8_t size) {
    switch (size) {
        case 2: { const uint16_t v = LoadBig<uint16_t>(in); std::memcpy(out, &v, 2); break; }
        case 4: { const uint32_t v = LoadBig<uint32_t>(in); std::memcpy(out, &v, 4); break; }
        case 8: { const uint64_t v = LoadBig<uint64_t>(in); std::memcpy(out, &v, 8); break; }
        default: std::memcpy(out, in, size); break;
    }
}

// ---- checks of what later code indexes with ----

struct Checker {
    const char* block;
    const uint8_t* in;
    bool ok = true;

    int32_t I32(uint32_t at) const { return static_cast<int32_t>(LoadBig<uint32_t>(in + at)); }
    int32_t I16(uint32_t at) const { return static_cast<int16_t>(LoadBig<uint16_t>(in + at)); }
    // One signed byte, so 255 reads as -1. The `I8` run helper above is different: its 8 counts
    // bytes.
    int32_t I8(uint32_t at) const { return static_cast<int8_t>(in[at]); }

    // Both bounds are inclusive. After one failure later calls return at once, so a refused block
    // logs only its first bad field.
    void Range(const char* field, uint32_t at, int32_t value, int32_t first, int32_t last) {
        if (!ok || (value >= first && value <= last)) return;
        Diag_Printf("profile image: %s block, %s at offset %u is %d, outside %d-%d; the block is refused", block,
                    field, at, value, first, last);
        ok = false;
    }
};

bool CheckBase(Checker& c) {
    const uint32_t tokens = offsetof(UserInfo, mNumTokens);
    const int32_t n = c.I16(tokens);
    c.Range("token count", tokens, n, 0, UserInfo::kMaxTokens);
    // The count check must come first: with `ok` set, n is at most 512 and the last byte read is
    // 2,730 + 511 = 3,241, still inside the token kinds. Entries past the count are not checked.
    for (int32_t i = 0; c.ok && i < n; ++i) {
        const uint32_t at = offsetof(UserInfo, mTokenKinds) + i;
        c.Range("token kind", at, c.I8(at), 0, UserInfo::kNumTokenKinds - 1);
    }
    c.Range("golfer type", offsetof(UserInfo, mGolferType), c.I32(offsetof(UserInfo, mGolferType)), 0, 68);
    for (int i = 0; c.ok && i < UserInfo::kNumKorvoTrophies; ++i) {
        const uint32_t at = offsetof(UserInfo, mKorvoTrophies) + 4 * i;
        c.Range("star-challenge medal", at, c.I32(at), -1, 2);
    }
    for (int k = 0; c.ok && k < UserInfo::kNumCreatedCourses; ++k) {
        const uint32_t course = offsetof(UserInfo, mCreatedCourses) + k * sizeof(CreatedCourseInfo_t);
        for (int h = 0; c.ok && h < 18; ++h) {
            // For course 1, hole 3 this is 504 + 176 + 22 + 3 = 705, a single byte where -1 means
            // no source hole; the matching word below is at 504 + 176 + 40 + 12 = 732.
            const uint32_t at = course + offsetof(CreatedCourseInfo_t, holes) + h;
            c.Range("created-course hole", at, c.I8(at), -1, 17);
        }
        for (int h = 0; c.ok && h < 18; ++h) {
            const uint32_t at = course + offsetof(CreatedCourseInfo_t, words) + 4 * h;
            c.Range("created-course course", at, c.I32(at), 0, 20);
        }
    }
    return c.ok;
}

bool CheckTourBlock(Checker& c) {
    const uint32_t season = offsetof(UserInfoTourBlock, mSeason);
    const uint32_t event = season + offsetof(SeasonRecord, mEventID);
    c.Range("event id", event, c.I32(event), -1, SeasonRecord::kNumEvents - 1);
    const uint32_t guests = season + offsetof(SeasonRecord, mNumGuests);
    c.Range("guest count", guests, c.I32(guests), 0, SeasonRecord::kNumGuests);
    const uint32_t entrants = season + offsetof(SeasonRecord, mCurrentTournament);
    c.Range("entrant count", entrants, c.I16(entrants), 0, SeasonRecord::kNumGolfers);
    const uint32_t round = season + offsetof(SeasonRecord, mRound);
    c.Range("season round", round, c.I32(round), 0, 4);
    // The field indexes the season counters by golfer id and hole cards by the current hole.
    const int32_t count = c.ok ? c.I16(entrants) : 0;
    for (int32_t e = 0; c.ok && e < count; ++e) {
        const uint32_t at = entrants + 4 + static_cast<uint32_t>(e) * SeasonRecord::kEntrantSize;
        c.Range("entrant's current hole", at, c.I16(at), 0, 19);
        // The golfer id is the top nine bits of the word, taken as signed: 0x01800000 gives 3,
        // while a word with its top bit set gives a negative id and is refused.
        c.Range("entrant's golfer id", at + 4, c.I32(at + 4) >> 23, 0, SeasonRecord::kNumGolfers - 1);
    }
    return c.ok;
}

bool Check(UserInfoBlock block, const uint8_t* in) {
    Checker c{LayoutOf(block).name, in};
    switch (block) {
        case UserInfoBlock::Base: return CheckBase(c);
        case UserInfoBlock::Extended: {
            const uint32_t at = offsetof(UserInfoExtended, mTourCardLevel);
            c.Range("tour-card level", at, c.I32(at), 0, 6);
            // The confidence record (its calculator word is not read from a save).
            if (c.ok && !Confidence_CheckImage(in + offsetof(UserInfoExtended, mConfidence), sizeof(Confidence))) {
                Diag_Printf("profile image: extended block, confidence record refused");
                c.ok = false;
            }
            return c.ok;
        }
        case UserInfoBlock::TourBlock: return CheckTourBlock(c);
        case UserInfoBlock::Sponsorships:
            for (int i = 0; c.ok && i < UserInfoSponsorships::kNumSponsorships; ++i) {
                // Sponsor 3 is read at 4 * 3 + 2 = 14, the same place as its I2 run. The range
                // applies whether or not the sponsorship is held.
                const uint32_t at = 4 * i + offsetof(SponsorshipInfo_t, sponsor);
                c.Range("sponsor", at, c.I16(at), 0, 29);
            }
            return c.ok;
        // The remaining blocks have no range checks; the custom swing is tested after loading, in
        // `UserInfoImage_Read`.
        default: return true;
    }
}

}  // namespace

// The number of bytes an image buffer must hold for this block, pointer words included; it does
// not depend on whether a profile has the block.
uint32_t UserInfoImage_Size(UserInfoBlock block) {
    return LayoutOf(block).size;
}

void UserInfoImage_Write(const UserInfo& profile, UserInfoBlock block, uint8_t* out) {
    if (!out) return;
    const uint8_t* rec = Record(profile, block);
    if (!rec) {
        // A missing block still fills its whole space, so the image size stays the same for every
        // profile.
        std::memset(out, 0, LayoutOf(block).size);
        return;
    }
    UserInfoImage_WriteRecord(block, rec, out);
}

// Takes a record directly, so it need not belong to a profile. Because the runs cover the block,
// every byte of `out` is set.
void UserInfoImage_WriteRecord(UserInfoBlock block, const void* record, uint8_t* out) {
    if (!out || !record) return;
    const Layout& l = LayoutOf(block);
    const auto* rec = static_cast<const uint8_t*>(record);
    for (size_t r = 0; r < l.numRuns; ++r) {
        const Run& run = l.runs[r];
        if (run.kind == Kind::Bytes) {
            std::memcpy(out + run.offset, rec + run.offset, run.count);
            continue;
        }
        for (uint32_t e = 0; e < run.count; ++e) {
            const uint32_t at = run.offset + e * run.size;
            if (run.kind == Kind::Pointer)
                std::memset(out + at, 0, run.size);
            else
                StoreElement(out + at, rec + at, run.size);
        }
    }
}

// Copies without any range checks, which `UserInfoImage_Read` does beforehand; another caller must
// vouch for the image itself.
void UserInfoImage_LoadRecord(UserInfoBlock block, void* record, const uint8_t* in) {
    if (!in || !record) return;
    const Layout& l = LayoutOf(block);
    auto* rec = static_cast<uint8_t*>(record);
    for (size_t r = 0; r < l.numRuns; ++r) {
        const Run& run = l.runs[r];
        // The record keeps its own pointers. Copying the image's zeros would cut a loaded base
        // object off from its extended record, created golfer, custom swing and season info.
        if (run.kind == Kind::Pointer) continue;
        if (run.kind == Kind::Bytes) {
            std::memcpy(rec + run.offset, in + run.offset, run.count);
            continue;
        }
        for (uint32_t e = 0; e < run.count; ++e) {
            const uint32_t at = run.offset + e * run.size;
            LoadElement(rec + at, in + at, run.size);
        }
    }
}

// Loads into an existing record and allocates nothing, so the block must be attached to the
// profile before the call. False means that the record was not touched.
bool UserInfoImage_Read(UserInfo& profile, UserInfoBlock block, const uint8_t* in) {
    const Layout& l = LayoutOf(block);
    uint8_t* rec = Record(profile, block);
    if (!in || !rec) {
        Diag_Printf("profile image: the profile has no %s block%s; refused", l.name, in ? "" : " (no image)");
        return false;
    }
    if (!Check(block, in)) return false;
    UserInfoImage_LoadRecord(block, rec, in);
    // A custom swing with a float that is not a number would bend the golfer's bones by it: the block
    // goes back to its defaults and the rest of the profile loads.
    if (block == UserInfoBlock::CrASInfo) {
        auto* info = reinterpret_cast<CrASInfo_tS*>(rec);
        // The test takes host-order floats, so it has to follow the load. A reset still returns
        // true, since the record is left usable.
        if (!CrAS_IsInfoFinite(*info)) {
            Diag_Printf("profile image: custom swing block holds a float that is not finite; reset to the defaults");
            CrAS_InitCrASInfo(*info);
        }
    }
    return true;
}
