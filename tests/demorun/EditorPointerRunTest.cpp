// korvo headless on the sample disc through the create-a-golfer editor by pointer, on a stored profile's
// golfer: the golfer level's appearance entry opens the editor's ring on the profile's golfer; the head-shape
// screen's face graph has its left point dragged with B held, past the graph's top-left corner and then past
// its bottom-right one (the values clamp to 0 and 100); the pointer held on the list's lower area steps
// the graph groups, one step on arrival and the next once the 75-update repeat delay has run out. Back on
// the ring the pointer lights the zoom and turn controls beside the golfer, each with the roll-over sound,
// and A is held on each (the sample disc's viewer camera and golfer do not show the zoom or the turn in the
// frames, so those are checked only as alike in both runs). Backing out of the ring leaves the editor, and
// backing out of the golfer level saves the profile, whose slider bytes are read back through the save
// readers. The script runs twice: screen, variable and sound lines and dumped frames are alike.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "career/UserInfo.h"
#include "createplayer/CrAPInfo.h"
#include "customise/UIFaceMold.h"
#include "tests/demorun/KorvoRun.h"

namespace {

using namespace korvorun;

class EditorPointerRun : public KorvoRun {
protected:
    static void SetUpTestSuite() { BuildDisc("korvo_fmpointer"); }

    // The pointer's script position ("X,Y" in -1..1) of the front end's screen point X, Y: the pointer spans
    // the 512 x 496 screen with 50 units of margin on every side.
    static std::string At(float x, float y) {
        char text[48];
        std::snprintf(text, sizeof text, "%.5f,%.5f", (x + 50.0f) / 306.0f - 1.0f, (y + 50.0f) / 298.0f - 1.0f);
        return text;
    }
    // An input script of samples (field, "buttons=..." or "pointer=..."), in field order; a press holds its
    // button for five fields.
    struct Script {
        std::vector<std::pair<int, std::string>> samples;
        void Press(int frame, const std::string& button) {
            samples.push_back({frame, "buttons=" + button});
            samples.push_back({frame + 5, "buttons=none"});
        }
        void Presses(const std::vector<std::pair<int, std::string>>& presses) {
            for (const auto& [frame, button] : presses) Press(frame, button);
        }
        void Sample(int frame, const std::string& what) { samples.push_back({frame, what}); }
        std::string Text() {
            std::stable_sort(samples.begin(), samples.end(),
                             [](const auto& a, const auto& b) { return a.first < b.first; });
            std::string s;
            for (const auto& [frame, what] : samples) s += "frame " + std::to_string(frame) + "\nsample 0 " + what + "\n";
            return s;
        }
    };

    // The profile saved in DIR's first profile file, read through the game's own readers; false when it is
    // missing or refused.
    static bool SavedProfile(const fs::path& dir, CrAPInfo_t* out) {
        std::vector<uint8_t> image = ReadFile(dir / "save" / "User1");
        if (image.size() != kMCUserSize) return false;
        MC_FillCRCTable();
        if (!MC_IsCheckBlockValid(image.data(), kMCUserCheckOffset)) return false;
        MC_PrepareUserImage(image.data());
        UserInfo* profile = MC_ScratchUserInfo();
        if (profile == nullptr || !MC_ReadUserBlocks(*profile, image.data())) return false;
        const CrAPInfo_t* info = profile->GetCrAPInfo();
        if (info == nullptr) return false;
        *out = *info;
        return true;
    }

    // The interface sound lines of a log ("gaud TIME Gaud_PlayUISound N"), in order. The sound start-up's
    // own lines are left out: their times follow the loading threads.
    static std::string SoundLines(const std::string& log) {
        std::string out;
        for (size_t p = log.find("korvo: gaud "); p != std::string::npos; p = log.find("korvo: gaud ", p + 1)) {
            const std::string line = log.substr(p, log.find('\n', p) - p);
            if (line.find(" Gaud_PlayUISound ") != std::string::npos) out += line + "\n";
        }
        return out;
    }
};

// The toggle menu stands at 76, 40 of the screen and its rows under its title at 40: the first row's graph
// spans 36 .. 236 across (two halves of 100) and 154 .. 254 down. The list's lower area is 0 .. 256 x
// 366 .. 430; the zoom, right-turn and left-turn controls are stacked at 460 .. 505 across.
TEST_F(EditorPointerRun, TheFaceGraphIsDraggedAndTheGolferTurnedAndZoomedByPointerAndTheProfileSaved) {
    // The strap notice and the title; four rows down to the golfer level (A); five rows down to the current
    // golfer's appearance (A). On the ring DOWN to the head shape and A.
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.push_back({460, "a"});
    for (int i = 0; i < 5; ++i) p.push_back({560 + 30 * i, "down"});
    p.insert(p.end(), {{720, "a"}, {1500, "down"}, {1560, "a"}, {1870, "minus"}, {2400, "minus"}});
    // Backing out of the golfer level asks to save: UP to the first answer and A, A on the storage list; the
    // stored profile is to be replaced: UP to the first answer and A; A on the confirmation.
    p.insert(p.end(), {{3250, "minus"}, {3340, "up"}, {3370, "a"}, {3500, "a"}, {3620, "up"}, {3650, "a"},
                       {3800, "a"}});
    Script script;
    script.Presses(p);
    // The graph: the pointer on the left half; B held, past the top-left corner, past the bottom-right one;
    // B let go; the pointer on the lower area for 90 updates.
    script.Sample(1650, "pointer=" + At(86, 204));
    script.Sample(1670, "buttons=b");
    script.Sample(1680, "pointer=" + At(30, 148));
    script.Sample(1710, "pointer=" + At(142, 260));
    script.Sample(1730, "buttons=none");
    script.Sample(1760, "pointer=" + At(128, 398));
    script.Sample(1850, "pointer=none");
    // The ring: zoom held for 30 fields, then the right turn and the left turn.
    script.Sample(1950, "pointer=" + At(482, 305));
    script.Sample(1970, "buttons=a");
    script.Sample(2000, "buttons=none");
    script.Sample(2250, "pointer=" + At(482, 346));
    script.Sample(2270, "buttons=a");
    script.Sample(2300, "buttons=none");
    script.Sample(2310, "pointer=" + At(482, 388));
    script.Sample(2330, "buttons=a");
    script.Sample(2345, "buttons=none");
    script.Sample(2360, "pointer=none");
    RunSetup setup;
    setup.input = script.Text();
    setup.frames = 3950;
    setup.dumpForRepeats = true;
    setup.watch = "iTglMenu.title;iTglMenu.graph.p1;iTglMenu.graph.p2;iTglMenu.graph.n1;mtgl.mtgl.scrnum;"
                  "iTbox.helpText.msg;iFaceMold.level1.menu._visible";
    const std::vector<fs::path> dirs = {root / "graph0", root / "graph1"};
    for (const fs::path& dir : dirs) {
        WriteSettings(dir);
        WriteProfile(dir, "Rowan");
    }
    ASSERT_FALSE(HasFailure());
    CrAPInfo_t before{};
    ASSERT_TRUE(SavedProfile(dirs[0], &before));
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t editor = Find(log, "screen fmac open", Find(log, "screen MMnu open"));
    ASSERT_NE(editor, std::string::npos) << "the appearance entry opens the editor\n" << log;
    const size_t graph = Find(log, "var iTglMenu.title Head shape", editor);
    ASSERT_NE(graph, std::string::npos) << log;
    EXPECT_NE(Find(log, "var mtgl.mtgl.scrnum 1 / 11", graph), std::string::npos) << log;
    // The graph row's help replaces the ring's as the head-shape screen opens.
    const size_t help = Find(log, "var iTbox.helpText.msg Drag the points to shape the face; up and down for another "
                                  "group, B to go back.",
                             editor);
    EXPECT_LT(help, Find(log, "screen mtgl open", graph)) << log;
    // The first group's left point: both of its axes are inverted sliders, so the top-left corner reads 100%
    // and the bottom-right one 0%.
    const size_t top = Find(log, "var iTglMenu.graph.p1 100%", graph);
    ASSERT_NE(top, std::string::npos) << "the point dragged past the top-left corner\n" << log;
    EXPECT_NE(Find(log, "var iTglMenu.graph.p2 100%", graph), std::string::npos) << log;
    const size_t bottom = Find(log, "var iTglMenu.graph.p1 0%", top);
    ASSERT_NE(bottom, std::string::npos) << "the point dragged past the bottom-right corner\n" << log;
    EXPECT_NE(Find(log, "var iTglMenu.graph.p2 0%", top), std::string::npos) << log;
    // The lower area steps one group on arrival and one more after the repeat delay, each with a sound.
    const size_t second = Find(log, "var mtgl.mtgl.scrnum 2 / 11", bottom);
    ASSERT_NE(second, std::string::npos) << log;
    const size_t third = Find(log, "var mtgl.mtgl.scrnum 3 / 11", second);
    ASSERT_NE(third, std::string::npos) << "the pointer held on the lower area steps again\n" << log;
    EXPECT_EQ(Find(log, "var mtgl.mtgl.scrnum 4 / 11", third), std::string::npos) << "only two steps in 90 updates\n" << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 0", bottom), std::string::npos) << log;
    // Back on the ring (the toggle menu closes with the accept-back sound), then the editor is left.
    const size_t ring = Find(log, "screen mtgl closed", third);
    ASSERT_NE(ring, std::string::npos) << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 1", third), std::string::npos) << log;
    const size_t left = Find(log, "screen fmac closed", ring);
    ASSERT_NE(left, std::string::npos) << "the ring's back leaves the editor\n" << log;
    // Three controls lit by the pointer on the ring, each with the roll-over sound.
    size_t lit = ring;
    for (int i = 0; i < 3; ++i) {
        lit = log.find("Gaud_PlayUISound 0", lit + 1);
        ASSERT_LT(lit, left) << "control " << i << " was not lit\n" << log;
    }
    // The save.
    const size_t question = Find(log, "screen mcmu open", left);
    ASSERT_NE(question, std::string::npos) << "backing out of the golfer level asks to save\n" << log;
    const size_t confirmed = Find(log, "screen mcys open", question);
    ASSERT_NE(confirmed, std::string::npos) << log;

    std::string list;
    ASSERT_EQ(Shell(Tool() + " save list " + (dirs[0] / "save").string(), &list), 0) << list;
    EXPECT_NE(list.find("User1 262144 ok"), std::string::npos) << list;
    CrAPInfo_t after{};
    ASSERT_TRUE(SavedProfile(dirs[0], &after));
    const auto& sliders = after.gender != 0 ? UIFaceMold::ag_sliders_female[0] : UIFaceMold::ag_sliders_male[0];
    // The left point's two sliders (inverted) hold 0; the right point's keep what they held.
    for (int k = 0; k < 4; ++k) {
        SCOPED_TRACE(k);
        const int id = sliders[k].slider;
        ASSERT_GE(id, 0);
        ASSERT_LT(id, UIFaceMold::kNoSlider);
        EXPECT_EQ(int(after.sliders[id]), k < 2 ? 0 : int(before.sliders[id]));
    }
    for (int id = 0; id < UIFaceMold::kNoSlider; ++id) {
        if (id != sliders[0].slider && id != sliders[1].slider) {
            EXPECT_EQ(int(after.sliders[id]), int(before.sliders[id])) << "slider " << id;
        }
    }

    // The repeat run: the same lines and the same saved sliders and frames.
    const size_t repeat = Find(logs[1], "screen fmac open", Find(logs[1], "screen MMnu open"));
    ASSERT_NE(repeat, std::string::npos) << logs[1];
    EXPECT_EQ(ScreenAndVariableLines(logs[1].substr(repeat)), ScreenAndVariableLines(log.substr(editor)));
    EXPECT_EQ(SoundLines(logs[1]), SoundLines(log));
    CrAPInfo_t again{};
    ASSERT_TRUE(SavedProfile(dirs[1], &again));
    for (int id = 0; id < UIFaceMold::kNoSlider; ++id) EXPECT_EQ(again.sliders[id], after.sliders[id]) << id;
    ExpectSameFields(dirs, {1640, 1720, 1960, 1995, 2110, 2200, 2320});
}

// "Edit a golfer" picks the stored profile (two rows down on the profile screen, A); the golfer level opens
// again and its logo entry (six rows down, A) opens the editor's logo ring once the profile's golfer has
// streamed in. A on the ring's first item opens the logo designer's list: RIGHT turns the shape to wide;
// the pointer on the second row lights it and RIGHT picks the first wide design. MINUS leaves the list for
// the ring (the editor stays), MINUS on the ring leaves the editor and MINUS backs out of the golfer level.
TEST_F(EditorPointerRun, TheLogoListsAreEnteredUsedByButtonsAndPointerAndLeftForTheRing) {
    Script script;
    std::vector<std::pair<int, std::string>> p = {{150, "a"}, {250, "a"}};
    for (int i = 0; i < 4; ++i) p.push_back({300 + 40 * i, "down"});
    p.insert(p.end(), {{460, "a"}, {560, "down"}, {600, "a"}, {750, "down"}, {780, "down"}, {800, "a"}});
    for (int i = 0; i < 6; ++i) p.push_back({1000 + 30 * i, "down"});
    p.insert(p.end(), {{1230, "a"}, {1800, "a"}, {2000, "right"}, {2150, "right"}, {2300, "minus"}, {2500, "minus"},
                       {2700, "minus"}});
    script.Presses(p);
    // The list's second row: 76 .. 436 across, 116 .. 150 down.
    script.Sample(2080, "pointer=" + At(200, 133));
    script.Sample(2200, "pointer=none");
    RunSetup setup;
    setup.input = script.Text();
    setup.frames = 2850;
    setup.dumpForRepeats = true;
    setup.watch = "iTglMenu.title;iTglMenu.menu.m0.v;iTglMenu.menu.m1.v;iFaceMold.level1.menu._visible";
    const std::vector<fs::path> dirs = {root / "logo0", root / "logo1"};
    for (const fs::path& dir : dirs) {
        WriteSettings(dir);
        WriteProfile(dir, "Rowan");
    }
    ASSERT_FALSE(HasFailure());
    const std::vector<std::string> logs = RunAll(dirs, setup);
    const std::string& log = logs[0];

    const size_t chosen = Find(log, "screen prof closed", Find(log, "screen MMnu open"));
    ASSERT_NE(chosen, std::string::npos) << log;
    EXPECT_NE(Find(log, "screen mcnu open", Find(log, "screen prof open")), std::string::npos)
        << "the golfer level opens again once the profile is chosen\n" << log;
    // The logo ring waits for the profile's golfer behind the loading screen.
    const size_t loading = Find(log, "screen fmld open", chosen);
    ASSERT_NE(loading, std::string::npos) << log;
    const size_t editor = Find(log, "screen fmac open", loading);
    ASSERT_NE(editor, std::string::npos) << "the logo entry opens the editor\n" << log;
    EXPECT_EQ(log.find("not ready after 750 fields"), std::string::npos) << log;
    const size_t list = Find(log, "var iTglMenu.title Logo designer", editor);
    ASSERT_NE(list, std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTglMenu.menu.m0.v Square", list), std::string::npos) << log;
    EXPECT_NE(Find(log, "var iTglMenu.menu.m1.v Own design", list), std::string::npos) << log;
    const size_t wide = Find(log, "var iTglMenu.menu.m0.v Wide", list);
    ASSERT_NE(wide, std::string::npos) << "RIGHT reaches the list\n" << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 4", list), std::string::npos) << log;
    const size_t design = Find(log, "var iTglMenu.menu.m1.v Wide design 1", wide);
    ASSERT_NE(design, std::string::npos) << "the row the pointer lit takes RIGHT\n" << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 0", wide), std::string::npos) << log;
    // MINUS: the accept-back sound and the list closed, the editor still open on its ring.
    const size_t back = log.find("Gaud_PlayUISound 1", design);
    ASSERT_NE(back, std::string::npos) << log;
    const size_t ring = Find(log, "screen mtgl closed", back);
    ASSERT_NE(ring, std::string::npos) << "MINUS leaves the list\n" << log;
    const size_t left = Find(log, "screen fmac closed", ring);
    ASSERT_NE(left, std::string::npos) << "MINUS on the ring leaves the editor\n" << log;
    EXPECT_NE(log.find("Gaud_PlayUISound 1", back + 1), std::string::npos) << log;
    EXPECT_LT(log.find("Gaud_PlayUISound 1", back + 1), left) << "the ring's back plays its sound first\n" << log;
    EXPECT_NE(Find(log, "screen mcnu closed", left), std::string::npos) << "the golfer level backs out\n" << log;

    // The repeat run.
    const size_t repeat = Find(logs[1], "screen prof closed", Find(logs[1], "screen MMnu open"));
    ASSERT_NE(repeat, std::string::npos) << logs[1];
    EXPECT_EQ(ScreenAndVariableLines(logs[1].substr(repeat)), ScreenAndVariableLines(log.substr(chosen)));
    EXPECT_EQ(SoundLines(logs[1]), SoundLines(log));
    ExpectSameFields(dirs, {1900, 2100, 2250, 2400});
}

}  // namespace
