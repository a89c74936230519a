// One run of the grass-row reader over arbitrary bytes: a grass patch built from compressed rows over a
// small terrain, with the patch's descriptor, the per-vertex and per-row bits and the record capacity
// taken from the input. Input: byte 0 rows per patch, byte 1 the capacity, byte 2 the vertex count,
// bytes 3-8 descriptor bytes 6-11, then 64 bytes of vertex bits and 16 of row bits; the rest is the
// compressed row data. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <array>
#include <vector>

#include "tests/support/TerrainFixture.h"
#include "tools/writers/TerrainWriter.h"
#include "course/Terrain.h"
#include "graphics/GoShaderObjectTypes.h"
#include "graphics/GoShaderObject_Grass_Gc.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/fuzz/ObjectHarness.h"

namespace fuzz_grass {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const int32_t rowsPerPatch = 1 + input.Byte() % 40;
    const int32_t capacity = input.Byte();
    const uint32_t vertexCount = input.Byte();
    uint8_t descriptor[12] = {};
    for (int i = 6; i < 12; ++i) descriptor[i] = input.Byte();
    uint32_t vertexBits[512] = {};
    uint32_t rowBits[16] = {};
    for (int i = 0; i < 64; ++i) reinterpret_cast<uint8_t*>(vertexBits)[i] = input.Byte();
    for (int i = 0; i < 16; ++i) reinterpret_cast<uint8_t*>(rowBits)[i * 4] = input.Byte();

    fuzz_object::OpenDisplayModules();
    SD_vInitModule();
    Ter_gTerrainRendererMgr.aiWidthLevel[0] = 0;
    Ter_gTerrainRendererMgr.aiWidthLevel[1] = 0;
    Grass_SGrassMgr mgr{};
    mgr.pPatchDescriptors = descriptor;
    mgr.uiPatchCount = 1;
    mgr.pVertexGrassBits = vertexBits;
    mgr.pRowStartBits = rowBits;
    mgr.uiMatChangeBytes = sizeof vertexBits;
    mgr.uiKickBytes = sizeof rowBits;
    mgr.iRowsPerPatch = rowsPerPatch;
    g_spCurrentGrassMgr = &mgr;
    // Vertex 2m at (m, 0, -1), 2m + 1 at (m, 0, 1).
    // A writer-made terrain whose vertex numbers are the positions' indices.
    std::vector<float> xyz;
    for (uint32_t v = 0; v < vertexCount; ++v) {
        xyz.push_back(float(v / 2));
        xyz.push_back(0.0f);
        xyz.push_back((v & 1) ? 1.0f : -1.0f);
    }
    terrain_fixture::Release();
    terrain_fixture::Install(writers::WriteTgd(writers::MakeTgdVertexTable(xyz)));

    uint8_t* rows = fuzz::Copy(input.Rest(), input.RestSize());
    Grass_SCompressedPatchData::pCompressedData_m = rows;
    Grass_SCompressedPatchData::uiCompressedSize_m = static_cast<uint32_t>(input.RestSize());
    std::vector<SD_SRender_Format_POS_SHORT2> buffer(size_t(capacity) + 8);
    SD_SInitShaderObjectData_Grass init{descriptor, buffer.data(), capacity, 0.0f, 0.0f, 0.0f, 0};
    SD_SShaderObject_Static patch{};
    patch.eType = SD_Grass;
    if (rows) {
        SD_vShaderObject_Grass_Static_Init(&patch, &init);
        SD_vShaderObject_Grass_Static_Close(&patch);
        gGolfAllocator.Free(rows, 0);
    }
    g_spCurrentGrassMgr = nullptr;
    terrain_fixture::Release();
    Grass_SCompressedPatchData::pCompressedData_m = nullptr;
    Grass_SCompressedPatchData::uiCompressedSize_m = 0;
    SD_vFreeOverflowBuffers();
    SD_vCloseModule();
}

}  // namespace fuzz_grass
