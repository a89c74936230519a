// korvo-tool challenge grid: the cells of a compiled hexagonal board, and a board with a shared cell.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "tests/career/ChallengeBoard.h"
#include "tests/support/ScratchDir.h"
#include "tests/support/ToolRun.h"
#include "tools/writers/ZfxCompiler.h"

namespace fs = std::filesystem;

namespace {

// Runs the tool's "challenge grid" command on movies compiled on the spot and checks its printed
// lines and exit status. WriteBoard turns an array of clip positions into movie source, and
// WriteMovie compiles source into a scratch directory and returns the path that goes on the
// command line. One test uses generated boards, the other two movies from the source tree. The
// scratch directory is shared by all calls, so a reused name overwrites the earlier file.
std::string WriteMovie(const std::string& source, const std::string& name) {
    std::vector<uint8_t> bytes;
    std::string error;
    EXPECT_TRUE(zfxw::CompileMovie(source, name, bytes, error)) << error;
    static const ScratchDir scratch("korvo_challenge_", ScratchDir::Make::Nothing);
    const fs::path& d = scratch;
    fs::create_directories(d);
    const fs::path file = d / name;
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it.
    std::ofstream(file, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()),
                                                static_cast<std::streamsize>(bytes.size()));
    return file.string();
}

std::string WriteBoard(const std::string& name, const challenge_board::ClipPosition (&at)[kNumDimples]) {
    return WriteMovie(challenge_board::BoardSource(at).Movie(), name);
}

TEST(ChallengeTool, GridPrintsEveryEventsCellAndRefusesASharedCell) {
    challenge_board::ClipPosition at[kNumDimples];
    challenge_board::HexBoard(at);
    ToolRun r = RunTool("challenge grid '" + WriteBoard("hex.zfx", at) + "'");
    EXPECT_EQ(r.status, 0);
    for (const char* line : {"event 0 column 0 row 9\n", "event 10 column 1 row 7\n", "event 85 column 9 row 4\n"})
        EXPECT_NE(r.out.find(line), std::string::npos) << line << r.out;
    // The newline in front makes the count a whole line, so "186 placed" would not match.
    EXPECT_NE(r.out.find("\n86 placed\n"), std::string::npos) << r.out;

    // Events 59 and 60 now share a cell: the earlier one keeps it, the later one prints -1 -1, and
    // the count drops from 86 to 85.
    at[60] = at[59];
    r = RunTool("challenge grid '" + WriteBoard("shared.zfx", at) + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.out.find("event 59 column 6 row 4\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("event 60 column -1 row -1\n"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("\n85 placed\n"), std::string::npos) << r.out;

    // A missing argument gives status 2, while an unreadable file gives 1, the same as a shared
    // cell.
    EXPECT_EQ(RunTool("challenge grid").status, 2);
    EXPECT_EQ(RunTool("challenge grid /no/such/board.zfx").status, 1);
}

// The sample disc's board: its own movie, loaded by the front end's root as the board screen opens.
TEST(ChallengeTool, TheSampleBoardGivesEveryEventACell) {
    std::vector<std::string> files;
    for (const char* path : {"data/ui/fe_root.zfx", "data/movies/kcboard.zfx"}) {
        std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
        const std::string source((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string name = std::string(path).substr(std::string(path).rfind('/') + 1);
        files.push_back(WriteMovie(source, name));
    }
    ToolRun r = RunTool("challenge grid '" + files[0] + "' '" + files[1] + "'");
    EXPECT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("\n86 placed\n"), std::string::npos) << r.out;
}

}  // namespace
