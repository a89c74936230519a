// korvo-tool ai plan: one computer golfer's decision on hole 1 of the sample disc, the same for the same
// seed, and the exit status of a missing hole and of bad arguments.
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;
namespace {

// korvo-tool ai plan on hole 1 of the sample disc (the build's, or one made for these tests): the tee at (0, 5.5), the
// cup of flag position 0 at (3.1, 355).
class AiPlanTool : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        if (!fs::exists(Tool())) return;
        // The build's own sample disc when it made one, else one made here.
        const fs::path made = fs::path(KORVO_BINARY_DIR) / "disc";
        if (fs::exists(made / "data" / "StmFiles" / "LoadOnce.gcb")) {
            disc_ = made.string();
            built_ = true;
            return;
        }
        disc_ = (fs::temp_directory_path() / ("korvo-ai-disc-" + std::to_string(getpid()))).string();
        ownDisc_ = true;
        std::string cmd = "'";
        cmd += Tool() + "' disc build '" + std::string(KORVO_SOURCE_DIR) + "/data' '" + disc_ + "' >/dev/null 2>&1";
        built_ = std::system(cmd.c_str()) == 0;
    }
    static void TearDownTestSuite() {
        if (ownDisc_ && !disc_.empty()) fs::remove_all(disc_);
    }
    void SetUp() override {
        if (!fs::exists(Tool())) GTEST_SKIP() << "korvo-tool is not built";
        ASSERT_TRUE(built_) << "the sample disc could not be built";
        out_ = (fs::temp_directory_path() / ("korvo-ai-plan-" + std::to_string(getpid()) + ".txt")).string();
    }
    void TearDown() override { fs::remove(out_); }
    static std::string Tool() { return std::string(KORVO_BINARY_DIR) + "/korvo-tool"; }
    int Run(const std::string& args, std::vector<std::string>* lines) {
        std::string cmd = "'";
        cmd += Tool() + "' ai plan --disc '" + disc_ + "' " + args + " >'" + out_ + "' 2>/dev/null";
        const int status = std::system(cmd.c_str());
        std::ifstream in(out_);
        lines->clear();
        for (std::string l; std::getline(in, l);) lines->push_back(l);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The value after a word of the plan line.
    static float Field(const std::string& line, const std::string& word, int index = 0) {
        std::istringstream in(line);
        std::string w;
        while (in >> w)
            if (w == word) {
                float v = 0.0f;
                for (int i = 0; i <= index; ++i) in >> v;
                return v;
            }
        ADD_FAILURE() << word << " missing in " << line;
        return 0.0f;
    }
    static inline std::string disc_;
    static inline bool built_ = false;
    static inline bool ownDisc_ = false;
    std::string out_;
};

TEST_F(AiPlanTool, AShortPuttIsPlannedToTheCupTheSameWayForTheSameSeed) {
    std::vector<std::string> a, b;
    ASSERT_EQ(Run("--course ASHB --hole 1 --from-cup 5 --screw-it-up", &a), 0);
    ASSERT_EQ(a.size(), 2u);
    EXPECT_EQ(a[0].rfind("calls ", 0), 0u) << a[0];
    EXPECT_EQ(Field(a[0], "type"), 0.0f);
    EXPECT_EQ(Field(a[0], "club"), 25.0f);
    // The best attempt drops into the cup (lie 12).
    const float dx = Field(a[0], "final", 0) - 3.1f, dz = Field(a[0], "final", 2) - 355.0f;
    EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.5f) << a[0];
    EXPECT_EQ(Field(a[0], "lie"), 12.0f);
    EXPECT_EQ(a[1].rfind("spoiled yaw ", 0), 0u) << a[1];
    // The course as a row of the course table, the same seed: the same bytes.
    ASSERT_EQ(Run("--course 0 --hole 1 --from-cup 5 --screw-it-up --seed 1", &b), 0);
    EXPECT_EQ(a, b);
}

TEST_F(AiPlanTool, AFairwayShotGoesDownTheHoleAndAForcedDecisionEndsAtOnce) {
    std::vector<std::string> lines;
    ASSERT_EQ(Run("--course ASHB --hole 1 --from-cup 150", &lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(Field(lines[0], "type"), 0.0f);
    EXPECT_NE(Field(lines[0], "club"), 0.0f);  // no driver off the tee
    EXPECT_GT(Field(lines[0], "final", 2), 205.0f + 50.0f) << lines[0];
    ASSERT_EQ(Run("--course ASHB --hole 1 --from-cup 150 --decide-after 0", &lines), 0);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(Field(lines[0], "calls"), 1.0f);
}

// Hole 13's flag positions 0 and 1 have their cups about five yards apart: the putt goes to the one asked for.
TEST_F(AiPlanTool, APuttIsPlannedToTheCupOfTheFlagPositionAsked) {
    struct Case {
        const char* pin;
        float x, z;
    } cases[] = {{"", -3.06f, 475.03f}, {" --pin 1", -7.06f, 478.03f}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.pin);
        std::vector<std::string> lines;
        ASSERT_EQ(Run(std::string("--course ASHB --hole 13 --from-cup 3") + c.pin, &lines), 0);
        ASSERT_EQ(lines.size(), 1u);
        const float dx = Field(lines[0], "final", 0) - c.x, dz = Field(lines[0], "final", 2) - c.z;
        EXPECT_LT(std::sqrt(dx * dx + dz * dz), 0.5f) << lines[0];
        EXPECT_EQ(Field(lines[0], "lie"), 12.0f);
    }
}

TEST_F(AiPlanTool, AMissingHoleIsOneAndBadArgumentsAreTwo) {
    std::vector<std::string> lines;
    EXPECT_EQ(Run("--course ZZZZ --hole 1 --ball 0,0", &lines), 1);
    EXPECT_EQ(Run("--course 99 --hole 1 --ball 0,0", &lines), 1);
    for (const char* bad : {"--course ASHB --hole 1", "--course ASHB --hole 1 --ball 0,0 --from-cup 5",
                            "--course ASHB --hole 19 --ball 0,0", "--course ASHB --hole 1 --ball 0",
                            "--course ASHB --hole 1 --ball 0,0 --power 128", "--hole 1 --ball 0,0",
                            "--course ASHB --hole 1 --ball 0,0 --pin 4"}) {
        EXPECT_EQ(Run(bad, &lines), 2) << bad;
        EXPECT_TRUE(lines.empty()) << bad;
    }
}

}  // namespace
