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
// True while level 0 plays a linked movie: false before the first root is linked and between a new root's
// load request (which empties level 0) and the update that links it.
bool ZifRootMoviePlaying();
// Removes the pool data, the linker, the loader and the shared values.
void ZifShutdown(int flag);
// True between the module's start and its shutdown.
extern bool gZifRuntimeInitialised;

// The entry points through which the game drives movie scripts; paths resolve from the level-0 anchor
// (the depth-0 entry of the root display list, made as a level placeholder when missing).
//
// Calls a movie function with 0 to 34 argument texts (the first ends on top of the value stack). With a
// result buffer (256 bytes), the result's text is left there; a count outside 0 to 34 calls nothing.
void ZifCallFunction(const char* function, char* result, const char* path, int32_t count, ...);
void ZifGetInternalVariable(const char* name, int32_t* out);
void ZifGetInternalVariable(const char* name, float* out);
// A write that cannot be made (no runtime memory for the value, or the path names no clip) writes one
// diagnostic naming the path; further failures of the same path stay quiet until the runtime shuts down,
// so a write repeated every frame cannot flood the log. Before the runtime starts, writes do nothing. A
// write through a clip path while no root movie plays (ZifRootMoviePlaying false) lands nowhere and is not
// reported: it is no fault of a movie or a path (the round's first hole load and first field write the
// scorecard's prompts and the shot clock's text before the round's root is linked).
void ZifSetInternalVariable(const char* name, int32_t value);
void ZifSetInternalVariable(const char* name, float value);
void ZifSetInternalVariable(const char* name, const char* value);
// Forgets which failed writes were reported (the shutdown does this).
void ZifForgetFailedWrites();
// The clip at TARGET (a path as the game writes them) was taken away with the movie loaded into it; until a
// movie is loaded there again, a write through TARGET or a path below it that finds no clip is expected
// (the game keeps updating a released movie's screens while its way out fades) and is not reported.
void ZifNoteClipUnloaded(const char* target);
void ZifNoteClipLoaded(const char* target);
// Sets the red, green and blue offsets (0 to 255; a negative component is left alone) of the instance that
// holds the path's last name. 1 when there was such an instance.
int ZifSetColor(const char* path, float red, float green, float blue);

// Watched movie variables (a test hook for headless runs): paths from the level-0 anchor, separated by
// ';'. After each runtime update, each watched variable whose text differs from what it last showed
// writes "var PATH TEXT" through the verbose diagnostics (a variable that does not resolve reads as
// "undefined"). Reading is all a watch does, so watch no variable whose read has an effect.
void ZifWatchVariables(const char* paths);
void ZifReportWatchedVariables();
