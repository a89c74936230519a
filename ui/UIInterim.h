// Stand-ins for what the listener update, the pointer cursor and the logo canvas ask of parts that are not
// built yet. Tests set the answers in gUIInterim and gUILogoEditorInterim.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

using PlayerNumber_t = int32_t;
struct TX_STextureGroup;

struct UIInterimState {
    uint8_t tutorialHidesCursor = 0;        // the tutorial driver's cursor flag
    int32_t cursorShows = 0;                // times the cursor screen was shown
};
extern UIInterimState gUIInterim;

// INTERIM: the tutorial driver is not built; its flag that hides the cursor is clear.
bool UIInterim_TutorialHidesCursor();

// INTERIM: the logo editor is not built: its design manager's wide-logo flag (a 128 x 32 logo instead of
// 64 x 64), the texture group of the logo being edited and the editor screen's zoom view (texels) are this
// record, which only tests fill.
struct UILogoEditorInterim {
    TX_STextureGroup* ptgCurTattooTexGroup = nullptr;
    uint8_t wideLogo = 0;
    float viewX = 0.0f, viewY = 0.0f, viewWidth = 0.0f, viewHeight = 0.0f;
};
extern UILogoEditorInterim gUILogoEditorInterim;

// INTERIM: the cursor screen is a plain screen "curs" that passes every button on, until the front
// end's cursor screen is built.
class UICursorInterim : public ZifScreenSubscriber {
public:
    uint32_t GetSignature() override { return ZifSignature("curs"); }
    int32_t HandleInput(int32_t) override { return 1; }
    void Show() override;
};
extern UICursorInterim gUICursor;
