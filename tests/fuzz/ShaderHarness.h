// One run of the shader-object readers over arbitrary bytes: drawing data built into a display list for
// a shader type over vertex arrays, or an instance record (with its group data) made into an instanced
// object while the instance tables live. Input: byte 0 picks the reader and the shader type, byte 1 the
// flags and position set; then three arrays, each a big-endian u16 length and its bytes; the rest is the
// drawing data or the instance record. Shared by the libFuzzer target and the corpus replay in the
// normal test suite.
#pragma once

#include "graphics/GoShaderObject.h"
#include "platform/gx/GX.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tests/fuzz/ObjectHarness.h"

namespace fuzz_shader {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t pick = input.Byte();
    const uint8_t flags = input.Byte();
    fuzz_object::OpenDisplayModules();
    SD_vInitModule();
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_POS, GX_POS_XYZ, GX_F32, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_CLR0, GX_CLR_RGBA, GX_RGBA8, 0);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX0, GX_TEX_ST, GX_S16, 9);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_TEX1, GX_TEX_ST, GX_S16, 9);
    GXSetVtxAttrFmt(GX_VTXFMT0, GX_VA_NRM, GX_NRM_XYZ, GX_F32, 0);

    std::vector<void*> blocks;
    SD_SArrayList list{};
    for (int a = 0; a < 3; ++a) {
        const uint32_t hi = input.Byte();
        const uint32_t length = hi << 8 | input.Byte();
        const uint32_t n = length % (uint32_t(input.RestSize()) + 1);
        if (n < sizeof(OL_SArray)) continue;
        uint8_t* copy = fuzz::Copy(input.Rest(), n);
        for (uint32_t i = 0; i < n; ++i) input.Byte();
        if (!copy) continue;
        blocks.push_back(copy);
        list.spArrays[list.iCount] = reinterpret_cast<OL_SArray*>(copy);
        list.auiPayloadSize[list.iCount] = n;
        ++list.iCount;
    }
    SD_SContainer container;
    std::memset(static_cast<void*>(&container), 0, sizeof container);
    SD_vContainer_OBFData_Instance_Init(&container, &list);

    uint8_t* body = fuzz::Copy(input.Rest(), input.RestSize());
    const auto bodySize = static_cast<uint32_t>(input.RestSize());
    SD_SShaderObject_Static object{};
    if (body && (pick & 0x80) == 0) {
        const auto type = static_cast<SD_EShaderObjectType>((pick & 0x7F) % SD_NumShaderObjectTypes);
        // Grass and the instanced types take init records of their own.
        if (type != SD_Prelit_Instanced && type != SD_Prelit_Instanced_Morph && type != SD_Grass &&
            spShaderObjectInterfaces_g[type].Static.Static_Init) {
            SD_SCommonInitShaderObjectData_Static init{static_cast<int16_t>(1 + (flags >> 6)), bodySize / 2,
                                                       static_cast<uint16_t>((flags >> 1) & 3),
                                                       static_cast<uint16_t>(flags & 1),
                                                       reinterpret_cast<uint16_t*>(body)};
            SD_vInitShaderObject_Static(Allocator::permAlloc, &object, &container, type, &init);
            SD_vCloseShaderObject_Static(&object);
        }
    } else if (body && ClInstanceManager::Create()) {
        const auto type = (pick & 1) ? SD_Prelit_Instanced_Morph : SD_Prelit_Instanced;
        SD_SInitShaderObjectData_Instanced init{0, 0, 0, body, bodySize};
        SD_vInitShaderObject_Static(Allocator::permAlloc, &object, &container, type, &init);
        SD_vCloseShaderObject_Static(&object);
        ClInstanceManager::Destroy();
    }
    if (body) gGolfAllocator.Free(body, 0);
    SD_vContainer_OBFData_Instance_Close(&container);
    for (void* b : blocks) gGolfAllocator.Free(b, 0);
    SD_vFreeOverflowBuffers();
    SD_vCloseModule();
}

}  // namespace fuzz_shader
