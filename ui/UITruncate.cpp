#include "ui/UITruncate.h"

#include <cstdlib>

#include "core/GLOBALS.h"
#include "core/sfstring.h"

namespace {
constexpr float kYardsPerMetre = 1.09361f;
constexpr int32_t kMaxDecimals = 9;
}  // namespace

float UITruncateDistanceToCorrespondWithString(float distance, int32_t decimals) {
    float result = 0.0f;
    if (distance > 0.0f) {
        if (decimals > kMaxDecimals) decimals = kMaxDecimals;
        if (decimals < 0) decimals = 0;
        char format[16];
        sfsnprintf(format, sizeof format, "%s%d%s", "%3.", static_cast<int>(decimals), "f");
        char text[16];
        // A distance too large for the buffer is cut short by the bounded print; the digits kept are the
        // leading ones, which no course distance reaches.
        sfsnprintf(text, sizeof text, format, static_cast<double>(distance));
        result = static_cast<float>(std::strtod(text, nullptr));
    }
    if (gg.options.metric) result *= kYardsPerMetre;
    return result;
}
