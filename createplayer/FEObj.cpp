// The front-end ball objects, their logo textures and their drawing.
#include "createplayer/FEObj.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "anim/SKA.h"
#include "anim/SKABlender.h"
#include "anim/Skeleton.h"
#include "character/Character.h"
#include "core/GLOBALS.h"
#include "core/GolfAllocator.h"
#include "core/HashString.h"
#include "core/Resources.h"
#include "core/UStream.h"
#include "course/DynObj.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEEraModeBall.h"
#include "createplayer/FERender.h"
#include "graphics/DisplayStates.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/RenderSurface.h"
#include "graphics/TextureGroup.h"
#include "graphics/TextureGroupManager.h"
#include "platform/base/Diag.h"
#include "platform/base/FourCC.h"
#include "platform/gx/GX.h"

// Null until FEObj_InitForRender finds their resources; FEObj_CloseModule destroys them.
TObjectS* gFEBallObject[2] = {nullptr, nullptr};
TObjectS* gFEBallLogoObject = nullptr;
TX_STextureGroup* gFEObj_BallTexGroup = nullptr;
TStreamData* gFEObj_BallTexGroupStreamData = nullptr;
// Is 1 while texture rows 79 and 81 carry their own names and 0 after FEObj_UploadBallLogoTexture
// has asked for them to be exchanged.
uint8_t bBrownStichedTexture = 1;
uint8_t gFEObjDrawLogo = 1;

namespace {

constexpr uint32_t kTEO = FourCC("TEO ");
constexpr uint32_t kBALF = FourCC("BALF");

// Release hook of a "TEO " resource. The inner library object goes first, because its pointer is
// stored in the 3-D object freed after it.
void DisposeTEO(TStreamData* r) {
    auto* o3d = PtrOf<TObject3DS>(r->clientWord);
    if (!o3d) return;
    OL_vFreeObject(o3d->spOLObject);
    gGolfAllocator.Free(o3d, 0);
}

// Returns null while the resource has not been loaded, so callers can try again later.
TObjectS* MakeObject(uint32_t subId) {
    TStreamData* r = Resources_Get(kTEO, subId);
    auto* o3d = r ? PtrOf<TObject3DS>(r->clientWord) : nullptr;
    return o3d ? Object_Create(o3d) : nullptr;
}

// Swaps the texture names of two ball-logo rows of the ball texture group.
void SwapLogoNames(int32_t a, int32_t b) {
    TX_STextureGroup* g = gFEObj_BallTexGroup;
    const char* na = DynObj_GetGolfBallLogoTextureName(a);
    const char* nb = DynObj_GetGolfBallLogoTextureName(b);
    if (!g || !na || !nb) return;
    HashString ha, hb;
    ha.Set(na);
    hb.Set(nb);
    const uint32_t ia = TX_uiFindTextureIndexFromID(g, ha), ib = TX_uiFindTextureIndexFromID(g, hb);
    // An index at or beyond textureCount means the name was not found; with either one missing
    // nothing is swapped.
    if (ia >= uint32_t(g->textureCount) || ib >= uint32_t(g->textureCount)) return;
    // Only the ids change places and the texels stay put, so a lookup by one name now finds the
    // other's image. A second swap undoes the first.
    std::swap(g->textures[ia].id, g->textures[ib].id);
}

// An unlisted format gives 0, which makes LevelBytes return 0 and CopyTextureLevels copy nothing.
uint32_t BitsPerTexel(int32_t format) {
    switch (format) {
        case 0: case 8: case 14: return 4;
        case 1: case 9: return 8;
        case 2: case 4: case 5: return 16;
        case 6: return 32;
        default: return 0;
    }
}

// The bytes of a texture's level l (GX tiles round the size up to 32-byte blocks).
uint32_t LevelBytes(const TX_STextureGroupTexture& t, int32_t l) {
    // Each level halves both sides, and neither drops below 1 texel.
    const uint32_t w = std::max<uint32_t>(1, uint32_t(t.width) >> l), h = std::max<uint32_t>(1, uint32_t(t.height) >> l);
    // A 4 by 4 level at 4 bits per texel needs 8 bytes and becomes (8 + 31) / 32 * 32 = 32.
    return (w * h * BitsPerTexel(t.format) / 8 + 31) / 32 * 32;
}

// Copies the logo's image levels over the target's: only the levels both textures have, each at most the
// smaller of the two sizes, and only inside both groups' texel data.
void CopyTextureLevels(TX_STextureGroup* dst, uint32_t di, TX_STextureGroup* src, uint32_t si) {
    const TX_STextureGroupTexture& d = dst->textures[di];
    const TX_STextureGroupTexture& s = src->textures[si];
    if (!dst->texelData || !src->texelData) return;
    // A stored count of 0 is treated as one level and anything above 4 as four, so l stays within
    // 0 to 3.
    const int32_t levels = std::min<int32_t>(std::clamp<int32_t>(d.mipCount, 1, 4), std::clamp<int32_t>(s.mipCount, 1, 4));
    for (int32_t l = 0; l < levels; ++l) {
        uint32_t n = std::min(LevelBytes(d, l), LevelBytes(s, l));
        const uint32_t at = d.mips[l].offset, from = s.mips[l].offset;
        // The offset is tested first so that the unsigned subtraction cannot wrap. With 4096 bytes
        // of texels, an offset of 3072 leaves 1024, and a level of 2048 bytes is skipped.
        if (dst->texelSize && (at > dst->texelSize || n > dst->texelSize - at)) continue;
        if (src->texelSize && (from > src->texelSize || n > src->texelSize - from)) continue;
        if (n) std::memmove(dst->texelData + at, src->texelData + from, n);
    }
    // The GPU's texture cache may still hold the target's old texels, which would go on being
    // drawn.
    GXInvalidateTexAll();
}

}  // namespace

void FETEO_LoadDatfromStream(TStreamData* data) {
    if (!data) return;
    // A resource already registered only has its time refreshed; no second 3-D object is built for
    // it.
    if (Resources_IsAlreadyThere(data)) {
        Resources_UpdateOldResourceTime(data);
        return;
    }
    TObject3DS* o3d = Object3D_CreateFromStream(Allocator::currentAlloc, data->data.get(), nullptr, data->dataSize);
    if (!o3d) {
        Diag_Printf("fe objects: \"TEO \" resource %u is not a 3-D object; refused", data->subId);
        gGolfAllocator.Free(data, 0);
        return;
    }
    // The client word is where MakeObject and DisposeTEO look for the 3-D object, so it and the
    // hook are filled in before the resource is registered.
    data->clientWord = AddrOf(o3d);
    data->releaseHook = &DisposeTEO;
    Resources_Add(data);
}

void FEObj_LoadBallTexfromStream(TStreamData* chunk) {
    if (!chunk) return;
    const Allocator saved = Allocator::tempAlloc;
    // The shared temporary allocator is replaced just for this download and restored straight
    // after, whether or not the download succeeds.
    Allocator::tempAlloc = Allocator(1, kMemoryPoolDefault, 1, 16);
    TX_STextureGroup* g = TX_spDownloadData(Allocator::tempAlloc, chunk, nullptr, 0);
    Allocator::tempAlloc = saved;
    if (g) {
        // The old group is freed only once the new one exists, so a refused chunk leaves the logos
        // loaded before in use.
        if (gFEObj_BallTexGroup) TX_vFreeTextureGroup(gFEObj_BallTexGroup);
        gFEObj_BallTexGroup = g;
    } else {
        Diag_Printf("fe objects: the ball-logo textures were refused");
    }
    gGolfAllocator.Free(chunk, 0);
}

void FEObj_RegisterStreamClients() {
    Stream_RegisterLoadChunkCallback(kTEO, &FETEO_LoadDatfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kBALF, &FEObj_LoadBallTexfromStream, nullptr);
}

void FEObj_UnRegisterStreamClients() {
    Stream_UnregisterLoadChunkCallback(kTEO);
    Stream_UnregisterLoadChunkCallback(kBALF);
}

// Pointers are cleared without freeing what they refer to, so after a session FEObj_CloseModule
// has to run before this is called again.
void FEObj_InitModule() {
    bBrownStichedTexture = 1;
    gFEBallObject[0] = gFEBallObject[1] = nullptr;
    gFEBallLogoObject = nullptr;
    gFEObj_BallTexGroup = nullptr;
    gFEObj_BallTexGroupStreamData = nullptr;
    gFEObjDrawLogo = 1;
}

// Fills only the empty places, so it can be repeated until the resources have arrived: 20000 and
// 20001 for the ball's two parts, 10030 for the logo.
void FEObj_InitForRender() {
    for (uint32_t i = 0; i < 2; ++i)
        if (!gFEBallObject[i]) gFEBallObject[i] = MakeObject(20000 + i);
    if (!gFEBallLogoObject) gFEBallLogoObject = MakeObject(10030);
}

// Each pointer is nulled after its release, so a later close skips it and FEObj_InitForRender can
// build the objects afresh.
void FEObj_CloseModule() {
    FEEraModeBallMgr()->DeleteBall();
    for (TObjectS*& o : gFEBallObject) {
        if (o) Object_Destroy(o);
        o = nullptr;
    }
    if (gFEBallLogoObject) Object_Destroy(gFEBallLogoObject);
    gFEBallLogoObject = nullptr;
    if (gFEObj_BallTexGroup) TX_vFreeTextureGroup(gFEObj_BallTexGroup);
    gFEObj_BallTexGroup = nullptr;
    if (gFEObj_BallTexGroupStreamData) gGolfAllocator.Free(gFEObj_BallTexGroupStreamData, 0);
    gFEObj_BallTexGroupStreamData = nullptr;
}

// Takes one of two routes. An ordinary logo is copied over the texels of the "logoqv" texture and
// any era ball is deleted; an era ball is requested as an object of its own and copies no texels.
void FEObj_UploadBallLogoTexture(const char* logoName) {
    const int32_t index = DynObj_GetGolfBallLogoIndex(logoName);
    if (!DynObj_IsEraGolfBallTexture(index)) {
        if (!gFEObj_BallTexGroup) return;
        // An empty name switches the logo off and leaves the target's texels alone; the next
        // successful copy switches it on again.
        if (!logoName || !logoName[0]) {
            gFEObjDrawLogo = 0;
            return;
        }
        HashString target, logo;
        target.Set("logoqv");
        logo.Set(logoName);
        TX_STextureGroup* dstGroup = nullptr;
        TX_STextureGroupTexture* dstTexture = nullptr;
        TG_iFindTextureGroupAndTexture(target, &dstGroup, &dstTexture, 0, 0);
        const uint32_t src = TX_uiFindTextureIndexFromID(gFEObj_BallTexGroup, logo);
        // If the target or the named logo is not loaded, the previous logo and the draw flag stay
        // unchanged.
        if (!dstGroup || !dstTexture || src >= uint32_t(gFEObj_BallTexGroup->textureCount)) return;
        const auto dst = int32_t(dstTexture - dstGroup->textures);
        gFEObjDrawLogo = 1;
        CopyTextureLevels(dstGroup, uint32_t(dst), gFEObj_BallTexGroup, src);
        // A paired texture continues in the entry after it. That second entry is copied only when
        // both textures are paired and both groups really have a next entry.
        const bool pairs = (gFEObj_BallTexGroup->textures[src].flags & kTXFlagPaired) &&
                           (dstGroup->textures[dst].flags & kTXFlagPaired);
        if (pairs && src + 1 < uint32_t(gFEObj_BallTexGroup->textureCount) && uint32_t(dst) + 1 < uint32_t(dstGroup->textureCount))
            CopyTextureLevels(dstGroup, uint32_t(dst) + 1, gFEObj_BallTexGroup, src + 1);
        FEEraModeBallMgr()->DeleteBall();
        return;
    }
    // The flag keeps repeated requests from undoing the swap: asking for 81 twice swaps once, and
    // a later request for 79 swaps back.
    if (index == 81 && bBrownStichedTexture) {
        SwapLogoNames(81, 79);
        bBrownStichedTexture = 0;
    } else if (index == 79 && !bBrownStichedTexture) {
        SwapLogoNames(79, 81);
        bBrownStichedTexture = 1;
    }
    // Era ball objects are numbered from 20100, so an id of 3 asks for 20103.
    FEEraModeBallMgr()->RequestBall(uint32_t(DynObj_GetEraGolfBallId(index) + 20100));
}

// The newest body animation decides: the ball counts as shown when that animation has a channel
// for the ball bone flagged as animated or translated. A missing skeleton, animation or channel
// means not shown.
bool FEObj_BallShown(TCharacter* g) {
    if (!g || !g->skeleton) return false;
    TSkeletonAnimation* newest = nullptr;
    g->bodyBlender.FindNewestSKA(&newest, -1.0f);
    const int32_t bone = gBoneIDMap2SkelIndex[IG_Golfball];
    return newest && newest->channels && bone >= 0 && bone < int32_t(newest->numChannels) &&
           (newest->channels.get()[bone].flags & (kSKAChannelAnimated | kSKAChannelTrans)) != 0;
}

// A negative index means that player 0 has no ball row, and null is returned.
const char* FEObj_ProfileBallLogoName(TCharacter*) {
    const int32_t index = DynObj_GetPlayerBallIndex(0);
    return index >= 0 ? DynObj_GetGolfBallLogoTextureName(index) : nullptr;
}

void FEObj_ObjectRender(unsigned char) {
    FE_sCharRenderMgr* m = FE_gCharRenderMgr;
    TCharacter* g = m ? m->slot.character : nullptr;
    if (!g || !g->skeleton || !g->skeleton->matrices || !FEObj_BallShown(g)) return;
    FEEraModeBall* era = FEEraModeBallMgr();
    const bool eraBall = DynObj_IsPlayerUsingEraGolfBall(0);
    // While the era ball's object is not there yet nothing is drawn, rather than an ordinary ball
    // in its place.
    if (eraBall && !(era && era->object)) return;
    // The ball sits at the hand bone that holds it: the ball bone of a human golfer, else bone 1.
    const TSkeleton* s = g->skeleton;
    const int32_t bone = Character_IsHumanGender(g->gender) ? SKEL_BoneIndex(s, IG_Golfball) : 1;
    // Guards the matrix lookup against a skeleton that lacks the bone.
    if (bone < 0 || bone >= s->numBones) return;
    const float(*hand)[4] = s->matrices[bone];

    DS_SDisplayStates& ds = gDisplayStates;
    FE_vSetRenderSurface(RS_WRITE_COLOUR_ALPHA);
    FE_vContextViewport();
    ds.bAlphaTest = 0;
    ds.eAlphaFunc = GX_GEQUAL;
    ds.ucAlphaRef = 255;
    ds.bZUpdate = 1;
    ds.eBlendMode = GX_BM_BLEND;
    ds.eBlendSrc = GX_BL_SRCALPHA;
    ds.eBlendDst = GX_BL_INVSRCALPHA;
    // The fields set above take effect through these change bits, which the flush that follows
    // acts on.
    ds.uiStateChanges |= DS_CHANGED_ALPHATEST | DS_CHANGED_ZUPDATE | DS_CHANGED_BLEND;
    DS_vFlushStateChanges();
    // Prelit objects take their colours from their vertices, whatever the golfer's lighting left on (lit
    // ones set their own lighting).
    GXSetNumChans(1);
    GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_VTX, 0, GX_DF_NONE, GX_AF_NONE);
    DynObj_PushLightingColor();

    // Places an object at the hand (the bone's turn, scale 1, the bone's position, then the viewer's
    // view matrix), optionally turned by pi about x first, and draws it; its matrix is kept as it was.
    auto draw = [&](TObjectS* o, bool turned) {
        if (!o) return;
        float saved[4][4], w[4][4];
        std::memcpy(saved, o->WorldMtx, sizeof saved);
        for (int r = 0; r < 3; ++r) {
            // A half turn about x negates the y and z rows and keeps the x row, so the object
            // faces the other way at the same position.
            const float sign = turned && r > 0 ? -1.0f : 1.0f;
            for (int c = 0; c < 3; ++c) w[r][c] = sign * hand[r][c];
            w[r][3] = 0.0f;
        }
        // Matrices here use row vectors, so the position sits in the fourth row and the view
        // matrix is multiplied on the right.
        for (int c = 0; c < 3; ++c) w[3][c] = hand[3][c];
        w[3][3] = 1.0f;
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) {
                float v = 0.0f;
                for (int k = 0; k < 4; ++k) v += w[r][k] * m->viewMatrix[k][c];
                o->WorldMtx[r][c] = v;
            }
        Object_vAddObjectToDisplayList(o);
        std::memcpy(o->WorldMtx, saved, sizeof saved);
    };
    if (eraBall) {
        draw(era->object, false);
    } else {
        float colour[2][3];
        for (int h = 0; h < 2; ++h)
            for (int c = 0; c < 3; ++c) colour[h][c] = float(gg.characterStyle[0].ballStripeColours[h][c]);
        // Two parts are each drawn twice, plain and turned, to complete the ball. The turned pass
        // swaps the colours: part 0 uses colour 0 plain and colour 1 turned, part 1 the reverse.
        for (int turned = 0; turned < 2; ++turned)
            for (int h = 0; h < 2; ++h) {
                if (!gFEBallObject[h]) continue;
                DynObj_ApplyLightingColorForBalls_FE(colour[turned ? 1 - h : h], 0);
                draw(gFEBallObject[h], turned != 0);
            }
        // The logo is drawn plain and turned, which puts it on both sides of the ball.
        if (gFEObjDrawLogo && gFEBallLogoObject) {
            draw(gFEBallLogoObject, false);
            draw(gFEBallLogoObject, true);
        }
    }

    // Matches the push made before drawing; the early returns all lie ahead of that push, so the
    // two stay balanced.
    DynObj_PopLightingColor();
    if (RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr) {
        // Puts the model matrix back to identity for whatever is drawn next. The identity flag has
        // to agree with the matrix before the combined transforms are recomputed.
        std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
        for (int i = 0; i < 4; ++i) ctx->ModelMtx[i][i] = 1.0f;
        ctx->bModelIsIdentity = 1;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
    }
    // Ends the colour-and-alpha writing chosen for the ball and returns to colour alone.
    FE_vSetRenderSurface(RS_WRITE_COLOUR);
    FE_vContextViewport();
    DS_vFlushStateChanges();
}
