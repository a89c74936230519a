// korvo headless on the sample disc into the club bag from the main menu's golfer level: the bag opens on
// its own movie with the profile's 14 clubs; club 6 is taken out (13 / 14) and club 1 put in (14 / 14);
// MINUS leaves the bag, and MINUS on the golfer level then saves the profile (the storage question, the
// list, the confirmation) before the level backs up. The saved profile holds the changed bag. The script
// runs twice: the screen and variable lines and the saved club bytes are the same in both runs.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class ClubBagRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_bagrun"); }

    // The club bits of the profile saved in DIR's first profile file: the base object sits at kMCUserBase
    // of the file, big-endian, the created golfer's record at its own offset in it.
    static bool SavedClubs(const fs::path& dir, uint32_t* out) {
        const std::vector<uint8_t> image = ReadFile(dir / "save" / "User1");
        const size_t at = kMCUserBase + offsetof(UserInfo, mGolferData) + offsetof(GolferData_t, clubBag);
        if (image.size() < at + 4) return false;
        *out = LoadBig<uint32_t>(&image[at]);
        return true;
    }
};

// The strap notice and the title (A, A); four rows down the top level to the golfer level (A); three rows
// down to the club bag (A). In the bag: DOWN three times to the irons' first cell (club 6), A takes it out;
// UP twice and RIGHT to club 1, A puts it in; MINUS leaves. MINUS on the golfer level asks to save: UP to
// the first answer and A, A on the storage list, A on the confirmation.
TEST_F(ClubBagRun, ClubsChangedInTheBagAreSavedWhenTheMainMenuBacksOut) {
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.push_back({460, "a"});
    for (int i = 0; i < 3; ++i) p.push_back({560 + 40 * i, "down"});
    p.insert(p.end(), {{700, "a"},    {850, "down"},   {880, "down"}, {910, "down"},  {940, "a"},
                       {970, "up"},   {1000, "up"},    {1030, "right"}, {1060, "a"},  {1100, "minus"},
                       {1200, "minus"}, {1290, "up"},  {1320, "a"},   {1450, "a"},    {1600, "a"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = 1700;
    setup.watch = "nbag.nbag.inbag.t1;nbag.nbag.inbag.mb1.check._visible;nbag.nbag.inbag.md0.check._visible;"
                  "nbag.nbag.inbag.mf4.lock._visible;nbag.nbag.inbag.mb1.txt";
    const std::vector<fs::path> dirs = {root / "bag0", root / "bag1"};
    for (const fs::path& dir : dirs) WriteSettings(dir);
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t bag = Find(log, "screen nbag open", Find(log, "screen MMnu open"));
    ASSERT_NE(bag, std::string::npos) << "the golfer level's club bag entry opens the bag\n" << log;
    // The movie's "go" filled the grid before the opening ended.
    const size_t full = Find(log, "var nbag.nbag.inbag.t1 14 / 14");
    ASSERT_NE(full, std::string::npos) << log;
    EXPECT_LT(full, bag);
    EXPECT_NE(Find(log, "var nbag.nbag.inbag.mf4.lock._visible 1"), std::string::npos) << "club 13 is locked\n" << log;
    EXPECT_NE(Find(log, "var nbag.nbag.inbag.mb1.txt Driver"), std::string::npos) << log;
    const size_t out = Find(log, "var nbag.nbag.inbag.t1 13 / 14", bag);
    ASSERT_NE(out, std::string::npos) << "A takes club 6 out\n" << log;
    EXPECT_NE(Find(log, "var nbag.nbag.inbag.md0.check._visible 0", bag), std::string::npos) << log;
    const size_t in = Find(log, "var nbag.nbag.inbag.t1 14 / 14", out);
    ASSERT_NE(in, std::string::npos) << "A puts club 1 in\n" << log;
    EXPECT_NE(Find(log, "var nbag.nbag.inbag.mb1.check._visible 1", out), std::string::npos) << log;
    const size_t closed = Find(log, "screen nbag closed", in);
    ASSERT_NE(closed, std::string::npos) << log;
    const size_t question = Find(log, "screen mcmu open", closed);
    ASSERT_NE(question, std::string::npos) << "backing out of the golfer level asks to save\n" << log;
    const size_t list = Find(log, "screen mcbw open", question);
    ASSERT_NE(list, std::string::npos) << log;
    const size_t confirmed = Find(log, "screen mcys open", list);
    ASSERT_NE(confirmed, std::string::npos) << "the save's confirmation\n" << log;
    EXPECT_NE(Find(log, "screen mcnu closed", confirmed), std::string::npos) << "the level backs up\n" << log;

    std::string list0;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list0), 0) << list0;
    EXPECT_NE(list0.find("User1 262144 ok"), std::string::npos) << list0;
    uint32_t clubs = 0;
    ASSERT_TRUE(SavedClubs(dirs[0], &clubs));
    EXPECT_EQ(clubs >> 1 & 1u, 1u) << std::hex << clubs;
    EXPECT_EQ(clubs >> 6 & 1u, 0u) << std::hex << clubs;
    for (int always : {13, 21, 25}) EXPECT_EQ(clubs >> always & 1u, 1u) << always;
    EXPECT_EQ(__builtin_popcount(clubs), 14) << std::hex << clubs;

    // The repeat run.
    EXPECT_EQ(ScreenAndVariableLines(logs[1]), ScreenAndVariableLines(log));
    uint32_t again = 0;
    ASSERT_TRUE(SavedClubs(dirs[1], &again));
    EXPECT_EQ(again, clubs);
}

}  // namespace
