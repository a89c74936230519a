// korvo headless on the sample disc: an existing profile's golfer edited from the main menu by buttons. The
// golfer level's "edit a golfer" takes the stored profile on the profile screen and opens the golfer level
// again with the profile's created golfer in the viewer; its pro shop opens the editor on the category ring,
// where the hats are chosen, a visor bought through the purchase popup, a locked cap previewed, and the list
// sorted to the owned items and back; the pro-shop search finds the hats; a skill level is bought on the
// skills screen; the club bag swaps a club; backing out of the golfer level saves the profile. The log's
// screen, variable and interface-sound lines, the storage listing and the saved profile read back through
// the game's profile readers are checked; the script runs twice and the frames at its checkpoints and the
// saved bytes are compared.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

// Catalogue records of the sample disc's hats: the free cap, the visor (sale price $120) and the flat cap.
constexpr int kRangeCap = 0, kVisor = 3, kFlatCap = 5;
constexpr uint32_t kStartMoney = 2500, kVisorSalePrice = 120;

// What the checks read from a saved profile.
struct Saved {
    uint32_t owned = 0, wardrobe = 0;  // the first word of each item bit array
    int32_t hatSlot = -1;              // the equipped item of wear slot 0
    uint32_t money = 0;
    uint16_t devPoints[UserInfo::kNumDevPoints] = {};
    int8_t stats[UserInfo::kNumStats] = {};
    uint32_t clubs = 0;  // the first word of the created golfer's club bits
};

class EditorShopRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_editorshoprun"); }

    static fs::path ProfileFile(const fs::path& dir) {
        for (const auto& e : fs::recursive_directory_iterator(dir / "save"))
            if (e.is_regular_file() && e.path().filename() == "User1") return e.path();
        return {};
    }

    // The profile of DIR's first profile file read as the game reads it: check block, image preparation and
    // the profile blocks into the readers' scratch profile.
    static bool ReadSaved(const fs::path& dir, Saved* out) {
        const fs::path file = ProfileFile(dir);
        if (file.empty()) return false;
        std::vector<uint8_t> image = ReadFile(file);
        if (image.size() != kMCUserSize) return false;
        MC_FillCRCTable();
        if (!MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset)) return false;
        const size_t clubs = kMCUserBase + offsetof(UserInfo, mGolferData) + offsetof(GolferData_t, clubBag);
        out->clubs = LoadBig<uint32_t>(&image[clubs]);
        MC_PrepareUserImage(image.data());
        UserInfo* profile = MC_ScratchUserInfo();
        if (profile == nullptr || !MC_ReadUserBlocks(*profile, image.data())) return false;
        const CrAPInfo_t* info = profile->GetCrAPInfo();
        if (info == nullptr) return false;
        out->owned = uint32_t(info->ownedBits[0]);
        out->wardrobe = uint32_t(info->wardrobeBits[0]);
        out->hatSlot = int32_t(info->equipped[0]);
        out->money = profile->GetUserMoney();
        for (int i = 0; i < UserInfo::kNumDevPoints; ++i) out->devPoints[i] = profile->mDevPoints[i];
        for (int i = 0; i < UserInfo::kNumStats; ++i) out->stats[i] = profile->mStatDisplay[i];
        return true;
    }

    // The log's interface-sound numbers from position FROM up to TO, in order.
    static std::string Sounds(const std::string& log, size_t from, size_t to) {
        std::string out;
        const std::string mark = "Gaud_PlayUISound ";
        for (size_t p = log.find(mark, from); p != std::string::npos && p < to; p = log.find(mark, p + 1))
            out += log.substr(p + mark.size(), log.find('\n', p) - p - mark.size()) + " ";
        return out;
    }
};

// The strap notice and the title (A, A); four rows down to the golfer level (A); "edit a golfer" (DOWN, A);
// on the profile screen two DOWNs reach the stored profile and A takes it. The golfer level opens again:
// two DOWNs to the pro shop (A). On the ring four DOWNs to the hats (A); DOWN to the visor, A opens the
// popup and A buys it; DOWN to the flat cap, button 2 (CIRCLE) previews it and MINUS ends the preview;
// button 1 (SQUARE) opens the sort list, RIGHT sets "owned" and A shows the owned hats only; MINUS shows all
// hats again (DOWN moves in them), MINUS goes back to the ring and MINUS leaves the editor. Six DOWNs to
// the search (A): RIGHT sets the category to hats and A lists them; MINUS returns to the settings and MINUS
// leaves. UP to my skills (A): DOWN and RIGHT buy a level, MINUS leaves. Four UPs to the club bag (A): club 6
// out, club 1 in, MINUS. MINUS on the golfer level asks to save: UP to the first answer and A; A on the
// storage list; UP and A to overwrite the stored profile; A on the confirmation.
TEST_F(EditorShopRun, AnExistingGolferShopsSearchesSpendsSkillPointsChangesClubsAndIsSaved) {
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.insert(p.end(), {{460, "a"}, {560, "down"}, {600, "a"}, {740, "down"}, {770, "down"}, {800, "a"},
                       {1000, "down"}, {1030, "down"}, {1060, "a"}});
    for (int i = 0; i < 4; ++i) p.push_back({1400 + 40 * i, "down"});
    p.insert(p.end(), {{1600, "a"},     {1800, "down"},  {1900, "a"},     {2000, "a"},     {2150, "down"},
                       {2200, "2"},     {2400, "minus"}, {2500, "1"},     {2600, "right"}, {2700, "a"},
                       {2850, "minus"}, {2900, "down"},  {2950, "minus"}, {3050, "minus"}});
    for (int i = 0; i < 6; ++i) p.push_back({3260 + 20 * i, "down"});
    p.insert(p.end(), {{3390, "a"},     {3640, "right"}, {3740, "a"},     {3940, "minus"}, {4140, "minus"},
                       {4340, "up"},    {4390, "a"},     {4640, "down"},  {4690, "right"}, {4790, "minus"},
                       {4900, "up"},    {4930, "up"},    {4960, "up"},    {4990, "up"},    {5020, "a"},     {5170, "down"},  {5200, "down"},
                       {5230, "down"},  {5260, "a"},     {5290, "up"},    {5320, "up"},    {5350, "right"},
                       {5380, "a"},     {5440, "minus"}, {5540, "minus"}, {5630, "up"},    {5660, "a"},
                       {5790, "a"},     {5840, "up"},    {5870, "a"},     {6020, "a"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 6060;
    setup.dumpForRepeats = true;
    setup.watch = "iPSMenu.titleClip.txtTitle;iPSMenu.descClip.txtName;iPSMenu.txtCurCash;iPSMenu.scrbar.txtCount;"
                  "iTglMenu.title;skls.skls.fullclip.txtPtTot;nbag.nbag.inbag.t1";
    const std::vector<fs::path> dirs = {root / "shop0", root / "shop1"};
    Saved before;
    for (const fs::path& dir : dirs) {
        WriteSettings(dir);
        WriteProfile(dir, "Rowan");
        EditProfile(dir, [](UserInfo& profile) {
            CrAPInfo_t* info = profile.GetCrAPInfo();
            ASSERT_NE(info, nullptr);
            std::snprintf(info->name, sizeof info->name, "%s", "Rowan");
            info->gender = 0;
        });
        ASSERT_TRUE(ReadSaved(dir, &before));
    }
    ASSERT_FALSE(HasFailure());
    EXPECT_EQ(before.money, kStartMoney);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    // The profile taken, the golfer level again, the editor on its ring with the created golfer loading.
    const size_t taken = Find(log, "screen prof closed", Find(log, "screen MMnu open"));
    ASSERT_NE(taken, std::string::npos) << log;
    const size_t shop = Find(log, "screen fmac open", taken);
    ASSERT_NE(shop, std::string::npos) << "the golfer level's pro shop opens the editor\n" << log;
    EXPECT_NE(Find(log, "screen fmld open", taken), std::string::npos) << "the created golfer loads\n" << log;
    // The hats through the ring; the visor bought at its sale price through the popup.
    const size_t hats = Find(log, "var iPSMenu.titleClip.txtTitle Hats", shop);
    ASSERT_NE(hats, std::string::npos) << log;
    const size_t visor = Find(log, "var iPSMenu.descClip.txtName Tour\u2122Visor", hats);
    ASSERT_NE(visor, std::string::npos) << log;
    const size_t popup = Find(log, "screen pspu open", visor);
    ASSERT_NE(popup, std::string::npos) << log;
    const size_t bought = Find(log, "var iPSMenu.txtCurCash $2,380", popup);
    ASSERT_NE(bought, std::string::npos) << "the visor is bought for $120\n" << log;
    EXPECT_NE(Find(log, "screen pspu closed", bought), std::string::npos) << log;
    // After the purchase the editor takes buttons again: DOWN reaches the flat cap.
    const size_t flatCap = Find(log, "var iPSMenu.descClip.txtName Flat Cap", bought);
    ASSERT_NE(flatCap, std::string::npos) << "the editor stopped taking buttons after the purchase\n" << log;
    // The sort list over the hats; the owned hats only, then the ring and out of the editor.
    const size_t sort = Find(log, "var iTglMenu.title Sort", flatCap);
    ASSERT_NE(sort, std::string::npos) << log;
    const size_t sortList = Find(log, "screen mtgl open", sort);
    ASSERT_NE(sortList, std::string::npos) << log;
    const size_t owned = Find(log, "var iPSMenu.scrbar.txtCount 1/1", sortList);
    ASSERT_NE(owned, std::string::npos) << "the sorted list holds the visor alone\n" << log;
    // Back from the sorted list: the whole list again, the free cap first and DOWN to the visor.
    const size_t whole = Find(log, "var iPSMenu.descClip.txtName Range Cap", owned);
    ASSERT_NE(whole, std::string::npos) << "back from the sorted list shows every hat\n" << log;
    EXPECT_NE(Find(log, "var iPSMenu.scrbar.txtCount 2/3", whole), std::string::npos) << log;
    const size_t shopLeft = Find(log, "screen fmac closed", whole);
    ASSERT_NE(shopLeft, std::string::npos) << log;
    EXPECT_EQ(log.find("not ready for its picture"), std::string::npos)
        << "the editor waits for its idle camera and golfer\n" << log;
    // From the visor to the editor's end: a move, the popup, its choice and the purchase; a move; the
    // preview (the choice and the item) and its end; the sort list, its value and its acceptance; the
    // whole list and a move in it, the ring and the exit.
    EXPECT_EQ(Sounds(log, visor, shopLeft), "1 1 1 0 1 1 1 1 4 1 1 0 1 1 ") << log.substr(visor, shopLeft - visor);

    // The search: the category set to hats lists them; back to the settings, then out.
    const size_t search = Find(log, "var iTglMenu.title Search", shopLeft);
    ASSERT_NE(search, std::string::npos) << log;
    const size_t results = Find(log, "var iPSMenu.titleClip.txtTitle Search results", search);
    ASSERT_NE(results, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iPSMenu.descClip.txtName Range Cap", results), std::string::npos) << log;
    const size_t settingsAgain = Find(log, "screen mtgl open", results);
    ASSERT_NE(settingsAgain, std::string::npos) << "back from the results to the settings\n" << log;
    const size_t searchLeft = Find(log, "screen fmac closed", settingsAgain);
    ASSERT_NE(searchLeft, std::string::npos) << log;

    // The skills: a level bought (sound 4), then out.
    const size_t skills = Find(log, "screen skls open", searchLeft);
    ASSERT_NE(skills, std::string::npos) << log;
    const size_t skillsLeft = Find(log, "screen skls closed", skills);
    ASSERT_NE(skillsLeft, std::string::npos) << log;
    EXPECT_EQ(Sounds(log, skills, skillsLeft), "0 4 1 ") << log.substr(skills, skillsLeft - skills);

    // The bag: a club out and another in.
    const size_t bag = Find(log, "screen nbag open", skillsLeft);
    ASSERT_NE(bag, std::string::npos) << log;
    const size_t out = Find(log, "var nbag.nbag.inbag.t1 13 / 14", bag);
    ASSERT_NE(out, std::string::npos) << log;
    const size_t in = Find(log, "var nbag.nbag.inbag.t1 14 / 14", out);
    ASSERT_NE(in, std::string::npos) << log;
    const size_t bagClosed = Find(log, "screen nbag closed", in);
    ASSERT_NE(bagClosed, std::string::npos) << log;

    // Backing out of the golfer level saves: the question, the storage list, the overwrite question and the
    // confirmation; then the level backs up.
    const size_t question = Find(log, "screen mcmu open", bagClosed);
    ASSERT_NE(question, std::string::npos) << "backing out of the golfer level asks to save\n" << log;
    const size_t storage = Find(log, "screen mcbw open", question);
    ASSERT_NE(storage, std::string::npos) << log;
    const size_t overwrite = Find(log, "screen mcmu open", storage);
    ASSERT_NE(overwrite, std::string::npos) << "the stored profile is overwritten\n" << log;
    const size_t confirmed = Find(log, "screen mcys open", overwrite);
    ASSERT_NE(confirmed, std::string::npos) << log;
    EXPECT_NE(Find(log, "screen mcnu closed", confirmed), std::string::npos) << "the level backs up\n" << log;

    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    EXPECT_NE(list.find("name=\"Rowan\""), std::string::npos) << list;
    Saved after;
    ASSERT_TRUE(ReadSaved(dirs[0], &after));
    // The visor owned, in the wardrobe and worn; the free cap as it was; the previewed flat cap not owned.
    EXPECT_EQ(after.owned >> kVisor & 1u, 1u) << std::hex << after.owned;
    EXPECT_EQ(after.wardrobe >> kVisor & 1u, 1u) << std::hex << after.wardrobe;
    EXPECT_EQ(after.owned >> kFlatCap & 1u, 0u) << std::hex << after.owned;
    EXPECT_EQ(after.owned >> kRangeCap & 1u, before.owned >> kRangeCap & 1u);
    EXPECT_EQ(after.hatSlot, kVisor);
    EXPECT_EQ(after.money, kStartMoney - kVisorSalePrice);
    // One skill level more; the sample disc's first level costs nothing (its cost table's row 0), so the
    // pools are as they were.
    int levels = 0;
    for (int i = 0; i < UserInfo::kNumStats; ++i) levels += after.stats[i] - before.stats[i];
    EXPECT_EQ(levels, 1);
    for (int i = 0; i < UserInfo::kNumDevPoints; ++i) EXPECT_EQ(after.devPoints[i], before.devPoints[i]) << i;
    // Club 6 out, club 1 in.
    EXPECT_EQ(after.clubs >> 1 & 1u, 1u) << std::hex << after.clubs;
    EXPECT_EQ(after.clubs >> 6 & 1u, 0u) << std::hex << after.clubs;
    EXPECT_EQ(__builtin_popcount(after.clubs), 14) << std::hex << after.clubs;

    // The repeat run.
    EXPECT_EQ(ScreenAndVariableLines(logs[1]), ScreenAndVariableLines(log));
    EXPECT_EQ(Sounds(logs[1], 0, std::string::npos), Sounds(log, 0, std::string::npos));
    EXPECT_TRUE(ReadFile(ProfileFile(dirs[0])) == ReadFile(ProfileFile(dirs[1]))) << "the saved profiles differ";
    ExpectSameFields(dirs, {1700, 2300, 3860, 4610, 5410, 6050});
}

}  // namespace
