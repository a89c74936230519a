/*
 * Edits an 8-bit logo image through short-lived palette views and copies it, reordered into tiles,
 * into a loaded logo texture. FE_LogoDesign_OpenOnce makes the palette buffer, then
 * FE_LogoDesign_InitModule makes the manager and fills the palette from the first logo group; the
 * two close calls undo this. Painting goes to whichever image FE_LogoDesign_Image finds and sets
 * the manager's dirty flag, which FE_LogoDesign_UploadCustomLogo looks at before it copies. While
 * there is no manager, painting, reading and uploading do nothing.
 */
#include "createplayer/LogoDesign.h"

#include <algorithm>
#include <cstring>

#include "career/UserInfo.h"
#include "career/UserManager.h"
#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "createplayer/FEManager.h"
#include "createplayer/FETextureMgr.h"
#include "graphics/DisplayStates.h"
#include "graphics/RawTexture.h"
#include "graphics/TextureGroup.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "platform/os/OS.h"

FE_LogoDesignMgr_t* gFE_LogoDesignMgr = nullptr;
uint8_t* gFE_LogoDesignClut = nullptr;
// Set once a palette has been copied, so later FE_LogoDesign_InitModule calls keep it until the
// buffer is opened or closed again.
uint8_t gFE_ClutLoaded = 0;
uint8_t userLogo_GC[4096];
TX_STextureGroup* ptgCurTattooTexGroup = nullptr;

namespace {

constexpr uint32_t kClutBytes = 512;
constexpr uint32_t kLogoBytes = CrAPLogoBlock_t::kPixels;

// The temporary allocator a palette view is made with.
const Allocator kViewAllocator(1, kMemoryPoolDefault, 1, 16);

// A temporary 8-bit palette view over the image.
Texture8P View(uint8_t* image, long width, long height) {
    HashString name;
    name.Set("CustomLogo");
    return Texture8P(kViewAllocator, name, int32_t(width), int32_t(height), 1, image, gFE_LogoDesignClut);
}

}  // namespace

void FE_LogoDesign_Size(long shape, long* width, long* height) {
    *width = shape == 0 ? 64 : 128;
    *height = shape == 0 ? 64 : 32;
}

// The image is looked up afresh on each call, so it follows a change of current user or of
// useWork. A missing manager, user, profile or logo block gives null, which callers must test for.
uint8_t* FE_LogoDesign_Image() {
    FE_LogoDesignMgr_t* m = gFE_LogoDesignMgr;
    if (!m) return nullptr;
    if (m->useWork) return m->work.pixels;
    if (m->userKind != 0) return nullptr;
    // A profile holds one logo block: any other logo number would reach past it.
    if (m->logoNumber != 0) {
        Diag_Printf("logo designer: logo %d is not held by the profile; there is no image", m->logoNumber);
        return nullptr;
    }
    UserManager* users = USERMgr();
    UserInfo* u = users ? users->GetCurrentUserInfo() : nullptr;
    CrAPInfo_t* crap = u ? u->GetCrAPInfo() : nullptr;
    CrAPLogoBlock_t* logo = crap ? crap->logo.get() : nullptr;
    return logo ? logo->pixels : nullptr;
}

// The pointer is overwritten without a free, so two calls need FE_LogoDesign_CloseOnce between
// them.
void FE_LogoDesign_OpenOnce() {
    gFE_LogoDesignClut = static_cast<uint8_t*>(FE_AllocGolf(kClutBytes));
    if (gFE_LogoDesignClut) std::memset(gFE_LogoDesignClut, 0, kClutBytes);
    gFE_ClutLoaded = 0;
}

void FE_LogoDesign_CloseOnce() {
    if (gFE_LogoDesignClut) gGolfAllocator.Free(gFE_LogoDesignClut, 0);
    gFE_LogoDesignClut = nullptr;
    gFE_ClutLoaded = 0;
}

void FE_LogoDesign_InitModule(long userKind) {
    auto* m = static_cast<FE_LogoDesignMgr_t*>(FE_AllocGolf(sizeof(FE_LogoDesignMgr_t)));
    gFE_LogoDesignMgr = m;
    if (!m) return;
    std::memset(m, 0, sizeof *m);
    // An out-of-range kind keeps the 0 left by the memset, the current profile.
    if (userKind >= 0 && userKind <= 2) m->userKind = int32_t(userKind);
    m->shape = 0;
    TX_STextureGroup* g = ptgLogo1TattooTexGroup;
    // If the group has not arrived yet, the flag stays 0 and the next FE_LogoDesign_InitModule
    // tries again.
    if (g && !gFE_ClutLoaded && gFE_LogoDesignClut && g->textureCount > 0 && g->textures && g->cluts &&
        g->clutData) {
        const int32_t c = g->textures[0].clutIndex;
        if (c >= 0 && c < g->clutCount) {
            // Two bytes an entry, capped to the buffer: 256 entries fill its 512 bytes exactly,
            // and 300 would be cut to that.
            const uint32_t bytes = std::min<uint32_t>(uint32_t(g->cluts[c].entryCount) * 2, kClutBytes);
            const uint32_t offset = g->cluts[c].offset;
            // A clutSize of 0 is taken as unknown and skips the range test. The sum is made in 64
            // bits so that a large offset cannot wrap.
            if (g->clutSize == 0 || uint64_t(offset) + bytes <= g->clutSize) {
                std::memcpy(gFE_LogoDesignClut, g->clutData + offset, bytes);
                gFE_ClutLoaded = 1;
            } else {
                Diag_Printf("logo designer: the logo palette lies outside its group's palette data");
            }
        }
    }
    m->dirty = 0;
}

// The work block is part of the manager, so pixels painted there go with it, while those painted
// in the profile's block stay.
void FE_LogoDesign_CloseModule() {
    if (gFE_LogoDesignMgr) gGolfAllocator.Free(gFE_LogoDesignMgr, 0);
    gFE_LogoDesignMgr = nullptr;
}

void FE_LogoDesign_SetPixel(long x, long y, long entry) {
    FE_LogoDesignMgr_t* m = gFE_LogoDesignMgr;
    uint8_t* image = FE_LogoDesign_Image();
    if (!m || !image) return;
    long w, h;
    FE_LogoDesign_Size(m->shape, &w, &h);
    // The outermost ring of pixels cannot be painted: on a 64 x 64 logo x and y run from 1 to 62.
    // FE_LogoDesign_FixEdgeInTempData fills that same ring with entry 255.
    if (x < 1 || x > w - 2 || y < 1 || y > h - 2) return;
    Texture8P view = View(image, w, h);
    view.SetPixelToEntry(int32_t(x), int32_t(y), uint8_t(entry), 0);
    m->dirty = 1;
}

// Returns the pixel's palette entry and writes its colour through those pointers that are not
// null. The result 0 can mean entry 0 or that there was nothing to read; in the second case the
// colours are left untouched. The border can be read, though not painted.
uint8_t FE_LogoDesign_GetPixelColor(long x, long y, unsigned long* r, unsigned long* g, unsigned long* b,
                                    unsigned long* a) {
    FE_LogoDesignMgr_t* m = gFE_LogoDesignMgr;
    if (!m) return 0;
    uint8_t* image = FE_LogoDesign_Image();
    long w, h;
    FE_LogoDesign_Size(m->shape, &w, &h);
    if (!image || x < 0 || x >= w || y < 0 || y >= h) {
        if (image) Diag_Printf("logo designer: pixel (%ld, %ld) is outside the %ld x %ld image", x, y, w, h);
        return 0;
    }
    Texture8P view = View(image, w, h);
    RawTexture_PixelValue v{};
    // Without a palette there is nothing to look the colour up in, so it stays all zero.
    if (gFE_LogoDesignClut) view.GetPixelValue(int32_t(x), int32_t(y), v, 0);
    if (r) *r = v.red;
    if (g) *g = v.green;
    if (b) *b = v.blue;
    if (a) *a = v.alpha;
    return view.GetClutEntry(int32_t(x), int32_t(y), 0);
}

void* FE_LogoDesign_GetCustomClut() { return gFE_LogoDesignClut; }

// The buffer must hold the whole image for the given shape, 4,096 bytes for either one.
void FE_LogoDesign_FixEdgeInTempData(long shape, unsigned char* pixels) {
    if (!pixels) return;
    long w, h;
    FE_LogoDesign_Size(shape, &w, &h);
    std::memset(pixels, 255, size_t(w));
    std::memset(pixels + (h - 1) * w, 255, size_t(w));
    for (long i = 0; i < h; ++i) {
        pixels[i * w] = 255;
        pixels[i * w + w - 1] = 255;
    }
}

void FE_LogoCopyTex8(char* dst, char* src, long toTiled, long width, long height) {
    if (!dst) return;
    // Tiles of 8 x 4 texels: the tiled image of a size takes whole tiles, which must fit the 4,096 bytes.
    const long tiledBytes = (width + 7) / 8 * 8 * ((height + 3) / 4 * 4);
    if (!src || width <= 0 || height <= 0 || tiledBytes > long(kLogoBytes)) {
        Diag_Printf("logo copy: a %ld x %ld image does not fit a 4,096-byte logo; nothing is copied", width, height);
        return;
    }
    for (long i = 0; i < height; ++i) {
        for (long j = 0; j < width; ++j) {
            // Adds up the tile rows above, the tiles to the left, the lines inside the tile and
            // the texel in its line. For column 10, row 5 of a 64-wide image that is 256 + 32 + 8
            // + 2 = 298, where the linear place is 330.
            const long tiled = (i / 4) * (width * 4) + (j / 8) * 32 + (i % 4) * 8 + (j % 8);
            const long linear = i * width + j;
            if (toTiled) dst[tiled] = src[linear];
            else dst[linear] = src[tiled];
        }
    }
    // The new texels must leave the processor's cache for main memory before the graphics chip
    // drops its cached texels, or it could fetch old ones again. The flush covers 4,096 bytes from
    // dst whatever the image size.
    DCFlushRange(dst, kLogoBytes);
    GXInvalidateTexAll();
}

// The result is one shared buffer that the next call overwrites, so it has to be used or copied
// before then.
char* FE_GetUserLogoTex_GC(char* src, long width, long height) {
    FE_LogoCopyTex8(reinterpret_cast<char*>(userLogo_GC), src, 1, width, height);
    return reinterpret_cast<char*>(userLogo_GC);
}

void FE_LogoDesign_UploadCustomLogo() {
    FE_LogoDesignMgr_t* m = gFE_LogoDesignMgr;
    if (!m) return;
    uint8_t* image = FE_LogoDesign_Image();
    if (!image || !m->dirty) return;
    // Until both logo groups are loaded the change stays pending, so the first upload after they arrive
    // carries it (clearing it here would lose the painted pixels until the next stroke).
    if (!ptgLogo1TattooTexGroup || !ptgLogo2TattooTexGroup) return;
    // Cleared before the checks below, so a group that fails them is not tried again, or reported
    // again, until another pixel is painted.
    m->dirty = 0;
    // Each shape has its own group, the first for square logos and the second for wide ones.
    TX_STextureGroup* group = m->shape == 0 ? ptgLogo1TattooTexGroup : ptgLogo2TattooTexGroup;
    ptgCurTattooTexGroup = group;
    if (group->textureCount < 1 || !group->textures || !group->texelData) return;
    TX_STextureGroupTexture* t = &group->textures[0];
    long w, h;
    FE_LogoDesign_Size(m->shape, &w, &h);
    const uint32_t offset = t->mips[0].offset;
    // The first texture must be an 8-bit image of the logo's size inside the group's texel data.
    if (t->format != GX_TF_C8 || long(t->width) != w || long(t->height) != h ||
        (group->texelSize != 0 && uint64_t(offset) + uint64_t(w * h) > group->texelSize)) {
        Diag_Printf("logo designer: the logo group's first texture does not hold a %ld x %ld 8-bit image", w, h);
        return;
    }
    FE_LogoCopyTex8(reinterpret_cast<char*>(group->texelData + offset), reinterpret_cast<char*>(image), 1, w, h);
    // Group and texture are stored together with the change bit that marks the texture state as
    // altered.
    gDisplayStates.spTextureGroup = group;
    gDisplayStates.spTexture = t;
    gDisplayStates.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
}
