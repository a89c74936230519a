// The public runtime entry points that the host module calls.
#pragma once

#include <cstdint>

struct ZifFile;
struct ZifInfo_t;

// Advances the movies by the given milliseconds.
void ZifUpdate(uint32_t milliseconds);
// Advances the root movie by whole frame periods; 1 when at least one frame ran.
int _tick(uint32_t milliseconds);
// Asks the linker to play a movie file in a target path.
void ZifLoadAnimation(const char* file, const char* target);
// The host's completion of a movie load (the registry entry is the host handle).
void ZifCompleteAnimationAsyncLoad(ZifFile* file, void* movieData, void* constFile, ZifInfo_t* hostHandle);
// Removes the pool data, the linker, the loader and the shared values.
void ZifShutdown(int flag);
// True between the module's start and its shutdown.
extern bool gZifRuntimeInitialised;
