// The count of local human controllers in use: shared controllers count once, computer and online
// players not at all.
#include "hud/UI_Obj.h"
#include "tests/hud/HudFixture.h"

namespace {

TEST_F(HudTest, LocalHumanControllersCountOnceEach) {
    struct Case {
        int32_t players;
        PlayerCtrl_t controllers[4];
        int32_t expected;
    } cases[] = {
        {3, {0, 0, 1, 9}, 2},  // two players share controller 0, a third holds controller 1
        {4, {0, 1, 2, 3}, 4},
        {2, {9, 8, 0, 0}, 0},  // computer and online players
        {2, {3, 9, 3, 3}, 1},  // players past the count are not asked
        {0, {0, 1, 2, 3}, 0},
    };
    GamePlayerManager* m = GamePlayerMgr();
    const uint8_t saved = m->mNumPlayers;
    for (const Case& c : cases) {
        m->mNumPlayers = static_cast<uint8_t>(c.players);
        for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->controller = c.controllers[p];
        EXPECT_EQ(NumLocalHumanControllersInUse(), c.expected) << c.players << " " << c.controllers[0];
    }
    m->mNumPlayers = saved;
    for (PlayerNumber_t p = 0; p < 4; ++p) GetGamePlayerCoreShotInfo(p)->controller = 0;
}

}  // namespace
