// korvo-tool gcb list and extract, run as a program over writer-made files.
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/base/FourCC.h"
#include "tools/writers/GcbWriter.h"
#include "tests/support/ToolRun.h"

namespace fs = std::filesystem;

namespace {

std::string Crc(const std::vector<uint8_t>& d) {
    char s[16];
    snprintf(s, sizeof s, "%08lx", crc32(0L, d.data(), static_cast<uInt>(d.size())));
    return s;
}

std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((i * 7 + seed) ^ (i >> 5));
    return v;
}

class GcbTool : public ::testing::Test {
protected:
    void SetUp() override {
        if (!fs::exists(std::string(KORVO_BINARY_DIR) + "/korvo-tool")) GTEST_SKIP() << "korvo-tool is not built";
        dir_ = fs::temp_directory_path() / ("korvo-gcbtool-" + std::to_string(getpid()));
        fs::remove_all(dir_);
        fs::create_directories(dir_);
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string Write(const std::string& name, const gcb::GcbWriter& w) {
        std::vector<uint8_t> bytes;
        std::string error;
        EXPECT_TRUE(w.Write(&bytes, &error)) << error;
        std::string path = (dir_ / name).string();
        std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(bytes.data()), bytes.size());
        return path;
    }
    fs::path dir_;
};

TEST_F(GcbTool, ListsChunksInCompletionOrderWithNames) {
    gcb::GcbWriter w;
    gcb::ClientChunk a;
    a.id = FourCC("Cnet");
    a.subId = 7;
    a.memoryClass = 1;
    a.data = Pattern(40000, 1);
    a.encoding = gcb::Encoding::Rdat;
    a.names[0] = "Out\"Of\\Bounds";
    gcb::ClientChunk b;
    b.id = FourCC('t', 'x', 0x01, 'h');
    b.subId = 0xFFFFFFFFu;
    b.memoryClass = 0;
    b.data = Pattern(300, 2);
    b.encoding = gcb::Encoding::Zdat;
    b.names[1] = "tab\there";
    w.AddChunk(a);
    w.AddChunk(b);
    const std::string file = Write("one.gcb", w);

    ToolRun r = RunTool("gcb list --names " + file);
    EXPECT_EQ(r.status, 0);
    const std::string want = "'Cnet' 7 1 40000 " + Crc(a.data) + " \"Out\\\"Of\\\\Bounds\" \"\" \"\"\n" +
                             "'tx\\x01h' 4294967295 0 300 " + Crc(b.data) + " \"\" \"tab\\x09here\" \"\"\n" +
                             "2 chunks\n";
    EXPECT_EQ(r.out, want);

    ToolRun plain = RunTool("gcb list " + file);
    EXPECT_EQ(plain.out, "'Cnet' 7 1 40000 " + Crc(a.data) + "\n'tx\\x01h' 4294967295 0 300 " + Crc(b.data) +
                             "\n2 chunks\n");

    // Extract writes the delivered bytes of each listed chunk.
    const fs::path out = dir_ / "out";
    fs::create_directories(out);
    EXPECT_EQ(RunTool("gcb extract " + file + " " + out.string()).status, 0);
    for (const auto& [name, data] : {std::pair{std::string("0000_Cnet_7.bin"), a.data},
                                     std::pair{std::string("0001_tx_h_4294967295.bin"), b.data}}) {
        std::ifstream in(out / name, std::ios::binary);
        ASSERT_TRUE(in.good()) << name;
        std::vector<uint8_t> got((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(got, data) << name;
    }
}

TEST_F(GcbTool, UnfinishedChunksAndMissingFilesFail) {
    gcb::GcbWriter w;
    gcb::ClientChunk a;
    a.id = FourCC("Cnet");
    a.data = Pattern(60000, 3);
    w.AddChunk(a);
    const std::string file = Write("cut.gcb", w);
    // Cut the file after its first block: the chunk stays unfinished.
    fs::resize_file(file, 24576);
    ToolRun r = RunTool("gcb list " + file);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "0 chunks\n");
    EXPECT_EQ(RunTool("gcb list " + (dir_ / "missing.gcb").string()).status, 1);
}

}  // namespace
