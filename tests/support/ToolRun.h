// Runs the built korvo-tool with arguments (already quoted for the shell) and keeps its exit status and
// standard output; standard error is dropped.
#pragma once

#include <sys/wait.h>

#include <cstdio>
#include <string>

struct ToolRun {
    int status = -1;
    std::string out;
};

inline ToolRun RunTool(const std::string& args) {
    const std::string cmd = "'" + std::string(KORVO_BINARY_DIR) + "/korvo-tool' " + args + " 2>/dev/null";
    ToolRun r;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p) return r;
    char buf[4096];
    while (size_t n = fread(buf, 1, sizeof buf, p)) r.out.append(buf, n);
    const int status = pclose(p);
    r.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}
