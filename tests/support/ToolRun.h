// Runs the built korvo-tool with arguments (already quoted for the shell) and keeps its exit status,
// standard output and standard error (the latter for failure messages).
#pragma once

#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

struct ToolRun {
    int status = -1;
    std::string out;
    std::string err;
};

inline ToolRun RunTool(const std::string& args) {
    static int serial = 0;
    const std::string errFile = (std::filesystem::temp_directory_path() /
                                 ("korvo_tool_err_" + std::to_string(::getpid()) + "_" + std::to_string(++serial)))
                                    .string();
    std::string cmd = "'";
    cmd += KORVO_BINARY_DIR;
    cmd += "/korvo-tool' " + args + " 2>'" + errFile + "'";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ostringstream err;
    err << std::ifstream(errFile, std::ios::binary).rdbuf();
    r.err = err.str();
    std::error_code ec;
    std::filesystem::remove(errFile, ec);
    return r;
}
