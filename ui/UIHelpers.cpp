/*
 * Reads movie clip geometry through the runtime's variables, turns yards into localised distance
 * texts and tests the pointer against clip boxes. The distance formatters choose unit and wording
 * from gg.options.metric and write into the caller's buffer, doing nothing when it is null or its
 * size is not positive. UIMouseOverFlashItem chains the geometry part: absolute position and size
 * first, then the box for the clip's origin, then the edge tests. The text buffers are shared
 * globals without locking or ownership.
 */
#include "ui/UIHelpers.h"

#include <cstdio>
#include <cstring>

#include "core/Locale.h"
#include "core/sfstring.h"
#include "game/GamePlayer.h"
#include "game/GamePlayerManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "ui/UICheckedFormat.h"
#include "uiruntime/ZifAPI.h"

char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char gTertiaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char gHandicapTemporaryStringBuffer_UIHelpers[kUIHandicapStringBufferSize];

char* UIGetTemporaryStringBuffer() {
    return gTemporaryStringBuffer_UIHelpers;
}

namespace {

constexpr size_t kClipPathSize = 520;

// Reads one property as "clip.property". The 16 spare bytes cover the longest case: 519 path
// characters, "._height" with 8 and the terminator make 528 of 536. The result stays 0 if the
// runtime writes nothing.
float ReadClipValue(const char* clip, const char* property) {
    char name[kClipPathSize + 16];
    std::snprintf(name, sizeof name, "%s.%s", clip, property);
    float v = 0.0f;
    ZifGetInternalVariable(name, &v);
    return v;
}

}  // namespace

void UIGetXYWidthHeight(const char* clipPath, float* x, float* y, float* width, float* height,
                        uint8_t absolute) {
    if (clipPath == nullptr) return;
    char path[kClipPathSize];
    // The longest accepted path is 519 characters, since the terminator needs the last byte. A
    // refused or null path leaves the outputs untouched, so callers set them beforehand.
    if (std::strlen(clipPath) >= sizeof path) {
        Diag_Printf("ui: a clip path of %zu characters is longer than %zu; its position is not read",
                    std::strlen(clipPath), sizeof path - 1);
        return;
    }
    std::strcpy(path, clipPath);
    float sumX = ReadClipValue(path, "_x");
    float sumY = ReadClipValue(path, "_y");
    // Width and height must be read before the loop below shortens the path, because they belong
    // to the clip itself and not to an ancestor.
    if (width != nullptr) *width = ReadClipValue(path, "_width");
    if (height != nullptr) *height = ReadClipValue(path, "_height");
    if (absolute != 0 && (x != nullptr || y != nullptr)) {
        // Each pass cuts the last name off and adds the parent's position, down to a path without a ".".
        while (char* dot = std::strrchr(path, '.')) {
            *dot = 0;
            // For "a.b.c" the passes add the positions of "a.b" and then "a". Only positions are
            // summed; an ancestor's scale is not applied.
            sumX += ReadClipValue(path, "_x");
            sumY += ReadClipValue(path, "_y");
        }
    }
    if (x != nullptr) *x = sumX;
    if (y != nullptr) *y = sumY;
}

// ---- Distance texts ---------------------------------------------------------------------------------------

namespace {

constexpr float kMetresPerYard = 0.9144f;
constexpr int32_t kLieGreen = 9;
constexpr int32_t kLieFringe = 10;
constexpr int32_t kMaxGenericDecimals = 9;

// Languages 1 and 2 write the decimal comma.
void DecimalComma(char* out) {
    // Works on the finished text, so it has to run after the number has been formatted.
    const Locale_Language_e language = Locale_GetLanguage();
    if (language == LOCALE_LANGUAGE_0 || language == LOCALE_LANGUAGE_3) return;
    for (char* c = out; *c != 0; ++c)
        if (*c == '.') *c = ',';
}

// For wordings that carry no number: the localised text is copied as it is and never used as a
// format.
void Text(char* out, int32_t size, const char* key) {
    if (out != nullptr && size > 0) _sfstrcpy(nullptr, 0, out, Locale_GetString(key), static_cast<uint32_t>(size));
}

bool OnGreen(int32_t lie) { return lie == kLieGreen || lie == kLieFringe; }

}  // namespace

float UIConvert_YardsToMeters(float yards) { return yards * kMetresPerYard; }

void UIFormat_DistanceToPinString(PlayerNumber_t, float yards, char* out, int32_t size, int32_t lie) {
    if (out == nullptr || size <= 0) return;
    if (gg.options.metric != 0) {
        // On the green 0.1 yards is 0.091 metres, about 9 centimetres, and takes the fixed
        // centimetre text; 1.1 yards is 1.006 metres and takes the one-metre text. Off the green
        // the number is printed at every distance.
        const float m = yards * kMetresPerYard;
        if (OnGreen(lie) && F2I32(100.0f * m) < 10) {
            Text(out, size, "UI_HdCntPn");
        } else if (OnGreen(lie) && m > 0.9f && m < 1.1f) {
            Text(out, size, "UI_HdMtrPin");
        } else {
            UICheckedFormatLocalised(out, size, "UI_HdMtrsPin", "f", static_cast<double>(m));
            DecimalComma(out);
        }
        return;
    }
    // Feet are used at any length on the green, so 2 yards print as 6 feet there; elsewhere only
    // below one yard. Zero feet and one foot have wordings of their own.
    if (OnGreen(lie) || yards < 1.0f) {
        const int32_t f = F2I32(3.0f * yards);
        if (f < 1) Text(out, size, "UI_HdInchPn");
        else if (f == 1) UICheckedFormatLocalised(out, size, "UI_HdFtPn", "i", 1);
        else UICheckedFormatLocalised(out, size, "UI_HdFeetPn", "i", static_cast<int>(f));
        return;
    }
    const int32_t n = F2I32(yards);
    if (n == 1) UICheckedFormatLocalised(out, size, "UI_HdYdPn", "i", 1);
    else UICheckedFormatLocalised(out, size, "UI_HdYdsPn", "i", static_cast<int>(n));
}

void UIFormat_DistanceHitString(PlayerNumber_t player, float yards, char* out, int32_t size) {
    if (out == nullptr || size <= 0) return;
    // A player without a record (no players made, or outside 0 ... 3) has no putt.
    const bool known = GamePlayerMgr() != nullptr && player >= 0 && player < 4;
    // Shot type 0 counts as a putt. The range test in known comes first, so no record is fetched
    // for an invalid player.
    const bool putt = known && GetGamePlayerCoreShotInfo(player)->shotType == 0;
    if (gg.options.metric != 0) {
        const float m = yards * kMetresPerYard;
        // Unlike the distance to the pin, the short metric wordings apply here whatever the lie or
        // shot type.
        if (F2I32(100.0f * m) < 10) {
            Text(out, size, "UI_HdCent");
        } else if (m > 0.9f && m < 1.1f) {
            Text(out, size, "UI_Hd1Mtr");
        } else {
            UICheckedFormatLocalised(out, size, "UI_HdMtr", "f", static_cast<double>(m));
            DecimalComma(out);
        }
    } else if (putt || yards < 1.0f) {
        // Feet go out as a floating-point number here, while yards below are whole numbers with a
        // separate singular text.
        if (F2I32(3.0f * yards) < 1) Text(out, size, "UI_HdInchs");
        else UICheckedFormatLocalised(out, size, "UI_HdFt", "f", static_cast<double>(3.0f * yards));
    } else {
        const int32_t n = F2I32(yards);
        if (n < 1) Text(out, size, "UI_HdInchs");
        else if (n == 1) UICheckedFormatLocalised(out, size, "UI_HdYrd", "i", 1);
        else UICheckedFormatLocalised(out, size, "UI_HdYrds", "i", static_cast<int>(n));
    }
    // The dynamic camera's flag byte of the global record (set while it frames a relative shot state), and
    // the hide-distance flag that the ball-flight cameras keep.
    if (gg.cameraFlagByte != 0 || gg.hideDistance != 0) out[0] = 0;
}

// Works in yards or metres first, then switches to feet or centimetres for short distances or on
// request. The number and the unit word are joined by a format built here, not by a localised one.
void UIFormat_GenericDistanceString(float yards, char* out, int32_t size, int32_t decimals, int32_t flags) {
    if (out == nullptr || size <= 0) return;
    // A single digit keeps the built format within its 10 bytes: "%.9f %s" takes 8 with the
    // terminator.
    if (decimals < 0 || decimals > kMaxGenericDecimals) {
        Diag_Printf("ui: %d decimals for a distance are held to 0 ... %d", static_cast<int>(decimals),
                    kMaxGenericDecimals);
        decimals = decimals < 0 ? 0 : kMaxGenericDecimals;
    }
    char format[10];
    sfsnprintf(format, sizeof format, "%%.%df %%s", static_cast<int>(decimals));
    const bool metric = gg.options.metric != 0;
    const bool abbreviated = (flags & kUIDistanceAbbreviated) != 0;
    float x = metric ? yards * kMetresPerYard : yards;
    // Measured in the small unit: below 10 centimetres or 1 foot the text has no number.
    const float threshold = metric ? 10.0f : 1.0f;
    const float factor = metric ? 100.0f : 3.0f;
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wformat-nonliteral"
    // The large-unit flag wins when both unit flags are set. Without flags 0.8 yards becomes 2.4
    // feet, while 0.9 yards stays in yards. A negative distance also comes here and ends in the
    // text without a number.
    if ((flags & kUIDistanceLargeUnit) == 0 && (x < 0.9f || (flags & kUIDistanceSmallUnit) != 0)) {
        x *= factor;
        if (x < threshold) {
            Text(out, size, metric ? (abbreviated ? "UI_DistAbrvCent" : "UI_HdCent")
                                   : (abbreviated ? "UI_DistAbrvInches" : "UI_HdInchs"));
            return;
        }
        const char* unit = metric ? (abbreviated ? "UI_DistAbrvCent" : "UI_HdCent")
                                  : (abbreviated ? "UI_DistAbrvFeet" : "UI_DistFeet");
        sfsnprintf(out, static_cast<uint32_t>(size), format, static_cast<double>(x), Locale_GetString(unit));
        DecimalComma(out);
        return;
    }
    // With no decimals, everything between 0 and 2 prints as 1 with the singular unit, so 1.7
    // yards gives 1. Exactly 0 takes the plural below.
    if (x > 0.0f && x < 2.0f && decimals == 0) {
        const char* unit = metric ? (abbreviated ? "UI_DistAbrvMtr" : "UI_DistMtr")
                                  : (abbreviated ? "UI_DistAbrvYard" : "UI_DistYard");
        sfsnprintf(out, static_cast<uint32_t>(size), format, 1.0, Locale_GetString(unit));
        return;
    }
    const char* unit = metric ? (abbreviated ? "UI_DistAbrvMtrs" : "UI_CMtrs")
                              : (abbreviated ? "UI_DistAbrvYards" : "LOC_SC_YARDS");
    sfsnprintf(out, static_cast<uint32_t>(size), format, static_cast<double>(x), Locale_GetString(unit));
#pragma GCC diagnostic pop
}

// ---- Pointer geometry -------------------------------------------------------------------------------------

ZifRect UIMouseComputeBoxRect(float x, float y, float w, float h, float m, eFlashItemOrigin origin) {
    // The origin decides on which side of (x, y) the clip extends. A centred clip at x 100, 40
    // wide with margin 5, spans 75 to 125; with a right-hand origin the same clip spans 55 to 105.
    switch (origin) {
        case kFlashItemBottomLeft: return ZifRect{x - m, y - h - m, x + w + m, y + m};
        case kFlashItemTopRight: return ZifRect{x - w - m, y - m, x + m, y + h + m};
        case kFlashItemBottomRight: return ZifRect{x - w - m, y - h - m, x + m, y + m};
        case kFlashItemCentre: return ZifRect{x - w / 2.0f - m, y - h / 2.0f - m, x + w / 2.0f + m, y + h / 2.0f + m};
        default: return ZifRect{x - m, y - m, x + w + m, y + h + m};
    }
}

// A rectangle whose edges have crossed, as a large negative margin can make it, contains no point.
bool UIPointInRect(float px, float py, ZifRect r) {
    return r.left <= px && px <= r.right && r.top <= py && py <= r.bottom;
}

bool UIMouseOverFlashItem(const char* clipPath, float px, float py, float margin, uint32_t flags,
                          eFlashItemOrigin origin) {
    // The zeros matter when the path is null or too long: the box then is just the margin around
    // (0, 0).
    float x = 0.0f, y = 0.0f, w = 0.0f, h = 0.0f;
    UIGetXYWidthHeight(clipPath, &x, &y, &w, &h, 1);
    const ZifRect r = UIMouseComputeBoxRect(x, y, w, h, margin, origin);
    const bool rows = (flags & kUIMouseRowsOnly) != 0;
    const bool across = r.left <= px && px <= r.right;
    bool inside = rows ? (r.top <= py && py <= r.bottom) : UIPointInRect(px, py, r);
    // Extending up drops the top limit but keeps the bottom one, and the sideways limits still
    // hold unless only rows count. With both extend flags the whole height matches.
    if (!inside && (flags & kUIMouseExtendUp) != 0) inside = py <= r.bottom && (rows || across);
    if (!inside && (flags & kUIMouseExtendDown) != 0) inside = py >= r.top && (rows || across);
    return inside;
}
