// korvo-tool as a user meets it: every subcommand's usage, and the font command's text conversion.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct ToolRun {
    int status = -1;
    std::string out;  // standard output
    std::string err;  // standard error
};

std::string Slurp(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

class Tool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(tool_)) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-cli-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_ / "work");
    }
    void TearDown() override { fs::remove_all(dir_); }

    // Runs the tool with `args` (already quoted for the shell) in the empty folder work/.
    ToolRun Run(const std::string& args) {
        const std::string cmd = "cd '" + (dir_ / "work").string() + "' && '" + tool_ + "' " + args + " >'" +
                                (dir_ / "out.txt").string() + "' 2>'" + (dir_ / "err.txt").string() + "'";
        const int status = std::system(cmd.c_str());
        ToolRun r;
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        r.out = Slurp(dir_ / "out.txt");
        r.err = Slurp(dir_ / "err.txt");
        return r;
    }
    bool WorkIsEmpty() const { return fs::is_empty(dir_ / "work"); }

    const std::string tool_ = std::string(KORVO_BINARY_DIR) + "/korvo-tool";
    fs::path dir_;
};

// The subcommand names, from the tool's own list.
std::vector<std::string> SubcommandNames(const std::string& usage) {
    std::vector<std::string> names;
    std::istringstream in(usage);
    bool inList = false;
    for (std::string line; std::getline(in, line);) {
        if (line == "Subcommands:") {
            inList = true;
        } else if (inList && line.size() > 2 && line[0] == ' ') {
            std::istringstream words(line);
            std::string name;
            words >> name;
            names.push_back(name);
        }
    }
    return names;
}

TEST_F(Tool, EverySubcommandAnswersHelpAndBadArgumentsWithItsUsageAndWritesNothing) {
    const ToolRun list = Run("--help");
    ASSERT_EQ(list.status, 0);
    const std::vector<std::string> names = SubcommandNames(list.out);
    ASSERT_GE(names.size(), 8u) << list.out;
    for (const std::string& name : names) {
        SCOPED_TRACE(name);
        const ToolRun help = Run(name + " --help");
        EXPECT_EQ(help.status, 0);
        EXPECT_NE(help.out.find("Usage: korvo-tool " + name), std::string::npos) << help.out;
        EXPECT_TRUE(WorkIsEmpty()) << "--help wrote files";

        for (const std::string& bad : {std::string(), std::string("--no-such-option")}) {
            SCOPED_TRACE(bad);
            const ToolRun r = Run(name + " " + bad);
            EXPECT_NE(r.status, 0);
            EXPECT_NE(r.err.find("ERROR"), std::string::npos) << r.err;
            EXPECT_NE(r.err.find("Usage: korvo-tool " + name), std::string::npos) << r.err;
            EXPECT_TRUE(WorkIsEmpty()) << "a refused command line wrote files";
        }
    }
}

// The reference page (docs/korvo-tool.md, one "### COMMAND" heading per command) and the program agree:
// every command it names answers --help with its own usage, and every command the program lists is named.
TEST_F(Tool, TheReferencePageAndTheProgramNameTheSameCommands) {
    std::vector<std::string> documented;
    {
        std::istringstream page(Slurp(fs::path(KORVO_SOURCE_DIR) / "docs" / "korvo-tool.md"));
        for (std::string line; std::getline(page, line);)
            if (line.rfind("### ", 0) == 0) documented.push_back(line.substr(4));
    }
    ASSERT_GE(documented.size(), 40u);
    for (const std::string& command : documented) {
        SCOPED_TRACE(command);
        const ToolRun help = Run(command + " --help");
        EXPECT_EQ(help.status, 0) << help.err;
        EXPECT_NE(help.out.find("korvo-tool " + command), std::string::npos) << help.out;
        EXPECT_TRUE(WorkIsEmpty()) << "--help wrote files";
    }

    // The commands the program lists: the subcommands, and the words after each one's name in its own
    // usage ("korvo-tool gcb build", a "Subcommands:" list, or "  crap dress" lines).
    const auto isDocumented = [&](const std::string& command) {
        for (const std::string& d : documented)
            if (d == command || d.rfind(command + " ", 0) == 0) return true;
        return false;
    };
    const auto isWord = [](const std::string& w) {
        return !w.empty() && w.find_first_not_of("abcdefghijklmnopqrstuvwxyz") == std::string::npos;
    };
    for (const std::string& name : SubcommandNames(Run("--help").out)) {
        SCOPED_TRACE(name);
        EXPECT_TRUE(isDocumented(name)) << "korvo-tool " << name << " has no section";
        std::istringstream usage(Run(name + " --help").out);
        bool list = false;
        for (std::string line; std::getline(usage, line);) {
            std::string word;
            if (line == "Subcommands:") {
                list = true;
                continue;
            }
            if (list && line.size() > 2 && line[0] == ' ') {
                std::istringstream(line) >> word;
            } else {
                list = list && !line.empty();
                for (const std::string& lead : {"korvo-tool " + name + " ", "  " + name + " "}) {
                    const size_t at = line.find(lead);
                    if (at != std::string::npos && (lead[0] == 'k' || at == 0))
                        std::istringstream(line.substr(at + lead.size())) >> word;
                }
            }
            if (isWord(word)) {
                EXPECT_TRUE(isDocumented(name + " " + word)) << "korvo-tool " << name << " " << word;
            }
        }
    }
}

TEST_F(Tool, FontShowTakesTheTextAsUtf8AndNamesWhatTheFontLacks) {
    // One character each: the Latin-1 mark the fonts draw for a missing glyph, and a character beyond
    // Latin-1, which must come out as that same mark, not as the three glyphs of its UTF-8 bytes.
    const ToolRun mark = Run("font show builtin '\xC2\xAC' mark.png");
    ASSERT_EQ(mark.status, 0) << mark.err;
    const ToolRun euro = Run("font show builtin '\xE2\x82\xAC' euro.png");
    ASSERT_EQ(euro.status, 0) << euro.err;
    EXPECT_NE(euro.err.find("U+20AC"), std::string::npos) << euro.err;
    EXPECT_EQ(Slurp(dir_ / "work" / "euro.png"), Slurp(dir_ / "work" / "mark.png"));

    // A Latin-1 letter is one code: named once when the font lacks it, never as two bytes.
    const ToolRun cedilla = Run("font show builtin '\xC3\x87\xC3\x87' cedilla.png");
    EXPECT_EQ(cedilla.status, 0) << cedilla.err;
    EXPECT_EQ(cedilla.err.find("U+00C3"), std::string::npos) << cedilla.err;
    EXPECT_EQ(cedilla.err.find("U+0087"), std::string::npos) << cedilla.err;

    // Bytes that are not UTF-8 are refused.
    struct Bad {
        const char* text;
        const char* why;
    } bad[] = {{"'\xC7'", "a lone Latin-1 byte"}, {"'\xC0\x80'", "an overlong form"}, {"'\xE2\x82'", "a cut sequence"}};
    for (const Bad& b : bad) {
        const ToolRun r = Run(std::string("font show builtin ") + b.text + " bad.png");
        EXPECT_NE(r.status, 0) << b.why;
        EXPECT_NE(r.err.find("not UTF-8"), std::string::npos) << b.why << ": " << r.err;
        EXPECT_FALSE(fs::exists(dir_ / "work" / "bad.png")) << b.why;
    }
}

}  // namespace

#include "tools/writers/SoundStreamWriter.h"

namespace {

TEST_F(Tool, SoundStreamPlaysAStreamFileIntoAWavAndCountsItsFrames) {
    std::vector<int16_t> tone(6400);
    for (size_t i = 0; i < tone.size(); ++i) tone[i] = static_cast<int16_t>((i % 64) * 200 - 6400);
    SoundStreamHeader h;
    const std::vector<uint8_t> file = SoundStreamWrite(h, {tone, tone}, 1600);
    std::ofstream(dir_ / "music.ast", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), static_cast<std::streamsize>(file.size()));
    const ToolRun r = Run("sound stream ../music.ast out.wav --volume 100");
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("frames 6400"), std::string::npos) << r.out;
    EXPECT_GT(fs::file_size(dir_ / "work" / "out.wav"), 44u + 4u * 6400u);

    // A file of chunks with no sound header plays nothing.
    std::vector<uint8_t> junk = SoundStreamChunk("ABCD", std::vector<uint8_t>(40, 1));
    const std::vector<uint8_t> end = SoundStreamEndChunk();
    junk.insert(junk.end(), end.begin(), end.end());
    std::ofstream(dir_ / "junk.ast", std::ios::binary)
        .write(reinterpret_cast<const char*>(junk.data()), static_cast<std::streamsize>(junk.size()));
    EXPECT_EQ(Run("sound stream ../junk.ast out2.wav").status, 1);
    EXPECT_EQ(Run("sound stream ../missing.ast out3.wav").status, 1);
    EXPECT_EQ(Run("sound stream ../music.ast out4.wav --time 3").status, 2);
}

}  // namespace
