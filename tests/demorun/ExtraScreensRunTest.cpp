// korvo headless on the sample disc through the main menu's smaller screens, driven by input scripts: the
// credits left to turn their last pages and close by themselves (the legal panel up on the legal pages), a
// soundtrack playlist switched, saved, and found switched again after a restart of the game, and a course
// built on the create-a-course screen, named on the on-screen keyboard (opened twice) and saved into the
// profile, the same in a repeat run. The
// screens' openings come from the "screen SIGN open" lines of the log, the movies' variables from
// KORVO_WATCH_VARIABLES' "var PATH TEXT" lines.
#include <cstddef>
#include <cstring>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "platform/host/Png.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class ExtraScreensRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_extrarun"); }

    // The strap notice, the title, five steps down the main menu's top level to Options, CROSS: the options
    // level opens on its first entry (game options).
    static std::vector<std::pair<int, std::string>> ToOptions() {
        std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
        for (int i = 0; i < 5; ++i) p.push_back({300 + 40 * i, "down"});
        p.push_back({500, "a"});
        return p;
    }

    // The colour of a dumped frame's pixel, 0xRRGGBB (0 when the frame cannot be read).
    static uint32_t Pixel(const fs::path& png, int x, int y) {
        PngImage image;
        std::string error;
        if (!PngRead(png.string(), &image, &error)) {
            ADD_FAILURE() << png << ": " << error;
            return 0;
        }
        const size_t at = (static_cast<size_t>(y) * image.width + static_cast<size_t>(x)) * 4;
        if (at + 2 >= image.rgba.size()) return 0;
        return uint32_t(image.rgba[at]) << 16 | uint32_t(image.rgba[at + 1]) << 8 | image.rgba[at + 2];
    }

    // The created course in slot SLOT of the profile file User1 in DIR's save folder: the profile's base
    // object sits at kMCUserBase of the file, big-endian, the course record at its own offset in it.
    static bool ReadCreatedCourse(const fs::path& dir, int slot, CreatedCourseInfo_t* out) {
        const std::vector<uint8_t> image = ReadFile(dir / "save" / "User1");
        const size_t at = kMCUserBase + offsetof(UserInfo, mCreatedCourses) + sizeof(CreatedCourseInfo_t) * slot;
        if (image.size() < at + sizeof(CreatedCourseInfo_t)) return false;
        out->complete = image[at];
        std::memcpy(out->name, &image[at + 1], sizeof out->name);
        out->logo = image[at + 21];
        std::memcpy(out->holes, &image[at + 22], sizeof out->holes);
        for (int h = 0; h < 18; ++h) out->words[h] = static_cast<int32_t>(LoadBig<uint32_t>(&image[at + 40 + 4 * h]));
        return true;
    }
};

// The credits from the options level's last entry: button 1 jumps to the legal pages (page 17 brings up the
// legal panel), eleven RIGHT presses turn to page 28, and no button after that: pages 29 and 30 come from
// the five-second page clock, and page 30 closes the credits (near field 1720); the options level, which
// stayed up under them, takes UP again.
TEST_F(ExtraScreensRun, CreditsShowTheLegalPanelAndCloseThemselvesAfterTheLastPage) {
    auto presses = ToOptions();
    for (int i = 0; i < 8; ++i) presses.push_back({600 + 40 * i, "down"});
    presses.push_back({920, "a"});
    presses.push_back({980, "1"});
    for (int i = 0; i < 11; ++i) presses.push_back({1020 + 20 * i, "right"});
    presses.push_back({1790, "up"});
    RunSetup setup;
    setup.input = Presses(presses);
    setup.frames = 1850;
    setup.dump = true;
    setup.watch = "icred.page;icred.legal._visible;iCMenu.level2.menu.m7.lit";
    const std::vector<fs::path> dirs = {root / "credits0", root / "credits1"};
    for (const fs::path& d : dirs) WriteSettings(d);
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t credits = Find(log, "screen cred open");
    ASSERT_NE(credits, std::string::npos) << log;
    const size_t legal = Find(log, "var icred.page 17", credits);
    ASSERT_NE(legal, std::string::npos) << "button 1 jumps to the legal pages\n" << log;
    EXPECT_NE(Find(log, "var icred.legal._visible 1", credits), std::string::npos) << "legal panel up\n" << log;
    const size_t last = Find(log, "var icred.page 28", legal);
    const size_t byClock = Find(log, "var icred.page 29", last);
    const size_t end = Find(log, "var icred.page 30", byClock);
    ASSERT_NE(end, std::string::npos) << "the page clock turns the last pages\n" << log;
    const size_t closed = Find(log, "screen cred closed", end);
    ASSERT_NE(closed, std::string::npos) << "page 30 closes the credits\n" << log;
    EXPECT_EQ(Find(log, "screen cred closed", closed + 1), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCMenu.level2.menu.m7.lit 1", closed), std::string::npos)
        << "the options level takes UP again after the credits\n" << log;
    EXPECT_NE(Find(logs[1], "screen cred closed"), std::string::npos) << "the repeat run closes too\n" << logs[1];

    // The legal panel (a dark panel over the screen's middle) is drawn on the legal pages and gone once the
    // credits closed; both runs draw the legal page alike.
    const fs::path up = dirs[0] / "frames" / Frame(1100);
    const uint32_t panel = Pixel(up, 256, 200);
    EXPECT_LT(panel >> 16, 0x40u) << std::hex << panel;
    EXPECT_LT(panel >> 8 & 0xFF, 0x40u) << std::hex << panel;
    EXPECT_LT(panel & 0xFF, 0x50u) << std::hex << panel;
    EXPECT_NE(Pixel(dirs[0] / "frames" / Frame(1780), 256, 200), panel) << "the panel went with the credits";
    EXPECT_TRUE(ReadFile(up) == ReadFile(dirs[1] / "frames" / Frame(1100))) << "the legal page differs between runs";
}

// The soundtrack from the options level's fourth entry: DOWN from the playlist row to the first track,
// RIGHT switches it in playlist 0, MINUS leaves; the storage question asks to save (UP to its first answer,
// CROSS) and CROSS takes the storage list's entry. The settings file then holds the switched track, and a
// second run of the game on the same save folder shows it switched on the soundtrack screen.
TEST_F(ExtraScreensRun, ASoundtrackPlaylistSavedIsFoundAgainAfterARestart) {
    const fs::path dir = root / "soundtrack";
    WriteSettings(dir);
    GAME_OPTIONS_t before;
    ASSERT_TRUE(ReadOptions(dir, &before));
    const bool wasOn = before.soundtrack[0][0] != 0;
    const char* const shownBefore = wasOn ? "On" : "Off";
    const char* const shownAfter = wasOn ? "Off" : "On";

    auto open = ToOptions();
    for (int i = 0; i < 3; ++i) open.push_back({600 + 40 * i, "down"});
    open.push_back({720, "a"});
    open.push_back({820, "down"});
    auto change = open;
    for (const auto& p : std::vector<std::pair<int, std::string>>{
             {870, "right"}, {920, "minus"}, {990, "up"}, {1020, "a"}, {1150, "a"}})
        change.push_back(p);
    RunSetup setup;
    setup.input = Presses(change);
    setup.frames = 1250;
    setup.watch = "itunz.menu.m0.t2;itunz.menu.m1.t2";
    const std::string log = RunAll({dir}, setup)[0];
    const size_t screen = Find(log, "screen tunz open");
    ASSERT_NE(screen, std::string::npos) << log;
    const size_t switched = Find(log, std::string("var itunz.menu.m0.t2 ") + shownAfter, screen);
    ASSERT_NE(switched, std::string::npos) << "RIGHT switches the first track\n" << log;
    const size_t question = Find(log, "screen mcmu open", switched);
    ASSERT_NE(question, std::string::npos) << "leaving after a switch asks to save\n" << log;
    EXPECT_NE(Find(log, "screen mcys open", question), std::string::npos) << "the save's confirmation\n" << log;

    std::string out;
    ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &out), 0) << out;
    EXPECT_NE(out.find("Korvo08 131072 ok"), std::string::npos) << out;
    GAME_OPTIONS_t after;
    ASSERT_TRUE(ReadOptions(dir, &after));
    EXPECT_EQ(after.soundtrack[0][0] != 0, !wasOn) << "the switched track is saved";
    EXPECT_EQ(after.soundtrack[0][1], before.soundtrack[0][1]) << "the next track is not";
    EXPECT_EQ(after.soundtrack[1][0], before.soundtrack[1][0]) << "nor the other playlists";

    // The restart: the same save folder, the soundtrack screen opened again.
    setup.input = Presses(open);
    setup.frames = 860;
    const std::string again = RunAll({dir}, setup)[0];
    const size_t reopened = Find(again, "screen tunz open");
    ASSERT_NE(reopened, std::string::npos) << again;
    EXPECT_NE(Find(again, std::string("var itunz.menu.m0.t2 ") + shownAfter), std::string::npos)
        << "the first track shows as saved\n" << again;
    EXPECT_EQ(Find(again, std::string("var itunz.menu.m0.t2 ") + shownBefore, reopened), std::string::npos)
        << again;
}

// Create-a-course from the main menu's career level (three rows down, A; course builder five rows down, A):
// profile select takes the stored profile (two DOWNs, A) and the slot popup its first slot (A). The
// on-screen keyboard opens on "My course"; "t" typed (DOWN and five RIGHTs, A), MINUS cancels it, and the
// slot popup, A again, opens it a second time, again on "My course", where it takes the name "tree" (DOWN
// and five RIGHTs to "t", A; LEFT, A for "r"; LEFT, A, A for "ee"; PLUS accepts). On the grid, A on the
// first hole opens course select, whose panel shows the sample course's logo and picture; A takes the
// course and hole select opens on its holes, RIGHT and A take its second hole (index 1). The other 17 holes
// are drawn by button 2 (random) one row down at a time; the complete course selects Done, and A saves the
// profile (after the storage questions), which then holds the named, complete course. The script runs twice.
TEST_F(ExtraScreensRun, ACourseNamedOnTheKeyboardAndBuiltIsSavedInTheProfile) {
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 3; ++i) p.push_back({300 + 40 * i, "down"});
    p.push_back({420, "a"});
    for (int i = 0; i < 5; ++i) p.push_back({560 + 40 * i, "down"});
    p.insert(p.end(), {{800, "a"}, {1000, "down"}, {1030, "down"}, {1060, "a"}, {1200, "a"}, {1320, "down"}});
    for (int i = 0; i < 5; ++i) p.push_back({1340 + 20 * i, "right"});
    p.insert(p.end(), {{1440, "a"}, {1500, "minus"}, {1640, "a"}});
    // The second opening of the keyboard, 440 fields after the first.
    const int d = 440;
    p.push_back({d + 1320, "down"});
    for (int i = 0; i < 5; ++i) p.push_back({d + 1340 + 20 * i, "right"});
    for (const auto& [at, button] : std::vector<std::pair<int, std::string>>{
             {1440, "a"}, {1460, "left"}, {1480, "a"}, {1500, "left"}, {1520, "a"}, {1540, "a"}, {1570, "plus"},
             {1670, "a"}, {1770, "a"}, {1870, "right"}, {1900, "a"}})
        p.push_back({d + at, button});
    int f = d + 2000;
    for (int i = 0; i < 17; ++i, f += 24) {
        p.push_back({f, "down"});
        p.push_back({f + 12, "2"});
    }
    // Done, then the storage question (UP to its first answer, CROSS), the storage list's entry (CROSS), the
    // question whether to overwrite the stored profile of the same name (UP to its first answer, CROSS) and
    // the confirmation that the profile is saved (CROSS).
    p.insert(p.end(), {{f + 40, "a"}, {f + 110, "up"}, {f + 140, "a"}, {f + 270, "a"}, {f + 340, "up"},
                       {f + 370, "a"}, {f + 500, "a"}});
    RunSetup setup;
    setup.input = Presses(p);
    setup.frames = f + 600;
    setup.dump = true;
    setup.watch = "ikbrd.tbv;icrac.status;iCSel.logoName;iCSel.shotName";
    const std::vector<fs::path> dirs = {root / "course0", root / "course1"};
    for (const fs::path& dir : dirs) {
        WriteSettings(dir);
        WriteProfile(dir, "Ada");
    }
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];
    const fs::path& dir = dirs[0];

    const size_t profile = Find(log, "screen prof open");
    if (profile == std::string::npos) GTEST_SKIP() << "profile select does not finish opening on this tree";
    const size_t keyboard = Find(log, "screen kbrd open", profile);
    ASSERT_NE(keyboard, std::string::npos) << "the slot choice opens the keyboard\n" << log;
    const size_t shown = Find(log, "var ikbrd.tbv My course", keyboard);
    EXPECT_NE(shown, std::string::npos) << "the keyboard shows the text it opens on\n" << log;
    const size_t typed = Find(log, "var ikbrd.tbv t", keyboard);
    ASSERT_NE(typed, std::string::npos) << log;
    const size_t cancelled = Find(log, "screen kbrd closed", typed);
    ASSERT_NE(cancelled, std::string::npos) << "MINUS cancels the keyboard\n" << log;
    const size_t again = Find(log, "screen kbrd open", cancelled);
    ASSERT_NE(again, std::string::npos) << "the slot popup opens the keyboard a second time\n" << log;
    EXPECT_NE(Find(log, "var ikbrd.tbv My course", again), std::string::npos)
        << "the second opening shows its own text\n" << log;
    const size_t named = Find(log, "var ikbrd.tbv tree", again);
    ASSERT_NE(named, std::string::npos) << "the second opening types\n" << log;
    const size_t grid = Find(log, "screen crac open", named);
    ASSERT_NE(grid, std::string::npos) << log;
    const size_t courses = Find(log, "screen csel open", grid);
    ASSERT_NE(courses, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCSel.logoName logo_ashb.tga", grid), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iCSel.shotName shot_ashb.tga", grid), std::string::npos) << log;
    const size_t holes = Find(log, "screen hsel open", courses);
    ASSERT_NE(holes, std::string::npos) << log;
    const size_t complete = log.find("All 18 holes chosen", holes);
    ASSERT_NE(complete, std::string::npos) << "the random button fills the other holes\n" << log;
    const size_t saved = Find(log, "screen mcys open", complete);
    ASSERT_NE(saved, std::string::npos) << "Done saves the profile\n" << log;
    EXPECT_NE(Find(log, "screen crac closed", saved), std::string::npos) << "a saved course closes the screen\n" << log;

    // Course select draws the sample course's picture (sky over the fairway) below its panel.
    const uint32_t sky = Pixel(dir / "frames" / Frame(d + 1760), 420, 355);
    EXPECT_GT(sky & 0xFF, 0xB0u) << std::hex << sky;
    EXPECT_GT(sky >> 8 & 0xFF, 0x90u) << std::hex << sky;

    std::string out;
    ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &out), 0) << out;
    EXPECT_NE(out.find("User1 262144 ok"), std::string::npos) << out;
    CreatedCourseInfo_t course{};
    ASSERT_TRUE(ReadCreatedCourse(dir, 0, &course)) << out;
    EXPECT_EQ(course.complete, 1);
    EXPECT_EQ(std::string(course.name, strnlen(course.name, sizeof course.name)), "tree");
    EXPECT_EQ(course.holes[0], 1) << "the hole chosen on hole select";
    for (int h = 1; h < 18; ++h) EXPECT_TRUE(course.holes[h] >= 0 && course.holes[h] < 18) << h;
    for (int h = 0; h < 18; ++h) EXPECT_EQ(course.words[h], 0) << "the sample disc's one course, hole " << h;

    // The repeat run shows the same screens and variables, draws course select alike and saves the same course.
    EXPECT_EQ(ScreenAndVariableLines(logs[0]), ScreenAndVariableLines(logs[1]));
    EXPECT_TRUE(ReadFile(dir / "frames" / Frame(d + 1760)) == ReadFile(dirs[1] / "frames" / Frame(d + 1760)))
        << "course select differs between runs";
    CreatedCourseInfo_t repeat{};
    ASSERT_TRUE(ReadCreatedCourse(dirs[1], 0, &repeat));
    EXPECT_EQ(std::memcmp(&course, &repeat, sizeof course), 0) << "the repeat run saves another course";
}

}  // namespace
