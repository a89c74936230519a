// The trophy-ball hint's question, asked every frame while a player aims: a query evaluation of the 48
// shot rules, the 44 hole rules and the 33 game rules for one player, without a ball. Every rule of the
// table is set to pass its mode, par, lie, mask and count tests, so each evaluation walks all its tests
// and fills its lists to the 20-entry limit (the most work a query can do). Printed as a share of the
// 20 ms field.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "bench/BenchSetup.h"
#include "bench/RatioReporter.h"
#include "career/EarningsInfo.h"
#include "career/EarningsManager.h"
#include "career/GameModeDriver.h"
#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/UStream.h"
#include "game/CourseTable.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/base/FourCC.h"

namespace {

void SetUp() {
    static bool done = [] {
        bench::QuietDiagnostics();
        bench::CoreSetUp();
        USERMgr()->OpenOnce();
        bench::LoadCourse();
        GMDriverMgr()->CreateGameModeDriver(GM_DRIVER_QUICKPLAY);
        IGameData* d = GameMgr()->GetGameData();
        d->SetCurrentCourse(0);
        for (int h = 0; h < 18; ++h) {
            d->holeSelected[h] = 1;
            d->roundHole[h] = h;
        }
        d->currentHoleIndex = 9;
        d->currentHole = 9;
        GamePlayerMgr()->mNumPlayers = 2;
        for (PlayerNumber_t p = 0; p < 2; ++p) {
            GetUserInfo(static_cast<uint8_t>(p))->mValid = 1;
            GamePlayer* gp = GetGamePlayer(p);
            gp->shot.controller = p;
            gp->shot.shotType = 1;
            gp->golfer.golferIndex = 61;
            gp->swing.spinCount = 18;
            for (int h = 0; h < 9; ++h) gp->hole.strokes[h] = bench::kCoursePars[h] - (h % 3 == 0 ? 1 : 0);
            gp->hole.strokes[9] = 2;
        }
        EarningsTable_t& t = EarningsInfo::mEarnings;
        for (int i = 0; i < 38; ++i) t.modifiers[i] = 110;
        for (BonusShotRule& r : t.shot) {
            r.modeMask = 0xFFFFFFFFu;
            r.parMask = 7;
            r.shotTypeMask = r.startLieMask = r.endLieMask = 0xFF;
            r.clubMask = 0xFFFFFFFFu;
            r.conditionFlags = 0x400;
            r.modifierFlags = 0x0F;
            r.amount = 100;
            r.devPoints[1] = 2;
            r.trophyBall = kTrophyBallNone;
        }
        for (BonusHoleRule& r : t.hole) {
            r.modeMask = 0xFFFFFFFFu;
            r.parMask = 7;
            r.shotTypeMask = r.startLieMask = 0xFF;
            r.clubMask = 0xFFFFFFFFu;
            r.scoreKind = 6;
            r.modifierFlags = 0x0F;
            r.amount = 250;
            r.devPoints[2] = 3;
            r.trophyBall = kTrophyBallNone;
        }
        for (BonusGameRule& r : t.game) {
            r.modeMask = 0xFFFFFFFFu;
            r.roundRule = 1;
            r.partialAllowed = 1;
            r.minHoles[0] = 5;
            r.minRuns[1] = 1;
            r.amount = 500;
            r.devPoints[3] = 4;
            r.trophyBall = kTrophyBallNone;
        }
        return true;
    }();
    (void)done;
}

void BM_TrophyBallHintQuery(benchmark::State& state) {
    SetUp();
    EarningsManager* m = EarningsMgr();
    int32_t entries = 0;
    for (auto _ : state) {
        entries = 0;
        m->GetEndOfShotBonus(0, nullptr, 1);
        entries += m->live.moneyCount;
        m->GetEndOfHoleBonus(0, 1);
        entries += m->live.moneyCount;
        m->GetEndOfGameBonus(0, 1, 0, 1);
        entries += m->live.moneyCount;
        benchmark::DoNotOptimize(entries);
    }
    state.counters["entries"] = static_cast<double>(entries);  // money entries of the three lists
}
BENCHMARK(BM_TrophyBallHintQuery)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return bench::RunAgainstTheField(argc, argv, bench::Unit::kMicroseconds); }
