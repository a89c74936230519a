// Pictures of Y'CbCr 4:2:2 (the external frame buffer's pixels) turned into R'G'B'.
//
// Two pixels lie in four bytes Y0 Cb Y1 Cr, the pair sharing its chroma, in ITU-R BT.601 studio range
// (Y' 16..235, Cb and Cr 16..240 around 128). They become R'G'B' by the inverse of the display copy's
// conversion, each result rounded to the nearest integer (halves away from zero) and clamped to 0..255:
//   R = 1.164383 (Y - 16)                      + 1.596027 (Cr - 128)
//   G = 1.164383 (Y - 16) - 0.391762 (Cb - 128) - 0.812968 (Cr - 128)
//   B = 1.164383 (Y - 16) + 2.017232 (Cb - 128)
// in double precision, the terms added in the order written. Every function here gives the same bytes.
#pragma once

#include <cstdint>

void Ycbcr_ToRgb(uint8_t y, uint8_t cb, uint8_t cr, uint8_t rgb[3]);

// A width x height picture whose rows start `strideBytes` apart, into packed RGB (3 bytes a pixel, rows
// width * 3 bytes apart). An odd last pixel takes the first half of its pair.
void Ycbcr_PictureToRgb(const uint8_t* src, uint32_t width, uint32_t height, uint32_t strideBytes, uint8_t* rgb);

// The same picture into 4 bytes a pixel, rows `pitchBytes` apart: B, G, R, 255 in memory order, or R, G,
// B, 255 with `rgbOrder`.
void Ycbcr_PictureToRgbx(const uint8_t* src, uint32_t width, uint32_t height, uint32_t strideBytes, uint8_t* out,
                         uint32_t pitchBytes, bool rgbOrder);
