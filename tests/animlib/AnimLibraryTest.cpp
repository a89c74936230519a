// The animation library: loading writer-made and damaged SAL and BNK images, the lookups and their
// fallbacks, picks and the played mask, the parallel walk and the clip queries.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "anim/SKALib.h"
#include "core/GLOBALS.h"
#include "core/Misc.h"
#include "tests/anim/AnimFixture.h"
#include "tests/support/DiagCapture.h"
#include "tools/writers/AnimLibraryWriter.h"

namespace {

using animlib::Bytes;
using animlib::Library;

// Returns an empty image for a name the golfer's clips don't include, so a misspelt name shows up
// only when the image is used.
Bytes ClipNamed(const std::string& name) {
    for (auto [n, image] : animlib::GolferClipImages())
        if (n == name) return image;
    return {};
}

// A record-backed library with embedded clips: the library default, a swing state with its default,
// emotion 0 with club 0 (shot 0 list and club default), and a three-way reaction list.
Library SwingLibrary() {
    Library lib;
    // The four numbers select state, emotion, club and shot, and a -1 makes the list the default
    // of the level above. {0, 0, 0, -1} is thus what club 0 plays for a shot without its own list.
    lib.lists = {{-1, 0, 0, 0, {"idle"}},
                 {0, -1, 0, 0, {"address"}},
                 {0, 0, 0, 0, {"swing"}},
                 {0, 0, 0, -1, {"fidget"}},
                 {5, 0, 0, -1, {"react_good", "react_bad", "idle"}}};
    for (const char* n : {"idle", "address", "swing", "fidget", "react_good", "react_bad"}) lib.embedded[n] = ClipNamed(n);
    return lib;
}

// Sets the library's module tables up afresh for each test and frees what it loaded. An accepted
// library owns its image block, while a refused image and any bank remain the fixture's to free.
class AnimLibraryTest : public ::testing::Test {
protected:
    void SetUp() override {
        AnimSetUpOnce();
        SKALIB_InitModuleTables();
        gg.mode = 3;
    }
    void TearDown() override {
        // Libraries go before the blocks because their tables can refer to clips inside a bank's
        // block.
        for (TSKALibrary* l : libs_) SKALIB_Free(l);
        for (char* b : blocks_) Anim_Free(b);
        gg.mode = 0;
    }
    // Copies the image into a block of game memory that the library will own.
    TSKALibrary* Load(const Bytes& image, TSKABank* bank = nullptr) {
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        TSKALibrary* lib = SKALIB_LoadSALFromMem(block, bank, uint32_t(image.size()));
        // Ownership follows the result. Without this split a refused image would leak, or an
        // accepted one would be freed twice.
        if (lib) libs_.push_back(lib);
        else blocks_.push_back(block);
        return lib;
    }
    TSKABank* LoadBank(const Bytes& image) {
        auto* block = static_cast<char*>(Anim_Alloc(uint32_t(image.size())));
        std::memcpy(block, image.data(), image.size());
        // The block is recorded before loading, so TearDown frees it whether or not the bank is
        // accepted. The returned bank must not be used after that.
        blocks_.push_back(block);
        return SKALIB_LoadBNKFromMem(block, 16, uint32_t(image.size()));
    }
    std::vector<TSKALibrary*> libs_;
    std::vector<char*> blocks_;
};

std::string FirstName(const TSKALibrary* lib, const TSKALIBAnim* list) {
    // A list holds no pointers, just the index of its first entry in the library's clip table. An
    // entry of 0 has no clip and is shown as "-".
    const auto* clip = PtrOf<TSkeletonAnimation>(lib->skaTable.get()[list->first]);
    return clip ? std::string(clip->name, strnlen(clip->name, 16)) : "-";
}

TEST_F(AnimLibraryTest, LookupsFallBackLevelByLevel) {
    TSKALibrary* lib = Load(animlib::WriteSAL(SwingLibrary()));
    ASSERT_NE(lib, nullptr);
    struct Case {
        int32_t state, emotion, club, shot;
        const char* first;  // null: no list
        uint32_t bits;
    };
    // The bits tell which default was used: 2 for the club's, 1 for the state's or the library's.
    // A missing emotion falls back to emotion 0 without a bit, so (5, 7, 0, 3) reports just the 2
    // of the club default. The last five cases are out of range, such as state 21 or shot 11, and
    // get no list even though the library has a default.
    const Case cases[] = {
        {0, 0, 0, 0, "swing", 0},    {0, 0, 0, 5, "fidget", 2},  {0, 3, 0, 0, "swing", 0},
        {0, 0, 1, 0, "address", 1},  {4, 0, 0, 0, "idle", 1},    {5, 7, 0, 3, "react_good", 2},
        {21, 0, 0, 0, nullptr, 0},   {0, 8, 0, 0, nullptr, 0},   {0, 0, 6, 0, nullptr, 0},
        {0, 0, 0, 11, nullptr, 0},   {-1, 0, 0, 0, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.state << "," << c.emotion << "," << c.club << "," << c.shot);
        int32_t count = -1, first = -1;
        uint32_t bits = 0;
        // Count and mask start with values that no lookup returns, so the checks for 0 and null
        // prove that a failed lookup writes them.
        SKAWord32* mask = reinterpret_cast<SKAWord32*>(1);
        TSKALIBAnim* list = lib->GetAnimationList_Anim(c.state, c.emotion, c.club, c.shot, &count, &bits, &mask, &first);
        if (!c.first) {
            EXPECT_EQ(list, nullptr);
            EXPECT_EQ(count, 0);
            EXPECT_EQ(mask, nullptr);
            continue;
        }
        ASSERT_NE(list, nullptr);
        EXPECT_EQ(FirstName(lib, list), c.first);
        EXPECT_EQ(bits, c.bits);
        // The mask belongs to the list, so picks from the same list share their record of what was
        // played.
        EXPECT_EQ(mask, &list->mask);
    }
}

TEST_F(AnimLibraryTest, EmbeddedClipsAreResidentAndFoundWithoutRegardToCase) {
    Library l = SwingLibrary();
    // Five flags are written into each record; loading clears 0x2, 0x4 and 0x8, and keeps 0x20 and
    // 0x80.
    l.recordFlags = 0x2 | 0x4 | 0x8 | 0x20 | 0x80;
    TSKALibrary* lib = Load(animlib::WriteSAL(l));
    ASSERT_NE(lib, nullptr);
    for (uint32_t r = 0; r < lib->numRecords; ++r) {
        EXPECT_EQ(lib->records.get()[r].flags, 0x20 | 0x80) << r;
        EXPECT_NE(lib->records.get()[r].clip, 0u);
    }
    TSkeletonAnimation* swing = lib->FindAnimation("SWING");
    ASSERT_NE(swing, nullptr);
    EXPECT_EQ(std::string(swing->name), "swing");
    EXPECT_EQ(lib->FindAnimation(""), nullptr);
    EXPECT_EQ(lib->FindAnimation(nullptr), nullptr);
    EXPECT_EQ(lib->FindAnimation("nothing"), nullptr);
    unsigned char streamed = 9;
    // A name takes the place of the selection, so the zeros and the -1 don't matter here. The flag
    // starts at 9 to show that the call resets it.
    EXPECT_EQ(lib->GetAnimation(-1, 0, 0, 0, 0, nullptr, "Idle", &streamed), lib->FindAnimation("idle"));
    EXPECT_EQ(streamed, 0);
}

// Offsets of a written record-backed image, for damaging it.
struct Layout {
    // The number of clip table entries and of records, then where the tree of nodes starts and how
    // many bytes it takes.
    uint32_t n, r, treeStart, treeSize;
};
Layout LayoutOf(const Bytes& b) {
    auto le = [&](size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8 | uint32_t(b[at + 2]) << 16 | uint32_t(b[at + 3]) << 24; };
    Layout l{le(276), le(280), 0, le(272)};
    // A 328-byte header is followed by n 16-bit record indices, padding to 16 bytes, r records of
    // 36 bytes and the tree. With n = 7 and r = 6 the indices end at 342, the records start at 352
    // and the tree at 568.
    l.treeStart = ((328 + 2 * l.n + 15) & ~15u) + 36 * l.r;
    return l;
}
// Overwrites four bytes in place, low byte first; the caller must keep the offset inside the
// image.
void Set32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[at + i] = uint8_t(v >> (8 * i));
}
void Set16(Bytes& b, size_t at, uint16_t v) {
    b[at] = uint8_t(v);
    b[at + 1] = uint8_t(v >> 8);
}

TEST_F(AnimLibraryTest, DamagedImagesAreRefusedWithADiagnostic) {
    Library plain = SwingLibrary();
    // Without embedded clips the image ends with its records and tree, and it still loads.
    plain.embedded.clear();
    const Bytes good = animlib::WriteSAL(plain);
    const Layout L = LayoutOf(good);
    struct Case {
        const char* what;
        void (*damage)(Bytes&, const Layout&);
    };
    // The header starts with a table of state offsets, four bytes each, relative to the tree.
    // Offset 0 is a real node, the one of state 0, so writing 0 for state 7 makes two states share
    // it. The first case cuts the image to 300 bytes, less than its header.
    const Case cases[] = {
        {"header cut", [](Bytes& b, const Layout&) { b.resize(300); }},
        {"tree past the image", [](Bytes& b, const Layout& l) { Set32(b, 272, l.treeSize + 64); }},
        {"state node outside the tree", [](Bytes& b, const Layout& l) { Set32(b, 0, l.treeSize); }},
        {"odd node offset", [](Bytes& b, const Layout&) { Set32(b, 0, 1); }},
        {"node reached twice", [](Bytes& b, const Layout&) { Set32(b, 4 * 7, 0); }},
        {"list passes N", [](Bytes& b, const Layout& l) {
             // The state node of the swing state starts the tree; its default list follows it.
             Set16(b, l.treeStart + 20 + 2, uint16_t(l.n));
         }},
        {"record index past R", [](Bytes& b, const Layout& l) { Set16(b, 328, uint16_t(l.r)); }},
        {"too many SKA entries", [](Bytes& b, const Layout&) { Set32(b, 276, 0x10000); }},
    };
    {
        // The undamaged image has to load without a word first; only then can the refusals below
        // be put down to the damage.
        DiagCapture diag;
        ASSERT_NE(Load(good), nullptr);
        EXPECT_TRUE(diag.lines().empty());
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case damages its own copy, so the offsets in L stay right for all of them.
        Bytes bad = good;
        c.damage(bad, L);
        DiagCapture diag;
        EXPECT_EQ(Load(bad), nullptr);
        EXPECT_FALSE(diag.lines().empty());
    }
    Library banked;
    // A bank-backed library names its clips by number in a bank, so loading it with a null bank
    // must fail.
    banked.bankBacked = true;
    banked.lists = {{-1, 0, 0, 0, {}, {0}}};
    DiagCapture diag;
    EXPECT_EQ(Load(animlib::WriteSAL(banked)), nullptr);
    EXPECT_TRUE(diag.contains("no bank"));
}

TEST_F(AnimLibraryTest, BankReferencesResolveToClipsStreamedIndicesOrNothing) {
    const std::array<uint8_t, 8> sum{1, 2, 3, 4, 5, 6, 7, 8};
    TSKABank* bank = LoadBank(animlib::WriteBNK(sum, {ClipNamed("idle"), ClipNamed("swing")}));
    ASSERT_NE(bank, nullptr);
    ASSERT_EQ(bank->numClips, 2u);
    Library l;
    l.bankBacked = true;
    l.checksum = sum;
    // The bank has two clips. References 0 and 1 resolve to them, 2 and 5 lie beyond and become
    // streamed indices 0 and 3, and -1 is empty.
    l.lists = {{-1, 0, 0, 0, {}, {0, 1, 2, 5, -1}}};
    TSKALibrary* lib = Load(animlib::WriteSAL(l), bank);
    ASSERT_NE(lib, nullptr);
    const uint32_t* t = lib->skaTable;
    EXPECT_EQ(t[0], bank->clipTable.get()[0]);
    EXPECT_EQ(t[1], bank->clipTable.get()[1]);
    // A table value of 0 is ambiguous: entry 2 holds streamed index 0 and entry 4 holds nothing.
    // The streamed flag tells them apart, and it is looked up by entry number alone, without a
    // library.
    EXPECT_TRUE(SKALIB_IsStreamedEntry(2));
    EXPECT_EQ(t[2], 0u);
    EXPECT_TRUE(SKALIB_IsStreamedEntry(3));
    EXPECT_EQ(t[3], 3u);
    EXPECT_EQ(t[4], 0u);
    EXPECT_FALSE(SKALIB_IsStreamedEntry(4));
    // Front-end picks hand a streamed index out only to a caller that takes the flag.
    EXPECT_EQ(lib->FindAnimation("idle"), PtrOf<TSkeletonAnimation>(t[0]));

    // A checksum mismatch plays the first clip everywhere; with an empty bank every entry is empty.
    l.checksum = {9};
    TSKALibrary* other = Load(animlib::WriteSAL(l), bank);
    ASSERT_NE(other, nullptr);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(other->skaTable.get()[i], bank->clipTable.get()[0]);
    TSKABank* empty = LoadBank(animlib::WriteBNK({8}, {}));
    TSKALibrary* none = Load(animlib::WriteSAL(l), empty);
    ASSERT_NE(none, nullptr);
    for (uint32_t i = 0; i < 5; ++i) EXPECT_EQ(none->skaTable.get()[i], 0u);

    // Streamed references at entry 1,000 and beyond are never handed out.
    Library wide;
    wide.bankBacked = true;
    wide.checksum = sum;
    // 1,002 references to number 2, the first beyond the bank, would all be streamed index 0.
    // Entry 999 is the last to get a flag; without one, entries 1000 and 1001 must be empty.
    wide.lists = {{-1, 0, 0, 0, {}, std::vector<int32_t>(1002, 2)}};
    TSKALibrary* big = Load(animlib::WriteSAL(wide), bank);
    ASSERT_NE(big, nullptr);
    EXPECT_TRUE(SKALIB_IsStreamedEntry(999));
    EXPECT_EQ(big->skaTable.get()[1000], 0u);
    EXPECT_EQ(big->skaTable.get()[1001], 0u);
}

TEST_F(AnimLibraryTest, BankClipsPastTheImageLeaveTheirEntryEmpty) {
    Bytes b = animlib::WriteBNK({}, {ClipNamed("idle"), ClipNamed("swing")});
    // Damages the entry of the second clip alone: the bank still loads, and the first clip stays
    // usable.
    Set32(b, 36, 0x7FFFFFF0);
    DiagCapture diag;
    TSKABank* bank = LoadBank(b);
    ASSERT_NE(bank, nullptr);
    EXPECT_NE(bank->clipTable.get()[0], 0u);
    EXPECT_EQ(bank->clipTable.get()[1], 0u);
    Bytes cut = animlib::WriteBNK({}, {ClipNamed("idle")});
    // Damage to the head, unlike damage to a single clip, refuses the whole bank.
    Set32(cut, 8, 1000);
    EXPECT_EQ(LoadBank(cut), nullptr);
}

TEST_F(AnimLibraryTest, PicksAvoidRepeatsAndRestartTheMaskWhenAllWerePlayed) {
    TSKALibrary* lib = Load(animlib::WriteSAL(SwingLibrary()));
    ASSERT_NE(lib, nullptr);
    auto picks = [&](int32_t seed, int n) {
        // Picks depend on the seed and on the list's mask. Both have to be reset to repeat a
        // sequence, as the last comparison does.
        Misc_SetSeedFunc(RANDOM_ANIM, seed);
        std::vector<std::string> out;
        for (int i = 0; i < n; ++i) {
            TSkeletonAnimation* c = lib->GetAnimation(-1, 5, 0, 0, 0, nullptr, nullptr, nullptr);
            out.push_back(c ? std::string(c->name) : "-");
        }
        return out;
    };
    int32_t count = 0;
    SKAWord32* mask = nullptr;
    lib->GetAnimationList_Anim(5, 0, 0, 0, &count, nullptr, &mask, nullptr);
    ASSERT_EQ(count, 3);
    // From an empty mask the three picks set one bit each. When the third would leave 0b111, the
    // mask restarts with that pick's bit, which is why one bit is counted below.
    mask->set(0);
    const auto a = picks(7, 3);
    // Three picks in a row cover the three alternatives; the third fills the mask, which then restarts
    // with that pick alone, so no pick repeats the one before it.
    EXPECT_EQ(std::set<std::string>(a.begin(), a.end()).size(), 3u);
    EXPECT_EQ(std::popcount(mask->get()), 1);
    // The mask isn't cleared here, so these twelve picks start with one alternative already
    // barred.
    const auto more = picks(11, 12);
    for (size_t i = 1; i < more.size(); ++i) EXPECT_NE(more[i], more[i - 1]) << i;
    mask->set(0);
    EXPECT_EQ(picks(7, 3), a);
    // A list of one always gives its clip.
    for (int i = 0; i < 3; ++i) EXPECT_EQ(std::string(lib->GetAnimation(-1, 0, 0, 0, 0, nullptr, nullptr, nullptr)->name), "swing");
}

TEST_F(AnimLibraryTest, AlternativesBeyondThirtyTwoArePickedButNeverMasked) {
    Library l;
    l.lists = {{-1, 0, 0, 0, {}}};
    // The names run from c0 to c39, so the number after the first letter is the alternative's
    // position in the list.
    for (int i = 0; i < 40; ++i) l.lists[0].names.push_back(std::string("c").append(std::to_string(i)));
    for (const std::string& n : l.lists[0].names) {
        // The alternatives are all copies of one golfer clip that differ just in name; the test
        // needs to tell them apart, not to play them.
        anim::Clip c = anim::GolferClips().back().second;
        c.name = n;
        l.embedded[n] = anim::WriteClip(c);
    }
    TSKALibrary* lib = Load(animlib::WriteSAL(l));
    ASSERT_NE(lib, nullptr);
    SKAWord32* mask = nullptr;
    lib->GetAnimationList_Anim(0, 0, 0, 0, nullptr, nullptr, &mask, nullptr);
    bool sawHigh = false;
    Misc_SetSeedFunc(RANDOM_ANIM, 3);
    for (int i = 0; i < 200; ++i) {
        TSkeletonAnimation* c = lib->GetAnimation(-1, 0, 0, 0, 0, nullptr, nullptr, nullptr);
        ASSERT_NE(c, nullptr);
        // The mask has 32 bits, so positions 32 to 39 can't be marked as played. They must still
        // come up within 200 picks, and no pick may be null.
        if (std::stoi(std::string(c->name + 1)) >= 32) sawHigh = true;
    }
    EXPECT_TRUE(sawHigh);
}

TEST_F(AnimLibraryTest, LastPlayedSlotsOnlyForTheFirstThreePlayersInTwoStates) {
    TSKALibrary* lib = Load(animlib::WriteSAL(SwingLibrary()));
    ASSERT_NE(lib, nullptr);
    char* slot = nullptr;
    // A slot exists for players 0 to 2 in the shot reaction and pre-hit states. Player 3, player
    // -1 and the swing state get a null slot.
    const struct {
        int32_t player, state;
        bool slot;
    } cases[] = {{0, kSKAState_ShotReaction, true}, {2, kSKAState_PreHit, true}, {3, kSKAState_PreHit, false},
                 {0, kSKAState_Swing, false},       {-1, kSKAState_PreHit, false}};
    for (const auto& c : cases) {
        EXPECT_FALSE(lib->WasPlayedLast(c.player, "x", &slot, c.state, 0, 0));
        EXPECT_EQ(slot != nullptr, c.slot) << c.player << " " << c.state;
        if (slot) {
            // WasPlayedLast only compares; the caller records a clip by copying its name into the
            // slot it was handed.
            std::strcpy(slot, "x");
            EXPECT_TRUE(lib->WasPlayedLast(c.player, "x", &slot, c.state, 0, 0));
            // The slot is shared state that outlasts the call, so it is emptied before the next
            // case asks.
            slot[0] = 0;
        }
    }
}

TEST_F(AnimLibraryTest, TheWalkVisitsListsInStateEmotionClubShotOrder) {
    TSKALibrary* lib = Load(animlib::WriteSAL(SwingLibrary()));
    ASSERT_NE(lib, nullptr);
    std::vector<std::pair<int32_t, int32_t>> seen;
    // The walk takes a plain function, so the lambda captures nothing and reaches the vector
    // through the user pointer.
    auto cb = [](TSKALibrary*, TSKALibrary*, TSKALIBAnim* a, TSKALIBAnim*, void* user, int32_t level, int32_t index) {
        auto* s = static_cast<std::vector<std::pair<int32_t, int32_t>>*>(user);
        // Calls without a list are left out, except at the emotion level, which has no list of its
        // own to report.
        if (a || level == 2) s->push_back({level, index});
        return 0;
    };
    EXPECT_EQ(SKALIB_ForEveryState(lib, nullptr, cb, &seen), 0);
    // Levels 0 to 4 are library, state, emotion, club and shot. The first five pairs are the
    // library default and the path to the swing. State 5 adds just an emotion and a club pair,
    // because it has neither a default nor a shot list.
    const std::vector<std::pair<int32_t, int32_t>> want = {{0, 0}, {1, 0}, {2, 0}, {3, 0}, {4, 0}, {2, 0}, {3, 0}};
    EXPECT_EQ(seen, want);
    EXPECT_EQ(gForEveryState_CurrentState, -1);
    // A result of 1 or more stops the walk.
    int calls = 0;
    auto stop = [](TSKALibrary*, TSKALibrary*, TSKALIBAnim*, TSKALIBAnim*, void* user, int32_t level, int32_t) {
        ++*static_cast<int*>(user);
        return level == 1 ? 5 : 0;
    };
    // The first call is for level 0 and returns 0; the second is for the first state's default and
    // returns 5, which ends the walk and becomes its result.
    EXPECT_EQ(SKALIB_ForEveryState(lib, lib, stop, &calls), 5);
    EXPECT_EQ(calls, 2);
}

TEST_F(AnimLibraryTest, ClipQueries) {
    ArenaBytes swingImage(ClipNamed("swing"));
    TSkeletonAnimation* swing = SKA_LoadFromMem(swingImage.p, swingImage.size, nullptr, 16);
    ASSERT_NE(swing, nullptr);
    TSwingProfileFrameS f{};
    float end;
    // The profile data is a byte pointer, so the float is copied out instead of read through a
    // cast that might be misaligned.
    std::memcpy(&end, swing->profile.get() + 12, 4);
    ASSERT_EQ(SKA_GetSwingProfileInfo(swing, end, &f), 1);
    for (int v = 0; v < 5; ++v) EXPECT_EQ(f.v[v], SKA_ProfileValue(swing, 19, v));
    // A time past the end is held at the last frame, index 19, instead of failing or running
    // beyond the data.
    ASSERT_EQ(SKA_GetSwingProfileInfo(swing, end + 100.0f, &f), 1);
    EXPECT_EQ(f.v[5], SKA_ProfileValue(swing, 19, 5));
    EXPECT_EQ(SKA_GetSwingProfileInfo(nullptr, 0.0f, &f), 0);
    EXPECT_EQ(SKA_IsTalkyAnim(nullptr), 0u);
    EXPECT_FALSE(SKA_HasTalkyVoiceTag(nullptr));
    EXPECT_TRUE(SKA_HasTalkyVoiceTag(swing));  // the golfer's swing carries a voice tag (type 21)
}

}  // namespace
