// korvo-tool crap shop: pro-shop lists of a writer-made catalogue for a fresh profile of each gender, a new
// golfer's list, a profile read from a save file, and the refusals.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "createplayer/CrAPLocks.h"
#include "savegame/MemCard.h"
#include "savegame/SaveImages.h"
#include "tests/support/ProfileSetup.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/GcbWriter.h"

namespace fs = std::filesystem;

namespace {

// Records: 0 Free cap (both genders), 1 Red cap (both, with 2 Blue cap), 3 Polo, 4 Her hat (female),
// 5 Preset hat (male; its -666 sale marker is no sale), 6 Gift hat (retail below 0).
constexpr const char* kCatalogue =
    "item \"Free cap\" cat=0 sub=\"Caps\" slot=0 level=0 gender=2 lock=4:0\n"
    "item \"Red cap\" cat=0 sub=\"Caps\" slot=0 level=1 price=100 sale=100 gender=2 lock=4:0\n"
    "variant \"Blue cap\"\n"
    "item \"Polo\" cat=1 sub=\"Polos\" slot=1 level=1 price=40 lock=4:0\n"
    "item \"Her hat\" cat=0 sub=\"Caps\" slot=0 level=2 price=10 sale=10 gender=1 lock=4:0\n"
    "item \"Preset hat\" cat=0 sub=\"Caps\" slot=0 level=1 price=80 sale=-666 lock=4:0\n"
    "item \"Gift hat\" cat=0 sub=\"Gifts\" slot=0 level=3 price=-5 lock=4:0\n";

class CrapShopTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        // Folders of their own: the tool mounts the file's folder as its disc and reads the whole tree.
        root_ = fs::temp_directory_path() / ("korvo_crap_shop_" + std::to_string(::getpid()));
        fs::remove_all(root_);
        fs::create_directories(root_ / "cat");
        crapw::Source source;
        std::string error;
        ASSERT_TRUE(crapw::ParseSource(kCatalogue, &source, &error)) << error;
        gcb::GcbWriter w;
        for (gcb::ClientChunk& c : crapw::StreamChunks(crapw::Build(source, 0))) w.AddChunk(std::move(c));
        std::vector<uint8_t> bytes;
        ASSERT_TRUE(w.Write(&bytes, &error)) << error;
        std::ofstream((root_ / "cat" / "shop.gcb").string(), std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    static void TearDownTestSuite() { fs::remove_all(root_); }
    static std::string File() { return " '" + (root_ / "cat" / "shop.gcb").string() + "'"; }
    static std::vector<std::string> Lines(const std::string& out) {
        std::vector<std::string> lines;
        std::istringstream in(out);
        for (std::string l; std::getline(in, l);) lines.push_back(l);
        return lines;
    }
    inline static fs::path root_;
};

TEST_F(CrapShopTool, CategoryListsPerGenderWithPricesWornAndHelp) {
    struct Case {
        const char* args;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        // Caps (index 1; index 0 is every subcategory). No search is on: the help's first digit is 1.
        {"crap shop 0,1",
         {"0 0 0 0 - \"Free cap\" ps101", "1 1 1 100 - \"Red cap\" ps112c", "2 5 1 80 - \"Preset hat\" ps112",
          "3 items"}},
        {"crap shop --gender f 0,1",
         {"0 0 0 0 - \"Free cap\" ps101", "1 1 1 100 - \"Red cap\" ps112c", "2 4 2 10 - \"Her hat\" ps112",
          "3 items"}},
        // A retail price below 0 charges nothing.
        {"crap shop 0,2", {"0 6 3 0 - \"Gift hat\" ps112", "1 items"}},
        // A new golfer sees levels 0 to 2 and the new golfer's help.
        {"crap shop new:0",
         {"0 0 0 0 - \"Free cap\" fmProOwn", "1 1 1 100 - \"Red cap\" fmProNew", "2 5 1 80 - \"Preset hat\" fmProNew",
          "3 items"}},
        // A fresh profile owns the free items; nothing is in the wardrobe or worn.
        {"crap shop skills", {"0 0 0 0 - \"Free cap\" ps001", "1 items"}},
        {"crap shop wardrobe", {"0 items"}},
        {"crap shop 7,-1", {"0 items"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const ToolRun r = RunTool(std::string(c.args) + File());
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(Lines(r.out), c.lines);
    }
}

TEST_F(CrapShopTool, FeaturedListsTheDaysSaleOfTheGolfersGender) {
    // Which hats the day's sale picks and in what order is the sale's own business; the list holds only
    // priced hats of the golfer's gender, with the featured list's help (no search digit).
    for (const char* gender : {"m", "f"}) {
        SCOPED_TRACE(gender);
        const ToolRun r = RunTool(std::string("crap shop --gender ") + gender + " featured" + File());
        EXPECT_EQ(r.status, 0) << r.err;
        const std::vector<std::string> lines = Lines(r.out);
        ASSERT_FALSE(lines.empty());
        const std::string allowed = gender[0] == 'm' ? " 1 2 5 6 " : " 1 2 4 ";
        for (size_t i = 0; i + 1 < lines.size(); ++i) {
            std::istringstream in(lines[i]);
            std::string position, asset;
            in >> position >> asset;
            EXPECT_NE(allowed.find(" " + asset + " "), std::string::npos) << lines[i];
            EXPECT_EQ(lines[i].substr(lines[i].rfind(' ') + 1, 5), "ps012") << lines[i];
        }
        EXPECT_EQ(lines.back(), std::to_string(lines.size() - 1) + " items");
    }
}

TEST_F(CrapShopTool, ReadsTheProfileOfASaveFile) {
    const fs::path save = root_ / "save";
    const ToolRun made = RunTool("save run '" + save.string() + "' 10001 --user 0 --name Rowan --answers 0");
    ASSERT_EQ(made.status, 0) << made.err;
    // A profile saved without the catalogue owns nothing, so the free cap is not owned and its price is 0.
    const ToolRun r = RunTool("crap shop --profile '" + (save / "User1").string() + "' 0,1" + File());
    EXPECT_EQ(r.status, 0) << r.err;
    const std::vector<std::string> lines = Lines(r.out);
    ASSERT_EQ(lines.size(), 4u) << r.out;
    EXPECT_EQ(lines[0], "0 0 0 0 - \"Free cap\" ps102");

    // A profile that owns the red cap, wears it and keeps it in the wardrobe.
    ResetProfile(0);
    UserInfo* user = GetUserInfo(0);
    CrAPInfo_t* info = user->GetCrAPInfo();
    ASSERT_NE(info, nullptr);
    FE_CrAP_SetItemBit(info->ownedBits, 1, true);
    FE_CrAP_SetItemBit(info->wardrobeBits, 1, true);
    info->equipped[0] = 1;
    std::vector<uint8_t> image(kMCUserSize, 0);
    MC_WriteUserBlocks(*user, image.data());
    MC_FillCRCTable();
    MC_WriteCheckBlock(image.data(), kMCUserCheckOffset);
    const std::string worn = (root_ / "worn.bin").string();
    std::ofstream(worn, std::ios::binary).write(reinterpret_cast<const char*>(image.data()), std::streamsize(image.size()));
    const ToolRun caps = RunTool("crap shop --profile '" + worn + "' 0,1" + File());
    EXPECT_EQ(caps.status, 0) << caps.err;
    const std::vector<std::string> capLines = Lines(caps.out);
    ASSERT_EQ(capLines.size(), 4u) << caps.out;
    EXPECT_EQ(capLines[1], "1 1 1 0 worn \"Red cap\" ps120c");
    const ToolRun wardrobe = RunTool("crap shop --profile '" + worn + "' wardrobe" + File());
    EXPECT_EQ(wardrobe.status, 0) << wardrobe.err;
    // The wardrobe's filter is still on for the help: the blue cap is not in it, so no colours suffix.
    EXPECT_EQ(Lines(wardrobe.out), (std::vector<std::string>{"0 1 1 0 worn \"Red cap\" ps020", "1 items"}));

    std::ofstream((root_ / "short.bin").string(), std::ios::binary) << "not a profile";
    EXPECT_EQ(RunTool("crap shop --profile '" + (root_ / "short.bin").string() + "' 0,1" + File()).status, 1);
}

TEST_F(CrapShopTool, RefusesBadArgumentsAndFilesWithoutACatalogue) {
    const char* usage[] = {"crap shop", "crap shop 0,1", "crap shop x" , "crap shop 0" , "crap shop new:x",
                           "crap shop --gender z 0,1", "crap shop --bogus 0,1"};
    for (const char* args : usage) {
        SCOPED_TRACE(args);
        const std::string files = std::string(args) == "crap shop 0,1" ? "" : File();
        EXPECT_EQ(RunTool(std::string(args) + files).status, 2);
    }
    fs::create_directories(root_ / "none");
    EXPECT_EQ(RunTool("crap shop 0,1 '" + (root_ / "none" / "missing.gcb").string() + "'").status, 1);
}

}  // namespace
