// Drawing a posed character (see character/CharacterRender.h).
#include "character/CharacterRender.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "anim/Skeleton.h"
#include "camera/CameraTuning.h"
#include "character/Character.h"
#include "character/CharacterLight.h"
#include "character/CutSceneDB.h"
#include "character/Skin.h"
#include "character/SkinMorph.h"
#include "character/SkinPart.h"
#include "character/SkinRender.h"
#include "core/GLOBALS.h"
#include "core/HashString.h"
#include "course/TerrainGameData.h"
#include "game/CourseTable.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "golferstate/GolferStates.h"
#include "graphics/DisplayStates.h"
#include "graphics/Fog.h"
#include "graphics/GoShaderObject.h"
#include "graphics/LLDisp_Gc.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Lighting.h"
#include "graphics/RenderCtx.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "platform/gx/GX.h"

// Draws posed characters, their clubs, shadows and the flag in two stages. Pre-render brings each
// skin's matrices, channels and morphs up to date in the buffer its render byte selects; the draw
// calls then bind that same buffer, so pre-render has to come first. Drawing sets lighting and
// fog, then walks the model parts and filters them by name into shadow, pole and cloth. The pin
// alphas are shared state: the pin display sets them, and the flag skin, its shadow and the line
// poles read them. The line poles have their own objects, which must be created before use.
int32_t iOBFBuffer = 0;
// Channel values on a 0 to 255 scale, converted to bytes when the shadow pass sets the material
// colour.
const float xShadowColor[4] = {128.0f, 128.0f, 128.0f, 128.0f};
// Null until the poles are created and again after they are destroyed; drawing a pole with a null
// entry does nothing.
SD_SShaderObject_Dynamic* gFlagPoleObjects[2] = {};

// Set while the override channel lists are also reset through their own list (not only in the buffer).
uint8_t gCharacterRenderResetChannelLists = 0;

namespace {

// Characters with this gender value take the flag path: separate pole and cloth draws, and fading
// by the pin alphas.
constexpr int32_t kFlagGender = 2;
constexpr int32_t kModeStarChallengeType = 28;
constexpr uint32_t kFlagPoleVertices = 16;

SD_SShaderObject_Dynamic sFlagPoles[2];
// Set during the shadow pass: the course's shadow effect has loaded its light-view matrices already.
bool sKeepMatrices = false;

bool SkeletalObject(const TCharacter* c) { return c->playerNumber == kSkeletalObjectPlayer; }
// A skeletal object draws slot 0 only; its other slots are ignored.
int32_t SkinSlots(const TCharacter* c) { return SkeletalObject(c) ? 1 : kCharacterSkins; }
bool FrontEndMode() { return gg.mode == 3 || gg.mode == 10; }

// The club skin of the character's current club slot, or null; none while a cut-scene runs and the
// skeleton's club bone sits exactly at its parent (the scene has taken the club away).
TSkin* ClubSkin(const TCharacter* c) {
    if (!c->clubSet || c->club < 0 || c->club >= kClubSlots) return nullptr;
    const CutSceneDBManager* db = CutSceneDBManager::ms_Singleton;
    if (db && db->InCutScene() && c->skeleton) {
        const int32_t driver = SKEL_BoneIndex(c->skeleton, IG_driver);
        if (driver >= 0 && driver < c->skeleton->numBones) {
            const float* t = c->skeleton->bones[driver].localTrans;
            // Exact zeros are intended here: the scene puts the bone precisely on its parent,
            // while a nearly zero offset still shows the club.
            if (t[0] == 0.0f && t[1] == 0.0f && t[2] == 0.0f) return nullptr;
        }
    }
    return c->clubSet->skins[c->club];
}

// A skin needs both a loaded model and its allocated buffers; a null skin is passed to the model
// lookup, so callers do not test for it first.
bool Drawable(const TSkin* skin) { return SKN_Model(skin) && (skin->flags & kSkinBuffersAllocated); }

// Keeps just the low bit, so an index stays within the two buffers: 2 becomes 0 and 3 becomes 1.
int32_t Buffer(int32_t b) { return b & 1; }

// Matrices, channels and morphs of one skin for render buffer b.
void PrepareSkin(TSkin* skin, TSkeleton* skel, int32_t boneOffset, int32_t b) {
    b = Buffer(b);
    SKN_UpdateMatrices(skin, skel, boneOffset, 0, b);
    // Split screen outside the front-end modes skips the override reset and the morphs; matrices
    // and channels are still updated.
    const bool split = GameMgr()->GetGameData()->usingSplitScreen && !FrontEndMode();
    HWOverrideBufferT* buffer = skin->morphBuffer[b];
    if (!split && buffer) {
        // The counter is kept per buffer, so each of the two gets its own resets. A count of 2
        // means the next two passes that use this buffer rebuild it fully, and later passes leave
        // it alone.
        if (skin->refresh[b] > 0) {
            if (skin->morph && skin->morph->changed[b]) {
                const int32_t targets = HWMorphGetNumTargets(SKN_Model(skin));
                // Rounds up to whole 32-bit words: 33 targets need 2 words, 32 need 1 and none
                // need 0. Setting every bit marks all morph targets as changed.
                const int32_t words = (std::max(targets, 0) + 31) / 32;
                for (int32_t w = 0; w < words; ++w) skin->morph->changed[b][w] = 0xFFFFFFFFu;
            }
            if (HWOverrideChannelListT* list = skin->channelList[b]) {
                HWOverrideResetChannelListInBuffer(list, buffer);
                if (gCharacterRenderResetChannelLists) HWOverrideResetChannelList(list);
            }
            HWOverrideClear(buffer);
            --skin->refresh[b];
        }
    }
    SKN_UpdateChannels(skin, b);
    // Morphs come last, after the overrides are cleared and the channels updated, so that neither
    // step undoes them.
    if (!split && buffer) SkinMorph_PreRender(skin, b);
}

// Loads the current render context's world and view matrices into the display state.
void LoadContextMatrices() {
    // The matrices already loaded for the light's view must survive, so only pending state changes
    // are flushed.
    if (sKeepMatrices) {
        DS_vFlushStateChanges();
        return;
    }
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    if (ctx) {
        RC_vModelViewForGX(ctx, gDisplayStates.PositionMtx);
        std::memcpy(gDisplayStates.ProjectionMtx, ctx->ProjMtxT, sizeof gDisplayStates.ProjectionMtx);
        // The changed bit is set before the flush, so the flush sees the copied matrices as new.
        gDisplayStates.uiStateChanges |= DS_CHANGED_MATRICES;
    }
    DS_vFlushStateChanges();
}

enum PartFilter { kAllButShadow, kShadowOnly, kPoleOnly, kCloth };

bool NameIs(const HashString& name, const char* text) {
    HashString h;
    h.Set(text);
    return name.IsEquals(h);
}

// Pole and cloth together cover exactly the parts that are not the shadow, so the flag's two draws
// neither repeat nor miss a part.
bool PartPasses(const HWDataHeaderT* m, int32_t part, PartFilter filter) {
    const HashString& name = m->parts[part].name;
    switch (filter) {
    case kAllButShadow: return !NameIs(name, "shadow");
    case kShadowOnly: return NameIs(name, "shadow");
    case kPoleOnly: return NameIs(name, "pole");
    case kCloth: return !NameIs(name, "shadow") && !NameIs(name, "pole");
    }
    return false;
}

// The constant alpha of translucent parts (the channel's material alpha; 255 opaque).
void ConstantAlpha(uint8_t alpha) { GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, alpha}); }

// A part whose data streams in is drawn once all of it has arrived; a part whose data the image holds
// itself (no stream group, or a group with nothing streamed) is always there. The streamed-data check
// answers 0 for the second kind too, so it decides only for the first.
bool PartDataPresent(TSkin* skin, int32_t part, int32_t state, int32_t sub) {
    HWDataHeaderT* m = SKN_Model(skin);
    const int32_t node = HWModel_GetSwapSubNodeIndex(m, part, state, sub);
    // A negative node means the part has nothing for this state pair.
    if (node < 0) return false;
    const HWStreamChannelGroupT* g = HWModel_GetStreamChannelGroup(m, node);
    if (!g || g->streamed == 0) return true;
    return SkinPart_ValidateStreamedPartData(skin, part, state, sub) != 0;
}

// Draws the parts of one skin that pass the filter, each in its current state; translucent parts get
// the override and the constant alpha for their draw only.
void DrawParts(TSkin* skin, int32_t buffer, int32_t gender, PartFilter filter, bool translucent, float alpha) {
    if (!Drawable(skin)) return;
    HWDataHeaderT* m = SKN_Model(skin);
    LoadContextMatrices();
    HWSRenderBegin(0x400);
    HWSRenderBindModel(m);
    HWSRenderBindOverrideChannelList(skin->channelList[Buffer(buffer)]);
    if (gender == 0 || gender == 1) HWSRenderSetGender(gender);
    SkinPart_FillInMaterialExclusionArray(skin, 0);
    const SkinPart_StatePair* states = skin->partStates[0];
    // A skin without part states draws nothing, but the begin and end calls still pair up.
    for (int32_t p = 0; states && p < m->numParts; ++p) {
        if (!PartPasses(m, p, filter)) continue;
        const SkinPart_StatePair sel = states[p];
        // A negative state or sub-state means that the part is switched off.
        if (sel.state < 0 || sel.sub < 0) continue;
        if (HWModel_GetSwapSubNodeIndex(m, p, sel.state, sel.sub) < 0) continue;
        if (!PartDataPresent(skin, p, sel.state, sel.sub)) continue;
        if (translucent) {
            HW_GC_SetTranslucentOverride(1);
            // Alpha 1.0 maps to 255, the opaque value restored after the part.
            ConstantAlpha(F2U8(255.0f * alpha));
        }
        HWSRenderPart(p, sel.state, sel.sub);
        if (translucent) {
            // Both settings outlive the draw call, so they are put back at once; otherwise the
            // next part would be drawn translucent too.
            HW_GC_SetTranslucentOverride(0);
            ConstantAlpha(255);
        }
    }
    HWSRenderEnd();
}

// The club's shadow parts: the first part of each shadow name, in its current state.
void DrawClubShadow(TCharacter* c) {
    TSkin* club = ClubSkin(c);
    if (!Drawable(club)) return;
    HWDataHeaderT* m = SKN_Model(club);
    const SkinPart_StatePair* states = club->partStates[0];
    if (!states) return;
    LoadContextMatrices();
    HWSRenderBegin(0x400);
    HWSRenderBindModel(m);
    // The club has no render byte of its own and shares that of slot 0, as it does in pre-render.
    HWSRenderBindOverrideChannelList(club->channelList[Buffer(c->renderBytes[0])]);
    SkinPart_FillInMaterialExclusionArray(club, 0);
    for (const char* name : {"shadow", "shadow_T", "shadow_B", "shadow_Head"}) {
        HashString h;
        h.Set(name);
        const int32_t p = SkinPart_GetPartByHash(club, h);
        // A name the model does not have gives a negative index, so clubs with just some of these
        // parts work.
        if (p < 0 || p >= m->numParts) continue;
        const SkinPart_StatePair sel = states[p];
        if (sel.state == -1 || sel.sub < 0) continue;
        if (!PartDataPresent(club, p, sel.state, sel.sub)) continue;
        HWSRenderPart(p, sel.state, sel.sub);
    }
    HWSRenderEnd();
}

LI_SLightingEnvironment* CurrentLighting() {
    // Without a manager or a current environment this is null, and callers then leave the lights
    // alone.
    LF_SLightFogEnv* e = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
    return e ? &e->sLighting : nullptr;
}

// Lighting and fog of the frame for a character: lighting data built, fog of the render context with
// the character's near and far distances, the lighting states set.
void SetLightingAndFog() {
    LI_SLightingEnvironment* env = CurrentLighting();
    if (env) LI_vBuildLightingData(env);
    LF_SLightFogEnv* lf = LF_sCurrentLightFogEnvMgr_g ? LF_sCurrentLightFogEnvMgr_g->spCurrent : nullptr;
    // Copies the environment's fog over the current fog, so it has to happen before the parameters
    // for the render context are worked out.
    if (lf && FG_spCurrentFogMgr_g) *FG_spCurrentFogMgr_g = lf->sFog;
    RC_SRenderCtx* ctx = RC_spCurrentRenderCtxMgr_g ? RC_spCurrentRenderCtxMgr_g->spCurrentRenderCtx : nullptr;
    if (ctx) FG_vUpdateInternalFogEnvironmentParametersForRenderCtx(ctx);
    if (const FG_SFogEnvironment* fog = FG_spCurrentFogMgr_g) {
        for (int32_t k = 0; k < 3; ++k) gDisplayStates.FogColor[k] = F2U8(fog->CurrentFog[k]);
        gDisplayStates.FogColor[3] = 128;
        // The first three values are the colour and the fourth is a distance. A distance of 40
        // gives a fog start of 0.375 * 40 = 15 and an end of 4.15 * 50 = 207.5. The added 10 keeps
        // the end beyond the start even at distance 0.
        const float distance = fog->CurrentFog[3];
        gDisplayStates.fFogStart = 0.375f * distance;
        gDisplayStates.fFogEnd = 4.15f * (10.0f + distance);
        gDisplayStates.uiStateChanges |= DS_CHANGED_FOG;
    }
    if (env) LI_vSetLightingEnvironmentStates(nullptr);
}

void RootPosition(const TCharacter* c, float* out) {
    // The origin is the answer when there is no skeleton or it has no bones.
    out[0] = out[1] = out[2] = 0.0f;
    out[3] = 1.0f;
    const TSkeleton* s = c->skeleton;
    if (!s || s->numBones < 1) return;
    // The posed matrix is preferred, with the local translation standing in when there are no
    // matrices. Only 12 bytes are copied, so the fourth value stays 1.
    if (s->matrices) std::memcpy(out, s->matrices[0][3], 12);
    else std::memcpy(out, s->bones[0].localTrans, 12);
}

}  // namespace

// ---- pre-render ---------------------------------------------------------------------------------------------

void CharacterRender_PreRender(TCharacter* c, uint32_t) {
    if (!c) return;
    for (int32_t slot = 0; slot < SkinSlots(c); ++slot)
        if (TSkin* skin = c->skins[slot]) PrepareSkin(skin, c->skeleton, 0, c->renderBytes[slot]);
    if (TSkin* club = ClubSkin(c)) {
        // The club hangs from the driver bone, whose index is passed as the bone offset. If the
        // bone is not found, the skeleton is withheld and -1 is raised to 0, so no negative offset
        // gets through.
        const int32_t driver = c->skeleton ? SKEL_BoneIndex(c->skeleton, IG_driver) : -1;
        PrepareSkin(club, driver >= 0 ? c->skeleton : nullptr, std::max(driver, 0), c->renderBytes[0]);
    }
    c->preRendered = SkeletalObject(c) ? 0 : 1;
}

// ---- drawing ------------------------------------------------------------------------------------------------

void CharacterRender_Render(TCharacter* c, uint32_t flags) {
    if (!c) return;
    const bool shadow = (flags & kCharacterRenderShadow) != 0;
    LI_SLightingEnvironment* env = CurrentLighting();
    // Light modifiers are skipped for the shadow pass, which is unlit, and when the caller asks
    // for static lighting.
    if (!shadow && !(flags & kCharacterRenderStaticLighting)) {
        if (c->lightCount > 0 && c->lights) {
            const int32_t index =
                CharacterRender_GetLightIndex(c, CourseTable::numCourses(), GameMgr()->GetGameData()->GetCurrentCourse());
            LF_vSetLightModifiers(&c->lights[index]);
        }
        LF_vSetDynamicLightModifiers();
    }
    float root[4];
    RootPosition(c, root);
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    // Without terrain data the character counts as fully lit.
    const float ambient = tgd ? std::clamp(Ter_GetAmbientLight(tgd, root), 0.0f, 1.0f) : 1.0f;
    // Terrain light only darkens down to half: ambient 0 gives brightness 0.5, 0.4 gives 0.7 and 1
    // gives 1. It is stored before the lighting data is built so that the build can use it.
    if (env) env->fBrightness = 0.5f + 0.5f * ambient;
    SetLightingAndFog();
    if (shadow) {
        // The shadow parts are drawn unlit in the shadow colour.
        GXSetChanCtrl(GX_COLOR0A0, GX_FALSE, GX_SRC_REG, GX_SRC_REG, 0, GX_DF_NONE, GX_AF_NONE);
        GXSetChanMatColor(GX_COLOR0A0, GXColor{F2U8(xShadowColor[0]), F2U8(xShadowColor[1]), F2U8(xShadowColor[2]),
                                               F2U8(xShadowColor[3])});
        // Set just around the shadow draw; left on, later draws would keep the light's view
        // instead of the render context's.
        sKeepMatrices = true;
        CharacterRender_DrawShadow(c);
        sKeepMatrices = false;
        // The shadow colour would otherwise tint whatever is drawn next.
        GXSetChanMatColor(GX_COLOR0A0, GXColor{255, 255, 255, 255});
    } else if (c->gender == kFlagGender) {
        CharacterRender_DrawFlagSkin(c, flags);
    } else {
        CharacterRender_DrawSkin(c, flags);
    }
    LI_vDisableLightingEnvironmentStates();
}

void CharacterRender_DrawSkin(TCharacter* c, uint32_t flags) {
    if (!c) return;
    // The clubs-only flag skips the skins, but the clubs are drawn either way.
    if (!(flags & kCharacterRenderClubsOnly)) {
        for (int32_t slot = 0; slot < SkinSlots(c); ++slot) {
            TSkin* skin = c->skins[slot];
            // The extra model shows only while its clip tag is set.
            if (!skin || (slot == 2 && !c->tags[24].active)) continue;
            HWSRenderSetGender(c->gender);
            DrawParts(skin, c->renderBytes[slot], c->gender, kAllButShadow, false, 1.0f);
        }
    }
    CharacterRender_DrawClubs(c);
}

void CharacterRender_DrawClubs(TCharacter* c) {
    if (!c) return;
    if (TSkin* club = ClubSkin(c)) DrawParts(club, c->renderBytes[0], -1, kAllButShadow, false, 1.0f);
}

void CharacterRender_DrawFlagSkin(TCharacter* c, uint32_t flags) {
    if (!c || (flags & kCharacterRenderClubsOnly)) return;
    TSkin* skin = c->skins[0];
    if (!Drawable(skin)) return;
    LI_SLightingEnvironment* env = CurrentLighting();
    // The first pin alpha decides whether pole and cloth are both drawn translucent; the pole then
    // takes its strength from the second alpha and the cloth from the first.
    const bool faded = sPinAlpha[0] != 1.0f;
    // The pole in the character's lighting colours.
    float saved[LI_MAX_ENV_LIGHTS][3] = {};
    for (int32_t i = 0; env && i < LI_MAX_ENV_LIGHTS && i < env->iNumLights; ++i) {
        LI_SLight* l = env->aspLights[i];
        if (!l) continue;
        // Where the colour is stored depends on the light type: ambient lights have their own
        // member, and the rest use the directional one.
        float* colour = l->eType == LI_LIGHT_AMBIENT ? l->sAmbient.Colour : l->sDirectional.Colour;
        for (int32_t k = 0; k < 3; ++k) {
            // The shared environment's lights are changed in place, so the original is kept first.
            // Restoring from a copy works even for a factor of 0, which no division could undo.
            saved[i][k] = colour[k];
            colour[k] *= c->lightingColour[k];
        }
    }
    // The lighting data is built from the light colours, so it must be rebuilt after tinting them
    // and once more after restoring them.
    SetLightingAndFog();
    DrawParts(skin, c->renderBytes[0], c->gender, kPoleOnly, faded, sPinAlpha[1]);
    // The cloth in the environment's own colours.
    for (int32_t i = 0; env && i < LI_MAX_ENV_LIGHTS && i < env->iNumLights; ++i) {
        LI_SLight* l = env->aspLights[i];
        if (!l) continue;
        float* colour = l->eType == LI_LIGHT_AMBIENT ? l->sAmbient.Colour : l->sDirectional.Colour;
        for (int32_t k = 0; k < 3; ++k) colour[k] = saved[i][k];
    }
    SetLightingAndFog();
    DrawParts(skin, c->renderBytes[0], c->gender, kCloth, faded, sPinAlpha[0]);
}

void CharacterRender_DrawShadow(TCharacter* c) {
    if (!c) return;
    const bool flag = c->gender == kFlagGender;
    for (int32_t slot = 0; slot < SkinSlots(c); ++slot) {
        TSkin* skin = c->skins[slot];
        if (!Drawable(skin)) continue;
        // Only a flag's shadow fades with the pin; other characters' shadows are drawn at full
        // strength.
        const bool translucent = flag && sPinAlpha[0] != 1.0f;
        DrawParts(skin, c->renderBytes[slot], c->gender, kShadowOnly, translucent, sPinAlpha[1]);
        // The club's shadow follows each skin that is present.
        if (c->clubSet) DrawClubShadow(c);
    }
}

// ---- pin display and flag poles -----------------------------------------------------------------------------

void CharacterRender_InitPinDisplay(int32_t player) {
    if (player < 0 || player > 3) return;
    const CoreShotInfo_t* shot = GetGamePlayerCoreShotInfo(player);
    const CameraTuningVars_t* tuning = gCameraTuningVars;
    // At most five characters are visited, whatever the count says.
    for (int32_t i = 0; i < gsiNumCharacters && i < 5; ++i) {
        TCharacter* c = gspCharacter[i];
        if (!c || c->gender != kFlagGender) continue;
        // The flag is hidden or faded only for a ball on the green with club 25 selected and
        // camera tuning loaded; in every other case it is shown opaque.
        if (shot && shot->club == 25 && shot->ball.lie == kLieGreen && tuning) {
            float cup[4];
            GameMgr()->GetGameData()->GetCupLocation(cup);
            const float dx = shot->ball.position[0] - cup[0], dy = shot->ball.position[1] - cup[1],
                        dz = shot->ball.position[2] - cup[2];
            const float d = std::sqrt(dx * dx + dy * dy + dz * dz);
            // The setting is divided by 3 before it is compared with the ball's distance to the
            // cup. A setting of 9 hides the flag when the ball is closer than 3; at exactly 3 it
            // is shown with the tuned alphas.
            if (d < tuning->m_PinHideDistance / 3.0f) {
                c->flags |= kCharacterFlagHidden;
                sPinAlpha[0] = sPinAlpha[1] = 0.0f;
            } else {
                c->flags &= ~kCharacterFlagHidden;
                sPinAlpha[0] = tuning->m_PinAlpha1;
                sPinAlpha[1] = tuning->m_PinAlpha2;
            }
        } else {
            c->flags &= ~kCharacterFlagHidden;
            sPinAlpha[0] = sPinAlpha[1] = 1.0f;
        }
    }
}

void CharacterRender_FlagPoleColour(const TCharacter* c, uint8_t out[4]) {
    const float* m = c->lightingColour;
    // An untinted pole has a fixed colour and does not go through the formula below.
    if (m[0] == 1.0f && m[1] == 1.0f && m[2] == 1.0f) {
        out[0] = out[1] = out[2] = 127;
    } else {
        // For a tinted pole, a factor of 0 gives 127, 0.5 gives 127 * 0.75 / 0.5 = 190.5 and 1
        // gives 254. The clamp keeps factors above 1 within a byte.
        for (int32_t k = 0; k < 3; ++k)
            out[k] = F2U8(std::clamp(127.0f * (1.0f - 0.5f * (1.0f - m[k])) / 0.5f, 0.0f, 255.0f));
    }
    // There are two alpha levels only: any pin alpha other than 1, even 0, gives 0x40.
    out[3] = sPinAlpha[0] == 1.0f ? 0x80 : 0x40;
}

void CharacterRender_vDrawFlagPole(TCharacter* c, int32_t view) {
    // The low bit of the view picks the object, so two neighbouring views do not overwrite each
    // other's line.
    SD_SShaderObject_Dynamic* object = gFlagPoleObjects[view & 1];
    if (!c || !object || !object->spInterface || !c->skeleton || c->skeleton->numBones < 1 || !c->skeleton->matrices)
        return;
    // The pole runs from the flag's root up to its highest bone.
    const TSkeleton* s = c->skeleton;
    float bottom[3], top[3];
    std::memcpy(bottom, s->matrices[0][3], 12);
    std::memcpy(top, bottom, 12);
    // The search starts from the root's height; if no bone is higher, the line has zero length.
    for (int32_t b = 1; b < s->numBones; ++b)
        if (s->matrices[b][3][1] > top[1]) std::memcpy(top, s->matrices[b][3], 12);
    // Only the height of the top bone is used, so the pole stands upright even if that bone swings
    // sideways.
    top[0] = bottom[0];
    top[2] = bottom[2];
    float positions[2][3] = {{bottom[0], bottom[1], bottom[2]}, {top[0], top[1], top[2]}};
    uint8_t colours[2][4];
    CharacterRender_FlagPoleColour(c, colours[0]);
    // Both ends share one colour, so the line has no gradient.
    std::memcpy(colours[1], colours[0], 4);
    float uv[2][2] = {{0.0f, 0.0f}, {0.0f, 1.0f}};
    uint16_t indices[2] = {0, 1};
    SD_SRefreshPrimitive prim{3, 0, 2};  // a line strip
    SD_SRefreshData_PrelitLine r{};
    r.uiCount = 1;
    r.uiVertexCount = 2;
    r.spPrimitives = &prim;
    r.pIndices = indices;
    r.pPositions = &positions[0][0];
    r.pColours = &colours[0][0];
    r.pTexCoords = &uv[0][0];
    LoadContextMatrices();
    // The refresh data points at arrays local to this function, so refresh and render both have to
    // finish before it returns.
    if (object->spInterface->Dynamic_Refresh) object->spInterface->Dynamic_Refresh(object, &r, 1);
    if (object->spInterface->Dynamic_Render) object->spInterface->Dynamic_Render(object);
}

void CharacterRender_RenderAllFlags(int32_t view) {
    GameManager* gm = GameMgr();
    // No line poles are drawn in this game mode.
    if (gm && gm->DEPRECATED_GetGameModeID() == kModeStarChallengeType) return;
    for (int32_t i = 0; i < gsiNumCharacters && i < 5; ++i) {
        TCharacter* c = gspCharacter[i];
        // Every non-human character that is neither hidden nor asleep gets a pole; the hidden flag
        // is the one the pin display sets near the cup.
        if (!c || Character_IsHumanGender(c->gender) || (c->flags & (kCharacterFlagHidden | kCharacterAsleep))) continue;
        CharacterRender_vDrawFlagPole(c, view);
    }
}

void CharacterRender_CreateFlagPoles() {
    // Closes poles left from an earlier call, so creating twice does not overwrite live objects.
    CharacterRender_DestroyFlagPoles();
    for (int32_t i = 0; i < 2; ++i) {
        SD_SShaderObject_Dynamic* o = &sFlagPoles[i];
        *o = {};
        o->eType = SD_PrelitTexturedLine;
        // The interface has to match the type stored in the object, so both use the same
        // enumerator.
        o->spInterface = &spShaderObjectInterfaces_g[SD_PrelitTexturedLine].Dynamic;
        SD_SInitData_Prelit_Dynamic init{kFlagPoleVertices, 1};
        if (o->spInterface->Dynamic_Init) o->spInterface->Dynamic_Init(o, &init);
        // The pointer is published after the init call, so drawing does not find a half-prepared
        // object.
        gFlagPoleObjects[i] = o;
    }
}

void CharacterRender_DestroyFlagPoles() {
    for (int32_t i = 0; i < 2; ++i) {
        SD_SShaderObject_Dynamic* o = gFlagPoleObjects[i];
        // Close runs before the object is zeroed, since zeroing also wipes the interface pointer.
        // A second call finds null entries and does nothing.
        if (o && o->spInterface && o->spInterface->Dynamic_Close) o->spInterface->Dynamic_Close(o);
        if (o) *o = {};
        gFlagPoleObjects[i] = nullptr;
    }
}

// ---- buffers ------------------------------------------------------------------------------------------------

void CharacterRender_SetCurrentBuffer(int32_t buffer) {
    // Other values are reported and leave the current buffer unchanged.
    if (buffer != 0 && buffer != 1) {
        Diag_Printf("character render: buffer %d refused; skins hold buffers 0 and 1\n", buffer);
        return;
    }
    // A request equal to the frame's parity flips the current buffer; the other value is stored
    // directly. On frame 7, asking for 1 turns 0 into 1 or 1 into 0, while asking for 0 always
    // gives 0.
    if (buffer == static_cast<int32_t>(gFrameIndex & 1u)) iOBFBuffer ^= 1;
    else iOBFBuffer = buffer;
}

void CharacterRender_StartNewFrame() {}
