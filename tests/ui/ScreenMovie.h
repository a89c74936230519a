// A small movie in the screen convention for the screen and manager tests: the root's "OpenScreen",
// "OnCloseScreen" and "CloseScreen" trace their call, the clip scrn.scrn answers "HandleInput" with its
// variable "answer"; the root's frame actions can add commands.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"

inline std::string ScreenMovieText(const std::string& rootActions = "") {
    return "movie \"screens\"\n"
           "period 20\n"
           "shape 1 rect 0 0 10 10\n"
           "sprite 2\n"
           "  frame\n"
           "    actions\n"
           "      function HandleInput b\n"
           "        push \"in \"\n        push \"b\"\n        getvariable\n        add2\n        trace\n"
           "        push \"answer\"\n        getvariable\n        return\n"
           "      end\n"
           "      stop\n"
           "    end\n"
           "end\n"
           "sprite 3\n"
           "  frame\n"
           "    place 1 2 name \"scrn\" at 0 0\n"
           "    actions\n      stop\n    end\n"
           "end\n"
           "root\n"
           "  frame\n"
           "    place 1 3 name \"scrn\" at 0 0\n"
           "    actions\n"
           "      function OpenScreen s\n"
           "        push \"OpenScreen \"\n        push \"s\"\n        getvariable\n        add2\n        trace\n"
           "      end\n"
           "      function OnCloseScreen s\n"
           "        push \"OnCloseScreen \"\n        push \"s\"\n        getvariable\n        add2\n        trace\n"
           "      end\n"
           "      function CloseScreen s\n"
           "        push \"CloseScreen \"\n        push \"s\"\n        getvariable\n        add2\n        trace\n"
           "      end\n" +
           rootActions +
           "      stop\n"
           "    end\n"
           "end\n";
}

// The runtime with the screen movie in level 0 and the movies' traces collected.
class ScreenMovieTest : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(ScreenMovieText(rootActions()), "screens.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        gZifFuncs.debugPrint = &Trace;
        ZifUpdate(20);  // the first frame: the functions are defined
    }
    virtual std::string rootActions() const { return ""; }
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[256];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    static inline std::vector<std::string> traces;
};
