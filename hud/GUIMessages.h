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

// ---- what the popups tell the HUD ----------------------------------------------------------------------
// INTERIM: the HUD's glue is not built. The caddie tip and the difficulty-proofing message clear their
// flags; a controller counts as removed while its byte of gInterimControllerRemoved (0-8) is set, and
// putting it back clears the byte, hides the error popup and is recorded in gInterimControllersInserted.
void GUI_CaddieTipWindowClosed();
void GUI_RegisterReactiveKorvoProofingMessageClosed();
void GUI_ControllerInserted(int32_t controller);
bool GUI_IsControllerRemoved(int32_t controller);
extern uint8_t gInterimControllerRemoved[9];
extern std::vector<int32_t> gInterimControllersInserted;
