// The situational reactions' frame work: a full queue of ten situations processed against a writer-made
// script of 2,000 situation records (conditions on a spread of slots, a few of them matching and running
// comment banks and responses), as a fraction of the 20 ms frame.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <vector>

#include "ai/SitDev.h"
#include "bench/RatioReporter.h"
#include "core/GLOBALS.h"
#include "core/MemManager.h"
#include "core/threads.h"
#include "game/GameManager.h"
#include "platform/os/OS.h"
#include "tools/writers/SscrWriter.h"

namespace {

// The reactions' effects do nothing here: the benchmark measures the matching.
struct Quiet : SitDevEffects {
    void StartComment(uint8_t, uint16_t, int32_t) override {}
    // Fixed answers keep the matching from depending on comments started in an earlier iteration.
    uint8_t CommentStatus() override { return 0; }
    void CrowdReaction(int32_t, int32_t) override {}
    void OneShotStream(uint8_t, uint16_t, int32_t) override {}
    // The one query answered with true; the other yes-or-no queries say false.
    bool TalkyIdle() override { return true; }
    bool HasPrimedTalky(int32_t) override { return false; }
    void StopStream(int32_t) override {}
    bool CanTriggerTalky() override { return false; }
    bool PlayTalky(int32_t, const char*, PlayerNumber_t) override { return false; }
    void SetEmotion(PlayerNumber_t, int32_t) override {}
    void SetPredictedEmotion(PlayerNumber_t, int32_t) override {}
    void InFlightMoment(PlayerNumber_t) override {}
    void ScriptedMoment(PlayerNumber_t, int32_t) override {}
};

// Sets up the game and the reaction module, then writes the script and loads it. The record fields
// are derived from the loop index, so each run processes the same script.
struct World {
    World() {
        OSInit();
        THREAD_init();
        Mem_InitOnce();
        MemManager_InitAllMemory();
        GameMgr()->CreateGameMode(0);
        gg.numberOfPlayers = 1;
        gg.options.commentaryTalk = 1;
        SitDev_vInitModule();
        // The members are initialised before the constructor body runs, so quiet already exists
        // here. It belongs to a static object and lasts until the program ends.
        SitDev_SetEffects(&quiet);

        writers::SscrScript s;
        s.numNoRepeatSlots = 64;
        s.announcers.assign(256, 0);
        // Odd actions get kind 0x81 and three entries, even ones kind 7 and two: action 3 holds 3,
        // 4, 5 and action 6 holds 2, 3.
        for (int a = 0; a < 16; ++a) {
            writers::SscrAction act;
            act.kind = static_cast<uint8_t>(a % 2 ? 0x81 : 7);
            act.percent = 50;
            act.entries = a % 2 ? std::vector<uint16_t>{uint16_t(a), uint16_t(a + 1), uint16_t(a + 2)}
                                : std::vector<uint16_t>{uint16_t(a % 4), uint16_t(a % 4 + 1)};
            s.actions.push_back(act);
        }
        for (int r = 0; r < 6; ++r) s.responses.push_back({static_cast<uint8_t>(r % 2 ? 7 : 14), uint32_t(r), ""});
        const uint8_t situations[] = {0, 2, 3, 5, 7, 8, 9, 16, 20, 29};
        // Cycling through ten situation numbers gives each of them 200 records.
        for (int i = 0; i < 2000; ++i) {
            writers::SscrSituation r;
            r.situation = situations[i % 10];
            r.category = static_cast<uint16_t>(i % 19);
            // Every seventh record names a slot, and the remainder keeps it below the 64 declared
            // above: record 70 gets slot 6.
            r.noRepeatSlot = static_cast<uint8_t>(i % 7 == 0 ? i % 64 : 0);
            const int n = 1 + i % 6;
            // One to six conditions a record. Record 8 has three, and its second one is 70, 2, 9:
            // (56 + 13) % 100 + 1, 1 + 1, and 8 + 1.
            for (int k = 0; k < n; ++k)
                r.conditions.push_back({static_cast<uint8_t>((i * 7 + k * 13) % 100 + 1), static_cast<uint8_t>(k % 5 + 1),
                                        (i + k) % 40});
            // Both indexes stay below the 16 actions. They are 5 apart, so one is odd and one even
            // and each record carries both kinds: record 14 uses 14 and 3.
            r.actions = {static_cast<uint16_t>(i % 16), static_cast<uint16_t>((i + 5) % 16)};
            s.situations.push_back(r);
        }
        const std::vector<uint8_t> block = writers::SscrBlock(s);
        loaded = SitDev_LoadScriptBlock(block.data(), block.size());
    }
    Quiet quiet;
    bool loaded = false;
};

World& TheWorld() {
    static World w;
    return w;
}

void BM_ProcessFullQueue(benchmark::State& state) {
    if (!TheWorld().loaded) {
        state.SkipWithError("the script was refused");
        return;
    }
    // Nine of these have 200 records each. Situation 25 has none, so its event finds no record,
    // and the script's situation 0 is not queued.
    const int situations[10] = {2, 3, 25, 5, 7, 20, 29, 8, 16, 9};
    for (auto _ : state) {
        // The queue is refilled for each pass, so the cost of queuing ten events is part of the
        // time.
        for (int s : situations) SitDev_QueueEvent(0, 0, s);
        SitDev_ProcessEventQueue();
    }
}
BENCHMARK(BM_ProcessFullQueue);

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    // Looked up with find, so a run that filters the benchmark out prints no line. A time of
    // 0.0002 seconds prints as 0.0100.
    const auto t = reporter.realTimes.find("BM_ProcessFullQueue");
    if (t != reporter.realTimes.end())
        std::printf("\n%-24s %10.4f of the 20 ms frame (ten situations, 2,000 records)\n", "frame", t->second / 0.020);
    benchmark::Shutdown();
    return 0;
}
