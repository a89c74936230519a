// Recording stand-ins for the swing overlay's unbuilt neighbours.
#include "shot/SwingOverlayInterim.h"

#include <cstdarg>
#include <cstdio>

#include "game/GameFlowInterim.h"

SwingOverlayInterimState gSwingOverlayInterim;

namespace {

void Note(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Note(const char* format, ...) {
    char line[128];
    va_list args;
    va_start(args, format);
    std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The overlay runs every frame of play: keep only the newest calls.
    std::vector<std::string>& calls = gSwingOverlayInterim.calls;
    if (calls.size() >= 256) calls.erase(calls.begin(), calls.begin() + 128);
    calls.emplace_back(line);
}

}  // namespace

void SwingOverlayInterim_Reset() {
    gSwingOverlayInterim = SwingOverlayInterimState{};
}

void SW_InterimShowSecondStick(PlayerNumber_t player, int32_t x, int32_t y) {
    Note("ShowSecondStick(%d,%d,%d)", player, x, y);
}
void SW_InterimHideSecondStick(PlayerNumber_t player) {
    Note("HideSecondStick(%d)", player);
}
