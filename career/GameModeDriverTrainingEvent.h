// The training-event driver (type 7).
#pragma once

#include "career/GameModeDriver.h"

class GameModeDriverTrainingEvent : public GameModeDriver {
public:
    bool QueryInterface(GM_DriverType_t type, void*& out) override;
    // INTERIM: the training events and the tutorial's lessons are not built; Reset does nothing and the
    // driver answers with the base behaviour until they are.
    void Reset() {}
};

extern GameModeDriverTrainingEvent trainingEventModeDriver;
