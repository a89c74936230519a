// Two small effect types beside the particle system: the Visual Object (one 3-D object that turns,
// grows, rises and fades, optionally set on the ground) and Motion (moves its whole sequence around its
// start point along three waveforms).
#include <cmath>
#include <cstddef>
#include <cstring>
#include <initializer_list>

#include "core/Misc.h"
#include "core/mat44flt.h"
#include "course/SFX.h"
#include "course/SFXInternal.h"
#include "course/TerrainGameData.h"
#include "graphics/DisplayStates.h"
#include "graphics/Object3D.h"

namespace {

constexpr float kDegrees = 3.14159265358979f / 180.0f;

// ---- value sources --------------------------------------------------------------------------------------

void DecodeSource(SFXValueSourceS& out, const SFXValueSourceParamS& in, TSFXSequencer* sequencer) {
    out = SFXValueSourceS{};
    out.ucKind = SFXSRC_NONE;
    const uint32_t tag = LoadBig<uint32_t>(in.bytes);
    if (tag == SFX_SLOT_CONSTANT) {
        out.ucKind = SFXSRC_CONSTANT;
        out.fValue = LoadBig<float>(in.bytes + 4);
        return;
    }
    if (tag == SFX_SLOT_CHANNEL) {
        // A channel beyond its sequence names nothing.
        const int32_t channel = LoadBig<int32_t>(in.bytes + 4);
        if (sequencer && channel >= 0 && channel < sequencer->sNumEvents) {
            out.ucKind = SFXSRC_CHANNEL;
            out.iChannel = channel;
        }
        return;
    }
    TUnion128 name;
    std::memcpy(&name, in.bytes, sizeof name);
    if (SFXGlobalS* g = SFXHub_Global_Register(&name)) {
        out.ucKind = SFXSRC_GLOBAL;
        out.spGlobal = g;
    }
}

// Gives back one reference on a global without letting the count go below zero; the global itself
// is not freed here. Setting the kind to SFXSRC_NONE makes a second release of the same source do
// nothing.
void ReleaseSource(SFXValueSourceS& source) {
    if (source.ucKind == SFXSRC_GLOBAL)
        if (SFXGlobalS* g = source.spGlobal.get(); g && g->sRefCount > 0) --g->sRefCount;
    source.ucKind = SFXSRC_NONE;
}

// ---- Visual Object --------------------------------------------------------------------------------------

SFXObjectEffectS* Obj(TEffectS* e) { return reinterpret_cast<SFXObjectEffectS*>(e); }

// Rotation holds pitch, heading and bank in that order, in radians, while the matrix call takes
// heading first, hence the swapped indices. Row 3 is the translation and is cleared, so the result
// is a pure rotation that callers may place themselves.
void Rebuild(SFXObjectEffectS* o) {
    mat44flt_EulerAngles(o->Rotation[1], o->Rotation[0], o->Rotation[2], o->Orientation);
    o->Orientation[3][0] = o->Orientation[3][1] = o->Orientation[3][2] = 0.0f;
    o->Orientation[3][3] = 1.0f;
}

// Shared by MakeEffect and ResetEffect, so both start from the same state. Angles are authored in
// degrees and kept in radians: 180 becomes about 3.14.
void ResetFromParams(SFXObjectEffectS* o) {
    const SFXObjectParamsS* p = o->spParams.get();
    o->fElapsed = 0.0f;
    o->fLife = p->life.get();
    // A life of zero or less means the effect has no end of its own. It also keeps such a life out
    // of the fade's division in SimulateEffect.
    o->bEndless = o->fLife <= 0.0f;
    o->fScale = p->scale.get();
    o->fShownScale = o->fScale;
    o->fAlpha = p->alpha.get();
    o->fHeight = p->height.get();
    for (int i = 0; i < 3; ++i) {
        o->Rotation[i] = p->startRotation[i].get() * kDegrees;
        o->RotationSpeed[i] = p->rotationSpeed[i].get() * kDegrees;
    }
    Rebuild(o);
}

// The matrix the framework places the instance with.
const float (*OwnerMatrix(TEffectS* e))[4] {
    if (SFXMatrix* m = e->pDraw.get()) return reinterpret_cast<const float(*)[4]>(m);
    return e->Local;
}

}  // namespace

int32_t SFXEffect_Object_GetInfo(int32_t what, char**) { return what == 0 ? int32_t(sizeof(SFXObjectParamsS)) : 0; }
uint32_t SFXEffect_Object_FilterEffectParams(void* params) {
    // The same test that sets bEndless in ResetFromParams; the two must agree on what counts as
    // endless.
    return reinterpret_cast<SFXObjectParamsS*>(params)->life.get() <= 0.0f ? 1u : 0u;
}
uint32_t SFXEffect_Object_GetEffectSize(char*, int32_t* alignment) {
    if (alignment) *alignment = 16;
    return sizeof(SFXObjectEffectS);
}

namespace {

TObjectS* FindObject(const uint8_t* littleEndianName) {
    TUnion128 name;
    // The name's four 32-bit words are stored little-endian; the hashed name is two big-endian words.
    uint8_t bytes[16];
    // Reverses the bytes inside each word but keeps the order of the words: 44 33 22 11 becomes 11
    // 22 33 44.
    for (int w = 0; w < 4; ++w)
        for (int b = 0; b < 4; ++b) bytes[4 * w + b] = littleEndianName[4 * w + 3 - b];
    std::memcpy(&name, bytes, sizeof name);
    for (SFXObjectResourceS* r = gsFXObjectResourceList; r; r = r->spNext)
        if (std::memcmp(&r->name, &name, sizeof name) == 0) return r->spObject;
    return nullptr;
}

}  // namespace

TEffectS* SFXEffect_Object_MakeEffect(char* params, TEffectS* effect) {
    auto* p = reinterpret_cast<SFXObjectParamsS*>(params);
    SFXObjectEffectS* o = Obj(effect);
    TSFXSequencer* s = effect->spSequencer.get();
    o->spParams = p;
    o->uiFlags = p->flags.get();
    const bool actorOwned = s && s->spActor;
    // The object stays null when an actor owns the sequence and the flag forbids it, or when no
    // loaded resource has the name. The effect still simulates, but RenderEffect draws nothing.
    o->spObject = actorOwned && (o->uiFlags & SFXOBJ_NO_ACTOR_OBJECT) ? nullptr : FindObject(p->objectName);
    o->Position[0] = o->Position[1] = o->Position[2] = 0.0f;
    o->Position[3] = 1.0f;
    // Must run before the ground test, which adds the slope's tilt to the start rotation set here.
    ResetFromParams(o);
    o->bOnGround = 0;
    for (float* v : {o->HitPoint, o->GroundNormal}) v[0] = v[1] = v[2] = v[3] = 0.0f;
    if (o->uiFlags & SFXOBJ_ON_GROUND) {
        const float (*owner)[4] = OwnerMatrix(effect);
        const float radius = s && s->spInit ? s->spInit->radius.get() : 1.0f;
        // The probe starts 0.33 above the owner's origin, so ground level with the origin or
        // slightly above it is still found. It ends one radius below that start: a radius of 1
        // reaches 0.67 below the origin.
        const float from[4] = {owner[3][0], owner[3][1] + 0.33f, owner[3][2], 1.0f};
        const float to[4] = {from[0], from[1] - radius, from[2], 1.0f};
        float hit[4] = {}, normal[4] = {};
        TGD_TerrainInfo* tgd = Ter_gTerrainGameDataMgr.GetTGD();
        // Surfaces that are nearly vertical count as a miss. The limit on normal[1] also keeps len
        // below at 0.1 or more, so the divisions by it cannot be by zero.
        if (tgd && Ter_CheckForGroundCollision(tgd, from, to, hit, normal, nullptr, nullptr) &&
            std::fabs(normal[1]) > 0.1f) {
            o->bOnGround = 1;
            std::memcpy(o->HitPoint, hit, 3 * sizeof(float));
            o->HitPoint[3] = 1.0f;
            std::memcpy(o->GroundNormal, normal, 3 * sizeof(float));
            if (!(o->uiFlags & SFXOBJ_UPRIGHT)) {
                // A frame whose second axis is the normal and whose third is (0, -nz, ny), normalised.
                float f[4][4] = {};
                const float len = std::sqrt(normal[2] * normal[2] + normal[1] * normal[1]);
                f[1][0] = normal[0];
                f[1][1] = normal[1];
                f[1][2] = normal[2];
                f[2][1] = -normal[2] / len;
                f[2][2] = normal[1] / len;
                // Row 0 is the cross product of rows 1 and 2, which completes the frame. On flat
                // ground the normal (0, 1, 0) gives row 2 as (0, 0, 1) and row 0 as (1, 0, 0), the
                // identity, so no tilt is added.
                f[0][0] = f[1][1] * f[2][2] - f[1][2] * f[2][1];
                f[0][1] = f[1][2] * f[2][0] - f[1][0] * f[2][2];
                f[0][2] = f[1][0] * f[2][1] - f[1][1] * f[2][0];
                f[3][3] = 1.0f;
                float heading = 0.0f, pitch = 0.0f, bank = 0.0f;
                mat44flt_ExtractEulerAngles(f, &heading, &pitch, &bank);
                o->Rotation[0] += pitch;
                o->Rotation[1] += heading;
                o->Rotation[2] += bank;
                Rebuild(o);
            }
        } else if (o->uiFlags & SFXOBJ_FINISH_OFF_GROUND) {
            // Once this is set, SimulateEffect and RenderEffect both return at once, so the object
            // is never shown.
            effect->uiFlags |= SFXFX_FINISHED;
        }
    }
    if (!o->bOnGround && !((o->uiFlags & SFXOBJ_OWN_ORIGIN) && !(o->uiFlags & SFXOBJ_ON_GROUND)))
        o->Position[1] += o->fHeight;
    for (int i = 0; i < 5; ++i) DecodeSource(o->Sources[i], p->sources[i], s);
    return effect;
}

void SFXEffect_Object_FreeEffect(TEffectS* effect) {
    // The sources live inside the effect's own block, so their references must be given back
    // before the block is freed.
    for (SFXValueSourceS& v : Obj(effect)->Sources) ReleaseSource(v);
    SFX_HeapFree(effect);
}

void SFXEffect_Object_ResetEffect(TEffectS* effect) {
    ResetFromParams(Obj(effect));
    effect->uiFlags &= ~SFXFX_FINISHED;
}

// Turns an endless effect into a timed one with one more time unit to run; SimulateEffect then
// fades and finishes it. A timed effect already ends by itself and is left alone, and clearing
// bEndless makes a repeated stop harmless to the new end time.
void SFXEffect_Object_StopEffect(TEffectS* effect) {
    SFXObjectEffectS* o = Obj(effect);
    if (!o->bEndless) return;
    o->fLife = o->fElapsed + 1.0f;
    o->bEndless = 0;
}

void SFXEffect_Object_SimulateEffect(TEffectS* effect, float dt) {
    SFXObjectEffectS* o = Obj(effect);
    if (effect->uiFlags & SFXFX_FINISHED) return;
    const SFXObjectParamsS* p = o->spParams.get();
    bool hasAlpha = false;
    const float alphaSource = SFXValueSource_Value(o->Sources[SFXSRC_ALPHA], 0.0f, &hasAlpha);
    if (!o->bEndless) {
        // The test and the fade use the time before this step is added. With life 2, alpha 1 and
        // steps of 0.5, the shown alphas are 1, 0.75, 0.5 and 0.25, and the fifth step finishes
        // the effect.
        if (o->fElapsed >= o->fLife) {
            o->fAlpha = 0.0f;
            effect->uiFlags |= SFXFX_FINISHED;
            return;
        }
        // An alpha source replaces the linear fade entirely, but it does not extend the life.
        o->fAlpha = hasAlpha ? alphaSource : p->alpha.get() * (o->fLife - o->fElapsed) / o->fLife;
    } else if (hasAlpha) {
        o->fAlpha = alphaSource;
    }
    o->fElapsed += dt;
    const float growth = p->scaleGrowth.get() * dt;
    o->fScale += growth;
    for (int i = 0; i < 3; ++i) o->Rotation[i] += o->RotationSpeed[i] * dt;
    bool hasScale = false;
    const float added = SFXValueSource_Value(o->Sources[SFXSRC_SCALE], 0.0f, &hasScale);
    // Unlike alpha, a scale source is added to the running scale instead of replacing it. The sum
    // goes into fShownScale, so the source's value never accumulates in fScale.
    o->fShownScale = hasScale ? o->fScale + added + growth : o->fScale;
    const float (*owner)[4] = OwnerMatrix(effect);
    float local[4][4];
    // The previous step left the owner's transform multiplied into Orientation. Starting again
    // from the angles keeps that transform from being applied twice.
    Rebuild(o);
    std::memcpy(local, o->Orientation, sizeof local);
    float out[4][4];
    if (!o->bOnGround) {
        // An object that keeps its own origin is not raised by its height.
        local[3][1] = (o->uiFlags & SFXOBJ_OWN_ORIGIN) ? 0.0f : o->fHeight;
        SFX_Multiply(local, owner, out);
    } else {
        float rot[4][4];
        std::memcpy(rot, owner, sizeof rot);
        // On the ground only the owner's rotation is used. The position comes from the stored hit
        // point, so the object stays there even if the owner moves, and height is measured along
        // the ground normal.
        rot[3][0] = rot[3][1] = rot[3][2] = 0.0f;
        rot[3][3] = 1.0f;
        SFX_Multiply(local, rot, out);
        for (int k = 0; k < 3; ++k) out[3][k] = o->HitPoint[k] + o->GroundNormal[k] * o->fHeight;
        out[3][3] = 1.0f;
    }
    // From here on Orientation is the complete placed matrix, translation included, which is what
    // RenderEffect reads.
    std::memcpy(o->Orientation, out, sizeof out);
    std::memcpy(o->Position, out[3], sizeof o->Position);
    // Height advances after the matrix is built, so this step's rise shows in the next one.
    o->fHeight += p->riseSpeed.get() * dt;
}

void SFXEffect_Object_RenderEffect(TSFXEventS* event, uint8_t) {
    TEffectS* effect = event->spEffect.get();
    if (!effect) return;
    SFXObjectEffectS* o = Obj(effect);
    TObjectS* object = o->spObject.get();
    if (!object || (effect->uiFlags & SFXFX_FINISHED)) return;
    DS_SDisplayStates& ds = gDisplayStates;
    ds.uiMaterialFlags |= DS_MATERIAL_TEXTURED;
    ds.uiStateChanges |= DS_CHANGED_TEV;
    // BLEND wins when both flags are set. With neither flag, fAlpha has no effect on the drawing,
    // because global alpha is only enabled inside the branch below.
    const bool blend = o->uiFlags & SFXOBJ_BLEND, additive = !blend && (o->uiFlags & SFXOBJ_ADDITIVE);
    if (blend || additive) {
        ds.eBlendMode = GX_BM_BLEND;
        ds.eBlendSrc = GX_BL_SRCALPHA;
        ds.eBlendDst = blend ? GX_BL_INVSRCALPHA : GX_BL_ONE;
        ds.uiStateChanges |= DS_CHANGED_BLEND;
        ds.bGlobalAlpha = 1;
        // An alpha source may supply any value, and converting a float outside the byte's range is
        // undefined, so it is clamped first. The conversion truncates: 0.5 gives 127.
        const float a = o->fAlpha < 0.0f ? 0.0f : o->fAlpha > 1.0f ? 1.0f : o->fAlpha;
        ds.ucGlobalAlpha = uint8_t(255.0f * a);
        ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    }
    if (!blend) {
        ds.bZUpdate = 0;
        ds.uiStateChanges |= DS_CHANGED_ZUPDATE;
    }
    bool hasMorph = false;
    const float morph = SFXValueSource_Value(o->Sources[SFXSRC_MORPH], 0.0f, &hasMorph);
    // The object comes from the resource list, so effects that name the same object write to the
    // same TObjectS. Without a morph source its amplitude is left as it stands.
    if (hasMorph) object->fMorphAmplitude = morph;
    // The object matrix: the orientation scaled by the shown scale, at the object's position.
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) object->WorldMtx[r][c] = o->Orientation[r][c] * o->fShownScale;
    for (int c = 0; c < 3; ++c) object->WorldMtx[3][c] = o->Orientation[3][c];
    // The states set above are only marked as changed; they must be flushed before the object is
    // added.
    DS_vFlushStateChanges();
    Object_vAddObjectToDisplayList(object);
    ds.bGlobalAlpha = 0;
    ds.uiStateChanges |= DS_CHANGED_GLOBALALPHA;
    ds.bZUpdate = 1;
    ds.uiStateChanges |= DS_CHANGED_ZUPDATE;
    DS_vFlushStateChanges();
}

int32_t SFXEffect_Object_ReceiveMessage(void* target, uint32_t message, uintptr_t a, uintptr_t) {
    if (message == 3 && target && a) {
        int32_t offsets[5];
        // The hub needs the byte offset of each of the five source slots within the parameters.
        // Slots are 16 bytes apart, so slot 2 lies 32 bytes after the first; the number must
        // follow any change to the slot size or count.
        for (int i = 0; i < 5; ++i) offsets[i] = int32_t(offsetof(SFXObjectParamsS, sources) + 16 * size_t(i));
        SFXHub_PatchLocalGlobals(static_cast<TSFXSequencerParamS*>(target), reinterpret_cast<char*>(a), offsets, 5);
    }
    return 0;
}

// ---- Motion ---------------------------------------------------------------------------------------------

namespace {
SFXMotionEffectS* Mot(TEffectS* e) { return reinterpret_cast<SFXMotionEffectS*>(e); }
}  // namespace

int32_t SFXEffect_Motion_GetInfo(int32_t what, char**) { return what == 0 ? int32_t(sizeof(SFXMotionParamsS)) : 0; }
uint32_t SFXEffect_Motion_FilterEffectParams(void*) { return 0; }
uint32_t SFXEffect_Motion_GetEffectSize(char*, int32_t* alignment) {
    if (alignment) *alignment = 16;
    return sizeof(SFXMotionEffectS);
}
TEffectS* SFXEffect_Motion_MakeEffect(char* params, TEffectS* effect) {
    SFXMotionEffectS* m = Mot(effect);
    m->spParams = reinterpret_cast<SFXMotionParamsS*>(params);
    m->fTime = 0.0f;
    TSFXSequencer* s = effect->spSequencer.get();
    // The sequence's translation at creation becomes the fixed centre of the motion, or zero when
    // there is no sequence.
    for (int k = 0; k < 3; ++k) m->Start[k] = s ? s->Local[3][k] : 0.0f;
    m->Start[3] = 1.0f;
    return effect;
}
void SFXEffect_Motion_FreeEffect(TEffectS* effect) { SFX_HeapFree(effect); }
// Only the clock restarts. Start keeps the position taken at creation, so the motion returns to
// the same centre.
void SFXEffect_Motion_ResetEffect(TEffectS* effect) { Mot(effect)->fTime = 0.0f; }
void SFXEffect_Motion_StopEffect(TEffectS*) {}
// Each step writes Start plus an offset computed from the time, so errors do not build up, but any
// other change to the sequence's translation is overwritten. The offset uses the time before dt is
// added, so the first step is at time 0.
void SFXEffect_Motion_SimulateEffect(TEffectS* effect, float dt) {
    SFXMotionEffectS* m = Mot(effect);
    const SFXMotionParamsS* p = m->spParams.get();
    const float t = m->fTime;
    const int32_t xz = p->xzWave.get(), yw = p->yWave.get();
    const float px = p->period[0].get(), py = p->period[1].get(), pz = p->period[2].get();
    // Amplitude is the full width of the swing, so half of it goes to each side. With the sine,
    // period 4 and amplitude 10, time 1 gives sin(pi/2) * 10 / 2 = 5.
    const float x = SFXMotion_Wave(xz, px, t) * p->amplitude[0].get() / 2.0f;
    // The absolute value folds the wave's negative half upward, so a positive amplitude never
    // takes the sequence below its start height.
    const float y = std::fabs(SFXMotion_Wave(yw, py, t)) * p->amplitude[1].get() / 2.0f;
    // Z runs a quarter period ahead of x. With the sine and equal periods and amplitudes, the two
    // trace a circle, beginning at x = 0 with z at its full offset.
    const float z = SFXMotion_Wave(xz, pz, t + pz / 4.0f) * p->amplitude[2].get() / 2.0f;
    if (TSFXSequencer* s = effect->spSequencer.get()) {
        s->Local[3][0] = m->Start[0] + x;
        s->Local[3][1] = m->Start[1] + y;
        s->Local[3][2] = m->Start[2] + z;
    }
    m->fTime += dt;
}
int32_t SFXEffect_Motion_ReceiveMessage(void*, uint32_t, uintptr_t, uintptr_t) { return 0; }

float SFXMotion_Wave(int32_t code, float period, float time) {
    // A period of 0 gives no offset on that axis (the ramp and the sine would divide by it).
    if (code <= 2 && period == 0.0f) return 0.0f;
    switch (code) {
        case 0:
        // The ramp is not wrapped at the period: with period 2 it gives 1 at time 1 and 3 at time
        // 3.
        case 1: return 2.0f * time / period;
        case 2: return std::sin(2.0f * 3.14159265358979f * time / period);
        case 3: {
            // The 23 random bits fill the mantissa of a float whose exponent bits are those of
            // 1.0, giving a value from 1 up to but not including 2; subtracting 1 moves it to the
            // range from 0 to 1. Bits 0x400000 give 1.5, so 0.5 is returned. Period and time are
            // ignored, and each call draws a new number.
            const uint32_t bits = Misc_RandFunc(RANDOM_GAME) & 0x007FFFFFu;
            float u;
            const uint32_t word = 0x3F800000u | bits;
            std::memcpy(&u, &word, sizeof u);
            return u - 1.0f;
        }
        default: return 0.0f;
    }
}

// The present flag lets a caller tell a real value of 0 from a missing source, which the returned
// number alone cannot show. It may be null when the caller does not care.
float SFXValueSource_Value(const SFXValueSourceS& source, float fallback, bool* present) {
    if (present) *present = false;
    switch (source.ucKind) {
        case SFXSRC_CONSTANT:
            if (present) *present = true;
            return source.fValue;
        case SFXSRC_GLOBAL:
            if (SFXGlobalS* g = source.spGlobal.get()) {
                if (present) *present = true;
                return g->fValue;
            }
            return fallback;
        default: return fallback;  // no effect type answers a channel's value query
    }
}

