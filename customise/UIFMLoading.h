// The create-a-golfer editor's three companion screens: the loading screen shown while the editor's
// golfer, clubs or clothing stream in (also used by career screens while they load a golfer), the golfer
// screen whose movie layer frames the viewer golfer while the editor is open, and a help popup.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UIFMLoading : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("fmld"); }
    // Bound in any state.
    void Init();
    // Every button is swallowed while the loading screen is up.
    int32_t HandleInput(int32_t) override { return 0; }
    int32_t HandleMouseInput(float, float) override { return 2; }
    // Only when not shown: the 3-D scene stops being drawn behind the movies, priority 3, then the
    // framework's Show. A second Show while shown does nothing.
    void Show() override;
    // Only when shown.
    void Hide() override;
    // The close sequence keeps the 3-D scene hidden for 60 more passes, so a golfer that finished
    // loading is drawn only after the screen has gone.
    void BuildCustomCloseScreenSequence() override;
    static TZifSequenceStatus Enable3DDrawingSequence_func(IZifSubscriberBase* handle, bool, void*);

    int32_t mShown = 0;
};
extern UIFMLoading gUIFMLoading;

class UIFMGolfer : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("glfr"); }
    // Listener priority 0, then the framework's Show.
    void Show() override;
};
extern UIFMGolfer gUIFMGolfer;

class UIFaceMoldHelpPopup : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("fmhp"); }
    // Controller help "vtsp", then the framework's Show.
    void Show() override;
    // CROSS, TRIANGLE and START clear the help text, hide the popup and wait for it to close; every
    // button is swallowed.
    int32_t HandleInput(int32_t button) override;
    int32_t HandleMouseInput(float, float) override { return 0; }
    static int32_t UIFaceMoldHelpPopupCompleted_func(IZifSubscriberBase* handle);
};
extern UIFaceMoldHelpPopup gUIFaceMoldHelpPopup;
