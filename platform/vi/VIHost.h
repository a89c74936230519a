// Host-side controls of the video interface: the console's video settings, where the shown pictures
// go (a window, PNG files), and what tests need to look at the screen. The game does not call these.
#pragma once

#include <cstdint>

// The console's video settings, read back through VIGetTvFormat and VIGetScanMode. Set before VIInit.
// A format other than VI_NTSC, VI_PAL, VI_MPAL or VI_EURGB60 is refused with a diagnostic.
void VIHost_SetTvFormat(uint32_t format);
void VIHost_SetProgressive(bool progressive);

// Writes every field shown from now on, once a mode is configured, as folder/field-NNNNNN.png (six
// digits, counting from 1): an 8-bit RGB picture of the frame buffer's width (fbWidth) and height
// (xfbHeight), black while the screen is black or no frame buffer is set. The folder is created when
// missing. Null or "" stops the dump. Returns false, with a diagnostic, when the folder cannot be made.
// A field is the unit because the game keeps one frame buffer and presents a new picture by copying
// into it after a retrace, not by handing over another buffer: each field shows the picture the
// buffer holds at its retrace.
bool VIHost_SetDumpFolder(const char* folder);
// The number of the last field written (0: none yet).
uint32_t VIHost_DumpedFields();
// The fields shown since VIInit, once a mode is configured: what the dump numbers when it runs from the
// start (a field is shown whether or not a window or a dump takes it).
uint32_t VIHost_ShownFields();

// Sends every shown field to the host window (platform/host/Window.h) when one is open.
void VIHost_SetPresentToWindow(bool on);

// What the screen shows since the last retrace: the frame buffer (null: none) and whether it is black.
const void* VIHost_ShownFrameBuffer();
bool VIHost_ShowsBlack();

// The platform's own full-screen message, for an error the system cannot go on from: `text` (lines
// separated by '\n') in the platform's small built-in font, light on a dark background, drawn into a frame
// buffer of the video interface's own as large as the picture on the screen (640 x 480 before any mode
// is set). It is shown at once (sent to the window and dumped as one more field) and then at every
// retrace in place of the game's frame buffer, whatever the game sets, until VIHost_Reset. Null takes
// it away (tests).
void VIHost_ShowSystemScreen(const char* text);
bool VIHost_ShowsSystemScreen();

// Back to the state before VIInit, with the host settings at their defaults (PAL, interlaced, no dump,
// no window). For tests.
void VIHost_Reset();

// The external frame buffer's pixels are Y'CbCr 4:2:2: two pixels in four bytes Y0 Cb Y1 Cr, the pair
// sharing its chroma, in ITU-R BT.601 studio range (Y' 16..235, Cb and Cr 16..240 around 128). They
// become R'G'B' by the inverse of the display copy's conversion, each result rounded to the nearest
// integer and clamped to 0..255:
//   R = 1.164383 (Y - 16)                      + 1.596027 (Cr - 128)
//   G = 1.164383 (Y - 16) - 0.391762 (Cb - 128) - 0.812968 (Cr - 128)
//   B = 1.164383 (Y - 16) + 2.017232 (Cb - 128)
void VIHost_YCbCrToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t rgb[3]);
// Converts a width x height picture whose rows start `strideBytes` apart into packed RGB (3 bytes a
// pixel). An odd last pixel takes the first half of its pair.
void VIHost_XfbToRgb(const uint8_t* xfb, uint32_t width, uint32_t height, uint32_t strideBytes, uint8_t* rgb);
// The row stride of an external frame buffer `width` pixels wide: whole 16-pixel (32-byte) blocks.
constexpr uint32_t VIHost_XfbStride(uint32_t width) {
    return ((width + 15) & ~15u) * 2;
}
