// Course objects of the terrain renderer (culling, levels of detail, draw lists, alpha state, animation
// and applause), and the sky and panorama passes.
#include <algorithm>
#include "course/Weather.h"
#include <cfloat>
#include <cmath>
#include <cstring>

#include "core/GLOBALS.h"
#include "course/TerrainLinks.h"
#include "course/EnvironmentEffectManager.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRenderer.h"
#include "course/TerrainInternal.h"
#include "course/TerrainRendererInternal.h"
#include "camera/CameraController.h"
#include "game/GamePlayer.h"
#include "graphics/ViewController.h"
#include "graphics/GoShaderObject.h"
#include "graphics/Object3D.h"
#include "platform/base/Diag.h"
#include "platform/base/Endian.h"
#include "platform/base/FloatConv.h"

using namespace ter_render;

namespace {

constexpr float kNearbyFadeMax = 5.0f;  // TERRAIN_NEARBY_OBJECT_FADEOUT_MAX
constexpr float kMinFadeValue = 0.2f;   // MIN_FADE_VALUE
// Measured in squared distance, not distance. With a far limit of 300 units (90000 squared) the
// fade begins at 80000, about 283 units out, so the band gets narrower as the limit grows.
constexpr float kFadeRange = 10000.0f;  // FADE_RANGE
constexpr float kTwoPi = 6.2831855f;
// The kind bits that send an object through SpectatorHidden and mark it as a spectator when levels
// of detail are assigned.
constexpr uint8_t kSpectatorKinds = 0x04 | 0x10 | 0x20;

uint8_t bRenderPre = 1;
uint8_t bRenderPost = 1;
int32_t omitCount = 0;

// The last alpha and depth-write choice applied by Ter_SetAlphaLevel. The draw loop resets both to
// -1 at the start of a list, so the first entry sets its state whatever the previous list left
// behind.
float sLastAlpha = -1.0f;
int32_t sLastDepthWrite = -1;
bool sReportedObjectIndex = false;
bool sReportedPanoramaIndex = false;
// Indices into the sort entries of the objects that go to the far-fade list. It needs one slot per
// sort entry at worst, and the sort list is capped at the same kTerMaxObjects.
int32_t sSetAside[kTerMaxObjects];

// One step of a spectator's state machine: in state `from`, heading for `target`, the value moves
// to `reach`; then the state becomes `next` and the value restarts at `then`.
struct Transition {
    uint8_t from, target, next;
    float reach, then;
};
// A target of 3 is reached through 0, 1, 2, 3 and a target of 0 by the same states backwards. Each
// state that differs from its target has a row for both targets, so a change of target halfway
// simply turns the walk around.
const Transition sAnimationTransitionTable[6] = {
    {0, 3, 1, 0.5f, 0.0f}, {1, 3, 2, 1.0f, 0.0f}, {2, 3, 3, 1.0f, 0.5f},
    {3, 0, 2, 0.5f, 1.0f}, {2, 0, 1, 0.0f, 1.0f}, {1, 0, 0, 0.0f, 0.5f},
};
const Transition s2PhaseAnimationTransitionTable[2] = {
    {0, 1, 1, 1.0f, 0.5f},
    {1, 0, 0, 0.5f, 1.0f},
};

// Ignores height. The sum is made in double and capped at FLT_MAX, so far-apart points give a
// large finite value that can still be compared, instead of overflowing to infinity.
float HorizontalDistSq(const float* a, const float* b) {
    const double dx = double(a[0]) - b[0], dz = double(a[2]) - b[2];
    const double d = dx * dx + dz * dz;
    return d > FLT_MAX ? FLT_MAX : float(d);
}

// Copies only the element's flag bytes. Timers, state and value stay as they are, so an object
// that was culled for a while goes on from where its animation stood. Ter_UpdateObjectAnimation
// and the applause calls choose objects by these copies, not by the elements. The state array must
// exist and the index must lie inside it.
void CopyFlags(int32_t index, const OL_SElement* e) {
    Ter_ObjectAnimState& s = Ter_gTerrainRendererMgr.spAnimStates[index];
    s.ucAnim = Byte(e, kTerElemAnim);
    s.ucTee = Byte(e, kTerElemTee);
    s.ucDraw = Byte(e, kTerElemDraw);
    s.ucKind = Byte(e, kTerElemKind);
    s.ucCondition = Byte(e, kTerElemCondition);
}

// Decides by distance from the viewed player's shot start, then by tee. Spectators are hidden
// altogether while Ter_ViewStateTest is false.
bool SpectatorHidden(const OL_SElement* obj, int32_t index) {
    if (!Ter_ViewStateTest()) return true;
    const int32_t player = ter_detail::ViewingPlayer();
    const Ter_SPlayerBall ball = Ter_GetPlayerBall(player);
    const float* shot = ball.ShotStart;
    const float* cup = Ter_GetPublishedCupLocation();
    float s[4];
    OL_vGetElementSphere(obj, s);
    // Distance to the edge of the bounding sphere, not its centre: a centre 60 away with radius 10
    // counts as 50. A shot start inside the sphere gives 0.
    const float b = std::max(0.0f, std::sqrt(HorizontalDistSq(s, shot)) - s[3]);
    if (b > Ter_gTerrainRendererMgr.fNearBallDist1) return true;
    // Between the two distances the crowd is thinned: a spectator must not be farther from the cup
    // than the shot start is, and of those left only even indices stay. The index is fixed per
    // object, so the same ones remain from frame to frame.
    if (b > Ter_gTerrainRendererMgr.fNearBallDist0) {
        const float fromCup = std::sqrt(HorizontalDistSq(cup, s)) - s[3];
        if (fromCup > std::sqrt(HorizontalDistSq(shot, cup))) return true;
        if (index & 1) return true;
    }
    const uint8_t tee = Byte(obj, kTerElemTee);
    const int32_t viewed = ViewedTee();
    const struct {
        uint8_t bit;
        int32_t tee;
    } flags[4] = {{0x01, 0}, {0x02, 1}, {0x04, 2}, {0x20, 3}};
    bool any = false;
    // Each tee bit that is set has to match the viewed tee. A spectator with none of the four bits
    // belongs to no tee and is left visible by this test.
    for (const auto& f : flags)
        if (tee & f.bit) {
            any = true;
            if (viewed != f.tee) return true;
        }
    // While the viewed player's drop is pending (cleared at each hole set-up) tee spectators stay away.
    return any && GetGamePlayerCoreShotInfo(player)->dropPending != 0;
}

// Adds one draw entry, or nothing when the list is missing or full, the element is hidden, or it
// has no child to draw. The count moves only on success, so lists have no gaps. The condition is
// read from the element passed in, but the shader type from the animated child, which is what gets
// drawn.
void Append(Ter_ObjectDrawData* list, int32_t* count, int32_t capacity, OL_SElement* element, float alpha,
            float distanceSq, int32_t index, int32_t clip) {
    if (!list || *count >= capacity || !element) return;
    if (Ter_HiddenByTeeOrSeason(Byte(element, kTerElemCondition))) return;
    OL_SElement* e = AnimatedChild(element, index);
    if (!e) return;
    Ter_ObjectDrawData& d = list[(*count)++];
    d = {};
    d.spElement = e;
    d.fAlpha = alpha;
    d.fDistanceSq = distanceSq;
    d.iObjectIndex = index;
    d.iClipMethod = clip;
    d.iShaderType = ShaderType(e);
    // Ter_AddObjectListToDisplayList turns this into the fog flag, so an entry with a distance of
    // 0 is drawn without fog.
    d.ucFar = distanceSq > 0.0f ? 1 : 0;
}

// Hands the value over only for the three morph shaders; for other types the call does nothing, so
// the draw loop can call it without checking the type first.
void SetParameter(int32_t type, float value) {
    if (type != SD_Prelit_Instanced_Morph && type != SD_PrelitTexturedMorph && type != SD_PrelitNonTexturedMorph)
        return;
    if (auto* set = spShaderObjectInterfaces_g[type].Type_SetParameters) set(&value);
}

}  // namespace

// ---- culling and levels of detail ---------------------------------------------------------------------

void Ter_AddPatchObjectsToObjectSortList(Ter_PatchReference* patch, int32_t firstObjectIndex) {
    // Culls the patch's objects and appends the survivors to the sort list, each with its levels
    // of detail, distance and clip method. Nothing is reset here: patches add to the same list one
    // after another, and firstObjectIndex has to give each object its own animation state.
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    RC_SRenderCtx* ctx = Ctx();
    if (!patch || !patch->spObjects || !ctx || !ctx->spCamera || !m.spSortEntries) return;
    OL_SElement* lists[3];
    int32_t count;
    OL_SElement* single[3] = {};
    if (m.bObjectsOnly) {
        OL_SElement* root = patch->spObjects;
        const int32_t n = Sons(root);
        if (n == 0) return;
        // In this mode the root's sons are the levels of detail of a single object. With fewer
        // than three sons the last one fills the remaining levels: two sons give levels 0, 1, 1.
        for (int i = 0; i < 3; ++i) single[i] = root->spSons[std::min(i, n - 1)];
        count = 1;
        lists[0] = lists[1] = lists[2] = nullptr;
    } else {
        OL_SElement* objs = patch->spObjects;
        // Chosen once, from the first patch seen while the choice is -1, and then kept. Son 0 is
        // the nearest level in both sets; choice 0 adds sons 1 and 2, choice 2 adds sons 3 and 4.
        if (m.iLODSetChoice == -1) m.iLODSetChoice = Sons(objs) == 5 ? 2 : 0;
        int32_t choice = m.iLODSetChoice;
        if (!Son(objs, choice + 2)) choice = 0;  // a patch of the other shape keeps its own lists
        lists[0] = objs->spSons[0];
        lists[1] = objs->spSons[choice + 1];
        lists[2] = objs->spSons[choice + 2];
        count = Sons(lists[0]);
    }
    const float zoom = ctx->spCamera->fZoomFactor;
    for (int32_t k = 0; k < count; ++k) {
        const int32_t index = firstObjectIndex + k;
        if (index >= kTerMaxObjects) {
            if (!sReportedObjectIndex)
                Diag_Printf("terrain renderer: object index %d beyond the %d animation states; not drawn", index,
                            kTerMaxObjects);
            sReportedObjectIndex = true;
            return;
        }
        OL_SElement* lod[3];
        // The same k indexes all three lists, so the lists of a patch must hold the same objects
        // in the same order.
        for (int i = 0; i < 3; ++i) lod[i] = m.bObjectsOnly ? single[i] : lists[i]->spSons[k];
        OL_SElement* obj = lod[0];
        float s[4];
        OL_vGetElementSphere(obj, s);
        const float dy = s[1] - m.CameraPos[1];
        float distSq = dy * dy + HorizontalDistSq(s, m.CameraPos);
        // Keeps infinities and NaN out of the sort key; a NaN would compare as equal to everything
        // and break the ordering Ter_ObjectCompareFunc has to provide.
        if (!std::isfinite(distSq)) distSq = FLT_MAX;
        const uint8_t draw = Byte(obj, kTerElemDraw), kind = Byte(obj, kTerElemKind);
        if ((draw & 0x80) && distSq > m.fFarObjectDistSq) continue;
        if ((kind & kSpectatorKinds) && SpectatorHidden(obj, index)) continue;
        // A patch with clip method 2 passes it on without testing its objects; for other patches
        // each object is tested on its own.
        const int32_t clip = patch->iClipMethod == 2 ? 2 : OL_eSelectElementClipMethod(obj, ctx, 0.0f, 0.0f, zoom);
        if (clip == DC_DONT_DRAW || m.iSortCount >= kTerMaxObjects) continue;
        Ter_ObjectSortEntry& e = m.spSortEntries[m.iSortCount++];
        e = {};
        // Objects with a single level leave spLOD[1] and spLOD[2] null from the clearing above, so
        // later code must stay within ucLODCount.
        const bool one = (draw & 0x40) || (kind & 0x30);
        e.ucLODCount = one ? 1 : 3;
        e.spLOD[0] = lod[0];
        if (!one) {
            e.spLOD[1] = lod[1];
            e.spLOD[2] = lod[2];
        }
        e.spPatch = patch;
        e.fDistanceSq = distSq;
        e.iObjectIndex = index;
        e.iClipMethod = clip;
        const float dx = s[0] - m.CameraPos[0], dz = s[2] - m.CameraPos[2];
        const float dot = dx * m.CameraDir[0] + dy * m.CameraDir[1] + dz * m.CameraDir[2];
        // Set when the object is in front of the camera and horizontally farther away than the
        // nearest ball. Ter_ConstructObjectLists then leaves out the near fade for it, unless it
        // uses the crowd fade range.
        e.ucBeyondBall = HorizontalDistSq(s, m.CameraPos) > m.fNearestBallDistSq && dot > 0.0f ? 1 : 0;
        CopyFlags(index, obj);
    }
}

// Sorts nearest first. It compares instead of subtracting, so small differences are not lost in a
// conversion to int.
int Ter_ObjectCompareFunc(const void* a, const void* b) {
    const float da = static_cast<const Ter_ObjectSortEntry*>(a)->fDistanceSq;
    const float db = static_cast<const Ter_ObjectSortEntry*>(b)->fDistanceSq;
    return da < db ? -1 : da > db ? 1 : 0;
}

// Picks a primary level, drawn in full, and near a boundary a secondary level to be blended over
// it. Ter_ConstructObjectLists reads the result, so this has to run first.
void Ter_AssignObjectLODs() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    const float* l = m.afLODDistances;
    // The distances alternate: entries 1 and 3 are where levels 0 and 1 end, entries 2 and 4 where
    // their fades begin. The last level has no end and takes everything beyond.
    const float ends[2] = {l[1], l[3]}, fadeStarts[2] = {l[2], l[4]};
    const bool tlod = Ter_gPerHoleSettingsLOD0End != -1;
    const bool viewState = Ter_ViewStateTest();
    for (int32_t i = 0; i < m.iSortCount; ++i) {
        Ter_ObjectSortEntry& e = m.spSortEntries[i];
        const int32_t n = e.ucLODCount - 1;
        const float dist = std::sqrt(e.fDistanceSq);
        int32_t k = n;
        for (int32_t j = 0; j < n; ++j)
            if (ends[j] >= dist) {
                k = j;
                break;
            }
        const uint8_t kind = Byte(e.spLOD[0], kTerElemKind);
        const bool spectator = kind & kSpectatorKinds;
        const bool minimum = (!viewState && !spectator && tlod) ? true : (kind & 0x80) != 0;
        // Objects held to a minimum level skip level 0, and level 1 too if it has no geometry and
        // a level 2 exists. An object with one level keeps it, as there is nothing coarser to use.
        if (minimum && n >= 1) {
            if (k < 1) k = 1;
            if (k == 1 && n >= 2 && !HasGeometry(e.spLOD[1])) k = 2;
        }
        if (k < n && dist > fadeStarts[k]) {
            // The two levels swap roles halfway, so one of them is solid throughout. With a fade
            // from 80 to 100, distance 85 gives t 0.25: level k solid, k+1 at 0.5. Distance 95
            // gives t 0.75: k+1 solid, k at 0.5. At both ends the secondary reaches 0.
            const float t = (dist - fadeStarts[k]) / (ends[k] - fadeStarts[k]);
            float fade;
            if (t < 0.5f) {
                e.ucPrimaryLOD = uint8_t(k);
                e.ucSecondaryLOD = uint8_t(k + 1);
                fade = 2.0f * t;
            } else {
                e.ucPrimaryLOD = uint8_t(k + 1);
                e.ucSecondaryLOD = uint8_t(k);
                fade = 2.0f * (1.0f - t);
            }
            e.fFade = std::clamp(fade, 0.0f, 1.0f);
        } else {
            e.ucPrimaryLOD = e.ucSecondaryLOD = uint8_t(k);
            e.fFade = 0.0f;
        }
        // With a per-hole level 0 end set, spectators stay on level 0 at any distance, overriding
        // the choice made above.
        if (spectator && tlod) {
            e.ucPrimaryLOD = e.ucSecondaryLOD = 0;
            e.fFade = 0.0f;
        }
    }
}

// Sorts the entries into the main, nearby, cross-fade and far-fade lists. It expects the sort list
// to be ordered nearest first and to have its levels assigned.
void Ter_ConstructObjectLists() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    m.iMainCount = m.iNearbyCount = m.iCrossFadeCount = m.iFarFadeCount = 0;
    if (!m.spMainList) return;
    const bool viewState = Ter_ViewStateTest();
    int32_t setAside = 0;
    // Runs from the end so that, with the list sorted nearest first, the far objects are added
    // before the near ones.
    for (int32_t i = m.iSortCount - 1; i >= 0; --i) {
        Ter_ObjectSortEntry& e = m.spSortEntries[i];
        OL_SElement* el = e.spLOD[e.ucPrimaryLOD];
        if (!el) continue;
        uint8_t a = Byte(el, kTerElemAnim), d = Byte(el, kTerElemDraw);
        const uint8_t kind = Byte(el, kTerElemKind);
        // These kinds get the crowd fade range whatever their own bytes say: bit 0x20 on, the
        // no-fade bit 0x40 off, and the far-fade bit dropped.
        if (kind & 0x30) {
            d = 0;
            a = uint8_t((a | 0x20) & ~0x40);
        }
        if (!viewState) a &= uint8_t(~0x20);
        // Objects outside the crowd range fade from the camera outwards. At a LOD scale of 1,
        // distance 2.5 gives alpha 0.5, and distance 0.5 would give 0.1 but is held at
        // kMinFadeValue, 0.2.
        float nearStart = 0.0f, nearEnd = kNearbyFadeMax * m.fLODScale;
        if (a & 0x20) {
            nearStart = std::max(0.1f, m.fCrowdFadeStart * m.fLODScale);
            nearEnd = m.fCrowdFadeEnd * m.fLODScale;
        }
        if (d & 0x80) {
            sSetAside[setAside++] = i;
        } else {
            const float dist = std::sqrt(e.fDistanceSq);
            bool noFade = (a & 0x40) != 0;
            if (!noFade && !(a & 0x20)) {
                float s[4];
                OL_vGetElementSphere(el, s);
                // An object beyond the nearest ball, or one with a player's ball at rest inside
                // it, is drawn solid however close the camera is.
                noFade = e.ucBeyondBall || Ter_BallRestsInside(s, s[3]);
            }
            if (dist >= nearEnd || noFade) {
                Append(m.spMainList, &m.iMainCount, kTerMaxObjects, el, 1.0f, e.fDistanceSq, e.iObjectIndex,
                       e.iClipMethod);
            } else {
                const float alpha = std::max(kMinFadeValue, (dist - nearStart) / (nearEnd - nearStart));
                Append(m.spNearbyList, &m.iNearbyCount, kTerMaxNearby, el, alpha, e.fDistanceSq, e.iObjectIndex,
                       e.iClipMethod);
            }
        }
        // The secondary level is added on top of the entry made for the primary one, including for
        // objects set aside for the far fade.
        if (e.fFade != 0.0f && !(a & 0x40))
            Append(m.spCrossFadeList, &m.iCrossFadeCount, kTerMaxCrossFade, e.spLOD[e.ucSecondaryLOD], e.fFade,
                   e.fDistanceSq, e.iObjectIndex, e.iClipMethod);
    }
    // The far-fade list fills the main list's block from its end: main and far-fade share 850 entries.
    m.spFarFadeList = m.spMainList + (kTerMaxObjects - setAside);
    // The two lists cannot overlap: each sort entry goes either to the main list or to the
    // set-aside array, so main uses at most kTerMaxObjects minus setAside slots. The order is
    // still far to near.
    for (int32_t j = 0; j < setAside; ++j) {
        Ter_ObjectSortEntry& e = m.spSortEntries[sSetAside[j]];
        if (!(e.fDistanceSq < m.fFarObjectDistSq)) continue;
        float alpha = 1.0f;
        // Falls in a straight line over the last 10000 of squared distance: an object 2500 short
        // of the limit gets 0.25.
        if (e.fDistanceSq > m.fFarObjectDistSq - kFadeRange) alpha = (m.fFarObjectDistSq - e.fDistanceSq) / kFadeRange;
        Append(m.spFarFadeList, &m.iFarFadeCount, setAside, e.spLOD[e.ucPrimaryLOD], alpha, e.fDistanceSq,
               e.iObjectIndex, e.iClipMethod);
    }
}

// ---- drawing ------------------------------------------------------------------------------------------

uint8_t Ter_SetAlphaLevel(Ter_ObjectDrawData* entry, uint8_t force) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    const bool translucent = Byte(entry->spElement, kTerElemMaterial) & 0x02;
    const int32_t base = translucent ? 1 : 80;
    const int32_t depth = translucent ? 0 : 1;
    const float alpha = entry->fAlpha;
    if (alpha == sLastAlpha && depth == sLastDepthWrite && !force) return 0;
    DS_SDisplayStates& ds = gDisplayStates;
    if (alpha >= 1.0f) {
        SetAlphaTest(true, uint8_t(std::clamp(2 * base + 1, 0, 255)));
        if (translucent) ds.uiMaterialFlags |= DS_MATERIAL_BLEND;
        else ds.uiMaterialFlags &= ~DS_MATERIAL_BLEND;
        ds.uiStateChanges |= DS_CHANGED_TEV;
        if (m.bZWriteControl) SetZUpdate(depth != 0);
        ds.bGlobalAlpha = 0;
        ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
        SetBlendAlpha();
    } else {
        // The test threshold shrinks along with alpha; otherwise a fading object's texels would
        // fall below it and vanish at once. For an opaque material it is 161 at full alpha and 81
        // at alpha 0.5.
        SetAlphaTest(true, uint8_t(std::clamp(2 * F2I32(alpha * float(base)) + 1, 0, 255)));
        if (m.bZWriteControl) SetZUpdate(true);
        ds.bGlobalAlpha = 1;
        ds.ucGlobalAlpha = uint8_t(std::clamp(F2I32(127.5f * alpha), 0, 255));
        ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    }
    Flush();
    sLastAlpha = alpha;
    sLastDepthWrite = depth;
    return 1;
}

void Ter_AddObjectListToDisplayList(Ter_ObjectDrawData* list, int32_t count, int32_t, int32_t) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (!list || count <= 0) return;
    sLastAlpha = -1.0f;
    sLastDepthWrite = -1;
    int32_t prevClip = -1;
    uint32_t prevMaterial = ~0u;
    bool restart = false;
    for (int32_t i = 0; i < count; ++i) {
        Ter_ObjectDrawData& d = list[i];
        if (!d.spElement) continue;
        bool changed = false;
        if (d.iClipMethod != prevClip) {
            SetClip(d.iClipMethod);
            prevClip = d.iClipMethod;
            changed = true;
        }
        const uint32_t material = DS_MATERIAL_BLEND | (d.ucFar ? DS_MATERIAL_FOG : 0u) |
                                  (d.iShaderType != 1 && d.iShaderType != 3 ? DS_MATERIAL_TEXTURED : 0u);
        if (material != prevMaterial || restart) {
            SetMaterial(material);
            prevMaterial = material;
            changed = true;
        }
        // Takes effect on the next entry, which sets its material again even if it is the same
        // one.
        restart = d.ucRestart != 0;
        // Clip and material are set before this call, so its flush already covers them and a
        // second one is not needed.
        if (Ter_SetAlphaLevel(&d, 0)) changed = false;  // it flushed
        if (changed) Flush();

        const int32_t index = d.iObjectIndex;
        if (m.spAnimStates && index >= 0 && index < kTerMaxObjects) {
            const Ter_ObjectAnimState& s = m.spAnimStates[index];
            if ((s.ucAnim & 3) == 1) {
                // Damps the sway close to the camera. With fSwayNearScale at 0.25 the factor is
                // 0.25 at distance 0, 0.5 at fSwayDistSq and reaches 1 at three times that. It
                // scales the offset from 0.5, the resting value.
                const float k = std::min(1.0f, m.fSwayNearScale + m.fSwayNearScale * d.fDistanceSq / m.fSwayDistSq);
                SetParameter(d.iShaderType, 0.5f + k * (s.fValue - 0.5f));
            } else if ((s.ucAnim & 3) == 3) {
                SetParameter(d.iShaderType, s.fValue);
            }
        }
        const int8_t h = int8_t(Byte(d.spElement, kTerElemHeightMorph));
        const bool lifted = h >= 0 && h < 4;
        if (lifted) {
            // The amount byte is centred on 128: 128 gives no lift, 255 the full positive and 1
            // the full negative one. The matrix is shared by all entries, so the height goes back
            // to 0 after the element is drawn.
            m.ObjectMtx[3][1] = (float(Byte(d.spElement, kTerElemHeightAmount)) - 128.0f) * Ter_gMorphScales[h] /
                                127.0f * m.afMorphFactor[h];
            SetWorldMatrix(m.ObjectMtx);
            Flush();
        }
        RenderElement(d.spElement);
        if (lifted) {
            m.ObjectMtx[3][1] = 0.0f;
            SetWorldMatrix(nullptr);
            Flush();
        }
    }
}

// ---- animation and applause ------------------------------------------------------------------------------

void Ter_StartCrowdApplauseAnimation(float, float duration, float delay) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (delay > 0.0f) {
        m.fApplauseStartDelay = delay;
        m.fApplauseDuration = duration;
        m.fApplauseIntensity = 1.0f;
        return;
    }
    m.fApplauseStopTimer = duration;
    m.fApplauseIntensity = 1.0f;
    if (!m.spAnimStates) return;
    for (int32_t i = 0; i < kTerMaxObjects; ++i) {
        Ter_ObjectAnimState& s = m.spAnimStates[i];
        if ((s.ucAnim & 3) != 3) continue;
        s.ucTargetState = (s.ucKind & 0x40) ? 1 : 3;
        s.fTimer = s.fReactionDelay;
    }
}

// Also cancels a start that is still waiting. Without `immediately` the spectators walk back
// through the transition table after their reaction delay; with it they are in state 0 at once.
void Ter_StopCrowdApplauseAnimation(uint8_t immediately) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    m.fApplauseStartDelay = -1.0f;
    m.fApplauseStopTimer = 0.0f;
    if (!m.spAnimStates) return;
    for (int32_t i = 0; i < kTerMaxObjects; ++i) {
        Ter_ObjectAnimState& s = m.spAnimStates[i];
        if ((s.ucAnim & 3) != 3) continue;
        s.ucTargetState = 0;
        if (immediately) {
            s.fTimer = 0.0f;
            s.ucCurrentState = 0;
        } else {
            s.fTimer = s.fReactionDelay;
        }
    }
}

namespace {

// Converts seconds to ticks at 50 per second. The minimum of 1 matters because callers use the
// result as a divisor for the remainder.
int32_t Ticks(float seconds) { return std::max(1, F2I32(50.0f * (0.01f + seconds))); }

void StepSpectator(Ter_ObjectAnimState& s, float dt) {
    const bool twoState = s.ucKind & 0x40;
    s.iTicks += F2I32(dt * gg.framesPerSec);
    // The spectator stays in its present state when it is at its target or its reaction delay is
    // still running; only after that does it move along the table.
    if (s.ucCurrentState == s.ucTargetState || s.fTimer > 0.0f) {
        if (twoState && s.ucCurrentState == 0) {
            s.fValue = std::max(0.0f, s.fValue - 5.0f * dt);
        } else {
            // Seconds per cycle before mult: fPeriod 3.7 gives 1.5, so a cheering cycle takes 0.15
            // s and an idle one 3 s. fPeriod must stay above 3.325, where a reaches 0 and the
            // divisions below lose their meaning.
            const float a = 1.5f + 4.0f * (s.fPeriod - 3.7f);
            const bool cheering = s.ucCurrentState == (twoState ? 1 : 3);
            const float mult = cheering ? 10.0f : 0.5f;
            const int32_t p = Ticks(a / mult);
            s.fValue = 0.5f + 0.5f * std::sin(mult * kTwoPi * 0.02f * float(s.iTicks % p) / a);
        }
        s.fTimer -= dt;
        return;
    }
    const Transition* table = twoState ? s2PhaseAnimationTransitionTable : sAnimationTransitionTable;
    const int rows = twoState ? 2 : 6;
    for (int r = 0; r < rows; ++r) {
        const Transition& t = table[r];
        if (t.from != s.ucCurrentState || t.target != s.ucTargetState) continue;
        const float rate = (s.ucCurrentState >= 2 ? 6.0f : 4.0f) * dt;
        // The step is clamped at `reach`, so a long frame cannot carry the value past it and the
        // check below is sure to be met.
        if (s.fValue < t.reach) s.fValue = std::min(t.reach, s.fValue + rate);
        else s.fValue = std::max(t.reach, s.fValue - rate);
        if (std::fabs(s.fValue - t.reach) <= 0.01f) {
            s.ucCurrentState = t.next;
            s.fValue = t.then;
            s.iTicks = 0;
        }
        return;
    }
}

}  // namespace

// True when a player's ball has left its launch point, has hit something, is slower than 10 and
// lies in the sphere. The movement test keeps a ball still waiting to be struck from counting.
// Distances are compared squared, so no root is needed.
bool Ter_BallRestsInside(const float centre[3], float radius) {
    const int32_t players = std::clamp(gg.numberOfPlayers, 0, 4);
    for (int32_t p = 0; p < players; ++p) {
        const PhysicsBall_t& b = GetGamePlayerCoreShotInfo(p)->ball;
        float moved = 0.0f, inside = 0.0f;
        for (int k = 0; k < 3; ++k) {
            moved += (b.position[k] - b.launchPoint[k]) * (b.position[k] - b.launchPoint[k]);
            inside += (b.position[k] - centre[k]) * (b.position[k] - centre[k]);
        }
        if (moved > 0.0f && inside < radius * radius && b.shownSpeed < 10.0f && b.collisionCount != 0) return true;
    }
    return false;
}

// Runs the applause timers first and then advances each animated object. The value it leaves in
// the state is what the draw loop passes to the morph shaders.
void Ter_UpdateObjectAnimation(float dt) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (m.fApplauseStartDelay > 0.0f) {
        m.fApplauseStartDelay -= dt;
        if (m.fApplauseStartDelay <= 0.0f) {
            // Cleared before the call so the delayed start fires once. The stop timer it sets
            // already loses dt in the block below, in this same step.
            m.fApplauseStartDelay = -1.0f;
            Ter_StartCrowdApplauseAnimation(0.0f, m.fApplauseDuration, 0.0f);
        }
    }
    if (m.fApplauseStopTimer > 0.0f) {
        m.fApplauseStopTimer -= dt;
        if (m.fApplauseStopTimer <= 0.0f) Ter_StopCrowdApplauseAnimation(0);
    }
    if (!m.spAnimStates) return;
    // The sway runs on the game's frame counter, so every view pass of a frame sees the same phase.
    const int32_t t = gg.sixteenthFrames[1];
    for (int32_t i = 0; i < kTerMaxObjects; ++i) {
        Ter_ObjectAnimState& s = m.spAnimStates[i];
        if (!(s.ucAnim & 0x01)) continue;
        if (!(s.ucAnim & 0x02)) {
            if (!(s.ucKind & 0x01)) {
                const float w = m.fSwaySecondWeight, ps = m.fSwaySecondPeriodScale;
                const int32_t p1 = Ticks(s.fPeriod), p2 = Ticks(ps * s.fPeriod);
                // Two sines share an amplitude of 0.5 by weight: with w at 1 each gets 0.25. The
                // value thus stays within half of fSwayAmplitude around 0.5 for any w that is not
                // negative.
                s.fValue = m.fSwayAmplitude * (0.5f / (1.0f + w) * std::sin(kTwoPi * 0.02f * float(t % p1) / s.fPeriod) +
                                               0.5f * w / (1.0f + w) *
                                                   std::sin(kTwoPi * 0.02f * float(t % p2) / (ps * s.fPeriod))) +
                           0.5f;
            } else if (s.ucTargetState == 1) {
                s.fValue = std::min(1.0f, s.fValue + dt);
            } else {
                s.fValue = 0.0f;
            }
        } else if (m.fCrowdOverride != 0.0f) {
            // Current and target state are set together so no transition runs. The state stays
            // when the override goes back to 0, until an applause start or stop sets another
            // target.
            s.ucCurrentState = s.ucTargetState = m.fCrowdOverride == 1.0f ? 0 : 3;
            s.fValue = m.fCrowdOverrideValue;
        } else {
            StepSpectator(s, dt);
        }
    }
}

// ---- sky and panoramas --------------------------------------------------------------------------------

void Ter_SetSkyDome(TObjectS* dome) { Ter_gTerrainRendererMgr.spSkyDome = dome; }

namespace {

// Draws the dome twice, upright and mirrored. The hole's sky block holds a big-endian 4x4 matrix,
// row by row, followed at byte 64 by the depth the mirror image is lowered by. Without the block
// the dome keeps its own matrix and the depth is 0.
void DrawSkyDome(TObjectS* dome) {
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    const uint8_t* sky = tgd ? tgd->pSky.get() : nullptr;
    if (sky)
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c) dome->WorldMtx[r][c] = LoadBig<float>(sky + 4 * (4 * r + c));
    const float depth = sky ? LoadBig<float>(sky + 64) : 0.0f;
    Object_vAddObjectToDisplayList(dome);
    // The mirror image below the horizon.
    float saved[4][4];
    std::memcpy(saved, dome->WorldMtx, sizeof saved);
    for (int c = 0; c < 4; ++c) dome->WorldMtx[1][c] = -dome->WorldMtx[1][c];
    dome->WorldMtx[3][1] -= depth;
    OL_SElement* e = nullptr;
    if (dome->spObject3D && dome->cDetailIndex >= 0 && dome->cDetailIndex < 6)
        e = dome->spObject3D->spDetailElements[dome->cDetailIndex];
    float centreY = 0.0f;
    if (e) {
        centreY = LoadBig<float>(e->pElementData + kOLElemSphere + 4);
        // This writes into the model's own data, so the old centre has to be put back after the
        // draw; otherwise it would move by the depth each frame.
        StoreBig<float>(e->pElementData + kOLElemSphere + 4, centreY + depth);
    }
    Object_vAddObjectToDisplayList(dome);
    if (e) StoreBig<float>(e->pElementData + kOLElemSphere + 4, centreY);
    // Needed most when there is no sky block: the matrix is then not reloaded, and the next call
    // would start from the mirrored one.
    std::memcpy(dome->WorldMtx, saved, sizeof saved);
}

}  // namespace

void Ter_AddSkyToDisplayList() {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    if (m.spSkyDome) DrawSkyDome(m.spSkyDome);
    uint32_t frame = FloatToInt<uint32_t>(m.fClock * gg.framesPerSec);
    if (auto* set = spShaderObjectInterfaces_g[SD_PrelitUVAnimation].Type_SetParameters) set(&frame);
    EnvFX_CloudLayers::RenderCloudLayers(nullptr);
    SetWorldMatrix(nullptr);
    Flush();
}

// Pass 0 draws the root's first child and pass 2 its third; other values draw nothing. The list is
// rebuilt and drawn within the call, so both passes can use the same one.
void Ter_AddPanoramasToDisplayList(OL_SObject* object, uint32_t pass) {
    Ter_STerrainRendererMgr& m = Ter_gTerrainRendererMgr;
    RC_SRenderCtx* ctx = Ctx();
    if (!object || !ctx || !ctx->spCamera || !m.spPanoramaList) return;
    if ((pass == 0 && !bRenderPre) || (pass == 2 && !bRenderPost) || (pass != 0 && pass != 2)) return;
    OL_SElement* root = object->spElements;
    if (Sons(root) < int32_t(pass) + 1) return;
    OL_SElement* child = root->spSons[pass];
    const int32_t n = Sons(child);
    if (n == 0) return;
    m.iPanoramaCount = 0;
    const bool weather = WE_gWeatherMgr.uiFlags & 0x02;
    const float zoom = ctx->spCamera->fZoomFactor;
    for (int32_t i = 0; i < n; ++i) {
        // In pass 0 entries 0 and 1 are for clear conditions and 2 and 3 replace them when the
        // weather flag is set. Later entries are drawn in both cases.
        if (pass == 0 && !weather && (i == 2 || i == 3)) continue;
        if (pass == 0 && weather && (i == 0 || i == 1)) continue;
        if (pass == 2 && i >= n - omitCount) continue;
        // Panoramas take animation states from the end of the array downwards, while course
        // objects count up from the front, which keeps the two apart as long as their ranges do
        // not meet.
        const int32_t index = kTerMaxObjects - 1 - i;
        if (index < 0 || i >= kTerMaxPanoramas) {
            if (!sReportedPanoramaIndex)
                Diag_Printf("terrain renderer: panorama %d has no animation state; not drawn", i);
            sReportedPanoramaIndex = true;
            break;
        }
        if (!PanoramaShapeOk(pass, i)) continue;
        OL_SElement* e = child->spSons[i];
        if (OL_eSelectElementClipMethod(e, ctx, 0.0f, 0.0f, zoom) == DC_DONT_DRAW) continue;
        const int32_t clip = OL_eSelectElementClipMethod(e, ctx, 0.0f, 0.0f, zoom);
        if (Ter_HiddenByTeeOrSeason(Byte(e, kTerElemCondition))) continue;
        if (m.spAnimStates) CopyFlags(index, e);
        OL_SElement* el = AnimatedChild(e, index);
        if (!el || m.iPanoramaCount >= kTerMaxPanoramas) continue;
        Ter_ObjectDrawData& d = m.spPanoramaList[m.iPanoramaCount++];
        d = {};
        d.spElement = el;
        d.fAlpha = 1.0f;
        d.iObjectIndex = index;
        d.iClipMethod = clip;
        d.iShaderType = ShaderType(el);
        d.ucFar = (Byte(e, kTerElemDraw) & 0x20) ? 0 : 1;
    }
    Ter_AddObjectListToDisplayList(m.spPanoramaList, m.iPanoramaCount, 0, 0);
    if (m.bZWriteControl) SetZUpdate(true);
    Flush();
}

bool Ter_ViewStateTest() {
    const int32_t view = xCurrentViewControllerID;
    // An identifier outside the controller array counts as true, which also keeps the array access
    // below within bounds.
    if (view < 0 || view >= VC_NUM_VIEWS) return true;
    const CameraController_t& cc = gViewControllers[view].sCameraController;
    // True without a current chain link, when the link's shot-state byte is not 0, or when the link has no
    // next link (its second word) and the camera is not zooming to aim. So it is false only while a link of
    // shot state 0 (a fly-by point) runs with a successor, or its last point runs in the zoom-to-aim mode.
    const CameraChainLink* link = cc.m_Settings.m_pCurLink;
    if (!link) return true;
    if (link->m_ShotState != 0) return true;
    return link->m_pNext == nullptr && cc.m_Mode != CAMMODE_ZOOMTOAIM;
}
