// Host-side controls of the software graphics processor, used by the platform's other libraries and by
// tests; the game does not call these.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Memory the processor may read or write (arrays, display lists, textures, frame-buffer copies): the
// program's own static data and heap below 4 GiB are always known; the arenas are registered by the
// OS layer. Accesses outside every known range are refused with a diagnostic.
void GXHost_AddMemoryRange(uint32_t base, uint32_t size);

// Called while a GX wait (GXDrawDone) is held up by a breakpoint that only the next retrace releases:
// the video layer installs a function that advances to that retrace. Without one the wait yields.
void GXHost_SetStallHandler(void (*handler)(void));

// Host threads that rasterise: each draws the primitives in its own bands of rows of the embedded
// frame buffer, so the pixels come out the same whatever their number. 0 restores the default: the
// environment variable KORVO_GX_THREADS, read at first use, or else the host's hardware threads, at
// most 8. 1 draws on the thread that runs the processor.
void GXHost_SetThreads(unsigned n);
unsigned GXHost_Threads();  // the number in use

// Draws through the plain, general reference path (one vertex loader for every format, one pixel loop
// for every draw state) instead of the paths specialised per format and per state. The output is the
// same byte for byte; tests compare the two. Waits for queued drawing first.
void GXHost_SetReferencePath(bool on);

// Off, the processor still reads and decodes every command (state, textures, copies, tokens) but draws
// no primitive: the frame buffers keep what clears and copies put there. For headless runs that check a
// run's log and saves, not its pictures; the launcher turns it off with KORVO_GX_NO_PIXELS=1 when no
// field is dumped. On by default.
void GXHost_SetDrawPixels(bool on);

// Frame capture: records the GX work of frame `frame` (counted by display copies since the program
// started: frame 0 ends with the first) into `path` when that frame's display copy is made: the
// processor's state as the frame began, each command, and every memory range the commands read. The
// environment variable KORVO_GX_CAPTURE=FRAME:FILE arms it at start-up. A null path disarms it.
void GXHost_CaptureFrame(uint32_t frame, const char* path);
// Display copies made since the program started: the number of the frame being drawn.
uint32_t GXHost_FrameCount();

// Plays a capture back through the processor (its state is replaced). On success `out` holds the
// external-frame-buffer bytes of the frame's last display copy and the embedded frame buffer's colours
// (0xAARRGGBB, 640 x 528) as they were at that copy; false, with a reason, for a file that is not a
// readable capture.
struct GXReplayResult {
    std::vector<uint8_t> xfb;
    uint32_t xfbWidth = 0, xfbLines = 0;
    std::vector<uint32_t> efb;
    // The time the frame's commands took, from the first until the frame was drawn (decompressing the
    // capture and restoring the state left out): wall-clock, and processor time of the calling thread
    // (with raster threads, the front end's share).
    double drawSeconds = 0, callerCpuSeconds = 0;
};
bool GXHost_Replay(const std::vector<uint8_t>& file, GXReplayResult* out, std::string* error);

// Resets the processor and the library to their power-on state (the embedded frame buffer is cleared
// to black and far depth). Tests call this between cases.
void GXHost_Reset();
