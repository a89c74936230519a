// The custom-render subscribers: movies place custom controls whose drawing the runtime hands to the
// subscriber of the control's signature.
#pragma once

#include "ui/ZifSubscriberBasic.h"
#include "uiruntime/TArrayInternal.h"

struct CA_SCamera;
struct TSFXSequencer;

// One effect shown by an "isfx" control: the running effect, the control's target path, whether the
// control was drawn since the last ageing walk, and its size factor.
struct SFXRepository {
    TSFXSequencer* effect;  // null once the effect system has ended it
    char instanceName[64];
    int32_t state;          // kSFXDrawn or kSFXNotDrawn
    int32_t createdWord;    // 1 from creation
    float sizeFactor;
};
constexpr int32_t kSFXDrawn = 1;
constexpr int32_t kSFXNotDrawn = 2;

// Effects of the game's effect system drawn inside movies: a control's name (behind the signature) is the
// effect's name. Each control keeps one effect for as long as it is drawn every frame.
class ZifSFXSubscriber : public ZifSubscriberBasic {
public:
    ZifSFXSubscriber();
    ~ZifSFXSubscriber() override;
    uint32_t GetSignature() override { return ZifSignature("isfx"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return true; }

    // Starts an effect for an instance (null: "_" and the list count), replacing that instance's old one.
    // The entry's index, or -1 when the effect could not be created.
    int32_t StartNewSFX(const char* instanceName, const char* effectName, const float* position);
    // Once a frame: an entry drawn since the previous walk waits for the next; one not drawn since then
    // has its effect told to finish and leaves the list.
    void AgeEffects();
    // Ends an effect: it loses its owner and, by its kind, is finished now or left to run out its length.
    static void TellEffectToFinish(TSFXSequencer* effect);

    TArrayInternal<SFXRepository> mEffects;
    CA_SCamera* mSavedCamera = nullptr;
    CA_SCamera* mCamera = nullptr;

private:
    void DrawEffect(TSFXSequencer* effect);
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

// The logo-editor canvas: the logo being edited, whole or the editor's zoomed view with a texel grid.
class ZifTatLogoSubscriber : public ZifSubscriberBasic {
public:
    uint32_t GetSignature() override { return ZifSignature("tlgo"); }
    void CustomRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) override;
    bool NeedRenderSwitch() override { return false; }

    // The grid's grey level: up 0.005 each frame the grid is drawn, from above 1 back to 0.
    static float gridColor;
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
