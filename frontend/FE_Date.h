// Dates packed into one integer, as the profile's date fields and the sale seed store them.
#pragma once

#include <cstdint>

// c + a × 10,000 + b × 1,000,000; called with (month, day, year), so 31 December 2007 is 31,122,007.
int32_t FE_DateToInt(int a, int b, int c);
