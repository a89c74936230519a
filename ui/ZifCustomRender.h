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

    uint64_t mPreviousTime = 0;  // time-base ticks of the previous call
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

// Seconds of animation shared by every animated control.
extern float gSFXcounter;

// The text right behind the first occurrence of key in a control's parameters, or null.
const char* ZifFindParameter(const char* parameters, const char* key);
// Leading white space, an optional sign and decimal digits; stops at the first other character.
int32_t Zif_atoi(const char* text);
// As Zif_atoi, then an optional "." with digits and an optional exponent "e" with an optional "-".
float Zif_atof(const char* text);

// Empties the custom-render cache (screens do it at every transition: instances come and go with them).
void ZIF_EmptyCustomRenderCache();
