// Runs of the skin loader over arbitrary bytes: shared by the libFuzzer target and the corpus replay in
// the normal test suite. What loads is copied into an instance, its parts are switched through every
// state, its matrices updated, its morph targets applied and burned, its texture list built, and
// every part state drawn; the copy is then burned and exercised again.
#pragma once

#include <cstdint>
#include <cstring>

#include "anim/BlendState.h"
#include "character/Skin.h"
#include "character/SkinBurn.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "graphics/DynTex.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_skin {

inline void Exercise(TSkin* s) {
    HWDataHeaderT* m = SKN_Model(s);
    if (m) {
        for (int32_t p = 0; p < m->numParts; ++p)
            for (int32_t st = -1; st <= m->parts[p].numStates; ++st) {
                SkinPart_SetPartState(s, p, st);
                SkinPart_SetPartSubState(s, p, 0);
            }
        for (int32_t t = 0; t < m->numTexParts; ++t) SkinPart_SetTextureState(s, t, 1, 1);
        SkinPart_FillInMaterialExclusionArray(s, 0);
        SkinPart_BindMaterialsToModel(s, nullptr);
        static DynTexList_t rows[64];
        TSkin* skins[1] = {s};
        const uint8_t all[1] = {1};
        SkinPart_CreateTextureList(skins, 1, rows, 64, all, 0);
        SkinPart_CalculateMatrixBufferSize(s);
        for (int32_t i = 0; i < m->numSubNodes; ++i) {
            IteratorS it;
            const HWSIteratorSubnodeInitT init{m, i};
            int32_t guard = 0;
            for (hwsIteratorSubnodeChannelCreate(&it, &init); it.valid && guard < 100000; it.Advance()) ++guard;
        }
    }
    SKN_UpdateMatrices(s, nullptr, 0, 0, 0);
    SKN_UpdateChannels(s, 0);
    if (TSkinMorphWeights* w = s->morph) {
        for (int32_t k = 0; k < w->count; ++k) w->weights[k] = (k & 1) ? 1.0f : -0.75f;
        std::memset(w->changed[0].get(), 0xFF, (w->count + 31) / 32 * 4);
        SkinMorph_PreRender(s, 0);
        HWOverrideBufferT* buffer = nullptr;
        HWOverrideChannelListT* list = nullptr;
        SkinMorph_Burn(s, &buffer, &list);
        HWOverrideFreeBuffer(buffer);
        HWOverrideFreeChannelList(list);
    }
    TMorphState face;
    face.Init();
    SKN_UpdateMorphState(s, &face);
    // Draw every state of every part through the skin's overrides.
    if (m && s->channelList[0]) {
        HW_GC_AllocRenderBuffer(0);
        HWSRenderBegin(0);
        HWSRenderBindModel(m);
        HWSRenderBindOverrideChannelList(s->channelList[0]);
        for (int32_t p = 0; p < m->numParts; ++p)
            for (int32_t st = 0; st < m->parts[p].numStates; ++st) HWSRenderPart(p, st, 0);
        HWSRenderEnd();
        HW_GC_FreeRenderBuffer();
    }
}

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 32);
    if (!p) return;
    TSkin* s = SKN_LoadFromMem(reinterpret_cast<char*>(p), static_cast<uint32_t>(size), 0, 0);
    if (s) {
        TSkin* copy = nullptr;
        SKN_InitFromSkin(copy, s);
        Exercise(s);
        if (copy) {
            Exercise(copy);
            const int32_t parts[] = {0, -1};
            const int32_t live[] = {0, -1};
            if (SkinBurn_BurnModel(copy, parts, nullptr, live, 0)) Exercise(copy);
        }
        SKN_Release(copy);
        SKN_Release(s);
    }
    gGolfAllocator.Free(p, 0);
}

}  // namespace fuzz_skin
