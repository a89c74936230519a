// The face of a game subscriber towards the UI runtime: it receives the commands and extern variables
// of movie scripts whose names start with its four-character signature, and draws the custom controls
// of its type.
#pragma once

#include <cstdint>

#include "uiruntime/ZIF.h"

// What per-frame callbacks and sequence steps receive: a subscriber (the variable-group part of a
// screen) or a sequence. Receivers convert it back to their own type by a static cast.
struct IZifSubscriberBase {};

class IZifSubscriber : public IZifSubscriberBase {
public:
    virtual ~IZifSubscriber() = default;
    virtual uint32_t GetSignature() = 0;
    virtual void FSCommand(const char* command, const char* argument) = 0;
    virtual void SetExternVariable(const char* name, const char* value) = 0;
    // True when the variable was answered (value filled).
    virtual bool GetExternVariable(const char* name, ZifExternValue& value) = 0;
    virtual void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) = 0;
    // True when the subscriber draws 3-D content that needs the renderer's 3-D state.
    virtual bool NeedRenderSwitch() = 0;
};

// The 32-bit signature of four characters, the first in the top byte.
constexpr uint32_t ZifSignature(char a, char b, char c, char d) {
    return (uint32_t{static_cast<unsigned char>(a)} << 24) | (uint32_t{static_cast<unsigned char>(b)} << 16) |
           (uint32_t{static_cast<unsigned char>(c)} << 8) | uint32_t{static_cast<unsigned char>(d)};
}
constexpr uint32_t ZifSignature(const char (&s)[5]) { return ZifSignature(s[0], s[1], s[2], s[3]); }

// The four characters of a signature as a text (out holds at least 5 bytes).
inline const char* ZifSignatureText(uint32_t signature, char* out) {
    out[0] = static_cast<char>(signature >> 24);
    out[1] = static_cast<char>(signature >> 16);
    out[2] = static_cast<char>(signature >> 8);
    out[3] = static_cast<char>(signature);
    out[4] = 0;
    return out;
}
