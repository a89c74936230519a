// The logo painter: a caret moves over a zoomable view of the logo designer's canvas and paints it pixel
// by pixel with a 32-colour palette, using a pencil, an eraser or an eyedropper with a square brush of 1,
// 3 or 5 pixels. The pixels live in the logo designer (createplayer/LogoDesign.h); this screen only calls
// it. The logo canvas renderer ("tlgo") draws the zoomed canvas through the view rectangle below.
#pragma once

#include <cstdint>

#include "ui/ZifScreenSubscriber.h"

class UILogoEditor : public ZifScreenSubscriber {
public:
    // Interface codes the control thread makes from the first stick: palette left, right, up, down.
    static constexpr int32_t kPaletteLeft = 65536 + 1;
    static constexpr int32_t kPaletteRight = 65536 + 2;
    static constexpr int32_t kPaletteUp = 65536 + 8;
    static constexpr int32_t kPaletteDown = 65536 + 4;
    // Held bits of the active controller's button word.
    static constexpr uint32_t kPaintHeld = 0x01000000;
    static constexpr uint32_t kZoomInHeld = 0x02000000;
    static constexpr uint32_t kZoomOutHeld = 0x04000000;
    static constexpr int32_t kPaletteColumns = 4;
    static constexpr int32_t kPaletteRows = 8;
    static constexpr int32_t kNoColour = 255;
    static constexpr float kMinZoom = 1.0f;
    static constexpr float kMaxZoom = 8.0f;

    // Moves the caret, changes tool, brush and palette cell, paints on CROSS; every code is consumed.
    int32_t HandleInput(int32_t code) override;
    uint32_t GetSignature() override { return ZifSignature("tato"); }
    // The movie's ready call (the command is not examined): palette colours, the layout of the logo's
    // shape, the first tool and brush lit, the caret placed.
    void FSCommand(const char* command, const char* argument) override;
    // A fresh painting visit: caret at the top-left pixel, whole canvas in view, pencil, smallest brush,
    // first colour; the control thread starts.
    void Show() override;
    // Stops the control thread.
    void Hide() override;

    // One frame of the sticks and zoom buttons (nothing while inactive or without a stick record).
    void ControlThread();
    static int32_t ControlThread_func(IZifSubscriberBase* handle);
    // Keeps the caret inside the view's margin, places the caret clip and paints while the paint bit is
    // held and the caret reached another pixel.
    void PositionCaret();
    // Applies the tool at a canvas pixel.
    void ApplyCurrentTool(int32_t x, int32_t y);

    float mViewX = 0.0f, mViewY = 0.0f;  // canvas position of the view's top-left corner
    float mViewW = 0.0f, mViewH = 0.0f;  // view size in canvas pixels (canvas size / zoom)
    float mCaretX = 0.0f, mCaretY = 0.0f;
    int32_t mLastPixelX = 0, mLastPixelY = 0;  // where the caret last stood while painting
    int32_t mCanvasW = 62, mCanvasH = 62;      // 62 x 62 square, 126 x 30 wide
    int32_t mPaletteColumn = 0, mPaletteRow = 0;
    int32_t mTool = 0;   // 0 pencil, 1 eraser, 2 eyedropper
    int32_t mBrush = 0;  // 0 to 2: 1, 3, 5 pixels
    float mZoom = 1.0f;
    uint8_t mZoomSoundPlayed = 0, mZoomLimitSoundPlayed = 0;
    uint8_t mModified = 0;
    uint8_t mShown = 0;
    uint8_t mActive = 0;
    int32_t mPickedColour = 0;

    // The four direction states of the first stick (left, right, up, down), kept between frames and visits.
    static uint8_t analogLastState[4];

private:
    void NextTool(bool sound);
    void NextBrush(bool sound);
    void MovePaletteCell(int32_t dColumn, int32_t dRow);
    void PlacePaletteMarker();
};
extern UILogoEditor gUILogoEditor;
