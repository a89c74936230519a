// korvo headless on the sample disc from the main menu into the game options: one option changed and the
// options accepted land in the settings file, which the tool reports sound and whose options hold the change.
// The menus' rows are read back from the movie through KORVO_WATCH_VARIABLES' "var PATH TEXT" lines.
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class OptionsRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_optrun"); }
};

TEST_F(OptionsRun, GameOptionsAcceptedLandInTheSettingsFile) {
    // The strap notice, the title; five steps down the main menu to Options, its first entry (game
    // options), RIGHT on the first row (the swing style), CROSS accepts; the storage question that follows
    // opens on its second answer: UP to the first (save) and CROSS; CROSS then takes the storage list's
    // default entry.
    RunSetup setup;
    setup.input = Presses({{150, "a"}, {250, "a"}, {300, "down"}, {340, "down"}, {380, "down"}, {420, "down"},
                          {460, "down"}, {500, "a"}, {600, "a"}, {700, "right"}, {780, "a"}, {850, "up"},
                          {880, "a"}, {1010, "a"}});
    setup.frames = 1150;
    setup.watch = "iCMenu.level1.menu.m5.t;iCMenu.level1.menu.m5.lit;iCMenu.level2.menu.m0.t;iTglMenu.title;"
                 "iTglMenu.menu.m0.t;iTglMenu.menu.m0.v";
    const fs::path dir = root / "options";
    WriteSettings(dir);
    GAME_OPTIONS_t before;
    ASSERT_TRUE(ReadOptions(dir, &before));
    const std::string log = RunAll({dir}, setup)[0];

    const size_t menu = Find(log, "screen mcnu open");
    ASSERT_NE(menu, std::string::npos) << log;
    const size_t options = Find(log, "var iCMenu.level1.menu.m5.lit 1", menu);
    ASSERT_NE(options, std::string::npos) << "Options highlighted\n" << log;
    const size_t toggles = Find(log, "screen mtgl open", options);
    ASSERT_NE(toggles, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTglMenu.title Game Options", options), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTglMenu.menu.m0.t Swing Style", options), std::string::npos) << log;
    // RIGHT changes the first row's value, which the row shows by its name.
    const std::string valueLine = "korvo: var iTglMenu.menu.m0.v ";
    size_t changed = std::string::npos;
    std::string shown;
    for (size_t p = log.find(valueLine, options); p != std::string::npos; p = log.find(valueLine, p + 1)) {
        const std::string value = log.substr(p + valueLine.size(), log.find('\n', p) - p - valueLine.size());
        if (value.empty()) continue;
        if (shown.empty()) {
            shown = value;
        } else if (value != shown) {
            changed = p;
            break;
        }
    }
    ASSERT_NE(changed, std::string::npos) << "RIGHT changes the first row\n" << log;
    const size_t question = Find(log, "screen mcmu open", changed);
    ASSERT_NE(question, std::string::npos) << "accepting asks to save\n" << log;
    const size_t list = Find(log, "screen mcbw open", question);
    ASSERT_NE(list, std::string::npos) << "the storage list\n" << log;
    const size_t busy = Find(log, "screen mcpu open", list);
    EXPECT_NE(busy, std::string::npos) << "the save runs\n" << log;
    EXPECT_NE(Find(log, "screen mcys open", busy), std::string::npos) << "the save's confirmation\n" << log;

    std::string out;
    ASSERT_EQ(Shell(Tool() + " save list " + (dir / "save").string(), &out), 0) << out;
    EXPECT_NE(out.find("Korvo08 131072 ok"), std::string::npos) << out;
    GAME_OPTIONS_t after;
    ASSERT_TRUE(ReadOptions(dir, &after));
    EXPECT_NE(after.swingStyle, before.swingStyle) << "the changed swing style is saved";
}

}  // namespace
