// The front-end screens' movies from the sample disc's sources: the root movie and the screens' movies
// compiled and loaded, a screen opened through the root movie, and movie variables read back.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <initializer_list>
#include <sstream>
#include <string>
#include <vector>

#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZifAPI.h"

class ScreenMovieTest : public ZifMovieTest {
protected:
    // Compiles and loads data/FILE for each of FILES in order (the root movie first), then runs one field.
    void LoadMovies(std::initializer_list<const char*> files) {
        for (const char* file : files) {
            const std::string path = std::string("data/") + file;
            std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
            std::stringstream source;
            source << in.rdbuf();
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(source.str(), path, bytes, error)) << path << ": " << error;
            ASSERT_GE(Load(Keep(bytes)), 0) << path;
        }
        ZifUpdate(20);
    }
    static float Number(const std::string& path) {
        float v = 0;
        ZifGetInternalVariable(path.c_str(), &v);
        return v;
    }
    static std::string Text(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v->toString(buffer, sizeof buffer);
        ZifRelease(v);
        return s;
    }
    // Opens the screen SIGNATURE through the root movie and runs six fields.
    static void Open(const char* signature) {
        ZifCallFunction("OpenScreen", nullptr, nullptr, 1, signature);
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    }
};
