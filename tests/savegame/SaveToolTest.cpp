// korvo-tool save list on a folder that the game wrote, with a few files spoiled by hand.
#include <sys/wait.h>

#include <cstring>
#include <filesystem>

#include "career/UserInfo.h"
#include "core/GLOBALS.h"
#include "core/Locale.h"
#include "platform/base/Endian.h"
#include "game/GameNeighbours.h"
#include "savegame/SaveImages.h"
#include "golferstate/Replay.h"
#include "tests/savegame/SaveFixture.h"
#include "tests/support/ToolRun.h"

namespace {

using SaveToolTest = StorageTest;

TEST_F(SaveToolTest, ListsAFolderWithoutChangingIt) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
    Mount();
    UserInfo* u = USERMgr()->GetUserInfoSlot(0, 1);
    std::snprintf(u->GetUserName(), 32, "A\"b\\c\x01\xE9");
    MC_ArgsSaveT user{0, 0, 0, 0, 0, -1, 0};
    ASSERT_EQ(MC_SaveUser(&user), MC_RESULT_OK);
    MC_ArgsSaveT replay{0, 0, 0, 1, 0, -1, 0};
    ASSERT_EQ(MC_SaveReplay(&replay), MC_RESULT_OK);
    auto r3 = Get("Replay2");
    Put("Replay3", r3);  // a valid file holding replay 2 only
    r3[0x20] ^= 1;
    Put("Replay4", r3);  // damaged
    Put("Backup", std::vector<uint8_t>(100, 0));  // short
    Put("zz", 5);
    std::snprintf(u->GetUserName(), 32, "x");

    const ToolRun r = RunTool("save list '" + dir_ + "'");
    EXPECT_EQ(r.status, 1);
    auto word = [&](const std::string& name, uint32_t check) {
        char b[16];
        std::snprintf(b, sizeof b, "%08x", MC_GetImageWord(Get(name).data(), check + 4));
        return std::string(b);
    };
    const std::string expected =
        "banner.bin 61600 ok -\n"
        "Korvo08 131072 ok " + word("Korvo08", kMCSettingsCheckOffset) + " flags=0x00001006 last=1\n"
        "User1 262144 ok " + word("User1", kMCUserCheckOffset) + " file=1 name=\"A\\\"b\\\\c\\x01\\xe9\" round=no\n"
        "User2 - absent -\nUser3 - absent -\nUser4 - absent -\n"
        "Replay1 - absent -\n"
        "Replay2 131072 ok " + word("Replay2", kMCReplayCheckOffset) + " replays=2\n"
        "Replay3 131072 ok " + word("Replay3", kMCReplayCheckOffset) + " replays=2\n"
        "Replay4 131072 damaged " + word("Replay4", kMCReplayCheckOffset) + "\n"
        "Replay5 - absent -\n"
        "Backup 100 short -\n"
        "Replay1_ 131072 placeholder -\nReplay3_ 131072 placeholder -\nReplay4_ 131072 placeholder -\n"
        "Replay5_ 131072 placeholder -\n"
        "User2_ 262144 placeholder -\nUser3_ 262144 placeholder -\nUser4_ 262144 placeholder -\n"
        "zz 5 foreign -\n"
        "15 files, 2 damaged, set incomplete\n";
    EXPECT_EQ(r.out, expected);
    EXPECT_TRUE(Has("Replay3_"));  // the game would remove it beside "Replay3"; the tool changes nothing
    EXPECT_TRUE(Has("Replay4"));

    EXPECT_EQ(RunTool("save list '" + dir_ + "/none'").status, 2);
    EXPECT_EQ(RunTool("save").status, 2);
}

TEST_F(SaveToolTest, RunsActionsWithScriptedAnswersAndCrashesAtAStep) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
    const std::string d = "'" + dir_ + "'";
    ToolRun r = RunTool("save run " + d + " 10001 --answers 0,0,0");
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "dialog 2 0 201,203,204 201\ndialog 4 1 201,203,204 201\ndialog 2 20 202 202\ndone 1 outcome=0\n");
    r = RunTool("save run " + d + " 20001 --user 1");
    EXPECT_EQ(r.out, "dialog 4 1 221,200,200,200,204 221\ndialog 2 20 202 202\ndone 1 outcome=3\n");
    const auto before = Get("User2_");

    // A second profile's save stopped at each step: recovery keeps the old set or completes the new one.
    bool committed = false, discarded = false;
    for (int k = 3; k < 60; k += 4) {  // every fourth step keeps the run short
        SCOPED_TRACE(k);
        r = RunTool("save run " + d + " 10001 --user 1 --name Two --answers 0,0,0 --crash-after " + std::to_string(k));
        if (r.status == 0) {
            EXPECT_TRUE(Has("User2"));
            break;
        }
        ASSERT_EQ(r.status, 3);
        EXPECT_EQ(r.out.substr(r.out.rfind("crash")), "crash " + std::to_string(k) + "\n");
        const ToolRun rec = RunTool("save recover " + d);
        committed = committed || rec.out == "committed\n";
        discarded = discarded || rec.out == "discarded\n";
        EXPECT_NE(Has("User2"), Has("User2_")) << "one of the profile file and its placeholder";
        if (Has("User2")) {
            std::filesystem::remove(Path("User2"));  // back to the old set for the next step
            Put("User2_", before);
        }
    }
    EXPECT_TRUE(committed);
    EXPECT_TRUE(discarded);
    EXPECT_EQ(RunTool("save run " + d + " zz").status, 2);
}

// A profile the tool saves under a name carries that name as the profile editor gives it to a new profile:
// user name, team name and the created golfer's persona name (the name the round's screens show for it).
TEST_F(SaveToolTest, TheSavedProfileIsNamedAsTheEditorNamesANewOne) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
    const ToolRun r = RunTool("save run '" + dir_ + "' 10001 --user 0 --name Rowan --answers 0,0,0");
    ASSERT_EQ(r.status, 0) << r.out;
    std::vector<uint8_t> image = Get("User1");
    ASSERT_EQ(image.size(), kMCUserSize);
    MC_FillCRCTable();
    ASSERT_TRUE(MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset));
    MC_PrepareUserImage(image.data());
    UserInfo* profile = MC_ScratchUserInfo();
    ASSERT_TRUE(profile != nullptr && MC_ReadUserBlocks(*profile, image.data()));
    EXPECT_STREQ(profile->GetUserName(), "Rowan");
    EXPECT_STREQ(profile->GetTeamName(), "Rowan");
    EXPECT_STREQ(profile->GetPersonaNamePtr(1), "Rowan");
}

// The settings file of a folder the tool makes holds the options a first start of the game gives:
// the defaults, the play-now block zeroed but for its hole selection and number of players (1 each),
// and the commentary volume of the language not yet chosen. (The tool saved zeroed options before:
// a game started on its folder had every volume silent.)
TEST_F(SaveToolTest, ItsSettingsHoldTheOptionsOfTheGamesFirstStart) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
    const ToolRun r = RunTool("save run '" + dir_ + "' 10001 --user 0 --name Rowan --answers 0,0,0");
    ASSERT_EQ(r.status, 0) << r.out;
    const std::vector<uint8_t> image = Get("Korvo08");
    ASSERT_EQ(image.size(), kMCSettingsSize);
    MC_FillCRCTable();
    ASSERT_TRUE(MC_IsCheckBlockValid(image.data(), kMCSettingsCheckOffset));

    GAME_OPTIONS_t saved{};
    ASSERT_TRUE(MC_ReadSettingsOptions(image.data(), &saved));
    EXPECT_EQ(saved.sfxVolume, 4);
    EXPECT_EQ(saved.musicVolume, 4);
    EXPECT_EQ(saved.otherVolume, 5);
    EXPECT_EQ(saved.commentaryVolume, 5);
    EXPECT_EQ(LoadBig<int32_t>(saved.quickPlay + kQuickPlayHoleSelection), 1);
    EXPECT_EQ(saved.quickPlay[kQuickPlayNumPlayers], 1);

    const int32_t language = currentLanguage;
    currentLanguage = LOCALE_LANGUAGE_OS;  // a first start sets the options before it chooses the language
    GAME_OPTIONS_t first{};
    GLOBALS_SetDefaultOptions(&first);
    currentLanguage = language;
    StoreBig<int32_t>(first.quickPlay + kQuickPlayHoleSelection, 1);
    first.quickPlay[kQuickPlayNumPlayers] = 1;
    std::vector<uint8_t> expected(kGameOptionsSize);
    GAME_OPTIONS_Serialise(first, expected.data());
    const auto options = image.begin() + kMCSettingsOptions;
    EXPECT_EQ(std::vector<uint8_t>(options, options + kGameOptionsSize), expected);
}

}  // namespace
