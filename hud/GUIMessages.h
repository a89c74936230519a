// The HUD's queue of in-round UI messages.
#pragma once

#include <cstdint>
#include <vector>

// INTERIM: the HUD's message queue is not built; the last queued message and a count are kept, and every
// message in queue order (tests clear the list).
void GUI_QueUIMessageMessage(int32_t message, int32_t a, int32_t b, int32_t c);
struct InterimUIMessage {
    int32_t count, message, a, b, c;
};
extern InterimUIMessage gInterimLastUIMessage;
extern std::vector<InterimUIMessage> gInterimUIMessages;
