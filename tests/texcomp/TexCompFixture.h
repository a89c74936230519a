// Source groups, a test disc and the registry for the dynamic-texture, compositor and rule-file tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <vector>

#include "core/LLQuibFileIO.h"
#include "core/threads.h"
#include "graphics/DynTex.h"
#include "graphics/TextureGroupManager.h"
#include "platform/dvd/DVD.h"
#include "tests/core/CoreSetup.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/ScratchDir.h"
#include "tools/writers/TextureGroupWriter.h"

namespace texcomp_test {

namespace fs = std::filesystem;

inline HashString Id(const char* s) {
    HashString h;
    h.Set(s);
    return h;
}

inline const fs::path& DiscRoot() {
    static fs::path root = [] {
        static const ScratchDir scratch("korvo_texcomp_");  // made empty, removed at exit
        fs::path r = scratch.path();
        fs::create_directories(r / "data");
        return r;
    }();
    return root;
}

inline void WriteDiscFile(const char* name, const std::vector<uint8_t>& bytes) {
    std::ofstream(DiscRoot() / "data" / name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    DVDHostSetRoot(DiscRoot().c_str());
}

inline void UpOnce() {
    static bool done = [] {
        CoreSetUpOnce();
        DVDHostSetRoot(DiscRoot().c_str());
        File_InitOnce();
        return true;
    }();
    (void)done;
}

// A source group over records of a ".fxg" table: level offsets are file positions.
struct Source {
    std::vector<TX_STextureGroupTexture> textures;
    std::vector<TX_STextureGroupCLUT> cluts;
    TX_STextureGroup group{};

    void Add(const txgw::Texture& t) {
        TX_STextureGroupTexture r;
        std::memcpy(static_cast<void*>(&r), txgw::TextureRecord(t, true).data(), sizeof(r));
        textures.push_back(r);
        Fix();
    }
    void AddClut(const txgw::Clut& c) {
        TX_STextureGroupCLUT r;
        std::memcpy(static_cast<void*>(&r), txgw::ClutRecord(c, true).data(), sizeof(r));
        cluts.push_back(r);
        Fix();
    }
    void Fix() {
        group.textures = textures.data();
        group.cluts = cluts.data();
        group.textureCount = int16_t(textures.size());
        group.clutCount = int16_t(cluts.size());
    }
};

inline txgw::Texture Tex(const char* id, int8_t format, uint16_t w, uint16_t h, std::vector<uint32_t> offsets,
                         int16_t clut = -1, uint8_t flags = 0) {
    txgw::Texture t;
    t.id = id;
    t.format = format;
    t.width = w;
    t.height = h;
    t.mipCount = int8_t(offsets.size());
    for (size_t i = 0; i < offsets.size(); ++i) t.mips[i].offset = offsets[i];
    t.clutIndex = clut;
    t.flags = flags;
    return t;
}

// The registry of one test; groups are freed by the tests before it closes.
class TexCompTest : public ::testing::Test {
protected:
    void SetUp() override {
        UpOnce();
        TG_vInitModule();
    }
    void TearDown() override {
        DVDHostHoldDrive(false);
        TG_vCloseModule();
    }
    // Polls a loader until it is idle (bounded).
    static void Drain(DynTex& d) {
        for (int i = 0; i < 200000 && d.ProgressAsyncLoading(); ++i) {
            File_Update();
            if (d.ReadInFlight()) THREAD_yield(1);
        }
    }
    DiagCapture diag;
};

}  // namespace texcomp_test
