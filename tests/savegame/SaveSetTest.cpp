// The save set, the check word, the backup, the banner and the three images.
#include <cmath>
#include <cstring>

#include "audio/Gaud.h"
#include "createplayer/CrAPDB.h"
#include "createplayer/CrAPLocks.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "createplayer/LogoDesign.h"
#include "frontend/UICalendar.h"
#include "hud/GUI.h"
#include "savegame/AutoSaveInfo.h"
#include "career/HighScoreRecords.h"
#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "game/GameManager.h"
#include "game/GameNeighbours.h"
#include "savegame/QVGameList.h"
#include "savegame/SaveBanner.h"
#include "savegame/SaveImages.h"
#include "golferstate/Replay.h"
#include "tests/savegame/SaveFixture.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/GaudLog.h"

namespace {

std::vector<uint8_t> ValidImage(uint32_t size, uint32_t checkOffset, uint8_t fill = 0) {
    std::vector<uint8_t> v(size, fill);
    MC_WriteCheckBlock(v.data(), checkOffset);
    return v;
}

using SaveSetTest = StorageTest;

TEST_F(SaveSetTest, CheckWord) {
    const uint8_t abc[] = {'a', 'b', 'c'};
    EXPECT_EQ(MC_CheckSum(abc, 3), 0xFAD63FD4u);
    auto img = ValidImage(0x40, 0x20, 0x33);
    EXPECT_TRUE(MC_IsCheckBlockValid(img.data(), 0x20));
    img[0x30] ^= 1;  // after the word: not covered
    EXPECT_TRUE(MC_IsCheckBlockValid(img.data(), 0x20));
    img[0x23] = 0x77;  // the block's fourth byte is covered
    EXPECT_FALSE(MC_IsCheckBlockValid(img.data(), 0x20));
    MC_WriteCheckBlock(img.data(), 0x20);
    EXPECT_EQ(img[0x23], 0x77);
    EXPECT_TRUE(MC_IsCheckBlockValid(img.data(), 0x20));
    img[5] ^= 0x80;
    EXPECT_FALSE(MC_IsCheckBlockValid(img.data(), 0x20));
}

TEST_F(SaveSetTest, FilesToWriteAndCompleteness) {
    Mount();
    int32_t files = 0, blocks = 0;
    MC_NAND_GetNumberOfFilesToWrite(&files, &blocks);
    EXPECT_EQ(files, 11);
    EXPECT_EQ(blocks, 116);
    Put("User2", kMCUserSize);
    MC_NAND_GetNumberOfFilesToWrite(&files, &blocks);
    EXPECT_EQ(files, 10);
    EXPECT_EQ(blocks, 100);

    Put("User1", kMCUserSize);
    Put("User1_", kMCUserSize);
    uint8_t map[MC_MAP_SIZE];
    EXPECT_EQ(MC_QueryFilesOnCard_NAND(map), MC_RESULT_OK);
    EXPECT_FALSE(Has("User1_"));
    EXPECT_EQ(map[MC_MAP_USER1_PH], 0);

    // A placeholder before a file of the same kind makes the set incomplete.
    Put("Korvo08", kMCSettingsSize);
    Put("banner.bin", kMCBannerSize);
    for (const char* n : {"User3_", "User4_", "Replay1_", "Replay2_", "Replay3_", "Replay4_", "Replay5_"}) Put(n, 16);
    EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 0);
    Put("banner.bin", 100);
    EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 1);
    Put("banner.bin", kMCBannerSize);
    unlink(Path("User1").c_str());
    Put("User1_", 16);
    EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 1);
}

TEST_F(SaveSetTest, FirstSaveReservesTheRestAndDeleteKeepsBackup) {
    Put("Korvo08", ValidImage(kMCSettingsSize, kMCSettingsCheckOffset));
    Put("banner.bin", kMCBannerSize);
    Mount();
    std::vector<uint8_t> data(kMCUserSize, 1);
    EXPECT_EQ(MC_SaveFile(0, 0, "User3", data.data(), kMCUserSize, nullptr, 1, 0), MC_RESULT_OK);
    for (const char* n : {"User3", "User1_", "User2_", "User4_", "Replay1_", "Replay2_", "Replay3_", "Replay4_",
                          "Replay5_", "Korvo08", "banner.bin"})
        EXPECT_TRUE(Has(n)) << n;
    EXPECT_FALSE(Has("User3_"));
    EXPECT_FALSE(Has("Korvo08_"));
    EXPECT_EQ(Get("banner.bin").size(), kMCBannerSize);
    // The completeness rule wants the files of a kind before its placeholders: "User1_" before "User3".
    EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 1);

    // (A mount removes a placeholder whose file exists, so the settings placeholder is made alone.)
    unlink(Path("Korvo08").c_str());
    Put("Korvo08_", 16);
    Put("Backup", 16);
    // Delete from the user row, whatever kind is current, takes only the damaged files: "User3" carries no
    // check block and goes (its place reserved again); the backup stays; the dropped settings file is
    // written afresh, so the settings placeholder goes.
    MC_geCurrentFileType = MC_FILE_REPLAY;
    MC_ArgsDeleteFileT del{0, 0, 2};
    EXPECT_EQ(MC_gActionFns[MC_FILE_USER].Delete(&del), MC_RESULT_OK);
    EXPECT_EQ(MC_geCurrentFileType, MC_FILE_REPLAY);
    EXPECT_FALSE(Has("User3"));
    EXPECT_TRUE(Has("User3_"));
    EXPECT_TRUE(Has("Backup"));
    EXPECT_TRUE(Has("banner.bin"));
    const std::vector<uint8_t> settings = Get("Korvo08");
    ASSERT_EQ(settings.size(), kMCSettingsSize);
    EXPECT_TRUE(MC_IsCheckBlockValid(settings.data(), kMCSettingsCheckOffset));
    EXPECT_FALSE(Has("Korvo08_"));
}

// "Delete the damaged save" takes the damaged file alone, whichever file of the set it is, and leaves the
// set whole: every other file keeps its bytes, the damaged one is replaced (a profile or replay by its
// placeholder, the settings by a fresh file, the banner by the game's own), and the set counts as
// complete again, so the storage check lets the game go on.
TEST_F(SaveSetTest, DeletingADamagedSaveTakesOnlyTheDamagedFile) {
    struct Case {
        const char* file;
        bool truncate;  // cut short; else one byte flipped under the check word
    } cases[] = {
        {"banner.bin", true}, {"Korvo08", true}, {"Korvo08", false}, {"User2", true},
        {"User2", false},     {"Replay1", true},
    };
    const std::vector<std::string> placeholders = {"User3_", "User4_", "Replay2_", "Replay3_", "Replay4_",
                                                   "Replay5_"};
    Mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.file) + (c.truncate ? " cut short" : " with a wrong check word"));
        for (const char* n :
             {"banner.bin", "Korvo08", "User1", "User2", "Replay1", "User1_", "User2_", "Replay1_"})
            unlink(Path(n).c_str());
        Put("banner.bin", std::vector<uint8_t>(kMCBannerSize, 0x42));
        Put("Korvo08", ValidImage(kMCSettingsSize, kMCSettingsCheckOffset, 1));
        Put("User1", ValidImage(kMCUserSize, kMCUserCheckOffset, 2));
        Put("User2", ValidImage(kMCUserSize, kMCUserCheckOffset, 3));
        Put("Replay1", ValidImage(kMCReplaySize, kMCReplayCheckOffset, 4));
        for (const std::string& n : placeholders)
            Put(n, std::vector<uint8_t>(n[0] == 'U' ? kMCUserSize : kMCReplaySize, 0));
        std::vector<uint8_t> bytes = Get(c.file);
        if (c.truncate) bytes.resize(1000);
        else bytes[100] ^= 1;
        Put(c.file, bytes);
        std::vector<std::pair<std::string, std::vector<uint8_t>>> kept;
        for (const char* n : {"banner.bin", "Korvo08", "User1", "User2", "Replay1"})
            if (std::string(n) != c.file) kept.emplace_back(n, Get(n));
        for (const std::string& n : placeholders) kept.emplace_back(n, Get(n));

        MC_geCurrentFileType = MC_FILE_USER;
        MC_ArgsDeleteFileT del{0, 0, 0};
        EXPECT_EQ(MC_DeleteFile(&del), MC_RESULT_OK);
        for (const auto& [name, before] : kept) EXPECT_TRUE(Get(name) == before) << name << " changed";
        const std::string file = c.file;
        if (file == "banner.bin") {
            EXPECT_EQ(Get(file).size(), kMCBannerSize);
        } else if (file == "Korvo08") {
            const std::vector<uint8_t> fresh = Get(file);
            ASSERT_EQ(fresh.size(), kMCSettingsSize);
            EXPECT_TRUE(MC_IsCheckBlockValid(fresh.data(), kMCSettingsCheckOffset));
        } else {
            EXPECT_FALSE(Has(file));
            EXPECT_TRUE(Has(file + "_"));
        }
        EXPECT_EQ(MC_AreSaveFilesMissing(0, 0), 0);
    }
}

TEST_F(SaveSetTest, BackupRestoreOnlyForAMissingOrDamagedFile) {
    const auto good = ValidImage(kMCSettingsSize, kMCSettingsCheckOffset, 1);
    const auto other = ValidImage(kMCSettingsSize, kMCSettingsCheckOffset, 2);
    auto bad = good;
    bad[100] ^= 1;
    struct Case {
        const char* what;
        const std::vector<uint8_t>* main;
        const std::vector<uint8_t>* backup;
        int32_t code;
        const std::vector<uint8_t>* after;  // Korvo08 afterwards, null: missing
        bool backupLeft;
    } cases[] = {
        {"main valid: backup removed", &good, &other, 0, &good, false},
        {"main damaged, backup valid", &bad, &other, 0, &other, false},
        {"main missing, backup valid", nullptr, &other, 0, &other, false},
        {"both damaged", &bad, &bad, MC_RESULT_DAMAGED, &bad, true},
        {"main missing, backup damaged", nullptr, &bad, MC_RESULT_DAMAGED, nullptr, true},
        {"main damaged, no backup", &bad, nullptr, MC_RESULT_DAMAGED, &bad, false},
    };
    Mount();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        unlink(Path("Korvo08").c_str());
        unlink(Path("Backup").c_str());
        if (c.main) Put("Korvo08", *c.main);
        if (c.backup) Put("Backup", *c.backup);
        EXPECT_EQ(MC_CheckSaveGame_WithRestore_NoProbe(0, 0, nullptr, nullptr), c.code);
        EXPECT_EQ(Has("Korvo08"), c.after != nullptr);
        if (c.after) {
            EXPECT_TRUE(Get("Korvo08") == *c.after);
        }
        EXPECT_EQ(Has("Backup"), c.backupLeft);
    }
    // A damaged backup is found before the file it would replace is deleted.
    Put("Korvo08", good);
    Put("Backup", bad);
    EXPECT_EQ(MC_RestoreBackupSaveFile_NoProbe(0, 0, "Korvo08", "Backup"), MC_RESULT_BACKUP_DAMAGED);
    EXPECT_TRUE(Get("Korvo08") == good);
    EXPECT_FALSE(Has("Backup"));
    EXPECT_EQ(MC_RestoreBackupSaveFile_NoProbe(0, 0, "Korvo08", "Backup"), MC_RESULT_NO_BACKUP);
}

TEST_F(SaveSetTest, BannerIconsAndChunks) {
    MC_InitSaveBanner();
    std::vector<uint8_t> icon(kSaveIconSize, 0x42);
    MC_Load_SaveIcon(9, 1, icon.data());
    MC_Load_SaveIcon(3, 0, icon.data());
    EXPECT_EQ(MC_GetIconSpeed(3), 2u);
    MC_Load_SaveIcon(5, 3, icon.data());
    EXPECT_EQ(MC_GetIconSpeed(5), 3u);
    EXPECT_EQ(MC_GetIconSpeed(4), 2u);
    // The banner written by a save carries what the stream delivered.
    Mount();
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    ASSERT_EQ(MC_SaveOptions(&args), MC_RESULT_OK);
    const auto banner = Get("banner.bin");
    ASSERT_EQ(banner.size(), kMCBannerSize);
    EXPECT_EQ(banner[kBannerIconOffset + 3 * kSaveIconSize], 0x42);
    EXPECT_EQ(banner[kBannerIconOffset + 4 * kSaveIconSize], 0);
    EXPECT_EQ(LoadBig<uint32_t>(banner.data()), NAND_BANNER_SIGNATURE);
}

// ---- Settings ------------------------------------------------------------------------------------------

TEST_F(SaveSetTest, OptionsKeepTheLastProfileAndApplyChecked) {
    GLOBALS_SetDefaultOptions(&gg.options);
    Mount();
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    ASSERT_EQ(MC_SaveOptions(&args), MC_RESULT_OK);
    auto img = Get("Korvo08");
    EXPECT_EQ(MC_GetImageWord(img.data(), 0), 0x6u);
    MC_SetImageWord(img.data(), 0, 0x1006);
    MC_SetImageWord(img.data(), kMCSettingsLastUser, 2);
    MC_WriteCheckBlock(img.data(), kMCSettingsCheckOffset);
    Put("Korvo08", img);
    gg.options.sfxVolume = 1;
    ASSERT_EQ(MC_SaveOptions(&args), MC_RESULT_OK);
    img = Get("Korvo08");
    EXPECT_EQ(MC_GetImageWord(img.data(), 0), 0x1006u);
    EXPECT_EQ(MC_GetImageWord(img.data(), kMCSettingsLastUser), 2u);
    EXPECT_EQ(img[kMCSettingsOptions], 1);

    // Loading applies a record whose fields are in range, and refuses one that is not.
    struct Case {
        uint32_t offset;
        uint8_t value;
        bool applied;
    } cases[] = {{0x01, 5, true}, {0x01, 0xFF, false}, {0x10 + 3, 4, false}, {0x111, 5, false}, {0x08, 0x7F, false}};
    MC_ArgsLoadT load{};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        auto v = img;
        v[kMCSettingsOptions + c.offset] = c.value;
        if (c.offset == 0x08) std::memset(&v[kMCSettingsOptions + 8], 0xFF, 4);  // a NaN wind strength
        MC_WriteCheckBlock(v.data(), kMCSettingsCheckOffset);
        Put("Korvo08", v);
        gg.options.sfxVolume = 3;
        GaudLog diag;
        EXPECT_EQ(MC_LoadOptions(&load), MC_RESULT_OK);
        EXPECT_EQ(gg.options.sfxVolume, c.applied ? 1 : 3);
        EXPECT_EQ(diag.contains("refused"), !c.applied);
        if (c.applied) {
            EXPECT_EQ(diag.Count("Gaud_SetMusicLevel 1.00"), 1);  // level 5 of 5
        }
    }
    // The start-up load mounts by itself and notes that a settings file exists.
    Put("Korvo08", img);
    MC_UnmountCard(0, 0);
    saveGameExists = 0;
    gg.options.sfxVolume = 3;
    EXPECT_EQ(MC_LoadOptionsFromFirstCardFound(), MC_RESULT_OK);
    EXPECT_EQ(saveGameExists, 1);
    EXPECT_EQ(gg.options.sfxVolume, 1);
    EXPECT_FALSE(card.status & MC_STATUS_MOUNTED);
    Mount();
    // A damaged file is not applied and the call still succeeds.
    img[50] ^= 1;
    Put("Korvo08", img);
    gg.options.sfxVolume = 3;
    EXPECT_EQ(MC_LoadOptions(&load), MC_RESULT_OK);
    EXPECT_EQ(gg.options.sfxVolume, 3);
    EXPECT_EQ(MC_SaveOptions(&args), MC_RESULT_DAMAGED);
}

// A stored book holding records of all three skill-zone games on one hole merges each into its own
// game's table (the merge names game and hole rather than following the front end's game mode); an entry
// the book already holds, under its name as the book keeps it, is not entered twice, and the stored all-course table is not read.
TEST_F(SaveSetTest, MergeEntersStoredRecordsIntoTheirOwnTables) {
    GAME_RECORDS_t stored;
    std::memset(&stored, 0, sizeof stored);
    std::memset(gg.records, 0, sizeof gg.records);
    stored.skillZone[1][0][0].value = 100;
    stored.skillZone[1][1][0].value = 200;
    stored.skillZone[1][2][0].value = 250;
    std::memcpy(stored.skillZone[1][2][0].name, "SIXTEEN_CHARS_XX", 16);  // no terminator
    // Both books started from the disc's book, whose lowest rounds of course 3 are 80.
    for (HSR_Entry_t& e : stored.courses[3][0]) e.value = 80;
    stored.courses[3][0][0].value = 70;
    std::memcpy(stored.courses[3][0][0].name, "Ann", 3);
    stored.courses[kHSRAllCourseTable][1][0].value = 999;  // not a course's: ignored
    GAME_RECORDS_t* book = HSR_Book();
    for (HSR_Entry_t& e : book->courses[3][0]) e.value = 80;
    const IGameData before = *GameMgr()->GetGameData();
    MC_MergeRecords(&stored);
    MC_MergeRecords(&stored);
    EXPECT_EQ(book->skillZone[1][0][0].value, 100);
    EXPECT_EQ(book->skillZone[1][1][0].value, 200);
    EXPECT_EQ(book->skillZone[1][2][0].value, 250);
    EXPECT_EQ(std::string(book->skillZone[1][2][0].name, 16), std::string("SIXTEEN_CHARS_X\0", 16))
        << "names are entered as text of at most 15 characters";
    EXPECT_EQ(book->skillZone[1][2][1].value, 0) << "the second merge finds the entry under its shortened name";
    EXPECT_EQ(book->courses[3][0][0].value, 70);
    EXPECT_EQ(book->courses[3][0][1].value, 80);
    EXPECT_EQ(book->courses[3][0][4].value, 80);
    EXPECT_EQ(book->courses[kHSRAllCourseTable][1][0].value, 0);
    EXPECT_EQ(GameMgr()->GetGameData()->GetCurrentHoleIndex(), before.GetCurrentHoleIndex());
    std::memset(gg.records, 0, sizeof gg.records);
}

// ---- Profiles ----------------------------------------------------------------------------------------------

void SetName(int slot, const char* name) {
    UserInfo* u = USERMgr()->GetUserInfoSlot(slot, 1);
    std::snprintf(u->GetUserName(), 32, "%s", name);
}

TEST_F(SaveSetTest, ProfileSaveFindAndLoad) {
    Mount();
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    SetName(0, "");
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);  // an empty name takes the first free file
    EXPECT_EQ(args.fileIndex, 0);
    SetName(0, "Ann");
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);  // an empty name was never "found": the next free file
    EXPECT_EQ(args.fileIndex, 1);
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);  // found by name: the same file again
    EXPECT_EQ(args.fileIndex, 1);
    auto settings = Get("Korvo08");
    EXPECT_EQ(MC_GetImageWord(settings.data(), kMCSettingsLastUser), 1u);
    EXPECT_TRUE(MC_GetImageWord(settings.data(), 0) & MC_SETTINGS_LAST_USER);
    const auto user2 = Get("User2");
    EXPECT_EQ(MC_GetImageWord(user2.data(), 0), 0x10u);
    char stored[33];
    MC_GetUserImageName(user2.data(), stored);
    EXPECT_STREQ(stored, "Ann");
    // Saved without its snapshot: hole 0, mode -1.
    EXPECT_EQ(user2[kMCUserSnapshot + kMidRoundHole], 0);
    EXPECT_EQ(MC_GetImageWord(user2.data(), kMCUserSnapshot + kMidRoundMode), 0xFFFFFFFFu);
    // Pointer words hold the buffer's address plus their targets.
    EXPECT_EQ(MC_GetImageWord(user2.data(), 0x14404),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pSaveFileUserData)) + kMCUserCrAP);

    // Two files with one name: the search ends on the higher number.
    Put("User4", user2);
    EXPECT_EQ(MC_FindUserInSaveGame(0, 0, "ANN", 0), 3);

    // Loading into another buffer address (re-based), into slot 2.
    uint8_t* const home = pTempSaveFileUserData;
    auto* other = static_cast<uint8_t*>(gGolfAllocator.Alloc(kMCUserSize, QV::TagValuePair(QV::kTagAlignment, 32)));
    ASSERT_NE(other, nullptr);
    ASSERT_NE(other, home);
    pTempSaveFileUserData = other;
    SetName(2, "Before");
    MC_ArgsLoadT load{0, 0, 0, 2, 0, 0, "ann", nullptr, 0};
    EXPECT_EQ(MC_LoadUser(&load), MC_RESULT_OK);
    EXPECT_STREQ(USERMgr()->GetUserInfoSlot(2, 0)->GetUserName(), "Ann");
    EXPECT_EQ(gMemCardMgr->m_nLoadedSlot, 2);
    EXPECT_EQ(MC_GetImageWord(pTempSaveFileUserData, 0x14404),
              static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pTempSaveFileUserData)) + kMCUserCrAP);
    pTempSaveFileUserData = home;
    gGolfAllocator.Free(other, 0);

    // The last profile loads at start-up.
    SetName(0, "Zed");
    EXPECT_TRUE(MC_LoadInitialUser());
    EXPECT_STREQ(USERMgr()->GetUserInfoSlot(0, 0)->GetUserName(), "Ann");
    EXPECT_STREQ(gAutoSaveInfo.entries[0].szName, "Ann");

    // Summary: files 1, 2 and 4 are valid and marked (file 4 holds file 2's flag, so it is not marked).
    MC_RefreshMCUserInfo(0, 0);
    EXPECT_EQ(card.userMask, 0x3u);
    EXPECT_EQ(card.userCorruptMask, 0u);
    EXPECT_STREQ(card.userNames[1], "Ann");
}

TEST_F(SaveSetTest, HandMadeProfileImage) {
    // A profile image made from the layout table alone: flag word, name, check block.
    std::vector<uint8_t> img(kMCUserSize, 0);
    MC_SetImageWord(img.data(), 0, 0x8);
    std::memcpy(&img[0x18 + 42616], "Hand", 4);
    img[0x2AF00 + 0xC] = 0;
    MC_SetImageWord(img.data(), 0x2AF00 + 8, 0xFFFFFFFFu);
    img[0x2BF28] = 0x10;
    img[0x2BF29] = 0x0A;
    img[0x2BF2A] = 0x0A;
    StoreBig<uint32_t>(&img[0x2BF2C], MC_CheckSum(img.data(), 0x2BF2C));
    Put("User1", img);
    Put("Korvo08", ValidImage(kMCSettingsSize, kMCSettingsCheckOffset));
    Mount();
    MC_ArgsLoadT load{0, 0, 0, 1, 0, 0, nullptr, nullptr, 0};
    EXPECT_EQ(MC_LoadUser(&load), MC_RESULT_OK);
    EXPECT_STREQ(USERMgr()->GetUserInfoSlot(1, 0)->GetUserName(), "Hand");
}

TEST_F(SaveSetTest, LoadFailuresLeaveTheProfileAndSnapshotAlone) {
    Mount();
    SetName(0, "Kim");
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);
    MIDROUND_SAVE_t live;
    USERMgr()->mMidRoundSave = &live;
    std::memset(&live, 0x11, sizeof live);
    SetName(3, "Keep");
    // The settings file is gone: the profile read succeeds but the record book cannot be read.
    unlink(Path("Korvo08").c_str());
    MC_ArgsLoadT load{0, 0, 0, 3, 0, 0, nullptr, nullptr, 0};
    EXPECT_EQ(MC_LoadUser(&load), MC_RESULT_NO_FILE);
    EXPECT_STREQ(USERMgr()->GetUserInfoSlot(3, 0)->GetUserName(), "Keep");
    EXPECT_EQ(reinterpret_cast<const uint8_t*>(&live)[100], 0x11);
    EXPECT_EQ(gMemCardMgr->m_nLoadedSlot, 4);
    USERMgr()->mMidRoundSave = nullptr;

    // The settings file names a file outside 0 to 3, or a record other than 0.
    for (uint32_t word : {kMCSettingsLastUser, kMCSettingsRecordIndex}) {
        auto s = ValidImage(kMCSettingsSize, kMCSettingsCheckOffset);
        MC_SetImageWord(s.data(), 0, MC_SETTINGS_LAST_USER);
        MC_SetImageWord(s.data(), word, 7);
        MC_WriteCheckBlock(s.data(), kMCSettingsCheckOffset);
        Put("Korvo08", s);
        DiagCapture diag;
        EXPECT_EQ(MC_LoadLastUser(0, 0, 0), MC_RESULT_NO_PROFILE);
        EXPECT_TRUE(diag.contains("refused"));
    }
    MC_ArgsSaveT bad{0, 0, 0, 4, 0, -1, 0};
    EXPECT_EQ(MC_SaveUser(&bad), MC_RESULT_NOT_ACCEPTED);
    EXPECT_EQ(bad.itemIndex, 4);
}

TEST_F(SaveSetTest, StoredSnapshotsOutsideTheirRangesAreDropped) {
    struct Case {
        uint32_t offset;
        uint32_t value;
        bool word;
        bool dropped;
    } cases[] = {
        {kMidRoundPlayers, 4, false, false}, {kMidRoundPlayers, 5, false, true}, {kMidRoundHole, 18, false, false},
        {kMidRoundHole, 19, false, true},    {kMidRoundSlot, 4, true, true},     {kMidRoundDriver, 4, true, true},
        {kMidRoundDriver, 9, true, true},    {kMidRoundDriver, 8, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.offset);
        uint8_t s[kMidRoundSize] = {};
        s[kMidRoundHole] = 3;
        s[kMidRoundPlayers] = 2;
        MC_SetImageWord(s, kMidRoundMode, 1);
        if (c.word) MC_SetImageWord(s, c.offset, c.value);
        else s[c.offset] = static_cast<uint8_t>(c.value);
        EXPECT_EQ(MC_SanitiseSnapshot(s), c.dropped);
        EXPECT_EQ(MC_IsSnapshotValid(s), !c.dropped);
    }
}

TEST_F(SaveSetTest, ACrashAtAnyStepOfAProfileSaveKeepsAWholeProfile) {
    Mount();
    SetName(0, "Old");
    MC_ArgsSaveT args{0, 0, 0, 0, 0, -1, 0};
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);
    const uint32_t before = NANDHostStepCount();
    gMemCardMgr->m_bReplacing = 1;
    gMemCardMgr->m_nReplaceUser = 0;  // the replacement list's first item: the first profile file
    SetName(0, "New");
    ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);
    const uint32_t steps = NANDHostStepCount() - before;
    ASSERT_GT(steps, 4u);
    for (uint32_t k = 1; k <= steps; ++k) {
        SCOPED_TRACE(k);
        SetName(0, "Old");
        ASSERT_EQ(MC_SaveUser(&args), MC_RESULT_OK);
        SetName(0, "New");
        NANDHostCrashAfterSteps(k);
        EXPECT_NE(MC_SaveUser(&args), MC_RESULT_OK);
        // Restart: the library starts again, and a load finds one whole profile.
        MC_Init();
        card = MC_CardState{};
        Mount();
        SetName(1, "");
        MC_ArgsLoadT load{0, 0, 0, 1, 0, 0, nullptr, nullptr, 0};
        const int32_t r = MC_LoadUser(&load);
        if (r == MC_RESULT_NO_FILE) {
            // The settings file was between its removal and its rewrite: nothing is damaged.
            EXPECT_TRUE(Has("User1"));
        } else {
            ASSERT_EQ(r, MC_RESULT_OK);
            const std::string name = USERMgr()->GetUserInfoSlot(1, 0)->GetUserName();
            EXPECT_TRUE(name == "Old" || name == "New") << name;
        }
        MC_RefreshMCUserInfo(0, 0);
        EXPECT_EQ(card.userCorruptMask, 0u);
    }
}

// ---- Replays ----------------------------------------------------------------------------------------------

TEST_F(SaveSetTest, Replays) {
    Mount();
    MC_ArgsSaveT args{0, 0, 0, -1, 0, -1, 0};
    std::memset(&currentReplayMoment, 0xAB, sizeof currentReplayMoment);
    ASSERT_EQ(MC_SaveReplay(&args), MC_RESULT_OK);
    ASSERT_EQ(MC_SaveReplay(&args), MC_RESULT_OK);
    ASSERT_EQ(MC_SaveReplay(&args), MC_RESULT_OK);
    EXPECT_TRUE(Has("Replay3"));
    EXPECT_FALSE(Has("Replay3_"));
    MC_ArgsNumFilesOnCardT num{0, 0};
    EXPECT_EQ(MC_GetNumReplay(&num), 3);

    // A file that does not hold the requested replay answers -16 and changes nothing.
    Put("Replay5", Get("Replay1"));
    std::memset(&currentReplayMoment, 0, sizeof currentReplayMoment);
    MC_ArgsLoadT load{0, 0, 0, 4, 0, 0, nullptr, nullptr, 0};
    EXPECT_EQ(MC_LoadReplay(&load), MC_RESULT_WRONG_REPLAY);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&currentReplayMoment)[0], 0);
    load.itemIndex = 0;
    auto r1 = Get("Replay1");
    r1[0x3000] ^= 0xFF;  // after the covered range
    Put("Replay1", r1);
    EXPECT_EQ(MC_LoadReplay(&load), MC_RESULT_OK);
    EXPECT_EQ(reinterpret_cast<uint8_t*>(&currentReplayMoment)[100], 0xAB);
    r1[0x100] ^= 0xFF;
    Put("Replay1", r1);
    EXPECT_EQ(MC_LoadReplay(&load), MC_RESULT_DAMAGED);
    MC_ArgsDataCorruptT bad{0, 0, 0};
    EXPECT_EQ(MC_IsReplayDataCorrupt(&bad), 1);
}

// ---- Action table, probes, game list, legal screens --------------------------------------------------------

TEST_F(SaveSetTest, ActionTableAnswers) {
    Mount();
    MC_ArgsMemoryRequiredT mem{0, 0};
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(MC_gActionFns[kind].MemoryRequired(&mem), 116);
    Put("banner.bin", kMCBannerSize);
    for (int kind = 0; kind < 3; ++kind) EXPECT_EQ(MC_gActionFns[kind].MemoryRequired(&mem), 0);
    EXPECT_EQ(MC_gActionFns[MC_FILE_BIO].MemoryRequired(&mem), 27);
    MC_ArgsSaveT save{};
    EXPECT_EQ(MC_gActionFns[MC_FILE_BIO].Save(&save), MC_RESULT_NOT_ANSWERING);
    EXPECT_EQ(MC_gActionFns[MC_FILE_BIO].Load, nullptr);
    EXPECT_EQ(MC_gActionFns[MC_FILE_OPTIONS].Delete, nullptr);
    EXPECT_EQ(MC_FileExists(0, 0, "QVNX"), MC_RESULT_NOT_ANSWERING);
}

TEST_F(SaveSetTest, EarlierEditionProbe) {
    EXPECT_EQ(MC_QZPrevSaveGameExists(0, 0), MC_RESULT_NO_FILE);
    mkdir(Path(".titles").c_str(), 0755);
    mkdir(Path(".titles/00000001").c_str(), 0755);
    EXPECT_EQ(MC_QZPrevSaveGameExists(0, 0), MC_RESULT_NO_FILE);
    mkdir(Path(".titles/4B525637").c_str(), 0755);
    EXPECT_EQ(MC_QZPrevSaveGameExists(0, 0), MC_RESULT_OK);
}

TEST_F(SaveSetTest, GameList) {
    auto parse = [](const std::string& text) {
        MC_FreeQVGameList();
        MC_ParseQVGameList(reinterpret_cast<const uint8_t*>(text.data()), static_cast<uint32_t>(text.size()));
    };
    parse("CODE\r\nOTHER\r\n");
    EXPECT_EQ(pQVGameTitles, nullptr);
    parse("  \"  Golf Game  \"  \r\n" + std::string(40, 'C') + "\r\nAB12\r\n\"Second\"\r\nEND_OF_FILE\r\n\"Third\"\r\n");
    ASSERT_EQ(numQVGameTitles, 2);
    EXPECT_STREQ(pQVGameTitles[0].title, "Golf Game");
    ASSERT_EQ(pQVGameTitles[0].count, 2);
    EXPECT_EQ(std::string(pQVGameTitles[0].codes[0]), std::string(31, 'C'));
    EXPECT_STREQ(pQVGameTitles[0].codes[1], "AB12");
    EXPECT_EQ(pQVGameTitles[1].count, 0);
    // The parse ends at the text's end even without a terminator.
    const std::string cut = "\"One\"\r\nXY";
    parse(cut.substr(0, 7));
    ASSERT_EQ(numQVGameTitles, 1);
    EXPECT_EQ(pQVGameTitles[0].count, 0);
    Mount();
    EXPECT_EQ(MC_NumQVSaveGames(0, 0), 0);
    MC_FreeQVGameList();
}

TEST_F(SaveSetTest, LegalScreenHolder) {
    startup_RegisterStreamClients();
    std::vector<TStreamData*> chunks;
    auto chunk = [&](uint32_t size) {
        auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(64 + size, QV::TagValuePair(QV::kTagAlignment, 16)));
        std::memset(block, 0x3C, 64 + size);
        auto* r = reinterpret_cast<TStreamData*>(block);
        std::memset(r, 0, sizeof *r);
        r->data = block + 64;
        r->dataSize = size;
        chunks.push_back(r);
        return r;
    };
    startup_LoadLegalScreenFromStream(chunk(256));
    EXPECT_EQ(startup_LegalScreenSize, 384u);
    startup_LoadLegalScreenFromStream(chunk(100));
    EXPECT_EQ(startup_LegalScreenSize2, 128u);
    uint8_t* first = startup_LegalScreenData;
    startup_LoadLegalScreenFromStream(chunk(10));
    EXPECT_EQ(nStartUpScreensFound, 2);
    EXPECT_EQ(startup_LegalScreenData, first);
    EXPECT_EQ(startup_LegalScreenData[255], 0x3C);
    gGolfAllocator.Free(startup_LegalScreenData, 0);
    gGolfAllocator.Free(startup_LegalScreenData2, 0);
    startup_LegalScreenData = startup_LegalScreenData2 = nullptr;
    nStartUpScreensFound = 0;
    for (TStreamData* c : chunks) gGolfAllocator.Free(c, 0);  // the caller gives the chunks back
}

TEST_F(SaveSetTest, ShortBannerChunkRefused) {
    DiagCapture diag;
    // The refused chunk goes back to the allocator: it comes from the game's memory.
    auto* chunk = static_cast<TStreamData*>(gGolfAllocator.Alloc(96, QV::TagValuePair(QV::kTagAlignment, 16)));
    std::memset(chunk, 0, sizeof *chunk);
    chunk->dataSize = 32;
    MC_LoadMCBfromStream(chunk);
    EXPECT_EQ(pBannerFile, nullptr);
    EXPECT_TRUE(diag.contains("MCB"));
}

}  // namespace
