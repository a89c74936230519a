// Collects the game audio's verbose log ("gaud MS NAME ARGS") for the lifetime of the object, with verbose
// output and the finer traces (such as each ball bounce) on, so tests can see which game-audio calls a piece of code made and with what. Every other line
// goes to `forward` (a capture the fixture already holds) or is kept here.
#pragma once

#include <string>
#include <vector>

#include "platform/base/DiagTrace.h"
#include "tests/support/DiagCapture.h"

class GaudLog {
public:
    explicit GaudLog(DiagCapture* forward = nullptr)
        : forward_(forward), wasVerbose_(Diag_IsVerbose()), wasTrace_(Diag_IsTrace()) {
        Diag_SetVerbose(true);
        Diag_SetTrace(true);
        Diag_SetCapture(&GaudLog::Hook, this);
    }
    ~GaudLog() {
        Diag_SetCapture(nullptr, nullptr);
        Diag_SetVerbose(wasVerbose_);
        Diag_SetTrace(wasTrace_);
    }
    GaudLog(const GaudLog&) = delete;
    GaudLog& operator=(const GaudLog&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const {
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() {
        lines_.clear();
        calls_.clear();
    }
    // The game-audio calls in order, as "NAME ARGS" (the time left out).
    const std::vector<std::string>& Calls() const { return calls_; }
    // How many calls of one function (or of one function with given arguments) were logged.
    int Count(const std::string& call) const {
        int n = 0;
        for (const std::string& c : calls_)
            if (c == call || c.rfind(call + " ", 0) == 0) ++n;
        return n;
    }

private:
    static void Hook(const char* line, void* ctx) {
        auto* self = static_cast<GaudLog*>(ctx);
        const std::string l(line);
        if (l.rfind("gaud ", 0) == 0) {
            const size_t name = l.find(' ', 5);
            if (name != std::string::npos) self->calls_.push_back(l.substr(name + 1));
            return;
        }
        if (l.rfind("aud ", 0) == 0) return;
        if (self->forward_) self->forward_->add(line);
        else self->lines_.push_back(l);
    }
    DiagCapture* forward_;
    bool wasVerbose_;
    bool wasTrace_;
    std::vector<std::string> lines_;
    std::vector<std::string> calls_;
};
