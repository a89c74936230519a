/*
 * Runs the small objects around a shot: tee pegs, flying divots, divot holes, pitch marks, and the
 * ball and skill-zone models of a hole. Shared state sits in one DynObjMgr, made by the module
 * init and filled by the hole start, which must follow the loading of the "TEO " resources it
 * looks up. Add calls place an actor and arm its flags, the per-frame update turns those flags
 * into a launch and then a flight, and the render passes draw the actors before the terrain and
 * the light beams after it. Closing the hole destroys the models but leaves the loaded resources
 * filed.
 */
#include "course/DynObj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/GolfAllocator.h"
#include "core/Misc.h"
#include "core/Resources.h"
#include "core/UKernel.h"
#include "core/UStream.h"
#include "core/UVecFltGC.h"
#include "core/mat44flt.h"
#include "course/TerrainLinks.h"
#include "course/Terrain.h"
#include "course/TerrainGameData.h"
#include "course/TerrainRendererInternal.h"
#include "shot/Wind.h"
#include "game/GameManager.h"
#include "game/GamePlayer.h"
#include "game/GolferStats.h"
#include "graphics/DisplayStates.h"
#include "graphics/Fog.h"
#include "graphics/LightFogEnv.h"
#include "graphics/Object3D.h"
#include "graphics/ObjectLib.h"
#include "graphics/RenderCtx.h"
#include "modes/GameModeSkillZone.h"
#include "platform/base/Diag.h"
#include "platform/base/FloatConv.h"
#include "shot/MaterialTypes.h"

// Null before DynObj_InitModule, after DynObj_CloseModule and when the allocation failed, so the
// functions here test it before use.
DynObjMgr* DynObj_gpCurDynObjMgr = nullptr;

namespace {

constexpr float kPi = 3.1415927f;

void Identity(float m[4][4]) {
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c) m[r][c] = r == c ? 1.0f : 0.0f;
}

// Per-player arrays in the manager have four entries, so this must pass before a player number
// indexes them.
bool ValidPlayer(PlayerNumber_t p) { return p >= 0 && p < 4; }

// Clamped to the four entries of the per-player arrays, so loops over players stay in bounds
// whatever the game state holds.
int32_t PlayerCount() { return std::clamp(gg.numberOfPlayers, 0, 4); }

// The resource's 3-D object (filed in its record's client word), or null when it is not loaded.
TObject3DS* Resource3D(uint32_t chunkId, uint32_t subId) {
    TStreamData* r = Resources_Get(chunkId, subId);
    return r ? PtrOf<TObject3DS>(r->clientWord) : nullptr;
}

// Creates a plain actor (kind 0) of the "TEO " resource at the position; null when none was made.
TBasicActorS* NewActor(uint32_t subId, const float* pos, uint32_t flags) {
    TStreamData* resource = Resources_Get(kTEOChunkId, subId);
    TResourceListS list{};
    list.count = 1;
    list.entries[0].chunkId = kTEOChunkId;
    list.entries[0].resource = resource;
    // The record is built in a zeroed buffer, so fields not set here reach the kernel as zero.
    uint8_t raw[32] = {};
    auto* record = reinterpret_cast<TActorRecordS*>(raw);
    record->kind = 0;
    for (int i = 0; i < 3; ++i) record->position[i] = pos[i];
    record->flags = flags;
    TBasicChromoS chromo{ActBase_WhichCmd(0), &list, record, nullptr};
    const int32_t id = Kernel_NewActor(&chromo);
    // The kernel's "no actor" id becomes null, so callers need only test the pointer, and can try
    // again on a later add.
    return id == kNoActor ? nullptr : Kernel_GetActorByID(id);
}

// Rebuilds the world rotation from the base (light) and local matrices.
void Rebuild(TBasicActorS* a) {
    // LocalMtx changes show only after this product is written to WorldMtx, so each rotation
    // change must be followed by a call. Only the 3x3 part is written; the position in row 3
    // survives, which is why SetPosition may come before or after.
    float rot[3][4];
    UVecFltGC_mat44fltMultiplyList33(a->Object.LightMtx, a->Object.LocalMtx, rot, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a->Object.WorldMtx[r][c] = rot[r][c];
}

void SetPosition(TBasicActorS* a, const float* p) {
    a->Object.WorldMtx[3][0] = p[0];
    a->Object.WorldMtx[3][1] = p[1];
    a->Object.WorldMtx[3][2] = p[2];
    a->Object.WorldMtx[3][3] = 1.0f;
}

void SetRotation(TBasicActorS* a, const float m[4][4]) {
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a->Object.LocalMtx[r][c] = m[r][c];
}

// Multiplies the heading onto the rotation already in LocalMtx instead of replacing it, so
// repeated calls add up. Callers that want an absolute heading first set the identity.
void Turn(TBasicActorS* a, float heading) {
    float m[4][4], out[3][4];
    mat44flt_EulerAngles(heading, 0.0f, 0.0f, m);
    UVecFltGC_mat44fltMultiplyList33(m, a->Object.LocalMtx, out, 3);
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) a->Object.LocalMtx[r][c] = out[r][c];
}

float Random(eRandomType stream) { return Misc_RandFuncg(stream); }

// The launch of a tee or divot: a direction tilted t from vertical towards the heading yaw.
void Launch(float yaw, float tilt, float speed, float velocity[4]) {
    // The direction has length 1, so speed is the full launch speed. With the tee's tilt of 0.3
    // and a speed of 7, the upward part is cos(0.3) * 7, about 6.69, and the horizontal part
    // sin(0.3) * 7, about 2.07.
    const float dir[3] = {std::sin(tilt) * std::sin(yaw), std::cos(tilt), std::sin(tilt) * std::cos(yaw)};
    for (int i = 0; i < 3; ++i) velocity[i] = dir[i] * speed;
    velocity[3] = velocity[1];
}

// One flight step; true while still flying.
bool Fly(const float base[4], const float velocity[4], float windFactor, float flightTime, float pos[4]) {
    // The position is computed afresh from the launch point and the total flight time, not stepped
    // from the last position. The base and velocity must therefore stay unchanged during a flight,
    // while the wind is read anew on each call.
    float w[4];
    Wind_GetPhysicsWindVelocity(w);
    for (int i = 0; i < 3; ++i) pos[i] = base[i] + (velocity[i] + w[i] * windFactor) * flightTime;
    // Half of 9.8 times the time squared. A tee launched upward at 6.69 is about 1.79 above its
    // base after one second, wind aside.
    pos[1] -= 4.9f * flightTime * flightTime;
    pos[3] = 1.0f;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    // Without terrain data or a triangle under the point there is nothing to land on, and the
    // object keeps flying.
    const float ground = tgd ? Ter_GetLowestGroundTriangle(tgd, pos, nullptr, nullptr, nullptr, nullptr) : Ter_kNoGround;
    if (ground != Ter_kNoGround && pos[1] < ground) {
        // Landing lifts the object just clear of the surface; the false answer becomes the
        // caller's cleared moving flag and ends the flight.
        pos[1] = ground + 0.01f;
        return false;
    }
    return true;
}

// Replaces the whole local rotation, so a heading applied earlier by Turn is lost unless the
// caller includes it in the angles.
void SetAngles(TBasicActorS* a, float heading, float pitch, float bank) {
    float m[4][4];
    mat44flt_EulerAngles(heading, pitch, bank, m);
    SetRotation(a, m);
}

void PassDisplaySetUp() {
    DS_SDisplayStates& ds = gDisplayStates;
    ds.eZFunc = GX_LEQUAL;
    // The state fields are written directly here, so their change bits must be raised by hand
    // before the flush below.
    ds.uiStateChanges |= DS_CHANGED_ZFUNC;
    ter_render::SetAlphaTest(true, 255);
    ter_render::SetBlendAlpha();
    FG_vUpdateInternalFogEnvironmentParametersForRenderCtx(ter_render::Ctx());
    const float* fog = FG_spCurrentFogMgr_g->CurrentFog;
    // Clamped before the cast, since a value beyond 255 would otherwise wrap in the byte.
    for (int c = 0; c < 3; ++c) ds.FogColor[c] = uint8_t(std::clamp(F2I32(fog[c]), 0, 255));
    ds.FogColor[3] = 128;
    // Both distances derive from the fourth fog value: 100 gives a start of 37.5 and an end of
    // 4.15 * 110 = 456.5.
    ds.fFogStart = 0.375f * fog[3];
    ds.fFogEnd = 4.15f * (fog[3] + 10.0f);
    ds.uiStateChanges |= DS_CHANGED_FOG;
    DS_vFlushStateChanges();
}

// The aim heading the aim target keeps in the player's shot record (radians about the vertical axis).
float AimHeading(PlayerNumber_t player) { return GetGamePlayerCoreShotInfo(player)->aimAngle; }

bool SkillZoneMode() {
    const GameManager* gm = GameMgr();
    // No game manager counts as mode 0, which is not in the list, so a true answer also proves
    // that GameMgr() is not null.
    const int32_t m = gm ? gm->DEPRECATED_GetGameModeID() : 0;
    return m == 14 || m == 15 || m == 16 || m == 22 || m == 26;
}

void DrawAt(TObjectS* o, const float* p) {
    // A model whose resource was not loaded is null and is simply not drawn.
    if (!o) return;
    Identity(o->WorldMtx);
    o->WorldMtx[3][0] = p[0];
    o->WorldMtx[3][1] = p[1];
    o->WorldMtx[3][2] = p[2];
    Object_vAddObjectToDisplayList(o);
}

void DestroyObject(TObjectS*& o) {
    if (o) Object_Destroy(o);
    // The slot must be cleared because the hole start creates a model only in an empty slot; a
    // stale pointer would be taken for a live model.
    o = nullptr;
}

}  // namespace

// ---- module and hole --------------------------------------------------------------------------------------

void DynObj_InitModule() {
    const QV::TagValuePair cls(QV::kTagMemoryClass, 1);
    const QV::TagValuePair align(QV::kTagAlignment, 16, &cls);
    auto* m = static_cast<DynObjMgr*>(gGolfAllocator.Alloc(sizeof(DynObjMgr), align));
    // The zero fill makes every pointer null and every flag clear, which the first hole start
    // relies on when it looks for empty model slots.
    if (m) std::memset(m, 0, sizeof *m);
    DynObj_gpCurDynObjMgr = m;
    sLightData.captured = 0;
}

void DynObj_CloseModule() {
    // Frees the manager alone. The models it points to must already have been destroyed by
    // DynObj_DeInitForHole.
    if (DynObj_gpCurDynObjMgr) gGolfAllocator.Free(DynObj_gpCurDynObjMgr, 0);
    DynObj_gpCurDynObjMgr = nullptr;
}

void DynObj_InitForHole() {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m) return;
    // Launch tuning: tilts are radians from vertical, and a spin range is the full width of the
    // random spread, centred by subtracting half of it.
    m->teeLaunchSpeed = 7.0f;
    m->divotLaunchSpeed = 10.5f;
    m->teeLaunchTilt = 0.3f;
    m->divotLaunchTilt = 0.7f;
    m->teeSpinRange = 1.5f;
    m->divotSpinRange = 0.6f;
    m->teeHeightOffset = -0.05169f;
    // Clearing created makes the next add create a new actor. The tee and divot actor pointers
    // themselves are left as they were, and no actor is killed here.
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        m->divot[p].created = 0;
        m->tee[p].created = 0;
        m->divotHole[p] = nullptr;
        m->lightingMode[p] = 0;
    }
    for (auto& d : m->dent) d = nullptr;
    m->dentNext = 0;

    // Ball models.
    bool logo = false, era[kDynObjNumEraModels] = {};
    // Find which models the players need, so only those are created. Index -1 (no logo texture) is
    // below the first era row and so counts as a logo ball.
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        const int32_t i = DynObj_GetPlayerBallIndex(p);
        if (i < kDynObjFirstEraRow) logo = true;
        else era[DynObj_GetEraGolfBallId(i)] = true;
    }
    // Fills an empty slot from a loaded resource. A filled slot is kept, so two players with the
    // same era ball share one model, and a missing resource leaves the slot null.
    auto make = [](TObjectS*& slot, uint32_t subId, uint32_t flags) {
        if (slot) return;
        TObject3DS* o3d = Resource3D(kTEOChunkId, subId);
        if (!o3d) return;
        slot = Object_Create(o3d);
        if (slot) slot->uiFlags |= flags;
    };
    if (logo) {
        make(m->ballPartA, 20000, 0x11);
        make(m->ballPartB, 20001, 0x11);
    }
    // Model e has resource id 20100 + e, so model 2 is 20102. The stream check uses the same
    // numbering to decide what to load.
    for (int32_t e = 0; e < kDynObjNumEraModels; ++e)
        if (era[e]) make(m->eraBall[e], 20100 + uint32_t(e), 0x11);
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        const int32_t i = DynObj_GetPlayerBallIndex(p);
        if (i < kDynObjFirstEraRow) make(m->playerLogo[p], 10030 + uint32_t(p), 0);
        for (int k = 0; k < 4; ++k)
            for (int c = 0; c < 3; ++c) m->ballColour[p][k][c] = float(gg.characterStyle[p].ballStripeColours[k][c]);
    }
    m->white[0] = m->white[1] = m->white[2] = 255.0f;

    // Skill-zone objects.
    if (SkillZoneMode()) {
        // The manager needs no null test here, because SkillZoneMode has answered true.
        const IGameData* game = GameMgr()->GetGameData();
        const int32_t course = game->GetCurrentCourse(), hole = game->GetCurrentHole();
        if (course == 19 && (hole == 0 || hole == 1))
            for (int32_t k = 0; k < 4; ++k) make(m->skillZoneTarget[k], 11 + uint32_t(k), 0);
        // All three beams are filed under "TEO ", the first one included (the check keeps its class).
        for (int32_t k = 0; k < 3; ++k) make(m->lightBeam[k], 10020 + uint32_t(k), 0);
    }
}

void DynObj_DeInitForHole() {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m) return;
    DestroyObject(m->ballPartA);
    DestroyObject(m->ballPartB);
    for (auto& o : m->eraBall) DestroyObject(o);
    for (auto& o : m->playerLogo) DestroyObject(o);
    for (auto& o : m->lightBeam) DestroyObject(o);
    for (auto& o : m->skillZoneTarget) DestroyObject(o);
}

// ---- tees ---------------------------------------------------------------------------------------------

void DynObj_TeeAdd(float* ballPos, PlayerNumber_t player, uint8_t resetAngles) {
    // Places the player's tee under the ball and arms it for the next strike. The first call
    // creates the actor; later calls move the same one, bring its tilt back to upright and show it
    // again.
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !ballPos || !GolferStats::GolferUsesTee(player)) return;
    DynObjTee& t = m->tee[player];
    t.restPos[0] = ballPos[0];
    t.restPos[1] = ballPos[1] + m->teeHeightOffset;
    t.restPos[2] = ballPos[2];
    t.restPos[3] = 1.0f;
    // Armed state: fresh means that no launch has been computed yet, and moving lets the update
    // act once struck is set.
    t.fresh = 1;
    t.moving = 1;
    t.struck = 0;
    if (!t.created) {
        // A failed creation leaves `created` clear: nothing is drawn and the next add tries again.
        t.actor = NewActor(10004, t.restPos, 0);
        if (!t.actor) return;
        t.created = 1;
        Identity(t.orient);
        std::memcpy(t.pos, t.restPos, sizeof t.pos);
        SetPosition(t.actor, t.restPos);
        Rebuild(t.actor);
        return;
    }
    if (resetAngles) {
        t.angles[0] = t.angles[1] = t.angles[2] = 0.0f;
    } else {
        // Rights the tee gradually at a quarter turn per second, for repeated calls. At 60 frames
        // per second the step is about 0.026, so a tilt of 0.1 is gone after four calls. A tilt
        // beyond an eighth of a turn is dropped at once, and the max and min stop the step from
        // overshooting zero.
        const float step = 0.5f * kPi * gg.frameTime;
        for (float& a : t.angles) {
            if (std::fabs(a) > 0.25f * kPi) a = 0.0f;
            else if (a > 0.0f) a = std::max(0.0f, a - step);
            else if (a < 0.0f) a = std::min(0.0f, a + step);
        }
    }
    mat44flt_EulerAngles(t.angles[0], t.angles[1], t.angles[2], t.orient);
    if (t.actor) {
        SetRotation(t.actor, t.orient);
        // The update poses a standing tee from pos, so without this copy it would jump back to
        // where the last flight ended.
        std::memcpy(t.pos, t.restPos, sizeof t.pos);
        SetPosition(t.actor, t.restPos);
        Rebuild(t.actor);
        t.actor->uiFlags &= ~kActorFlagNotDrawn;
    }
}

void DynObj_TeeStruck(PlayerNumber_t player) {
    // Only sets the flag; the launch itself is computed by the next DynObj_TeeUpdate with a
    // non-zero frame time.
    if (DynObj_gpCurDynObjMgr && ValidPlayer(player)) DynObj_gpCurDynObjMgr->tee[player].struck = 1;
}

void DynObj_TeeHide(PlayerNumber_t player, uint8_t hide) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !GolferStats::GolferUsesTee(player)) return;
    // The created flag is tested before the actor because a hole start clears the flag but leaves
    // the old pointer in place.
    TBasicActorS* a = m->tee[player].created ? m->tee[player].actor : nullptr;
    if (!a) return;
    if (hide) a->uiFlags |= kActorFlagNotDrawn;
    else a->uiFlags &= ~kActorFlagNotDrawn;
}

// Moves a tee through three stages: standing until struck, one update that computes the launch,
// then flight until Fly reports the landing. A frame time of zero changes nothing.
void DynObj_TeeUpdate(PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !GolferStats::GolferUsesTee(player) || gg.frameTime == 0.0f) return;
    DynObjTee& t = m->tee[player];
    if (!t.created || !t.actor) return;
    if (t.struck && t.moving) {
        // Cleared first and set again by the launch or by a flight that continues, so after the
        // landing the tee takes the resting path at the end.
        t.moving = 0;
        if (t.fresh) {
            // Yaw and speed draw from the core random stream and the spin from the animation one.
            // Adding or reordering draws here changes what later users of the same stream receive.
            t.yaw = -AimHeading(player) + Random(RANDOM_CORE) - 0.5f;
            Turn(t.actor, t.yaw);
            Rebuild(t.actor);
            std::memcpy(t.pos, t.restPos, sizeof t.pos);
            Launch(t.yaw, m->teeLaunchTilt, m->teeLaunchSpeed * Random(RANDOM_CORE), t.velocity);
            t.fresh = 0;
            t.moving = 1;
            t.flightTime = 0.0f;
            // If Random runs from 0 to 1, a range of 1.5 gives -0.75 to 0.75. The spin is added
            // once per flight update, so it is an angle per update.
            for (float& s : t.spin) s = m->teeSpinRange * Random(RANDOM_ANIM) - m->teeSpinRange / 2;
            t.angles[0] = t.angles[1] = t.angles[2] = 0.0f;
        } else {
            t.flightTime += gg.frameTime;
            t.moving = Fly(t.restPos, t.velocity, 0.48888f, t.flightTime, t.pos) ? 1 : 0;
            for (int i = 0; i < 3; ++i) t.angles[i] += t.spin[i];
            // SetAngles discards the heading that Turn gave at launch, so the yaw is added back
            // here.
            SetAngles(t.actor, t.yaw + t.angles[0], t.angles[1], t.angles[2]);
            SetPosition(t.actor, t.pos);
            Rebuild(t.actor);
        }
        return;
    }
    // A tee that is standing or has landed is posed again from its stored angles and position.
    SetAngles(t.actor, t.angles[0], t.angles[1], t.angles[2]);
    SetPosition(t.actor, t.pos);
    Rebuild(t.actor);
}

// ---- divots and marks ---------------------------------------------------------------------------------

void DynObj_DivotAdd(float* pos, PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !pos) return;
    DynObjDivot& d = m->divot[player];
    d.startPos[0] = pos[0];
    d.startPos[1] = pos[1];
    d.startPos[2] = pos[2];
    d.startPos[3] = 1.0f;
    // The heading is fixed when the divot is added, unlike the tee's, which is read at launch. No
    // strike is awaited: the next update launches it.
    d.yaw = -AimHeading(player);
    d.fresh = 1;
    d.moving = 1;
    if (!d.created) {
        d.actor = NewActor(10002, d.startPos, kActorFlagHiddenOnGreen);
        d.created = d.actor ? 1 : 0;
        return;
    }
    float id[4][4];
    // The launch turns the actor on top of its present rotation, so the previous divot's attitude
    // must be removed first.
    Identity(id);
    SetRotation(d.actor, id);
    SetPosition(d.actor, d.startPos);
    Rebuild(d.actor);
}

void DynObj_DivotHide(float*, PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !m->divot[player].actor) return;
    // Unlike a hidden tee, a hidden divot loses its actor. Clearing the pointer stops further
    // updates, and clearing created makes the next add build a new one.
    Kernel_Killinstance(m->divot[player].actor);
    Kernel_PurgeList();
    m->divot[player].actor = nullptr;
    m->divot[player].created = 0;
}

void DynObj_DivotUpdate(PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || gg.frameTime == 0.0f) return;
    DynObjDivot& d = m->divot[player];
    // A landed divot is left alone here and keeps its last pose.
    if (!d.moving || !d.actor) return;
    d.moving = 0;
    if (d.fresh) {
        Turn(d.actor, d.yaw);
        Rebuild(d.actor);
        std::memcpy(d.pos, d.startPos, sizeof d.pos);
        // With Random from 0 to 1 the speed is between half and all of divotLaunchSpeed, 5.25 to
        // 10.5.
        Launch(d.yaw, m->divotLaunchTilt, m->divotLaunchSpeed * (0.5f + 0.5f * Random(RANDOM_ANIM)), d.velocity);
        d.fresh = 0;
        d.moving = 1;
        d.flightTime = 0.0f;
        for (float& s : d.spin) s = m->divotSpinRange * Random(RANDOM_ANIM) - m->divotSpinRange / 2;
        d.angles[0] = d.angles[1] = d.angles[2] = 0.0f;
        return;
    }
    d.flightTime += gg.frameTime;
    // The wind factor is 0.3 times the tee's 0.48888, so the wind carries a divot less than a tee.
    d.moving = Fly(d.startPos, d.velocity, 0.146664f, d.flightTime, d.pos) ? 1 : 0;
    for (int i = 0; i < 3; ++i) d.angles[i] += d.spin[i];
    SetAngles(d.actor, d.yaw + d.angles[0], d.angles[1], d.angles[2]);
    SetPosition(d.actor, d.pos);
    Rebuild(d.actor);
}

void DynObj_AddShotDivotHole(float* pos, PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !pos) return;
    float p[4] = {pos[0], pos[1], pos[2], 1.0f};
    if (!m->divotHole[player]) {
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        const float ground =
            tgd ? Ter_GetSupportingGroundTriangle(tgd, p, nullptr, nullptr, nullptr, nullptr) : Ter_kNoGround;
        p[1] = ground + 0.01f;
        m->divotHole[player] = NewActor(10001, p, kActorFlagNoZWrite | kActorFlagNoAlphaTest);
        if (!m->divotHole[player]) return;
    }
    TBasicActorS* a = m->divotHole[player];
    float id[4][4];
    // The player's one actor is reused for each shot, and Turn adds to the present rotation, so it
    // starts from the identity to keep earlier headings from piling up.
    Identity(id);
    SetRotation(a, id);
    Turn(a, -AimHeading(player));
    SetPosition(a, p);
    Rebuild(a);
}

void DynObj_ShotDivotHoleHide(float*, PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    if (!m || !ValidPlayer(player) || !m->divotHole[player]) return;
    Kernel_Killinstance(m->divotHole[player]);
    Kernel_PurgeList();
    m->divotHole[player] = nullptr;
}

void DynObj_AddTerrainDent(float* pos, PlayerNumber_t player) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
    if (!m || !ValidPlayer(player) || !pos || !tgd) return;
    // The ground under the point, found from a little above it so a ball just below the surface counts.
    const float probe[4] = {pos[0], pos[1] + 10.0f, pos[2], 1.0f};
    TGD_MaterialInfo* material = nullptr;
    float normal[4];
    const float ground = Ter_GetSupportingGroundData(tgd, probe, &material, normal);
    // Only ground whose lie id is 3 takes a mark; no ground or no material ends the call.
    if (ground == Ter_kNoGround || !material || material->uiLieID.get() != 3) return;
    // A ball more than 0.02 below the ground leaves no mark. With the ground at 5.00, a ball at
    // 4.99 passes and one at 4.97 does not.
    if (!(ground - pos[1] < 0.02f)) return;
    const float* v = GetGamePlayerCoreShotInfo(player)->ball.velocity;
    // The full speed must reach 10: a velocity of (6, -7, 2) is about 9.4 and leaves nothing,
    // while (6, -8, 2) is about 10.2 and leaves a mark.
    if (std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]) < 10.0f) return;
    // A reference, so an actor created below is stored in the ring itself.
    TBasicActorS*& slot = m->dent[m->dentNext];
    const float p[4] = {pos[0], pos[1], pos[2], 1.0f};
    if (!slot) {
        slot = NewActor(10005, p, kActorFlagHiddenOnGreen);
    } else {
        SetPosition(slot, p);
        Rebuild(slot);
    }
    // All players share the ring. After slot 9 the index returns to 0, and the eleventh mark moves
    // the oldest actor instead of creating another.
    m->dentNext = (m->dentNext + 1) % kDynObjMaxDents;
}

void DynObj_UpdateDynamicObjects() {
    float ft = gg.frameTime;
    uint32_t bits;
    // The command argument is an integer, so the float travels as its bit pattern; a plain
    // conversion would turn a frame time such as 0.016 into 0.
    std::memcpy(&bits, &ft, 4);
    Kernel_AllActorsCallCmd(kCmdUpdate, intptr_t(bits), 0);
    if (gg.mode == 15) return;
    for (int32_t p = 0; p < PlayerCount(); ++p) {
        DynObj_DivotUpdate(p);
        DynObj_TeeUpdate(p);
    }
}

void DynObj_RenderDynamicObjectsPreTerrain(int32_t view) {
    if (!ter_render::Ctx()) return;
    PassDisplaySetUp();
    Kernel_AllActorsCallCmd(kCmdDraw, 0, 0);
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    GameModeSkillZone* zone = modes::CurrentSkillZone();
    if (!m || !SkillZoneMode() || !zone) return;
    // The view number serves as the player number, clamped because it selects that player's green
    // types.
    const PlayerNumber_t player = std::clamp(view, 0, 3);
    for (int32_t i = 0; i < zone->m_CupCount && i < GameModeSkillZone::kMaxCups; ++i) {
        // A green type outside 0 to 3 has no target model, and that cup is skipped.
        const int32_t k = zone->GreenType(player, i);
        if (k >= 0 && k < 4) DrawAt(m->skillZoneTarget[k], zone->m_Cups[i]);
    }
}

void DynObj_RenderDynamicObjectsPostTerrain(int32_t view) {
    if (!ter_render::Ctx()) return;
    PassDisplaySetUp();
    if (SkillZoneMode()) DynObj_DrawLightBeams(view);
}

void DynObj_DrawLightBeams(int32_t) {
    DynObjMgr* m = DynObj_gpCurDynObjMgr;
    GameModeSkillZone* zone = modes::CurrentSkillZone();
    if (!m || !zone) return;
    ter_render::SetAlphaTest(true, 1);
    // The beams are tested against depth but do not write it, so they cannot hide what is drawn
    // after them. Both settings are put back below.
    ter_render::SetZUpdate(false);
    DS_vFlushStateChanges();
    for (int32_t i = 0; i < zone->m_CupCount && i < GameModeSkillZone::kMaxCups; ++i)
        DrawAt(m->lightBeam[0], zone->m_Cups[i]);
    ter_render::SetAlphaTest(true, 255);
    ter_render::SetZUpdate(true);
    DS_vFlushStateChanges();
}

// ---- "TEO " resources ---------------------------------------------------------------------------------

namespace {
bool CheckCallback(Kesto3DChunkHdrS* header) { return DynObj_CheckStreamCallback(header) != 0; }
}  // namespace

void DynObj_RegisterStreamClients(int32_t withChecker) {
    Stream_RegisterLoadChunkCallback(kTEOChunkId, &TEO_LoadDatfromStream, &CheckCallback);
    // The check may re-file a "TEO " chunk as "TEOh", so the same loader is registered under both
    // ids.
    Stream_RegisterLoadChunkCallback(kTEOhChunkId, &TEO_LoadDatfromStream, nullptr);
    Stream_RegisterLoadChunkCallback(kBALLChunkId, &DynObj_LoadBallTexfromStream, nullptr);
    if (withChecker) Stream_RegisterGlobalChunkChecker(&CheckCallback);
}

// Pass the same withChecker as at registration, or the global checker is left registered or
// removed wrongly.
void DynObj_UnRegisterStreamClients(int32_t withChecker) {
    Stream_UnregisterLoadChunkCallback(kTEOChunkId);
    Stream_UnregisterLoadChunkCallback(kTEOhChunkId);
    Stream_UnregisterLoadChunkCallback(kBALLChunkId);
    if (withChecker) Stream_UnregisterGlobalChunkChecker();
}

// Answers 1 for a "TEO " resource that the present players or mode need. Its id ranges must agree
// with those the hole start looks up, or a model would be missing there.
uint8_t DynObj_CheckStreamCallback(Kesto3DChunkHdrS* header) {
    if (!header || header->chunkId.get() != kTEOChunkId) return 0;
    const uint32_t sub = header->subId.get();
    const int32_t players = PlayerCount();
    if (sub == 20000 || sub == 20001) {
        // The two logo ball parts are shared, so one player without an era ball is enough to need
        // them.
        for (int32_t p = 0; p < players; ++p)
            if (!DynObj_IsPlayerUsingEraGolfBall(p)) return 1;
        return 0;
    }
    if (sub >= 20100 && sub <= 20105) {
        for (int32_t p = 0; p < players; ++p)
            if (DynObj_IsPlayerUsingEraGolfBall(p) &&
                DynObj_GetEraGolfBallId(DynObj_GetPlayerBallIndex(p)) == int32_t(sub - 20100))
                return 1;
        return 0;
    }
    if (sub >= 10030 && sub <= 10033) {
        // Logo resources belong to one player each: 10031 is needed only if player 1 takes part
        // and does not use an era ball.
        const int32_t p = int32_t(sub - 10030);
        return p < players && !DynObj_IsPlayerUsingEraGolfBall(p) ? 1 : 0;
    }
    if ((sub >= 10006 && sub <= 10010) || sub == 10020) {
        if (!SkillZoneMode()) return 0;
        // The skill-zone objects are filed under "TEOh"; the first light beam stays under "TEO ", where
        // the hole start looks for all three beams.
        if (sub != 10020) header->chunkId = kTEOhChunkId;
        return 1;
    }
    // Other ids pass without conditions, among them the tee (10004) and the divot (10002).
    return 1;
}

void TEO_LoadDatfromStream(TStreamData* data) {
    if (!data) return;
    // A resource already filed under these ids is kept, and no second object is built.
    if (Resources_IsIDRefAlreadyThere(data->chunkId, data->subId)) {
        Resources_UpdateOldResourceTime(data);
        return;
    }
    TObject3DS* o3d = Object3D_CreateFromStream(Allocator::currentAlloc, data->data.get(), nullptr, data->dataSize);
    if (!o3d) {
        Diag_Printf("dynamic objects: \"TEO \" resource %u is not a 3-D object; refused", data->subId);
        gGolfAllocator.Free(data, 0);
        return;
    }
    // The object and its release hook are set before the record is filed, since Resource3D reads
    // the object from clientWord and the hook is what frees it with the record.
    data->clientWord = AddrOf(o3d);
    data->releaseHook = [](TStreamData* r) { DynObj_DisposeTEOResource(PtrOf<TObject3DS>(r->clientWord)); };
    Resources_Add(data);
}

void DynObj_DisposeTEOResource(void* resource) {
    auto* o3d = static_cast<TObject3DS*>(resource);
    if (!o3d) return;
    // The inner object is reached through o3d, so it must be freed first.
    OL_vFreeObject(o3d->spOLObject);
    gGolfAllocator.Free(o3d, 0);
}
