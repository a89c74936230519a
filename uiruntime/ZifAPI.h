// The public runtime entry points that the host module calls.
#pragma once

#include <cstdint>

// Advances the movies by the given milliseconds.
void ZifUpdate(uint32_t milliseconds);
// Removes the pool data, the linker, the loader and the shared values.
void ZifShutdown(int flag);
// True between the module's start and its shutdown.
extern bool gZifRuntimeInitialised;
