/*
 * Runs a pixel painter as a screen: caret, view and zoom are held in canvas pixels, turned into
 * clip positions in the movie, and the pixels are set or read through the logo designer's
 * functions. Show resets the state and registers the control thread, and FSCommand then brings the
 * movie's clips into line with that state. Each frame the thread turns the first stick into
 * palette codes for HandleInput, moves the caret with the second stick and changes the zoom. Caret
 * and zoom changes end in PositionCaret, which refits the view and also paints while the paint bit
 * is held, so placing the caret can change the canvas.
 */
#include "customise/UILogoEditor.h"

#include <algorithm>
#include <cstdio>

#include "audio/Gaud.h"
#include "core/Input.h"
#include "createplayer/LogoDesign.h"
#include "frontend/FrontEndMovie.h"
#include "ui/ZifControllerListener.h"
#include "uiruntime/ZifAPI.h"

uint8_t UILogoEditor::analogLastState[4] = {};

namespace {

// The direction codes are the low bits of the palette codes without the added 65536, so buttons
// and first stick reach separate cases of HandleInput.
constexpr int32_t kLeft = 1, kRight = 2, kDown = 4, kUp = 8, kR1 = 32, kL1 = 64, kCross = 256;
// Odd sizes let n / 2 centre the brush on the caret's pixel.
constexpr int32_t kBrushSizes[3] = {1, 3, 5};
constexpr const char* kCaretFrames[3] = {"pencil", "eraser", "eyedropper"};
// Applied once per frame while a zoom button is held: from 1 to 8 takes 209 frames, as 1.01 to the
// power 208 is still about 7.92.
constexpr float kZoomStep = 1.01f;
// The first stick's direction thresholds: a press starts beyond the outer value and lasts until the
// stick comes back past the inner one.
constexpr int32_t kLowPress = 48, kLowHold = 56, kHighPress = 208, kHighHold = 200;
// The second stick rests while both of its axes lie inside this band.
constexpr int32_t kRestLow = 96, kRestHigh = 160;

constexpr const char* kCaret = "/tato/tato/edit/caret";
constexpr const char* kLogo = "/tato/tato/edit/logo";

void Sound(int32_t id) { Gaud_PlayUISound(id); }

// Turns a clip to a labelled frame. The frames are still pictures: going to them and stopping keeps a
// clip that is already on the frame from playing on into the next one.
void Play(const char* clip, const char* frame) {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("gotoAndStop", clip, frame);
}

// Gives 0 without a movie, so callers must not divide by what they read.
float Read(const char* clip, const char* property) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/%s", clip, property);
    return gFrontEndMovie != nullptr ? gFrontEndMovie->GetFloat(path) : 0.0f;
}

void Write(const char* clip, const char* property, float value) {
    char path[64];
    std::snprintf(path, sizeof path, "%s/%s", clip, property);
    if (gFrontEndMovie != nullptr) gFrontEndMovie->SetFloat(path, value);
}

// Adds a half and truncates, which rounds to nearest only for values from 0 up; the caret's
// clamping guarantees that. 2.5 gives 3.
int32_t Round(float v) { return static_cast<int32_t>(v + 0.5f); }

}  // namespace

void UILogoEditor::Show() {
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ShowControllerHelpText", "_root.iTbox", "tBck");
    mCaretX = mCaretY = 0.0f;
    // Equal to the caret's starting pixel, so a paint button already held on entry paints nothing
    // until the caret reaches another pixel.
    mLastPixelX = mLastPixelY = 0;
    mViewX = mViewY = 0.0f;
    // Without a designer the canvas counts as square. The view size below is taken from this
    // choice, so the canvas size must be set first.
    const bool wide = gFE_LogoDesignMgr != nullptr && gFE_LogoDesignMgr->shape != 0;
    mCanvasW = wide ? 126 : 62;
    mCanvasH = wide ? 30 : 62;
    mPaletteColumn = mPaletteRow = 0;
    mPickedColour = 0;
    mBrush = 0;
    mTool = 0;
    mZoom = kMinZoom;
    mViewW = static_cast<float>(mCanvasW);
    mViewH = static_cast<float>(mCanvasH);
    mZoomSoundPlayed = mZoomLimitSoundPlayed = 0;
    mModified = 0;
    mShown = 1;
    mActive = 1;
    ZifSubscriberVariable::AddThread(Handle(), &ControlThread_func, true);
    ZifScreenSubscriber::Show();
}

void UILogoEditor::Hide() {
    mShown = 0;
    if (gFrontEndMovie != nullptr) gFrontEndMovie->Call("ClearHelpText", "_root.iTbox", "tBck");
    ZifSubscriberVariable::RemoveThread(Handle(), &ControlThread_func);
    mActive = 0;
    ZifScreenSubscriber::Hide();
}

void UILogoEditor::FSCommand(const char*, const char*) {
    // Palette colours: 16-bit entries (stored high byte first) with 5 bits each of red, green and blue.
    const uint8_t* clut = gFE_LogoDesignClut;
    // Two bytes per entry, 64 in all; without a colour table the loop does not run and the movie
    // keeps its own colours.
    for (int32_t i = 0; i < kPaletteColumns * kPaletteRows && clut != nullptr; ++i) {
        // Bytes 7C 00 give 0x7C00: red 31, green and blue 0. Times 8 that is 248, the highest
        // value a channel reaches here.
        const uint32_t c = (uint32_t{clut[2 * i]} << 8) | clut[2 * i + 1];
        char path[48];
        std::snprintf(path, sizeof path, "/tato/tato/pal/p%d/_width", static_cast<int>(i));
        ZifSetColor(path, static_cast<float>(((c >> 10) & 31) * 8), static_cast<float>(((c >> 5) & 31) * 8),
                    static_cast<float>((c & 31) * 8));
    }
    const bool wide = gFE_LogoDesignMgr != nullptr && gFE_LogoDesignMgr->shape != 0;
    Play("/tato/tato/prev", wide ? "l1" : "l0");
    Play("/tato/tato/edit", wide ? "l1" : "l0");
    // The movie keeps its buttons' frames between visits: the middle ones go dark first, then the steps
    // from the last tool and brush light the first ones and darken the last.
    Play("/tato/tato/tool/t2", "ia");
    Play("/tato/tato/brush/b2", "ia");
    // Starting from the last tool makes the step wrap to 0: t3 goes dark, t1 lights up and the
    // caret shows the pencil. The brush below works the same way.
    mTool = 2;
    NextTool(false);
    mBrush = 2;
    NextBrush(false);
    // Reads the logo clip's position and size, so it follows the choice of the layout frames.
    PositionCaret();
    PlacePaletteMarker();
}

// Clips are numbered from 1 but tools from 0: stepping from tool 1 darkens t2 and lights t3.
void UILogoEditor::NextTool(bool sound) {
    if (sound) Sound(4);
    char clip[32];
    std::snprintf(clip, sizeof clip, "/tato/tato/tool/t%d", static_cast<int>(mTool + 1));
    Play(clip, "ia");
    mTool = (mTool + 1) % 3;
    std::snprintf(clip, sizeof clip, "/tato/tato/tool/t%d", static_cast<int>(mTool + 1));
    Play(clip, "a");
    Play(kCaret, kCaretFrames[mTool]);
}

void UILogoEditor::NextBrush(bool sound) {
    if (sound) Sound(4);
    char clip[32];
    std::snprintf(clip, sizeof clip, "/tato/tato/brush/b%d", static_cast<int>(mBrush + 1));
    Play(clip, "ia");
    mBrush = (mBrush + 1) % 3;
    std::snprintf(clip, sizeof clip, "/tato/tato/brush/b%d", static_cast<int>(mBrush + 1));
    Play(clip, "a");
}

void UILogoEditor::MovePaletteCell(int32_t dColumn, int32_t dRow) {
    // A cell outside the palette (after the eyedropper met an empty pixel) comes back to its nearest edge.
    const int32_t column = std::clamp(mPaletteColumn + dColumn, 0, kPaletteColumns - 1);
    const int32_t row = std::clamp(mPaletteRow + dRow, 0, kPaletteRows - 1);
    // Compared before the cell is stored, so a push against the palette's edge stays silent.
    if (column != mPaletteColumn || row != mPaletteRow) Sound(0);
    mPaletteColumn = column;
    mPaletteRow = row;
    mPickedColour = column + kPaletteColumns * row;
}

void UILogoEditor::PlacePaletteMarker() {
    constexpr const char* kMarker = "/tato/tato/pal/sel";
    // An eyedropper index of 255 gives column 3, row 63, which lies outside the palette and hides
    // the marker.
    if (mPaletteColumn < 0 || mPaletteColumn >= kPaletteColumns || mPaletteRow < 0 || mPaletteRow >= kPaletteRows) {
        Write(kMarker, "_visible", 0.0f);
        return;
    }
    // The spacing is measured from the movie: p1 is one column right of p0, and p4 is one row
    // below it because a row holds four cells.
    const float x0 = Read("/tato/tato/pal/p0", "_x");
    const float y0 = Read("/tato/tato/pal/p0", "_y");
    const float x1 = Read("/tato/tato/pal/p1", "_x");
    const float y4 = Read("/tato/tato/pal/p4", "_y");
    Write(kMarker, "_x", x0 + (x1 - x0) * static_cast<float>(mPaletteColumn));
    Write(kMarker, "_y", y0 + (y4 - y0) * static_cast<float>(mPaletteRow));
    Write(kMarker, "_visible", 1.0f);
}

int32_t UILogoEditor::HandleInput(int32_t code) {
    switch (code) {
        case kL1: NextTool(true); break;
        case kR1: NextBrush(true); break;
        case kUp:
        case kDown:
        case kLeft:
        case kRight:
            // Steps by a whole pixel and keeps the fraction left by the stick: 10.4 becomes 11.4.
            if (code == kLeft || code == kRight)
                mCaretX = std::clamp(mCaretX + (code == kLeft ? -1.0f : 1.0f), 0.0f, static_cast<float>(mCanvasW - 1));
            else
                mCaretY = std::clamp(mCaretY + (code == kUp ? -1.0f : 1.0f), 0.0f, static_cast<float>(mCanvasH - 1));
            PositionCaret();
            break;
        case kCross:
            Sound(1);
            // Applies the tool even if the caret has not moved, unlike the held paint button, and
            // leaves the last painted pixel as it was.
            ApplyCurrentTool(Round(mCaretX), Round(mCaretY));
            break;
        case kPaletteLeft: MovePaletteCell(-1, 0); break;
        case kPaletteRight: MovePaletteCell(1, 0); break;
        case kPaletteUp: MovePaletteCell(0, -1); break;
        case kPaletteDown: MovePaletteCell(0, 1); break;
        default: break;
    }
    PlacePaletteMarker();
    return 0;
}

int32_t UILogoEditor::ControlThread_func(IZifSubscriberBase* handle) {
    static_cast<UILogoEditor*>(ScreenOf(handle))->ControlThread();
    return 0;  // runs until removed
}

void UILogoEditor::ControlThread() {
    if (mActive == 0) return;
    const int32_t controller = ZifControllerListener::GetActiveController();
    const Controller_StickInfo* stick = Input_sGetStickInfo(controller);
    // Returns before the direction states are touched, so they still hold the last frame that had
    // a reading.
    if (stick == nullptr) return;
    const int32_t x1 = stick->subX, y1 = stick->subY, x2 = stick->mainX, y2 = stick->mainY;

    // 1. The first stick as four direction buttons.
    const bool pressed[4] = {
        x1 < (analogLastState[0] != 0 ? kLowHold : kLowPress),
        x1 > (analogLastState[1] != 0 ? kHighHold : kHighPress),
        y1 < (analogLastState[2] != 0 ? kLowHold : kLowPress),
        y1 > (analogLastState[3] != 0 ? kHighHold : kHighPress),
    };
    // Same order as the pressed array and analogLastState; the three are matched by index.
    constexpr int32_t kCodes[4] = {kPaletteLeft, kPaletteRight, kPaletteUp, kPaletteDown};
    for (int32_t i = 0; i < 4; ++i) {
        const bool wasPressed = analogLastState[i] != 0;
        analogLastState[i] = pressed[i] ? 1 : 0;
        // Acts only on the change to pressed, so a held stick moves one cell. A left push starts
        // at 47, survives a drift to 50 and ends at 56.
        if (pressed[i] && !wasPressed) HandleInput(kCodes[i]);
    }

    // 2. The second stick moves the caret, slower the closer the view.
    const bool rest = x2 >= kRestLow && x2 <= kRestHigh && y2 >= kRestLow && y2 <= kRestHigh;
    if (!rest) {
        // At zoom 1 a reading of 192 moves the caret 64 / 128 = 0.5 pixel per frame, at zoom 8
        // only 0.0625. Once either axis leaves the rest band, the other's small offset counts too.
        mCaretX = std::clamp(mCaretX + static_cast<float>(x2 - 128) / 128.0f / mZoom, 0.0f,
                             static_cast<float>(mCanvasW - 1));
        mCaretY = std::clamp(mCaretY + static_cast<float>(y2 - 128) / 128.0f / mZoom, 0.0f,
                             static_cast<float>(mCanvasH - 1));
        PositionCaret();
    }

    // 3. Zoom: one sound when a hold starts (the limit sound when already there), the limit sound once
    // when a hold reaches it.
    const uint32_t pad = Input_ReadControlPad(controller);
    const bool out = (pad & kZoomOutHeld) != 0, in = (pad & kZoomInHeld) != 0;
    if (out || in) {
        // Zooming out wins when both buttons are held, here and in the step below.
        const float limit = out ? kMinZoom : kMaxZoom;
        // The exact comparison works because the clamping below stores the limit itself.
        const bool atLimit = mZoom == limit;
        if (mZoomSoundPlayed == 0) {
            Sound(atLimit ? 2 : 4);
            mZoomSoundPlayed = 1;
            if (atLimit) mZoomLimitSoundPlayed = 1;
        }
        mZoom = out ? std::max(mZoom / kZoomStep, kMinZoom) : std::min(mZoom * kZoomStep, kMaxZoom);
        if (mZoom == limit && mZoomLimitSoundPlayed == 0) {
            Sound(2);
            mZoomLimitSoundPlayed = 1;
        }
        PositionCaret();
    } else {
        // A hold ends only when neither button is down; going straight from one to the other does
        // not restart the sounds.
        mZoomSoundPlayed = mZoomLimitSoundPlayed = 0;
    }
}

void UILogoEditor::PositionCaret() {
    const int32_t px = Round(mCaretX), py = Round(mCaretY);
    const float canvasW = static_cast<float>(mCanvasW), canvasH = static_cast<float>(mCanvasH);
    mViewW = canvasW / mZoom;
    mViewH = canvasH / mZoom;
    // Keep a quarter of the view between the caret and each edge, then keep the view on the canvas.
    const auto follow = [](float pixel, float& view, float size, float canvas) {
        // With a 62-pixel canvas at zoom 2 the view is 31 and the margin 7.75. For caret pixel 40
        // and a view at 0, the right margin is broken and the view moves to 40 + 7.75 - 31 =
        // 16.75.
        const float margin = size / 4.0f;
        if (pixel - view < margin) view = pixel - margin;
        else if (view + size - pixel <= margin) view = pixel + margin - size;
        // The canvas edge beats the margin, so the caret can still reach the outermost pixels. At
        // zoom 1 the view is pinned to 0.
        view = std::max(0.0f, std::min(view, canvas - size));
    };
    follow(static_cast<float>(px), mViewX, mViewW, canvasW);
    follow(static_cast<float>(py), mViewY, mViewH, canvasH);

    // Movie units per canvas pixel at this zoom; the half added below puts the caret clip at the
    // pixel's centre.
    const float scaleX = mZoom * Read(kLogo, "_width") / canvasW;
    const float scaleY = mZoom * Read(kLogo, "_height") / canvasH;
    Write(kCaret, "_x", Read(kLogo, "_x") + scaleX * (static_cast<float>(px) - mViewX) + scaleX / 2.0f);
    Write(kCaret, "_y", Read(kLogo, "_y") + scaleY * (static_cast<float>(py) - mViewY) + scaleY / 2.0f);

    const uint32_t pad = Input_ReadControlPad(ZifControllerListener::GetActiveController());
    // Applying the tool only on a new pixel keeps a resting caret from repeating it every frame.
    // This covers the eyedropper as well.
    if ((pad & kPaintHeld) != 0 && (px != mLastPixelX || py != mLastPixelY)) {
        ApplyCurrentTool(px, py);
        mLastPixelX = px;
        mLastPixelY = py;
    }
}

void UILogoEditor::ApplyCurrentTool(int32_t x, int32_t y) {
    if (mTool == 0 || mTool == 1) {
        const int32_t n = kBrushSizes[std::clamp(mBrush, 0, 2)];
        // The pencil's colour comes from the palette cell, not mPickedColour. After an eyedropper
        // index of 255 the cell gives 3 + 4 * 63 = 255 again, the same value the eraser uses.
        const int32_t colour = mTool == 0 ? mPaletteColumn + kPaletteColumns * mPaletteRow : kNoColour;
        // The designer's canvas has a one-pixel border and ignores pixels outside its paintable area.
        for (int32_t dy = 0; dy < n; ++dy)
            for (int32_t dx = 0; dx < n; ++dx) FE_LogoDesign_SetPixel(x - n / 2 + dx + 1, y - n / 2 + dy + 1, colour);
        mModified = 1;
        return;
    }
    // The same one-pixel border shift as in painting. Index 30 selects column 2, row 7; an index
    // beyond the palette leaves mPickedColour at its previous value but still moves the cell.
    const int32_t index = FE_LogoDesign_GetPixelColor(x + 1, y + 1, nullptr, nullptr, nullptr, nullptr);
    if (index < kPaletteColumns * kPaletteRows) mPickedColour = index;
    mPaletteColumn = index % kPaletteColumns;
    mPaletteRow = index / kPaletteColumns;
    PlacePaletteMarker();
}
