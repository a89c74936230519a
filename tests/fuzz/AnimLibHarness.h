// Runs of the animation library's loaders over arbitrary bytes: shared by the libFuzzer targets and the
// corpus replay in the normal test suite.
//
//   anim_sal: the bytes are a SAL image (a bank-backed one gets an empty bank with its checksum), loaded
//   in place, looked up at many keys, picked from, walked and freed.
//   anim_bnk: the bytes are a BNK image, loaded in place and its clips read.
//   anim_sash: the bytes are a 'SASH' chunk of gender (size & 1), taken by its callback and searched.
//   anim_merge: two little-endian 16-bit lengths, then a base SAL image and two patch images of those
//   lengths (the second patch takes the rest); the three go through the stream callbacks, patching and
//   the merge of both characters' libraries, which are then looked up.
#pragma once

#include <cstdint>
#include <cstring>

#include "anim/SKALib.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "platform/base/FourCC.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_animlib {

inline void Touch(TSKALibrary* lib) {
    if (!lib) return;
    static const int32_t keys[][4] = {{0, 0, 0, 0}, {0, 3, 1, 5}, {5, 7, 2, 10}, {20, 0, 0, 0}, {13, 1, 5, 9}};
    gg.mode = 3;
    for (const auto& k : keys) {
        uint32_t bits = 0;
        int32_t count = 0, first = 0;
        SKAWord32* mask = nullptr;
        lib->GetAnimationList_Anim(k[0], k[1], k[2], k[3], &count, &bits, &mask, &first);
        lib->GetAnimationList(k[0], k[1], k[2], k[3], &count, &bits, &mask, &first);
        unsigned char streamed = 0;
        TSkeletonAnimation* c = lib->GetAnimation(-1, k[0], k[1], k[2], k[3], &bits, nullptr, &streamed);
        if (c && !streamed) SKA_IsTalkyAnim(c);
    }
    lib->FindAnimation("swing");
    SKALIB_ForEveryState(lib, lib, [](TSKALibrary*, TSKALibrary*, TSKALIBAnim* a, TSKALIBAnim*, void*, int32_t, int32_t) {
        return a ? (a->count == 12345 ? 1 : 0) : 0;
    }, nullptr);
    gg.mode = 0;
}

inline void Sal(const uint8_t* in, size_t size) {
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 16);
    if (!p) return;
    uint8_t* bankBytes = nullptr;
    TSKABank* bank = nullptr;
    if (size >= kSALHeaderSize && (in[312] | in[313] | in[314] | in[315])) {
        bankBytes = fuzz::Copy(in, 32, 16);
        if (bankBytes) {
            std::memcpy(bankBytes, in + 256, 8);
            std::memset(bankBytes + 8, 0, 24);
            bank = SKALIB_LoadBNKFromMem(reinterpret_cast<char*>(bankBytes), 16, 32);
        }
    }
    TSKALibrary* lib = SKALIB_LoadSALFromMem(reinterpret_cast<char*>(p), bank, static_cast<uint32_t>(size));
    Touch(lib);
    if (lib) SKALIB_Free(lib);
    else gGolfAllocator.Free(p, 0);
    if (bankBytes) gGolfAllocator.Free(bankBytes, 0);
}

inline void Bnk(const uint8_t* in, size_t size) {
    fuzz::Run run;
    uint8_t* p = fuzz::Copy(in, size, 16);
    if (!p) return;
    if (TSKABank* bank = SKALIB_LoadBNKFromMem(reinterpret_cast<char*>(p), 16, static_cast<uint32_t>(size)))
        for (uint32_t i = 0; i < bank->numClips; ++i)
            if (const auto* clip = PtrOf<TSkeletonAnimation>(bank->clipTable.get()[i])) SKA_HasTalkyVoiceTag(clip);
    gGolfAllocator.Free(p, 0);
}

inline void Sash(const uint8_t* in, size_t size) {
    fuzz::Run run;
    SKALIB_Init_Hole();
    if (TStreamData* chunk = fuzz::Chunk(FourCC("SASH"), static_cast<uint32_t>(size & 1), in, size))
        SAC_vStreamHeaderCallback(chunk);
    TSKALookup rec{};
    std::memcpy(rec.name, "swing", 5);
    SKALIB_PatchSkaLookupForStreamFile(&rec, static_cast<int32_t>(size & 1));
    SKALIB_Close_Hole();
}

inline void Merge(const uint8_t* in, size_t size) {
    fuzz::Run run;
    if (size < 4) return;
    const size_t n1 = std::min<size_t>(in[0] | in[1] << 8, size - 4);
    const size_t n2 = std::min<size_t>(in[2] | in[3] << 8, size - 4 - n1);
    const uint8_t* base = in + 4;
    const uint8_t* p1 = base + n1;
    const uint8_t* p2 = p1 + n2;
    const size_t n3 = size - 4 - n1 - n2;
    SKALibAnimationManager* m = SKALibMgr();
    if (!m) return;
    SKALIB_Init_Hole();
    if (TStreamData* chunk = fuzz::Chunk(FourCC("SAL "), 0, base, n1)) SKALib_vStreamCallback(chunk);
    TCharacter* chars[2] = {};
    for (int i = 0; i < 2; ++i) {
        chars[i] = static_cast<TCharacter*>(Anim_Alloc(sizeof(TCharacter)));
        if (!chars[i]) continue;
        std::memset(static_cast<void*>(chars[i]), 0, sizeof(TCharacter));
        chars[i]->model = i + 1;
        SALLOAD_LoadSALIntoPatch(reinterpret_cast<const char*>(i ? p2 : p1), static_cast<uint32_t>(i ? n3 : n2),
                                 chars[i]);
    }
    m->PatchAllSAL(0);
    for (int i = 0; i < 2; ++i) m->MarkSACIDAsDoneStreaming(i + 4);
    for (TCharacter* c : chars) {
        if (!c) continue;
        auto* lib = static_cast<TSKALibrary*>(c->animLibrary);
        if (lib && lib->image) {
            Touch(lib);
            SKALIB_Free(lib);
        } else if (lib) {
            Anim_Free(lib);
        }
        Anim_Free(c);
    }
    SKALIB_FreePatchLists();
    SKALIB_Close_Hole();
}

}  // namespace fuzz_animlib
