// Collects the platform's diagnostic lines for the lifetime of the object.
#pragma once

#include <string>
#include <vector>

#include "platform/base/Diag.h"

class DiagCapture {
public:
    DiagCapture() { Diag_SetCapture(&DiagCapture::Hook, this); }
    ~DiagCapture() { Diag_SetCapture(nullptr, nullptr); }
    DiagCapture(const DiagCapture&) = delete;
    DiagCapture& operator=(const DiagCapture&) = delete;

    const std::vector<std::string>& lines() const { return lines_; }
    bool contains(const std::string& part) const {
        for (const auto& l : lines_)
            if (l.find(part) != std::string::npos) return true;
        return false;
    }
    void clear() { lines_.clear(); }
    // Takes a line from a hook that stands in front of this capture.
    void add(const char* line) { lines_.emplace_back(line); }

private:
    static void Hook(const char* line, void* ctx) { static_cast<DiagCapture*>(ctx)->lines_.emplace_back(line); }
    std::vector<std::string> lines_;
};
