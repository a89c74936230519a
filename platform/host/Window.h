// The host window: shows RGB pictures scaled to its size. One window per program. It lives on a
// thread of its own, which makes every SDL call, so the callers may be any thread (the retrace), and a
// caller never waits for the window to draw.
//
// The picture is scaled with linear filtering into the largest rectangle of the console's aspect
// ratio (4:3 or 16:9) that fits the window, centred, with black bars beside or above and below it.
// Keys of the window itself: F11 and Alt+Enter toggle fullscreen, F12 writes a screenshot, F1 shows and
// hides the card of the controls over the picture (ControlsCard.h). Every other event goes to the input
// source installed with Window_SetInput.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/host/HostInput.h"

constexpr float kWindowAspect4x3 = 4.0f / 3.0f;
constexpr float kWindowAspect16x9 = 16.0f / 9.0f;

// The largest rectangle of `aspect` (width / height) inside a winW x winH window, centred. The
// rectangle's sides are rounded to whole pixels; an empty window gives an empty rectangle.
HostPictureRect Window_FitPicture(int winW, int winH, float aspect);

// The aspect ratio of the shown picture (default 4:3). May be changed while the window is open.
void Window_SetAspect(float aspect);
// Set before Window_Open: the window starts in fullscreen.
void Window_SetStartFullscreen(bool on);
// The window's title shows the fields presented each second (the launcher's --verbose).
void Window_SetShowRate(bool on);
// Where the window's input events go (null: nowhere). The source must outlive the window.
void Window_SetInput(HostInput* input);

// Opens the window and waits until it shows (or failed: false, with the reason as a diagnostic).
bool Window_Open(const char* title, int width, int height);
bool Window_IsOpen();
// Copies a w x h picture of packed 8-bit RGB; the window shows the latest one it was given.
void Window_Show(const uint8_t* rgb, uint32_t w, uint32_t h);
// The same for a picture of Y'CbCr 4:2:2 pairs (Ycbcr.h) whose rows start `strideBytes` apart: only the
// bytes are copied here; the window's thread converts them as it draws, into the texture's own format.
void Window_ShowYcbcr(const uint8_t* src, uint32_t w, uint32_t h, uint32_t strideBytes);
// Called once, on the window's thread, when the user closes the window.
void Window_SetCloseHandler(void (*handler)());
// Closes the window and ends its thread.
void Window_Close();

// Fullscreen on or off (as F11 does); returns once the window has switched.
void Window_SetFullscreen(bool on);
bool Window_IsFullscreen();

// The number of pictures drawn into the window so far.
uint64_t Window_PresentedCount();
// Writes the latest picture at its own size as a PNG into the user's pictures folder
// ($XDG_PICTURES_DIR, else ~/Pictures when it exists), or else the working folder, and says where in
// a diagnostic. Returns the file's path ("" on failure, with a diagnostic). F12 calls it.
std::string Window_Screenshot();
// The window's own pixels as last drawn (packed RGB), read back from the renderer; false when the
// window is not open. Waits for the window's thread to draw once more.
bool Window_Capture(std::vector<uint8_t>* rgb, int* w, int* h);
