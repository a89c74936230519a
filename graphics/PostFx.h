// Post effects, drawn over the finished 3-D image of each view or over the whole screen: a colour tint
// and a dimming layer per view, a ghosting blur of the previous frame with a random shake, a radial
// "pop" vignette, per-view colour fades and the split-screen divider. At the end of every frame the
// finished screen is copied into the blur texture. Fades, blurs and pops last one frame (drawing clears
// the request); tints and dimming stay until changed.
#pragma once

#include <cstdint>

#include "graphics/DisplayStates.h"

struct RC_SRenderCtx;

constexpr int32_t POSTFX_NUM_VIEWS = 4;
constexpr int32_t POSTFX_BLUR_WIDTH = 512;
constexpr int32_t POSTFX_BLUR_HEIGHT = 496;
constexpr int32_t POSTFX_POP_WIDTH = 256;
constexpr int32_t POSTFX_POP_HEIGHT = 128;
// From this shake on, a blur request also plays the camera-shake sound.
constexpr float POSTFX_SHAKE_SOUND_THRESHOLD = 0.035f;

enum BL_ETintBlendMode : int32_t {
    BL_TINT_BLEND = 0,     // source alpha / inverse source alpha
    BL_TINT_ADD = 1,       // source alpha / one
    BL_TINT_SUBTRACT = 2,  // one / one, turned into subtraction by the display states
};

struct PostFx_SCameraFade {
    uint8_t bOn;
    float Colour[4];
};

struct PostFx_SCameraBlur {
    uint8_t bOn;
    float fShake;  // range of the random offset, fraction of the screen
    float fAlpha;
};

struct PostFx_SCameraFocus {
    uint8_t bOn;
    uint8_t bCopy;  // take a fresh copy of the view first
    float Colour[4];
    float fCentreX, fCentreY;  // fractions of the view
};

struct PostFx_SCameraTint {
    uint8_t bEnabled;  // drawn only when exactly 1
    float Colour[4];
    BL_ETintBlendMode eBlendMode;
};

extern PostFx_SCameraFade gCameraFades[POSTFX_NUM_VIEWS];
extern PostFx_SCameraBlur gCameraBlurs[POSTFX_NUM_VIEWS];
extern PostFx_SCameraFocus gCameraFoci[POSTFX_NUM_VIEWS];
extern PostFx_SCameraTint gCameraTints[POSTFX_NUM_VIEWS];
extern float gScreenDimAmounts[POSTFX_NUM_VIEWS];

extern void* gGameCubeBlurTexture;  // 512 x 496 RGB 5:6:5
extern TX_STextureHeader gPostFXBlurTextureHeader[2];
extern TX_STextureHeader gPostFXPopBlurTextureHeader;
extern uint8_t gCopyScreenEnabled;
extern uint8_t gAntialiasBlurTexture;

void PostFx_Init();
void PostFx_DeInit();
// Sets the blur and pop texture objects up again on their images (per hole).
void PostFx_InitTextureHeaders();
uint8_t PostFx_antialiasBlurTexture(uint8_t on);
void PostFx_CopyScreenToBlurTexture();
void PostFx_EnableScreenTint(uint8_t on);
void PostFx_SetScreenTintColor(float* rgba);
void PostFx_SetScreenTintBlendMode(BL_ETintBlendMode mode);
void PostFx_SetScreenDimmingPercentage(int32_t view, float amount);
void PostFx_SetBlur(uint8_t on, float shake, float alpha, int32_t view);
void PostFx_SetFullScreenFade(uint8_t on, float* rgba);
void PostFx_DrawScreenDimmingLayer(int32_t view);
void PostFx_DrawScreenTint(int32_t view);
void PostFx_SetUpViewsForBlurring();
void PostFx_RestoreViewsForBlurring();
void PostFx_DrawSplitScreenDecorations();
void PostFx_DrawPostFx();
void PostFx_DoPopBlurRadial(float cx, float cy, float* rgba, uint8_t copy, int32_t view, int32_t page);
// The 18 vertices of the vignette's fan: positions, texture coordinates and colours.
void PostFX_FillInRadialPoints(float x0, float y0, float x1, float y1, float cx, float cy, const float* rgba,
                               float (*positions)[4], float (*texcoords)[4], float (*colours)[4]);
void PostFx_CopyScreenToBuffer(int32_t page, RC_SRenderCtx* ctx);
void PostFx_vAddBluringSpriteToViewport(int32_t page, float alpha, float shake, int32_t view, uint8_t plain);
void PostFx_DrawFades();
