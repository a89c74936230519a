// One run of the actor kernel's 'Cact' client over arbitrary bytes: the chunk's 'tACT' record makes an
// actor and its 'aRSL' list is resolved against the resource registry, which holds one filed record the
// list may name. The sub-record search is also asked for a few ids over the same bytes. Input: bytes 0-3
// the chunk's sub-id (the key of its records); the rest is the chunk data. Shared by the libFuzzer target
// and the corpus replay in the normal test suite.
#pragma once

#include "core/Resources.h"
#include "core/UKernel.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_actor {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint32_t subId = input.Be32();
    Stream_InitModule();
    Resources_InitModule();
    Kernel_InitModule();
    static const uint8_t kResource[16] = {1, 2, 3, 4};
    if (TStreamData* r = fuzz::Chunk(FourCC("CTO "), 77, kResource, sizeof kResource)) Resources_Add(r);

    if (uint8_t* copy = fuzz::Copy(input.Rest(), input.RestSize())) {
        for (uint32_t id : {FourCC("tACT"), FourCC("aRSL"), 0u})
            if (char* sub = Resources_GetChunkInBuffer(reinterpret_cast<char*>(copy),
                                                       static_cast<uint32_t>(input.RestSize()), id, subId)) {
                volatile uint32_t word = LoadBig<uint32_t>(sub + 4);
                (void)word;
            }
        gGolfAllocator.Free(copy, 0);
    }
    if (TStreamData* chunk = fuzz::Chunk(FourCC("Cact"), subId, input.Rest(), input.RestSize()))
        Kernel_DownloadInstance(chunk);
    Kernel_AllActorsCallCmd(kCmdUpdate, 0, 0);
    Kernel_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_actor
