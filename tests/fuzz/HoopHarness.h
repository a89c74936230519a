// One run of the hoops course's ring registration over arbitrary bytes: the bytes are a 'Cact' chunk
// handed to the actor kernel while the hoops course is the current mode, so a hoop record (actor kind
// 12) goes through the hoop handler's instance reader; then a frame of ring rotation runs over the slots.
// Input: bytes 0-3 the chunk's sub-id (the key of its records); the rest is the chunk data. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "core/Resources.h"
#include "core/UKernel.h"
#include "game/GameManager.h"
#include "modes/GameModeSkillz18.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_hoop {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const uint32_t subId = input.Be32();
    Stream_InitModule();
    Resources_InitModule();
    Kernel_InitModule();
    GameMgr()->CreateGameMode(13);
    GameModeSkillz18::ClearTargets();
    if (TStreamData* chunk = fuzz::Chunk(FourCC("Cact"), subId, input.Rest(), input.RestSize()))
        Kernel_DownloadInstance(chunk);
    GameModeSkillz18::UpdateRingRotation();
    Kernel_CloseModule();
    GameModeSkillz18::ClearTargets();
    GameMgr()->CreateGameMode(0);
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_hoop
