// korvo-tool zfx value, run as a program.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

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
