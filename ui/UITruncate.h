// Makes a stored distance agree with the text the screens print for it, so two distances that read the
// same on screen also compare equal.
#pragma once

#include <cstdint>

// The distance as printed with "%3.Nf" (N = decimals, at most 9) and read back; 0 for a distance of 0 or
// below. With metric units on, the result is then multiplied by 1.09361: the distance itself is printed as
// it is, without a conversion to metres.
float UITruncateDistanceToCorrespondWithString(float distance, int32_t decimals);
