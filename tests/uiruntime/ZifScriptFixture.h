// Movies written in the movie compiler's language, loaded into _level0 and run, with the host's trace,
// command and string callbacks captured.
#pragma once

#include <cstdarg>
#include <cstdio>
#include <string>
#include <vector>

#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifDrawText.h"

class ZifScriptTest : public ZifMovieTest {
protected:
    void SetUp() override {
        ZifMovieTest::SetUp();
        traces.clear();
        commands.clear();
        strings.clear();
        gZifFuncs.debugPrint = &Trace;
        gZifFuncs.command = &Command;
        texts.clear();
        gZifFuncs.allocateString = &Allocate;
    }

    // Compiles a movie and plays it in _level0 (its first frame runs); the level, or null when refused.
    ZifCIH* Play(const std::string& source) {
        std::vector<uint8_t> bytes;
        std::string error;
        if (!zfxw::CompileMovie(source, "test.zfx", bytes, error)) {
            ADD_FAILURE() << error;
            return nullptr;
        }
        GameBlock& b = Keep(bytes);
        if (Load(b) < 0) return nullptr;
        ZifUpdate(20);
        ZifCIH* level = Level(0);
        return level->getVtblIndex() == kZifTypeLoadedMovie ? level : nullptr;
    }
    // A movie whose root runs the given actions on its first frame, after the given definitions.
    ZifCIH* Script(const std::string& actions, const std::string& definitions = "",
                   const std::string& rootItems = "") {
        return Play(definitions + "\nroot\n frame\n" + rootItems + "\n  actions\n" + actions + "\n  end\nend\n");
    }

    // A variable read from level 0 as the runtime prints it, and its type code (0 when undefined).
    static std::string Text(const char* path) {
        ZifValue* v = Get(path);
        ZifHold(v);
        ZifUtf8String s;
        v->toString(s);
        ZifRelease(v);
        return s.c_str();
    }
    static uint32_t Type(const char* path) {
        ZifValue* v = Get(path);
        return v->getIsDefined() ? v->getVtblIndex() : 0;
    }
    static ZifValue* Get(const char* path) {
        return ZifActionInterpreter::getVariable(Level(0), nullptr, path, true, true);
    }
    static ZifCIH* Clip(const char* path) {
        ZifValue* v = Get(path);
        return v->isCIH(0) ? v->c_cih() : nullptr;
    }

    static inline std::vector<std::string> traces;
    static inline std::vector<std::string> commands;
    static inline std::vector<ZifAllocateStringParameters> strings;  // requests of host strings
    static inline std::vector<std::string> texts;                    // and their texts

private:
    static void Trace(const char* format, ...) {
        char text[1024];
        va_list args;
        va_start(args, format);
        std::vsnprintf(text, sizeof text, format, args);
        va_end(args);
        std::string t(text);
        if (t.rfind("ZifTrace: ", 0) == 0) traces.push_back(t.substr(10, t.size() - 11));
    }
    static void Command(const char* name, const char* args) { commands.push_back(std::string(name) + "|" + args); }
    static ZifTextHandle* Allocate(ZifAllocateStringParameters* p) {
        strings.push_back(*p);
        texts.emplace_back(p->text != nullptr ? p->text : "");
        return ZifDrawText::AllocateStringFF(p);
    }
};
