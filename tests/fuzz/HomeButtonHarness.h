// One run of the home-button menu's readers over arbitrary bytes: the menu's resource files, each of the
// exact size the glue checks when it loads them, one of them holding the input (the rest zeros); the
// icon is bound as the glue binds it and the menu is created over the layout archive, the messages, the
// configuration and the sounds, run a frame and deleted. Input: byte 0 picks the file; the rest is its
// start. Shared by the libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include "core/HomeButton.h"
#include "platform/hbm/HBM.h"
#include "platform/tpl/TPL.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_hbm {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    fuzz::Input input(in, size);
    const int which = input.Byte() % HBFILE_COUNT;
    void* files[HBFILE_COUNT] = {};
    bool all = true;
    for (int i = 0; i < HBFILE_COUNT; ++i) {
        const uint32_t n = gHomeButtonFileSizes[i];
        const QV::TagValuePair align(QV::kTagAlignment, 32);
        const QV::TagValuePair tags(QV::kTagMemoryClass, 0, &align);
        auto* block = static_cast<uint8_t*>(gGolfAllocator.Alloc(n, tags));
        if (!block) {
            all = false;
            continue;
        }
        std::memset(block, 0, n);
        if (i == which) std::memcpy(block, input.Rest(), std::min<size_t>(n, input.RestSize()));
        files[i] = block;
    }
    if (all) {
        auto* icon = static_cast<TPLPalette*>(files[HBFILE_ICON]);
        if (TPLBind(icon, gHomeButtonFileSizes[HBFILE_ICON])) {
            GXTexObj obj;
            if (icon->numDescriptors.get() > 0) TPLGetGXTexObjFromPalette(icon, &obj, 0);
        }
        static uint8_t work[256];
        HBMDataInfo info{};
        info.layoutBuf = files[HBFILE_LAYOUT];
        info.spkSeBuf = files[HBFILE_SPEAKER];
        info.msgBuf = files[HBFILE_MESSAGES];
        info.configBuf = files[HBFILE_CONFIG];
        info.configBufSize = gHomeButtonFileSizes[HBFILE_CONFIG];
        info.mem = work;
        info.memSize = sizeof work;
        info.adjustX = info.adjustY = info.frameDelta = 1.0f;
        HBMCreate(&info);
        HBMInit();
        HBMCreateMemorySound(files[HBFILE_SOUND], work, sizeof work);
        HBMControllerData controllers{};
        HBMCalc(&controllers);
        HBMDeleteSound();
        HBMDelete();
    }
    for (void* block : files)
        if (block) gGolfAllocator.Free(block, 0);
}

}  // namespace fuzz_hbm
