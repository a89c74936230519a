// The characters' per-frame passes (update, pre-render, render), waking a golfer for drawing with its
// skin render buffers, the hole's start and end, and the golfers' texture-upload requests.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>

#include "anim/Skeleton.h"
#include "camera/CameraController.h"
#include "character/Character.h"
#include "character/CharacterRender.h"
#include "character/CharacterTex.h"
#include "character/Skin.h"
#include "character/SkinPart.h"
#include "core/GLOBALS.h"
#include "core/UVecFltGC.h"
#include "createplayer/FECharRenderMgr.h"
#include "createplayer/FEStream.h"
#include "game/GameFlow.h"
#include "game/GameManager.h"
#include "game/GameModeBase.h"
#include "game/GamePlayerManager.h"
#include "golferstate/GolferState.h"
#include "hud/GUI.h"
#include "graphics/DisplayStates.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "graphics/ViewController.h"

// Wakes golfers for drawing and runs the character passes of a frame. Waking marks the other
// golfers' buffers for release, frees the marked ones, allocates the new golfer's and links its
// skeleton to a skin, then raises a texture request that a later upload pass consumes. The clip
// test stores visibility results and a detail fade on the character, and the pre-render and render
// passes read those results to skip what is out of view. In split screen the skin buffers are
// neither freed nor allocated here.
uint8_t gCharacterNumPlayersAwake = 0;
// Raised per player by the asking functions and lowered by the managing ones, so asking twice
// before a pass still costs one upload.
uint8_t gCharacterUploadRequest[4] = {};
uint8_t gCharacterUploadRequestFE[4] = {};

namespace {

constexpr int32_t kModeIGPlayHole = 6;
constexpr int32_t kModeStarChallenge = 28;

bool SplitScreen() {
    GameManager* m = GameMgr();
    return m && m->GetGameData()->usingSplitScreen;
}

// An index outside the five selection slots gives null, so callers need only test the pointer.
TCharacter* PlayerCharacter(PlayerNumber_t p) {
    return p >= 0 && p < 5 ? gsCharacterSelection[p].character : nullptr;
}

// One allocated skin is enough for the whole golfer to count as having buffers.
bool HasRenderBuffers(const TCharacter* c) {
    for (const TSkin* s : c->skins)
        if (s && (s->flags & kSkinBuffersAllocated)) return true;
    return false;
}

// The skeleton only borrows raw pointers from a skin, so they are dropped whenever the skin
// buffers are freed or about to be rebuilt.
void ClearSkinningSource(TSkeleton* s) {
    if (!s) return;
    s->skinModelWord = 0;
    s->invBindMatrices = nullptr;
    s->skinMatrices = nullptr;
    s->numSkinnedBones = 0;
}

// The skeleton's skinning source becomes the last present of skins 2, 1 and 0, and the skinning
// matrices of the bones it covers are rebuilt (bone matrix times inverse bind matrix).
void LinkSkinningSource(TCharacter* c) {
    TSkeleton* s = c->skeleton;
    if (!s) return;
    // Each usable slot overwrites the one before, so the order sets the priority: with skins 2 and
    // 0 present, 2 is linked first and then replaced by 0.
    for (int32_t slot : {2, 1, 0}) {
        TSkin* skin = c->skins[slot];
        if (!skin || !skin->header || !SKN_Model(skin)) continue;
        s->skinModelWord = skin->header->model.raw();
        s->invBindMatrices = skin->invPose.get();
        s->skinMatrices = skin->matrices.get();
        s->numSkinnedBones = static_cast<int32_t>(skin->header->numBones);
    }
    if (!s->invBindMatrices || !s->skinMatrices || !s->matrices) return;
    // The inverse bind matrices are counted by the skin and the bone matrices by the skeleton, so
    // the smaller count keeps both reads in range.
    const int32_t bones = std::min(s->numSkinnedBones, s->numBones);
    for (int32_t i = 0; i < bones; ++i) {
        float t[4][4];
        UVecFltGC_mat44fltMultiplyList(s->matrices[i], s->invBindMatrices[i], t, 4);
        std::memcpy(s->skinMatrices[i], t, sizeof t);
    }
}

}  // namespace

// ---- waking a golfer for drawing

void CharacterSkin_PrepareForRendering(PlayerNumber_t player) {
    // With split screen on, every golfer keeps the buffers it has, and marks set for freeing stay
    // pending.
    if (SplitScreen()) return;
    // Marked golfers are freed before anything is allocated, so the old and the new golfer's
    // buffers need not be held together.
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        TCharacter* c = PlayerCharacter(p);
        if (!c || !(c->flags & kCharacterFreeBuffers) || !HasRenderBuffers(c)) continue;
        for (TSkin* s : c->skins) SKN_FreeRenderBuffers(s);
        ClearSkinningSource(c->skeleton);
        c->flags &= ~kCharacterFreeBuffers;
    }
    TCharacter* c = PlayerCharacter(player);
    // A golfer that still has its buffers also keeps its skinning source; only a rebuilt one is
    // linked again.
    if (!c || HasRenderBuffers(c)) return;
    ClearSkinningSource(c->skeleton);
    for (TSkin* s : c->skins)
        if (s && !(s->flags & kSkinBuffersAllocated)) SKN_AllocRenderBuffers(s, 1);
    c->flags &= ~kCharacterBuffersMade;
    LinkSkinningSource(c);
}

void Character_PrepareForRendering(PlayerNumber_t player, int32_t freeOthers) {
    if (player < 0 || player >= 4) return;
    if (freeOthers)
        for (PlayerNumber_t p = 0; p < 4; ++p) {
            TCharacter* other = PlayerCharacter(p);
            // This only marks the golfer; the freeing happens in CharacterSkin_PrepareForRendering
            // below, which must therefore run after this loop.
            if (p != player && other && HasRenderBuffers(other)) other->flags |= kCharacterFreeBuffers;
        }
    if (TCharacter* c = PlayerCharacter(player)) {
        // The pre-render and render passes skip a golfer while this bit is set.
        c->flags &= ~kCharacterAsleep;
        Character_ResetBlenders(c);
    }
    CharacterSkin_PrepareForRendering(player);
    // Waking the same golfer twice running asks for one upload, while going from player 0 to 1 and
    // back to 0 asks again each time.
    if (!SplitScreen() && gCharacterUploadedInVRam != player) {
        CharacterTex_PrepareForRendering(player);
        Character_AskForGolferTexturesUpload(player);
        gCharacterUploadedInVRam = player;
    }
    const GamePlayerManager* m = GamePlayerMgr();
    gCharacterNumPlayersAwake = static_cast<uint8_t>(m ? m->GetNumPlayersAwake() : 0);
}

void Character_PreHoleInit() {
    // Old requests are cleared first because the wake-up at the end may raise a new one, which a
    // later clear would lose.
    for (uint8_t& r : gCharacterUploadRequest) r = 0;
    CharacterTex_PreHoleInit();
    GameModeBase* mode = GameMgr() ? GameMgr()->GetGameMode() : nullptr;
    // Without a game mode, player 0 is woken.
    Character_PrepareForRendering(mode ? mode->GetHonors(4, 0) : 0, 1);
}

void Character_ExitHole() {
    if (SplitScreen()) return;
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        TCharacter* c = PlayerCharacter(p);
        if (!c) continue;
        for (TSkin* s : c->skins) SKN_FreeRenderBuffers(s);
        // The skeleton must not keep pointers taken from a skin whose buffers have just been
        // released.
        ClearSkinningSource(c->skeleton);
    }
}

// ---- the per-frame passes

void Character_UpdateAll(float frameTime) {
    // The pause menu freezes the animation in this one mode only; in other modes the characters
    // keep moving.
    if (gg.mode == kModeIGPlayHole && GUI_IsPauseMenuOpen()) return;
    for (int32_t i = 0; i < gsiNumCharacters && i < 5; ++i)
        if (TCharacter* c = gspCharacter[i]) Character_UpdateAnimation(c, frameTime, 0);
}

void Character_PreRenderAll() {
    const int32_t clipped = CameraController_GetClippedGolfer();
    for (int32_t i = 0; i < gsiNumCharacters && i < 5; ++i) {
        TCharacter* c = gspCharacter[i];
        if (!c) continue;
        // Cleared before the tests, so a character skipped this frame does not keep the mark from
        // an earlier one.
        c->flags &= ~kCharacterPreRender;
        // Both results must be out of view: a golfer whose body is outside but whose shadow is not
        // still gets its pre-render.
        if (c->clipResult == 2 && c->shadowClipResult == 2) continue;
        if (c->playerNumber == clipped || (c->flags & (kCharacterAsleep | kCharacterFlagHidden)) || c->preRendered)
            continue;
        CharacterRender_PreRender(c, 0);
    }
}

void Character_RenderAll(int32_t renderFlags) {
    if (gsiNumCharacters <= 0) return;
    // The skins' own matrices place every vertex in the world: the context's world matrix becomes the
    // identity and the display state takes its view (rows 0 and 2 negated for GX) and projection.
    if (RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr) {
        std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
        for (int32_t k = 0; k < 4; ++k) ctx->ModelMtx[k][k] = 1.0f;
        ctx->bModelIsIdentity = 1;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
        RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
        std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
        // The matrices were written straight into the display state, so this bit has to be set
        // before the flush for them to be noticed.
        gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
        DS_vFlushStateChanges();
    }
    GameManager* m = GameMgr();
    // Leaves after the matrix setup, so the display state has changed even though no character is
    // drawn.
    if (m && m->DEPRECATED_GetGameModeID() == kModeStarChallenge) return;
    const int32_t clipped = CameraController_GetClippedGolfer();
    for (int32_t i = 0; i < gsiNumCharacters && i < 5; ++i) {
        TCharacter* c = gspCharacter[i];
        if (!c || c->clipResult == 2 || c->playerNumber == clipped) continue;
        if (c->flags & (kCharacterAsleep | kCharacterFlagHidden)) continue;
        // Bit 0x4 leaves out the characters that are not human, such as objects drawn through the
        // same list.
        if (!Character_IsHumanGender(c->gender) && (renderFlags & 0x4)) continue;
        CharacterRender_Render(c, renderFlags);
    }
}

// ---- visibility

void Character_ClipTest(TCharacter* c, PlayerNumber_t player) {
    if (!c) return;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx;
    if (ctx) {
        // The test works in world space: the context's world matrices become identity.
        std::memset(ctx->ModelMtx, 0, sizeof ctx->ModelMtx);
        for (int32_t k = 0; k < 4; ++k) ctx->ModelMtx[k][k] = 1.0f;
        ctx->bModelIsIdentity = 1;
        RC_vUpdateRenderCtxTransformationMatrices(ctx);
    }
    // Another player's golfer is drawn in this view only while its player is in a cut scene.
    if (player != kSkeletalObjectPlayer &&
        player != ViewController_GetActivePlayerNumber(ViewController_GetCurrentViewControllerID()) &&
        GOLFERSTATE_GetCurrentState(player) != GSTATE_CUT_SCENE_NIS) {
        // The value 2 means out of view, so both later passes skip this golfer.
        c->clipResult = c->shadowClipResult = 2;
        return;
    }
    TSkeleton* s = c->skeleton;
    // Leaving here keeps the clip results of the previous test.
    if (!ctx || !ctx->spCamera || !s || !s->matrices || s->numBones < 1) return;
    // The bone serves only the camera distance and depth below; the sphere has its own centre.
    // Humans use the hips, others bone 1, and a missing bone falls back to 0.
    int32_t bone = Character_IsHumanGender(c->gender) ? SKEL_BoneIndex(s, IG_Hips) : 1;
    if (bone < 0 || bone >= s->numBones) bone = 0;
    // The clip points are taken from the bones' world matrices, which already carry the root's placement:
    // the sphere's centre is used as it stands (moving it by the root again would count the position twice).
    const float* world = c->clipSphere;
    const float(*mv)[4] = ctx->ModelViewMtx;
    OL_SSphere sphere;
    // Row-vector product: the world position times the model-view matrix, with the translation in
    // row 3.
    sphere.x = world[0] * mv[0][0] + world[1] * mv[1][0] + world[2] * mv[2][0] + mv[3][0];
    sphere.y = world[0] * mv[0][1] + world[1] * mv[1][1] + world[2] * mv[2][1] + mv[3][1];
    sphere.z = world[0] * mv[0][2] + world[1] * mv[1][2] + world[2] * mv[2][2] + mv[3][2];
    sphere.r = c->clipSphere[3];
    c->clipResult = OL_eTestBoundingSphere(&sphere, ctx, OL_BV_NORMAL);
    OL_SSphere shadow = sphere;
    shadow.r = 3.0f;
    c->shadowClipResult = OL_eTestBoundingSphere(&shadow, ctx, OL_BV_NORMAL);

    const CA_SCamera* cam = ctx->spCamera;
    float off[3], len2 = 0.0f, depth = 0.0f;
    for (int32_t k = 0; k < 3; ++k) {
        off[k] = s->matrices[bone][3][k] - cam->CameraMtx[3][k];
        len2 += off[k] * off[k];
        // Depth is the offset projected on the camera's row 2 axis, whereas len2 is the squared
        // straight-line distance.
        depth += off[k] * cam->CameraMtx[2][k];
    }
    // Only ever lowered here, so after tests in several views it holds the nearest camera's
    // distance.
    c->nearestCameraDistance =
        std::min(c->nearestCameraDistance, std::sqrt(std::min(len2, std::numeric_limits<float>::max())));
    const float fov = cam->fFieldOfView;
    const float f = SplitScreen() ? 0.5f : 1.0f;
    if (fov > 0.0f) {
        // A narrow field of view extends the reach: with a draw distance of 100 and a field of 0.5
        // the limit is 200, or 100 in split screen, where the factor is halved.
        if (depth > c->drawDistance * (f / fov)) c->clipResult = 2;
        if (depth > c->shadowDistance * (f / fov)) c->shadowClipResult = 2;
    }
    if (c->clipResult == 2) {
        c->detailFade = 0.0f;
        return;
    }
    const float fade = fov * sphere.z;
    // Full detail below 6, none above 15, linear between: 10.5 gives 1 - 4.5 / 9 = 0.5.
    // Multiplying by the field of view makes a zoomed-in golfer count as nearer.
    c->detailFade = fade > 15.0f ? 0.0f : fade < 6.0f ? 1.0f : 1.0f - (fade - 6.0f) / 9.0f;
}

// ---- texture uploads

void Character_AskForGolferTexturesUpload(PlayerNumber_t player) {
    if (player >= 0 && player < 4) gCharacterUploadRequest[player] = 1;
}

void Character_AskForGolferTexturesUploadFE(PlayerNumber_t player) {
    if (player >= 0 && player < 4) gCharacterUploadRequestFE[player] = 1;
}

void Character_ManageGolfersStaticTexturesUploadFE() {
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        if (!gCharacterUploadRequestFE[p]) continue;
        FE_sCharRenderMgr* m = FE_gCharRenderMgr;
        // The request stays raised when the slot is not ready or a swap is under way, so a later
        // call tries again.
        if (!m || !m->requestSlot || !m->requestSlot->ready || FE_StreamGetCurrentState() == FE_STREAM_SWAP_TEXTURES ||
            !FE_IsTextureSwapDone())
            continue;
        gCharacterUploadRequestFE[p] = 0;
        FE_StreamInterruptState();
        FE_StreamSetNextState(FE_STREAM_SWAP_TEXTURES);
    }
}

void Character_ManageGolfersStaticTexturesUpload() {
    for (PlayerNumber_t p = 0; p < 4; ++p) {
        if (!gCharacterUploadRequest[p]) continue;
        TCharacter* c = PlayerCharacter(p);
        if (c) {
            // Runs before the copies below, so that they spread the selection it has just made.
            Character_SetTextureStates(c, p);
            for (void* set : c->textures.textureSets) {
                auto* skin = static_cast<TSkin*>(set);
                const HWDataHeaderT* model = SKN_Model(skin);
                if (!model) continue;
                // The saved selection (buffer 3, which receives every change) becomes the current one.
                for (int32_t b = 0; b < kSkinStateBuffers - 1; ++b) {
                    if (skin->partStates[b] && skin->partStates[3])
                        std::memcpy(skin->partStates[b].get(), skin->partStates[3].get(),
                                    sizeof(SkinPart_StatePair) * static_cast<size_t>(model->numParts));
                    if (skin->textureStates[b] && skin->textureStates[3])
                        std::memcpy(skin->textureStates[b].get(), skin->textureStates[3].get(),
                                    sizeof(SkinPart_StatePair) * static_cast<size_t>(model->numTexParts));
                }
                skin->flags |= 0x1;
                SkinPart_BindMaterialsToModel(skin, c->textures.dynGroups[0]);
            }
        }
        // Lowered even when the player has no character, so an empty slot does not come up again
        // on each pass.
        gCharacterUploadRequest[p] = 0;
        // The golfer with the second honour starts loading its textures ahead of its turn.
        if (GLOBALS_getNumberOfPlayers() >= 3) CharacterTex_LoadAhead(PlayerCharacter(GM_GetSecondHonors()));
    }
}
