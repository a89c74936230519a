// The UI module: starting and ending the UI of each game phase, the exit fade, money texts, and the
// front end's frame-buffer textures.
#pragma once

#include <cstdint>

#include "platform/gx/GXStruct.h"

struct MemCardMgr;

// A GX texture object over a frame buffer, and whether it is usable (0) or not (1).
struct UIFrameBufferTextureHeader {
    GXTexObj texObj;
    uint8_t flag;
};
extern UIFrameBufferTextureHeader gFEFrameBufferTextureHeader[2];
extern UIFrameBufferTextureHeader gFEAuxBufferTextureHeader;

// Marks that the UI's stream-chunk clients are registered; null when they are not.
struct UILoader {
    uint8_t registered;
};
extern UILoader* sUILoaderInstance;
// Makes the loader instance (the UI's stream clients are then registered by the caller).
UILoader* UI_CreateLoaderInstance();

extern uint8_t interfaceQuit;          // the exit fade has finished
extern uint8_t interfaceModalHasQuit;  // the front end's exit fade has finished: its main loop ends
extern int32_t gameHintButtonHeldCounts[8];

// Start of a phase: a fresh save-action record and the front end's start values.
void UI_vInitModule();
// End of a phase: the UI's stream clients, the save-action record, the font layer's add mode.
void UI_vCloseModule();
// Arms a fresh exit and, in the front end, sets up its frame-buffer textures.
void UI_OpenInterface();
// Once a frame: while the exit-with-fade flag is set, fades to black over 20 frames, then asks to leave.
void UI_ExitFade();
bool UI_QueryInterfaceModalQuit();
void UI_ClearGameHintButtonHeldDown();
// Formats an amount with the language's money separator, and a symbol when it is not 0 (in front, or
// behind after a blank in French). The buffer is cut at size and stays terminated.
void UI_GetMoneyString(int32_t amount, char* buffer, uint32_t size, char symbol);
// The texture headers over the external frame buffers and the auxiliary frame buffer: 512 x 496 RGBA8,
// clamped, no mipmaps. A buffer too small for that image leaves its header marked unusable.
void UI_SetupFrameBufferTextures();
