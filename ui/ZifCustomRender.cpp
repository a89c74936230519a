/*
 * Draws the parts of the interface movie that need code: a frame fitted around texts, a
 * four-colour gradient, animated texture units and the logo canvas with its zoom grid. Each
 * CustomRender receives a parameter text; most look values up in it by key through
 * ZifFindParameter, while the gradient and the logo read fixed character positions. The gradient
 * keeps its parsed colours in a small cache shared through ZIF, and the animation borrows the
 * global colour transform and the unit's own matrix, then puts both back after drawing.
 */
#include "ui/ZifCustomRender.h"

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "createplayer/LogoDesign.h"
#include "customise/UILogoEditor.h"
#include "graphics/DisplayStates.h"
#include "graphics/Primitives.h"
#include "graphics/TextureGroup.h"
#include "platform/base/Diag.h"
#include "platform/os/OS.h"
#include "uiruntime/ZIF.h"
#include "uiruntime/ZifAPI.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifDrawText.h"
#include "uiruntime/ZifFontFusion.h"
#include "uiruntime/ZifRenderer.h"

// Animation time in seconds, shared by all animated units. Each draw adds the time since that
// subscriber's previous draw.
float gSFXcounter = 0.0f;

namespace {

// The nine clips of a frame sized around texts: its name, and whether it takes the width or the height.
struct FrameClip {
    char name[12];
    bool setsWidth;
    bool setsHeight;
    bool right;   // at the maximum x
    bool bottom;  // at the maximum y
};
// Edge and centre pieces start at the minimum corner of their side and are stretched; corners are
// only moved. "b", for example, sits at the minimum x and maximum y and takes the full width.
const FrameClip kFrameClips[9] = {
    {"tl", false, false, false, false}, {"t", true, false, false, false},  {"tr", false, false, true, false},
    {"ml", false, true, false, false},  {"m", true, true, false, false},   {"mr", false, true, true, false},
    {"bl", false, false, false, true},  {"b", true, false, false, true},   {"br", false, false, true, true},
};

// The auto-size look-up: "_" + name (a leading underscore dropped) + "=" unless the name ends in one;
// the value, at most 63 characters, cut at the first "&". False when the key is missing.
bool FindTag(const char* parameters, const char* name, char (&tagValue)[64]) {
    tagValue[0] = 0;
    if (parameters == nullptr || name == nullptr) return false;
    if (*name == '_') ++name;
    char key[40];
    // At most 32 characters of the name are used, so the key with its underscore, equals sign and
    // end mark fits in 40. "l" becomes "_l=", and "_dyn3" becomes "_dyn3=".
    const size_t n = strnlen(name, 32);
    const bool endsInEquals = n > 0 && name[n - 1] == '=';
    std::snprintf(key, sizeof key, "_%.*s%s", static_cast<int>(n), name, endsInEquals ? "" : "=");
    const char* at = ZifFindParameter(parameters, key);
    if (at == nullptr) return false;
    size_t k = 0;
    // In "_l=-4&_t=2" the value of "l" is "-4". One place is kept for the end mark, so longer
    // values are cut at 63 characters.
    while (k < sizeof tagValue - 1 && at[k] != 0 && at[k] != '&') {
        tagValue[k] = at[k];
        ++k;
    }
    tagValue[k] = 0;
    return true;
}

// Eight hexadecimal digits at a position of the parameter text; 0 with a diagnostic when the text does
// not reach that far or the digits are not hexadecimal.
uint32_t GradientColour(const char* parameters, size_t length, size_t at) {
    // All eight digits must be present: a colour at character 15 needs a text of at least 23
    // characters.
    if (length < at + 8) {
        Diag_Printf("grad: the parameter text of %zu characters has no colour at character %zu; the colour is 0",
                    length, at);
        return 0;
    }
    uint32_t value = 0;
    for (size_t i = 0; i < 8; ++i) {
        const char c = parameters[at + i];
        if (!std::isxdigit(static_cast<unsigned char>(c))) {
            Diag_Printf("grad: the colour at character %zu of the parameter text is not hexadecimal; the colour "
                        "is 0",
                        at);
            return 0;
        }
        // The digit test above has left only 0-9, a-f and A-F, so anything above '9' is a letter.
        // "1A" gives 1, then 1 * 16 + 10 = 26. Eight digits fill the 32 bits exactly.
        value = value << 4 | static_cast<uint32_t>(c <= '9' ? c - '0' : (std::tolower(c) - 'a' + 10));
    }
    return value;
}

float ParamFloat(const char* parameters, const char* key, float fallback) {
    const char* at = ZifFindParameter(parameters, key);
    // The fallback covers only a missing key. A key that is present without a number after it
    // gives 0.
    return at != nullptr ? Zif_atof(at) : fallback;
}

// Values in a rendering unit are stored with the high byte first; building them byte by byte works
// on either host byte order and at any alignment.
uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
float BeF32(const uint8_t* p) {
    const uint32_t w = Be32(p);
    float f;
    std::memcpy(&f, &w, 4);
    return f;
}
void PutBeF32(uint8_t* p, float f) {
    uint32_t w;
    std::memcpy(&w, &f, 4);
    p[0] = static_cast<uint8_t>(w >> 24);
    p[1] = static_cast<uint8_t>(w >> 16);
    p[2] = static_cast<uint8_t>(w >> 8);
    p[3] = static_cast<uint8_t>(w);
}

}  // namespace

const char* ZifFindParameter(const char* parameters, const char* key) {
    if (parameters == nullptr || key == nullptr || *key == 0) return nullptr;
    // A plain substring search where the first match wins. Keys should carry their underscore and
    // equals sign, or a shorter key can match inside a longer one.
    const char* at = std::strstr(parameters, key);
    return at != nullptr ? at + std::strlen(key) : nullptr;
}

int32_t Zif_atoi(const char* text) {
    if (text == nullptr) return 0;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    bool negative = false;
    if (*text == '-' || *text == '+') negative = *text++ == '-';
    int64_t value = 0;
    while (*text >= '0' && *text <= '9') {
        value = value * 10 + (*text++ - '0');
        // The cap is 2^31, one above the largest positive result, so that both ends can be
        // reached: "99999999999" gives 2147483647 and "-99999999999" gives -2147483648.
        if (value > 0x80000000LL) value = 0x80000000LL;  // keep the sum bounded
    }
    return static_cast<int32_t>(negative ? -value : (value > 0x7FFFFFFF ? 0x7FFFFFFF : value));
}

float Zif_atof(const char* text) {
    if (text == nullptr) return 0.0f;
    while (std::isspace(static_cast<unsigned char>(*text))) ++text;
    float sign = 1.0f;
    if (*text == '-' || *text == '+') sign = *text++ == '-' ? -1.0f : 1.0f;
    // "-1.5e2" goes through as sign -1, value 1, then 1.5, then times 10^2, giving -150. Reading
    // stops at the first character that does not fit, and a text without digits gives 0.
    double value = 0.0;
    while (*text >= '0' && *text <= '9') value = value * 10.0 + (*text++ - '0');
    if (*text == '.') {
        ++text;
        double scale = 0.1;
        while (*text >= '0' && *text <= '9') {
            value += (*text++ - '0') * scale;
            scale *= 0.1;
        }
    }
    if (*text == 'e' || *text == 'E') {
        ++text;
        bool negativeExponent = false;
        if (*text == '-') {
            negativeExponent = true;
            ++text;
        }
        int32_t exponent = 0;
        while (*text >= '0' && *text <= '9') {
            // Digits after the exponent reaches 400 are read but not added, so it stays below 4000
            // and cannot overflow.
            if (exponent < 400) exponent = exponent * 10 + (*text - '0');
            ++text;
        }
        value *= std::pow(10.0, negativeExponent ? -exponent : exponent);
    }
    return static_cast<float>(sign * value);
}

// ---- the custom-render cache ------------------------------------------------------------------------------

void ZIF_EmptyCustomRenderCache() {
    // Zeroed rows count as empty, since the look-up does not accept instance 0.
    std::memset(ZIF::gCustomRenderCache, 0, sizeof ZIF::gCustomRenderCache);
    ZIF::gCustomRenderCacheIndex = 0;
    ZIF::gCustomRenderCacheTemp = 0;
}

// ---- "size" -------------------------------------------------------------------------------------------

void ZifAutoSizeSubscriber::CustomRender(const char*, const char* target, ZifRUFile_t*, const char* parameters) {
    char tagValue[64];
    // "_ok=1" marks a frame that needs no fitting, so the texts are not measured again.
    if (FindTag(parameters, "ok", tagValue) && tagValue[0] == '1') return;
    if (target == nullptr) return;
    char base[128];
    const char* slash = std::strrchr(target, '/');
    // The base is the target's path up to and including its last slash: "/a/b/c" gives "/a/b/".
    // The texts and the nine clips are looked up beside the target. Without a slash the base is
    // empty.
    const size_t baseLength = slash != nullptr ? static_cast<size_t>(slash - target + 1) : 0;
    std::snprintf(base, sizeof base, "%.*s", static_cast<int>(baseLength < 127 ? baseLength : 127), target);
    // Starting from reversed extremes lets the first corner replace all four.
    float minX = 9999.0f, minY = 9999.0f, maxX = -9999.0f, maxY = -9999.0f;
    bool anySize = false;
    ZifFontFusion* fonts = GetFontFusion();
    char key[8] = "_dyn0";
    char path[256];
    for (int32_t i = 1; i <= 9; ++i) {
        key[4] = static_cast<char>('0' + i);
        // The texts must be numbered from _dyn1 without a gap, because the first missing one ends
        // the search. A text that cannot be measured ends it too.
        if (!FindTag(parameters, key, tagValue)) break;
        std::snprintf(path, sizeof path, "%s%s", base, tagValue);
        int32_t width = 0, height = 0, lines = 0;
        if (fonts == nullptr || fonts->MeasureTextSize(path, nullptr, width, height, lines) == 0) break;
        // An empty text has no height either; it then adds only its own position to the bounds.
        if (width == 0) height = 0;
        if (width > 0 && height > 0) anySize = true;
        float x = 0.0f, y = 0.0f;
        char property[280];
        std::snprintf(property, sizeof property, "%s._x", path);
        ZifGetInternalVariable(property, &x);
        std::snprintf(property, sizeof property, "%s._y", path);
        ZifGetInternalVariable(property, &y);
        const float corners[2][2] = {{x, y}, {x + static_cast<float>(width), y + static_cast<float>(height)}};
        for (const auto& c : corners) {
            minX = c[0] < minX ? c[0] : minX;
            minY = c[1] < minY ? c[1] : minY;
            maxX = c[0] > maxX ? c[0] : maxX;
            maxY = c[1] > maxY ? c[1] : maxY;
        }
    }
    // With nothing but empty texts the clips keep their places and gotoOk is not called.
    if (!anySize) return;
    ZifCallFunction("gotoOk", nullptr, base, 0);
    int32_t margin = 0;
    // Margins are added to the edges, so a negative "l" or "t" and a positive "r" or "b" enlarge
    // the frame: a left edge of 20 with "_l=-4" moves to 16.
    if (FindTag(parameters, "l", tagValue) && std::sscanf(tagValue, "%d", &margin) == 1) minX += margin;
    margin = 0;
    if (FindTag(parameters, "t", tagValue) && std::sscanf(tagValue, "%d", &margin) == 1) minY += margin;
    margin = 0;
    if (FindTag(parameters, "r", tagValue) && std::sscanf(tagValue, "%d", &margin) == 1) maxX += margin;
    margin = 0;
    if (FindTag(parameters, "b", tagValue) && std::sscanf(tagValue, "%d", &margin) == 1) maxY += margin;
    float width = maxX - minX;
    // Margins can make the edges cross. With a minimum of 10 and a maximum of 7 the width becomes
    // 1 and the maximum 11, so the right-hand clips still match the stretched ones.
    if (width < 1.0f) {
        width = 1.0f;
        maxX = minX + 1.0f;
    }
    float height = maxY - minY;
    if (height < 1.0f) {
        height = 1.0f;
        maxY = minY + 1.0f;
    }
    char property[300];
    for (const FrameClip& clip : kFrameClips) {
        std::snprintf(property, sizeof property, "%s%s._x", base, clip.name);
        ZifSetInternalVariable(property, clip.right ? maxX : minX);
        std::snprintf(property, sizeof property, "%s%s._y", base, clip.name);
        ZifSetInternalVariable(property, clip.bottom ? maxY : minY);
        if (clip.setsWidth) {
            std::snprintf(property, sizeof property, "%s%s._width", base, clip.name);
            ZifSetInternalVariable(property, width);
        }
        if (clip.setsHeight) {
            std::snprintf(property, sizeof property, "%s%s._height", base, clip.name);
            ZifSetInternalVariable(property, height);
        }
    }
}

// ---- "grad" -------------------------------------------------------------------------------------------

void ZifGradientSubscriber::CustomRender(const char*, const char*, ZifRUFile_t* unit, const char* parameters) {
    uint32_t colours[4] = {};
    bool cached = false;
    const uint32_t instance = ZIF::gCustomRenderCacheTemp;
    for (const auto& entry : ZIF::gCustomRenderCache)
        if (instance != 0 && entry[0] == instance) {
            for (int k = 0; k < 4; ++k) colours[k] = entry[1 + k];
            cached = true;
            break;
        }
    if (!cached) {
        const size_t length = parameters != nullptr ? std::strlen(parameters) : 0;
        // Fixed positions, 13 characters apart: eight digits and the five characters up to the
        // next colour. The text must therefore hold at least 62 characters, and its layout cannot
        // change without these numbers.
        const size_t positions[4] = {15, 28, 41, 54};
        for (int k = 0; k < 4; ++k) colours[k] = parameters != nullptr ? GradientColour(parameters, length, positions[k]) : 0;
        uint32_t* entry = ZIF::gCustomRenderCache[ZIF::gCustomRenderCacheIndex];
        entry[0] = instance;
        for (int k = 0; k < 4; ++k) entry[1 + k] = colours[k];
        // Six rows are reused in turn, so the seventh new instance replaces the oldest one.
        ZIF::gCustomRenderCacheIndex = (ZIF::gCustomRenderCacheIndex + 1) % 6;
        ZIF::gCustomRenderCacheTemp = 0;
    }
    float rgba[4][4];
    for (int k = 0; k < 4; ++k) {
        // The colours go to the unit in the reverse order of the text: the one at 54 first.
        const uint32_t c = colours[3 - k];
        float* out = rgba[k];
        out[0] = static_cast<float>((c >> 24) & 0xFF) / 255.0f;
        out[1] = static_cast<float>((c >> 16) & 0xFF) / 255.0f;
        out[2] = static_cast<float>((c >> 8) & 0xFF) / 255.0f;
        // Alpha runs to 0.5 and not to 1: 255 gives 255 / 510 = 0.5 and 128 gives about 0.25. The
        // colour channels use the full range.
        out[3] = static_cast<float>(c & 0xFF) / 510.0f;
        if (!ZIF::gCurrentColorTransfIsIdentity)
            for (int j = 0; j < 4; ++j) {
                // The first four terms of the transform multiply and the last four add; the sum is
                // clamped because it can leave the range 0 to 1.
                const float v = out[j] * ZIF::gCurrentColourTransform[j] + ZIF::gCurrentColourTransform[4 + j];
                out[j] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            }
        // Nearly opaque alphas are lifted to one value slightly above one half. Without a colour
        // transform that takes in 254 (0.49804) and 255, but not 253 (0.49608).
        if (out[3] >= 0.49615f) out[3] = 0.503937f;
    }
    ZifDrawRenderingUnitColor(unit, 0, rgba);
}

// ---- "sfx2" -------------------------------------------------------------------------------------------

void ZifTxtAnimatedSubscriber::CustomRender(const char*, const char*, ZifRUFile_t* unit, const char* parameters) {
    const uint64_t now = static_cast<uint64_t>(OSGetTime());
    // The first draw adds no time, as there is no earlier draw to measure from.
    const float dt = mPreviousTime == 0 ? 0.0f
                                        : static_cast<float>(static_cast<double>(now - mPreviousTime) /
                                                             static_cast<double>(OS_TIMER_CLOCK));
    mPreviousTime = now;
    const char* at = ZifFindParameter(parameters, "_animate=");
    const int32_t animate = at != nullptr ? Zif_atoi(at) : 0;
    // The limits are percentages, so the default of 100 becomes a factor of 1 and leaves the
    // colour at full strength.
    const float minAlpha = ParamFloat(parameters, "_minalpha=", 100.0f) * 0.01f;
    const float maxAlpha = ParamFloat(parameters, "_maxalpha=", 100.0f) * 0.01f;
    const float minC[3] = {ParamFloat(parameters, "_redmin=", 100.0f) * 0.01f,
                           ParamFloat(parameters, "_greenmin=", 100.0f) * 0.01f,
                           ParamFloat(parameters, "_bluemin=", 100.0f) * 0.01f};
    const float maxC[3] = {ParamFloat(parameters, "_redmax=", 100.0f) * 0.01f,
                           ParamFloat(parameters, "_greenmax=", 100.0f) * 0.01f,
                           ParamFloat(parameters, "_bluemax=", 100.0f) * 0.01f};
    const float rateAlpha = ParamFloat(parameters, "_ratealpha=", 1.0f);
    const float xdir = ParamFloat(parameters, "_xdirection=", 0.0f);
    const float ydir = ParamFloat(parameters, "_ydirection=", 0.0f);
    const float offset = ParamFloat(parameters, "_offset=", 0.0f);
    const float scaleAmount = ParamFloat(parameters, "_scaleamount=", 0.0f);
    const float rotSpeed = ParamFloat(parameters, "_rotspeed=", 0.0f);

    // The first record's transform terms: a b tx / c d ty.
    uint8_t* terms = nullptr;
    // The six terms are edited in place from byte 12 of the first record. A unit without data or
    // shorter than a record header is drawn without changes to its matrix.
    if (unit != nullptr && unit->data.get() != nullptr && unit->size >= static_cast<uint32_t>(kZifRecordHeaderBytes))
        terms = unit->data.get() + 12;
    if (unit != nullptr) unit->cursor = 0;
    // Starts as the identity matrix, used when the unit has no terms to read.
    float saved[6] = {1.0f, 0.0f, 0.0f, 0.0f, 1.0f, 0.0f};
    if (terms != nullptr)
        for (int k = 0; k < 6; ++k) saved[k] = BeF32(terms + 4 * k);
    float a = saved[0], b = saved[1], tx = saved[2], c = saved[3], d = saved[4], ty = saved[5];

    const float s = std::sin(gSFXcounter + offset);
    const float k = std::cos(gSFXcounter + offset);
    // Mode 4 overwrites a to d further down, so rotating or scaling them here would be wasted.
    if (animate != 4) {
        if (rotSpeed != 0.0f) {
            const float theta = offset + rotSpeed * gSFXcounter;
            const float ct = std::cos(theta), st = std::sin(theta);
            // Each row is turned using its old values, which is why the results go to temporaries
            // first. A quarter turn takes (1, 0) to (0, -1) and (0, 1) to (1, 0).
            const float na = a * ct + b * st, nb = -a * st + b * ct;
            const float nc = c * ct + d * st, nd = -c * st + d * ct;
            a = na, b = nb, c = nc, d = nd;
        }
        if (scaleAmount != 0.0f) {
            // The scale swings around the original size: an amount of 0.2 moves a between 0.8 and
            // 1.2 times its value as the cosine runs from -1 to 1.
            a += scaleAmount * a * k;
            b += scaleAmount * b * s;
            c -= scaleAmount * c * s;
            d += scaleAmount * d * k;
        }
    }
    switch (animate) {
    case 1:
    case 4:
        // A steady scroll: with offset 0, a counter of 10 and a direction of 0.5 the shift is 5.
        // Mode 2 follows an ellipse instead and mode 3 a mixed wave. Any other mode keeps the
        // unit's own shift.
        tx = offset + gSFXcounter * xdir;
        ty = offset + gSFXcounter * ydir;
        if (animate == 4) a = b = c = d = scaleAmount;
        break;
    case 2:
        tx = s * xdir;
        ty = k * ydir;
        break;
    case 3:
        tx = xdir * (s + std::sin(k));
        ty = ydir * (k + std::cos(s));
        break;
    default: break;
    }
    // Keeps the shift within 32 either way while the counter grows without limit; the sign is
    // kept, so 70 becomes 6 and -40 becomes -8.
    if (tx >= 32.0f || tx <= -32.0f) tx = std::fmod(tx, 32.0f);
    if (ty >= 32.0f || ty <= -32.0f) ty = std::fmod(ty, 32.0f);
    // Advanced after the matrix terms are worked out, so the colour wave below already uses the
    // new time.
    gSFXcounter += dt;

    float savedTransform[8];
    std::memcpy(savedTransform, ZIF::gCurrentColourTransform, sizeof savedTransform);
    const uint8_t savedIdentity = ZIF::gCurrentColorTransfIsIdentity;
    const float q = std::cos(offset + rateAlpha * gSFXcounter);
    for (int j = 0; j < 3; ++j) {
        // The cosine runs from -1 to 1 and is mapped onto minimum to maximum: for 0.2 and 1.0 half
        // is 0.4, which gives 0.2, 0.6 and 1.0 at -1, 0 and 1.
        const float half = (maxC[j] - minC[j]) / 2.0f;
        ZIF::gCurrentColourTransform[j] = maxC[j] - half + q * half;
    }
    const float halfAlpha = (maxAlpha - minAlpha) / 2.0f;
    // Alpha is multiplied into the current transform, so a faded parent still fades the unit. The
    // three colour factors above replace the current ones.
    ZIF::gCurrentColourTransform[3] = savedTransform[3] * (maxAlpha - halfAlpha + q * halfAlpha);
    // The flag must be cleared, or drawing code that tests it, as the gradient does, would skip
    // the transform.
    ZIF::gCurrentColorTransfIsIdentity = 0;
    if (terms != nullptr) {
        const float values[6] = {a, b, tx, c, d, ty};
        for (int j = 0; j < 6; ++j) PutBeF32(terms + 4 * j, values[j]);
    }
    ZifDrawRenderingUnitColor(unit, 0, nullptr);
    if (terms != nullptr)
        for (int j = 0; j < 6; ++j) PutBeF32(terms + 4 * j, saved[j]);
    std::memcpy(ZIF::gCurrentColourTransform, savedTransform, sizeof savedTransform);
    ZIF::gCurrentColorTransfIsIdentity = savedIdentity;
}

// ---- "tlgo" -------------------------------------------------------------------------------------------

float ZifTatLogoSubscriber::gridColor = 0.0f;

void ZifTatLogoSubscriber::CustomRender(const char*, const char*, ZifRUFile_t* unit, const char* parameters) {
    // Character 17 asks for the editor's zoomed view; it is read only when the text reaches it.
    const bool zoom = parameters != nullptr && strnlen(parameters, 18) > 17 && parameters[17] == '1';
    const UILogoEditor& editor = gUILogoEditor;
    // The texture the designer last uploaded into, in the shape being edited.
    TX_STextureGroup* group = ptgCurTattooTexGroup;
    if (group == nullptr || group->textureCount <= 0 || group->textures == nullptr || unit == nullptr) return;
    // A nonzero shape is the wide canvas of 128 by 32 texels; otherwise, or without a design
    // manager, it is 64 by 64.
    const bool wide = gFE_LogoDesignMgr != nullptr && gFE_LogoDesignMgr->shape != 0;
    const float w = wide ? 128.0f : 64.0f;
    const float h = wide ? 32.0f : 64.0f;
    // The canvas's border texel is never shown.
    float u0 = 1.0f / w, u1 = (w - 1.0f) / w, v0 = 1.0f / h, v1 = (h - 1.0f) / h;
    if (zoom) {
        // View coordinates start inside the border, hence the added 1: x 10 and width 20 on the
        // square canvas show texels 11 to 31, or 11/64 to 31/64.
        u0 = (1.0f + editor.mViewX) / w;
        u1 = (1.0f + editor.mViewX + editor.mViewW) / w;
        v0 = (1.0f + editor.mViewY) / h;
        v1 = (1.0f + editor.mViewY + editor.mViewH) / h;
    }
    float left = 0.0f, bottom = 0.0f, right = 0.0f, top = 0.0f;
    Zif_GetRectFromRenderingUnit(unit, &left, &bottom, &right, &top);

    DS_SDisplayStates& ds = gDisplayStates;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->bUseCurrentTransform = 0;
    ds.spTextureGroup = group;
    ds.spTexture = &group->textures[0];
    ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
    ds.uiMaterialFlags = DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    // The flush has to follow the state and change bits and come before the primitives, so that
    // they are drawn with this texture.
    DS_vFlushStateChanges();
    // Strip order: the two top corners, then the two bottom ones. The texture coordinates below
    // must keep the same order.
    const float positions[4][4] = {
        {left, top, 0.0f, 1.0f}, {right, top, 0.0f, 1.0f}, {left, bottom, 0.0f, 1.0f}, {right, bottom, 0.0f, 1.0f}};
    const float uvs[4][4] = {{u0, v0, 0.0f, 1.0f}, {u1, v0, 0.0f, 1.0f}, {u0, v1, 0.0f, 1.0f}, {u1, v1, 0.0f, 1.0f}};
    float colours[4][4];
    for (auto& c : colours) c[0] = c[1] = c[2] = c[3] = 0.5f;
    PR_vAddPrimsToDisplayList(PR_TRIANGLESTRIP, positions, colours, uvs, 4);

    // The grid appears only when zoomed in to less than a third of the visible canvas: 3 * width <
    // 62 on the square one, so 20 texels pass and 21 do not. The test for a positive width also
    // protects the division further down.
    if (!zoom || !(editor.mViewW > 0.0f) || !(3.0f * editor.mViewW < w - 2.0f)) return;
    gridColor += 0.005f;
    if (gridColor > 1.0f) gridColor = 0.0f;
    // The grey rises and falls instead of jumping back: counters of 0.25 and 0.75 both give 0.25,
    // with a peak of 0.5. One cycle takes about 200 draws of the grid.
    const float grey = gridColor <= 0.5f ? gridColor : 1.0f - gridColor;
    // The lines carry no texture coordinates, so the texture flag must be off and flushed before
    // they are added.
    ds.uiMaterialFlags = 0;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    DS_vFlushStateChanges();
    float line[2][4];
    float lineColours[2][4];
    for (auto& c : lineColours) c[0] = c[1] = c[2] = grey, c[3] = 0.5f;
    // Lines every texel of the view, the first one where the next whole texel starts.
    const float height = bottom - top;
    const float width = right - left;
    if (editor.mViewH > 0.0f) {
        const float step = height / editor.mViewH;
        const float fraction = editor.mViewY - std::floor(editor.mViewY);
        // With a view y of 3.25 and a step of 10 the fraction is 0.25, and the first line falls
        // 7.5 below the top. The step test in the condition stops a zero or negative height from
        // looping forever.
        for (float y = top + step * (1.0f - fraction); step > 0.0f && y < bottom; y += step) {
            const float l[2][4] = {{left, y, 0.0f, 1.0f}, {right, y, 0.0f, 1.0f}};
            std::memcpy(line, l, sizeof line);
            PR_vAddPrimsToDisplayList(PR_LINES, line, lineColours, nullptr, 2);
        }
    }
    const float step = width / editor.mViewW;
    const float fraction = editor.mViewX - std::floor(editor.mViewX);
    // The same rule across the view: at a whole view x the first line lies one full step in, not
    // on the left edge.
    for (float x = left + step * (1.0f - fraction); step > 0.0f && x < right; x += step) {
        const float l[2][4] = {{x, top, 0.0f, 1.0f}, {x, bottom, 0.0f, 1.0f}};
        std::memcpy(line, l, sizeof line);
        PR_vAddPrimsToDisplayList(PR_LINES, line, lineColours, nullptr, 2);
    }
}
