// A HUD test over the sample disc's round root movie and the in-round movies a suite names, compiled from
// their sources and loaded into the UI runtime, with readers of clips, texts and numbers by path.
#pragma once

#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "tests/hud/HudFixture.h"
#include "tests/uiruntime/ZifMovieFixture.h"
#include "tools/writers/ZfxCompiler.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifCIH.h"
#include "uiruntime/ZifStreamSupport.h"

class RoundMoviesTest : public HudTest {
protected:
    // The movie sources to load, the round root first.
    virtual std::vector<const char*> MoviePaths() const = 0;

    void SetUp() override {
        HudTest::SetUp();
        TG_vInitModule();
        gHudMovie = HudMovie_Default();
        for (const char* path : MoviePaths()) {
            std::vector<uint8_t> bytes;
            std::string error;
            ASSERT_TRUE(zfxw::CompileMovie(Source(path), path, bytes, error)) << error;
            kept_.push_back(std::make_unique<GameBlock>(bytes));
            int32_t slot = -1;
            ASSERT_TRUE(LoadZFXFromBinary(kept_.back()->data(), kept_.back()->size(), slot, true)) << path;
        }
        for (int i = 0; i < 6; ++i) ZIF_vUpdate(20);
    }
    void TearDown() override {
        HudTest::TearDown();
        TG_vCloseModule();
    }
    static std::string Source(const std::string& path) {
        std::ifstream in(std::string(KORVO_SOURCE_DIR) + "/" + path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }
    static bool IsClip(const std::string& path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path.c_str(), true, true);
        ZifHold(v);
        const bool clip = v != nullptr && v->isCIH(0);
        ZifRelease(v);
        return clip;
    }
    static std::string TextOf(const char* path) {
        ZifValue* v = ZifActionInterpreter::getVariable(ZifFindLevelInstance(0), nullptr, path, true, true);
        ZifHold(v);
        char buffer[256];
        const std::string s = v != nullptr ? v->toString(buffer, sizeof buffer) : "";
        ZifRelease(v);
        return s;
    }
    static float Number(const char* path) {
        float v = -1.0f;
        ZifGetInternalVariable(path, &v);
        return v;
    }
    std::vector<std::unique_ptr<GameBlock>> kept_;
};
