// korvo-tool coma list and shot simulate: the material list as the loader takes it, and a ball launched
// and stepped by the game's physics with its events, rest line and exit statuses.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <utility>
#include <string>
#include <vector>

#include "tools/writers/GcbWriter.h"
#include "tools/writers/HoleManifestWriter.h"
#include "tools/writers/MaterialListWriter.h"
#include "tools/writers/SampleDisc.h"

namespace {

namespace fs = std::filesystem;

class ShotTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-shot-" + std::to_string(getpid()));
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    int Run(const std::string& args, std::vector<std::string>* lines) {
        const std::string out = (dir_ / "out.txt").string();
        const int status = std::system(("'" + tool_ + "' " + args + " >'" + out + "' 2>/dev/null").c_str());
        std::ifstream in(out);
        lines->clear();
        for (std::string l; std::getline(in, l);) lines->push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::string Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = dir_ / name;
        std::ofstream(p, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return p.string();
    }
    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

TEST_F(ShotTool, ComaListPrintsEveryRecordOrRefusesAShortList) {
    std::vector<MaterialListRecord> list;
    std::string error;
    ASSERT_TRUE(MaterialList_ReadFile(std::string(KORVO_SOURCE_DIR) + "/data/materials.txt", &list, &error)) << error;
    std::vector<std::string> lines;
    ASSERT_EQ(Run("coma list '" + Write("list.bin", MaterialList_Bytes(list)) + "'", &lines), 0);
    ASSERT_EQ(lines.size(), 147u);
    EXPECT_EQ(lines[45], "45 1 0.0199999996 1 0.300000012 0.400000006 0 0.300000012 0.375 0.219999999 60 "
                         "0.100000001 2 0x1");
    list.pop_back();
    EXPECT_EQ(Run("coma list '" + Write("short.bin", MaterialList_Bytes(list)) + "'", &lines), 1);
    EXPECT_TRUE(lines.empty());
}

TEST_F(ShotTool, ShotSimulatePrintsLaunchStepsEventsAndRest) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("shot simulate --pos 10,20 --velocity 0,3,20", &lines), 0);
    ASSERT_GE(lines.size(), 4u);
    EXPECT_EQ(lines[0], "event 10 1");
    EXPECT_EQ(lines[1].rfind("launch 10 0.027055556 20 0 3 20 0 0 0 2", 0), 0u) << lines[1];
    EXPECT_EQ(lines[2].rfind("step 1 ", 0), 0u) << lines[2];
    EXPECT_EQ(lines.back().rfind("rest ", 0), 0u) << lines.back();
    bool stopEvent = false;
    for (size_t i = 0; i + 1 < lines.size(); ++i)
        if (lines[i] == "event 33 1") stopEvent = lines[i + 1].rfind("step ", 0) == 0;
    EXPECT_TRUE(stopEvent) << "the stop event comes before the step that stopped the ball";

    EXPECT_EQ(Run("shot simulate --club 0 --type 1 --power 1 --max-seconds 0.5", &lines), 1);
    EXPECT_EQ(lines.back().rfind("moving ", 0), 0u);
    EXPECT_EQ(Run("shot simulate --pos 1", &lines), 2);
    EXPECT_EQ(Run("shot simulate --ground no-such-file.gcb", &lines), 2);
}

// The tutorial's first lesson asks for a drive of more than 280 yards that stays on the fairway, from a ball
// dropped at x 347 on the training ground (not teed up, so the longest club offered is the 3 wood, club 6).
// On the sample range a well struck 3 wood meets it and a weaker one does not; on the flat range it had
// been, no club reached 280 yards and the lesson answered every drive with "Not quite".
TEST_F(ShotTool, AWellStruckThreeWoodPassesTheFirstLessonOnTheSampleTrainingGround) {
    std::string manifest, error;
    ASSERT_TRUE(SampleDisc_DesignManifest(std::string(KORVO_SOURCE_DIR) + "/data/course/trai/range.txt", 6,
                                          &manifest, &error))
        << error;
    std::istringstream in(manifest);
    gcb::GcbWriter w;
    ASSERT_TRUE(HoleManifest_Build(in, &w, &error, nullptr)) << error;
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(w.Write(&bytes, &error)) << error;
    const std::string ground = Write("range.gcb", bytes);
    const struct {
        float power;
        bool passes;
    } kDrives[] = {{0.8f, false}, {0.9f, true}, {1.0f, true}};
    for (const auto& c : kDrives) {
        std::vector<std::string> lines;
        char args[256];
        // Aimed along -x, down the range.
        std::snprintf(args, sizeof args, "shot simulate --club 6 --type 1 --power %g --pos 347,36.5 --aim 1.5708 --ground '%s'",
                      double(c.power), ground.c_str());
        ASSERT_EQ(Run(args, &lines), 0) << args;
        float x = 0, y = 0, z = 0;
        int motion = 0, lie = 0;
        ASSERT_FALSE(lines.empty());
        ASSERT_EQ(std::sscanf(lines.back().c_str(), "rest %f %f %f %d %d", &x, &y, &z, &motion, &lie), 5) << lines.back();
        const float carried = std::hypot(x - 347.0f, z - 36.5f);
        EXPECT_EQ(carried > 280.0f && lie == 1, c.passes) << "power " << c.power << ": " << carried << " yards, lie " << lie;
    }
}

// The rest point's x and z from a simulate run's last line ("rest X Y Z ...").
bool RestXZ(const std::vector<std::string>& lines, float* x, float* z) {
    if (lines.empty()) return false;
    float y = 0.0f;
    return std::sscanf(lines.back().c_str(), "rest %f %f %f", x, &y, z) == 3;
}

TEST_F(ShotTool, ThePlayerRecordsSwitchesSteerTheCupPullAndTheRandomBounces) {
    // A putt rolling along +z past a cup off to the side: the engaged cup magnet acts near the cup only
    // with bit 3 of the player's option word, and always from beyond 10.67 yards.
    const std::string putt = "shot simulate --pos 0,0 --velocity 0,0,6 --type 0 --club 25 --magnet";
    const struct {
        const char* args;
        bool pulled;
    } putts[] = {{" --cup 2,6", false}, {" --cup 2,6 --cup-pull", true}, {" --cup 2,30", true}};
    for (const auto& c : putts) {
        std::vector<std::string> lines;
        ASSERT_EQ(Run(putt + c.args, &lines), 0) << c.args;
        float x = 0, z = 0;
        ASSERT_TRUE(RestXZ(lines, &x, &z)) << c.args;
        EXPECT_EQ(x > 0.5f, c.pulled) << c.args << ": rests at x " << x;
    }
    // A pitched ball bouncing on the fairway: each seed turns its bounces differently unless the shot
    // record switches random bounces off, when every seed rests on the same straight line.
    std::vector<float> on, off;
    for (int seed : {1, 2, 3}) {
        for (bool noRandom : {false, true}) {
            std::vector<std::string> lines;
            ASSERT_EQ(Run("shot simulate --pos 0,0 --velocity 0,3,20 --seed " + std::to_string(seed) +
                              (noRandom ? " --no-random-bounces" : ""),
                          &lines),
                      0);
            float x = 0, z = 0;
            ASSERT_TRUE(RestXZ(lines, &x, &z));
            (noRandom ? off : on).push_back(x);
        }
    }
    EXPECT_EQ(off, std::vector<float>(3, 0.0f));
    EXPECT_NE(on[0], on[1]);
    EXPECT_NE(on[1], on[2]);
}

}  // namespace

// korvo-tool shot play: one shot through the golfer states, from PreShot to the end of the turn.
namespace {

class ShotPlayTool : public ShotTool {
protected:
    std::string Script(const std::string& name, const std::string& text) {
        const fs::path p = dir_ / name;
        std::ofstream(p) << text;
        return p.string();
    }
    static bool Has(const std::vector<std::string>& lines, const std::string& prefix) {
        for (const auto& l : lines)
            if (l.rfind(prefix, 0) == 0) return true;
        return false;
    }
    // The golfer-state operations in order, without their frames.
    static std::vector<std::string> Road(const std::vector<std::string>& lines) {
        std::vector<std::string> out;
        for (const auto& l : lines)
            if (l.size() > 4 && (l[0] == '>' || l[0] == '<' || l[0] == '-')) out.push_back(l.substr(0, l.find(" @")));
        return out;
    }
};

TEST_F(ShotPlayTool, AComputerShotRunsFromPreShotToTheEndOfTheTurnTheSameTwice) {
    std::vector<std::string> first, second;
    ASSERT_EQ(Run("shot play --computer", &first), 0);
    ASSERT_EQ(Run("shot play --computer", &second), 0);
    EXPECT_EQ(first, second);
    const std::vector<std::string> road = {">-< SET 0 1",      "<-> SWITCH 0 4",  "<-> SWITCH 0 11",
                                           "<-> SWITCH 0 13", "<-> SWITCH 0 15", ">-< SET 0 20"};
    EXPECT_EQ(Road(first), road);
    EXPECT_TRUE(Has(first, "sub 1 @"));
    EXPECT_TRUE(Has(first, "sub 3 @"));
    EXPECT_TRUE(Has(first, "sub 5 @"));
    ASSERT_GE(first.size(), 2u);
    EXPECT_EQ(first.back().rfind("turn-end @ ", 0), 0u);
    // The computer golfer's brain planned the shot at the cup 200 yards along +z: the ball rests near it.
    float x = 0, y = 0, z = 0;
    ASSERT_EQ(std::sscanf(first[first.size() - 2].c_str(), "rest %f %f %f", &x, &y, &z), 3);
    EXPECT_LT(std::hypot(x, z - 200.0f), 15.0f);
}

TEST_F(ShotPlayTool, AComputerWithTheWritersGolferSwingsOnItsClipTheSameTwice) {
    std::vector<std::string> first, second;
    ASSERT_EQ(Run("shot play --computer --golfer", &first), 0);
    ASSERT_EQ(Run("shot play --computer --golfer", &second), 0);
    EXPECT_EQ(first, second);
    const std::vector<std::string> road = {">-< SET 0 1",      "<-> SWITCH 0 4",  "<-> SWITCH 0 11",
                                           "<-> SWITCH 0 13", "<-> SWITCH 0 15", ">-< SET 0 20"};
    EXPECT_EQ(Road(first), road);
    // The character takes the swing state with the backswing and the follow-through with the downswing,
    // before the strike.
    auto at = [&](const std::string& prefix) {
        for (size_t i = 0; i < first.size(); ++i)
            if (first[i].rfind(prefix, 0) == 0) return static_cast<long>(i);
        return -1L;
    };
    ASSERT_GE(at("anim 7 "), 0);
    ASSERT_GE(at("anim 8 "), 0);
    EXPECT_LT(at("anim 7 "), at("sub 3 @"));
    EXPECT_LT(at("anim 8 "), at("sub 5 @"));
    EXPECT_EQ(first.back().rfind("turn-end @ ", 0), 0u);
    // The clips are streamed from the clip files and played: the backswing and the downswing each take
    // frames of the clip, so the strike comes well after the swing starts (with no clip it struck within
    // two frames of it).
    auto frameOf = [&](const std::string& prefix) {
        const long i = at(prefix);
        const size_t marker = i < 0 ? std::string::npos : first[size_t(i)].rfind(" @ ");
        return marker == std::string::npos ? -1L : std::stol(first[size_t(i)].substr(marker + 3));
    };
    const long swing = frameOf("anim 7 "), downswing = frameOf("anim 8 "), strike = frameOf("sub 5 @");
    ASSERT_GE(swing, 0);
    EXPECT_GE(downswing - swing, 10);
    EXPECT_GE(strike - downswing, 10);
}

TEST_F(ShotPlayTool, TheGolfersScratchClipFilesAreRemovedAfterTheShot) {
    // The tool writes its clip files under the temporary folder; pointed at the test's own folder, the
    // folder holds nothing of the tool's once the shot has ended.
    const char* before = std::getenv("TMPDIR");
    const std::string saved = before ? before : "";
    setenv("TMPDIR", dir_.c_str(), 1);
    std::vector<std::string> lines;
    const int status = Run("shot play --computer --golfer", &lines);
    if (before) setenv("TMPDIR", saved.c_str(), 1);
    else unsetenv("TMPDIR");
    ASSERT_EQ(status, 0);
    EXPECT_TRUE(Has(lines, "turn-end @ "));
    std::vector<std::string> left;
    for (const auto& e : fs::directory_iterator(dir_))
        if (e.path().filename() != "out.txt") left.push_back(e.path().filename().string());
    EXPECT_EQ(left, std::vector<std::string>{});
}

TEST_F(ShotPlayTool, AnAnalogStickSwingPulledBackHeldAndPushedForwardStrikesTheBall) {
    const std::string script = Script("analog.txt",
                                      "connect 0 nunchuk\n"
                                      "frame 150\nsample 0 stick=0,-1\n"    // pulled back
                                      "frame 260\nsample 0 stick=0,1\n"     // pushed forward
                                      "frame 275\nsample 0 stick=0,0\n");
    std::vector<std::string> first, second;
    ASSERT_EQ(Run("shot play --style 3 --input '" + script + "'", &first), 0);
    ASSERT_EQ(Run("shot play --style 3 --input '" + script + "'", &second), 0);
    EXPECT_EQ(first, second);
    // Backswing, a hold at the top, the backswing again when the stick moves, the downswing, impact.
    std::vector<std::string> subs;
    for (const auto& l : first)
        if (l.rfind("sub ", 0) == 0) subs.push_back(l.substr(0, 5));
    EXPECT_EQ(subs, (std::vector<std::string>{"sub 1", "sub 2", "sub 1", "sub 3", "sub 5"}));
    EXPECT_EQ(Road(first).back(), ">-< SET 0 20");
}

TEST_F(ShotPlayTool, StandingAndSitDownRemoteSwingsStrikeTheBallTheSameTwice) {
    // Standing (style 1): B held with the remote pointing down, drawn back to the right, swung through to
    // the left and up into the follow-through.
    const std::string standing = Script("standing.txt",
                                        "frame 100\nsample 0 buttons=b acc=0,0,1\n"
                                        "frame 110\nsample 0 acc=0.6,0,1\n"
                                        "frame 115\nsample 0 acc=1.0,0,1.1\n"
                                        "frame 120\nsample 0 acc=1.4,0,1.2\n"
                                        "frame 125\nsample 0 acc=1.6,0,1.2\n"
                                        "frame 135\nsample 0 acc=-0.5,0,0.5\n"
                                        "frame 137\nsample 0 acc=-2.5,0,-1.0\n"
                                        "frame 140\nsample 0 acc=-1,0,-1.5\n"
                                        "frame 141\nsample 0 acc=-1,0,2.5\n"
                                        "frame 150\nsample 0 acc=0,0,1\n"
                                        "frame 170\nsample 0 buttons=none acc=0,-1,0\n");
    // Sit-down (style 0): B held at rest, a rising pull, an easing, then the flick.
    const std::string sitting = Script("sitting.txt",
                                       "frame 100\nsample 0 buttons=b acc=0,-1,0\n"
                                       "frame 110\nsample 0 acc=0,-1.2,0.3\n"
                                       "frame 114\nsample 0 acc=0,-1.4,0.5\n"
                                       "frame 118\nsample 0 acc=0,-1.6,0.6\n"
                                       "frame 122\nsample 0 acc=0,-1.8,0.7\n"
                                       "frame 130\nsample 0 acc=0,-1.1,0.2\n"
                                       "frame 140\nsample 0 acc=0,-3,1\n"
                                       "frame 143\nsample 0 acc=0,-1,0\n"
                                       "frame 170\nsample 0 buttons=none\n");
    for (const auto& [style, script] : {std::pair<int, std::string>{1, standing}, {0, sitting}}) {
        SCOPED_TRACE(style);
        const std::string args = "shot play --style " + std::to_string(style) + " --input '" + script + "'";
        std::vector<std::string> first, second;
        ASSERT_EQ(Run(args, &first), 0);
        ASSERT_EQ(Run(args, &second), 0);
        EXPECT_EQ(first, second);
        std::vector<std::string> subs;
        for (const auto& l : first)
            if (l.rfind("sub ", 0) == 0) subs.push_back(l.substr(0, 5));
        EXPECT_EQ(subs, (std::vector<std::string>{"sub 1", "sub 3", "sub 5"}));
        const std::vector<std::string> road = {">-< SET 0 1",      "<-> SWITCH 0 4",  "<-> SWITCH 0 11",
                                               "<-> SWITCH 0 13", "<-> SWITCH 0 15", ">-< SET 0 20"};
        EXPECT_EQ(Road(first), road);
        float x = 0, y = 0, z = 0;
        ASSERT_GE(first.size(), 2u);
        ASSERT_EQ(std::sscanf(first[first.size() - 2].c_str(), "rest %f %f %f", &x, &y, &z), 3);
        EXPECT_GT(z, 40.0f);  // struck down the hole
    }
}

TEST_F(ShotPlayTool, AQuietRemoteRunsOutOfFramesAndBadArgumentsAreRefused) {
    const std::string script = Script("quiet.txt", "frame 10\nsample 0 acc=0,-1,0\n");
    std::vector<std::string> lines;
    EXPECT_EQ(Run("shot play --input '" + script + "' --frames 200", &lines), 1);
    EXPECT_FALSE(Has(lines, "turn-end"));
    EXPECT_TRUE(Has(lines, "rest "));
    EXPECT_EQ(Run("shot play --computer --club 26", &lines), 2);
    EXPECT_EQ(Run("shot play --computer --target 1", &lines), 2);
    EXPECT_EQ(Run("shot play", &lines), 2);
    EXPECT_EQ(Run("shot play --input '" + (dir_ / "missing.txt").string() + "'", &lines), 2);
}

}  // namespace
