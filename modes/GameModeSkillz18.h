// The hoops course game mode: its hoop actors.
#pragma once

#include "core/UKernel.h"
#include "game/GameModeBase.h"

class GameModeSkillz18 : public GameModeBase {
public:
    // Actor handler of kind 12 (a hoop). Answers 0 to every command while the current game mode is not
    // the hoops course.
    // INTERIM: the game modes are not built, so the hoops course is never current: every command
    // answers 0 and no hoop is made.
    static int32_t BasicExeCmd(TCmdID cmd, TBasicActorS* actor, intptr_t a, intptr_t b);
};
