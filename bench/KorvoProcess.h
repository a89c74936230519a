// korvo run by a benchmark as its own process: its diagnostic lines read as they come, its processor time
// while it runs and at its end. KORVO_BENCH_BINARY=PATH runs that korvo instead of this build's.
#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

// korvo as a child process whose diagnostic lines the benchmark reads as they come.
class Korvo {
public:
    ~Korvo() { Finish(true); }

    // Starts korvo with ARGS and the environment's ENV added; false when it cannot start.
    bool Start(const std::vector<std::string>& args, const std::vector<std::pair<std::string, std::string>>& env) {
        int fds[2];
        if (pipe(fds) != 0) return false;
        // KORVO_BENCH_BINARY runs another build's korvo on this build's disc (two builds compared in turns).
        const char* other = std::getenv("KORVO_BENCH_BINARY");
        std::vector<std::string> argv = {other && *other ? std::string(other)
                                                         : std::string(KORVO_BINARY_DIR) + "/korvo"};
        argv.insert(argv.end(), args.begin(), args.end());
        pid_ = fork();
        if (pid_ == 0) {
            close(fds[0]);
            dup2(fds[1], STDERR_FILENO);
            close(fds[1]);
            const int null = open("/dev/null", O_WRONLY);
            if (null >= 0) dup2(null, STDOUT_FILENO);
            for (const auto& [name, value] : env) setenv(name.c_str(), value.c_str(), 1);
            std::vector<char*> p;
            for (std::string& a : argv) p.push_back(a.data());
            p.push_back(nullptr);
            execv(p[0], p.data());
            _exit(127);
        }
        close(fds[1]);
        if (pid_ < 0) {
            close(fds[0]);
            return false;
        }
        log_ = fdopen(fds[0], "r");
        return log_ != nullptr;
    }

    // The next diagnostic line without its end; false once the program has closed its output.
    bool Line(std::string* line) {
        line->clear();
        if (log_ == nullptr) return false;
        for (int c; (c = std::fgetc(log_)) != EOF;) {
            if (c == '\n') return true;
            line->push_back(char(c));
        }
        return !line->empty();
    }

    // The processor time (user and system, every thread) the running program has used so far.
    double CpuSeconds() const {
        std::ifstream in("/proc/" + std::to_string(pid_) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const size_t end = stat.rfind(')');
        if (end == std::string::npos) return -1.0;
        // After the name: state, then fields 4 to 13, then utime and stime (fields 14 and 15) in ticks.
        char state;
        unsigned long skip, utime, stime;
        if (std::sscanf(stat.c_str() + end + 1, " %c %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu %lu", &state, &skip,
                        &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &skip, &utime, &stime) != 13)
            return -1.0;
        return double(utime + stime) / double(sysconf(_SC_CLK_TCK));
    }

    // Waits for the program (killed first when KILL) and answers its whole processor time; *EXITED tells
    // whether it ended by itself with status 0.
    double Finish(bool kill, bool* exited = nullptr) {
        if (log_ != nullptr) {
            if (kill && pid_ > 0) ::kill(pid_, SIGKILL);
            std::fclose(log_);
            log_ = nullptr;
        }
        if (pid_ <= 0) return -1.0;
        int status = 0;
        rusage use{};
        if (wait4(pid_, &status, 0, &use) != pid_) use = {};
        pid_ = -1;
        if (exited) *exited = WIFEXITED(status) && WEXITSTATUS(status) == 0;
        return double(use.ru_utime.tv_sec + use.ru_stime.tv_sec) + 1e-6 * double(use.ru_utime.tv_usec + use.ru_stime.tv_usec);
    }

private:
    pid_t pid_ = -1;
    FILE* log_ = nullptr;
};
