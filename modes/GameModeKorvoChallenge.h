// The star-challenge mode (mode types 28 and 34) and the points-race cup mode (37): thin rule sets for
// career events whose play the career drivers run. They only set the game settings and rule flags; every
// other operation keeps the base's answer, QueryInterface included.
#pragma once

#include "game/GameModeBase.h"

class GameModeKorvoChallenge : public GameModeBase {
public:
    GameModeKorvoChallenge() { ResetVars(); }
    ~GameModeKorvoChallenge() override = default;
    void Init() override;
    void Update() override {}
};

class GameModeVantuCup : public GameModeBase {
public:
    ~GameModeVantuCup() override = default;
    void Init() override;
    void Update() override {}
};

namespace modes {
// The Init both modes share; only the initial fly-by differs.
void InitCareerEventMode(GameModeBase& mode, bool initialFlyBy);
}  // namespace modes
