// A game subscriber of the UI runtime: receives the commands and extern variables of movie scripts whose
// names start with its four-character signature, and draws the custom controls of its type.
#pragma once

#include <cstdint>

#include "uiruntime/ZIF.h"

class IZifSubscriber {
public:
    explicit IZifSubscriber(uint32_t signature) : mSignature(signature) {}
    virtual ~IZifSubscriber() = default;

    uint32_t GetSignature() const { return mSignature; }

    virtual void FSCommand(const char* /*command*/, const char* /*args*/) {}
    virtual void SetExternVariable(const char* /*name*/, const char* /*value*/) {}
    // Non-zero when the variable was answered (type and value set).
    virtual int GetExternVariable(const char* /*name*/, ZifExternVariable* /*type*/, void** /*value*/) { return 0; }
    // True when the subscriber draws 3-D content that needs the renderer's 3-D state.
    virtual bool NeedRenderSwitch() { return false; }
    virtual void CustomRender(const char* /*name*/, const char* /*target*/, ZifRUFile_t* /*unit*/,
                              const char* /*parameters*/) {}

private:
    uint32_t mSignature;
};

// The 32-bit signature of four characters, the first in the top byte.
constexpr uint32_t ZifSignature(char a, char b, char c, char d) {
    return (uint32_t{static_cast<unsigned char>(a)} << 24) | (uint32_t{static_cast<unsigned char>(b)} << 16) |
           (uint32_t{static_cast<unsigned char>(c)} << 8) | uint32_t{static_cast<unsigned char>(d)};
}
