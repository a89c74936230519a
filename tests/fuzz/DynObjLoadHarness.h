// One run of the dynamic objects' loaders over arbitrary bytes: a "TEO " chunk through the check and the
// load (and, when filed, a tee made from it and purged with the hole), or a "BALL" chunk copied onto a
// resident group of writer-made placeholders. Shared by the libFuzzer target and the corpus replay.
// Input: byte 0 (bit 0 "BALL", bits 1-7 the ball index of player 0 minus 1), u16 sub-id, then the chunk.
#pragma once

#include "graphics/GoShaderObject.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "course/DynObj.h"
#include "core/GLOBALS.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/gx/TexCodec.h"
#include "tests/fuzz/FuzzHeap.h"
#include "tools/writers/TextureGroupWriter.h"

namespace fuzz_dynobj {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint8_t control = input.Byte();
    const uint32_t subId = uint32_t(input.Byte()) << 8 | input.Byte();
    gg.numberOfPlayers = 2;
    const uint8_t savedIndex[2] = {gg.characterStyle[0].ballKind, gg.characterStyle[1].ballKind};
    gg.characterStyle[0].ballKind = uint8_t(int32_t(control >> 1) - 1);
    gg.characterStyle[1].ballKind = 81;
    Resources_InitModule();
    Kernel_InitModule();
    DynObj_InitModule();
    if (control & 1) {
        TG_vInitModule();
        txgw::Group resident;
        for (const char* name : {"BallLogoP0", "BallLogoP1"})
            txgw::AddTexture(resident, name, gxtex::kRGB565, 8, 8, {std::vector<gxtex::Rgba>(64, {0, 0, 0, 255})});
        const std::vector<uint8_t> block = txgw::WriteBlock(resident);
        TStreamData* chunk = fuzz::Chunk(FourCC("txfg"), 0, block.data(), block.size());
        if (chunk) {
            TG_iAddTextureGroupFromStreamData(Allocator::currentAlloc, chunk, nullptr, 0);
            gGolfAllocator.Free(chunk, 0);
        }
        DynObj_LoadBallTexfromStream(fuzz::Chunk(kBALLChunkId, subId, input.Rest(), input.RestSize()));
        TG_vFreeAllTextureGroups();
        TG_vCloseModule();
    } else {
        Kesto3DChunkHdrS header{};
        header.chunkId = kTEOChunkId;
        header.subId = subId;
        if (DynObj_CheckStreamCallback(&header))
            TEO_LoadDatfromStream(fuzz::Chunk(header.chunkId.get(), subId, input.Rest(), input.RestSize()));
        DynObj_InitForHole();
        float ball[4] = {0, 0, 0, 1};
        TStreamData* r = Resources_Get(kTEOChunkId, 10004);
        if (r) DynObj_TeeAdd(ball, 0, 1);
        DynObj_DeInitForHole();
    }
    DynObj_CloseModule();
    // Drawing data that did not fit its element went to overflow buffers, which the game frees with
    // the hole.
    SD_vFreeOverflowBuffers();
    Kernel_CloseModule();
    Resources_CloseModule();
    gg.characterStyle[0].ballKind = savedIndex[0];
    gg.characterStyle[1].ballKind = savedIndex[1];
}

}  // namespace fuzz_dynobj
