// A front-end movie that records instead of calling the UI runtime: every call and command is a line,
// every variable write a line and the variable's last value. Installed for the life of the object.
#pragma once

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "frontend/FrontEndMovie.h"

class FrontEndMovieLog : public FrontEndMovie {
public:
    FrontEndMovieLog() : saved_(gFrontEndMovie) { gFrontEndMovie = this; }
    ~FrontEndMovieLog() override { gFrontEndMovie = saved_; }
    FrontEndMovieLog(const FrontEndMovieLog&) = delete;
    FrontEndMovieLog& operator=(const FrontEndMovieLog&) = delete;

    void Call(const char* function, const char* target, const char* argument) override {
        lines.push_back(std::string(function) + " " + (target ? target : "-") +
                        (argument ? std::string(" ") + argument : ""));
    }
    void CallN(const char* function, const char* target, int32_t count, const char* const* args) override {
        std::string line = std::string(function) + " " + (target ? target : "-");
        for (int32_t i = 0; i < count; ++i) line += std::string(" ") + (args[i] ? args[i] : "");
        lines.push_back(line);
    }
    void SetFloat(const char* path, float value) override { Write(path, std::to_string(value)); }
    void SetInt(const char* path, int32_t value) override { Write(path, std::to_string(value)); }
    void SetText(const char* path, const char* text) override { Write(path, text ? text : ""); }
    void Command(const char* name, const char* argument) override {
        lines.push_back(std::string(name) + " " + (argument ? argument : ""));
    }
    void PlayVideo(const char* path, uint8_t) override { lines.push_back(std::string("video ") + path); }

    void Write(const char* path, const std::string& value) {
        lines.push_back(std::string(path) + "=" + value);
        values[path] = value;
    }
    bool Has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
    int Count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
    std::string Value(const std::string& path) const {
        auto it = values.find(path);
        return it == values.end() ? std::string("<unset>") : it->second;
    }
    void Clear() {
        lines.clear();
        values.clear();
    }

    std::vector<std::string> lines;
    std::map<std::string, std::string> values;

private:
    FrontEndMovie* saved_;
};
