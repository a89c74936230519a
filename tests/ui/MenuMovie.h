// A small movie for the menu tests: the root's screen functions (as ScreenMovie.h), the vertical and
// toggle menus' clips "iVMenu" and "iTglMenu" (each with item clips menu.m0 ... menu.m8 and functions that
// trace their calls), the circular menu's clip "iCMenu" (its level functions trace too) and two clips "ans"
// and "ans2" that answer a movie-opened menu: "GetElemCount" gives its variable n, "GetElem I" its variable p
// followed by I, and "OnClose", "OnShow", "OnHide" and "PopMi" trace their calls.
#pragma once

#include <string>

#include "tests/ui/ScreenMovie.h"
#include "ui/ZifScreenSubscriber.h"
#include "uiruntime/ZIF.h"

inline std::string MenuTraceFunction(const std::string& name, const std::string& arg = "") {
    if (arg.empty()) return "      function " + name + "\n        push \"" + name + "\"\n        trace\n      end\n";
    return "      function " + name + " " + arg + "\n        push \"" + name + " \"\n        push \"" + arg +
           "\"\n        getvariable\n        add2\n        trace\n      end\n";
}

inline std::string MenuMovieText() {
    std::string items;
    for (int k = 0; k < 9; ++k)
        items += "    place " + std::to_string(k + 1) + " 2 name \"m" + std::to_string(k) + "\" at 0 " +
                 std::to_string(100 + 20 * k) + "\n";
    std::string menuFunctions = MenuTraceFunction("ShowBasicMenu") + MenuTraceFunction("HideBasicMenu") +
                                MenuTraceFunction("UpdateMenuItem") + MenuTraceFunction("UpdateMenuItems") +
                                "      function UseScrollBar\n        push \"0\"\n        return\n      end\n";
    std::string levelFunctions = MenuTraceFunction("UpdateMenuItems") + MenuTraceFunction("UpdateMenuItem") +
                                 MenuTraceFunction("ShowKorvoPics") + MenuTraceFunction("ClearMorInfoClip") +
                                 MenuTraceFunction("GoToMoreInfo");
    for (int l = 1; l <= 5; ++l)
        levelFunctions += MenuTraceFunction("ShowMenu" + std::to_string(l)) +
                          MenuTraceFunction("HideMenu" + std::to_string(l));
    return "movie \"menus\"\n"
           "period 20\n"
           "shape 1 rect 0 0 10 10\n"
           "sprite 2\n"
           "  frame\n"
           "    place 1 1\n"
           "    actions\n      stop\n    end\n"
           "end\n"
           "sprite 3\n"
           "  frame\n" +
           items +
           "    actions\n      stop\n    end\n"
           "end\n"
           "sprite 4\n"
           "  frame\n"
           "    place 1 3 name \"menu\" at 0 0\n"
           "    actions\n" +
           menuFunctions +
           "      stop\n    end\n"
           "end\n"
           "sprite 5\n"
           "  frame\n"
           "    actions\n" +
           levelFunctions +
           "      stop\n    end\n"
           "end\n"
           "sprite 6\n"
           "  frame\n"
           "    actions\n"
           "      function GetElemCount\n        push \"n\"\n        getvariable\n        return\n      end\n"
           "      function GetElem i\n        push \"p\"\n        getvariable\n        push \"i\"\n"
           "        getvariable\n        add2\n        return\n      end\n" +
           MenuTraceFunction("OnClose", "r") + MenuTraceFunction("OnShow") + MenuTraceFunction("OnHide") +
           MenuTraceFunction("PopMi") +
           "      stop\n    end\n"
           "end\n"
           "root\n"
           "  frame\n"
           "    place 1 4 name \"iVMenu\" at 0 0\n"
           "    place 2 4 name \"iTglMenu\" at 0 0\n"
           "    place 3 5 name \"iCMenu\" at 0 0\n"
           "    place 4 6 name \"ans\" at 0 0\n"
           "    place 5 6 name \"ans2\" at 0 0\n"
           "    actions\n"
           "      function OpenScreen s\n      end\n"
           "      function OnCloseScreen s\n      end\n"
           "      function CloseScreen s\n      end\n"
           "      stop\n"
           "    end\n"
           "end\n";
}

// The runtime with the menu movie in level 0 and its traces collected.
class MenuMovieTest : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        std::vector<uint8_t> bytes;
        std::string error;
        ASSERT_TRUE(zfxw::CompileMovie(MenuMovieText(), "menus.zfx", bytes, error)) << error;
        ASSERT_GE(Load(Keep(bytes)), 0);
        gZifFuncs.debugPrint = &Trace;
        ZifUpdate(20);
    }
    // One frame of the UI, with every menu's "ac" written so that each animation wait ends at once.
    std::vector<std::string> Frame() {
        traces.clear();
        for (const char* s : {"mvnu_ac", "mtgl_ac", "mcnu_ac"}) zifSetExternVariable(s, "1");
        ZIF_vUpdate(20);
        return traces;
    }
    // Frames until the sequence of the screen is complete (at most n); every trace of them.
    std::vector<std::string> Settle(ZifScreenSubscriber& s, int n = 20) {
        std::vector<std::string> all;
        for (int i = 0; i < n; ++i) {
            for (const std::string& t : Frame()) all.push_back(t);
            if (s.mSequence.IsSequenceComplete()) break;
        }
        return all;
    }
    static void Trace(const char* format, ...) {
        va_list args;
        va_start(args, format);
        char line[512];
        std::vsnprintf(line, sizeof line, format, args);
        va_end(args);
        std::string s(line);
        while (!s.empty() && s.back() == '\n') s.pop_back();
        if (s.rfind("ZifTrace: ", 0) == 0) traces.push_back(s.substr(10));
    }
    static inline std::vector<std::string> traces;
};
