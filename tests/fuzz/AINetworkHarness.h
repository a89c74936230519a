// One run of the computer golfer's network loaders over arbitrary bytes, as a 'Cnet' chunk reaches them:
// the AI target (11), character (21) and feature networks (12 to 20, 22) pass their filters, are kept,
// and every list is then read: the per-node flag words and character entries, the interior networks, the
// distance to the pin along the route and the risk of a target. Input: the chunk data. Shared by the
// libFuzzer target and the corpus replay in the normal test suite.
#pragma once

#include <memory>

#include "ai/AICore.h"
#include "ai/AIFeatureNetworkMgr.h"
#include "core/Resources.h"
#include "core/UNetwork.h"
#include "tests/fuzz/FuzzHeap.h"

namespace fuzz_ai_networks {

inline void Run(const uint8_t* in, size_t size) {
    fuzz::Run run;
    Stream_InitModule();
    Resources_InitModule();
    Network_InitModule();
    std::unique_ptr<AICore> own;
    if (!AICore::ms_Singleton) own = std::make_unique<AICore>();
    std::unique_ptr<AIFeatureNetworkMgr> ownMgr;
    if (!AIFeatureNetworkMgr::ms_Singleton) ownMgr = std::make_unique<AIFeatureNetworkMgr>();
    AICore& core = *AICore::ms_Singleton;
    core.Init();
    if (TStreamData* chunk = fuzz::Chunk(kNetworkChunkId, 1, in, size)) Network_DownloadData(chunk);
    AIFeatureNetworkMgr::PostLoadInit();
    volatile uint32_t sink = 0;
    for (AINetworkRecord* r = core.m_aiNetworks; r; r = r->next.get())
        for (int32_t i = 0; i < r->network->count.get(); ++i) sink = sink + r->nodeFlags.get()[i].get();
    for (AICharNetworkRecord* r = core.m_charNetworks; r; r = r->next.get())
        for (int32_t i = 0; i < r->network->count.get(); ++i) sink = sink + r->entries.get()[i].code.get();
    for (int32_t type : {12, 14, 15})
        for (AIFeatureNetwork* n = AIFeatureNetworkMgr::GetNetworkList(type); n; n = n->next)
            for (AIFeatureNetwork* in2 = AIFeatureNetworkMgr::GetNextInteriorNetwork(n, nullptr); in2;
                 in2 = AIFeatureNetworkMgr::GetNextInteriorNetwork(n, in2))
                sink = sink + in2->flags;
    const float start[4] = {1.5f, 0.0f, -2.25f, 1.0f}, target[4] = {40.0f, 1.0f, 90.0f, 1.0f};
    volatile float f = AIFeatureNetworkMgr::AssessRisk(start, target, 10.0f);
    f = f + AIFeatureNetworkMgr::CalcDistToPin(target);
    f = f +
        float(AIFeatureNetworkMgr::TestVsNetworkType(start, target, 20, nullptr, nullptr, nullptr, false));
    (void)f;
    (void)sink;
    core.Close();
    Network_CloseModule();
    Resources_CloseModule();
    Stream_CloseModule();
}

}  // namespace fuzz_ai_networks
