// korvo-tool zfx value, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/writers/ZfxWriter.h"

namespace {

// Runs the value, list, run, build, pack and toc commands of korvo-tool zfx as a separate program
// and compares their printed text and exit status exactly. Inputs come from the movie writers or
// from source text, go through WriteTemp or WriteText into the build directory, and often pass
// from one command to the next: build makes the file that run plays, pack makes the stream that
// toc and run read. RunTool appends to its string and drops stderr, so the string is cleared
// between outputs that are compared, and the test of error messages opens its own pipe.
int RunTool(const std::string& args, std::string* out) {
    const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo-tool " + args + " 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return -1;
    char buf[512];
    while (size_t n = fread(buf, 1, sizeof buf, p)) out->append(buf, n);
    const int st = pclose(p);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

TEST(ZfxTool, ValuePrintsTextNumberIntegerAndHashPerText) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    std::string out;
    ASSERT_EQ(RunTool("zfx value -- 3.9 ' -1.5e2' abc '' 12345.678 'a\"b\\' 1e99", &out), 0);
    // The integer is read from the text by itself, not taken from the number: " -1.5e2" is -150
    // but gives -1, because reading stops at the point, and "1e99" overflows to Infinity but gives
    // 1. The number has single precision, which is why 12345.678 prints as 12345.677734.
    EXPECT_EQ(out,
              "\"3.9\" 3.9 3 1884762\n"
              "\" -1.5e2\" -150 -1 2246261816\n"
              "\"abc\" 0 0 3595878\n"
              "\"\" 0 0 0\n"
              "\"12345.678\" 12345.677734 12345 3108370354\n"
              "\"a\\\"b\\\\\" 0 0 116365953\n"
              "\"1e99\" Infinity 1 61803720\n");
    out.clear();
    EXPECT_EQ(RunTool("zfx", &out), 2);
}

}  // namespace

namespace {

// The prefix keeps these files apart from those of other tests in the same build directory. A name
// used again is overwritten.
std::string WriteTemp(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = std::string(KORVO_BINARY_DIR) + "/zfxtool_" + name;
    FILE* f = std::fopen(path.c_str(), "wb");
    std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    return path;
}

// A movie with a shape, a sprite of three frames, a text field, an export and an import. The tests
// that play it clear the imports first; only the list test keeps them.
zfxw::Movie ToolMovie() {
    using namespace zfxw;
    Movie m;
    m.characters.resize(4);
    m.characters[1] = Shape();
    m.characters[2] = Sprite({{PlaceAt(1, 1)}, {}, {}});
    m.characters[3] = TextField(std::string("t"), std::nullopt);
    // The quote inside the name makes the printed tree show its escaping.
    FrameItem stop = PlaceAt(2, 2, std::string("spin\"ner"));
    m.root = {{stop, PlaceAt(3, 3)}, {}};
    m.exports.push_back({"Spinner", 2});
    m.imports.push_back({"other", "thing", 0});
    // The import needs a character number of its own: slot 4 is added and left empty, so the list
    // shows "import 4" and no "character 4".
    m.characters.resize(5);
    m.imports[0].character = 4;
    return m;
}

TEST(ZfxTool, ListShowsTitleChunksCharactersImportsAndExports) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    const std::string path = WriteTemp("list.zfx", zfxw::WriteMovieContainer("Tool", ToolMovie()));
    std::string out;
    ASSERT_EQ(RunTool("zfx list " + path, &out), 0);
    // The chunk lines give offset and size, and the chunks follow each other: 24 + 516 = 540,
    // where cons begins.
    EXPECT_EQ(out,
              "title \"Tool\"\n"
              "chunk zifi 24 516\n"
              "chunk cons 540 40\n"
              "character 0 movie\n"
              "character 1 shape\n"
              "character 2 sprite\n"
              "character 3 text\n"
              "import 4 \"other\" \"thing\"\n"
              "export \"Spinner\" 2\n");
}

TEST(ZfxTool, RunPrintsTheDisplayTree) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    zfxw::Movie m = ToolMovie();
    m.imports.clear();
    const std::string path = WriteTemp("run.zfx", zfxw::WriteMovieContainer("Tool", m));
    std::string out;
    // Update 1 links the movie and runs its frame 0; 2 leaves 40 ms; 3 runs frame 1 (period 33 ms).
    ASSERT_EQ(RunTool("zfx run --frames 3 --tree " + path, &out), 0);
    // Each line gives depth, kind, name ("-" for none) and character number, then current frame,
    // frame count and state for clips; children are indented under their parent. The title "Tool"
    // comes back in lower case.
    EXPECT_EQ(out,
              "0 movie - 0 1/2 playing \"tool\"\n"
              "  2 sprite \"spin\\\"ner\" 2 1/3 playing\n"
              "    1 shape - 1\n"
              "  3 text - 3\n");
    out.clear();
    // A constant file whose strings follow its item table is loaded and its actions run.
    zfxw::Movie late = ToolMovie();
    late.imports.clear();
    late.stringsAfterItems = true;
    // The pushed text is what the action 0x26 prints as the trace line below.
    late.root[0].push_back(zfxw::Action({zfxw::Push({zfxw::Str("after the table")}), zfxw::Op(0x26)}));
    ASSERT_EQ(RunTool("zfx run " + WriteTemp("late.zfx", zfxw::WriteMovieContainer("Late", late)), &out), 0);
    EXPECT_EQ(out, "1 trace \"after the table\"\n");
    out.clear();
    EXPECT_EQ(RunTool("zfx run /nonexistent.zfx", &out), 1);
    // Eight bytes are all this file has; it must be refused with status 1 just like the path that
    // does not exist.
    const std::string bad = WriteTemp("bad.zfx", {'z', 'f', 'x', 'f', 0, 0, 0, 8});
    EXPECT_EQ(RunTool("zfx run " + bad, &out), 1);
}

}  // namespace

namespace {

std::string WriteText(const std::string& name, const std::string& text) {
    return WriteTemp(name, std::vector<uint8_t>(text.begin(), text.end()));
}

TEST(ZfxTool, BuildCompilesAndRunPrintsTracesCommandsAndVariables) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    // For setvariable the name is pushed first and the value second, so the value is on top of the
    // stack.
    const std::string source = WriteText("build.zfx", R"(
movie "t"
root
  frame
    actions
      push "n" 3
      setvariable
      push "a\"b"
      trace
      geturl "FSCommand:game_go" "x"
    end
  frame
    actions
      push "f" 1.5
      setvariable
    end
end
)");
    const std::string out = std::string(KORVO_BINARY_DIR) + "/zfxtool_build.bin";
    // With an old result gone, the file found after the build must come from this run.
    std::filesystem::remove(out);
    std::string text;
    ASSERT_EQ(RunTool("zfx build " + source + " " + out, &text), 0);
    ASSERT_TRUE(std::filesystem::exists(out));
    text.clear();
    ASSERT_EQ(RunTool("zfx run --frames 3 --var n --var f --var nothing --var _level0 " + out, &text), 0);
    // The leading number is the update. Three updates are needed because frame 1, which sets f,
    // only runs in the third; n was set in the first and is still there. The command is printed
    // without its "FSCommand:" prefix, and a name that was never set prints as undefined.
    EXPECT_EQ(text,
              "1 trace \"a\\\"b\"\n"
              "1 command \"game_go\" \"x\"\n"
              "3 var n integer \"3\"\n"
              "3 var f float \"1.5\"\n"
              "3 var nothing undefined \"\"\n"
              "3 var _level0 clip \"\"\n");
}

TEST(ZfxTool, BuildReportsTheLineOfAnErrorAndWritesNothing) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    // Expected texts that start with ":5:" or the like match the part right after the file name.
    // Lines count from 1: in the first source root is 1, frame 2, actions 3, push 4 and frobnicate
    // 5.
    const struct {
        const char* source;
        const char* error;
    } cases[] = {
        {"root\n frame\n  actions\n   push 1\n   frobnicate\n  end\nend\n", ":5: unknown action \"frobnicate\""},
        {"root\n frame\n  actions\n   jump nowhere\n  end\nend\n", ":4: unknown label \"nowhere\""},
        {"shape 1 rect 0 0 1\n", ":1: rect takes four numbers"},
        {"root\n frame\n  place 1 7\nend\n", "uses character 7, which is not defined"},
        {"movie \"unterminated\n", ":1: unterminated string"},
        {"root\n frame\n  actions\n   push 1\n", "missing \"end\""},
    };
    const std::string out = std::string(KORVO_BINARY_DIR) + "/zfxtool_bad.bin";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.source);
        // The same output name serves all cases, so it is removed each time; otherwise the last
        // check could see a file from before.
        std::filesystem::remove(out);
        const std::string source = WriteText("bad.zfx", c.source);
        // RunTool throws stderr away, but here the messages are the result, so both streams go
        // into the pipe.
        const std::string cmd = std::string(KORVO_BINARY_DIR) + "/korvo-tool zfx build " + source + " " + out + " 2>&1";
        std::string text;
        FILE* p = popen(cmd.c_str(), "r");
        ASSERT_NE(p, nullptr);
        char buf[512];
        while (size_t n = fread(buf, 1, sizeof buf, p)) text.append(buf, n);
        const int st = pclose(p);
        EXPECT_EQ(WIFEXITED(st) ? WEXITSTATUS(st) : -1, 1);
        EXPECT_NE(text.find(c.error), std::string::npos) << text;
        EXPECT_EQ(text.rfind(source, 0), 0u) << "FILE:LINE: first";
        EXPECT_FALSE(std::filesystem::exists(out));
    }
}

TEST(ZfxTool, PackWritesTheStreamAndTocWalksItsTable) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    zfxw::Movie m;
    m.root.resize(1);
    m.characters.resize(1);
    const std::string a = WriteTemp("a.zfx", zfxw::WriteMovieContainer("Alpha", m));
    const std::string b = WriteTemp("b.zfx", zfxw::WriteMovieContainer("beta", m));
    const std::string c = WriteTemp("c.zfx", zfxw::WriteMovieContainer("gam\"ma", m));
    const std::string dir = std::string(KORVO_BINARY_DIR) + "/zfxtool_pack";
    std::filesystem::remove_all(dir);
    std::string out;
    // Two movies go into a group: Alpha and beta share the first, the third movie opens the
    // second. The table below shows this in its second column.
    ASSERT_EQ(RunTool("zfx pack " + dir + " --group 2 " + a + " " + b + " " + c, &out), 0);
    EXPECT_TRUE(std::filesystem::exists(dir + "/Data/StmFiles/FEStrm.gcb"));
    ASSERT_EQ(RunTool("zfx toc " + dir + "/fetoc.zfx --offset BETA --offset delta", &out), 0);
    // The lookup ignores case, since "BETA" finds "beta" and answers its group 1; a name not in
    // the table answers -1.
    EXPECT_EQ(out,
              "1 1 2 \"Alpha\"\n"
              "2 1 2 \"beta\"\n"
              "3 2 2 \"gam\\\"ma\"\n"
              "3 movies\n"
              "offset \"BETA\" 1\n"
              "offset \"delta\" -1\n");
    out.clear();
    // A movie container is a readable file but holds no table, and gives the same status 1 as the
    // missing file after it.
    EXPECT_EQ(RunTool("zfx toc " + a, &out), 1) << "no table of contents";
    EXPECT_EQ(RunTool("zfx toc " + dir + "/missing.zfx", &out), 1);
    // The stream file through the game's loader: both movies register, the first plays.
    out.clear();
    ASSERT_EQ(RunTool("zfx run --tree " + dir + "/Data/StmFiles/FEStrm.gcb", &out), 0);
    EXPECT_NE(out.find("movie - 0 0/1 playing \"alpha\""), std::string::npos) << out;
}

}  // namespace

namespace {

TEST(ZfxTool, RunWithAnInputScriptPlacesTheOwnersCursor) {
    if (!std::filesystem::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "not built";
    // Both cursors are placed at 0 0, so another _x read later can only come from the input
    // script. The instance names form the path that --var reads, icurs.cursor0.
    const std::string source = WriteText("cursor.zfx", R"(
movie "c"
shape 1 rect 0 0 4 4
sprite 2
  frame
    place 1 1
    actions
      stop
    end
end
sprite 3
  frame
    place 1 2 name "cursor0" at 0 0
    place 2 2 name "cursor1" at 0 0
    actions
      stop
    end
end
root
  frame
    place 1 3 name "icurs" at 0 0
    actions
      stop
    end
end
)");
    const std::string movie = std::string(KORVO_BINARY_DIR) + "/zfxtool_cursor.bin";
    std::string text;
    ASSERT_EQ(RunTool("zfx build " + source + " " + movie, &text), 0);
    // The remote points at the centre, then at the right half: x = 306 + X * 306 - 50.
    const std::string script = WriteText("cursor.input", "frame 1\nsample 0 pointer=0,0\nframe 4\nsample 0 pointer=0.5,0\n");
    text.clear();
    // Two updates end before the script's frame 4, so only the centre counts: 306 + 0 * 306 - 50 =
    // 256.
    ASSERT_EQ(RunTool("zfx run --frames 2 --input " + script + " --listeners --var icurs.cursor0._x " + movie, &text), 0);
    EXPECT_EQ(text, "2 var icurs.cursor0._x float \"256\"\n");
    text.clear();
    ASSERT_EQ(RunTool("zfx run --frames 6 --input " + script + " --var icurs.cursor0._x " + movie, &text), 0);
    // By the sixth update the sample of frame 4 has taken effect: 306 + 0.5 * 306 - 50 = 409.
    EXPECT_EQ(text, "6 var icurs.cursor0._x float \"409\"\n");
    // The sample number 9 is out of range, and the run ends with status 1.
    const std::string bad = WriteText("bad.input", "frame 1\nsample 9 pointer=0,0\n");
    EXPECT_EQ(RunTool("zfx run --input " + bad + " " + movie, &text), 1);
}

}  // namespace
