// Player profiles: the record's resets, copies and byte images, the season record with its fantasy
// redirection, and the profile operations.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/GameModeDriverRTE.h"
#include "career/GameModeDriverVKATour.h"
#include "career/UserInfoImage.h"
#include "career/UserManager.h"
#include "core/Locale.h"
#include "platform/base/Endian.h"
#include "tests/gamecore/GameCoreFixture.h"
#include "tools/writers/TextWriter.h"

namespace {

using Bytes = std::vector<uint8_t>;

// The buffer starts as 0xCD, so a byte that the writer skips shows up as that pattern and not as a
// plausible zero. The fixed fill also keeps two images of the same block comparable.
Bytes Image(const UserInfo& p, UserInfoBlock b) {
    Bytes out(UserInfoImage_Size(b), 0xCD);
    UserInfoImage_Write(p, b, out.data());
    return out;
}
// Image words are big-endian. Loading them unsigned and then converting lets a stored 0xFFFFFFFF
// read back as -1. Nothing checks the offset, so the caller must keep at + 4 within the image.
int32_t Be32At(const Bytes& b, size_t at) {
    return static_cast<int32_t>(LoadBig<uint32_t>(b.data() + at));
}
int16_t Be16At(const Bytes& b, size_t at) {
    return static_cast<int16_t>(LoadBig<uint16_t>(b.data() + at));
}

// The tests work on the manager's shared profiles, on static members and on globals, so the same
// Restore runs before and after each test.
class ProfileTest : public GameCoreTest {
protected:
    void SetUp() override {
        GameCoreTest::SetUp();
        mgr = USERMgr();
        Restore();
    }
    void TearDown() override {
        // The fantasy flag is cleared before Restore, because while it is in force the season
        // accessors reach the first temporary profile's record and not the slot's own.
        vkaModeDriver.m_fantasyPointsRace = 0;
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        Restore();
        currentLanguage = LOCALE_LANGUAGE_OS;
        Locale_Reset();
        GameCoreTest::TearDown();
    }
    // The order matters: the slots get their pointers and numbers back first, then the globals
    // that a reset reads are cleared, and the resets come last.
    void Restore() {
        mgr->RestoreUserInfoPointersForRound(1);
        for (int32_t s = 0; s < 4; ++s) {
            mgr->mSlotPlayerNumber[s] = s;
            // A read image brings its own identity words; each slot's profile gets its own back.
            mgr->GetUserInfoSlot(s, 1)->mUserNumber = s;
            mgr->GetUserInfoSlot(s, 1)->mOwnSlotIndex = s;
        }
        mgr->mCurrentPlayer = 0;
        mgr->mSlotBeforeNewUser = 4;
        mgr->mDemoRestore = 0;
        mgr->ClearNeedToSaveStates();
        // A full reset turns a pending reward sponsorship and the starting money into profile
        // contents. They must be cleared before SetAllUserInfoDefaults, or the 2500 that later
        // tests count from would be wrong.
        UserInfo::mRewardSponsorship = {};
        UserInfo::mOldUserLoaded = 0;
        gAutoSaveInfo = {};
        FE_GlobalData.startingMoney = 0;
        for (auto& sp : GameModeDriverVKATour::m_VkaData.sponsors) sp = VkaSponsorship_t{};
        FE_GlobalData.gameTypeCode = 0;
        mgr->SetAllUserInfoDefaults();
        // The first temporary profile is reset by its own call. The other three share its extended
        // record and season, so this covers that part of them too.
        mgr->GetTempUserInfoSlot(0)->ResetUserInfo(0, 1);
        // A zeroed save has hole 0, which leaves it without an owner, as the last test shows.
        std::memset(static_cast<void*>(mgr->GetMidRoundSave()), 0, sizeof(MIDROUND_SAVE_t));
    }
    // Builds a string table with the single entry UI_User and passes it through the locale's own
    // load path. A failed ASSERT here leaves this helper but not the calling test, which then
    // carries on without the text.
    void InstallUserText(const std::string& text) {
        Bytes table;
        std::string error;
        ASSERT_TRUE(text::BuildStringTable({{"UI_User", text}}, &table, &error)) << error;
        Locale_vStringTableCallback(MakeChunk(text::StringTableChunkId(0), table));
        // The strings are set after the chunk has been handed over, since they are taken from that
        // table.
        Locale_vSetLanguageStrings();
    }
    UserInfo* Slot(int32_t s) { return mgr->GetUserInfoSlot(s, 1); }
    UserManager* mgr = nullptr;
};

// ---- images ---------------------------------------------------------------------------------------

TEST_F(ProfileTest, AFullResetReadsBackAtTheImageOffsets) {
    // The <#> mark is replaced by the slot number plus one, so the reset of slot 2 below produces
    // "Golfer 3!".
    InstallUserText("Golfer <#>!");
    UserInfo* p = Slot(2);
    p->ResetUserInfo(2, 1);

    // The offsets are plain numbers. A field that moved in the writer and the reader alike would
    // still fail here, while the round-trip test further down would not notice it.
    const Bytes base = Image(*p, UserInfoBlock::Base);
    EXPECT_EQ(Be32At(base, 0), 2);       // user number
    EXPECT_EQ(Be16At(base, 120), 37);    // handicap
    EXPECT_EQ(Be16At(base, 122), 199);   // first differential
    EXPECT_EQ(Be16At(base, 1680), 100);  // unassigned development points
    EXPECT_EQ(Be16At(base, 1690), 40);
    EXPECT_EQ(Be32At(base, 3244), 1);                    // swing mechanic
    EXPECT_EQ(Be32At(base, 3256), 65);                   // golfer type
    EXPECT_EQ(Be32At(base, 3268), -1);                   // star-challenge word
    // The trophies are 4-byte words from 3272 on. Index 85 is the last of the 86, at 3272 + 340 =
    // 3612.
    EXPECT_EQ(Be32At(base, 3272 + 4 * 85), -1);          // last trophy
    EXPECT_EQ(static_cast<int8_t>(base[501]), 15);       // bling counter
    // Created courses start at 504 and take 176 bytes each. Within one, byte 21 is the logo and
    // the holes start at byte 22.
    EXPECT_EQ(base[504 + 21], 1);                        // created course 0: the logo byte
    EXPECT_EQ(static_cast<int8_t>(base[504 + 22]), -1);  // its first hole
    EXPECT_EQ(Be32At(base, 1032 + 0x94), 0x02A7FC44);    // the default bag
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&base[1032 + 0x22])), "NoName");
    EXPECT_EQ(static_cast<int8_t>(base[1632]), -1);  // no ball
    EXPECT_EQ(LoadBig<float>(&base[52]), 0.5f);      // voice pitch
    // Pointer words are written as 0, because an address means nothing once the image is read back
    // in another run.
    for (size_t word : {24, 28, 3264, 3672}) EXPECT_EQ(Be32At(base, word), 0) << "pointer word " << word;

    const Bytes ext = Image(*p, UserInfoBlock::Extended);
    EXPECT_EQ(Be32At(ext, 4), 2500);  // money
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ext[42616])), "Golfer 3!");
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&ext[42648])), "Golfer 3!");
    EXPECT_EQ(Be32At(ext, 42696), 1);  // tour-card level
    EXPECT_EQ(Be32At(ext, 42708), 3);
    // Entries 0 and 30 hold 3 and entry 31 holds 0, which fixes where the run of threes ends.
    EXPECT_EQ(Be32At(ext, 42708 + 4 * 30), 3);
    EXPECT_EQ(Be32At(ext, 42708 + 4 * 31), 0);
    for (size_t word : {42700, 42704, 42896}) EXPECT_EQ(Be32At(ext, word), 0) << "pointer word " << word;

    const Bytes sp = Image(*p, UserInfoBlock::Sponsorships);
    EXPECT_EQ(Be16At(sp, 2), 6);
    // Each sponsorship slot takes 4 bytes with the sponsor at byte 2, so offset 98 = 4 * 24 + 2 is
    // the last of the 25 slots.
    EXPECT_EQ(Be16At(sp, 98), 6);
    const Bytes crap = Image(*p, UserInfoBlock::CrAPInfo);
    EXPECT_EQ(Be32At(crap, 4336), 0);  // the logo word
    EXPECT_EQ(Be16At(crap, 4344), 23);
    EXPECT_EQ(Be32At(crap, 4348), -1);
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&crap[7196])), "Default");
    const Bytes logo = Image(*p, UserInfoBlock::Logo);
    EXPECT_EQ(logo[0], 0xFF);  // no template: every pixel without colour
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(&logo[4096])), "NoLogoName");
}

TEST_F(ProfileTest, TheCourseBitsOfAFullResetLeaveOutLockedAndCompilationCourses) {
    std::vector<course::CourseRecord> courses;
    for (int i = 0; i < 34; ++i) {
        // Builds distinct four-character ids from the index: 7 gives K07X and 12 gives K12X.
        const std::string id{'K', static_cast<char>('0' + i / 10), static_cast<char>('0' + i % 10), 'X'};
        courses.push_back(Course(id, id, i == 5 || i == 32));
    }
    LoadCourses(courses, std::vector<course::CourseInfo>(34, InfoWithPars(kPlainPars)));
    UserInfo* p = Slot(0);
    p->ResetUserInfo(0, 1);
    // Course 66 is bit 61 + 66 = 127, the last one that the profile's unlock bits hold.
    for (int c = 0; c <= 66; ++c) {
        // Courses 5 and 32 are closed by their lock flag. Courses 21 to 30 are loaded without that
        // flag and still stay closed, and so do those from 35 on. Course 34 opens although the
        // table loaded above ends at 33.
        const bool open = (c <= 20 && c != 5) || c == 31 || c == 33 || c == 34;
        EXPECT_EQ(p->TestUnlockBit(61 + c), open) << "course " << c;
    }
}

TEST_F(ProfileTest, HandMadeBytesReadIntoTheirFields) {
    UserInfo* p = Slot(1);
    Bytes sp(104, 0);
    sp[0] = 1;
    sp[2] = 0x00, sp[3] = 0x1D;  // sponsor 29
    // Read big-endian, these four bytes are 0x00000102 = 258. In the other byte order they would
    // give 0x02010000, so the check below catches a missing swap.
    sp[100] = 0x00, sp[101] = 0x00, sp[102] = 0x01, sp[103] = 0x02;
    ASSERT_TRUE(UserInfoImage_Read(*p, UserInfoBlock::Sponsorships, sp.data()));
    EXPECT_EQ(p->GetSponsorshipInfo(0)->held, 1);
    EXPECT_EQ(p->GetSponsorshipInfo(0)->sponsor, 29);
    EXPECT_EQ(p->GetSponsorshipLevel(), 0x102);

    // The bytes start from the profile's own image and few of them are changed, so the fields left
    // alone hold values that the reader accepts.
    Bytes base = Image(*p, UserInfoBlock::Base);
    const uint8_t stats[4] = {0x11, 0x22, 0x33, 0x44};
    std::memcpy(&base[64], stats, 4);      // first record statistic
    base[1704] = 0x00, base[1705] = 0x02;  // two tokens
    base[1706] = 0x01, base[1707] = 0x02;  // on asset 258
    // Token assets take two bytes each from 1706, with room for 512, so the one-byte kinds start
    // at 1706 + 1024 = 2730.
    base[2730] = 3;
    // The date is eight bytes, big-endian, so its first byte at offset 40 ends up in bits 56 to
    // 63.
    base[40] = 0x01;  // creation date's top byte
    ASSERT_TRUE(UserInfoImage_Read(*p, UserInfoBlock::Base, base.data()));
    EXPECT_EQ(p->mUserRecordStats[0], 0x11223344);
    EXPECT_EQ(p->mNumTokens, 2);
    EXPECT_EQ(p->mTokenAssets[0], 258);
    EXPECT_EQ(p->mTokenKinds[0], 3);
    EXPECT_EQ(p->mCreationDate >> 56, 1u);
}

TEST_F(ProfileTest, EveryBlockRoundTripsAndReadsKeepTheProfilesOwnPointers) {
    UserInfo* a = Slot(0);
    UserInfo* b = Slot(3);
    // The changes from here on are spread over the base, extended, tour, award, sponsorship,
    // golfer, swing and logo data, so the images compared below carry more than reset values.
    a->AddUserMoney(1234);
    a->SetUserName("Ann");
    a->AddNewToken(5, 77);
    a->SetCaddieTipGiven(40, 1);
    a->mCreatedCourses[1].words[3] = 17;
    a->GetSeasonInfo()->SetSeason(4);
    a->GetSeasonInfo()->SetGuestName(2, "Guest");
    a->GetSeasonInfo()->SetGuestTimeStamp(1, 0x0102030405060708ull);
    a->GetSeasonInfo()->SetCurrentVKALevel(3);
    a->GetRealTimeEventAwardInfo(455)->bytes[0] = 9;
    a->GetSponsorshipInfo(7)->sponsor = 12;
    a->GetCrAPInfo()->age = 41;
    a->GetCrASInfo()->keys[1].percentages[2] = 0x5A;
    a->GetCrAPInfo()->logo->pixels[3] = 7;
    a->mVoicePitch = 0.75f;

    // The addresses are noted before the reads. An image must fill the blocks that the profile
    // already has, since its pointer words are 0.
    UserInfoExtended* ext = b->GetExtended();
    CrAPInfo_t* crap = b->GetCrAPInfo();
    CrAPLogoBlock_t* logo = crap->logo;
    SeasonInfo* season = b->GetSeasonInfo();
    for (int k = 0; k < 8; ++k) {
        const auto block = static_cast<UserInfoBlock>(k);
        const Bytes image = Image(*a, block);
        ASSERT_TRUE(UserInfoImage_Read(*b, block, image.data())) << k;
        // Writing the target out again and comparing it with the source image covers the whole
        // block, including fields that no line here names.
        EXPECT_EQ(Image(*b, block), image) << "block " << k;
    }
    EXPECT_EQ(b->GetExtended(), ext);
    EXPECT_EQ(b->GetCrAPInfo(), crap);
    EXPECT_EQ(b->GetCrAPInfo()->logo.get(), logo);
    EXPECT_EQ(b->GetSeasonInfo(), season);
    EXPECT_EQ(season->GetSeason(), 4);
    EXPECT_STREQ(season->GetGuestName(2), "Guest");
    // The 2500 comes from the full reset in Restore and the 1234 from the AddUserMoney call on the
    // source.
    EXPECT_EQ(b->GetUserMoney(), 2500u + 1234u);
    EXPECT_TRUE(b->IsCaddieTipGiven(40));
    EXPECT_EQ(b->mVoicePitch, 0.75f);
}

TEST_F(ProfileTest, TheReaderRefusesValuesLaterCodeWouldIndexWith) {
    struct Case {
        UserInfoBlock block;
        size_t at;
        int size;
        int32_t value;
        const char* field;
    };
    // The season record starts 840 bytes into the tour block, so the season offsets below are
    // counted from there.
    const size_t season = 840;
    // The values lie just outside what the fields may hold: 513 tokens where 512 fit, kind 16
    // where kinds run from 0 to 15, event 61 where 60 is the last, sponsor 30 where 29 is the
    // last.
    const Case cases[] = {
        {UserInfoBlock::Base, 1704, 2, 513, "token count"},
        {UserInfoBlock::Base, 2730, 1, 16, "token kind"},
        {UserInfoBlock::Base, 3256, 4, 69, "golfer type"},
        {UserInfoBlock::Base, 3272 + 4 * 10, 4, 3, "star-challenge medal"},
        {UserInfoBlock::Base, 504 + 176 + 22 + 4, 1, 18, "created-course hole"},
        {UserInfoBlock::Base, 504 + 2 * 176 + 40, 4, 21, "created-course course"},
        {UserInfoBlock::Extended, 42696, 4, 7, "tour-card level"},
        {UserInfoBlock::TourBlock, season + 4, 4, 61, "event id"},
        {UserInfoBlock::TourBlock, season + 4, 4, -2, "event id"},
        {UserInfoBlock::TourBlock, season + 23388, 4, 4, "guest count"},
        {UserInfoBlock::TourBlock, season + 20516, 2, 179, "entrant count"},
        {UserInfoBlock::TourBlock, season + 8, 4, 5, "season round"},
        {UserInfoBlock::Sponsorships, 4 * 24 + 2, 2, 30, "sponsor"},
    };
    UserInfo* p = Slot(0);
    p->AddNewToken(1, 1);  // one held token, so the first kind is checked
    for (const Case& c : cases) {
        Bytes image = Image(*p, c.block);
        // This copy is kept to show that a refused read changes nothing. The reader therefore has
        // to finish its checks on a block before it stores anything from it.
        const Bytes before = image;
        // The value is stored big-endian in the width of its field. As an unsigned word, -2
        // becomes 0xFFFFFFFE and is read back as -2.
        if (c.size == 1) image[c.at] = static_cast<uint8_t>(c.value);
        if (c.size == 2) StoreBig<uint16_t>(&image[c.at], static_cast<uint16_t>(c.value));
        if (c.size == 4) StoreBig<uint32_t>(&image[c.at], static_cast<uint32_t>(c.value));
        // Messages are cleared for each case, so the field name and offset found below come from
        // this read and not from an earlier one.
        diag_.clear();
        EXPECT_FALSE(UserInfoImage_Read(*p, c.block, image.data())) << c.field;
        EXPECT_EQ(Image(*p, c.block), before) << c.field << ": the profile is unchanged";
        EXPECT_TRUE(diag_.contains(c.field)) << c.field;
        EXPECT_TRUE(diag_.contains(std::to_string(c.at))) << c.field << " at " << c.at;
    }
    // Entrants below the count: the current hole (0-19) and the golfer id (0-177) the field indexes with.
    const size_t entrant = season + 20516 + 4 + 16;
    // The golfer id sits in the top nine bits of its word, hence the shift by 23. 178 is the first
    // id past the range and 511 the largest that nine bits can hold. For the hole, 20 is the first
    // value past 19.
    const struct {
        size_t at;
        uint32_t word;
        int size;
        const char* field;
    } entrants[] = {{entrant, 20, 2, "current hole"}, {entrant + 4, 178u << 23, 4, "golfer id"},
                    {entrant + 4, 511u << 23, 4, "golfer id"}};
    const Bytes original = Image(*p, UserInfoBlock::TourBlock);
    for (const auto& e : entrants) {
        Bytes image = original;
        // The changed entrant is the second one, index 1, so the count has to be 2 for the reader
        // to check it.
        StoreBig<uint16_t>(&image[season + 20516], 2);
        if (e.size == 2) StoreBig<uint16_t>(&image[e.at], static_cast<uint16_t>(e.word));
        else StoreBig<uint32_t>(&image[e.at], e.word);
        diag_.clear();
        EXPECT_FALSE(UserInfoImage_Read(*p, UserInfoBlock::TourBlock, image.data())) << e.field;
        EXPECT_TRUE(diag_.contains(e.field)) << e.field;
        StoreBig<uint16_t>(&image[season + 20516], 1);  // the same entrant past the count is not read
        EXPECT_TRUE(UserInfoImage_Read(*p, UserInfoBlock::TourBlock, image.data())) << e.field;
        // The accepted read above left the changed bytes in the profile, so the original image is
        // read back before the next case.
        EXPECT_TRUE(UserInfoImage_Read(*p, UserInfoBlock::TourBlock, original.data()));
    }
    // A temporary profile without a logo refuses the logo block.
    const Bytes logo(UserInfoImage_Size(UserInfoBlock::Logo), 0);
    // Temporary profiles 1 to 3 have no logo block, so the reader has nowhere to put these bytes
    // and must fail instead of following a null pointer.
    EXPECT_FALSE(UserInfoImage_Read(*mgr->GetTempUserInfoSlot(1), UserInfoBlock::Logo, logo.data()));
}

// ---- resets and copies ----------------------------------------------------------------------------

TEST_F(ProfileTest, APartialResetKeepsTheCareerAndResetsTheGolfer) {
    // The values set here fall into two groups. Names, money, unlocks, awards, season and
    // sponsorships must survive, while attributes, golfer data, swing, handicap and trophies must
    // go back to their defaults.
    UserInfo* p = Slot(1);
    p->SetUserName("Keep");
    p->SetTeamName("Team");
    p->AddUserMoney(500);
    p->UnlockCourse(25);
    p->GetVKAMajorAwardInfo(3)->bytes[0] = 4;
    p->GetSeasonInfo()->SetSeason(6);
    p->GetSponsorshipInfo(2)->held = 1;
    p->mGolferData.displayAttr[0] = 77;
    p->GetCrAPInfo()->age = 50;
    p->GetCrASInfo()->mode = 1;
    p->SetLast10HandicapDifferentials(4, 12);
    p->mKorvoTrophies[7] = 2;
    p->mValid = p->mPresent = 1;

    // The second argument chooses the kind of reset: 1 is full and 0 is partial.
    p->ResetUserInfo(1, 0);
    EXPECT_STREQ(p->GetUserName(), "Keep");
    EXPECT_STREQ(p->GetTeamName(), "Team");
    // The 2500 of the earlier full reset plus the 500 added here. A full reset would have brought
    // it back to 2500.
    EXPECT_EQ(p->GetExtended()->mMoney, 3000u);
    EXPECT_TRUE(p->TestUnlockBit(61 + 25));
    EXPECT_EQ(p->GetVKAMajorAwardInfo(3)->bytes[0], 4);
    EXPECT_EQ(p->GetSeasonInfo()->GetSeason(), 6);
    EXPECT_EQ(p->GetSponsorshipInfo(2)->held, 1);
    EXPECT_EQ(p->mGolferData.displayAttr[0], 10);
    EXPECT_EQ(static_cast<int16_t>(p->GetCrAPInfo()->age), 23);
    EXPECT_EQ(p->GetCrASInfo()->mode, 0);
    EXPECT_FLOAT_EQ(p->GetCrASInfo()->topFraction, 0.85f) << "the reset gives the custom swing its defaults";
    // 199 is the same differential that a full reset writes, so the handicap history counts as
    // golfer data and not as career.
    EXPECT_EQ(p->GetLast10HandicapDifferentials(4), 199);
    EXPECT_EQ(p->GetKorvoTrophy(7), -1);
    EXPECT_EQ(p->mValid, 0);
    EXPECT_EQ(p->mPresent, 0);
}

TEST_F(ProfileTest, APendingRewardSponsorshipAndAnOldSaveMarkTheNextFullReset) {
    // Sponsor 0's starting cash bonus, from the tour data under the tour driver.
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    GameModeDriverVKATour::m_VkaData.sponsors[0].startCashBonus = 1000;
    FE_GlobalData.startingMoney = 50;
    // The sponsorship is held in a static member, not in a profile, and waits there until a full
    // reset takes it up.
    UserInfo::SetupRewardSponsorship(12);
    EXPECT_EQ(UserInfo::GetRewardSponsorshipSponsor(), 12);
    UserInfo* p = Slot(0);
    p->ResetUserInfo(0, 1);
    // The reset adds three parts: the basic 2500, the starting money of 50 and the cash bonus of
    // 1000, which makes 3550.
    EXPECT_EQ(p->GetExtended()->mMoney, 2500u + 50u + 1000u);
    EXPECT_EQ(p->GetSponsorshipInfo(0)->held, 1);
    EXPECT_EQ(p->GetSponsorshipInfo(0)->sponsor, 12);
    EXPECT_EQ(p->GetSponsorshipLevel(), 1);
    EXPECT_TRUE(p->GetUserFlag(USERFLAG_OLD_USER));
    // Level 1 is still there afterwards, so a partial reset neither adds to the sponsorships nor
    // clears them.
    p->ResetUserInfo(0, 0);  // a partial reset writes no sponsorship
    EXPECT_EQ(p->GetSponsorshipLevel(), 1);
}

TEST_F(ProfileTest, ACopyMovesContentsAndKeepsEveryDestinationPointer) {
    UserInfo* src = Slot(0);
    UserInfo* dst = Slot(1);
    src->SetUserName("Source");
    src->AddUserMoney(10);
    src->GetCrAPInfo()->logo->pixels[0] = 3;
    src->GetSeasonInfo()->SetRound(2);
    src->mKorvoTrophies[0] = 1;
    src->mValid = 1;
    // The index differs from the destination's 0, so the check at the end can tell a kept value
    // from a copied one.
    src->mTeamMemberIndex = 5;
    // The destination's blocks are noted before the copies. If a copy brought the source's
    // pointers along, both profiles would share one block and a change to one would appear in the
    // other.
    UserInfoExtended* ext = dst->GetExtended();
    UserInfoTourBlock* tour = ext->mTourBlock;
    UserInfoRealTimeAwards* rte = ext->mRealTimeEventAwards;
    UserInfoSponsorships* sp = ext->mSponsorships;
    CrAPInfo_t* crap = dst->GetCrAPInfo();
    CrASInfo_tS* swing = dst->GetCrASInfo();
    CrAPLogoBlock_t* logo = crap->logo;
    SeasonInfo* season = dst->GetSeasonInfo();

    // With 1 as its second argument the copy covers the base record and what hangs on it, such as
    // the logo pixels. The name lies in the extended record and stays.
    dst->CopyUserInfo(src, 1);
    EXPECT_EQ(dst->GetKorvoTrophy(0), 1);
    EXPECT_EQ(dst->mValid, 1);
    EXPECT_EQ(dst->GetCrAPInfo()->logo->pixels[0], 3);
    EXPECT_STRNE(dst->GetUserName(), "Source") << "a base-only copy leaves the extended record";

    // The overload that takes a reference is used with 0, which brings the extended record and the
    // season as well.
    dst->CopyUserInfo(*src, 0);
    EXPECT_STREQ(dst->GetUserName(), "Source");
    EXPECT_EQ(dst->GetSeasonInfo()->GetRound(), 2);
    EXPECT_EQ(dst->GetExtended(), ext);
    EXPECT_EQ(ext->mTourBlock.get(), tour);
    EXPECT_EQ(ext->mRealTimeEventAwards.get(), rte);
    EXPECT_EQ(ext->mSponsorships.get(), sp);
    EXPECT_EQ(dst->GetCrAPInfo(), crap);
    EXPECT_EQ(dst->GetCrASInfo(), swing);
    EXPECT_EQ(crap->logo.get(), logo);
    EXPECT_EQ(dst->GetSeasonInfo(), season);
    // The user number, team index and own slot index say which profile this is, so they keep the
    // destination's values although the rest is copied.
    EXPECT_EQ(dst->mUserNumber, 1);
    EXPECT_EQ(dst->mTeamMemberIndex, 0);
    EXPECT_EQ(dst->mOwnSlotIndex, 1);
}

TEST_F(ProfileTest, TheItemInitialisationClearsTheOneLogoBlockWhateverTheTeamIndex) {
    UserInfo* p = Slot(3);
    CrAPLogoBlock_t* logo = p->GetCrAPInfo()->logo;
    logo->saved = 1;
    p->mTeamMemberIndex = 2;
    // The flag is set beforehand, so the check below shows that the initialisation itself clears
    // it.
    p->SetUserFlag(USERFLAG_CRAP_ITEM_INITIALISED, 1);
    diag_.clear();
    p->InitCrAPInfo();
    EXPECT_EQ(logo->saved, 0);
    // A team index other than 0 is reported, yet the profile's one logo block is still cleared, as
    // the saved flag above shows.
    EXPECT_TRUE(diag_.contains("team member index 2"));
    EXPECT_FALSE(p->GetUserFlag(USERFLAG_CRAP_ITEM_INITIALISED));
    EXPECT_EQ(static_cast<int32_t>(p->GetCrAPInfo()->equipped[53]), -1);
    EXPECT_EQ(p->GetCrAPInfo()->logo.get(), logo);
    EXPECT_EQ(p->GetCrAPInfo()->bodyPartStates[0], 0xFF);
    EXPECT_EQ(p->GetCrAPInfo()->sliders[71], 50);
    // Restore writes the user number and the slot index itself but has no line for the team index,
    // so the test puts it back.
    p->mTeamMemberIndex = 0;
}

TEST_F(ProfileTest, TemporaryProfilesShareTheFirstOnesExtendedRecordAndSeason) {
    UserInfo* t0 = mgr->GetTempUserInfoSlot(0);
    for (int n = 1; n < 4; ++n) {
        UserInfo* t = mgr->GetTempUserInfoSlot(n);
        EXPECT_EQ(t->GetExtended(), t0->GetExtended());
        EXPECT_EQ(t->GetSeasonInfo(), t0->GetSeasonInfo());
        EXPECT_EQ(t->GetCrAPInfo()->logo.get(), nullptr);
        EXPECT_TRUE(t->mIsTemp);
    }
    // Money is added through profile 3 and the season is set through profile 2, and both appear in
    // profile 0: 2500 + 5 = 2505. Writing to one temporary profile changes the shared data for the
    // others.
    mgr->GetTempUserInfoSlot(3)->AddUserMoney(5);
    mgr->GetTempUserInfoSlot(2)->GetSeasonInfo()->SetSeason(9);
    EXPECT_EQ(t0->GetExtended()->mMoney, 2505u);
    EXPECT_EQ(t0->GetSeasonInfo()->GetSeason(), 9);
}

// ---- the season record ----------------------------------------------------------------------------

TEST_F(ProfileTest, SeasonAccessorsAndTheirEdges) {
    SeasonInfo* s = Slot(0)->GetSeasonInfo();
    // An id of -1 reads back as 0, which is also a proper event id. Callers need
    // GetEventIDInitialized to tell an unset event from event 0.
    s->SetEventID(-1);
    EXPECT_EQ(s->GetEventID(), 0);
    EXPECT_FALSE(s->GetEventIDInitialized());
    s->SetEventID(12);
    EXPECT_TRUE(s->GetEventIDInitialized());

    // Twenty letters go in and fifteen come back, so a name fills 16 bytes with its terminator and
    // longer text is cut.
    s->SetGuestName(1, "ABCDEFGHIJKLMNOPQRST");
    EXPECT_STREQ(s->GetGuestName(1), "ABCDEFGHIJKLMNO");
    s->SetGuestName(1, nullptr);
    EXPECT_STREQ(s->GetGuestName(1), "");
    EXPECT_EQ(s->GetGuestName(3), nullptr);
    EXPECT_EQ(s->GetEventData(61), nullptr);
    EXPECT_EQ(s->GetSimCounts(178), nullptr);
    // There are three guest slots, 0 to 2. A count of 4 is not brought down to 3; the count still
    // reads 0.
    s->SetNumGuests(4);
    EXPECT_EQ(s->GetNumGuests(), 0);

    uint8_t* counts = s->GetSimCounts(177);
    // A non-zero pattern fills the whole entry, so the bytes that the clear leaves alone can be
    // told from those it zeroes. The clear ends at byte 78.
    std::memset(counts, 0xAB, SeasonRecord::kSimCountsSize);
    s->ClearSimCounts(177);
    EXPECT_EQ(counts[78], 0);
    EXPECT_EQ(counts[79], 0xAB);
    EXPECT_EQ(counts[80], 0xAB);  // the fantasy value and byte stay
    EXPECT_EQ(counts[84], 0xAB);

    s->CompleteVKAObjective(0x8);
    // One shared bit is enough for a yes: 0xC is 0x8 and 0x4, and just 0x8 was completed.
    EXPECT_TRUE(s->IsVKAObjectiveComplete(0xC));
    EXPECT_FALSE(s->IsVKAObjectiveComplete(0x1));
    s->SetDataForVKAObjective(0x8, 55);
    EXPECT_EQ(s->GetDataForVKAObjective(0x8), 55);
    s->ClearVKAObjectives();
    EXPECT_FALSE(s->IsVKAObjectiveComplete(0x8));
    // An objective's data is kept apart from its completed flag, so clearing the flags leaves the
    // 55 in place.
    EXPECT_EQ(s->GetDataForVKAObjective(0x8), 55);

    s->SetSeason(3);
    s->SetBracket(2);
    s->Clear();
    EXPECT_EQ(s->GetSeason(), 0);
    EXPECT_FALSE(s->GetEventIDInitialized());
    EXPECT_EQ(s->GetBracket(), 0);
    EXPECT_EQ(s->GetDataForVKAObjective(0x8), 55) << "objectives survive a clear";
}

TEST_F(ProfileTest, TheFantasyModeRedirectsEveryAccessorButTheCopies) {
    SeasonInfo* own = Slot(1)->GetSeasonInfo();
    // While the fantasy race is on, the accessors of the other profiles' seasons work on this
    // record.
    SeasonInfo* temp = mgr->GetTempUserInfoSlot(0)->GetSeasonInfo();
    own->SetRound(1);
    temp->SetRound(7);
    GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_TOUR);
    vkaModeDriver.m_fantasyPointsRace = 1;
    // The call goes through slot 1's season but lands in the temporary record. Own() bypasses the
    // redirection, which is how the next lines see that slot 1 still holds round 1.
    own->SetRound(3);
    EXPECT_EQ(own->GetRound(), 3);
    EXPECT_EQ(temp->Own()->mRound, 3);
    EXPECT_EQ(own->Own()->mRound, 1);

    SeasonInfo* other = Slot(2)->GetSeasonInfo();
    // Own() is needed for this write, because SetSeason would be redirected and slot 2's own
    // record would stay as it was.
    other->Own()->mSeason = 11;
    own->CopySeasonInfo(*other);  // still between the two own records
    EXPECT_EQ(own->Own()->mSeason, 11);
    EXPECT_EQ(own->Own()->mRound, other->Own()->mRound);
    vkaModeDriver.m_fantasyPointsRace = 0;
    // With the flag off, slot 1 answers from its own record again. Its round is now the one copied
    // from slot 2, not the 1 set at the start.
    EXPECT_EQ(own->GetRound(), other->Own()->mRound);
}

TEST_F(ProfileTest, TheFantasyAreaStoresAndRestoresTheSeasonState) {
    UserInfo* p = Slot(0);
    // The raw record is used throughout, so the test fills and reads the bytes themselves, without
    // the accessors between.
    SeasonRecord* t = mgr->GetTempUserInfoSlot(0)->GetSeasonInfo()->Own();
    t->mSeason = 2;
    t->mEventID = 44;
    t->mEventData[46][0] = 9;
    t->mEventData[46][38] = 0xEE;  // a pad byte: not carried
    t->mEventData[45][0] = 5;      // not a playoff event
    // The simulation counts are raw bytes in big-endian order. Bytes 80 to 83 are the fantasy
    // value as a float and byte 84 follows it, so the value has to go through StoreBig.
    StoreBig<float>(&t->mSimCounts[10][80], 1.5f);
    t->mSimCounts[10][84] = 6;
    t->mCurrentTournament[1] = 12;
    t->mTourRankingInfo[0] = 1;
    // The ranking block has a 4-byte head and then one float for each of 178 golfers. Golfer 177's
    // starts at 4 + 708 = 712, and the bytes per golfer follow from 716.
    StoreBig<float>(&t->mTourRankingInfo[4 + 4 * 177], 2.25f);
    t->mTourRankingInfo[716 + 3] = 8;
    t->mVKAObjectiveFlags = 0x30;
    t->mVisitedVantuWelcomePopup = 1;
    t->mCurrentVKALevel = 2;
    // Carries the state from the first temporary profile into the fantasy area of this profile's
    // own season record.
    p->StoreVantuFantasyDataFromTempUserInfoOne();

    const VantuFantasyData_t& f = p->GetSeasonInfo()->Own()->mVantuFantasyData;
    EXPECT_EQ(static_cast<int32_t>(f.eventId), 44);
    EXPECT_EQ(static_cast<float>(f.golfers[10].value), 1.5f);
    EXPECT_EQ(static_cast<float>(f.rankingValues[177]), 2.25f);
    EXPECT_EQ(f.events[1][38], 0);

    // The temporary record is wiped first, so what is found in it after the move can have come
    // from the stored area alone.
    std::memset(static_cast<void*>(t), 0, sizeof *t);
    p->MoveVantuFantasyDataToTempUserInfoOne();
    EXPECT_EQ(t->mSeason, 2);
    EXPECT_EQ(t->mEventID, 44);
    EXPECT_EQ(t->mEventData[46][0], 9);
    EXPECT_EQ(t->mEventData[46][38], 0);
    // The 5 set for event 45 was not stored, so after the wipe it stays 0.
    EXPECT_EQ(t->mEventData[45][0], 0);
    EXPECT_EQ(LoadBig<float>(&t->mSimCounts[10][80]), 1.5f);
    EXPECT_EQ(t->mSimCounts[10][84], 6);
    EXPECT_EQ(t->mCurrentTournament[1], 12);
    EXPECT_EQ(t->mTourRankingInfo[716 + 3], 8);
    EXPECT_EQ(t->mVKAObjectiveFlags, 0x30u);
    EXPECT_EQ(t->mVisitedVantuWelcomePopup, 1);
    EXPECT_EQ(t->mCurrentVKALevel, 0) << "the tour level is not carried";
}

TEST_F(ProfileTest, ThePointsRaceCountsOnlyAtTheCurrentUsersLevelTwo) {
    SeasonInfo* current = GetCurrentUserInfo()->GetSeasonInfo();
    SeasonInfo* s = Slot(1)->GetSeasonInfo();
    // This profile is at level 2 itself, yet the answer below follows the level of the current
    // user, who is in another slot.
    s->SetCurrentVKALevel(2);
    s->SetVantuCupEnabled(1);
    current->SetCurrentVKALevel(1);
    EXPECT_FALSE(s->GetVantuCupEnabled());
    current->SetCurrentVKALevel(2);
    EXPECT_TRUE(s->GetVantuCupEnabled());
    s->SetVantuCupEnabled(0);
    // The current user's level is a condition and not the switch: with it still at 2, the
    // profile's own setting decides.
    EXPECT_FALSE(s->GetVantuCupEnabled());
}

// ---- profile operations ---------------------------------------------------------------------------

TEST_F(ProfileTest, MoneyClubsAndTheMendedBounds) {
    UserInfo* p = Slot(0);
    p->AddUserMoney(100);
    EXPECT_EQ(p->GetUserMoney(), 2600u);
    // Earnings count what was added and not the 2500 from the reset. The deduction below lowers
    // the balance without touching them.
    EXPECT_EQ(p->mBaseEarnings, 100u);
    EXPECT_EQ(p->GetExtended()->mTotalEarned, 100u);
    p->DeductUserMoney(3000);
    EXPECT_EQ(p->GetUserMoney(), 0u) << "a deduction stops at 0";
    // From 0 the two additions would wrap to 0xF0. The balance stops at 0xFFFFFFFF instead, and so
    // do the earnings, which already stood at 100.
    p->AddUserMoney(0xFFFFFFF0u);
    p->AddUserMoney(0x100u);
    EXPECT_EQ(p->GetUserMoney(), 0xFFFFFFFFu);
    EXPECT_EQ(p->mBaseEarnings, 0xFFFFFFFFu);

    // The default bag 0x02A7FC44 has bit 25 set and bit 0 clear. Adding a club that is there, or
    // removing one that is not, answers false.
    EXPECT_TRUE(p->HasClub(25));
    EXPECT_FALSE(p->AddClub(25));
    EXPECT_TRUE(p->AddClub(0));
    EXPECT_TRUE(p->RemoveClub(0));
    EXPECT_FALSE(p->RemoveClub(0));
    EXPECT_EQ(static_cast<uint32_t>(p->mGolferData.clubBag), 0x02A7FC44u);

    // The words next to each bounds check are noted first, so a refused call that still wrote a
    // bit would show.
    const uint32_t bag = p->mGolferData.clubBag;
    const uint32_t flags[2] = {p->mUserFlags[0], p->mUserFlags[1]};
    const uint32_t tips[2] = {p->GetExtended()->mCaddieTipsGiven[0], p->GetExtended()->mCaddieTipsGiven[1]};
    diag_.clear();
    EXPECT_FALSE(p->AddClub(32));
    EXPECT_FALSE(p->HasClub(-1));
    p->SetUserFlag(static_cast<UserFlag>(64), 1);
    p->SetCaddieTipGiven(64, 1);
    EXPECT_FALSE(p->UnlockCourse(67));  // bit 128
    // Course 66 is bit 61 + 66 = 127, the last bit, so this call succeeds right beside the refused
    // one.
    EXPECT_TRUE(p->UnlockCourse(66));
    EXPECT_EQ(p->AddNewToken(16, 1), -1);
    EXPECT_EQ(static_cast<uint32_t>(p->mGolferData.clubBag), bag);
    EXPECT_EQ(p->mUserFlags[0], flags[0]);
    EXPECT_EQ(p->mUserFlags[1], flags[1]);
    EXPECT_EQ(p->GetExtended()->mCaddieTipsGiven[0], tips[0]);
    EXPECT_EQ(p->GetExtended()->mCaddieTipsGiven[1], tips[1]);
    EXPECT_EQ(p->mNumTokens, 0);
    // Six calls above are refused: two for clubs and one each for the user flag, the caddie tip,
    // course 67 and the token. Together they must leave at least six messages.
    EXPECT_GE(diag_.lines().size(), 6u);
    p->SetUserFlag(static_cast<UserFlag>(40), 1);
    // Flag 40 is 32 + 8, so it is bit 8 of the second word, which is 0x100.
    EXPECT_EQ(p->mUserFlags[1], flags[1] | 0x100u);
}

TEST_F(ProfileTest, RecordAccessorsAnswerNullOutsideTheirCounts) {
    UserInfo* p = Slot(0);
    // The last index that exists is tested beside the first that does not, so a limit that is off
    // by one in either direction fails.
    EXPECT_NE(p->GetVKAEventAwardInfo(60), nullptr);
    EXPECT_EQ(p->GetVKAEventAwardInfo(61), nullptr);
    EXPECT_EQ(p->GetVKAGolferOfTheMonthAwardInfo(12), nullptr);
    EXPECT_EQ(p->GetVKAMajorAwardInfo(8), nullptr);
    EXPECT_EQ(p->GetVKACareerAwardInfo(7), nullptr);
    EXPECT_NE(p->GetRealTimeEventAwardInfo(455), nullptr);
    EXPECT_EQ(p->GetRealTimeEventAwardInfo(456), nullptr);
    EXPECT_EQ(p->GetTrophyBallAwardInfo(39), nullptr);
    EXPECT_EQ(p->GetTrophyBallReplay(5), nullptr);
    EXPECT_EQ(p->GetCreatedCourseInfo(3), nullptr);
    EXPECT_EQ(p->GetSponsorshipInfo(25), nullptr);
    // A trophy is a value and not a pointer, so a missing one is answered with -1, the same as a
    // trophy not won.
    EXPECT_EQ(p->GetKorvoTrophy(86), -1);
    EXPECT_EQ(p->GetPar5EagleStat(1, 65), -1);
    EXPECT_EQ(p->GetPar5EagleStat(2, 0), -1);
    EXPECT_EQ(p->GetShotTypeTotal(7), 0);
    // The same 5 is stored in both tables, but table 0 reads back 1 and table 1 reads back 5, so
    // table 0 records just whether the eagle was made.
    p->SetPar5EagleStat(0, 64, 5);
    p->SetPar5EagleStat(1, 64, 5);
    EXPECT_EQ(p->GetPar5EagleStat(0, 64), 1);
    EXPECT_EQ(p->GetPar5EagleStat(1, 64), 5);
    p->mBossTrophies[0][0] = 1;
    p->mBossTrophies[13][0] = 1;
    EXPECT_EQ(p->GetNumberKorvoChallengeBossTrophiesWon(), 2);

    // The real-time driver reads the completed flag of the profile bound to the player.
    EXPECT_FALSE(GM_RealtimeMode_IsEventComplete(0, 3));
    // Byte 0 of the award record is the completed flag, so writing it is enough to change the
    // driver's answer.
    p->GetRealTimeEventAwardInfo(3)->bytes[0] = 1;
    EXPECT_TRUE(GM_RealtimeMode_IsEventComplete(0, 3));
    EXPECT_TRUE(rteModeDriver.IsEventComplete(0, 3));
    EXPECT_FALSE(GM_RealtimeMode_IsEventComplete(0, 456));
}

TEST_F(ProfileTest, TokensRaiseModifierLevelsUpToFour) {
    UserInfo* p = Slot(0);
    // The equipped assets are the current profile's (slot 0).
    ASSERT_EQ(GetCurrentUserInfo(), p);
    // Tokens raise a level when their asset is among the equipped ones, so two assets are put on
    // before the tokens are added.
    p->GetCrAPInfo()->equipped[4] = 100;
    p->GetCrAPInfo()->equipped[9] = 200;
    for (int i = 0; i < 2; ++i) p->AddNewToken(3, 100);
    // Kind 3 now has two tokens on asset 100 and three on asset 200. That makes 5 across both
    // assets, and the level stops at 4.
    for (int i = 0; i < 3; ++i) p->AddNewToken(3, 200);
    p->AddNewToken(12, 100);  // kinds 12-15 raise nothing
    p->AddNewToken(5, 300);   // an asset nobody wears
    p->UpdateAssetBasedModLevels();
    EXPECT_EQ(p->mGolferData.attrLevel[3], 4);
    EXPECT_EQ(p->mGolferData.attrLevel[5], 0);
    int counts[16];
    p->GetAssetTokenReport(100, counts);
    EXPECT_EQ(counts[3], 2);
    // The report counts tokens of every kind on the asset, including kind 12, which raises no
    // level.
    EXPECT_EQ(counts[12], 1);

    // The level is 4 at this point. A display value of 9 stays 9 and a value of 10 becomes 11,
    // while with level 3 the 10 stays 10. The extra point thus needs both a 10 and level 4.
    p->mStatDisplay[3] = 9;
    EXPECT_EQ(p->GetTotalStatDisplayValue(3), 9);
    p->mStatDisplay[3] = 10;
    EXPECT_EQ(p->GetTotalStatDisplayValue(3), 11);
    p->mGolferData.attrLevel[3] = 3;
    EXPECT_EQ(p->GetTotalStatDisplayValue(3), 10);
}

TEST_F(ProfileTest, RemovingAnAssetsTokensClosesTheGapsAndTheCountStopsAt512) {
    UserInfo* p = Slot(0);
    // The first two tokens sit side by side on asset 50, so a removal that moved on after closing
    // a gap would miss the second. Kinds 7 and 9 remain, moved to the front in their old order.
    p->AddNewToken(1, 50);
    p->AddNewToken(2, 50);
    p->AddNewToken(7, 60);
    p->AddNewToken(8, 50);
    p->AddNewToken(9, 61);
    p->RemoveAndDestroyTokensOnAsset(50);
    ASSERT_EQ(p->mNumTokens, 2);
    EXPECT_EQ(p->mTokenKinds[0], 7);
    EXPECT_EQ(p->mTokenAssets[0], 60);
    EXPECT_EQ(p->mTokenKinds[1], 9);

    while (p->mNumTokens < UserInfo::kMaxTokens) ASSERT_GE(p->AddNewToken(0, 1), 0);
    // A full list refuses the next token with -1 and keeps its count, so nothing is written past
    // the 512 entries.
    EXPECT_EQ(p->AddNewToken(0, 1), -1);
    EXPECT_EQ(p->mNumTokens, 512);
}

TEST_F(ProfileTest, GolferIdentityStatsAndDevelopmentPoints) {
    UserInfo* p = Slot(0);
    GolferStats::sRoster[12] = GolferData_t{};
    std::strcpy(GolferStats::sRoster[12].lastName, "Roster Twelve");
    p->SetPersonaName("Made Up");
    // Type 62 belongs to a created player and is reported as 65, and the name then comes from the
    // profile and not from the roster.
    p->mGolferType = 62;
    EXPECT_EQ(p->GetGolferType(), 65);
    EXPECT_FALSE(p->IsCharacterLicensedOrFantasy());
    EXPECT_STREQ(p->GetPersonaNamePtr(0), "Made Up");
    p->mGolferType = 12;
    EXPECT_EQ(p->GetGolferType(), 12);
    EXPECT_STREQ(p->GetPersonaNamePtr(0), "Roster Twelve");
    // With 1 as its argument the call gives the profile's own name even while a roster golfer is
    // chosen.
    EXPECT_STREQ(p->GetPersonaNamePtr(1), "Made Up");
    // The roster is static and the base fixture is not seen to clear this row, so the test empties
    // it again.
    GolferStats::sRoster[12] = GolferData_t{};

    p->mGolferData.displayAttr[0] = 120;
    p->mGolferData.playingAttr[11] = -3;
    p->ClampStats();
    EXPECT_EQ(p->mGolferData.displayAttr[0], 100);
    EXPECT_EQ(p->mGolferData.playingAttr[11], 0);

    // The index is the statistic and the value its point type. Statistics 2 and 8 have none and
    // answer -1.
    const int types[12] = {1, 1, -1, 2, 2, 3, 4, 3, -1, 2, 5, 3};
    for (int s = 0; s < 12; ++s) EXPECT_EQ(UserInfo::GetAssociatedDevPtType(s), types[s]) << s;
    EXPECT_EQ(UserInfo::GetAssociatedDevPtType(12), -1);
    for (int8_t& v : p->mStatDisplay) v = 10;
    EXPECT_FALSE(p->AreDevPointsTypeUseful(2));
    // Type 2 belongs to statistics 3, 4 and 9. With all three at 10 its points are of no use; one
    // at 9 is enough to change that.
    p->mStatDisplay[4] = 9;
    EXPECT_TRUE(p->AreDevPointsTypeUseful(2));
    // The one statistic of type 5 is number 10, which is still at its full 10. Type 6 appears
    // nowhere in the table above and still counts as useful.
    EXPECT_FALSE(p->AreDevPointsTypeUseful(5));
    EXPECT_TRUE(p->AreDevPointsTypeUseful(6));
}

TEST_F(ProfileTest, ACreatedGolferTakesItsStyleFromTheProfileOfItsNumber) {
    UserInfo* p = Slot(1);
    p->mEquipmentNames[0].Set("DRV_MINE");
    p->mGolferDataExtra[2] = 4;
    p->mBallStyle = 2;
    p->mBallIndex = 3;
    gg.numberOfPlayers = 2;
    // Created golfers are numbered from 61, so 62 leads to profile 62 - 61 = 1 and 66 to number 5,
    // beyond the four slots.
    gg.golfer[0] = 62;  // profile 1's created golfer
    gg.golfer[1] = 66;  // player number 5: no slot carries it
    // The fill makes old contents visible. The zero style byte of player 1 below proves that the
    // style was cleared even though no profile was found for it.
    std::memset(static_cast<void*>(gg.characterStyle), 0x5A, sizeof gg.characterStyle);
    GLOBALS_SetCharacterStyle();
    const CharacterStyle_t* cs = gg.characterStyle;
    // The name is compared over its eight characters, without relying on a terminator after them.
    EXPECT_EQ(std::string(cs[0].equipment[0].Data(), 8), "DRV_MINE");
    EXPECT_EQ(cs[0].createdGolfer, 4);
    EXPECT_EQ(cs[0].equipmentLevel, 2);
    EXPECT_EQ(cs[0].ballKind, 3);
    EXPECT_TRUE(cs[1].equipment[0].IsEmpty()) << "the cleared style stays";
    EXPECT_EQ(cs[1].styleByte, 0);
    EXPECT_EQ(cs[1].ballStripeColours[0][0], 0xFF);
}

TEST_F(ProfileTest, AMidRoundSaveBelongsToTheProfileOfItsSlot) {
    MIDROUND_SAVE_t* save = mgr->GetMidRoundSave();
    // Ownership needs three things at once: the save's slot matches the profile, its game mode is
    // not -1 and its hole is not 0. The checks below break one at a time.
    save->userSlot = 2;
    save->hole = 3;
    save->gameModeId = 4;
    EXPECT_TRUE(Slot(2)->OwnsMidRoundSave());
    EXPECT_FALSE(Slot(1)->OwnsMidRoundSave());
    save->gameModeId = -1;
    EXPECT_FALSE(Slot(2)->OwnsMidRoundSave());
    save->gameModeId = 4;
    save->hole = 0;
    EXPECT_FALSE(Slot(2)->OwnsMidRoundSave());
}

}  // namespace
