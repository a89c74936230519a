// The logo designer: the custom logo painted in the logo editor (an 8-bit palette image of 64 x 64 or
// 128 x 32 pixels), its 256-colour palette, the upload of the image into the viewer's logo texture, and
// the texel reordering every user logo goes through before it reaches a texture.
#pragma once

#include <cstdint>

#include "createplayer/CrAPInfo.h"

struct TX_STextureGroup;

// The designer's manager (4,152 bytes while the designer runs, else null).
struct FE_LogoDesignMgr_t {
    int32_t logoNumber;  // which logo block of the profile is edited
    int32_t userKind;    // 0: the current profile's block; 1 and 2 give no image
    int32_t shape;       // 0 square 64 x 64, else wide 128 x 32
    uint8_t dirty;       // the image changed since the last upload
    uint8_t useWork;     // the designer works on its own work block
    CrAPLogoBlock_t work;
    uint8_t pad[4152 - 14 - sizeof(CrAPLogoBlock_t)];
};
static_assert(sizeof(FE_LogoDesignMgr_t) == 4152);

extern FE_LogoDesignMgr_t* gFE_LogoDesignMgr;
extern uint8_t* gFE_LogoDesignClut;  // 512 bytes: 256 16-bit palette entries
extern uint8_t gFE_ClutLoaded;
extern uint8_t userLogo_GC[4096];
extern TX_STextureGroup* ptgCurTattooTexGroup;

void FE_LogoDesign_OpenOnce();
void FE_LogoDesign_CloseOnce();
void FE_LogoDesign_InitModule(long userKind);
void FE_LogoDesign_CloseModule();
void FE_LogoDesign_SetPixel(long x, long y, long entry);
uint8_t FE_LogoDesign_GetPixelColor(long x, long y, unsigned long* r, unsigned long* g, unsigned long* b,
                                    unsigned long* a);
void* FE_LogoDesign_GetCustomClut();
void FE_LogoDesign_UploadCustomLogo();
void FE_LogoDesign_FixEdgeInTempData(long shape, unsigned char* pixels);
void FE_LogoCopyTex8(char* dst, char* src, long toTiled, long width, long height);
char* FE_GetUserLogoTex_GC(char* src, long width, long height);

// The designer's image (null when there is none) and its size by the current shape.
uint8_t* FE_LogoDesign_Image();
void FE_LogoDesign_Size(long shape, long* width, long* height);
