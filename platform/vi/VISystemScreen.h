// The platform's own message screen: a few lines of text in a small built-in font of the platform's own,
// light on a dark background, drawn into an external frame buffer without the graphics processor.
#pragma once

#include <cstdint>

// Fills a width x height frame buffer (Y'CbCr 4:2:2, rows `strideBytes` apart) with the screen for `text`:
// its lines (separated by '\n') one below the other, each centred, the block centred on the screen. The
// font is 5 x 7 dots: upper-case letters, digits, space and . , : ; ' - ! ? ( ) /; lower-case letters are
// drawn in upper case and any other character as a space. A dot covers a block of pixels that grows with
// the screen (2 x 3 on the game's 512 x 496 buffer); a line too long for the screen is cut at its edges.
void VISystemScreen_Draw(uint8_t* xfb, uint32_t width, uint32_t height, uint32_t strideBytes,
                         const char* text);

// The screen's colours (Y'CbCr): the background, a dark slate blue, and the text's luma (a light grey).
constexpr uint8_t kVISystemScreenY = 36, kVISystemScreenCb = 136, kVISystemScreenCr = 123;
constexpr uint8_t kVISystemScreenTextY = 208;
