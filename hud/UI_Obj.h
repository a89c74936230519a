// The unit of the objects the HUD movie cannot draw over its spin-control ball, and of the UI's
// stream-chunk clients: the movie containers, the fonts and the course display records.
#pragma once

#include <cstdint>

#include "core/UStream.h"

// One stream-chunk client of the UI: its tag and its parse and check callbacks.
struct UIStreamClient {
    char tag[5];
    TStreamLoadCallback parse;
    TStreamCheckCallback check;
};
// The UI's clients, registered by every phase's stream manager and unregistered by the UI module's close.
extern const UIStreamClient kUIStreamClients[];
extern const int32_t kNumUIStreamClients;

// Makes the loader instance and, when it was made, registers the UI's stream-chunk clients.
void UI_RegisterStreamClients();

// The number of distinct controllers among the players' that are local human controllers.
int32_t NumLocalHumanControllersInUse();
