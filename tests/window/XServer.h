// An X server for the window tests: the display already set, else an Xvfb of their own.
#pragma once

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace windowtest {

class XServer {
public:
    XServer() {
        if (const char* d = getenv("DISPLAY"); d && *d) {
            ok_ = true;
            return;
        }
        int fds[2];
        if (pipe(fds) != 0) return;
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", "1024x768x24", "-nolisten",
                   "tcp", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return;
        }
        // Xvfb writes its display number once it accepts clients.
        std::string number;
        char ch;
        while (read(fds[0], &ch, 1) == 1 && ch != '\n') number += ch;
        close(fds[0]);
        if (number.empty()) {
            Stop();
            return;
        }
        setenv("DISPLAY", (":" + number).c_str(), 1);
        ok_ = true;
    }
    ~XServer() { Stop(); }
    bool ok() const { return ok_; }

private:
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
            unsetenv("DISPLAY");
        }
        pid_ = -1;
    }
    pid_t pid_ = -1;
    bool ok_ = false;
};

}  // namespace windowtest
