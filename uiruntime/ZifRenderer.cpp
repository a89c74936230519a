/*
 * Decodes the big-endian records of movie rendering units into triangle strips and sets up the
 * display state they are drawn under. State changes are written into the shared gDisplayStates,
 * marked in its change bits, and put into effect by DS_vFlushStateChanges, so a flush has to come
 * before the primitives that depend on them. Each unit first passes through ZIF_MaskingOperation:
 * operation 1 clears the depth buffer and lets the unit write a mask there, operation 0 draws
 * against that mask while gIsMasking is set, and operation -1 ends it and draws nothing. Custom
 * controls are drawn by their subscribers, if need be between a switch to 3-D mode and one back to
 * 2-D mode.
 */
#include "uiruntime/ZifRenderer.h"

#include <bit>
#include <cstring>

#include "core/UVecFltGC.h"
#include "graphics/DisplayStates.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/Primitives.h"
#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "platform/gx/GX.h"
#include "ui/IZifSubscriber.h"
#include "ui/ZifSubscriberManager.h"
#include "uiruntime/ZifAnimations.h"
#include "uiruntime/ZifCIH.h"

// The start value equals neither 0 nor -1, so the first operation of either kind sets the surface
// instead of taking it as already set.
int32_t ZIF::gLastMaskOperation = -2;
// Raised by mask operation 1 and lowered by -1. It stays up through operation 0, where it selects
// the depth compare.
uint8_t ZIF::gIsMasking = 0;
uint32_t ZIF::gCustomRenderCache[6][5] = {};
int32_t ZIF::gCustomRenderCacheIndex = 0;
uint32_t ZIF::gCustomRenderCacheTemp = 0;
ZifCIH* ZIF::gCurrentFirstChild = nullptr;

namespace {

uint32_t Be32(const uint8_t* p) {
    return (uint32_t{p[0]} << 24) | (uint32_t{p[1]} << 16) | (uint32_t{p[2]} << 8) | uint32_t{p[3]};
}
int16_t Be16(const uint8_t* p) { return static_cast<int16_t>((p[0] << 8) | p[1]); }
float BeF32(const uint8_t* p) { return std::bit_cast<float>(Be32(p)); }

// A coordinate of a group: unsigned 1/16 units under a negative count, signed 1/32 under a positive one.
float Coordinate(const uint8_t* p, bool sixteenths) {
    // The same two bytes read differently by sign mode: FF E0 is 65504 / 16 = 4094.0 in
    // sixteenths, but -32 / 32 = -1.0 in the signed form.
    const uint16_t raw = static_cast<uint16_t>((p[0] << 8) | p[1]);
    return sixteenths ? static_cast<float>(raw) / 16.0f : static_cast<float>(static_cast<int16_t>(raw)) / 32.0f;
}

// The surface of the frame: the embedded frame buffer, 512 x 496, the page by the frame's parity.
void SetSurface(uint32_t mode) {
    // Nothing reaches the hardware here; the fields wait for the next flush. An odd gFrameIndex
    // selects page 1, an even one page 0.
    DS_SDisplayStates& ds = gDisplayStates;
    ds.iSurfaceID = 0;
    ds.iSurfaceWidth = 512;
    ds.iSurfaceHeight = 496;
    ds.iSurfacePage = static_cast<int32_t>(gFrameIndex & 1u);
    ds.uiSurfaceWriteMask = mode;
    ds.eSurfacePixelFormat = DC_PIXELFORMAT_RGBA8;
    ds.uiStateChanges |= DS_CHANGED_SURFACE;
}

void SetMaterial(uint32_t flags) {
    gDisplayStates.uiMaterialFlags = flags;
    gDisplayStates.uiStateChanges |= DS_CHANGED_TEV;
}

// Vertex matrix through the screen scale matrix.
void PositionMatrix(float out[4][4]) {
    UVecFltGC_mat44fltMultiplyList(ZIF::gScaleMatrixPtr, ZIF::kVertexMatrix, out, 4);
}

// The texture group, id table and alpha table of a unit's owning registry entry; null when the slot
// names no entry.
ZifInfo_t* OwningEntry(const ZifRUFile_t* unit) {
    ZifAnimations* m = ZifAnimations::GetZifAnimationsManager();
    // A null result does not stop the drawing: the unit's textures are then set with no texture
    // group and drawn with blending.
    if (m == nullptr || unit->slotIndex < 0 || unit->slotIndex >= m->GetNbrAnimations()) return nullptr;
    return m->GetZifInfo(unit->slotIndex);
}

// True when the record's texture is drawn without blending: its alpha-table value is 0.
bool TextureIsOpaque(const ZifInfo_t* entry, int32_t textureId) {
    // Two lookups: the texture id picks an ordinal, and the ordinal picks the alpha value. With
    // idTable[3] = 1 and alphaTable[1] = 0, texture 3 is opaque. A miss in either table gives
    // false, so an unknown texture is drawn blended.
    if (entry == nullptr || textureId < 0 || textureId >= entry->idTable.count) return false;
    const int32_t ordinal = entry->idTable[textureId];
    if (ordinal < 0 || ordinal >= entry->alphaTable.count) return false;
    return entry->alphaTable[ordinal] == 0;
}

}  // namespace

// ---- Mask operations and mode switches ------------------------------------------------------------------

bool ZIF_MaskingOperation(ZifMaskRenderOperation op) {
    DS_SDisplayStates& ds = gDisplayStates;
    const int32_t last = ZIF::gLastMaskOperation;
    // Recorded for each operation, even those the switch leaves to the default. After such a value
    // the next 0 or -1 therefore sets the surface again.
    ZIF::gLastMaskOperation = op;
    switch (op) {
    case 0:
        // Operation 1 leaves colour writes off, so the first draw after it has to turn them back
        // on. A run of draws skips this because the surface is already right.
        if (last != 0) SetSurface(RS_WRITE_COLOUR_ALPHA);
        ds.bZUpdate = 0;
        // Mask and content both start from z 0 and go through the same matrix, so content meets an
        // equal depth where the mask was drawn and passes. Elsewhere the cleared depth of 1.0
        // remains, and content with a smaller depth fails. No flush is made here; the draw loop
        // flushes for each record.
        ds.eZFunc = ZIF::gIsMasking ? GX_GEQUAL : GX_ALWAYS;
        ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
        return true;
    case 1:
        // The clear leaves colour writes off and depth writes on, which is just what the mask
        // shape needs: it is drawn next and marks only the depth buffer. Because the clear runs on
        // every operation 1, a new mask replaces the one before it.
        ZifClearFrameBufferZ(1.0f);
        SetMaterial(0);
        ZIF::gIsMasking = 1;
        ZIF::gNeedClearZBuffer = 1;
        DS_vFlushStateChanges();
        return true;
    case -1:
        // Ending a mask only lowers the flag and resets the compare to always; the depth values
        // stay in the buffer. The false result makes the unit drawing return at once.
        ZIF::gIsMasking = 0;
        if (last != -1) SetSurface(RS_WRITE_COLOUR_ALPHA);
        ds.bAlphaTest = 1;
        ds.eAlphaFunc = GX_GEQUAL;
        ds.ucAlphaRef = 3;
        ds.bZUpdate = 0;
        ds.eZFunc = GX_ALWAYS;
        ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE;
        DS_vFlushStateChanges();
        return false;
    default:
        return true;
    }
}

void ZifClearFrameBufferZ(float depth) {
    DS_SDisplayStates& ds = gDisplayStates;
    // The clear is a full-screen rectangle drawn with colour writes masked off, so the picture
    // stays as it is. This state is not restored afterwards: the caller must set the surface,
    // alpha test and depth state it wants next.
    SetSurface(RS_WRITE_NONE);
    ds.bZUpdate = 1;
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.eZFunc = GX_ALWAYS;
    ds.uiStateChanges |= DS_CHANGED_ZFUNC | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    SetMaterial(0);
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = 0.0f;
    pr->Colour[3] = 1.0f;
    float rect[2][4];
    ZifCreate2DRect(rect, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, depth);
    // The flush has to come before the direct depth call below, since a flush that applies the
    // cached depth mode would overwrite it.
    DS_vFlushStateChanges();
    // The display state's "always" turns the depth compare off, and the graphics processor writes no
    // depth without it: the clear itself compares always with writes on.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, nullptr, 2);
    DS_vFlushStateChanges();
    // Set again after the flush so that depth writes are still on for what follows, such as the
    // mask shape of operation 1.
    GXSetZMode(GX_TRUE, GX_ALWAYS, GX_TRUE);
}

void ZifSetRendererTo3dMode(bool clearDepth) {
    DS_SDisplayStates& ds = gDisplayStates;
    // Must come first. Operation 0 turns depth writes off and picks its own compare, and the lines
    // below replace both; called later, it would undo them.
    ZIF_MaskingOperation(0);
    SetSurface(RS_WRITE_COLOUR_ALPHA);
    ds.bZUpdate = 1;
    ds.uiStateChanges |= DS_CHANGED_ZUPDATE;
    if (clearDepth)
        if (RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx) RC_vClearRenderCtx(ctx, RC_CLEAR_DEPTH);
    ds.bAlphaTest = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.eZFunc = GX_LEQUAL;
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_ZFUNC;
    DS_vFlushStateChanges();
}

void ZifSetRendererTo2dMode() {
    DS_SDisplayStates& ds = gDisplayStates;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->bUseCurrentTransform = 0;
    // Set here without a check because the 3-D switch left gLastMaskOperation at 0, so the next
    // operation 0 would not set the surface itself.
    SetSurface(RS_WRITE_COLOUR_ALPHA);
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    ds.eBlendMode = GX_BM_BLEND;
    // Only the depth writes are reset. The compare stays as the 3-D mode left it until the next
    // mask operation 0 or -1 chooses one.
    ds.bZUpdate = 0;
    ds.bAlphaTest = 1;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 3;
    ds.uiStateChanges |= DS_CHANGED_BLEND | DS_CHANGED_ZUPDATE | DS_CHANGED_ALPHATEST;
    DS_vFlushStateChanges();
    pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = 0.5f;
    pr->Colour[3] = 1.0f;
    pr->fScaleX = 1.0f;
    pr->fScaleY = 1.0f;
    PR_vBuildTransformationAndClippingMatrices();
}

void ZifRenderForFakeWide() {
    if (ZIF::gZifScreenMode != 1) return;
    DS_SDisplayStates& ds = gDisplayStates;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->Colour[0] = pr->Colour[1] = pr->Colour[2] = 0.0f;
    pr->Colour[3] = 0.5f;
    ds.bZUpdate = 0;
    ds.uiStateChanges |= DS_CHANGED_ZUPDATE;
    SetMaterial(0);
    DS_vFlushStateChanges();
    // This term of the scale matrix serves as the height of each bar in 0-to-1 screen units. With
    // 0.125 the bars cover 0 to 0.125 and 0.875 to 1.
    const float h = ZIF::gScaleMatrixPtr[3][1];
    float rect[2][4];
    ZifCreate2DRect(rect, nullptr, 0.0f, 0.0f, 1.0f, h, 0.0f);
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, nullptr, 2);
    ZifCreate2DRect(rect, nullptr, 0.0f, 1.0f - h, 1.0f, 1.0f, 0.0f);
    PR_vAddPrimsToDisplayList(PR_SPRITES, rect, nullptr, nullptr, 2);
    DS_vFlushStateChanges();
}

void ZifCreate2DRect(float (*positions)[4], float (*uvs)[4], float x0, float y0, float x1, float y1, float depth) {
    // Either output may be null and is then skipped; one that is given must have room for two
    // vertices of four floats. The texture corners are fixed at (0, 0) and (1, 1).
    if (positions != nullptr) {
        const float p[2][4] = {{x0, y0, depth, 1.0f}, {x1, y1, depth, 1.0f}};
        std::memcpy(positions, p, sizeof p);
    }
    if (uvs != nullptr) {
        const float t[2][4] = {{0.0f, 0.0f, 0.0f, 1.0f}, {1.0f, 1.0f, 0.0f, 1.0f}};
        std::memcpy(uvs, t, sizeof t);
    }
}

// ---- Rendering units ------------------------------------------------------------------------------------

void ZifDrawRenderingUnit(ZifRUFile_t* unit, ZifMaskRenderOperation op) { ZifDrawRenderingUnitColor(unit, op, nullptr); }

void ZifDrawRenderingUnitColor(ZifRUFile_t* unit, ZifMaskRenderOperation op, const float (*colours)[4]) {
    // Comes before the null test on purpose of effect: a null unit still starts or ends a mask,
    // and operation -1 needs no unit at all.
    if (!ZIF_MaskingOperation(op)) return;
    float position[4][4];
    PositionMatrix(position);
    if (unit == nullptr) return;
    DS_SDisplayStates& ds = gDisplayStates;
    PR_SPrimitiveMgr* pr = PR_gspCurrentPrimitiveMgr;
    pr->bUseCurrentTransform = 0;
    const ZifInfo_t* entry = OwningEntry(unit);
    const uint8_t* data = unit->data.get();
    // A unit without data counts as empty, so the loop below does not run.
    const uint32_t size = data != nullptr ? unit->size : 0;
    float positions[kZifMaxStripVertices][4];
    float texcoords[kZifMaxStripVertices][4];

    // The cursor lives in the unit, so it is rewound for each draw. When a bad record ends the
    // loop, it is left at that record's offset.
    unit->cursor = 0;
    while (unit->cursor < size) {
        const uint8_t* record = data + unit->cursor;
        if (size - unit->cursor < static_cast<uint32_t>(kZifRecordHeaderBytes)) {
            Diag_Printf("ZifDrawRenderingUnit: %u bytes left at offset %u are no record; the unit ends there",
                        size - unit->cursor, unit->cursor);
            break;
        }
        const uint32_t length = Be32(record);
        // The lower bound also guarantees progress: each accepted record moves the cursor by at
        // least 44 bytes. The upper bound is compared with the bytes left, which avoids an
        // overflow from adding a huge length to the cursor.
        if (length < static_cast<uint32_t>(kZifRecordHeaderBytes) || length > size - unit->cursor) {
            Diag_Printf("ZifDrawRenderingUnit: record length %u at offset %u is outside the unit of %u bytes", length,
                        unit->cursor, size);
            break;
        }
        // Advanced before the record is drawn, so a faulty shape group ends only its own record
        // and the next one is still found.
        unit->cursor += length;

        // Colour, through the current colour transform.
        float c[4];
        for (int k = 0; k < 4; ++k) c[k] = static_cast<float>(record[8 + k]) / 255.0f;
        if (!ZIF::gCurrentColorTransfIsIdentity)
            for (int k = 0; k < 4; ++k) {
                // Multipliers are entries 0 to 3 and offsets 4 to 7, both red first to match the
                // record's bytes, unlike ZifCXForm, which starts with alpha. A channel of 0.8 with
                // multiplier 1 and offset 0.5 gives 1.3 and is clamped to 1.
                const float v = c[k] * ZIF::gCurrentColourTransform[k] + ZIF::gCurrentColourTransform[4 + k];
                c[k] = v < 0.0f ? 0.0f : (v > 1.0f ? 1.0f : v);
            }
        // Alphas from this threshold up become one value just above 0.5, which the tests below
        // take as full. Byte 127 gives 0.498 and is raised; byte 126 gives 0.494 and is kept, so
        // it is drawn blended.
        if (c[3] >= 0.49615f) c[3] = 0.503937f;
        for (int k = 0; k < 4; ++k) pr->Colour[k] = c[k];

        // Texture mode.
        const uint32_t textureRef = Be32(record + 40);
        const bool textured = textureRef != 0;
        float m[6];
        for (int k = 0; k < 6; ++k) m[k] = BeF32(record + 12 + 4 * k);
        if (textured) {
            ds.spTextureGroup = entry != nullptr ? entry->textureGroup.get() : nullptr;
            // The word is used directly as a 32-bit address, so it must already point at the
            // texture when the unit is drawn.
            ds.spTexture = reinterpret_cast<TX_STextureGroupTexture*>(static_cast<uintptr_t>(textureRef));
            ds.uiTextureStateChanges |= DS_CHANGED_TEXTURE;
            const int32_t textureId = static_cast<int32_t>(Be32(record + 36));
            // Both conditions are needed: a faded unit must blend even if its texture has no alpha
            // of its own.
            const bool opaque = c[3] > 0.5f && TextureIsOpaque(entry, textureId);
            SetMaterial(opaque ? DS_MATERIAL_TEXTURED : DS_MATERIAL_TEXTURED | DS_MATERIAL_BLEND);
        } else {
            // Colours given per vertex may carry their own alpha, so they force blending whatever
            // the record's colour says.
            SetMaterial(colours != nullptr || c[3] < 0.49615f ? DS_MATERIAL_BLEND : 0);
        }
        DS_vFlushStateChanges();

        // The shape stream, read only inside its record.
        const uint8_t* p = record + kZifRecordHeaderBytes;
        // An odd byte at the end is dropped so that the stream is a whole number of 16-bit values.
        // A record of 55 bytes has 11 stream bytes, of which 10 are read.
        const uint8_t* end = record + length - ((length - kZifRecordHeaderBytes) & 1);
        while (end - p >= 2) {
            const int16_t n = Be16(p);
            p += 2;
            if (n == 0) break;
            const bool sixteenths = n < 0;
            const int32_t count = n < 0 ? -n : n;
            const int32_t coordinates = count == 2 ? 4 : 2 * count;
            // Compares 16-bit values left with values needed, before the group is touched. A count
            // of 5 needs 10 values, a rectangle needs 4.
            if ((end - p) / 2 < coordinates) {
                Diag_Printf("ZifDrawRenderingUnit: a group of %d vertices passes its record's end; the record ends", count);
                break;
            }
            const uint8_t* q = p;
            p += 2 * coordinates;
            auto vertex = [&](int32_t i, float& x, float& y) {
                if (count == 2) {
                    // Rectangle: (x0, y0), (x0, y1), (x1, y0), (x1, y1).
                    x = Coordinate(q + ((i & 2) ? 4 : 0), sixteenths);
                    y = Coordinate(q + ((i & 1) ? 6 : 2), sixteenths);
                } else {
                    x = Coordinate(q + 4 * i, sixteenths);
                    y = Coordinate(q + 4 * i + 2, sixteenths);
                }
            };
            const int32_t vertices = count == 2 ? 4 : count;
            // Strips of at most 32 vertices, each starting two before the last one ended.
            for (int32_t start = 0;; start += kZifMaxStripVertices - 2) {
                const int32_t left = vertices - start;
                const int32_t k = left < kZifMaxStripVertices ? left : kZifMaxStripVertices;
                for (int32_t i = 0; i < k; ++i) {
                    float x = 0, y = 0;
                    vertex(start + i, x, y);
                    const float v[4] = {x, y, 0.0f, 1.0f};
                    UVecFltGC_mat44fltMultiply(position, v, positions[i]);
                    if (textured) {
                        // Texture coordinates come from the untransformed x and y, so the screen
                        // scale does not affect them.
                        texcoords[i][0] = m[0] * x + m[1] * y + m[2];
                        texcoords[i][1] = m[3] * x + m[4] * y + m[5];
                        texcoords[i][2] = 0.0f;
                        texcoords[i][3] = 1.0f;
                    }
                }
                // The colour index restarts at 0 with each group, so the array must cover the
                // largest group, with four entries for a rectangle.
                PR_vAddPrimsToDisplayList(PR_TRIANGLESTRIP, positions, colours != nullptr ? colours + start : nullptr,
                                          textured ? texcoords : nullptr, k);
                if (start + k >= vertices) break;
            }
        }
    }
}

void Zif_GetRectFromRenderingUnit(ZifRUFile_t* unit, float* a, float* b, float* c, float* d) {
    *a = *b = *c = *d = 0.0f;
    if (unit == nullptr) return;
    unit->cursor = 0;
    const uint8_t* data = unit->data.get();
    // The extra 10 bytes are one count and four coordinates, so 54 bytes is the least that can be
    // read below.
    if (data == nullptr || unit->size < static_cast<uint32_t>(kZifRecordHeaderBytes) + 10) return;
    const uint32_t length = Be32(data);
    if (length > unit->size || length < static_cast<uint32_t>(kZifRecordHeaderBytes) + 10) return;
    const uint8_t* p = data + kZifRecordHeaderBytes;
    const int16_t n = Be16(p);
    if (n == 0) return;
    const bool sixteenths = n < 0;
    // For a rectangle group these are its two opposite corners; for any other count they are
    // simply the first two vertices, not the bounds of the shape.
    const float v0[4] = {Coordinate(p + 2, sixteenths), Coordinate(p + 4, sixteenths), 0.0f, 1.0f};
    const float v1[4] = {Coordinate(p + 6, sixteenths), Coordinate(p + 8, sixteenths), 0.0f, 1.0f};
    float position[4][4];
    PositionMatrix(position);
    float o0[4], o1[4];
    UVecFltGC_mat44fltMultiply(position, v0, o0);
    UVecFltGC_mat44fltMultiply(position, v1, o1);
    *a = o0[0];
    *b = o1[1];
    *c = o1[0];
    *d = o0[1];
}

// ---- Custom controls ------------------------------------------------------------------------------------

void zifCustomControlRender(const char* name, const char* target, ZifRUFile_t* unit, const char* parameters) {
    if (unit == nullptr || name == nullptr) return;
    ZifSubscriberManager* manager = ZifSubscriberManager::GetManager();
    IZifSubscriber* subscriber = manager != nullptr ? manager->GetZifSubscriber(name) : nullptr;
    if (subscriber == nullptr) return;
    // Asked once and kept, so that the switch back to 2-D is made exactly when the switch to 3-D
    // was.
    const bool renderSwitch = subscriber->NeedRenderSwitch();
    if (renderSwitch) {
        // The depth is not cleared while a mask is up, since that would wipe the mask the control
        // is to be drawn against.
        ZifSetRendererTo3dMode(ZIF::gNeedClearZBuffer != 0 && !ZIF::gIsMasking);
        ZIF::gNeedClearZBuffer = 0;
    }
    const bool masked = ZIF::gIsMasking != 0;
    if (masked) gHackReverseZbufferState = 1;
    // The type name from its sixth character on; a name of four or five characters passes an empty text.
    const size_t length = strnlen(name, 5);
    subscriber->CustomRender(length < 5 ? name + length : name + 5, target, unit, parameters);
    if (masked) gHackReverseZbufferState = 0;
    if (renderSwitch) ZifSetRendererTo2dMode();
}
