// Pictures of 4 bytes a pixel scaled with linear filtering, for the window when it draws on the processor.
#pragma once

#include <cstdint>

// Scales the sw x sh picture SRC (rows srcPitch bytes apart) to dw x dh into DST (rows dstPitch bytes apart).
// Each byte of a pixel is filtered alone, so any channel order works. Output pixel centres map onto the
// source's ((x + 0.5) * sw / dw - 0.5, likewise for y), clamped to its edges; the two neighbours along
// each axis are weighted in 64ths, rounded to the nearest. A picture of its own size is copied as it is.
void ScaleLinear4(const uint8_t* src, uint32_t sw, uint32_t sh, uint32_t srcPitch, uint8_t* dst, uint32_t dw,
                  uint32_t dh, uint32_t dstPitch);
