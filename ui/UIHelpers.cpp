#include "ui/UIHelpers.h"

#include <cstdio>
#include <cstring>

#include "platform/base/Diag.h"
#include "uiruntime/ZifAPI.h"

char gTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];
char gSecondaryTemporaryStringBuffer_UIHelpers[kUITemporaryStringBufferSize];

char* UIGetTemporaryStringBuffer() {
    return gTemporaryStringBuffer_UIHelpers;
}

namespace {

constexpr size_t kClipPathSize = 520;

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
    if (std::strlen(clipPath) >= sizeof path) {
        Diag_Printf("ui: a clip path of %zu characters is longer than %zu; its position is not read",
                    std::strlen(clipPath), sizeof path - 1);
        return;
    }
    std::strcpy(path, clipPath);
    float sumX = ReadClipValue(path, "_x");
    float sumY = ReadClipValue(path, "_y");
    if (width != nullptr) *width = ReadClipValue(path, "_width");
    if (height != nullptr) *height = ReadClipValue(path, "_height");
    if (absolute != 0 && (x != nullptr || y != nullptr)) {
        // Each pass cuts the last name off and adds the parent's position, down to a path without a ".".
        while (char* dot = std::strrchr(path, '.')) {
            *dot = 0;
            sumX += ReadClipValue(path, "_x");
            sumY += ReadClipValue(path, "_y");
        }
    }
    if (x != nullptr) *x = sumX;
    if (y != nullptr) *y = sumY;
}
