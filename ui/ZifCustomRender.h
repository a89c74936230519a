// The custom-render subscribers: movies place custom controls whose drawing the runtime hands to the
// subscriber of the control's signature.
#pragma once

#include "ui/ZifSubscriberBasic.h"

// Effects of the game's effect system drawn inside movies.
class ZifSFXSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("isfx"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return true; }
};

// Animated custom controls.
class ZifTxtAnimatedSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("sfx2"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return false; }
};

// Panels sized around dynamic texts.
class ZifAutoSizeSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("size"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return false; }
};

// Four-colour gradients.
class ZifGradientSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("grad"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return false; }
};

// The logo-editor canvas.
class ZifTatLogoSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("tlgo"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return false; }
};

// Three names whose controls are simply not drawn.
class ZifCharThumbSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("thmb"); }
    bool NeedRenderSwitch() override { return false; }
};
class ZifScreenRegistrationSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("sreg"); }
    bool NeedRenderSwitch() override { return false; }
};
class ZifTickerSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("tick"); }
    bool NeedRenderSwitch() override { return false; }
};

// Empties the custom-render cache (screens do it at every transition: instances come and go with them).
void ZIF_EmptyCustomRenderCache();
