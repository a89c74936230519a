// The character file loader, heads, club sets, the mouth table and the time-of-day table.
#include <cmath>

#include "createplayer/Preset.h"
#include "game/GameState.h"
#include "tools/writers/CrAPPresetWriter.h"
#include "anim/BlendState.h"
#include "anim/SKA.h"
#include "core/UMemPool.h"
#include "tests/character/CharacterFixture.h"
#include "tools/writers/AnimWriter.h"

namespace {

// Appends the word low byte first, so 0x01020304 goes in as 04 03 02 01. The flag test compares
// the loaded texture data with exactly those four bytes.
void Put32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(uint8_t(v >> (8 * i)));
}
void PutF(Bytes& b, float f) { Put32(b, charw::FloatBits(f)); }
// Growing the vector with an explicit 0 leaves what was already written untouched, so this serves
// both for padding and for empty fields.
void Zeros(Bytes& b, size_t n) { b.resize(b.size() + n, 0); }

// A flag file written by hand from the format table: gender 2, skin value 0.25, global scale 1.0, no
// body, one light, no skeleton, no sliders, empty rule blocks, a 4-byte texture and no face texture.
Bytes HandMadeFlag() {
    Bytes b;
    Put32(b, 2);
    PutF(b, 0.25f);
    Put32(b, 0xDEADBEEF);  // read and ignored
    Put32(b, 0);
    for (float f : {3.0f, 4.0f, 5.0f, 1.0f, 2.0f}) PutF(b, f);  // C, D, E, A, B
    PutF(b, 1.0f);
    // These eight bytes complete the header: four words, five floats and the scale take 40 bytes,
    // so the body block starts at 48, the same offset the damage test below starts from.
    Zeros(b, 8);
    Put32(b, 0), Zeros(b, 12);  // body: none
    // The count sits in a 16-byte block header and the light takes nine floats and 12 zero bytes,
    // 48 in all. That is the stride the damage test uses to step over the lights.
    Put32(b, 1), Zeros(b, 12);  // one light
    for (float f : {0.5f, 0.6f, 0.7f, 1.1f, 1.2f, 1.3f, 1.4f, 1.5f, 1.6f}) PutF(b, f);
    Zeros(b, 12);
    Put32(b, 0), Zeros(b, 12);        // skeleton: none
    // The two words are separate counts, sliders first and morph names second. The damage test
    // patches them separately, at offsets 0 and 4 of this block.
    Put32(b, 0), Put32(b, 0), Zeros(b, 8);  // sliders: none, no names
    Put32(b, 0);                      // TXU
    Put32(b, 0);                      // TXR
    // 8 rule bytes: already a multiple of 8.
    Put32(b, 4), Put32(b, 0), Put32(b, 0x01020304);
    Put32(b, 0), Put32(b, 0);  // no face texture
    return b;
}

// The values written are nearly all different, so a field read from the wrong offset shows up as a
// wrong number and not as a lucky match.
TEST_F(CharacterTest, AHandMadeFlagFileLoadsFieldByField) {
    TCharacter* c = Load(HandMadeFlag(), 77);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gender, 2);
    EXPECT_EQ(c->skinValue, 0.25f);
    EXPECT_EQ(c->globalScale, 1.0f);
    EXPECT_EQ(c->model, 77);
    ASSERT_EQ(c->lightCount, 1);
    EXPECT_EQ(c->lights[0].Tint[2], 0.7f);
    // The nine floats written for the light contain no 1.0, and 1.1 follows the third tint value
    // directly, so the loader has to supply this component itself.
    EXPECT_EQ(c->lights[0].fUnused, 1.0f) << "the tint's fourth component";
    EXPECT_EQ(c->lights[0].fAmbientScale, 1.1f);
    EXPECT_EQ(c->lights[0].fFactor0, 1.6f);
    EXPECT_EQ(c->skeleton, nullptr);
    for (TSkin* s : c->skins) EXPECT_EQ(s, nullptr) << "body size 0 in game: no skins";
    EXPECT_EQ(c->sliders, nullptr);
    EXPECT_EQ(c->drawDistance, 100.0f) << "not a human gender";
    EXPECT_EQ(c->shadowDistance, 50.0f);
    ASSERT_NE(c->textureData[0], nullptr);
    // The payload is expected eight bytes in, the length of the two words written ahead of it in
    // the file.
    EXPECT_EQ(std::memcmp(static_cast<char*>(c->textureData[0]) + 8, "\x04\x03\x02\x01", 4), 0);
    EXPECT_EQ(c->flags & kCharacterAsleep, 0u) << "only golfers sleep after loading";
}

TEST_F(CharacterTest, AWriterGolferLoadsWithSkinSkeletonAndSliders) {
    charw::Character g = charw::Golfer(0, 3);
    TCharacter* c = Load(charw::WriteCharacter(g), 23);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->gender, 0);
    ASSERT_NE(c->skins[0], nullptr);
    ASSERT_NE(c->skeleton, nullptr);
    EXPECT_EQ(c->lightCount, 3);
    // A, B, C, D, E into body measures 1, 2, 4, 5, 6; the third is not in the file.
    const float* m = c->skeleton->chainSettings;
    EXPECT_EQ(m[0], 0.1f);
    EXPECT_EQ(m[1], 0.2f);
    EXPECT_EQ(m[2], 0.0f);
    EXPECT_EQ(m[3], 0.3f);
    EXPECT_EQ(m[4], 0.4f);
    EXPECT_EQ(m[5], 0.5f);
    ASSERT_NE(c->sliders, nullptr);
    EXPECT_EQ(c->sliders->numSliders, 2);
    EXPECT_EQ(c->drawDistance, 200.0f);
    EXPECT_EQ(c->shadowDistance, 100.0f);
    EXPECT_NE(c->flags & kCharacterAsleep, 0u) << "a golfer in game sleeps until it is prepared";
    // The loader looks the bones up once and keeps their indices in the character. Comparing with
    // a fresh lookup avoids tying the test to the bone order of the writer's skeleton.
    EXPECT_EQ(c->clubBones[0], SKEL_BoneIndex(c->skeleton, IG_driver_head));
    EXPECT_EQ(c->clubBones[2], SKEL_BoneIndex(c->skeleton, IG_RHand));
    EXPECT_EQ(c->skins[0]->values[0], 0.5f) << "the skin value is copied into the skin";
    EXPECT_EQ(c->skins[0]->footFlag, 1) << "the body skin's foot points are made";
}

TEST_F(CharacterTest, ALeftHandedGolferCachesTheMirroredHandBone) {
    // A roster golfer's handedness is its preset design's while a round is set up.
    std::vector<uint8_t> design = crappw::CharDesignChunk({{0, 1.0f, 1, 0}});
    ASSERT_TRUE(CrAP_SetPresetDataFromStream(kPresetCharDesignF, reinterpret_cast<char*>(design.data()),
                                             int(design.size())));
    gg.mode = GS_IG_SETUP;
    charw::Character g = charw::Golfer(0);
    g.leftHanded = 1;
    TCharacter* c = Load(charw::WriteCharacter(g));
    // The mode is put back and the presets are freed before the first check on the character. A
    // failed ASSERT returns from the test at once, and TearDown does not free the presets.
    gg.mode = 6;
    CrAP_FreePresets(true);
    ASSERT_NE(c, nullptr);
    ASSERT_NE(c->skeleton, nullptr);
    EXPECT_TRUE(c->skeleton->leftHanded);
    EXPECT_EQ(c->clubBones[2], SKEL_MirroredBoneIndex(c->skeleton, IG_RHand));
    // Without this second check the first would also pass if mirroring returned the same bone, and
    // the test would prove nothing about left-handed golfers.
    EXPECT_NE(c->clubBones[2], SKEL_BoneIndex(c->skeleton, IG_RHand));
}

// Every block size and count is checked against the bytes left: each damage is refused, with a
// diagnostic, and leaves no memory behind.
TEST_F(CharacterTest, BlocksRunningPastTheFileAreRefusedWithoutLeaks) {
    // The offsets are walked from the good file, because each block's size moves the next one.
    // With the hand-made flag's numbers (body 0, one light, skeleton 0) the blocks would start at
    // 48, 64, 128 and 144.
    const Bytes good = charw::WriteCharacter(charw::Golfer(1));
    const size_t body = 48;
    const size_t lights = body + 16 + Get32(good, body);
    const size_t skeleton = lights + 16 + 48 * Get32(good, lights);
    const size_t sliders = skeleton + 16 + Get32(good, skeleton);
    // A row either patches one word or shortens the file, never both. The values are large but
    // differ in kind: 0x7FFFFFF0 plus a 16-byte header reaches 0x80000000, negative as a signed
    // 32-bit sum, while 0x01000000 lights of 48 bytes make 0x30000000, which is too long without
    // overflowing.
    struct Case {
        const char* what;
        size_t at;
        uint32_t value;
        size_t cut;  // 0: keep the length
    } cases[] = {
        {"header cut", 0, 0, 40},
        {"body size past the end", body, 0x7FFFFFF0u, 0},
        {"light count past the end", lights, 0x01000000u, 0},
        {"skeleton size past the end", skeleton, uint32_t(good.size()), 0},
        {"slider count past the end", sliders, 0x00100000u, 0},
        {"morph-name count past the end", sliders + 4, 0x00100000u, 0},
        {"texture block cut", 0, 0, good.size() - 20},
        {"face block cut", 0, 0, good.size() - 4},
    };
    for (const Case& k : cases) {
        Bytes b = good;
        if (k.cut) b.resize(k.cut);
        else Put32At(b, k.at, k.value);
        DiagCapture diag;
        EXPECT_EQ(Load(b), nullptr) << k.what;
        EXPECT_TRUE(diag.contains("refused")) << k.what;
    }
    // The copies made by Load live in the same arenas that are being measured, so they have to go
    // before the total can return to its starting value.
    files.clear();
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

TEST_F(CharacterTest, ALoadedGolferFreesEverythingItTook) {
    for (int round = 0; round < 2; ++round) {
        TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(round)));
        ASSERT_NE(c, nullptr);
        // Load does not enter the character in gspCharacter, so TearDown would not find it. The
        // test frees it here, and the second round shows that a load after a complete free also
        // balances.
        Character_Free(c, 0);
        files.clear();
        EXPECT_EQ(arena_watch::BytesInUse(), before) << "round " << round;
    }
}

// The flag and four golfers, each golfer blending three clips in its body tree (with their face clips):
// every character gets its blend states and the pools keep the few free blocks below which a growing
// tree would be reset.
TEST_F(CharacterTest, TheFlagAndFourGolfersMidBlendFitTheAnimationPools) {
    anim::Clip swingClip;
    for (const auto& [name, clip] : anim::GolferClips())
        if (name == "swing") swingClip = clip;
    files.emplace_back(new ArenaBytes(anim::WriteClip(swingClip)));
    TSkeletonAnimation* swing = SKA_LoadFromMem(files.back()->p, files.back()->size, nullptr, 16);
    ASSERT_NE(swing, nullptr);
    // The clip must carry a face part, or the loads below would put less demand on the pools than
    // the case is meant to cover.
    ASSERT_NE(swing->morph.get(), nullptr);
    TCharacter* flag = Load(charw::WriteCharacter(charw::Flag()), 1);
    ASSERT_NE(flag, nullptr);
    // Entering each character in the list hands it to TearDown for freeing. The flag and four
    // golfers make five, the number at which a later test finds the list full.
    gspCharacter[gsiNumCharacters++] = flag;
    for (int32_t p = 0; p < 4; ++p) {
        TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
        ASSERT_NE(c, nullptr) << "golfer " << p;
        gspCharacter[gsiNumCharacters++] = c;
        // A golfer loads asleep; the animation states wake its blenders before they play.
        Character_ResetBlenders(c);
        // The same clip is loaded three times, and the expected count of 3 shows that the later
        // calls add to the blend and neither replace the earlier entry nor merge with it.
        Character_LoadSKA(c, swing, 1, 0.0f);
        Character_LoadSKA(c, swing, 0, 0.1f);
        Character_LoadSKA(c, swing, 0, 0.2f);
        EXPECT_EQ(c->bodyBlender.NumSKAsInBlender(), 3) << "golfer " << p;
    }
    // The states are checked only after all five characters are loaded, because the pools are
    // shared and a shortage may appear only with the last of them.
    for (int32_t i = 0; i < gsiNumCharacters; ++i) {
        const TCharacter* c = gspCharacter[i];
        EXPECT_TRUE(c->bodyBlender.state && c->talkyBlender.state && c->faceBlender.state) << "character " << i;
    }
    for (const UMemPoolS* pool :
         {gAnimMemPool_SKAChannel, gAnimMemPool_SKABlender, gAnimMemPool_SkeletonState, gAnimMemPool_MorphState})
        EXPECT_GE(pool->freeCount, 3);
}

// ---- club sets

TEST_F(CharacterTest, AClubSetTakesItsSlotsAndFixedTips) {
    std::vector<charw::Club> clubs = charw::ClubSet();
    ArenaBytes bytes(charw::WriteClubs(clubs));
    TClubsS* set = Character_LoadClubsFromMemory(bytes.p, bytes.size);
    ASSERT_NE(set, nullptr);
    // Stored in the global before the detailed checks, so that TearDown's
    // Character_FreeClubs(nullptr) releases the set even when an ASSERT ends the test early.
    gpClubs[0] = set;
    EXPECT_EQ(set->count, 6);
    for (int32_t s = 0; s < 6; ++s) {
        EXPECT_NE(set->skins[s], nullptr) << s;
        ASSERT_NE(set->records[s], nullptr);
        EXPECT_EQ(set->records[s]->value, 8);
        EXPECT_EQ(set->clubWords[s], clubs[s].word);
    }
    // Slot 1 (the fairway club) has no bone name of its own and takes the driver's tip.
    EXPECT_EQ(set->tips[1][1], 1.117f);
    EXPECT_EQ(set->tips[1][0], set->tips[0][0]);
    EXPECT_EQ(set->tips[2][1], 0.87f);
}

TEST_F(CharacterTest, BadClubEntriesAreSkippedAndARepeatedSlotReplacesTheFirst) {
    std::vector<charw::Club> clubs = charw::ClubSet();
    // The chunk ends up with four entries: slot 0, the bad slot 9, slot 0 again with word 1234,
    // and slot 3 with an oversized length. Only the two for slot 0 can load, and the second must
    // release the skin of the first.
    clubs.resize(2);
    clubs[1].slot = 9;                      // outside 0 to 5
    clubs.push_back(charw::ClubSet()[0]);   // slot 0 again
    clubs.back().word = 1234;
    Bytes b = charw::WriteClubs(clubs);
    charw::Club tail = charw::ClubSet()[3];
    Bytes past = charw::WriteClubs({tail});
    Put32At(past, 16 + 8, 0x00FFFFFFu);  // its size runs past the chunk
    // WriteClubs counted three entries. The count is raised to 4 so that the loader reaches the
    // one appended next, whose own 16-byte chunk header is left out.
    Put32At(b, 0, 4);
    b.insert(b.end(), past.begin() + 16, past.end());
    ArenaBytes bytes(b);
    // Measured after the chunk's copy is made, since that copy stays in the arena until the test
    // ends. The fixture's earlier total would be too low to compare with.
    const int64_t base = arena_watch::BytesInUse();
    DiagCapture diag;
    gpClubs[0] = Character_LoadClubsFromMemory(bytes.p, bytes.size);
    ASSERT_NE(gpClubs[0], nullptr);
    EXPECT_NE(gpClubs[0]->skins[0], nullptr);
    EXPECT_EQ(gpClubs[0]->clubWords[0], 1234u) << "the later entry of slot 0 wins";
    EXPECT_EQ(gpClubs[0]->skins[3], nullptr) << "the entry running past the chunk is skipped";
    EXPECT_TRUE(diag.contains("slot 9"));
    Character_FreeClubs(nullptr);
    EXPECT_EQ(arena_watch::BytesInUse(), base) << "the replaced club skin was released";
}

TEST_F(CharacterTest, SplitScreenMakesTwoIndependentClubSetsFromOneChunk) {
    GameMgr()->GetGameData()->SetUsingSplitScreen(1);
    Clubs_vStreamCallback(Record(0x434C4220, 0, charw::WriteClubs(charw::ClubSet())));
    // Split screen is switched off before any ASSERT can leave the test, since this fixture's
    // TearDown does not reset it and later tests would run with it on.
    GameMgr()->GetGameData()->SetUsingSplitScreen(0);
    ASSERT_NE(gpClubs[0], nullptr);
    ASSERT_NE(gpClubs[1], nullptr);
    EXPECT_NE(gpClubs[0]->skins[2], gpClubs[1]->skins[2]);
    // A second chunk while a set is loaded is ignored.
    TClubsS* first = gpClubs[0];
    // The comparison is by pointer, so a set that was freed and rebuilt with equal contents would
    // normally be noticed too.
    Clubs_vStreamCallback(Record(0x434C4220, 0, charw::WriteClubs(charw::ClubSet())));
    EXPECT_EQ(gpClubs[0], first);
}

// ---- mouth table and time-of-day table

TEST_F(CharacterTest, MouthAdjustmentsAreOffsetsFromTheGenderBaseInYards) {
    Character_LoadCrMAFromStream(Record(0x43724D41, 0, charw::WriteMouths(charw::Mouths())));
    ASSERT_EQ(MouthAdjustmentTable.count, 3);
    float a[3] = {9, 9, 9}, b[3] = {9, 9, 9};
    ASSERT_TRUE(Character_GetMouthAdjustmentValues(0, 7, a, b));
    // A difference of 3.6 from the base divided by 36 gives 0.1 yards. The offset lies on the
    // first axis in one output and on the second in the other, so swapped outputs would fail.
    EXPECT_NEAR(a[0], 3.6f / 36.0f, 1e-6f);
    EXPECT_NEAR(a[1], 0.0f, 1e-6f);
    EXPECT_NEAR(b[1], 3.6f / 36.0f, 1e-6f);
    const struct {
        int32_t gender, id;
        bool found;
    } cases[] = {{0, 8, false}, {2, 7, false}, {1, 7, true}, {-1, 100, false}};
    // Both keys matter: id 7 is found for gender 0 but not for gender 2, and gender 0 has 7 but
    // not 8. The 9s are placeholders that reveal a write made on a failed lookup.
    for (const auto& k : cases) {
        float x[3] = {9, 9, 9}, y[3] = {9, 9, 9};
        EXPECT_EQ(Character_GetMouthAdjustmentValues(k.gender, k.id, x, y), k.found) << k.gender << " " << k.id;
        if (!k.found) {
            EXPECT_EQ(x[0], 9.0f) << "outputs untouched";
        }
    }
}

TEST_F(CharacterTest, AMouthChunkKeepsAtMost32WholeRecords) {
    std::vector<charw::Mouth> many(40);
    for (int32_t i = 0; i < 40; ++i) many[size_t(i)].id = i;
    Bytes b = charw::WriteMouths(many);
    b.resize(b.size() + 5);  // and a part record
    DiagCapture diag;
    Character_LoadCrMAFromStream(Record(0x43724D41, 0, b));
    EXPECT_EQ(MouthAdjustmentTable.count, 32);
    // Ids were numbered 0 to 39, so finding 31 in the last place shows that the first 32 records
    // are kept and the rest dropped.
    EXPECT_EQ(MouthAdjustmentTable.records[31].id, 31);
    EXPECT_TRUE(diag.contains("32"));
    // Without a base record of the gender nothing is found.
    float x[3] = {}, y[3] = {};
    EXPECT_FALSE(Character_GetMouthAdjustmentValues(0, 3, x, y));
}

TEST_F(CharacterTest, ASecondTimeOfDayTableReplacesTheFirst) {
    LoadCharTimeOfDayTablefromStream(Record(0x43485449, 0, charw::WriteTimesOfDay({1, 2, 3})));
    EXPECT_EQ(numTimesOfDay, 3);
    LoadCharTimeOfDayTablefromStream(Record(0x43485449, 0, charw::WriteTimesOfDay({7, 8})));
    ASSERT_EQ(numTimesOfDay, 2);
    EXPECT_EQ(timeTable[1], 8u);
    // Closing the lighting (the round's close) frees the table with the rest of its memory, so a table
    // loaded in the next round finds none to replace.
    CharLighting::Close();
    EXPECT_EQ(timeTable, nullptr);
    EXPECT_EQ(numTimesOfDay, 0);
    // Returning to the starting total covers both stream records as well as both tables, so the
    // loader also has to give up the records it is handed.
    EXPECT_EQ(arena_watch::BytesInUse(), before);
}

// ---- skeletal objects and props

TEST_F(CharacterTest, SkeletalObjectsJoinTheListAndTheFirstOfAnIdIsFound) {
    // The record's second number, 100, becomes the id that SkeletalObject_FindObject looks for.
    // Both objects carry it, and the search returns the one that joined the list first.
    for (int i = 0; i < 2; ++i) SkeletalObject_vStreamCallback(Record(0x534B4C4F, 100, charw::WriteCharacter(charw::Flag())));
    ASSERT_EQ(gsiNumCharacters, 2);
    EXPECT_EQ(SkeletalObject_FindObject(100), gspCharacter[0]);
    EXPECT_EQ(gspCharacter[0]->playerNumber, kSkeletalObjectPlayer);
    EXPECT_EQ(gspCharacter[1]->liveIndex, 1);
    EXPECT_EQ(Character_GetFlagCharacter(), gspCharacter[0]);
    EXPECT_EQ(SkeletalObject_FindObject(5), nullptr);
}

TEST_F(CharacterTest, ASkeletalObjectFindingTheListFullIsFreed) {
    static TCharacter golfers[5];
    for (int i = 0; i < 5; ++i) gspCharacter[i] = &golfers[i];
    gsiNumCharacters = 5;
    DiagCapture diag;
    SkeletalObject_vStreamCallback(Record(0x534B4C4F, 9, charw::WriteCharacter(charw::Flag())));
    EXPECT_EQ(gsiNumCharacters, 5);
    EXPECT_EQ(SkeletalObject_FindObject(9), nullptr);
    EXPECT_TRUE(diag.contains("full"));
    EXPECT_EQ(arena_watch::BytesInUse(), before) << "never drawn, found or freed otherwise: it is freed now";
    // The entries point at static objects that were never allocated. TearDown passes whatever is
    // left in the list to Character_Free, so they must be taken out here.
    for (TCharacter*& c : gspCharacter) c = nullptr;
    gsiNumCharacters = 0;
}

TEST_F(CharacterTest, WithNoFlagCharacterThereIsNone) {
    EXPECT_EQ(Character_GetFlagCharacter(), nullptr);
    SkeletalObject_vStreamCallback(Record(0x534B4C4F, 1, charw::WriteCharacter(charw::Prop())));
    EXPECT_EQ(Character_GetFlagCharacter(), nullptr) << "a prop is not the flag";
}

TEST_F(CharacterTest, ThePropClientMakesOneCopyAPlayerAndReleasesHeldOnes) {
    GLOBALS_setNumberOfPlayers(6);
    PropObjects_vStreamCallback(Record(0x50524F50, 0, charw::WriteCharacter(charw::Prop())));
    int32_t held = 0;
    for (const CharacterPropInfo_t& p : gsPropInfo) held += p.skin != nullptr;
    EXPECT_EQ(held, 4) << "at most four copies";
    GLOBALS_setNumberOfPlayers(2);
    PropObjects_vStreamCallback(Record(0x50524F50, 0, charw::WriteCharacter(charw::Prop())));
    EXPECT_NE(gsPropInfo[1].skin, nullptr);
    EXPECT_EQ(gsPropInfo[2].skin, nullptr) << "the earlier copies were released, not kept";
    // The player count is global and TearDown leaves it alone, so each test that raises it sets it
    // back to 1.
    GLOBALS_setNumberOfPlayers(1);
}

TEST_F(CharacterTest, AGolferOfModel23TakesTheNextPropSkin) {
    GLOBALS_setNumberOfPlayers(2);
    PropObjects_vStreamCallback(Record(0x50524F50, 0, charw::WriteCharacter(charw::Prop())));
    TSkin* prop = gsPropInfo[0].skin;
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)), 23);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->skins[2], prop);
    // The skin changes owner: the golfer now holds it and the prop slot is emptied, so TearDown
    // does not release it a second time. The index moves to 1, ready for the next golfer.
    EXPECT_EQ(gsPropInfo[0].skin, nullptr);
    EXPECT_EQ(gnCurrentPropIndex, 1);
    GLOBALS_setNumberOfPlayers(1);
}

// ---- heads

TEST_F(CharacterTest, APendingHeadGoesToTheNextCharacterAndANewHeadReleasesTheOld) {
    charw::Character head = charw::Golfer(0);
    head.lights = {charw::Light{{0.1f, 0.2f, 0.3f}, {}}, charw::Light{}};
    TStreamData* first = Record(0x43485220, 5, charw::WriteCharacter(head));
    ASSERT_TRUE(Character_HeadSetupInfo(first));
    // Both head records are built from the same data and so have the same size. The total can stay
    // equal after the second only if everything held for the first was given back.
    const int64_t one = arena_watch::BytesInUse();
    ASSERT_TRUE(Character_HeadSetupInfo(Record(0x43485220, 6, charw::WriteCharacter(head))));
    EXPECT_EQ(arena_watch::BytesInUse(), one) << "the first head was released";
    TStreamData* body = Record(0x43485220, 23, {});
    EXPECT_FALSE(Character_HeadSetupInfo(body)) << "23 is a body";
    // A refused record stays with the caller, which therefore frees it; an accepted one is kept as
    // the pending head.
    Anim_Free(body);
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)));
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->headIndex, 6);
    EXPECT_NE(c->skins[1], nullptr);
    ASSERT_EQ(c->lightCount, 2) << "the head's lighting wins over the file's";
    EXPECT_EQ(c->lights[0].Tint[0], 0.1f);
    // An index of -1 means no head is waiting, so a character loaded after this one would not
    // receive the same head.
    EXPECT_EQ(gsHeadInfo.index, -1);
}

}  // namespace

namespace {

TEST_F(CharacterTest, AFreshRecordIsCapturedFromTheSkinAndAppliedAfterwards) {
    TCharacter* c = Load(charw::WriteCharacter(charw::Golfer(0)));
    ASSERT_NE(c, nullptr);
    TSkin* body = c->skins[0];
    ASSERT_NE(SKN_Model(body), nullptr);
    ASSERT_GE(SKN_Model(body)->numParts, 1);
    static CrAPInfo_t crap;
    // Bytes of 0xFF mark the record as not yet filled. That makes the first call copy states from
    // the skin to the record, while the second call, finding real values, copies the other way.
    std::memset(crap.bodyPartStates, 0xFF, sizeof crap.bodyPartStates);
    std::memset(crap.bodyTextureStates, 0xFF, sizeof crap.bodyTextureStates);
    body->partStates[0][0].state = 1;
    CharacterPart_InitFromCrapData(c, &crap);
    // The state takes four bytes with the highest first, so 1 is stored as 00 00 00 01 and shows
    // up at index 3. Writing 99 to the same byte later makes the whole word 99.
    EXPECT_EQ(crap.bodyPartStates[3], 1) << "the skin's state, as a big-endian word";
    // Later the record wins over the skin; a state past the part's count becomes its last state.
    body->partStates[0][0].state = 0;
    crap.bodyPartStates[3] = 99;
    CharacterPart_InitFromCrapData(c, &crap);
    const int32_t last = SKN_Model(body)->parts[0].numStates - 1;
    // The state must reach each of the skin's buffers, not just the first, or the part would
    // change with the buffer in use.
    for (int32_t b = 0; b < kSkinStateBuffers; ++b) EXPECT_EQ(body->partStates[b][0].state, last) << b;
}

TEST_F(CharacterTest, AnInstanceThatFindsNoFixedMemoryIsRefusedAndTheTemplateStays) {
    TCharacter* t = Load(charw::WriteCharacter(charw::Golfer(0)));
    ASSERT_NE(t, nullptr);
    TSkeleton* skeleton = t->skeleton;
    // The player manager hands a raw block for the instance.
    auto* copy = static_cast<TCharacter*>(SKN_Alloc(sizeof(TCharacter), 64, 1, 0));
    ASSERT_NE(copy, nullptr);
    std::memset(static_cast<void*>(copy), 0, sizeof *copy);
    // Taken after the raw block is allocated, so the later comparison measures only what Init
    // itself took and failed to return.
    const int64_t withCopy = arena_watch::BytesInUse();
    DiagCapture diag;
    EXPECT_FALSE(copy->Init(t)) << "no fixed character block is current";
    EXPECT_TRUE(diag.contains("refused"));
    // The template must keep its own skeleton and skin after the refusal: cleaning up the
    // half-made copy may not free anything that belongs to the source.
    EXPECT_EQ(t->skeleton, skeleton);
    EXPECT_NE(t->skins[0], nullptr);
    EXPECT_EQ(arena_watch::BytesInUse(), withCopy) << "the failed copy kept nothing";
    // Init was refused and kept nothing, so only the raw block remains, and it goes back through
    // the allocator it came from.
    SKN_Free(copy);
}

}  // namespace
