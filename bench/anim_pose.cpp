// Posing a golfer: the writers' golfer playing two overlapping clips, per frame the clock, the blend
// tree (two clip samples and a blend), the copy of the pose into the skeleton, the transform and the
// left-arm IK. Reports bones a second and its ratio to what four golfers at 60 frames a second need.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "anim/SkeletonIK.h"
#include "bench/RatioReporter.h"
#include "character/Character.h"
#include "core/GCN_Mem_Alloc.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "platform/os/OS.h"
#include "tools/writers/AnimWriter.h"

namespace {

struct Golfer {
    TCharacter* c = nullptr;
    std::vector<TSkeletonAnimation*> clips;
    Golfer() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        Character_MakeAnimPools();
        gsIKEnabled = 1;
        gg.frameTime = 1.0f / 60.0f;
        c = static_cast<TCharacter*>(Anim_Alloc(sizeof(TCharacter)));
        std::memset(static_cast<void*>(c), 0, sizeof *c);
        Character_InitAnimation(c, true);
        const auto skel = anim::WriteSkeleton(anim::GolferSkeleton());
        c->skeleton = SKEL_LoadFromMem(reinterpret_cast<const char*>(skel.data()), uint32_t(skel.size()), 0, &gsIKInit, 0, 1);
        for (const auto& [name, clip] : anim::GolferClips()) {
            const auto b = anim::WriteClip(clip);
            char* p = static_cast<char*>(Anim_Alloc(uint32_t(b.size())));
            std::memcpy(p, b.data(), b.size());
            clips.push_back(SKA_LoadFromMem(p, uint32_t(b.size()), nullptr, 16));
        }
        // The swing from 0 to 1.8 s, the idle fading in over it from 1.2 s.
        Add(clips[1], 0.0f, 1.8f, 0.0f, 1.8f);
        Add(clips[2], 0.0f, 0.5f, 1.2f, 3.0f);
        c->bodyTime.loops = -1;
        TIKSkeletonS* ik = c->skeleton->ik;
        ik->ikWeight = 1.0f;
        for (int t = 0; t < 3; ++t) c->tags[t] = {1, 0.6f * float(t), {0, 0}};
        c->tags[1].time = 0.6f;
        c->tags[2].time = 1.2f;
    }
    void Add(TSkeletonAnimation* clip, float cs, float ce, float ws, float we) {
        TSKAChannel* ch = TSKAChannel::Create();
        ch->state = BlendState_New(kAnimType_Skeleton);
        ch->clip = clip;
        TSKABlendInfo info{cs, ce, 0.0f, ws, we};
        c->bodyBlender.AddBlenderData(ch, c, &info, &SKABlend_Linear, 0);
    }
    void Frame() {
        SKATime_Update(&c->bodyTime, &c->bodyBlender, 1.0f / 60.0f);
        c->bodyBlender.Update(c, c->skeleton, c->bodyTime.current);
        SKEL_UpdateState(c->skeleton, static_cast<TSkeletonState*>(c->bodyBlender.state), 0, 0, -1, -1, 1.0f, nullptr);
        SKEL_PreTransformIKSkeleton(c->skeleton);
        uint32_t dirty[kMaskWords];
        std::memset(dirty, 0xFF, sizeof dirty);
        SKEL_TransformBones(c->skeleton, dirty, nullptr, 0);
        SKEL_IKClubHeadToBall(c);
    }
};

Golfer& TheGolfer() {
    static Golfer g;
    return g;
}

void BM_PoseFrame(benchmark::State& state) {
    Golfer& g = TheGolfer();
    for (auto _ : state) g.Frame();
    state.counters["bones_per_second"] =
        benchmark::Counter(double(state.iterations()) * g.c->skeleton->numBones, benchmark::Counter::kIsRate);
}
BENCHMARK(BM_PoseFrame);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter("bones_per_second");
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double rate = reporter.rate("BM_PoseFrame");
    const double need = 4.0 * 60.0 * TheGolfer().c->skeleton->numBones;
    if (rate > 0.0)
        std::printf("bones a second %.0f; four golfers at 60 frames a second need %.0f: ratio %.1f\n", rate, need,
                    rate / need);
    benchmark::Shutdown();
    return 0;
}
