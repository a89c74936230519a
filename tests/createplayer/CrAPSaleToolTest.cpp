// korvo-tool crap sale: a writer-made catalogue file, the sale of each gender and kind for a date.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include "tests/support/ToolRun.h"
#include "tools/writers/CrAPVitalsWriter.h"
#include "tools/writers/CrAPWriter.h"
#include "tools/writers/GcbWriter.h"

namespace {

// Runs the command-line sale on a real file and checks the text it prints. CatalogueFile() parses
// four caps from source text, builds and packs them into a file in a folder named after the
// process, and returns its path. The test runs the tool on that path, reads the seed line and then
// one row per gender and kind, tries two bad command lines and finally deletes the folder.
std::string CatalogueFile() {
    crapw::Source source;
    std::string error;
    // The order of the lines sets the entry numbers the test looks for: 0 cap, 1 visor, 2 free
    // cap, 3 locked cap.
    EXPECT_TRUE(crapw::ParseSource("item \"Cap\" cat=0 sub=\"Caps\" slot=0 level=1 lock=4:0 gender=2\n"
                                   "item \"Visor\" cat=0 sub=\"Caps\" slot=0 level=2 lock=4:0\n"
                                   "item \"Free cap\" cat=0 sub=\"Caps\" slot=0 level=0 lock=4:0\n"
                                   "item \"Locked cap\" cat=0 sub=\"Caps\" slot=0 level=1 lock=12:0\n",
                                   &source, &error))
        << error;
    gcb::GcbWriter w;
    for (gcb::ClientChunk& c : crapw::StreamChunks(crapw::Build(source, 0))) w.AddChunk(std::move(c));
    std::vector<uint8_t> bytes;
    EXPECT_TRUE(w.Write(&bytes, &error)) << error;
    // A folder of its own: the tool mounts the file's folder as its disc and reads the whole tree.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("korvo_crap_sale_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "sale.gcb").string();
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before the tool opens it.
    std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

TEST(CrAPSaleTool, PrintsEachGenderAndKindsSaleForTheDate) {
    const std::string file = CatalogueFile();
    const ToolRun r = RunTool("crap sale '" + file + "' --date 2026-12-15");
    EXPECT_EQ(r.status, 0) << r.err;
    std::istringstream lines(r.out);
    std::string line;
    std::getline(lines, line);
    // 2026 + 12 * 10000 + 15 * 1000000, the same seed the game code makes for this date.
    EXPECT_EQ(line, "seed 15122026");
    int rows = 0;
    while (std::getline(lines, line)) {
        ++rows;
        EXPECT_EQ(line.rfind("gender ", 0), 0u) << line;
        // Headwear for gender 0 offers the cap and the visor; gender 1 only the cap (for both).
        if (line.find("kind -2 cat 0") != std::string::npos) {
            // Only the cap is marked for both genders, so the visor's "=1" must appear in gender
            // 0's row and be absent from gender 1's.
            const bool male = line.rfind("gender 0", 0) == 0;
            EXPECT_NE(line.find("=0"), std::string::npos) << line;
            EXPECT_EQ(line.find("=1") != std::string::npos, male) << line;
            EXPECT_EQ(line.find("=2"), std::string::npos) << "a free item is never on sale: " << line;
            EXPECT_EQ(line.find("=3"), std::string::npos) << "a locked item is never on sale: " << line;
        }
    }
    // Two genders times three kinds, so a kind with no items in this catalogue still prints its
    // row.
    EXPECT_EQ(rows, 6);
    // An impossible month and a missing date both end with status 2, so neither falls back to some
    // default day.
    EXPECT_EQ(RunTool("crap sale '" + file + "' --date 2026-13-01").status, 2);
    EXPECT_EQ(RunTool("crap sale '" + file + "'").status, 2);
    std::filesystem::remove_all(std::filesystem::path(file).parent_path());
}

}  // namespace
