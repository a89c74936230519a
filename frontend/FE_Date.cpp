/*
 * Packs three numbers into one integer, adding in 64 bits.
 */
#include "frontend/FE_Date.h"

int32_t FE_DateToInt(int a, int b, int c) {
    return static_cast<int32_t>(int64_t{c} + int64_t{a} * 10000 + int64_t{b} * 1000000);
}
