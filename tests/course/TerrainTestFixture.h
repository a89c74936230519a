// Shared set-up of the terrain tests: the memory system, lighting environments, a course-material table,
// and writer-made holes installed through the real loader; everything is given back after each test.
#pragma once

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "core/GLOBALS.h"
#include "core/UNetwork.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "tests/support/ArenaWatch.h"
#include "tests/support/DiagCapture.h"
#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"

namespace terrain_test {

// Course materials by index: what the tests need of each.
enum : uint8_t { kFairway = 0, kRough = 1, kGreen = 2, kFringe = 3, kOutOfBounds = 4, kWater = 5, kPath = 6,
                 kNoDrop = 7, kObjectMaterial = 8, kPin = 90 };

class TerrainTest : public ::testing::Test {
protected:
    void SetUp() override {
        CoreSetUpOnce();
        bytesBefore = arena_watch::BytesInUse();
        LI_vInitModule();
        LF_vInitModule();
        std::vector<terrain_fixture::Material> list(91, {2, 1, 0.5f});
        list[kRough] = {5, 1, 0.5f};
        list[kGreen] = {3, 1, 0.5f};
        list[kFringe] = {4, 1, 0.5f};
        list[kOutOfBounds] = {19, 0, 0.5f};
        list[kWater] = {7, 0, -1.0f};
        list[kPath] = {8, 0, 0.5f};
        list[kNoDrop] = {10, 0x80, 0.5f};
        list[kObjectMaterial] = {9, 0, 0.5f};
        list[kPin] = {9, 0, 0.5f};
        terrain_fixture::SetMaterials(materials, list);
        Ter_Init();
        Ter_SetRoundFlagPosition(0);
        Ter_gUsePinPlacementOverride = false;
        Ter_giPinPlacementMaskOverride = 0xF;
        Ter_gTerrainRendererMgr = {};
        std::memset(gg.teeColour, 0, sizeof gg.teeColour);
        gg.options.season = 0;
    }
    void TearDown() override {
        terrain_fixture::Release();
        terrain_fixture::ClearMaterials();
        LF_vCloseModule();
        LI_vCloseModule();
        EXPECT_EQ(arena_watch::BytesInUse(), bytesBefore) << "a block was not given back";
    }

    // A flat or sloped grid of `size`-yard cells with heights h(x, z) at the corners.
    template <typename H>
    static writers::TgdDesc Grid(uint32_t columns, uint32_t rows, float size, H h, uint8_t material = kFairway) {
        std::vector<float> heights;
        for (uint32_t r = 0; r <= rows; ++r)
            for (uint32_t c = 0; c <= columns; ++c) heights.push_back(h(float(c) * size, float(r) * size));
        return writers::MakeTgdGrid(columns, rows, 0.0f, 0.0f, size, heights,
                                    std::vector<uint8_t>(size_t(columns) * rows, material));
    }
    static writers::TgdDesc Flat(uint32_t columns, uint32_t rows, float size, float y, uint8_t material = kFairway) {
        return Grid(columns, rows, size, [y](float, float) { return y; }, material);
    }
    TGD_TerrainInfo* Load(const writers::TgdDesc& d) { return terrain_fixture::Install(writers::WriteTgd(d)); }

    std::vector<TGD_MaterialInfo> materials;
    int64_t bytesBefore = 0;
};

inline void P(float* p, float x, float y, float z) {
    p[0] = x;
    p[1] = y;
    p[2] = z;
    p[3] = 1.0f;
}

// A closed outline round the rectangle [x0, x1] x [z0, z1], laid out as a network in memory.
struct SquareNetwork {
    alignas(4) uint8_t bytes[4 + 4 * 16] = {};
    SquareNetwork(float x0, float z0, float x1, float z1) {
        auto* n = reinterpret_cast<TNetwork*>(bytes);
        n->type = int16_t(1);
        n->count = int16_t(4);
        const float xs[4] = {x0, x1, x1, x0}, zs[4] = {z0, z0, z1, z1};
        for (int i = 0; i < 4; ++i) {
            TNetworkNode& node = n->nodes()[i];
            node.pos[0] = xs[i];
            node.pos[1] = 0.0f;
            node.pos[2] = zs[i];
            node.neighbour[0] = int16_t((i + 1) % 4);
            node.neighbour[1] = int16_t((i + 3) % 4);
        }
    }
    TNetwork* get() { return reinterpret_cast<TNetwork*>(bytes); }
};

}  // namespace terrain_test
