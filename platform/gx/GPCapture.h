// Frame capture and replay on the processor side: the commands one frame executes, every memory range
// they read (display lists, vertex arrays, textures, look-up tables, matrices) with its contents at the
// time, and the processor's state when the frame began; and the playback of such a capture.
#pragma once

#include <cstdint>

namespace gp {

// True while a frame is being recorded (the hooks below then record).
extern bool gCapturing;

// Called by Execute after each top-level command (bytes [p, p + n)) while capturing.
void CaptureCommand(const uint8_t* p, uint32_t n);
// Called by the memory checks for every range the processor reads while capturing.
void CaptureRead(uint32_t addr, uint32_t size, const uint8_t* data);
// Called at the start of each top-level command (arms the recording at the frame's start).
void CaptureTick();
// True while a capture is armed or running: commands are then executed and recorded one at a time.
bool CaptureHooks();
// Called by CopyExecute when a display copy has been made (before any clear): ends a frame.
void CaptureDisplayCopy(uint32_t dest, uint32_t bytes, uint32_t width, uint32_t lines);
// True while a replay keeps the frame buffer as each display copy found it: the copy's clear must then
// wait until CaptureDisplayCopy has run.
bool CaptureKeepsFrameBuffer();

}  // namespace gp
